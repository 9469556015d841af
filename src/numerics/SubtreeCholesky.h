#ifndef VESK_NUMERICS_SUBTREECHOLESKY_H
#define VESK_NUMERICS_SUBTREECHOLESKY_H

#include <cstddef>
#include <memory>
#include <vector>

class SparsePattern;

// The Cholesky factorisation of a symmetric positive definite matrix of a
// pattern stored in its factor order (SparsePattern::Order::Factor), with
// independent subtrees of its elimination tree factorised at once on the
// program's threads.
//
// The tree is cut below its top: the nodes above the cut (the top, in a
// nested-dissection order the separators of the first levels) and the
// subtrees hanging from it (the parts), each a range of consecutive storage
// indices D. A part's columns of L couple to a few top nodes alone, its
// boundary B (the rows of L in the part's root column). Each part is
// factorised on its own, as the matrix
//     M = [ A_DD  A_DB ]
//         [ A_BD  A_BB ]
// in the same order (D, then B), whose factor's last block L_BB gives the
// part's contribution to the top's Schur complement:
//     A_BD A_DD^-1 A_DB = A_BB - L_BB L_BB^T.
// The top's matrix S (its entries of A less those contributions, added in
// the order of the parts, so that the sum does not depend on the thread
// count) is factorised last, with the BLAS on every thread (its sums
// the only ones that depend on the thread count). The arithmetic
// is the whole factorisation's in another order, on the same ordering: the
// same nonzeros in L, with the blocks of the boundaries formed once more
// in their parts (as their complements, which are not factorised there
// where the boundary ends the part's factor).
//
// Solving runs the parts' forward substitutions at once, the top's
// solution, then the parts' back substitutions at once:
//     S x_T = b_T - sum A_TD A_DD^-1 b_D,   x_D = A_DD^-1 (b_D - A_DB x_B).
class SubtreeCholesky {
public:
    SubtreeCholesky();
    ~SubtreeCholesky();
    SubtreeCholesky(const SubtreeCholesky&) = delete;
    SubtreeCholesky& operator=(const SubtreeCholesky&) = delete;

    // Cuts the elimination tree of the pattern (which must have a factor
    // order) into parts of at most 1 / shares of its work each, or as far
    // as it goes before the top would hold a quarter of the work: false when
    // that leaves fewer than two parts, or a part too large for the int
    // indices of the factor. The cut does not depend on the thread count:
    // the parts run on as many threads as there are, and their factors are
    // the same bits on any count.
    bool plan(const SparsePattern& pattern, int shares);

    // Factorises the values of the planned pattern (their first half). 0 on
    // success; 1 when a part or the top is not positive definite, when a
    // pivot vanishes (below 1e-12 of its diagonal entry, as the whole
    // factorisation checks) or when the library fails: the caller then
    // factorises the whole matrix, which tells what went wrong.
    int factor(const double* values);

    // x = A^-1 b in the storage order; b and x may not overlap. 0, or
    // negative after a message.
    int solve(const double* b, double* x);

    // Gives the factors' memory back, keeping the cut and the structure.
    void release();

    int parts() const;
    // The bytes of update workspace the factors keep between
    // factorisations (from the plan's second on), all of them and the
    // top's own (none once it borrows the largest part's).
    std::size_t workspacesHeld() const;
    std::size_t topWorkspaceHeld() const;
    // Whether the structure of the top's matrix is held (from the plan to
    // its first factorisation's end, and from its second factorisation on).
    bool holdsTopStructure() const;
    // Whether the structures of the parts' matrices are held (the same).
    bool holdsPartStructures() const;
    // The values the factors hold now (the parts' and the top's).
    std::size_t valuesHeld() const;
    // The memory (bytes) a factorisation by the planned parts takes beyond
    // the whole factorisation's, `threads` parts at once (at most
    // partsAtOnce(), where set): each part's factor
    // holds its boundary's block once more, and each part being factorised
    // its copy of the values and its boundary's contribution to the top
    // (as many parts at once as threads), the top its matrix. An upper
    // bound: the contributions lie in the boundary blocks themselves, which
    // are given back once added to the top.
    double memoryBeyondWhole(int threads) const;
    // At most `count` parts factorise at once (from the next factorisation
    // on; 0: as many as there are threads). Fewer at once hold fewer
    // boundary blocks and workspaces together, for a longer factorisation:
    // the parts then go in turns of `count`, in their order, the top's
    // matrix taken first and each turn's contributions added to it and
    // given back before the next turn starts. The factors are the same bits
    // on any count.
    void setPartsAtOnce(int count) { atOnce = count > 0 ? count : 0; }
    int partsAtOnce() const { return atOnce; }
    // Whether the factors of a successful factorisation are held (until
    // release or a new plan).
    bool holdsFactors() const { return factored; }

    // L L^T of a lower triangular n x n matrix (column-major, its upper
    // triangle zero) in place of it, in its lower triangle (the upper one
    // is left changed): about n^3 / 3 operations.
    static void lowerTimesTranspose(int n, double* l);

    // Parts factorised so far whose boundary's complement came from their
    // factorisation's last block rather than from L_BB L_BB^T (tests).
    static long complementsTaken();
    // Parts whose boundary's block was made supernodes of its own before
    // their first factorisation (tests).
    static long boundariesSplit();
    // The top's matrix goes back to the system as CHOLMOD reads it, in
    // pieces of at least this many bytes (tests take less), and the bytes
    // given back so far.
    static inline std::size_t readBytesAtOnce = std::size_t{4} << 20;
    static long topBytesGivenBack();
    // Whether a part's factor, once its contribution is taken, holds its
    // boundary's identity block compacted (its storage given back); where
    // off (tests), or where memory is short for the compaction's longer
    // arrays, the identity is written into the block where it lies.
    static inline bool compactBoundaries = true;
    // The BLAS's count the last top factorised with (tests).
    static int topBlasThreads();

private:
    struct Part;
    struct Top;

    bool describeTop();
    static bool describePart(Part& part, const long* rowStart, const int* columns, const std::vector<long>& counts,
                             const std::vector<int>& placeOnTop);

    const SparsePattern* pattern = nullptr;
    std::vector<std::unique_ptr<Part>> partList;
    std::unique_ptr<Top> top;
    bool factored = false;
    // Factorisations of the plan so far.
    int factorisations = 0;
    int atOnce = 0;
};

#endif
