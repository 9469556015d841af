// The explicit sand models (NewPisanoLT, PisanoLT) and the perfectly plastic
// von Mises model (vonMisesPPLT): single steps against hand computations,
// failures reported instead of ending the run, integration from the committed
// state, and their restart records.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "../RestartRoundTrip.h"
#include "MaterialPoint.h"
#include "materials/elastoplastic/LinearIsotropic3D_EL.h"
#include "materials/elastoplastic/NewPisanoLT.h"
#include "materials/elastoplastic/PisanoLT.h"
#include "materials/elastoplastic/SANISAND2004Independent.h"
#include "materials/elastoplastic/vonMisesPPLT.h"

using namespace testing_ep;

namespace {

constexpr double s23 = 0.816496580927726;

void isotropic(double E, double v, Tensor4& Ee) {
    elastoplastic::isotropicStiffness(v * E / ((1 + v) * (1 - 2 * v)), E / (2 * (1 + v)), Ee);
}

// A unit deviatoric direction with shear.
Tensor2 unitDirection() {
    Tensor2 t;
    t[0] = -0.5;
    t[4] = 0.1;
    t[8] = 0.4;
    t[1] = t[3] = 0.3;
    t[5] = t[7] = -0.2;
    return (1.0 / elastoplastic::norm(t)) * t;
}

}  // namespace

// ------------------------------------------------------------------ vonMisesPPLT

// A pure shear step from the isotropic start that leaves the surface: the
// crossing is found, the result keeps the mean stress, its deviator lies
// along the shear with the norm sqrt(2/3) k plus the part of the increment
// normal to the flow (none here), and the tangent is Ee - 2G n (x) n.
TEST(VonMisesPP, ShearStepEndsOnTheSurfaceWithThePerfectlyPlasticTangent) {
    const double E = 2e8, v = 0.25, k = 3e5, p0 = 1e5, G = E / (2 * (1 + v));
    vonMisesPPLT mat(1, E, v, k, 1800, p0, 50, 1e-12, 0.0);
    const double gamma = 4.0 * k / (2 * G);  // well past yield
    ASSERT_EQ(mat.setTrialStrainIncr(asDTensor(symmetricShear(gamma / 2))), 0);
    const Tensor2 s = stressOf(mat);
    EXPECT_NEAR(elastoplastic::pressure(s), p0, 1e-6);
    EXPECT_NEAR(elastoplastic::norm(elastoplastic::dev(s)), s23 * k, 1e-6 * k);
    EXPECT_NEAR(s[1], s23 * k / std::sqrt(2.0), 1e-6 * k);
    const double x = s23 / (2.0 * std::sqrt(2.0));  // |dev| grows from 0 to 2 sqrt(2) k
    EXPECT_NEAR(mat.lastIntegration().crossing, x, 1e-9);
    EXPECT_NEAR(mat.getPlasticStrainTensor()(0, 1), (1 - x) * gamma / 2, 1e-9 * gamma);
    Tensor4 expected;
    isotropic(E, v, expected);
    Tensor2 n;
    n[1] = n[3] = 1.0 / std::sqrt(2.0);
    expected = expected - (2 * G) * elastoplastic::outer(n, n);
    const Tensor4 D = elastoplastic::toTensor4(mat.getTangentTensor());
    for (int i = 0; i < 81; ++i) EXPECT_NEAR(D.a[i], expected.a[i], 1e-6 * E) << i;
    // An increment within the surface is elastic; a volumetric one from the
    // surface leaves F and the plastic strain unchanged.
    mat.commitState();
    Tensor2 vol;
    vol[0] = vol[4] = vol[8] = -1e-4;
    ASSERT_EQ(mat.setTrialStrainIncr(asDTensor(vol)), 0);
    EXPECT_NEAR(mat.YieldFunctionValue(stressOf(mat)), mat.YieldFunctionValue(s), 1e-6);
    EXPECT_NEAR(mat.getPlasticStrainTensor()(0, 1), (1 - x) * gamma / 2, 1e-9 * gamma);
}

