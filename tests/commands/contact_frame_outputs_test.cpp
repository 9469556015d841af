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
#include <filesystem>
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
V3 cross(const V3& a, const V3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
V3 unit(const V3& a) {
    const double l = std::sqrt(dot(a, a));
    return {a[0] / l, a[1] / l, a[2] / l};
}

struct PageFrame {
    const char* name;
    V3 v, t1, t2;
};

// The page's frame of a normal along z (|n_x|, |n_y| below 1e-5 of |n|):
// t1 = (0, 1, 0) x n, +x or -x to within 1e-5, and t2 = n x t1, +y to
// within 1e-5 and orthogonal to n.
PageFrame alongZ(const char* name, const V3& v) {
    const V3 n = unit(v), t1 = unit(cross({0, 1, 0}, n));
    return {name, v, t1, cross(n, t1)};
}

// The results of element 5 at the last step of a stage's result file.
struct Written {
    std::vector<double> out;
    std::vector<int> index;
    hsize_t steps = 0;
    double row(int k) const { return out[(index[5] + k) * steps + steps - 1]; }
};
Written writtenBy(const std::filesystem::path& file) {
    Written w;
    std::vector<hsize_t> dims;
    w.out = readDataset<double>(file.string(), "/Model/Elements/Element_Outputs", &dims);
    w.index = readDataset<int>(file.string(), "/Model/Elements/Index_to_Element_Outputs");
    EXPECT_EQ(dims.size(), 2u);
    EXPECT_GT(w.index.size(), 5u);
    w.steps = dims.size() == 2 ? dims[1] : 0;
    return w;
}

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
        // Within 1e-5 of z but not along it: n . (0, 1, 0) = n_y, so that a
        // frame keeping t2 = (0, 1, 0) is not orthogonal, and the force it
        // writes along n (the component of L^-T F) misses F . n by F_y n_y
        // (0.036 N of the 4 kN across here) while its gaps are L u.
        alongZ("near z, tilted towards y", {0, 9e-6, 1}),
        alongZ("near -z, tilted towards x and y", {9.9e-6, 9.9e-6, -1}),
        alongZ("near z, tilted both ways", {3e-6, 4e-6, 1}),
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
        // most |(300, -4000, 100)| = 4012 N, below mu P.
        const V3 n = unit(f.v);
        const V3 F{-P * n[0] + 300.0, -P * n[1] - 4000.0, -P * n[2] + 100.0};
        // The frame is orthonormal and right-handed.
        EXPECT_NEAR(dot(f.t1, n), 0.0, 1e-15);
        EXPECT_NEAR(dot(f.t2, n), 0.0, 1e-15);
        EXPECT_NEAR(dot(f.t1, f.t2), 0.0, 1e-15);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(cross(f.t1, f.t2)[k], n[k], 1e-15);
        for (int k = 0; k < 3; ++k) ASSERT_EQ(add_force_time_history_linear(k + 1, 2, k + 1, F[k]), 0);
        define_convergence_test_Absolute_Norm_Displacement_Increment(1e-12, 20);
        define_algorithm_newton_for_analysis();
        define_solver_umfpack_for_analysis();
        define_static_solution_advancement_integrator_load_control(1.0);
        int result = -1;
        const std::string said = quiet([&] { result = simulate_using_static_multistep(1); });
        ASSERT_EQ(result, 0) << said;
        quiet([] { wipe_model(); });  // closes the stage's result file

        const Written w = writtenBy(scratch / ("model_" + name + ".h5.zuvoutput"));
        ASSERT_GT(w.steps, 0u);
        const double force[3] = {dot(F, f.t1), dot(F, f.t2), dot(F, n)};
        ASSERT_LT(force[2], 0.0);
        for (int k = 0; k < 3; ++k) {
            const double stiffness = k < 2 ? kt : kn;
            // Single precision in the file: some 6e-8 of 1e4 N.
            EXPECT_NEAR(w.row(k), force[k] / stiffness, 3e-7 * P / stiffness) << "gap " << k;
            EXPECT_NEAR(w.row(3 + k), force[k], 3e-7 * P) << "force " << k;
        }
        EXPECT_NEAR(w.row(6), 0.0, 1e-12);  // no slip
        EXPECT_NEAR(w.row(7), 0.0, 1e-12);
    }
}

