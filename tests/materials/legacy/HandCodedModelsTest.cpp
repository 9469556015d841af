// The hand-coded elastoplastic models on the older tensors: shear and
// compression paths against closed forms, reversals, tangents against
// finite differences, repeated trial strains within one step, and the
// lifecycle (commit, revert, start, copies, restart refusal).

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "materials/legacy/HandCodedModels.h"
#include "materials/legacy/Pisano_model.h"
#include "TangentCheck.h"

namespace {

using elastoplastic::Tensor2;
using elastoplastic::Tensor4;

// E and v give G = 1e4, K = 16666.67.
constexpr double E = 2.5e4, v = 0.25, G = 1e4, K = E / (3.0 * (1.0 - 2.0 * v));
constexpr double kRoot = 1e-12;
constexpr int kIter = 100;

straintensor strainOf(const Tensor2& t) { return straintensor(t.v); }

// Engineering shear strain gamma in the 1-3 plane.
Tensor2 shear13(double gamma) {
    Tensor2 t;
    t[2] = t[6] = gamma / 2.0;
    return t;
}

double tau13(AcceleratedModelBase& m) { return m.trialStress()[2]; }

double qOf(const Tensor2& s) {
    const Tensor2 d = elastoplastic::dev(s);
    return std::sqrt(1.5 * elastoplastic::dot(d, d));
}

// Drives total shear strains gamma_1 .. gamma_n, committing each.
void shearPath(AcceleratedModelBase& m, double gammaEnd, int steps) {
    for (int i = 1; i <= steps; ++i) {
        ASSERT_EQ(m.setTrialStrain(strainOf(shear13(gammaEnd * i / steps))), 0);
        m.commitState();
    }
}

using Factory = std::function<std::unique_ptr<AcceleratedModelBase>()>;

// ------------------------------------------------------------ von Mises shear
struct ShearCase {
    std::string name;
    Factory make;
    double hardeningSlope;   // d tau / d gamma after yield
    double reverseYield;     // tau at which a reversal from tau1 yields again, as a function below
    std::function<double(double tau1, double tauY)> reversal;
};

constexpr double kVM = 100.0;  // q at yield
const double tauY = kVM / std::sqrt(3.0);
const double gammaY = tauY / G;

std::vector<ShearCase> vonMisesCases() {
    const double H = 3000.0;
    return {
        {"vonMisesPP", [] { return std::make_unique<vonMisesPP>(1, E, v, kVM, 2.0, 50.0, kIter, kRoot, 0.0); }, 0.0,
         0.0, [](double, double ty) { return -ty; }},
        {"vonMisesIH",
         [H] { return std::make_unique<vonMisesIH>(1, E, v, kVM, H, 2.0, 50.0, kIter, kRoot, 0.0); },
         G * H / (3.0 * G + H), 0.0, [](double t1, double) { return -t1; }},
        {"vonMisesLinearKH",
         [H] { return std::make_unique<vonMisesLinearKH>(1, E, v, kVM, H, 2.0, 50.0, kIter, kRoot, 0.0); },
         G * H / (2.0 * G + H), 0.0, [](double t1, double ty) { return t1 - 2.0 * ty; }},
    };
}

TEST(HandCodedModels, VonMisesShearYieldsAtKAndHardensLinearly) {
    for (const ShearCase& c : vonMisesCases()) {
        SCOPED_TRACE(c.name);
        auto m = c.make();
        // Elastic below yield.
        ASSERT_EQ(m->setTrialStrain(strainOf(shear13(0.5 * gammaY))), 0);
        EXPECT_NEAR(tau13(*m), 0.5 * tauY, 1e-9 * tauY);
        m->revertToLastCommit();
        shearPath(*m, 3.0 * gammaY, 7);
        const double expected = tauY + c.hardeningSlope * 2.0 * gammaY;
        EXPECT_NEAR(tau13(*m), expected, 1e-8 * tauY);
        // The mean stress stays at the confining stress.
        EXPECT_NEAR(elastoplastic::pressure(m->trialStress()), 50.0, 1e-9);
    }
}

TEST(HandCodedModels, ReversalYieldsWhereTheHardeningRuleSays) {
    for (const ShearCase& c : vonMisesCases()) {
        SCOPED_TRACE(c.name);
        auto m = c.make();
        const double gamma1 = 3.0 * gammaY;
        shearPath(*m, gamma1, 4);
        const double tau1 = tau13(*m);
        const double tauR = c.reversal(tau1, tauY);
        const double gammaR = gamma1 - (tau1 - tauR) / G;  // elastic unloading to the reverse yield
        // Just before it: elastic.
        ASSERT_EQ(m->setTrialStrain(strainOf(shear13(gammaR + 0.01 * gammaY))), 0);
        EXPECT_NEAR(tau13(*m), tauR + 0.01 * gammaY * G, 1e-8 * tauY);
        // Beyond it, in one step through the crossing: on the reverse branch.
        const double gamma2 = gammaR - gammaY;
        ASSERT_EQ(m->setTrialStrain(strainOf(shear13(gamma2))), 0);
        EXPECT_NEAR(tau13(*m), tauR - c.hardeningSlope * gammaY, 1e-7 * tauY);
    }
}

TEST(HandCodedModels, ArmstrongFrederickBackStressSaturates) {
    const double ha = 1000.0, Cr = 50.0;
    vonMisesKH m(1, E, v, kVM, ha, Cr, 2.0, 50.0, kIter, kRoot, 0.0);
    testing::internal::CaptureStdout();
    shearPath(m, 0.2, 400);
    const std::string listing = testing::internal::GetCapturedStdout();
    EXPECT_NE(listing.find("s_norm: "), std::string::npos);
    // q of the stress tends to k + ha / Cr.
    EXPECT_NEAR(qOf(m.trialStress()), kVM + ha / Cr, 1e-3 * kVM);
    EXPECT_NEAR(qOf(legacy::toTensor2(m.getInternalTensor())), ha / Cr, 1e-3 * kVM);
}

// ------------------------------------------------------------ Drucker-Prager
constexpr double kDP = 0.5, pDP = 100.0;

TEST(HandCodedModels, DruckerPragerYieldsAtTheFailureRatioAndDilates) {
    const double tauYdp = kDP * pDP / std::sqrt(3.0);
    const double gY = tauYdp / G;
    const double dg = 0.5 * gY;
    const std::vector<std::pair<std::string, Factory>> cases = {
        {"DruckerPragerPP",
         [] { return std::make_unique<DruckerPragerPP>(1, E, v, kDP, 2.0, pDP, kIter, kRoot, 0.0); }},
        {"DruckerPragerIH with H = 0",
         [] { return std::make_unique<DruckerPragerIH>(1, E, v, kDP, 0.0, 2.0, pDP, kIter, kRoot, 0.0); }},
        {"DruckerPragerKH with ha = Cr = 0",
         [] { return std::make_unique<DruckerPragerKH>(1, E, v, kDP, 0.0, 0.0, 2.0, pDP, kIter, kRoot, 0.0); }},
    };
    const double c = std::sqrt(2.0 / 3.0);
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        auto m = make();
        ASSERT_EQ(m->setTrialStrain(strainOf(shear13(gY))), 0);
        EXPECT_NEAR(qOf(m->trialStress()) / pDP, kDP, 1e-9);
        m->commitState();
        // One plastic step from the surface, by hand: m = n + c k / 3 I,
        // m:E:m = 2G + K c^2 k^2, the multiplier from n:dsigma = sqrt(2) G dg.
        ASSERT_EQ(m->setTrialStrain(strainOf(shear13(gY + dg))), 0);
        const double dLambda = std::sqrt(2.0) * G * dg / (2.0 * G + K * c * c * kDP * kDP);
        EXPECT_NEAR(tau13(*m), tauYdp + G * dg - dLambda * 2.0 * G / std::sqrt(2.0), 1e-9 * tauYdp);
        EXPECT_NEAR(elastoplastic::pressure(m->trialStress()), pDP + dLambda * K * c * kDP, 1e-9 * pDP);
        // Small steps keep q / p at the slope.
        m->revertToStart();
        shearPath(*m, 10.0 * gY, 500);
        EXPECT_NEAR(qOf(m->trialStress()) / elastoplastic::pressure(m->trialStress()), kDP, 1e-3);
    }
}

