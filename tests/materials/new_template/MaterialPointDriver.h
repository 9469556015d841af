#ifndef VESK_TESTS_MATERIALS_NEW_TEMPLATE_MATERIALPOINTDRIVER_H
#define VESK_TESTS_MATERIALS_NEW_TEMPLATE_MATERIALPOINTDRIVER_H

// Strain-driven paths for one component-assembled material point.

#include <gtest/gtest.h>

#include <cmath>

#include "materials/new_template/NewTemplate3Dep.h"

namespace new_template_test {

using elastoplastic::Tensor2;

// Pure shear: strain e12 = e21 = gamma / 2 in `steps` committed steps;
// returns tau = sigma12 at the end (NaN when a step failed).
inline double shear(NewTemplate3Dep& m, double gamma0, double gamma1, int steps) {
    for (int i = 1; i <= steps; ++i) {
        const double g = gamma0 + (gamma1 - gamma0) * i / steps;
        Tensor2 e{};
        e[1] = e[3] = 0.5 * g;
        if (m.setTrialStrainTensor(e) != 0) return NAN;
        m.commitState();
    }
    return m.trialStress()[1];
}

// Uniaxial stress along 1 from the current state: e11 imposed, e22 = e33
// found by Newton on sigma22 = 0 with the material's tangent. Returns
// sigma11 (NaN on failure).
inline double uniaxialStep(NewTemplate3Dep& m, double e11, double& lateral) {
    for (int it = 0; it < 60; ++it) {
        Tensor2 e{};
        e[0] = e11;
        e[4] = e[8] = lateral;
        if (m.setTrialStrainTensor(e) != 0) return NAN;
        const double s22 = m.trialStress()[4];
        const double scale = std::fabs(m.trialStress()[0]) + 1.0;
        if (std::fabs(s22) < 1e-10 * scale) break;
        const auto& T = m.tangent();
        const double slope = T(4, 4) + T(4, 8);  // d sigma22 / d e22 with e33 = e22
        lateral -= s22 / slope;
    }
    m.commitState();
    return m.trialStress()[0];
}

}  // namespace new_template_test

#endif
