#include <gtest/gtest.h>

#include <map>
#include <mutex>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numeric>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "EquationGraph.h"
#include "TestValues.h"
#include "numerics/GroupedOrdering.h"
#include "numerics/MetisCalls.h"
#include "numerics/Parallel.h"
#include "numerics/SparseFactorisation.h"
#include "numerics/SparsePattern.h"
#include "numerics/UmfpackGenLinSOE.h"
#include "numerics/UmfpackGenLinSolver.h"

namespace {

using namespace grouped_ordering;

// A structurally symmetric pattern in compressed rows (diagonal included,
// columns ascending) from lists of coupled equations (-1: a fixed DOF).
struct Pattern {
    long n = 0;
    std::vector<long> rowStart, columns;
    Pattern(long size, const std::vector<std::vector<int>>& cliques) : n(size) {
        std::vector<std::set<long>> rows(static_cast<size_t>(n));
        for (long i = 0; i < n; i++) rows[i].insert(i);
        for (const auto& clique : cliques)
            for (int a : clique)
                for (int b : clique)
                    if (a >= 0 && b >= 0) rows[a].insert(b);
        rowStart.push_back(0);
        for (const auto& row : rows) {
            columns.insert(columns.end(), row.begin(), row.end());
            rowStart.push_back(static_cast<long>(columns.size()));
        }
    }
};

// L's column counts and elimination tree for eliminating the equations in
// the given order, by eliminating them one by one on the explicit graph.
struct Elimination {
    std::vector<long> counts, parent;
    double nonzeros = 0.0;
};
Elimination eliminate(const Pattern& p, const std::vector<long>& perm) {
    const long n = p.n;
    std::vector<long> position(static_cast<size_t>(n));
    for (long k = 0; k < n; k++) position[perm[k]] = k;
    std::vector<std::vector<char>> adjacent(static_cast<size_t>(n), std::vector<char>(static_cast<size_t>(n), 0));
    for (long r = 0; r < n; r++)
        for (long k = p.rowStart[r]; k < p.rowStart[r + 1]; k++) adjacent[position[r]][position[p.columns[k]]] = 1;
    Elimination e;
    for (long k = 0; k < n; k++) {
        std::vector<long> later;
        for (long i = k + 1; i < n; i++)
            if (adjacent[k][i]) later.push_back(i);
        e.counts.push_back(static_cast<long>(later.size()) + 1);
        e.parent.push_back(later.empty() ? -1 : later.front());
        e.nonzeros += static_cast<double>(later.size()) + 1.0;
        for (long a : later)
            for (long b : later) adjacent[a][b] = 1;
    }
    return e;
}

bool isPermutation(const std::vector<long>& perm, long n) {
    std::vector<long> sorted(perm);
    std::sort(sorted.begin(), sorted.end());
    for (long k = 0; k < n; k++)
        if (sorted.size() != static_cast<size_t>(n) || sorted[k] != k) return false;
    return true;
}

// A small model of mixed elements as the equations each element couples:
// a block of 3 x 2 x 2 eight-node bricks (three DOFs a node) fixed on its
// face x = 0, with one more DOF (z of one node) fixed; a line of three
// two-node beams (six DOFs a node), whose first node is joined to a brick
// corner by a link (its DOFs 1 to 3 with the corner's three) and has its x
// translation tied to that corner's (the two share an equation). Nodes are numbered out of geometric order and
// one beam node's DOFs are scattered over the numbering, so that equations of
// one node need not be neighbours.
struct MixedModel {
    int n = 0;
    std::vector<std::vector<int>> elements;
    std::vector<std::vector<int>> nodeEquations;

    MixedModel() {
        const int nx = 4, ny = 3, nz = 3;
        const int bricks = nx * ny * nz;
        const int beams = 4;
        std::vector<int> dofs(bricks + beams);
        for (int b = 0; b < bricks; b++) dofs[b] = 3;
        for (int b = bricks; b < bricks + beams; b++) dofs[b] = 6;
        nodeEquations.assign(dofs.size(), {});
        auto brickNode = [&](int i, int j, int k) { return (i * ny + j) * nz + k; };
        const int fixedZ = brickNode(2, 1, 1);
        const int corner = brickNode(nx - 1, ny - 1, nz - 1);
        const int tiedBeamNode = bricks;
        const int scatteredBeamNode = bricks + 2;
        // Nodes in a stride order.
        std::vector<int> order;
        for (int s = 0; s < 7; s++)
            for (int node = s; node < static_cast<int>(dofs.size()); node += 7) order.push_back(node);
        for (int node : order) {
            if (node == scatteredBeamNode) continue;
            for (int d = 0; d < dofs[node]; d++) {
                int equation = -1;
                const bool supported = node < bricks && node / (ny * nz) == 0;
                if (supported || (node == fixedZ && d == 2)) equation = -1;
                else if (node == tiedBeamNode && d == 0) equation = -2;  // set below
                else equation = n++;
                nodeEquations[node].push_back(equation);
            }
            // Half-way through, the scattered node's DOFs start.
            if (node == order[order.size() / 2])
                for (int d = 0; d < 3; d++) nodeEquations[scatteredBeamNode].push_back(n++);
        }
        for (int d = 3; d < 6; d++) nodeEquations[scatteredBeamNode].push_back(n++);
        nodeEquations[tiedBeamNode][0] = nodeEquations[corner][0];
        for (int i = 0; i + 1 < nx; i++)
            for (int j = 0; j + 1 < ny; j++)
                for (int k = 0; k + 1 < nz; k++) {
                    std::vector<int> element;
                    for (int c = 0; c < 8; c++) {
                        const int node = brickNode(i + (c & 1), j + ((c >> 1) & 1), k + ((c >> 2) & 1));
                        element.insert(element.end(), nodeEquations[node].begin(), nodeEquations[node].end());
                    }
                    elements.push_back(element);
                }
        for (int b = 0; b + 1 < beams; b++) {
            std::vector<int> element(nodeEquations[bricks + b]);
            element.insert(element.end(), nodeEquations[bricks + b + 1].begin(), nodeEquations[bricks + b + 1].end());
            elements.push_back(element);
        }
        std::vector<int> link(nodeEquations[corner]);
        link.insert(link.end(), nodeEquations[tiedBeamNode].begin() + 1, nodeEquations[tiedBeamNode].begin() + 4);
        elements.push_back(link);
    }
};

// A block of nx x ny x nz nodes of three DOFs joined by eight-node bricks,
// its face x = 0 fixed, the nodes numbered in a stride order, and one node's
// DOFs interleaved with another's (their rows must be sorted): the blocks of
// equations and the bricks' equations. Large enough that the pattern's rows,
// groups and blocks go to the threads in several chunks.
struct BrickBlock {
    int n = 0;
    std::vector<std::vector<int>> nodeEquations;
    std::vector<std::vector<int>> bricks;  // nodes
    std::vector<std::vector<int>> elements;  // equations

    BrickBlock(int nx, int ny, int nz) {
        auto node = [&](int i, int j, int k) { return (i * ny + j) * nz + k; };
        const int nodes = nx * ny * nz;
        nodeEquations.assign(static_cast<size_t>(nodes), {});
        const int first = node(nx / 2, 1, 1), second = node(nx / 2 + 1, 2, 2);
        for (int s = 0; s < 5; s++)
            for (int v = s; v < nodes; v += 5) {
                if (v / (ny * nz) == 0) {
                    nodeEquations[v] = {-1, -1, -1};
                } else if (v == first || v == second) {
                    if (!nodeEquations[v].empty()) continue;
                    for (int d = 0; d < 3; d++) {
                        nodeEquations[first].push_back(n++);
                        nodeEquations[second].push_back(n++);
                    }
                } else {
                    for (int d = 0; d < 3; d++) nodeEquations[v].push_back(n++);
                }
            }
        for (int i = 0; i + 1 < nx; i++)
            for (int j = 0; j + 1 < ny; j++)
                for (int k = 0; k + 1 < nz; k++) {
                    std::vector<int> corners, equations;
                    for (int c = 0; c < 8; c++) {
                        const int v = node(i + (c & 1), j + ((c >> 1) & 1), k + ((c >> 2) & 1));
                        corners.push_back(v);
                        equations.insert(equations.end(), nodeEquations[v].begin(), nodeEquations[v].end());
                    }
                    bricks.push_back(corners);
                    elements.push_back(equations);
                }
    }

