// Vector and Matrix assignment from a tensor of the older library.
#include <iostream>

#include "numerics/Matrix.h"
#include "numerics/Vector.h"
#include "tensors/TensorConversions.h"

using tensor_conversions::voigtPair;
using tensor_conversions::voigtSize;

namespace {

// The common dimension of a tensor of the given rank whose dimensions are
// all equal and 2 or 3; otherwise 0 after the reason, prefixed by `who`.
int acceptedDimension(const ZQtensor& tensor, int rank, const char* who) {
    if (tensor.rank() != rank) {
        std::cerr << who << " - tensor must be of rank " << rank << "\n";
        return 0;
    }
    const int n = tensor.dim(1);
    for (int q = 2; q <= rank; ++q) {
        if (tensor.dim(q) != n) {
            std::cerr << who << " - tensor must have square dimensions\n";
            return 0;
        }
    }
    if (n != 2 && n != 3) {
        std::cerr << who << " - tensor must be of dimension 2 or 3\n";
        return 0;
    }
    return n;
}

}  // namespace

Vector& Vector::operator=(const ZQtensor& tensor) {
    const int n = acceptedDimension(tensor, 2, "Vector::operator=()");
    if (n == 0) return *this;
    const int size = voigtSize(n);
    if (length != size && resize(size) != 0) return *this;
    for (int a = 0; a < size; ++a) {
        int i = 0, j = 0;
        voigtPair(n, a, i, j);
        data[a] = tensor.cval(i + 1, j + 1);
    }
    return *this;
}

Matrix& Matrix::operator=(const ZQtensor& tensor) {
    const int n = acceptedDimension(tensor, 4, "Matrix::operator=()");
    if (n == 0) return *this;
    const int size = voigtSize(n);
    if ((numRows != size || numCols != size) && resize(size, size) != 0) return *this;
    for (int a = 0; a < size; ++a)
        for (int b = 0; b < size; ++b) {
            int i = 0, j = 0, k = 0, l = 0;
            voigtPair(n, a, i, j);
            voigtPair(n, b, k, l);
            (*this)(a, b) = tensor.cval(i + 1, j + 1, k + 1, l + 1);
        }
    return *this;
}
