// A model of single-precision bricks on the single-precision elastic
// material, built and run through the command functions (no statement of the
// language makes a single-precision material): a static step gives the
// double model's displacements to single precision, and the model saved and
// restarted goes on from where it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "CommandFixture.h"
#include "commands/control.h"
#include "commands/elements.h"
#include "commands/loads.h"
#include "commands/materials.h"
#include "commands/model.h"
#include "domain/Element.h"
#include "domain/Node.h"
#include "materials/nd/ElasticIsotropic3DST.h"

namespace {

constexpr int NX = 2, NY = 2, NZ = 3;
constexpr double E = 3.0e7, nu = 0.3, rho = 1900.0;

int tag(int i, int j, int k) { return 1 + i + (NX + 1) * (j + (NY + 1) * k); }

// A 2 m x 1.5 m x 3 m block of 2 x 2 x 3 bricks fixed at its base, pressed
// on its top and pushed sideways at one top corner.
class SinglePrecisionBrick : public CommandTest {
protected:
    void build(bool single) {
        for (int k = 0; k <= NZ; ++k)
            for (int j = 0; j <= NY; ++j)
                for (int i = 0; i <= NX; ++i) ASSERT_EQ(add_node(tag(i, j, k), 3, 1.0 * i, 0.75 * j, 1.0 * k), 0);
        if (single)
            ASSERT_EQ(add_constitutive_model_NDMaterialST_linear_elastic_isotropic_3d(1, E, nu, rho), 0);
        else
            ASSERT_EQ(add_constitutive_model_NDMaterialLT_linear_elastic_isotropic_3d(1, E, nu, rho), 0);
        auto brick = single ? add_element_brick_st_8node : add_element_brick_8node;
        int element = 0;
        for (int k = 0; k < NZ; ++k)
            for (int j = 0; j < NY; ++j)
                for (int i = 0; i < NX; ++i) {
                    ++element;
                    ASSERT_EQ(brick(element, tag(i + 1, j + 1, k + 1), tag(i, j + 1, k + 1), tag(i, j, k + 1),
                                    tag(i + 1, j, k + 1), tag(i + 1, j + 1, k), tag(i, j + 1, k), tag(i, j, k),
                                    tag(i + 1, j, k), 1),
                              0);
                }
        for (int j = 0; j <= NY; ++j)
            for (int i = 0; i <= NX; ++i) ASSERT_EQ(add_support_to_all_dofs_of_node(tag(i, j, 0)), 0);
    }

    // The loads, numbered from `first` on: a pressure on the top of each top
    // brick and a force at one top corner.
    void load(int first) {
        int element = NX * NY * (NZ - 1);
        for (int j = 0; j < NY; ++j)
            for (int i = 0; i < NX; ++i)
                ASSERT_EQ(add_load_constant_normal_pressure_to_8node_brick_surface(
                              first++, ++element, tag(i + 1, j + 1, NZ), tag(i, j + 1, NZ), tag(i, j, NZ),
                              tag(i + 1, j, NZ), -5.0e4),
                          0);
        ASSERT_EQ(add_load(first, tag(NX, NY, NZ), 2.0e4, -1.0e4, 0.0), 0);
    }

    // One static step of the stage's loads.
    int step() {
        return quiet_result([&] {
            disable_output();
            define_convergence_test_Relative_Norm_Displacement_Increment(1e-4, 10);
            define_algorithm_newton_for_analysis();
            define_solver_umfpack_for_analysis();
            define_static_solution_advancement_integrator_load_control(1.0);
            return simulate_using_static_multistep(1);
        });
    }

    std::vector<double> displacements() {
        std::vector<double> u;
        for (int n = 1; n <= tag(NX, NY, NZ); ++n)
            for (int c = 0; c < 3; ++c) u.push_back(theDomain.getNode(n)->getDisp()(c));
        return u;
    }

    static int quiet_result(const std::function<int()>& run) {
        int result = -1;
        quiet([&] { result = run(); });
        return result;
    }
};

double largest(const std::vector<double>& v) {
    double m = 0.0;
    for (double x : v) m = std::max(m, std::fabs(x));
    return m;
}

}  // namespace

