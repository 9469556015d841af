// Each uniaxial law against numbers worked out by hand or in closed form:
// the points of its branches, its yield and hardening, its energies over a
// cyclic path, and its tangent against a finite difference of its stress.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "materials/uniaxial/CableMaterial.h"
#include "materials/uniaxial/Concrete02.h"
#include "materials/uniaxial/ENTMaterial.h"
#include "materials/uniaxial/EPPGapMaterial.h"
#include "materials/uniaxial/ElasticMaterial.h"
#include "materials/uniaxial/ElasticPPMaterial.h"
#include "materials/uniaxial/HardeningMaterial.h"
#include "materials/uniaxial/HystereticMaterial.h"
#include "materials/uniaxial/Steel01.h"
#include "materials/uniaxial/Steel02.h"
#include "materials/uniaxial/ViscousMaterial.h"
#include "domain/Information.h"

namespace {

void commitAt(UniaxialMaterial& m, double strain, double rate = 0.0) {
    ASSERT_EQ(m.setTrialStrain(strain, rate), 0);
    ASSERT_EQ(m.commitState(), 0);
}

std::string errorsOf(const std::function<void()>& run) {
    testing::internal::CaptureStderr();
    run();
    return testing::internal::GetCapturedStderr();
}

}  // namespace

// ---------------------------------------------------------------- elastic

TEST(ElasticMaterialLaw, ModulusBySignAndTheTwoTangentsAtZero) {
    ElasticMaterial m(1, 2.0, 3.0, 1.0);
    double stress = 0.0;
    double tangent = 0.0;
    ASSERT_EQ(m.setTrial(-0.5, stress, tangent, 0.1), 0);
    EXPECT_DOUBLE_EQ(stress, -0.5 * 1.0 + 3.0 * 0.1);
    EXPECT_DOUBLE_EQ(tangent, 1.0);
    EXPECT_DOUBLE_EQ(m.getDampTangent(), 3.0);
    m.setTrial(0.0, stress, tangent, 0.0);
    EXPECT_EQ(stress, 0.0);
    EXPECT_EQ(tangent, 2.0);
    EXPECT_EQ(m.getTangent(), 2.0);

    ElasticMaterial softerAbove(2, 1.0, 0.0, 2.0);
    softerAbove.setTrial(0.0, stress, tangent, 0.0);
    EXPECT_EQ(tangent, 1.0);
    EXPECT_EQ(softerAbove.getTangent(), 2.0);
    EXPECT_EQ(softerAbove.getInitialTangent(), 2.0);
}

TEST(ElasticMaterialLaw, StepEnergyIsTheTrapezoidOfTheCommittedStep) {
    ElasticMaterial m(1, 2.0, 0.0);
    commitAt(m, 0.5);
    EXPECT_DOUBLE_EQ(m.getFiberEnergyDensity_SE_Incr(), 0.25);  // 0.5 * 1 * 0.5
    EXPECT_DOUBLE_EQ(m.getFiberEnergyDensity_IW_Incr(), 0.25);
    EXPECT_EQ(m.getFiberEnergyDensity_PF_Incr(), 0.0);
    EXPECT_EQ(m.getFiberEnergyDensity_PD_Incr(), 0.0);
    commitAt(m, 0.5);
    EXPECT_EQ(m.getFiberEnergyDensity_SE_Incr(), 0.0);
}

// Back to the start means back to zero strain: a revert after it does not
// bring the old strain back, and the next step counts its energy from zero.
TEST(ElasticMaterialLaw, RevertToStartForgetsTheCommittedStrainAndEnergy) {
    ElasticMaterial m(1, 2.0, 0.0);
    commitAt(m, 0.5);
    ASSERT_EQ(m.revertToStart(), 0);
    EXPECT_EQ(m.getStrain(), 0.0);
    EXPECT_EQ(m.getFiberEnergyDensity_SE_Incr(), 0.0);
    m.revertToLastCommit();
    EXPECT_EQ(m.getStrain(), 0.0);
    commitAt(m, 0.1);
    EXPECT_DOUBLE_EQ(m.getFiberEnergyDensity_SE_Incr(), 0.5 * 0.2 * 0.1);
}

TEST(ElasticMaterialLaw, CopyAnswersTheSourcesTrialWithoutATrialOfItsOwn) {
    ElasticMaterial m(4, 2.0, 0.5);
    m.setTrialStrain(0.25, 0.2);
    std::unique_ptr<UniaxialMaterial> copy(m.getCopy());
    EXPECT_DOUBLE_EQ(copy->getStress(), 2.0 * 0.25 + 0.5 * 0.2);
    EXPECT_DOUBLE_EQ(copy->getStrainRate(), 0.2);
    std::ostringstream printed;
    m.Print(printed);
    EXPECT_EQ(printed.str(), "Elastic tag: 4\n  Epos: 2 Eneg: 2 eta: 0.5\n");
}

// ---------------------------------------------------------------- Steel01

