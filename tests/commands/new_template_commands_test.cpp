// The component-assembled sand statements' command functions: the values
// reach the store in the order the components read them.

#include <gtest/gtest.h>

#include "CommandFixture.h"
#include "commands/new_template.h"
#include "materials/new_template/NewTemplate3Dep.h"

namespace {
using NewTemplateCommands = CommandTest;
}

// lambda and xi reach the components as lambda and xi (constants 9 and 10
// of the store), cz and z_max land as constants 22 and 23, the cap pressure
// is the internal scalar and the sand starts under p_in.
TEST_F(NewTemplateCommands, Sanisand2008ValuesReachTheirComponents) {
    const double lambda = 0.019, xi = 0.7, cz = 600, zMax = 4, p0 = 1e7, pIn = 1e5;
    ASSERT_EQ(add_constitutive_model_NDMaterial_sanisand_2008(4, 0, 2000, 0.8, 125, 150, 101325, 0.01, 1.24, 0.712, xi,
                                                              lambda, 0.934, 0.01, 7.05, 0.968, 1.1, 0.704, 3.5,
                                                              5.5e6, 0.5, 0.1, 2.0, zMax, cz, p0, pIn, 20, 40, 1e-7,
                                                              1e-7),
              0);
    auto* m = dynamic_cast<NewTemplate3Dep*>(theDomain.getNDMaterial(4));
    ASSERT_NE(m, nullptr);
    const MaterialParameter& s = m->store();
    EXPECT_EQ(s.getMaterial_Constant(8), lambda);
    EXPECT_EQ(s.getMaterial_Constant(9), xi);
    EXPECT_EQ(s.getMaterial_Constant(21), cz);
    EXPECT_EQ(s.getMaterial_Constant(22), zMax);
    EXPECT_EQ(s.getInternal_Scalar(0), p0);
    EXPECT_EQ(m->trialStress()[0], -pIn);
    EXPECT_EQ(m->getRho(), 2000);
    EXPECT_EQ(m->method(), 0);
}

// The value after "algorithm" is the method: one outside 0 to 3 is refused
// and no material is made; the SANISAND 2004 statement likewise.
TEST_F(NewTemplateCommands, MethodOutsideZeroToThreeIsRefused) {
    EXPECT_EQ(add_constitutive_model_NDMaterial_sanisand_2008(5, 4, 2000, 0.8, 125, 150, 101325, 0.01, 1.24, 0.712,
                                                              0.7, 0.019, 0.934, 0.01, 7.05, 0.968, 1.1, 0.704, 3.5,
                                                              5.5e6, 0.5, 0.1, 2.0, 4, 600, 1e7, 1e5, 20, 40, 1e-7,
                                                              1e-7),
              -1);
    EXPECT_EQ(theDomain.getNDMaterial(5), nullptr);
    EXPECT_EQ(add_constitutive_model_NDMaterial_sanisand_2004(6, -1, 2000, 0.8, 125, 0.05, 101325, 0.01, 1.25, 0.712,
                                                              0.019, 0.7, 0.934, 0.01, 7.05, 0.968, 1.1, 0.704, 3.5,
                                                              4, 600, 1e5, 20, 40, 1e-7, 1e-7),
              -1);
    EXPECT_EQ(theDomain.getNDMaterial(6), nullptr);
}
