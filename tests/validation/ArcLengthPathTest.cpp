// Arc-length control follows a path through its limit points. The two-bar
// (von Mises) truss, half-span a = 5 m, rise h = 0.5 m, E A = 2e9 N, of
// corotational beams with next to no bending stiffness: the apex load
// P(w) = 2 E A (L0 - L) / L0 (h - w) / L, L = sqrt(a^2 + (h - w)^2), rises
// to its limit 762.17 kN, falls through 0 at the flat position w = h, to
// -762.17 kN, and rises again through 0 at the inverted position w = 2 h.
// Before, every step took the sign of the last step's load-factor increment,
// so at the limit load the path turned back and walked down the loading
// branch (P to -11,688 kN, with status 0); each step now keeps the direction
// of travel. The same truss pushed through a soft spring (k = 2e6 N/m, less
// than the steepest fall of P, 3.97e6 N/m at w = h) has a limit point of the
// displacement of the load as well: v = w + P / k turns back (a snap-back).
// Lee's frame passes its limit load and its snap-back. A path saved to a
// restart file, or broken by a new stage, goes on as the run straight
// through.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "StageResults.h"
#include "VeskRun.h"

namespace {

// A number as the scripts write it, to the last digit.
std::string num(double x)
{
    std::ostringstream text;
    text << std::setprecision(17) << x;
    return text.str();
}

constexpr double a = 5.0, h = 0.5, EA = 2e9, spring = 2e6;

double closedForm(double w)
{
    const double L0 = std::sqrt(a * a + h * h), L = std::sqrt(a * a + (h - w) * (h - w));
    return 2.0 * EA * (L0 - L) / L0 * (h - w) / L;
}

double limitLoad()
{
    double largest = 0.0;
    for (int i = 0; i <= 100000; ++i) largest = std::max(largest, closedForm(h * i / 100000.0));
    return largest;
}

std::string beam(int tag, int n1, int n2, double A, double E, double I)
{
    return "add element # " + std::to_string(tag) + " type beam_elastic_corotational with nodes (" +
           std::to_string(n1) + ", " + std::to_string(n2) + ") cross_section = " + num(A) +
           "*m^2 elastic_modulus = " + num(E) +
           "*Pa shear_modulus = 80e9*Pa torsion_Jx = 1e-6*m^4 bending_Iy = " + num(I) +
           "*m^4 bending_Iz = " + num(I) +
           "*m^4 mass_density = 0*kg/m^3 xz_plane_vector = (0, 0, 1) joint_1_offset = (0*m, 0*m, 0*m) "
           "joint_2_offset = (0*m, 0*m, 0*m);\n";
}

// The truss: each bar its own apex node (3, 4), the two tied in
// translation; with `throughSpring` the load acts on node 5, 1 m above the
// apex, joined to it by a spring of stiffness k.
std::string truss(bool throughSpring)
{
    std::string s = "add node # 1 at (-5*m, 0*m, 0*m) with 6 dofs;\nadd node # 2 at (5*m, 0*m, 0*m) with 6 dofs;\n"
                    "add node # 3 at (0*m, 0.5*m, 0*m) with 6 dofs;\nadd node # 4 at (0*m, 0.5*m, 0*m) with 6 dofs;\n";
    s += beam(1, 1, 3, 0.01, 200e9, 1e-9) + beam(2, 2, 4, 0.01, 200e9, 1e-9);
    s += "fix node # 1 dofs ux uy uz rx ry;\nfix node # 2 dofs ux uy uz rx ry;\nfix node # 3 dofs uz rx ry;\n"
         "fix node # 4 dofs rx ry;\n"
         "add constraint equal_dof with master node # 3 and slave node # 4 dof to constrain ux uy uz;\n";
    if (throughSpring) {
        s += "add node # 5 at (0*m, 1.5*m, 0*m) with 6 dofs;\n" + beam(3, 5, 3, 1e-5, spring / 1e-5, 1e-12) +
             "fix node # 5 dofs ux uz rx ry;\n";
    }
    return s;
}

std::string arcRun(int load, bool throughSpring, double arc, double alpha)
{
    return "add load # " + std::to_string(load) + " to node # " + (throughSpring ? "5" : "3") +
           " type linear Fy = -1000*N;\n"
           "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-4 maximum_iterations = 50;\n"
           "define algorithm Newton;\ndefine solver UMFPack;\n"
           "define static integrator arclength_control with arc_length = " +
           num(arc) + "*m and alpha = " + num(alpha) + "*s^2/kg;\n";
}

struct Path {
    std::vector<double> w, v, P;  // apex and load-point settlement, load (N)
};

// Part of the note of a path that has no earlier step to follow, and how
// often a text holds a part.
constexpr const char* startNote = "the path has no earlier step to follow";

size_t countOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

Path readPath(const StageResults& r, int loadNode, double loadBefore = 0.0)
{
    Path p;
    for (int s = 0; s < r.steps(); ++s) {
        p.w.push_back(-r.displacement(3, 1, s));
        p.v.push_back(-r.displacement(loadNode, 1, s));
        p.P.push_back(1000.0 * r.times()[s] + loadBefore);
    }
    return p;
}

}  // namespace

