// The table of UpBrickClassesTest.h over the twenty-seven-node u-p-U bricks
// of every Gauss order (the test program's classes of
// TwentySevenNodeUpUTestBricks.h), and the check that each class of the model
// on this node set and formulation, made by the maker its statement finds,
// forms what the test class of its order forms.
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

// The model's class `name` (class tag `tag`), made as its statement makes it
// on the nodes of a test class's brick on the distorted element, with the
// same material and porous medium: its class, its tag and, under the same
// nodal fields, self-weight and face pressure, the tangent, initial
// stiffness, mass, damping and resisting force of the test class, bit for
// bit (the same template over the same node set, rule and formulation).
template <class TestBrick>
void expectModelClassFormsAsTheTestClass(const char* name, int tag) {
    SCOPED_TRACE(name);
    UpModel<TestBrick> model(distorted);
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
    EXPECT_EQ(made->getGaussCoordinates().rowCount(), TestBrick::NGP);

    model.impose([](const Point& x) { return Point{1e-4 * x[2], -1e-4 * x[0], 2e-4 * x[1]}; },
                 [](const Point& x) { return 50.0 + 10.0 * x[0] - 5.0 * x[2]; },
                 [](const Point& x) { return Point{2e-4 * x[1], 0.0, -1e-4 * x[0]}; });
    std::vector<int> top;
    for (int a = 0; a < 27; ++a)
        if (Hex27Shape::natural[a][2] == 1.0) top.push_back(101 + a);
    const std::unique_ptr<BrickSurfaceLoad> face = topFaceLoad(top, [](size_t k) { return 3.0e4 + 1.0e3 * k; });
    struct Formed {
        Matrix K, K0, M, C;
        Vector F;
    };
    auto form = [&](Element& brick) {
        EXPECT_EQ(brick.update(), 0);
        EXPECT_EQ(addSelfWeight(brick, 0.5, -1.0, -9.81), 0);
        EXPECT_EQ(brick.addLoad(face.get(), 1.0), 0);
        return Formed{brick.getTangentStiff(), brick.getInitialStiff(), brick.getMass(), brick.getDamp(),
                      brick.getResistingForce()};
    };
    const Formed expected = form(*model.brick);
    const Formed found = form(*made);
    EXPECT_TRUE(found.K == expected.K);
    EXPECT_TRUE(found.K0 == expected.K0);
    EXPECT_TRUE(found.M == expected.M);
    EXPECT_TRUE(found.C == expected.C);
    EXPECT_TRUE(found.F == expected.F);
    EXPECT_GT(maxAbs(expected.F), 0.0);
}

}  // namespace

TEST(TwentySevenNodeUpUClasses, EachFormsWhatTheTestClassOfItsOrderForms) {
    expectModelClassFormsAsTheTestClass<TestTwentySevenNodeBrickOrderThree_upU>("TwentySevenNodeBrick_upU", 10);
    expectModelClassFormsAsTheTestClass<TestTwentySevenNodeBrickOrderOne_upU>("TwentySevenNodeBrickOrderOne_upU", 22);
    expectModelClassFormsAsTheTestClass<TestTwentySevenNodeBrickOrderTwo_upU>("TwentySevenNodeBrickOrderTwo_upU", 34);
    expectModelClassFormsAsTheTestClass<TestTwentySevenNodeBrickOrderThree_upU>("TwentySevenNodeBrickOrderThree_upU",
                                                                                 46);
    expectModelClassFormsAsTheTestClass<TestTwentySevenNodeBrickOrderFour_upU>("TwentySevenNodeBrickOrderFour_upU",
                                                                                58);
    expectModelClassFormsAsTheTestClass<TestTwentySevenNodeBrickOrderFive_upU>("TwentySevenNodeBrickOrderFive_upU",
                                                                                70);
    expectModelClassFormsAsTheTestClass<TestTwentySevenNodeBrickOrderSix_upU>("TwentySevenNodeBrickOrderSix_upU", 82);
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
        line << c.name << "::update (tag: 2), Update Failed on Gauss Point # " << first << " located @ ( " << at(first, 0)
             << "," << at(first, 1) << "," << at(first, 2) << ")\n";
        EXPECT_EQ(err, line.str());
        for (int g = 0; g < points; ++g) EXPECT_EQ(log.calls[g], g <= first ? 1 : 0) << "point " << g;
    }
}
