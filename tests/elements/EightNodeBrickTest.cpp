#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include <unistd.h>

#include "domain/BrickSurfaceLoad.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/Serialization_Channel.h"
#include "domain/ElementSelfWeight.h"
#include "elements/bricks/EightNodeBrick.h"
#include "elements/bricks/GaussRules.h"
#include "BrickModel.h"
#include "RestartChannels.h"
#include "../materials/CubicElasticMaterial.h"

namespace {

using Field = std::array<double, 3>;

// The patch test's linear field and its stress for the material of BrickModel.
const auto& kB = linear_patch::B;
Field linearField(double x, double y, double z) { return linear_patch::displacement(x, y, z); }
double hookeStress(int i, int j) { return linear_patch::stress(i, j, BrickModel<>::E, BrickModel<>::nu); }

}  // namespace

TEST(EightNodeBrick, StiffnessIsSymmetricWithTheSixRigidBodyModesInItsNullSpace) {
    for (const Coords8& x : {naturalCube(), shearedFrustum()}) {
        BrickModel<> m(x);
        const Matrix K = m.brick->getTangentStiff();
        const double scale = maxAbs(K);
        ASSERT_GT(scale, 0.0);
        for (int i = 0; i < 24; ++i)
            for (int j = 0; j < 24; ++j) EXPECT_NEAR(K(i, j), K(j, i), 1e-12 * scale);
        const Field translations[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (const Field& t : translations) {
            const Vector f = K * nodalVector(m, [&](double, double, double) { return t; });
            EXPECT_LT(f.Norm(), 1e-10 * scale);
        }
        // Infinitesimal rotations about the three axes through an arbitrary point.
        for (int axis = 0; axis < 3; ++axis) {
            auto rotation = [&](double px, double py, double pz) {
                const double r[3] = {px - 1.0, py + 2.0, pz - 0.5};
                Field u{};
                for (int i = 0; i < 3; ++i) u[i] = (axis == (i + 2) % 3 ? r[(i + 1) % 3] : 0.0) -
                                                   (axis == (i + 1) % 3 ? r[(i + 2) % 3] : 0.0);
                return u;
            };
            const Vector f = K * nodalVector(m, rotation);
            EXPECT_LT(f.Norm(), 1e-10 * scale * 10.0) << "axis " << axis;
        }
        // Exactly six zero modes: a linear field with strain stores energy
        // sigma:eps V, which the brick reproduces exactly.
        const Vector u = nodalVector(m, linearField);
        double energy = 0.0;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) energy += hookeStress(i, j) * 0.5 * (kB[i][j] + kB[j][i]);
        const double volume = x == naturalCube() ? 8.0 : kFrustumVolume;
        EXPECT_NEAR(u ^ (K * u), energy * volume, 1e-9 * energy * volume);
    }
}

TEST(EightNodeBrick, MassAddsUpToDensityTimesVolumePerDirection) {
    for (const Coords8& x : {naturalCube(), shearedFrustum()}) {
        BrickModel<> m(x);
        const Matrix& M = m.brick->getMass();
        const double volume = x == naturalCube() ? 8.0 : kFrustumVolume;
        for (int c = 0; c < 3; ++c) {
            double total = 0.0, cross = 0.0;
            for (int a = 0; a < 8; ++a)
                for (int b = 0; b < 8; ++b) {
                    total += M(3 * a + c, 3 * b + c);
                    cross += std::fabs(M(3 * a + c, 3 * b + (c + 1) % 3));
                }
            EXPECT_NEAR(total, BrickModel<>::rho * volume, 1e-10 * BrickModel<>::rho * volume);
            EXPECT_EQ(cross, 0.0);
        }
    }
    // Consistent, not lumped: on the natural cube the integral of N_a N_b is
    // the product over the directions of 2/3 (same sign) or 1/3 (opposite).
    BrickModel<> cube(naturalCube());
    const Matrix& Mc = cube.brick->getMass();
    for (int a = 0; a < 8; ++a)
        for (int b = 0; b < 8; ++b) {
            double expected = BrickModel<>::rho;
            for (int q = 0; q < 3; ++q) expected *= Hex8Shape::natural[a][q] == Hex8Shape::natural[b][q] ? 2.0 / 3 : 1.0 / 3;
            EXPECT_NEAR(Mc(3 * a + 1, 3 * b + 1), expected, 1e-12 * BrickModel<>::rho) << a << "," << b;
        }
    BrickModel<> massless(shearedFrustum(), 0.0);
    EXPECT_EQ(maxAbs(massless.brick->getMass()), 0.0);
}

TEST(EightNodeBrick, LinearDisplacementGivesExactConstantStrainAndStress) {
    BrickModel<> m(shearedFrustum());
    m.impose(linearField);
    ASSERT_EQ(m.brick->update(), 0);
    const std::vector<float> out = m.brick->getGaussOutput();
    std::unique_ptr<Vector> stress(m.brick->getStress());
    const int ci[6] = {0, 1, 2, 0, 0, 1}, cj[6] = {0, 1, 2, 1, 2, 2};
    for (int g = 0; g < 8; ++g)
        for (int c = 0; c < 6; ++c) {
            const double eps = 0.5 * (kB[ci[c]][cj[c]] + kB[cj[c]][ci[c]]);
            const double sigma = hookeStress(ci[c], cj[c]);
            EXPECT_NEAR((*stress)(6 * g + c), sigma, 1e-9 * BrickModel<>::E * 1e-3) << g << " " << c;
            EXPECT_NEAR(out[18 * g + c], eps, 1e-6 * 1e-3);
            EXPECT_EQ(out[18 * g + 6 + c], 0.0f);
            EXPECT_NEAR(out[18 * g + 12 + c], sigma, 1e-6 * std::fabs(BrickModel<>::E * 1e-3));
        }
    // The internal forces of that stress equal K u and are in equilibrium.
    const Vector f = m.brick->getResistingForce();
    const Vector Ku = m.brick->getTangentStiff() * nodalVector(m, linearField);
    double sum[3] = {0, 0, 0};
    for (int i = 0; i < 24; ++i) {
        EXPECT_NEAR(f(i), Ku(i), 1e-9 * Ku.Norm());
        sum[i % 3] += f(i);
    }
    for (double s : sum) EXPECT_NEAR(s, 0.0, 1e-10 * f.Norm());
}

