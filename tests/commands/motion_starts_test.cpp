// A stage starts where the model stands, or says it does not: motions and
// values given to a DOF that stands elsewhere, records that begin after the
// run's start or are added after the stage's clock moved on, and a uniform
// acceleration's initial velocity given to a model that moves. The program's
// reading stays (the values are checked against hand values and an own
// Newmark recursion); the run tells the user, once, and only where it is
// true.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iomanip>
#include <string>
#include <vector>

#include "../domain/TestSpring.h"
#include "CommandFixture.h"
#include "commands/control.h"
#include "commands/loads.h"
#include "commands/model.h"
#include "commands/session.h"
#include "domain/Node.h"

namespace {

constexpr double k = 1e6, m = 100.0, F = 10e3;  // u = F / k = 10 mm under the push

// Node 1 held, node 2 free along ux alone on a spring k to it, with mass m.
class MotionStarts : public CommandTest {
protected:
    void build() {
        add_node(1, 3, 0, 0, 0);
        add_support_to_all_dofs_of_node(1);
        add_node(2, 3, 1, 0, 0);
        add_support_to_node(2, 2);
        add_support_to_node(2, 3);
        add_mass_to_node(2, m, m, m);
        theDomain.addElement(new TestSpring(1, 1, 2, k, 0.0));
    }
    double u2() { return theDomain.getNode(2)->getDisp()(0); }
    double v2() { return theDomain.getNode(2)->getVel()(0); }
};

void staticPieces(double increment = 1.0) {
    define_static_solution_advancement_integrator_load_control(increment);
    define_convergence_test_Absolute_Norm_Unbalanced_Force(1e-8, 20);
    define_algorithm_newton_for_analysis();
    define_solver_umfpack_for_analysis();
}

void transientPieces() {
    define_convergence_test_Absolute_Norm_Unbalanced_Force(1e-8, 20);
    define_algorithm_newton_for_analysis();
    define_solver_umfpack_for_analysis();
    define_dynamic_solution_advancement_integrator_newmark(0.5, 0.25);
}

void write(const std::string& name, const std::function<void(std::ofstream&)>& lines) {
    std::ofstream out(name);
    lines(out);
}

// A smooth record from 0 to D over 0.1 s (then held), at steps of 1 ms, with
// its velocity and acceleration, shifted by `offset`: values alone
// (name.txt) and (time, value) pairs (name_pairs*.txt).
void records(const std::string& name, double D, double offset) {
    const double T = 0.1, pi = std::acos(-1.0);
    const auto at = [&](int i, int what) {
        const double x = std::min(1.0, i * 0.001 / T);
        if (what == 0) return offset + D * (1 - std::cos(pi * x)) / 2;
        if (x >= 1.0) return 0.0;
        return what == 1 ? D * pi / (2 * T) * std::sin(pi * x) : D * pi * pi / (2 * T * T) * std::cos(pi * x);
    };
    const char* suffix[] = {"", "_v", "_a"};
    for (int what = 0; what < 3; ++what) {
        write(name + suffix[what] + ".txt", [&](std::ofstream& f) {
            for (int i = 0; i <= 300; ++i) f << at(i, what) << "\n";
        });
        write(name + "_pairs" + suffix[what] + ".txt", [&](std::ofstream& f) {
            for (int i = 0; i <= 300; ++i) f << i * 0.001 << " " << at(i, what) << "\n";
        });
    }
}

int motionAtSteps(int number, const std::string& name) {
    return add_imposed_motion(number, 2, 1, 0.001, 1.0, name + ".txt", 1.0, name + "_v.txt", 1.0, name + "_a.txt");
}

int motionOfPairs(int number, const std::string& name) {
    return add_imposed_motion(number, 2, 1, 1.0, name + "_pairs.txt", 1.0, name + "_pairs_v.txt", 1.0,
                              name + "_pairs_a.txt");
}

// The first stage: the push F, static, node 2 at F / k.
void pushed() {
    start_new_stage("push");
    disable_output();
    add_load(1, 2, F, 0.0, 0.0);
    staticPieces();
    ASSERT_EQ(quiet([] { simulate_using_static_multistep(1); }).find("rror"), std::string::npos);
    ASSERT_NEAR(theDomain.getNode(2)->getDisp()(0), F / k, 1e-12);
}

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Newmark's average acceleration on m u'' + k u = P from (u0, v0), n steps
// of dt: the displacement at the end.
double newmark(double u0, double v0, double P, double dt, int n) {
    double u = u0, v = v0, a = (P - k * u0) / m;
    const double ke = k + 4 * m / (dt * dt);
    for (int i = 0; i < n; ++i) {
        const double r = P + m * (4 * u / (dt * dt) + 4 * v / dt + a);
        const double un = r / ke;
        const double an = 4 * (un - u) / (dt * dt) - 4 * v / dt - a;
        v += dt / 2 * (a + an);
        u = un, a = an;
    }
    return u;
}

} // namespace

