#ifndef VESK_ANALYSIS_CONVERGENCETEST_H
#define VESK_ANALYSIS_CONVERGENCETEST_H

#include "numerics/MovableObject.h"

class EquiSolnAlgo;
class Vector;

// Decides after each iteration of an equilibrium algorithm whether the step
// has converged, must iterate again or has failed.
// Calling order: setEquiSolnAlgo, start() once the step's first unbalance is
// formed, then one test() per iteration.
class ConvergenceTest : public MovableObject {
public:
    explicit ConvergenceTest(int classTag) : MovableObject(classTag) {}
    ~ConvergenceTest() override = default;

    // A new test of the same class and settings allowing n iterations, linked
    // to the same system of equations, with no step begun; the caller owns it.
    virtual ConvergenceTest* getCopy(int n) = 0;
    // Links the test to the algorithm's system of equations; -1 when it has none.
    virtual int setEquiSolnAlgo(EquiSolnAlgo& theAlgo) = 0;
    // Begins a step; -1 without a system of equations.
    virtual int start() = 0;
    // The iteration number (1 or more) when converged, -1 to iterate again,
    // -2 when the step has failed.
    virtual int test() = 0;
    // The test an algorithm makes before it applies its first increment (a
    // quasi-Newton step's, of the increment it solved for): a step found
    // there to be out of iterations goes on to that increment all the same,
    // and the test after it tells whether the step failed, so this one says
    // no failure. test() where the class has no failure to keep unsaid.
    virtual int testBeforeFirstIncrement() { return test(); }
    virtual int getNumTests() = 0;
    virtual int getMaxNumTests() = 0;
    virtual double getRatioNumToMax() = 0;
    virtual const Vector& getNorms() = 0;
};

#endif
