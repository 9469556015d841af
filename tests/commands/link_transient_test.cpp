// The two-node links in transient runs: a mass on a Kelvin_Voigt link, or on
// an inerter beside a spring, under a step force follows its own Newmark
// recursion (written here) with the damping of the factors given to the link
// and its own dashpot, under Newton and under the one-pass algorithm (which
// takes the damping matrix as the velocity part of its tangent and does not
// correct it); and the link's axial force is what holds the mass: the force
// on it less m a.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "CommandFixture.h"
#include "commands/analysis.h"
#include "commands/line_elements.h"
#include "commands/loads.h"
#include "commands/model.h"
#include "commands/session.h"
#include "domain/Element.h"
#include "domain/Node.h"

namespace {

// Average-acceleration Newmark (gamma 1/2, beta 1/4) of M x'' + C x' + K x =
// F, one DOF, from rest: the displacement, velocity and acceleration at the
// end of each step.
struct State {
    double u, v, a;
};
std::vector<State> newmark(double M, double C, double K, double F, double dt, int steps) {
    std::vector<State> out;
    State s{0.0, 0.0, F / M};
    const double b = 0.25, g = 0.5;
    const double stiff = K + g / (b * dt) * C + M / (b * dt * dt);
    for (int i = 0; i < steps; ++i) {
        const double rhs = F + M * (s.u / (b * dt * dt) + s.v / (b * dt) + (0.5 / b - 1.0) * s.a) +
                           C * (g / (b * dt) * s.u + (g / b - 1.0) * s.v + dt * (g / (2.0 * b) - 1.0) * s.a);
        const double u = rhs / stiff;
        const double a = (u - s.u) / (b * dt * dt) - s.v / (b * dt) - (0.5 / b - 1.0) * s.a;
        const double v = s.v + dt * ((1.0 - g) * s.a + g * a);
        s = {u, v, a};
        out.push_back(s);
    }
    return out;
}

class LinkTransient : public CommandTest {};

constexpr double k = 1000.0, m = 1.0, F = 1.0, dt = 1e-3;
constexpr int chunk = 25, chunks = 12;

}  // namespace

// 1 kg on node 2, 1 m from the held node 1, free along ux alone, a step force
// of 1 N from t = 0.
TEST_F(LinkTransient, DampingOfTheFactorsAndTheLinksOwnActUnderEveryAlgorithm) {
    struct Case {
        const char* name;
        double c;         // the Kelvin_Voigt link's own dashpot
        double b;         // an inerter's inertance beside it (0: none)
        double a0, a1;    // the Rayleigh factors given to the inerter, or to the link
        double M, C;      // of the own recursion
    };
    const std::vector<Case> cases = {
        {"Kelvin_Voigt, a1 = 0.01 s", 0.0, 0.0, 0.0, 0.01, m, 0.01 * k},
        {"Kelvin_Voigt of c = 5 N s/m, a1 = 0.01 s", 5.0, 0.0, 0.0, 0.01, m, 5.0 + 0.01 * k},
        {"Kelvin_Voigt of c = 5 N s/m, no factors", 5.0, 0.0, 0.0, 0.0, m, 5.0},
        {"Inerter of 1 kg, a0 = 5 / s", 0.0, 1.0, 5.0, 0.0, m + 1.0, 5.0 * 1.0},
    };
    const std::vector<std::pair<const char*, std::function<int()>>> algorithms = {
        {"Newton", define_algorithm_newton_for_analysis},
        {"one pass", define_algorithm_with_no_convergence_check_for_analysis},
    };
    std::ofstream("step.txt") << "0 1\n100 1\n";
    for (const Case& c : cases) {
        for (const auto& [algorithm, define] : algorithms) {
            SCOPED_TRACE(std::string(c.name) + ", " + algorithm);
            wipe_model();
            note_output_switches_used();
            ModelName = "model";
            StageName.clear();
            start_new_stage("s");
            disable_output();
            ASSERT_EQ(add_node(1, 3, 0.0, 0.0, 0.0), 0);
            ASSERT_EQ(add_node(2, 3, 1.0, 0.0, 0.0), 0);
            for (int dof = 1; dof <= 3; ++dof) ASSERT_EQ(add_support_to_node(1, dof), 0);
            ASSERT_EQ(add_support_to_node(2, 2), 0);
            ASSERT_EQ(add_support_to_node(2, 3), 0);
            ASSERT_EQ(add_mass_to_node(2, m, m, m), 0);
            ASSERT_EQ(add_element_dashpot_kelvin_voigt(1, 1, 2, k, c.c), 0);
            if (c.b > 0.0) { ASSERT_EQ(add_element_inerter(2, 1, 2, c.b), 0); }
            if (c.a0 != 0.0 || c.a1 != 0.0) {
                ASSERT_EQ(add_damping_rayleigh(1, c.a0, c.a1, "Initial_Stiffness"), 0);
                ASSERT_EQ(add_damping_to_element(c.b > 0.0 ? 2 : 1, 1), 0);
            }
            ASSERT_EQ(add_force_time_history_path_time_series(1, 2, 1, F, "step.txt"), 0);
            define_convergence_test_Absolute_Norm_Unbalanced_Force(1e-12, 20);
            define();
            define_solver_umfpack_for_analysis();
            define_dynamic_solution_advancement_integrator_newmark(0.5, 0.25);
            const std::vector<State> own = newmark(c.M, c.C, k, F, dt, chunk * chunks);
            for (int i = 1; i <= chunks; ++i) {
                int result = -1;
                const std::string out = quiet([&] { result = simulate_using_transient_multistep(dt, chunk); });
                ASSERT_EQ(result, 0) << out;
                const State& want = own[static_cast<std::size_t>(i * chunk - 1)];
                Node& mass = *theDomain.getNode(2);
                EXPECT_NEAR(mass.getDisp()(0), want.u, 1e-9 * F / k) << "t = " << i * chunk * dt;
                EXPECT_NEAR(mass.getVel()(0), want.v, 1e-9 * F / std::sqrt(k * m)) << "t = " << i * chunk * dt;
                // The link's axial force (its law's, k u + c v) holds the
                // mass: the force on it less its inertia and what the
                // inerter beside it carries (b a and the damping of its
                // factors, a0 b v).
                const double axial = theDomain.getElement(1)->getElementOutput()[2];
                const double a = mass.getAccel()(0), v = mass.getVel()(0);
                if (c.b > 0.0 || c.a1 == 0.0) {
                    EXPECT_NEAR(axial, F - m * a - c.b * a - c.a0 * c.b * v, 1e-6 * F) << "t = " << i * chunk * dt;
                }
                EXPECT_NEAR(axial, k * want.u + c.c * want.v, 1e-6 * F) << "t = " << i * chunk * dt;
            }
        }
    }
}
