/*
 * Builds and prints the cone model with associated flow and linear hardening of both alpha and k,
 * and instantiates its template material.
 */
#include <ostream>

#include "domain/ClassRegistry.h"
#include "materials/elastoplastic/DruckerPragerModels.h"

VESK_REGISTER(NDMaterialLT, DruckerPragerLinearHardening, 5001);

template class VESK_DP_TEMPLATE(NoTensionLinearIsotropic3D_EL, DruckerPrager_PF, LinearAlpha,
                                DruckerPragerLinearHardening);

using namespace drucker_prager_models;

// The base wants rho and p0 first, and K takes the modulus before k0; these are all doubles, so a
// swapped pair would still compile.
DruckerPragerLinearHardening::DruckerPragerLinearHardening(int tag, double k0, double H_alpha, double H_k, double E,
                                                           double nu, double rho, double p0,
                                                           const IntegrationSettings& settings)
    : DruckerPragerTemplate(tag, rho, p0, {}, NoTensionLinearIsotropic3D_EL(E, nu), {},
                            LinearVariables(LinearAlpha(H_alpha), K(H_k, k0)), settings) {
    checkHardening(H_alpha, H_k);
}

DruckerPragerLinearHardening::DruckerPragerLinearHardening()
    : DruckerPragerLinearHardening(0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0) {}

// Writes the name and tag only, whatever the flag, and leaves out the material constants.
void DruckerPragerLinearHardening::Print(std::ostream& s, int) {
    s << "DruckerPragerLinearHardening" << "\n" << "\ttag: " << getTag() << "\n";
}
