// Integration method 2 of the component-assembled material: the whole
// increment in 1 backward Euler step and, after every attempt that diverges,
// again from the committed state in twice as many equal steps, up to 1024.
//
// The material is von Mises with linear isotropic hardening in pure shear,
// whose yield function has no value (NaN) where it exceeds a reach X: a step
// whose elastic predictor lies further outside the surface than X cannot
// start its return and diverges. In pure shear the predictors are known by
// hand. With a = |dev(2G de)| of the whole increment and kk = sqrt(2/3) k the
// surface's radius, a step of a/N from a point on the surface has the
// predictor value f = a/N (the radial return leaves the stress on the surface
// and the next predictor goes on in the same direction); the first step from
// inside the surface has f = a/N - (kk - |s0|). So the attempt with N steps
// diverges exactly when one of these exceeds X, and which attempt converges,
// how many steps it takes and the tangent of its last step follow by hand.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "ClosedForms.h"
#include "materials/new_template/Builders.h"
#include "materials/new_template/NewTemplate3Dep.h"
#include "materials/new_template/VonMisesComponents.h"

using elastoplastic::Tensor2;
using elastoplastic::Tensor4;
using new_template_test::vonMisesShearStress;
using new_template_test::VonMisesLaw;

namespace {

constexpr double E = 2.0e8, nu = 0.25, G = E / (2.0 * (1.0 + nu)), k = 2.0e5, H = 2.0e7;
const double kk = std::sqrt(2.0 / 3.0) * k;  // radius of the surface in |s|
const double h = 2.0 / 3.0 * H;                // d kk / d lambda
// The line each diverged attempt printed, naming the class: a failed step is
// said once, at its end, by the material's statement and number.
const char* const divergence = "NewTemplate3Dep::";

// The von Mises yield function of radius sqrt(2/3) q, q the store's internal
// scalar, without a value beyond `reach`.
class ReachLimitedVonMises
    : public new_template::Cloneable<ReachLimitedVonMises, new_template::YieldFunction> {
public:
    explicit ReachLimitedVonMises(double reach) : Cloneable(99001, "ReachLimitedVonMises"), reach_(reach) {}
    bool check(const MaterialParameter& s, std::ostream& why) const override { return vm_.check(s, why); }
    double YieldFunctionValue(const Tensor2& sigma, const MaterialParameter& s) const override {
        const double f = vm_.YieldFunctionValue(sigma, s);
        return f > reach_ ? NAN : f;
    }
    void StressDerivative(const Tensor2& sigma, const MaterialParameter& s, Tensor2& n) const override {
        vm_.StressDerivative(sigma, s, n);
    }
    double InScalarDerivative(const Tensor2& sigma, const MaterialParameter& s, int which) const override {
        return vm_.InScalarDerivative(sigma, s, which);
    }

private:
    new_template::VM_YF vm_{1, 1, -1, 0};
    double reach_;
};

std::unique_ptr<NewTemplate3Dep> make(int method, int subincrements, double reach) {
    const double constants[] = {2000.0, E, nu, k, H};
    const MaterialParameter store(constants, 5, &k, 1, nullptr, 0);
    const new_template::Isotropic_Elastic el(2, 3);
    const ReachLimitedVonMises yf(reach);
    const new_template::VM_PF pf(0, 4);
    const new_template::Linear_Eeq law(5);
    const new_template::ScalarEvolution* laws[] = {&law};
    std::ostringstream why;
    EXPECT_TRUE(NewTemplate3Dep::check(store, el, yf, pf, laws, nullptr, method, subincrements, 40, 1e-10, 1e-10, why))
        << why.str();
    return std::make_unique<NewTemplate3Dep>(1, store, el, yf, pf, laws, nullptr, method, subincrements, 40, 1e-10,
                                             1e-10);
}

// Pure shear e12 = e21 = e whose |dev(2G e)| is x kk.
Tensor2 shearOf(double x) {
    Tensor2 e{};
    e[1] = e[3] = x * kk / (2.0 * std::sqrt(2.0) * G);
    return e;
}

// The surface's radius after a proportional shear from zero whose trial
// |dev(2G e)| is A: linear hardening makes the backward Euler return exact.
double radiusAfter(double A) { return A <= kk ? kk : kk + (A - kk) * h / (2.0 * G + h); }
// |s| there.
double deviatorAfter(double A) { return A <= kk ? A : radiusAfter(A); }

int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

}  // namespace

