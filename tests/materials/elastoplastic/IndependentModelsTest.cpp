// The hand-derived models at one material point: their yield functions,
// flows and rates against the formulas of the models; the von Mises models
// in uniaxial stress and pure shear and the soil models in drained triaxial
// compression and extension against the closed forms of their yield points,
// hardening and dilatancy, for each of the family's three methods; the
// consistent tangent against differences of the integrated stress.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "IndependentModels.h"

using namespace testing_ep;

namespace {

constexpr double c23 = 0.816496580927726;  // sqrt(2/3)
// The yield functions' sqrt(2/3), to twelve decimals.
constexpr double cy = elastoplastic::sqrt_two_thirds;

std::vector<Method> familyMethods() {
    return {{"Forward_Euler", settingsFor(1), false},
            {"Backward_Euler", settingsFor(2), true},
            {"Backward_Euler_Subincrement", settingsFor(3, 20, 0.01), true}};
}

class EachFamilyMethod : public testing::TestWithParam<Method> {};

std::string methodName(const testing::TestParamInfo<Method>& info) { return info.param.name; }

// ---------------------------------------------------------------- formulas

TEST(IndependentFormulas, VonMisesYieldFlowAndHardeningTerm) {
    // E = 1e8, nu = 0.25, radius 1e5, H_alpha = 2e6, H_k = 3e6; uniaxial stress 3e5.
    VonMisesLinearHardeningIndependent linear(1, 0.0, 1e8, 0.25, 1e5, 2e6, 3e6);
    auto vm = linear.components();
    const Tensor2 sigma = diag(3e5, 0.0, 0.0);
    EXPECT_NEAR(vm.yieldValue(sigma), cy * 2e5, 1e-9 * 2e5);
    EXPECT_NEAR(vm.yieldValue(diag(1e5, 0.0, 0.0)), 0.0, 1e-9 * 1e5);
    EXPECT_NEAR(vm.yieldValue(diag(-7e5, -7e5, -7e5)), -cy * 1e5, 1e-9 * 1e5);
    Tensor2 m;
    vm.flowDirection(sigma, m);
    expectTensorNear(m, (1.0 / std::sqrt(6.0)) * diag(2.0, -1.0, -1.0), 1e-15, "von Mises flow");
    Q10 nq, h;
    Tensor2 n;
    vm.yieldGradient(sigma, n, nq);
    vm.hardeningRates(m, sigma, h);
    EXPECT_NEAR(h[0], 3e6 * c23, 1e-6);  // rate of k
    EXPECT_NEAR(h[1], 2e6 * m[0], 1e-6);  // H_alpha dev(m)
    // xi_star_h_star = df/dq . h = -(H_alpha + (2/3) H_k) = -4e6.
    EXPECT_NEAR(elastoplastic::dot(nq, h), -4e6, 1e-6);

    // Armstrong-Frederick, ha = 2e6, cr = 10: with alpha = 0 the hardening
    // term is -(2/3)(ha + H_k); with alpha = diag(1e4, -5e3, -5e3) the recall
    // adds cr sqrt(2/3) m:alpha = 1e5.
    VonMisesArmstrongFrederickIndependent af(1, 0.0, 1e8, 0.25, 1e5, 2e6, 10.0, 3e6);
    auto vaf = af.components();
    vaf.yieldGradient(sigma, n, nq);
    vaf.hardeningRates(m, sigma, h);
    EXPECT_NEAR(elastoplastic::dot(nq, h), -1e7 / 3.0, 1e-6);
    vaf.setInternalValues(internalValues(1e5, diag(1e4, -5e3, -5e3)));
    vaf.flowDirection(sigma, m);
    vaf.yieldGradient(sigma, n, nq);
    vaf.hardeningRates(m, sigma, h);
    EXPECT_NEAR(elastoplastic::dot(nq, h), -1e7 / 3.0 + 1e5, 1e-6);
    // The rate vanishes at the saturated back stress sqrt(2/3) (ha / cr) m.
    vaf.setInternalValues(internalValues(1e5, (c23 * 2e5) * m));
    vaf.hardeningRates(m, sigma, h);
    for (int i = 1; i < 10; ++i) EXPECT_NEAR(h[i], 0.0, 1e-9);
}

TEST(IndependentFormulas, DruckerPragerConeFlowsAndRates) {
    // E = 1e8, nu = 0.3, k0 = 0.5, p0 = 1e5, ha = 1e6, cr = 10, H_iso = 1000.
    DruckerPragerAssociateArmstrongFrederickIndependent dp(1, 0.0, 1e8, 0.3, 0.5, 1e6, 10.0, 1000.0, 1e5);
    auto c = dp.components();
    // The initial state: stress -p0 on the diagonal, inside the cone, on its axis.
    const Tensor2 start = stressOf(dp);
    expectTensorNear(start, diag(-1e5, -1e5, -1e5), 0.0, "initial stress");
    EXPECT_NEAR(c.yieldValue(start), -cy * 0.5 * 1e5, 1e-9);
    Tensor2 n, m;
    Q10 nq, h;
    c.yieldGradient(start, n, nq);
    expectTensorNear(n, Tensor2{}, 0.0, "gradient on the axis");

    // sigma = -1e5 delta + 5e4 at 12 and 21.
    Tensor2 sigma = diag(-1e5, -1e5, -1e5);
    sigma[1] = sigma[3] = 5e4;
    EXPECT_NEAR(c.yieldValue(sigma), std::sqrt(2.0) * 5e4 - cy * 0.5 * 1e5, 1e-9);
    c.yieldGradient(sigma, n, nq);
    Tensor2 expected = diag(cy / 6.0, cy / 6.0, cy / 6.0);
    expected[1] = expected[3] = 1.0 / std::sqrt(2.0);
    expectTensorNear(n, expected, 1e-15, "df/dsigma");
    EXPECT_NEAR(nq[0], -cy * 1e5, 1e-9);                   // df/dk
    EXPECT_NEAR(nq[1 + 1], -1e5 / std::sqrt(2.0), 1e-9);    // df/dalpha_01
    EXPECT_NEAR(nq[1 + 0], 0.0, 1e-9);
    c.flowDirection(sigma, m);
    expectTensorNear(m, n, 0.0, "associative flow");
    c.hardeningRates(m, sigma, h);
    EXPECT_NEAR(h[0], 1000.0 * std::sqrt(19.0 / 27.0), 1e-9);
    EXPECT_NEAR(h[1 + 1], 2.0 / 3.0 * (1e6 / 101325.0) / std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(h[1 + 0], 0.0, 1e-15);

    // With alpha = diag(0.1, -0.1, 0): r = diag(-1e4, 1e4, 0) + 5e4 at 12, 21.
    c.setInternalValues(internalValues(0.5, diag(0.1, -0.1, 0.0)));
    EXPECT_NEAR(c.yieldValue(sigma), std::sqrt(5.2e9) - cy * 0.5 * 1e5, 1e-9);
    c.yieldGradient(sigma, n, nq);
    const double R = std::sqrt(5.2e9);
    EXPECT_NEAR(n[0], (-1e4 - 2000.0 / 3.0) / R + cy / 6.0, 1e-15);
    EXPECT_NEAR(n[4], (1e4 - 2000.0 / 3.0) / R + cy / 6.0, 1e-15);
    EXPECT_NEAR(n[1], 5e4 / R, 1e-15);

    // Any mean tension is outside the cone.
    EXPECT_GT(c.yieldValue(diag(10.0, 0.0, 0.0)), 0.0);
}

TEST(IndependentFormulas, NonAssociativeFlowChangesSignAtTheDilatancyRatio) {
    // sigma = diag(-130, -100, -70), alpha = 0: p = 100, |s| = 30 sqrt(2).
    const Tensor2 sigma = diag(-130.0, -100.0, -70.0);
    for (double Kd : {0.5, 0.6, 0.3 * std::sqrt(2.0) / c23}) {
        DruckerPragerNonAssociateArmstrongFrederickIndependent dp(1, 0.0, 1e8, 0.3, 0.5, 1e6, 10.0, 1000.0, 100.0,
                                                                  0.8, Kd);
        auto c = dp.components();
        Tensor2 m;
        c.flowDirection(sigma, m);
        const double trace = elastoplastic::trace(m);
        EXPECT_NEAR(trace, -0.8 * (c23 * Kd - 0.3 * std::sqrt(2.0)), 1e-14) << Kd;
        EXPECT_NEAR(m[0], -1.0 / std::sqrt(2.0) + trace / 3.0, 1e-14);
        EXPECT_NEAR(m[8], 1.0 / std::sqrt(2.0) + trace / 3.0, 1e-14);
    }
    // The same flow with linear hardening: the back stress moves at (H_kin / pa) dev(m).
    DruckerPragerNonAssociateLinearHardeningIndependent lin(1, 0.0, 1e8, 0.3, 0.5, 101325.0, 1.0, 100.0, 0.8, 0.5);
    auto c = lin.components();
    Tensor2 m;
    Q10 h;
    c.flowDirection(sigma, m);
    c.hardeningRates(m, sigma, h);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(h[1 + i], elastoplastic::dev(m)[i], 1e-15);
    EXPECT_NEAR(h[0], std::sqrt(2.0 / 3.0 * elastoplastic::dot(m, m)), 1e-15);
}

TEST(IndependentFormulas, HyperbolicSurfaceFromFrictionAngleAndCohesion) {
    // phi = pi/6: k0 = 1.2 and beta = 1.2 c.
    const double pi = 3.141592653589793, cohesion = 1e4, a = 5e3, p0 = 1e5, xi = 0.8, Kd = 0.6;
    HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent m(1, 0.0, 1e8, 0.3, pi / 6.0, cohesion, a, 1e6,
                                                                        10.0, 2000.0, p0, xi, Kd);
    EXPECT_NEAR(m.parameters()[3], 1.2, 1e-15);
    EXPECT_NEAR(m.parameters()[13], 1.2 * cohesion, 1e-10);
    auto c = m.components();
    const double k0 = 1.2, beta = 1.2 * cohesion, D = c23 * k0 * a;
    const Tensor2 start = stressOf(m);
    EXPECT_NEAR(c.yieldValue(start), c23 * k0 * a - cy * k0 * p0 - std::sqrt(2.0) * beta, 1e-9);
    Tensor2 n, flow;
    Q10 nq;
    c.yieldGradient(start, n, nq);
    expectTensorNear(n, diag(cy / 3.0 * k0, cy / 3.0 * k0, cy / 3.0 * k0), 1e-15, "gradient at the apex");
    EXPECT_NEAR(nq[0], 2.0 / 3.0 * k0 * a * a / D - cy * p0, 1e-9);
    c.flowDirection(start, flow);
    const double v = -xi / 3.0 * c23 * Kd;
    expectTensorNear(flow, diag(v, v, v), 1e-15, "flow at the apex");
}

TEST(IndependentFormulas, RoundedMohrCoulombSectionAndMeridians) {
    // eta = 1.2, pc = -10, e = 0.7: on the axis theta = 0, g = 1/e.
    RoundedMohrCoulombIndependent rmc(1, 0.0, 1e8, 0.3, 0.0, 1e5, -10.0, 0.7, 1.2, 5.0, 100.0);
    auto c = rmc.components();
    EXPECT_NEAR(c.yieldValue(diag(-100.0, -100.0, -100.0)), -1.2 * 110.0 * 0.7, 1e-12);
    Tensor2 n;
    Q10 nq;
    c.yieldGradient(diag(-100.0, -100.0, -100.0), n, nq);
    expectTensorNear(n, diag(0.28, 0.28, 0.28), 1e-15, "gradient on the axis (eta e / 3)");
    EXPECT_EQ(rmc.parameters()[7], 1.2);  // eta0 before H_eta, as the constructor takes them
    EXPECT_EQ(rmc.parameters()[8], 5.0);
    // Straight meridian (m = 0): q = eta (p - pc) on the compression meridian,
    // e eta (p - pc) on the extension meridian; the stress q above the mean.
    const double p = 100.0, qc = 1.2 * (p + 10.0), qe = 0.7 * 1.2 * (p + 10.0);
    EXPECT_NEAR(c.yieldValue(diag(-p + qc / 3.0, -p + qc / 3.0, -p - 2.0 * qc / 3.0)), 0.0, 1e-10);
    EXPECT_NEAR(c.yieldValue(diag(-p + 2.0 * qe / 3.0, -p - qe / 3.0, -p - qe / 3.0)), 0.0, 1e-10);
    // No hardening: the rates and the hardening term are zero.
    Tensor2 m;
    Q10 h;
    const Tensor2 sigma = symmetric(-130.0, -90.0, -60.0, 20.0, -5.0, 10.0);
    c.flowDirection(sigma, m);
    c.hardeningRates(m, sigma, h);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(h[i], 0.0);
    // The flow is the deviatoric unit direction.
    expectTensorNear(m, (1.0 / elastoplastic::norm(elastoplastic::dev(sigma))) * elastoplastic::dev(sigma), 1e-15,
                     "deviatoric flow");
    // e = 1: a circular section; f does not depend on the Lode angle.
    RoundedMohrCoulombIndependent circle(1, 0.0, 1e8, 0.3, 0.4, 1e3, -10.0, 1.0, 1.2, 0.0, 100.0);
    auto cc = circle.components();
    EXPECT_NEAR(cc.yieldValue(diag(-100.0 + 20.0, -100.0 + 20.0, -100.0 - 40.0)),
                cc.yieldValue(diag(-100.0 + 40.0, -100.0 - 20.0, -100.0 - 20.0)), 1e-12);
}

// ---------------------------------------------------------------- closed forms

TEST_P(EachFamilyMethod, VonMisesLinearHardeningInUniaxialStressAndPureShear) {
    const Method& method = GetParam();
    const double E = 2e8, nu = 0.3, G = E / (2.0 * (1.0 + nu)), k0 = 2e5, Ha = 1e7, Hk = 2e7;
    // Uniaxial stress: yield at k0, slope E H / (E + H), H = H_k + 1.5 H_alpha; through reversal.
    VonMisesLinearHardeningIndependent m(1, 0.0, E, nu, k0, Ha, Hk, method.settings);
    OneDimensional axial{E, 1.5 * Ha, Hk};
    axial.r = k0;
    const double ey = k0 / E;
    for (double s : {0.5, 0.5, 0.5, 0.5, -1.0, -1.0, -1.0, -1.0, -1.0, 0.5}) {
        ASSERT_TRUE(uniaxialStep(m, s * ey, k0)) << method.name;
        axial.strain(s * ey);
        EXPECT_NEAR(stressOf(m)[0], axial.x, 1e-7 * k0) << method.name;
    }
    // Pure shear: shear yield k0 / sqrt(3), modulus 2G, back stress H_alpha, radius (2/3) H_k.
    VonMisesLinearHardeningIndependent shear(1, 0.0, E, nu, k0, Ha, Hk, method.settings);
    OneDimensional tau{2.0 * G, Ha, 2.0 / 3.0 * Hk};
    tau.r = k0 / std::sqrt(3.0);
    const double gy = tau.r / (2.0 * G);
    for (double s : {0.6, 0.6, 0.6, -1.5, -1.5, -1.5}) {
        ASSERT_EQ(step(shear, symmetricShear(s * gy)), 0) << method.name;
        tau.strain(s * gy);
        EXPECT_NEAR(stressOf(shear)[1], tau.x, 1e-7 * k0) << method.name;
    }
}

// A linear softening that the statement takes (isotropic_hardening_rate +
// 1.5 kinematic_hardening_rate above -3 G): in pure shear the stress falls
// after yield along the closed form, its plastic modulus 2 G + H_alpha +
// (2/3) H_k = 1.2 G still positive, until the radius has lost two thirds.
TEST_P(EachFamilyMethod, VonMisesSofteningWithinTheShearModulusFollowsTheClosedForm) {
    const Method& method = GetParam();
    const double E = 2e8, nu = 0.3, G = E / (2.0 * (1.0 + nu)), k0 = 2e5, Ha = 0.2 * G, Hk = -1.5 * G;
    VonMisesLinearHardeningIndependent shear(1, 0.0, E, nu, k0, Ha, Hk, method.settings);
    OneDimensional tau{2.0 * G, Ha, 2.0 / 3.0 * Hk};
    tau.r = k0 / std::sqrt(3.0);
    const double gy = tau.r / (2.0 * G);
    for (double s : {0.5, 0.5, 0.2, 0.2, 0.2, 0.2}) {
        ASSERT_EQ(step(shear, symmetricShear(s * gy)), 0) << method.name;
        tau.strain(s * gy);
        EXPECT_NEAR(stressOf(shear)[1], tau.x, 1e-7 * k0) << method.name;
    }
    EXPECT_GT(tau.r, 0.3 * k0 / std::sqrt(3.0));
    EXPECT_LT(stressOf(shear)[1], 0.9 * k0 / std::sqrt(3.0)) << method.name << ": the stress falls after yield";
}

// A softening that takes the whole radius: every step before the radius
// reaches 0 follows the closed form, and the step that would take it through
// 0 is refused and leaves the point as it was (taken, the return's stress
// swung in sign under a rising shear strain, or its radius went below 0).
TEST_P(EachFamilyMethod, VonMisesSofteningToNoStrengthIsRefusedWhereTheRadiusReachesZero) {
    const Method& method = GetParam();
    const double E = 2e8, nu = 0.25, G = E / (2.0 * (1.0 + nu)), k0 = 1e5, Hk = -0.05 * G;
    VonMisesLinearHardeningIndependent shear(1, 0.0, E, nu, k0, 0.0, Hk, method.settings);
    OneDimensional tau{2.0 * G, 0.0, 2.0 / 3.0 * Hk};
    tau.r = k0 / std::sqrt(3.0);
    const double gy = tau.r / (2.0 * G);
    int accepted = 0;
    for (; accepted < 400; ++accepted) {
        const double before = stressOf(shear)[1];
        if (step(shear, symmetricShear(0.37 * gy)) != 0) {
            EXPECT_EQ(stressOf(shear)[1], before) << method.name;
            break;
        }
        tau.strain(0.37 * gy);
        ASSERT_GE(tau.r, -1e-9 * k0) << method.name << ": a step past the radius's zero is taken, step " << accepted;
        EXPECT_NEAR(stressOf(shear)[1], tau.x, 1e-7 * k0) << method.name << " step " << accepted;
    }
    ASSERT_LT(accepted, 400) << method.name << ": no step is refused";
    // The refused step is the one that takes the closed form's radius below 0.
    tau.strain(0.37 * gy);
    EXPECT_LT(tau.r, 0.0) << method.name << ": refused at step " << accepted << " with strength left";
}

TEST_P(EachFamilyMethod, ArmstrongFrederickBackStressSaturatesAtHaOverCr) {
    const Method& method = GetParam();
    const double E = 2e8, nu = 0.3, k0 = 2e5, ha = 4e7, cr = 200.0;
    // Uniaxial stress: sigma = k0 + (ha / cr)(1 - exp(-cr eps_p)).
    VonMisesArmstrongFrederickIndependent m(1, 0.0, E, nu, k0, ha, cr, 0.0, method.settings);
    const double ey = k0 / E;
    for (int i = 0; i < 150; ++i) {
        ASSERT_TRUE(uniaxialStep(m, 0.1 * ey, k0)) << method.name;
        const double ep = m.getPlasticStrainTensor()(0, 0);
        const double exact = ep > 0.0 ? k0 + ha / cr * (1.0 - std::exp(-cr * ep)) : E * (i + 1) * 0.1 * ey;
        EXPECT_NEAR(stressOf(m)[0], exact, 0.01 * ha / cr) << method.name << " step " << i;
    }
    // Saturated: the equivalent back stress sqrt(3/2 alpha:alpha) is ha / cr.
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(uniaxialStep(m, ey, k0));
    const InternalVariableView alpha = m.findInternalVariable("alpha");
    ASSERT_TRUE(alpha);
    double aa = 0.0;
    for (int i = 0; i < 9; ++i) aa += alpha.values[i] * alpha.values[i];
    EXPECT_NEAR(std::sqrt(1.5 * aa), ha / cr, 1e-6 * ha / cr) << method.name;
    EXPECT_NEAR(stressOf(m)[0], k0 + ha / cr, 1e-6 * k0) << method.name;

    // Pure shear: per unit plastic shear strain eps_p01 the back stress
    // alpha01 grows at (2/3) ha - (2 cr / sqrt 3) alpha01, so
    // alpha01 = ha / (sqrt(3) cr) (1 - exp(-2 cr eps_p01 / sqrt 3)) and
    // tau = alpha01 + k0 / sqrt(3), which saturates at (k0 + ha / cr) / sqrt(3).
    VonMisesArmstrongFrederickIndependent shear(1, 0.0, E, nu, k0, ha, cr, 0.0, method.settings);
    const double gy = k0 / std::sqrt(3.0) / (E / (1.0 + nu));
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(step(shear, symmetricShear(0.1 * gy)), 0) << method.name;
        const double ep = shear.getPlasticStrainTensor()(0, 1);
        if (ep == 0.0) continue;
        const double alpha = ha / (std::sqrt(3.0) * cr) * (1.0 - std::exp(-2.0 * cr * ep / std::sqrt(3.0)));
        EXPECT_NEAR(stressOf(shear)[1], alpha + k0 / std::sqrt(3.0), 0.01 * ha / cr) << method.name << " step " << i;
    }
    for (int i = 0; i < 100; ++i) ASSERT_EQ(step(shear, symmetricShear(gy)), 0);
    EXPECT_NEAR(stressOf(shear)[1], (k0 + ha / cr) / std::sqrt(3.0), 1e-6 * k0) << method.name;
}

// A drained triaxial test at the cell pressure pc: the material starts at
// -pc delta (its initial confining stress), the axial strain grows in steps
// (compression negative), the lateral stresses stay -pc.
struct Triaxial {
    const char* name;
    std::function<NDMaterialLT*(const IntegrationSettings&)> make;
    double pc;
    double qYield;          // the deviator stress q = |sigma_11 + pc| at yield
    double dilatancyRatio;  // d(volumetric strain) / d(axial strain) at constant stress
    double axialStep;       // strain per step, signed: negative for compression
    bool extension = false;
};

// Solves g(q) = 0 for q in (0, hi) by bisection: the closed forms below are
// implicit in q.
double root(const std::function<double(double)>& g, double hi) {
    double lo = 0.0;
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        (g(mid) > 0.0 ? hi : lo) = mid;
    }
    return 0.5 * (lo + hi);
}

