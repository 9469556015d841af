// Every Drucker-Prager model with a sharp apex, with every integration
// method it takes, sheared onto its cone and then stretched down the cone
// and past its apex (where a cone carries no more mean tension): the stress
// stays on the cone down to the apex and then at the apex, the plastic
// strain takes the rest of the strain, the tangent there is the apex's
// (zero; a tenth of the elastic stiffness where the template models' tension
// branch of the explicit methods ends the step, as it did before), the
// opening k hardens by the plastic strain the apex takes, and the point
// reloads elastically from the apex and yields on the cone again. The
// models: the template models on the return-mapping engine (the six
// Drucker-Prager ones and the four hyperbolic ones with no rounding, one with
// a cohesion, whose apex lies in tension), the hand-derived ones, the
// component-assembled and the hand-coded older ones. Also the rounded
// hyperbolic cone stretched past its vertex: its implicit return converges
// there, and its tangent is the derivative of the stress it integrates.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "IndependentModels.h"
#include "materials/elastoplastic/DruckerPragerModels.h"
#include "materials/elastoplastic/HyperbolicDruckerPragerModels.h"
#include "materials/legacy/HandCodedModels.h"
#include "materials/new_template/Builders.h"
#include "materials/new_template/NewTemplate3Dep.h"

using namespace testing_ep;

