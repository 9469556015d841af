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

#include "BlockOnPlane.h"

namespace {

using namespace block_on_plane;

constexpr double mu = 0.3, step = 5e-5;
constexpr int steps = 40;

const std::string contact =
    "ForceBasedHardContact with nodes (@, #) axial_stiffness = 1e10*N/m shear_stiffness = 1e7*N/m "
    "axial_viscous_damping = 0*N*s/m shear_viscous_damping = 0*N*s/m friction_ratio = 0.3";

// Top nodes moved in x by `step` per static step.
VeskRun pushByDisplacement(const std::string& name, int outputEvery) {
    return block_on_plane::pushByDisplacement(name, contact, steps, step, outputEvery);
}

// The four contacts' friction work, summed, at an output step.
double frictionWork(const StageResults& r, int column) { return contactEnergy(r, 1, column); }

TEST(SlidingBlock, ReactionPlateauAndFrictionWorkUnderDisplacementControl) {
    const VeskRun every = pushByDisplacement("sliding_block_every_step", 1);
    ASSERT_EQ(every.status, 0) << every.output;
    const StageResults r(every.resultFile("block", "push"));
    ASSERT_TRUE(r.ok()) << every.output;
    ASSERT_EQ(r.steps(), steps + 1);

    // Once sliding, the summed horizontal base reaction is mu W, and so is
    // the push, the reactions at the DOFs the motions drive.
    for (int s = 20; s <= steps; ++s) {
        EXPECT_NEAR(-r.reactionSum(0, s, baseNodes), mu * W, 1e-6 * mu * W) << "step " << s;
        EXPECT_NEAR(r.reactionSum(0, s, pushedNodes(Pushed::Top)), mu * W, 1e-6 * mu * W) << "step " << s;
    }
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
    s << underGravity(contact) << "new loading stage \"push\";\n";
    for (int a = 1; a <= 4; ++a)
        s << "add load # " << 10 + a << " to node # " << a << " type linear Fx = " << fraction * mu * W / 4
          << "*N;\n";
    s << newtonAnalysis(1e-5) << "define load factor increment 0.25;\n"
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
