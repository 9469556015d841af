/*
 * Compiles the shared expansion code for the gamma distribution and fills its shape and scale,
 * either directly or from a mean and standard deviation.
 */
#include "stochastic/HermiteExpansion.h"
#include "stochastic/RandomVariables.h"

template class RandomVariableOf<RandomVariableGamma>;

RandomVariableGamma::RandomVariableGamma() = default;

RandomVariableGamma::RandomVariableGamma(int tag, double shape, double scale)
    : RandomVariableOf(tag), shape_parameter(shape), scale_parameter(scale) {}

RandomVariableGamma::RandomVariableGamma(int tag, double shape, double scale, double x, double y, double z)
    : RandomVariableOf(tag, x, y, z), shape_parameter(shape), scale_parameter(scale) {}

// The unnamed int only selects this overload; its value is ignored.
RandomVariableGamma::RandomVariableGamma(int tag, double m, double s, int) : RandomVariableOf(tag) {
    fromMeanAndStd(m, s);
}

RandomVariableGamma::RandomVariableGamma(int tag, double m, double s, double x, double y, double z, int)
    : RandomVariableOf(tag, x, y, z) {
    fromMeanAndStd(m, s);
}

// The scale first, then the shape from the rounded scale.
void RandomVariableGamma::fromMeanAndStd(double m, double s) {
    marginal_mean = m;
    marginal_std = s;
    // Needs a nonzero m. With m = 4 and s = 2 the scale is 1 and the shape 4, giving back mean 4
    // and variance 4.
    scale_parameter = (s * s) / m;
    shape_parameter = m / scale_parameter;
}
