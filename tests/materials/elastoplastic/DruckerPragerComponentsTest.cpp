// The Drucker-Prager cone and its three flows: values at the states worked
// out by hand, every derivative against central differences (for deviatoric
// and non-deviatoric back stresses, under compression and under tension), and
// the Duncan-Chang elasticity's modulus and its stress derivative.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "MaterialPoint.h"
#include "materials/elastoplastic/ArmstrongFrederick_EV.h"
#include "materials/elastoplastic/DruckerPrager.h"
#include "materials/elastoplastic/LinearHardeningScalar_EV.h"
#include "materials/elastoplastic/LinearHardeningTensor_EV.h"
#include "materials/elastoplastic/PressureDependentElasticity.h"

using namespace testing_ep;

namespace {

Tensor2 tensor(std::initializer_list<double> v) {
    Tensor2 t;
    int i = 0;
    for (double x : v) t[i++] = x;
    return t;
}

using LinVars = MaterialInternalVariables<LinearHardeningTensor_EV, LinearHardeningScalar_EV>;
using AFVars = MaterialInternalVariables<DPArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>;
using YF = DruckerPrager_YF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>;

LinVars variables(const Tensor2& alpha, double k) {
    LinVars v(LinearHardeningTensor_EV(1.0), LinearHardeningScalar_EV(1.0, k));
    v.get<LinearHardeningTensor_EV>().a = alpha;
    return v;
}

// The states the derivatives are checked at: a stress (not symmetric in its
// shear entries, so that no entry stands in for another), a back stress
// (with and without a trace) and k.
struct State {
    const char* name;
    Tensor2 sigma;
    Tensor2 alpha;
    double k;
};
const State states[] = {
    {"compression, deviatoric alpha", tensor({-120, 35, -12, 31, -60, 18, -9, 21, -20}),
     tensor({0.10, 0.02, -0.03, 0.02, -0.04, 0.01, -0.03, 0.01, -0.06}), 0.7},
    {"compression, alpha with a trace", tensor({-80, -14, 6, -11, -150, 9, 4, 12, -95}),
     tensor({0.2, 0.05, 0.0, 0.04, 0.1, -0.02, 0.0, -0.03, -0.05}), 1.1},
    {"tensile mean stress", tensor({40, 22, -5, 25, -10, 7, -6, 9, 15}),
     tensor({0.05, 0.0, 0.01, 0.0, -0.02, 0.0, 0.01, 0.0, -0.03}), 0.4},
};

// A flow's derivatives with respect to the stress and to every generalized
// internal value (the holder's packed vector) against central differences.
template <class PF, class Vars>
void expectFlowDerivatives(const PF& pf, const Vars& vars, const Tensor2& sigma, const std::string& what) {
    const double h = 1e-6 * elastoplastic::norm(sigma);
    Tensor4 D;
    elastoplastic::Mat<9, Vars::size> Dq;
    pf.dm_dsigma(sigma, vars, D);
    pf.dm_dq(sigma, vars, Dq);
    for (int c = 0; c < 9; ++c) {
        Tensor2 sp = sigma, sm = sigma, mp, mm;
        sp[c] += h;
        sm[c] -= h;
        pf(sp, vars, mp);
        pf(sm, vars, mm);
        for (int r = 0; r < 9; ++r)
            EXPECT_NEAR(D(r, c), (mp[r] - mm[r]) / (2 * h), 1e-6 * (1.0 + std::fabs(D(r, c))))
                << what << " dm/dsigma (" << r << "," << c << ")";
    }
    typename Vars::Q q;
    vars.pack(q);
    for (int c = 0; c < Vars::size; ++c) {
        const double hq = 1e-7 * (1.0 + std::fabs(q[c]));
        Vars vp = vars, vm = vars;
        typename Vars::Q qp = q, qm = q;
        qp[c] += hq;
        qm[c] -= hq;
        vp.unpack(qp);
        vm.unpack(qm);
        Tensor2 mp, mm;
        pf(sigma, vp, mp);
        pf(sigma, vm, mm);
        for (int r = 0; r < 9; ++r)
            EXPECT_NEAR(Dq(r, c), (mp[r] - mm[r]) / (2 * hq), 1e-6 * (1.0 + std::fabs(Dq(r, c))))
                << what << " dm/dq (" << r << "," << c << ")";
    }
}

}  // namespace

