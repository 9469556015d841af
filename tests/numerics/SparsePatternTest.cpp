#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "EquationGraph.h"
#include "TestValues.h"
#include "numerics/Matrix.h"
#include "numerics/SparseFactorisation.h"
#include "numerics/ElementPlaces.h"
#include "numerics/Parallel.h"
#include "numerics/SparsePattern.h"

namespace {

constexpr SparsePattern::Order kOrders[] = {SparsePattern::Order::Equations, SparsePattern::Order::Factor};

const char* name(SparsePattern::Order order) {
    return order == SparsePattern::Order::Equations ? "equation order" : "factor order";
}

// The entries of a matrix of the pattern by (row, column) of equations, as
// the pattern visits them; each must come once.
std::map<std::pair<int, int>, double> entriesOf(const SparsePattern& pattern, const std::vector<double>& values) {
    std::map<std::pair<int, int>, double> entries;
    pattern.forEachEntry(values.data(), [&](int r, int c, double v) {
        EXPECT_TRUE(entries.emplace(std::make_pair(r, c), v).second) << "entry (" << r << ", " << c << ") twice";
    });
    return entries;
}

// The equations of row r of the pattern, ascending.
std::vector<int> rowOf(const SparsePattern& pattern, int r) {
    std::vector<double> zeros(static_cast<std::size_t>(pattern.valueCount()));
    std::vector<int> row;
    for (const auto& [at, v] : entriesOf(pattern, zeros))
        if (at.first == r) row.push_back(at.second);
    return row;
}

// The storage rows: each holds its diagonal first, then later storage
// columns, ascending; the storage order is a permutation of the equations.
void expectStorageLayout(const SparsePattern& pattern) {
    const int n = pattern.size();
    std::set<int> equations;
    for (int k = 0; k < n; k++) {
        equations.insert(pattern.equationAt(k));
        EXPECT_EQ(pattern.storageOf(pattern.equationAt(k)), k);
        const int* row = pattern.columnIndices() + pattern.rowStarts()[k];
        const long length = pattern.rowStarts()[k + 1] - pattern.rowStarts()[k];
        ASSERT_GE(length, 1);
        EXPECT_EQ(row[0], k) << "storage row " << k;
        for (long p = 1; p < length; p++) EXPECT_GT(row[p], row[p - 1]) << "storage row " << k;
    }
    EXPECT_EQ(static_cast<int>(equations.size()), n);
    EXPECT_EQ(pattern.mirrorOffset() % 512, 0);
    EXPECT_GE(pattern.mirrorOffset(), pattern.triangleEntries());
}

ID idOf(const std::vector<int>& equations) {
    ID id(static_cast<int>(equations.size()));
    for (std::size_t k = 0; k < equations.size(); k++) id(static_cast<int>(k)) = equations[k];
    return id;
}

}  // namespace

