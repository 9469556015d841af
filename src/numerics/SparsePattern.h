#ifndef VESK_NUMERICS_SPARSEPATTERN_H
#define VESK_NUMERICS_SPARSEPATTERN_H

#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "numerics/GroupedOrdering.h"

class Graph;
class ID;
class Matrix;

// A DOF graph told by blocks of equations (the DOFs of a node) coupled block
// to block: block b holds equations[blockStart[b] .. blockStart[b + 1])
// (negative ones, and those past the system, are not in it) and is coupled to
// the blocks neighbours[neighbourStart[b] .. neighbourStart[b + 1]) (each
// listed once), itself included whenever it has neighbours. Each equation of
// the system sits in one block; an equation of a block without neighbours is
// coupled to none.
struct EquationBlocks {
    std::vector<int> blockStart{0};
    std::vector<int> equations;
    std::vector<int> neighbourStart{0};
    std::vector<int> neighbours;
    int blocks() const { return static_cast<int>(blockStart.size()) - 1; }
};

// The pattern of a matrix over the equations of a DOF graph: every diagonal
// entry and one entry per coupled pair of equations, both ways (the pattern
// is structurally symmetric). The entries are stored once per pair.
//
// Storage: the equations are stored in an order of their own (the storage
// order): the equations themselves, or a fill-reducing order for a Cholesky
// factorisation (the order of its factor L, so that the factorisation reads
// the matrix where it lies). Storage row k holds the storage columns j >= k
// of its pairs, ascending, its diagonal first: the lower triangle of the
// reordered matrix column after column, as the factorisation takes it.
//
// Values live with the owner, in arrays of valueCount() doubles laid out in
// two halves: at position p of the first half the entry of the pair whose row
// equation is the larger (the lower triangle in equation numbers; diagonal
// entries there too), at mirrorOffset() + p the other one (the upper
// triangle). A symmetric matrix has equal halves, and its factorisation reads
// the first one alone; the second half begins at a page boundary of an array
// that starts at one (PageVector), so that its memory can be given back while
// it is not needed.
//
// This class finds where an entry lands and adds element matrices into such
// an array, through a binary search of the row or through positions found
// once per element; it multiplies, visits the entries and tells symmetry.
class SparsePattern {
public:
    enum class Order {
        Equations,  // storage order = equation numbers
        Factor      // a fill-reducing order, with its symbolic analysis
    };

    // Builds the rows from the graph: 0, or -1 after the message
    // "WARNING:<owner>::setSize : vertex r not in graph! - size set to 0"
    // when an equation has no vertex (the pattern is then empty).
    int build(Graph& theGraph, const char* owner, Order order = Order::Equations);
    // The same rows for n equations told by blocks, without a vertex per
    // equation: 0, or -1 after the same message when an equation below n is
    // in no block.
    int build(int n, const EquationBlocks& blocks, const char* owner, Order order = Order::Equations);
    // From full compressed rows over n equations (rowStart[n + 1], columns
    // ascending within each row, every diagonal present, structurally
    // symmetric).
    void build(int n, const long* rowStart, const long* columns, Order order = Order::Equations);

    int size() const { return n; }
    // Stored entries (pairs and diagonal): the length of each half.
    long triangleEntries() const { return rowStart.empty() ? 0 : rowStart[n]; }
    // Entries of the whole matrix, both triangles.
    long entries() const { return 2 * triangleEntries() - n; }
    long mirrorOffset() const { return mirror; }
    // Length of a values array of this pattern.
    long valueCount() const { return mirror + triangleEntries(); }
    // The storage rows: rowStarts()[k] .. rowStarts()[k + 1] of
    // columnIndices() for storage row k. A column is a storage index, below
    // size(), so int holds it however many entries the rows hold.
    const long* rowStarts() const { return rowStart.data(); }
    const int* columnIndices() const { return columns.data(); }
    // The equation stored at storage index k, and the storage index of an
    // equation.
    int equationAt(int k) const { return static_cast<int>(equationOf[k]); }
    int storageOf(int equation) const { return static_cast<int>(positionOf[equation]); }
    const long* storageOrder() const { return equationOf.data(); }
    // first[0 .. parts]: runs of storage rows (run p from first[p] to
    // first[p + 1] - 1, first[parts] = size()) holding about equal numbers
    // of stored entries.
    void splitRows(int parts, int* first) const;
    // For the factor order: the elimination tree and column counts of L in
    // storage order, the method and the nonzeros of L; null otherwise (an
    // equation order, or no ordering could be made).
    const grouped_ordering::Choice* factorOrder() const { return ordered ? &choice : nullptr; }
    // Changes with every build; unique over all patterns of the run.
    unsigned long stamp() const { return patternStamp; }
    // Changes where a build lays out other rows than the pattern holds: a
    // build of the very rows it holds (a model numbered again as it was, at
    // the start of a new run) keeps its storage order, its rows and the
    // factor order's analysis, and this stamp with them, so that a
    // factorisation of the pattern stands.
    unsigned long layoutStamp() const { return layoutStampValue; }

