/*
 * Solves one equilibrium step at a time, either with a single linear solve or by Newton
 * iterations, and offers three adjoint solves that follow the same phases. Data goes round one
 * loop: the integrator fills the system's matrix and its unbalance B, the system solves for X, and
 * X goes back to the integrator as an increment. Beside that loop the base class keeps a watch on
 * the model's load path, which reads B and X in place. Its calls therefore have to sit exactly
 * between the phases where those vectors still hold the values meant. Failures come back as
 * negative codes, with at most one explanation printed.
 */
#include "analysis/EquiSolnAlgo.h"

#include <iostream>
#include <utility>
#include <limits>

#include "analysis/ConvergenceTest.h"
#include "analysis/IncrementalIntegrator.h"
#include "numerics/StepTimers.h"
#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "domain/StepRefusal.h"
#include "numerics/ID.h"
#include "numerics/LinearSOE.h"
#include "numerics/LinearSOESolver.h"
#include "numerics/MemoryGuard.h"

VESK_REGISTER(EquiSolnAlgo, Linear, 1);
VESK_REGISTER(EquiSolnAlgo, NewtonRaphson, 2);
VESK_REGISTER(EquiSolnAlgo, ModifiedNewton, 3);

using step_timers::Scope;

namespace {

// Runs one timed phase; a failing phase leaves its timer running.
template <class Call>
bool timedPhase(const char* timer, Call call) {
    Scope scope(timer);
    // Failure is a negative result alone; zero and positive results count as success.
    if (call() < 0) {
        scope.abandon();
        return false;
    }
    return true;
}

// A state whose unbalance leaves, beside a multiple of the step's load
// increment, at most this many load increments is one of the path. A
// yielding material's iterate leaves a few (the plastic flow's change of
// volume unbalances the directions across the load); an iteration that went
// far out leaves hundreds and more.
constexpr double offPathIncrements = 10.0;

}  // namespace

// Needs B as the step's first formUnbalance left it, since everything later in the step is
// measured against this vector and its norm. The counts of falling secants and lost tangents are
// not reset here: they run on across steps.
void EquiSolnAlgo::watchPathStart() {
    const Vector& b = theSOE->getB();
    if (pathLoad.size() != b.size()) pathLoad = Vector(b.size());
    pathLoad = b;
    pathLoadNorm = b.Norm();
    stateOnPath = previousOnPath = true;
    // Takes the solver's count as the baseline, so that the first solve watched reads as a fresh
    // tangent just when it factorised something.
    if (LinearSOESolver* solver = theSOE->getSolver()) factorisationsWatched = solver->getNumFactorisations();
    iterations.increments = 0;
    iterations.firstAlong = iterations.firstWork = 0.0;
    iterations.laterSeconds = 0.0;
    // These two flags guard the vectors and works recorded with them, which keep the values of an
    // earlier step until they are set again: read those only where the flag is true.
    iterations.lostOnPath = iterations.pathTangent = false;
    iterations.startUnbalance = pathLoadNorm;
    iterations.leastUnbalance = std::numeric_limits<double>::infinity();
}

