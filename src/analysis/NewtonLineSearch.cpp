/*
 * Runs Newton iterations in which an increment that the copied convergence test does not accept is
 * rescaled by a line search. The algorithm solves for the increment, applies it in full, reforms
 * the unbalance and hands the energy products before and after (s0, s1) to search(), which sets
 * the shared state that each run() works on. Every trial goes through moveTo(), so the nodes, the
 * right-hand side and the applied eta stay in step. finish() then writes the scaled increment back
 * to the system, and the real convergence test judges that.
 */
#include "analysis/NewtonLineSearch.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>

#include "analysis/ConvergenceTest.h"
#include "analysis/IncrementalIntegrator.h"
#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "numerics/ID.h"
#include "numerics/LinearSOE.h"

namespace {

// A line search rebuilt from a restart file takes the values the commands
// build it with.
template <class Search>
LineSearch* commandSearch() {
    // Tolerance 0.8, at most 10 trials, eta between 0.1 and 10, and a print flag of 1, which keeps
    // the search silent since printing() asks for 0. The searches' sendSelf and receiveSelf carry
    // no data, so these values hold after a restart whatever the saved search was built with.
    return new Search(0.8, 10, 0.1, 10.0, 1);
}

}  // namespace

VESK_REGISTER_FACTORY(LineSearch, InitialInterpolatedLineSearch, 1, commandSearch<InitialInterpolatedLineSearch>);
VESK_REGISTER_FACTORY(LineSearch, BisectionLineSearch, 2, commandSearch<BisectionLineSearch>);
VESK_REGISTER_FACTORY(LineSearch, RegulaFalsiLineSearch, 3, commandSearch<RegulaFalsiLineSearch>);
VESK_REGISTER_FACTORY(LineSearch, SecantLineSearch, 4, commandSearch<SecantLineSearch>);
VESK_REGISTER(EquiSolnAlgo, NewtonLineSearch, 4);

// ---- common to the searches ----------------------------------------------------

LineSearch::LineSearch(int classTag, const char* statement, double tolerance, int maxIter, double minEta,
                       double maxEta, int printFlag)
    : MovableObject(classTag), statement(statement), tolerance(tolerance), maxIter(maxIter),
      minEta(minEta), maxEta(maxEta), printFlag(printFlag) {}

// The copy of X only gives work its size; its values are overwritten by the zero factor in
// addVector before they are used. search() calls this again, so a system that changed size in
// between is still handled.
int LineSearch::newStep(LinearSOE& theSOE) {
    const int n = theSOE.getX().size();
    if (work.size() != n) {
        work = theSOE.getX();
        dU = Vector(n);
    }
    return 0;
}

int LineSearch::search(double s0In, double s1In, LinearSOE& theSOE, IncrementalIntegrator& theIntegrator) {
    soe = &theSOE;
    integrator = &theIntegrator;
    // Reset before the early return below, so that steepestFall() never reports a fall left over
    // from an earlier search.
    fell = 0.0;
    newStep(theSOE);
    // A copy is needed because finish() overwrites the system's solution vector, while every trial
    // is measured along the unscaled increment.
    dU = theSOE.getX();
    s0 = s0In;
    s1 = s1In;
    // With s0 zero the ratio is set to 0, which passes any non-negative tolerance below, so
    // moveTo() does not come to divide by s0.
    r0 = s0 != 0.0 ? std::fabs(s1 / s0) : 0.0;
    applied = 1.0;
    s = s1;
    r = r0;
    // The full increment is good enough: X already holds it and the nodes stand at it, so finish()
    // is not needed.
    if (r0 <= tolerance) return 0;
    const int res = run();
    // Called after a failed run as well, since the nodes then stand at the last applied eta and X
    // has to agree with them.
    finish();
    return res;
}

