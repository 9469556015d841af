#ifndef VESK_ANALYSIS_STATICANALYSIS_H
#define VESK_ANALYSIS_STATICANALYSIS_H

#include <chrono>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "analysis/AccountTime.h"
#include "domain/MaterialYield.h"
#include "numerics/Vector.h"

class Domain;
class ConstraintHandler;
class DOF_Numberer;
class AnalysisModel;
class EquiSolnAlgo;
class LinearSOE;
class StaticIntegrator;
class ConvergenceTest;
class IncrementalIntegrator;
class ResultOutput;
class Node;

// Root of the analysis drivers: the domain a driver works on and the rebuild
// of the mapping from the model to the equations after the model changed.
class Analysis {
public:
    explicit Analysis(Domain& theDomain) : theDomain(&theDomain) {}
    virtual ~Analysis() = default;
    virtual int domainChanged() = 0;
    Domain* getDomainPtr() const { return theDomain; }

protected:
    // Rebuilds the DOF mapping after the model changed, in the fixed order:
    // analysis model and handler cleared, DOF groups and FE elements made,
    // equations numbered, the system sized from the equation graph, then the
    // integrator and the algorithm told. Notes the domain's change stamp.
    // 0, or -1 (handler), -2 (numbering), -3 (system size),
    // -4 (integrator), -5 (algorithm) after a message naming the driver.
    // Without sizeSystem (a run that does not solve the system, such as an
    // eigen analysis) the mapping stops after the numbering, and the next
    // takeDomainChange answers true so that a later run sizes it.
    int rebuildDOFMapping(const char* driver, ConstraintHandler& handler, DOF_Numberer& numberer,
                          AnalysisModel& model, LinearSOE& soe, IncrementalIntegrator& integrator,
                          EquiSolnAlgo& algorithm, bool sizeSystem = true);
    // False, after a message naming the driver, when the system cannot
    // solve the equations the handler makes (Lagrange multipliers and a
    // positive definite solver).
    static bool systemSuits(const char* driver, const ConstraintHandler& handler, const LinearSOE& soe);
    // Lets the integrator set itself up for the run and commits its start:
    // 0, or -2 after a message naming the driver.
    int initializeIntegrator(const char* driver, IncrementalIntegrator& integrator);
    // Notes the domain's change stamp; true when it differs from the last
    // one noted, that is when the DOF mapping is out of date, or when the
    // last mapping left the system of equations unsized.
    bool takeDomainChange();
    // When the domain asks for the stage's initial state as the first
    // output, writes it (once). The output's result, or 0 when none was
    // asked for.
    int writeInitialState(IncrementalIntegrator& integrator);
    // Ends the run at a step that did not converge: domain and integrator
    // back at the last converged step, the restart file of that state
    // written, and, when the domain asks for the iterations of failed
    // steps, rerunStep called with the algorithm's iteration output on.
    // Where a part of the model refused the step, saying why
    // (step_refusal), the model goes back without lines of its own, and a
    // run that took no step writes no restart file. Returns -3.
    // With `account`, the run tells the step's end in a line of its own:
    // in place of the lines on the revert, account is called once the model
    // is back, with what failed (the lines before it name the node and DOF,
    // the material, the unbalance); the restart file's own lines follow.
    // offPath: the step converged, to an equilibrium off the path the run
    // followed (offPathStep says where), which the run does not take.
    enum class StepFailure { singular, iterations, other, offPath };
    // How Newton took a step again from its start (PathTrace): in `pieces`
    // pieces of `size`, those from load factor cutFrom to cutTo cut down to
    // pieces of `finest` where `cut`; `reached` where it came to the step's
    // load.
    // A trace of displacement control (of a step of displacement control
    // or arc length) names the DOF it drove (`drive`, "node 11's ux") and
    // its unit (" m"): its sizes and cutFrom, cutTo are that DOF's.
    struct TraceSummary {
        bool reached = false;
        int pieces = 0;
        double size = 0.0;
        bool cut = false;
        double finest = 0.0, cutFrom = 0.0, cutTo = 0.0;
        std::string drive, unit;
    };
    // "8 steps of 0.125", and where the trace cut its pieces, ", those from
    // load factor 0.75 to 0.875 cut down to steps of 0.0078125 where the
    // path bends sharply"; a trace of displacement control: "8 steps of
    // 0.25 m of node 11's ux", ", those from its 0.5 m to 0.75 m cut down to
    // steps of 0.0625 m".
    static std::string traceSteps(const TraceSummary& trace);
    // The steps that took the step again, as advice names them: "Newton's
    // steps of 0.125 from the step's start", and where cut ", cut to
    // 0.0078125 from load factor 0.75 to 0.875,".
    static std::string tracedSteps(const TraceSummary& trace);
    struct FailedStep {
        StepFailure kind = StepFailure::other;
        // For iterations that ran out: the test's statement name and its
        // iteration limit.
        std::string test;
        int iterations = 0;
        // For a singular system: whether the model's initial stiffness holds
        // it (see initialStiffnessHolds): the state of the model took the
        // stiffness, not a missing support. For iterations that ran out or
        // elements that could not be updated: whether the tangent of the
        // state the last iteration reached is singular so
        // (equationLostAtTrialState).
        bool limit = false;
        // For a static step of load control that did not converge: whether
        // a tangent its iterations formed, or that of the state they
        // reached, had lost the definiteness of the run's first (its
        // material softens past its peak, or it snaps through or buckles):
        // the load asked is past the most the model carries on its path.
        bool pastPeak = false;
        // Of those, whether the run began past that peak: its first
        // tangent was not positive definite.
        bool startedPast = false;
        // Of those, whether the only sign of it is the model's forces falling
        // along an increment of the iterations (no tangent was seen to lose
        // its definiteness): an increment that overshot to states off the
        // model's path (a quasi-Newton update far from the tangent) shows it
        // as well, below any peak, so the cause is told as one of two.
        bool byFall = false;
        // For a singular system whose tangent was formed at a state far off
        // the model's path (an iteration far out, its unbalance no load of
        // the pattern), where the initial stiffness holds: that state took
        // the stiffness, which tells nothing of a limit of the model.
        bool farOff = false;
        // Of those past a peak: whether the tangent there lost all its
        // stiffness along the way the iterations went (a plateau of the
        // load: a perfectly plastic material yielded through), with the
        // share of the initial stiffness it keeps.
        bool plateau = false;
        double stiffnessLeft = 0.0;
        // Where no state of the path told a limit: the step's first
        // increment overshot, its state carrying this many load increments
        // more than the step asks for (0: it did not);
        double overshoot = 0.0;
        // or no iteration came nearer to balance than the step's start, from
        // a state that keeps a small share of its initial stiffness along
        // the load (stiffnessLeft): the load may be past the model's
        // collapse load, or the step too large for its iterations.
        bool nearCollapse = false;
        // For an overshoot: the algorithm that follows a stiffening model
        // where the one defined does not ("define algorithm Newton;, which
        // ..."), or null.
        const char* algorithmFix = nullptr;
        // For iterations that ran out: whether they diverged, the measure of
        // their test growing a thousandfold past its least, or to no finite
        // number: the state they reached tells nothing of the model's
        // round-off, nor of its path.
        bool diverged = false;
        // Whether the signs of a limit told (limit, pastPeak, plateau,
        // nearCollapse) were found by the trace (trace, below) rather than
        // by the step's own iterations.
        bool traced = false;
        // Whether a limit the step's own iterations showed was dropped, the
        // trace having stopped short with no sign of one.
        bool unsettled = false;
        // What Newton found taking the step again from its start in pieces
        // (PathTrace); Found::reached drops every sign of a limit the
        // step's own iterations showed (the step's load lies on the path),
        // but for a state reached at the model's collapse (nearCollapse
        // with it: the trace reached the load keeping stiffnessLeft, at
        // most collapseShare).
        TraceSummary trace;
        // Where that trace stopped short of the step's load at its smallest
        // pieces with no sign of a limit: whether the model carries more
        // than the load factor it reached (reachedMost) is not known; the
        // translation the path moved most since the run began
        // (driveNode's driveDof, by driveMotion), which displacement
        // control follows past that state and so tells it.
        bool limitUnknown = false;
        double reachedMost = 0.0, stoppedTo = 0.0;
        int driveNode = 0;
        std::string driveDof;
        double driveMotion = 0.0, driveBefore = 0.0, driveElastic = 0.0, driveNear = 0.0, nearLoad = 0.0;
        // For a singular system: whether the DOF's node lost its contacts
        // to a load that lifts it off them (contact_watch::liftedOffAt).
        bool liftOff = false;
        // What the model's materials told of their elastic range where the
        // step began and along its trace (PathTrace::yield): the words of a
        // collapse, of a plateau and of yielding are said only where some
        // point yielded; a model that stays elastic is told the limits and
        // the soft branches of its elastic path.
        MaterialYield yield = MaterialYield::unknown;
        // For iterations that ran out: whether ten times as many take the
        // step (convergesWithMoreIterations), the advice to allow more of
        // them given only then.
        bool moreIterationsTake = true;
        // Whether the run's algorithm searches along its increments already
        // (a line search is then no advice).
        bool searchesLine = false;
        // For iterations that ran out: whether the test's tolerance lies far
        // below the round-off its measure is computed to at the model's
        // scale (told in a line of its own), which no iteration reaches.
        bool belowRoundOff = false;
        // For iterations that ran out: whether the system has no free
        // unknowns (every DOF held), over which the average norms are 0 / 0,
        // no number, that meets no tolerance: the test failed, not the model.
        bool noFreeUnknowns = false;
        // For a step off the path: whether its state turned a node past its
        // element's chord by more than the element tells, where the smaller
        // steps did not reach its load (OffPathStep::turn).
        bool unseenTurn = false;
        // Whether the trace, which settles what the step's own iterations
        // showed of a limit, was stopped by the bound of what the account
        // runs, where those iterations showed some sign of one: none is told.
        bool unchecked = false;
        // What that trace showed of smaller steps where it did not reach
        // the step's load and told no limit: `smallerFailed` where none of
        // its pieces converged from the step's start, cut as far as it goes
        // (down to smallerFinest): no smaller step down to that size takes
        // it, so none is advised; `smallerCutShort` where the bound of what
        // the account runs stopped it at load factor smallerReached, short
        // of the load: whether smaller steps take it is not known.
        bool smallerFailed = false;
        bool smallerCutShort = false;
        double smallerFinest = 0.0, smallerReached = 0.0;
        // Where the account's count stopped it: the maximum_iterations of the
        // convergence test under which the same account, taken again here
        // as a run with it takes it, ran to its end (0: none was found), and
        // why none was, where the time kept it from being found.
        int iterationsThatTell = 0;
        bool iterationsTimed = false, iterationsCheckEnded = false;
        double iterationsCheckSeconds = 0.0;
        int iterationsCheckTimes = 0;
    };
    using StepAccount = std::function<void(const FailedStep&)>;
    // With keepRevertLines, the revert's lines are written as without an
    // account, and the account's line comes after "Reverted to last commit".
    int endAtDivergedStep(IncrementalIntegrator& integrator, EquiSolnAlgo& algorithm,
                          const std::function<void()>& rerunStep, const StepAccount& account = {},
                          bool keepRevertLines = false);
    // What the line that ends a run at a failed step says of the step.
    struct FailedStepText {
        // "the transient run's step 3 of 10, from t = 0.2 s to 0.3 s (time
        // step 0.1 s)": the run, the step and where it went.
        std::string step;
        // What follows "failed" before the cause (the smallest step a
        // variable-step run takes), or "".
        std::string atSize;
        // Where the run ends: "t = 0.2 s", "load factor 20".
        std::string end;
        // The change of the step's size that may carry it: "take a smaller
        // time_step".
        std::string smallerStep;
        // The step's size, its unit (" s" or "") and whether the run cuts
        // its steps by its own rule (a variable-step run).
        double size = 0.0;
        const char* unit = "";
        bool variable = false;
        // Whether the run takes a failing step again in halves where the
        // sub-increments are on (load control and the fixed-step transient
        // run; displacement control and arc length set each step's load
        // factor by their own condition and take none).
        bool halves = true;
        // The integrator that takes no halves, as the run names it
        // ("displacement control"), where halves is false.
        const char* integrator = "";
    };
    // The one line that ends a run at a step that failed, on the error
    // stream: the run's step, what failed (the test and its iteration
    // limit, a singular system), where the run ends and what the script can
    // change. Every run that ends at a failed step gives it.
    void tellFailedStep(const FailedStep& failed, const FailedStepText& text, IncrementalIntegrator& integrator) const;
    // Names the DOF and node of an equation at which the system was found
    // singular, on the error stream, and why. With heldAtStart (the model's
    // initial stiffness holds every DOF) the cause it gives, where nothing
    // more particular is known (a contact, a spent element, a driven node),
    // is the state the model reached: materials at the limit of their
    // strength, or a buckling where an element follows large displacements,
    // not a mechanism or a missing support.
    // `system` opens the line: the system that is singular.
    // Where the model's materials are known to have stayed elastic
    // (`yield`), the cause is its geometry: a limit point or a bifurcation
    // of its elastic path, never its materials' strength.
    // With atState, the state whose tangent is singular is no state of the
    // model's path (one an iteration reached far off it, or one of a step
    // whose load smaller steps reach): those words name it in place of a
    // limit load.
    static void reportSingularEquation(AnalysisModel& model, int equation, bool heldAtStart = false,
                                       const char* system = "The system of equations",
                                       const char* atState = nullptr,
                                       MaterialYield yield = MaterialYield::unknown);
    // The flexibility of the model's initial stiffness K0 along a load B,
    // B . K0^-1 B, assembled and factorised in the system (whose matrix and
    // solution it leaves to the next assembly); 0 where it cannot be formed
    // or solved.
    static double initialFlexibility(IncrementalIntegrator& integrator, const Vector& load);
    // A tangent at a state of the path that keeps at most this share of
    // the initial stiffness along the way the iterations went has lost it
    // all but round-off (a plateau of the load).
    static constexpr double plateauShare = 1e-8;
    // A step whose start keeps at most a tenth of the model's initial
    // stiffness along its load (its flexibility there ten times the
    // initial's or more) began near a collapse: a perfectly plastic model
    // loses its stiffness ever faster as it nears its collapse load (a
    // footing keeps a sixth of it at 0.8 of that load, a twentieth at 0.98).
    static constexpr double collapseFlexibility = 10.0;
    // A state of the path that keeps at most this share of the initial
    // stiffness along its load is at the model's collapse: one more load
    // increment moves it a thousand times as far as it moved where the run
    // began (a perfectly plastic footing reaches such states within a
    // fraction of a percent of its collapse load, along its plateau).
    static constexpr double collapseShare = 1e-3;
    // After a static step met a singular tangent: whether the model's
    // initial stiffness, assembled and factorised in the same system, is
    // regular. A model that its initial stiffness holds lost the stiffness
    // on the way (its materials yielded through or softened, or it
    // buckles); one whose initial stiffness is singular too is a mechanism
    // or misses a support. False for a transient integrator (its tangent
    // holds the masses) and when the check cannot be made. The system's
    // matrix and solution are left to the next assembly.
    static bool initialStiffnessHolds(IncrementalIntegrator& integrator);
    // After a static step whose iterations ran out or whose elements could
    // not be updated, where the iterations did not meet a singular tangent
    // of their own (a modified Newton or BFGS iteration keeps the step's
    // first tangent): the equation at which the tangent of the state the
    // last iteration reached is singular where the model's initial
    // stiffness is regular (the model lost its stiffness on the way: a
    // limit load), or -1. The system's matrix and solution are left to the
    // next assembly.
    // With work, also the work dU . B of the increment that tangent gives
    // for the last unbalance B (dU . K dU; 0 where it gave none).
    static int equationLostAtTrialState(IncrementalIntegrator& integrator, double* work = nullptr);
    // Names the node and DOF of the largest entry of the unbalance of the
    // last iteration, on the error stream; returns the node (0: none).
    static int reportLargestUnbalance(AnalysisModel& model, const Vector& unbalance);
    // When plain Newton's iterations ran out without their measure falling
    // (the last half of them no lower than half of the lowest of the first
    // half, and not growing away tenfold either: they swing or stall where
    // a point of the material yields and unloads in turn), a line on the
    // error stream that names the line searches, which scale each
    // iteration's increment and may carry such a step on, and smaller load
    // steps. A hardened von Mises point (hardening modulus H', shear
    // modulus G) unloaded in one step from its elastoplastic tangent takes
    // the elastic strain of the unloading plus the plastic strain 1 / H'
    // times it, which the elasticity turns into 2G / H' times it more of
    // deviatoric stress: its stress moves by (3G + H') / H' times the
    // unloading, past the reverse yield unless the unloading is below
    // 2 sigma_y H' / (3G + H') (the elastic range is at least 2 sigma_y
    // wide). The increment then needs about the fraction H' / (3G + H'),
    // which the bisection search reaches and the interpolated one, held to a
    // tenth at least, does not where it is below a tenth. Where contacts at
    // `node` (the one farthest from balance) were turned open and closed and
    // back by the step's iterations, the line names them and what makes a
    // contact's force jump as it closes in place of the material's advice.
    static void reportStalledNewton(EquiSolnAlgo& algorithm, ConvergenceTest& test, Domain* domain = nullptr,
                                    int node = 0);
    // What the model's elements tell of their material points' elastic
    // range at their trial state, together (Element::materialYield): one
    // pass over the elements, read only to tell a failed step.
    static MaterialYield materialYieldOf(Domain& domain);
    // Solves the current step with the algorithm. A step whose solution is
    // not finite at some node (a load or a stiffness that overflowed, also
    // under an algorithm that checks no convergence) fails as one that did
    // not converge: -3, after a message naming the first node and DOF whose
    // trial displacement, velocity or acceleration is not a finite number.
    // The algorithm's own result otherwise.
    int solveStep(EquiSolnAlgo& algorithm);
    // After the last step of a run solved by one linear solve a step
    // (define algorithm With_no_convergence_check), before its commit: the
    // unbalanced force that solve leaves, which no later step of the run
    // takes up, on the output stream once where it is more than a thousandth
    // of the step's unbalance before its solve (a nonlinear model; a linear
    // one leaves round-off).
    void noteUnbalanceLeft(EquiSolnAlgo& algorithm, IncrementalIntegrator& integrator);
    // Where the integrator's analysis model writes its results; null when it
    // writes none (then no step is split into sub-steps and no restart file
    // is named).
    static ResultOutput* resultsOf(IncrementalIntegrator& integrator);
    // Writes the restart file of the last converged state a failed run went
    // back to, as a save after the run would (a transient run's adds what
    // its end left of the equation of motion and its scheme's history).
    virtual void saveLastConverged(ResultOutput* results);

