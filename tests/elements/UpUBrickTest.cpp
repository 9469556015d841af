// The eight-node u-p-U bricks (solid displacements, pore pressure and fluid
// displacements at every node), one table over their seven classes. The
// element integrals of the unit cube are products of one-dimensional
// integrals of the linear functions x and 1 - x over [0, 1]:
//   int n n = 1/3 (same function) or 1/6 (the other),  int n' = +-1,
// so Msf(a, b) = m_x m_y m_z and G12(a, i, b) = (sigma_ai / 2) times the m of
// the two other directions; every Gauss rule from two points on integrates
// them exactly. At the one point of the order-one rule every N is 1/8 and
// dN_a/dx_i is sigma_ai / 4, with weight 1: Msf = 1/64, G12 = sigma_ai / 32.
// From them, with n the porosity, the closed forms of the matrices are
//   M:      (1 - n) rho_s Msf on the solid, n rho_f Msf on the fluid,
//   C:      n^2 / k_i Msf on solid-solid and fluid-fluid, minus that on
//           solid-fluid and fluid-solid, direction i with itself only,
//   KFluid: -(alpha - n) G12 and -n G12 between each displacement and the
//           pressure (both ways), -((alpha - n) / K_s + n / K_f) Msf on p-p.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "PorousBrickModel.h"
#include "RefusingMaterial.h"
#include "RestartChannels.h"
#include "domain/BrickSurfaceLoad.h"
#include "domain/Domain.h"
#include "domain/ElementSelfWeight.h"
#include "domain/Node.h"
#include "elements/bricks/EightNodeBrickUpU.h"
#include "materials/nd/ElasticIsotropic3DLT.h"

namespace {

using namespace porous_brick;
template <class Brick>
using UpUModel = PorousModel<Brick>;

constexpr int u(int a, int i) { return 7 * a + i; }
constexpr int p(int a) { return 7 * a + 3; }
constexpr int U(int a, int i) { return 7 * a + 4 + i; }
}  // namespace

template <class Brick>
class UpUBrick : public testing::Test {};

class UpUBrickNames {
public:
    template <class Brick>
    static std::string GetName(int) {
        return Brick::ClassTraits::name;
    }
};

using UpUBrickClasses = testing::Types<EightNodeBrick_upU, EightNodeBrickOrderOne_upU, EightNodeBrickOrderTwo_upU,
                                       EightNodeBrickOrderThree_upU, EightNodeBrickOrderFour_upU,
                                       EightNodeBrickOrderFive_upU, EightNodeBrickOrderSix_upU>;
TYPED_TEST_SUITE(UpUBrick, UpUBrickClasses, UpUBrickNames);

