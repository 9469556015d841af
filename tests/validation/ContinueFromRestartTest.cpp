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

#include "SmallModels.h"
#include "StageResults.h"
#include "TiedShearCube.h"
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

// The column's self weight, given in its transient stage (growing with the
// time) and saved at 0.1 s, added again in the continuation: it goes on from
// its held copy, as the column that went through to 0.2 s, and the run is
// quiet of it (before, it was noted as added again and warned of as a
// weight given twice, "every force and stress of the weight is doubled").
TEST(ContinueFromRestart, ASelfWeightAddedAgainGoesOnQuietly) {
    const std::string weight = "add acceleration field No 1 ax = 0*m/s^2 ay = 0*m/s^2 az = -9.81*m/s^2;\n"
                               "add load No 1 to all elements type self_weight use acceleration field No 1;\n";
    const VeskRun straight = runVesk("continue_weight_through", rampedColumn() + weight + transientRun(200, "") + "bye;\n");
    ASSERT_EQ(straight.status, 0) << straight.output;
    const VeskRun saving =
        runVesk("continue_weight", rampedColumn() + weight + transientRun(100, "") + "save model;\nbye;\n");
    ASSERT_EQ(saving.status, 0) << saving.output;
    const std::string saved = "ramp_transient_at_time_0.1second_RESTART.vesk";
    const std::string bytes = readFile(saving.folder / saved);
    ASSERT_FALSE(bytes.empty()) << saving.output;
    const VeskRun continued = runVesk(
        "continue_weight_again",
        "restart model using file \"" + saved + "\";\nnew loading stage \"more\";\n"
            "add load No 3 to all elements type self_weight use acceleration field No 1;\n" +
            transientRun(100, " restart_time = 0.1*s") + "bye;\n",
        {{saved, bytes}});
    ASSERT_EQ(continued.status, 0) << continued.output;
    const std::string told = continued.output.substr(continued.output.find("Starting new stage: more"));
    for (const char* text : {"self weight twice", "load No 3", "Note:", "grew with the time"})
        EXPECT_EQ(told.find(text), std::string::npos) << text << "\n" << told;
    const StageResults a(straight.resultFile("ramp", "transient")), b(continued.resultFile("ramp", "more"));
    ASSERT_TRUE(a.ok() && b.ok()) << continued.output;
    expectSameSteps(a, b, 100, {28, 27, 16}, 3);
}

namespace {

// One brick of 1 m (rho = 3 kg/m^3, E = 1000 Pa, nu = 0) on a fixed base,
// its top held across and tied along z to node 1: an oscillator of k = E A /
// L = 1000 N/m and m = rho V / 3 = 1 kg (the top's share of the consistent
// mass), whose top a self weight under az = -1 m/s^2 (half of rho V) or a
// face pressure of 1.5 Pa pushes down by 1.5 N times the load's factor, the
// time in seconds.
std::string tiedBrick() {
    return small_models::tiedBrick("linear_elastic_isotropic_3d mass_density = 3*kg/m^3 elastic_modulus = 1000*Pa "
                                   "poisson_ratio = 0.0") +
           "add acceleration field No 1 ax = 0*m/s^2 ay = 0*m/s^2 az = -1*m/s^2;\n";
}

}  // namespace