// From zero stress, one increment of a = 10 kk (or 2.5 kk): the reach decides
// which attempt converges. Expected, by the predictors above (first step
// a/N - kk, the others a/N):
//   a = 2.5, X = 12: N = 1 has 1.5            -> 1 attempt, 1 plastic step
//   a = 10,  X = 12: N = 1 has 9              -> 1 attempt, 1 plastic step
//   a = 10,  X = 3:  N = 1: 9, N = 2: 4 and 5; N = 4: 1.5 and 2.5 -> 3 attempts, 4 steps
//   a = 10,  X = 2:  ... N = 4: 2.5; N = 8: 0.25 and 1.25         -> 4 attempts, 8 steps
// A diverged attempt that a later one makes good says nothing; the stress is
// the closed form; the tangent is that of the converged attempt's last
// step: from |s0| and the radius r0 after the shear a (N - 1) / N, its
// predictor |s_tr| = |s0| + a / N gives, across the shear plane (component
// 13, where n13 = 0), G (1 - 2G dlambda / |s_tr|), dlambda = (|s_tr| - r0) /
// (2G + h).
TEST(NewTemplateSubstepDoubling, TheAttemptThatConvergesAndItsSubsteps) {
    struct Case {
        double a, reach;
        int attempts, substeps;
    };
    for (const Case& c : {Case{2.5, 12.0, 1, 1}, Case{10.0, 12.0, 1, 1}, Case{10.0, 3.0, 3, 4}, Case{10.0, 2.0, 4, 8}}) {
        SCOPED_TRACE("a = " + std::to_string(c.a) + " kk, reach " + std::to_string(c.reach) + " kk");
        auto m = make(2, 7, c.reach * kk);
        const Tensor4 before = m->tangent();
        testing::internal::CaptureStdout();
        const int status = m->setTrialStrainTensor(shearOf(c.a));
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_EQ(status, 0) << out;
        EXPECT_EQ(count(out, divergence), 0) << out;
        EXPECT_EQ(m->report().attempts, c.attempts);
        EXPECT_EQ(m->report().substeps, c.substeps);
        EXPECT_EQ(m->subincrements(), 1);

        const double gamma = 2.0 * shearOf(c.a)[1];
        const double tau = vonMisesShearStress(VonMisesLaw::Isotropic, G, k, H, 0.0, gamma);
        EXPECT_NEAR(m->trialStress()[1], tau, 1e-9 * tau);
        EXPECT_NEAR(m->store().getInternal_Scalar(0), std::sqrt(1.5) * radiusAfter(c.a * kk), 1e-9 * k);

        const int N = c.substeps;
        const double A0 = c.a * kk * (N - 1) / N;
        const double trial = deviatorAfter(A0) + c.a * kk / N;
        const double dlambda = (trial - radiusAfter(A0)) / (2.0 * G + h);
        const double across = G * (1.0 - 2.0 * G * dlambda / trial);
        EXPECT_NEAR(m->tangent()(2, 2), across, 1e-9 * G);
        EXPECT_NE(m->tangent()(2, 2), before(2, 2));
    }
}

