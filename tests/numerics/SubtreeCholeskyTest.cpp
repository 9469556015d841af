#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "EquationGraph.h"
#include "numerics/Parallel.h"
#include "numerics/SparseFactorisation.h"
#include "numerics/SparsePattern.h"
#include "numerics/StopRequest.h"
#include "numerics/MemoryGuard.h"
#include "numerics/SubtreeCholesky.h"
#include "numerics/ThreadRoom.h"

namespace {

// Room for the few MiB these systems take on any count of threads.
double ampleRoom() { return 1e15; }

// The thread count, for the length of a test, with these small systems
// factorised by subtrees on any count from two on (whatever their work),
// whatever memory the machine has free meanwhile (a test that gives the
// solver a room of its own keeps it).
struct Threads {
    explicit Threads(int count)
        : before(parallel::threads()), limit(SparseFactorisation::subtreeWorkLimit),
          room(SparseFactorisation::roomLeft) {
        parallel::setThreads(count);
        SparseFactorisation::subtreeWorkLimit = 0.0;
        if (room == &memory_guard::available) SparseFactorisation::roomLeft = &ampleRoom;
    }
    ~Threads() {
        parallel::setThreads(before);
        SparseFactorisation::subtreeWorkLimit = limit;
        SparseFactorisation::roomLeft = room;
    }
    Threads(const Threads&) = delete;
    Threads& operator=(const Threads&) = delete;
    int before;
    double limit;
    double (*room)();
};

// Grids of nodes with three DOFs each, every DOF of a node coupled to every
// DOF of its 26 neighbours: the pattern of eight-node bricks. `copies`
// grids side by side without couplings make a forest of elimination trees.
struct Grid {
    const char* name;
    int nx, ny, nz;
    int copies;
    // Whether every part's boundary block is split from its last supernode.
    bool boundariesSplit = false;
};

std::unique_ptr<Graph> gridGraph(const Grid& g, int& n) {
    const int nodes = g.nx * g.ny * g.nz;
    n = 3 * nodes * g.copies;
    std::vector<std::pair<int, int>> edges;
    auto node = [&](int i, int j, int k) { return i + g.nx * (j + g.ny * k); };
    for (int copy = 0; copy < g.copies; copy++)
        for (int k = 0; k < g.nz; k++)
            for (int j = 0; j < g.ny; j++)
                for (int i = 0; i < g.nx; i++)
                    for (int c = 0; c < 27; c++) {
                        const int a = i + c % 3 - 1, b = j + c / 3 % 3 - 1, d = k + c / 9 - 1;
                        if (a < 0 || b < 0 || d < 0 || a >= g.nx || b >= g.ny || d >= g.nz) continue;
                        for (int p = 0; p < 3; p++)
                            for (int q = 0; q < 3; q++) {
                                const int from = 3 * (copy * nodes + node(i, j, k)) + p;
                                const int to = 3 * (copy * nodes + node(a, b, d)) + q;
                                if (from < to) edges.emplace_back(from, to);
                            }
                    }
    return equationGraph(n, edges);
}

// Off the diagonal -1 - 0.125 ((r + c) mod 5), on it the row's sum negated
// plus `shift`: symmetric, positive definite for a positive shift, singular
// for none (every row sums to zero).
PatternValues gridValues(const SparsePattern& pattern, double shift) {
    const int n = pattern.size();
    PatternValues values;
    values.values.assign(static_cast<std::size_t>(pattern.valueCount()), 0.0);
    std::vector<double> rowSum(static_cast<std::size_t>(n), 0.0);
    pattern.forEachEntry(values.data(), [&](int r, int c, double) {
        if (r == c) return;
        const double v = -1.0 - 0.125 * ((r + c) % 5);
        values.values[pattern.find(r, c)] = v;
        rowSum[r] += v;
    });
    for (int r = 0; r < n; r++) values.values[pattern.find(r, r)] = -rowSum[r] + shift;
    return values;
}

double largestDifference(const std::vector<double>& a, const std::vector<double>& b) {
    double d = 0.0;
    for (std::size_t i = 0; i < a.size(); i++) d = std::fmax(d, std::fabs(a[i] - b[i]));
    return d;
}

double largest(const std::vector<double>& a) {
    double m = 0.0;
    for (double v : a) m = std::fmax(m, std::fabs(v));
    return m;
}

const Grid kGrids[] = {
    {"a long bar (nested dissection cuts it across)", 120, 4, 4, 1},
    {"a cube", 10, 10, 10, 1},
    {"three bars side by side, uncoupled (a forest)", 16, 3, 3, 3},
    {"a thick bar (its parts' roots whole cross-sections)", 61, 7, 7, 1, true},
};

}  // namespace

