// The Cam-Clay builder of the component-assembled material against the
// closed forms of modified Cam-Clay with e-ln p elasticity.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

#include "ClosedForms.h"
#include "MaterialPointDriver.h"
#include "materials/new_template/Builders.h"

using namespace new_template_test;

namespace {

constexpr double e0 = 0.8, M = 1.0, lambda = 0.2, kappa = 0.04, nu = 0.3, Kc = 1.0e3, p0 = 2.0e5;

std::unique_ptr<NewTemplate3Dep> camClay(int method, int sub = 5) {
    std::ostringstream why;
    NewTemplate3Dep* m =
        new_template::camClay(1, 1800, e0, M, lambda, kappa, nu, Kc, p0, p0, {method, sub, 40, 1e-10, 1e-10}, why);
    EXPECT_NE(m, nullptr) << why.str();
    return std::unique_ptr<NewTemplate3Dep>(m);
}

double p(const NewTemplate3Dep& m) { return -elastoplastic::trace(m.trialStress()) / 3.0; }
double q(const NewTemplate3Dep& m) { return -(m.trialStress()[0] - m.trialStress()[4]); }
double voidRatio(const NewTemplate3Dep& m) { return e0 + (1.0 + e0) * elastoplastic::trace(m.trialStrain()); }

// Isotropic strain path in `steps` committed steps to volumetric strain ev.
void isotropic(NewTemplate3Dep& m, double from, double to, int steps) {
    for (int i = 1; i <= steps; ++i) {
        Tensor2 e{};
        e[0] = e[4] = e[8] = (from + (to - from) * i / steps) / 3.0;
        ASSERT_EQ(m.setTrialStrainTensor(e), 0);
        m.commitState();
    }
}

}  // namespace

// de / d ln p = -lambda on the normal compression line and -kappa on
// unloading, at small strain ((1 + e0) / (1 + e) within 0.3 % of 1).
TEST(NewTemplateCamClay, CompressionAndSwellingSlopes) {
    for (int method = 0; method <= 3; ++method) {
        SCOPED_TRACE(method);
        auto m = camClay(method);
        const double pa = p(*m), ea = voidRatio(*m);
        isotropic(*m, 0.0, -0.003, 60);
        const double pb = p(*m), eb = voidRatio(*m);
        EXPECT_NEAR((eb - ea) / std::log(pb / pa), -lambda, 0.01 * lambda);
        isotropic(*m, -0.003, -0.002, 20);
        const double pc = p(*m), ec = voidRatio(*m);
        EXPECT_NEAR((ec - eb) / std::log(pc / pb), -kappa, 0.01 * kappa);
    }
}

// Undrained (no volume change) triaxial compression from the normally
// consolidated state: failure on the critical state line.
TEST(NewTemplateCamClay, UndrainedTriaxialFailure) {
    const double pf = camClayUndrainedFailurePressure(p0, lambda, kappa);
    for (int method = 0; method <= 3; ++method) {
        SCOPED_TRACE(method);
        auto m = camClay(method);
        const int steps = 400;
        for (int i = 1; i <= steps; ++i) {
            const double ea = -0.1 * i / steps;
            Tensor2 e{};
            e[0] = ea;
            e[4] = e[8] = -0.5 * ea;
            ASSERT_EQ(m->setTrialStrainTensor(e), 0) << "step " << i;
            m->commitState();
        }
        EXPECT_NEAR(p(*m), pf, 0.01 * pf);
        EXPECT_NEAR(q(*m), M * pf, 0.01 * M * pf);
    }
}

// Drained triaxial compression (constant cell pressure) from the normally
// consolidated state ends on the critical state line: q = M p with
// p = 3 p0 / (3 - M).
TEST(NewTemplateCamClay, DrainedTriaxialEndsOnTheCriticalStateLine) {
    for (int method : {0, 1}) {
        SCOPED_TRACE(method);
        auto m = camClay(method);
        double lateral = 0.0;
        const int steps = 500;
        for (int i = 1; i <= steps; ++i) {
            const double ea = -1.0 * i / steps;
            // Newton on the lateral strain for sigma22 = sigma33 = -p0.
            for (int it = 0; it < 50; ++it) {
                Tensor2 e{};
                e[0] = ea;
                e[4] = e[8] = lateral;
                ASSERT_EQ(m->setTrialStrainTensor(e), 0);
                const double r = m->trialStress()[4] + p0;
                if (std::fabs(r) < 1e-9 * p0) break;
                const auto& T = m->tangent();
                lateral -= r / (T(4, 4) + T(4, 8));
            }
            m->commitState();
        }
        const double pf = 3.0 * p0 / (3.0 - M);
        EXPECT_NEAR(p(*m), pf, 0.01 * pf);
        EXPECT_NEAR(q(*m) / p(*m), M, 0.01 * M);
    }
}