TEST(EightNodeBrick, UniformStressOnTheNaturalCubePushesEachCornerOutward) {
    // For the cube [-1,1]^3 the integral of grad N_a is the corner's signs
    // (r_a, s_a, t_a), so a uniform stress sigma gives f_a = sigma (r_a, s_a, t_a).
    BrickModel<> m(naturalCube());
    m.impose(linearField);
    m.brick->update();
    const Vector& f = m.brick->getResistingForce();
    for (int a = 0; a < 8; ++a)
        for (int i = 0; i < 3; ++i) {
            double expected = 0.0;
            for (int j = 0; j < 3; ++j) expected += hookeStress(i, j) * Hex8Shape::natural[a][j];
            EXPECT_NEAR(f(3 * a + i), expected, 1e-9 * BrickModel<>::E * 1e-3);
        }
}

TEST(EightNodeBrick, SurfacePressureGivesTheFacesTotalForce) {
    // Vector area of a bilinear quadrilateral face: half the cross product of
    // its diagonals. A pressure varying linearly over a flat face is
    // integrated exactly, so its resultant is the mean pressure times that.
    struct Case {
        Coords8 x;
        int face;
        double p[4];          // at the face nodes, in face order
        bool shuffled;        // list the nodes in another order
    } cases[] = {
        {shearedFrustum(), 0, {3, 3, 3, 3}, false},
        {shearedFrustum(), 3, {-2, -2, -2, -2}, true},
        {shearedFrustum(), 4, {1, 2, 3, 2}, true},  // top face is flat and the field linear
        {naturalCube(), 5, {1, 5, 1, 5}, false},
    };
    for (const Case& c : cases) {
        BrickModel<> m(c.x);
        int nodes[4];
        double x[4][3];
        for (int j = 0; j < 4; ++j) {
            nodes[j] = 101 + Hex8Shape::faceNode[c.face][j];
            for (int k = 0; k < 3; ++k) x[j][k] = c.x[Hex8Shape::faceNode[c.face][j]][k];
        }
        int order[4] = {0, 1, 2, 3};
        if (c.shuffled) order[0] = 2, order[1] = 0, order[2] = 3, order[3] = 1;
        ID elements(1);
        elements(0) = 1;
        BrickSurfaceLoad load(1, elements, nodes[order[0]], nodes[order[1]], nodes[order[2]], nodes[order[3]],
                              c.p[order[0]], c.p[order[1]], c.p[order[2]], c.p[order[3]]);
        m.brick->zeroLoad();
        ASSERT_EQ(m.brick->addLoad(&load, 0.5), 0);
        // Q is the negative of the resisting force of a brick at rest.
        const Vector Q = m.brick->getResistingForce() * -1.0;
        double d1[3], d2[3], area[3];
        for (int k = 0; k < 3; ++k) {
            d1[k] = x[2][k] - x[0][k];
            d2[k] = x[3][k] - x[1][k];
        }
        for (int k = 0; k < 3; ++k) area[k] = 0.5 * (d1[(k + 1) % 3] * d2[(k + 2) % 3] - d1[(k + 2) % 3] * d2[(k + 1) % 3]);
        const double mean = 0.5 * (c.p[0] + c.p[1] + c.p[2] + c.p[3]) / 4.0;  // times the load factor 0.5
        double total[3] = {0, 0, 0};
        for (int a = 0; a < 8; ++a) {
            const bool onFace = std::count(Hex8Shape::faceNode[c.face], Hex8Shape::faceNode[c.face] + 4, a) > 0;
            for (int k = 0; k < 3; ++k) {
                total[k] += Q(3 * a + k);
                if (!onFace) {
                    EXPECT_EQ(Q(3 * a + k), 0.0);
                }
            }
        }
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(total[k], mean * area[k], 1e-12) << "face " << c.face;
    }
}

TEST(EightNodeBrick, UnitPressureOnTheCubesTopMovesEachTopNodeUp) {
    BrickModel<> m(naturalCube());
    ID elements(1);
    elements(0) = 1;
    BrickSurfaceLoad load(1, elements, 102, 103, 104, 101, 1.0, 1.0, 1.0, 1.0);
    ASSERT_EQ(m.brick->addLoad(&load, 1.0), 0);
    const Vector& P = m.brick->getResistingForce();
    for (int a = 0; a < 8; ++a)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(-P(3 * a + k), (a < 4 && k == 2) ? 1.0 : 0.0, 1e-14);
}

TEST(EightNodeBrick, EachNodalPressureStaysWithItsNodeInAnyListingOrder) {
    // Top face of the natural cube (surface Jacobian 1): the consistent force
    // at face node k is sum over m of p_m times the integral of N_k N_m,
    // which is 4/9 for k = m, 2/9 along an edge and 1/9 across a diagonal.
    const int face[4] = {102, 103, 104, 101};  // face 4 in face order
    const double p[4] = {1.0, 2.0, 7.0, -3.0};
    const int listings[2][4] = {{0, 1, 2, 3}, {2, 0, 3, 1}};
    for (const auto& order : listings) {
        BrickModel<> m(naturalCube());
        ID elements(1);
        elements(0) = 1;
        BrickSurfaceLoad load(1, elements, face[order[0]], face[order[1]], face[order[2]], face[order[3]],
                              p[order[0]], p[order[1]], p[order[2]], p[order[3]]);
        ASSERT_EQ(m.brick->addLoad(&load, 1.0), 0);
        const Vector& P = m.brick->getResistingForce();
        for (int k = 0; k < 4; ++k) {
            double expected = 0.0;
            for (int j = 0; j < 4; ++j) {
                const int apart = (k - j + 4) % 4;
                expected += p[j] * (apart == 0 ? 4.0 / 9 : (apart == 2 ? 1.0 / 9 : 2.0 / 9));
            }
            EXPECT_NEAR(-P(3 * (face[k] - 101) + 2), expected, 1e-14) << "face node " << k;
        }
    }
}

TEST(EightNodeBrick, SurfaceLoadOffTheElementIsRefusedWithoutEndingTheRun) {
    BrickModel<> m(naturalCube());
    ID elements(1);
    elements(0) = 1;
    struct Case {
        int n[4];
        const char* message;
    } cases[] = {{{101, 102, 103, 999}, "does not belong to element"},
                 {{101, 102, 103, 108}, "does not belong to elements surface"}};
    for (const Case& c : cases) {
        BrickSurfaceLoad load(1, elements, c.n[0], c.n[1], c.n[2], c.n[3], 1.0, 1.0, 1.0, 1.0);
        testing::internal::CaptureStderr();
        EXPECT_EQ(m.brick->addLoad(&load, 1.0), -1);
        EXPECT_NE(testing::internal::GetCapturedStderr().find(c.message), std::string::npos);
        EXPECT_EQ(m.brick->getResistingForce().Norm(), 0.0);
    }
}

