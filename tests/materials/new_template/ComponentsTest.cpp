// The components of the component-assembled material: formulas at hand-
// computed points, and every derivative against central differences of the
// quantity it differentiates.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "materials/new_template/SanisandComponents.h"
#include "materials/new_template/SoilComponents.h"
#include "materials/new_template/VonMisesComponents.h"

using namespace new_template;

namespace {

// Row-major storage: entry (i, j) sits at 3 (i - 1) + (j - 1), so 23 is t[5] and 32 is t[7]. Both
// halves have to be filled, because contractions run over all nine entries and count a shear pair
// twice.
Tensor2 sym(double a11, double a22, double a33, double a12, double a13, double a23) {
    Tensor2 t{};
    t[0] = a11;
    t[4] = a22;
    t[8] = a33;
    t[1] = t[3] = a12;
    t[2] = t[6] = a13;
    t[5] = t[7] = a23;
    return t;
}

// One material's parts at one state.
struct PartsAtState {
    std::string name;
    // Not constant during a test: the checks by internal variables write perturbed values into it
    // and put the old ones back.
    MaterialParameter store;
    std::shared_ptr<ElasticState> el;
    std::shared_ptr<YieldFunction> yf;
    std::shared_ptr<PlasticFlow> pf;
    std::vector<std::shared_ptr<ScalarEvolution>> sl;
    std::vector<std::shared_ptr<TensorEvolution>> tl;
    Tensor2 sigma, eps;
};

// The parts find their data by position, counted from 1. In the yield functions a pair such as (0,
// 4) means material constant 4, (1, 1) internal scalar 1, (2, 1) internal tensor 1, and (-1, 0)
// stands for no back stress. Reordering an array c therefore means renumbering the constructor
// arguments next to it.
std::vector<PartsAtState> setups() {
    std::vector<PartsAtState> out;
    // Compression is negative, so p = 350 / 3 = 116.7. The six components all differ and none is
    // zero, so that a mixed-up index changes the result.
    const Tensor2 sigma = sym(-150, -80, -120, 30, -12, 18);
    const Tensor2 eps = sym(-1e-3, -4e-4, -6e-4, 2e-4, 0, 1e-4);
    // Both back stresses have zero trace: 8 - 5 - 3 = 0 and 0.05 - 0.02 - 0.03 = 0. The first is
    // in stress units for von Mises, the second a ratio that the cones multiply by p.
    const Tensor2 alpha = sym(8, -5, -3, 4, 2, -1);
    const Tensor2 alphaRatio = sym(0.05, -0.02, -0.03, 0.01, 0.02, -0.01);
    {
        const double c[] = {1, 2e5, 0.3, 60, 400};
        // The state need not lie on the yield surface: q is about 88.3 here against a radius of
        // 70. Derivatives are compared with differences of the same function, which works at any
        // smooth point.
        const double k = 70;
        out.push_back({"von Mises, isotropic", MaterialParameter(c, 5, &k, 1, nullptr, 0),
                       std::make_shared<Isotropic_Elastic>(2, 3), std::make_shared<VM_YF>(1, 1, -1, 0),
                       std::make_shared<VM_PF>(0, 4), {std::make_shared<Linear_Eeq>(5)}, {}, sigma, eps});
    }
    {
        const double c[] = {1, 2e5, 0.3, 60, 400, 30};
        out.push_back({"von Mises, Armstrong-Frederick", MaterialParameter(c, 6, nullptr, 0, &alpha, 1),
                       std::make_shared<Isotropic_Elastic>(2, 3), std::make_shared<VM_YF>(0, 4, 2, 1),
                       std::make_shared<VM_PF>(2, 1), {}, {std::make_shared<AF_Eij>(5, 6, 1)}, sigma, eps});
    }
    {
        const double c[] = {1, 2e5, 0.3, 60, 400};
        out.push_back({"von Mises, linear kinematic", MaterialParameter(c, 5, nullptr, 0, &alpha, 1),
                       std::make_shared<Isotropic_Elastic>(2, 3), std::make_shared<VM_YF>(0, 4, 2, 1),
                       std::make_shared<VM_PF>(2, 1), {}, {std::make_shared<Linear_Eij>(5)}, sigma, eps});
    }
    {
        // The yield function takes its slope from constant 4 (0.9) and the flow from constant 7
        // (0.4); this difference is what makes the set non-associated.
        const double c[] = {1, 2e5, 0.3, 0.9, 400, 30, 0.4};
        out.push_back({"Drucker-Prager, back stress, non-associated", MaterialParameter(c, 7, nullptr, 0, &alphaRatio, 1),
                       std::make_shared<Isotropic_Elastic>(2, 3), std::make_shared<DP_YF>(0, 4, 2, 1),
                       std::make_shared<DP_PF>(0, 7, 2, 1), {}, {std::make_shared<AF_Eij>(5, 6, 1)}, sigma, eps});
    }
    {
        // Constant 5 is read by the elasticity as well as by the hardening law. The values need
        // not describe a real soil, since derivative and difference both use the same ones.
        const double c[] = {1, 2e5, 0.3, 0.9, 400};
        const double M = 0.8;
        out.push_back({"Drucker-Prager, isotropic", MaterialParameter(c, 5, &M, 1, nullptr, 0),
                       std::make_shared<PressureDependent_Elastic>(2, 3, 4, 5, 5), std::make_shared<DP_YF>(1, 1, -1, 0),
                       std::make_shared<DP_PF>(1, 1, -1, 0), {std::make_shared<Linear_Eeq>(5)}, {}, sigma, eps});
    }
    {
        const double c[] = {1, 0.8, 1.2, 0.2, 0.04, 0.3, 10};
        // p = 116.7 lies above pc / 2 = 80, where the rate of pc vanishes, so the derivatives of
        // that rate are tested away from its zero.
        const double pc = 160;
        out.push_back({"Cam-Clay", MaterialParameter(c, 7, &pc, 1, nullptr, 0),
                       std::make_shared<elnp_Elastic>(5, 6, 7, 2), std::make_shared<CC_YF>(0, 3, 1, 1),
                       std::make_shared<CC_PF>(0, 3, 1, 1), {std::make_shared<CC_Ev>(3, 4, 5, 2, 1)}, {}, sigma, eps});
    }
    {
        // SANISAND 2008 near its cap (p0 a little above p), one internal tensor.
        const double c[] = {1, 0.8, 125, 150, 100, 0.01, 1.24, 0.712, 0.019, 0.7, 0.934, 0.2,
                            7.05, 0.968, 1.1, 0.704, 3.5, 5500, 0.5, 0.1, 2.0, 600, 4};
        // p / p0 = 116.7 / 130 = 0.90, inside the cap but close enough for its term to count.
        const double p0 = 130;
        out.push_back({"SANISAND 2008", MaterialParameter(c, 23, &p0, 1, &alphaRatio, 1),
                       std::make_shared<SANISAND_Elastic>(3, 4, 5, 6, 2), std::make_shared<SANISAND_YF>(0, 12, 1, 1, 2, 1),
                       std::make_shared<DP_PF>(0, 12, 2, 1), {std::make_shared<SANISAND_p0_bar>(2, 5, 7, 18, 19, 20, 4, 1, 1)},
                       {std::make_shared<SANISAND_alpha_Eij>(2, 11, 9, 10, 5, 7, 8, 15, 13, 14, 3, 12, 1)}, sigma, eps});
    }
    return out;
}

// Central differences of a vector function of nine values.
template <int R>
void differences(const std::function<elastoplastic::Vec<R>(const Tensor2&)>& f, const Tensor2& x, double h,
                 Mat<R, 9>& D) {
    // Each of the nine entries moves alone, 12 without 21, so the perturbed tensor is not
    // symmetric. The analytic derivatives must therefore treat the nine components as independent.
    // Pass j fills column j: rows are components of f, columns those of x.
    for (int j = 0; j < 9; ++j) {
        Tensor2 up = x, down = x;
        up[j] += h;
        down[j] -= h;
        const auto a = f(up), b = f(down);
        for (int i = 0; i < R; ++i) D(i, j) = (a[i] - b[i]) / (2.0 * h);
    }
}

template <int R, int C>
void expectClose(const Mat<R, C>& A, const Mat<R, C>& B, double tol, const std::string& what) {
    // The tolerance follows the largest entry of B, the reference, so small entries are not held
    // to their own relative precision. The absolute 1e-9 covers a B of zeros, as for a stiffness
    // that does not depend on stress.
    double scale = 0.0;
    for (double v : B.a) scale = std::max(scale, std::fabs(v));
    for (int i = 0; i < R; ++i)
        for (int j = 0; j < C; ++j)
            EXPECT_NEAR(A(i, j), B(i, j), tol * scale + 1e-9) << what << " (" << i << "," << j << ")";
}

using V1 = elastoplastic::Vec<1>;

}  // namespace

