#include <gtest/gtest.h>

#include "TestSpring.h"
#include "domain/Damping.h"
#include "domain/Domain.h"
#include "domain/Node.h"

namespace {

// Two springs along x sharing node 2. For a spring along x with lumped mass
// m/2 per DOF, K M^-1 K = (2/m) K^2 = (4k/m) K and K M^-1 K M^-1 K = (4k/m)^2 K,
// so every rule gives D = a0 M + beta K with a closed-form beta.
struct DampedSprings : SpringChainTest<300.0, 6.0> {
    void SetUp() override {
        SpringChainTest::SetUp();
        if (HasFatalFailure()) return;
        // Trial velocities of the nodes of spring 1: v1 = (0.2, 0.1, 0), v2 = (-0.3, 0.5, 0.4).
        domain.getNode(1)->setTrialVel(vec3(0.2, 0.1, 0.0));
        domain.getNode(2)->setTrialVel(vec3(-0.3, 0.5, 0.4));
    }

    static Vector vec3(double x, double y, double z) {
        Vector v(3);
        v(0) = x;
        v(1) = y;
        v(2) = z;
        return v;
    }

    // a0 M v + beta K v for spring 1 and the velocities above.
    static Vector expectedForces(double a0, double beta) {
        const double v[6] = {0.2, 0.1, 0.0, -0.3, 0.5, 0.4};
        Vector f(6);
        for (int i = 0; i < 6; ++i) f(i) = a0 * (m / 2) * v[i];
        const double stretchRate = v[3] - v[0];
        f(0) += -beta * k * stretchRate;
        f(3) += beta * k * stretchRate;
        return f;
    }