// The increments an element hands in are measured from the committed state:
// repeating the same trial gives the same stress; a crossing that cannot be
// bracketed (a negative yield tolerance) is refused, not ended.
TEST(VonMisesPP, TrialsDoNotAccumulateAndUnbracketedCrossingsFail) {
    vonMisesPPLT mat(1, 2e8, 0.25, 3e5, 1800, 1e5, 50, 1e-12, 0.0);
    ASSERT_EQ(mat.setTrialStrainIncr(asDTensor(symmetricShear(1e-3))), 0);
    const Tensor2 once = stressOf(mat);
    ASSERT_EQ(mat.setTrialStrainIncr(asDTensor(symmetricShear(1e-3))), 0);
    expectTensorNear(stressOf(mat), once, 0.0, "second trial");

    vonMisesPPLT strict(1, 2e8, 0.25, 3e5, 1800, 1e5, 50, 1e-12, -1e3);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // F goes from -sqrt(2/3) k to -500: above the tolerance, not bracketed.
    const double tau = (s23 * 3e5 - 500.0) / std::sqrt(2.0);
    EXPECT_EQ(strict.setTrialStrainIncr(asDTensor(symmetricShear(tau / (2 * 2e8 / 2.5)))), -1);
    testing::internal::GetCapturedStdout();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot be integrated"), std::string::npos);
    EXPECT_EQ(stressOf(strict)[1], 0.0);
}

// ------------------------------------------------------------------ PisanoLT

// The first shear increment after construction: the distance coefficient
// equals its value at construction, so H = 1e20 and the step is elastic;
// the next increment in the same direction follows the hand computation of
// beta, H, D and the multiplier.
TEST(Pisano, SingleStepsFollowTheHandComputation) {
    const double E = 1e5, v = 0.3, M = 1.2, kd = 0.9, xi = 0.7, h = 3.0, m = 2.0, p0 = 100;
    const double G = E / (2 * (1 + v)), K = E / (3 * (1 - 2 * v));
    PisanoLT mat(1, E, v, M, kd, xi, h, m, 1800, p0, 1e-6);
    Tensor2 d;
    d[2] = d[6] = 1e-4;
    ASSERT_EQ(step(mat, d), 0);
    Tensor2 s = stressOf(mat);
    EXPECT_NEAR(s[2], 2 * G * 1e-4, 1e-9);
    EXPECT_NEAR(s[0], -p0, 1e-9);
    const double beta0 = s23 * M;
    EXPECT_NEAR(mat.trialState().beta, beta0, 1e-12);

    // Second step: alpha = -dev(sigma) / p_mean with p_mean = -100.
    const double a02 = s[2] / p0;
    const double c = 0.7071;
    const double an = 2 * c * a02, alphaNorm = std::sqrt(2.0) * a02;
    const double beta = 0.5 * (std::sqrt(4 * an * an - 4 * (alphaNorm * alphaNorm - 2.0 / 3.0 * M * M)) - 2 * an);
    const double H = h * p0 * std::pow(beta / std::fabs(beta - beta0), m);
    const double D = xi * (1 - alphaNorm / (s23 * M)) * (s23 * kd * 2 * c * c - an);
    const double den = 2 * G + 2.0 / 3.0 * H - K * D * an;
    const double lambda = 2 * G * (2 * c * 1e-4) / den;
    ASSERT_EQ(step(mat, d), 0);
    EXPECT_NEAR(mat.trialState().beta, beta, 1e-12);
    const Tensor2 s2 = stressOf(mat);
    // dsigma = Ee : (d - lambda (n - D/3 delta)).
    EXPECT_NEAR(s2[2] - s[2], 2 * G * (1e-4 - lambda * c), 1e-9);
    EXPECT_NEAR(s2[0] - s[0], K * lambda * D, 1e-9);
    EXPECT_NEAR(mat.getPlasticStrainTensor()(0, 2), lambda * c, 1e-15);
    EXPECT_NEAR(elastoplastic::trace(elastoplastic::toTensor2(mat.getPlasticStrainTensor())), -lambda * D, 1e-15);

    // A reversal (the shear increment changes sign) restarts the distance: H = 1e20.
    Tensor2 back;
    back[2] = back[6] = -1e-4;
    const Tensor2 before = stressOf(mat);
    ASSERT_EQ(step(mat, back), 0);
    EXPECT_NEAR(stressOf(mat)[2] - before[2], -2 * G * 1e-4, 1e-9);
}