// Held copies of a self weight or a face pressure on a ramp (the saving
// stage's 50 steps of 0.01 s), fewer or as many added again after the
// restart at 0.5 s: each goes on in one held copy (by number), a held copy
// that none takes stays at its value and is named once, and the loads given
// twice are counted as every copy that acts, held ones included, a held copy
// and the load that goes on from it as one (before, the held copy left over
// was silent, and of three held weights and two added again the warning
// counted two; and they were said to double the load and told to remove
// the load of this stage, where the held copy acts at 0.5, which left it at
// half its size). Each against Newmark's rule on the oscillator, the start
// solved again at 0.5 s, as a run that goes on after a change of its loads
// starts.
TEST(ContinueFromRestart, HeldCopiesOfWeightsAndPressuresLeftOverAreNamedAndCounted) {
    const double dt = 0.01, T = 0.5, k = 1000.0, m = 1.0, w = 1.5;
    const int n = 50;
    const std::string weight = " to all elements type self_weight use acceleration field No 1;\n";
    const std::string pressure = " to element No 1 type surface at nodes (1, 2, 3, 4) with magnitude -1.5*Pa;\n";
    const std::string run = "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-10 "
                            "maximum_iterations = 20;\ndefine algorithm Newton;\ndefine solver UMFPack;\n"
                            "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
                            "simulate 50 steps using transient algorithm time_step = 0.01*s";
    const std::string stops = " (on element 1) grew with the time, and no load of this stage goes on from it: the "
                              "restart file holds it at the value it reached, so it stops growing.";
    struct Case {
        const char* name;
        const std::string* load;
        int held, again;
        std::vector<std::string> told, notTold;
    } const cases[] = {
        {"two weights held, one added again", &weight, 2, 1,
         {"saved in a stage whose load No 2" + stops,
          "WARNING: element 1 carries self weight more than once, along the same direction: load No 2 of an earlier "
          "stage goes on acting, held at the factor it reached, 0.5, and load No 10 of this stage adds its own by its "
          "factor (load No 10 goes on from the held load No 1, one load with it), so the held copy adds 0.5 times the "
          "weight to what this stage gives. For one weight, remove the held copy (remove load No 2;), and load No 10 "
          "acts alone; removing this stage's load instead (remove load No 10; remove load No 1;) leaves the held copy "
          "alone, at 0.5 times the weight."},
         {"load No 1 (on"}},
        {"three weights held, two added again", &weight, 3, 2,
         {"saved in a stage whose load No 3" + stops,
          "WARNING: element 1 carries self weight more than once, along the same direction: load No 3 of an earlier "
          "stage goes on acting, held at the factor it reached, 0.5, and loads No 10 and 11 of this stage add theirs, "
          "each by its factor (load No 10 goes on from the held load No 1, and load No 11 from the held load No 2, "
          "each one load with it), so the held copy adds 0.5 times the weight to what this stage gives.",
          "For one weight, remove the held copy (remove load No 3;) and all of this stage's but the first (remove "
          "load No 11; remove load No 2;), and load No 10 acts alone"},
         {"load No 1 (on", "load No 2 (on", "self weight twice", "3 times"}},
        {"two weights held, both added again", &weight, 2, 2,
         {"WARNING: element 1 carries self weight twice: load No 10 and load No 11 each put its weight on it",
          "remove the second (remove load No 11; remove load No 2;)."},
         {"grew with the time", "3 times"}},
        {"three pressures held, two added again", &pressure, 3, 2,
         {"saved in a stage whose load No 3" + stops,
          "WARNING: loads No 3, 10 and 11 put the same pressure on the same face of element 1 (the face of nodes 1, 2, "
          "3 and 4) in this stage and before it: load No 3 of an earlier stage goes on acting, held at the factor it "
          "reached, 0.5, and loads No 10 and 11 of this stage add theirs, each by its factor (load No 10 goes on from "
          "the held load No 1, and load No 11 from the held load No 2, each one load with it), so the held copy adds "
          "0.5 times the pressure to what this stage gives."},
         {"load No 1 (on", "load No 2 (on", "load No 10 and load No 11 put"}},
        // The held pressure left over and the one of this stage act as two,
        // as the weights do (before, this went unwarned).
        {"two pressures held, one added again", &pressure, 2, 1,
         {"saved in a stage whose load No 2" + stops,
          "WARNING: load No 2 and load No 10 put the same pressure on the same face of element 1 (the face of nodes 1, "
          "2, 3 and 4) in this stage and before it: load No 2 of an earlier stage goes on acting, held at the factor "
          "it reached, 0.5, and load No 10 of this stage adds its own by its factor (load No 10 goes on from the held "
          "load No 1, one load with it), so the held copy adds 0.5 times the pressure to what this stage gives. For "
          "one pressure, remove the held copy (remove load No 2;), and load No 10 acts alone; removing this stage's "
          "load instead (remove load No 10; remove load No 1;) leaves the held copy alone, at 0.5 times the "
          "pressure."},
         {"load No 1 (on", "3 times"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string held, again;
        for (int i = 0; i < c.held; ++i) held += "add load No " + std::to_string(1 + i) + *c.load;
        for (int i = 0; i < c.again; ++i) again += "add load No " + std::to_string(10 + i) + *c.load;
        const VeskRun saving =
            runVesk("held_copies_saving", tiedBrick() + "new loading stage \"s\";\n" + held + run + ";\nsave model;\nbye;\n");
        ASSERT_EQ(saving.status, 0) << saving.output;
        const std::string file = "w_s_at_time_0.5second_RESTART.vesk";
        const std::string bytes = readFile(saving.folder / file);
        ASSERT_FALSE(bytes.empty()) << saving.output;
        const VeskRun continued =
            runVesk("held_copies_continued",
                    "restart model using file \"" + file + "\";\nnew loading stage \"t\";\n" + again + run +
                        " restart_time = 0.5*s;\nbye;\n",
                    {{file, bytes}});
        ASSERT_EQ(continued.status, 0) << continued.output;
        const std::string told = continued.output.substr(continued.output.find("Starting new stage: t"));
        for (const std::string& text : c.told) EXPECT_NE(told.find(text), std::string::npos) << text << "\n" << told;
        for (const std::string& text : c.notTold) EXPECT_EQ(told.find(text), std::string::npos) << text << "\n" << told;
        // The force on the top: every held copy grows until 0.5 s; then those
        // taken go on growing, those left over stay at w T, and a copy beyond
        // the held ones acts by its own factor.
        const int taken = std::min(c.held, c.again);
        auto force = [&](double t) {
            return t <= T + 1e-12 ? c.held * w * t : taken * w * t + (c.held - taken) * w * T + (c.again - taken) * w * t;
        };
        double u = 0.0, v = 0.0, a = 0.0;
        std::vector<double> own{0.0};
        for (int s = 1; s <= 2 * n; ++s) {
            if (s == n + 1) a = (force(T + 1e-9) - k * u) / m;
            const double t = s * dt, c1 = 4.0 / (dt * dt);
            const double next = (force(t) + m * (c1 * u + 4.0 / dt * v + a)) / (k + m * c1);
            const double an = c1 * (next - u) - 4.0 / dt * v - a;
            v += dt / 2.0 * (a + an);
            u = next;
            a = an;
            own.push_back(u);
        }
        const StageResults r(continued.resultFile("w", "t"));
        ASSERT_TRUE(r.ok()) << continued.output;
        ASSERT_EQ(r.steps(), n + 1);
        const double peak = std::fabs(own.back());
        for (int s = 0; s <= n; ++s)
            EXPECT_NEAR(-r.displacement(1, 2, s), own[n + s], 1e-6 * peak) << "column " << s;
    }
}

// Two loads given alike on the ramp (saved at 0.5 s), added again after the
// restart (each going on from its own held copy), run 10 steps and saved at
// 0.6 s, then added again once more after that file (or in a next stage of
// the same run, from 0.6 s): each goes on from the pieces of one load, its
// held copy and the load that went on from it, and the oscillator follows
// the ramp of both, as the run that went through (and Newmark's rule on the
// force 2 w t). Before, the file did not keep which held copy a load took:
// the first load added again took all four pieces, the second acted by its
// whole factor beside them, and the top swung about 0.9 mm off (the step 2 w
// 0.6 - 2 w 0.5 put on at 0.6 s); in the same run the held loads of two
// stages were taken alike. For self weights, face pressures and forces of
// type linear on the top.
TEST(ContinueFromRestart, PiecesOfALoadAddedAgainTwiceStayOneLoadThroughARestartFile) {
    const double dt = 0.01, k = 1000.0, m = 1.0, w = 1.5;
    const std::string run = "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-10 "
                            "maximum_iterations = 20;\ndefine algorithm Newton;\ndefine solver UMFPack;\n"
                            "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n";
    auto steps = [&](int n, const char* start) {
        return run + "simulate " + std::to_string(n) + " steps using transient algorithm time_step = 0.01*s" + start +
               ";\n";
    };
    struct Case {
        const char* name;
        std::string load;
        const char* twice;  // the warning of the load given twice in the last stage, if any
    } const cases[] = {
        {"self weights", " to all elements type self_weight use acceleration field No 1;\n",
         "WARNING: element 1 carries self weight twice: load No 20 and load No 21 each put its weight on it, along "
         "the same direction (both in this stage; load No 20 goes on from the held loads No 1 and 10, and load No 21 "
         "from the held loads No 2 and 11, each one load with them)"},
        {"face pressures", " to element No 1 type surface at nodes (1, 2, 3, 4) with magnitude -1.5*Pa;\n",
         "WARNING: load No 20 and load No 21 put the same pressure on the same face of element 1 (the face of nodes 1, "
         "2, 3 and 4) in this stage (load No 20 goes on from the held loads No 1 and 10, and load No 21 from the held "
         "loads No 2 and 11, each one load with them)"},
        {"forces of type linear", " to node No 1 type linear Fz = -1.5*N;\n", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto loads = [&](int first) {
            return "add load No " + std::to_string(first) + c.load + "add load No " + std::to_string(first + 1) + c.load;
        };
        const VeskRun saving =
            runVesk("pieces_saving", tiedBrick() + "new loading stage \"s\";\n" + loads(1) + steps(50, "") + "save model;\nbye;\n");
        ASSERT_EQ(saving.status, 0) << saving.output;
        const std::string first = "w_s_at_time_0.5second_RESTART.vesk";
        const std::string firstBytes = readFile(saving.folder / first);
        ASSERT_FALSE(firstBytes.empty()) << saving.output;
        const std::string again = "restart model using file \"" + first + "\";\nnew loading stage \"t\";\n" + loads(10);
        const VeskRun through = runVesk("pieces_through", again + steps(50, " restart_time = 0.5*s") + "bye;\n",
                                        {{first, firstBytes}});
        ASSERT_EQ(through.status, 0) << through.output;
        const VeskRun split = runVesk("pieces_split", again + steps(10, " restart_time = 0.5*s") + "save model;\nbye;\n",
                                      {{first, firstBytes}});
        ASSERT_EQ(split.status, 0) << split.output;
        const std::string second = "w_t_at_time_0.6second_RESTART.vesk";
        const std::string secondBytes = readFile(split.folder / second);
        ASSERT_FALSE(secondBytes.empty()) << split.output;
        // The held copies are kept in a section of their own, written only
        // where a load went on from one (files without are as before).
        EXPECT_EQ(firstBytes.find("HELDCOPY"), std::string::npos);
        EXPECT_NE(secondBytes.find("HELDCOPY"), std::string::npos);
        const std::string last = "new loading stage \"u\";\n" + loads(20) + steps(40, " restart_time = 0.6*s") + "bye;\n";
        const VeskRun fromFile =
            runVesk("pieces_from_file", "restart model using file \"" + second + "\";\n" + last, {{second, secondBytes}});
        const VeskRun sameRun = runVesk("pieces_same_run", again + steps(10, " restart_time = 0.5*s") + last,
                                        {{first, firstBytes}});
        // Newmark's rule on m u'' + k u = 2 w t from rest, the start solved
        // again at each stage's start.
        std::vector<double> own{0.0};
        double u = 0.0, v = 0.0, a = 0.0;
        for (int s = 1; s <= 100; ++s) {
            if (s == 51 || s == 61) a = (2.0 * w * (s - 1) * dt - k * u) / m;
            const double t = s * dt, c1 = 4.0 / (dt * dt);
            const double next = (2.0 * w * t + m * (c1 * u + 4.0 / dt * v + a)) / (k + m * c1);
            const double an = c1 * (next - u) - 4.0 / dt * v - a;
            v += dt / 2.0 * (a + an);
            u = next;
            a = an;
            own.push_back(u);
        }
        const StageResults straight(through.resultFile("w", "t"));
        ASSERT_TRUE(straight.ok()) << through.output;
        for (const VeskRun* r : {&fromFile, &sameRun}) {
            SCOPED_TRACE(r == &fromFile ? "from the file saved at 0.6 s" : "in a next stage of the same run");
            ASSERT_EQ(r->status, 0) << r->output;
            const std::string told = r->output.substr(r->output.find("Starting new stage: u"));
            for (const char* wrong : {"loads what the held", "stops growing", "is a load of its own", "acts twice"})
                EXPECT_EQ(told.find(wrong), std::string::npos) << wrong << "\n" << told;
            if (c.twice != nullptr) { EXPECT_NE(told.find(c.twice), std::string::npos) << told; }
            const StageResults continued(r->resultFile("w", "u"));
            ASSERT_TRUE(continued.ok()) << r->output;
            expectSameSteps(straight, continued, 10, {1, 2, 3, 4}, 3);
            ASSERT_EQ(continued.steps(), 41);
            for (int s = 0; s <= 40; ++s)
                EXPECT_NEAR(-continued.displacement(1, 2, s), own[60 + s], 1e-6 * own.back()) << "column " << s;
        }
    }
}

namespace {

// Newmark's average acceleration on the tied brick's oscillator (m = 1 kg,
// k = 1000 N/m) from rest at t = 0 in steps of dt, under the force f(t) on
// the top, the acceleration solved again from the force at the start of
// each stage (every `stage` steps), as a run that begins a stage does: u at
// every step, u(0) first.
std::vector<double> tiedBrickNewmark(double (*f)(double), int steps, int stage, double dt) {
    const double k = 1000.0, m = 1.0, c1 = 4.0 / (dt * dt);
    std::vector<double> own{0.0};
    double u = 0.0, v = 0.0, a = 0.0;
    for (int s = 1; s <= steps; ++s) {
        // The force just after the stage's start time.
        if ((s - 1) % stage == 0) a = (f((s - 1) * dt + 1e-9) - k * u) / m;
        const double next = (f(s * dt) + m * (c1 * u + 4.0 / dt * v + a)) / (k + m * c1);
        const double an = c1 * (next - u) - 4.0 / dt * v - a;
        v += dt / 2.0 * (a + an);
        u = next;
        a = an;
        own.push_back(u);
    }
    return own;
}

// The folder's restart file of stage `stage` of model "w", its name and bytes.
InputFile restartFileOf(const VeskRun& run, const std::string& stage) {
    for (const auto& entry : std::filesystem::directory_iterator(run.folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("w_" + stage + "_at_time_", 0) == 0 && name.find("_RESTART.vesk") != std::string::npos)
            return {name, readFile(entry.path())};
    }
    return {};
}

}  // namespace

// The recursion above against the closed form of the undamped oscillator
// under the ramp w t from rest, u = (w / k) (t - sin(omega t) / omega): at a
// step small beside the period (2 pi / omega = 0.199 s) it follows it.
TEST(ContinueFromRestart, TheTiedBricksNewmarkRecursionFollowsTheClosedFormOfARamp) {
    const double dt = 1e-4, w = 1.5, k = 1000.0, omega = std::sqrt(k / 1.0);
    const std::vector<double> own = tiedBrickNewmark([](double t) { return 1.5 * t; }, 4000, 1000, dt);
    double peak = 0.0;
    for (int s = 0; s <= 4000; ++s) {
        const double t = s * dt, exact = w / k * (t - std::sin(omega * t) / omega);
        peak = std::max(peak, std::fabs(exact));
        EXPECT_NEAR(own[static_cast<std::size_t>(s)], exact, 1e-6 * 6e-4) << "step " << s;
    }
    EXPECT_GT(peak, 5e-4);
}

// Two statements given alike (or one) in a first transient stage of 0.1 s
// and added again, or not, in stages after it, each begun at restart_time =
// the time the one before ended: each load added again goes on from the
// held copies of one statement (its held copy and the loads that went on
// from it, stage after stage), one chain each for loads given alike, in
// every way a run goes from one stage to the next: in one run, in one run
// that saves a restart file after each stage, and in a run per stage that
// reads the file the one before saved. For self weights, face pressures,
// forces of type linear and forces on a record of the time, each against
// Newmark's rule on the oscillator under the force the rule gives. Before,
// where a stage between added nothing again, the first load added again
// after it went on from the held copies of both statements (they held
// together the value its series had at the stage's start) and the second
// acted by its whole factor beside them: 2 w (T + t) in place of 2 w T plus
// the growth (about a quarter too much at the end, with no word).
TEST(ContinueFromRestart, EachLoadAddedAgainGoesOnFromTheHeldCopiesOfOneStatement) {
    const double dt = 0.01;
    const int perStage = 10;
    std::string ramp;
    for (int i = 0; i < 100; ++i) ramp += std::to_string(0.01 * i) + "\n";
    const std::vector<InputFile> record = {{"ramp.txt", ramp}};
    const std::string run = "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-10 "
                            "maximum_iterations = 20;\ndefine algorithm Newton;\ndefine solver UMFPack;\n"
                            "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n";
    struct Class {
        const char* name;
        const char* load;
        // How the second load of a stage given once before, a load of its
        // own beside the one that goes on, is told of.
        const char* beyond;
    } const classes[] = {
        {"self weights", " to all elements type self_weight use acceleration field No 1;\n",
         "load No 3 and load No 4 each put its weight on it, along the same direction (both in this stage; load No 3 "
         "goes on from the held load No 1, one load with it), so every force and stress of the weight is doubled"},
        {"face pressures", " to element No 1 type surface at nodes (1, 2, 3, 4) with magnitude -1.5*Pa;\n",
         "in this stage (load No 3 goes on from the held load No 1, one load with it), so the face carries it twice"},
        {"forces of type linear", " to node No 1 type linear Fz = -1.5*N;\n",
         "load No 4 (a force on node 1 along uz) loads what the held load No 1 loads, and load No 3 of this stage "
         "goes on from it already: load No 4 is a load of its own beside them"},
        {"forces on a record of the time",
         " to node No 1 type path_series Fz = -1.5*N time_step = 0.01*s series_file = \"ramp.txt\";\n",
         "load No 4 (a force on node 1 along uz) loads what the held load No 1 loads, and load No 3 of this stage "
         "goes on from it already: load No 4 is a load of its own beside them"},
    };
    // The force on the top (w = 1.5 N a second for each load): the stages
    // begin at 0, 0.1, 0.2 and 0.3 s. Where a load goes on from held copies
    // that a stage between held, the held value it goes on from is less than
    // its series' value at the start, which the run tells (`told`, in the
    // last stage).
    struct Sequence {
        const char* name;
        std::vector<std::vector<int>> stages;  // the loads each stage adds
        double (*force)(double);
        std::vector<std::string> told;
        bool beyond;  // stage 2 adds a load beyond the held ones
    } const sequences[] = {
        // 5 goes on from 1 and 3, 6 from 2 and 4; the stage between held them.
        {"two alike, added again, a stage without them, added again", {{1, 2}, {3, 4}, {}, {5, 6}},
         [](double t) { return t <= 0.2 + 1e-12 ? 3.0 * t : t <= 0.3 + 1e-12 ? 3.0 * 0.2 : 3.0 * (0.2 + t - 0.3); },
         {"WARNING: loads No 5 and 6 are taken to go on from held copies of themselves that hold other values than "
          "their series have at this stage's start, t = 0.3 s: each adds only the growth of its series since then, on "
          "what its held copies keep (load No 5 (",
          " the held loads No 1 and 3 hold, where its", " the held loads No 2 and 4 hold, where its",
          "(for load No 5: remove load No 1; remove load No 3; remove load No 2; remove load No 4; (then load No 6 "
          "of this stage acts at its whole value too); for load No 6: remove load No 2; remove load No 4;)."},
         false},
        // 5 goes on from 1, 6 from 2, each from the 0.1 s it holds.
        {"two alike, a stage without them, added again", {{1, 2}, {}, {5, 6}},
         [](double t) { return t <= 0.1 + 1e-12 ? 3.0 * t : t <= 0.2 + 1e-12 ? 3.0 * 0.1 : 3.0 * (0.1 + t - 0.2); },
         {"WARNING: loads No 5 and 6 are taken to go on from held copies of themselves",
          " the held load No 1 holds, where its", " the held load No 2 holds, where its",
          "(for load No 5: remove load No 1; remove load No 2; (then load No 6 of this stage acts at its whole value "
          "too); for load No 6: remove load No 2;)."},
         false},
        {"one, added again stage after stage", {{1}, {3}, {5}}, [](double t) { return 1.5 * t; }, {}, false},
        // 3 goes on from 1 and 2 stays held at 0.1 s; then 5 goes on from 1
        // and 3, and 6 from 2.
        {"two alike, one added again, then both", {{1, 2}, {3}, {5, 6}},
         [](double t) { return t <= 0.1 + 1e-12 ? 3.0 * t : t <= 0.2 + 1e-12 ? 1.5 * t + 0.15 : 1.5 * t + 1.5 * (t - 0.1); },
         {"loads what the held load No 2 loads, and is taken to go on from it"}, false},
        // 3 goes on from 1 and 4 acts by its whole factor, a load of its own
        // (told of); then 5 goes on from 1 and 3, and 6 from 4.
        {"one, added again twice, then twice again", {{1}, {3, 4}, {5, 6}},
         [](double t) { return t <= 0.1 + 1e-12 ? 1.5 * t : 3.0 * t; }, {}, true},
    };
    for (const Class& c : classes) {
        const std::string load = c.load;
        for (const Sequence& q : sequences) {
            SCOPED_TRACE(std::string(c.name) + ": " + q.name);
            const int n = static_cast<int>(q.stages.size());
            auto stage = [&](int i, bool save) {
                std::string text = "new loading stage \"s" + std::to_string(i + 1) + "\";\n";
                for (int tag : q.stages[static_cast<std::size_t>(i)]) text += "add load No " + std::to_string(tag) + load;
                text += run + "simulate " + std::to_string(perStage) + " steps using transient algorithm time_step = 0.01*s";
                if (i > 0) text += " restart_time = " + std::to_string(0.1 * i) + "*s";
                return text + ";\n" + (save ? "save model;\n" : "");
            };
            std::string through = tiedBrick(), saving = tiedBrick();
            for (int i = 0; i < n; ++i) {
                through += stage(i, false);
                saving += stage(i, true);
            }
            std::vector<VeskRun> runs = {runVesk("chains_one_run", through + "bye;\n", record),
                                         runVesk("chains_one_run_saving", saving + "bye;\n", record)};
            // A run per stage, each from the file the one before saved.
            std::vector<VeskRun> perStageRuns;
            for (int i = 0; i < n; ++i) {
                std::vector<InputFile> files = record;
                std::string script = tiedBrick();
                if (i > 0) {
                    const InputFile file = restartFileOf(perStageRuns.back(), "s" + std::to_string(i));
                    ASSERT_FALSE(file.second.empty()) << perStageRuns.back().output;
                    files.push_back(file);
                    script = "restart model using file \"" + file.first + "\";\n";
                }
                perStageRuns.push_back(runVesk("chains_stage_" + std::to_string(i + 1), script + stage(i, true) + "bye;\n", files));
                ASSERT_EQ(perStageRuns.back().status, 0) << perStageRuns.back().output;
            }
            const std::vector<double> own = tiedBrickNewmark(q.force, n * perStage, perStage, dt);
            const double peak = std::fabs(own.back());
            const char* const ways[] = {"in one run", "in one run saving each stage", "a run per stage"};
            for (int way = 0; way < 3; ++way) {
                SCOPED_TRACE(ways[way]);
                const VeskRun* last = way < 2 ? &runs[static_cast<std::size_t>(way)] : &perStageRuns.back();
                ASSERT_EQ(last->status, 0) << last->output;
                const std::string lastStage = "Starting new stage: s" + std::to_string(n);
                const std::string told = last->output.substr(std::min(last->output.find(lastStage), last->output.size()));
                for (const std::string& text : q.told) EXPECT_NE(told.find(text), std::string::npos) << text << "\n" << told;
                if (q.told.empty()) { EXPECT_EQ(told.find("taken to go on"), std::string::npos) << told; }
                // One warning for the loads that go on from held values.
                if (!q.told.empty()) { EXPECT_EQ(told.find("taken to go on", told.find("taken to go on") + 1), std::string::npos) << told; }
                // (Two loads given alike and added again are warned of as
                // given twice, where the check counts them: true.)
                for (const char* wrong : {"of its own", "of their own", "more than once", "stops growing"})
                    EXPECT_EQ(told.find(wrong), std::string::npos) << wrong << "\n" << told;
                // The second stage's load beyond the held one is told of there.
                const VeskRun& second = way < 2 ? *last : perStageRuns[1];
                const std::string secondTold = second.output.substr(
                    std::min(second.output.find("Starting new stage: s2"), second.output.size()));
                EXPECT_EQ(secondTold.substr(0, secondTold.find("Starting new stage: s3")).find(c.beyond) != std::string::npos,
                          q.beyond) << secondTold;
                for (int i = 0; i < n; ++i) {
                    const VeskRun& r = way < 2 ? runs[static_cast<std::size_t>(way)] : perStageRuns[static_cast<std::size_t>(i)];
                    const StageResults results(r.resultFile("w", "s" + std::to_string(i + 1)));
                    ASSERT_TRUE(results.ok()) << r.output;
                    ASSERT_EQ(results.steps(), perStage + 1);
                    for (int s = 0; s <= perStage; ++s)
                        EXPECT_NEAR(-results.displacement(1, 2, s), own[static_cast<std::size_t>(i * perStage + s)], 1e-6 * peak)
                            << "stage " << i + 1 << ", column " << s;
                }
            }
        }
    }
}

// The advice of the warning of a load added again that goes on from a held
// value other than its series' is what the removals it names do, and a held
// load at the value 0 is not gone on from. Two forces of type linear alike
// (w = 1.5 N a second each) in a stage of 0.1 s, a stage that holds them, and
// one added again at 0.2 s: it goes on from load No 1, and removing load No 1
// alone hands it on to load No 2, so the advice that has it act at its whole
// value removes both. A force added after its stage's run is held at 0 and
// the force given again beside it acts by its whole value (1.5 t from 0.04 s,
// before: 1.5 (t - 0.04)). Each against Newmark's rule on the tied brick.
TEST(ContinueFromRestart, TheRemovalsAHeldValueWarningAdvisesDoWhatItSays) {
    const double dt = 0.01;
    const std::string run = "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-10 "
                            "maximum_iterations = 20;\ndefine algorithm Newton;\ndefine solver UMFPack;\n"
                            "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n";
    const std::string force = " to node No 1 type linear Fz = -1.5*N;\n";
    const std::string weight = " to all elements type self_weight use acceleration field No 1;\n";
    auto simulate = [&](int steps, double from) {
        return run + "simulate " + std::to_string(steps) + " steps using transient algorithm time_step = 0.01*s" +
               (from > 0.0 ? " restart_time = " + std::to_string(from) + "*s" : std::string()) + ";\n";
    };
    const std::string twoHeld = "new loading stage \"s1\";\nadd load No 1" + force + "add load No 2" + force +
                                simulate(10, 0.0) + "new loading stage \"s2\";\n" + simulate(10, 0.1) +
                                "new loading stage \"s3\";\n";
    struct Case {
        const char* name;
        std::string script;
        int steps, perStage;
        double (*force)(double);
        std::vector<std::string> told;
        bool quiet;  // no load is taken to go on from another value
        const char* last = "s3";  // the stage checked: the last
    } const cases[] = {
        {"as given", twoHeld + "add load No 5" + force + simulate(10, 0.2), 30, 10,
         [](double t) { return t <= 0.1 + 1e-12 ? 3.0 * t : t <= 0.2 + 1e-12 ? 0.3 : 0.3 + 1.5 * (t - 0.2); },
         {"while load No 1 holds -0.15 N. To have it act at its whole value in place of loads No 1 and 2, remove "
          "them before the run (remove load No 1; remove load No 2;) (load No 1 removed alone would hand it on to the "
          "held load No 2 alike it); as given, it goes on from the -0.15 N it holds."},
         false},
        {"the advice followed", twoHeld + "remove load No 1;\nremove load No 2;\nadd load No 5" + force + simulate(10, 0.2),
         30, 10, [](double t) { return t <= 0.1 + 1e-12 ? 3.0 * t : t <= 0.2 + 1e-12 ? 0.3 : 1.5 * t; }, {}, true},
        {"load No 1 removed alone", twoHeld + "remove load No 1;\nadd load No 5" + force + simulate(10, 0.2), 30, 10,
         [](double t) { return t <= 0.1 + 1e-12 ? 3.0 * t : t <= 0.2 + 1e-12 ? 0.3 : 0.15 + 1.5 * (t - 0.2); },
         {"loads what the held load No 2 loads, and is taken to go on from it", "in place of load No 2, remove it "
          "before the run (remove load No 2;); as given"},
         false},
        {"held at 0", "new loading stage \"s1\";\n" + simulate(4, 0.0) + "add load No 1" + force +
                          "new loading stage \"s2\";\nadd load No 5" + force + simulate(6, 0.04),
         10, 4, [](double t) { return t <= 0.04 + 1e-12 ? 0.0 : 1.5 * t; }, {}, true, "s2"},
        // Two self weights over one held at 0, each by its whole value, the
        // weight given twice told (before, the check of weights given twice
        // failed the run on the held copy it leaves out: "map::at").
        {"two weights over one held at 0", "new loading stage \"s1\";\n" + simulate(4, 0.0) + "add load No 1" + weight +
                          "new loading stage \"s2\";\nadd load No 5" + weight + "add load No 6" + weight + simulate(6, 0.04),
         10, 4, [](double t) { return t <= 0.04 + 1e-12 ? 0.0 : 3.0 * t; }, {"carries self weight twice"}, true, "s2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VeskRun r = runVesk("held_value_advice", tiedBrick() + c.script + "bye;\n");
        ASSERT_EQ(r.status, 0) << r.output;
        for (const std::string& text : c.told) EXPECT_NE(r.output.find(text), std::string::npos) << text << "\n" << r.output;
        if (c.quiet) { EXPECT_EQ(r.output.find("taken to go on"), std::string::npos) << r.output; }
        // The recursion solves the acceleration again at each stage's start,
        // as the run does; stages of unequal length are cut at the first.
        const std::vector<double> own = tiedBrickNewmark(c.force, c.steps, c.perStage, dt);
        double peak = 0.0;
        for (double u : own) peak = std::max(peak, std::fabs(u));
        const StageResults results(r.resultFile("w", c.last));
        ASSERT_TRUE(results.ok()) << r.output;
        const int first = c.steps - (results.steps() - 1);
        for (int s = 0; s < results.steps(); ++s)
            EXPECT_NEAR(-results.displacement(1, 2, s), own[static_cast<std::size_t>(first + s)], 1e-6 * peak)
                << "column " << s;
    }
    // The load held at 0 read back from a restart file and given again acts
    // by its whole value without a word (before, the run said it was saved
    // growing and that no load of the stage went on from it).
    const VeskRun saving = runVesk("held_value_advice_saving", tiedBrick() + "new loading stage \"s1\";\n" +
                                                                  simulate(4, 0.0) + "add load No 1" + force + "save model;\nbye;\n");
    const InputFile file = restartFileOf(saving, "s1");
    ASSERT_FALSE(file.second.empty()) << saving.output;
    const VeskRun read = runVesk("held_value_advice_read",
                                 "restart model using file \"" + file.first + "\";\nnew loading stage \"s2\";\nadd load No 5" +
                                     force + simulate(6, 0.04) + "bye;\n",
                                 {file});
    ASSERT_EQ(read.status, 0) << read.output;
    for (const char* wrong : {"taken to go on", "stops growing"})
        EXPECT_EQ(read.output.find(wrong), std::string::npos) << wrong << "\n" << read.output;
    // Not given again, it is not named as a load that grew and stops
    // growing: no run applied it (before, the run said so and advised adding
    // it again to go on growing).
    const VeskRun notGiven = runVesk("held_value_advice_not_given",
                                     "restart model using file \"" + file.first + "\";\nnew loading stage \"s2\";\n" +
                                         simulate(6, 0.04) + "bye;\n",
                                     {file});
    ASSERT_EQ(notGiven.status, 0) << notGiven.output;
    EXPECT_EQ(notGiven.output.find("stops growing"), std::string::npos) << notGiven.output;
    const std::vector<double> own = tiedBrickNewmark([](double t) { return t <= 0.04 + 1e-12 ? 0.0 : 1.5 * t; }, 10, 4, dt);
    const StageResults results(read.resultFile("w", "s2"));
    ASSERT_TRUE(results.ok()) << read.output;
    for (int s = 0; s < results.steps(); ++s)
        EXPECT_NEAR(-results.displacement(1, 2, s), own[static_cast<std::size_t>(4 + s)], 1e-6 * std::fabs(own.back()))
            << "column " << s;
}

// A load that went on from a held copy of itself is one load with it: remove
// load given either number takes both, says so, and the other's removal that
// follows is quiet (before, either removal left the other piece acting, 0.15
// N of the load, without a word). The force of type linear in a stage of
// 0.1 s, added again at restart_time = 0.1 s, then removed at 0.2 s: 0 after
// it, against Newmark's rule on the tied brick.
TEST(ContinueFromRestart, ALoadThatWentOnFromAHeldCopyIsRemovedWhole) {
    const std::string run = "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-10 "
                            "maximum_iterations = 20;\ndefine algorithm Newton;\ndefine solver UMFPack;\n"
                            "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n";
    const std::string force = " to node No 1 type linear Fz = -1.5*N;\n";
    // The three stages, the third with the removals, then `end`.
    const auto script = [&](const std::string& removals, const std::string& end) {
        return tiedBrick() + "new loading stage \"s1\";\nadd load No 1" + force + run +
               "simulate 10 steps using transient algorithm time_step = 0.01*s;\nnew loading stage \"s2\";\nadd load No 2" +
               force + run + "simulate 10 steps using transient algorithm time_step = 0.01*s restart_time = 0.1*s;\n"
               "new loading stage \"s3\";\n" + removals + run +
               "simulate 10 steps using transient algorithm time_step = 0.01*s restart_time = 0.2*s;\n" + end + "bye;\n";
    };
    // The brick's stage against Newmark's rule of the load removed at 0.2 s,
    // from the own recursion's step `first` on.
    const std::vector<double> own =
        tiedBrickNewmark([](double t) { return t <= 0.2 + 1e-12 ? 1.5 * t : 0.0; }, 40, 10, 0.01);
    double peak = 0.0;
    for (double u : own) peak = std::max(peak, std::fabs(u));
    const auto followsTheRule = [&](const VeskRun& r, const std::string& stage, std::size_t first) {
        const StageResults results(r.resultFile("w", stage));
        ASSERT_TRUE(results.ok()) << r.output;
        for (int s = 0; s <= 10; ++s)
            EXPECT_NEAR(-results.displacement(1, 2, s), own[first + static_cast<std::size_t>(s)], 1e-6 * peak)
                << "column " << s;
    };
    for (const char* removals : {"remove load No 2;\nremove load No 1;\n", "remove load No 1;\n"}) {
        SCOPED_TRACE(removals);
        const VeskRun r = runVesk("removed_whole", script(removals, ""));
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find("are one load (a load added again that went on from held copies of itself): they are "
                                "removed together."),
                  std::string::npos)
            << r.output;
        followsTheRule(r, "s3", 20);
    }
    // The same across a restart file written after the first removal: the
    // model read back knows load No 2 went with load No 1, and its removal
    // is the note again (before, an error, status 1, where the one run took
    // it quietly), the brick going on with no load.
    const VeskRun saved = runVesk("removed_whole_saved", script("remove load No 1;\n", "save model;\n"));
    ASSERT_EQ(saved.status, 0) << saved.output;
    const InputFile file = restartFileOf(saved, "s3");
    ASSERT_FALSE(file.second.empty()) << saved.output;
    const VeskRun read = runVesk("removed_whole_read",
                                 "restart model using file \"" + file.first + "\";\nnew loading stage \"s4\";\n"
                                 "remove load No 2;\n" + run +
                                     "simulate 10 steps using transient algorithm time_step = 0.01*s restart_time = "
                                     "0.3*s;\nbye;\n",
                                 {file});
    ASSERT_EQ(read.status, 0) << read.output;
    EXPECT_NE(read.output.find("Note: load No 2 was removed already, with load No 1"), std::string::npos) << read.output;
    followsTheRule(read, "s4", 30);
}

// A self weight or face pressure carried on in time stage after stage (each
// stage a transient run from t = 0 that gives it again, the held copies at
// the factors they reached) is the load going on, as the run that went
// through: no stage warns of it as given more than once (before, the third
// stage did, counting the first two held copies as two loads), and a stage
// that goes on at restart_time from one that carried it on so is quiet too
// (it was told it goes on from the 0.3 its copies hold, its factor being
// 0.1). Against Newmark's rule of the ramp 1.5 t over the four stages.
TEST(ContinueFromRestart, ALoadCarriedOnInTimeStageAfterStageIsOneLoad) {
    const std::string run = "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-10 "
                            "maximum_iterations = 20;\ndefine algorithm Newton;\ndefine solver UMFPack;\n"
                            "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
                            "simulate 10 steps using transient algorithm time_step = 0.01*s;\n";
    const char* const loads[] = {" to all elements type self_weight use acceleration field No 1;\n",
                                 " to element No 1 type surface at nodes (1, 2, 3, 4) with magnitude -1.5*Pa;\n",
                                 " to node No 1 type linear Fz = -1.5*N;\n"};
    const std::vector<double> own = tiedBrickNewmark([](double t) { return 1.5 * t; }, 40, 10, 0.01);
    // Every stage from t = 0, or each second one going on at restart_time
    // = 0.1 s from the stage before (that one's end).
    for (const bool alternate : {false, true})
    for (const char* load : loads) {
        SCOPED_TRACE(std::string(load) + (alternate ? ", every second stage at restart_time" : ""));
        std::string script = tiedBrick();
        for (int i = 1; i <= 4; ++i) {
            std::string stage = run;
            if (alternate && i % 2 == 0) stage.insert(stage.find(";\n", stage.find("simulate")), " restart_time = 0.1*s");
            script += "new loading stage \"s" + std::to_string(i) + "\";\nadd load No " + std::to_string(i) + load + stage;
        }
        const VeskRun r = runVesk("carried_on_in_time", script + "bye;\n");
        ASSERT_EQ(r.status, 0) << r.output;
        // And a run per stage, each from the file the one before saved (a
        // force of type linear carried on was taken for a load of its own
        // there: the file's next stage said it stopped growing, and advised
        // adding it again, which doubled its growth).
        std::vector<VeskRun> perStage;
        for (int i = 1; i <= 4; ++i) {
            std::string stage = run;
            if (alternate && i % 2 == 0) stage.insert(stage.find(";\n", stage.find("simulate")), " restart_time = 0.1*s");
            stage = "new loading stage \"s" + std::to_string(i) + "\";\nadd load No " + std::to_string(i) + load + stage +
                    "save model;\nbye;\n";
            std::vector<InputFile> files;
            std::string head = tiedBrick();
            if (i > 1) {
                files.push_back(restartFileOf(perStage.back(), "s" + std::to_string(i - 1)));
                ASSERT_FALSE(files.back().second.empty()) << perStage.back().output;
                head = "restart model using file \"" + files.back().first + "\";\n";
            }
            perStage.push_back(runVesk("carried_on_in_time_" + std::to_string(i), head + stage, files));
            ASSERT_EQ(perStage.back().status, 0) << perStage.back().output;
        }
        for (const VeskRun* way : std::vector<const VeskRun*>{&r, &perStage[0], &perStage[1], &perStage[2], &perStage[3]})
            for (const char* wrong : {"more than once", "twice", "the same pressure on the same face", "taken to go on",
                                      "stops growing"})
                EXPECT_EQ(way->output.find(wrong), std::string::npos) << wrong << "\n" << way->output;
        for (int i = 0; i < 4; ++i) {
            const StageResults fromFile(perStage[static_cast<std::size_t>(i)].resultFile("w", "s" + std::to_string(i + 1)));
            ASSERT_TRUE(fromFile.ok());
            for (int s = 0; s <= 10; ++s)
                EXPECT_NEAR(-fromFile.displacement(1, 2, s), own[static_cast<std::size_t>(10 * i + s)], 1e-6 * std::fabs(own.back()))
                    << "from the file, stage " << i + 1 << ", column " << s;
            const StageResults results(r.resultFile("w", "s" + std::to_string(i + 1)));
            ASSERT_TRUE(results.ok()) << r.output;
            for (int s = 0; s <= 10; ++s)
                EXPECT_NEAR(-results.displacement(1, 2, s), own[static_cast<std::size_t>(10 * i + s)], 1e-6 * std::fabs(own.back()))
                    << "stage " << i + 1 << ", column " << s;
        }
    }
}

// A self weight or face pressure of a transient stage (its factor follows
// the time: 0.1 at its end) held by the next stage, which gives it again.
// The held copy acts at 0.1, not at its whole size: a static stage after it
// carries 1.1 times the load (u = 1.1 w / k), which the warning tells with
// the held factor and the removals that leave one load, each of them doing
// what it says (the held copy removed: w / k; the new one: 0.1 w / k).
// Before, it said the load was doubled and told to remove the new one,
// which left a tenth of it. A transient stage from t = 0 after it is the load
// going on in time (0.1 + t, as the run that went through), without a word;
// a held copy of a static stage (at its whole size) given again in a
// transient stage is still the load given twice; one held at 0 (added after
// its stage's run) and given again acts once and is not counted.
TEST(ContinueFromRestart, AHeldCopyBelowItsWholeSizeGivenAgainIsToldAtTheFactorItReached) {
    const double w = 1.5, k = 1000.0;
    const std::string transient = "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-10 "
                                  "maximum_iterations = 20;\ndefine algorithm Newton;\ndefine solver UMFPack;\n"
                                  "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
                                  "simulate 10 steps using transient algorithm time_step = 0.01*s;\n";
    const std::string statics = "define load factor increment 1;\ndefine algorithm With_no_convergence_check;\n"
                                "define solver UMFPack;\nsimulate 1 steps using static algorithm;\n";
    struct Class {
        const char* name;
        const char* load;
        const char* told;
    } const classes[] = {
        {"self weight", " to all elements type self_weight use acceleration field No 1;\n",
         "WARNING: element 1 carries self weight more than once, along the same direction: load No 1 of an earlier "
         "stage goes on acting, held at the factor it reached, 0.1, and load No 2 of this stage adds its own by its "
         "factor, so the held copy adds 0.1 times the weight to what this stage gives. For one weight, remove the "
         "held copy (remove load No 1;), and load No 2 acts alone; removing this stage's load instead (remove load "
         "No 2;) leaves the held copy alone, at 0.1 times the weight."},
        {"face pressure", " to element No 1 type surface at nodes (1, 2, 3, 4) with magnitude -1.5*Pa;\n",
         "WARNING: load No 1 and load No 2 put the same pressure on the same face of element 1 (the face of nodes 1, "
         "2, 3 and 4) in this stage and before it: load No 1 of an earlier stage goes on acting, held at the factor "
         "it reached, 0.1, and load No 2 of this stage adds its own by its factor, so the held copy adds 0.1 times "
         "the pressure to what this stage gives. For one pressure, remove the held copy (remove load No 1;), and "
         "load No 2 acts alone; removing this stage's load instead (remove load No 2;) leaves the held copy alone, "
         "at 0.1 times the pressure."},
    };
    for (const Class& c : classes) {
        SCOPED_TRACE(c.name);
        const std::string first = tiedBrick() + "new loading stage \"s\";\nadd load No 1" + c.load + transient +
                                  "new loading stage \"t\";\nadd load No 2" + c.load;
        struct Next {
            const char* name;
            std::string script;
            double top;  // the static top's settlement, u
            bool told;
        } const nexts[] = {
            {"a static stage", first + statics, 1.1 * w / k, true},
            {"the held copy removed", first + "remove load No 1;\n" + statics, w / k, false},
            {"the new load removed", first + "remove load No 2;\n" + statics, 0.1 * w / k, false},
        };
        for (const Next& next : nexts) {
            SCOPED_TRACE(next.name);
            const VeskRun r = runVesk("held_fraction", next.script + "bye;\n");
            ASSERT_EQ(r.status, 0) << r.output;
            const std::string told = r.output.substr(r.output.find("Starting new stage: t"));
            EXPECT_EQ(told.find(c.told) != std::string::npos, next.told) << told;
            for (const char* wrong : {"doubled", "twice"}) EXPECT_EQ(told.find(wrong), std::string::npos) << wrong << "\n" << told;
            const StageResults results(r.resultFile("w", "t"));
            ASSERT_TRUE(results.ok()) << r.output;
            EXPECT_NEAR(-results.displacement(1, 2), next.top, 1e-6 * w / k);
        }
        // A transient stage from t = 0: the held 0.1 and the new load's t
        // are the ramp going on, Newmark's rule on w t over the two stages;
        // in one run, and from the restart file of the first stage.
        const VeskRun saving = runVesk("held_fraction_saving", tiedBrick() + "new loading stage \"s\";\nadd load No 1" +
                                                                   c.load + transient + "save model;\nbye;\n");
        ASSERT_EQ(saving.status, 0) << saving.output;
        const InputFile file = restartFileOf(saving, "s");
        ASSERT_FALSE(file.second.empty()) << saving.output;
        const VeskRun inTime[] = {
            runVesk("held_fraction_in_time", first + transient + "bye;\n"),
            runVesk("held_fraction_in_time_from_file",
                    "restart model using file \"" + file.first + "\";\nnew loading stage \"t\";\nadd load No 2" + c.load +
                        transient + "bye;\n",
                    {file})};
        const std::vector<double> own = tiedBrickNewmark([](double t) { return 1.5 * t; }, 20, 10, 0.01);
        for (const VeskRun& r : inTime) {
            SCOPED_TRACE(&r == &inTime[0] ? "in one run" : "from the restart file");
            ASSERT_EQ(r.status, 0) << r.output;
            const std::string told = r.output.substr(r.output.find("Starting new stage: t"));
            for (const char* wrong : {"more than once", "twice", "same pressure"})
                EXPECT_EQ(told.find(wrong), std::string::npos) << wrong << "\n" << told;
            const StageResults results(r.resultFile("w", "t"));
            ASSERT_TRUE(results.ok()) << r.output;
            ASSERT_EQ(results.steps(), 11);
            for (int s = 0; s <= 10; ++s)
                EXPECT_NEAR(-results.displacement(1, 2, s), own[static_cast<std::size_t>(10 + s)], 1e-6 * own.back())
                    << "column " << s;
        }
        // Added after the first stage's run, held at the factor 0 (no run
        // applied it), and given again as that stage's warning asks: one
        // load acts, u = w / k, without a word of it given twice.
        const VeskRun zero = runVesk("held_at_zero", tiedBrick() + "new loading stage \"s\";\n" + transient +
                                                         "add load No 1" + c.load + "new loading stage \"t\";\nadd load No 2" +
                                                         c.load + statics + "bye;\n");
        ASSERT_EQ(zero.status, 0) << zero.output;
        const std::string zeroTold = zero.output.substr(zero.output.find("Starting new stage: t"));
        for (const char* wrong : {"more than once", "twice", "same pressure"})
            EXPECT_EQ(zeroTold.find(wrong), std::string::npos) << wrong << "\n" << zeroTold;
        const StageResults zeroResults(zero.resultFile("w", "t"));
        ASSERT_TRUE(zeroResults.ok()) << zero.output;
        EXPECT_NEAR(-zeroResults.displacement(1, 2), w / k, 1e-6 * w / k);
        // Held at its whole size by a static stage, given again in a
        // transient one: given twice.
        const VeskRun whole = runVesk("held_whole_in_time", tiedBrick() + "new loading stage \"s\";\nadd load No 1" + c.load +
                                                                statics + "new loading stage \"t\";\nadd load No 2" +
                                                                c.load + transient + "bye;\n");
        ASSERT_EQ(whole.status, 0) << whole.output;
        EXPECT_NE(whole.output.find("twice"), std::string::npos) << whole.output;
    }
}

namespace {

// The oscillator of 2 kg on k = 123.37 N/m (node 12 along x), its first
// stage run 7 steps of 0.04 s from rest and saved at 0.28 s.
constexpr double oscK = 123.37, oscM = 2.0, oscDt = 0.04;

const char* const oscillatorModel = R"(model name "b";
new loading stage "s";
add material No 7 type uniaxial_elastic elastic_modulus = 123.37*Pa viscoelastic_modulus = 0*Pa*s;
add node No 11 at (10.0*m, 0*m, 0*m) with 3 dofs;
add node No 12 at (11.0*m, 0*m, 0*m) with 3 dofs;
add mass to node No 12 mx = 2.0*kg my = 2.0*kg mz = 2.0*kg;
add element No 11 type truss with nodes (11, 12) use material No 7 cross_section = 1*m^2 mass_density = 0*kg/m^3;
fix node No 11 dofs ux uy uz;
fix node No 12 dofs uy uz;
)";

const char* const oscillatorRun =
    "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-9 maximum_iterations = 10;\n"
    "define algorithm Newton;\ndefine solver UMFPack;\n"
    "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n";

// Newmark's average acceleration rule on m u'' + k u = f(t), `steps` steps
// of dt from (u, v) at t0, starting at the acceleration its equation of
// motion gives there; the displacement at t0 and after each step.
std::vector<double> oscillatorNewmark(double& u, double& v, double t0, int steps, double (*f)(double))
{
    double a = (f(t0) - oscK * u) / oscM;
    std::vector<double> out{u};
    const double keff = oscK + 4.0 * oscM / (oscDt * oscDt);
    for (int i = 1; i <= steps; ++i) {
        const double u1 =
            (f(t0 + i * oscDt) + oscM * (4.0 / (oscDt * oscDt) * u + 4.0 / oscDt * v + a)) / keff;
        const double a1 = 4.0 / (oscDt * oscDt) * (u1 - u) - 4.0 / oscDt * v - a;
        v += oscDt / 2.0 * (a + a1);
        u = u1;
        a = a1;
        out.push_back(u);
    }
    return out;
}

}  // namespace

// A load the continuation adds acts by its series' value at the continued
// stage's time, as in any stage, unless it is a held load added again (of
// its kind, where it acts, at its size): then it goes on from it, adding the
// growth of its series since the stage's start, quietly where the held
// copies hold the value the load has there, and with a warning that names
// every held copy where they hold another. A held load the script removes
// asks for nothing. Each case read back from the restart file saved at
// 0.28 s, and in the same run a stage later (both started at restart_time =
// 0.28 s), against Newmark's recursion of the saving run and of the
// continuation. Before, a new 30 N force on a record of ones acted with 0 (u
// stayed 0 m where it swings to 0.0987 m by 0.4 s), a new force of type
// linear from 0 at 0.28 s, and the removed load was warned of as held.
TEST(ContinueFromRestart, ANewLoadActsByItsValueAndALoadAddedAgainGoesOn) {
    std::string ones, ramp;
    for (int i = 0; i < 100; ++i) {
        ones += "1\n";
        ramp += std::to_string(0.04 * i) + "\n";
    }
    const std::string record = " time_step = 0.04*s series_file = \"one.txt\";\n";
    struct Case {
        const char* name;
        std::string saving, continuing;
        double (*savedForce)(double);
        double (*force)(double);
        std::vector<std::string> told, notTold;
        // Told only where the model is read back from the file (a held load
        // that stops growing is named there alone).
        std::vector<std::string> toldFromFile = {};
    } const cases[] = {
        {"a new force on a record of ones", "",
         "add load No 9 to node No 12 type path_series Fx = 30*N" + record, [](double) { return 0.0; },
         [](double) { return 30.0; }, {}, {"load No 9"}},
        {"a new force of type linear", "", "add load No 9 to node No 12 type linear Fx = 30*N;\n",
         [](double) { return 0.0; }, [](double t) { return 30.0 * t; },
         {"Note: load No 9, a force of type linear, grows with the time in this transient run, as its statement "
          "asks: its factor follows the time in seconds, 0.28 at the start of the run (t = 0.28 s) and 0.4 at its "
          "end (t = 0.4 s)"},
         {"WARNING: load No 9", "added again"}},
        // The load added again goes on from its held copy without a word:
        // nothing is wrong.
        {"a force of type linear added again", "add load No 5 to node No 12 type linear Fx = 30*N;\n",
         "add load No 9 to node No 12 type linear Fx = 30*N;\n", [](double t) { return 30.0 * t; },
         [](double t) { return 30.0 * t; }, {}, {"load No 9", "load No 5", "Note:"}},
        // A load of another size or of another kind on the held one's DOF is
        // a load of its own: it acts by its series' value beside the held
        // 8.4 N. Before, it was taken to go on from the held load and lost
        // its value at 0.28 s (16.8 N, 30 N), with a warning. At another
        // size along the same axis, the user may have meant it in place of
        // the held one: a warning names the held load and its removal.
        {"a force added again at another size", "add load No 5 to node No 12 type linear Fx = 30*N;\n",
         "add load No 9 to node No 12 type linear Fx = 60*N;\n", [](double t) { return 30.0 * t; },
         [](double t) { return 8.4 + 60.0 * t; },
         {"WARNING: load No 9 (a force on node 12 along ux) loads what the held load No 5 loads, at another size: it "
          "is a load of its own beside it, and they act together (its force is 16.8 N at the stage's start, t = "
          "0.28 s, and load No 5 holds 8.4 N). To have load No 9 act in place of load No 5, remove it before the run "
          "(remove load No 5;)."},
         {"taken to go on", "added again"}},
        {"a force on a record of ones added again at another size",
         "add load No 5 to node No 12 type path_series Fx = 30*N" + record,
         "add load No 9 to node No 12 type path_series Fx = 20*N" + record, [](double) { return 30.0; },
         [](double) { return 50.0; },
         {"WARNING: load No 9 (a force on node 12 along ux) loads what the held load No 5 loads, at another size",
          "(its force is 20 N at the stage's start, t = 0.28 s, and load No 5 holds 30 N)", "(remove load No 5;)."},
         {"taken to go on", "added again"}},
        // Along another axis of the node it is another load: nothing to tell.
        {"a force along another axis beside a held one", "add load No 5 to node No 12 type linear Fx = 30*N;\n",
         "add load No 9 to node No 12 type linear Fy = 60*N;\n", [](double t) { return 30.0 * t; },
         [](double) { return 8.4; }, {}, {"at another size"}},
        {"a force of another kind on the same DOF", "add load No 5 to node No 12 type linear Fx = 30*N;\n",
         "add load No 9 to node No 12 type path_series Fx = 30*N" + record, [](double t) { return 30.0 * t; },
         [](double) { return 8.4 + 30.0; }, {}, {"load No 9", "Note:", "taken to go on"}},
        // Two held copies of the load, and the load added again on a record
        // that has another value at 0.28 s: it goes on from the first (one
        // load added again goes on from one held copy, whatever value they
        // hold), the other stays held beside it (a record of ones, which
        // keeps its force: nothing stops growing), and the warning names the
        // copy it goes on from and the removals that have it act at its
        // whole value: both copies (before, it advised removing load No 5
        // alone, with which load No 9 goes on from load No 6).
        {"a load added again on another record, two held copies",
         "add load No 5 to node No 12 type path_series Fx = 30*N" + record +
             "add load No 6 to node No 12 type path_series Fx = 30*N" + record,
         "add load No 9 to node No 12 type path_series Fx = 30*N time_step = 0.04*s series_file = \"ramp.txt\";\n",
         [](double) { return 60.0; }, [](double t) { return 60.0 + 30.0 * (t - 0.28); },
         {"WARNING: load No 9 (a force on node 12 along ux) loads what the held load No 5 loads, and is taken "
          "to go on from it: this stage starts at t = 0.28 s, and it adds only the growth of its series since "
          "then, without its force there (8.4 N), while load No 5 holds 30 N. To have it act at its whole value "
          "in place of loads No 5 and 6, remove them before the run (remove load No 5; remove load No 6;) (load No 5 "
          "removed alone would hand it on to the held load No 6 alike it); as given, it goes on from the 30 N it "
          "holds."},
         {"Note:", "stops growing"}},
        // The load added again twice: the first goes on from the held copy,
        // the second is a load of its own beside them, acting by its
        // series' value, and the warning names it (before, both went on
        // from the one held copy, and the second's value was lost without a
        // word: 30 t in all where 60 t acts).
        {"a force of type linear added again twice", "add load No 5 to node No 12 type linear Fx = 30*N;\n",
         "add load No 9 to node No 12 type linear Fx = 30*N;\nadd load No 10 to node No 12 type linear Fx = 30*N;\n",
         [](double t) { return 30.0 * t; }, [](double t) { return 60.0 * t; },
         {"WARNING: load No 10 (a force on node 12 along ux) loads what the held load No 5 loads, and load No 9 of "
          "this stage goes on from it already: load No 10 is a load of its own beside them, acting by its series' "
          "value (its force is 8.4 N at the stage's start, t = 0.28 s), so the load acts twice. To add it once, "
          "remove it (remove load No 10;)."},
         {"WARNING: load No 9", "taken to go on"}},
        {"a force on a record of ones added again twice",
         "add load No 5 to node No 12 type path_series Fx = 30*N" + record,
         "add load No 9 to node No 12 type path_series Fx = 30*N" + record +
             "add load No 10 to node No 12 type path_series Fx = 30*N" + record,
         [](double) { return 30.0; }, [](double) { return 60.0; },
         {"WARNING: load No 10 (a force on node 12 along ux) loads what the held load No 5 loads, and load No 9 of "
          "this stage goes on from it already"},
         {"WARNING: load No 9", "taken to go on"}},
        // Two loads given alike, saved, and added again by the same two
        // statements: each goes on from one of the held copies (9 from 5,
        // 10 from 6), the straight run, without a word. Before, load 9 went
        // on from both and load 10 was taken to act twice: 27.6 N at 0.32 s
        // where 19.2 N acts, 90 N on the record of ones where 60 N acts.
        {"two forces of type linear added again one for one",
         "add load No 5 to node No 12 type linear Fx = 30*N;\nadd load No 6 to node No 12 type linear Fx = 30*N;\n",
         "add load No 9 to node No 12 type linear Fx = 30*N;\nadd load No 10 to node No 12 type linear Fx = 30*N;\n",
         [](double t) { return 60.0 * t; }, [](double t) { return 60.0 * t; }, {},
         {"WARNING: load No 9", "WARNING: load No 10", "Note:"}},
        {"two forces on a record of ones added again one for one",
         "add load No 5 to node No 12 type path_series Fx = 30*N" + record +
             "add load No 6 to node No 12 type path_series Fx = 30*N" + record,
         "add load No 9 to node No 12 type path_series Fx = 30*N" + record +
             "add load No 10 to node No 12 type path_series Fx = 30*N" + record,
         [](double) { return 60.0; }, [](double) { return 60.0; }, {},
         {"WARNING: load No 9", "WARNING: load No 10", "Note:"}},
        // A third copy beyond the two held ones is a load of its own.
        {"three forces of type linear added again for two held",
         "add load No 5 to node No 12 type linear Fx = 30*N;\nadd load No 6 to node No 12 type linear Fx = 30*N;\n",
         "add load No 9 to node No 12 type linear Fx = 30*N;\nadd load No 10 to node No 12 type linear Fx = 30*N;\n"
         "add load No 11 to node No 12 type linear Fx = 30*N;\n",
         [](double t) { return 60.0 * t; }, [](double t) { return 90.0 * t; },
         {"WARNING: load No 11 (a force on node 12 along ux) loads what the held loads No 5 and 6 load, and loads No "
          "9 and 10 of this stage go on from them already: load No 11 is a load of its own beside them, acting by "
          "its series' value (its force is 8.4 N at the stage's start, t = 0.28 s), so the load acts 3 times."},
         {"WARNING: load No 9", "WARNING: load No 10"}},
        // Four copies for two held: the two beyond them are loads of their
        // own, named in one warning that counts the four that act (before,
        // one warning each, the first saying 3 times).
        {"four forces of type linear added again for two held",
         "add load No 5 to node No 12 type linear Fx = 30*N;\nadd load No 6 to node No 12 type linear Fx = 30*N;\n",
         "add load No 9 to node No 12 type linear Fx = 30*N;\nadd load No 10 to node No 12 type linear Fx = 30*N;\n"
         "add load No 11 to node No 12 type linear Fx = 30*N;\nadd load No 12 to node No 12 type linear Fx = 30*N;\n",
         [](double t) { return 60.0 * t; }, [](double t) { return 120.0 * t; },
         {"WARNING: loads No 11 and 12 (a force on node 12 along ux) load what the held loads No 5 and 6 load, and "
          "loads No 9 and 10 of this stage go on from them already: loads No 11 and 12 are loads of their own beside "
          "them, each acting by its series' value (their forces are 8.4 N and 8.4 N at the stage's start, t = 0.28 s), so "
          "the load acts 4 times."},
         {"WARNING: load No 11", "WARNING: load No 12", "3 times"}},
        // One of two copies added again: it goes on from the first (9 from
        // 5), and the other stays held at 8.4 N, named where the file is read
        // back (before, silent there, as where none or another size is added
        // again it is not).
        {"one of two forces of type linear added again",
         "add load No 5 to node No 12 type linear Fx = 30*N;\nadd load No 6 to node No 12 type linear Fx = 30*N;\n",
         "add load No 9 to node No 12 type linear Fx = 30*N;\n", [](double t) { return 60.0 * t; },
         [](double t) { return 30.0 * t + 8.4; }, {}, {"load No 5 (", "WARNING: load No 9", "Note:"},
         {"was saved in a stage whose load No 6 (a force on node 12 along ux) grew with the time, and no load of this "
          "stage goes on from it: the restart file holds it at the value it reached, so it stops growing."}},
        {"a held force removed",
         "add load No 5 to node No 12 type path_series Fx = 30*N" + record +
             "add load No 6 to node No 12 type path_series Fx = 10*N" + record,
         "remove load No 6;\n", [](double) { return 40.0; }, [](double) { return 30.0; }, {},
         {"load No 6", "load No 5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double u = 0.0, v = 0.0;
        oscillatorNewmark(u, v, 0.0, 7, c.savedForce);
        const std::vector<double> want = oscillatorNewmark(u, v, 0.28, 3, c.force);
        const std::string saving = std::string(oscillatorModel) + c.saving + oscillatorRun +
                                   "simulate 7 steps using transient algorithm time_step = 0.04*s;\n";
        const std::string continuing = "new loading stage \"t\";\n" + c.continuing + oscillatorRun +
                                       "simulate 3 steps using transient algorithm time_step = 0.04*s restart_time = "
                                       "0.28*s;\nbye;\n";
        const VeskRun saved = runVesk("continue_new_load_saving", saving + "save model;\nbye;\n", {{"one.txt", ones}, {"ramp.txt", ramp}});
        ASSERT_EQ(saved.status, 0) << saved.output;
        const std::string file = "b_s_at_time_0.28second_RESTART.vesk";
        const std::string bytes = readFile(saved.folder / file);
        ASSERT_FALSE(bytes.empty()) << saved.output;
        const VeskRun fromFile =
            runVesk("continue_new_load_from_file", "restart model using file \"" + file + "\";\n" + continuing,
                    {{"one.txt", ones}, {"ramp.txt", ramp}, {file, bytes}});
        const VeskRun sameRun = runVesk("continue_new_load_same_run", saving + continuing, {{"one.txt", ones}, {"ramp.txt", ramp}});
        for (const VeskRun* run : {&fromFile, &sameRun}) {
            const std::string way = run == &fromFile ? "from the restart file" : "a stage later";
            ASSERT_EQ(run->status, 0) << way << "\n" << run->output;
            const std::string continued = run->output.substr(run->output.find("Starting new stage: t"));
            for (const std::string& text : c.told)
                EXPECT_NE(continued.find(text), std::string::npos) << way << ": " << text << "\n" << continued;
            for (const std::string& text : c.toldFromFile)
                EXPECT_EQ(continued.find(text) != std::string::npos, run == &fromFile)
                    << way << ": " << text << "\n" << continued;
            for (const std::string& text : c.notTold)
                EXPECT_EQ(continued.find(text), std::string::npos) << way << ": " << text << "\n" << continued;
            const StageResults r(run->resultFile("b", "t"));
            ASSERT_TRUE(r.ok()) << way << "\n" << run->output;
            ASSERT_EQ(r.steps(), 4) << way;
            const double peak = std::fabs(*std::max_element(want.begin(), want.end(), [](double a, double b) {
                return std::fabs(a) < std::fabs(b);
            }));
            for (int s = 0; s < 4; ++s) {
                EXPECT_NEAR(r.times()[s], 0.28 + s * oscDt, 1e-6) << way;
                EXPECT_NEAR(r.displacement(12, 0, s), want[s], 1e-6 * peak) << way << ", column " << s;
            }
        }
    }
}

namespace {

// u of a 1 kg mass on a 100 N/m spring, at rest at 0, under the force f, by
// Newmark's average acceleration in steps of dt, from t0 and its state.
struct Oscillator {
    double u = 0.0, v = 0.0, a = 0.0, t = 0.0;
    // Hilber-Hughes-Taylor's alpha (0: Newmark's average acceleration):
    // m a1 + (1 + alpha) k u1 - alpha k u0 = (1 + alpha) F(t1) - alpha F(t0),
    // beta = (1 - alpha)^2 / 4, gamma = 1/2 - alpha.
    double alpha = 0.0;
    void step(double dt, double (*f)(double)) {
        const double m = 1.0, k = 100.0, b = 0.25 * (1.0 - alpha) * (1.0 - alpha), g = 0.5 - alpha;
        const double f0 = f(t);
        t += dt;
        const double predicted = u + dt * v + dt * dt * (0.5 - b) * a;
        const double an = ((1.0 + alpha) * f(t) - alpha * f0 + alpha * k * u - (1.0 + alpha) * k * predicted) /
                          (m + (1.0 + alpha) * k * b * dt * dt);
        u = predicted + b * dt * dt * an;
        v += dt * ((1.0 - g) * a + g * an);
        a = an;
    }
};

}  // namespace

// A run that fails writes the restart file of its last converged commit
// with the loads of that commit, as `save model;` after it does: the truss
// of k = 100 N/m under Fx = 4 N growing with the load factor, 1 at the last
// commit, then a step to 1.5 that fails (node 2 freed along y, where nothing
// stiffens it). Restarted, the file holds the load at 4 N, and node 2 stays
// at 4 / k = 0.04 m (before, at 6 / k, the failed step's load). In time, the
// load 10 N x t fails at 0.12 s and is held at 1 N (own Newmark from the
// saved state; before, 1.2 N); added again, it goes on as the run through
// 0.2 s, without a word of a held value. Under Hilber-Hughes-Taylor (alpha
// = -0.1) the file of the failure holds what the run's end left of the
// equation of motion, as a save after it does: the run read from it goes on
// from the scheme's own acceleration (before, the plain equation of
// motion's, (F - k u) / m, so that it drifted from the run through).
TEST(ContinueFromRestart, AFailedRunSavesTheLoadsOfItsLastCommit) {
    const std::string truss = R"(model name "b";
new loading stage "s";
add material No 7 type uniaxial_elastic elastic_modulus = 100*Pa viscoelastic_modulus = 0*Pa*s;
add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;
add node No 2 at (1*m, 0*m, 0*m) with 3 dofs;
add mass to node No 2 mx = 1*kg my = 0*kg mz = 0*kg;
add element No 1 type truss with nodes (1, 2) use material No 7 cross_section = 1*m^2 mass_density = 0*kg/m^3;
fix node No 1 dofs ux uy uz;
fix node No 2 dofs uy uz;
)";
    const std::string solve = "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-10 "
                              "maximum_iterations = 10;\ndefine algorithm Newton;\ndefine solver UMFPack;\n";
    const std::string statics = solve + "define load factor increment 0.5;\nsimulate 2 steps using static algorithm;\n";
    const std::string dynamics = solve + "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
                                         "simulate 5 steps using transient algorithm time_step = 0.02*s";
    const std::string free = "free node No 2 dofs uy;\n";
    const std::string hht = solve + "define dynamic integrator Hilber_Hughes_Taylor with alpha = -0.1;\n"
                                    "simulate 5 steps using transient algorithm time_step = 0.02*s";
    struct Case {
        const char* name;
        std::string saving, file, continuing;
        double (*force)(double);  // of the continuing stage, in time
        double alpha = 0.0;
    } const cases[] = {
        {"static, the file of the failure",
         "add load No 5 to node No 2 type linear Fx = 4*N;\n" + statics + free + statics,
         "b_s_at_load_factor_1._RESTART.vesk", statics, nullptr},
        {"static, saved after the failure",
         "add load No 5 to node No 2 type linear Fx = 4*N;\n" + statics + free + statics + "save model;\n",
         "b_s_at_load_factor_1._RESTART.vesk", statics, nullptr},
        {"transient, the file of the failure",
         "add load No 5 to node No 2 type linear Fx = 10*N;\n" + dynamics + ";\n" + free + dynamics + ";\n",
         "b_s_at_time_0.1second_RESTART.vesk", dynamics + " restart_time = 0.1*s;\n", [](double) { return 1.0; }},
        {"transient, saved after the failure",
         "add load No 5 to node No 2 type linear Fx = 10*N;\n" + dynamics + ";\n" + free + dynamics +
             ";\nsave model;\n",
         "b_s_at_time_0.1second_RESTART.vesk", dynamics + " restart_time = 0.1*s;\n", [](double) { return 1.0; }},
        {"transient, the load added again",
         "add load No 5 to node No 2 type linear Fx = 10*N;\n" + dynamics + ";\n" + free + dynamics + ";\n",
         "b_s_at_time_0.1second_RESTART.vesk",
         "add load No 6 to node No 2 type linear Fx = 10*N;\n" + dynamics + " restart_time = 0.1*s;\n",
         [](double t) { return 10.0 * t; }},
        {"Hilber-Hughes-Taylor, the file of the failure",
         "add load No 5 to node No 2 type linear Fx = 10*N;\n" + hht + ";\n" + free + hht + ";\n",
         "b_s_at_time_0.1second_RESTART.vesk", hht + " restart_time = 0.1*s;\n",
         [](double t) { return t <= 0.1 + 1e-12 ? 10.0 * t : 1.0; }, -0.1},
        {"Hilber-Hughes-Taylor, saved after the failure",
         "add load No 5 to node No 2 type linear Fx = 10*N;\n" + hht + ";\n" + free + hht + ";\nsave model;\n",
         "b_s_at_time_0.1second_RESTART.vesk", hht + " restart_time = 0.1*s;\n",
         [](double t) { return t <= 0.1 + 1e-12 ? 10.0 * t : 1.0; }, -0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VeskRun saving = runVesk("failed_run_saves_its_loads", truss + c.saving + "bye;\n");
        ASSERT_NE(saving.status, 0) << saving.output;
        const std::string bytes = readFile(saving.folder / c.file);
        ASSERT_FALSE(bytes.empty()) << saving.output;
        const VeskRun continued =
            runVesk("failed_run_saves_its_loads_again",
                    "restart model using file \"" + c.file + "\";\nnew loading stage \"r\";\nfix node No 2 dofs uy;\n" +
                        c.continuing + "bye;\n",
                    {{c.file, bytes}});
        ASSERT_EQ(continued.status, 0) << continued.output;
        EXPECT_EQ(continued.output.find("holds 1.2"), std::string::npos) << continued.output;
        const StageResults r(continued.resultFile("b", "r"));
        ASSERT_TRUE(r.ok()) << continued.output;
        if (c.force == nullptr) {
            ASSERT_EQ(r.steps(), 3);
            for (int s = 0; s < r.steps(); ++s) EXPECT_NEAR(r.displacement(2, 0, s), 0.04, 1e-7) << "column " << s;
            continue;
        }
        Oscillator own;
        own.alpha = c.alpha;
        for (int s = 0; s < 5; ++s) own.step(0.02, [](double t) { return 10.0 * t; });
        ASSERT_EQ(r.steps(), 6);
        EXPECT_NEAR(r.displacement(2, 0, 0), own.u, 1e-8);
        EXPECT_NEAR(r.acceleration(2, 0, 0), own.a, 1e-6 * std::fabs(own.a));
        for (int s = 1; s < r.steps(); ++s) {
            own.step(0.02, c.force);
            EXPECT_NEAR(r.displacement(2, 0, s), own.u, 1e-8) << "column " << s;
            EXPECT_NEAR(r.acceleration(2, 0, s), own.a, 1e-6 * std::fabs(own.a) + 1e-9) << "column " << s;
        }
    }
}

// A brick in simple shear (G = 4 MPa, 1 m cube, its top tied: F = 4e6 u)
// pushed by 2 kN a step with one Newton iteration a step: the third step
// (6 kN) yields and fails, and the file written at the failure holds the
// state of 4 kN, elastic. Its tangent is that state's, not the failed
// plastic trial's: the run read from it unloads by 2 kN elastically, u =
// 1e-3 - 2e3 / 4e6 = 5e-4 m and the supports' 2 kN, one step of
// With_no_convergence_check or Newton, and a 1 kN pull across stays elastic
// (|tau| = sqrt(4^2 + 1) kPa below the yield stress 8 / sqrt(3) kPa), u_y =
// 2.5e-4 m. The failed trial's tangent gave the elastoplastic stiffness
// (u = -5.5e-3 m) or, perfectly plastic, a singular system.
TEST(ContinueFromRestart, AFileWrittenAtAFailedStepHoldsTheTangentOfTheStateItSaves) {
    const std::string cube = tiedShearCube();
    const std::string file = "b_push_at_load_factor_2._RESTART.vesk";
    for (const char* hardening : {"1*MPa", "0*Pa"}) {
        const std::string failing =
            "model name \"b\";\nadd material No 1 type VonMises mass_density = 2000*kg/m^3 elastic_modulus = "
            "10*MPa poisson_ratio = 0.25 von_mises_radius = 8*kPa kinematic_hardening_rate = 0*Pa "
            "isotropic_hardening_rate = " +
            std::string(hardening) +
            ";\ndefine NDMaterial constitutive integration algorithm Backward_Euler "
            "yield_function_relative_tolerance = 1e-10 stress_relative_tolerance = 1e-10 maximum_iterations = 50;\n" +
            cube +
            "add element No 1 type 8NodeBrick with nodes (8, 7, 5, 6, 4, 3, 1, 2) use material No 1;\n"
            "new loading stage \"push\";\nadd load No 1 to node No 5 type linear Fx = 2*kN;\n"
            "define load factor increment 1;\n"
            "define convergence test Norm_Unbalance tolerance = 1e-6 maximum_iterations = 1 verbose_level = 0;\n"
            "define algorithm Newton;\ndefine solver UMFPack;\nsimulate 3 steps using static algorithm;\nbye;\n";
        const VeskRun failed = runVesk("failed_step_tangent", failing);
        ASSERT_NE(failed.status, 0) << failed.output;
        const std::string bytes = readFile(failed.folder / file);
        ASSERT_FALSE(bytes.empty()) << failed.output;
        struct Continuation {
            const char* load;
            const char* algorithm;
            int dof;
            double u, reaction;
        };
        for (const Continuation& c : {Continuation{"Fx = -2*kN", "With_no_convergence_check", 0, 5e-4, -2000.0},
                                      Continuation{"Fx = -2*kN", "Newton", 0, 5e-4, -2000.0},
                                      Continuation{"Fy = 1*kN", "With_no_convergence_check", 1, 2.5e-4, -1000.0}}) {
            SCOPED_TRACE(std::string("hardening ") + hardening + ", " + c.load + " by " + c.algorithm);
            const VeskRun continued = runVesk(
                "failed_step_tangent_continued",
                "restart model using file \"" + file + "\";\nmodel name \"c\";\nnew loading stage \"more\";\n" +
                    "add load No 2 to node No 5 type linear " + c.load +
                    ";\ndefine load factor increment 1;\n"
                    "define convergence test Norm_Unbalance tolerance = 1e-6 maximum_iterations = 30 verbose_level = 0;\n"
                    "define algorithm " +
                    c.algorithm + ";\ndefine solver UMFPack;\noutput support reactions;\n"
                                  "simulate 1 steps using static algorithm;\nbye;\n",
                {{file, bytes}});
            ASSERT_EQ(continued.status, 0) << continued.output;
            const StageResults r(continued.resultFile("c", "more"));
            ASSERT_TRUE(r.ok()) << continued.output;
            EXPECT_NEAR(r.displacement(5, c.dof), c.u, 1e-6 * c.u);
            EXPECT_NEAR(r.reactionSum(c.dof), c.reaction, 1e-6 * std::fabs(c.reaction));
        }
    }
}
