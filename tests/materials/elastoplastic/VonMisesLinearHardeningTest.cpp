// The von Mises material with linear isotropic and kinematic hardening under
// each of the five integration methods, against the closed forms of
// one-dimensional plasticity (pure shear and uniaxial stress), the identities
// every path keeps, and finite differences of the integrated stress.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "MaterialPoint.h"
#include "materials/elastoplastic/VonMisesLinearHardening.h"

using namespace testing_ep;

namespace {

constexpr double E = 200e3;
constexpr double nu = 0.3;
constexpr double G = E / (2.0 * (1.0 + nu));
constexpr double k0 = 200.0;
constexpr double Ha = 3000.0;
constexpr double Hk = 4000.0;

// A strain path that loads past yield, reverses past reverse yield and comes back.
std::vector<double> path(double amplitude, int stepsPerLeg) {
    std::vector<double> increments;
    const double d = amplitude / stepsPerLeg;
    for (int i = 0; i < stepsPerLeg; ++i) increments.push_back(d);
    for (int i = 0; i < 2 * stepsPerLeg; ++i) increments.push_back(-d);
    for (int i = 0; i < stepsPerLeg; ++i) increments.push_back(d);
    return increments;
}

class EachMethod : public testing::TestWithParam<Method> {};
class ImplicitMethod : public testing::TestWithParam<Method> {};

}  // namespace

// Pure shear strain: tau = sigma_01 follows the 1-D law with modulus 2G,
// shear yield stress k/sqrt(3), back-stress modulus H_alpha and radius
// modulus (2/3) H_k (in shear-stress units); the back stress alpha_01 is
// H_alpha times the plastic shear strain, k grows by (2/sqrt 3) H_k times it.
TEST_P(EachMethod, PureShearFollowsTheClosedFormThroughReversal) {
    const Method& method = GetParam();
    VonMisesLinearHardening m(1, k0, Ha, Hk, E, nu, 0.0, method.settings);
    OneDimensional exact{2.0 * G, Ha, 2.0 / 3.0 * Hk};
    exact.r = k0 / std::sqrt(3.0);
    const double yieldStrain = exact.r / (2.0 * G);
    for (double de : path(4.0 * yieldStrain, 7)) {
        ASSERT_EQ(step(m, symmetricShear(de)), 0);
        exact.strain(de);
        const Tensor2 s = stressOf(m);
        EXPECT_NEAR(s[1], exact.x, 1e-7 * k0) << method.name;
        EXPECT_NEAR(s[3], exact.x, 1e-7 * k0);
        EXPECT_NEAR(s[0], 0.0, 1e-7 * k0);
        EXPECT_NEAR(s[4], 0.0, 1e-7 * k0);
        const InternalVariableView alpha = m.findInternalVariable("alpha");
        const InternalVariableView k = m.findInternalVariable("k");
        ASSERT_TRUE(alpha && k);
        EXPECT_NEAR(alpha.values[1], exact.b, 1e-7 * k0) << method.name;
        EXPECT_NEAR(k.values[0] / std::sqrt(3.0), exact.r, 1e-7 * k0) << method.name;
        EXPECT_NEAR(m.getPlasticStrainTensor()(0, 1), exact.plastic, 1e-10) << method.name;
    }
}

// Uniaxial stress (lateral stress held at zero): yield at k0, hardening slope
// E H / (E + H) with H = H_k + (3/2) H_alpha, back stress alpha_11 = H_alpha
// times the axial plastic strain, reverse yield at (3/2) alpha_11 - k.
TEST_P(EachMethod, UniaxialStressFollowsTheClosedFormThroughReversal) {
    const Method& method = GetParam();
    VonMisesLinearHardening m(1, k0, Ha, Hk, E, nu, 0.0, method.settings);
    OneDimensional exact{E, 1.5 * Ha, Hk};
    exact.r = k0;
    for (double de : path(4.0 * k0 / E, 6)) {
        ASSERT_TRUE(uniaxialStep(m, de, k0)) << method.name;
        exact.strain(de);
        EXPECT_NEAR(stressOf(m)[0], exact.x, 1e-7 * k0) << method.name;
        EXPECT_NEAR(m.findInternalVariable("alpha").values[0], exact.b / 1.5, 1e-7 * k0) << method.name;
        EXPECT_NEAR(m.findInternalVariable("k").values[0], exact.r, 1e-7 * k0) << method.name;
        EXPECT_NEAR(m.getPlasticStrainTensor()(0, 0), exact.plastic, 1e-10) << method.name;
    }
    // The path ends at a stress on the reloading branch: the slope there is
    // E H / (E + H).
    const double H = Hk + 1.5 * Ha;
    const double before = stressOf(m)[0];
    ASSERT_TRUE(uniaxialStep(m, 1e-5, k0));
    EXPECT_NEAR((stressOf(m)[0] - before) / 1e-5, E * H / (E + H), 1e-6 * E) << method.name;
}