TEST(HandCodedModels, DruckerPragerIsotropicHardeningRaisesTheSlope) {
    const double H = 2.0;
    DruckerPragerIH m(1, E, v, kDP, H, 2.0, pDP, kIter, kRoot, 0.0);
    const double gY = kDP * pDP / std::sqrt(3.0) / G;
    shearPath(m, gY, 1);
    ASSERT_EQ(m.setTrialStrain(strainOf(shear13(2.0 * gY))), 0);
    // k grows by dLambda equivalent(m) H, and dLambda is the plastic strain's 13 component over n_13.
    const Tensor2 ep = m.trialPlasticStrain();
    const double dLambda = ep[2] * std::sqrt(2.0);
    EXPECT_GT(dLambda, 0.0);
    const Tensor2 mm = (1.0 / dLambda) * ep;
    EXPECT_NEAR(m.getk(), kDP + dLambda * legacy::equivalent(mm) * H, 1e-12);
    m.revertToLastCommit();
    EXPECT_DOUBLE_EQ(m.getk(), kDP);
}

// ------------------------------------------------------------ Cam-Clay
constexpr double e0 = 0.8, Mcc = 1.0, lam = 0.2, kap = 0.05;

TEST(HandCodedModels, CamClayIsotropicCompressionFollowsTheNormalCompressionLine) {
    CamClay m(1, e0, Mcc, lam, kap, 0.3, 10.0, 100.0, -100.0, 2.0, kIter, kRoot, 0.0);
    const double evEnd = -0.02;
    const int steps = 400;
    for (int i = 1; i <= steps; ++i) {
        ASSERT_EQ(m.setTrialStrain(strainOf(legacy::hydrostatic(evEnd / 3.0 * i / steps))), 0);
        m.commitState();
        // Normally consolidated: the preconsolidation pressure is the pressure.
        ASSERT_NEAR(m.getp0(), elastoplastic::pressure(m.trialStress()), 1e-9 * m.getp0());
    }
    // dp / p = -(1 + e) d(ev) / lambda with 1 + e = (1 + e0)(1 + ev).
    const double expected = 100.0 * std::exp(-(1.0 + e0) / lam * (evEnd + evEnd * evEnd / 2.0));
    EXPECT_NEAR(elastoplastic::pressure(m.trialStress()), expected, 2e-3 * expected);
}

