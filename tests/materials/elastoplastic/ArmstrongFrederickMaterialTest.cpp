// The template von Mises model with an Armstrong-Frederick back stress (a
// rate that depends on the back stress itself). Under uniaxial stress alpha_11 = (2 ha / 3 cr)(1 - exp(-cr eps_p)),
// so sigma = k0 + (ha / cr)(1 - exp(-cr eps_p)); the implicit methods keep
// their consistent tangent on this nonlinear law.

#include <gtest/gtest.h>

#include <cmath>

#include "MaterialPoint.h"
#include "materials/elastoplastic/ExplicitStepNotes.h"
#include "materials/elastoplastic/VonMisesArmstrongFrederick.h"

using namespace testing_ep;

namespace {

constexpr double E = 200e3, nu = 0.3, k0 = 200.0, ha = 40e3, cr = 200.0;

class EachAFMethod : public testing::TestWithParam<Method> {};

}  // namespace

TEST_P(EachAFMethod, UniaxialStressSaturatesAsTheClosedForm) {
    const Method& method = GetParam();
    VonMisesArmstrongFrederick m(1, k0, ha, cr, 0.0, E, nu, 0.0, method.settings);
    const double ey = k0 / E;
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(uniaxialStep(m, 0.1 * ey, k0)) << method.name;
        const double ep = m.getPlasticStrainTensor()(0, 0);
        const double exact = ep > 0.0 ? k0 + ha / cr * (1.0 - std::exp(-cr * ep)) : E * (i + 1) * 0.1 * ey;
        // The implicit steps of the exponential law are first-order
        // accurate: steps of 0.1 yield strain stay within 1% of its span.
        EXPECT_NEAR(stressOf(m)[0], exact, 0.01 * ha / cr) << method.name << " step " << i;
    }
    // Near saturation: past 95% of the span ha / cr.
    EXPECT_GT(stressOf(m)[0], k0 + 0.95 * ha / cr);
}

TEST_P(EachAFMethod, ImplicitTangentIsTheDerivativeOfTheIntegratedStress) {
    const Method& method = GetParam();
    IntegrationSettings s = method.settings;
    s.allowed_subincrement = 1.0;
    VonMisesArmstrongFrederick m(1, k0, ha, cr, 0.0, E, nu, 0.0, s);
    const double ey = k0 / E;
    Tensor2 load;
    load[0] = 3.0 * ey;
    load[4] = load[8] = -1.5 * ey;
    ASSERT_EQ(step(m, load), 0);
    Tensor2 d;
    d[0] = 1.0 * ey;
    d[1] = d[3] = 1.5 * ey;
    d[8] = -0.5 * ey;
    expectTangentIsTheDerivative(m, d, 1e-7 * ey, 1e-5 * E, method.name);
}

// A large step of the Armstrong-Frederick law: the full Newton steps of the
// line-search method fail the decrease test and are shortened, and the
// damped iteration reaches the stress that plain backward Euler finds. On the
// linear von Mises law the full step always passes and is taken whole.
TEST(LineSearch, ShortenedStepsReachTheSameReturnAndFullStepsAreTakenWhole) {
    const IntegrationSettings backward = settingsFor(2, 50), searching = settingsFor(5, 50);
    VonMisesArmstrongFrederick plain(1, k0, ha, cr, 0.0, E, nu, 0.0, backward),
        damped(1, k0, ha, cr, 0.0, E, nu, 0.0, searching);
    Tensor2 d;
    d[0] = 0.1;
    d[1] = d[3] = 0.07;
    d[4] = -0.03;
    ASSERT_EQ(plain.setTrialStrainIncr(asDTensor(d)), 0);
    ASSERT_EQ(damped.setTrialStrainIncr(asDTensor(d)), 0);
    EXPECT_GT(damped.lastIntegration().lineSearchCuts, 0);
    expectTensorNear(stressOf(damped), stressOf(plain), 1e-8 * stressOf(plain)[0], "damped return");

    VonMisesArmstrongFrederick linear(1, k0, ha, 0.0, 0.0, E, nu, 0.0, searching);  // cr = 0: linear kinematic hardening
    ASSERT_EQ(linear.setTrialStrainIncr(asDTensor(d)), 0);
    EXPECT_EQ(linear.lastIntegration().lineSearchCuts, 0);
}

INSTANTIATE_TEST_SUITE_P(ArmstrongFrederick, EachAFMethod, testing::ValuesIn(implicitMethods()),
                         [](const testing::TestParamInfo<Method>& info) { return std::string(info.param.name); });