// The cone at a stress with sigma_11 = -20, sigma_22 = -10, sigma_33 = -30,
// sigma_12 = 5 and k = 0.5 (p = 20, s = (0, 10, -10) with s_12 = 5), without
// and with a back stress, worked out by hand.
TEST(DruckerPragerYieldFunction, ValueAndGradientsAtHandWorkedStates) {
    const YF yf;
    const Tensor2 sigma = tensor({-20, 5, 0, 5, -10, 0, 0, 0, -30});
    Tensor2 n;
    elastoplastic::Vec<LinVars::size> g;
    constexpr int oa = LinVars::offset<LinearHardeningTensor_EV>(), ok = LinVars::offset<LinearHardeningScalar_EV>();

    LinVars plain = variables(Tensor2{}, 0.5);
    EXPECT_NEAR(yf(sigma, plain), std::sqrt(250.0) - 0.816496580928 * 0.5 * 20.0, 1e-12);
    yf.df_dsigma_ij(sigma, plain, n);
    const double c3k = 0.816496580928 / 3.0 * 0.5;
    expectTensorNear(n, tensor({c3k, 5 / std::sqrt(250.0), 0, 5 / std::sqrt(250.0), 10 / std::sqrt(250.0) + c3k, 0, 0,
                                0, -10 / std::sqrt(250.0) + c3k}),
                     1e-12, "n, alpha = 0");

    // alpha = (0.1, -0.05, -0.05): S = (-2, 11, -9) with S_12 = 5, |S| = 16, S:alpha = -0.3.
    LinVars shifted = variables(diag(0.1, -0.05, -0.05), 0.5);
    EXPECT_NEAR(yf(sigma, shifted), 16.0 - 0.816496580928 * 10.0, 1e-12);
    yf.df_dsigma_ij(sigma, shifted, n);
    expectTensorNear(n, tensor({(-2 - 0.1) / 16 + c3k, 5.0 / 16, 0, 5.0 / 16, (11 - 0.1) / 16 + c3k, 0, 0, 0,
                                (-9 - 0.1) / 16 + c3k}),
                     1e-12, "n, shifted axis");
    yf.df_dq(sigma, shifted, g);
    const Tensor2 dfda = tensor({2.5, -6.25, 0, -6.25, -13.75, 0, 0, 0, 11.25});  // -p S / |S|
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(g[oa + i], dfda[i], 1e-12) << "df/dalpha " << i;
    EXPECT_NEAR(g[ok], -0.816496580928 * 20.0, 1e-12);

    // On the axis (hydrostatic stress, alpha = 0): f = -c k p and no gradient,
    // the k term included; under hydrostatic tension f is positive.
    EXPECT_NEAR(yf(diag(-3, -3, -3), plain), -0.816496580928 * 0.5 * 3.0, 1e-15);
    yf.df_dsigma_ij(diag(-3, -3, -3), plain, n);
    expectTensorNear(n, Tensor2{}, 0.0, "n on the axis");
    EXPECT_GT(yf(diag(2, 2, 2), plain), 0.0);
    // The axis moves with the back stress: sigma = -q delta + q alpha lies on it.
    EXPECT_NEAR(yf(diag(-100 + 10, -100 - 5, -100 - 5), shifted), -0.816496580928 * 0.5 * 100.0, 1e-12);
}

