// The triple-product table of three bases of dimension 6 and order 6 (924
// terms each; the whole array would hold 924^3 = 789 million ints, 3.2 GB):
// the time to enumerate its nonzero entries, the number of entries, the
// memory of the table and the growth of the process's peak memory (VmHWM)
// while it is built, for the three bases on the same six dimensions and on
// partly shared dimensions. Every k of a sample of (i, j) is checked against the
// linearisation E[He_a He_b He_c] = C(a,r) C(b,r) r! c! (c = a + b - 2r),
// which the code does not use. Targets: under 5 s; memory proportional to
// the nonzero entries (12 bytes each plus one list per term of basis 1).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "HermiteReference.h"
#include "stochastic/PolynomialChaosProducts.h"

namespace {

long peakKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

void run(const char* name, const std::vector<int>& d1, const std::vector<int>& d2, const std::vector<int>& d3) {
    const PCBasis b1 = PCBasis::full(d1, 6), b2 = PCBasis::full(d2, 6), b3 = PCBasis::full(d3, 6);
    const long before = peakKiB();
    const auto start = std::chrono::steady_clock::now();
    TripleProducts t;
    const bool ok = computeTripleProducts(b1, b2, b3, t);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long growth = peakKiB() - before;
    std::size_t capacity = 0;
    for (const auto& row : t.rows) capacity += row.capacity() * sizeof(int);
    const double dense = static_cast<double>(t.P1) * t.P2 * t.P3;

    // Every k of 300 random pairs (i, j) against the linearisation.
    std::mt19937 random(7);
    const PCBasis* b[3] = {&b1, &b2, &b3};
    int wrong = 0;
    for (int n = 0; n < 300; ++n) {
        const int i = static_cast<int>(random() % t.P1), j = static_cast<int>(random() % t.P2);
        std::vector<long long> stored(static_cast<std::size_t>(t.P3), 0);
        const auto& row = t.rows[static_cast<std::size_t>(i)];
        for (std::size_t m = 0; m < row.size(); m += 3)
            if (row[m] == j) stored[static_cast<std::size_t>(row[m + 1])] = row[m + 2];
        for (int k = 0; k < t.P3; ++k) {
            const int term[3] = {i, j, k};
            wrong += static_cast<double>(stored[static_cast<std::size_t>(k)]) != hermite_reference::tripleProduct(b, term);
        }
    }
    std::printf("%-26s %s  P = %d, %d, %d  %.2f s  %zu nonzero (%.4f%% of %.3g)  table %.1f MB (%.1f bytes/entry)  "
                "peak memory +%.1f MB  300 pairs (i, j), every k: %d wrong\n",
                name, ok ? "ok" : "REFUSED", t.P1, t.P2, t.P3, seconds, t.nonzeros(), 100.0 * t.nonzeros() / dense,
                dense, capacity / 1e6, static_cast<double>(capacity) / std::max<std::size_t>(t.nonzeros(), 1),
                growth / 1024.0, wrong);
}

}  // namespace

int main() {
    run("same six dimensions", {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6});
    run("partly shared dimensions", {1, 2, 3, 4, 5, 6}, {4, 5, 6, 7, 8, 9}, {1, 3, 5, 7, 9, 11});
    return 0;
}
