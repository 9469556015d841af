// The Karhunen-Loeve expansion of a field of 1,000 lognormal variables
// (exponential kernel) in 20 dimensions at order 3 (1,771 terms), with the
// linear inversion of the correlation (inverse order 1) and with cubic
// polynomials solved for each pair (inverse order 3): the total time and the
// shares of its phases, each timed alone in the same run on the same data:
// the marginal expansions, the underlying Gaussian correlation (root
// finding for inverse order 3), the eigen step (LAPACK dgeev of the 1,000 x
// 1,000 matrix) and the projection on the basis (the rest). Target: inverse
// order 1 under 3 s.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "domain/Domain.h"
#include "stochastic/RandomField.h"
#include "stochastic/RandomFieldKernels.h"
#include "stochastic/RandomVariables.h"

namespace {

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void run(int inverse_order) {
    const int N = 1000, dimension = 20, order = 3;
    Domain domain;
    RandomFieldExponentialCorrelation field(1, 50.0);
    for (int i = 0; i < N; ++i) {
        domain.addRandomVariable(i + 1, new RandomVariableLognormal(i + 1, 30.0, 6.0, 0.1 * i, 0.0, 0.0));
        field.add_random_variable(i + 1);
    }
    auto start = std::chrono::steady_clock::now();
    const int status = field.Hermite_PC_Karhunen_Loeve_expansion(dimension, order, &domain, inverse_order, 1, 0.05);
    const double total = seconds(start);

    // The phases alone, on the same variables and correlation.
    start = std::chrono::steady_clock::now();
    std::vector<std::vector<double>> a(N);
    std::vector<double> v(N);
    for (int i = 0; i < N; ++i) {
        RandomVariable* rv = domain.getRandomVariable(i + 1);
        rv->compute_marginal_PC_coeff(order);
        a[i] = rv->get_marginal_PC_ceoff();
        v[i] = rv->get_marginal_variance();
    }
    const double marginal = seconds(start);
    std::vector<std::vector<double>> C(N, std::vector<double>(N));
    const auto& R = field.get_correlation_matrix();
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) C[i][j] = std::sqrt(v[i]) * R[i][j] * std::sqrt(v[j]);
    std::vector<double> G;
    start = std::chrono::steady_clock::now();
    underlyingGaussianCorrelation(a, C, inverse_order, 0.05, 1, G);
    const double correlation = seconds(start);
    std::vector<double> values;
    std::vector<std::vector<double>> vectors;
    start = std::chrono::steady_clock::now();
    orderedEigenpairs(G, N, values, vectors);
    const double eigen = seconds(start);
    const double rest = total - marginal - correlation - eigen;

    std::printf("inverse order %d: status %d, total %.3f s; shares: marginal %.1f%%, correlation%s %.1f%%, "
                "dgeev %.1f%%, coefficients and the rest %.1f%%; largest eigenvalue %.4f\n",
                inverse_order, status, total, 100 * marginal / total,
                inverse_order > 1 ? " (root finding)" : "", 100 * correlation / total, 100 * eigen / total,
                100 * rest / total, values.empty() ? 0.0 : values[0]);
    for (auto& [tag, variable] : *domain.getRandomVariables()) delete variable;
    domain.getRandomVariables()->clear();
}

}  // namespace

int main() {
    run(1);
    run(3);
    return 0;
}
