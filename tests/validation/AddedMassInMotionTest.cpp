// Element mass added on a node that moves joins its motion as a tie made in
// motion does: the mass, at rest until it joins, and the node go on at the
// velocity that keeps their momentum (a perfectly plastic impact).
// Node 2 (m = 100 kg) on a truss k1 = 1e4 N/m to held node 1 is pushed by a
// step load of 1 kN for 0.1 s (10 steps of 0.01 s, average acceleration) and
// stands at u0, v0. The next stage adds node 3 and a truss 2-3 of k2 = 1e6
// N/m whose mass 7850 kg/m^3 x 1e-3 m^2 x 1 m = 7.85 kg is lumped 3.925 kg a
// node, the load held: node 2 goes on at v' = m v0 / (m + 3.925 kg), node 3
// at rest, the new truss strain-free; the momentum m v0 stays, the kinetic
// energy of the impact, 1/2 3.925 kg v0 v', goes. Own two-DOF Newmark from
// there, M = diag(103.925, 3.925) kg, K = [k1 + k2, -k2; -k2, k2], 200 steps
// of 1 ms, against the written displacements; the truss's own kinetic energy
// at the stage's first column is 1/2 3.925 kg v'^2.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "StageResults.h"
#include "VeskRun.h"

namespace {

using Two = std::array<double, 2>;
using TwoByTwo = std::array<Two, 2>;

Two times(const TwoByTwo& A, const Two& x) { return {A[0][0] * x[0] + A[0][1] * x[1], A[1][0] * x[0] + A[1][1] * x[1]}; }

Two solve(const TwoByTwo& A, const Two& b) {
    const double det = A[0][0] * A[1][1] - A[0][1] * A[1][0];
    return {(b[0] * A[1][1] - A[0][1] * b[1]) / det, (A[0][0] * b[1] - A[1][0] * b[0]) / det};
}

// Newmark, gamma 1/2, beta 1/4, from (u, v) under a constant load P, the
// start's acceleration from the equation of motion: the displacements at
// every step, the start's included.
std::vector<Two> newmark(const TwoByTwo& M, const TwoByTwo& K, const Two& P, Two u, Two v, double dt, int steps) {
    const double b = 0.25;
    const Two Ku = times(K, u);
    Two a = solve(M, {P[0] - Ku[0], P[1] - Ku[1]});
    TwoByTwo Ke;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) Ke[i][j] = K[i][j] + M[i][j] / (b * dt * dt);
    std::vector<Two> out{u};
    for (int n = 0; n < steps; ++n) {
        Two w;
        for (int i = 0; i < 2; ++i) w[i] = u[i] / (b * dt * dt) + v[i] / (b * dt) + (0.5 / b - 1.0) * a[i];
        const Two Mw = times(M, w);
        const Two next = solve(Ke, {P[0] + Mw[0], P[1] + Mw[1]});
        Two an, vn;
        for (int i = 0; i < 2; ++i) {
            an[i] = (next[i] - u[i]) / (b * dt * dt) - v[i] / (b * dt) - (0.5 / b - 1.0) * a[i];
            vn[i] = v[i] + dt * 0.5 * (a[i] + an[i]);
        }
        u = next;
        v = vn;
        a = an;
        out.push_back(u);
    }
    return out;
}

const char* const transient =
    "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-6 maximum_iterations = 50;\n"
    "define algorithm Newton;\ndefine solver UMFPack;\n"
    "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n";

}  // namespace