namespace {
// An element load of any type code.
class TypedLoad : public ElementalLoad {
public:
    explicit TypedLoad(int type) : ElementalLoad(1, 1), type(type), data(3) {}
    const Vector& getData(int& t, double) override {
        t = type;
        return data;
    }
    void Print(std::ostream&, int) override {}
    int sendSelf(int, Channel&) override { return -1; }
    int receiveSelf(int, Channel&, FEM_ObjectBroker&) override { return -1; }
    int type;
    Vector data;
};
}  // namespace

TEST(EightNodeBrick, UnknownLoadTypesAreRefusedAndNegativeTypesIgnored) {
    BrickModel<> m(naturalCube());
    struct Case {
        int type;
        int result;
        const char* message;
    } cases[] = {{5, -1, "8NodeBrick::addLoad() - EightNodeBrick1,load type 5unknown\n"}, {-3, 0, ""}};
    for (const Case& c : cases) {
        TypedLoad load(c.type);
        testing::internal::CaptureStderr();
        EXPECT_EQ(m.brick->addLoad(&load, 1.0), c.result);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    }
}

TEST(EightNodeBrick, SelfWeightAddsUpToTheElementsWeight) {
    BrickModel<> m(shearedFrustum());
    ID elements(1);
    elements(0) = 1;
    Vector g(3);
    g(2) = -9.81;
    ElementSelfWeight weight(1, elements, g);
    ASSERT_EQ(m.brick->addLoad(&weight, 2.0), 0);
    const Vector Q = m.brick->getResistingForce() * -1.0;
    double total[3] = {0, 0, 0};
    for (int i = 0; i < 24; ++i) total[i % 3] += Q(i);
    EXPECT_NEAR(total[2], -2.0 * 9.81 * BrickModel<>::rho * kFrustumVolume, 1e-9 * BrickModel<>::rho);
    EXPECT_NEAR(total[0], 0.0, 1e-9);
    EXPECT_NEAR(total[1], 0.0, 1e-9);
}

TEST(EightNodeBrick, GaussPointsOfTheNaturalCube) {
    BrickModel<> m(naturalCube());
    const Matrix& gp = m.brick->getGaussCoordinates();
    const double c = 0.577350269189626;
    for (int g = 0; g < 8; ++g) {
        EXPECT_DOUBLE_EQ(gp(g, 0), (g & 4) ? c : -c);
        EXPECT_DOUBLE_EQ(gp(g, 1), (g & 2) ? c : -c);
        EXPECT_DOUBLE_EQ(gp(g, 2), (g & 1) ? c : -c);
    }
}

TEST(EightNodeBrick, MissingNodeOrTooFewDofsIsRefusedAndLeavesTheBrickDetached) {
    struct Case {
        int dofsOfNode5;
        bool addNode5;
        const char* message;
        int result;
    } cases[] = {{3, false,
                  "Error: (add element type 8NodeBrick) Element 7: node 105 does not exist: add the node before the "
                  "element; the element is not made.",
                  -1},
                 {2, true,
                  "Error: (add element type 8NodeBrick) Element 7: node 105 has 2 DOFs, where the element needs at "
                  "least 3 at each node",
                  -1},
                 {6, true, "", 0}};
    for (const Case& c : cases) {
        Domain domain;
        for (int a = 0; a < 8; ++a)
            if (a != 4 || c.addNode5)
                domain.addNode(new Node(101 + a, a == 4 ? c.dofsOfNode5 : 3, Hex8Shape::natural[a][0],
                                        Hex8Shape::natural[a][1], Hex8Shape::natural[a][2]));
        ElasticIsotropic3DLT material(1, 100.0, 0.25, 0.0);
        EightNodeBrick brick(7, 101, 102, 103, 104, 105, 106, 107, 108, &material);
        testing::internal::CaptureStderr();
        EXPECT_EQ(brick.attachNodes(&domain), c.result);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.message), std::string::npos);
        EXPECT_EQ(brick.isAttached(), c.result == 0);
        if (c.result != 0) {
            EXPECT_NE(err.find("8NodeBrick"), std::string::npos);
            EXPECT_NE(err.find("7"), std::string::npos);
            testing::internal::CaptureStderr();
            EXPECT_EQ(brick.update(), -1);
            testing::internal::GetCapturedStderr();
        }
    }
}

TEST(EightNodeBrick, SingularJacobianIsAnErrorNotAFallback) {
    Coords8 flat = naturalCube();
    for (auto& node : flat) node[2] = 0.0;  // the brick collapsed into a plane
    BrickModel<> m(flat);
    m.impose(linearField);
    testing::internal::CaptureStderr();
    EXPECT_EQ(m.brick->update(), -1);
    const Matrix& K = m.brick->getTangentStiff();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("singular Jacobian at Gauss point # 0"), std::string::npos);
    for (int i = 0; i < 24; ++i)
        for (int j = 0; j < 24; ++j) EXPECT_EQ(K(i, j), 0.0);
}

// A brick marked elastic keeps no stiffness of its own: its linear elastic
// materials' tangent is constant, so every request forms the same matrix,
// whatever another brick formed in between and whatever strain its
// materials took.
TEST(EightNodeBrick, ElasticStatusGivesTheSameStiffnessAtEveryRequest) {
    BrickModel<> a(naturalCube());
    BrickModel<> b(shearedFrustum(), BrickModel<>::rho, 2);
    a.brick->setElasticMaterialStatus(0);
    const Matrix first = a.brick->getTangentStiff();
    EXPECT_EQ(a.brick->getElasticMaterialStatus(), 1);
    const Matrix fromB = b.brick->getTangentStiff();  // overwrites the class-wide matrix
    a.impose(linearField);
    ASSERT_EQ(a.brick->update(), 0);
    EXPECT_TRUE(a.brick->getTangentStiff() == first);
    EXPECT_TRUE(a.brick->getInitialStiff() == first);
    EXPECT_FALSE(fromB == first);
}

TEST(EightNodeBrick, EnergiesCountEachCommittedStepOnce) {
    BrickModel<> m(naturalCube());
    // Uniform extension eps_xx = e: strain energy 1/2 sigma_xx e V.
    const double e = 1e-4;
    m.impose([&](double x, double, double) { return Field{e * x, 0.0, 0.0}; });
    m.brick->update();
    m.brick->update();  // iterations do not count
    m.brick->commitState();
    const double lambda = BrickModel<>::E * BrickModel<>::nu / ((1 + BrickModel<>::nu) * (1 - 2 * BrickModel<>::nu));
    const double G = BrickModel<>::E / (2 * (1 + BrickModel<>::nu));
    const double energy = 0.5 * (lambda + 2 * G) * e * e * 8.0;
    for (int call = 0; call < 2; ++call) {  // output calls do not count either
        const std::vector<float> gp = m.brick->getEnergyDensityGPOutput();
        EXPECT_NEAR(gp[2], 0.5 * (lambda + 2 * G) * e * e, 1e-6 * energy);
        EXPECT_NEAR(gp[3], gp[2], 1e-6 * energy);
        EXPECT_EQ(gp[8], 0.0f);
        m.brick->getEnergyDensityElementOutput();
        const std::vector<float> el = m.brick->getEnergyElementOutput();
        EXPECT_NEAR(el[2], energy, 1e-5 * energy);
        EXPECT_NEAR(el[3], energy, 1e-5 * energy);
        EXPECT_EQ(el[10], 0.0f);
    }
}

