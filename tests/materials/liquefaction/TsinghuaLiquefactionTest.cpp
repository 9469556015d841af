// The two liquefaction sand models: elastic and volumetric laws against
// their closed forms, drained triaxial compression to the peak stress ratio,
// undrained cyclic simple shear to liquefaction, the Lode-angle section of
// the non-circular model, per-object constants and tangents, and restart
// records. Through the element interface the strains and stresses are
// tension positive; the models' mean pressure p is -trace(sigma) / 3.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../LawRecords.h"
#include "../RestartRoundTrip.h"
#include "../elastoplastic/MaterialPoint.h"
#include "materials/liquefaction/TsinghuaLiquefactionModelCirclePiPlane.h"
#include "materials/liquefaction/TsinghuaLiquefactionModelNonCirclePiPlane.h"

using namespace testing_ep;
using Circle = TsinghuaLiquefactionModelCirclePiPlane;
using NonCircle = TsinghuaLiquefactionModelNonCirclePiPlane;

namespace {

constexpr double PA = 101000.0;
constexpr double PMIN = 100.0;
constexpr double p0 = 100000.0;

// G0, nu, n, C_H, Mpc, Mdc, dre1, dre2, dir, alpha, gamar, PA, PMIN.
std::vector<double> sand(double Mpc = 1.35, double Mdc = 1.1, double dir = 0.3, double gamar = 0.05) {
    return {200.0, 0.3, 0.5, 2.0, Mpc, Mdc, 1.0, 30.0, dir, 0.02, gamar, PA, PMIN};
}

struct Kind {
    const char* name;
    std::function<std::unique_ptr<NDMaterialLT>(const std::vector<double>&, double)> make;
    // Constants that liquefy under cyclic shear: C_ALFA limits the
    // irreversible strain of the circular model and is the decay rate of the
    // irreversible dilatancy in the other.
    std::function<std::vector<double>()> constants;
};
const std::vector<Kind>& kinds() {
    static const std::vector<Kind> all = {
        {"Circle", [](const std::vector<double>& c, double conf) { return std::make_unique<Circle>(1, c, conf, 1900.0); },
         [] { return sand(); }},
        {"NonCircle",
         [](const std::vector<double>& c, double conf) { return std::make_unique<NonCircle>(1, c, conf, 1900.0); },
         [] {
             auto c = sand();
             c[6] = 2.0;
             c[9] = 200.0;
             return c;
         }}};
    return all;
}

// Hand values of the constants: moduli at p and the volumetric law.
double K0of(const std::vector<double>& c) { return 2.0 * c[0] * (1.0 + c[1]) / (3.0 * (1.0 - 2.0 * c[1])); }
double Gat(const std::vector<double>& c, double p) { return c[0] * PA * std::pow(p / PA, c[2]); }
double Kat(const std::vector<double>& c, double p) { return K0of(c) * PA * std::pow(p / PA, c[2]); }
// p after a compaction eps from p: the integral of dp = K(p) deps.
double pressureAfter(const std::vector<double>& c, double p, double eps) {
    const double mu = 1.0 - c[2];
    return PA * std::pow(std::pow(p / PA, mu) + mu * K0of(c) * eps, 1.0 / mu);
}

double meanPressure(const NDMaterialLT& m) { return -elastoplastic::trace(stressOf(m)) / 3.0; }
// q of a tension-positive stress tensor.
double deviatorQ(const Tensor2& s) {
    const Tensor2 d = elastoplastic::dev(s);
    return std::sqrt(1.5 * elastoplastic::dot(d, d));
}

// d sigma22 / d (eps22 = eps33) of the elastic law at the trial pressure:
// the slope of the drained drivers' lateral iterations (stiffer than the
// plastic response, so they converge from one side).
double lateralSlope(const std::vector<double>& c, const NDMaterialLT& m) {
    const double p = meanPressure(m);
    return 2.0 * Kat(c, p) + 2.0 * Gat(c, p) / 3.0;
}

// An isotropic strain increment of volumetric compaction eps.
Tensor2 compaction(double eps) { return diag(-eps / 3.0, -eps / 3.0, -eps / 3.0); }

class BothModels : public testing::TestWithParam<Kind> {};

// The tangent of a new material is the isotropic elastic tensor at the
// moduli of its confinement.
TEST_P(BothModels, TangentAtTheConfinementIsElasticAtItsModuli) {
    const auto c = sand();
    for (double conf : {p0, 2.5 * PA}) {
        const auto m = GetParam().make(c, conf);
        const double G = Gat(c, conf), K = Kat(c, conf);
        const DTensor4& D = m->getTangentTensor();
        EXPECT_NEAR(D(0, 0, 0, 0), K + 4.0 * G / 3.0, 1e-9 * G);
        EXPECT_NEAR(D(1, 1, 2, 2), K - 2.0 * G / 3.0, 1e-9 * G);
        EXPECT_NEAR(D(0, 1, 0, 1), G, 1e-9 * G);
        EXPECT_NEAR(D(1, 2, 2, 1), G, 1e-9 * G);
        EXPECT_EQ(D(0, 0, 0, 1), 0.0);
        // The confinement is a compression.
        EXPECT_DOUBLE_EQ(m->getStressTensor()(2, 2), -conf);
    }
}

// A small shear strain gives the shear stress 2 G eps01, as the tangent says.
TEST_P(BothModels, SmallShearFollowsTheShearModulus) {
    const auto c = sand();
    const auto m = GetParam().make(c, p0);
    const double e01 = 1e-7;
    ASSERT_EQ(m->setTrialStrainIncr(asDTensor(symmetricShear(e01))), 0);
    EXPECT_NEAR(m->getStressTensor()(0, 1), 2.0 * Gat(c, p0) * e01, 1e-6 * Gat(c, p0) * e01);
    EXPECT_NEAR(m->getStressTensor()(0, 1),
                m->getTangentTensor()(0, 1, 0, 1) * e01 + m->getTangentTensor()(0, 1, 1, 0) * e01, 1e-3);
}

// An isotropic compaction from the isotropic state follows
// p1 = PA ((p/PA)^mu + mu K0 dev)^(1/mu), with no deviator.
TEST_P(BothModels, IsotropicCompactionFollowsTheVolumetricLaw) {
    const auto c = sand();
    const auto m = GetParam().make(c, p0);
    for (double dev : {1e-4, 3e-3}) {
        ASSERT_EQ(m->setTrialStrainIncr(asDTensor(compaction(dev))), 0);
        const double expected = pressureAfter(c, p0, dev);
        EXPECT_NEAR(meanPressure(*m), expected, 1e-9 * expected) << dev;
        EXPECT_NEAR(deviatorQ(stressOf(*m)), 0.0, 1e-9 * expected);
    }
}

// An extension past the floor leaves p at PMIN and keeps the strain beyond
// it; a later compaction first gives that strain back.
TEST_P(BothModels, ExtensionBeyondTheFloorIsKeptAndGivenBackFirst) {
    const auto c = sand();
    const auto m = GetParam().make(c, p0);
    const double mu = 1.0 - c[2];
    // The compaction from PMIN to p0 (negative: an extension brings p0 to PMIN).
    const double toFloor = (std::pow(PMIN / PA, mu) - std::pow(p0 / PA, mu)) / (mu * K0of(c));
    const double excess = -2e-3;
    ASSERT_EQ(step(*m, compaction(toFloor + excess)), 0);
    EXPECT_NEAR(meanPressure(*m), PMIN, 1e-9 * p0);
    // Half the excess given back: still at the floor.
    ASSERT_EQ(step(*m, compaction(-0.5 * excess)), 0);
    EXPECT_NEAR(meanPressure(*m), PMIN, 1e-9 * p0);
    // The rest and 1e-3 more: p rises from PMIN by the law over 1e-3 only.
    ASSERT_EQ(step(*m, compaction(-0.5 * excess + 1e-3)), 0);
    const double expected = pressureAfter(c, PMIN, 1e-3);
    EXPECT_NEAR(meanPressure(*m), expected, 1e-6 * expected);
}

// Trials do not accumulate; a revert restores the committed state.
TEST_P(BothModels, TrialsStartFromTheCommittedState) {
    const auto m = GetParam().make(sand(), p0);
    const Tensor2 d = symmetricShear(2e-3) + compaction(1e-4);
    ASSERT_EQ(m->setTrialStrainIncr(asDTensor(d)), 0);
    const Tensor2 once = stressOf(*m);
    ASSERT_EQ(m->setTrialStrainIncr(asDTensor(d)), 0);
    expectTensorNear(stressOf(*m), once, 0.0, "second trial");
    ASSERT_EQ(m->revertToLastCommit(), 0);
    EXPECT_DOUBLE_EQ(meanPressure(*m), p0);
    EXPECT_EQ(m->getStressTensor()(0, 1), 0.0);
}

// Drained triaxial compression: the axial strain grows, the lateral stress
// stays at the confinement. q/p rises to the peak ratio C_MPC and never
// beyond; with the irreversible dilatancy off, the plastic volume change is
// a compaction below the phase-transformation ratio C_MDC and a dilation
// beyond it, so the volumetric strain turns from compaction to dilation
// just past C_MDC (the elastic compaction of the rising p delays it).
// Drained triaxial compression at a constant cell pressure p0, 400 axial
// steps of 2e-4: the stress ratio q / p and the volume's compaction rate of
// each step.
struct DrainedStep {
    double eta;
    double rate;  // compaction positive
};
std::vector<DrainedStep> drainedTriaxial(NDMaterialLT& m, const std::vector<double>& c) {
    std::vector<DrainedStep> steps;
    double lateral = 0.0, previousVolume = 0.0;
    for (int k = 0; k < 400; ++k) {
        const double d11 = -2e-4;
        bool done = false;
        for (int it = 0; it < 200 && !done; ++it) {
            const Tensor2 d = diag(d11, lateral, lateral);
            if (m.setTrialStrainIncr(asDTensor(d)) != 0) return steps;
            const double residual = m.getStressTensor()(1, 1) + p0;
            done = std::fabs(residual) < 1e-7 * p0;
            // The elastic slope of the lateral stress over the lateral strain.
            lateral -= residual / lateralSlope(c, m);
        }
        if (!done) return steps;
        const double volume = -elastoplastic::trace(elastoplastic::toTensor2(m.getStrainTensor()));
        m.commitState();
        lateral = 0.0;
        steps.push_back({deviatorQ(stressOf(m)) / meanPressure(m), volume - previousVolume});
        previousVolume = volume;
    }
    return steps;
}

TEST_P(BothModels, DrainedTriaxialRisesToThePeakRatioAndDilatesPastPhaseTransformation) {
    const double Mpc = 1.35, Mdc = 1.0;
    const auto c = sand(Mpc, Mdc, 0.0, 0.0);
    const auto m = GetParam().make(c, p0);
    const std::vector<DrainedStep> steps = drainedTriaxial(*m, c);
    ASSERT_EQ(steps.size(), 400u);
    double etaAtTurn = -1.0;
    for (std::size_t k = 0; k < steps.size(); ++k) {
        const auto [eta, rate] = steps[k];
        EXPECT_LE(eta, Mpc * (1.0 + 1e-9)) << "step " << k;
        if (eta < Mdc) {
            EXPECT_GT(rate, 0.0) << "compaction below C_MDC, step " << k << " eta " << eta;
        }
        if (etaAtTurn < 0.0 && rate < 0.0) etaAtTurn = eta;
    }
    EXPECT_NEAR(steps.back().eta, Mpc, 0.01 * Mpc);
    EXPECT_GT(etaAtTurn, Mdc);
    EXPECT_LT(etaAtTurn, Mdc + 0.5 * (Mpc - Mdc)) << "the dilation starts well past C_MDC";
}

// A phase transformation ratio at the peak ratio (C_MDC = C_MPC), which the
// stress ratio never passes, is a loose sand that only contracts: every
// step of the same drained path compacts it, up to the peak ratio.
TEST_P(BothModels, PhaseTransformationAtThePeakRatioOnlyContracts) {
    const double Mpc = 1.35;
    const auto c = sand(Mpc, Mpc, 0.0, 0.0);
    const auto m = GetParam().make(c, p0);
    const std::vector<DrainedStep> steps = drainedTriaxial(*m, c);
    ASSERT_EQ(steps.size(), 400u);
    for (std::size_t k = 0; k < steps.size(); ++k) {
        EXPECT_LE(steps[k].eta, Mpc * (1.0 + 1e-9)) << "step " << k;
        EXPECT_GT(steps[k].rate, 0.0) << "step " << k << " at q / p = " << steps[k].eta;
    }
    EXPECT_NEAR(steps.back().eta, Mpc, 0.01 * Mpc);
}

struct ShearHistory {
    int cyclesToLiquefaction = -1;
    std::vector<double> pAtReversals;  // up to liquefaction
    // Largest p' / (least p' before it in the same half cycle) after
    // liquefaction, and q/p' where it is reached, over the largest q/p' of
    // the run (the peak ratio in simple shear).
    double largestRecovery = 0.0;
    double ratioAtRecovery = 0.0;
};

// Undrained cyclic simple shear: constant volume, the shear strain cycled
// between +amplitude and -amplitude (engineering gamma = 2 eps01) in steps
// of 1e-4. Liquefaction: r_u = 1 - p'/p0 reaches 0.95; two more cycles
// follow it.
ShearHistory cyclicShear(NDMaterialLT& m, double amplitude, int maxCycles) {
    ShearHistory h;
    const double stepSize = 1e-4;
    double gamma = 0.0, halfCycleMin = p0, peakRatio = 0.0, recoveryRatio = 0.0;
    int direction = 1;
    bool liquefied = false;
    for (int half = 0; half < 2 * maxCycles; ++half) {
        const double target = direction * amplitude;
        const int steps = static_cast<int>(std::lround(std::fabs(target - gamma) / stepSize));
        const double dg = (target - gamma) / steps;
        for (int k = 0; k < steps; ++k) {
            if (step(m, symmetricShear(0.5 * dg)) != 0) return h;
            gamma += dg;
            const double p = meanPressure(m);
            const double ratio = deviatorQ(stressOf(m)) / p;
            peakRatio = std::max(peakRatio, ratio);
            if (!liquefied && 1.0 - p / p0 >= 0.95) {
                liquefied = true;
                h.cyclesToLiquefaction = half / 2 + 1;
            }
            halfCycleMin = std::min(halfCycleMin, p);
            if (liquefied && p / halfCycleMin > h.largestRecovery) {
                h.largestRecovery = p / halfCycleMin;
                recoveryRatio = ratio;
            }
        }
        if (!liquefied) h.pAtReversals.push_back(meanPressure(m));
        halfCycleMin = meanPressure(m);
        direction = -direction;
        if (liquefied && half / 2 + 1 >= h.cyclesToLiquefaction + 2) break;
    }
    h.ratioAtRecovery = recoveryRatio / peakRatio;
    return h;
}

TEST_P(BothModels, UndrainedCyclicShearLiquefiesSoonerAtLargerAmplitudes) {
    int previousCycles = 1 << 30;
    for (double amplitude : {0.0015, 0.003, 0.006}) {
        const auto m = GetParam().make(GetParam().constants(), p0);
        const ShearHistory h = cyclicShear(*m, amplitude, 60);
        ASSERT_GT(h.cyclesToLiquefaction, 0) << "amplitude " << amplitude << " did not liquefy";
        // p' at the reversals falls cycle by cycle until liquefaction.
        for (std::size_t k = 1; k < h.pAtReversals.size(); ++k)
            EXPECT_LT(h.pAtReversals[k], h.pAtReversals[k - 1]) << "amplitude " << amplitude << " reversal " << k;
        EXPECT_LT(h.cyclesToLiquefaction, previousCycles) << "amplitude " << amplitude;
        previousCycles = h.cyclesToLiquefaction;
        // Butterfly loops: after liquefaction the sand dilates where the
        // stress ratio passes the phase-transformation ratio, and p' climbs
        // back by a third and more of its least value of the half cycle.
        const double Mpc = GetParam().constants()[4], Mdc = GetParam().constants()[5];
        EXPECT_GT(h.largestRecovery, 1.3) << "amplitude " << amplitude;
        EXPECT_GT(h.ratioAtRecovery, Mdc / Mpc) << "amplitude " << amplitude;
    }
}

// The tangent handed to the elements after a trial increment is the
// derivative of the stress update at that increment (central differences
// of the update itself, over the six strain directions): on first loading
// from the isotropic state, on loading after undrained cycles have brought
// p' down, and just after a reversal. Where the loading is plastic it is
// well below the elastic modulus, which Newton's iterations of an element would
// otherwise take (and converge linearly with).
// d sigma = D : d eps of the tangent the material leaves for the increment
// d, against central differences of the integrated stress over each of the
// six symmetric strain directions (step h: the elements' strains are
// symmetric); the material is left at the trial of d.
void expectTangentIsTheSymmetricDerivative(NDMaterialLT& m, const Tensor2& d, double h, double tol,
                                           const std::string& what) {
    ASSERT_EQ(m.setTrialStrainIncr(asDTensor(d)), 0);
    const Tensor4 D = elastoplastic::toTensor4(m.getTangentTensor());
    static constexpr int pairs[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {1, 2}, {0, 2}};
    for (const auto& pair : pairs) {
        Tensor2 direction{};
        direction[3 * pair[0] + pair[1]] = direction[3 * pair[1] + pair[0]] = 1.0;
        ASSERT_EQ(m.setTrialStrainIncr(asDTensor(d + h * direction)), 0);
        const Tensor2 sp = stressOf(m);
        ASSERT_EQ(m.setTrialStrainIncr(asDTensor(d + (-h) * direction)), 0);
        const Tensor2 sm = stressOf(m);
        for (int r = 0; r < 9; ++r) {
            double predicted = 0.0;
            for (int k = 0; k < 9; ++k) predicted += D(r, k) * direction[k];
            EXPECT_NEAR(predicted, (sp[r] - sm[r]) / (2.0 * h), tol)
                << what << ": stress " << r << ", strain " << pair[0] << pair[1];
        }
    }
    ASSERT_EQ(m.setTrialStrainIncr(asDTensor(d)), 0);
}

TEST_P(BothModels, TangentIsTheDerivativeOfTheStressUpdate) {
    const auto c = GetParam().constants();
    const auto m = GetParam().make(c, p0);
    // A shear increment (engineering gamma = 2 shear) with a little
    // compaction; the tolerance a small fraction of the shear modulus.
    auto increment = [](double shear) { return symmetricShear(shear) + compaction(2e-6); };
    auto tolerance = [&] { return 3e-3 * Gat(c, meanPressure(*m)); };
    expectTangentIsTheSymmetricDerivative(*m, increment(3e-5), 1e-9, tolerance(), "first loading");
    // Undrained (constant volume) shear to and fro until p' has fallen.
    double gamma = 0.0;
    int direction = 1;
    for (int k = 0; k < 4000 && meanPressure(*m) > 0.4 * p0; ++k) {
        if (std::fabs(gamma + direction * 1e-4) > 2e-3) direction = -direction;
        gamma += direction * 1e-4;
        ASSERT_EQ(step(*m, symmetricShear(0.5 * direction * 1e-4)), 0);
    }
    ASSERT_LT(meanPressure(*m), 0.4 * p0);
    // Further on in the direction of the last steps, and against it.
    expectTangentIsTheSymmetricDerivative(*m, increment(direction * 3e-5), 1e-9, tolerance(), "loading at low p'");
    EXPECT_LT(m->getTangentTensor()(0, 1, 0, 1), 0.9 * Gat(c, meanPressure(*m))) << "the loading is plastic";
    expectTangentIsTheSymmetricDerivative(*m, increment(-direction * 3e-5), 1e-9, tolerance(), "a reversal");
    // The committed state's tangent comes back with a commit.
    ASSERT_EQ(m->commitState(), 0);
    EXPECT_GT(m->getTangentTensor()(0, 1, 0, 1), 0.0);
}

// Two materials of one class with different constants keep their own
// constants and tangents.
TEST_P(BothModels, EachMaterialKeepsItsOwnConstantsAndTangent) {
    const auto c1 = sand();
    auto c2 = sand();
    c2[0] = 500.0;
    const auto a = GetParam().make(c1, p0);
    const auto b = GetParam().make(c2, p0);
    ASSERT_EQ(step(*b, symmetricShear(1e-3)), 0);
    EXPECT_NEAR(a->getTangentTensor()(0, 1, 0, 1), Gat(c1, p0), 1e-9 * Gat(c1, p0));
    ASSERT_EQ(a->setTrialStrainIncr(asDTensor(symmetricShear(1e-7))), 0);
    EXPECT_NEAR(a->getStressTensor()(0, 1), 2.0 * Gat(c1, p0) * 1e-7, 1e-6 * Gat(c1, p0) * 1e-7);
    std::ostringstream printed;
    a->Print(printed);
    EXPECT_NE(printed.str().find("C_G0     : 200\n"), std::string::npos) << printed.str();
}

// The density given is the elements' mass density.
TEST_P(BothModels, MassDensityReachesTheElements) {
    EXPECT_DOUBLE_EQ(GetParam().make(sand(), p0)->getRho(), 1900.0);
    EXPECT_DOUBLE_EQ(std::unique_ptr<NDMaterialLT>(GetParam().make(sand(), p0)->getCopy())->getRho(), 1900.0);
}

// After a yielding history revertToStart puts the sand back as its
// statement made it: the confinement, no strain, the history and the tangent
// of construction, so that every next path is the path of a new material (an
// elastic loading case sets every point back to its start; before, the sand
// went back to zero stress and began at the floor). Through a restart record
// the start is the same.
TEST_P(BothModels, RevertToStartGoesBackToTheConfinementAsMade) {
    const auto c = sand();
    const auto m = GetParam().make(c, p0);
    for (int k = 0; k < 20; ++k) ASSERT_EQ(step(*m, symmetricShear(k < 12 ? 4e-4 : -4e-4) + compaction(1e-4)), 0);
    const auto back = restartRoundTrip(*m);
    ASSERT_NE(back, nullptr);
    for (NDMaterialLT* reverted : {m.get(), back.get()}) {
        SCOPED_TRACE(reverted == m.get() ? "straight" : "through a restart record");
        const auto fresh = GetParam().make(c, p0);
        ASSERT_EQ(reverted->revertToStart(), 0);
        expectTensorNear(stressOf(*reverted), diag(-p0, -p0, -p0), 1e-12 * p0, "stress at the start");
        expectTensorNear(elastoplastic::toTensor2(reverted->getStrainTensor()), Tensor2{}, 1e-15, "strain");
        expectTensorNear(elastoplastic::toTensor2(reverted->getPlasticStrainTensor()), Tensor2{}, 1e-15,
                         "plastic strain");
        const double G = Gat(c, p0), K = Kat(c, p0);
        const DTensor4& D = reverted->getTangentTensor();
        EXPECT_NEAR(D(0, 0, 0, 0), K + 4.0 * G / 3.0, 1e-9 * G);
        EXPECT_NEAR(D(1, 1, 2, 2), K - 2.0 * G / 3.0, 1e-9 * G);
        EXPECT_NEAR(D(0, 1, 0, 1), G, 1e-9 * G);
        const InternalVariableView a = reverted->internalVariable(0), b = fresh->internalVariable(0);
        ASSERT_EQ(a.size, b.size);
        for (int i = 0; i < a.size; ++i) EXPECT_NEAR(a.values[i], b.values[i], 1e-12) << a.name << " " << i;
        // The same path from there as from a new material.
        for (int k = 0; k < 6; ++k) {
            const Tensor2 d = symmetricShear(3e-4) + compaction(-2e-5);
            ASSERT_EQ(step(*reverted, d), 0);
            ASSERT_EQ(step(*fresh, d), 0);
            expectTensorNear(stressOf(*reverted), stressOf(*fresh), 1e-9 * p0, "stress along the path");
        }
    }
}

// A stress imposed on the sand (a material-point test's start) is the start
// from then on; a zero one starts the next increment from the floor PMIN
// instead of dividing by a zero mean stress.
TEST_P(BothModels, AnImposedStressIsTheStartAndZeroStartsFromTheFloor) {
    const auto c = sand();
    const auto m = GetParam().make(c, p0);
    const Tensor2 imposed = diag(-2.0 * p0, -p0, -p0);
    m->setStressTensor(asDTensor(imposed));
    ASSERT_EQ(step(*m, symmetricShear(5e-4)), 0);
    ASSERT_EQ(m->revertToStart(), 0);
    expectTensorNear(stressOf(*m), imposed, 1e-12 * p0, "the imposed stress after revertToStart");
    m->setStressTensor(DTensor2(3, 3, 0.0));
    ASSERT_EQ(step(*m, compaction(1e-3)), 0);
    ASSERT_EQ(m->revertToStart(), 0);
    EXPECT_NEAR(meanPressure(*m), 0.0, 1e-12 * p0);
    ASSERT_EQ(m->setTrialStrainIncr(asDTensor(compaction(1e-3))), 0);
    const double expected = pressureAfter(c, PMIN, 1e-3);
    EXPECT_NEAR(meanPressure(*m), expected, 1e-6 * expected);
    for (int i = 0; i < 9; ++i) EXPECT_TRUE(std::isfinite(stressOf(*m)[i]));
}

// An increment the model cannot integrate (not a number) returns -1 and
// leaves the committed state, which the next increment starts from.
TEST_P(BothModels, AFailedUpdateKeepsTheCommittedState) {
    const auto c = sand();
    const auto m = GetParam().make(c, p0);
    ASSERT_EQ(step(*m, compaction(1e-3)), 0);
    Tensor2 bad = symmetricShear(1e-4);
    bad[8] = std::nan("");
    EXPECT_EQ(m->setTrialStrainIncr(asDTensor(bad)), -1);
    const double committed = pressureAfter(c, p0, 1e-3);
    EXPECT_NEAR(meanPressure(*m), committed, 1e-9 * committed);
    ASSERT_EQ(m->setTrialStrainIncr(asDTensor(compaction(1e-3))), 0);
    EXPECT_NEAR(meanPressure(*m), pressureAfter(c, committed, 1e-3), 1e-6 * committed);
}

// A saved and restored material goes on as the original: with the tangent
// of its committed state (the stiffness of Newton's first iteration and of
// a damping on the current stiffness; the non-circular model builds it from
// its last step's loading and flow directions, which its record keeps: read
// back without them, it was the elastic one, entries of 6.4 MPa in a tangent
// of 59 MPa off here) and the same next step.
TEST_P(BothModels, RestartRecordRestoresTheCommittedState) {
    const auto m = GetParam().make(sand(), p0);
    for (int k = 0; k < 20; ++k) ASSERT_EQ(step(*m, symmetricShear(k < 12 ? 2e-4 : -2e-4)), 0);
    const auto back = restartRoundTrip(*m);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getTag(), m->getTag());
    EXPECT_DOUBLE_EQ(back->getRho(), 1900.0);
    const double* committed = m->getTangentTensor().data();
    const double* read = back->getTangentTensor().data();
    for (int i = 0; i < 81; ++i) EXPECT_NEAR(read[i], committed[i], 1e-12 * std::fabs(committed[0])) << "tangent " << i;
    const Tensor2 d = symmetricShear(-3e-4) + compaction(-1e-4);
    ASSERT_EQ(m->setTrialStrainIncr(asDTensor(d)), 0);
    ASSERT_EQ(back->setTrialStrainIncr(asDTensor(d)), 0);
    expectTensorNear(stressOf(*back), stressOf(*m), 1e-9 * p0, "stress after restart");
    const InternalVariableView a = m->internalVariable(0), b = back->internalVariable(0);
    ASSERT_EQ(a.size, b.size);
    for (int i = 0; i < a.size; ++i) EXPECT_NEAR(a.values[i], b.values[i], 1e-12) << a.name << " " << i;
}

