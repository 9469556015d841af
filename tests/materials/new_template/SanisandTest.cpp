// The SANISAND 2004 builder on drained and undrained triaxial paths: the
// trends the model is built to show and its critical state.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <vector>

#include "MaterialPointDriver.h"
#include "materials/new_template/Builders.h"

using namespace new_template_test;

namespace {

constexpr double Pat = 101325.0, p0 = 100000.0;
// Toyoura sand.
constexpr double G0 = 125, nu = 0.05, Mc = 1.25, c = 0.712, lambdaC = 0.019, xi = 0.7, ecRef = 0.934, m = 0.01,
                 h0 = 7.05, ch = 0.968, nb = 1.1, A0 = 0.704, nd = 3.5, zMax = 4, cz = 600, pCut = 0.01;

std::unique_ptr<NewTemplate3Dep> sand(double e0, int method = 0) {
    const double k[19] = {2000, e0, G0, nu, Pat, pCut, Mc, c, lambdaC, xi, ecRef, m, h0, ch, nb, A0, nd, zMax, cz};
    std::ostringstream why;
    NewTemplate3Dep* mat = new_template::sanisand2004(1, k, p0, {method, 50, 40, 1e-8, 1e-8}, why);
    EXPECT_NE(mat, nullptr) << why.str();
    return std::unique_ptr<NewTemplate3Dep>(mat);
}

double p(const NewTemplate3Dep& m) { return -elastoplastic::trace(m.trialStress()) / 3.0; }
double q(const NewTemplate3Dep& m) { return -(m.trialStress()[0] - m.trialStress()[4]); }
double ev(const NewTemplate3Dep& m) { return elastoplastic::trace(m.trialStrain()); }
double ec(double pp) { return ecRef - lambdaC * std::pow(pp / Pat, xi); }

// Drained triaxial compression at constant cell pressure to axial strain
// `to`; the volumetric strain after each step goes to `path`.
bool drained(NewTemplate3Dep& mat, double to, int steps, std::vector<double>& path) {
    double lateral = 0.0;
    for (int i = 1; i <= steps; ++i) {
        const double ea = to * i / steps;
        for (int it = 0; it < 60; ++it) {
            Tensor2 e{};
            e[0] = ea;
            e[4] = e[8] = lateral;
            if (mat.setTrialStrainTensor(e) != 0) return false;
            const double r = mat.trialStress()[4] + p0;
            if (std::fabs(r) < 1e-8 * p0) break;
            const auto& T = mat.tangent();
            lateral -= r / (T(4, 4) + T(4, 8));
        }
        mat.commitState();
        path.push_back(ev(mat));
    }
    return true;
}

}  // namespace

TEST(NewTemplateSanisand2004, DrainedLooseContractsDenseDilatesBothReachCriticalState) {
    struct Case {
        const char* name;
        double e0;
        bool dilates;
    };
    for (Case cs : {Case{"loose", 0.96, false}, Case{"dense", 0.80, true}}) {
        SCOPED_TRACE(cs.name);
      for (int method : {0}) {
        SCOPED_TRACE(method);
        auto mat = sand(cs.e0, method);
        std::vector<double> path;
        ASSERT_TRUE(drained(*mat, -0.4, 1000, path));
        // Contraction first in both; the dense sample turns to dilation.
        EXPECT_LT(path[5], 0.0);
        double least = 0.0;
        for (double v : path) least = std::min(least, v);
        if (cs.dilates)
            EXPECT_GT(path.back(), least + 1e-3);
        else
            EXPECT_NEAR(path.back(), least, 1e-3 * std::fabs(least));
        const double e = cs.e0 + (1.0 + cs.e0) * ev(*mat);
        std::printf("%s: q/p = %.4f e = %.4f ec = %.4f p = %.0f\n", cs.name, q(*mat) / p(*mat), e, ec(p(*mat)), p(*mat));
        EXPECT_NEAR(q(*mat) / p(*mat), Mc, 0.02 * Mc);
        EXPECT_NEAR(e, ec(p(*mat)), 0.02 * ec(p(*mat)));
      }
    }
}

TEST(NewTemplateSanisand2004, UndrainedLooseSandLiquefiesStatically) {
  for (int method : {0}) {
    SCOPED_TRACE(method);
    auto mat = sand(0.96, method);
    double qPeak = 0.0;
    for (int i = 1; i <= 2000; ++i) {
        const double ea = -0.1 * i / 2000;
        Tensor2 e{};
        e[0] = ea;
        e[4] = e[8] = -0.5 * ea;
        ASSERT_EQ(mat->setTrialStrainTensor(e), 0) << i;
        mat->commitState();
        qPeak = std::max(qPeak, q(*mat));
    }
    std::printf("undrained: p = %.0f q = %.0f qPeak = %.0f\n", p(*mat), q(*mat), qPeak);
    EXPECT_LT(p(*mat), 0.1 * p0);
    EXPECT_LT(q(*mat), 0.2 * qPeak);
  }
}
