#include <algorithm>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ConsoleCapture.h"
#include "analysis/AnalysisModel.h"
#include "analysis/BFGS.h"
#include "analysis/ConvergenceTests.h"
#include "analysis/EquiSolnAlgo.h"
#include "analysis/NewtonLineSearch.h"
#include "analysis/StaticIntegrators.h"
#include "numerics/ID.h"
#include "numerics/LinearSOE.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"

namespace {

class NoSolver : public LinearSOESolver {
public:
    NoSolver() : LinearSOESolver(0) {}
    int setSize() override { return 0; }
    int solve() override { return 0; }
    int sendSelf(int, Channel&) override { return 0; }
    int receiveSelf(int, Channel&, FEM_ObjectBroker&) override { return 0; }
};

// A system whose B and X the test sets directly.
class FixedSOE : public LinearSOE {
public:
    explicit FixedSOE(int n) : LinearSOE(*new NoSolver(), 0), B(n), X(n) {}
    int getNumEqn() const override { return B.size(); }
    int addA(const Matrix&, const ID&, double) override { return 0; }
    int addB(const Vector&, const ID&, double) override { return 0; }
    int setB(const Vector& v, double) override {
        B = v;
        return 0;
    }
    void zeroA() override {}
    void zeroB() override { B.Zero(); }
    const Vector& getX() override { return X; }
    const Vector& getB() override { return B; }
    double normRHS() override { return B.Norm(); }
    void setX(int loc, double value) override { X(loc) = value; }
    void setX(const Vector& x) override { X = x; }
    int sendSelf(int, Channel&) override { return 0; }
    int receiveSelf(int, Channel&, FEM_ObjectBroker&) override { return 0; }

    // B = (b, 0, ...), X = (x, 0, ...).
    void set(double b, double x) {
        B.Zero();
        X.Zero();
        if (B.size() > 0) {
            B(0) = b;
            X(0) = x;
        }
    }
    Vector B, X;
};

// A test linked to a system through an algorithm, with the console's
// formatting reset (the reports leave it changed) and captured.
struct Linked : ConsoleCapture {
    explicit Linked(ConvergenceTest* t, int n = 2) : soe(n), test(t), integrator(1.0, 1, 1.0, 1.0) {
        algorithm.setLinks(model, integrator, soe);
        std::cout.flags(std::ios::fmtflags{});
        std::cout.precision(6);
        std::cerr.flags(std::ios::fmtflags{});
        std::cerr.precision(6);
        EXPECT_EQ(test->setEquiSolnAlgo(algorithm), 0);
    }
    int step(double b, double x) {
        soe.set(b, x);
        return test->test();
    }

