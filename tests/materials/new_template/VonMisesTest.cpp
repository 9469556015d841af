// The von Mises builders of the component-assembled material against closed
// forms: pure shear and uniaxial stress, every method; the implicit tangent
// against finite differences; commit, revert and copies.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>

#include "ClosedForms.h"
#include "MaterialPointDriver.h"
#include "materials/new_template/Builders.h"
#include "materials/new_template/NewTemplate3Dep.h"
#include "materials/new_template/VonMisesComponents.h"

using namespace new_template_test;
using new_template::Settings;

namespace {

constexpr double E = 2.0e8, nu = 0.25, G = E / (2.0 * (1.0 + nu)), k = 2.0e5;
constexpr double H = 2.0e7, ha = 3.0e7, Cr = 200.0;

enum class Model { PP, IH, KH, AF };

std::unique_ptr<NewTemplate3Dep> make(Model model, int method, int sub = 10) {
    Settings s{method, sub, 40, 1e-9, 1e-9};
    std::ostringstream why;
    NewTemplate3Dep* m = nullptr;
    switch (model) {
        case Model::PP: m = new_template::vonMisesPP(1, 2000.0, E, nu, k, 0.0, s, why); break;
        case Model::IH: m = new_template::vonMisesIH(1, 2000.0, E, nu, k, H, 0.0, s, why); break;
        case Model::KH: m = new_template::vonMisesKH(1, 2000.0, E, nu, k, ha, 0.0, s, why); break;
        case Model::AF: m = new_template::vonMisesAF(1, 2000.0, E, nu, k, ha, Cr, 0.0, s, why); break;
    }
    EXPECT_NE(m, nullptr) << why.str();
    return std::unique_ptr<NewTemplate3Dep>(m);
}

// The closed forms of tau(gamma) in pure shear.
double tauExact(Model model, double gamma) {
    switch (model) {
        case Model::PP: return vonMisesShearStress(VonMisesLaw::PerfectlyPlastic, G, k, 0.0, 0.0, gamma);
        case Model::IH: return vonMisesShearStress(VonMisesLaw::Isotropic, G, k, H, 0.0, gamma);
        case Model::KH: return vonMisesShearStress(VonMisesLaw::LinearKinematic, G, k, ha, 0.0, gamma);
        case Model::AF: return vonMisesShearStress(VonMisesLaw::ArmstrongFrederick, G, k, ha, Cr, gamma);
    }
    return NAN;
}

const char* name(Model m) {
    switch (m) {
        case Model::PP: return "perfectly plastic";
        case Model::IH: return "isotropic";
        case Model::KH: return "linear kinematic";
        case Model::AF: return "Armstrong-Frederick";
    }
    return "";
}

}  // namespace

TEST(NewTemplateVonMises, PureShearEveryModelEveryMethod) {
    const double gammaY = k / std::sqrt(3.0) / G;
    for (Model model : {Model::PP, Model::IH, Model::KH, Model::AF})
        for (int method = 0; method <= 3; ++method) {
            SCOPED_TRACE(std::string(name(model)) + ", method " + std::to_string(method));
            auto m = make(model, method);
            // Loading to 20 gamma_y in 100 steps, checking along the way.
            double gamma = 0.0;
            for (int chunk = 0; chunk < 10; ++chunk) {
                const double next = gamma + 2.0 * gammaY;
                // The Armstrong-Frederick curve is followed to the order of the
                // step: finer steps there.
                const double tau = shear(*m, gamma, next, model == Model::AF ? 100 : 10);
                gamma = next;
                const double tol = model == Model::AF ? 5e-4 : 1e-6;
                EXPECT_NEAR(tau, tauExact(model, gamma), tol * tauExact(model, gamma)) << "gamma " << gamma;
            }
        }
}

