// An imposed motion after its records' last sample holds its DOF where the
// displacement record left it, at rest, in every kind of run; and its three
// records are one motion, refused where they are not given at the same
// times.
//
// The model: a mass m = 2 kg on node 2 between two truss springs of k = E A
// / L = 1000 N/m along x, from node 1 and to node 3. The base (node 1, ux) is taken smoothly to
// 4 mm by 0.3 s and left there: ug(t) = U (t / T - sin(2 pi t / T) / (2 pi)),
// vg = U / T (1 - cos(2 pi t / T)), ag = U / T 2 pi / T sin(2 pi t / T),
// records of 31 values at 0.01 s, the runs going on to 0.6 s. The own answer
// is Newmark's average acceleration on m a + 2 k u = k ug(t) (node 3 held)
// with ug held at U after T, where the base pulled back to 0 at 0.31 s made
// the mass swing about 0 instead of about U / 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "StageResults.h"
#include "VeskRun.h"

namespace {

constexpr double m = 2.0, k = 1000.0, dt = 0.01, U = 0.004, T = 0.3;
constexpr int steps = 60;
const double pi = std::acos(-1.0);

double ug(double t, double u = U, double end = T)
{
    return t >= end ? u : u * (t / end - std::sin(2.0 * pi * t / end) / (2.0 * pi));
}
double vg(double t, double u = U, double end = T)
{
    return t >= end ? 0.0 : u / end * (1.0 - std::cos(2.0 * pi * t / end));
}
double ag(double t, double u = U, double end = T)
{
    return t >= end ? 0.0 : u / end * 2.0 * pi / end * std::sin(2.0 * pi * t / end);
}

// A record of f at 0.01 s from 0 to end: values alone, or (time, value) pairs.
std::string record(const std::function<double(double)>& f, double end, bool pairs)
{
    std::string text;
    char line[64];
    for (int i = 0; i * dt <= end + 1e-9; ++i) {
        if (pairs)
            std::snprintf(line, sizeof line, "%.2f %.15e\n", i * dt, f(i * dt));
        else
            std::snprintf(line, sizeof line, "%.15e\n", f(i * dt));
        text += line;
    }
    return text;
}

// Newmark's average acceleration on m a + K u = p(t), from rest at 0.
std::vector<double> ownNewmark(double K, const std::function<double(double)>& p)
{
    double u = 0.0, v = 0.0, a = (p(0.0) - K * u) / m;
    std::vector<double> out{u};
    const double c = 4.0 / (dt * dt);
    for (int i = 1; i <= steps; ++i) {
        const double un = (p(i * dt) + m * (c * u + 4.0 * v / dt + a)) / (m * c + K);
        const double an = c * (un - u) - 4.0 * v / dt - a;
        v += 0.5 * dt * (a + an);
        u = un;
        a = an;
        out.push_back(u);
    }
    return out;
}

const char* header = R"(model name "sdof";
add material No 1 type uniaxial_elastic elastic_modulus = 1e6*Pa viscoelastic_modulus = 0*Pa*s;
add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;
add node No 2 at (1*m, 0*m, 0*m) with 3 dofs;
add node No 3 at (2*m, 0*m, 0*m) with 3 dofs;
add element No 1 type truss with nodes (1, 2) use material No 1 cross_section = 1e-3*m^2 mass_density = 0*kg/m^3;
add element No 2 type truss with nodes (2, 3) use material No 1 cross_section = 1e-3*m^2 mass_density = 0*kg/m^3;
add mass to node No 2 mx = 2*kg my = 2*kg mz = 2*kg;
fix node No 1 dofs uy uz;
fix node No 2 dofs uy uz;
fix node No 3 dofs uy uz;
)";

std::string motion(int number, int node, const std::string& name, bool pairs)
{
    return "add imposed motion No " + std::to_string(number) + " to node No " + std::to_string(node) + " dof ux " +
           (pairs ? "" : "time_step = 0.01*s ") + "displacement_scale_unit = 1*m displacement_file = \"" + name +
           "_u.txt\" velocity_scale_unit = 1*m/s velocity_file = \"" + name +
           "_v.txt\" acceleration_scale_unit = 1*m/s^2 acceleration_file = \"" + name + "_a.txt\";\n";
}

const std::string transient = "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\n"
                              "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n";

