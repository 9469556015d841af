#ifndef VESK_MATERIALS_ELASTOPLASTIC_CLASSICELASTOPLASTICITYGLOBALS_H
#define VESK_MATERIALS_ELASTOPLASTIC_CLASSICELASTOPLASTICITYGLOBALS_H

// Stress invariants and their derivatives, the regularised solve of the
// implicit integrations, and a tensor printer, shared by every elastoplastic
// component.
//
// Signs: stress is positive in tension; p = -I1/3 is positive in
// compression; q = sqrt(3 J2); the Lode angle theta is in degrees, 0 to 60
// (0 in triaxial extension of the deviator's largest principal value,
// 60 in compression), and its stress derivative is that of the angle in
// radians.

#include <cmath>
#include <string>
#include <tuple>

#include "materials/elastoplastic/SmallTensors.h"
#include "materials/nd/LTensorUtilities.h"

namespace ClassicElastoplasticityGlobals {

using elastoplastic::Mat;
using elastoplastic::Tensor2;
using elastoplastic::Tensor4;
using elastoplastic::Vec;

// The conversions between the DTensor forms and their flat vectors and
// matrices (9- and 81-entry and the six-component Voigt forms).
using LTensorUtilities::expand_36matrix_to_81tensor;
using LTensorUtilities::expand_6matrix_to_9tensor;
using LTensorUtilities::expand_81matrix_to_81tensor;
using LTensorUtilities::expand_9matrix_to_9tensor;
using LTensorUtilities::flatten_81tensor_to_36matrix;
using LTensorUtilities::flatten_81tensor_to_81matrix;
using LTensorUtilities::flatten_9tensor_to_6matrix;
using LTensorUtilities::flatten_9tensor_to_9matrix;

constexpr double machine_epsilon = 2.220446049250313e-16;

// (I1, J2, J3): the trace, half the square of the deviator, det of the deviator.
std::tuple<double, double, double> getI1J2J3(const Tensor2& sigma);
// (p, q, theta in degrees); q = theta = 0 when J2 < machine epsilon.
std::tuple<double, double, double> getpqtheta(const Tensor2& sigma);
// dJ2/dsigma = s.
void dJ2_dsigma_ij(const Tensor2& sigma, Tensor2& out);
// dJ3/dsigma = s.s - (2/3) J2 delta.
void dJ3_dsigma_ij(const Tensor2& sigma, Tensor2& out);
// dq/dsigma = 3 s / (2 q); zero where q is below machine epsilon.
void dq_dsigma_ij(const Tensor2& sigma, Tensor2& out);
// dtheta/dsigma (theta in radians). The angle has no derivative on the
// meridians (sin 3 theta = 0: uniaxial tension or compression of the
// deviator) nor on the hydrostatic axis; there the result is zero.
void dtheta_dsigma_ij(const Tensor2& sigma, Tensor2& out);

// Makes the 3x3 tensor held row by row at a[0..8] symmetric by the rule of
// LTensorUtilities::enforce_3by3_matrix_symmetry (mirrored entries replaced
// by their mean, entries tiny against 1 or the largest diagonal entry cleared).
inline void enforceSymmetry(double* a) {
    LTensorUtilities::enforce_symmetry(3, [a](int i, int j) -> double& { return a[3 * i + j]; });
}
inline void enforceSymmetry(Tensor2& t) { enforceSymmetry(t.v); }

// Writes "name = " and the 3x3 tensor, three rows of "%16.8f", on the error stream.
void printTensor(const std::string& name, const Tensor2& t);
// Writes "name = [ ", the 81 entries C(i,j,k,l) in the order i, j, k, l (l
// running fastest), each in the stream's default format and followed by a
// blank, then "]" and the end of the line, on the standard output.
void printTensor4(const std::string& name, const Tensor4& C);

// ------------------------------------------------------------------ solves
// LU factors of an N x N matrix with partial pivoting.
template <int N>
struct LUFactors {
    Mat<N, N> lu;
    int pivot[N] = {};
    double determinant = 0.0;