    // The nodes as blocks, each coupled to the nodes of its bricks.
    EquationBlocks blocks() const {
        const int nodes = static_cast<int>(nodeEquations.size());
        std::vector<std::set<int>> coupled(static_cast<size_t>(nodes));
        for (const auto& corners : bricks)
            for (int a : corners) coupled[a].insert(corners.begin(), corners.end());
        EquationBlocks b;
        for (int v = 0; v < nodes; v++) {
            b.equations.insert(b.equations.end(), nodeEquations[v].begin(), nodeEquations[v].end());
            b.blockStart.push_back(static_cast<int>(b.equations.size()));
            b.neighbours.insert(b.neighbours.end(), coupled[v].begin(), coupled[v].end());
            b.neighbourStart.push_back(static_cast<int>(b.neighbours.size()));
        }
        return b;
    }
};

// Sets the program's thread count for a scope.
struct ThreadCount {
    explicit ThreadCount(int count) : before(parallel::threads()) { parallel::setThreads(count); }
    ~ThreadCount() { parallel::setThreads(before); }
    int before;
};

// A symmetric positive definite element matrix G^T G + I / 10 of random G.
Matrix elementMatrix(int size, std::mt19937& random) {
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    Matrix G(size, size), K(size, size);
    for (int i = 0; i < size; i++)
        for (int j = 0; j < size; j++) G(i, j) = value(random);
    for (int i = 0; i < size; i++)
        for (int j = 0; j < size; j++) {
            double sum = i == j ? 0.1 : 0.0;
            for (int k = 0; k < size; k++) sum += G(k, i) * G(k, j);
            K(i, j) = sum;
        }
    return K;
}

ID equations(const std::vector<int>& list) {
    ID id(static_cast<int>(list.size()));
    for (size_t i = 0; i < list.size(); i++) id(static_cast<int>(i)) = list[i];
    return id;
}

std::unique_ptr<::Graph> couplings(int n, const std::vector<std::vector<int>>& elements) {
    std::set<std::pair<int, int>> edges;
    for (const auto& element : elements)
        for (int a : element)
            for (int b : element)
                if (a >= 0 && b >= 0 && a < b) edges.insert({a, b});
    return equationGraph(n, {edges.begin(), edges.end()});
}

}  // namespace

TEST(GroupedOrdering, FindsEquationsWithTheSameRowsOnAHandMadePattern) {
    // Groups {0, 2} and {3, 4, 5} (not neighbours in the numbering, and the
    // second beside the first), {1} and {6}: group {0, 2} meets {1} and
    // {3, 4, 5}, which meets {6}.
    const Pattern p(7, {{0, 2, 1}, {0, 2, 3, 4, 5}, {3, 4, 5, 6}});
    const Groups groups = findGroups(p.n, p.rowStart.data(), p.columns.data());
    EXPECT_EQ(groups.groupOf, (std::vector<long>{0, 1, 0, 2, 2, 2, 3}));
    EXPECT_EQ(groups.start, (std::vector<long>{0, 2, 3, 6, 7}));
    EXPECT_EQ(groups.members, (std::vector<long>{0, 2, 1, 3, 4, 5, 6}));
    const CompressedGraph graph = compressedGraph(groups, p.rowStart.data(), p.columns.data());
    EXPECT_EQ(graph.weight, (std::vector<long>{2, 1, 3, 1}));
    EXPECT_EQ(graph.start, (std::vector<long>{0, 2, 3, 5, 6}));
    EXPECT_EQ(graph.adjacent, (std::vector<long>{1, 2, 0, 0, 3, 2}));
    EXPECT_EQ(expand(groups, {2, 0, 3, 1}), (std::vector<long>{3, 4, 5, 0, 2, 6, 1}));
    // Rows 0 and 1 hold the same columns without being coupled: a pattern
    // without its diagonal is refused.
    const std::vector<long> rowStart{0, 1, 2, 4}, columns{2, 2, 0, 1};
    Choice choice;
    EXPECT_FALSE(chooseOrdering(3, rowStart.data(), columns.data(), choice));
}

TEST(GroupedOrdering, GroupsOfAMixedModelHoldExactlyTheEquationsWithEqualRows) {
    const MixedModel model;
    const Pattern p(model.n, model.elements);
    const Groups groups = findGroups(p.n, p.rowStart.data(), p.columns.data());
    auto sameRow = [&](long a, long b) {
        return std::equal(p.columns.begin() + p.rowStart[a], p.columns.begin() + p.rowStart[a + 1],
                          p.columns.begin() + p.rowStart[b], p.columns.begin() + p.rowStart[b + 1]);
    };
    for (long a = 0; a < p.n; a++)
        for (long b = 0; b < p.n; b++)
            EXPECT_EQ(groups.groupOf[a] == groups.groupOf[b], sameRow(a, b)) << a << " " << b;
    EXPECT_TRUE(isPermutation(groups.members, p.n));
    // 103 equations: 27 brick nodes hold equations, one group each but the
    // corner, whose tied x is coupled to the beams and its y and z are not;
    // the tied beam node's DOFs 1 to 3 meet the corner through the link and
    // its DOFs 4 and 5 do not; the other three beam nodes are one group each.
    EXPECT_EQ(p.n, 103);
    EXPECT_EQ(groups.count(), 28 + 2 + 3);
}

// A pattern of many rows is compared in blocks on the threads: every count
// finds the groups one thread finds, and they hold exactly the equal rows
// (the block's equations are numbered across its nodes, so a node's rows
// are not all neighbours, and two nodes share their equations).
TEST(GroupedOrdering, GroupsOfManyRowsAreTheSameOnEveryThreadCount) {
    const BrickBlock model(40, 14, 14);
    const Pattern p(model.n, model.elements);
    ASSERT_GT(p.n, 2 * 4096);  // two blocks of rows at least
    std::map<std::vector<long>, long> distinct;
    for (long r = 0; r < p.n; r++)
        distinct.emplace(std::vector<long>(p.columns.begin() + p.rowStart[r], p.columns.begin() + p.rowStart[r + 1]), r);
    Groups one;
    for (const int threads : {1, 2, 4, 8}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        ThreadCount count(threads);
        const Groups groups = findGroups(p.n, p.rowStart.data(), p.columns.data());
        EXPECT_EQ(groups.count(), static_cast<long>(distinct.size()));
        for (long g = 0; g < groups.count(); g++) {
            const long a = groups.members[groups.start[g]];
            for (long k = groups.start[g] + 1; k < groups.start[g + 1]; k++) {
                const long b = groups.members[k];
                ASSERT_TRUE(std::equal(p.columns.begin() + p.rowStart[a], p.columns.begin() + p.rowStart[a + 1],
                                       p.columns.begin() + p.rowStart[b], p.columns.begin() + p.rowStart[b + 1]))
                    << a << " " << b;
            }
        }
        if (threads == 1) {
            one = groups;
            continue;
        }
        EXPECT_EQ(groups.groupOf, one.groupOf);
        EXPECT_EQ(groups.members, one.members);
    }
}