TEST(DruckerPragerYieldFunction, GradientsAreTheDerivativesOfTheValue) {
    const YF yf;
    for (const State& st : states) {
        const LinVars vars = variables(st.alpha, st.k);
        Tensor2 n;
        elastoplastic::Vec<LinVars::size> g;
        yf.df_dsigma_ij(st.sigma, vars, n);
        yf.df_dq(st.sigma, vars, g);
        const double h = 1e-6 * elastoplastic::norm(st.sigma);
        for (int c = 0; c < 9; ++c) {
            Tensor2 sp = st.sigma, sm = st.sigma;
            sp[c] += h;
            sm[c] -= h;
            EXPECT_NEAR(n[c], (yf(sp, vars) - yf(sm, vars)) / (2 * h), 1e-7) << st.name << " df/dsigma " << c;
        }
        LinVars::Q q;
        vars.pack(q);
        for (int c = 0; c < LinVars::size; ++c) {
            LinVars vp = vars, vm = vars;
            LinVars::Q qp = q, qm = q;
            qp[c] += 1e-7;
            qm[c] -= 1e-7;
            vp.unpack(qp);
            vm.unpack(qm);
            EXPECT_NEAR(g[c], (yf(st.sigma, vp) - yf(st.sigma, vm)) / 2e-7, 1e-5 * (1.0 + std::fabs(g[c])))
                << st.name << " df/dq " << c;
        }
    }
}

TEST(DruckerPragerFlows, DirectionsAtHandWorkedStates) {
    const Tensor2 sigma = tensor({-20, 5, 0, 5, -10, 0, 0, 0, -30});
    const LinVars shifted = variables(diag(0.1, -0.05, -0.05), 0.5);
    Tensor2 m, n;
    // The associated direction is the yield gradient, k term included.
    DruckerPrager_PF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>()(sigma, shifted, m);
    YF().df_dsigma_ij(sigma, shifted, n);
    expectTensorNear(m, n, 0.0, "associated m");

    // sigma = (-2, -3, -4), alpha = 0: p = 3, s = (1, 0, -1), eta = sqrt(2) / 3;
    // with xi = 0.5 and kd = 1.2 the volumetric term is
    // (xi / 3)(sqrt(2/3) kd - eta) = 0.08473189605370658 off every diagonal entry.
    const LinVars plain = variables(Tensor2{}, 0.5);
    DruckerPragerNonAssociate_PF<LinearHardeningTensor_EV, LinearHardeningScalar_EV> nonAssociated(0.5, 1.2);
    nonAssociated(diag(-2, -3, -4), plain, m);
    const double term = 0.5 / 3.0 * (std::sqrt(2.0 / 3.0) * 1.2 - std::sqrt(2.0) / 3.0);
    EXPECT_NEAR(term, 0.08473189605370658, 1e-15);
    expectTensorNear(m, diag(1 / std::sqrt(2.0) - term, -term, -1 / std::sqrt(2.0) - term), 1e-15, "non-associated m");

    // On the critical ratio |s| / p = sqrt(2/3) kd the volumetric term vanishes.
    const double p = 100.0, ratio = std::sqrt(2.0 / 3.0) * 1.2, a = ratio * p / std::sqrt(2.0);
    nonAssociated(diag(-p + a, -p, -p - a), plain, m);
    expectTensorNear(m, diag(1 / std::sqrt(2.0), 0, -1 / std::sqrt(2.0)), 1e-12, "m at the critical ratio");

    // The deviatoric flow is the unit shifted deviator; on the axis every flow is zero.
    DruckerPragerDeviatoric_PF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>()(sigma, shifted, m);
    expectTensorNear(m, (1.0 / 16.0) * tensor({-2, 5, 0, 5, 11, 0, 0, 0, -9}), 1e-15, "deviatoric m");
    nonAssociated(diag(-7, -7, -7), plain, m);
    expectTensorNear(m, Tensor2{}, 0.0, "non-associated m on the axis");
}

TEST(DruckerPragerFlows, DerivativesAgreeWithFiniteDifferences) {
    for (const State& st : states) {
        const LinVars lin = variables(st.alpha, st.k);
        AFVars af(DPArmstrongFrederickTensor_EV(2e6, 50.0), LinearHardeningScalar_EV(100.0, st.k));
        af.get<DPArmstrongFrederickTensor_EV>().a = st.alpha;
        const std::string name = st.name;
        expectFlowDerivatives(DruckerPrager_PF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>(), lin,
                              st.sigma, "associated, " + name);
        expectFlowDerivatives(DruckerPrager_PF<DPArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>(), af,
                              st.sigma, "associated on the Armstrong-Frederick back stress, " + name);
        expectFlowDerivatives(DruckerPragerDeviatoric_PF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>(), lin,
                              st.sigma, "deviatoric, " + name);
        expectFlowDerivatives(
            DruckerPragerNonAssociate_PF<DPArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>(0.8, 1.1), af,
            st.sigma, "non-associated, " + name);
    }
}

