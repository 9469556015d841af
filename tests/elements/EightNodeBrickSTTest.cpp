// The single-precision eight-node brick: the brick template in float
// arithmetic on the single-precision elastic material. Its numbers are the
// double brick's to single precision on elements of several shapes, and
// meet what mechanics fixes on their own: the patch test, the total force of
// a face pressure and of self-weight, the strain energy and the work of the
// external forces over a step.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "BrickModel.h"
#include "FormedInTurn.h"
#include "../domain/record_checks.h"
#include "RestartChannels.h"
#include "domain/BrickSurfaceLoad.h"
#include "domain/ElementSelfWeight.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/Serialization_Channel.h"
#include "elements/bricks/EightNodeBrick.h"
#include "elements/bricks/EightNodeBrickST.h"

namespace {

using Field = std::array<double, 3>;
using FloatModel = BrickModel<EightNodeBrickOrderTwoST>;
using DoubleModel = BrickModel<EightNodeBrickOrderTwo>;

// Single precision keeps about seven digits; a 24x24 result summed over
// eight points keeps six of its largest entry.
constexpr double kSingle = 2e-6;
// Strains come from float displacement increments: a rigid part of the
// displacement thirty times the strain times the element's size (the fields
// below) costs the strain another decimal.
constexpr double kSingleStrain = 1e-5;

// Shapes: each node a at the image of its natural coordinates.
template <class Map>
Coords8 mapped(Map map) {
    Coords8 x{};
    for (int a = 0; a < 8; ++a) x[a] = map(Hex8Shape::natural[a][0], Hex8Shape::natural[a][1], Hex8Shape::natural[a][2]);
    return x;
}
Coords8 parallelepiped() {
    return mapped([](double r, double s, double t) {
        return std::array<double, 3>{4.0 + 2.0 * r + 0.3 * s + 0.2 * t, -2.0 + 0.1 * r + 1.5 * s - 0.3 * t,
                                     1.0 + 0.2 * r + 0.25 * s + 1.2 * t};
    });
}
// Every corner moved off the cube by its own amount: no face is plane.
Coords8 warped() {
    const double offset[8][3] = {{0.1, -0.05, 0.2},  {-0.15, 0.1, 0.05}, {0.05, 0.2, -0.1}, {-0.1, -0.1, 0.15},
                                 {0.2, 0.05, -0.05}, {0.0, -0.15, 0.1},  {-0.05, 0.1, 0.0}, {0.15, 0.0, -0.2}};
    Coords8 x = naturalCube();
    for (int a = 0; a < 8; ++a)
        for (int k = 0; k < 3; ++k) x[a][k] += offset[a][k];
    return x;
}
Coords8 slender() {
    return mapped([](double r, double s, double t) { return std::array<double, 3>{5.0 * r, 0.5 * s, 0.25 * t}; });
}
// The sheared frustum 10 km from the origin: float coordinates there would
// lose the element's size to rounding; its geometry must not.
Coords8 farFrustum() {
    Coords8 x = shearedFrustum();
    for (auto& node : x) {
        node[0] += 1.0e4;
        node[1] -= 2.0e4;
        node[2] += 5.0e3;
    }
    return x;
}

struct Shape {
    const char* name;
    Coords8 (*coordinates)();
};
const Shape kShapes[] = {{"natural cube", naturalCube}, {"parallelepiped", parallelepiped},
                         {"sheared frustum", shearedFrustum}, {"warped", warped},
                         {"slender", slender}, {"far from the origin", farFrustum}};

// A displacement whose strain varies over the element: the linear patch
// field plus a quadratic part, measured from the element's first node.
Field curvedField(const Vector& origin, double x, double y, double z) {
    x -= origin(0), y -= origin(1), z -= origin(2);
    Field u = linear_patch::displacement(x, y, z);
    u[0] += 2e-4 * x * y;
    u[1] -= 3e-4 * y * z;
    u[2] += 1e-4 * z * x;
    return u;
}

const double kLambda = BrickModel<>::E * BrickModel<>::nu / ((1 + BrickModel<>::nu) * (1 - 2 * BrickModel<>::nu));
const double kG = BrickModel<>::E / (2 * (1 + BrickModel<>::nu));

}  // namespace