    FixedSOE soe;
    std::unique_ptr<ConvergenceTest> test;
    AnalysisModel model;
    LoadControl integrator;
    Linear algorithm;
};

TEST(ConvergenceTest, NormTestIteratesUntilTheToleranceAndKeepsTheHistory) {
    Linked l(new CTestNormUnbalance(1e-3, 5, 0));
    l.soe.set(2.0, 0.0);
    EXPECT_EQ(l.test->start(), 0);
    EXPECT_DOUBLE_EQ(l.test->getNorms()(0), 2.0);
    EXPECT_EQ(l.step(0.5, 1.0), -1);
    EXPECT_EQ(l.step(0.01, 1.0), -1);
    // A value equal to the tolerance converges.
    EXPECT_EQ(l.step(1e-3, 1.0), 3);
    l.finish();
    EXPECT_DOUBLE_EQ(l.test->getNorms()(0), 0.5);
    EXPECT_DOUBLE_EQ(l.test->getNorms()(2), 1e-3);
    EXPECT_EQ(l.test->getNumTests(), 3);
    EXPECT_DOUBLE_EQ(l.test->getRatioNumToMax(), 0.6);
    // The first report, with the stream as it was before.
    EXPECT_EQ(l.out.substr(0, l.out.find('\n') + 1),
              "\t [iteration     1/5    ] Convergence Test: Absolute_Norm_Unbalanced_Force (tol: 0.001)\n");
    EXPECT_NE(l.out.find("\t \t                  Absolute Norm deltaF: 0.5\n"), std::string::npos);
}

// A test's reports name the statement that made it (two statements make
// the same class: Norm_Unbalance and Absolute_Norm_Unbalanced_Force), never
// the class's own words; a statement given verbose_level = 0 reports no
// iteration, only the failure, and a level above 0 every iteration.
TEST(ConvergenceTest, ReportsNameTheStatementAndVerboseLevelZeroReportsOnlyAFailure) {
    struct Case {
        const char* statement;
        bool verbose;
        int level;
        bool iterations;
    } cases[] = {
        {"Norm_Unbalance", true, 0, false},
        {"Norm_Unbalance", true, 1, true},
        {"Absolute_Norm_Unbalanced_Force", false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.statement) + " at level " + std::to_string(c.level));
        auto* test = new CTestNormUnbalance(1e-6, 2, c.level);
        test->setStatement(c.statement, c.verbose);
        Linked l(test);
        l.soe.set(1.0, 0.0);
        l.test->start();
        EXPECT_EQ(l.step(0.5, 1.0), -1);
        EXPECT_EQ(l.step(0.25, 1.0), -2);
        l.finish();
        const std::string title = std::string("Convergence Test: ") + c.statement + " (tol: 1e-06)";
        EXPECT_EQ(l.out.find(title) != std::string::npos, c.iterations) << l.out;
        EXPECT_EQ(l.out.find("Absolute Norm deltaF: 0.5") != std::string::npos, c.iterations) << l.out;
        // At verbose_level = 0 the failure is one line, with the norm the
        // test reached; otherwise the header and the norm block.
        const bool quiet = c.verbose && c.level == 0;
        const std::string failure = quiet ? std::string("Convergence Test: ") + c.statement +
                                                " (tol: 1e-06, reached 0.25)     !!!FAILED TO CONVERGE!!! [EXITING..]\n"
                                          : title + "     !!!FAILED TO CONVERGE!!! [EXITING..]\n";
        EXPECT_NE(l.err.find("[iteration     2/2    ]  " + failure), std::string::npos) << l.err;
        EXPECT_EQ(l.err.find("Absolute Norm deltaF: 0.25") != std::string::npos, !quiet) << l.err;
        if (quiet) { EXPECT_EQ(std::count(l.err.begin(), l.err.end(), '\n'), 1) << l.err; }
        for (const char* internal : {"Absolute Norm Unbalanced Force", "::(tol", "CTest"}) {
            EXPECT_EQ(l.out.find(internal), std::string::npos) << l.out;
            EXPECT_EQ(l.err.find(internal), std::string::npos) << l.err;
        }
    }
}

TEST(ConvergenceTest, AnIterationLimitMeaningNoLimitAllocatesOnlyWhatTheStepsUse) {
    // 2^31 - 1 iterations used to ask for a history of 16 GiB at once.
    for (int relative = 0; relative < 2; ++relative) {
        SCOPED_TRACE(relative ? "energy" : "norm");
        const int limit = 2147483647;
        Linked l(relative ? static_cast<ConvergenceTest*>(new CTestEnergyIncr(1e-300, limit, 0))
                          : static_cast<ConvergenceTest*>(new CTestNormUnbalance(1e-300, limit, 0)));
        EXPECT_LE(l.test->getNorms().size(), 1 << 16);
        l.test->start();
        // A step that takes more iterations than the history first held.
        const int steps = (1 << 16) + 10;
        int result = -1;
        for (int i = 0; i < steps && result == -1; ++i) result = l.step(1.0 + i, 1.0);
        l.finish();
        EXPECT_EQ(result, -1);
        EXPECT_EQ(l.test->getMaxNumTests(), limit);
        ASSERT_GE(l.test->getNorms().size(), steps);
        EXPECT_LE(l.test->getNorms().size(), 4 * steps);
        const double last = relative ? 0.5 * steps : steps;  // energy |X.B|/2 with X = 1
        EXPECT_DOUBLE_EQ(l.test->getNorms()(steps - 1), last);
    }
}

