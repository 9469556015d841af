// The timing report of a run (-p NAME) holds the analysis phases that the
// benchmarks read: the four phases of a step and, within the solution, the
// forming of the tangent and the loads, the solve and the update.
#include <gtest/gtest.h>

#include <sstream>

#include "BrickBlock.h"
#include "VeskRun.h"

TEST(TimingReport, HoldsTheAnalysisPhasesNestedInTheirStep)
{
    const BrickBlock block(4, 2, 2, 4.0, 2.0, 2.0);
    std::ostringstream s;
    writeElasticBlock(s, "block", block, 5.0e7, 0.3, 2000.0);
    writeClampedEnd(s, block);
    s << "add acceleration field # 1 ax = 0*m/s^2 ay = 0*m/s^2 az = -1*g;\n"
         "new loading stage \"static\";\n"
         "add load # 1 to all elements type self_weight use acceleration field # 1;\n";
    writeOneStaticStep(s);
    s << "bye;\n";
    const VeskRun run = runVesk("timing_report", s.str(), {}, {"-p", "timing"});
    ASSERT_EQ(run.status, 0) << run.output;

    const auto phases = readTimingReport(run.folder / "block_static_timing");
    for (const char* name : {"Domain_Step", "Integrator_Step", "SOE_Solution", "Output", "SOE_Form_K", "SOE_Form_b",
                             "SOE_Solve", "SOE_Update"})
        EXPECT_EQ(phases.count(name), 1u) << name << " is missing from the report";
    if (phases.size() < 8) return;
    const double inner =
        phases.at("SOE_Form_K") + phases.at("SOE_Form_b") + phases.at("SOE_Solve") + phases.at("SOE_Update");
    EXPECT_GT(phases.at("SOE_Solve"), 0.0);
    EXPECT_LE(inner, phases.at("SOE_Solution") + 1e-6);
}
