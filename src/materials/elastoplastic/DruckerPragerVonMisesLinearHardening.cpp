#include <ostream>

#include "domain/ClassRegistry.h"
#include "materials/elastoplastic/DruckerPragerModels.h"

VESK_REGISTER(NDMaterialLT, DruckerPragerVonMisesLinearHardening, 5003);

template class VESK_DP_TEMPLATE(NoTensionLinearIsotropic3D_EL, DruckerPragerDeviatoric_PF, LinearAlpha,
                                DruckerPragerVonMisesLinearHardening);

using namespace drucker_prager_models;

DruckerPragerVonMisesLinearHardening::DruckerPragerVonMisesLinearHardening(int tag, double k0, double H_alpha,
                                                                           double H_k, double E, double nu,
                                                                           double rho, double p0,
                                                                           const IntegrationSettings& settings)
    : DruckerPragerTemplate(tag, rho, p0, {}, NoTensionLinearIsotropic3D_EL(E, nu), {},
                            LinearVariables(LinearAlpha(H_alpha), K(H_k, k0)), settings) {
    checkHardening(H_alpha, H_k);
}

DruckerPragerVonMisesLinearHardening::DruckerPragerVonMisesLinearHardening()
    : DruckerPragerVonMisesLinearHardening(0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0) {}

void DruckerPragerVonMisesLinearHardening::Print(std::ostream& s, int) {
    printNamed(s, "DruckerPragerVonMisesLinearHardening");
}