// On several threads the matrix is factorised by subtrees of its
// elimination tree at once, and the solution is the one-thread solution to
// round-off, with a residual at round-off (the parts' boundary blocks left
// unfactorised, their complements taken as CHOLMOD made them), its factors
// holding about as many values as the whole factor. Every count from two on cuts the
// tree alike and gives the same bits, at every factorisation (the parts'
// contributions to the top are summed in the parts' order).
TEST(SubtreeCholesky, SolvesAsTheWholeFactorisationOnEveryThreadCount) {
    for (const Grid& grid : kGrids) {
        SCOPED_TRACE(grid.name);
        int n = 0;
        auto graph = gridGraph(grid, n);
        SparsePattern pattern;
        {
            // Ordered as on several threads: on one, a bar takes the profile
            // ordering, whose tree is a path without subtrees.
            Threads ordering(2);
            ASSERT_EQ(pattern.build(*graph, "test", SparsePattern::Order::Factor), 0);
        }
        const PatternValues given = gridValues(pattern, 0.05);
        std::vector<double> xTrue(static_cast<std::size_t>(n)), b(static_cast<std::size_t>(n));
        for (int i = 0; i < n; i++) xTrue[i] = std::sin(0.3 * i + 0.1) + 0.2 * (i % 7);
        pattern.multiply(given.data(), xTrue.data(), b.data());

        // blasThreads: whether the BLAS runs on the threads too (else on
        // one, so that only the program's own sums differ between counts).
        // The values the factors hold after the first factorisation and
        // after the last of three.
        double held = 0.0, heldAtLast = 0.0;
        auto solveOn = [&](int threads, int& parts, bool blasThreads = true) {
            Threads setting(threads);
            std::optional<parallel::SerialBlas> serial;
            if (!blasThreads) serial.emplace();
            SparseFactorisation factorisation;
            factorisation.setPattern(&pattern);
            std::vector<double> x(static_cast<std::size_t>(n));
            std::vector<std::vector<double>> solutions;
            for (int round = 0; round < 3; round++) {
                PatternValues values = given;
                EXPECT_EQ(factorisation.factor(values), 0);
                EXPECT_EQ(factorisation.method(), SparseFactorisation::Method::Cholesky);
                EXPECT_EQ(factorisation.solve(b.data(), x.data()), 0);
                solutions.push_back(x);
                if (round == 0) held = factorisation.factorValuesHeld();
            }
            EXPECT_EQ(solutions[0], solutions[1]) << "a second factorisation on " << threads << " threads";
            EXPECT_EQ(solutions[0], solutions[2]) << "a third factorisation on " << threads << " threads";
            parts = factorisation.subtreeParts();
            heldAtLast = factorisation.factorValuesHeld();
            // The log's solver line says how many parts run together: one
            // a thread, all of them where there are threads enough.
            if (parts > 0) {
                const std::string together = parts <= threads ? std::to_string(parts) + " subtrees at once"
                                                              : std::to_string(parts) + " subtrees " +
                                                                    std::to_string(threads) + " at a time";
                EXPECT_NE(factorisation.describe().find(together), std::string::npos) << factorisation.describe();
            }
            return x;
        };
        int parts = 0;
        const std::vector<double> one = solveOn(1, parts);
        EXPECT_EQ(parts, 0);
        EXPECT_LE(largestDifference(one, xTrue), 1e-9 * largest(xTrue));
        const double heldOnOne = held;
        std::vector<double> first;
        int firstParts = 0;
        for (int threads : {2, 3, 4, 8}) {
            SCOPED_TRACE(std::to_string(threads) + " threads");
            const long taken = SubtreeCholesky::complementsTaken();
            const long splitBefore = SubtreeCholesky::boundariesSplit();
            const std::vector<double> many = solveOn(threads, parts);
            // Where a part's root columns span its boundary's couplings,
            // as the cross-sections of a thick bar do, the boundary's block
            // is a supernode of its own in every part.
            if (grid.boundariesSplit) {
                EXPECT_EQ(SubtreeCholesky::boundariesSplit() - splitBefore, parts);
            }
            EXPECT_GE(parts, 2);
            // The parts' boundaries end their last supernodes: their
            // complements come from CHOLMOD's last block.
            EXPECT_GE(SubtreeCholesky::complementsTaken() - taken, 2 * parts);
            EXPECT_LE(largestDifference(many, one), 1e-12 * largest(one));
            // The parts' boundary blocks, identity once their complements
            // were added to the top, are given back after the first
            // factorisation: the factors hold what the whole factor holds,
            // give or take the supernodes' stored zeros (with the blocks,
            // 1.19 to 1.50 times it). A factorisation repeated keeps them
            // for the next one.
            EXPECT_LE(held, 1.05 * heldOnOne);
            EXPECT_GT(heldAtLast, 1.1 * heldOnOne);
            std::vector<double> r(static_cast<std::size_t>(n));
            pattern.multiply(given.data(), many.data(), r.data());
            EXPECT_LE(largestDifference(r, b), 1e-13 * largest(b));
            // The cut does not depend on the thread count: with the BLAS
            // on one thread the bits are the same.
            const std::vector<double> own = solveOn(threads, parts, false);
            if (first.empty()) {
                first = own;
                firstParts = parts;
                continue;
            }
            EXPECT_EQ(parts, firstParts);
            EXPECT_EQ(own, first);
        }
    }
}