// Each object keeps its own elastic stiffness: building a stiffer one does
// not change the step of the first.
TEST(Pisano, ElasticStiffnessBelongsToEachObject) {
    PisanoLT soft(1, 1e5, 0.3, 1.2, 0.9, 0.7, 3.0, 2.0, 1800, 100, 1e-6);
    PisanoLT stiff(2, 1e7, 0.3, 1.2, 0.9, 0.7, 3.0, 2.0, 1800, 100, 1e-6);
    Tensor2 d;
    d[0] = -1e-5;
    ASSERT_EQ(soft.setTrialStrainIncr(asDTensor(d)), 0);
    // Axial strain alone: sigma_00 changes by (lambda + 2 mu) d00 of the soft sand.
    const double lambda = 0.3 * 1e5 / (1.3 * 0.4), mu = 1e5 / 2.6;
    EXPECT_NEAR(stressOf(soft)[0] + 100, (lambda + 2 * mu) * d[0], 1e-9);
    (void)stiff;
}

// A vanishing denominator (no stiffness and no hardening, past the first
// increment, whose modulus is 1e20) fails the increment and keeps the
// committed state.
TEST(Pisano, VanishingDenominatorFails) {
    PisanoLT mat(1, 0.0, 0.3, 1.2, 0.9, 0.0, 0.0, 2.0, 1800, 100, 1e-6);
    Tensor2 sheared;
    for (int k : {0, 4, 8}) sheared[k] = -100.0;
    sheared[2] = sheared[6] = 20.0;
    mat.setStressTensor(asDTensor(sheared));
    Tensor2 d;
    d[2] = d[6] = 1e-4;
    ASSERT_EQ(step(mat, d), 0);  // alpha from the sheared stress, H = 1e20
    testing::internal::CaptureStderr();
    EXPECT_EQ(mat.setTrialStrainIncr(asDTensor(d)), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("denominator"), std::string::npos);
    EXPECT_EQ(stressOf(mat)[2], 20.0);
}

// ------------------------------------------------------------------ NewPisanoLT

NewPisanoLT newPisano(const IntegrationSettings& s, double n = 0.0, double kd = 0.9) {
    return NewPisanoLT(1, 5e7, 0.25, 1.25, kd, 0.6, 2.0, 1.5, 1800, 1e5, n, 0.5, 0.1, s);
}

// The at-rest initial state, the modulus and the Lode angle.
TEST(NewPisano, InitialStateModulusAndLodeAngle) {
    NewPisanoLT mat = newPisano(settingsFor(1));
    const Tensor2 s = stressOf(mat);
    EXPECT_NEAR(s[0], -60000, 1e-9);
    EXPECT_NEAR(s[4], -60000, 1e-9);
    EXPECT_NEAR(s[8], -180000, 1e-9);
    const InternalVariableView alpha = mat.findInternalVariable("alpha");
    EXPECT_NEAR(alpha.values[0], 0.4, 1e-12);
    EXPECT_NEAR(alpha.values[8], -0.8, 1e-12);
    Tensor4 Ee;
    struct Case {
        double p, E;
    } cases[] = {{0.0, 5e7 * std::sqrt(0.5)}, {50650.0, 5e7 * std::sqrt(0.5)}, {101300.0, 5e7},
                 {202600.0, 5e7 * std::sqrt(2.0)}};
    for (const Case& c : cases) {
        NewPisanoLT::State st = mat.trialState();
        st.stress = Tensor2{};
        for (int k : {0, 4, 8}) st.stress[k] = -c.p;
        mat.setTrialState(st);
        EXPECT_NEAR(mat.getE(Ee), c.E, 1e-6) << c.p;
        EXPECT_NEAR(Ee(1, 1), c.E / 2.5, 1e-6);
    }
    Tensor2 compression;
    compression[0] = -2;
    compression[4] = compression[8] = 1;
    EXPECT_NEAR(mat.get_lode_angle(compression), 3.141592653589793 / 6, 1e-12);
    EXPECT_NEAR(mat.get_lode_angle(-1.0 * compression), -3.141592653589793 / 6, 1e-12);
    EXPECT_EQ(mat.get_lode_angle(Tensor2{}), 0.0);
}

