// What the implicit integration of each hand-derived model is built from,
// against central differences of the quantities they are derivatives of:
// the yield function's gradient in stress and in the internal values, the
// flow direction's derivatives, and the total derivatives of the hardening
// rates h(m(sigma, q), sigma, q) that fill the Jacobian of the return. Each
// model at a few states off its axes, inside and outside its surface.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "IndependentModels.h"

using namespace testing_ep;

namespace {

template <int R, int C>
double largest(const elastoplastic::Mat<R, C>& A) {
    double m = 0.0;
    for (double v : A.a) m = std::max(m, std::fabs(v));
    return m;
}

// Every derivative of the model's components at (sigma, q), with steps of
// 1e-6 times the given scales (the stress scale for the stress, a scale per
// internal value).
template <class Material>
void expectDerivativesMatchDifferences(Material& material, const Tensor2& sigma, const Q10& q, double stressScale,
                                       const Q10& qScale, const std::string& what) {
    auto model = material.components();
    static_assert(decltype(model)::NQ == 10);
    constexpr int N = 19;
    auto step = [&](int c) { return 1e-6 * (c < 9 ? stressScale : qScale[c - 9]); };
    // The generalized state moved by h along unknown c (stress first, then q).
    auto moved = [&](int c, double h, Tensor2& s, Q10& v) {
        s = sigma;
        v = q;
        if (c < 9) s[c] += h;
        else v[c - 9] += h;
    };

    // Analytic values at the state.
    model.setInternalValues(q);
    Tensor2 n, m;
    Q10 nq, h;
    model.yieldGradient(sigma, n, nq);
    model.flowDirection(sigma, m);
    Tensor4 dm_ds;
    elastoplastic::Mat<9, 10> dm_dq;
    model.flowDerivatives(sigma, dm_ds, dm_dq);
    elastoplastic::Mat<10, 9> dh_ds;
    elastoplastic::Mat<10, 10> dh_dq;
    model.hardeningJacobian(m, dm_ds, dm_dq, sigma, dh_ds, dh_dq);

    // Differences.
    elastoplastic::Vec<N> gradient;  // df / d(sigma, q)
    elastoplastic::Mat<9, N> flow;   // dm / d(sigma, q)
    elastoplastic::Mat<10, N> rate;  // dh / d(sigma, q)
    for (int c = 0; c < N; ++c) {
        const double hc = step(c);
        Tensor2 sp, sm, mp, mm;
        Q10 vp, vm, hp, hm;
        moved(c, hc, sp, vp);
        moved(c, -hc, sm, vm);
        model.setInternalValues(vp);
        const double fp = model.yieldValue(sp);
        model.flowDirection(sp, mp);
        model.hardeningRates(mp, sp, hp);
        model.setInternalValues(vm);
        const double fm = model.yieldValue(sm);
        model.flowDirection(sm, mm);
        model.hardeningRates(mm, sm, hm);
        gradient[c] = (fp - fm) / (2.0 * hc);
        for (int r = 0; r < 9; ++r) flow(r, c) = (mp[r] - mm[r]) / (2.0 * hc);
        for (int r = 0; r < 10; ++r) rate(r, c) = (hp[r] - hm[r]) / (2.0 * hc);
    }
    model.setInternalValues(q);

    double gScale = 0.0;
    for (int c = 0; c < N; ++c) gScale = std::max(gScale, std::fabs(gradient[c]) * step(c) / 1e-6);
    for (int c = 0; c < N; ++c) {
        const double analytic = c < 9 ? n[c] : nq[c - 9];
        // Each entry against the scale of the change it causes over the state's scales.
        const double tol = 1e-6 * gScale / (step(c) / 1e-6);
        EXPECT_NEAR(analytic, gradient[c], tol) << what << ": df/d(unknown " << c << ")";
    }
    for (int c = 0; c < N; ++c) {
        const double unit = step(c) / 1e-6;
        double fScale = 0.0, hScale = 0.0;
        for (int k = 0; k < N; ++k) {
            const double uk = step(k) / 1e-6;
            for (int r = 0; r < 9; ++r) fScale = std::max(fScale, std::fabs(flow(r, k)) * uk);
            for (int r = 0; r < 10; ++r) hScale = std::max(hScale, std::fabs(rate(r, k)) * uk / qScale[r]);
        }
        for (int r = 0; r < 9; ++r) {
            const double analytic = c < 9 ? dm_ds(r, c) : dm_dq(r, c - 9);
            EXPECT_NEAR(analytic, flow(r, c), 1e-6 * fScale / unit + 1e-300)
                << what << ": dm" << r << "/d(unknown " << c << ")";
        }
        for (int r = 0; r < 10; ++r) {
            const double analytic = c < 9 ? dh_ds(r, c) : dh_dq(r, c - 9);
            EXPECT_NEAR(analytic, rate(r, c), 1e-6 * hScale * qScale[r] / unit + 1e-300)
                << what << ": dh" << r << "/d(unknown " << c << ")";
        }
    }
}

Q10 scales(double k, double alpha) {
    Q10 s;
    s[0] = k;
    for (int i = 1; i < 10; ++i) s[i] = alpha;
    return s;
}

// A symmetric deviatoric back stress of magnitude about `size`.
Tensor2 backStress(double size) { return symmetric(0.6 * size, -0.25 * size, -0.35 * size, 0.3 * size, -0.2 * size, 0.1 * size); }

}  // namespace

