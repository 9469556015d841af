// The pieces the elastoplastic materials are built from: invariants and their
// stress derivatives, the regularised factorisation, the von Mises yield
// function and flow, and the linear hardening variables, against their
// formulas and against finite differences.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "MaterialPoint.h"
#include "materials/elastoplastic/ClassicElastoplasticityGlobals.h"
#include "materials/elastoplastic/ReturnMapping.h"
#include "materials/elastoplastic/VonMisesLinearHardening.h"

using namespace testing_ep;
namespace CEG = ClassicElastoplasticityGlobals;

namespace {

Tensor2 tensor(std::initializer_list<double> v) {
    Tensor2 t;
    int i = 0;
    for (double x : v) t[i++] = x;
    return t;
}

// Central difference of a scalar function of a stress, entry by entry.
Tensor2 gradient(const std::function<double(const Tensor2&)>& f, const Tensor2& x, double h) {
    Tensor2 g;
    for (int i = 0; i < 9; ++i) {
        Tensor2 p = x, m = x;
        p[i] += h;
        m[i] -= h;
        g[i] = (f(p) - f(m)) / (2.0 * h);
    }
    return g;
}

const Tensor2 general = tensor({-120.0, 35.0, -12.0, 35.0, -60.0, 18.0, -12.0, 18.0, -20.0});

using Vars = MaterialInternalVariables<LinearHardeningTensor_EV, LinearHardeningScalar_EV>;

}  // namespace

