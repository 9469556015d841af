#ifndef VESK_TESTS_ELEMENTS_BRICKCLASSESTEST_H
#define VESK_TESTS_ELEMENTS_BRICKCLASSESTEST_H

// The tests that every displacement brick class passes, as one table (the
// files BrickClasses*Test.cpp run them over the classes of a node set each): each class is the brick
// template over its node set and Gauss rule, and each must give the numbers
// that mechanics fixes independently of the code: a symmetric stiffness with
// the rigid-body motions in its null space and the rank its rule allows, a
// mass that adds up to density times volume, constant strain from a linear
// field (the patch test), a face pressure whose nodal forces add up to the
// pressure times the face's vector area, result records of the sizes the
// result writer reads, and a restart record that rebuilds the element in its
// own class.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "domain/BrickSurfaceLoad.h"
#include "domain/Domain.h"
#include "domain/ElementSelfWeight.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/Node.h"
#include "domain/Serialization_Channel.h"
#include "BrickModel.h"
#include "FormedInTurn.h"
#include "elements/bricks/EightNodeBrick.h"
#include "elements/bricks/TwentyNodeBrick.h"
#include "elements/bricks/TwentySevenNodeBrick.h"
#include "elements/bricks/VariableNodeBrick.h"
#include "materials/nd/ElasticIsotropic3DLT.h"
#include "output/ElementClassTable.h"

namespace {

using Point = std::array<double, 3>;

// A map from natural to global coordinates. The bricks' nodes are put at the
// map of their natural coordinates.
using Map = Point (*)(double r, double s, double t);

// A sheared, stretched box: affine, so det J is the same at every point and
// every Gauss rule integrates the volume exactly. Volume 8 det A.
constexpr double kA[3][3] = {{2.0, 0.3, 0.2}, {0.1, 1.5, -0.3}, {0.2, 0.25, 1.2}};
Point parallelepiped(double r, double s, double t) {
    const double n[3] = {r, s, t};
    Point x{4.0, -2.0, 1.0};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) x[i] += kA[i][j] * n[j];
    return x;
}
double parallelepipedVolume() {
    const double det = kA[0][0] * (kA[1][1] * kA[2][2] - kA[1][2] * kA[2][1]) -
                       kA[0][1] * (kA[1][0] * kA[2][2] - kA[1][2] * kA[2][0]) +
                       kA[0][2] * (kA[1][0] * kA[2][1] - kA[1][1] * kA[2][0]);
    return 8.0 * det;
}

// A sheared square frustum: bottom side 4 at z = 1, top side 2 at z = 3, so
// det J = (1.5 - 0.5 t)^2 varies; volume h/3 (A1 + A2 + sqrt(A1 A2)) = 56/3.
Point frustum(double r, double s, double t) {
    const double half = 1.5 - 0.5 * t;
    return {r * half + 0.3 * t + 5.0, s * half - 0.2 * t - 1.0, t + 2.0};
}

// The frustum scaled by two about the origin.
Point doubledFrustum(double r, double s, double t) {
    const Point x = frustum(r, s, t);
    return {2.0 * x[0], 2.0 * x[1], 2.0 * x[2]};
}

constexpr double kE = 2.0e7, kNu = 0.25, kRho = 1800.0;

// One brick of class Brick on nodes of its own (tags 101 up) in a domain of
// its own.
template <class Brick>
struct Model {
    static constexpr int NEN = Brick::NEN;

    explicit Model(Map map, double density = kRho) : material(1, kE, kNu, density) {
        std::array<int, NEN> tags{};
        for (int a = 0; a < NEN; ++a) {
            tags[a] = 101 + a;
            const auto& n = Brick::NodeSet::natural[a];
            x[a] = map(n[0], n[1], n[2]);
            domain.addNode(new Node(tags[a], 3, x[a][0], x[a][1], x[a][2]));
        }
        brick = new Brick(1, tags, &material);
        domain.addElement(brick);
    }

    // Element vector of the nodal field u(x).
    template <class F>
    Vector nodal(F u) const {
        Vector v(3 * NEN);
        for (int a = 0; a < NEN; ++a) {
            const Point value = u(x[a]);
            for (int k = 0; k < 3; ++k) v(3 * a + k) = value[k];
        }
        return v;
    }

    template <class F>
    void impose(F u) {
        const Vector v = nodal(u);
        for (int a = 0; a < NEN; ++a) {
            Vector d(3);
            for (int k = 0; k < 3; ++k) d(k) = v(3 * a + k);
            domain.getNode(101 + a)->setTrialDisp(d);
        }
    }

    Domain domain;
    ElasticIsotropic3DLT material;
    std::array<Point, NEN> x{};
    Brick* brick = nullptr;
};

// Rank by Gaussian elimination with full pivoting; pivots below tol times the
// largest entry count as zero.
int rank(Matrix A, double tol) {
    const int n = A.rowCount();
    const double scale = maxAbs(A);
    int r = 0;
    for (; r < n; ++r) {
        int pi = r, pj = r;
        for (int i = r; i < n; ++i)
            for (int j = r; j < n; ++j)
                if (std::fabs(A(i, j)) > std::fabs(A(pi, pj))) pi = i, pj = j;
        if (std::fabs(A(pi, pj)) <= tol * scale) break;
        for (int j = 0; j < n; ++j) std::swap(A(r, j), A(pi, j));
        for (int i = 0; i < n; ++i) std::swap(A(i, r), A(i, pj));
        for (int i = r + 1; i < n; ++i) {
            const double f = A(i, r) / A(r, r);
            for (int j = r; j < n; ++j) A(i, j) -= f * A(r, j);
        }
    }
    return r;
}

