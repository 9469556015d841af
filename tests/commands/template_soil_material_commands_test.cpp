// The commands of the template soil models: each builds its class, turning
// the friction and dilatancy angles and the cohesion into the slopes and the
// cohesion term of the hyperbolic surface; the Cam-Clay command puts the
// mass density last and refuses constants with which the model cannot work.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "CommandFixture.h"
#include "commands/materials.h"
#include "materials/elastoplastic/CamClayLT.h"
#include "materials/elastoplastic/HyperbolicDruckerPragerModels.h"
#include "materials/elastoplastic/VonMisesArmstrongFrederick.h"

namespace {

class TemplateSoilCommands : public CommandTest {};

elastoplastic::Tensor2 isotropic(double s) {
    elastoplastic::Tensor2 t;
    t[0] = t[4] = t[8] = s;
    return t;
}

}  // namespace

// On the axis (alpha = 0, sigma = -p delta) the hyperbolic surface is
// f = a k - k p - c, with k = 3 tan(phi) / sqrt(9 + 12 tan^2 phi) and
// c = 3 cohesion / sqrt(9 + 12 tan^2 phi); the non-associated flow there is
// (d / 3) delta with d = 3 tan(psi) / sqrt(9 + 12 tan^2 psi).
TEST_F(TemplateSoilCommands, HyperbolicCommandsConvertTheAnglesAndTheCohesion) {
    const double phi = 0.6, psi = 0.2, cohesion = 2e4, a = 5e3;
    const double t = std::tan(phi), x = std::sqrt(9 + 12 * t * t);
    const double k = 3 * t / x, c = 3 * cohesion / x, d = 3 * std::tan(psi) / std::sqrt(9 + 12 * std::tan(psi) * std::tan(psi));
    // Rates of a soil (k gains 0.04 per 0.1 % of plastic strain), which no
    // statement warns of.
    const std::string out = quiet([&] {
        EXPECT_EQ(add_constitutive_model_NDMaterialLT_hyperbolicdruckerprager_linear_hardening(1, 2000, 1e8, 0.25, phi,
                                                                                               cohesion, a, 30, 40,
                                                                                               1e5),
                  0);
        EXPECT_EQ(add_constitutive_model_NDMaterialLT_hyperbolicdruckerprager_armstrong_frederick(
                      2, 2000, 1e8, 0.25, phi, cohesion, a, 1e6, 10, 40, 1e5),
                  0);
        EXPECT_EQ(add_constitutive_model_NDMaterialLT_hyperbolicdruckerprager_non_associate_linear_hardening(
                      3, 2000, 1e8, 0.25, phi, cohesion, a, psi, 30, 40, 1e5),
                  0);
        EXPECT_EQ(add_constitutive_model_NDMaterialLT_hyperbolicdruckerprager_non_associate_armstrong_frederick(
                      4, 2000, 1e8, 0.25, phi, cohesion, a, psi, 1e6, 10, 40, 1e5),
                  0);
    });
    EXPECT_EQ(out, "");
    const double p = 3e4;
    auto check = [&](auto* m, int classTag, bool associated) {
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->getClassTag(), classTag);
        EXPECT_EQ(m->getRho(), 2000.0);
        EXPECT_NEAR(m->yieldValue(isotropic(-p)), a * k - k * p - c, 1e-9 * p);
        EXPECT_NEAR(m->getStressTensor()(0, 0), -1e5, 0.0);
        elastoplastic::Tensor2 flow;
        m->components().flowDirection(isotropic(-p), flow);
        EXPECT_NEAR(flow[0], (associated ? k : d) / 3, 1e-12);
    };
    check(theDomain.getNDMaterialLT<HyperbolicDruckerPragerLinearHardening>(1), 5012, true);
    check(theDomain.getNDMaterialLT<HyperbolicDruckerPragerArmstrongFrederick>(2), 5013, true);
    check(theDomain.getNDMaterialLT<HyperbolicDruckerPragerNonAssociateLinearHardening>(3), 5014, false);
    check(theDomain.getNDMaterialLT<HyperbolicDruckerPragerNonAssociateArmstrongFrederick>(4), 5015, false);
    EXPECT_EQ(theDomain.getNDMaterialLT<HyperbolicDruckerPragerArmstrongFrederick>(2)->getAF_ha(), 1e6);
    EXPECT_EQ(theDomain.getNDMaterialLT<HyperbolicDruckerPragerLinearHardening>(1)->getLinearH_alpha(), 30);
}

