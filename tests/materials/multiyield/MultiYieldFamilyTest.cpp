// The three multi-yield-surface materials side by side: gradients of each
// yield function against its finite differences (the Lode-angle terms of the
// rounded section included), the completion of the surface lists, the life
// cycle (commit, revert, back to the start, copies) and the restart record
// read into the broker's empty object; then the failure strengths of the
// cones against their closed forms and the faults each material must report
// instead of integrating.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../domain/record_checks.h"
#include "../RestartRoundTrip.h"
#include "MultiYieldPoint.h"

namespace {

using namespace testing_mys;
using testing_ep::asDTensor;
using testing_ep::diag;

using Maker = std::function<std::unique_ptr<MultiYieldSurfaceMaterial>(const IntegrationSettings&)>;

struct Case {
    const char* name;
    Maker make;
    double stressScale;  // the stresses of its path
    double alphaScale;   // its back stresses (stress units or ratios)
    std::vector<Tensor2> path;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const std::vector<double> kSizes{0.3, 0.6, 0.9};
const std::vector<double> kHardening{3e7, 1e7, 0.0};

std::unique_ptr<MultiYieldSurfaceMaterial> druckerPrager(const IntegrationSettings& s, int associated = 1,
                                                         double pp0 = 1e5, double pc = 0.0) {
    return std::make_unique<DruckerPrager_multi_yield_surface>(7, 1e8, 0.3, 2000.0, pp0, 1e5, 0.5, pc, 0.6, 1.0, 3,
                                                               kSizes, kHardening, associated, s);
}
std::unique_ptr<MultiYieldSurfaceMaterial> roundedMohrCoulomb(const IntegrationSettings& s, double kk = 0.8,
                                                              int associated = 1) {
    return std::make_unique<RoundedMohrCoulomb_multi_surface>(8, 1e8, 0.3, 2000.0, 1e5, 1e5, 0.5, 0.0, kk, 0.6, 1.0,
                                                              3, kSizes, kHardening, associated, s);
}

Tensor2 mixed(double axial, double e01, double e12) {
    Tensor2 t = diag(axial, -0.3 * axial, -0.3 * axial);
    t[1] = t[3] = e01;
    t[5] = t[7] = e12;
    return t;
}

std::vector<Case> cases() {
    const std::vector<Tensor2> soilPath{mixed(-2e-4, 1e-4, 0.0), mixed(-1e-4, 3e-4, 5e-5), mixed(0.0, -4e-4, 1e-4),
                                        mixed(-1e-4, 2e-4, -1e-4)};
    return {{"vonMises",
             [](const IntegrationSettings& s) -> std::unique_ptr<MultiYieldSurfaceMaterial> {
                 return vonMisesFromCurve(Curve{}, s);
             },
             6e4, 6e4, {shear(3e-4), shear(8e-4), shear(-1.2e-3), mixed(-2e-4, 4e-4, 2e-4)}},
            {"DruckerPrager", [](const IntegrationSettings& s) { return druckerPrager(s); }, 1e5, 0.3, soilPath},
            {"DruckerPragerNonAssociated", [](const IntegrationSettings& s) { return druckerPrager(s, 0); }, 1e5, 0.3,
             soilPath},
            {"RoundedMohrCoulomb", [](const IntegrationSettings& s) { return roundedMohrCoulomb(s); }, 1e5, 0.3,
             soilPath}};
}

std::string caseName(const testing::TestParamInfo<Case>& info) { return info.param.name; }

// Loads the material along its path, each step committed.
void load(MultiYieldSurfaceMaterial& m, const Case& c) {
    for (const Tensor2& d : c.path) ASSERT_EQ(testing_ep::step(m, d), 0);
}

void expectSameState(const NDMaterialLT& a, const NDMaterialLT& b) {
    expectSameTrialState(a, b);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(a.getPlasticStrainTensor()(i, j), b.getPlasticStrainTensor()(i, j)) << "plastic " << i << j;
}

class MultiYieldFamily : public testing::TestWithParam<Case> {};

}  // namespace

// df/dsigma and df/dalpha of every surface at the loaded state (moved back
// stresses, a general stress) against central differences of the yield
// function.
TEST_P(MultiYieldFamily, GradientsAreTheYieldFunctionsDerivatives) {
    const Case& c = GetParam();
    auto m = c.make(tolerance());
    load(*m, c);
    Tensor2 sigma = m->trialStress();
    sigma[2] = sigma[6] = 0.07 * c.stressScale;  // a shear the path did not give
    for (int N = 1; N <= m->getTNYS(); ++N) {
        const Tensor2& alpha = m->backStress(N);
        const double r = m->getYieldSize()[N];
        const Tensor2 n = m->df_dsigma(N, sigma), xi = m->df_dalpha(N, sigma);
        for (int k = 0; k < 9; ++k) {
            const double hs = 1e-6 * c.stressScale, ha = 1e-6 * c.alphaScale;
            Tensor2 sp = sigma, sm = sigma, ap = alpha, am = alpha;
            sp[k] += hs;
            sm[k] -= hs;
            ap[k] += ha;
            am[k] -= ha;
            EXPECT_NEAR(n[k], (m->yield_surface_val(sp, alpha, r) - m->yield_surface_val(sm, alpha, r)) / (2 * hs),
                        1e-6)
                << "surface " << N << " df/dsigma " << k;
            EXPECT_NEAR(xi[k], (m->yield_surface_val(sigma, ap, r) - m->yield_surface_val(sigma, am, r)) / (2 * ha),
                        1e-6 * c.stressScale / c.alphaScale)
                << "surface " << N << " df/dalpha " << k;
        }
    }
}

// A list of TNYS values is completed at its front (the sizes with the first
// size, the hardening parameters with G); a list of TNYS + 1 is kept.
TEST_P(MultiYieldFamily, SurfaceListsAreCompletedToTNYSPlusOne) {
    const Case& c = GetParam();
    auto m = c.make(tolerance());
    const std::vector<double> sizes = m->getYieldSize(), hardening = m->getHardPara();
    ASSERT_EQ(static_cast<int>(sizes.size()), m->getTNYS() + 1);
    ASSERT_EQ(static_cast<int>(hardening.size()), m->getTNYS() + 1);
    EXPECT_EQ(sizes[0], sizes[1]);
    EXPECT_DOUBLE_EQ(hardening[0], 0.5 * m->getE0() / (1.0 + m->getv()));
    std::unique_ptr<NDMaterialLT> copy(m->getCopy());
    auto* same = dynamic_cast<MultiYieldSurfaceMaterial*>(copy.get());
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->getYieldSize(), sizes);
    EXPECT_EQ(same->getHardPara(), hardening);
}