    // Where entry (row, col) of equations is stored, or -1 when it is not in
    // the pattern.
    long find(int row, int col) const;
    // values += fact * m at the equations id (rows and columns of m in the
    // order of id); entries outside the system or the pattern are dropped.
    // A square m over id is added through its positions (findPositions and
    // addAt), found anew at each call.
    void add(double* values, const Matrix& m, const ID& id, double fact) const;
    // The places of the entries of an element matrix over the equations id,
    // kept by pair (numerics/ElementPlaces.h: entry (i, j) at
    // element_places::placeOf(codes, id.size(), i, j, mirrorOffset()), -1
    // where nothing is stored). False, with codes left empty, when the
    // pattern is too large for them. Threads may find places at once.
    bool findPositions(const ID& id, std::vector<int>& codes) const;
    // values += fact * m through the codes findPositions found for m's
    // equations: each place's sum as adding m column after column gives.
    void addAt(double* values, const Matrix& m, const int* codes, double fact) const;
    // As addAt, into the first half alone, for a system whose second half
    // is given back while the matrix is symmetric: done (true) where m is
    // symmetric to the last bit and each place takes one of its entries, the
    // first half then getting the same sums as from addAt. False, with
    // nothing added, otherwise.
    bool addFirstHalfAt(double* values, const Matrix& m, const int* codes, double fact) const;
    // As add, into the first half alone, where m is square over id and
    // symmetric to the last bit: the first half gets the same sums as from add.
    // False, with nothing added, otherwise.
    bool addFirstHalf(double* values, const Matrix& m, const ID& id, double fact) const;
    // y = A x for the values of a matrix of this pattern, x and y by
    // equation. In the equation order each row's sum is taken over its
    // columns in ascending order.
    void multiply(const double* values, const double* x, double* y) const;
    // y = A x for a symmetric matrix of this pattern by the first half of its
    // values alone (the second may be given back), x and y by storage index.
    void multiplyFirstHalf(const double* values, const double* x, double* y) const;
    // Calls f(row, col, value) for every entry of the matrix (equations),
    // storage row after storage row; a pair's two entries come together,
    // the one in the first half first.
    template <class F>
    void forEachEntry(const double* values, F&& f) const {
        for (int k = 0; k < n; k++) {
            const int e = static_cast<int>(equationOf[k]);
            f(e, e, values[rowStart[k]]);
            for (long p = rowStart[k] + 1; p < rowStart[k + 1]; p++) {
                const int c = static_cast<int>(equationOf[columns[p]]);
                const bool lower = e > c;
                f(lower ? e : c, lower ? c : e, values[p]);
                f(lower ? c : e, lower ? e : c, values[mirror + p]);
            }
        }
    }
    // Whether every pair of entries is equal to round-off: within 1e-12 of
    // their magnitudes, or 1e-14 of the largest entry.
    bool symmetric(const double* values) const;
    // The second half of values made equal to the first (a symmetric matrix
    // whose second half was given back).
    void copyFirstHalfToSecond(double* values) const;

private:
    // The message of an equation in no vertex or block; an empty pattern.
    int refuseMissing(int r, const char* owner);
    // The storage rows of a pattern of full compressed rows.
    void layOut(int count, const long* fullStart, const long* fullColumns, Order order);
    // Whether full compressed rows (structurally symmetric, as layOut takes
    // them) are those the pattern holds, laid out in the same order.
    bool holdsRows(int count, const long* fullStart, const long* fullColumns, Order order) const;

