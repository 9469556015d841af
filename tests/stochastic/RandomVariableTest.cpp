// Marginal Hermite expansions of the four distributions against closed
// forms: the lognormal's coefficients m sigma^k / k!, the Gaussian's exact
// linear expansion, moments of the gamma and Weibull distributions; the
// refusals keep the stored expansion; the coefficient file.
#include <gtest/gtest.h>
#include <hdf5.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "stochastic/RandomVariables.h"

namespace {

double factorial(int k) { return k <= 1 ? 1.0 : k * factorial(k - 1); }

// The sum of k! c_k^2 over k >= 1: the variance the expansion carries.
double expansionVariance(const std::vector<double>& c) {
    double v = 0.0;
    for (std::size_t k = 1; k < c.size(); ++k) v += factorial(static_cast<int>(k)) * c[k] * c[k];
    return v;
}

std::string quietErr(const std::function<void()>& run) {
    testing::internal::CaptureStderr();
    run();
    return testing::internal::GetCapturedStderr();
}

}  // namespace

TEST(RandomVariables, LognormalCoefficientsFollowTheClosedForm) {
    // X = exp(mu + sigma xi) = m exp(sigma xi - sigma^2/2): c_k = m sigma^k / k!,
    // m = exp(mu + sigma^2/2), sigma^2 = ln(1 + s^2/m^2).
    struct Case {
        double m, s;
    };
    for (const Case& c : {Case{1, 0.3}, Case{2, 1}, Case{10, 5}}) {
        SCOPED_TRACE(c.m);
        RandomVariableLognormal x(1, c.m, c.s);
        const double sigma = std::sqrt(std::log(1.0 + c.s * c.s / (c.m * c.m)));
        EXPECT_NEAR(x.lognormalStd(), sigma, 1e-14);
        EXPECT_NEAR(x.lognormalMean(), std::log(c.m) - sigma * sigma / 2, 1e-14);
        EXPECT_DOUBLE_EQ(x.get_marginal_mean(), c.m);
        EXPECT_DOUBLE_EQ(x.get_marginal_variance(), c.s * c.s);

        ASSERT_EQ(x.compute_marginal_PC_coeff(6), 1);
        EXPECT_EQ(x.get_PC_order(), 6);
        const std::vector<double> coefficients = x.get_marginal_PC_ceoff();
        ASSERT_EQ(coefficients.size(), 7u);
        for (int k = 0; k <= 6; ++k)
            EXPECT_NEAR(coefficients[static_cast<std::size_t>(k)], c.m * std::pow(sigma, k) / factorial(k),
                        1e-5 * c.m * std::pow(sigma, k) / factorial(k))
                << "k = " << k;

        // All eight coefficients: their variance is the truncated series
        // m^2 sum_{k=1..7} sigma^(2k)/k! of m^2 (exp(sigma^2) - 1).
        ASSERT_EQ(x.compute_marginal_PC_coeff(), 1);
        EXPECT_EQ(x.get_PC_order(), 6);  // the default computation leaves the order alone
        double series = 0.0;
        for (int k = 1; k <= 7; ++k) series += std::pow(sigma, 2 * k) / factorial(k);
        const double variance = expansionVariance(x.get_marginal_PC_ceoff());
        EXPECT_NEAR(variance, c.m * c.m * series, 1e-6 * c.m * c.m);
        EXPECT_NEAR(variance, c.s * c.s, 1e-4 * c.s * c.s);
    }
    // The worked example: 1 and 0.3 give c_1 = 0.293560, c_2 = 0.0430888.
    RandomVariableLognormal x(1, 1.0, 0.3);
    x.compute_marginal_PC_coeff(2);
    EXPECT_NEAR(x.get_marginal_PC_ceoff()[1], 0.293560, 5e-7);
    EXPECT_NEAR(x.get_marginal_PC_ceoff()[2], 0.0430888, 5e-8);
}