namespace {

constexpr double E = 50e6, nu = 0.3, rho = 0.0, p0 = 100e3;
constexpr double K = E / (3.0 * (1.0 - 2.0 * nu)), lambda = E * nu / ((1 + nu) * (1 - 2 * nu)), G = E / (2 * (1 + nu));
constexpr double c = 0.816496580928;  // sqrt(2/3) of the cones |s| = c k p
// The cone of a friction angle of 20 degrees matched in plane strain: k on
// the q = k p meridian, and the same cone's slope on the sqrt(J2) = k p one.
constexpr double phi = 0.3490658503988659;
const double kq = 3.0 * std::sqrt(3.0) * std::tan(phi) / std::sqrt(9.0 + 12.0 * std::tan(phi) * std::tan(phi));
const double kJ2 = kq / std::sqrt(3.0);
constexpr double xi = 0.6, kd = 0.8;          // the non-associated flows
constexpr double Hk = 5.0;                     // the linear hardening of k, per unit plastic strain
constexpr double strainStep = 2e-5;            // strain of each step

// A material point of any of the model kinds: integrate a total strain from
// the last commit, commit, and what it integrated.
struct Point {
    std::function<int(const Tensor2&)> strain;
    std::function<void()> commit;
    std::function<Tensor2()> stress, plasticStrain;
    std::function<Tensor4()> tangent;
    std::function<double()> k;  // the opening (as the model measures it)
};

Point pointOf(std::shared_ptr<NDMaterialLT> m) {
    return {[m](const Tensor2& e) { return m->setTrialStrain(asDTensor(e)); },
            [m] { m->commitState(); },
            [m] { return stressOf(*m); },
            [m] { return elastoplastic::toTensor2(m->getPlasticStrainTensor()); },
            [m] { return elastoplastic::toTensor4(m->getTangentTensor()); },
            [m] { return m->findInternalVariable("k").values[0]; }};
}
Point pointOf(std::shared_ptr<NewTemplate3Dep> m, double k) {
    return {[m](const Tensor2& e) { return m->setTrialStrainTensor(e); }, [m] { m->commitState(); },
            [m] { return m->trialStress(); },                               [m] { return m->trialPlasticStrain(); },
            [m] { return m->tangent(); },                                   [m, k] {
                return m->store().getNum_Internal_Scalar() > 0 ? m->store().getInternal_Scalar(0) : k;
            }};
}
Point pointOf(std::shared_ptr<ConeModel> m) {
    return {[m](const Tensor2& e) { return m->setTrialStrain(straintensor(e.v)); },
            [m] { m->commitState(); },
            [m] { return m->trialStress(); },
            [m] { return m->trialPlasticStrain(); },
            [m] { return m->trialTangent(); },
            [m] { return m->getk(); }};
}

// What a model is, and what its integration does past the apex.
struct Model {
    std::string name;
    std::vector<int> methods;    // the methods it takes (for the component-assembled ones, its own numbers)
    bool linearElastic = true;   // a constant stiffness (the plastic strain then has a closed form)
    double meridian = 1.0;       // its k times this is the cone's k on the q = k p meridian
    double beta = 0.0;           // the cohesion term: the cone is |s| = c k p + sqrt(2) beta
    bool tensionBranch = false;  // its explicit methods end a tensile predictor at zero stress, as before
    bool apexHardens = true;     // the plastic strain at the apex moves k
    // The point with the method, perfectly plastic or hardening (k at Hk
    // where it hardens, the back stress where it has one).
    std::function<Point(int method, bool harden)> make;
    bool kHardens = true;
};

IntegrationSettings settingsOf(int method) {
    IntegrationSettings s = settingsFor(method, 50, 1e-5);
    s.n_max_iterations = method == 4 ? 4 : 50;
    return s;
}

const std::vector<Model>& models() {
    using S = IntegrationSettings;
    using P = std::shared_ptr<NDMaterialLT>;
    const std::vector<int> all = {1, 2, 3, 4, 5}, handDerived = {1, 2, 3};
    auto make = [](std::function<NDMaterialLT*(double H, const S&)> f) {
        return [f](int method, bool harden) { return pointOf(P(f(harden ? Hk : 0.0, settingsOf(method)))); };
    };
    auto assembled = [](std::function<NewTemplate3Dep*(double H, const new_template::Settings&)> f) {
        return [f](int method, bool harden) {
            const new_template::Settings s{method, 2, 50, 1e-10, 1e-10};
            std::shared_ptr<NewTemplate3Dep> m(f(harden ? Hk : 0.0, s));
            return pointOf(m, kq);
        };
    };
    auto older = [](std::function<ConeModel*(double H)> f) {
        return [f](int, bool harden) { return pointOf(std::shared_ptr<ConeModel>(f(harden ? Hk : 0.0))); };
    };
    const double beta = 5e3;  // the cohesion term of the cohesive cone, Pa
    static const std::vector<Model> table = {
        // The template models on the cone.
        {"DruckerPragerLinearHardening", all, true, 1.0, 0.0, true, true,
         make([](double H, const S& s) { return new DruckerPragerLinearHardening(1, kq, 0.0, H, E, nu, rho, p0, s); })},
        {"DruckerPragerVonMisesLinearHardening", all, true, 1.0, 0.0, true, true,
         make([](double H, const S& s) {
             return new DruckerPragerVonMisesLinearHardening(1, kq, 0.0, H, E, nu, rho, p0, s);
         })},
        {"DruckerPragerArmstrongFrederickLE", all, true, 1.0, 0.0, true, true,
         make([](double H, const S& s) {
             return new DruckerPragerArmstrongFrederickLE(1, kq, H > 0 ? 2e6 : 0.0, H > 0 ? 30.0 : 0.0, H, E, nu,
                                                          rho, p0, s);
         })},
        {"DruckerPragerNonAssociateLinearHardening", all, true, 1.0, 0.0, true, true,
         make([](double H, const S& s) {
             return new DruckerPragerNonAssociateLinearHardening(1, kq, 0.0, H, E, nu, rho, p0, xi, kd, s);
         })},
        {"DruckerPragerNonAssociateArmstrongFrederick", all, true, 1.0, 0.0, true, true,
         make([](double H, const S& s) {
             return new DruckerPragerNonAssociateArmstrongFrederick(1, kq, H > 0 ? 2e6 : 0.0, H > 0 ? 30.0 : 0.0, H,
                                                                    E, nu, rho, p0, xi, kd, s);
         })},
        {"DruckerPragerArmstrongFrederickNE", all, false, 1.0, 0.0, true, true,
         make([](double H, const S& s) {
             return new DruckerPragerArmstrongFrederickNE(1, kq, H > 0 ? 2e6 : 0.0, H > 0 ? 30.0 : 0.0, H, 500.0,
                                                          1e5, 0.5, -10e3, nu, rho, p0, s);
         })},
        // The template hyperbolic models without a rounding: sharp cones.
        {"HyperbolicDruckerPragerLinearHardening", all, true, std::sqrt(3.0), 0.0, false, true,
         make([](double H, const S& s) {
             return new HyperbolicDruckerPragerLinearHardening(1, rho, E, nu, kJ2, 0.0, 0.0, 0.0, H, p0, s);
         })},
        {"HyperbolicDruckerPragerLinearHardening_cohesion", all, false, std::sqrt(3.0), beta, false, true,
         make([beta](double H, const S& s) {
             return new HyperbolicDruckerPragerLinearHardening(1, rho, E, nu, kJ2, beta, 0.0, 0.0, H, p0, s);
         })},
        {"HyperbolicDruckerPragerArmstrongFrederick", all, true, std::sqrt(3.0), 0.0, false, true,
         make([](double H, const S& s) {
             return new HyperbolicDruckerPragerArmstrongFrederick(1, rho, E, nu, kJ2, 0.0, 0.0, H > 0 ? 2e6 : 0.0,
                                                                  H > 0 ? 30.0 : 0.0, H, p0, s);
         })},
        {"HyperbolicDruckerPragerNonAssociateLinearHardening", all, true, std::sqrt(3.0), 0.0, false, true,
         make([](double H, const S& s) {
             return new HyperbolicDruckerPragerNonAssociateLinearHardening(1, rho, E, nu, kJ2, 0.0, 0.0, 0.2, 0.0, H,
                                                                           p0, s);
         })},
        {"HyperbolicDruckerPragerNonAssociateArmstrongFrederick", all, true, std::sqrt(3.0), 0.0, false, true,
         make([](double H, const S& s) {
             return new HyperbolicDruckerPragerNonAssociateArmstrongFrederick(
                 1, rho, E, nu, kJ2, 0.0, 0.0, 0.2, H > 0 ? 2e6 : 0.0, H > 0 ? 30.0 : 0.0, H, p0, s);
         })},
        // The hand-derived models.
        {"DruckerPragerAssociateLinearHardeningIndependent", handDerived, true, 1.0, 0.0, false, true,
         make([](double H, const S& s) {
             return new DruckerPragerAssociateLinearHardeningIndependent(1, rho, E, nu, kq, 0.0, H, p0, s);
         })},
        {"DruckerPragerAssociateArmstrongFrederickIndependent", handDerived, true, 1.0, 0.0, false, true,
         make([](double H, const S& s) {
             return new DruckerPragerAssociateArmstrongFrederickIndependent(1, rho, E, nu, kq, H > 0 ? 2e6 : 0.0,
                                                                            H > 0 ? 30.0 : 0.0, H, p0, s);
         })},
        {"DruckerPragerAssociateArmstrongFrederickDuncanChangIndependent", handDerived, false, 1.0, 0.0, false, true,
         make([](double H, const S& s) {
             return new DruckerPragerAssociateArmstrongFrederickDuncanChangIndependent(
                 1, rho, 500.0, 1e5, 0.5, -10e3, nu, kq, H > 0 ? 2e6 : 0.0, H > 0 ? 30.0 : 0.0, H, p0, s);
         })},
        {"DruckerPragerNonAssociateLinearHardeningIndependent", handDerived, true, 1.0, 0.0, false, true,
         make([](double H, const S& s) {
             return new DruckerPragerNonAssociateLinearHardeningIndependent(1, rho, E, nu, kq, 0.0, H, p0, xi, kd, s);
         })},
        {"DruckerPragerNonAssociateArmstrongFrederickIndependent", handDerived, true, 1.0, 0.0, false, true,
         make([](double H, const S& s) {
             return new DruckerPragerNonAssociateArmstrongFrederickIndependent(
                 1, rho, E, nu, kq, H > 0 ? 2e6 : 0.0, H > 0 ? 30.0 : 0.0, H, p0, xi, kd, s);
         })},
        {"HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent", handDerived, true, 1.0, 0.0, false, true,
         make([](double H, const S& s) {
             return new HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent(
                 1, rho, E, nu, phi, 0.0, 0.0, H > 0 ? 2e6 : 0.0, H > 0 ? 30.0 : 0.0, H, p0, xi, kd, s);
         })},
        // The component-assembled models (methods 0 explicit, 1 implicit,
        // 2 implicit with halving, 3 scaled explicit): their rates are the
        // flow's at a stress, so the apex keeps their internal values.
        {"druckerPragerPP", {0, 1, 2, 3}, true, 1.0, 0.0, false, false,
         assembled([](double H, const new_template::Settings& s) {
             std::ostringstream why;
             return H > 0 ? new_template::druckerPragerIH(1, rho, E, nu, kq, H, p0, s, why)
                          : new_template::druckerPragerPP(1, rho, E, nu, kq, p0, s, why);
         })},
        {"druckerPragerKH", {0, 1, 2, 3}, true, 1.0, 0.0, false, false,
         assembled([](double H, const new_template::Settings& s) {
             std::ostringstream why;
             return new_template::druckerPragerKH(1, rho, E, nu, kq, H > 0 ? 20.0 : 0.0, H > 0 ? 30.0 : 0.0, p0, s,
                                                  why);
         })},
        // The hand-coded older models (forward Euler only).
        {"DruckerPragerPP_IH", {1}, true, 1.0, 0.0, false, true,
         older([](double H) -> ConeModel* {
             if (H > 0) return new DruckerPragerIH(1, E, nu, kq, H, rho, p0, 100, 1e-12, 1e-12);
             return new DruckerPragerPP(1, E, nu, kq, rho, p0, 100, 1e-12, 1e-12);
         })},
        {"DruckerPragerKH", {1}, true, 1.0, 0.0, false, true,
         older([](double H) -> ConeModel* {
             return new DruckerPragerKH(1, E, nu, kq, H > 0 ? 20.0 : 0.0, H > 0 ? 30.0 : 0.0, rho, p0, 100, 1e-12,
                                        1e-12);
         }),
         false},
    };
    return table;
}

struct Case {
    Model model;
    int method;
};
std::vector<Case> cases() {
    std::vector<Case> all;
    for (const Model& m : models())
        for (int method : m.methods) all.push_back({m, method});
    return all;
}
void PrintTo(const Case& c, std::ostream* os) { *os << c.model.name << " " << c.method; }

class EachApexCase : public testing::TestWithParam<Case> {};

bool explicitMethod(const Case& c) {
    // Engine methods 1 and 4; the component-assembled 0 and 3; the older models' forward Euler.
    if (c.model.methods.size() == 4) return c.method == 0 || c.method == 3;
    return c.method == 1 || c.method == 4;
}

double deviatorNorm(const Tensor2& s) { return elastoplastic::norm(elastoplastic::dev(s)); }

}  // namespace