std::vector<Triaxial> triaxialCases() {
    const double E = 1e8, nu = 0.3, pc = 1e5, k = 0.8, c = c23;
    // The cone: sqrt(2/3) q = sqrt(2/3) k (pc + q/3), so q = k pc / (1 - k/3).
    const double qCone = k * pc / (1.0 - k / 3.0);
    // At constant stress every strain is plastic: dev/d11 = tr m / m11 with
    // m11 = -2/(3 sqrt(2/3)) + tr m / 3 in compression.
    auto ratio = [&](double trace) { return trace / (-2.0 / (3.0 * c) + trace / 3.0); };
    const double compressionStep = -qCone / E / 6.0;
    std::vector<Triaxial> cases = {
        {"associative_linear",
         [=](const IntegrationSettings& s) {
             return new DruckerPragerAssociateLinearHardeningIndependent(1, 0.0, E, nu, k, 0.0, 0.0, pc, s);
         },
         pc, qCone, ratio(c * k), compressionStep},
        {"associative_armstrong_frederick",
         [=](const IntegrationSettings& s) {
             return new DruckerPragerAssociateArmstrongFrederickIndependent(1, 0.0, E, nu, k, 0.0, 10.0, 0.0, pc, s);
         },
         pc, qCone, ratio(c * k), compressionStep},
        {"associative_duncan_chang",
         [=](const IntegrationSettings& s) {
             return new DruckerPragerAssociateArmstrongFrederickDuncanChangIndependent(1, 0.0, 1000.0, 1e5, 0.5, -1e4,
                                                                                        nu, k, 0.0, 10.0, 0.0, pc, s);
         },
         pc, qCone, ratio(c * k), compressionStep},
        // Kd below k: dilation; above: compaction.
        {"non_associative_linear_dilating",
         [=](const IntegrationSettings& s) {
             return new DruckerPragerNonAssociateLinearHardeningIndependent(1, 0.0, E, nu, k, 0.0, 0.0, pc, 0.8, 0.6,
                                                                             s);
         },
         pc, qCone, ratio(0.8 * c * (k - 0.6)), compressionStep},
        {"non_associative_armstrong_frederick_compacting",
         [=](const IntegrationSettings& s) {
             return new DruckerPragerNonAssociateArmstrongFrederickIndependent(1, 0.0, E, nu, k, 0.0, 10.0, 0.0, pc,
                                                                                0.8, 1.0, s);
         },
         pc, qCone, ratio(0.8 * c * (k - 1.0)), compressionStep},
    };
    // The hyperbola: q^2 + k^2 a^2 = (k p + sqrt(3) beta)^2 with p = pc + q/3.
    {
        const double phi = 0.5, cohesion = 1e4, a = 5e3, xi = 0.8, Kd = 0.6;
        const double kh = 6.0 * std::sin(phi) / (3.0 - std::sin(phi));
        const double beta = 6.0 * cohesion * std::cos(phi) / (std::sqrt(3.0) * (3.0 - std::sin(phi)));
        const double q = root(
            [&](double q) {
                const double t = kh * (pc + q / 3.0) + std::sqrt(3.0) * beta;
                return q * q + kh * kh * a * a - t * t;
            },
            10 * pc);
        // m = r/D + (xi/3)(|s|/p - sqrt(2/3) Kd) delta, |s| = sqrt(2/3) q, D = sqrt(2/3) sqrt(q^2 + k^2 a^2).
        const double p = pc + q / 3.0, D = c * std::sqrt(q * q + kh * kh * a * a);
        const double trace = xi * (c * q / p - c * Kd);
        const double m11 = -2.0 * q / 3.0 / D + trace / 3.0;
        cases.push_back({"hyperbolic",
                         [=](const IntegrationSettings& s) {
                             return new HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent(
                                 1, 0.0, E, nu, phi, cohesion, a, 0.0, 10.0, 0.0, pc, xi, Kd, s);
                         },
                         pc, q, trace / m11, -q / E / 6.0});
    }
    // Rounded Mohr-Coulomb, curved meridian: q (1 + q/qa)^m = eta (p - pc0) on
    // the compression meridian, e eta (p - pc0) on the extension meridian.
    {
        const double m = 0.3, qa = 2e5, pc0 = -1e4, e = 0.7, eta = 1.2;
        const double qc = root([&](double q) { return q * std::pow(1.0 + q / qa, m) - eta * (pc + q / 3.0 - pc0); },
                               10 * pc);
        const double qe = root([&](double q) { return q * std::pow(1.0 + q / qa, m) - e * eta * (pc - q / 3.0 - pc0); },
                               pc);
        auto make = [=](const IntegrationSettings& s) {
            return new RoundedMohrCoulombIndependent(1, 0.0, E, nu, m, qa, pc0, e, eta, 0.0, pc, s);
        };
        cases.push_back({"rounded_mohr_coulomb_compression", make, pc, qc, 0.0, -qc / E / 6.0});
        cases.push_back({"rounded_mohr_coulomb_extension", make, pc, qe, 0.0, qe / E / 6.0, true});
    }
    return cases;
}

