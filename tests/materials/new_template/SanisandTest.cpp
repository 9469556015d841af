// The SANISAND 2004 builder on drained and undrained triaxial paths: the
// trends the model is built to show and its critical state.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <vector>

#include "MaterialPointDriver.h"
#include "materials/elastoplastic/ExplicitStepNotes.h"
#include "materials/new_template/Builders.h"

using namespace new_template_test;

namespace {

constexpr double Pat = 101325.0, p0 = 100000.0;
// Toyoura sand.
constexpr double G0 = 125, nu = 0.05, Mc = 1.25, c = 0.712, lambdaC = 0.019, xi = 0.7, ecRef = 0.934, m = 0.01,
                 h0 = 7.05, ch = 0.968, nb = 1.1, A0 = 0.704, nd = 3.5, zMax = 4, cz = 600, pCut = 0.01;

// SANISAND 2008 with the same critical state line; the cap pressure far
// beyond the test's pressures. q / p tends to alpha_cc + m.
constexpr double K0 = 150, alphaCC = 1.24, pR = 5.5e6, rhoC = 0.5, thetaC = 0.1, X = 2.0, cap = 1e7;

std::unique_ptr<NewTemplate3Dep> sand2008(double e0, int method = 0, int subincrements = 50) {
    const double k[23] = {2000, e0, G0, K0, Pat, pCut, alphaCC, c, lambdaC, xi, ecRef, m,
                          h0, ch, nb, A0, nd, pR, rhoC, thetaC, X, cz, zMax};
    std::ostringstream why;
    NewTemplate3Dep* mat = new_template::sanisand2008(1, k, cap, p0, {method, subincrements, 40, 1e-10, 1e-10}, why);
    EXPECT_NE(mat, nullptr) << why.str();
    return std::unique_ptr<NewTemplate3Dep>(mat);
}

std::unique_ptr<NewTemplate3Dep> sand(double e0, int method = 0, int subincrements = 50) {
    const double k[19] = {2000, e0, G0, nu, Pat, pCut, Mc, c, lambdaC, xi, ecRef, m, h0, ch, nb, A0, nd, zMax, cz};
    std::ostringstream why;
    NewTemplate3Dep* mat = new_template::sanisand2004(1, k, p0, {method, subincrements, 40, 1e-10, 1e-10}, why);
    EXPECT_NE(mat, nullptr) << why.str();
    return std::unique_ptr<NewTemplate3Dep>(mat);
}

double p(const NewTemplate3Dep& m) { return -elastoplastic::trace(m.trialStress()) / 3.0; }
double q(const NewTemplate3Dep& m) { return -(m.trialStress()[0] - m.trialStress()[4]); }
double ev(const NewTemplate3Dep& m) { return elastoplastic::trace(m.trialStrain()); }
double ec(double pp) { return ecRef - lambdaC * std::pow(pp / Pat, xi); }

// Drained triaxial compression at constant cell pressure to axial strain
// `to`; the volumetric strain after each step goes to `path`.
bool drained(NewTemplate3Dep& mat, double to, int steps, std::vector<double>& path,
             const std::function<void()>& afterCommit = {}) {
    double lateral = 0.0;
    // sigma22 + p0 at a lateral strain (NaN when the update fails).
    auto residual = [&](double ea, double lat) {
        Tensor2 e{};
        e[0] = ea;
        e[4] = e[8] = lat;
        return mat.setTrialStrainTensor(e) == 0 ? mat.trialStress()[4] + p0 : NAN;
    };
    for (int i = 1; i <= steps; ++i) {
        const double ea = to * i / steps;
        // Newton with the material's tangent; where it does not settle (the
        // tangent jumps between the elastic and the plastic one), a bracket
        // and bisection on the lateral strain, along which sigma22 falls.
        bool done = false;
        for (int it = 0; it < 20 && !done; ++it) {
            const double r = residual(ea, lateral);
            if (!std::isfinite(r)) break;
            if (std::fabs(r) < 1e-8 * p0) done = true;
            else {
                const auto& T = mat.tangent();
                lateral -= r / (T(4, 4) + T(4, 8));
            }
        }
        if (!done) {
            double lo = lateral - 1e-3, hi = lateral + 1e-3;
            double rlo = residual(ea, lo), rhi = residual(ea, hi);
            for (int k = 0; k < 40 && !(rlo < 0.0 && rhi > 0.0) && !(rlo > 0.0 && rhi < 0.0); ++k) {
                lo -= 1e-3 * (k + 1);
                hi += 1e-3 * (k + 1);
                rlo = residual(ea, lo);
                rhi = residual(ea, hi);
            }
            if (!(rlo * rhi < 0.0)) return false;
            for (int k = 0; k < 80; ++k) {
                lateral = 0.5 * (lo + hi);
                const double r = residual(ea, lateral);
                if (!std::isfinite(r)) return false;
                if (std::fabs(r) < 1e-8 * p0) break;
                ((r > 0.0) == (rlo > 0.0) ? lo : hi) = lateral;
            }
            if (!std::isfinite(residual(ea, lateral))) return false;
        }
        mat.commitState();
        path.push_back(ev(mat));
        if (afterCommit) afterCommit();
    }
    return true;
}

// Drained triaxial compression of a loose and a dense (e0 = 0.80) sample to
// 40 % axial strain: the loose one contracts throughout, the dense one
// contracts, then dilates; both end near the critical state: the void ratio
// within 2 % of e_c(p) and the stress ratio within 2 % of `ratio`. Every
// committed state lies on the yield surface: `yieldDrift` (the yield value
// over the size of the cone at that pressure) stays below 5 % (forward
// Euler's second-order drift off a cone this thin).
void drainedTrends(const std::function<std::unique_ptr<NewTemplate3Dep>(double)>& make, double ratio, double looseE0,
                   const std::function<double(const NewTemplate3Dep&)>& yieldDrift) {
    struct Case {
        const char* name;
        double e0;
        bool dilates;
    };
    for (Case cs : {Case{"loose", looseE0, false}, Case{"dense", 0.80, true}}) {
        SCOPED_TRACE(cs.name);
        auto mat = make(cs.e0);
        std::vector<double> path;
        double drift = 0.0;
        ASSERT_TRUE(drained(*mat, -0.4, 1000, path, [&] { drift = std::max(drift, std::fabs(yieldDrift(*mat))); }));
        EXPECT_LT(drift, 0.05);
        EXPECT_LT(path[5], 0.0);
        double least = 0.0;
        for (double v : path) least = std::min(least, v);
        if (cs.dilates)
            EXPECT_GT(path.back(), least + 1e-3);
        else
            EXPECT_NEAR(path.back(), least, 0.02 * std::fabs(least));
        const double e = cs.e0 + (1.0 + cs.e0) * ev(*mat);
        EXPECT_NEAR(q(*mat) / p(*mat), ratio, 0.02 * ratio);
        EXPECT_NEAR(e, ec(p(*mat)), 0.02 * ec(p(*mat)));
    }
}

// r = s - p alpha of a material's trial stress and back-stress ratio.
Tensor2 stressRatioDistance(const NewTemplate3Dep& mat) {
    const double pp = p(mat);
    Tensor2 r = mat.trialStress();
    const Tensor2& alpha = mat.store().getInternal_Tensor(0);
    for (int i = 0; i < 9; ++i) r[i] += (i % 4 == 0 ? pp : 0.0) - pp * alpha[i];
    return r;
}

}  // namespace