TEST(NewTemplateVonMises, UniaxialStressHardening) {
    // sigma = (k + Hp eps) / (1 + Hp / E) beyond yield, Hp = H (isotropic) and
    // 3/2 ha (linear kinematic); lateral strain from sigma22 = 0.
    struct Case {
        Model model;
        double Hp;
    };
    for (Case c : {Case{Model::PP, 0.0}, Case{Model::IH, H}, Case{Model::KH, 1.5 * ha}})
        for (int method = 0; method <= 3; ++method) {
            SCOPED_TRACE(std::string(name(c.model)) + ", method " + std::to_string(method));
            auto m = make(c.model, method);
            double lateral = 0.0, sigma = 0.0;
            const double epsY = k / E;
            for (int i = 1; i <= 40; ++i) sigma = uniaxialStep(*m, 0.2 * epsY * i, lateral);
            const double eps = 8.0 * epsY;
            const double exact = (k + c.Hp * eps) / (1.0 + c.Hp / E);
            EXPECT_NEAR(sigma, exact, 1e-6 * exact);
            EXPECT_NEAR(m->trialStress()[4], 0.0, 1e-6 * k);
            // Plastic strain is isochoric: lateral plastic strain is -1/2 of the axial.
            const Tensor2& ep = m->trialPlasticStrain();
            EXPECT_NEAR(ep[4], -0.5 * ep[0], 1e-9 + 1e-6 * std::fabs(ep[0]));
            EXPECT_NEAR(ep[0], eps - sigma / E, 1e-6 * eps);
        }
}

// The Voigt tangent of the implicit methods equals the derivative of the
// stress with respect to the total strain from the committed state.
TEST(NewTemplateVonMises, ImplicitTangentMatchesFiniteDifferences) {
    for (Model model : {Model::IH, Model::KH, Model::AF})
        for (int method : {1, 2}) {
            SCOPED_TRACE(std::string(name(model)) + ", method " + std::to_string(method));
            auto m = make(model, method, 1);
            // A committed plastic state on a mixed path.
            Vector e(6);
            const double epsY = k / E;
            for (int i = 1; i <= 5; ++i) {
                e(0) = 0.8 * epsY * i;
                e(3) = 0.6 * epsY * i;
                e(5) = -0.3 * epsY * i;
                ASSERT_EQ(m->setTrialStrain(e), 0);
                m->commitState();
            }
            // A further plastic trial step; its tangent against central differences.
            Vector trial = e;
            trial(0) += 0.3 * epsY;
            trial(3) += 0.2 * epsY;
            ASSERT_EQ(m->setTrialStrain(trial), 0);
            const Matrix D = m->getTangent();
            const double h = 1e-6 * epsY;
            for (int J = 0; J < 6; ++J) {
                Vector up = trial, down = trial;
                up(J) += h;
                down(J) -= h;
                ASSERT_EQ(m->setTrialStrain(up), 0);
                const Vector su = m->getStress();
                ASSERT_EQ(m->setTrialStrain(down), 0);
                const Vector sd = m->getStress();
                for (int I = 0; I < 6; ++I)
                    EXPECT_NEAR(D(I, J), (su(I) - sd(I)) / (2.0 * h), 1e-5 * E) << I << "," << J;
            }
        }
}

TEST(NewTemplateVonMises, ElasticTangentHasEngineeringShear) {
    auto m = make(Model::PP, 1);
    const Matrix& D = m->getTangent();
    const double lambda = E * nu / ((1 + nu) * (1 - 2 * nu));
    EXPECT_NEAR(D(0, 0), lambda + 2 * G, 1e-9 * E);
    EXPECT_NEAR(D(0, 1), lambda, 1e-9 * E);
    for (int I = 3; I < 6; ++I) EXPECT_NEAR(D(I, I), G, 1e-9 * E);
    // An engineering shear strain 0.002 is a tensor strain 0.001.
    Vector e(6);
    e(3) = 2e-4;
    ASSERT_EQ(m->setTrialStrain(e), 0);
    EXPECT_NEAR(m->getStress()(3), G * 2e-4, 1e-9 * G);
    EXPECT_DOUBLE_EQ(m->getStrain()(3), 2e-4);
    EXPECT_DOUBLE_EQ(m->trialStrain()[1], 1e-4);
}