// The dilatancy term enters the stress derivative with its factor xi: the
// volumetric rows differ from the deviatoric flow's by xi times d(eta)/dsigma / 3.
TEST(DruckerPragerFlows, DilatancyDerivativeScalesWithXi) {
    const State& st = states[0];
    const LinVars vars = variables(st.alpha, st.k);
    Tensor4 deviatoric, half, full;
    DruckerPragerDeviatoric_PF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>().dm_dsigma(st.sigma, vars,
                                                                                               deviatoric);
    DruckerPragerNonAssociate_PF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>(0.5, 1.0).dm_dsigma(st.sigma, vars,
                                                                                                          half);
    DruckerPragerNonAssociate_PF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>(1.0, 1.0).dm_dsigma(st.sigma, vars,
                                                                                                          full);
    for (int i = 0; i < 81; ++i)
        EXPECT_NEAR(full.a[i] - deviatoric.a[i], 2.0 * (half.a[i] - deviatoric.a[i]), 1e-15) << "entry " << i;
    EXPECT_GT(std::fabs(full(0, 0) - deviatoric(0, 0)), 1e-6);
}

// Duncan-Chang: E = K pa (|s3| / pa)^n with s3 the most compressive principal
// stress; the stress derivative of E(sigma):m against differences, on the
// compression meridian (where the Lode angle's own derivative is singular)
// and at a general stress.
TEST(DuncanChangElasticity, ModulusFollowsTheMostCompressiveStressAndItsDerivative) {
    const double K = 800.0, pa = 101325.0, n = 0.45, nu = 0.3;
    const DuncanChang_EL el(K, pa, n, nu, 1e12);
    const LinVars none = variables(Tensor2{}, 0.0);
    auto youngs = [&](const Tensor2& sigma) {
        Tensor4 E;
        el(sigma, none, E);
        return 2.0 * (1.0 + nu) * E(1, 1);  // 2 (1 + nu) G
    };
    for (double s3 : {50e3, 200e3, 800e3}) {
        EXPECT_NEAR(youngs(diag(-s3, -s3, -s3)), K * pa * std::pow(s3 / pa, n), 1e-9 * K * pa) << s3;
        // Triaxial compression with the axial stress the most compressive.
        EXPECT_NEAR(youngs(diag(-s3, -0.4 * s3, -0.4 * s3)), K * pa * std::pow(s3 / pa, n), 1e-6 * K * pa) << s3;
    }
    const Tensor2 m = tensor({0.6, 0.1, 0.0, 0.1, -0.2, 0.05, 0.0, 0.05, -0.1});
    for (const Tensor2& sigma : {diag(-300e3, -120e3, -120e3), tensor({-150e3, 20e3, -5e3, 20e3, -90e3, 12e3, -5e3,
                                                                          12e3, -240e3})}) {
        Tensor4 D;
        el.stiffnessDerivative(sigma, none, m, D);
        const double h = 1.0;
        for (int c = 0; c < 9; ++c) {
            Tensor2 sp = sigma, sm = sigma;
            sp[c] += h;
            sm[c] -= h;
            Tensor4 Ep, Em;
            el(sp, none, Ep);
            el(sm, none, Em);
            const Tensor2 fp = Ep * m, fm = Em * m;
            for (int r = 0; r < 9; ++r)
                EXPECT_NEAR(D(r, c), (fp[r] - fm[r]) / (2 * h), 1e-5 * (1.0 + std::fabs(D(r, c))))
                    << "d(E:m)/dsigma (" << r << "," << c << ")";
        }
    }
}