// Stiffness, mass, internal forces and Gauss-point stresses against the
// double-precision brick of the same geometry, material and displacements.
TEST(EightNodeBrickST, EqualsTheDoubleBrickToSinglePrecisionOnEachShape) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        FloatModel f(shape.coordinates());
        DoubleModel d(shape.coordinates());
        const Vector origin = d.domain.getNode(101)->getCrds();
        auto u = [&](double x, double y, double z) { return curvedField(origin, x, y, z); };
        f.impose(u);
        d.impose(u);
        ASSERT_EQ(f.brick->update(), 0);
        ASSERT_EQ(d.brick->update(), 0);

        const Matrix Kd = d.brick->getTangentStiff();
        const Matrix& Kf = f.brick->getTangentStiff();
        Matrix difference = Kf;
        difference.addMatrix(1.0, Kd, -1.0);
        EXPECT_LT(maxAbs(difference), kSingle * maxAbs(Kd));
        for (int i = 0; i < 24; ++i)
            for (int j = 0; j < i; ++j) ASSERT_EQ(Kf(i, j), Kf(j, i));

        const Matrix& Md = d.brick->getMass();
        difference = f.brick->getMass();
        difference.addMatrix(1.0, Md, -1.0);
        EXPECT_LT(maxAbs(difference), kSingle * maxAbs(Md));

        const Vector Pd = d.brick->getResistingForce();
        Vector Pdiff = f.brick->getResistingForce();
        Pdiff.addVector(1.0, Pd, -1.0);
        EXPECT_LT(maxAbs(Pdiff), kSingleStrain * maxAbs(Pd));

        std::unique_ptr<Vector> sf(f.brick->getStress()), sd(d.brick->getStress());
        Vector sdiff = *sf;
        sdiff.addVector(1.0, *sd, -1.0);
        EXPECT_LT(maxAbs(sdiff), kSingleStrain * maxAbs(*sd));
    }
}

// A linear displacement gives its constant strain and Hooke's stress at every
// Gauss point of a brick that is not a parallelepiped; the internal forces
// are K u and in equilibrium.
TEST(EightNodeBrickST, PatchTest) {
    FloatModel m(shearedFrustum());
    auto u = [](double x, double y, double z) { return linear_patch::displacement(x, y, z); };
    m.impose(u);
    ASSERT_EQ(m.brick->update(), 0);
    const std::vector<float>& out = m.brick->getGaussOutput();
    ASSERT_EQ(out.size(), 144u);
    const int row[6] = {0, 1, 2, 0, 0, 1}, column[6] = {0, 1, 2, 1, 2, 2};
    const double strainScale = 1e-3, stressScale = BrickModel<>::E * 1e-3;
    for (int g = 0; g < 8; ++g)
        for (int c = 0; c < 6; ++c) {
            EXPECT_NEAR(out[18 * g + c], linear_patch::strain(row[c], column[c]), kSingle * strainScale);
            EXPECT_EQ(out[18 * g + 6 + c], 0.0f);
            EXPECT_NEAR(out[18 * g + 12 + c], linear_patch::stress(row[c], column[c], BrickModel<>::E, BrickModel<>::nu),
                        kSingle * stressScale)
                << "point " << g << " component " << c;
        }
    const Vector f = m.brick->getResistingForce();
    const Vector Ku = m.brick->getTangentStiff() * nodalVector(m, u);
    double sum[3] = {0, 0, 0};
    for (int i = 0; i < 24; ++i) {
        EXPECT_NEAR(f(i), Ku(i), kSingle * maxAbs(Ku));
        sum[i % 3] += f(i);
    }
    for (double s : sum) EXPECT_NEAR(s, 0.0, kSingle * maxAbs(f));
}

