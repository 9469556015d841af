/*
 * Forwards solves and mode queries to the solver, answering with -1, zero or an empty vector when
 * there is none.
 */
#include "numerics/EigenSOE.h"

#include "numerics/Vector.h"

EigenSOE::EigenSOE(EigenSolver& solver, int classTag) : MovableObject(classTag), theSolver(&solver) {}

EigenSOE::EigenSOE(int classTag) : MovableObject(classTag) {}

// The solver must have been created with new and be deleted nowhere else.
EigenSOE::~EigenSOE() { delete theSolver; }

int EigenSOE::solve(int numModes) { return theSolver == nullptr ? -1 : theSolver->solve(numModes); }

const Vector& EigenSOE::getEigenvector(int mode) {
    // Static, so the returned reference outlives the call.
    static const Vector none;
    return theSolver == nullptr ? none : theSolver->getEigenvector(mode);
}

double EigenSOE::getEigenvalue(int mode) {
    return theSolver == nullptr ? 0.0 : theSolver->getEigenvalue(mode);
}

int EigenSOE::setSolver(EigenSolver& newSolver) {
    theSolver = &newSolver;
    return 0;
}
