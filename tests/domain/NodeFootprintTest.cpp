// Adding a node allocates the node and nothing else: a model of a million
// nodes must not pay for a million small heap objects of each kind. The
// allocations are counted through a replacement of the global operator new.
#include <gtest/gtest.h>

#include "CountingNew.h"
#include "domain/Node.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"

namespace {

using counting_new::allocationsOf;

TEST(NodeFootprint, AddingANodeAllocatesOnlyTheNode) {
    Node(0, 3, 0.0, 0.0, 0.0).associatedSubDomains();  // the shared default list is made once
    for (int dofs : {0, 3, 4, 6, 7}) {
        Node* node = nullptr;
        EXPECT_EQ(allocationsOf([&] { node = new Node(1, dofs, 1.0, 2.0, 3.0); }), 1) << dofs << " DOFs";
        EXPECT_EQ(allocationsOf([&] { node->getCrds(); node->associatedSubDomains(); }), 0);
        delete node;
    }
    Node* chaos = nullptr;
    EXPECT_EQ(allocationsOf([&] { chaos = new Node(2, 12, 4, 0.0, 0.0, 0.0); }), 1);
    delete chaos;
}

// What is made on first use reads as what the node held from the start.
TEST(NodeFootprint, StateMadeOnFirstUseReadsAsBefore) {
    Node node(1, 3, 1.0, 2.0, 3.0);
    EXPECT_EQ(node.getCrds().size(), 3);
    EXPECT_EQ(node.getCrds()(2), 3.0);
    const Matrix& mass = node.getMass();
    ASSERT_EQ(mass.rowCount(), 3);
    ASSERT_EQ(mass.columnCount(), 3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(mass(i, j), 0.0);
    EXPECT_EQ(node.getNodalInputEnergy().size(), 1);
    EXPECT_EQ(node.getNodalInputEnergy()(0), 0.0);
    ASSERT_EQ(node.associatedSubDomains().size(), 1);
    EXPECT_EQ(node.associatedSubDomains()(0), 0);
    EXPECT_TRUE(node.getElementsShared().empty());
    EXPECT_TRUE(node.get_locations().empty());
}

// The reaction with the node's inertia (which a static run with driven DOFs
// forms at every node it holds, each step) reads the mass and accelerations
// of a node that has a mass; a node without one makes neither, nor a vector
// for its unbalance with inertia: it allocates its reaction alone.
TEST(NodeFootprint, ReactionWithInertiaOfANodeWithoutMassMakesOnlyTheReaction) {
    Vector load(3);
    load(0) = 2.0;
    load(2) = -5.0;
    Node twin(2, 3, 0.0, 0.0, 0.0);
    twin.getTrialDisp();
    twin.addUnbalancedLoad(load, 1.0);
    const long reactionAlone = allocationsOf([&] { twin.getReaction(); });

    Node node(1, 3, 0.0, 0.0, 0.0);
    node.getTrialDisp();
    node.addUnbalancedLoad(load, 1.0);
    EXPECT_EQ(allocationsOf([&] { node.resetReactionForce(1); }), reactionAlone);
    EXPECT_FALSE(node.hasAcceleration());
    EXPECT_FALSE(node.hasVelocity());
    EXPECT_EQ(node.getReaction()(0), -2.0);
    EXPECT_EQ(node.getReaction()(1), 0.0);
    EXPECT_EQ(node.getReaction()(2), 5.0);

    // With a mass the reaction holds the inertia's force too: -(p - M a).
    Matrix mass(3, 3);
    for (int i = 0; i < 3; ++i) mass(i, i) = 4.0;
    node.setMass(mass);
    Vector a(3);
    a(0) = 0.5;
    a(2) = 0.25;
    node.setTrialAccel(a);
    node.resetReactionForce(1);
    EXPECT_EQ(node.getReaction()(0), -2.0 + 4.0 * 0.5);
    EXPECT_EQ(node.getReaction()(2), 5.0 + 4.0 * 0.25);
    // The static part leaves the inertia out.
    node.resetReactionForce(0);
    EXPECT_EQ(node.getReaction()(0), -2.0);
}

// A node that no load reaches (most nodes of a model, each asked for its
// unbalance at every step) commits its external force, zeros, without a
// vector to hold them; it reads zeros, and a load added later is committed.
TEST(NodeFootprint, ANodeWithoutLoadCommitsItsZeroForceWithoutAllocating) {
    Node node(1, 3, 0.0, 0.0, 0.0);
    node.getTrialDisp();
    node.getUnbalancedLoad();
    EXPECT_EQ(allocationsOf([&] {
                  node.commitState();
                  node.commitState();
              }),
              0);
    const Vector& committed = node.getCommittedUnbalancedLoad();
    ASSERT_EQ(committed.size(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(committed(i), 0.0);
    Vector load(3);
    load(1) = 7.0;
    node.addUnbalancedLoad(load, 1.0);
    node.commitState();
    EXPECT_EQ(node.getCommittedUnbalancedLoad()(1), 7.0);
}

}  // namespace
