// A transient run saved part way and continued from its restart file in
// another run goes on as the run that went through: the guide's script
// (docs/guide.md, "Continuing a run from a restart file") after the first
// part of its example, and a column whose ramped loads are added again in
// the continuing stage, which counts them from the stage's start on top of
// their held values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "StageResults.h"
#include "VeskRun.h"

namespace {

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string readSource(const std::string& relative) { return readFile(std::string(VESK_SOURCE_DIR) + "/" + relative); }

// `text` with its one `from` replaced by `to`; empty when it has not exactly one.
std::string replacedOnce(const std::string& text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    if (at == std::string::npos || text.find(from, at + 1) != std::string::npos) return {};
    return text.substr(0, at) + to + text.substr(at + from.size());
}

// The first indented block (four blanks) after the heading, without the indent.
std::string firstBlockAfter(const std::string& markdown, const std::string& heading) {
    std::istringstream lines(markdown.substr(std::min(markdown.find(heading), markdown.size())));
    std::string line, block;
    bool in = false;
    while (std::getline(lines, line)) {
        const bool indented = line.rfind("    ", 0) == 0;
        if (indented) {
            in = true;
            block += line.substr(4) + "\n";
        } else if (in && !line.empty()) {
            break;
        } else if (in) {
            block += "\n";
        }
    }
    return block;
}

// Every DOF of the nodes over the continued stage's columns against the
// columns of the run that went through from `offset` on.
void expectSameSteps(const StageResults& through, const StageResults& continued, int offset,
                     const std::vector<int>& nodes, int dofs) {
    ASSERT_EQ(through.steps(), offset + continued.steps());
    double peak = 0.0;
    for (int node : nodes)
        for (int dof = 0; dof < dofs; ++dof)
            for (int s = offset; s < through.steps(); ++s) peak = std::max(peak, std::fabs(through.displacement(node, dof, s)));
    ASSERT_GT(peak, 0.0);
    for (int node : nodes)
        for (int dof = 0; dof < dofs; ++dof)
            for (int s = 0; s < continued.steps(); ++s)
                EXPECT_NEAR(continued.displacement(node, dof, s), through.displacement(node, dof, offset + s), 1e-6 * peak)
                    << "node " << node << " dof " << dof << " column " << s;
}

}  // namespace

TEST(ContinueFromRestart, TheGuidesScriptGoesOnAsTheRunThatWentThrough) {
    const std::string record = readSource("examples/ground_acceleration.txt");
    const std::string first = readSource("examples/continue_run_1_shaking.zuv");
    const std::string second =
        firstBlockAfter(readSource("docs/guide.md"), "## 5. Continuing a run from a restart file");
    ASSERT_FALSE(record.empty() || first.empty());
    ASSERT_NE(second.find("restart model using file"), std::string::npos) << second;
    // The example that users run is the guide's script.
    const std::string example = readSource("examples/continue_run_2_from_restart.zuv");
    std::istringstream lines(second);
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(line.empty() || example.find(line) != std::string::npos) << "not in the example: " << line;
    const std::string path = "\"examples/ground_acceleration.txt\"", here = "\"ground_acceleration.txt\"";
    // The run that goes through: the first part's 60 steps are 120, nothing saved.
    std::string through = replacedOnce(first, "simulate 60 steps", "simulate 120 steps");
    through = replacedOnce(replacedOnce(through, "\nsave model;", "\n"), path, here);
    ASSERT_FALSE(through.empty());
    const std::vector<InputFile> files = {{"ground_acceleration.txt", record}};

    const VeskRun straight = runVesk("continue_guide_through", through, files);
    ASSERT_EQ(straight.status, 0) << straight.output;
    const VeskRun saving = runVesk("continue_guide", replacedOnce(first, path, here), files);
    ASSERT_EQ(saving.status, 0) << saving.output;
    // The second part reads the restart file the first one wrote.
    const std::string saved = "continued_shaking_at_time_0.6second_RESTART.vesk";
    const std::string bytes = readFile(saving.folder / saved);
    ASSERT_FALSE(bytes.empty()) << saving.output;
    const VeskRun continued = runVesk("continue_guide_second", replacedOnce(second, path, here),
                                      {{"ground_acceleration.txt", record}, {saved, bytes}});
    ASSERT_EQ(continued.status, 0) << continued.output;
    EXPECT_EQ(continued.output.find("WARNING: this run starts at"), std::string::npos) << continued.output;
    EXPECT_EQ(continued.output.find("no such motion"), std::string::npos) << continued.output;

    const StageResults a(straight.resultFile("continued", "shaking"));
    const StageResults b(continued.resultFile("continued", "shaking_continued"));
    ASSERT_TRUE(a.ok() && b.ok()) << continued.output;
    // Column 0 of the continued stage is the saved state at step 60.
    expectSameSteps(a, b, 60, {21, 17, 13, 9}, 3);
}

