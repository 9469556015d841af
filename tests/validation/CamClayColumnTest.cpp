// A 10 m column of Cam-Clay bricks under gravity grown in steps, each brick
// preset to the isotropic stress rho g d of its mid-height (p0 = 1.5 times
// it: every brick stays inside its ellipse). The column is held laterally
// (one-dimensional strain), so by equilibrium each brick carries
// sigma_zz = f s0 at the load factor f, s0 its preset vertical stress, and
// sigma_xx follows at nu / (1 - nu) of its change. The elasticity K = (1 + e0 - kappa ln p) p /
// kappa, M = 3 K (1 - nu) / (1 + nu), gives the brick's strain as the
// integral of d sigma_zz / M over that path, computed here by Simpson's rule
// in fine steps. At the full load the preset stresses are the gravity
// stresses: the column ends where it started, whatever the number of steps.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "BrickBlock.h"
#include "StageResults.h"
#include "VeskRun.h"

namespace {

constexpr double rho = 1800.0, g = 9.81, nu = 0.3, kappa = 0.04, e0 = 1.9;
constexpr int layers = 10;

// The settlement of the top at load factor `factor` (positive upwards).
double topDisplacement(double factor) {
    const double r = nu / (1.0 - nu);
    double u = 0.0;
    for (int k = 0; k < layers; ++k) {
        const double s0 = -rho * g * (layers - k - 0.5);
        const int n = 2000;
        const double h = (factor - 1.0) * s0 / n;
        auto compliance = [&](double s) {
            const double sxx = s0 + r * (s - s0), p = -(s + 2.0 * sxx) / 3.0;
            const double K = (1.0 + e0 - kappa * std::log(p)) * p / kappa;
            return (1.0 + nu) / (3.0 * K * (1.0 - nu));
        };
        double sum = compliance(s0) + compliance(factor * s0);
        for (int i = 1; i < n; ++i) sum += (i % 2 ? 4.0 : 2.0) * compliance(s0 + i * h);
        u += sum * h / 3.0;  // a brick of 1 m
    }
    return u;
}

}  // namespace

TEST(CamClayColumn, PresetColumnUnderGrowingGravityFollowsItsElasticityAndEndsWhereItStarted) {
    const BrickBlock column(1, 1, layers, 1.0, 1.0, layers);
    for (int steps : {1, 10}) {
        std::ostringstream s;
        s << "model name \"column\";\n"
             "define NDMaterial constitutive integration algorithm Backward_Euler "
             "yield_function_relative_tolerance = 1e-10 stress_relative_tolerance = 1e-10 maximum_iterations = 50;\n";
        for (int k = 0; k < layers; ++k) {
            const double sv = rho * g * (layers - k - 0.5);
            s << "add material No " << k + 1 << " type CamClay mass_density = " << exact(rho)
              << "*kg/m^3 M = 1.2 lambda = 0.2 kappa = 0.04 e0 = 1.9 p0 = " << exact(1.5 * sv)
              << "*Pa poisson_ratio = 0.3 initial_confining_stress = " << exact(sv) << "*Pa;\n";
        }
        column.writeNodes(s);
        for (int k = 0; k < layers; ++k) {
            auto n = [&](int i, int j, int kk) { return column.node(i, j, kk); };
            s << "add element No " << k + 1 << " type 8NodeBrick with nodes (" << n(1, 1, k + 1) << ", "
              << n(0, 1, k + 1) << ", " << n(0, 0, k + 1) << ", " << n(1, 0, k + 1) << ", " << n(1, 1, k) << ", "
              << n(0, 1, k) << ", " << n(0, 0, k) << ", " << n(1, 0, k) << ") use material No " << k + 1 << ";\n";
        }
        for (int k = 0; k <= layers; ++k)
            for (int j = 0; j <= 1; ++j)
                for (int i = 0; i <= 1; ++i)
                    s << "fix node No " << column.node(i, j, k) << " dofs ux uy" << (k == 0 ? " uz" : "") << ";\n";
        s << "new loading stage \"gravity\";\n"
             "add acceleration field No 1 ax = 0*g ay = 0*g az = -1*g;\n"
             "add load No 1 to all elements type self_weight use acceleration field No 1;\n"
             "define load factor increment "
          << exact(1.0 / steps)
          << ";\n"
             "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-6 maximum_iterations = 30;\n"
             "define algorithm Newton;\n"
             "define solver UMFPack;\n"
             "simulate "
          << steps << " steps using static algorithm;\nbye;\n";
        const VeskRun run = runVesk("camclay_column_" + std::to_string(steps), s.str());
        ASSERT_EQ(run.status, 0) << run.output;
        const StageResults r(run.resultFile("column", "gravity"));
        ASSERT_TRUE(r.ok()) << run.output;
        const int top = column.node(1, 1, layers);
        ASSERT_EQ(r.steps(), steps + 1);
        // The first step heaves the column by about 0.13 m; results in single precision.
        for (int i = 1; i <= steps; ++i) {
            const double factor = static_cast<double>(i) / steps;
            EXPECT_NEAR(r.displacement(top, 2, i), topDisplacement(factor), 1e-6)
                << steps << " steps, load factor " << factor;
        }
        EXPECT_NEAR(r.displacement(top, 2), 0.0, 1e-6) << steps << " steps";
    }
}