// The record read into the broker's empty material writes the same bytes,
// and one cut after any item is refused by a material of other constants,
// confinement and state, which keeps what it had.
TEST_P(BothModels, ReadWholeTheSameBytesAndCutShortChangesNothing) {
    const Kind& kind = GetParam();
    const LawRecordCase c{kind.name,
                          [&kind](int tag, double s) {
                              std::vector<double> constants = kind.constants();
                              constants[0] *= s;
                              auto m = kind.make(constants, s * p0);
                              m->setTag(tag);
                              return m.release();
                          },
                          {-1e-4, 1e-4, 0.0, 1e-4, -1e-4, 0.0, 0.0, 0.0, -2e-4}};
    expectLawRecordHolds(c);
}

INSTANTIATE_TEST_SUITE_P(Liquefaction, BothModels, testing::ValuesIn(kinds()),
                         [](const testing::TestParamInfo<Kind>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- circular

// The sub-step count: 0.01 of stress ratio or 0.001 of generalized shear
// strain per sub-step, at most 500, and within a step never fewer than an
// earlier trial of the step took.
TEST(TsinghuaCircle, SubStepsFollowTheStrainAndTheCap) {
    Circle m(1, sand(), p0);
    struct Case {
        double gamma;  // engineering shear strain of the increment
        int expected;
    };
    // gamma_generalized = sqrt(2/3 * 0.5 g^2) = g / sqrt(3); the stress
    // ratio estimate G g / p is larger at these pressures, 0.01 per step.
    for (const Case& k : {Case{0.0, 1}, Case{1.0, 500}}) {
        Tensor2 d = symmetricShear(0.5 * k.gamma);
        d[0] += 1e-9;  // not a zero increment
        ASSERT_EQ(m.setTrialStrainIncr(asDTensor(d)), 0);
        EXPECT_EQ(m.lastSubSteps(), k.expected) << k.gamma;
    }
    // Within a step (no commit or revert) a later trial keeps the count of
    // an earlier one, so that the stress stays continuous in the increment
    // across Newton's iterations; after a revert the count follows the
    // increment again.
    const double g = 1e-4;
    ASSERT_EQ(m.setTrialStrainIncr(asDTensor(symmetricShear(0.5 * g))), 0);
    EXPECT_EQ(m.lastSubSteps(), 500);
    ASSERT_EQ(m.revertToLastCommit(), 0);
    ASSERT_EQ(m.setTrialStrainIncr(asDTensor(symmetricShear(0.5 * g))), 0);
    const double G = Gat(sand(), p0);
    // q of the shear stress G g is sqrt(3) G g.
    EXPECT_EQ(m.lastSubSteps(), static_cast<int>(std::sqrt(3.0) * G * g / p0 / 0.01) + 1);
}

// A reversal moves the projection centre to the current ratio, swaps the
// reversible strains and clears the multiplier sum; the stress change of
// that sub-step is elastic.
TEST(TsinghuaCircle, ReversalMovesTheProjectionCentre) {
    Circle m(1, sand(), p0);
    for (int k = 0; k < 10; ++k) ASSERT_EQ(step(m, symmetricShear(1e-4)), 0);
    const double* v = m.committedHistoryValues();
    EXPECT_GT(v[15], 0.0);
    const double ratio = stressOf(m)[1] / meanPressure(m);
    ASSERT_EQ(step(m, symmetricShear(-1e-6)), 0);
    const double* h = m.committedHistoryValues();
    EXPECT_NEAR(h[5], -ratio, 1e-9) << "r0 xy (compression positive)";
    EXPECT_EQ(h[15], 0.0);
}

// The elastoplastic form of a stiffness matrix, by hand on the isotropic
// matrix of moduli K and G (order xx, yy, zz, yz, xz, xy): a = b = the xy
// shear direction leaves D(xy, xy) = G - G^2 / (G + H) = G H / (G + H) and
// every other entry; a = xx, b = yy gives D(i, j) - D(i, yy) D(xx, j) /
// (D(xx, yy) + H), a matrix that is no longer symmetric. The instance's
// tangent takes the result; a zero denominator is refused.
TEST(TsinghuaCircle, ElastoplasticStiffnessByHand) {
    Circle m(1, sand(), p0);
    const double K = 5.0e7, G = 3.0e7, H = 1.0e7, lambda = K - 2.0 * G / 3.0;
    auto elastic = [&](double (&D)[6][6]) {
        for (auto& row : D)
            for (double& v : row) v = 0.0;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) D[i][j] = lambda;
            D[i][i] = K + 4.0 * G / 3.0;
            D[i + 3][i + 3] = G;
        }
    };
    double D[6][6], E[6][6];
    elastic(D);
    elastic(E);
    const double xy[6] = {0, 0, 0, 0, 0, 1}, xx[6] = {1, 0, 0, 0, 0, 0}, yy[6] = {0, 1, 0, 0, 0, 0};
    ASSERT_EQ(m.update_elastoplastic_stiffness(D, H, xy, xy), 0);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            EXPECT_NEAR(D[i][j], i == 5 && j == 5 ? G * H / (G + H) : E[i][j], 1e-9 * G) << i << " " << j;
    const DTensor4& T = m.getTangentTensor();
    EXPECT_NEAR(T(0, 1, 0, 1), G * H / (G + H), 1e-9 * G);
    EXPECT_NEAR(T(1, 0, 0, 1), G * H / (G + H), 1e-9 * G);
    EXPECT_NEAR(T(1, 2, 1, 2), G, 1e-9 * G);
    EXPECT_NEAR(T(0, 0, 1, 1), lambda, 1e-9 * G);

    elastic(D);
    ASSERT_EQ(m.update_elastoplastic_stiffness(D, H, xx, yy), 0);
    const double den = lambda + H;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            EXPECT_NEAR(D[i][j], E[i][j] - E[i][1] * E[0][j] / den, 1e-9 * G) << i << " " << j;
    EXPECT_NEAR(D[1][0], lambda - (K + 4.0 * G / 3.0) * (K + 4.0 * G / 3.0) / den, 1e-9 * G);
    EXPECT_NEAR(D[0][1], lambda - lambda * lambda / den, 1e-9 * G);

    // No direction: unchanged with H, refused without it.
    const double none[6] = {};
    elastic(D);
    ASSERT_EQ(m.update_elastoplastic_stiffness(D, H, none, none), 0);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) EXPECT_EQ(D[i][j], E[i][j]);
    EXPECT_EQ(m.update_elastoplastic_stiffness(D, 0.0, none, none), -1);
    EXPECT_EQ(D[0][0], E[0][0]);
    // The next commit hands out the elastic tangent again.
    ASSERT_EQ(m.commitState(), 0);
    EXPECT_NEAR(m.getTangentTensor()(0, 1, 0, 1), Gat(sand(), p0), 1e-6 * Gat(sand(), p0));
}

