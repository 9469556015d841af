/*
 * Checks the Domain on small models of nodes and springs: what it refuses, how it commits and
 * reverts trial state, how loads and reactions are formed, and in which order its walks go. The
 * SpringChain tests start from a fixture's model, the others build their own Domain. Nodes go in
 * before the elements that name them, and a pattern before the loads and constraints added under
 * its tag. Refused or removed heap objects are the test's to delete. Tests of the change stamp
 * read it once beforehand, because a read consumes the pending change.
 */
#include <limits>
#include <gtest/gtest.h>

#include <cmath>

#include "../numerics/TestValues.h"
#include "TestSpring.h"
#include "domain/AccelerationField.h"
#include "domain/Damping.h"
#include "domain/Domain.h"
#include "domain/LoadPattern.h"
#include "domain/MP_Constraint.h"
#include "domain/NodalLoad.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"
#include "domain/patterns/ConstantSeries.h"
#include "../output/BorrowedClassCodes.h"
#include "output/ResultOutput.h"

namespace {

// A stand-in material: the Domain stores materials as tagged objects.
struct TestMaterial : TaggedObject {
    explicit TestMaterial(int tag) : TaggedObject(tag) {}
    void Print(std::ostream&, int) override {}
};

// The three-node chain of two springs.
struct SpringChain : SpringChainTest<200.0, 4.0> {};

// Both refusals, a node tag in use and an element with an absent node, leave the object with the
// caller, so the test deletes each one itself. One stderr capture spans the two.
TEST_F(SpringChain, RefusedAddsLeaveTheModelAsItWas) {
    testing::internal::CaptureStderr();
    auto* duplicate = new Node(2, 3, 5.0, 0.0, 0.0);
    EXPECT_FALSE(domain.addNode(duplicate));
    delete duplicate;

    // This read takes up the changes still pending from the fixture's own adds. Without it the
    // comparison at the end would count them against the refused element.
    const int stamp = domain.hasDomainChanged();
    ResultOutput results(domain);
    const unsigned connectivity = results.getTotalConnectivity();
    // Tag 7 is free and node 1 exists, so node 99 is the sole reason for the refusal. The checks
    // that follow look for traces of a half-finished add: the lookup by tag, the element count,
    // the largest tag, the connectivity total and the stamp.
    auto* dangling = new TestSpring(7, 1, 99, k, m);
    EXPECT_FALSE(domain.addElement(dangling));
    const std::string messages = testing::internal::GetCapturedStderr();
    delete dangling;

    EXPECT_NE(messages.find("Error: element 7 names node 99, which does not exist"), std::string::npos) << messages;
    EXPECT_EQ(domain.getElement(7), nullptr);
    EXPECT_EQ(domain.getNumElements(), 2);
    EXPECT_EQ(domain.getMaxElementsTag(), 2);
    EXPECT_EQ(results.getTotalConnectivity(), connectivity);
    EXPECT_EQ(domain.hasDomainChanged(), stamp);
}

TEST_F(SpringChain, TotalsFollowTheClassTableAndLargestTagsNeverDrop) {
    // Truss class code 102300002: two nodes, no Gauss points, two outputs.
    ResultOutput results(domain);
    // Two springs of two nodes each give 2 x 2 = 4 connectivity entries, and two outputs each give
    // 4 element outputs. The DOFs are 3 nodes x 3 = 9.
    EXPECT_EQ(results.getTotalConnectivity(), 4u);
    EXPECT_EQ(results.getTotalElementOutputs(), 4u);
    EXPECT_EQ(results.getTotalGaussPoints(), 0u);
    EXPECT_EQ(results.getTotalDOFs(), 9u);

    // removeElement hands the element back to the caller, hence the delete. The ResultOutput made
    // before the removal must follow it: one spring remains, so connectivity drops from 4 to 2,
    // while the largest element tag stays 2 although no element carries it now.
    Element* removed = domain.removeElement(2);
    ASSERT_EQ(removed, spring2);
    delete removed;
    EXPECT_EQ(results.getTotalConnectivity(), 2u);
    EXPECT_EQ(domain.getMaxElementsTag(), 2);
    EXPECT_EQ(domain.getElement(2), nullptr);
}

TEST_F(SpringChain, DuplicateMaterialTagIsRefusedAndTheFirstStays) {
    TestMaterial first(5), second(5);
    EXPECT_EQ(domain.addUniaxialMaterial(first), 0);
    testing::internal::CaptureStderr();
    // Materials are added with an int result, 0 for stored and -1 for refused, unlike nodes and
    // elements, whose adds return true or false. The lookup below compares addresses, since both
    // materials carry tag 5 and a replaced one would otherwise go unnoticed.
    EXPECT_EQ(domain.addUniaxialMaterial(second), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Error: add material # 5: a uniaxial material 5 exists already"),
              std::string::npos);
    EXPECT_EQ(domain.getUniaxialMaterial<TestMaterial>(5), &first);
    EXPECT_EQ(domain.getMaxUniaxialMaterialsTag(), 5);
    // The Domain owns what it stores: hand both back before they go out of scope.
    EXPECT_EQ(domain.removeUniaxialMaterial<TestMaterial>(5), &first);
}

// clearAll empties nodes and elements and sets the clock back to zero, but sections survive, as
// does the largest node tag: it still reads 3 with no node left. The section is allocated on the
// heap and not deleted here because the Domain still holds it after the clear.
TEST_F(SpringChain, ClearAllKeepsLargestTagsAndSections) {
    auto* section = new TestMaterial(3);
    ASSERT_EQ(domain.addSection(*section), 0);
    domain.setCurrentTime(2.0);
    // The count is compared with its value just before the call, so the test does not depend on
    // whether building the fixture cleared the Domain.
    const int cleared = domain.getClearCount();
    domain.clearAll();
    EXPECT_EQ(domain.getClearCount(), cleared + 1);
    EXPECT_EQ(domain.getNumElements(), 0);
    EXPECT_EQ(domain.getNumNodes(), 0);
    EXPECT_DOUBLE_EQ(domain.getCurrentTime(), 0.0);
    EXPECT_EQ(domain.getSection<TestMaterial>(3), section);
    EXPECT_EQ(domain.getMaxNodesTag(), 3);
    EXPECT_EQ(ResultOutput(domain).getTotalDOFs(), 0u);
}

// The stamp moves when a pending change is read, not with each read. From a stamp s the reads give
// s, then s + 1 after the node is added, then s + 1 again because the change has been consumed.
TEST_F(SpringChain, ChangeStampCountsConsumedChanges) {
    const int stamp = domain.hasDomainChanged();
    EXPECT_EQ(domain.hasDomainChanged(), stamp);
    ASSERT_TRUE(domain.addNode(new Node(10, 3, 0.0, 1.0, 0.0)));
    EXPECT_EQ(domain.hasDomainChanged(), stamp + 1);
    EXPECT_EQ(domain.hasDomainChanged(), stamp + 1);
}

TEST(DomainSizes, SizedDomainStartsWithNeutralFieldAndDampingAndGrows) {
    Domain domain(2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2);
    // These are assertions that end the test, since the next line dereferences the pointer.
    ASSERT_NE(domain.getAccelerationField(0), nullptr);
    EXPECT_EQ(domain.getAccelerationField(0)->getAccelerationFieldVector().Norm(), 0.0);
    ASSERT_NE(domain.getDamping(0), nullptr);
    EXPECT_EQ(domain.getDamping(0)->return_dampingtype(), "Rayleigh");
    EXPECT_EQ(domain.getDamping(0)->return_stiffnesstype(), "Initial_Stiffness");
    // Fifty nodes go into a Domain constructed with sizes of 2, so the sizes are a starting
    // capacity and not a limit. Looking up node 50 afterwards shows that tags still resolve after
    // the growth.
    for (int tag = 1; tag <= 50; ++tag) ASSERT_TRUE(domain.addNode(new Node(tag, 3, tag, 0, 0)));
    EXPECT_EQ(domain.getNumNodes(), 50);
    EXPECT_EQ(domain.getNode(50)->getTag(), 50);
}

// The step is the current time less the committed time: 2.0 - 1.5 = 0.5. The commit makes 2.0 the
// committed time, so reverting from 3.0 returns to 2.0 and leaves a step of zero.
TEST(DomainClock, CommitAndRevertMoveTheClock) {
    Domain domain;
    domain.setCommittedTime(1.5);
    domain.setCurrentTime(2.0);
    EXPECT_DOUBLE_EQ(domain.getDeltaT(), 0.5);
    domain.setCommitTag(7);
    EXPECT_EQ(domain.commit(), 0);
    EXPECT_DOUBLE_EQ(domain.getcommittedTime(), 2.0);
    EXPECT_EQ(domain.getCommitTag(), 7);
    domain.setCurrentTime(3.0);
    domain.revertToLastCommit();
    EXPECT_DOUBLE_EQ(domain.getCurrentTime(), 2.0);
    EXPECT_DOUBLE_EQ(domain.getDeltaT(), 0.0);
}

// Node 3 commits 0.3 and spring 2 commits a scale of 2.0. The later trial values 0.4 and 5.0 are
// dropped by the revert, and the displacement increment, measured from the committed state, is
// zero again.
TEST_F(SpringChain, CommitAndRevertReachNodesAndElements) {
    Node* node3 = domain.getNode(3);
    node3->setTrialDisp(0.3, 0);
    spring2->trialScale = 2.0;
    EXPECT_EQ(domain.commit(), 0);
    node3->setTrialDisp(0.4, 0);
    spring2->trialScale = 5.0;
    EXPECT_EQ(domain.revertToLastCommit(), 0);
    EXPECT_DOUBLE_EQ(node3->getTrialDisp()(0), 0.3);
    EXPECT_DOUBLE_EQ(node3->getIncrDisp()(0), 0.0);
    EXPECT_DOUBLE_EQ(spring2->trialScale, 2.0);

    // Going back to the start discards committed values too: the displacement 0.3 becomes 0 and
    // the scale 2.0 becomes the initial 1.0.
    domain.revertToStart();
    EXPECT_DOUBLE_EQ(node3->getDisp()(0), 0.0);
    EXPECT_DOUBLE_EQ(spring2->trialScale, 1.0);
}

// A failing element does not stop the commit. The result is -1, yet node 3 and spring 2 hold their
// new values as committed, so a caller that sees the error must not assume the previous state is
// still there.
TEST_F(SpringChain, CommitReportsAFailedElementAndStillCommitsTheRest) {
    spring1->commitResult = -1;
    domain.getNode(3)->setTrialDisp(0.2, 1);
    spring2->trialScale = 4.0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(domain.commit(), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("failed to commit"), std::string::npos);
    EXPECT_DOUBLE_EQ(domain.getNode(3)->getDisp()(1), 0.2);
    EXPECT_DOUBLE_EQ(spring2->committedScale, 4.0);
}

// The domain passes a failure on without a line of its own: the algorithm
// whose iteration it fails names it (with its statement), and the element
// says where.
TEST_F(SpringChain, UpdateVisitsEveryElementAndPassesFailuresOn) {
    spring1->updateResult = -1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(domain.update(), -1);
    EXPECT_EQ(domain.update(1.0, 1.0), -1);
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(messages.find("Domain::update"), std::string::npos) << messages;
    EXPECT_EQ(ops_TheActiveDomain, &domain);
    // The failed update(1.0, 1.0) has moved the clock all the same; a failure does not put the
    // time back.
    EXPECT_DOUBLE_EQ(domain.getCurrentTime(), 1.0);
    spring1->updateResult = 0;
    EXPECT_EQ(domain.update(2.0, 1.0), 0);
}

TEST_F(SpringChain, LoadsAreAppliedAtATimeThroughAPattern) {
    auto* pattern = new LoadPattern(1);
    pattern->setTimeSeries(new LinearSeries(2.0));
    ASSERT_TRUE(domain.addLoadPattern(pattern));
    // The last argument is the tag of the pattern that takes the load, so the pattern must be in
    // the Domain already. The load acts on node 3 alone.
    ASSERT_TRUE(domain.addNodalLoad(new NodalLoad(1, 3, vec({10.0, 0.0, -4.0}), false), 1));

    domain.applyLoad(0.25);  // factor 0.5
    EXPECT_DOUBLE_EQ(domain.getCurrentTime(), 0.25);
    // The linear series gives 2.0 x 0.25 = 0.5, so the reference load (10, 0, -4) arrives as (5,
    // 0, -2).
    const Vector& p = domain.getNode(3)->getUnbalancedLoad();
    EXPECT_DOUBLE_EQ(p(0), 5.0);
    EXPECT_DOUBLE_EQ(p(2), -2.0);

    // A second application starts from zero, it does not accumulate.
    domain.applyLoad(0.5);
    // The factor is now 2.0 x 0.5 = 1, which gives 10. Had the first application been kept, the
    // sum would be 5 + 10 = 15.
    EXPECT_DOUBLE_EQ(domain.getNode(3)->getUnbalancedLoad()(0), 10.0);
    EXPECT_DOUBLE_EQ(domain.getNode(2)->getUnbalancedLoad()(0), 0.0);
}

TEST_F(SpringChain, SelfWeightReachesItsElementsWithThePatternFactor) {
    auto* pattern = new LoadPattern(1);
    pattern->setTimeSeries(new ConstantSeries(0.5));
    ASSERT_TRUE(domain.addLoadPattern(pattern));
    // A self weight names its elements by tag. Spring 2 is listed and spring 1 is not, which is
    // why spring 1 must end with no load.
    ID onSpring2(1);
    onSpring2(0) = 2;
    ASSERT_TRUE(domain.addElementalLoad(new ElementSelfWeight(1, onSpring2, vec({0, 0, -9.81})), 1));
    domain.applyLoad(1.0);
    // Half the mass per node times the acceleration, times the factor 0.5.
    EXPECT_NEAR(spring2->appliedLoad()(2), 0.5 * (m / 2) * -9.81, 1e-12);
    // The element's load vector holds three components per node, so entries 2 and 5 are the third
    // component at its first and second node.
    EXPECT_NEAR(spring2->appliedLoad()(5), 0.5 * (m / 2) * -9.81, 1e-12);
    EXPECT_DOUBLE_EQ(spring1->appliedLoad()(2), 0.0);
}

// None of the listed elements exists, so the load is refused and the pattern stays empty: the
// first call on its iterator gives null. The refused load still belongs to the test.
TEST_F(SpringChain, ElementalLoadOnAbsentElementsIsRefused) {
    auto* pattern = new LoadPattern(1);
    ASSERT_TRUE(domain.addLoadPattern(pattern));
    ID absent(2);
    absent(0) = 40;
    absent(1) = 41;
    auto* load = new ElementSelfWeight(1, absent, vec({0, 0, -1}));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(domain.addElementalLoad(load, 1));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(pattern->getElementalLoads()(), nullptr);
    delete load;
}

// Static equilibrium of the chain fixed at node 1 and pulled at node 3 along
// an inclined axis: the displacements come from hand statics (each spring
// carries P), and the support reaction must balance the applied load.
TEST(Reactions, SupportReactionBalancesTheAppliedLoad) {
    Domain domain;
    const double k = 150.0, P = 30.0;
    // The axis has unit length because 9 + 16 + 144 = 169 = 13 x 13. With a spacing of 13 the
    // nodes fall on whole coordinates: (0, 0, 0), (3, 4, 12) and (6, 8, 24).
    const double c[3] = {3.0 / 13.0, 4.0 / 13.0, 12.0 / 13.0};  // unit axis
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(domain.addNode(new Node(i + 1, 3, 13.0 * i * c[0], 13.0 * i * c[1], 13.0 * i * c[2])));
    ASSERT_TRUE(domain.addElement(new TestSpring(1, 1, 2, k, 1.0)));
    ASSERT_TRUE(domain.addElement(new TestSpring(2, 2, 3, k, 1.0)));
    for (int dof = 0; dof < 3; ++dof) ASSERT_TRUE(domain.addSP_Constraint(new SP_Constraint(0, 1, dof, 0.0, true)));
    auto* pattern = new LoadPattern(1);
    pattern->setTimeSeries(new ConstantSeries(1.0));
    ASSERT_TRUE(domain.addLoadPattern(pattern));
    ASSERT_TRUE(domain.addNodalLoad(new NodalLoad(1, 3, vec({P * c[0], P * c[1], P * c[2]}), false), 1));
    domain.applyLoad(1.0);

    // Each spring stretches by P/k along the axis.
    for (int node = 2; node <= 3; ++node)
        for (int i = 0; i < 3; ++i) domain.getNode(node)->setTrialDisp((node - 1) * P / k * c[i], i);

    // The trial displacements are set by hand, with no solve: P / k = 30 / 150 = 0.2, so node 2
    // moves 0.2 and node 3 moves 0.4 along the axis. The reactions are formed from these, so they
    // must be set first.
    domain.formElementsSharedPerNode();
    domain.calculateNodalReactions(0);
    const Vector& r = domain.getNode(1)->getReaction();
    // The reaction is the load reversed; along x it is -30 x 3 / 13, about -6.92.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(r(i) + P * c[i], 0.0, 1e-10);
}

// Both ends are held, so the same element is met from two supports. Its force is 50 x 0.1 = 5,
// giving -5 and 5; adding the element once per support would double both.
TEST(Reactions, AnElementBetweenTwoSupportsAddsItsForceOnce) {
    Domain domain;
    ASSERT_TRUE(domain.addNode(new Node(1, 3, 0, 0, 0)));
    ASSERT_TRUE(domain.addNode(new Node(2, 3, 2, 0, 0)));
    ASSERT_TRUE(domain.addElement(new TestSpring(1, 1, 2, 50.0, 1.0)));
    for (int node = 1; node <= 2; ++node)
        for (int dof = 0; dof < 3; ++dof)
            ASSERT_TRUE(domain.addSP_Constraint(new SP_Constraint(0, node, dof, 0.0, true)));
    domain.getNode(2)->setTrialDisp(0.1, 0);  // an imposed stretch
    domain.formElementsSharedPerNode();
    domain.calculateNodalReactions(0);
    EXPECT_NEAR(domain.getNode(1)->getReaction()(0), -5.0, 1e-12);
    EXPECT_NEAR(domain.getNode(2)->getReaction()(0), 5.0, 1e-12);
}

TEST(Reactions, EveryElementAtASupportCountsAlsoOnesAddedSinceTheLastReactions) {
    // Spring 1 (k = 50) from the support at x = 0 to node 2, stretched by
    // 0.1: the support carries -5 along x.
    Domain domain;
    ASSERT_TRUE(domain.addNode(new Node(1, 3, 0, 0, 0)));
    ASSERT_TRUE(domain.addNode(new Node(2, 3, 1, 0, 0)));
    ASSERT_TRUE(domain.addElement(new TestSpring(1, 1, 2, 50.0, 1.0)));
    for (int dof = 0; dof < 3; ++dof) ASSERT_TRUE(domain.addSP_Constraint(new SP_Constraint(0, 1, dof, 0.0, true)));
    domain.getNode(2)->setTrialDisp(0.1, 0);
    // formElementsSharedPerNode is not called in this test, so calculateNodalReactions must itself
    // find the elements at the support, here and again after spring 2 has been added.
    domain.calculateNodalReactions(0);
    EXPECT_NEAR(domain.getNode(1)->getReaction()(0), -5.0, 1e-12);
    // Spring 2 (k = 20) from the support to node 3 at x = -1, stretched by
    // 0.1 the other way, pulls the support back by 2.
    ASSERT_TRUE(domain.addNode(new Node(3, 3, -1, 0, 0)));
    ASSERT_TRUE(domain.addElement(new TestSpring(2, 1, 3, 20.0, 1.0)));
    domain.getNode(3)->setTrialDisp(-0.1, 0);
    domain.calculateNodalReactions(0);
    // The sum is -5 + 2 = -3. Reactions are formed afresh on each call; if the earlier -5 were
    // kept, the result would be -8.
    EXPECT_NEAR(domain.getNode(1)->getReaction()(0), -3.0, 1e-12);
}

// A node held since the last reactions (a support of a later stage) takes
// the forces of its elements, though no element changed: spring 2 reaches
// node 3 alone, held only for the second reactions.
TEST(Reactions, ANodeHeldSinceTheLastReactionsTakesItsElementsForces) {
    Domain domain;
    // Nodes lie at x = 0, 1, 2 and 3, and the two springs join 1 to 2 and 3 to 4. Nothing connects
    // the pairs, so each support sees the force of one spring.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(domain.addNode(new Node(i + 1, 3, double(i), 0, 0)));
    ASSERT_TRUE(domain.addElement(new TestSpring(1, 1, 2, 50.0, 1.0)));
    ASSERT_TRUE(domain.addElement(new TestSpring(2, 3, 4, 20.0, 1.0)));
    for (int dof = 0; dof < 3; ++dof) ASSERT_TRUE(domain.addSP_Constraint(new SP_Constraint(0, 1, dof, 0.0, true)));
    domain.getNode(2)->setTrialDisp(0.1, 0);
    domain.getNode(4)->setTrialDisp(0.1, 0);
    domain.calculateNodalReactions(0);
    EXPECT_NEAR(domain.getNode(1)->getReaction()(0), -5.0, 1e-12);
    // Holding node 3 adds constraints but no element, so a list of supports kept from the first
    // call would miss it. Its spring gives -20 x 0.1 = -2, while node 1 keeps -5.
    for (int dof = 0; dof < 3; ++dof) ASSERT_TRUE(domain.addSP_Constraint(new SP_Constraint(0, 3, dof, 0.0, true)));
    domain.calculateNodalReactions(0);
    EXPECT_NEAR(domain.getNode(1)->getReaction()(0), -5.0, 1e-12);
    EXPECT_NEAR(domain.getNode(3)->getReaction()(0), -2.0, 1e-12);
}

// A constraint of a load pattern (the one an imposed motion drives its DOF
// by) takes the force that holds the DOF, as a support does: the spring of
// k = 10 stretched by 0.1 pulls its node by 1. Before, only the Domain's own
// constraints received reactions, and a DOF an imposed motion drove had none.
TEST(Reactions, ConstraintsOfLoadPatternsReceiveReactionsToo) {
    Domain domain;
    ASSERT_TRUE(domain.addNode(new Node(1, 3, 0, 0, 0)));
    ASSERT_TRUE(domain.addNode(new Node(2, 3, 1, 0, 0)));
    ASSERT_TRUE(domain.addElement(new TestSpring(1, 1, 2, 10.0, 1.0)));
    auto* pattern = new LoadPattern(1);
    ASSERT_TRUE(domain.addLoadPattern(pattern));
    // The trailing 1 puts the constraint in the pattern and not in the Domain's own set, which
    // stays empty here. The reaction at node 1 can therefore come from the pattern's constraint
    // alone.
    ASSERT_TRUE(domain.addSP_Constraint(new SP_Constraint(0, 1, 0, 0.0, true), 1));
    domain.getNode(2)->setTrialDisp(0.1, 0);
    domain.formElementsSharedPerNode();
    domain.calculateNodalReactions(0);
    EXPECT_NEAR(domain.getNode(1)->getReaction()(0), -1.0, 1e-12);
}

TEST_F(SpringChain, DampingFactorOperationsReportMissingObjects) {
    ASSERT_EQ(domain.addDamping(new Rayleigh(1, 0.1, 0.01, "Initial_Stiffness")), 0);
    testing::internal::CaptureStderr();
    // Each call pairs one absent tag with one that exists, so the message shows which of the two
    // lookups failed.
    EXPECT_EQ(domain.setDampingFactorsforElement(99, 1), -1);
    EXPECT_EQ(domain.setDampingFactorsforElement(1, 99), -1);
    EXPECT_EQ(domain.setDampingFactorsforNode(99, 1), -1);
    EXPECT_EQ(domain.setDampingFactorsforNode(1, 99), -1);
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("Can not get element 99"), std::string::npos);
    EXPECT_NE(messages.find("Can not get damping 99"), std::string::npos);
    EXPECT_NE(messages.find("Can not get node 99"), std::string::npos);

