// The component-assembled sand statements' command functions: the values
// reach the store in the order the components read them.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "../materials/new_template/ClosedForms.h"
#include "../materials/new_template/MaterialPointDriver.h"
#include "CommandFixture.h"
#include "commands/new_template.h"
#include "materials/nd/NDMaterialLT.h"
#include "materials/new_template/NewTemplate3Dep.h"

using namespace new_template_test;

namespace {
using NewTemplateCommands = CommandTest;

// The model's material stored under `tag`, or null.
NewTemplate3Dep* stored(int tag) { return dynamic_cast<NewTemplate3Dep*>(theDomain.getNDMaterial(tag)); }

// The implicit method, one sub-increment, tight tolerances.
constexpr int implicit = 1, oneSub = 1, iterations = 40;
constexpr double tight = 1e-10;
}  // namespace

// lambda and xi reach the components as lambda and xi (constants 9 and 10
// of the store), cz and z_max land as constants 22 and 23, the cap pressure
// is the internal scalar and the sand starts under p_in.
TEST_F(NewTemplateCommands, Sanisand2008ValuesReachTheirComponents) {
    const double lambda = 0.019, xi = 0.7, cz = 600, zMax = 4, p0 = 1e7, pIn = 1e5;
    ASSERT_EQ(add_constitutive_model_NDMaterial_sanisand_2008(4, 0, 2000, 0.8, 125, 150, 101325, 0.01, 1.24, 0.712, xi,
                                                              lambda, 0.934, 0.01, 7.05, 0.968, 1.1, 0.704, 3.5,
                                                              5.5e6, 0.5, 0.1, 2.0, zMax, cz, p0, pIn, 20, 40, 1e-7,
                                                              1e-7),
              0);
    auto* m = dynamic_cast<NewTemplate3Dep*>(theDomain.getNDMaterial(4));
    ASSERT_NE(m, nullptr);
    const MaterialParameter& s = m->store();
    EXPECT_EQ(s.getMaterial_Constant(8), lambda);
    EXPECT_EQ(s.getMaterial_Constant(9), xi);
    EXPECT_EQ(s.getMaterial_Constant(21), cz);
    EXPECT_EQ(s.getMaterial_Constant(22), zMax);
    EXPECT_EQ(s.getInternal_Scalar(0), p0);
    EXPECT_EQ(m->trialStress()[0], -pIn);
    EXPECT_EQ(m->getRho(), 2000);
    EXPECT_EQ(m->method(), 0);
}

// The value after "algorithm" is the method: one outside 0 to 3 is refused
// and no material is made; the SANISAND 2004 statement likewise.
TEST_F(NewTemplateCommands, MethodOutsideZeroToThreeIsRefused) {
    EXPECT_EQ(add_constitutive_model_NDMaterial_sanisand_2008(5, 4, 2000, 0.8, 125, 150, 101325, 0.01, 1.24, 0.712,
                                                              0.7, 0.019, 0.934, 0.01, 7.05, 0.968, 1.1, 0.704, 3.5,
                                                              5.5e6, 0.5, 0.1, 2.0, 4, 600, 1e7, 1e5, 20, 40, 1e-7,
                                                              1e-7),
              -1);
    EXPECT_EQ(theDomain.getNDMaterial(5), nullptr);
    EXPECT_EQ(add_constitutive_model_NDMaterial_sanisand_2004(6, -1, 2000, 0.8, 125, 0.05, 101325, 0.01, 1.25, 0.712,
                                                              0.019, 0.7, 0.934, 0.01, 7.05, 0.968, 1.1, 0.704, 3.5,
                                                              4, 600, 1e5, 20, 40, 1e-7, 1e-7),
              -1);
    EXPECT_EQ(theDomain.getNDMaterial(6), nullptr);
}