// commit, revert, back to the start and copies: a trial that is reverted
// leaves no trace; back at the start and a copy of a loaded material behave
// as a new one; every call starts from the committed state, so repeating an
// increment after another one gives the same trial state.
TEST_P(MultiYieldFamily, LifeCycle) {
    const Case& c = GetParam();
    auto m = c.make(tolerance());
    load(*m, c);
    const Tensor2 d = c.path[1];
    ASSERT_EQ(m->setTrialStrainIncr(asDTensor(d)), 0);
    auto witness = c.make(tolerance());
    load(*witness, c);
    ASSERT_EQ(witness->setTrialStrainIncr(asDTensor(c.path[2])), 0);
    ASSERT_EQ(witness->setTrialStrainIncr(asDTensor(d)), 0);
    expectSameState(*m, *witness);
    for (int i = 0; i <= m->getTNYS(); ++i)
        for (int k = 0; k < 9; ++k) EXPECT_EQ(m->backStress(i)[k], witness->backStress(i)[k]);

    m->revertToLastCommit();
    for (int k = 0; k < 9; ++k) EXPECT_EQ(m->trialStress()[k], m->committedStress()[k]);

    std::unique_ptr<NDMaterialLT> copy(m->getCopy());
    auto fresh = c.make(tolerance());
    testing_ep::expectTheyGoOnAlike(*copy, *fresh, {c.path[0], c.path[1]}, expectSameState);
    m->revertToStart();
    auto another = c.make(tolerance());
    testing_ep::expectTheyGoOnAlike(*m, *another, {c.path[0], c.path[1], c.path[2]}, expectSameState);
}

