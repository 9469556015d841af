#ifndef VESK_ANALYSIS_NEWTONLINESEARCH_H
#define VESK_ANALYSIS_NEWTONLINESEARCH_H

#include <iosfwd>

#include "analysis/EquiSolnAlgo.h"
#include "numerics/MovableObject.h"
#include "numerics/Vector.h"

class LinearSOE;
class IncrementalIntegrator;

// A one-dimensional search for the factor eta that scales a Newton increment
// dU, on s(eta) = -(dU . R(eta)) with R the residual at eta times dU. On entry
// the full increment (eta = 1) is applied and its residual formed; on return
// the nodes stand at the chosen eta, the right-hand side holds the residual
// there and the system's solution vector holds eta times dU. A move that the
// integrator refuses is undone (the nodes go back to the last accepted eta)
// and the search fails: -1 when update failed, -2 when formUnbalance failed
// (the algorithm says so, naming the search's statement).
class LineSearch : public MovableObject {
public:
    LineSearch(int classTag, const char* statement, double tolerance, int maxIter, double minEta, double maxEta,
               int printFlag);
    ~LineSearch() override = default;

    // Sizes the work vectors to the system's solution vector.
    int newStep(LinearSOE& theSOE);
    int search(double s0, double s1, LinearSOE& theSOE, IncrementalIntegrator& theIntegrator);
    virtual void Print(std::ostream& s, int flag = 0) = 0;
    int sendSelf(int, Channel&) override { return 0; }
    int receiveSelf(int, Channel&, FEM_ObjectBroker&) override { return 0; }
    // The statement that chooses Newton's method with this search ("define
    // algorithm NewtonBisectionLineSearch"), or the search's own words where
    // no statement makes it.
    const char* getStatement() const { return statement; }
    // The least secant work dU . (R_after - R_before) of the last search's
    // moves (negative where the model's resisting forces fell along one of
    // them; 0 where none did).
    double steepestFall() const { return fell; }

protected:
    // One search from the state set up by search(); 0 or the failed move's
    // code.
    virtual int run() = 0;
    // Moves the nodes from the applied eta to eta; s and r of the new place.
    int moveTo(double eta);
    // The solution vector becomes the applied eta times dU.
    void finish();
    // An interpolated eta kept within [minEta, maxEta], or 1.0 when the
    // ratio of the latest trial has grown beyond r0.
    double bounded(double value, double r) const;
    bool printing() const { return printFlag == 0; }
    // "<label><j> , eta(j) : <eta> , Ratio |sj/s0| = <r>".
    void printTrial(const char* label, int j, double eta) const;

    const char* statement;
    double tolerance;
    int maxIter;
    double minEta, maxEta;
    int printFlag;

    // State of the running search.
    double s0 = 0.0, s1 = 0.0, r0 = 0.0;
    double applied = 1.0;  // eta at which the nodes stand
    double s = 0.0, r = 0.0;  // s and ratio at the applied eta

private:
    Vector work;
    Vector dU;
    double fell = 0.0;
    LinearSOE* soe = nullptr;
    IncrementalIntegrator* integrator = nullptr;
};

// Interpolation between eta = 0 and the latest trial.
class InitialInterpolatedLineSearch : public LineSearch {
public:
    static const int classTag;

    InitialInterpolatedLineSearch(double tolerance, int maxIter, double minEta, double maxEta, int printFlag);
    void Print(std::ostream& s, int flag = 0) override;

protected:
    int run() override;
};

// Bracketing of a change of sign of s, then halving (bisection) or
// interpolation between the ends (regula falsi) of the bracket.
class BracketingLineSearch : public LineSearch {
protected:
    using LineSearch::LineSearch;
    // Grows eta fourfold from 1 until s changes sign or eta reaches the
    // maximum. 1 when a trial met the tolerance (search finished), 0 with a
    // bracket, 2 without one (the nodes are back at eta = 1), negative when a
    // move failed.
    int bracket(bool printTrials);
    // Narrows the bracket: halving or interpolation.
    int narrow(bool halving, const char* label);
    double etaU = 1.0, sU = 0.0;
};

class BisectionLineSearch : public BracketingLineSearch {
public:
    static const int classTag;

    BisectionLineSearch(double tolerance, int maxIter, double minEta, double maxEta, int printFlag);
    void Print(std::ostream& s, int flag = 0) override;

protected:
    int run() override;
};

class RegulaFalsiLineSearch : public BracketingLineSearch {
public:
    static const int classTag;

    RegulaFalsiLineSearch(double tolerance, int maxIter, double minEta, double maxEta, int printFlag);
    void Print(std::ostream& s, int flag = 0) override;

protected:
    int run() override;
};

// Interpolation through the last two trials.
class SecantLineSearch : public LineSearch {
public:
    static const int classTag;

    SecantLineSearch(double tolerance, int maxIter, double minEta, double maxEta, int printFlag);
    void Print(std::ostream& s, int flag = 0) override;

protected:
    int run() override;
};

// Newton-Raphson whose increments are scaled by a line search in the
// iterations that a copy of the convergence test (at most 10 iterations)
// does not accept at once. A line-search move that fails fails the step.
class NewtonLineSearch : public IteratingAlgo {
public:
    static const int classTag;

    NewtonLineSearch();
    NewtonLineSearch(ConvergenceTest& theTest, LineSearch* theSearch);
    ~NewtonLineSearch() override;
    NewtonLineSearch(const NewtonLineSearch&) = delete;
    NewtonLineSearch& operator=(const NewtonLineSearch&) = delete;

    int solveCurrentStep() override;
    int setConvergenceTest(ConvergenceTest* theTest) override;
    void Print(std::ostream& s, int flag = 0) override;
    // The record: an ID of 1, the class tag of the line search (0 without
    // one), then the line search's own record.
    void record(RecordIO& r) override;

    LineSearch* getLineSearch() const { return theLineSearch; }

protected:
    const char* classStatement() const override {
        return theLineSearch != nullptr ? theLineSearch->getStatement() : "define algorithm NewtonLineSearch";
    }

private:
    ConvergenceTest* testCopy = nullptr;
    LineSearch* theLineSearch = nullptr;
};

#endif