TEST(HandCodedModels, CamClayReachesTheCriticalStateInShear) {
    // Over-consolidated to p0 = 2p: constant-p shear meets the ellipse at its top, q = M p.
    CamClay m(1, e0, Mcc, lam, kap, 0.3, 10.0, 200.0, -100.0, 2.0, kIter, kRoot, 0.0);
    const double Kel = (1.0 + e0) * 100.0 / kap;
    const double Gel = 1.5 * Kel * (1.0 - 0.6) / 1.3;
    const double gammaAtCS = 100.0 * Mcc / std::sqrt(3.0) / Gel;
    shearPath(m, 3.0 * gammaAtCS, 6);
    EXPECT_NEAR(qOf(m.trialStress()), Mcc * 100.0, 1e-6 * 100.0);
    EXPECT_NEAR(elastoplastic::pressure(m.trialStress()), 100.0, 1e-6 * 100.0);
    EXPECT_NEAR(m.getp0(), 200.0, 1e-6 * 200.0);
}

// ------------------------------------------------------------ all nine
// Each case's first step ends on or outside its surface (the Drucker-Prager
// hardening constants soften, so the explicit step does not end inside), so
// that the second step starts without a crossing: there the step is linear in
// the strain and its tangent is the exact derivative.
struct Loading {
    std::string name;
    Factory make;
    Tensor2 first;   // a plastic step, committed
    Tensor2 second;  // a further plastic increment
};

Tensor2 mixed(double shear, double normal) {
    Tensor2 t = shear13(shear);
    t[0] = normal;
    t[4] = -0.3 * normal;
    t[1] = t[3] = 0.2 * shear;
    return t;
}