TEST_F(SinglePrecisionBrick, StaticStepGivesTheDoubleModelsDisplacementsAndARestartGoesOn) {
    quiet([] { start_new_stage("double"); });
    build(false);
    load(1);
    ASSERT_EQ(step(), 0);
    const std::vector<double> reference = displacements();
    ASSERT_GT(largest(reference), 1e-4);
    wipe_model();

    quiet([] { start_new_stage("single"); });
    build(true);
    load(1);
    for (int e = 1; e <= NX * NY * NZ; ++e) {
        EXPECT_EQ(theDomain.getElement(e)->getClassTag(), 128);
        EXPECT_EQ(theDomain.getElement(e)->getElasticMaterialStatus(), 0) << "marked elastic by its command";
    }
    ASSERT_EQ(step(), 0);
    const std::vector<double> u = displacements();
    ASSERT_EQ(u.size(), reference.size());
    for (std::size_t n = 0; n < u.size(); ++n) EXPECT_NEAR(u[n], reference[n], 1e-6 * largest(reference)) << n;

    // The work of the external forces over the step, summed over the
    // elements, is half the loads times the displacements (the supports do
    // not move), and so is the strain energy: each top face (1 m x 0.75 m,
    // plane) carries a quarter of its pressure at each of its nodes.
    double loadWork = 0.0;
    for (int j = 0; j < NY; ++j)
        for (int i = 0; i < NX; ++i)
            for (int node : {tag(i, j, NZ), tag(i + 1, j, NZ), tag(i, j + 1, NZ), tag(i + 1, j + 1, NZ)})
                loadWork += -5.0e4 * 0.75 / 4.0 * theDomain.getNode(node)->getDisp()(2);
    const Vector& corner = theDomain.getNode(tag(NX, NY, NZ))->getDisp();
    loadWork += 2.0e4 * corner(0) - 1.0e4 * corner(1);
    loadWork *= 0.5;
    double externalWork = 0.0, strainEnergy = 0.0;
    for (int e = 1; e <= NX * NY * NZ; ++e) {
        const std::vector<float>& energies = theDomain.getElement(e)->getEnergyElementOutput();
        externalWork += energies[10];
        strainEnergy += energies[2];
        EXPECT_EQ(energies[10], energies[11]) << "element " << e;
    }
    ASSERT_GT(loadWork, 0.0);
    EXPECT_NEAR(externalWork, loadWork, 1e-5 * loadWork);
    EXPECT_NEAR(strainEnergy, loadWork, 1e-5 * loadWork);

    // Saved and read back: the same displacements and stresses, and the same
    // loads again on top of the first ones (held constant from the new stage
    // on) double the displacements of this linear model.
    std::vector<std::vector<float>> stresses;
    for (int e = 1; e <= NX * NY * NZ; ++e) stresses.push_back(theDomain.getElement(e)->getGaussOutput());
    ASSERT_EQ(quiet_result([] { return save_model(); }), 0);
    const std::string file = restart_file_name();
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    wipe_model();
    ASSERT_EQ(query_domain_number_of_elements(), 0);
    ASSERT_EQ(quiet_result([&] { return restart_model(file); }), 0);
    ASSERT_EQ(query_domain_number_of_elements(), NX * NY * NZ);
    EXPECT_TRUE(displacements() == u);
    for (int e = 1; e <= NX * NY * NZ; ++e) {
        Element* element = theDomain.getElement(e);
        EXPECT_EQ(element->getClassTag(), 128);
        EXPECT_EQ(element->getElasticMaterialStatus(), 1);
        EXPECT_TRUE(element->getGaussOutput() == stresses[e - 1]) << "element " << e;
    }
    quiet([] { start_new_stage("after_restart"); });
    load(11);
    ASSERT_EQ(step(), 0);
    const std::vector<double> twice = displacements();
    for (std::size_t n = 0; n < u.size(); ++n) EXPECT_NEAR(twice[n], 2.0 * u[n], 1e-6 * largest(reference)) << n;
}