std::vector<InputFile> records(const std::string& name, double u, double end, bool pairs)
{
    return {{name + "_u.txt", record([=](double t) { return ug(t, u, end); }, end, pairs)},
            {name + "_v.txt", record([=](double t) { return vg(t, u, end); }, end, pairs)},
            {name + "_a.txt", record([=](double t) { return ag(t, u, end); }, end, pairs)}};
}

void expectHistory(const StageResults& r, const std::vector<double>& own, int first, const std::string& name)
{
    double peak = 0.0;
    for (double u : own) peak = std::max(peak, std::fabs(u));
    for (int i = 0; i < r.steps(); ++i) {
        EXPECT_NEAR(r.displacement(2, 0, i), own[static_cast<std::size_t>(first + i)], 1e-5 * peak)
            << name << " step " << first + i;
        // The base follows the record, and stays at 4 mm after it.
        EXPECT_NEAR(r.displacement(1, 0, i), ug((first + i) * dt), 1e-6 * U) << name << " step " << first + i;
    }
}

TEST(ImposedMotionEnd, HoldsItsDOFWhereTheRecordLeftIt)
{
    // Node 3 is held: the mass is between the spring to the base and the
    // one to node 3, m a + 2 k u = k ug.
    const std::vector<double> own = ownNewmark(2.0 * k, [](double t) { return k * ug(t); });
    for (bool pairs : {false, true}) {
        const std::string name = pairs ? "pairs" : "steps";
        const VeskRun run = runVesk("imposed_end_" + name,
                                    std::string(header) + "fix node No 3 dofs ux;\nnew loading stage \"shake\";\n" +
                                        motion(1, 1, "base", pairs) + transient +
                                        "simulate 60 steps using transient algorithm time_step = 0.01*s;\nbye;\n",
                                    records("base", U, T, pairs));
        ASSERT_EQ(run.status, 0) << run.output;
        // The warning of the run past the end says what happens there.
        EXPECT_NE(run.output.find("after it the DOF it moves stays where the record left it, at rest"),
                  std::string::npos)
            << run.output;
        const StageResults r(run.resultFile("sdof", "shake"));
        ASSERT_TRUE(r.ok()) << name;
        ASSERT_EQ(r.steps(), steps + 1) << name;
        expectHistory(r, own, 0, name);
    }
}

TEST(ImposedMotionEnd, HoldsThroughARestartFile)
{
    const std::vector<double> own = ownNewmark(2.0 * k, [](double t) { return k * ug(t); });
    // Saved within the record (at 0.2 s) and after its end (at 0.4 s); the
    // continuing run adds the motion again and goes on at the saved time.
    for (int saved : {20, 40}) {
        const std::string name = "imposed_end_saved_" + std::to_string(saved);
        const VeskRun first = runVesk(name, std::string(header) + "fix node No 3 dofs ux;\nnew loading stage \"shake\";\n" +
                                                motion(1, 1, "base", false) + transient + "simulate " +
                                                std::to_string(saved) +
                                                " steps using transient algorithm time_step = 0.01*s;\nsave model;\nbye;\n",
                                      records("base", U, T, false));
        ASSERT_EQ(first.status, 0) << first.output;
        const auto [file, bytes] = restartFileOf(first);
        ASSERT_FALSE(bytes.empty()) << first.output;
        char at[32];
        std::snprintf(at, sizeof at, "%g", saved * dt);
        std::vector<InputFile> files = records("base", U, T, false);
        files.push_back({file, bytes});
        const VeskRun next = runVesk(name + "_read",
                                     "restart model using file \"" + file + "\";\nnew loading stage \"more\";\n" +
                                         motion(2, 1, "base", false) + transient + "simulate " +
                                         std::to_string(steps - saved) +
                                         " steps using transient algorithm time_step = 0.01*s restart_time = " + at +
                                         "*s;\nbye;\n",
                                     files);
        ASSERT_EQ(next.status, 0) << next.output;
        const StageResults r(next.resultFile("sdof", "more"));
        ASSERT_TRUE(r.ok()) << name;
        ASSERT_EQ(r.steps(), steps - saved + 1) << name;
        expectHistory(r, own, saved, name);
    }
}

