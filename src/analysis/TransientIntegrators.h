#ifndef VESK_ANALYSIS_TRANSIENTINTEGRATORS_H
#define VESK_ANALYSIS_TRANSIENTINTEGRATORS_H

#include <string>
#include <unordered_map>
#include <vector>

#include "analysis/IncrementalIntegrator.h"
#include "domain/RecordIO.h"
#include "analysis/SparseInertia.h"
#include "numerics/Vector.h"

class Node;

// Common state of the direct time integrators: the response of every
// equation at the start of the step and its current trial value, and the
// coefficients c1, c2, c3 of stiffness, damping and mass in the tangent.
// Each integrator weights the model's stiffness and damping by its own
// factor (stiffnessWeight) in the tangent of elements and nodes alike.
//
// The vectors are sized by domainChanged to the number of equations (empty
// before) and reused while that number stays; predictors and correctors work
// on them in place.
class DirectIntegrator : public Recorded<DirectIntegrator, TransientIntegrator> {
public:
    ~DirectIntegrator() override = default;

    int domainChanged() override;
    int formEleTangent(FE_Element* theEle, AssemblyWork& work) override;
    int formNodTangent(DOF_Group* theDof, AssemblyWork& work) final;
    NodalTangentFactors nodalTangentFactors() const final;
    int revertToLastStep() override;
    void Print(std::ostream& s, int flag = 0) override;
    // The elements' residuals; the inertia and damping forces of the
    // elements whose mass and damping never change (see SparseInertia) come
    // from their assembled mass and damping matrices.
    int formElementResidual() override;
    void forgetTangent() override;

    double getC1() const { return c1; }
    double getC2() const { return c2; }
    double getC3() const { return c3; }
    const Vector& getTrialDisp() const { return trialDisp; }
    const Vector& getTrialVel() const { return trialVel; }
    const Vector& getTrialAccel() const { return trialAccel; }

    // The restart record: the scheme's parameters, recordParameters, under
    // the message that names the scheme.
    void record(RecordIO& r);

    // ---- the state a run starts from (before its first step; the vectors
    // sized by domainChanged) ----
    // The diagonal of the model's mass matrix, elements' and nodes', on
    // every equation: the equations that carry mass are those above 0.
    void massDiagonal(Vector& mass);
    // The model at rest at its committed displacements (the velocities and
    // accelerations of its free DOFs zero), under the loads applied now:
    // residual = F - R on every equation, the static unbalance of the state
    // (a starting velocity's damping forces are none), and `size` (when given) the
    // sum of the magnitudes of what makes it up there (each element's force
    // and each node's load), the size of the forces that meet at the
    // equation. The trial response is the committed one afterwards.
    void restResidual(Vector& residual, Vector* size);
    // The loads the nodes carry now, by equation (a node's DOFs without an
    // equation carry none).
    void nodalLoads(Vector& loads);
    // The model at its committed response, accelerations included, under
    // the loads applied now: residual = F - M a - C v - R on every equation
    // (the elements' forces are formed as the run's last iteration formed
    // them).
    void committedResidual(Vector& residual) { committedResidual(residual, nullptr, false); }
    // The same, with `size` as restResidual gives it.
    void committedResidual(Vector& residual, Vector& size) { committedResidual(residual, &size, false); }
    // The run starts at accelerations that satisfy its equation of motion,
    // M a0 = F - C v - R (the committed displacements and velocities, the
    // loads applied now), in the form the scheme's first step of dT can
    // follow:
    // - where every equation carries mass, a0 solves M a0 = F - C v - R;
    // - where some carry none, those are not free to start anywhere: their
    //   equations tie them to the massed DOFs at every instant. Those that
    //   carry no damping and are held by an elastic stiffness of their own,
    //   above 0 and the same in their row as in their column (rotations
    //   without rotational inertia, a node between springs; the held DOFs),
    //   are in balance at every instant: the start first brings
    //   them into balance under the loads of the start (a load put on one at
    //   once moves it there, and the state so reached is committed), and a0
    //   of the massed DOFs then solves M a0 = F - C v - R with them in
    //   balance, the equation of motion with them condensed out; their own
    //   accelerations follow from their balance, K_hh a_h = -K_hm a_m. The
    //   others (the pore pressures of saturated soil, which carry the flow
    //   through damping or the volume change alone, the pressure of a fluid,
    //   which the displacements load one way, and every massless DOF of an
    //   element or node that has one of them: the tied DOFs) start through the first step's own
    //   tangent divided by its mass factor c3, (M + c2/c3 w C + c1/c3 w K)
    //   a0 = F - C v - R over the elements and nodes that have tied DOFs
    //   (the mass alone over the others): for the motions the step resolves
    //   this tends to the condensed equation of motion as dT shrinks, and
    //   for the modes the step cannot follow (the undrained compression of a
    //   saturated soil, far stiffer than the step resolves) it tends to 0,
    //   so that a load put on at once is carried as the quasi-static
    //   equations carry it (the water takes it undrained) instead of setting
    //   off a motion the step cannot represent and the scheme does not damp.
    //   Where the held DOFs' stiffness cannot be solved, every massless DOF
    //   starts as a tied one;
    // - where no equation carries mass, a0 is 0.
    // With `defect`, the run goes on from the committed state of an earlier
    // transient run, whose end left `defect` of its equation of motion (by
    // node; empty: none): only what changed in the equation of motion since
    // (F - C v - R less M a_c - defect, a_c the committed accelerations)
    // moves the start, a0 = a_c + the solution of the same systems, so that
    // where nothing changed the run goes on from the state it was left in.
    // The trial accelerations and the nodes' committed ones become a0. 0, or
    // -1 when a system cannot be solved or dT is no step of the scheme (the
    // accelerations then stay).
    int startAtAccelerations(double dT, const NodeValues* defect = nullptr);
    // The model's mass (elements' and nodes') times x, on every equation.
    void massTimes(const Vector& x, Vector& product);