// The integrals of the unit cube, and M, C and KFluid against their closed
// forms, every other entry zero. C is symmetric, its solid-fluid blocks the
// negatives of its solid-solid and fluid-fluid ones (up to rounding, where
// they come from the transposed integral), and KFluid is symmetric.
TYPED_TEST(UpUBrick, UnitCubeMassDampingAndFluidStiffnessAgainstTheirClosedForms) {
    using Brick = TypeParam;
    const PorousMediumConstants c = soil();
    UpUModel<Brick> model(unitCube, c);
    Brick& brick = *model.brick;
    const bool onePoint = Brick::NGP == 1;
    auto Ms = [&](int a, int b) { return onePoint ? 1.0 / 64 : cubeMs(a, b); };
    auto G = [&](int a, int i, int b) { return onePoint ? sigma(a, i) / 32.0 : cubeQ(a, i, b); };
    const DTensor2 Msf = brick.getMassTensorMsf();
    const DTensor3 G12 = brick.getStiffnessTensorG12();
    const DTensor4 C123 = brick.getDampTensorC123();
    double volume = 0.0;
    for (int a = 0; a < 8; ++a)
        for (int b = 0; b < 8; ++b) {
            volume += Msf(a, b);
            EXPECT_NEAR(Msf(a, b), Ms(a, b), 1e-14) << a << ", " << b;
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(G12(a, i, b), G(a, i, b), 1e-14) << a << ", " << i << ", " << b;
                for (int j = 0; j < 3; ++j)
                    EXPECT_NEAR(C123(a, i, j, b), i == j ? Ms(a, b) / c.k[i] : 0.0, 1e-14 / c.k[0]);
            }
        }
    EXPECT_NEAR(volume, 1.0, 1e-14);

    const double n = c.porosity;
    const double S = (c.alpha - n) / c.K_s + n / c.K_f;
    const Matrix M = brick.getMass(), C = brick.getDamp(), KF = brick.getKFluid();
    Matrix expectedM(56, 56), expectedC(56, 56), expectedKF(56, 56);
    for (int a = 0; a < 8; ++a)
        for (int b = 0; b < 8; ++b) {
            for (int i = 0; i < 3; ++i) {
                expectedM(u(a, i), u(b, i)) = (1 - n) * c.rho_s * Ms(a, b);
                expectedM(U(a, i), U(b, i)) = n * c.rho_f * Ms(a, b);
                const double drag = n * n / c.k[i] * Ms(a, b);
                expectedC(u(a, i), u(b, i)) = expectedC(U(a, i), U(b, i)) = drag;
                expectedC(u(a, i), U(b, i)) = expectedC(U(a, i), u(b, i)) = -drag;
                expectedKF(u(a, i), p(b)) = expectedKF(p(b), u(a, i)) = -(c.alpha - n) * G(a, i, b);
                expectedKF(U(a, i), p(b)) = expectedKF(p(b), U(a, i)) = -n * G(a, i, b);
            }
            expectedKF(p(a), p(b)) = -S * Ms(a, b);
        }
    const double dragScale = n * n / c.k[0];
    for (int r = 0; r < 56; ++r)
        for (int col = 0; col < 56; ++col) {
            EXPECT_NEAR(M(r, col), expectedM(r, col), 1e-14 * c.rho_s) << r << ", " << col;
            EXPECT_NEAR(C(r, col), expectedC(r, col), 1e-14 * dragScale) << r << ", " << col;
            EXPECT_NEAR(KF(r, col), expectedKF(r, col), 1e-14) << r << ", " << col;
            EXPECT_EQ(C(r, col), C(col, r));
            EXPECT_EQ(KF(r, col), KF(col, r));
        }
    for (int a = 0; a < 8; ++a)
        for (int b = 0; b < 8; ++b)
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(C(u(a, i), U(b, i)), -C(u(a, i), u(b, i)));
                EXPECT_NEAR(C(U(a, i), u(b, i)), -C(U(a, i), U(b, i)), 1e-15 * dragScale);
            }
}

// With an isotropic elastic material the tangent is symmetric. A rigid
// translation of either phase (the pressure and the other phase at rest)
// meets no force in any row: the coupling integrates the derivative of the
// displaced phase's shape functions.
TYPED_TEST(UpUBrick, TangentIsSymmetricAndRigidTranslationsMeetNoForce) {
    using Brick = TypeParam;
    UpUModel<Brick> model(frustum);
    const Matrix K = model.brick->getTangentStiff();
    const double scale = maxAbs(K);
    for (int r = 0; r < 56; ++r)
        for (int col = 0; col < 56; ++col) EXPECT_NEAR(K(r, col), K(col, r), 1e-12 * scale) << r << ", " << col;
    for (int phase : {0, 4})
        for (int i = 0; i < 3; ++i) {
            Vector d(56);
            for (int a = 0; a < 8; ++a) d(7 * a + phase + i) = 1.0;
            Vector f(56);
            f.addMatrixVector(0.0, K, d, 1.0);
            for (int r = 0; r < 56; ++r) EXPECT_NEAR(f(r), 0.0, 1e-12 * scale) << r;
        }
}