// The cone |r| = sqrt(2/3) m p.
TEST(NewTemplateSanisand2004, DrainedLooseContractsDenseDilatesBothReachCriticalState) {
    drainedTrends([](double e0) { return sand(e0); }, Mc, 0.96, [](const NewTemplate3Dep& mat) {
        return (elastoplastic::norm(stressRatioDistance(mat)) - std::sqrt(2.0 / 3.0) * m * p(mat)) /
               (std::sqrt(2.0 / 3.0) * m * p(mat));
    });
}

// The cone 3/2 r:r = m^2 p^2 (its cap far away). The loose sample starts at
// e0 = 1.0: the back-stress ratio of this model lags its bounding value
// (the hardening falls with the square of the distance), so a sample at
// 0.96 contracts about 0.7 % past the critical void ratio and then gives back
// a fifteenth of its contraction.
TEST(NewTemplateSanisand2008, DrainedLooseContractsDenseDilatesBothReachCriticalState) {
    drainedTrends([](double e0) { return sand2008(e0); }, alphaCC + m, 1.0, [](const NewTemplate3Dep& mat) {
        const Tensor2 r = stressRatioDistance(mat);
        const double scale = m * m * p(mat) * p(mat);
        return (1.5 * elastoplastic::dot(r, r) - scale) / scale;
    });
}

