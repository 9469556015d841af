#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <string>
#include <vector>

#include "numerics/PolynomialSign.h"

namespace {

using polynomial_sign::Range;

const double inf = std::numeric_limits<double>::infinity();

// The bounds a run reports are the doubles next to its roots: equal to a root
// that is a double, within a few roundings of one that is not.
void expectRanges(const std::vector<double>& coefficients, const std::vector<Range>& want,
                  const std::string& name, double relative = 4e-16)
{
    const std::vector<Range> got = polynomial_sign::negativeRanges(coefficients);
    ASSERT_EQ(got.size(), want.size()) << name;
    auto near = [&](double a, double b) {
        if (std::isinf(b) || b == 0.0)
            return a == b;
        return std::fabs(a - b) <= relative * std::fabs(b);
    };
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_TRUE(near(got[i].low, want[i].low)) << name << " run " << i << " from " << got[i].low << ", not "
                                                    << want[i].low;
        EXPECT_TRUE(near(got[i].high, want[i].high)) << name << " run " << i << " to " << got[i].high << ", not "
                                                      << want[i].high;
    }
}

// A polynomial lead (x - r_1) (x - r_2) ... (x^2 - 2 re x + re^2 + im^2) ...
// from its roots, and where it is negative, read off its roots alone: on
// each stretch between two neighbouring roots x >= 0 the sign of every factor
// is known. The roots and the lead are chosen so that every coefficient is a
// double (few bits, powers of two apart), the fit's roots its polynomial's.
struct Fit {
    const char* name;
    double lead;
    std::vector<double> realRoots;
    std::vector<std::complex<double>> complexRoots;  // one of each pair
};

std::vector<double> coefficientsOf(const Fit& fit)
{
    std::vector<double> p{fit.lead};
    auto times = [&](const std::vector<double>& factor) {
        std::vector<double> product(p.size() + factor.size() - 1, 0.0);
        for (std::size_t i = 0; i < p.size(); ++i)
            for (std::size_t j = 0; j < factor.size(); ++j)
                product[i + j] += p[i] * factor[j];
        p = product;
    };
    for (double r : fit.realRoots)
        times({-r, 1.0});
    for (std::complex<double> z : fit.complexRoots)
        times({std::norm(z), -2.0 * z.real(), 1.0});
    return p;
}

std::vector<Range> negativeFromRoots(const Fit& fit)
{
    std::vector<double> roots;
    for (double r : fit.realRoots)
        if (r > 0.0)
            roots.push_back(r);
    std::sort(roots.begin(), roots.end());
    roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
    std::vector<double> ends{0.0};
    ends.insert(ends.end(), roots.begin(), roots.end());
    ends.push_back(inf);
    std::vector<Range> ranges;
    for (std::size_t k = 0; k + 1 < ends.size(); ++k) {
        // The sign on (ends[k], ends[k + 1]): a factor x - r is positive there
        // where r <= ends[k], negative where r >= ends[k + 1].
        int sign = fit.lead > 0.0 ? 1 : -1;
        for (double r : fit.realRoots)
            if (r >= ends[k + 1])
                sign = -sign;
        if (sign > 0)
            continue;
        // A root between two negative stretches (of even multiplicity) is a
        // double where c is 0: it ends the one run and starts the next.
        ranges.push_back({ends[k], ends[k + 1]});
    }
    return ranges;
}

TEST(PolynomialSign, FitsFromKnownRootsAreNegativeBetweenTheirRoots)
{
    const double e = std::ldexp(1.0, -11);
    const std::vector<Fit> fits{
        {"between 1 and 2", 1.0, {1.0, 2.0}, {}},
        {"below 1, between 2 and 4", 1.0, {1.0, 2.0, 4.0}, {}},
        {"a double root touches 0", 1.0, {1.0, 1.0}, {}},
        {"a double root at 1 and a root at 4", 1.0, {1.0, 1.0, 4.0}, {}},
        {"a triple root", -1.0, {1.0, 1.0, 1.0}, {}},
        {"roots a few roundings apart", 1.0, {1.0 - e, 1.0, 1.0 + e}, {}},
        {"roots at 2^-18 of their size apart", 1.0, {1.0 - e / 128, 1.0 + e / 128}, {}},
        {"a root near the smallest doubles", 1.0, {std::ldexp(1.0, -1000)}, {{0.0, 1.0}}},
        {"a root past 2^53, 1 + max |a_i / a_n| that root", std::ldexp(1.0, -70), {0.0, std::ldexp(1.0, 60)}, {}},
        {"a root near the largest doubles", -std::ldexp(1.0, -1000), {std::ldexp(1.0, 1000)}, {{0.0, 1.0}}},
        {"roots of 2^-600, coefficients from 2^-200 to 2^1000", std::ldexp(1.0, 1000),
         {std::ldexp(1.0, -600), 3.0 * std::ldexp(1.0, -600)}, {}},
        {"a root at 0, negative above it", -1.0, {0.0}, {}},
        {"roots at 0 and 3, a pair near the axis", 1.0, {0.0, 3.0}, {{5.0, 1.0 / 1024}}},
        {"negative roots only", -2.0, {-1.0, -8.0}, {}},
        {"a pair of roots and a negative one", 0.5, {-3.0}, {{2.0, 2.0}}},
    };
    for (const Fit& fit : fits)
        expectRanges(coefficientsOf(fit), negativeFromRoots(fit), fit.name, 0.0);
}

