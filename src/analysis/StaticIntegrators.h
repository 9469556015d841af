#ifndef VESK_ANALYSIS_STATICINTEGRATORS_H
#define VESK_ANALYSIS_STATICINTEGRATORS_H

#include <memory>
#include <vector>

#include "analysis/IncrementalIntegrator.h"
#include "domain/RecordIO.h"
#include "numerics/Vector.h"

class Node;

// The load factor advances by a prescribed increment, scaled by the ratio of
// the designed to the last step's number of iterations and bounded.
class LoadControl : public Recorded<LoadControl, StaticIntegrator> {
public:
    static const int classTag;
    static constexpr const char* sendFailure = "LoadControl::sendSelf() - failed to send the Vector\n";
    static constexpr const char* receiveFailure = "LoadControl::sendSelf() - failed to send the Vector\n";

    LoadControl(double deltaLambda, int numIncr, double minLambda, double maxLambda);

    // Record: a Vector of the increment, the designed and the last step's
    // iteration counts and the bounds.
    void record(RecordIO& r) {
        r.doubles(Wrap::no, deltaLambda, numIncr, iterationsLastStep, minDeltaLambda, maxDeltaLambda);
    }
    void Print(std::ostream& s, int flag = 0) override;
    int setDeltaLambda(double newDeltaLambda) override;
    int update(const Vector& deltaU) override;
    int newStep() override;
    int newSubStep(double deltaLambda) override;
    // A step to load factor lambda from the current state, which need not
    // be committed (a step taken in pieces without their commits ends at
    // the load factor it was to end at, not at a sum of its pieces).
    int newSubStepTo(double lambda) { return getAnalysisModelPtr() != nullptr ? applyLoadPredicting(lambda) : -1; }
    double getDeltaLambda() const override { return deltaLambda; }

    // While the step's first iteration has not solved, the unbalance holds
    // the driven DOFs' increment as the forces -K_fp du_p it makes on the
    // free DOFs (applyLoadPredicting).
    int formUnbalance() override;
    int revertToLastStep() override;

    // The free DOFs' increment since the step's start, the sum of the
    // updates its iterations applied (a line search's moves too), in the
    // system's equations; empty before a step.
    const Vector& stepIncrement() const { return stepMotion; }

private:
    // The loads of load factor lambda applied. Where DOFs without equation
    // are driven (a support moved by its constraint, an imposed motion, a
    // DOF tied to them), their increment from the state the step starts
    // from (the last commit, or the state a sub-step without commit
    // reached) reaches the free DOFs in the step's first solve: the nodes
    // keep their values there, the unbalance of the first iteration takes
    // -K_fp du_p with the tangent of that state, and the first update gives
    // the driven DOFs their
    // values with the free DOFs' increment. So the first iteration is the
    // predictor of the whole model, no element meets the driven nodes'
    // increment alone, and no convergence test passes an iteration that
    // moved the driven nodes only.
    int applyLoadPredicting(double lambda);
    // The driven DOFs take their values (at the first update).
    void placeDriven();

    struct Driven {
        Node* node;
        int group;
        int dof;
        double value;
        double increment;
    };
    std::vector<Driven> driven;
    // The driven DOFs' values where the step starts, in the DOF groups'
    // order (kept for its storage from step to step).
    std::vector<double> drivenStart;
    bool drivenLoadPending = false;
    Vector drivenLoad, elementIncrement, elementForce, unbalance, stepMotion;

    double deltaLambda;
    double numIncr;
    double iterationsLastStep;
    double minDeltaLambda;
    double maxDeltaLambda;
};

// The way a path (of displacement control or arc length) went at its last
// step, by node tag, for a later run to go on the same way: the step's
// displacement increment, the reference load it scaled (a run of other loads
// goes its own way) and its load-factor increment. Empty when no step was
// taken.
struct PathTravel {
    double lambdaStep = 0.0;
    NodeValues step, reference;
    bool known() const { return !step.empty(); }
};

// What displacement control and arc length share: the five vectors of the
// size of the system, the reference load of a unit load-factor increment and
// the displacements it produces under the current tangent, and the path's
// last committed step, which a later run of either control goes on from.
class ReferenceLoadIntegrator : public StaticIntegrator {
public:
    int domainChanged() override;
    // A converged step becomes the last step, whose direction the next
    // step keeps.
    int commit() override;

    // The way the path went at its last committed step (empty before one);
    // before the run's first step, the way given to take up.
    PathTravel travel();
    // Before the next step: the way an earlier run of the path went (a run
    // before it in the stage, the stage before, a restart file; of either
    // control), in place of what this integrator stepped before. It holds
    // where the reference load is the one that path scaled; an empty
    // record, or one of other loads, leaves no step to follow.
    void takeUpTravel(const PathTravel& path);

protected:
    ReferenceLoadIntegrator(int classTag, const char* name) : StaticIntegrator(classTag), name(name) {}
    // deltaUhat = A^-1 phat with the tangent the system holds. -1 with a
    // message when the system cannot be solved.
    int solveReference(const char* operation);
    // The model's trial displacements += deltaU, loads at currentLambda, and
    // the elements updated; -1 with a message when the update fails.
    int applyIncrement(const char* operation);
    // The statement that chose the integrator, which its messages name.
    const char* statement() const;

public:
    Prediction stepPrediction() const override { return prediction; }

