// The rebar layer: the bar strain, stress and stiffness turned between the
// bar direction and the in-plane components, by hand for chosen angles and
// by the stress change of a small increment for the others; its copies,
// energies and restart record.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "../../domain/restart_files.h"
#include "PlaneStressPoints.h"
#include "domain/FEM_ObjectBroker.h"
#include "materials/planestress/PlaneStressRebarMaterial.h"
#include "materials/uniaxial/ElasticMaterial.h"
#include "materials/uniaxial/Steel01.h"
#include "materials/uniaxial/Steel02.h"
#include "numerics/ID.h"

namespace {
// Turns a uniaxial bar into a plane-stress layer at chosen angles and checks the result by hand.
// With c and s the cosine and sine of the angle, the bar strain is c^2 e0 + s^2 e1 + c s gamma,
// and the bar's stress goes back to the components with the same three factors. The elastic bar
// serves the geometry tests, while the yielding steels give the copy, revert and restart tests a
// history that could be lost.
constexpr double Es = 200e9;
class RebarRecords : public RestartFileTest {};
}  // namespace

// The comparisons are exact on purpose. A plain cosine of pi / 2 leaves about 6e-17, which would
// put roughly 1e-5 into the coupling terms at 90 degrees. The shear strain of 3e-3 must have no
// effect at either angle.
TEST(PlaneStressRebar, ZeroAndNinetyDegreesTakeOneComponentExactly) {
    ElasticMaterial bar(1, Es, 0.0);
    const Vector strain = vec({1e-3, 2e-3, 3e-3});
    PlaneStressRebarMaterial along(1, bar, 0.0), across(2, bar, 90.0);
    along.setTrialStrain(strain);
    across.setTrialStrain(strain);
    const double expectedStress[2][3] = {{Es * 1e-3, 0, 0}, {0, Es * 2e-3, 0}};
    PlaneStressRebarMaterial* both[2] = {&along, &across};
    for (int k = 0; k < 2; ++k) {
        const Vector& s = both[k]->getStress();
        const Matrix& t = both[k]->getTangent();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(s(i), expectedStress[k][i]) << "angle " << both[k]->getAngle();
            for (int j = 0; j < 3; ++j) EXPECT_EQ(t(i, j), (i == j && i == k) ? Es : 0.0);
        }
    }
}

TEST(PlaneStressRebar, FortyFiveDegreesSharesTheBarEquallyAndSymmetrically) {
    ElasticMaterial bar(1, Es, 0.0);
    PlaneStressRebarMaterial rebar(1, bar, 45.0);
    rebar.setTrialStrain(vec({1e-3, 3e-3, -2e-3}));
    // Bar strain (e0 + e1 + gamma) / 2 = 1e-3.
    for (int i = 0; i < 3; ++i) {
        // Here c^2, s^2 and c s are all 1/2, so the three stresses are equal at 1e8, and each
        // tangent entry is Es times 1/2 times 1/2.
        EXPECT_NEAR(rebar.getStress()(i), 0.5 * Es * 1e-3, 1e-15 * Es);
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(rebar.getTangent()(i, j), Es / 4, 1e-15 * Es);
            // Symmetry is asked for to the last bit, not within a tolerance.
            EXPECT_EQ(rebar.getTangent()(i, j), rebar.getTangent()(j, i));
        }
    }
}

TEST(PlaneStressRebar, TangentTimesAnIncrementIsTheStressChange) {
    ElasticMaterial bar(1, Es, 0.0);
    const Vector strain = vec({4e-4, -2e-4, 6e-4});
    const Vector step = vec({1e-5, 3e-5, -2e-5});
    // Four angles lie on the axes and two are general; at 137 degrees c s is negative, so the
    // coupling with shear changes sign.
    for (double angle : {0.0, 30.0, 90.0, 180.0, -90.0, 137.0}) {
        PlaneStressRebarMaterial rebar(1, bar, angle);
        rebar.setTrialStrain(strain);
        // Stress and tangent are copied, so the second trial cannot change them through a
        // reference.
        const Vector before(rebar.getStress());
        const Matrix K(rebar.getTangent());
        Vector after(strain);
        after += step;
        rebar.setTrialStrain(after);
        // The bar strain by hand: the strain's normal component along the bar.
        const double t = angle * std::acos(-1.0) / 180.0, c = std::cos(t), s = std::sin(t);
        // Gamma is the engineering shear strain, so its factor is c s and not 2 c s. At 30 degrees
        // this gives 0.75 * 4.1e-4 - 0.25 * 1.7e-4 + 0.433 * 5.8e-4, about 5.16e-4.
        const double barStrain = c * c * after(0) + s * s * after(1) + c * s * after(2);
        EXPECT_NEAR(rebar.getStress()(0), Es * barStrain * c * c, 1e-12 * Es * 1e-3) << angle;
        for (int i = 0; i < 3; ++i) {
            // The bar is linear, so the prediction holds for a finite step and not just to first
            // order.
            double predicted = before(i);
            for (int j = 0; j < 3; ++j) predicted += K(i, j) * step(j);
            EXPECT_NEAR(rebar.getStress()(i), predicted, 1e-12 * Es * 1e-3) << "angle " << angle << " row " << i;
        }
    }
}

