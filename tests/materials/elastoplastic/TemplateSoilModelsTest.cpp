// The template soil models from one table (the four hyperbolic
// Drucker-Prager models, Cam-Clay, von Mises Armstrong-Frederick and rounded
// Mohr-Coulomb): the tangent of every method against finite differences of
// the integrated stress, restart records, copies; and the closed forms:
// the hyperbolic surface's triaxial strength and its approach to the cone,
// the plastic volume change of each flow, Cam-Clay's critical state and its
// normal consolidation line, the rounded Mohr-Coulomb eccentricity.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../RestartRoundTrip.h"
#include "MaterialPoint.h"
#include "materials/elastoplastic/CamClayLT.h"
#include "materials/elastoplastic/HyperbolicDruckerPragerModels.h"
#include "materials/elastoplastic/RoundedMohrCoulombModel.h"
#include "materials/elastoplastic/VonMisesArmstrongFrederick.h"

using namespace testing_ep;

namespace {

constexpr double E = 1e8, nu = 0.25, rho = 1800.0;
// The hyperbolic surface: friction slope, cohesion term, rounding length.
constexpr double k0 = 0.5, cbar = 1e4, a = 5e3;
// Cam-Clay.
constexpr double M = 1.2, lambda = 0.2, kappa = 0.04, e0 = 1.9;
// Rounded Mohr-Coulomb.
constexpr double eta0 = 1.1, pc = -1e4, ecc = 0.7;

// The yield value of a material of one of the template classes.
template <class Model>
double yieldOf(NDMaterialLT& m, const Tensor2& sigma) {
    return dynamic_cast<Model&>(m).yieldValue(sigma);
}

// The flow direction of a material of one of the template classes at a
// stress, with its trial internal values.
template <class Model>
Tensor2 flowOf(NDMaterialLT& m, const Tensor2& sigma) {
    Tensor2 f;
    dynamic_cast<Model&>(m).components().flowDirection(sigma, f);
    return f;
}

struct Model {
    const char* name;
    double strain;  // the strain scale of the tests: about a yield strain
    // A material at the initial pressure p0 (hardening or not).
    std::function<NDMaterialLT*(double p0, bool harden, const IntegrationSettings&)> make;
    std::function<double(NDMaterialLT&, const Tensor2&)> yield;
    std::function<Tensor2(NDMaterialLT&, const Tensor2&)> flow;
};

const std::vector<Model>& models() {
    static const std::vector<Model> table = {
        {"HyperbolicDruckerPragerLinearHardening", 1e-3,
         [](double p0, bool h, const IntegrationSettings& s) -> NDMaterialLT* {
             return new HyperbolicDruckerPragerLinearHardening(1, rho, E, nu, k0, cbar, a, h ? 2e4 : 0, h ? 300 : 0, p0,
                                                               s);
         },
         yieldOf<HyperbolicDruckerPragerLinearHardening>, flowOf<HyperbolicDruckerPragerLinearHardening>},
        {"HyperbolicDruckerPragerArmstrongFrederick", 1e-3,
         [](double p0, bool h, const IntegrationSettings& s) -> NDMaterialLT* {
             return new HyperbolicDruckerPragerArmstrongFrederick(1, rho, E, nu, k0, cbar, a, h ? 1e6 : 0, h ? 10 : 0,
                                                                  h ? 300 : 0, p0, s);
         },
         yieldOf<HyperbolicDruckerPragerArmstrongFrederick>, flowOf<HyperbolicDruckerPragerArmstrongFrederick>},
        {"HyperbolicDruckerPragerNonAssociateLinearHardening", 1e-3,
         [](double p0, bool h, const IntegrationSettings& s) -> NDMaterialLT* {
             return new HyperbolicDruckerPragerNonAssociateLinearHardening(1, rho, E, nu, k0, cbar, a, 0.2, h ? 2e4 : 0,
                                                                           h ? 300 : 0, p0, s);
         },
         yieldOf<HyperbolicDruckerPragerNonAssociateLinearHardening>, flowOf<HyperbolicDruckerPragerNonAssociateLinearHardening>},
        {"HyperbolicDruckerPragerNonAssociateArmstrongFrederick", 1e-3,
         [](double p0, bool h, const IntegrationSettings& s) -> NDMaterialLT* {
             return new HyperbolicDruckerPragerNonAssociateArmstrongFrederick(
                 1, rho, E, nu, k0, cbar, a, 0.2, h ? 1e6 : 0, h ? 10 : 0, h ? 300 : 0, p0, s);
         },
         yieldOf<HyperbolicDruckerPragerNonAssociateArmstrongFrederick>, flowOf<HyperbolicDruckerPragerNonAssociateArmstrongFrederick>},
        {"CamClayLT", 1e-2,
         // Lightly overconsolidated: p0 = 1.5 times the initial pressure.
         [](double p0, bool, const IntegrationSettings& s) -> NDMaterialLT* {
             return new CamClayLT(1, M, lambda, kappa, e0, 1.5 * p0, 0.3, p0, rho, s);
         },
         yieldOf<CamClayLT>, flowOf<CamClayLT>},
        {"VonMisesArmstrongFrederick", 1e-3,
         [](double, bool h, const IntegrationSettings& s) -> NDMaterialLT* {
             return new VonMisesArmstrongFrederick(1, 1e5, h ? 2e7 : 0, h ? 50 : 0, h ? 3e6 : 0, E, nu, rho, s);
         },
         yieldOf<VonMisesArmstrongFrederick>, flowOf<VonMisesArmstrongFrederick>},
        {"RoundedMohrCoulomb", 1e-3,
         [](double p0, bool h, const IntegrationSettings& s) -> NDMaterialLT* {
             return new RoundedMohrCoulomb(1, rho, E, nu, 0.0, 1e5, pc, ecc, h ? 2.0 : 0.0, eta0, p0, s);
         },
         yieldOf<RoundedMohrCoulomb>, flowOf<RoundedMohrCoulomb>},
    };
    return table;
}

using Case = ModelAndMethod<Model>;
std::vector<Case> allCases() { return withEachMethod(models()); }
class SoilModelAndMethod : public testing::TestWithParam<Case> {};
class HyperbolicModelAndMethod : public testing::TestWithParam<Case> {};
std::vector<Case> hyperbolicCases() {
    std::vector<Case> cases;
    for (const Case& c : allCases())
        if (std::string(c.model.name).rfind("Hyperbolic", 0) == 0) cases.push_back(c);
    return cases;
}

// The stress -p delta + t d on the surface (bisection on t), times (1 + 1e-9)
// in its deviator: just outside.
Tensor2 justOutside(const Model& model, NDMaterialLT& m, double p, const Tensor2& d) {
    double lo = 0.0, hi = 1.0;
    auto at = [&](double t) { return t * d - p * diag(1, 1, 1); };
    while (model.yield(m, at(hi)) < 0.0) hi *= 2.0;
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        (model.yield(m, at(mid)) < 0.0 ? lo : hi) = mid;
    }
    return at(hi * (1.0 + 1e-9));
}

}  // namespace