std::vector<Loading> allNine() {
    const double g = gammaY;
    const double gdp = kDP * pDP / std::sqrt(3.0) / G;
    return {
        {"vonMisesPP", [] { return std::make_unique<vonMisesPP>(1, E, v, kVM, 2.0, 50.0, kIter, kRoot, 0.0); },
         shear13(2 * g), mixed(0.5 * g, 0.1 * g)},
        {"vonMisesIH", [] { return std::make_unique<vonMisesIH>(1, E, v, kVM, 3e3, 2.0, 50.0, kIter, kRoot, 0.0); },
         shear13(2 * g), mixed(0.5 * g, 0.1 * g)},
        {"vonMisesKH",
         [] { return std::make_unique<vonMisesKH>(1, E, v, kVM, 1e3, 10.0, 2.0, 50.0, kIter, kRoot, 0.0); },
         shear13(2 * g), mixed(0.5 * g, 0.1 * g)},
        {"vonMisesLinearKH",
         [] { return std::make_unique<vonMisesLinearKH>(1, E, v, kVM, 3e3, 2.0, 50.0, kIter, kRoot, 0.0); },
         shear13(2 * g), mixed(0.5 * g, 0.1 * g)},
        {"DruckerPragerPP",
         [] { return std::make_unique<DruckerPragerPP>(1, E, v, kDP, 2.0, pDP, kIter, kRoot, 0.0); },
         shear13(2 * gdp), mixed(0.5 * gdp, 0.1 * gdp)},
        {"DruckerPragerIH",
         [] { return std::make_unique<DruckerPragerIH>(1, E, v, kDP, -0.2, 2.0, pDP, kIter, kRoot, 0.0); },
         shear13(2 * gdp), mixed(0.5 * gdp, 0.1 * gdp)},
        {"DruckerPragerKH",
         [] { return std::make_unique<DruckerPragerKH>(1, E, v, kDP, -2.0, 1.0, 2.0, pDP, kIter, kRoot, 0.0); },
         shear13(2 * gdp), mixed(0.5 * gdp, 0.1 * gdp)},
        {"CamClay",
         [] {
             return std::make_unique<CamClay>(1, e0, Mcc, lam, kap, 0.3, 10.0, 100.0, -100.0, 2.0, kIter, kRoot, 0.0);
         },
         legacy::hydrostatic(-0.001), mixed(0.002, -0.001)},
        {"Pisano_model",
         [] { return std::make_unique<Pisano_model>(1, E, v, 1.2, 0.8, 0.5, 20.0, 1.5, 2.0, 100.0, 0.01); },
         shear13(0.001), mixed(0.002, -0.0005)},
    };
}

TEST(HandCodedModels, TangentsMatchFiniteDifferences) {
    for (const Loading& c : allNine()) {
        SCOPED_TRACE(c.name);
        auto m = c.make();
        ASSERT_EQ(m->setTrialStrain(strainOf(c.first)), 0);
        m->commitState();
        const Tensor2 base = c.first + c.second;
        ASSERT_EQ(m->setTrialStrain(strainOf(base)), 0);
        const Tensor4 T = m->trialTangent();
        double scale = 0.0;
        for (double x : T.a) scale = std::max(scale, std::fabs(x));
        expectTangentMatchesDifferences(
            [&](const Tensor2& strain) {
                EXPECT_EQ(m->setTrialStrain(strainOf(strain)), 0);
                return m->trialStress();
            },
            T, base, 1e-5 * scale);
    }
}

TEST(HandCodedModels, RepeatedTrialStrainsGiveTheSingleCallResult) {
    for (const Loading& c : allNine()) {
        SCOPED_TRACE(c.name);
        auto iterated = c.make();
        auto once = c.make();
        for (auto* m : {iterated.get(), once.get()}) {
            ASSERT_EQ(m->setTrialStrain(strainOf(c.first)), 0);
            m->commitState();
        }
        const Tensor2 target = c.first + c.second;
        // Newton-like iterates: overshoot, undershoot, then the target, twice.
        for (double f : {1.7, 0.4, 1.0, 1.0}) ASSERT_EQ(iterated->setTrialStrain(strainOf(c.first + f * c.second)), 0);
        ASSERT_EQ(once->setTrialStrain(strainOf(target)), 0);
        for (int i = 0; i < 9; ++i) {
            EXPECT_DOUBLE_EQ(iterated->trialStress()[i], once->trialStress()[i]);
            EXPECT_DOUBLE_EQ(iterated->trialPlasticStrain()[i], once->trialPlasticStrain()[i]);
        }
        // A revert returns to the committed state, internal variables included:
        // the same increment again gives the same result.
        iterated->revertToLastCommit();
        ASSERT_EQ(iterated->setTrialStrain(strainOf(target)), 0);
        for (int i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(iterated->trialStress()[i], once->trialStress()[i]);
        // Back to the start: the initial stress, no strain, the elastic tangent.
        iterated->revertToStart();
        auto fresh = c.make();
        for (int i = 0; i < 9; ++i) {
            EXPECT_DOUBLE_EQ(iterated->trialStress()[i], fresh->trialStress()[i]);
            EXPECT_EQ(iterated->trialPlasticStrain()[i], 0.0);
        }
        for (int i = 0; i < 81; ++i) EXPECT_DOUBLE_EQ(iterated->trialTangent().a[i], fresh->trialTangent().a[i]);
    }
}

// A revert gives back the tangent of the last commit, bit for bit, and not
// the trial's that it ends (half the plastic step undone, elastic; for the
// Pisano model, whose tangent that leaves as it was, a further step along
// another direction): a step given up on leaves no tangent of its own for
// the next one.
TEST(HandCodedModels, ARevertGivesBackTheTangentOfTheLastCommit) {
    for (const Loading& c : allNine()) {
        SCOPED_TRACE(c.name);
        auto m = c.make();
        ASSERT_EQ(m->setTrialStrain(strainOf(c.first)), 0);
        m->commitState();
        const Tensor4 committed = m->trialTangent();
        double apart = 0.0, scale = 0.0;
        for (int i = 0; i < 81; ++i) scale = std::max(scale, std::fabs(committed.a[i]));
        for (const Tensor2& trial : {Tensor2(0.5 * c.first), Tensor2(c.first + c.second)}) {
            ASSERT_EQ(m->setTrialStrain(strainOf(trial)), 0);
            for (int i = 0; i < 81; ++i) apart = std::max(apart, std::fabs(m->trialTangent().a[i] - committed.a[i]));
            if (apart > 1e-6 * scale) break;
        }
        ASSERT_GT(apart, 1e-6 * scale);
        m->revertToLastCommit();
        for (int i = 0; i < 81; ++i) EXPECT_EQ(m->trialTangent().a[i], committed.a[i]) << "component " << i;
        const ZQtensor& published = m->getTangentTensor();
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k)
                    for (int l = 0; l < 3; ++l)
                        EXPECT_EQ(published.cval(i + 1, j + 1, k + 1, l + 1), committed(3 * i + j, 3 * k + l));
    }
}

