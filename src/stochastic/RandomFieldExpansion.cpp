// The Hermite polynomial-chaos Karhunen-Loeve expansion of a random field.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "domain/Domain.h"
#include "numerics/EigenvectorSign.h"
#include "numerics/StopRequest.h"
#include "stochastic/Polynomial.h"
#include "stochastic/RandomField.h"
#include "stochastic/RandomFieldKernels.h"
#include "stochastic/RandomFieldModes.h"
#include "stochastic/RandomVariable.h"

extern "C" {
void dsyev_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w, double* work,
            const int* lwork, int* info);
void dgeev_(const char* jobvl, const char* jobvr, const int* n, double* a, const int* lda, double* wr, double* wi,
            double* vl, const int* ldvl, double* vr, const int* ldvr, double* work, const int* lwork, int* info);
}

namespace {
// The dense eigenvalue solves of a covariance matrix cannot be interrupted.
constexpr const char* eigenCall = "the eigenvalue solve of the random field's covariance matrix";
}  // namespace

int orderedEigenpairs(std::vector<double> matrix, int n, std::vector<double>& values,
                      std::vector<std::vector<double>>& vectors) {
    values.clear();
    vectors.clear();
    if (n < 1) return 0;
    const std::size_t nn = static_cast<std::size_t>(n);
    std::vector<double> wr(nn), wi(nn), vl(nn * nn), vr(nn * nn), work(6 * nn);
    const int lwork = 6 * n;
    int info = 0;
    const stop_request::LongCall call(eigenCall);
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
        fixEigenvectorSign(vectors.back().data(), nn);
    }
    return 0;
}

int orderedSymmetricEigenpairs(std::vector<double> matrix, int n, std::vector<double>& values,
                               std::vector<std::vector<double>>& vectors) {
    values.clear();
    vectors.clear();
    if (n < 1) return 0;
    const std::size_t nn = static_cast<std::size_t>(n);
    std::vector<double> w(nn);
    int info = 0, lwork = -1;
    double size = 0.0;
    dsyev_("V", "U", &n, matrix.data(), &n, w.data(), &size, &lwork, &info);
    if (info != 0) return info;
    lwork = std::max(static_cast<int>(size), 3 * n);
    std::vector<double> work(static_cast<std::size_t>(lwork));
    {
        const stop_request::LongCall call(eigenCall);
        dsyev_("V", "U", &n, matrix.data(), &n, w.data(), work.data(), &lwork, &info);
    }
    if (info != 0) return info;
    // Ascending from LAPACK: the largest first here, each eigenvector as
    // fixEigenvectors gives it (the basis of a repeated eigenvalue the one
    // its eigenspace fixes, every vector signed by its largest entry).
    std::vector<double> descending(nn * nn);
    for (std::size_t k = 0; k < nn; ++k) {
        values.push_back(w[nn - 1 - k]);
        std::copy(matrix.begin() + static_cast<std::ptrdiff_t>((nn - 1 - k) * nn),
                  matrix.begin() + static_cast<std::ptrdiff_t>((nn - k) * nn),
                  descending.begin() + static_cast<std::ptrdiff_t>(k * nn));
    }
    fixEigenvectors(values, descending.data(), nn);
    for (std::size_t k = 0; k < nn; ++k)
        vectors.emplace_back(descending.begin() + static_cast<std::ptrdiff_t>(k * nn),
                             descending.begin() + static_cast<std::ptrdiff_t>((k + 1) * nn));
    return 0;
}

