// Two constraints on one DOF, or on DOFs that equal-DOF ties join: supports,
// single point constraints, imposed motions and both tie statements, in
// either order. Those that agree are applied as one constraint in every kind
// of run (the tied DOFs move as one: held, at the value, following the
// motion); those that would give one DOF two values refuse the run, naming
// both. Every answer is that of the same model with the tied nodes merged.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../domain/TestSpring.h"
#include "CommandFixture.h"
#include "commands/control.h"
#include "commands/loads.h"
#include "commands/model.h"
#include "commands/session.h"
#include "domain/Node.h"
#include "output/ResultOutput.h"

namespace {

constexpr double k1 = 100.0, k2 = 50.0, k3 = 300.0, P = 10.0, d = 0.004;

// Nodes on x, each free along ux alone: node 1 held, a spring k1 from 1 to
// 2, node 3 at node 2's place, a spring k2 from 3 to 4, node 5 at node 2's
// place too on a spring k3 to the held node 6; a load P on node 4 along ux.
// The constraints under test act on nodes 2, 3 and 5 along ux. The records
// move a DOF by d a second (ramp) or 2 d a second (steep), sampled every
// 0.01 s, each with its velocity and acceleration.
class ConstraintPairs : public CommandTest {
protected:
    void build(double massOf2 = 0.0, double massOf4 = 0.0) {
        const double x[7] = {0, 0, 1, 1, 2, 1, 0};
        for (int n = 1; n <= 6; ++n) {
            add_node(n, 3, x[n], 0.0, 0.0);
            add_support_to_node(n, 2);
            add_support_to_node(n, 3);
        }
        add_support_to_node(1, 1);
        add_support_to_node(6, 1);
        theDomain.addElement(new TestSpring(1, 1, 2, k1, 0.0));
        theDomain.addElement(new TestSpring(2, 3, 4, k2, 0.0));
        theDomain.addElement(new TestSpring(3, 5, 6, k3, 0.0));
        if (massOf2 > 0.0) add_mass_to_node(2, massOf2, massOf2, massOf2);
        if (massOf4 > 0.0) add_mass_to_node(4, massOf4, massOf4, massOf4);
        for (auto [name, rate] : {std::pair{"ramp", d}, std::pair{"steep", 2.0 * d}}) {
            std::ofstream disp(std::string(name) + ".txt"), vel(std::string(name) + "_v.txt"),
                accel(std::string(name) + "_a.txt");
            for (int i = 0; i <= 400; ++i) {
                disp << rate * 0.01 * i << "\n";
                vel << rate << "\n";
                accel << 0.0 << "\n";
            }
        }
    }
    void reset() {
        wipe_model();
        note_output_switches_used();
        ModelName = "model";
        StageName.clear();
    }
    double u(int node) { return theDomain.getNode(node)->getDisp()(0); }
    double v(int node) { return theDomain.getNode(node)->getVel()(0); }
};

// The constraint statements, each on ux.
auto fix(int node) {
    return [=] { return add_support_to_node(node, 1); };
}
auto value(int node, double x) {
    return [=] { return add_single_point_constraint_to_node(node, 1, x); };
}
auto motion(int number, int node, std::string record = "ramp") {
    return [=] {
        return add_imposed_motion(number, node, 1, 0.01, 1.0, record + ".txt", 1.0, record + "_v.txt", 1.0,
                                  record + "_a.txt");
    };
}
auto tie(int master, int slave) {
    return [=] { return add_equaldof_to_two_nodes(master, slave, 1); };
}
auto tieByDofs(int master, int slave) {
    return [=] { return add_equaldof_to_two_nodes_two_dofs(master, slave, 1, 1); };
}

using Statements = std::vector<std::function<int()>>;

// A stage with the constraints and (unless told) the load; false when a
// statement was refused.
bool give(const Statements& statements, bool load = true) {
    start_new_stage("s");
    disable_output();
    for (const auto& statement : statements)
        if (statement() != 0) return false;
    return !load || add_load(90, 4, P, 0.0, 0.0) == 0;
}

void staticPieces() {
    define_static_solution_advancement_integrator_load_control(1.0);
    define_algorithm_with_no_convergence_check_for_analysis();
    define_solver_umfpack_for_analysis();
}

void transientPieces() {
    define_convergence_test_Absolute_Norm_Unbalanced_Force(1e-10, 10);
    define_algorithm_newton_for_analysis();
    define_solver_umfpack_for_analysis();
    define_dynamic_solution_advancement_integrator_newmark(0.5, 0.25);
}

} // namespace