    void expectForces(const Vector& actual, const Vector& expected) {
        ASSERT_EQ(actual.size(), 6);
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(actual(i), expected(i), 1e-9 * (1 + std::abs(expected(i)))) << i;
    }
};

TEST_F(DampedSprings, DampingForcesFollowEachRule) {
    struct Case {
        Damping* damping;
        double a0, beta;
    };
    const double r = 4 * k / m;
    const Case cases[] = {
        {new Rayleigh(1, 0.3, 0.02, "Initial_Stiffness"), 0.3, 0.02},
        {new Caughey3rd(2, 0.3, 0.02, 1e-4, "Initial_Stiffness"), 0.3, 0.02 + 1e-4 * r},
        {new Caughey4th(3, 0.3, 0.02, 1e-4, 1e-7, "Initial_Stiffness"), 0.3, 0.02 + 1e-4 * r + 1e-7 * r * r},
        {new Rayleigh(4, 0.3, 0.02, "No_Such_Stiffness"), 0.3, 0.0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(domain.addDamping(c.damping), 0);
        ASSERT_EQ(domain.setDampingFactorsforElement(1, c.damping->getTag()), 0);
        expectForces(spring1->getRayleighDampingForces(), expectedForces(c.a0, c.beta));
    }
}

TEST_F(DampedSprings, RayleighWithoutMassTermNeverAsksForTheMass) {
    ASSERT_EQ(domain.addDamping(new Rayleigh(1, 0.0, 0.05, "Initial_Stiffness")), 0);
    ASSERT_EQ(domain.setDampingFactorsforElement(1, 1), 0);
    spring1->massRequests = 0;
    expectForces(spring1->getRayleighDampingForces(), expectedForces(0.0, 0.05));
    EXPECT_EQ(spring1->massRequests, 0);
}

TEST_F(DampedSprings, EachElementKeepsItsOwnDampingRule) {
    ASSERT_EQ(domain.addDamping(new Rayleigh(1, 0.3, 0.02, "Current_Stiffness")), 0);
    ASSERT_EQ(domain.addDamping(new Caughey3rd(2, 0.1, 0.01, 1e-3, "Initial_Stiffness")), 0);
    ASSERT_EQ(domain.setDampingFactorsforElement(1, 1), 0);
    ASSERT_EQ(domain.setDampingFactorsforElement(2, 2), 0);
    EXPECT_EQ(spring1->getDamping_type(), "Rayleigh");
    EXPECT_EQ(spring1->getDamping_stiffnesstype(), "Current_Stiffness");

    // Spring 1 damps with its current tangent (twice the initial one).
    spring1->trialScale = 2.0;
    expectForces(spring1->getRayleighDampingForces(), expectedForces(0.3, 2 * 0.02));
}

TEST_F(DampedSprings, LastCommittedStiffnessFollowsCommitsNotTrials) {
    ASSERT_EQ(domain.addDamping(new Rayleigh(1, 0.0, 0.02, "Last_Commited_Stiffness")), 0);
    ASSERT_EQ(domain.setDampingFactorsforElement(1, 1), 0);
    spring1->trialScale = 3.0;  // not committed yet
    expectForces(spring1->getRayleighDampingForces(), expectedForces(0.0, 0.02));
    ASSERT_EQ(domain.commit(), 0);
    expectForces(spring1->getRayleighDampingForces(), expectedForces(0.0, 3 * 0.02));
}

TEST_F(DampedSprings, CaugheyIsRefusedForASingularMass) {
    auto* massless = new TestSpring(3, 1, 3, k, 0.0);
    ASSERT_TRUE(domain.addElement(massless));
    ASSERT_EQ(domain.addDamping(new Rayleigh(1, 0.0, 0.02, "Initial_Stiffness")), 0);
    ASSERT_EQ(domain.addDamping(new Caughey3rd(2, 0.0, 0.01, 1e-3, "Initial_Stiffness")), 0);
    ASSERT_EQ(domain.setDampingFactorsforElement(3, 1), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(domain.setDampingFactorsforElement(3, 2), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot be inverted"), std::string::npos);
    // The element keeps the damping it had.
    EXPECT_EQ(massless->getDamping_type(), "Rayleigh");
    EXPECT_DOUBLE_EQ(massless->getDamping_a1(), 0.02);
}

TEST_F(DampedSprings, ResistingForceWithInertiaAddsMassAndDamping) {
    ASSERT_EQ(domain.addDamping(new Rayleigh(1, 0.3, 0.02, "Initial_Stiffness")), 0);
    ASSERT_EQ(domain.setDampingFactorsforElement(1, 1), 0);
    domain.getNode(2)->setTrialDisp(0.01, 0);
    domain.getNode(2)->setTrialAccel(vec3(1.0, 0.0, -2.0));
    domain.commit();  // the base reads the committed accelerations

    Vector expected = expectedForces(0.3, 0.02);
    expected(0) += -k * 0.01;
    expected(3) += k * 0.01;
    expected(3) += (m / 2) * 1.0;
    expected(5) += (m / 2) * -2.0;
    expectForces(spring1->getResistingForceIncInertia(), expected);
}

// A transient analysis keeps the damping matrix of an element whose damping
// cannot change: none, mass-proportional, or on the initial stiffness;
// damping on the current or the last committed stiffness follows the state
// unless the tangent is constant.
TEST_F(DampedSprings, DampingIsConstantWhereItsStiffnessIs) {
    EXPECT_TRUE(spring1->dampingIsConstant());  // no damping
    struct Case {
        const char* name;
        Damping* damping;
        bool constant;
    };
    const Case cases[] = {
        {"Rayleigh, initial stiffness", new Rayleigh(1, 0.3, 0.02, "Initial_Stiffness"), true},
        {"Rayleigh, current stiffness", new Rayleigh(2, 0.3, 0.02, "Current_Stiffness"), false},
        {"Rayleigh, last committed stiffness", new Rayleigh(3, 0.3, 0.02, "Last_Commited_Stiffness"), false},
        {"Rayleigh, mass alone", new Rayleigh(4, 0.3, 0.0, "Current_Stiffness"), true},
        {"Caughey 3rd, initial stiffness", new Caughey3rd(5, 0.3, 0.02, 1e-4, "Initial_Stiffness"), true},
        {"Caughey 3rd, current stiffness", new Caughey3rd(6, 0.3, 0.0, 1e-4, "Current_Stiffness"), false},
        {"Caughey 4th, current stiffness", new Caughey4th(7, 0.3, 0.0, 0.0, 1e-7, "Current_Stiffness"), false},
        {"Caughey 4th, mass alone", new Caughey4th(8, 0.3, 0.0, 0.0, 0.0, "Current_Stiffness"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(domain.addDamping(c.damping), 0);
        ASSERT_EQ(domain.setDampingFactorsforElement(1, c.damping->getTag()), 0);
        spring1->setElasticMaterialStatus(-1);
        EXPECT_EQ(spring1->dampingIsConstant(), c.constant);
        // A constant tangent makes every damping constant.
        spring1->setElasticMaterialStatus(0);
        EXPECT_TRUE(spring1->dampingIsConstant());
    }
}

TEST(ElementBase, DefaultsOfTheBase) {
    Domain domain;
    ASSERT_TRUE(domain.addNode(new Node(1, 3, 0, 0, 0)));
    ASSERT_TRUE(domain.addNode(new Node(2, 3, 1, 0, 0)));
    auto* spring = new TestSpring(1, 1, 2, 1.0, 1.0);
    ASSERT_TRUE(domain.addElement(spring));
    EXPECT_EQ(spring->getEnergyElementOutput().size(), 12u);
    EXPECT_TRUE(spring->getElementOutput().empty());
    EXPECT_EQ(spring->getGaussCoordinates().rowCount(), 0);
    testing::internal::CaptureStderr();
    spring->setNumberOfBoundaryNodes(-1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(spring->getNumberOfBoundaryNodes(), 0);
    // No damping assigned: the damping matrix is zero.
    const Matrix& D = spring->getDamp();
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) EXPECT_EQ(D(i, j), 0.0);
}

}  // namespace
