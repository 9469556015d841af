#ifndef VESK_MATERIALS_LTENSORUTILITIES_H
#define VESK_MATERIALS_LTENSORUTILITIES_H

#include <cmath>

#include "tensors/ltensor/LTensor.h"

// Moves stresses, strains and stiffnesses between the index-notation tensors
// and flat forms, makes flat matrices symmetric, and inverts the 19x19
// Jacobian of the implicit stress integrations.
//
// Six-component order: (0,0), (1,1), (2,2), (1,2), (2,0), (0,1) (tensor
// components, no factor on the shears). Nine-component order: 3 i + j.
// A fourth-order tensor flattens to the matrix whose row is the position of
// (i,j) and whose column is the position of (k,l). Outputs must already have
// the right dimensions; nothing is checked.
namespace LTensorUtilities {

void flatten_9tensor_to_6matrix(const DTensor2& T, DTensor1& v);
void expand_6matrix_to_9tensor(const DTensor1& v, DTensor2& T);
void flatten_81tensor_to_36matrix(const DTensor4& E, DTensor2& M);
void expand_36matrix_to_81tensor(const DTensor2& M, DTensor4& E);
void flatten_9tensor_to_9matrix(const DTensor2& T, DTensor1& v);
void expand_9matrix_to_9tensor(const DTensor1& v, DTensor2& T);
void flatten_81tensor_to_81matrix(const DTensor4& E, DTensor2& M);
void expand_81matrix_to_81tensor(const DTensor2& M, DTensor4& E);

// Replaces each pair (i,j), (j,i) by its mean and clears values below 1e-15,
// absolutely or relative to the largest diagonal magnitude.
void enforce_9by9_matrix_symmetry(DTensor2& A);
void enforce_3by3_matrix_symmetry(DTensor2& A);
// The same rule on any n x n array whose entry (i, j) is at(i, j) (a double&).
template <class At>
void enforce_symmetry(int n, At&& at) {
    double scale = 0.0;
    for (int i = 0; i < n; ++i) scale = std::fmax(scale, std::fabs(at(i, i)));
    for (int i = 0; i < n; ++i) {
        for (int j = i; j < n; ++j) {
            double v = i == j ? at(i, i) : (at(i, j) + at(j, i)) / 2.0;
            const double magnitude = std::fabs(v);
            if (magnitude < 1e-15 || (scale > 0.0 && magnitude / scale < 1e-15)) v = 0.0;
            at(i, j) = v;
            at(j, i) = v;
        }
    }
}

// Inverse of the leading 19x19 block of A into Ainv (resized to 19x19).
// Singularity is judged on A divided by its largest magnitude: when the
// magnitude of that matrix's determinant is below 1e-15, growing diagonal
// shifts (e^-15, e^-10, ... e^15, added in turn, relative to that scale) are
// applied until it is not, and Ainv is the inverse of the shifted matrix.
// Returns false, leaving Ainv unchanged, when no shift helps. *regularised,
// when given, tells whether shifts were applied.
bool inverse2ndTensor(const DTensor2& A, DTensor2& Ainv, bool* regularised = nullptr);

}  // namespace LTensorUtilities

#endif
