// The line search of Backward_Euler_LineSearch on its own: the factor it
// takes along a merit sequence worked by hand, and the merit of a residual
// worked by hand on an isotropic stiffness.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "materials/elastoplastic/ReturnMapping.h"

using elastoplastic::LineSearchFactor;
using elastoplastic::lineSearchFactor;

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// A merit sequence: phi(0) = 1 and the merit at each factor the search
// may try; the factors it must try, in order, and the one it must take.
struct MeritCase {
    const char* what;
    int maxIterations;
    double beta, eta;
    std::vector<std::pair<double, double>> merits;  // (factor, phi)
    std::vector<double> tried;
    double taken;
    bool shortened;  // the full step failed its test
};

const std::vector<MeritCase> cases = {
    // 0.3 <= (1 - 2 0.4 r) = 0.3846 with r = 1 / 1.3; at the factor 1 itself
    // the bound would be 0.2.
    {"the full step passes its test, which takes the ratio as its factor", 5, 0.4, 0.25, {{1.0, 0.3}}, {1.0}, 1.0, false},
    {"no search", 0, 1e-4, 0.25, {}, {}, 1.0, false},
    // r = 1 / 4 = 0.25; 0.6 <= 1 - 2e-4 0.25.
    {"the ratio of the full step passes", 5, 1e-4, 0.25, {{1.0, 3.0}, {0.25, 0.6}}, {1.0, 0.25}, 0.25, true},
    // Each trial is the ratio of the one before, never 0: 1 / 4, then
    // 1 / 1.9 = 0.526316 (0.9 > 1 - 0.25), then 1 / 1.6 = 0.625
    // (0.6 > 1 - 0.526316), which the cap of two trials takes untried.
    {"the cap takes the next ratio untried",
     2,
     0.5,
     0.1,
     {{1.0, 3.0}, {0.25, 0.9}, {1.0 / 1.9, 0.6}},
     {1.0, 0.25, 1.0 / 1.9},
     0.625,
     true},
    // r = 1 / 100 is below eta = 0.25 times the full step.
    {"the factor is no less than eta times the one tried before", 5, 1e-4, 0.25, {{1.0, 99.0}, {0.25, 0.5}},
     {1.0, 0.25}, 0.25, true},
    // No ratio from a merit that is not a number: half the factor, twice.
    {"a merit that is not a number halves the factor", 5, 1e-4, 0.25, {{1.0, nan}, {0.5, inf}, {0.25, 0.5}},
     {1.0, 0.5, 0.25}, 0.25, true},
    // phi(1) = phi(0) with beta = 0: a plain decrease test, which equality passes.
    {"beta = 0 asks for no more than no increase", 5, 0.0, 0.25, {{1.0, 1.0}}, {1.0}, 1.0, false},
    // phi(1) = 1e-20: the ratio rounds to 1 and beta = 0.5 asks phi(1) <= 0;
    // trying 1 again could only fail again.
    {"a ratio equal to the factor just tried is taken untried", 10, 0.5, 0.1, {{1.0, 1e-20}}, {1.0}, 1.0, true},
};

}  // namespace

TEST(LineSearchFactor, TakesTheFactorOfAHandWorkedMeritSequence) {
    for (const MeritCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> tried;
        const LineSearchFactor r = lineSearchFactor(
            1.0,
            [&](double x) {
                tried.push_back(x);
                for (const auto& [at, phi] : c.merits)
                    if (std::fabs(at - x) <= 1e-12) return phi;
                ADD_FAILURE() << "the merit is asked at " << x;
                return inf;
            },
            c.maxIterations, c.beta, c.eta);
        ASSERT_EQ(tried.size(), c.tried.size());
        for (std::size_t k = 0; k < tried.size(); ++k) EXPECT_NEAR(tried[k], c.tried[k], 1e-12) << "trial " << k;
        EXPECT_EQ(r.evaluations, static_cast<int>(c.tried.size()));
        EXPECT_NEAR(r.factor, c.taken, 1e-12);
        EXPECT_EQ(r.shortened, c.shortened);
    }
}

// An isotropic stiffness of shear modulus G = 40 MPa and bulk modulus
// K = 80 MPa; a stress residual of a shear 8 kPa (strain 8e3 / 2G = 1e-4 on
// both shear entries) and a mean 24 kPa (strain 24e3 / 3K = 1e-4 on each
// diagonal entry), an internal-value residual of 8 kPa (8e3 / 2G = 1e-4)
// and a yield value of 4 kPa (f / G = 1e-4):
// S = (2 + 3 + 1) 1e-8, (f / G)^2 = 1e-8, phi = sqrt(37) 1e-8.
TEST(LineSearchMerit, MeasuresTheStressResidualAsAStrainThroughTheCompliance) {
    constexpr double G = 40e6, K = 80e6, lambda = K - 2.0 * G / 3.0;
    elastoplastic::Tensor4 E;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                for (int l = 0; l < 3; ++l)
                    E(3 * i + j, 3 * k + l) = (i == j && k == l ? lambda : 0.0) +
                                              G * ((i == k && j == l ? 1.0 : 0.0) + (i == l && j == k ? 1.0 : 0.0));
    const elastoplastic::LineSearchMerit merit(E);
    ASSERT_TRUE(merit.valid());
    elastoplastic::Vec<10> r;
    r[0] = r[4] = r[8] = 24e3;
    r[1] = r[3] = 8e3;
    r[9] = 8e3;
    EXPECT_NEAR(merit(r, 4e3), std::sqrt(37.0) * 1e-8, 1e-12 * std::sqrt(37.0) * 1e-8);
    // The merit of the start of a first estimate: (f / G)^2 alone.
    EXPECT_NEAR(merit(elastoplastic::Vec<10>{}, 4e3), 1e-8, 1e-20);
    // A stiffness with no inverse on symmetric tensors forms no merit.
    EXPECT_FALSE(elastoplastic::LineSearchMerit(elastoplastic::Tensor4{}).valid());
}
