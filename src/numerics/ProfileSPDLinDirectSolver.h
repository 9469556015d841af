#ifndef VESK_NUMERICS_PROFILESPDLINDIRECTSOLVER_H
#define VESK_NUMERICS_PROFILESPDLINDIRECTSOLVER_H

#include <memory>

#include "numerics/ProfileSPDLinSolver.h"

// In-place LDL^T factorisation of a ProfileSPDLinSOE, then forward reduction,
// diagonal scaling and back substitution. The factors are reused by later
// solves until A is changed (addA, zeroA) or resized.
class ProfileSPDLinDirectSolver : public ProfileSPDLinSolver {
public:
    explicit ProfileSPDLinDirectSolver(double minDiagTol = 1.0e-12);

    int setSize() override;
    int solve() override;
    // Factorises the leading n columns without touching b or x.
    virtual int factor(int n);
    double getDeterminant() override;
    virtual int setProfileSOE(ProfileSPDLinSOE& soe);
    int restoreMatrix() override;

    int sendSelf(int, Channel&) override { return 0; }
    int receiveSelf(int, Channel&, FEM_ObjectBroker&) override { return 0; }

private:
    // Factorises columns 0..n-1 of the system's A in place; when x is given
    // it is reduced (forward substitution) at the same time. 0 or -2.
    int decompose(int n, double* x);
    // The signs of the pivots of the last decomposition.
    PivotSigns pivotSigns() const;

    double minDiagTol;
    int size = 0;
    std::unique_ptr<int[]> colTop;
    std::unique_ptr<long[]> colStart;  // offset in A of each column's first entry
    std::unique_ptr<double[]> invPivot;
    std::unique_ptr<double[]> work;  // one column, for restoreMatrix
};

#endif
