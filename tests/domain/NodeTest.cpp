#include <gtest/gtest.h>

#include <stdexcept>

#include "domain/Node.h"
#include "../numerics/TestValues.h"

namespace {

TEST(NodeKinematics, IncrementsTrackTrialAndLastChange) {
    Node node(1, 3, 0, 0, 0);
    EXPECT_EQ(node.incrTrialDisp(vec({0.1, 0, 0})), 0);
    EXPECT_EQ(node.incrTrialDisp(vec({0.2, 0, 0})), 0);
    EXPECT_NEAR(node.getTrialDisp()(0), 0.3, 1e-15);
    EXPECT_NEAR(node.getIncrDisp()(0), 0.3, 1e-15);
    EXPECT_NEAR(node.getIncrDeltaDisp()(0), 0.2, 1e-15);
    EXPECT_EQ(node.getDisp()(0), 0.0);

    node.commitState();
    EXPECT_NEAR(node.getDisp()(0), 0.3, 1e-15);
    EXPECT_EQ(node.getIncrDisp()(0), 0.0);
    EXPECT_EQ(node.setTrialDisp(0.4, 0), 0);
    EXPECT_EQ(node.setTrialDisp(0.5, 0), 0);
    EXPECT_NEAR(node.getIncrDisp()(0), 0.2, 1e-15);
    EXPECT_NEAR(node.getIncrDeltaDisp()(0), 0.1, 1e-15);

    node.revertToLastCommit();
    EXPECT_NEAR(node.getTrialDisp()(0), 0.3, 1e-15);
    EXPECT_EQ(node.getIncrDeltaDisp()(0), 0.0);
}

TEST(NodeKinematics, WrongSizesAreRefusedAndChangeNothing) {
    Node node(1, 3, 0, 0, 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(node.setTrialDisp(1.0, 3), -2);
    EXPECT_EQ(node.setTrialDisp(vec({1, 2})), -2);
    EXPECT_EQ(node.incrTrialDisp(vec({1, 2, 3, 4})), -2);
    EXPECT_EQ(node.setTrialVel(vec({1})), -2);
    EXPECT_EQ(node.incrTrialAccel(vec({1})), -2);
    EXPECT_EQ(node.addUnbalancedLoad(vec({1, 2, 3, 4}), 1.0), -1);
    EXPECT_EQ(node.addReactionForce(vec({1}), 1.0), -1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(node.getTrialDisp().Norm(), 0.0);
    EXPECT_EQ(node.getTrialVel().Norm(), 0.0);
    EXPECT_EQ(node.getUnbalancedLoad().Norm(), 0.0);
}

TEST(NodeKinematics, RawBlocksHoldTrialCommittedAndIncrements) {
    Node node(1, 3, 0, 0, 0);
    node.setTrialDisp(vec({1, 2, 3}));
    node.commitState();
    node.setTrialDisp(vec({2, 2, 3}));
    const std::vector<float> raw = node.getRawDisp();
    ASSERT_EQ(raw.size(), 12u);
    EXPECT_EQ(raw[0], 2.0f);  // trial
    EXPECT_EQ(raw[3], 1.0f);  // committed
    EXPECT_EQ(raw[6], 1.0f);  // increment
    EXPECT_EQ(raw[9], 1.0f);  // last change
    Node copy(2, 3, 0, 0, 0);
    EXPECT_EQ(copy.setRawDisp(raw), 0);
    EXPECT_EQ(copy.getIncrDisp()(0), 1.0);
}

TEST(NodeLoads, ShortLoadsFillTheFirstDofs) {
    Node node(1, 3, 0, 0, 0);
    EXPECT_EQ(node.addUnbalancedLoad(vec({1, -2}), 2.0), 0);
    EXPECT_EQ(node.addUnbalancedLoad(vec({5, 5, 5}), false), 0);  // not recorded: no effect
    const Vector& p = node.getUnbalancedLoad();
    EXPECT_EQ(p(0), 2.0);
    EXPECT_EQ(p(1), -4.0);
    EXPECT_EQ(p(2), 0.0);
}

TEST(NodeLoads, InputEnergyIsTheTrapezoidalWorkOfTheStep) {
    Node node(1, 3, 0, 0, 0);
    node.addUnbalancedLoad(vec({10, 0, 0}), 1.0);
    node.commitState();  // no displacement yet: no energy
    EXPECT_EQ(node.getNodalInputEnergy()(0), 0.0);
    node.zeroUnbalancedLoad();
    node.addUnbalancedLoad(vec({20, 0, 0}), 1.0);
    node.incrTrialDisp(vec({0.1, 0, 0}));
    node.commitState();
    EXPECT_NEAR(node.getNodalInputEnergy()(0), 0.5 * (10 + 20) * 0.1, 1e-12);

    // A node of polynomial-chaos terms: its loads are the projections of the
    // force on the terms, its displacements the terms' coefficients, and the
    // mean work is the sum of their products.
    Node stochastic(2, 3, 3, 0, 0, 0);
    stochastic.addUnbalancedLoad(vec({20, 4, 0}), 1.0);
    stochastic.incrTrialDisp(vec({0.1, 0.5, 0.3}));
    stochastic.commitState();
    EXPECT_NEAR(stochastic.getNodalInputEnergy()(0), 0.5 * 20 * 0.1 + 0.5 * 4 * 0.5, 1e-12);

    // Driven through a penalty spring of 1000 N/m toward 10 mm (its load
    // 10 N), the node moved 4 mm: the spring's force goes from 10 N to 6 N.
    Node driven(3, 1, 0, 0, 0);
    driven.addNodalPenaltyStiffness(1000.0, 0);
    driven.addUnbalancedLoad(vec({10}), 1.0);
    driven.commitState();
    EXPECT_EQ(driven.getNodalInputEnergy()(0), 0.0);
    driven.incrTrialDisp(vec({0.004}));
    driven.commitState();
    EXPECT_NEAR(driven.getNodalInputEnergy()(0), 0.5 * (10 + 6) * 0.004, 1e-12);
}

TEST(NodeLoads, InertiaLoadOfAGroundAcceleration) {
    Node node(1, 3, 0, 0, 0);
    Matrix M(3, 3);
    for (int i = 0; i < 3; ++i) M(i, i) = 2.0;
    ASSERT_EQ(node.setMass(M), 0);
    EXPECT_EQ(node.addInertiaLoadToUnbalance(vec({1.0}), 1.0), 0);  // no R yet: nothing
    EXPECT_EQ(node.getUnbalancedLoad().Norm(), 0.0);
    node.setNumColR(1);
    ASSERT_EQ(node.setR(2, 0, 1.0), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(node.setR(3, 0, 1.0), -1);
    EXPECT_EQ(node.addInertiaLoadToUnbalance(vec({1.0, 2.0}), 1.0), -1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(node.addInertiaLoadToUnbalance(vec({-9.81}), 0.5), 0);
    EXPECT_NEAR(node.getUnbalancedLoad()(2), -0.5 * 2.0 * -9.81, 1e-12);
}

TEST(NodeReactions, ResetFormsTheReactionOfTheNodesOwnLoads) {
    Node node(1, 3, 0, 0, 0);
    Matrix M(3, 3);
    for (int i = 0; i < 3; ++i) M(i, i) = 4.0;
    node.setMass(M);
    node.setDampingFactor(0.1);
    node.setTrialVel(vec({1, 0, -2}));
    node.addUnbalancedLoad(vec({3, 0, 0}), 1.0);

    node.resetReactionForce(2);  // damping forces alone
    EXPECT_NEAR(node.getReaction()(0), 0.4, 1e-12);
    EXPECT_NEAR(node.getReaction()(2), -0.8, 1e-12);

    // Minus the load alone. The reaction at a held DOF is the force the
    // support gives the node, and flag 0 forms its static part: the loads
    // against the elements' resisting forces, which the elements add. The
    // node's own mass-proportional damping, 0.1 * 4 kg * 1 m/s = 0.4 N, is
    // a force of its mass, as its inertia is, and is not in that part (a
    // held DOF at rest has no velocity; where an imposed motion drives the
    // node, adding the damping of its mass without its inertia gave neither
    // the static part nor the driver's whole force). Flag 1 has both, flag 2
    // the damping alone.
    node.resetReactionForce(0);
    EXPECT_NEAR(node.getReaction()(0), -3.0, 1e-12);
    EXPECT_NEAR(node.getReaction()(2), 0.0, 1e-12);

    node.addReactionForce(vec({1, 1, 1}), -1.0);
    EXPECT_NEAR(node.getReaction()(1), -1.0, 1e-12);

    const Matrix& C = node.getDamp();
    EXPECT_NEAR(C(1, 1), 0.4, 1e-12);
    node.setDampingFactor(0.0);
    EXPECT_EQ(node.getDamp()(1, 1), 0.0);
}

TEST(NodeBookkeeping, ListsKeepOneEntryPerTag) {
    Node node(1, 3, 0, 0, 0);
    testing::internal::CaptureStderr();
    node.setImposedMotionLoadPattern(7);
    node.setImposedMotionLoadPattern(7);
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(node.getImposedMotionLoadPattern(), std::vector<int>{7});
    EXPECT_NE(messages.find("Motion ID: 7 already exists"), std::string::npos);
    node.add_location(4);
    node.add_location(4);
    EXPECT_EQ(node.get_locations(), std::vector<int>{4});
}

TEST(NodeEigenvectors, ModesCountFromOne) {
    Node node(1, 3, 0, 0, 0);
    ASSERT_EQ(node.setNumEigenvectors(2), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(node.setEigenvector(0, vec({1, 2, 3})), -1);
    EXPECT_EQ(node.setEigenvector(1, vec({1, 2})), -2);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(node.setEigenvector(2, vec({1, 2, 3})), 0);
    EXPECT_EQ(node.getEigenvectors()(2, 1), 3.0);
    EXPECT_EQ(node.getEigenvectors()(2, 0), 0.0);
}

TEST(NodeLimits, ANegativeDofCountIsRefusedWithAnException) {
    testing::internal::CaptureStderr();
    EXPECT_THROW(Node(1, -1, 0, 0, 0), std::length_error);
    testing::internal::GetCapturedStderr();
}

TEST(NodeLimits, ANodeWithoutDofsDoesNotEndTheRun) {
    Node node(1, 0, 0, 0, 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(node.getTrialDisp().size(), 0);
    EXPECT_EQ(node.commitState(), 0);
    testing::internal::GetCapturedStderr();
}

}  // namespace
