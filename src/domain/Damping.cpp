#include "domain/Damping.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "domain/ClassRegistry.h"

// No restart file holds a damping object: the broker makes none.
VESK_REGISTER_TAG(Damping, Rayleigh, 10);
VESK_REGISTER_TAG(Damping, Caughey3rd, 20);
VESK_REGISTER_TAG(Damping, Caughey4th, 21);

namespace {

// c(lambda) and the sum of the magnitudes of its terms, against which its
// rounding is judged.
struct Polynomial {
    double a[4];
    double at(double x) const { return a[0] + x * (a[1] + x * (a[2] + x * a[3])); }
    double scale(double x) const {
        return std::fabs(a[0]) + x * (std::fabs(a[1]) + x * (std::fabs(a[2]) + x * std::fabs(a[3])));
    }
    bool negative(double x) const { return at(x) < -1e-12 * scale(x); }
};

// The root of p between x0 and x1, where p changes its sign, by bisection.
double rootBetween(const Polynomial& p, double x0, double x1) {
    const bool lowNegative = p.at(x0) < 0.0;
    for (int i = 0; i < 200 && x1 - x0 > 1e-15 * std::max(1.0, x1); ++i) {
        const double mid = 0.5 * (x0 + x1);
        ((p.at(mid) < 0.0) == lowNegative ? x0 : x1) = mid;
    }
    return 0.5 * (x0 + x1);
}

}  // namespace

std::vector<Damping::Range> Damping::negativeRanges() const {
    const Polynomial p{{a0, a1, a2, a3}};
    int degree = 3;
    while (degree > 0 && p.a[degree] == 0.0) --degree;
    // Past the largest magnitude of a root (Cauchy's bound) c keeps the sign
    // of its highest coefficient.
    double bound = 1.0;
    if (degree > 0) {
        double largest = 0.0;
        for (int i = 0; i < degree; ++i) largest = std::max(largest, std::fabs(p.a[i] / p.a[degree]));
        bound = 1.0 + largest;
    }
    // The points that split [0, bound] into pieces on which c is monotone:
    // the roots of its derivative a1 + 2 a2 x + 3 a3 x^2.
    std::vector<double> cuts{0.0};
    const double d0 = p.a[1], d1 = 2.0 * p.a[2], d2 = 3.0 * p.a[3];
    if (d2 != 0.0) {
        const double disc = d1 * d1 - 4.0 * d2 * d0;
        if (disc >= 0.0) {
            const double q = -0.5 * (d1 + std::copysign(std::sqrt(disc), d1));
            for (double x : {q / d2, q != 0.0 ? d0 / q : 0.0})
                if (x > 0.0 && x < bound) cuts.push_back(x);
        }
    } else if (d1 != 0.0 && -d0 / d1 > 0.0 && -d0 / d1 < bound) {
        cuts.push_back(-d0 / d1);
    }
    cuts.push_back(bound);
    std::sort(cuts.begin(), cuts.end());
    // The roots of c, one at most on each monotone piece.
    std::vector<double> points{0.0};
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i)
        if ((p.at(cuts[i]) < 0.0) != (p.at(cuts[i + 1]) < 0.0)) points.push_back(rootBetween(p, cuts[i], cuts[i + 1]));
    points.push_back(std::numeric_limits<double>::infinity());
    std::vector<Range> ranges;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const double low = points[i], high = points[i + 1];
        // A point within the piece: its middle, or past the bound on the last.
        const double inside = std::isinf(high) ? std::max(2.0 * low, bound) : 0.5 * (low + high);
        if (!p.negative(inside)) continue;
        if (!ranges.empty() && ranges.back().high == low)
            ranges.back().high = high;
        else
            ranges.push_back({low, high});
    }
    return ranges;
}
