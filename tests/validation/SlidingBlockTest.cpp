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

// Slid at a steady rate v by its bottom nodes in a transient run, the block
// drags each contact's shear dashpot along with its friction: the base
// reactions hold mu W and the dashpots' force, 4 ct v of the force-based
// contact (ct in N s/m), 4 eta (v / L) A of a stress-based one (eta in Pa s,
// the gap strain's rate v / L on the shear zone L, the area A = 1/4 m^2 of
// each contact), whatever the scheme. Before, the reactions of a transient
// run left the contacts' dashpots out: a slide at 1e-5 m/s against eta =
// 1e6 Pa s wrote mu W alone, 1000 N short.
TEST(SlidingBlock, ASteadySlideHoldsTheFrictionAndTheDashpotsInItsReactions) {
    constexpr double v = 1e-5, dt = 1.0, eta = 1e6, L = 0.01, A = 0.25, ct = 1e8;
    constexpr int slideSteps = 20;
    const struct {
        const char* name;
        std::string contact;
        double friction, dashpots;
    } contacts[] = {
        {"force-based hard contact",
         "ForceBasedHardContact with nodes (@, #) axial_stiffness = 1e10*N/m shear_stiffness = 1e9*N/m "
         "axial_viscous_damping = 0*N*s/m shear_viscous_damping = 1e8*N*s/m friction_ratio = 0.3",
         0.3 * W, 4.0 * ct * v},
        {"stress-based hard contact",
         "StressBasedHardContact_ElPPlShear with nodes (@, #) axial_stiffness = 1e9*Pa initial_shear_stiffness = "
         "1e7*Pa axial_viscous_damping = 0*Pa*s shear_viscous_damping = 1e6*Pa*s residual_friction_coefficient = 0.4 "
         "shear_zone_thickness = 0.01*m",
         0.4 * W, 4.0 * eta * v / L * A},
        {"stress-based soft contact",
         "StressBasedSoftContact_ElPPlShear with nodes (@, #) initial_axial_stiffness = 1e8*Pa stiffning_rate = 10 "
         "max_axial_stiffness = 1e9*Pa initial_shear_stiffness = 1e7*Pa axial_viscous_damping = 0*Pa*s "
         "shear_viscous_damping = 1e6*Pa*s residual_friction_coefficient = 0.4 shear_zone_thickness = 0.01*m",
         0.4 * W, 4.0 * eta * v / L * A},
    };
    const char* const schemes[] = {"Newmark with gamma = 0.5 beta = 0.25", "Hilber_Hughes_Taylor with alpha = -0.1",
                                   "TRBDF2"};
    std::ostringstream push, rate, zero;
    for (int i = 0; i <= slideSteps; ++i) {
        push << v * dt * i << "\n";
        rate << v << "\n";
        zero << "0\n";
    }
    for (const auto& c : contacts)
        for (const char* scheme : schemes) {
            SCOPED_TRACE(std::string(c.name) + ", " + scheme);
            std::ostringstream s;
            s << underGravity(c.contact) << "new loading stage \"push\";\n";
            for (int a = 0; a < 4; ++a)
                s << "add imposed motion # " << 11 + a << " to node # " << 5 + a
                  << " dof ux time_step = 1*s displacement_scale_unit = 1*m displacement_file = \"push.txt\" "
                     "velocity_scale_unit = 1*m/s velocity_file = \"rate.txt\" acceleration_scale_unit = 1*m/s^2 "
                     "acceleration_file = \"zero.txt\";\n";
            s << "output support reactions;\n"
              << newtonAnalysis(1e-5) << "define dynamic integrator " << scheme << ";\nsimulate " << slideSteps
              << " steps using transient algorithm time_step = 1*s;\nbye;\n";
            const VeskRun run = runVesk("sliding_block_dashpots", s.str(),
                                        {{"push.txt", push.str()}, {"rate.txt", rate.str()}, {"zero.txt", zero.str()}});
            ASSERT_EQ(run.status, 0) << run.output;
            const StageResults r(run.resultFile("block", "push"));
            ASSERT_TRUE(r.ok()) << run.output;
            ASSERT_EQ(r.steps(), slideSteps + 1);
            // Sliding from the step that passes the springs' reach (a few
            // tenths of the way) on.
            for (int step = slideSteps / 2; step <= slideSteps; ++step)
                EXPECT_NEAR(-r.reactionSum(0, step, baseNodes), c.friction + c.dashpots, 1e-4 * c.friction)
                    << "step " << step;
        }
}

