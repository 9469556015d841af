#ifndef VESK_ANALYSIS_EQUISOLNALGO_H
#define VESK_ANALYSIS_EQUISOLNALGO_H

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <iosfwd>
#include <string>
#include <utility>

#include "domain/RecordIO.h"
#include "numerics/MovableObject.h"
#include "numerics/Vector.h"

class AnalysisModel;
class IncrementalIntegrator;
class LinearSOE;
class ConvergenceTest;

// Where soe's last factorisation found no memory for its factor: says so
// once, naming the limit to raise, and refuses the step (step_refusal), which
// a smaller step or more iterations would not mend: they need the same
// factor. Whether it did.
bool refuseStepWithoutMemory(const LinearSOE& soe);

class SolutionAlgorithm : public MovableObject {
public:
    explicit SolutionAlgorithm(int classTag) : MovableObject(classTag) {}
    ~SolutionAlgorithm() override = default;
    virtual int domainChanged() { return 0; }
};

// An equilibrium algorithm solves one step: the integrator assembles tangent
// and unbalance, the system is solved and the solution goes back to the
// integrator as an increment, until the convergence test accepts the state.
// Results: the test's non-negative result (0 for Linear) on success;
// -1 formTangent failed, -2 formUnbalance, -3 solve / test start / test,
// -4 update, -5 links or test missing.
class EquiSolnAlgo : public SolutionAlgorithm {
public:
    explicit EquiSolnAlgo(int classTag) : SolutionAlgorithm(classTag) {}
    ~EquiSolnAlgo() override = default;

    virtual void setLinks(AnalysisModel& model, IncrementalIntegrator& integrator, LinearSOE& soe) {
        theModel = &model;
        theIntegrator = &integrator;
        theSOE = &soe;
    }
    virtual void setLinks(AnalysisModel& model, IncrementalIntegrator& integrator,
                          IncrementalIntegrator& adjointIntegrator, LinearSOE& soe) {
        theModel = &model;
        theIntegrator = &integrator;
        theAdjointIntegrator = &adjointIntegrator;
        theSOE = &soe;
    }

    virtual int solveCurrentStep() = 0;
    virtual int setConvergenceTest(ConvergenceTest* theTest) = 0;
    virtual ConvergenceTest* getConvergenceTest() = 0;
    virtual void switchOutputIterationOption(bool on) = 0;
    virtual int solveLastAdjointStep() { return 0; }
    virtual int solveMiddleAdjointStep() { return 0; }
    virtual int solveFirstAdjointStep() { return 0; }
    virtual void Print(std::ostream& s, int flag = 0) = 0;

    AnalysisModel* getAnalysisModelPtr() const { return theModel; }
    IncrementalIntegrator* getIncrementalIntegratorPtr() const { return theIntegrator; }
    IncrementalIntegrator* getAdjointIncrementalIntegratorPtr() const { return theAdjointIntegrator; }
    LinearSOE* getLinearSOEptr() const { return theSOE; }

    // Iterations so far along whose increment dU the model's resisting
    // forces fell: dU . (R_after - R_before) < 0, the secant stiffness along
    // dU negative, as past a peak of the model's path (a material softening,
    // a structure snapping through), or along a move of a line search. It
    // tells that of an algorithm that forms no tangent in its iterations
    // (modified Newton, BFGS), of a tangent whose definiteness tells nothing
    // (an unsymmetric one), and of a line search that moves past the states
    // whose tangent would. One dot product of the increment and the
    // unbalance before and after it.
    long getNumFallingSecants() const { return fallingSecants; }
    // Iterations so far whose increment dU = K^-1 B did work against its
    // unbalance of the other sign than the step's first did: dU . K dU < 0,
    // the tangent K (or its symmetric part, where it is not symmetric, whose
    // factorisation tells nothing of its definiteness) no longer positive
    // definite along dU, where it was at the step's first iteration.
    long getNumIndefiniteTangents() const { return indefiniteTangents; }