TEST(Steel01Law, BilinearBranchesAndElasticUnloading) {
    Steel01 m(1, 2.0, 100.0, 0.1, 0.0, 1.0, 0.0, 1.0);
    double stress = 0.0;
    double tangent = 0.0;
    m.setTrial(0.01, stress, tangent);
    EXPECT_DOUBLE_EQ(stress, 1.0);
    EXPECT_DOUBLE_EQ(tangent, 100.0);
    m.setTrial(0.03, stress, tangent);
    EXPECT_DOUBLE_EQ(stress, 2.1);  // hardening line 10 x 0.03 + 1.8 below the elastic 3
    EXPECT_DOUBLE_EQ(tangent, 10.0);
    m.commitState();
    m.setTrial(0.02, stress, tangent);
    EXPECT_DOUBLE_EQ(stress, 1.1);
    EXPECT_DOUBLE_EQ(tangent, 100.0);
    EXPECT_EQ(m.trialState().loadingDir, -1);
    EXPECT_DOUBLE_EQ(m.trialState().maxStrain, 0.03);
}

TEST(Steel01Law, ReversalGrowsTheCompressionShiftWithTheStrainRange) {
    Steel01 m(1, 2.0, 100.0, 0.1, 1.0, 1.0, 0.0, 1.0);
    commitAt(m, 0.03);
    m.setTrialStrain(0.02, 0.0);
    EXPECT_DOUBLE_EQ(m.getStress(), 1.1);
    EXPECT_DOUBLE_EQ(m.trialState().shiftNeg, 1.0 + std::pow(0.03 / (2.0 * 0.02), 0.8));
}

TEST(Steel01Law, ChangeWithinRoundOffKeepsTheCommittedState) {
    Steel01 m(1, 2.0, 100.0, 0.1, 0.0, 1.0, 0.0, 1.0);
    commitAt(m, 0.01);
    m.setTrialStrain(0.01 + 1.0e-17, 0.0);
    EXPECT_EQ(m.getStrain(), 0.01);
    EXPECT_EQ(m.getStress(), m.committedState().stress);
    EXPECT_EQ(m.getTangent(), 100.0);
}

TEST(Steel01Law, ASofteningSteelSoftensToNoStressAndNotToTheOtherSign) {
    // fy 2, E0 100, b -0.1: the softening lines 2.2 - 10 e (tension) and
    // -2.2 - 10 e (compression) reach zero at e = 0.22 and -0.22.
    struct Case {
        double strain, stress, tangent;
    };
    const Case cases[] = {
        {0.01, 1.0, 100.0},     // elastic
        {0.1, 1.2, -10.0},      // on the tension line, 2.2 - 1
        {0.3, 0.0, 0.0},        // past its zero: spent, not -0.8
        {-0.1, -1.2, -10.0},    // on the compression line
        {-0.3, 0.0, 0.0},       // past its zero: not a tension of 0.8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strain);
        Steel01 m(1, 2.0, 100.0, -0.1, 0.0, 1.0, 0.0, 1.0);
        double stress = 0.0, tangent = 0.0;
        m.setTrial(c.strain, stress, tangent);
        EXPECT_NEAR(stress, c.stress, 1e-12);
        EXPECT_NEAR(tangent, c.tangent, 1e-12);
    }
    // Unloading from the spent tension state is elastic from no stress.
    Steel01 m(1, 2.0, 100.0, -0.1, 0.0, 1.0, 0.0, 1.0);
    commitAt(m, 0.3);
    double stress = 0.0, tangent = 0.0;
    m.setTrial(0.299, stress, tangent);
    EXPECT_NEAR(stress, -0.1, 1e-12);
    EXPECT_DOUBLE_EQ(tangent, 100.0);
}

// ---------------------------------------------------------------- Steel02

TEST(Steel02Law, FirstBranchFromTheVirginStateIsTheMenegottoCurve) {
    Steel02 m(1, 1.0, 1.0, 0.0);
    m.setTrialStrain(1.0, 0.0);
    EXPECT_NEAR(m.getStress(), std::pow(2.0, -1.0 / 15.0), 1e-14);
    EXPECT_NEAR(m.getTangent(), 1.0 / (2.0 * std::pow(2.0, 1.0 / 15.0)), 1e-14);

    Steel02 quiet(2, 1.0, 1.0, 0.0);
    quiet.setTrialStrain(1.0e-16, 0.0);
    EXPECT_EQ(quiet.getStress(), 0.0);
    EXPECT_EQ(quiet.getTangent(), 1.0);
    EXPECT_EQ(quiet.trialState().branch, 0);
}

TEST(Steel02Law, MonotonicLoadingMeetsTheHardeningAsymptote) {
    const double fy = 415e6, E0 = 200e9, b = 0.01, epsy = fy / E0;
    Steel02 m(1, fy, E0, b, 18.0, 0.925, 0.15, 0.0, 1.0, 0.0, 1.0);
    for (int i = 1; i <= 40; ++i) commitAt(m, 0.5 * i * epsy);
    const double asymptote = fy + b * E0 * (20.0 * epsy - epsy);
    EXPECT_NEAR(m.getStress(), asymptote, 1e-3 * asymptote);
}

