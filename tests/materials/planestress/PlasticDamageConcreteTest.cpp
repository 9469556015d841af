// The plane-stress plastic-damage concrete against its closed forms (the
// elastic stiffness, the tensile damage law along uniaxial tension) and its
// tangent against central differences of its own stress, while damage
// grows in tension and while compression loads the plastic surface.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

#include "../../domain/restart_files.h"
#include "PlaneStressPoints.h"
#include "materials/planestress/PlasticDamageConcretePlaneStress.h"

namespace {

constexpr double E = 30e9, nu = 0.2, ft = 3e6, fc = 30e6, beta = 0.1, Ap = 0.5, An = 2.0, Bn = 0.75;

PlasticDamageConcretePlaneStress concrete() { return {7, E, nu, ft, fc, beta, Ap, An, Bn}; }

// The initial compressive threshold, from fc by hand.
double r0n() {
    const double alpha = std::sqrt(2.0) * 0.16 / 1.32;
    return (alpha + std::sqrt(2.0)) * fc / std::sqrt(3.0);
}

struct Trial {
    Vector stress;
    Matrix tangent;
    double SE, PF, PD, IW;
};
Trial trialAt(PlasticDamageConcretePlaneStress& m, const Vector& strain) {
    m.setTrialStrain(strain);
    return {m.getStress(), m.getTangent(), m.getEnergyDensity_SE_Incr(), m.getEnergyDensity_PF_Incr(),
            m.getEnergyDensity_PD_Incr(), m.getEnergyDensity_IW_Incr()};
}

class ConcreteRecords : public RestartFileTest {};

}  // namespace

TEST(PlasticDamageConcrete, BelowItsThresholdsIsElasticWithTheRegularisedTangent) {
    const Matrix D = planeStressD(E, nu);
    const struct {
        const char* name;
        Vector strain;
    } cases[] = {
        {"principal angle pi/4 (equal normal stresses)", vec({1e-5, 1e-5, 2e-5})},
        {"general angle", vec({2e-5, -1e-5, 1.5e-5})},
        {"no shear (angle 0)", vec({2e-5, 1e-5, 0.0})},
        // A shear stress of round-off beside a normal stress: the angle is
        // taken as 0, and the shear row must stand (it was 1e-12 G).
        {"round-off shear (angle taken as 0)", vec({2e-5, 0.0, 1e-20})},
        {"compression", vec({-3e-4, -1e-4, 2e-5})},
    };
    for (const auto& c : cases) {
        auto m = concrete();
        const Trial t = trialAt(m, c.strain);
        for (int i = 0; i < 3; ++i) {
            double expected = 0.0;
            for (int j = 0; j < 3; ++j) expected += D(i, j) * c.strain(j);
            EXPECT_NEAR(t.stress(i), expected, 1e-12 * E * 1e-4) << c.name << " stress " << i;
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(t.tangent(i, j), (1 + 1e-12) * D(i, j), 2e-15 * E) << c.name << " tangent " << i << j;
        }
        EXPECT_EQ(m.getDamageIndices()(0), 0.0);
        m.commitState();
        EXPECT_EQ(m.getDamageIndices()(0), 0.0) << c.name;
        EXPECT_EQ(m.getDamageIndices()(1), 0.0) << c.name;
        // No damage, no plastic strain: all the work is stored.
        EXPECT_NEAR(t.SE, t.IW, 1e-12 * std::fabs(t.IW)) << c.name;
        EXPECT_EQ(t.PF, 0.0) << c.name;
        EXPECT_EQ(t.PD, 0.0) << c.name;
    }
    // A pure shear increment from gamma = 1e-5 to 1.2e-5 stores the elastic
    // work G (1.2e-5^2 - 1e-5^2) / 2 = G 1.1e-5 0.2e-5, all of it strain
    // energy; from rest to one strain, 1/2 sigma eps (the step's end stress
    // times its increment, counted before, was twice that from rest).
    auto m = concrete();
    m.setTrialStrain(vec({0.0, 0.0, 1e-5}));
    const double G = E / (2 * (1 + nu));
    EXPECT_NEAR(m.getEnergyDensity_SE_Incr(), 0.5 * G * 1e-5 * 1e-5, 1e-12 * G * 1e-10);
    m.commitState();
    m.setTrialStrain(vec({0.0, 0.0, 1.2e-5}));
    const double work = G * (1.2e-5 * 1.2e-5 - 1e-5 * 1e-5) / 2;
    EXPECT_NEAR(m.getEnergyDensity_IW_Incr(), work, 1e-12 * work);
    EXPECT_NEAR(m.getEnergyDensity_SE_Incr(), work, 1e-12 * work);
}

