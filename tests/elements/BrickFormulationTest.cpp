// The brick template over a second formulation: four DOFs per node, the three
// displacements and a scalar field. Its blocks are known: the displacement
// block is the displacement formulation's, the scalar-scalar block is the
// "capacity" integral of N_a N_b, the coupling blocks are zero and the scalar
// field has no mass and no internal force. Every matrix and vector of the
// brick must hold them at the places the layout names, which a template body
// that numbered DOFs for three per node would miss.
#include <gtest/gtest.h>

#include <cmath>

#include "BrickModel.h"
#include "domain/BrickSurfaceLoad.h"
#include "elements/bricks/BrickClasses.h"
#include "elements/bricks/SolidBrickImpl.h"

// Named (not anonymous) so that the explicit instantiation below has external
// linkage like the program's own brick classes.
namespace brick_formulation_test {

struct ScalarFieldFormulation
    : DisplacementKernels<BrickDofLayout<4, BrickFieldSlot{BrickField::Displacement, 0, 3},
                                         BrickFieldSlot{BrickField::PorePressure, 3, 1}>> {
    template <int NEN, class Material>
    static void addStiffness(const Parameters& q, const BrickPointGeometry<NEN>& p, const Material& material,
                             double* K) {
        DisplacementKernels::addStiffness(q, p, material, K);
        for (int a = 0; a < NEN; ++a)
            for (int b = 0; b < NEN; ++b)
                K[static_cast<long>(dof(b, BrickField::PorePressure, 0)) * NEN * dofsPerNode +
                  dof(a, BrickField::PorePressure, 0)] += p.wdetJ * p.N[a] * p.N[b];
    }
};

struct ScalarFieldBrickTraits : EightNodeBrickFamily {
    static constexpr int classTag = 3;  // EightNodeBrick_up's: eight nodes, four DOFs, eight points
    static constexpr const char name[] = "ScalarFieldBrick";
};

using ScalarFieldBrick = SolidBrick<Hex8Shape, GaussRule<2>, ScalarFieldFormulation, ScalarFieldBrickTraits>;

}  // namespace brick_formulation_test

using brick_formulation_test::ScalarFieldBrick;
using brick_formulation_test::ScalarFieldBrickTraits;
using brick_formulation_test::ScalarFieldFormulation;

template class SolidBrick<Hex8Shape, GaussRule<2>, ScalarFieldFormulation, ScalarFieldBrickTraits>;
// The result file's description follows what the class is built from: a
// solid (3) of 08 nodes of 4 DOFs and 008 points, and 027 points on the rule
// of three.
static_assert(brickDescription<ScalarFieldBrick>().code() == 308400800);
static_assert(brickDescription<SolidBrick<Hex8Shape, GaussRule<3>, ScalarFieldFormulation, ScalarFieldBrickTraits>>()
                  .code() == 308402700);

namespace {

// The same geometry, material and displacements once on the three-DOF brick
// and once on the four-DOF brick.
struct Pair {
    static constexpr double E = 3.0e7, nu = 0.2, rho = 1500.0;

    explicit Pair(const Coords8& x) : material(1, E, nu, rho) {
        std::array<int, 8> plainTags{}, scalarTags{};
        for (int a = 0; a < 8; ++a) {
            plainTags[a] = 101 + a;
            scalarTags[a] = 201 + a;
            domain.addNode(new Node(plainTags[a], 3, x[a][0], x[a][1], x[a][2]));
            domain.addNode(new Node(scalarTags[a], 4, x[a][0], x[a][1], x[a][2]));
        }
        plain = new EightNodeBrick(1, plainTags, &material);
        scalar = new ScalarFieldBrick(2, scalarTags, &material);
        domain.addElement(plain);
        domain.addElement(scalar);
    }

    // Displacement u at node a of both bricks, scalar value s on the second.
    void impose(const double (&u)[8][3], const double (&s)[8]) {
        for (int a = 0; a < 8; ++a) {
            Vector d3(3), d4(4);
            for (int k = 0; k < 3; ++k) d3(k) = d4(k) = u[a][k];
            d4(3) = s[a];
            domain.getNode(101 + a)->setTrialDisp(d3);
            domain.getNode(201 + a)->setTrialDisp(d4);
        }
    }

    Domain domain;
    ElasticIsotropic3DLT material;
    EightNodeBrick* plain = nullptr;
    ScalarFieldBrick* scalar = nullptr;
};

constexpr double kU[8][3] = {{1e-3, 2e-4, -3e-4}, {-5e-4, 4e-4, 1e-4},  {2e-4, -1e-3, 6e-4}, {0, 3e-4, -2e-4},
                             {7e-4, -6e-4, 5e-4}, {-2e-4, 1e-4, -8e-4}, {4e-4, 9e-4, 0},      {-3e-4, -4e-4, 2e-4}};
constexpr double kS[8] = {5.0, -3.0, 2.0, 7.0, -1.0, 4.0, 6.0, -2.0};

}  // namespace