    // What Newton finds taking a step of load control again from its start
    // in pieces (tracePieces of them, each a fixed share of the step,
    // without their commits): the states it converges to are states of the
    // model's path, as the step's own iterations' states need not be (an
    // iteration far out balances a load of the pattern as well; a step may
    // converge to an equilibrium of another branch). A limit of the path is
    // read at those states: a piece whose state has a tangent that lost the
    // definiteness of the run's first (found at the next piece's first
    // factorisation), or whose motion along its load is jumpRatio times what
    // the tangents at both its ends give for it (a jump across states that
    // carry less load); and in the piece that did not converge, a state of
    // the path its iterations reached whose tangent lost that definiteness
    // or is singular where the initial stiffness is not (close to the last
    // state of the path reached, those tell of the path).
    struct PathTrace {
        enum class Found {
            nothing,  // not traced: no step of load control, or a part of the model refused a piece
            reached,  // every piece converged, with no limit between: the path reaches the step's load
            limit,    // a limit of the path, in the piece from `from` to `to`
            stopped   // the piece from `from` (the last load factor reached) to `to` did not converge, with no sign
        } found = Found::nothing;
        int pieces = 0;
        double size = 0.0;
        double from = 0.0, to = 0.0;
        // For a limit: whether the tangent there kept no stiffness along the
        // load but round-off (a plateau of the load), not less than none (a
        // peak).
        bool plateau = false;
        // The share of the model's initial stiffness along the load that the
        // last state reached keeps (the initial stiffness's flexibility along
        // the last piece's load over the tangent's there); 0 where not known.
        double stiffnessLeft = 0.0;
        // The smallest piece taken: a piece that jumped, or whose end lost
        // the definiteness of the run's first, is taken again from its start
        // in traceCutPieces pieces, up to traceCuts times, and the trace goes
        // on from the end of the smaller pieces where they follow the path
        // smoothly. `cut` where it did, with the first of the step's pieces
        // so taken (cutFrom to cutTo).
        double finest = 0.0;
        bool cut = false;
        double cutFrom = 0.0, cutTo = 0.0;
        // For a limit by a jump that stayed as the pieces shrank: the
        // smallest piece that jumped (from and to are the step's piece
        // that holds it).
        double jumpFrom = 0.0, jumpTo = 0.0;
        // Where the smallest pieces past that jump did not converge: the
        // last load factor they reached (0 otherwise).
        double stoppedAt = 0.0;
        // For a piece that did not converge at its smallest (it could not be
        // cut further): `smallest`, and the DOF the path moved most since
        // the run began (a translation), by how much, which displacement
        // control of that DOF follows past the last state reached.
        bool smallest = false;
        int driveNode = 0;
        std::string driveDof;
        double driveMotion = 0.0, driveBefore = 0.0;
        // What that DOF moves by under the load the run added up to the last
        // state reached, by the model's initial stiffness; and, where the
        // path first came within a two-hundredth of the load factor it
        // reached most, the largest translation of the model since the run
        // began (most often that DOF's own; no more than driveMotion, with
        // its sign).
        double driveElastic = 0.0, driveNear = 0.0;
        // The load factor at that state.
        double nearLoad = 0.0;
        // The flexibility along the last converged piece's load at its end.
        double lastFlexibility = 0.0;
        // What the model's materials told of their elastic range at the
        // step's start and at the states the pieces converged to, together
        // (taken for a failed step's trace alone).
        MaterialYield yield = MaterialYield::unknown;
        // A failed step's trace stopped, at load factor `from`, where its
        // next piece would have passed what the step's account may run
        // (diagnosisLeft): found is then `nothing`, and the pieces taken
        // tell nothing of the path past that load. `byTime` where the
        // account's time bound stopped it (accountClock), not its count.
        bool unfinished = false;
        bool byTime = false;
        // A failed step's trace whose every piece that did not converge was
        // given the iterations its pace gives (each other converged within
        // those it was given): a trace whose test and account allow more
        // takes the same pieces, each in as many iterations.
        bool alike = false;
        // A trace of displacement control: the DOF it drove and its unit
        // (TraceSummary), and where it went: the DOF's value where the
        // step's own state holds it (the end it drove to) and where the
        // trace stopped.
        std::string drive, unit;
        double driveEnd = 0.0, driveReached = 0.0;
        TraceSummary summary() const {
            return {found == Found::reached, pieces, size, cut, finest, cutFrom, cutTo, drive, unit};
        }
    };
    static constexpr int tracePieces = 8;
    // A trace whose pieces may take fewer iterations than this (those of the
    // run's test) tells nothing of the path by stopping short.
    static constexpr int minimumTraceIterations = 10;
    // What a failed step's account may run to decide its lines (the trace,
    // the rerun with more iterations), in iterations: twice those the step
    // may take, `stepMaximum` (no less than twice the iterations a piece of
    // the smaller steps needs to tell anything by stopping: a step allowed
    // a handful takes no measure of the path). Where the step's iterations
    // ran out, half of its own maximum (no less than that handful) is kept
    // for the iterations past it that tell whether more take the step; the
    // smaller steps take the rest, and the iterations past it what they
    // leave too.
    struct AccountShares {
        long whole, keptForRerun, forTrace;
    };
    static AccountShares accountShares(int stepMaximum, bool ranOut) {
        const long whole = 2L * std::max(stepMaximum, minimumTraceIterations);
        const long kept =
            ranOut ? std::min(whole / 2, std::max<long>(stepMaximum / 2, minimumTraceIterations)) : 0;
        return {whole, kept, whole - kept};
    }
    static constexpr int traceCuts = 3;
    static constexpr int traceCutPieces = 4;
    // The most pieces a trace takes: past it a piece is no longer cut.
    static constexpr int traceBudget = 64;
    // Traces the step whose iterations just failed (the driver's state is
    // the state they left, which is restored after the trace: the lines on
    // the failure read it). Nothing where the driver takes no step of load
    // control.
    virtual PathTrace traceFailedStep() { return {}; }
    // The maximum_iterations of the convergence test under which that
    // trace runs to its end in the account of a run given it, taken here
    // (0: none found): ten times the step's `stepMaximum` (that run's
    // account twice that, half of it kept for the rerun with more
    // iterations where the step's ran out), where the trace runs to its end
    // under that run's bounds and, where that run's account is bounded by
    // time, within half the time it would give the trace; or, where the
    // trace took more of it and the step's iterations ran out, the least
    // multiple of five times stepMaximum, up to a hundred times it, whose
    // run (its step going on at this one's pace) gives the trace twice what
    // it took. The state the step's iterations left is restored after.
    // Where none is found because of the time (the trace, under the bounds
    // of the run given ten times the iterations, was stopped by that run's
    // time, or ended in more than the share of it a count is named in),
    // `timed` says so, with the time that run's account would leave the
    // trace (estimated from this step's pace) or, where it ended, the time
    // it took and the most times the step's iterations weighed.
    struct CountCheck {
        int iterations = 0;
        bool timed = false, ended = false;
        double traceSeconds = 0.0;
        int timesWeighed = 0;
    };
    virtual CountCheck iterationsTraceFinishesWith(int /*stepMaximum*/) { return {}; }
    // Whether the step whose iterations just ran out converges with ten
    // times as many, by the run's own algorithm from the step's start: the
    // advice to allow more iterations is given only where they take the
    // step. Under load control the state the step's iterations left is
    // restored after; under displacement control and arc length the model
    // is left at the step's start, where the run ends. The rerun is held to
    // what the step's account may still run (diagnosisLeft): moreIterationsTried
    // is the most iterations it was given, 0 where that was no more than the
    // step's own (it was not run).
    virtual bool convergesWithMoreIterations(EquiSolnAlgo&) { return true; }
    int moreIterationsTried = 0;
    // Whether those went on from the state the step's own iterations left
    // (moreIterationsTried counting them), or took the step again from its
    // start. Whether the account's time bound held them short of what its
    // count would have let them run.
    bool moreIterationsWentOn = false;
    bool moreIterationsByTime = false;
    // What a failed step's account may run to decide its message (the
    // trace from the step's start, the rerun with more iterations), in
    // iterations, each a solve of the model as one of the step's own:
    // twice the iterations of the step, or twice its test's maximum where
    // the step stopped before it (a material point's update refused); -1 while
    // none is being told. The trace and the rerun take theirs from it.
    long diagnosisLeft = -1;
    // Its bound by time, where the step's own iterations took long: the
    // trace's pieces and the rerun are given no more iterations than the
    // time left affords.
    AccountClock accountClock;
    // The wall time of the solve of the step the driver solved last, from
    // its start to its end (seconds; 0 where the driver times none).
    double stepSecondsDone = 0.0;
    // A node of a two-node element that follows large displacements (a
    // corotational beam), turned over a step by more than a quarter turn
    // more, or less, than the element's chord turned: such an element reads
    // the turns of its ends against its chord from their sines, so it reads
    // such a turn as a smaller one, and a whole turn as none. The state's
    // rotations there are not those of the element's forces.
    struct UnseenTurn {
        bool found = false;
        int node = 0, element = 0, first = 0, second = 0;
        double turn = 0.0, chord = 0.0;
    };
    // Where a step converged to an equilibrium off the path the run
    // followed, the driver ends the run there as at a failed step (its
    // results would not continue the path asked): set before it calls
    // endAtDivergedStep, with the DOF that differs most between the state
    // the step reached and the state of the path at its load, and the trace
    // that reached the latter.
    struct OffPathStep {
        bool found = false;
        int node = 0;
        std::string dof;
        double reached = 0.0, path = 0.0;
        TraceSummary trace;
        // What the materials told of their elastic range at the trace's
        // states, which are the path's.
        MaterialYield yield = MaterialYield::unknown;
        // Where the step's state turned a node by more than its element
        // tells (turn) and the trace did not reach the step's load, so that
        // no state of the path is known to compare it with: what the trace
        // found (a limit of the path, or its stop), between load factor
        // traceFrom and traceTo.
        UnseenTurn turn;
        bool traceLimit = false;
        double traceFrom = 0.0, traceTo = 0.0;
        // A step of displacement control or arc length, which finds its own
        // load factor: the step's (stepLoad), and the path's where the trace
        // reached the step's end (pathLoad); the value of the DOF the trace
        // drove at the step's end (driveEnd) and where the trace stopped
        // short of it (driveReached).
        bool controlled = false;
        double stepLoad = 0.0, pathLoad = 0.0, driveEnd = 0.0, driveReached = 0.0;
    } offPathStep;

