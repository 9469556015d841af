// The nonlinear four-node shell under large rotations of a step: a rigid
// motion of the step, however large, leaves its strains and turns its forces
// with it; its tangent is the derivative of its resisting force at states
// far from the committed one (rigid turns of a radian and more with
// deformation on top), on flat, distorted and warped quadrilaterals.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "domain/Domain.h"
#include "domain/Node.h"
#include "elements/shells/ShellNLDKGQ.h"
#include "elements/shells/StepCorotation.h"
#include "materials/sections/ElasticMembranePlateSection.h"

namespace {

using P3 = std::array<double, 3>;

// The rotation matrix of the rotation vector w (Rodrigues).
std::array<std::array<double, 3>, 3> rotation(const P3& w) {
    const double t = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    const P3 n = {w[0] / t, w[1] / t, w[2] / t};
    const double c = std::cos(t), s = std::sin(t);
    std::array<std::array<double, 3>, 3> R{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) R[i][j] = (i == j ? c : 0.0) + (1.0 - c) * n[i] * n[j];
    R[0][1] -= s * n[2], R[0][2] += s * n[1];
    R[1][0] += s * n[2], R[1][2] -= s * n[0];
    R[2][0] -= s * n[1], R[2][1] += s * n[0];
    return R;
}

struct Rig {
    Domain domain;
    ElasticMembranePlateSection section{1, 2.0e11, 0.3, 0.02, 0.0};
    ShellNLDKGQ* element = nullptr;
    std::vector<P3> X;