// A matrix the parts cannot factorise goes to the whole factorisation,
// which tells what is wrong as on one thread: a singular matrix (every row
// summing to zero) is refused naming the same equation; one that is not
// positive definite is solved by LU. A singular matrix whose parts are
// sound (the trouble in the top alone) is refused alike.
TEST(SubtreeCholesky, WhatThePartsCannotFactoriseGoesToTheWholeFactorisation) {
    const Grid grid = kGrids[0];
    int n = 0;
    auto graph = gridGraph(grid, n);
    SparsePattern pattern;
    ASSERT_EQ(pattern.build(*graph, "test", SparsePattern::Order::Factor), 0);
    struct Case {
        const char* name;
        double shift;
        int negativeStorage;  // the storage index whose diagonal turns negative, -1 for none
        int result;
        SparseFactorisation::Method method;
    };
    const int last = n - 1;
    const Case cases[] = {
        {"singular", 0.0, -1, -3, SparseFactorisation::Method::None},
        {"not positive definite in a part", 0.05, 0, 0, SparseFactorisation::Method::LU},
        {"not positive definite in the top", 0.05, last, 0, SparseFactorisation::Method::LU},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PatternValues given = gridValues(pattern, c.shift);
        if (c.negativeStorage >= 0) {
            const int e = pattern.equationAt(c.negativeStorage);
            given.values[pattern.find(e, e)] = -50.0;
        }
        std::vector<double> xTrue(static_cast<std::size_t>(n)), b(static_cast<std::size_t>(n));
        for (int i = 0; i < n; i++) xTrue[i] = std::cos(0.2 * i);
        pattern.multiply(given.data(), xTrue.data(), b.data());
        int named[2] = {-1, -1};
        for (int threads : {1, 4}) {
            Threads setting(threads);
            SparseFactorisation factorisation;
            factorisation.setPattern(&pattern);
            PatternValues values = given;
            testing::internal::CaptureStderr();
            const int result = factorisation.factor(values);
            testing::internal::GetCapturedStderr();
            EXPECT_EQ(result, c.result) << threads << " threads";
            EXPECT_EQ(factorisation.method(), c.method) << threads << " threads";
            EXPECT_EQ(factorisation.subtreeParts(), 0);
            named[threads == 1 ? 0 : 1] = factorisation.singularEquation();
            if (result != 0) continue;
            std::vector<double> x(static_cast<std::size_t>(n));
            ASSERT_EQ(factorisation.solve(b.data(), x.data()), 0);
            EXPECT_LE(largestDifference(x, xTrue), 1e-9 * largest(xTrue)) << threads << " threads";
        }
        EXPECT_EQ(named[0], named[1]);
        if (c.result == -3) {
            EXPECT_GE(named[0], 0);
        }
    }
}

// The factorisation by parts takes memory beyond the whole factorisation's
// (the parts' boundary blocks, their values and contributions while they
// factorise) and a BLAS work buffer for each further thread: where the
// memory left has no room for it, the same system is factorised whole on
// one thread, which a note says once, and solved alike; with room, by parts.
namespace {
double fakeRoom = 0.0;
double fakeRoomLeft() { return fakeRoom; }

// The memory left, fakeRoom, for the length of a test.
struct RoomOfItsOwn {
    double (*before)() = SparseFactorisation::roomLeft;
    RoomOfItsOwn() { SparseFactorisation::roomLeft = &fakeRoomLeft; }
    ~RoomOfItsOwn() { SparseFactorisation::roomLeft = before; }
    RoomOfItsOwn(const RoomOfItsOwn&) = delete;
    RoomOfItsOwn& operator=(const RoomOfItsOwn&) = delete;
};

// A grid's system in its factor order (as on several threads) and the
// right-hand side of a known solution.
struct GridSystem {
    int n = 0;
    SparsePattern pattern;
    PatternValues given;
    std::vector<double> xTrue, b;
    GridSystem(const Grid& grid, double (*solution)(int)) {
        auto graph = gridGraph(grid, n);
        {
            Threads ordering(2);
            EXPECT_EQ(pattern.build(*graph, "test", SparsePattern::Order::Factor), 0);
        }
        given = gridValues(pattern, 0.05);
        xTrue.resize(static_cast<std::size_t>(n));
        b.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; i++) xTrue[i] = solution(i);
        pattern.multiply(given.data(), xTrue.data(), b.data());
    }
    // The solutions of three factorisations of one plan by subtrees of the
    // given values.
    std::vector<std::vector<double>> threeSolutions() const {
        SubtreeCholesky subtrees;
        EXPECT_TRUE(subtrees.plan(pattern, SparseFactorisation::subtreeShares));
        std::vector<std::vector<double>> x;
        for (int round = 0; round < 3; round++) {
            EXPECT_EQ(subtrees.factor(given.data()), 0);
            x.emplace_back(static_cast<std::size_t>(n));
            EXPECT_EQ(subtrees.solve(b.data(), x.back().data()), 0);
        }
        return x;
    }
};
}  // namespace

