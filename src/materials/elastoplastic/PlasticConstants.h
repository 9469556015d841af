#ifndef VESK_MATERIALS_ELASTOPLASTIC_PLASTICCONSTANTS_H
#define VESK_MATERIALS_ELASTOPLASTIC_PLASTICCONSTANTS_H

// Checks of the plastic constants that the statements of the von Mises and
// Drucker-Prager models share and that cannot be negative: the cone's slope
// and the Armstrong-Frederick back stress's hardening and recall constants
// (a negative one turns the hardening into an unbounded softening).
#include "domain/ParameterChecks.h"

#include <cmath>
#include <sstream>
#include <string>

// An angle that a statement reads in radians (the friction and dilatancy
// angles of the Drucker-Prager soils given by angles) lies from 0 up to
// below pi/2: its tangent is the cone's slope. A number of degrees typed
// there is read as that many radians and passes wherever its tangent is
// positive (35 is 35 rad, 2005 degrees, whose tangent 0.47 stands for 25
// degrees: a triaxial test failed 31% low), so the rule names the radians
// of the same number of degrees where the number is one of degrees (2 and
// above) and those lie in the range.
inline ParameterChecks& angleInRadiansChecks(ParameterChecks& checks, const char* name, double angle) {
    constexpr double pi = 3.14159265358979323846;
    if (angle >= 0.0 && angle < pi / 2.0) return checks;
    std::ostringstream rule;
    rule << "must lie from 0 up to below pi/2 = 1.5708, as it is read in radians";
    if (angle >= 2.0 && angle < 90.0)
        rule << " (" << angle << " degrees are " << angle * pi / 180.0 << ")";
    return checks.require(false, name, angle, rule.str());
}

// The checks of the cone's constants that every statement of a hyperbolic
// Drucker-Prager soil gives: the friction angle in radians, from 0 up to
// below pi/2 (0 with a cohesion is a cone of constant radius); the cohesion
// and the rounding of the apex not negative.
inline ParameterChecks coneChecks(double friction_angle, double cohesion, double rounded_distance) {
    ParameterChecks checks;
    angleInRadiansChecks(checks, "friction_angle", friction_angle)
        .notNegative("cohesion", cohesion, " Pa")
        .notNegative("rounded_distance", rounded_distance, " Pa");
    return checks;
}

// The ratio of a soil's strength in triaxial extension to its strength in
// triaxial compression (the critical or failure stress ratio of the one over
// that of the other, the extension meridian's radius over the compression
// one's) lies above 0.5 and at most 1: a Mohr-Coulomb soil's
// (3 - sin phi) / (3 + sin phi) lies there at every friction angle. Above 1
// extension is the stronger (1.5 gave a strength 58% above compression's),
// and at or below 0.5 no friction angle gives it.
inline ParameterChecks& extensionRatioChecks(ParameterChecks& checks, const char* name, double ratio) {
    return checks.require(ratio > 0.5 && ratio <= 1.0, name, ratio,
                          "must lie above 0.5 and at most 1 (the ratio of the strength in triaxial extension to that "
                          "in compression: a Mohr-Coulomb soil's (3 - sin phi) / (3 + sin phi) lies there at every "
                          "friction angle; 1 is a circular section)");
}

inline ParameterChecks& armstrongFrederickChecks(ParameterChecks& checks, double ha, double cr) {
    return checks.notNegative("armstrong_frederick_ha", ha, " Pa").notNegative("armstrong_frederick_cr", cr);
}

// The non-associative flow's volume change xi (|s|/p - sqrt(2/3) kd) per
// unit plastic multiplier: a negative xi dilates where the soil compacts and
// the other way round, a negative kd puts the change from compaction to
// dilation at a stress ratio |s|/p below zero, which no stress reaches.
inline ParameterChecks& nonAssociatedFlowChecks(ParameterChecks& checks, double xi, double kd) {
    return checks
        .require(xi >= 0.0, "plastic_flow_xi", xi,
                 "must not be negative (the rate of plastic volume change; 0 gives no volume change)")
        .require(kd >= 0.0, "plastic_flow_kd", kd,
                 "must not be negative (the stress ratio |s|/p = sqrt(2/3) plastic_flow_kd between compaction "
                 "and dilation)");
}

// The opening k of the Drucker-Prager cone |s| = sqrt(2/3) k p (q = k p in
// triaxial compression) is its friction: with k = 0 the cone is its axis, a
// soil with no strength, on which no plastic step has a direction to flow.
inline ParameterChecks& coneSlopeChecks(ParameterChecks& checks, double k) {
    return checks.require(k > 0.0, "druckerprager_k", k,
                          "must be positive: the cone q = druckerprager_k p of an opening of 0 or less has no "
                          "strength and no plastic step can flow on it (a strength without friction is the "
                          "VonMises model's)");
}

inline ParameterChecks druckerPragerArmstrongFrederickChecks(double k, double ha, double cr) {
    ParameterChecks checks;
    coneSlopeChecks(checks, k);
    return armstrongFrederickChecks(checks, ha, cr);
}

// A cohesionless Drucker-Prager cone has its apex at zero stress: a material
// started at a tensile isotropic stress (initial_confining_stress below 0)
// starts outside it, where no step can begin.
inline ParameterChecks& coneStartChecks(ParameterChecks& checks, double initial_confining_stress) {
    return checks.require(initial_confining_stress >= 0.0, "initial_confining_stress", initial_confining_stress,
                          "must not be negative: a mean tension lies outside the cohesionless Drucker-Prager cone, "
                          "whose apex is at zero stress (give the compression the soil starts at, or 0)",
                          " Pa");
}

// The hyperbolic Drucker-Prager surface sqrt(J2 + a^2 k^2) = k p + c': with
// no friction and no cohesion it has no strength at all; with friction it
// carries a mean tension up to its apex, -cohesion / tan(friction_angle), and
// a material started at a greater tension starts outside it.
inline ParameterChecks& hyperbolicConeChecks(ParameterChecks& checks, double friction_angle, double cohesion,
                                             double initial_confining_stress) {
    checks.require(friction_angle > 0.0 || cohesion > 0.0, "cohesion", cohesion,
                   "must be positive where friction_angle is 0: the surface sqrt(J2) = cohesion would have no "
                   "strength",
                   " Pa");
    if (friction_angle > 0.0) {
        const double apex = 0.0 - cohesion / std::tan(friction_angle);  // 0, not -0, without cohesion
        std::ostringstream rule;
        rule << "must be at least the surface's apex, -cohesion / tan(friction_angle) = " << apex
             << " Pa: a greater mean tension starts the material outside its yield surface";
        checks.require(initial_confining_stress >= apex, "initial_confining_stress", initial_confining_stress,
                       rule.str(), " Pa");
    }
    return checks;
}

#endif