// The tangent each method leaves, against central differences of the stress
// it integrates, with hardening. The implicit methods from a committed
// plastic state (their consistent tangent); the explicit ones from a stress
// just past the surface, where forward Euler integrates a stress linear in
// the increment, and the sub-stepped method's mean tangent is that
// derivative to within the change of the direction over the increment.
TEST_P(SoilModelAndMethod, TangentIsTheDerivativeOfTheIntegratedStress) {
    const Case& tc = GetParam();
    IntegrationSettings s = tc.method.settings;
    s.allowed_subincrement = 1.0;
    const double p0 = 1e5;
    std::unique_ptr<NDMaterialLT> m(tc.model.make(p0, true, s));
    const double ey = tc.model.strain;
    const int method = s.method;
    m->revertToStart();
    Tensor2 dir = diag(-2.0, 0.7, 1.3);
    dir[1] = dir[3] = -0.9;
    dir[5] = dir[7] = 0.4;
    if (tc.method.consistentTangent) {
        Tensor2 load = diag(-3.0 * ey, 0.5 * ey, 0.5 * ey);
        load[1] = load[3] = -0.8 * ey;
        ASSERT_EQ(step(*m, load), 0) << tc.model.name;
        ASSERT_NE(elastoplastic::norm(elastoplastic::toTensor2(m->getPlasticStrainTensor())), 0.0) << "not plastic";
    } else {
        m->setStressTensor(asDTensor(justOutside(tc.model, *m, p0, dir)));
    }
    Tensor2 d = diag(-0.6 * ey, 0.1 * ey, 0.05 * ey);
    d[2] = d[6] = 0.3 * ey;
    d[5] = d[7] = -0.2 * ey;
    d[1] = d[3] = -0.4 * ey;
    if (method == 4) d = 1e-3 * d;
    double stiffness = 0.0;  // the largest entry of the elastic stiffness
    for (double x : elastoplastic::toTensor4(m->getTangentTensor()).a) stiffness = std::max(stiffness, std::fabs(x));
    const double tol = (method == 4 ? 3e-3 : 1e-5) * stiffness;
    expectTangentIsTheDerivative(*m, d, 1e-7 * elastoplastic::norm(d), tol,
                                 std::string(tc.model.name) + " " + tc.method.name);
}