    EXPECT_EQ(domain.setDampingFactorsforNode(2, 1), 0);
    // The accepted call reaches the node: its coefficient is 0.1, the first factor given to
    // Rayleigh damping 1.
    EXPECT_DOUBLE_EQ(domain.getNode(2)->getDamping_Coefficient(), 0.1);
}

TEST_F(SpringChain, ConstitutiveIntegrationSettingsReportRefusals) {
    // The setters belong to the class, not to one Domain: the first serves the LT family, the
    // second the ST family. Each returns true when it accepts the method, so these two take method
    // 2 and refuse method 9, and the refusal is reported once for each family.
    Domain::setIntegrationMethodSetters(
        [](int method, double, double, int, double, int, double, double) { return method <= 5; },
        [](int method, double, double, int, double, int, double, double) { return method <= 5; });
    EXPECT_EQ(domain.setConstitutiveIntegrationMethod(2, 1e-6, 1e-6, 10, 0.1, 5, 0.5, 0.5), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(domain.setConstitutiveIntegrationMethod(9, 1e-6, 1e-6, 10, 0.1, 5, 0.5, 0.5), -1);
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("define_NDMaterialLT_constitutive_integration_algorithm()"), std::string::npos);
    EXPECT_NE(messages.find("define_NDMaterialST_constitutive_integration_algorithm()"), std::string::npos);

    // A family that is not part of the program has nothing to refuse.
    Domain::setIntegrationMethodSetters(
        [](int method, double, double, int, double, int, double, double) { return method <= 5; }, nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(domain.setConstitutiveIntegrationMethod(2, 1e-6, 1e-6, 10, 0.1, 5, 0.5, 0.5), 0);
    EXPECT_EQ(domain.setConstitutiveIntegrationMethod(9, 1e-6, 1e-6, 10, 0.1, 5, 0.5, 0.5), -1);
    const std::string onlyLT = testing::internal::GetCapturedStderr();
    EXPECT_NE(onlyLT.find("define_NDMaterialLT_constitutive_integration_algorithm()"), std::string::npos);
    EXPECT_EQ(onlyLT.find("define_NDMaterialST_constitutive_integration_algorithm()"), std::string::npos);
    // The setters would outlive this test's Domain, so they are cleared for the tests that run
    // afterwards.
    Domain::setIntegrationMethodSetters(nullptr, nullptr);
}

TEST(DomainPatterns, RemovingAPatternChangesTheModelOnlyWhenItHoldsConstraints) {
    Domain domain;
    ASSERT_TRUE(domain.addNode(new Node(1, 3, 0, 0, 0)));
    auto* loads = new LoadPattern(1);
    auto* supports = new LoadPattern(2);
    ASSERT_TRUE(domain.addLoadPattern(loads));
    ASSERT_TRUE(domain.addLoadPattern(supports));
    ASSERT_TRUE(domain.addNodalLoad(new NodalLoad(1, 1, vec({1, 0, 0}), false), 1));
    ASSERT_TRUE(domain.addSP_Constraint(new SP_Constraint(0, 1, 0, 0.0, true), 2));
    // Reading here consumes the changes made while building the model. Removing the pattern with
    // just a nodal load then leaves the stamp alone, and removing the one with a constraint raises
    // it by one.
    const int stamp = domain.hasDomainChanged();
    delete domain.removeLoadPattern(1);
    EXPECT_EQ(domain.hasDomainChanged(), stamp);
    delete domain.removeLoadPattern(2);
    EXPECT_EQ(domain.hasDomainChanged(), stamp + 1);
}

TEST(DomainIterators, AllConstraintsWalkTheDomainThenEachPattern) {
    Domain domain;
    ASSERT_TRUE(domain.addNode(new Node(1, 3, 0, 0, 0)));
    std::vector<SP_Constraint*> expected;
    // A negative tag means the Domain's own set. The constraints are alike in node, DOF and value,
    // so the walk is compared by address, in the order they were added.
    auto add = [&](int patternTag) {
        auto* sp = new SP_Constraint(0, 1, 0, 0.0, true);
        expected.push_back(sp);
        return patternTag < 0 ? domain.addSP_Constraint(sp) : domain.addSP_Constraint(sp, patternTag);
    };
    for (int tag : {1, 2, 3}) ASSERT_TRUE(domain.addLoadPattern(new LoadPattern(tag)));
    ASSERT_TRUE(add(-1));
    ASSERT_TRUE(add(1));
    ASSERT_TRUE(add(1));
    // Skipping pattern 2 checks that the walk passes over an empty pattern and still reaches
    // pattern 3, instead of ending there.
    ASSERT_TRUE(add(3));  // pattern 2 holds none

    std::vector<SP_Constraint*> walked;
    SP_ConstraintIter& all = domain.getDomainAndLoadPatternSPs();
    while (SP_Constraint* sp = all()) walked.push_back(sp);
    EXPECT_EQ(walked, expected);

    // The plain walk stays with the Domain's own constraint and then returns null, although the
    // patterns hold three more.
    SP_ConstraintIter& own = domain.getSPs();
    EXPECT_EQ(own(), expected[0]);
    EXPECT_EQ(own(), nullptr);
}

TEST(DomainIterators, WalksGoInTagOrder) {
    Domain domain;
    // The tags go in as 9, 3, 7, so a walk in insertion order would fail the comparison.
    for (int tag : {9, 3, 7}) ASSERT_TRUE(domain.addNode(new Node(tag, 1, 0, 0, 0)));
    std::vector<int> tags;
    NodeIter& nodes = domain.getNodes();
    while (Node* node = nodes()) tags.push_back(node->getTag());
    EXPECT_EQ(tags, (std::vector<int>{3, 7, 9}));
}

}  // namespace

