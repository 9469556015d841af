// The damping energy of the plane quadrilateral (Energy_Element rows 8 and
// 9: the work of its Rayleigh damping forces) and the run of a transient
// stage whose model has damping and no mass.
//
// A wall of one ElasticFourNodeQuad, 1 m x 1 m and 0.2 m thick, on rollers,
// 10 kN down on each top node: a uniaxial stress p = 100 kPa, below the
// strengths of its concrete (E = 30 GPa), so that the wall is elastic with
// the static settlement u_s = p / E x 1 m and the strain energy W = p^2 V /
// (2 E) = 0.0333 J. Its plane-stress material carries no density: the wall
// has no mass. With stiffness-proportional damping C = a1 K the whole wall
// moves in its one shape, u(t) = u_s q(t), K u + a1 K v = f(t), and under
// Newmark (1/2, 1/4) q follows the scalar recursion
//   q1 + a1 v1 = f1, v1 = 2 (q1 - q0) / dt - v0,
// its damping work over a step (q1 - q0) a1 (v0 + v1) / 2 in units of 2 W.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "StageResults.h"
#include "VeskRun.h"

namespace {

const char* const wall =
    "model name \"q\";\n"
    "add material No 3 type PlasticDamageConcretePlaneStress elastic_modulus = 30*GPa poisson_ratio = 0.2 "
    "tensile_yield_strength = 3*MPa compressive_yield_strength = 30*MPa plastic_deformation_rate = 0.4 "
    "damage_parameter_Ap = 0.5 damage_parameter_An = 2 damage_parameter_Bn = 0.75;\n"
    "add damping No 1 type Rayleigh with a0 = 0/s a1 = 0.002*s stiffness_to_use = Initial_Stiffness;\n"
    "add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;\nadd node No 2 at (0*m, 1*m, 0*m) with 3 dofs;\n"
    "add node No 3 at (0*m, 1*m, 1*m) with 3 dofs;\nadd node No 4 at (0*m, 0*m, 1*m) with 3 dofs;\n"
    "add element No 1 type ElasticFourNodeQuad with nodes (1, 2, 3, 4) use material No 3 thickness = 0.2*m;\n"
    "fix node No 1 dofs all;\nfix node No 2 dofs ux uz;\nfix node No 3 dofs ux;\nfix node No 4 dofs ux uy;\n";

// The load grows to its whole over 0.004 s and stays.
const char* const ramp = "0 0\n0.004 1\n100 1\n";

// The scalar recursion above: the settlement q (of u_s) and the damping work
// (of 2 W) after each of `steps` steps of dt.
struct Recursion {
    std::vector<double> q, damping;
};
Recursion recursion(double a1, double dt, int steps) {
    Recursion r{{0.0}, {0.0}};
    double q = 0.0, v = 0.0, work = 0.0;
    for (int n = 1; n <= steps; ++n) {
        const double f = std::min(n * dt / 0.004, 1.0);
        const double q1 = (f + a1 * (2.0 * q / dt + v)) / (1.0 + 2.0 * a1 / dt);
        const double v1 = 2.0 * (q1 - q) / dt - v;
        work += (q1 - q) * a1 * 0.5 * (v + v1);
        q = q1;
        v = v1;
        r.q.push_back(q);
        r.damping.push_back(work);
    }
    return r;
}

}  // namespace

