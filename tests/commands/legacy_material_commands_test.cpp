// The commands of the hand-coded models: each builds its model with the
// constants in the model's order (mass density first in the command), and
// constants that give no stiffness or no yield surface are refused.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CommandFixture.h"
#include "commands/legacy_materials.h"
#include "materials/legacy/HandCodedModels.h"
#include "materials/legacy/Pisano_model.h"

namespace {

using LegacyMaterialCommands = CommandTest;

// Builds five materials under tags 1 to 5 in one domain, then looks each up by tag and reads
// constants back through its getters. Neighbouring arguments mostly differ in value, so two
// swapped constants would show up as a wrong getter result.
TEST_F(LegacyMaterialCommands, EachCommandBuildsItsModelWithTheConstantsInPlace) {
    ASSERT_EQ(add_constitutive_model_NDMaterial_accelerated_vonmises_perfectly_plastic(1, 1800, 2e7, 0.3, 100, 50, 30,
                                                                                       1e-9, 0.0),
              0);
    ASSERT_EQ(add_constitutive_model_NDMaterial_accelerated_vonmises_isotropic_hardening(2, 1800, 2e7, 0.3, 100, 7e5,
                                                                                         50, 30, 1e-9, 0.0),
              0);
    ASSERT_EQ(add_constitutive_model_NDMaterial_accelerated_druckerprager_kinematic_hardening(
                  3, 1800, 2e7, 0.3, 0.5, 2.0, 1.0, 50, 30, 1e-9, 0.0),
              0);
    // The last two stresses differ in sign: p0 is given as the positive 100, while the initial
    // stress is given as -100 and is expected unchanged in the first trial stress component below.
    ASSERT_EQ(add_constitutive_model_NDMaterial_accelerated_camclay(4, 1800, 0.8, 1.2, 0.2, 0.05, 0.3, 10, 100, -100,
                                                                    30, 1e-9, 0.0),
              0);
    // The density does not follow the tag here as it does in the four commands above: 1800 is the
    // ninth argument, and beta_min is the last.
    ASSERT_EQ(add_constitutive_model_NDMaterial_pisano(5, 2e7, 0.3, 1.2, 0.8, 0.5, 20, 1.5, 1800, 100, 0.01), 0);
    // The cast gives null both for a missing tag and for a material of another class, so the
    // assertion after it covers both and must come before any getter is called.
    auto* pp = dynamic_cast<vonMisesPP*>(theDomain.getNDMaterial(1));
    ASSERT_NE(pp, nullptr);
    EXPECT_EQ(pp->getRho(), 1800);
    EXPECT_EQ(pp->getE(), 2e7);
    EXPECT_EQ(pp->getk(), 100);
    EXPECT_EQ(pp->getInitialConfiningStress(), 50);
    EXPECT_EQ(pp->search().maxRootIterations, 30);
    auto* ih = dynamic_cast<vonMisesIH*>(theDomain.getNDMaterial(2));
    ASSERT_NE(ih, nullptr);
    EXPECT_EQ(ih->getH(), 7e5);
    auto* kh = dynamic_cast<DruckerPragerKH*>(theDomain.getNDMaterial(3));
    ASSERT_NE(kh, nullptr);
    EXPECT_EQ(kh->getha(), 2.0);
    EXPECT_EQ(kh->getCr(), 1.0);
    auto* cc = dynamic_cast<CamClay*>(theDomain.getNDMaterial(4));
    ASSERT_NE(cc, nullptr);
    EXPECT_EQ(cc->getp0(), 100);
    EXPECT_EQ(cc->getlambda(), 0.2);
    EXPECT_EQ(cc->getRho(), 1800);
    EXPECT_EQ(cc->trialStress()[0], -100);
    auto* pisano = dynamic_cast<Pisano_model*>(theDomain.getNDMaterial(5));
    ASSERT_NE(pisano, nullptr);
    EXPECT_EQ(pisano->getbeta_min(), 0.01);
    EXPECT_EQ(pisano->getRho(), 1800);
}

TEST_F(LegacyMaterialCommands, ConstantsWithoutAStiffnessOrASurfaceAreRefused) {
    // The text in what serves twice: it labels the trace and must also appear in the error
    // message, so rewording a message can fail this test.
    struct Case {
        const char* what;
        std::function<int()> command;
    };
    // Each row spoils one constant. The lambda row sets lambda equal to kappa (both 0.05), so
    // equality is refused too, and a Poisson's ratio of 0.5 makes E / (3 (1 - 2 nu)) divide by
    // zero.
    const std::vector<Case> cases = {
        {"kappa", [] { return add_constitutive_model_NDMaterial_accelerated_camclay(1, 1800, 0.8, 1.2, 0.2, 0.0, 0.3, 10, 100, -100, 30, 1e-9, 0); }},
        {"lambda", [] { return add_constitutive_model_NDMaterial_accelerated_camclay(1, 1800, 0.8, 1.2, 0.05, 0.05, 0.3, 10, 100, -100, 30, 1e-9, 0); }},
        {"M must", [] { return add_constitutive_model_NDMaterial_accelerated_camclay(1, 1800, 0.8, 0.0, 0.2, 0.05, 0.3, 10, 100, -100, 30, 1e-9, 0); }},
        {"p0", [] { return add_constitutive_model_NDMaterial_accelerated_camclay(1, 1800, 0.8, 1.2, 0.2, 0.05, 0.3, 10, -5, -100, 30, 1e-9, 0); }},
        {"poisson_ratio", [] { return add_constitutive_model_NDMaterial_accelerated_vonmises_perfectly_plastic(1, 1800, 2e7, 0.5, 100, 50, 30, 1e-9, 0); }},
        {"k must", [] { return add_constitutive_model_NDMaterial_accelerated_druckerprager_perfectly_plastic(1, 1800, 2e7, 0.3, -0.5, 50, 30, 1e-9, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The capture is ended in the same pass, since GoogleTest allows only one stderr capturer
        // at a time.
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.command(), -1);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.what), std::string::npos) << said;
        // Every case reuses tag 1, so this also shows that the next case starts with the tag free.
        EXPECT_EQ(theDomain.getNDMaterial(1), nullptr);
    }
}

}  // namespace