class TriaxialTest : public testing::TestWithParam<std::tuple<Triaxial, Method>> {};

TEST_P(TriaxialTest, DeviatorAtYieldAndDilatancyAreTheClosedForms) {
    const auto& [t, method] = GetParam();
    std::unique_ptr<NDMaterialLT> m(t.make(method.settings));
    double vBefore = 0.0, aBefore = 0.0;
    bool yielded = false;
    for (int i = 0; i < 14; ++i) {
        ASSERT_TRUE(lateralStressStep(*m, t.axialStep, -t.pc, t.pc)) << t.name << " step " << i;
        const Tensor2 s = stressOf(*m);
        const double q = std::fabs(s[0] + t.pc);
        const Tensor2 eps = elastoplastic::toTensor2(m->getStrainTensor());
        const double v = elastoplastic::trace(eps), a = eps[0];
        const bool plastic = elastoplastic::norm(elastoplastic::toTensor2(m->getPlasticStrainTensor())) > 0.0;
        if (!plastic) {
            EXPECT_LT(q, t.qYield * (1.0 + 1e-9)) << t.name << ": elastic beyond the yield point at step " << i;
        } else {
            // Without hardening the stress stays at the yield point.
            const double tol = method.consistentTangent ? 1e-8 : 2e-4;
            EXPECT_NEAR(q, t.qYield, tol * t.qYield) << t.name << " step " << i;
            if (yielded) {
                EXPECT_NEAR((v - vBefore) / (a - aBefore), t.dilatancyRatio, 2e-3 * std::fabs(t.dilatancyRatio) + 1e-9)
                    << t.name << " step " << i;
            }
            yielded = true;
        }
        if (t.extension) {
            EXPECT_GE(s[0], -t.pc);
        }
        vBefore = v;
        aBefore = a;
    }
    EXPECT_TRUE(yielded) << t.name;
}