TEST(ConvergenceTest, RunningOutOfIterationsFailsWithBothReports) {
    Linked l(new CTestNormDispIncr(1e-6, 1, 0));
    l.soe.set(1.0, 0.0);
    l.test->start();
    EXPECT_EQ(l.step(1.0, 0.5), -2);
    l.finish();
    EXPECT_NE(l.err.find("]  Convergence Test: Absolute_Norm_Displacement_Increment (tol: 1e-06)     "
                         "!!!FAILED TO CONVERGE!!! [EXITING..]\n"),
              std::string::npos);
    EXPECT_NE(l.out.find("Absolute Norm deltaU: 0.5"), std::string::npos);
    EXPECT_NE(l.err.find("Absolute Norm deltaU: 0.5"), std::string::npos);
}

TEST(ConvergenceTest, RelativeTestsMeasureAgainstTheStartOfTheStep) {
    {
        SCOPED_TRACE("unbalance relative to the start");
        Linked l(new CTestRelativeNormUnbalance(0.01, 5, 0, 0.0));
        l.soe.set(100.0, 0.0);
        l.test->start();
        EXPECT_EQ(l.step(2.0, 1.0), -1);
        EXPECT_EQ(l.step(0.5, 1.0), 2);
    }
    {
        SCOPED_TRACE("increment relative to the first: only the absolute tolerance at iteration 1");
        Linked l(new CTestRelativeNormDispIncr(0.5, 5, 0, 1e-3));
        l.soe.set(1.0, 0.0);
        l.test->start();
        EXPECT_EQ(l.step(1.0, 4.0), -1);
        EXPECT_EQ(l.step(1.0, 1.0), 2);
        l.test->start();
        EXPECT_EQ(l.step(1.0, 1e-3), 1);
    }
}

