// A compressional wave through saturated ground: a column of eight-node u-p-U
// bricks (40 m high, 1 m square, 80 bricks of 0.5 m), held laterally, free at
// its base and at its top, is struck at its base by a short upward force
// pulse, F(t) = F0 sin^2(pi t / T) for 0 < t < T = 10 ms, on the solid.
//
// Biot's theory: at frequencies far below omega_c = n / (rho_f k) (k the
// element's permeability, m^3 s/kg; the drag n^2 / k then ties the fluid to
// the skeleton) the fast compressional wave travels at the low-frequency
// (Gassmann) speed
//   V = sqrt((K + 4 G / 3 + alpha^2 / S) / rho),
//   S = (alpha - n) / K_s + n / K_f,   rho = (1 - n) rho_s + n rho_f,
// with K and G the skeleton's moduli. Here omega_c = 4e4 rad/s for the
// sand-like k = 1e-8 and the pulse's energy lies below 2 pi 200 Hz. The pulse
// moves the base by a displacement step; at the free top the wave arrives
// doubled, so the top rises to twice that step, and passes half of its rise
// when the middle of the pulse arrives: at T / 2 + H / V. That crossing, read
// from the top's displacement history, gives the travel time.
//
// The same column of twenty- and of twenty-seven-node u-p-U bricks (the same
// 80 layers, the pulse shared over the base face's nodes as a uniform
// traction) meets Biot's speed at least as closely.
//
// In the limit of a very low permeability (k = 1e-10: the phases cannot move
// apart within a time step) the u-p-U column and a u-p column of the same
// constants both respond undrained: the same top displacement history.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "BrickBlock.h"
#include "StageResults.h"
#include "VeskRun.h"

namespace {

struct WaveColumn {
    static constexpr double H = 40.0;  // m
    static constexpr int layers = 80;
    static constexpr double E = 1.0e8, nu = 0.3;
    static constexpr double n = 0.4, alpha = 1.0, rho_s = 2650.0, rho_f = 1000.0;
    static constexpr double K_s = 3.6e10, K_f = 2.2e9;
    static constexpr double T = 0.010;    // pulse length, s
    static constexpr double F0 = 1.0e4;   // N on the 1 m^2 base
    static constexpr double dt = 1.0e-4;  // s
    static constexpr int steps = 450;

    static double speed() {
        const double constrained = E * (1 - nu) / ((1 + nu) * (1 - 2 * nu));  // K + 4 G / 3
        const double S = (alpha - n) / K_s + n / K_f;
        const double rho = (1 - n) * rho_s + n * rho_f;
        return std::sqrt((constrained + alpha * alpha / S) / rho);
    }
    // Node j (0 to 3: x, then y, fastest) of level i (0 at the base) of the
    // eight-node column.
    static int node(int level, int j) { return 4 * level + j + 1; }
    static BrickBlock column(int nodesPerBrick) { return BrickBlock(1, 1, layers, 1.0, 1.0, H, nodesPerBrick); }
    // The corner node (0, 0) of the top of the column.
    static int top(int nodesPerBrick) {
        const BrickBlock block = column(nodesPerBrick);
        return block.node(0, 0, block.step() * layers);
    }

    static std::string pulse() {
        std::ostringstream s;
        s.precision(17);
        for (int i = 0; i <= 40; ++i) {
            const double t = T * i / 40.0, f = std::sin(M_PI * t / T);
            s << t << " " << f * f << "\n";
        }
        s << 1.0e3 << " " << 0.0 << "\n";
        return s.str();
    }

    // The column of u-p-U (upU) or u-p bricks of permeability k, of the
    // given node set, loaded and run for `count` steps.
    static std::string script(bool upU, double k, int count = steps, int nodesPerBrick = 8) {
        std::ostringstream s, constants;
        s.precision(17);
        constants.precision(17);
        const BrickBlock block = column(nodesPerBrick);
        s << "model name \"column\";\n"
             "new loading stage \"wave\";\n";
        writeElasticMaterial(s, 1, E, nu, 2000.0);
        block.writeNodes(s, upU ? 7 : 4);
        constants << " porosity = " << n << " alpha = " << alpha << " rho_s = " << rho_s << "*kg/m^3 rho_f = " << rho_f
                  << "*kg/m^3 k_x = " << k << "*m^3*s/kg k_y = " << k << "*m^3*s/kg k_z = " << k
                  << "*m^3*s/kg K_s = " << K_s << "*Pa K_f = " << K_f << "*Pa";
        block.writeBricks(s, 1, upU ? "_upU" : "_up", constants.str());
        const int side = block.step();
        for (int level = 0; level <= side * layers; ++level)
            for (int j = 0; j <= side; ++j)
                for (int i = 0; i <= side; ++i)
                    if (block.exists(i, j, level))
                        s << "fix node number " << block.node(i, j, level) << " dofs ux uy" << (upU ? " Ux Uy" : "")
                          << ";\n";
        int load = 1;
        for (int j = 0; j <= side; ++j)
            for (int i = 0; i <= side; ++i)
                if (block.exists(i, j, 0))
                    s << "add load number " << load++ << " to node number " << block.node(i, j, 0)
                      << " type path_time_series Fz = " << exact(F0 * block.cellFaceShare(i, j))
                      << "*N series_file = \"pulse.txt\";\n";
        s << run(count);
        return s.str();
    }
    static std::string run(int count) {
        std::ostringstream s;
        s << "define algorithm With_no_convergence_check;\n"
             "define solver UMFPack;\n"
             "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
             "simulate "
          << count << " steps using transient algorithm time_step = " << dt << "*s;\n";
        return s.str();
    }

