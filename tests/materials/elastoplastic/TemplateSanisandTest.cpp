// The template SANISAND 2004 model: its flow on the yield cone against the
// stress-ratio form of the dilatancy, no power or quotient of a pressure at
// or below zero, the void ratio following the volume change of every step,
// the implicit methods refused with their reason, the forward Euler tangent,
// its restart record and copies, and undrained triaxial compression: a
// loose sand to the critical state of its void ratio, a dense one dilating.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "MaterialPoint.h"
#include "../RestartRoundTrip.h"
#include "materials/elastoplastic/Sanisand2004Model.h"

using namespace testing_ep;

namespace {

// Toyoura sand.
constexpr double G0 = 125, Pat = 101325, nu = 0.05, h0 = 7.05, ch = 0.968, Mc = 1.25, Me = 0.712 * 1.25,
                 ec_ref = 0.934, lambda_c = 0.019, xi = 0.7, nb = 1.1, A0 = 0.704, cz = 600, z_max = 4, nd = 3.5,
                 m = 0.01;

std::unique_ptr<sanisand2004> sand(double p0, double e0, const IntegrationSettings& s) {
    return std::make_unique<sanisand2004>(1, 1800.0, p0, G0, Pat, nu, h0, ch, Me, Mc, ec_ref, lambda_c, xi, nb, A0,
                                          cz, z_max, nd, m, e0, s);
}

}  // namespace

// On the cone the flow is R = B n + C (n^2 - delta/3) - (A / 3)(alpha_d - s:n / p) delta
// with alpha_d = sqrt(2/3) g Mc exp(nd psi) (the dilatancy written with the
// stress ratio s:n / p), A = A0 (1 + <z:n>).
TEST(TemplateSanisand, FlowOnTheConeIsTheStressRatioForm) {
    auto mat = sand(1e5, 0.8, settingsFor(1));
    auto model = mat->components();
    elastoplastic::Vec<29> q;
    model.internalValues(q);
    // alpha and z (the holder's order: e, m, then alpha_in, z, alpha).
    constexpr int oz = sanisand2004_parts::Variables::offset<sanisand2004_z_EV>();
    constexpr int oa = sanisand2004_parts::Variables::offset<sanisand2004_alpha_EV>();
    const Tensor2 alpha = diag(-0.04, 0.015, 0.025), z = diag(-0.3, 0.1, 0.2);
    for (int i = 0; i < 9; ++i) {
        q[oa + i] = alpha[i];
        q[oz + i] = z[i];
    }
    model.setInternalValues(q);
    // A stress on the cone: -p delta + p alpha + t d with |t d| = sqrt(2/3) m p.
    const double p = 1.2e5;
    Tensor2 d = diag(-1.0, 0.3, 0.7);
    d[1] = d[3] = 0.2;
    d = (1.0 / elastoplastic::norm(d)) * d;
    const Tensor2 sigma = -p * diag(1, 1, 1) + p * alpha + (0.816496580927726 * m * p) * d;
    EXPECT_NEAR(model.yieldValue(sigma), 0.0, 1e-9 * p);
    Tensor2 R;
    model.flowDirection(sigma, R);

    const Tensor2 s = elastoplastic::dev(sigma);
    const Tensor2 n = d;  // (s - p alpha) / |s - p alpha|
    const Tensor2 n2 = elastoplastic::product(n, n);
    const double cos3 = -std::sqrt(6.0) * elastoplastic::dot(n2, n);
    const double c = Me / Mc, g = 2 * c / ((1 + c) - (1 - c) * cos3);
    const double psi = 0.8 - (ec_ref - lambda_c * std::pow(p / Pat, xi));
    const double A = A0 * (1 + std::max(elastoplastic::dot(z, n), 0.0));
    const double alphaD = std::sqrt(2.0 / 3.0) * g * Mc * std::exp(nd * psi);
    const double B = 1 + 1.5 * (1 - c) / c * g * cos3, C = 3 * std::sqrt(1.5) * (1 - c) / c * g;
    Tensor2 expected = B * n + C * (n2 - (1.0 / 3.0) * diag(1, 1, 1));
    for (int i : {0, 4, 8}) expected[i] -= A / 3 * (alphaD - elastoplastic::dot(s, n) / p);
    expectTensorNear(R, expected, 1e-9, "flow");
}

// Under a tensile mean stress the flow and the rates stay finite.
TEST(TemplateSanisand, NoPowerOfAPressureAtOrBelowZero) {
    auto mat = sand(1e5, 0.8, settingsFor(1));
    auto model = mat->components();
    for (const Tensor2& sigma : {diag(3e4, -1e4, 2e4), diag(2e4, 2e4, -4e4)}) {
        Tensor2 R;
        elastoplastic::Vec<29> h;
        model.flowDirection(sigma, R);
        model.hardeningRates(R, sigma, h);
        EXPECT_TRUE(elastoplastic::allFinite(R.v)) << "flow";
        EXPECT_TRUE(elastoplastic::allFinite(h.v)) << "rates";
    }
}

// An elastic step changes the void ratio by (1 + e) tr(d eps) too.
TEST(TemplateSanisand, VoidRatioFollowsTheVolumeChangeOfEveryStep) {
    auto mat = sand(1e5, 0.8, settingsFor(1));
    ASSERT_EQ(step(*mat, diag(-1e-5, -1e-5, -1e-5)), 0);
    EXPECT_EQ(elastoplastic::norm(elastoplastic::toTensor2(mat->getPlasticStrainTensor())), 0.0) << "elastic";
    EXPECT_NEAR(mat->findInternalVariable("e").values[0], 0.8 - 1.8 * 3e-5, 1e-15);
}