// ---------------------------------------------------------------- non-circular

// The section function: a circle at c = 1; at c = 0.65, 1 in triaxial
// compression, about 1.357 at sin3theta = 0 and 1.545 in extension, so the
// extension limit is about 0.647 of the compression limit.
TEST(TsinghuaNonCircle, SectionFunction) {
    for (double s : {-1.0, -0.3, 0.0, 0.7, 1.0}) EXPECT_NEAR(NonCircle::gthetaInterpolation(s, 1.0), 1.0, 1e-12);
    EXPECT_NEAR(NonCircle::gthetaInterpolation(1.0, 0.65), 1.0, 1e-12);
    // sin(pi/3) / sin(pi/3 - asin(0.875)/3) and sin(pi/3 + asin(0.875)/3) / the same.
    const double den = std::sin(M_PI / 3.0 - std::asin(0.875) / 3.0);
    EXPECT_NEAR(NonCircle::gthetaInterpolation(0.0, 0.65), std::sin(M_PI / 3.0) / den, 1e-8);
    EXPECT_NEAR(NonCircle::gthetaInterpolation(-1.0, 0.65), std::sin(M_PI / 3.0 + std::asin(0.875) / 3.0) / den,
                1e-8);
    EXPECT_NEAR(1.0 / NonCircle::gthetaInterpolation(-1.0, 0.65), 0.647, 0.001);
    // Triaxial compression (compression positive) has sin3theta = 1.
    EXPECT_NEAR(NonCircle::sin3theta(tsinghua::Vec6{{2.0, -1.0, -1.0, 0, 0, 0}}), 1.0, 1e-12);
    EXPECT_NEAR(NonCircle::sin3theta(tsinghua::Vec6{{-2.0, 1.0, 1.0, 0, 0, 0}}), -1.0, 1e-12);
}