namespace {

// The column of examples/transient_brick.zuv (six bricks, 1 m x 1 m x 6 m,
// fixed at its base) under a top pressure that grows by 500 kPa a second and
// a sideways force on a top node that grows by 50 kN a second: a surface load
// on a linear series and a linear force history.
std::string rampedColumn() {
    std::ostringstream s;
    s << "model name \"ramp\";\nnew loading stage \"transient\";\n";
    for (int k = 0; k < 7; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
                s << "add node number " << 1 + i + 2 * j + 4 * k << " at (" << i << "*m, " << j << "*m, " << k
                  << "*m) with 3 dofs;\n";
    s << "add material number 1 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 elastic_modulus = 50*MPa "
         "poisson_ratio = 0.3;\n";
    for (int k = 1; k < 7; ++k) {
        const int n = 4 * k;
        s << "add element number " << k << " type 8NodeBrick with nodes (" << n + 4 << ", " << n + 3 << ", " << n + 1
          << ", " << n + 2 << ", " << n << ", " << n - 1 << ", " << n - 3 << ", " << n - 2 << ") use material number 1;\n";
    }
    for (int node = 1; node <= 4; ++node) s << "fix node number " << node << " dofs ux uy uz;\n";
    return s.str();
}

std::string rampedLoads(int first) {
    return "add load number " + std::to_string(first) +
           " to element number 6 type surface at nodes (28, 27, 25, 26) with magnitude -500*kPa;\n"
           "add load number " + std::to_string(first + 1) + " to node number 27 type linear Fx = 50*kN;\n";
}

std::string transientRun(int steps, const std::string& start) {
    return "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-3 maximum_iterations = 10;\n"
           "define algorithm Newton;\ndefine solver UMFPack;\n"
           "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
           "simulate " + std::to_string(steps) + " steps using transient algorithm time_step = 0.001*s" + start + ";\n";
}

}  // namespace

// Saved at 0.1 s, the loads come back held at what they reached (50 kPa,
// 5 kN); added again in a stage started at restart_time = 0.1 s they add the
// growth of their series since 0.1 s, and the column moves as the one that
// went through to 0.2 s (before, the stage added the whole 0.1 s of growth a
// second time: 74% too much at the top).
TEST(ContinueFromRestart, RampedLoadsAddedAgainGoOnAsBeforeAndAreNotCountedTwice) {
    const VeskRun straight = runVesk("continue_ramp_through", rampedColumn() + rampedLoads(1) + transientRun(200, "") + "bye;\n");
    ASSERT_EQ(straight.status, 0) << straight.output;
    const VeskRun saving =
        runVesk("continue_ramp", rampedColumn() + rampedLoads(1) + transientRun(100, "") + "save model;\nbye;\n");
    ASSERT_EQ(saving.status, 0) << saving.output;
    const std::string saved = "ramp_transient_at_time_0.1second_RESTART.vesk";
    const std::string bytes = readFile(saving.folder / saved);
    ASSERT_FALSE(bytes.empty()) << saving.output;
    const VeskRun continued = runVesk("continue_ramp_again",
                                      "restart model using file \"" + saved + "\";\nnew loading stage \"more\";\n" +
                                          rampedLoads(3) + transientRun(100, " restart_time = 0.1*s") + "bye;\n",
                                      {{saved, bytes}});
    ASSERT_EQ(continued.status, 0) << continued.output;
    const StageResults a(straight.resultFile("ramp", "transient")), b(continued.resultFile("ramp", "more"));
    ASSERT_TRUE(a.ok() && b.ok()) << continued.output;
    expectSameSteps(a, b, 100, {28, 27, 16}, 3);
}