// A later stage gives node 2, which stands at 10 mm, a motion or a value: a
// transient run puts the DOF there before its first step, a static run in its
// first step (the value a total one either way). Told at the run's start,
// with the jump, for every imposed motion and for a single point constraint
// before a transient run; a record that starts where the node stands, or the
// static stage a single point constraint is meant for, says nothing.
TEST_F(MotionStarts, AValueAwayFromWhereTheDofStandsIsToldWithItsJump)
{
    struct Case {
        const char* name;
        std::function<int()> statement;
        bool transient;
        std::string said;  // empty: nothing said
        double end;        // node 2 after the run
    };
    constexpr double D = 4e-3, at = F / k;
    const std::string motionTold = "imposed motion No 3 gives node 2 ux 0 m at t = 0 s";
    const std::vector<Case> cases = {
        {"motion at equal steps, transient", [] { return motionAtSteps(3, "up"); }, true,
         motionTold + ", where this transient run starts; the node stands at 0.01 m: the run puts the DOF there "
                      "before its first step, a jump of -0.01 m in no time", D},
        {"motion at equal steps, static", [] { return motionAtSteps(3, "up"); }, false,
         motionTold + ", where this static run starts; the node stands at 0.01 m: the run's first step moves the "
                      "DOF by that jump, -0.01 m", D},
        {"motion of pairs, transient", [] { return motionOfPairs(3, "up"); }, true, motionTold, D},
        {"motion of pairs, static", [] { return motionOfPairs(3, "up"); }, false, motionTold, D},
        {"motion from where the node stands, transient", [] { return motionAtSteps(3, "shifted"); }, true, "",
         at + D},
        {"motion of pairs from where the node stands, static", [] { return motionOfPairs(3, "shifted"); }, false,
         "", at + D},
        {"single point constraint, transient", [] { return add_single_point_constraint_to_node(2, 1, D); }, true,
         "the single point constraint of node 2 ux holds it at 0.004 m, where the node stands at 0.01 m: this "
         "transient run puts the DOF there before its first step, a jump of -0.006 m in no time",
         D},
        {"single point constraint, static", [] { return add_single_point_constraint_to_node(2, 1, D); }, false, "",
         D},
        {"single point constraint where the node stands, transient",
         [] { return add_single_point_constraint_to_node(2, 1, F / k); }, true, "", at},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wipe_model();
        build();
        records("up", D, 0.0);
        records("shifted", D, at);
        pushed();
        start_new_stage("later");
        disable_output();
        ASSERT_EQ(c.statement(), 0);
        c.transient ? transientPieces() : staticPieces(0.001);
        int result = -1;
        const std::string out = quiet([&] {
            result = c.transient ? simulate_using_transient_multistep(0.001, 300) : simulate_using_static_multistep(300);
        });
        ASSERT_GE(result, 0) << out;
        if (c.said.empty()) {
            EXPECT_EQ(out.find("where the node stands"), std::string::npos) << out;
            EXPECT_EQ(out.find("stands at"), std::string::npos) << out;
        } else {
            EXPECT_EQ(count(out, c.said), 1u) << out;
        }
        EXPECT_NEAR(u2(), c.end, 1e-9);
        // Once: a second run of the stage, the DOF where the motion left it,
        // says nothing more.
        const std::string again = quiet([&] {
            c.transient ? simulate_using_transient_multistep(0.001, 2) : simulate_using_static_multistep(2);
        });
        EXPECT_EQ(again.find("stands at"), std::string::npos) << again;
    }
}

