/*
 * Compiles the shared expansion code for the normal distribution and stores its two parameters.
 */
#include "stochastic/HermiteExpansion.h"
#include "stochastic/RandomVariables.h"

// The 2 must match the base class and the extern declaration in the header.
template class RandomVariableOf<RandomVariableGaussian, 2>;

RandomVariableGaussian::RandomVariableGaussian() = default;

RandomVariableGaussian::RandomVariableGaussian(int tag, double mean, double std)
    : RandomVariableOf(tag), Gaussian_mean(mean), Gaussian_std(std) {}

RandomVariableGaussian::RandomVariableGaussian(int tag, double mean, double std, double x, double y, double z)
    : RandomVariableOf(tag, x, y, z), Gaussian_mean(mean), Gaussian_std(std) {}
