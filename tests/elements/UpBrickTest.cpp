// The eight-node u-p bricks (three solid displacements and the pore pressure
// at every node), one table over their seven classes. The pore-pressure
// integrals of the unit cube are products of one-dimensional integrals of the
// linear functions x and 1 - x over [0, 1]:
//   int n n = 1/3 (same function) or 1/6 (the other),
//   int n' n' = +1 or -1,  int n' = +-1,  int n = 1/2,
// so Ms(a, b) = m_x m_y m_z, Q(a, i, b) = (sigma_ai / 2) times the m of the two
// other directions, H(a, b) = sum_i k_i s_i times the m of the two others;
// every Gauss rule from two points on integrates them exactly, and the blocks
// must sit where the DOF layout says. What every u-p class passes (the solid
// block, exposed faces, outputs, restart) is the table of
// UpBrickClassesTest.h.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "domain/BrickSurfaceLoad.h"
#include "domain/Domain.h"
#include "domain/ElementSelfWeight.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/Node.h"
#include "domain/Serialization_Channel.h"
#include "elements/bricks/EightNodeBrickUp.h"
#include "materials/nd/ElasticIsotropic3DLT.h"

namespace {

using Point = std::array<double, 3>;
using Map = Point (*)(double r, double s, double t);

Point naturalCube(double r, double s, double t) { return {r, s, t}; }
Point unitCube(double r, double s, double t) { return {(1 + r) / 2, (1 + s) / 2, (1 + t) / 2}; }
constexpr double kE = 2.0e7, kNu = 0.25, kRho = 1800.0;

PorousMediumConstants soil(double alpha = 0.9, double porosity = 0.4) {
    PorousMediumConstants c;
    c.porosity = porosity;
    c.alpha = alpha;
    c.rho_s = 2650.0;
    c.rho_f = 1000.0;
    c.k[0] = 2.0e-8;
    c.k[1] = 3.0e-8;
    c.k[2] = 5.0e-8;
    c.K_s = 3.6e10;
    c.K_f = 2.2e9;
    return c;
}

// One brick of class Brick on nodes of four DOFs (tags 101 up) in a domain of
// its own.
template <class Brick>
struct UpModel {
    explicit UpModel(Map map, const PorousMediumConstants& c = soil()) : material(1, kE, kNu, kRho), constants(c) {
        std::array<int, 8> tags{};
        for (int a = 0; a < 8; ++a) {
            tags[a] = 101 + a;
            const auto& n = Hex8Shape::natural[a];
            x[a] = map(n[0], n[1], n[2]);
            domain.addNode(new Node(tags[a], 4, x[a][0], x[a][1], x[a][2]));
        }
        brick = new Brick(1, tags, &material, c);
        domain.addElement(brick);
    }

    // Trial displacements and pressures of every node: u(x), p(x).
    template <class U, class P>
    void impose(U u, P p) {
        for (int a = 0; a < 8; ++a) {
            Vector d(4);
            const Point value = u(x[a]);
            for (int k = 0; k < 3; ++k) d(k) = value[k];
            d(3) = p(x[a]);
            domain.getNode(101 + a)->setTrialDisp(d);
        }
    }

    Domain domain;
    ElasticIsotropic3DLT material;
    PorousMediumConstants constants;
    std::array<Point, 8> x{};
    Brick* brick = nullptr;
};

constexpr int u(int a, int i) { return 4 * a + i; }
constexpr int p(int a) { return 4 * a + 3; }
int sigma(int a, int i) { return static_cast<int>(Hex8Shape::natural[a][i]); }

// The one-dimensional integrals over [0, 1] of the unit cube.
double m1(int a, int b, int i) { return sigma(a, i) == sigma(b, i) ? 1.0 / 3.0 : 1.0 / 6.0; }
double s1(int a, int b, int i) { return sigma(a, i) == sigma(b, i) ? 1.0 : -1.0; }

double cubeMs(int a, int b) { return m1(a, b, 0) * m1(a, b, 1) * m1(a, b, 2); }
double cubeQ(int a, int i, int b) { return sigma(a, i) / 2.0 * m1(a, b, (i + 1) % 3) * m1(a, b, (i + 2) % 3); }
double cubeH(int a, int b, const double (&k)[3]) {
    double h = 0.0;
    for (int i = 0; i < 3; ++i) h += k[i] * s1(a, b, i) * m1(a, b, (i + 1) % 3) * m1(a, b, (i + 2) % 3);
    return h;
}

}  // namespace