// Lifted by upward forces on its top nodes growing as 20 W t, the block
// leaves its plane at about t = 0.07 s; from then on its contacts carry
// nothing, their dashpots (eta = 1e6 Pa s along and across the normal, or
// eta A / L of the force-based contact) included, and the block flies freely:
// z'' = g (20 t - 1), so from the first two open steps on, z(t) = z0 + v0 tau +
// g (10 (t^3 - t0^3) / 3 - 10 t0^2 tau - tau^2 / 2), tau = t - t0, v0 from
// the first open step. The schemes' error on that cubic is some 1e-6 m over
// the flight. Before, an open contact's normal dashpot went on pulling: the
// supports held the whole net lift down and the block rose 4 um where it
// flies 2.9 mm by 0.1 s.
TEST(LiftedBlock, ItsDashpotsLetItGoOnceItsContactsOpen) {
    constexpr double dt = 1e-3, eta = 1e6, L = 0.01, A = 0.25;
    constexpr int liftSteps = 100;
    const std::string stressDashpots = " axial_viscous_damping = 1e6*Pa*s shear_viscous_damping = 1e6*Pa*s ";
    const struct {
        const char* name;
        std::string contact;
    } contacts[] = {
        {"force-based hard contact",
         "ForceBasedHardContact with nodes (@, #) axial_stiffness = 1e10*N/m shear_stiffness = 1e9*N/m "
         "axial_viscous_damping = " +
             std::to_string(eta * A / L) + "*N*s/m shear_viscous_damping = " + std::to_string(eta * A / L) +
             "*N*s/m friction_ratio = 0.3"},
        {"stress-based hard contact",
         "StressBasedHardContact_ElPPlShear with nodes (@, #) axial_stiffness = 1e9*Pa initial_shear_stiffness = "
         "1e7*Pa" +
             stressDashpots + "residual_friction_coefficient = 0.4 shear_zone_thickness = 0.01*m"},
        {"stress-based soft contact",
         "StressBasedSoftContact_ElPPlShear with nodes (@, #) initial_axial_stiffness = 1e8*Pa stiffning_rate = 10 "
         "max_axial_stiffness = 1e9*Pa initial_shear_stiffness = 1e7*Pa" +
             stressDashpots + "residual_friction_coefficient = 0.4 shear_zone_thickness = 0.01*m"},
        {"stress-based soft hardening contact",
         "StressBasedSoftContact_NonLinHardShear with nodes (@, #) initial_axial_stiffness = 1e8*Pa stiffning_rate = "
         "10 max_axial_stiffness = 1e9*Pa initial_shear_stiffness = 1e7*Pa" +
             stressDashpots + "residual_friction_coefficient = 0.4 shear_zone_thickness = 0.01*m"},
    };
    const char* const schemes[] = {"Newmark with gamma = 0.5 beta = 0.25", "TRBDF2"};
    for (const auto& c : contacts)
        for (const char* scheme : schemes) {
            SCOPED_TRACE(std::string(c.name) + ", " + scheme);
            std::ostringstream s;
            s << underGravity(c.contact) << "new loading stage \"lift\";\n";
            for (int n = 1; n <= 4; ++n)
                s << "add load # " << 70 + n << " to node # " << n << " type linear Fz = " << 20.0 * W / 4.0
                  << "*N;\n";
            s << "output support reactions;\n"
              << newtonAnalysis(1e-5) << "define dynamic integrator " << scheme << ";\nsimulate " << liftSteps
              << " steps using transient algorithm time_step = 0.001*s;\nbye;\n";
            const VeskRun run = runVesk("lifted_block_dashpots", s.str());
            ASSERT_EQ(run.status, 0) << run.output;
            const StageResults r(run.resultFile("block", "lift"));
            ASSERT_TRUE(r.ok()) << run.output;
            ASSERT_EQ(r.steps(), liftSteps + 1);
            auto z = [&](int step) { return r.displacement(5, 2, step); };
            auto open = [&](int step) {
                for (int n = 5; n <= 8; ++n)
                    if (!(r.displacement(n, 2, step) > 0.0)) return false;
                return true;
            };
            int first = 0;
            while (first <= liftSteps && !open(first)) ++first;
            ASSERT_LT(first, 80) << "the block never left its plane: z = " << z(liftSteps);
            for (int step = first; step <= liftSteps; ++step) {
                ASSERT_TRUE(open(step)) << "step " << step;
                EXPECT_NEAR(r.reactionSum(2, step, baseNodes), 0.0, 1e-6 * W) << "step " << step;
                EXPECT_NEAR(r.reactionSum(0, step, baseNodes), 0.0, 1e-6 * W) << "step " << step;
            }
            // Free flight from the first two open steps.
            const double t0 = dt * first, t1 = dt * (first + 1);
            auto flight = [&](double v0, double t) {
                const double tau = t - t0;
                return z(first) + v0 * tau +
                       g * (10.0 * (t * t * t - t0 * t0 * t0) / 3.0 - 10.0 * t0 * t0 * tau - 0.5 * tau * tau);
            };
            const double v0 = (z(first + 1) - flight(0.0, t1)) / dt;
            for (int step = first + 2; step <= liftSteps; ++step)
                EXPECT_NEAR(z(step), flight(v0, dt * step), 1e-5) << "step " << step;
            EXPECT_GT(z(liftSteps), 2e-3);
        }
}

}  // namespace