TEST(Steel02Law, ReversalIsFoundAgainstTheCommittedStrain) {
    Steel02 m(1, 2.0, 100.0, 0.05);
    commitAt(m, 0.05);
    m.setTrialStrain(0.04, 0.0);
    EXPECT_EQ(m.trialState().branch, 2);
    EXPECT_EQ(m.trialState().reversalStrain, 0.05);
    EXPECT_EQ(m.trialState().reversalStress, m.committedState().stress);
    m.setTrialStrain(0.06, 0.0);
    EXPECT_EQ(m.trialState().branch, 1);
}

// At cR1 = 1 the transition exponent R = R0 cR2 / (cR2 + xi) falls towards
// 0 as the excursions grow, and stays above it: over cycles of growing
// amplitude, to 30 yield strains, every stress is a number between the
// hardening asymptotes +-fy + b E0 (strain -+ epsy) (the curve meets them
// only in the limit), the tangent lies from 0 to E0, and the path is the
// limit of those just inside the range (cR1 = 1 - 1e-9).
TEST(Steel02Law, TransitionAtTheEndOfItsRangeStaysBetweenItsAsymptotes) {
    const double fy = 415e6, E0 = 200e9, b = 0.01, epsy = fy / E0;
    Steel02 atEnd(1, fy, E0, b, 18.0, 1.0, 0.15, 0.0, 1.0, 0.0, 1.0);
    Steel02 inside(2, fy, E0, b, 18.0, 1.0 - 1e-9, 0.15, 0.0, 1.0, 0.0, 1.0);
    double strain = 0.0;
    int steps = 0;
    for (int cycle = 1; cycle <= 6; ++cycle)
        for (const double target : {5.0 * cycle * epsy, -5.0 * cycle * epsy}) {
            const double d = (target > strain ? 0.25 : -0.25) * epsy;
            while ((d > 0.0 && strain < target) || (d < 0.0 && strain > target)) {
                strain += d;
                ++steps;
                commitAt(atEnd, strain);
                commitAt(inside, strain);
                const double s = atEnd.getStress(), t = atEnd.getTangent();
                ASSERT_TRUE(std::isfinite(s) && std::isfinite(t)) << "strain " << strain;
                EXPECT_LE(s, fy + b * E0 * (strain - epsy) + 1e-9 * fy) << "strain " << strain;
                EXPECT_GE(s, -fy + b * E0 * (strain + epsy) - 1e-9 * fy) << "strain " << strain;
                EXPECT_GE(t, 0.0) << "strain " << strain;
                EXPECT_LE(t, E0 * (1.0 + 1e-12)) << "strain " << strain;
                EXPECT_NEAR(s, inside.getStress(), 1e-6 * fy) << "strain " << strain;
            }
        }
    EXPECT_GT(steps, 400);
}

// ---------------------------------------------------------------- Concrete02

class Concrete02Law : public testing::Test {
protected:
    // Ei = 2, epsp = 1.5, sigp = 3, eps0 = 0.1, epsu = 0.3.
    Concrete02 m{1, -1.0, -1.0, -0.5, -2.0, 0.5, 0.2, 1.0};

    void expectTrial(double strain, double stress, double tangent) {
        m.setTrialStrain(strain, 0.0);
        EXPECT_NEAR(m.getStress(), stress, 1e-14) << "at " << strain;
        EXPECT_NEAR(m.getTangent(), tangent, 1e-14) << "at " << strain;
    }
};

TEST_F(Concrete02Law, Envelopes) {
    struct Point {
        bool compression;
        double strain, stress, tangent;
    } points[] = {{true, -0.5, -0.75, 1.0},  {true, -1.5, -0.75, -0.5}, {true, -3.0, -0.5, 1.0},
                  {false, 0.05, 0.1, 2.0},  {false, 0.2, 0.1, -1.0},   {false, 0.5, 0.0, 1.0e-10}};
    for (const Point& p : points) {
        double stress = 0.0;
        double tangent = 0.0;
        if (p.compression)
            m.Compr_Envlp(p.strain, stress, tangent);
        else
            m.Tens_Envlp(p.strain, stress, tangent);
        EXPECT_DOUBLE_EQ(stress, p.stress) << p.strain;
        EXPECT_DOUBLE_EQ(tangent, p.tangent) << p.strain;
    }
}

TEST_F(Concrete02Law, VirginTrialsFollowTheEnvelopes) {
    expectTrial(0.05, 0.1, 2.0);
    EXPECT_DOUBLE_EQ(m.trialState().tensionRange, 0.05);
    expectTrial(-0.5, -0.75, 1.0);
    EXPECT_DOUBLE_EQ(m.trialState().minStrain, -0.5);
    expectTrial(-3.0, -0.5, 1.0);
}