// Each model's record, read into the object the broker makes for its class
// tag, gives back the state, the variables and the constants of every
// component: both then integrate the next increments alike.
TEST(TemplateSoilRestart, RecordRoundTripsAndGoesOnAlike) {
    for (const Case& tc : allCases()) {
        if (tc.method.settings.method != 2 && tc.method.settings.method != 1) continue;  // one implicit, one explicit
        IntegrationSettings& process = IntegrationSettings::processDefault();
        const IntegrationSettings saved = process;
        process = tc.method.settings;
        std::unique_ptr<NDMaterialLT> m(tc.model.make(1.5e5, true, process));
        const double ey = tc.model.strain;
        Tensor2 d = diag(-3.0 * ey, 0.4 * ey, 0.4 * ey);
        d[1] = d[3] = 0.7 * ey;
        ASSERT_EQ(step(*m, d), 0) << tc.model.name;
        ASSERT_EQ(m->setTrialStrainIncr(asDTensor(diag(-0.5 * ey, 0, 0))), 0);
        std::unique_ptr<NDMaterialLT> back = restartRoundTrip(*m);
        ASSERT_NE(back, nullptr) << tc.model.name;
        EXPECT_EQ(back->getTag(), 1);
        EXPECT_EQ(back->getRho(), rho);
        expectTensorNear(stressOf(*back), stressOf(*m), 0.0, std::string(tc.model.name) + " trial stress");
        for (int v = 0; v < m->internalVariableCount(); ++v) {
            const InternalVariableView x = back->internalVariable(v), y = m->internalVariable(v);
            for (int i = 0; i < x.size; ++i) EXPECT_EQ(x.values[i], y.values[i]) << tc.model.name << " " << x.name;
        }
        expectTheyGoOnAlike(*m, *back, {diag(-0.7 * ey, 0.1 * ey, 0.0), diag(-1.5 * ey, 0.2 * ey, 0.3 * ey)},
                            [](NDMaterialLT& a, NDMaterialLT& b) { expectSameTrialState(a, b); });
        // A copy integrates alike and owns its state.
        std::unique_ptr<NDMaterialLT> copy(m->getCopy());
        const Tensor2 before = stressOf(*copy);
        ASSERT_EQ(step(*m, d), 0);
        expectTensorNear(stressOf(*copy), before, 0.0, "copy untouched");
        ASSERT_EQ(step(*copy, d), 0);
        expectSameTrialState(*m, *copy);
        process = saved;
    }
}

// A drained triaxial compression from the cell pressure sc, without
// hardening: the hyperbolic surface sqrt(q^2 / 3 + a^2 k^2) = k (sc + q / 3) + c
// stops the deviator q at the root of (1/3 - k^2/9) q^2 - (2/3) k A q + a^2 k^2 - A^2 = 0,
// A = k sc + c; far from the apex that is the cone's q = A / (1/sqrt(3) - k/3).
// The plastic strain that follows changes the volume by d 2D / |X| per unit
// of deviatoric plastic strain (D = sqrt(X:X / 2 + a^2 k^2)), d the slope of
// the flow's volumetric part: k for the associated flow, the dilatancy slope
// for the non-associated ones.
TEST_P(HyperbolicModelAndMethod, TriaxialStrengthAndDilatancy) {
    const Case& tc = GetParam();
    const bool associated = std::string(tc.model.name).find("NonAssociate") == std::string::npos;
    for (double cell : {2e3, 1e5, 1e7}) {
        std::unique_ptr<NDMaterialLT> m(tc.model.make(cell, false, tc.method.settings));
        const double A = k0 * cell + cbar, B = k0 / 3;
        const double qa = 1.0 / 3 - B * B, qb = -2 * A * B, qc = a * a * k0 * k0 - A * A;
        const double qYield = (-qb + std::sqrt(qb * qb - 4 * qa * qc)) / (2 * qa);
        const double qCone = A / (1 / std::sqrt(3.0) - k0 / 3);
        const double ey = qYield / E;
        Tensor2 ep0;
        for (int step = 0; step < 40; ++step) {
            ASSERT_TRUE(lateralStressStep(*m, -0.1 * ey, -cell, qYield))
                << tc.model.name << " " << tc.method.name << " cell " << cell << " step " << step;
            if (step == 30) ep0 = elastoplastic::toTensor2(m->getPlasticStrainTensor());
        }
        const Tensor2 s = stressOf(*m);
        const double q = s[4] - s[0];
        EXPECT_NEAR(q, qYield, 1e-7 * qYield) << tc.model.name << " " << tc.method.name << " cell " << cell;
        if (cell == 1e7) {
            EXPECT_NEAR(qYield / qCone, 1.0, 1e-6);
        }

        const Tensor2 dep = elastoplastic::toTensor2(m->getPlasticStrainTensor()) - ep0;
        const Tensor2 X = elastoplastic::dev(s);
        const double D = std::sqrt(0.5 * elastoplastic::dot(X, X) + a * a * k0 * k0);
        const double d = associated ? k0 : 0.2;
        EXPECT_NEAR(elastoplastic::trace(dep) / elastoplastic::norm(elastoplastic::dev(dep)),
                    d * 2 * D / elastoplastic::norm(X), 1e-6)
            << tc.model.name << " " << tc.method.name << " cell " << cell;
    }
}

