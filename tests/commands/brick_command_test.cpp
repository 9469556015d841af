// Brick classes added the way docs/architecture.md shows, built into this
// test program only: their list over an existing node set and formulation,
// the template's instantiation, their registration rows, and the generic
// brick command a statement rule binds to them by name.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "CommandFixture.h"
#include "commands/brick_command.h"
#include "commands/materials.h"
#include "commands/model.h"
#include "domain/Node.h"
#include "elements/bricks/BrickClasses.h"
#include "elements/bricks/Hex8Shape.h"
#include "elements/bricks/SolidBrickImpl.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"

// The eight-node displacement brick of Gauss orders one and two and the
// eight-node u-p brick, under names of their own.
#define EXAMPLE_BRICKS(X)                                          \
    X(Hex8Shape, ExampleBrickOrderOne, 1, EightNodeBrickFamily)    \
    X(Hex8Shape, ExampleBrickOrderTwo, 2, EightNodeBrickFamily)    \
    X(Hex8Shape, ExampleBrick_up, 2, EightNodeBrickUpFamily)

EXAMPLE_BRICKS(VESK_DEFINE_BRICK)

VESK_REGISTER_BRICK(ExampleBrickOrderOne, 9902);
VESK_REGISTER_BRICK(ExampleBrickOrderTwo, 9903);
VESK_REGISTER_BRICK(ExampleBrick_up, 9904);

namespace {

// The statement rules' bindings: a fixed class, the class of the statement's
// Gauss order, the u-p class with its nine porous-medium constants.
constexpr auto addExample = add_brick<"ExampleBrickOrderTwo", "add_example_brick", 8>;
constexpr auto addExampleOfOrder = add_brick_of_order<"ExampleBrickOrder{Order}", "add_example_brick_of_order", 8>;
constexpr auto addExampleUp = add_brick<"ExampleBrick_up", "add_example_up_brick", 8, double, double, double,
                                        double, double, double, double, double, double>;

constexpr double kE = 2.0e7, kNu = 0.25;

// Nodes 1 to 8 (three DOFs) and 11 to 18 (four DOFs) at the corners of the
// unit cube [0, 1]^3, each at (1 + r, 1 + s, 1 + t) / 2 of its position's
// natural coordinates; material 1 linear elastic.
class BrickCommand : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        for (int a = 0; a < 8; ++a) {
            const double* n = Hex8Shape::natural[a];
            const double x = (1 + n[0]) / 2, y = (1 + n[1]) / 2, z = (1 + n[2]) / 2;
            ASSERT_EQ(add_node(1 + a, 3, x, y, z), 0);
            ASSERT_EQ(add_node(11 + a, 4, x, y, z), 0);
        }
        ASSERT_EQ(add_constitutive_model_NDMaterialLT_linear_elastic_isotropic_3d(1, kE, kNu, 2000.0), 0);
    }
};

// Each node of an element displaced by u(x) = e x (+ a translation),
// the element updated; the element vector of those displacements.
Vector imposeOn(Element& brick, const double (&e)[3][3], const double (&shift)[3]) {
    Vector u(24);
    Node** nodes = brick.getNodePtrs();
    for (int a = 0; a < 8; ++a) {
        const Vector& x = nodes[a]->getCrds();
        Vector d(3);
        for (int i = 0; i < 3; ++i) {
            d(i) = shift[i];
            for (int j = 0; j < 3; ++j) d(i) += e[i][j] * x(j);
            u(ExampleBrickOrderTwo::dof(a, BrickField::Displacement, i)) = d(i);
        }
        nodes[a]->setTrialDisp(d);
    }
    brick.update();
    return u;
}