TEST(GroupedOrdering, SymbolicCountsMatchEliminationOnTheExplicitGraph) {
    const MixedModel model;
    struct Case {
        const char* name;
        Pattern pattern;
    };
    const Case cases[] = {
        {"hand-made", Pattern(7, {{0, 2, 1}, {0, 2, 3, 4, 5}, {3, 4, 5, 6}})},
        {"chain", Pattern(6, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}})},
        {"dense block", Pattern(5, {{0, 1, 2, 3, 4}})},
        {"two components and a lone equation", Pattern(7, {{0, 3}, {3, 5}, {1, 4, 6}})},
        {"mixed model", Pattern(model.n, model.elements)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Pattern& p = c.pattern;
        const Groups groups = findGroups(p.n, p.rowStart.data(), p.columns.data());
        const CompressedGraph graph = compressedGraph(groups, p.rowStart.data(), p.columns.data());
        std::vector<long> identity(static_cast<size_t>(graph.vertices()));
        for (long g = 0; g < graph.vertices(); g++) identity[g] = g;
        std::vector<long> reversed(identity.rbegin(), identity.rend()), metis, amd, profile;
        std::vector<std::pair<const char*, std::vector<long>>> orders{{"identity", identity}, {"reversed", reversed}};
        if (metisOrder(graph, metis)) orders.emplace_back("METIS", metis);
        ASSERT_TRUE(amdOrder(graph, amd));
        orders.emplace_back("AMD", amd);
        ASSERT_TRUE(profileOrder(graph, profile));
        orders.emplace_back("profile", profile);
        for (const auto& [name, order] : orders) {
            SCOPED_TRACE(name);
            const Symbolic s = symbolic(graph, order);
            ASSERT_TRUE(isPermutation(s.order, graph.vertices()));
            const std::vector<long> perm = expand(groups, s.order);
            ASSERT_TRUE(isPermutation(perm, p.n));
            const Elimination e = eliminate(p, perm);
            EXPECT_EQ(s.nonzeros, e.nonzeros);
            double work = 0.0;
            for (long c : e.counts) work += static_cast<double>(c) * static_cast<double>(c);
            EXPECT_EQ(s.operations, work);
            // The postorder gives the fill of the order it was made from.
            EXPECT_EQ(s.nonzeros, eliminate(p, expand(groups, order)).nonzeros);
            for (long k = 0; k < graph.vertices(); k++) EXPECT_TRUE(s.parent[k] == -1 || s.parent[k] > k) << k;
        }
        Choice choice;
        ASSERT_TRUE(chooseOrdering(p.n, p.rowStart.data(), p.columns.data(), choice));
        ASSERT_TRUE(isPermutation(choice.permutation, p.n));
        const Elimination e = eliminate(p, choice.permutation);
        EXPECT_EQ(choice.columnCounts, e.counts);
        EXPECT_EQ(choice.parent, e.parent);
        EXPECT_EQ(choice.nonzeros, e.nonzeros);
    }
}

TEST(GroupedOrdering, MixedModelSolvesAsTheDenseSystem) {
    const MixedModel model;
    const int n = model.n;
    std::mt19937 random(7);
    UmfpackGenLinSolver* solver = new UmfpackGenLinSolver();
    UmfpackGenLinSOE soe(*solver);
    ASSERT_EQ(soe.setSize(*couplings(n, model.elements)), 0);
    Matrix dense(n, n);
    for (const auto& element : model.elements) {
        const Matrix k = elementMatrix(static_cast<int>(element.size()), random);
        ASSERT_EQ(soe.addA(k, equations(element), 1.0), 0);
        for (size_t a = 0; a < element.size(); a++)
            for (size_t b = 0; b < element.size(); b++)
                if (element[a] >= 0 && element[b] >= 0)
                    dense(element[a], element[b]) += k(static_cast<int>(a), static_cast<int>(b));
    }
    Vector b(n);
    for (int i = 0; i < n; i++) b(i) = std::sin(0.7 * i + 0.3);
    Vector expected(n);
    ASSERT_EQ(dense.Solve(b, expected), 0);
    ASSERT_EQ(soe.setB(b, 1.0), 0);
    testing::internal::CaptureStdout();
    ASSERT_EQ(soe.solve(), 0);
    testing::internal::GetCapturedStdout();
    const SparseFactorisation& f = solver->getFactorisation();
    EXPECT_EQ(f.method(), SparseFactorisation::Method::Cholesky);
    // The nonzeros of L found by eliminating the chosen order on the graph.
    const Pattern p(n, model.elements);
    Choice choice;
    ASSERT_TRUE(chooseOrdering(p.n, p.rowStart.data(), p.columns.data(), choice));
    EXPECT_EQ(f.factorNonzeros(), eliminate(p, choice.permutation).nonzeros);
    EXPECT_NE(f.describe().find(methodName(choice.method)), std::string::npos);
    double largest = 0.0;
    for (int i = 0; i < n; i++) largest = std::max(largest, std::fabs(expected(i)));
    for (int i = 0; i < n; i++) EXPECT_NEAR(soe.getX()(i), expected(i), 1e-10 * largest) << "equation " << i;
}

namespace {

// The graph with its vertices numbered anew: vertex v becomes label[v].
CompressedGraph relabelled(const CompressedGraph& graph, const std::vector<long>& label) {
    const long nv = graph.vertices();
    std::vector<long> was(static_cast<size_t>(nv));
    for (long v = 0; v < nv; v++) was[label[v]] = v;
    CompressedGraph g;
    g.start.push_back(0);
    for (long u = 0; u < nv; u++) {
        const long v = was[u];
        for (long p = graph.start[v]; p < graph.start[v + 1]; p++) g.adjacent.push_back(label[graph.adjacent[p]]);
        g.start.push_back(static_cast<long>(g.adjacent.size()));
        g.weight.push_back(graph.weight[v]);
    }
    return g;
}

long bandwidth(const CompressedGraph& graph, const std::vector<long>& order) {
    std::vector<long> position(order.size());
    for (size_t k = 0; k < order.size(); k++) position[order[k]] = static_cast<long>(k);
    long width = 0;
    for (long v = 0; v < graph.vertices(); v++)
        for (long p = graph.start[v]; p < graph.start[v + 1]; p++)
            width = std::max(width, std::labs(position[v] - position[graph.adjacent[p]]));
    return width;
}

}  // namespace

// The profile ordering of a slender bar of bricks (4 x 4 nodes across)
// keeps every coupling within two cross-sections of the order, alike
// however the nodes are numbered: it starts from the bar's far end as a
// whole, so its breadth-first levels are the bar's cross-sections.
TEST(GroupedOrdering, ProfileOrderingFollowsASlenderMeshWhateverItsNumbering) {
    const BrickBlock model(61, 4, 4);
    const Pattern p(model.n, model.elements);
    const Groups groups = findGroups(p.n, p.rowStart.data(), p.columns.data());
    const CompressedGraph graph = compressedGraph(groups, p.rowStart.data(), p.columns.data());
    ASSERT_EQ(graph.vertices(), 60 * 16);
    std::vector<long> label(static_cast<size_t>(graph.vertices()));
    std::iota(label.begin(), label.end(), 0L);
    std::mt19937 random(3);
    long first = -1;
    for (int shuffle = 0; shuffle < 3; shuffle++) {
        SCOPED_TRACE("numbering " + std::to_string(shuffle));
        const CompressedGraph g = relabelled(graph, label);
        std::vector<long> order;
        ASSERT_TRUE(profileOrder(g, order));
        ASSERT_TRUE(isPermutation(order, g.vertices()));
        const long width = bandwidth(g, order);
        EXPECT_LT(width, 2 * 16);
        if (first < 0) first = width;
        EXPECT_EQ(width, first);
        std::shuffle(label.begin(), label.end(), random);
    }
}