// A model at rest given a record that starts away from 0: the same jump.
TEST_F(MotionStarts, ARecordThatStartsAwayFromZeroOnAModelAtRestIsTold)
{
    build();
    records("lifted", 4e-3, 2e-3);
    start_new_stage("shake");
    disable_output();
    ASSERT_EQ(motionAtSteps(3, "lifted"), 0);
    transientPieces();
    const std::string out = quiet([] { simulate_using_transient_multistep(0.001, 3); });
    EXPECT_NE(out.find("imposed motion No 3 gives node 2 ux 0.002 m at t = 0 s, where this transient run starts; "
                       "the node stands at 0 m"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("give a displacement record that starts at 0 m (its values shifted by -0.002 m"),
              std::string::npos)
        << out;
}

// A transient run starts an imposed motion's DOF at the record's velocity
// too: on a node that vibrates, a record that starts where the node stands
// but at rest stops it in no time. Told with the velocity's change.
TEST_F(MotionStarts, AMotionFromWhereTheNodeStandsButAtRestIsToldOfTheVelocity)
{
    build();
    write("one.txt", [](std::ofstream& f) { f << "0 1\n100 1\n"; });
    start_new_stage("s1");
    disable_output();
    add_force_time_history_path_time_series(1, 2, 1, F, "one.txt");
    transientPieces();
    quiet([] { simulate_using_transient_multistep(0.001, 12); });
    const double u0 = u2(), v0 = v2();
    ASSERT_GT(std::fabs(v0), 0.5);
    write("held.txt", [&](std::ofstream& f) { f << std::setprecision(17) << u0 << "\n" << u0 << "\n" << u0 << "\n"; });
    write("still.txt", [](std::ofstream& f) { f << "0\n0\n0\n"; });
    start_new_stage("s2");
    disable_output();
    ASSERT_EQ(add_imposed_motion(3, 2, 1, 0.001, 1.0, "held.txt", 1.0, "still.txt", 1.0, "still.txt"), 0);
    transientPieces();
    const std::string out = quiet([] { simulate_using_transient_multistep(0.001, 2); });
    EXPECT_NE(out.find("imposed motion No 3 gives node 2 ux the velocity 0 m/s at t = 0 s, where this transient run "
                       "starts; the node moves at"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("stands at"), std::string::npos) << out;
    EXPECT_NE(out.find("give a velocity record that starts at"), std::string::npos) << out;
    EXPECT_EQ(v2(), 0.0);
    EXPECT_EQ(u2(), u0);
}

// An elastic load case sets the model back to rest: a single point constraint
// of an earlier stage moves its DOF from 0, which the case tells once (a
// transient case before its first step), not a second time as a value away
// from where the DOF stands.
TEST_F(MotionStarts, ALoadCaseTellsOnceOfAConstraintOfAnEarlierStage)
{
    for (const bool transient : {false, true}) {
        SCOPED_TRACE(transient ? "transient case" : "static case");
        wipe_model();
        build();
        start_new_stage("s1");
        disable_output();
        add_single_point_constraint_to_node(2, 1, 4e-3);
        staticPieces();
        quiet([] { simulate_using_static_multistep(1); });
        ASSERT_NEAR(u2(), 4e-3, 1e-12);
        quiet([] { new_elastic_load_case("c1"); });
        disable_output();
        ASSERT_NEAR(u2(), 0.0, 1e-15);
        transient ? transientPieces() : staticPieces();
        const std::string out =
            quiet([&] { transient ? simulate_using_transient_multistep(0.001, 2) : simulate_using_static_multistep(1); });
        EXPECT_EQ(count(out, "single point constraint of node 2"), 1u) << out;
        EXPECT_NE(out.find("a transient run before its first step, in no time"), std::string::npos) << out;
        EXPECT_NEAR(u2(), 4e-3, 1e-12);
    }
}

// Records of (time, value) pairs read 0 before their first time: one that
// begins at 0.05 s at a value other than 0 holds the DOF at 0 (or the load at
// 0) until then and jumps within one step; told once a stage. A record that
// begins at 0 there, or whose first time is the run's start, says nothing.
TEST_F(MotionStarts, ARecordOfPairsThatBeginsLateIsToldOfWhatActsBeforeIt)
{
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> pairs;
        std::string said;
    };
    const std::vector<Case> cases = {
        {"load from 0.05 s at 1", {{0.05, 1.0}, {10.0, 1.0}},
         "the record of load No 5 on node 2 begins at t = 0.05 s at the factor 1 (the load 1000 N there)"},
        {"load from 0.05 s at 0", {{0.05, 0.0}, {0.06, 1.0}, {10.0, 1.0}}, ""},
        {"load from 0 s", {{0.0, 0.0}, {0.05, 1.0}, {10.0, 1.0}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wipe_model();
        build();
        write("late.txt", [&](std::ofstream& f) {
            for (auto [t, v] : c.pairs) f << t << " " << v << "\n";
        });
        start_new_stage("s1");
        disable_output();
        ASSERT_EQ(add_force_time_history_path_time_series(5, 2, 1, 1e3, "late.txt"), 0);
        transientPieces();
        const std::string out = quiet([] { simulate_using_transient_multistep(0.001, 40); });
        if (c.said.empty())
            EXPECT_EQ(out.find("reads 0 before its first time"), std::string::npos) << out;
        else
            EXPECT_EQ(count(out, c.said), 1u) << out;
        // Before 0.05 s the load is 0 in each (the first two by the rule,
        // the third rising from 0: u > 0).
        if (c.pairs.front().first > 0.0) {
            EXPECT_EQ(u2(), 0.0);
        }
        const std::string again = quiet([] { simulate_using_transient_multistep(0.001, 2); });
        EXPECT_EQ(again.find("reads 0 before its first time"), std::string::npos) << again;
    }

    // An imposed motion of pairs from (0.05 s, 2 mm): node 2 held at 0, then
    // at 2 mm in the step to 0.05 s.
    wipe_model();
    build();
    write("m.txt", [](std::ofstream& f) { f << "0.05 0.002\n1 0.002\n"; });
    write("z.txt", [](std::ofstream& f) { f << "0.05 0\n1 0\n"; });
    start_new_stage("s1");
    disable_output();
    ASSERT_EQ(add_imposed_motion(3, 2, 1, 1.0, "m.txt", 1.0, "z.txt", 1.0, "z.txt"), 0);
    transientPieces();
    std::string out = quiet([] { simulate_using_transient_multistep(0.001, 49); });
    EXPECT_NE(out.find("the records of imposed motion No 3 begin at t = 0.05 s, the displacement at 0.002 m: a "
                       "record of (time, value) pairs reads 0 before its first time, so from this run's start (t = "
                       "0 s) to t = 0.05 s the motion holds node 2 ux at 0 m"),
              std::string::npos)
        << out;
    EXPECT_EQ(u2(), 0.0);
    out = quiet([] { simulate_using_transient_multistep(0.001, 1); });
    EXPECT_NEAR(u2(), 2e-3, 1e-15);
}

// A record added after the stage's runs took its clock to 0.1 s is read from
// there: its first 0.1 s never act. Told where it is so; not for the same
// record added in a new stage, nor for a run given its start time
// (restart_time), whose stage starts there.
TEST_F(MotionStarts, ARecordAddedAfterTheStageClockMovedOnIsToldItIsReadFromThere)
{
    const std::string told = "load No 5 was added after this stage's runs took its clock to t = 0.1 s";
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        wipe_model();
        build();
        // A pulse over the first 0.03 s, at equal steps.
        write("pulse.txt", [](std::ofstream& f) {
            for (int i = 0; i <= 300; ++i) f << (i > 0 && i < 30 ? 1.0 : 0.0) << "\n";
        });
        start_new_stage("s1");
        disable_output();
        transientPieces();
        quiet([] { simulate_using_transient_multistep(0.001, 100); });
        if (variant > 0) {
            start_new_stage("s2");
            disable_output();
            transientPieces();
        }
        ASSERT_EQ(add_force_time_history_path_series(5, 2, 1, 0.001, 1e3, "pulse.txt"), 0);
        std::string out;
        out = quiet([&] {
            variant == 2 ? simulate_using_transient_multistep_with_start_time(10, 0.001, 0.1)
                         : simulate_using_transient_multistep(0.001, 10);
        });
        if (variant == 0) {
            EXPECT_EQ(count(out, told), 1u) << out;
            // Read from 0.1 s on, the pulse never acts: node 2 stays at rest.
            EXPECT_EQ(u2(), 0.0);
        } else {
            EXPECT_EQ(out.find("was added after this stage's runs"), std::string::npos) << out;
        }
    }
}

// add uniform acceleration: initial_velocity 0 keeps every node's velocity,
// another value replaces it (told where nodes move). Node 2 vibrates after a
// transient stage of 12 steps under a load of 10 kN; the second stage adds a
// ground acceleration of zero, so node 2 goes on as the free vibration from
// the velocity it keeps or is given (an own Newmark recursion).
TEST_F(MotionStarts, InitialVelocityZeroKeepsTheVelocityAndAnotherReplacesItSaidWhereNodesMove)
{
    const double dt = 0.001;
    for (const double iv : {0.0, 1e-6, 0.5}) {
        SCOPED_TRACE(iv);
        wipe_model();
        build();
        write("one.txt", [](std::ofstream& f) { f << "0 1\n100 1\n"; });
        write("zero.txt", [](std::ofstream& f) {
            for (int i = 0; i <= 200; ++i) f << "0\n";
        });
        start_new_stage("s1");
        disable_output();
        add_force_time_history_path_time_series(1, 2, 1, F, "one.txt");
        transientPieces();
        quiet([&] { simulate_using_transient_multistep(dt, 12); });
        // The state the first stage ends in, by the recursion.
        double u0 = 0.0, v0 = 0.0;
        {
            double u = 0.0, v = 0.0, a = F / m;
            const double ke = k + 4 * m / (dt * dt);
            for (int i = 0; i < 12; ++i) {
                const double un = (F + m * (4 * u / (dt * dt) + 4 * v / dt + a)) / ke;
                const double an = 4 * (un - u) / (dt * dt) - 4 * v / dt - a;
                v += dt / 2 * (a + an);
                u = un, a = an;
            }
            u0 = u, v0 = v;
        }
        ASSERT_NEAR(u2(), u0, 1e-10);
        ASSERT_NEAR(v2(), v0, 1e-7);
        ASSERT_GT(std::fabs(v0), 0.5);
        start_new_stage("s2");
        disable_output();
        int result = -1;
        const std::string out = quiet([&] {
            result = add_time_history_of_ground_motion_for_uniform_excitation(5, dt, 1.0, iv, "zero.txt", 1);
        });
        ASSERT_EQ(result, 0) << out;
        const std::string told = "initial_velocity = " + std::string(iv == 1e-6 ? "1e-06" : "0.5") +
                                 " m/s replaces the velocity of the nodes that move along ux: node 2 moves at";
        if (iv == 0.0) {
            EXPECT_EQ(out.find("replaces the velocity"), std::string::npos) << out;
            EXPECT_NEAR(v2(), v0, 1e-7);
        } else {
            EXPECT_NE(out.find(told), std::string::npos) << out;
            EXPECT_EQ(v2(), iv);
        }
        transientPieces();
        quiet([&] { simulate_using_transient_multistep(dt, 100); });
        // The load of the first stage is held at 10 kN.
        const double own = newmark(u0, iv == 0.0 ? v0 : iv, F, dt, 100);
        EXPECT_NEAR(u2(), own, 1e-10);
    }

    // At rest, or held: nothing moves, nothing is replaced, nothing said.
    wipe_model();
    build();
    write("zero.txt", [](std::ofstream& f) { f << "0\n0\n0\n"; });
    start_new_stage("s1");
    disable_output();
    const std::string out =
        quiet([] { add_time_history_of_ground_motion_for_uniform_excitation(5, 0.001, 1.0, 0.5, "zero.txt", 1); });
    EXPECT_EQ(out.find("replaces the velocity"), std::string::npos) << out;
    EXPECT_EQ(v2(), 0.5);
    EXPECT_EQ(theDomain.getNode(1)->getVel()(0), 0.0);
}

// A support or a single point constraint holds its DOF at rest from the
// statement on: given to a node that moves after a transient stage, it stops
// it at once, which the statement says. Not said of a node at rest, nor where
// a uniform acceleration's initial velocity, relative to the ground, is taken
// back by a support given after it (a node held to the base moves with it).
TEST_F(MotionStarts, ASupportGivenToAMovingDofStopsItAndSaysSo)
{
    struct Case {
        const char* name;
        bool moving;
        bool initialVelocity;
        std::function<int()> statement;
        std::string said;
    };
    const std::vector<Case> cases = {
        {"fix, moving", true, false, [] { return add_support_to_node(2, 1); },
         "WARNING: (fix node) node 2 moves along ux at "},
        {"single point constraint, moving", true, false, [] { return add_single_point_constraint_to_node(2, 1, 0.0); },
         "WARNING: (add single point constraint to node) node 2 moves along ux at "},
        {"fix, at rest", false, false, [] { return add_support_to_node(2, 1); }, ""},
        {"fix after an initial velocity", false, true, [] { return add_support_to_node(2, 1); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wipe_model();
        build();
        write("one.txt", [](std::ofstream& f) { f << "0 1\n100 1\n"; });
        write("zero.txt", [](std::ofstream& f) { f << "0\n0\n0\n"; });
        start_new_stage("s1");
        disable_output();
        if (c.moving) {
            add_force_time_history_path_time_series(1, 2, 1, F, "one.txt");
            transientPieces();
            quiet([] { simulate_using_transient_multistep(0.001, 12); });
            ASSERT_GT(std::fabs(v2()), 0.5);
        }
        start_new_stage("s2");
        disable_output();
        if (c.initialVelocity) {
            quiet([] { add_time_history_of_ground_motion_for_uniform_excitation(5, 0.001, 1.0, 0.5, "zero.txt", 1); });
            ASSERT_EQ(v2(), 0.5);
        }
        int result = -1;
        const std::string out = quiet([&] { result = c.statement(); });
        ASSERT_EQ(result, 0) << out;
        if (c.said.empty())
            EXPECT_EQ(out.find("moves along ux at"), std::string::npos) << out;
        else
            EXPECT_EQ(count(out, c.said), 1u) << out;
        // Held at rest from the statement on.
        EXPECT_EQ(v2(), 0.0);
    }
}

namespace {

// Gives node `tag` the velocity v along its 0-based DOF d, as a run leaves it.
void setVelocity(int tag, int d, double v) {
    Node* node = theDomain.getNode(tag);
    Vector velocity(node->getVel());
    velocity(d) = v;
    node->setTrialVel(velocity);
    node->commitState();
}

} // namespace

// A model held at rest through a transient stage carries round-off
// velocities (some 1e-15 m/s where it stands 10 mm away over steps of 1 ms,
// its largest velocity that round-off too): no motion, nothing said. A
// velocity is a motion where it moves the DOF within a step by more than
// 1e-9 of the model's displacements, here above 1e-8 m/s: 1e-4 m/s is
// told, as 0.93 m/s is, by a support, a uniform acceleration's initial
// velocity and an imposed motion from where the node stands at rest.
TEST_F(MotionStarts, AVelocityIsAMotionBeyondRoundOffOfTheModelOverItsStep)
{
    struct Statement {
        const char* name;
        std::function<int()> add;
        std::string said;
    };
    const std::vector<Statement> statements = {
        {"fix", [] { return add_support_to_node(2, 1); }, "node 2 moves along ux at "},
        {"initial velocity",
         [] { return add_time_history_of_ground_motion_for_uniform_excitation(5, 0.001, 1.0, 0.5, "zero.txt", 1); },
         "replaces the velocity of the nodes that move along ux: node 2 moves at "},
        {"imposed motion from where the node stands", [] { return motionAtSteps(3, "shifted"); },
         "imposed motion No 3 gives node 2 ux the velocity 0 m/s at t = 0 s"},
    };
    for (const Statement& s : statements)
        for (const double v : {3e-15, -2e-14, 1e-4, 0.93}) {
            SCOPED_TRACE(std::string(s.name) + " at " + std::to_string(v));
            wipe_model();
            build();
            records("shifted", 4e-3, F / k);
            write("zero.txt", [](std::ofstream& f) {
                for (int i = 0; i <= 400; ++i) f << "0\n";
            });
            pushed();
            start_new_stage("held");
            disable_output();
            transientPieces();
            ASSERT_EQ(quiet([] { simulate_using_transient_multistep(0.001, 10); }).find("rror"), std::string::npos);
            ASSERT_NEAR(u2(), F / k, 1e-12);
            setVelocity(2, 0, v);
            start_new_stage("then");
            disable_output();
            int result = -1;
            std::string out = quiet([&] { result = s.add(); });
            ASSERT_EQ(result, 0) << out;
            transientPieces();
            out += quiet([] { simulate_using_transient_multistep(0.001, 2); });
            if (std::fabs(v) < 1e-8)
                EXPECT_EQ(out.find(s.said), std::string::npos) << out;
            else
                EXPECT_EQ(count(out, s.said), 1u) << out;
        }
}

// A uniform acceleration's initial velocity exempts from the warning of a
// support the DOFs it gave the velocity to, along its direction alone: node
// 2 moving along ux and uy, given 0.5 m/s along ux, is held along ux without
// a word and along uy with the warning of its motion there.
TEST_F(MotionStarts, AnInitialVelocityExemptsASupportAlongItsOwnDirectionAlone)
{
    for (const int held : {1, 2}) {
        SCOPED_TRACE(held);
        wipe_model();
        add_node(1, 3, 0, 0, 0);
        add_support_to_all_dofs_of_node(1);
        add_node(2, 3, 1, 0, 0);
        add_support_to_node(2, 3);
        add_mass_to_node(2, m, m, m);
        theDomain.addElement(new TestSpring(1, 1, 2, k, 0.0));
        write("zero.txt", [](std::ofstream& f) { f << "0\n0\n0\n"; });
        start_new_stage("s1");
        disable_output();
        transientPieces();
        quiet([] { simulate_using_transient_multistep(0.001, 2); });
        setVelocity(2, 0, 0.93);
        setVelocity(2, 1, 0.95);
        start_new_stage("s2");
        disable_output();
        quiet([] { add_time_history_of_ground_motion_for_uniform_excitation(5, 0.001, 1.0, 0.5, "zero.txt", 1); });
        ASSERT_EQ(v2(), 0.5);
        const std::string out = quiet([&] { add_support_to_node(2, held); });
        if (held == 1)
            EXPECT_EQ(out.find("moves along"), std::string::npos) << out;
        else
            EXPECT_EQ(count(out, "node 2 moves along uy at 0.95 m/s"), 1u) << out;
    }
    // The pore fluid's displacement beside the direction (Ux beside ux, on a
    // node of seven DOFs) is the direction's; the fluid's other ones are not.
    for (const char* held : {"Ux", "Uy"}) {
        SCOPED_TRACE(held);
        wipe_model();
        build();
        write("zero.txt", [](std::ofstream& f) { f << "0\n0\n0\n"; });
        start_new_stage("s1");
        disable_output();
        transientPieces();
        ASSERT_EQ(quiet([] { simulate_using_transient_multistep(0.001, 2); }).find("rror"), std::string::npos);
        start_new_stage("s2");
        disable_output();
        add_node(5, 7, 2, 0, 0);
        setVelocity(5, 4, 0.9);
        setVelocity(5, 5, 0.8);
        quiet([] { add_time_history_of_ground_motion_for_uniform_excitation(5, 0.001, 1.0, 0.5, "zero.txt", 1); });
        const std::string out = quiet([&] { add_support_to_node(5, dof2number(held)); });
        if (std::string(held) == "Ux")
            EXPECT_EQ(out.find("moves along"), std::string::npos) << out;
        else
            EXPECT_EQ(count(out, "node 5 moves along Uy at 0.8 m/s"), 1u) << out;
    }
}

// The value a warning gives to write, written back, is the value the run
// takes for where the DOF stands: node 2 pushed to 7e3 / 1.3 N / k =
// 5.384615384615e-3 m (by hand) is held there, within the millionth of its
// displacement by which a start is told, by the constraint value and by the
// record the warnings suggest, with no word, and stays there.
TEST_F(MotionStarts, AValueTheWarningSuggestsWrittenBackIsQuiet)
{
    const double at = 7e3 / 1.3 / k;
    const auto pushedTo = [&] {
        wipe_model();
        build();
        start_new_stage("push");
        disable_output();
        add_load(1, 2, 7e3 / 1.3, 0.0, 0.0);
        staticPieces();
        quiet([] { simulate_using_static_multistep(1); });
        ASSERT_NEAR(u2(), at, 1e-15);
        start_new_stage("later");
        disable_output();
        transientPieces();
    };
    const auto after = [](const std::string& out, const std::string& from) {
        const std::size_t begin = out.find(from);
        if (begin == std::string::npos)
            return std::string();
        const std::size_t start = begin + from.size();
        return out.substr(start, out.find_first_of("*m ", start) - start);
    };
    // The constraint.
    pushedTo();
    add_single_point_constraint_to_node(2, 1, 0.0);
    std::string out = quiet([] { simulate_using_transient_multistep(0.001, 1); });
    const std::string value = after(out, "constraint value of ");
    ASSERT_FALSE(value.empty()) << out;
    pushedTo();
    add_single_point_constraint_to_node(2, 1, std::stod(value));
    out = quiet([] { simulate_using_transient_multistep(0.001, 3); });
    EXPECT_EQ(out.find("single point constraint of node 2"), std::string::npos) << out;
    EXPECT_NEAR(u2(), at, 1e-6 * at);
    // The record.
    write("still.txt", [](std::ofstream& f) { f << "0\n0\n0\n0\n0\n"; });
    pushedTo();
    add_imposed_motion(3, 2, 1, 0.001, 1.0, "still.txt", 1.0, "still.txt", 1.0, "still.txt");
    out = quiet([] { simulate_using_transient_multistep(0.001, 1); });
    const std::string start = after(out, "a displacement record that starts at ");
    ASSERT_FALSE(start.empty()) << out;
    write("there.txt", [&](std::ofstream& f) { f << start << "\n" << start << "\n" << start << "\n" << start << "\n"; });
    pushedTo();
    add_imposed_motion(3, 2, 1, 0.001, 1.0, "there.txt", 1.0, "still.txt", 1.0, "still.txt");
    out = quiet([] { simulate_using_transient_multistep(0.001, 3); });
    EXPECT_EQ(out.find("imposed motion No 3 gives"), std::string::npos) << out;
    EXPECT_NEAR(u2(), at, 1e-6 * at);
}

// A record of pairs from (0.05 s, 2 mm) on node 2, which stands at 10 mm:
// the warning gives first the pair that takes the DOF there from where it
// stands, then the one that holds the record's first value, saying that this
// one puts the DOF there at the start. Each, written into the files, does as
// said: the first starts where the node stands (quiet, 10 mm at the start and
// 2 mm from 0.05 s), the second jumps to 2 mm before the first step (told).
TEST_F(MotionStarts, ALateRecordGivesTheRampFromWhereTheDofStandsFirst)
{
    const auto run = [&](const std::string& displacements, const std::string& zeros) {
        wipe_model();
        build();
        write("m.txt", [&](std::ofstream& f) { f << displacements; });
        write("z.txt", [&](std::ofstream& f) { f << zeros; });
        pushed();
        start_new_stage("later");
        disable_output();
        EXPECT_EQ(add_imposed_motion(3, 2, 1, 1.0, "m.txt", 1.0, "z.txt", 1.0, "z.txt"), 0);
        transientPieces();
        return quiet([] { simulate_using_transient_multistep(0.001, 1); });
    };
    std::string out = run("0.05 0.002\n1 0.002\n", "0.05 0\n1 0\n");
    const std::size_t ramp = out.find(
        "To take the DOF there gradually from where it stands, begin each of the three files with a pair at t = 0 s: "
        "the displacement file's at 0.01 m (where the DOF stands), the velocity's and the acceleration's at 0. ");
    const std::size_t hold = out.find(
        "To hold the record's first value from the start, begin them with a pair at t = 0 s at 0.002 m (the "
        "velocity and the acceleration 0), which moves the DOF there from where it stands, before this transient "
        "run's first step, in no time (a jump of -0.008 m).");
    ASSERT_NE(ramp, std::string::npos) << out;
    EXPECT_GT(hold, ramp) << out;

    out = run("0 0.01\n0.05 0.002\n1 0.002\n", "0 0\n0.05 0\n1 0\n");
    EXPECT_EQ(out.find("imposed motion No 3"), std::string::npos) << out;
    EXPECT_NEAR(u2(), 0.01 + (0.002 - 0.01) * 0.001 / 0.05, 1e-12);  // on the line from (0, 10 mm) to (0.05 s, 2 mm)

    out = run("0 0.002\n0.05 0.002\n1 0.002\n", "0 0\n0.05 0\n1 0\n");
    EXPECT_EQ(count(out, "imposed motion No 3 gives node 2 ux 0.002 m at t = 0 s"), 1u) << out;
    EXPECT_NEAR(u2(), 0.002, 1e-15);
}

// A second run of a stage puts a constraint's DOF at its value before its own
// first step: the stage's first column, written by the first run, shows
// where the node stood; the column of this run's first step shows the value.
TEST_F(MotionStarts, ASecondRunOfTheStageNamesTheColumnThatShowsTheJump)
{
    build();
    write("one.txt", [](std::ofstream& f) { f << "0 1\n100 1\n"; });
    start_new_stage("s1");
    add_force_time_history_path_time_series(1, 2, 1, F, "one.txt");
    transientPieces();
    quiet([] { simulate_using_transient_multistep(0.001, 12); });
    ASSERT_GT(u2(), 5e-3);
    add_single_point_constraint_to_node(2, 1, 0.0);
    const std::string out = quiet([] { simulate_using_transient_multistep(0.001, 2); });
    EXPECT_NE(out.find("a jump of -0.00636712 m in no time (the column of this run's first step shows it there "
                       "already)"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("the stage's first column"), std::string::npos) << out;
}

// A pore pressure (the p of a node of four DOFs) is told in its own words: a
// support stops its change, not a motion of kinetic energy, and an imposed
// motion's records are a pressure's, read from the displacement and velocity
// files in Pa and Pa/s at scale units of 1*m and 1*m/s (the statement asks a
// length and a velocity whatever the DOF); a rotation's the same in rad.
TEST_F(MotionStarts, APorePressureAndARotationAreToldInTheirOwnWords)
{
    build();
    add_node(5, 4, 2, 0, 0);
    add_support_to_node(5, 1);
    add_support_to_node(5, 2);
    add_support_to_node(5, 3);
    setVelocity(5, 3, 8e4);
    start_new_stage("s1");
    disable_output();
    std::string out = quiet([] { add_support_to_node(5, dof2number("p")); });
    EXPECT_NE(out.find("the pore pressure of node 5 changes at 80000 Pa/s: the statement holds it at one value and "
                       "stops its change at once"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("kinetic energy"), std::string::npos) << out;

    // An imposed motion away from where the DOF stands: a pore pressure of a
    // node of four DOFs at 100 kPa, a rotation of a node of six at 0.01 rad.
    struct Case {
        int count;
        const char* dof;
        double stands;
        std::vector<std::string> said;
    };
    const std::vector<Case> cases = {
        {4, "p", 1e5,
         {"imposed motion No 3 gives node 5 p 0 Pa at t = 0 s, where this static run starts; the pressure there is "
          "100000 Pa",
          "give a pressure record that starts at 100000 Pa",
          "reads a pore pressure's records from its displacement and velocity files, in Pa and Pa/s with "
          "displacement_scale_unit = 1*m and velocity_scale_unit = 1*m/s"}},
        {6, "rz", 0.01,
         {"imposed motion No 3 gives node 5 rz 0 rad at t = 0 s, where this static run starts; the node stands at "
          "0.01 rad",
          "give a rotation record that starts at 0.01 rad",
          "reads a rotation's records from its displacement and velocity files, in rad and rad/s with "
          "displacement_scale_unit = 1*m and velocity_scale_unit = 1*m/s"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dof);
        wipe_model();
        build();
        add_node(5, c.count, 2, 0, 0);
        for (int d = 0; d < c.count; ++d)
            if (std::string(dof_name(d, c.count)) != c.dof)
                add_support_to_node(5, dof2number(dof_name(d, c.count)));
        theDomain.getNode(5)->setTrialDisp(c.stands, c.count - 1);
        theDomain.getNode(5)->commitState();
        write("still.txt", [](std::ofstream& f) { f << "0\n0\n0\n"; });
        start_new_stage("s1");
        disable_output();
        ASSERT_EQ(add_imposed_motion(3, 5, dof2number(c.dof), 0.001, 1.0, "still.txt", 1.0, "still.txt", 1.0,
                                     "still.txt"),
                  0);
        staticPieces();
        out = quiet([] { simulate_using_static_multistep(1); });
        for (const std::string& said : c.said)
            EXPECT_NE(out.find(said), std::string::npos) << said << "\n" << out;
        EXPECT_EQ(out.find("displacement record"), std::string::npos) << out;
    }
}