TEST(HandCodedModels, CopiesRestartAndWrongKinds) {
    for (const Loading& c : allNine()) {
        SCOPED_TRACE(c.name);
        auto m = c.make();
        testing::internal::CaptureStdout();
        EXPECT_EQ(m->getCopy("PlaneStrain"), nullptr);
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_NE(said.find("getCopy failed to get model: PlaneStrain"), std::string::npos);
        std::unique_ptr<NDMaterial> copy(m->getCopy("ThreeDimensional"));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->getClassTag(), m->getClassTag());
        EXPECT_DOUBLE_EQ(copy->getRho(), 2.0);
        testing::internal::CaptureStderr();
        EXPECT_EQ(m->getStressTensor().cval(1, 1), m->trialStress()[0]);
        testing::internal::GetCapturedStderr();
    }
}

TEST(HandCodedModels, ZeroDeviatorAtTheCrossingIsAnElasticStep) {
    // No crossing search: the crossing is taken at the start, the zero
    // stress, where the von Mises normal vanishes. The step stays elastic.
    vonMisesPP m(1, E, v, kVM, 2.0, 0.0, 0, kRoot, 0.0);
    ASSERT_EQ(m.setTrialStrain(strainOf(shear13(2.0 * gammaY))), 0);
    EXPECT_NEAR(tau13(m), 2.0 * tauY, 1e-9 * tauY);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(m.trialPlasticStrain()[i], 0.0);
}

TEST(HandCodedModels, PisanoRefusesAStepItCannotIntegrate) {
    Pisano_model m(1, E, v, 1.2, 0.8, 0.5, std::nan(""), 1.5, 2.0, 100.0, 0.01);
    ASSERT_EQ(m.setTrialStrain(strainOf(shear13(0.001))), 0);  // the first step is elastic in effect
    m.commitState();
    const Tensor2 committed = m.trialStress();
    testing::internal::CaptureStderr();
    EXPECT_EQ(m.setTrialStrain(strainOf(shear13(0.002))), -1);
    testing::internal::GetCapturedStderr();
    for (int i = 0; i < 9; ++i) EXPECT_EQ(m.trialStress()[i], committed[i]);
}

TEST(HandCodedModels, PisanoTangentMatrixWithoutLoadingDirection) {
    Pisano_model m(1, E, v, 1.2, 0.8, 0.5, 20.0, 1.5, 2.0, 100.0, 0.01);
    ASSERT_EQ(m.setTrialStrain(strainOf(legacy::hydrostatic(-1e-4))), 0);
    const Matrix& D = m.getTangent();
    EXPECT_NEAR(D(0, 0), K + 4.0 * G / 3.0, 1e-9 * K);
    EXPECT_NEAR(D(0, 1), K - 2.0 * G / 3.0, 1e-9 * K);
    EXPECT_NEAR(D(3, 3), G, 1e-9 * G);
    // No plastic strain without a 13 shear.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(m.trialPlasticStrain()[i], 0.0);
}

}  // namespace