// The Cam-Clay command: the material at the initial pressure with its p0; the
// von Mises Armstrong-Frederick command (no statement calls it): the radius
// first among the hardening constants.
TEST_F(TemplateSoilCommands, CamClayAndVonMisesArmstrongFrederickCommands) {
    EXPECT_EQ(quiet([] {
                  EXPECT_EQ(add_constitutive_model_NDMaterialLT_camclay(1, 1800, 1.2, 0.2, 0.04, 1.2, 2e5, 0.3, 1.5e5), 0);
                  EXPECT_EQ(add_constitutive_model_NDMaterialLT_vonMises_ArmstrongFrederick(2, 7800, 2e11, 0.3, 2.5e8,
                                                                                             2e10, 200, 5e2),
                            0);
              }),
              "");
    const CamClayLT* clay = theDomain.getNDMaterialLT<CamClayLT>(1);
    ASSERT_NE(clay, nullptr);
    EXPECT_EQ(clay->getClassTag(), 5008);
    EXPECT_EQ(clay->getRho(), 1800.0);
    EXPECT_EQ(clay->findInternalVariable("p0").values[0], 2e5);
    EXPECT_EQ(clay->getStressTensor()(1, 1), -1.5e5);
    // The ellipse: zero at p = p0.
    EXPECT_NEAR(clay->yieldValue(isotropic(-2e5)), 0.0, 1e-6);
    const VonMisesArmstrongFrederick* vm = theDomain.getNDMaterialLT<VonMisesArmstrongFrederick>(2);
    ASSERT_NE(vm, nullptr);
    EXPECT_EQ(vm->getClassTag(), 5007);
    EXPECT_NEAR(vm->yieldValue(elastoplastic::Tensor2{}), -0.816496580928 * 2.5e8, 1e-3);
    EXPECT_EQ(vm->getAF_ha(), 2e10);
    EXPECT_EQ(vm->getLinearH_k(), 5e2);
}