TEST(ImposedMotionEnd, HoldsInStaticRunsAndUnderMultiSupportExcitation)
{
    // A static run past the end (load factor steps of 0.1 to t = 0.6): the
    // base at 4 mm, node 2 between two equal springs, the far one held,
    // halfway: 2 mm.
    {
        const VeskRun run = runVesk("imposed_end_static",
                                    std::string(header) + "fix node No 3 dofs ux;\nnew loading stage \"push\";\n" +
                                        motion(1, 1, "base", false) +
                                        "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\n"
                                        "define load factor increment 0.1;\nsimulate 6 steps using static algorithm;\n"
                                        "bye;\n",
                                    records("base", U, T, false));
        ASSERT_EQ(run.status, 0) << run.output;
        const StageResults r(run.resultFile("sdof", "push"));
        ASSERT_TRUE(r.ok());
        EXPECT_NEAR(r.displacement(1, 0), U, 1e-6 * U);
        EXPECT_NEAR(r.displacement(2, 0), U / 2.0, 1e-6 * U);
    }
    // Two supports shaken by records that end at different times and
    // places: node 1 to 4 mm at 0.3 s, node 3 to -2 mm at 0.2 s. The mass
    // between them: m a + 2 k u = k (ug1 + ug3).
    {
        const double u3 = -0.002, end3 = 0.2;
        std::vector<InputFile> files = records("one", U, T, false);
        for (InputFile& f : records("three", u3, end3, false)) files.push_back(f);
        const VeskRun run = runVesk("imposed_end_two_supports",
                                    std::string(header) + "new loading stage \"shake\";\n" + motion(1, 1, "one", false) +
                                        motion(2, 3, "three", false) + transient +
                                        "simulate 60 steps using transient algorithm time_step = 0.01*s;\nbye;\n",
                                    files);
        ASSERT_EQ(run.status, 0) << run.output;
        const std::vector<double> own =
            ownNewmark(2.0 * k, [=](double t) { return k * (ug(t) + ug(t, u3, end3)); });
        const StageResults r(run.resultFile("sdof", "shake"));
        ASSERT_TRUE(r.ok());
        ASSERT_EQ(r.steps(), steps + 1);
        expectHistory(r, own, 0, "two supports");
        for (int i = 0; i < r.steps(); ++i)
            EXPECT_NEAR(r.displacement(3, 0, i), ug(i * dt, u3, end3), 1e-6 * U) << "node 3 step " << i;
    }
}