// Each von Mises command builds the model its name gives, with the numbers in
// their places: pure shear to 10 shear yield strains follows the closed form
// of its hardening law (the Armstrong-Frederick curve to the order of the
// step); the confining stress only shifts the mean stress.
TEST_F(NewTemplateCommands, VonMisesModelsFollowTheirPureShearClosedForms) {
    constexpr double rho = 1800, E = 2.0e8, nu = 0.25, G = E / (2 * (1 + nu)), k = 2.0e5;
    constexpr double H = 2.0e7, ha = 3.0e7, Cr = 200.0, pc = 5.0e4;
    struct Case {
        const char* name;
        std::function<int(int)> add;
        VonMisesLaw law;
        double rate, Cr;
        int stepsPerYieldStrain;
        double tolerance;
    };
    const Case cases[] = {
        {"perfectly plastic",
         [](int tag) {
             return add_constitutive_model_NDMaterial_vonmises_perfectly_plastic(tag, implicit, rho, E, nu, k, pc,
                                                                                 oneSub, iterations, tight, tight);
         },
         VonMisesLaw::PerfectlyPlastic, 0.0, 0.0, 5, 1e-8},
        {"isotropic hardening",
         [](int tag) {
             return add_constitutive_model_NDMaterial_vonmises_isotropic_hardening(tag, implicit, rho, E, nu, k, H, pc,
                                                                                   oneSub, iterations, tight, tight);
         },
         VonMisesLaw::Isotropic, H, 0.0, 5, 1e-8},
        {"linear kinematic hardening",
         [](int tag) {
             return add_constitutive_model_NDMaterial_vonmises_linear_kinematic_hardening(
                 tag, implicit, rho, E, nu, k, ha, pc, oneSub, iterations, tight, tight);
         },
         VonMisesLaw::LinearKinematic, ha, 0.0, 5, 1e-8},
        {"Armstrong-Frederick hardening",
         [](int tag) {
             return add_constitutive_model_NDMaterial_vonmises_kinematic_hardening(tag, implicit, rho, E, nu, k, ha, Cr,
                                                                                   pc, oneSub, iterations, tight, tight);
         },
         VonMisesLaw::ArmstrongFrederick, ha, Cr, 50, 5e-4},
    };
    const double gammaY = k / std::sqrt(3.0) / G;
    int tag = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++tag;
        ASSERT_EQ(c.add(tag), 0);
        NewTemplate3Dep* m = stored(tag);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->getRho(), rho);
        EXPECT_EQ(m->method(), implicit);
        EXPECT_NEAR(m->trialStress()[8], -pc, 1e-9 * pc);
        double gamma = 0.0;
        for (int chunk = 1; chunk <= 5; ++chunk) {
            const double next = 2.0 * chunk * gammaY;
            const double tau = shear(*m, gamma, next, 2 * c.stepsPerYieldStrain);
            gamma = next;
            const double exact = vonMisesShearStress(c.law, G, k, c.rate, c.Cr, gamma);
            EXPECT_NEAR(tau, exact, c.tolerance * exact) << "gamma " << gamma;
        }
    }
}

// Each Drucker-Prager command builds the cone of slope M with associated flow
// from the isotropic pressure it is given: pure shear follows the
// hand-derived response of the cone (elastic to tau = M p0 / sqrt(3), then
// dilatant flow that raises p), with M growing or a back stress moving as the
// command's hardening says; the stress ends on the cone of the current M.
TEST_F(NewTemplateCommands, DruckerPragerModelsFollowTheConeInPureShear) {
    constexpr double rho = 1800, E = 2.0e7, nu = 0.25, M = 0.8, p0 = 1.0e5;
    constexpr double K = E / (3 * (1 - 2 * nu)), G = E / (2 * (1 + nu));
    constexpr double H = 20.0, ha = 30.0, Cr = 20.0;
    struct Case {
        const char* name;
        std::function<int(int)> add;
        ConeShear reference;
    };
    const Case cases[] = {
        {"perfectly plastic",
         [](int tag) {
             return add_constitutive_model_NDMaterial_druckerprager_perfectly_plastic(tag, implicit, rho, E, nu, M, p0,
                                                                                      oneSub, iterations, tight, tight);
         },
         {K, G, M, p0}},
        {"isotropic hardening",
         [](int tag) {
             return add_constitutive_model_NDMaterial_druckerprager_isotropic_hardening(
                 tag, implicit, rho, E, nu, M, H, p0, oneSub, iterations, tight, tight);
         },
         {K, G, M, p0, H}},
        {"Armstrong-Frederick hardening",
         [](int tag) {
             return add_constitutive_model_NDMaterial_druckerprager_kinematic_hardening(
                 tag, implicit, rho, E, nu, M, ha, Cr, p0, oneSub, iterations, tight, tight);
         },
         {K, G, M, p0, 0.0, ha, Cr}},
    };
    const double gammaY = M * p0 / (std::sqrt(3.0) * G);
    int tag = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++tag;
        ASSERT_EQ(c.add(tag), 0);
        NewTemplate3Dep* m = stored(tag);
        ASSERT_NE(m, nullptr);
        EXPECT_NEAR(m->trialStress()[0], -p0, 1e-9 * p0);
        double gamma = 0.0;
        for (double to : {0.5 * gammaY, 3.0 * gammaY, 10.0 * gammaY}) {
            const double tau = shear(*m, gamma, to, 400);
            gamma = to;
            const ConeState exact = coneShear(c.reference, gamma);
            const double p = -(m->trialStress()[0] + m->trialStress()[4] + m->trialStress()[8]) / 3.0;
            // Backward Euler follows the hardening curves to the order of its
            // step (a few 1e-4 here); the perfectly plastic cone is linear
            // and met to round-off.
            EXPECT_NEAR(tau, exact.tau, 5e-4 * exact.tau) << "gamma " << gamma;
            EXPECT_NEAR(p, exact.p, 5e-4 * exact.p) << "gamma " << gamma;
        }
        // The end state lies on the cone of the current slope.
        const Tensor2& sigma = m->trialStress();
        const double p = -(sigma[0] + sigma[4] + sigma[8]) / 3.0;
        const double slope = c.reference.H > 0.0 ? m->store().getInternal_Scalar(0) : M;
        const double a = c.reference.ha > 0.0 ? m->store().getInternal_Tensor(0)[1] : 0.0;
        EXPECT_NEAR(sigma[1] - p * a, slope * p / std::sqrt(3.0), 1e-6 * p);
    }
}