// The positions kept for an element are those a search of each entry finds:
// equations outside the system, couplings the graph lacks, repeated and
// unordered equations included; and where consecutive equations share their
// columns (the DOFs of one node) as where they do not; in either storage
// order. A matrix added over the element lands at the same places.
TEST(SparsePattern, PositionsOfAnElementAreThoseOfEachEntry) {
    struct Case {
        int equations;
        std::vector<std::pair<int, int>> couplings;
        std::vector<std::vector<int>> elements;
    };
    const Case cases[] = {
        // Six equations: a chain 0-1-2-3-4-5 and the couplings 0-3, 2-5.
        {6,
         {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {0, 3}, {2, 5}},
         {{0, 1, 2, 3}, {3, 2, 1, 0}, {5, -1, 2, 7}, {4, 4, 3}, {2, 0, 2, 2}, {0, 5}, {-2, -1}, {1}, {5, 0, 3, 2, 4, 1}}},
        // Nodes of two equations {0, 1}, {2, 3}, {4, 5} and one {6}, joined
        // by elements over nodes 1-2, 2-3 and 3-4: rows 0 and 1, 2 and 3,
        // 4 and 5 hold the same columns, rows 1 and 2 do not.
        {7,
         {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}, {2, 4}, {2, 5}, {3, 4}, {3, 5}, {4, 5}, {4, 6}, {5, 6}},
         {{0, 1, 2, 3},
          {2, 3, 0, 1},
          {1, 2, 3},
          {4, 5, 6, 2, 3},
          {3, 4, 5, -1, 7},
          {5, 4},
          {2, 3, 4, 5, 6},
          {0, 1, 4, 5},
          {6, 7, 0, 1},
          {-1, 0, 1, 1, 2}}},
    };
    for (const SparsePattern::Order order : kOrders)
        for (const Case& c : cases) {
            SCOPED_TRACE(name(order));
            auto graph = equationGraph(c.equations, c.couplings);
            SparsePattern pattern;
            ASSERT_EQ(pattern.build(*graph, "test", order), 0);
            expectStorageLayout(pattern);
            for (const std::vector<int>& element : c.elements) {
                const ID id = idOf(element);
                std::vector<int> positions;
                ASSERT_TRUE(pattern.findPositions(id, positions));
                const int size = id.size();
                ASSERT_EQ(positions.size(), element_places::codes(size));
                for (int j = 0; j < size; j++)
                    for (int i = 0; i < size; i++)
                        EXPECT_EQ(element_places::placeOf(positions.data(), size, i, j, pattern.mirrorOffset()),
                                  pattern.find(id(i), id(j)))
                            << c.equations << " equations, entry (" << id(i) << ", " << id(j) << ")";
                // Adding a matrix over the element puts each entry there too,
                // with the sums of adding it column after column.
                std::vector<double> values(pattern.valueCount());
                for (std::size_t k = 0; k < values.size(); k++) values[k] = 0.1 * static_cast<double>(k);
                std::vector<double> expected = values;
                Matrix m(size, size);
                for (int j = 0; j < size; j++)
                    for (int i = 0; i < size; i++) m(i, j) = std::sqrt(2.0 + i + 5.0 * j) * (i < j ? 1e16 : 1.0);
                for (const double fact : {1.0, 0.3}) {
                    for (int j = 0; j < size; j++)
                        for (int i = 0; i < size; i++)
                            if (const long k = pattern.find(id(i), id(j)); k >= 0)
                                expected[k] += fact == 1.0 ? m(i, j) : fact * m(i, j);
                    std::vector<double> kept = values;
                    pattern.add(values.data(), m, id, fact);
                    EXPECT_EQ(values, expected) << c.equations << " equations, factor " << fact;
                    // So does adding it through the places kept by pair
                    // (pair after pair, or, where an equation comes twice,
                    // entry after entry).
                    pattern.addAt(kept.data(), m, positions.data(), fact);
                    EXPECT_EQ(kept, expected) << c.equations << " equations, factor " << fact << ", kept places";
                }
            }
        }
}

// Each row of the pattern holds its diagonal and the equations coupled to it,
// each once, whether or not its neighbour rows hold the same columns (the
// DOFs of one node) or couple to the same other equations only; each entry
// has a place of its own, and a pair's two entries lie in the two halves at
// the same place, the one whose row is the larger equation in the first.
TEST(SparsePattern, RowsHoldTheDiagonalAndTheCoupledEquations) {
    struct Case {
        const char* name;
        int equations;
        std::vector<std::pair<int, int>> couplings;
    };
    const Case cases[] = {
        {"two nodes of two equations in one element, listed pair by pair",
         4,
         {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}}},
        {"equations 4 and 5 coupled to 6 alone, 0 to 3 as one node's and two others'",
         7,
         {{4, 6}, {5, 6}, {0, 1}, {1, 2}, {0, 2}, {2, 3}}},
        {"a chain listed backwards", 5, {{3, 4}, {2, 3}, {1, 2}, {0, 1}}},
        {"three equations of one node, then one coupled to the last of them", 4, {{0, 1}, {0, 2}, {1, 2}, {2, 3}}},
    };
    for (const SparsePattern::Order order : kOrders)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + name(order));
            auto graph = equationGraph(c.equations, c.couplings);
            SparsePattern pattern;
            ASSERT_EQ(pattern.build(*graph, "test", order), 0);
            expectStorageLayout(pattern);
            EXPECT_EQ(pattern.triangleEntries(), c.equations + static_cast<long>(c.couplings.size()));
            EXPECT_EQ(pattern.entries(), c.equations + 2 * static_cast<long>(c.couplings.size()));
            for (int r = 0; r < c.equations; r++) {
                std::set<int> expected = {r};
                for (const auto& [a, b] : c.couplings) {
                    if (a == r) expected.insert(b);
                    if (b == r) expected.insert(a);
                }
                EXPECT_EQ(rowOf(pattern, r), std::vector<int>(expected.begin(), expected.end())) << "row " << r;
            }
            std::set<long> places;
            for (int r = 0; r < c.equations; r++)
                for (const int col : rowOf(pattern, r)) {
                    const long p = pattern.find(r, col);
                    EXPECT_TRUE(places.insert(p).second) << "entry (" << r << ", " << col << ")";
                    const long mirror = pattern.find(col, r);
                    if (r >= col)
                        EXPECT_EQ(mirror, r == col ? p : p + pattern.mirrorOffset());
                    else
                        EXPECT_EQ(p, mirror + pattern.mirrorOffset());
                }
        }
}

