#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "TransientRig.h"
#include "analysis/ConvergenceTests.h"
#include "analysis/DOF_Group.h"
#include "analysis/FE_Element.h"
#include "numerics/BandArpackSOE.h"
#include "numerics/BandArpackSolver.h"

namespace {

ConvergenceTest* tightTest() { return new CTestNormDispIncr(1e-12, 20, 0); }

// Newmark that records the sizes of the steps it was asked for and of those
// it committed, counts the written steps, and refuses steps smaller than a
// given size (a stand-in for a step set-up that fails).
class RecordingNewmark : public Newmark {
public:
    explicit RecordingNewmark(double refuseBelow = 0.0) : Newmark(0.5, 0.25), refuseBelow(refuseBelow) {}
    int newStep(double dT) override {
        asked.push_back(dT);
        converged.resize(asked.size(), false);
        current = dT;
        if (dT < refuseBelow) return -1;
        return Newmark::newStep(dT);
    }
    int commit() override {
        committed.push_back(current);
        converged.resize(asked.size(), false);
        converged.back() = true;
        return Newmark::commit();
    }
    int output_step() override {
        ++outputs;
        return Newmark::output_step();
    }
    std::vector<double> asked, committed;
    std::vector<bool> converged;  // per asked step
    int outputs = 0;

private:
    double refuseBelow;
    double current = 0.0;
};

// A unit force on m = 1, k = 1 from rest: u = 1 - cos t. The spring refuses
// a stretch increment above maxStep within one step: with dT = 0.5 every
// half step passes (the speed stays below 1), while full steps from t = 0.5
// on are refused.
struct StepLoadCase {
    StepLoadCase() : osc(spec()) { osc.spring->maxStretchStep = 0.26; }
    static OscillatorSpec spec() {
        OscillatorSpec s;
        s.load = 1.0;
        return s;
    }
    Oscillator osc;
};

TEST(DirectIntegrationAnalysis, SplitsAFailingStepIntoHalfSteps) {
    StepLoadCase c;
    RigResults results(c.osc.domain);
    results.enable_SubStepping(true, 0.1);
    TransientRig<> rig(c.osc.domain, new NewtonRaphson(), new Newmark(0.5, 0.25), tightTest());
    results.attach(rig);
    ConsoleCapture console;
    const int result = rig.analysis.analyze(6, 0.5);
    console.finish();
    EXPECT_EQ(result, 0);
    EXPECT_NEAR(c.osc.domain.getcommittedTime(), 3.0, 1e-12);
    EXPECT_NE(console.out.find("Starting Sub-Increment with Time-Step Increment of --> 0.25"), std::string::npos);
    // Half steps of a quarter radian follow 1 - cos t closely.
    EXPECT_NEAR(c.osc.u(), 1.0 - std::cos(3.0), 0.02);
}

TEST(DirectIntegrationAnalysis, FailuresEndTheRunWithTheirCode) {
    struct Case {
        const char* name;
        double minimumSubStep;
        double refuseBelow;  // step set-ups below this size fail
        int code;
    };
    const std::vector<Case> cases = {
        // dT / 2 is below the minimum: no split, the run ends.
        {"no split", 0.3, 0.0, -3},
        // The half step cannot be set up: the split's -2 ends the run at
        // once, and no later step runs.
        {"half step refused", 0.1, 0.3, -2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        StepLoadCase c;
        RigResults results(c.osc.domain);
        results.enable_SubStepping(true, k.minimumSubStep);
        auto* integrator = new RecordingNewmark(k.refuseBelow);
        TransientRig<> rig(c.osc.domain, new NewtonRaphson(), integrator, tightTest());
        results.attach(rig);
        ConsoleCapture console;
        const int result = rig.analysis.analyze(4, 0.5);
        console.finish();
        EXPECT_EQ(result, k.code);
        // Step 1 converged (u = 1 - cos(phi), tan(phi / 2) = 1/4); step 2
        // failed and the model is back at the end of step 1.
        const double u1 = 1.0 - std::cos(2.0 * std::atan(0.25));
        EXPECT_NEAR(c.osc.domain.getcommittedTime(), 0.5, 1e-12);
        EXPECT_NEAR(c.osc.u(), u1, 1e-12);
        EXPECT_NEAR(c.osc.node()->getTrialDisp()(0), u1, 1e-12);
        EXPECT_EQ(integrator->committed.size(), 1u);
        EXPECT_LE(integrator->asked.size(), 3u) << "steps after the failure ran";
    }
}

TEST(DirectIntegrationAnalysis, NonConvergenceRestoresTheModelAndStopsTheDriver) {
    for (bool iterationOutput : {false, true}) {
        SCOPED_TRACE(iterationOutput ? "with iteration output" : "without iteration output");
        StepLoadCase c;
        TransientRig<> rig(c.osc.domain, new NewtonRaphson(), new Newmark(0.5, 0.25), tightTest());
        RigResults results(c.osc.domain);
        results.attach(rig);
        ConsoleCapture console;
        const int first = rig.analysis.analyze(1, 0.5);
        // Set after the first output, which clears it while output is off.
        results.enable_non_converged_iterations_output(iterationOutput);
        const int failing = rig.analysis.analyze(2, 0.5);
        const int after = rig.analysis.analyze(1, 0.5);
        console.finish();
        EXPECT_EQ(first, 0);
        EXPECT_EQ(failing, -3);
        EXPECT_EQ(after, -3);
        // One line tells the step that failed and where the run ends (not a
        // load factor: the revert's own lines are not given).
        EXPECT_NE(console.err.find("Error: the transient run's step 1 of 2, from t = 0.5 s to 1 s (time step 0.5 s), "
                                   "failed (the lines above say why)."),
                  std::string::npos)
            << console.err;
        EXPECT_NE(console.err.find("The run ends at its last converged step, t = 0.5 s"), std::string::npos);
        EXPECT_EQ(console.err.find("load factor"), std::string::npos) << console.err;
        EXPECT_EQ(console.out.find("Started Writing Iteration Output") != std::string::npos, iterationOutput);
        // The model is left at the converged state the restart file holds,
        // also after the rerun that writes the iterations.
        const double u1 = 1.0 - std::cos(2.0 * std::atan(0.25));
        EXPECT_NEAR(c.osc.domain.getcommittedTime(), 0.5, 1e-12);
        EXPECT_NEAR(c.osc.node()->getTrialDisp()(0), u1, 1e-12);
        // The driver is stopped: only the first run began a step of one; the
        // run after the failure began none.
        const std::string header = "Transient Analysis: [    1/1    ]";
        const auto firstHeader = console.out.find(header);
        EXPECT_NE(firstHeader, std::string::npos) << console.out;
        EXPECT_EQ(console.out.find(header, firstHeader + 1), std::string::npos) << console.out;
    }
}

// Both loops split a failing step while its half is not below the smallest
// sub-step, and no further: with 0.25 the halves of 0.5 are tried (and
// carry the run to its end), with 0.3 they would be below it and the run
// ends at the failing step, saying so. (Before, the solid-fluid loop split
// while the full step exceeded the minimum, into halves below it, and the
// ordinary loop only while the half was above it, so that a half equal to
// the minimum was never tried.)
TEST(DirectIntegrationAnalysis, BothLoopsSplitWhileTheHalfIsNotBelowTheMinimum) {
    const struct {
        double minimum;
        int result;
        double time;
    } cases[] = {{0.25, 0, 2.0}, {0.3, -3, 0.5}};
    for (const auto& k : cases)
        for (bool solidFluid : {true, false}) {
            SCOPED_TRACE(std::string(solidFluid ? "solid-fluid" : "ordinary") + ", minimum " +
                         std::to_string(k.minimum));
            StepLoadCase c;
            RigResults results(c.osc.domain);
            results.enable_SubStepping(true, k.minimum);
            TransientRig<> rig(c.osc.domain, new NewtonRaphson(), new Newmark(0.5, 0.25), tightTest());
            results.attach(rig);
            ConsoleCapture console;
            const int result = solidFluid ? rig.analysis.analyzeSFI(4, 0.5) : rig.analysis.analyze(4, 0.5);
            console.finish();
            EXPECT_EQ(result, k.result);
            EXPECT_NEAR(c.osc.domain.getcommittedTime(), k.time, 1e-12);
            const bool refused = console.err.find("would be below minimum_time_step = 0.3 s") != std::string::npos;
            EXPECT_EQ(refused, k.result != 0) << console.err;
        }
}

// A test that reports a fixed iteration count.
struct CountingTest : CTestNormDispIncr {
    explicit CountingTest(int n) : CTestNormDispIncr(1.0, 10, 0), n(n) {}
    int getNumTests() override { return n; }
    int n;
};

TEST(VariableTimeStepDirectIntegrationAnalysis, NextStepSizeFollowsIterationCount) {
    Oscillator osc(OscillatorSpec{});
    TransientRig<VariableTimeStepDirectIntegrationAnalysis> rig(osc.domain, new NewtonRaphson(),
                                                                 new Newmark(0.5, 0.25), tightTest());
    struct Case {
        int iterations;  // 0: no test
        double expected;
    };
    // dT 0.1, dtMin 0.01, dtMax 0.3, Jd 4.
    const std::vector<Case> cases = {
        {4, 0.1}, {8, 0.05}, {2, 0.2}, {1, 0.3}, {80, 0.01}, {0, 0.3},
    };
    for (const Case& c : cases) {
        CountingTest test(c.iterations);
        EXPECT_DOUBLE_EQ(rig.analysis.determineDt(0.1, 0.01, 0.3, 4, c.iterations > 0 ? &test : nullptr),
                         c.expected)
            << c.iterations << " iterations";
    }
    // A minimum below the machine's epsilon (a run of microseconds) is the
    // floor of both a slow step and a halved one, not a negative size.
    CountingTest slow(800);
    EXPECT_EQ(rig.analysis.determineDt(1e-15, 1e-17, 1e-15, 4, &slow), 1e-17);
    EXPECT_EQ(rig.analysis.shrinkDt(1.5e-17, 1e-17), 1e-17);
}

TEST(VariableTimeStepDirectIntegrationAnalysis, ShrinksAfterAFailureAndWritesEveryStep) {
    StepLoadCase c;
    auto* integrator = new RecordingNewmark();
    TransientRig<VariableTimeStepDirectIntegrationAnalysis> rig(c.osc.domain, new NewtonRaphson(), integrator,
                                                                 tightTest());
    RigResults results(c.osc.domain);
    results.attach(rig);
    // A linear model converges in two iterations: with Jd = 2 a converged
    // step keeps its size.
    EXPECT_EQ(quietly([&] { return rig.analysis.analyze(3, 1.0, 0.05, 1.0, 2); }), 0);
    const auto& asked = integrator->asked;
    const auto& committed = integrator->committed;
    ASSERT_GT(asked.size(), committed.size()) << "no step failed";
    // After a failed size the next one is half of it; after a converged one
    // it is kept.
    for (size_t i = 0; i + 1 < asked.size(); ++i) {
        const bool converged = integrator->converged[i];
        EXPECT_DOUBLE_EQ(asked[i + 1], converged ? asked[i] : asked[i] / 2) << "attempt " << i + 1;
    }
    double elapsed = 0.0;
    for (double dT : committed) elapsed += dT;
    EXPECT_GE(elapsed, 3.0 - 1e-12);
    EXPECT_NEAR(c.osc.domain.getcommittedTime(), elapsed, 1e-12);
    // The stage's initial state and every converged step are written.
    EXPECT_EQ(integrator->outputs, 1 + static_cast<int>(committed.size()));
}

TEST(VariableTimeStepDirectIntegrationAnalysis, FailureAtTheSmallestStepEndsTheRun) {
    StepLoadCase c;
    c.osc.spring->maxStretchStep = 1e-6;
    auto* integrator = new RecordingNewmark();
    TransientRig<VariableTimeStepDirectIntegrationAnalysis> rig(c.osc.domain, new NewtonRaphson(), integrator,
                                                                 tightTest());
    ConsoleCapture console;
    const int result = rig.analysis.analyze(2, 0.1, 0.05, 1.0, 2);
    console.finish();
    EXPECT_EQ(result, -3);
    EXPECT_EQ(integrator->asked, (std::vector<double>{0.1, 0.05}));
    EXPECT_EQ(c.osc.domain.getcommittedTime(), 0.0);
    EXPECT_EQ(c.osc.node()->getTrialDisp()(0), 0.0);
    // Told in the run's words (its step, the smallest step), not under the
    // analysis class's method name.
    EXPECT_NE(console.err.find("Error: the variable-step transient run's step 1, from t = 0 s to 0.05 s (time step "
                               "0.05 s), failed at the smallest time step, minimum_time_step = 0.05 s (the lines above "
                               "say why). The run ends at its last converged step, t = 0 s"),
              std::string::npos)
        << console.err;
    EXPECT_EQ(console.err.find("VariableTimeStepDirectIntegrationAnalysis::"), std::string::npos) << console.err;
}

TEST(VariableTimeStepDirectIntegrationAnalysis, ANonPositiveSmallestStepStillEndsAFailingRun) {
    // Halving cannot go below a negative smallest size: the run ends once the
    // step size has no positive value left.
    StepLoadCase c;
    c.osc.spring->failUpdate = true;
    TransientRig<VariableTimeStepDirectIntegrationAnalysis> rig(c.osc.domain, new NewtonRaphson(),
                                                                 new Newmark(0.5, 0.25), tightTest());
    const int result = quietly([&] { return rig.analysis.analyze(2, 0.1, -1.0, 1.0, 2); });
    EXPECT_LT(result, 0);
    EXPECT_EQ(c.osc.domain.getcommittedTime(), 0.0);
}

// n equal masses m on n equal springs k, the first spring fixed.
struct Chain {
    explicit Chain(int n, double m, double k) : n(n) {
        for (int i = 1; i <= n + 1; ++i) domain.addNode(new Node(i, 1, i - 1.0, 0.0, 0.0));
        for (int i = 1; i <= n; ++i) domain.addElement(new TestSpring(i, i, i + 1, k));
        domain.addSP_Constraint(new SP_Constraint(0, 1, 0, 0.0, true));
        Matrix mass(1, 1);
        mass(0, 0) = m;
        for (int i = 2; i <= n + 1; ++i) domain.getNode(i)->setMass(mass);
    }
    int n;
    Domain domain;
};

TEST(DirectIntegrationAnalysis, EigenFindsTheModesOfASpringMassChain) {
    // Fixed-free chain: lambda_j = 4 k / m sin^2(theta_j / 2) and mode shape
    // sin(p theta_j) at mass p, with theta_j = (2 j - 1) pi / (2 n + 1).
    const int n = 4, modes = 3;
    const double m = 2.0, k = 50.0;
    Chain chain(n, m, k);
    TransientRig<> rig(chain.domain, new Linear(), new Newmark(0.5, 0.25), nullptr);
    RigResults results(chain.domain);
    results.attach(rig);
    BandArpackSolver* solver = new BandArpackSolver(modes);
    rig.analysis.setEigenSOE(*new BandArpackSOE(*solver, *rig.model));
    // The factors of the solve are given back once the modes are stored; a
    // second call assembles and factorises again, to the same modes (to
    // round-off: the iteration starts from another random vector).
    ASSERT_EQ(quietly([&] { return rig.analysis.eigen(modes); }), 0);
    EXPECT_FALSE(solver->holdsFactors());
    const Vector first = results.getEigenvalues();
    ASSERT_EQ(quietly([&] { return rig.analysis.eigen(modes); }), 0);
    EXPECT_FALSE(solver->holdsFactors());
    const Vector& values = results.getEigenvalues();
    ASSERT_EQ(values.size(), modes);
    for (int j = 1; j <= modes; ++j) EXPECT_NEAR(values(j - 1), first(j - 1), 1e-12 * first(j - 1)) << "mode " << j;
    for (int j = 1; j <= modes; ++j) {
        const double theta = (2 * j - 1) * M_PI / (2 * n + 1);
        const double expected = 4.0 * k / m * std::pow(std::sin(theta / 2), 2);
        EXPECT_NEAR(values(j - 1), expected, 1e-9 * expected) << "mode " << j;
        const double tip = chain.domain.getNode(n + 1)->getEigenvectors()(0, j - 1);
        for (int p = 1; p < n; ++p) {
            const double shape = chain.domain.getNode(p + 1)->getEigenvectors()(0, j - 1);
            EXPECT_NEAR(shape / tip, std::sin(p * theta) / std::sin(n * theta), 1e-8) << "mode " << j;
        }
    }
}

TEST(DirectIntegrationAnalysis, EigenLeavesTheSystemOfEquationsToTheNextRun) {
    // An eigen analysis does not solve the system of equations and leaves it
    // unsized; a transient run after it sizes it and runs, here from rest
    // without loads (nothing moves).
    for (const bool generalSparse : {true, false}) {
        SCOPED_TRACE(generalSparse ? "general sparse system" : "profile system");
        Chain chain(3, 2.0, 50.0);
        TransientRig<> rig(chain.domain, new Linear(), new Newmark(0.5, 0.25), nullptr, generalSparse);
        RigResults results(chain.domain);
        results.attach(rig);
        rig.analysis.setEigenSOE(*new BandArpackSOE(*new BandArpackSolver(1), *rig.model));
        ASSERT_EQ(quietly([&] { return rig.analysis.eigen(1); }), 0);
        EXPECT_EQ(rig.soe->getNumEqn(), 0);
        EXPECT_GT(results.getEigenvalues()(0), 0.0);
        ASSERT_EQ(quietly([&] { return rig.analysis.analyze(2, 0.1); }), 0);
        EXPECT_EQ(rig.soe->getNumEqn(), 3);
        EXPECT_EQ(chain.domain.getNode(4)->getDisp()(0), 0.0);
    }
}

TEST(DirectIntegrationAnalysis, EigenStiffnessHoldsANodalPenaltyStiffness) {
    // A mass m on a spring k with a nodal penalty stiffness kp at the mass,
    // and beyond it a unit spring to a third node that a penalty of 1e6 all
    // but fixes. With the penalties in the stiffness, as in static and
    // transient runs, the lowest eigenvalue is (k + kp + 1) / m.
    OscillatorSpec spec;
    spec.mass = 2.0;
    spec.k = 3.0;
    spec.nodalK = 5.0;
    Oscillator o(spec);
    // A third node joined by a spring and held only by a penalty stiffness.
    o.domain.addNode(new Node(3, 1, 2.0, 0.0, 0.0));
    o.domain.addElement(new TestSpring(2, 2, 3, 1.0));
    Matrix m3(1, 1);
    m3(0, 0) = 1.0;
    o.domain.getNode(3)->setMass(m3);
    o.domain.getNode(3)->addNodalPenaltyStiffness(1e6, 0);
    TransientRig<> rig(o.domain, new Linear(), new Newmark(0.5, 0.25), nullptr);
    RigResults results(o.domain);
    results.attach(rig);
    rig.analysis.setEigenSOE(*new BandArpackSOE(*new BandArpackSolver(1), *rig.model));
    ASSERT_EQ(quietly([&] { return rig.analysis.eigen(1); }), 0);
    // Node 2 sees k + kp + 1 (its spring to node 3, nearly fixed by 1e6).
    const double expected = (spec.k + spec.nodalK + 1.0) / spec.mass;
    EXPECT_NEAR(results.getEigenvalues()(0), expected, 1e-5 * expected);
}

// An eigen system whose stiffness assembly fails.
class RefusingEigenSOE : public EigenSOE {
public:
    RefusingEigenSOE() : EigenSOE(99) {}
    int solve(int) override {
        ++solves;
        return 0;
    }
    int addA(const Matrix&, const ID&, double) override { return -1; }
    int addM(const Matrix&, const ID&, double) override { return 0; }
    int setSize(Graph&) override { return 0; }
    void zeroA() override {}
    void zeroM() override {}
    int sendSelf(int, Channel&) override { return 0; }
    int receiveSelf(int, Channel&, FEM_ObjectBroker&) override { return 0; }
    int solves = 0;
};

TEST(DirectIntegrationAnalysis, EigenRefusals) {
    Chain chain(3, 1.0, 1.0);
    TransientRig<> rig(chain.domain, new Linear(), new Newmark(0.5, 0.25), nullptr);
    ConsoleCapture console;
    const int withoutSystem = rig.analysis.eigen(2);
    auto* refusing = new RefusingEigenSOE();
    rig.analysis.setEigenSOE(*refusing);
    const int withFailingAssembly = rig.analysis.eigen(2);
    console.finish();
    EXPECT_EQ(withoutSystem, -1);
    EXPECT_EQ(withFailingAssembly, -4);
    EXPECT_EQ(refusing->solves, 0);
    EXPECT_NE(console.err.find("the eigen analysis has no eigen solver set"), std::string::npos);
}

}  // namespace