TEST(NewTemplateComponents, DerivativesMatchFiniteDifferences) {
    // By reference, since the checks below change the store of this very element and restore it.
    for (PartsAtState& s : setups()) {
        SCOPED_TRACE(s.name);
        std::ostringstream why;
        // The && stops at the first part that refuses. A failed ASSERT leaves the whole test, so
        // the setups after it are not run.
        ASSERT_TRUE(s.el->check(s.store, why) && s.yf->check(s.store, why) && s.pf->check(s.store, why)) << why.str();
        // The error of a central difference falls with h squared, while rounding grows as 1 / h:
        // about 1e-16 * 100 / 1e-4 = 1e-10 here, well below the tolerance of 1e-6.
        const double h = 1e-4;  // stresses of order 100
        // Yield function by the stress.
        {
            Tensor2 n;
            s.yf->StressDerivative(s.sigma, s.store, n);
            Mat<1, 9> A, B;
            for (int j = 0; j < 9; ++j) A(0, j) = n[j];
            differences<1>([&](const Tensor2& x) { return V1{{s.yf->YieldFunctionValue(x, s.store)}}; }, s.sigma, h, B);
            expectClose(A, B, 1e-6, "df/dsigma");
        }
        // Flow by the stress.
        {
            Tensor4 A;
            s.pf->Dm_Ds(s.sigma, s.eps, s.store, A);
            Tensor4 B;
            differences<9>([&](const Tensor2& x) { Tensor2 m; s.pf->PlasticFlowTensor(x, s.eps, s.store, m); return m; },
                           s.sigma, h, B);
            expectClose(A, B, 1e-6, "dm/dsigma");
        }
        // Elastic stiffness times a fixed m, by the stress.
        {
            // An arbitrary direction that stays fixed while the stress moves. The differences then
            // hold the change of the stiffness alone, without a share from the change of the flow,
            // which the check above covers.
            const Tensor2 m = sym(0.3, -0.1, 0.5, 0.2, -0.4, 0.1);
            Tensor4 A, B;
            s.el->stiffnessDerivative(s.sigma, s.eps, m, s.store, A);
            differences<9>([&](const Tensor2& x) { Tensor4 E; s.el->getElasticStiffness(x, s.eps, s.store, E); return E * m; },
                           s.sigma, h, B);
            expectClose(A, B, 1e-6, "d(E:m)/dsigma");
        }
        // Laws by the stress.
        for (auto& law : s.sl) {
            Tensor2 d;
            // The law gets the flow rule along with the stress. Whatever the stress does to H
            // through the flow direction is in the differences too, so DH_Ds has to include it.
            law->DH_Ds(*s.pf, s.sigma, s.eps, s.store, d);
            Mat<1, 9> A, B;
            for (int j = 0; j < 9; ++j) A(0, j) = d[j];
            differences<1>([&](const Tensor2& x) { return V1{{law->H(*s.pf, x, s.eps, s.store)}}; }, s.sigma, h, B);
            expectClose(A, B, 1e-6, "dH/dsigma");
        }
        for (auto& law : s.tl) {
            Tensor4 A, B;
            law->DHij_Ds(*s.pf, s.sigma, s.eps, s.store, A);
            differences<9>([&](const Tensor2& x) { Tensor2 r; law->Hij(*s.pf, x, s.eps, s.store, r); return r; }, s.sigma,
                           h, B);
            expectClose(A, B, 1e-6, "dh/dsigma");
        }
        // Everything by the internal scalar.
        if (s.store.getNum_Internal_Scalar() == 1) {
            // The step scales with the value, 1.6e-4 for pc = 160, and does not fall below 1e-6,
            // which is what M = 0.8 gets.
            const double q = s.store.getInternal_Scalar(0), dq = 1e-6 * std::max(1.0, std::fabs(q));
            // Evaluates g with the scalar set to v, then restores q, because the checks that
            // follow read the store at the original state. The result is held by value, so it
            // outlives the restoring.
            auto at = [&](double v, auto&& g) {
                s.store.setInternal_Scalar(0, v);
                auto r = g();
                s.store.setInternal_Scalar(0, q);
                return r;
            };
            auto fd = [&](auto&& g) {
                auto a = at(q + dq, g), b = at(q - dq, g);
                return std::make_pair(a, b);
            };
            {
                auto [a, b] = fd([&] { return s.yf->YieldFunctionValue(s.sigma, s.store); });
                // The parts count internal variables from 1 and the store from 0: position 1 here
                // is the scalar that getInternal_Scalar(0) returned.
                EXPECT_NEAR(s.yf->InScalarDerivative(s.sigma, s.store, 1), (a - b) / (2 * dq), 1e-6 * (std::fabs(a) + 1)) << "df/dq";
            }
            {
                Tensor2 d;
                s.pf->Dm_Diso(s.sigma, s.eps, s.store, d);
                auto [a, b] = fd([&] { Tensor2 m; s.pf->PlasticFlowTensor(s.sigma, s.eps, s.store, m); return m; });
                for (int i = 0; i < 9; ++i) EXPECT_NEAR(d[i], (a[i] - b[i]) / (2 * dq), 1e-6 * (std::fabs(d[i]) + 1)) << "dm/dq " << i;
            }
            for (auto& law : s.sl) {
                auto [a, b] = fd([&] { return law->H(*s.pf, s.sigma, s.eps, s.store); });
                const double d = law->DH_Diso(*s.pf, s.sigma, s.eps, s.store);
                // The term |a| / q allows for rounding in a large rate H. It needs q > 0, which
                // the setups meet with 70, 0.8, 160 and 130.
                EXPECT_NEAR(d, (a - b) / (2 * dq), 1e-6 * (std::fabs(d) + std::fabs(a) / q + 1)) << "dH/dq";
            }
        }
        // Everything by internal tensor 1.
        if (s.store.getNum_Internal_Tensor() == 1) {
            // This has to be a copy: byAlpha overwrites the slot in the store and restores it from
            // here.
            const Tensor2 alpha = s.store.getInternal_Tensor(0);
            // 8e-7 for the back stress with largest entry 8, and 1e-7 for the ratio. With steps
            // this small rounding weighs more than in the stress checks, hence the tolerance of
            // 1e-5 below instead of 1e-6.
            const double ha = 1e-7 * std::max(1.0, elastoplastic::maxAbs(alpha));
            auto byAlpha = [&](auto&& g, const Tensor2& x) {
                s.store.setInternal_Tensor(0, x);
                auto r = g();
                s.store.setInternal_Tensor(0, alpha);
                return r;
            };
            {
                Tensor2 d;
                s.yf->InTensorDerivative(s.sigma, s.store, 1, d);
                Mat<1, 9> A, B;
                for (int j = 0; j < 9; ++j) A(0, j) = d[j];
                differences<1>([&](const Tensor2& x) { return byAlpha([&] { return V1{{s.yf->YieldFunctionValue(s.sigma, s.store)}}; }, x); },
                               alpha, ha, B);
                expectClose(A, B, 1e-5, "df/dalpha");
            }
            {
                Tensor4 A, B;
                s.pf->Dm_Dkin(s.sigma, s.eps, s.store, 1, A);
                // x is now the internal tensor; the stress stays at s.sigma throughout.
                differences<9>([&](const Tensor2& x) {
                    return byAlpha([&] { Tensor2 m; s.pf->PlasticFlowTensor(s.sigma, s.eps, s.store, m); return m; }, x);
                }, alpha, ha, B);
                expectClose(A, B, 1e-5, "dm/dalpha");
            }
            for (auto& law : s.tl) {
                Tensor4 A, B;
                law->DHij_Dkin(*s.pf, s.sigma, s.eps, s.store, 1, A);
                differences<9>([&](const Tensor2& x) {
                    return byAlpha([&] { Tensor2 r; law->Hij(*s.pf, s.sigma, s.eps, s.store, r); return r; }, x);
                }, alpha, ha, B);
                expectClose(A, B, 1e-5, "dh/dalpha");
            }
        }
    }
}

