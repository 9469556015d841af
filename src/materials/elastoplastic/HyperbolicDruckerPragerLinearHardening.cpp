/*
 * Builds the associated-flow model with linear kinematic and isotropic hardening, and also holds
 * the two conversions from angle and cohesion that madeOnCone calls for the other models on this
 * surface, which therefore need this source to link.
 */
#include <cmath>

#include "domain/ClassRegistry.h"
#include "materials/elastoplastic/HyperbolicDruckerPragerModels.h"

VESK_REGISTER(NDMaterialLT, HyperbolicDruckerPragerLinearHardening, 5012);

template class VESK_HDP_TEMPLATE(HyperbolicDruckerPrager_PF, LinearAlpha,
                                 HyperbolicDruckerPragerLinearHardening);

using namespace hyperbolic_drucker_prager_models;

// The statement gives the friction angle (radians) and the cohesion; the
// material takes its slope and the cohesion term.
VESK_STATEMENT(NDMaterialLT, HyperbolicDruckerPragerLinearHardening,
               [](int number, double rho, double E, double nu, double friction_angle, double cohesion,
                  double rounded_distance, double kinematic_hardening_rate, double isotropic_hardening_rate,
                  double p0) {
                   // The trailing pack is the kinematic rate, the isotropic rate and p0;
                   // madeOnCone reads p0 by its last position, so a new constant has to go before
                   // it.
                   return fromStatement<HyperbolicDruckerPragerLinearHardening>(
                       number, rho, E, nu, friction_angle, cohesion, rounded_distance, kinematic_hardening_rate,
                       isotropic_hardening_rate, p0);
               });

// The constructor expects the derived slope and cohesion term, not the statement's angle and
// cohesion.
HyperbolicDruckerPragerLinearHardening::HyperbolicDruckerPragerLinearHardening(
    int tag, double rho, double E, double nu, double k0, double cohesion_term, double rounded_distance,
    double H_alpha, double H_k, double p0, const IntegrationSettings& settings)
    : HyperbolicDruckerPragerModel(tag, rho, p0, HyperbolicDruckerPrager_YF<LinearAlpha, K>(cohesion_term,
                                                                                           rounded_distance),
                                   NoTensionLinearIsotropic3D_EL(E, nu),
                                   HyperbolicDruckerPrager_PF<LinearAlpha, K>(rounded_distance),
                                   LinearVariables(LinearAlpha(H_alpha), K(H_k, k0)), settings) {
    checkHardening(H_alpha, H_k);
}

HyperbolicDruckerPragerLinearHardening::HyperbolicDruckerPragerLinearHardening()
    : HyperbolicDruckerPragerLinearHardening(0, 0, 0, 0, 0, 0, 0, 0, 0, 0) {}

namespace hyperbolic_drucker_prager_models {
// Serves friction and dilatancy angles alike. At 30 degrees t = 0.577, so the slope is 1.732 /
// sqrt(13) = 0.480; a zero angle gives zero.
double slopeOfAngle(double angle) {
    const double t = std::tan(angle);
    return 3.0 * t / std::sqrt(9.0 + 12.0 * t * t);
}
// Shares its denominator with slopeOfAngle, so term over slope is cohesion / tan(angle), the
// tension at the unrounded apex. A cohesion of 10 kPa at 30 degrees gives 8.32 kPa, and 8.32 /
// 0.480 = 17.3 kPa. At zero angle the cohesion comes back unchanged.
double cohesionTerm(double friction_angle, double cohesion) {
    const double t = std::tan(friction_angle);
    return 3.0 * cohesion / std::sqrt(9.0 + 12.0 * t * t);
}
}  // namespace hyperbolic_drucker_prager_models