// A step whose loads and driven DOFs have not changed starts in equilibrium:
// its unbalance and increments are round-off, whose ratios to each other stay
// near 1 on some processors' kernels. Such a step is measured against the
// last step's reference and converges; a step of its own size still is
// measured against itself.
TEST(ConvergenceTest, AStepThatStartsInEquilibriumConvergesUnderTheRelativeTests) {
    struct Case {
        const char* name;
        ConvergenceTest* test;
    };
    const Case cases[] = {{"relative unbalance", new CTestRelativeNormUnbalance(1e-8, 5, 0, 0.0)},
                          {"relative increment", new CTestRelativeNormDispIncr(1e-8, 5, 0, 0.0)},
                          {"relative energy", new CTestRelativeEnergyIncr(1e-10, 5, 0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Linked l(c.test);
        // A real step: unbalance 1e3 N, increment 1e-3 m, converging.
        l.soe.set(1e3, 0.0);
        l.test->start();
        EXPECT_EQ(l.step(1e3, 1e-3), -1);
        int result = -1;
        for (double b = 1e-1, x = 1e-7; result == -1 && b > 1e-30; b *= 1e-4, x *= 1e-4) result = l.step(b, x);
        EXPECT_GT(result, 0);
        // The next step has nothing to do: noise of 1e-13 N and 1e-19 m.
        l.soe.set(2.3e-13, 0.0);
        l.test->start();
        result = l.step(2.3e-13, 8.1e-20);
        if (result == -1) result = l.step(2.2e-13, 7.9e-20);
        EXPECT_GT(result, 0);
        // A small step of its own (1e-6 of the last) is measured against
        // itself: its first iteration does not pass.
        l.soe.set(1e-3, 0.0);
        l.test->start();
        EXPECT_EQ(l.step(1e-3, 1e-9), -1);
        l.finish();
    }
}

TEST(ConvergenceTest, EnergyTestsCountTheMagnitudeOfTheEnergy) {
    Linked l(new CTestEnergyIncr(1.0, 5, 0));
    l.soe.set(1.0, 0.0);
    l.test->start();
    // X.B = -4: energy 2.
    EXPECT_EQ(l.step(-2.0, 2.0), -1);
    EXPECT_DOUBLE_EQ(l.test->getNorms()(0), 2.0);
    EXPECT_EQ(l.step(-1.0, 2.0), 2);
}

TEST(ConvergenceTest, RelativeEnergyNeverConvergesAtTheFirstTest) {
    Linked l(new CTestRelativeEnergyIncr(0.1, 1, 0));
    l.soe.set(1.0, 0.0);
    l.test->start();
    EXPECT_EQ(l.step(1.0, 0.0), -1);
    EXPECT_EQ(l.test->getNumTests(), 2);
    // The reference energy is 0: the ratio is the energy itself.
    EXPECT_EQ(l.step(1.0, 1.0), -2);
}

TEST(ConvergenceTest, RunningOutOfIterationsFailsExceptWithPrintFlagFive) {
    // Print flag 5 is the user's choice to go on: the step counts as
    // converged after the proceeding report; every other flag fails it.
    for (int flag : {0, 1, 2, 4, 5})
        for (int relative = 0; relative < 2; ++relative) {
            SCOPED_TRACE(std::string(relative ? "relative energy" : "energy") + ", flag " + std::to_string(flag));
            ConvergenceTest* t = relative ? static_cast<ConvergenceTest*>(new CTestRelativeEnergyIncr(1e-8, 3, flag))
                                          : static_cast<ConvergenceTest*>(new CTestEnergyIncr(1e-8, 3, flag));
            Linked l(t);
            l.soe.set(1.0, 0.0);
            l.test->start();
            EnergyConvergenceTest::takeProceededSteps();
            int result = -1;
            for (int i = 0; i < 4 && result == -1; ++i) result = l.step(1.0, 1.0);
            l.finish();
            if (flag == 5) {
                EXPECT_EQ(result, 3);
                EXPECT_EQ(l.test->getNumTests(), 3);
                EXPECT_NE(l.err.find(")     !!!FAILED TO CONVERGE!!! [PROCEEDING..]\n"), std::string::npos) << l.err;
                EXPECT_EQ(l.err.find("[EXITING..]"), std::string::npos);
                EXPECT_EQ(EnergyConvergenceTest::takeProceededSteps(), 1);
            } else {
                EXPECT_EQ(result, -2);
                EXPECT_NE(l.err.find("!!!FAILED TO CONVERGE!!! [EXITING..]"), std::string::npos);
                EXPECT_EQ(EnergyConvergenceTest::takeProceededSteps(), 0);
            }
        }
}

TEST(ConvergenceTest, MisuseAndDegenerateSystems) {
    {
        SCOPED_TRACE("test before start");
        Linked l(new CTestNormDispIncr(1e-6, 5, 0));
        EXPECT_EQ(l.test->test(), -2);
        l.finish();
        EXPECT_EQ(l.err, "WARNING: CTestNormDisp::test() - start() was never invoked.\n");
    }
    {
        SCOPED_TRACE("no equations: the average is not a number and never converges");
        Linked l(new CTestAverageNormUnbalance(1e300, 2, 0), 0);
        l.test->start();
        EXPECT_EQ(l.test->test(), -1);
        EXPECT_EQ(l.test->test(), -2);
    }
    {
        SCOPED_TRACE("an algorithm without a system");
        CTestEnergyIncr test(1e-6, 5, 0);
        Linear noLinks;
        testing::internal::CaptureStderr();
        EXPECT_EQ(test.setEquiSolnAlgo(noLinks), -1);
        EXPECT_EQ(test.start(), -1);
        EXPECT_EQ(test.test(), -2);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("WARNING: CTestEnergyIncr::setEquiSolnAlgo - no SOE\n"),
                  std::string::npos);
    }
}

// A system of no equations (every DOF held) has no unbalance and no
// increment to average: the reports of every norm test say so where the two
// averages stand, never "nan", and the measures of one entry or more are
// the norms they were. The absolute and relative tests converge at once;
// the average tests, whose measure is 0 / 0, run out of iterations and say
// what they reached in the same words, also in the one line of
// verbose_level = 0.
TEST(ConvergenceTest, ASystemOfNoEquationsIsReportedWithoutAverages) {
    const std::string none = "none (the system has no free unknowns: every DOF is held)";
    struct Case {
        const char* statement;
        std::function<HistoryConvergenceTest*()> make;
        bool converges;
    } cases[] = {
        {"Absolute_Norm_Unbalanced_Force", [] { return new CTestNormUnbalance(1e-9, 2, 0); }, true},
        {"Absolute_Norm_Displacement_Increment", [] { return new CTestNormDispIncr(1e-9, 2, 0); }, true},
        {"Relative_Norm_Unbalanced_Force", [] { return new CTestRelativeNormUnbalance(1e-9, 2, 0, 1e-12); }, true},
        {"Relative_Norm_Displacement_Increment",
         [] { return new CTestRelativeNormDispIncr(1e-9, 2, 0, 1e-12); }, true},
        {"Average_Norm_Unbalanced_Force", [] { return new CTestAverageNormUnbalance(1e300, 2, 0); }, false},
        {"Average_Norm_Displacement_Increment", [] { return new CTestAverageNormDispIncr(1e300, 2, 0); }, false},
    };
    for (const Case& c : cases) {
        for (const bool quiet : {false, true}) {
            SCOPED_TRACE(std::string(c.statement) + (quiet ? " at verbose_level = 0" : ""));
            HistoryConvergenceTest* test = c.make();
            test->setStatement(c.statement, quiet);
            Linked l(test, 0);
            l.test->start();
            int result = l.test->test();
            if (!c.converges) {
                EXPECT_EQ(result, -1);
                result = l.test->test();
            }
            EXPECT_EQ(result, c.converges ? 1 : -2);
            l.finish();
            const std::string all = l.out + l.err;
            EXPECT_EQ(all.find("nan"), std::string::npos) << all;
            if (!quiet || !c.converges) { EXPECT_NE(all.find(none), std::string::npos) << all; }
            if (!quiet) {
                EXPECT_NE(l.out.find("Average  Norm deltaF: " + none + "\n"), std::string::npos) << l.out;
                EXPECT_NE(l.out.find("Average  Norm deltaU: " + none + "\n"), std::string::npos) << l.out;
                EXPECT_NE(l.out.find("Absolute Norm deltaF: 0\n"), std::string::npos) << l.out;
            }
            if (quiet && !c.converges) { EXPECT_NE(l.err.find("reached " + none + ")"), std::string::npos) << l.err; }
        }
    }
    // One equation: the averages are the norms over the square root of 1.
    Linked l(new CTestAverageNormUnbalance(1e-9, 2, 0), 1);
    l.soe.set(0.5, 0.25);
    l.test->start();
    EXPECT_EQ(l.test->test(), -1);
    l.finish();
    EXPECT_NE(l.out.find("Average  Norm deltaF: 0.5\n"), std::string::npos) << l.out;
    EXPECT_NE(l.out.find("Average  Norm deltaU: 0.25\n"), std::string::npos) << l.out;
    EXPECT_EQ(l.out.find(none), std::string::npos) << l.out;
}

TEST(ConvergenceTest, CopiesStartAfresh) {
    Linked l(new CTestRelativeNormDispIncr(0.25, 5, 0, 0.125));
    l.soe.set(1.0, 0.0);
    l.test->start();
    l.step(1.0, 2.0);
    std::unique_ptr<ConvergenceTest> copy(l.test->getCopy(7));
    EXPECT_EQ(copy->getClassTag(), 5);
    EXPECT_EQ(copy->getNumTests(), 0);
    EXPECT_EQ(copy->getMaxNumTests(), 7);
    EXPECT_EQ(copy->getNorms().size(), 7);
    // Linked to the same system: it can begin a step at once.
    EXPECT_EQ(copy->start(), 0);
    l.soe.set(1.0, 0.1);
    EXPECT_EQ(copy->test(), 1);
}

}  // namespace