std::string triaxialName(const testing::TestParamInfo<std::tuple<Triaxial, Method>>& info) {
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Models, TriaxialTest,
                         testing::Combine(testing::ValuesIn(triaxialCases()), testing::ValuesIn(familyMethods())),
                         triaxialName);

// ---------------------------------------------------------------- tangent

struct TangentCase {
    const char* name;
    std::function<NDMaterialLT*(const IntegrationSettings&)> make;
    Tensor2 load;  // a committed plastic step
    Tensor2 step;  // the plastic step whose tangent is checked
    double E;
    double tol;  // relative to E
};

class ConsistentTangent : public testing::TestWithParam<TangentCase> {};

TEST_P(ConsistentTangent, IsTheDerivativeOfTheIntegratedStress) {
    const TangentCase& c = GetParam();
    for (int method : {2, 3}) {
        IntegrationSettings s = settingsFor(method, 30, 0.01);
        s.f_relative_tol = s.stress_relative_tol = 1e-13;
        std::unique_ptr<NDMaterialLT> m(c.make(s));
        ASSERT_EQ(step(*m, c.load), 0) << c.name;
        expectTangentIsTheDerivative(*m, c.step, 1e-9, c.tol * c.E, std::string(c.name) + " method " + std::to_string(method));
    }
}

