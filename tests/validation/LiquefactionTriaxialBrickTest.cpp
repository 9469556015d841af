// A drained triaxial test on one brick of each liquefaction sand, built and
// run through the statements of a script: the brick on rollers starts at the
// cell pressure pc (its initial confining stress, which the cell loads on its
// three free faces hold), then its top is pushed down under displacement
// control while the cell pressure stays. The sand answers the brick's
// compression (tension positive in the element) with a compression: the
// lateral stresses stay at the cell pressure, the axial stress grows, and the
// stress ratio q / p climbs to the peak ratio liquefaction_mfc and never past
// it (for the non-circular sand in triaxial compression too, where its
// section function is 1).
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "BrickBlock.h"
#include "StageResults.h"
#include "VeskRun.h"

TEST(LiquefactionTriaxialBrick, StressRatioRisesToThePeakRatio) {
    const double Mpc = 1.35, pc = 1e5;
    const int steps = 100;
    const double strainStep = 0.0005;
    const BrickBlock brick(1, 1, 1, 1.0, 1.0, 1.0);
    struct Sand {
        const char* type;
        const char* run;
    };
    for (const auto& [type, runName] : {Sand{"TsinghuaLiquefactionModel", "liquefaction_triaxial_circle"},
                                        Sand{"TsinghuaLiquefactionModelNonCirclePiPlane",
                                             "liquefaction_triaxial_noncircle"}}) {
        std::ostringstream s;
        s << "model name \"sand\";\n"
             "add material No 1 type "
          << type
          << " mass_density = 2000*kg/m^3 poisson_ratio = 0.3 initial_confining_stress = 100*kPa "
             "liquefaction_G0 = 200 liquefaction_EXPN = 0.5 liquefaction_c_h0 = 2 liquefaction_mfc = 1.35 "
             "liquefaction_mdc = 1.1 liquefaction_dre1 = 1 liquefaction_Dre2 = 30 liquefaction_Dir = 0 "
             "liquefaction_Alpha = 0.02 liquefaction_gamar = 0 liquefaction_pa = 101000 liquefaction_pmin = 100;\n";
        brick.writeNodes(s);
        brick.writeBricks(s, 1);
        writeTriaxialTest(s, brick, pc, strainStep, steps, 1e-7);
        s << "bye;\n";

        const VeskRun run = runVesk(runName, s.str());
        ASSERT_EQ(run.status, 0) << type << "\n" << run.output;
        const StageResults confined(run.resultFile("sand", "confine"));
        ASSERT_TRUE(confined.ok()) << run.output;
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(confined.stress(1, 0, c), -pc, 1e-6 * pc) << type << " " << c;

        const StageResults r(run.resultFile("sand", "compress"));
        ASSERT_TRUE(r.ok()) << run.output;
        ASSERT_EQ(r.steps(), steps + 1);
        double previous = 0.0;
        for (int step = 1; step <= steps; ++step) {
            const double axial = r.stress(1, 0, 2, step), lateral = r.stress(1, 0, 0, step);
            EXPECT_NEAR(lateral, -pc, 1e-4 * pc) << type << " lateral stress at step " << step;
            EXPECT_NEAR(r.stress(1, 0, 1, step), lateral, 1e-9 * pc) << type << " step " << step;
            const double q = lateral - axial, p = -(axial + 2.0 * lateral) / 3.0;
            EXPECT_GT(q / p, previous) << type << " step " << step;
            EXPECT_LE(q / p, Mpc * (1.0 + 1e-6)) << type << " step " << step;
            previous = q / p;
        }
        EXPECT_GT(previous, 0.97 * Mpc) << type;
    }
}