TEST(SubtreeCholesky, WhereTheMemoryLeftHasNoRoomForThePartsTheSystemIsFactorisedWholeOnOneThread) {
    const GridSystem system(kGrids[1], [](int i) { return std::sin(0.7 * i); });
    const int n = system.n;
    const SparsePattern& pattern = system.pattern;
    const PatternValues& given = system.given;
    const std::vector<double>&xTrue = system.xTrue, &b = system.b;
    const RoomOfItsOwn room;
    Threads setting(2);
    // The factor's values, and the parts' memory beyond them.
    const double factorBytes = pattern.factorOrder()->nonzeros * sizeof(double);
    SubtreeCholesky planned;
    ASSERT_TRUE(planned.plan(pattern, SparseFactorisation::subtreeShares));
    const double beyond = planned.memoryBeyondWhole(2);
    EXPECT_GT(beyond, 0.0);
    EXPECT_GE(planned.memoryBeyondWhole(8), beyond);
    const double needed = factorBytes + beyond + static_cast<double>(parallel::blasBufferBytes);
    for (const bool roomy : {true, false}) {
        SCOPED_TRACE(roomy);
        fakeRoom = roomy ? needed : needed - 1.0;
        SparseFactorisation factorisation;
        factorisation.setPattern(&pattern);
        std::vector<double> x(static_cast<std::size_t>(n));
        std::string said;
        for (int round = 0; round < 2; round++) {
            PatternValues values = given;
            testing::internal::CaptureStdout();
            EXPECT_EQ(factorisation.factor(values), 0);
            said += testing::internal::GetCapturedStdout();
            EXPECT_EQ(factorisation.method(), SparseFactorisation::Method::Cholesky);
            if (roomy) {
                EXPECT_GT(factorisation.subtreeParts(), 1);
            } else {
                EXPECT_EQ(factorisation.subtreeParts(), 0);
            }
            ASSERT_EQ(factorisation.solve(b.data(), x.data()), 0);
            EXPECT_LE(largestDifference(x, xTrue), 1e-9 * largest(xTrue));
        }
        const std::string note = "has no room for the factorisation on 2 threads";
        if (roomy) {
            EXPECT_EQ(said.find(note), std::string::npos) << said;
        } else {
            const auto at = said.find(note);
            ASSERT_NE(at, std::string::npos) << said;
            EXPECT_EQ(said.find(note, at + 1), std::string::npos) << said;  // once for the pattern
            EXPECT_NE(said.find("it runs on one thread."), std::string::npos) << said;
        }
    }
}

// Where the memory left has room for some of the parts at once but not for
// all of them, the parts go in turns of as many as fit, from two on (a
// note says so once for the pattern), and the solution is the same bits as
// with all of them at once; where not even two fit, the system is
// factorised whole on one thread.
TEST(SubtreeCholesky, WhereTheMemoryLeftHasRoomForSomePartsTheyGoInTurnsOfAsManyAsFit) {
    const GridSystem system(kGrids[0], [](int i) { return std::cos(0.4 * i) + 0.1 * (i % 5); });
    const int n = system.n;
    const SparsePattern& pattern = system.pattern;
    const PatternValues& given = system.given;
    const std::vector<double>&xTrue = system.xTrue, &b = system.b;
    const RoomOfItsOwn room;
    const int threads = 4;
    Threads setting(threads);
    // The sums the program makes alone: the same bits at any number of
    // parts at once.
    const parallel::SerialBlas serial;
    const double factorBytes = pattern.factorOrder()->nonzeros * sizeof(double);
    SubtreeCholesky planned;
    ASSERT_TRUE(planned.plan(pattern, SparseFactorisation::subtreeShares));
    ASSERT_GT(planned.parts(), threads);
    auto needed = [&](int atOnce) {
        return factorBytes + planned.memoryBeyondWhole(atOnce) +
               (threads - 1) * static_cast<double>(parallel::blasBufferBytes);
    };
    ASSERT_GT(needed(3), needed(2));
    ASSERT_GT(needed(threads), needed(3));
    struct Case {
        double room;
        int parts;   // 0: the whole factorisation on one thread
        int atOnce;  // 0: as many as threads
    };
    const Case cases[] = {
        {needed(threads), planned.parts(), 0},
        {needed(threads) - 1.0, planned.parts(), 3},
        {needed(3) - 1.0, planned.parts(), 2},
        {needed(2) - 1.0, 0, 0},
    };
    std::vector<double> allAtOnce;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.atOnce) + " at once");
        fakeRoom = c.room;
        SparseFactorisation factorisation;
        factorisation.setPattern(&pattern);
        std::vector<double> x(static_cast<std::size_t>(n));
        std::string said;
        std::vector<std::vector<double>> solutions;
        for (int round = 0; round < 2; round++) {
            PatternValues values = given;
            testing::internal::CaptureStdout();
            EXPECT_EQ(factorisation.factor(values), 0);
            said += testing::internal::GetCapturedStdout();
            EXPECT_EQ(factorisation.subtreeParts(), c.parts);
            EXPECT_EQ(factorisation.subtreePartsAtOnce(), c.atOnce);
            if (c.atOnce > 0) {
                EXPECT_NE(factorisation.describe().find(std::to_string(c.parts) + " subtrees " +
                                                        std::to_string(c.atOnce) + " at a time"),
                          std::string::npos)
                    << factorisation.describe();
            }
            ASSERT_EQ(factorisation.solve(b.data(), x.data()), 0);
            EXPECT_LE(largestDifference(x, xTrue), 1e-9 * largest(xTrue));
            solutions.push_back(x);
        }
        EXPECT_EQ(solutions[0], solutions[1]);
        if (c.parts == 0) {
            EXPECT_NE(said.find("has no room for the factorisation on 4 threads"), std::string::npos) << said;
            continue;
        }
        if (allAtOnce.empty()) {
            allAtOnce = x;
            EXPECT_EQ(said, "");
            continue;
        }
        EXPECT_EQ(x, allAtOnce);
        const std::string note = "they are factorised " + std::to_string(c.atOnce) + " at a time";
        const auto at = said.find(note);
        ASSERT_NE(at, std::string::npos) << said;
        EXPECT_EQ(said.find(note, at + 1), std::string::npos) << said;
        EXPECT_NE(said.find("has no room for the subtrees of the factorisation 4 at a time on 4 threads"),
                  std::string::npos)
            << said;
    }
}