// The product with a matrix of the pattern is that of the matrix, each
// pair's two entries where they belong; in the equation order each row's sum
// goes over its columns in ascending order, as a plain compressed-row product
// sums it (the same bits).
TEST(SparsePattern, ProductsAreThoseOfTheMatrix) {
    auto graph = equationGraph(7, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {0, 6}, {1, 5}, {2, 6}});
    for (const SparsePattern::Order order : kOrders) {
        SCOPED_TRACE(name(order));
        SparsePattern pattern;
        ASSERT_EQ(pattern.build(*graph, "test", order), 0);
        // Entries that round differently when summed in another order.
        std::vector<double> values(pattern.valueCount());
        Matrix dense(7, 7);
        for (int r = 0; r < 7; r++)
            for (int c = 0; c < 7; c++)
                if (const long p = pattern.find(r, c); p >= 0) {
                    values[p] = std::pow(1.7, r - c) + 1.0 / (3.0 + r + 5 * c);
                    dense(r, c) = values[p];
                }
        const std::vector<double> x = {1e8, -3.1, 2.7e-3, -4.4, 5.5e5, 0.1, -7.0};
        std::vector<double> y(7);
        pattern.multiply(values.data(), x.data(), y.data());
        for (int r = 0; r < 7; r++) {
            double sum = 0.0;
            for (int c = 0; c < 7; c++)
                if (dense(r, c) != 0.0) sum += dense(r, c) * x[c];
            if (order == SparsePattern::Order::Equations) {
                EXPECT_EQ(y[r], sum) << "row " << r;
            } else {
                EXPECT_NEAR(y[r], sum, 1e-14 * 1e9) << "row " << r;
            }
        }
        // The non-zero entries alone give the same sums in the same order.
        values[pattern.find(3, 4)] = 0.0;
        dense(3, 4) = 0.0;
        NonzeroRows rows;
        rows.take(pattern, values.data());
        EXPECT_EQ(rows.rows(), 7);
        EXPECT_EQ(rows.at(3, 4), 0.0);
        EXPECT_EQ(rows.at(4, 3), dense(4, 3));
        std::vector<double> z(7, 0.0);
        rows.addProduct(x.data(), z.data());
        for (int r = 0; r < 7; r++) {
            double sum = 0.0;
            for (int c = 0; c < 7; c++)
                if (dense(r, c) != 0.0) sum += dense(r, c) * x[c];
            EXPECT_EQ(z[r], sum) << "row " << r;
        }
    }
}

