/*
 * Builds the associated-flow model with an Armstrong-Frederick back stress: a statement's
 * constants go through fromStatement, which checks the cone and derives slope and cohesion term,
 * to the constructor, which deals them out to the yield, elastic, flow and hardening components.
 */
#include "domain/ClassRegistry.h"
#include "materials/elastoplastic/HyperbolicDruckerPragerModels.h"
#include "materials/elastoplastic/PlasticConstants.h"

#include <string>

VESK_REGISTER(NDMaterialLT, HyperbolicDruckerPragerArmstrongFrederick, 5013);

// The header declares this instantiation extern, so other sources link against the members emitted
// here.
template class VESK_HDP_TEMPLATE(HyperbolicDruckerPrager_PF, AFAlpha, HyperbolicDruckerPragerArmstrongFrederick);

using namespace hyperbolic_drucker_prager_models;

// The statement gives the friction angle (radians) and the cohesion; the
// material takes its slope and the cohesion term.
VESK_STATEMENT(NDMaterialLT, HyperbolicDruckerPragerArmstrongFrederick,
               [](int number, double rho, double E, double nu, double friction_angle, double cohesion,
                  double rounded_distance, double ha, double cr, double isotropic_hardening_rate,
                  double p0) -> statement_maker::Made<NDMaterialLT> {
                   // p0 has to stay last, because madeOnCone takes the final value of the pack as
                   // the initial pressure it checks.
                   return fromStatement<HyperbolicDruckerPragerArmstrongFrederick>(
                       number, rho, E, nu, friction_angle, cohesion, rounded_distance, ha, cr,
                       isotropic_hardening_rate, p0);
               });

// k0 comes before H_k in this signature, but K takes the rate first; both are doubles, so a swap
// would still compile.
HyperbolicDruckerPragerArmstrongFrederick::HyperbolicDruckerPragerArmstrongFrederick(
    int tag, double rho, double E, double nu, double k0, double cohesion_term, double rounded_distance, double ha,
    double cr, double H_k, double p0, const IntegrationSettings& settings)
    : HyperbolicDruckerPragerModel(tag, rho, p0, HyperbolicDruckerPrager_YF<AFAlpha, K>(cohesion_term,
                                                                                       rounded_distance),
                                   NoTensionLinearIsotropic3D_EL(E, nu),
                                   HyperbolicDruckerPrager_PF<AFAlpha, K>(rounded_distance),
                                   AFVariables(AFAlpha(ha, cr), K(H_k, k0)), settings) {
    checkHardening(ha, H_k);
}

// Passes ha = 0 and H_k = 0 through checkHardening as well, so that check has to accept zeros.
HyperbolicDruckerPragerArmstrongFrederick::HyperbolicDruckerPragerArmstrongFrederick()
    : HyperbolicDruckerPragerArmstrongFrederick(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0) {}