// The note of parts in turns gives the memory all of them at once would
// take beside the memory the turns take: the first above the memory left,
// the second within it (on a plate large enough that one part more at once
// takes whole MiB more).
TEST(SubtreeCholesky, TheNoteOfPartsInTurnsGivesTheMemoryOfAllAtOnceAndOfTheTurns) {
    const GridSystem system({"a plate", 90, 90, 1, 1}, [](int i) { return std::sin(0.3 * i) + 0.2; });
    const RoomOfItsOwn room;
    const int threads = 4;
    Threads setting(threads);
    const double factorBytes = system.pattern.factorOrder()->nonzeros * sizeof(double);
    SubtreeCholesky planned;
    ASSERT_TRUE(planned.plan(system.pattern, SparseFactorisation::subtreeShares));
    ASSERT_GE(planned.parts(), threads);
    const double MiB = 1048576.0;
    auto neededBytes = [&](int atOnce) {
        return factorBytes + planned.memoryBeyondWhole(atOnce) +
               (threads - 1) * static_cast<double>(parallel::blasBufferBytes);
    };
    auto needed = [&](int atOnce) { return std::round(neededBytes(atOnce) / MiB); };
    ASSERT_GT(needed(threads), needed(3));
    fakeRoom = neededBytes(threads) - 1.0;
    SparseFactorisation factorisation;
    factorisation.setPattern(&system.pattern);
    PatternValues values = system.given;
    testing::internal::CaptureStdout();
    EXPECT_EQ(factorisation.factor(values), 0);
    const std::string said = testing::internal::GetCapturedStdout();
    ASSERT_EQ(factorisation.subtreePartsAtOnce(), 3);
    const std::string figures = "at a time on 4 threads (about " + std::to_string(static_cast<long>(needed(threads))) +
                                " MiB): they are factorised 3 at a time (about " +
                                std::to_string(static_cast<long>(needed(3))) + " MiB).";
    EXPECT_NE(said.find(figures), std::string::npos) << said << "\nwanted: " << figures;
    std::vector<double> x(static_cast<std::size_t>(system.n));
    ASSERT_EQ(factorisation.solve(system.b.data(), x.data()), 0);
    EXPECT_LE(largestDifference(x, system.xTrue), 1e-9 * largest(system.xTrue));
}

// The top of a factorisation by subtrees runs its BLAS on one thread for
// every share of its own work, at most the thread count, where the whole
// factor's work reaches the limit at which the BLAS takes its threads; below
// it the top stays on one thread too. The count in force is the thread
// count again after it, and the solution is right on every count.
TEST(SubtreeCholesky, TheTopRunsItsBlasOnAThreadForEachShareOfItsOwnWork) {
    const GridSystem system(kGrids[1], [](int i) { return std::sin(0.45 * i) + 0.3; });
    const RoomOfItsOwn room;
    fakeRoom = 1e15;
    Threads setting(4);
    // The limits in force again after the test, however it ends.
    struct Limits {
        double limit = parallel::blasWorkLimit, share = parallel::blasTopWorkPerThread;
        ~Limits() {
            parallel::blasWorkLimit = limit;
            parallel::blasTopWorkPerThread = share;
        }
    } const kept;
    struct Case {
        double wholeLimit, perThread;
        int threads;
    };
    for (const Case& c : {Case{0.0, 1.0, 4}, Case{0.0, 1e30, 1}, Case{1e30, 1.0, 1}}) {
        SCOPED_TRACE(std::to_string(c.wholeLimit) + " " + std::to_string(c.perThread));
        parallel::blasWorkLimit = c.wholeLimit;
        parallel::blasTopWorkPerThread = c.perThread;
        SparseFactorisation factorisation;
        factorisation.setPattern(&system.pattern);
        PatternValues values = system.given;
        EXPECT_EQ(factorisation.factor(values), 0);
        EXPECT_GT(factorisation.subtreeParts(), 1);
        EXPECT_EQ(SubtreeCholesky::topBlasThreads(), c.threads);
        EXPECT_EQ(parallel::blasThreadsInForce(), 4);
        std::vector<double> x(static_cast<std::size_t>(system.n));
        ASSERT_EQ(factorisation.solve(system.b.data(), x.data()), 0);
        EXPECT_LE(largestDifference(x, system.xTrue), 1e-9 * largest(system.xTrue));
    }
}