    // The time at which the top's vertical displacement first passes half of
    // its value at the last step, by linear interpolation between steps.
    static double halfRise(const StageResults& r, int nodesPerBrick = 8) {
        const int top = WaveColumn::top(nodesPerBrick);
        const double half = 0.5 * r.displacement(top, 2, -1);
        for (int s = 1; s < r.steps(); ++s) {
            const double a = r.displacement(top, 2, s - 1), b = r.displacement(top, 2, s);
            if ((a - half) * (b - half) <= 0.0 && a != b)
                return r.times()[s - 1] + (half - a) / (b - a) * (r.times()[s] - r.times()[s - 1]);
        }
        ADD_FAILURE() << "the top never reaches half its rise";
        return 0.0;
    }
};

const InputFile pulseFile{"pulse.txt", WaveColumn::pulse()};

}  // namespace

TEST(SaturatedWave, FastWaveArrivesAtBiotsLowFrequencySpeed)
{
    using W = WaveColumn;
    const VeskRun run = runVesk("saturated_wave_upU", W::script(true, 1.0e-8) + "bye;\n", {pulseFile});
    ASSERT_EQ(run.status, 0) << run.output;
    const StageResults r(run.resultFile("column", "wave"));
    ASSERT_TRUE(r.ok()) << run.output;
    ASSERT_EQ(r.steps(), W::steps + 1);
    // Nothing has reached the top before the front of the pulse could have
    // (the wave speed less 5%); the whole pulse has passed it by the end, and
    // the reflection from the top has not yet come back (at 3 H / V).
    const double V = W::speed();
    const double topRise = r.displacement(W::node(W::layers, 0), 2, -1);
    ASSERT_GT(topRise, 0.0);
    ASSERT_LT(W::steps * W::dt, 3 * W::H / V);
    const int early = static_cast<int>(0.95 * W::H / V / W::dt);
    EXPECT_LT(std::fabs(r.displacement(W::node(W::layers, 0), 2, early)), 1e-3 * topRise);
    // The travel time from the base to the top within 2 % of H / V.
    const double travel = W::halfRise(r) - W::T / 2;
    EXPECT_NEAR(travel, W::H / V, 0.02 * W::H / V) << "V = " << V << " m/s";
    // The top rises to twice the base's step: the free end doubles the wave.
    // The base's step is the pulse's impulse over the impedance rho V A.
    const double rho = (1 - W::n) * W::rho_s + W::n * W::rho_f;
    EXPECT_NEAR(topRise, 2 * W::F0 * W::T / 2 / (rho * V), 0.02 * topRise);
}

// The travel time of the eight-node column and of the twenty- and
// twenty-seven-node columns against H / V: the quadratic bricks meet it at
// least as closely (about 0.08 % off, mostly the time step's own period
// error, common to all), and each has its top rise to twice the base's step.
TEST(SaturatedWave, HigherNodeSetsMeetBiotsSpeedAtLeastAsClosely)
{
    using W = WaveColumn;
    const double V = W::speed(), rho = (1 - W::n) * W::rho_s + W::n * W::rho_f;
    const int sets[3] = {8, 20, 27};
    double gap[3] = {};
    for (int s = 0; s < 3; ++s) {
        const VeskRun run = runVesk("saturated_wave_" + std::to_string(sets[s]),
                                    W::script(true, 1.0e-8, W::steps, sets[s]) + "bye;\n", {pulseFile});
        ASSERT_EQ(run.status, 0) << run.output;
        const StageResults r(run.resultFile("column", "wave"));
        ASSERT_TRUE(r.ok()) << run.output;
        const double topRise = r.displacement(W::top(sets[s]), 2, -1);
        EXPECT_NEAR(topRise, 2 * W::F0 * W::T / 2 / (rho * V), 0.02 * topRise) << sets[s] << "-node bricks";
        gap[s] = std::fabs(W::halfRise(r, sets[s]) - W::T / 2 - W::H / V) / (W::H / V);
    }
    EXPECT_LT(gap[0], 0.02);
    EXPECT_LE(gap[1], gap[0]) << "20-node gap " << gap[1] << ", 8-node gap " << gap[0];
    EXPECT_LE(gap[2], gap[0]) << "27-node gap " << gap[2] << ", 8-node gap " << gap[0];
    std::cout << "Travel time against H / V: 8-node " << gap[0] << ", 20-node " << gap[1] << ", 27-node " << gap[2]
              << "\n";
}