// A uniform pressure on each face of the frustum: the nodal forces add up to
// p times the face's vector area (half the cross product of its diagonals),
// outward, with the load factor; nodes off the face get nothing. A pressure
// varying over the face gives the double brick's forces.
TEST(EightNodeBrickST, FacePressureGivesTheFacesTotalForce) {
    FloatModel m(shearedFrustum());
    DoubleModel d(shearedFrustum());
    const Coords8 x = shearedFrustum();
    const double p = 2.5e3, factor = 0.4;
    ID elements(1);
    elements(0) = 1;
    for (int face = 0; face < 6; ++face) {
        const int* n = Hex8Shape::faceNode[face];
        BrickSurfaceLoad uniform(1, elements, 101 + n[0], 101 + n[1], 101 + n[2], 101 + n[3], p, p, p, p);
        m.brick->zeroLoad();
        ASSERT_EQ(m.brick->addLoad(&uniform, factor), 0);
        const Vector Q = m.brick->getResistingForce() * -1.0;  // the brick is at rest
        double area[3], total[3] = {0, 0, 0};
        for (int k = 0; k < 3; ++k) {
            const int k1 = (k + 1) % 3, k2 = (k + 2) % 3;
            const double d1[3] = {x[n[2]][0] - x[n[0]][0], x[n[2]][1] - x[n[0]][1], x[n[2]][2] - x[n[0]][2]};
            const double d2[3] = {x[n[3]][0] - x[n[1]][0], x[n[3]][1] - x[n[1]][1], x[n[3]][2] - x[n[1]][2]};
            area[k] = 0.5 * (d1[k1] * d2[k2] - d1[k2] * d2[k1]);
        }
        for (int a = 0; a < 8; ++a)
            for (int k = 0; k < 3; ++k) {
                total[k] += Q(3 * a + k);
                if (std::find(n, n + 4, a) == n + 4) {
                    EXPECT_EQ(Q(3 * a + k), 0.0);
                }
            }
        double outward = 0.0;
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(total[k], factor * p * area[k], 1e-12 * p * 8.0) << "face " << face;
            outward += area[k] * (x[n[0]][k] - 0.125 * (x[0][k] + x[1][k] + x[2][k] + x[3][k] + x[4][k] + x[5][k] +
                                                          x[6][k] + x[7][k]));
        }
        EXPECT_GT(outward, 0.0);

        BrickSurfaceLoad varying(1, elements, 101 + n[0], 101 + n[1], 101 + n[2], 101 + n[3], p, 2 * p, -p, 0.5 * p);
        m.brick->zeroLoad();
        d.brick->zeroLoad();
        ASSERT_EQ(m.brick->addLoad(&varying, factor), 0);
        ASSERT_EQ(d.brick->addLoad(&varying, factor), 0);
        const Vector Pd = d.brick->getResistingForce();
        Vector difference = m.brick->getResistingForce();
        difference.addVector(1.0, Pd, -1.0);
        EXPECT_LT(maxAbs(difference), 1e-12 * maxAbs(Pd));
    }
}

// Self-weight: the body forces add up to the element's weight along the
// acceleration.
TEST(EightNodeBrickST, SelfWeightAddsUpToTheElementsWeight) {
    FloatModel m(shearedFrustum());
    const double g[3] = {1.0, 0.0, -9.81};
    ASSERT_EQ(addSelfWeight(*m.brick, g[0], g[1], g[2], 0.5), 0);
    const Vector Q = m.brick->getResistingForce() * -1.0;
    double total[3] = {0, 0, 0};
    for (int i = 0; i < 24; ++i) total[i % 3] += Q(i);
    const double mass = BrickModel<>::rho * kFrustumVolume;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(total[k], 0.5 * mass * g[k], kSingle * mass * 9.81);
}