INSTANTIATE_TEST_SUITE_P(TemplateSoil, SoilModelAndMethod, testing::ValuesIn(allCases()), caseName<Model>);
INSTANTIATE_TEST_SUITE_P(TemplateSoil, HyperbolicModelAndMethod, testing::ValuesIn(hyperbolicCases()), caseName<Model>);

namespace {
class SoilMethod : public testing::TestWithParam<Method> {};
std::string methodName(const testing::TestParamInfo<Method>& info) { return info.param.name; }
}  // namespace

// A drained triaxial compression of normally consolidated clay (p0 = the
// initial pressure) hardens towards the critical state: q / p tends to M,
// p0 grows (compaction) and the plastic volume change dies out.
TEST_P(SoilMethod, CamClayDrainedTriaxialHardensToTheCriticalState) {
    const Method& method = GetParam();
    const double cell = 1e5;
    CamClayLT clay(1, M, lambda, kappa, e0, cell, 0.3, cell, rho, method.settings);
    double ratio = 0.0, lastVolume = 0.0, lastStepVolume = 1.0;
    double previous = 0.0;
    for (int step = 0; step < 500; ++step) {
        const Tensor2 ep = elastoplastic::toTensor2(clay.getPlasticStrainTensor());
        ASSERT_TRUE(lateralStressStep(clay, -4e-3, -cell, cell)) << method.name << " step " << step;
        const Tensor2 s = stressOf(clay);
        const double p = -elastoplastic::trace(s) / 3, q = s[4] - s[0];
        ratio = q / p;
        ASSERT_GE(ratio, previous) << "hardens";
        previous = ratio;
        lastStepVolume = elastoplastic::trace(elastoplastic::toTensor2(clay.getPlasticStrainTensor()) - ep);
        lastVolume = elastoplastic::trace(elastoplastic::toTensor2(clay.getPlasticStrainTensor()));
    }
    // The explicit methods drift off the surface by the size of their steps
    // (here 0.4% of axial strain each).
    const double drift = method.consistentTangent ? 2e-3 : 1.5e-2;
    EXPECT_NEAR(ratio, M, drift * M) << method.name;
    EXPECT_LT(lastVolume, 0.0) << "compaction";
    EXPECT_LT(std::fabs(lastStepVolume), 1e-3 * std::fabs(lastVolume));
    // The critical state is the top of the ellipse: p = p0 / 2.
    const double p = -elastoplastic::trace(stressOf(clay)) / 3;
    EXPECT_NEAR(clay.findInternalVariable("p0").values[0], 2 * p, 5 * drift * p);
}

