/*
 * Solves the eigenproblem of a Gaussian correlation kernel on a segment by projecting it onto
 * normalised Legendre polynomials. The quadrature rules come from a table built once and shared by
 * reference. The solver takes such a rule, reduces the variables' locations to one coordinate,
 * evaluates the kernel at the abscissae, assembles a small matrix and turns its eigenvectors back
 * into values at the variables. The input checks run first, so a rejected field leaves the output
 * arguments untouched.
 */
#include "stochastic/RandomFieldModes.h"

#include <algorithm>
#include <array>
#include <boost/math/special_functions/legendre.hpp>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "domain/Domain.h"
#include "stochastic/RandomField.h"
#include "stochastic/RandomVariable.h"

namespace {

// Sizes the rule table and bounds the requested point count; the warning text in
// gaussLegendreRuleFor spells the number out and has to change with it.
constexpr int largestRule = 20;

double sixDigits(double x) {
    char text[32];
    std::snprintf(text, sizeof text, "%.5e", x);
    return std::strtod(text, nullptr);
}

// Newton's method on P_n from the Chebyshev-like first guesses; weights
// 2 / ((1 - x^2) P_n'(x)^2).
GaussLegendreRule makeRule(int n) {
    GaussLegendreRule rule;
    // The guess falls as i grows, so counting down stores the abscissae in increasing order. For n
    // = 2, i = 2 starts at cos(0.7 pi) = -0.588 and converges to -0.57735.
    for (int i = n; i >= 1; --i) {
        double x = std::cos(M_PI * (i - 0.25) / (n + 0.5));
        double derivative = 0.0;
        for (int iteration = 0; iteration < 100; ++iteration) {
            const double value = boost::math::legendre_p(n, x);
            // P_n' from P_n and P_(n-1); the divisor vanishes only at x = -1 and 1, while the
            // roots lie strictly between.
            derivative = n * (x * value - boost::math::legendre_p(n - 1, x)) / (x * x - 1.0);
            const double step = value / derivative;
            x -= step;
            if (std::fabs(step) < 1e-15) break;
        }
        // The loop's derivative belongs to the point before the last step, so it is taken again at
        // the final x for the weight.
        derivative = n * (x * boost::math::legendre_p(n, x) - boost::math::legendre_p(n - 1, x)) / (x * x - 1.0);
        // An odd rule has its middle root at 0; six-digit rounding would keep a residue such as
        // 1e-17, since it rounds relative to the leading digit.
        if (std::fabs(x) < 1e-12) x = 0.0;
        rule.abscissae.push_back(sixDigits(x));
        rule.weights.push_back(sixDigits(2.0 / ((1.0 - x * x) * derivative * derivative)));
    }
    return rule;
}

}  // namespace

const GaussLegendreRule& gaussLegendreRule(int n) {
    // Built on the first call and kept until the program ends, so returned references stay valid.
    // The n-point rule sits at index n - 1; the one-point rule is the midpoint with weight 2, the
    // length of [-1, 1].
    static const std::array<GaussLegendreRule, largestRule> rules = [] {
        std::array<GaussLegendreRule, largestRule> made;
        made[0] = GaussLegendreRule{{0.0}, {2.0}};
        for (int k = 2; k <= largestRule; ++k) made[static_cast<std::size_t>(k - 1)] = makeRule(k);
        return made;
    }();
    // Requests outside the table take the nearest rule: 0 gives the one-point rule, 25 the
    // 20-point rule.
    return rules[static_cast<std::size_t>(std::clamp(n, 1, largestRule) - 1)];
}

const GaussLegendreRule& gaussLegendreRuleFor(int dimension) {
    if (dimension > largestRule)
        std::cerr << "Warning: Max number of Gaussian quadrature abscissae = 20 exceeded in the solution of the Fredholm "
                     "equation, 20 abscissae are used."
                  << std::endl;
    return gaussLegendreRule(dimension);
}

// Follows from the integral of P_k^2 over [-1, 1] being 2 / (2k + 1): k = 0 gives 1.41421, k = 1
// gives 0.816497.
double legendreNorm(int k) { return sixDigits(std::sqrt(2.0 / (2.0 * k + 1.0))); }

