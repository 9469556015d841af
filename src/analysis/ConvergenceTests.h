#ifndef VESK_ANALYSIS_CONVERGENCETESTS_H
#define VESK_ANALYSIS_CONVERGENCETESTS_H

#include <iosfwd>
#include <string>
#include <utility>

#include "analysis/ConvergenceTest.h"
#include "analysis/IncrementalIntegrator.h"
#include "domain/RecordIO.h"
#include "numerics/Vector.h"

class LinearSOE;

// State shared by every concrete test: the system it reads (B is the
// unbalance of the iteration, X the last displacement increment), the
// tolerance, the iteration counter and the history of tested values.
class HistoryConvergenceTest : public Recorded<HistoryConvergenceTest, ConvergenceTest> {
public:
    int setEquiSolnAlgo(EquiSolnAlgo& theAlgo) override;
    int testBeforeFirstIncrement() override {
        failureUnsaid = true;
        const int result = test();
        failureUnsaid = false;
        return result;
    }
    int getNumTests() override { return numTests; }
    int getMaxNumTests() override { return maxNumTests; }
    double getRatioNumToMax() override { return static_cast<double>(numTests) / maxNumTests; }
    const Vector& getNorms() override { return normHistory; }
    void setTolerance(double newTol) { tolerance = newTol; }
    double getTolerance() const { return tolerance; }
    int getPrintFlag() const { return printFlag; }

    // The restart record: the class's settings, recordSettings, under the
    // messages that name the class.
    void record(RecordIO& r);
    // The statement that made the test ("Norm_Unbalance"), which its reports
    // name; quietAtZero: a statement given verbose_level, whose level 0
    // reports no iteration but a failure (the forms without it report
    // every iteration).
    void setStatement(std::string name, bool quietAtZero) {
        statement = std::move(name);
        quietAtLevelZero = quietAtZero;
    }
    std::string statementName() const;

protected:
    HistoryConvergenceTest(int classTag, const char* name, double tol, int maxIter, int flag);
    // The system and the counter of a test that has begun a step, or a
    // warning and false.
    bool ready(const char* operation);
    // Iteration and failure report header: "\t [iteration    n/max  ]",
    // spacing, "Convergence Test: <statement> (tol: <tolerance>".
    void writeHeader(std::ostream& s, const char* spacing) const;
    void linkCopy(HistoryConvergenceTest& copy) const {
        copy.soe = soe;
        copy.integrator = integrator;
        copy.statement = statement;
        copy.quietAtLevelZero = quietAtLevelZero;
    }
    // What the step's predictor took (IncrementalIntegrator::stepPrediction).
    IncrementalIntegrator::Prediction prediction() const {
        return integrator != nullptr ? integrator->stepPrediction() : IncrementalIntegrator::Prediction{};
    }
    // The items of the record.
    virtual void recordSettings(RecordIO& r) = 0;
    // Records the norm of test n (1-based) in the history. The history holds
    // maxNumTests entries up to a length that any real step stays within;
    // past it (a limit of 2^31 iterations meaning "no limit") it grows with
    // the iterations a step really takes instead of being allocated at once.
    void record(int n, double norm);
    static int historyLength(int maxIter);
    static constexpr int kHistoryAtOnce = 1 << 16;
    // The reference a relative test divides by in a step. A step that starts
    // in equilibrium (its loads and driven DOFs unchanged) has a first
    // unbalance and increment of round-off alone, and a ratio of round-off to
    // round-off never falls: such a step, whose own reference is below
    // `roundOff` of the last step's, is measured against the last step's.
    // The last step's references live with the model, so that a new stage's
    // test finds them: 0 the unbalance, 1 the increment, 2 the energy.
    double& lastStepReference(int which);
    static double stepReference(double ofThisStep, double& ofLastStep, double roundOff) {
        if (ofLastStep > 0.0 && ofThisStep < roundOff * ofLastStep) return ofLastStep;
        ofLastStep = ofThisStep;
        return ofThisStep;
    }

    const char* name;
    std::string statement;
    bool quietAtLevelZero = false;
    // Set while a test before the first increment runs: a failure there is
    // not reported (testBeforeFirstIncrement).
    bool failureUnsaid = false;
    LinearSOE* soe = nullptr;
    IncrementalIntegrator* integrator = nullptr;
    double tolerance;
    int maxNumTests;
    int numTests = 0;
    int printFlag;
    Vector normHistory;
    // Where the test has no model (a system alone).
    double ownReferences[3] = {0.0, 0.0, 0.0};
};