// A brick flattened into a plane has a singular Jacobian: reported when it
// joins the domain and at every request, and never integrated (update fails,
// the stiffness stays zero), instead of an inverse made up of ones.
TEST(EightNodeBrickST, SingularJacobianIsAnError) {
    Coords8 flat = naturalCube();
    for (auto& node : flat) node[2] = 0.0;
    testing::internal::CaptureStderr();
    FloatModel m(flat);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "8NodeBrickST element 1: singular Jacobian at Gauss point # 0"),
              std::string::npos);
    m.impose([](double x, double y, double z) { return linear_patch::displacement(x, y, z); });
    testing::internal::CaptureStderr();
    EXPECT_EQ(m.brick->update(), -1);
    const Matrix& K = m.brick->getTangentStiff();
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "8NodeBrickST element 1 (update): singular Jacobian at Gauss point # 0"),
              std::string::npos);
    EXPECT_EQ(maxAbs(K), 0.0);
    std::ostringstream check;
    m.brick->CheckMesh(check);
    EXPECT_NE(check.str().find("ERROR!!! Element number (1): has negative Jacobian determinant!"), std::string::npos);
}

// Energies of two elastic steps from rest: at each Gauss point the strain
// energy density of a step is its average stress times its strain increment,
// so after the first step it is 1/2 sigma : eps; the work of the external
// forces over a step is the step's displacement increment times the forces
// of the average stress, 1/2 u.K u after the first step and 1/2 (K u1 +
// K u2).(u2 - u1) after the second; 12 values a Gauss point, the last four 0.
// (On a parallelepiped, whose det J is constant, the element's strain energy
// output, the mean density times the volume, is the integral too.)
TEST(EightNodeBrickST, StrainEnergyAndExternalWorkOfTwoSteps) {
    FloatModel m(parallelepiped());
    const Vector origin = m.domain.getNode(101)->getCrds();
    auto u1 = [&](double x, double y, double z) { return curvedField(origin, x, y, z); };
    auto u2 = [&](double x, double y, double z) {
        Field v = curvedField(origin, x, y, z);
        for (double& c : v) c *= -0.5;
        v[1] += 3e-4 * (x - origin(0));
        return v;
    };
    // The stiffness of the double brick: an independent K for the work.
    DoubleModel d(parallelepiped());
    const Matrix K = d.brick->getTangentStiff();
    const Vector a = nodalVector(m, u1), b = nodalVector(m, u2);
    const double work1 = 0.5 * (a ^ (K * a));
    Vector step = b;
    step.addVector(1.0, a, -1.0);
    Vector forces = K * a;
    forces.addVector(1.0, K * b, 1.0);
    const double work2 = 0.5 * (forces ^ step);

    const float totalBefore = m.brick->getEnergyTotalOutput()[5];
    m.impose(u1);
    m.brick->update();
    m.brick->update();  // iterations count once
    m.brick->commitState();
    const std::vector<float> gp = m.brick->getEnergyDensityGPOutput();
    ASSERT_EQ(gp.size(), 96u);
    for (int g = 0; g < 8; ++g) {
        const NDMaterialST& mat = m.brick->pointMaterial(g);
        double density = 0.0;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) density += 0.5 * double(mat.getStressTensor()(i, j)) * mat.getStrainTensor()(i, j);
        EXPECT_NEAR(gp[12 * g + 2], density, 1e-5 * density) << "point " << g;
        EXPECT_NEAR(gp[12 * g + 3], density, 1e-5 * density);
        for (int j = 8; j < 12; ++j) EXPECT_EQ(gp[12 * g + j], 0.0f);
    }
    m.brick->getEnergyDensityElementOutput();
    std::vector<float> element = m.brick->getEnergyElementOutput();
    EXPECT_NEAR(element[2], work1, 1e-5 * work1);  // the strain energy is the work done
    EXPECT_NEAR(element[10], work1, 1e-5 * work1);
    EXPECT_NEAR(element[11], work1, 1e-5 * work1);
    m.brick->energiesWritten();  // written: the increments count from here

    // Node displacements are measured from the start: the increment of the
    // second step is u2 - u1.
    for (int n = 0; n < 8; ++n) m.domain.getNode(101 + n)->commitState();
    m.impose(u2);
    m.brick->update();
    m.brick->commitState();
    m.brick->getEnergyDensityGPOutput();
    m.brick->getEnergyDensityElementOutput();
    element = m.brick->getEnergyElementOutput();
    EXPECT_NEAR(element[10], work2, 1e-5 * std::fabs(work1));
    EXPECT_NEAR(element[11], work1 + work2, 1e-5 * std::fabs(work1));
    EXPECT_NEAR(m.brick->getEnergyTotalOutput()[5] - totalBefore, work1 + work2, 1e-4 * std::fabs(work1));
}