// The mean effective stress of a loose sample (e0 = 0.96) under undrained
// compression falls to (nearly) zero, past the peak of q: the path is
// followed until p < 5 % of p0 (or 10 % axial strain), beyond which the
// models are not defined.
TEST(NewTemplateSanisand, UndrainedLooseSandLiquefiesStatically) {
    for (int model : {2004, 2008}) {
        SCOPED_TRACE(model);
        auto mat = model == 2004 ? sand(0.96) : sand2008(0.96);
        double qPeak = 0.0;
        for (int i = 1; i <= 2000 && p(*mat) > 0.05 * p0; ++i) {
            const double ea = -0.1 * i / 2000;
            Tensor2 e{};
            e[0] = ea;
            e[4] = e[8] = -0.5 * ea;
            ASSERT_EQ(mat->setTrialStrainTensor(e), 0) << i;
            mat->commitState();
            qPeak = std::max(qPeak, q(*mat));
        }
        EXPECT_LT(p(*mat), 0.05 * p0);
        EXPECT_LT(q(*mat), qPeak);
    }
}

// The reversal ratio is committed state: a rejected trial that reversed the
// loading leaves no trace after revertToLastCommit, so the next step gives
// what it gives on a twin that never tried the reversal.
TEST(NewTemplateSanisand, RevertForgetsATrialReversal) {
    auto a = sand(0.8), b = sand(0.8);
    auto step = [](NewTemplate3Dep& mat, double ea) {
        Tensor2 e{};
        e[0] = ea;
        e[4] = e[8] = -0.3 * ea;
        return mat.setTrialStrainTensor(e);
    };
    for (int i = 1; i <= 20; ++i) {
        ASSERT_EQ(step(*a, -1e-4 * i), 0);
        ASSERT_EQ(step(*b, -1e-4 * i), 0);
        a->commitState();
        b->commitState();
    }
    ASSERT_EQ(step(*a, -1e-3), 0);  // a reversal, then rejected
    a->revertToLastCommit();
    ASSERT_EQ(step(*a, -2.2e-3), 0);
    ASSERT_EQ(step(*b, -2.2e-3), 0);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(a->trialStress()[i], b->trialStress()[i]) << i;
}

// The implicit methods (one backward-Euler step per strain step of 0.05 %,
// and the one that doubles its steps after a diverged attempt) follow the
// explicit method's drained path of a dense sample (steps of 0.0125 %, 50
// sub-increments each) through its peak to 15 % axial strain: stress ratio
// and mean pressure agree within 0.3 %, the volumetric strain within 1 %.
TEST(NewTemplateSanisand, ImplicitMethodsFollowTheExplicitDrainedPath) {
    for (int model : {2004, 2008}) {
        auto make = [&](int method, int subincrements) {
            return model == 2004 ? sand(0.8, method, subincrements) : sand2008(0.8, method, subincrements);
        };
        auto reference = make(0, 50);
        std::vector<double> refPath;
        ASSERT_TRUE(drained(*reference, -0.15, 1200, refPath));
        for (int method : {1, 2}) {
            SCOPED_TRACE(testing::Message() << model << " method " << method);
            auto mat = make(method, 1);
            std::vector<double> path;
            ASSERT_TRUE(drained(*mat, -0.15, 300, path));
            EXPECT_NEAR(q(*mat) / p(*mat), q(*reference) / p(*reference), 3e-3 * q(*reference) / p(*reference));
            EXPECT_NEAR(p(*mat), p(*reference), 3e-3 * p(*reference));
            EXPECT_NEAR(path.back(), refPath.back(), 1e-2 * std::fabs(refPath.back()));
        }
    }
}

