// The table of UpBrickClassesTest.h over the twenty-seven-node u-p-U bricks
// of every Gauss order (the test program's classes of
// TwentySevenNodeUpUTestBricks.h), and the checks of each class of the model
// on this node set and formulation, made by the maker its statement finds:
// against the closed forms of an affine brick, and at the first Gauss point
// whose material refuses its strain.
#include "RefusingMaterial.h"
#include "TwentySevenNodeUpUTestBricks.h"
#include "UpBrickClassesTest.h"
#include "elements/bricks/BrickClasses.h"
#include "elements/bricks/SolidBrickImpl.h"

VESK_TEST_TWENTY_SEVEN_NODE_UPU_BRICKS(VESK_INSTANTIATE_BRICK)

VESK_REGISTER_BRICK(TestTwentySevenNodeBrickOrderOne_upU, 9911);
VESK_REGISTER_BRICK(TestTwentySevenNodeBrickOrderTwo_upU, 9912);
VESK_REGISTER_BRICK(TestTwentySevenNodeBrickOrderThree_upU, 9913);
VESK_REGISTER_BRICK(TestTwentySevenNodeBrickOrderFour_upU, 9914);
VESK_REGISTER_BRICK(TestTwentySevenNodeBrickOrderFive_upU, 9915);
VESK_REGISTER_BRICK(TestTwentySevenNodeBrickOrderSix_upU, 9916);

using TwentySevenNodeUpUBrickClasses =
    testing::Types<TestTwentySevenNodeBrickOrderOne_upU, TestTwentySevenNodeBrickOrderTwo_upU,
                   TestTwentySevenNodeBrickOrderThree_upU, TestTwentySevenNodeBrickOrderFour_upU,
                   TestTwentySevenNodeBrickOrderFive_upU, TestTwentySevenNodeBrickOrderSix_upU>;
INSTANTIATE_TYPED_TEST_SUITE_P(TwentySevenNodeUpU, UpBrickClass, TwentySevenNodeUpUBrickClasses, UpBrickClassNames);

namespace {

using namespace up_classes;

// The DOFs of position a of a u-p-U brick, whose nodes carry ux uy uz p Ux Uy
// Uz in this order.
constexpr int solidDof(int a, int i) { return 7 * a + i; }
constexpr int pressureDof(int a) { return 7 * a + 3; }
constexpr int fluidDof(int a, int i) { return 7 * a + 4 + i; }

// The model's class `name` (class tag `tag`, `order` Gauss points a
// direction), made as its statement makes it on the nodes of the affine
// parallelepiped, against what mechanics fixes for any rule on an affine
// element (det J constant, every integrand below a constant), with the
// volume V = 8 det A of the map's columns A and the porous medium's constants
// (n the porosity, S the storage coefficient, k_i the permeabilities):
//   - the mass of each phase on its own displacements, (1 - n) rho_s V and
//     n rho_f V along each direction, none across the phases;
//   - the drag n^2 / k_i V between the phases: of each phase on itself, and
//     its negative across;
//   - the tangent under a linear field: the skeleton's rows weighted by the
//     nodes' coordinates x_j give the integral of the stress, sigma_ij V,
//     sigma = lambda tr(eps) I + 2 mu eps of the field's strain; the pressure
//     rows add up to -(alpha - n) tr(grad u) V for the skeleton's field and
//     -n tr(grad U) V for the water's; a uniform pressure p0 gives the
//     skeleton's rows -(alpha - n) p0 V and the water's -n p0 V (weighted by
//     x_j, on the diagonal), and the pressure rows -S p0 V; the two phases
//     translated together meet no force;
//   - self weight b: (1 - n) rho_s b V on the skeleton, n rho_f b V on the
//     water, nothing on the pressure;
//   - a face pressure q on the face t = +1: q times its area vector
//     4 (A_r x A_s) on the skeleton's rows, nothing on the water's or the
//     pressure's.
template <class TestBrick>
void expectModelClassMeetsTheClosedForms(const char* name, int tag, int order) {
    SCOPED_TRACE(name);
    // The test class's model gives the domain, its nodes and the constants.
    UpModel<TestBrick> model(parallelepiped);
    model.domain.addNDMaterialLT(*new ElasticIsotropic3DLT(1, kE, kNu, kRho));
    const brick_maker::Entry* entry = brick_maker::find(name);
    ASSERT_NE(entry, nullptr);
    std::array<int, 27> nodes{};
    for (int a = 0; a < 27; ++a) nodes[a] = 101 + a;
    const PorousMediumConstants& c = model.constants;
    const double numbers[] = {c.porosity, c.alpha, c.rho_s, c.rho_f, c.k[0], c.k[1], c.k[2], c.K_s, c.K_f};
    const brick_maker::Statement statement{"add_element_brick_27node_upU", 2, false, 0, nodes.data(), 1, numbers};
    ASSERT_EQ(entry->make(model.domain, statement), 0);
    Element* made = model.domain.getElement(2);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getClassTag(), tag);
    EXPECT_EQ(made->getElementName(), name);
    EXPECT_EQ(made->getGaussCoordinates().rowCount(), order * order * order);
    ASSERT_EQ(made->getNumDOF(), 7 * 27);
    EXPECT_EQ(made->update(), 0);

