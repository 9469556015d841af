// The components of the template soil models: the hyperbolic Drucker-Prager
// surface and its two flows, the Cam-Clay ellipse and its flow, at states
// worked out by hand; and every derivative the implicit integrations use, of
// every template soil model, against central differences.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "MaterialPoint.h"
#include "ModelDerivatives.h"
#include "materials/elastoplastic/CamClayLT.h"
#include "materials/elastoplastic/HyperbolicDruckerPragerModels.h"
#include "materials/elastoplastic/RoundedMohrCoulombModel.h"
#include "materials/elastoplastic/VonMisesArmstrongFrederick.h"

using namespace testing_ep;

namespace {

using LinVars = MaterialInternalVariables<LinearHardeningTensor_EV, LinearHardeningScalar_EV>;
using YF = HyperbolicDruckerPrager_YF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>;
using PF = HyperbolicDruckerPrager_PF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>;
using NPF = HyperbolicDruckerPragerNonAssociate_PF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>;

LinVars variables(const Tensor2& alpha, double k) {
    LinVars v(LinearHardeningTensor_EV(1.0), LinearHardeningScalar_EV(1.0, k));
    v.get<LinearHardeningTensor_EV>().a = alpha;
    return v;
}

Tensor2 symmetric(double a00, double a11, double a22, double a01, double a12, double a02) {
    Tensor2 t = diag(a00, a11, a22);
    t[1] = t[3] = a01;
    t[5] = t[7] = a12;
    t[2] = t[6] = a02;
    return t;
}

Tensor2 deviatoricBackStress(double size) {
    return symmetric(0.6 * size, -0.25 * size, -0.35 * size, 0.3 * size, -0.2 * size, 0.1 * size);
}

constexpr double c = 1.2e4, a = 5e3, k = 0.6;

}  // namespace

// f = sqrt(J2 + a^2 k^2) - k p - c (alpha = 0): on the hydrostatic axis
// D = a k, the gradient is (k / 3) delta and df/dk = a - p; under uniaxial
// tension t, J2 = t^2 / 3 and p = -t / 3; with a = 0 it is the cone.
TEST(HyperbolicDruckerPragerSurface, ValueAndGradientsAtHandWorkedStates) {
    const YF yf(c, a);
    const LinVars plain = variables(Tensor2{}, k);
    constexpr int oa = LinVars::offset<LinearHardeningTensor_EV>(), ok = LinVars::offset<LinearHardeningScalar_EV>();
    Tensor2 n;
    elastoplastic::Vec<LinVars::size> g;

    const double r = 3e4;
    EXPECT_NEAR(yf(diag(-r, -r, -r), plain), a * k - k * r - c, 1e-9);
    yf.df_dsigma_ij(diag(-r, -r, -r), plain, n);
    expectTensorNear(n, diag(k / 3, k / 3, k / 3), 1e-15, "gradient on the axis");
    yf.df_dq(diag(-r, -r, -r), plain, g);
    EXPECT_NEAR(g[ok], a - r, 1e-9);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(g[oa + i], 0.0);

    const double t = 4e4;
    EXPECT_NEAR(yf(diag(t, 0, 0), plain), std::sqrt(t * t / 3 + a * a * k * k) + k * t / 3 - c, 1e-9);

    // A general stress and back stress, the rounding off: sqrt(X:X / 2) - k p - c.
    const YF cone(c, 0.0);
    const Tensor2 sigma = symmetric(-1.3e5, -9e4, -8e4, 2e4, -5e3, 1e4);
    const Tensor2 alpha = deviatoricBackStress(0.05);
    const LinVars shifted = variables(alpha, k);
    const double p = 1e5;
    const Tensor2 X = elastoplastic::dev(sigma) - p * alpha;
    EXPECT_NEAR(cone(sigma, shifted), std::sqrt(0.5 * elastoplastic::dot(X, X)) - k * p - c, 1e-9);
}

// Far from the apex the hyperbola is the cone sqrt(J2) = k p + c, nearer
// than a^2 k^2 / (2 sqrt(J2)) to it.
TEST(HyperbolicDruckerPragerSurface, ApproachesTheConeFarFromTheApex) {
    const YF hyperbola(c, a), cone(c, 0.0);
    const LinVars vars = variables(Tensor2{}, k);
    for (double q : {1e5, 1e6, 1e7, 1e8}) {
        const Tensor2 sigma = diag(-1e5 - q, -1e5, -1e5);
        const double J2 = q * q / 3;
        const double gap = hyperbola(sigma, vars) - cone(sigma, vars);
        EXPECT_GT(gap, 0.0);
        EXPECT_LT(gap, a * a * k * k / (2 * std::sqrt(J2)) * (1 + 1e-9)) << q;
    }
}

