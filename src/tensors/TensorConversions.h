#ifndef VESK_TENSORS_TENSORCONVERSIONS_H
#define VESK_TENSORS_TENSORCONVERSIONS_H

#include "tensors/ltensor/LTensor.h"
#include "tensors/nDarray/ZQtensor.h"
#include "tensors/nDarray/straint.h"
#include "tensors/nDarray/stresst.h"

// The one place where values cross between the two tensor libraries: the
// index-notation tensors (DTensor2, DTensor4, zero-based) and the older
// reference-counted ones (ZQtensor, stresstensor, straintensor, one-based),
// and the Voigt layout both use for vectors and matrices. Shapes are checked:
// a tensor of another rank or of other dimensions throws TensorError.
namespace tensor_conversions {

// Rank 2 of any dimensions, rank 4 of any dimensions.
DTensor2 toDTensor2(const nDarray& t);
DTensor4 toDTensor4(const nDarray& t);
ZQtensor toZQtensor(const DTensor2& t);
ZQtensor toZQtensor(const DTensor4& t);
// 3x3 only.
stresstensor toStresstensor(const DTensor2& t);
straintensor toStraintensor(const DTensor2& t);

// Voigt order of a square rank-2 tensor: dimension 3 gives xx, yy, zz, xy,
// xz, yz; dimension 2 gives xx, yy, xy. voigtSize is 6 or 3 (0 for any other
// dimension); voigtPair gives the zero-based (i, j) of Voigt entry a.
int voigtSize(int dimension);
void voigtPair(int dimension, int a, int& i, int& j);

}  // namespace tensor_conversions

#endif
