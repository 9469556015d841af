/*
 * Builds a Drucker-Prager material with associated flow on no-tension linear elasticity: the
 * constructor sorts its flat list of constants into an elastic law and two hardening variables for
 * the shared template, which is instantiated here for this combination.
 */
#include <ostream>

#include "domain/ClassRegistry.h"
#include "materials/elastoplastic/DruckerPragerModels.h"

VESK_REGISTER(NDMaterialLT, DruckerPragerArmstrongFrederickLE, 5004);

template class VESK_DP_TEMPLATE(NoTensionLinearIsotropic3D_EL, DruckerPrager_PF, AFAlpha,
                                DruckerPragerArmstrongFrederickLE);

using namespace drucker_prager_models;

// K takes its rate before its starting value, the reverse of the parameter order here; both are
// doubles, so a swap would still compile.
DruckerPragerArmstrongFrederickLE::DruckerPragerArmstrongFrederickLE(int tag, double k0, double ha, double cr,
                                                                     double H_k, double E, double nu, double rho,
                                                                     double p0, const IntegrationSettings& settings)
    : DruckerPragerTemplate(tag, rho, p0, {}, NoTensionLinearIsotropic3D_EL(E, nu), {},
                            AFVariables(AFAlpha(ha, cr), K(H_k, k0)), settings) {
    checkHardening(ha, H_k);
}

// Delegating sends the zeros through checkHardening too, so that check has to accept ha = 0 and
// H_k = 0.
DruckerPragerArmstrongFrederickLE::DruckerPragerArmstrongFrederickLE()
    : DruckerPragerArmstrongFrederickLE(0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0) {}

void DruckerPragerArmstrongFrederickLE::Print(std::ostream& s, int) {
    printNamed(s, "DruckerPragerArmstrongFrederickLE");
}