// The patch test's linear field (BrickModel.h) and its stress for kE, kNu.
Point linearField(const Point& x) { return linear_patch::displacement(x[0], x[1], x[2]); }
double hookeStress(int i, int j) { return linear_patch::stress(i, j, kE, kNu); }
constexpr int kRow[6] = {0, 1, 2, 0, 0, 1}, kColumn[6] = {0, 1, 2, 1, 2, 2};

// A surface load on one face of FN nodes (4, 8 or 9), nodes and pressures in
// the given order.
template <int FN>
std::unique_ptr<BrickSurfaceLoad> faceLoad(const std::array<int, FN>& t, const std::array<double, FN>& p) {
    ID elements(1);
    elements(0) = 1;
    if constexpr (FN == 4)
        return std::make_unique<BrickSurfaceLoad>(1, elements, t[0], t[1], t[2], t[3], p[0], p[1], p[2], p[3]);
    else if constexpr (FN == 8)
        return std::make_unique<BrickSurfaceLoad>(1, elements, t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], p[0],
                                                  p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
    else
        return std::make_unique<BrickSurfaceLoad>(1, elements, t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8],
                                                  p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
}

std::string scratchFile(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(::getpid()))).string();
}

// A linear elastic material that refuses any strain increment whose xx
// component exceeds a limit.
class RefusingMaterial : public ElasticIsotropic3DLT {
public:
    RefusingMaterial(double limit) : ElasticIsotropic3DLT(1, kE, kNu, 0.0), limit(limit) {}
    int setTrialStrainIncr(const DTensor2& d) override {
        return d(0, 0) > limit ? -1 : ElasticIsotropic3DLT::setTrialStrainIncr(d);
    }
    NDMaterialLT* getCopy() const override { return new RefusingMaterial(limit); }
    double limit;
};


template <class Brick>
class BrickClass : public testing::Test {};

// Test names carry the class name.
class BrickClassNames {
public:
    template <class Brick>
    static std::string GetName(int) {
        return Brick::ClassTraits::name;
    }
};
TYPED_TEST_SUITE_P(BrickClass);

// Symmetric; the three translations and three rotations produce no force; and
// the rank is what the rule can see: six strain components at each of NGP
// points, at most NDOF - 6 (so exactly six zero modes once the rule is full,
// more for the reduced rules: eight-node order one, twenty-node orders one
// and two).
TYPED_TEST_P(BrickClass, StiffnessIsSymmetricWithTheRigidModesInItsNullSpaceAndTheRankOfItsRule) {
    using Brick = TypeParam;
    for (Map map : {parallelepiped, frustum}) {
        Model<Brick> m(map);
        const Matrix K = m.brick->getTangentStiff();
        const double scale = maxAbs(K);
        ASSERT_GT(scale, 0.0);
        for (int i = 0; i < Brick::NDOF; ++i)
            for (int j = 0; j < i; ++j) ASSERT_NEAR(K(i, j), K(j, i), 1e-12 * scale) << i << "," << j;
        for (int mode = 0; mode < 6; ++mode) {
            const Vector u = m.nodal([&](const Point& x) { return rigidMode(mode, x); });
            EXPECT_LT((K * u).Norm(), 1e-9 * scale * u.Norm()) << "mode " << mode;
        }
        EXPECT_EQ(rank(K, 1e-10), std::min(6 * Brick::NGP, Brick::NDOF - 6));
    }
}

// The consistent mass: diagonal in the directions, and its entries of one
// direction add up to rho V (the shape functions add up to one). Exact on the
// parallelepiped for every rule; on the frustum (det J quadratic in t) from
// two points per direction on.
TYPED_TEST_P(BrickClass, MassAddsUpToDensityTimesVolumePerDirection) {
    using Brick = TypeParam;
    struct Case {
        Map map;
        double volume;
    } cases[] = {{parallelepiped, parallelepipedVolume()}, {frustum, kFrustumVolume}};
    for (const Case& c : cases) {
        if (c.map == frustum && Brick::GaussPoints::order < 2) continue;
        Model<Brick> m(c.map);
        const Matrix& M = m.brick->getMass();
        for (int d = 0; d < 3; ++d) {
            double total = 0.0, cross = 0.0;
            for (int a = 0; a < Brick::NEN; ++a)
                for (int b = 0; b < Brick::NEN; ++b) {
                    total += M(3 * a + d, 3 * b + d);
                    cross += std::fabs(M(3 * a + d, 3 * b + (d + 1) % 3));
                }
            EXPECT_NEAR(total, kRho * c.volume, 1e-11 * kRho * c.volume);
            EXPECT_EQ(cross, 0.0);
        }
    }
}