// ---- algorithms ---------------------------------------------------------------

namespace {

// Logs the calls an algorithm makes: "K<flag>" form tangent, "b" form
// unbalance, "u" update, "o<n>" iteration output.
class RecordingIntegrator : public IncrementalIntegrator {
public:
    RecordingIntegrator() : IncrementalIntegrator(98) {}
    int formTangent(int flag) override {
        log += "K" + std::to_string(flag) + " ";
        return 0;
    }
    int formUnbalance() override {
        log += "b ";
        return failUnbalanceAt-- == 1 ? -1 : 0;
    }
    int update(const Vector&) override {
        log += "u ";
        return failUpdate ? -1 : 0;
    }
    int output_iteration(int n) override {
        log += "o" + std::to_string(n) + " ";
        return 0;
    }
    int formEleTangent(FE_Element*, AssemblyWork&) override { return 0; }
    int formNodTangent(DOF_Group*, AssemblyWork&) override { return 0; }
    int formEleResidual(FE_Element*, AssemblyWork&) override { return 0; }
    int formNodUnbalance(DOF_Group*, AssemblyWork&) override { return 0; }
    void Print(std::ostream&, int) override {}
    int sendSelf(int, Channel&) override { return 0; }
    int receiveSelf(int, Channel&, FEM_ObjectBroker&) override { return 0; }
    std::string log;
    int failUnbalanceAt = 0;  // the n-th formUnbalance call fails
    bool failUpdate = false;  // every update fails
};

// Answers the scripted results, then converges.
class ScriptedTest : public CTestNormUnbalance {
public:
    explicit ScriptedTest(std::vector<int> results) : CTestNormUnbalance(1.0, 10, 0), results(std::move(results)) {}
    int start() override { return 0; }
    int test() override {
        if (next < results.size()) return results[next++];
        return 7;
    }
    std::vector<int> results;
    std::size_t next = 0;
};

struct AlgorithmRun {
    template <class Algo>
    std::string run(int tangentFlag, std::vector<int> script, int* result, bool outputOn = false,
                    int failUnbalanceAt = 0) {
        ScriptedTest test(std::move(script));
        Algo algorithm(test, tangentFlag);
        algorithm.setLinks(model, integrator, soe);
        algorithm.switchOutputIterationOption(outputOn);
        integrator.failUnbalanceAt = failUnbalanceAt;
        testing::internal::CaptureStderr();
        *result = algorithm.solveCurrentStep();
        testing::internal::GetCapturedStderr();
        return integrator.log;
    }
    FixedSOE soe{1};
    AnalysisModel model;
    RecordingIntegrator integrator;
};

}  // namespace