TEST(ArcLengthPath, TwoBarTrussSnapsThroughToTheInvertedPositionAtEveryArcLengthAndWeight)
{
    const double Pmax = limitLoad();
    ASSERT_NEAR(Pmax, 762.17e3, 10.0);
    struct Case {
        double arc, alpha;
        int steps;
    };
    int count = 0;
    for (const Case& c : {Case{2 * h / 30, 0.0, 40}, Case{2 * h / 100, 0.0, 120}, Case{2 * h / 250, 0.0, 300},
                          Case{2 * h / 100, 1e-6, 120}, Case{2 * h / 100, 1e-3, 400}}) {
        const std::string label = "arc " + num(c.arc) + ", alpha " + num(c.alpha);
        const VeskRun run =
            runVesk("arc_truss_" + std::to_string(count++),
                    "model name \"vm\";\nnew loading stage \"push\";\n" + truss(false) + arcRun(1, false, c.arc, c.alpha) +
                        "simulate " + std::to_string(c.steps) + " steps using static algorithm;\nbye;\n");
        ASSERT_EQ(run.status, 0) << label << "\n" << run.output.substr(run.output.size() > 3000 ? run.output.size() - 3000 : 0);
        const StageResults r(run.resultFile("vm", "push"));
        ASSERT_TRUE(r.ok()) << label;
        const Path p = readPath(r, 3);
        // Every point on the closed form (the beams' bending, next to none,
        // and single precision make 4e-5 of the limit load); the apex goes
        // on downwards at every step.
        for (size_t s = 0; s < p.w.size(); ++s) {
            EXPECT_NEAR(p.P[s], closedForm(p.w[s]), 2e-4 * Pmax) << label << ", step " << s << ", w " << p.w[s];
            if (s > 0) {
                EXPECT_GT(p.w[s], p.w[s - 1]) << label << ", step " << s;
            }
        }
        // Through both limit points to the inverted position and past it.
        EXPECT_GT(*std::max_element(p.P.begin(), p.P.end()), 0.995 * Pmax) << label;
        EXPECT_LT(*std::min_element(p.P.begin(), p.P.end()), -0.995 * Pmax) << label;
        EXPECT_GT(p.w.back(), 2 * h) << label;
    }
}