// d sin3theta / d a against central differences.
TEST(TsinghuaNonCircle, Sin3thetaDerivative) {
    const tsinghua::Vec6 a{{0.3, -0.1, -0.2, 0.15, -0.05, 0.08}};
    const tsinghua::Vec6 d = NonCircle::DeviatorGetSin3thetaDerivative(a);
    // A deviatoric direction t: d sin3theta(a + h t)/dh = d : t.
    for (const tsinghua::Vec6& t : {tsinghua::Vec6{{1, -1, 0, 0, 0, 0}}, tsinghua::Vec6{{0, 0, 0, 1, 0, 0}},
                                    tsinghua::Vec6{{0, 0, 0, 0, 0.5, -0.7}}}) {
        const double h = 1e-6;
        const double numeric = (NonCircle::sin3theta(a + h * t) - NonCircle::sin3theta(a - h * t)) / (2 * h);
        EXPECT_NEAR(tsinghua::contract(d, t), numeric, 1e-6);
    }
}

// Drained triaxial extension and compression with a peak ratio large
// enough for the smallest section parameter: the largest q/p in extension is
// about 0.647 of that in compression.
TEST(TsinghuaNonCircle, ExtensionLimitIsAbout0647OfCompression) {
    double peak[2] = {0.0, 0.0};
    for (int side = 0; side < 2; ++side) {
        NonCircle m(1, sand(1.8, 1.0, 0.0, 0.0), p0);
        const double d11 = side == 0 ? -2e-4 : 2e-4;  // compression, extension
        for (int k = 0; k < 400; ++k) {
            double lateral = 0.0;
            bool done = false;
            for (int it = 0; it < 200 && !done; ++it) {
                ASSERT_EQ(m.setTrialStrainIncr(asDTensor(diag(d11, lateral, lateral))), 0);
                const double residual = m.getStressTensor()(1, 1) + p0;
                done = std::fabs(residual) < 1e-7 * p0;
                lateral -= residual / lateralSlope(sand(1.8, 1.0, 0.0, 0.0), m);
            }
            ASSERT_TRUE(done) << side << " step " << k;
            m.commitState();
            peak[side] = std::max(peak[side], deviatorQ(stressOf(m)) / meanPressure(m));
        }
    }
    EXPECT_NEAR(peak[0], 1.8, 0.02);
    EXPECT_NEAR(peak[1] / peak[0], 0.647, 0.01);
}

// The tangent after a loading step is the elastic matrix less the plastic
// correction: softer than the elastic one in the loading direction.
TEST(TsinghuaNonCircle, CommittedLoadingSoftensTheTangent) {
    NonCircle m(1, sand(), p0);
    for (int k = 0; k < 5; ++k) ASSERT_EQ(step(m, symmetricShear(1e-4)), 0);
    const double G = m.getTangentTensor()(0, 1, 0, 1);
    for (int k = 0; k < 5; ++k) ASSERT_EQ(step(m, symmetricShear(1e-4)), 0);
    const double Gelastic = Gat(sand(), meanPressure(m));
    EXPECT_LT(m.getTangentTensor()(0, 1, 0, 1), 0.9 * Gelastic);
    EXPECT_GT(m.getTangentTensor()(0, 1, 0, 1), 0.0);
    EXPECT_GT(G, 0.0);
}

}  // namespace
