#ifndef VESK_NUMERICS_ROUNDOFF_H
#define VESK_NUMERICS_ROUNDOFF_H

#include <algorithm>
#include <cmath>

// Values summed step by step (the time of a run, its load factor, the strain
// of a material-point test) carry the rounding of every addition: after n
// equal steps the sum is off by up to some n^2 / 2 roundings of one step, so
// that 20,000 steps of 0.002 s pass 40 s by 1.5e-9 of a step, and a run of
// ten million steps is off by up to 2e-10 of its time. Two such values
// within 1e-9 of their size are the same value.
namespace round_off {

inline constexpr double relative = 1e-9;

// Whether a and b are one value up to the rounding of their sums.
inline bool same(double a, double b)
{
    return std::fabs(a - b) <= relative * std::max(std::fabs(a), std::fabs(b));
}

// Whether a reaches the limit from below: at or past it, or short of it by
// no more than rounding.
inline bool reaches(double a, double limit) { return a >= limit || same(a, limit); }

// Whether a lies past the limit by more than rounding.
inline bool beyond(double a, double limit) { return a > limit && !same(a, limit); }

// The whole number x is up to rounding, or x itself: a quotient or a count
// computed from rounded values (0.003 / 0.001 = 2.9999999999999996) is the
// whole number it stands for.
inline double whole(double x)
{
    const double n = std::nearbyint(x);
    return same(x, n) ? n : x;
}

}  // namespace round_off

#endif