TEST(PlasticDamageConcrete, UniaxialTensionFollowsTheDamageLawAndKeepsItOnUnloading) {
    auto m = concrete();
    double dp = 0.0;
    for (double e : {0.5e-4, 1.5e-4, 2e-4, 4e-4, 8e-4}) {
        m.setTrialStrain(vec({e, -nu * e, 0.0}));
        const double tau = E * e;  // the effective stress (E e, 0, 0)
        if (tau > ft) dp = 1.0 - (ft / tau) * std::exp(Ap * (1.0 - tau / ft));
        EXPECT_NEAR(m.getStress()(0), (1.0 - dp) * E * e, 1e-10 * E * e) << "strain " << e;
        EXPECT_NEAR(m.getStress()(1), 0.0, 1e-9 * E * e);
        m.commitState();
        EXPECT_NEAR(m.getDamageIndices()(0), dp, 1e-13) << "strain " << e;
        EXPECT_EQ(m.getDamageIndices()(1), 0.0);
    }
    ASSERT_GT(dp, 0.5);
    // Unloading: the threshold and the damage stay; the stiffness is degraded.
    m.setTrialStrain(vec({2e-4, -nu * 2e-4, 0.0}));
    EXPECT_NEAR(m.getStress()(0), (1.0 - dp) * E * 2e-4, 1e-10 * E * 2e-4);
    m.commitState();
    EXPECT_NEAR(m.getDamageIndices()(0), dp, 1e-13);
    // A repeated trial gives the same answer.
    const Trial first = trialAt(m, vec({9e-4, -1e-4, 3e-4}));
    trialAt(m, vec({1e-3, 0.0, 0.0}));
    const Trial again = trialAt(m, vec({9e-4, -1e-4, 3e-4}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(first.stress(i), again.stress(i));
        for (int j = 0; j < 3; ++j) EXPECT_EQ(first.tangent(i, j), again.tangent(i, j));
    }
    EXPECT_EQ(first.SE, again.SE);
    EXPECT_EQ(first.PF, again.PF);
    EXPECT_EQ(first.PD, again.PD);
}

TEST(PlasticDamageConcrete, TangentIsTheDerivativeOfTheStressWhileDamageGrows) {
    const Matrix D = planeStressD(E, nu);
    // A committed history (strains committed in order) and the trial strain
    // at which the tangent is checked.
    const struct {
        const char* name;
        std::vector<Vector> history;
        Vector strain;
        bool tensionGrows, compressionGrows;
    } cases[] = {
        {"tension, both principal stresses tensile", {}, vec({2e-4, 0.5e-4, 1e-4}), true, false},
        {"tension with one principal stress compressive", {}, vec({2e-4, -1.5e-4, 0.8e-4}), true, false},
        {"tension beyond an earlier damage", {vec({2e-4, 0.5e-4, 1e-4})}, vec({3e-4, 0.8e-4, 1.4e-4}), true, false},
        {"tension along x with a round-off shear", {}, vec({2e-4, 0.0, 1e-20}), true, false},
        {"compression loading the plastic surface", {}, vec({-2.25e-3, -0.75e-3, 0.45e-3}), false, true},
        {"compression loading further", {vec({-2.25e-3, -0.75e-3, 0.45e-3})}, vec({-2.5e-3, -0.85e-3, 0.55e-3}),
         false, true},
    };
    for (const auto& c : cases) {
        auto m = concrete();
        for (const Vector& e : c.history) {
            m.setTrialStrain(e);
            m.commitState();
        }
        const Vector before = m.getDamageIndices();
        m.setTrialStrain(c.strain);
        const Matrix K(m.getTangent());
        // The damage grows in this trial as the case says.
        m.commitState();
        const Vector after(m.getDamageIndices());
        EXPECT_EQ(after(0) > before(0), c.tensionGrows) << c.name;
        EXPECT_EQ(after(1) > before(1), c.compressionGrows) << c.name;
        m.revertToLastCommit();
        // Back to the state before the trial, to differentiate it.
        auto n = concrete();
        for (const Vector& e : c.history) {
            n.setTrialStrain(e);
            n.commitState();
        }
        const double h = 1e-6 * c.strain.Norm();
        const Matrix numeric = centralDifference(n, c.strain, h);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(K(i, j) - 1e-12 * D(i, j), numeric(i, j), 1e-5 * maxAbs(D))
                    << c.name << " entry " << i << j;
    }
}

TEST(PlasticDamageConcrete, CompressionLoadingGrowsPlasticStrainAndUnloadingDoesNot) {
    auto m = concrete();
    const Vector loading = vec({-2.25e-3, -0.75e-3, 0.45e-3});
    m.setTrialStrain(loading);
    // Plastic strain grew: part of the work is dissipated.
    EXPECT_GT(m.getEnergyDensity_PD_Incr(), 0.0);
    m.commitState();
    const double dn = m.getDamageIndices()(1);
    EXPECT_GT(dn, 0.0);
    // Unloading (lambda <= 0): nothing plastic, damage kept.
    m.setTrialStrain(vec({-2.0e-3, -0.6e-3, 0.4e-3}));
    EXPECT_EQ(m.getEnergyDensity_PF_Incr(), 0.0);
    EXPECT_EQ(m.getEnergyDensity_PD_Incr(), 0.0);
    m.commitState();
    EXPECT_EQ(m.getDamageIndices()(1), dn);
    // The threshold r0n of the compressive damage, by hand: an equal biaxial
    // effective compression just below it leaves no damage.
    auto fresh = concrete();
    const double alpha = std::sqrt(2.0) * 0.16 / 1.32;
    // Two equal principal stresses -s: tau- = sqrt(3) (alpha (-2s/3) + sqrt(2) s / 3).
    const double s = 0.999 * r0n() / (std::sqrt(3.0) * (std::sqrt(2.0) - 2.0 * alpha) / 3.0);
    const double e = -s * (1 - nu) / E;
    fresh.setTrialStrain(vec({e, e, 0.0}));
    fresh.commitState();
    EXPECT_EQ(fresh.getDamageIndices()(1), 0.0);
    fresh.setTrialStrain(vec({1.01 * e / 0.999, 1.01 * e / 0.999, 0.0}));
    fresh.commitState();
    EXPECT_GT(fresh.getDamageIndices()(1), 0.0);
}

TEST(PlasticDamageConcrete, DamageStopsAtItsCap) {
    auto m = concrete();
    m.setTrialStrain(vec({0.5, 0.0, 0.0}));
    m.commitState();
    EXPECT_EQ(m.getDamageIndices()(0), PlasticDamageConcretePlaneStress::maxDamage);
    m.setTrialStrain(vec({5.0, 0.0, 0.0}));
    m.commitState();
    EXPECT_EQ(m.getDamageIndices()(0), PlasticDamageConcretePlaneStress::maxDamage);
    EXPECT_GT(m.getStress()(0), 0.0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_TRUE(std::isfinite(m.getTangent()(i, j)));
}

TEST(PlasticDamageConcrete, RevertToStartGivesTheInitialStateAndCopiesStartThere) {
    auto m = concrete();
    m.setTrialStrain(vec({5e-4, 1e-4, 2e-4}));
    m.commitState();
    ASSERT_GT(m.getDamageIndices()(0), 0.0);
    std::unique_ptr<NDMaterial> copy(m.getCopy("PlaneStress"));
    EXPECT_EQ(m.revertToStart(), 0);
    EXPECT_EQ(m.getDamageIndices()(0), 0.0);
    EXPECT_EQ(m.getStress().Norm(), 0.0);
    EXPECT_EQ(m.getStrain().Norm(), 0.0);
    auto fresh = concrete();
    for (NDMaterial* n : {static_cast<NDMaterial*>(&m), copy.get()}) {
        const Vector strain = vec({1.5e-4, 0.2e-4, 0.5e-4});
        n->setTrialStrain(strain);
        fresh.setTrialStrain(strain);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(n->getStress()(i), fresh.getStress()(i));
    }
    EXPECT_EQ(m.getCopy("PlaneStress2d"), nullptr);
    EXPECT_EQ(m.getCopy("PlateFiber"), nullptr);
    std::unique_ptr<NDMaterial> other(m.getCopy("PlaneStress2D"));
    ASSERT_NE(other, nullptr);
    EXPECT_STREQ(other->getType(), "PlaneStress2d");
    EXPECT_EQ(other->getOrder(), 6);
    EXPECT_EQ(other->getClassTag(), 45);
    EXPECT_EQ(m.getCopyOrder("PlaneStress"), 3);
    EXPECT_EQ(m.getCopyOrder("ThreeDimensional"), 0);
}

TEST_F(ConcreteRecords, DamagedConcreteComesBackWithTheSameNextUpdate) {
    auto m = concrete();
    m.setTrialStrain(vec({-2.25e-3, -0.75e-3, 0.45e-3}));
    m.commitState();
    m.setTrialStrain(vec({-1.0e-3, 2e-4, 1e-3}));
    m.commitState();
    std::unique_ptr<NDMaterial> back(the_serialize_broker.getNewNDMaterial(45));
    ASSERT_NE(back, nullptr);
    roundTrip(m, *back);
    EXPECT_EQ(back->getClassTag(), 45);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(back->getDamageIndices()(i), m.getDamageIndices()(i));
    const Vector next = vec({-1.5e-3, 4e-4, 1.2e-3});
    m.setTrialStrain(next);
    back->setTrialStrain(next);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back->getStress()(i), m.getStress()(i));
        for (int j = 0; j < 3; ++j) EXPECT_EQ(back->getTangent()(i, j), m.getTangent()(i, j));
    }
    EXPECT_EQ(back->getEnergyDensity_PD_Incr(), m.getEnergyDensity_PD_Incr());
}
