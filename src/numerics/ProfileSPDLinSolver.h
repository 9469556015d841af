#ifndef VESK_NUMERICS_PROFILESPDLINSOLVER_H
#define VESK_NUMERICS_PROFILESPDLINSOLVER_H

#include "numerics/LinearSOESolver.h"

class ProfileSPDLinSOE;

// A solver that knows the profile system it works on.
class ProfileSPDLinSolver : public LinearSOESolver {
public:
    explicit ProfileSPDLinSolver(int classTag) : LinearSOESolver(classTag) {}
    virtual int setLinearSOE(ProfileSPDLinSOE& soe) {
        theSOE = &soe;
        return 0;
    }

    // Rebuilds the system's matrix from the factors it holds after a solve;
    // 0, or negative when the solver cannot.
    virtual int restoreMatrix() { return -1; }
    // The system is about to zero its matrix, which holds the factors of
    // its last solve: a solver that keeps factors to serve the matrix formed
    // again takes them aside. Nothing by default.
    virtual void setFactorsAside() {}

protected:
    ProfileSPDLinSOE* theSOE = nullptr;
};

#endif