// The restart record read into the broker's empty object: the same class,
// constants and committed state, the trial state started from it, and the
// same next steps. The restored object follows the process-wide settings (a
// record does not carry them), set here for the test's life.
TEST_P(MultiYieldFamily, RestartRecordRoundTrip) {
    const Case& c = GetParam();
    struct ProcessTolerance {
        IntegrationSettings before = IntegrationSettings::processDefault();
        ProcessTolerance() { IntegrationSettings::processDefault() = tolerance(); }
        ~ProcessTolerance() { IntegrationSettings::processDefault() = before; }
    } processTolerance;
    auto m = c.make(tolerance());
    load(*m, c);
    m->revertToLastCommit();  // the moduli of the committed stress, as the restored object takes them
    auto back = restartRoundTrip(*m);
    ASSERT_NE(back, nullptr);
    auto* restored = dynamic_cast<MultiYieldSurfaceMaterial*>(back.get());
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->getClassTag(), m->getClassTag());
    EXPECT_EQ(restored->getTag(), m->getTag());
    EXPECT_STREQ(restored->getClassType(), m->getClassType());
    EXPECT_EQ(restored->getYieldSize(), m->getYieldSize());
    EXPECT_EQ(restored->getHardPara(), m->getHardPara());
    EXPECT_EQ(restored->getNumActiveYS(), m->getNumActiveYS());
    EXPECT_NE(m->committedStress()[1], 0.0);
    for (int k = 0; k < 9; ++k) EXPECT_EQ(restored->getStressTensor().data()[k], m->committedStress()[k]);
    std::ostringstream a, b;
    m->Print(a);
    restored->Print(b);
    EXPECT_EQ(a.str(), b.str());
    testing_ep::expectTheyGoOnAlike(*m, *restored, {c.path[2], c.path[3], c.path[0]}, expectSameState);
}

// The record of a loaded material read into the broker's empty object
// writes the same bytes again, and one cut after any item (a back stress or
// the subclass's parameters included) is refused by a material of another
// tag and state, which keeps what it had.
TEST_P(MultiYieldFamily, RecordReadWholeWritesTheSameBytesAndACutOneChangesNothing) {
    const Case& c = GetParam();
    auto writer = c.make(tolerance());
    load(*writer, c);
    writer->revertToLastCommit();  // the moduli of the committed stress, as a restored object takes them
    auto reader = c.make(tolerance());
    reader->setTag(writer->getTag() + 10);
    ASSERT_EQ(testing_ep::step(*reader, 0.5 * c.path[1]), 0);
    std::unique_ptr<NDMaterialLT> fresh(the_serialize_broker.getNewNDMaterialLT(writer->getClassTag()));
    ASSERT_NE(fresh, nullptr);
    record_checks::expectRecordHolds<NDMaterialLT>(*writer, *fresh, *reader, c.name);
}

// Each Gauss point reads its own tangent: a second material of another
// stiffness leaves the first one's tangent as it was.
TEST_P(MultiYieldFamily, EachObjectHoldsItsOwnTangent) {
    const Case& c = GetParam();
    auto a = c.make(tolerance());
    ASSERT_EQ(a->setTrialStrainIncr(asDTensor(c.path[0])), 0);
    const double before = a->getTangentTensor()(0, 1, 0, 1);
    EXPECT_NEAR(before, a->shearModulus(), 1e-9 * before);
    vonMises_multi_surface other(2, 1e3, 0.2, 0.0, 1, {1.0}, {1.0}, tolerance());
    ASSERT_EQ(other.setTrialStrainIncr(asDTensor(shear(1e-3))), 0);
    EXPECT_EQ(a->getTangentTensor()(0, 1, 0, 1), before);
}

INSTANTIATE_TEST_SUITE_P(Classes, MultiYieldFamily, testing::ValuesIn(cases()), caseName);

