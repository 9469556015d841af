/*
 * Compiles the shared expansion code for the lognormal distribution and keeps two parameter pairs
 * in step: the moments of the variable and those of its logarithm. Whichever pair a constructor
 * receives, the other is derived before it returns.
 */
#include <cmath>

#include "stochastic/HermiteExpansion.h"
#include "stochastic/RandomVariables.h"

template class RandomVariableOf<RandomVariableLognormal>;

RandomVariableLognormal::RandomVariableLognormal() = default;

RandomVariableLognormal::RandomVariableLognormal(int tag, double m, double s) : RandomVariableOf(tag) {
    fromMarginal(m, s);
}

RandomVariableLognormal::RandomVariableLognormal(int tag, double m, double s, double x, double y, double z)
    : RandomVariableOf(tag, x, y, z) {
    fromMarginal(m, s);
}

// The trailing int carries no value; it marks the pair as the parameters of the logarithm.
RandomVariableLognormal::RandomVariableLognormal(int tag, double mu, double sigma, int) : RandomVariableOf(tag) {
    fromLognormal(mu, sigma);
}

RandomVariableLognormal::RandomVariableLognormal(int tag, double mu, double sigma, double x, double y, double z, int)
    : RandomVariableOf(tag, x, y, z) {
    fromLognormal(mu, sigma);
}

// mu = ln(m^2 / sqrt(m^2 + s^2)), sigma = sqrt(ln(s^2/m^2 + 1)).
void RandomVariableLognormal::fromMarginal(double m, double s) {
    marginal_mean = m;
    marginal_std = s;
    const double m2 = m * m, s2 = s * s;
    // Needs a nonzero m: m = 1 and s = 1 give mu = -0.3466 and sigma = 0.8326.
    Lognormal_mean = std::log(m2 / std::sqrt(m2 + s2));
    Lognormal_std = std::sqrt(std::log(s2 / m2 + 1.0));
}

// m = exp(sigma^2 / 2 + mu), s = sqrt((exp(sigma^2) - 1) exp(2 mu + sigma^2)).
void RandomVariableLognormal::fromLognormal(double mu, double sigma) {
    Lognormal_mean = mu;
    Lognormal_std = sigma;
    const double sigma2 = sigma * sigma;
    // mu = 0 and sigma = 1 give a mean of 1.6487 and a standard deviation of 2.1612.
    marginal_mean = std::exp(sigma2 * 0.5 + mu);
    marginal_std = std::sqrt((std::exp(sigma2) - 1.0) * std::exp((mu + mu) + sigma2));
}
