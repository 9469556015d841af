#ifndef VESK_NUMERICS_UMFPACKGENLINSOE_H
#define VESK_NUMERICS_UMFPACKGENLINSOE_H

#include <vector>

#include "numerics/LinearSOE.h"
#include "numerics/SolutionVectors.h"

class UmfpackGenLinSolver;

// General (unsymmetric, indefinite) A in compressed rows with the pattern of
// the DOF graph: each row holds its diagonal and one entry per coupled
// equation, columns ascending.
class UmfpackGenLinSOE : public LinearSOE {
public:
    explicit UmfpackGenLinSOE(UmfpackGenLinSolver& theSolver);

    int getNumEqn() const override { return size; }
    int setSize(Graph& theGraph) override;
    int addA(const Matrix& m, const ID& id, double fact = 1.0) override;
    int addB(const Vector& v, const ID& id, double fact = 1.0) override;
    int setB(const Vector& v, double fact = 1.0) override;
    void zeroA() override;
    void zeroB() override;
    const Vector& getX() override { return vectors.getX(); }
    const Vector& getB() override { return vectors.getB(); }
    double normRHS() override { return vectors.normRHS(); }
    void setX(int loc, double value) override { vectors.setX(loc, value); }
    void setX(const Vector& x) override { vectors.setX(x); }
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

    int size = 0;
    int nnz = 0;
    std::vector<double> A;
    std::vector<int> colA;
    std::vector<int> rowStart;
    unsigned long patternStamp = 0;
    SolutionVectors vectors;
    Matrix M;
    Matrix C;
};

#endif
