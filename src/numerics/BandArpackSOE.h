#ifndef VESK_NUMERICS_BANDARPACKSOE_H
#define VESK_NUMERICS_BANDARPACKSOE_H

#include <string>
#include <utility>
#include <vector>

#include "numerics/EigenSOE.h"
#include "numerics/SparsePattern.h"

class BandArpackSolver;

// The generalized eigen system K phi = lambda M phi of the eigen analysis:
// A = K - shift M and M on the pattern of the DOF graph (the pattern of the
// general sparse system, in the order of A's Cholesky factor). A is
// factorised by the sparse direct factorisation (Cholesky for the usual
// positive definite A) and M x is the product with the assembled M: no band
// storage, no element-by-element products.
class BandArpackSOE : public EigenSOE {
public:
    // The analysis model the system belongs to; its element and nodal masses
    // reach the system through addM.
    template <class Model>
    BandArpackSOE(BandArpackSolver& theSolver, Model&, double shift = 0.0) : BandArpackSOE(theSolver, shift) {}
    BandArpackSOE(BandArpackSolver& theSolver, double shift);

    int setSize(Graph& theGraph) override;
    bool sizesFromBlocks() const override { return true; }
    int setSize(int numEquations, const EquationBlocks& blocks) override;
    int addA(const Matrix& m, const ID& id, double fact = 1.0) override;
    // M += fact m; A -= shift m (whatever fact).
    int addM(const Matrix& m, const ID& id, double fact = 1.0) override;
    // The equations the solver condenses out (kept until the next call).
    bool condenseEquations(std::vector<int> equations, std::string owners) override {
        condensed = std::move(equations);
        condensedOwners = std::move(owners);
        return true;
    }
    void zeroA() override;
    void zeroM() override;
    virtual int getNumEqn() const { return pattern.size(); }
    virtual double getShift() { return shift; }

    int sendSelf(int, Channel&) override { return 0; }
    int receiveSelf(int, Channel&, FEM_ObjectBroker&) override { return 0; }

    // y = M x with the assembled mass matrix.
    void massTimes(const double* x, double* y) const;
    // Gathers the non-zero entries of M for the products of an eigen solve
    // (a consistent mass couples only like DOFs: most of the pattern's
    // entries in M are zero) and gives the assembled M's memory back; until
    // M changes, massTimes passes over these alone, with the same sums in the
    // same order.
    void prepareMassProduct();
    // The non-zero entries of M (after prepareMassProduct).
    const NonzeroRows& getMass() const { return mass; }
    const SparsePattern& getPattern() const { return pattern; }

private:
    friend class BandArpackSolver;

    bool sizesAgree(const Matrix& m, const ID& id) const;
    int sizeForPattern(int built);
    // M on the pattern again, from its non-zero entries.
    void assembledMass();

    SparsePattern pattern;
    PatternValues A;
    std::vector<double> M;  // empty while its non-zero entries stand for it
    double shift;
    // The non-zero entries of M (empty when M changed since
    // prepareMassProduct).
    NonzeroRows mass;
    std::vector<int> condensed;
    std::string condensedOwners;
};

#endif
