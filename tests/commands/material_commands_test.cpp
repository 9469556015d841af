/*
 * Calls material commands as plain functions and checks both outcomes: an accepted call returns 0
 * and leaves a material in theDomain, while a refused one returns -1, says why and adds nothing.
 * The text comes from quiet(), which runs a lambda and returns what was printed; the material is
 * then fetched by its tag and its constants compared with the arguments. Two stores are read,
 * getNDMaterial and getNDMaterialLT, so a lookup must use the one its command fills. Tags 1 to 4
 * recur across tests, so each test needs a domain in which they are free.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CommandFixture.h"
#include "commands/materials.h"
#include "materials/elastoplastic/DruckerPragerModels.h"
#include "materials/nd/Duncan_Chang_Nonlinear_ElasticIsotropic3DLT.h"
#include "materials/nd/ElasticCrossAnisotropic.h"
#include "materials/nd/ElasticIsotropic3D.h"
#include "materials/nd/NonlinearIsotropic3DLT.h"

namespace {

class MaterialCommands : public CommandTest {};

// KE, KB and pa vary and the other constants are fixed. Counting 1900 as constant 1, KB is
// constant 10, as the refusal message numbers it, and pa is constant 12, which constants() returns
// at index 11.
int nonlinear(int tag, double KE, double KB, double pa) {
    return add_constitutive_model_NDMaterial_nonlinear_elastic_isotropic_3d(tag, 1900, KE, 0, 0.5, 0, 0, 0, 0, 0, KB,
                                                                             0, pa, 0, 0, 0, 0, 0);
}

}  // namespace

TEST_F(MaterialCommands, EachCommandStoresItsMaterialWithItsConstants) {
    std::string out = quiet([] {
        EXPECT_EQ(add_constitutive_model_NDMaterial_linear_elastic_crossanisotropic(1, 6e7, 4e7, 0.25, 0.3, 1.8e7,
                                                                                    1900),
                  0);
        EXPECT_EQ(add_constitutive_model_NDMaterialLT_Duncan_Chang_nonlinear_elastic_isotropic_3d(2, 2000, 3e7, 0.3,
                                                                                                  500, 101325, 0.5),
                  0);
        EXPECT_EQ(nonlinear(3, 300, 250, 1e5), 0);
        EXPECT_EQ(add_constitutive_model_NDMaterial_linear_elastic_isotropic_3d(4, 1e7, 0.25, 1800), 0);
    });
    EXPECT_EQ(out, "");
    auto* cross = theDomain.getNDMaterialLT<ElasticCrossAnisotropic>(1);
    ASSERT_NE(cross, nullptr);
    EXPECT_EQ(cross->getClassTag(), 17);
    // The comparison is exact because the arguments should arrive unchanged. The two moduli differ
    // (6e7 and 4e7), as do the two ratios (0.25 and 0.3), so a swapped pair would show here.
    EXPECT_EQ(cross->constants().Ev, 4e7);
    EXPECT_EQ(cross->constants().nuhv, 0.25);
    EXPECT_EQ(cross->getRho(), 1900);
    auto* dc = theDomain.getNDMaterialLT<Duncan_Chang_Nonlinear_ElasticIsotropic3DLT>(2);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc->getClassTag(), 39);
    EXPECT_EQ(dc->getE(), 3e7);
    EXPECT_EQ(dc->getDCC_Pa(), 101325);
    // This command takes the density second, right after the tag, where the cross-anisotropic and
    // isotropic ones take it last.
    EXPECT_EQ(dc->getRho(), 2000);
    auto* nl = theDomain.getNDMaterialLT<NonlinearIsotropic3DLT>(3);
    ASSERT_NE(nl, nullptr);
    EXPECT_EQ(nl->getClassTag(), 4005);
    EXPECT_EQ(nl->constants()[11], 1e5);
    auto* older = theDomain.getNDMaterial<ElasticIsotropic3D>(4);
    ASSERT_NE(older, nullptr) << "the older interface's material goes to its own store";
    EXPECT_EQ(older->getClassTag(), 16);
    // The same tag looked up in the LT store finds nothing, so the two stores do not share their
    // materials.
    EXPECT_EQ(theDomain.getNDMaterialLT(4), nullptr);
    EXPECT_EQ(older->getE(), 1e7);
}

TEST_F(MaterialCommands, ConstantsWithoutAPositiveDefiniteStiffnessAreRefusedWithTheirValue) {
    // Each message is a fragment to be found in the output, so a row can check the label, the tag,
    // or just the constant and its value. The first row fails on a combination: 1 - 0.3 - 2 *
    // 0.5^2 * 6e7 / 4e7 = -0.05 is not positive, whereas the 0.25 accepted in the test above gives
    // 0.5125.
    const struct {
        std::function<int()> command;
        const char* message;
    } cases[] = {
        {[] { return add_constitutive_model_NDMaterial_linear_elastic_crossanisotropic(1, 6e7, 4e7, 0.5, 0.3, 1e7, 0); },
         "Error: (add material type linear_elastic_crossanisotropic) Material 1: poisson_ratio_h_v is "
         "too large for the other constants (poisson_ratio_h_v = 0.5)"},
        {[] { return add_constitutive_model_NDMaterial_linear_elastic_crossanisotropic(1, 6e7, 4e7, 0.2, 0.3, 0, 0); },
         "Material 1: shear_modulus_h_v must be positive (shear_modulus_h_v = 0 Pa): an elastic stiffness"},
        {[] {
             // Exactly 0.5 is the excluded bound: the bulk modulus E / (3 (1 - 2 nu)) would divide
             // by zero.
             return add_constitutive_model_NDMaterialLT_Duncan_Chang_nonlinear_elastic_isotropic_3d(2, 2000, 3e7, 0.5,
                                                                                                    500, 1e5, 0.5);
         },
         "Error: (add material type Duncan_Chang_nonlinear_elastic_isotropic_3d_LT) Material 2: "
         "poisson_ratio must lie between -1 and 0.5, both excluded (poisson_ratio = 0.5)"},
        {[] {
             return add_constitutive_model_NDMaterialLT_Duncan_Chang_nonlinear_elastic_isotropic_3d(2, 2000, 3e7, 0.3,
                                                                                                    500, 0, 0.5);
         },
         "DuncanChang_pa must be positive (DuncanChang_pa = 0 Pa)"},
        {[] { return nonlinear(3, 300, 0, 1e5); }, "Material 3: constant 10 (KB) must be positive"},
        {[] { return add_constitutive_model_NDMaterial_linear_elastic_isotropic_3d(4, 1e7, -1.5, 0); },
         "Error: (add_constitutive_model_NDMaterial_linear_elastic_isotropic_3d) Material 4: poisson_ratio must lie "
         "between -1 and 0.5"},
    };
    for (const auto& c : cases) {
        // Starting from 0 means a -1 must come from the command; the lambda passes it out by
        // reference, since quiet() returns the text.
        int result = 0;
        const std::string err = quiet([&] { result = c.command(); });
        EXPECT_EQ(result, -1);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    EXPECT_EQ(theDomain.getNDMaterialLT(1), nullptr);
    EXPECT_EQ(theDomain.getNDMaterialLT(2), nullptr);
    EXPECT_EQ(theDomain.getNDMaterialLT(3), nullptr);
    EXPECT_EQ(theDomain.getNDMaterial(4), nullptr);
}

// The two calls differ in the modulus alone, 1e7 then 2e7, so the value read at the end tells
// which material the store holds.
TEST_F(MaterialCommands, ATakenTagIsRefusedAndTheFirstMaterialKept) {
    quiet([] { add_constitutive_model_NDMaterial_linear_elastic_isotropic_3d(4, 1e7, 0.25, 0); });
    int result = 0;
    const std::string err =
        quiet([&] { result = add_constitutive_model_NDMaterial_linear_elastic_isotropic_3d(4, 2e7, 0.25, 0); });
    EXPECT_EQ(result, -1);
    EXPECT_NE(err.find("Error: add material # 4: a three-dimensional material 4 exists already: give the material a "
                       "number of its own; it is not added.\n"),
              std::string::npos);
    EXPECT_EQ(theDomain.getNDMaterial(4)->getE(), 1e7);
}

// The Drucker-Prager cone with a deviatoric flow: the command builds it from
// (tag, density, E, nu, k0, H_alpha, H_k, p0), starting at the stress -p0
// times the identity; elastic constants without a positive definite
// stiffness are refused like those of every material command.
TEST_F(MaterialCommands, DruckerPragerVonMisesLinearHardeningIsBuiltFromItsConstants) {
    EXPECT_EQ(quiet([] {
                  EXPECT_EQ(add_constitutive_model_NDMaterialLT_druckerprager_vonmises_linear_hardening(
                                5, 1800, 1e8, 0.25, 0.9, 20.0, 5.0, 1e5),
                            0);
              }),
              "");
    auto* dp = theDomain.getNDMaterialLT<DruckerPragerVonMisesLinearHardening>(5);
    ASSERT_NE(dp, nullptr);
    EXPECT_EQ(dp->getClassTag(), 5003);
    EXPECT_EQ(dp->getRho(), 1800);
    EXPECT_EQ(dp->getLinearH_alpha(), 20.0);
    EXPECT_EQ(dp->getLinearH_k(), 5.0);
    EXPECT_EQ(dp->findInternalVariable("k").values[0], 0.9);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(dp->getStressTensor()(i, j), i == j ? -1e5 : 0.0);
    // Shear entry of the starting tangent, which is elastic: G = E / (2 (1 + nu)) = 1e8 / 2.5 =
    // 4e7. The value comes from arithmetic, hence the tolerance.
    EXPECT_NEAR(dp->getTangentTensor()(0, 1, 0, 1), 1e8 / 2.5, 1e-6);

    int result = 0;
    const std::string err = quiet([&] {
        result = add_constitutive_model_NDMaterialLT_druckerprager_vonmises_linear_hardening(6, 1800, 1e8, 0.5, 0.9,
                                                                                            0.0, 0.0, 1e5);
    });
    EXPECT_EQ(result, -1);
    EXPECT_NE(err.find("Error: (add_constitutive_model_NDMaterialLT_druckerprager_vonmises_linear_hardening) Material "
                       "6: poisson_ratio must lie between -1 and 0.5"),
              std::string::npos)
        << err;
    EXPECT_EQ(theDomain.getNDMaterialLT(6), nullptr);
}
