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
#include <memory>
#include <sstream>
#include <string>

#include "ClosedForms.h"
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
const char* const divergence = "Error, NewTemplate3Dep::Backward Agorithm, this->divergeOrnot = 1 !";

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
// Each diverged attempt prints the divergence message once; the stress is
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
        EXPECT_EQ(count(out, divergence), c.attempts - 1) << out;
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
    EXPECT_EQ(count(out, divergence), 3) << out;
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
// tried in 1, 2, 4 ... 1024 steps, 11 attempts each saying so once, then
// fails naming the bound: -1, the trial state back at the committed one,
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
    EXPECT_EQ(count(out, divergence), 11) << out;
    EXPECT_EQ(m->report().attempts, 11);
    EXPECT_NE(out.find("diverges in 1, 2, 4, ... and 1024 equal sub-increments, the most this method takes"),
              std::string::npos)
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
