#ifndef VESK_TRANSFORMATIONS_FIXED3_H
#define VESK_TRANSFORMATIONS_FIXED3_H

#include <cmath>

// Three-vectors and 3x3 matrices held by value, for the kinematics of the
// beam transformations: everything lives on the stack or inside the object,
// so the per-iteration operations allocate nothing.
namespace fixed3 {

struct Vec3 {
    double v[3];
    double& operator[](int i) { return v[i]; }
    double operator[](int i) const { return v[i]; }
};

inline Vec3 operator+(const Vec3& a, const Vec3& b) { return {{a[0] + b[0], a[1] + b[1], a[2] + b[2]}}; }
inline Vec3 operator-(const Vec3& a, const Vec3& b) { return {{a[0] - b[0], a[1] - b[1], a[2] - b[2]}}; }
inline Vec3 operator-(const Vec3& a) { return {{-a[0], -a[1], -a[2]}}; }
inline Vec3 operator*(double s, const Vec3& a) { return {{s * a[0], s * a[1], s * a[2]}}; }
inline Vec3 operator*(const Vec3& a, double s) { return s * a; }
inline Vec3 operator/(const Vec3& a, double s) { return {{a[0] / s, a[1] / s, a[2] / s}}; }
inline Vec3& operator+=(Vec3& a, const Vec3& b) { return a = a + b; }
inline Vec3& operator-=(Vec3& a, const Vec3& b) { return a = a - b; }

inline double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline Vec3 cross(const Vec3& a, const Vec3& b) {
    return {{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}};
}
inline double norm(const Vec3& a) { return std::sqrt(dot(a, a)); }

// A 3x3 matrix, entry (i, j) at a[i][j].
struct Mat3 {
    double a[3][3];
    double& operator()(int i, int j) { return a[i][j]; }
    double operator()(int i, int j) const { return a[i][j]; }
    Vec3 row(int i) const { return {{a[i][0], a[i][1], a[i][2]}}; }
    Vec3 col(int j) const { return {{a[0][j], a[1][j], a[2][j]}}; }
    void setRow(int i, const Vec3& r) {
        for (int j = 0; j < 3; ++j) a[i][j] = r[j];
    }
    void setCol(int j, const Vec3& c) {
        for (int i = 0; i < 3; ++i) a[i][j] = c[i];
    }
    static Mat3 zero() { return {}; }
    static Mat3 identity() { return {{{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}}; }
};

inline Mat3 operator+(const Mat3& x, const Mat3& y) {
    Mat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.a[i][j] = x.a[i][j] + y.a[i][j];
    return r;
}
inline Mat3 operator-(const Mat3& x, const Mat3& y) {
    Mat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.a[i][j] = x.a[i][j] - y.a[i][j];
    return r;
}
inline Mat3 operator*(double s, const Mat3& x) {
    Mat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.a[i][j] = s * x.a[i][j];
    return r;
}
inline Mat3& operator+=(Mat3& x, const Mat3& y) { return x = x + y; }
inline Mat3& operator-=(Mat3& x, const Mat3& y) { return x = x - y; }

inline Mat3 operator*(const Mat3& x, const Mat3& y) {
    Mat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.a[i][j] = x.a[i][0] * y.a[0][j] + x.a[i][1] * y.a[1][j] + x.a[i][2] * y.a[2][j];
    return r;
}
inline Vec3 operator*(const Mat3& x, const Vec3& v) {
    return {{x.a[0][0] * v[0] + x.a[0][1] * v[1] + x.a[0][2] * v[2],
             x.a[1][0] * v[0] + x.a[1][1] * v[1] + x.a[1][2] * v[2],
             x.a[2][0] * v[0] + x.a[2][1] * v[1] + x.a[2][2] * v[2]}};
}
// x^T v
inline Vec3 transposeTimes(const Mat3& x, const Vec3& v) {
    return {{x.a[0][0] * v[0] + x.a[1][0] * v[1] + x.a[2][0] * v[2],
             x.a[0][1] * v[0] + x.a[1][1] * v[1] + x.a[2][1] * v[2],
             x.a[0][2] * v[0] + x.a[1][2] * v[1] + x.a[2][2] * v[2]}};
}
inline Mat3 transpose(const Mat3& x) {
    Mat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.a[i][j] = x.a[j][i];
    return r;
}
// a b^T
inline Mat3 outer(const Vec3& a, const Vec3& b) {
    Mat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.a[i][j] = a[i] * b[j];
    return r;
}
// S(w), so that S(w) u = w x u: rows (0, -w2, w1), (w2, 0, -w0), (-w1, w0, 0).
inline Mat3 skew(const Vec3& w) { return {{{0.0, -w[2], w[1]}, {w[2], 0.0, -w[0]}, {-w[1], w[0], 0.0}}}; }

// In-place sums that form no temporary matrix:
// M += f u v^T
inline void addOuter(Mat3& M, double f, const Vec3& u, const Vec3& v) {
    for (int i = 0; i < 3; ++i) {
        const double fu = f * u[i];
        for (int j = 0; j < 3; ++j) M.a[i][j] += fu * v[j];
    }
}
// M += f I
inline void addDiagonal(Mat3& M, double f) {
    for (int i = 0; i < 3; ++i) M.a[i][i] += f;
}
// M += f S(w)
inline void addSkew(Mat3& M, double f, const Vec3& w) {
    M.a[0][1] -= f * w[2];
    M.a[0][2] += f * w[1];
    M.a[1][0] += f * w[2];
    M.a[1][2] -= f * w[0];
    M.a[2][0] -= f * w[1];
    M.a[2][1] += f * w[0];
}
// M += f S(a) S(b), which is f (b a^T - (a . b) I).
inline void addSkewProduct(Mat3& M, double f, const Vec3& a, const Vec3& b) {
    addOuter(M, f, b, a);
    addDiagonal(M, -f * dot(a, b));
}

}  // namespace fixed3

#endif
