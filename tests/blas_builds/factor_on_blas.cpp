// One symmetric positive definite system of known solution factorised and
// solved on the BLAS and LAPACK the process loaded (the library path chooses
// them) and the thread count of the environment, as vesk sets them up:
// whole, with the BLAS on every thread for every supernode, and by subtrees
// of its elimination tree (on two threads or more), each subtree on a
// thread of the program's loops with the BLAS on one there, the top with the
// BLAS on its threads. Prints each solution's largest error against the
// known solution and its residual; exits 0 when both are at round-off.
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "numerics/Graph.h"
#include "numerics/Parallel.h"
#include "numerics/SparseFactorisation.h"
#include "numerics/SparsePattern.h"

namespace {

// The pattern of eight-node bricks on a grid of nx^3 nodes, three DOFs
// each: every DOF of a node coupled to every DOF of its 26 neighbours. The
// separators of a cube of 10^3 nodes give supernodes of hundreds of columns,
// whose updates are products large enough for a threaded BLAS.
std::unique_ptr<Graph> bricks(int nx, int& n) {
    const int nodes = nx * nx * nx;
    n = 3 * nodes;
    auto graph = std::make_unique<Graph>(n);
    for (int i = 0; i < n; i++) {
        Vertex v(i, i);
        graph->addVertex(&v, false);
    }
    auto node = [&](int i, int j, int k) { return i + nx * (j + nx * k); };
    for (int k = 0; k < nx; k++)
        for (int j = 0; j < nx; j++)
            for (int i = 0; i < nx; i++)
                for (int c = 0; c < 27; c++) {
                    const int a = i + c % 3 - 1, b = j + c / 3 % 3 - 1, d = k + c / 9 - 1;
                    if (a < 0 || b < 0 || d < 0 || a >= nx || b >= nx || d >= nx) continue;
                    for (int p = 0; p < 3; p++)
                        for (int q = 0; q < 3; q++) {
                            const int from = 3 * node(i, j, k) + p, to = 3 * node(a, b, d) + q;
                            if (from < to) graph->addEdge(from, to);
                        }
                }
    return graph;
}

// Off the diagonal -1 - 0.125 ((r + c) mod 5), on it the row's sum negated
// plus 0.05: symmetric and diagonally dominant, so positive definite.
PatternValues values(const SparsePattern& pattern) {
    const int n = pattern.size();
    PatternValues v;
    v.values.assign(static_cast<std::size_t>(pattern.valueCount()), 0.0);
    std::vector<double> rowSum(static_cast<std::size_t>(n), 0.0);
    pattern.forEachEntry(v.data(), [&](int r, int c, double) {
        if (r == c) return;
        const double value = -1.0 - 0.125 * ((r + c) % 5);
        v.values[pattern.find(r, c)] = value;
        rowSum[r] += value;
    });
    for (int r = 0; r < n; r++) v.values[pattern.find(r, r)] = -rowSum[r] + 0.05;
    return v;
}

double largest(const std::vector<double>& a) {
    double m = 0.0;
    for (double x : a) m = std::fmax(m, std::fabs(x));
    return m;
}

}  // namespace

int main() {
    const parallel::ThreadSetting threads = parallel::configure();
    // The BLAS on its threads for any work: the system is small enough for
    // a test, and its updates still large enough for the threaded products.
    parallel::blasWorkLimit = 0.0;
    parallel::blasTopWorkPerThread = 1e6;
    int n = 0;
    auto graph = bricks(10, n);
    SparsePattern pattern;
    if (pattern.build(*graph, "test", SparsePattern::Order::Factor) != 0) {
        std::printf("the pattern could not be built\n");
        return 1;
    }
    const PatternValues given = values(pattern);
    std::vector<double> xTrue(static_cast<std::size_t>(n)), b(static_cast<std::size_t>(n));
    for (int i = 0; i < n; i++) xTrue[i] = std::sin(0.3 * i + 0.1) + 0.2 * (i % 7);
    pattern.multiply(given.data(), xTrue.data(), b.data());
    // Where the product and the factorisation of the BLAS and LAPACK come
    // from, for the caller to see that the library path chose them.
    // (The program's own dpotrf_ passes the call on to LAPACK's, the next.)
    for (const char* routine : {"dgemm_", "dpotrf_"}) {
        Dl_info info{};
        const void* at = dlsym(RTLD_NEXT, routine);
        std::printf("%s from %s\n", routine, at != nullptr && dladdr(at, &info) != 0 ? info.dli_fname : "nowhere");
    }
    // The OpenMP runtime loaded under the name the program links
    // (libgomp.so.1): LLVM's has entries of its own beside OpenMP's.
    std::printf("OpenMP runtime: %s\n", dlsym(RTLD_DEFAULT, "kmp_get_blocktime") != nullptr ? "LLVM's" : "GNU's");
    std::printf("%d equations on %d threads (%s)\n", n, threads.count, threads.source.c_str());
    bool good = true;
    struct Way {
        const char* name;
        double subtreeWorkLimit;
    };
    const Way ways[] = {{"whole", std::numeric_limits<double>::infinity()}, {"by subtrees", 0.0}};
    for (const Way& way : ways) {
        if (way.subtreeWorkLimit == 0.0 && threads.count < 2) continue;
        SparseFactorisation::subtreeWorkLimit = way.subtreeWorkLimit;
        SparseFactorisation factorisation;
        factorisation.setPattern(&pattern);
        PatternValues v = given;
        std::vector<double> x(static_cast<std::size_t>(n)), r(static_cast<std::size_t>(n));
        const int factored = factorisation.factor(v);
        const int solved = factored == 0 ? factorisation.solve(b.data(), x.data()) : -1;
        if (factored != 0 || solved != 0) {
            std::printf("%s: factorisation %d, solution %d\n", way.name, factored, solved);
            good = false;
            continue;
        }
        pattern.multiply(given.data(), x.data(), r.data());
        double error = 0.0, residual = 0.0;
        for (int i = 0; i < n; i++) {
            error = std::fmax(error, std::fabs(x[i] - xTrue[i]));
            residual = std::fmax(residual, std::fabs(r[i] - b[i]));
        }
        error /= largest(xTrue);
        residual /= largest(b);
        // The matrix's condition (about 1e4: the shift of 0.05 against row
        // sums of about 30) times round-off, with room; a wrong product is
        // off by far more.
        const bool ok = error < 1e-9 && residual < 1e-12;
        std::printf("%s (%s): error %.3g of the largest value, residual %.3g: %s\n", way.name,
                    factorisation.describe().c_str(), error, residual, ok ? "ok" : "WRONG");
        good = good && ok;
    }
    return good ? 0 : 1;
}
