// Brick and material commands called as a script's statements would call
// them, and a static analysis of a brick column built with them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "CommandFixture.h"
#include "commands/elements.h"
#include "commands/line_elements.h"
#include "commands/loads.h"
#include "commands/materials.h"
#include "commands/model.h"
#include "commands/uniaxial_materials.h"
#include "elements/bricks/EightNodeBrickUp.h"
#include "domain/Element.h"
#include "domain/Node.h"
#include "materials/cosserat/Cosserat3DMaterial.h"
#include "materials/nd/ElasticIsotropic3DLT.h"
#include "materials/nd/NDMaterialLT.h"
#include "../materials/CubicElasticMaterial.h"

namespace {

std::string errorsOf(const std::function<int()>& command, int& result) {
    testing::internal::CaptureStderr();
    result = command();
    return testing::internal::GetCapturedStderr();
}

// Nodes 1 to 8 at the corners of the unit cube, in the brick's local order.
class ElementCommands : public CommandTest {
protected:
    void cubeNodes(int dofsOfNode5 = 3) {
        const double x[8][3] = {{1, 1, 1}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}};
        for (int a = 0; a < 8; ++a) add_node(a + 1, a == 4 ? dofsOfNode5 : 3, x[a][0], x[a][1], x[a][2]);
    }
    int brick(int number, int material) { return add_element_brick_8node(number, 1, 2, 3, 4, 5, 6, 7, 8, material); }
    int brickOfOrder(int number, int order, int material) {
        return add_element_brick_8node_variable_number_of_gauss_points(number, order, 1, 2, 3, 4, 5, 6, 7, 8,
                                                                       material);
    }
};

}  // namespace

TEST_F(ElementCommands, MissingMaterialIsReportedInEachCommandsWords) {
    cubeNodes();
    // The statements of the 8-, 20- and 27-node bricks of every formulation
    // and of the single-precision brick: one line, in the statement's words;
    // nothing is made. The nodes are not looked at before the material.
    const int n = 1;
    const double pm[9] = {0.4, 1.0, 2700.0, 1000.0, 1e-7, 1e-7, 1e-7, 1e12, 2.2e9};
    const struct {
        const char* command;
        std::function<int(int, int)> make;
    } plainStatements[] = {
        {"add element type 8NodeBrick", [&](int e, int m) { return brick(e, m); }},
        {"add element type 8NodeBrickST",
         [&](int e, int m) { return add_element_brick_st_8node(e, 1, 2, 3, 4, 5, 6, 7, 8, m); }},
        {"add element type 20NodeBrick",
         [&](int e, int m) {
             return add_element_brick_20node(e, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, m);
         }},
        {"add element type 27NodeBrick",
         [&](int e, int m) {
             return add_element_brick_27node(e, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n,
                                             n, n, n, m);
         }},
        {"add element type 8NodeBrick_up",
         [&](int e, int m) {
             return add_element_brick_8node_up(e, 1, 2, 3, 4, 5, 6, 7, 8, m, pm[0], pm[1], pm[2], pm[3], pm[4], pm[5],
                                               pm[6], pm[7], pm[8]);
         }},
        {"add element type 20NodeBrick_up",
         [&](int e, int m) {
             return add_element_brick_20node_up(e, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, m, pm[0],
                                                pm[1], pm[2], pm[3], pm[4], pm[5], pm[6], pm[7], pm[8]);
         }},
        {"add element type 27NodeBrick_up",
         [&](int e, int m) {
             return add_element_brick_27node_up(e, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n,
                                                n, n, n, n, m, pm[0], pm[1], pm[2], pm[3], pm[4], pm[5], pm[6], pm[7],
                                                pm[8]);
         }},
        {"add element type 8NodeBrick_upU",
         [&](int e, int m) {
             return add_element_brick_8node_upU(e, 1, 2, 3, 4, 5, 6, 7, 8, m, pm[0], pm[1], pm[2], pm[3], pm[4], pm[5],
                                                pm[6], pm[7], pm[8]);
         }},
        {"add element type 20NodeBrick_upU",
         [&](int e, int m) {
             return add_element_brick_20node_upU(e, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, m,
                                                 pm[0], pm[1], pm[2], pm[3], pm[4], pm[5], pm[6], pm[7], pm[8]);
         }},
        {"add element type 27NodeBrick_upU",
         [&](int e, int m) {
             return add_element_brick_27node_upU(e, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n,
                                                 n, n, n, n, m, pm[0], pm[1], pm[2], pm[3], pm[4], pm[5], pm[6], pm[7],
                                                 pm[8]);
         }},
    };
    // Material 3 is a uniaxial material: one line names it as such.
    ASSERT_EQ(add_constitutive_model_uniaxial_elastic(3, 2e11, 0.0), 0);
    for (const auto& c : plainStatements) {
        SCOPED_TRACE(c.command);
        // One line, as the statements of a Gauss order write it.
        const std::string lines = std::string("Error: (") + c.command +
                                  ") Element 4: material No 9 does not exist: add it (add material No 9 type ...) "
                                  "before the statement that uses it; the element is not made.\n";
        int result = 0;
        EXPECT_EQ(errorsOf([&] { return c.make(4, 9); }, result), lines);
        EXPECT_EQ(result, -1);
        // Not the line that would have it defined first: it is.
        const std::string ofUniaxial = std::string("Error: (") + c.command +
                                       ") Element 5: material No 3 is a uniaxial material, not one of the "
                                       "materials the element takes; the element is not made.\n";
        EXPECT_EQ(errorsOf([&] { return c.make(5, 3); }, result), ofUniaxial);
        EXPECT_EQ(result, -1);
    }
    // The statements that give a Gauss order write one line; the order is
    // not examined when the material is missing.
    int result = 0;
    EXPECT_EQ(errorsOf([&] { return brickOfOrder(4, 7, 9); }, result),
              "Error: (add element type 8NodeBrick) Element 4: material No 9 does not "
              "exist: add it (add material No 9 type ...) before the statement that uses it; the element is not "
              "made.\n");
    EXPECT_EQ(result, -1);
    EXPECT_EQ(query_domain_number_of_elements(), 0);
}