// A non-proportional strain path (tension, then shear at fixed stretch, then
// a rotation of the shear): every method keeps the identities of the model at
// every committed state: sigma = E : (eps - eps_p), alpha = H_alpha eps_p
// (the flow is deviatoric), a plastic state on the yield surface for the
// implicit methods; and all methods end near the finely integrated answer.
TEST_P(EachMethod, NonProportionalPathKeepsTheIdentitiesOfTheModel) {
    const Method& method = GetParam();
    VonMisesLinearHardening m(1, k0, Ha, Hk, E, nu, 0.0, method.settings);
    const double ey = k0 / E;
    std::vector<Tensor2> increments;
    for (int i = 0; i < 5; ++i) {
        Tensor2 d;
        d[0] = 0.6 * ey;
        increments.push_back(d);
    }
    for (int i = 0; i < 6; ++i) increments.push_back(symmetricShear(0.5 * ey));
    for (int i = 0; i < 6; ++i) {
        Tensor2 d;
        d[5] = d[7] = 0.5 * ey;
        d[1] = d[3] = -0.3 * ey;
        increments.push_back(d);
    }
    Tensor2 strain;
    Tensor4 Ee;
    elastoplastic::isotropicStiffness(E * nu / ((1 + nu) * (1 - 2 * nu)), G, Ee);
    for (const Tensor2& d : increments) {
        const Tensor2 before = elastoplastic::toTensor2(m.getPlasticStrainTensor());
        ASSERT_EQ(step(m, d), 0) << method.name;
        strain += d;
        const Tensor2 ep = elastoplastic::toTensor2(m.getPlasticStrainTensor());
        const bool plasticStep = elastoplastic::norm(ep - before) > 0.0;
        expectTensorNear(stressOf(m), Ee * (strain - ep), 1e-8 * k0, method.name);
        const InternalVariableView alpha = m.findInternalVariable("alpha");
        for (int i = 0; i < 9; ++i) EXPECT_NEAR(alpha.values[i], Ha * ep[i], 1e-8 * k0) << method.name;
        EXPECT_NEAR(elastoplastic::trace(ep), 0.0, 1e-14);
        if (method.consistentTangent && plasticStep) {
            EXPECT_NEAR(m.yieldValue(stressOf(m)), 0.0, 1e-8 * k0) << method.name;
        }
    }

    // The same path in a hundred times finer steps with backward Euler.
    const IntegrationSettings backward = settingsFor(2);
    VonMisesLinearHardening fine(2, k0, Ha, Hk, E, nu, 0.0, backward);
    for (const Tensor2& d : increments)
        for (int i = 0; i < 100; ++i) ASSERT_EQ(step(fine, 0.01 * d), 0);
    // One explicit step per increment drifts from the yield surface on a
    // turning path; sub-steps and the implicit methods stay close.
    const double tolerance = method.consistentTangent ? 0.05 * k0 : method.settings.method == 4 ? 0.1 * k0 : 0.4 * k0;
    expectTensorNear(stressOf(m), stressOf(fine), tolerance, method.name);
}

// The consistent tangent of the implicit methods is the derivative of the
// integrated stress: central differences over each of the nine strain
// components, from a hardened state, on a step that is plastic throughout.
// (With several sub-steps the tangent is that of the last one, so the
// sub-incrementing method is checked on a step it integrates whole.)
TEST_P(ImplicitMethod, TangentIsTheDerivativeOfTheIntegratedStress) {
    const Method& method = GetParam();
    IntegrationSettings settings = method.settings;
    settings.allowed_subincrement = 1.0;
    VonMisesLinearHardening m(1, k0, Ha, Hk, E, nu, 0.0, settings);
    const double ey = k0 / E;
    Tensor2 load;
    load[0] = 2.0 * ey;
    load[4] = -0.4 * ey;
    ASSERT_EQ(step(m, load), 0);
    Tensor2 d;
    d[0] = 0.8 * ey;
    d[1] = d[3] = 0.6 * ey;
    d[8] = -0.3 * ey;
    d[5] = d[7] = 0.2 * ey;
    expectTangentIsTheDerivative(m, d, 1e-7 * ey, 1e-5 * E, method.name);
    // The tangent is not the elastic one: the step is plastic.
    Tensor4 Ee;
    elastoplastic::isotropicStiffness(E * nu / ((1 + nu) * (1 - 2 * nu)), G, Ee);
    EXPECT_GT(std::fabs(elastoplastic::toTensor4(m.getTangentTensor())(0, 0) - Ee(0, 0)), 0.01 * E);
}

// The consistent tangent of a yielded point keeps the major symmetry of the
// elastic stiffness to the last bit, C_ijkl = C_klij, on a non-proportional
// step (a relative deviator of six unequal components): a brick forms the
// upper triangle of its stiffness from it and mirrors it, and the system
// takes the first half of such matrices alone.
TEST_P(ImplicitMethod, TangentOfAYieldedPointIsSymmetricToTheLastBit) {
    const Method& method = GetParam();
    VonMisesLinearHardening m(1, k0, Ha, Hk, E, nu, 0.0, method.settings);
    const double ey = k0 / E;
    Tensor2 d;
    d[0] = 2.1 * ey;
    d[4] = -0.7 * ey;
    d[8] = 0.3 * ey;
    d[1] = d[3] = 0.9 * ey;
    d[5] = d[7] = -0.4 * ey;
    d[2] = d[6] = 0.25 * ey;
    ASSERT_EQ(step(m, d), 0);
    const double* C = m.getTangentTensor().data();
    Tensor4 Ee;
    elastoplastic::isotropicStiffness(E * nu / ((1 + nu) * (1 - 2 * nu)), G, Ee);
    ASSERT_GT(std::fabs(C[0] - Ee(0, 0)), 0.01 * E) << "the step is plastic";
    for (int ij = 0; ij < 9; ++ij)
        for (int kl = ij + 1; kl < 9; ++kl)
            EXPECT_EQ(std::memcmp(&C[9 * ij + kl], &C[9 * kl + ij], sizeof(double)), 0)
                << method.name << ": C(" << ij << ", " << kl << ") = " << C[9 * ij + kl] << ", mirror "
                << C[9 * kl + ij];
}

INSTANTIATE_TEST_SUITE_P(VonMisesLinearHardening, EachMethod, testing::ValuesIn(allMethods()),
                         [](const testing::TestParamInfo<Method>& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(VonMisesLinearHardening, ImplicitMethod, testing::ValuesIn(implicitMethods()),
                         [](const testing::TestParamInfo<Method>& info) { return std::string(info.param.name); });
