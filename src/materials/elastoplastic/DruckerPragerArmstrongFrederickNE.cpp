/*
 * Builds the Drucker-Prager material with associated flow on Duncan-Chang elasticity, handing its
 * constants to the shared template as an elastic law and two hardening variables and then checking
 * the hardening constants.
 */
#include <ostream>

#include "domain/ClassRegistry.h"
#include "materials/elastoplastic/DruckerPragerModels.h"

VESK_REGISTER(NDMaterialLT, DruckerPragerArmstrongFrederickNE, 5010);

template class VESK_DP_TEMPLATE(DuncanChang_EL, DruckerPrager_PF, AFAlpha, DruckerPragerArmstrongFrederickNE);

using namespace drucker_prager_models;

// DuncanChang_EL takes nu before sigma3_max, while the parameters list sigma3_max first. The
// underscore in K_ keeps the parameter from hiding the type K used further down the same
// initializer list.
DruckerPragerArmstrongFrederickNE::DruckerPragerArmstrongFrederickNE(int tag, double k0, double ha, double cr,
                                                                     double H, double K_, double pa, double n,
                                                                     double sigma3_max, double nu, double rho,
                                                                     double p0, const IntegrationSettings& settings)
    : DruckerPragerTemplate(tag, rho, p0, {}, DuncanChang_EL(K_, pa, n, nu, sigma3_max), {},
                            AFVariables(AFAlpha(ha, cr), K(H, k0)), settings) {
    checkHardening(ha, H);
}

DruckerPragerArmstrongFrederickNE::DruckerPragerArmstrongFrederickNE()
    : DruckerPragerArmstrongFrederickNE(0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0) {}

void DruckerPragerArmstrongFrederickNE::Print(std::ostream& s, int) {
    printNamed(s, "DruckerPragerArmstrongFrederickNE");
}
