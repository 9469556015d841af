// The whole factor's update workspace kept through repeated factorisations of
// one SparseFactorisation: from the second factorisation of a pattern on,
// CHOLMOD's request for its supernodal update block is served by the block
// kept from the last one (the workspace is sized to that request exactly:
// sized otherwise, it would serve no request and be taken anew each time),
// and every factorisation, of new values of a pattern and of a grown
// pattern, solves its own system as a dense elimination of the same matrix
// does.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "EquationGraph.h"
#include "numerics/SparseFactorisation.h"
#include "numerics/SparsePattern.h"

namespace {

// The DOF graph of a grid of nodes of three DOFs, each coupled to its 26
// neighbours (the pattern of eight-node bricks).
std::unique_ptr<Graph> brickGraph(int nx, int ny, int nz, int& n) {
    n = 3 * nx * ny * nz;
    std::vector<std::pair<int, int>> edges;
    auto node = [&](int i, int j, int k) { return i + nx * (j + ny * k); };
    for (int k = 0; k < nz; k++)
        for (int j = 0; j < ny; j++)
            for (int i = 0; i < nx; i++)
                for (int c = 0; c < 27; c++) {
                    const int a = i + c % 3 - 1, b = j + c / 3 % 3 - 1, d = k + c / 9 - 1;
                    if (a < 0 || b < 0 || d < 0 || a >= nx || b >= ny || d >= nz) continue;
                    for (int p = 0; p < 3; p++)
                        for (int q = 0; q < 3; q++) {
                            const int from = 3 * node(i, j, k) + p, to = 3 * node(a, b, d) + q;
                            if (from < to) edges.emplace_back(from, to);
                        }
                }
    return equationGraph(n, edges);
}

// Symmetric values of the pattern, positive definite by diagonal dominance:
// off the diagonal -1 - 0.1 ((r + c + seed) mod 7), on it the row's sum of
// magnitudes plus `shift`. The same matrix dense (row by row).
PatternValues brickValues(const SparsePattern& pattern, int seed, double shift, std::vector<double>& dense) {
    const int n = pattern.size();
    PatternValues values;
    values.values.assign(static_cast<std::size_t>(pattern.valueCount()), 0.0);
    dense.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0.0);
    std::vector<double> rowSum(static_cast<std::size_t>(n), 0.0);
    pattern.forEachEntry(values.data(), [&](int r, int c, double) {
        if (r == c) return;
        const double v = -1.0 - 0.1 * ((r + c + seed) % 7);
        values.values[pattern.find(r, c)] = v;
        dense[static_cast<std::size_t>(r) * n + c] = v;
        rowSum[r] += std::fabs(v);
    });
    for (int r = 0; r < n; r++) {
        values.values[pattern.find(r, r)] = rowSum[r] + shift;
        dense[static_cast<std::size_t>(r) * n + r] = rowSum[r] + shift;
    }
    return values;
}

// x = A^-1 b by Gaussian elimination with partial pivoting of the dense A.
std::vector<double> denseSolve(std::vector<double> a, std::vector<double> b) {
    const std::size_t n = b.size();
    for (std::size_t k = 0; k < n; k++) {
        std::size_t pivot = k;
        for (std::size_t r = k + 1; r < n; r++)
            if (std::fabs(a[r * n + k]) > std::fabs(a[pivot * n + k])) pivot = r;
        if (pivot != k) {
            for (std::size_t c = 0; c < n; c++) std::swap(a[k * n + c], a[pivot * n + c]);
            std::swap(b[k], b[pivot]);
        }
        for (std::size_t r = k + 1; r < n; r++) {
            const double f = a[r * n + k] / a[k * n + k];
            if (f == 0.0) continue;
            for (std::size_t c = k; c < n; c++) a[r * n + c] -= f * a[k * n + c];
            b[r] -= f * b[k];
        }
    }
    std::vector<double> x(n);
    for (std::size_t k = n; k-- > 0;) {
        double s = b[k];
        for (std::size_t c = k + 1; c < n; c++) s -= a[k * n + c] * x[c];
        x[k] = s / a[k * n + k];
    }
    return x;
}

struct Grid {
    int nx, ny, nz;
};

}  // namespace

TEST(SparseFactorisation, RepeatedFactorisationsReuseTheKeptWorkspaceAndSolveAsADenseElimination) {
    SparseFactorisation solver;
    std::size_t heldBefore = 0;
    // A pattern, then a grown one (more and larger supernodes: a larger
    // update block), each factorised three times with other values.
    for (const Grid grid : {Grid{3, 3, 6}, Grid{5, 5, 5}}) {
        int n = 0;
        auto graph = brickGraph(grid.nx, grid.ny, grid.nz, n);
        SparsePattern pattern;
        ASSERT_EQ(pattern.build(*graph, "test", SparsePattern::Order::Factor), 0);
        solver.setPattern(&pattern);
        std::size_t held = 0;
        for (int round = 0; round < 3; round++) {
            SCOPED_TRACE(std::to_string(n) + " equations, factorisation " + std::to_string(round + 1));
            std::vector<double> dense;
            PatternValues values = brickValues(pattern, round, 0.5 + round, dense);
            std::vector<double> b(static_cast<std::size_t>(n));
            for (int i = 0; i < n; i++) b[i] = std::sin(0.37 * i + round) + 0.2;
            ASSERT_EQ(solver.factor(values), 0);
            ASSERT_EQ(solver.method(), SparseFactorisation::Method::Cholesky);
            std::vector<double> x(static_cast<std::size_t>(n));
            ASSERT_EQ(solver.solve(b.data(), x.data()), 0);
            const std::vector<double> expected = denseSolve(dense, b);
            double largest = 0.0;
            for (double v : expected) largest = std::fmax(largest, std::fabs(v));
            for (int i = 0; i < n; i++) EXPECT_NEAR(x[i], expected[i], 1e-10 * largest) << "equation " << i;
            if (round == 0) {
                EXPECT_EQ(solver.workspaceHeld(), 0u) << "the first factorisation of a pattern keeps none";
            } else {
                // Kept from the second on, the same block at the third.
                EXPECT_GT(solver.workspaceHeld(), 0u) << "CHOLMOD's request was not served by the kept workspace";
                if (round == 2) {
                    EXPECT_EQ(solver.workspaceHeld(), held);
                }
                held = solver.workspaceHeld();
            }
        }
        EXPECT_GT(held, heldBefore) << "the grown pattern's update block is the larger";
        heldBefore = held;
    }
    solver.setPattern(nullptr);
    EXPECT_EQ(solver.workspaceHeld(), 0u);
}
