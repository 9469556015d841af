#ifndef VESK_NUMERICS_POLYNOMIALSIGN_H
#define VESK_NUMERICS_POLYNOMIALSIGN_H

#include <vector>

// Where a polynomial p(x) = c_0 + c_1 x + ... + c_n x^n with double
// coefficients is negative on the doubles x >= 0, for any coefficients a
// double can hold. The sign of p at a double is judged exactly (p is summed
// in whole numbers, with no rounding, overflow or underflow), its roots are
// bracketed by adjacent doubles through bisection on the order of the doubles,
// piece by piece between the roots of its derivative, so that a root near 0,
// one past 2^53 or one near the largest double is found to the last bit, and
// a double root, where p touches 0 without changing its sign, bounds no
// range.
namespace polynomial_sign {

// A run of doubles on which p < 0: from `low` to `high`, each the double next
// to the root that ends the run (p >= 0 there), or 0 when the run starts
// at 0, and `high` infinite when p stays negative up to the largest double.
struct Range {
    double low, high;
};

// The runs in rising order; none where a coefficient is not finite.
std::vector<Range> negativeRanges(const std::vector<double>& coefficients);

// The sign of p at x >= 0 (-1, 0 or 1), exact.
int signAt(const std::vector<double>& coefficients, double x);

}  // namespace polynomial_sign

#endif