// With no strain and no load, a uniform pore pressure p0 pushes the solid
// with (alpha - n) p0 and the fluid with n p0 outwards across the faces at
// each node (a quarter of the unit faces, so minus p0 sigma / 4 as resisting
// force): together the total stress -alpha p0. Its own row holds the storage
// -S p0 int N. With zero velocities and accelerations the force with inertia
// is the same; a uniform flow of the fluid through the skeleton (fluid
// velocity w along z, solid at rest) meets Darcy's drag n^2 / k_z w, a
// share int N = 1/8 at each node, against the fluid and for the solid.
TYPED_TEST(UpUBrick, PressureDragAndInertiaForces) {
    using Brick = TypeParam;
    const PorousMediumConstants c = soil();
    const double n = c.porosity, S = (c.alpha - n) / c.K_s + n / c.K_f;
    UpUModel<Brick> model(unitCube, c);
    const double p0 = 5.0e4;
    model.impose(&Node::setTrialDisp, zeroField, [&](const Point&) { return p0; }, zeroField);
    const Vector P = model.brick->getResistingForce();
    for (int a = 0; a < 8; ++a) {
        EXPECT_NEAR(P(p(a)), -S * p0 / 8.0, 1e-12 * S * p0);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(P(u(a, i)), -(c.alpha - n) * p0 * sigma(a, i) / 4.0, 1e-10 * p0);
            EXPECT_NEAR(P(U(a, i)), -n * p0 * sigma(a, i) / 4.0, 1e-10 * p0);
        }
    }
    EXPECT_TRUE(model.brick->getResistingForceIncInertia() == P);

    const double w = 1.0e-3;
    model.impose(&Node::setTrialVel, zeroField, [](const Point&) { return 0.0; },
                 [&](const Point&) { return Point{0.0, 0.0, w}; });
    const Vector withDrag = model.brick->getResistingForceIncInertia();
    const double drag = n * n / c.k[2] * w / 8.0;
    for (int a = 0; a < 8; ++a)
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(withDrag(u(a, i)) - P(u(a, i)), i == 2 ? -drag : 0.0, 1e-10 * drag);
            EXPECT_NEAR(withDrag(U(a, i)) - P(U(a, i)), i == 2 ? drag : 0.0, 1e-10 * drag);
            EXPECT_EQ(withDrag(p(a)), P(p(a)));
        }
    // Both phases accelerating together by g along x: each phase's inertia.
    model.impose(&Node::setTrialVel, zeroField, [](const Point&) { return 0.0; }, zeroField);
    const double g = 9.81;
    model.impose(&Node::setTrialAccel, [&](const Point&) { return Point{g, 0, 0}; }, [](const Point&) { return 7.0; },
                 [&](const Point&) { return Point{g, 0, 0}; });
    const Vector withInertia = model.brick->getResistingForceIncInertia();
    for (int a = 0; a < 8; ++a) {
        EXPECT_NEAR(withInertia(u(a, 0)) - P(u(a, 0)), (1 - n) * c.rho_s * g / 8.0, 1e-10 * c.rho_s);
        EXPECT_NEAR(withInertia(U(a, 0)) - P(U(a, 0)), n * c.rho_f * g / 8.0, 1e-10 * c.rho_s);
        EXPECT_EQ(withInertia(p(a)), P(p(a)));
    }
}

// Self weight on the cube of side 2 (volume 8): each node takes the weight of
// its eighth of the solid, (1 - n) rho_s g, on its solid DOFs and of the
// fluid, n rho_f g, on its fluid DOFs; the pressure nothing. A uniform face
// pressure acts wholly on the solid with its full value: p per node of the
// face of area 4, along the outward normal, the fluid and pressure DOFs
// nothing; face data of another length is refused. A uniform ground
// acceleration loads each phase by its mass and the pressure not at all,
// whatever the nodes' influence vectors say of it.
TYPED_TEST(UpUBrick, SelfWeightFacePressureAndGroundAcceleration) {
    using Brick = TypeParam;
    const PorousMediumConstants c = soil();
    const double n = c.porosity;
    UpUModel<Brick> model(naturalCube, c);
    ID elements(1);
    elements(0) = 1;
    const double g = 9.81;
    Vector acceleration(3);
    acceleration(2) = -g;
    ElementSelfWeight weight(1, elements, acceleration);
    ASSERT_EQ(model.brick->addLoad(&weight, 1.0), 0);
    Vector F = model.brick->getResistingForce();
    for (int a = 0; a < 8; ++a)
        for (int d = 0; d < 7; ++d) {
            const double expected = d == 2 ? (1 - n) * c.rho_s * g : d == 6 ? n * c.rho_f * g : 0.0;
            EXPECT_NEAR(F(7 * a + d), expected, 1e-10 * c.rho_s * g) << a << ", " << d;
        }
    model.brick->zeroLoad();
    const double pressure = 3.0e4;
    BrickSurfaceLoad face(1, elements, 101, 104, 108, 105, pressure, pressure, pressure, pressure);
    ASSERT_EQ(model.brick->addLoad(&face, 2.0), 0);
    F = model.brick->getResistingForce();
    for (int a = 0; a < 8; ++a)
        for (int d = 0; d < 7; ++d) {
            const bool loaded = d == 0 && sigma(a, 0) == 1;
            EXPECT_NEAR(-F(7 * a + d), loaded ? 2.0 * pressure : 0.0, 1e-9 * pressure) << a << ", " << d;
        }
    // A load made for an eight-node face (16 values) is refused, and adds
    // nothing.
    BrickSurfaceLoad eightNodeFace(2, elements, 101, 104, 108, 105, 101, 104, 108, 105, pressure, pressure, pressure,
                                   pressure, pressure, pressure, pressure, pressure);
    testing::internal::CaptureStderr();
    EXPECT_EQ(model.brick->addLoad(&eightNodeFace, 1.0), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("a face of this element takes 8"), std::string::npos);
    EXPECT_TRUE(model.brick->getResistingForce() == F);
    model.brick->zeroLoad();

    for (int a = 0; a < 8; ++a) {
        Node* node = model.domain.getNode(101 + a);
        node->setNumColR(1);
        node->setR(0, 0, 1.0);
        node->setR(4, 0, 1.0);
        node->setR(3, 0, 1.0);  // a pressure entry in the influence vector is not used
    }
    Vector ground(1);
    ground(0) = g;
    ASSERT_EQ(model.brick->addInertiaLoadToUnbalance(ground), 0);
    F = model.brick->getResistingForce();
    for (int a = 0; a < 8; ++a)
        for (int d = 0; d < 7; ++d) {
            const double expected = d == 0 ? (1 - n) * c.rho_s * g : d == 4 ? n * c.rho_f * g : 0.0;
            EXPECT_NEAR(F(7 * a + d), expected, 1e-10 * c.rho_s * g) << a << ", " << d;
        }
}