    // The same signs, counted only where they were seen at states of the
    // model's path (watchPathState, below): a tangent formed at such a state that
    // lost the definiteness of the run's first (its factorisation's signs,
    // LinearSOESolver::lastPastReference), an increment between two such
    // states along which the forces fell, and an increment that did work
    // against its unbalance from such a state. Seen at states off the path
    // (an iteration far out, where an increment overshot), they tell of
    // those states alone.
    long getNumPathTangentsPast() const { return pathTangentsPast; }
    long getNumPathFallingSecants() const { return pathFallingSecants; }
    long getNumPathIndefiniteTangents() const { return pathIndefiniteTangents; }
    // Whether the state the last iteration reached is one of the path.
    bool lastStateOnPath() const { return stateOnPath; }
    // Called at each state an iteration reaches, once the path watch has
    // read it (watchPathState); none by default.
    void onEachState(std::function<void()> seen) { stateSeen = std::move(seen); }
    // What the iterations of the step being solved (or the last one) did,
    // for the account of a step that failed.
    struct StepIterations {
        // The increments taken, and the work of the first against the
        // step's first unbalance, dU . B0 = B0 . K^-1 B0 with the tangent
        // of the step's start: the model's flexibility there along its load
        // increment.
        int increments = 0;
        double firstWork = 0.0;
        // The norm of the step's first unbalance (its load increment) and
        // the least norm of the unbalance at a state the iterations reached.
        double startUnbalance = 0.0, leastUnbalance = 0.0;
        // The unbalance at the first state reached, along the step's load
        // increment, in units of that increment: -1 where the model there
        // carries one load increment more than the step asks for (the
        // increment overshot it), 0 where it balances the step's load, 1
        // where it carries no more than at the step's start.
        double firstAlong = 0.0;
        // The first tangent formed at a state of the path that lost the run's
        // first's definiteness: the unbalance at that state, and the work
        // dU . B of the increment the tangent solved for it (dU . K dU).
        bool lostOnPath = false;
        Vector lostUnbalance;
        double lostWork = 0.0;
        // The last tangent formed at a state of the path, whatever its
        // definiteness (a zero stiffness but for round-off comes out of
        // either sign): the unbalance there and the work of its increment.
        bool pathTangent = false;
        Vector pathUnbalance;
        double pathWork = 0.0;
        // The wall time from the first increment applied to the last: that
        // of the iterations past the first (which formed the step's first
        // tangent, where the algorithm keeps one), increments - 1 of them.
        std::chrono::steady_clock::time_point firstIncrementAt{};
        double laterSeconds = 0.0;
        // The time one iteration past the first took, on average (0: not
        // known, fewer than two increments).
        double laterPace() const { return increments >= 2 ? laterSeconds / (increments - 1) : 0.0; }
    };
    const StepIterations& stepIterations() const { return iterations; }
    // The load factors the step goes from and to, which bound the states of
    // the path the watch takes: a state that balances a load of the pattern
    // far beyond the step's (more than twice the load asked, of either
    // sign) is no state of the path the step follows. Unbounded until
    // given.
    void watchLoadFactors(double from, double to) {
        const double increment = std::fabs(to - from);
        pathSpan = increment > 0.0 ? 2.0 * std::fabs(to) / increment + 1.0 : 0.0;
    }
    // The unbalance of the step's start, its load increment (what the
    // state it starts from leaves unbalanced is at most the test's
    // tolerance), held while the step is solved; empty before a step.
    const Vector& stepLoad() const { return pathLoad; }

protected:
    // A step's iterations begin: the work of their increments is held to
    // the largest of the step's so far.
    void startSecants() {
        stepWork = 0.0;
        firstTangentWork = 0.0;
    }
    // A state of the model's path is one where the model balances a load
    // of the step's own pattern: its unbalance is, but for ten of the
    // step's load increments (offPathIncrements), a multiple of that
    // increment (the model there carries the load factor that multiple
    // leaves of the step's), and the model there carries at most one load
    // increment more than the step asks for and no more than the load
    // asked of the other sign (watchLoadFactors). The step's start, a
    // converged state, is one. watchPathStart takes the system's unbalance
    // at the step's start (after its first formUnbalance), watchPathState
    // the unbalance at each state an iteration reaches (after its
    // formUnbalance; again: a state that takes the place of the one the
    // same iteration reached first, a line search's move along its
    // increment), and watchPathTangent follows each solve: where the system
    // factorised a tangent formed at a state of the path, whether that
    // tangent lost the run's first's definiteness. A state whose unbalance
    // could not be formed is none of the path (leavePath). A few dot
    // products an iteration.
    void watchPathStart();
    void watchPathState(bool again = false);
    void watchPathTangent();
    // The next solve watched uses factors kept from before the step, of
    // the tangent at the state it starts from: a fresh tangent there.
    void watchKeptTangent() { keptTangentWatched = true; }
    // Notes an increment the iterations applied, and its work against the
    // unbalance it was solved for (StepIterations).
    void noteIncrement(double work);
    void leavePath() {
        previousOnPath = stateOnPath;
        stateOnPath = false;
    }
    // Notes the secant work dU . (R_after - R_before) of an iteration,
    // from the work of its increment against the unbalance before it and
    // after it (unbalances under one load: B = F - R). A change below a
    // round-off of the step's largest work (that of iterations whose
    // unbalance is down to what the forces are computed to) tells nothing.
    void noteSecantWork(double before, double after) {
        stepWork = std::max({stepWork, std::fabs(before), std::fabs(after)});
        if (before - after < -std::max(1e-8 * (std::fabs(before) + std::fabs(after)), 1e-10 * stepWork)) {
            ++fallingSecants;
            if (previousOnPath && stateOnPath) ++pathFallingSecants;
        }
    }
    // Notes the work dU . B of an increment dU that solved K dU = B with the
    // tangent K (after noteSecantWork of the same increment).
    void noteTangentWork(double work) {
        if (firstTangentWork == 0.0)
            firstTangentWork = work;
        else if (firstTangentWork > 0.0 && work < -1e-10 * stepWork) {
            ++indefiniteTangents;
            if (previousOnPath) ++pathIndefiniteTangents;
        }
    }