    // The map's columns and the volume.
    Point A[3];
    const Point o = parallelepiped(0, 0, 0);
    for (int k = 0; k < 3; ++k) {
        const Point e = parallelepiped(k == 0, k == 1, k == 2);
        for (int i = 0; i < 3; ++i) A[k][i] = e[i] - o[i];
    }
    const Point ArxAs = {A[0][1] * A[1][2] - A[0][2] * A[1][1], A[0][2] * A[1][0] - A[0][0] * A[1][2],
                         A[0][0] * A[1][1] - A[0][1] * A[1][0]};
    const double V = 8.0 * (ArxAs[0] * A[2][0] + ArxAs[1] * A[2][1] + ArxAs[2] * A[2][2]);
    ASSERT_GT(V, 0.0);
    Point x[27];
    for (int a = 0; a < 27; ++a) {
        const auto& r = Hex27Shape::natural[a];
        x[a] = parallelepiped(r[0], r[1], r[2]);
    }
    const double n = c.porosity, S = (c.alpha - n) / c.K_s + n / c.K_f;

    const Matrix& M = made->getMass();
    const double solidMass = (1 - n) * c.rho_s * V, fluidMass = n * c.rho_f * V;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double ss = 0.0, ff = 0.0, sf = 0.0;
            for (int a = 0; a < 27; ++a)
                for (int b = 0; b < 27; ++b) {
                    ss += M(solidDof(a, i), solidDof(b, j));
                    ff += M(fluidDof(a, i), fluidDof(b, j));
                    sf += M(solidDof(a, i), fluidDof(b, j));
                }
            EXPECT_NEAR(ss, i == j ? solidMass : 0.0, 1e-12 * solidMass) << i << j;
            EXPECT_NEAR(ff, i == j ? fluidMass : 0.0, 1e-12 * solidMass) << i << j;
            EXPECT_NEAR(sf, 0.0, 1e-12 * solidMass) << i << j;
        }

    const Matrix& C = made->getDamp();
    for (int i = 0; i < 3; ++i) {
        const double drag = n * n / c.k[i] * V;
        double ss = 0.0, ff = 0.0, sf = 0.0;
        for (int a = 0; a < 27; ++a)
            for (int b = 0; b < 27; ++b) {
                ss += C(solidDof(a, i), solidDof(b, i));
                ff += C(fluidDof(a, i), fluidDof(b, i));
                sf += C(solidDof(a, i), fluidDof(b, i));
            }
        EXPECT_NEAR(ss, drag, 1e-12 * drag) << i;
        EXPECT_NEAR(ff, drag, 1e-12 * drag) << i;
        EXPECT_NEAR(sf, -drag, 1e-12 * drag) << i;
    }

    const Matrix& K = made->getTangentStiff();
    const double lambda = kE * kNu / ((1 + kNu) * (1 - 2 * kNu)), mu = kE / (2 * (1 + kNu));
    const double G[3][3] = {{2e-4, 1e-4, -3e-4}, {-1e-4, 4e-4, 2e-4}, {5e-5, 3e-4, -1e-4}};
    const double H[3][3] = {{-3e-4, 2e-4, 1e-4}, {1e-4, 1e-4, -2e-4}, {2e-4, -1e-4, 5e-4}};
    auto apply = [&](auto field) {
        Vector d(7 * 27);
        for (int a = 0; a < 27; ++a) field(a, d);
        Vector f(7 * 27);
        f.addMatrixVector(0.0, K, d, 1.0);
        return f;
    };
    // The skeleton's rows weighted by x_j, and the sum of a set of rows.
    auto moment = [&](const Vector& f, int i, int j, bool water) {
        double m = 0.0;
        for (int a = 0; a < 27; ++a) m += x[a][j] * f(water ? fluidDof(a, i) : solidDof(a, i));
        return m;
    };
    auto pressureSum = [&](const Vector& f) {
        double s = 0.0;
        for (int a = 0; a < 27; ++a) s += f(pressureDof(a));
        return s;
    };
    const double trG = G[0][0] + G[1][1] + G[2][2], trH = H[0][0] + H[1][1] + H[2][2];
    const Vector skeleton = apply([&](int a, Vector& d) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) d(solidDof(a, i)) += G[i][j] * x[a][j];
    });
    const double stressScale = kE * 5e-4 * V;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const double eps = 0.5 * (G[i][j] + G[j][i]);
            const double sigma = (i == j ? lambda * trG : 0.0) + 2 * mu * eps;
            EXPECT_NEAR(moment(skeleton, i, j, false), sigma * V, 1e-10 * stressScale) << i << j;
        }
    EXPECT_NEAR(pressureSum(skeleton), -(c.alpha - n) * trG * V, 1e-12 * V * 1e-3);
    const Vector water = apply([&](int a, Vector& d) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) d(fluidDof(a, i)) += H[i][j] * x[a][j];
    });
    EXPECT_NEAR(pressureSum(water), -n * trH * V, 1e-12 * V * 1e-3);
    for (int a = 0; a < 27; ++a)
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(water(solidDof(a, i)), 0.0, 1e-12 * stressScale);
            EXPECT_NEAR(water(fluidDof(a, i)), 0.0, 1e-12 * stressScale);
        }
    const double p0 = 5.0e4;
    const Vector pressure = apply([&](int a, Vector& d) { d(pressureDof(a)) = p0; });
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(moment(pressure, i, j, false), i == j ? -(c.alpha - n) * p0 * V : 0.0, 1e-12 * p0 * V);
            EXPECT_NEAR(moment(pressure, i, j, true), i == j ? -n * p0 * V : 0.0, 1e-12 * p0 * V);
        }
    EXPECT_NEAR(pressureSum(pressure), -S * p0 * V, 1e-10 * S * p0 * V);
    const Vector together = apply([&](int a, Vector& d) {
        for (int i = 0; i < 3; ++i) d(solidDof(a, i)) = d(fluidDof(a, i)) = 1e-3 * (i + 1);
    });
    for (int k = 0; k < 7 * 27; ++k) EXPECT_NEAR(together(k), 0.0, 1e-12 * stressScale) << "DOF " << k;

    const double b[3] = {0.5, -1.0, -9.81};
    ASSERT_EQ(addSelfWeight(*made, b[0], b[1], b[2]), 0);
    Vector F = made->getResistingForce();  // minus the loads
    for (int i = 0; i < 3; ++i) {
        double solid = 0.0, fluid = 0.0;
        for (int a = 0; a < 27; ++a) {
            solid -= F(solidDof(a, i));
            fluid -= F(fluidDof(a, i));
            EXPECT_EQ(F(pressureDof(a)), 0.0);
        }
        EXPECT_NEAR(solid, solidMass * b[i], 1e-12 * solidMass * 10);
        EXPECT_NEAR(fluid, fluidMass * b[i], 1e-12 * solidMass * 10);
    }
    made->zeroLoad();
    std::vector<int> top;
    for (int a = 0; a < 27; ++a)
        if (Hex27Shape::natural[a][2] == 1.0) top.push_back(101 + a);
    const double q = 3.0e4;
    const std::unique_ptr<BrickSurfaceLoad> face = topFaceLoad(top, [&](size_t) { return q; });
    ASSERT_EQ(made->addLoad(face.get(), 1.0), 0);
    F = made->getResistingForce();
    for (int i = 0; i < 3; ++i) {
        double solid = 0.0;
        for (int a = 0; a < 27; ++a) {
            solid -= F(solidDof(a, i));
            EXPECT_EQ(F(fluidDof(a, i)), 0.0);
            EXPECT_EQ(F(pressureDof(a)), 0.0);
        }
        EXPECT_NEAR(solid, 4.0 * q * ArxAs[i], 1e-10 * q * V);
    }
}

}  // namespace