// The exposed faces at a node carry their geometric tributary area (a quarter
// of the face) and outward normal; a zero normal is reported and adds
// nothing.
TYPED_TEST(UpUBrick, ExposedFacesHaveTheirGeometricAreasAndOutwardNormals) {
    using Brick = TypeParam;
    UpUModel<Brick> model(naturalCube);
    model.domain.formElementsSharedPerNode();
    const std::vector<double> faces = model.brick->getExposedSurfaceNormalsAndArea(101);
    const std::vector<double> expected = {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1};
    ASSERT_EQ(faces.size(), expected.size());
    for (size_t i = 0; i < faces.size(); ++i) EXPECT_NEAR(faces[i], expected[i], 1e-14);
    Vector normal(3);
    normal(0) = normal(1) = normal(2) = -2.0;
    EXPECT_EQ(model.brick->getSurafceArea(101, normal), 0.0);
    normal(0) = normal(1) = normal(2) = 2.0;
    EXPECT_NEAR(model.brick->getSurafceArea(101, normal), std::sqrt(3.0), 1e-14);
    testing::internal::CaptureStderr();
    EXPECT_EQ(model.brick->getSurafceArea(101, Vector(3)), 0.0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("contact normal vector is zero"), std::string::npos);
}

// The tangent: its solid block is the displacement brick's stiffness of the
// same rule, material and geometry (the solid stiffness tensor reads the
// same block); every other entry is KFluid's. The tangent is not declared
// symmetric: a solver for symmetric positive definite systems cannot take
// its negative pressure block.
TYPED_TEST(UpUBrick, TangentIsTheDisplacementStiffnessBesideKFluid) {
    using Brick = TypeParam;
    UpUModel<Brick> model(frustum);
    Domain plainDomain;
    ElasticIsotropic3DLT material(1, kE, kNu, kRho);
    std::array<int, 8> tags{};
    for (int a = 0; a < 8; ++a) {
        tags[a] = 201 + a;
        plainDomain.addNode(new Node(tags[a], 3, model.x[a][0], model.x[a][1], model.x[a][2]));
    }
    auto* plain = new DisplacementTwin<Brick>(1, tags, &material);
    plainDomain.addElement(plain);
    const Matrix Ku = plain->getTangentStiff();
    const Matrix K = model.brick->getTangentStiff();
    const Matrix KF = model.brick->getKFluid();
    const DTensor4 Kep = model.brick->getStiffnessTensorKep();
    const double scale = maxAbs(Ku);
    auto u = [](int a, int i) { return Brick::dof(a, BrickField::Displacement, i); };
    for (int a = 0; a < 8; ++a)
        for (int b = 0; b < 8; ++b)
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) {
                    EXPECT_NEAR(K(u(a, i), u(b, j)), Ku(3 * a + i, 3 * b + j), 1e-12 * scale);
                    EXPECT_NEAR(Kep(a, i, j, b), Ku(3 * a + i, 3 * b + j), 1e-12 * scale);
                }
    const int ndof = 8 * Brick::NDF;
    for (int r = 0; r < ndof; ++r)
        for (int col = 0; col < ndof; ++col)
            if (r % Brick::NDF >= 3 || col % Brick::NDF >= 3) {
                EXPECT_EQ(K(r, col), KF(r, col)) << r << ", " << col;
            }
    EXPECT_FALSE(model.brick->hasSymmetricTangent());
    EXPECT_TRUE(plain->hasSymmetricTangent());
}