std::string correlationMatrixFault(const std::vector<std::vector<double>>& R) {
    const std::size_t N = R.size();
    std::ostringstream why;
    auto entry = [&](std::size_t i, std::size_t j) -> std::ostringstream& {
        why << "its entry (" << i + 1 << ", " << j + 1 << ") is " << R[i][j];
        return why;
    };
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = 0; j < N; ++j) {
            const double r = R[i][j];
            if (!std::isfinite(r)) return entry(i, j) << ", not a number", why.str();
            if (i == j && std::fabs(r - 1.0) > 1e-6)
                return entry(i, j) << ": a variable's correlation with itself is 1", why.str();
            if (i != j && std::fabs(r) > 1.0)
                return entry(i, j) << ", outside [-1, 1], where every correlation lies", why.str();
            if (j > i && std::fabs(r - R[j][i]) > 1e-6)
                return entry(i, j) << " and its mirror (" << j + 1 << ", " << i + 1 << ") " << R[j][i]
                                   << ": a correlation matrix is symmetric",
                       why.str();
        }
    std::vector<double> flat(N * N), values;
    std::vector<std::vector<double>> vectors;
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = 0; j < N; ++j) flat[j * N + i] = R[i][j];
    if (orderedSymmetricEigenpairs(flat, static_cast<int>(N), values, vectors) != 0)
        return "its eigenvalues could not be computed";
    if (!values.empty() && values.back() < -1e-6 * static_cast<double>(N)) {
        why << "it is not positive semi-definite: its least eigenvalue is " << values.back()
            << ", where the correlations of any set of variables have none below 0 (an entry too large for the "
               "others)";
        return why.str();
    }
    return "";
}

namespace {

bool refuse(const char* what, int tag) {
    std::cerr << "Error: Hermite_PC_Karhunen_Loeve_expansion - " << what << " (random field # " << tag << ")."
              << std::endl;
    return false;
}

// A share of a variable's variance below this is none: such a variable's
// entries in the retained eigenvectors are round-off (a share of 1e-12 is an
// entry of 1e-6 of a unit vector, still held to ten digits).
constexpr double noShare = 1e-12;
// The least share of a variable's variance that the retained modes carry
// without a warning.
constexpr double wellCaptured = 0.9;

std::string number(double x) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", x);
    return text;
}

// How the retained modes carry the variance of the field's variables: the
// share of each (the sum of lambda_k phi_ki^2 over the retained modes, over
// the variable's underlying Gaussian variance, which all modes add up to).
struct CapturedVariance {
    std::vector<double> share;
    double least = 1.0;
    std::size_t leastAt = 0;
    std::size_t below = 0;      // variables under wellCaptured
    std::size_t none = 0;       // variables under noShare
    std::size_t firstNone = 0;
    // The smallest dimension whose modes carry wellCaptured of every
    // variable's variance; 0 where the modes computed do not tell.
    int needed = 0;

    // False after a message when a variable carries none of its variance.
    bool acceptable(const RandomField& field, const std::vector<RandomVariable*>& rv, std::size_t D) const;
    // The warning of an expansion that carries less than wellCaptured at
    // some variable, with the correlation the rescaling distorts most (w_ik
    // at powers[(i D + k) O + 1]; G the underlying Gaussian correlation, empty
    // where the modes come from the finite-element nodes).
    void warn(const RandomField& field, const std::vector<RandomVariable*>& rv, const std::vector<double>& powers,
              const std::vector<double>& G, std::size_t D, std::size_t O) const;
    // Why the shares are small and what to change, for both messages.
    std::string advice(const RandomField& field, const std::vector<RandomVariable*>& rv) const;
};

CapturedVariance capturedVariance(const std::vector<double>& lambda, const std::vector<std::vector<double>>& phi,
                                  const std::vector<double>& G, std::size_t N, std::size_t D, bool feNodes) {
    CapturedVariance c;
    std::vector<double> sum(N, 0.0), variance(N, 1.0);
    for (std::size_t k = 0; k < D; ++k)
        for (std::size_t i = 0; i < N; ++i) sum[i] += lambda[k] * phi[k][i] * phi[k][i];
    // The finite-element-node modes are those of a correlation (1 at zero
    // distance).
    if (!feNodes)
        for (std::size_t i = 0; i < N; ++i) variance[i] = G[i + N * i];
    auto shareOf = [&](std::size_t i) { return variance[i] > 0.0 ? sum[i] / variance[i] : 0.0; };
    c.share.resize(N);
    for (std::size_t i = 0; i < N; ++i) {
        const double share = shareOf(i);
        c.share[i] = share;
        if (share < c.least) {
            c.least = share;
            c.leastAt = i;
        }
        if (share < wellCaptured) ++c.below;
        if (share < noShare && c.none++ == 0) c.firstNone = i;
    }
    if (feNodes || c.least >= wellCaptured) return c;
    for (std::size_t k = D; k < lambda.size() && lambda[k] > 0.0; ++k) {
        double least = 1.0;
        for (std::size_t i = 0; i < N; ++i) {
            sum[i] += lambda[k] * phi[k][i] * phi[k][i];
            least = std::min(least, shareOf(i));
        }
        if (least >= wellCaptured) {
            c.needed = static_cast<int>(k + 1);
            break;
        }
    }
    return c;
}

