#ifndef VESK_NUMERICS_SPARSEFACTORISATION_H
#define VESK_NUMERICS_SPARSEFACTORISATION_H

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "numerics/MemoryGuard.h"
#include "numerics/SparsePattern.h"
#include "numerics/SubtreeCholesky.h"

// Direct factorisation of a square sparse matrix of a SparsePattern (its
// values in the pattern's two halves), by the fastest method the values
// allow:
//  - a symmetric matrix goes to CHOLMOD's supernodal Cholesky factorisation
//    (LL^T), which reads the first half where it lies when the pattern is
//    stored in its factor order (ordered by METIS, AMD or the profile
//    ordering, on the compressed graph of the pattern, as
//    grouped_ordering::chooseOrdering takes them: GroupedOrdering.h); the
//    second half's memory is given back meanwhile
//    (PatternValues::dropMirror). A pattern in equation order is ordered by
//    CHOLMOD itself, on a permuted copy;
//    On more than one thread, a system whose factorisation is large enough
//    (subtreeWorkLimit) is factorised by subtrees of its elimination tree at
//    once (SubtreeCholesky.h), on the same ordering; should that fail (a
//    matrix not positive definite, a vanishing pivot), the whole matrix is
//    factorised as above, which tells why;
//  - a matrix that is not symmetric, or that Cholesky finds not positive
//    definite, goes to UMFPACK's LU factorisation (nested dissection, the
//    symmetric strategy) of a copy in full compressed rows. Once a pattern
//    has needed LU, its later values go to LU directly.
// The ordering and symbolic analysis of each method is kept while the
// pattern stands; the factors are kept until the next factor call, so any
// number of solves can follow one factorisation. Right-hand sides and
// solutions are by equation.
//
// The pattern belongs to the caller and must stay unchanged until the next
// setPattern; the values must stay unchanged between factor and the solves
// that use its factors.
class SparseFactorisation {
public:
    enum class Method { None, Cholesky, LU };

    SparseFactorisation();
    ~SparseFactorisation();
    SparseFactorisation(const SparseFactorisation&) = delete;
    SparseFactorisation& operator=(const SparseFactorisation&) = delete;

    // A new pattern (null: none). Forgets every analysis and factor.
    void setPattern(const SparsePattern* pattern);

    // Factorises the values of the pattern. 0 on success; negative on
    // failure, with a message on the error stream; -3 for a singular matrix,
    // whose equation singularEquation() then names when the factorisation
    // can tell (else -1). A symmetric matrix's second half is given back
    // (values.mirrorDropped) unless LU needs it.
    int factor(PatternValues& values);

    // x = A^-1 b with the factors of the last successful factor call; b and
    // x may not overlap. The LU path checks the residual and refines the
    // solution when the check asks for it; the Cholesky path checks it where
    // it is given the values it factorised (their first half). 0, or
    // negative after a message; -3 where the solution leaves more of b than
    // unsolvedShare (the matrix is singular, though round-off kept its pivots
    // from vanishing), with singularEquation() the equation of LU's least
    // pivot, or the one Cholesky's solution moves most.
    int solve(const double* b, double* x, const double* values = nullptr);

    bool factored() const { return method_ != Method::None; }
    Method method() const { return method_; }
    // "supernodal Cholesky (CHOLMOD, METIS ordering)", "LU (UMFPACK)", ...
    std::string describe() const;
    // Nonzeros of the factors (L for Cholesky, L + U for LU) of the last
    // factorisation.
    double factorNonzeros() const { return nonzeros; }
    int singularEquation() const { return singular; }
    // The signs of the last successful factorisation's pivots: how many are
    // negative where the elimination took them from the diagonal (Cholesky's
    // none; -1 where LU took some off the diagonal), the sign of the
    // determinant, and whether Cholesky's method refused the matrix as not
    // positive definite before LU factorised it.
    int negativePivots() const { return negative; }
    int determinantSign() const { return determinant; }
    bool choleskyRefused() const { return refusedByCholesky; }
    // Whether the values of the last factorisation were symmetric.
    bool symmetric() const { return symmetricValues; }
    // Whether the last factorisation failed for want of memory.
    bool lackedMemory() const { return outOfMemory; }
    // The values the Cholesky factors hold now (the whole factor's, or the
    // subtrees'), stored zeros of the supernodes included.
    double factorValuesHeld() const;
    // The bytes of the whole factor's update workspace kept between its
    // factorisations (none before the pattern's second one).
    std::size_t workspaceHeld() const;
    // A quiet factorisation reports a singular matrix by its result alone
    // (for callers that try again with another matrix, or that say which
    // equation it is themselves).
    void setQuiet(bool on) { quiet = on; }
    // What a caller says of a factorisation just made: "Sparse solver: <describe>,
    // N nonzeros in the factors, n equations, nnz entries in A" on standard
    // output when print is set, and its time under the timer named
    // "SOE_Factor: <describe>, N nonzeros in the factors".
    void announce(double seconds, bool print) const;
    // Iterative refinements that residual checks asked for so far.
    long refinements() const { return numRefinements; }

