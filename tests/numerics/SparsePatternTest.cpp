#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "EquationGraph.h"
#include "TestValues.h"
#include "numerics/SparseFactorisation.h"
#include "numerics/Matrix.h"
#include "numerics/SparsePattern.h"

// The positions kept for an element are those a search of each entry finds:
// equations outside the system, couplings the graph lacks, repeated and
// unordered equations included; and where consecutive equations share their
// columns (the DOFs of one node) as where they do not. A matrix added over
// the element lands at the same places.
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
         {{0, 1, 2, 3}, {3, 2, 1, 0}, {5, -1, 2, 7}, {4, 4, 3}, {0, 5}, {-2, -1}, {1}, {5, 0, 3, 2, 4, 1}}},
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
    for (const Case& c : cases) {
        auto graph = equationGraph(c.equations, c.couplings);
        SparsePattern pattern;
        ASSERT_EQ(pattern.build(*graph, "test"), 0);
        for (const std::vector<int>& element : c.elements) {
            ID id(static_cast<int>(element.size()));
            for (std::size_t k = 0; k < element.size(); k++) id(static_cast<int>(k)) = element[k];
            std::vector<int> positions;
            ASSERT_TRUE(pattern.findPositions(id, positions));
            const int size = id.size();
            ASSERT_EQ(positions.size(), static_cast<std::size_t>(size * size));
            for (int j = 0; j < size; j++)
                for (int i = 0; i < size; i++)
                    EXPECT_EQ(positions[i + j * size], pattern.find(id(i), id(j)))
                        << c.equations << " equations, entry (" << id(i) << ", " << id(j) << ")";
            // Adding a matrix over the element puts each entry there too,
            // with the sums of adding it column after column.
            std::vector<double> values(pattern.nonzeros());
            for (std::size_t k = 0; k < values.size(); k++) values[k] = 0.1 * static_cast<double>(k);
            std::vector<double> expected = values;
            Matrix m(size, size);
            for (int j = 0; j < size; j++)
                for (int i = 0; i < size; i++) m(i, j) = 1.0 + i + 10.0 * j + 0.37 * i * j;
            for (const double fact : {1.0, 0.3}) {
                for (int j = 0; j < size; j++)
                    for (int i = 0; i < size; i++)
                        if (const long k = pattern.find(id(i), id(j)); k >= 0)
                            expected[k] += fact == 1.0 ? m(i, j) : fact * m(i, j);
                pattern.add(values.data(), m, id, fact);
                EXPECT_EQ(values, expected) << c.equations << " equations, factor " << fact;
            }
        }
    }
}

// Each row of the pattern holds its diagonal and the equations coupled to it,
// ascending and each once, whether or not its neighbour rows hold the same
// columns (the DOFs of one node) or couple to the same other equations only.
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
    for (const Case& c : cases) {
        auto graph = equationGraph(c.equations, c.couplings);
        SparsePattern pattern;
        ASSERT_EQ(pattern.build(*graph, "test"), 0) << c.name;
        for (int r = 0; r < c.equations; r++) {
            std::set<long> expected = {r};
            for (const auto& [a, b] : c.couplings) {
                if (a == r) expected.insert(b);
                if (b == r) expected.insert(a);
            }
            const std::vector<long> row(pattern.columnIndices() + pattern.rowStarts()[r],
                                        pattern.columnIndices() + pattern.rowStarts()[r + 1]);
            EXPECT_EQ(row, std::vector<long>(expected.begin(), expected.end())) << c.name << ", row " << r;
        }
    }
}