int LineSearch::moveTo(double eta) {
    // The integrator is given the difference from the present place, not the total: going from eta
    // 1 to 0.25 applies -0.75 dU.
    work.addVector(0.0, dU, eta - applied);
    if (integrator->update(work) < 0) {
        // Back to where the nodes stood before the refused move.
        work *= -1.0;
        // The unbalance is formed again after the move back, so that the right-hand side belongs
        // to the restored state. applied, s and r were not yet changed and still describe it.
        integrator->update(work);
        integrator->formUnbalance();
        return -1;
    }
    if (integrator->formUnbalance() < 0) {
        work *= -1.0;
        integrator->update(work);
        integrator->formUnbalance();
        return -2;
    }
    // s = dU . (R - F): along the move the resisting forces' work changed
    // by (eta - applied) times the change of s.
    const double before = s;
    s = -(dU ^ soe->getB());
    // Must come before applied is overwritten. Moving from eta 1 to 4 while s goes from -2 to -3
    // gives 3 * (-1) = -3, a fall; a positive product leaves fell as it was.
    fell = std::min(fell, (eta - applied) * (s - before));
    applied = eta;
    r = std::fabs(s / s0);
    return 0;
}

void LineSearch::finish() {
    work.addVector(0.0, dU, applied);
    soe->setX(work);
}

double LineSearch::bounded(double value, double rLatest) const {
    // With limits 0.1 and 10, a value of 25 becomes 10 and a value of -3 becomes 0.1. A latest
    // ratio above r0 discards the interpolation and proposes the full increment instead.
    const double eta = rLatest <= r0 ? std::min(maxEta, value) : 1.0;
    return std::max(minEta, eta);
}

void LineSearch::printTrial(const char* label, int j, double eta) const {
    std::cout << label << j << " , eta(j) : " << eta << " , Ratio |sj/s0| = " << r << "\n";
}

// ---- initial interpolated ------------------------------------------------------

InitialInterpolatedLineSearch::InitialInterpolatedLineSearch(double tolerance, int maxIter, double minEta,
                                                             double maxEta, int printFlag)
    : LineSearch(classTag, "define algorithm NewtonLineSearch", tolerance, maxIter, minEta, maxEta,
                 printFlag) {}

int InitialInterpolatedLineSearch::run() {
    if (printing())
        std::cout << "InitialInterpolated Line Search - initial       " << "    eta : " << 1 << " , Ratio |s/s0| = " << r0
                  << "\n";
    for (int j = 1; j <= maxIter; ++j) {
        // Zero of the straight line through (0, s0) and (applied, s). With s0 = -4 and s = 2 at
        // eta 1 it gives -4 / -6 = 0.667.
        const double eta = bounded(applied * s0 / (s0 - s), r);
        // The same eta again would be a move of zero length, and later trials would only repeat
        // it; this happens when a limit holds eta where it already is.
        if (eta == applied) break;
        if (int res = moveTo(eta); res < 0) return res;
        if (printing()) printTrial("InitialInterpolated Line Search - iteration: ", j, eta);
        if (r <= tolerance) break;
    }
    return 0;
}

void InitialInterpolatedLineSearch::Print(std::ostream& out, int flag) {
    if (flag == 0) out << "InitialInterpolatedLineSearch :: Line Search Tolerance = " << tolerance << "\n";
}

// ---- bracketing searches -------------------------------------------------------

int BracketingLineSearch::bracket(bool printTrials) {
    etaU = 1.0;
    sU = s1;
    // The limit is tested on the previous end, not on the new trial: with maxEta 10 the trials are
    // 4 and then 16, and only then does the growth stop.
    for (int j = 1; s0 * sU > 0.0 && etaU < maxEta; ++j) {
        const double eta = 4.0 * etaU;
        if (int res = moveTo(eta); res < 0) return res;
        sU = s;
        // etaU is left behind here, but applied already holds the accepted eta, which is what
        // finish() uses.
        if (r < tolerance) return 1;
        if (printTrials) printTrial("Bisection Line Search - bracketing: ", j, eta);
        etaU = eta;
    }
    // The loop ends on a change of sign or on the limit; the sign tells which one it was.
    if (s0 * sU > 0.0) {
        // No change of sign up to the largest eta: back to the full increment.
        moveTo(1.0);
        return 2;
    }
    return 0;
}