// With alpha = t N and the centre at 0: beta = sqrt(2/3) M / t - 1; D with
// alpha = 0 is xi sqrt(2/3) kd; a shear increment along N from alpha = t N
// is the hand-computed plastic step (two passes of the pressure iteration).
TEST(NewPisano, DistanceDilatancyAndOneStepFollowTheHandComputation) {
    NewPisanoLT mat = newPisano(settingsFor(1));
    const Tensor2 N = unitDirection();
    const double M = 1.25, kd = 0.9, xi = 0.6, h = 2.0, m = 1.5, p = 1.2e5, t = 0.3;
    NewPisanoLT::State st;
    st.N = N;
    mat.setTrialState(st);
    EXPECT_EQ(mat.getH(Tensor2{}), 0.0);  // alpha = alpha0: beta = beta_max, but p = 0
    EXPECT_NEAR(mat.getD(), xi * s23 * kd, 1e-12);
    st.alpha = t * N;
    for (int k : {0, 4, 8}) st.stress[k] = -p;
    st.stress += p * st.alpha;
    mat.setTrialState(st);
    const double beta = s23 * M / t - 1.0;
    EXPECT_NEAR(mat.get_distance_coeff(Tensor2{}), beta, 1e-12);
    mat.commitState();

    const double E = 5e7 * std::sqrt(p / 101300.0), G = E / 2.5, K = E / 1.5;
    const double H = std::pow(beta, m) * p * h;
    const double D = xi * (s23 * kd - t);
    const double lambda = 2 * G * 1e-4 / (2 * G + 2.0 / 3.0 * H - K * D * t);
    ASSERT_EQ(mat.setTrialStrainIncr(asDTensor(1e-4 * N)), 0);
    const Tensor2 ds = stressOf(mat) - st.stress;
    for (int i = 0; i < 9; ++i) {
        const double expected = 2 * G * (1e-4 - lambda) * N[i] + (i % 4 == 0 ? K * lambda * D : 0.0);
        EXPECT_NEAR(ds[i], expected, 1e-6) << i;
    }
    // The trial does not add up when repeated.
    ASSERT_EQ(mat.setTrialStrainIncr(asDTensor(1e-4 * N)), 0);
    expectTensorNear(stressOf(mat) - st.stress, ds, 0.0, "second trial");
}

// The elastic branch against G gamma, G = E0 (p / patm)^a / (2 (1 + v)) at the
// pressure p of the moment: from the at-rest state (whose stress ratio is the
// projection centre, as at a reversal) a small pure-shear increment gives
// tau = 2 G eps12; sheared on to 0.5 % (tangent shear stiffness below half of
// 2 G there), the first increment back is elastic again, at the pressure the
// shearing reached. Before, a first increment from the at-rest state was taken
// as the continuation of a loading from the isotropic state, at 0.96 of the
// bounding surface: 0.01 Pa of shear for 400 Pa.
TEST(NewPisano, ElasticBranchAtTheStartAndAfterAReversal) {
    NewPisanoLT mat = newPisano(settingsFor(1, 100));
    auto G = [](const NDMaterialLT& m) {
        const double p = -elastoplastic::trace(stressOf(m)) / 3.0;
        return 5e7 * std::pow(std::max(p, 50650.0) / 101300.0, 0.5) / 2.5;
    };
    const double start = G(mat);
    ASSERT_EQ(step(mat, symmetricShear(1e-6)), 0);
    EXPECT_NEAR(stressOf(mat)[1], 2 * start * 1e-6, 1e-9 * 2 * start * 1e-6);
    double before = stressOf(mat)[1];
    for (int i = 0; i < 500; ++i) {
        before = stressOf(mat)[1];
        ASSERT_EQ(step(mat, symmetricShear(1e-5)), 0) << "step " << i;
    }
    const double reached = stressOf(mat)[1];
    EXPECT_LT((reached - before) / 1e-5, 0.5 * 2 * G(mat));
    const double g = G(mat);
    ASSERT_EQ(step(mat, symmetricShear(-1e-5)), 0);
    EXPECT_NEAR(stressOf(mat)[1] - reached, -2 * g * 1e-5, 1e-6 * 2 * g * 1e-5);
}