TEST_F(ElementCommands, GaussOrderOutsideOneToSixIsRefused) {
    cubeNodes();
    add_constitutive_model_NDMaterialLT_linear_elastic_isotropic_3d(1, 1e7, 0.25, 0.0);
    const std::string name = "add element type 8NodeBrick";
    for (int order : {0, 7, -1}) {
        int result = 0;
        EXPECT_EQ(errorsOf([&] { return brickOfOrder(4, order, 1); }, result),
                  "Error: (" + name + ") number_of_gauss_points should be between 1-6!\n");
        EXPECT_EQ(result, -1);
    }
    EXPECT_EQ(query_domain_number_of_elements(), 0);
}

TEST_F(ElementCommands, BricksOnTheLinearElasticMaterialAreMarkedElastic) {
    cubeNodes();
    ASSERT_EQ(add_constitutive_model_NDMaterialLT_linear_elastic_isotropic_3d(1, 1e7, 0.25, 2000.0), 0);
    ASSERT_EQ(brick(1, 1), 0);
    ASSERT_EQ(brickOfOrder(2, 2, 1), 0);
    Element* plain = theDomain.getElement(1);
    Element* twin = theDomain.getElement(2);
    EXPECT_EQ(plain->getClassTag(), 2);
    EXPECT_EQ(twin->getClassTag(), 26);
    EXPECT_EQ(plain->getElasticMaterialStatus(), 0);
    EXPECT_EQ(twin->getElasticMaterialStatus(), 0);
    EXPECT_EQ(plain->getMaterialTag(), 1);
}

// The command asks the material whether its tangent is constant: a
// material whose tangent follows the strain leaves both brick classes
// unmarked, whatever its class tag.
TEST_F(ElementCommands, BricksOnAMaterialWithAStrainDependentTangentAreNotMarkedElastic) {
    cubeNodes();
    ASSERT_EQ(theDomain.addNDMaterialLT(*new CubicElasticMaterial(2, 1e7, 1e7, 1e9)), 0);
    ASSERT_EQ(brick(1, 2), 0);
    ASSERT_EQ(brickOfOrder(2, 2, 2), 0);
    EXPECT_EQ(theDomain.getElement(1)->getElasticMaterialStatus(), -1);
    EXPECT_EQ(theDomain.getElement(2)->getElasticMaterialStatus(), -1);
}

