#include "numerics/SubtreeCholesky.h"

#include <cholmod.h>
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iostream>
#include <limits>
#include <new>
#include <queue>
#include <utility>

#include "numerics/FreshArrays.h"
#include "numerics/Parallel.h"
#include "numerics/SparseFactorisation.h"
#include "numerics/SparsePattern.h"
#include "numerics/StopRequest.h"
#include "numerics/SuiteSparseMemory.h"

extern "C" {
void dlauum_(const char* uplo, const int* n, double* a, const int* lda, int* info);
// As CHOLMOD calls them: no lengths of the character arguments (which the
// BLAS does not read). The definitions below take no more arguments than
// their callers pass, so that a call they forward may reuse the caller's.
void dtrsm_(const char* side, const char* uplo, const char* trans, const char* diag, const int* m, const int* n,
            const double* alpha, const double* a, const int* lda, double* b, const int* ldb);
void dsyrk_(const char* uplo, const char* trans, const int* n, const int* k, const double* alpha, const double* a,
            const int* lda, const double* beta, double* c, const int* ldc);
}

namespace {

// A part's last supernode ends with its boundary: its diagonal block is
// [A_11 A_12; A_21 A_22] with the boundary's nB columns last, as CHOLMOD has
// updated it when it asks LAPACK to factorise it. A part that names that
// block here (on the thread of its factorisation) has only its first
// columns factorised (L_11, L_21) and the boundary's block made the
// complement A_22 - L_21 L_21^T, the top's share, which the part takes from
// there once CHOLMOD is done, leaving identity as L_22. The top needs the
// complement, not its factor, and the part's solves multiply by L_22 after
// dividing by it, which identity does exactly.
//
// Where the boundary's columns are supernodes of their own
// (Session::splitBoundary), none of them is factorised: the first, its
// first nB1 columns with all nB rows, is left as CHOLMOD updated it (no
// factorisation of its diagonal block, no division of the rows below it),
// and its update of the second, the other columns, is none (the update
// block CHOLMOD subtracts made zero); the second is left as updated too.
// The two then hold the complement between them.
struct LastBlock {
    double* block = nullptr;  // where CHOLMOD factorises it
    int n = 0;                // its columns
    int nB = 0;               // of which the boundary's, last
    bool taken = false;
    // The boundary's second supernode, where it has one: the first's rows
    // below its diagonal block (which divide by it, and update the second),
    // and the second's diagonal block, of nSecond columns.
    double* below = nullptr;
    double* second = nullptr;
    int nSecond = 0;
    bool secondTaken = false;
};
thread_local LastBlock* lastBlock = nullptr;

std::atomic<long> givenBack{0};

// The top's matrix as CHOLMOD reads it while it factorises the top: each
// supernode's columns are read once, as the supernode is formed, so that
// when LAPACK is asked to factorise a supernode's diagonal block the
// columns of the supernodes before it are read for good. Their pages are
// given back to the system then, a few megabytes at a time, in place of
// being held to the factorisation's end beside the top's factor, its
// workspace and the BLAS's buffers (the values always; the rows where the
// structure goes back after the factorisation).
struct ReadColumns {
    const cholmod_factor* L = nullptr;
    const int* start = nullptr;  // the matrix's column starts
    const double* values = nullptr;
    const int* rows = nullptr;
    std::size_t entries = 0;
    // The first byte of each array not yet given back.
    std::uintptr_t valuesFrom = 0, rowsFrom = 0;

    static std::uintptr_t page() {
        static const std::uintptr_t size = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        return size;
    }
    static void giveBack(std::uintptr_t& from, std::uintptr_t to) {
        to &= ~(page() - 1);
        if (to <= from || to - from < std::max<std::uintptr_t>(SubtreeCholesky::readBytesAtOnce, page())) return;
        if (madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED) == 0)
            givenBack.fetch_add(static_cast<long>(to - from), std::memory_order_relaxed);
        from = to;
    }
    void arm(const cholmod_factor* factor, const int* columnStart, const double* v, const int* r, std::size_t n) {
        L = factor;
        start = columnStart;
        values = v;
        rows = r;
        entries = n;
        valuesFrom = (reinterpret_cast<std::uintptr_t>(v) + page() - 1) & ~(page() - 1);
        rowsFrom = (reinterpret_cast<std::uintptr_t>(r) + page() - 1) & ~(page() - 1);
    }
    // LAPACK asked to factorise the block at a.
    void factorising(const double* a) {
        const double* x = static_cast<const double*>(L->x);
        if (x == nullptr || a < x || a >= x + L->xsize || L->nsuper == 0) return;
        const int* px = static_cast<const int*>(L->px);
        const int* super = static_cast<const int*>(L->super);
        const long offset = a - x;
        const int* at = std::lower_bound(px, px + L->nsuper, static_cast<int>(offset));
        if (at == px + L->nsuper || *at != offset) return;
        const std::size_t readEntries = static_cast<std::size_t>(start[super[at - px]]);
        if (readEntries > entries) return;
        giveBack(valuesFrom, reinterpret_cast<std::uintptr_t>(values + readEntries));
        if (rows != nullptr) giveBack(rowsFrom, reinterpret_cast<std::uintptr_t>(rows + readEntries));
    }
};
thread_local ReadColumns* readColumns = nullptr;
std::atomic<long> taken{0};
std::atomic<long> split{0};
std::atomic<int> lastTopBlasThreads{0};

using Potrf = void (*)(const char*, const int*, double*, const int*, int*, std::size_t);
using Trsm = void (*)(const char*, const char*, const char*, const char*, const int*, const int*, const double*,
                      const double*, const int*, double*, const int*);
using Syrk = void (*)(const char*, const char*, const int*, const int*, const double*, const double*, const int*,
                      const double*, double*, const int*);

Potrf lapackPotrf() {
    static const Potrf next = reinterpret_cast<Potrf>(dlsym(RTLD_NEXT, "dpotrf_"));
    return next;
}
Trsm blasTrsm() {
    static const Trsm next = reinterpret_cast<Trsm>(dlsym(RTLD_NEXT, "dtrsm_"));
    return next;
}
Syrk blasSyrk() {
    static const Syrk next = reinterpret_cast<Syrk>(dlsym(RTLD_NEXT, "dsyrk_"));
    return next;
}

}  // namespace

// LAPACK's Cholesky factorisation of a dense block as CHOLMOD (and anything
// else in the process) calls it: LAPACK's own, but for the blocks a part
// named (above).
// A run asked to end ends as the factorisation returns: the factorisation
// gives up at its next supernode (as on a pivot that is not positive, which
// CHOLMOD is set to return at), and the dense work left is not done.
extern "C" void dpotrf_(const char* uplo, const int* n, double* a, const int* lda, int* info) {
    if (stop_request::giving_up()) {
        *info = 1;
        return;
    }
    const Potrf next = lapackPotrf();
    if (next == nullptr) {
        *info = -1;
        return;
    }
    if (readColumns != nullptr) readColumns->factorising(a);
    LastBlock* last = lastBlock;
    if (last != nullptr && last->second != nullptr && !last->secondTaken && a == last->second &&
        *n == last->nSecond && (*uplo == 'L' || *uplo == 'l')) {
        last->secondTaken = true;
        *info = 0;
        return;
    }
    if (last == nullptr || last->taken || a != last->block || *n != last->n || (*uplo != 'L' && *uplo != 'l')) {
        next(uplo, n, a, lda, info, 1);
        return;
    }
    last->taken = true;
    const int k = last->n - last->nB, nB = last->nB;
    const long ld = *lda;
    if (k > 0) {
        next("L", &k, a, lda, info, 1);
        if (*info != 0) return;
        const double one = 1.0, minusOne = -1.0;
        dtrsm_("R", "L", "T", "N", &nB, &k, &one, a, lda, a + k, lda);
        dsyrk_("L", "N", &nB, &k, &minusOne, a + k, lda, &one, a + k + k * ld, lda);
    }
    *info = 0;
}

