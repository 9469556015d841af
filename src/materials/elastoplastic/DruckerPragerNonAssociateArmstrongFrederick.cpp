/*
 * Builds the cone model whose flow has its own constants xi and kd and whose back stress follows
 * Armstrong-Frederick, and instantiates its template material.
 */
#include "domain/ClassRegistry.h"
#include "materials/elastoplastic/DruckerPragerModels.h"

VESK_REGISTER(NDMaterialLT, DruckerPragerNonAssociateArmstrongFrederick, 5006);

// The macro qualifies AFAlpha itself, so this line can stand before the using directive.
template class VESK_DP_TEMPLATE(NoTensionLinearIsotropic3D_EL, DruckerPragerNonAssociate_PF, AFAlpha,
                                DruckerPragerNonAssociateArmstrongFrederick);

using namespace drucker_prager_models;

DruckerPragerNonAssociateArmstrongFrederick::DruckerPragerNonAssociateArmstrongFrederick(
    int tag, double k0, double ha, double cr, double H, double E, double nu, double rho, double p0, double xi,
    double kd, const IntegrationSettings& settings)
    : DruckerPragerTemplate(tag, rho, p0, {}, NoTensionLinearIsotropic3D_EL(E, nu),
                            DruckerPragerNonAssociate_PF<AFAlpha, K>(xi, kd), AFVariables(AFAlpha(ha, cr), K(H, k0)),
                            settings) {
    // Runs after the base is built, and for the default constructor's zeros too; cr is not passed
    // to it.
    checkHardening(ha, H);
}

DruckerPragerNonAssociateArmstrongFrederick::DruckerPragerNonAssociateArmstrongFrederick()
    : DruckerPragerNonAssociateArmstrongFrederick(0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0) {}