TEST(Algorithms, NewtonReformsTheTangentInEveryIterationAndModifiedNewtonOnce) {
    struct Case {
        const char* name;
        bool modified;
        int flag;
        std::vector<int> script;
        const char* log;
        int result;
    };
    const Case cases[] = {
        {"Newton accepted at once", false, 0, {}, "b K0 u b ", 7},
        {"Newton, two iterations", false, 0, {-1}, "b K0 u b K0 u b ", 7},
        {"Newton with flag 3 uses the initial stiffness", false, 3, {-1}, "b K1 u b K1 u b ", 7},
        {"Newton, the test gives up", false, 0, {-1, -2}, "b K0 u b K0 u b ", -3},
        {"modified Newton, three iterations", true, 3, {-1, -1}, "b K3 u b u b u b ", 7},
        {"modified Newton, the test gives up", true, 0, {-2}, "b K0 u b ", -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AlgorithmRun run;
        int result = 0;
        const std::string log = c.modified ? run.run<ModifiedNewton>(c.flag, c.script, &result)
                                           : run.run<NewtonRaphson>(c.flag, c.script, &result);
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(result, c.result);
    }
}

TEST(Algorithms, IterationOutputIsNumberedAcrossStepsAndIncludesAFailedUnbalance) {
    AlgorithmRun run;
    int result = 0;
    ScriptedTest test({-1});
    NewtonRaphson algorithm(test, 0);
    algorithm.setLinks(run.model, run.integrator, run.soe);
    algorithm.switchOutputIterationOption(true);
    EXPECT_EQ(algorithm.solveCurrentStep(), 7);
    EXPECT_EQ(run.integrator.log, "b K0 u b o1 K0 u b o2 ");
    run.integrator.log.clear();
    run.integrator.failUnbalanceAt = 2;
    testing::internal::CaptureStderr();
    result = algorithm.solveCurrentStep();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, -3);
    EXPECT_EQ(run.integrator.log, "b K0 u b o3 ");
}

