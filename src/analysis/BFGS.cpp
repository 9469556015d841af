#include "analysis/BFGS.h"

#include <cmath>
#include <iostream>
#include <limits>

#include "analysis/ConvergenceTest.h"
#include "analysis/IncrementalIntegrator.h"
#include "domain/ClassRegistry.h"
#include "numerics/LinearSOE.h"
#include "numerics/Vector.h"

// No restart file holds the algorithm: the broker makes none.
VESK_REGISTER_TAG(EquiSolnAlgo, BFGS, 5);

int BFGS::solveCurrentStep() {
    LinearSOE* soe = getLinearSOEptr();
    if (!readyToSolve(std::cerr)) return -5;
    startSecants();

    const int n = soe->getNumEqn();
    Vector rPrev(n), rNew(n), dx(n), s(n), y(n), v(n), w(n), z(n);

    if (formUnbalanceTimed() < 0) {
        reportFailure(std::cerr, kUnbalanceFailed);
        return -2;
    }
    rPrev = soe->getB();
    watchPathStart();
    theTest->setEquiSolnAlgo(*this);
    if (theTest->start() < 0) {
        reportFailure(std::cerr, kTestNotStarted);
        return -3;
    }
    if (formTangentTimed(tangentFlag) < 0) {
        reportFailure(std::cerr, kTangentFailed);
        return -1;
    }
    if (solveTimed() < 0) {
        watchPathTangent();
        reportSolveFailure(std::cerr);
        return -3;
    }
    watchPathTangent();
    dx = soe->getX();

    // The first test, of the increment solved before any is applied, counts
    // as an iteration. A state it accepts is the step's, as it stands; a
    // step it finds out of iterations (maximum_iterations = 1) still takes
    // its first increment, and the test after it tells whether the step
    // failed (this one says nothing of it: the failure is said once).
    int result = theTest->testBeforeFirstIncrement();
    if (result > 0) return result;

    // The corrected inverse B^-1 = (I + w v^T) K0^-1 (I + v w^T) is applied
    // in product form: K0^-1 through the factors of the step's tangent, kept
    // by the system, so no dense matrix of the model's size is ever made.
    constexpr double eps = std::numeric_limits<double>::epsilon();
    do {
        if (updateTimed(dx) < 0) {
            reportFailure(std::cerr, kUpdateFailed);
            leavePath();
            return -4;
        }
        s = dx;
        if (formUnbalanceTimed() < 0) {
            reportFailure(std::cerr, kUnbalanceFailed);
            leavePath();
            return -2;
        }
        watchPathState();
        rNew = soe->getB();
        y.addVector(0.0, rPrev, 1.0);
        y.addVector(1.0, rNew, -1.0);

        // Without a usable pair (s, y) the iteration keeps the start-of-step
        // inverse: a modified-Newton iteration.
        const double d = s ^ rPrev;
        const double sy = s ^ y;
        noteIncrement(d);
        noteSecantWork(d, s ^ rNew);
        const bool corrected = std::fabs(d) > eps && sy != 0.0;
        z = rNew;
        if (corrected) {
            const double t = std::sqrt(std::fabs(sy / d));
            v.addVector(0.0, rPrev, -t);
            v.addVector(1.0, y, -1.0);
            w.addVector(0.0, s, 1.0 / sy);
            z.addVector(1.0, v, w ^ rNew);
        }
        if (soe->setB(z, 1.0) < 0 || solveTimed() < 0) {
            reportSolveFailure(std::cerr);
            return -3;
        }
        dx = soe->getX();
        if (corrected) dx.addVector(1.0, w, v ^ dx);
        // The test reads the unbalance and the increment this iteration
        // applied.
        soe->setB(rNew, 1.0);
        rPrev = rNew;
        soe->setX(s);
        result = theTest->test();
        outputIteration();
    } while (result == -1);
    return stepResult(result);
}

void BFGS::Print(std::ostream& s, int flag) {
    if (flag == 0) s << "BFGS" << "\n";
}