std::string CapturedVariance::advice(const RandomField& field, const std::vector<RandomVariable*>& rv) const {
    std::string why;
    bool shortLength = false;
    if (field.get_correlation_type() == "zero correlation") {
        why = " The field's variables do not correlate (zero correlation): each needs a dimension of its own.";
    } else if (const auto* kernel = dynamic_cast<const RandomFieldDistanceKernel*>(&field)) {
        // The nearest two variables at distinct points, and their correlation.
        const std::vector<std::vector<double>>& R = field.get_correlation_matrix();
        double nearest = 0.0;
        std::size_t a = 0, b = 0;
        for (std::size_t i = 0; i < rv.size(); ++i)
            for (std::size_t j = i + 1; j < rv.size(); ++j) {
                const std::vector<double>& p = rv[i]->get_loc();
                const std::vector<double>& q = rv[j]->get_loc();
                if (p.size() != 3 || q.size() != 3) continue;
                const double d = std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                                           (p[2] - q[2]) * (p[2] - q[2]));
                if (d > 0.0 && (nearest == 0.0 || d < nearest)) {
                    nearest = d;
                    a = i;
                    b = j;
                }
            }
        if (nearest > 0.0 && a < R.size() && b < R[a].size() && std::fabs(R[a][b]) < 0.1) {
            shortLength = true;
            const std::vector<int>& tags = field.get_random_variable_tags();
            why = " The correlation length " + number(kernel->get_kernel_correlation_length()) +
                  " m is short against the " + number(nearest) + " m between the nearest two of its variables (# " +
                  std::to_string(tags[a]) + " and # " + std::to_string(tags[b]) + ", which correlate " +
                  number(R[a][b]) + "): the variables are all but independent, and each needs a dimension of its own.";
        }
    }
    const std::string longer = shortLength ? " or a longer correlation length" : "";
    if (needed > 0)
        return why + " Use " + std::to_string(needed) + " dimensions (they carry " + number(100.0 * wellCaptured) +
               "% of every variable's variance)" + longer + ".";
    return why + " Use a larger dimension" + longer + ".";
}

bool CapturedVariance::acceptable(const RandomField& field, const std::vector<RandomVariable*>& rv,
                                  std::size_t D) const {
    if (none == 0) return true;
    const std::vector<int>& tags = field.get_random_variable_tags();
    std::cerr << "Error: Hermite_PC_Karhunen_Loeve_expansion - random variable # " << tags[firstNone]
              << " of random field # " << field.get_tag() << " carries none of its variance in the " << D
              << (D == 1 ? " retained dimension" : " retained dimensions") << " (a share of " << number(share[firstNone]) << "; " << none << " of its "
              << tags.size() << " variables carry less than " << number(noShare)
              << "), so its coefficients cannot be computed (each variable is rescaled to its full variance)."
              << advice(field, rv) << " Nothing is expanded." << std::endl;
    return false;
}