// The inertia and damping forces of a transient residual are the consistent
// mass times the nodes' accelerations plus the damping matrix times their
// velocities, for fields that vary over a brick that is not a
// parallelepiped, without damping and with Rayleigh damping on the current
// stiffness: what a transient analysis relies on when it forms these
// products with the model's assembled matrices.
TYPED_TEST_P(BrickClass, InertiaForcesAreTheMassTimesTheNodalAccelerations) {
    using Brick = TypeParam;
    auto accelerationField = [](const Point& x) {
        return Point{1.0 + x[0] * x[0], -2.0 * x[0] * x[1], x[2] * x[2] * x[2] - 0.5};
    };
    auto velocityField = [](const Point& x) { return Point{x[1] - 0.5, 0.3 + x[2] * x[0], -x[0] * x[0]}; };
    for (const double a1 : {0.0, 2e-3}) {
        SCOPED_TRACE(a1 == 0.0 ? "undamped" : "Rayleigh damping");
        Model<Brick> m(frustum);
        EXPECT_TRUE(m.brick->inertiaIsMatrixProduct());
        if (a1 != 0.0) {
            ASSERT_EQ(m.brick->setDampingFactors(0.7, a1, 0.0, 0.0, "Current_Stiffness", "Rayleigh"), 0);
        }
        const Vector a = m.nodal(accelerationField);
        const Vector v = m.nodal(velocityField);
        for (int n = 0; n < Brick::NEN; ++n) {
            Vector node(3);
            for (int k = 0; k < 3; ++k) node(k) = a(3 * n + k);
            m.domain.getNode(101 + n)->setTrialAccel(node);
            for (int k = 0; k < 3; ++k) node(k) = v(3 * n + k);
            m.domain.getNode(101 + n)->setTrialVel(node);
        }
        m.impose(linearField);
        ASSERT_EQ(m.brick->update(), 0);
        const Vector withInertia = m.brick->getResistingForceIncInertia();
        const Vector without = m.brick->getResistingForce();
        const Vector Ma = m.brick->getMass() * a;
        const Vector Cv = m.brick->getDamp() * v;
        ASSERT_GT(Ma.Norm(), 0.0);
        if (a1 != 0.0) {
            ASSERT_GT(Cv.Norm(), 0.1 * Ma.Norm());
        }
        const double scale = Ma.Norm() + Cv.Norm();
        for (int i = 0; i < Brick::NDOF; ++i)
            EXPECT_NEAR(withInertia(i) - without(i), Ma(i) + Cv(i), 1e-12 * scale) << i;
    }
}

// A brick on a linear elastic material resists with K u + f0 - Q, what a
// transient analysis relies on when it forms these forces with the model's
// assembled stiffness: from a committed state that holds stresses (f0 is not
// zero) and under face loads Q, on a brick that is not a parallelepiped.
TYPED_TEST_P(BrickClass, ElasticResistingForceIsTheStiffnessTimesTheDisplacements) {
    using Brick = TypeParam;
    Model<Brick> m(frustum);
    EXPECT_FALSE(m.brick->resistingForceIsStiffnessProduct());  // not known to be elastic
    m.brick->setElasticMaterialStatus(0);                        // as the command marks it
    EXPECT_EQ(m.brick->resistingForceIsStiffnessProduct(), m.brick->inertiaIsMatrixProduct());
    if (!m.brick->resistingForceIsStiffnessProduct()) return;
    auto first = [](const Point& x) { return Point{0.01 * x[1] * x[2], -0.02 * x[0] * x[0], 0.015 * x[0] * x[1]}; };
    auto second = [](const Point& x) { return Point{-0.03 * x[2] * x[2], 0.01 * x[0] * x[2], 0.02 * x[1] - 0.01}; };
    // The stresses of the first field become the committed state.
    m.impose(first);
    ASSERT_EQ(m.brick->update(), 0);
    ASSERT_EQ(m.brick->commitState(), 0);
    for (int a = 0; a < Brick::NEN; ++a) m.domain.getNode(101 + a)->commitState();
    const Vector committedForce = m.brick->getResistingForce();
    ASSERT_GT(committedForce.Norm(), 0.0);
    if constexpr (Brick::ClassTraits::surfaceLoads) {
        using Shape = typename Brick::NodeSet;
        std::array<int, Shape::faceNodes> tags{};
        std::array<double, Shape::faceNodes> pressures{};
        for (int k = 0; k < Shape::faceNodes; ++k) {
            tags[k] = 101 + Shape::faceNode[0][k];
            pressures[k] = 3.0 + k;
        }
        std::unique_ptr<BrickSurfaceLoad> load = faceLoad<Shape::faceNodes>(tags, pressures);
        ASSERT_EQ(m.brick->addLoad(load.get(), 0.5), 0);
        ASSERT_GT(m.brick->getAppliedLoads().Norm(), 0.0);
    }
    const Vector Q = m.brick->getAppliedLoads();
    m.impose(second);
    ASSERT_EQ(m.brick->update(), 0);
    const Vector force = m.brick->getResistingForce();
    // f0 = F(u1) - K u1; F(u2) = K u2 + f0 - Q.
    const Matrix K = m.brick->getTangentStiff();
    const Vector expected = committedForce + K * (m.nodal(second) - m.nodal(first)) - Q;
    const double scale = expected.Norm() + Q.Norm();
    for (int i = 0; i < Brick::NDOF; ++i) EXPECT_NEAR(force(i), expected(i), 1e-12 * scale) << i;
}