    // The scheme's own history beyond the committed response of the nodes,
    // which a later run of the same scheme takes up so that the two go on
    // as one run: for TR-BDF2, the response at the start of the last step
    // and the step's kind and size. kind -1: none.
    struct History {
        int scheme = 0;  // the class tag of the scheme that kept it
        int kind = -1;
        double step = 0.0;
        NodeValues disp, vel;
    };
    // The history after the run's last step (kind -1 when the scheme keeps
    // none or has not stepped).
    virtual History history() { return {}; }
    // Before its first step, a run of this scheme takes up the history of
    // the earlier run of the same scheme that left the model's state, by node
    // (so that a mapping made anew since, a part added, keeps it), in place
    // of whatever it stepped before; an empty history, or another scheme's,
    // leaves it none (its next step starts the scheme afresh).
    virtual void takeUpHistory(const History&) {}
    // An estimate of the largest eigenvalue omega^2 of K phi = omega^2 M phi
    // (the current tangent, the mass of elements and nodes) by at most the
    // given number of power iterations on the DOFs that carry mass, the
    // others held at 0 (which can only raise it); 0 without mass. The
    // system of equations is left holding the mass.
    double highestEigenvalue(int iterations);

protected:
    DirectIntegrator(int classTag, const char* name) : Recorded(classTag), name(name) {}

    // The items of the scheme's record (none by default).
    virtual void recordParameters(RecordIO&) {}

