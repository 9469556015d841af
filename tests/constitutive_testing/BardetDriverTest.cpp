// The mixed-control drivers on a linear elastic isotropic material, checked
// against Hooke's law for each test type, and their handling of a singular
// system and of a material that cannot integrate an increment.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "ProbeMaterial.h"
#include "constitutive_testing/BardetConstraint.h"
#include "constitutive_testing/BardetConstraintLT.h"
#include "constitutive_testing/DirectStrainConstitutiveDriver.h"

namespace {

constexpr double E = 2.6e6;
constexpr double nu = 0.3;
constexpr double G = E / (2.0 * (1.0 + nu));
constexpr double c = 0.707106781186548;

// Increments of strain and stress of one step: (0,0), (1,1), (2,2), (0,1),
// (1,2), (0,2).
struct Increments {
    double e[6];
    double s[6];
};

struct TypeCase {
    int type;
    double x;
    Increments expected;
};

// Hooke's law for each test type and a given increment x.
std::vector<TypeCase> hookeCases() {
    const double x = 1e-4;
    const double sx = 1000.0;  // a stress increment, for the stress-driven types
    return {
        // constant mean stress: volumetric strain zero, deviatoric response 2G
        {0, x, {{x, -x / 2, -x / 2, 0, 0, 0}, {2 * G * x, -G * x, -G * x, 0, 0, 0}}},
        // drained, stress driven: uniaxial stress
        {1, sx, {{sx / E, -nu * sx / E, -nu * sx / E, 0, 0, 0}, {sx, 0, 0, 0, 0, 0}}},
        // drained, strain driven: uniaxial stress again, from the strain
        {2, x, {{x, -nu * x, -nu * x, 0, 0, 0}, {E * x, 0, 0, 0, 0, 0}}},
        // undrained, strain driven: as type 0 for an elastic material
        {3, x, {{x, -x / 2, -x / 2, 0, 0, 0}, {2 * G * x, -G * x, -G * x, 0, 0, 0}}},
        // undrained, stress driven: q increment sx at constant volume
        {4, sx, {{sx / (3 * G), -sx / (6 * G), -sx / (6 * G), 0, 0, 0}, {2 * sx / 3, -sx / 3, -sx / 3, 0, 0, 0}}},
        // undrained simple shear: the tensor shear strain applied is c x
        {5, x, {{0, 0, 0, c * x, 0, 0}, {0, 0, 0, 2 * G * c * x, 0, 0}}},
    };
}

void expectIncrements(const Increments& expected, const std::function<double(int, int)>& strain,
                      const std::function<double(int, int)>& stress, const std::string& what) {
    static constexpr int pairs[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {1, 2}, {0, 2}};
    double emax = 0.0, smax = 0.0;
    for (int k = 0; k < 6; ++k) {
        emax = std::max(emax, std::fabs(expected.e[k]));
        smax = std::max(smax, std::fabs(expected.s[k]));
    }
    for (int k = 0; k < 6; ++k) {
        const auto [i, j] = pairs[k];
        EXPECT_NEAR(strain(i, j), expected.e[k], 1e-10 * emax) << what << " strain (" << i << "," << j << ")";
        EXPECT_NEAR(strain(j, i), expected.e[k], 1e-10 * emax) << what << " strain (" << j << "," << i << ")";
        EXPECT_NEAR(stress(i, j), expected.s[k], 1e-10 * smax) << what << " stress (" << i << "," << j << ")";
    }
}

DTensor2 diagonal(double a, double b, double c3) {
    DTensor2 t(3, 3, 0.0);
    t(0, 0) = a;
    t(1, 1) = b;
    t(2, 2) = c3;
    return t;
}

}  // namespace

// Each type's increment from an initial stress: the increments of strain and
// stress follow Hooke's law, and repeat unchanged over later increments.
TEST(BardetConstraintLT, SixTypesFollowHookesLaw) {
    testing::internal::CaptureStdout();
    for (const TypeCase& t : hookeCases()) {
        ProbeMaterial m(1, E, nu);
        const DTensor2 sigma0 = diagonal(-100e3, -80e3, -80e3);
        m.setStressTensor(sigma0);
        BardetConstraintLT driver(static_cast<BardetConstraintType>(t.type), &m);
        for (int step = 1; step <= 3; ++step) {
            ASSERT_EQ(driver.applyIncrement(t.x), 0);
            const DTensor2& s = m.getStressTensor();
            const DTensor2& e = m.getStrainTensor();
            expectIncrements(
                t.expected, [&](int i, int j) { return e(i, j) / step; },
                [&](int i, int j) { return (s(i, j) - sigma0(i, j)) / step; },
                "type " + std::to_string(t.type) + " step " + std::to_string(step));
            const DTensor2& applied = driver.getStrainIncrement();
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) EXPECT_NEAR(applied(i, j), e(i, j) / step, 1e-12);
        }
    }
    testing::internal::GetCapturedStdout();
}