// Coefficients as a user writes them, against roots worked out apart from
// the bisection: closed forms in double (a quotient, a cube root, the
// quadratic formula of a difference that is a double), each within a few
// roundings of the polynomial's own root.
TEST(PolynomialSign, CoefficientsOfAnySizeAgainstTheirClosedFormRoots)
{
    const double max = std::numeric_limits<double>::max();
    struct Case {
        const char* name;
        std::vector<double> c;
        std::vector<Range> want;
        double relative;
    };
    const double a011 = 1.0 - 1e-11;  // (x - 1)^2 - (1 - a011), the difference a double
    const std::vector<Case> cases{
        {"the four-term 5 % fit at 1, 2, 4, 8 rad/s: its one real root at -1.45",
         {0.0612345679, 0.0401851852, -0.00143518519, 0.0000154320988}, {}, 0.0},
        {"1 - 0.001 x + 1e-6 x^2, no real root", {1.0, -0.001, 1e-6}, {}, 0.0},
        {"1e308 - 1e308 x", {1e308, -1e308}, {{1.0, inf}}, 0.0},
        {"1e308 (1 - x)(1 + x^2)", {1e308, -1e308, 1e308, -1e308}, {{1.0, inf}}, 0.0},
        {"1 - 1e-300 x^3: root 1e100", {1.0, 0.0, 0.0, -1e-300}, {{std::cbrt(1.0 / 1e-300), inf}}, 1e-15},
        {"1e300 - 1e-300 x^3: root 1e200", {1e300, 0.0, 0.0, -1e-300}, {{std::cbrt(1e300) / std::cbrt(1e-300), inf}}, 1e-15},
        {"1e-3 x - 1e-20 x^2: roots 0 and 1e17", {0.0, 1e-3, -1e-20}, {{1e-3 / 1e-20, inf}}, 1e-15},
        {"-1e-3 + 1e20 x: root 1e-23", {-1e-3, 1e20}, {{0.0, 1e-3 / 1e20}}, 1e-15},
        {"-1e-2 + 1e14 x: root 1e-16", {-1e-2, 1e14}, {{0.0, 1e-2 / 1e14}}, 1e-15},
        {"-1e-14 + x", {-1e-14, 1.0}, {{0.0, 1e-14}}, 0.0},
        {"(x - 1)^2 - 1e-11", {a011, -2.0, 1.0},
         {{1.0 - std::sqrt(1.0 - a011), 1.0 + std::sqrt(1.0 - a011)}}, 1e-15},
        {"-1e-3 x: c(0) = 0, negative above", {0.0, -1e-3}, {{0.0, inf}}, 0.0},
        {"-1e-30 x^2", {0.0, 0.0, -1e-30, 0.0}, {{0.0, inf}}, 0.0},
        {"-1: negative everywhere", {-1.0, 0.0}, {{0.0, inf}}, 0.0},
        {"0: nowhere", {0.0, 0.0, 0.0, 0.0}, {}, 0.0},
        {"-0 - 0 x: nowhere", {-0.0, -0.0}, {}, 0.0},
        {"1e-320 - 1e-320 x: subnormal, root 1", {1e-320, -1e-320}, {{1.0, inf}}, 0.0},
        {"1e300 - 1e-300 x: root 1e600, past every double", {1e300, -1e-300}, {}, 0.0},
        {"-1 + 2^-1000 x^3: root past 2^333", {-1.0, 0.0, 0.0, std::ldexp(1.0, -1000)},
         {{0.0, std::cbrt(std::ldexp(1.0, 1000))}}, 1e-15},
        {"2^-400 x^2 - 2^100 x + 2^-400: roots 1 / r and r, r near 2^500",
         {std::ldexp(1.0, -400), -std::ldexp(1.0, 100), std::ldexp(1.0, -400)},
         {{std::ldexp(1.0, -500), std::ldexp(1.0, 500)}}, 1e-15},
        {"x - max: root the largest double", {-max, 1.0}, {{0.0, max}}, 0.0},
        {"a coefficient not finite: nothing judged", {1.0, inf}, {}, 0.0},
    };
    for (const Case& c : cases)
        expectRanges(c.c, c.want, c.name, c.relative);
}

TEST(PolynomialSign, SignAtADoubleIsExact)
{
    // 1 + 2^-60 x - x^2 at x = 1: 2^-60 > 0, lost to any rounding of 1 - 1.
    EXPECT_EQ(polynomial_sign::signAt({1.0, std::ldexp(1.0, -60), -1.0}, 1.0), 1);
    EXPECT_EQ(polynomial_sign::signAt({1.0, -std::ldexp(1.0, -60), -1.0}, 1.0), -1);
    EXPECT_EQ(polynomial_sign::signAt({1.0, 0.0, -1.0}, 1.0), 0);
    // Terms of 2^3000 and 2^-3000 in size at x = 2^1000: each would overflow
    // or underflow a double.
    EXPECT_EQ(polynomial_sign::signAt({-std::ldexp(1.0, -1000), 0.0, 0.0, 1.0}, std::ldexp(1.0, 1000)), 1);
    EXPECT_EQ(polynomial_sign::signAt({1.0, 0.0, 0.0, -std::ldexp(1.0, -1000)}, std::ldexp(1.0, -1000)), 1);
}

}  // namespace