int BracketingLineSearch::narrow(bool halving, const char* label) {
    // The lower end starts at eta 0 with s0 even after the upper end has grown, so the first
    // bracket is [0, etaU].
    double etaL = 0.0, sL = s0;
    for (int j = 1; j <= maxIter; ++j) {
        // For ends 0 and 1 with sL = -4 and sU = 2, halving tries 0.5 and interpolation tries 1 -
        // 2/6 = 0.667. The interpolated value also passes through bounded(), so it may be moved to
        // a limit or to 1.
        const double eta = halving ? (etaL + etaU) / 2 : bounded(etaU - (etaL - etaU) * sU / (sL - sU), r);
        if (eta == applied) break;
        if (int res = moveTo(eta); res < 0) return res;
        bool last = false;
        const double product = s * sU;
        // A sign opposite to the upper end's means the zero lies between the trial and etaU, so
        // the lower end moves up. With sU = 2 and s = -1 at 0.5, the bracket becomes [0.5, 1] and
        // the next halving tries 0.75.
        if (product < 0.0) {
            etaL = eta;
            sL = s;
        } else if (product > 0.0) {
            etaU = eta;
            sU = s;
        } else {
            last = true;
        }
        // Equal end values would make the next interpolation divide by zero.
        if (sU == sL) last = true;
        // A trial that ends the search through last is printed with maxIter in place of its own
        // number.
        if (printing()) printTrial(label, last ? maxIter : j, eta);
        if (r <= tolerance || last) break;
    }
    return 0;
}

BisectionLineSearch::BisectionLineSearch(double tolerance, int maxIter, double minEta, double maxEta,
                                         int printFlag)
    : BracketingLineSearch(classTag, "define algorithm NewtonBisectionLineSearch", tolerance, maxIter, minEta, maxEta,
                           printFlag) {}

int BisectionLineSearch::run() {
    // Equal values at eta 0 and 1 give no slope to follow, so the full increment is kept and the
    // search counts as successful.
    if (s0 == s1) return 0;
    if (printing())
        std::cout << "Bisection Line Search - initial: " << "     eta(0) : " << 1 << " , Ratio |sj/s0| = " << r0
                  << "\n";
    const int bracketed = bracket(printing());
    // The outcomes 1 (tolerance met) and 2 (no bracket) both become 0, success; a negative code of
    // a failed move passes through.
    if (bracketed != 0) return std::min(bracketed, 0);
    return narrow(true, "Bisection Line Search - iteration: ");
}

namespace {

void printBracketing(std::ostream& out, const char* title, const char* pad, double tolerance, int maxIter,
                     double maxEta) {
    out << title << " :: Line Search Tolerance = " << tolerance << "\n"
        << pad << "max num Iterations = " << maxIter << "\n"
        << pad << "max value on eta = " << maxEta << "\n";
}

}  // namespace

void BisectionLineSearch::Print(std::ostream& out, int flag) {
    if (flag == 0) printBracketing(out, "BisectionLineSearch", "                         ", tolerance, maxIter, maxEta);
}

RegulaFalsiLineSearch::RegulaFalsiLineSearch(double tolerance, int maxIter, double minEta, double maxEta,
                                             int printFlag)
    : BracketingLineSearch(classTag, "Newton's method with a regula falsi line search", tolerance, maxIter, minEta, maxEta,
                           printFlag) {}

int RegulaFalsiLineSearch::run() {
    if (s0 == s1) return 0;
    if (printing())
        std::cout << "RegulaFalsi Line Search - initial: " << "      eta(0) : " << 1 << " , Ratio |s/s0| = " << r0
                  << "\n";
    // The bracketing trials stay unprinted, as bracket() labels them as a bisection's.
    const int bracketed = bracket(false);
    if (bracketed != 0) return std::min(bracketed, 0);
    return narrow(false, "RegulaFalsi Line Search - iteration: ");
}