std::vector<TangentCase> tangentCases() {
    const double E = 1e8, nu = 0.3;
    // Shear and compression past yield of a soil confined at 1e5 Pa.
    const Tensor2 soilLoad = symmetric(-2e-3, 5e-4, 4e-4, 1.5e-3, 3e-4, -2e-4);
    const Tensor2 soilStep = symmetric(-6e-4, 1e-4, 2e-4, 5e-4, -1e-4, 2e-4);
    const Tensor2 steelLoad = symmetric(3e-3, -1e-3, -1e-3, 2e-3, 0.0, 1e-3);
    const Tensor2 steelStep = symmetric(1e-3, -2e-4, -3e-4, 8e-4, 2e-4, -1e-4);
    return {
        {"von_mises_linear",
         [=](const IntegrationSettings& s) { return new VonMisesLinearHardeningIndependent(1, 0.0, E, nu, 1e5, 2e6, 3e6, s); },
         steelLoad, steelStep, E, 1e-6},
        {"von_mises_armstrong_frederick",
         [=](const IntegrationSettings& s) {
             return new VonMisesArmstrongFrederickIndependent(1, 0.0, E, nu, 1e5, 2e7, 300.0, 3e6, s);
         },
         steelLoad, steelStep, E, 1e-6},
        {"drucker_prager_associative_linear",
         [=](const IntegrationSettings& s) {
             return new DruckerPragerAssociateLinearHardeningIndependent(1, 0.0, E, nu, 0.8, 2e5, 1e4, 1e5, s);
         },
         soilLoad, soilStep, E, 1e-6},
        {"drucker_prager_associative_armstrong_frederick",
         [=](const IntegrationSettings& s) {
             return new DruckerPragerAssociateArmstrongFrederickIndependent(1, 0.0, E, nu, 0.8, 2e6, 20.0, 1e4, 1e5, s);
         },
         soilLoad, soilStep, E, 1e-6},
        // The implicit Jacobian includes the stress derivative of the Duncan-Chang stiffness.
        {"drucker_prager_duncan_chang",
         [=](const IntegrationSettings& s) {
             return new DruckerPragerAssociateArmstrongFrederickDuncanChangIndependent(1, 0.0, 1000.0, 1e5, 0.5, -1e4,
                                                                                        nu, 0.8, 2e6, 20.0, 1e4, 1e5, s);
         },
         soilLoad, soilStep, E, 1e-6},
        {"drucker_prager_non_associative_linear",
         [=](const IntegrationSettings& s) {
             return new DruckerPragerNonAssociateLinearHardeningIndependent(1, 0.0, E, nu, 0.8, 2e5, 1e4, 1e5, 0.8, 0.6,
                                                                             s);
         },
         soilLoad, soilStep, E, 1e-6},
        {"drucker_prager_non_associative_armstrong_frederick",
         [=](const IntegrationSettings& s) {
             return new DruckerPragerNonAssociateArmstrongFrederickIndependent(1, 0.0, E, nu, 0.8, 2e6, 20.0, 1e4, 1e5,
                                                                                0.8, 0.6, s);
         },
         soilLoad, soilStep, E, 1e-6},
        {"hyperbolic_drucker_prager",
         [=](const IntegrationSettings& s) {
             return new HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent(
                 1, 0.0, E, nu, 0.5, 1e4, 5e3, 2e6, 20.0, 1e4, 1e5, 0.8, 0.6, s);
         },
         soilLoad, soilStep, E, 1e-6},
        {"rounded_mohr_coulomb",
         [=](const IntegrationSettings& s) {
             return new RoundedMohrCoulombIndependent(1, 0.0, E, nu, 0.3, 2e5, -1e4, 0.7, 1.0, 0.0, 1e5, s);
         },
         soilLoad, soilStep, E, 1e-6},
    };
}

INSTANTIATE_TEST_SUITE_P(Models, ConsistentTangent, testing::ValuesIn(tangentCases()),
                         [](const testing::TestParamInfo<TangentCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Methods, EachFamilyMethod, testing::ValuesIn(familyMethods()), methodName);

}  // namespace