// On one thread a slender bar takes the profile ordering: its L holds about
// the nonzeros of nested dissection's for less work, and the system solves.
// A cube keeps nested dissection. On two threads the bar takes the ordering
// of one thread where its factorisation is below the work that threads
// share (it then runs on one thread), and nested dissection where threads
// share it.
TEST(GroupedOrdering, OneThreadOrdersASlenderBarByItsProfile) {
    const BrickBlock bar(61, 4, 4), cube(9, 9, 9);
    constexpr double never = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        const BrickBlock& model;
        int threads;
        double threadsFrom;
        bool profile;
    };
    const Case cases[] = {{"bar, 1 thread", bar, 1, 0.0, true},
                          {"bar, 2 threads, factorised on one", bar, 2, never, true},
                          {"bar, 2 threads, shared", bar, 2, 0.0, false},
                          {"cube, 1 thread", cube, 1, 0.0, false},
                          {"cube, 2 threads, factorised on one", cube, 2, never, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Pattern p(c.model.n, c.model.elements);
        Choice one;
        {
            ThreadCount count(1);
            ASSERT_TRUE(chooseOrdering(p.n, p.rowStart.data(), p.columns.data(), one));
        }
        ThreadCount count(c.threads);
        Choice choice;
        ASSERT_TRUE(chooseOrdering(p.n, p.rowStart.data(), p.columns.data(), choice, c.threadsFrom));
        EXPECT_EQ(choice.method == Method::Profile, c.profile) << methodName(choice.method);
        if (c.threads == 1 || c.threadsFrom > 0.0) {
            // The ordering of one thread, whatever the thread count.
            EXPECT_EQ(choice.method, one.method);
            EXPECT_EQ(choice.permutation, one.permutation);
            EXPECT_EQ(choice.columnCounts, one.columnCounts);
        }
        if (!c.profile) continue;
        const Groups groups = findGroups(p.n, p.rowStart.data(), p.columns.data());
        const CompressedGraph graph = compressedGraph(groups, p.rowStart.data(), p.columns.data());
        std::vector<long> metis;
        ASSERT_TRUE(metisOrder(graph, metis));
        const Symbolic dissected = symbolic(graph, metis);
        EXPECT_LE(choice.nonzeros, kNonzerosTolerance * dissected.nonzeros);
        double work = 0.0;
        for (long k : choice.columnCounts) work += static_cast<double>(k) * static_cast<double>(k);
        EXPECT_LT(work, dissected.operations);
        EXPECT_EQ(choice.nonzeros, eliminate(p, choice.permutation).nonzeros);

        std::mt19937 random(11);
        UmfpackGenLinSolver* solver = new UmfpackGenLinSolver();
        UmfpackGenLinSOE soe(*solver);
        const int n = c.model.n;
        ASSERT_EQ(soe.setSize(*couplings(n, c.model.elements)), 0);
        std::vector<Matrix> k;
        for (const auto& element : c.model.elements) {
            k.push_back(elementMatrix(static_cast<int>(element.size()), random));
            ASSERT_EQ(soe.addA(k.back(), equations(element), 1.0), 0);
        }
        Vector b(n);
        for (int i = 0; i < n; i++) b(i) = std::sin(0.7 * i + 0.3);
        ASSERT_EQ(soe.setB(b, 1.0), 0);
        testing::internal::CaptureStdout();
        ASSERT_EQ(soe.solve(), 0);
        testing::internal::GetCapturedStdout();
        EXPECT_NE(solver->getFactorisation().describe().find("reverse Cuthill-McKee"), std::string::npos);
        // The residual of the solution, element by element.
        std::vector<double> r(static_cast<size_t>(n));
        for (int i = 0; i < n; i++) r[i] = -b(i);
        for (size_t e = 0; e < c.model.elements.size(); e++) {
            const auto& element = c.model.elements[e];
            for (size_t a = 0; a < element.size(); a++) {
                if (element[a] < 0) continue;
                for (size_t q = 0; q < element.size(); q++)
                    if (element[q] >= 0)
                        r[element[a]] += k[e](static_cast<int>(a), static_cast<int>(q)) * soe.getX()(element[q]);
            }
        }
        double worst = 0.0;
        for (double v : r) worst = std::max(worst, std::fabs(v));
        EXPECT_LE(worst, 1e-10);
    }
}

