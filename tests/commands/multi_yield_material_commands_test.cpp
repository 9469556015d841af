// The multi-yield-surface material commands: the curve commands turn a
// G/Gmax curve into the surfaces' radii and plastic moduli (numbers worked
// out by hand from the curve), the _E2G twins build the same materials from
// the elastic modulus, the list commands scale their lists; bad curves and
// lists are refused; and a model of bricks of the three classes, saved and
// restarted, takes the same next step as before the save.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "CommandFixture.h"
#include "commands/analysis.h"
#include "commands/control.h"
#include "commands/elements.h"
#include "commands/materials.h"
#include "commands/model.h"
#include "domain/Element.h"
#include "domain/Node.h"
#include "elements/bricks/EightNodeBrick.h"
#include "materials/elastoplastic/SmallTensors.h"
#include "materials/multiyield/PressureDependentMultiSurface.h"
#include "materials/multiyield/vonMises_multi_surface.h"

namespace {

using MultiYieldMaterialCommands = CommandTest;

MultiYieldSurfaceMaterial* material(int tag) {
    return dynamic_cast<MultiYieldSurfaceMaterial*>(theDomain.getNDMaterialLT<NDMaterialLT>(tag));
}

void expectNear(const std::vector<double>& got, const std::vector<double>& expected, double relative,
                const char* what) {
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], relative * std::fabs(expected[i])) << what << " " << i;
}

// The curve Gmax = 1e8, nu = 0.3, G/Gmax 1, 0.8, 0.4 at strains 0, 1e-4,
// 1e-3: stresses 8000 and 40000, radii sqrt(3) times them, tangents
// 2 (40000 - 8000) / 9e-4 = 7.111111e7 and a third of it, plastic moduli
// 1 / (1 / H - 0.5e-8).
const char* kRatios = "1, 0.8 0.4";
const char* kStrains = "0,1e-4 , 1e-3";
const std::vector<double> kRadii{13856.406460551, 69282.032302755};
const std::vector<double> kModuli{1.1034482758621e8, 2.6890756302521e7};

}  // namespace

TEST_F(MultiYieldMaterialCommands, CurveCommandsBuildTheSurfacesOfTheCurve) {
    ASSERT_EQ(add_constitutive_model_NDMaterialLT_vonMisesMultipleYieldSurface_by_GGmax(1, 2000, 1e8, 0.3, 3, kRatios,
                                                                                         kStrains),
              0);
    ASSERT_EQ(add_constitutive_model_NDMaterialLT_vonMisesMultipleYieldSurface_by_GGmax_E2G(2, 2000, 2.6e8, 0.3, 3,
                                                                                             kRatios, kStrains),
              0);
    ASSERT_EQ(add_constitutive_model_NDMaterialLT_DruckerPragerMultipleYieldSurface_by_GGmax(
                  3, 2000, 1e8, 0.3, 1e5, 1e5, 0.5, 0.0, 0.6, 1.0, 3, kRatios, kStrains),
              0);
    ASSERT_EQ(add_constitutive_model_NDMaterialLT_DruckerPragerMultipleYieldSurface_by_GGmax_E2G(
                  4, 2000, 2.6e8, 0.3, 1e5, 1e5, 0.5, 0.0, 0.6, 1.0, 3, kRatios, kStrains),
              0);
    for (int tag : {1, 2, 3, 4}) {
        MultiYieldSurfaceMaterial* m = material(tag);
        ASSERT_NE(m, nullptr) << tag;
        EXPECT_EQ(m->getTNYS(), 2) << tag;
        EXPECT_NEAR(m->getE0(), 2.6e8, 1e-6) << tag;
        EXPECT_DOUBLE_EQ(m->getRho(), 2000) << tag;
        const std::vector<double>& sizes = m->getYieldSize();
        const std::vector<double>& hardening = m->getHardPara();
        const double over = tag <= 2 ? 1.0 : 1e5;  // Drucker-Prager sizes are ratios to the confinement
        expectNear({sizes.begin() + 1, sizes.end()}, {kRadii[0] / over, kRadii[1] / over}, 1e-12, "radii");
        expectNear({hardening.begin() + 1, hardening.end()}, kModuli, 1e-12, "plastic moduli");
    }
    EXPECT_NE(dynamic_cast<vonMises_multi_surface*>(material(2)), nullptr);
    auto* dp = dynamic_cast<DruckerPrager_multi_yield_surface*>(material(4));
    ASSERT_NE(dp, nullptr);
    EXPECT_EQ(dp->getIsAssociate(), 0);
    EXPECT_DOUBLE_EQ(dp->getpp0(), 1e5);
    EXPECT_DOUBLE_EQ(dp->getdeta(), 0.6);
}