// A brick on a linear elastic material may hand an update's strains to its
// materials later (a transient analysis reads its forces from the assembled
// stiffness): whatever asks for the materials' state gets that of the last
// update, as from a brick that hands them over at once, also when the nodes
// are committed before the element (as the domain does), after a second
// update that replaces the first, and after a reversion.
TYPED_TEST_P(BrickClass, ElasticBrickStateIsThatOfItsLastUpdate) {
    using Brick = TypeParam;
    Model<Brick> now(frustum), later(frustum);
    later.brick->setElasticMaterialStatus(0);
    auto field = [](double f) {
        return [f](const Point& x) { return Point{f * x[1] * x[2], -2.0 * f * x[0], f * (x[0] * x[1] - 1.0)}; };
    };
    auto expectSameState = [&](const char* when) {
        SCOPED_TRACE(when);
        std::unique_ptr<Vector> a(now.brick->getStress()), b(later.brick->getStress());
        ASSERT_EQ(a->size(), b->size());
        for (int i = 0; i < a->size(); ++i) EXPECT_EQ((*a)(i), (*b)(i)) << i;
        EXPECT_EQ(now.brick->getGaussOutput(), later.brick->getGaussOutput());
        const Vector fa = now.brick->getResistingForce();
        const Vector fb = later.brick->getResistingForce();
        for (int i = 0; i < Brick::NDOF; ++i) EXPECT_EQ(fa(i), fb(i)) << i;
    };
    for (Model<Brick>* m : {&now, &later}) {
        m->impose(field(0.01));
        ASSERT_EQ(m->brick->update(), 0);
        for (int a = 0; a < Brick::NEN; ++a) m->domain.getNode(101 + a)->commitState();
        ASSERT_EQ(m->brick->commitState(), 0);
    }
    expectSameState("committed after the nodes");
    double largest = 0.0;
    std::unique_ptr<Vector> committed(later.brick->getStress());
    for (int i = 0; i < committed->size(); ++i) largest = std::max(largest, std::fabs((*committed)(i)));
    EXPECT_GT(largest, 0.0);
    for (Model<Brick>* m : {&now, &later}) {
        m->impose(field(0.03));
        ASSERT_EQ(m->brick->update(), 0);
        m->impose(field(-0.02));
        ASSERT_EQ(m->brick->update(), 0);
    }
    expectSameState("second update");
    for (Model<Brick>* m : {&now, &later}) {
        m->impose(field(0.05));
        ASSERT_EQ(m->brick->update(), 0);
        ASSERT_EQ(m->brick->revertToLastCommit(), 0);
    }
    expectSameState("reverted");
    std::unique_ptr<Vector> reverted(later.brick->getStress());
    for (int i = 0; i < committed->size(); ++i) EXPECT_EQ((*reverted)(i), (*committed)(i)) << i;
}

// The patch test: a linear displacement gives its constant strain, and Hooke's
// stress, exactly at every Gauss point of every rule, on a brick that is not
// a parallelepiped. The Gauss record holds 18 values a point (strain, plastic
// strain, stress); the internal forces are K u and in equilibrium.
TYPED_TEST_P(BrickClass, LinearFieldGivesItsConstantStrainAtEveryGaussPoint) {
    using Brick = TypeParam;
    Model<Brick> m(frustum);
    m.impose(linearField);
    ASSERT_EQ(m.brick->update(), 0);
    const std::vector<float>& out = m.brick->getGaussOutput();
    ASSERT_EQ(out.size(), 18u * Brick::NGP);
    std::unique_ptr<Vector> stress(m.brick->getStress());
    ASSERT_EQ(stress->size(), 6 * Brick::NGP);
    const double stressScale = kE * 1e-3;
    for (int g = 0; g < Brick::NGP; ++g)
        for (int c = 0; c < 6; ++c) {
            const double strain = linear_patch::strain(kRow[c], kColumn[c]);
            const double sigma = hookeStress(kRow[c], kColumn[c]);
            ASSERT_NEAR((*stress)(6 * g + c), sigma, 1e-9 * stressScale) << "point " << g << " component " << c;
            EXPECT_NEAR(out[18 * g + c], strain, 1e-6 * 1e-3);
            EXPECT_EQ(out[18 * g + 6 + c], 0.0f);
            EXPECT_NEAR(out[18 * g + 12 + c], sigma, 1e-6 * stressScale);
        }
    const Vector f = m.brick->getResistingForce();
    const Vector Ku = m.brick->getTangentStiff() * m.nodal(linearField);
    double sum[3] = {0, 0, 0};
    for (int i = 0; i < Brick::NDOF; ++i) {
        EXPECT_NEAR(f(i), Ku(i), 1e-9 * Ku.Norm());
        sum[i % 3] += f(i);
    }
    for (double s : sum) EXPECT_NEAR(s, 0.0, 1e-10 * f.Norm());
}