void RegulaFalsiLineSearch::Print(std::ostream& out, int flag) {
    if (flag == 0)
        printBracketing(out, "RegulaFalsiLineSearch", "                         ", tolerance, maxIter, maxEta);
}

// ---- secant --------------------------------------------------------------------

SecantLineSearch::SecantLineSearch(double tolerance, int maxIter, double minEta, double maxEta, int printFlag)
    : LineSearch(classTag, "Newton's method with a secant line search", tolerance, maxIter, minEta, maxEta, printFlag) {}

int SecantLineSearch::run() {
    if (s0 == s1) return 0;
    if (printing())
        std::cout << "Secant Line Search - initial: " << "      eta(0) : " << 1 << " , Ratio |s/s0| = " << r0
                  << "\n";
    double etaP = 0.0, sP = s0;
    for (int j = 1; j <= maxIter; ++j) {
        // Taken before moveTo(), which replaces both applied and s; they become the previous point
        // of the next secant.
        const double etaC = applied, sC = s;
        // The first pass runs through (0, s0) and (1, s1); later ones use the two latest trials,
        // which need not enclose a zero.
        const double eta = bounded(etaC - (etaP - etaC) * sC / (sP - sC), r);
        if (eta == etaC) break;
        if (int res = moveTo(eta); res < 0) return res;
        if (printing()) printTrial("Secant Line Search - iteration: ", j, eta);
        // Two equal values of s would leave the next secant without a slope, and its formula would
        // divide by zero.
        if (s == sC || r <= tolerance) break;
        etaP = etaC;
        sP = sC;
    }
    return 0;
}

void SecantLineSearch::Print(std::ostream& out, int flag) {
    if (flag == 0) printBracketing(out, "SecantLineSearch", "                       ", tolerance, maxIter, maxEta);
}

// ---- the algorithm -------------------------------------------------------------

NewtonLineSearch::NewtonLineSearch() : IteratingAlgo(classTag, nullptr, 0) {}

// Takes ownership of the search but not of the test; the copy made here belongs to this object.
NewtonLineSearch::NewtonLineSearch(ConvergenceTest& test, LineSearch* search)
    : IteratingAlgo(classTag, &test, 0), testCopy(test.getCopy(10)), theLineSearch(search) {}

NewtonLineSearch::~NewtonLineSearch() {
    delete testCopy;
    delete theLineSearch;
}

int NewtonLineSearch::setConvergenceTest(ConvergenceTest* test) {
    theTest = test;
    // The old copy is dropped even when the new test is null, so testCopy never outlives the test
    // it was made from.
    delete testCopy;
    testCopy = nullptr;
    if (test != nullptr) {
        testCopy = test->getCopy(10);
        testCopy->setEquiSolnAlgo(*this);
    }
    return 0;
}

