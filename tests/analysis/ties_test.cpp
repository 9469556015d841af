#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ConsoleCapture.h"
#include "SpringModel.h"
#include "StaticRig.h"

// Equal-DOF ties between several nodes at one place must give the answer of
// the same model with those nodes merged into one, whatever the order of the
// node tags and of the constraints.
//
// The merged model: places 1 to 4 on a line, place 1 fixed, springs 1-2
// (100), 2-3 (200), 3-4 (300) and 2-4 (50), loads 3 at place 2, 7 at place 3
// and 11 at place 4. In the tied models place 3 is three nodes a, b, c: the
// spring 2-3 ends at a, the spring 3-4 starts at b, and the load of place 3
// acts on c. Place 1 is two nodes: the support at node 1, and node d tied to
// it where the spring 1-2 starts.

namespace {

struct Spring {
    int a, b;
    double k;
};

// Static linear solution of springs on one DOF per node; fixed: the
// supported nodes; ties: (constrained node, retained node) in the order the
// constraints are added. Returns each node's displacement.
std::map<int, double> solve(const std::vector<int>& nodes, const std::vector<Spring>& springs,
                            const std::map<int, double>& loads, const std::vector<int>& fixed,
                            const std::vector<std::pair<int, int>>& ties, std::string* messages = nullptr) {
    Domain domain;
    for (int n : nodes) domain.addNode(new Node(n, 1, n, 0.0, 0.0));
    int tag = 1;
    for (const Spring& s : springs) domain.addElement(new TestSpring(tag++, s.a, s.b, s.k));
    for (int n : fixed) domain.addSP_Constraint(new SP_Constraint(0, n, 0, 0.0, true));
    ID dof(1);
    dof(0) = 0;
    tag = 1;
    for (auto [constrained, retained] : ties)
        domain.addMP_Constraint(new MP_Constraint(tag++, retained, constrained, Matrix(1, "identity"), dof, dof));
    auto* pattern = new LoadPattern(1);
    pattern->setTimeSeries(new LinearSeries(1.0));
    domain.addLoadPattern(pattern);
    tag = 1;
    for (auto [n, p] : loads) {
        Vector load(1);
        load(0) = p;
        domain.addNodalLoad(new NodalLoad(tag++, n, load, false), 1);
    }
    std::map<int, double> disp;
    {
        StaticRig rig(domain, new Linear(), new LoadControl(1.0, 1, 1.0, 1.0), nullptr);
        ConsoleCapture q;
        const int result = rig.analysis.analyze(1);
        q.finish();
        EXPECT_EQ(result, 0) << q.err;
        if (messages != nullptr) *messages = q.out + q.err;
        for (int n : nodes) disp[n] = domain.getNode(n)->getDisp()(0);
    }
    return disp;
}

std::map<int, double> merged() {
    return solve({1, 2, 3, 4}, {{1, 2, 100}, {2, 3, 200}, {3, 4, 300}, {2, 4, 50}}, {{2, 3}, {3, 7}, {4, 11}},
                 {1}, {});
}

struct TieCase {
    const char* name;
    int a, b, c, d;                         // tags of the nodes at places 3 (a, b, c) and 1 (d)
    std::vector<std::pair<char, char>> ties;  // constrained, retained by letter, in command order
};

}  // namespace