// Isotropic compression along the normal consolidation line (from p0):
// de_v = lambda dp / (v p), v = 1 + e0 - kappa ln p, so from p1 to p2 the
// volume decreases by (lambda / kappa) ln(v(p1) / v(p2)), and p0 follows p;
// unloading back is elastic, along the swelling line (kappa in place of lambda).
TEST_P(SoilMethod, CamClayIsotropicCompressionFollowsTheNormalConsolidationLine) {
    const Method& method = GetParam();
    const double p1 = 1e5;
    CamClayLT clay(1, M, lambda, kappa, e0, p1, 0.3, p1, rho, method.settings);
    auto v = [](double p) { return 1 + e0 - kappa * std::log(p); };
    for (int i = 0; i < 400; ++i) ASSERT_EQ(step(clay, diag(-1e-4, -1e-4, -1e-4)), 0) << method.name << " " << i;
    const double p2 = -elastoplastic::trace(stressOf(clay)) / 3;
    ASSERT_GT(p2, 1.5 * p1);
    const double compression = -elastoplastic::trace(elastoplastic::toTensor2(clay.getStrainTensor()));
    EXPECT_NEAR(compression, lambda / kappa * std::log(v(p1) / v(p2)), 5e-3 * compression) << method.name;
    EXPECT_NEAR(clay.findInternalVariable("p0").values[0], p2, (method.consistentTangent ? 1e-6 : 1e-4) * p2)
        << method.name;

    const double p0Loaded = clay.findInternalVariable("p0").values[0];
    const Tensor2 loaded = elastoplastic::toTensor2(clay.getStrainTensor());
    for (int i = 0; i < 200; ++i) ASSERT_EQ(step(clay, diag(2e-5, 2e-5, 2e-5)), 0) << method.name << " " << i;
    const double p3 = -elastoplastic::trace(stressOf(clay)) / 3;
    const double swelling = elastoplastic::trace(elastoplastic::toTensor2(clay.getStrainTensor()) - loaded);
    EXPECT_NEAR(swelling, std::log(v(p3) / v(p2)), 5e-3 * swelling) << method.name;
    EXPECT_EQ(clay.findInternalVariable("p0").values[0], p0Loaded) << "elastic unloading";
}

// The rounded Mohr-Coulomb surface (m = 0) is q = eta (p - pc) on the
// compression meridian and e eta (p - pc) on the extension meridian. Its
// deviatoric flow keeps the mean pressure of a deviatoric strain path, so
// triaxial compression and extension from the same p stop at that ratio.
TEST_P(SoilMethod, RoundedMohrCoulombYieldsInCompressionAndExtensionAtTheEccentricity) {
    const Method& method = GetParam();
    const double p = 1e5;
    double plateau[2];
    for (int side = 0; side < 2; ++side) {
        RoundedMohrCoulomb m(1, rho, E, nu, 0.0, 1e5, pc, ecc, 0.0, eta0, p, method.settings);
        // Compression: the axial stress the most compressive.
        const double sign = side == 0 ? -1.0 : 1.0;
        const double ey = eta0 * (p - pc) / E;
        for (int i = 0; i < 30; ++i) ASSERT_EQ(step(m, (0.1 * ey) * diag(2 * sign, -sign, -sign)), 0) << method.name;
        const Tensor2 s = stressOf(m);
        EXPECT_NEAR(-elastoplastic::trace(s) / 3, p, 1e-9 * p);
        plateau[side] = std::sqrt(1.5 * elastoplastic::dot(elastoplastic::dev(s), elastoplastic::dev(s)));
    }
    EXPECT_NEAR(plateau[0], eta0 * (p - pc), 1e-7 * p) << method.name;
    EXPECT_NEAR(plateau[1] / plateau[0], ecc, 1e-7) << method.name;
}

INSTANTIATE_TEST_SUITE_P(TemplateSoil, SoilMethod, testing::ValuesIn(allMethods()), methodName);

// The Cam-Clay elasticity integrated exactly: a large swelling step, which
// a predictor linear in the step took to a tensile mean pressure, follows the
// swelling line, p = exp((1 + e0 - v) / kappa) with v = v0 exp(tr deps), by
// every method. A committed stress where the elasticity has no stiffness (a
// mean tension, set from outside) fails its next step and says why; the
// committed state is kept.
TEST(CamClayRefusal, SwellingFollowsTheSwellingLineAndATensileStartFailsWithAReason) {
    for (const Method& method : allMethods()) {
        CamClayLT clay(1, M, lambda, kappa, e0, 1e5, 0.3, 1e5, rho, method.settings);
        ASSERT_EQ(clay.setTrialStrainIncr(asDTensor(diag(0.05, 0.05, 0.05))), 0) << method.name;
        const double v0 = 1 + e0 - kappa * std::log(1e5), v = v0 * std::exp(0.15);
        const double p = std::exp((1 + e0 - v) / kappa);
        expectTensorNear(stressOf(clay), diag(-p, -p, -p), 1e-9 * p, method.name);

        CamClayLT pulled(1, M, lambda, kappa, e0, 1e5, 0.3, 1e5, rho, method.settings);
        pulled.setStressTensor(asDTensor(diag(1e3, 1e3, 1e3)));
        int rc = 0;
        const std::string out = capture([&] { rc = pulled.setTrialStrainIncr(asDTensor(diag(-1e-4, 0, 0))); });
        EXPECT_EQ(rc, -1) << method.name;
        EXPECT_NE(out.find("CamClay: no elastic stiffness at the mean pressure p = "), std::string::npos)
            << method.name << ": " << out;
        expectTensorNear(stressOf(pulled), diag(1e3, 1e3, 1e3), 0.0, method.name);
    }
}