// A coupled contact holds node 2 along n by two springs side by side: the
// law's, axial_stiffness k_a, to node 1's skeleton, and the fluid's,
// axial_penalty_stiffness k_p, to node 1's fluid. With node 1 held (its
// skeleton, pore pressure and fluid), node 2 moves along n by F . n / (k_a +
// k_p), and the law's spring, whose force is written, carries F . n k_a /
// (k_a + k_p) of it; across, the shear spring alone carries F . t1 and
// F . t2. The bond takes penalty_stiffness for all three springs: half of
// F . n, the gap F . n / (2 k).
TEST_F(ContactFrameOutputs, ACoupledContactWritesTheShareOfTheNormalForceItsSkeletonSpringCarries) {
    struct Coupled {
        const char* name;
        double ka, kp, kt;
    };
    const Coupled contacts[] = {{"ForceBasedCoupledHardContact", 1e9, 3e9, 1e8},
                                {"CoupledBondedContact", 2e9, 2e9, 2e9}};
    const double r5 = std::sqrt(5.0);
    const PageFrame frame{
        "off every axis", {1, 2, 2}, {2 / r5, -1 / r5, 0}, {2 / (3 * r5), 4 / (3 * r5), -5 / (3 * r5)}};
    const V3 n = unit(frame.v);
    const double P = 1e4;
    const V3 F{-P * n[0] + 300.0, -P * n[1] - 200.0, -P * n[2] + 100.0};
    int stage = 0;
    for (const Coupled& c : contacts) {
        SCOPED_TRACE(c.name);
        const std::string name = "coupled" + std::to_string(stage++);
        int started = -1;
        quiet([&] {
            wipe_model();
            started = start_new_stage(name);
        });
        ASSERT_EQ(started, 0);
        ASSERT_EQ(add_node(1, 7, 0, 0, 0), 0);
        ASSERT_EQ(add_node(2, 3, 0, 0, 0), 0);
        ASSERT_EQ(add_support_to_all_dofs_of_node(1), 0);
        const V3& v = frame.v;
        const int added =
            c.ka == c.kp
                ? add_contact<"CoupledBondedContact", "add element type CoupledBondedContact", double, double, double,
                              double, double, double>(5, 1, 2, c.ka, 0.0, 0.0, v[0], v[1], v[2])
                : add_contact<"CoupledHardContact", "add element type ForceBasedCoupledHardContact", double, double,
                              double, double, double, double, double, double, double>(5, 1, 2, c.ka, c.kp, c.kt,
                                                                                      0.0, 0.0, 0.5, v[0], v[1],
                                                                                      v[2]);
        ASSERT_EQ(added, 0);
        for (int k = 0; k < 3; ++k) ASSERT_EQ(add_force_time_history_linear(k + 1, 2, k + 1, F[k]), 0);
        define_convergence_test_Absolute_Norm_Displacement_Increment(1e-12, 20);
        define_algorithm_newton_for_analysis();
        define_solver_umfpack_for_analysis();
        define_static_solution_advancement_integrator_load_control(1.0);
        int result = -1;
        const std::string said = quiet([&] { result = simulate_using_static_multistep(1); });
        ASSERT_EQ(result, 0) << said;
        quiet([] { wipe_model(); });

        const Written w = writtenBy(scratch / ("model_" + name + ".h5.zuvoutput"));
        ASSERT_GT(w.steps, 0u);
        const double along[3] = {dot(F, frame.t1), dot(F, frame.t2), dot(F, n)};
        const double gap[3] = {along[0] / c.kt, along[1] / c.kt, along[2] / (c.ka + c.kp)};
        const double force[3] = {along[0], along[1], along[2] * c.ka / (c.ka + c.kp)};
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(w.row(k), gap[k], 1e-6 * P / c.ka) << "gap " << k;
            EXPECT_NEAR(w.row(3 + k), force[k], 1e-6 * P) << "force " << k;
        }
    }
}
