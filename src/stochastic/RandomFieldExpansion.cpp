// The Hermite polynomial-chaos Karhunen-Loeve expansion of a random field.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <stdexcept>

#include "domain/Domain.h"
#include "stochastic/Polynomial.h"
#include "stochastic/RandomField.h"
#include "stochastic/RandomFieldModes.h"
#include "stochastic/RandomVariable.h"

extern "C" {
void dgeev_(const char* jobvl, const char* jobvr, const int* n, double* a, const int* lda, double* wr, double* wi,
            double* vl, const int* ldvl, double* vr, const int* ldvr, double* work, const int* lwork, int* info);
}

int orderedEigenpairs(std::vector<double> matrix, int n, std::vector<double>& values,
                      std::vector<std::vector<double>>& vectors) {
    values.clear();
    vectors.clear();
    if (n < 1) return 0;
    const std::size_t nn = static_cast<std::size_t>(n);
    std::vector<double> wr(nn), wi(nn), vl(nn * nn), vr(nn * nn), work(6 * nn);
    const int lwork = 6 * n;
    int info = 0;
    dgeev_("N", "V", &n, matrix.data(), &n, wr.data(), wi.data(), vl.data(), &n, vr.data(), &n, work.data(), &lwork,
           &info);
    if (info != 0) return info;
    std::vector<std::size_t> order(nn);
    for (std::size_t k = 0; k < nn; ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return wr[a] > wr[b]; });
    for (std::size_t k : order) {
        values.push_back(wr[k]);
        vectors.emplace_back(vr.begin() + static_cast<std::ptrdiff_t>(k * nn),
                             vr.begin() + static_cast<std::ptrdiff_t>((k + 1) * nn));
    }
    return 0;
}

namespace {

bool refuse(const char* what, int tag) {
    std::cerr << "Error: Hermite_PC_Karhunen_Loeve_expansion - " << what << " (random field # " << tag << ")."
              << std::endl;
    return false;
}

}  // namespace

bool underlyingGaussianCorrelation(const std::vector<std::vector<double>>& a,
                                   const std::vector<std::vector<double>>& C, int inverse_order, double tolerance,
                                   int tag, std::vector<double>& G) {
    const std::size_t n = a.size();
    G.assign(n * n, 0.0);
    std::vector<double> coefficients(static_cast<std::size_t>(inverse_order) + 1);
    std::vector<double> re(static_cast<std::size_t>(inverse_order) + 1), im(re.size());
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) {
            double& g = G[i + n * j];
            if (inverse_order == 1) {
                g = C[i][j] / (a[i][1] * a[j][1]);
                continue;
            }
            coefficients[0] = -C[i][j];
            for (int k = 1; k <= inverse_order; ++k)
                coefficients[static_cast<std::size_t>(k)] = fact(k) * a[i][static_cast<std::size_t>(k)] *
                                                            a[j][static_cast<std::size_t>(k)];
            Polynomial polynomial;
            polynomial.SetCoefficients(coefficients.data(), inverse_order);
            int count = 0;
            if (polynomial.FindRoots(re.data(), im.data(), &count) != PolynomialRootFinder::ROOTS_FOUND) continue;
            int admissible = 0;
            for (int r = 0; r < count && r < polynomial.Degree(); ++r) {
                const double x = re[static_cast<std::size_t>(r)], q = im[static_cast<std::size_t>(r)];
                if (std::fabs(q) <= 0.1 * std::fabs(x) && std::fabs(x) <= 1.0 + tolerance && std::fabs(q) <= 0.05) {
                    ++admissible;
                    g = x;
                }
            }
            if (admissible == 1) continue;
            std::cerr << (admissible == 0 ? "No reasonable root" : "More than one root")
                      << " exists for invser Gaussian correlation kernel of random field # " << tag << " ! "
                      << std::endl;
            return false;
        }
    return true;
}