// Inside the ellipse the Cam-Clay elasticity is d sigma = E(sigma) d eps with
// K = (1 + e0 - kappa ln p) p / kappa and G from Poisson's ratio. A strain
// path out and back along one direction (one-dimensional extension of 0.75 %,
// from 8829 Pa with p0 = 1.5 times it) returns the stress to its start to
// round-off whatever the number of steps, and at the turning point the
// stress is the rate law's, integrated here by fourth-order Runge-Kutta in
// fine steps; the tangent of an elastic step is the derivative of the stress
// it integrates.
TEST(CamClayElasticity, StrainCycleReturnsToItsStartAtAnyStepCount) {
    const double pi = 8829.0, nuc = 0.3, turn = 0.0075;
    // The rate law on the path eps_zz alone.
    auto rate = [&](const Tensor2& s, double dz) {
        const double p = -elastoplastic::trace(s) / 3;
        const double K = (1 + e0 - kappa * std::log(p)) * p / kappa;
        const double Gs = 1.5 * K * (1 - 2 * nuc) / (1 + nuc), lam = K - 2 * Gs / 3;
        return diag(lam * dz, lam * dz, (lam + 2 * Gs) * dz);
    };
    Tensor2 law = diag(-pi, -pi, -pi);
    const int fine = 20000;
    for (int i = 0; i < fine; ++i) {
        const double dz = turn / fine;
        const Tensor2 k1 = rate(law, dz), k2 = rate(law + 0.5 * k1, dz), k3 = rate(law + 0.5 * k2, dz),
                      k4 = rate(law + k3, dz);
        law = law + (1.0 / 6.0) * (k1 + 2.0 * k2 + 2.0 * k3 + k4);
    }
    for (const Method& method : allMethods())
        for (int n : {1, 10, 100}) {
            CamClayLT clay(1, M, lambda, kappa, e0, 1.5 * pi, nuc, pi, rho, method.settings);
            const std::string what = std::string(method.name) + " in " + std::to_string(n) + " steps";
            for (int i = 0; i < n; ++i) ASSERT_EQ(step(clay, diag(0, 0, turn / n)), 0) << what;
            expectTensorNear(stressOf(clay), law, 1e-9 * pi, what + ", at the turn");
            for (int i = 0; i < n; ++i) ASSERT_EQ(step(clay, diag(0, 0, -turn / n)), 0) << what;
            expectTensorNear(stressOf(clay), diag(-pi, -pi, -pi), 1e-11 * pi, what + ", back at the start");
            EXPECT_EQ(elastoplastic::norm(elastoplastic::toTensor2(clay.getPlasticStrainTensor())), 0.0) << what;
        }
    CamClayLT clay(1, M, lambda, kappa, e0, 1.5e5, nuc, 1e5, rho, settingsFor(2));
    Tensor2 d = diag(2e-3, -1e-3, 5e-4);
    d[1] = d[3] = 4e-4;
    d[5] = d[7] = -3e-4;
    const double K = (1 + e0 - kappa * std::log(1e5)) * 1e5 / kappa;
    expectTangentIsTheDerivative(clay, d, 1e-8, 1e-6 * K, "elastic step");
    EXPECT_EQ(elastoplastic::norm(elastoplastic::toTensor2(clay.getPlasticStrainTensor())), 0.0) << "elastic";
}

