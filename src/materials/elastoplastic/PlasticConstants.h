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

inline ParameterChecks druckerPragerArmstrongFrederickChecks(double k, double ha, double cr) {
    ParameterChecks checks;
    checks.notNegative("druckerprager_k", k);
    return armstrongFrederickChecks(checks, ha, cr);
}

#endif