TEST(AddedMassInMotion, KeepsTheMomentumOfTheNodeItJoins) {
    const double k1 = 1e4, k2 = 1e6, m = 100.0, half = 7850.0 * 1e-3 / 2.0, F = 1e3;
    const std::string script =
        std::string("model name \"am\";\nnew loading stage \"s1\";\n") +
        "add material No 1 type uniaxial_elastic elastic_modulus = 1e7*Pa viscoelastic_modulus = 0*Pa*s;\n"
        "add material No 2 type uniaxial_elastic elastic_modulus = 1e9*Pa viscoelastic_modulus = 0*Pa*s;\n"
        "add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;\nadd node No 2 at (1*m, 0*m, 0*m) with 3 dofs;\n"
        "add element No 1 type truss with nodes (1, 2) use material No 1 cross_section = 1e-3*m^2 mass_density = 0*kg/m^3;\n"
        "fix node No 1 dofs all;\nfix node No 2 dofs uy uz;\n"
        "add mass to node No 2 mx = 100*kg my = 100*kg mz = 100*kg;\n"
        "add load No 1 to node No 2 type path_time_series Fx = 1*kN series_file = \"one.txt\";\n" +
        transient + "simulate 10 steps using transient algorithm time_step = 0.01*s;\n" +
        "new loading stage \"s2\";\nadd node No 3 at (2*m, 0*m, 0*m) with 3 dofs;\nfix node No 3 dofs uy uz;\n"
        "add element No 2 type truss with nodes (2, 3) use material No 2 cross_section = 1e-3*m^2 mass_density = 7850*kg/m^3;\n" +
        transient + "simulate 200 steps using transient algorithm time_step = 0.001*s;\nbye;\n";
    const VeskRun run = runVesk("added_mass_in_motion", script, {{"one.txt", "0 1\n100 1\n"}});
    ASSERT_EQ(run.status, 0) << run.output;

    // The first stage by hand: one DOF from rest (the second row holds no mass
    // and no stiffness of its own: a unit of each keeps it at 0).
    const std::vector<Two> first = newmark({Two{m, 0}, Two{0, 1}}, {Two{k1, 0}, Two{0, 1}}, {F, 0}, {0, 0}, {0, 0}, 0.01, 10);
    // Its velocity at the end, from the last two displacements and the
    // average-acceleration relation v_n+1 = 2 (u_n+1 - u_n) / dt - v_n.
    double v0 = 0.0;
    for (std::size_t n = 1; n < first.size(); ++n) v0 = 2.0 * (first[n][0] - first[n - 1][0]) / 0.01 - v0;
    const double u0 = first.back()[0];
    const StageResults r1(run.resultFile("am", "s1"));
    ASSERT_TRUE(r1.ok());
    EXPECT_NEAR(r1.displacement(2, 0), u0, 1e-6 * u0);

    const double v = m * v0 / (m + half);
    const StageResults r2(run.resultFile("am", "s2"));
    ASSERT_TRUE(r2.ok());
    ASSERT_EQ(r2.steps(), 201);
    const std::vector<Two> second =
        newmark({Two{m + half, 0}, Two{0, half}}, {Two{k1 + k2, -k2}, Two{-k2, k2}}, {F - k1 * u0, 0}, {0, 0}, {v, 0}, 0.001, 200);
    double peak = 0.0;
    for (const Two& x : second) peak = std::max({peak, std::fabs(x[0]), std::fabs(x[1])});
    ASSERT_GT(peak, 0.1);
    for (int n = 0; n <= 200; ++n) {
        EXPECT_NEAR(r2.displacement(2, 0, n), u0 + second[static_cast<std::size_t>(n)][0], 1e-6 * peak) << "step " << n;
        EXPECT_NEAR(r2.displacement(3, 0, n), second[static_cast<std::size_t>(n)][1], 1e-6 * peak) << "step " << n;
    }
    // The truss's kinetic energy (row 1 of its energies) at the first column:
    // its half mass at node 2 at v', node 3 at rest.
    const std::vector<int> index = r2.file.ints("Energy/Index_to_Energy_Element");
    ASSERT_GT(index.size(), 2u);
    const std::vector<float> energies = r2.file.floats("Energy/Energy_Element");
    const std::size_t columns = static_cast<std::size_t>(r2.steps());
    const double kinetic = energies.at((static_cast<std::size_t>(index[2]) + 1) * columns);
    EXPECT_NEAR(kinetic, 0.5 * half * v * v, 1e-6 * 0.5 * half * v * v);
}