// After -0.5: Er = (sigma(-0.5) - sigp)/(-0.5 - epsp) = 15/8, crack-closing
// strain -0.5 + 0.75/Er = -0.1.
TEST_F(Concrete02Law, UnloadingFromCompressionAndCrackReopening) {
    commitAt(m, -0.5);
    expectTrial(-0.4, -0.55, 2.0);  // elastic, between both bounds
    expectTrial(-0.05, 0.1, 2.0);   // tension envelope at -0.05 - (-0.1)
    EXPECT_DOUBLE_EQ(m.trialState().tensionRange, 0.05);
    expectTrial(0.1, 0.1, -1.0);  // softening at 0.2 beyond the crack-closing strain
    expectTrial(-1.45, -0.775, -0.5);  // past m: back on the envelope, descending
}

// Reloading towards the crack-closing strain is capped by the line of slope
// Er/2 through it; unloading from there is bounded below by the line of
// slope Er through the most compressive point.
TEST_F(Concrete02Law, CompressionUnloadingStaysBetweenItsTwoBounds) {
    commitAt(m, -0.5);
    expectTrial(-0.11, 0.9375 * (-0.11 + 0.1), 0.9375);
    m.commitState();
    expectTrial(-0.49, -0.75 + 1.875 * 0.01, 1.875);
}

TEST_F(Concrete02Law, CopyOfACrackedMaterialStartsVirgin) {
    commitAt(m, 0.2);
    std::unique_ptr<UniaxialMaterial> copy(m.getCopy());
    copy->setTrialStrain(0.05, 0.0);
    EXPECT_DOUBLE_EQ(copy->getStress(), 0.1);
    EXPECT_DOUBLE_EQ(copy->getTangent(), 2.0);
}

// ---------------------------------------------------------------- hardening

TEST(HardeningMaterialLaw, IsotropicHardeningFollowsTheElastoplasticModulus) {
    const double E = 200.0, sigmaY = 2.0, Hiso = 50.0, epsy = sigmaY / E;
    HardeningMaterial m(1, E, sigmaY, Hiso, 0.0, 0.0);
    for (double strain : {0.5 * epsy, 2.0 * epsy, 3.5 * epsy, 6.0 * epsy}) {
        commitAt(m, strain);
        const double expected = strain <= epsy ? E * strain : sigmaY + E * Hiso / (E + Hiso) * (strain - epsy);
        EXPECT_NEAR(m.getStress(), expected, 1e-12) << strain;
    }
    EXPECT_DOUBLE_EQ(m.getTangent(), E * Hiso / (E + Hiso));
}

// Kinematic hardening moves the elastic range, 2 sigmaY wide: unloading
// from sigmaMax yields again at sigmaMax - 2 sigmaY.
TEST(HardeningMaterialLaw, KinematicHardeningYieldsBackTwoYieldStressesBelowThePeak) {
    const double E = 200.0, sigmaY = 2.0, Hkin = 40.0, delta = 1e-6;
    HardeningMaterial m(1, E, sigmaY, 0.0, Hkin, 0.0);
    const double peakStrain = 0.05;
    commitAt(m, peakStrain);
    const double sigmaMax = m.getStress();
    EXPECT_NEAR(sigmaMax, sigmaY + E * Hkin / (E + Hkin) * (peakStrain - sigmaY / E), 1e-12);

    const double yieldBack = peakStrain - 2.0 * sigmaY / E;
    m.setTrialStrain(yieldBack + delta, 0.0);
    EXPECT_EQ(m.getTangent(), E);
    EXPECT_NEAR(m.getStress(), sigmaMax - 2.0 * sigmaY + E * delta, 1e-9);
    m.setTrialStrain(yieldBack - delta, 0.0);
    EXPECT_DOUBLE_EQ(m.getTangent(), E * Hkin / (E + Hkin));
    EXPECT_NEAR(m.getStress(), sigmaMax - 2.0 * sigmaY - E * Hkin / (E + Hkin) * delta, 1e-9);
}

TEST(HardeningMaterialLaw, PerfectPlasticityWithoutHardening) {
    HardeningMaterial m(1, 100.0, 1.0, 0.0, 0.0, 0.5);
    commitAt(m, 0.05);  // no time increment: the viscosity plays no part
    EXPECT_DOUBLE_EQ(m.getStress(), 1.0);
    EXPECT_EQ(m.getTangent(), 0.0);
    commitAt(m, -0.05);
    EXPECT_DOUBLE_EQ(m.getStress(), -1.0);
}

// ---------------------------------------------------------------- elastic-perfectly-plastic, gap

TEST(ElasticPPLaw, YieldAndUnloadingShiftByThePlasticStrain) {
    ElasticPPMaterial m(1, 100.0, 0.01);
    m.setTrialStrain(0.01, 0.0);  // exactly at yield counts as plastic
    EXPECT_DOUBLE_EQ(m.getStress(), 1.0);
    EXPECT_EQ(m.getTangent(), 0.0);
    commitAt(m, 0.03);
    EXPECT_DOUBLE_EQ(m.committedState().ep, 0.03 - 0.01);
    m.setTrialStrain(0.025, 0.0);
    EXPECT_DOUBLE_EQ(m.getStress(), 1.0 - 100.0 * 0.005);
    EXPECT_EQ(m.getTangent(), 100.0);
}