TEST(GroupedOrdering, SingularSystemNamesAnEquationOfTheMechanism) {
    // The mixed model with a floating part added: a chain of springs between
    // equations scattered over the numbering, held by nothing else (a rigid
    // body motion). The factorisation fails and names one of them. These
    // springs leave the last pivot of the chain at round-off size, above
    // zero: the Cholesky factorisation (equations permuted) finds it.
    const MixedModel model;
    struct Case {
        const char* name;
        std::vector<int> floating;
        std::vector<double> springs;
    };
    const int n0 = model.n;
    const Case cases[] = {
        {"two equations in front", {0, 1}, {0.3}},
        {"three scattered", {3, n0 / 2, n0 + 2}, {0.1, 0.3}},
        {"four at the end", {n0, n0 + 1, n0 + 2, n0 + 3}, {1.0 / 7.0, 0.3, 1.0 / 11.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Renumber: the floating equations take the listed numbers, the
        // model's equations the rest, in order.
        const int n = n0 + static_cast<int>(c.floating.size());
        std::vector<int> isFloating(static_cast<size_t>(n), 0);
        const std::vector<int>& floating = c.floating;
        for (int f : floating) isFloating[f] = 1;
        std::vector<int> modelEquation;
        for (int e = 0; e < n; e++)
            if (!isFloating[e]) modelEquation.push_back(e);
        std::vector<std::vector<int>> elements;
        for (const auto& element : model.elements) {
            std::vector<int> renumbered;
            for (int e : element) renumbered.push_back(e < 0 ? e : modelEquation[e]);
            elements.push_back(renumbered);
        }
        for (size_t s = 0; s + 1 < floating.size(); s++) elements.push_back({floating[s], floating[s + 1]});
        std::mt19937 random(11);
        UmfpackGenLinSolver* solver = new UmfpackGenLinSolver();
        UmfpackGenLinSOE soe(*solver);
        ASSERT_EQ(soe.setSize(*couplings(n, elements)), 0);
        for (size_t e = 0; e < model.elements.size(); e++)
            ASSERT_EQ(soe.addA(elementMatrix(static_cast<int>(elements[e].size()), random), equations(elements[e])),
                      0);
        for (size_t s = 0; s + 1 < floating.size(); s++) {
            const double k = c.springs[s];
            ASSERT_EQ(soe.addA(mat(2, 2, {k, -k, -k, k}), equations(elements[model.elements.size() + s])), 0);
        }
        ASSERT_EQ(soe.setB(Vector(n), 1.0), 0);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_LT(soe.solve(), 0);
        testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        const int singular = soe.getSingularEquation();
        ASSERT_GE(singular, 0) << err;
        EXPECT_TRUE(isFloating[singular]) << "named " << singular << "\n" << err;
        // The solver says nothing: the analysis names the equation by its
        // node and DOF, once.
        EXPECT_EQ(err, "");
    }
}

// The pattern of a block of bricks in the factor order, made on 1 to 8
// threads from the blocks of equations and from the graph: its rows are those
// of the couplings (storage row k the storage indices j >= k of its
// equation's row, ascending), its ordering, elimination tree and column
// counts those of eliminating the equations one by one, and all of it the
// same at every thread count.
// The pattern in the factor order holds each storage row's columns of the
// upper triangle, and the choice's tree and counts are those of eliminating
// it, on every thread count. Where threads share the factorisation (its
// work reaches SparseFactorisation::threadsFromWork()), from two threads on
// the order is the same, from the blocks or from the graph; on one thread it
// may be another method's (the one of least work), and is the same where
// the method is. Where the factorisation runs on one thread whatever the
// count, the order is that of one thread on every count.
TEST(GroupedOrdering, PatternInTheFactorOrderIsTheSameOnEveryThreadCountFromTwoOrFromOne) {
    const BrickBlock model(9, 5, 5);
    ASSERT_EQ(model.n, 8 * 5 * 5 * 3);
    const Pattern p(model.n, model.elements);
    const EquationBlocks blocks = model.blocks();
    const auto graph = couplings(model.n, model.elements);
    struct Made {
        std::vector<long> storage, rowStart;
        std::vector<int> columns;
        Choice choice;
    };
    auto make = [&](int threads, bool fromBlocks) {
        ThreadCount count(threads);
        SparsePattern pattern;
        const int built = fromBlocks ? pattern.build(model.n, blocks, "test", SparsePattern::Order::Factor)
                                     : pattern.build(*graph, "test", SparsePattern::Order::Factor);
        EXPECT_EQ(built, 0);
        Made m;
        m.storage.assign(pattern.storageOrder(), pattern.storageOrder() + pattern.size());
        m.rowStart.assign(pattern.rowStarts(), pattern.rowStarts() + pattern.size() + 1);
        m.columns.assign(pattern.columnIndices(), pattern.columnIndices() + pattern.triangleEntries());
        EXPECT_NE(pattern.factorOrder(), nullptr);
        if (pattern.factorOrder() != nullptr) m.choice = *pattern.factorOrder();
        return m;
    };
    auto check = [&](const Made& m) {
        ASSERT_TRUE(isPermutation(m.storage, p.n));
        std::vector<long> position(static_cast<size_t>(p.n));
        for (long k = 0; k < p.n; k++) position[m.storage[k]] = k;
        for (long k = 0; k < p.n; k++) {
            const long e = m.storage[k];
            std::set<int> expected;
            for (long q = p.rowStart[e]; q < p.rowStart[e + 1]; q++)
                if (position[p.columns[q]] >= k) expected.insert(static_cast<int>(position[p.columns[q]]));
            const std::vector<int> row(m.columns.begin() + m.rowStart[k], m.columns.begin() + m.rowStart[k + 1]);
            ASSERT_EQ(row, std::vector<int>(expected.begin(), expected.end())) << "storage row " << k;
        }
        const Elimination e = eliminate(p, m.storage);
        EXPECT_EQ(m.choice.parent, e.parent);
        EXPECT_EQ(m.choice.columnCounts, e.counts);
        EXPECT_EQ(m.choice.nonzeros, e.nonzeros);
    };
    // The limits put back whatever happens.
    struct Limits {
        double subtrees = SparseFactorisation::subtreeWorkLimit, blas = parallel::blasWorkLimit;
        ~Limits() {
            SparseFactorisation::subtreeWorkLimit = subtrees;
            parallel::blasWorkLimit = blas;
        }
    } before;
    for (const bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "shared among threads" : "factorised on one thread");
        const double limit = shared ? 0.0 : std::numeric_limits<double>::infinity();
        SparseFactorisation::subtreeWorkLimit = limit;
        parallel::blasWorkLimit = limit;
        const int first = shared ? 2 : 1;
        const Made reference = make(first, true);
        {
            SCOPED_TRACE(std::to_string(first) + " threads");
            check(reference);
        }
        if (shared) {
            EXPECT_NE(reference.choice.method, Method::Profile);
        }
        for (const bool fromBlocks : {true, false}) {
            if (shared) {
                SCOPED_TRACE(std::string(fromBlocks ? "from blocks, " : "from the graph, ") + "1 thread");
                const Made m = make(1, fromBlocks);
                check(m);
                if (m.choice.method == reference.choice.method) {
                    EXPECT_EQ(m.storage, reference.storage);
                }
            }
            for (const int threads : {1, 2, 3, 8}) {
                if (threads < first) continue;
                SCOPED_TRACE(std::string(fromBlocks ? "from blocks, " : "from the graph, ") + std::to_string(threads) +
                             " threads");
                const Made m = make(threads, fromBlocks);
                EXPECT_EQ(m.storage, reference.storage);
                EXPECT_EQ(m.rowStart, reference.rowStart);
                EXPECT_EQ(m.columns, reference.columns);
                EXPECT_EQ(m.choice.parent, reference.choice.parent);
                EXPECT_EQ(m.choice.columnCounts, reference.choice.columnCounts);
                EXPECT_EQ(m.choice.method, reference.choice.method);
                EXPECT_EQ(m.choice.nonzeros, reference.choice.nonzeros);
            }
        }
    }
}

namespace {
void noteSignal(int) {}
}  // namespace

// Orderings made on several threads of their own at once (the program's
// loops on one thread, as they are called from one thread) are those of one
// made alone, and the handlers of SIGTERM and SIGABRT are the program's again
// afterwards: the calls of METIS, which draw from one random generator and
// put handlers of their own in place while they run, take turns.
TEST(GroupedOrdering, OrderingsMadeAtOnceAreThoseMadeAlone) {
    const BrickBlock model(14, 7, 7);
    const Pattern p(model.n, model.elements);
    Choice alone;
    ASSERT_TRUE(chooseOrdering(p.n, p.rowStart.data(), p.columns.data(), alone));
    struct sigaction mine{}, before[2]{};
    mine.sa_handler = noteSignal;
    sigemptyset(&mine.sa_mask);
    const int signals[2] = {SIGTERM, SIGABRT};
    for (int s = 0; s < 2; s++) ASSERT_EQ(sigaction(signals[s], &mine, &before[s]), 0);
    ThreadCount count(1);
    constexpr int callers = 6;
    for (int round = 0; round < 3; round++) {
        std::vector<Choice> choices(callers);
        std::vector<char> made(callers, 0);
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (int c = 0; c < callers; c++)
            threads.emplace_back([&, c] {
                ready++;
                while (ready.load() < callers) {
                }
                made[c] = chooseOrdering(p.n, p.rowStart.data(), p.columns.data(), choices[c]);
            });
        for (std::thread& t : threads) t.join();
        for (int c = 0; c < callers; c++) {
            SCOPED_TRACE("round " + std::to_string(round) + ", caller " + std::to_string(c));
            ASSERT_TRUE(made[c]);
            EXPECT_EQ(choices[c].permutation, alone.permutation);
            EXPECT_EQ(choices[c].method, alone.method);
            EXPECT_EQ(choices[c].nonzeros, alone.nonzeros);
        }
        for (int s = 0; s < 2; s++) {
            struct sigaction now{};
            ASSERT_EQ(sigaction(signals[s], nullptr, &now), 0);
            EXPECT_EQ(now.sa_handler, &noteSignal) << "signal " << signals[s];
        }
    }
    for (int s = 0; s < 2; s++) sigaction(signals[s], &before[s], nullptr);
}

namespace {

// Sets the size from which METIS orders a graph in pieces for a scope.
struct DissectionFrom {
    explicit DissectionFrom(long vertices) : before(dissectionVertexLimit) { dissectionVertexLimit = vertices; }
    ~DissectionFrom() { dissectionVertexLimit = before; }
    long before;
};

// The compressed graph of a block of bricks, with `lone` vertices of no
// edges after its nodes (free DOFs that nothing couples).
CompressedGraph blockGraph(const BrickBlock& model, int lone) {
    std::vector<std::vector<int>> cliques = model.elements;
    const Pattern p(model.n + lone, cliques);
    const Groups groups = findGroups(p.n, p.rowStart.data(), p.columns.data());
    return compressedGraph(groups, p.rowStart.data(), p.columns.data());
}

}  // namespace

// A graph at or above the size limit is ordered in pieces: the result is a
// permutation that fills L about as little as one nested dissection of the
// whole graph, made by worker processes on more than one thread and in this
// process on one, and the same on every thread count. Pieces without edges
// (the lone vertices) keep their order.
TEST(GroupedOrdering, LargeGraphsAreOrderedInPiecesAlikeOnEveryThreadCount) {
    const BrickBlock model(24, 9, 9);
    for (const int lone : {0, 5}) {
        SCOPED_TRACE(std::to_string(lone) + " lone vertices");
        const CompressedGraph graph = blockGraph(model, lone);
        ASSERT_GT(graph.vertices(), 1500);
        std::vector<long> whole;
        {
            ThreadCount count(1);
            ASSERT_TRUE(metisOrder(graph, whole));
        }
        const DissectionFrom from(1000);
        std::vector<long> one;
        const long workersBefore = metis_calls::workersStarted();
        {
            ThreadCount count(1);
            ASSERT_TRUE(metisOrder(graph, one));
        }
        EXPECT_EQ(metis_calls::workersStarted(), workersBefore) << "one thread calls METIS in this process";
        ASSERT_TRUE(isPermutation(one, graph.vertices()));
        EXPECT_NE(one, whole);
        const double fill = symbolic(graph, one).nonzeros, wholeFill = symbolic(graph, whole).nonzeros;
        EXPECT_LT(fill, 1.05 * wholeFill);
        EXPECT_GT(fill, 0.95 * wholeFill);
        for (const int threads : {2, 4, 8}) {
            SCOPED_TRACE(std::to_string(threads) + " threads");
            ThreadCount count(threads);
            const long before = metis_calls::workersStarted();
            std::vector<long> order;
            ASSERT_TRUE(metisOrder(graph, order));
            EXPECT_EQ(order, one);
            // One separator, then two, four, and eight last pieces.
            EXPECT_EQ(metis_calls::workersStarted() - before, 15);
        }
    }
}

// Each call of a list is that of the call made alone in this process, in
// workers at once as in this process one after another.
TEST(GroupedOrdering, MetisCallsInWorkersAreThoseMadeHere) {
    std::vector<metis_calls::Graph> graphs;
    for (const auto& [nx, ny, nz] : {std::tuple{6, 4, 4}, std::tuple{9, 3, 5}, std::tuple{5, 5, 5}}) {
        const CompressedGraph g = blockGraph(BrickBlock(nx, ny, nz), 0);
        metis_calls::Graph m;
        m.start.assign(g.start.begin(), g.start.end());
        m.adjacent.assign(g.adjacent.begin(), g.adjacent.end());
        m.weight.assign(g.weight.begin(), g.weight.end());
        graphs.push_back(m);
    }
    std::vector<const metis_calls::Graph*> list;
    for (const auto& g : graphs) list.push_back(&g);
    for (const auto call : {metis_calls::Call::Separator, metis_calls::Call::NestedDissection}) {
        std::vector<std::vector<idx_t>> here, there;
        ASSERT_TRUE(metis_calls::run(call, list, here, 1));
        ASSERT_TRUE(metis_calls::run(call, list, there, 2));
        EXPECT_EQ(there, here);
        for (std::size_t i = 0; i < graphs.size(); i++) {
            std::vector<idx_t> alone;
            ASSERT_TRUE(metis_calls::runHere(call, graphs[i], alone));
            EXPECT_EQ(here[i], alone);
        }
    }
}

// Calls in workers are handed over as they end, not as they were added: a
// call on a small graph added after one on a large graph ends first, and a
// call added between two results is made too. Each result is that of the
// call made alone in this process.
TEST(GroupedOrdering, MetisCallsAreHandedOverAsTheyEnd) {
    auto toMetis = [](const CompressedGraph& g) {
        metis_calls::Graph m;
        m.start.assign(g.start.begin(), g.start.end());
        m.adjacent.assign(g.adjacent.begin(), g.adjacent.end());
        m.weight.assign(g.weight.begin(), g.weight.end());
        return m;
    };
    const metis_calls::Graph large = toMetis(blockGraph(BrickBlock(40, 30, 30), 0));
    const metis_calls::Graph small = toMetis(blockGraph(BrickBlock(4, 3, 3), 0));
    const metis_calls::Graph later = toMetis(blockGraph(BrickBlock(5, 4, 3), 0));
    const auto call = metis_calls::Call::NestedDissection;
    std::vector<idx_t> alone[3];
    ASSERT_TRUE(metis_calls::runHere(call, large, alone[0]));
    ASSERT_TRUE(metis_calls::runHere(call, small, alone[1]));
    ASSERT_TRUE(metis_calls::runHere(call, later, alone[2]));

    metis_calls::Calls calls(2);
    EXPECT_EQ(calls.add(call, large), 0);
    EXPECT_EQ(calls.add(call, small), 1);
    std::vector<int> ended;
    int id = -1;
    bool made = false;
    std::vector<idx_t> result;
    while (calls.next(id, result, made)) {
        ASSERT_TRUE(made);
        ASSERT_GE(id, 0);
        ASSERT_LT(id, 3);
        EXPECT_EQ(result, alone[id]) << "call " << id;
        if (ended.empty()) {
            EXPECT_EQ(calls.add(call, later), 2);
        }
        ended.push_back(id);
    }
    ASSERT_EQ(ended.size(), 3u);
    EXPECT_EQ(ended.front(), 1) << "the small graph's call ends first";
    EXPECT_EQ(ended.back(), 0) << "the large graph's call ends last";
}

// A call whose worker makes none (a program that ends at once, or one that
// cannot be started) is made in this process, with the same result.
TEST(GroupedOrdering, ACallNoWorkerMakesIsMadeHere) {
    const CompressedGraph g = blockGraph(BrickBlock(8, 4, 4), 0);
    metis_calls::Graph graph;
    graph.start.assign(g.start.begin(), g.start.end());
    graph.adjacent.assign(g.adjacent.begin(), g.adjacent.end());
    graph.weight.assign(g.weight.begin(), g.weight.end());
    std::vector<idx_t> alone;
    ASSERT_TRUE(metis_calls::runHere(metis_calls::Call::NestedDissection, graph, alone));
    const std::string before = metis_calls::workerProgram;
    for (const char* program : {"/bin/false", "/no/such/program"}) {
        SCOPED_TRACE(program);
        metis_calls::workerProgram = program;
        std::vector<std::vector<idx_t>> results;
        EXPECT_TRUE(metis_calls::run(metis_calls::Call::NestedDissection, {&graph, &graph}, results, 2));
        ASSERT_EQ(results.size(), 2u);
        EXPECT_EQ(results[0], alone);
        EXPECT_EQ(results[1], alone);
    }
    metis_calls::workerProgram = before;
}

// A worker keeps none of the caller's descriptors beside its call's memory: a
// result file the caller holds open (and locked) is not held by a worker
// that is still starting or ending after the caller ended.
TEST(GroupedOrdering, AWorkerKeepsNoneOfTheCallersDescriptors) {
    const auto dir = std::filesystem::temp_directory_path() / ("vesk_worker_fds_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const int kept = ::open((dir / "held").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(kept, 4);
    const std::string fd = std::to_string(kept);
    const auto program = dir / "worker";
    {
        std::ofstream script(program);
        script << "#!/bin/sh\nif [ -e /proc/$$/fd/" << fd << " ]; then echo held; else echo free; fi > '"
               << (dir / "seen").string() << "'\n";
    }
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    const CompressedGraph g = blockGraph(BrickBlock(4, 4, 4), 0);
    metis_calls::Graph graph;
    graph.start.assign(g.start.begin(), g.start.end());
    graph.adjacent.assign(g.adjacent.begin(), g.adjacent.end());
    graph.weight.assign(g.weight.begin(), g.weight.end());
    const std::string before = metis_calls::workerProgram;
    metis_calls::workerProgram = program.string();
    std::vector<std::vector<idx_t>> results;
    // The call is made here once the worker ended without it.
    EXPECT_TRUE(metis_calls::run(metis_calls::Call::NestedDissection, {&graph, &graph}, results, 2));
    metis_calls::workerProgram = before;
    ::close(kept);
    std::ifstream in(dir / "seen");
    std::string seen;
    in >> seen;
    EXPECT_EQ(seen, "free") << "descriptor " << fd;
    std::filesystem::remove_all(dir);
}

// A program started with the workers' variable but no caller's memory behind
// it (the variable left in an environment by hand) runs as itself: here the
// test program, asked to run no test, ends normally.
TEST(GroupedOrdering, AProgramWithTheWorkersVariableByHandRunsAsItself) {
    const std::string values[] = {std::to_string(static_cast<long>(getpid())), "1", "x"};
    for (const std::string& value : values) {
        SCOPED_TRACE("VESK_METIS_WORKER=" + value);
        std::vector<std::string> environment{"VESK_METIS_WORKER=" + value};
        std::vector<char*> variables;
        for (auto& v : environment) variables.push_back(v.data());
        variables.push_back(nullptr);
        char name[] = "test", filter[] = "--gtest_filter=NoSuchTest";
        char* arguments[] = {name, filter, nullptr};
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        pid_t child = -1;
        ASSERT_EQ(posix_spawn(&child, "/proc/self/exe", &quiet, nullptr, arguments, variables.data()), 0);
        posix_spawn_file_actions_destroy(&quiet);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}


// The workers use no OpenMP: none of the OpenMP runtime's settings reaches
// them (each worker's runtime would warn of what it cannot take, once per
// worker), beside the one thread they are given; the user's other settings
// do, with names that only begin alike.
TEST(GroupedOrdering, WorkersGetNoneOfTheOpenMPRuntimesSettings) {
    struct Setting {
        const char* name;
        const char* value;
        const char* worker;  // what the worker gets, null: nothing
    };
    const Setting settings[] = {{"OMP_NUM_THREADS", "abc", "1"},
                                {"OPENBLAS_NUM_THREADS", "8", "1"},
                                {"OMP_PROC_BIND", "sideways", nullptr},
                                {"OMP_THREAD_LIMIT", "abc", nullptr},
                                {"OMP_DYNAMIC", "maybe", nullptr},
                                {"KMP_ALL_THREADS", "2", nullptr},
                                {"KMP_DEVICE_THREAD_LIMIT", "3", nullptr},
                                {"GOMP_SPINCOUNT", "1", nullptr},
                                {"OMPI_MCA_x", "1", "1"},
                                {"XOMP_Y", "2", "2"},
                                {"VESK_TEST_KMP_", "3", "3"}};
    std::vector<std::pair<std::string, std::optional<std::string>>> before;
    for (const Setting& s : settings) {
        const char* was = std::getenv(s.name);
        before.emplace_back(s.name, was != nullptr ? std::optional<std::string>(was) : std::nullopt);
        setenv(s.name, s.value, 1);
    }
    const std::vector<std::string> environment = metis_calls::workerEnvironment();
    for (const Setting& s : settings) {
        const std::string prefix = std::string(s.name) + "=";
        std::vector<std::string> got;
        for (const std::string& v : environment)
            if (v.rfind(prefix, 0) == 0) got.push_back(v.substr(prefix.size()));
        if (s.worker == nullptr)
            EXPECT_TRUE(got.empty()) << s.name << " reached the worker";
        else
            EXPECT_EQ(got, std::vector<std::string>{s.worker}) << s.name;
    }
    for (const std::string& v : environment)
        for (const char* runtime : {"OMP_", "KMP_", "GOMP_"})
            if (v.rfind(runtime, 0) == 0) {
                EXPECT_EQ(v, "OMP_NUM_THREADS=1");
            }
    for (const auto& [name, value] : before)
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
}

namespace {

// The program's handler of SIGTERM as a test sees it: how many came and
// the process that sent the last.
volatile std::sig_atomic_t termsNoted = 0;
volatile pid_t termSender = 0;
void noteTerm(int, siginfo_t* info, void*) {
    termsNoted = termsNoted + 1;
    termSender = info->si_pid;
}

// A handler of its own that a library puts in place for SIGTERM while it
// runs, as METIS does: what it catches the program never sees.
volatile std::sig_atomic_t caughtByLibrary = 0;
void libraryCatches(int) { caughtByLibrary = caughtByLibrary + 1; }

// A process that sends this one SIGTERM after `delay` seconds and ends.
pid_t terminateLater(double delay) {
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        const timespec wait{static_cast<time_t>(delay), static_cast<long>((delay - std::floor(delay)) * 1e9)};
        nanosleep(&wait, nullptr);
        kill(parent, SIGTERM);
        _exit(0);
    }
    return child;
}

pid_t librarySender = 0;
// Inside the call: a library's handler in place, and a SIGTERM from another
// process that has been sent by the time the library's handler goes.
void signalUnderALibraryHandler() {
    struct sigaction library{}, before{};
    library.sa_handler = libraryCatches;
    sigemptyset(&library.sa_mask);
    sigaction(SIGTERM, &library, &before);
    librarySender = terminateLater(0.0);
    int status = 0;
    waitpid(librarySender, &status, 0);
    sigaction(SIGTERM, &before, nullptr);
}

metis_calls::Graph metisGraph(const BrickBlock& model) {
    const CompressedGraph g = blockGraph(model, 0);
    metis_calls::Graph m;
    m.start.assign(g.start.begin(), g.start.end());
    m.adjacent.assign(g.adjacent.begin(), g.adjacent.end());
    m.weight.assign(g.weight.begin(), g.weight.end());
    return m;
}

// The program's handler for SIGTERM in place for a scope.
struct NotingTerm {
    struct sigaction before{};
    NotingTerm() {
        termsNoted = 0;
        termSender = 0;
        struct sigaction mine{};
        mine.sa_sigaction = noteTerm;
        mine.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&mine.sa_mask);
        sigaction(SIGTERM, &mine, &before);
    }
    ~NotingTerm() { sigaction(SIGTERM, &before, nullptr); }
};

// The number of threads of this process.
int threadsOfProcess() {
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks))
            if (entry->d_name[0] != '.') ++count;
        closedir(tasks);
    }
    return count;
}