// ------------------------------------------------------------------ failure strengths
namespace {

// Strain-driven steps that hold the lateral stresses (drained triaxial) or
// the mean pressure (constant p) at their targets, iterating the unknown
// strain with the material's (elastic) tangent.
bool drainedTriaxialStep(NDMaterialLT& m, double d11, double lateralStress) {
    double lateral = 0.0;
    for (int iter = 0; iter < 2000; ++iter) {
        if (m.setTrialStrainIncr(asDTensor(diag(d11, lateral, lateral))) != 0) return false;
        const double residual = m.getStressTensor()(1, 1) - lateralStress;
        if (std::fabs(residual) < 1e-9 * std::fabs(lateralStress)) {
            m.commitState();
            return true;
        }
        const DTensor4& D = m.getTangentTensor();
        lateral -= residual / (D(1, 1, 1, 1) + D(1, 1, 2, 2));
    }
    return false;
}

bool constantPressureStep(NDMaterialLT& m, const Tensor2& deviatoric, double p) {
    double volumetric = 0.0;
    for (int iter = 0; iter < 2000; ++iter) {
        Tensor2 d = deviatoric;
        for (int i : {0, 4, 8}) d[i] += volumetric / 3.0;
        if (m.setTrialStrainIncr(asDTensor(d)) != 0) return false;
        const DTensor2& s = m.getStressTensor();
        const double residual = -(s(0, 0) + s(1, 1) + s(2, 2)) / 3.0 - p;
        if (std::fabs(residual) < 1e-10 * p) {
            m.commitState();
            return true;
        }
        const DTensor4& D = m.getTangentTensor();
        volumetric += residual / (D(0, 0, 0, 0) + 2.0 * D(0, 0, 1, 1)) * 3.0 / 3.0;
    }
    return false;
}

double deviator(const NDMaterialLT& m) {
    const DTensor2& s = m.getStressTensor();
    return std::fabs(s(1, 1) - s(0, 0));
}

}  // namespace

// Drained triaxial compression from p0 with the outermost cone perfectly
// plastic and its apex at p = 0: failure where sqrt(2/3) q = sqrt(2/3) r
// (p0 + q / 3), q = r p0 / (1 - r / 3).
TEST(MultiYieldCones, DruckerPragerDrainedTriaxialFailure) {
    auto m = druckerPrager(tolerance());
    const double p0 = 1e5, r = kSizes.back();
    for (int i = 0; i < 400; ++i) ASSERT_TRUE(drainedTriaxialStep(*m, -1e-4, -p0)) << "step " << i;
    EXPECT_NEAR(deviator(*m), r * p0 / (1.0 - r / 3.0), 0.005 * r * p0 / (1.0 - r / 3.0));
    EXPECT_EQ(m->getNumActiveYS(), m->getTNYS());
}

// Rounded Mohr-Coulomb cones on paths of constant mean pressure: the failure
// deviator in triaxial extension is kk times the one in compression.
TEST(MultiYieldCones, RoundedMohrCoulombExtensionOverCompressionIsKk) {
    const double p = 1e5, kk = 0.8;
    auto compression = roundedMohrCoulomb(tolerance(), kk), extension = roundedMohrCoulomb(tolerance(), kk);
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(constantPressureStep(*compression, diag(-1e-4, 5e-5, 5e-5), p)) << "step " << i;
        ASSERT_TRUE(constantPressureStep(*extension, diag(1e-4, -5e-5, -5e-5), p)) << "step " << i;
    }
    EXPECT_NEAR(deviator(*compression), kSizes.back() * p, 0.005 * kSizes.back() * p);
    EXPECT_NEAR(deviator(*extension) / deviator(*compression), kk, 0.005 * kk);
}