// Symmetry is told from the values of every mirrored pair: a pair that
// differs, or an entry whose mirror holds zero, sends the matrix to LU. The
// Cholesky factorisation gives the second half's memory back; a matrix that
// is not positive definite has it restored for LU. Either way the solution
// is that of the values given, by equation, in either storage order.
// A matrix is symmetric when every pair of mirrored entries agrees to
// round-off (or both lie below a floor of the largest entry), whichever of
// the blocks of rows compared on the threads holds a pair that does not; the
// diagonal has no mirror.
TEST(SparsePattern, SymmetryIsThatOfEveryPairOnEveryThreadCount) {
    const int n = 20000;  // rows in several blocks
    auto graph = chainGraph(n);
    SparsePattern pattern;
    ASSERT_EQ(pattern.build(*graph, "test", SparsePattern::Order::Equations), 0);
    struct Case {
        const char* name;
        int row, col;   // the entry changed (row -1: none)
        double factor;  // its value times this
        bool symmetric;
    };
    const Case cases[] = {
        {"symmetric", -1, 0, 1.0, true},
        {"a pair differs in the first row", 0, 1, 1.5, false},
        {"a pair differs in a middle row", n / 2, n / 2 + 1, 1.0 + 1e-9, false},
        {"a pair differs in the last row", n - 1, n - 2, 0.5, false},
        {"a difference within round-off", n / 3, n / 3 - 1, 1.0 + 1e-14, true},
        {"tiny entries below the floor", 7, 8, 1e-3, true},
    };
    for (const int threads : {1, 3, 8}) {
        parallel::setThreads(threads);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(threads) + " threads");
            std::vector<double> values(static_cast<std::size_t>(pattern.valueCount()), 0.0);
            for (int r = 0; r < n; r++)
                for (const int col : {r - 1, r, r + 1})
                    if (col >= 0 && col < n)
                        values[pattern.find(r, col)] = col == r ? 4.0 : -1.0 - 1e-4 * (r + col);
            if (c.name == std::string("tiny entries below the floor")) {
                // A pair far below the largest entry (1e-20 of it) that
                // differs in its first digits.
                values[pattern.find(7, 8)] = 4e-20;
                values[pattern.find(8, 7)] = 3e-20;
            } else if (c.row >= 0) {
                values[pattern.find(c.row, c.col)] *= c.factor;
            }
            EXPECT_EQ(pattern.symmetric(values.data()), c.symmetric);
        }
    }
    parallel::setThreads(1);
}

TEST(SparseFactorisation, EveryMirroredPairDecidesBetweenCholeskyAndLU) {
    auto graph = equationGraph(5, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {0, 4}, {1, 3}});
    struct Case {
        const char* name;
        int row, col;  // the entry changed, if any (row -1: none)
        double value;
        SparseFactorisation::Method method;
        bool mirrorDropped;
    };
    const Case cases[] = {
        {"symmetric", -1, 0, 0.0, SparseFactorisation::Method::Cholesky, true},
        {"a pair differs in the upper triangle", 1, 3, -2.0, SparseFactorisation::Method::LU, false},
        {"a pair differs in the lower triangle", 4, 0, -0.5, SparseFactorisation::Method::LU, false},
        {"the mirror of the last row's entry is zero", 4, 3, 0.0, SparseFactorisation::Method::LU, false},
        {"a difference within round-off", 2, 1, -1.3 * (1 + 1e-15), SparseFactorisation::Method::Cholesky, true},
        {"symmetric, not positive definite", 2, 2, -30.0, SparseFactorisation::Method::LU, false},
    };
    for (const SparsePattern::Order order : kOrders) {
        SparsePattern pattern;
        ASSERT_EQ(pattern.build(*graph, "test", order), 0);
        const int n = pattern.size();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + name(order));
            // Diagonally dominant, symmetric: 10 on the diagonal, -1 - 0.1 (r + c) off it.
            PatternValues values;
            values.values.assign(static_cast<std::size_t>(pattern.valueCount()), 0.0);
            for (int r = 0; r < n; r++)
                for (int col = 0; col < n; col++)
                    if (const long p = pattern.find(r, col); p >= 0)
                        values.values[p] = col == r ? 10.0 : -1.0 - 0.1 * (r + col);
            if (c.row >= 0) values.values[pattern.find(c.row, c.col)] = c.value;
            const std::vector<double> given(values.values.begin(), values.values.end());
            SparseFactorisation factorisation;
            factorisation.setPattern(&pattern);
            testing::internal::CaptureStderr();
            ASSERT_EQ(factorisation.factor(values), 0);
            testing::internal::GetCapturedStderr();
            EXPECT_EQ(factorisation.method(), c.method);
            EXPECT_EQ(values.mirrorDropped, c.mirrorDropped);
            std::vector<double> x = {1, -2, 3, -4, 5}, b(n), solved(n);
            pattern.multiply(given.data(), x.data(), b.data());
            ASSERT_EQ(factorisation.solve(b.data(), solved.data()), 0);
            for (int i = 0; i < n; i++) EXPECT_NEAR(solved[i], x[i], 1e-12);
            if (c.method == SparseFactorisation::Method::Cholesky) {
                // Checked against the values it factorised (their first
                // half), the solution stands; against a matrix it does not
                // solve (three times the values: b - 3 b is left), it fails
                // as singular, naming the equation it moves most (x's
                // largest, 5 at equation 4).
                ASSERT_EQ(factorisation.solve(b.data(), solved.data(), values.data()), 0);
                for (int i = 0; i < n; i++) EXPECT_NEAR(solved[i], x[i], 1e-12);
                std::vector<double> other(values.values.begin(), values.values.end());
                for (double& v : other) v *= 3.0;
                factorisation.setQuiet(true);
                EXPECT_EQ(factorisation.solve(b.data(), solved.data(), other.data()), -3);
                EXPECT_EQ(factorisation.singularEquation(), 4);
                factorisation.setQuiet(false);
            }
            // Restored, the second half holds the first's values again.
            values.restoreMirror(pattern);
            if (!c.mirrorDropped) continue;
            for (int r = 0; r < n; r++)
                for (int col = 0; col < r; col++)
                    if (const long p = pattern.find(col, r); p >= 0) {
                        EXPECT_EQ(values.values[p], given[pattern.find(r, col)]);
                    }
        }
    }
}

