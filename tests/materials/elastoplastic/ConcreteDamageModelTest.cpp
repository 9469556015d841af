// The tension/compression damage concrete: uniaxial tension along the axes
// and a rotated axis against the closed-form softening law, uniaxial
// compression against the compressive damage law, the spectral split in the
// principal directions, trials from the committed damage, per-object
// stiffness, and the restart record.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "../RestartRoundTrip.h"
#include "MaterialPoint.h"
#include "materials/elastoplastic/ConcreteDamageModel.h"

using namespace testing_ep;

namespace {

constexpr double E = 30e9, nu = 0.2;
// Tension cracks at eps0 = r0+ / sqrt(E) = 1e-4.
const double r0t = 1e-4 * std::sqrt(E);
constexpr double At = 0.5;
constexpr double K = 0.1, Ac = 0.9, Bc = 0.3;
// Compression damage starts at 20 MPa of uniaxial stress: tau- of a
// uniaxial stress s is sqrt(sqrt(3) (K + sqrt(2)) |s| / 3).
const double r0c = std::sqrt(std::sqrt(3.0) * (K + std::sqrt(2.0)) / 3.0 * 20e6);

ConcreteDamageModel concrete(double beta = 0.0, double modulus = E) {
    return ConcreteDamageModel(7, 2400.0f, float(modulus), float(nu), float(beta), float(K), float(r0t), float(r0c),
                               float(At), float(Ac), float(Bc));
}

// The strain of a uniaxial stress along the unit vector n: eps (n n - nu (I - n n)).
Tensor2 uniaxialStrain(const double (&n)[3], double eps) {
    Tensor2 t;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) t[3 * i + j] = eps * ((1.0 + nu) * n[i] * n[j] - (i == j ? nu : 0.0));
    return t;
}

double axialStress(const NDMaterialLT& m, const double (&n)[3]) {
    double s = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) s += n[i] * m.getStressTensor()(i, j) * n[j];
    return s;
}

// sigma = E eps up to eps0, then r0+ sqrt(E) exp(A+ (1 - sqrt(E) eps / r0+)).
double tensionLaw(double eps) {
    const double eps0 = r0t / std::sqrt(E);
    return eps <= eps0 ? E * eps : r0t * std::sqrt(E) * std::exp(At * (1.0 - std::sqrt(E) * eps / r0t));
}

// (1 - d-) E eps, d- = 1 - (r0-/r)(1 - A-) - A- exp(B- (1 - r/r0-)), r = tau-
// of the effective stress E eps.
double compressionLaw(double eps) {
    const double r = std::max(r0c, std::sqrt(std::sqrt(3.0) * (K + std::sqrt(2.0)) / 3.0 * E * std::fabs(eps)));
    const double d = 1.0 - (r0c / r) * (1.0 - Ac) - Ac * std::exp(Bc * (1.0 - r / r0c));
    return (1.0 - d) * E * eps;
}

struct Axis {
    const char* name;
    double n[3];
};

class UniaxialAxes : public testing::TestWithParam<Axis> {};

TEST_P(UniaxialAxes, TensionSoftensByTheClosedFormLaw) {
    const double(&n)[3] = GetParam().n;
    ConcreteDamageModel m = concrete();
    const int steps = 40;
    const double epsMax = 5e-4;
    for (int k = 1; k <= steps; ++k) {
        ASSERT_EQ(step(m, uniaxialStrain(n, epsMax / steps)), 0);
        const double eps = epsMax * k / steps;
        EXPECT_NEAR(axialStress(m, n), tensionLaw(eps), 1e-5 * tensionLaw(eps)) << "eps " << eps;
    }
    // The stress is uniaxial along n.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(m.getStressTensor()(i, j), axialStress(m, n) * n[i] * n[j], 1e-5 * tensionLaw(epsMax));
}

