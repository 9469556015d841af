// A soil column on a rigid base, made of bricks whose nodes are tied level by
// level with equal-DOF constraints, so that it deforms as a one-dimensional
// shear beam. Its first period must be 4 H / Vs, and its response to a base
// acceleration pulse must follow the modal solution of the continuous shear
// beam.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "BrickBlock.h"
#include "StageResults.h"
#include "VeskRun.h"

namespace {

const double H = 20.0, width = 1.0, Vs = 200.0, rho = 2000.0, nu = 0.3;
const int layers = 20;
const double pi = std::acos(-1.0);

const BrickBlock column(1, 1, layers, width, width, H);

// Master node of a level: the nodes of every level above the base move with it.
int master(int k) { return column.node(0, 0, k); }

// The column's model: base fixed, each level tied to its master node.
std::string columnModel()
{
    const double G = rho * Vs * Vs;
    std::ostringstream s;
    writeElasticBlock(s, "column", column, 2.0 * G * (1.0 + nu), nu, rho);
    for (int j = 0; j <= 1; ++j)
        for (int i = 0; i <= 1; ++i) s << "fix node # " << column.node(i, j, 0) << " dofs ux uy uz;\n";
    for (int k = 1; k <= layers; ++k)
        for (int j = 0; j <= 1; ++j)
            for (int i = 0; i <= 1; ++i)
                if (i + j > 0)
                    s << "add constraint equal_dof with master node # " << master(k) << " and slave node # "
                      << column.node(i, j, k) << " dof to constrain ux uy uz;\n";
    return s.str();
}

// Relative top displacement of the continuous shear beam under the base
// acceleration A sin(W t) for 0 <= t <= Tp, nothing after: each mode n
// (circular frequency w_n = (2n - 1) pi Vs / (2 H), participation
// 4 / ((2n - 1) pi), shape sin((2n - 1) pi z / (2 H))) obeys
// q'' + w_n^2 q = -a_g(t) from rest.
double modalTopDisplacement(double t, double A, double Tp)
{
    const double W = 2.0 * pi / Tp;
    double u = 0.0;
    for (int n = 1; n <= 400; ++n) {
        const double m = 2.0 * n - 1.0;
        const double w = m * pi * Vs / (2.0 * H);
        const double c = -A / (w * w - W * W);
        auto q = [&](double s) { return c * (std::sin(W * s) - W / w * std::sin(w * s)); };
        auto qdot = [&](double s) { return c * W * (std::cos(W * s) - std::cos(w * s)); };
        const double qn = t <= Tp ? q(t)
                                  : q(Tp) * std::cos(w * (t - Tp)) + qdot(Tp) / w * std::sin(w * (t - Tp));
        u += 4.0 / (m * pi) * std::sin(m * pi / 2.0) * qn;
    }
    return u;
}

}  // namespace

TEST(SoilColumn, FirstPeriodIsFourHeightsOverShearWaveVelocity)
{
    const std::string script =
        columnModel() + "new loading stage \"modes\";\nsimulate using eigen algorithm number_of_modes = 5;\nbye;\n";
    const VeskRun run = runVesk("soil_column_modes", script);
    ASSERT_EQ(run.status, 0) << run.output;
    const StageResults r(run.resultFile("column", "modes"));
    ASSERT_TRUE(r.ok()) << run.output;
    const auto periods = r.file.floats("Eigen_Mode_Analysis/Eigen_Periods");
    ASSERT_EQ(periods.size(), 6u);

    // Linear bricks with consistent masses shorten a beam's period by
    // (k h)^2 / 24 relative: 0.03% for a first mode on 20 layers, 0.2% for a
    // second. The two horizontal directions give the same periods.
    const double T1 = 4.0 * H / Vs;
    EXPECT_NEAR(periods[1], T1, 1e-3 * T1);
    EXPECT_NEAR(periods[2], T1, 1e-3 * T1);
    EXPECT_LT(periods[1], T1);
    // Next the first vertical mode, a compression wave in the laterally tied
    // column: 4 H / Vp with Vp^2 = M / rho, M the constrained modulus.
    const double Vp = Vs * std::sqrt(2.0 * (1.0 - nu) / (1.0 - 2.0 * nu));
    EXPECT_NEAR(periods[3], 4.0 * H / Vp, 1e-3 * 4.0 * H / Vp);
    // Then the second shear mode of each direction, at a third of the first period.
    EXPECT_NEAR(periods[4], T1 / 3.0, 3e-3 * T1 / 3.0);
    EXPECT_NEAR(periods[5], T1 / 3.0, 3e-3 * T1 / 3.0);
}

TEST(SoilColumn, SinePulseResponseFollowsTheModalSolution)
{
    const double dt = 0.002, Tp = 0.25, A = 2.0;  // s, s, m/s^2
    const int steps = 500;
    std::ostringstream pulse;
    for (int i = 0; i <= steps; ++i) {
        const double t = i * dt;
        pulse << exact(t <= Tp ? A * std::sin(2.0 * pi * t / Tp) : 0.0) << "\n";
    }
    std::ostringstream s;
    s << columnModel() << "new loading stage \"shaking\";\n"
      << "add uniform acceleration # 1 to all nodes dof ux time_step = " << exact(dt)
      << "*s scale_factor = 1*m/s^2 initial_velocity = 0*m/s acceleration_file = \"pulse.txt\";\n"
         "define algorithm With_no_convergence_check;\n"
         "define solver UMFPack;\n"
         "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
      << "simulate " << steps << " steps using transient algorithm time_step = " << exact(dt) << "*s;\nbye;\n";

    const VeskRun run = runVesk("soil_column_pulse", s.str(), {{"pulse.txt", pulse.str()}});
    ASSERT_EQ(run.status, 0) << run.output;
    const StageResults r(run.resultFile("column", "shaking"));
    ASSERT_TRUE(r.ok()) << run.output;
    ASSERT_EQ(r.steps(), steps + 1);

    double peak = 0.0, worst = 0.0, worstTime = 0.0;
    for (int step = 0; step <= steps; ++step) {
        const double t = r.times()[step];
        const double exactTop = modalTopDisplacement(t, A, Tp);
        const double difference = std::fabs(r.displacement(master(layers), 0, step) - exactTop);
        peak = std::max(peak, std::fabs(exactTop));
        if (difference > worst) {
            worst = difference;
            worstTime = t;
        }
        // The column moves in the shaken direction only.
        EXPECT_NEAR(r.displacement(master(layers), 1, step), 0.0, 1e-9);
    }
    std::printf("top displacement: peak %.5g m, largest difference from the modal solution %.3g%% of it at %.3f s\n",
                peak, 100.0 * worst / peak, worstTime);
    // The bricks' dispersion shifts the second mode's phase by about 0.1 rad
    // over the record, and that mode carries under a tenth of the peak.
    EXPECT_LT(worst, 0.01 * peak);
}