// Values at points computed by hand.
TEST(NewTemplateComponents, FormulasAtHandComputedPoints) {
    // E = 200, nu = 0.25: lambda = 80, 2G = 160.
    {
        const double c[] = {1, 200, 0.25};
        const MaterialParameter s(c, 3, nullptr, 0, nullptr, 0);
        Tensor4 E;
        Isotropic_Elastic(2, 3).getElasticStiffness({}, {}, s, E);
        // E_1111 = lambda + 2G = 80 + 160.
        EXPECT_DOUBLE_EQ(E(0, 0), 240.0);
        EXPECT_DOUBLE_EQ(E(0, 4), 80.0);
        // The shear stiffness 2G = 160 is shared by 1212 and 1221, G = 80 each, as the strain
        // enters through both e12 and e21.
        EXPECT_DOUBLE_EQ(E(1, 1), 80.0);  // 1212
        EXPECT_DOUBLE_EQ(E(1, 3), 80.0);  // 1221
        EXPECT_DOUBLE_EQ(E(1, 2), 0.0);   // 1213
    }
    // Von Mises: k = 100 and a uniaxial 100 lie on the surface; the
    // isotropic law's rate with a = 300 is 100 sqrt(6).
    {
        const double c[] = {1, 200, 0.25, 100, 300};
        const MaterialParameter s(c, 5, nullptr, 0, nullptr, 0);
        const Tensor2 sigma = sym(100, 0, 0, 0, 0, 0);
        EXPECT_NEAR(VM_YF(0, 4, -1, 0).YieldFunctionValue(sigma, s), 0.0, 1e-9);
        // The flow direction has unit norm, so the equivalent plastic strain rate is sqrt(2/3) =
        // 0.8165, and 300 * 0.8165 = 244.95 = 100 sqrt(6).
        EXPECT_NEAR(Linear_Eeq(5).H(VM_PF(), sigma, {}, s), 100.0 * std::sqrt(6.0), 1e-9);
    }
    // Cam-Clay: zero at p = 0 and p = p0, the top of the ellipse at q = M p0 / 2;
    // the p0 rate vanishes at p = p0 / 2; the elasticity's bulk modulus is
    // (1 + e0) p / kappa at zero strain.
    {
        const double c[] = {1, 0.8, 1.2, 0.2, 0.04, 0.0, 10};
        const double pc = 160;
        const MaterialParameter s(c, 7, &pc, 1, nullptr, 0);
        const CC_YF yf(0, 3, 1, 1);
        EXPECT_NEAR(yf.YieldFunctionValue(sym(-160, -160, -160, 0, 0, 0), s), 0.0, 1e-9);
        EXPECT_NEAR(yf.YieldFunctionValue({}, s), 0.0, 1e-12);
        const double qTop = 1.2 * 160 / 2;  // q = sigma_a - sigma_r at p = 80
        // qTop = 96 gives the stresses -144, -48, -48: their mean is -80 and their difference 96,
        // the crown of the ellipse.
        EXPECT_NEAR(yf.YieldFunctionValue(sym(-80 - 2 * qTop / 3, -80 + qTop / 3, -80 + qTop / 3, 0, 0, 0), s), 0.0, 1e-8);
        // At half of pc the ellipse has no slope along p, so the flow has no volumetric part and
        // pc does not change.
        EXPECT_NEAR(CC_Ev(3, 4, 5, 2, 1).H(CC_PF(0, 3, 1, 1), sym(-80, -80, -80, 0, 0, 0), {}, s), 0.0, 1e-9);
        Tensor4 E;
        elnp_Elastic(5, 6, 7, 2).getElasticStiffness(sym(-100, -100, -100, 0, 0, 0), {}, s, E);
        // K = 4500, so E_1111 = 13500, and E_1122 = K - 2G/3 = K - K = 0.
        const double K = 1.8 * 100 / 0.04;  // nu = 0: G = 1.5 K, E_1111 = K + 4G/3 = 3K
        EXPECT_NEAR(E(0, 0), 3.0 * K, 1e-9 * K);
        EXPECT_NEAR(E(0, 4), 0.0, 1e-9 * K);
    }
    // Drucker-Prager: on the cone where q = M p.
    {
        const double c[] = {1, 200, 0.25, 0.9};
        const MaterialParameter s(c, 4, nullptr, 0, nullptr, 0);
        const double p = 100, q = 0.9 * p;
        // With q = 90 the stresses are -160, -70, -70: mean -100, difference 90.
        EXPECT_NEAR(DP_YF(0, 4, -1, 0).YieldFunctionValue(sym(-p - 2 * q / 3, -p + q / 3, -p + q / 3, 0, 0, 0), s), 0.0,
                    1e-9);
    }
}