// The pure-shear test of the reference's constants after an isotropic
// confinement (strain 0.1 %, the pressure rises to 177 kPa): each shear step
// of 1e-5 integrates. The reversal test of the pressure iteration is taken on
// the elastic trial direction: taken again at every pass it flipped with the
// pressure increment (the loading is nearly neutral to the last reversal),
// so the passes alternated between the plastic and the elastic answer and
// the second step failed ("Exceeded maximum number of iterations").
TEST(NewPisano, ConfinedPureShearStepsIntegrate) {
    NewPisanoLT mat = newPisano(settingsFor(1, 100));
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(step(mat, diag(-1e-6, -1e-6, -1e-6)), 0);
    EXPECT_NEAR(-elastoplastic::trace(stressOf(mat)) / 3.0, 1.77e5, 1e3);
    double tau = 0.0;
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(step(mat, symmetricShear(1e-5)), 0) << "step " << i;
        EXPECT_GT(stressOf(mat)[1], tau);
        tau = stressOf(mat)[1];
    }
}

// One committed step of axial strain dz along z (the major axis of the at-rest
// state) with the stresses along x and y held at `lateral`: their common
// strain increment found by the secant method. False when it does not settle.
bool drainedStepAlongZ(NewPisanoLT& m, double dz, double lateral) {
    auto residual = [&](double e) {
        Tensor2 d;
        d[8] = dz;
        d[0] = d[4] = e;
        return m.setTrialStrainIncr(asDTensor(d)) == 0 ? stressOf(m)[0] - lateral : NAN;
    };
    double e0 = 0.0, r0 = residual(e0), e1 = -0.25 * dz, r1 = residual(e1);
    for (int it = 0; it < 60 && std::isfinite(r1); ++it) {
        if (std::fabs(r1) < 1e-10 * std::fabs(lateral)) {
            m.commitState();
            return true;
        }
        const double e2 = r1 == r0 ? e1 : e1 - r1 * (e1 - e0) / (r1 - r0);
        e0 = e1;
        r0 = r1;
        e1 = e2;
        r1 = residual(e1);
    }
    return false;
}

double stressRatio(const NewPisanoLT& m) {
    const Tensor2 s = stressOf(m);
    return (-s[8] + s[0]) / (-(s[0] + s[4] + s[8]) / 3.0);
}

// The sand's failure: drained triaxial compression along the at-rest state's
// major axis (the stress ratio q/p starts at 1.2) and, on the Lode-dependent
// surface (n = 0.5), extension to 10 % axial strain: q/p reaches the bounding
// ratio, M = 1.25 in compression and M / r in extension (r = (3 + s) / (3 - s),
// s = 3 M / (M + 6)), and does not pass it by more than the explicit steps
// drift (0.5 %). A stiff hardening (h = 2000) brings the ratio close to the
// surface within the test's strain; the limit does not depend on h. Every
// step integrates.
TEST(NewPisano, DrainedStressRatioReachesTheBoundingSurface) {
    const double M = 1.25, s = 3 * M / (M + 6), r = (3 + s) / (3 - s);
    struct Case {
        const char* name;
        double n, dz, failure;
    } cases[] = {{"compression", 0.0, -1e-4, M}, {"extension", 0.5, 1e-4, -M / r}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewPisanoLT mat(1, 5e7, 0.25, M, 0.9, 0.6, 2000.0, 1.5, 1800, 1e5, c.n, 0.5, 0.1, settingsFor(1, 100));
        double most = 0.0;
        for (int i = 0; i < 1000; ++i) {
            ASSERT_TRUE(drainedStepAlongZ(mat, c.dz, -60000.0)) << "step " << i;
            most = c.failure > 0 ? std::max(most, stressRatio(mat)) : std::min(most, stressRatio(mat));
        }
        EXPECT_NEAR(stressRatio(mat), c.failure, 0.005 * std::fabs(c.failure));
        EXPECT_LT(std::fabs(most), std::fabs(c.failure) * 1.005);
    }
}