TEST(EqualDOFTies, ChainsCyclesAndTreesGiveTheMergedAnswer) {
    const std::map<int, double> expected = merged();
    // The merged model itself, by hand: the springs meeting at place 2 and 4
    // balance the loads (equilibrium of the whole: the support takes 21).
    EXPECT_NEAR(100.0 * expected.at(2), 21.0, 1e-9);

    const std::vector<TieCase> cases = {
        {"chain a->b->c", 7, 8, 6, 9, {{'a', 'b'}, {'b', 'c'}, {'d', '1'}}},
        {"chain a->b->c, constraints reversed", 7, 8, 6, 9, {{'b', 'c'}, {'a', 'b'}, {'d', '1'}}},
        {"chain, tags rising along it", 6, 7, 8, 9, {{'a', 'b'}, {'b', 'c'}, {'d', '1'}}},
        {"chain, tags falling along it", 8, 7, 6, 9, {{'a', 'b'}, {'b', 'c'}, {'d', '1'}}},
        {"chain, tags falling, constraints reversed", 8, 7, 6, 9, {{'b', 'c'}, {'a', 'b'}, {'d', '1'}}},
        {"chain ending at the free node", 7, 8, 6, 9, {{'c', 'b'}, {'b', 'a'}, {'d', '1'}}},
        {"cycle of two and a tie into it", 7, 8, 6, 9, {{'a', 'b'}, {'b', 'a'}, {'c', 'b'}, {'d', '1'}}},
        {"cycle of two, other tags", 8, 6, 7, 9, {{'c', 'a'}, {'b', 'a'}, {'a', 'b'}, {'d', '1'}}},
        {"cycle of three", 7, 8, 6, 9, {{'a', 'b'}, {'b', 'c'}, {'c', 'a'}, {'d', '1'}}},
        {"cycle of three, reversed", 6, 8, 7, 9, {{'c', 'a'}, {'b', 'c'}, {'a', 'b'}, {'d', '1'}}},
        {"tree onto c", 7, 8, 6, 9, {{'a', 'c'}, {'b', 'c'}, {'d', '1'}}},
        {"tree onto a", 8, 6, 7, 9, {{'c', 'a'}, {'b', 'a'}, {'d', '1'}}},
        {"chain onto the support", 7, 8, 6, 10, {{'a', 'b'}, {'b', 'c'}, {'d', 'e'}, {'e', '1'}}},
        {"chain onto the support, reversed", 7, 8, 6, 9, {{'e', '1'}, {'d', 'e'}, {'a', 'b'}, {'b', 'c'}}},
    };
    for (const TieCase& t : cases) {
        SCOPED_TRACE(t.name);
        // e: a further node at place 1, between d and the support (its tag
        // lies on the other side of d's).
        const int e = t.d == 9 ? 10 : 9;
        const std::map<char, int> tagOf = {{'a', t.a}, {'b', t.b}, {'c', t.c}, {'d', t.d}, {'e', e}, {'1', 1}};
        std::vector<std::pair<int, int>> ties;
        std::vector<int> nodes = {1, 2, 4, t.a, t.b, t.c, t.d};
        for (auto [constrained, retained] : t.ties) {
            ties.push_back({tagOf.at(constrained), tagOf.at(retained)});
            if (constrained == 'e') nodes.push_back(e);
        }
        const std::map<int, double> got =
            solve(nodes, {{t.d, 2, 100}, {2, t.a, 200}, {t.b, 4, 300}, {2, 4, 50}}, {{2, 3}, {t.c, 7}, {4, 11}}, {1},
                  ties);
        const double tol = 1e-12 * std::abs(expected.at(4));
        EXPECT_NEAR(got.at(2), expected.at(2), tol);
        EXPECT_NEAR(got.at(4), expected.at(4), tol);
        for (int n : {t.a, t.b, t.c}) EXPECT_NEAR(got.at(n), expected.at(3), tol) << "node " << n;
        EXPECT_NEAR(got.at(t.d), 0.0, tol);
    }
}