    // Factor of stiffness and damping in the tangent (1 for the plain
    // schemes).
    virtual double stiffnessWeight() const { return 1.0; }
    // The factors c1, c2, c3 the tangent of the next step takes when it is
    // dT long (those newStep sets); false when the scheme's parameters or dT
    // make no step.
    virtual bool nextStepFactors(double dT, double& k, double& c, double& m) const = 0;
    // What Print writes after the time.
    virtual void printParameters(std::ostream&) const = 0;
    // A tangent flag other than 0 and 1 leaves the element's tangent zero;
    // a class may say so.
    virtual void reportUnknownTangentFlag() const {}
    // Vectors of a subclass sized with the common ones.
    virtual Vector* extraVectors(int) { return nullptr; }
    // The common checks of update: model linked, vectors sized, increment of
    // the right size. 0, or -1, -2, -3 after the class's message.
    int checkUpdate(const Vector& dU, const char* sizeWord) const;
    // False, after the class's message, when domainChanged has not sized the
    // vectors.
    bool requireSized() const;
    // Start-of-step vectors = trial vectors.
    void saveStartOfStep();
    // The system's matrix = the model's mass (elements' and nodes'), with 1
    // on the diagonal of each equation without mass.
    void assembleMassSystem(const Vector& mass);
    // Trial vectors = the committed response of the nodes (constrained DOFs,
    // which have no equation, are skipped).
    void takeCommittedResponse();
    // The regular Newmark predictor of velocity and acceleration.
    void predictNewmark(double gamma, double beta, double dT);
    // The model's domain updated at dT past its time (the step's
    // prediction): 0, or -4 after a line naming the integrator's statement.
    int updateDomainAt(double dT);
    // The statement that chose the scheme, which its messages name.
    const char* statement() const;
    // The correction of an iteration that solved for a displacement
    // increment: displacement + dU, velocity + c2 dU, acceleration + c3 dU.
    void correctTrial(const Vector& dU);
    // Hands disp, vel and the trial acceleration to the model and updates
    // the domain: 0, or -4 (the algorithm says that its iteration's update
    // failed).
    int updateDomainWith(const Vector& disp, const Vector& vel);
    bool sized() const { return sizedOnce; }
    // The residual at the committed response, with its accelerations
    // (atRest: zero) and the loads applied now: F - M a - C v - R.
    void committedResidual(Vector& residual, Vector* size, bool atRest);
    // The same at the trial response as it stands; `still` (with atRest)
    // takes the velocities as zero too, F - R.
    void trialResidual(Vector& residual, Vector* size, bool atRest, bool still = false);

    const std::string name;
    double c1 = 0.0, c2 = 0.0, c3 = 0.0;
    Vector lastDisp, lastVel, lastAccel;
    Vector trialDisp, trialVel, trialAccel;

private:
    // What each equation is at the start of a run (startAtAccelerations):
    // massed, carrying mass; tied, without mass and damped, or without an
    // elastic stiffness of its own (above 0, its row its column), or of an
    // element or node that has such an equation; held, the other equations
    // without mass. And which elements and nodes (in the model's order) have
    // tied equations.
    enum StartRole : char { massed, tied, held };
    struct StartParts {
        std::vector<char> role;
        std::vector<char> tiedElement, tiedGroup;
        bool anyTied = false, anyHeld = false;
    };
    void findStartParts(const Vector& mass, StartParts& parts);
    // Calls act(stiffness, id) for every element and node whose equations
    // id want(id) takes, and for every one that has a held equation.
    template <class Want, class Act>
    void eachStiffness(Want want, Act act);
    template <class Act>
    void eachHeldStiffness(const StartParts& parts, Act act);
    // The stiffness between the held equations and its factors.
    struct HeldStiffness;
    // Its pattern, from the elements and nodes that couple held equations.
    void layOutHeld(const StartParts& parts, HeldStiffness& h);
    // Its values at the state as it stands, factorised (once a state). 0,
    // or -1 when they cannot be.
    int factorHeld(const StartParts& parts, HeldStiffness& h);
    // x = K_hh^-1 b on the held equations of b (by equation), 0 elsewhere.
    // 0, or -1.
    int solveHeld(HeldStiffness& h, const Vector& b, Vector& x);
    // Brings the held equations into balance, to the round-off of the forces
    // that meet at each or to `floor`, the round-off of the model's forces:
    // residual (and size) formed again by `form` after each move; moved when
    // the displacements changed. 0, or -1 when their stiffness cannot be
    // solved.
    template <class Form>
    int balanceHeld(const StartParts& parts, HeldStiffness& h, Vector& residual, const Vector& size, double floor,
                    Form form, bool& moved);
    // a0 of the massed and tied equations, added into accel: M, or where
    // tied equations are, M + the tied parts' first-step tangent / c3; 0 on
    // the held ones. 0, or -1.
    int solveMassedStart(const Vector& mass, const StartParts& parts, const Vector& residual, double dT,
                         Vector& accel);
    // The held equations' accelerations after a change `change` of the
    // others': K_hh da_h = -K_hm da_m, added into accel. 0, or -1.
    int followHeld(const StartParts& parts, HeldStiffness& h, const Vector& change, Vector& accel);
    // The start through the first step's tangent over the whole model. 0,
    // or -1.
    int startThroughTangent(const Vector& residual, double dT, Vector& accel);
    // form(c3) with c1, c2, c3 those of the next step of dT (restored
    // after): its result, or -1 when dT makes no step of the scheme.
    template <class Form>
    int withFirstStepFactors(double dT, Form form);