// The explicit methods tell a step too large for the law. Under uniaxial
// stress in steps of a tenth of the yield strain, Forward_Euler follows the
// closed form within 1 % of the span ha / cr and says nothing; one step of 50
// yield strains from the virgin state carries a stress past the saturation
// k0 + ha / cr, no stress of the law (its back stress grows at the rate of
// its start, without the recall), and is warned of, once however many steps
// follow, naming the material and the remedies. Forward_Euler_Subincrement
// warns of 5 sub-steps of that step and keeps quiet with 2000, which
// saturate within 1 % of the span. The error is told against the stress the
// step ends at (against its elastic predictor, a stiff material's errors
// would pass unseen).
TEST(ExplicitSteps, ForwardEulerIsQuietInStepsTheLawResolvesAndWarnsOfOneItDoesNot) {
    const double ey = k0 / E;
    explicit_step_notes::newStage();
    VonMisesArmstrongFrederick fine(1, k0, ha, cr, 0.0, E, nu, 0.0, settingsFor(1));
    const std::string quiet = capture([&] {
        for (int i = 0; i < 200; ++i) {
            ASSERT_TRUE(uniaxialStep(fine, 0.1 * ey, k0));
            const double ep = fine.getPlasticStrainTensor()(0, 0);
            if (ep > 0.0) { EXPECT_NEAR(stressOf(fine)[0], k0 + ha / cr * (1.0 - std::exp(-cr * ep)), 0.01 * ha / cr); }
        }
    });
    EXPECT_EQ(quiet.find("WARNING"), std::string::npos) << quiet;

    VonMisesArmstrongFrederick coarse(2, k0, ha, cr, 0.0, E, nu, 0.0, settingsFor(1));
    const std::string told = capture([&] {
        for (int i = 0; i < 2; ++i) ASSERT_TRUE(uniaxialStep(coarse, 50.0 * ey, k0));
    });
    EXPECT_GT(stressOf(coarse)[0], 1.5 * (k0 + ha / cr));
    EXPECT_NE(told.find("material 2: a Forward_Euler step integrates its plastic strain in one explicit step"),
              std::string::npos)
        << told;
    EXPECT_NE(told.find("Take smaller steps, Forward_Euler_Subincrement with enough sub-increments or Backward_Euler"),
              std::string::npos)
        << told;
    EXPECT_EQ(told.find("WARNING"), told.rfind("WARNING")) << told;

    IntegrationSettings five = settingsFor(4), many = settingsFor(4);
    five.n_max_iterations = 5;
    many.n_max_iterations = 2000;
    VonMisesArmstrongFrederick few(3, k0, ha, cr, 0.0, E, nu, 0.0, five), enough(4, k0, ha, cr, 0.0, E, nu, 0.0, many);
    const std::string subSteps = capture([&] { ASSERT_TRUE(uniaxialStep(few, 50.0 * ey, k0)); });
    EXPECT_NE(subSteps.find("material 3: a sub-step of Forward_Euler_Subincrement"), std::string::npos) << subSteps;
    const std::string resolved = capture([&] { ASSERT_TRUE(uniaxialStep(enough, 50.0 * ey, k0)); });
    EXPECT_EQ(resolved.find("WARNING"), std::string::npos) << resolved;
    const double ep = enough.getPlasticStrainTensor()(0, 0);
    EXPECT_NEAR(stressOf(enough)[0], k0 + ha / cr * (1.0 - std::exp(-cr * ep)), 0.01 * ha / cr);

    // A stiff steel (E 200 GPa, yield 250 MPa, ha 20 GPa, cr 100): one step
    // of 1 % strain ends at 409 MPa where the law gives 360 MPa, 14 % over,
    // an error small beside the step's elastic predictor (2 GPa) and large
    // beside its stress: warned. In 50 steps it follows the law, quietly.
    const double Es = 200e9, ks = 250e6, has = 20e9, crs = 100.0;
    VonMisesArmstrongFrederick one(5, ks, has, crs, 0.0, Es, nu, 0.0, settingsFor(1)),
        fifty(6, ks, has, crs, 0.0, Es, nu, 0.0, settingsFor(1));
    const std::string stiff = capture([&] { ASSERT_TRUE(uniaxialStep(one, 0.01, ks)); });
    const double eps1 = one.getPlasticStrainTensor()(0, 0);
    EXPECT_GT(stressOf(one)[0], 1.1 * (ks + has / crs * (1.0 - std::exp(-crs * eps1))));
    EXPECT_NE(stiff.find("material 5: a Forward_Euler step"), std::string::npos) << stiff;
    const std::string steps = capture([&] {
        for (int i = 0; i < 50; ++i) ASSERT_TRUE(uniaxialStep(fifty, 0.0002, ks));
    });
    EXPECT_EQ(steps.find("WARNING"), std::string::npos) << steps;
    const double eps50 = fifty.getPlasticStrainTensor()(0, 0);
    EXPECT_NEAR(stressOf(fifty)[0], ks + has / crs * (1.0 - std::exp(-crs * eps50)), 0.01 * has / crs);
}