TEST(SaturatedWave, VeryLowPermeabilityGivesTheResponseOfTheUpColumn)
{
    using W = WaveColumn;
    const VeskRun upU = runVesk("saturated_wave_tight_upU", W::script(true, 1.0e-10) + "bye;\n", {pulseFile});
    const VeskRun up = runVesk("saturated_wave_tight_up", W::script(false, 1.0e-10) + "bye;\n", {pulseFile});
    ASSERT_EQ(upU.status, 0) << upU.output;
    ASSERT_EQ(up.status, 0) << up.output;
    const StageResults a(upU.resultFile("column", "wave")), b(up.resultFile("column", "wave"));
    ASSERT_TRUE(a.ok() && b.ok());
    ASSERT_EQ(a.steps(), b.steps());
    const int top = W::node(W::layers, 0), middle = W::node(W::layers / 2, 0);
    const double scale = std::fabs(a.displacement(top, 2, -1));
    ASSERT_GT(scale, 0.0);
    for (int s = 0; s < a.steps(); s += 5) {
        EXPECT_NEAR(a.displacement(top, 2, s), b.displacement(top, 2, s), 0.005 * scale) << "t = " << a.times()[s];
        EXPECT_NEAR(a.displacement(middle, 2, s), b.displacement(middle, 2, s), 0.005 * scale)
            << "t = " << a.times()[s];
    }
    // The pore pressure that the passing wave raises, the same in both.
    double peak = 0.0;
    for (int s = 0; s < a.steps(); ++s) peak = std::max(peak, std::fabs(a.displacement(middle, 3, s)));
    ASSERT_GT(peak, 0.0);
    for (int s = 0; s < a.steps(); s += 5)
        EXPECT_NEAR(a.displacement(middle, 3, s), b.displacement(middle, 3, s), 0.01 * peak) << "t = " << a.times()[s];
    // The fluid moves with the skeleton.
    for (int s = 0; s < a.steps(); s += 5)
        EXPECT_NEAR(a.displacement(top, 6, s), a.displacement(top, 2, s), 1e-3 * scale) << "t = " << a.times()[s];
}

// The column saved when the pulse has struck it (the wave on its way up)
// and restarted in a new stage (in which its loads keep the factor they
// reached, zero) goes on as the column that ran through: its nodes' seven
// values, their velocities and accelerations, its bricks with their matrices
// and materials come back from the restart file, so the displacements,
// pressures and fluid displacements at the end are the same, to the
// precision of the result file.
TEST(SaturatedWave, SavedAndRestartedColumnGoesOnAsBefore)
{
    using W = WaveColumn;
    const VeskRun through = runVesk("saturated_wave_through", W::script(true, 1.0e-8, 150) + "bye;\n", {pulseFile});
    ASSERT_EQ(through.status, 0) << through.output;
    const std::string restarted = W::script(true, 1.0e-8, 120) +
                                  "save model;\n"
                                  "restart model using file \"column_wave_at_time_0.012second_RESTART.vesk\";\n"
                                  "model name \"column\";\n"
                                  "new loading stage \"second\";\n" +
                                  W::run(30) + "bye;\n";
    const VeskRun halves = runVesk("saturated_wave_restarted", restarted, {pulseFile});
    ASSERT_EQ(halves.status, 0) << halves.output;
    const StageResults whole(through.resultFile("column", "wave"));
    const StageResults second(halves.resultFile("column", "second"));
    ASSERT_TRUE(whole.ok() && second.ok());
    double scale = 0.0;
    for (int level = 0; level <= W::layers; ++level)
        scale = std::max(scale, std::fabs(whole.displacement(W::node(level, 0), 2, -1)));
    ASSERT_GT(scale, 0.0);
    double peak = 0.0;
    for (int level = 0; level <= W::layers; ++level)
        peak = std::max(peak, std::fabs(whole.displacement(W::node(level, 0), 3, -1)));
    for (int level = 0; level <= W::layers; level += 4) {
        const int node = W::node(level, 0);
        for (const int dof : {2, 6})
            EXPECT_NEAR(second.displacement(node, dof, -1), whole.displacement(node, dof, -1), 1e-5 * scale)
                << "level " << level << ", dof " << dof;
        EXPECT_NEAR(second.displacement(node, 3, -1), whole.displacement(node, 3, -1), 1e-5 * peak)
            << "level " << level;
    }
}