    bool sizedOnce = false;
    SparseInertia inertia;
};

// Newmark's method. With displacementUnknown the iterations solve for
// displacement increments (the only form the commands build), otherwise for
// acceleration increments.
class Newmark : public DirectIntegrator {
public:
    static const int classTag;

    Newmark();
    Newmark(double gamma, double beta, bool displacementUnknown = true);

    int newStep(double dT) override;
    int update(const Vector& dU) override;
    int revertToStart() override;
    // A Vector of the parameters.
    void recordParameters(RecordIO& r) override;

    double getGamma() const { return gamma; }
    double getBeta() const { return beta; }
    // Whether the scheme solves for displacement increments, the form the
    // stochastic run's incremental steps take.
    bool solvesForDisplacements() const { return displacementUnknown; }

    // ---- the incremental form of the stochastic run ----
    // Its steps solve K dU = dF + M (a_n - a_pred) + C (v_n - v_pred)
    // (STOCHASTOC_ANALYSIS_TAG): dF is what the loads add to the forces the
    // state at the step's start balances. Each load gives its value at the
    // step's end, as in every other run: the loads at nodes through the
    // loads the committed state balances, which the scheme keeps and takes
    // off the step's unbalance (so that a held load stays held, a load that
    // follows its factor acts by its factor, and a load the start could not
    // balance, a force put on at once where there is no mass, acts from the
    // first step on); the loads on elements and the motions imposed on held
    // DOFs through the elements' stiffness forces at the step's trial state,
    // which the balanced loads count at the committed state. The elements
    // that work on increments (the stochastic shear beams) give the force of
    // their increment there, the node penalties none: their forces at the
    // committed state are part of the balanced loads. A DOF without an
    // equation takes, as a free one does, its committed velocity and
    // acceleration minus those of the step's end (those its motion imposes)
    // into the elements' inertia and damping.
    // Before the run and after each of its steps, with the model in its
    // ordinary form and the loads of that time applied: those balanced loads
    // are M a + C v + R(u) of the committed state less the stiffness forces
    // the form takes from the elements, the state's own forces (what the
    // start's accelerations leave unbalanced is the first step's to carry,
    // what a step's one solve leaves, the next step's). So a run stopped and
    // another started from its state step as the one run does.
    int startIncrementalForm();
    int formUnbalance() override;
    int commit() override;

protected:
    void printParameters(std::ostream& s) const override;
    bool nextStepFactors(double dT, double& k, double& c, double& m) const override;

private:
    bool displacementUnknown;
    double gamma, beta;
    double lastDeltaT = 0.0;
    // The loads the committed state balances, by equation (the incremental
    // form; empty outside it).
    Vector balancedLoads;
    Vector unbalance;
    Vector elementForces;
    // balancedLoads = the loads at the nodes plus the elements' stiffness
    // forces of the incremental form with the sign of a load (-X), at the
    // model's present state.
    void balanceAtNodalLoads();
    // balancedLoads = M a + C v + R(u) of the committed state in the model's
    // ordinary form less the elements' stiffness forces of the incremental
    // form: what a run started from that state counts as balanced.
    void balanceCommittedState();
    // Trades the trial velocity and acceleration of every DOF without an
    // equation for its committed value minus it: into the incremental form's
    // trial values at a step's start, and back once the step is solved.
    void exchangeHeldResponse();
};

// Hilber-Hughes-Taylor alpha method (alpha in [-1/3, 0] damps the high
// modes): a step solves
//   M a1 + C va + R(ua) = (1 + alpha) F(t1) - alpha F(t0),
// the model's damping and internal forces evaluated at the weighted state
// ua = (1 + alpha) u1 - alpha u0, va = (1 + alpha) v1 - alpha v0 (the DOFs
// without an equation that a motion, a prescribed value or a tie to them
// drives too), and the loads weighted as the state is. For a linear model
// the forces are (1 + alpha) (C v1 + K u1) - alpha (C v0 + K u0); where the
// model is not linear they are those of the weighted state: a contact closed
// at one end of the step and open at the other acts, spring and dashpot, as
// it is at ua. The step's end state is committed.
class HHT_alpha_method : public DirectIntegrator {
public:
    static const int classTag;

    HHT_alpha_method();
    explicit HHT_alpha_method(double alpha);
    HHT_alpha_method(double alpha, double beta, double gamma);