// The element's energy densities are the Gauss weights' average of the
// points' outputs (the weights add up to 8), and its energies that average
// times the volume, also when the points differ and the weights are not
// equal, and in whatever order an output step asks for them.
template <class Brick>
void checkElementEnergiesAverageThePoints() {
    BrickModel<Brick> m(shearedFrustum());
    const double e = 1e-4;
    m.impose([&](double x, double y, double) { return Field{e * x * x, e * x * y, 0.0}; });
    m.brick->update();
    m.brick->commitState();
    const std::vector<float> element = m.brick->getEnergyElementOutput();
    const std::vector<float> density = m.brick->getEnergyDensityElementOutput();
    const std::vector<float> gp = m.brick->getEnergyDensityGPOutput();
    ASSERT_EQ(gp.size(), 12u * Brick::NGP);
    const int n = Brick::GaussPoints::order;
    double largest = 0.0;
    for (int i = 0; i < 12; ++i) {
        double average = 0.0;
        for (int a = 0; a < n; ++a)
            for (int b = 0; b < n; ++b)
                for (int c = 0; c < n; ++c)
                    average += gaussLegendreWeights()(n, a + 1) * gaussLegendreWeights()(n, b + 1) *
                               gaussLegendreWeights()(n, c + 1) * gp[12 * ((a * n + b) * n + c) + i] / 8.0;
        largest = std::max(largest, std::fabs(average));
        EXPECT_NEAR(density[i], average, 1e-6 * std::fabs(average) + 1e-30) << "entry " << i;
        if (i < 8) {
            EXPECT_NEAR(element[i], average * kFrustumVolume, 1e-6 * std::fabs(average) * kFrustumVolume);
        }
    }
    // The strain energy varies over the element: the points are not all alike.
    EXPECT_GT(largest, 0.0);
    EXPECT_NE(gp[3], gp[12 * (Brick::NGP - 1) + 3]);
}

TEST(EightNodeBrick, ElementEnergiesAreTheWeightedAverageOfThePoints) {
    checkElementEnergiesAverageThePoints<EightNodeBrick>();
    checkElementEnergiesAverageThePoints<EightNodeBrickOrderThree>();
}

TEST(EightNodeBrick, DampingWorkJoinsTheTotalOncePerCommittedStep) {
    BrickModel<> m(naturalCube(), 0.0);
    ASSERT_EQ(m.brick->setDampingFactors(0.0, 0.01, 0.0, 0.0, "Initial_Stiffness", "Rayleigh"), 0);
    const double e = 1e-4;
    m.impose([&](double x, double, double) { return Field{e * x, 0.0, 0.0}; });
    for (int a = 0; a < 8; ++a) {
        Node* node = m.domain.getNode(101 + a);
        Vector v(3);
        v(0) = 0.2 * node->getCrds()(0);
        node->setTrialVel(v);
    }
    // Work of the forces a1 K v over the displacement increment u, on the
    // mean of the step's committed velocity (0, the nodes are at rest) and
    // its trial velocity v: a1 u.K (0 + v) / 2.
    const Matrix K = m.brick->getInitialStiff();
    const Vector u = nodalVector(m, [&](double x, double, double) { return Field{e * x, 0.0, 0.0}; });
    const Vector v = nodalVector(m, [&](double x, double, double) { return Field{0.2 * x, 0.0, 0.0}; });
    const double work = 0.5 * 0.01 * (u ^ (K * v));
    ASSERT_GT(work, 0.0);
    m.brick->update();
    m.brick->update();
    m.brick->commitState();
    const std::vector<float> el = m.brick->getEnergyElementOutput();
    EXPECT_NEAR(el[8], work, 1e-5 * work);
    EXPECT_NEAR(el[9], work, 1e-5 * work);
    m.brick->update();
    m.brick->revertToLastCommit();  // a failed step adds nothing
    m.brick->update();
    m.brick->commitState();
    EXPECT_NEAR(m.brick->getEnergyElementOutput()[9], 2 * work, 2e-5 * work);
}

// A damping given, taken back to none (zero factors, no rule) and given
// again: each time the brick's damping is a0 M + a1 K of the rule in force,
// none in between, on the initial and on the last committed stiffness.
TEST(EightNodeBrick, DampingTakenBackToNoneAndGivenAgainFormsTheRuleInForce) {
    BrickModel<> m(naturalCube(), 2500.0);
    const Matrix K = m.brick->getInitialStiff();
    const Matrix M = m.brick->getMass();
    auto expectDamping = [&](double a0, double a1) {
        const Matrix C = m.brick->getDamp();
        double largest = 0.0, off = 0.0;
        for (int i = 0; i < 24; ++i)
            for (int j = 0; j < 24; ++j) {
                const double want = a0 * M(i, j) + a1 * K(i, j);
                largest = std::max(largest, std::fabs(want));
                off = std::max(off, std::fabs(C(i, j) - want));
            }
        EXPECT_LE(off, 1e-12 * std::max(largest, 1.0)) << "a0 = " << a0 << ", a1 = " << a1;
    };
    for (const char* stiffness : {"Initial_Stiffness", "Last_Commited_Stiffness"}) {
        SCOPED_TRACE(stiffness);
        expectDamping(0.0, 0.0);
        EXPECT_EQ(m.brick->committedStiffness(), nullptr);
        ASSERT_EQ(m.brick->setDampingFactors(0.0, 0.01, 0.0, 0.0, stiffness, "Rayleigh"), 0);
        expectDamping(0.0, 0.01);
        EXPECT_EQ(m.brick->committedStiffness() != nullptr, std::string(stiffness) == "Last_Commited_Stiffness");
        ASSERT_EQ(m.brick->setDampingFactors(0.0, 0.0, 0.0, 0.0, "", ""), 0);
        expectDamping(0.0, 0.0);
        EXPECT_EQ(m.brick->getDamping_type(), "");
        EXPECT_EQ(m.brick->getDamping_a1(), 0.0);
        EXPECT_EQ(m.brick->committedStiffness(), nullptr);
        ASSERT_EQ(m.brick->setDampingFactors(0.3, 0.002, 0.0, 0.0, stiffness, "Rayleigh"), 0);
        expectDamping(0.3, 0.002);
        EXPECT_EQ(m.brick->getDamping_a0(), 0.3);
        EXPECT_EQ(m.brick->getDamping_stiffnesstype(), stiffness);
        ASSERT_EQ(m.brick->setDampingFactors(0.0, 0.0, 0.0, 0.0, "", ""), 0);
    }
}

