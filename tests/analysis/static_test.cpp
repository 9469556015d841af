#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "ConsoleCapture.h"
#include "SpringModel.h"
#include "StaticRig.h"
#include "analysis/ConvergenceTests.h"

namespace {

// Stretch of a spring N = k d + c d^3 carrying force P (Cardano's formula
// for d^3 + p d - q = 0 with p = k/c, q = P/c).
double hardeningStretch(double k, double c, double P) {
    const double p = k / c, q = P / c;
    const double r = std::sqrt(q * q / 4.0 + p * p * p / 27.0);
    return std::cbrt(q / 2.0 + r) + std::cbrt(q / 2.0 - r);
}

struct TestMaker {
    const char* name;
    std::function<ConvergenceTest*()> make;
};

const std::vector<TestMaker>& allTests() {
    static const std::vector<TestMaker> tests = {
        {"norm unbalance", [] { return new CTestNormUnbalance(1e-9, 30, 0); }},
        {"norm displacement increment", [] { return new CTestNormDispIncr(1e-12, 30, 0); }},
        {"energy increment", [] { return new CTestEnergyIncr(1e-20, 30, 0); }},
        {"relative norm unbalance", [] { return new CTestRelativeNormUnbalance(1e-12, 30, 0, 0.0); }},
        {"relative norm displacement increment", [] { return new CTestRelativeNormDispIncr(1e-10, 30, 0, 0.0); }},
        {"relative energy increment", [] { return new CTestRelativeEnergyIncr(1e-6, 30, 0); }},
        {"average norm unbalance", [] { return new CTestAverageNormUnbalance(1e-9, 30, 1); }},
        {"average norm displacement increment", [] { return new CTestAverageNormDispIncr(1e-12, 30, 1); }},
    };
    return tests;
}

using Quiet = ConsoleCapture;

TEST(StaticAnalysis, LinearChainWithEveryAlgorithmAndTest) {
    // Three springs of 100 in series pulled by 10: node i moves (i-1) 0.1.
    for (bool sparse : {false, true}) {
        {
            SCOPED_TRACE("linear algorithm");
            SpringChain chain(3);
            StaticRig rig(chain.domain, new Linear(), new LoadControl(1.0, 1, 1.0, 1.0), nullptr, sparse);
            Quiet q;
            const int result = rig.analysis.analyze(1);
            q.finish();
            EXPECT_EQ(result, 0) << q.err;
            for (int i = 1; i <= 4; ++i) EXPECT_NEAR(chain.committedDisp(i), 0.1 * (i - 1), 1e-12);
        }
        for (const TestMaker& t : allTests())
            for (int modified = 0; modified < 2; ++modified) {
                SCOPED_TRACE(std::string(t.name) + (modified ? ", modified Newton" : ", Newton") +
                             (sparse ? ", sparse" : ", profile"));
                SpringChain chain(3);
                ConvergenceTest* test = t.make();
                EquiSolnAlgo* algo = modified ? static_cast<EquiSolnAlgo*>(new ModifiedNewton(*test))
                                              : static_cast<EquiSolnAlgo*>(new NewtonRaphson(*test));
                StaticRig rig(chain.domain, algo, new LoadControl(0.5, 1, 0.5, 0.5), test, sparse);
                Quiet q;
                const int result = rig.analysis.analyze(2);
                q.finish();
                EXPECT_EQ(result, 0) << q.err;
                EXPECT_NEAR(chain.domain.getCurrentTime(), 1.0, 1e-14);
                for (int i = 1; i <= 4; ++i) EXPECT_NEAR(chain.committedDisp(i), 0.1 * (i - 1), 1e-10);
            }
    }
}

TEST(StaticAnalysis, NewtonConvergesOnAHardeningChainAndModifiedNewtonNeedsMoreIterations) {
    const double k = 100.0, c = 500.0, P = 20.0;
    const double d = hardeningStretch(k, c, P);
    int iterations[2] = {0, 0};
    for (int modified = 0; modified < 2; ++modified) {
        SCOPED_TRACE(modified ? "modified Newton" : "Newton");
        SpringChain chain(2, k, P, c);
        auto* test = new CTestNormUnbalance(1e-10, 200, 0);
        EquiSolnAlgo* algo = modified ? static_cast<EquiSolnAlgo*>(new ModifiedNewton(*test))
                                      : static_cast<EquiSolnAlgo*>(new NewtonRaphson(*test));
        StaticRig rig(chain.domain, algo, new LoadControl(1.0, 1, 1.0, 1.0), test);
        Quiet q;
        const int result = rig.analysis.analyze(1);
        q.finish();
        ASSERT_EQ(result, 0) << q.err;
        iterations[modified] = test->getNumTests();
        EXPECT_NEAR(chain.committedDisp(2), d, 1e-10);
        EXPECT_NEAR(chain.committedDisp(3), 2 * d, 1e-10);
        // Only Newton re-forms the tangent in every iteration; modified
        // Newton forms it once in its step, and the run's end once more at
        // the state the step reached (its definiteness held to the run's
        // first's).
        if (modified) {
            EXPECT_EQ(chain.springs[0]->tangentCalls, 1 + 1);
        }
    }
    EXPECT_GT(iterations[1], iterations[0]);
}

TEST(StaticAnalysis, PrescribedNonZeroDisplacementIsApplied) {
    // Two equal springs, node 1 fixed, node 3 held at 0.2 by the model's own
    // constraint: node 2 sits half way whatever the algorithm.
    for (int algorithm = 0; algorithm < 2; ++algorithm) {
        SCOPED_TRACE(algorithm == 0 ? "linear" : "Newton");
        SpringChain chain(2, 100.0, 0.0);
        chain.domain.addSP_Constraint(new SP_Constraint(0, 3, 0, 0.2, true));
        auto* test = new CTestNormUnbalance(1e-10, 10, 0);
        EquiSolnAlgo* algo = algorithm == 0 ? static_cast<EquiSolnAlgo*>(new Linear())
                                            : static_cast<EquiSolnAlgo*>(new NewtonRaphson(*test));
        StaticRig rig(chain.domain, algo, new LoadControl(1.0, 1, 1.0, 1.0), algorithm == 0 ? nullptr : test);
        if (algorithm == 0) delete test;
        Quiet q;
        const int result = rig.analysis.analyze(1);
        q.finish();
        EXPECT_EQ(result, 0) << q.err;
        EXPECT_EQ(q.err.find("homo assumed"), std::string::npos);
        EXPECT_NEAR(chain.committedDisp(3), 0.2, 1e-14);
        EXPECT_NEAR(chain.committedDisp(2), 0.1, 1e-12);
    }
}

// One spring under load control with Newton and sub-stepping on; a load
// step of 1 moves the spring by 0.1, but it takes at most maxStretchStep at
// once.
struct SubStepping {
    SubStepping(double maxStretchStep, double minimumSize, int steps) {
        chain.springs[0]->maxStretchStep = maxStretchStep;
        RigResults results(chain.domain);
        results.enable_SubStepping(true, minimumSize);
        StaticRig rig(chain.domain, new NewtonRaphson(*test), integrator, test);
        results.attach(rig);
        Quiet q;
        result = rig.analysis.analyze(steps);
        q.finish();
        out = q.out;
        err = q.err;
        deltaLambdaAfter = integrator->getDeltaLambda();
    }
    SpringChain chain{1, 100.0, 10.0};
    LoadControl* integrator = new LoadControl(1.0, 1, 1.0, 1.0);
    CTestNormUnbalance* test = new CTestNormUnbalance(1e-10, 10, 0);
    int result;
    double deltaLambdaAfter;
    std::string out, err;
};

TEST(StaticAnalysis, LoadControlSplitsAFailingStepIntoHalfSteps) {
    SubStepping run(0.06, 0.1, 1);
    EXPECT_EQ(run.result, 0) << run.err;
    // The line names the true increment and the load factors the two halves
    // go from and to: the committed 0 and the failed step's end, 1.
    EXPECT_NE(run.out.find("Starting Sub-Increment with Load Factor Increment --> 0.5: two steps from load factor 0 "
                           "to 1\n"),
              std::string::npos);
    EXPECT_NE(run.err.find("The step from load factor 0 to 1 (increment 1) did not converge"), std::string::npos);
    // The half steps have headers of their own, steps 1 and 2 of 2.
    EXPECT_NE(run.out.find("Static Analysis: [    2/2    ] "), std::string::npos);
    EXPECT_NEAR(run.chain.domain.getcommittedTime(), 1.0, 1e-14);
    EXPECT_NEAR(run.chain.committedDisp(2), 0.1, 1e-12);
    EXPECT_DOUBLE_EQ(run.deltaLambdaAfter, 1.0);
}

TEST(StaticAnalysis, AFailedSplitEndsTheRunWithMinusThree) {
    // Even a quarter step is too large, and 0.25 is below the minimum size.
    SubStepping run(0.02, 0.3, 2);
    EXPECT_EQ(run.result, -3);
    EXPECT_NE(run.err.find("The Algorithm failed at load factor"), std::string::npos);
    EXPECT_NEAR(run.chain.domain.getCurrentTime(), run.chain.domain.getcommittedTime(), 1e-15);
    EXPECT_NEAR(run.chain.domain.getcommittedTime(), 0.0, 1e-15);
    EXPECT_NEAR(run.chain.disp(2), 0.0, 1e-15);
    EXPECT_DOUBLE_EQ(run.deltaLambdaAfter, 1.0);
}

TEST(StaticAnalysis, DisplacementControlReachesThePrescribedDisplacement) {
    const double k = 100.0, c = 5000.0, P = 20.0;
    SpringChain chain(1, k, P, c);
    auto* test = new CTestNormDispIncr(1e-12, 50, 0);
    StaticRig rig(chain.domain, new NewtonRaphson(*test), new DisplacementControl(2, 0, 0.05, 1, 0.05, 0.05), test);
    Quiet q;
    const int result = rig.analysis.analyze(3);
    q.finish();
    EXPECT_EQ(result, 0) << q.err;
    const double d = 0.15;
    EXPECT_NEAR(chain.committedDisp(2), d, 1e-12);
    // The load factor balances the spring force: lambda P = k d + c d^3.
    EXPECT_NEAR(chain.domain.getcommittedTime(), (k * d + c * d * d * d) / P, 1e-9);
}

TEST(StaticAnalysis, DisplacementControlDrivesAPrescribedDisplacementByTheLoadFactor) {
    // No load: node 3 is held at 0.2 times the load factor by a constraint of
    // the pattern, and node 2, half way, is driven by 0.05 a step.
    SpringChain chain(2, 100.0, 0.0);
    chain.domain.addSP_Constraint(new SP_Constraint(0, 3, 0, 0.2, false), 1);
    auto* test = new CTestNormUnbalance(1e-10, 10, 0);
    StaticRig rig(chain.domain, new NewtonRaphson(*test), new DisplacementControl(2, 0, 0.05, 1, 0.05, 0.05), test);
    Quiet q;
    const int result = rig.analysis.analyze(2);
    q.finish();
    EXPECT_EQ(result, 0) << q.err;
    EXPECT_NEAR(chain.committedDisp(2), 0.1, 1e-12);
    EXPECT_NEAR(chain.committedDisp(3), 0.2, 1e-12);
    EXPECT_NEAR(chain.domain.getcommittedTime(), 1.0, 1e-12);
}

TEST(StaticAnalysis, ArcLengthStepsAlongTheArc) {
    // One spring: the reference displacement is P/k = 0.1; with alpha 1 the
    // first step's load factor is s / sqrt(0.1^2 + 1).
    SpringChain chain(1, 100.0, 10.0);
    const double s = 0.5;
    auto* test = new CTestNormUnbalance(1e-10, 10, 0);
    StaticRig rig(chain.domain, new NewtonRaphson(*test), new ArcLength(s, 1.0), test);
    Quiet q;
    const int result = rig.analysis.analyze(2);
    q.finish();
    EXPECT_EQ(result, 0) << q.err;
    const double lambda = 2.0 * s / std::sqrt(0.01 + 1.0);
    EXPECT_NEAR(chain.domain.getcommittedTime(), lambda, 1e-12);
    EXPECT_NEAR(chain.committedDisp(2), 0.1 * lambda, 1e-12);
}

TEST(StaticAnalysis, FailureCodes) {
    struct Case {
        const char* name;
        std::function<StaticIntegrator*()> integrator;
        std::function<void(SpringChain&, ResultOutput&)> prepare;
        double tolerance;
        int code;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"no reference load for arc length: the mapping fails", [] { return new ArcLength(1.0, 1.0); },
         [](SpringChain& c, ResultOutput&) { c.pattern->setTimeSeries(new ConstantSeries(0.0)); }, 1e-10, -1,
         "Integrator::domainChanged() failed"},
        {"an element uses a node that was removed from the model", [] { return new LoadControl(1.0, 1, 1.0, 1.0); },
         [](SpringChain& c, ResultOutput&) { delete c.domain.removeNode(2); }, 1e-10, -1, "element 1 uses node 2, which is not in the model"},
        {"control node missing", [] { return new DisplacementControl(9, 0, 0.1, 1, 0.1, 0.1); },
         [](SpringChain&, ResultOutput&) {}, 1e-10, -1, "WARNING: define static integrator displacement_control: node 9, whose DOF controls the step, does not exist"},
        {"control DOF fixed: the step cannot be set up", [] { return new DisplacementControl(1, 0, 0.1, 1, 0.1, 0.1); },
         [](SpringChain&, ResultOutput&) {}, 1e-10, -2, "node 1's ux, which controls the step, is held by a support or a constraint"},
        {"the algorithm fails", [] { return new LoadControl(1.0, 1, 1.0, 1.0); },
         [](SpringChain& c, ResultOutput&) { c.springs[0]->failUpdate = true; }, 1e-10, -3, " Saving the last converged commit step"},
        {"arc length: the elements refuse the step's first update",
         [] { return new ArcLength(0.1, 1.0); }, [](SpringChain& c, ResultOutput&) { c.springs[0]->failAfterUpdates = 0; }, 1e-10,
         -2, "WARNING: define static integrator arclength_control: the elements could not be updated to the step's "
             "prediction"},
        {"displacement control: the reference displacements cannot be solved",
         [] { return new DisplacementControl(2, 0, 0.1, 1, 0.1, 0.1); },
         [](SpringChain& c, ResultOutput&) { c.springs[0]->zeroStiffness = true; }, 1e-10, -2,
         "The system of equations is singular at equation 0: DOF ux of node 2"},
        {"displacement control is never split",
         [] { return new DisplacementControl(2, 0, 0.1, 1, 0.1, 0.1); },
         // The step's set-up updates the spring once; the first iteration fails.
         [](SpringChain& c, ResultOutput& results) {
             c.springs[0]->failAfterUpdates = 1;
             results.enable_SubStepping(true, 0.001);
         },
         1e-10, -3,
         "The Algorithm failed at load factor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpringChain chain(1);
        RigResults results(chain.domain);
        c.prepare(chain, results);
        auto* test = new CTestNormUnbalance(c.tolerance, 5, 0);
        StaticRig rig(chain.domain, new NewtonRaphson(*test), c.integrator(), test);
        results.attach(rig);
        Quiet q;
        const int result = rig.analysis.analyze(1);
        q.finish();
        EXPECT_EQ(result, c.code);
        EXPECT_NE(q.err.find(c.message), std::string::npos) << q.err;
        EXPECT_EQ(q.out.find("Starting Sub-Increment"), std::string::npos);
        EXPECT_NEAR(chain.domain.getCurrentTime(), 0.0, 1e-15);
    }
}

TEST(StaticAnalysis, ZeroStepsOnlyWriteTheInitialState) {
    SpringChain chain(1);
    StaticRig rig(chain.domain, new Linear(), new LoadControl(1.0, 1, 1.0, 1.0), nullptr);
    RigResults results(chain.domain);
    results.attach(rig);
    Quiet q;
    const int result = rig.analysis.analyze(0);
    q.finish();
    EXPECT_EQ(result, 0);
    EXPECT_NE(q.out.find("Writing Initial Conditions"), std::string::npos);
    EXPECT_EQ(q.out.find("Static Analysis: ["), std::string::npos);
}

// A static run, its initial state written, makes its nodes no velocities or
// accelerations (zeros, which its check of the solution passes over) and no
// lists of their elements (which only a contact search needs, and forms).
TEST(StaticAnalysis, NodesKeepNoVelocitiesAccelerationsOrElementLists) {
    SpringChain chain(3);
    StaticRig rig(chain.domain, new Linear(), new LoadControl(0.5, 1, 0.5, 0.5), nullptr);
    RigResults results(chain.domain);
    results.attach(rig);
    Quiet q;
    ASSERT_EQ(rig.analysis.analyze(2), 0);
    q.finish();
    EXPECT_NEAR(chain.disp(4), 3 * 10.0 / 100.0, 1e-12);
    EXPECT_FALSE(chain.domain.elementsSharedPerNodeCurrent());
    for (int tag = 1; tag <= 4; ++tag) {
        Node* node = chain.domain.getNode(tag);
        EXPECT_FALSE(node->hasVelocity()) << tag;
        EXPECT_FALSE(node->hasAcceleration()) << tag;
        EXPECT_TRUE(node->elementsSharedList().empty()) << tag;
    }
}

TEST(StaticAnalysis, TheMappingIsRebuiltOnlyWhenTheModelChanges) {
    SpringChain chain(2);
    StaticRig rig(chain.domain, new Linear(), new LoadControl(0.5, 1, 0.5, 0.5), nullptr);
    Quiet q;
    const int first = rig.analysis.analyze(1);
    FE_Element* firstFE = rig.model->getFEs()();
    const int second = rig.analysis.analyze(1);
    FE_Element* secondFE = rig.model->getFEs()();
    // A third spring added at the tip: the next step maps the new model.
    chain.domain.addNode(new Node(4, 1, 3.0, 0.0, 0.0));
    chain.domain.addElement(new TestSpring(3, 3, 4, 100.0));
    const int third = rig.analysis.analyze(1);
    q.finish();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(third, 0);
    EXPECT_EQ(firstFE, secondFE);
    EXPECT_EQ(rig.model->getNumEqn(), 3);
    EXPECT_NEAR(chain.committedDisp(3), 0.3, 1e-12);
}

}  // namespace

