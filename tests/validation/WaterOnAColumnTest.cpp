// Water on an elastic column. The column: one brick 2 m tall, 1 x 1 m,
// E = 1e8 Pa, nu = 0, held laterally, a rod of stiffness k = E A / h = 5e7
// N/m whose top moves as one with the consistent mass rho A h / 3 = 1333.3
// kg. On its top, in a rigid tank, 10 m of incompressible water in two
// fluid bricks (levels z = 2, 7 and 12 m), its base tied to the column's
// top in z, every other displacement held, the surface free (p = 0). The
// water moves with the top as one body: its added mass is rho_w H A = 10000
// kg, so the lowest mode has lambda = k / (1333.3 + 10000) = 4411.7647
// 1/s^2, and a mode's pressure at depth d below the surface is that of the
// water accelerated with the base, p = rho_w d a_z with a_z = -lambda phi_z:
// p / phi_z = -rho_w lambda d.
//
// A step force F on the column's top from rest swings it as that one body;
// Newmark's average acceleration rule turns the state of an undamped
// oscillator by Omega = 2 atan(w dt / 2) a step, so that the top is at
// u_n = F / k (1 - cos(n Omega)) after step n.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "ModeSignRule.h"
#include "StageResults.h"
#include "VeskRun.h"

namespace {

constexpr double k = 5e7, columnMass = 2000.0 * 2.0 / 3.0, waterMass = 1000.0 * 10.0;
constexpr double lambda = k / (columnMass + waterMass);
constexpr int top = 5;  // a node of the column's top (all four move alike)

std::string column()
{
    std::ostringstream s;
    s << "model name \"column\";\n"
         "add material No 1 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 elastic_modulus = 1e8*Pa "
         "poisson_ratio = 0.0;\n";
    const int corner[4][2] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
    for (int level = 0; level < 2; ++level)
        for (int q = 0; q < 4; ++q) {
            const int n = 1 + q + 4 * level;
            s << "add node No " << n << " at (" << corner[q][0] << "*m, " << corner[q][1] << "*m, " << 2 * level
              << "*m) with 3 dofs;\n"
              << "fix node No " << n << (level == 0 ? " dofs ux uy uz;\n" : " dofs ux uy;\n");
        }
    s << "add element No 1 type 8NodeBrick with nodes (5, 6, 7, 8, 1, 2, 3, 4) use material No 1;\n";
    for (int level = 0; level < 3; ++level)
        for (int q = 0; q < 4; ++q) {
            const int n = 10001 + q + 4 * level;
            s << "add node No " << n << " at (" << corner[q][0] << "*m, " << corner[q][1] << "*m, " << 2 + 5 * level
              << "*m) with 4 dofs;\n";
            if (level == 0)
                s << "fix node No " << n << " dofs ux uy;\nadd constraint equal_dof with master node No " << 5 + q
                  << " and slave node No " << n << " dof to constrain uz;\n";
            else
                s << "fix node No " << n << " dofs ux uy uz;\n";
            if (level == 2)
                s << "fix node No " << n << " dofs p;\n";
        }
    for (int b = 0; b < 2; ++b) {
        const int lo = 10001 + 4 * b, up = lo + 4;
        s << "add element No " << 101 + b << " type 8NodeBrick_fluid_incompressible_up with nodes (" << up << ", "
          << up + 1 << ", " << up + 2 << ", " << up + 3 << ", " << lo << ", " << lo + 1 << ", " << lo + 2 << ", "
          << lo + 3 << ") rho_w = 1000*kg/m^3 rho_a = 1.2*kg/m^3 alpha = 1;\n";
    }
    return s.str();
}

std::string interfaceLoad(int number)
{
    return "add solid fluid interface load No " + std::to_string(number) +
           " to element No 101 with nodes (10001, 10002, 10003, 10004);\n";
}

// The entries of mode 1 in a stage's result file, by node and DOF.
struct Mode {
    double lambda = 0.0;
    std::vector<int> index;
    std::vector<float> shapes;
    std::size_t columns = 0;
    double at(int node, int dof) const { return shapes.at((index.at(node) + dof) * columns + 1); }
};

Mode firstMode(const std::string& file)
{
    H5FileReader f(file);
    Mode m;
    if (!f.ok() || !f.exists("Eigen_Mode_Analysis/Eigen_Modes")) return m;
    m.lambda = f.floats("Eigen_Mode_Analysis/Eigen_Values").at(1);
    m.index = f.ints("Model/Nodes/Index_to_Generalized_Displacements");
    m.shapes = f.floats("Eigen_Mode_Analysis/Eigen_Modes");
    m.columns = f.shape("Eigen_Mode_Analysis/Eigen_Modes").at(1);
    return m;
}

}  // namespace