// Factorised again and again, the parts keep their update workspaces between
// factorisations, and the top, which factorises after them, takes the
// largest part's rather than holding its own beside it: the same bits at
// every factorisation.
TEST(SubtreeCholesky, RepeatedTheTopFactorisesInTheLargestPartsWorkspace) {
    const GridSystem system(kGrids[1], [](int i) { return std::sin(0.2 * i) - 0.3; });
    Threads setting(2);
    const parallel::SerialBlas serial;
    SubtreeCholesky subtrees;
    ASSERT_TRUE(subtrees.plan(system.pattern, SparseFactorisation::subtreeShares));
    std::vector<double> x(static_cast<std::size_t>(system.n));
    std::vector<std::vector<double>> solutions;
    for (int round = 0; round < 4; round++) {
        SCOPED_TRACE("factorisation " + std::to_string(round + 1));
        ASSERT_EQ(subtrees.factor(system.given.data()), 0);
        // (In the storage order: the first factorisation's solution, as
        // the factorisation by subtrees gives it, is the reference.)
        ASSERT_EQ(subtrees.solve(system.b.data(), x.data()), 0);
        solutions.push_back(x);
        EXPECT_EQ(subtrees.topWorkspaceHeld(), 0u);
        if (round == 0) {
            EXPECT_EQ(subtrees.workspacesHeld(), 0u) << "the first factorisation keeps none";
        } else {
            EXPECT_GT(subtrees.workspacesHeld(), 0u);
        }
        EXPECT_EQ(solutions.back(), solutions.front());
    }
    subtrees.release();
    EXPECT_EQ(subtrees.workspacesHeld(), 0u);
}

// The structures of the top's matrix and of the parts' are given back
// after the plan's first factorisation (a linear run's only one; the solves
// need none of them) and made again for the second, which keeps them:
// every factorisation and solve gives the same bits.
TEST(SubtreeCholesky, TheStructuresGoBackAfterTheFirstFactorisation) {
    const GridSystem system(kGrids[0], [](int i) { return 1.0 + std::cos(0.1 * i); });
    Threads setting(3);
    const parallel::SerialBlas serial;
    SubtreeCholesky subtrees;
    ASSERT_TRUE(subtrees.plan(system.pattern, SparseFactorisation::subtreeShares));
    EXPECT_TRUE(subtrees.holdsTopStructure());
    EXPECT_TRUE(subtrees.holdsPartStructures());
    const double planned = subtrees.memoryBeyondWhole(3);
    std::vector<double> x(static_cast<std::size_t>(system.n));
    std::vector<std::vector<double>> solutions;
    for (int round = 0; round < 3; round++) {
        SCOPED_TRACE("factorisation " + std::to_string(round + 1));
        ASSERT_EQ(subtrees.factor(system.given.data()), 0);
        EXPECT_EQ(subtrees.holdsTopStructure(), round > 0);
        EXPECT_EQ(subtrees.holdsPartStructures(), round > 0);
        EXPECT_EQ(subtrees.memoryBeyondWhole(3), planned) << "the estimate does not depend on what is held";
        for (int solve = 0; solve < 2; solve++) {
            ASSERT_EQ(subtrees.solve(system.b.data(), x.data()), 0);
            solutions.push_back(x);
            EXPECT_EQ(solutions.back(), solutions.front());
        }
    }
}

// The product L L^T of a lower triangular matrix, made in place, against
// the product summed term by term.
TEST(SubtreeCholesky, LowerTimesItsTransposeInPlace) {
    for (int n : {1, 2, 7, 130}) {
        SCOPED_TRACE(std::to_string(n));
        std::vector<double> l(static_cast<std::size_t>(n) * n, 0.0);
        for (int j = 0; j < n; j++)
            for (int i = j; i < n; i++) l[i + j * n] = (i == j ? 2.0 : 0.0) + std::sin(1.0 + i + 3.0 * j);
        std::vector<double> product = l;
        SubtreeCholesky::lowerTimesTranspose(n, product.data());
        for (int j = 0; j < n; j++)
            for (int i = j; i < n; i++) {
                double sum = 0.0;
                for (int k = 0; k <= j; k++) sum += l[i + k * n] * l[j + k * n];
                EXPECT_NEAR(product[i + j * n], sum, 1e-13 * n) << "(" << i << ", " << j << ")";
            }
    }
}

// The top's matrix goes back to the system, page by page here, as CHOLMOD
// reads it while it factorises the top (its rows too where its structure
// goes back after the factorisation, its values at every factorisation):
// CHOLMOD reads none of it again, so the factors, and the solutions of
// three factorisations, are the same bits as when it is held to the end.
TEST(SubtreeCholesky, TheTopsMatrixGoesBackAsCholmodReadsIt) {
    for (const Grid& grid : {kGrids[1], kGrids[3]}) {
        SCOPED_TRACE(grid.name);
        const GridSystem system(grid, [](int i) { return std::cos(0.3 * i) - 0.2; });
        Threads setting(3);
        const parallel::SerialBlas serial;
        const std::size_t atOnce = SubtreeCholesky::readBytesAtOnce;
        auto solutions = [&](std::size_t bytes) {
            SubtreeCholesky::readBytesAtOnce = bytes;
            std::vector<std::vector<double>> x = system.threeSolutions();
            SubtreeCholesky::readBytesAtOnce = atOnce;
            return x;
        };
        const std::vector<std::vector<double>> held = solutions(std::numeric_limits<std::size_t>::max());
        const long before = SubtreeCholesky::topBytesGivenBack();
        const std::vector<std::vector<double>> givenBack = solutions(1);
        EXPECT_GT(SubtreeCholesky::topBytesGivenBack(), before);
        EXPECT_EQ(givenBack, held);
    }
}