TEST(StaticAnalysis, IterationOutputOfAFailedStepLeavesTheModelAtTheLastConvergedState) {
    // The step of load 1 needs a stretch of 0.1 but the spring takes at most
    // 0.06 at once, so Newton fails; the rerun that writes its iterations
    // must not leave the model where the failed iterations took it.
    SpringChain chain{1, 100.0, 10.0};
    chain.springs[0]->maxStretchStep = 0.06;
    auto* test = new CTestNormUnbalance(1e-10, 10, 0);
    StaticRig rig(chain.domain, new NewtonRaphson(*test), new LoadControl(1.0, 1, 1.0, 1.0), test);
    RigResults results(chain.domain);
    results.attach(rig);
    Quiet q;
    EXPECT_EQ(rig.analysis.analyze(0), 0);  // the initial state is written first
    results.enable_non_converged_iterations_output(true);
    const int result = rig.analysis.analyze(1);
    q.finish();
    EXPECT_EQ(result, -3);
    EXPECT_NE(q.out.find("Started Writing Iteration Output"), std::string::npos);
    EXPECT_NEAR(chain.domain.getCurrentTime(), 0.0, 1e-15);
    EXPECT_NEAR(chain.domain.getcommittedTime(), 0.0, 1e-15);
    EXPECT_NEAR(chain.disp(2), 0.0, 1e-15);
}
