/*
 * Builds the cone model with non-associated flow (xi, kd) and linear hardening of both alpha and
 * k, and instantiates its template material.
 */
#include "domain/ClassRegistry.h"
#include "materials/elastoplastic/DruckerPragerModels.h"

// Restart rebuilds the model from this class tag, so it must stay unique and unchanged for saved
// records to load.
VESK_REGISTER(NDMaterialLT, DruckerPragerNonAssociateLinearHardening, 5005);

template class VESK_DP_TEMPLATE(NoTensionLinearIsotropic3D_EL, DruckerPragerNonAssociate_PF, LinearAlpha,
                                DruckerPragerNonAssociateLinearHardening);

using namespace drucker_prager_models;

DruckerPragerNonAssociateLinearHardening::DruckerPragerNonAssociateLinearHardening(
    int tag, double k0, double H_alpha, double H_k, double E, double nu, double rho, double p0, double xi, double kd,
    const IntegrationSettings& settings)
    : DruckerPragerTemplate(tag, rho, p0, {}, NoTensionLinearIsotropic3D_EL(E, nu),
                            DruckerPragerNonAssociate_PF<LinearAlpha, K>(xi, kd),
                            LinearVariables(LinearAlpha(H_alpha), K(H_k, k0)), settings) {
    checkHardening(H_alpha, H_k);
}

// Zeros fill every constant, and the hardening check runs on them as well.
DruckerPragerNonAssociateLinearHardening::DruckerPragerNonAssociateLinearHardening()
    : DruckerPragerNonAssociateLinearHardening(0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0) {}
