// A brick of the von Mises material with linear hardening pulled past yield
// and back under displacement control, its integration chosen through the
// integration-method commands: the axial stress against the closed form of
// uniaxial plasticity at every step, for each method. (No statement of the
// language builds this material; the model is made through the command
// functions a script would call, the material handed to the domain.)
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "CommandFixture.h"
#include "commands/control.h"
#include "commands/elements.h"
#include "commands/loads.h"
#include "commands/model.h"
#include "domain/Element.h"
#include "domain/Node.h"
#include "materials/elastoplastic/VonMisesLinearHardening.h"

namespace {

constexpr double E = 2e8;
constexpr double nu = 0.3;
constexpr double k0 = 2e5;
constexpr double Ha = 1e7;
constexpr double Hk = 2e7;

struct MethodCommand {
    const char* name;
    int (*choose)();
};

const MethodCommand methods[] = {
    {"Forward_Euler", [] { return define_NDMaterialLT_constitutive_integration_algorithm_Forward_Euler(1); }},
    {"Forward_Euler_Subincrement",
     [] { return define_NDMaterialLT_constitutive_integration_algorithm_Forward_Euler_Subincrement(4, 5); }},
    {"Backward_Euler",
     [] { return define_NDMaterialLT_constitutive_integration_algorithm_Backward(2, 1e-10, 1e-10, 20); }},
    {"Backward_Euler_Subincrement",
     [] { return define_NDMaterialLT_constitutive_integration_algorithm_Backward_Subincrement(3, 1e-10, 1e-10, 20, 2e-4); }},
    {"Backward_Euler_LineSearch", [] {
         return define_NDMaterialLT_constitutive_integration_algorithm_Backward_Line_Search(5, 1e-10, 1e-10, 20, 5, 1e-4,
                                                                                            0.25);
     }},
};

class ElastoplasticBrick : public CommandTest, public testing::WithParamInterface<MethodCommand> {
protected:
    // A unit cube on rollers at x = 0, y = 0 and z = 0, its top pulled along z.
    void build() {
        const double xyz[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0},
                                  {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
        for (int n = 0; n < 8; ++n) ASSERT_EQ(add_node(n + 1, 3, xyz[n][0], xyz[n][1], xyz[n][2]), 0);
        ASSERT_EQ(theDomain.addNDMaterialLT(*new VonMisesLinearHardening(1, k0, Ha, Hk, E, nu, 0.0)), 0);
        ASSERT_EQ(add_element_brick_8node(1, 8, 7, 5, 6, 4, 3, 1, 2, 1), 0);
        for (int n = 1; n <= 4; ++n) add_support_to_node(n, 3);
        for (int n : {1, 3, 5, 7}) add_support_to_node(n, 1);
        for (int n : {1, 2, 5, 6}) add_support_to_node(n, 2);
    }
    double topDisplacement() { return theDomain.getNode(8)->getDisp()(2); }
    // sigma_zz at every Gauss point: one value when they agree.
    double axialStress() {
        const std::vector<float>& out = theDomain.getElement(1)->getGaussOutput();
        const double first = out[14];
        for (int g = 1; g < 8; ++g) EXPECT_NEAR(out[18 * g + 14], first, 1e-5 * k0);
        return first;
    }
};

}  // namespace

TEST_P(ElastoplasticBrick, AxialStressFollowsUniaxialPlasticityThroughReversal) {
    const MethodCommand& method = GetParam();
    build();
    ASSERT_EQ(start_new_stage("pull"), 0);
    disable_output();
    for (int n = 5; n <= 8; ++n) add_load(n, n, 0.0, 0.0, 1.0);
    std::string out = quiet([&] { EXPECT_EQ(method.choose(), 0); });
    define_convergence_test_Absolute_Norm_Unbalanced_Force(1e-6, 20);
    define_algorithm_newton_for_analysis();
    define_solver_umfpack_for_analysis();

    // One-dimensional closed form: yield at k0, plastic modulus H = Hk + 1.5 Ha,
    // back stress 1.5 alpha_zz = 1.5 Ha eps_p shifting the reverse yield.
    const double H = Hk + 1.5 * Ha;
    double sigma = 0.0, back = 0.0, radius = k0;
    auto closedForm = [&](double de) {
        const double trial = sigma + E * de;
        const double f = std::fabs(trial - back) - radius;
        if (f <= 0.0) {
            sigma = trial;
            return;
        }
        const double sign = trial > back ? 1.0 : -1.0;
        const double dp = f / (E + H);
        back += sign * 1.5 * Ha * dp;
        radius += Hk * dp;
        sigma = trial - sign * E * dp;
    };

    const double ey = k0 / E;
    const double steps[] = {0.6, 0.6, 0.6, 0.6, 0.6, -0.9, -0.9, -0.9, -0.9, -0.9, -0.9, 0.7, 0.7};
    for (double s : steps) {
        define_static_solution_advancement_integrator_displacement_control(8, 3, s * ey);
        int result = -1;
        out = quiet([&] { result = simulate_using_static_multistep(1); });
        ASSERT_EQ(result, 0) << method.name << "\n" << out;
        closedForm(s * ey);
        EXPECT_NEAR(axialStress(), sigma, 2e-5 * k0) << method.name << " at strain " << topDisplacement();
    }
    EXPECT_NEAR(topDisplacement(), (5 * 0.6 - 6 * 0.9 + 2 * 0.7) * ey, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Methods, ElastoplasticBrick, testing::ValuesIn(methods),
                         [](const testing::TestParamInfo<MethodCommand>& info) { return std::string(info.param.name); });