TEST(RandomVariables, EachDistributionGivesItsMomentsAndExpansion) {
    struct Case {
        const char* name;
        std::shared_ptr<RandomVariable> x;
        int classTag;
        double mean, variance;
        std::vector<double> leading;  // c_0, c_1, c_2 where known
        double tolerance;
    };
    const double pi = std::acos(-1.0);
    const std::vector<Case> cases = {
        {"Gaussian 2, 3", std::make_shared<RandomVariableGaussian>(1, 2.0, 3.0), 1, 2.0, 9.0, {2.0, 3.0, 0.0}, 1e-6},
        {"Gaussian -5, 0.5", std::make_shared<RandomVariableGaussian>(1, -5.0, 0.5), 1, -5.0, 0.25, {-5.0, 0.5, 0.0}, 1e-6},
        // The exponential distribution of mean 2, as gamma and as Weibull:
        // X = -2 ln(1 - Phi(xi)); c_1 = E[xi X] = E[dX/dxi] (Stein's identity)
        // = 2 E[phi(xi)/(1 - Phi(xi))] = 1.80639 and c_2 = E[(xi^2 - 1) X]/2 =
        // 0.59564 (both by a separate midpoint sum over [-10, 10]).
        {"gamma 1, 2", std::make_shared<RandomVariableGamma>(1, 1.0, 2.0), 3, 2.0, 4.0, {2.0, 1.806, 0.596}, 1e-3},
        {"Weibull 1, 2", std::make_shared<RandomVariableWeibull>(1, 1.0, 2.0), 4, 2.0, 4.0, {2.0, 1.806, 0.596}, 1e-3},
        {"gamma from mean 2, std 1", std::make_shared<RandomVariableGamma>(1, 2.0, 1.0, 1), 3, 2.0, 1.0, {2.0}, 1e-6},
        {"Weibull 2, 1", std::make_shared<RandomVariableWeibull>(1, 2.0, 1.0), 4, std::sqrt(pi) / 2, 1 - pi / 4,
         {std::sqrt(pi) / 2, 0.4568}, 1e-4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.x->get_distribution_class_tag(), c.classTag);
        EXPECT_NEAR(c.x->get_marginal_mean(), c.mean, 1e-12 * std::fabs(c.mean));
        EXPECT_NEAR(c.x->get_marginal_variance(), c.variance, 1e-12 * c.variance);
        ASSERT_EQ(c.x->compute_marginal_PC_coeff(), 1);
        const std::vector<double>& coefficients = c.x->get_marginal_PC_ceoff();
        ASSERT_EQ(coefficients.size(), 8u);
        for (std::size_t k = 0; k < c.leading.size(); ++k) EXPECT_NEAR(coefficients[k], c.leading[k], c.tolerance) << k;
        // The expansion carries the distribution's variance (to the
        // truncation at order 7).
        EXPECT_NEAR(expansionVariance(coefficients), c.variance, 0.01 * c.variance);
    }
    // The Gaussian is exactly linear: c_2 ... c_7 are exactly zero.
    RandomVariableGaussian g(1, 2.0, 3.0);
    g.compute_marginal_PC_coeff(4);
    ASSERT_EQ(g.get_marginal_PC_ceoff().size(), 5u);
    for (std::size_t k = 2; k < 5; ++k) EXPECT_EQ(g.get_marginal_PC_ceoff()[k], 0.0);
    // Gamma from mean and standard deviation: scale s^2/m, shape m/scale.
    RandomVariableGamma gm(1, 2.0, 1.0, 1);
    EXPECT_DOUBLE_EQ(gm.scale(), 0.5);
    EXPECT_DOUBLE_EQ(gm.shape(), 4.0);
    // The lognormal from its logarithm's parameters 0, 1: mean e^0.5.
    RandomVariableLognormal ln(1, 0.0, 1.0, 1);
    EXPECT_NEAR(ln.get_marginal_mean(), std::exp(0.5), 1e-15);
    EXPECT_NEAR(ln.get_marginal_variance(), (std::exp(1.0) - 1) * std::exp(1.0), 1e-12);
    // Doubling a Weibull scale doubles every coefficient.
    RandomVariableWeibull w1(1, 1.5, 1.0), w2(2, 1.5, 2.0);
    w1.compute_marginal_PC_coeff(3);
    w2.compute_marginal_PC_coeff(3);
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_NEAR(w2.get_marginal_PC_ceoff()[k], 2 * w1.get_marginal_PC_ceoff()[k], 1e-9) << k;
}