// The energy Cam-Clay's elasticity (nu 0.3) stores between two stresses:
// kappa int dp / v(p), v = 1 + e0 - kappa ln p, by Simpson's rule on 2000
// stretches of p, and the deviator's s:s / (4 G), G = 3 K (1 - 2 nu) /
// (2 (1 + nu)) of the bulk modulus K = v p / kappa at each end.
namespace {
double camClayStoredEnergy(const Tensor2& from, const Tensor2& to) {
    const double pa = elastoplastic::pressure(from), pb = elastoplastic::pressure(to);
    auto f = [](double p) { return 1.0 / (1.0 + e0 - kappa * std::log(p)); };
    const int n = 2000;
    const double h = (pb - pa) / n;
    double sum = f(pa) + f(pb);
    for (int i = 1; i < n; ++i) sum += (i % 2 == 1 ? 4.0 : 2.0) * f(pa + i * h);
    const double volumetric = kappa * sum * h / 3.0;
    auto deviatoric = [](const Tensor2& sigma) {
        const double p = elastoplastic::pressure(sigma);
        const double K = (1.0 + e0 - kappa * std::log(p)) * p / kappa, G = 1.5 * K * (1 - 0.6) / 1.3;
        const Tensor2 sd = elastoplastic::dev(sigma);
        return elastoplastic::dot(sd, sd) / (4.0 * G);
    };
    return volumetric + deviatoric(to) - deviatoric(from);
}
}  // namespace

// The energy split of the models, with hardening and without: the von
// Mises one stores the Armstrong-Frederick and the radius energy; the
// hyperbolic cones (as every Drucker-Prager cone), Cam-Clay and rounded
// Mohr-Coulomb store nothing (all their plastic work is dissipated).
// Cam-Clay's strain energy is what its elasticity stores between the two
// states, and its step dissipates the rest of the step's work, the
// trapezoid of its stress over the strain increment.
TEST(TemplateSoilEnergy, FreeEnergyAndDissipationOfEachModel) {
    for (const bool harden : {true, false})
    for (const Model& model : models()) {
        std::unique_ptr<NDMaterialLT> m(model.make(1e5, harden, settingsFor(2)));
        const InternalVariableView start = m->findInternalVariable("k");
        const double k0 = start ? start.values[0] : 0.0;
        const double ey = model.strain;
        ASSERT_EQ(step(*m, diag(-3 * ey, 0.5 * ey, 0.5 * ey)), 0);
        const Tensor2 s0 = stressOf(*m), ep0 = elastoplastic::toTensor2(m->getPlasticStrainTensor());
        const Tensor2 mStart = model.flow(*m, s0);
        std::vector<std::vector<double>> before;
        for (int v = 0; v < m->internalVariableCount(); ++v) {
            const InternalVariableView x = m->internalVariable(v);
            before.emplace_back(x.values, x.values + x.size);
        }
        Tensor2 d = diag(-2 * ey, 0.3 * ey, 0.4 * ey);
        d[1] = d[3] = 0.5 * ey;
        ASSERT_EQ(step(*m, d), 0);
        const Tensor2 dep = elastoplastic::toTensor2(m->getPlasticStrainTensor()) - ep0;
        const Tensor2 mean = 0.5 * (stressOf(*m) + s0);
        // The step starts on the surface and loads on: the trapezoid of the
        // work rate sigma : m over the multiplier dl = dep : m / m : m, at
        // the start (its flow at the committed values) and at the end.
        const Tensor2 mEnd = model.flow(*m, stressOf(*m));
        const double dl = elastoplastic::dot(dep, mEnd) / elastoplastic::dot(mEnd, mEnd);
        const double work = 0.5 * (elastoplastic::dot(stressOf(*m), dep) + dl * elastoplastic::dot(s0, mStart));
        ASSERT_GT(std::fabs(work), 0.0) << model.name;
        // Stored by a variable of modulus g: ((x - x0):(x - x0) - (x_c - x0):(x_c - x0)) / (2 g), x0 the
        // start of the yield radius k (what its hardening counts from) and 0 for the back stress.
        auto stored = [&](const char* name, double g) {
            const InternalVariableView x = m->findInternalVariable(name);
            const double x0 = std::string(name) == "k" ? k0 : 0.0;
            for (int v = 0; v < m->internalVariableCount(); ++v)
                if (std::string(m->internalVariable(v).name) == name) {
                    double sum = 0.0;
                    for (int i = 0; i < x.size; ++i)
                        sum += (x.values[i] - x0) * (x.values[i] - x0) - (before[v][i] - x0) * (before[v][i] - x0);
                    return sum / (2 * g);
                }
            return 0.0;
        };
        const std::string name = model.name;
        SCOPED_TRACE(harden ? "hardening" : "without hardening");
        double free = 0.0;
        // The hyperbolic cones stored their hardening's energy weighted by the
        // mean pressure and their plastic volume change's work: -546 J/m^3 on
        // a cone with no hardening at all, more than the plastic work with it.
        if (name == "VonMisesArmstrongFrederick") {
            free = stored("k", 3e6) + stored("alpha", 2.0 * 2e7 / 3.0);
        }
        EXPECT_NEAR(m->getEnergyDensity_PF_Incr(), free, 1e-9 * std::fabs(work)) << name;
        if (name == "CamClayLT") {
            const double stored = camClayStoredEnergy(s0, stressOf(*m));
            EXPECT_NEAR(m->getEnergyDensity_SE_Incr(), stored, 1e-9 * std::fabs(work)) << name;
            EXPECT_NEAR(m->getEnergyDensity_PD_Incr(), elastoplastic::dot(mean, d) - stored, 1e-9 * std::fabs(work))
                << name;
            continue;
        }
        EXPECT_NEAR(m->getEnergyDensity_PD_Incr(), work - free, 1e-9 * std::fabs(work)) << name;
        EXPECT_NEAR(m->getEnergyDensity_SE_Incr(), elastoplastic::dot(mean, d - dep), 1e-9 * std::fabs(work)) << name;
    }
}

