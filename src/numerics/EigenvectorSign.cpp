#include "numerics/EigenvectorSign.h"

#include <algorithm>

namespace {

constexpr double kEqualEigenvalues = 1e-9;
// Rows of a basis whose norms lie within this fraction of the largest are
// of one length but for round-off, as fixEigenvectorSign takes entries.
constexpr double kEqualRows = 1e-6;

// The k vectors at V (vector j at V + j n), an orthonormal basis of one
// eigenspace, replaced by the basis the space fixes (see fixEigenvectors).
// The work is done on the coefficients C of the space still to be spanned
// (k x r, orthonormal columns, column c at C + c k): R = V C has the same row
// norms whatever basis V was, so the row chosen, and the vector of the space
// along it, R times that row over its norm, are the space's own; the space
// left is that vector's orthogonal complement in it.
void canonicalBasis(double* V, std::size_t n, std::size_t k) {
    std::vector<double> C(k * k, 0.0), next, R, norm2(n), u, h, out(n * k);
    for (std::size_t j = 0; j < k; j++) C[j * k + j] = 1.0;
    for (std::size_t step = 0, r = k; step < k; step++, r--) {
        R.assign(n * r, 0.0);
        for (std::size_t i = 0; i < n; i++)
            for (std::size_t c = 0; c < r; c++) {
                double s = 0.0;
                for (std::size_t j = 0; j < k; j++) s += V[j * n + i] * C[c * k + j];
                R[i * r + c] = s;
            }
        double largest = 0.0;
        for (std::size_t i = 0; i < n; i++) {
            double s = 0.0;
            for (std::size_t c = 0; c < r; c++) s += R[i * r + c] * R[i * r + c];
            norm2[i] = s;
            largest = std::max(largest, s);
        }
        if (!(largest > 0.0)) return;  // no basis to fix: left as it was
        const double near = largest * (1.0 - kEqualRows) * (1.0 - kEqualRows);
        std::size_t pivot = 0;
        while (pivot < n && !(norm2[pivot] >= near)) pivot++;
        if (pivot == n) return;
        const double length = std::sqrt(norm2[pivot]);
        u.assign(r, 0.0);
        for (std::size_t c = 0; c < r; c++) u[c] = R[pivot * r + c] / length;
        for (std::size_t i = 0; i < n; i++) {
            double s = 0.0;
            for (std::size_t c = 0; c < r; c++) s += R[i * r + c] * u[c];
            out[step * n + i] = s;
        }
        if (r == 1) break;
        // The reflection that takes u to an axis: its other columns are an
        // orthonormal basis of what is orthogonal to u.
        h = u;
        h[0] += u[0] >= 0.0 ? 1.0 : -1.0;
        double hh = 0.0;
        for (double x : h) hh += x * x;
        next.assign(k * (r - 1), 0.0);
        for (std::size_t col = 1; col < r; col++)
            for (std::size_t j = 0; j < k; j++) {
                double s = 0.0;
                for (std::size_t c = 0; c < r; c++) {
                    const double P = (c == col ? 1.0 : 0.0) - 2.0 * h[c] * h[col] / hh;
                    s += C[c * k + j] * P;
                }
                next[(col - 1) * k + j] = s;
            }
        C.swap(next);
    }
    std::copy(out.begin(), out.end(), V);
}

}  // namespace

bool sameEigenvalue(double a, double b) {
    return std::fabs(a - b) <= kEqualEigenvalues * std::max(std::fabs(a), std::fabs(b));
}

void fixEigenvectors(const std::vector<double>& values, double* vectors, std::size_t n, bool asWritten) {
    const std::size_t count = values.size();
    for (std::size_t first = 0; first < count;) {
        std::size_t last = first + 1;
        while (last < count && sameEigenvalue(values[last], values[last - 1])) last++;
        if (last - first > 1) canonicalBasis(vectors + first * n, n, last - first);
        first = last;
    }
    for (std::size_t j = 0; j < count; j++) fixEigenvectorSign(vectors + j * n, n, asWritten);
}
