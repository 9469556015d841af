#ifndef VESK_NUMERICS_UMFPACKGENLINSOLVER_H
#define VESK_NUMERICS_UMFPACKGENLINSOLVER_H

#include "numerics/LinearSOESolver.h"
#include "numerics/SparseFactorisation.h"
#include "numerics/ValuesDigest.h"

class UmfpackGenLinSOE;

// Direct solver of the general sparse system: a symmetric positive definite
// A goes through CHOLMOD's supernodal Cholesky factorisation, any other A
// through UMFPACK's LU (see SparseFactorisation). The ordering and symbolic
// analysis are kept while the pattern stands, and the factors while A is
// unchanged (the system's matrix stamp): a solve of an unchanged matrix is
// only a forward and back substitution. So are they while A is formed again
// with the very values factorised (a tangent formed twice at one state: a
// modified Newton step's at the state the step before reached, which the
// run's end formed to check it, or an elastic range's tangent in every
// step), told apart by a digest of the values; a Cholesky factorisation
// stands through a sizing that lays out the pattern it had (a new run of
// the same model). Each factorisation of a new pattern
// or with another method says on standard output which factorisation ran
// and the nonzeros of its factors; its time is timed under a name that says
// the same. The first Cholesky solution of a process also says, once, that
// the factorisation stands in for the LU that "define solver UMFPack" names.
// The first solution of a load (a right-hand side not zero) after each
// Cholesky factorisation is checked against the values factorised, which
// the first factorisation on a pattern gives back once that check is made.
class UmfpackGenLinSolver : public LinearSOESolver {
public:
    UmfpackGenLinSolver();

    int setLinearSOE(UmfpackGenLinSOE& soe);
    int setSize() override;
    int solve() override;
    // The next factorisation counts as the first on the pattern: its values
    // go back once it stands, as those of a run that only substitutes.
    void factorsUsedOnce() override { factorisedOnPattern = 0; }

    int sendSelf(int, Channel&) override { return 0; }
    int receiveSelf(int, Channel&, FEM_ObjectBroker&) override { return 0; }

    const SparseFactorisation& getFactorisation() const { return factorisation; }

private:
    // The digest of one half of the values of a matrix of the pattern (the
    // first, or the second's entries), each at its place.
    static ValuesDigest digestOf(const SparsePattern& pattern, const double* values, bool second);
    // Whether the factors stand for A as it is now: on the pattern they
    // were made on, A holds the values they were made of where the
    // factorisation reads them (the first half for Cholesky, which takes A
    // as symmetric; both halves for LU).
    bool factorsServe(const UmfpackGenLinSOE& soe) const;

    SparseFactorisation factorisation;
    UmfpackGenLinSOE* theSOE = nullptr;
    unsigned long factoredStamp = 0;
    // The two halves of the values of the last successful factorisation
    // (the second for LU alone), and the layout of the pattern it was made
    // on (0: none).
    ValuesDigest factoredFirst, factoredSecond;
    unsigned long factoredLayout = 0;
    // Successful factorisations since the pattern was sized (or since the
    // factors were used once).
    int factorisedOnPattern = 0;
    // A Cholesky factorisation whose solution of a load is still to be
    // checked, and whether its values go back once it is.
    bool checkPending = false;
    bool releasePending = false;
    SparseFactorisation::Method announced = SparseFactorisation::Method::None;
};

#endif