TEST(RandomVariables, RefusedOrdersAndInvalidParametersKeepTheStoredExpansion) {
    RandomVariableLognormal x(5, 1.0, 0.3);
    ASSERT_EQ(x.compute_marginal_PC_coeff(3), 1);
    const std::vector<double> before = x.get_marginal_PC_ceoff();
    for (int order : {7, -1, -5}) {
        SCOPED_TRACE(order);
        int result = 0;
        const std::string err = quietErr([&] { result = x.compute_marginal_PC_coeff(order); });
        EXPECT_EQ(result, -1);
        EXPECT_NE(err.find("random variable # 5"), std::string::npos) << err;
        EXPECT_EQ(x.get_PC_order(), 3);
        EXPECT_EQ(x.get_marginal_PC_ceoff(), before);
    }
    // Invalid parameters: the library's domain error, nothing stored, the
    // order as it was (it is stored only with a successful expansion).
    struct Bad {
        const char* name;
        std::shared_ptr<RandomVariable> x;
    };
    for (const Bad& b : {Bad{"Gaussian std 0", std::make_shared<RandomVariableGaussian>(1, 2.0, 0.0)},
                         Bad{"Gaussian std -1", std::make_shared<RandomVariableGaussian>(1, 2.0, -1.0)},
                         Bad{"lognormal std 0", std::make_shared<RandomVariableLognormal>(1, 2.0, 0.0)},
                         Bad{"gamma mean -2", std::make_shared<RandomVariableGamma>(1, -2.0, 1.0, 1)},
                         Bad{"gamma shape 0", std::make_shared<RandomVariableGamma>(1, 0.0, 1.0)},
                         Bad{"Weibull 0, -1", std::make_shared<RandomVariableWeibull>(1, 0.0, -1.0)}}) {
        SCOPED_TRACE(b.name);
        quietErr([&] { EXPECT_THROW(b.x->compute_marginal_PC_coeff(3), std::domain_error); });
        EXPECT_EQ(b.x->get_PC_order(), 0);
        EXPECT_FALSE(b.x->marginalCoefficientsComputed());
        EXPECT_NE(quietErr([&] { b.x->get_marginal_PC_ceoff(); }).find("are not properly set for random variable # 1"),
                  std::string::npos);
    }
    // A zero variance is warned about and returned.
    RandomVariableGaussian flat(12, 1.0, 0.0);
    double v = -1;
    EXPECT_NE(quietErr([&] { v = flat.get_marginal_variance(); }).find("WARNING: Marginal variance for random variable # 12 is zero!!"),
              std::string::npos);
    EXPECT_EQ(v, 0.0);
}

TEST(RandomVariables, MultidimensionalCoefficientsFallBackToTheMarginalOnes) {
    RandomVariableGaussian g(3, 1.0, 2.0);
    EXPECT_NE(quietErr([&] { EXPECT_TRUE(g.get_multidim_PC_coeff().empty()); }).find("random variable # 3"),
              std::string::npos);
    g.compute_marginal_PC_coeff(2);
    EXPECT_EQ(quietErr([&] { EXPECT_EQ(g.get_multidim_PC_coeff(), g.get_marginal_PC_ceoff()); }), "");
    g.set_multidim_PC_coeff({7.0, 8.0});
    EXPECT_EQ(g.get_multidim_PC_coeff(), (std::vector<double>{7.0, 8.0}));
    RandomVariableWeibull located(4, 2.0, 1.0, 1.0, 2.0, 3.0);
    EXPECT_EQ(located.get_loc(), (std::vector<double>{1.0, 2.0, 3.0}));
    EXPECT_TRUE(g.get_loc().empty());
}

