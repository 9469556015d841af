#ifndef VESK_NUMERICS_UMFPACKGENLINSOLVER_H
#define VESK_NUMERICS_UMFPACKGENLINSOLVER_H

#include "numerics/LinearSOESolver.h"

class UmfpackGenLinSOE;

// Sparse LU of a UmfpackGenLinSOE by UMFPACK (its 64-bit index routines: the
// 32-bit ones cap the factors at 2 GB, which 3-D models of about 150,000
// equations already exceed). The symbolic analysis (the
// fill-reducing ordering) is kept while the sparsity pattern is unchanged;
// each solve factorises the current values afresh. Ordering: nested
// dissection (METIS) with the symmetric strategy, which suits the structurally
// symmetric matrices of solid models.
class UmfpackGenLinSolver : public LinearSOESolver {
public:
    UmfpackGenLinSolver();
    ~UmfpackGenLinSolver() override;
    UmfpackGenLinSolver(const UmfpackGenLinSolver&) = delete;
    UmfpackGenLinSolver& operator=(const UmfpackGenLinSolver&) = delete;

    int setLinearSOE(UmfpackGenLinSOE& soe);
    int setSize() override;
    int solve() override;

    int sendSelf(int, Channel&) override { return 0; }
    int receiveSelf(int, Channel&, FEM_ObjectBroker&) override { return 0; }

    // Statistics of the last UMFPACK call (UMFPACK's Info array).
    const double* getInfo() const { return Info; }

private:
    int analyse(bool withValues);
    int fail(int status);
    void releaseSymbolic();
    void releaseNumeric();
    void reportBlock(int status, bool outOfMemoryHint);

    double Control[20];
    double Info[90];
    void* Symbolic = nullptr;
    void* Numeric = nullptr;
    unsigned long analysedPattern = 0;
    UmfpackGenLinSOE* theSOE = nullptr;
};

#endif