    // The step's displacement increment from its start (its predictor and
    // its iterations' updates, in the system's equations) and its
    // load-factor increment; empty before a step.
    const Vector& stepMotion() const;
    double stepLambdaIncrement() const { return stepDeltaLambda; }
    // The step taken as `motion` and `lambdaStep` in place of what its
    // iterations reached, the model having been moved there by other steps
    // (smaller ones along the path): the commit keeps them as the path's
    // last step, whose direction the next step goes on in.
    void takeStepAs(const Vector& motion, double lambdaStep);
    // The displacements under the reference load with the tangent at the
    // model's current state (formed and solved), into `out`; -1 where the
    // system cannot be solved.
    int referenceDisplacements(Vector& out);

protected:
    // The step's predictor, deltaU = dLambda deltaUhat: what it took.
    void notePrediction(double dLambda);

    // At a step's start: the way given by takeUpTravel becomes the last
    // step (once; the reference load must be formed).
    void takeUpGivenTravel();

    const char* name;
    Prediction prediction;
    std::unique_ptr<Vector> deltaUhat, deltaUbar, deltaU, deltaUstep, phat;
    double stepDeltaLambda = 0.0;
    double currentLambda = 0.0;
    // The last committed step's displacement increment and load-factor
    // increment; lastStep is empty until a step is committed.
    Vector lastStep;
    double lastLambdaStep = 0.0;
    // The last committed step by node, which holds where the equations are
    // numbered anew (a support freed or added, a part added) before the
    // next step: lastStep is formed again from it.
    NodeValues lastStepByNode;
    // A step was started since the last commit.
    bool stepTaken = false;

private:
    // Whether the reference load of this run is the given one, at any
    // positive scale.
    bool sameReference(const NodeValues& reference);
    // A path to take up at the next step, and whether one was given.
    PathTravel pending;
    bool travelGiven = false;
};

// The load factor is whatever makes one DOF of one node advance by a
// prescribed displacement in each step. Its steps are a path's steps: an
// arc-length run after it goes on the way its last step went.
class DisplacementControl : public ReferenceLoadIntegrator {
public:
    static const int classTag;

    DisplacementControl(int node, int dof, double increment, int numIncr, double minIncrement,
                        double maxIncrement);

    int sendSelf(int, Channel&) override { return 0; }
    int receiveSelf(int, Channel&, FEM_ObjectBroker&) override { return 0; }
    int domainChanged() override;
    void Print(std::ostream&, int = 0) override {}
    int update(const Vector& deltaU) override;
    int newStep() override;

    // The node whose DOF controls the steps, and that DOF (0-based, among
    // the node's physical DOFs).
    int controlledNode() const { return controlNode; }
    int controlledDof() const { return controlDof; }
    // The control DOF's equation (negative where it is held), once the
    // equations are numbered.
    int controlledEquation() const { return controlEquation; }
    // Every later step advances the control DOF by `increment`, whatever
    // the iterations of the steps before took.
    void holdIncrement(double increment);

private:
    // deltaUhat at the control equation; 0 for a constrained control DOF.
    double controlComponent(const Vector& v) const;
    // False, after a message naming the step (newStep or update), the
    // control DOF and why, when the reference load cannot drive the control
    // DOF: it is held, or the reference displacements leave it unmoved (at
    // most 1e-9 of the largest of them, the sum of round-off).
    bool controlDofMoves(const char* step, double dUahat) const;

    int controlNode;
    int controlDof;
    double controlIncrement;
    int controlEquation = 0;
    int controlNodeDofs = 0;
    double numIncr;
    double iterationsLastStep;
    double minIncrement;
    double maxIncrement;
};

// Load factor and displacements advance together along a prescribed arc
// length, with the weight alpha on the load factor.
//
// Each step goes on in the direction of travel: its predictor's
// displacement increment makes a positive product with the last committed
// step's (its own, or that of the run the path comes from: displacement
// control or arc length), so that the path goes through a limit point of
// the load (where the load factor turns back and the tangent loses its
// positive definiteness) and of the displacements alike. Where the product
// vanishes, the sign of the last step's load-factor increment decides; a
// path with no earlier step goes forward, the load factor increasing, and a
// note says so at its first step.
class ArcLength : public Recorded<ArcLength, ReferenceLoadIntegrator> {
public:
    static const int classTag;
    static constexpr const char* sendFailure = "ArcLength::sendSelf() - failed to send the data\n";
    static constexpr const char* receiveFailure = "ArcLength::sendSelf() - failed to send the data\n";

    ArcLength(double arcLength, double alpha = 1.0);

    // Record: a Vector of the squared arc length and weight, the step's and
    // the current load factor and the step direction.
    void record(RecordIO& r) {
        r.doubles(Wrap::no, arcLengthSquared, alphaSquared, stepDeltaLambda, currentLambda, stepDirection);
    }
    void Print(std::ostream& s, int flag = 0) override;
    int update(const Vector& deltaU) override;
    int newStep() override;

private:
    double arcLengthSquared;
    double alphaSquared;
    int stepDirection = 1;
};

#endif