TEST(TwentySevenNodeUpUClasses, EachMeetsTheClosedFormsOfAnAffineBrick) {
    expectModelClassMeetsTheClosedForms<TestTwentySevenNodeBrickOrderThree_upU>("TwentySevenNodeBrick_upU", 10, 3);
    const char* const names[] = {"TwentySevenNodeBrickOrderOne_upU",   "TwentySevenNodeBrickOrderTwo_upU",
                                 "TwentySevenNodeBrickOrderThree_upU", "TwentySevenNodeBrickOrderFour_upU",
                                 "TwentySevenNodeBrickOrderFive_upU",  "TwentySevenNodeBrickOrderSix_upU"};
    for (int order = 1; order <= 6; ++order)
        expectModelClassMeetsTheClosedForms<TestTwentySevenNodeBrickOrderThree_upU>(names[order - 1], 10 + 12 * order,
                                                                                     order);
}

// The model's classes stop their update at the first Gauss point whose
// material refuses its strain increment, as the test classes do (their
// family's rule): made by their statements on the distorted element with a
// material whose copies at points 2 and 5 (the one point of order one)
// refuse, each reports the first refusing point with its place, the image
// of the point's natural coordinates under the element's map (the map is
// quadratic, so the element holds it exactly), and calls no point after it.
TEST(TwentySevenNodeUpUClasses, EachStopsAtTheFirstRefusingPoint) {
    const struct {
        const char* name;
        int order;
    } classes[] = {{"TwentySevenNodeBrick_upU", 3},         {"TwentySevenNodeBrickOrderOne_upU", 1},
                   {"TwentySevenNodeBrickOrderTwo_upU", 2}, {"TwentySevenNodeBrickOrderThree_upU", 3},
                   {"TwentySevenNodeBrickOrderFour_upU", 4}, {"TwentySevenNodeBrickOrderFive_upU", 5},
                   {"TwentySevenNodeBrickOrderSix_upU", 6}};
    for (const auto& c : classes) {
        SCOPED_TRACE(c.name);
        RefusalLog log;
        log.refusing = c.order == 1 ? std::set<int>{0} : std::set<int>{2, 5};
        const int first = *log.refusing.begin();
        UpModel<TestTwentySevenNodeBrickOrderOne_upU> model(distorted);
        model.domain.addNDMaterialLT(*new RefusingAtPoints(&log, -1, kE, kNu));
        std::array<int, 27> nodes{};
        for (int a = 0; a < 27; ++a) nodes[a] = 101 + a;
        const PorousMediumConstants& k = model.constants;
        const double numbers[] = {k.porosity, k.alpha, k.rho_s, k.rho_f, k.k[0], k.k[1], k.k[2], k.K_s, k.K_f};
        const brick_maker::Statement statement{"add_element_brick_27node_upU", 2, false, 0, nodes.data(), 1, numbers};
        const brick_maker::Entry* entry = brick_maker::find(c.name);
        ASSERT_NE(entry, nullptr);
        log.copies = 0;
        ASSERT_EQ(entry->make(model.domain, statement), 0);
        Element* made = model.domain.getElement(2);
        ASSERT_NE(made, nullptr);
        const int points = c.order * c.order * c.order;
        ASSERT_EQ(log.copies, points);
        model.impose([](const Point& x) { return Point{1e-4 * x[2], -1e-4 * x[0], 2e-4 * x[1]}; },
                     [](const Point&) { return 0.0; });
        testing::internal::CaptureStderr();
        EXPECT_EQ(made->update(), -1);
        const std::string err = testing::internal::GetCapturedStderr();
        // Point g takes abscissa g / n^2 in r, (g / n) % n in s, g % n in t.
        const int n = c.order;
        const int along[3] = {first / (n * n), (first / n) % n, first % n};
        double xi[3];
        for (int q = 0; q < 3; ++q) xi[q] = gauss_detail::abscissa[n][along[q] + 1];
        const Point x = distorted(xi[0], xi[1], xi[2]);
        const Matrix& at = made->getGaussCoordinates();
        for (int q = 0; q < 3; ++q) EXPECT_NEAR(at(first, q), x[q], 1e-12) << "coordinate " << q;
        std::ostringstream line;
        line << elementStatementType(c.name) << " element 2: the update failed at Gauss Point # " << first
             << " located @ ( " << at(first, 0)
             << "," << at(first, 1) << "," << at(first, 2) << ")\n";
        EXPECT_EQ(err, line.str());
        for (int g = 0; g < points; ++g) EXPECT_EQ(log.calls[g], g <= first ? 1 : 0) << "point " << g;
    }
}