TEST_P(UniaxialAxes, CompressionDamagesByItsLaw) {
    const double(&n)[3] = GetParam().n;
    ConcreteDamageModel m = concrete();
    const int steps = 40;
    const double epsMin = -4e-3;
    for (int k = 1; k <= steps; ++k) {
        ASSERT_EQ(step(m, uniaxialStrain(n, epsMin / steps)), 0);
        const double eps = epsMin * k / steps;
        EXPECT_NEAR(axialStress(m, n), compressionLaw(eps), 1e-5 * std::fabs(compressionLaw(eps))) << "eps " << eps;
    }
    EXPECT_GT(m.trialDamage().compressive, 0.3f);
    EXPECT_EQ(m.trialDamage().tensile, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Concrete, UniaxialAxes,
                         testing::Values(Axis{"x", {1, 0, 0}}, Axis{"y", {0, 1, 0}}, Axis{"z", {0, 0, 1}},
                                         Axis{"rotated", {1.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0}}),
                         [](const testing::TestParamInfo<Axis>& info) { return std::string(info.param.name); });

// The positive part lies in the principal directions: diag(-1, 3, 2) keeps
// its positive entries where they are, and a pure shear t splits into
// t v v along v = (1, 1, 0)/sqrt(2) and its negative twin.
TEST(ConcreteDamage, SplitLaysThePositivePartInThePrincipalDirections) {
    Tensor2 pos, neg;
    double l[3];
    ConcreteDamageModel::SplitStress(diag(-1.0, 3.0, 2.0), pos, neg, l);
    expectTensorNear(pos, diag(0.0, 3.0, 2.0), 1e-12, "positive part");
    expectTensorNear(neg, diag(-1.0, 0.0, 0.0), 1e-12, "negative part");
    const double t = 2.0;
    ConcreteDamageModel::SplitStress(symmetricShear(t), pos, neg, l);
    Tensor2 half;
    half[0] = half[1] = half[3] = half[4] = 0.5 * t;
    expectTensorNear(pos, half, 1e-12, "shear positive part");
    half[1] = half[3] = -0.5 * t;
    expectTensorNear(neg, -1.0 * half, 1e-12, "shear negative part");
}

// A rejected trial leaves no damage: after revertToLastCommit the next
// trial answers elastically again.
TEST(ConcreteDamage, ARejectedTrialLeavesNoDamage) {
    const double n[3] = {1, 0, 0};
    ConcreteDamageModel m = concrete();
    ASSERT_EQ(step(m, uniaxialStrain(n, 5e-5)), 0);
    ASSERT_EQ(m.setTrialStrainIncr(asDTensor(uniaxialStrain(n, 1e-3))), 0);
    EXPECT_GT(m.trialDamage().tensile, 0.5f);
    ASSERT_EQ(m.revertToLastCommit(), 0);
    EXPECT_EQ(m.trialDamage().tensile, 0.0f);
    EXPECT_NEAR(axialStress(m, n), E * 5e-5, 1e-6 * E * 5e-5);
    ASSERT_EQ(m.setTrialStrainIncr(asDTensor(uniaxialStrain(n, 4e-5))), 0);
    EXPECT_NEAR(axialStress(m, n), E * 9e-5, 1e-6 * E * 9e-5);
    // Repeated trials within a step do not raise the damage either.
    ASSERT_EQ(m.setTrialStrainIncr(asDTensor(uniaxialStrain(n, 1e-3))), 0);
    ASSERT_EQ(m.setTrialStrainIncr(asDTensor(uniaxialStrain(n, 4e-5))), 0);
    EXPECT_NEAR(axialStress(m, n), E * 9e-5, 1e-6 * E * 9e-5);
}

// An increment that is not a number fails the update instead of handing
// the element a stress that is not one; the committed state stays.
TEST(ConcreteDamage, AnIncrementThatIsNotANumberFails) {
    const double n[3] = {1, 0, 0};
    ConcreteDamageModel m = concrete();
    ASSERT_EQ(step(m, uniaxialStrain(n, 5e-5)), 0);
    Tensor2 bad = uniaxialStrain(n, 1e-5);
    bad[4] = std::nan("");
    const std::string out = capture([&] { EXPECT_EQ(m.setTrialStrainIncr(asDTensor(bad)), -1); });
    EXPECT_NE(out.find("not a number"), std::string::npos) << out;
    EXPECT_NEAR(axialStress(m, n), E * 5e-5, 1e-6 * E * 5e-5);
    ASSERT_EQ(m.setTrialStrainIncr(asDTensor(uniaxialStrain(n, 1e-5))), 0);
    EXPECT_NEAR(axialStress(m, n), E * 6e-5, 1e-6 * E * 6e-5);
}

// Each material keeps its own stiffness, density and commit result.
TEST(ConcreteDamage, EachMaterialKeepsItsOwnStiffness) {
    ConcreteDamageModel a = concrete(0.0, E), b = concrete(0.0, 2.0 * E);
    const double n[3] = {0, 0, 1};
    ASSERT_EQ(a.setTrialStrainIncr(asDTensor(uniaxialStrain(n, 1e-5))), 0);
    EXPECT_NEAR(axialStress(a, n), E * 1e-5, 1e-6 * E * 1e-5);
    EXPECT_NEAR(a.getTangentTensor()(2, 2, 2, 2), E * (1 - nu) / ((1 + nu) * (1 - 2 * nu)), 1e-6 * E);
    EXPECT_NEAR(b.getTangentTensor()(2, 2, 2, 2), 2 * E * (1 - nu) / ((1 + nu) * (1 - 2 * nu)), 1e-6 * E);
    EXPECT_EQ(a.commitState(), 0);
    EXPECT_DOUBLE_EQ(a.getRho(), 2400.0);
    EXPECT_DOUBLE_EQ(std::unique_ptr<NDMaterialLT>(a.getCopy())->getRho(), 2400.0);
}

// The plastic correction in compression: the plastic strain grows at the
// commit of a compressive step and only then.
TEST(ConcreteDamage, CompressivePlasticStrainGrowsAtCommit) {
    const double n[3] = {1, 0, 0};
    ConcreteDamageModel m = concrete(0.5);
    for (int k = 0; k < 10; ++k) ASSERT_EQ(step(m, uniaxialStrain(n, -4e-4)), 0);
    const double before = m.getPlasticStrainTensor()(0, 0);
    EXPECT_LT(before, 0.0);
    ASSERT_EQ(m.setTrialStrainIncr(asDTensor(uniaxialStrain(n, -4e-4))), 0);
    EXPECT_EQ(m.getPlasticStrainTensor()(0, 0), before);
    m.commitState();
    EXPECT_LT(m.getPlasticStrainTensor()(0, 0), before);
}

TEST(ConcreteDamage, RestartRecordRestoresDamageAndState) {
    const double n[3] = {1.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0};
    ConcreteDamageModel m = concrete(0.3);
    for (int k = 0; k < 5; ++k) ASSERT_EQ(step(m, uniaxialStrain(n, 6e-5)), 0);
    for (int k = 0; k < 5; ++k) ASSERT_EQ(step(m, uniaxialStrain(n, -6e-4)), 0);
    const auto back = restartRoundTrip(m);
    ASSERT_NE(back, nullptr);
    EXPECT_DOUBLE_EQ(back->getRho(), 2400.0);
    const Tensor2 d = uniaxialStrain(n, -3e-4);
    ASSERT_EQ(m.setTrialStrainIncr(asDTensor(d)), 0);
    ASSERT_EQ(back->setTrialStrainIncr(asDTensor(d)), 0);
    expectSameTrialState(m, *back);
    expectTensorNear(elastoplastic::toTensor2(back->getPlasticStrainTensor()),
                     elastoplastic::toTensor2(m.getPlasticStrainTensor()), 0.0, "plastic strain");
}

}  // namespace