// The non-associated flow: X / (2 D) + (d / 3) delta with d = psi_d - k0 + k:
// on the axis (d / 3) delta; with the dilatancy slope equal to k0 and a
// deviatoric back stress of zero it is the associated flow; with a zero
// dilatancy slope it keeps the volume while k is k0, and follows k's hardening.
TEST(HyperbolicDruckerPragerFlows, NonAssociatedFlowAgainstTheAssociatedOne) {
    const double k0 = 0.5;
    const Tensor2 sigma = symmetric(-1.3e5, -9e4, -8e4, 2e4, -5e3, 1e4);
    Tensor2 m, mAssoc;
    const LinVars hardened = variables(Tensor2{}, k0 + 0.1);
    NPF{a, k0, 0.3}(diag(-2e4, -2e4, -2e4), hardened, m);
    expectTensorNear(m, diag(0.4 / 3, 0.4 / 3, 0.4 / 3), 1e-15, "on the axis");

    const LinVars atK0 = variables(Tensor2{}, k0);
    NPF{a, k0, k0}(sigma, atK0, m);
    PF{a}(sigma, atK0, mAssoc);
    expectTensorNear(m, mAssoc, 1e-15, "dilatancy slope equal to k0");

    NPF{a, k0, 0.0}(sigma, atK0, m);
    EXPECT_NEAR(elastoplastic::trace(m), 0.0, 1e-15);
    NPF{a, k0, 0.0}(sigma, hardened, m);
    EXPECT_NEAR(elastoplastic::trace(m), 0.1, 1e-15);
}

// The ellipse q^2 = M^2 p (p0 - p): it passes through the origin, (p0, 0)
// and its top (p0 / 2, M p0 / 2); the flow is normal to it, -(M^2 p0 / 3)
// delta at (p0, 0), and keeps the volume at the top (the critical state).
TEST(CamClaySurface, EllipseThroughTheOriginThePreconsolidationPressureAndTheCriticalState) {
    const double M = 1.2, p0 = 2e5;
    CamClayLT clay(1, M, 0.2, 0.04, 1.2, p0, 0.3, 1e5, 1800.0);
    auto model = clay.components();
    Tensor2 n;
    elastoplastic::Vec<1> g;
    EXPECT_NEAR(model.yieldValue(Tensor2{}), 0.0, 0.0);
    EXPECT_NEAR(model.yieldValue(diag(-p0, -p0, -p0)), 0.0, 1e-6);
    model.yieldGradient(diag(-p0, -p0, -p0), n, g);
    expectTensorNear(n, diag(-M * M * p0 / 3, -M * M * p0 / 3, -M * M * p0 / 3), 1e-9, "n at p0");
    EXPECT_NEAR(g[0], -M * M * p0, 1e-6);
    // Triaxial compression at the top: p = p0 / 2, q = M p0 / 2.
    const double p = p0 / 2, q = M * p0 / 2;
    const Tensor2 top = diag(-p - 2 * q / 3, -p + q / 3, -p + q / 3);
    EXPECT_NEAR(model.yieldValue(top), 0.0, 1e-6 * q * q);
    Tensor2 m;
    model.flowDirection(top, m);
    EXPECT_NEAR(elastoplastic::trace(m), 0.0, 1e-9 * p0);
    EXPECT_LT(model.yieldValue(diag(-p, -p, -p)), 0.0);
    EXPECT_GT(model.yieldValue(diag(-1.1 * p0, -1.1 * p0, -1.1 * p0)), 0.0);
}

// p0 grows under plastic compaction, at (1 + e0 - kappa ln p) p0 / (lambda - kappa)
// per unit of plastic volume decrease, and shrinks under dilation.
TEST(CamClaySurface, PreconsolidationPressureGrowsUnderCompaction) {
    const double M = 1.0, lambda = 0.2, kappa = 0.04, e0 = 1.2, p0 = 2e5;
    CamClayLT clay(1, M, lambda, kappa, e0, p0, 0.3, 1e5, 1800.0);
    auto model = clay.components();
    for (double p : {1.5e5, 0.5e5}) {
        const Tensor2 sigma = diag(-p, -p, -p);
        Tensor2 m;
        elastoplastic::Vec<1> h;
        model.flowDirection(sigma, m);
        model.hardeningRates(m, sigma, h);
        const double v = 1 + e0 - kappa * std::log(p);
        EXPECT_NEAR(h[0], -v * p0 * elastoplastic::trace(m) / (lambda - kappa), 1e-9 * std::fabs(h[0]));
        EXPECT_EQ(h[0] > 0.0, p > p0 / 2) << "p = " << p;
    }
}