    // The phases of an iteration under their named timers ("SOE_Form_K",
    // "SOE_Form_b", "SOE_Solve", "SOE_Update"), each with the result of the
    // call; a failing phase adds nothing to its timer.
    int formTangentTimed(int flag);
    int formUnbalanceTimed();
    int solveTimed();
    int updateTimed(const Vector& x);

private:
    AnalysisModel* theModel = nullptr;
    IncrementalIntegrator* theIntegrator = nullptr;
    IncrementalIntegrator* theAdjointIntegrator = nullptr;
    LinearSOE* theSOE = nullptr;
    long fallingSecants = 0;
    double stepWork = 0.0;
    long indefiniteTangents = 0;
    double firstTangentWork = 0.0;
    // The path watch: the step's load increment and its norm, whether the
    // state reached last and the one before it are states of the path, the
    // counts of what was seen there, and the system's factorisations when
    // the last solve was watched.
    Vector pathLoad;
    double pathLoadNorm = 0.0;
    bool stateOnPath = true, previousOnPath = true;
    long pathTangentsPast = 0, pathFallingSecants = 0, pathIndefiniteTangents = 0;
    long factorisationsWatched = 0;
    // The first solve of the step uses factors kept from before it (see
    // NewtonRaphson::keepStartTangent): watched as a fresh tangent.
    bool keptTangentWatched = false;
    double pathSpan = 0.0;
    StepIterations iterations;
    std::function<void()> stateSeen;
};

// One solve per step, no convergence test.
class Linear : public EquiSolnAlgo {
public:
    static const int classTag;

    Linear() : EquiSolnAlgo(classTag) {}
    int solveCurrentStep() override;
    // The norm of the last step's unbalance before its solve.
    double unbalanceSolved() const { return solved; }
    int setConvergenceTest(ConvergenceTest*) override { return 0; }
    ConvergenceTest* getConvergenceTest() override { return nullptr; }
    void switchOutputIterationOption(bool) override {}
    int solveLastAdjointStep() override;
    int solveMiddleAdjointStep() override;
    int solveFirstAdjointStep() override;
    void Print(std::ostream& s, int flag = 0) override;
    int sendSelf(int, Channel&) override { return 0; }
    int receiveSelf(int, Channel&, FEM_ObjectBroker&) override { return 0; }

private:
    enum class AdjointStep { Last, Middle, First };
    int solveAdjointStep(AdjointStep which);
    double solved = 0.0;
};

