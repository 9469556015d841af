/*
 * Fills a random field's correlation matrix, either from the distances between its variables'
 * points or as the identity. The distance procedure is shared: it asks the concrete kernel for
 * each entry and lets it reject one. The matrix is built in a local and handed to the field only
 * when complete, so a failure leaves the field's matrix alone.
 */
#include "stochastic/RandomFieldKernels.h"

#include <cmath>
#include <iostream>

#include "domain/Domain.h"
#include "stochastic/RandomVariable.h"

namespace {

void noVariables(int tag) {
    std::cerr << "There is not any random variable defined within random field # " << tag << " . " << std::endl;
}

// The point of a variable of the field, or null after a message (no such
// variable in the model, or one without a location).
const std::vector<double>* pointOf(Domain* domain, int variable_tag) {
    RandomVariable* variable = domain->getRandomVariable(variable_tag);
    if (variable == nullptr) return nullptr;
    // The distance reads coordinates 0, 1 and 2, so exactly three are required.
    if (variable->get_loc().size() != 3) {
        std::cerr << "The location of random variable # " << variable_tag << " is not set!!" << std::endl;
        return nullptr;
    }
    return &variable->get_loc();
}

}  // namespace

int RandomFieldDistanceKernel::set_correlation_matrix(Domain* domain) {
    const std::vector<int> tags = get_random_variable_tags();
    const std::size_t n = tags.size();
    // Only a message: an empty field still gets an empty matrix and a result of 1.
    if (n == 0) noVariables(get_tag());
    std::vector<std::vector<double>> matrix(n, std::vector<double>(n, 0.0));
    for (std::size_t i = 0; i < n; ++i) {
        const std::vector<double>* a = pointOf(domain, tags[i]);
        if (a == nullptr) return -1;
        for (std::size_t j = 0; j < n; ++j) {
            const std::vector<double>* b = pointOf(domain, tags[j]);
            if (b == nullptr) return -1;
            const double dx = (*a)[0] - (*b)[0], dy = (*a)[1] - (*b)[1], dz = (*a)[2] - (*b)[2];
            // Points (0, 0, 0) and (3, 4, 0) are 5 apart.
            matrix[i][j] = value(std::sqrt(dx * dx + dy * dy + dz * dz));
            if (!admissible(matrix[i][j])) return -1;
        }
    }
    if (recordsLength()) set_corr_length(kernel_correlation_length);
    set_computed_correlation_matrix(matrix);
    std::cout << "Set " << name() << " correlation for random field # " << get_tag() << "." << std::endl;
    if (marksGaussian()) set_Is_correlation_Gaussian(true);
    return 1;
}

double RandomFieldExponentialCorrelation::value(double d) const { return std::exp(-d / kernel_correlation_length); }

double RandomFieldExponentiallyDampedCosineCorrelation::value(double d) const {
    return std::exp(-d / kernel_correlation_length) * std::cos(d / kernel_correlation_length);
}

bool RandomFieldExponentiallyDampedCosineCorrelation::admissible(double v) const {
    // The test is written so that NaN fails it too. Length -1 at distance 1 gives 2.718 * 0.540 =
    // 1.469, which is refused.
    if (std::fabs(v) <= 1.0) return true;
    std::cerr << "RandomFieldExponentiallyDampedCosineCorrelation - Correlation length parameter is not appropriate!"
              << std::endl;
    return false;
}

// The exponent has no factor of one half: at a distance of one length the value is exp(-1), about
// 0.37.
double RandomFieldGaussianCorrelation::value(double d) const {
    return std::exp(-d * d / (kernel_correlation_length * kernel_correlation_length));
}

double RandomFieldTriangularCorrelation::value(double d) const {
    // Length 10 gives 0.6 at distance 4 and 0 at 12, where the line would have gone negative.
    return kernel_correlation_length >= d ? 1.0 - d / kernel_correlation_length : 0.0;
}

int RandomFieldUncorrelated::set_correlation_matrix(Domain*) {
    const std::size_t n = get_random_variable_tags().size();
    if (n == 0) noVariables(get_tag());
    std::vector<std::vector<double>> matrix(n, std::vector<double>(n, 0.0));
    for (std::size_t i = 0; i < n; ++i) matrix[i][i] = 1.0;
    set_computed_correlation_matrix(matrix);
    std::cout << "Set zero correlation for random field # " << get_tag() << "." << std::endl;
    return 1;
}