template <class Brick>
class UpBrick : public testing::Test {};

class UpBrickNames {
public:
    template <class Brick>
    static std::string GetName(int) {
        return Brick::ClassTraits::name;
    }
};

using UpBrickClasses =
    testing::Types<EightNodeBrick_up, EightNodeBrickOrderOne_up, EightNodeBrickOrderTwo_up, EightNodeBrickOrderThree_up,
                   EightNodeBrickOrderFour_up, EightNodeBrickOrderFive_up, EightNodeBrickOrderSix_up>;
TYPED_TEST_SUITE(UpBrick, UpBrickClasses, UpBrickNames);

// The three integrals of the unit cube, and M, C and KFluid made of them with
// the material constants, each block where the layout puts it and every
// other entry zero. The one-point rule has its own values: at the centre
// every N is 1/8 and dN_a/dx_i is sigma_ai / 4, with weight 1.
TYPED_TEST(UpBrick, UnitCubeIntegralsAndTheMatricesMadeOfThem) {
    using Brick = TypeParam;
    const PorousMediumConstants c = soil();
    UpModel<Brick> model(unitCube, c);
    Brick& brick = *model.brick;
    const bool onePoint = Brick::NGP == 1;
    auto Ms = [&](int a, int b) { return onePoint ? 1.0 / 64 : cubeMs(a, b); };
    auto Q = [&](int a, int i, int b) { return onePoint ? sigma(a, i) / 32.0 : cubeQ(a, i, b); };
    auto H = [&](int a, int b) {
        if (!onePoint) return cubeH(a, b, c.k);
        double h = 0.0;
        for (int i = 0; i < 3; ++i) h += c.k[i] * sigma(a, i) * sigma(b, i) / 16.0;
        return h;
    };
    const DTensor2 TMs = brick.getMassTensorMs();
    const DTensor3 TQ = brick.getStiffnessTensorQ();
    const DTensor2 TH = brick.getStiffnessTensorH();
    double volume = 0.0;
    for (int a = 0; a < 8; ++a)
        for (int b = 0; b < 8; ++b) {
            volume += TMs(a, b);
            EXPECT_NEAR(TMs(a, b), Ms(a, b), 1e-14) << a << ", " << b;
            EXPECT_NEAR(TH(a, b), H(a, b), 1e-14 * c.k[2]) << a << ", " << b;
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(TQ(a, i, b), Q(a, i, b), 1e-14) << a << ", " << i << ", " << b;
        }
    EXPECT_NEAR(volume, 1.0, 1e-14);

    const double rho = (1 - c.porosity) * c.rho_s + c.porosity * c.rho_f;
    const double S = (c.alpha - c.porosity) / c.K_s + c.porosity / c.K_f;
    const Matrix M = brick.getMass(), C = brick.getDamp(), KF = brick.getKFluid();
    Matrix expectedM(32, 32), expectedC(32, 32), expectedKF(32, 32);
    for (int a = 0; a < 8; ++a)
        for (int b = 0; b < 8; ++b) {
            for (int i = 0; i < 3; ++i) {
                expectedM(u(a, i), u(b, i)) = rho * Ms(a, b);
                expectedC(p(a), u(b, i)) = c.alpha * Q(b, i, a);
                expectedKF(u(a, i), p(b)) = -c.alpha * Q(a, i, b);
            }
            expectedC(p(a), p(b)) = S * Ms(a, b);
            expectedKF(p(a), p(b)) = H(a, b);
        }
    for (int r = 0; r < 32; ++r)
        for (int col = 0; col < 32; ++col) {
            EXPECT_NEAR(M(r, col), expectedM(r, col), 1e-14 * rho) << r << ", " << col;
            EXPECT_NEAR(C(r, col), expectedC(r, col), 1e-14) << r << ", " << col;
            EXPECT_NEAR(KF(r, col), expectedKF(r, col), 1e-14) << r << ", " << col;
        }
    // The coupling blocks are transposes of each other with opposite signs:
    // alpha times the skeleton's volume change is the pore volume's.
    for (int a = 0; a < 8; ++a)
        for (int b = 0; b < 8; ++b)
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(C(p(b), u(a, i)), -KF(u(a, i), p(b)), 1e-15);
}

