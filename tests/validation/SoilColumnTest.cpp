// A soil column on a rigid base, made of bricks whose nodes are tied level by
// level with equal-DOF constraints, so that it deforms as a one-dimensional
// shear beam. Its first period must be 4 H / Vs, and its response to a base
// acceleration pulse must follow the modal solution of the continuous shear
// beam and the one-dimensional wave field of the same column.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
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

// The column shaken at its base by the accelerations (m/s^2, one per step)
// of `file`: a stage "shaking" of `steps` Newmark steps.
std::string shakenColumn(double dt, int steps, const char* file)
{
    std::ostringstream s;
    s << columnModel() << "new loading stage \"shaking\";\n"
      << "add uniform acceleration # 1 to all nodes dof ux time_step = " << exact(dt)
      << "*s scale_factor = 1*m/s^2 initial_velocity = 0*m/s acceleration_file = \"" << file << "\";\n"
         "define algorithm With_no_convergence_check;\n"
         "define solver UMFPack;\n"
         "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
      << "simulate " << steps << " steps using transient algorithm time_step = " << exact(dt) << "*s;\n";
    return s.str();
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
    const VeskRun run =
        runVesk("soil_column_pulse", shakenColumn(dt, steps, "pulse.txt") + "bye;\n", {{"pulse.txt", pulse.str()}});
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

// The same base motion through the brick column (time steps, relative
// motion) and through the wave field of the same soil (frequency domain,
// within-soil motion given at the base): the relative top displacements must
// agree. The base displacement D sin^4(pi t / Tp) starts and ends at rest in
// displacement, velocity and acceleration. The wave field's transform is
// periodic: with a tenth of a per cent of damping and 256 s of rest on
// either side, what the previous period leaves has decayed over 512 s to
// e^(-xi w1 512 s) = 3e-4 of the first mode's amplitude, while the damping
// changes the first second by under 2%.
TEST(SoilColumn, BaseMotionResponseMatchesTheWaveField)
{
    const double dt = 1.0 / 512.0, Tp = 0.25, D = 0.004, rest = 256.0, xi = 0.001;  // s, s, m, s
    const int steps = 512, recordSamples = 256;
    auto displacement = [&](double t) { return t <= Tp ? D * std::pow(std::sin(pi * t / Tp), 4) : 0.0; };
    auto acceleration = [&](double t) {
        if (t > Tp) return 0.0;
        const double s = std::sin(pi * t / Tp), c = std::cos(pi * t / Tp);
        return D * (pi / Tp) * (pi / Tp) * (12.0 * s * s * c * c - 4.0 * s * s * s * s);
    };
    std::ostringstream baseAcceleration, waveAcceleration, waveDisplacement;
    for (int i = 0; i <= steps; ++i) baseAcceleration << exact(acceleration(i * dt)) << "\n";
    for (int i = 0; i < recordSamples; ++i) {
        waveAcceleration << exact(i * dt) << " " << exact(acceleration(i * dt)) << "\n";
        waveDisplacement << exact(i * dt) << " " << exact(displacement(i * dt)) << "\n";
    }
    std::ostringstream profile;
    profile << exact(Vs) << " " << exact(rho) << " " << exact(xi) << " " << exact(H) << "\n"
            << exact(Vs) << " " << exact(rho) << " " << exact(xi) << "\n";

    std::ostringstream s;
    s << shakenColumn(dt, steps, "base.txt")
      << "add wave field # 1 with acceleration_filename = \"wave_acc.txt\" unit_of_acceleration = 1*m/s^2 "
         "displacement_filename = \"wave_dis.txt\" unit_of_displacement = 1*m add_compensation_time = "
      << exact(rest) << "*s acceleration_depth = " << exact(H)
      << "*m monitoring_location = within_soil_layer soil_profile_filename = \"soil.txt\" unit_of_Vs = 1*m/s "
         "unit_of_rho = 1*kg/m^3 unit_of_damping = absolute unit_of_thickness = 1*m;\n"
         "generate wave propagation results of wave field # 1 at depth 0*m to file \"column\";\nbye;\n";

    const VeskRun run = runVesk("soil_column_wave_field", s.str(),
                                {{"base.txt", baseAcceleration.str()},
                                 {"wave_acc.txt", waveAcceleration.str()},
                                 {"wave_dis.txt", waveDisplacement.str()},
                                 {"soil.txt", profile.str()}});
    ASSERT_EQ(run.status, 0) << run.output;
    const StageResults r(run.resultFile("column", "shaking"));
    ASSERT_TRUE(r.ok()) << run.output;
    ASSERT_EQ(r.steps(), steps + 1);

    // The wave field's surface displacement from the end of the leading rest on.
    std::ifstream surface(run.folder / "column_at_depth_0_dis.txt");
    ASSERT_TRUE(surface.is_open()) << run.output;
    const int lead = static_cast<int>(rest / dt);
    std::vector<double> waveTop;
    double t = 0.0, u = 0.0;
    for (int line = 0; surface >> t >> u && static_cast<int>(waveTop.size()) <= steps; ++line)
        if (line >= lead) waveTop.push_back(u);
    ASSERT_EQ(static_cast<int>(waveTop.size()), steps + 1);

    double brickPeak = 0.0, wavePeak = 0.0, worst = 0.0;
    for (int step = 0; step <= steps; ++step) {
        const double brick = r.displacement(master(layers), 0, step);
        const double wave = waveTop[step] - displacement(step * dt);  // relative to the base
        brickPeak = std::max(brickPeak, std::fabs(brick));
        wavePeak = std::max(wavePeak, std::fabs(wave));
        worst = std::max(worst, std::fabs(brick - wave));
    }
    std::printf("relative top displacement: peak %.5g m (bricks), %.5g m (wave field), "
                "largest difference %.3g%% of the peak\n",
                brickPeak, wavePeak, 100.0 * worst / brickPeak);
    EXPECT_NEAR(wavePeak, brickPeak, 0.03 * brickPeak);
    EXPECT_LT(worst, 0.05 * brickPeak);
}