// v and m are indexed like the field's tags and need an entry for each variable; domain is
// dereferenced and must not be null.
int finiteElementNodeModes(const RandomField& field, Domain* domain, const GaussLegendreRule& rule, int dimension,
                           const std::vector<double>& v, const std::vector<double>& m, std::vector<double>& lambda,
                           std::vector<std::vector<double>>& phi) {
    const std::vector<int>& tags = field.get_random_variable_tags();
    const std::size_t N = tags.size();
    // 2 is the class tag of the lognormal distribution; other tags use the Gaussian kernel
    // unchanged.
    const bool lognormal = field.get_field_distribution_class_tag() == 2;
    const int tag = field.get_tag();

    // Coordinates along the axis: the last of x, y, z above 1e-5.
    std::vector<double> c(N, 0.0);
    for (std::size_t i = 0; i < N; ++i) {
        RandomVariable* variable = domain->getRandomVariable(tags[i]);
        if (variable == nullptr) return -1;
        const std::vector<double>& loc = variable->get_loc();
        if (loc.size() != 3) {
            std::cerr << "The location of random variable # " << tags[i] << " is not set!!" << std::endl;
            return -1;
        }
        for (double component : loc)
            if (component > 1e-5) c[i] = component;
        // Strict increase rejects duplicates too, which keeps the segment length, a divisor below,
        // above zero.
        if (i > 0 && !(c[i] > c[i - 1])) {
            std::cerr << "Error: Hermite_PC_Karhunen_Loeve_expansion - the random variables of random field # " << tag
                      << " must stand at increasing coordinates along the field (random variable # " << tags[i]
                      << " does not)." << std::endl;
            return -1;
        }
    }
    if (N < 2) {
        std::cerr << "Error: Hermite_PC_Karhunen_Loeve_expansion - the random variables of random field # " << tag
                  << " span a segment of zero length." << std::endl;
        return -1;
    }
    const double first = c.front(), length = c.back() - c.front();
    const double l = field.get_corr_length();

    // Marginals at the abscissae.
    const std::size_t G = rule.abscissae.size();
    std::vector<double> x(G), sigma(G), mu(G), sigmaLn(G);
    for (std::size_t g = 0; g < G; ++g) {
        // Maps [-1, 1] onto the segment: with first = 2 and length = 10, abscissa 0 lands at 7.
        x[g] = length * (1.0 + rule.abscissae[g]) * 0.5 + first;
        const double variance = interpolate(c, v, x[g], true);
        mu[g] = interpolate(c, m, x[g], true);
        // The negated comparisons also reject NaN. A lognormal field divides by the mean and by
        // sigmaLn, so neither may be zero.
        if (!(variance > 0.0) || (lognormal && !(mu[g] > 0.0))) {
            std::cerr << "Error: Hermite_PC_Karhunen_Loeve_expansion - the variance or mean of random field # " << tag
                      << " interpolated at " << x[g] << " is not positive." << std::endl;
            return -1;
        }
        sigma[g] = std::sqrt(variance);
        if (lognormal) sigmaLn[g] = std::sqrt(std::log(sigma[g] * sigma[g] / (mu[g] * mu[g]) + 1.0));
    }
    auto gaussian = [l](double d) { return std::exp(-d * d / (l * l)); };
    std::vector<double> R(G * G);
    for (std::size_t g = 0; g < G; ++g)
        for (std::size_t h = 0; h < G; ++h) {
            const double rho = gaussian(std::fabs(x[g] - x[h]));
            // For a lognormal field this is the correlation of the underlying normal variables.
            // With sigma = mu at both points and rho = 0.5 it is ln(1.5) / ln(2) = 0.585; on the
            // diagonal it is 1.
            R[g * G + h] = lognormal ? std::log(rho * sigma[g] * sigma[h] / (mu[g] * mu[h]) + 1.0) /
                                           (sigmaLn[g] * sigmaLn[h])
                                     : rho;
        }
    std::cout << "Integral eigenvalue problem of auto-covariance function is solved." << std::endl;

    // Normalised Legendre polynomials at the abscissae and the variables.
    const std::size_t D = static_cast<std::size_t>(dimension);
    std::vector<double> norm(D);
    for (std::size_t k = 0; k < D; ++k) norm[k] = legendreNorm(static_cast<int>(k));
    std::vector<double> basisAtAbscissae(D * G), basisAtVariables(D * N), eta(N);
    for (std::size_t k = 0; k < D; ++k)
        for (std::size_t g = 0; g < G; ++g)
            basisAtAbscissae[k * G + g] = boost::math::legendre_p(static_cast<int>(k), rule.abscissae[g]) / norm[k];
    // Inverse of the abscissa mapping: the first variable gets -1 and the last 1, the range on
    // which the polynomials are orthogonal.
    for (std::size_t i = 0; i < N; ++i) eta[i] = (c[i] - first) * 2.0 / length - 1.0;
    for (std::size_t k = 0; k < D; ++k)
        for (std::size_t i = 0; i < N; ++i)
            basisAtVariables[k * N + i] = boost::math::legendre_p(static_cast<int>(k), eta[i]) / norm[k];

    // Projection A (column-major for the eigen solver; symmetric as built).
    std::vector<double> A(D * D, 0.0);
    // Double quadrature of the kernel against polynomials k and q. No length factor enters, so the
    // eigenvalues refer to [-1, 1]: a kernel equal to 1 everywhere gives A[0] close to 2 for a
    // segment of any length.
    for (std::size_t k = 0; k < D; ++k)
        for (std::size_t q = 0; q < D; ++q) {
            double sum = 0.0;
            for (std::size_t g = 0; g < G; ++g)
                for (std::size_t h = 0; h < G; ++h)
                    sum += rule.weights[g] * rule.weights[h] * R[g * G + h] * basisAtAbscissae[k * G + g] *
                           basisAtAbscissae[q * G + h];
            A[k + D * q] = sum;
        }

    // How well the projection reproduces the kernel at the variables.
    double difference = 0.0, target = 0.0;
    // Compares the exact kernel with its expansion at each pair of variables, using v and m
    // directly instead of interpolated values. The relative root-sum-square error is only printed;
    // it does not affect the result.
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = 0; j < N; ++j) {
            const double rho = gaussian(std::fabs(c[i] - c[j]));
            double t = rho;
            if (lognormal) {
                const double si = std::sqrt(std::log(v[i] / (m[i] * m[i]) + 1.0));
                const double sj = std::sqrt(std::log(v[j] / (m[j] * m[j]) + 1.0));
                t = std::log(rho * std::sqrt(v[i]) * std::sqrt(v[j]) / (m[i] * m[j]) + 1.0) / (si * sj);
            }
            double approximation = 0.0;
            for (std::size_t k = 0; k < D; ++k)
                for (std::size_t q = 0; q < D; ++q)
                    approximation += basisAtVariables[k * N + i] * A[k + D * q] * basisAtVariables[q * N + j];
            difference += (t - approximation) * (t - approximation);
            target += t * t;
        }
    std::cout << "Auto-covariance function approximated with error = " << std::sqrt(difference) / std::sqrt(target)
              << "." << std::endl;

    std::vector<std::vector<double>> vectors;
    // Fills lambda as well as the vectors; phi is replaced only after this succeeds.
    const int info = orderedEigenpairs(A, dimension, lambda, vectors);
    if (info != 0) {
        std::cout << "Error: LAPACK:: dgeev returned error when solving eigenproblem of matrix storing auto-covariance "
                     "PCE coefficients"
                  << info << std::endl;
        return -1;
    }
    phi.assign(D, std::vector<double>(N, 0.0));
    for (std::size_t k = 0; k < D; ++k)
        for (std::size_t i = 0; i < N; ++i) {
            double sum = 0.0;
            // vectors[k][q] is the weight of polynomial q in mode k, so the sum evaluates the mode
            // at variable i.
            for (std::size_t q = 0; q < D; ++q) sum += vectors[k][q] * basisAtVariables[q * N + i];
            phi[k][i] = sum;
        }
    return 1;
}