// The norm family: every iteration reports six norms of B and X and the step
// converges on one of them (or, for the relative tests, also when the
// absolute norm falls below an absolute tolerance).
class NormConvergenceTest : public HistoryConvergenceTest {
public:
    enum class Measure { AbsUnbalance, AbsDispIncr, AvgUnbalance, AvgDispIncr, RelUnbalance, RelDispIncr };

    int start() override;
    int test() override;
    void recordSettings(RecordIO& r) override;

protected:
    NormConvergenceTest(int classTag, Measure measure, double tol, int maxIter, int flag, double absTol);
    // The six norms; the two averages of a system of no equations (every
    // DOF held), which average nothing, are said to be none.
    void writeNorms(std::ostream& s, const double norms[6], bool noEquations) const;

    Measure measure;
    double absTolerance;
    double refNormB = 0.0;
    double refNormX = 0.0;
};

// One class per measure, each with a class tag of its own (set where the
// classes register).
template <NormConvergenceTest::Measure M>
class NormTest : public NormConvergenceTest {
public:
    static const int classTag;

    NormTest() : NormConvergenceTest(classTag, M, 0.0, 0, 0, 0.0) {}
    NormTest(double tol, int maxIter, int flag, double absTol = 0.0)
        : NormConvergenceTest(classTag, M, tol, maxIter, flag, absTol) {}

    ConvergenceTest* getCopy(int n) override {
        auto* copy = new NormTest(tolerance, n, printFlag, absTolerance);
        linkCopy(*copy);
        return copy;
    }
};

using CTestNormUnbalance = NormTest<NormConvergenceTest::Measure::AbsUnbalance>;
using CTestNormDispIncr = NormTest<NormConvergenceTest::Measure::AbsDispIncr>;
using CTestRelativeNormUnbalance = NormTest<NormConvergenceTest::Measure::RelUnbalance>;
using CTestRelativeNormDispIncr = NormTest<NormConvergenceTest::Measure::RelDispIncr>;
using CTestAverageNormUnbalance = NormTest<NormConvergenceTest::Measure::AvgUnbalance>;
using CTestAverageNormDispIncr = NormTest<NormConvergenceTest::Measure::AvgDispIncr>;
template <> const int CTestNormUnbalance::classTag;
template <> const int CTestNormDispIncr::classTag;
template <> const int CTestRelativeNormUnbalance::classTag;
template <> const int CTestRelativeNormDispIncr::classTag;
template <> const int CTestAverageNormUnbalance::classTag;
template <> const int CTestAverageNormDispIncr::classTag;

// The energy family: the energy increment |X.B|/2, absolute or relative to the
// step's first iteration, with reports chosen by the print flag.
class EnergyConvergenceTest : public HistoryConvergenceTest {
public:
    // Print flag 5: a step that runs out of iterations is reported as
    // proceeding and counts as converged (the user's deliberate choice).
    // How many steps were accepted so, since the count was last taken.
    static int takeProceededSteps();

    int start() override;
    int test() override;
    void recordSettings(RecordIO& r) override;

protected:
    EnergyConvergenceTest(int classTag, bool relative, double tol, int maxIter, int flag);
    void writeReport(std::ostream& s, const char* prefix, const char* ending, double value, double normX,
                     double normB) const;

    bool relative;
    double refEnergy = 0.0;
};

// The absolute and the relative test, each with a class tag of its own.
template <bool Relative>
class EnergyTest : public EnergyConvergenceTest {
public:
    static const int classTag;

    EnergyTest() : EnergyConvergenceTest(classTag, Relative, 0.0, 0, 0) {}
    EnergyTest(double tol, int maxIter, int flag) : EnergyConvergenceTest(classTag, Relative, tol, maxIter, flag) {}

    ConvergenceTest* getCopy(int n) override {
        auto* copy = new EnergyTest(tolerance, n, printFlag);
        linkCopy(*copy);
        return copy;
    }
};

using CTestEnergyIncr = EnergyTest<false>;
using CTestRelativeEnergyIncr = EnergyTest<true>;
template <> const int CTestEnergyIncr::classTag;
template <> const int CTestRelativeEnergyIncr::classTag;

#endif