TEST(EightNodeBrick, OrderTwoTwinComputesTheSameNumbersInStorageOfItsOwn) {
    BrickModel<EightNodeBrick> plain(shearedFrustum());
    BrickModel<EightNodeBrickOrderTwo> twin(shearedFrustum());
    EXPECT_EQ(plain.brick->getClassTag(), 2);
    EXPECT_EQ(twin.brick->getClassTag(), 26);
    EXPECT_EQ(twin.brick->getElementclassTag(), 26);
    EXPECT_EQ(twin.brick->getElementName(), "EightNodeBrickOrderTwo");
    plain.impose(linearField);
    twin.impose(linearField);
    plain.brick->update();
    twin.brick->update();
    const Matrix& Kt = twin.brick->getTangentStiff();
    const Matrix& Kp = plain.brick->getTangentStiff();
    EXPECT_NE(&Kt, &Kp);
    EXPECT_TRUE(Kt == Kp);
    const Vector& Pp = plain.brick->getResistingForce();
    const Vector& Pt = twin.brick->getResistingForce();
    EXPECT_TRUE(Pp == Pt);
    EXPECT_TRUE(plain.brick->getMass() == twin.brick->getMass());
}

TEST(EightNodeBrick, ExposedFacesOfALoneCubeAndOfTwoJoinedCubes) {
    BrickModel<> m(naturalCube());
    m.domain.formElementsSharedPerNode();
    const std::vector<double> lone = m.brick->getExposedSurfaceNormalsAndArea(101);
    const double expected[12] = {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1};
    ASSERT_EQ(lone.size(), 12u);
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(lone[i], expected[i], 1e-14);
    Vector n(3);
    n(0) = n(1) = 1.0;
    EXPECT_NEAR(m.brick->getSurafceArea(101, n), std::sqrt(2.0), 1e-14);
    n(0) = n(1) = 0.0;
    n(2) = -1.0;
    EXPECT_NEAR(m.brick->getSurafceArea(101, n), 0.0, 1e-14);

    // A second cube on the x = +1 side sharing face 0 of the first.
    Coords8 right = naturalCube();
    for (auto& node : right) node[0] += 2.0;
    const int rightTags[8] = {201, 101, 104, 204, 205, 105, 108, 208};  // its face r = -1 is our face r = +1
    for (int a = 0; a < 8; ++a)
        if (rightTags[a] > 200) m.domain.addNode(new Node(rightTags[a], 3, right[a][0], right[a][1], right[a][2]));
    std::array<int, 8> tags;
    std::copy(rightTags, rightTags + 8, tags.begin());
    ElasticIsotropic3DLT material(2, 100.0, 0.25, 0.0);
    EightNodeBrick* second = new EightNodeBrick(2, tags, &material);
    ASSERT_TRUE(m.domain.addElement(second));
    m.domain.formElementsSharedPerNode();
    EXPECT_EQ(m.brick->getExposedSurfaceNormalsAndArea(101).size(), 8u);
    EXPECT_EQ(second->getExposedSurfaceNormalsAndArea(101).size(), 8u);
    EXPECT_EQ(m.brick->getExposedSurfaceNormalsAndArea(102).size(), 12u);
}

TEST(EightNodeBrick, MeshCheckReportsEveryPointOfAMirroredBrick) {
    Coords8 mirrored = naturalCube();
    for (auto& node : mirrored) node[0] = -node[0];
    for (const auto& [x, lines] : {std::pair{naturalCube(), 0}, std::pair{mirrored, 8}}) {
        BrickModel<> m(x);
        std::ostringstream check;
        EXPECT_EQ(m.brick->CheckMesh(check), 0);
        const std::string text = check.str();
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), lines);
    }
}