TEST(Algorithms, LinearSolvesOnceWithTheCurrentTangentAndNeedsItsLinks) {
    AlgorithmRun run;
    Linear linear;
    EXPECT_EQ(linear.setConvergenceTest(nullptr), 0);
    EXPECT_EQ(linear.getConvergenceTest(), nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(linear.solveCurrentStep(), -5);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "WARNING: define algorithm With_no_convergence_check: the algorithm is not linked to a model\n");
    linear.setLinks(run.model, run.integrator, run.soe);
    EXPECT_EQ(linear.solveCurrentStep(), 0);
    EXPECT_EQ(run.integrator.log, "K0 b u ");
}

// An iteration whose update fails (an element's material refused its strain)
// is said once, by the statement that chose the algorithm, in plain words:
// no class's method is named, and the test and the integrator add nothing.
TEST(Algorithms, AFailedUpdateIsSaidOnceByTheAlgorithmsStatement) {
    struct Case {
        const char* statement;
        std::function<EquiSolnAlgo*(ConvergenceTest&)> make;
    };
    const Case cases[] = {
        {"define algorithm Newton", [](ConvergenceTest& t) { return new NewtonRaphson(t, 0); }},
        {"define algorithm Newton_With_Subincrement",
         [](ConvergenceTest& t) {
             auto* algorithm = new NewtonRaphson(t, 0);
             algorithm->setStatement("define algorithm Newton_With_Subincrement");
             return algorithm;
         }},
        {"define algorithm Modified_Newton", [](ConvergenceTest& t) { return new ModifiedNewton(t, 0); }},
        {"define algorithm NewtonLineSearch",
         [](ConvergenceTest& t) { return new NewtonLineSearch(t, new InitialInterpolatedLineSearch(0.8, 10, 0.1, 10.0, 1)); }},
        {"define algorithm NewtonBisectionLineSearch",
         [](ConvergenceTest& t) { return new NewtonLineSearch(t, new BisectionLineSearch(0.8, 10, 0.1, 10.0, 1)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        ScriptedTest test({-1});
        std::unique_ptr<EquiSolnAlgo> algorithm(c.make(test));
        FixedSOE soe{1};
        AnalysisModel model;
        RecordingIntegrator integrator;
        integrator.failUpdate = true;
        algorithm->setLinks(model, integrator, soe);
        ConsoleCapture console;
        const int result = algorithm->solveCurrentStep();
        console.finish();
        EXPECT_EQ(result, -4);
        const std::string said = console.out + console.err;
        EXPECT_EQ(said, std::string("WARNING: ") + c.statement +
                            ": the elements could not be updated to this iteration's solution\n");
    }
    // BFGS's first update comes after its first test: the step is not
    // accepted at once.
    ScriptedTest test({-1, -1});
    BFGS bfgs(test);
    FixedSOE soe{1};
    AnalysisModel model;
    RecordingIntegrator integrator;
    integrator.failUpdate = true;
    bfgs.setLinks(model, integrator, soe);
    ConsoleCapture console;
    EXPECT_EQ(bfgs.solveCurrentStep(), -4);
    console.finish();
    EXPECT_EQ(console.out + console.err,
              "WARNING: define algorithm BFGS: the elements could not be updated to this iteration's solution\n");
}
