#ifndef VESK_ANALYSIS_TRANSIENTANALYSIS_H
#define VESK_ANALYSIS_TRANSIENTANALYSIS_H

#include "analysis/StaticAnalysis.h"
#include "analysis/TransientIntegrators.h"

class TransientIntegrator;
class EigenSOE;

// Root of the drivers that advance the model in time.
class TransientAnalysis : public Analysis {
public:
    explicit TransientAnalysis(Domain& theDomain) : Analysis(theDomain) {}
    ~TransientAnalysis() override = default;
};

// How far the model is out of balance at the start of a run: the largest
// |F - C v - R| at a DOF that carries mass, the node and DOF (0-based) where
// it is, and the size of the forces that meet at such a DOF (the largest sum
// of the magnitudes of the element forces and nodal loads there), which the
// unbalance is judged against, and the least unbalance that is not round-off
// of the model's forces (ForceScales: where every force at the DOF is itself
// round-off, as a corotational beam's at rest, the unbalance is one of them
// and no scale of its own). No DOF carries mass: node -1.
struct StartUnbalance {
    double largest = 0.0;
    double scale = 0.0;
    double roundOff = 0.0;
    int node = -1;
    int dof = -1;
};

// Runs a transient analysis of a number of time steps of one size with a
// transient integrator, and the eigen analysis of the same model.
// Results of analyze: 0 when every step was done, -1 when rebuilding the DOF
// mapping failed, -2 when a step's set-up failed, -3 when a step did not
// converge (the domain is back at its last converged state and a restart
// file of it is written), -4 when a step's output failed. A failing step is
// split into two half steps while sub-stepping is on and the half step
// exceeds the minimum sub-step size; a failure inside a split ends the run
// with its code.
class DirectIntegrationAnalysis : public TransientAnalysis {
public:
    DirectIntegrationAnalysis(Domain& theDomain, ConstraintHandler& theHandler, DOF_Numberer& theNumberer,
                              AnalysisModel& theModel, EquiSolnAlgo& theSolnAlgo, LinearSOE& theSOE,
                              TransientIntegrator& theIntegrator, ConvergenceTest* theTest = nullptr);
    ~DirectIntegrationAnalysis() override = default;
    DirectIntegrationAnalysis(const DirectIntegrationAnalysis&) = delete;
    DirectIntegrationAnalysis& operator=(const DirectIntegrationAnalysis&) = delete;

    int analyze(int numSteps, double dT);
    // The quieter loop of the solid-fluid coupling.
    int analyzeSFI(int numSteps, double dT);
    // Stiffness and mass into the eigen system, K phi = lambda M phi for
    // numModes modes; modes go to the nodes, eigenvalues to the domain.
    // 0, -1 without an eigen system or when the rebuild fails, -4 when the
    // assembly or the eigen solution fails.
    int eigen(int numModes);
    int domainChanged() override;
    // Before the run (the DOF mapping brought up to date first): the
    // unbalance of the model at its committed state and at rest under the
    // loads of the patterns held from earlier stages alone; the loads of the
    // time are applied again afterwards. -1 when the mapping fails.
    int measureHeldUnbalance(StartUnbalance& unbalance);
    // Before the run (the DOF mapping brought up to date first): the run
    // starts from its equation of motion at the domain's time, M a0 =
    // F(t0) - C v0 - R(u0), in the form a first step of dT can follow
    // (DirectIntegrator::startAtAccelerations: exactly where every DOF
    // carries mass, with the massless DOFs that carry no damping brought
    // into balance and condensed out, through the step's tangent where the
    // others are tied to those with mass), so that a model at rest in balance stays at
    // rest and one that its loads put out of balance at the start starts as
    // its scheme assumes; a stochastic run too, from the values its force
    // paths have at the start. With `defect`, the run goes on from the
    // state an earlier transient run left, whose end measureRunEnd gave
    // (empty where that is not known: a restart file written at a failed
    // step, or by an earlier build that kept it for no scheme but
    // Hilber-Hughes-Taylor's): only
    // what changed in the equation of motion since then changes the
    // accelerations, a0 = a_c + S^-1 (F(t0) - C v0 - R(u0) - (M a_c -
    // defect)), S the system of the start's form and a_c the committed
    // accelerations, so that where nothing changed the run goes on at the
    // accelerations the earlier one ended with, whatever its scheme left
    // of the equation of motion (Hilber-Hughes-Taylor's weighted forces).
    // -1 when the mapping fails, -2 when a0 cannot be solved.
    int startFromEquilibrium(double dT, const NodeValues* defect = nullptr);
    // After a run, at its committed state and the loads of its time: by
    // node, the part of the inertia forces M a_c that the plain equation of
    // motion does not give, M a_c - (F - C v - R) (what the iterations left
    // for Newmark's rule and TR-BDF2, the scheme's weighting for
    // Hilber-Hughes-Taylor). -1 when the mapping fails.
    int measureRunEnd(NodeValues& defect);