// In a copy of this process whose thread runs alone (a death test's child;
// it ends with status 2 otherwise): METIS orders `graph` here with `during`
// run inside the call and the program's handler of SIGTERM noting what
// comes, also for `afterMicroseconds` past the call. Whether the call was
// made, in the order `alone` holds.
bool orderedHereAlone(void (*during)(), const metis_calls::Graph& graph, const std::vector<idx_t>& alone,
                      useconds_t afterMicroseconds = 0) {
    if (threadsOfProcess() != 1) {
        std::fprintf(stderr, "the copy runs %d threads\n", threadsOfProcess());
        std::_Exit(2);
    }
    NotingTerm noting;
    metis_calls::duringCallHere = during;
    std::vector<idx_t> result;
    const bool made = metis_calls::runHere(metis_calls::Call::NestedDissection, graph, result);
    metis_calls::duringCallHere = nullptr;
    if (afterMicroseconds > 0) usleep(afterMicroseconds);
    return made && result == alone;
}

}  // namespace

// A SIGTERM that comes while METIS orders a graph in this process meets the
// handler METIS puts in place for the call. The process's only thread holds
// it back for the call: the call is made (the ordering is METIS's, not the
// failure that sends the analysis to another ordering) and the program's
// handler, not the library's, gets the signal, from the process that sent
// it. In a process of its own (a copy of this one with this thread alone).
TEST(GroupedOrdering, ASigtermDuringAnOrderingHereReachesTheProgramNotTheLibrary) {
    const metis_calls::Graph graph = metisGraph(BrickBlock(12, 8, 8));
    std::vector<idx_t> alone;
    ASSERT_TRUE(metis_calls::runHere(metis_calls::Call::NestedDissection, graph, alone));
    auto check = [&] {
        const bool ordered = orderedHereAlone(signalUnderALibraryHandler, graph, alone);
        std::fprintf(stderr, "made in the same order %d, caught by the library %d, noted %d, from the sender %d\n",
                     ordered, static_cast<int>(caughtByLibrary), static_cast<int>(termsNoted),
                     termSender == librarySender);
        const bool sound = ordered && caughtByLibrary == 0 && termsNoted == 1 && termSender == librarySender;
        std::_Exit(sound ? 0 : 1);
    };
    EXPECT_EXIT(check(), ::testing::ExitedWithCode(0), "");
}

