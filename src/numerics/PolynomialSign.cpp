#include "numerics/PolynomialSign.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include <boost/multiprecision/cpp_int.hpp>

namespace polynomial_sign {
namespace {

using Whole = boost::multiprecision::cpp_int;

// The number m 2^e, exact: every double is one, and so are their sums and
// products, with no bound on their size.
struct Exact {
    Whole m = 0;
    int e = 0;
};

Exact exact(double x)
{
    if (x == 0.0)
        return {};
    int e = 0;
    const double fraction = std::frexp(x, &e);  // 0.5 <= |fraction| < 1, 53 bits at most
    return {Whole(static_cast<std::int64_t>(std::ldexp(fraction, 53))), e - 53};
}

Exact operator*(const Exact& a, const Exact& b) { return {a.m * b.m, a.e + b.e}; }

Exact operator+(const Exact& a, const Exact& b)
{
    if (a.m == 0)
        return b;
    if (b.m == 0)
        return a;
    if (a.e >= b.e)
        return {(a.m << (a.e - b.e)) + b.m, b.e};
    return {a.m + (b.m << (b.e - a.e)), a.e};
}

using Coefficients = std::vector<Exact>;

// The highest power whose coefficient is not 0, or -1 for the zero polynomial.
int degreeOf(const Coefficients& p)
{
    int degree = static_cast<int>(p.size()) - 1;
    while (degree >= 0 && p[degree].m == 0)
        --degree;
    return degree;
}

int sign(const Coefficients& p, double x)
{
    const Exact at = exact(x);
    Exact value;
    for (int i = static_cast<int>(p.size()) - 1; i >= 0; --i)
        value = value * at + p[i];
    return value.m.sign();
}

Coefficients derivative(const Coefficients& p)
{
    Coefficients d;
    for (std::size_t i = 1; i < p.size(); ++i)
        d.push_back({p[i].m * static_cast<int>(i), p[i].e});
    return d;
}

// Doubles x >= 0 are ordered as their bit patterns: bisection on the patterns
// halves the count of doubles between its ends at each step, whatever their
// size, and ends at two neighbours.
std::uint64_t order(double x) { return std::bit_cast<std::uint64_t>(x); }
double fromOrder(std::uint64_t bits) { return std::bit_cast<double>(bits); }

const double top = std::numeric_limits<double>::max();

// Sorted doubles from 0 to the largest, such that between two neighbours in
// the list p has one sign on every double (not 0): its sign changes each
// bracketed by two neighbouring doubles of the list, its zeros at a double in
// the list. Between the doubles of the list for p', p is monotone, so that
// each such piece holds one root of p at most, where p's ends differ in sign.
std::vector<double> cuts(const Coefficients& p)
{
    if (degreeOf(p) <= 0)
        return {0.0, top};
    const std::vector<double> pieces = cuts(derivative(p));
    std::vector<double> list = pieces;
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        double low = pieces[i], high = pieces[i + 1];
        const int lowSign = sign(p, low), highSign = sign(p, high);
        if (lowSign == 0 || highSign == 0 || lowSign == highSign)
            continue;
        while (order(high) - order(low) > 1) {
            const double middle = fromOrder(order(low) + (order(high) - order(low)) / 2);
            const int middleSign = sign(p, middle);
            if (middleSign == 0) {
                low = high = middle;
                break;
            }
            (middleSign == lowSign ? low : high) = middle;
        }
        list.push_back(low);
        list.push_back(high);
    }
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list;
}

Coefficients exactCoefficients(const std::vector<double>& coefficients)
{
    Coefficients p;
    for (double c : coefficients)
        p.push_back(exact(c));
    return p;
}

}  // namespace

int signAt(const std::vector<double>& coefficients, double x)
{
    return sign(exactCoefficients(coefficients), x);
}

std::vector<Range> negativeRanges(const std::vector<double>& coefficients)
{
    for (double c : coefficients)
        if (!std::isfinite(c))
            return {};
    const Coefficients p = exactCoefficients(coefficients);
    const std::vector<double> list = cuts(p);
    std::vector<Range> ranges;
    bool inside = false;    // within a run where p < 0
    double lastHeld = 0.0;  // the last double where p >= 0
    auto visit = [&](double x, int s) {
        if (s < 0 && !inside) {
            ranges.push_back({lastHeld, std::numeric_limits<double>::infinity()});
            inside = true;
        } else if (s >= 0) {
            if (inside)
                ranges.back().high = x;
            inside = false;
            lastHeld = x;
        }
    };
    for (std::size_t i = 0; i < list.size(); ++i) {
        visit(list[i], sign(p, list[i]));
        // The doubles between two neighbours of the list share one sign: that
        // of the one halfway along them.
        if (i + 1 < list.size() && order(list[i + 1]) - order(list[i]) > 1) {
            const double middle = fromOrder(order(list[i]) + (order(list[i + 1]) - order(list[i])) / 2);
            visit(middle, sign(p, middle));
        }
    }
    return ranges;
}

}  // namespace polynomial_sign