    int n = 0;
    long mirror = 0;
    std::vector<long> rowStart;
    std::vector<int> columns;
    std::vector<long> equationOf;
    std::vector<long> positionOf;
    // followsPrevious[k] is 1 when storage row k holds the columns of row
    // k - 1 but its first (the DOFs of one node meet the same equations):
    // findPositions then shifts the positions of the row before instead of
    // searching the row again.
    std::vector<char> followsPrevious;
    bool ordered = false;
    grouped_ordering::Choice choice;
    unsigned long patternStamp = 0;
    unsigned long layoutStampValue = 0;
    Order laidOutIn = Order::Equations;
    // The positions of the matrix add works on.
    mutable std::vector<int> addScratch;
    // The shared place of each entry's pair of an element matrix over id, in
    // its square (entry (i, j) at i + j * size, -1 where nothing is
    // stored), and whether an equation of the system comes twice in id.
    void pairPlaces(const ID& id, std::vector<int>& positions, bool& repeats) const;
    // Each entry's own place (the second half's for the smaller equation's
    // row); false when the pattern is too large for int places.
    bool entryPlaces(const ID& id, std::vector<int>& positions) const;
    static inline unsigned long lastStamp = 0;
};

// The nonzero entries of a matrix of a pattern in compressed rows by
// equation, each row's columns ascending: a consistent mass couples like
// DOFs alone (a third of the pattern's entries for three DOFs a node).
struct NonzeroRows {
    std::vector<long> start;  // empty when nothing was taken
    std::vector<int> columns;
    std::vector<double> values;
    // Keeps the nonzero entries of values, a matrix of the pattern (null:
    // none).
    void take(const SparsePattern& pattern, const double* values);
    bool empty() const { return start.empty(); }
    int rows() const { return start.empty() ? 0 : static_cast<int>(start.size()) - 1; }
    // y[r] += (A x)[r], each row's sum taken over its columns in ascending
    // order first.
    void addProduct(const double* x, double* y) const;
    // Entry (row, col), 0 where none is kept.
    double at(int row, int col) const;
};

// Allocation on page boundaries (for the values of a pattern, whose second
// half can be given back to the system while it is not needed).
template <class T>
struct PageAllocator {
    using value_type = T;
    static constexpr std::size_t page = 4096;
    PageAllocator() = default;
    template <class U>
    PageAllocator(const PageAllocator<U>&) {}
    T* allocate(std::size_t count) {
        const std::size_t bytes = (count * sizeof(T) + page - 1) / page * page;
        void* p = std::aligned_alloc(page, bytes == 0 ? page : bytes);
        if (p == nullptr) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) { std::free(p); }
    template <class U>
    bool operator==(const PageAllocator<U>&) const { return true; }
};
using PageVector = std::vector<double, PageAllocator<double>>;

// The values of a matrix of a pattern, whose second half may be given back
// while the matrix is symmetric (its factorisation reads the first half):
// while mirrorDropped is set, the second half holds no values.
struct PatternValues {
    PageVector values;
    bool mirrorDropped = false;
    double* data() { return values.data(); }
    const double* data() const { return values.data(); }
    // Gives the second half's memory back.
    void dropMirror(const SparsePattern& pattern);
    // The second half again a copy of the first, after dropMirror.
    void restoreMirror(const SparsePattern& pattern);
    // As restoreMirror, for a first half of zeros: the pages given back read
    // as zeros already, and only the rest of the half is cleared (the
    // callers' threads then fault the pages in as they write).
    void restoreZeroMirror(const SparsePattern& pattern);
    // Gives every value's memory back (nothing needs them until the matrix
    // is formed again).
    void release() {
        PageVector().swap(values);
        mirrorDropped = false;
    }
    // Zeros of the pattern where the values were released (or never sized).
    void ensure(const SparsePattern& pattern) {
        if (values.size() != static_cast<std::size_t>(pattern.valueCount()))
            values.assign(static_cast<std::size_t>(pattern.valueCount()), 0.0);
    }
};

#endif