// The tangent of both explicit sand models answers the stress their step
// gives: in a plastic state whose flow dilates (D) unlike the loading normal
// (b = N : alpha), the stress increment of a small strain increment is the
// tangent times it. (The tangent was the transpose: the loading normal on the
// stress index pair; a mixed-control test solving with it let its held
// stresses drift, and a drained test of the reference's sand collapsed to
// the pressure floor.)
TEST(ExplicitSands, TangentAnswersTheStepsStress) {
    auto expectTangentGivesTheStep = [](NDMaterialLT& mat, const Tensor2& d, double tolerance) {
        const Tensor2 before = stressOf(mat);
        ASSERT_EQ(mat.setTrialStrainIncr(asDTensor(d)), 0);
        const Tensor4 T = elastoplastic::toTensor4(mat.getTangentTensor());
        const Tensor2 ds = stressOf(mat) - before;
        ASSERT_GT(elastoplastic::norm(elastoplastic::toTensor2(mat.getPlasticStrainTensor())), 0.0);
        for (int i = 0; i < 9; ++i) {
            double predicted = 0.0;
            for (int k = 0; k < 9; ++k) predicted += T(i, k) * d[k];
            EXPECT_NEAR(predicted, ds[i], tolerance * elastoplastic::norm(ds)) << i;
        }
    };
    {
        SCOPED_TRACE("NewPisanoLT");
        NewPisanoLT mat = newPisano(settingsFor(1, 100));
        const Tensor2 path = diag(-1e-5, 2e-6, 2e-6) + symmetricShear(3e-6);
        for (int i = 0; i < 200; ++i) ASSERT_EQ(step(mat, path), 0);
        // Its tangent is that of the state the step reached: first order in the step.
        expectTangentGivesTheStep(mat, 1e-3 * path, 1e-4);
    }
    {
        SCOPED_TRACE("PisanoLT");
        PisanoLT mat(1, 1e5, 0.3, 1.2, 0.9, 0.7, 3.0, 2.0, 1800, 100, 1e-6);
        Tensor2 shear;
        shear[2] = shear[6] = 1e-4;
        for (int i = 0; i < 2; ++i) ASSERT_EQ(step(mat, shear), 0);
        // Its tangent is that of the step itself, which is linear in the strain.
        expectTangentGivesTheStep(mat, 1e-2 * shear + diag(-1e-6, -1e-6, -1e-6), 1e-9);
    }
}

// Before its first step a pressure-dependent sand answers with the stiffness
// of the state it starts in, made or imposed: the tangent times a small
// elastic strain is the stress that strain gives. (SANISAND formed it at the
// cut-off pressure, 0.03 of its modulus at 100 kPa; NewPisanoLT kept the one
// of the pressure it was made at when a stress was imposed.)
TEST(ExplicitSands, TangentBeforeTheFirstStepIsThatOfTheStartingState) {
    auto expectFirstStepAnswered = [](NDMaterialLT& mat, const Tensor2& d) {
        const Tensor2 before = stressOf(mat);
        const Tensor4 T = elastoplastic::toTensor4(mat.getTangentTensor());
        ASSERT_EQ(mat.setTrialStrainIncr(asDTensor(d)), 0);
        const Tensor2 ds = stressOf(mat) - before;
        for (int i = 0; i < 9; ++i) {
            double predicted = 0.0;
            for (int k = 0; k < 9; ++k) predicted += T(i, k) * d[k];
            EXPECT_NEAR(predicted, ds[i], 1e-4 * elastoplastic::norm(ds)) << i;
        }
        mat.revertToLastCommit();
    };
    const Tensor2 small = diag(-1e-8, 4e-9, 4e-9) + symmetricShear(2e-9);
    {
        SCOPED_TRACE("SANISAND2004Independent");
        SANISAND2004Independent mat(1, 2000.0, 100e3, 125, 101e3, 0.05, 7.05, 0.968, 0.712 * 1.25, 1.25, 0.934,
                                    0.019, 0.7, 1.1, 0.704, 600, 4, 3.5, 0.01, 0.833, 100.0, settingsFor(2));
        expectFirstStepAnswered(mat, small);
        mat.setStressTensor(asDTensor(diag(-300e3, -300e3, -300e3)));
        expectFirstStepAnswered(mat, small);
    }
    {
        SCOPED_TRACE("NewPisanoLT");
        NewPisanoLT mat = newPisano(settingsFor(1));
        expectFirstStepAnswered(mat, small);
        mat.setStressTensor(asDTensor(2.0 * stressOf(mat)));
        expectFirstStepAnswered(mat, small);
    }
}