TEST_F(ElementCommands, BrickOnAMissingNodeOrATwoDofNodeIsRefusedAndNotKept) {
    struct Case {
        bool addNode8;
        int dofsOfNode5;
        const char* brickMessage;
    } cases[] = {{false, 3,
                  "Error: (add element type 8NodeBrick) Element 3: node 8 does not exist: add the node before the "
                  "element; the element is not made.\n"},
                 {true, 2,
                  "Error: (add element type 8NodeBrick) Element 3: node 5 has 2 DOFs, where the element needs at least 3 "
                  "at each node: give the node 3 dofs (add node No 5 ... with 3 dofs;); the element is not made.\n"}};
    for (const Case& c : cases) {
        wipe_model();
        cubeNodes(c.dofsOfNode5);
        if (!c.addNode8) delete theDomain.removeNode(8);
        add_constitutive_model_NDMaterialLT_linear_elastic_isotropic_3d(1, 1e7, 0.25, 0.0);
        int result = 0;
        // The brick's own lines say it all: no trailer of the command.
        EXPECT_EQ(errorsOf([&] { return brick(3, 1); }, result), std::string(c.brickMessage));
        EXPECT_EQ(result, -1);
        EXPECT_EQ(theDomain.getElement(3), nullptr);
    }
}

// A number taken is refused once, in the words of the two statements (the
// new one's type and the one that holds the number), with what to change:
// no class's name, and no second line that the element was not added.
TEST_F(ElementCommands, SecondElementWithATagIsRefusedOnceInTheStatementsWordsAndTheFirstKept) {
    cubeNodes();
    add_constitutive_model_NDMaterialLT_linear_elastic_isotropic_3d(1, 1e7, 0.25, 0.0);
    add_constitutive_model_uniaxial_elastic(1, 2e11, 0.0);
    ASSERT_EQ(brick(5, 1), 0);
    ASSERT_EQ(add_element_truss(6, 1, 2, 1, 0.01, 0.0), 0);
    const struct {
        std::function<int()> command;
        const char* says;
    } cases[] = {
        {[&] { return brickOfOrder(5, 2, 1); },
         "Error: add element # 5 type 8NodeBrick: element 5 exists already (type 8NodeBrick): give the element a "
         "number of its own; it is not added.\n"},
        {[&] { return add_element_truss(5, 1, 2, 1, 0.01, 0.0); },
         "Error: add element # 5 type truss: element 5 exists already (type 8NodeBrick): give the element a number "
         "of its own; it is not added.\n"},
        {[&] { return brick(6, 1); },
         "Error: add element # 6 type 8NodeBrick: element 6 exists already (type truss): give the element a number "
         "of its own; it is not added.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        int result = 0;
        const std::string err = errorsOf(c.command, result);
        EXPECT_EQ(result, -1);
        EXPECT_EQ(err, c.says);
    }
    EXPECT_EQ(theDomain.getElement(5)->getClassTag(), 2);
    EXPECT_EQ(theDomain.getElement(6)->statementType(), "truss");
}

// A brick whose geometry cannot be inverted at a Gauss point, though its
// Jacobian determinant is positive there (one corner a million million metres
// away, beside or above the others), is refused by every brick
// command like a brick turned inside out, and nothing is kept; the same
// brick with its corners in place is made. A brick kept with such a point
// used to take no part in the analysis while its statement counted as done.
TEST_F(ElementCommands, BrickTooDistortedToInvertIsRefusedByEveryBrickCommand) {
    struct Family {
        const char* command;
        int dofs;
        std::function<int(int)> add;  // the brick on nodes 1 to 8, given its number
    };
    const int none = 0;
    const std::vector<Family> families = {
        {"add element type 8NodeBrick", 3, [](int n) { return add_element_brick_8node(n, 1, 2, 3, 4, 5, 6, 7, 8, 1); }},
        {"add element type 8NodeBrick", 3,
         [](int n) { return add_element_brick_8node_variable_number_of_gauss_points(n, 3, 1, 2, 3, 4, 5, 6, 7, 8, 1); }},
        {"add element type 8_27_NodeBrick", 3,
         [&](int n) {
             return add_element_brick_variable_node(n, 1, 2, 3, 4, 5, 6, 7, 8, none, none, none, none, none, none, none,
                                                    none, none, none, none, none, none, none, none, none, none, none,
                                                    none, 1);
         }},
        {"add element type 8NodeBrick_up", 4,
         [](int n) {
             return add_element_brick_8node_up(n, 1, 2, 3, 4, 5, 6, 7, 8, 1, 0.4, 1, 2650, 1000, 1e-9, 1e-9, 1e-9,
                                               36e9, 2.2e9);
         }},
        {"add element type 8NodeBrick_upU", 7,
         [](int n) {
             return add_element_brick_8node_upU(n, 1, 2, 3, 4, 5, 6, 7, 8, 1, 0.4, 1, 2650, 1000, 1e-9, 1e-9, 1e-9,
                                                36e9, 2.2e9);
         }},
        {"add element type Cosserat8NodeBrick", 6,
         [](int n) { return add_element_brick_cosserat8node(n, 1, 2, 3, 4, 5, 6, 7, 8, 2); }},
        {"add element type 8NodeBrick_fluid_incompressible_up", 4,
         [](int n) { return add_element_brick_8node_fluid_incompressible_up(n, 1, 2, 3, 4, 5, 6, 7, 8, 1000, 1.2, 1); }},
    };
    // Corners in the local order (top face first); the geometries move some.
    const double cube[8][3] = {{1, 1, 1}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}};
    struct Geometry {
        const char* name;
        std::function<void(double (&)[8][3])> move;
    };
    const std::vector<Geometry> distorted = {
        {"corner far away", [](double (&x)[8][3]) { x[3][0] = 1e12; }},
        {"corner far above", [](double (&x)[8][3]) { x[0][2] = 1e13; }},
    };
    for (const Family& f : families) {
        for (const Geometry& g : distorted) {
            SCOPED_TRACE(std::string(f.command) + ", " + g.name);
            wipe_model();
            double x[8][3];
            std::copy(&cube[0][0], &cube[0][0] + 24, &x[0][0]);
            g.move(x);
            for (int a = 0; a < 8; ++a) ASSERT_EQ(add_node(a + 1, f.dofs, x[a][0], x[a][1], x[a][2]), 0);
            quiet([] {
                add_constitutive_model_NDMaterialLT_linear_elastic_isotropic_3d(1, 1e7, 0.25, 2000.0);
                add_constitutive_model_NDMaterial_Cosserat_linear_elastic_isotropic_3d(2, 2000, 1e7, 1e7, 1e6, 1, 1, 1);
            });
            int result = 0;
            const std::string err = errorsOf([&] { return f.add(7); }, result);
            EXPECT_EQ(result, -1);
            EXPECT_NE(err.find(std::string("Error: (") + f.command +
                               ") element 7 has a singular Jacobian at Gauss point # 0: the brick is flat or so "
                               "badly distorted"),
                      std::string::npos)
                << err;
            EXPECT_EQ(err.find("could not add element to the domain"), std::string::npos) << err;
            EXPECT_EQ(query_domain_number_of_elements(), 0);
        }
        SCOPED_TRACE(std::string(f.command) + ", corners in place");
        wipe_model();
        for (int a = 0; a < 8; ++a) ASSERT_EQ(add_node(a + 1, f.dofs, cube[a][0], cube[a][1], cube[a][2]), 0);
        quiet([] {
            add_constitutive_model_NDMaterialLT_linear_elastic_isotropic_3d(1, 1e7, 0.25, 2000.0);
            add_constitutive_model_NDMaterial_Cosserat_linear_elastic_isotropic_3d(2, 2000, 1e7, 1e7, 1e6, 1, 1, 1);
        });
        int result = -1;
        const std::string err = errorsOf([&] { return f.add(7); }, result);
        EXPECT_EQ(result, 0) << err;
        EXPECT_EQ(query_domain_number_of_elements(), 1);
    }
}