    // The wall clock of a run: the outermost analyze call starts it, and
    // the sub-steps of a split step, which run inside that call, keep it.
    class RunClock {
    public:
        explicit RunClock(Analysis& analysis);
        ~RunClock();
        RunClock(const RunClock&) = delete;
        RunClock& operator=(const RunClock&) = delete;

    private:
        Analysis& analysis;
    };
    // What a step's progress line shows after its header: the time or load
    // factor the step goes to (`reached`, e.g. "t = 0.6 s"; none when
    // empty) and the wall time since the run began ("12 s").
    std::string progress(const std::string& reached) const;
    // "t = 0.6 s" for a time of 0.6 s, "load factor 0.5".
    static std::string quantityText(const char* before, double value, const char* after);

    // The factorisations past the run's reference (the solver's
    // factorisationsPastReference) when the step being solved began, in a
    // static run of load control; -1 where they are not watched. A failed
    // step whose iterations formed a tangent that lost the definiteness of
    // the run's first (a softening material, a structure snapping through)
    // is told as a load past the most the model carries.
    long pastReferenceAtStepStart = -1;
    // The algorithm's counts of the signs of a limit then: iterations along
    // whose increment the model's forces fell (getNumFallingSecants: an
    // algorithm that forms no tangent in its iterations tells it so), and
    // tangents that lost their definiteness along their increment
    // (getNumIndefiniteTangents: a tangent that is not symmetric tells it
    // so); and of those seen at states of the model's path, with the
    // tangents formed there that lost the run's first's definiteness. Only
    // those tell of the path: states off it (an iteration far out) tell of
    // themselves. Counts of -1 where they are not watched.
    struct LimitSigns {
        long falls = -1, indefinite = -1;
        long pathTangents = -1, pathFalls = -1, pathIndefinite = -1;
    } signsAtStepStart;
    // Whether the model's system is indefinite by its make (Lagrange
    // multipliers, pore pressures), whose first tangent's definiteness
    // tells nothing of a peak.
    bool indefiniteByMake = false;