TEST(ElasticPPLaw, WrongSignsOfTheYieldStrainsAreTurned) {
    std::unique_ptr<ElasticPPMaterial> m;
    EXPECT_EQ(errorsOf([&] { m = std::make_unique<ElasticPPMaterial>(1, 10.0, -0.1, 0.2, 0.05); }),
              "ElasticPPMaterial::ElasticPPMaterial() - eyp < 0, setting > 0\n"
              "ElasticPPMaterial::ElasticPPMaterial() - eyn > 0, setting < 0\n");
    m->setTrialStrain(0.05, 0.0);  // the initial strain: no stress
    EXPECT_EQ(m->getStress(), 0.0);
    m->setTrialStrain(1.0, 0.0);
    EXPECT_DOUBLE_EQ(m->getStress(), 1.0);
    m->setTrialStrain(-1.0, 0.0);
    EXPECT_DOUBLE_EQ(m->getStress(), -2.0);
}

TEST(EPPGapLaw, GapThenElasticThenPostYieldAndAWiderGapAfterYield) {
    const double E = 100.0, fy = 1.0, gap = 0.01, eta = 0.1;
    EPPGapMaterial m(1, E, fy, gap, eta, 1);
    EXPECT_EQ(m.getInitialTangent(), 0.0);
    struct Point {
        double strain, stress, tangent;
    } path[] = {{0.005, 0.0, 0.0}, {0.01, 0.0, E}, {0.015, 0.5, E}, {0.02, 1.0, E}, {0.03, 1.0 + eta * E * 0.01, eta * E}};
    for (const Point& p : path) {
        m.setTrialStrain(p.strain, 0.0);
        EXPECT_NEAR(m.getStress(), p.stress, 1e-12) << p.strain;
        EXPECT_DOUBLE_EQ(m.getTangent(), p.tangent) << p.strain;
    }
    m.commitState();
    const double newGap = 0.03 - (1.0 + eta * E * 0.01) / E;
    m.setTrialStrain(newGap - 1e-4, 0.0);
    EXPECT_EQ(m.getStress(), 0.0);
    m.setTrialStrain(newGap + 1e-3, 0.0);
    EXPECT_NEAR(m.getStress(), E * 1e-3, 1e-12);

    // With damage the widened gap stays; without, a strain inside it closes it.
    commitAt(m, 0.015);
    m.setTrialStrain(0.016, 0.0);
    EXPECT_EQ(m.getStress(), 0.0);
    EPPGapMaterial healing(2, E, fy, gap, eta, 0);
    commitAt(healing, 0.03);
    commitAt(healing, 0.015);
    healing.setTrialStrain(0.016, 0.0);
    EXPECT_NEAR(healing.getStress(), E * 0.001, 1e-12);
}

TEST(EPPGapLaw, OutOfRangeEtaIsReplacedByZero) {
    for (double eta : {1.0, -1.0}) {
        std::unique_ptr<EPPGapMaterial> m;
        EXPECT_EQ(errorsOf([&] { m = std::make_unique<EPPGapMaterial>(1, 100.0, 1.0, 0.0, eta, 0); }),
                  "EPPGapMaterial::EPPGapMaterial -- value of eta must be -1 <= eta <= 1, setting eta to 0\n");
        m->setTrialStrain(0.05, 0.0);
        EXPECT_DOUBLE_EQ(m->getStress(), 1.0);
        EXPECT_EQ(m->getTangent(), 0.0);
    }
}

// ---------------------------------------------------------------- hysteretic

class HystereticLaw : public testing::Test {
protected:
    static HystereticMaterial make(double pinchX, double pinchY, double damfc1, double damfc2, double beta,
                                   double mom3 = 1.6) {
        return HystereticMaterial(1, 1.0, 0.01, 1.5, 0.03, mom3, 0.08, -1.0, -0.01, -1.5, -0.03, -mom3, -0.08,
                                  pinchX, pinchY, damfc1, damfc2, beta);
    }
};

TEST_F(HystereticLaw, BackboneBranches) {
    HystereticMaterial m = make(1.0, 1.0, 0.0, 0.0, 0.0);
    struct Point {
        double strain, stress, tangent;
    } points[] = {{0.0, 0.0, 100.0}, {0.005, 0.5, 100.0}, {0.02, 1.25, 25.0}, {0.05, 1.54, 2.0},
                  {0.1, 1.64, 2.0},  {-0.02, -1.25, 25.0}};
    for (const Point& p : points) {
        m.setTrialStrain(p.strain, 0.0);
        EXPECT_NEAR(m.getStress(), p.stress, 1e-12) << p.strain;
        EXPECT_NEAR(m.getTangent(), p.tangent, 1e-9) << p.strain;
    }
    HystereticMaterial falling = make(1.0, 1.0, 0.0, 0.0, 0.0, 1.4);
    falling.setTrialStrain(0.1, 0.0);
    EXPECT_DOUBLE_EQ(falling.getStress(), 1.4);
    EXPECT_DOUBLE_EQ(falling.getTangent(), 1e-9 * 100.0);
}