int RandomField::Hermite_PC_Karhunen_Loeve_expansion(int dimension, int order, Domain* domain, int inverse_order,
                                                     int number_of_FE_nodes, double tolerance) {
    const bool feNodes = number_of_FE_nodes > dimension;
    const std::vector<int> tags = random_variable_tags;
    const std::size_t N = tags.size();
    const int n = static_cast<int>(N);

    // Refusals that need no computation: the field stays as it was.
    if (order < 1) return refuse("the order must be at least 1", tag), -1;
    if (inverse_order < 1 || inverse_order > order)
        return refuse("the inverse order must lie between 1 and the order", tag), -1;
    if (dimension < 1) return refuse("the dimension must be at least 1", tag), -1;
    if (N == 0) {
        std::cerr << "There is not any random variable defined within random field # " << tag << " . " << std::endl;
        return -1;
    }
    if (std::max(n, dimension) < number_of_FE_nodes) {
        std::cerr << "Error: Random variables must be defined at each FE node." << std::endl;
        return -1;
    }
    if (!feNodes && dimension > n)
        return refuse("the dimension exceeds the number of random variables", tag), -1;
    const int P = num_PCterms(dimension, order);
    if (P < 0) return -1;
    if (Is_PC_info_set && PC_info.size() != static_cast<std::size_t>(P) * static_cast<std::size_t>(dimension))
        return refuse("the polynomial chaos table held does not match the dimension and order", tag), -1;
    if (Is_KL_dimension_global_index_set && KL_dimension_global_index.size() != static_cast<std::size_t>(dimension))
        return refuse("the global dimension mapping held does not match the dimension", tag), -1;

    const GaussLegendreRule* rule = feNodes ? &gaussLegendreRuleFor(dimension) : nullptr;

    // Marginal expansions.
    auto& variables = *domain->getRandomVariables();
    std::vector<RandomVariable*> rv(N);
    for (std::size_t i = 0; i < N; ++i) rv[i] = variables.at(tags[i]);
    std::vector<std::vector<double>> a(N);
    std::vector<double> v(N), m(N);
    for (std::size_t i = 0; i < N; ++i) {
        v[i] = rv[i]->get_marginal_variance();
        m[i] = rv[i]->get_marginal_mean();
        if (rv[i]->compute_marginal_PC_coeff(order) != 1) {
            std::cerr << " Error while computing marginal Hermite polynomial chaos for random variable # " << tags[i]
                      << " ." << std::endl;
            return -1;
        }
        const std::vector<double>& c = rv[i]->get_marginal_PC_ceoff();
        a[i].assign(c.begin(), c.begin() + std::min<std::ptrdiff_t>(order + 1, static_cast<std::ptrdiff_t>(c.size())));
        a[i].resize(static_cast<std::size_t>(order) + 1, 0.0);
    }

    if (!Is_correlation_set && set_correlation_matrix(domain) != 1) return -1;
    if (correlation_matrix.size() != N ||
        std::any_of(correlation_matrix.begin(), correlation_matrix.end(),
                    [&](const std::vector<double>& row) { return row.size() != N; }))
        return refuse("the correlation matrix is not N by N for the N random variables", tag), -1;

    std::vector<double> lambda;
    std::vector<std::vector<double>> phi;  // phi[k][i]
    if (feNodes) {
        if (!Is_correlation_Gaussian) {
            std::cerr << "Error: number_of_FE_nodes > dimension can be used for Gaussian correlation only."
                      << std::endl;
            return -1;
        }
        set_marginal_mean_var(domain);
        if (field_distribution_class_tag != 1 && field_distribution_class_tag != 2) {
            std::cerr << "Error: number_of_FE_nodes > dimension can be used for Gaussian fields or lognormal fields only."
                      << std::endl;
            return -1;
        }
        if (finiteElementNodeModes(*this, domain, *rule, dimension, v, m, lambda, phi) != 1) return -1;
    } else {
        std::vector<double> G;
        {
            std::vector<std::vector<double>> C(N, std::vector<double>(N));
            for (std::size_t i = 0; i < N; ++i)
                for (std::size_t j = 0; j < N; ++j)
                    C[i][j] = std::sqrt(v[i]) * correlation_matrix[i][j] * std::sqrt(v[j]);
            if (!underlyingGaussianCorrelation(a, C, inverse_order, tolerance, tag, G)) return -1;
        }
        std::vector<std::vector<double>> vectors;
        const int info = orderedEigenpairs(std::move(G), n, lambda, vectors);
        if (info != 0) {
            std::cout << "Error: LAPACK:: dgeev returned error during eigen solving " << info << std::endl;
            return -1;
        }
        lambda.resize(static_cast<std::size_t>(dimension));
        vectors.resize(static_cast<std::size_t>(dimension));
        phi = std::move(vectors);
    }
    // A retained mode of zero or negative eigenvalue has no real weight.
    for (int k = 0; k < dimension; ++k)
        if (!(lambda[static_cast<std::size_t>(k)] > 0.0)) {
            std::cerr << "Error: Hermite_PC_Karhunen_Loeve_expansion - retained eigenvalue " << k + 1 << " of random field # "
                      << tag << " is " << lambda[static_cast<std::size_t>(k)]
                      << ", not above 0; choose a smaller dimension." << std::endl;
            return -1;
        }

    // KL weights w[i][k], and their powers up to the order.
    const std::size_t D = static_cast<std::size_t>(dimension);
    const std::size_t O = static_cast<std::size_t>(order) + 1;
    std::vector<double> powers(N * D * O);  // w[i][k]^e at (i*D + k)*O + e
    for (std::size_t i = 0; i < N; ++i) {
        double s = 0.0;
        for (std::size_t k = 0; k < D; ++k) s += lambda[k] * phi[k][i] * phi[k][i];
        s = std::sqrt(s);
        for (std::size_t k = 0; k < D; ++k) {
            const double w = std::sqrt(lambda[k]) * phi[k][i] / s;
            double* p = &powers[(i * D + k) * O];
            p[0] = 1.0;
            for (std::size_t e = 1; e < O; ++e) p[e] = p[e - 1] * w;
        }
    }

    // The basis: the table held, or the one of (dimension, order).
    const std::vector<int> table = Is_PC_info_set ? PC_info : generate_PC_info(dimension, order);
    const std::size_t terms = static_cast<std::size_t>(P);
    std::vector<double> factorPerTerm(terms, 0.0);  // t! / V_j
    std::vector<int> totalOrder(terms, 0);
    for (std::size_t j = 1; j < terms; ++j) {
        double variance = 1.0;
        int t = 0;
        for (std::size_t k = 0; k < D; ++k) {
            const int e = table[j * D + k];
            variance *= fact(e);
            t += e;
        }
        totalOrder[j] = t;
        factorPerTerm[j] = fact(t) / variance;
    }
    std::vector<double> total(N * terms);
    for (std::size_t i = 0; i < N; ++i) {
        double* c = &total[i * terms];
        c[0] = a[i][0];
        for (std::size_t j = 1; j < terms; ++j) {
            double product = factorPerTerm[j] * a[i][static_cast<std::size_t>(totalOrder[j])];
            for (std::size_t k = 0; k < D; ++k) product *= powers[(i * D + k) * O + static_cast<std::size_t>(table[j * D + k])];
            c[j] = product;
        }
    }

    // Success: the field and its variables take the expansion.
    set_marginal_order(order);
    set_dimension_num(dimension);
    if (!Is_PC_info_set) {
        PC_info = table;
        Is_PC_info_set = true;
    }
    set_num_PCterms(dimension, order);
    set_PC_basis_variance(dimension, order);
    for (std::size_t i = 0; i < N; ++i)
        rv[i]->set_multidim_PC_coeff(std::vector<double>(total.begin() + static_cast<std::ptrdiff_t>(i * terms),
                                                         total.begin() + static_cast<std::ptrdiff_t>((i + 1) * terms)));
    total_PC_coeff = std::move(total);
    Is_PC_KL_computed = true;
    return 1;
}