TEST(EqualDOFTies, ATieToADOFTheRetainedNodeLacksIsHeldAndNamed) {
    // Node 3 has one DOF; a tie of node 2's DOF 1 to node 3's DOF 2 cannot
    // carry an equation: node 2 is held (not tied to whatever equation 0 is)
    // and the message names the missing DOF.
    Domain domain;
    domain.addNode(new Node(1, 1, 0.0, 0.0, 0.0));
    domain.addNode(new Node(2, 1, 1.0, 0.0, 0.0));
    domain.addNode(new Node(3, 1, 2.0, 0.0, 0.0));
    domain.addElement(new TestSpring(1, 1, 2, 100.0));
    domain.addElement(new TestSpring(2, 2, 3, 100.0));
    domain.addSP_Constraint(new SP_Constraint(0, 1, 0, 0.0, true));
    ID constrained(1), retained(1);
    constrained(0) = 0;
    retained(0) = 1;
    domain.addMP_Constraint(new MP_Constraint(1, 3, 2, Matrix(1, "identity"), constrained, retained));
    auto* pattern = new LoadPattern(1);
    pattern->setTimeSeries(new LinearSeries(1.0));
    domain.addLoadPattern(pattern);
    Vector load(1);
    load(0) = 5.0;
    domain.addNodalLoad(new NodalLoad(1, 3, load, false), 1);
    StaticRig rig(domain, new Linear(), new LoadControl(1.0, 1, 1.0, 1.0), nullptr);
    ConsoleCapture q;
    EXPECT_EQ(rig.analysis.analyze(1), 0);
    q.finish();
    EXPECT_NE(q.err.find("DOF 1 of node 2 is tied to DOF 2 of node 3, which the model does not have"),
              std::string::npos)
        << q.err;
    EXPECT_NEAR(domain.getNode(2)->getDisp()(0), 0.0, 1e-14);
    EXPECT_NEAR(domain.getNode(3)->getDisp()(0), 0.05, 1e-12);
}

TEST(EqualDOFTies, ADOFTiedToAMovedSupportFollowsIt) {
    // Node 1 is moved by 0.01 and held there; the DOFs tied to it, directly
    // or through another tied node, move with it. Springs of 100 from the
    // tied node 2 to node 3 and from node 3 to the fixed node 4 share the
    // movement equally: node 3 moves 0.005 (two equal springs in series).
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> ties;  // constrained, retained
    };
    const std::vector<Case> cases = {
        {"tied to the support", {{2, 1}}},
        {"tied through a node tied to the support", {{2, 5}, {5, 1}}},
        {"tied through a node, constraints reversed", {{5, 1}, {2, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Domain domain;
        const bool throughNode5 = c.ties.size() > 1;
        for (int n = 1; n <= (throughNode5 ? 5 : 4); ++n) domain.addNode(new Node(n, 1, n, 0.0, 0.0));
        domain.addElement(new TestSpring(1, 2, 3, 100.0));
        domain.addElement(new TestSpring(2, 3, 4, 100.0));
        domain.addSP_Constraint(new SP_Constraint(0, 1, 0, 0.01, true));
        domain.addSP_Constraint(new SP_Constraint(0, 4, 0, 0.0, true));
        ID dof(1);
        dof(0) = 0;
        int tag = 1;
        for (auto [constrained, retained] : c.ties)
            domain.addMP_Constraint(new MP_Constraint(tag++, retained, constrained, Matrix(1, "identity"), dof, dof));
        auto* pattern = new LoadPattern(1);
        pattern->setTimeSeries(new LinearSeries(1.0));
        domain.addLoadPattern(pattern);
        StaticRig rig(domain, new Linear(), new LoadControl(1.0, 1, 1.0, 1.0), nullptr);
        ConsoleCapture q;
        const int result = rig.analysis.analyze(1);
        q.finish();
        EXPECT_EQ(result, 0) << q.err;
        EXPECT_NEAR(domain.getNode(1)->getDisp()(0), 0.01, 1e-14) << q.err;
        EXPECT_NEAR(domain.getNode(2)->getDisp()(0), 0.01, 1e-14);
        if (throughNode5) {
            EXPECT_NEAR(domain.getNode(5)->getDisp()(0), 0.01, 1e-14);
        }
        EXPECT_NEAR(domain.getNode(3)->getDisp()(0), 0.005, 1e-14);
    }
}