// An undamped static stage writes no damping energy; the damped transient
// load case (96 steps of 1 ms, written every fourth) writes as its damping
// energy the recursion's work (0.5648 W at the end, 0.01883 J; before, the
// quadrilateral wrote its material's input work there: W, 0.0333 J, in the
// static stage as in the damped one), its increments the work since the
// column before, the Gauss points' rows 8 to 11 zeros, and the nodes' input
// energy the strain energy and the damping work together. The wall settles
// as the recursion (-1.883e-6 m after the ramp's 4 ms, where the static
// answer is -3.333e-6 m), and the run says once that it solves the damped
// problem without inertia (before, it said it solved the static problem).
TEST(QuadDampingEnergy, TheDampingRowsHoldTheWorkOfTheDampingForces) {
    const double p = 100e3, E = 30e9, V = 0.2, W = p * p * V / (2.0 * E), us = -p / E, a1 = 0.002, dt = 0.001;
    const int steps = 96, every = 4;
    const std::string script = std::string(wall) +
                               "new loading stage \"static\";\n"
                               "add load No 1 to node No 3 type linear Fz = -10*kN;\n"
                               "add load No 2 to node No 4 type linear Fz = -10*kN;\n"
                               "define algorithm Linear_Elastic;\ndefine solver UMFPack;\n"
                               "define load factor increment 0.25;\nsimulate 4 steps using static algorithm;\n"
                               "new elastic loading case \"damped\";\nadd damping No 1 to element No 1;\n"
                               "add load No 3 to node No 3 type path_time_series Fz = -10*kN series_file = "
                               "\"ramp.txt\";\n"
                               "add load No 4 to node No 4 type path_time_series Fz = -10*kN series_file = "
                               "\"ramp.txt\";\n"
                               "define convergence test Norm_Displacement_Increment tolerance = 1e-12 "
                               "maximum_iterations = 20 verbose_level = 0;\n"
                               "define algorithm Newton;\ndefine solver UMFPack;\n"
                               "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
                               "output every 4 steps;\n"
                               "simulate 96 steps using transient algorithm time_step = 0.001*s;\nbye;\n";
    const VeskRun r = runVesk("quad_damping_energy", script, {{"ramp.txt", ramp}});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("solves the static problem"), std::string::npos) << r.output;
    const std::string said = "it solves K u + C v = f, the damped problem without inertia";
    const std::size_t at = r.output.find(said);
    EXPECT_NE(at, std::string::npos) << r.output;
    if (at != std::string::npos) { EXPECT_EQ(r.output.find(said, at + 1), std::string::npos) << "said twice"; }

    const StageResults still(r.resultFile("q", "static"));
    ASSERT_TRUE(still.ok()) << r.output;
    {
        const int n = still.steps();
        const std::vector<float> e = still.file.floats("Energy/Energy_Element");
        ASSERT_EQ(e.size(), 12u * n);
        EXPECT_NEAR(e[3 * n + n - 1], W, 1e-5 * W) << "the static stage's strain energy";
        for (int col = 0; col < n; ++col) {
            EXPECT_EQ(e[8 * n + col], 0.0f) << "column " << col;
            EXPECT_EQ(e[9 * n + col], 0.0f) << "column " << col;
        }
    }

    const StageResults damped(r.resultFile("q", "damped"));
    ASSERT_TRUE(damped.ok()) << r.output;
    const int n = damped.steps();
    ASSERT_EQ(n, steps / every + 1);
    const Recursion own = recursion(a1, dt, steps);
    EXPECT_NEAR(own.damping.back(), 0.2824, 1e-4) << "the recursion's own check: 0.5648 W in units of 2 W";
    const std::vector<float> e = damped.file.floats("Energy/Energy_Element");
    const std::vector<float> g = damped.file.floats("Energy/Energy_Density_GP");
    const std::vector<float> in = damped.file.floats("Energy/Nodal_Input_Energy");
    ASSERT_EQ(e.size(), 12u * n);
    ASSERT_EQ(g.size(), 48u * n);
    const double tol = 2e-4 * W;
    for (int col = 0; col < n; ++col) {
        SCOPED_TRACE("column " + std::to_string(col));
        const int step = every * col;
        const double total = 2.0 * W * own.damping[step];
        const double increment = col == 0 ? 0.0 : total - 2.0 * W * own.damping[step - every];
        EXPECT_NEAR(e[9 * n + col], total, tol) << "damping energy";
        EXPECT_NEAR(e[8 * n + col], increment, tol) << "its increment since the column before";
        EXPECT_NEAR(e[3 * n + col], W * own.q[step] * own.q[step], tol) << "strain energy";
        double input = 0.0;
        for (std::size_t row = 0; row < in.size() / n; ++row) input += in[row * n + col];
        EXPECT_NEAR(input, e[3 * n + col] + e[9 * n + col], tol) << "input energy";
        for (int point = 0; point < 4; ++point)
            for (int row = 8; row < 12; ++row) EXPECT_EQ(g[(12 * point + row) * n + col], 0.0f) << "point " << point;
        for (int node : {3, 4})
            EXPECT_NEAR(damped.displacement(node, 2, col), us * own.q[step], 1e-4 * std::fabs(us)) << "node " << node;
    }
    EXPECT_NEAR(e[9 * n + n - 1], 0.01883, 1e-5);
    EXPECT_NEAR(damped.displacement(3, 2, 1), -1.883e-6, 1e-9);
}