// Splits B into a part along the step's load increment and a part across it, and judges each in
// units of that increment. With again set, previousOnPath stays as it is, because the state
// replaces the one the same increment reached first.
void EquiSolnAlgo::watchPathState(bool again) {
    const Vector& b = theSOE->getB();
    if (!again) previousOnPath = stateOnPath;
    // With a load increment of zero there is no direction to measure against. Such a state counts
    // as off the path, and neither leastUnbalance nor the stateSeen callback is reached.
    if (b.size() != pathLoad.size() || !(pathLoadNorm > 0.0)) {
        stateOnPath = false;
        return;
    }
    // For a load increment (10, 0) and B = (30, 50): along = 300 / 10 = 30, whole = 3400, across =
    // sqrt(3400 - 900) = 50. That is within 10 * 10 across, and along a step from load factor 1.0
    // to 1.2 pathSpan is 2 * 1.2 / 0.2 + 1 = 13, so 30 <= 130 holds too: on the path. B = (-15, 0)
    // is off it, being below -10.
    const double along = (b ^ pathLoad) / pathLoadNorm, whole = b ^ b;
    // Round-off can take the difference slightly below zero, where the square root would be NaN.
    // The clamp also turns a NaN into 0, which is why whole is tested for being finite separately.
    const double across = std::sqrt(std::max(0.0, whole - along * along));
    stateOnPath = std::isfinite(whole) && across <= offPathIncrements * pathLoadNorm &&
                  along >= -pathLoadNorm && (pathSpan <= 0.0 || along <= pathSpan * pathLoadNorm);
    // Depends on noteIncrement being called after this method: once the count has risen to 1, the
    // first state's position would no longer be stored.
    if (!again && iterations.increments == 0) iterations.firstAlong = along / pathLoadNorm;
    if (std::isfinite(whole)) iterations.leastUnbalance = std::min(iterations.leastUnbalance, std::sqrt(whole));
    if (stateSeen) stateSeen();
}

// Must run between the solve and the update: B is then still the unbalance solved for, X its
// increment, and stateOnPath still speaks of the state the tangent was formed at.
void EquiSolnAlgo::watchPathTangent() {
    LinearSOESolver* solver = theSOE->getSolver();
    if (solver == nullptr) return;
    const long made = solver->getNumFactorisations();
    // A solve that reuses older factors leaves the count unchanged and is passed over, unless
    // watchKeptTangent announced factors kept from before the step.
    const bool fresh = made != factorisationsWatched || keptTangentWatched;
    factorisationsWatched = made;
    keptTangentWatched = false;
    if (fresh && stateOnPath) {
        iterations.pathTangent = true;
        if (iterations.pathUnbalance.size() != theSOE->getB().size())
            iterations.pathUnbalance = Vector(theSOE->getB().size());
        iterations.pathUnbalance = theSOE->getB();
        iterations.pathWork = theSOE->getX() ^ theSOE->getB();
    }
    if (fresh && stateOnPath && solver->lastPastReference()) {
        ++pathTangentsPast;
        // The count above takes in each such tangent, whereas the details are held for the first
        // of the step alone.
        if (!iterations.lostOnPath) {
            iterations.lostOnPath = true;
            iterations.lostUnbalance = theSOE->getB();
            iterations.lostWork = theSOE->getX() ^ theSOE->getB();
        }
    }
}

void EquiSolnAlgo::noteIncrement(double work) {
    const auto now = std::chrono::steady_clock::now();
    if (iterations.increments++ == 0) {
        iterations.firstWork = work;
        iterations.firstIncrementAt = now;
    } else {
        // Overwritten at each later increment, so it spans from the first to the latest.
        // Increments at 0, 2 and 5 seconds give 5, and laterPace() then returns 5 / 2 = 2.5.
        iterations.laterSeconds = std::chrono::duration<double>(now - iterations.firstIncrementAt).count();
    }
}

int EquiSolnAlgo::formTangentTimed(int flag) {
    int result = 0;
    // The lambda stores the integrator's own code in result, so the bool of timedPhase can be
    // dropped; the three wrappers below work the same way.
    timedPhase("SOE_Form_K", [&] { return result = theIntegrator->formTangent(flag); });
    return result;
}

int EquiSolnAlgo::formUnbalanceTimed() {
    int result = 0;
    timedPhase("SOE_Form_b", [&] { return result = theIntegrator->formUnbalance(); });
    return result;
}

int EquiSolnAlgo::solveTimed() {
    int result = 0;
    timedPhase("SOE_Solve", [&] { return result = theSOE->solve(); });
    return result;
}

int EquiSolnAlgo::updateTimed(const Vector& x) {
    int result = 0;
    timedPhase("SOE_Update", [&] { return result = theIntegrator->update(x); });
    return result;
}