// Symmetry is told from the values of every mirrored pair: a pair that
// differs, or an entry whose mirror holds zero, sends the matrix to LU.
TEST(SparseFactorisation, EveryMirroredPairDecidesBetweenCholeskyAndLU) {
    auto graph = equationGraph(5, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {0, 4}, {1, 3}});
    SparsePattern pattern;
    ASSERT_EQ(pattern.build(*graph, "test"), 0);
    const int n = pattern.size();
    const long* rowStart = pattern.rowStarts();
    const long* columns = pattern.columnIndices();
    // Diagonally dominant, symmetric: 10 on the diagonal, -1 - 0.1 (r + c) off it.
    std::vector<double> symmetric(pattern.nonzeros());
    for (int r = 0; r < n; r++)
        for (long k = rowStart[r]; k < rowStart[r + 1]; k++)
            symmetric[k] = columns[k] == r ? 10.0 : -1.0 - 0.1 * (r + columns[k]);
    struct Case {
        const char* name;
        int row, col;    // the entry changed, if any (row -1: none)
        double value;
        SparseFactorisation::Method method;
    };
    const Case cases[] = {
        {"symmetric", -1, 0, 0.0, SparseFactorisation::Method::Cholesky},
        {"a pair differs in the upper triangle", 1, 3, -2.0, SparseFactorisation::Method::LU},
        {"a pair differs in the lower triangle", 4, 0, -0.5, SparseFactorisation::Method::LU},
        {"the mirror of the last row's entry is zero", 4, 3, 0.0, SparseFactorisation::Method::LU},
        {"a difference within round-off", 2, 1, -1.3 * (1 + 1e-15), SparseFactorisation::Method::Cholesky},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> values = symmetric;
        if (c.row >= 0) values[pattern.find(c.row, c.col)] = c.value;
        SparseFactorisation factorisation;
        factorisation.setPattern(n, rowStart, columns);
        ASSERT_EQ(factorisation.factor(values.data()), 0);
        EXPECT_EQ(factorisation.method(), c.method);
        // Either way the solution is that of the values given.
        std::vector<double> x = {1, -2, 3, -4, 5}, b(n), solved(n);
        pattern.multiply(values.data(), x.data(), b.data());
        ASSERT_EQ(factorisation.solve(b.data(), solved.data()), 0);
        for (int i = 0; i < n; i++) EXPECT_NEAR(solved[i], x[i], 1e-12);
    }
}

// A pattern told by blocks holds in each row the diagonal and the equations
// of the system in the row's neighbouring blocks, ascending: blocks whose
// equations interleave or run backwards, equations outside the system and
// blocks without neighbours included. Positions found for elements over
// whole blocks are those of a search of each entry.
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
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
        ASSERT_EQ(pattern.build(c.equations, blocks, "test"), 0);
        ASSERT_EQ(pattern.size(), c.equations);
        auto inSystem = [&](int e) { return e >= 0 && e < c.equations; };
        for (int b = 0; b < nb; b++)
            for (int e : c.blocks[b]) {
                if (!inSystem(e)) continue;
                std::set<long> expected = {e};
                for (int h : coupled[b])
                    for (int f : c.blocks[h])
                        if (inSystem(f)) expected.insert(f);
                const std::vector<long> row(pattern.columnIndices() + pattern.rowStarts()[e],
                                            pattern.columnIndices() + pattern.rowStarts()[e + 1]);
                EXPECT_EQ(row, std::vector<long>(expected.begin(), expected.end())) << "row " << e;
            }
        for (const auto& [a, b] : c.couplings) {
            std::vector<int> element = c.blocks[a];
            if (b != a) element.insert(element.end(), c.blocks[b].begin(), c.blocks[b].end());
            ID id(static_cast<int>(element.size()));
            for (std::size_t k = 0; k < element.size(); k++) id(static_cast<int>(k)) = element[k];
            std::vector<int> positions;
            ASSERT_TRUE(pattern.findPositions(id, positions));
            const int size = id.size();
            for (int j = 0; j < size; j++)
                for (int i = 0; i < size; i++)
                    EXPECT_EQ(positions[i + j * size], pattern.find(id(i), id(j)))
                        << "entry (" << id(i) << ", " << id(j) << ")";
        }
    }
}
