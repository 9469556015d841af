// What the hand-derived models share as a family: the methods they offer, the
// halving sub-increments of method 3 (a half tried only while it is above
// the allowed sub-increment strain), symmetric returns, copies in the initial state, their
// printout, their energy increments and their restart record.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../../domain/restart_files.h"
#include "IndependentModels.h"

using namespace testing_ep;

namespace {

// The yield value and the flow direction of a material of one of the family's
// classes at a stress, with its trial internal values.
template <class M>
double yieldOf(NDMaterialLT& m, const Tensor2& sigma) {
    return dynamic_cast<M&>(m).yieldValue(sigma);
}
template <class M>
Tensor2 flowOf(NDMaterialLT& m, const Tensor2& sigma) {
    Tensor2 f;
    dynamic_cast<M&>(m).components().flowDirection(sigma, f);
    return f;
}

// Runs f with the error stream captured.
std::string capturedErr(const std::function<void()>& f) {
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStderr();
}
std::string capturedOut(const std::function<void()>& f) {
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

// The von Mises model with a strongly nonlinear back stress, which backward
// Euler needs several iterations for over a large step.
VonMisesArmstrongFrederickIndependent* nonlinearSteel(const IntegrationSettings& s) {
    return new VonMisesArmstrongFrederickIndependent(1, 7800.0, 2e8, 0.3, 2e5, 4e8, 2000.0, 0.0, s);
}

}  // namespace

TEST(IndependentFamily, MethodsFourAndFiveAreNotAvailableAndZeroIsNotSet) {
    for (int method : {0, 4, 5}) {
        IntegrationSettings s = settingsFor(method);
        std::unique_ptr<NDMaterialLT> m(nonlinearSteel(s));
        const std::string err = capturedErr([&] { EXPECT_EQ(m->setTrialStrainIncr(asDTensor(symmetricShear(1e-2))), -1); });
        // Named by the statements' type and the number, not a class's method.
        EXPECT_EQ(err.find("::"), std::string::npos) << err;
        EXPECT_NE(err.find(method == 0 ? "VonMisesArmstrongFrederickIndependent material 1: Integration method not set: "
                                       : "VonMisesArmstrongFrederickIndependent material 1: Integration method not "
                                         "available: "),
                  std::string::npos)
            << method << ": " << err;
        EXPECT_NE(err.find("takes Forward_Euler, Backward_Euler and Backward_Euler_Subincrement"), std::string::npos)
            << err;
        expectTensorNear(stressOf(*m), Tensor2{}, 0.0, "trial stress after a refusal");
        expectTensorNear(elastoplastic::toTensor2(m->getStrainTensor()), Tensor2{}, 0.0, "trial strain");
    }
}

// An increment that backward Euler cannot return within the iteration limit
// is halved by method 3 until the pieces converge, when allowed_subincrement
// (an absolute strain) is below half its largest component (3e-3). The
// result is a state on the yield surface.
TEST(IndependentFamily, Method3HalvesWhatBackwardEulerCannotReturn) {
    const Tensor2 d = symmetric(3e-3, -1e-3, -1e-3, 2e-3, 0.0, 1e-3);
    std::unique_ptr<VonMisesArmstrongFrederickIndependent> whole(nonlinearSteel(settingsFor(2, 3)));
    capturedOut([&] { EXPECT_EQ(whole->setTrialStrainIncr(asDTensor(d)), -1); });
    expectTensorNear(stressOf(*whole), Tensor2{}, 0.0, "trial stress after the failed return");

    std::unique_ptr<VonMisesArmstrongFrederickIndependent> halved(nonlinearSteel(settingsFor(3, 3, 1e-4)));
    const std::string out = capturedOut([&] { ASSERT_EQ(halved->setTrialStrainIncr(asDTensor(d)), 0); });
    EXPECT_EQ(out, "") << "rejected attempts report nothing";
    EXPECT_GT(halved->lastIntegration().substeps, 1);
    const Tensor2 sigma = stressOf(*halved);
    EXPECT_NEAR(halved->yieldValue(sigma), 0.0, 1e-8 * 2e5);
    // sigma = E : (eps - eps_p), eps_p deviatoric.
    const Tensor2 elastic = d - elastoplastic::toTensor2(halved->getPlasticStrainTensor());
    const double G = 2e8 / 2.6, K = 2e8 / (3.0 * 0.4);
    Tensor2 expected = (2.0 * G) * elastoplastic::dev(elastic);
    for (int i : {0, 4, 8}) expected[i] += K * elastoplastic::trace(elastic);
    expectTensorNear(sigma, expected, 1e-6, "stress from the elastic strain");
}

// When a rejected part's half is not above allowed_subincrement, the step
// fails with a report naming the setting and the committed state stays as
// it was.
TEST(IndependentFamily, Method3FailsAtItsFloorAndKeepsTheCommittedState) {
    std::unique_ptr<VonMisesArmstrongFrederickIndependent> m(nonlinearSteel(settingsFor(3, 3, 6e-4)));
    const Tensor2 before = symmetric(1e-3, -3e-4, -3e-4, 0.0, 0.0, 0.0);
    ASSERT_EQ(step(*m, before), 0);
    const Tensor2 committed = stressOf(*m);
    const Tensor2 d = symmetric(3e-3, -1e-3, -1e-3, 2e-3, 0.0, 1e-3);
    const std::string out = capturedOut([&] { EXPECT_EQ(m->setTrialStrainIncr(asDTensor(d)), -1); });
    EXPECT_NE(out.find("does not converge, and its half is not above allowed_subincrement_strain = 0.0006; a "
                       "smaller allowed_subincrement_strain lets it be halved further"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("The constitutive level cannot converge to the tolerance."), std::string::npos) << out;
    expectTensorNear(stressOf(*m), committed, 0.0, "trial stress");
    expectTensorNear(elastoplastic::toTensor2(m->getStrainTensor()), before, 0.0, "trial strain");
}

// The halving of method 3 against an own recursion of its rule: a second
// point, integrated by plain backward Euler (method 2) with the same
// iteration limit, tries each piece from the state it committed last: the
// whole rest after an accepted piece, half the last piece after a rejected
// one, while the half's largest component is above allowed_subincrement.
// Method 3 must make as many attempts and as many plastic sub-steps, end at
// the same stress, and fail exactly where the rule runs out of halves; a
// half equal to the setting is not tried.
TEST(IndependentFamily, Method3HalvesByTheAbsoluteLimit) {
    const Tensor2 d = symmetric(3e-3, -1e-3, -1e-3, 2e-3, 0.0, 1e-3);  // largest component 3e-3
    struct Case {
        const char* name;
        int iterations;
        double allowed;
        bool succeeds;
        int attempts;  // exactly, where the case fixes it (0: counted by the recursion only)
        int atLeast;   // at least
    };
    const std::vector<Case> cases = {
        {"first attempt converges", 20, 0.01, true, 1, 1},
        {"increment at most twice the setting: not split", 3, 0.01, false, 1, 1},
        {"half equal to the setting: not tried", 3, 1.5e-3, false, 1, 1},
        {"half just above the setting: tried", 3, 1.5e-3 * (1.0 - 1e-12), false, 0, 2},
        {"halved down to the pieces that converge", 3, 1e-4, true, 0, 3},
        {"halved with few iterations", 2, 1e-5, true, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recursion on a point of method 2.
        std::unique_ptr<VonMisesArmstrongFrederickIndependent> oracle(nonlinearSteel(settingsFor(2, c.iterations)));
        int attempts = 0, plastic = 0;
        bool succeeds = false;
        double done = 0.0, fraction = 1.0;
        capturedOut([&] {
            for (;;) {
                ++attempts;
                if (step(*oracle, fraction * d) == 0) {
                    plastic += oracle->lastIntegration().substeps;
                    done += fraction;
                    fraction = 1.0 - done;
                    if (!(elastoplastic::maxAbs(fraction * d) > 1e-15)) {
                        succeeds = true;
                        break;
                    }
                } else {
                    fraction *= 0.5;
                    if (!(elastoplastic::maxAbs(fraction * d) > c.allowed)) break;
                }
            }
        });
        ASSERT_EQ(succeeds, c.succeeds);
        if (c.attempts > 0) { EXPECT_EQ(attempts, c.attempts); }
        EXPECT_GE(attempts, c.atLeast);

        std::unique_ptr<VonMisesArmstrongFrederickIndependent> m(nonlinearSteel(settingsFor(3, c.iterations, c.allowed)));
        const std::string out = capturedOut([&] { EXPECT_EQ(m->setTrialStrainIncr(asDTensor(d)), c.succeeds ? 0 : -1); });
        EXPECT_EQ(m->lastIntegration().attempts, attempts);
        if (c.succeeds) {
            EXPECT_EQ(out, "");
            EXPECT_EQ(m->lastIntegration().substeps, plastic);
            expectTensorNear(stressOf(*m), stressOf(*oracle), 1e-9 * 2e5, "stress against the recursion");
            expectTensorNear(elastoplastic::toTensor2(m->getPlasticStrainTensor()),
                             elastoplastic::toTensor2(oracle->getPlasticStrainTensor()), 1e-12, "plastic strain");
        } else {
            EXPECT_NE(out.find("its half is not above allowed_subincrement_strain"), std::string::npos) << out;
            expectTensorNear(stressOf(*m), Tensor2{}, 0.0, "trial stress back at the committed one");
        }
    }
}

// Every Newton update makes the stress and the back stress exactly
// symmetric, also for a strain increment that is not, and clears entries at
// the rounding level of the stress (here a shear strain of 1e-22).
TEST(IndependentFamily, ImplicitReturnsAreExactlySymmetricAndClearRoundingNoise) {
    for (int method : {2, 3}) {
        DruckerPragerNonAssociateArmstrongFrederickIndependent m(1, 0.0, 1e8, 0.3, 0.8, 2e6, 20.0, 1e4, 1e5, 0.8, 0.6,
                                                                 settingsFor(method));
        Tensor2 d = symmetric(-2e-3, 4e-4, 3e-4, 1.3e-3, 1e-22, 3.7e-4);
        d[3] = 0.7e-3;  // (1,0) differs from (0,1)
        ASSERT_EQ(m.setTrialStrainIncr(asDTensor(d)), 0);
        ASSERT_GT(m.lastIntegration().iterations, 0);
        const DTensor2& s = m.getStressTensor();
        const InternalVariableView alpha = m.findInternalVariable("alpha");
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                EXPECT_EQ(s(i, j), s(j, i)) << method << ": stress " << i << j;
                EXPECT_EQ(alpha.values[3 * i + j], alpha.values[3 * j + i]) << method << ": alpha " << i << j;
            }
        EXPECT_EQ(s(1, 2), 0.0) << method;
        EXPECT_EQ(alpha.values[5], 0.0) << method;
    }
}

// Forward Euler takes its predictor stiffness at the committed stress: with
// a stress-dependent stiffness (Duncan-Chang) the result of an increment
// does not depend on the increments tried before it in the same step.
TEST(IndependentFamily, ForwardEulerDoesNotDependOnThePreviousTrial) {
    auto make = [] {
        return std::make_unique<DruckerPragerAssociateArmstrongFrederickDuncanChangIndependent>(
            1, 0.0, 1000.0, 1e5, 0.5, -1e4, 0.3, 0.8, 1e6, 10.0, 1e4, 1e5, settingsFor(1));
    };
    const Tensor2 d = symmetric(-8e-4, 2e-4, 2e-4, 6e-4, 0.0, 0.0);
    auto fresh = make();
    ASSERT_EQ(fresh->setTrialStrainIncr(asDTensor(d)), 0);
    auto tried = make();
    ASSERT_EQ(tried->setTrialStrainIncr(asDTensor(symmetric(-3e-3, 0.0, 0.0, 0.0, 0.0, 0.0))), 0);
    ASSERT_EQ(tried->setTrialStrainIncr(asDTensor(d)), 0);
    expectTensorNear(stressOf(*tried), stressOf(*fresh), 0.0, "stress");
}

TEST(IndependentFamily, CopiesStartInTheInitialState) {
    DruckerPragerAssociateLinearHardeningIndependent m(4, 1800.0, 1e8, 0.3, 0.8, 2e5, 1e4, 1e5, settingsFor(2));
    ASSERT_EQ(step(m, symmetric(-2e-3, 5e-4, 4e-4, 1.5e-3, 0.0, 0.0)), 0);
    ASSERT_GT(elastoplastic::norm(elastoplastic::toTensor2(m.getPlasticStrainTensor())), 0.0);
    std::unique_ptr<NDMaterialLT> copy(m.getCopy());
    auto* c = dynamic_cast<DruckerPragerAssociateLinearHardeningIndependent*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getTag(), 4);
    EXPECT_EQ(c->parameters(), m.parameters());
    EXPECT_EQ(c->getRho(), 1800.0);
    expectTensorNear(stressOf(*c), diag(-1e5, -1e5, -1e5), 0.0, "stress of the copy");
    expectTensorNear(elastoplastic::toTensor2(c->getStrainTensor()), Tensor2{}, 0.0, "strain of the copy");
    EXPECT_EQ(c->findInternalVariable("k").values[0], 0.8);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(c->findInternalVariable("alpha").values[i], 0.0);
    EXPECT_EQ(c->integrationSettings().method, 2);
    EXPECT_EQ(c->integrationSettings().n_max_iterations, m.integrationSettings().n_max_iterations);
}

// Copies of one material hold its elastic tangent in common until a point
// yields: a point's plastic tangent is its own, the other copies keep the
// elastic one, and a point back in the elastic range, or a copy of a yielded
// point, gives the elastic tangent again. E = 2e8, nu = 0.25: lambda = G = 8e7.
TEST(IndependentFamily, CopiesKeepTheirOwnTangents) {
    const double lambda = 8e7, G = 8e7;
    auto expectElastic = [&](const NDMaterialLT& m, const char* what) {
        const DTensor4& T = m.getTangentTensor();
        EXPECT_EQ(T(0, 0, 0, 0), lambda + 2.0 * G) << what;
        EXPECT_EQ(T(0, 0, 1, 1), lambda) << what;
        EXPECT_EQ(T(0, 1, 0, 1), G) << what;
        EXPECT_EQ(T(0, 1, 1, 1), 0.0) << what;
    };
    auto expectSameBits = [](const NDMaterialLT& a, const NDMaterialLT& b, const char* what) {
        for (int i = 0; i < 81; ++i)
            EXPECT_EQ(a.getTangentTensor().data()[i], b.getTangentTensor().data()[i]) << what << ", entry " << i;
    };
    VonMisesLinearHardeningIndependent prototype(1, 7800.0, 2e8, 0.25, 2e5, 0.0, 1e7, settingsFor(2));
    std::unique_ptr<NDMaterialLT> a(prototype.getCopy()), b(prototype.getCopy());
    // The same model built alone, driven as a is.
    VonMisesLinearHardeningIndependent alone(1, 7800.0, 2e8, 0.25, 2e5, 0.0, 1e7, settingsFor(2));
    expectElastic(*a, "a fresh copy");

    // Shear well past yield (tau_y = 2e5 / sqrt(3), reached at 7.2e-4).
    for (NDMaterialLT* m : {static_cast<NDMaterialLT*>(a.get()), static_cast<NDMaterialLT*>(&alone)})
        ASSERT_EQ(step(*m, symmetricShear(5e-3)), 0);
    EXPECT_LT(a->getTangentTensor()(0, 1, 0, 1), 0.5 * G) << "plastic shear tangent";
    expectSameBits(*a, alone, "plastic tangent of a copy and of a material alone");
    expectElastic(*b, "the copy that did not move");
    expectElastic(prototype, "the material copied");
    std::unique_ptr<NDMaterialLT> ofYielded(a->getCopy());
    expectElastic(*ofYielded, "a copy of a yielded point");

    // Unloading is elastic; loading further yields again.
    ASSERT_EQ(step(*a, symmetricShear(-1e-4)), 0);
    expectElastic(*a, "after unloading");
    for (NDMaterialLT* m : {static_cast<NDMaterialLT*>(a.get()), static_cast<NDMaterialLT*>(&alone)}) {
        if (m == &alone) {
            ASSERT_EQ(step(*m, symmetricShear(-1e-4)), 0);
        }
        ASSERT_EQ(step(*m, symmetricShear(2e-3)), 0);
    }
    expectSameBits(*a, alone, "after yielding again");
    expectElastic(*b, "the copy that did not move, at the end");
}

TEST(IndependentFamily, PrintShowsTheParameters) {
    std::ostringstream dp, hyp;
    DruckerPragerAssociateLinearHardeningIndependent(1, 2000.0, 1e8, 0.3, 0.8, 2e5, 1e4, 1e5).Print(dp, 0);
    EXPECT_EQ(dp.str(),
              "DruckerPragerAssociateLinearHardeningIndependent::\n\t _rho 2000\n\t _E 1e+08\n\t _nu 0.3\n\t _k0 0.8\n"
              "\t _H_kin 200000\n\t _H_iso 10000\n\t _p0 100000\n");
    // The hyperbolic model hides the friction angle and the cohesion and shows beta.
    HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent(1, 2000.0, 1e8, 0.3, 0.5, 1e4, 5e3, 1e6, 10.0,
                                                                     0.0, 1e5, 0.8, 0.6)
        .Print(hyp, 0);
    const std::string text = hyp.str();
    EXPECT_EQ(text.find("HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent::\n\t _rho 2000\n"), 0u);
    EXPECT_NE(text.find("\t _rounded_length 5000\n"), std::string::npos);
    EXPECT_NE(text.find("\t beta "), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 13);
}

// ---------------------------------------------------------------- energy

// The step's work splits into strain energy, plastic free energy and
// dissipation: SE + PF + PD = 1/2 (sigma + sigma_c) : (d eps - d eps_p) +
// W_p, SE on the elastic strain, W_p the trapezoid over the step's
// multiplier dl = d eps_p : m / m : m of the work rate at the stress
// sigma_y where the straight elastic path from sigma_c to
// sigma_c + C : d eps meets the surface (found here by bisection on the
// model's yield function) and at the end stress,
// 1/2 (sigma : d eps_p + dl sigma_y : m_y); PF from the hardening variables
// with each model's moduli.
TEST(IndependentFamily, EnergyIncrementsOfTheStepBeingCommitted) {
    const Tensor2 load = symmetric(3e-3, -1e-3, -1e-3, 2e-3, 0.0, 1e-3);
    struct Case {
        const char* name;
        std::function<NDMaterialLT*()> make;
        // PF from (k, k_c, alpha, alpha_c, mean pressure of the step, trace of d eps_p); the step starts
        // from the initial k0 = k_c, so that the isotropic hardening stores (k - k0)^2 / (2 H_k)
        std::function<double(double, double, const Tensor2&, const Tensor2&, double, double)> freeEnergy;
        double E, nu;
        // The model's yield value and flow direction at a stress, with its trial internal values.
        double (*yield)(NDMaterialLT&, const Tensor2&);
        Tensor2 (*flow)(NDMaterialLT&, const Tensor2&);
    };
    const double Hk = 3e6, Ha = 2e6, ha = 2e7;
    auto kin = [](const Tensor2& a, const Tensor2& ac) { return 0.5 * (elastoplastic::dot(a, a) - elastoplastic::dot(ac, ac)); };
    const Case cases[] = {
        {"von Mises, linear", [&] { return new VonMisesLinearHardeningIndependent(1, 0.0, 2e8, 0.3, 2e5, Ha, Hk, settingsFor(2)); },
         [&](double k, double kc, const Tensor2& a, const Tensor2& ac, double, double) {
             return 0.5 * (k - kc) * (k - kc) / Hk + kin(a, ac) / Ha;
         },
         2e8, 0.3, yieldOf<VonMisesLinearHardeningIndependent>, flowOf<VonMisesLinearHardeningIndependent>},
        // The back stress valued with the modulus 2 ha / 3, whatever cr.
        {"von Mises, Armstrong-Frederick",
         [&] { return new VonMisesArmstrongFrederickIndependent(1, 0.0, 2e8, 0.3, 2e5, ha, 300.0, Hk, settingsFor(2)); },
         [&](double k, double kc, const Tensor2& a, const Tensor2& ac, double, double) {
             return 0.5 * (k - kc) * (k - kc) / Hk + kin(a, ac) / (2.0 * ha / 3.0);
         },
         2e8, 0.3, yieldOf<VonMisesArmstrongFrederickIndependent>, flowOf<VonMisesArmstrongFrederickIndependent>},
        // The cone stores nothing: its whole plastic work is dissipated
        // (its variables' energy scaled by the step's mean pressure, less
        // its plastic volume work, stored a negative energy).
        {"hyperbolic Drucker-Prager",
         [&] {
             return new HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent(1, 0.0, 1e8, 0.3, 0.5, 1e4, 5e3, ha,
                                                                                         20.0, 1e4, 1e5, 0.8, 0.6,
                                                                                         settingsFor(2));
         },
         [&](double, double, const Tensor2&, const Tensor2&, double, double) { return 0.0; }, 1e8, 0.3,
         yieldOf<HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent>,
         flowOf<HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent>},
    };
    for (const Case& c : cases) {
        std::unique_ptr<NDMaterialLT> m(c.make());
        EXPECT_EQ(m->getEnergyDensity_SE_Incr(), 0.0);
        const Tensor2 soil = symmetric(-2e-3, 5e-4, 4e-4, 1.5e-3, 0.0, 0.0);
        const Tensor2 d = std::string(c.name).find("Drucker") != std::string::npos ? soil : load;
        const Tensor2 sc = stressOf(*m);
        const double kc = m->findInternalVariable("k").values[0];
        Tensor2 ac;
        for (int i = 0; i < 9; ++i) ac[i] = m->findInternalVariable("alpha").values[i];
        // Where the elastic path meets the surface: the step starts inside.
        const double lambda = c.E * c.nu / ((1 + c.nu) * (1 - 2 * c.nu)), G = c.E / (2 * (1 + c.nu));
        const Tensor2 path = 2 * G * d + (lambda * elastoplastic::trace(d)) * diag(1, 1, 1);
        ASSERT_LT(c.yield(*m, sc), 0.0) << c.name;
        ASSERT_GT(c.yield(*m, sc + path), 0.0) << c.name;
        double in = 0.0, out = 1.0;
        for (int i = 0; i < 200; ++i) (c.yield(*m, sc + (0.5 * (in + out)) * path) > 0.0 ? out : in) = 0.5 * (in + out);
        const Tensor2 sy = sc + out * path, my = c.flow(*m, sy);
        ASSERT_EQ(m->setTrialStrainIncr(asDTensor(d)), 0) << c.name;
        const Tensor2 s = stressOf(*m);
        const Tensor2 mEnd = c.flow(*m, s);
        const Tensor2 dep = elastoplastic::toTensor2(m->getPlasticStrainTensor());
        const double k = m->findInternalVariable("k").values[0];
        Tensor2 a;
        for (int i = 0; i < 9; ++i) a[i] = m->findInternalVariable("alpha").values[i];
        ASSERT_EQ(m->commitState(), 0);
        const Tensor2 mean = 0.5 * (s + sc);
        const double scale = elastoplastic::dot(mean, d);
        EXPECT_NEAR(m->getEnergyDensity_SE_Incr(), elastoplastic::dot(mean, d - dep), 1e-12 * std::fabs(scale)) << c.name;
        const double pf = c.freeEnergy(k, kc, a, ac, -(elastoplastic::trace(s) + elastoplastic::trace(sc)) / 6.0,
                                       elastoplastic::trace(dep));
        if (std::string(c.name).find("Drucker") == std::string::npos) { EXPECT_NE(pf, 0.0) << c.name; }
        EXPECT_NEAR(m->getEnergyDensity_PF_Incr(), pf, 1e-9 * std::fabs(pf)) << c.name;
        EXPECT_NEAR(m->getEnergyDensity_SE_Incr() + m->getEnergyDensity_PF_Incr() + m->getEnergyDensity_PD_Incr(),
                    elastoplastic::dot(mean, d - dep) +
                        0.5 * (elastoplastic::dot(s, dep) + elastoplastic::dot(dep, mEnd) /
                                                               elastoplastic::dot(mEnd, mEnd) * elastoplastic::dot(sy, my)),
                    1e-9 * std::fabs(scale))
            << c.name;
        // A commit without a new step: nothing happened.
        ASSERT_EQ(m->commitState(), 0);
        EXPECT_EQ(m->getEnergyDensity_SE_Incr(), 0.0) << c.name;
        EXPECT_EQ(m->getEnergyDensity_PF_Incr(), 0.0) << c.name;
        EXPECT_EQ(m->getEnergyDensity_PD_Incr(), 0.0) << c.name;
    }
    // The other soil models report no energy.
    DruckerPragerAssociateArmstrongFrederickIndependent dp(1, 0.0, 1e8, 0.3, 0.8, 1e6, 10.0, 1e4, 1e5, settingsFor(2));
    ASSERT_EQ(step(dp, symmetric(-2e-3, 5e-4, 4e-4, 1.5e-3, 0.0, 0.0)), 0);
    EXPECT_EQ(dp.getEnergyDensity_SE_Incr(), 0.0);
    EXPECT_EQ(dp.getEnergyDensity_PF_Incr(), 0.0);
    EXPECT_EQ(dp.getEnergyDensity_PD_Incr(), 0.0);
}

// ---------------------------------------------------------------- restart

namespace {

struct RecordCase {
    const char* name;
    int classTag;
    int parameters;
    std::function<NDMaterialLT*(const IntegrationSettings&)> make;
    Tensor2 load;
};

std::vector<RecordCase> recordCases() {
    const Tensor2 soil = symmetric(-2e-3, 5e-4, 4e-4, 1.5e-3, 3e-4, -2e-4);
    const Tensor2 steel = symmetric(3e-3, -1e-3, -1e-3, 2e-3, 0.0, 1e-3);
    return {
        {"VonMisesLinearHardening", 4011, 6,
         [](const IntegrationSettings& s) { return new VonMisesLinearHardeningIndependent(7, 7800.0, 2e8, 0.3, 2e5, 2e6, 3e6, s); },
         steel},
        {"VonMisesArmstrongFrederick", 4009, 7,
         [](const IntegrationSettings& s) { return new VonMisesArmstrongFrederickIndependent(7, 7800.0, 2e8, 0.3, 2e5, 2e7, 300.0, 3e6, s); },
         steel},
        {"DruckerPragerAssociateLinearHardening", 4012, 7,
         [](const IntegrationSettings& s) {
             return new DruckerPragerAssociateLinearHardeningIndependent(7, 1900.0, 1e8, 0.3, 0.8, 2e5, 1e4, 1e5, s);
         },
         soil},
        {"DruckerPragerAssociateArmstrongFrederick", 4013, 8,
         [](const IntegrationSettings& s) {
             return new DruckerPragerAssociateArmstrongFrederickIndependent(7, 1900.0, 1e8, 0.3, 0.8, 2e6, 20.0, 1e4, 1e5, s);
         },
         soil},
        {"DruckerPragerAssociateArmstrongFrederickDuncanChang", 4014, 11,
         [](const IntegrationSettings& s) {
             return new DruckerPragerAssociateArmstrongFrederickDuncanChangIndependent(7, 1900.0, 1000.0, 1e5, 0.5, -1e4, 0.3,
                                                                                        0.8, 2e6, 20.0, 1e4, 1e5, s);
         },
         soil},
        {"DruckerPragerNonAssociateArmstrongFrederick", 4007, 10,
         [](const IntegrationSettings& s) {
             return new DruckerPragerNonAssociateArmstrongFrederickIndependent(7, 1900.0, 1e8, 0.3, 0.8, 2e6, 20.0, 1e4, 1e5,
                                                                                0.8, 0.6, s);
         },
         soil},
        {"DruckerPragerNonAssociateLinearHardening", 4010, 9,
         [](const IntegrationSettings& s) {
             return new DruckerPragerNonAssociateLinearHardeningIndependent(7, 1900.0, 1e8, 0.3, 0.8, 2e5, 1e4, 1e5, 0.8,
                                                                             0.6, s);
         },
         soil},
        {"HyperbolicDruckerPragerNonAssociateArmstrongFrederick", 4008, 14,
         [](const IntegrationSettings& s) {
             return new HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent(7, 1900.0, 1e8, 0.3, 0.5, 1e4, 5e3,
                                                                                         2e6, 20.0, 1e4, 1e5, 0.8, 0.6, s);
         },
         soil},
        {"RoundedMohrCoulomb", 4015, 10,
         [](const IntegrationSettings& s) {
             return new RoundedMohrCoulombIndependent(7, 1900.0, 1e8, 0.3, 0.3, 2e5, -1e4, 0.7, 1.0, 5.0, 1e5, s);
         },
         soil},
    };
}

class IndependentRecord : public RestartFileTest, public testing::WithParamInterface<RecordCase> {};

}  // namespace

// One vector of P + 43 values: tag, parameters, committed stress, strain,
// plastic strain, back stress (row by row), k, and the five settings.
TEST_P(IndependentRecord, LayoutHoldsTheCommittedState) {
    const RecordCase& c = GetParam();
    IntegrationSettings s = settingsFor(2);
    std::unique_ptr<NDMaterialLT> m(c.make(s));
    EXPECT_EQ(m->getClassTag(), c.classTag);
    ASSERT_EQ(step(*m, c.load), 0);
    const Tensor2 stress = stressOf(*m);
    const double k = m->findInternalVariable("k").values[0];
    const InternalVariableView alphaView = m->findInternalVariable("alpha");
    Tensor2 alpha;
    for (int i = 0; i < 9; ++i) alpha[i] = alphaView.values[i];
    // A trial step that is not committed is not in the record.
    ASSERT_EQ(m->setTrialStrainIncr(asDTensor(2.0 * c.load)), 0);
    write([&](Channel& out) { ASSERT_EQ(m->sendSelf(0, out), 0); });
    const auto content = bytes();
    const int P = c.parameters, N = P + 43;
    ASSERT_EQ(content.size(), 8u + 8u * N) << c.name;
    ByteReader r{content};
    EXPECT_EQ(r.i32(), N);
    r.i32();
    std::vector<double> e(N);
    for (double& v : e) v = r.f64();
    EXPECT_EQ(e[0], 7.0);
    EXPECT_EQ(e[1], m->getRho());
    for (int i = 0; i < 9; ++i) EXPECT_EQ(e[P + 1 + i], stress[i]) << c.name << " stress " << i;
    for (int i = 0; i < 9; ++i) EXPECT_EQ(e[P + 10 + i], c.load[i]) << c.name << " strain " << i;
    for (int i = 0; i < 9; ++i) EXPECT_EQ(e[P + 28 + i], alpha[i]) << c.name << " back stress " << i;
    EXPECT_EQ(e[P + 37], k);
    EXPECT_EQ(e[P + 38], s.allowed_subincrement);
    EXPECT_EQ(e[P + 39], s.f_relative_tol);
    EXPECT_EQ(e[P + 40], s.stress_relative_tol);
    EXPECT_EQ(e[P + 41], s.n_max_iterations);
    EXPECT_EQ(e[P + 42], 2.0);
}

// Read into the empty object the broker makes for the class tag: the tag,
// the parameters, the density and the committed state come back, the trial
// state equals it and the tangent is the committed one; the process-wide
// integration settings (which the restored material reads) are not touched;
// saved again, the record is the same, and both materials go on alike.
TEST_P(IndependentRecord, RoundTripRestoresTheCommittedStateAndLeavesTheSettings) {
    const RecordCase& c = GetParam();
    struct ProcessSettings {
        IntegrationSettings saved = IntegrationSettings::processDefault();
        ~ProcessSettings() { IntegrationSettings::processDefault() = saved; }
    } restoreAtEnd;
    IntegrationSettings& process = IntegrationSettings::processDefault();
    process = settingsFor(2);
    std::unique_ptr<NDMaterialLT> m(c.make(process));
    ASSERT_EQ(step(*m, c.load), 0);
    ASSERT_EQ(step(*m, 0.5 * c.load), 0);
    write([&](Channel& out) { ASSERT_EQ(m->sendSelf(0, out), 0); });
    const auto first = bytes();

    std::unique_ptr<NDMaterialLT> back(FEM_ObjectBroker().getNewNDMaterialLT(c.classTag));
    ASSERT_NE(back, nullptr) << c.name;
    EXPECT_EQ(back->getClassTag(), c.classTag);
    process.n_max_iterations = 19;
    process.allowed_subincrement = 0.5;
    read([&](Channel& in) { ASSERT_EQ(back->receiveSelf(0, in, the_serialize_broker), 0); });
    EXPECT_EQ(process.n_max_iterations, 19);
    EXPECT_EQ(process.allowed_subincrement, 0.5);
    EXPECT_EQ(process.method, 2);
    process = settingsFor(2);

    EXPECT_EQ(back->getTag(), 7);
    EXPECT_EQ(back->getRho(), m->getRho());
    expectTensorNear(stressOf(*back), stressOf(*m), 0.0, "stress");
    expectTensorNear(elastoplastic::toTensor2(back->getStrainTensor()), elastoplastic::toTensor2(m->getStrainTensor()),
                     0.0, "strain");
    expectTensorNear(elastoplastic::toTensor2(back->getPlasticStrainTensor()),
                     elastoplastic::toTensor2(m->getPlasticStrainTensor()), 0.0, "plastic strain");
    for (const char* name : {"k", "alpha"}) {
        const InternalVariableView a = m->findInternalVariable(name), b = back->findInternalVariable(name);
        for (int i = 0; i < a.size; ++i) EXPECT_EQ(b.values[i], a.values[i]) << c.name << " " << name;
    }
    // The tangent is the committed one, bit for bit: the stiffness the
    // material goes on with, and the one a damping on the current stiffness
    // uses.
    {
        const Tensor4 E = elastoplastic::toTensor4(m->getTangentTensor());
        const Tensor4 T = elastoplastic::toTensor4(back->getTangentTensor());
        for (int i = 0; i < 81; ++i) EXPECT_EQ(T.a[i], E.a[i]) << c.name << " tangent " << i;
    }
    write([&](Channel& out) { ASSERT_EQ(back->sendSelf(0, out), 0); });
    EXPECT_EQ(bytes(), first) << c.name;
    ASSERT_EQ(m->setTrialStrainIncr(asDTensor(0.3 * c.load)), 0);
    ASSERT_EQ(back->setTrialStrainIncr(asDTensor(0.3 * c.load)), 0);
    expectTensorNear(stressOf(*back), stressOf(*m), 0.0, "stress of the next step");
}

INSTANTIATE_TEST_SUITE_P(Models, IndependentRecord, testing::ValuesIn(recordCases()),
                         [](const testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });
