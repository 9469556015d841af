#ifndef VESK_NUMERICS_UMFPACKGENLINSOE_H
#define VESK_NUMERICS_UMFPACKGENLINSOE_H

#include <vector>

#include "numerics/RhsLinearSOE.h"
#include "numerics/SparsePattern.h"

class UmfpackGenLinSolver;

// The general sparse system: A on the pattern of the DOF graph, stored in the
// order of its Cholesky factor, each pair of entries at one place of the
// pattern's two halves (SparsePattern). Its solver factorises A by the
// fastest method its values allow (Cholesky for symmetric positive definite
// A, reading A where it lies, LU otherwise).
class UmfpackGenLinSOE : public RhsLinearSOE {
public:
    explicit UmfpackGenLinSOE(UmfpackGenLinSolver& theSolver);

    int setSize(Graph& theGraph) override;
    bool sizesFromBlocks() const override { return true; }
    int setSize(int numEquations, const EquationBlocks& blocks) override;
    int addA(const Matrix& m, const ID& id, double fact = 1.0) override;
    void zeroA() override;
    bool findPositions(const ID& id, std::vector<int>& positions) const override;
    int addAAt(const Matrix& m, const int* positions, double fact) override;
    long positionsMirror() const override { return pattern.mirrorOffset(); }
    double* openA() override;
    int storageRowOf(int equation) const override {
        return equation >= 0 && equation < n ? pattern.storageOf(equation) : -1;
    }
    void splitStorageRows(int parts, int* first) const override { pattern.splitRows(parts, first); }
    unsigned long getPatternStamp() const override { return pattern.stamp(); }
    Matrix getA() const override;
    int calculate_lambda_dotdot_t(Marray<double, 1, TinyArray_base<double, 1>>,
                                  Marray<double, 1, TinyArray_base<double, 1>>,
                                  Marray<double, 1, TinyArray_base<double, 1>>) override;
    int saveM() override;
    int saveC() override;

    int setUmfpackGenLinSolver(UmfpackGenLinSolver& newSolver);

    int sendSelf(int, Channel&) override { return 0; }
    int receiveSelf(int, Channel&, FEM_ObjectBroker&) override { return 0; }

    // Entries of A (both triangles).
    int getNNZ() const { return static_cast<int>(pattern.entries()); }
    const SparsePattern& getPattern() const { return pattern; }
    // The values of A on the pattern, both halves (the second one restored
    // if the factorisation gave it back).
    const double* getValues();
    // Gives A's values back while its factors stand: the solver does so
    // after the first Cholesky factorisation of a pattern. The next
    // assembly starts from zeros, as after zeroA().
    void releaseValues();

private:
    friend class UmfpackGenLinSolver;

    // The values, vectors and solver sized for the pattern just built
    // (built: the result of the build).
    int sizeForPattern(int built);

    SparsePattern pattern;
    PatternValues A;
    // Storage of zeros for A where its values were given back.
    void valuesHere();

    // True while A holds zeros only (sized or zeroed, nothing added since).
    bool valuesZero = false;
    // True from releaseValues() until A is zeroed or added to.
    bool valuesReleased = false;
    Matrix M;
    Matrix C;
};

#endif
