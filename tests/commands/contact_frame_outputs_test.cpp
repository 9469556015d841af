// The contact's outputs in its frame as docs/results.md gives it, read from
// the result file of a static run: node 1 held, node 2 on it through a
// ForceBasedHardContact and loaded by a global force F that presses it onto
// node 1 and stays within friction. Equilibrium alone gives the committed
// force in the frame, F . t1, F . t2, F . n, and the springs the gaps, those
// over kt and kn, for t1 and t2 by the page's rule (computed here by hand
// for each normal).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "CommandFixture.h"
#include "Hdf5Dataset.h"
#include "commands/analysis.h"
#include "commands/contacts.h"
#include "commands/loads.h"
#include "commands/model.h"
#include "commands/session.h"

namespace {

using V3 = std::array<double, 3>;
double dot(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

struct PageFrame {
    const char* name;
    V3 v, t1, t2;
};

}  // namespace

class ContactFrameOutputs : public CommandTest {};

TEST_F(ContactFrameOutputs, ForcesAndGapsAlongT1AndT2AreThoseOfThePagesRule) {
    // Along z: t2 = +y, t1 = t2 x n. Otherwise t1 = (n_y, -n_x, 0) / h, the
    // horizontal, and t2 = (n_x n_z, n_y n_z, -h^2) / h, down the slope.
    const double r2 = std::sqrt(2.0), r5 = std::sqrt(5.0);
    const PageFrame frames[] = {
        {"up", {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {"down", {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
        {"along x", {2, 0, 0}, {0, -1, 0}, {0, 0, -1}},
        {"along -y", {0, -1, 0}, {-1, 0, 0}, {0, 0, -1}},
        {"tilted about y", {1, 0, 1}, {0, -1, 0}, {1 / r2, 0, -1 / r2}},
        {"off every axis", {1, 2, 2}, {2 / r5, -1 / r5, 0}, {2 / (3 * r5), 4 / (3 * r5), -5 / (3 * r5)}},
    };
    const double kn = 1e9, kt = 1e8, mu = 0.5, P = 1e4;
    int stage = 0;
    for (const PageFrame& f : frames) {
        SCOPED_TRACE(f.name);
        const std::string name = "frame" + std::to_string(stage++);
        int started = -1;
        quiet([&] {
            wipe_model();
            started = start_new_stage(name);
        });
        ASSERT_EQ(started, 0);
        ASSERT_EQ(add_node(1, 3, 0, 0, 0), 0);
        ASSERT_EQ(add_node(2, 3, 0, 0, 0), 0);
        for (int dof = 1; dof <= 3; ++dof) ASSERT_EQ(add_support_to_node(1, dof), 0);
        ASSERT_EQ((add_contact<"HardContact", "add element type ForceBasedHardContact", double, double, double,
                               double, double, double, double, double>(5, 1, 2, kn, kt, 0.0, 0.0, mu, f.v[0], f.v[1],
                                                                       f.v[2])),
                  0);
        // F presses node 2 onto node 1 with P and pushes it across by at
        // most |(300, -200, 100)| = 374 N, far below mu P.
        const double l = std::sqrt(dot(f.v, f.v));
        const V3 n{f.v[0] / l, f.v[1] / l, f.v[2] / l};
        const V3 F{-P * n[0] + 300.0, -P * n[1] - 200.0, -P * n[2] + 100.0};
        for (int k = 0; k < 3; ++k) ASSERT_EQ(add_force_time_history_linear(k + 1, 2, k + 1, F[k]), 0);
        define_convergence_test_Absolute_Norm_Displacement_Increment(1e-12, 20);
        define_algorithm_newton_for_analysis();
        define_solver_umfpack_for_analysis();
        define_static_solution_advancement_integrator_load_control(1.0);
        int result = -1;
        const std::string said = quiet([&] { result = simulate_using_static_multistep(1); });
        ASSERT_EQ(result, 0) << said;
        quiet([] { wipe_model(); });  // closes the stage's result file

        const std::string file = (scratch / ("model_" + name + ".h5.zuvoutput")).string();
        std::vector<hsize_t> dims;
        const std::vector<double> out = readDataset<double>(file, "/Model/Elements/Element_Outputs", &dims);
        const std::vector<int> index = readDataset<int>(file, "/Model/Elements/Index_to_Element_Outputs");
        ASSERT_EQ(dims.size(), 2u);
        ASSERT_GT(index.size(), 5u);
        const hsize_t steps = dims[1];
        const auto row = [&](int k) { return out[(index[5] + k) * steps + steps - 1]; };
        const double force[3] = {dot(F, f.t1), dot(F, f.t2), dot(F, n)};
        ASSERT_LT(force[2], 0.0);
        for (int k = 0; k < 3; ++k) {
            const double stiffness = k < 2 ? kt : kn;
            // Single precision in the file.
            EXPECT_NEAR(row(k), force[k] / stiffness, 1e-6 * P / stiffness) << "gap " << k;
            EXPECT_NEAR(row(3 + k), force[k], 1e-6 * P) << "force " << k;
        }
        EXPECT_NEAR(row(6), 0.0, 1e-12);  // no slip
        EXPECT_NEAR(row(7), 0.0, 1e-12);
    }
}