// A part's factor whose boundary block cannot be compacted once its
// contribution is taken (memory short for the supernodes' longer arrays)
// holds L_BB = I where the block lies: the solutions of three
// factorisations are the same bits as those of the compacted factors
// (exact ones and zeros either way; a block left holding the complement
// would be divided by and multiplied by again, off by its round-off), on
// a boundary in the last supernode and on a split one.
TEST(SubtreeCholesky, ABoundaryBlockNotCompactedIsIdentityWhereItLies) {
    for (const Grid& grid : {kGrids[1], kGrids[3]}) {
        SCOPED_TRACE(grid.name);
        const GridSystem system(grid, [](int i) { return std::cos(0.3 * i) - 0.2; });
        Threads setting(3);
        const parallel::SerialBlas serial;
        auto solutions = [&](bool compacted) {
            SubtreeCholesky::compactBoundaries = compacted;
            std::vector<std::vector<double>> x = system.threeSolutions();
            SubtreeCholesky::compactBoundaries = true;
            return x;
        };
        const long taken = SubtreeCholesky::complementsTaken();
        const std::vector<std::vector<double>> compacted = solutions(true);
        EXPECT_GT(SubtreeCholesky::complementsTaken(), taken);
        const std::vector<std::vector<double>> inPlace = solutions(false);
        EXPECT_EQ(inPlace, compacted);
    }
}

// Newton's iterations factorise one plan again and again with new values:
// each factorisation (the second and later ones making the structures
// again, keeping the boundary blocks and workspaces of the one before)
// solves its own matrix, A x = A x* giving x* to round-off, with all the
// parts at once and in turns, on a boundary in the last supernode and on
// a split one; the same values factorised again give the same bits.
TEST(SubtreeCholesky, EveryFactorisationOfAPlanSolvesItsOwnValues) {
    struct Round {
        double shift, scale;
    };
    // Values far apart in size and in conditioning, then the first again.
    const Round rounds[] = {{0.05, 1.0}, {3.0, 1e7}, {0.002, 1e-4}, {0.5, 1.0}, {0.05, 1.0}};
    for (const Grid& grid : kGrids) {
        SCOPED_TRACE(grid.name);
        const GridSystem system(grid, [](int i) { return std::sin(0.37 * i) + 0.05 * (i % 11); });
        const int n = system.n;
        const long* equationOf = system.pattern.storageOrder();
        for (const int atOnce : {0, 2}) {
            SCOPED_TRACE(atOnce == 0 ? "all parts at once" : "two parts at a time");
            Threads setting(3);
            SubtreeCholesky subtrees;
            ASSERT_TRUE(subtrees.plan(system.pattern, SparseFactorisation::subtreeShares));
            subtrees.setPartsAtOnce(atOnce);
            std::vector<double> b(static_cast<std::size_t>(n)), bStored(b.size()), xStored(b.size());
            std::vector<std::vector<double>> solutions;
            for (const Round& r : rounds) {
                SCOPED_TRACE("shift " + std::to_string(r.shift) + ", scale " + std::to_string(r.scale));
                PatternValues values = gridValues(system.pattern, r.shift);
                for (double& v : values.values) v *= r.scale;
                system.pattern.multiply(values.data(), system.xTrue.data(), b.data());
                for (int k = 0; k < n; k++) bStored[k] = b[equationOf[k]];
                ASSERT_EQ(subtrees.factor(values.data()), 0);
                ASSERT_EQ(subtrees.solve(bStored.data(), xStored.data()), 0);
                std::vector<double> x(static_cast<std::size_t>(n));
                for (int k = 0; k < n; k++) x[equationOf[k]] = xStored[k];
                // The matrices' conditions are at most about 1e5.
                EXPECT_LE(largestDifference(x, system.xTrue), 1e-10 * largest(system.xTrue));
                solutions.push_back(x);
            }
            EXPECT_EQ(solutions.back(), solutions.front());
        }
    }
}