// CHOLMOD's long interface, which a system takes when its matrix or its
// factor holds more entries than int numbers, factorises as the int
// interface does: the same solution bit for bit, and the same equation named
// for a singular matrix, whether the system goes to it from the start (a
// limit below A's stored entries) or after an analysis whose factor int
// cannot number (a limit at A's entries, below L's). The matrix couples the
// three DOFs of each node of a 5 x 5 x 5 grid to those of its 26 neighbours,
// enough for supernodes of several columns; with every row summing to zero
// it is singular (rigid translations).
TEST(SparseFactorisation, LongIndicesFactoriseAsIntIndices) {
    const int side = 5, nodes = side * side * side, n = 3 * nodes;
    std::vector<std::pair<int, int>> edges;
    auto node = [&](int i, int j, int k) { return i + side * (j + side * k); };
    for (int k = 0; k < side; k++)
        for (int j = 0; j < side; j++)
            for (int i = 0; i < side; i++)
                for (int c = 0; c < 27; c++) {
                    const int a = i + c % 3 - 1, b = j + c / 3 % 3 - 1, d = k + c / 9 - 1;
                    if (a < 0 || b < 0 || d < 0 || a >= side || b >= side || d >= side) continue;
                    for (int p = 0; p < 3; p++)
                        for (int q = 0; q < 3; q++)
                            if (3 * node(i, j, k) + p < 3 * node(a, b, d) + q)
                                edges.emplace_back(3 * node(i, j, k) + p, 3 * node(a, b, d) + q);
                }
    auto graph = equationGraph(n, edges);
    struct Limit {
        const char* name;
        bool belowEntries;  // else at A's entries
        bool longIndices;
    };
    const Limit limits[] = {{"int's largest", false, false},
                            {"at A's entries", false, true},
                            {"below A's entries", true, true}};
    const long defaultLimit = SparseFactorisation::intEntryLimit;
    for (const SparsePattern::Order order : kOrders) {
        SparsePattern pattern;
        ASSERT_EQ(pattern.build(*graph, "test", order), 0);
        for (const bool singular : {false, true}) {
            PatternValues values;
            values.values.assign(static_cast<std::size_t>(pattern.valueCount()), 0.0);
            std::vector<double> rowSum(n, 0.0);
            for (int r = 0; r < n; r++)
                for (int c = 0; c < n; c++)
                    if (const long p = pattern.find(r, c); p >= 0 && c != r) {
                        values.values[p] = -1.0 - 0.125 * ((r + c) % 5);
                        rowSum[r] += values.values[p];
                    }
            for (int r = 0; r < n; r++) values.values[pattern.find(r, r)] = -rowSum[r] + (singular ? 0.0 : 0.5);
            const std::vector<double> given(values.values.begin(), values.values.end());
            std::vector<double> x(n), b(n);
            for (int i = 0; i < n; i++) x[i] = std::sin(0.3 * i + 0.1);
            pattern.multiply(given.data(), x.data(), b.data());
            std::vector<std::vector<double>> solutions;
            std::vector<int> named;
            for (const Limit& limit : limits) {
                SCOPED_TRACE(std::string(limit.name) + ", " + name(order) + (singular ? ", singular" : ""));
                SparseFactorisation::intEntryLimit =
                    limit.longIndices ? pattern.triangleEntries() - (limit.belowEntries ? 1 : 0) : defaultLimit;
                values.values.assign(given.begin(), given.end());
                values.mirrorDropped = false;
                SparseFactorisation factorisation;
                factorisation.setPattern(&pattern);
                testing::internal::CaptureStderr();
                const int result = factorisation.factor(values);
                testing::internal::GetCapturedStderr();
                SparseFactorisation::intEntryLimit = defaultLimit;
                EXPECT_EQ(factorisation.longIndices(), limit.longIndices);
                if (singular) {
                    EXPECT_EQ(result, -3);
                    named.push_back(factorisation.singularEquation());
                    continue;
                }
                ASSERT_EQ(result, 0);
                EXPECT_EQ(factorisation.method(), SparseFactorisation::Method::Cholesky);
                std::vector<double> solved(n);
                ASSERT_EQ(factorisation.solve(b.data(), solved.data()), 0);
                for (int i = 0; i < n; i++) EXPECT_NEAR(solved[i], x[i], 1e-9) << "equation " << i;
                solutions.push_back(solved);
            }
            for (std::size_t k = 1; k < solutions.size(); k++) EXPECT_EQ(solutions[k], solutions[0]) << limits[k].name;
            for (std::size_t k = 1; k < named.size(); k++) EXPECT_EQ(named[k], named[0]) << limits[k].name;
            if (singular) {
                EXPECT_GE(named[0], 0);
            }
        }
    }
}