TEST(ArcLengthPath, ALoadPushedThroughASoftSpringPassesTheLimitPointOfItsDisplacement)
{
    const VeskRun run = runVesk("arc_truss_spring", "model name \"vm\";\nnew loading stage \"push\";\n" + truss(true) +
                                                        arcRun(1, true, 0.01, 0.0) +
                                                        "simulate 250 steps using static algorithm;\nbye;\n");
    ASSERT_EQ(run.status, 0) << run.output.substr(run.output.size() > 3000 ? run.output.size() - 3000 : 0);
    const StageResults r(run.resultFile("vm", "push"));
    ASSERT_TRUE(r.ok());
    const Path p = readPath(r, 5);
    const double Pmax = limitLoad();
    for (size_t s = 0; s < p.w.size(); ++s) {
        EXPECT_NEAR(p.P[s], closedForm(p.w[s]), 2e-4 * Pmax) << "step " << s;
        EXPECT_NEAR(p.v[s] - p.w[s], p.P[s] / spring, 1e-3 * Pmax / spring) << "step " << s;
    }
    // The load point's settlement rises to a limit, turns back by more than
    // the spring's stretch at the limit load, and goes on past it again.
    const auto top = std::max_element(p.v.begin(), p.v.begin() + static_cast<long>(p.v.size()) / 2 + 1);
    const double lowestAfter = *std::min_element(top, p.v.end());
    EXPECT_LT(lowestAfter, *top - 0.5 * Pmax / spring);
    EXPECT_GT(p.v.back(), *top);
    EXPECT_GT(p.w.back(), 2 * h);
}

namespace {

// Lee's frame: column (0, 0)-(0, 120), beam (0, 120)-(120, 120), both ends
// pinned, E = 720, A = 6, I = 2, a load down at (24, 120); ten corotational
// beams a member.
std::string leeFrame()
{
    std::string s = "model name \"lee\";\nnew loading stage \"push\";\n";
    std::vector<std::pair<double, double>> points;
    for (int k = 0; k <= 10; ++k) points.emplace_back(0.0, 12.0 * k);
    for (int k = 1; k <= 10; ++k) points.emplace_back(12.0 * k, 120.0);
    for (size_t i = 0; i < points.size(); ++i)
        s += "add node # " + std::to_string(i + 1) + " at (" + num(points[i].first) + "*m, " +
             num(points[i].second) + "*m, 0*m) with 6 dofs;\n";
    for (size_t i = 1; i < points.size(); ++i)
        s += "add element # " + std::to_string(i) + " type beam_elastic_corotational with nodes (" +
             std::to_string(i) + ", " + std::to_string(i + 1) +
             ") cross_section = 6*m^2 elastic_modulus = 720*Pa shear_modulus = 276.923*Pa torsion_Jx = 4*m^4 "
             "bending_Iy = 2*m^4 bending_Iz = 2*m^4 mass_density = 0*kg/m^3 xz_plane_vector = (0, 0, 1) "
             "joint_1_offset = (0*m, 0*m, 0*m) joint_2_offset = (0*m, 0*m, 0*m);\n";
    s += "fix node # 1 dofs ux uy uz rx ry;\nfix node # 21 dofs ux uy uz rx ry;\n";
    for (int i = 2; i <= 20; ++i) s += "fix node # " + std::to_string(i) + " dofs uz rx ry;\n";
    s += "add load # 1 to node # 13 type linear Fy = -1*N;\n"
         "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-8 maximum_iterations = 50;\n"
         "define algorithm Newton;\ndefine solver UMFPack;\n";
    return s;
}

}  // namespace

