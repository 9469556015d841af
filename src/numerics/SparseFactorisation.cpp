#include "numerics/SparseFactorisation.h"

#include <cholmod.h>
#include <dlfcn.h>
#include <malloc.h>
#include <umfpack.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <new>
#include <sstream>
#include <type_traits>

#include "numerics/FreshArrays.h"
#include "numerics/GroupedOrdering.h"
#include "numerics/MetisCalls.h"
#include "numerics/Parallel.h"
#include "numerics/ThreadRoom.h"
#include "numerics/StepTimers.h"
#include "numerics/StopRequest.h"
#include "numerics/SuiteSparseMemory.h"

static_assert(std::is_same_v<SuiteSparse_long, long>, "SuiteSparse's long index is not long");

namespace {

constexpr double kSingularPivotRatio = SparseFactorisation::singularPivotRatio;

// The LU solution is refined when its componentwise backward error exceeds
// this (some thousands of times the rounding error of double precision).
constexpr double kBackwardErrorLimit = 1e-12;

// CHOLMOD's routines of one index type: its int interface, or its long one
// for a system whose factor or matrix holds more entries than int can
// number. The two run the same arithmetic.
template <class Index>
struct CholmodCalls;
#define VESK_CHOLMOD_CALLS(Index, indexType, prefix)                                                      \
    template <>                                                                                           \
    struct CholmodCalls<Index> {                                                                          \
        using Int = Index;                                                                                \
        static constexpr int itype = indexType;                                                           \
        static void start(cholmod_common* c) { prefix##start(c); }                                        \
        static void finish(cholmod_common* c) { prefix##finish(c); }                                      \
        static cholmod_factor* allocateFactor(size_t n, cholmod_common* c) {                              \
            return prefix##allocate_factor(n, c);                                                         \
        }                                                                                                 \
        static int superSymbolic(cholmod_sparse* A, Int* parent, cholmod_factor* L, cholmod_common* c) {  \
            return prefix##super_symbolic(A, nullptr, parent, L, c);                                      \
        }                                                                                                 \
        static cholmod_factor* analyze(cholmod_sparse* A, cholmod_common* c) { return prefix##analyze(A, c); } \
        static void factorize(cholmod_sparse* A, cholmod_factor* L, cholmod_common* c) {                  \
            prefix##factorize(A, L, c);                                                                   \
        }                                                                                                 \
        static void freeFactor(cholmod_factor** L, cholmod_common* c) { prefix##free_factor(L, c); }     \
        static void freeDense(cholmod_dense** X, cholmod_common* c) { prefix##free_dense(X, c); }         \
        static int solve(cholmod_factor* L, cholmod_dense* B, cholmod_dense** X, cholmod_dense** Y,        \
                         cholmod_dense** E, cholmod_common* c) {                                          \
            return prefix##solve2(CHOLMOD_A, L, B, nullptr, X, nullptr, Y, E, c);                         \
        }                                                                                                 \
    };
VESK_CHOLMOD_CALLS(int, CHOLMOD_INT, cholmod_)
VESK_CHOLMOD_CALLS(long, CHOLMOD_LONG, cholmod_l_)
#undef VESK_CHOLMOD_CALLS

// CHOLMOD's view of a symmetric matrix held by the caller: packed columns of
// sorted row indices, of the lower triangle (stype -1) or of the upper one
// (stype 1), with values or the pattern alone.
template <class Int>
cholmod_sparse symmetricView(long n, const Int* p, const Int* i, const double* x, int stype) {
    cholmod_sparse view{};
    view.nrow = view.ncol = static_cast<size_t>(n);
    view.nzmax = static_cast<size_t>(p[n]);
    view.p = const_cast<Int*>(p);
    view.i = const_cast<Int*>(i);
    view.nz = nullptr;
    view.x = const_cast<double*>(x);
    view.stype = stype;
    view.itype = CholmodCalls<Int>::itype;
    view.xtype = x != nullptr ? CHOLMOD_REAL : CHOLMOD_PATTERN;
    view.dtype = CHOLMOD_DOUBLE;
    view.sorted = 1;
    view.packed = 1;
    return view;
}

// The first pivot of L that round-off alone keeps above zero: its equation
// (-1 for none), the diagonal entry of A there and the pivot's square.
struct VanishingPivot {
    int equation = -1;
    double aii = 0.0;
    double squared = 0.0;
};
template <class Int>
VanishingPivot vanishingPivot(const cholmod_factor& L, const SparsePattern& pattern, const double* values) {
    const Int* perm = static_cast<const Int*>(L.Perm);
    const Int* super = static_cast<const Int*>(L.super);
    const Int* pi = static_cast<const Int*>(L.pi);
    const Int* px = static_cast<const Int*>(L.px);
    const double* Lx = static_cast<const double*>(L.x);
    const long* rowStart = pattern.rowStarts();
    for (size_t s = 0; s < L.nsuper; s++) {
        const long first = super[s];
        const long rows = pi[s + 1] - pi[s];
        for (long j = 0; j < super[s + 1] - first; j++) {
            const double pivot = Lx[px[s] + j + j * rows];
            // The diagonal entry of A: the first of its storage row.
            const long stored = perm[first + j];
            const double aii = values[rowStart[stored]];
            if (pivot * pivot <= kSingularPivotRatio * std::fabs(aii))
                return {pattern.equationAt(static_cast<int>(stored)), aii, pivot * pivot};
        }
    }
    return {};
}

// One line of what a vanishing pivot tells about the model.
void explainSingular(int equation) {
    std::cerr << "The system of equations is singular";
    if (equation >= 0) std::cerr << " at equation " << equation;
    std::cerr << ": the model lacks supports, is a mechanism, or holds a node that no element or support uses.\n";
}

}  // namespace

struct SparseFactorisation::Cholmod {
    cholmod_common common;
    cholmod_factor* L = nullptr;
    cholmod_dense* X = nullptr;
    cholmod_dense* Y = nullptr;
    cholmod_dense* E = nullptr;
    cholmod_dense B;
    cholmod_sparse A;
    grouped_ordering::Method ordering = grouped_ordering::Method::AMD;
    // Nonzeros of L (diagonal included) the analysis found, and the work
    // of the factorisation (the sum of the squared column counts of L, about
    // its floating-point operations).
    double analysedNonzeros = 0.0;
    double analysedWork = 0.0;
    // CHOLMOD's long interface in use: the matrix or its factor holds more
    // entries than int numbers (or tests asked for it). The int interface
    // reads the pattern's columns where they lie with row starts of its
    // own; the long one reads the pattern's row starts with columns of its
    // own.
    const long intLimit;
    bool wide = false;
    std::vector<int> narrowStarts;
    std::vector<long> wideColumns;
    // The supernodal update workspace, kept while L's factorisations repeat.
    suitesparse_memory::KeptWorkspace workspace;

    // For a pattern of that many stored entries, with the int interface's
    // limit.
    Cholmod(long entries, long limit) : intLimit(limit), wide(entries > limit) {
        // CHOLMOD's OpenMP regions run on the calling thread alone
        // (parallel::isCholmodCode): its threads are those of the BLAS it calls.
        suitesparse_memory::useProgramMemory();
        start();
        B = cholmod_dense{};
        A = cholmod_sparse{};
    }
    ~Cholmod() {
        freeFactor();
        finish();
    }
    // f(CholmodCalls<Int>{}) for the interface in use.
    template <class F>
    decltype(auto) calls(F&& f) {
        return wide ? f(CholmodCalls<long>{}) : f(CholmodCalls<int>{});
    }
    void start() {
        calls([&](auto api) { api.start(&common); });
        common.supernodal = CHOLMOD_SUPERNODAL;
        common.quick_return_if_not_posdef = 1;
        common.print = 0;
        common.error_handler = nullptr;
        // The two orderings are compared by the nonzeros they give L.
        common.nmethods = 2;
        common.method[0].ordering = CHOLMOD_AMD;
        common.method[1].ordering = CHOLMOD_METIS;
        common.postorder = 1;
    }
    void finish() {
        calls([&](auto api) {
            api.freeDense(&X, &common);
            api.freeDense(&Y, &common);
            api.freeDense(&E, &common);
            api.finish(&common);
        });
    }
    void freeFactor() {
        if (L != nullptr) calls([&](auto api) { api.freeFactor(&L, &common); });
        L = nullptr;
        workspace.release();
    }
    // From the int interface to the long one, before any analysis is kept.
    void widen() {
        freeFactor();
        finish();
        wide = true;
        std::vector<int>().swap(narrowStarts);
        start();
    }
    // Whether a factor of L's analysis can be numbered by the interface in
    // use.
    bool fits() const {
        const auto limit = static_cast<std::size_t>(intLimit);
        return wide || (L != nullptr && (!L->is_super || (L->xsize <= limit && L->ssize <= limit)));
    }
    // The storage rows of the pattern are the columns of the lower triangle
    // of the reordered matrix, which CHOLMOD factorises where it lies (in
    // the factor order) or permutes itself (in the equation order).
    void wrap(const SparsePattern& pattern, const double* values) {
        const long n = pattern.size();
        if (wide) {
            if (wideColumns.empty())
                wideColumns.assign(pattern.columnIndices(), pattern.columnIndices() + pattern.triangleEntries());
            A = symmetricView(n, pattern.rowStarts(), wideColumns.data(), values, -1);
            return;
        }
        if (narrowStarts.empty()) narrowStarts.assign(pattern.rowStarts(), pattern.rowStarts() + n + 1);
        A = symmetricView(n, narrowStarts.data(), pattern.columnIndices(), values, -1);
    }
    // Symbolic analysis. A pattern in its factor order comes with the
    // elimination tree and column counts of its order (METIS or AMD on its
    // compressed graph, whichever gives L fewer nonzeros), from which CHOLMOD
    // finds the supernodes of L. Otherwise, or should that fail, CHOLMOD
    // orders and analyses the whole pattern with the same two methods. An
    // analysis whose factor int cannot number is made again by the long
    // interface.
    bool analyse(const SparsePattern& pattern, const double* values) {
        bool done = analyseOnce(pattern);
        if (!wide && (!done ? common.status == CHOLMOD_TOO_LARGE : !fits())) {
            widen();
            wrap(pattern, values);
            done = analyseOnce(pattern);
        }
        return done;
    }
    bool analyseOnce(const SparsePattern& pattern) {
        if (const grouped_ordering::Choice* choice = pattern.factorOrder(); choice != nullptr) {
            const bool given =
                calls([&](auto api) { return analyseGiven<typename decltype(api)::Int>(api, pattern, *choice); });
            if (given) {
                ordering = choice->method;
                analysedNonzeros = choice->nonzeros;
                analysedWork = 0.0;
                for (long c : choice->columnCounts) analysedWork += static_cast<double>(c) * static_cast<double>(c);
                return true;
            }
            if (!wide && common.status == CHOLMOD_TOO_LARGE) return false;
        }
        return calls([&](auto api) { return analyseWhole(api); });
    }
    // The supernodal symbolic factor of the storage order with its
    // elimination tree and column counts; the upper triangle of the pattern
    // (which the analysis takes) is made for the purpose and dropped.
    template <class Int, class Api>
    bool analyseGiven(Api api, const SparsePattern& pattern, const grouped_ordering::Choice& choice) {
        const long n = pattern.size();
        const long* rowStart = pattern.rowStarts();
        const int* columns = pattern.columnIndices();
        std::vector<Int> upperStart(static_cast<size_t>(n) + 1, 0);
        for (long p = 0; p < rowStart[n]; p++) upperStart[columns[p] + 1]++;
        for (long j = 0; j < n; j++) upperStart[j + 1] += upperStart[j];
        std::vector<Int> upperRows(static_cast<size_t>(rowStart[n]));
        populatePages(upperRows.data(), upperRows.size() * sizeof(Int));
        {
            std::vector<Int> cursor(upperStart.begin(), upperStart.end() - 1);
            for (long i = 0; i < n; i++)
                for (long p = rowStart[i]; p < rowStart[i + 1]; p++) upperRows[cursor[columns[p]]++] = static_cast<Int>(i);
        }
        cholmod_sparse S = symmetricView(n, upperStart.data(), upperRows.data(), nullptr, 1);
        L = api.allocateFactor(static_cast<size_t>(n), &common);
        if (L == nullptr) return false;
        Int* perm = static_cast<Int*>(L->Perm);
        for (long k = 0; k < n; k++) perm[k] = static_cast<Int>(k);
        std::copy(choice.columnCounts.begin(), choice.columnCounts.end(), static_cast<Int*>(L->ColCount));
        L->ordering = CHOLMOD_NATURAL;
        std::vector<Int> parent(choice.parent.begin(), choice.parent.end());
        // A profile ordering's supernodes are merged while the zeros they
        // would store stay below half CHOLMOD's default fractions: its long
        // chains of supernodes merge into blocks of many stored zeros
        // otherwise. L's storage falls by 4% (80x8x8 bricks: 6.34 million
        // values against 6.10), in the same time.
        const double defaults[3] = {common.zrelax[0], common.zrelax[1], common.zrelax[2]};
        if (choice.method == grouped_ordering::Method::Profile)
            for (double& z : common.zrelax) z *= 0.5;
        const bool made = api.superSymbolic(&S, parent.data(), L, &common);
        std::copy(defaults, defaults + 3, common.zrelax);
        if (!made) {
            freeFactor();
            return false;
        }
        return true;
    }
    static grouped_ordering::Method methodOf(int cholmodOrdering) {
        return cholmodOrdering == CHOLMOD_METIS ? grouped_ordering::Method::METIS : grouped_ordering::Method::AMD;
    }
    template <class Api>
    bool analyseWhole(Api api) {
        L = api.analyze(&A, &common);
        if (L == nullptr) {
            if (common.status == CHOLMOD_TOO_LARGE) return false;
            // Without the partitioning module only AMD is there.
            common.nmethods = 1;
            L = api.analyze(&A, &common);
            if (L == nullptr) return false;
        }
        int best = common.selected;
        for (int m = 0; m < common.nmethods; m++)
            if (common.method[m].lnz > 0 && common.method[m].lnz < common.method[best].lnz) best = m;
        if (best != common.selected) {
            freeFactor();
            const int tried = common.nmethods;
            const auto chosen = common.method[best];
            common.nmethods = 1;
            common.method[0] = chosen;
            L = api.analyze(&A, &common);
            common.nmethods = tried;
            common.method[0].ordering = CHOLMOD_AMD;
            common.method[1].ordering = CHOLMOD_METIS;
            if (L == nullptr) return false;
            best = 0;
            ordering = methodOf(chosen.ordering);
        } else {
            ordering = methodOf(common.method[best].ordering);
        }
        analysedNonzeros = common.lnz;
        analysedWork = common.fl;
        return true;
    }
};

struct SparseFactorisation::Umfpack {
    double Control[UMFPACK_CONTROL];
    double Info[UMFPACK_INFO];
    // The floating-point operations of the numeric factorisation, as the
    // symbolic analysis estimates them.
    double work = 0.0;
    void* Symbolic = nullptr;
    void* Numeric = nullptr;

    Umfpack() {
        umfpack_dl_defaults(Control);
        // Solid models give large, structurally symmetric 3-D systems: nested
        // dissection keeps their fill (and memory) an order of magnitude
        // below the default ordering.
        Control[UMFPACK_ORDERING] = UMFPACK_ORDERING_METIS;
        Control[UMFPACK_STRATEGY] = UMFPACK_STRATEGY_SYMMETRIC;
        // Rows scaled to a largest entry of 1 make the pivots comparable with
        // 1 in the singularity check.
        Control[UMFPACK_SCALE] = UMFPACK_SCALE_MAX;
        // Refinement only when the residual check asks for it.
        Control[UMFPACK_IRSTEP] = 0;
        std::fill(Info, Info + UMFPACK_INFO, 0.0);
    }
    ~Umfpack() {
        freeNumeric();
        freeSymbolic();
    }
    void freeSymbolic() {
        if (Symbolic != nullptr) umfpack_dl_free_symbolic(&Symbolic);
        Symbolic = nullptr;
    }
    void freeNumeric() {
        if (Numeric != nullptr) umfpack_dl_free_numeric(&Numeric);
        Numeric = nullptr;
    }
    void reportBlock(int status, bool outOfMemoryHint) {
        std::cout << "==== From UMFPACK: umfpack_di_report_info() ====\n" << std::flush;
        umfpack_dl_report_status(Control, status);
        umfpack_dl_report_info(Control, Info);
        std::fflush(stdout);
        std::cout << "======== END: umfpack_di_report_info() ========\n";
        if (outOfMemoryHint) std::cout << " Please use parallel VESK if out of memory.\n";
        std::cout << std::flush;
    }
};

SparseFactorisation::SparseFactorisation() = default;

SparseFactorisation::~SparseFactorisation() = default;

void SparseFactorisation::setPattern(const SparsePattern* thePattern) {
    pattern = thePattern;
    n = pattern != nullptr ? pattern->size() : 0;
    method_ = Method::None;
    choleskyFailedOnPattern = false;
    singular = -1;
    cholmod.reset();
    umfpack.reset();
    subtrees.reset();
    subtreesDecided = false;
    toldOfRoom = false;
    subtreesRefused = false;
    usingSubtrees = false;
    std::vector<long>().swap(luStart);
    std::vector<long>().swap(luColumns);
    std::vector<double>().swap(luValues);
}

namespace {
// The calls a request to end the run cannot interrupt, as its report names them.
constexpr const char* factorisationCall = "the factorisation of the system of equations";
// UMFPACK's symbolic analysis and CHOLMOD's order the system and find the
// structure of its factors.
constexpr const char* orderingCall = "the ordering and symbolic analysis of the system of equations";
// The forward and back substitutions with the factors (their BLAS calls).
constexpr const char* substitutionCall = "the substitution of the system of equations";
}  // namespace

int SparseFactorisation::factor(PatternValues& values) {
    singular = -1;
    negative = -1;
    determinant = 0;
    refusedByCholesky = false;
    outOfMemory = false;
    method_ = Method::None;
    usingSubtrees = false;
    if (n <= 0) return 0;
    int result;
    // Values whose second half was given back were symmetric then.
    symmetricValues = values.mirrorDropped || pattern->symmetric(values.data());
    if (!choleskyFailedOnPattern && symmetricValues) {
        // Cholesky reads the first half alone.
        values.dropMirror(*pattern);
        result = factorCholesky(values.data());
        if (result == 0) {
            negative = 0;
            determinant = 1;
        }
        if (result != 1) return result;
        // Not positive definite: LU from now on for this pattern, unless LU
        // finds the matrix singular rather than indefinite.
        choleskyFailedOnPattern = true;
        refusedByCholesky = true;
        if (cholmod) cholmod->freeFactor();
        values.restoreMirror(*pattern);
        result = factorLU(values.data());
        if (result == -3) choleskyFailedOnPattern = false;
        return result;
    }
    values.restoreMirror(*pattern);
    return factorLU(values.data());
}

double SparseFactorisation::threadsFromWork() { return std::min(subtreeWorkLimit, parallel::blasWorkLimit); }

bool SparseFactorisation::bySubtrees() {
    const grouped_ordering::Choice* choice = pattern->factorOrder();
    if (parallel::threads() < 2 || subtreesRefused || choice == nullptr) return false;
    if (!subtreesDecided) {
        subtreesDecided = true;
        double work = 0.0;
        for (long c : choice->columnCounts) work += static_cast<double>(c) * static_cast<double>(c);
        if (work < subtreeWorkLimit) return false;
        subtreesWork = work;
        subtrees = std::make_unique<SubtreeCholesky>();
        // A cut whose structure finds no memory is not made.
        bool planned = false;
        try {
            planned = subtrees->plan(*pattern, subtreeShares);
        } catch (const std::bad_alloc&) {
        }
        if (!planned) {
            subtrees.reset();
        } else {
            // The values of L, whose columns the parts and the top hold
            // between them as the whole factor would.
            const double one = static_cast<double>(choice->nonzeros) * sizeof(double);
            if (!partsFitOnThreads(one)) subtrees.reset();
        }
    }
    return subtrees != nullptr;
}

bool SparseFactorisation::fitsOnThreads(double one, double more) {
    const int threads = parallel::threads();
    const double room = roomLeft();
    if (parallel::roomForThreads(room, one, more, threads)) return true;
    if (!toldOfRoom) {
        toldOfRoom = true;
        const double MiB = 1048576.0;
        std::cout << "Sparse solver: the memory left (" << std::round(room / MiB) << " MiB) has no room for the "
                  << "factorisation on " << threads << " threads (about "
                  << std::round((one + more + (threads - 1) * static_cast<double>(parallel::blasBufferBytes)) / MiB)
                  << " MiB, against " << std::round(one / MiB) << " MiB on one): it runs on one thread.\n";
    }
    return false;
}

bool SparseFactorisation::partsFitOnThreads(double one) {
    const int threads = parallel::threads();
    const double room = roomLeft();
    // Taken before a count at once is set, which bounds the estimate.
    const double moreAll = subtrees->memoryBeyondWhole(threads);
    if (parallel::roomForThreads(room, one, moreAll, threads)) return true;
    // Fewer parts at once, each turn's blocks and workspaces given back
    // before the next: the most that fit, from two on.
    const int all = std::min(threads, subtrees->parts());
    for (int atOnce = all - 1; atOnce >= 2; atOnce--) {
        const double more = subtrees->memoryBeyondWhole(atOnce);
        if (!parallel::roomForThreads(room, one, more, threads)) continue;
        subtrees->setPartsAtOnce(atOnce);
        if (!toldOfRoom) {
            toldOfRoom = true;
            const double MiB = 1048576.0;
            const double blas = (threads - 1) * static_cast<double>(parallel::blasBufferBytes);
            std::cout << "Sparse solver: the memory left (" << std::round(room / MiB) << " MiB) has no room for the "
                      << "subtrees of the factorisation " << all << " at a time on " << threads << " threads (about "
                      << std::round((one + moreAll + blas) / MiB) << " MiB): they are "
                      << "factorised " << atOnce << " at a time (about " << std::round((one + more + blas) / MiB)
                      << " MiB).\n";
        }
        return true;
    }
    return fitsOnThreads(one, moreAll);
}

// 0, 1 when the matrix is not positive definite, or negative on failure.
int SparseFactorisation::factorCholesky(const double* values) {
    if (bySubtrees()) {
        // The whole factor of an earlier factorisation is no longer needed;
        // before the first factors are taken, the heap's free memory goes
        // back to the system (as for the whole factorisation).
        if (cholmod) cholmod->freeFactor();
        if (!subtrees->holdsFactors()) malloc_trim(0);
        int byParts = 1;
        try {
            // Below the limit the top's BLAS stays on one thread as well: a
            // top that small gains about a tenth of its time on a second
            // thread, for more system time (its start and stop at every
            // factorisation) and the thread's buffers at the peak.
            const stop_request::LongCall call(factorisationCall);
            const parallel::BlasForWork blas(subtreesWork);
            byParts = subtrees->factor(values);
        } catch (const std::bad_alloc&) {
        }
        if (byParts == 0) {
            usingSubtrees = true;
            nonzeros = pattern->factorOrder()->nonzeros;
            method_ = Method::Cholesky;
            return 0;
        }
        // The whole factorisation tells what went wrong (or finds the
        // factor the parts could not); this pattern goes by it from now on.
        subtrees.reset();
        subtreesRefused = true;
    } else if (subtrees) {
        // On one thread again: the subtrees' factors are not needed.
        subtrees->release();
    }
    if (!cholmod) cholmod = std::make_unique<Cholmod>(pattern->triangleEntries(), intEntryLimit);
    Cholmod& c = *cholmod;
    c.wrap(*pattern, values);
    bool analysed = c.L != nullptr;
    if (!analysed) {
        const stop_request::LongCall call(orderingCall);
        // CHOLMOD's analysis tries METIS's ordering.
        const metis_calls::HandlersKept kept;
        analysed = c.analyse(*pattern, values);
    }
    if (!analysed) {
        std::cerr << "WARNING: the sparse solver could not order the system's pattern (CHOLMOD status "
                  << c.common.status << ")\n";
        return 1;
    }
    if (c.L->is_super && c.L->x == nullptr) {
        // The factor's values are the run's largest block: the free memory
        // the heap keeps (left by building the model, sizing and ordering
        // the system) goes back to the system before they are taken, so that
        // it does not stay in the run's peak beside them.
        malloc_trim(0);
    }
    {
        // Outermost: the run may end as the call returns (the scopes below
        // ended first).
        const stop_request::LongCall call(factorisationCall);
        // The factor's values (taken at the first factorisation) and a
        // permuted copy of the matrix (its row indices and values), when
        // CHOLMOD makes one, are written whole.
        const bool copied = c.L->ordering != CHOLMOD_NATURAL;
        const std::size_t valueBytes = c.L->is_super && c.L->x == nullptr ? c.L->xsize * sizeof(double) : 0;
        const std::size_t copyBytes = copied ? static_cast<std::size_t>(pattern->triangleEntries()) * sizeof(double) : 0;
        const suitesparse_memory::FilledWhole whole(valueBytes, copyBytes);
        const suitesparse_memory::KeptWorkspace::Factorisation kept(
            c.workspace, c.L->is_super ? std::max<std::size_t>(c.L->maxcsize, 1) * sizeof(double) : 0);
        // The BLAS's threads, where the work would take them, only where
        // the memory left has room for their work buffers.
        const bool threaded = c.analysedWork >= parallel::blasWorkLimit && parallel::threads() > 1;
        const parallel::BlasForWork blas(c.analysedWork,
                                         !threaded || fitsOnThreads(static_cast<double>(valueBytes + copyBytes), 0.0)
                                             ? parallel::blasWorkLimit
                                             : std::numeric_limits<double>::infinity());
        c.calls([&](auto api) { api.factorize(&c.A, c.L, &c.common); });
    }
    if (c.common.status == CHOLMOD_NOT_POSDEF) return 1;
    if (c.common.status < CHOLMOD_OK) {
        outOfMemory = c.common.status == CHOLMOD_OUT_OF_MEMORY;
        std::cerr << "WARNING: the sparse solver could not factorise the system (CHOLMOD status "
                  << c.common.status << ")" << (c.common.status == CHOLMOD_OUT_OF_MEMORY ? ": out of memory" : "")
                  << "\n";
        return -1;
    }
    const VanishingPivot vanishing = c.calls(
        [&](auto api) { return vanishingPivot<typename decltype(api)::Int>(*c.L, *pattern, values); });
    if (vanishing.equation >= 0) {
        singular = vanishing.equation;
        if (!quiet) explainSingular(singular);
        c.freeFactor();
        return -3;
    }
    nonzeros = c.analysedNonzeros;
    method_ = Method::Cholesky;
    return 0;
}

void SparseFactorisation::fullRows(const double* values) {
    const long* rowStart = pattern->rowStarts();
    const int* columns = pattern->columnIndices();
    const long* equationOf = pattern->storageOrder();
    const long mirror = pattern->mirrorOffset();
    const bool structure = luStart.empty();
    if (structure) {
        // Each storage row: the rows before it that hold its column, then its
        // own columns.
        luStart.assign(static_cast<size_t>(n) + 1, 0);
        for (long k = 0; k < n; k++) {
            luStart[k + 1] += rowStart[k + 1] - rowStart[k];
            for (long p = rowStart[k] + 1; p < rowStart[k + 1]; p++) luStart[columns[p] + 1]++;
        }
        for (long k = 0; k < n; k++) luStart[k + 1] += luStart[k];
        luColumns.resize(static_cast<size_t>(luStart[n]));
    }
    luValues.resize(static_cast<size_t>(luStart[n]));
    // Going through the storage rows in ascending order leaves each full row
    // sorted: the rows before it, then its own.
    std::vector<long> cursor(luStart.begin(), luStart.end() - 1);
    for (long j = 0; j < n; j++) {
        const long e = equationOf[j];
        for (long p = rowStart[j]; p < rowStart[j + 1]; p++) {
            const long c = columns[p];
            const bool lower = e >= equationOf[c];
            if (structure) luColumns[cursor[j]] = c;
            luValues[cursor[j]++] = lower ? values[p] : values[mirror + p];
            if (c == j) continue;
            if (structure) luColumns[cursor[c]] = j;
            luValues[cursor[c]++] = lower ? values[mirror + p] : values[p];
        }
    }
}

void SparseFactorisation::pivotSigns(const std::vector<long>& rows, const std::vector<long>& columns,
                                     const std::vector<double>& pivots) {
    // P R A Q = L U with R a positive scaling and L of unit diagonal: the
    // determinant's sign is that of the pivots' product times the parities
    // of the two permutations, which cancel where they are the same (a
    // symmetric elimination, whose pivots' signs are then those of an
    // L D L^T factorisation of a symmetric matrix).
    int count = 0;
    for (long k = 0; k < n; k++) count += pivots[k] < 0.0;
    const bool diagonal = rows == columns;
    int sign = count % 2 == 0 ? 1 : -1;
    if (!diagonal) {
        std::vector<char> seen(static_cast<std::size_t>(n));
        for (const std::vector<long>* order : {&rows, &columns}) {
            std::fill(seen.begin(), seen.end(), 0);
            for (long k = 0; k < n; k++) {
                if (seen[k]) continue;
                // A cycle of length m is m - 1 transpositions.
                long length = 0;
                for (long j = k; !seen[j]; j = (*order)[j]) {
                    seen[j] = 1;
                    ++length;
                }
                if (length % 2 == 0) sign = -sign;
            }
        }
    }
    negative = diagonal ? count : -1;
    determinant = sign;
}

int SparseFactorisation::factorLU(const double* matrixValues) {
    if (!umfpack) umfpack = std::make_unique<Umfpack>();
    Umfpack& u = *umfpack;
    u.freeNumeric();
    fullRows(matrixValues);
    const long* rowStart = luStart.data();
    const long* columns = luColumns.data();
    const double* values = luValues.data();
    int status;
    if (u.Symbolic == nullptr) {
        // The rows of A are handed over as columns: UMFPACK analyses A^T.
        const stop_request::LongCall call(orderingCall);
        const metis_calls::HandlersKept kept;  // UMFPACK orders by METIS
        status = umfpack_dl_symbolic(n, n, rowStart, columns, values, &u.Symbolic, u.Control, u.Info);
        if (status != UMFPACK_OK) {
            outOfMemory = status == UMFPACK_ERROR_out_of_memory;
            std::cerr << "WARNING: the sparse solver could not order the system's pattern (UMFPACK status " << status
                      << ")\n";
            u.freeSymbolic();
            return -std::abs(status);
        }
        u.work = u.Info[UMFPACK_FLOPS_ESTIMATE];
    }
    {
        // The BLAS on its threads for a large factorisation alone; the next
        // one on this analysis is judged by this one's operations.
        const stop_request::LongCall call(factorisationCall);
        const parallel::BlasForWork blas(u.work, luBlasWorkLimit);
        status = umfpack_dl_numeric(rowStart, columns, values, u.Symbolic, &u.Numeric, u.Control, u.Info);
    }
    if (u.Info[UMFPACK_FLOPS] > 0.0) u.work = u.Info[UMFPACK_FLOPS];
    if (status == UMFPACK_WARNING_singular_matrix) {
        if (!quiet) std::cerr << "WARNING: the sparse solver could not factorise the system (UMFPACK status " << status << ")\n";
        if (!quiet) u.reportBlock(status, true);
    } else if (status != UMFPACK_OK) {
        outOfMemory = status == UMFPACK_ERROR_out_of_memory;
        std::cerr << "WARNING: the sparse solver could not factorise the system (UMFPACK status " << status << ")\n";
        u.reportBlock(status, true);
        u.freeNumeric();
        return -std::abs(status);
    }
    // The smallest pivot of the scaled matrix tells a singular matrix and its
    // equation (the column of A^T chosen at that pivot).
    std::vector<double> pivots(n);
    std::vector<long> rowOrder(n), columnOrder(n);
    long reciprocal = 0;
    long leastPivot = -1;  // its column of A^T
    if (umfpack_dl_get_numeric(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, rowOrder.data(),
                               columnOrder.data(), pivots.data(), &reciprocal, nullptr, u.Numeric) == UMFPACK_OK) {
        pivotSigns(rowOrder, columnOrder, pivots);
        // The first vanishing pivot in the order of elimination, as the
        // Cholesky path names it: where a mechanism has several, the
        // smallest of them is a matter of round-off, which differs with the
        // processor's arithmetic kernels, while the first is not.
        long smallest = 0;
        for (long k = 1; k < n; k++)
            if (std::fabs(pivots[k]) < std::fabs(pivots[smallest])) smallest = k;
        for (long k = 0; k < n; k++)
            if (std::fabs(pivots[k]) <= kSingularPivotRatio) {
                smallest = k;
                break;
            }
        leastPivot = columnOrder[smallest];
        if (std::fabs(pivots[smallest]) <= kSingularPivotRatio || status == UMFPACK_WARNING_singular_matrix) {
            singular = pattern->equationAt(static_cast<int>(columnOrder[smallest]));
            if (!quiet) explainSingular(singular);
            u.freeNumeric();
            return -3;
        }
    } else if (status == UMFPACK_WARNING_singular_matrix) {
        if (!quiet) explainSingular(-1);
        u.freeNumeric();
        return -3;
    }
    nonzeros = u.Info[UMFPACK_LNZ] + u.Info[UMFPACK_UNZ] - n;
    method_ = Method::LU;
    leastPivotEquation = leastPivot >= 0 ? pattern->equationAt(static_cast<int>(leastPivot)) : -1;
    return 0;
}

namespace {

// Whether x, by storage index, leaves more of b than a solution may: b - A x
// against b (2-norms), A symmetric, by the first half of its values.
bool leavesUnsolved(const SparsePattern& pattern, const double* values, const double* b, const double* x) {
    const long n = pattern.size();
    std::vector<double> product(static_cast<std::size_t>(n));
    pattern.multiplyFirstHalf(values, x, product.data());
    double left = 0.0, given = 0.0;
    for (long k = 0; k < n; k++) {
        left += (b[k] - product[k]) * (b[k] - product[k]);
        given += b[k] * b[k];
    }
    return std::sqrt(left) > SparseFactorisation::unsolvedShare * std::sqrt(given);
}

}  // namespace

int SparseFactorisation::solve(const double* b, double* x, const double* values) {
    if (n <= 0) return 0;
    if (method_ == Method::None) {
        std::cerr << "WARNING: the sparse solver has no factors to solve with\n";
        return -1;
    }
    // The factors are of the storage order.
    const long* equationOf = pattern->storageOrder();
    permutedB.resize(static_cast<size_t>(n));
    for (long k = 0; k < n; k++) permutedB[k] = b[equationOf[k]];
    // Forward and back: two operations per entry of the factors each way.
    const parallel::BlasForWork blas(4.0 * nonzeros);
    // A Cholesky solution (by storage index) that is none: huge
    // displacements, the largest where the mechanism moves most.
    auto unsolved = [&](const double* solution) {
        if (values == nullptr || !leavesUnsolved(*pattern, values, permutedB.data(), solution)) return false;
        long most = 0;
        for (long k = 1; k < n; k++)
            if (std::fabs(solution[k]) > std::fabs(solution[most])) most = k;
        singular = pattern->equationAt(static_cast<int>(most));
        if (!quiet) explainSingular(singular);
        return true;
    };
    if (method_ == Method::Cholesky && usingSubtrees) {
        permutedX.resize(static_cast<size_t>(n));
        int result;
        {
            const stop_request::LongCall call(substitutionCall);
            result = subtrees->solve(permutedB.data(), permutedX.data());
        }
        if (result != 0) return result;
        if (unsolved(permutedX.data())) return -3;
        for (long k = 0; k < n; k++) x[equationOf[k]] = permutedX[k];
        return 0;
    }
    if (method_ == Method::Cholesky) {
        Cholmod& c = *cholmod;
        c.B.nrow = static_cast<size_t>(n);
        c.B.ncol = 1;
        c.B.nzmax = static_cast<size_t>(n);
        c.B.d = static_cast<size_t>(n);
        c.B.x = permutedB.data();
        c.B.z = nullptr;
        c.B.xtype = CHOLMOD_REAL;
        c.B.dtype = CHOLMOD_DOUBLE;
        bool solved;
        {
            const stop_request::LongCall call(substitutionCall);
            solved = c.calls([&](auto api) { return api.solve(c.L, &c.B, &c.X, &c.Y, &c.E, &c.common); });
        }
        if (!solved) {
            std::cerr << "WARNING: the sparse solver could not solve the factorised system (CHOLMOD status "
                      << c.common.status << ")\n";
            return -1;
        }
        const double* solution = static_cast<const double*>(c.X->x);
        if (unsolved(solution)) return -3;
        for (long k = 0; k < n; k++) x[equationOf[k]] = solution[k];
        return 0;
    }
    permutedX.resize(static_cast<size_t>(n));
    const int result = solveLU(permutedB.data(), permutedX.data());
    if (result == 0)
        for (long k = 0; k < n; k++) x[equationOf[k]] = permutedX[k];
    return result;
}

int SparseFactorisation::solveLU(const double* b, double* x) {
    Umfpack& u = *umfpack;
    const long* rowStart = luStart.data();
    const long* columns = luColumns.data();
    const double* values = luValues.data();
    // Solving the transposed system with the factors of A^T gives A x = b.
    int status;
    {
        const stop_request::LongCall call(substitutionCall);
        status = umfpack_dl_solve(UMFPACK_At, rowStart, columns, values, x, b, u.Numeric, u.Control, u.Info);
    }
    if (status != UMFPACK_OK) {
        std::cerr << "WARNING: the sparse solver could not solve the factorised system (UMFPACK status " << status << ")\n";
        u.reportBlock(status, false);
        return -std::abs(status);
    }
    // The componentwise backward error max |b - A x|_i / (|A| |x| + |b|)_i
    // decides whether the solution needs refinement; the share of b that
    // b - A x keeps (2-norms), whether it is a solution at all.
    struct Residual {
        double worst = 0.0;
        double left = 0.0;
        double given = 0.0;
        bool solved() const { return !(left > SparseFactorisation::unsolvedShare * given); }
    };
    auto residual = [&] {
        Residual res;
        double left2 = 0.0, given2 = 0.0;
        for (int r = 0; r < n; r++) {
            double sum = b[r];
            double scale = std::fabs(b[r]);
            for (long k = rowStart[r]; k < rowStart[r + 1]; k++) {
                const double term = values[k] * x[columns[k]];
                sum -= term;
                scale += std::fabs(term);
            }
            if (scale > 0.0) res.worst = std::max(res.worst, std::fabs(sum) / scale);
            left2 += sum * sum;
            given2 += b[r] * b[r];
        }
        res.left = std::sqrt(left2);
        res.given = std::sqrt(given2);
        return res;
    };
    // Huge displacements that leave more of b than a solution may: the
    // matrix is singular, however its pivots looked.
    auto unsolved = [&](const Residual& res) {
        if (res.solved()) return false;
        singular = leastPivotEquation;
        if (!quiet) explainSingular(singular);
        return true;
    };
    const Residual first = residual();
    if (!(first.worst > kBackwardErrorLimit)) return unsolved(first) ? -3 : 0;
    numRefinements++;
    const double steps = u.Control[UMFPACK_IRSTEP];
    u.Control[UMFPACK_IRSTEP] = 2;
    {
        const stop_request::LongCall call(substitutionCall);
        status = umfpack_dl_solve(UMFPACK_At, rowStart, columns, values, x, b, u.Numeric, u.Control, u.Info);
    }
    u.Control[UMFPACK_IRSTEP] = steps;
    if (status != UMFPACK_OK) {
        std::cerr << "WARNING: the sparse solver could not solve the factorised system (UMFPACK status " << status << ")\n";
        u.reportBlock(status, false);
        return -std::abs(status);
    }
    return first.solved() || !unsolved(residual()) ? 0 : -3;
}

void SparseFactorisation::announce(double seconds, bool print) const {
    std::ostringstream what;
    what << describe() << ", " << static_cast<long long>(nonzeros) << " nonzeros in the factors";
    if (print)
        std::cout << "Sparse solver: " << what.str() << ", " << n << " equations, "
                  << (pattern != nullptr ? pattern->entries() : 0) << " entries in A\n";
    const std::string timer = "SOE_Factor: " + what.str();
    step_timers::add(timer.c_str(), seconds);
}

double SparseFactorisation::factorValuesHeld() const {
    double held = subtrees ? static_cast<double>(subtrees->valuesHeld()) : 0.0;
    if (cholmod && cholmod->L != nullptr && cholmod->L->x != nullptr) held += static_cast<double>(cholmod->L->xsize);
    return held;
}

std::size_t SparseFactorisation::workspaceHeld() const { return cholmod ? cholmod->workspace.held() : 0; }

bool SparseFactorisation::longIndices() const { return cholmod && cholmod->wide; }

std::string SparseFactorisation::describe() const {
    switch (method_) {
        case Method::Cholesky:
            if (usingSubtrees) {
                // As many parts run together as the factorisation lets: its
                // turns where set, otherwise one a thread.
                const int running = std::min(subtrees->parts(), parallel::threads());
                const int together =
                    subtrees->partsAtOnce() > 0 ? std::min(subtrees->partsAtOnce(), running) : running;
                return std::string("supernodal Cholesky (CHOLMOD, ") +
                       grouped_ordering::methodName(pattern->factorOrder()->method) + " ordering, " +
                       std::to_string(subtrees->parts()) + " subtrees " +
                       (together < subtrees->parts() ? std::to_string(together) + " at a time)"
                                                     : std::string("at once)"));
            }
            return std::string("supernodal Cholesky (CHOLMOD, ") + grouped_ordering::methodName(cholmod->ordering) +
                   " ordering)";
        case Method::LU: return "LU (UMFPACK, METIS ordering)";
        case Method::None: break;
    }
    return "none";
}
