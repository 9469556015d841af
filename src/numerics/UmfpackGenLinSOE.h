#ifndef VESK_NUMERICS_UMFPACKGENLINSOE_H
#define VESK_NUMERICS_UMFPACKGENLINSOE_H

#include <vector>

#include "numerics/RhsLinearSOE.h"

class UmfpackGenLinSolver;

// General (unsymmetric, indefinite) A in compressed rows with the pattern of
// the DOF graph: each row holds its diagonal and one entry per coupled
// equation, columns ascending. Indices are 64-bit so that the factorisation
// of large 3-D models is not bounded by 32-bit workspace sizes.
class UmfpackGenLinSOE : public RhsLinearSOE {
public:
    explicit UmfpackGenLinSOE(UmfpackGenLinSolver& theSolver);

    int setSize(Graph& theGraph) override;
    int addA(const Matrix& m, const ID& id, double fact = 1.0) override;
    void zeroA() override;
    Matrix getA() const override;
    int saveM() override;
    int saveC() override;
    int calculate_lambda_dotdot_t(DTensor1, DTensor1, DTensor1) override { return 0; }

    int setUmfpackGenLinSolver(UmfpackGenLinSolver& newSolver);

    int sendSelf(int, Channel&) override { return 0; }
    int receiveSelf(int, Channel&, FEM_ObjectBroker&) override { return 0; }

    int getNNZ() const { return nnz; }
    // A pattern stamp that changes whenever setSize rebuilds the rows.
    unsigned long getPatternStamp() const { return patternStamp; }

private:
    friend class UmfpackGenLinSolver;

    int nnz = 0;
    std::vector<double> A;
    std::vector<long> colA;
    std::vector<long> rowStart;
    unsigned long patternStamp = 0;
    Matrix M;
    Matrix C;
};

#endif