TEST(BrickFormulation, LayoutPutsTheScalarFieldAfterTheDisplacementsOfEachNode) {
    EXPECT_EQ(ScalarFieldBrick::NDF, 4);
    EXPECT_EQ(ScalarFieldBrick::NDOF, 32);
    for (int a = 0; a < 8; ++a) {
        for (int c = 0; c < 3; ++c) EXPECT_EQ(ScalarFieldBrick::dof(a, BrickField::Displacement, c), 4 * a + c);
        EXPECT_EQ(ScalarFieldBrick::dof(a, BrickField::PorePressure, 0), 4 * a + 3);
        for (int c = 0; c < 3; ++c) EXPECT_EQ(EightNodeBrick::dof(a, BrickField::Displacement, c), 3 * a + c);
    }
    EXPECT_EQ(ScalarFieldFormulation::blockSize(BrickField::Displacement), 3);
    EXPECT_EQ(ScalarFieldFormulation::blockSize(BrickField::PorePressure), 1);
    EXPECT_FALSE(ScalarFieldFormulation::has(BrickField::FluidDisplacement));

    Pair pair(shearedFrustum());
    EXPECT_EQ(pair.scalar->getNumDOF(), 32);
    const ID& dofs = pair.scalar->getDofList();
    ASSERT_EQ(dofs.size(), 8);
    for (int a = 0; a < 8; ++a) EXPECT_EQ(dofs(a), 4);
}

TEST(BrickFormulation, BlocksOfTheStiffnessSitWhereTheLayoutSays) {
    Pair pair(shearedFrustum());
    pair.impose(kU, kS);
    ASSERT_EQ(pair.plain->update(), 0);
    ASSERT_EQ(pair.scalar->update(), 0);
    const Matrix K3 = pair.plain->getTangentStiff();
    const Matrix K4 = pair.scalar->getTangentStiff();
    ASSERT_EQ(K4.rowCount(), 32);
    ASSERT_EQ(K4.columnCount(), 32);
    // The three-DOF brick forms the upper triangle of its symmetric stiffness
    // and mirrors it: equal up to the rounding of the other triangle's sums.
    const double scale = K3(0, 0);
    double capacity = 0.0;
    for (int a = 0; a < 8; ++a)
        for (int b = 0; b < 8; ++b) {
            for (int i = 0; i < 3; ++i) {
                for (int j = 0; j < 3; ++j)
                    EXPECT_NEAR(K4(4 * a + i, 4 * b + j), K3(3 * a + i, 3 * b + j), 1e-14 * scale);
                EXPECT_EQ(K4(4 * a + i, 4 * b + 3), 0.0);
                EXPECT_EQ(K4(4 * a + 3, 4 * b + i), 0.0);
            }
            EXPECT_DOUBLE_EQ(K4(4 * a + 3, 4 * b + 3), K4(4 * b + 3, 4 * a + 3));
            capacity += K4(4 * a + 3, 4 * b + 3);
        }
    // The N_a N_b integrals add up to the volume (the N_a sum to 1).
    EXPECT_NEAR(capacity, kFrustumVolume, 1e-12 * kFrustumVolume);
}

TEST(BrickFormulation, ForcesMassAndLoadsFillTheDisplacementEntriesOnly) {
    Pair pair(shearedFrustum());
    pair.impose(kU, kS);
    ASSERT_EQ(pair.plain->update(), 0);
    ASSERT_EQ(pair.scalar->update(), 0);
    const Vector P3 = pair.plain->getResistingForce();
    const Vector P4 = pair.scalar->getResistingForce();
    ASSERT_EQ(P4.size(), 32);
    const Matrix M3 = pair.plain->getMass();
    const Matrix M4 = pair.scalar->getMass();
    for (int a = 0; a < 8; ++a) {
        for (int i = 0; i < 3; ++i) EXPECT_EQ(P4(4 * a + i), P3(3 * a + i));
        EXPECT_EQ(P4(4 * a + 3), 0.0);
        for (int b = 0; b < 8; ++b) {
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) EXPECT_EQ(M4(4 * a + i, 4 * b + j), M3(3 * a + i, 3 * b + j));
            for (int r = 0; r < 4; ++r) {
                EXPECT_EQ(M4(4 * a + 3, 4 * b + r), 0.0);
                EXPECT_EQ(M4(4 * a + r, 4 * b + 3), 0.0);
            }
        }
    }

    // A pressure on the top face (local nodes 0 to 3) of both bricks.
    for (ScalarFieldBrick* brick : {pair.scalar}) brick->zeroLoad();
    pair.plain->zeroLoad();
    ID elements(2);
    elements(0) = 1;
    elements(1) = 2;
    BrickSurfaceLoad onPlain(1, elements, 101, 102, 103, 104, 2.0, 3.0, 4.0, 5.0);
    BrickSurfaceLoad onScalar(2, elements, 201, 202, 203, 204, 2.0, 3.0, 4.0, 5.0);
    ASSERT_EQ(pair.plain->addLoad(&onPlain, 1.0), 0);
    ASSERT_EQ(pair.scalar->addLoad(&onScalar, 1.0), 0);
    const Vector L3 = pair.plain->getResistingForce() - P3;
    const Vector L4 = pair.scalar->getResistingForce() - P4;
    for (int a = 0; a < 8; ++a) {
        for (int i = 0; i < 3; ++i) EXPECT_EQ(L4(4 * a + i), L3(3 * a + i));
        EXPECT_EQ(L4(4 * a + 3), 0.0);
    }
    EXPECT_NE(L3(2), 0.0);

    // Result records keep the sizes of the Gauss rule.
    EXPECT_EQ(pair.scalar->getGaussOutput().size(), 18u * 8u);
    EXPECT_EQ(pair.scalar->getEnergyDensityGPOutput().size(), 12u * 8u);
    const Matrix& points = pair.scalar->getGaussCoordinates();
    EXPECT_EQ(points.rowCount(), 8);
}