// Every derivative the implicit integrations use, for every template soil
// model of these components, inside and outside their surfaces.
TEST(TemplateSoilDerivatives, HyperbolicDruckerPragerModels) {
    using Q10 = elastoplastic::Vec<10>;
    auto values = [](double kv, const Tensor2& alpha) {
        Q10 q;
        q[0] = kv;
        for (int i = 0; i < 9; ++i) q[1 + i] = alpha[i];
        return q;
    };
    Q10 scale;
    scale[0] = 1.0;
    for (int i = 1; i < 10; ++i) scale[i] = 0.05;
    HyperbolicDruckerPragerLinearHardening linear(1, 0, 1e8, 0.3, 0.5, c, a, 2e4, 300.0, 1e5);
    HyperbolicDruckerPragerArmstrongFrederick af(1, 0, 1e8, 0.3, 0.5, c, a, 1e6, 10.0, 300.0, 1e5);
    HyperbolicDruckerPragerNonAssociateLinearHardening nonLinear(1, 0, 1e8, 0.3, 0.5, c, a, 0.2, 2e4, 300.0, 1e5);
    HyperbolicDruckerPragerNonAssociateArmstrongFrederick nonAF(1, 0, 1e8, 0.3, 0.5, c, a, 0.2, 1e6, 10.0, 300.0, 1e5);
    const struct {
        const char* name;
        Tensor2 sigma;
        Q10 q;
        double scale;
    } states[] = {
        {"far from the apex", symmetric(-1.3e5, -9e4, -8e4, 2e4, -5e3, 1e4), values(0.6, deviatoricBackStress(0.05)),
         1e5},
        {"near the apex", symmetric(-2.1e3, -1.9e3, -2e3, 50.0, 0.0, 20.0), values(0.55, deviatoricBackStress(0.01)),
         2e3},
        {"back stress with a trace, tension", symmetric(3e4, -1e4, 5e3, 2e4, 0.0, -1e4),
         values(0.7, diag(0.03, 0.01, 0.02) + deviatoricBackStress(0.02)), 3e4},
    };
    for (const auto& st : states) {
        expectDerivativesMatchDifferences(linear, st.sigma, st.q, st.scale, scale, std::string("linear, ") + st.name);
        expectDerivativesMatchDifferences(af, st.sigma, st.q, st.scale, scale, std::string("AF, ") + st.name);
        expectDerivativesMatchDifferences(nonLinear, st.sigma, st.q, st.scale, scale,
                                          std::string("non-associated linear, ") + st.name);
        expectDerivativesMatchDifferences(nonAF, st.sigma, st.q, st.scale, scale,
                                          std::string("non-associated AF, ") + st.name);
    }
}

TEST(TemplateSoilDerivatives, CamClay) {
    CamClayLT clay(1, 1.2, 0.2, 0.04, 1.2, 2e5, 0.3, 1e5, 1800.0);
    elastoplastic::Vec<1> q, scale;
    scale[0] = 1e5;
    for (const Tensor2& sigma :
         {symmetric(-1.3e5, -9e4, -8e4, 2e4, -5e3, 1e4), symmetric(-2.6e5, -1.9e5, -2e5, 3e4, 1e4, -2e4),
          symmetric(-4e4, -2e4, -3e4, 2e4, 0.0, 5e3)}) {
        for (double p0 : {1.5e5, 2.4e5}) {
            q[0] = p0;
            expectDerivativesMatchDifferences(clay, sigma, q, 1e5, scale, "Cam-Clay");
        }
    }
}

TEST(TemplateSoilDerivatives, VonMisesArmstrongFrederickAndRoundedMohrCoulomb) {
    using Q10 = elastoplastic::Vec<10>;
    Q10 q, scale;
    const Tensor2 alpha = deviatoricBackStress(2e4);
    q[0] = 1.2e5;
    for (int i = 0; i < 9; ++i) q[1 + i] = alpha[i];
    scale[0] = 1e5;
    for (int i = 1; i < 10; ++i) scale[i] = 1e4;
    VonMisesArmstrongFrederick vm(1, 1e5, 2e6, 10.0, 3e6, 1e8, 0.25, 0.0);
    expectDerivativesMatchDifferences(vm, symmetric(3e5, -1e5, 4e4, 5e4, 2e4, -3e4), q, 1e5, scale,
                                      "von Mises Armstrong-Frederick");

    RoundedMohrCoulomb rmc(1, 0.0, 1e8, 0.3, 0.3, 1e5, -1e4, 0.7, 0.5, 1.2, 1e5);
    q[0] = 1.2;
    scale[0] = 1.0;
    for (const Tensor2& sigma : {symmetric(-1.3e5, -9e4, -6e4, 2e4, -5e3, 1e4), diag(-8e4, -8e4, -1.6e5),
                                 diag(-6e4, -1.2e5, -1.2e5), diag(-8e4, -8.0001e4, -1.6e5)})
        expectDerivativesMatchDifferences(rmc, sigma, q, 1e5, scale, "rounded Mohr-Coulomb");
}