// The material command stores the single-precision material in its own
// store with its constants; constants without a positive definite stiffness
// and a tag already taken there are refused with the command's messages.
TEST_F(SinglePrecisionBrick, MaterialCommandUsesTheSinglePrecisionStore) {
    std::string out = quiet([] {
        EXPECT_EQ(add_constitutive_model_NDMaterialST_linear_elastic_isotropic_3d(4, 2.5e7, 0.2, 1700.0), 0);
        EXPECT_EQ(add_constitutive_model_NDMaterialLT_linear_elastic_isotropic_3d(4, 1e7, 0.3, 0.0), 0);
    });
    EXPECT_EQ(out, "");
    auto* single = theDomain.getNDMaterialST<ElasticIsotropic3DST>(4);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->getClassTag(), 69991);
    EXPECT_EQ(single->getE(), 2.5e7);
    EXPECT_EQ(single->getv(), 0.2);
    EXPECT_EQ(single->getRho(), 1700.0);

    int result = 0;
    out = quiet([&] { result = add_constitutive_model_NDMaterialST_linear_elastic_isotropic_3d(4, 1e7, 0.3, 0.0); });
    EXPECT_EQ(result, -1);
    EXPECT_NE(out.find("Error: add material # 4: a three-dimensional material 4 exists already: give the material a "
                       "number of its own; it is not added.\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(theDomain.getNDMaterialST<ElasticIsotropic3DST>(4)->getE(), 2.5e7);

    out = quiet([&] { result = add_constitutive_model_NDMaterialST_linear_elastic_isotropic_3d(5, 1e7, 0.5, 0.0); });
    EXPECT_EQ(result, -1);
    EXPECT_NE(out.find("Error: (add material type linear_elastic_isotropic_3d_ST) Material 5: "
                       "poisson_ratio must lie between -1 and 0.5"),
              std::string::npos)
        << out;
    EXPECT_EQ(theDomain.getNDMaterialST(5), nullptr);
}

// The element command: a material of the index-notation store is refused
// by one line naming what the material is (not the three lines that would
// have it defined first: it is), nothing added; a brick whose
// Jacobian is not positive (nodes in mirrored order) is refused.
TEST_F(SinglePrecisionBrick, ElementCommandRefusesMaterialsOfTheOtherStoreAndInvertedBricks) {
    const double x[8][3] = {{1, 1, 1}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}};
    for (int a = 0; a < 8; ++a) add_node(a + 1, 3, x[a][0], x[a][1], x[a][2]);
    quiet([] { add_constitutive_model_NDMaterialLT_linear_elastic_isotropic_3d(1, 1e7, 0.25, 0.0); });
    int result = 0;
    testing::internal::CaptureStderr();
    result = add_element_brick_st_8node(3, 1, 2, 3, 4, 5, 6, 7, 8, 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error: (add element type 8NodeBrickST) Element 3: material No 1 is a three-dimensional material of "
              "another interface, not one of the materials the element takes; the element is not made.\n");
    EXPECT_EQ(result, -1);
    EXPECT_EQ(query_domain_number_of_elements(), 0);

    quiet([] { add_constitutive_model_NDMaterialST_linear_elastic_isotropic_3d(2, 1e7, 0.25, 0.0); });
    const std::string err = quiet([&] { result = add_element_brick_st_8node(3, 2, 1, 4, 3, 6, 5, 8, 7, 2); });
    EXPECT_EQ(result, -1);
    EXPECT_NE(err.find("Error: (add element type 8NodeBrickST) element 3 has a Jacobian determinant that is not positive"),
              std::string::npos)
        << err;
    EXPECT_EQ(err.find("could not add element to the domain"), std::string::npos) << err;
    EXPECT_EQ(query_domain_number_of_elements(), 0);
    EXPECT_EQ(quiet_result([] { return add_element_brick_st_8node(3, 1, 2, 3, 4, 5, 6, 7, 8, 2); }), 0);
    EXPECT_EQ(query_domain_number_of_elements(), 1);
}
