#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "TestSpring.h"
#include "domain/AccelerationField.h"
#include "domain/BeamLoads.h"
#include "domain/BrickSurfaceLoad.h"
#include "domain/Domain.h"
#include "domain/ElementSelfWeight.h"
#include "domain/MP_Constraint.h"
#include "domain/NodalLoad.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"
#include "../numerics/TestValues.h"

namespace {

struct OneNode : ::testing::Test {
    Domain domain;
    Node* node = nullptr;
    void SetUp() override {
        node = new Node(7, 3, 0, 0, 0);
        ASSERT_TRUE(domain.addNode(node));
    }
};

TEST_F(OneNode, NodalLoadScalesUnlessConstantAndSharesAcrossSubdomains) {
    struct Case {
        bool constant;
        std::vector<int> subdomains;
        double factor, expected;
    };
    const Case cases[] = {
        {false, {0}, 0.5, 0.5},
        {true, {0}, 0.5, 1.0},
        {false, {0, 1, 1}, 0.5, 0.25},
        {true, {0, 1, 1}, 3.0, 0.5},
    };
    for (const Case& c : cases) {
        node->resetAssociatedSubDomian(static_cast<int>(c.subdomains.size()));
        for (size_t i = 0; i < c.subdomains.size(); ++i)
            if (c.subdomains[i] == 1) node->addAssociatedSubDomian(static_cast<int>(i));
        NodalLoad load(1, 7, vec({1, 0, 0}), c.constant);
        load.setDomain(&domain);
        node->zeroUnbalancedLoad();
        load.applyLoad(c.factor);
        EXPECT_DOUBLE_EQ(node->getUnbalancedLoad()(0), c.expected);
    }
}

TEST_F(OneNode, NodalLoadOnAMissingNodeWarnsAndDoesNothing) {
    NodalLoad load(1, 99, vec({1, 0, 0}), false);
    load.setDomain(&domain);
    load.setDomain(nullptr);  // ignored: the Domain stays
    EXPECT_EQ(load.getDomain(), &domain);
    testing::internal::CaptureStderr();
    load.applyLoad(1.0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("No associated Node"), std::string::npos);
    EXPECT_EQ(node->getUnbalancedLoad().Norm(), 0.0);

    std::ostringstream printed;
    NodalLoad(5, 7, vec({1, 0, 0}), false).Print(printed, 0);
    EXPECT_EQ(printed.str().rfind("Nodal Load: 7", 0), 0u);
}

TEST(AccelerationFields, SelfWeightKeepsItsOwnCopy) {
    Domain domain;
    ASSERT_EQ(domain.addAccelerationField(new AccelerationField(2, 1, 0, 0)), 0);
    ASSERT_EQ(domain.addAccelerationField(new AccelerationField(1, 0, 0, -9.81)), 0);
    AccelerationField* gravity = domain.getAccelerationField(1);
    ElementSelfWeight load(1, ids({1, 2, 3}), gravity->getAccelerationFieldVector());
    gravity->getAccelerationFieldVector()(2) = 0.0;  // later changes do not reach the load
    int type = 0;
    const Vector& data = load.getData(type, 0.25);
    EXPECT_EQ(type, 300000);
    EXPECT_DOUBLE_EQ(data(2), -9.81);
    EXPECT_DOUBLE_EQ(domain.getAccelerationField(2)->getAccelerationFieldVector()(0), 1.0);

    std::ostringstream printed;
    load.Print(printed, 0);
    EXPECT_EQ(printed.str().rfind("ElementSelfWeight...  elements acted on: ", 0), 0u);
}

TEST(BrickSurfaceLoads, DataHoldsFaceNodesThenPressures) {
    BrickSurfaceLoad quad(1, ids({1}), 11, 12, 13, 14, 1.0, 2.0, 3.0, 4.0);
    BrickSurfaceLoad nine(2, ids({1}), 1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9.5);
    int type = 0;
    const Vector& d4 = quad.getData(type, 7.0);
    EXPECT_EQ(type, 80000);
    ASSERT_EQ(d4.size(), 8);
    const double expected4[] = {11, 12, 13, 14, 1, 2, 3, 4};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(d4(i), expected4[i]);

    const Vector& d9 = nine.getData(type, 1.0);
    ASSERT_EQ(d9.size(), 18);
    EXPECT_EQ(d9(8), 9.0);
    EXPECT_EQ(d9(17), 9.5);

    // Loads of one face size share one data vector: the last getData wins.
    BrickSurfaceLoad other(3, ids({1}), 21, 22, 23, 24, 0.5, 0.5, 0.5, 0.5);
    other.getData(type, 1.0);
    EXPECT_EQ(d4(0), 21.0);
}

// A contact element reporting a fixed pore pressure.
struct PressureSpring : TestSpring {
    PressureSpring(int tag, int n1, int n2, double p) : TestSpring(tag, n1, n2, 1.0, 1.0), p(p) {}
    double returnPressure() override { return p; }
    double p;
};

TEST(BrickSurfaceLoads, ContactPressuresComeFromTheContactElements) {
    Domain domain;
    ASSERT_TRUE(domain.addNode(new Node(1, 3, 0, 0, 0)));
    ASSERT_TRUE(domain.addNode(new Node(2, 3, 1, 0, 0)));
    ASSERT_TRUE(domain.addElement(new PressureSpring(31, 1, 2, 7.5)));
    ASSERT_TRUE(domain.addElement(new PressureSpring(32, 1, 2, -2.0)));
    BrickSurfaceLoad_from_Contact_Pore_Pressure load(1, ids({1}), 11, 12, 13, 14, 31, 32, 31, 99);
    int type = 0;
    testing::internal::CaptureStderr();
    load.getData(type, 1.0);  // no Domain yet: reported, no pressures
    load.setDomain(&domain);
    testing::internal::CaptureStdout();
    const Vector& d = load.getData(type, 1.0);
    testing::internal::GetCapturedStdout();
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("pointer to domain is empty"), std::string::npos);
    EXPECT_NE(messages.find("no contact element 99"), std::string::npos);
    EXPECT_EQ(type, 90000);
    const double expected[] = {11, 12, 13, 14, 7.5, -2.0, 7.5, 0.0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(d(i), expected[i]);
}

TEST(BeamLoads, DataInLocalAxesSharedByTheClass) {
    Beam3dPointLoad point(1, 1.0, 2.0, 0.5, ids({3}), 3.0);
    int type = 0;
    const Vector& d = point.getData(type, 10.0);
    EXPECT_EQ(type, 60000);
    ASSERT_EQ(d.size(), 4);
    const double expected[] = {1.0, 2.0, 3.0, 0.5};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(d(i), expected[i]);

    Beam3dUniformLoad first(1, 1.0, 2.0, 3.0, ids({3}));
    Beam3dUniformLoad second(2, 4.0, 5.0, 6.0, ids({3}));
    const Vector& shared = first.getData(type, 1.0);
    second.getData(type, 1.0);
    EXPECT_EQ(type, 50000);
    EXPECT_EQ(shared(2), 6.0);
}

TEST(ElementalLoads, ApplyOnlyToElementsFoundInTheDomain) {
    Domain domain;
    ASSERT_TRUE(domain.addNode(new Node(1, 3, 0, 0, 0)));
    ASSERT_TRUE(domain.addNode(new Node(2, 3, 1, 0, 0)));
    auto* spring = new TestSpring(4, 1, 2, 1.0, 2.0);
    ASSERT_TRUE(domain.addElement(spring));
    ElementSelfWeight load(1, ids({4, 99}), vec({0, 0, -10}));
    load.setDomain(&domain);
    load.applyLoad(1.0);
    EXPECT_DOUBLE_EQ(spring->appliedLoad()(2), -10.0);

    EXPECT_EQ(load.addElement(5), 3);
    EXPECT_TRUE(load.hasElement(5));
    testing::internal::CaptureStderr();
    EXPECT_EQ(load.removeElement(42), 3);
    EXPECT_EQ(load.removeElement(99), 2);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(load.getElementTags()(1), 5);
    // Tag 5 was appended after setDomain: applying still reaches element 4 only.
    load.applyLoad(1.0);
    EXPECT_DOUBLE_EQ(spring->appliedLoad()(2), -20.0);

    // An element that left the Domain is no longer loaded.
    std::unique_ptr<Element> removed(domain.removeElement(4));
    spring->zeroLoad();
    load.applyLoad(1.0);
    EXPECT_DOUBLE_EQ(spring->appliedLoad()(2), 0.0);
}

TEST(SingleDofConstraints, ScaledUnlessConstant) {
    SP_Constraint scaled(0, 1, 0, 2.0, false);
    SP_Constraint fixed(0, 1, 1, 2.0, true);
    SP_Constraint support(0, 1, 2, 0.0, true);
    scaled.applyConstraint(0.5);
    fixed.applyConstraint(0.5);
    EXPECT_DOUBLE_EQ(scaled.getValue(), 1.0);
    EXPECT_DOUBLE_EQ(fixed.getValue(), 2.0);
    EXPECT_TRUE(support.isHomogeneous());
    EXPECT_FALSE(fixed.isHomogeneous());
    // A total value of 0 is prescribed, not held where the DOF is.
    SP_Constraint zero(0, 1, 2, 0.0, true, true);
    EXPECT_FALSE(zero.isHomogeneous());
    EXPECT_TRUE(zero.prescribesTotalValue());
    // Tags come from the program-wide counter, whatever tag is passed.
    EXPECT_EQ(fixed.getTag(), scaled.getTag() + 1);
    EXPECT_EQ(support.getTag(), scaled.getTag() + 2);
}

TEST(SingleDofConstraints, RemovedByNodeAndDof) {
    Domain domain;
    ASSERT_TRUE(domain.addNode(new Node(1, 3, 0, 0, 0)));
    auto* sp = new SP_Constraint(0, 1, 2, 0.0, true);
    ASSERT_TRUE(domain.addSP_Constraint(sp));
    EXPECT_EQ(domain.removeSP_Constraint(1, 1, -1), nullptr);
    const int stamp = domain.hasDomainChanged();
    EXPECT_EQ(domain.removeSP_Constraint(1, 2, -1), sp);
    EXPECT_EQ(domain.hasDomainChanged(), stamp + 1);
    delete sp;
}

TEST(MultiDofConstraints, RemovedForTheirConstrainedNode) {
    Domain domain;
    Matrix identity(1, 1);
    identity(0, 0) = 1.0;
    ASSERT_TRUE(domain.addMP_Constraint(new MP_Constraint(0, 1, 2, identity, ids({0}), ids({0}))));
    ASSERT_TRUE(domain.addMP_Constraint(new MP_Constraint(1, 1, 3, identity, ids({1}), ids({1}))));
    ASSERT_TRUE(domain.addMP_Constraint(new MP_Constraint(2, 4, 2, identity, ids({2}), ids({2}))));
    EXPECT_EQ(domain.removeMP_Constraints(2), 0);
    EXPECT_EQ(domain.getNumMPs(), 1);
    EXPECT_NE(domain.getMP_Constraint(1), nullptr);

    MP_Constraint bare(5, 2);
    testing::internal::CaptureStderr();
    EXPECT_EQ(bare.getConstrainedDOFs().size(), 0);  // reported, not fatal
    EXPECT_EQ(bare.getConstraint().rowCount(), 0);
    testing::internal::GetCapturedStderr();
}

}  // namespace