// The frame's load rises to its limit (published 18.5 for E = 7.2e3 in its
// units, 1.85 here), falls, the load point's settlement snaps back past
// v = 61, the load goes below 0 and the frame stiffens past v = 90. Up to
// its snap-back the path is also the one displacement control of the load
// point gives.
TEST(ArcLengthPath, LeesFramePassesItsLimitLoadAndItsSnapBack)
{
    const VeskRun controlled = runVesk(
        "lee_displacement", leeFrame() +
                                "define static integrator displacement_control using node # 13 dof uy increment -1*m;\n"
                                "simulate 58 steps using static algorithm;\nbye;\n");
    ASSERT_EQ(controlled.status, 0) << controlled.output.substr(controlled.output.size() > 3000 ? controlled.output.size() - 3000 : 0);
    const StageResults c(controlled.resultFile("lee", "push"));
    ASSERT_TRUE(c.ok());
    std::vector<double> cv, cP;
    for (int s = 0; s < c.steps(); ++s) {
        cv.push_back(-c.displacement(13, 1, s));
        cP.push_back(c.times()[s]);
    }
    const double controlledMax = *std::max_element(cP.begin(), cP.end());
    EXPECT_NEAR(controlledMax, 1.85, 0.02);

    for (const auto& [arc, steps] : {std::pair{1.0, 800}, std::pair{4.0, 200}}) {
        const std::string label = "arc length " + num(arc);
        const VeskRun run = runVesk("lee_arc_" + std::to_string(steps),
                                    leeFrame() + "define static integrator arclength_control with arc_length = " +
                                        num(arc) + "*m and alpha = 0*s^2/kg;\nsimulate " +
                                        std::to_string(steps) + " steps using static algorithm;\nbye;\n");
        ASSERT_EQ(run.status, 0) << label;
        const StageResults r(run.resultFile("lee", "push"));
        ASSERT_TRUE(r.ok()) << label;
        std::vector<double> v, P;
        for (int s = 0; s < r.steps(); ++s) {
            v.push_back(-r.displacement(13, 1, s));
            P.push_back(r.times()[s]);
        }
        const size_t peak = static_cast<size_t>(std::max_element(P.begin(), P.begin() + static_cast<long>(P.size()) / 2) - P.begin());
        // The limit load of the frame (the largest of both runs' points,
        // which stand apart by up to a step of each).
        EXPECT_NEAR(P[peak], controlledMax, 0.01 * controlledMax) << label;
        // On the path displacement control finds, before the snap-back.
        for (size_t s = 1; s < P.size() && v[s] < cv.back() && (s < peak || P[s] > 1.2); ++s) {
            const size_t k = static_cast<size_t>(std::lower_bound(cv.begin(), cv.end(), v[s]) - cv.begin());
            const double t = (v[s] - cv[k - 1]) / (cv[k] - cv[k - 1]);
            EXPECT_NEAR(P[s], cP[k - 1] + t * (cP[k] - cP[k - 1]), 0.01 * controlledMax) << label << ", step " << s;
        }
        // The snap-back: the settlement turns back, the load falls below 0,
        // and the frame goes on until it stiffens beyond its limit load.
        const size_t back = static_cast<size_t>(std::max_element(v.begin(), v.begin() + static_cast<long>(v.size()) / 2) - v.begin());
        EXPECT_GT(back, peak) << label;
        EXPECT_GT(v[back], 60.0) << label;
        EXPECT_LT(*std::min_element(P.begin(), P.end()), -0.5) << label;
        EXPECT_GT(v.back(), 95.0) << label;
        EXPECT_GT(P.back(), P[peak]) << label;
        // No step turns back on the one before it.
        for (size_t s = 2; s < P.size(); ++s)
            EXPECT_GT((v[s] - v[s - 1]) * (v[s - 1] - v[s - 2]) + (P[s] - P[s - 1]) * (P[s - 1] - P[s - 2]), 0.0)
                << label << ", step " << s;
    }
}