    // The committed time (or load factor) the outermost run started from.
    double runStartTime() const { return runStartCommittedTime; }
    // The domain's change stamp at the last rebuild; 0 makes the next run
    // rebuild.
    int domainStamp = 0;
    bool systemUnsized = false;

private:
    Domain* theDomain;
    int runDepth = 0;
    std::chrono::steady_clock::time_point runStart;
    // The committed time (or load factor) the outermost run started from: a
    // run still there at its failure took no step.
    double runStartCommittedTime = 0.0;
};

// Runs a static analysis of a number of load steps. Results: 0 when every
// step was done, -1 when rebuilding the DOF mapping failed, -2 when a step's
// set-up failed, -3 when a step did not converge (the domain is back at its
// last converged state and a restart file of it is written), -4 when a step's
// output failed. A failing load-control step is split into two half steps
// when sub-stepping is on and the increment exceeds the minimum sub-step.
class StaticAnalysis : public Analysis {
public:
    StaticAnalysis(Domain& theDomain, ConstraintHandler& theHandler, DOF_Numberer& theNumberer,
                   AnalysisModel& theModel, EquiSolnAlgo& theSolnAlgo, LinearSOE& theSOE,
                   StaticIntegrator& theIntegrator, ConvergenceTest* theTest = nullptr);
    ~StaticAnalysis() override = default;
    StaticAnalysis(const StaticAnalysis&) = delete;
    StaticAnalysis& operator=(const StaticAnalysis&) = delete;