TEST(PlaneStressRebar, CopiesEnergiesAndLifeCycleBelongToTheBar) {
    Steel02 steel(3, 400e6, Es, 0.01, 18.0, 0.925, 0.15, 0.0, 1.0, 0.0, 1.0);
    PlaneStressRebarMaterial rebar(5, steel, 30.0);
    EXPECT_EQ(rebar.getCopy("PlateFiber"), nullptr);
    std::unique_ptr<NDMaterial> copy(rebar.getCopy("PlaneStress"));
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->getType(), "PlaneStress2D");
    EXPECT_EQ(copy->getOrder(), 3);
    auto* other = static_cast<PlaneStressRebarMaterial*>(copy.get());
    EXPECT_NE(other->getBarMaterial(), rebar.getBarMaterial());

    // Past yield along the bar, then further: the bar dissipates.
    rebar.setTrialStrain(vec({3e-3, 0.0, 0.0}));
    rebar.commitState();
    rebar.setTrialStrain(vec({4e-3, 0.0, 0.0}));
    // Exact equality means the bar's energies pass through with no factor for angle or area.
    EXPECT_EQ(rebar.getEnergyDensity_PD_Incr(), rebar.getBarMaterial()->getFiberEnergyDensity_PD_Incr());
    EXPECT_EQ(rebar.getEnergyDensity_IW_Incr(), rebar.getBarMaterial()->getFiberEnergyDensity_IW_Incr());
    EXPECT_EQ(rebar.getEnergyDensity_SE_Incr(), rebar.getBarMaterial()->getFiberEnergyDensity_SE_Incr());
    EXPECT_GT(rebar.getEnergyDensity_PD_Incr(), 0.0);
    rebar.commitState();
    // The copy made before stays virgin.
    other->setTrialStrain(vec({1e-4, 0.0, 0.0}));
    EXPECT_NEAR(other->getStress()(0), Es * 1e-4 * 0.5625, 1e-6 * Es * 1e-4);  // c^4 = 9/16 at 30 degrees
    EXPECT_EQ(rebar.revertToStart(), 0);
    EXPECT_EQ(rebar.getStrain().Norm(), 0.0);
    rebar.setTrialStrain(vec({1e-4, 0.0, 0.0}));
    // Any history left in the bar by the revert would separate it from the copy, which never
    // yielded.
    EXPECT_EQ(rebar.getStress()(0), other->getStress()(0));
}

TEST_F(RebarRecords, YieldedRebarComesBackWithTheSameNextUpdate) {
    Steel01 steel(3, 400e6, Es, 0.01, 0.0, 1.0, 0.0, 1.0);
    PlaneStressRebarMaterial rebar(5, steel, 30.0);
    // The bar strain is about 4.1e-3, twice the yield strain, so the record has plastic history to
    // carry.
    rebar.setTrialStrain(vec({4e-3, 1e-3, 2e-3}));
    rebar.commitState();
    std::unique_ptr<NDMaterial> back(the_serialize_broker.getNewNDMaterial(44));
    ASSERT_NE(back, nullptr);
    roundTrip(rebar, *back);
    auto& restored = static_cast<PlaneStressRebarMaterial&>(*back);
    EXPECT_EQ(restored.getTag(), 5);
    EXPECT_EQ(restored.getAngle(), 30.0);
    EXPECT_EQ(restored.getBarMaterial()->getClassTag(), steel.getClassTag());
    // The bar strain falls to about 0.3e-3. The yielded bar is then in compression, while a bar
    // without its history would be in tension, so a lost state cannot pass.
    const Vector next = vec({1e-3, 0.0, -1e-3});
    rebar.setTrialStrain(next);
    back->setTrialStrain(next);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back->getStress()(i), rebar.getStress()(i));
        for (int j = 0; j < 3; ++j) EXPECT_EQ(back->getTangent()(i, j), rebar.getTangent()(i, j));
    }
}

TEST_F(RebarRecords, BarClassTheBrokerCannotMakeFailsTheReadWithoutEndingTheRun) {
    ElasticMaterial bar(1, Es, 0.0);
    PlaneStressRebarMaterial rebar(5, bar, 30.0);
    // The record of a rebar whose bar is of a class without a broker entry.
    write([&](Channel& out) {
        ID id(3);
        id(0) = 5;
        id(1) = 987654;
        id(2) = 0;
        // A failed ASSERT here returns from the lambda alone, not from the test.
        ASSERT_EQ(out.sendID(0, 0, id), 0);
        Vector angle(1);
        // With the angle written too, the failure cannot be put down to a record that ends after
        // the ID.
        angle(0) = 30.0;
        ASSERT_EQ(out.sendVector(0, 0, angle), 0);
    });
    PlaneStressRebarMaterial back;
    testing::internal::CaptureStderr();
    int result = 0;
    {
        // The inner block closes the channel before the captured text is taken.
        Serialization_input_Channel in(file);
        result = back.receiveSelf(0, in, the_serialize_broker);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    // Reaching this line already shows that the failed read returned to its caller instead of
    // ending the process.
    EXPECT_LT(result, 0);
    EXPECT_NE(said.find("failed to create new UniaxialMaterial for rebar fiber"), std::string::npos) << said;
}