// The older driver takes the same conditions through the older tangent's
// component order (xx, yy, zz, xy, xz, yz): the same closed forms.
TEST(BardetConstraint, OlderTypesFollowHookesLaw) {
    const int olderType[6] = {1, -1, 2, 3, 4, 5};  // index-notation type to older type
    for (const TypeCase& t : hookeCases()) {
        if (olderType[t.type] < 0) continue;  // no older test under drained stress control
        OlderProbeMaterial m(1, E, nu);
        bool singular = true;
        const straintensor de = BardetConstraint(olderType[t.type], t.x, &m, &singular);
        ASSERT_FALSE(singular);
        m.setTrialStrain(de);
        const stresstensor s = m.getStressTensor().deep_copy();
        expectIncrements(
            t.expected, [&](int i, int j) { return de.cval(i + 1, j + 1); },
            [&](int i, int j) { return s.cval(i + 1, j + 1); }, "older type " + std::to_string(olderType[t.type]));
    }
}

TEST(BardetConstraint, SingularConditionsAreReported) {
    OlderProbeMaterial noStiffness(1, 0.0, 0.3);
    bool singular = false;
    testing::internal::CaptureStdout();
    const straintensor de = BardetConstraint(2, 1e-4, &noStiffness, &singular);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(singular);
    EXPECT_EQ(de.cval(1, 1), 0.0);
}

// A singular system (an unknown type leaves the conditions zero) returns -1
// and leaves the material as it was.
TEST(BardetConstraintLT, UnknownTypeIsSingularAndLeavesTheMaterial) {
    ProbeMaterial m(1, E, nu);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    BardetConstraintLT driver(static_cast<BardetConstraintType>(7), &m);
    EXPECT_EQ(driver.applyIncrement(1e-4), -1);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Unknown test type"), std::string::npos);
    // Once, in plain words, with no dump of the matrices.
    EXPECT_NE(err.find("The test's conditions have no solution with the material's tangent"), std::string::npos);
    EXPECT_EQ(err.find("BardetConstraintLT"), std::string::npos);
    EXPECT_EQ(out.find("S_times_C_plus_E = "), std::string::npos);
    EXPECT_EQ(m.calls, 0);
    EXPECT_EQ(m.getStrainTensor()(0, 0), 0.0);
}

// A material that cannot integrate step k: its code comes back, the material
// keeps the committed state of step k - 1 (trial state reverted too), and the
// strain increment reported stays that of the last successful step.
TEST(BardetConstraintLT, FailedIncrementIsNotCommitted) {
    for (int code : {-3, 2}) {
        ProbeMaterial m(1, E, nu);
        m.failAt = 3;
        m.failCode = code;
        testing::internal::CaptureStdout();
        BardetConstraintLT driver(DRAINED_TRIAXIAL_LOADING_STRAIN_CONTROL, &m);
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(driver.applyIncrement(1e-4), 0);
        ASSERT_EQ(driver.applyIncrement(1e-4), 0);
        EXPECT_EQ(driver.applyIncrement(1e-4), code < 0 ? code : -1);
        EXPECT_NEAR(m.getStrainTensor()(0, 0), 2e-4, 1e-16);
        EXPECT_NEAR(m.getStressTensor()(0, 0), 2e-4 * E, 1e-6);
        EXPECT_NEAR(driver.getStrainIncrement()(0, 0), 1e-4, 1e-16);
        // The next increment starts from step 2's state.
        ASSERT_EQ(driver.applyIncrement(1e-4), 0);
        EXPECT_NEAR(m.getStrainTensor()(0, 0), 3e-4, 1e-16);
    }
}

TEST(DirectStrainConstitutiveDriver, AppliesAndCommitsOrRevertsOnFailure) {
    ProbeMaterial m(1, E, nu);
    DirectStrainConstitutiveDriver driver(&m);
    DTensor2 de(3, 3, 0.0);
    de(0, 1) = de(1, 0) = 1e-4;
    ASSERT_EQ(driver.applyIncrement(de), 0);
    EXPECT_NEAR(driver.getStress()(0, 1), 2 * G * 1e-4, 1e-8);
    m.failAt = 2;
    EXPECT_EQ(driver.applyIncrement(de), -3);
    EXPECT_NEAR(driver.getStress()(0, 1), 2 * G * 1e-4, 1e-8);
    EXPECT_NEAR(m.getStrainTensor()(0, 1), 1e-4, 1e-18);
}