int Linear::solveCurrentStep() {
    // Linear_Elastic is the same statement.
    const char* prefix = "WARNING: define algorithm With_no_convergence_check: ";
    AnalysisModel* model = getAnalysisModelPtr();
    IncrementalIntegrator* integrator = getIncrementalIntegratorPtr();
    LinearSOE* soe = getLinearSOEptr();
    if (model == nullptr || integrator == nullptr || soe == nullptr) {
        std::cerr << prefix << "the algorithm is not linked to a model\n";
        return -5;
    }
    if (formTangentTimed(0) < 0) {
        std::cerr << prefix << "the stiffness could not be formed\n";
        return -1;
    }
    if (formUnbalanceTimed() < 0) {
        std::cerr << prefix << "the unbalanced forces could not be formed\n";
        return -2;
    }
    // Read before the solve and the update, as unbalanceSolved() reports the unbalance the step
    // began with.
    solved = soe->getB().Norm();
    if (solveTimed() < 0) {
        // A singular system is named by the analysis, with its node and DOF.
        if (soe->getSingularEquation() < 0 && !refuseStepWithoutMemory(*soe)) std::cerr << prefix << "the system of equations could not be solved\n";
        return -3;
    }
    if (updateTimed(soe->getX()) < 0) {
        // A refusal noted during the update has already given its reason, so a second message is
        // held back.
        if (!step_refusal::noted()) std::cerr << prefix << "the model could not be updated to the solution\n";
        return -4;
    }
    return 0;
}

// Runs the three kinds of adjoint step through one sequence of matrix, right-hand side, solve and
// update; they differ in the matrix formed, the right-hand side asked for and the quantity
// updated. It uses the adjoint integrator, which only the four-argument setLinks provides: without
// it the result is -5.
int Linear::solveAdjointStep(AdjointStep which) {
    const char* prefix = which == AdjointStep::Last     ? "WARNING Linear::solveLastAdjointStep() -"
                         : which == AdjointStep::Middle ? "WARNING Linear::solveMiddleAdjointStep() -"
                                                        : "WARNING Linear::solveFirstAdjointStep() -";
    AnalysisModel* model = getAnalysisModelPtr();
    IncrementalIntegrator* integrator = getAdjointIncrementalIntegratorPtr();
    LinearSOE* soe = getLinearSOEptr();
    if (model == nullptr || integrator == nullptr || soe == nullptr) {
        std::cerr << prefix << "setLinks() has not been called.\n";
        return -5;
    }
    // The first adjoint step solves with the global mass, the other two with the tangent.
    if (which == AdjointStep::First) {
        if (!timedPhase("SOE_Form_K", [&] { return integrator->formGlobalMass(); })) {
            std::cerr << prefix << "the Integrator failed in formGlobalMass()\n";
            return -1;
        }
    } else if (!timedPhase("SOE_Form_K", [&] { return integrator->formTangent(0); })) {
        std::cerr << prefix << "the Integrator failed in formTangent()\n";
        return -1;
    }
    const int rhsKind = which == AdjointStep::Last ? 1 : which == AdjointStep::Middle ? 0 : 2;
    if (!timedPhase("SOE_Form_b", [&] { return integrator->formAdjointRHS(rhsKind); })) {
        std::cerr << prefix << "the Integrator failed in formAdjointRHSLastStep()\n";
        return -2;
    }
    if (!timedPhase("SOE_Solve", [&] { return soe->solve(); })) {
        std::cerr << prefix << "the LinearSOE failed in solve()\n";
        return -3;
    }
    const Vector& x = soe->getX();
    bool updated;
    const char* failure;
    switch (which) {
        case AdjointStep::Last:
            updated = timedPhase("SOE_Update", [&] { return integrator->updateLambda(x); });
            failure = "the Integrator failed in updateLambda()\n";
            break;
        case AdjointStep::Middle:
            updated = timedPhase("SOE_Update", [&] { return integrator->updateLambdaT(x); });
            failure = "the Integrator failed in updateLambdaT()\n";
            break;
        default:
            updated = timedPhase("SOE_Update", [&] { return integrator->updateDotDotLambdaT(x); });
            failure = "the Integrator failed in updateDotDotLambdaT()\n";
            break;
    }
    if (!updated) {
        std::cerr << prefix << failure;
        return -4;
    }
    return 0;
}