// With no strain and no load, nodal pressures alone give -alpha Q p on the
// solid and H p on the fluid. A uniform pressure drives no flow, and pushes
// node 0 of the unit cube (on the faces x = 1, y = 1, z = 1) by alpha p0 / 4
// outwards in each direction: minus that as resisting force. With zero
// velocities and accelerations the force with inertia is the same.
TYPED_TEST(UpBrick, NodalPressuresGiveTheCouplingAndSeepageForces) {
    using Brick = TypeParam;
    const PorousMediumConstants c = soil();
    UpModel<Brick> model(unitCube, c);
    const double p0 = 5.0e4;
    model.impose([](const Point&) { return Point{0, 0, 0}; }, [&](const Point&) { return p0; });
    const Vector P = model.brick->getResistingForce();
    for (int a = 0; a < 8; ++a) {
        EXPECT_NEAR(P(p(a)), 0.0, 1e-14 * p0 * c.k[2]);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(P(u(a, i)), -c.alpha * p0 * sigma(a, i) / 4.0, 1e-10 * p0);
    }
    EXPECT_TRUE(model.brick->getResistingForceIncInertia() == P);

    // A pressure falling linearly with z: the flow k_z dp/dz leaves through
    // the top nodes and enters through the bottom ones, a quarter at each.
    const double gradient = -2.0e4;
    model.impose([](const Point&) { return Point{0, 0, 0}; }, [&](const Point& x) { return gradient * x[2]; });
    const Vector& flow = model.brick->getResistingForce();
    for (int a = 0; a < 8; ++a) EXPECT_NEAR(flow(p(a)), sigma(a, 2) * c.k[2] * gradient / 4.0, 1e-12);
}

// Self-weight on the cube of side 2 (det J = 1): the mixture's weight on the
// solid DOFs, rho g per node, and on the pressure DOFs the flow that gravity
// drives through the fluid, -rho_f k_z g at the top nodes and +rho_f k_z g at
// the bottom ones (Darcy's law with the fluid's weight). A uniform face
// pressure p is a total traction and acts whole on the displacement rows,
// which balance the whole mixture: p per node of the face of area 4, whatever
// alpha - n is; the pressure DOFs take nothing.
TYPED_TEST(UpBrick, SelfWeightAndFacePressure) {
    using Brick = TypeParam;
    const PorousMediumConstants c = soil();
    UpModel<Brick> model(naturalCube, c);
    ID elements(1);
    elements(0) = 1;
    const double g = 9.81;
    Vector acceleration(3);
    acceleration(2) = -g;
    ElementSelfWeight weight(1, elements, acceleration);
    ASSERT_EQ(model.brick->addLoad(&weight, 1.0), 0);
    const double rho = (1 - c.porosity) * c.rho_s + c.porosity * c.rho_f;
    // Q holds the load; the resisting force is minus it.
    Vector F = model.brick->getResistingForce();
    for (int a = 0; a < 8; ++a) {
        EXPECT_NEAR(-F(u(a, 2)), -rho * g, 1e-10 * rho * g);
        EXPECT_NEAR(F(u(a, 0)), 0.0, 1e-10);
        EXPECT_NEAR(-F(p(a)), -sigma(a, 2) * c.rho_f * c.k[2] * g, 1e-15);
    }
    model.brick->zeroLoad();
    const double pressure = 3.0e4;
    BrickSurfaceLoad face(1, elements, 101, 104, 108, 105, pressure, pressure, pressure, pressure);
    ASSERT_EQ(model.brick->addLoad(&face, 1.0), 0);
    F = model.brick->getResistingForce();
    for (int a = 0; a < 8; ++a)
        for (int i = 0; i < 4; ++i) {
            const bool loaded = i == 0 && sigma(a, 0) == 1;
            EXPECT_NEAR(-F(4 * a + i), loaded ? pressure : 0.0, 1e-9 * pressure)
                << a << ", " << i;
        }
}