// The solver keeps the factors of the last system: a tangent that changed is
// factored anew, an unchanged one solves any right-hand side with the old
// factors as a fresh solver does.
TEST(ConditionSolver, ReusesTheFactorsOnlyForTheSameTangent) {
    const bardet::Conditions* c = bardet::conditions(UNDRAINED_TRIAXIAL_LOADING_STRESS_CONTROL);
    double K1[36], K2[36];
    for (int r = 0; r < 6; ++r)
        for (int q = 0; q < 6; ++q) {
            K1[6 * r + q] = (r == q ? 4.0 : 1.0) + 0.1 * r;
            K2[6 * r + q] = K1[6 * r + q] * (q == 1 ? 3.0 : 1.0);
        }
    bardet::ConditionSolver kept;
    double d[6], fresh[6];
    for (const double* K : {K1, K2, K2, K1}) {
        for (double x : {2.0, -0.5}) {
            const double rhs[6] = {0.1 * x, 0.0, -x, 0.0, 0.3, x};
            ASSERT_TRUE(kept.solve(c->S, c->E, K, rhs, d));
            ASSERT_TRUE(bardet::ConditionSolver().solve(c->S, c->E, K, rhs, fresh));
            for (int k = 0; k < 6; ++k) EXPECT_NEAR(d[k], fresh[k], 1e-14 * std::fabs(x));
            // The conditions hold: (S K + E) d = rhs.
            const double* M = kept.matrix();
            for (int r = 0; r < 6; ++r) {
                double sum = 0.0;
                for (int k = 0; k < 6; ++k) sum += M[6 * r + k] * d[k];
                EXPECT_NEAR(sum, rhs[r], 1e-12);
            }
        }
    }
}

namespace {

// A material point of the iteration's own contract whose axial stress
// saturates, s(0,0) = cap tanh(e(0,0) / e0), the other components
// isotropic elasticity: it cannot carry an axial stress of cap. Its tangent
// is elastic with the axial slope cap / e0 of the start throughout, as an
// explicit model's tangent may lag behind its stress.
class SaturatingPoint : public bardet::MaterialPoint {
public:
    int trial(const bardet::StrainTensor& e) override {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) trialStrain[i][j] = committedStrain[i][j] + e[i][j];
        return 0;
    }
    void stress(double s[6]) const override {
        const auto& e = trialStrain;
        const double tr = e[0][0] + e[1][1] + e[2][2];
        for (int k = 0; k < 6; ++k) {
            const auto [i, j] = bardet::pairs[k];
            s[k] = 2.0 * G * e[i][j] + (i == j ? lambda * tr : 0.0);
        }
        s[0] = cap * std::tanh(e[0][0] / e0);
    }
    void strain(double e6[6]) const override {
        for (int k = 0; k < 6; ++k) e6[k] = trialStrain[bardet::pairs[k][0]][bardet::pairs[k][1]];
    }
    void tangent(double K[36]) const override {
        for (int r = 0; r < 6; ++r)
            for (int q = 0; q < 6; ++q) K[6 * r + q] = (r == q ? 2.0 * G : 0.0) + (r < 3 && q < 3 ? lambda : 0.0);
        K[0] = cap / e0;
    }
    void commit() override { committedStrain = trialStrain; }
    void revert() override { trialStrain = committedStrain; }

    static constexpr double lambda = E * nu / ((1 + nu) * (1 - 2 * nu)), cap = 2000.0, e0 = 1e-3;
    bardet::StrainTensor committedStrain{}, trialStrain{};
};

}  // namespace

// Under uniaxial stress (drained, stress-driven) each step reaches its total
// axial stress although the tangent lags behind the saturation; a target
// beyond what the material carries stops the step, naming the condition, what
// it reached and what was asked, with the material at the state before it.
TEST(MixedControl, ReachesTheStressesAskedOrSaysHowFarItGot) {
    const bardet::Conditions* c = bardet::conditions(DRAINED_TRIAXIAL_LOADING_STRESS_CONTROL);
    SaturatingPoint point;
    bardet::MixedControl control;
    for (int step = 1; step <= 3; ++step) {
        ASSERT_EQ(control.step(point, c->S, c->E, 600.0), bardet::MixedControl::Outcome::committed) << step;
        double s[6];
        point.stress(s);
        EXPECT_NEAR(s[0], 600.0 * step, 1e-7 * 600.0 * step);
        for (int k = 1; k < 6; ++k) EXPECT_NEAR(s[k], 0.0, 1e-7 * 600.0 * step);
        // The strain the closed form gives: e(0,0) = e0 atanh(s / cap) with
        // the lateral strains of zero lateral stress.
        EXPECT_NEAR(point.committedStrain[0][0], SaturatingPoint::e0 * std::atanh(600.0 * step / 2000.0), 1e-9);
    }
    const auto before = point.committedStrain;
    testing::internal::CaptureStdout();
    EXPECT_EQ(control.step(point, c->S, c->E, 600.0), bardet::MixedControl::Outcome::notConverged);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(point.trialStrain, point.committedStrain);
    EXPECT_NE(control.miss().find("s(0,0)"), std::string::npos) << control.miss();
    EXPECT_NE(control.miss().find("2400 Pa"), std::string::npos) << control.miss();
    EXPECT_NE(control.miss().find("beyond what the material carries"), std::string::npos) << control.miss();
    // The pieces that were met before the last one stay committed, short of
    // the material's strength.
    EXPECT_GE(point.committedStrain[0][0], before[0][0]);
    double s[6];
    point.stress(s);
    EXPECT_LT(s[0], 2000.0);
}
