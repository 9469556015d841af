#include "materials/nd/LTensorUtilities.h"

#include <cmath>

namespace LTensorUtilities {

namespace {

// Tensor indices (i, j) of the six positions.
constexpr int six_i[6] = {0, 1, 2, 1, 2, 0};
constexpr int six_j[6] = {0, 1, 2, 2, 0, 1};
// Six-component position of (i, j), either order.
constexpr int six_pos[3][3] = {{0, 5, 4}, {5, 1, 3}, {4, 3, 2}};

}  // namespace

void flatten_9tensor_to_6matrix(const DTensor2& T, DTensor1& v) {
    for (int p = 0; p < 6; ++p) v(p) = T(six_i[p], six_j[p]);
}

void expand_6matrix_to_9tensor(const DTensor1& v, DTensor2& T) {
    for (int p = 0; p < 6; ++p) {
        T(six_i[p], six_j[p]) = v(p);
        T(six_j[p], six_i[p]) = v(p);
    }
}

void flatten_81tensor_to_36matrix(const DTensor4& E, DTensor2& M) {
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c) M(r, c) = E(six_i[r], six_j[r], six_i[c], six_j[c]);
}

void expand_36matrix_to_81tensor(const DTensor2& M, DTensor4& E) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                for (int l = 0; l < 3; ++l) E(i, j, k, l) = M(six_pos[i][j], six_pos[k][l]);
}

void flatten_9tensor_to_9matrix(const DTensor2& T, DTensor1& v) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) v(3 * i + j) = T(i, j);
}

void expand_9matrix_to_9tensor(const DTensor1& v, DTensor2& T) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) T(i, j) = v(3 * i + j);
}

void flatten_81tensor_to_81matrix(const DTensor4& E, DTensor2& M) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                for (int l = 0; l < 3; ++l) M(3 * i + j, 3 * k + l) = E(i, j, k, l);
}

void expand_81matrix_to_81tensor(const DTensor2& M, DTensor4& E) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                for (int l = 0; l < 3; ++l) E(i, j, k, l) = M(3 * i + j, 3 * k + l);
}

void enforce_9by9_matrix_symmetry(DTensor2& A) {
    enforce_symmetry(9, [&](int i, int j) -> double& { return A(i, j); });
}
void enforce_3by3_matrix_symmetry(DTensor2& A) {
    enforce_symmetry(3, [&](int i, int j) -> double& { return A(i, j); });
}

bool inverse2ndTensor(const DTensor2& A, DTensor2& Ainv, bool* regularised) {
    constexpr int N = 19;
    constexpr double threshold = 1e-15;
    // Work of the calling thread: made once, no allocation per call.
    thread_local DTensor2 intermediate_matrix(N, N, 0.0);
    // Work on A divided by its largest magnitude, so that the singularity test
    // and the shifts do not depend on the units of the entries.
    double scale = 0.0;
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) scale = std::fmax(scale, std::fabs(A(i, j)));
    if (!(scale > 0.0)) scale = 1.0;
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) intermediate_matrix(i, j) = A(i, j) / scale;
    // Magnitude: a negative determinant is as regular as a positive one.
    double det = std::fabs(intermediate_matrix.compute_Determinant());
    bool shifted = false;
    for (int k = 0; k < 7 && det < threshold; ++k) {
        const double shift = std::exp(5.0 * k - 15.0);
        for (int i = 0; i < N; ++i) intermediate_matrix(i, i) += shift;
        shifted = true;
        det = std::fabs(intermediate_matrix.compute_Determinant());
    }
    if (regularised != nullptr) *regularised = shifted;
    if (det < threshold) return false;
    Ainv = intermediate_matrix.Inv();
    Ainv *= 1.0 / scale;
    return true;
}

}  // namespace LTensorUtilities