    int newStep(double dT) override;
    int update(const Vector& dU) override;
    int commit() override;
    int revertToLastStep() override;
    // The model's unbalance at the trial state with the loads of the step's
    // end, plus alpha (F(t1) - F(t0)) within a step.
    int formUnbalance() override;
    // A Vector of the parameters.
    void recordParameters(RecordIO& r) override;

    double getAlpha() const { return alpha; }
    double getGamma() const { return gamma; }
    double getBeta() const { return beta; }

protected:
    double stiffnessWeight() const override { return 1.0 + alpha; }
    void printParameters(std::ostream& s) const override;
    bool nextStepFactors(double dT, double& k, double& c, double& m) const override;
    Vector* extraVectors(int i) override { return i == 0 ? &weightedDisp : i == 1 ? &weightedVel : nullptr; }

private:
    // alpha (F(t1) - F(t0)) by equation, every load the unbalance holds
    // (at nodes and on elements, the inertia loads of a ground motion
    // included); the domain is left with the loads of t1 at the time t0.
    // 0, or -1 when an unbalance cannot be formed.
    int weighLoads(double t0, double t1);
    // The unbalance of the model as it stands under the loads of `time`.
    int unbalanceAt(double time, Vector& unbalance);
    // The DOFs without an equation that the loads of the step's end moved
    // (an imposed motion, a prescribed value, a DOF tied to them) take
    // (1 + alpha) times their displacement and velocity there minus alpha
    // times the committed ones, their acceleration that of the step's end;
    // restoreDrivenDofs gives them back the step's end at commit.
    void weighDrivenDofs();
    void restoreDrivenDofs();
    struct Driven {
        Node* node;
        int dof;
        double disp, vel;
    };
    std::vector<Driven> driven;

    double alpha, gamma, beta;
    Vector weightedDisp, weightedVel;
    Vector loadShift, startUnbalance, unbalance;
    bool withinStep = false;  // loadShift is the current step's
};

// Alternating trapezoidal and second-order backward-difference steps; a
// changed step size, or a step repeated after a failure, starts again with a
// trapezoidal step.
class TRBDF2 : public DirectIntegrator {
public:
    static const int classTag;

    TRBDF2();

    int newStep(double dT) override;
    int update(const Vector& dU) override;
    int revertToLastStep() override;

    // 0 trapezoidal, 1 backward difference.
    int getStepKind() const { return stepKind; }

    History history() override;
    void takeUpHistory(const History& h) override;

protected:
    void reportUnknownTangentFlag() const override;
    void printParameters(std::ostream& s) const override;
    bool nextStepFactors(double dT, double& k, double& c, double& m) const override;
    Vector* extraVectors(int i) override { return i == 0 ? &prevDisp : i == 1 ? &prevVel : nullptr; }

private:
    // The kind of the next step of dT: equal steps alternate the two kinds,
    // a new size starts over with a trapezoidal step.
    int nextKind(double dT) const;
    // The damping and mass factors of a step of the kind.
    static void kindFactors(int kind, double dT, double& c, double& m);

    int stepKind = 0;
    double lastDeltaT = 0.0;
    Vector prevDisp, prevVel;
};

// The older Hilber-Hughes-Taylor form: alpha near 1 weights the step's end
// (alpha 1, beta 0.25, gamma 0.5 is the average-acceleration rule); the
// model is evaluated at (1 - alpha) times the start plus alpha times the end
// state, at the time t + alpha dT, and moved to the step's end at commit.
class HHT : public DirectIntegrator {
public:
    static const int classTag;

    HHT();
    explicit HHT(double alpha);
    HHT(double alpha, double beta, double gamma);

    int newStep(double dT) override;
    int update(const Vector& dU) override;
    int commit() override;
    // A Vector of the parameters.
    void recordParameters(RecordIO& r) override;

protected:
    double stiffnessWeight() const override { return alpha; }
    void printParameters(std::ostream& s) const override;
    bool nextStepFactors(double dT, double& k, double& c, double& m) const override;
    Vector* extraVectors(int i) override { return i == 0 ? &weightedDisp : i == 1 ? &weightedVel : nullptr; }

private:
    void weight();

    double alpha, beta, gamma;
    double deltaT = 0.0;
    Vector weightedDisp, weightedVel;
};

#endif