// One brick on the unit cube made through the command, by its class name or
// by its Gauss order, under a uniform strain: its resisting force is K u and,
// node by node, the force of the uniform stress s = lambda tr(e) I + 2 mu e,
// f(a, i) = s(i, j) * integral of dN_a/dx_j = s(i, j) n(a, j) / 4 with n the
// node's natural coordinates (each derivative of a trilinear function is
// linear in the other two coordinates, so both rules integrate it exactly).
// A rigid translation strains nothing and gives no force.
TEST_F(BrickCommand, MakesTheNamedClassWhoseForceIsThatOfTheUniformStress) {
    struct Case {
        const char* how;
        int (*make)(int number);
        int classTag;
    };
    const Case cases[] = {
        {"by name", [](int n) { return addExample(n, 1, 2, 3, 4, 5, 6, 7, 8, 1); }, 9903},
        {"order 1", [](int n) { return addExampleOfOrder(n, 1, 1, 2, 3, 4, 5, 6, 7, 8, 1); }, 9902},
        {"order 2", [](int n) { return addExampleOfOrder(n, 2, 1, 2, 3, 4, 5, 6, 7, 8, 1); }, 9903},
    };
    const double e[3][3] = {{1.0e-3, 2.0e-4, -3.0e-4}, {2.0e-4, -5.0e-4, 1.5e-4}, {-3.0e-4, 1.5e-4, 8.0e-4}};
    const double none[3][3] = {};
    const double lambda = kE * kNu / ((1 + kNu) * (1 - 2 * kNu)), mu = kE / (2 * (1 + kNu));
    double s[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            s[i][j] = (i == j ? lambda * (e[0][0] + e[1][1] + e[2][2]) : 0.0) + 2 * mu * e[i][j];
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        ++number;
        ASSERT_EQ(c.make(number), 0);
        Element* brick = theDomain.getElement(number);
        ASSERT_NE(brick, nullptr);
        EXPECT_EQ(brick->getClassTag(), c.classTag);

        const Vector u = imposeOn(*brick, e, {0.0, 0.0, 0.0});
        const Vector& force = brick->getResistingForce();
        const Vector Ku = brick->getTangentStiff() * u;
        ASSERT_EQ(force.size(), 24);
        const double scale = mu * 1.0e-3;
        for (int a = 0; a < 8; ++a)
            for (int i = 0; i < 3; ++i) {
                const int k = ExampleBrickOrderTwo::dof(a, BrickField::Displacement, i);
                double f = 0.0;
                for (int j = 0; j < 3; ++j) f += s[i][j] * Hex8Shape::natural[a][j] / 4;
                EXPECT_NEAR(force(k), f, 1e-9 * scale) << "node " << a << " direction " << i;
                EXPECT_NEAR(Ku(k), f, 1e-9 * scale) << "node " << a << " direction " << i;
            }

        imposeOn(*brick, none, {0.3, -0.2, 0.1});
        const Vector& rigid = brick->getResistingForce();
        for (int k = 0; k < 24; ++k) EXPECT_NEAR(rigid(k), 0.0, 1e-9 * scale);
        // Nodes back at rest for the next brick.
        imposeOn(*brick, none, {0.0, 0.0, 0.0});
    }
    // The u-p class of the same node set takes the porous medium's constants.
    ASSERT_EQ(addExampleUp(10, 11, 12, 13, 14, 15, 16, 17, 18, 1, 0.4, 1.0, 2650.0, 1000.0, 1e-8, 1e-8, 1e-8,
                           3.6e10, 2.2e9),
              0);
    EXPECT_EQ(theDomain.getElement(10)->getClassTag(), 9904);
}

