#ifndef VESK_NUMERICS_EIGENVECTORSIGN_H
#define VESK_NUMERICS_EIGENVECTORSIGN_H

#include <cmath>
#include <cstddef>

// An eigenvector is known up to its sign, which an eigen solver leaves to
// round-off: the BLAS on another thread count sums in another order, and the
// same vector can come out negated. The sign is fixed so that the entry of
// largest magnitude is positive; where several entries are of that
// magnitude but for round-off (within a millionth of it: the mirrored
// entries of a symmetric model), the first of them, so that the same one is
// chosen on every thread count. Returns whether the vector was negated.
inline bool fixEigenvectorSign(double* v, std::size_t n) {
    double largest = 0.0;
    for (std::size_t i = 0; i < n; i++) largest = std::fmax(largest, std::fabs(v[i]));
    if (!(largest > 0.0)) return false;
    const double near = largest * (1.0 - 1e-6);
    std::size_t chosen = 0;
    while (chosen < n && !(std::fabs(v[chosen]) >= near)) chosen++;
    if (chosen == n || v[chosen] > 0.0) return false;
    for (std::size_t i = 0; i < n; i++) v[i] = -v[i];
    return true;
}

#endif