// A node's own mass set anew (add mass to node replaces the node's earlier
// mass) while it moves: the mass it gains joins at rest, keeping the
// momentum, v' = m_old v0 / m_new; a smaller mass keeps the node's velocity
// (the mass that leaves takes its own momentum); a node at rest stays at
// rest until its loads move it. Node 2 as above (100 kg, k = 1e4 N/m, 1 kN
// for 0.1 s, or no load at all), then a stage that sets its mass and runs 50
// steps of 1 ms, straight on or from the first stage's restart file; own
// one-DOF Newmark from (u0, v') under the stage's load, against every
// written displacement. One step of the 200 kg case by hand: u0 = 0.04589977
// m, v0 = 0.8410211 m/s, v' = 0.4205106 m/s, u1 = 0.04632163 m (where the
// kept velocity gave 0.04674213 m).
TEST(AddedMassInMotion, MassSetOnAMovingNodeKeepsItsMomentumWhenItGrows) {
    const double k = 1e4, m = 100.0;
    struct Case {
        const char* name;
        bool pushed;        // the first stage's 1 kN, or the node at rest
        double mass;        // the node's mass from the second stage on
        bool restart;       // the second stage run from the first's restart file
        double keptShare;   // v' / v0
    };
    const Case cases[] = {
        {"grows", true, 200.0, false, 0.5},
        {"grows_after_restart", true, 200.0, true, 0.5},
        {"falls", true, 50.0, false, 1.0},
        {"same", true, 100.0, false, 1.0},
        {"at_rest", false, 200.0, false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string first =
            std::string("model name \"an\";\nnew loading stage \"s1\";\n") +
            "add material No 1 type uniaxial_elastic elastic_modulus = 1e7*Pa viscoelastic_modulus = 0*Pa*s;\n"
            "add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;\nadd node No 2 at (1*m, 0*m, 0*m) with 3 dofs;\n"
            "add element No 1 type truss with nodes (1, 2) use material No 1 cross_section = 1e-3*m^2 mass_density = 0*kg/m^3;\n"
            "fix node No 1 dofs all;\nfix node No 2 dofs uy uz;\n"
            "add mass to node No 2 mx = 100*kg my = 100*kg mz = 100*kg;\n" +
            (c.pushed ? "add load No 1 to node No 2 type path_time_series Fx = 1*kN series_file = \"one.txt\";\n" : "") +
            transient + "simulate 10 steps using transient algorithm time_step = 0.01*s;\n";
        const std::string massText = std::to_string(static_cast<int>(c.mass));
        // The node at rest gets its push in the second stage.
        const std::string second = "new loading stage \"s2\";\nadd mass to node No 2 mx = " + massText + "*kg my = " +
                                   massText + "*kg mz = " + massText + "*kg;\n" +
                                   (c.pushed ? "" : "add load No 1 to node No 2 type path_time_series Fx = 1*kN series_file = \"one.txt\";\n") +
                                   transient + "simulate 50 steps using transient algorithm time_step = 0.001*s;\nbye;\n";
        const std::vector<InputFile> one{{"one.txt", "0 1\n100 1\n"}};
        VeskRun run;
        if (c.restart) {
            const VeskRun saving = runVesk(std::string("mass_set_moving_saving"), first + "save model;\nbye;\n", one);
            ASSERT_EQ(saving.status, 0) << saving.output;
            const InputFile saved = restartFileOf(saving);
            ASSERT_FALSE(saved.first.empty()) << saving.output;
            std::vector<InputFile> files = one;
            files.push_back(saved);
            run = runVesk(std::string("mass_set_moving_") + c.name,
                          "restart model using file \"" + saved.first + "\";\n" + second, files);
        } else {
            run = runVesk(std::string("mass_set_moving_") + c.name, first + second, one);
        }
        ASSERT_EQ(run.status, 0) << run.output;

        // The first stage by hand (the second row as in the test above).
        const double F = c.pushed ? 1e3 : 0.0;
        const std::vector<Two> pushed = newmark({Two{m, 0}, Two{0, 1}}, {Two{k, 0}, Two{0, 1}}, {F, 0}, {0, 0}, {0, 0}, 0.01, 10);
        double v0 = 0.0;
        for (std::size_t n = 1; n < pushed.size(); ++n) v0 = 2.0 * (pushed[n][0] - pushed[n - 1][0]) / 0.01 - v0;
        const double u0 = pushed.back()[0];
        if (c.pushed) {
            ASSERT_NEAR(u0, 0.04589977, 1e-7);
            ASSERT_NEAR(v0, 0.8410211, 1e-6);
        }
        const std::vector<Two> after = newmark({Two{c.mass, 0}, Two{0, 1}}, {Two{k, 0}, Two{0, 1}}, {1e3 - k * u0, 0},
                                               {0, 0}, {c.keptShare * v0, 0}, 0.001, 50);
        if (c.pushed && c.mass == 200.0) {
            ASSERT_NEAR(u0 + after[1][0], 0.04632163, 1e-8);
        }
        const StageResults r(run.resultFile("an", "s2"));
        ASSERT_TRUE(r.ok()) << run.output;
        ASSERT_EQ(r.steps(), 51);
        double peak = 0.0;
        for (const Two& x : after) peak = std::max(peak, std::fabs(u0 + x[0]));
        for (int n = 0; n <= 50; ++n)
            EXPECT_NEAR(r.displacement(2, 0, n), u0 + after[static_cast<std::size_t>(n)][0], 1e-6 * peak) << "step " << n;
    }
}
