// A block on a plane: one eight-node brick standing on four hard contacts over
// four fixed base nodes, under its own weight W. Pushed sideways by its top
// nodes, it slides once the friction of the contacts reaches mu W: the base
// reactions stay there, and every millimetre of sliding dissipates mu W times
// that millimetre in friction work, whatever the output frequency. Pushed by
// forces instead, it holds 0.9 mu W and cannot hold 1.1 mu W.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "StageResults.h"
#include "VeskRun.h"

namespace {

constexpr double rho = 2000.0, g = 9.81, mu = 0.3, step = 5e-5;
constexpr int steps = 40;
constexpr double W = rho * g * 1.0;  // a 1 m cube

// The block, its contacts (elements 2 to 5, base node first) and its weight,
// brought to rest in the stage "gravity".
std::string blockUnderGravity() {
    std::ostringstream s;
    s << "model name \"block\";\n"
         "new loading stage \"gravity\";\n";
    const double top[4][2] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
    for (int a = 0; a < 4; ++a) {
        s << "add node # " << a + 1 << " at (" << top[a][0] << "*m, " << top[a][1] << "*m, 1*m) with 3 dofs;\n";
        s << "add node # " << a + 5 << " at (" << top[a][0] << "*m, " << top[a][1] << "*m, 0*m) with 3 dofs;\n";
        s << "add node # " << a + 15 << " at (" << top[a][0] << "*m, " << top[a][1] << "*m, 0*m) with 3 dofs;\n";
        s << "fix node # " << a + 15 << " dofs ux uy uz;\n";
    }
    s << "add material # 1 type linear_elastic_isotropic_3d mass_density = " << rho
      << "*kg/m^3 elastic_modulus = 10*GPa poisson_ratio = 0;\n"
         "add element # 1 type 8NodeBrick with nodes (1, 2, 3, 4, 5, 6, 7, 8) use material # 1;\n";
    for (int a = 0; a < 4; ++a)
        s << "add element # " << a + 2 << " type ForceBasedHardContact with nodes (" << a + 15 << ", " << a + 5
          << ") axial_stiffness = 1e10*N/m shear_stiffness = 1e7*N/m axial_viscous_damping = 0*N*s/m "
             "shear_viscous_damping = 0*N*s/m friction_ratio = "
          << mu << " contact_plane_vector = (0, 0, 1);\n";
    s << "add acceleration field # 1 ax = 0*m/s^2 ay = 0*m/s^2 az = -" << g << "*m/s^2;\n"
         "add load # 1 to element # 1 type self_weight use acceleration field # 1;\n"
         "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-5 maximum_iterations = 30;\n"
         "define algorithm Newton;\n"
         "define solver UMFPack;\n"
         "define load factor increment 1;\n"
         "simulate 1 steps using static algorithm;\n";
    return s.str();
}

const char* pushAnalysis =
    "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-5 maximum_iterations = 30;\n"
    "define algorithm Newton;\n"
    "define solver UMFPack;\n";

// Top nodes moved in x by `step` per static step, read from a file.
VeskRun pushByDisplacement(const std::string& name, int outputEvery) {
    std::ostringstream s;
    s << blockUnderGravity() << "new loading stage \"push\";\n";
    for (int a = 1; a <= 4; ++a)
        s << "add imposed motion # " << 10 + a << " to node # " << a
          << " dof ux time_step = 1*s displacement_scale_unit = 1*m displacement_file = \"push.txt\" "
             "velocity_scale_unit = 1*m/s velocity_file = \"zero.txt\" acceleration_scale_unit = 1*m/s^2 "
             "acceleration_file = \"zero.txt\";\n";
    s << "output support reactions;\n"
      << "output every " << outputEvery << " steps;\n"
      << pushAnalysis << "define load factor increment 1;\n"
      << "simulate " << steps << " steps using static algorithm;\nbye;\n";
    std::ostringstream push, zero;
    for (int i = 0; i <= steps; ++i) {
        push << i * step << "\n";
        zero << "0\n";
    }
    return runVesk(name, s.str(), {{"push.txt", push.str()}, {"zero.txt", zero.str()}});
}

// The four contacts' friction work, summed, at an output step.
double frictionWork(const StageResults& r, int column) {
    const auto index = r.file.ints("Energy/Index_to_Energy_Element");
    const auto energy = r.file.floats("Energy/Energy_Element");
    const size_t columns = r.file.shape("Energy/Energy_Element").at(1);
    double sum = 0.0;
    for (int tag = 2; tag <= 5; ++tag)
        sum += energy.at((static_cast<size_t>(index.at(tag)) + 1) * columns + static_cast<size_t>(column));
    return sum;
}

TEST(SlidingBlock, ReactionPlateauAndFrictionWorkUnderDisplacementControl) {
    const VeskRun every = pushByDisplacement("sliding_block_every_step", 1);
    ASSERT_EQ(every.status, 0) << every.output;
    const StageResults r(every.resultFile("block", "push"));
    ASSERT_TRUE(r.ok()) << every.output;
    ASSERT_EQ(r.steps(), steps + 1);

    // Once sliding, the summed horizontal base reaction is mu W.
    for (int s = 20; s <= steps; ++s) EXPECT_NEAR(-r.reactionSum(0, s), mu * W, 1e-6 * mu * W) << "step " << s;
    // While sliding the base nodes move together; the friction work of the
    // steps between equals mu W times their way.
    const double way = r.displacement(5, 0, steps) - r.displacement(5, 0, 20);
    for (int node = 6; node <= 8; ++node)
        EXPECT_NEAR(r.displacement(node, 0, steps) - r.displacement(node, 0, 20), way, 1e-6 * way);
    EXPECT_NEAR(frictionWork(r, steps) - frictionWork(r, 20), mu * W * way, 1e-6 * mu * W * way);

    // The running sum does not depend on how often it is written.
    const VeskRun fifth = pushByDisplacement("sliding_block_every_fifth_step", 5);
    ASSERT_EQ(fifth.status, 0) << fifth.output;
    const StageResults f(fifth.resultFile("block", "push"));
    ASSERT_TRUE(f.ok()) << fifth.output;
    ASSERT_EQ(f.steps(), steps / 5 + 1);
    EXPECT_NEAR(frictionWork(f, f.steps() - 1), frictionWork(r, steps), 1e-6 * frictionWork(r, steps));
    EXPECT_NEAR(frictionWork(f, 4) - frictionWork(f, f.steps() - 1), -mu * W * way, 1e-6 * mu * W * way);
}

// Horizontal forces on the four top nodes adding up to `fraction` mu W, in
// four load steps.
VeskRun pushByForce(const std::string& name, double fraction) {
    std::ostringstream s;
    s << blockUnderGravity() << "new loading stage \"push\";\n";
    for (int a = 1; a <= 4; ++a)
        s << "add load # " << 10 + a << " to node # " << a << " type linear Fx = " << fraction * mu * W / 4
          << "*N;\n";
    s << pushAnalysis << "define load factor increment 0.25;\n"
      << "simulate 4 steps using static algorithm;\nbye;\n";
    return runVesk(name, s.str());
}

TEST(SlidingBlock, HoldsBelowTheFrictionAndFailsAbove) {
    const VeskRun below = pushByForce("sliding_block_force_below", 0.9);
    EXPECT_EQ(below.status, 0) << below.output;
    EXPECT_EQ(below.output.find("The Algorithm failed"), std::string::npos) << below.output;
    const VeskRun above = pushByForce("sliding_block_force_above", 1.1);
    EXPECT_NE(above.output.find("The Algorithm failed at load factor"), std::string::npos) << above.output;
    EXPECT_NE(above.output.find("1 statement failed"), std::string::npos) << above.output;
}

}  // namespace