int Linear::solveLastAdjointStep() { return solveAdjointStep(AdjointStep::Last); }
int Linear::solveMiddleAdjointStep() { return solveAdjointStep(AdjointStep::Middle); }
int Linear::solveFirstAdjointStep() { return solveAdjointStep(AdjointStep::First); }

void Linear::Print(std::ostream& s, int) { s << "\t Linear algorithm"; }

// Relies on the callers having passed readyToSolve, since the integrator is used without a null
// check.
void IteratingAlgo::outputIteration() {
    if (!outputIterations) return;
    ++outputCounter;
    getIncrementalIntegratorPtr()->output_iteration(outputCounter);
}

bool refuseStepWithoutMemory(const LinearSOE& soe) {
    if (!soe.factorisationLackedMemory()) return false;
    if (!step_refusal::noted()) {
        std::cerr << "Error: the system of equations of the step (" << soe.getNumEqn()
                  << " equations) could not be factorised: its factor needs more memory than "
                  << memory_guard::shortage() << ".\n";
        step_refusal::note();
        memory_guard::note_refusal();
    }
    // True also when the refusal was noted earlier, so callers stay silent without the message
    // being printed twice.
    return true;
}

bool IteratingAlgo::readyToSolve(std::ostream& messages) const {
    if (getAnalysisModelPtr() != nullptr && getIncrementalIntegratorPtr() != nullptr && getLinearSOEptr() != nullptr &&
        theTest != nullptr)
        return true;
    reportFailure(messages, "the algorithm is not linked to a model, or no convergence test is set");
    return false;
}

// The test's -2 would otherwise read as a failed formUnbalance in the codes of solveCurrentStep.
int IteratingAlgo::stepResult(int result) { return result == -2 ? -3 : result; }

void IteratingAlgo::reportFailure(std::ostream& messages, const char* what) const {
    if (step_refusal::noted()) return;  // the refusal said why
    messages << "WARNING: " << (statement.empty() ? classStatement() : statement.c_str()) << ": " << what << "\n";
}

void IteratingAlgo::reportSolveFailure(std::ostream& messages) const {
    const LinearSOE* soe = getLinearSOEptr();
    // The singular equation is asked first, so a singular system does not lead to a refusal for
    // memory. The second call may itself print and note that refusal.
    if (soe != nullptr && (soe->getSingularEquation() >= 0 || refuseStepWithoutMemory(*soe))) return;
    reportFailure(messages, "the system of equations of this iteration could not be solved");
}

void IteratingAlgo::record(RecordIO& r) {
    // One body serves both directions: the record either sends tangentFlag or overwrites it, and
    // only the failure text depends on which.
    r.failingWith(r.sending() ? "IteratingAlgo::sendSelf() - failed to send the tangent flag\n"
                              : "IteratingAlgo::receiveSelf() - failed to receive the tangent flag\n")
        .ints(tangentFlag);
}