TEST(ElastoplasticGlobals, InvariantsOfSimpleStates) {
    auto [p, q, theta] = CEG::getpqtheta(tensor({-100, 0, 0, 0, -100, 0, 0, 0, -100}));
    EXPECT_DOUBLE_EQ(p, 100.0);
    EXPECT_EQ(q, 0.0);
    EXPECT_EQ(theta, 0.0);
    std::tie(p, q, theta) = CEG::getpqtheta(tensor({1, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_NEAR(q, 1.0, 1e-15);
    EXPECT_NEAR(theta, 0.0, 1e-6);
    std::tie(p, q, theta) = CEG::getpqtheta(tensor({-1, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_NEAR(theta, 60.0, 1e-6);
    const auto [I1, J2, J3] = CEG::getI1J2J3(tensor({300, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_DOUBLE_EQ(I1, 300.0);
    EXPECT_NEAR(J2, 30000.0, 1e-9);                 // s = diag(200, -100, -100)
    EXPECT_NEAR(J3, 200.0 * 100.0 * 100.0, 1e-6);  // det s
    Tensor2 dq;
    CEG::dq_dsigma_ij(tensor({-5, 0, 0, 0, -5, 0, 0, 0, -5}), dq);
    expectTensorNear(dq, Tensor2{}, 0.0, "dq at a hydrostatic stress");
}

// dJ2, dJ3, dq and dtheta (in radians) of a general stress against central
// differences of J2, J3, q and theta.
TEST(ElastoplasticGlobals, InvariantDerivativesAgreeWithFiniteDifferences) {
    const double h = 1e-4;
    Tensor2 out;
    CEG::dJ2_dsigma_ij(general, out);
    expectTensorNear(out, gradient([](const Tensor2& s) { return std::get<1>(CEG::getI1J2J3(s)); }, general, h), 1e-6,
                     "dJ2");
    CEG::dJ3_dsigma_ij(general, out);
    // J3 = det(s) changes with the stress only through the deviator: the
    // difference of a general (non-symmetric) perturbation is compared on the
    // symmetric part.
    const Tensor2 g3 = gradient([](const Tensor2& s) { return std::get<2>(CEG::getI1J2J3(s)); }, general, h);
    expectTensorNear(out, g3, 1e-3, "dJ3");
    CEG::dq_dsigma_ij(general, out);
    expectTensorNear(out, gradient([](const Tensor2& s) { return std::get<1>(CEG::getpqtheta(s)); }, general, h), 1e-8,
                     "dq");
    CEG::dtheta_dsigma_ij(general, out);
    const double toRadians = 3.141592653589793 / 180.0;
    expectTensorNear(out,
                     gradient([&](const Tensor2& s) { return std::get<2>(CEG::getpqtheta(s)) * toRadians; }, general, h),
                     1e-8, "dtheta");
    // On a meridian (uniaxial tension of the deviator) the angle has no derivative.
    CEG::dtheta_dsigma_ij(tensor({1, 0, 0, 0, 0, 0, 0, 0, 0}), out);
    expectTensorNear(out, Tensor2{}, 0.0, "dtheta on a meridian");
}

// The shifts of the regularised factorisation: none for a regular matrix,
// one for an isotropic stiffness (singular on the antisymmetric tensors) of
// E = 1e5, two for E = 1, four for the zero matrix (determinant of the
// shifted diagonal then above the threshold), and failure when the
// determinant stays negative.
TEST(ElastoplasticGlobals, RegularisedFactorisationShiftsAsTheRuleSays) {
    Tensor4 A = elastoplastic::identity<9>();
    Tensor4 inverse;
    EXPECT_EQ(CEG::regularisedInverse(A, inverse), 0);
    Tensor4 E1;
    elastoplastic::isotropicStiffness(1e5 * 0.3 / (1.3 * 0.4), 1e5 / 2.6, E1);
    EXPECT_EQ(CEG::regularisedInverse(E1, inverse), 1);
    const Tensor4 product = E1 * inverse;
    // On symmetric tensors the inverse is the compliance.
    Tensor2 unit = tensor({1e-3, 0, 0, 0, 0, 0, 0, 0, 0});
    expectTensorNear(inverse * (E1 * unit), unit, 1e-9, "compliance of a symmetric strain");
    (void)product;
    Tensor4 E2;
    elastoplastic::isotropicStiffness(0.4, 0.4, E2);  // E = 1, nu = 0.25
    EXPECT_EQ(CEG::regularisedInverse(E2, inverse), 2);
    EXPECT_EQ(CEG::regularisedInverse(Tensor4{}, inverse), 4);
    const double diagonal = std::exp(-15.0) + std::exp(-10.0) + std::exp(-5.0) + 1.0;
    EXPECT_NEAR(inverse(0, 0), 1.0 / diagonal, 1e-12);
    Tensor4 negative = elastoplastic::identity<9>();
    negative(0, 0) = -1e9;
    inverse(3, 3) = 42.0;
    EXPECT_EQ(CEG::regularisedInverse(negative, inverse), -1);
    EXPECT_EQ(inverse(3, 3), 42.0);
}

// The regularised inverse of a fourth-order tensor through its 9x9 form.
// An isotropic stiffness lambda d_ij d_kl + G (d_ik d_jl + d_il d_jk) has
// the eigenvalues 3K = 3 lambda + 2G on the volumetric direction, 2G on the
// five symmetric deviatoric ones and 0 on the three antisymmetric ones; its
// form shifted by s on the diagonal has the inverse
//   V / (3K + s) + (I_sym - V) / (2G + s) + I_skew / s,
// V = d_ij d_kl / 3, I_sym and I_skew the symmetric and antisymmetric halves
// of d_ik d_jl. E = 1e5, nu = 0.3 (3K = 250000, 2G = 76923): its determinant
// after the shift e^-15 is 2.5e5 (2G)^5 e^-45 = 1.9e10, one shift; E = 1,
// nu = 0.25 (3K = 2, 2G = 0.8): after e^-15 it is 1.9e-20, below machine
// epsilon, after e^-15 + e^-10 it is 6.3e-14, two shifts. The zero tensor
// takes four, d_ik d_jl over their sum; a tensor that six shifts leave
// singular (a determinant held negative) leaves the output untouched.
TEST(ElastoplasticGlobals, Inverse4thTensorIsTheInverseOfTheShiftedNineByNineForm) {
    const struct {
        const char* what;
        double E, nu, shift;
    } cases[] = {
        {"E = 100000, nu = 0.3: one shift", 1e5, 0.3, std::exp(-15.0)},
        {"E = 1, nu = 0.25: two shifts", 1.0, 0.25, std::exp(-15.0) + std::exp(-10.0)},
    };
    auto d = [](int a, int b) { return a == b ? 1.0 : 0.0; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const double G = c.E / (2.0 * (1.0 + c.nu)), lambda = c.E * c.nu / ((1.0 + c.nu) * (1.0 - 2.0 * c.nu));
        Tensor4 E, inverse;
        elastoplastic::isotropicStiffness(lambda, G, E);
        ASSERT_TRUE(CEG::inverse4thTensor(E, inverse));
        const double s = c.shift, volumetric = 1.0 / (3.0 * lambda + 2.0 * G + s), deviatoric = 1.0 / (2.0 * G + s);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k)
                    for (int l = 0; l < 3; ++l) {
                        const double V = d(i, j) * d(k, l) / 3.0;
                        const double sym = 0.5 * (d(i, k) * d(j, l) + d(i, l) * d(j, k));
                        const double skew = 0.5 * (d(i, k) * d(j, l) - d(i, l) * d(j, k));
                        const double expected = volumetric * V + deviatoric * (sym - V) + skew / s;
                        // The form's condition, (3K + s) / s, times the
                        // rounding of its largest inverse entry 1 / s.
                        const double tol = 1e-16 * (3.0 * lambda + 2.0 * G) / s / s;
                        EXPECT_NEAR(inverse(3 * i + j, 3 * k + l), expected, tol) << i << j << k << l;
                    }
    }
    Tensor4 inverse;
    ASSERT_TRUE(CEG::inverse4thTensor(Tensor4{}, inverse));
    const double sum = std::exp(-15.0) + std::exp(-10.0) + std::exp(-5.0) + 1.0;
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c) EXPECT_NEAR(inverse(r, c), r == c ? 1.0 / sum : 0.0, 1e-15) << r << ", " << c;
    Tensor4 negative = elastoplastic::identity<9>();
    negative(0, 0) = -1e9;
    inverse(3, 3) = 42.0;
    EXPECT_FALSE(CEG::inverse4thTensor(negative, inverse));
    EXPECT_EQ(inverse(3, 3), 42.0);
}

// printTensor4 writes the name, " = [ ", the 81 entries with l running
// fastest, each followed by a blank, and "]" with the end of the line.
TEST(ElastoplasticGlobals, PrintTensor4ListsTheEntriesWithTheLastIndexRunningFastest) {
    Tensor4 C;
    std::string expected = "C = [ ";
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                for (int l = 0; l < 3; ++l) {
                    C(3 * i + j, 3 * k + l) = 1000 * i + 100 * j + 10 * k + l + 0.5;
                    expected += std::to_string(1000 * i + 100 * j + 10 * k + l) + ".5 ";
                }
    testing::internal::CaptureStdout();
    CEG::printTensor4("C", C);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected + "]\n");
}

// The von Mises pieces at the states the formulas single out, and every
// derivative against central differences at a general state with hardening.
TEST(VonMisesComponents, ValuesAndDerivatives) {
    VonMises_YF<LinearHardeningTensor_EV, LinearHardeningScalar_EV> yf;
    VonMises_PF<LinearHardeningTensor_EV, LinearHardeningScalar_EV> pf;
    Vars vars(LinearHardeningTensor_EV(2.0), LinearHardeningScalar_EV(3.0, 1.0));
    Tensor2 n, m;

    // Hydrostatic stress: f = -c k, zero gradient and flow.
    EXPECT_DOUBLE_EQ(yf(tensor({-100, 0, 0, 0, -100, 0, 0, 0, -100}), vars), -0.816496580928);
    yf.df_dsigma_ij(tensor({-100, 0, 0, 0, -100, 0, 0, 0, -100}), vars, n);
    expectTensorNear(n, Tensor2{}, 0.0, "n at a hydrostatic stress");
    // Uniaxial 300 with k = 300: f = sqrt(60000) - 300 c, which the rounded c leaves at -8.2e-11.
    vars.get<LinearHardeningScalar_EV>().a = 300.0;
    EXPECT_NEAR(yf(tensor({300, 0, 0, 0, 0, 0, 0, 0, 0}), vars), std::sqrt(60000.0) - 300.0 * 0.816496580928, 1e-12);
    EXPECT_NEAR(yf(tensor({300, 0, 0, 0, 0, 0, 0, 0, 0}), vars), -8.2e-11, 1e-12);

    // A general state: alpha deviatoric, k > 0.
    vars.get<LinearHardeningTensor_EV>().a = tensor({10, 4, -2, 4, -6, 1, -2, 1, -4});
    vars.get<LinearHardeningScalar_EV>().a = 50.0;
    const double h = 1e-5;
    yf.df_dsigma_ij(general, vars, n);
    expectTensorNear(n, gradient([&](const Tensor2& s) { return yf(s, vars); }, general, h), 1e-8, "df/dsigma");
    elastoplastic::Vec<Vars::size> g;
    yf.df_dq(general, vars, g);
    constexpr int oa = Vars::offset<LinearHardeningTensor_EV>(), ok = Vars::offset<LinearHardeningScalar_EV>();
    EXPECT_EQ(ok, 0);   // the scalar first, then the back stress
    EXPECT_EQ(oa, 1);
    EXPECT_DOUBLE_EQ(g[ok], -0.816496580928);
    Tensor2 alpha = vars.get<LinearHardeningTensor_EV>().a;
    const Tensor2 dfda = gradient(
        [&](const Tensor2& a) {
            Vars v = vars;
            v.get<LinearHardeningTensor_EV>().a = a;
            return yf(general, v);
        },
        alpha, h);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(g[oa + i], dfda[i], 1e-8) << "df/dalpha " << i;

    // dm/dsigma and dm/dalpha, column by column.
    Tensor4 D;
    elastoplastic::Mat<9, Vars::size> Dq;
    pf.dm_dsigma(general, vars, D);
    pf.dm_dq(general, vars, Dq);
    for (int c = 0; c < 9; ++c) {
        Tensor2 sp = general, sm = general, mp, mm;
        sp[c] += h;
        sm[c] -= h;
        pf(sp, vars, mp);
        pf(sm, vars, mm);
        for (int r = 0; r < 9; ++r) EXPECT_NEAR(D(r, c), (mp[r] - mm[r]) / (2 * h), 1e-8) << "dm/dsigma " << r << c;
        Vars vp = vars, vm = vars;
        vp.get<LinearHardeningTensor_EV>().a[c] += h;
        vm.get<LinearHardeningTensor_EV>().a[c] -= h;
        pf(general, vp, mp);
        pf(general, vm, mm);
        for (int r = 0; r < 9; ++r) EXPECT_NEAR(Dq(r, oa + c), (mp[r] - mm[r]) / (2 * h), 1e-8) << "dm/dalpha";
    }
    for (int r = 0; r < 9; ++r) EXPECT_EQ(Dq(r, ok), 0.0);  // m does not depend on k
    // With a deviatoric alpha both contract to zero with s - alpha.
    pf(general, vars, m);
    const Tensor2 dm_along = D * m;
    expectTensorNear(dm_along, Tensor2{}, 1e-12, "dm/dsigma : (s - alpha)");
}

// The two linear hardening rates and their derivatives: the formulas at the
// directions the Part singles out, and the rate Jacobian against differences.
TEST(LinearHardeningVariables, RatesAndTheirDerivatives) {
    Vars vars(LinearHardeningTensor_EV(2.0), LinearHardeningScalar_EV(3.0, 7.0));
    const LinearHardeningScalar_EV& k = vars.get<LinearHardeningScalar_EV>();
    const LinearHardeningTensor_EV& alpha = vars.get<LinearHardeningTensor_EV>();
    EXPECT_EQ(k.getValue(), 7.0);
    EXPECT_EQ(k.getCommittedValue(), 7.0);
    const Tensor2 uniaxial = tensor({1, 0, 0, 0, -0.5, 0, 0, 0, -0.5});
    EXPECT_NEAR(k.getDerivative(uniaxial, general, vars), 3.0, 1e-15);
    expectTensorNear(alpha.getDerivative(uniaxial, general, vars), 2.0 * uniaxial, 1e-15, "H m for a deviatoric m");
    const Tensor2 spherical = tensor({0.5, 0, 0, 0, 0.5, 0, 0, 0, 0.5});
    expectTensorNear(alpha.getDerivative(spherical, general, vars), Tensor2{}, 1e-15, "spherical m");
    EXPECT_NEAR(k.getDerivative(spherical, general, vars), 3.0 * std::sqrt(2.0) * 0.5, 1e-14);
    EXPECT_EQ(k.getDerivative(Tensor2{}, general, vars), 0.0);

    // dh/dm against differences of the rates in m.
    const Tensor2 m = tensor({0.3, 0.2, -0.1, 0.2, -0.5, 0.4, -0.1, 0.4, 0.2});
    elastoplastic::Mat<1, 9> dk, dks;
    elastoplastic::Mat<1, Vars::size> dkq;
    k.rateJacobian(m, general, vars, dk, dks, dkq);
    elastoplastic::Mat<9, 9> da, das;
    elastoplastic::Mat<9, Vars::size> daq;
    alpha.rateJacobian(m, general, vars, da, das, daq);
    const double h = 1e-6;
    for (int c = 0; c < 9; ++c) {
        Tensor2 mp = m, mm = m;
        mp[c] += h;
        mm[c] -= h;
        EXPECT_NEAR(dk(0, c), (k.getDerivative(mp, general, vars) - k.getDerivative(mm, general, vars)) / (2 * h), 1e-8);
        const Tensor2 d = (1.0 / (2 * h)) * (alpha.getDerivative(mp, general, vars) - alpha.getDerivative(mm, general, vars));
        for (int r = 0; r < 9; ++r) EXPECT_NEAR(da(r, c), d[r], 1e-8);
    }
    // Through a given dm/dsigma: identity gives H (I - delta (x) delta / 3).
    elastoplastic::Mat<Vars::size, 9> dh_ds;
    elastoplastic::Mat<Vars::size, Vars::size> dh_dq;
    vars.rateJacobian(uniaxial, elastoplastic::identity<9>(), {}, general, dh_ds, dh_dq);
    constexpr int oa = Vars::offset<LinearHardeningTensor_EV>();
    const Tensor4 P = elastoplastic::deviatoricProjector();
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c) EXPECT_NEAR(dh_ds(oa + r, c), 2.0 * P(r, c), 1e-15);
    for (int c = 0; c < 9; ++c) EXPECT_NEAR(dh_ds(0, c), 2.0 / 3.0 * 3.0 * uniaxial[c], 1e-15);  // (2/3) H m / 1

    // Free energy: what the hardening stores, H e^2 / 2 of the equivalent
    // plastic strain e = (k - k0) / H. With H = 10 and k from 2 to 3: from a
    // start k0 = 0, e from 0.2 to 0.3, (9 - 4) / 20 = 0.25; from k0 = 2 (the
    // initial size's work is no hardening), e from 0 to 0.1, 0.05.
    struct Case {
        double k0, kc, k, stored;
    };
    for (const Case c : {Case{0.0, 2.0, 3.0, 0.25}, Case{2.0, 2.0, 3.0, 0.05}, Case{2.0, 3.0, 2.5, -0.0375}}) {
        LinearHardeningScalar_EV radius(10.0, c.k0);
        radius.a = c.kc;
        radius.commit();
        radius.a = c.k;
        EXPECT_DOUBLE_EQ(radius.freeEnergyIncrement(), c.stored) << c.k0 << " " << c.kc << " " << c.k;
    }
}

// The yield-crossing search of the explicit methods: the fraction where the
// straight stress path meets the surface (uniaxial from 0 to 2 k: one half),
// and -1 (no crossing), not the end of the process, when both ends lie on
// the same side.
TEST(ReturnMappingEngine, CrossingSearchFindsTheFractionOrSaysThereIsNone) {
    const LinearIsotropic3D_EL el(200e3, 0.3);
    const VonMises_YF<LinearHardeningTensor_EV, LinearHardeningScalar_EV> yf;
    const VonMises_PF<LinearHardeningTensor_EV, LinearHardeningScalar_EV> pf;
    Vars vars(LinearHardeningTensor_EV(0.0), LinearHardeningScalar_EV(0.0, 100.0));
    elastoplastic::ComponentModel<LinearIsotropic3D_EL, decltype(yf), decltype(pf), Vars> model{el, yf, pf, vars};
    const IntegrationSettings settings;
    const elastoplastic::ReturnMappingPolicy policy;
    elastoplastic::IntegrationReport report;
    elastoplastic::ReturnMapping engine(model, settings, policy, report);
    EXPECT_NEAR(engine.crossing(Tensor2{}, tensor({200, 0, 0, 0, 0, 0, 0, 0, 0})), 0.5, 1e-6);
    EXPECT_NEAR(engine.crossing(tensor({50, 0, 0, 0, 0, 0, 0, 0, 0}), tensor({150, 0, 0, 0, 0, 0, 0, 0, 0})), 0.5, 1e-6);
    EXPECT_EQ(engine.crossing(Tensor2{}, tensor({50, 0, 0, 0, 0, 0, 0, 0, 0})), -1.0);
    EXPECT_EQ(engine.crossing(tensor({300, 0, 0, 0, 0, 0, 0, 0, 0}), tensor({400, 0, 0, 0, 0, 0, 0, 0, 0})), -1.0);
}