// A path broken off past the limit load, on its falling branch, and taken
// up again by a new stage that adds the same load (the first stage's is
// held at the factor it reached), or by a run that reads the restart file
// saved there, goes on as the run straight through: forward, through the
// lower limit to the inverted position. So does a run that reads the file
// a failed step wrote there (a step whose test could not be met, or one
// taken with a support freed: before, that file lost the direction of
// travel, and the path read from it went back up the branch it came down).
TEST(ArcLengthPath, APathGoesOnAcrossANewStageAndARestartFileAsTheRunStraightThrough)
{
    constexpr double arc = 0.02;
    constexpr int before = 30, after = 40;
    const std::string start = "model name \"vm\";\nnew loading stage \"one\";\n" + truss(false) + arcRun(1, false, arc, 0.0);
    const VeskRun straight = runVesk("arc_path_straight", start + "simulate " + std::to_string(before + after) +
                                                              " steps using static algorithm;\nbye;\n");
    ASSERT_EQ(straight.status, 0) << straight.output;
    // From the start the path goes forward, and says so once.
    EXPECT_EQ(countOf(straight.output, startNote), 1u);
    const StageResults s(straight.resultFile("vm", "one"));
    ASSERT_TRUE(s.ok());
    const Path whole = readPath(s, 3);
    ASSERT_EQ(whole.P.size(), static_cast<size_t>(before + after + 1));
    // Broken off past the limit load, falling.
    ASSERT_LT(whole.P[before], whole.P[before - 1]);
    ASSERT_GT(whole.w[before], 0.2);
    ASSERT_GT(whole.w.back(), 2 * h);

    const std::string second = "new loading stage \"two\";\n" + arcRun(2, false, arc, 0.0) + "simulate " +
                               std::to_string(after) + " steps using static algorithm;\n";
    const VeskRun staged = runVesk("arc_path_staged", start + "simulate " + std::to_string(before) +
                                                          " steps using static algorithm;\nsave model;\n" + second +
                                                          "bye;\n");
    ASSERT_EQ(staged.status, 0) << staged.output;
    // The restart file a run wrote (it writes one).
    const auto restartFileOf = [](const VeskRun& run) {
        std::string file;
        for (const auto& entry : std::filesystem::directory_iterator(run.folder))
            if (entry.path().string().ends_with("_RESTART.vesk")) file = entry.path().string();
        return file;
    };
    const std::string saved = restartFileOf(staged);
    ASSERT_FALSE(saved.empty()) << staged.output;
    const VeskRun restarted = runVesk("arc_path_restarted", "restart model using file \"" + saved + "\";\n" + second + "bye;\n");
    ASSERT_EQ(restarted.status, 0) << restarted.output;
    EXPECT_EQ(countOf(restarted.output, startNote), 0u);
    // A run broken off by a step that fails after `brokenBy`, and the run
    // that reads the file the failed step wrote, `reading` given first.
    const auto readAfterFailure = [&](const std::string& name, const std::string& brokenBy,
                                      const std::string& reading) {
        const VeskRun failing = runVesk("arc_path_" + name, start + "simulate " + std::to_string(before) +
                                                                " steps using static algorithm;\n" + brokenBy +
                                                                "simulate 1 steps using static algorithm;\nbye;\n");
        EXPECT_NE(failing.status, 0) << failing.output;
        const std::string file = restartFileOf(failing);
        EXPECT_FALSE(file.empty()) << failing.output;
        return runVesk("arc_path_after_" + name,
                       "restart model using file \"" + file + "\";\n" + reading + second + "bye;\n");
    };
    // A step whose test cannot be met.
    const VeskRun afterFailure = readAfterFailure(
        "failure", "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-30 maximum_iterations = 1;\n",
        "");
    ASSERT_EQ(afterFailure.status, 0) << afterFailure.output;
    // A step that failed with a support freed (the equations numbered anew
    // since the last step, the freed support's reaction left out of
    // balance), the support held again when the file is read.
    const VeskRun afterFreed = readAfterFailure("freed", "free node # 1 dofs ux;\n", "fix node # 1 dofs ux;\n");
    ASSERT_EQ(afterFreed.status, 0) << afterFreed.output;

    const double Pmax = limitLoad();
    // The load the first stage holds: its own, at the factor it reached.
    const StageResults first(staged.resultFile("vm", "one"));
    ASSERT_TRUE(first.ok());
    const double held = 1000.0 * first.times()[before];
    for (const VeskRun* run : {&staged, &restarted, &afterFailure, &afterFreed}) {
        const StageResults r(run->resultFile("vm", "two"));
        ASSERT_TRUE(r.ok()) << run->folder;
        const Path p = readPath(r, 3, held);
        ASSERT_EQ(p.P.size(), static_cast<size_t>(after + 1)) << run->folder;
        for (int k = 0; k <= after; ++k) {
            EXPECT_NEAR(p.w[k], whole.w[before + k], 1e-5) << run->folder << ", step " << k;
            EXPECT_NEAR(p.P[k], whole.P[before + k], 1e-5 * Pmax) << run->folder << ", step " << k;
            EXPECT_NEAR(p.P[k], closedForm(p.w[k]), 2e-4 * Pmax) << run->folder << ", step " << k;
        }
    }
}

