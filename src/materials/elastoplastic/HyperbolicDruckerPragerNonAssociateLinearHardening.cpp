/*
 * Assembles a hyperbolic Drucker-Prager material with linear kinematic and isotropic hardening
 * from a yield function, a plastic flow, a no-tension elasticity and two evolving variables. The
 * statement maker hands its angles and cohesion to a converter, and the long constructor passes
 * the finished parts to the base model before it checks the two hardening rates.
 */
#include "domain/ClassRegistry.h"
#include "materials/elastoplastic/HyperbolicDruckerPragerModels.h"

VESK_REGISTER(NDMaterialLT, HyperbolicDruckerPragerNonAssociateLinearHardening, 5014);

template class VESK_HDP_TEMPLATE(HyperbolicDruckerPragerNonAssociate_PF, LinearAlpha,
                                 HyperbolicDruckerPragerNonAssociateLinearHardening);

using namespace hyperbolic_drucker_prager_models;

// The statement gives the friction and dilatancy angles (radians) and the
// cohesion; the material takes their slopes and the cohesion term.
VESK_STATEMENT(NDMaterialLT, HyperbolicDruckerPragerNonAssociateLinearHardening,
               [](int number, double rho, double E, double nu, double friction_angle, double cohesion,
                  double rounded_distance, double dilatancy_angle, double kinematic_hardening_rate,
                  double isotropic_hardening_rate, double p0) {
                   return fromStatementWithDilatancy<HyperbolicDruckerPragerNonAssociateLinearHardening>(
                       number, rho, E, nu, friction_angle, cohesion, rounded_distance, dilatancy_angle,
                       kinematic_hardening_rate, isotropic_hardening_rate, p0);
               });

// k0 goes both to the plastic flow and to K as its start value, so the two must agree; the
// dilatancy slope goes to the flow alone.
HyperbolicDruckerPragerNonAssociateLinearHardening::HyperbolicDruckerPragerNonAssociateLinearHardening(
    int tag, double rho, double E, double nu, double k0, double cohesion_term, double rounded_distance,
    double dilatancy_slope, double H_alpha, double H_k, double p0, const IntegrationSettings& settings)
    : HyperbolicDruckerPragerModel(
          tag, rho, p0, HyperbolicDruckerPrager_YF<LinearAlpha, K>(cohesion_term, rounded_distance),
          NoTensionLinearIsotropic3D_EL(E, nu),
          HyperbolicDruckerPragerNonAssociate_PF<LinearAlpha, K>(rounded_distance, k0, dilatancy_slope),
          LinearVariables(LinearAlpha(H_alpha), K(H_k, k0)), settings) {
    checkHardening(H_alpha, H_k);
}

// Zero constants are harmless to the elasticity: E = 0 and nu = 0 give lambda = 0 / 1 and G = 0 /
// 2.
HyperbolicDruckerPragerNonAssociateLinearHardening::HyperbolicDruckerPragerNonAssociateLinearHardening()
    : HyperbolicDruckerPragerNonAssociateLinearHardening(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0) {}