namespace {

// Inside the call: two requests from two processes, the second once the
// first was noted, each waited for (5 s at most) while the call is still
// under way, then a SIGTERM raised at this thread, as METIS raises its own.
int notedInsideAfterFirst = 0, notedInsideAfterSecond = 0;
pid_t firstSender = 0, secondSender = 0, firstNotedFrom = 0, secondNotedFrom = 0;
void twoRequestsInside() {
    auto sendAndWait = [](pid_t& sender, int count) {
        sender = terminateLater(0.0);
        int status = 0;
        waitpid(sender, &status, 0);
        for (int k = 0; k < 5000 && termsNoted < count; k++) usleep(1000);
    };
    sendAndWait(firstSender, 1);
    notedInsideAfterFirst = termsNoted;
    firstNotedFrom = termSender;
    sendAndWait(secondSender, 2);
    notedInsideAfterSecond = termsNoted;
    secondNotedFrom = termSender;
    raise(SIGTERM);
}

}  // namespace

// Requests to stop that come while METIS orders a graph in this process
// (every thread holding SIGTERM back) reach the program's handler as they
// come, not once the call returns: the bound on a call that cannot be
// interrupted counts from the request, and a second request from another
// process is one more, not merged into the first while both wait. METIS's
// own SIGTERM, raised at the calling thread, never reaches the program. In
// a process of its own (a copy of this one with this thread alone).
TEST(GroupedOrdering, ASigtermsDuringAnOrderingReachTheProgramAsTheyCome) {
    const metis_calls::Graph graph = metisGraph(BrickBlock(12, 8, 8));
    std::vector<idx_t> alone;
    ASSERT_TRUE(metis_calls::runHere(metis_calls::Call::NestedDissection, graph, alone));
    auto check = [&] {
        // Nothing more comes after the call.
        const bool ordered = orderedHereAlone(twoRequestsInside, graph, alone, 100000);
        std::fprintf(stderr,
                     "made in the same order %d, noted inside %d then %d, from the senders %d %d, noted in all %d, "
                     "threads after %d\n",
                     ordered, notedInsideAfterFirst, notedInsideAfterSecond, firstNotedFrom == firstSender,
                     secondNotedFrom == secondSender, static_cast<int>(termsNoted), threadsOfProcess());
        const bool sound = ordered && notedInsideAfterFirst == 1 && notedInsideAfterSecond == 2 &&
                           firstNotedFrom == firstSender && secondNotedFrom == secondSender && termsNoted == 2 &&
                           threadsOfProcess() == 1;
        std::_Exit(sound ? 0 : 1);
    };
    EXPECT_EXIT(check(), ::testing::ExitedWithCode(0), "");
}