    // Factors A; false (determinant 0) when a pivot is exactly zero.
    bool factor(const Mat<N, N>& A) {
        lu = A;
        double det = 1.0;
        for (int k = 0; k < N; ++k) {
            int p = k;
            double big = std::fabs(lu(k, k));
            for (int i = k + 1; i < N; ++i)
                if (std::fabs(lu(i, k)) > big) {
                    big = std::fabs(lu(i, k));
                    p = i;
                }
            pivot[k] = p;
            if (!(big > 0.0)) {
                determinant = 0.0;
                return false;
            }
            if (p != k) {
                for (int j = 0; j < N; ++j) std::swap(lu(k, j), lu(p, j));
                det = -det;
            }
            const double d = lu(k, k);
            det *= d;
            for (int i = k + 1; i < N; ++i) {
                const double f = lu(i, k) / d;
                lu(i, k) = f;
                if (f == 0.0) continue;
                for (int j = k + 1; j < N; ++j) lu(i, j) -= f * lu(k, j);
            }
        }
        determinant = det;
        return std::isfinite(det);
    }
    // b := A^-1 b
    void solve(Vec<N>& b) const {
        for (int k = 0; k < N; ++k) std::swap(b.v[k], b.v[pivot[k]]);
        for (int i = 1; i < N; ++i) {
            double s = b.v[i];
            for (int j = 0; j < i; ++j) s -= lu(i, j) * b.v[j];
            b.v[i] = s;
        }
        for (int i = N - 1; i >= 0; --i) {
            double s = b.v[i];
            for (int j = i + 1; j < N; ++j) s -= lu(i, j) * b.v[j];
            b.v[i] = s / lu(i, i);
        }
    }
    // B := A^-1 B for K right-hand sides at once (the columns of B); the
    // inner loops run along a row of B, so the sides are solved side by side.
    template <int K>
    void solve(Mat<N, K>& B) const {
        for (int k = 0; k < N; ++k)
            if (pivot[k] != k)
                for (int c = 0; c < K; ++c) std::swap(B(k, c), B(pivot[k], c));
        for (int i = 1; i < N; ++i)
            for (int j = 0; j < i; ++j) {
                const double l = lu(i, j);
                if (l == 0.0) continue;
                for (int c = 0; c < K; ++c) B(i, c) -= l * B(j, c);
            }
        for (int i = N - 1; i >= 0; --i) {
            for (int j = i + 1; j < N; ++j) {
                const double u = lu(i, j);
                if (u == 0.0) continue;
                for (int c = 0; c < K; ++c) B(i, c) -= u * B(j, c);
            }
            const double d = 1.0 / lu(i, i);
            for (int c = 0; c < K; ++c) B(i, c) *= d;
        }
    }
    // b := A^-T b
    void solveTransposed(Vec<N>& b) const {
        for (int i = 0; i < N; ++i) {
            double s = b.v[i];
            for (int j = 0; j < i; ++j) s -= lu(j, i) * b.v[j];
            b.v[i] = s / lu(i, i);
        }
        for (int i = N - 1; i >= 0; --i) {
            double s = b.v[i];
            for (int j = i + 1; j < N; ++j) s -= lu(j, i) * b.v[j];
            b.v[i] = s;
        }
        for (int k = N - 1; k >= 0; --k) std::swap(b.v[k], b.v[pivot[k]]);
    }
};

// The regularised factorisation of the implicit integrations: while the
// (signed) determinant of A is below machine epsilon, the next of the six
// shifts e^-15, e^-10, e^-5, 1, e^5, e^10 is added to every diagonal entry,
// on top of those added before. Returns the number of shifts applied (0 when
// A itself was factored), or -1 when A stays singular after the sixth shift;
// `factors` then holds the last attempt.
template <int N>
int regularisedFactor(const Mat<N, N>& A, LUFactors<N>& factors) {
    factors.factor(A);
    if (factors.determinant >= machine_epsilon) return 0;
    Mat<N, N> shifted = A;
    for (int m = 0; m < 6; ++m) {
        const double shift = std::exp(5.0 * m - 15.0);
        for (int i = 0; i < N; ++i) shifted(i, i) += shift;
        factors.factor(shifted);
        if (factors.determinant >= machine_epsilon) return m + 1;
    }
    return -1;
}

// Ainv := the inverse of A by the same rule; returns the shifts applied, or
// -1 with Ainv untouched.
template <int N>
int regularisedInverse(const Mat<N, N>& A, Mat<N, N>& Ainv) {
    LUFactors<N> f;
    const int shifts = regularisedFactor(A, f);
    if (shifts < 0) return -1;
    for (int c = 0; c < N; ++c) {
        Vec<N> e;
        e.v[c] = 1.0;
        f.solve(e);
        for (int r = 0; r < N; ++r) Ainv(r, c) = e.v[r];
    }
    return shifts;
}

// out := the inverse of the fourth-order tensor C through its 9x9 form
// (row 3 i + j, column 3 k + l), regularised by the rule of
// regularisedFactor: the inverse of the shifted form where C's own
// determinant is below machine epsilon. False, with out untouched, where C
// stays singular after the sixth shift. A tensor with both minor symmetries
// (every elastic stiffness) has a singular 9x9 form, its three antisymmetric
// directions mapping to zero, so it always takes at least the first shift;
// on symmetric tensors its inverse is then the compliance of the stiffness
// shifted by e^-15 (or more) on every eigenvalue.
bool inverse4thTensor(const Tensor4& C, Tensor4& out);

}  // namespace ClassicElastoplasticityGlobals

namespace elastoplastic {

// Counts the set-backs to the start of template materials that know no
// start (read from a restart record written before the start was kept),
// which keep the state they were read with: the elastic load case says so.
long& setBacksWithoutStart();

}  // namespace elastoplastic

#endif