// A path pushed past its limit load by displacement control of the apex
// (steps of 2h / 100 down: w = 0.3 m and 0.6 m, past the limit at
// w = 0.211 m, on the falling branch) and taken on by arc length goes on
// down the falling branch, as the closed form gives it: the apex settles at
// every step, the load falls from where displacement control left it. The
// same with the arc-length run in the same stage, in a new stage that adds
// the same load again (the first stage's held at the factor it reached),
// and in a run that reads the restart file saved after displacement control;
// and where displacement control comes between two arc-length runs. Before,
// displacement control kept no step, and arc length went back over the
// limit load and down the loading branch. A path with no earlier step to
// follow says that it starts forward; these do not.
TEST(ArcLengthPath, APathPushedPastItsLimitByDisplacementControlGoesOnDownTheFallingBranch)
{
    constexpr double dw = 2 * h / 100;
    const double Pmax = limitLoad();
    // The limit points of the closed form: the load's largest and smallest.
    double wTop = 0.0, wBottom = 0.0;
    for (int i = 0; i <= 100000; ++i) {
        const double w = 2 * h * i / 100000.0;
        if (closedForm(w) > closedForm(wTop)) wTop = w;
        if (closedForm(w) < closedForm(wBottom)) wBottom = w;
    }
    ASSERT_NEAR(wTop, 0.2113, 1e-3);
    ASSERT_NEAR(wBottom, 2 * h - wTop, 1e-3);

    const auto displacementRun = [&](int steps) {
        return "define static integrator displacement_control using node # 3 dof uy increment " + num(-dw) +
               "*m;\nsimulate " + std::to_string(steps) + " steps using static algorithm;\n";
    };
    const auto arcSteps = [&](int steps) {
        return "define static integrator arclength_control with arc_length = " + num(dw) +
               "*m and alpha = 0*s^2/kg;\nsimulate " + std::to_string(steps) + " steps using static algorithm;\n";
    };
    const std::string convergence =
        "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-4 maximum_iterations = 50;\n"
        "define algorithm Newton;\ndefine solver UMFPack;\n";
    const auto start = [&](int steps) {
        return "model name \"vm\";\nnew loading stage \"one\";\n" + truss(false) +
               "add load # 1 to node # 3 type linear Fy = -1000*N;\n" + convergence + displacementRun(steps);
    };
    const std::string second =
        "new loading stage \"two\";\nadd load # 2 to node # 3 type linear Fy = -1000*N;\n" + convergence;
    constexpr int arc = 30;

    struct Case {
        std::string label;
        int pushed;      // displacement-control steps before arc length
        bool newStage;   // arc length in stage "two"
        bool restarted;  // ... of a run that reads the file saved after stage "one"
        bool between;    // arc length, displacement control, arc length, all in stage "one"
    };
    for (const Case& c : {Case{"same stage, w 0.3", 30, false, false, false},
                          Case{"same stage, w 0.6", 60, false, false, false},
                          Case{"new stage, w 0.3", 30, true, false, false},
                          Case{"restart file, w 0.3", 30, true, true, false},
                          Case{"restart file, w 0.6", 60, true, true, false},
                          Case{"displacement control between", 25, false, false, true}}) {
        const std::string tag = "dc_arc_" + std::to_string(c.pushed) + (c.newStage ? "_stage" : "") +
                                (c.restarted ? "_restart" : "") + (c.between ? "_between" : "");
        VeskRun run, last;
        if (c.between) {
            run = runVesk(tag, start(c.pushed) + arcSteps(10) + displacementRun(5) + arcSteps(20) + "bye;\n");
        } else if (!c.newStage) {
            run = runVesk(tag, start(c.pushed) + arcSteps(arc) + "bye;\n");
        } else if (!c.restarted) {
            run = runVesk(tag, start(c.pushed) + second + arcSteps(arc) + "bye;\n");
        } else {
            run = runVesk(tag, start(c.pushed) + "save model;\nbye;\n");
            std::string saved;
            for (const auto& entry : std::filesystem::directory_iterator(run.folder))
                if (entry.path().string().ends_with("_RESTART.vesk")) saved = entry.path().string();
            ASSERT_FALSE(saved.empty()) << c.label << "\n" << run.output;
            last = runVesk(tag + "_read", "restart model using file \"" + saved + "\";\n" + second + arcSteps(arc) +
                                              "bye;\n");
            ASSERT_EQ(last.status, 0) << c.label << "\n" << last.output;
            EXPECT_EQ(countOf(last.output, startNote), 0u) << c.label;
        }
        ASSERT_EQ(run.status, 0) << c.label << "\n" << run.output.substr(run.output.size() > 3000 ? run.output.size() - 3000 : 0);
        EXPECT_EQ(countOf(run.output, startNote), 0u) << c.label;
        const StageResults one(run.resultFile("vm", "one"));
        ASSERT_TRUE(one.ok()) << c.label;
        Path p = readPath(one, 3);
        if (c.newStage) {
            const StageResults two((c.restarted ? last : run).resultFile("vm", "two"));
            ASSERT_TRUE(two.ok()) << c.label;
            const Path more = readPath(two, 3, p.P.back());
            p.w.insert(p.w.end(), more.w.begin() + 1, more.w.end());
            p.P.insert(p.P.end(), more.P.begin() + 1, more.P.end());
        }
        const size_t steps = static_cast<size_t>(c.pushed + (c.between ? 35 : arc));
        ASSERT_EQ(p.w.size(), steps + 1) << c.label;
        // Displacement control: w = k dw (to the single precision of the
        // result file).
        EXPECT_NEAR(p.w[static_cast<size_t>(c.pushed)], c.pushed * dw, 1e-6) << c.label;
        for (size_t s = 1; s <= steps; ++s) {
            EXPECT_NEAR(p.P[s], closedForm(p.w[s]), 2e-4 * Pmax) << c.label << ", step " << s << ", w " << p.w[s];
            // The apex settles at every step (each step of arc length goes
            // about dw along the path: more than half of it in w).
            EXPECT_GT(p.w[s] - p.w[s - 1], 0.5 * dw) << c.label << ", step " << s;
            // Past the limit point, up to the lowest point, the load falls.
            if (p.w[s - 1] > wTop && p.w[s] < wBottom) {
                EXPECT_LT(p.P[s], p.P[s - 1]) << c.label << ", step " << s << ", w " << p.w[s];
            }
        }
        // Never back over the limit load.
        EXPECT_LT(*std::max_element(p.P.begin() + c.pushed, p.P.end()), closedForm(c.pushed * dw) + 1e-4 * Pmax)
            << c.label;
    }
}