// The same with METIS's own handler and a real signal sent while a large
// graph is ordered, half-way through the time the call takes: the order is
// that of the call without a signal, and the program's handler notes the
// request once, from its sender. Made by runOne as the program makes it:
// in this process when its thread runs alone or every other thread holds
// SIGTERM back (as the program's loop threads do), in a worker while
// another thread lets it through.
TEST(GroupedOrdering, ASigtermDuringALargeOrderingIsNotedAndTheOrderKept) {
    const metis_calls::Graph graph = metisGraph(BrickBlock(30, 24, 24));
    const auto start = std::chrono::steady_clock::now();
    std::vector<idx_t> alone;
    ASSERT_TRUE(metis_calls::runHere(metis_calls::Call::NestedDissection, graph, alone));
    const double takes = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    auto signalled = [&] {
        NotingTerm noting;
        const pid_t sender = terminateLater(takes / 2);
        std::vector<idx_t> result;
        const bool made = metis_calls::runOne(metis_calls::Call::NestedDissection, graph, result);
        int status = 0;
        waitpid(sender, &status, 0);
        // A signal sent after the call ends reaches the handler at once.
        for (int k = 0; k < 1000 && termsNoted == 0; k++) usleep(1000);
        std::fprintf(stderr, "made %d, same order %d, noted %d, from the sender %d\n", made, result == alone,
                     static_cast<int>(termsNoted), termSender == sender);
        return made && result == alone && termsNoted == 1 && termSender == sender;
    };
    {
        SCOPED_TRACE("this thread alone, in a copy of this process");
        EXPECT_EXIT(std::_Exit(threadsOfProcess() == 1 && signalled() ? 0 : 1), ::testing::ExitedWithCode(0), "");
    }
    {
        SCOPED_TRACE("another thread holding SIGTERM back, in a copy of this process");
        auto check = [&] {
            std::mutex m;
            std::condition_variable cv;
            bool holding = false, done = false;
            std::thread other([&] {
                sigset_t terminate;
                sigemptyset(&terminate);
                sigaddset(&terminate, SIGTERM);
                pthread_sigmask(SIG_BLOCK, &terminate, nullptr);
                std::unique_lock<std::mutex> lock(m);
                holding = true;
                cv.notify_all();
                cv.wait(lock, [&] { return done; });
            });
            {
                std::unique_lock<std::mutex> lock(m);
                cv.wait(lock, [&] { return holding; });
            }
            const long before = metis_calls::workersStarted();
            const bool sound = threadsOfProcess() == 2 && signalled();
            const long workers = metis_calls::workersStarted() - before;
            {
                std::lock_guard<std::mutex> lock(m);
                done = true;
            }
            cv.notify_all();
            other.join();
            std::fprintf(stderr, "workers started %ld\n", workers);
            return sound && workers == 0;
        };
        EXPECT_EXIT(std::_Exit(check() ? 0 : 1), ::testing::ExitedWithCode(0), "");
    }
    {
        SCOPED_TRACE("another thread running");
        std::mutex m;
        std::condition_variable cv;
        bool running = false, done = false;
        std::thread other([&] {
            std::unique_lock<std::mutex> lock(m);
            running = true;
            cv.notify_all();
            cv.wait(lock, [&] { return done; });
        });
        // Until it runs, a new thread holds every signal back (as the C
        // library starts it): the call is made once it lets SIGTERM through.
        {
            std::unique_lock<std::mutex> lock(m);
            cv.wait(lock, [&] { return running; });
        }
        const long before = metis_calls::workersStarted();
        EXPECT_TRUE(signalled());
        EXPECT_EQ(metis_calls::workersStarted() - before, 1);
        {
            std::lock_guard<std::mutex> lock(m);
            done = true;
        }
        cv.notify_all();
        other.join();
    }
}

namespace {
void keptHandler(int, siginfo_t*, void*) {}
}  // namespace

// METIS puts back the handlers it found to be used once and without their
// flags: past a call of METIS in this process every handler the program
// installed is as it was, its flags and mask whole (UMFPACK's path into it:
// tests/shell/stop_after_metis.sh).
TEST(GroupedOrdering, EveryPathIntoMetisLeavesTheHandlersWhole) {
    const int signals[] = {SIGINT, SIGABRT, SIGSEGV, SIGTERM, SIGILL, SIGFPE, SIGUSR1, SIGUSR2, SIGHUP, SIGQUIT};
    struct sigaction mine{};
    mine.sa_sigaction = keptHandler;
    sigemptyset(&mine.sa_mask);
    sigaddset(&mine.sa_mask, SIGUSR1);
    mine.sa_flags = SA_SIGINFO | SA_RESTART | SA_ONSTACK;
    std::map<int, struct sigaction> before;
    for (int s : signals) ASSERT_EQ(sigaction(s, &mine, &before[s]), 0);
    auto expectWhole = [&](const char* path) {
        for (int s : signals) {
            struct sigaction now{};
            ASSERT_EQ(sigaction(s, nullptr, &now), 0);
            EXPECT_EQ(now.sa_sigaction, &keptHandler) << path << ", signal " << s;
            EXPECT_EQ(now.sa_flags & (SA_SIGINFO | SA_RESTART | SA_ONSTACK | SA_RESETHAND | SA_NODEFER),
                      SA_SIGINFO | SA_RESTART | SA_ONSTACK)
                << path << ", signal " << s;
            EXPECT_TRUE(sigismember(&now.sa_mask, SIGUSR1)) << path << ", signal " << s;
        }
    };
    {
        const BrickBlock model(6, 5, 4);
        const Pattern p(model.n, model.elements);
        metis_calls::Graph graph;
        for (int i = 0; i < p.n; i++) {
            for (long q = p.rowStart[i]; q < p.rowStart[i + 1]; q++)
                if (p.columns[q] != i) graph.adjacent.push_back(p.columns[q]);
            graph.start.push_back(static_cast<idx_t>(graph.adjacent.size()));
            graph.weight.push_back(1);
        }
        std::vector<idx_t> result;
        ASSERT_TRUE(metis_calls::runHere(metis_calls::Call::NestedDissection, graph, result));
        expectWhole("METIS in this process");
    }
    for (int s : signals) sigaction(s, &before[s], nullptr);
}