// The initial state, the checks of the hardening constants and the printouts.
TEST(TemplateSoilConstruction, InitialStateChecksAndPrintouts) {
    for (const Model& model : models()) {
        std::unique_ptr<NDMaterialLT> m(model.make(1e5, false, settingsFor(2)));
        const double p = model.name == std::string("VonMisesArmstrongFrederick") ? 0.0 : 1e5;
        expectTensorNear(stressOf(*m), diag(-p, -p, -p), 0.0, model.name);
    }
    // Cam-Clay's first tangent: K = (1 + e0 - kappa ln p) p / kappa, G = 3 K (1 - 2 nu) / (2 (1 + nu)).
    CamClayLT clay(7, M, lambda, kappa, e0, 1.5e5, 0.3, 1e5, rho);
    const double K = (1 + e0 - kappa * std::log(1e5)) * 1e5 / kappa;
    const Tensor4 D = elastoplastic::toTensor4(clay.getTangentTensor());
    EXPECT_NEAR(D(1, 1), 3 * K * (1 - 0.6) / (2 * 1.3), 1e-9 * K);
    EXPECT_NEAR(D(0, 0) + 2 * D(0, 4), 3 * K, 1e-9 * K);

    const std::string message = "User's Hardening Parameters should be greater than 0!\n";
    EXPECT_EQ(capture([] { HyperbolicDruckerPragerLinearHardening m(1, rho, E, nu, k0, cbar, a, -1, 0, 0); }), message);
    EXPECT_EQ(capture([] { HyperbolicDruckerPragerArmstrongFrederick m(1, rho, E, nu, k0, cbar, a, 0, 1, -1, 0); }),
              message);
    EXPECT_EQ(capture([] {
                  HyperbolicDruckerPragerNonAssociateArmstrongFrederick m(1, rho, E, nu, k0, cbar, a, 0.2, std::nan(""),
                                                                          1, 0, 0);
              }),
              message);
    EXPECT_EQ(capture([] { VonMisesArmstrongFrederick m(1, 1e5, 0, 1, -3, E, nu, rho); }), message);
    EXPECT_EQ(
        capture([] { HyperbolicDruckerPragerNonAssociateLinearHardening m(1, rho, E, nu, k0, 0, 0, 0, 0, 0, 0); }), "");

    auto printed = [](NDMaterialLT& m) {
        std::ostringstream s;
        m.Print(s);
        return s.str();
    };
    HyperbolicDruckerPragerNonAssociateLinearHardening h(7, rho, E, nu, k0, cbar, a, 0.2, 0, 0, 0);
    EXPECT_EQ(printed(h), "HyperbolicDruckerPragerNonAssociateLinearHardening\n\ttag: 7\n");
    EXPECT_EQ(printed(clay), "CamClayLT:  p0 = 150000\n");
    RoundedMohrCoulomb r(7, rho, E, nu, 0.0, 1e5, pc, ecc, 0.0, eta0, 1e5);
    EXPECT_EQ(printed(r).rfind("RoundedMohrCoulomb\n\tTag: 7\n eta =  1.1\nTrialStress =  ", 0), 0u) << printed(r);
}