    virtual int analyze(int numSteps);
    int domainChanged() override;
    int initialize();
    void clearAll();

    int setNumberer(DOF_Numberer& theNumberer);
    int setAlgorithm(EquiSolnAlgo& theAlgorithm);
    int setIntegrator(StaticIntegrator& theIntegrator);
    int setLinearSOE(LinearSOE& theSOE);
    int setConvergenceTest(ConvergenceTest& theTest);

    ConstraintHandler* getConstraintHandlerPtr() const { return theConstraintHandler; }
    DOF_Numberer* getDOF_NumbererPtr() const { return theDOF_Numberer; }
    AnalysisModel* getAnalysisModelPtr() const { return theAnalysisModel; }
    EquiSolnAlgo* getAlgorithm() const { return theAlgorithm; }
    LinearSOE* getLinearSOEptr() const { return theSOE; }
    StaticIntegrator* getIntegrator() const { return theIntegrator; }
    ConvergenceTest* getConvergenceTest() const { return theTest; }

protected:
    // An arc-length run's file keeps its direction of travel, as a save
    // after the run does.
    void saveLastConverged(ResultOutput* results) override;

private:
    // The header of step i of n: "\nStatic Analysis: [    i/n    ] ", then
    // `progress` when given.
    void printStepHeader(int step, int numSteps, bool lineEnd, const std::string& progress = "") const;
    // Reports a failed step set-up or output and reverts the domain.
    void reportFailure(int step, int numSteps, const char* message, bool revertIntegrator);
    // The run ends at a step that did not converge: revert, restart file,
    // optional rerun with iteration output. Returns -3.
    int reportAlgorithmFailure(int step, int numSteps);
    // Splits a failed load-control step into two half steps; -3 when the
    // step cannot be split or a half step fails.
    int splitStep(double increment, int step, int numSteps);

