#ifndef VESK_ELEMENTS_SHELLS_SHELLVECTORS_H
#define VESK_ELEMENTS_SHELLS_SHELLVECTORS_H

// Small fixed-size helpers the shells share: three-vectors (cross and dot
// products, length, normalising), the inverse of a 3 x 3 matrix and the
// in-place inverse of a small square matrix. Nothing here allocates.

#include <array>
#include <cmath>
#include <utility>

class Vector;

namespace shell {

using Vec3 = std::array<double, 3>;

inline Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline double length(const Vec3& a) { return std::sqrt(dot(a, a)); }
inline Vec3 minus(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline Vec3 scaled(const Vec3& a, double f) { return {a[0] * f, a[1] * f, a[2] * f}; }
// a / |a|; a itself when its length is zero.
inline Vec3 normalised(const Vec3& a) {
    const double n = length(a);
    return n > 0.0 ? scaled(a, 1.0 / n) : a;
}

// inv = m^-1 for a 3 x 3 matrix m (m[row][column]); false, inv untouched,
// when m is singular.
inline bool invert3(const double m[3][3], double inv[3][3]) {
    const double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const double c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const double c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    const double det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    if (det == 0.0 || !std::isfinite(det)) return false;
    const double f = 1.0 / det;
    inv[0][0] = c00 * f;
    inv[1][0] = c01 * f;
    inv[2][0] = c02 * f;
    inv[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * f;
    inv[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * f;
    inv[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * f;
    inv[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * f;
    inv[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * f;
    inv[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * f;
    return true;
}

// Replaces the N x N matrix a by its inverse (Gauss-Jordan with partial
// pivoting); false when a pivot vanishes (a is then undefined).
template <int N>
bool invertInPlace(double a[N][N]) {
    int pivotRow[N];
    for (int k = 0; k < N; ++k) {
        int p = k;
        for (int r = k + 1; r < N; ++r)
            if (std::fabs(a[r][k]) > std::fabs(a[p][k])) p = r;
        if (a[p][k] == 0.0) return false;
        pivotRow[k] = p;
        if (p != k)
            for (int c = 0; c < N; ++c) std::swap(a[k][c], a[p][c]);
        const double d = 1.0 / a[k][k];
        a[k][k] = 1.0;
        for (int c = 0; c < N; ++c) a[k][c] *= d;
        for (int r = 0; r < N; ++r) {
            if (r == k) continue;
            const double f = a[r][k];
            if (f == 0.0) continue;
            a[r][k] = 0.0;
            for (int c = 0; c < N; ++c) a[r][c] -= f * a[k][c];
        }
    }
    // Undo the row exchanges as column exchanges, last first.
    for (int k = N - 1; k >= 0; --k)
        if (pivotRow[k] != k)
            for (int r = 0; r < N; ++r) std::swap(a[r][k], a[r][pivotRow[k]]);
    return true;
}

}  // namespace shell

// The cross product a x b of two three-component Vectors, as a new Vector of
// 3. Either argument of another size is a programming error: the message
// "Error: calculate_cross_product only defined for 3x1 vectors." and the
// program ends with exit code -1.
Vector calculate_cross_product(const Vector& a, const Vector& b);

#endif
