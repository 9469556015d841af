#ifndef VESK_NUMERICS_DOMAINSOLVER_H
#define VESK_NUMERICS_DOMAINSOLVER_H

#include <memory>
#include <vector>

#include "numerics/Matrix.h"
#include "numerics/MovableObject.h"
#include "numerics/SparseFactorisation.h"
#include "numerics/Vector.h"

class UmfpackGenLinSOE;

// What the analysis of one subdomain of a partitioned model asks of its
// solver. The subdomain's system A x = b has its internal equations first
// (numInt of them) and its external equations last. The solver condenses the
// system onto the external equations,
//   A_cond = A_ee - A_ei A_ii^-1 A_ie,   b_cond = b_e - A_ei A_ii^-1 b_i,
// forms products A_cond u, and, once the external solution x_e is known from
// the whole problem, solves the internal one,
//   x_i = A_ii^-1 (b_i - A_ie x_e),
// into the system's solution vector.
class DomainSolver : public MovableObject {
public:
    explicit DomainSolver(int classTag) : MovableObject(classTag) {}
    ~DomainSolver() override = default;

    // Each: 0, or negative after a message.
    virtual int condenseA(int numInt) = 0;
    // The condensed right-hand side of rhs (the system's own b when null).
    virtual int condenseRHS(int numInt, const Vector* rhs = nullptr) = 0;
    virtual int computeCondensedMatVect(int numInt, const Vector& u) = 0;
    virtual const Matrix& getCondensedA() = 0;
    virtual const Vector& getCondensedRHS() = 0;
    virtual const Vector& getCondensedMatVect() = 0;
    // The external solution found for the whole problem.
    virtual int setComputedXext(const Vector& xExt) = 0;
    // The internal solution for it, with the external one, into the
    // system's x.
    virtual int solveXint() = 0;
};

// Static condensation on the general sparse system: A_ii is factorised
// sparse (Cholesky or LU, as its values allow) and A_cond is formed dense,
// one solve per external equation, so the cost grows with the number of
// external equations times that of a solve.
class CondensingDomainSolver : public DomainSolver {
public:
    static constexpr int classTagCondensingDomainSolver = 1;

    explicit CondensingDomainSolver(UmfpackGenLinSOE& theSOE);

    int condenseA(int numInt) override;
    int condenseRHS(int numInt, const Vector* rhs = nullptr) override;
    int computeCondensedMatVect(int numInt, const Vector& u) override;
    const Matrix& getCondensedA() override { return condensedA; }
    const Vector& getCondensedRHS() override { return condensedRHS; }
    const Vector& getCondensedMatVect() override { return product; }
    int setComputedXext(const Vector& xExt) override;
    int solveXint() override;

    int sendSelf(int, Channel&) override { return 0; }
    int receiveSelf(int, Channel&, FEM_ObjectBroker&) override { return 0; }

private:
    // Splits the system's matrix at numInt: A_ii on a pattern of its own,
    // A_ie and A_ei as lists of entries (by row); factorises A_ii. 0, or negative after a
    // message.
    int split(int numInt, const char* operation);
    bool condensedFor(int numInt, const char* operation) const;
    // y = A_ii^-1 v (v of numInt entries).
    int solveInternal(const double* v, double* y);

    struct Entry {
        int row, col;
        double value;
    };

    UmfpackGenLinSOE* soe;
    int numInternal = -1;
    unsigned long splitStamp = 0;
    SparsePattern iiPattern;
    PatternValues iiValues;
    std::vector<Entry> ie, ei;  // A_ie (rows internal), A_ei (rows external)
    SparseFactorisation factors;
    Matrix condensedA;
    Vector condensedRHS;
    Vector product;
    std::vector<double> internalRHS;  // b_i of the last condensed right-hand side
    Vector xExternal;
};

#endif
