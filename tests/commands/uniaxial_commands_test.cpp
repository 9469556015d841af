// The uniaxial material commands build their class from SI values and keep
// the model's store free of refused materials.
#include <gtest/gtest.h>

#include "CommandFixture.h"
#include "commands/uniaxial_materials.h"
#include "materials/uniaxial/Concrete02.h"
#include "materials/uniaxial/ElasticMaterial.h"
#include "materials/uniaxial/Steel01.h"
#include "materials/uniaxial/Steel02.h"
#include "materials/uniaxial/UniaxialMaterial.h"

namespace {
class UniaxialCommands : public CommandTest {};

// The stress of a trial on a material of the model's store.
double stressAt(int number, double strain, double rate = 0.0) {
    UniaxialMaterial* m = theDomain.getUniaxialMaterial(number);
    EXPECT_NE(m, nullptr);
    if (m == nullptr) return 0.0;
    m->setTrialStrain(strain, rate);
    return m->getStress();
}
}  // namespace

TEST_F(UniaxialCommands, EachCommandStoresItsClassWithItsParameters) {
    const double fy = 415e6, E0 = 200e9, b = 0.01, epsy = fy / E0;
    ASSERT_EQ(add_constitutive_model_uniaxial_elastic(1, E0, 3e6), 0);
    ASSERT_EQ(add_constitutive_model_uniaxial_steel01(2, fy, E0, b, 0.0, 1.0, 0.0, 1.0), 0);
    ASSERT_EQ(add_constitutive_model_uniaxial_steel02(3, fy, E0, b, 18.0, 0.925, 0.15, 0.0, 1.0, 0.0, 1.0), 0);
    ASSERT_EQ(add_constitutive_model_uniaxial_concrete02(4, -30e6, -0.002, -6e6, -0.006, 0.1, 3e6, 1.5e9), 0);

    const int classTags[] = {ElasticMaterial::classTag, Steel01::classTag, Steel02::classTag, Concrete02::classTag};
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(theDomain.getUniaxialMaterial(n)->getClassTag(), classTags[n - 1]) << n;

    EXPECT_DOUBLE_EQ(stressAt(1, 1e-3, 0.5), E0 * 1e-3 + 3e6 * 0.5);
    EXPECT_DOUBLE_EQ(stressAt(2, 3.0 * epsy), fy + b * E0 * 2.0 * epsy);
    EXPECT_NEAR(stressAt(3, 20.0 * epsy), fy + b * E0 * 19.0 * epsy, 1e-3 * fy);
    EXPECT_DOUBLE_EQ(stressAt(4, -0.002), -30e6);                  // the compressive strength
    EXPECT_DOUBLE_EQ(stressAt(4, 0.5 * 3e6 / 30e9), 0.5 * 3e6);    // half the tensile strength, Ei = 2 fc / epsc0
}

TEST_F(UniaxialCommands, TakenNumberKeepsTheFirstMaterial) {
    ASSERT_EQ(add_constitutive_model_uniaxial_elastic(7, 1e9, 0.0), 0);
    std::string printed;
    int result = 0;
    printed = quiet([&] { result = add_constitutive_model_uniaxial_steel01(7, 1e6, 1e9, 0.1, 0, 1, 0, 1); });
    EXPECT_EQ(result, -1);
    EXPECT_NE(printed.find("Error: add material # 7: a uniaxial material 7 exists already: give the material a number "
                           "of its own; it is not added."),
              std::string::npos)
        << printed;
    EXPECT_EQ(theDomain.getUniaxialMaterial(7)->getClassTag(), ElasticMaterial::classTag);
}

TEST_F(UniaxialCommands, RefusedParametersLeaveTheNumberFree) {
    int result = 0;
    quiet([&] { result = add_constitutive_model_uniaxial_steel02(8, 415e6, 200e9, 1.0, 18, 0.925, 0.15, 0, 1, 0, 1); });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(theDomain.getUniaxialMaterial(8), nullptr);
    EXPECT_EQ(add_constitutive_model_uniaxial_steel02(8, 415e6, 200e9, 0.02, 18, 0.925, 0.15, 0, 1, 0, 1), 0);
}