// A uniform pressure p on a flat face: the nodal forces add up to p times the
// face's vector area (half the cross product of its diagonals), pointing out
// of the element, and nodes off the face get nothing. Every face of the
// frustum, nodes listed in face order and reversed, for every rule.
TYPED_TEST_P(BrickClass, UniformFacePressureGivesTheFacesTotalForce) {
    using Brick = TypeParam;
    using Shape = typename Brick::NodeSet;
    constexpr int FN = Shape::faceNodes;
    Model<Brick> m(frustum);
    const double p = 2.5, factor = 0.4;
    ID elements(1);
    elements(0) = 1;
    for (int face = 0; face < Shape::faces; ++face) {
        for (bool reversed : {false, true}) {
            std::array<int, FN> tags{};
            std::array<double, FN> pressures{};
            for (int k = 0; k < FN; ++k) {
                tags[k] = 101 + Shape::faceNode[face][reversed ? FN - 1 - k : k];
                pressures[k] = p;
            }
            std::unique_ptr<BrickSurfaceLoad> load = faceLoad<FN>(tags, pressures);
            m.brick->zeroLoad();
            if constexpr (!Brick::ClassTraits::surfaceLoads) {
                // The variable-node bricks take no surface loads: a message
                // on the error stream, nothing on the standard output, -1
                // and no force.
                testing::internal::CaptureStdout();
                testing::internal::CaptureStderr();
                EXPECT_EQ(m.brick->addLoad(load.get(), factor), -1);
                EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
                EXPECT_EQ(testing::internal::GetCapturedStderr(), elementStatementType(Brick::ClassTraits::name) +
                                                                      "::addLoad() - " + Brick::ClassTraits::name +
                                                                      "1 ,load type 80000unknown\n");
                EXPECT_EQ(m.brick->getResistingForce().Norm(), 0.0);
                continue;
            }
            ASSERT_EQ(m.brick->addLoad(load.get(), factor), 0);
            const Vector Q = m.brick->getResistingForce() * -1.0;  // the brick is at rest
            const Point& x0 = m.x[Shape::faceNode[face][0]];
            const Point& x1 = m.x[Shape::faceNode[face][1]];
            const Point& x2 = m.x[Shape::faceNode[face][2]];
            const Point& x3 = m.x[Shape::faceNode[face][3]];
            double d1[3], d2[3], area[3];
            for (int k = 0; k < 3; ++k) {
                d1[k] = x2[k] - x0[k];
                d2[k] = x3[k] - x1[k];
            }
            for (int k = 0; k < 3; ++k)
                area[k] = 0.5 * (d1[(k + 1) % 3] * d2[(k + 2) % 3] - d1[(k + 2) % 3] * d2[(k + 1) % 3]);
            double total[3] = {0, 0, 0};
            for (int a = 0; a < Brick::NEN; ++a) {
                const bool onFace = std::count(Shape::faceNode[face], Shape::faceNode[face] + FN, a) > 0;
                for (int k = 0; k < 3; ++k) {
                    total[k] += Q(3 * a + k);
                    if (!onFace) {
                        EXPECT_EQ(Q(3 * a + k), 0.0);
                    }
                }
            }
            // The centre of the element lies behind the face.
            Point centre = frustum(0, 0, 0);
            double outward = 0.0;
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(total[k], factor * p * area[k], 1e-12 * p * 8.0) << "face " << face;
                outward += area[k] * (x0[k] - centre[k]);
            }
            EXPECT_GT(outward, 0.0);
        }
    }
}

// The result writer reads 18 Gauss values and 12 energy values a point, 12 +
// 12 element energy values and keeps 6 totals, for every class; the class
// description agrees. Every class gives its strain energy.
TYPED_TEST_P(BrickClass, OutputsHaveTheSizesTheResultWriterReads) {
    using Brick = TypeParam;
    const ElementClassInfo info = element_class_table::infoOf(Brick::classTag);
    EXPECT_EQ(info.nodes, Brick::NEN);
    EXPECT_EQ(info.gauss_points, Brick::NGP);
    Model<Brick> m(frustum);
    m.impose(linearField);
    m.brick->update();
    m.brick->commitState();
    EXPECT_EQ(m.brick->getGaussOutput().size(), 18u * Brick::NGP);
    EXPECT_EQ(m.brick->getGaussCoordinates().rowCount(), Brick::NGP);
    const std::vector<float>& gp = m.brick->getEnergyDensityGPOutput();
    ASSERT_EQ(gp.size(), 12u * Brick::NGP);
    EXPECT_EQ(m.brick->getEnergyDensityElementOutput().size(), 12u);
    const std::vector<float>& element = m.brick->getEnergyElementOutput();
    ASSERT_EQ(element.size(), 12u);
    EXPECT_EQ(m.brick->getEnergyTotalOutput().size(), 6u);
    // Strain energy 1/2 sigma:eps at every point, and times V in the
    // element (its increment and its total alike, from rest).
    double density = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) density += 0.5 * hookeStress(i, j) * linear_patch::strain(i, j);
    for (int g = 0; g < Brick::NGP; ++g) {
        EXPECT_NEAR(gp[12 * g + 2], density, 1e-5 * density) << g;
        EXPECT_NEAR(gp[12 * g + 3], density, 1e-5 * density) << g;
    }
    if (Brick::GaussPoints::order >= 2) {
        EXPECT_NEAR(element[2], density * kFrustumVolume, 1e-5 * density * kFrustumVolume);
        EXPECT_NEAR(element[3], density * kFrustumVolume, 1e-5 * density * kFrustumVolume);
    }
}