TEST(EigenFrequency, RigidBodyAndNegativeEigenvaluesGiveNoNaN) {
    const double inf = std::numeric_limits<double>::infinity();
    const double twoPi = 2.0 * std::acos(-1.0);
    struct Case {
        double lambda, frequency, period;
        bool negative;
    };
    // The frequency is the root of the eigenvalue over 2 pi: 4 (2 pi)^2 has the root 4 pi, hence 2
    // and a period of 0.5. Zero gives frequency 0 and an infinite period. For -(2 pi)^2 the root
    // would be NaN; the result is -1 for both, with the flag set.
    for (const Case& c : {Case{4.0 * twoPi * twoPi, 2.0, 0.5, false}, Case{0.0, 0.0, inf, false},
                          Case{-twoPi * twoPi, -1.0, -1.0, true}}) {
        SCOPED_TRACE(c.lambda);
        const EigenFrequency f = eigenFrequency(c.lambda);
        EXPECT_NEAR(f.frequency, c.frequency, 1e-12);
        // Infinity less infinity is NaN, so a comparison within a tolerance does not suit the
        // infinite period and exact equality is used.
        if (std::isinf(c.period))
            EXPECT_EQ(f.period, c.period);
        else
            EXPECT_NEAR(f.period, c.period, 1e-12);
        EXPECT_EQ(f.negative, c.negative);
    }
}