int NewtonLineSearch::solveCurrentStep() {
    IncrementalIntegrator* integrator = getIncrementalIntegratorPtr();
    LinearSOE* soe = getLinearSOEptr();
    if (!readyToSolve(std::cout)) return -5;
    startSecants();
    // The first solve needs the unbalance on the right-hand side; later iterations reuse the one
    // formed at the end of the iteration before.
    if (formUnbalanceTimed() < 0) {
        reportFailure(std::cerr, kUnbalanceFailed);
        return -2;
    }
    watchPathStart();
    if (theLineSearch != nullptr) theLineSearch->newStep(*soe);
    theTest->setEquiSolnAlgo(*this);
    if (theTest->start() < 0) {
        reportFailure(std::cout, kTestNotStarted);
        return -3;
    }

    int result = -1;
    do {
        if (formTangentTimed(0) < 0) {
            reportFailure(std::cout, kTangentFailed);
            return -1;
        }
        if (solveTimed() < 0) {
            watchPathTangent();
            reportSolveFailure(std::cout);
            return -3;
        }
        watchPathTangent();
        // Has to be taken before the update: formUnbalanceTimed() below replaces the right-hand
        // side with the residual at the full increment, from which s1 is formed.
        const double s0 = -(soe->getX() ^ soe->getB());
        if (updateTimed(soe->getX()) < 0) {
            reportFailure(std::cout, kUpdateFailed);
            leavePath();
            return -4;
        }
        if (formUnbalanceTimed() < 0) {
            reportFailure(std::cout, kUnbalanceFailed);
            leavePath();
            return -2;
        }
        watchPathState();
        noteIncrement(-s0);
        noteSecantWork(-s0, soe->getX() ^ soe->getB());
        noteTangentWork(-s0);

        // Whether this iteration needs a search: asked of the copy of the
        // test, whose report stays off the console.
        testCopy->setEquiSolnAlgo(*this);
        // Restarted in every iteration, so the copy judges each increment afresh while theTest
        // keeps the count of the whole step.
        testCopy->start();
        std::cout.setstate(std::ios::failbit);
        const int accepted = testCopy->test();
        std::cout.clear();

        // A positive answer accepts the full increment as it stands; zero or a negative one leads
        // to the search.
        if (accepted <= 0 && theLineSearch != nullptr) {
            const double s1 = -(soe->getX() ^ soe->getB());
            const int res = theLineSearch->search(s0, s1, *soe, *integrator);
            // The search moved along the increment from the state the
            // iteration began at: the state it ended at is the one reached.
            // (After a failed move the search went back to the full
            // increment's state, whose unbalance the system holds again.)
            watchPathState(true);
            // The arguments are arranged so that the first minus the second is the steepest fall,
            // the same difference of before and after as in the call above.
            if (theLineSearch->steepestFall() < 0.0) noteSecantWork(0.0, -theLineSearch->steepestFall());
            if (res < 0) {
                reportFailure(std::cout, res == -1 ? "the elements could not be updated to a step of the line search"
                                                : "the unbalanced forces at a step of the line search could not be formed");
                // The search's codes are translated to this method's own: a failed update is -4
                // here, since -1 already stands for a failed tangent.
                return res == -1 ? -4 : -2;
            }
        }

        // Asked after the search, so it sees the scaled increment in X and the unbalance at the
        // chosen eta. Only -1 asks for another iteration.
        result = theTest->test();
        outputIteration();
    } while (result == -1);
    return stepResult(result);
}

void NewtonLineSearch::Print(std::ostream& s, int flag) {
    if (flag == 0) s << "NewtonLineSearch\n";
    if (theLineSearch != nullptr) theLineSearch->Print(s, flag);
}

// A line search read from a record is made anew and takes the place of the
// held one once the whole record was read.
void NewtonLineSearch::record(RecordIO& r) {
    const bool sending = r.sending();
    // When receiving, this value is overwritten by the tag from the record; 0 means that no line
    // search follows.
    int searchTag = theLineSearch != nullptr ? theLineSearch->getClassTag() : 0;
    r.failingWith(sending ? "NewtonLineSearch::sendSelf(int cTag, Channel &theChannel)   - failed to send date\n"
                          : "NewtonLineSearch::receiveSelf(int cTag, Channel &theChannel) - failed to receive data\n")
        .ints(searchTag);
    std::unique_ptr<LineSearch> read;
    if (searchTag != 0) {
        r.failingWith(sending ? "NewtonLineSearch::sendSelf(int cTag, Channel &theChannel)   - failed to send line search\n"
                              : "NewtonLineSearch::receiveSelf(int cTag, Channel &theChannel) - failed to receive the "
                                "LineSerach object\n");
        if (sending)
            r.object(*theLineSearch);
        else
            r.part(read, searchTag, 0, [](FEM_ObjectBroker& broker, int tag) { return broker.getNewLineSearch(tag); },
                   "NewtonLineSearch::receiveSelf(int cTag, Channel &theChannel) - failed to obtain a LineSerach "
                   "object\n");
    }
    // After a failed read the held search stays in place, and whatever was built so far is freed
    // with the unique_ptr.
    if (sending || !r.ok()) return;
    delete theLineSearch;
    // A record with tag 0 leaves read empty, so the algorithm ends up without a line search even
    // if it held one before.
    theLineSearch = read.release();
}