// The mode's pressures against its top's displacement, whichever sign the
// mode comes out with: at the water's base (d = 10 m) -4.41176e7 Pa/m, at
// z = 7 m (d = 5 m) -2.20588e7 Pa/m, at the surface 0.
TEST(WaterOnAColumn, TheModesPressuresAreThoseOfTheWaterAcceleratedWithItsBase)
{
    const VeskRun run = runVesk("water_column_mode_pressures", column() + "new loading stage \"modes\";\n" +
                                                                  interfaceLoad(101) +
                                                                  "simulate using eigen algorithm number_of_modes = 2;\nbye;\n");
    ASSERT_EQ(run.status, 0) << run.output;
    const Mode m = firstMode(run.resultFile("column", "modes"));
    ASSERT_FALSE(m.shapes.empty()) << run.output;
    EXPECT_NEAR(m.lambda, lambda, 1e-6 * lambda);
    const double phi = m.at(top, 2);
    ASSERT_GT(std::fabs(phi), 0.0);
    // Every node of the top and of the water's base moves alike.
    for (int node : {6, 7, 8}) EXPECT_NEAR(m.at(node, 2), phi, 1e-6 * std::fabs(phi));
    for (const auto& [node, depth] : std::vector<std::pair<int, double>>{{10001, 10.0}, {10004, 10.0}, {10005, 5.0}, {10008, 5.0}}) {
        SCOPED_TRACE(node);
        const double expected = -1000.0 * m.lambda * depth;
        EXPECT_NEAR(m.at(node, 3) / phi, expected, 1e-5 * std::fabs(expected));
    }
    EXPECT_EQ(m.at(10009, 3), 0.0);
    // Both modes follow the sign rule of the results page over all their
    // rows, the pressures among them.
    mode_sign_rule::checkModeSignRule(mode_sign_rule::readModes(run.resultFile("column", "modes")));
}

// The interface load added in a stage that runs nothing acts in the stages
// after it (it reads the face's accelerations, whatever the factor its
// pattern is held at): no warning of a load held at 0, and the step force
// swings the column with the water's mass. Added again in the running stage
// (a second load on the same face) it acts once: the run converges at every
// step as a linear model does and swings alike.
TEST(WaterOnAColumn, AnInterfaceLoadOfAStageThatRunsNothingActsOnceInTheStagesAfterIt)
{
    const double dt = 0.002, F = 4 * 2500.0;
    const int steps = 60;
    std::ostringstream step;
    step << "new loading stage \"swing\";\n";
    for (int n = 5; n <= 8; ++n)
        step << "add load No " << n << " to node No " << n
             << " type path_time_series Fz = 2500*N series_file = \"one.txt\";\n";
    step << "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-6 maximum_iterations = 10;\n"
            "define algorithm Newton;\ndefine solver UMFPack;\n"
            "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n";
    const std::string run = "simulate " + std::to_string(steps) + " steps using transient algorithm time_step = " +
                            std::to_string(dt) + "*s;\nbye;\n";
    const std::string before = column() + "new loading stage \"water\";\n" + interfaceLoad(101);
    const std::vector<InputFile> files = {{"one.txt", "0 1\n1000 1\n"}};
    const VeskRun once = runVesk("water_column_interface_before", before + step.str() + run, files);
    const VeskRun twice = runVesk("water_column_interface_again", before + step.str() + interfaceLoad(102) + run, files);
    for (const VeskRun* r : {&once, &twice}) {
        ASSERT_EQ(r->status, 0) << r->output;
        EXPECT_EQ(r->output.find("WARNING: load No 101"), std::string::npos) << r->output;
        EXPECT_EQ(r->output.find("stalled"), std::string::npos) << r->output;
    }
    const StageResults a(once.resultFile("column", "swing")), b(twice.resultFile("column", "swing"));
    ASSERT_TRUE(a.ok() && b.ok());
    ASSERT_EQ(a.steps(), steps + 1);
    ASSERT_EQ(b.steps(), steps + 1);
    const double omega = std::sqrt(lambda), turn = 2.0 * std::atan(omega * dt / 2.0);
    for (int n = 1; n <= steps; ++n) {
        SCOPED_TRACE(n);
        const double expected = F / k * (1.0 - std::cos(n * turn));
        EXPECT_NEAR(a.displacement(top, 2, n), expected, 1e-4 * F / k);
        EXPECT_NEAR(b.displacement(top, 2, n), expected, 1e-4 * F / k);
    }
}