// The list commands multiply their lists by the scale units and make
// associated materials; the rounded Mohr-Coulomb one keeps its shape kk.
TEST_F(MultiYieldMaterialCommands, ListCommandsScaleTheirLists) {
    ASSERT_EQ(add_constitutive_model_NDMaterialLT_vonMisesMultipleYieldSurface(1, 2000, 2.6e8, 0.3, 2, "13.86, 69.28",
                                                                               1000.0, "110.3 26.89 9", 1e6),
              0);
    ASSERT_EQ(add_constitutive_model_NDMaterialLT_RoundedMohrCoulombMultipleYieldSurface(
                  2, 2000, 1e8, 0.3, 1e5, 1e5, 0.5, -1e3, 0.8, 0.6, 1.0, 2, "0.5 1.0", 1.0, "10 0", 1e6),
              0);
    ASSERT_EQ(add_constitutive_model_NDMaterialLT_DruckerPragerMultipleYieldSurface(
                  3, 2000, 1e8, 0.3, 1e5, 1e5, 0.5, 0.0, 0.6, 1.0, 2, "0.5,1.0", 1.0, "10,0", 1e6),
              0);
    // Two values for two surfaces: completed in front (the size repeated,
    // the elastic shear modulus); three values: the first three taken.
    expectNear(material(1)->getYieldSize(), {13860.0, 13860.0, 69280.0}, 1e-12, "radii");
    expectNear(material(1)->getHardPara(), {1.103e8, 2.689e7, 9e6}, 1e-12, "hardening");
    auto* rmc = dynamic_cast<RoundedMohrCoulomb_multi_surface*>(material(2));
    ASSERT_NE(rmc, nullptr);
    EXPECT_DOUBLE_EQ(rmc->getkk(), 0.8);
    EXPECT_DOUBLE_EQ(rmc->getpc(), -1e3);
    EXPECT_EQ(rmc->getIsAssociate(), 1);
    expectNear(rmc->getYieldSize(), {0.5, 0.5, 1.0}, 0.0, "sizes");
    expectNear(rmc->getHardPara(), {1e8 / 2.6, 1e7, 0.0}, 1e-12, "hardening");
    auto* dp = dynamic_cast<DruckerPrager_multi_yield_surface*>(material(3));
    ASSERT_NE(dp, nullptr);
    EXPECT_EQ(dp->getIsAssociate(), 1);
    expectNear(dp->getYieldSize(), {0.5, 0.5, 1.0}, 0.0, "sizes");
}

