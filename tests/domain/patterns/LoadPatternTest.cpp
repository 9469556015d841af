/*
 * Drives load patterns through time and checks the factor they take from their series, the values
 * their members get and which members they hold. The first group works on patterns that stand
 * alone, with a constraint's value as the probe; the second sums nodal loads on a node through a
 * Domain and looks up self weights by element tag. Members and series go in as raw pointers, and a
 * test holds a member in a smart pointer only where the add is refused or after a remove call has
 * handed it back.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "domain/Domain.h"
#include "domain/ElementSelfWeight.h"
#include "domain/LoadPattern.h"
#include "domain/NodalLoad.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"
#include "domain/patterns/ConstantSeries.h"
#include "domain/patterns/PathSeries.h"

namespace {

// A pattern scaling one non-constant constraint of reference value 2.0: the
// constraint's value shows the factor the pattern applied.
struct ScaledConstraint {
    ScaledConstraint() : sp(new SP_Constraint(0, 1, 0, 2.0, false))
    {
        pattern.setTimeSeries(new LinearSeries(1.0));
        EXPECT_TRUE(pattern.addSP_Constraint(sp));
    }
    LoadPattern pattern{7};
    SP_Constraint* sp;
};

// The steps run in order on one pattern, so each starts from the state the last one left.
TEST(LoadPattern, FactorFollowsTheSeriesUntilFrozen)
{
    ScaledConstraint f;
    struct Step {
        const char* action;
        double t;
        double value;
    };
    // With reference value 2.0 and a series of slope 1, time 2.0 gives 2.0 * 2.0 = 4.0. The frozen
    // factor 2 then holds at times 0.5 and 3.0, and after unfreezing 0.5 gives 0.5 * 2.0 = 1.0.
    const Step steps[] = {
        {"apply", 2.0, 4.0},
        {"freeze", 0.5, 4.0},     // a constant pattern keeps its factor
        {"apply", 3.0, 4.0},
        {"unfreeze", 0.5, 1.0},   // the series again
    };
    for (const auto& s : steps) {
        const std::string action = s.action;
        if (action == "freeze")
            f.pattern.setLoadConstant();
        else if (action == "unfreeze")
            f.pattern.unsetLoadConstant();
        f.pattern.applyLoad(s.t);
        EXPECT_DOUBLE_EQ(f.sp->getValue(), s.value) << action << " at " << s.t;
    }
    EXPECT_DOUBLE_EQ(f.pattern.getLoadFactor(), 0.5);
    EXPECT_EQ(f.sp->getLoadPatternTag(), 7);
}

TEST(LoadPattern, WithoutSeriesAppliesFactorZero)
{
    LoadPattern pattern(3);
    auto* sp = new SP_Constraint(0, 1, 0, 2.0, false);
    ASSERT_TRUE(pattern.addSP_Constraint(sp));
    pattern.applyLoad(5.0);
    // The factor 0 is really applied: the value drops from the reference 2.0 to 0 instead of
    // staying as constructed.
    EXPECT_EQ(sp->getValue(), 0.0);
    EXPECT_EQ(pattern.getLoadFactor(), 0.0);
}

TEST(LoadPattern, RefusesASecondMemberWithTheSameTag)
{
    ScaledConstraint f;
    auto other = std::make_unique<SP_Constraint>(0, 2, 1, 5.0, false);
    // Forces the clash, as the tag is what the pattern tells its members apart by.
    other->setTag(f.sp->getTag());
    testing::internal::CaptureStderr();
    // A refused constraint stays with the caller, so the smart pointer keeps it and only lends the
    // address.
    EXPECT_FALSE(f.pattern.addSP_Constraint(other.get()));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("LoadPattern::addSP_Constraint() - load could not be added"), std::string::npos);
    SP_ConstraintIter& sps = f.pattern.getSPs();
    EXPECT_EQ(sps(), f.sp);
    // A second call returning null shows that the refused constraint was not listed beside the
    // first.
    EXPECT_EQ(sps(), nullptr);
}

TEST(LoadPattern, RemovedConstraintIsNoLongerApplied)
{
    ScaledConstraint f;
    f.pattern.applyLoad(1.0);
    // Removal hands the constraint back to the caller, who must now delete it.
    std::unique_ptr<SP_Constraint> removed(f.pattern.removeSP_Constraint(f.sp->getTag()));
    ASSERT_EQ(removed.get(), f.sp);
    EXPECT_EQ(removed->getDomain(), nullptr);
    f.pattern.applyLoad(3.0);
    // Still 1.0 * 2.0 from the first application; a constraint left in the pattern would read 3.0
    // * 2.0 = 6.0.
    EXPECT_DOUBLE_EQ(removed->getValue(), 2.0);
    EXPECT_EQ(f.pattern.removeSP_Constraint(removed->getTag()), nullptr);
}

TEST(LoadPattern, CopyOwnsItsOwnSeries)
{
    auto original = std::make_unique<LoadPattern>(4);
    Vector values(3);
    values[0] = 0.0;
    values[1] = 1.0;
    values[2] = 2.0;
    original->setTimeSeries(new PathSeries(values, 1.0, 3.0));
    // Halfway between the values 1 and 2 the path gives 1.5, times its scale 3 is 4.5. Freezing
    // afterwards makes this the factor the copy has to carry.
    original->applyLoad(1.5);
    original->setLoadConstant();
    std::unique_ptr<LoadPattern> copy(original->getCopy());
    ASSERT_NE(copy->getTimeSeries(), nullptr);
    EXPECT_NE(copy->getTimeSeries(), original->getTimeSeries());
    original.reset();  // the copy's series must survive the original
    EXPECT_TRUE(copy->isLoadConstant());
    EXPECT_DOUBLE_EQ(copy->getLoadFactor(), 4.5);
    // Asked directly, the series ignores the pattern's freeze: 0.5 * 3 = 1.5.
    EXPECT_DOUBLE_EQ(copy->getTimeSeries()->getFactor(0.5), 1.5);
    EXPECT_EQ(copy->getTag(), 4);
}

TEST(LoadPattern, MotionsBelongToSubclasses)
{
    LoadPattern pattern(1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(pattern.getMotion(1), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "LoadPattern::getMotion subclass responsibility!\n");
    EXPECT_EQ(pattern.getName(), "LoadPattern");
}

}  // namespace

namespace {

TEST(LoadPatternInDomain, NodalLoadsScaledByTheFactorAndSummedOverPatterns)
{
    Domain domain;
    domain.addNode(new Node(1, 3, 0, 0, 0));
    Vector p(3);
    p[0] = 1.0;
    p[2] = -2.0;
    auto* linear = new LoadPattern(1);
    linear->setTimeSeries(new LinearSeries(1.0));
    ASSERT_TRUE(linear->addNodalLoad(new NodalLoad(1, 1, p, false)));  // before joining the Domain
    ASSERT_TRUE(domain.addLoadPattern(linear));
    auto* constant = new LoadPattern(2);
    constant->setTimeSeries(new ConstantSeries(10.0));
    ASSERT_TRUE(domain.addLoadPattern(constant));
    ASSERT_TRUE(constant->addNodalLoad(new NodalLoad(2, 1, p, false)));  // after joining

    domain.applyLoad(2.0);
    const Vector& load = domain.getNode(1)->getUnbalancedLoad();
    EXPECT_DOUBLE_EQ(load[0], 12.0);   // (2 + 10) * 1
    EXPECT_DOUBLE_EQ(load[2], -24.0);  // (2 + 10) * -2

    domain.setLoadConstant();
    // The time 0.5 would give (0.5 + 10) * 1 = 10.5 without the freeze. Getting 12 and not 24 also
    // shows that each application replaces the node's load rather than adding to the previous one.
    domain.applyLoad(0.5);  // frozen factors 2 and 10
    EXPECT_DOUBLE_EQ(domain.getNode(1)->getUnbalancedLoad()[0], 12.0);
}

TEST(LoadPatternInDomain, SelfWeightIndexFollowsTheLoads)
{
    LoadPattern pattern(1);
    ID elements(1);
    elements(0) = 5;
    Vector g(3);
    g[2] = -9.81;
    // The load's own tag and its element's tag are both 5, so the same number serves for the
    // removal by load tag and the lookup by element tag below.
    auto* weight = new ElementSelfWeight(5, elements, g);
    ASSERT_TRUE(pattern.addElementalLoad(weight));
    EXPECT_EQ(pattern.getSelfWeightForElementTag(5), weight);
    EXPECT_EQ(pattern.getSelfWeightForElementTag(6), nullptr);

    std::unique_ptr<ElementalLoad> removed(pattern.removeElementalLoad(5));
    EXPECT_EQ(removed.get(), weight);
    EXPECT_EQ(pattern.getSelfWeightForElementTag(5), nullptr);

    // Ownership returns to the pattern, so that clearing has an indexed load to drop; the index
    // must empty together with the loads.
    ASSERT_TRUE(pattern.addElementalLoad(removed.release()));
    pattern.clearAll();
    EXPECT_EQ(pattern.getSelfWeightForElementTag(5), nullptr);
    EXPECT_EQ(pattern.getElementalLoads()(), nullptr);
}

}  // namespace