// What the result writer reads: 18 values and 12 energy densities (zeros) per
// Gauss point, and element energies of the sizes of the other bricks.
TYPED_TEST(UpUBrick, OutputsHaveTheSizesTheResultWriterReads) {
    using Brick = TypeParam;
    UpUModel<Brick> model(frustum);
    EXPECT_EQ(model.brick->getGaussOutput().size(), 18u * Brick::NGP);
    const std::vector<float>& energy = model.brick->getEnergyDensityGPOutput();
    EXPECT_EQ(energy.size(), 12u * Brick::NGP);
    for (float e : energy) EXPECT_EQ(e, 0.0f);
    EXPECT_EQ(model.brick->getEnergyDensityElementOutput().size(), 12u);
    EXPECT_EQ(model.brick->getEnergyElementOutput().size(), 12u);
    EXPECT_EQ(model.brick->getGaussCoordinates().rowCount(), Brick::NGP);
    EXPECT_EQ(model.brick->getNumDOF(), 8 * Brick::NDF);
    // The size estimate: 155 bytes and 8 a Gauss point, the node tags, the
    // load vector and the three permeabilities, the four kept matrices (M,
    // C, KFluid, the elastic tangent) and the materials' own sizes.
    const int ndof = 8 * Brick::NDF;
    int materials = 0;
    for (int g = 0; g < Brick::NGP; ++g) materials += model.material.getObjectSize();
    EXPECT_EQ(model.brick->getObjectSize(),
              155 + 8 * Brick::NGP + 4 * 8 + 8 * (ndof + 3) + 8 * 4 * ndof * ndof + materials);
}

// A brick that stored its tangent, formed its mass, damping and fluid
// stiffness and carries a load comes back from its restart record in its own
// class with the same matrices, constants, material tag and forces.
TYPED_TEST(UpUBrick, RestartRecordRebuildsTheElementInItsOwnClass) {
    using Brick = TypeParam;
    Matrix K, M, C, KF;
    Vector P;
    const PorousMediumConstants c = soil();
    std::unique_ptr<Element> back;
    auto solid = [](const Point& x) { return Point{1e-4 * x[2], 0.0, -2e-4 * x[0]}; };
    auto pressure = [](const Point& x) { return 1e3 * x[2]; };
    auto fluid = [](const Point& x) { return Point{0.0, 3e-4 * x[1], 1e-4}; };
    {
        UpUModel<Brick> source(frustum, c);
        source.impose(&Node::setTrialDisp, solid, pressure, fluid);
        source.brick->setElasticMaterialStatus(0);
        source.brick->update();
        K = source.brick->getTangentStiff();
        M = source.brick->getMass();
        C = source.brick->getDamp();
        KF = source.brick->getKFluid();
        ID elements(1);
        elements(0) = 1;
        Vector g(3);
        g(2) = -9.81;
        ElementSelfWeight weight(1, elements, g);
        ASSERT_EQ(source.brick->addLoad(&weight, 1.0), 0);
        source.brick->commitState();
        P = source.brick->getResistingForce();
        back = restoredThroughFile(*source.brick, std::string("vesk_porous_brick_restart_") + Brick::ClassTraits::name);
    }
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getClassTag(), Brick::classTag);
    EXPECT_EQ(back->getElementName(), Brick::ClassTraits::name);
    EXPECT_EQ(back->getMaterialTag(), 1);  // from its first material
    EXPECT_EQ(back->getElasticMaterialStatus(), 1);
    EXPECT_TRUE(back->getTangentStiff() == K);
    EXPECT_TRUE(back->getMass() == M);
    EXPECT_TRUE(back->getDamp() == C);
    auto* restored = dynamic_cast<Brick*>(back.get());
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(restored->getKFluid() == KF);
    const PorousMediumConstants& r = restored->formulationParameters();
    EXPECT_EQ(r.porosity, c.porosity);
    EXPECT_EQ(r.alpha, c.alpha);
    EXPECT_EQ(r.rho_s, c.rho_s);
    EXPECT_EQ(r.rho_f, c.rho_f);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(r.k[i], c.k[i]);
    EXPECT_EQ(r.K_s, c.K_s);
    EXPECT_EQ(r.K_f, c.K_f);

    // On its nodes again (with the same committed state) it resists as
    // before.
    UpUModel<Brick> nodes(frustum, c);
    delete nodes.domain.removeElement(1);
    nodes.impose(&Node::setTrialDisp, solid, pressure, fluid);
    for (int a = 0; a < 8; ++a) nodes.domain.getNode(101 + a)->commitState();
    Element* added = back.release();
    ASSERT_TRUE(nodes.domain.addElement(added));
    const Vector& again = added->getResistingForce();
    for (int i = 0; i < 8 * Brick::NDF; ++i) EXPECT_NEAR(again(i), P(i), 1e-9 * P.Norm()) << i;
}