TEST_F(MultiYieldMaterialCommands, BadCurvesAndListsAreRefused) {
    const std::string vm = "Error: (add material type vonMisesMultipleYieldSurfaceGoverGmax) Material 1: ";
    const std::string dp = "Error: (add material type DruckerPragerMultipleYieldSurfaceGoverGmax) Material 1: ";
    auto vonMises = [](const char* ratios, const char* strains, int n = 3) {
        return [=] {
            return add_constitutive_model_NDMaterialLT_vonMisesMultipleYieldSurface_by_GGmax(1, 2000, 1e8, 0.3, n,
                                                                                             ratios, strains);
        };
    };
    const RefusedCommand cases[] = {
        // A list of numbers only: the x is named.
        {vonMises("1, 0.8, x, 0.4", "0 1e-4 1e-3 1e-2", 4),
         vm + "GoverGmax must be a list of numbers, blanks or commas between them (\"x\" is not a number; GoverGmax = "},
        {vonMises("0.9999 0.8 0.4", kStrains), vm + "GoverGmax must start at 1"},
        {vonMises(kRatios, "0 1e-4"),
         vm + "ShearStrainGamma holds 2 values for total_number_of_shear_modulus = 3 points; the material is not made."},
        {vonMises(kRatios, "1e-12 1e-4 1e-3"), vm + "ShearStrainGamma must start at 0"},
        {vonMises("1 0.8", "0 1e-4", 2), "total_number_of_shear_modulus must be at least 3"},
        {vonMises(kRatios, "0 1e-3 1e-3"), "the entries of ShearStrainGamma must rise"},
        // No reduction at all: the backbone as steep as the elastic line.
        {vonMises("1 1 1", kStrains), "is as steep as the elastic line or steeper"},
        // A reduction faster than the strain grows: the backbone stress falls.
        {vonMises("1 0.9 0.05", kStrains), "the backbone stress Gmax (G/Gmax) gamma must rise from point to point"},
        {[] {
             return add_constitutive_model_NDMaterialLT_vonMisesMultipleYieldSurface_by_GGmax_E2G(1, 2000, 2.6e8, 0.3,
                                                                                                  3, "1 0.8", kStrains);
         },
         vm + "GoverGmax holds 2 values for total_number_of_shear_modulus = 3 points; the material is not made."},
        {[] {
             return add_constitutive_model_NDMaterialLT_DruckerPragerMultipleYieldSurface_by_GGmax_E2G(
                 1, 2000, 2.6e8, 0.3, 1e5, 1e5, 0.5, 0.0, 0.6, 1.0, 3, kRatios, "0.1 1e-4 1e-3");
         },
         dp + "ShearStrainGamma must start at 0"},
        {[] {
             return add_constitutive_model_NDMaterialLT_DruckerPragerMultipleYieldSurface_by_GGmax(
                 1, 2000, 1e8, 0.3, 0.0, 1e5, 0.5, 0.0, 0.6, 1.0, 3, kRatios, kStrains);
         },
         "initial_confining_stress must be positive"},
        {[] {
             return add_constitutive_model_NDMaterialLT_vonMisesMultipleYieldSurface(1, 2000, 2.6e8, 0.3, 3, "1 2", 1.0,
                                                                                    "3 2 1", 1.0);
         },
         "radiuses_of_yield_surface holds 2 values for total_number_of_yield_surface = 3 surfaces"},
        {[] {
             return add_constitutive_model_NDMaterialLT_DruckerPragerMultipleYieldSurface(
                 1, 2000, 1e8, 0.3, 1e5, 1e5, 0.5, 0.0, 0.6, 1.0, 2, "0.5 1", 1.0, "1e7", 1.0);
         },
         "hardening_parameters_of_yield_surfaces holds 1 values for total_number_of_yield_surface = 2 surfaces"},
        {[] {
             return add_constitutive_model_NDMaterialLT_RoundedMohrCoulombMultipleYieldSurface(
                 1, 2000, 1e8, 0.3, 1e5, 1e5, 0.5, 0.0, 0.8, 0.6, 1.0, 0, "0.5", 1.0, "0", 1.0);
         },
         "total_number_of_yield_surface must be at least 1"},
    };
    expectEachRefused(cases);
}