// Constants that make no element and nodes of the wrong size are refused
// with messages, without ending the process.
TEST(UpBrickRefusals, ZeroPermeabilityOrBulkModulusAndNodesOfTheWrongSize) {
    struct Case {
        void (*spoil)(PorousMediumConstants&);
        const char* message;
    };
    const Case cases[] = {
        {[](PorousMediumConstants& c) { c.k[1] = 0.0; },
         "8NodeBrick_up: the permeability (k_x, k_y or k_z) is zero\n"},
        {[](PorousMediumConstants& c) { c.k[0] = -0.0; }, "the permeability (k_x, k_y or k_z) is zero"},
        {[](PorousMediumConstants& c) { c.K_s = 0.0; },
         "8NodeBrick_up: the solid or the fluid bulk modulus is zero\n"},
        {[](PorousMediumConstants& c) { c.K_f = 0.0; }, "the solid or the fluid bulk modulus is zero"},
    };
    for (const Case& test : cases) {
        PorousMediumConstants c = soil();
        test.spoil(c);
        testing::internal::CaptureStderr();
        EXPECT_TRUE(EightNodeBrickOrderThree_up::constantsRefused(c));
        EXPECT_NE(testing::internal::GetCapturedStderr().find(test.message), std::string::npos) << test.message;
    }
    EXPECT_FALSE(EightNodeBrickOrderThree_up::constantsRefused(soil()));
    PorousMediumConstants negative = soil();
    negative.k[2] = -1e-8;
    EXPECT_FALSE(EightNodeBrickOrderThree_up::constantsRefused(negative));

    // Nodes of three or seven DOFs: the brick reads four at each node.
    for (const int dofs : {3, 7}) {
        Domain domain;
        ElasticIsotropic3DLT material(1, kE, kNu, kRho);
        std::array<int, 8> tags{};
        for (int a = 0; a < 8; ++a) {
            tags[a] = 101 + a;
            const auto& n = Hex8Shape::natural[a];
            domain.addNode(new Node(tags[a], a == 5 ? dofs : 4, n[0], n[1], n[2]));
        }
        EightNodeBrick_up brick(1, tags, &material, soil());
        testing::internal::CaptureStderr();
        EXPECT_EQ(brick.attachNodes(&domain), -1);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("Error: (add element type 8NodeBrick_up) Element 1: node 106 has " + std::to_string(dofs) +
                           " DOFs, where the element needs 4 at each node"),
                  std::string::npos)
            << err;
        EXPECT_FALSE(brick.isAttached());
    }
}

// A u-p brick on the linear elastic law keeps its skeleton points' states
// without an object per point; a twin whose points were given objects of
// their own (pointMaterial does) goes through the same steps and reverts
// and shows the same bits at every stage.
TEST(UpBrickElasticSkeleton, StatesKeptApartGiveWhatObjectsOfTheirOwnGive) {
    UpModel<EightNodeBrick_up> kept(naturalCube), own(naturalCube);
    ASSERT_TRUE(kept.brick->keepsPointStates());
    own.brick->pointMaterial(0);
    ASSERT_FALSE(own.brick->keepsPointStates());
    auto solid = [](double f) {
        return [f](const Point& x) { return Point{f * 1e-3 * x[1] * x[2], -f * 4e-4 * x[0], f * 7e-4 * x[0] * x[0]}; };
    };
    auto pressure = [](double f) { return [f](const Point& x) { return f * 1e3 * (1.0 + x[2]); }; };
    enum Action { Update, Commit, Revert };
    const struct {
        double factor;
        Action action;
    } steps[] = {{1.0, Update}, {1.0, Commit}, {-0.5, Update}, {-0.5, Revert}, {2.0, Update}, {2.0, Commit}};
    for (const auto& step : steps) {
        std::vector<double> force[2];
        std::vector<float> gauss[2];
        int twin = 0;
        for (UpModel<EightNodeBrick_up>* m : {&kept, &own}) {
            m->impose(solid(step.factor), pressure(step.factor));
            ASSERT_EQ(m->brick->update(), 0);
            if (step.action == Commit) {
                ASSERT_EQ(m->brick->commitState(), 0);
            }
            if (step.action == Revert) {
                ASSERT_EQ(m->brick->revertToLastCommit(), 0);
            }
            const Vector& P = m->brick->getResistingForce();
            force[twin].assign(P.getData(), P.getData() + P.size());
            gauss[twin++] = m->brick->getGaussOutput();
        }
        EXPECT_EQ(std::memcmp(force[0].data(), force[1].data(), sizeof(double) * force[0].size()), 0) << step.factor;
        EXPECT_EQ(std::memcmp(gauss[0].data(), gauss[1].data(), sizeof(float) * gauss[0].size()), 0) << step.factor;
    }
    EXPECT_TRUE(kept.brick->getTangentStiff() == own.brick->getTangentStiff());
}