// Constants that make no element and nodes of another size are refused with
// messages that name the class, without ending the process. A negative
// permeability makes an element.
TYPED_TEST(UpUBrick, ZeroPermeabilityOrBulkModulusAndNodesOfTheWrongSizeAreRefused) {
    using Brick = TypeParam;
    // Named by the statement's type (8NodeBrick_upU of its Gauss orders).
    const std::string name = elementStatementType(Brick::ClassTraits::name);
    struct Case {
        void (*spoil)(PorousMediumConstants&);
        std::string message;
    };
    const Case cases[] = {
        {[](PorousMediumConstants& c) { c.k[1] = 0.0; }, name + ": the permeability (k_x, k_y or k_z) is zero\n"},
        {[](PorousMediumConstants& c) { c.k[2] = -0.0; }, "the permeability (k_x, k_y or k_z) is zero"},
        {[](PorousMediumConstants& c) { c.K_s = 0.0; }, name + ": the solid or the fluid bulk modulus is zero\n"},
        {[](PorousMediumConstants& c) { c.K_f = 0.0; }, "the solid or the fluid bulk modulus is zero"},
    };
    for (const Case& test : cases) {
        PorousMediumConstants c = soil();
        test.spoil(c);
        testing::internal::CaptureStderr();
        EXPECT_TRUE(Brick::constantsRefused(c));
        EXPECT_NE(testing::internal::GetCapturedStderr().find(test.message), std::string::npos) << test.message;
    }
    EXPECT_FALSE(Brick::constantsRefused(soil()));
    PorousMediumConstants negative = soil();
    negative.k[0] = -1e-8;
    EXPECT_FALSE(Brick::constantsRefused(negative));

    // Nodes of three or four DOFs: the brick reads seven at each node.
    for (const int dofs : {3, 4}) {
        Domain domain;
        ElasticIsotropic3DLT material(1, kE, kNu, kRho);
        std::array<int, 8> tags{};
        for (int a = 0; a < 8; ++a) {
            tags[a] = 101 + a;
            const auto& n = Hex8Shape::natural[a];
            domain.addNode(new Node(tags[a], a == 5 ? dofs : Brick::NDF, n[0], n[1], n[2]));
        }
        Brick brick(1, tags, &material, soil());
        testing::internal::CaptureStderr();
        EXPECT_EQ(brick.attachNodes(&domain), -1);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("Error: (add element type " + name + ") Element 1: node 106 has " + std::to_string(dofs) +
                           " DOFs, where the element needs " + std::to_string(Brick::NDF) + " at each node"),
                  std::string::npos)
            << err;
        EXPECT_FALSE(brick.isAttached());
    }
}

// Points 2 and 5 refuse their strains: every point still receives its
// increment, each refusal is reported with its point and location, in point
// order, and update fails.
TEST(UpUBrickUpdate, RefusingPointsAreReportedEachAndTheOthersStillUpdated) {
    RefusalLog log;
    log.refusing = {2, 5};
    RefusingAtPoints prototype(&log, -1, kE, kNu);
    log.copies = 0;
    UpUModel<EightNodeBrick_upU> model(unitCube, soil(), &prototype);
    ASSERT_EQ(log.copies, 8);
    testing::internal::CaptureStderr();
    EXPECT_EQ(model.brick->update(), -1);
    const std::string err = testing::internal::GetCapturedStderr();
    for (int g = 0; g < 8; ++g) EXPECT_EQ(log.calls[g], 1) << g;
    const std::string line = "8NodeBrick_upU element 1: the update failed at Gauss Point # ";
    const size_t second = err.find(line + "2 located @ ( ");
    const size_t fifth = err.find(line + "5 located @ ( ");
    EXPECT_NE(second, std::string::npos) << err;
    EXPECT_NE(fifth, std::string::npos) << err;
    EXPECT_LT(second, fifth);
}