    // The run's step being taken, of how many, and its increment under load
    // control (negative otherwise), as the line of a failed step tells them:
    // the half steps of a split step keep the step they are halves of.
    int runStep = 0;
    int runStepCount = 0;
    double runIncrement = -1.0;
    int splitDepth = 0;
    // Whether this run has warned of a step of load control that passed a
    // limit point (once a run).
    bool limitPointTold = false;
    // After a converged step of load control whose tangent, in its
    // iterations, lost the definiteness of the run's first one (or whose
    // forces fell along an increment as it jumped): the warning
    // that the step passed a limit point of the model's path (its
    // equilibrium may lie on another branch), naming the step and the
    // integrators that follow the path through it, and the evidence (a
    // tangent past the run's first, the forces falling along an increment
    // of a step that jumped, or the tangent at the state it reached). Once a
    // run.
    // With `traced`, the trace that met the limit within the step.
    void warnOfLimitPointPassed(int step, double from, double to, const char* evidence,
                                const PathTrace* traced = nullptr);
    // The nodes' displacements where the outermost run of load control
    // began, against which a trace measures the motion of the path.
    std::vector<std::pair<Node*, Vector>> runStartDisplacements;
    // Each node's place in runStartDisplacements.
    std::unordered_map<const Node*, std::size_t> runStartIndex;
    // Visits each free translation of the model: its node, its DOF's place
    // at the node, its DOF's name and its equation.
    template <class Visit>
    void eachTranslation(const Visit& visit);
    // Visits each free translation of the model: its node, its DOF's name,
    // its equation, and its committed motion since the run began.
    template <class Visit>
    void eachTranslationSinceRun(const Visit& visit);
    // Of the run's committed states under load control: the load factor of
    // most magnitude, and a state kept within a two-hundredth of it (its
    // load factor and the largest translation since the run began), the
    // one kept since it came within, replaced by the current state where the
    // kept one falls below that share (load control's load factors rise:
    // most often the first such state). A failed step's trace reads it as
    // where the path came within a two-hundredth of its most.
    struct NearCommitted {
        bool any = false, kept = false;
        double most = 0.0, load = 0.0, largest = 0.0;
    } nearCommitted;
    // Updates nearCommitted at a committed step.
    void keepNearCommitted();
    // The last converged step of the run under load control: its number
    // (0 where it has none, or it was a half of a step), and its load
    // factors.
    struct StepSpan {
        int step = 0;
        double from = 0.0, to = 0.0;
    } previousStep;
    // After a converged step of load control whose iterations met the signs
    // of a limit only at states off the model's path (an iteration far out,
    // which came back): the step judged at the state it converged to. The
    // tangent there is factorised (against the run's first), and the work
    // of the step's load increment along the step's motion is held to the
    // work along the motion that tangent gives for it: a step whose state
    // lost the definiteness, or that moved the model jumpRatio times as far
    // (or against its load), passed a limit point, and is warned of.
    // Where the step moved the model along its load far less than both
    // the tangent of its start and the tangent of the state it reached give
    // for that load (slowRatio times less), that too is evidence, and
    // `slower` is set: a state the step went to past the states between
    // (a stable path moves about as far as its tangents give), though it
    // shows no limit. With definitenessOnly, only the lost definiteness is
    // evidence. Returns the evidence the warning names, empty where the
    // state tells none.
    std::string judgeConvergedState(bool* slower = nullptr, bool definitenessOnly = false);
    static constexpr double slowRatio = 10.0;
    // Whether step `step` of `numSteps` of this run (of its halves, where it
    // takes a step in halves) is the run's last.
    bool endsRun(int step, int numSteps) const;
    // Set while the halves of the run's last step are taken.
    bool halvesEndRun = false;
    // Whether the model's tangent may change as it moves: some element
    // follows large displacements, or some material may yield (a model of
    // elastic materials and small displacements keeps its first).
    bool tangentMayChange();
    // The node of the model turned most past its element's chord over the
    // step (UnseenTurn), or none found.
    UnseenTurn turnPastChord();
    // The work of the step's load increment along the motion the step made
    // (0 where it is not known).
    double movedAlongLoad() const;
    static constexpr double jumpRatio = 3.0;
    // A piece of a trace that moved the model this many times as far as
    // the tangent at its end gives (and farther than its start's gives)
    // jumped to a branch stiffer than the states it crossed.
    static constexpr double endJumpRatio = 10.0;
    // A piece of a trace: its load factors, how many times the step's
    // pieces were cut to make it, and the jumps of the pieces it was cut
    // from (tracePath).
    struct TracePiece {
        double from, to;
        int level;
        int jumps = 0;
        double jumpFrom = 0.0, jumpTo = 0.0;
    };
    // Where a failed step's own trace stood at the start of its first piece
    // that did not converge within fewer iterations than its pace gives (or
    // that its account's bound stopped): every piece before converged within
    // the iterations it was given, and so converges alike, in as many
    // iterations, in the trace of a run whose test allows more and whose
    // account runs more (iterationsTraceFinishesWith), or did not converge within
    // those its pace gives, which that trace gives it too; that trace goes
    // on from here. What the trace had made by then (its pieces
    // still to take, the current one last, what it found, the motion and
    // the states it kept), the nodes' trial displacements there (the
    // elements' states follow from them), the domain's references of a
    // relative test, whether the tangent there was factorised for the
    // piece's first iteration, and what the pieces before spent of the
    // account: iterations of its count, and of its clock the time and
    // iterations since the trace began.
    struct TraceRestart {
        bool held = false;
        std::vector<TracePiece> pending;
        PathTrace trace;
        std::vector<Vector> displacements;
        double references[3] = {0.0, 0.0, 0.0};
        Vector total, load, startPrediction;
        std::vector<std::pair<double, double>> pieceEnds;
        double reached = 0.0;
        long mostConverged = 0;
        int taken = 0;
        bool tangentAtStart = false;
        long spent = 0, clockIterations = 0;
        double seconds = 0.0;
    };
    TraceRestart traceRestart;
    // The trace of the step of load control from `from` (the committed
    // state, which it goes back to first) to `to`, quietly: the model ends
    // at the last state it reached, whose motion from the step's start (in
    // the system's equations) goes to `motion` where given. A failed step's
    // trace keeps where it stood in `restart` where given; with `resume` it
    // goes on from there instead (from the state kept, the model first set
    // to it).
    PathTrace tracePath(double from, double to, Vector* motion, TraceRestart* restart = nullptr, bool resume = false);
    // The trace of the step of displacement control or arc length just
    // converged (its motion from the committed state `moved`, in the
    // system's equations), quietly: Newton, from the committed state (it
    // goes back there first), takes the step again by displacement control
    // in tracePieces pieces, a piece that does not converge (or whose state
    // turns a node past its element's chord) cut as tracePath cuts it. It
    // drives the step's own control DOF, or under arc length the
    // translation the reference load moves most at the step's start, to the
    // value the step's state holds. The model ends at the last state
    // reached, whose motion from the committed state goes to `motion`;
    // found is `reached` where the pieces came to the step's end.
    PathTrace traceControlledStep(const Vector& moved, Vector& motion);
    PathTrace traceFailedStep() override;
    CountCheck iterationsTraceFinishesWith(int stepMaximum) override;
    // Runs `work` on the state a failed step's iterations left, which it
    // restores after: the nodes' trial values and the system's unbalance,
    // increment and singular equation.
    void keepingFailedState(const std::function<void()>& work);
    bool convergesWithMoreIterations(EquiSolnAlgo& algorithm) override;
    // After a converged step of load control that showed signs of a limit
    // (`evidence`, their words): the step traced. A trace that reached the
    // step's load at the state the step converged to (but for a tenth of
    // the step's motion, in each kind of DOF) leaves the model there, and
    // nothing is told: the signs were of states off the path. One that
    // reached it elsewhere tells that the step converged off the path:
    // offPathStep is set and -3 returned (the run ends there, or takes the
    // step again in halves). Otherwise the step is solved again as it was
    // (its result returned) and warned of as passing a limit point; or,
    // where the step's state turned a node past its element's chord
    // (`turn`), the step is not taken either: offPathStep names the turn and
    // what the trace found, and -3 is returned. Where the step moved the
    // model far less along its load than its tangents give (`slower`), with
    // no limit shown, a trace that does not reach its load tells nothing,
    // and the step is kept quietly.
    // A step of displacement control or arc length (which follow the path
    // through its limits, and tell none) is verified where its state turned
    // a node past its element's chord (`turn`), by traceControlledStep: a
    // state the trace's differs from is refused as above; one it does not
    // (but for whole turns) is kept at the trace's state, the path's.
    int verifyConvergedStep(const std::string& evidence, const UnseenTurn& turn = {}, bool slower = false);

    ConstraintHandler* theConstraintHandler;
    DOF_Numberer* theDOF_Numberer;
    AnalysisModel* theAnalysisModel;
    EquiSolnAlgo* theAlgorithm;
    LinearSOE* theSOE;
    StaticIntegrator* theIntegrator;
    ConvergenceTest* theTest;
};

#endif