// A tangent that turns indefinite in a later iteration (a part's or the
// top's pivot negative) goes to the whole factorisation, LU, and solves;
// the iterations after it, positive definite again, solve their own
// values too (by the whole factorisation or LU), as on one thread.
TEST(SubtreeCholesky, AMatrixNotPositiveDefiniteAfterFactorisedOnesIsSolvedAndSoAreTheNext) {
    const GridSystem system(kGrids[3], [](int i) { return std::cos(0.21 * i) - 0.4; });
    const int n = system.n;
    for (const int negativeStorage : {0, n - 1}) {
        SCOPED_TRACE(negativeStorage == 0 ? "in a part" : "in the top");
        for (const int threads : {1, 3}) {
            SCOPED_TRACE(std::to_string(threads) + " threads");
            Threads setting(threads);
            SparseFactorisation factorisation;
            factorisation.setPattern(&system.pattern);
            std::vector<double> b(static_cast<std::size_t>(n)), x(b.size());
            for (int round = 0; round < 5; round++) {
                SCOPED_TRACE("factorisation " + std::to_string(round + 1));
                PatternValues values = gridValues(system.pattern, 0.05 + 0.1 * round);
                const bool indefinite = round == 2;
                if (indefinite) {
                    const int e = system.pattern.equationAt(negativeStorage);
                    values.values[system.pattern.find(e, e)] = -50.0;
                }
                system.pattern.multiply(values.data(), system.xTrue.data(), b.data());
                testing::internal::CaptureStderr();
                PatternValues factored = values;
                const int result = factorisation.factor(factored);
                testing::internal::GetCapturedStderr();
                ASSERT_EQ(result, 0);
                // (A pattern once found indefinite may stay with LU.)
                if (round <= 2) {
                    EXPECT_EQ(factorisation.method(), indefinite ? SparseFactorisation::Method::LU
                                                                 : SparseFactorisation::Method::Cholesky);
                }
                if (threads > 1 && round < 2) {
                    EXPECT_GT(factorisation.subtreeParts(), 1);
                }
                ASSERT_EQ(factorisation.solve(b.data(), x.data()), 0);
                EXPECT_LE(largestDifference(x, system.xTrue), 1e-9 * largest(system.xTrue));
            }
        }
    }
}

// A plan whose first factorisation fails in the top (a negative pivot
// there), its matrix's rows given back in part as CHOLMOD read them, makes
// the top's structure anew at the next factorisation: values that are
// positive definite then solve as on a plan of their own, the same bits.
TEST(SubtreeCholesky, AFirstFactorisationThatFailsInTheTopLeavesAPlanThatFactorisesAgain) {
    const GridSystem system(kGrids[1], [](int i) { return std::cos(0.3 * i) - 0.2; });
    const int n = system.n;
    Threads setting(3);
    const parallel::SerialBlas serial;
    const std::size_t atOnce = SubtreeCholesky::readBytesAtOnce;
    SubtreeCholesky::readBytesAtOnce = 1;
    PatternValues indefinite = system.given;
    const int e = system.pattern.equationAt(n - 1);
    indefinite.values[system.pattern.find(e, e)] = -50.0;
    std::vector<double> once(static_cast<std::size_t>(n)), again(once.size());
    {
        SubtreeCholesky fresh;
        ASSERT_TRUE(fresh.plan(system.pattern, SparseFactorisation::subtreeShares));
        ASSERT_EQ(fresh.factor(system.given.data()), 0);
        ASSERT_EQ(fresh.solve(system.b.data(), once.data()), 0);
    }
    SubtreeCholesky subtrees;
    ASSERT_TRUE(subtrees.plan(system.pattern, SparseFactorisation::subtreeShares));
    testing::internal::CaptureStderr();
    EXPECT_EQ(subtrees.factor(indefinite.data()), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(subtrees.holdsFactors());
    ASSERT_EQ(subtrees.factor(system.given.data()), 0);
    ASSERT_EQ(subtrees.solve(system.b.data(), again.data()), 0);
    SubtreeCholesky::readBytesAtOnce = atOnce;
    EXPECT_EQ(again, once);
}

namespace {
// The end of the run a request asks for, as the program installs it: here
// a line and status 42.
void endForRequest(int signum) {
    std::fprintf(stderr, "the run ends for signal %d\n", signum);
    std::fflush(stderr);
    std::_Exit(42);
}
}  // namespace

// A request to end the run that is pending while CHOLMOD factorises: the
// factorisation gives up at its next supernode (its dense blocks left
// undone), and the run ends as the factorisation returns, before anything
// uses the factor or tries LU in its place: whole on one thread, by
// subtrees on three. Without a request the same factorisation succeeds.
TEST(SubtreeCholesky, ARequestToEndTheRunEndsItAsTheFactorisationReturns) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Grid grid = kGrids[1];
    for (int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        auto factorise = [&](bool requested) {
            Threads setting(threads);
            int n = 0;
            auto graph = gridGraph(grid, n);
            SparsePattern pattern;
            if (pattern.build(*graph, "test", SparsePattern::Order::Factor) != 0) std::_Exit(2);
            PatternValues values = gridValues(pattern, 0.05);
            SparseFactorisation factorisation;
            factorisation.setPattern(&pattern);
            stop_request::install(endForRequest);
            if (requested) stop_request::pending = SIGTERM;
            const int result = factorisation.factor(values);
            std::fprintf(stderr, "factorised: %d, by %d subtrees\n", result, factorisation.subtreeParts());
            std::fflush(stderr);
            std::_Exit(result == 0 && (threads == 1) == (factorisation.subtreeParts() == 0) ? 0 : 1);
        };
        EXPECT_EXIT(factorise(false), ::testing::ExitedWithCode(0), "factorised: 0");
        EXPECT_EXIT(factorise(true), ::testing::ExitedWithCode(42), "the run ends for signal 15");
    }
}
