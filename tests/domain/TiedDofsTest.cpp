#include <gtest/gtest.h>

#include <vector>

#include "TestSpring.h"
#include "domain/MP_Constraint.h"
#include "domain/TiedDofs.h"
#include "numerics/ID.h"

// DOFs joined while they move apart take one motion that keeps their
// momentum: each weighs by its lumped mass, its node's own and the row sums
// of its elements' mass matrices over the columns of its DOF.

namespace {

// A spring whose mass matrix is a bar's consistent one along x, m [1/3 1/6;
// 1/6 1/3]: its row sum at either node is m / 2.
class ConsistentBar : public TestSpring {
public:
    ConsistentBar(int tag, int a, int b, double m) : TestSpring(tag, a, b, 1.0, 0.0), consistent(6, 6) {
        consistent(0, 0) = consistent(3, 3) = m / 3.0;
        consistent(0, 3) = consistent(3, 0) = m / 6.0;
    }
    const Matrix& getMass() override {
        ++massRequests;
        return consistent;
    }

private:
    Matrix consistent;
};

struct Moving {
    Domain domain;
    ConsistentBar* barA = nullptr;

    // Nodes 1 and 4 fixed ends, 2 and 3 at one place between them; bar A
    // (6 kg) from 1 to 2, bar B (2 kg) from 3 to 4, and 1 kg at node 3.
    Moving() {
        for (auto [tag, x] : {std::pair{1, 0.0}, std::pair{2, 1.0}, std::pair{3, 1.0}, std::pair{4, 2.0}})
            domain.addNode(new Node(tag, 3, x, 0.0, 0.0));
        barA = new ConsistentBar(1, 1, 2, 6.0);
        domain.addElement(barA);
        domain.addElement(new ConsistentBar(2, 3, 4, 2.0));
        Matrix mass(3, 3);
        mass(0, 0) = 1.0;
        domain.getNode(3)->setMass(mass);
    }
    Node& node(int tag) { return *domain.getNode(tag); }
};

TEST(TiedDofs, JoinedMotionsKeepTheMomentumOfNodesAndElements) {
    Moving model;
    model.node(2).setMotionAt(0, 2.0, 1.0);
    model.node(3).setMotionAt(0, -1.0, 3.0);
    model.node(2).setMotionAt(1, 0.5, 0.0);  // a DOF no tie joins keeps its motion
    TiedDofs::joinMotions(model.domain, {{{2, 0}, {3, 0}}});
    // Weights: node 2, bar A's row sum 3 kg; node 3, 1 kg + bar B's 1 kg.
    // Momentum 3 x 2 + 2 x (-1) = 4 over 5 kg; forces 3 x 1 + 2 x 3 = 9.
    for (int tag : {2, 3}) {
        EXPECT_DOUBLE_EQ(model.node(tag).getVel()(0), 0.8) << tag;
        EXPECT_DOUBLE_EQ(model.node(tag).getTrialVel()(0), 0.8) << tag;
        EXPECT_DOUBLE_EQ(model.node(tag).getAccel()(0), 1.8) << tag;
        EXPECT_DOUBLE_EQ(model.node(tag).getTrialAccel()(0), 1.8) << tag;
    }
    EXPECT_DOUBLE_EQ(model.node(2).getVel()(1), 0.5);
}

TEST(TiedDofs, MotionsAlikeAreLeftAndMasslessOnesTakeTheirMean) {
    Moving model;
    // Alike: nothing is formed, nothing changes.
    model.node(2).setMotionAt(0, 1.5, -2.0);
    model.node(3).setMotionAt(0, 1.5, -2.0);
    const int requests = model.barA->massRequests;
    TiedDofs::joinMotions(model.domain, {{{2, 0}, {3, 0}}});
    EXPECT_EQ(model.barA->massRequests, requests);
    EXPECT_DOUBLE_EQ(model.node(3).getVel()(0), 1.5);
    // The y DOFs carry no mass anywhere: the plain mean.
    model.node(2).setMotionAt(1, 1.0, 4.0);
    model.node(3).setMotionAt(1, 0.0, 0.0);
    TiedDofs::joinMotions(model.domain, {{{2, 1}, {3, 1}}});
    for (int tag : {2, 3}) {
        EXPECT_DOUBLE_EQ(model.node(tag).getVel()(1), 0.5) << tag;
        EXPECT_DOUBLE_EQ(model.node(tag).getAccel()(1), 2.0) << tag;
    }
}

// What a transient run leaves of its equation of motion is held by node as
// shares of each equation: the value the equation gives every DOF of a tied
// set is shared by their lumped masses (equally without mass), so that the
// shares add up to it again whether the set stays, grows or is untied.
TEST(TiedDofs, ForcesOfATiedSetAreSharedByMassAndSummedBack) {
    Moving model;
    ID x(1);
    x(0) = 0;
    ID y(1);
    y(0) = 1;
    model.domain.addMP_Constraint(new MP_Constraint(1, 2, 3, Matrix(1, "identity"), x, x));
    model.domain.addMP_Constraint(new MP_Constraint(2, 2, 3, Matrix(1, "identity"), y, y));
    TiedDofs::NodeValues values;
    for (int tag : {1, 2, 3, 4}) values[tag] = Vector(3);
    // One equation's value at both DOFs of each set; node 1's DOF is tied
    // to nothing and keeps its own.
    values[2](0) = values[3](0) = 10.0;
    values[2](1) = values[3](1) = 4.0;
    values[1](0) = 7.0;
    TiedDofs::shareAtTies(model.domain, values);
    // Along x node 2 weighs 3 kg (bar A's row sum), node 3 2 kg; along y
    // nothing carries mass: halves.
    EXPECT_DOUBLE_EQ(values[2](0), 6.0);
    EXPECT_DOUBLE_EQ(values[3](0), 4.0);
    EXPECT_DOUBLE_EQ(values[2](1), 2.0);
    EXPECT_DOUBLE_EQ(values[3](1), 2.0);
    EXPECT_DOUBLE_EQ(values[1](0), 7.0);
    // Shares already (different values): left as they are.
    TiedDofs::NodeValues shares = values;
    TiedDofs::shareAtTies(model.domain, shares);
    EXPECT_DOUBLE_EQ(shares[2](0), 6.0);
    EXPECT_DOUBLE_EQ(shares[3](0), 4.0);
    // Summed back: the equation's value at every DOF of the set.
    TiedDofs::sumAtTies(model.domain, values);
    for (int tag : {2, 3}) {
        EXPECT_DOUBLE_EQ(values[tag](0), 10.0) << tag;
        EXPECT_DOUBLE_EQ(values[tag](1), 4.0) << tag;
    }
    EXPECT_DOUBLE_EQ(values[1](0), 7.0);
}

}  // namespace
