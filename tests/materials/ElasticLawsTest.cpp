#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "materials/nd/ElasticCrossAnisotropic.h"
#include "materials/nd/ElasticIsotropic3DLT.h"
#include "materials/nd/ElasticLaws.h"

using namespace elastic_laws;

namespace {

// The transversely isotropic stiffness in closed form, written from the
// constants (m = 1 - nuhh - 2 n nuhv^2 with n = Eh / Ev).
void closedForm(const CrossAnisotropic& c, Voigt6& C) {
    const double n = c.Eh / c.Ev;
    const double m = 1.0 - c.nuhh - 2.0 * n * c.nuhv * c.nuhv;
    for (int a = 0; a < 6; ++a)
        for (int b = 0; b < 6; ++b) C[a][b] = 0.0;
    C[0][0] = C[1][1] = c.Eh * (1.0 - n * c.nuhv * c.nuhv) / ((1.0 + c.nuhh) * m);
    C[0][1] = C[1][0] = c.Eh * (c.nuhh + n * c.nuhv * c.nuhv) / ((1.0 + c.nuhh) * m);
    C[0][2] = C[2][0] = C[1][2] = C[2][1] = c.Eh * c.nuhv / m;
    C[2][2] = c.Ev * (1.0 - c.nuhh) / m;
    C[3][3] = c.Eh / (2.0 * (1.0 + c.nuhh));
    C[4][4] = C[5][5] = c.Ghv;
}

}  // namespace

TEST(ElasticLaws, CrossAnisotropicStiffnessInvertsItsCompliance) {
    const CrossAnisotropic cases[] = {
        {6e7, 4e7, 0.25, 0.3, 1.8e7},
        {2e8, 5e8, 0.1, 0.2, 9e7},
        {1e3, 1e3, 0.25, 0.25, 400},
        {3e9, 1e9, -0.2, -0.5, 5e8},
    };
    for (const CrossAnisotropic& c : cases) {
        SCOPED_TRACE(c.Eh / c.Ev);
        Voigt6 D, S, C;
        ASSERT_TRUE(c.voigt(D));
        c.compliance(S);
        closedForm(c, C);
        for (int a = 0; a < 6; ++a)
            for (int b = 0; b < 6; ++b) {
                EXPECT_NEAR(D[a][b], C[a][b], 1e-10 * c.Eh) << a << "," << b;
                EXPECT_NEAR(D[a][b], D[b][a], 1e-10 * c.Eh) << "symmetric";
                double DS = 0.0;
                for (int k = 0; k < 6; ++k) DS += D[a][k] * S[k][b];
                EXPECT_NEAR(DS, a == b ? 1.0 : 0.0, 1e-12) << a << "," << b;
            }
    }
}

TEST(ElasticLaws, IsotropicConstantsGiveTheIsotropicStiffnessBothWays) {
    Voigt6 D, Diso;
    ASSERT_TRUE((CrossAnisotropic{1000, 1000, 0.25, 0.25, 400}.voigt(D)));
    Isotropic{1000, 0.25}.voigt(Diso);
    EXPECT_NEAR(Diso[0][0], 1200, 1e-10);
    EXPECT_NEAR(Diso[0][1], 400, 1e-10);
    EXPECT_NEAR(Diso[3][3], 400, 1e-10);
    for (int a = 0; a < 6; ++a)
        for (int b = 0; b < 6; ++b) EXPECT_NEAR(D[a][b], Diso[a][b], 1e-9) << a << "," << b;

    // The tensor form maps a tensor strain to the stress that the Voigt form
    // gives for the engineering strains.
    DTensor4 Ee(3, 3, 3, 3, 0.0);
    voigtToTensor(D, Ee);
    EXPECT_EQ(Ee(0, 1, 0, 1), D[3][3]);
    EXPECT_EQ(Ee(1, 0, 0, 1), D[3][3]);
    EXPECT_EQ(Ee(2, 1, 1, 2), D[5][5]);
    EXPECT_EQ(Ee(0, 0, 2, 2), D[0][2]);
    EXPECT_EQ(Ee(0, 0, 0, 1), 0.0);
}