void CapturedVariance::warn(const RandomField& field, const std::vector<RandomVariable*>& rv,
                            const std::vector<double>& powers, const std::vector<double>& G, std::size_t D,
                            std::size_t O) const {
    const std::vector<int>& tags = field.get_random_variable_tags();
    const std::size_t N = tags.size();
    std::cerr << "WARNING: the Karhunen-Loeve expansion of random field # " << field.get_tag() << " in " << D
              << (D == 1 ? " dimension" : " dimensions") << " carries " << number(100.0 * least) << "% of the variance of random variable # "
              << tags[leastAt] << " (the least; " << below << " of its " << N << " variables carry less than "
              << number(100.0 * wellCaptured) << "%). Each variable is rescaled to its full variance, which raises "
              << "its correlation with the others";
    if (!G.empty()) {
        double worst = -1.0, implied = 0.0, given = 0.0;
        std::size_t a = 0, b = 0;
        for (std::size_t i = 0; i < N; ++i)
            for (std::size_t j = i + 1; j < N; ++j) {
                double r = 0.0;
                for (std::size_t k = 0; k < D; ++k) r += powers[(i * D + k) * O + 1] * powers[(j * D + k) * O + 1];
                const double target = G[i + N * j] / std::sqrt(G[i + N * i] * G[j + N * j]);
                if (std::fabs(r - target) > worst) {
                    worst = std::fabs(r - target);
                    implied = r;
                    given = target;
                    a = i;
                    b = j;
                }
            }
        if (worst >= 0.0)
            std::cerr << ": random variables # " << tags[a] << " and # " << tags[b] << " correlate "
                      << number(implied) << " in the expansion, where the field gives " << number(given);
    }
    std::cerr << "." << advice(field, rv) << std::endl;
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
    // Its eigenvalues below zero would be left out with the modes not
    // retained, or refused as retained ones: a correlation of 1.5 in four
    // variables expanded in three dimensions recorded 125% of a variable's
    // variance captured.
    if (const std::string fault = correlationMatrixFault(correlation_matrix); !fault.empty())
        return refuse(("the correlation given is no correlation matrix: " + fault).c_str(), tag), -1;

    // Every eigenpair found (all N in the random-variable mode, `dimension`
    // in the finite-element-node mode), the retained ones first.
    std::vector<double> lambda;
    std::vector<std::vector<double>> phi;  // phi[k][i]
    // The underlying Gaussian correlation (random-variable mode), whose
    // diagonal is the variance each variable's modes add up to.
    std::vector<double> G;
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
        {
            std::vector<std::vector<double>> C(N, std::vector<double>(N));
            for (std::size_t i = 0; i < N; ++i)
                for (std::size_t j = 0; j < N; ++j)
                    C[i][j] = std::sqrt(v[i]) * correlation_matrix[i][j] * std::sqrt(v[j]);
            if (!underlyingGaussianCorrelation(a, C, inverse_order, tolerance, tag, G)) return -1;
        }
        // G is symmetric as built (each pair's polynomial is its mirror's):
        // its eigenvectors are orthonormal, also within a set of equal
        // eigenvalues, so that the modes of every variable add up to its
        // variance.
        const int info = orderedSymmetricEigenpairs(G, n, lambda, phi);
        if (info != 0) {
            std::cout << "Error: LAPACK:: dsyev returned error during eigen solving " << info << std::endl;
            return -1;
        }
        // Every eigenvalue is known here: one below zero (beyond round-off)
        // would be left out with the modes not retained, whatever the
        // dimension, and the modes kept would carry more than the variance.
        double trace = 0.0;
        for (std::size_t i = 0; i < N; ++i) trace += G[i * N + i];
        if (lambda.back() < -1e-6 * std::fabs(trace)) {
            std::cerr << "Error: Hermite_PC_Karhunen_Loeve_expansion - the Gaussian correlation underlying the "
                         "marginals and correlations of random field # "
                      << tag << " is not positive semi-definite: its least eigenvalue is " << lambda.back()
                      << " (of " << trace
                      << " in all), so no Gaussian field has them; at any dimension the modes would carry more than "
                         "the variance. Nothing is expanded."
                      << std::endl;
            return -1;
        }
    }
    // A retained mode of zero or negative eigenvalue has no real weight.
    for (int k = 0; k < dimension; ++k)
        if (!(lambda[static_cast<std::size_t>(k)] > 0.0)) {
            std::cerr << "Error: Hermite_PC_Karhunen_Loeve_expansion - retained eigenvalue " << k + 1 << " of random field # "
                      << tag << " is " << lambda[static_cast<std::size_t>(k)]
                      << ", not above 0; choose a smaller dimension." << std::endl;
            return -1;
        }

    // The share of each variable's variance that the retained modes carry.
    // Each variable is rescaled to its full variance below; a variable of no
    // share would be 0/0.
    const std::size_t D = static_cast<std::size_t>(dimension);
    const CapturedVariance captured = capturedVariance(lambda, phi, G, N, D, feNodes);
    if (!captured.acceptable(*this, rv, D)) return -1;

    // KL weights w[i][k], and their powers up to the order.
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

    if (captured.least < wellCaptured) captured.warn(*this, rv, powers, G, D, O);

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
    KL_eigenvalues.assign(lambda.begin(), lambda.begin() + static_cast<std::ptrdiff_t>(D));
    captured_variance = captured.share;
    Is_PC_KL_computed = true;
    return 1;
}