// The inertia forces enter the work with the step's mean accelerations: a
// rigid translation d under an acceleration that grows from 0 to alpha over
// the step does the work d (alpha / 2) times the element's mass; a brick
// without mass does none.
TEST(EightNodeBrickST, ExternalWorkOfARigidMotionIsThatOfItsMeanInertiaForce) {
    const Field d{1e-3, -2e-3, 5e-4}, alpha{2.0, 0.5, -1.0};
    for (double density : {BrickModel<>::rho, 0.0}) {
        FloatModel m(shearedFrustum(), density);
        for (int a = 0; a < 8; ++a) {
            Vector acc(3);
            for (int k = 0; k < 3; ++k) acc(k) = alpha[k];
            m.domain.getNode(101 + a)->setTrialAccel(acc);
        }
        m.impose([&](double, double, double) { return d; });
        m.brick->update();
        m.domain.commit();  // the nodes, then the brick
        const double expected = density * kFrustumVolume * 0.5 * (d[0] * alpha[0] + d[1] * alpha[1] + d[2] * alpha[2]);
        const std::vector<float>& element = m.brick->getEnergyElementOutput();
        EXPECT_NEAR(element[10], expected, 1e-5 * BrickModel<>::rho * kFrustumVolume * 2e-3) << "density " << density;
        EXPECT_NEAR(element[2], 0.0, 1e-9);  // no strain
    }
}

// Saved and read back through the object broker, an elastic brick that has
// stored its stiffness, formed its mass, carries a load and has energies
// comes back in its own class on single-precision materials, and its running
// sums go on from the sent values.
TEST(EightNodeBrickST, RestartRecordRoundTrips) {
    Matrix K, M;
    Vector P;
    std::vector<float> energies;
    std::unique_ptr<Element> back;
    {
        FloatModel source(warped());
        source.impose([](double x, double y, double z) { return linear_patch::displacement(x, y, z); });
        source.brick->setElasticMaterialStatus(0);
        source.brick->update();
        K = source.brick->getTangentStiff();
        M = source.brick->getMass();
        ASSERT_EQ(addSelfWeight(*source.brick, 0.0, 0.0, -9.81), 0);
        source.brick->commitState();
        energies = source.brick->getEnergyElementOutput();
        P = source.brick->getResistingForce();
        back = restoredThroughFile(*source.brick, "vesk_brick_st_restart_");
    }
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getClassTag(), 128);
    EXPECT_EQ(back->getElementName(), "EightNodeBrickOrderTwoST");
    EXPECT_EQ(back->getMaterialTag(), 1);
    EXPECT_EQ(back->getElasticMaterialStatus(), 1);
    EXPECT_TRUE(back->getTangentStiff() == K);
    EXPECT_TRUE(back->getMass() == M);
    auto* brick = dynamic_cast<EightNodeBrickOrderTwoST*>(back.get());
    ASSERT_NE(brick, nullptr);
    EXPECT_EQ(brick->pointMaterial(3).getClassTag(), 69991);

    Domain domain;
    const Coords8 x = warped();
    for (int a = 0; a < 8; ++a) domain.addNode(new Node(101 + a, 3, x[a][0], x[a][1], x[a][2]));
    ASSERT_TRUE(domain.addElement(back.release()));
    const Vector& restored = brick->getResistingForce();
    for (int i = 0; i < 24; ++i) EXPECT_EQ(restored(i), P(i));
    // A step without motion adds no work and no strain energy: the running
    // sums are the sent ones.
    brick->update();
    brick->commitState();
    const std::vector<float>& after = brick->getEnergyElementOutput();
    EXPECT_EQ(after[3], energies[3]);
    EXPECT_EQ(after[11], energies[11]);
    EXPECT_GT(after[11], 0.0f);
}