TEST(ImposedMotionEnd, RecordsOfDifferentTimesAreRefusedNamingTheThree)
{
    const std::string u = record([](double t) { return ug(t); }, 0.4, false);
    const std::string shortRecord = record([](double t) { return ug(t); }, 0.1, false);
    const std::string pairs = record([](double t) { return ug(t); }, 0.4, true);
    const std::string shortPairs = record([](double t) { return ug(t); }, 0.1, true);
    // The pairs of a record at times 0.005 s later: as many pairs, other
    // times (as the velocity's, then as the acceleration's).
    std::string shifted;
    for (int i = 0; i <= 40; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "%.3f %.15e\n", i * dt + 0.005, vg(i * dt));
        shifted += line;
    }
    struct Case {
        const char* name;
        bool pairs;
        std::string u, v, a;
        std::vector<std::string> told;  // what the refusal names
    };
    const Case cases[] = {
        {"u_short", false, shortRecord, u, u,
         {"\"r_u.txt\" holds 11 values (to t = 0.1 s", "\"r_v.txt\" holds 41 values (to t = 0.4 s",
          "\"r_a.txt\" holds 41 values (to t = 0.4 s"}},
        {"v_short", false, u, shortRecord, u, {"\"r_v.txt\" holds 11 values"}},
        {"a_short", false, u, u, shortRecord, {"\"r_a.txt\" holds 11 values", "\"r_u.txt\" holds 41 values"}},
        {"pairs_short", true, pairs, pairs, shortPairs, {"\"r_a.txt\" holds 11 values (from t = 0 to 0.1 s)"}},
        {"pairs_shifted", true, pairs, shifted, pairs,
         {"\"r_v.txt\" holds 41 values (from t = 0.005 to 0.405 s)",
          "their times part at value 1, t = 0 s in \"r_u.txt\" and 0.005 s in \"r_v.txt\""}},
        {"acceleration_pairs_shifted", true, pairs, pairs, shifted,
         {"\"r_a.txt\" holds 41 values (from t = 0.005 to 0.405 s)",
          "their times part at value 1, t = 0 s in \"r_u.txt\" and 0.005 s in \"r_a.txt\""}},
    };
    for (const Case& c : cases) {
        // Refused, the motion's number is free: the same statement on equal
        // records takes it.
        const VeskRun run = runVesk(std::string("imposed_unequal_") + c.name,
                                    std::string(header) + "fix node No 3 dofs ux;\nnew loading stage \"shake\";\n" +
                                        motion(1, 1, "r", c.pairs) + motion(1, 1, "e", c.pairs) + "bye;\n",
                                    {{"r_u.txt", c.u}, {"r_v.txt", c.v}, {"r_a.txt", c.a},
                                     {"e_u.txt", c.pairs ? pairs : u}, {"e_v.txt", c.pairs ? pairs : u},
                                     {"e_a.txt", c.pairs ? pairs : u}});
        const std::string refusal = "Error: add imposed motion No 1: its displacement, velocity and acceleration "
                                    "records do not give their values at the same times";
        const std::size_t at = run.output.find(refusal);
        ASSERT_NE(at, std::string::npos) << c.name << "\n" << run.output;
        EXPECT_EQ(run.output.find(refusal, at + 1), std::string::npos) << c.name << "\n" << run.output;
        const std::string line = run.output.substr(at, run.output.find('\n', at) - at);
        for (const std::string& told : c.told) EXPECT_NE(line.find(told), std::string::npos) << c.name << "\n" << line;
        EXPECT_NE(line.find("the motion is not added"), std::string::npos) << line;
        // The same statement on equal records is taken: only the first fails.
        EXPECT_NE(run.output.find("1 statement failed; the first at line 14"), std::string::npos)
            << c.name << "\n" << run.output;
        EXPECT_EQ(run.output.find("Error", at + 1), std::string::npos) << c.name << "\n" << run.output;
    }
}

// A uniform acceleration after its record's last value shakes no more: the
// ground accelerates no more, and the model moves on from the state it
// reached. The mass between the two springs, both far nodes held, under a_g
// = A sin(10 t) for 0.3 s (31 values at 0.01 s): m a + 2 k u = -m a_g(t),
// a_g 0 after 0.3 s. Run in one stage of 60 steps past the end, or in a
// stage that ends within the record (0.2 s) and a new stage of 40 steps,
// where the ground's shaking ends with its stage: the next stage starts at
// the acceleration of its own equation, without the ground's load.
TEST(ImposedMotionEnd, AUniformAccelerationShakesNoMoreAfterItsRecordOrItsStage)
{
    constexpr double A = 1.0;
    const auto agOf = [](double t) { return t > T + 1e-9 ? 0.0 : A * std::sin(10.0 * t); };
    std::string file;
    for (int i = 0; i <= 30; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "%.15e\n", agOf(i * dt));
        file += line;
    }
    const std::string shake = "add uniform acceleration No 1 to all nodes dof ux time_step = 0.01*s "
                              "scale_factor = 1*m/s^2 initial_velocity = 0*m/s acceleration_file = \"ag.txt\";\n";
    for (int first : {60, 20}) {
        std::string script = std::string(header) + "fix node No 1 dofs ux;\nfix node No 3 dofs ux;\nnew loading stage \"s1\";\n" +
                             shake +
                             transient + "simulate " + std::to_string(first) +
                             " steps using transient algorithm time_step = 0.01*s;\n";
        if (first < steps)
            script += "new loading stage \"after\";\n" + transient + "simulate " + std::to_string(steps - first) +
                      " steps using transient algorithm time_step = 0.01*s;\n";
        const VeskRun run = runVesk("uniform_end_" + std::to_string(first), script + "bye;\n", {{"ag.txt", file}});
        ASSERT_EQ(run.status, 0) << run.output;
        if (first == steps) {
            EXPECT_NE(run.output.find("after it the ground does not accelerate"), std::string::npos) << run.output;
        }
        // The own Newmark steps; at the new stage the load of the ground is
        // gone, and the acceleration with it.
        double u = 0.0, v = 0.0, a = -agOf(0.0);
        std::vector<double> own{u};
        const double c = 4.0 / (dt * dt);
        for (int i = 1; i <= steps; ++i) {
            if (i == first + 1) a += agOf(first * dt);
            const double p = i <= first ? -m * agOf(i * dt) : 0.0;
            const double un = (p + m * (c * u + 4.0 * v / dt + a)) / (m * c + 2.0 * k);
            const double an = c * (un - u) - 4.0 * v / dt - a;
            v += 0.5 * dt * (a + an);
            u = un;
            a = an;
            own.push_back(u);
        }
        double peak = 0.0;
        for (double x : own) peak = std::max(peak, std::fabs(x));
        const StageResults r1(run.resultFile("sdof", "s1"));
        ASSERT_TRUE(r1.ok()) << run.output;
        ASSERT_EQ(r1.steps(), first + 1);
        for (int i = 0; i <= first; ++i)
            EXPECT_NEAR(r1.displacement(2, 0, i), own[static_cast<std::size_t>(i)], 1e-6 * peak) << first << " step " << i;
        if (first < steps) {
            const StageResults r2(run.resultFile("sdof", "after"));
            ASSERT_TRUE(r2.ok());
            ASSERT_EQ(r2.steps(), steps - first + 1);
            for (int i = 0; i < r2.steps(); ++i)
                EXPECT_NEAR(r2.displacement(2, 0, i), own[static_cast<std::size_t>(first + i)], 1e-6 * peak)
                    << "after step " << i;
        }
    }
}