// Common state of the iterating algorithms: the test (not owned), the tangent
// flag given to formTangent and the output of the iterations of a failing
// step (numbered on across steps while switched on).
class IteratingAlgo : public Recorded<IteratingAlgo, EquiSolnAlgo> {
public:
    int setConvergenceTest(ConvergenceTest* test) override {
        theTest = test;
        return 0;
    }
    ConvergenceTest* getConvergenceTest() override { return theTest; }
    void switchOutputIterationOption(bool on) override { outputIterations = on; }
    int getTangentFlag() const { return tangentFlag; }
    // The restart record: an ID of 1, the tangent flag.
    virtual void record(RecordIO& r);
    // The statement that chose the algorithm ("define algorithm Newton"),
    // which its messages name; a statement that makes it under a name of its
    // own (Newton_With_Subincrement) sets it.
    void setStatement(std::string text) { statement = std::move(text); }

protected:
    IteratingAlgo(int classTag, ConvergenceTest* test, int tangentFlag)
        : Recorded(classTag), theTest(test), tangentFlag(tangentFlag) {}
    void outputIteration();
    // False, after a message on messages naming the algorithm, when the
    // model, the integrator or the system is not linked or no convergence
    // test is set.
    bool readyToSolve(std::ostream& messages) const;
    // What a step returns once the test ended its iterations with result:
    // -3 when the test failed (-2: it said why, running out of iterations
    // or not started), otherwise result.
    static int stepResult(int result);
    // "WARNING: define algorithm Newton: " what, a line on messages.
    void reportFailure(std::ostream& messages, const char* what) const;
    // A solve that failed, said unless the system holds the equation it is
    // singular at: the analysis names that equation's node and DOF.
    void reportSolveFailure(std::ostream& messages) const;
    // The statement of the algorithm's class, where none was set.
    virtual const char* classStatement() const = 0;

    // What failed, in the words of the failure lines.
    static constexpr const char* kUnbalanceFailed = "the unbalanced forces could not be formed";
    static constexpr const char* kTangentFailed = "the stiffness could not be formed";
    static constexpr const char* kUpdateFailed = "the elements could not be updated to this iteration's solution";
    static constexpr const char* kTestNotStarted = "the convergence test could not start";

    ConvergenceTest* theTest;
    int tangentFlag;
    int outputCounter = 0;
    bool outputIterations = false;
    std::string statement;
};

// A new tangent in every iteration.
class NewtonRaphson : public IteratingAlgo {
public:
    static const int classTag;

    explicit NewtonRaphson(int tangentFlag = 0) : IteratingAlgo(classTag, nullptr, tangentFlag) {}
    NewtonRaphson(ConvergenceTest& test, int tangentFlag = 0) : IteratingAlgo(classTag, &test, tangentFlag) {}
    int solveCurrentStep() override;
    // The system holds, factorised, the current tangent at the state the
    // next step starts from (its caller formed and solved it there, and
    // changed nothing since but the load): that step's first iteration
    // solves with those factors in place of forming and factorising the
    // same matrix again. Once; a step of an initial tangent forms its own.
    void keepStartTangent() { startTangentKept = true; }

private:
    bool startTangentKept = false;

public:
    void Print(std::ostream& s, int flag = 0) override;

protected:
    const char* classStatement() const override { return "define algorithm Newton"; }
};

// One tangent per step.
class ModifiedNewton : public IteratingAlgo {
public:
    static const int classTag;

    explicit ModifiedNewton(int tangentFlag = 0) : IteratingAlgo(classTag, nullptr, tangentFlag) {}
    ModifiedNewton(ConvergenceTest& test, int tangentFlag = 0) : IteratingAlgo(classTag, &test, tangentFlag) {}
    int solveCurrentStep() override;
    void Print(std::ostream& s, int flag = 0) override;

protected:
    const char* classStatement() const override { return "define algorithm Modified_Newton"; }
};

#endif