// The pressure floor resets the point; method 0 and the others are refused;
// the iteration bound 0 fails every increment.
TEST(NewPisano, FloorAndRefusals) {
    NewPisanoLT mat = newPisano(settingsFor(1));
    Tensor2 pull;
    pull[0] = pull[4] = pull[8] = 0.01;
    ASSERT_EQ(mat.setTrialStrainIncr(asDTensor(pull)), 0);
    for (int k : {0, 4, 8}) EXPECT_EQ(stressOf(mat)[k], -1000.0);
    Tensor4 Ee;
    mat.getE(Ee);
    EXPECT_NEAR(mat.getTangentTensor()(0, 0, 0, 0), Ee(0, 0) / 10000.0, 1e-9);
    for (int method : {0, 2, 4}) {
        IntegrationSettings s = settingsFor(1);
        s.method = method;
        NewPisanoLT other = newPisano(s);
        testing::internal::CaptureStderr();
        EXPECT_EQ(other.setTrialStrainIncr(asDTensor(symmetricShear(1e-4))), -1);
        EXPECT_NE(testing::internal::GetCapturedStderr().find(method == 0 ? "not set" : "not available"),
                  std::string::npos);
    }
    IntegrationSettings none = settingsFor(1);
    none.n_max_iterations = 0;
    NewPisanoLT bounded = newPisano(none);
    testing::internal::CaptureStderr();
    EXPECT_EQ(bounded.setTrialStrainIncr(asDTensor(symmetricShear(1e-4))), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("the stress increment does not converge in 0 iterations (number_of_iterations)"),
              std::string::npos);
    EXPECT_NEAR(stressOf(bounded)[8], -180000, 1e-9);
}

// Modified Euler with error control over one large increment ends near
// forward Euler in a thousand steps (both after one small step that sets
// the projection centre, since the first increment after a reversal is
// elastic whatever its size).
TEST(NewPisano, ModifiedEulerEndsNearFineForwardEuler) {
    IntegrationSettings s = settingsFor(1);
    s.stress_relative_tol = 1e-5;
    s.n_max_iterations = 5000;
    NewPisanoLT coarse = newPisano(s), fine = newPisano(s);
    Tensor2 d = 2e-3 * unitDirection();
    for (NewPisanoLT* mat : {&coarse, &fine}) ASSERT_EQ(step(*mat, 1e-3 * d), 0);
    ASSERT_EQ(coarse.Modified_Euler_Error_Control(d), 0);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(fine.setTrialStrainIncr(asDTensor(1e-3 * d)), 0);
        fine.commitState();
    }
    const Tensor2 b = stressOf(fine);
    expectTensorNear(coarse.trialState().stress, b, 2e-3 * elastoplastic::norm(b), "modified Euler");
}

// ------------------------------------------------------------------ restart and copies

// Each model's record brings back its constants and committed state: the
// restored material answers the next increment exactly as the original.
TEST(ExplicitModels, RestartRecordsContinueTheState) {
    IntegrationSettings& processSettings = IntegrationSettings::processDefault();
    const IntegrationSettings saved = processSettings;
    processSettings = settingsFor(1);
    Tensor2 shear;
    shear[2] = shear[6] = 2e-4;
    shear[0] = -1e-4;
    const double scale[] = {10.0, 1.0, 0.1};
    std::unique_ptr<NDMaterialLT> models[] = {
        std::make_unique<vonMisesPPLT>(4, 2e8, 0.25, 3e5, 1800, 1e5, 50, 1e-12, 0.0),
        std::make_unique<PisanoLT>(5, 1e5, 0.3, 1.2, 0.9, 0.7, 3.0, 2.0, 1800, 100, 1e-6),
        std::make_unique<NewPisanoLT>(6, 5e7, 0.25, 1.25, -0.9, 0.6, 2.0, 1.5, 1800, 1e5, 0.5, 0.5, 0.1)};
    for (int which = 0; which < 3; ++which) {
        std::unique_ptr<NDMaterialLT>& mat = models[which];
        const Tensor2 d = scale[which] * shear;
        for (int i = 0; i < 5; ++i) ASSERT_EQ(step(*mat, d), 0) << mat->getClassTag();
        std::unique_ptr<NDMaterialLT> back = restartRoundTrip(*mat);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->getTag(), mat->getTag());
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(step(*mat, -1.0 * d), 0);
            ASSERT_EQ(step(*back, -1.0 * d), 0);
            expectSameTrialState(*mat, *back);
        }
        // A copy starts from the initial state.
        std::unique_ptr<NDMaterialLT> copy(mat->getCopy());
        std::unique_ptr<NDMaterialLT> fresh(mat->getCopy());
        ASSERT_EQ(step(*mat, d), 0);
        expectSameTrialState(*copy, *fresh);
        EXPECT_NE(stressOf(*copy)[2], stressOf(*mat)[2]);
    }
    processSettings = saved;
}