// The eigen run refuses water whose faces move along their normal with a
// solid and carry no interface load, whether the face's nodes are shared
// with the solid or tied to it; a face that the supports hold along its
// normal pushes no water, and the run goes on, shared or tied alike. The
// model: the brick of the column above, its base held, its top free along x
// alone (or along x and z), under the two fluid bricks; the water's base
// either shares the top's nodes or is tied to them in x and z, every other
// displacement of the water held. Held along z, the top sways in simple
// shear, k = G A / h = 5e7 * 1 / 2 = 2.5e7 N/m, carrying the consistent mass
// of its brick and of the fluid brick above it, (2000 * 2 + 1000 * 5) / 3 =
// 3000 kg: lambda = 8333.33 1/s^2.
TEST(WaterOnAColumn, AFaceMovingWithASolidAlongItsNormalIsRefusedSharedOrTiedAndOneHeldAlongItRuns)
{
    const int corner[4][2] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
    auto script = [&](bool shared, bool heldAlongZ) {
        std::ostringstream s;
        s << "model name \"column\";\nadd material No 1 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 "
             "elastic_modulus = 1e8*Pa poisson_ratio = 0.0;\n";
        const char* topHeld = heldAlongZ ? " dofs uy uz;\n" : " dofs uy;\n";
        for (int q = 0; q < 4; ++q) {
            s << "add node No " << 1 + q << " at (" << corner[q][0] << "*m, " << corner[q][1]
              << "*m, 0*m) with 3 dofs;\nfix node No " << 1 + q << " dofs ux uy uz;\n";
            if (!shared)
                s << "add node No " << 5 + q << " at (" << corner[q][0] << "*m, " << corner[q][1]
                  << "*m, 2*m) with 3 dofs;\nfix node No " << 5 + q << topHeld;
        }
        for (int level = 0; level < 3; ++level)
            for (int q = 0; q < 4; ++q) {
                const int n = 10001 + q + 4 * level;
                s << "add node No " << n << " at (" << corner[q][0] << "*m, " << corner[q][1] << "*m, "
                  << 2 + 5 * level << "*m) with 4 dofs;\n";
                if (level > 0)
                    s << "fix node No " << n << " dofs ux uy uz;\n";
                else if (shared)
                    s << "fix node No " << n << topHeld;
                else
                    s << "fix node No " << n << " dofs uy;\nadd constraint equal_dof with master node No " << 5 + q
                      << " and slave node No " << n << " dof to constrain ux uz;\n";
                if (level == 2)
                    s << "fix node No " << n << " dofs p;\n";
            }
        const int top = shared ? 10001 : 5;
        s << "add element No 1 type 8NodeBrick with nodes (" << top << ", " << top + 1 << ", " << top + 2 << ", "
          << top + 3 << ", 1, 2, 3, 4) use material No 1;\n";
        for (int b = 0; b < 2; ++b) {
            const int lo = 10001 + 4 * b, up = lo + 4;
            s << "add element No " << 101 + b << " type 8NodeBrick_fluid_incompressible_up with nodes (" << up << ", "
              << up + 1 << ", " << up + 2 << ", " << up + 3 << ", " << lo << ", " << lo + 1 << ", " << lo + 2 << ", "
              << lo + 3 << ") rho_w = 1000*kg/m^3 rho_a = 1.2*kg/m^3 alpha = 1;\n";
        }
        s << "new loading stage \"modes\";\nsimulate using eigen algorithm number_of_modes = 1;\nbye;\n";
        return s.str();
    };
    for (const bool shared : {true, false})
        for (const bool heldAlongZ : {true, false}) {
            SCOPED_TRACE(std::string(shared ? "shared" : "tied") + (heldAlongZ ? ", held along z" : ", free along z"));
            const VeskRun run = runVesk(std::string("water_face_") + (shared ? "shared" : "tied") +
                                            (heldAlongZ ? "_held" : "_free"),
                                        script(shared, heldAlongZ));
            const bool refused = run.output.find("carry no solid fluid interface load") != std::string::npos;
            if (!heldAlongZ) {
                EXPECT_EQ(run.status, 1) << run.output;
                EXPECT_TRUE(refused) << run.output;
                continue;
            }
            ASSERT_EQ(run.status, 0) << run.output;
            EXPECT_FALSE(refused) << run.output;
            const Mode m = firstMode(run.resultFile("column", "modes"));
            ASSERT_FALSE(m.shapes.empty()) << run.output;
            EXPECT_NEAR(m.lambda, 2.5e7 / 3000.0, 1e-6 * 2.5e7 / 3000.0);
        }
}