TEST(IndependentDerivatives, VonMisesModels) {
    const Tensor2 sigma = symmetric(3e5, -1e5, 4e4, 5e4, 2e4, -3e4);
    const Q10 q = internalValues(1.2e5, backStress(2e4));
    VonMisesLinearHardeningIndependent linear(1, 0.0, 1e8, 0.25, 1e5, 2e6, 3e6);
    expectDerivativesMatchDifferences(linear, sigma, q, 1e5, scales(1e5, 1e4), "von Mises, linear hardening");
    VonMisesArmstrongFrederickIndependent af(1, 0.0, 1e8, 0.25, 1e5, 2e6, 10.0, 3e6);
    expectDerivativesMatchDifferences(af, sigma, q, 1e5, scales(1e5, 1e4), "von Mises, Armstrong-Frederick");
}

TEST(IndependentDerivatives, DruckerPragerModels) {
    // Compressed, inside and outside the cone.
    const std::vector<Tensor2> stresses = {symmetric(-1.3e5, -9e4, -8e4, 2e4, -5e3, 1e4),
                                           symmetric(-2e5, -6e4, -5e4, 3e4, 1e4, -2e4)};
    const Q10 q = internalValues(0.6, backStress(0.05));
    const Q10 s = scales(0.5, 0.05);
    DruckerPragerAssociateLinearHardeningIndependent assocLinear(1, 0.0, 1e8, 0.3, 0.5, 2e5, 1000.0, 1e5);
    DruckerPragerAssociateArmstrongFrederickIndependent assocAF(1, 0.0, 1e8, 0.3, 0.5, 1e6, 10.0, 1000.0, 1e5);
    DruckerPragerAssociateArmstrongFrederickDuncanChangIndependent assocAFDC(1, 0.0, 1000.0, 1e5, 0.5, -1e4, 0.3, 0.5,
                                                                              1e6, 10.0, 1000.0, 1e5);
    DruckerPragerNonAssociateLinearHardeningIndependent nonLinear(1, 0.0, 1e8, 0.3, 0.5, 2e5, 1000.0, 1e5, 0.8, 0.6);
    DruckerPragerNonAssociateArmstrongFrederickIndependent nonAF(1, 0.0, 1e8, 0.3, 0.5, 1e6, 10.0, 1000.0, 1e5, 0.8,
                                                                 0.6);
    for (const Tensor2& sigma : stresses) {
        expectDerivativesMatchDifferences(assocLinear, sigma, q, 1e5, s, "associative, linear");
        expectDerivativesMatchDifferences(assocAF, sigma, q, 1e5, s, "associative, Armstrong-Frederick");
        expectDerivativesMatchDifferences(assocAFDC, sigma, q, 1e5, s, "associative, Duncan-Chang");
        expectDerivativesMatchDifferences(nonLinear, sigma, q, 1e5, s, "non-associative, linear");
        expectDerivativesMatchDifferences(nonAF, sigma, q, 1e5, s, "non-associative, Armstrong-Frederick");
    }
}

TEST(IndependentDerivatives, HyperbolicDruckerPrager) {
    HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent m(1, 0.0, 1e8, 0.3, 0.5, 1e4, 5e3, 1e6, 10.0,
                                                                        2000.0, 1e5, 0.8, 0.6);
    const Q10 s = scales(1.0, 0.05);
    // Far from the apex, and near it (the rounding dominates D).
    expectDerivativesMatchDifferences(m, symmetric(-1.3e5, -9e4, -8e4, 2e4, -5e3, 1e4),
                                      internalValues(1.1, backStress(0.05)), 1e5, s, "hyperbolic, far");
    expectDerivativesMatchDifferences(m, symmetric(-2.1e3, -1.9e3, -2e3, 50.0, 0.0, 20.0),
                                      internalValues(0.9, backStress(0.01)), 2e3, s, "hyperbolic, near the apex");
}

TEST(IndependentDerivatives, RoundedMohrCoulombAtEveryLodeAngle) {
    RoundedMohrCoulombIndependent m(1, 0.0, 1e8, 0.3, 0.3, 1e5, -1e4, 0.7, 1.2, 0.0, 1e5);
    const Q10 q = internalValues(1.2, backStress(2e3));
    const Q10 s = scales(1.0, 1e3);
    const struct {
        const char* name;
        Tensor2 sigma;
    } cases[] = {
        {"general", symmetric(-1.3e5, -9e4, -6e4, 2e4, -5e3, 1e4)},
        {"compression meridian", diag(-8e4, -8e4, -1.6e5)},
        {"extension meridian", diag(-6e4, -1.2e5, -1.2e5)},
        {"near the compression meridian", diag(-8e4, -8.0001e4, -1.6e5)},
        {"near the extension meridian", diag(-6e4, -1.2e5, -1.20001e5)},
        {"tension side", symmetric(2e4, -1e4, -5e4, 1e4, 0.0, 0.0)},
    };
    for (const auto& c : cases) expectDerivativesMatchDifferences(m, c.sigma, q, 1e5, s, c.name);
}