// Two bricks of the class, the second the first scaled by two with the
// displacements that give it the same strains, formed in turn with one work:
// each gives what it gives alone, and the pair meets the scaling of linear
// elasticity: the stiffness grows with the length, the mass with the volume,
// the forces of one stress with the area.
TYPED_TEST_P(BrickClass, TwoBricksFormedInTurnGiveWhatEachGivesAlone) {
    using Brick = TypeParam;
    Model<Brick> small(frustum);
    Model<Brick> large(doubledFrustum);
    small.impose(linearField);
    large.impose([](const Point& x) {
        const Point u = linearField({x[0] / 2.0, x[1] / 2.0, x[2] / 2.0});
        return Point{2.0 * u[0], 2.0 * u[1], 2.0 * u[2]};
    });
    ASSERT_EQ(small.brick->update(), 0);
    ASSERT_EQ(large.brick->update(), 0);
    const auto [a, b] = formed_in_turn::expectFormedInTurnAsAlone(*small.brick, *large.brick);
    const int n = Brick::NDOF;
    const double k = maxAbs(a.K), m = maxAbs(a.M);
    double f = 0.0;
    for (int i = 0; i < n; ++i) f = std::max(f, std::fabs(a.F(i)));
    ASSERT_GT(f, 0.0);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            EXPECT_NEAR(b.K(i, j), 2.0 * a.K(i, j), 1e-12 * k) << i << ", " << j;
            EXPECT_NEAR(b.M(i, j), 8.0 * a.M(i, j), 1e-12 * m) << i << ", " << j;
        }
        // The strains agree to the rounding of the displacements.
        EXPECT_NEAR(b.F(i), 4.0 * a.F(i), 1e-10 * f) << i;
    }
}

// Saved and read back through the object broker, an elastic brick that has
// stored its stiffness, formed its mass and carries a load comes back in its
// own class with the same stiffness, mass, loads and material state.
TYPED_TEST_P(BrickClass, RestartRecordRebuildsTheElementInItsOwnClass) {
    using Brick = TypeParam;
    const std::string file = scratchFile("vesk_brick_class_restart_");
    Matrix K, M;
    Vector P;
    {
        Model<Brick> source(frustum);
        source.impose(linearField);
        source.brick->setElasticMaterialStatus(0);
        source.brick->update();
        K = source.brick->getTangentStiff();
        M = source.brick->getMass();
        ID elements(1);
        elements(0) = 1;
        Vector g(3);
        g(2) = -9.81;
        ElementSelfWeight weight(1, elements, g);
        ASSERT_EQ(source.brick->addLoad(&weight, 1.0), 0);
        source.brick->commitState();
        P = source.brick->getResistingForce();
        Serialization_output_Channel out(file);
        ASSERT_EQ(source.brick->sendSelf(3, out), 0);
        out.close();
    }
    FEM_ObjectBroker broker;
    std::unique_ptr<Element> back(broker.getNewElement(Brick::classTag));
    ASSERT_NE(back, nullptr);
    {
        Serialization_input_Channel in(file);
        ASSERT_EQ(back->receiveSelf(3, in, broker), 0);
        in.close();
    }
    std::filesystem::remove(file);
    EXPECT_EQ(back->getClassTag(), Brick::classTag);
    EXPECT_EQ(back->getElementName(), Brick::ClassTraits::name);
    EXPECT_EQ(back->getElasticMaterialStatus(), 1);
    EXPECT_TRUE(back->getTangentStiff() == K);
    EXPECT_TRUE(back->getMass() == M);
    Domain domain;
    for (int a = 0; a < Brick::NEN; ++a) {
        const auto& n = Brick::NodeSet::natural[a];
        const Point x = frustum(n[0], n[1], n[2]);
        domain.addNode(new Node(101 + a, 3, x[0], x[1], x[2]));
    }
    Element* added = back.release();
    ASSERT_TRUE(domain.addElement(added));
    const Vector& restored = added->getResistingForce();
    for (int i = 0; i < Brick::NDOF; ++i) EXPECT_NEAR(restored(i), P(i), 1e-9 * P.Norm());
}

// The record of a damped elastic brick that stored its stiffness, formed
// its mass and carries a load, read into an empty brick of its class, writes
// the same bytes again; cut short after any item (one of a point's material
// included), it is refused by a brick of another shape and density, which
// keeps what it had.
TYPED_TEST_P(BrickClass, RestartRecordReadWholeWritesTheSameBytesAndCutShortChangesNothing) {
    using Brick = TypeParam;
    Model<Brick> writer(frustum), reader(doubledFrustum, 2.0 * kRho);
    writer.impose(linearField);
    writer.brick->setElasticMaterialStatus(0);
    ASSERT_EQ(writer.brick->setDampingFactors(0.1, 0.002, 0.0, 0.0, "Initial_Stiffness", "Rayleigh"), 0);
    ASSERT_EQ(writer.brick->update(), 0);
    writer.brick->getTangentStiff();
    writer.brick->getMass();
    expectLoadedBrickRecordHolds(*writer.brick, *reader.brick, Brick::ClassTraits::name);
}