// Two trusses, E A = 1000 N, 1 m long, along x (node 2, free in x) and y
// (node 3, free in y): the reference load Fx = 1 N at node 2 moves node 2 by
// 1 mm a unit of load factor. A load Fy = 0.01 N added at node 3 between two
// runs of a stage makes the reference load a new one, so the run after it
// has no earlier step of the same loads to follow: the sign of the last
// step's load-factor increment decides its direction. The added load is
// linear in the load factor, so at the factor L0 reached it puts node 3 out
// of balance by 0.01 L0: the step of arc length 1 mm (alpha 0) from L0 to
// L0 + d spans (1e-3 d, 1e-5 (L0 + d)), so that
//   (1 + 1e-4) d^2 + 2e-4 L0 d + 1e-4 L0^2 - 1 = 0,
// the root of the direction of travel. Forward: two steps from 0 (L0 = 2),
// to 2.99955. Down: a step of displacement control of -1 mm, then two of arc
// length, which go on down (L0 = -3), to -3.99920; the other way would
// reach -2.00020.
TEST(ArcLengthPath, ARunAfterANewLoadGoesTheWayTheLastStepsLoadFactorWent)
{
    const std::string model =
        "model name \"two\";\n"
        "add material No 1 type uniaxial_elastic elastic_modulus = 1000*Pa viscoelastic_modulus = 0*Pa*s;\n"
        "add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;\nadd node No 2 at (1*m, 0*m, 0*m) with 3 dofs;\n"
        "add node No 3 at (0*m, 1*m, 0*m) with 3 dofs;\nfix node No 1 dofs ux uy uz;\nfix node No 2 dofs uy uz;\n"
        "fix node No 3 dofs ux uz;\n"
        "add element No 1 type truss with nodes (1, 2) use material No 1 cross_section = 1*m^2 mass_density = "
        "0*kg/m^3;\n"
        "add element No 2 type truss with nodes (1, 3) use material No 1 cross_section = 1*m^2 mass_density = "
        "0*kg/m^3;\n"
        "new loading stage \"push\";\nadd load No 1 to node No 2 type linear Fx = 1*N;\n"
        "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-8 maximum_iterations = 50;\n"
        "define algorithm Newton;\ndefine solver UMFPack;\n";
    const std::string arc =
        "define static integrator arclength_control with arc_length = 0.001*m and alpha = 0*s^2/kg;\n"
        "simulate 2 steps using static algorithm;\n";
    const std::string down =
        "define static integrator displacement_control using node No 2 dof ux increment -0.001*m;\n"
        "simulate 1 steps using static algorithm;\n";
    const std::string added = "add load No 2 to node No 3 type linear Fy = 0.01*N;\n"
                              "simulate 1 steps using static algorithm;\nbye;\n";
    auto step = [](double L0, double direction) {
        const double a = 1.0 + 1e-4, b = 2e-4 * L0, c = 1e-4 * L0 * L0 - 1.0;
        const double root = std::sqrt(b * b - 4 * a * c);
        return L0 + (direction > 0 ? (-b + root) / (2 * a) : (-b - root) / (2 * a));
    };
    struct Case {
        const char* name;
        std::string runs;
        double before, after, otherWay;
    } cases[] = {
        {"forward", arc, 2.0, step(2.0, 1), step(2.0, -1)},
        {"down", down + arc, -3.0, step(-3.0, -1), step(-3.0, 1)},
    };
    ASSERT_NEAR(cases[0].after, 2.99955, 1e-5);
    ASSERT_NEAR(cases[1].after, -3.99920, 1e-5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VeskRun run = runVesk(std::string("arc_new_load_") + c.name, model + c.runs + added);
        ASSERT_EQ(run.status, 0) << run.output;
        const StageResults r(run.resultFile("two", "push"));
        ASSERT_TRUE(r.ok());
        const std::vector<float>& lambda = r.times();
        ASSERT_GE(lambda.size(), 2u);
        EXPECT_NEAR(lambda[lambda.size() - 2], c.before, 1e-6);
        EXPECT_NEAR(lambda.back(), c.after, 2e-6 * std::fabs(c.after)) << "the other way: " << c.otherWay;
        EXPECT_NEAR(r.displacement(2, 0), 1e-3 * c.after, 2e-6 * std::fabs(1e-3 * c.after));
        EXPECT_NEAR(r.displacement(3, 1), 1e-5 * c.after, 2e-6 * std::fabs(1e-5 * c.after));
    }
}
