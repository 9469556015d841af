#ifndef VESK_STOCHASTIC_HERMITEEXPANSION_H
#define VESK_STOCHASTIC_HERMITEEXPANSION_H

// The coefficient quadrature of the marginal expansions; included only by
// the files that instantiate a distribution.

#include <boost/math/distributions/normal.hpp>
#include <boost/math/quadrature/trapezoidal.hpp>

#include "stochastic/RandomVariable.h"

namespace hermite_expansion {

// The probabilists' Hermite polynomial He_k at x and k!, k = 0 ... 7, in the
// monomial forms of the expansion's table.
inline double He(int k, double x) {
    const double x2 = x * x;
    switch (k) {
        case 0: return 1.0;
        case 1: return x;
        case 2: return x2 - 1.0;
        case 3: return x * (x2 - 3.0);
        case 4: return x2 * x2 - 6.0 * x2 + 3.0;
        case 5: return x * (x2 * x2 - 10.0 * x2 + 15.0);
        case 6: return x2 * x2 * x2 - 15.0 * x2 * x2 + 45.0 * x2 - 15.0;
        default: return x * (x2 * x2 * x2 - 21.0 * x2 * x2 + 105.0 * x2 - 105.0);
    }
}

constexpr double factorial[RandomVariable::computedCoefficients] = {1, 1, 2, 6, 24, 120, 720, 5040};

}  // namespace hermite_expansion

template <class Distribution>
std::vector<double> marginalHermiteCoefficients(const Distribution& distribution, int integrated) {
    const boost::math::normal_distribution<double> standard(0.0, 1.0);
    std::vector<double> c(RandomVariable::computedCoefficients, 0.0);
    for (int k = 0; k < integrated && k < RandomVariable::computedCoefficients; ++k) {
        auto integrand = [&](double xi) {
            const double p = boost::math::cdf(standard, xi);
            const double q = boost::math::quantile(distribution, p);
            return hermite_expansion::He(k, xi) * q * boost::math::pdf(standard, xi) /
                   hermite_expansion::factorial[k];
        };
        c[static_cast<std::size_t>(k)] = boost::math::quadrature::trapezoidal(integrand, -8.0, 8.0, 1e-6, 20);
    }
    return c;
}

#endif
