// A drained triaxial test on one brick of normally consolidated Cam-Clay,
// built and run through the statements of a script: the brick on rollers
// starts at the cell pressure pc (its initial confining stress, which the
// cell loads on its three free faces hold), then its top is pushed down under
// displacement control while the cell pressure stays. The clay hardens from
// the first step on: the stress ratio q / p climbs monotonically towards the
// critical-state slope M from below, along the drained path p = pc + q / 3,
// and the preconsolidation pressure grows with the compaction.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "BrickBlock.h"
#include "StageResults.h"
#include "VeskRun.h"

TEST(CamClayTriaxialBrick, StressRatioHardensTowardsTheCriticalState) {
    const double M = 1.2, pc = 1e5;
    const int steps = 40;
    const double strainStep = 0.01;
    const BrickBlock brick(1, 1, 1, 1.0, 1.0, 1.0);

    std::ostringstream s;
    s << "model name \"clay\";\n"
         "define NDMaterial constitutive integration algorithm Backward_Euler "
         "yield_function_relative_tolerance = 1e-10 stress_relative_tolerance = 1e-10 maximum_iterations = 30;\n"
         "add material No 1 type CamClay mass_density = 1800*kg/m^3 M = 1.2 lambda = 0.2 kappa = 0.04 e0 = 1.9 "
         "p0 = 100*kPa poisson_ratio = 0.3 initial_confining_stress = 100*kPa;\n";
    brick.writeNodes(s);
    brick.writeBricks(s, 1);
    writeTriaxialTest(s, brick, pc, strainStep, steps, 1e-10);
    s << "bye;\n";

    const VeskRun run = runVesk("camclay_triaxial", s.str());
    ASSERT_EQ(run.status, 0) << run.output;
    const StageResults confined(run.resultFile("clay", "confine"));
    ASSERT_TRUE(confined.ok()) << run.output;
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(confined.stress(1, 0, c), -pc, 1e-6 * pc) << c;

    const StageResults r(run.resultFile("clay", "compress"));
    ASSERT_TRUE(r.ok()) << run.output;
    ASSERT_EQ(r.steps(), steps + 1);
    double previous = 0.0;
    for (int step = 1; step <= steps; ++step) {
        for (int g = 0; g < 8; ++g) {
            const double axial = r.stress(1, g, 2, step), lateral = r.stress(1, g, 0, step);
            EXPECT_NEAR(lateral, -pc, 1e-6 * pc) << "lateral stress at step " << step;
            EXPECT_NEAR(r.stress(1, g, 1, step), -pc, 1e-6 * pc) << "lateral stress at step " << step;
            const double q = -axial - pc, p = pc + q / 3;
            const double ratio = q / p;
            if (g == 0) {
                EXPECT_GT(ratio, previous) << "the clay hardens at step " << step;
                EXPECT_LT(ratio, M) << "from below the critical state, step " << step;
                previous = ratio;
            }
        }
    }
    // At 40 % of axial strain the ratio is within a few per cent of M.
    EXPECT_GT(previous, 0.97 * M);
}
