#ifndef VESK_MATERIALS_ELASTOPLASTIC_PLASTICCONSTANTS_H
#define VESK_MATERIALS_ELASTOPLASTIC_PLASTICCONSTANTS_H

// The rule of the hyperbolic Drucker-Prager soils' constants that no single
// range says (each constant's range is its command's,
// commands/parameter_range_table.cpp): a surface with a strength, and a
// start inside it.
#include "domain/ParameterChecks.h"

#include <cmath>
#include <sstream>
#include <string>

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
