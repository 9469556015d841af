// What the console tells of a run, read back as a user reads it: the table of
// an eigen analysis, against the closed-form modes of a chain of masses and
// springs, and the progress line of each step, against the times and load
// factors the steps go to (for the transient run whose step size adapts, the
// sizes its rule gives and the time it ends at).
//
// The chain: four masses m = 1000 kg in a row along x, tied by trusses of
// stiffness k = E A / L = 1e6 N/m, the first truss held at its far end. Its
// stiffness matrix is k tridiag(-1, 2, -1) with a last diagonal entry 1, whose
// eigenvalues are lambda_j = 2 (k / m) (1 - cos((2 j - 1) pi / 9)), j = 1..4.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "SmallModels.h"
#include "VeskRun.h"

namespace {

const std::string chainScript = std::string(small_models::massChain) + R"(new loading stage "modes";
simulate using eigen algorithm number_of_modes = 2;
new loading stage "pull";
add load No 1 to node No 5 type linear Fx = 1*kN;
define load factor increment 0.25;
define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-6 maximum_iterations = 10;
define algorithm Newton;
define solver UMFPack;
simulate 4 steps using static algorithm;
new loading stage "shake";
define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-6 maximum_iterations = 10;
define algorithm Newton;
define solver UMFPack;
define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;
simulate 3 steps using transient algorithm time_step = 0.01*s;
new loading stage "shake adaptively";
define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-6 maximum_iterations = 10;
define algorithm Newton;
define solver UMFPack;
define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;
simulate 5 steps using variable transient algorithm time_step = 0.25*s minimum_time_step = 0.01*s maximum_time_step = 0.5*s number_of_iterations = 100;
bye;
)";

struct ModeRow {
    int mode;
    double frequency, period, eigenvalue;
};

// The rows under the table's heading.
std::vector<ModeRow> modeTable(const std::string& output)
{
    std::vector<ModeRow> rows;
    const auto at = output.find("Eigenvalue [1/s^2]");
    if (at == std::string::npos) return rows;
    std::istringstream lines(output.substr(output.find('\n', at) + 1));
    ModeRow row{};
    while (lines >> row.mode >> row.frequency >> row.period >> row.eigenvalue) rows.push_back(row);
    return rows;
}

struct Progress {
    int step, steps;
    double reached, wall;
};

// The progress lines of one kind ("Transient Analysis" with "t = ... s",
// "Static Analysis" with "load factor ...").
std::vector<Progress> progressLines(const std::string& output, const std::string& label, const std::string& reached)
{
    const std::regex line(label + R"(: \[\s*(\d+)/(\d+)\s*\] )" + reached + R"(([-0-9.e+]+)(?: s)?, ([0-9.]+) s)");
    std::vector<Progress> found;
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
        found.push_back({std::stoi((*it)[1]), std::stoi((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
    return found;
}

struct AdaptiveProgress {
    int step;
    double reached, end, wall;
};

// The progress lines of the transient run whose step size adapts: its number
// of steps is not known ahead, so each line names its step alone and the
// time the run ends at.
std::vector<AdaptiveProgress> adaptiveProgressLines(const std::string& output)
{
    const std::regex line(R"(Transient Analysis: \[\s*(\d+)\] t = ([-0-9.e+]+) s of ([-0-9.e+]+) s, ([0-9.]+) s)");
    std::vector<AdaptiveProgress> found;
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
        found.push_back({std::stoi((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
    return found;
}

TEST(ConsoleReport, EigenTableAndProgressLinesSayWhatTheRunDid)
{
    const VeskRun run = runVesk("console_report", chainScript);
    ASSERT_EQ(run.status, 0) << run.output;

    const double pi = std::acos(-1.0), kOverM = 1e6 / 1000.0;
    const std::vector<ModeRow> rows = modeTable(run.output);
    ASSERT_EQ(rows.size(), 2u) << run.output;
    for (int j = 1; j <= 2; ++j) {
        const ModeRow& r = rows[static_cast<std::size_t>(j - 1)];
        const double lambda = 2.0 * kOverM * (1.0 - std::cos((2 * j - 1) * pi / 9.0));
        const double f = std::sqrt(lambda) / (2.0 * pi);
        EXPECT_EQ(r.mode, j);
        // The table prints six significant digits.
        EXPECT_NEAR(r.eigenvalue, lambda, 1e-5 * lambda) << "mode " << j;
        EXPECT_NEAR(r.frequency, f, 1e-5 * f) << "mode " << j;
        EXPECT_NEAR(r.period, 1.0 / f, 1e-5 / f) << "mode " << j;
    }

    // Each step's line names the load factor or the time the step goes to,
    // and the wall time since its run began, which never runs backwards.
    struct Kind {
        const char* label;
        const char* reached;
        int steps;
        double increment;
    };
    for (const Kind& k : {Kind{"Static Analysis", "load factor ", 4, 0.25},
                          Kind{"Transient Analysis", "t = ", 3, 0.01}}) {
        const std::vector<Progress> lines = progressLines(run.output, k.label, k.reached);
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(k.steps)) << k.label << "\n" << run.output;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].step, static_cast<int>(i) + 1);
            EXPECT_EQ(lines[i].steps, k.steps);
            EXPECT_NEAR(lines[i].reached, (static_cast<double>(i) + 1) * k.increment, 1e-9) << k.label;
            EXPECT_GE(lines[i].wall, i == 0 ? 0.0 : lines[i - 1].wall) << k.label;
        }
    }

    // The adaptive run: 5 steps of 0.25 s give its 1.25 s. A linear model
    // converges within the test's 10 iterations, so the next size, 100 / n
    // times the last (n the iterations), is always above the largest size:
    // 0.25 s, then 0.5 s, and the run ends at 1.25 s after three steps.
    const std::vector<AdaptiveProgress> adaptive = adaptiveProgressLines(run.output);
    const double reached[] = {0.25, 0.75, 1.25};
    ASSERT_EQ(adaptive.size(), std::size(reached)) << run.output;
    for (std::size_t i = 0; i < adaptive.size(); ++i) {
        EXPECT_EQ(adaptive[i].step, static_cast<int>(i) + 1);
        EXPECT_NEAR(adaptive[i].reached, reached[i], 1e-9);
        EXPECT_NEAR(adaptive[i].end, 1.25, 1e-9);
        EXPECT_GE(adaptive[i].wall, i == 0 ? 0.0 : adaptive[i - 1].wall);
    }
}

}  // namespace