// The Cam-Clay command: constants, preconsolidation pressure and initial
// pressure in their places; normally consolidated and sheared undrained, it
// fails on the critical state line at the closed-form pressure.
TEST_F(NewTemplateCommands, CamClayFailsUndrainedOnTheCriticalStateLine) {
    constexpr double e0 = 0.8, M = 1.0, lambda = 0.2, kappa = 0.04, nu = 0.3, Kc = 1.0e3, p0 = 2.0e5;
    ASSERT_EQ(add_constitutive_model_NDMaterial_camclay(3, implicit, 1800, e0, M, lambda, kappa, nu, Kc, p0, p0, 5,
                                                        iterations, tight, tight),
              0);
    NewTemplate3Dep* m = stored(3);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->store().getInternal_Scalar(0), p0);
    const int steps = 400;
    for (int i = 1; i <= steps; ++i) {
        Tensor2 e{};
        e[0] = -0.1 * i / steps;
        e[4] = e[8] = -0.5 * e[0];
        ASSERT_EQ(m->setTrialStrainTensor(e), 0) << "step " << i;
        m->commitState();
    }
    const Tensor2& s = m->trialStress();
    const double p = -(s[0] + s[4] + s[8]) / 3.0, q = s[4] - s[0];
    const double pf = camClayUndrainedFailurePressure(p0, lambda, kappa);
    EXPECT_NEAR(p, pf, 0.01 * pf);
    EXPECT_NEAR(q, M * pf, 0.01 * M * pf);
}

// The constants the model's parts refuse are named and no material is made;
// a taken tag keeps the material stored first.
TEST_F(NewTemplateCommands, ComponentModelsRefuseWhatTheirPartsCannotTake) {
    const RefusedCommand cases[] = {
        {[] { return add_constitutive_model_NDMaterial_vonmises_perfectly_plastic(1, 0, 1800, 2e8, 0.5, 2e5, 0, 1, 40,
                                                                                  1e-7, 1e-7); },
         "Error: (add_constitutive_model_NDMaterial_vonmises_perfectly_plastic) Material 1: Isotropic_Elastic: Invalid "
         "Input. (nu = 0.5 is out of range)"},
        {[] { return add_constitutive_model_NDMaterial_druckerprager_isotropic_hardening(1, 0, 1800, -2e8, 0.3, 0.8,
                                                                                         1, 1e5, 1, 40, 1e-7, 1e-7); },
         "Isotropic_Elastic: Invalid Input. (E = -2e+08 is out of range)"},
        {[] { return add_constitutive_model_NDMaterial_vonmises_kinematic_hardening(1, 7, 1800, 2e8, 0.3, 2e5, 1e7, 10,
                                                                                    0, 1, 40, 1e-7, 1e-7); },
         "integration method 7"},
        {[] { return add_constitutive_model_NDMaterial_druckerprager_kinematic_hardening(1, 0, 1800, 2e8, 0.3, 0.8, 1,
                                                                                         10, 1e5, 0, 40, 1e-7, 1e-7); },
         "sub-increments"},
        {[] { return add_constitutive_model_NDMaterial_camclay(1, 1, 1800, 0.8, 1.0, 0.2, 0.04, 0.6, 1e3, 2e5, 2e5,
                                                               1, 40, 1e-7, 1e-7); },
         "elnp_Elastic: Invalid Input."},
    };
    expectEachRefused(cases);
    EXPECT_EQ(theDomain.getNDMaterial(1), nullptr);
    ASSERT_EQ(add_constitutive_model_NDMaterial_vonmises_isotropic_hardening(2, 0, 1800, 2e8, 0.3, 2e5, 1e7, 0, 1,
                                                                             40, 1e-7, 1e-7),
              0);
    int again = 0;
    const std::string out = quiet([&] {
        again = add_constitutive_model_NDMaterial_druckerprager_perfectly_plastic(2, 0, 1, 2e8, 0.3, 0.8, 1e5, 1, 40,
                                                                                  1e-7, 1e-7);
    });
    EXPECT_EQ(again, -1);
    EXPECT_NE(out.find("exists already"), std::string::npos) << out;
    EXPECT_EQ(stored(2)->getRho(), 1800);
}