// Without pinching, damage or degradation, reloading from the zero-stress
// strain aims straight at the largest point reached, capped by the
// unloading line.
TEST_F(HystereticLaw, ReloadingAimsAtThePeakPoint) {
    HystereticMaterial m = make(1.0, 1.0, 0.0, 0.0, 0.0);
    commitAt(m, 0.02);  // peak (0.02, 1.25)
    commitAt(m, -0.01);  // unloads with E1p to zero stress at 0.0075, then the negative side
    const double zeroRotN = m.committedState().strain - m.committedState().stress / 100.0;
    m.setTrialStrain(0.01, 0.0);
    const double slope = 1.25 / (0.02 - zeroRotN);
    const double line = slope * (0.01 - zeroRotN);
    const double elastic = m.committedState().stress + 100.0 * 0.02;
    EXPECT_NEAR(m.getStress(), std::min(line, elastic), 1e-12);
}

// A trial back at the committed strain answers the committed stress, not
// that of an earlier trial of the same step.
TEST_F(HystereticLaw, TrialAtTheCommittedStrainAnswersTheCommittedStress) {
    HystereticMaterial m = make(0.5, 0.4, 0.0, 0.0, 0.0);
    commitAt(m, 0.02);
    commitAt(m, 0.01);
    const double committedStress = m.getStress();
    m.setTrialStrain(0.005, 0.0);
    ASSERT_NE(m.getStress(), committedStress);
    m.setTrialStrain(0.01, 0.0);
    EXPECT_EQ(m.getStress(), committedStress);
}

TEST_F(HystereticLaw, UnloadingStiffnessFallsWithThePeak) {
    const double beta = 0.5;
    HystereticMaterial m = make(1.0, 1.0, 0.0, 0.0, beta);
    commitAt(m, 0.04);
    m.setTrialStrain(0.039, 0.0);
    EXPECT_DOUBLE_EQ(m.getTangent(), 100.0 * std::pow(0.01 / 0.04, beta));
}

TEST_F(HystereticLaw, TwoPointBackboneIsTheThreePointOneThroughTheMidPoints) {
    HystereticMaterial four(1, 1.0, 0.01, 1.6, 0.08, -1.0, -0.01, -1.6, -0.08, 0.5, 0.4, 0.1, 0.05, 0.3);
    HystereticMaterial six(1, 1.0, 0.01, 1.3, 0.045, 1.6, 0.08, -1.0, -0.01, -1.3, -0.045, -1.6, -0.08, 0.5, 0.4, 0.1,
                           0.05, 0.3);
    std::ostringstream printedFour, printedSix;
    four.Print(printedFour);
    six.Print(printedSix);
    EXPECT_EQ(printedFour.str(), printedSix.str());
    for (double strain : {0.03, -0.02, 0.05, -0.06, 0.0}) {
        commitAt(four, strain);
        commitAt(six, strain);
        EXPECT_DOUBLE_EQ(four.getStress(), six.getStress()) << strain;
    }
}

// ---------------------------------------------------------------- cable, no-tension, viscous

TEST(CableLaw, WithoutWeightTheStressIsPrestressPlusElastic) {
    CableMaterial m(1, 100.0, 2.0e5, 0.0, 10.0);
    for (double strain : {0.0, 1e-4, 0.003}) {
        m.setTrialStrain(strain, 0.0);
        const double expected = 100.0 + 2.0e5 * strain;
        EXPECT_NEAR(m.getStress(), expected, 1e-7 * expected) << strain;
    }
    EXPECT_EQ(m.getInitialTangent(), 1e-8);
}

TEST(CableLaw, SagKeepsTheStressPositiveAndBelowTheTautValue) {
    CableMaterial m(1, 100.0, 2.0e5, 5.0, 10.0);
    m.setTrialStrain(0.0, 0.0);
    EXPECT_NEAR(m.getStress(), 100.0, 1e-6);
    m.setTrialStrain(0.001, 0.0);
    EXPECT_GT(m.getStress(), 100.0);
    EXPECT_LT(m.getStress(), 100.0 + 2.0e5 * 0.001);
    m.setTrialStrain(-0.5, 0.0);
    EXPECT_GT(m.getStress(), 0.0);
    EXPECT_LT(m.getStress(), 1.0);
}

TEST(ENTLaw, NoTensionAndItsModulusByName) {
    ENTMaterial m(1, 50.0);
    struct Point {
        double strain, stress, tangent;
    } points[] = {{-0.01, -0.5, 50.0}, {0.01, 0.0, 0.0}, {0.0, 0.0, 50.0}};
    for (const Point& p : points) {
        m.setTrialStrain(p.strain, 0.0);
        EXPECT_DOUBLE_EQ(m.getStress(), p.stress);
        EXPECT_DOUBLE_EQ(m.getTangent(), p.tangent);
    }
    Information info;
    const char* modulus[] = {"E"};
    const char* other[] = {"nu"};
    EXPECT_EQ(m.setParameter(other, 1, info), -1);
    ASSERT_EQ(m.setParameter(modulus, 1, info), 1);
    EXPECT_EQ(info.theType, 2);
    info.theDouble = 80.0;
    EXPECT_EQ(m.updateParameter(2, info), -1);
    EXPECT_EQ(m.updateParameter(1, info), 0);
    m.setTrialStrain(-0.01, 0.0);
    EXPECT_DOUBLE_EQ(m.getStress(), -0.8);
}

