#include <gtest/gtest.h>

#include <memory>

#include "RestartRoundTrip.h"
#include "materials/nd/ElasticCrossAnisotropic.h"

namespace {

// Eh, Ev, nuhv, nuhh, Ghv.
const double Eh = 6e7, Ev = 4e7, nuhv = 0.25, nuhh = 0.3, Ghv = 1.8e7;

}  // namespace

TEST(ElasticCrossAnisotropic, StrainsOfUniaxialStressesFollowTheCompliance) {
    // Strain the material by the compliance's answer to one stress component
    // at a time: the stress that comes back is that component alone.
    const struct {
        int i, j;
        double eps[3][3];
    } cases[] = {
        // sigma_zz = 1: e_zz = 1/Ev, e_xx = e_yy = -nuhv/Ev.
        {2, 2, {{-nuhv / Ev, 0, 0}, {0, -nuhv / Ev, 0}, {0, 0, 1 / Ev}}},
        // sigma_xx = 1: e_xx = 1/Eh, e_yy = -nuhh/Eh, e_zz = -nuhv/Ev.
        {0, 0, {{1 / Eh, 0, 0}, {0, -nuhh / Eh, 0}, {0, 0, -nuhv / Ev}}},
        // sigma_xy = 1: engineering gamma_xy = 2(1+nuhh)/Eh, tensor half of it.
        {0, 1, {{0, (1 + nuhh) / Eh, 0}, {(1 + nuhh) / Eh, 0, 0}, {0, 0, 0}}},
        // sigma_yz = 1: gamma_yz = 1/Ghv.
        {1, 2, {{0, 0, 0}, {0, 0, 0.5 / Ghv}, {0, 0.5 / Ghv, 0}}},
    };
    for (const auto& c : cases) {
        ElasticCrossAnisotropic m(1, Eh, Ev, nuhv, nuhh, Ghv, 1900);
        DTensor2 d(3, 3, 0.0);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) d(i, j) = c.eps[i][j] * 1e5;  // a stress of 100 kPa
        ASSERT_EQ(m.setTrialStrainIncr(d), 0);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                const bool loaded = (i == c.i && j == c.j) || (i == c.j && j == c.i);
                EXPECT_NEAR(m.getStressTensor()(i, j), loaded ? 1e5 : 0.0, 1e-6) << c.i << c.j << ": " << i << j;
            }
    }
}

TEST(ElasticCrossAnisotropic, LinearElasticWithItsOwnConstantsAndARestartRecord) {
    ElasticCrossAnisotropic a(3, Eh, Ev, nuhv, nuhh, Ghv, 1900);
    ElasticCrossAnisotropic b(4, 2e8, 5e8, 0.1, 0.2, 9e7, 2100);
    EXPECT_TRUE(a.isLinearElastic());
    EXPECT_EQ(a.getRho(), 1900);
    // Each object keeps its own stiffness.
    EXPECT_NEAR(a.getTangentTensor()(0, 2, 0, 2), Ghv, 1e-6);
    EXPECT_NEAR(b.getTangentTensor()(0, 2, 0, 2), 9e7, 1e-6);
    const DTensor2 D = a.getTangent();
    EXPECT_NEAR(D(3, 3), Eh / (2 * (1 + nuhh)), 1e-6);
    EXPECT_NEAR(D(0, 2), D(2, 0), 1e-6);

    DTensor2 d(3, 3, 0.0);
    d(2, 2) = -1e-3;
    d(0, 1) = d(1, 0) = 2e-4;
    a.setTrialStrainIncr(d);
    a.commitState();
    std::unique_ptr<NDMaterialLT> back = restartRoundTrip(a);
    auto* c = dynamic_cast<ElasticCrossAnisotropic*>(back.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getTag(), 3);
    EXPECT_EQ(c->getRho(), 1900);
    EXPECT_EQ(c->constants().nuhv, nuhv);
    expectSameTrialState(*c, a);
    std::unique_ptr<NDMaterialLT> copy(a.getCopy());
    EXPECT_EQ(copy->getStressTensor()(2, 2), 0.0) << "a copy starts from the initial state";
    EXPECT_EQ(copy->getTangentTensor()(2, 2, 2, 2), a.getTangentTensor()(2, 2, 2, 2));
}
