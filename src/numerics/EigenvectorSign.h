#ifndef VESK_NUMERICS_EIGENVECTORSIGN_H
#define VESK_NUMERICS_EIGENVECTORSIGN_H

#include <cmath>
#include <cstddef>
#include <vector>

// An eigenvector is known up to its sign, which an eigen solver leaves to
// round-off: the BLAS on another thread count sums in another order, and the
// same vector can come out negated. The sign is fixed so that the entry of
// largest magnitude is positive; where several entries are of that
// magnitude but for round-off (within a millionth of it: the mirrored
// entries of a symmetric model), the first of them, so that the same one is
// chosen on every thread count. With `asWritten` the magnitudes compared are
// those of the entries rounded to 32-bit floats, as a result file holds
// them, so that the rule holds on the values a reader finds there. Returns
// whether the vector was negated.
inline bool fixEigenvectorSign(double* v, std::size_t n, bool asWritten = false) {
    const auto size = [asWritten](double x) {
        return asWritten ? std::fabs(static_cast<double>(static_cast<float>(x))) : std::fabs(x);
    };
    double largest = 0.0;
    for (std::size_t i = 0; i < n; i++) largest = std::fmax(largest, size(v[i]));
    if (!(largest > 0.0)) return false;
    const double near = largest * (1.0 - 1e-6);
    std::size_t chosen = 0;
    while (chosen < n && !(size(v[chosen]) >= near)) chosen++;
    if (chosen == n || v[chosen] > 0.0) return false;
    for (std::size_t i = 0; i < n; i++) v[i] = -v[i];
    return true;
}

// Whether two eigenvalues are one but for round-off: within 1e-9 of the
// larger (the computed eigenvalues of one repeated eigenvalue lie within
// about 1e-11 of each other; two distinct ones as close are combined into
// vectors that satisfy their eigenproblem to about that fraction).
bool sameEigenvalue(double a, double b);

// The eigenvectors of a symmetric eigenproblem as the program gives them:
// values.size() vectors of n entries each, one after another in `vectors`,
// orthonormal in the measure of the problem (the mass of a model's modes),
// their eigenvalues in `values`, sorted either way. Where eigenvalues are
// equal (sameEigenvalue, those next to each other), the solver's vectors are
// any orthonormal basis of their eigenspace, which round-off turns (another
// thread count gives another): the symmetric square column's two sway modes
// come out as any two orthogonal directions of sway. They are replaced by
// the basis the eigenspace alone fixes: its first vector reaches farthest at
// the entry where the space does (the row of the basis of largest norm, the
// first of those within a millionth of it), positive there; the next does
// the same in what the space holds orthogonal to it, and so on. The new
// vectors are orthonormal combinations of the old ones, in the same measure.
// Then each vector is signed by fixEigenvectorSign (a vector of an
// eigenvalue of its own keeps its direction), `asWritten` passed on.
void fixEigenvectors(const std::vector<double>& values, double* vectors, std::size_t n, bool asWritten = false);

#endif