TEST(EightNodeBrick, IntersectionKeepsDuplicatesAndSortsItsArguments) {
    std::vector<int> a{3, 1, 2}, b{2, 3, 3, 5};
    EXPECT_EQ(EightNodeBrick::instersection(a, b), (std::vector<int>{2, 3}));
    EXPECT_EQ(a, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(b, (std::vector<int>{2, 3, 3, 5}));
    std::vector<int> c{4, 4, 1}, d{4, 4};
    EXPECT_EQ(EightNodeBrick::instersection(c, d), (std::vector<int>{4, 4}));
}

TEST(EightNodeBrick, StepsStartFromTheCommittedStateOfTheMaterials) {
    BrickModel<> m(naturalCube());
    const double e = 1e-4;
    const double lambda = BrickModel<>::E * BrickModel<>::nu / ((1 + BrickModel<>::nu) * (1 - 2 * BrickModel<>::nu));
    const double G = BrickModel<>::E / (2 * (1 + BrickModel<>::nu));
    auto stressXX = [&] {
        std::unique_ptr<Vector> s(m.brick->getStress());
        return (*s)(0);
    };
    m.impose([&](double x, double, double) { return Field{e * x, 0.0, 0.0}; });
    m.brick->update();
    m.domain.commit();  // nodes and brick: the increment restarts from zero
    EXPECT_NEAR(stressXX(), (lambda + 2 * G) * e, 1e-9 * G * e);
    m.brick->update();  // no motion since the commit: the stress stays
    EXPECT_NEAR(stressXX(), (lambda + 2 * G) * e, 1e-9 * G * e);
    m.impose([&](double x, double, double) { return Field{3 * e * x, 0.0, 0.0}; });
    m.brick->update();
    EXPECT_NEAR(stressXX(), 3 * (lambda + 2 * G) * e, 1e-9 * G * e);
    EXPECT_EQ(m.brick->revertToLastCommit(), 0);
    EXPECT_NEAR(stressXX(), (lambda + 2 * G) * e, 1e-9 * G * e);
    EXPECT_EQ(m.brick->revertToStart(), 0);
    EXPECT_EQ(stressXX(), 0.0);
}

TEST(EightNodeBrick, InertiaAndKineticEnergyOfARigidMotion) {
    BrickModel<> m(shearedFrustum());
    const double mass = BrickModel<>::rho * kFrustumVolume;
    const Field v{0.3, -0.4, 1.2}, acc{2.0, 0.0, -1.0};
    for (int a = 0; a < 8; ++a) {
        Node* node = m.domain.getNode(101 + a);
        Vector vv(3), aa(3);
        for (int k = 0; k < 3; ++k) {
            vv(k) = v[k];
            aa(k) = acc[k];
        }
        node->setTrialVel(vv);
        node->setTrialAccel(aa);
    }
    const Vector& F = m.brick->getResistingForceIncInertia();
    double total[3] = {0, 0, 0};
    for (int i = 0; i < 24; ++i) total[i % 3] += F(i);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(total[k], mass * acc[k], 1e-10 * mass);

    m.brick->commitState();
    const double v2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    const std::vector<float> gp = m.brick->getEnergyDensityGPOutput();
    for (int g = 0; g < 8; ++g) {
        EXPECT_NEAR(gp[12 * g + 1], 0.5 * BrickModel<>::rho * v2, 1e-4);
        EXPECT_NEAR(gp[12 * g + 0], gp[12 * g + 1], 1e-4);  // from rest
    }
    const std::vector<float> el = m.brick->getEnergyElementOutput();
    EXPECT_NEAR(el[1], 0.5 * mass * v2, 1e-5 * mass * v2);
    m.brick->energiesWritten();  // written: the increments count from here
    m.brick->commitState();  // same velocity: no kinetic increment
    EXPECT_NEAR(m.brick->getEnergyDensityGPOutput()[0], 0.0, 1e-4);
}

TEST(EightNodeBrick, ClassWideEnergyTotalsAreKeptPerClass) {
    const double e = 1e-4;
    auto stretch = [&](double x, double, double) { return Field{e * x, 0.0, 0.0}; };
    BrickModel<EightNodeBrick> a(naturalCube()), b(naturalCube(), BrickModel<>::rho, 2);
    const float plainBefore = a.brick->getEnergyTotalOutput()[1];  // earlier bricks of the class count too
    BrickModel<EightNodeBrickOrderTwo> twin(naturalCube());
    const float twinBefore = twin.brick->getEnergyTotalOutput()[1];
    for (auto* brickModel : {&a, &b}) {
        brickModel->impose(stretch);
        brickModel->brick->update();
        brickModel->brick->commitState();
    }
    const double lambda = BrickModel<>::E * BrickModel<>::nu / ((1 + BrickModel<>::nu) * (1 - 2 * BrickModel<>::nu));
    const double G = BrickModel<>::E / (2 * (1 + BrickModel<>::nu));
    const double one = 0.5 * (lambda + 2 * G) * e * e * 8.0;
    // The totals are floats summed over every brick of the class since the
    // program started, so they may be large here (the program's earlier
    // bricks): each of the two sums is rounded to the float nearest, by at
    // most half a unit in the last place of the total after it, which is at
    // most the float epsilon times that total.
    const float after = a.brick->getEnergyTotalOutput()[1];
    const double rounding = std::numeric_limits<float>::epsilon() * std::fabs(after);
    EXPECT_NEAR(after - plainBefore, 2 * one, 1e-4 * one + rounding) << "the class-wide total before: " << plainBefore;
    EXPECT_EQ(twin.brick->getEnergyTotalOutput()[1], twinBefore);
}


TEST(EightNodeBrick, RestartRecordRebuildsTheBrickInItsOwnClass) {
    for (int classTag : {2, 26}) {
        const std::string file = scratchFile("vesk_brick_restart_");
        Matrix K, M;
        Vector Q;
        {
            BrickModel<> source(shearedFrustum());
            BrickModel<EightNodeBrickOrderTwo> twin(shearedFrustum());
            Element* brick = classTag == 2 ? static_cast<Element*>(source.brick) : twin.brick;
            source.impose(linearField);
            twin.impose(linearField);
            brick->setElasticMaterialStatus(0);
            brick->update();
            K = brick->getTangentStiff();
            M = brick->getMass();
            ID elements(1);
            elements(0) = 1;
            Vector g(3);
            g(2) = -9.81;
            ElementSelfWeight weight(1, elements, g);
            brick->addLoad(&weight, 1.0);
            brick->commitState();
            brick->getEnergyElementOutput();
            Q = brick->getResistingForce();
            Serialization_output_Channel out(file);
            ASSERT_EQ(brick->sendSelf(5, out), 0);
            out.close();
        }
        FEM_ObjectBroker broker;
        Element* back = broker.getNewElement(classTag);
        ASSERT_NE(back, nullptr);
        {
            Serialization_input_Channel in(file);
            ASSERT_EQ(back->receiveSelf(5, in, broker), 0);
            in.close();
        }
        std::filesystem::remove(file);
        EXPECT_EQ(back->getClassTag(), classTag);
        EXPECT_EQ(back->getTag(), 1);
        EXPECT_EQ(back->getElasticMaterialStatus(), 1);
        EXPECT_EQ(back->getMaterialTag(), 1);
        EXPECT_TRUE(back->getTangentStiff() == K);  // the stored stiffness came back
        EXPECT_TRUE(back->getMass() == M);
        // A restored brick on the same nodes resists with the same stress
        // and the same applied loads.
        Domain domain;
        const Coords8 x = shearedFrustum();
        for (int a = 0; a < 8; ++a) domain.addNode(new Node(101 + a, 3, x[a][0], x[a][1], x[a][2]));
        ASSERT_TRUE(domain.addElement(back));
        const Vector& P = back->getResistingForce();
        for (int i = 0; i < 24; ++i) EXPECT_NEAR(P(i), Q(i), 1e-9 * Q.Norm());
    }
}

TEST(EightNodeBrick, RestartRecordStopsAtTheFirstFailedItem) {
    BrickModel<> m(naturalCube());
    const std::string file = scratchFile("vesk_brick_failing_");
    FailingChannel channel(file, 1);  // energy_double_data: the first vector of a fresh brick
    testing::internal::CaptureStderr();
    EXPECT_EQ(m.brick->sendSelf(0, channel), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "WARNING EightNodeBrick::sendSelf() - 1 failed to send Vector energy_double_data\n");
    channel.close();
    std::filesystem::remove(file);
}

// On a material whose tangent follows the strain, each Gauss point answers
// with the tangent of its own strain, and the brick's stiffness is the
// derivative of its resisting force (central differences): a stiffness built
// from one tangent shared by all points would fail both.
TEST(EightNodeBrick, EachGaussPointHasTheTangentOfItsOwnStrain) {
    const double lambda = 1.0e7, mu = 8.0e6, c = 4.0e10;
    CubicElasticMaterial material(1, lambda, mu, c);
    Domain domain;
    const Coords8 x = shearedFrustum();
    std::array<int, 8> tags{};
    for (int a = 0; a < 8; ++a) {
        tags[a] = 101 + a;
        domain.addNode(new Node(tags[a], 3, x[a][0], x[a][1], x[a][2]));
    }
    auto* brick = new EightNodeBrick(1, tags, &material);
    domain.addElement(brick);
    // A displacement with strains that differ from point to point.
    const double u0[24] = {1.1e-3, -0.4e-3, 0.7e-3,  -0.2e-3, 0.9e-3,  -1.3e-3, 0.5e-3,  0.3e-3,
                           -0.8e-3, 1.4e-3, -0.6e-3, 0.2e-3,  -1.0e-3, 0.1e-3,  0.6e-3,  0.4e-3,
                           -0.5e-3, 1.2e-3, 0.3e-3,  -0.9e-3, 0.8e-3,  -0.7e-3, 0.25e-3, -1.1e-3};
    auto impose = [&](int dof, double shift) {
        for (int a = 0; a < 8; ++a) {
            Vector d(3);
            for (int k = 0; k < 3; ++k) d(k) = u0[3 * a + k] + (3 * a + k == dof ? shift : 0.0);
            domain.getNode(tags[a])->setTrialDisp(d);
        }
        ASSERT_EQ(brick->update(), 0);
    };
    impose(-1, 0.0);

    // Two points: each tangent is the closed form at that point's strain.
    double trace[2];
    for (int p = 0; p < 2; ++p) {
        const NDMaterialLT& m = brick->pointMaterial(p == 0 ? 0 : 7);
        const DTensor2& e = m.getStrainTensor();
        trace[p] = e(0, 0) + e(1, 1) + e(2, 2);
        EXPECT_NEAR(m.getTangentTensor()(0, 0, 1, 1), lambda + 2.0 * c * trace[p], 1e-9 * lambda);
        EXPECT_NEAR(m.getTangentTensor()(0, 1, 0, 1), mu, 1e-9 * mu);
    }
    EXPECT_GT(std::fabs(trace[0] - trace[1]), 1e-4);
    EXPECT_NE(brick->pointMaterial(0).getTangentTensor()(1, 1, 2, 2),
              brick->pointMaterial(7).getTangentTensor()(1, 1, 2, 2));

    const Matrix K = brick->getTangentStiff();
    const double h = 1e-7;
    Matrix numeric(24, 24);
    for (int j = 0; j < 24; ++j) {
        impose(j, h);
        const Vector plus = brick->getResistingForce();
        impose(j, -h);
        const Vector minus = brick->getResistingForce();
        for (int i = 0; i < 24; ++i) numeric(i, j) = (plus(i) - minus(i)) / (2.0 * h);
    }
    Matrix difference = K;
    difference.addMatrix(1.0, numeric, -1.0);
    EXPECT_LT(maxAbs(difference), 1e-6 * maxAbs(K));
}

// A brick turned inside out (its numbering mirrored) is found when it joins
// the domain and reported there once; it takes no part in the analysis.
TEST(EightNodeBrick, InvertedBrickIsReportedOnceWhenItJoinsAndTakesNoPart) {
    Coords8 mirrored = naturalCube();
    for (auto& node : mirrored) node[0] = -node[0];
    testing::internal::CaptureStderr();
    BrickModel<> m(mirrored);
    const std::string atJoin = testing::internal::GetCapturedStderr();
    EXPECT_NE(atJoin.find("8NodeBrick element 1: Jacobian determinant not positive at Gauss point # 0"),
              std::string::npos);
    EXPECT_EQ(m.brick->geometryFault(), 0);
    m.impose(linearField);
    testing::internal::CaptureStderr();
    EXPECT_EQ(m.brick->update(), -1);
    const Matrix& K = m.brick->getTangentStiff();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(maxAbs(K), 0.0);

    BrickModel<> sound(naturalCube());
    EXPECT_EQ(sound.brick->geometryFault(), -1);
}

// Once the model runs a solid-fluid interaction, surface pressures act with
// factor 1 whatever the load factor; before, with the load factor.
TEST(EightNodeBrick, SolidFluidInteractionAppliesSurfacePressureWithFactorOne) {
    BrickModel<> m(naturalCube());
    ID elements(1);
    elements(0) = 1;
    BrickSurfaceLoad load(1, elements, 102, 103, 104, 101, 1.0, 1.0, 1.0, 1.0);
    double topForce[2];
    for (int run = 0; run < 2; ++run) {
        if (run == 1) m.domain.setSolidFluidInteraction();
        m.brick->zeroLoad();
        ASSERT_EQ(m.brick->addLoad(&load, 0.25), 0);
        topForce[run] = -m.brick->getResistingForce()(2);  // node 0, z
    }
    EXPECT_NEAR(topForce[0], 0.25, 1e-14);
    EXPECT_NEAR(topForce[1], 1.0, 1e-14);
}

namespace {

// Bitwise equality of two arrays (a zero's sign counts).
template <class T>
bool sameBits(const T* a, const T* b, int n) {
    return std::memcmp(a, b, sizeof(T) * n) == 0;
}

// What a brick shows of its points' states: resisting force, Gauss-point
// output (strain, plastic strain, stress) and energy densities.
struct BrickView {
    std::vector<double> force;
    std::vector<float> gauss, energy;
    explicit BrickView(EightNodeBrick& brick) {
        const Vector& P = brick.getResistingForce();
        force.assign(P.getData(), P.getData() + P.size());
        gauss = brick.getGaussOutput();
        energy = brick.getEnergyDensityGPOutput();
    }
};

void expectSameView(EightNodeBrick& kept, EightNodeBrick& own, const char* step) {
    const BrickView a(kept), b(own);
    EXPECT_TRUE(sameBits(a.force.data(), b.force.data(), 24)) << step;
    EXPECT_TRUE(sameBits(a.gauss.data(), b.gauss.data(), static_cast<int>(a.gauss.size()))) << step;
    EXPECT_TRUE(sameBits(a.energy.data(), b.energy.data(), static_cast<int>(a.energy.size()))) << step;
}

}  // namespace

// A brick on the linear elastic law keeps its points' states without an
// object per point; a twin whose points were given objects of their own
// (pointMaterial does) goes through the same steps, reverts and resets and
// shows the same bits at every stage.
TEST(EightNodeBrick, ElasticStatesKeptApartGiveWhatObjectsOfTheirOwnGive) {
    BrickModel<> kept(shearedFrustum()), own(shearedFrustum());
    ASSERT_TRUE(kept.brick->keepsPointStates());
    own.brick->pointMaterial(0);
    ASSERT_FALSE(own.brick->keepsPointStates());
    auto field = [](double factor) {
        return [factor](double x, double y, double z) {
            Field u = linearField(x, y, z);
            u[0] += factor * 1e-3 * y * z;  // a strain that varies from point to point
            u[2] -= factor * 7e-4 * x * x;
            return u;
        };
    };
    // Each step: the field imposed (or none), then what the twins are asked.
    enum Action { Update, Commit, Revert, ZeroStrain, Restart };
    // The last step gives the kept points objects of their own (zeroing the
    // strains under a pending trial).
    const struct {
        double factor;
        Action action;
        const char* name;
    } steps[] = {
        {1.0, Update, "first trial"},        {1.0, Commit, "first commit"},
        {-0.6, Update, "second trial"},      {0.0, Revert, "reverted"},
        {2.5, Update, "third trial"},        {2.5, Commit, "second commit"},
        {3.3, Update, "fourth trial"},       {3.3, Commit, "third commit"},
        {0.0, ZeroStrain, "strain zeroed"},  {1.7, Update, "fifth trial"},
        {1.7, Commit, "fourth commit"},      {0.0, Restart, "back to the start"},
        {0.4, Update, "trial from the start"}, {0.4, Commit, "first commit from the start"},
        {3.1, Update, "pending trial"},      {3.1, ZeroStrain, "strain zeroed with a trial pending"},
        {3.1, Commit, "commit after the strain was zeroed"},
    };
    for (const auto& step : steps) {
        if (step.action == ZeroStrain && step.factor != 0.0) {
            EXPECT_TRUE(kept.brick->keepsPointStates());
        }
        if (step.factor != 0.0) {
            kept.impose(field(step.factor));
            own.impose(field(step.factor));
        }
        for (EightNodeBrick* brick : {kept.brick, own.brick}) {
            switch (step.action) {
                case Update: ASSERT_EQ(brick->update(), 0); break;
                case Commit:
                    ASSERT_EQ(brick->update(), 0);
                    ASSERT_EQ(brick->commitState(), 0);
                    break;
                case Revert: ASSERT_EQ(brick->revertToLastCommit(), 0); break;
                case ZeroStrain: brick->zeroStrain(); break;
                case Restart: ASSERT_EQ(brick->revertToStart(), 0); break;
            }
        }
        expectSameView(*kept.brick, *own.brick, step.name);
    }
    EXPECT_TRUE(kept.brick->getTangentStiff() == own.brick->getTangentStiff());
}

// The restart record of a brick that keeps its points' states apart is the
// record of its twin with objects of their own, byte for byte; read back, the
// brick resists as the first did.
TEST(EightNodeBrick, ElasticStatesKeptApartWriteTheRecordOfObjectsOfTheirOwn) {
    BrickModel<> kept(shearedFrustum()), own(shearedFrustum());
    own.brick->pointMaterial(0);
    std::string records[2];
    for (int twin = 0; twin < 2; ++twin) {
        BrickModel<>& m = twin == 0 ? kept : own;
        m.impose(linearField);
        m.brick->update();
        m.brick->commitState();
        m.impose([](double x, double y, double z) { return Field{1e-4 * y * z, 2e-4 * x, -3e-4 * z * x}; });
        m.brick->update();  // pending: the record holds the committed state
        records[twin] = recordBytes(*m.brick, "vesk_kept_points_record_");
    }
    EXPECT_FALSE(records[0].empty());
    EXPECT_EQ(records[0], records[1]);
    std::unique_ptr<Element> back = restoredThroughFile(*kept.brick, "vesk_kept_points_back_");
    ASSERT_NE(back, nullptr);
    auto& brick = static_cast<EightNodeBrick&>(*back);
    EXPECT_FALSE(brick.keepsPointStates());
    // On nodes at rest, the committed stresses alone.
    Domain domain;
    ASSERT_TRUE(addOnNodesAtRest(domain, shearedFrustum(), back.release()));
    kept.brick->revertToLastCommit();
    const Vector& expected = kept.brick->getResistingForce();
    const Vector P = brick.getResistingForce();
    EXPECT_TRUE(sameBits(P.getData(), expected.getData(), 24));
}

// Bricks made in turn share one law only when their materials have the same
// class, tag and constants: a brick on a stiffer material of the same tag
// made right after gets its own.
TEST(EightNodeBrick, BricksShareTheLawOfMaterialsWithTheSameConstantsOnly) {
    Domain domain;
    const Coords8 x = naturalCube();
    std::array<int, 8> tags{};
    for (int a = 0; a < 8; ++a) {
        tags[a] = 101 + a;
        domain.addNode(new Node(tags[a], 3, x[a][0], x[a][1], x[a][2]));
    }
    const double E = 2.0e7, nu = 0.25;
    EightNodeBrick* bricks[3];
    {
        auto first = std::make_unique<ElasticIsotropic3DLT>(1, E, nu, 0.0);
        bricks[0] = new EightNodeBrick(1, tags, first.get());
        bricks[1] = new EightNodeBrick(2, tags, first.get());
    }
    ElasticIsotropic3DLT stiffer(1, 2 * E, nu, 0.0);
    bricks[2] = new EightNodeBrick(3, tags, &stiffer);
    for (EightNodeBrick* brick : bricks) {
        ASSERT_TRUE(domain.addElement(brick));
        ASSERT_TRUE(brick->keepsPointStates());
    }
    for (int a = 0; a < 8; ++a) {
        Vector d(3);
        const Field u = linearField(x[a][0], x[a][1], x[a][2]);
        for (int k = 0; k < 3; ++k) d(k) = u[k];
        domain.getNode(101 + a)->setTrialDisp(d);
    }
    std::vector<float> out[3];
    for (int b = 0; b < 3; ++b) {
        ASSERT_EQ(bricks[b]->update(), 0);
        out[b] = bricks[b]->getGaussOutput();
    }
    // Stress (values 12 to 17 of each point) of the patch test's field,
    // Hooke's law exact to rounding; doubling E doubles it exactly.
    for (int g = 0; g < 8; ++g)
        for (int c = 0; c < 6; ++c) {
            constexpr int pairs[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}};
            const int i = pairs[c][0], j = pairs[c][1];
            const float s = out[0][18 * g + 12 + c];
            EXPECT_NEAR(s, linear_patch::stress(i, j, E, nu), 1e-5 * E * 1e-3) << g << " " << c;
            EXPECT_EQ(out[1][18 * g + 12 + c], s);
            EXPECT_EQ(out[2][18 * g + 12 + c], 2 * s);
        }
}