// A material that refuses its strain makes update fail, and says where: the
// eight-node classes name the first refusing point and its place and stop
// there; the twenty-node classes warn for every refusing point and go on.
TYPED_TEST_P(BrickClass, UpdateFailsWhenAMaterialRefusesItsStrain) {
    using Brick = TypeParam;
    Domain domain;
    std::array<int, Brick::NEN> tags{};
    for (int a = 0; a < Brick::NEN; ++a) {
        tags[a] = 101 + a;
        const auto& n = Brick::NodeSet::natural[a];
        domain.addNode(new Node(tags[a], 3, n[0], n[1], n[2]));
    }
    RefusingMaterial material(1e-3);
    auto* brick = new Brick(5, tags, &material);
    domain.addElement(brick);
    // u_x = e x (1 + y): strain xx = e (1 + y), above the limit 1.5 e only
    // at the points with y > 1/2 (the natural cube has y = s). Both node sets
    // hold the field exactly.
    const double e = 1e-3 / 1.5;
    for (int a = 0; a < Brick::NEN; ++a) {
        const auto& n = Brick::NodeSet::natural[a];
        Vector d(3);
        d(0) = e * n[0] * (1.0 + n[1]);
        domain.getNode(101 + a)->setTrialDisp(d);
    }
    int refusing = 0;
    for (int g = 0; g < Brick::NGP; ++g) refusing += Brick::GaussPoints::coordinate(g, 1) > 0.5 ? 1 : 0;
    testing::internal::CaptureStderr();
    const int result = brick->update();
    const std::string err = testing::internal::GetCapturedStderr();
    if (refusing == 0) {
        EXPECT_EQ(result, 0);
        EXPECT_EQ(err, "");
        return;
    }
    EXPECT_EQ(result, -1);
    // Named by the statement's type, never by the class.
    const std::string name = elementStatementType(Brick::ClassTraits::name);
    EXPECT_EQ(err.find(Brick::ClassTraits::name), std::string::npos) << err;
    if (Brick::ClassTraits::updateFailure == UpdateFailureReport::WarningPerPoint) {
        // One line for the element, counting the refusing points.
        EXPECT_EQ(err, "WARNING " + name + " element 5: the update failed at " + std::to_string(refusing) + " of " +
                           std::to_string(Brick::NGP) + " Gauss points\n");
    } else if (Brick::ClassTraits::updateFailure == UpdateFailureReport::FirstPoint) {
        EXPECT_EQ(err, name + " element 5: the update failed\n");
    } else {
        int first = 0;
        while (Brick::GaussPoints::coordinate(first, 1) <= 0.5) ++first;
        std::ostringstream where;
        where << name << " element 5: the update failed at Gauss Point # " << first << " located @ ( "
              << Brick::GaussPoints::coordinate(first, 0) << "," << Brick::GaussPoints::coordinate(first, 1) << ","
              << Brick::GaussPoints::coordinate(first, 2) << ")\n";
        EXPECT_EQ(err, where.str());
    }
}

// A pressure that varies over a face, on the natural cube (face Jacobian 1):
// the consistent force at face node k is the sum over m of p_m times the
// integral of N_k N_m over the face, which the faces of both node sets get
// exactly from 2 (four-node faces) or 3 (eight-node faces) points per
// direction on; here the integrals come from a six-point rule of the face
// functions. The surface integration takes the element's own Gauss order, so
// the one-point classes give each face node N_k p times the face area at the
// face's centre.
TYPED_TEST_P(BrickClass, VaryingFacePressureGivesTheConsistentNodalForcesOfItsRule) {
    using Brick = TypeParam;
    using Shape = typename Brick::NodeSet;
    using Face = typename Shape::Face;
    constexpr int FN = Face::nodes;
    const int order = Brick::GaussPoints::order;
    if (order > 1 && order < Face::gaussOrder) return;  // neither exact nor one point
    if (!Brick::ClassTraits::surfaceLoads) return;
    Model<Brick> m([](double r, double s, double t) { return Point{r, s, t}; });
    std::array<double, FN> p{};
    for (int k = 0; k < FN; ++k) p[k] = 1.0 + 0.7 * k - 0.15 * k * k;
    const int face = 4;  // t = +1
    std::array<int, FN> tags{};
    for (int k = 0; k < FN; ++k) tags[k] = 101 + Shape::faceNode[face][k];
    // Listed in another order than the face's: each pressure stays with its
    // node.
    std::array<int, FN> listed{};
    std::array<double, FN> pressures{};
    for (int k = 0; k < FN; ++k) {
        const int j = (5 * k + 2) % FN;  // a permutation for 4, 8 and 9
        listed[k] = tags[j];
        pressures[k] = p[j];
    }
    std::unique_ptr<BrickSurfaceLoad> load = faceLoad<FN>(listed, pressures);
    ASSERT_EQ(m.brick->addLoad(load.get(), 1.0), 0);
    const Vector& P = m.brick->getResistingForce();
    for (int k = 0; k < FN; ++k) {
        double expected = 0.0;
        if (order == 1) {
            double N[FN];
            Face::values(0.0, 0.0, N);
            for (int j = 0; j < FN; ++j) expected += 4.0 * N[k] * N[j] * p[j];
        } else {
            using Exact = FaceGaussRule<6>;
            for (int g = 0; g < Exact::points; ++g) {
                double N[FN];
                Face::values(Exact::coordinate(g, 0), Exact::coordinate(g, 1), N);
                for (int j = 0; j < FN; ++j) expected += Exact::weight(g) * N[k] * N[j] * p[j];
            }
        }
        EXPECT_NEAR(-P(3 * (tags[k] - 101) + 2), expected, 1e-13) << "face node " << k;
    }
}

// A face query for a node that is not one of the element's gives the message
// and an empty answer; the run goes on.
TYPED_TEST_P(BrickClass, FaceQueriesForAForeignNodeAnswerEmpty) {
    using Brick = TypeParam;
    Model<Brick> m(frustum);
    m.domain.formElementsSharedPerNode();
    Vector normal(3);
    normal(0) = 1.0;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(m.brick->getExposedSurfaceNormalsAndArea(999).empty());
    EXPECT_EQ(m.brick->getSurafceArea(999, normal), 0.0);
    const std::string err = testing::internal::GetCapturedStderr();
    if (!Brick::ClassTraits::surfaceLoads) {
        // The variable-node bricks report no faces, for any node.
        EXPECT_TRUE(m.brick->getExposedSurfaceNormalsAndArea(101).empty());
        EXPECT_EQ(err, "");
        return;
    }
    EXPECT_NE(err.find(elementStatementType(Brick::ClassTraits::name) +
                       "::getSurafceArea  Node 999 defined for the BrickSurfaceLoad does not belong to element"),
              std::string::npos);
}

