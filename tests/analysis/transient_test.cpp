#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <vector>

#include "TransientRig.h"
#include "analysis/ConvergenceTests.h"

namespace {

using MakeIntegrator = std::function<TransientIntegrator*()>;

struct Scheme {
    const char* name;
    MakeIntegrator make;
};

EquiSolnAlgo* newton() { return new NewtonRaphson(); }
ConvergenceTest* tightTest() { return new CTestNormDispIncr(1e-13, 20, 0); }

// Runs numSteps steps of dT one by one, the driver's reports kept off the
// log, and hands the state after each.
void runSteps(TransientRig<>& rig, int numSteps, double dT, const std::function<void(int)>& after) {
    for (int n = 1; n <= numSteps; ++n) {
        ASSERT_EQ(quietly([&] { return rig.analysis.analyze(1, dT); }), 0) << "step " << n;
        after(n);
    }
}

TEST(TransientIntegrators, AverageAccelerationKeepsAmplitudeAndLengthensPeriod) {
    // Free vibration of m = 2, k = 8 (omega = 2) from u0 at rest. The
    // average-acceleration rule gives u_n = u0 cos(n phi) exactly, with
    // tan(phi / 2) = omega dT / 2: no decay, and a period longer than 2 pi /
    // omega by the factor omega dT / phi.
    const std::vector<Scheme> schemes = {
        {"Newmark", [] { return new Newmark(0.5, 0.25); }},
        {"HHT_alpha_method, alpha 0", [] { return new HHT_alpha_method(0.0); }},
        {"HHT, alpha 1", [] { return new HHT(1.0, 0.25, 0.5); }},
    };
    const double omega = 2.0, u0 = 0.01;
    for (const Scheme& scheme : schemes)
        for (double omegaDt : {0.1, 1.0}) {
            SCOPED_TRACE(std::string(scheme.name) + ", omega dT " + std::to_string(omegaDt));
            OscillatorSpec spec;
            spec.mass = 2.0;
            spec.k = 8.0;
            spec.u0 = u0;
            Oscillator osc(spec);
            TransientRig<> rig(osc.domain, newton(), scheme.make(), tightTest());
            const double dT = omegaDt / omega;
            const double phi = 2.0 * std::atan(omegaDt / 2.0);
            runSteps(rig, 40, dT, [&](int n) {
                EXPECT_NEAR(osc.u(), u0 * std::cos(n * phi), 1e-9 * u0) << "step " << n;
                EXPECT_NEAR(osc.domain.getcommittedTime(), n * dT, 1e-12);
            });
        }
}

TEST(TransientIntegrators, StepLoadOscillatesAboutStaticDeflection) {
    // A force P applied at rest: u_n = P/k (1 - cos(n phi)), peaks at twice
    // the static deflection.
    OscillatorSpec spec;
    spec.mass = 0.5;
    spec.k = 50.0;
    spec.load = 2.0;
    Oscillator osc(spec);
    TransientRig<> rig(osc.domain, newton(), new Newmark(0.5, 0.25), tightTest());
    const double omega = 10.0, dT = 0.05;
    const double phi = 2.0 * std::atan(omega * dT / 2.0);
    const double uStatic = spec.load / spec.k;
    double peak = 0.0;
    runSteps(rig, 60, dT, [&](int n) {
        EXPECT_NEAR(osc.u(), uStatic * (1.0 - std::cos(n * phi)), 1e-10);
        peak = std::max(peak, osc.u());
    });
    EXPECT_NEAR(peak, 2.0 * uStatic, 0.01 * uStatic);
}

// Spectral radius of a 3 x 3 matrix: roots of its characteristic polynomial
// by simultaneous (Durand-Kerner) iteration.
double spectralRadius(const double A[3][3]) {
    const double tr = A[0][0] + A[1][1] + A[2][2];
    const double minors = A[0][0] * A[1][1] - A[0][1] * A[1][0] + A[0][0] * A[2][2] - A[0][2] * A[2][0] +
                          A[1][1] * A[2][2] - A[1][2] * A[2][1];
    const double det = A[0][0] * (A[1][1] * A[2][2] - A[1][2] * A[2][1]) -
                       A[0][1] * (A[1][0] * A[2][2] - A[1][2] * A[2][0]) +
                       A[0][2] * (A[1][0] * A[2][1] - A[1][1] * A[2][0]);
    using C = std::complex<double>;
    auto p = [&](C x) { return ((x - tr) * x + minors) * x - det; };
    C z[3] = {C(0.4, 0.9), C(0.4, 0.9) * C(0.4, 0.9), C(0.4, 0.9) * C(0.4, 0.9) * C(0.4, 0.9)};
    for (int it = 0; it < 500; ++it)
        for (int i = 0; i < 3; ++i) {
            C q = 1.0;
            for (int j = 0; j < 3; ++j)
                if (j != i) q *= z[i] - z[j];
            z[i] -= p(z[i]) / q;
        }
    return std::max({std::abs(z[0]), std::abs(z[1]), std::abs(z[2])});
}

// The one-step map (u, v, a)_n -> (u, v, a)_n+1 of an integrator on an
// undamped oscillator with m = 1, k = Omega^2, dT = 1, taken from three runs
// of one step each; solved by Linear, which is exact on a linear model when
// the tangent is consistent.
double amplificationRadius(const MakeIntegrator& make, double Omega) {
    double A[3][3];
    for (int j = 0; j < 3; ++j) {
        OscillatorSpec spec;
        spec.k = Omega * Omega;
        spec.consistentStart = false;
        Oscillator osc(spec);
        osc.setState(j == 0, j == 1, j == 2);
        TransientRig<> rig(osc.domain, new Linear(), make(), nullptr);
        EXPECT_EQ(quietly([&] { return rig.analysis.analyze(1, 1.0); }), 0);
        A[0][j] = osc.u();
        A[1][j] = osc.v();
        A[2][j] = osc.a();
    }
    return spectralRadius(A);
}

TEST(TransientIntegrators, HHTDampsTheHighModeAsItsSpectralRadiusPredicts) {
    // For Omega -> infinity the spectral radius of HHT with gamma = 1/2 -
    // alpha and beta = (1 - alpha)^2 / 4 tends to (1 + alpha) / (1 - alpha);
    // low modes keep their amplitude; alpha = 0 (average acceleration) never
    // damps.
    for (double alpha : {0.0, -0.1, -0.2, -1.0 / 3.0}) {
        SCOPED_TRACE(alpha);
        const MakeIntegrator make = [alpha] { return new HHT_alpha_method(alpha); };
        EXPECT_NEAR(amplificationRadius(make, 1e5), (1.0 + alpha) / (1.0 - alpha), 1e-3);
        const double low = amplificationRadius(make, 0.01);
        EXPECT_LE(low, 1.0 + 1e-9);
        EXPECT_GT(low, 1.0 - 1e-4);
    }
    EXPECT_NEAR(amplificationRadius([] { return new Newmark(0.5, 0.25); }, 1e5), 1.0, 1e-9);
}

TEST(TransientIntegrators, TangentMatchesTheResidualOfEveryScheme) {
    // On a linear model one Linear solve per step is exact when the tangent
    // is the derivative of the residual: its result equals the fully
    // converged Newton result. The model has damping and a spring at the
    // node as well as the element spring; the node's kept tangent must
    // follow TRBDF2's alternating step kinds.
    const std::vector<Scheme> schemes = {
        {"Newmark", [] { return new Newmark(0.6, 0.3025); }},
        {"HHT_alpha_method", [] { return new HHT_alpha_method(-0.1); }},
        {"HHT_alpha_method with beta, gamma", [] { return new HHT_alpha_method(-0.25, 0.4, 0.75); }},
        {"TRBDF2", [] { return new TRBDF2(); }},
        {"HHT", [] { return new HHT(0.9); }},
    };
    for (const Scheme& scheme : schemes) {
        SCOPED_TRACE(scheme.name);
        OscillatorSpec spec;
        spec.mass = 1.5;
        spec.k = 30.0;
        spec.nodalK = 20.0;
        spec.damping = 0.8;
        spec.load = 3.0;
        spec.u0 = 0.02;
        std::vector<double> linear, iterated;
        for (bool iterate : {false, true}) {
            Oscillator osc(spec);
            TransientRig<> rig(osc.domain, iterate ? newton() : new Linear(), scheme.make(),
                               iterate ? tightTest() : nullptr);
            runSteps(rig, 6, 0.07, [&](int) { (iterate ? iterated : linear).push_back(osc.u()); });
        }
        ASSERT_EQ(linear.size(), iterated.size());
        for (size_t i = 0; i < linear.size(); ++i) EXPECT_NEAR(linear[i], iterated[i], 1e-12) << "step " << i + 1;
    }
}

TEST(TransientIntegrators, TRBDF2AlternatesItsStepsAndIsAccurateAndStable) {
    {
        // Step kinds: trapezoidal first, then alternating; a new size or a
        // repeated step starts with a trapezoidal one.
        OscillatorSpec spec;
        Oscillator osc(spec);
        auto* trbdf2 = new TRBDF2();
        TransientRig<> rig(osc.domain, newton(), trbdf2, tightTest());
        std::vector<int> kinds;
        for (double dT : {0.1, 0.1, 0.1, 0.05, 0.05}) {
            ASSERT_EQ(quietly([&] { return rig.analysis.analyze(1, dT); }), 0);
            kinds.push_back(trbdf2->getStepKind());
        }
        trbdf2->revertToLastStep();
        quietly([&] { return trbdf2->newStep(0.05); });
        kinds.push_back(trbdf2->getStepKind());
        EXPECT_EQ(kinds, (std::vector<int>{0, 1, 0, 0, 1, 0}));
    }
    {
        // Second order: after one period from u = 1 at rest the velocity
        // error (the phase error) falls fourfold when dT halves; a mode far
        // too stiff for the step is gone after two steps.
        std::vector<double> errors;
        for (double dT : {0.02, 0.01}) {
            OscillatorSpec spec;
            spec.u0 = 1.0;
            Oscillator osc(spec);
            TransientRig<> rig(osc.domain, newton(), new TRBDF2(), tightTest());
            const int steps = static_cast<int>(std::round(M_PI / dT)) * 2;
            ASSERT_EQ(quietly([&] { return rig.analysis.analyze(steps, dT); }), 0);
            errors.push_back(std::fabs(osc.v() + std::sin(steps * dT)));
        }
        EXPECT_LT(errors[0], 1e-3);
        EXPECT_NEAR(errors[0] / errors[1], 4.0, 0.2);

        OscillatorSpec stiff;
        stiff.k = 1e12;
        stiff.u0 = 1.0;
        Oscillator osc(stiff);
        TransientRig<> rig(osc.domain, new Linear(), new TRBDF2(), nullptr);
        ASSERT_EQ(quietly([&] { return rig.analysis.analyze(2, 0.01); }), 0);
        EXPECT_LT(std::fabs(osc.u()), 1e-4);
    }
}

TEST(TransientIntegrators, StochasticNewmarkCorrectsToTheRegularStep) {
    // In the stochastic mode the predictor holds the committed values minus
    // the regular prediction; the first correction after it gives the
    // regular prediction plus the regular correction.
    OscillatorSpec spec;
    spec.u0 = 0.3;
    spec.v0 = -0.7;
    std::vector<Vector> results;
    for (bool stochastic : {false, true}) {
        Oscillator osc(spec);
        auto* newmark = new Newmark(0.55, 0.3);
        TransientRig<> rig(osc.domain, new Linear(), newmark, nullptr);
        ASSERT_EQ(quietly([&] { return rig.analysis.domainChanged(); }), 0);
        Vector dU(1);
        dU(0) = 0.05;
        const bool saved = STOCHASTOC_ANALYSIS_TAG;
        STOCHASTOC_ANALYSIS_TAG = stochastic;
        const int stepped = quietly([&] { return newmark->newStep(0.1); });
        const int updated = quietly([&] { return newmark->update(dU); });
        STOCHASTOC_ANALYSIS_TAG = saved;
        ASSERT_EQ(stepped, 0);
        ASSERT_EQ(updated, 0);
        Vector state(3);
        state(0) = newmark->getTrialDisp()(0);
        state(1) = newmark->getTrialVel()(0);
        state(2) = newmark->getTrialAccel()(0);
        results.push_back(state);
    }
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(results[1](i), results[0](i), 1e-12 * (1.0 + std::fabs(results[0](i))));
}

TEST(TransientIntegrators, RefusedStepParameters) {
    struct Case {
        const char* name;
        MakeIntegrator make;
        double dT;
        int code;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"explicit Newmark (beta 0)", [] { return new Newmark(0.5, 0.0); }, 0.01, -1, "beta= 0"},
        {"zero step", [] { return new Newmark(0.5, 0.25); }, 0.0, -2, "dT = 0\n"},
        {"negative step, HHT", [] { return new HHT_alpha_method(-0.1); }, -0.1, -2, "dT = -0.1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TransientIntegrator> integrator(c.make());
        AnalysisModel model;
        std::unique_ptr<LinearSOE> soe(makeSystem(false));
        integrator->setLinks(model, *soe);
        ConsoleCapture console;
        const int result = integrator->newStep(c.dT);
        console.finish();
        EXPECT_EQ(result, c.code);
        EXPECT_NE(console.err.find(c.message), std::string::npos) << console.err;
    }
    // A step before the vectors are sized.
    Newmark newmark(0.5, 0.25);
    EXPECT_EQ(quietly([&] { return newmark.newStep(0.01); }), -3);
}

}  // namespace