// Every update starts from the committed state: repeating a trial strain,
// reverting, and copying give the same state; the internal variables follow
// commit and revert.
TEST(NewTemplateVonMises, CommitRevertAndCopies) {
    for (int method = 0; method <= 3; ++method) {
        SCOPED_TRACE(method);
        auto m = make(Model::IH, method);
        const double gammaY = k / std::sqrt(3.0) / G;
        shear(*m, 0.0, 3.0 * gammaY, 6);
        const double kCommitted = m->store().getInternal_Scalar(0);
        EXPECT_GT(kCommitted, k);
        Tensor2 e{};
        e[1] = e[3] = 0.5 * 6.0 * gammaY;
        ASSERT_EQ(m->setTrialStrainTensor(e), 0);
        const Tensor2 first = m->trialStress();
        const double kFirst = m->store().getInternal_Scalar(0);
        ASSERT_EQ(m->setTrialStrainTensor(e), 0);  // the same total strain again
        EXPECT_EQ(m->trialStress()[1], first[1]);
        EXPECT_EQ(m->store().getInternal_Scalar(0), kFirst);
        m->revertToLastCommit();
        EXPECT_EQ(m->store().getInternal_Scalar(0), kCommitted);
        EXPECT_NEAR(m->trialStress()[1], tauExact(Model::IH, 3.0 * gammaY), 1e-6 * k);
        // A copy keeps the internal variables and starts from the initial stress.
        std::unique_ptr<NDMaterial> copy(m->getCopy("ThreeDimensional"));
        auto* c = dynamic_cast<NewTemplate3Dep*>(copy.get());
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->store().getInternal_Scalar(0), kCommitted);
        EXPECT_EQ(c->trialStress()[1], 0.0);
        // The copy's updates leave the original alone.
        ASSERT_EQ(c->setTrialStrainTensor(e), 0);
        EXPECT_EQ(m->store().getInternal_Scalar(0), kCommitted);
    }
}

TEST(NewTemplateVonMises, RefusedConstructions) {
    struct Case {
        const char* what;
        std::function<NewTemplate3Dep*(std::ostream&)> make;
        const char* message;
    };
    const Case cases[] = {
        {"method 4", [](std::ostream& w) { return new_template::vonMisesPP(1, 1, E, nu, k, 0, {4, 1, 40, 1e-7, 1e-7}, w); },
         "integration method 4"},
        {"nu = 0.5", [](std::ostream& w) { return new_template::vonMisesPP(1, 1, E, 0.5, k, 0, {0, 1, 40, 1e-7, 1e-7}, w); },
         "Isotropic_Elastic: Invalid Input."},
        {"E < 0", [](std::ostream& w) { return new_template::vonMisesIH(1, 1, -E, nu, k, H, 0, {0, 1, 40, 1e-7, 1e-7}, w); },
         "Isotropic_Elastic: Invalid Input."},
        {"no sub-increment", [](std::ostream& w) { return new_template::vonMisesKH(1, 1, E, nu, k, ha, 0, {0, 0, 40, 1e-7, 1e-7}, w); },
         "sub-increments"},
    };
    for (const Case& c : cases) {
        std::ostringstream why;
        std::unique_ptr<NewTemplate3Dep> m(c.make(why));
        EXPECT_EQ(m, nullptr) << c.what;
        EXPECT_NE(why.str().find(c.message), std::string::npos) << c.what << ": " << why.str();
    }
    // A component index outside the store.
    const double constants[] = {1.0, E, nu, k};
    const MaterialParameter store(constants, 4, nullptr, 0, nullptr, 0);
    std::ostringstream why;
    EXPECT_FALSE(NewTemplate3Dep::check(store, new_template::Isotropic_Elastic(2, 3), new_template::VM_YF(0, 5, -1, 0),
                                        new_template::VM_PF(), nullptr, nullptr, 0, 1, 40, 1e-7, 1e-7, why));
    EXPECT_NE(why.str().find("VM_YF: Invalid Input."), std::string::npos) << why.str();
}

