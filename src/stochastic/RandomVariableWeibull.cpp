#include <boost/math/special_functions/gamma.hpp>

#include "stochastic/HermiteExpansion.h"
#include "stochastic/RandomVariables.h"

template class RandomVariableOf<RandomVariableWeibull>;

RandomVariableWeibull::RandomVariableWeibull() = default;

RandomVariableWeibull::RandomVariableWeibull(int tag, double shape, double scale)
    : RandomVariableOf(tag), shape_parameter(shape), scale_parameter(scale) {}

RandomVariableWeibull::RandomVariableWeibull(int tag, double shape, double scale, double x, double y, double z)
    : RandomVariableOf(tag, x, y, z), shape_parameter(shape), scale_parameter(scale) {}

// lambda Gamma(1 + 1/k); the distribution is built first so that invalid
// parameters are refused by the library.
double RandomVariableWeibull::get_marginal_mean() {
    (void)distribution();
    return scale_parameter * boost::math::tgamma(1.0 + 1.0 / shape_parameter);
}

// lambda^2 (Gamma(1 + 2/k) - Gamma(1 + 1/k)^2).
double RandomVariableWeibull::get_marginal_variance() {
    (void)distribution();
    const double g1 = boost::math::tgamma(1.0 + 1.0 / shape_parameter);
    const double g2 = boost::math::tgamma(1.0 + 2.0 / shape_parameter);
    return warnIfZeroVariance((g2 - g1 * g1) * (scale_parameter * scale_parameter));
}