TEST(ElasticLaws, ConstantsWithoutAPositiveDefiniteStiffnessAreNamed) {
    const struct {
        std::string fault;
        const char* expected;
    } cases[] = {
        {isotropicFault(0.0, 0.3, 2000), "elastic_modulus must be positive (elastic_modulus = 0 Pa)"},
        {isotropicFault(1e7, 0.5, 2000), "poisson_ratio must lie between -1 and 0.5, both excluded (poisson_ratio = 0.5)"},
        {isotropicFault(1e7, -1.0, 2000), "(poisson_ratio = -1)"},
        {isotropicFault(1e7, 0.3, -1), "mass_density must not be negative (mass_density = -1 kg/m^3)"},
        {crossAnisotropicFault({-6e7, 4e7, 0.25, 0.3, 1.8e7}, 0), "elastic_modulus_horizontal must be positive"},
        {crossAnisotropicFault({6e7, 0, 0.25, 0.3, 1.8e7}, 0), "elastic_modulus_vertical must be positive"},
        {crossAnisotropicFault({6e7, 4e7, 0.25, 0.3, 0}, 0), "shear_modulus_h_v must be positive (shear_modulus_h_v = 0 Pa)"},
        {crossAnisotropicFault({6e7, 4e7, 0.25, 1.0, 1e7}, 0), "poisson_ratio_h_h must lie between -1 and 1"},
        // 1 - 0.3 - 2 * 0.5^2 * 6/4 = -0.05: the normal block is not positive definite.
        {crossAnisotropicFault({6e7, 4e7, 0.5, 0.3, 1e7}, 0), "poisson_ratio_h_v is too large for the other constants (poisson_ratio_h_v = 0.5)"},
        {crossAnisotropicFault({6e7, 4e7, 0.25, 0.3, 1e7}, -5), "mass_density must not be negative"},
        {duncanChangFault(3e7, 0.3, 0.0, 1e5, 0), "DuncanChang_K must be positive (DuncanChang_K = 0)"},
        {duncanChangFault(3e7, 0.3, 500, -1e5, 0), "DuncanChang_pa must be positive"},
        {duncanChangFault(-1, 0.3, 500, 1e5, 0), "initial_elastic_modulus must be positive"},
        {duncanChangFault(3e7, 0.6, 500, 1e5, 0), "poisson_ratio must lie between -1 and 0.5"},
        {nonlinearIsotropicFault(900, 100, 1e5, 0), "must be less than 9 times constant 10 (KB)"},
        {nonlinearIsotropicFault(300, 0, 1e5, 0), "constant 10 (KB) must be positive"},
        {nonlinearIsotropicFault(300, 250, 0, 0), "constant 12 (pa) must be positive"},
    };
    for (const auto& c : cases) EXPECT_NE(c.fault.find(c.expected), std::string::npos) << c.fault;
    EXPECT_EQ(isotropicFault(1e7, 0.49, 0), "");
    EXPECT_EQ(crossAnisotropicFault({6e7, 4e7, 0.45, 0.3, 1e7}, 1900), "") << "1 - 0.3 - 2 0.45^2 1.5 > 0";
    EXPECT_EQ(duncanChangFault(3e7, 0.3, 500, 1e5, 2000), "");
    EXPECT_EQ(nonlinearIsotropicFault(300, 250, 1e5, 2000), "");
}

TEST(ElasticLaws, LodeCosineStaysWithinItsLimits) {
    EXPECT_EQ(lodeCosine(-1.0000000000000004, 1.0), -1.0);
    EXPECT_EQ(lodeCosine(2.0 * (1.0 + 1e-12), 2.0), 1.0);
    EXPECT_EQ(lodeCosine(0.5, 1.0), 0.5);
    EXPECT_EQ(lodeCosine(3e-9, 1e-12), 1.0) << "the round-off deviator of a hydrostatic stress";
    EXPECT_TRUE(std::isnan(lodeCosine(0.0, 0.0)));
}

// A holder of many points' states keeps twelve values a point, each tensor's
// upper triangle: stored from a law and loaded into a fresh copy of it, they
// give back the committed and the trial stress and strain of every
// component, bit for bit, after symmetric increments and a commit, on both
// linear laws. A stress that is not symmetric, to the bit (a zero's sign
// counts), is told: twelve values cannot hold it.
TEST(ElasticLaws, KeptStatesGiveBackEveryComponentOfASymmetricState) {
    const std::unique_ptr<ElasticMaterialLT> laws[] = {
        std::make_unique<ElasticIsotropic3DLT>(1, 3e7, 0.2, 2500.0),
        std::make_unique<ElasticCrossAnisotropic>(2, 6e7, 4e7, 0.25, 0.3, 1.8e7, 1900),
    };
    auto sameBits = [](const DTensor2& a, const DTensor2& b) {
        return std::memcmp(a.data(), b.data(), 9 * sizeof(double)) == 0;
    };
    for (const auto& law : laws) {
        SCOPED_TRACE("class tag " + std::to_string(law->getClassTag()));
        EXPECT_TRUE(law->symmetricStates());
        // Every component different; the off-diagonal ones given both ways.
        DTensor2 d(3, 3, 0.0);
        const double e[3][3] = {{1e-4, -3e-5, 7e-6}, {-3e-5, -2e-4, 5e-5}, {7e-6, 5e-5, 3e-4}};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) d(i, j) = e[i][j];
        ASSERT_EQ(law->setTrialStrainIncr(d), 0);
        ASSERT_EQ(law->commitState(), 0);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) d(i, j) = -0.5 * e[j][i] + (i == j ? 2e-5 : 0.0);
        ASSERT_EQ(law->setTrialStrainIncr(d), 0);
        ASSERT_EQ(law->commitState(), 0);
        EXPECT_TRUE(law->symmetricStates());
        double kept[ElasticMaterialLT::keptValues];
        law->storeCommitted(kept);
        std::unique_ptr<NDMaterialLT> copy(law->getCopy());
        auto& loaded = static_cast<ElasticMaterialLT&>(*copy);
        loaded.loadCommitted(kept);
        EXPECT_TRUE(sameBits(loaded.getStressTensor(), law->getStressTensor()));
        EXPECT_TRUE(sameBits(loaded.getStrainTensor(), law->getStrainTensor()));
        // The committed state too: the same increment from both gives the same trial state.
        ASSERT_EQ(law->setTrialStrainIncr(d), 0);
        ASSERT_EQ(loaded.setTrialStrainIncr(d), 0);
        EXPECT_TRUE(sameBits(loaded.getStressTensor(), law->getStressTensor()));
        EXPECT_TRUE(sameBits(loaded.getStrainTensor(), law->getStrainTensor()));
        // xy against yx: a different value, then zeros of opposite signs.
        for (const double yx : {1.0, -0.0}) {
            DTensor2 stress(3, 3, 0.0);
            stress(0, 1) = yx == 1.0 ? 2.0 : 0.0;
            stress(1, 0) = yx;
            loaded.setStressTensor(stress);
            EXPECT_FALSE(loaded.symmetricStates()) << yx;
        }
    }
}