// A static run of one step of load factor 1 (the records' time 1 s: the
// motions at d, or 2 d).
TEST_F(ConstraintPairs, ThoseThatAgreeAreOneConstraintInAStaticRun)
{
    const double free = P / k1, shared = P / (k1 + k3);
    struct Case {
        const char* name;
        Statements statements;
        double u2, u3, u5;  // node 5 at 0 but where it is tied
    };
    const std::vector<Case> cases = {
        {"a tie", {tie(2, 3)}, free, free, 0.0},
        {"a tie of the DOF-by-DOF statement", {tieByDofs(2, 3)}, free, free, 0.0},
        {"a tie given twice", {tie(2, 3), tie(2, 3)}, free, free, 0.0},
        {"a tie given both ways", {tie(2, 3), tie(3, 2)}, free, free, 0.0},
        {"a support of the slave", {fix(3), tie(2, 3)}, 0.0, 0.0, 0.0},
        {"a support of the slave given after the tie", {tieByDofs(2, 3), fix(3)}, 0.0, 0.0, 0.0},
        {"a support of the master", {fix(2), tie(2, 3)}, 0.0, 0.0, 0.0},
        {"supports of both", {fix(2), fix(3), tie(2, 3)}, 0.0, 0.0, 0.0},
        {"a value of the slave", {value(3, d), tie(2, 3)}, d, d, 0.0},
        {"a value of the master", {tie(2, 3), value(2, d)}, d, d, 0.0},
        // A support holds its DOF where it is, at 0 here: a value of 0 is
        // the same constraint, and so are two values of 0.
        {"a support of the master, a value of 0 of the slave", {fix(2), tie(2, 3), value(3, 0.0)}, 0.0, 0.0, 0.0},
        {"a value of 0 of the master, a support of the slave", {value(2, 0.0), fix(3), tie(2, 3)}, 0.0, 0.0, 0.0},
        {"values of 0 of both", {value(2, 0.0), value(3, 0.0), tie(2, 3)}, 0.0, 0.0, 0.0},
        {"a motion of the slave", {motion(7, 3), tie(2, 3)}, d, d, 0.0},
        {"a motion of the slave, the DOF-by-DOF tie", {tieByDofs(2, 3), motion(7, 3)}, d, d, 0.0},
        {"a motion of the master", {tie(2, 3), motion(7, 2)}, d, d, 0.0},
        {"motions of one record on both", {motion(7, 2), motion(8, 3), tie(2, 3)}, d, d, 0.0},
        {"the slave tied to two masters", {tie(2, 3), tie(5, 3)}, shared, shared, shared},
        {"a chain through the slave", {tie(2, 3), tieByDofs(3, 5)}, shared, shared, shared},
        {"two masters and a motion of the slave", {tie(2, 3), motion(7, 3), tie(5, 3)}, d, d, d},
        {"two masters and a support of one", {tie(2, 3), tie(5, 3), fix(5)}, 0.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        build();
        ASSERT_TRUE(give(c.statements));
        staticPieces();
        int result = -1;
        const std::string out = quiet([&] { result = simulate_using_static_multistep(1); });
        ASSERT_EQ(result, 0) << out;
        EXPECT_EQ(out.find("already specified"), std::string::npos) << out;
        EXPECT_EQ(out.find("Error"), std::string::npos) << out;
        const double tol = 1e-12;
        EXPECT_NEAR(u(2), c.u2, tol);
        EXPECT_NEAR(u(3), c.u3, tol);
        EXPECT_NEAR(u(5), c.u5, tol);
        // The spring k2 carries P whatever holds its first node.
        EXPECT_NEAR(u(4), c.u3 + P / k2, tol);
    }
}

TEST_F(ConstraintPairs, ThoseThatDisagreeRefuseTheRunNamingBoth)
{
    struct Case {
        const char* name;
        Statements statements;
        std::vector<std::string> said;
    };
    const std::vector<Case> cases = {
        {"a support of the master, a motion of the slave",
         {fix(2), tie(2, 3), motion(7, 3)},
         {"node 2 along ux is held by a support (fix), and node 3 along ux, which equal_dof ties join to it, is "
          "moved by imposed motion No 7: tied DOFs move as one, and these would move them apart. Keep one "
          "(remove load No 7; or free node No 2 dofs ux;, or untie them: remove constraint equal_dof node No 3;)."}},
        {"a motion of the master, a support of the slave given first",
         {fix(3), tieByDofs(2, 3), motion(7, 2)},
         {"node 2 along ux is moved by imposed motion No 7, and node 3 along ux, which equal_dof ties join to it, "
          "is held by a support (fix)"}},
        {"motions of two records",
         {motion(7, 2), tie(2, 3), motion(8, 3, "steep")},
         {"node 2 along ux is moved by imposed motion No 7, and node 3 along ux, which equal_dof ties join to it, "
          "is moved by imposed motion No 8"}},
        {"a value of the master, a support of the slave",
         {value(2, d), fix(3), tie(2, 3)},
         {"node 2 along ux is held at 0.004 m by a single point constraint, and node 3 along ux"}},
        {"two values",
         {value(2, d), value(3, 2.0 * d), tie(2, 3)},
         {"is held at 0.004 m by a single point constraint, and node 3 along ux, which equal_dof ties join to it, "
          "is held at 0.008 m"}},
        // Values apart past six digits show apart.
        {"two values close together",
         {value(2, 1e-3), value(3, 1.0000000001e-3), tie(2, 3)},
         {"is held at 0.001 m by a single point constraint, and node 3 along ux, which equal_dof ties join to it, "
          "is held at 0.0010000000001 m"}},
        {"a motion of the slave, a support of its second master",
         {tie(2, 3), motion(7, 3), tie(5, 3), fix(5)},
         {"node 3 along ux is moved by imposed motion No 7, and node 5 along ux, which equal_dof ties join to it, is "
          "held by a support (fix)",
          "remove constraint equal_dof node No 3;"}},
        {"a support and a motion of one DOF",
         {fix(3), motion(7, 3)},
         {"node 3 along ux is held by a support (fix), and it is moved by imposed motion No 7: a DOF takes one "
          "value, and these would give it two. Keep one (remove load No 7; or free node No 3 dofs ux;)."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        build();
        ASSERT_TRUE(give(c.statements));
        staticPieces();
        int result = 0;
        const std::string out = quiet([&] { result = simulate_using_static_multistep(1); });
        EXPECT_EQ(result, -1);
        for (const std::string& text : c.said) EXPECT_NE(out.find(text), std::string::npos) << out;
        EXPECT_NE(out.find("Nothing is run."), std::string::npos) << out;
        EXPECT_EQ(u(4), 0.0);
    }
}

// Every kind of run meets the refusal before its first step, and runs once
// the constraint at odds is removed.
TEST_F(ConstraintPairs, EveryKindOfRunRefusesConstraintsAtOdds)
{
    struct Kind {
        const char* name;
        std::function<void()> pieces;
        std::function<int()> run;
    };
    const std::vector<Kind> kinds = {
        {"static", staticPieces, [] { return simulate_using_static_multistep(1); }},
        {"transient", transientPieces, [] { return simulate_using_transient_multistep(0.01, 2); }},
        {"variable-step", transientPieces,
         [] { return simulate_using_transient_variable_multistep(0.01, 2, 0.001, 0.01, 5); }},
        {"eigen", [] {}, [] { return simulate_using_eigen_analysis(1); }},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        reset();
        build(1.0, 1.0);
        add_mass_to_node(5, 1.0, 1.0, 1.0);
        ASSERT_TRUE(give({fix(2), tie(2, 3), motion(7, 3)}));
        k.pieces();
        int result = 0;
        std::string out = quiet([&] { result = k.run(); });
        EXPECT_EQ(result, -1);
        EXPECT_NE(out.find("is moved by imposed motion No 7: tied DOFs move as one"), std::string::npos) << out;
        ASSERT_EQ(remove_load(7), 0);
        out = quiet([&] { result = k.run(); });
        EXPECT_EQ(result, 0) << out;
        EXPECT_EQ(u(3), 0.0);
    }
}

// A motion d(t) = c t of the slave moves the master with it in a transient
// run, its velocity too: the spring k2 from them to the mass m on node 4,
// from rest, gives m u'' + k2 (u - c t) = 0, u = c t - (c / w) sin(w t).
// Newmark's average acceleration at w dt = 0.05 is off that by less than
// (w dt)^2 / 12 of c t in phase.
TEST_F(ConstraintPairs, ATransientRunMovesTheTiedDOFsWithTheMotion)
{
    const double m = 2.0, w = std::sqrt(k2 / m), dt = 0.01;
    const int steps = 100;
    for (bool motionOnSlave : {true, false}) {
        SCOPED_TRACE(motionOnSlave ? "the slave moved" : "the master moved");
        reset();
        build(0.0, m);
        ASSERT_TRUE(give({tie(2, 3), motion(7, motionOnSlave ? 3 : 2)}, false));
        transientPieces();
        int result = -1;
        const std::string out = quiet([&] { result = simulate_using_transient_multistep(dt, steps); });
        ASSERT_EQ(result, 0) << out;
        const double t = steps * dt;
        EXPECT_NEAR(u(2), d * t, 1e-12);
        EXPECT_NEAR(u(3), d * t, 1e-12);
        EXPECT_NEAR(v(2), d, 1e-9);
        EXPECT_NEAR(v(3), d, 1e-9);
        EXPECT_NEAR(u(4), d * t - d / w * std::sin(w * t), (w * dt) * (w * dt) / 12.0 * d * t);
    }
}

// A support of the slave holds the master in an eigen run: node 2, of mass
// 100 on the spring k1 (eigenvalue 1), is held, and the lowest mode is the
// mass 2 of node 4 on the spring k2 from a held end, k2 / 2 = 25 (node 5,
// of mass 1 on the spring k3, has 300).
TEST_F(ConstraintPairs, AnEigenRunHoldsTheMasterOfASupportedSlave)
{
    for (bool tieFirst : {true, false}) {
        SCOPED_TRACE(tieFirst ? "the tie first" : "the support first");
        reset();
        build(100.0, 2.0);
        add_mass_to_node(5, 1.0, 1.0, 1.0);
        ASSERT_TRUE(give(tieFirst ? Statements{tie(2, 3), fix(3)} : Statements{fix(3), tie(2, 3)}, false));
        int result = -1;
        const std::string out = quiet([&] { result = simulate_using_eigen_analysis(1); });
        ASSERT_EQ(result, 0) << out;
        const Vector& values = theResults.getEigenvalues();
        ASSERT_GE(values.size(), 1);
        EXPECT_NEAR(values(0), k2 / 2.0, 1e-9 * k2);
    }
}

// A support that holds tied DOFs carries what acts on all of them: the
// support's reaction takes the loads and element forces of the DOFs the ties
// join to it, so the reactions balance the loads. The load P on node 2 or 3
// (a held DOF: nothing moves, P goes straight into the support), or on node
// 4 through the spring k2; a value d of the slave stretches k1 by d, whose
// k1 d the support of node 1 takes back.
TEST_F(ConstraintPairs, ASupportOfTiedDOFsTakesTheirForces)
{
    struct Case {
        const char* name;
        Statements statements;
        int loaded;
        std::vector<std::pair<int, double>> reactions;  // node, its reaction along ux
    };
    const std::vector<Case> cases = {
        {"a support of the slave, the master loaded", {fix(3), tie(2, 3)}, 2, {{3, -P}, {1, 0.0}, {6, 0.0}}},
        {"a support of the master, the slave loaded", {fix(2), tieByDofs(2, 3)}, 3, {{2, -P}, {1, 0.0}}},
        {"a support of the slave, the load beyond it", {fix(3), tie(2, 3)}, 4, {{3, -P}, {1, 0.0}}},
        {"a support of the second master", {tie(2, 3), tie(5, 3), fix(5)}, 2, {{5, -P}, {1, 0.0}, {6, 0.0}}},
        {"supports of both", {fix(2), fix(3), tie(2, 3)}, 3, {{2, 0.0}, {3, -P}, {1, 0.0}}},
        {"a value of the slave", {value(3, d), tie(2, 3)}, 4, {{3, k1 * d - P}, {1, -k1 * d}}},
        {"a tie with no support", {tie(2, 3)}, 4, {{1, -P}, {6, 0.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        build();
        ASSERT_TRUE(give(c.statements, false));
        ASSERT_EQ(add_load(90, c.loaded, P, 0.0, 0.0), 0);
        staticPieces();
        int result = -1;
        const std::string out = quiet([&] { result = simulate_using_static_multistep(1); });
        ASSERT_EQ(result, 0) << out;
        ASSERT_EQ(theDomain.calculateNodalReactions(0), 0);
        double sum = 0.0;
        for (auto [node, expected] : c.reactions) {
            const double reaction = theDomain.getNode(node)->getReaction()(0);
            EXPECT_NEAR(reaction, expected, 1e-9 * P) << "node " << node;
            sum += reaction;
        }
        EXPECT_NEAR(sum, -P, 1e-9 * P);
    }
}