// Two motions on DOFs a tie joins are one constraint where they move them
// alike, as each moves its DOF: a record that ends at 4 mm at 0.3 s, held
// there after it, and the same record going on to 0.5 s at 4 mm, at rest.
// The base of the spring (node 1) and a node tied to it (node 4) carry one
// each; the run goes on and the mass follows the own answer. A record that
// goes on to another value moves them apart: refused, naming both.
TEST(ImposedMotionEnd, MotionsOfTiedDOFsThatEndAlikeAreOne)
{
    const std::vector<double> own = ownNewmark(2.0 * k, [](double t) { return k * ug(t); });
    struct Case {
        const char* name;
        double lastValue;  // of the longer record, from 0.3 to 0.5 s
        bool runs;
    };
    for (const Case& c : {Case{"held", U, true}, Case{"moved_on", 1.25 * U, false}}) {
        std::vector<InputFile> files = records("one", U, T, false);
        const auto longer = [&](double t) { return t <= T ? ug(t) : U + (c.lastValue - U) * (t - T) / 0.2; };
        files.push_back({"two_u.txt", record(longer, 0.5, false)});
        files.push_back({"two_v.txt", record([&](double t) { return t <= T ? vg(t) : (c.lastValue - U) / 0.2; }, 0.5, false)});
        files.push_back({"two_a.txt", record([](double t) { return ag(t); }, 0.5, false)});
        const VeskRun run = runVesk(std::string("imposed_end_tied_") + c.name,
                                    std::string(header) +
                                        "fix node No 3 dofs ux;\nadd node No 4 at (0*m, 1*m, 0*m) with 3 dofs;\n"
                                        "fix node No 4 dofs uy uz;\nadd constraint equal_dof with master node No 1 "
                                        "and slave node No 4 dof to constrain ux;\nnew loading stage \"shake\";\n" +
                                        motion(1, 1, "one", false) + motion(2, 4, "two", false) + transient +
                                        "simulate 60 steps using transient algorithm time_step = 0.01*s;\nbye;\n",
                                    files);
        if (!c.runs) {
            EXPECT_NE(run.status, 0) << run.output;
            EXPECT_NE(run.output.find("is moved by imposed motion No 1, and node 4 along ux, which equal_dof ties join "
                                      "to it, is moved by imposed motion No 2"),
                      std::string::npos)
                << run.output;
            continue;
        }
        ASSERT_EQ(run.status, 0) << run.output;
        const StageResults r(run.resultFile("sdof", "shake"));
        ASSERT_TRUE(r.ok());
        ASSERT_EQ(r.steps(), steps + 1);
        expectHistory(r, own, 0, c.name);
        for (int i = 0; i < r.steps(); ++i)
            EXPECT_NEAR(r.displacement(4, 0, i), ug(i * dt), 1e-6 * U) << "node 4 step " << i;
    }
}

}  // namespace
