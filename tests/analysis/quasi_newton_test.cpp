#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "SpringModel.h"
#include "StaticRig.h"
#include "TransientRig.h"
#include "analysis/BFGS.h"
#include "analysis/ConvergenceTests.h"
#include "analysis/NewtonLineSearch.h"

namespace {

// Stretch of a hardening spring k d + c d^3 = P (c > 0, one real root).
double cubicRoot(double k, double c, double P) {
    const double p = k / c, q = P / c;
    const double r = std::sqrt(q * q / 4.0 + p * p * p / 27.0);
    return std::cbrt(q / 2.0 + r) + std::cbrt(q / 2.0 - r);
}

LoadControl* oneStep() { return new LoadControl(1.0, 1, 1.0, 1.0); }

struct Outcome {
    int result;
    int iterations;
    double stretch;
    // What the step wrote on standard error.
    std::string err;
};

// One load step on a single spring; the iterations the step needed.
Outcome solveSpring(double k, double c, double P, EquiSolnAlgo* algorithm, ConvergenceTest* test,
                    bool generalSparse = false) {
    SpringChain chain(1, k, P, c);
    StaticRig rig(chain.domain, algorithm, oneStep(), test, generalSparse);
    ConsoleCapture console;
    const int result = rig.analysis.analyze(1);
    console.finish();
    return {result, test->getNumTests(), chain.disp(2), console.err};
}

using MakeSearch = std::function<LineSearch*()>;

TEST(NewtonLineSearch, EverySearchConvergesInFewerIterationsThanNewton) {
    // A stiffening spring loaded far beyond its linear range: the first
    // Newton increment overshoots by a factor of 100, and plain Newton
    // creeps back; the searches cut the overshoot.
    const std::vector<std::pair<const char*, MakeSearch>> searches = {
        {"initial interpolated", [] { return new InitialInterpolatedLineSearch(0.8, 10, 0.1, 10.0, 1); }},
        {"bisection", [] { return new BisectionLineSearch(0.8, 10, 0.1, 10.0, 1); }},
        {"regula falsi", [] { return new RegulaFalsiLineSearch(0.8, 10, 0.1, 10.0, 1); }},
        {"secant", [] { return new SecantLineSearch(0.8, 10, 0.1, 10.0, 1); }},
    };
    const double k = 1.0, c = 1.0, P = 1000.0;
    const double exact = cubicRoot(k, c, P);
    const Outcome newton = solveSpring(k, c, P, new NewtonRaphson(), new CTestNormDispIncr(1e-10, 50, 0));
    ASSERT_GE(newton.result, 0);
    EXPECT_NEAR(newton.stretch, exact, 1e-9);
    for (const auto& [name, make] : searches) {
        SCOPED_TRACE(name);
        auto* test = new CTestNormDispIncr(1e-10, 50, 0);
        const Outcome searched = solveSpring(k, c, P, new NewtonLineSearch(*test, make()), test);
        EXPECT_GE(searched.result, 0);
        EXPECT_NEAR(searched.stretch, exact, 1e-9);
        EXPECT_LT(searched.iterations, newton.iterations);

        // A linear spring: the full increment is exact and no search moves
        // it.
        auto* linearTest = new CTestNormDispIncr(1e-12, 10, 0);
        const Outcome linear = solveSpring(4.0, 0.0, 2.0, new NewtonLineSearch(*linearTest, make()), linearTest);
        EXPECT_EQ(linear.iterations, 2);
        EXPECT_NEAR(linear.stretch, 0.5, 1e-14);
    }
}

TEST(NewtonLineSearch, ProgressLinesOnlyWhenAskedFor) {
    for (int printFlag : {0, 1}) {
        SpringChain chain(1, 1.0, 1000.0, 1.0);
        auto* test = new CTestNormDispIncr(1e-10, 50, 0);
        StaticRig rig(chain.domain, new NewtonLineSearch(*test, new BisectionLineSearch(0.8, 10, 0.1, 10.0, printFlag)),
                      oneStep(), test);
        ConsoleCapture console;
        rig.analysis.analyze(1);
        console.finish();
        EXPECT_EQ(console.out.find("Bisection Line Search - initial: ") != std::string::npos, printFlag == 0);
    }
}

TEST(NewtonLineSearch, RefusedMoveFailsTheStepAndLeavesTheLastAcceptedState) {
    // A softening spring (P = 3.5 < its limit): after the full Newton
    // increment dU = P/k = 3.5 the residual keeps its sign, so the bisection
    // brackets at eta = 4, a stretch of 14 that the spring refuses (at most
    // 10 per step). The step fails, with the spring back at 3.5.
    SpringChain chain(1, 1.0, 3.5, -0.01);
    chain.springs[0]->maxStretchStep = 10.0;
    auto* test = new CTestNormUnbalance(1e-10, 20, 0);
    StaticRig rig(chain.domain, new NewtonLineSearch(*test, new BisectionLineSearch(0.01, 10, 0.1, 10.0, 1)),
                  oneStep(), test);
    ASSERT_EQ(quietly([&] { return rig.analysis.domainChanged(); }), 0);
    ASSERT_EQ(quietly([&] { return rig.integrator->newStep(); }), 0);
    ConsoleCapture console;
    const int result = rig.algorithm->solveCurrentStep();
    console.finish();
    EXPECT_EQ(result, -4);
    EXPECT_NEAR(chain.disp(2), 3.5, 1e-12);
    // Said once, by the statement that chose the search.
    const std::string line =
        "WARNING: define algorithm NewtonBisectionLineSearch: the elements could not be updated to a step of the "
        "line search\n";
    const std::size_t at = console.out.find(line);
    EXPECT_NE(at, std::string::npos) << console.out;
    EXPECT_EQ(console.out.find(line, at + 1), std::string::npos) << console.out;
    EXPECT_EQ(console.out.find("LineSearch::"), std::string::npos) << console.out;
}

TEST(BFGS, ConvergesInFewerIterationsThanOneTangentPerStep) {
    // A mildly stiffening spring. BFGS and modified Newton both form one
    // tangent per step; BFGS's corrected inverse needs fewer iterations. The
    // test on the displacement increment judges the increments BFGS applied.
    const double k = 1.0, c = 0.1, P = 1.0;
    const double exact = cubicRoot(k, c, P);
    using MakeTest = std::function<ConvergenceTest*()>;
    for (const MakeTest& makeTest : {MakeTest([] { return new CTestNormUnbalance(1e-10, 100, 0); }),
                                     MakeTest([] { return new CTestNormDispIncr(1e-10, 100, 0); })}) {
        ConvergenceTest* bfgsTest = makeTest();
        const Outcome bfgs = solveSpring(k, c, P, new BFGS(*bfgsTest), bfgsTest, true);
        ConvergenceTest* modifiedTest = makeTest();
        const Outcome modified = solveSpring(k, c, P, new ModifiedNewton(), modifiedTest, true);
        ASSERT_GE(bfgs.result, 0);
        ASSERT_GE(modified.result, 0);
        EXPECT_NEAR(bfgs.stretch, exact, 1e-8);
        EXPECT_LT(bfgs.iterations, modified.iterations);
    }
}

// A step takes no more iterations than its test allows, as Newton's, and
// says its failure once. Its first test, of the increment solved before any
// is applied, counts as one; where that leaves none (one allowed), the step
// still takes the increment, as Newton takes its one, and the stiffening
// spring fails after it: its test is asked twice. The test's count stands
// one past its last test after a failure.
TEST(BFGS, FailsAtItsTestsIterationLimitSayingSoOnce) {
    for (const int allowed : {1, 2, 3}) {
        SCOPED_TRACE(allowed);
        ConvergenceTest* test = new CTestNormUnbalance(1e-12, allowed, 0);
        ConvergenceTest* newtonTest = new CTestNormUnbalance(1e-12, allowed, 0);
        const Outcome bfgs = solveSpring(1.0, 0.1, 1.0, new BFGS(*test), test, true);
        const Outcome newton = solveSpring(1.0, 0.1, 1.0, new NewtonRaphson(), newtonTest, true);
        EXPECT_LT(bfgs.result, 0);
        EXPECT_LT(newton.result, 0);
        EXPECT_EQ(bfgs.iterations, std::max(allowed, 2) + 1);
        EXPECT_EQ(newton.iterations, allowed + 1);
        const std::string failed = "FAILED TO CONVERGE";
        const std::size_t at = bfgs.err.find(failed);
        EXPECT_NE(at, std::string::npos) << bfgs.err;
        EXPECT_EQ(bfgs.err.find(failed, at + 1), std::string::npos) << bfgs.err;
    }
}

// With one iteration allowed, the step's first test (before any increment)
// does not end it: the first increment, exact on a linear spring (P / k),
// is taken, and a test on the unbalance or on the energy accepts it, as
// Newton's and modified Newton's accept their one, with no failure said.
TEST(BFGS, OneIterationAllowedTakesTheFirstIncrement) {
    using MakeTest = std::function<ConvergenceTest*()>;
    const std::pair<const char*, MakeTest> tests[] = {
        {"unbalance", [] { return new CTestNormUnbalance(1e-10, 1, 0); }},
        {"energy", [] { return new CTestEnergyIncr(1e-16, 1, 0); }},
    };
    using MakeAlgorithm = std::function<EquiSolnAlgo*(ConvergenceTest&)>;
    const std::pair<const char*, MakeAlgorithm> algorithms[] = {
        {"BFGS", [](ConvergenceTest& t) -> EquiSolnAlgo* { return new BFGS(t); }},
        {"Newton", [](ConvergenceTest& t) -> EquiSolnAlgo* { return new NewtonRaphson(t); }},
        {"modified Newton", [](ConvergenceTest& t) -> EquiSolnAlgo* { return new ModifiedNewton(t); }},
    };
    for (const auto& [testName, makeTest] : tests)
        for (const auto& [algorithmName, makeAlgorithm] : algorithms) {
            SCOPED_TRACE(std::string(algorithmName) + ", " + testName);
            ConvergenceTest* test = makeTest();
            const Outcome outcome = solveSpring(4.0, 0.0, 2.0, makeAlgorithm(*test), test, true);
            EXPECT_EQ(outcome.result, 0) << outcome.err;
            EXPECT_NEAR(outcome.stretch, 0.5, 1e-14);
            EXPECT_EQ(outcome.err.find("FAILED"), std::string::npos) << outcome.err;
        }
}

TEST(BFGS, TransientStepsAreJudgedByTheIncrementsApplied) {
    // Free vibration under Newmark's average-acceleration rule (u_n = u0
    // cos(n phi), tan(phi / 2) = omega dT / 2) solved by BFGS with a test on
    // the displacement increment: on a linear model the first BFGS
    // increment is exact and the next one is zero.
    OscillatorSpec spec;
    spec.k = 4.0;
    spec.u0 = 0.1;
    Oscillator osc(spec);
    auto* test = new CTestNormDispIncr(1e-12, 10, 0);
    TransientRig<> rig(osc.domain, new BFGS(*test), new Newmark(0.5, 0.25), test, true);
    const double dT = 0.2, phi = 2.0 * std::atan(2.0 * dT / 2.0);
    for (int n = 1; n <= 10; ++n) {
        ASSERT_EQ(quietly([&] { return rig.analysis.analyze(1, dT); }), 0) << "step " << n;
        EXPECT_NEAR(osc.u(), spec.u0 * std::cos(n * phi), 1e-10);
    }
}

TEST(BFGS, WorksOnEverySystemAndFailsOnASingularTangent) {
    // BFGS applies its corrected inverse through the factors the system
    // keeps, so the profile system serves as well as the sparse one; a zero
    // tangent is a singular system, which fails the step.
    for (bool generalSparse : {false, true}) {
        SCOPED_TRACE(generalSparse ? "sparse" : "profile");
        {
            const double k = 1.0, c = 0.1, P = 1.0;
            auto* test = new CTestNormUnbalance(1e-10, 100, 0);
            const Outcome bfgs = solveSpring(k, c, P, new BFGS(*test), test, generalSparse);
            ASSERT_GE(bfgs.result, 0);
            EXPECT_NEAR(bfgs.stretch, cubicRoot(k, c, P), 1e-8);
        }
        SpringChain chain(1, 0.0, 1.0, 1.0);
        auto* test = new CTestNormUnbalance(1e-10, 20, 0);
        StaticRig rig(chain.domain, new BFGS(*test), oneStep(), test, generalSparse);
        ConsoleCapture console;
        const int result = rig.analysis.analyze(1);
        console.finish();
        EXPECT_EQ(result, -3);
        // Said once, by the analysis, naming the equation's node and DOF.
        EXPECT_NE(console.err.find("The system of equations is singular at equation 0: DOF ux of node 2"),
                  std::string::npos)
            << console.err;
        EXPECT_EQ(console.err.find("Matrix detected"), std::string::npos) << console.err;
        EXPECT_EQ(console.err.find("BFGS"), std::string::npos) << console.err;
        EXPECT_EQ(chain.committedDisp(2), 0.0);
    }
}

// A spring that yields at a stretch dy: the force stays k dy beyond it while
// the tangent stays k.
class YieldingSpring : public TestSpring {
public:
    YieldingSpring(int tag, double k, double dy) : TestSpring(tag, 1, 2, k), k(k), dy(dy), force(2) {}
    const Vector& getResistingForce() override {
        const double n = k * std::min(stretch(), dy);
        force(0) = -n;
        force(1) = n;
        return force;
    }

private:
    double k, dy;
    Vector force;
};

TEST(BFGS, UnchangedResidualKeepsTheStartTangent) {
    // Loaded beyond its yield force, the spring has no equilibrium; once it
    // yields the residual no longer changes (s . y = 0): BFGS goes on with the
    // start-of-step inverse and fails the step with finite displacements.
    Domain domain;
    domain.addNode(new Node(1, 1, 0.0, 0.0, 0.0));
    domain.addNode(new Node(2, 1, 1.0, 0.0, 0.0));
    domain.addElement(new YieldingSpring(1, 10.0, 0.1));
    domain.addSP_Constraint(new SP_Constraint(0, 1, 0, 0.0, true));
    auto* pattern = new LoadPattern(1);
    pattern->setTimeSeries(new LinearSeries(1.0));
    domain.addLoadPattern(pattern);
    Vector load(1);
    load(0) = 2.0;
    domain.addNodalLoad(new NodalLoad(1, 2, load, false), 1);

    auto* test = new CTestNormUnbalance(1e-10, 10, 0);
    StaticRig rig(domain, new BFGS(*test), oneStep(), test, true);
    ASSERT_EQ(quietly([&] { return rig.analysis.domainChanged(); }), 0);
    ASSERT_EQ(quietly([&] { return rig.integrator->newStep(); }), 0);
    EXPECT_EQ(quietly([&] { return rig.algorithm->solveCurrentStep(); }), -3);
    EXPECT_TRUE(std::isfinite(domain.getNode(2)->getTrialDisp()(0)));
}

}  // namespace