TEST(ViscousLaw, LinearDashpotAndAFiniteTangentAtRest) {
    ViscousMaterial linear(1, 3.0, 1.0);
    for (double rate : {0.0, 0.2, -0.7}) {
        linear.setTrialStrain(5.0, rate);
        EXPECT_DOUBLE_EQ(linear.getStress(), 3.0 * rate);
        EXPECT_DOUBLE_EQ(linear.getDampTangent(), 3.0);
        EXPECT_EQ(linear.getStrain(), 0.0);
        EXPECT_EQ(linear.getTangent(), 0.0);
    }
    ViscousMaterial root(2, 3.0, 0.5);
    root.setTrialStrain(0.0, -0.04);
    EXPECT_DOUBLE_EQ(root.getStress(), -3.0 * 0.2);
    root.setTrialStrain(0.0, 0.0);
    EXPECT_DOUBLE_EQ(root.getDampTangent(), 0.5 * 3.0 * std::pow(1e-11, -0.5));

    std::unique_ptr<ViscousMaterial> negative;
    EXPECT_EQ(errorsOf([&] { negative = std::make_unique<ViscousMaterial>(3, 2.0, -1.0); }),
              "ViscousMaterial::ViscousMaterial -- Alpha < 0.0, setting to 1.0\n");
    negative->setTrialStrain(0.0, 0.5);
    EXPECT_DOUBLE_EQ(negative->getStress(), 1.0);
}

// ---------------------------------------------------------------- energies