// The column and its water shaken upwards by a uniform acceleration, a
// constant a_g = 1 m/s^2 from rest: relative to the ground the column's top
// carries its brick's mass rho A h / 3 and the water's rho_w H A = 10000 kg,
// and takes the ground's load on the brick (its consistent mass rho A h / 2
// on the top) and on the water (10000 kg), F = -12000 N: its top is at u_n =
// F / k (1 - cos(n Omega)) after step n, and the water, accelerated as one
// body by the ground and the top, presses on the top by rho_w H (a_g + a_n),
// a_n = (F - k u_n) / (columnMass + waterMass) the top's acceleration
// relative to the ground. Before, the fluid brick took no load of the
// ground's acceleration (a message of a function not implemented at every
// step, status 0).
TEST(WaterOnAColumn, ShakenUpwardsTheColumnAndItsWaterMoveAsOneBodyAndTheWaterPressesWithTheGround)
{
    const double dt = 0.001, ag = 1.0, F = -(2000.0 * 2.0 / 2.0 + waterMass) * ag;
    const int steps = 40;
    std::string ones;
    for (int i = 0; i < 100; ++i) ones += "1\n";
    const VeskRun run = runVesk(
        "water_column_shaken_upwards",
        column() + "new loading stage \"shake\";\n" + interfaceLoad(101) +
            "add uniform acceleration No 7 to all nodes dof uz time_step = 0.001*s scale_factor = 1*m/s^2 "
            "initial_velocity = 0*m/s acceleration_file = \"a.txt\";\n"
            "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-6 maximum_iterations = 10;\n"
            "define algorithm Newton;\ndefine solver UMFPack;\n"
            "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
            "simulate " + std::to_string(steps) + " steps using transient algorithm time_step = 0.001*s;\nbye;\n",
        {{"a.txt", ones}});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("not well implemented"), std::string::npos) << run.output;
    const StageResults r(run.resultFile("column", "shake"));
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.steps(), steps + 1);
    const double turn = 2.0 * std::atan(std::sqrt(lambda) * dt / 2.0);
    for (int n = 1; n <= steps; ++n) {
        SCOPED_TRACE(n);
        const double u = F / k * (1.0 - std::cos(n * turn)), a = (F - k * u) / (columnMass + waterMass);
        EXPECT_NEAR(r.displacement(top, 2, n), u, 1e-5 * std::fabs(F) / k);
        EXPECT_NEAR(r.displacement(10001, 3, n), 1000.0 * 10.0 * (ag + a), 1e-4 * 1000.0 * 10.0 * ag);
    }
}
