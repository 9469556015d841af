#ifndef VESK_ANALYSIS_EQUISOLNALGO_H
#define VESK_ANALYSIS_EQUISOLNALGO_H

#include <algorithm>
#include <cmath>
#include <iosfwd>
#include <string>
#include <utility>

#include "domain/RecordIO.h"
#include "numerics/MovableObject.h"

class AnalysisModel;
class IncrementalIntegrator;
class Vector;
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

protected:
    // A step's iterations begin: the work of their increments is held to
    // the largest of the step's so far.
    void startSecants() {
        stepWork = 0.0;
        firstTangentWork = 0.0;
    }
    // Notes the secant work dU . (R_after - R_before) of an iteration,
    // from the work of its increment against the unbalance before it and
    // after it (unbalances under one load: B = F - R). A change below a
    // round-off of the step's largest work (that of iterations whose
    // unbalance is down to what the forces are computed to) tells nothing.
    void noteSecantWork(double before, double after) {
        stepWork = std::max({stepWork, std::fabs(before), std::fabs(after)});
        if (before - after < -std::max(1e-8 * (std::fabs(before) + std::fabs(after)), 1e-10 * stepWork))
            ++fallingSecants;
    }
    // Notes the work dU . B of an increment dU that solved K dU = B with the
    // tangent K (after noteSecantWork of the same increment).
    void noteTangentWork(double work) {
        if (firstTangentWork == 0.0)
            firstTangentWork = work;
        else if (firstTangentWork > 0.0 && work < -1e-10 * stepWork)
            ++indefiniteTangents;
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
