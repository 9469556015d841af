// The load -M r a_g that a uniform acceleration puts on the masses reaches
// every element that has mass, whatever DOFs its nodes carry beside its own:
//   - one brick 1 x 1 x 1 m (E = 1e8 Pa, nu = 0, rho = 2000 kg/m^3), its base
//     held, its top nodes tied along x and held along y and z, so that its
//     top moves in simple shear: k = G A / h = 5e7 N/m, its mass on the top
//     rho A h / 3 = 666.67 kg, and the ground's load on it, through the
//     consistent mass of the top and base nodes, -rho A h a_g / 2. Shaken
//     from rest by a constant a_g = 1 m/s^2, Newmark's average acceleration
//     rule turns it by Omega = 2 atan(w dt / 2) a step, w^2 = k / m: the top
//     is at u_n = -(rho A h a_g / 2) / k (1 - cos(n Omega)) relative to the
//     ground after step n. A top node that carries six DOFs (a node a beam
//     would share with the brick, its rotations held) moves alike; before,
//     the brick took no ground load through such a node and stood still,
//     with status 0.
//   - water 10 m deep in a rigid tank (two fluid bricks, every displacement
//     held, the surface's pressure 0), its ground accelerating upwards by a_g
//     = 2 m/s^2: the water accelerates with the tank, its pressure at a depth
//     d below the surface rho_w a_g d (20 kPa at the base, 10 kPa at 5 m).
//     Before, the fluid brick took no load of the ground's acceleration (a
//     message of a function not implemented at every step, and status 0 for
//     water beside a solid), and water held in a tank alone was refused as
//     a model without mass to shake.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "StageResults.h"
#include "VeskRun.h"

namespace {

const int corner[4][2] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};

const std::string transient =
    "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-8 maximum_iterations = 10;\n"
    "define algorithm Newton;\ndefine solver UMFPack;\n"
    "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n";

std::string shaking(const char* dof, double scale)
{
    std::ostringstream s;
    s << "add uniform acceleration No 9 to all nodes dof " << dof << " time_step = 0.001*s scale_factor = " << scale
      << "*m/s^2 initial_velocity = 0*m/s acceleration_file = \"a.txt\";\n";
    return s.str();
}

const std::vector<InputFile> constant = {{"a.txt", [] {
                                              std::string ones;
                                              for (int i = 0; i < 100; ++i) ones += "1\n";
                                              return ones;
                                          }()}};

}  // namespace

TEST(GroundLoadOnMasses, ABrickWhoseNodeCarriesRotationsIsShakenAsItsMassSays)
{
    const double k = 5e7, m = 2000.0 / 3.0, load = 2000.0 / 2.0, dt = 0.001;
    const double turn = 2.0 * std::atan(std::sqrt(k / m) * dt / 2.0);
    const int steps = 40;
    for (const int topDofs : {3, 6}) {
        SCOPED_TRACE(topDofs);
        std::ostringstream s;
        s << "model name \"brick\";\nadd material No 1 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 "
             "elastic_modulus = 1e8*Pa poisson_ratio = 0.0;\n";
        for (int level = 0; level < 2; ++level)
            for (int q = 0; q < 4; ++q) {
                const int n = 1 + q + 4 * level;
                s << "add node No " << n << " at (" << corner[q][0] << "*m, " << corner[q][1] << "*m, " << level
                  << "*m) with " << (n == 5 ? topDofs : 3) << " dofs;\n";
                if (level == 0)
                    s << "fix node No " << n << " dofs ux uy uz;\n";
                else
                    s << "fix node No " << n << " dofs uy uz" << (n == 5 && topDofs == 6 ? " rx ry rz" : "") << ";\n";
                if (level == 1 && n != 5)
                    s << "add constraint equal_dof with master node No 5 and slave node No " << n
                      << " dof to constrain ux;\n";
            }
        s << "add element No 1 type 8NodeBrick with nodes (5, 6, 7, 8, 1, 2, 3, 4) use material No 1;\n"
             "new loading stage \"shake\";\n"
          << shaking("ux", 1.0) << transient << "simulate " << steps
          << " steps using transient algorithm time_step = 0.001*s;\nbye;\n";
        const VeskRun run = runVesk("ground_load_brick_" + std::to_string(topDofs), s.str(), constant);
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output.find("incompatible"), std::string::npos) << run.output;
        const StageResults r(run.resultFile("brick", "shake"));
        ASSERT_TRUE(r.ok());
        ASSERT_EQ(r.steps(), steps + 1);
        for (int n = 1; n <= steps; ++n) {
            SCOPED_TRACE(n);
            const double expected = -load / k * (1.0 - std::cos(n * turn));
            EXPECT_NEAR(r.displacement(5, 0, n), expected, 1e-4 * load / k);
        }
    }
}

TEST(GroundLoadOnMasses, WaterInATankAcceleratedUpwardsTakesThePressureThatAcceleratesIt)
{
    std::ostringstream s;
    s << "model name \"tank\";\n";
    for (int level = 0; level < 3; ++level)
        for (int q = 0; q < 4; ++q) {
            const int n = 1 + q + 4 * level;
            s << "add node No " << n << " at (" << corner[q][0] << "*m, " << corner[q][1] << "*m, " << 5 * level
              << "*m) with 4 dofs;\nfix node No " << n << " dofs ux uy uz;\n";
            if (level == 2)
                s << "fix node No " << n << " dofs p;\n";
        }
    for (int b = 0; b < 2; ++b) {
        const int lo = 1 + 4 * b, up = lo + 4;
        s << "add element No " << 1 + b << " type 8NodeBrick_fluid_incompressible_up with nodes (" << up << ", "
          << up + 1 << ", " << up + 2 << ", " << up + 3 << ", " << lo << ", " << lo + 1 << ", " << lo + 2 << ", "
          << lo + 3 << ") rho_w = 1000*kg/m^3 rho_a = 1.2*kg/m^3 alpha = 1;\n";
    }
    s << "new loading stage \"shake\";\n" << shaking("uz", 2.0) << transient
      << "simulate 5 steps using transient algorithm time_step = 0.001*s;\nbye;\n";
    const VeskRun run = runVesk("ground_load_water_tank", s.str(), constant);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("not well implemented"), std::string::npos) << run.output;
    const StageResults r(run.resultFile("tank", "shake"));
    ASSERT_TRUE(r.ok());
    for (const auto& [node, depth] : std::vector<std::pair<int, double>>{{1, 10.0}, {3, 10.0}, {5, 5.0}, {8, 5.0}}) {
        SCOPED_TRACE(node);
        EXPECT_NEAR(r.displacement(node, 3), 1000.0 * 2.0 * depth, 1e-6 * 20000.0);
    }
    EXPECT_EQ(r.displacement(9, 3), 0.0);
}