// Every attempt starts from the committed state, the store's internal
// variable included: neither the trial state of an earlier call in the same
// step nor what a diverged attempt left half done reaches the attempt that
// converges. The committed state is elastic (|s0| = 0.5 kk); an uncommitted
// trial call goes on to 2 kk (plastic: the store's radius grows); then the
// call to 12 kk (a = 11.5 kk, first step a/N - 0.5, the others a/N against
// the reach 2.5 kk) diverges with N = 1 (11), N = 2 (5.25) and N = 4 (its
// first step 2.375 integrated and the store moved, its second 2.875), and
// converges with N = 8 (0.9375, then 1.4375): the same state, internal
// variable and tangent as the implicit method in 8 steps from the committed
// state, and the closed form of the proportional shear from zero.
TEST(NewTemplateSubstepDoubling, EveryAttemptStartsFromTheStateTheCallBeganWith) {
    auto doubling = make(2, 3, 2.5 * kk), eight = make(1, 8, 2.5 * kk);
    for (NewTemplate3Dep* m : {doubling.get(), eight.get()}) {
        ASSERT_EQ(m->setTrialStrainTensor(shearOf(0.5)), 0);
        m->commitState();
    }
    ASSERT_EQ(doubling->setTrialStrainTensor(shearOf(2.0)), 0);
    ASSERT_GT(doubling->store().getInternal_Scalar(0), 1.01 * k);
    testing::internal::CaptureStdout();
    const int status = doubling->setTrialStrainTensor(shearOf(12.0));
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(count(out, divergence), 0) << out;
    EXPECT_EQ(doubling->report().attempts, 4);
    EXPECT_EQ(doubling->report().substeps, 8);
    ASSERT_EQ(eight->setTrialStrainTensor(shearOf(12.0)), 0);

    const double scale = k, tiny = 1e-12;
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(doubling->trialStress()[i], eight->trialStress()[i], tiny * scale) << i;
        EXPECT_NEAR(doubling->trialPlasticStrain()[i], eight->trialPlasticStrain()[i], tiny) << i;
        for (int j = 0; j < 9; ++j) EXPECT_NEAR(doubling->tangent()(i, j), eight->tangent()(i, j), tiny * E);
    }
    EXPECT_NEAR(doubling->store().getInternal_Scalar(0), eight->store().getInternal_Scalar(0), tiny * scale);
    const double gamma = 2.0 * shearOf(12.0)[1];
    const double tau = vonMisesShearStress(VonMisesLaw::Isotropic, G, k, H, 0.0, gamma);
    EXPECT_NEAR(doubling->trialStress()[1], tau, 1e-9 * tau);
    EXPECT_NEAR(doubling->store().getInternal_Scalar(0), std::sqrt(1.5) * radiusAfter(12.0 * kk), 1e-9 * k);
}

// An increment that no substep count integrates (the reach below zero: no
// value anywhere past -kk/2, which every path to the surface crosses) is
// tried in 1, 2, 4 ... 1024 steps, 11 attempts, then fails naming the bound
// once, and the material (no statement made it: its class): -1, the trial state back at the committed one,
// the tangent and the internal variable as they were. The material goes on:
// a step inside the reach afterwards is integrated.
TEST(NewTemplateSubstepDoubling, TheBoundOfTheDoublingNamesItselfAndTheStepFails) {
    auto m = make(2, 5, -0.5 * kk);
    ASSERT_EQ(m->setTrialStrainTensor(shearOf(0.3)), 0);
    m->commitState();
    const Tensor4 before = m->tangent();
    const double q = m->store().getInternal_Scalar(0);
    testing::internal::CaptureStdout();
    const int status = m->setTrialStrainTensor(shearOf(10.0));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, -1);
    EXPECT_EQ(count(out, divergence), 0) << out;
    EXPECT_EQ(m->report().attempts, 11);
    EXPECT_NE(out.find("NewTemplate3Dep material 1: the increment (largest strain component "), std::string::npos)
        << out;
    EXPECT_EQ(count(out, "diverges in 1, 2, 4, ... and 1024 equal sub-increments, the most this method takes"), 1)
        << out;
    EXPECT_NE(out.find("maximum_number_of_iterations (it is 40)"), std::string::npos) << out;
    EXPECT_EQ(m->subincrements(), 1);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(m->trialStrain()[i], shearOf(0.3)[i]);
        EXPECT_EQ(m->trialPlasticStrain()[i], 0.0);
        for (int j = 0; j < 9; ++j) EXPECT_EQ(m->tangent()(i, j), before(i, j));
    }
    EXPECT_NEAR(m->trialStress()[1], 0.3 * kk / std::sqrt(2.0), 1e-9 * kk);
    EXPECT_EQ(m->store().getInternal_Scalar(0), q);

    testing::internal::CaptureStdout();
    EXPECT_EQ(m->setTrialStrainTensor(shearOf(0.4)), 0);
    EXPECT_EQ(count(testing::internal::GetCapturedStdout(), divergence), 0);
    EXPECT_NEAR(m->trialStress()[1], 0.4 * kk / std::sqrt(2.0), 1e-9 * kk);
}

