#ifndef VESK_MATERIALS_ELASTOPLASTIC_SMALLTENSORS_H
#define VESK_MATERIALS_ELASTOPLASTIC_SMALLTENSORS_H

// Fixed-size vectors and matrices for the stress integration of the
// elastoplastic materials. Everything lives on the stack or inside its owner:
// nothing here touches the heap.
//
// A second-order tensor T is a Vec<9> holding T(i,j) at 3 i + j, the layout
// of a 3x3 DTensor2's storage; a fourth-order tensor C is a Mat<9,9> holding
// C(i,j,k,l) at row 3 i + j, column 3 k + l, the layout of a 3x3x3x3
// DTensor4's storage. So C : T (contraction over k,l) is the matrix-vector
// product, and the tensors move to and from the DTensor types by copying
// their storage.

#include <cmath>

#include "tensors/ltensor/LTensor.h"

namespace elastoplastic {

template <int N>
struct Vec {
    static constexpr int size = N;
    double v[N] = {};
    double& operator[](int i) { return v[i]; }
    double operator[](int i) const { return v[i]; }
};

template <int R, int C>
struct Mat {
    static constexpr int rows = R;
    static constexpr int cols = C;
    double a[R * C] = {};
    double& operator()(int r, int c) { return a[r * C + c]; }
    double operator()(int r, int c) const { return a[r * C + c]; }
};

using Tensor2 = Vec<9>;
using Tensor4 = Mat<9, 9>;

// sqrt(2/3) to twelve decimals, the factor of the von Mises and
// Drucker-Prager yield functions (a radius k is then a uniaxial yield stress,
// an opening k a ratio q / p).
constexpr double sqrt_two_thirds = 0.816496580928;
// The reference (atmospheric) pressure of the hand-derived soil models, Pa:
// their back-stress moduli are divided by it.
constexpr double atmospheric_pressure = 101325.0;

// ---------------------------------------------------------------- vectors
template <int N>
inline Vec<N> operator+(const Vec<N>& x, const Vec<N>& y) {
    Vec<N> r;
    for (int i = 0; i < N; ++i) r.v[i] = x.v[i] + y.v[i];
    return r;
}
template <int N>
inline Vec<N> operator-(const Vec<N>& x, const Vec<N>& y) {
    Vec<N> r;
    for (int i = 0; i < N; ++i) r.v[i] = x.v[i] - y.v[i];
    return r;
}
template <int N>
inline Vec<N> operator*(double a, const Vec<N>& x) {
    Vec<N> r;
    for (int i = 0; i < N; ++i) r.v[i] = a * x.v[i];
    return r;
}
template <int N>
inline Vec<N>& operator+=(Vec<N>& x, const Vec<N>& y) {
    for (int i = 0; i < N; ++i) x.v[i] += y.v[i];
    return x;
}
template <int N>
inline Vec<N>& operator-=(Vec<N>& x, const Vec<N>& y) {
    for (int i = 0; i < N; ++i) x.v[i] -= y.v[i];
    return x;
}
// x += a y
template <int N>
inline void axpy(Vec<N>& x, double a, const Vec<N>& y) {
    for (int i = 0; i < N; ++i) x.v[i] += a * y.v[i];
}
// Full contraction x : y (sum over every entry).
template <int N>
inline double dot(const Vec<N>& x, const Vec<N>& y) {
    double s = 0.0;
    for (int i = 0; i < N; ++i) s += x.v[i] * y.v[i];
    return s;
}
template <int N>
inline double norm(const Vec<N>& x) {
    return std::sqrt(dot(x, x));
}
template <int N>
inline bool allFinite(const double (&a)[N]) {
    for (int i = 0; i < N; ++i)
        if (!std::isfinite(a[i])) return false;
    return true;
}
template <int N>
inline double maxAbs(const Vec<N>& x) {
    double m = 0.0;
    for (int i = 0; i < N; ++i) m = std::fmax(m, std::fabs(x.v[i]));
    return m;
}

// ---------------------------------------------------------------- tensors
inline Tensor2 kronecker() {
    Tensor2 d;
    d.v[0] = d.v[4] = d.v[8] = 1.0;
    return d;
}
inline double trace(const Tensor2& t) { return t.v[0] + t.v[4] + t.v[8]; }
// Deviator: t - (tr t / 3) delta.
inline Tensor2 dev(const Tensor2& t) {
    Tensor2 s = t;
    const double mean = trace(t) / 3.0;
    s.v[0] -= mean;
    s.v[4] -= mean;
    s.v[8] -= mean;
    return s;
}
// Mean pressure, positive in compression: -tr(sigma) / 3.
inline double pressure(const Tensor2& sigma) { return -trace(sigma) / 3.0; }
// Tensor product (t . u)(i,j) = t(i,k) u(k,j).
inline Tensor2 product(const Tensor2& t, const Tensor2& u) {
    Tensor2 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r.v[3 * i + j] += t.v[3 * i + k] * u.v[3 * k + j];
    return r;
}

// ---------------------------------------------------------------- matrices
template <int R, int C>
inline Vec<R> operator*(const Mat<R, C>& A, const Vec<C>& x) {
    Vec<R> r;
    for (int i = 0; i < R; ++i) {
        double s = 0.0;
        for (int j = 0; j < C; ++j) s += A.a[i * C + j] * x.v[j];
        r.v[i] = s;
    }
    return r;
}
// x^T A
template <int R, int C>
inline Vec<C> operator*(const Vec<R>& x, const Mat<R, C>& A) {
    Vec<C> r;
    for (int i = 0; i < R; ++i)
        for (int j = 0; j < C; ++j) r.v[j] += x.v[i] * A.a[i * C + j];
    return r;
}
template <int R, int K, int C>
inline Mat<R, C> operator*(const Mat<R, K>& A, const Mat<K, C>& B) {
    Mat<R, C> r;
    for (int i = 0; i < R; ++i)
        for (int k = 0; k < K; ++k) {
            const double aik = A.a[i * K + k];
            if (aik == 0.0) continue;
            for (int j = 0; j < C; ++j) r.a[i * C + j] += aik * B.a[k * C + j];
        }
    return r;
}
template <int R, int C>
inline Mat<R, C> operator-(const Mat<R, C>& A, const Mat<R, C>& B) {
    Mat<R, C> r;
    for (int i = 0; i < R * C; ++i) r.a[i] = A.a[i] - B.a[i];
    return r;
}
template <int R, int C>
inline Mat<R, C> operator+(const Mat<R, C>& A, const Mat<R, C>& B) {
    Mat<R, C> r;
    for (int i = 0; i < R * C; ++i) r.a[i] = A.a[i] + B.a[i];
    return r;
}
template <int R, int C>
inline Mat<R, C> operator*(double s, const Mat<R, C>& A) {
    Mat<R, C> r;
    for (int i = 0; i < R * C; ++i) r.a[i] = s * A.a[i];
    return r;
}
// Outer product x (x) y.
template <int R, int C>
inline Mat<R, C> outer(const Vec<R>& x, const Vec<C>& y) {
    Mat<R, C> r;
    for (int i = 0; i < R; ++i)
        for (int j = 0; j < C; ++j) r.a[i * C + j] = x.v[i] * y.v[j];
    return r;
}
template <int N>
inline Mat<N, N> identity() {
    Mat<N, N> r;
    for (int i = 0; i < N; ++i) r.a[i * N + i] = 1.0;
    return r;
}
// The deviatoric projector delta_ik delta_jl - delta_ij delta_kl / 3.
inline Tensor4 deviatoricProjector() {
    Tensor4 P = identity<9>();
    for (int i : {0, 4, 8})
        for (int k : {0, 4, 8}) P.a[i * 9 + k] -= 1.0 / 3.0;
    return P;
}

// ---------------------------------------------------------------- DTensor links
inline void load(const DTensor2& from, Tensor2& to) {
    const double* d = from.data();
    for (int i = 0; i < 9; ++i) to.v[i] = d[i];
}
inline Tensor2 toTensor2(const DTensor2& from) {
    Tensor2 t;
    load(from, t);
    return t;
}
inline void store(const Tensor2& from, DTensor2& to) {
    double* d = to.data();
    for (int i = 0; i < 9; ++i) d[i] = from.v[i];
}
inline void store(const Tensor4& from, DTensor4& to) {
    double* d = to.data();
    for (int i = 0; i < 81; ++i) d[i] = from.a[i];
}
inline Tensor4 toTensor4(const DTensor4& from) {
    Tensor4 t;
    const double* d = from.data();
    for (int i = 0; i < 81; ++i) t.a[i] = d[i];
    return t;
}

}  // namespace elastoplastic

#endif