// The single-precision brick applies a surface pressure with its pattern's
// factor, also once the model runs a solid-fluid interaction.
TEST(EightNodeBrickST, SurfacePressureKeepsTheLoadFactorUnderSolidFluidInteraction) {
    FloatModel m(naturalCube());
    m.domain.setSolidFluidInteraction();
    ID elements(1);
    elements(0) = 1;
    BrickSurfaceLoad load(1, elements, 102, 103, 104, 101, 1.0, 1.0, 1.0, 1.0);
    ASSERT_EQ(m.brick->addLoad(&load, 0.25), 0);
    EXPECT_NEAR(-m.brick->getResistingForce()(2), 0.25, 1e-14);  // node 0, z
}

// Two single-precision bricks of different shapes and states formed in turn
// with one work give what each gives alone (their tangent is formed in float
// work storage before it reaches the caller's matrix).
TEST(EightNodeBrickST, TwoBricksFormedInTurnGiveWhatEachGivesAlone) {
    FloatModel a(shearedFrustum()), b(warped());
    a.impose([](double x, double y, double z) { return Field{1e-3 * x + 2e-4 * z, -5e-4 * y, 3e-4 * x}; });
    b.impose([](double x, double y, double z) { return Field{-2e-4 * y, 4e-4 * z, 1e-3 * z + 1e-4 * x}; });
    ASSERT_EQ(a.brick->update(), 0);
    ASSERT_EQ(b.brick->update(), 0);
    formed_in_turn::expectFormedInTurnAsAlone(*a.brick, *b.brick);
}

// The record of a single-precision brick that stored its stiffness and
// formed its mass, read into an empty brick of its class, writes the same
// bytes again; cut short after any item, it is refused by a brick of another
// shape and density, which keeps what it had.
TEST(EightNodeBrickST, RecordReadWholeWritesTheSameBytesAndCutShortChangesNothing) {
    FloatModel writer(shearedFrustum()), reader(warped(), 2.0 * FloatModel::rho);
    writer.impose([](double x, double y, double z) { return Field{1e-3 * x + 2e-4 * z, -5e-4 * y, 3e-4 * x}; });
    writer.brick->setElasticMaterialStatus(0);
    ASSERT_EQ(writer.brick->update(), 0);
    writer.brick->getTangentStiff();
    writer.brick->getMass();
    ASSERT_EQ(writer.brick->commitState(), 0);
    std::unique_ptr<Element> fresh(the_serialize_broker.getNewElement(writer.brick->getClassTag()));
    ASSERT_NE(fresh, nullptr);
    record_checks::expectRecordHolds<Element>(*writer.brick, *fresh, *reader.brick, "EightNodeBrickOrderTwoST");
}

// The printout: the class's head, then each Gauss point's stress row by
// row, each value followed by a blank.
TEST(EightNodeBrickST, PrintoutHeadAndStresses) {
    FloatModel m(naturalCube());
    m.impose([](double x, double, double) { return Field{1e-3 * x, 0.0, 0.0}; });
    m.brick->update();
    testing::internal::CaptureStdout();
    m.brick->Print(std::cout, 0);
    const std::string text = testing::internal::GetCapturedStdout();
    EXPECT_EQ(text.rfind("EightNodeBrickOrderTwoST:: LTensor-based 8 node brick.\n\nElement tag: 1\n", 0), 0u);
    const std::string head = "   GP # 0: (";
    const std::size_t at = text.find("        State of stress \n", text.find(head));
    ASSERT_NE(at, std::string::npos) << text;
    std::istringstream rows(text.substr(at + 25));
    const double expected[3][3] = {{(kLambda + 2 * kG) * 1e-3, 0, 0}, {0, kLambda * 1e-3, 0}, {0, 0, kLambda * 1e-3}};
    for (int i = 0; i < 3; ++i) {
        std::string row;
        std::getline(rows, row);
        ASSERT_EQ(row.back(), ' ') << row;
        std::istringstream values(row);
        for (int j = 0; j < 3; ++j) {
            double v = 0.0;
            values >> v;
            EXPECT_NEAR(v, expected[i][j], kSingle * (kLambda + 2 * kG) * 1e-3) << row;
        }
    }
}
