#ifndef VESK_NUMERICS_LINEARSOESOLVER_H
#define VESK_NUMERICS_LINEARSOESOLVER_H

#include "numerics/SystemOfEqn.h"

// Does the numerical work of a LinearSOE on the system's own storage.
class LinearSOESolver : public Solver {
public:
    explicit LinearSOESolver(int classTag) : Solver(classTag) {}
    // Adapts the work storage to the system's current size.
    virtual int setSize() = 0;
    virtual double getDeterminant() { return 1.0; }

    // Numerical factorisations done so far (a solve with kept factors does
    // none).
    long getNumFactorisations() const { return numFactorisations; }
    // The factors just made served the solves of a matrix that does not come
    // again (a transient start's mass system, the first step's tangent of a
    // start): the next factorisation is taken as the first of the run's own
    // matrix. None by default.
    virtual void factorsUsedOnce() {}

protected:
    void countFactorisation() { ++numFactorisations; }

private:
    long numFactorisations = 0;
};

#endif
