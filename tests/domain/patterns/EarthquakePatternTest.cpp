/*
 * Drives ground-motion patterns through a small Domain and checks what arrives at its nodes and
 * element. The uniform tests add a pattern, call applyLoad and compare unbalanced loads with minus
 * mass times acceleration. The multi-support tests tie a recorded motion to one DOF of node 1 and
 * compare the node's trial state with the record at that time. Both fixtures share one model,
 * built afresh for every test, so loads and frozen patterns do not carry over. Error paths are
 * checked through return codes and captured stderr text.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "BlockElement.h"
#include "domain/Domain.h"
#include "domain/NodalLoad.h"
#include "domain/Node.h"
#include "domain/patterns/ConstantSeries.h"
#include "domain/patterns/EarthquakePattern.h"
#include "domain/patterns/GroundMotion.h"
#include "domain/patterns/ImposedMotionSP.h"
#include "domain/patterns/PathTimeSeries.h"
#include "../../numerics/TestValues.h"

namespace {

// Writes the diagonal only, so the expected zero loads in the unexcited DOFs rely on Matrix
// starting out as zeros.
Matrix diagonal(int n, double value)
{
    Matrix m(n, n);
    for (int i = 0; i < n; ++i)
        m(i, i) = value;
    return m;
}

// Fills only the acceleration slot; the displacement and velocity series are null. Callers pass
// the result on by reference and never delete it themselves.
GroundMotion* constantAcceleration(double a)
{
    return new GroundMotion(nullptr, nullptr, new ConstantSeries(a));
}

// Node 1: lumped mass 2 in each of its 3 DOFs. Node 2: no mass.
// Node 3: a coupled 3 x 3 mass. One element over nodes 1 and 2.
class Excitation : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* n1 = new Node(1, 3, 0, 0, 0);
        n1->setMass(diagonal(3, 2.0));
        auto* n2 = new Node(2, 3, 1, 0, 0);
        auto* n3 = new Node(3, 3, 2, 0, 0);
        Matrix m3(3, 3);
        // The off-diagonal terms make an excitation along one DOF load its neighbours too: 3.0
        // along DOF 0 gives -3 * (4, 1, 0).
        const double values[3][3] = {{4, 1, 0}, {1, 5, 2}, {0, 2, 6}};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                m3(i, j) = values[i][j];
        n3->setMass(m3);
        for (Node* n : {n1, n2, n3})
            domain.addNode(n);
        ID nodes(2);
        nodes(0) = 1;
        nodes(1) = 2;
        // The matrices are 6 x 6 for two nodes of three DOFs each. The pointer is kept so that
        // tests can read what the element recorded during a step.
        element = new BlockElement(1, nodes, Matrix(6, 6), diagonal(6, 1.0));
        domain.addElement(element);
    }

    const Vector& unbalanced(int node) { return domain.getNode(node)->getUnbalancedLoad(); }

    Domain domain;
    BlockElement* element = nullptr;
};

TEST_F(Excitation, UniformInertiaLoadsAreMinusMassTimesGroundAcceleration)
{
    // The direction, 0 here, is a zero-based DOF index; the pattern's tag follows it.
    auto* pattern = new UniformExcitation(*constantAcceleration(3.0), 0, 1);
    ASSERT_TRUE(domain.addLoadPattern(pattern));
    domain.applyLoad(0.5);
    struct Expect {
        int node;
        double load[3];
    };
    const Expect expected[] = {
        {1, {-6.0, 0.0, 0.0}},   // -2 * 3 in the direction of excitation only
        {2, {0.0, 0.0, 0.0}},    // no mass, no load
        {3, {-12.0, -3.0, 0.0}}, // -M(:, 0) * 3
    };
    for (const auto& e : expected)
        for (int i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(unbalanced(e.node)[i], e.load[i]) << "node " << e.node << " DOF " << i;
    ASSERT_EQ(element->lastGroundAccel.size(), 1);
    EXPECT_DOUBLE_EQ(element->lastGroundAccel[0], 3.0);
}

TEST_F(Excitation, TwoDirectionsAddUpWithinAStep)
{
    ASSERT_TRUE(domain.addLoadPattern(new UniformExcitation(*constantAcceleration(1.0), 0, 1)));
    ASSERT_TRUE(domain.addLoadPattern(new UniformExcitation(*constantAcceleration(2.0), 2, 2)));
    domain.applyLoad(1.0);
    // Node 3: -M(:, 0) * 1 - M(:, 2) * 2
    EXPECT_DOUBLE_EQ(unbalanced(3)[0], -4.0);
    // DOF 1 is excited by neither pattern and is loaded through the coupling alone: -(1 * 1) - (2
    // * 2) = -5.
    EXPECT_DOUBLE_EQ(unbalanced(3)[1], -1.0 - 4.0);
    EXPECT_DOUBLE_EQ(unbalanced(3)[2], -12.0);
    EXPECT_DOUBLE_EQ(unbalanced(1)[2], -4.0);
}

TEST_F(Excitation, FrozenUniformExcitationAppliesNothing)
{
    auto* pattern = new UniformExcitation(*constantAcceleration(3.0), 1, 1);
    ASSERT_TRUE(domain.addLoadPattern(pattern));
    pattern->setLoadConstant();
    // Cleared after the pattern has joined and been frozen, so that the count covers applyLoad
    // alone.
    element->inertiaCalls = 0;
    domain.applyLoad(0.7);
    EXPECT_EQ(unbalanced(1).Norm(), 0.0);
    EXPECT_EQ(unbalanced(3).Norm(), 0.0);
    EXPECT_EQ(element->inertiaCalls, 0);
}

TEST_F(Excitation, InitialVelocityIsCommittedOnJoining)
{
    // With zero acceleration and no applyLoad, the 0.5 can come only from the initial velocity,
    // the last argument. It reaches the massless node 2 as well.
    ASSERT_TRUE(domain.addLoadPattern(new UniformExcitation(*constantAcceleration(0.0), 1, 1, 0.5)));
    for (int tag : {1, 2, 3}) {
        const Vector& v = domain.getNode(tag)->getVel();
        EXPECT_DOUBLE_EQ(v[0], 0.0);
        EXPECT_DOUBLE_EQ(v[1], 0.5) << "node " << tag;
        EXPECT_DOUBLE_EQ(v[2], 0.0);
    }
}

TEST_F(Excitation, PatternsRefuseLoads)
{
    UniformExcitation uniform(*constantAcceleration(1.0), 0, 1);
    MultiSupportPattern multi(2);
    Vector force(3);
    NodalLoad load(1, 1, force, false);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(uniform.addNodalLoad(&load));
    EXPECT_FALSE(multi.addNodalLoad(&load));
    const std::string err = testing::internal::GetCapturedStderr();
    // The uniform pattern reports under its base class's name, the multi-support one under its
    // own.
    EXPECT_NE(err.find("EarthquakePattern::addNodalLoad() - cannot add NodalLoad to EQ pattern"), std::string::npos);
    EXPECT_NE(err.find("MultiSupportPattern::addNodalLoad() - cannot add NodalLoad to EQ pattern"), std::string::npos);
}

TEST_F(Excitation, UniformCopyOwnsItsMotion)
{
    auto original = std::make_unique<UniformExcitation>(*constantAcceleration(3.0), 0, 7);
    std::unique_ptr<LoadPattern> copy(original->getCopy());
    // Destroyed before the copy is used: a copy that merely pointed at the original's motion would
    // depend on an object its owner may have deleted.
    original.reset();
    ASSERT_TRUE(domain.addLoadPattern(copy.release()));
    domain.applyLoad(1.0);
    EXPECT_DOUBLE_EQ(unbalanced(1)[0], -6.0);
}

// ---- multi-support excitation ---------------------------------------------

// Displacement t, velocity 1 and acceleration 2t on [0, 2], as pairs.
GroundMotion* recordedMotion()
{
    // The acceleration is deliberately not the derivative of the velocity, so each quantity has to
    // be read from its own series. At t = 0.5 it interpolates to 4 * 0.5 / 2 = 1.
    const Vector times = vec({0.0, 2.0});
    return new GroundMotion(new PathTimeSeries(vec({0.0, 2.0}), times, 1.0),
                            new PathTimeSeries(vec({1.0, 1.0}), times, 1.0),
                            new PathTimeSeries(vec({0.0, 4.0}), times, 1.0));
}

class MultiSupport : public Excitation {
protected:
    // Pattern 5 with motion 5 imposed on DOF dof of node 1.
    ImposedMotionSP* impose(int dof)
    {
        pattern = new MultiSupportPattern(5);
        EXPECT_TRUE(domain.addLoadPattern(pattern));
        GroundMotion* motion = recordedMotion();
        EXPECT_EQ(pattern->addMotion(*motion, 5), 0);
        auto* sp = new ImposedMotionSP(0, 1, dof, *motion, 5, false);
        EXPECT_TRUE(pattern->addSP_Constraint(sp));
        EXPECT_EQ(sp->addImposedMotionToNode(5), 0);
        return sp;
    }

    // Checks all three DOFs, so a motion that leaks into a DOF other than dof fails too.
    void expectState(double disp, double vel, double accel, int dof)
    {
        Node* node = domain.getNode(1);
        for (int i = 0; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(node->getTrialDisp()[i], i == dof ? disp : 0.0);
            EXPECT_DOUBLE_EQ(node->getTrialVel()[i], i == dof ? vel : 0.0);
            EXPECT_DOUBLE_EQ(node->getTrialAccel()[i], i == dof ? accel : 0.0);
        }
    }

    MultiSupportPattern* pattern = nullptr;
};

TEST_F(MultiSupport, ImposesDisplacementVelocityAndAcceleration)
{
    ImposedMotionSP* sp = impose(1);
    domain.applyLoad(0.5);
    expectState(0.5, 1.0, 1.0, 1);
    EXPECT_DOUBLE_EQ(sp->getValue(), 0.5);
    EXPECT_TRUE(sp->isHomogeneous());
    // At 0.5 velocity and acceleration were both 1; at 1.5 the three values differ, so a mix-up
    // between them would show.
    domain.applyLoad(1.5);
    expectState(1.5, 1.0, 3.0, 1);
    const std::vector<int> patterns = domain.getNode(1)->getImposedMotionLoadPattern();
    ASSERT_EQ(patterns.size(), 1u);
    EXPECT_EQ(patterns[0], 5);
}

TEST_F(MultiSupport, FrozenPatternSwitchesItsMotionsOffForGood)
{
    ImposedMotionSP* sp = impose(0);
    domain.applyLoad(1.0);
    pattern->setLoadConstant();
    EXPECT_FALSE(sp->isMotionOn());
    pattern->unsetLoadConstant();
    // Had unsetLoadConstant switched the motion on again, this step would impose displacement 2
    // and acceleration 4.
    domain.applyLoad(2.0);
    expectState(1.0, 1.0, 2.0, 0);  // still the state imposed at t = 1
}

TEST_F(MultiSupport, InvalidDofLeavesTheNodeUntouched)
{
    // Valid DOFs are 0 to 2. Adding the constraint and registering it at the node still succeed;
    // the bad DOF is reported when the constraint is applied, as -2, where a missing node gives
    // -1.
    ImposedMotionSP* sp = impose(3);
    testing::internal::CaptureStderr();
    EXPECT_EQ(sp->applyConstraint(1.0), -2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("dof number 3 at node 1 not valid"), std::string::npos);
    expectState(0.0, 0.0, 0.0, 0);
}

TEST_F(MultiSupport, MissingNodeOrMotionIsReportedNotFatal)
{
    pattern = new MultiSupportPattern(5);
    ASSERT_TRUE(domain.addLoadPattern(pattern));
    GroundMotion* motion = recordedMotion();
    ASSERT_EQ(pattern->addMotion(*motion, 5), 0);

    auto* noNode = new ImposedMotionSP(0, 42, 0, *motion, 5, false);
    ASSERT_TRUE(pattern->addSP_Constraint(noNode));
    testing::internal::CaptureStderr();
    EXPECT_EQ(noNode->addImposedMotionToNode(5), -1);
    EXPECT_EQ(noNode->applyConstraint(1.0), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("node can not be found"), std::string::npos);

    // A constraint whose pattern tag names no pattern of the model.
    ImposedMotionSP noPattern(0, 1, 0, *motion, 9, false);
    // This constraint is never added to a pattern, so it gets its domain by hand. Node 1 exists,
    // which leaves the unknown pattern tag 9 as the cause of the failure.
    noPattern.setDomain(&domain);
    testing::internal::CaptureStderr();
    EXPECT_EQ(noPattern.applyConstraint(1.0), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no load pattern"), std::string::npos);
}

TEST_F(MultiSupport, MotionsByTag)
{
    MultiSupportPattern multi(3);
    EXPECT_EQ(multi.addMotion(*recordedMotion(), 1), 0);
    GroundMotion* second = recordedMotion();
    testing::internal::CaptureStderr();
    EXPECT_EQ(multi.addMotion(*second, 1), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("motion with same tag exists"), std::string::npos);
    delete second;  // refused: still the caller's
    EXPECT_EQ(multi.getNumMotions(), 1);
    EXPECT_EQ(multi.getMotion(2), nullptr);

    std::unique_ptr<LoadPattern> copy(multi.getCopy());
    ASSERT_NE(copy->getMotion(1), nullptr);
    // The copy holds a motion object of its own, and the next check shows that it still gives the
    // record's value, 2t at t = 1.
    EXPECT_NE(copy->getMotion(1), multi.getMotion(1));
    EXPECT_DOUBLE_EQ(copy->getMotion(1)->getAccel(1.0), 2.0);
}

}  // namespace
