#ifndef VESK_TESTS_STOCHASTIC_HERMITEREFERENCE_H
#define VESK_TESTS_STOCHASTIC_HERMITEREFERENCE_H

// An independent reference for products of Hermite bases: the linearisation
// He_a He_b = sum_r C(a,r) C(b,r) r! He_{a+b-2r}, which gives
// E[He_a He_b He_c] = C(a,r) C(b,r) r! c! for c = a + b - 2r (0 otherwise),
// taken dimension by dimension over the union of the bases' global
// dimensions (bases that name each dimension once).
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "stochastic/PolynomialChaosProducts.h"

namespace hermite_reference {

inline double choose(int n, int k) {
    return k < 0 || k > n ? 0.0 : std::tgamma(n + 1.0) / std::tgamma(k + 1.0) / std::tgamma(n - k + 1.0);
}

inline double linearised(int a, int b, int c) {
    if ((a + b - c) % 2 != 0) return 0.0;
    const int r = (a + b - c) / 2;
    if (r < 0 || r > std::min(a, b)) return 0.0;
    return choose(a, r) * choose(b, r) * std::tgamma(r + 1.0) * std::tgamma(c + 1.0);
}

// E[Psi1_i Psi2_j Psi3_k] of the terms term[0..2] of the bases b[0..2].
inline double tripleProduct(const PCBasis* const b[3], const int term[3]) {
    std::map<int, std::vector<int>> orders;  // global dimension -> orders of the three terms
    for (int f = 0; f < 3; ++f)
        for (std::size_t p = 0; p < b[f]->dimensions.size(); ++p) {
            auto& o = orders[b[f]->dimensions[p]];
            o.resize(3, 0);
            o[static_cast<std::size_t>(f)] =
                b[f]->multiIndex[static_cast<std::size_t>(term[f]) * b[f]->dimensions.size() + p];
        }
    double value = 1.0;
    for (const auto& [g, o] : orders) value *= linearised(o[0], o[1], o[2]);
    return value;
}

}  // namespace hermite_reference

#endif
