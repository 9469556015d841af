// The elastomeric bearing under imposed displacements, held to the closed
// forms of its shear plasticity (elastic-perfectly plastic circle in parallel
// with a linear spring), to moment equilibrium in the displaced position, and
// to its restart record.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "domain/Domain.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/Node.h"
#include "domain/Serialization_Channel.h"
#include "elements/beams/ElastomericBearingPlasticity3d.h"
#include "materials/uniaxial/ElasticMaterial.h"
#include "RestartChannels.h"

namespace {

const double kInit = 1.0e6, qd = 2.0e4, alpha1 = 0.1;
const double k0 = (1.0 - alpha1) * kInit, k2 = alpha1 * kInit, qYield = (1.0 - alpha1) * qd;

// A bearing along global X (local axes = global axes) of length L between
// two six-DOF nodes; axial stiffness ka, rotational stiffnesses kr.
struct BearingModel {
    Domain domain;
    ElastomericBearingPlasticity3d* bearing = nullptr;

    explicit BearingModel(double L, double ka = 1.0e9, double kr = 1.0e7, double alpha2 = 0.0, double mu = 2.0) {
        domain.addNode(new Node(1, 6, 0.0, 0.0, 0.0));
        domain.addNode(new Node(2, 6, L, 0.0, 0.0));
        ElasticMaterial axial(1, ka, 0.0), rot(2, kr, 0.0);
        UniaxialMaterial* materials[4] = {&axial, &rot, &rot, &rot};
        Vector y(3), x(3);
        y(1) = 1.0;
        x(0) = 1.0;
        bearing = new ElastomericBearingPlasticity3d(1, 1, 2, kInit, qd, alpha1, materials, y, x, alpha2, mu, 0.5, 1,
                                                     0.0);
        EXPECT_EQ(bearing->attachNodes(&domain), 0);
        domain.addElement(bearing);
    }
    // Node 2 displaced by u (six entries), node 1 fixed; a trial state.
    void move(double ux, double uy, double uz) {
        Vector u(6);
        u(0) = ux, u(1) = uy, u(2) = uz;
        domain.getNode(2)->setTrialDisp(u);
        bearing->update();
    }
    void step(double ux, double uy, double uz) {
        move(ux, uy, uz);
        bearing->commitState();
    }
};

// The shear force of the closed form along one direction, monotonic from 0.
double monotonicShear(double u) {
    const double uy = qYield / k0;
    return (std::fabs(u) <= uy ? k0 * u : qYield * (u > 0 ? 1.0 : -1.0)) + k2 * u;
}

}  // namespace

// k3 = 0: slope k0 + k2 up to qYield / k0, then k2, with the consistent tangent.
TEST(Bearing, ShearFollowsTheRadialReturnClosedForm) {
    BearingModel m(0.0);
    const double uy = qYield / k0;
    for (int i = 1; i <= 40; ++i) {
        const double u = 0.1 * i * uy;
        m.step(0.0, u, 0.0);
        EXPECT_NEAR(m.bearing->basicForce(1), monotonicShear(u), 1e-9 * qd) << u;
        EXPECT_NEAR(m.bearing->basicTangent(1, 1), u <= uy * (1 + 1e-12) ? k0 + k2 : k2, 1e-6 * kInit) << u;
        EXPECT_EQ(m.bearing->basicForce(2), 0.0);
        // Past yield the plastic displacement is what the elastic part cannot take.
        if (u > uy) {
            EXPECT_NEAR(m.bearing->committedPlasticDisplacement(0), u - uy, 1e-12);
        }
        // Global forces: node 2 receives the shear force along Y.
        EXPECT_NEAR(m.bearing->getResistingForce()(7), monotonicShear(u), 1e-9 * qd);
    }
    // Across the yielded direction the tangent is the circle's, qYield k0 / n
    // with n the trial force (here on the y axis).
    const double n = k0 * (4.0 * uy - m.bearing->committedPlasticDisplacement(0));
    m.move(0.0, 4.0 * uy, 0.0);
    EXPECT_NEAR(m.bearing->basicTangent(2, 2), qYield * k0 / n + k2, 1e-6 * kInit);
}

// Loading along the diagonal of local y and z yields at the same resultant
// displacement and force as along one axis, and the two directions couple.
TEST(Bearing, DiagonalLoadingYieldsAtTheSameResultant) {
    const double uy = qYield / k0, c = std::sqrt(0.5);
    for (double r : {0.5, 0.99, 1.01, 2.0, 5.0}) {
        BearingModel m(0.0);
        for (int i = 1; i <= 20; ++i) m.step(0.0, c * r * uy * i / 20.0, c * r * uy * i / 20.0);
        const double resultant = std::hypot(m.bearing->basicForce(1), m.bearing->basicForce(2));
        EXPECT_NEAR(resultant, monotonicShear(r * uy), 1e-9 * qd) << r;
        EXPECT_NEAR(m.bearing->basicForce(1), m.bearing->basicForce(2), 1e-9 * qd);
        if (r > 1.0) {
            EXPECT_LT(m.bearing->basicTangent(1, 2), 0.0);
        } else {
            EXPECT_EQ(m.bearing->basicTangent(1, 2), 0.0);
        }
    }
}

// Moment equilibrium of the displaced bearing: the end moments balance the
// shear over the length and the axial force over the shear displacement,
// M1 + M2 = -L V + N Delta, so the axial force adds N Delta.
TEST(Bearing, PDeltaMomentIsTheAxialForceTimesTheShearDisplacement) {
    const double L = 0.3, ka = 1.0e8;
    const double qYieldHere = qYield;
    for (double axial : {-2.0e-3, 0.0, 1.0e-3}) {
        for (double delta : {0.005, 0.05}) {
            BearingModel m(L, ka);
            m.step(axial, delta, 0.0);
            const Vector& P = m.bearing->getResistingForce();
            const double N = ka * axial, V = m.bearing->basicForce(1);
            EXPECT_NEAR(P(5) + P(11), -L * V + N * delta, 1e-9 * (std::fabs(N * delta) + qYieldHere * L));
            // Force equilibrium.
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(P(i) + P(6 + i), 0.0, 1e-9 * qd);
        }
    }
}