// ------------------------------------------------------------------ refused increments
namespace {

struct Refusal {
    const char* name;
    std::function<std::unique_ptr<MultiYieldSurfaceMaterial>()> make;
    Tensor2 increment;
    const char* message;
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class MultiYieldRefusals : public testing::TestWithParam<Refusal> {};

}  // namespace

// An increment the material cannot integrate returns -1 with a message that
// says why, and leaves the committed state as the trial state (no NaN): a
// tolerance that is not positive (which would send every plastic step to
// the failure surface), and a plastic step at zero mean pressure, where the
// back-stress ratios have no meaning.
TEST_P(MultiYieldRefusals, RefusedIncrementKeepsTheCommittedState) {
    const Refusal& r = GetParam();
    auto m = r.make();
    const Tensor2 before = m->committedStress();
    testing::internal::CaptureStderr();
    EXPECT_EQ(m->setTrialStrainIncr(asDTensor(r.increment)), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(r.message), std::string::npos);
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(m->trialStress()[k], before[k]) << k;
        EXPECT_TRUE(std::isfinite(m->getStressTensor().data()[k])) << k;
    }
    EXPECT_EQ(m->getNumActiveYS(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, MultiYieldRefusals,
    testing::Values(
        Refusal{"VonMisesToleranceUnset", [] { return std::unique_ptr<MultiYieldSurfaceMaterial>(
                                                   vonMisesFromCurve(Curve{}, tolerance(-1.0))); },
                shear(1e-3), "yield_function_relative_tolerance"},
        Refusal{"DruckerPragerToleranceZero", [] { return druckerPrager(tolerance(0.0)); },
                mixed(-2e-4, 1e-3, 0.0), "yield_function_relative_tolerance"},
        Refusal{"DruckerPragerAtZeroPressure", [] { return druckerPrager(tolerance(), 1, 0.0); }, shear(1e-3),
                "mean pressure is zero"},
        Refusal{"RoundedMohrCoulombAtZeroPressure",
                [] {
                    auto m = roundedMohrCoulomb(tolerance());
                    m->setStressTensor(asDTensor(Tensor2{}));
                    return m;
                },
                shear(1e-3), "mean pressure is zero"}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// The non-associated flow keeps the deviatoric part of the normal: drained
// triaxial compression below the stress ratio deta shortens the sample
// plastically along its axis (equal lateral plastic strains) and compacts it.
TEST(MultiYieldCones, NonAssociatedTriaxialFlowHasDeviatoricPlasticStrain) {
    auto m = druckerPrager(tolerance(), 0);
    const double p0 = 1e5;
    int steps = 0;
    while (m->getNumActiveYS() == 0 && steps < 200) {
        ASSERT_TRUE(drainedTriaxialStep(*m, -2e-5, -p0));
        ++steps;
    }
    ASSERT_EQ(m->getNumActiveYS(), 1);
    const DTensor2& ep = m->getPlasticStrainTensor();
    EXPECT_LT(ep(0, 0) - ep(1, 1), 0.0);
    EXPECT_NEAR(ep(1, 1), ep(2, 2), 1e-12);
    EXPECT_LT(ep(0, 0) + ep(1, 1) + ep(2, 2), 0.0);
}

// The Lode-angle pieces of the rounded section at a general stress and back
// stress against finite differences: theta = asin(sin 3 theta) / 3 and R in
// sigma and alpha, and dR / d theta along R(theta) itself.
TEST(MultiYieldCones, LodeAngleDerivativesAreTheirFiniteDifferences) {
    auto m = roundedMohrCoulomb(tolerance(), 0.7);
    auto& rmc = dynamic_cast<RoundedMohrCoulomb_multi_surface&>(*m);
    Tensor2 sigma = diag(-1.3e5, -0.9e5, -0.7e5), alpha = diag(0.05, -0.02, -0.03);
    sigma[1] = sigma[3] = 1.1e4;
    sigma[5] = sigma[7] = -0.6e4;
    alpha[2] = alpha[6] = 0.01;
    auto theta = [&](const Tensor2& s, const Tensor2& a) { return std::asin(rmc.calc_sin3theta(s, a)) / 3.0; };
    Tensor2 dThetaSigma, dThetaAlpha, dRSigma, dRAlpha;
    rmc.dtheta_dsigma_ij(sigma, alpha, dThetaSigma);
    rmc.dtheta_dalpha_ij(sigma, alpha, dThetaAlpha);
    rmc.dR_dsigma(sigma, alpha, dRSigma);
    rmc.dR_dalpha(sigma, alpha, dRAlpha);
    const double hs = 1.0, ha = 1e-6;
    for (int k = 0; k < 9; ++k) {
        Tensor2 sp = sigma, sm = sigma, ap = alpha, am = alpha;
        sp[k] += hs;
        sm[k] -= hs;
        ap[k] += ha;
        am[k] -= ha;
        EXPECT_NEAR(dThetaSigma[k], (theta(sp, alpha) - theta(sm, alpha)) / (2 * hs), 1e-11) << k;
        EXPECT_NEAR(dThetaAlpha[k], (theta(sigma, ap) - theta(sigma, am)) / (2 * ha), 1e-5) << k;
        EXPECT_NEAR(dRSigma[k], (rmc.Rtheta(sp, alpha) - rmc.Rtheta(sm, alpha)) / (2 * hs), 1e-11) << k;
        EXPECT_NEAR(dRAlpha[k], (rmc.Rtheta(sigma, ap) - rmc.Rtheta(sigma, am)) / (2 * ha), 1e-5) << k;
    }
    const double kk = 0.7, t = theta(sigma, alpha), h = 1e-6;
    auto R = [&](double th) { return 2.0 * kk / ((1.0 + kk) - (1.0 - kk) * std::sin(3.0 * th)); };
    EXPECT_NEAR(rmc.dR_dtheta(sigma, alpha), (R(t + h) - R(t - h)) / (2 * h), 1e-7);
}

// Twenty Drucker-Prager cones from a hyperbolic G/Gmax curve (sizes the
// curve's radii over p0) under cyclic simple shear at constant volume in
// large steps (engineering amplitude 2 %, 100 steps a cycle): a reversal
// crosses many surfaces in one step, and the hand-overs, each a
// linearisation, would carry the stress past the apex; such a step is taken
// again in sub-steps, so every step is integrated and the mean pressure
// stays far from the apex.
TEST(MultiYieldCones, LargeReversalsStayInsideTheCone) {
    const int n = 20;
    std::vector<double> ratios{1.0}, strains{0.0};
    for (int i = 1; i <= n; ++i) {
        const double g = 1e-6 * std::pow(3e4, (i - 1.0) / (n - 1.0));
        strains.push_back(g);
        ratios.push_back(1.0 / (1.0 + g / 1e-3));
    }
    multiyield::CurveSurfaces s;
    ASSERT_EQ(multiyield::surfacesFromShearModulusCurve(1e8, n + 1, ratios, strains, s), "");
    for (double& r : s.radii) r /= 1e5;
    DruckerPrager_multi_yield_surface m(1, 2.6e8, 0.3, 2000, 1e5, 1e5, 0.5, 0.0, 0.6, 1.0, n, s.radii,
                                        s.plasticModuli, 1, tolerance());
    const double pi = std::acos(-1.0);
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(testing_ep::step(m, shear(1e-2 * (std::sin(2 * pi * (i + 1) / 100) - std::sin(2 * pi * i / 100)))),
                  0)
            << "step " << i;
        const DTensor2& t = m.getStressTensor();
        ASSERT_GT(-(t(0, 0) + t(1, 1) + t(2, 2)) / 3.0, 1e3) << "step " << i;
    }
}

// The Drucker-Prager soil of a G/Gmax curve at another mean pressure p: its
// shear modulus is Gmax (p / p_ref)^n, its surfaces are reached at the
// curve's stresses times p / p0 (their sizes are ratios to the pressure),
// and the plastic moduli H_k between them stay the curve's. A simple shear
// at constant p (no dilation) then follows the piecewise-linear backbone of
// those: the elastic slope G to the first surface, and past surface k the
// slope G_t of 2 G_t = 1 / (1 / (2 G) + 1 / H_k). The curve
// (1, 0.8, 0.4 at 0, 1e-4, 1e-3, Gmax = 100 MPa, n = 0.5) at 100 kPa and at
// four times it: the modulus doubles and the stress at a strain of 1e-3 is
// 40.24 and 68.32 kPa (1.70 times).
TEST(MultiYieldCones, DruckerPragerCurveMovesWithTheMeanPressure) {
    const double Gmax = 1e8, nu = 0.3, p0 = 1e5, n = 0.5;
    const std::vector<double> ratios{1.0, 0.8, 0.4}, strains{0.0, 1e-4, 1e-3};
    multiyield::CurveSurfaces curve;
    ASSERT_EQ(multiyield::surfacesFromShearModulusCurve(Gmax, 3, ratios, strains, curve), "");
    std::vector<double> sizes = curve.radii;
    for (double& r : sizes) r /= p0;
    // The backbone at p: shear stress at the engineering shear strain g.
    auto backbone = [&](double p, double g) {
        const double G = Gmax * std::pow(p / p0, n);
        double tau = 0.0, at = 0.0, slope = G;
        for (std::size_t k = 0; k < curve.radii.size(); ++k) {
            const double next = curve.radii[k] / std::sqrt(3.0) * p / p0;  // the surface's shear stress
            const double reached = at + (next - tau) / slope;
            if (g <= reached) return tau + slope * (g - at);
            tau = next;
            at = reached;
            slope = 0.5 / (1.0 / (2.0 * G) + 1.0 / curve.plasticModuli[k]);
        }
        return tau + slope * (g - at);
    };
    EXPECT_NEAR(backbone(p0, 1e-3), 40237.0, 1.0);
    EXPECT_NEAR(backbone(4 * p0, 1e-3), 68324.3, 1.0);
    for (double p : {p0, 4 * p0}) {
        DruckerPrager_multi_yield_surface m(1, 2.0 * Gmax * (1.0 + nu), nu, 2000, p0, p0, n, 0.0, 1.0, 0.0, 2, sizes,
                                            curve.plasticModuli, 0, tolerance());
        m.setStressTensor(testing_ep::asDTensor(testing_ep::diag(-p, -p, -p)));
        const int steps = 200;
        for (int i = 1; i <= steps; ++i) {
            ASSERT_EQ(testing_ep::step(m, shear(0.5e-3 / steps)), 0) << "p " << p << " step " << i;
            const DTensor2& t = m.getStressTensor();
            EXPECT_NEAR(t(0, 1), backbone(p, 1e-3 * i / steps), 1e-6 * p) << "p " << p << " step " << i;
            EXPECT_NEAR(-(t(0, 0) + t(1, 1) + t(2, 2)) / 3.0, p, 1e-9 * p);
        }
    }
}

// The largest dilation_scale whose return on the centred outermost surface
// keeps its denominator 2 G + 3 K D s tr(n) positive: at it the denominator,
// computed here from Hooke's moduli and the flow's D at X = (r / eta)^2, is
// 0; just inside the statement is not warned of, just outside it is, naming
// the value and the bound; a surface that dilates (r >= eta, or eta = 0) has
// no bound.
TEST(DilationScaleBound, TheOutermostSurfacesDenominatorVanishesAtIt) {
    struct Case {
        double nu, r, eta;
    };
    for (const Case& c : {Case{0.3, 0.69282, 5.0}, Case{0.3, 0.69282, 1.0}, Case{0.2, 1.2, 1.5}, Case{0.45, 0.1, 2.0}}) {
        const double G = 1.0 / (2.0 * (1.0 + c.nu)), K = 1.0 / (3.0 * (1.0 - 2.0 * c.nu));
        const double X = (c.r / c.eta) * (c.r / c.eta);
        const double D = (X - 1.0) / (X + 1.0) / 3.0;
        const double bound = multiyield::dilationScaleBound(c.nu, c.r, c.eta);
        EXPECT_NEAR(2.0 * G + 3.0 * K * D * bound * std::sqrt(2.0 / 3.0) * c.r, 0.0, 1e-12)
            << c.nu << " " << c.r << " " << c.eta;
        EXPECT_EQ(multiyield::dilationScaleCaution(c.nu, c.r, c.eta, bound), "");
        EXPECT_EQ(multiyield::dilationScaleCaution(c.nu, c.r, c.eta, (1.0 - 1e-6) * bound), "");
        const std::string warned = multiyield::dilationScaleCaution(c.nu, c.r, c.eta, (1.0 + 1e-3) * bound);
        EXPECT_NE(warned.find("dilation_scale = "), std::string::npos) << warned;
        EXPECT_NE(warned.find("a step there fails"), std::string::npos) << warned;
    }
    for (const Case& c : {Case{0.3, 1.0, 1.0}, Case{0.3, 1.5, 1.0}, Case{0.3, 0.5, 0.0}}) {
        EXPECT_TRUE(std::isinf(multiyield::dilationScaleBound(c.nu, c.r, c.eta))) << c.r << " " << c.eta;
        EXPECT_EQ(multiyield::dilationScaleCaution(c.nu, c.r, c.eta, 1e6), "");
    }
}