// The BLAS's triangular solve as CHOLMOD calls it: the BLAS's own, but for
// the rows below the boundary's first supernode (above), left as they are.
extern "C" void dtrsm_(const char* side, const char* uplo, const char* trans, const char* diag, const int* m,
                       const int* n, const double* alpha, const double* a, const int* lda, double* b,
                       const int* ldb) {
    const LastBlock* last = lastBlock;
    if (last != nullptr && last->below != nullptr && a == last->block && b == last->below) return;
    if (stop_request::giving_up()) return;
    blasTrsm()(side, uplo, trans, diag, m, n, alpha, a, lda, b, ldb);
}

// The BLAS's symmetric rank-k update as CHOLMOD calls it: the BLAS's own,
// but for the update of the boundary's second supernode by its first
// (above), which is made zero.
extern "C" void dsyrk_(const char* uplo, const char* trans, const int* n, const int* k, const double* alpha,
                       const double* a, const int* lda, const double* beta, double* c, const int* ldc) {
    const LastBlock* last = lastBlock;
    if (last != nullptr && last->below != nullptr && a == last->below && *beta == 0.0 &&
        (*uplo == 'L' || *uplo == 'l')) {
        const long ld = *ldc;
        for (int j = 0; j < *n; j++) std::fill(c + j + j * ld, c + *n + j * ld, 0.0);
        return;
    }
    if (stop_request::giving_up()) return;
    blasSyrk()(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
}

namespace {

// A pivot whose square is below this fraction of its diagonal entry has
// lost all but round-off (the whole factorisation's check).
constexpr double kSingularPivotRatio = SparseFactorisation::singularPivotRatio;

// A subtree with less than this share of the tree's work is no part of its
// own: it stays with the top.
constexpr double kSmallestPart = 1e-4;
// The cut stops before the top holds more than this share of the work:
// the top's factorisation follows the parts', so what it holds waits for
// them, and each cut adds a boundary block that its parts factorise once
// more.
constexpr double kLargestTop = 0.25;

// A part's contribution to the top, - A_BD A_DD^-1 A_DB, nB x nB, its lower
// triangle in one or two pieces: the columns below `split` at `first`
// (leading dimension ld), the others at `second` (leading dimension
// secondLd, its rows and columns from `split` on).
struct Complement {
    const double* first = nullptr;
    int ld = 0;
    int split = 0;
    const double* second = nullptr;
    int secondLd = 0;

    // Column b, from row b on (column(b)[r] for r >= b).
    const double* column(int b) const {
        return b < split ? first + static_cast<long>(b) * ld
                         : second + static_cast<long>(b - split) * secondLd - split;
    }
};

// One factorisation by CHOLMOD's int interface, of a matrix given in its
// factor order (no ordering, no postorder: the identity permutation).
struct Session {
    cholmod_common common;
    cholmod_factor* L = nullptr;
    cholmod_dense* X = nullptr;
    cholmod_dense* Y = nullptr;
    cholmod_dense* E = nullptr;
    // The supernodal update workspace, kept while L's factorisations repeat;
    // or another factor's, where set (one that never factorises at once
    // with this one).
    suitesparse_memory::KeptWorkspace workspace;
    suitesparse_memory::KeptWorkspace* borrowed = nullptr;

    Session() {
        suitesparse_memory::useProgramMemory();
        cholmod_start(&common);
        common.supernodal = CHOLMOD_SUPERNODAL;
        common.quick_return_if_not_posdef = 1;
        common.print = 0;
        common.error_handler = nullptr;
        common.nmethods = 1;
        common.method[0].ordering = CHOLMOD_NATURAL;
        common.postorder = 0;
    }
    ~Session() {
        freeFactor();
        cholmod_free_dense(&X, &common);
        cholmod_free_dense(&Y, &common);
        cholmod_free_dense(&E, &common);
        cholmod_finish(&common);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void freeFactor() {
        if (L == nullptr) return;
        expand();
        cholmod_free_factor(&L, &common);
        L = nullptr;
        workspace.release();
    }

    // A part's factor whose boundary block is identity (its complement
    // taken, factorTakingBoundary) holds it compacted after the complement
    // was used: the supernodes that hold the boundary's nB columns (the
    // last, k columns of its own and the boundary's, or the boundary's own
    // supernodes after splitBoundary()) keep the k columns (with the
    // boundary's rows below them), and each boundary column becomes a
    // supernode of its own holding the one value 1. That is still the
    // factor of M (L_BB = I), which CHOLMOD's solves take as it is, without
    // the block of the boundary columns (at 138,720 equations tens of MB a
    // part). Those supernodes lie last in the factor's storage, so the
    // block is the end of the values, given back by shrinking them where
    // they lie.
    struct Compacted {
        bool on = false;
        std::size_t nsuper = 0, xsize = 0, ssize = 0, maxesize = 0;
        // The first supernode holding a boundary column, and the ends of
        // it and of those after it (super, pi, px) as they were.
        std::size_t first = 0;
        int ends = 0;
        int super[3] = {}, pi[3] = {}, px[3] = {};
    } compacted;

    // An array of CHOLMOD's of n ints made `want` long (its first entries
    // kept); false, the array as it was, where memory is short.
    bool resizeInts(void*& array, std::size_t& n, std::size_t want) {
        void* resized = cholmod_realloc(want, sizeof(int), array, &n, &common);
        if (resized == nullptr || n != want) return false;
        array = resized;
        return true;
    }
    // The supernode arrays (super, pi, px: `supernodes` + 1 entries, rows:
    // `rows`) made `toSupernodes` + 1 and `toRows` long; false, every array
    // as it was, where memory is short.
    bool resizeStructure(std::size_t supernodes, std::size_t rows, std::size_t toSupernodes, std::size_t toRows) {
        std::size_t nSuper = supernodes + 1, nPi = supernodes + 1, nPx = supernodes + 1, nRows = rows;
        if (resizeInts(L->super, nSuper, toSupernodes + 1) && resizeInts(L->pi, nPi, toSupernodes + 1) &&
            resizeInts(L->px, nPx, toSupernodes + 1) && resizeInts(L->s, nRows, toRows))
            return true;
        resizeInts(L->super, nSuper, supernodes + 1);
        resizeInts(L->pi, nPi, supernodes + 1);
        resizeInts(L->px, nPx, supernodes + 1);
        resizeInts(L->s, nRows, rows);
        return false;
    }
    // The first supernode holding one of the last nB columns.
    std::size_t boundarySupernode(int nB) const {
        const int* super = static_cast<const int*>(L->super);
        const int nD = static_cast<int>(L->n) - nB;
        std::size_t s = L->nsuper - 1;
        while (s > 0 && super[s] > nD) s--;
        return s;
    }
    // Whether the supernodes from the boundary's first on hold nothing but
    // the last columns and their rows below (each from its own first column
    // to the last), at most `most` of them.
    bool boundaryAtTheEnd(std::size_t first, std::size_t most) const {
        const int* super = static_cast<const int*>(L->super);
        const int* pi = static_cast<const int*>(L->pi);
        if (L->nsuper - first > most) return false;
        for (std::size_t s = first; s < L->nsuper; s++)
            if (pi[s + 1] - pi[s] != static_cast<int>(L->n) - super[s]) return false;
        return true;
    }

    // The compaction above of a factor whose boundary's nB columns are
    // identity (the caller has taken their complement out of them), the
    // block's storage given back or, where the factorisations repeat, kept
    // for the next one (unused by the factor meanwhile). False, the factor
    // as it was, where memory is short for the supernodes' longer arrays.
    bool compact(int nB, bool giveStorageBack) {
        if (compacted.on || L == nullptr || !L->is_super || L->nsuper == 0 || nB <= 0) return false;
        const std::size_t supernodes = L->nsuper, sb = boundarySupernode(nB);
        if (!boundaryAtTheEnd(sb, 2)) return false;
        const int nD = static_cast<int>(L->n) - nB;
        const int k = nD - static_cast<const int*>(L->super)[sb];
        const int rowsOfFirst = static_cast<const int*>(L->pi)[sb + 1] - static_cast<const int*>(L->pi)[sb];
        const std::size_t rowsBefore = L->ssize;
        // The identity supernodes from `base` on; where the first keeps
        // columns of its own, their rows follow the factor's, else they are
        // the first's own rows (the boundary's, in order).
        const std::size_t base = k > 0 ? sb + 1 : sb;
        const int rowEnd = k > 0 ? static_cast<int>(rowsBefore) : static_cast<const int*>(L->pi)[sb];
        const std::size_t rowsAfter = static_cast<std::size_t>(rowEnd) + nB;
        Compacted record{true, supernodes, L->xsize, rowsBefore, L->maxesize, sb};
        for (std::size_t s = sb + 1; s <= supernodes; s++, record.ends++) {
            record.super[record.ends] = static_cast<const int*>(L->super)[s];
            record.pi[record.ends] = static_cast<const int*>(L->pi)[s];
            record.px[record.ends] = static_cast<const int*>(L->px)[s];
        }
        // Rows kept where they lie first: the arrays grow or shrink after.
        if (!resizeStructure(supernodes, rowsBefore, std::max(supernodes, base + nB),
                             std::max(rowsBefore, rowsAfter)))
            return false;
        compacted = record;
        int* super = static_cast<int*>(L->super);
        int* pi = static_cast<int*>(L->pi);
        int* px = static_cast<int*>(L->px);
        int* rows = static_cast<int*>(L->s);
        const int kept = px[sb] + rowsOfFirst * k;
        for (int j = 0; j <= nB; j++) {
            super[base + j] = nD + j;
            pi[base + j] = rowEnd + j;
            px[base + j] = kept + j;
            if (k > 0 && j < nB) rows[rowEnd + j] = nD + j;
        }
        std::size_t nSuper = std::max(supernodes, base + nB) + 1, nPi = nSuper, nPx = nSuper,
                    nRows = std::max(rowsBefore, rowsAfter);
        resizeInts(L->super, nSuper, base + nB + 1);
        resizeInts(L->pi, nPi, base + nB + 1);
        resizeInts(L->px, nPx, base + nB + 1);
        resizeInts(L->s, nRows, rowsAfter);
        L->nsuper = base + nB;
        L->ssize = rowsAfter;
        L->maxesize = std::max<std::size_t>(L->maxesize, static_cast<std::size_t>(nB));
        // The boundary block given back (a shrink leaves the values where
        // they lie; should it not take, they stay whole, which serves as
        // well).
        if (giveStorageBack)
            if (void* values = cholmod_realloc(static_cast<std::size_t>(kept) + nB, sizeof(double), L->x,
                                               &L->xsize, &common))
                L->x = values;
        double* x = static_cast<double*>(L->x);
        std::fill(x + kept, x + kept + nB, 1.0);
        return true;
    }

    // L_BB made identity where it lies, in the boundary's nB columns (the
    // caller has taken their complement out of them): for a factor whose
    // compaction did not take, which must still be the factor of M.
    void boundaryToIdentity(int nB) {
        if (compacted.on || L == nullptr || !L->is_super || L->nsuper == 0 || nB <= 0) return;
        const int* super = static_cast<const int*>(L->super);
        const int* pi = static_cast<const int*>(L->pi);
        const int* px = static_cast<const int*>(L->px);
        const int* rows = static_cast<const int*>(L->s);
        double* x = static_cast<double*>(L->x);
        const int n = static_cast<int>(L->n), nD = n - nB;
        for (std::size_t s = boundarySupernode(nB); s < L->nsuper; s++) {
            const int height = pi[s + 1] - pi[s];
            for (int column = std::max(super[s], nD); column < super[s + 1]; column++) {
                const int c = column - super[s];
                double* values = x + px[s] + static_cast<long>(c) * height;
                for (int p = c; p < height; p++) values[p] = rows[pi[s] + p] == column ? 1.0 : 0.0;
            }
        }
    }

    // The largest update block (values, at least one) CHOLMOD's supernodal
    // factorisation of L's structure forms, as its analysis finds it: for
    // each supernode, the rows below its columns that fall in each later
    // supernode's columns, by all its rows from there on.
    std::size_t largestUpdate() const {
        const int* super = static_cast<const int*>(L->super);
        const int* pi = static_cast<const int*>(L->pi);
        const int* rows = static_cast<const int*>(L->s);
        std::vector<int> supernodeOf(L->n);
        for (std::size_t s = 0; s < L->nsuper; s++)
            std::fill(supernodeOf.begin() + super[s], supernodeOf.begin() + super[s + 1], static_cast<int>(s));
        std::size_t largest = 1;
        for (std::size_t d = 0; d < L->nsuper; d++) {
            const int end = pi[d + 1];
            for (int p = pi[d] + (super[d + 1] - super[d]); p < end;) {
                const int columnsEnd = super[supernodeOf[rows[p]] + 1];
                int q = p;
                while (q < end && rows[q] < columnsEnd) q++;
                largest = std::max(largest, static_cast<std::size_t>(q - p) * static_cast<std::size_t>(end - p));
                p = q;
            }
        }
        return largest;
    }

    // Before a part's first factorisation (its factor a pattern still):
    // the last supernode, k columns of the part's own and the boundary's
    // nB, no rows below, split in three, the k columns (with the
    // boundary's rows below them), the boundary's first nB1 = nB / 2
    // columns (with its other rows below them) and its other nB2. As one
    // supernode its storage is a (k + nB) square, the rectangle above the
    // boundary's block unused; split, the boundary's columns hold nB1 nB +
    // nB2 nB2 values, and CHOLMOD's update blocks into them are at most
    // nB x nB1. None of the boundary's columns is factorised (LastBlock):
    // they hold the complement. Split where that takes less memory (the
    // storage given back, the update workspace grown or shrunk); false,
    // the factor as it was, otherwise.
    bool splitBoundary(int nB) {
        if (L == nullptr || !L->is_super || L->xtype != CHOLMOD_PATTERN || L->nsuper == 0 || nB < 2) return false;
        const std::size_t supernodes = L->nsuper, last = supernodes - 1;
        const int first = static_cast<const int*>(L->super)[last];
        const int columns = static_cast<const int*>(L->super)[last + 1] - first;
        const int rowStart = static_cast<const int*>(L->pi)[last];
        const int k = columns - nB;
        if (k <= 0 || static_cast<const int*>(L->pi)[last + 1] - rowStart != columns) return false;
        const int nB1 = nB / 2, nB2 = nB - nB1;
        const std::size_t rowsBefore = L->ssize;
        if (!resizeStructure(supernodes, rowsBefore, supernodes + 2, rowsBefore + nB + nB2)) return false;
        int* super = static_cast<int*>(L->super);
        int* pi = static_cast<int*>(L->pi);
        int* px = static_cast<int*>(L->px);
        int* rows = static_cast<int*>(L->s);
        const int wholeEnd = px[last + 1];
        // The k columns keep the rows they had; the boundary's columns take
        // their own rows after the factor's.
        const int rowEnd = rowStart + columns;
        super[last + 1] = first + k;
        super[last + 2] = first + k + nB1;
        super[last + 3] = first + columns;
        pi[last + 2] = rowEnd + nB;
        pi[last + 3] = rowEnd + nB + nB2;
        px[last + 1] = px[last] + columns * k;
        px[last + 2] = px[last + 1] + nB * nB1;
        px[last + 3] = px[last + 2] + nB2 * nB2;
        for (int j = 0; j < nB; j++) rows[rowEnd + j] = first + k + j;
        for (int j = 0; j < nB2; j++) rows[rowEnd + nB + j] = first + k + nB1 + j;
        L->nsuper = supernodes + 2;
        L->ssize = rowsBefore + nB + nB2;
        const std::size_t update = largestUpdate();
        const double less = static_cast<double>(wholeEnd - px[last + 3]) +
                            (static_cast<double>(L->maxcsize) - static_cast<double>(update));
        if (less <= 0.0) {
            super[last + 1] = first + columns;
            pi[last + 1] = rowEnd;
            px[last + 1] = wholeEnd;
            resizeStructure(supernodes + 2, rowsBefore + nB + nB2, supernodes, rowsBefore);
            L->nsuper = supernodes;
            L->ssize = rowsBefore;
            return false;
        }
        L->xsize = static_cast<std::size_t>(px[last + 3]);
        L->maxcsize = update;
        L->maxesize = std::max<std::size_t>(L->maxesize, static_cast<std::size_t>(nB));
        ::split.fetch_add(1, std::memory_order_relaxed);
        return true;
    }

    // The factor's whole structure and storage back (its values unset) for
    // its next factorisation, or to be freed: false where memory is short
    // for its values (which then stay short: no factorisation may use them).
    bool expand() {
        if (!compacted.on) return true;
        const Compacted& c = compacted;
        std::size_t nSuper = L->nsuper + 1, nPi = nSuper, nPx = nSuper, nRows = L->ssize;
        resizeInts(L->super, nSuper, c.nsuper + 1);
        resizeInts(L->pi, nPi, c.nsuper + 1);
        resizeInts(L->px, nPx, c.nsuper + 1);
        resizeInts(L->s, nRows, c.ssize);
        int* super = static_cast<int*>(L->super);
        int* pi = static_cast<int*>(L->pi);
        int* px = static_cast<int*>(L->px);
        int* rows = static_cast<int*>(L->s);
        for (int e = 0; e < c.ends; e++) {
            super[c.first + 1 + e] = c.super[e];
            pi[c.first + 1 + e] = c.pi[e];
            px[c.first + 1 + e] = c.px[e];
        }
        // The boundary's supernodes' rows: each from its first column on.
        for (std::size_t s = c.first; s < c.nsuper; s++)
            for (int q = pi[s]; q < pi[s + 1]; q++) rows[q] = super[s] + (q - pi[s]);
        L->nsuper = c.nsuper;
        L->ssize = nRows;
        L->maxesize = c.maxesize;
        const std::size_t values = c.xsize;
        compacted = Compacted{};
        if (L->xsize != values)
            if (void* grown = cholmod_realloc(values, sizeof(double), L->x, &L->xsize, &common)) L->x = grown;
        return L->xsize == values;
    }

    // The structure of the factor of a matrix of A's pattern (A's values
    // are not read), made once: false when the analysis failed.
    bool analyse(cholmod_sparse& A) {
        if (L != nullptr) return true;
        L = cholmod_analyze(&A, &common);
        if (L == nullptr) return false;
        const int* perm = static_cast<const int*>(L->Perm);
        for (std::size_t k = 0; k < L->n; k++)
            if (perm[k] != static_cast<int>(k)) return false;
        return true;
    }
    // Whether the last factorisation succeeded: a supernodal LL^T of the
    // whole matrix, positive definite.
    bool factorised() const {
        return common.status >= CHOLMOD_OK && common.status != CHOLMOD_NOT_POSDEF && L->minor == L->n &&
               L->is_super && L->is_ll;
    }
    // L's storage for values (taken before its first factorisation; CHOLMOD
    // would take it there): false when there is no memory for it.
    bool takeValues() {
        return L->xtype != CHOLMOD_PATTERN || cholmod_change_factor(CHOLMOD_REAL, 1, 1, 1, 1, L, &common);
    }
    // The factorisation of a part whose boundary's nB columns end its last
    // supernode (or are its last supernodes, splitBoundary()) with no rows
    // below them: the boundary block's complement is left in the factor's
    // storage, its lower triangle in `complement` (valid until compact()),
    // and L_BB is identity (once compact() made it so). False (nothing
    // factorised) when the boundary ends no such supernode; else whether
    // the factorisation succeeded, in `ok`.
    bool factorTakingBoundary(cholmod_sparse& A, int nB, Complement& complement, bool& ok) {
        ok = false;
        if (!expand()) return true;
        if (nB <= 0 || !analyse(A) || !L->is_super || L->nsuper == 0) return false;
        splitBoundary(nB);
        const std::size_t sb = boundarySupernode(nB);
        if (!boundaryAtTheEnd(sb, 2)) return false;
        const int* super = static_cast<const int*>(L->super);
        const int nD = static_cast<int>(L->n) - nB;
        const int k = nD - super[sb];
        // Kept columns beside the boundary's come in one supernode alone.
        if (k > 0 && sb + 1 != L->nsuper) return false;
        if (!takeValues()) return true;
        const int* px = static_cast<const int*>(L->px);
        double* x = static_cast<double*>(L->x);
        const int columns = super[sb + 1] - super[sb];
        LastBlock last{x + px[sb], columns, k > 0 ? nB : columns, false};
        if (sb + 1 < L->nsuper) {
            last.below = last.block + columns;
            last.second = x + px[sb + 1];
            last.nSecond = super[sb + 2] - super[sb + 1];
        }
        lastBlock = &last;
        factorize(A);
        lastBlock = nullptr;
        ok = last.taken && (last.second == nullptr || last.secondTaken) && factorised();
        if (!ok) return true;
        const int rows = static_cast<int>(L->n) - super[sb];
        complement = Complement{last.block + static_cast<long>(k) * rows + k, rows, last.second == nullptr ? nB : columns,
                                last.second, last.nSecond};
        return true;
    }
    // False when the analysis or the factorisation failed or the matrix is
    // not positive definite. A factor `backedOnThreads` takes its values'
    // storage (at its first factorisation) backed with memory by the loops'
    // threads at once: the top's, which its factorisation would otherwise
    // fault in page by page on the calling thread alone while the BLAS's
    // threads wait.
    bool factor(cholmod_sparse& A, bool backedOnThreads = false) {
        if (!expand() || !analyse(A)) return false;
        if (backedOnThreads && L->is_super && L->xtype == CHOLMOD_PATTERN && L->xsize > 0) {
            if (!takeValues()) return false;
            populatePagesOnThreads(L->x, L->xsize * sizeof(double));
        }
        factorize(A);
        return factorised();
    }
    void factorize(cholmod_sparse& A) {
        const suitesparse_memory::KeptWorkspace::Factorisation kept(
            borrowed != nullptr ? *borrowed : workspace,
            L->is_super ? std::max<std::size_t>(L->maxcsize, 1) * sizeof(double) : 0);
        cholmod_factorize(&A, L, &common);
    }
    // op^-1 b for system sys (CHOLMOD_A, CHOLMOD_L, CHOLMOD_Lt), into X.
    const double* solve(int sys, double* b) {
        cholmod_dense B{};
        B.nrow = L->n;
        B.ncol = 1;
        B.nzmax = L->n;
        B.d = L->n;
        B.x = b;
        B.xtype = CHOLMOD_REAL;
        B.dtype = CHOLMOD_DOUBLE;
        if (!cholmod_solve2(sys, L, &B, nullptr, &X, nullptr, &Y, &E, &common)) return nullptr;
        return static_cast<const double*>(X->x);
    }
    // Whether a pivot of the columns [0, columns) vanishes against the
    // diagonal entries diagonal(k).
    template <class Diagonal>
    bool pivotVanishes(int columns, Diagonal diagonal) const {
        const int* super = static_cast<const int*>(L->super);
        const int* pi = static_cast<const int*>(L->pi);
        const int* px = static_cast<const int*>(L->px);
        const double* Lx = static_cast<const double*>(L->x);
        for (std::size_t s = 0; s < L->nsuper && super[s] < columns; s++) {
            const int rows = pi[s + 1] - pi[s];
            for (int j = 0; j < super[s + 1] - super[s] && super[s] + j < columns; j++) {
                const double pivot = Lx[px[s] + j + static_cast<long>(j) * rows];
                if (pivot * pivot <= kSingularPivotRatio * std::fabs(diagonal(super[s] + j))) return true;
            }
        }
        return false;
    }
    // f(row, column, value) for every entry of L in the columns from
    // `first` on (rows from the column's own on).
    template <class F>
    void forEachFrom(int first, F&& f) const {
        const int* super = static_cast<const int*>(L->super);
        const int* pi = static_cast<const int*>(L->pi);
        const int* px = static_cast<const int*>(L->px);
        const int* Ls = static_cast<const int*>(L->s);
        const double* Lx = static_cast<const double*>(L->x);
        for (std::size_t s = L->nsuper; s-- > 0;) {
            if (super[s + 1] <= first) break;
            const int rows = pi[s + 1] - pi[s];
            for (int c = std::max(first, super[s]); c < super[s + 1]; c++) {
                const int j = c - super[s];
                const double* column = Lx + px[s] + static_cast<long>(j) * rows;
                for (int r = j; r < rows; r++) f(Ls[pi[s] + r], c, column[r]);
            }
        }
    }
};

cholmod_sparse lowerView(int n, const int* start, const int* rows, const double* values) {
    cholmod_sparse view{};
    view.nrow = view.ncol = static_cast<std::size_t>(n);
    view.nzmax = static_cast<std::size_t>(start[n]);
    view.p = const_cast<int*>(start);
    view.i = const_cast<int*>(rows);
    view.x = const_cast<double*>(values);
    view.stype = -1;
    view.itype = CHOLMOD_INT;
    view.xtype = CHOLMOD_REAL;
    view.dtype = CHOLMOD_DOUBLE;
    view.sorted = 1;
    view.packed = 1;
    return view;
}

constexpr long kIntLimit = std::numeric_limits<int>::max() / 2;

}  // namespace

struct SubtreeCholesky::Part {
    int lo = 0, hi = 0;    // D: storage indices lo .. hi
    int nD = 0, nB = 0;
    std::vector<int> boundary;  // B: storage indices, ascending
    // M in compressed lower columns (D, then B), local indices; and the
    // column starts of M with the B columns empty (its D columns alone).
    // The rows, most of it, taken from the system and given back to it
    // (they go and come again after the plan's first factorisation).
    std::vector<int> start, startD;
    std::vector<int, MappedAllocator<int>> rows;
    // Where M's values lie in the pattern's: the D columns are the storage
    // rows lo .. hi whole, the B columns' entries are picked.
    long firstD = 0, entriesD = 0;
    std::vector<long> boundarySource;
    std::size_t boundaryEntries = 0;
    Session session;
    // Between a factorisation's work and its turn: - A_BD A_DD^-1 A_DB,
    // in the boundary's block of the factor's storage where the
    // factorisation took the complement there, else in `contribution`.
    Complement share;
    std::vector<double> contribution;
    // Between a solve's substitutions: the forward one's result.
    std::vector<double> forward, scratch;
    bool ok = true;

    int size() const { return nD + nB; }
};

struct SubtreeCholesky::Top {
    std::vector<int> nodes;     // storage indices, ascending
    std::vector<int> indexOf;   // storage index -> place in nodes, -1 off the top
    std::vector<int> start, rows;
    // The pattern's entries among the top's nodes: (value position, place in S).
    std::vector<std::pair<long, int>> fromA;
    // The entries of the top's matrix (of rows, while it is held).
    std::size_t entries = 0;
    std::vector<double> values;
    std::vector<double> rhs;
    Session session;
    // The part whose thread analyses the top's structure while the other
    // parts factorise, after its own factorisation: the one of least work.
    int analysedBy = 0;
    // The operations of the top's factorisation, as its analysis counts
    // them: the BLAS's threads it runs on follow them.
    double work = 0.0;
    // The parts whose boundaries hold each top node, in the parts' order:
    // (part, place in its boundary) for the nodes' columns c at
    // holders[holdStart[c] .. holdStart[c + 1]).
    std::vector<int> holdStart;
    std::vector<std::pair<int, int>> holders;
};

// A part's boundary (the top nodes the rows of its range reach: the rows of
// L in its root's column) and its matrix's structure, made anew. False when
// the boundary is not what the column counts say or the part is too large
// for int indices.
bool SubtreeCholesky::describePart(Part& P, const long* rowStart, const int* columns, const std::vector<long>& counts,
                                   const std::vector<int>& placeOnTop) {
    P.boundary.clear();
    P.start.clear();
    P.rows.clear();
    P.boundarySource.clear();
    for (int k = P.lo; k <= P.hi; k++)
        for (long p = rowStart[k] + 1; p < rowStart[k + 1]; p++)
            if (columns[p] > P.hi) P.boundary.push_back(columns[p]);
    std::sort(P.boundary.begin(), P.boundary.end());
    P.boundary.erase(std::unique(P.boundary.begin(), P.boundary.end()), P.boundary.end());
    P.nB = static_cast<int>(P.boundary.size());
    if (P.nB != counts[P.hi] - 1) return false;
    for (int j : P.boundary)
        if (placeOnTop[j] < 0) return false;
    double factorEntries = static_cast<double>(P.nB) * P.nB;
    for (int k = P.lo; k <= P.hi; k++) factorEntries += static_cast<double>(counts[k]);
    P.firstD = rowStart[P.lo];
    P.entriesD = rowStart[P.hi + 1] - rowStart[P.lo];
    if (factorEntries > kIntLimit || P.entriesD > kIntLimit) return false;
    P.boundary.shrink_to_fit();
    auto inBoundary = [&](int j, int from) {
        const auto at = std::lower_bound(P.boundary.begin() + from, P.boundary.end(), j);
        return at != P.boundary.end() && *at == j ? static_cast<int>(at - P.boundary.begin()) : -1;
    };
    // The arrays taken at their lengths: grown entry by entry, their
    // spare room (half the part's structure) stood through every
    // factorisation.
    std::size_t boundaryEntries = 0;
    for (int b = 0; b < P.nB; b++)
        for (long p = rowStart[P.boundary[b]]; p < rowStart[P.boundary[b] + 1]; p++)
            if (inBoundary(columns[p], b) >= 0) boundaryEntries++;
    P.start.reserve(static_cast<std::size_t>(P.size()) + 1);
    P.start.push_back(0);
    P.rows.reserve(static_cast<std::size_t>(P.entriesD) + boundaryEntries);
    P.boundarySource.reserve(boundaryEntries);
    for (int k = P.lo; k <= P.hi; k++) {
        for (long p = rowStart[k]; p < rowStart[k + 1]; p++) {
            const int j = columns[p];
            P.rows.push_back(j <= P.hi ? j - P.lo : P.nD + inBoundary(j, 0));
        }
        P.start.push_back(static_cast<int>(P.rows.size()));
    }
    for (int b = 0; b < P.nB; b++) {
        for (long p = rowStart[P.boundary[b]]; p < rowStart[P.boundary[b] + 1]; p++) {
            const int at = inBoundary(columns[p], b);
            if (at < 0) continue;
            P.rows.push_back(P.nD + at);
            P.boundarySource.push_back(p);
        }
        if (P.rows.size() > static_cast<std::size_t>(kIntLimit)) return false;
        P.start.push_back(static_cast<int>(P.rows.size()));
    }
    P.boundaryEntries = P.boundarySource.size();
    P.startD.assign(P.start.begin(), P.start.begin() + P.nD + 1);
    P.startD.resize(static_cast<std::size_t>(P.size()) + 1, P.start[P.nD]);
    return true;
}

SubtreeCholesky::SubtreeCholesky() = default;
SubtreeCholesky::~SubtreeCholesky() = default;

int SubtreeCholesky::parts() const { return static_cast<int>(partList.size()); }

std::size_t SubtreeCholesky::workspacesHeld() const {
    std::size_t sum = top ? top->session.workspace.held() : 0;
    for (const auto& part : partList) sum += part->session.workspace.held();
    return sum;
}

bool SubtreeCholesky::holdsTopStructure() const { return top && !top->start.empty(); }

bool SubtreeCholesky::holdsPartStructures() const {
    return std::any_of(partList.begin(), partList.end(), [](const auto& part) { return !part->start.empty(); });
}

std::size_t SubtreeCholesky::topWorkspaceHeld() const { return top ? top->session.workspace.held() : 0; }

std::size_t SubtreeCholesky::valuesHeld() const {
    auto held = [](const Session& session) {
        const cholmod_factor* L = session.L;
        return L != nullptr && L->x != nullptr ? static_cast<std::size_t>(L->xsize) : std::size_t{0};
    };
    std::size_t sum = top ? held(top->session) : 0;
    for (const auto& part : partList) sum += held(part->session);
    return sum;
}

double SubtreeCholesky::memoryBeyondWhole(int threads) const {
    if (!top || partList.empty()) return 0.0;
    const double word = sizeof(double);
    double blocks = 0.0;
    std::vector<double> working;
    for (const auto& part : partList) {
        const double square = static_cast<double>(part->nB) * part->nB;
        blocks += square;
        working.push_back(square + static_cast<double>(part->entriesD) + static_cast<double>(part->boundaryEntries));
    }
    // The parts factorised at once: the largest of them, one a thread (or
    // as many as may go at once).
    std::sort(working.begin(), working.end(), std::greater<>());
    std::size_t together = std::min(working.size(), static_cast<std::size_t>(std::max(threads, 1)));
    if (atOnce > 0) together = std::min(together, static_cast<std::size_t>(atOnce));
    double running = 0.0;
    for (std::size_t i = 0; i < together; i++) running += working[i];
    return word * (blocks + running + static_cast<double>(top->entries));
}

void SubtreeCholesky::release() {
    factored = false;
    for (auto& part : partList) {
        part->session.freeFactor();
        std::vector<double>().swap(part->forward);
        std::vector<double>().swap(part->contribution);
    }
    if (top) top->session.freeFactor();
}

bool SubtreeCholesky::plan(const SparsePattern& thePattern, int shares) {
    partList.clear();
    top.reset();
    factored = false;
    factorisations = 0;
    pattern = &thePattern;
    double totalWork = 0.0, topWork = 0.0;
    const grouped_ordering::Choice* choice = thePattern.factorOrder();
    const int n = thePattern.size();
    if (choice == nullptr || shares < 2 || n < 2) return false;
    const std::vector<long>& parent = choice->parent;
    const std::vector<long>& counts = choice->columnCounts;
    if (static_cast<int>(parent.size()) != n || static_cast<int>(counts.size()) != n) return false;
    const long* rowStart = thePattern.rowStarts();
    const int* columns = thePattern.columnIndices();

    // Each subtree's work and size; the tree is postordered (a parent
    // after its children, a subtree a range of indices ending at its root).
    std::vector<double> subtree(static_cast<std::size_t>(n), 0.0);
    std::vector<int> size(static_cast<std::size_t>(n), 1), childCount(static_cast<std::size_t>(n) + 1, 0);
    std::vector<int> roots;
    for (int k = 0; k < n; k++) {
        subtree[k] += static_cast<double>(counts[k]) * static_cast<double>(counts[k]);
        const long p = parent[k];
        if (p < 0) {
            roots.push_back(k);
            totalWork += subtree[k];
            continue;
        }
        if (p <= k || p >= n) return false;
        subtree[p] += subtree[k];
        size[p] += size[k];
        childCount[p + 1]++;
    }
    for (int k = 0; k < n; k++) childCount[k + 1] += childCount[k];
    std::vector<int> children(static_cast<std::size_t>(childCount[n]));
    {
        std::vector<int> cursor(childCount.begin(), childCount.end() - 1);
        for (int k = 0; k < n; k++)
            if (parent[k] >= 0) children[cursor[parent[k]]++] = k;
    }

    // The cut: the largest subtree goes to the top (its root) and its
    // children take its place, until every subtree holds at most one of the
    // shares of the work or the top its largest share.
    std::vector<char> onTop(static_cast<std::size_t>(n), 0);
    const double share = totalWork / shares;
    std::priority_queue<std::pair<double, int>> largest;
    for (int r : roots) largest.emplace(subtree[r], r);
    while (!largest.empty() && largest.top().first > share) {
        const int k = largest.top().second;
        const double own = static_cast<double>(counts[k]) * static_cast<double>(counts[k]);
        if (topWork + own > kLargestTop * totalWork) break;
        largest.pop();
        onTop[k] = 1;
        topWork += own;
        for (int c = childCount[k]; c < childCount[k + 1]; c++) largest.emplace(subtree[children[c]], children[c]);
    }
    std::vector<int> partRoots;
    for (; !largest.empty(); largest.pop()) {
        const int r = largest.top().second;
        if (subtree[r] >= kSmallestPart * totalWork) {
            partRoots.push_back(r);
            continue;
        }
        for (int k = r - size[r] + 1; k <= r; k++) onTop[k] = 1;
        topWork += subtree[r];
    }
    if (partRoots.size() < 2 || topWork > kLargestTop * totalWork) return false;
    std::sort(partRoots.begin(), partRoots.end());

    top = std::make_unique<Top>();
    Top& t = *top;
    t.indexOf.assign(static_cast<std::size_t>(n), -1);
    for (int k = 0; k < n; k++)
        if (onTop[k]) {
            t.indexOf[k] = static_cast<int>(t.nodes.size());
            t.nodes.push_back(k);
        }
    const int nT = static_cast<int>(t.nodes.size());

    // The parts: their boundaries (the top nodes their rows reach, which
    // are the rows of L in the root's column) and their matrices' structure,
    // each on a thread of its own.
    for (int r : partRoots) {
        auto part = std::make_unique<Part>();
        part->lo = r - size[r] + 1;
        part->hi = r;
        part->nD = size[r];
        partList.push_back(std::move(part));
    }
    std::atomic<bool> refused{false};
    parallel::forEach(
        parts(),
        [&](int i, int) {
            if (!describePart(*partList[i], rowStart, columns, counts, t.indexOf)) refused = true;
        },
        1, 2);
    if (refused) return false;
    double leastWork = 0.0;
    for (int i = 0; i < parts(); i++) {
        const Part& P = *partList[i];
        // Its columns, then the boundary block factorised once more and
        // multiplied by its transpose, each about nB^3 / 3.
        double work = 2.0 / 3.0 * static_cast<double>(P.nB) * P.nB * P.nB;
        for (int k = P.lo; k <= P.hi; k++) work += static_cast<double>(counts[k]) * static_cast<double>(counts[k]);
        if (i == 0 || work < leastWork) {
            leastWork = work;
            t.analysedBy = i;
        }
    }

    if (!describeTop()) return false;
    t.rhs.resize(static_cast<std::size_t>(nT));
    return true;
}

// The top's matrix: its entries of A and the blocks of the boundaries,
// in compressed lower columns, and where A's entries and the parts'
// contributions go in it. False when the pattern reaches a node off the top
// and its parts or the matrix is too large for int indices.
bool SubtreeCholesky::describeTop() {
    Top& t = *top;
    const long* rowStart = pattern->rowStarts();
    const int* columns = pattern->columnIndices();
    const int nT = static_cast<int>(t.nodes.size());
    std::atomic<bool> refused{false};
    // Which parts' boundaries hold each top node (with its place there):
    std::vector<int>& holdStart = t.holdStart;
    holdStart.assign(static_cast<std::size_t>(nT) + 1, 0);
    for (const auto& part : partList)
        for (int j : part->boundary) holdStart[t.indexOf[j] + 1]++;
    for (int c = 0; c < nT; c++) holdStart[c + 1] += holdStart[c];
    std::vector<std::pair<int, int>>& holders = t.holders;
    holders.resize(static_cast<std::size_t>(holdStart[nT]));
    {
        std::vector<int> cursor(holdStart.begin(), holdStart.end() - 1);
        for (int i = 0; i < parts(); i++)
            for (int b = 0; b < partList[i]->nB; b++) holders[cursor[t.indexOf[partList[i]->boundary[b]]]++] = {i, b};
    }
    // Each column's rows (sorted, once each) and the places of A's entries
    // among them, found on the threads, then laid end to end. The
    // boundaries of a column's parts overlap: a mark per top node and thread
    // (the column that took it last) takes each row once, and only the
    // distinct rows are sorted.
    std::vector<std::vector<int>> columnRows(static_cast<std::size_t>(nT));
    std::vector<std::vector<int>> columnFromA(static_cast<std::size_t>(nT));
    std::vector<std::vector<int>> takenBy(static_cast<std::size_t>(parallel::threads()));
    parallel::forEach(nT, [&](int c, int thread) {
        std::vector<int>& taken = takenBy[thread];
        if (taken.empty()) taken.assign(static_cast<std::size_t>(nT), -1);
        std::vector<int>& rows = columnRows[c];
        auto take = [&](int r) {
            if (taken[r] == c) return;
            taken[r] = c;
            rows.push_back(r);
        };
        const int k = t.nodes[c];
        for (long p = rowStart[k]; p < rowStart[k + 1]; p++) {
            const int r = t.indexOf[columns[p]];
            if (r < 0) {
                refused = true;
                return;
            }
            take(r);
        }
        for (int h = holdStart[c]; h < holdStart[c + 1]; h++) {
            const Part& P = *partList[holders[h].first];
            for (int b = holders[h].second; b < P.nB; b++) take(t.indexOf[P.boundary[b]]);
        }
        std::sort(rows.begin(), rows.end());
        std::vector<int>& places = columnFromA[c];
        for (long p = rowStart[k]; p < rowStart[k + 1]; p++)
            places.push_back(
                static_cast<int>(std::lower_bound(rows.begin(), rows.end(), t.indexOf[columns[p]]) - rows.begin()));
    });
    if (refused) return false;
    // Laid end to end, each column on a thread once the places are known.
    t.start.assign(static_cast<std::size_t>(nT) + 1, 0);
    std::vector<std::size_t> fromAStart(static_cast<std::size_t>(nT) + 1, 0);
    for (int c = 0; c < nT; c++) {
        if (static_cast<std::size_t>(t.start[c]) + columnRows[c].size() > static_cast<std::size_t>(kIntLimit))
            return false;
        t.start[c + 1] = t.start[c] + static_cast<int>(columnRows[c].size());
        fromAStart[c + 1] = fromAStart[c] + columnFromA[c].size();
    }
    t.entries = static_cast<std::size_t>(t.start[nT]);
    freshZeros(t.rows, t.entries);
    freshZeros(t.fromA, fromAStart[nT]);
    parallel::forEach(nT, [&](int c, int) {
        const long firstA = rowStart[t.nodes[c]];
        for (std::size_t e = 0; e < columnFromA[c].size(); e++)
            t.fromA[fromAStart[c] + e] = {firstA + static_cast<long>(e), t.start[c] + columnFromA[c][e]};
        std::copy(columnRows[c].begin(), columnRows[c].end(), t.rows.begin() + t.start[c]);
        std::vector<int>().swap(columnRows[c]);
        std::vector<int>().swap(columnFromA[c]);
    });
    return true;
}

int SubtreeCholesky::factor(const double* values) {
    factored = false;
    if (!top || partList.empty()) return 1;
    Top& t = *top;
    const long* rowStart = pattern->rowStarts();
    const int nT = static_cast<int>(t.nodes.size());
    // The top's matrix's structure, given back after the plan's first
    // factorisation, made again for its second.
    try {
        if (t.start.empty() && !describeTop()) return 1;
    } catch (const std::bad_alloc&) {
        return 1;
    }
    // The top's matrix: its entries of A, the parts' contributions added
    // to them later.
    auto takeTopValues = [&] {
        freshZeros(t.values, t.rows.size());
        for (const auto& [p, q] : t.fromA) t.values[q] = values[p];
    };
    std::atomic<bool> failed{false};
    // The top's structure at its first factorisation, made beside the
    // parts' factorisations (from its pattern alone: the parts'
    // contributions may be added into its values meanwhile).
    const bool analyseTop = nT > 0 && t.session.L == nullptr;
    cholmod_sparse topPattern = lowerView(nT, t.start.data(), t.rows.data(), nullptr);
    topPattern.xtype = CHOLMOD_PATTERN;
    const bool firstOfPlan = factorisations == 0;
    // A part's factorisation, which leaves its contribution to the top.
    auto factorPart = [&](int i) {
        Part& P = *partList[i];
        P.ok = false;
        if (failed.load(std::memory_order_relaxed)) return;
        try {
            // Where the boundary's columns end the last supernode, M is
            // factorised with them empty, its D columns read where they lie
            // in the pattern's values: the boundary block then holds
            // - L_BD L_BD^T = - A_BD A_DD^-1 A_DB, the contribution itself
            // (no copy of the part's values is made, at every
            // factorisation, and A_BB is not added to be taken off again).
            if (P.start.empty() &&
                !describePart(P, rowStart, pattern->columnIndices(), pattern->factorOrder()->columnCounts, t.indexOf)) {
                failed = true;
                return;
            }
            const int nB = P.nB;
            bool ok = false;
            Complement complement;
            cholmod_sparse D = lowerView(P.size(), P.startD.data(), P.rows.data(), values + P.firstD);
            const bool taken = P.session.factorTakingBoundary(D, nB, complement, ok);
            // Else the whole of M, its values gathered.
            std::vector<double> m;
            if (taken) {
                ::taken.fetch_add(1, std::memory_order_relaxed);
            } else {
                m.reserve(static_cast<std::size_t>(P.entriesD) + P.boundarySource.size());
                m.insert(m.end(), values + P.firstD, values + P.firstD + P.entriesD);
                for (long p : P.boundarySource) m.push_back(values[p]);
                cholmod_sparse A = lowerView(P.size(), P.start.data(), P.rows.data(), m.data());
                ok = P.session.factor(A);
            }
            if (!ok || P.session.pivotVanishes(P.nD, [&](int k) { return values[P.firstD + P.start[k]]; })) {
                failed = true;
                return;
            }
            if (!taken) {
                // From L_BB: L_BB L_BB^T.
                P.contribution.assign(static_cast<std::size_t>(nB) * nB, 0.0);
                P.session.forEachFrom(P.nD, [&](int row, int col, double v) {
                    P.contribution[(row - P.nD) + static_cast<long>(col - P.nD) * nB] = v;
                });
                if (nB > 0) lowerTimesTranspose(nB, P.contribution.data());
                double* contribution = P.contribution.data();
                for (int b = 0; b < nB; b++)
                    for (int q = P.start[P.nD + b]; q < P.start[P.nD + b + 1]; q++)
                        contribution[(P.rows[q] - P.nD) + static_cast<long>(b) * nB] -= m[q];
                complement = Complement{contribution, nB, nB, nullptr, 0};
            }
            P.share = complement;
            if (analyseTop && i == t.analysedBy) {
                if (!t.session.analyse(topPattern)) {
                    failed = true;
                    return;
                }
                t.work = t.session.common.fl;
            }
            // After the plan's first factorisation (a linear run's only one)
            // the part's structure goes back, as the top's does (below),
            // before the top factorises; a second factorisation makes it
            // again and keeps it.
            if (firstOfPlan) {
                std::vector<int>().swap(P.start);
                std::vector<int, MappedAllocator<int>>().swap(P.rows);
                std::vector<int>().swap(P.startD);
                std::vector<long>().swap(P.boundarySource);
            }
            P.ok = true;
        } catch (const std::bad_alloc&) {
            failed = true;
        }
    };
    // A part's contribution, once added, given back: the boundary block of
    // its factor (which becomes identity, in supernodes of its own) or its
    // own array. The blocks' storage goes back after the first
    // factorisation of the plan alone: a system factorised once is, as a
    // rule, only substituted from then on (a linear run), and its factors
    // stand without it; one factorised again (Newton's iterations) would
    // take it anew at every factorisation, every page faulted in once more
    // (most of the system time of the von Mises footing of refine 9 at the
    // default count), so from its second factorisation on it stays with the
    // factors, unused between factorisations, and goes back with them
    // (release(), a new plan). The factors are the same either way.
    ++factorisations;
    const bool blocksBack = factorisations == 1;
    auto giveShareBack = [&](Part& P) {
        if (P.share.first != nullptr && P.share.first != P.contribution.data())
            if (!compactBoundaries || !P.session.compact(P.nB, blocksBack)) P.session.boundaryToIdentity(P.nB);
        P.share = Complement{};
        std::vector<double>().swap(P.contribution);
    };
    // Part i's contribution to the top column c, which holds the rows of
    // its boundary from place b on (ascending, as the boundary).
    auto addToColumn = [&](const Part& P, int b, int c) {
        int q = t.start[c];
        const double* source = P.share.column(b);
        for (int r = b; r < P.nB; r++) {
            const int row = t.indexOf[P.boundary[r]];
            while (t.rows[q] != row) q++;
            t.values[q] += source[r];
        }
    };
    {
        // The parts factorise at once, each with the BLAS on its own thread.
        parallel::SerialBlas serial;
        const int running = std::min(parts(), parallel::threads());
        if (atOnce > 0 && atOnce < running) {
            // In turns of atOnce parts: each turn's contributions go into
            // the top's matrix, in the parts' order, and are given back
            // before the next turn takes its blocks and workspaces.
            takeTopValues();
            for (int first = 0; first < parts() && !failed; first += atOnce) {
                const int turn = std::min(atOnce, parts() - first);
                parallel::forEach(turn, [&](int i, int) { factorPart(first + i); }, 1, 2);
                for (int i = first; i < first + turn && !failed; i++) {
                    Part& P = *partList[i];
                    for (int b = 0; b < P.nB; b++) addToColumn(P, b, t.indexOf[P.boundary[b]]);
                    giveShareBack(P);
                }
            }
        } else if (parts() <= parallel::threads()) {
            // All of them at once: their contributions are then all held
            // together anyway (each in its factor's boundary block), and the
            // top's columns take them on the threads, each column the parts'
            // in the parts' order. The top's matrix is taken once they are
            // done, when their workspaces are given back; then the boundary
            // blocks are.
            parallel::forEach(parts(), [&](int i, int) { factorPart(i); }, 1, 2);
            if (!failed) {
                takeTopValues();
                parallel::forEach(nT, [&](int c, int) {
                    for (int h = t.holdStart[c]; h < t.holdStart[c + 1]; h++)
                        addToColumn(*partList[t.holders[h].first], t.holders[h].second, c);
                });
            }
            parallel::forEach(parts(), [&](int i, int) { giveShareBack(*partList[i]); }, 1, 2);
        } else {
            // More parts than threads: each part's contribution is added
            // in the parts' order as soon as it may, and given back.
            takeTopValues();
            parallel::inOrder(
                parts(), [&](int i, int) { factorPart(i); },
                [&](int i, int) {
                    Part& P = *partList[i];
                    if (!P.ok) return;
                    for (int b = 0; b < P.nB; b++) addToColumn(P, b, t.indexOf[P.boundary[b]]);
                    giveShareBack(P);
                },
                1, 2);
        }
    }
    if (failed) {
        for (auto& part : partList) giveShareBack(*part);
        std::vector<double>().swap(t.values);
        return 1;
    }
    // From the plan's second factorisation on, when the parts' workspaces
    // are kept between factorisations, the top, which factorises after
    // them, takes the largest part's (grown to its own size where that is
    // larger) rather than holding one of its own beside it.
    t.session.borrowed = nullptr;
    if (!blocksBack) {
        Part* lender = nullptr;
        for (auto& part : partList)
            if (part->session.L != nullptr &&
                (lender == nullptr || part->session.L->maxcsize > lender->session.L->maxcsize))
                lender = part.get();
        if (lender != nullptr) {
            t.session.workspace.release();
            t.session.borrowed = &lender->session.workspace;
        }
    }
    cholmod_sparse S = lowerView(nT, t.start.data(), t.rows.data(), t.values.data());
    // Parts that are whole trees leave no top. The top's matrix is given
    // back as CHOLMOD reads it (ReadColumns): its values are not used again
    // (the pivots are weighed against A's own diagonal), its rows where the
    // structure goes back after this factorisation.
    ReadColumns read;
    if (nT > 0 && t.session.L != nullptr) {
        read.arm(t.session.L, t.start.data(), t.values.data(), blocksBack ? t.rows.data() : nullptr, t.values.size());
        readColumns = &read;
    }
    bool done = nT == 0;
    if (!done) {
        // The top's BLAS on as many threads as its own work pays for, where
        // the plan's scope (the whole factor's work) gave it threads at all.
        const parallel::BlasForWork blas(t.work, 0.0, parallel::blasTopWorkPerThread);
        lastTopBlasThreads.store(parallel::blasThreadsInForce(), std::memory_order_relaxed);
        done = t.session.factor(S, true) &&
               !t.session.pivotVanishes(nT, [&](int c) { return values[rowStart[t.nodes[c]]]; });
    }
    readColumns = nullptr;
    std::vector<double>().swap(t.values);
    // After the plan's first factorisation (a linear run's only one) the
    // top's matrix's structure goes back with the blocks (the solves need
    // none of it): at 138,720 equations about 28 MB of its rows and of
    // A's places in it.
    // A second factorisation makes it again, and from then on it stays.
    // A first factorisation that failed gives it back too: its rows went
    // back in part as CHOLMOD read them, so the next one must make it anew.
    if (blocksBack) {
        std::vector<int>().swap(t.start);
        std::vector<int>().swap(t.rows);
        std::vector<std::pair<long, int>>().swap(t.fromA);
        std::vector<int>().swap(t.holdStart);
        std::vector<std::pair<int, int>>().swap(t.holders);
    }
    if (!done) return 1;
    factored = true;
    return 0;
}

int SubtreeCholesky::solve(const double* b, double* x) {
    if (!factored) {
        std::cerr << "WARNING SubtreeCholesky::solve() - no factors to solve with\n";
        return -1;
    }
    Top& t = *top;
    const int nT = static_cast<int>(t.nodes.size());
    for (int c = 0; c < nT; c++) t.rhs[c] = b[t.nodes[c]];
    std::atomic<bool> failed{false};
    {
        parallel::SerialBlas serial;
        // Forward: z = L^-1 [b_D; 0]; the top's right-hand side takes
        // -A_BD A_DD^-1 b_D = L_BB z_B.
        parallel::inOrder(
            parts(),
            [&](int i, int) {
                Part& P = *partList[i];
                P.forward.assign(static_cast<std::size_t>(P.size()), 0.0);
                std::copy(b + P.lo, b + P.hi + 1, P.forward.begin());
                const double* z = P.session.solve(CHOLMOD_L, P.forward.data());
                if (z == nullptr) {
                    failed = true;
                    return;
                }
                std::copy(z, z + P.size(), P.forward.begin());
                P.scratch.assign(static_cast<std::size_t>(P.nB), 0.0);
                P.session.forEachFrom(P.nD, [&](int row, int col, double v) {
                    P.scratch[row - P.nD] += v * P.forward[col];
                });
            },
            [&](int i, int) {
                const Part& P = *partList[i];
                for (int r = 0; r < P.nB; r++) t.rhs[t.indexOf[P.boundary[r]]] += P.scratch[r];
            },
            1, 2);
    }
    if (failed) {
        std::cerr << "WARNING SubtreeCholesky::solve() - CHOLMOD's solve failed\n";
        return -1;
    }
    const double* xT = nT > 0 ? t.session.solve(CHOLMOD_A, t.rhs.data()) : t.rhs.data();
    if (nT > 0 && xT == nullptr) {
        std::cerr << "WARNING SubtreeCholesky::solve() - CHOLMOD's solve failed (status " << t.session.common.status
                  << ")\n";
        return -1;
    }
    for (int c = 0; c < nT; c++) x[t.nodes[c]] = xT[c];
    {
        parallel::SerialBlas serial;
        // Back: x_D from L^-T [z_D; L_BB^T x_B].
        parallel::forEach(
            parts(),
            [&](int i, int) {
                Part& P = *partList[i];
                double* v = P.forward.data();
                std::fill(v + P.nD, v + P.size(), 0.0);
                P.session.forEachFrom(P.nD, [&](int row, int col, double value) {
                    v[col] += value * xT[t.indexOf[P.boundary[row - P.nD]]];
                });
                const double* w = P.session.solve(CHOLMOD_Lt, v);
                if (w == nullptr) {
                    failed = true;
                    return;
                }
                std::copy(w, w + P.nD, x + P.lo);
            },
            1, 2);
    }
    if (failed) {
        std::cerr << "WARNING SubtreeCholesky::solve() - CHOLMOD's solve failed\n";
        return -1;
    }
    return 0;
}

long SubtreeCholesky::complementsTaken() { return taken.load(); }
int SubtreeCholesky::topBlasThreads() { return lastTopBlasThreads.load(); }

long SubtreeCholesky::boundariesSplit() { return split.load(); }

long SubtreeCholesky::topBytesGivenBack() { return givenBack.load(); }

void SubtreeCholesky::lowerTimesTranspose(int n, double* l) {
    // With J the reversal of the indices, J L J is upper triangular and
    // L L^T = J (J L J)(J L J)^T J; reversing an n x n array in column-major
    // order is J . J, and LAPACK's dlauum forms U U^T in place.
    const long entries = static_cast<long>(n) * n;
    std::reverse(l, l + entries);
    int info = 0;
    dlauum_("U", &n, l, &n, &info);
    std::reverse(l, l + entries);
}