// The scaled explicit method (3) takes each of its N sub-increments as a step
// of its own: its elastic prediction from where the last one ended, its test
// against the yield surface, its crossing, and at the end the last one's
// tangent. So one update of N sub-increments gives the stress, plastic
// strain, internal variables and tangent of N committed updates of one
// sub-increment each. The path starts inside the surface, after a normal
// strain, and turns to shear: the surface is crossed part way and the flow
// direction turns (an update that crossed once for the whole increment, or
// averaged its sub-steps' tangents, would differ by far more).
TEST(NewTemplateVonMises, ScaledExplicitSubIncrementsAreStepsOfTheirOwn) {
    const double epsY = k / E;
    for (Model model : {Model::IH, Model::AF}) {
        SCOPED_TRACE(name(model));
        constexpr int N = 8;
        auto whole = make(model, 3, N), steps = make(model, 3, 1);
        Tensor2 start{};
        start[0] = 0.4 * epsY;
        Tensor2 end = start;
        end[0] += 0.6 * epsY;
        end[1] = end[3] = 1.5 * epsY;
        for (NewTemplate3Dep* m : {whole.get(), steps.get()}) {
            ASSERT_EQ(m->setTrialStrainTensor(start), 0);
            m->commitState();
        }
        ASSERT_EQ(whole->setTrialStrainTensor(end), 0);
        for (int i = 1; i <= N; ++i) {
            Tensor2 e = start;
            for (int j = 0; j < 9; ++j) e[j] += (end[j] - start[j]) * i / N;
            ASSERT_EQ(steps->setTrialStrainTensor(e), 0);
            steps->commitState();
        }
        ASSERT_GT(std::fabs(steps->trialPlasticStrain()[1]), 0.0);
        for (int j = 0; j < 9; ++j) {
            EXPECT_NEAR(whole->trialStress()[j], steps->trialStress()[j], 1e-9 * k) << j;
            EXPECT_NEAR(whole->trialPlasticStrain()[j], steps->trialPlasticStrain()[j], 1e-9 * epsY) << j;
        }
        EXPECT_NEAR(whole->store().getInternal_Scalar(0), steps->store().getInternal_Scalar(0), 1e-9 * k);
        for (int i = 0; i < 9; ++i)
            for (int j = 0; j < 9; ++j) EXPECT_NEAR(whole->tangent()(i, j), steps->tangent()(i, j), 1e-8 * E) << i << j;
    }
}

// An update writes nothing on the console, plastic or not, by any method:
// a Gauss point's update runs at every iteration of every element.
TEST(NewTemplateVonMises, UpdatesWriteNothing) {
    const double gammaY = k / std::sqrt(3.0) / G;
    struct Case {
        int method;
        double gamma;
    };
    for (Case c : {Case{0, 3.0 * gammaY}, Case{0, 0.5 * gammaY}, Case{3, 3.0 * gammaY}, Case{1, 3.0 * gammaY}}) {
        auto m = make(Model::PP, c.method);
        Tensor2 e{};
        e[1] = e[3] = 0.5 * c.gamma;
        testing::internal::CaptureStdout();
        ASSERT_EQ(m->setTrialStrainTensor(e), 0);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, "") << "method " << c.method;
    }
}