// A curve whose lists are too short or start elsewhere than at 1 and 0 is
// told first in the language's own two lines (the first of the four faults,
// in the order sizes of G/Gmax, its start, size of the strains, their start),
// then in the statement's line with the cause; a list that is no list of
// numbers, and a fault the four do not name, only in the statement's line.
TEST_F(MultiYieldMaterialCommands, BadCurvesOpenWithTheLanguagesOwnLines) {
    const std::string vm = "User Input Error: vonMisesMultipleYieldSurfaceGGMAX material # 1\n";
    const std::string dp = "User Input Error: DruckerPragerMultipleYieldSurfaceGGMAX material # 1\n";
    const std::string sizeOfRatios =
        "User Input Error: The size of GoverGmaxStr should be equal to total_number_of_shear_modulus. \n";
    const std::string sizeOfStrains =
        "User Input Error: The size of ShearStrainGammaStr should be equal to total_number_of_shear_modulus. \n";
    auto vonMises = [](const char* ratios, const char* strains, int n = 3) {
        return [=] {
            return add_constitutive_model_NDMaterialLT_vonMisesMultipleYieldSurface_by_GGmax(1, 2000, 1e8, 0.3, n,
                                                                                             ratios, strains);
        };
    };
    auto vonMisesE = [](const char* ratios, const char* strains) {
        return [=] {
            return add_constitutive_model_NDMaterialLT_vonMisesMultipleYieldSurface_by_GGmax_E2G(1, 2000, 2.6e8, 0.3, 3,
                                                                                                 ratios, strains);
        };
    };
    auto druckerPrager = [](const char* ratios, const char* strains) {
        return [=] {
            return add_constitutive_model_NDMaterialLT_DruckerPragerMultipleYieldSurface_by_GGmax(
                1, 2000, 1e8, 0.3, 1e5, 1e5, 0.5, 0.0, 0.6, 1.0, 3, ratios, strains);
        };
    };
    auto druckerPragerE = [](const char* ratios, const char* strains) {
        return [=] {
            return add_constitutive_model_NDMaterialLT_DruckerPragerMultipleYieldSurface_by_GGmax_E2G(
                1, 2000, 2.6e8, 0.3, 1e5, 1e5, 0.5, 0.0, 0.6, 1.0, 3, ratios, strains);
        };
    };
    struct Case {
        std::function<int()> command;
        std::string ownLines;  // empty: none
        const char* statement;
    };
    const char* vmLabel = "Error: (add material type vonMisesMultipleYieldSurfaceGoverGmax) Material 1: ";
    const char* dpLabel = "Error: (add material type DruckerPragerMultipleYieldSurfaceGoverGmax) Material 1: ";
    const Case cases[] = {
        {vonMises("1 0.8", kStrains), vm + sizeOfRatios, vmLabel},
        // Both lists wrong: the first fault is told.
        {vonMises("0.9 0.8", "1e-4"), vm + sizeOfRatios, vmLabel},
        {vonMises("0.9999 0.8 0.4", kStrains), vm + "User Input Error: GoverGmax should start from 1. \n", vmLabel},
        {vonMises(kRatios, "0 1e-4"), vm + sizeOfStrains, vmLabel},
        {vonMises(kRatios, "1e-12 1e-4 1e-3"), vm + "User Input Error: ShearStrainGammaStr should start from 0. \n",
         vmLabel},
        {vonMisesE("1 0.8", kStrains), vm + sizeOfRatios, vmLabel},
        {druckerPrager(kRatios, "0 1e-4 1e-3 1e-2"), dp + sizeOfStrains, dpLabel},
        {druckerPragerE(kRatios, "0.1 1e-4 1e-3"), dp + "User Input Error: ShearStrainGammaStr should start from 0. \n",
         dpLabel},
        {vonMises("1, 0.8, x", kStrains), "", vmLabel},
        {vonMises(kRatios, "0 1e-3 1e-3"), "", vmLabel},
    };
    for (const Case& c : cases) {
        int result = 0;
        const std::string out = quiet([&] { result = c.command(); });
        EXPECT_EQ(result, -1) << out;
        EXPECT_EQ(out.find(c.ownLines + c.statement), 0u) << out;
        EXPECT_EQ(out.find("GGMAX", c.ownLines.size()), std::string::npos) << out;
        EXPECT_EQ(theDomain.getNDMaterialLT(1), nullptr) << out;
    }
}