// number_of_subincrements is 1 after every call of method 2, whatever it was
// (7 here), a converged, an elastic and a failed one alike, and the copies
// carry it; the other methods keep theirs.
TEST(NewTemplateSubstepDoubling, NumberOfSubincrementsIsOneAfterEveryCall) {
    struct Call {
        double a, reach;
        int status;
    };
    for (const Call& c : {Call{0.5, 3.0, 0}, Call{10.0, 3.0, 0}, Call{10.0, -0.5, -1}}) {
        SCOPED_TRACE("a = " + std::to_string(c.a) + " kk");
        auto m = make(2, 7, c.reach * kk);
        EXPECT_EQ(m->subincrements(), 7);
        testing::internal::CaptureStdout();
        EXPECT_EQ(m->setTrialStrainTensor(shearOf(c.a)), c.status);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(m->subincrements(), 1);
        std::unique_ptr<NDMaterial> copy(m->getCopy());
        EXPECT_EQ(static_cast<NewTemplate3Dep&>(*copy).subincrements(), 1);
        std::ostringstream printed;
        m->Print(printed);
        EXPECT_NE(printed.str().find("(ImplicitLineSearch), sub-increments 1,"), std::string::npos) << printed.str();
    }
    for (int method : {0, 1, 3}) {
        auto m = make(method, 7, 3.0 * kk);
        testing::internal::CaptureStdout();
        m->setTrialStrainTensor(shearOf(2.0));
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(m->subincrements(), 7) << "method " << method;
    }
}

// A store of more internal variables than the material integrates (one
// scalar, two tensors) is refused when the material is made, naming the
// counts given; the material is not made.
TEST(NewTemplateSubstepDoubling, TooManyInternalVariablesAreRefusedWhenTheMaterialIsMade) {
    const double constants[] = {2000.0, E, nu, k, H};
    const double scalars[] = {k, k};
    const Tensor2 tensors[3] = {};
    struct Case {
        int nS, nT;
        const char* counts;
    };
    for (const Case& c : {Case{2, 0, "(2 and 0 given)"}, Case{0, 3, "(0 and 3 given)"}, Case{2, 3, "(2 and 3 given)"}}) {
        const MaterialParameter store(constants, 5, scalars, c.nS, tensors, c.nT);
        const new_template::Linear_Eeq law(5);
        const new_template::ScalarEvolution* laws[] = {&law, &law};
        std::ostringstream why;
        EXPECT_FALSE(NewTemplate3Dep::check(store, new_template::Isotropic_Elastic(2, 3), new_template::VM_YF(0, 4, -1, 0),
                                            new_template::VM_PF(0, 4), laws, nullptr, 2, 1, 40, 1e-10, 1e-10, why));
        EXPECT_NE(why.str().find("at most 1 internal scalar and 2 internal tensors " + std::string(c.counts)),
                  std::string::npos)
            << why.str();
    }
}