// The ZQmatrix form of the tangent holds the 36 entries of getTangent, with
// the engineering shear (G on the diagonal of an elastic state).
TEST(NewTemplateVonMises, TangentZQmatrixIsTheSixEntryTangent) {
    auto m = make(Model::IH, 1);
    EXPECT_NEAR(m->getTangentZQmatrix().cmval(3, 3), G, 1e-9 * G);
    const double gammaY = k / std::sqrt(3.0) / G;
    shear(*m, 0.0, 2.0 * gammaY, 4);
    const Matrix& D = m->getTangent();
    const ZQmatrix& Z = m->getTangentZQmatrix();
    ASSERT_EQ(Z.rows(), 6);
    ASSERT_EQ(Z.cols(), 6);
    for (int I = 0; I < 6; ++I)
        for (int J = 0; J < 6; ++J) EXPECT_EQ(Z.cmval(I, J), D(I, J)) << I << J;
    // Plastic in shear: the 12 entry has fallen below G.
    EXPECT_LT(Z.cmval(3, 3), 0.99 * G);
}

// The work density of a pure-shear path of the perfectly plastic model with
// steps at gamma_Y, 2 gamma_Y and 3 gamma_Y: 1/2 tau_Y gamma_Y elastic, then
// tau_Y gamma_Y per step (the trapezoidal rule is exact on both pieces).
TEST(NewTemplateVonMises, WorkDensityOfAShearPath) {
    auto m = make(Model::PP, 0);
    const double gammaY = k / std::sqrt(3.0) / G, tauY = k / std::sqrt(3.0);
    const double none = -1.0;  // never the 11 strain of this path
    testing::internal::CaptureStdout();
    double total = 0.0;
    for (int i = 1; i <= 3; ++i) {
        shear(*m, (i - 1) * gammaY, i * gammaY, 1);
        total = m->getEnergy(none);
    }
    const double again = m->getEnergy(none);  // the same state adds nothing
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NEAR(total, 2.5 * tauY * gammaY, 1e-9 * tauY * gammaY);
    EXPECT_EQ(again, total);
    EXPECT_NE(out.find("Results of Direct Calculation"), std::string::npos);
    EXPECT_NE(out.find("TotalEnergy= "), std::string::npos);
    EXPECT_NE(out.find("tStn( 1, 2)="), std::string::npos);
    // A reset, then one more step: only that step's work, tau_Y gamma_Y.
    testing::internal::CaptureStdout();
    EXPECT_EQ(m->resetEnergy(), 0.0);
    shear(*m, 3.0 * gammaY, 4.0 * gammaY, 1);
    const double after = m->getEnergy(none);
    // x equal to the 11 strain (zero in shear) restarts the total before the
    // increment is added: the next step alone again.
    shear(*m, 4.0 * gammaY, 5.0 * gammaY, 1);
    const double restarted = m->getEnergy(0.0);
    const std::string out2 = testing::internal::GetCapturedStdout();
    EXPECT_NEAR(after, tauY * gammaY, 1e-9 * tauY * gammaY);
    EXPECT_NEAR(restarted, tauY * gammaY, 1e-9 * tauY * gammaY);
    EXPECT_NE(out2.find("****** Resetting energy to zero ******"), std::string::npos);
}

// Print names the method, the store's values, every component with its
// class tag and indices, and the state; a material without parts says so.
TEST(NewTemplateVonMises, PrintShowsStoreComponentsAndState) {
    auto m = make(Model::AF, 2);
    shear(*m, 0.0, 3.0 * k / std::sqrt(3.0) / G, 3);
    std::ostringstream out;
    m->Print(out);
    const std::string text = out.str();
    for (const char* part : {"integration method 2 (ImplicitLineSearch)", "material constants (", "internal tensor 1:",
                             "elastic state: Isotropic_Elastic (class tag 3205), indices",
                             "yield function: VM_YF (class tag 3206)", "plastic flow: VM_PF (class tag 3210)",
                             "tensor law: AF_Eij", "trial stress:", "committed plastic strain:"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    std::ostringstream bare;
    NewTemplate3Dep().Print(bare);
    EXPECT_NE(bare.str().find("no store and no components"), std::string::npos) << bare.str();
}