TEST_F(TemplateSoilCommands, ConstantsThatCannotBeAreRefused) {
    const char* camclay = "Error: (add material type CamClay) Material 1: ";
    const RefusedCommand cases[] = {
        {[] { return add_constitutive_model_NDMaterialLT_camclay(1, 1800, 0.0, 0.2, 0.04, 1.2, 2e5, 0.3, 1e5); },
         std::string(camclay) + "M must lie between 0 and 3, both excluded"},
        {[] { return add_constitutive_model_NDMaterialLT_camclay(1, 1800, 1.2, 0.2, 0.0, 1.2, 2e5, 0.3, 1e5); },
         std::string(camclay) + "kappa must be positive"},
        {[] { return add_constitutive_model_NDMaterialLT_camclay(1, 1800, 1.2, 0.04, 0.04, 1.2, 2e5, 0.3, 1e5); },
         std::string(camclay) + "lambda must be above kappa (0.04)"},
        {[] { return add_constitutive_model_NDMaterialLT_camclay(1, 1800, 1.2, 0.2, 0.04, -1.0, 2e5, 0.3, 1e5); },
         std::string(camclay) + "e0 must be positive"},
        {[] { return add_constitutive_model_NDMaterialLT_camclay(1, 1800, 1.2, 0.2, 0.04, 1.2, 0.0, 0.3, 1e5); },
         std::string(camclay) + "p0 must be positive (p0 = 0 Pa): the preconsolidation pressure, the size of the yield surface"},
        {[] { return add_constitutive_model_NDMaterialLT_camclay(1, 1800, 1.2, 0.2, 0.04, 1.2, 2e5, 0.5, 1e5); },
         std::string(camclay) + "poisson_ratio must lie between -1 and 0.5"},
        {[] { return add_constitutive_model_NDMaterialLT_camclay(1, 1800, 1.2, 0.2, 0.04, 1.2, 2e5, 0.3, 0.0); },
         std::string(camclay) + "initial_confining_stress must be positive"},
        {[] { return add_constitutive_model_NDMaterialLT_camclay(1, -1, 1.2, 0.2, 0.04, 1.2, 2e5, 0.3, 1e5); },
         std::string(camclay) + "mass_density must not be negative"},
        // e0 is the void ratio at 1 Pa: 1 + e at 100 kPa is 1.3 - 0.2 ln(1e5) = -1.00259.
        {[] { return add_constitutive_model_NDMaterialLT_camclay(1, 1800, 1.2, 0.3, 0.2, 0.3, 2e5, 0.3, 1e5); },
         std::string(camclay) + "the void ratio at the start, e = e0 - kappa ln(initial_confining_stress / 1 Pa) = "
                                "-2.00259, is not positive"},
        // A positive specific volume, but no void ratio: e = 0.4 - 0.04 ln(1e5) = -0.0605 at 100 kPa.
        {[] { return add_constitutive_model_NDMaterialLT_camclay(1, 1800, 1.2, 0.2, 0.04, 0.4, 2e5, 0.3, 1e5); },
         std::string(camclay) + "the void ratio at the start, e = e0 - kappa ln(initial_confining_stress / 1 Pa) = "
                                "-0.060517, is not positive"},
        // Started outside the ellipse: p0 below the starting pressure.
        {[] { return add_constitutive_model_NDMaterialLT_camclay(1, 1800, 1.2, 0.2, 0.04, 1.9, 5e4, 0.3, 1e5); },
         std::string(camclay) + "the starting stress lies outside the yield surface: initial_confining_stress = "
                                "100000 Pa exceeds p0 = 50000 Pa (overconsolidation ratio p0 / "
                                "initial_confining_stress = 0.5, below 1)"},
        {[] {
             return add_constitutive_model_NDMaterialLT_hyperbolicdruckerprager_linear_hardening(1, 2000, -1e8, 0.25, 0.5,
                                                                                                 0, 0, 0, 0, 0);
         },
         "Error: (add material type HyperbolicDruckerPragerLinearHardening) Material 1: "
         "elastic_modulus must be positive"},
        // No friction and no cohesion: no strength (a step would divide by it).
        {[] {
             return add_constitutive_model_NDMaterialLT_hyperbolicdruckerprager_linear_hardening(1, 2000, 1e8, 0.25, 0.0,
                                                                                                 0.0, 1, 0, 0, 1e5);
         },
         "Material 1: cohesion must be positive where friction_angle is 0: the surface sqrt(J2) = cohesion would "
         "have no strength (cohesion = 0 Pa)"},
        {[] {
             return add_constitutive_model_NDMaterialLT_hyperbolicdruckerprager_non_associate_linear_hardening(
                 1, 2000, 1e8, 0.25, 0.5, 0.0, 1, 0.1, 0, 0, -1e3);
         },
         "initial_confining_stress must be at least the surface's apex, -cohesion / tan(friction_angle) = 0 Pa"},
        {[] {
             return add_constitutive_model_NDMaterialLT_vonMises_ArmstrongFrederick(1, 7800, 2e11, 0.6, 2.5e8, 0, 0, 0);
         },
         "Error: (add_constitutive_model_NDMaterialLT_vonMises_ArmstrongFrederick) Material 1: poisson_ratio"},
    };
    expectEachRefused(cases);
}