// On a cyclic path the strain energy of a step is (sigma^2 - sigmac^2)/(2 E)
// with the initial modulus, the input work is the trapezoid of the step,
// and for Steel02 the four increments balance.
TEST(UniaxialEnergies, CyclicPathBalancesWorkAndStoredEnergy) {
    struct Case {
        const char* name;
        std::function<UniaxialMaterial*()> make;
        double E;
        std::vector<double> path;
        bool balances;
    } cases[] = {
        {"Steel02", [] { return new Steel02(1, 2.0, 100.0, 0.05, 15.0, 0.925, 0.15, 0.1, 1.0, 0.1, 1.0); }, 100.0,
         {0.01, 0.03, 0.05, 0.02, -0.01, -0.04, -0.02, 0.0, 0.03, 0.06, 0.01, -0.05}, true},
        {"Concrete02", [] { return new Concrete02(1, -30.0, -0.002, -6.0, -0.006, 0.1, 3.0, 1500.0); }, 30000.0,
         {-0.001, -0.0025, -0.001, 0.0002, 0.001, -0.0005, -0.004, -0.002, 0.0001, -0.007}, false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<UniaxialMaterial> m(c.make());
        double committedStrain = 0.0;
        double committedStress = 0.0;
        for (double strain : c.path) {
            m->setTrialStrain(strain, 0.0);
            const double stress = m->getStress();
            const double SE = m->getFiberEnergyDensity_SE_Incr();
            const double scale = std::fabs(stress * (strain - committedStrain)) + stress * stress / c.E + 1e-30;
            EXPECT_NEAR(SE, (stress * stress - committedStress * committedStress) / (2.0 * c.E), 1e-10 * scale)
                << c.name << " at " << strain;
            EXPECT_NEAR(m->getFiberEnergyDensity_IW_Incr(), 0.5 * (committedStress + stress) * (strain - committedStrain),
                        1e-10 * scale)
                << c.name << " at " << strain;
            if (c.balances) {
                EXPECT_NEAR(SE + m->getFiberEnergyDensity_PF_Incr() + m->getFiberEnergyDensity_PD_Incr(),
                            m->getFiberEnergyDensity_IW_Incr(), 1e-10 * scale)
                    << c.name << " at " << strain;
            }
            m->commitState();
            committedStrain = strain;
            committedStress = stress;
        }
    }
}

// ---------------------------------------------------------------- tangents

// On the smooth branches the tangent is the derivative of the stress: a
// central difference of two trials from the same committed state.
TEST(UniaxialTangents, MatchACentralDifferenceOfTheStress) {
    struct Case {
        const char* name;
        std::function<UniaxialMaterial*()> make;
        std::vector<double> history;
        double strain;
    } cases[] = {
        {"Steel02 first branch", [] { return new Steel02(1, 2.0, 100.0, 0.05); }, {}, 0.025},
        {"Steel02 after a reversal", [] { return new Steel02(1, 2.0, 100.0, 0.05); }, {0.05}, 0.02},
        {"Concrete02 parabola", [] { return new Concrete02(1, -30.0, -0.002, -6.0, -0.006, 0.1, 3.0, 1500.0); }, {},
         -0.0013},
        {"Concrete02 descent", [] { return new Concrete02(1, -30.0, -0.002, -6.0, -0.006, 0.1, 3.0, 1500.0); },
         {-0.003}, -0.0042},
        {"Concrete02 softening", [] { return new Concrete02(1, -30.0, -0.002, -6.0, -0.006, 0.1, 3.0, 1500.0); }, {},
         0.0012},
        {"Hardening plastic", [] { return new HardeningMaterial(1, 200.0, 2.0, 30.0, 20.0, 0.0); }, {0.02}, 0.035},
    };
    for (const Case& c : cases) {
        std::unique_ptr<UniaxialMaterial> m(c.make());
        for (double strain : c.history) commitAt(*m, strain);
        const double h = 1e-7 * std::max(std::fabs(c.strain), 1e-3);
        m->setTrialStrain(c.strain + h, 0.0);
        const double above = m->getStress();
        m->setTrialStrain(c.strain - h, 0.0);
        const double below = m->getStress();
        m->setTrialStrain(c.strain, 0.0);
        const double difference = (above - below) / (2.0 * h);
        EXPECT_NEAR(m->getTangent(), difference, 1e-5 * std::fabs(difference)) << c.name;
    }
}

// The cable's stress comes out of a bisection to 1e-8 of its bracket, too
// rough for a difference of stresses; its tangent is checked against the
// smooth relation it inverts: 1 / (d strain / d stress) at the found stress.
TEST(UniaxialTangents, CableTangentInvertsTheSlopeOfItsRelation) {
    CableMaterial m(1, 100.0, 2.0e5, 5.0, 10.0);
    for (double strain : {2e-4, 0.003, -2e-3}) {
        m.setTrialStrain(strain, 0.0);
        const double stress = m.getStress();
        EXPECT_NEAR(m.evalStress(stress), strain, 1e-7 * std::fabs(strain)) << strain;
        const double h = 1e-6 * stress;
        const double slope = (m.evalStress(stress + h) - m.evalStress(stress - h)) / (2.0 * h);
        EXPECT_NEAR(m.getTangent(), 1.0 / slope, 1e-5 / slope) << strain;
    }
}

// ---------------------------------------------------------------- a step that holds still

// A change of strain that an equilibrium iteration leaves of a step in which
// nothing moves (some 1e-14, either way) is no load reversal: each law goes
// on along the path as if the step had not been taken. Steel02 on its first
// branch against its closed form, the others against the same path without
// the held step.
TEST(HeldStrainStep, RoundOffOfAHeldStepLeavesEveryLawOnItsBranch) {
    const double fy = 250e6, E0 = 200e9, b = 0.02, R0 = 4.0, epsy = fy / E0;
    struct Law {
        const char* name;
        std::function<UniaxialMaterial*()> make;
        double a, end;  // the strain held at, and the strain reached
    } const laws[] = {
        {"Steel02", [&] { return new Steel02(1, fy, E0, b, R0, 0.925, 0.15, 0.0, 1.0, 0.0, 1.0); }, 2.4 * epsy,
         4.8 * epsy},
        {"Steel02 on compression", [&] { return new Steel02(1, fy, E0, b, R0, 0.925, 0.15, 0.0, 1.0, 0.0, 1.0); },
         -2.4 * epsy, -4.8 * epsy},
        {"Steel01", [&] { return new Steel01(1, fy, E0, b, 0.0, 1.0, 0.0, 1.0); }, 2.4 * epsy, 4.8 * epsy},
        {"Concrete02", [] { return new Concrete02(1, -30e6, -0.002, -6e6, -0.006, 0.1, 3e6, 1.5e9); }, -0.0015,
         -0.003},
    };
    for (const Law& law : laws)
        for (const double wiggle : {1e-14, -1e-14, 3e-16, -3e-16}) {
            std::unique_ptr<UniaxialMaterial> straight(law.make()), held(law.make());
            for (int i = 1; i <= 4; ++i) {
                commitAt(*straight, law.a * i / 4.0);
                commitAt(*held, law.a * i / 4.0);
            }
            commitAt(*held, law.a + wiggle);
            for (int i = 1; i <= 4; ++i) {
                const double strain = law.a + (law.end - law.a) * i / 4.0;
                commitAt(*straight, strain);
                commitAt(*held, strain);
            }
            const double scale = std::fabs(straight->getStress());
            EXPECT_NEAR(held->getStress(), straight->getStress(), 1e-9 * scale) << law.name << ", " << wiggle;
            EXPECT_NEAR(held->getTangent(), straight->getTangent(), 1e-6 * std::fabs(straight->getTangent()))
                << law.name << ", " << wiggle;
        }
    // Steel02's first branch is the virgin curve, R = R0, to the end.
    Steel02 m(1, fy, E0, b, R0, 0.925, 0.15, 0.0, 1.0, 0.0, 1.0);
    commitAt(m, 2.4 * epsy);
    commitAt(m, 2.4 * epsy - 2e-14);
    commitAt(m, 4.8 * epsy);
    const double e = 4.8, d = std::pow(1.0 + std::pow(e, R0), 1.0 / R0);
    EXPECT_NEAR(m.getStress(), fy * (b * e + (1.0 - b) * e / d), 1e-9 * fy);
    EXPECT_EQ(m.committedState().branch, 1);
}