    // The most entries (of A's stored triangle, of L's values or of its
    // supernodes' row lists) CHOLMOD's int interface is used for: int's
    // largest. A larger system goes to its long interface, whose indices take
    // twice the memory; a factorisation object takes the limit when it is
    // first asked to factorise a pattern. Tests lower it to run the long
    // interface on small systems.
    static inline long intEntryLimit = std::numeric_limits<int>::max();
    // A pivot below this fraction of its diagonal entry (Cholesky) or of its
    // scaled row (LU, rows scaled to a largest entry of 1) has lost all but
    // round-off: the matrix is singular (a mechanism, a DOF that nothing
    // holds) and solving with it would give huge displacements.
    static constexpr double singularPivotRatio = 1e-12;
    // The share of b's norm that b - A x may keep and x still be taken as
    // the solution of A x = b. A matrix singular but for round-off (a
    // mechanism of a large or slender model, whose pivots the round-off of
    // the elimination kept above singularPivotRatio) answers with huge
    // displacements that leave more than b itself (a load the mechanism
    // moves has no solution); a regular matrix's solution leaves the
    // round-off of the elimination, refined below a millionth of b unless
    // the matrix is conditioned near the precision of doubles.
    static constexpr double unsolvedShare = 1e-2;
    // The least work (the sum of the squared column counts of L, about the
    // floating-point operations of the factorisation) for which more than
    // one thread factorises subtrees at once. The subtrees' factors hold
    // their boundaries' blocks besides the top's and factorise at once, each
    // with its workspace: at 2.2e9 (19,440 equations) they took 201 MB where
    // the whole factorisation took 142 MB on 16 threads, for 0.03 s of a
    // 0.35 s run; at 7.7e9 they factorise 2.3 times as fast. Tests lower it.
    static inline double subtreeWorkLimit = 4e9;
    // The least work (floating-point operations) of an LU factorisation that
    // the BLAS runs on its threads (parallel::BlasForWork): none, as measured
    // on a 16-core machine, where UMFPACK took longer on 16 threads than on
    // one at every size, from 2.8e8 to 1e11 operations (bench/README.md).
    static inline double luBlasWorkLimit = std::numeric_limits<double>::infinity();
    // The shares of the work the elimination tree is cut into for the
    // factorisation by subtrees (SubtreeCholesky::plan), whatever the
    // thread count: the same cut, so the same subtree factors, on every
    // count from two on.
    static inline int subtreeShares = 8;
    // The bytes of memory the process can still be given, against which a
    // factorisation on several threads is allowed (fitsOnThreads): the room
    // under its limits and the machine's (memory_guard::available). Tests
    // give a room of their own.
    static inline double (*roomLeft)() = &memory_guard::available;
    // The least work of a Cholesky factorisation that more than one thread
    // takes part in (by subtrees, or on the BLAS's threads); one of less
    // work runs on the calling thread alone, whatever the thread count, so
    // its pattern is ordered as on one thread (grouped_ordering::chooseOrdering).
    static double threadsFromWork();
    // The subtrees the last Cholesky factorisation ran on at once (0: it
    // ran as a whole).
    int subtreeParts() const { return usingSubtrees ? subtrees->parts() : 0; }
    // How many of them went at once at most (0: as many as threads).
    int subtreePartsAtOnce() const { return usingSubtrees ? subtrees->partsAtOnce() : 0; }
    // Whether the last Cholesky factorisation ran through the long interface.
    bool longIndices() const;

private:
    struct Cholmod;
    struct Umfpack;

    int factorCholesky(const double* values);
    // Whether this factorisation goes by subtrees (on two threads or more;
    // planned once per pattern, and taken where the memory left has room for
    // two parts at once at least: partsFitOnThreads).
    bool bySubtrees();
    // Whether the memory left has room for a factorisation on every thread:
    // `one` bytes on one thread, `more` beside on several, and the BLAS's
    // work buffer for each further thread (parallel::roomForThreads). Where
    // it has not, the factorisation runs on one thread, which a note says
    // once for the pattern.
    bool fitsOnThreads(double one, double more);
    // Whether the memory left has room for the factorisation by subtrees
    // on every thread (`one` bytes being the whole factor's): all the parts
    // at once where it fits, else as many at once as fit from two on
    // (SubtreeCholesky::setPartsAtOnce, which a note says once for the
    // pattern), else none (fitsOnThreads' note).
    bool partsFitOnThreads(double one);
    int factorLU(const double* values);
    // The signs of LU's pivots (negative, determinant) from its row and
    // column orders and the diagonal of U.
    void pivotSigns(const std::vector<long>& rows, const std::vector<long>& columns,
                    const std::vector<double>& pivots);
    int solveLU(const double* b, double* x);
    // The matrix in full compressed rows of the storage order for LU.
    void fullRows(const double* values);

    int n = 0;
    const SparsePattern* pattern = nullptr;
    Method method_ = Method::None;
    bool choleskyFailedOnPattern = false;
    bool quiet = false;
    double nonzeros = 0.0;
    // The work of the factorisation by subtrees (the sum of the squared
    // column counts of L).
    double subtreesWork = 0.0;
    int singular = -1;
    int negative = -1;
    int determinant = 0;
    bool refusedByCholesky = false;
    bool symmetricValues = false;
    // The equation of the least pivot of the last LU factorisation.
    int leastPivotEquation = -1;
    bool outOfMemory = false;
    long numRefinements = 0;
    std::unique_ptr<Cholmod> cholmod;
    std::unique_ptr<Umfpack> umfpack;
    std::unique_ptr<SubtreeCholesky> subtrees;
    bool subtreesDecided = false;  // planned, or found not worth it, for this pattern
    bool toldOfRoom = false;       // the note of a factorisation kept to one thread, for this pattern
    bool subtreesRefused = false;
    bool usingSubtrees = false;
    std::vector<double> residual;
    // b and x in the storage order.
    std::vector<double> permutedB, permutedX;
    // The full rows handed to LU (the structure kept while the pattern stands).
    std::vector<long> luStart, luColumns;
    std::vector<double> luValues;
};

#endif
