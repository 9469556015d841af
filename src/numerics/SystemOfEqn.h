#ifndef VESK_NUMERICS_SYSTEMOFEQN_H
#define VESK_NUMERICS_SYSTEMOFEQN_H

#include "numerics/MovableObject.h"

class AnalysisModel;

// Base of the linear systems of equations. Systems and solvers carry class
// tags but write nothing to restart files.
class SystemOfEqn : public MovableObject {
public:
    explicit SystemOfEqn(int classTag) : MovableObject(classTag) {}
    virtual int solve() = 0;
    virtual int setAnalysisModel(AnalysisModel&) { return 0; }
};

class Solver : public MovableObject {
public:
    explicit Solver(int classTag) : MovableObject(classTag) {}
    virtual int solve() = 0;
};

#endif