// The tangent of an implicit step against central differences of the stress
// by the strain, at a plastic state of a path with shear: exact in the
// volume-preserving (shear) directions; the columns of the normal strains
// leave out how the void ratio (the volumetric strain) moves the flow, the
// laws and the stiffness, a few tenths of a percent of the largest entry.
TEST(NewTemplateSanisand, ImplicitTangentMatchesFiniteDifferences) {
    auto strain = [](double ea) {
        Tensor2 e{};
        e[0] = ea;
        e[4] = e[8] = -0.3 * ea;
        e[1] = e[3] = 0.1 * ea;
        return e;
    };
    for (int model : {2004, 2008})
        for (int method : {1, 2}) {
            SCOPED_TRACE(testing::Message() << model << " method " << method);
            auto mat = model == 2004 ? sand(0.8, method, 1) : sand2008(0.8, method, 1);
            for (int i = 1; i <= 20; ++i) {
                ASSERT_EQ(mat->setTrialStrainTensor(strain(-2e-4 * i)), 0);
                mat->commitState();
            }
            const Tensor2 e = strain(-2e-4 * 21);
            ASSERT_EQ(mat->setTrialStrainTensor(e), 0);
            ASSERT_GT(mat->report().substeps, 0);
            const elastoplastic::Tensor4 D = mat->tangent();
            double largest = 0.0;
            for (double v : D.a) largest = std::max(largest, std::fabs(v));
            const double h = 1e-8;
            for (int c = 0; c < 3; ++c)
                for (int d = c; d < 3; ++d) {
                    Tensor2 up = e, down = e;
                    for (int k : {3 * c + d, 3 * d + c}) {
                        up[k] = e[k] + h;
                        down[k] = e[k] - h;
                    }
                    ASSERT_EQ(mat->setTrialStrainTensor(up), 0);
                    const Tensor2 su = mat->trialStress();
                    ASSERT_EQ(mat->setTrialStrainTensor(down), 0);
                    const Tensor2 sd = mat->trialStress();
                    for (int r = 0; r < 9; ++r) {
                        const double fd = (su[r] - sd[r]) / (2.0 * h);
                        const double exact = c == d ? D(r, 4 * c) : D(r, 3 * c + d) + D(r, 3 * d + c);
                        EXPECT_NEAR(exact, fd, (c == d ? 1e-2 : 1e-3) * largest) << r << " " << c << d;
                    }
                }
        }
}

// A step whose volume change takes the void ratio to 1/ch (1.033 here) or
// beyond fails, saying so, and leaves the material as it was; the step short
// of it goes through. (Looser, the hardening G0 h0 (1 - ch e) turns negative
// and the sand dilates without bound.)
TEST(NewTemplateSanisand, AStepPastTheLoosestVoidRatioFails) {
    for (bool of2008 : {false, true}) {
        SCOPED_TRACE(of2008 ? "sanisand2008" : "sanisand2004_legacy");
        auto mat = of2008 ? sand2008(1.03) : sand(1.03);
        const Tensor2 start = mat->trialStress();
        Tensor2 e{};
        e[0] = e[4] = e[8] = 1e-3;  // e = 1.03 + 2.03 * 0.003 = 1.0361
        testing::internal::CaptureStderr();
        EXPECT_EQ(mat->setTrialStrainTensor(e), -1);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("e = 1.0360"), std::string::npos) << said;
        EXPECT_NE(said.find(of2008 ? "1/sanisand2008_ch = 1.03306" : "1/sanisand2004_ch = 1.03306"),
                  std::string::npos)
            << said;
        for (int k = 0; k < 9; ++k) EXPECT_EQ(mat->trialStress()[k], start[k]);
        e[0] = e[4] = e[8] = 2e-4;  // e = 1.0312
        EXPECT_EQ(mat->setTrialStrainTensor(e), 0);
    }
}

// The explicit algorithms warn once per material and stage when a plastic
// sub-increment exceeds m p / (6 G), naming the sub-increments that keep it
// stable; enough sub-increments are not warned of.
TEST(NewTemplateSanisand, ExplicitSubIncrementsBeyondTheConeAreWarned) {
    const double e0 = 0.8, G = G0 * Pat * (2.97 - e0) * (2.97 - e0) / (1 + e0) * std::sqrt(p0 / Pat);
    const double limit = m * p0 / (6 * G), strain = 2e-4;
    const long needed = static_cast<long>(std::ceil(strain / limit));
    for (int method : {0, 3}) {
        for (int subincrements : {20, static_cast<int>(needed) + 1}) {
            SCOPED_TRACE(testing::Message() << "algorithm " << method << ", " << subincrements << " sub-increments");
            explicit_step_notes::newStage();
            auto mat = sand(e0, method, subincrements);
            Tensor2 e{};
            testing::internal::CaptureStderr();
            for (int k = 1; k <= 3; ++k) {
                e[1] = e[3] = strain * k;
                ASSERT_EQ(mat->setTrialStrainTensor(e), 0);
                mat->commitState();
            }
            const std::string said = testing::internal::GetCapturedStderr();
            // No statement made the material here: its class names it.
            const bool warned = said.find("WARNING: NewTemplate3Dep material 1: an explicit step") != std::string::npos;
            EXPECT_EQ(warned, subincrements < needed) << said;
            if (warned) {
                EXPECT_EQ(said.find("WARNING", said.find("WARNING") + 1), std::string::npos) << said;
                EXPECT_NE(said.find("give number_of_subincrements = " + std::to_string(needed) + " or more (it is 20)"),
                          std::string::npos)
                    << said;
            }
        }
    }
}