namespace {

template <class T>
std::vector<T> readDataset(const std::string& file, const char* name, hid_t type) {
    const hid_t f = H5Fopen(file.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
    const hid_t d = H5Dopen2(f, name, H5P_DEFAULT);
    const hid_t s = H5Dget_space(d);
    hsize_t n = 0;
    H5Sget_simple_extent_dims(s, &n, nullptr);
    std::vector<T> values(n);
    if (n > 0) H5Dread(d, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data());
    H5Sclose(s);
    H5Dclose(d);
    H5Fclose(f);
    return values;
}

}  // namespace

TEST(RandomVariables, TheCoefficientFileHoldsTheExpansionAndNeverMore) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vesk_rv_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "pc.h5").string();

    RandomVariableLognormal x(7, 1.0, 0.3);
    // Order 0 is not written.
    x.compute_marginal_PC_coeff(0);
    int result = 0;
    EXPECT_NE(quietErr([&] { result = x.generate_hdf5_PC_coeff(file); }).find("Please specify the order"),
              std::string::npos);
    EXPECT_EQ(result, -1);
    EXPECT_FALSE(std::filesystem::exists(file));

    testing::internal::CaptureStdout();
    x.compute_marginal_PC_coeff(3);
    ASSERT_EQ(x.generate_hdf5_PC_coeff(file), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Generate Hermite polynomial chaos coefficients of random variable # 7.\n");
    EXPECT_EQ(readDataset<double>(file, "PC Coefficients", H5T_NATIVE_DOUBLE), x.get_marginal_PC_ceoff());
    EXPECT_EQ(readDataset<int>(file, "PC", H5T_NATIVE_INT), (std::vector<int>{0, 1, 2, 3}));

    // An order set without coefficients to match: the file holds what the
    // list has, never values read past it.
    x.set_PC_order(6);
    testing::internal::CaptureStdout();
    ASSERT_EQ(x.generate_hdf5_PC_coeff(file), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(readDataset<double>(file, "PC Coefficients", H5T_NATIVE_DOUBLE).size(), 4u);

    // A folder that does not exist: one line naming the file and why, and -1.
    const std::string err = quietErr([&] { result = x.generate_hdf5_PC_coeff((folder / "no" / "pc.h5").string()); });
    EXPECT_EQ(result, -1);
    EXPECT_NE(err.find("pc.h5 could not be written: "), std::string::npos) << err;
    EXPECT_NE(err.find("No such file or directory"), std::string::npos) << err;
    EXPECT_EQ(err.find("HDF5-DIAG"), std::string::npos) << err;
    std::filesystem::remove_all(folder);
}

#include "domain/Domain.h"

namespace {
struct CountedVariable : RandomVariableGaussian {
    static inline int alive = 0;
    explicit CountedVariable(int tag) : RandomVariableGaussian(tag, 0.0, 1.0) { ++alive; }
    ~CountedVariable() override { --alive; }
};
}  // namespace

TEST(RandomVariables, ClearingTheModelDestroysItsVariablesAndFreesTheirNumbers) {
    Domain domain;
    ASSERT_EQ(domain.addRandomVariable(1, new CountedVariable(1)), 1);
    ASSERT_EQ(domain.addRandomVariable(2, new CountedVariable(2)), 1);
    EXPECT_EQ(CountedVariable::alive, 2);
    domain.clearAll();
    EXPECT_EQ(CountedVariable::alive, 0);
    auto* again = new CountedVariable(1);
    EXPECT_EQ(domain.addRandomVariable(1, again), 1);
    EXPECT_EQ(domain.getRandomVariable(1), again);
}