// The command refuses what the class cannot be made of, in the class's
// messages with the rule's label, and leaves the number free.
TEST_F(BrickCommand, RefusesWhatTheClassCannotBeMadeOf) {
    auto up = [](double porosity, double k_y, double K_f) {
        return addExampleUp(5, 11, 12, 13, 14, 15, 16, 17, 18, 1, porosity, 1.0, 2650.0, 1000.0, 1e-8, k_y, 1e-8,
                            3.6e10, K_f);
    };
    const RefusedCommand cases[] = {
        {[] { return addExample(5, 1, 2, 3, 4, 5, 6, 7, 8, 9); },
         "Error: (add_example_brick) Element 5: material No 9 does not exist: add it (add material No 9 type ...) "
         "before the statement that uses it; the element is not made.\n"},
        {[] { return addExampleOfOrder(5, 2, 1, 2, 3, 4, 5, 6, 7, 8, 9); },
         "Error: (add_example_brick_of_order) Element 5: material No 9 does not exist"},
        {[] { return addExampleOfOrder(5, 7, 1, 2, 3, 4, 5, 6, 7, 8, 1); },
         "Error: (add_example_brick_of_order) number_of_gauss_points should be between 1-6!"},
        {[] { return addExampleOfOrder(5, 0, 1, 2, 3, 4, 5, 6, 7, 8, 1); },
         "Error: (add_example_brick_of_order) number_of_gauss_points should be between 1-6!"},
        // An order in range whose class the program lacks; a class that is
        // given another order than its own.
        {[] { return addExampleOfOrder(5, 3, 1, 2, 3, 4, 5, 6, 7, 8, 1); },
         "Error: (add_example_brick_of_order) Element 5: no brick class ExampleBrickOrderThree takes 8 nodes, a "
         "material and 0 numbers; the element is not made."},
        {[] { return add_brick_of_order<"ExampleBrickOrderTwo", "add_fixed", 8>(5, 1, 1, 2, 3, 4, 5, 6, 7, 8, 1); },
         "Error: (add_fixed) element 5: the class ExampleBrickOrderTwo has 2 Gauss points each direction, not 1"},
        {[&] { return up(1.5, 1e-8, 2.2e9); },
         "Error: (add_example_up_brick) Element 5: porosity must lie between 0 and 1 (porosity = 1.5): the porosity "
         "is the pores' share of the volume"},
        {[&] { return up(0.4, -1e-8, 2.2e9); },
         "Error: (add_example_up_brick) Element 5: k_y must not be negative"},
        // A zero modulus, which the class refuses as well, is named by the
        // command's check.
        {[&] { return up(0.4, 1e-8, 0.0); },
         "Error: (add_example_up_brick) Element 5: K_f must be positive (K_f = 0 Pa): the storage coefficient (alpha - "
         "porosity) / K_s + porosity / K_f divides by it"},
        {[] { return addExample(5, 1, 2, 3, 4, 5, 6, 7, 99, 1); },
         "Error: (add element type ExampleBrickOrderTwo) Element 5: node 99 does not exist: add the node before the "
         "element; the element is not made.\n"},
        // The top and bottom faces swapped: the brick is turned inside out.
        {[] { return addExample(5, 5, 6, 7, 8, 1, 2, 3, 4, 1); },
         "Error: (add_example_brick) element 5 has a Jacobian determinant that is not positive"},
        {[] { return add_brick<"NoSuchBrick", "add_nothing", 8>(5, 1, 2, 3, 4, 5, 6, 7, 8, 1); },
         "Error: (add_nothing) Element 5: no brick class NoSuchBrick takes 8 nodes, a material and 0 numbers; the "
         "element is not made."},
        {[] { return add_brick<"ExampleBrick_up", "add_example_up_brick", 8>(5, 11, 12, 13, 14, 15, 16, 17, 18, 1); },
         "Error: (add_example_up_brick) Element 5: no brick class ExampleBrick_up takes 8 nodes, a material and 0 "
         "numbers"},
        {[] { return add_brick_without_material<"ExampleBrickOrderTwo", "add_example_brick", 8>(5, 1, 2, 3, 4, 5,
                                                                                                6, 7, 8); },
         "Error: (add_example_brick) Element 5: no brick class ExampleBrickOrderTwo takes 8 nodes and 0 numbers"},
    };
    expectEachRefusedLeaving(cases, [] { return theDomain.getElement(5) != nullptr; });
}

// A number taken is refused by the model, once, and the brick made first
// stays.
TEST_F(BrickCommand, RefusesANumberTaken) {
    ASSERT_EQ(addExample(5, 1, 2, 3, 4, 5, 6, 7, 8, 1), 0);
    Element* first = theDomain.getElement(5);
    int result = 0;
    const std::string out = quiet([&] { result = addExampleOfOrder(5, 1, 1, 2, 3, 4, 5, 6, 7, 8, 1); });
    EXPECT_EQ(result, -1);
    // Said once, in the statements' words, without the command's trailer.
    EXPECT_EQ(out, "Error: add element # 5 type ExampleBrickOrderOne: element 5 exists already (type "
                   "ExampleBrickOrderTwo): give the element a number of its own; it is not added.\n");
    EXPECT_EQ(theDomain.getElement(5), first);
}

}  // namespace
