#ifndef VESK_STOCHASTIC_RANDOMFIELDKERNELS_H
#define VESK_STOCHASTIC_RANDOMFIELDKERNELS_H

#include "stochastic/RandomField.h"

// Random fields whose correlation is a function of the distance d between
// the points of two variables, for a correlation length l. One procedure
// fills the matrix (every entry, both triangles, from the variables listed at
// that moment); each kernel gives its value and what it records besides.
class RandomFieldDistanceKernel : public RandomField {
public:
    int set_correlation_matrix(Domain* domain) override;
    double get_kernel_correlation_length() const { return kernel_correlation_length; }

protected:
    RandomFieldDistanceKernel(int tag, double length, const char* type)
        : RandomField(tag), kernel_correlation_length(length) {
        set_correlation_type(type);
    }
    virtual double value(double d) const = 0;
    // The word of the success line: "Set <name> correlation for random field # ".
    virtual const char* name() const = 0;
    // Whether the kernel records its length as the field's correlation
    // length, and marks the field Gaussian.
    virtual bool recordsLength() const { return false; }
    virtual bool marksGaussian() const { return false; }
    // False for a value the kernel cannot take (after its message).
    virtual bool admissible(double) const { return true; }

    double kernel_correlation_length = 0.0;
};

// exp(-d/l).
class RandomFieldExponentialCorrelation : public RandomFieldDistanceKernel {
public:
    RandomFieldExponentialCorrelation() : RandomFieldExponentialCorrelation(0) {}
    explicit RandomFieldExponentialCorrelation(int tag, double length = 0.0)
        : RandomFieldDistanceKernel(tag, length, "exponential correlation") {}

protected:
    double value(double d) const override;
    const char* name() const override { return "exponential"; }
    bool recordsLength() const override { return true; }
};

// exp(-d/l) cos(d/l); an entry above 1 in magnitude (a negative length) is
// refused.
class RandomFieldExponentiallyDampedCosineCorrelation : public RandomFieldDistanceKernel {
public:
    RandomFieldExponentiallyDampedCosineCorrelation() : RandomFieldExponentiallyDampedCosineCorrelation(0) {}
    explicit RandomFieldExponentiallyDampedCosineCorrelation(int tag, double length = 0.0)
        : RandomFieldDistanceKernel(tag, length, "exponentially damped cosine correlation") {}

protected:
    double value(double d) const override;
    const char* name() const override { return "exponentially damped cosine"; }
    bool admissible(double v) const override;
};

// exp(-d^2/l^2); the only kernel the finite-element-node expansion takes.
class RandomFieldGaussianCorrelation : public RandomFieldDistanceKernel {
public:
    RandomFieldGaussianCorrelation() : RandomFieldGaussianCorrelation(0) {}
    explicit RandomFieldGaussianCorrelation(int tag, double length = 0.0)
        : RandomFieldDistanceKernel(tag, length, "Gaussian correlation") {}

protected:
    double value(double d) const override;
    const char* name() const override { return "Gaussian"; }
    bool recordsLength() const override { return true; }
    bool marksGaussian() const override { return true; }
};

// 1 - d/l within the length, 0 beyond.
class RandomFieldTriangularCorrelation : public RandomFieldDistanceKernel {
public:
    RandomFieldTriangularCorrelation() : RandomFieldTriangularCorrelation(0) {}
    explicit RandomFieldTriangularCorrelation(int tag, double length = 0.0)
        : RandomFieldDistanceKernel(tag, length, "triangular correlation") {}

protected:
    double value(double d) const override;
    const char* name() const override { return "triangular"; }
};

// The identity: no variable correlates with another; needs no locations.
class RandomFieldUncorrelated : public RandomField {
public:
    RandomFieldUncorrelated() : RandomFieldUncorrelated(0) {}
    explicit RandomFieldUncorrelated(int tag) : RandomField(tag) { set_correlation_type("zero correlation"); }
    int set_correlation_matrix(Domain* domain) override;
};

#endif