// The exposed faces of a lone brick, at every node: each answer is a finite
// unit normal pointing out of the element and a positive area; a node with no
// share of a face under the class's rule (the corners and mid-sides of a
// nine-node face with one Gauss point) reports nothing for it. Where every
// share of a face is positive (nine-node faces), the areas of its nodes add
// up to the face's area.
TYPED_TEST_P(BrickClass, ExposedFacesGiveFiniteOutwardUnitNormals) {
    using Brick = TypeParam;
    using Shape = typename Brick::NodeSet;
    if (!Brick::ClassTraits::surfaceLoads) return;
    Model<Brick> m(parallelepiped);
    m.domain.formElementsSharedPerNode();
    const Point centre = parallelepiped(0, 0, 0);
    double areaSum[Shape::faces] = {};
    int answers = 0;
    for (int a = 0; a < Brick::NEN; ++a) {
        const std::vector<double> result = m.brick->getExposedSurfaceNormalsAndArea(101 + a);
        ASSERT_EQ(result.size() % 4, 0u);
        for (std::size_t i = 0; i < result.size(); i += 4) {
            ++answers;
            double length = 0.0, outward = 0.0;
            for (int k = 0; k < 3; ++k) {
                ASSERT_TRUE(std::isfinite(result[i + k]));
                length += result[i + k] * result[i + k];
                outward += result[i + k] * (m.x[a][k] - centre[k]);
            }
            EXPECT_NEAR(length, 1.0, 1e-12);
            EXPECT_GT(outward, 0.0);
            EXPECT_TRUE(std::isfinite(result[i + 3]) && result[i + 3] > 0.0);
            // The face of this answer is the one whose normal it is.
            for (int q = 1; q <= Shape::nodeFaces[a][0]; ++q) {
                const int face = Shape::nodeFaces[a][q];
                const Point& x0 = m.x[Shape::faceNode[face][0]];
                const Point& x1 = m.x[Shape::faceNode[face][1]];
                const Point& x2 = m.x[Shape::faceNode[face][2]];
                const Point& x3 = m.x[Shape::faceNode[face][3]];
                double n[3], d1[3], d2[3];
                for (int k = 0; k < 3; ++k) d1[k] = x2[k] - x0[k], d2[k] = x3[k] - x1[k];
                for (int k = 0; k < 3; ++k) n[k] = d1[(k + 1) % 3] * d2[(k + 2) % 3] - d1[(k + 2) % 3] * d2[(k + 1) % 3];
                const double nn = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                if (std::fabs(n[0] * result[i] + n[1] * result[i + 1] + n[2] * result[i + 2] - nn) < 1e-9 * nn)
                    areaSum[face] += result[i + 3];
            }
        }
    }
    EXPECT_GT(answers, 0);
    if constexpr (Shape::Face::nodes == 9) {
        for (int face = 0; face < Shape::faces; ++face) {
            const Point& x0 = m.x[Shape::faceNode[face][0]];
            const Point& x1 = m.x[Shape::faceNode[face][1]];
            const Point& x2 = m.x[Shape::faceNode[face][2]];
            const Point& x3 = m.x[Shape::faceNode[face][3]];
            double n[3], d1[3], d2[3];
            for (int k = 0; k < 3; ++k) d1[k] = x2[k] - x0[k], d2[k] = x3[k] - x1[k];
            for (int k = 0; k < 3; ++k) n[k] = d1[(k + 1) % 3] * d2[(k + 2) % 3] - d1[(k + 2) % 3] * d2[(k + 1) % 3];
            const double area = 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            EXPECT_NEAR(areaSum[face], area, 1e-12 * area) << "face " << face;
        }
    }
}

REGISTER_TYPED_TEST_SUITE_P(BrickClass,
                            ExposedFacesGiveFiniteOutwardUnitNormals,
                            StiffnessIsSymmetricWithTheRigidModesInItsNullSpaceAndTheRankOfItsRule,
                            MassAddsUpToDensityTimesVolumePerDirection,
                            InertiaForcesAreTheMassTimesTheNodalAccelerations,
                            ElasticResistingForceIsTheStiffnessTimesTheDisplacements,
                            ElasticBrickStateIsThatOfItsLastUpdate,
                            LinearFieldGivesItsConstantStrainAtEveryGaussPoint,
                            UniformFacePressureGivesTheFacesTotalForce,
                            OutputsHaveTheSizesTheResultWriterReads,
                            RestartRecordRebuildsTheElementInItsOwnClass,
                            RestartRecordReadWholeWritesTheSameBytesAndCutShortChangesNothing,
                            TwoBricksFormedInTurnGiveWhatEachGivesAlone,
                            UpdateFailsWhenAMaterialRefusesItsStrain,
                            VaryingFacePressureGivesTheConsistentNodalForcesOfItsRule,
                            FaceQueriesForAForeignNodeAnswerEmpty);

}  // namespace

#endif
