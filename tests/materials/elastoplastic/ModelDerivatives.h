#ifndef VESK_TESTS_MATERIALS_ELASTOPLASTIC_MODELDERIVATIVES_H
#define VESK_TESTS_MATERIALS_ELASTOPLASTIC_MODELDERIVATIVES_H

// What the implicit integration of a component-assembled model is built
// from, against central differences of the quantities they are derivatives
// of: the yield function's gradient in stress and in the internal values,
// the flow direction's derivatives, and the total derivatives of the
// hardening rates h(m(sigma, q), sigma, q) that fill the Jacobian of the
// return.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "MaterialPoint.h"

namespace testing_ep {

template <int R, int C>
inline double largest(const elastoplastic::Mat<R, C>& A) {
    double m = 0.0;
    for (double v : A.a) m = std::max(m, std::fabs(v));
    return m;
}

// Every derivative of the model's components at (sigma, q), with steps of
// 1e-6 times the given scales (the stress scale for the stress, a scale per
// internal value).
template <class Material, int NQ>
inline void expectDerivativesMatchDifferences(Material& material, const Tensor2& sigma, const elastoplastic::Vec<NQ>& q,
                                       double stressScale, const elastoplastic::Vec<NQ>& qScale,
                                       const std::string& what) {
    using Q = elastoplastic::Vec<NQ>;
    auto model = material.components();
    static_assert(decltype(model)::NQ == NQ);
    constexpr int N = 9 + NQ;
    auto step = [&](int c) { return 1e-6 * (c < 9 ? stressScale : qScale[c - 9]); };
    // The generalized state moved by h along unknown c (stress first, then q).
    auto moved = [&](int c, double h, Tensor2& s, Q& v) {
        s = sigma;
        v = q;
        if (c < 9) s[c] += h;
        else v[c - 9] += h;
    };

    // Analytic values at the state.
    model.setInternalValues(q);
    Tensor2 n, m;
    Q nq, h;
    model.yieldGradient(sigma, n, nq);
    model.flowDirection(sigma, m);
    model.hardeningRates(m, sigma, h);
    Tensor4 dm_ds;
    elastoplastic::Mat<9, NQ> dm_dq;
    model.flowDerivatives(sigma, dm_ds, dm_dq);
    elastoplastic::Mat<NQ, 9> dh_ds;
    elastoplastic::Mat<NQ, NQ> dh_dq;
    model.hardeningJacobian(m, dm_ds, dm_dq, sigma, dh_ds, dh_dq);

    // Differences.
    elastoplastic::Vec<N> gradient;  // df / d(sigma, q)
    elastoplastic::Mat<9, N> flow;   // dm / d(sigma, q)
    elastoplastic::Mat<NQ, N> rate;  // dh / d(sigma, q)
    for (int c = 0; c < N; ++c) {
        const double hc = step(c);
        Tensor2 sp, sm, mp, mm;
        Q vp, vm, hp, hm;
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
        for (int r = 0; r < NQ; ++r) rate(r, c) = (hp[r] - hm[r]) / (2.0 * hc);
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
        // The rates' own size too: a rate that does not change at all is
        // checked against the rounding of its value.
        double fScale = 0.0, hScale = 0.0;
        for (int r = 0; r < NQ; ++r) hScale = std::max(hScale, std::fabs(h[r]) / qScale[r]);
        for (int k = 0; k < N; ++k) {
            const double uk = step(k) / 1e-6;
            for (int r = 0; r < 9; ++r) fScale = std::max(fScale, std::fabs(flow(r, k)) * uk);
            for (int r = 0; r < NQ; ++r) hScale = std::max(hScale, std::fabs(rate(r, k)) * uk / qScale[r]);
        }
        for (int r = 0; r < 9; ++r) {
            const double analytic = c < 9 ? dm_ds(r, c) : dm_dq(r, c - 9);
            EXPECT_NEAR(analytic, flow(r, c), 1e-6 * fScale / unit + 1e-300)
                << what << ": dm" << r << "/d(unknown " << c << ")";
        }
        for (int r = 0; r < NQ; ++r) {
            const double analytic = c < 9 ? dh_ds(r, c) : dh_dq(r, c - 9);
            EXPECT_NEAR(analytic, rate(r, c), 1e-6 * hScale * qScale[r] / unit + 1e-300)
                << what << ": dh" << r << "/d(unknown " << c << ")";
        }
    }
}

}  // namespace testing_ep

#endif
