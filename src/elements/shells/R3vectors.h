#ifndef VESK_ELEMENTS_SHELLS_R3VECTORS_H
#define VESK_ELEMENTS_SHELLS_R3VECTORS_H

// Three-vector utilities on the Vector and Matrix types: dot product, length,
// cross product of the first three entries of two vectors (entries are read
// with the range-tested access, so a shorter vector reports the missing
// entries), and the eigenvalues of a symmetric 3 x 3 matrix. The four-node
// shells work on fixed-size arrays (ShellVectors.h) and call the eigenvalue
// routine through symmetricEigenvalues3.

class Matrix;
class Vector;

double LovelyInnerProduct(const Vector& a, const Vector& b);
double LovelyNorm(const Vector& a);
// A new Vector of 3: a x b.
Vector LovelyCrossProduct(const Vector& a, const Vector& b);
// A new Vector of 3: the eigenvalues of the symmetric matrix M, in ascending
// order. Of the entries off the diagonal only M(0,1), M(1,2) and M(2,0) are
// read.
Vector LovelyEig(const Matrix& M);

namespace shell {

// The eigenvalues of the symmetric 3 x 3 matrix m (m[row][column]; the
// entries m[0][1], m[1][2] and m[2][0] stand for their mirrors too), in
// ascending order, from LAPACK dsyev. False, eig untouched, when LAPACK fails
// (a matrix holding a NaN). Allocates nothing.
bool symmetricEigenvalues3(const double m[3][3], double eig[3]);

}  // namespace shell

#endif