// The tangent is the derivative of the resisting force, P-Delta terms
// included, except the moments' change with the axial force itself (the
// P-Delta terms hold the axial force fixed): rows of the four bending
// moments, column of node 2's axial displacement.
TEST(Bearing, TangentIsTheDerivativeOfTheResistingForce) {
    BearingModel m(0.25, 1.0e8, 1.0e6, 0.05, 1.6);
    Vector u(6), v(6);
    u(0) = -1.0e-3, u(1) = 0.03, u(2) = -0.02, u(3) = 0.004, u(4) = -0.003, u(5) = 0.006;
    m.domain.getNode(2)->setTrialDisp(u);
    m.bearing->update();
    const Matrix K = m.bearing->getTangentStiff();
    const double h = 1e-8;
    for (int j = 6; j < 12; ++j) {
        Vector up = u, um = u;
        up(j - 6) += h;
        um(j - 6) -= h;
        m.domain.getNode(2)->setTrialDisp(up);
        m.bearing->update();
        const Vector Pp = m.bearing->getResistingForce();
        m.domain.getNode(2)->setTrialDisp(um);
        m.bearing->update();
        const Vector Pm = m.bearing->getResistingForce();
        for (int i = 0; i < 12; ++i) {
            const bool momentByAxialForce = j == 6 && (i == 4 || i == 5 || i == 10 || i == 11);
            if (momentByAxialForce) continue;
            const double fd = (Pp(i) - Pm(i)) / (2 * h);
            EXPECT_NEAR(K(i, j), fd, 1e-5 * (std::fabs(fd) + 1.0e5)) << i << "," << j;
        }
    }
}

// A full cycle to +-u_max dissipates the area of the hysteretic loop,
// 4 qYield (u_max - qYield / k0); the linear spring returns what it stored.
TEST(Bearing, FullCycleDissipatesTheLoopArea) {
    BearingModel m(0.0);
    const double umax = 5.0 * qYield / k0;
    const int n = 4000;
    double work = 0.0, u = 0.0, q = 0.0;
    auto to = [&](double target) {
        const double start = u;
        for (int i = 1; i <= n; ++i) {
            const double next = start + (target - start) * i / n;
            m.step(0.0, next, 0.0);
            const double qNext = m.bearing->basicForce(1);
            work += 0.5 * (q + qNext) * (next - u);
            u = next;
            q = qNext;
        }
    };
    to(umax);
    const double beforeCycle = work;
    to(-umax);
    to(umax);
    EXPECT_NEAR(work - beforeCycle, 4.0 * qYield * (umax - qYield / k0), 1e-4 * qYield * umax);
}


// A yielded bearing written and read back takes its next step exactly as the
// original does: the record carries the committed plastic displacement.
TEST(Bearing, RestartRecordKeepsTheCommittedPlasticDisplacement) {
    const double uy = qYield / k0;
    BearingModel m(0.1);
    m.step(0.0, 3.0 * uy, 1.0 * uy);
    const std::string file = scratchFile("vesk_bearing_restart_");
    {
        Serialization_output_Channel out(file);
        ASSERT_EQ(m.bearing->sendSelf(0, out), 0);
        out.close();
    }
    FEM_ObjectBroker broker;
    Element* back = broker.getNewElement(ElastomericBearingPlasticity3d::classTag);
    ASSERT_NE(back, nullptr);
    {
        Serialization_input_Channel in(file);
        ASSERT_EQ(back->receiveSelf(0, in, broker), 0);
        in.close();
    }
    std::filesystem::remove(file);
    Domain other;
    other.addNode(new Node(1, 6, 0.0, 0.0, 0.0));
    other.addNode(new Node(2, 6, 0.1, 0.0, 0.0));
    ASSERT_TRUE(other.addElement(back));
    auto* restored = static_cast<ElastomericBearingPlasticity3d*>(back);
    EXPECT_EQ(restored->committedPlasticDisplacement(0), m.bearing->committedPlasticDisplacement(0));
    EXPECT_EQ(restored->committedPlasticDisplacement(1), m.bearing->committedPlasticDisplacement(1));
    // The next step, from the same nodal state.
    Vector u(6);
    u(1) = 2.0 * uy, u(2) = 1.5 * uy;
    m.domain.getNode(2)->setTrialDisp(u);
    other.getNode(2)->setTrialDisp(u);
    m.bearing->update();
    restored->update();
    for (int i = 0; i < 6; ++i) EXPECT_EQ(restored->basicForce(i), m.bearing->basicForce(i)) << i;
    const Vector P = m.bearing->getResistingForce();
    const Vector& Q = restored->getResistingForce();
    for (int i = 0; i < 12; ++i) EXPECT_EQ(Q(i), P(i)) << i;
}

TEST(Bearing, FailedSendIsReported) {
    BearingModel m(0.1);
    for (int failAt : {1, 2, 3}) {
        const std::string file = scratchFile("vesk_bearing_failing_");
        FailingChannel channel(file, failAt);
        testing::internal::CaptureStderr();
        EXPECT_EQ(m.bearing->sendSelf(0, channel), -1) << failAt;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("ElastomericBearingPlasticity3d::sendSelf()"),
                  std::string::npos);
        channel.close();
        std::filesystem::remove(file);
    }
}