TEST_P(EachApexCase, StretchedPastTheApexTheStressStaysThere) {
    const Case& tc = GetParam();
    const bool isExplicit = explicitMethod(tc);
    const bool branch = tc.model.tensionBranch && isExplicit;
    // The component-assembled scaled explicit method pulls each sub-step's
    // stress back onto the surface without a plastic strain for it.
    const bool pulledBack = tc.model.methods.size() == 4 && tc.method == 3;
    Tensor2 shear, stretch;
    shear[1] = shear[3] = strainStep;
    stretch = diag(strainStep, strainStep, strainStep);
    for (bool harden : {false, true}) {
        SCOPED_TRACE(harden ? "hardening" : "perfectly plastic");
        Point m = tc.model.make(tc.method, harden);
        Tensor2 e;
        double kBefore = 0.0;
        Tensor2 epBefore;
        bool atApex = false;
        for (int n = 1; n <= 300; ++n) {
            e = e + (n <= 70 ? shear : stretch);
            ASSERT_EQ(m.strain(e), 0) << "step " << n;
            const Tensor2 s = m.stress();
            const double p = -elastoplastic::trace(s) / 3.0, k = tc.model.meridian * m.k();
            const double pApex = -std::sqrt(2.0) * tc.model.beta / (c * k);
            // Down the cone: on it (the explicit methods to their drift).
            if (!harden && n > 70 && p - pApex > 0.02 * p0) {
                EXPECT_NEAR(deviatorNorm(s), c * k * p + std::sqrt(2.0) * tc.model.beta, (isExplicit ? 2e-3 : 1e-7) * p0)
                    << "step " << n;
            }
            if (n > 280) {
                // At the apex: the isotropic stress -pApex.
                atApex = true;
                for (int i = 0; i < 9; ++i)
                    EXPECT_NEAR(s[i], i % 4 == 0 ? -pApex : 0.0, (isExplicit ? 1e-3 : 1e-9) * p0)
                        << "step " << n << " entry " << i;
                // Its tangent.
                const Tensor4 T = m.tangent();
                Tensor4 expected;
                if (branch) elastoplastic::isotropicStiffness(0.1 * lambda, 0.1 * G, expected);
                if (tc.model.linearElastic || !branch) {
                    for (int i = 0; i < 81; ++i) EXPECT_NEAR(T.a[i], expected.a[i], 1e-9 * E) << "step " << n;
                }
                // The plastic strain: the rest of the strain beyond the
                // elastic strain of the apex stress from the start.
                if (tc.model.linearElastic && !branch && !pulledBack) {
                    const Tensor2 ep = m.plasticStrain();
                    for (int i = 0; i < 9; ++i) {
                        const double elastic = i % 4 == 0 ? (-pApex + p0) / (3.0 * K) : 0.0;
                        EXPECT_NEAR(ep[i], e[i] - elastic, 1e-9) << "step " << n << " entry " << i;
                    }
                }
                // The opening hardens by the plastic strain the apex takes,
                // H sqrt(2/3 dep:dep) (of a cohesionless cone the step's
                // whole stretch, so H sqrt(2) strainStep).
                const Tensor2 dep = m.plasticStrain() - epBefore;
                const bool hardens = harden && tc.model.apexHardens && tc.model.kHardens;
                const double dk = hardens ? Hk * std::sqrt(2.0 / 3.0 * elastoplastic::dot(dep, dep)) : 0.0;
                EXPECT_NEAR(m.k() - kBefore, dk, 1e-9 * kq) << "step " << n;
                if (harden && tc.model.linearElastic && !branch && !pulledBack) {
                    EXPECT_NEAR(dk, hardens ? Hk * std::sqrt(2.0) * strainStep : 0.0, 1e-9 * kq);
                }
            }
            kBefore = m.k();
            epBefore = m.plasticStrain();
            m.commit();
        }
        ASSERT_TRUE(atApex);
        // Back from the apex: an isotropic compression is elastic, then a
        // shear yields on the cone.
        const Tensor2 s0 = m.stress();
        for (int n = 1; n <= 10; ++n) {
            e = e - stretch;
            ASSERT_EQ(m.strain(e), 0) << "reloading step " << n;
            m.commit();
        }
        const Tensor2 reloaded = m.stress();
        if (tc.model.linearElastic) {
            for (int i = 0; i < 9; ++i)
                EXPECT_NEAR(reloaded[i], s0[i] - (i % 4 == 0 ? 30.0 * K * strainStep : 0.0), 1e-9 * p0) << "entry " << i;
        }
        for (int n = 1; n <= 40; ++n) {
            e = e + shear;
            ASSERT_EQ(m.strain(e), 0) << "shear step " << n;
            m.commit();
        }
        if (!harden) {
            const Tensor2 s = m.stress();
            const double p = -elastoplastic::trace(s) / 3.0, k = tc.model.meridian * m.k();
            EXPECT_NEAR(deviatorNorm(s), c * k * p + std::sqrt(2.0) * tc.model.beta, (isExplicit ? 2e-3 : 1e-7) * p0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(DruckerPrager, EachApexCase, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& info) {
                             return info.param.model.name + "_" + std::to_string(info.param.method);
                         });

namespace {

// The hyperbolic cones rounded at their apex by a = 1 kPa: the cone's slope
// on its meridian and the surface |s| = sqrt((slope k p)^2 - r k^2 a^2),
// r = 2 on the J2 meridian (slope sqrt(2)), 2/3 on the q one (slope c).
struct Rounded {
    std::string name;
    double slope, r;
    std::function<NDMaterialLT*(const IntegrationSettings&)> make;
};
constexpr double rounding = 1e3;

std::vector<Rounded> roundedCones() {
    return {
        {"HyperbolicDruckerPragerLinearHardening", std::sqrt(2.0), 2.0,
         [](const IntegrationSettings& s) {
             return new HyperbolicDruckerPragerLinearHardening(1, rho, E, nu, kJ2, 0.0, rounding, 0.0, 0.0, p0, s);
         }},
        {"HyperbolicDruckerPragerArmstrongFrederick", std::sqrt(2.0), 2.0,
         [](const IntegrationSettings& s) {
             return new HyperbolicDruckerPragerArmstrongFrederick(1, rho, E, nu, kJ2, 0.0, rounding, 0.0, 0.0, 0.0,
                                                                  p0, s);
         }},
        {"HyperbolicDruckerPragerNonAssociateLinearHardening", std::sqrt(2.0), 2.0,
         [](const IntegrationSettings& s) {
             return new HyperbolicDruckerPragerNonAssociateLinearHardening(1, rho, E, nu, kJ2, 0.0, rounding, 0.2, 0.0,
                                                                           0.0, p0, s);
         }},
        {"HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent", c, 2.0 / 3.0,
         [](const IntegrationSettings& s) {
             return new HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent(
                 1, rho, E, nu, phi, 0.0, rounding, 0.0, 0.0, 0.0, p0, xi, kd, s);
         }},
    };
}

}  // namespace

// Sheared onto the rounded cone and then stretched in one step far past its
// vertex (the elastic predictor in mean tension of up to 7.5 times the
// initial pressure): every implicit method returns onto the surface near
// the vertex, and the tangent it leaves is the derivative of the stress it
// integrates. (Newton's iterates from the first estimate used to jump from
// one side of the axis to the other until the iteration limit.)
TEST(RoundedDruckerPragerVertex, ImplicitReturnsFromFarBeyondTheVertexConvergeWithTheirDerivative) {
    for (const Rounded& cone : roundedCones())
        for (int method : {2, 3, 5}) {
            if (method == 5 && cone.name.find("Independent") != std::string::npos) continue;  // not offered
            for (double stretch : {2e-3, 5e-3, 2e-2}) {
                const std::string what = cone.name + " method " + std::to_string(method) + " stretch " +
                                         std::to_string(stretch);
                IntegrationSettings s = settingsOf(method);
                s.allowed_subincrement = 1.0;
                std::unique_ptr<NDMaterialLT> m(cone.make(s));
                for (int n = 0; n < 70; ++n) ASSERT_EQ(step(*m, symmetricShear(strainStep)), 0) << what;
                Tensor2 d = diag(stretch, stretch, stretch);
                d[1] = d[3] = 1e-4;
                d[2] = d[6] = 3e-5;
                ASSERT_EQ(m->setTrialStrainIncr(asDTensor(d)), 0) << what;
                const Tensor2 sigma = stressOf(*m);
                const double p = -elastoplastic::trace(sigma) / 3.0, k = m->findInternalVariable("k").values[0];
                EXPECT_GT(p, 0.0) << what;
                EXPECT_LT(p, 2.0 * rounding) << what;
                EXPECT_NEAR(deviatorNorm(sigma),
                            std::sqrt(std::pow(cone.slope * k * p, 2) - cone.r * k * k * rounding * rounding),
                            1e-6 * rounding)
                    << what;
                expectTangentIsTheDerivative(*m, d, 1e-9, 1e-5 * E, what);
            }
        }
}