TEST_F(ElementCommands, CosseratConstantsAreRefusedNamingTheBoundAndItsValues) {
    // Each case breaks one bound of a stored energy that is never negative
    // (the bounds before it hold): a constant's own range or a combination
    // of constants; the refusal names that bound and the constants in it,
    // and no material is made.
    struct Case {
        double rho, lambda, mu, chi, pi1, pi2, pi3;
        const char* fault;
    };
    const Case cases[] = {
        {-1, 4e7, 3e7, 1e7, 0, 0, 300,
         "mass_density must not be negative (mass_density = -1 kg/m^3): the density times the volume is the mass: 0 "
         "gives no mass (a static analysis needs none), and a negative mass turns the inertia into a push along the "
         "motion, which the dynamic steps then amplify"},
        {2000, 4e7, -1e7, 1e7, 0, 0, 300,
         "mu must be positive (mu = -1e+07 Pa): the shear modulus of the force stress: at 0 the Cosserat coupling "
         "number chi / (2 mu + chi) reaches its limit 1, where the rotations carry the whole shear"},
        {2000, -3e7, 3e7, 1e7, 0, 0, 300,
         "3 lambda + 2 mu + chi must be positive (it is -2e+07 Pa, with lambda = -3e+07 Pa, mu = 3e+07 Pa and chi = "
         "1e+07 Pa): raise lambda"},
        {2000, 4e7, 3e7, -1e6, 0, 0, 300,
         "chi must not be negative (chi = -1e+06 Pa): the skew part of the stored energy, chi skew(e) : skew(e)"},
        {2000, 4e7, 3e7, 1e7, 0, -400, 300,
         "pi3 must be at least |pi2| (pi3 = 300 N, pi2 = -400 N): raise pi3 to 400 N or more, or lower |pi2| to it"},
        {2000, 4e7, 3e7, 1e7, -300, 100, 300,
         "3 pi1 + pi2 + pi3 must not be negative (it is -500 N, with pi1 = -300 N, pi2 = 100 N and pi3 = 300 N): "
         "raise pi1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        int result = 0;
        const std::string err = errorsOf(
            [&] {
                return add_constitutive_model_NDMaterial_Cosserat_linear_elastic_isotropic_3d(
                    3, c.rho, c.lambda, c.mu, c.chi, c.pi1, c.pi2, c.pi3);
            },
            result);
        EXPECT_EQ(result, -1);
        EXPECT_NE(err.find(std::string("Error: (add material type Cosserat_linear_elastic_isotropic_3d) Material 3: ") +
                           c.fault + "; the material is not made."),
                  std::string::npos)
            << err;
        EXPECT_EQ(theDomain.getCosserat3DMaterial(3), nullptr);
    }
}

TEST_F(ElementCommands, MaterialWhoseTagIsTakenIsRefusedAndTheFirstKept) {
    ASSERT_EQ(add_constitutive_model_NDMaterialLT_linear_elastic_isotropic_3d(1, 1e7, 0.25, 0.0), 0);
    int result = 0;
    const std::string err = errorsOf(
        [] { return add_constitutive_model_NDMaterialLT_linear_elastic_isotropic_3d(1, 5e9, 0.1, 10.0); }, result);
    EXPECT_EQ(result, -1);
    EXPECT_NE(err.find("Error: add material # 1: a three-dimensional material 1 exists already: give the material a "
                       "number of its own; it is not added.\n"),
              std::string::npos);
    EXPECT_EQ(theDomain.getNDMaterialLT<ElasticIsotropic3DLT>(1)->getE(), 1e7);
}

TEST_F(ElementCommands, StaticRunOfACompressedColumnMatchesUniaxialStressAndWritesItsResultFile) {
    // Three unit bricks stacked along z; node (i, j, k) has tag 1 + i + 2j + 4k.
    // The base carries only what removes rigid motion, so the column is in
    // uniaxial stress: w(top) = -p H / E and the sides move out by nu p / E.
    const double E = 2.0e7, nu = 0.3, p = 1.0e4, H = 3.0;
    auto tag = [](int i, int j, int k) { return 1 + i + 2 * j + 4 * k; };
    ASSERT_EQ(start_new_stage("compression"), 0);
    for (int k = 0; k <= 3; ++k)
        for (int j = 0; j <= 1; ++j)
            for (int i = 0; i <= 1; ++i) ASSERT_EQ(add_node(tag(i, j, k), 3, i, j, k), 0);
    ASSERT_EQ(add_constitutive_model_NDMaterialLT_linear_elastic_isotropic_3d(1, E, nu, 0.0), 0);
    for (int k = 0; k < 3; ++k)
        ASSERT_EQ(add_element_brick_8node(k + 1, tag(1, 1, k + 1), tag(0, 1, k + 1), tag(0, 0, k + 1),
                                          tag(1, 0, k + 1), tag(1, 1, k), tag(0, 1, k), tag(0, 0, k), tag(1, 0, k),
                                          1),
                  0);
    for (int j = 0; j <= 1; ++j)
        for (int i = 0; i <= 1; ++i) add_support_to_node(tag(i, j, 0), 3);
    add_support_to_node(tag(0, 0, 0), 1);
    add_support_to_node(tag(0, 0, 0), 2);
    add_support_to_node(tag(1, 0, 0), 2);
    ASSERT_EQ(add_load_constant_normal_pressure_to_8node_brick_surface(1, 3, tag(1, 1, 3), tag(0, 1, 3),
                                                                       tag(0, 0, 3), tag(1, 0, 3), -p),
              0);
    define_convergence_test_Absolute_Norm_Unbalanced_Force(1e-6, 10);
    define_algorithm_newton_for_analysis();
    define_solver_profilespd_for_analysis();
    define_static_solution_advancement_integrator_load_control(1.0);
    testing::internal::CaptureStdout();
    const int result = simulate_using_static_multistep(1);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(result, 0);
    for (int j = 0; j <= 1; ++j)
        for (int i = 0; i <= 1; ++i) {
            const Vector& u = theDomain.getNode(tag(i, j, 3))->getDisp();
            EXPECT_NEAR(u(2), -p * H / E, 1e-9 * p * H / E);
            EXPECT_NEAR(u(0), nu * p / E * i, 1e-9 * p * H / E);
            EXPECT_NEAR(u(1), nu * p / E * j, 1e-9 * p * H / E);
        }
    wipe_model();  // closes the stage's result file
    EXPECT_TRUE(std::filesystem::exists(scratch / "model_compression.h5.zuvoutput"));
}

// The u-p commands hand their nine numbers, in the statement's order, to the
// brick's constants (the order command passes them on alike), build the
// class of the Gauss order asked for, mark a
// brick on the linear elastic material elastic, and refuse constants that
// make no element without adding it.
TEST_F(ElementCommands, UpBricksTakeTheirNineConstantsInOrder) {
    const double x[8][3] = {{1, 1, 1}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}};
    for (int a = 0; a < 8; ++a) add_node(a + 1, 4, x[a][0], x[a][1], x[a][2]);
    ASSERT_EQ(add_constitutive_model_NDMaterialLT_linear_elastic_isotropic_3d(1, 1e7, 0.25, 0.0), 0);
    const double values[9] = {0.35, 0.95, 2650.0, 1000.0, 1e-8, 2e-8, 3e-8, 3.6e10, 2.2e9};
    ASSERT_EQ(add_element_brick_8node_up(1, 1, 2, 3, 4, 5, 6, 7, 8, 1, values[0], values[1], values[2], values[3],
                                         values[4], values[5], values[6], values[7], values[8]),
              0);
    auto* brick = dynamic_cast<EightNodeBrick_up*>(theDomain.getElement(1));
    ASSERT_NE(brick, nullptr);
    EXPECT_EQ(brick->getElasticMaterialStatus(), 0);
    const PorousMediumConstants& c = brick->formulationParameters();
    const double got[9] = {c.porosity, c.alpha, c.rho_s, c.rho_f, c.k[0], c.k[1], c.k[2], c.K_s, c.K_f};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(got[i], values[i]) << i;
    const int orderTags[6] = {15, 27, 39, 51, 63, 75};
    for (int order = 1; order <= 6; ++order) {
        ASSERT_EQ(add_element_brick_8node_up_variable_number_of_gauss_points(
                      1 + order, order, 1, 2, 3, 4, 5, 6, 7, 8, 1, values[0], values[1], values[2], values[3],
                      values[4], values[5], values[6], values[7], values[8]),
                  0);
        Element* element = theDomain.getElement(1 + order);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->getClassTag(), orderTags[order - 1]);
        EXPECT_EQ(element->getElasticMaterialStatus(), 0);
    }
    int result = 0;
    const std::string err = errorsOf(
        [&] {
            return add_element_brick_8node_up(9, 1, 2, 3, 4, 5, 6, 7, 8, 1, values[0], values[1], values[2], values[3],
                                              values[4], 0.0, values[6], values[7], values[8]);
        },
        result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(err, "Error: (add element type 8NodeBrick_up) Element 9: k_y is zero: the permeability (kx/ky/kz) is "
                   "zero! The pore-pressure rows of a static step are the flow it drives and nothing else, a singular "
                   "system without it. A layer nearly impervious takes a small permeability, such as "
                   "1e-30*m^3*s/kg, which a static step takes; a transient step hardly drains such a layer (c_v "
                   "dt / h^2 far below 1/6, c_v = k E_oed the consolidation coefficient, dt the step, h the bricks' "
                   "size), and these bricks, which carry the pore pressure at the nodes of the displacements, then "
                   "show pore pressures alternating from node to node: where they matter, give the layer a "
                   "permeability, a first step and bricks for which c_v dt / h^2 is about 1/6 or more "
                   "(docs/guide.md, \"A sudden load on u-p bricks\") (k_y = 0 m^3*s/kg); the element is not made.\n");
    EXPECT_EQ(theDomain.getElement(9), nullptr);
}
