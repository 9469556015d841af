/*
 * Dot product, length and cross product of three-vectors, and eigenvalues of symmetric 3 x 3
 * matrices through LAPACK; LovelyEig only copies its Matrix into an array and leaves the solving
 * to symmetricEigenvalues3.
 */
#include "elements/shells/R3vectors.h"

#include <cmath>

#include "numerics/Matrix.h"
#include "numerics/Vector.h"

extern "C" {
void dsyev_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w, double* work,
            const int* lwork, int* info);
}

double LovelyInnerProduct(const Vector& a, const Vector& b) {
    double sum = 0.0;
    for (int i = 0; i < 3; ++i) sum += a(i) * b(i);
    return sum;
}

double LovelyNorm(const Vector& a) { return std::sqrt(LovelyInnerProduct(a, a)); }

Vector LovelyCrossProduct(const Vector& a, const Vector& b) {
    Vector c(3);
    c(0) = a(1) * b(2) - a(2) * b(1);
    c(1) = a(2) * b(0) - a(0) * b(2);
    c(2) = a(0) * b(1) - a(1) * b(0);
    return c;
}

Vector LovelyEig(const Matrix& M) {
    double m[3][3];
    for (int i = 0; i < 3; ++i) m[i][i] = M(i, i);
    m[0][1] = m[1][0] = M(0, 1);
    m[1][2] = m[2][1] = M(1, 2);
    m[2][0] = m[0][2] = M(2, 0);
    Vector eig(3);
    double w[3] = {m[0][0], m[1][1], m[2][2]};
    // A failed solve gives three NaNs, which spread through later arithmetic instead of passing
    // for eigenvalues.
    if (shell::symmetricEigenvalues3(m, w))
        for (int i = 0; i < 3; ++i) eig(i) = w[i];
    else
        for (int i = 0; i < 3; ++i) eig(i) = NAN;
    return eig;
}

namespace shell {

bool symmetricEigenvalues3(const double m[3][3], double eig[3]) {
    // Column-major upper triangle for dsyev.
    double a[9] = {m[0][0], 0.0, 0.0, m[0][1], m[1][1], 0.0, m[2][0], m[1][2], m[2][2]};
    // dsyev overwrites a, and needs at least 3n - 1 = 8 work entries for n = 3; lwork must not
    // exceed the size of work.
    double w[3], work[24];
    const char jobz = 'N', uplo = 'U';
    const int n = 3, lwork = 24;
    int info = 0;
    dsyev_(&jobz, &uplo, &n, a, &n, w, work, &lwork, &info);
    // The results reach eig only after this test, which keeps it untouched on failure.
    if (info != 0) return false;
    for (int i = 0; i < 3; ++i) eig[i] = w[i];
    return true;
}

}  // namespace shell