// Forms a tangent in each iteration, except that the first may solve with factors announced by
// keepStartTangent().
int NewtonRaphson::solveCurrentStep() {
    // The exchange comes before the flag test so that the announcement is used up even when
    // tangentFlag is not 0 or the step fails early; a later step would otherwise solve with
    // outdated factors.
    bool kept = std::exchange(startTangentKept, false) && tangentFlag == 0;
    LinearSOE* soe = getLinearSOEptr();
    if (!readyToSolve(std::cerr)) return -5;
    startSecants();
    if (formUnbalanceTimed() < 0) {
        reportFailure(std::cerr, kUnbalanceFailed);
        return -2;
    }
    watchPathStart();
    theTest->setEquiSolnAlgo(*this);
    if (theTest->start() < 0) {
        reportFailure(std::cerr, kTestNotStarted);
        return -3;
    }
    const int flag = tangentFlag == 3 ? 1 : tangentFlag;
    int result = -1;
    do {
        // No factorisation takes place in this pass, so the unchanged count alone would hide the
        // kept tangent from the path watch.
        if (kept) watchKeptTangent();
        // Clearing kept here makes the skip last one pass; from the second iteration on a tangent
        // is formed.
        if (!std::exchange(kept, false) && formTangentTimed(flag) < 0) {
            reportFailure(std::cerr, kTangentFailed);
            return -1;
        }
        if (solveTimed() < 0) {
            watchPathTangent();
            reportSolveFailure(std::cerr);
            return -3;
        }
        watchPathTangent();
        // Taken now because the next formUnbalance replaces B. The same X against the new B gives
        // the work after: 10 before and 12 after make 10 - 12 = -2, a falling secant, while 10 and
        // 1 make 9, a rising one.
        const double before = soe->getX() ^ soe->getB();
        if (updateTimed(soe->getX()) < 0) {
            reportFailure(std::cerr, kUpdateFailed);
            // The state was not reached properly, so lastStateOnPath() must not go on answering
            // for the one before it.
            leavePath();
            return -4;
        }
        if (formUnbalanceTimed() < 0) {
            reportFailure(std::cerr, kUnbalanceFailed);
            leavePath();
            theTest->test();
            outputIteration();
            return -3;
        }
        // The order of these four calls matters. watchPathState moves the on-path flags on, so
        // that they describe both ends of this increment for the notes that follow, and
        // noteTangentWork compares with the stepWork that noteSecantWork has just raised.
        watchPathState();
        noteIncrement(before);
        noteSecantWork(before, soe->getX() ^ soe->getB());
        noteTangentWork(before);
        result = theTest->test();
        // A test result of -1 asks for another iteration; -2 means the test gave up, and a
        // non-negative result accepts the state.
        outputIteration();
    } while (result == -1);
    if (result == -2) return -3;
    return result;
}

void NewtonRaphson::Print(std::ostream& s, int flag) {
    if (flag == 0) s << "NewtonRaphson" << "\n";
}

// Forms the tangent once, before the test starts, and repeats only solve, update and unbalance.
int ModifiedNewton::solveCurrentStep() {
    LinearSOE* soe = getLinearSOEptr();
    if (!readyToSolve(std::cerr)) return -5;
    startSecants();
    if (formUnbalanceTimed() < 0) {
        reportFailure(std::cerr, kUnbalanceFailed);
        return -2;
    }
    watchPathStart();
    if (formTangentTimed(tangentFlag) < 0) {
        reportFailure(std::cerr, kTangentFailed);
        return -1;
    }
    theTest->setEquiSolnAlgo(*this);
    if (theTest->start() < 0) {
        reportFailure(std::cerr, kTestNotStarted);
        return -3;
    }
    int result = -1;
    do {
        if (solveTimed() < 0) {
            watchPathTangent();
            reportSolveFailure(std::cerr);
            return -3;
        }
        // Called in each iteration, but it records something only where the solver's factorisation
        // count has moved.
        watchPathTangent();
        const double before = soe->getX() ^ soe->getB();
        if (updateTimed(soe->getX()) < 0) {
            reportFailure(std::cerr, kUpdateFailed);
            leavePath();
            return -4;
        }
        if (formUnbalanceTimed() < 0) {
            reportFailure(std::cerr, kUnbalanceFailed);
            leavePath();
            return -2;
        }
        watchPathState();
        noteIncrement(before);
        // No noteTangentWork follows: the work of an increment solved with the step's one tangent
        // would tell of that starting tangent, not of the state reached. Softening shows here
        // through the secants.
        noteSecantWork(before, soe->getX() ^ soe->getB());
        result = theTest->test();
        outputIteration();
    } while (result == -1);
    return stepResult(result);
}

void ModifiedNewton::Print(std::ostream& s, int flag) {
    if (flag == 0) s << "ModifiedNewton";
}