// Method 2 on the assembled models beyond the test's von Mises: an
// Armstrong-Frederick steel, the Drucker-Prager cone perfectly plastic, with
// an Armstrong-Frederick back stress and with a hardening slope, Cam-Clay and
// both SANISAND sands (two internal tensors; one scalar and two tensors),
// each with an iteration limit low enough that the whole increment diverges.
// The rule, recounted on fresh materials of method 1 (the implicit method in
// a fixed number of equal steps) with the same limit: the first N of 1, 2,
// 4 ... 1024 whose method-1 call integrates is the attempt that converges, so
// method 2 makes log2 N + 1 attempts, says so log2 N times, and ends at that
// call's stress, plastic strain, tangent and internal variables; where no N
// integrates it makes 11 attempts, says so 11 times, names the bound and
// fails with the committed state kept. An uncommitted trial call on the way
// leaves no trace. The perfectly plastic cone's return is exact from its
// first estimate (the flow direction does not turn on the way to the cone),
// so even one iteration integrates it whole: 1 attempt, no message.
TEST(NewTemplateSubstepDoubling, EveryModelTakesTheFirstDoublingThatTheImplicitMethodIntegrates) {
    using new_template::Settings;
    using Make = std::function<NewTemplate3Dep*(const Settings&, std::ostream&)>;
    // A shear-dominated strain with some compression, and a compression
    // with lateral extension, times x.
    auto sheared = [](double x) {
        Tensor2 e{};
        e[0] = -0.5e-3 * x;
        e[1] = e[3] = 2.0e-3 * x;
        e[5] = e[7] = -0.7e-3 * x;
        return e;
    };
    auto compressed = [](double a, double x) {
        Tensor2 e{};
        e[0] = -a * x;
        e[4] = e[8] = 0.25 * a * x;
        return e;
    };
    const double s04[19] = {2000, 0.8, 125, 0.05, 101325, 0.01, 1.25, 0.712, 0.019, 0.7,
                            0.934, 0.01, 7.05, 0.968, 1.1, 0.704, 3.5, 4, 600};
    const double s08[23] = {2000, 0.8, 125, 150, 101325, 0.01, 1.24, 0.712, 0.019, 0.7, 0.934, 0.01,
                            7.05, 0.968, 1.1, 0.704, 3.5, 5.5e6, 0.5, 0.1, 2.0, 600, 4};
    struct Case {
        const char* name;
        Make make;
        int iterations;
        Tensor2 strain;
        enum { Once, Doubles, Fails } outcome;
    };
    const std::vector<Case> cases = {
        {"Drucker-Prager perfectly plastic",
         [](const Settings& s, std::ostream& w) { return new_template::druckerPragerPP(7, 1800, E, nu, 0.8, 1e5, s, w); },
         1, sheared(10.0), Case::Once},
        {"von Mises Armstrong-Frederick",
         [](const Settings& s, std::ostream& w) { return new_template::vonMisesAF(7, 1800, E, nu, k, 1e7, 100, 0, s, w); },
         1, sheared(2.0), Case::Doubles},
        {"Drucker-Prager Armstrong-Frederick",
         [](const Settings& s, std::ostream& w) {
             return new_template::druckerPragerKH(7, 1800, E, nu, 0.8, 1e3, 10, 1e5, s, w);
         },
         3, sheared(10.0), Case::Doubles},
        {"Drucker-Prager hardening slope",
         [](const Settings& s, std::ostream& w) { return new_template::druckerPragerIH(7, 1800, E, nu, 0.8, 5, 1e5, s, w); },
         1, sheared(2.0), Case::Doubles},
        {"Cam-Clay",
         [](const Settings& s, std::ostream& w) {
             return new_template::camClay(7, 1800, 0.8, 1.0, 0.2, 0.04, 0.3, 1e3, 1e5, 1e5, s, w);
         },
         2, compressed(4e-3, 2.0), Case::Doubles},
        {"SANISAND 2004", [&](const Settings& s, std::ostream& w) { return new_template::sanisand2004(7, s04, 1e5, s, w); },
         3, compressed(1e-3, 2.0), Case::Doubles},
        {"SANISAND 2008",
         [&](const Settings& s, std::ostream& w) { return new_template::sanisand2008(7, s08, 1e7, 1e5, s, w); }, 5,
         compressed(1e-3, 2.0), Case::Doubles},
        {"Drucker-Prager Armstrong-Frederick, no count converges",
         [](const Settings& s, std::ostream& w) {
             return new_template::druckerPragerKH(7, 1800, E, nu, 0.8, 1e3, 10, 1e5, s, w);
         },
         1, sheared(2.0), Case::Fails},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto made = [&](int method, int subincrements) {
            std::ostringstream why;
            std::unique_ptr<NewTemplate3Dep> m(c.make(Settings{method, subincrements, c.iterations, 1e-9, 1e-9}, why));
            EXPECT_TRUE(m) << why.str();
            return m;
        };
        std::unique_ptr<NewTemplate3Dep> oracle;
        int n = 1;
        for (; n <= 1024; n *= 2) {
            oracle = made(1, n);
            if (!oracle) return;
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            const int status = oracle->setTrialStrainTensor(c.strain);
            testing::internal::GetCapturedStdout();
            testing::internal::GetCapturedStderr();
            if (status == 0) break;
        }
        const int attempts = n <= 1024 ? static_cast<int>(std::lround(std::log2(n))) + 1 : 11;
        if (c.outcome == Case::Once) {
            EXPECT_EQ(attempts, 1);
        }
        if (c.outcome == Case::Doubles) {
            EXPECT_GT(attempts, 1) << "the case must diverge in 1 step";
        }
        EXPECT_EQ(n > 1024, c.outcome == Case::Fails);

        std::unique_ptr<NewTemplate3Dep> m = made(2, 7);
        if (!m) return;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        m->setTrialStrainTensor(0.6 * c.strain);
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        const Tensor4 before = m->tangent();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int status = m->setTrialStrainTensor(c.strain);
        const std::string out = testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(m->subincrements(), 1);
        EXPECT_EQ(m->report().attempts, attempts);
        if (c.outcome == Case::Fails) {
            EXPECT_EQ(status, -1);
            EXPECT_EQ(count(out, divergence), 0) << out;
            EXPECT_NE(out.find("diverges in 1, 2, 4, ... and 1024 equal sub-increments"), std::string::npos) << out;
            for (int i = 0; i < 9; ++i) {
                EXPECT_EQ(m->trialStrain()[i], 0.0) << i;
                EXPECT_EQ(m->trialPlasticStrain()[i], 0.0) << i;
                for (int j = 0; j < 9; ++j) EXPECT_EQ(m->tangent()(i, j), before(i, j));
            }
            continue;
        }
        ASSERT_EQ(status, 0) << out;
        EXPECT_EQ(count(out, divergence), 0) << out;
        EXPECT_EQ(m->report().substeps, oracle->report().substeps);
        double scale = 0.0;
        for (int i = 0; i < 9; ++i) scale = std::max(scale, std::fabs(oracle->trialStress()[i]));
        for (int i = 0; i < 9; ++i) {
            EXPECT_NEAR(m->trialStress()[i], oracle->trialStress()[i], 1e-12 * scale) << i;
            EXPECT_NEAR(m->trialPlasticStrain()[i], oracle->trialPlasticStrain()[i], 1e-15) << i;
            for (int j = 0; j < 9; ++j)
                EXPECT_NEAR(m->tangent()(i, j), oracle->tangent()(i, j), 1e-10 * std::fabs(before(0, 0))) << i << j;
        }
        const MaterialParameter &a = m->store(), &b = oracle->store();
        for (int q = 0; q < a.getNum_Internal_Scalar(); ++q)
            EXPECT_NEAR(a.getInternal_Scalar(q), b.getInternal_Scalar(q), 1e-12 * std::fabs(b.getInternal_Scalar(q)));
        for (int t = 0; t < a.getNum_Internal_Tensor(); ++t)
            for (int i = 0; i < 9; ++i)
                EXPECT_NEAR(a.getInternal_Tensor(t)[i], b.getInternal_Tensor(t)[i], 1e-12 * (1.0 + scale)) << t << i;
    }
}