    // Before a stochastic run (the mapping brought up to date first, the
    // loads of the start applied): Newmark::startIncrementalForm. -1 when
    // the mapping fails or the scheme is not Newmark's.
    int startIncrementalForm();
    // Before the run: an estimate of the model's highest natural frequency
    // omega_max (rad/s) at its current tangent, by power iterations on the
    // DOFs that carry mass (DirectIntegrator::highestEigenvalue); 0 without
    // mass or when the mapping fails.
    double estimateHighestFrequency();
    int initialize();
    void clearAll();
    int checkDomainChange();

    int setEigenSOE(EigenSOE& theSOE);
    int setNumberer(DOF_Numberer& theNumberer);
    int setAlgorithm(EquiSolnAlgo& theAlgorithm);
    int setIntegrator(TransientIntegrator& theIntegrator);
    int setLinearSOE(LinearSOE& theSOE);
    int setConvergenceTest(ConvergenceTest& theTest);

    ConstraintHandler* getConstraintHandlerPtr() const { return theHandler; }
    DOF_Numberer* getDOF_NumbererPtr() const { return theNumberer; }
    AnalysisModel* getAnalysisModelPtr() const { return theModel; }
    EquiSolnAlgo* getAlgorithm() const { return theAlgorithm; }
    LinearSOE* getLinearSOEptr() const { return theSOE; }
    TransientIntegrator* getIntegrator() const { return theIntegrator; }
    ConvergenceTest* getConvergenceTest() const { return theTest; }
    EigenSOE* getEigenSOEptr() const { return theEigenSOE; }

protected:
    // The stage's initial state as its first output when the domain asks
    // for it; 0 or more, -4 when that output fails.
    int writeInitialConditions(int numSteps);
    // "\n<label>: [    i/n    ] " on standard output, then `progress`.
    static void printStepHeader(const char* label, int step, int numSteps, const std::string& progress = "");
    // A failed step set-up or output: header, message and time; the domain
    // (and the integrator) reverted when asked.
    void reportFailure(int step, int numSteps, const char* message, bool revertDomain, bool revertIntegrator);
    // The run ends at a step of dT that did not converge: revert, restart
    // file, optional rerun with iteration output, its one line (a
    // variable-step run gives its smallest step). Returns -3.
    int reportAlgorithmFailure(double dT, double smallest = 0.0);
    // The line that ends a run at a step that failed (from the committed
    // time, by dT): the run's step and its times, what failed, where the run
    // ends and what the script can change. A variable-step run gives the
    // smallest step it takes, which the failed step was.
    void tellFailedStep(const FailedStep& failed, double dT, double smallest = 0.0) const;
    void saveLastConverged(ResultOutput* results) override;

private:
    // The DOF mapping and the eigen system's size for an eigen analysis,
    // which leaves the system of equations unsized.
    int mapForEigen();
    // The eigen system, when there is one, sized for the numbered model.
    void sizeEigenSystem();
    int condenseForEigen();
    enum class Loop { Ordinary, SolidFluid };
    int runSteps(int numSteps, double dT, Loop loop);
    int splitStep(double dT);

    ConstraintHandler* theHandler;
    DOF_Numberer* theNumberer;
    AnalysisModel* theModel;
    EquiSolnAlgo* theAlgorithm;
    LinearSOE* theSOE;
    TransientIntegrator* theIntegrator;
    ConvergenceTest* theTest;
    EigenSOE* theEigenSOE = nullptr;
    bool stopped = false;
protected:
    // The step of the run being taken (its number, the run's count of steps
    // and its size), which a failed step's halves keep; the halvings deep.
    int runStep = 0;
    int runStepCount = 0;
    double runStepSize = 0.0;
    int splitDepth = 0;
};

// A transient analysis over a total time whose step size follows the number
// of iterations the last step needed. Results as for analyze of the base,
// with -2, -3 or -4 (new step, solution, commit or output) when a step fails
// at a size not above the smallest step size.
class VariableTimeStepDirectIntegrationAnalysis : public DirectIntegrationAnalysis {
public:
    using DirectIntegrationAnalysis::DirectIntegrationAnalysis;
    ~VariableTimeStepDirectIntegrationAnalysis() override = default;

    using DirectIntegrationAnalysis::analyze;
    // numSteps steps of dT give the total time; the step size stays within
    // [dtMin, dtMax] and aims at Jd iterations per step.
    int analyze(int numSteps, double dT, double dtMin, double dtMax, int Jd);
    // The next step size after a converged step: Jd / (iterations of the
    // last step) times the last size, at most dtMax and at least dtMin; a
    // failure at dtMin ends the run.
    virtual double determineDt(double dT, double dtMin, double dtMax, int Jd, ConvergenceTest* theTest);
    // The next step size after a failed step larger than dtMin: half the
    // failed size, or dtMin when that falls below it.
    static double shrinkDt(double dT, double dtMin);

private:
    // "\nTransient Analysis: [    i] " and `progress` on standard output: the
    // number of steps is not known ahead, so the header names the step alone.
    static void printAdaptiveStepHeader(int step, const std::string& progress);
};

#endif