TEST(TemplateSanisand, ImplicitMethodsAreRefusedWithTheirReason) {
    for (const Method& method : implicitMethods()) {
        auto mat = sand(1e5, 0.8, method.settings);
        int rc = 0;
        const std::string out = capture([&] { rc = mat->setTrialStrainIncr(asDTensor(diag(-1e-3, 0, 0))); });
        EXPECT_EQ(rc, -1) << method.name;
        for (const char* part : {"sanisand2004 material 1: Integration method not available",
                                 "its reversal point is reset by a test",
                                 "It takes Forward_Euler and Forward_Euler_Subincrement",
                                 "define NDMaterial constitutive integration algorithm Forward_Euler;"})
            EXPECT_NE(out.find(part), std::string::npos) << part << "\n" << out;
        EXPECT_EQ(out.find("::"), std::string::npos) << out;
    }
}

// Undrained triaxial compression (constant volume) from 100 kPa. A sand a
// little looser than critical there (e0 = 0.92) loses mean effective stress
// until it reaches the critical state of its void ratio: q / p = Mc at
// p = Pat ((ec_ref - e0) / lambda_c)^(1 / xi). A dense one (e0 = 0.75) gains
// mean stress once it has passed its phase transformation.
TEST(TemplateSanisand, UndrainedTriaxialOfLooseAndDenseSand) {
    IntegrationSettings s = settingsFor(4);
    s.n_max_iterations = 20;
    const double p0 = 1e5;
    for (double e0 : {0.92, 0.75}) {
        auto mat = sand(p0, e0, s);
        double lowest = p0, ratio = 0.0, p = p0;
        int steps = 0;
        capture([&] {  // the reversal lines
            for (; steps < 1000; ++steps) {
                if (step(*mat, diag(-2e-4, 1e-4, 1e-4)) != 0) return;
                const Tensor2 t = stressOf(*mat);
                p = -elastoplastic::trace(t) / 3;
                ratio = (t[4] - t[0]) / p;
                lowest = std::min(lowest, p);
            }
        });
        ASSERT_EQ(steps, 1000) << e0;
        EXPECT_NEAR(mat->findInternalVariable("e").values[0], e0, 1e-12) << "no volume change";
        if (e0 > 0.9) {
            EXPECT_NEAR(ratio, Mc, 0.02 * Mc);
            EXPECT_NEAR(p, Pat * std::pow((ec_ref - e0) / lambda_c, 1 / xi), 0.05 * p0);
        } else {
            EXPECT_GT(p, 1.2 * lowest) << "the dense sand dilates: its mean stress rises again";
        }
    }
}

// The record brings back the state, all five variables and the constants of
// the elasticity, the variables and the flow; both then integrate alike.
TEST(TemplateSanisand, RestartRecordAndCopies) {
    IntegrationSettings& process = IntegrationSettings::processDefault();
    const IntegrationSettings saved = process;
    process = settingsFor(4);
    auto mat = sand(1e5, 0.75, process);
    bool loaded = true;
    capture([&] {
        for (int i = 0; i < 5; ++i) loaded = loaded && lateralStressStep(*mat, -5e-4, -1e5, 1e5, 1e-6);
    });
    ASSERT_TRUE(loaded);
    std::unique_ptr<NDMaterialLT> back = restartRoundTrip(*mat);
    ASSERT_NE(back, nullptr);
    for (int v = 0; v < mat->internalVariableCount(); ++v) {
        const InternalVariableView x = back->internalVariable(v), y = mat->internalVariable(v);
        for (int i = 0; i < x.size; ++i) EXPECT_EQ(x.values[i], y.values[i]) << x.name;
    }
    expectTheyGoOnAlike(*mat, *back, {diag(-4e-4, 1e-4, 1e-4), diag(-4e-4, 2e-4, 1e-4)},
                        [](NDMaterialLT& a, NDMaterialLT& b) { expectSameTrialState(a, b); });
    std::unique_ptr<NDMaterialLT> copy(mat->getCopy());
    expectTheyGoOnAlike(*mat, *copy, {diag(-4e-4, 1e-4, 1e-4)},
                        [](NDMaterialLT& a, NDMaterialLT& b) { expectSameTrialState(a, b); });
    process = saved;
}

// From a stress just outside the cone forward Euler integrates a stress
// linear in the increment: its continuum tangent is the derivative of the
// integrated stress, but for the change of the elastic moduli with the void
// ratio that the increment itself makes (2e-5 of the stiffness here).
TEST(TemplateSanisand, ForwardEulerTangentIsTheDerivativeOfTheIntegratedStress) {
    auto mat = sand(1e5, 0.8, settingsFor(1));
    Tensor2 d = diag(-2.0, 0.7, 1.3);
    d[1] = d[3] = -0.9;
    d[5] = d[7] = 0.4;
    d = (1.0 / elastoplastic::norm(d)) * d;
    // On the cone (alpha = 0): |s| = sqrt(2/3) m p; a little outside.
    const double p = 1e5;
    mat->setStressTensor(asDTensor((0.816496580928 * m * p * (1 + 1e-9)) * d - p * diag(1, 1, 1)));
    Tensor2 de = diag(-6e-6, 1e-6, 5e-7);
    de[2] = de[6] = 3e-6;
    de[1] = de[3] = -4e-6;
    capture([&] { expectTangentIsTheDerivative(*mat, de, 1e-7 * elastoplastic::norm(de), 5e-5 * 7e7, "sanisand"); });
}