// Three bricks, one of each class, sheared and committed, saved and
// restarted: every Gauss point takes the same next step (stress, tangent,
// active surface) as the model did before it was saved.
TEST_F(MultiYieldMaterialCommands, RestartedBricksTakeTheSameNextStep) {
    ModelName = "cyclic";
    int result = -1;
    quiet([&] { result = start_new_stage("one"); });
    // Given by the statement, the tolerance goes into the restart file, which
    // brings it back after the wipe has cleared it.
    quiet([&] { result = define_NDMaterialLT_constitutive_integration_algorithm_Backward(1, 1e-10, 1e-8, 100); });
    ASSERT_EQ(result, 0);
    ASSERT_EQ(add_constitutive_model_NDMaterialLT_vonMisesMultipleYieldSurface_by_GGmax(1, 2000, 1e8, 0.3, 3, kRatios,
                                                                                         kStrains),
              0);
    ASSERT_EQ(add_constitutive_model_NDMaterialLT_DruckerPragerMultipleYieldSurface_by_GGmax(
                  2, 2000, 1e8, 0.3, 1e5, 1e5, 0.5, 0.0, 0.6, 1.0, 3, kRatios, kStrains),
              0);
    ASSERT_EQ(add_constitutive_model_NDMaterialLT_RoundedMohrCoulombMultipleYieldSurface(
                  3, 2000, 1e8, 0.3, 1e5, 1e5, 0.5, 0.0, 0.8, 0.6, 1.0, 2, "0.2 0.6", 1.0, "2e7 0", 1.0),
              0);
    constexpr int bricks = 3;
    for (int b = 0; b < bricks; ++b) {
        const int first = 10 * b + 1;
        for (int a = 0; a < 8; ++a)
            ASSERT_EQ(add_node(first + a, 3, (a & 1) ? 1.0 : 0.0, (a & 2) ? 1.0 : 0.0, (a & 4) ? 1.0 : 0.0), 0);
        ASSERT_EQ(add_element_brick_8node(b + 1, first + 4, first + 5, first + 7, first + 6, first + 0, first + 1,
                                          first + 3, first + 2, b + 1),
                  0);
    }
    // Simple shear u_x = g z with a little compression u_z = -c z.
    auto impose = [&](double g, double c) {
        for (int b = 0; b < bricks; ++b) {
            for (int a = 0; a < 8; ++a) {
                Node* node = theDomain.getNode(10 * b + 1 + a);
                Vector d(3);
                d(0) = g * node->getCrds()(2);
                d(2) = -c * node->getCrds()(2);
                node->setTrialDisp(d);
            }
            ASSERT_EQ(theDomain.getElement(b + 1)->update(), 0) << b;
        }
    };
    auto commit = [&] {
        for (int b = 0; b < bricks; ++b) {
            theDomain.getElement(b + 1)->commitState();
            for (int a = 0; a < 8; ++a) theDomain.getNode(10 * b + 1 + a)->commitState();
        }
    };
    auto point = [](int element) -> const MultiYieldSurfaceMaterial& {
        return dynamic_cast<const MultiYieldSurfaceMaterial&>(
            dynamic_cast<EightNodeBrick*>(theDomain.getElement(element))->pointMaterial(0));
    };
    impose(6e-4, 1e-4);
    commit();
    impose(-4e-4, 2e-4);  // a reversal
    commit();
    // The next step before the save, then back to the committed state.
    impose(3e-4, 2e-4);
    elastoplastic::Tensor2 next[bricks];
    double nextTangent[bricks], nextActive[bricks];
    for (int b = 0; b < bricks; ++b) {
        next[b] = point(b + 1).trialStress();
        nextTangent[b] = point(b + 1).getTangentTensor()(0, 2, 0, 2);
        nextActive[b] = point(b + 1).getNumActiveYS();
        EXPECT_GT(nextActive[b], 0) << "brick " << b + 1 << " stays elastic";
        theDomain.getElement(b + 1)->revertToLastCommit();
    }
    theDomain.set_analysis_type(1); // the state of a static run, which names the file
    quiet([&] { result = save_model(); });
    ASSERT_EQ(result, 0);
    const std::string file = restart_file_name();
    wipe_model();
    quiet([&] { result = restart_model(file); });
    ASSERT_EQ(result, 0);
    impose(3e-4, 2e-4);
    const int classes[bricks] = {vonMises_multi_surface::classTag, DruckerPrager_multi_yield_surface::classTag,
                                 RoundedMohrCoulomb_multi_surface::classTag};
    for (int b = 0; b < bricks; ++b) {
        EXPECT_EQ(point(b + 1).getClassTag(), classes[b]);
        for (int k = 0; k < 9; ++k) EXPECT_EQ(point(b + 1).trialStress()[k], next[b][k]) << b << " " << k;
        EXPECT_EQ(point(b + 1).getTangentTensor()(0, 2, 0, 2), nextTangent[b]) << b;
        EXPECT_EQ(point(b + 1).getNumActiveYS(), nextActive[b]) << b;
    }
}