    explicit Rig(const std::vector<P3>& points) : X(points) {
        for (int i = 0; i < 4; ++i) domain.addNode(new Node(i + 1, 6, X[i][0], X[i][1], X[i][2]));
        element = new ShellNLDKGQ(1, 1, 2, 3, 4, section);
        testing::internal::CaptureStderr();
        EXPECT_EQ(element->attachNodes(&domain), 0);
        testing::internal::GetCapturedStderr();
        domain.addElement(element);
    }
    Node& node(int i) { return *domain.getNode(i + 1); }
    void setTrial(const std::array<double, 24>& u) {
        for (int i = 0; i < 4; ++i) {
            Vector U(6);
            for (int d = 0; d < 6; ++d) U(d) = u[6 * i + d];
            node(i).setTrialDisp(U);
        }
    }
    void commit() {
        element->getResistingForce();
        element->commitState();
        for (int i = 0; i < 4; ++i) node(i).commitState();
    }
    // Displacements that strain the element: a smooth field of amplitude a
    // (translations against the size 1, rotations in radians).
    static std::array<double, 24> deformation(double a, double phase) {
        std::array<double, 24> u{};
        for (int k = 0; k < 24; ++k) u[k] = a * std::sin(phase + 1.3 * k);
        return u;
    }
    // The nodes' displacements of a rigid motion by the rotation vector w
    // about the element's first node, then the translation c, from the
    // positions reached by u0 (rotations: the step's rotation vector added).
    std::array<double, 24> rigidFrom(const std::array<double, 24>& u0, const P3& w, const P3& c) const {
        const auto R = rotation(w);
        std::array<double, 24> u = u0;
        P3 o;
        for (int k = 0; k < 3; ++k) o[k] = X[0][k] + u0[k];
        for (int i = 0; i < 4; ++i) {
            P3 x;
            for (int k = 0; k < 3; ++k) x[k] = X[i][k] + u0[6 * i + k] - o[k];
            for (int r = 0; r < 3; ++r) {
                double rx = 0.0;
                for (int k = 0; k < 3; ++k) rx += R[r][k] * x[k];
                u[6 * i + r] = o[r] + rx + c[r] - X[i][r];
                u[6 * i + 3 + r] = u0[6 * i + 3 + r] + w[r];
            }
        }
        return u;
    }
};

const std::vector<std::pair<std::string, std::vector<P3>>> quads = {
    {"square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
    {"distorted", {{0, 0, 0}, {1.2, 0.1, 0.05}, {1.3, 0.9, -0.1}, {-0.1, 1.1, 0.02}}},
    {"warped", {{0, 0, 0.03}, {1, 0, -0.03}, {1, 1, 0.03}, {0, 1, -0.03}}},
};

}  // namespace

TEST(ShellStepRotation, RigidMotionOfAStepKeepsTheStrainsAndTurnsTheForces) {
    // A committed state with strains, then a step that moves the element
    // rigidly by turns up to 2.5 rad about oblique axes: the Gauss points'
    // strains stay the committed ones and the resisting force is the
    // committed one turned by the same rotation. Read through linear
    // operators, the turn by t would stretch the element by about t^2 / 2.
    const std::vector<P3> turns = {{0.0, 0.0, 1.2}, {0.9, -0.4, 0.3}, {-1.5, 1.2, 1.4}};
    for (const auto& [name, points] : quads)
        for (const P3& w : turns) {
            SCOPED_TRACE(name + ", turn (" + std::to_string(w[0]) + ", " + std::to_string(w[1]) + ", " +
                         std::to_string(w[2]) + ")");
            Rig rig(points);
            const std::array<double, 24> u0 = Rig::deformation(2e-3, 0.4);
            rig.setTrial(u0);
            rig.commit();
            Vector f0 = rig.element->getResistingForce();
            double scale = 0.0;
            for (int k = 0; k < 24; ++k) scale = std::max(scale, std::fabs(f0(k)));
            ASSERT_GT(scale, 0.0);
            std::array<double, 32> committed;
            for (int g = 0; g < 4; ++g)
                for (int r = 0; r < 8; ++r) committed[8 * g + r] = rig.element->committedStrains(g)[r];

            rig.setTrial(rig.rigidFrom(u0, w, {0.3, -0.2, 0.7}));
            const Vector& f = rig.element->getResistingForce();
            for (int g = 0; g < 4; ++g)
                for (int r = 0; r < 8; ++r)
                    EXPECT_NEAR(rig.element->trialStrains(g)[r], committed[8 * g + r], 1e-12) << g << " " << r;
            const auto R = rotation(w);
            for (int i = 0; i < 4; ++i)
                for (int b = 0; b < 2; ++b)
                    for (int r = 0; r < 3; ++r) {
                        double turned = 0.0;
                        for (int k = 0; k < 3; ++k) turned += R[r][k] * f0(6 * i + 3 * b + k);
                        EXPECT_NEAR(f(6 * i + 3 * b + r), turned, 1e-9 * scale) << i << " " << b << " " << r;
                    }
            const double t = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
            EXPECT_NEAR(rig.element->stepRotation(), t, 1e-9);
            EXPECT_LT(rig.element->stepDeformationalRotation(), 1e-9);
            EXPECT_FALSE(rig.element->stepRotationTooLarge());
        }
}

TEST(ShellStepRotation, TangentIsTheDerivativeOfTheResistingForce) {
    // Central differences of the resisting force against the tangent, at
    // trial states a large rigid turn plus a deformation away from a
    // committed state that carries strains.
    const std::vector<P3> turns = {{0.0, 0.0, 0.0}, {0.2, 0.9, -0.3}, {1.1, -0.6, 0.8}};
    for (const auto& [name, points] : quads)
        for (const P3& w : turns) {
            SCOPED_TRACE(name + ", turn " + std::to_string(w[1]));
            Rig rig(points);
            const std::array<double, 24> u0 = Rig::deformation(3e-3, 0.4);
            rig.setTrial(u0);
            rig.commit();
            std::array<double, 24> u = w[0] == 0.0 && w[1] == 0.0 ? u0 : rig.rigidFrom(u0, w, {0.1, 0.2, -0.3});
            const std::array<double, 24> extra = Rig::deformation(4e-3, 2.0);
            for (int k = 0; k < 24; ++k) u[k] += extra[k];
            rig.setTrial(u);
            const Matrix K = rig.element->getTangentStiff();
            double scale = 0.0;
            for (int i = 0; i < 24; ++i)
                for (int j = 0; j < 24; ++j) scale = std::max(scale, std::fabs(K(i, j)));
            for (int j = 0; j < 24; ++j) {
                const double h = 1e-6;
                std::array<double, 24> up = u, um = u;
                up[j] += h;
                um[j] -= h;
                rig.setTrial(up);
                const Vector fp = rig.element->getResistingForce();
                rig.setTrial(um);
                const Vector fm = rig.element->getResistingForce();
                for (int i = 0; i < 24; ++i)
                    EXPECT_NEAR(K(i, j), (fp(i) - fm(i)) / (2.0 * h), 1e-7 * scale) << i << " " << j;
            }
        }
}