// A pattern told by blocks holds in each row the diagonal and the equations
// of the system in the row's neighbouring blocks: blocks whose equations
// interleave or run backwards, equations outside the system and blocks
// without neighbours included. Positions found for elements over whole
// blocks are those of a search of each entry.
TEST(SparsePattern, RowsToldByBlocksHoldTheirNeighboursEquations) {
    struct Case {
        const char* name;
        int equations;
        std::vector<std::vector<int>> blocks;
        std::vector<std::pair<int, int>> couplings;  // blocks coupled (a block is coupled to itself when coupled)
    };
    const Case cases[] = {
        {"a chain of nodes numbered one after the other", 9, {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}}, {{0, 1}, {1, 2}}},
        {"nodes whose equations interleave", 5, {{0, 2}, {1, 3}, {4}}, {{0, 1}, {1, 2}}},
        {"equations backwards and outside the system", 6, {{5, 4, -1}, {3, 9}, {0, 1, 2}}, {{0, 2}, {1, 1}}},
        {"a node coupled to nothing between two that are", 6, {{0, 1}, {2, 3}, {4, 5}}, {{2, 0}}},
        {"two nodes of one element: every row the same", 4, {{2, 3}, {0, 1}}, {{0, 1}}},
        {"later neighbours of smaller equations", 9, {{6, 7, 8}, {3, 4, 5}, {0, 1, 2}}, {{0, 2}, {0, 1}, {1, 2}}},
    };
    for (const SparsePattern::Order order : kOrders)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + name(order));
            const int nb = static_cast<int>(c.blocks.size());
            std::vector<std::set<int>> coupled(nb);
            for (const auto& [a, b] : c.couplings) {
                coupled[a].insert({a, b});
                coupled[b].insert({a, b});
            }
            EquationBlocks blocks;
            for (int b = 0; b < nb; b++) {
                blocks.equations.insert(blocks.equations.end(), c.blocks[b].begin(), c.blocks[b].end());
                blocks.blockStart.push_back(static_cast<int>(blocks.equations.size()));
                // Neighbours listed largest first: the order given must not matter.
                blocks.neighbours.insert(blocks.neighbours.end(), coupled[b].rbegin(), coupled[b].rend());
                blocks.neighbourStart.push_back(static_cast<int>(blocks.neighbours.size()));
            }
            SparsePattern pattern;
            ASSERT_EQ(pattern.build(c.equations, blocks, "test", order), 0);
            ASSERT_EQ(pattern.size(), c.equations);
            expectStorageLayout(pattern);
            auto inSystem = [&](int e) { return e >= 0 && e < c.equations; };
            for (int b = 0; b < nb; b++)
                for (int e : c.blocks[b]) {
                    if (!inSystem(e)) continue;
                    std::set<int> expected = {e};
                    for (int h : coupled[b])
                        for (int f : c.blocks[h])
                            if (inSystem(f)) expected.insert(f);
                    EXPECT_EQ(rowOf(pattern, e), std::vector<int>(expected.begin(), expected.end())) << "row " << e;
                }
            for (const auto& [a, b] : c.couplings) {
                std::vector<int> element = c.blocks[a];
                if (b != a) element.insert(element.end(), c.blocks[b].begin(), c.blocks[b].end());
                const ID id = idOf(element);
                std::vector<int> positions;
                ASSERT_TRUE(pattern.findPositions(id, positions));
                const int size = id.size();
                for (int j = 0; j < size; j++)
                    for (int i = 0; i < size; i++)
                        EXPECT_EQ(element_places::placeOf(positions.data(), size, i, j, pattern.mirrorOffset()),
                                  pattern.find(id(i), id(j)))
                            << "entry (" << id(i) << ", " << id(j) << ")";
            }
        }
}

