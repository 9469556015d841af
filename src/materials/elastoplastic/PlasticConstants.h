#ifndef VESK_MATERIALS_ELASTOPLASTIC_PLASTICCONSTANTS_H
#define VESK_MATERIALS_ELASTOPLASTIC_PLASTICCONSTANTS_H

// Checks of the plastic constants that the statements of the von Mises and
// Drucker-Prager models share and that cannot be negative: the cone's slope
// and the Armstrong-Frederick back stress's hardening and recall constants
// (a negative one turns the hardening into an unbounded softening).
#include "domain/ParameterChecks.h"

inline ParameterChecks& armstrongFrederickChecks(ParameterChecks& checks, double ha, double cr) {
    return checks.notNegative("armstrong_frederick_ha", ha, " Pa").notNegative("armstrong_frederick_cr", cr);
}

inline ParameterChecks druckerPragerArmstrongFrederickChecks(double k, double ha, double cr) {
    ParameterChecks checks;
    checks.notNegative("druckerprager_k", k);
    return armstrongFrederickChecks(checks, ha, cr);
}

#endif
