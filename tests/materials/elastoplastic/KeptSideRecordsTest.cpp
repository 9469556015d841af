// A yielded von Mises point whose state a holder keeps apart from material
// objects: its side record holds its two tangents and, while its trial
// internal state has moved, its trial plastic strain and internal values,
// each symmetric tensor in six values and the internal values left out where
// they have not moved (perfect plasticity). The record made at the point's
// first yield holds its commit's state too, and a copy loaded from it goes
// on as the point itself, bit for bit.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "MaterialPoint.h"
#include "materials/elastoplastic/VonMisesLinearHardeningIndependent.h"
#include "materials/nd/KeptPointStates.h"

using namespace testing_ep;

namespace {

bool sameBits(const double* a, const double* b, int n) { return std::memcmp(a, b, n * sizeof(double)) == 0; }

// a's state as it reads: stress, strain, plastic strain and tangent, the bits.
void expectSameState(const NDMaterialLT& a, const NDMaterialLT& b, const char* what) {
    EXPECT_TRUE(sameBits(a.getStressTensor().data(), b.getStressTensor().data(), 9)) << what;
    EXPECT_TRUE(sameBits(a.getStrainTensor().data(), b.getStrainTensor().data(), 9)) << what;
    EXPECT_TRUE(sameBits(a.getPlasticStrainTensor().data(), b.getPlasticStrainTensor().data(), 9)) << what;
    EXPECT_TRUE(sameBits(a.getTangentTensor().data(), b.getTangentTensor().data(), 81)) << what;
}

}  // namespace

TEST(KeptSideRecords, AYieldedPointKeepsWhatMovedInItsSmallestFormAndGoesOnAsItself) {
    constexpr double E = 200e3, nu = 0.3, k0 = 200.0;
    const double yieldShear = k0 / std::sqrt(3.0) / (2.0 * E / (2.0 * (1.0 + nu)));
    const struct {
        const char* name;
        double Ha, Hk;
        int sideValues;  // two tangents of 21 values, the plastic strain, the moved internal values
    } cases[] = {
        {"perfectly plastic", 0.0, 0.0, 2 * 21 + 6},
        {"hardening", 3000.0, 4000.0, 2 * 21 + 6 + 6 + 1},
    };
    const IntegrationSettings backwardEuler = settingsFor(2);
    for (const auto& c : cases) {
        VonMisesLinearHardeningIndependent point(1, 0.0, E, nu, k0, c.Ha, c.Hk, backwardEuler);
        std::unique_ptr<NDMaterialLT> fresh(point.getCopy());
        KeptPointStates states(1, *fresh->keptStates());
        const long elastic = states.heldBytes();
        std::unique_ptr<NDMaterialLT> loaded(point.getCopy());
        for (int s = 0; s < 4; ++s) {
            // Past yield at the first step, on in shear after it.
            const DTensor2 increment = asDTensor(symmetricShear((s == 0 ? 3.0 : 0.5) * yieldShear));
            ASSERT_EQ(point.setTrialStrainIncr(increment), 0) << c.name;
            states.keepTrial(0, *point.keptStates());
            EXPECT_EQ(states.heldBytes() - elastic, long(c.sideValues) * long(sizeof(double)))
                << c.name << ", step " << s;
            states.load(0, *loaded->keptStates(), &increment);
            expectSameState(*loaded, point, c.name);
            point.commitState();
            states.keep(0, *point.keptStates());
            // The commit's own tangents fit the record made for the trial.
            EXPECT_EQ(states.heldBytes() - elastic, long(c.sideValues) * long(sizeof(double)))
                << c.name << ", step " << s << " committed";
            states.load(0, *loaded->keptStates(), nullptr);
            expectSameState(*loaded, point, c.name);
        }
        // A copy loaded from the record takes the next increment as the point does.
        const DTensor2 next = asDTensor(symmetricShear(-0.25 * yieldShear));
        ASSERT_EQ(loaded->setTrialStrainIncr(next), 0);
        ASSERT_EQ(point.setTrialStrainIncr(next), 0);
        expectSameState(*loaded, point, c.name);
    }
}