namespace {

std::string dampedStage(const char* name, int steps) {
    return std::string("new loading stage \"") + name +
           "\";\n"
           "define convergence test Norm_Displacement_Increment tolerance = 1e-12 maximum_iterations = 20 "
           "verbose_level = 0;\n"
           "define algorithm Newton;\ndefine solver UMFPack;\n"
           "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
           "simulate " + std::to_string(steps) + " steps using transient algorithm time_step = 0.001*s;\n";
}

}  // namespace

// The damping work goes on through a restart file: the wall damped over six
// steps of the ramp (stage "ramp"), then ten more steps under the whole load
// (stage "more"), straight through and continued from the file saved after
// "ramp", writes in "more" the recursion's damping work after steps 6 to 16
// (0.018008 to 0.018827 J) in both runs.
TEST(QuadDampingEnergy, TheDampingWorkGoesOnThroughARestart) {
    const double p = 100e3, E = 30e9, V = 0.2, W = p * p * V / (2.0 * E);
    const std::string ramped = std::string(wall) +
                               "new loading stage \"ramp\";\nadd damping No 1 to element No 1;\n"
                               "add load No 1 to node No 3 type path_time_series Fz = -10*kN series_file = "
                               "\"ramp.txt\";\n"
                               "add load No 2 to node No 4 type path_time_series Fz = -10*kN series_file = "
                               "\"ramp.txt\";\n"
                               "define convergence test Norm_Displacement_Increment tolerance = 1e-12 "
                               "maximum_iterations = 20 verbose_level = 0;\n"
                               "define algorithm Newton;\ndefine solver UMFPack;\n"
                               "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
                               "simulate 6 steps using transient algorithm time_step = 0.001*s;\n";
    const VeskRun straight =
        runVesk("quad_damping_straight", ramped + dampedStage("more", 10) + "bye;\n", {{"ramp.txt", ramp}});
    ASSERT_EQ(straight.status, 0) << straight.output;
    const VeskRun saving = runVesk("quad_damping_saving", ramped + "save model;\nbye;\n", {{"ramp.txt", ramp}});
    ASSERT_EQ(saving.status, 0) << saving.output;
    std::string saved;
    for (const auto& entry : std::filesystem::directory_iterator(saving.folder)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with("_RESTART.vesk")) saved = name;
    }
    ASSERT_FALSE(saved.empty()) << saving.output;
    std::ifstream in(saving.folder / saved, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const VeskRun continued =
        runVesk("quad_damping_continued",
                "restart model using file \"" + saved + "\";\n" + dampedStage("more", 10) + "bye;\n",
                {{saved, bytes}, {"ramp.txt", ramp}});
    ASSERT_EQ(continued.status, 0) << continued.output;
    const Recursion own = recursion(0.002, 0.001, 16);
    for (const VeskRun* run : {&straight, &continued}) {
        SCOPED_TRACE(run == &straight ? "straight" : "continued");
        const StageResults r(run->resultFile("q", "more"));
        ASSERT_TRUE(r.ok()) << run->output;
        const int n = r.steps();
        ASSERT_EQ(n, 11);
        const std::vector<float> e = r.file.floats("Energy/Energy_Element");
        for (int col = 0; col < n; ++col)
            EXPECT_NEAR(e[9 * n + col], 2.0 * W * own.damping[6 + col], 2e-4 * W) << "column " << col;
    }
}
