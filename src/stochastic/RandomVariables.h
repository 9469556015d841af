#ifndef VESK_STOCHASTIC_RANDOMVARIABLES_H
#define VESK_STOCHASTIC_RANDOMVARIABLES_H

// The four distributions of the random variables. Parameters are plain
// numbers, stored unvalidated: the distribution library checks them when the
// coefficients are computed (its domain error leaves the computation, nothing
// stored). Each class sets its distribution class tag.

#include <boost/math/distributions/gamma.hpp>
#include <boost/math/distributions/lognormal.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/weibull.hpp>

#include "stochastic/RandomVariable.h"

// Normal with mean mu and standard deviation sigma (class tag 1). X = mu +
// sigma xi exactly, so only c_0 and c_1 are integrated; c_2 ... c_7 are 0.
class RandomVariableGaussian : public RandomVariableOf<RandomVariableGaussian, 2> {
public:
    static constexpr int classTag = 1;
    RandomVariableGaussian();
    RandomVariableGaussian(int tag, double mean, double std);
    RandomVariableGaussian(int tag, double mean, double std, double x, double y, double z);

    double get_marginal_mean() override { return Gaussian_mean; }
    double get_marginal_variance() override { return warnIfZeroVariance(Gaussian_std * Gaussian_std); }
    boost::math::normal_distribution<double> distribution() const { return {Gaussian_mean, Gaussian_std}; }

private:
    double Gaussian_mean = 0.0;
    double Gaussian_std = 0.0;
};

// ln X normal with mean mu and standard deviation sigma (class tag 2), made
// from the marginal mean m and standard deviation s of X or, with the
// selector, from mu and sigma; the other pair is derived at once. Mean and
// variance are read from (m, s), the coefficients from (mu, sigma).
class RandomVariableLognormal : public RandomVariableOf<RandomVariableLognormal> {
public:
    static constexpr int classTag = 2;
    RandomVariableLognormal();
    RandomVariableLognormal(int tag, double m, double s);
    RandomVariableLognormal(int tag, double m, double s, double x, double y, double z);
    RandomVariableLognormal(int tag, double mu, double sigma, int selector);
    RandomVariableLognormal(int tag, double mu, double sigma, double x, double y, double z, int selector);

    double get_marginal_mean() override { return marginal_mean; }
    double get_marginal_variance() override { return warnIfZeroVariance(marginal_std * marginal_std); }
    double lognormalMean() const { return Lognormal_mean; }
    double lognormalStd() const { return Lognormal_std; }
    boost::math::lognormal_distribution<double> distribution() const { return {Lognormal_mean, Lognormal_std}; }

private:
    void fromMarginal(double m, double s);
    void fromLognormal(double mu, double sigma);
    double marginal_mean = 0.0;
    double marginal_std = 0.0;
    double Lognormal_mean = 0.0;
    double Lognormal_std = 0.0;
};

// Gamma with shape alpha and scale theta (class tag 3), made from them or,
// with the selector, from a marginal mean m and standard deviation s: scale =
// s s / m, then shape = m / scale.
class RandomVariableGamma : public RandomVariableOf<RandomVariableGamma> {
public:
    static constexpr int classTag = 3;
    RandomVariableGamma();
    RandomVariableGamma(int tag, double shape, double scale);
    RandomVariableGamma(int tag, double shape, double scale, double x, double y, double z);
    RandomVariableGamma(int tag, double m, double s, int selector);
    RandomVariableGamma(int tag, double m, double s, double x, double y, double z, int selector);

    double get_marginal_mean() override { return shape_parameter * scale_parameter; }
    double get_marginal_variance() override {
        return warnIfZeroVariance((scale_parameter * shape_parameter) * scale_parameter);
    }
    double shape() const { return shape_parameter; }
    double scale() const { return scale_parameter; }
    boost::math::gamma_distribution<double> distribution() const { return {shape_parameter, scale_parameter}; }

private:
    void fromMeanAndStd(double m, double s);
    double shape_parameter = 0.0;
    double scale_parameter = 0.0;
    double marginal_mean = 0.0;
    double marginal_std = 0.0;
};

// Two-parameter Weibull with shape k and scale lambda (class tag 4); mean and
// variance through the gamma function (the library checks the parameters and
// throws for invalid ones, or when the gamma function overflows).
class RandomVariableWeibull : public RandomVariableOf<RandomVariableWeibull> {
public:
    static constexpr int classTag = 4;
    RandomVariableWeibull();
    RandomVariableWeibull(int tag, double shape, double scale);
    RandomVariableWeibull(int tag, double shape, double scale, double x, double y, double z);

    double get_marginal_mean() override;
    double get_marginal_variance() override;
    boost::math::weibull_distribution<double> distribution() const { return {shape_parameter, scale_parameter}; }

private:
    double shape_parameter = 0.0;
    double scale_parameter = 0.0;
};

// Each distribution is compiled once, in its own file.
extern template class RandomVariableOf<RandomVariableGaussian, 2>;
extern template class RandomVariableOf<RandomVariableLognormal>;
extern template class RandomVariableOf<RandomVariableGamma>;
extern template class RandomVariableOf<RandomVariableWeibull>;

#endif