// A build of the very rows a pattern holds, in the same storage order,
// keeps its layout (a factorisation of it stands); any other rows lay it out
// anew, among them rows of as many pairs with one pair moved. Every build
// moves the pattern's stamp, and the rows are those of the graph built.
TEST(SparsePattern, ABuildOfTheRowsItHoldsKeepsItsLayout) {
    using Pairs = std::vector<std::pair<int, int>>;
    const Pairs first = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {0, 4}};
    struct Case {
        const char* name;
        int equations;
        Pairs couplings;
        bool otherOrder;
        bool kept;
    };
    const Case cases[] = {
        {"the same pairs", 5, first, false, true},
        {"the same pairs given in another order", 5, {{3, 4}, {4, 0}, {2, 1}, {0, 1}, {3, 2}}, false, true},
        {"one pair more", 5, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {0, 4}, {1, 3}}, false, false},
        {"as many pairs, one moved", 5, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {0, 3}}, false, false},
        {"one equation more", 6, first, false, false},
        {"the other storage order", 5, first, true, false},
    };
    for (const SparsePattern::Order order : kOrders)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + name(order));
            SparsePattern pattern;
            ASSERT_EQ(pattern.build(*equationGraph(5, first), "test", order), 0);
            const unsigned long stamp = pattern.stamp(), layout = pattern.layoutStamp();
            const SparsePattern::Order again =
                !c.otherOrder ? order
                : order == SparsePattern::Order::Factor ? SparsePattern::Order::Equations
                                                        : SparsePattern::Order::Factor;
            ASSERT_EQ(pattern.build(*equationGraph(c.equations, c.couplings), "test", again), 0);
            EXPECT_NE(pattern.stamp(), stamp);
            EXPECT_EQ(pattern.layoutStamp() == layout, c.kept);
            ASSERT_EQ(pattern.size(), c.equations);
            expectStorageLayout(pattern);
            for (int e = 0; e < c.equations; e++) {
                std::set<int> expected = {e};
                for (const auto& [a, b] : c.couplings) {
                    if (a == e) expected.insert(b);
                    if (b == e) expected.insert(a);
                }
                EXPECT_EQ(rowOf(pattern, e), std::vector<int>(expected.begin(), expected.end())) << "row " << e;
            }
        }
}
