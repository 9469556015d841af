// The timing report of a run (-p NAME) holds the analysis phases that the
// benchmarks read: the four phases of a step and, within the solution, the
// forming of the tangent and the loads, the solve and the update; its lines
// are those its page describes, nested as the page says.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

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

namespace {

// The names the page of the report (docs/timing_report.md) gives its lines:
// the first column of its table, each in backquotes.
std::vector<std::string> namesOnThePage()
{
    std::ifstream page(std::string(VESK_SOURCE_DIR) + "/docs/timing_report.md");
    std::vector<std::string> names;
    std::string line;
    while (std::getline(page, line))
        if (line.rfind("| `", 0) == 0) {
            const auto end = line.find('`', 3);
            if (end != std::string::npos) names.push_back(line.substr(3, end - 3));
        }
    return names;
}

}  // namespace

// A script of a static step, a transient run and an eigen run: every line
// of its report is "name : seconds" with a name the page describes (an
// SOE_Factor line by its kind), the lines nest as the page draws them (the
// four phases of a solution within SOE_Solution, a static run's
// factorisations within SOE_Solve, the elements' updates within SOE_Update
// and Integrator_Step, the mesh's writing within Domain_Mesh_Output),
// and the outermost lines, which the page adds up to the run's time, add up
// to no more than the time the program ran.
TEST(TimingReport, ItsLinesAreThoseItsPageDescribesNestedAsItSays)
{
    const std::vector<std::string> page = namesOnThePage();
    ASSERT_GE(page.size(), 21u) << "docs/timing_report.md lists its lines in its table";
    const BrickBlock block(4, 2, 2, 4.0, 2.0, 2.0);
    std::ostringstream s;
    writeElasticBlock(s, "block", block, 5.0e7, 0.3, 2000.0);
    writeClampedEnd(s, block);
    s << "add acceleration field # 1 ax = 0*m/s^2 ay = 0*m/s^2 az = -1*g;\n"
         "new loading stage \"static\";\n"
         "add load # 1 to all elements type self_weight use acceleration field # 1;\n";
    writeOneStaticStep(s);
    s << "new loading stage \"shaking\";\n"
         "add load # 2 to node # " << block.node(4, 0, 2) << " type linear Fz = -10*kN;\n"
         "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-6 maximum_iterations = 10;\n"
         "define algorithm Newton;\ndefine solver UMFPack;\n"
         "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
         "simulate 5 steps using transient algorithm time_step = 0.01*s;\n"
         "new loading stage \"modes\";\n"
         "simulate using eigen algorithm number_of_modes = 2;\n"
         "bye;\n";
    const VeskRun run = runVesk("timing_report_page", s.str(), {}, {"-p", "timing"});
    ASSERT_EQ(run.status, 0) << run.output;

    // Each line of a report: the seconds by name, the factorisations' sum.
    struct Report {
        std::map<std::string, double> seconds;
        double factorisations = 0.0;
        double at(const char* name) const { return seconds.count(name) ? seconds.at(name) : 0.0; }
    };
    auto read = [&](const std::string& stage) {
        Report r;
        std::ifstream report(run.folder / ("block_" + stage + "_timing"));
        std::string line;
        EXPECT_TRUE(std::getline(report, line));
        EXPECT_EQ(line, "block_" + stage);
        while (std::getline(report, line)) {
            const auto at = line.rfind(" : ");
            EXPECT_NE(at, std::string::npos) << line;
            if (at == std::string::npos) continue;
            const std::string name = line.substr(0, at), value = line.substr(at + 3);
            std::size_t used = 0;
            const double v = std::stod(value, &used);
            EXPECT_EQ(used, value.size()) << line;
            EXPECT_GE(v, 0.0) << line;
            r.seconds[name] = v;
            if (name.rfind("SOE_Factor: ", 0) == 0) {
                EXPECT_NE(name.find(" nonzeros in the factors"), std::string::npos) << line;
                r.factorisations += v;
                continue;
            }
            EXPECT_NE(std::find(page.begin(), page.end(), name), page.end()) << name << " is not on the page";
        }
        return r;
    };
    // The static run factorises within its solves; the transient run also
    // at its start (its initial accelerations), within no line.
    const Report statical = read("static");
    const double staticRounding = 1e-5 * (statical.at("SOE_Solve") + 1e-3);
    EXPECT_GT(statical.factorisations, 0.0);
    EXPECT_LE(statical.factorisations, statical.at("SOE_Solve") + staticRounding);
    // The static and the transient run, nested as the page draws them.
    const Report steps = read("shaking");
    const double rounding = 1e-5 * (steps.at("SOE_Solution") + steps.at("Output") + 1e-3);  // six digits a line
    const double inner = steps.at("SOE_Form_K") + steps.at("SOE_Form_b") + steps.at("SOE_Solve") + steps.at("SOE_Update");
    EXPECT_GT(steps.factorisations, statical.factorisations);
    EXPECT_LE(inner, steps.at("SOE_Solution") + rounding);
    EXPECT_GT(steps.at("Constitutive_Integration"), 0.0);
    EXPECT_LE(steps.at("Constitutive_Integration"), steps.at("SOE_Update") + steps.at("Integrator_Step") + rounding);
    const double hdf5 = steps.at("HDF5_write_global_data") + steps.at("HDF5_buffer_nodes") +
                        steps.at("HDF5_buffer_elements") + steps.at("HDF5_write");
    EXPECT_LE(hdf5, steps.at("Domain_Mesh_Output") + rounding);
    // The whole script: the eigen run adds its own.
    const Report all = read("modes");
    EXPECT_GT(all.at("SOE_Form_K"), steps.at("SOE_Form_K"));
    EXPECT_GT(all.at("SOE_Solve"), steps.at("SOE_Solve"));
    EXPECT_EQ(all.at("SOE_Solution"), steps.at("SOE_Solution"));
    const double outermost = all.at("Parsing") + all.at("Model_Building") + all.at("DOF_Numbering") +
                             all.at("SOE_Size") + all.at("Domain_Step") + all.at("Integrator_Step") +
                             all.at("SOE_Solution") + all.at("Output") + (all.at("SOE_Form_K") - steps.at("SOE_Form_K")) +
                             (all.at("SOE_Solve") - steps.at("SOE_Solve"));
    EXPECT_GT(outermost, 0.0);
    EXPECT_LE(outermost, run.seconds + rounding);
}
