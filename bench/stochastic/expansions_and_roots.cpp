// Marginal expansions of order 6 for 1,000 variables of each distribution
// (time per variable; target under 5 ms), the roots of 10^5 random
// polynomials of degree 2 to 10 by the Jenkins-Traub finder against the
// eigenvalues of their companion matrices (LAPACK dgeev) on the same
// polynomials (ratio of the times; target at most 1), and the count of the
// terms of a basis of one dimension and order 10^6 against that of order 10
// (ratio of the times; target near 1: counted at once, not order by order).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "stochastic/Polynomial.h"
#include "stochastic/RandomField.h"
#include "stochastic/RandomVariables.h"

extern "C" void dgeev_(const char* jobvl, const char* jobvr, const int* n, double* a, const int* lda, double* wr,
                       double* wi, double* vl, const int* ldvl, double* vr, const int* ldvr, double* work,
                       const int* lwork, int* info);

namespace {

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Seconds of 10^5 counts of the terms of a basis of one dimension and order p.
double basisCounts(int p, long long& check) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 100000; ++i) check += RandomField::num_PCterms(1, p - i % 2);
    return seconds(start);
}

template <class Make>
void expansions(const char* name, Make make) {
    const int count = 1000;
    std::vector<std::unique_ptr<RandomVariable>> variables;
    for (int i = 0; i < count; ++i) variables.push_back(make(i));
    const auto start = std::chrono::steady_clock::now();
    double check = 0.0;
    for (auto& v : variables) {
        v->compute_marginal_PC_coeff(6);
        check += v->get_marginal_PC_ceoff()[1];
    }
    const double t = seconds(start);
    std::printf("%-10s %8.3f ms per variable (checksum %.6g)\n", name, 1e3 * t / count, check);
}

}  // namespace

int main() {
    expansions("Gaussian", [](int i) { return std::make_unique<RandomVariableGaussian>(i, 1.0 + i * 1e-3, 0.3); });
    expansions("lognormal", [](int i) { return std::make_unique<RandomVariableLognormal>(i, 1.0 + i * 1e-3, 0.3); });
    expansions("gamma", [](int i) { return std::make_unique<RandomVariableGamma>(i, 2.0 + i * 1e-3, 1.0, 1); });
    expansions("Weibull", [](int i) { return std::make_unique<RandomVariableWeibull>(i, 1.5 + i * 1e-3, 2.0); });

    // 10^5 polynomials with coefficients uniform in [-1, 1], degrees 2 to 10.
    const int count = 100000;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    std::vector<std::vector<double>> polynomials(count);
    for (int i = 0; i < count; ++i) {
        const int degree = 2 + i % 9;
        polynomials[i].resize(static_cast<std::size_t>(degree) + 1);
        for (double& c : polynomials[i]) c = uniform(random);
        if (polynomials[i].back() == 0.0) polynomials[i].back() = 1.0;
    }
    double re[10], im[10];
    int failures = 0;
    auto start = std::chrono::steady_clock::now();
    for (const auto& c : polynomials) {
        PolynomialRootFinder finder;
        if (finder.FindRoots(c.data(), static_cast<int>(c.size()) - 1, re, im, nullptr) !=
            PolynomialRootFinder::ROOTS_FOUND)
            ++failures;
    }
    const double jt = seconds(start);
    std::vector<double> A(100), wr(10), wi(10), work(80);
    start = std::chrono::steady_clock::now();
    for (const auto& c : polynomials) {
        const int n = static_cast<int>(c.size()) - 1;
        std::fill(A.begin(), A.begin() + n * n, 0.0);
        for (int j = 0; j < n; ++j) A[static_cast<std::size_t>(j) * n] = -c[static_cast<std::size_t>(n - 1 - j)] / c.back();
        for (int i = 1; i < n; ++i) A[static_cast<std::size_t>(i - 1) * n + i] = 1.0;
        int info = 0, one = 1, lwork = 80;
        dgeev_("N", "N", &n, A.data(), &n, wr.data(), wi.data(), nullptr, &one, nullptr, &one, work.data(), &lwork,
               &info);
    }
    const double ev = seconds(start);
    std::printf("roots of %d polynomials: Jenkins-Traub %.3f s (%d not converged), companion eigenvalues %.3f s, "
                "ratio %.2f\n",
                count, jt, failures, ev, jt / ev);

    long long check = 0;
    double large = 1e30, small = 1e30;
    for (int round = 0; round < 5; ++round) {
        large = std::min(large, basisCounts(1000000, check));
        small = std::min(small, basisCounts(10, check));
    }
    std::printf("10^5 basis counts, dimension 1: order 10^6 %.6f s, order 10 %.6f s, ratio %.2f (checksum %lld)\n",
                large, small, large / small, check);
    return 0;
}
