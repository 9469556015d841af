#ifndef VESK_TENSORS_ZQTENSOR_H
#define VESK_TENSORS_ZQTENSOR_H

#include <string>

#include "tensors/nDarray/nDarray.h"

class ZQmatrix;

// Shapes of stress tensors and of their fourth-order derivatives.
extern const int def_dim_2[2];
extern const int def_dim_4[4];

// The tensor of the older library: an nDarray of rank 0 to 4 that carries
// index letters for products written in index notation:
//
//   ZQtensor sigma = E("ijkl") * eps("kl");   // contraction over k and l
//   ZQtensor AB = A("ij") * B("jk");          // letters "ik"
//
// Letters are one-shot: attach them right before a product, which clears them
// on both operands. The letters of a product's result stay with that result
// (each tensor keeps its own copy of its letters). One tensor may stand on
// both sides when it was given two sets of letters: A("ij") * A("jk").
class ZQtensor : public nDarray {
public:
    explicit ZQtensor(int rank = 0, double initval = 0.0);
    ZQtensor(int rank, const int* dims, const double* values);
    ZQtensor(int rank, const int* dims, double initval);
    ZQtensor(const char* kind, int rank, const int* dims);
    ZQtensor(const ZQtensor& other);
    ZQtensor(const nDarray& other);
    ~ZQtensor() override = default;
    // Shares the other's record and clears this tensor's letters.
    ZQtensor& operator=(const ZQtensor& other);

    // Attaches letters: the first call fills the first set, later calls the
    // second. Returns the tensor, so the call can stand as an operand.
    ZQtensor& operator()(const char* letters);
    void null_indices() const;
    const char* f_indices1() const { return has1 ? indices1.c_str() : nullptr; }
    const char* f_indices2() const { return has2 ? indices2.c_str() : nullptr; }

    // A copy of the left operand (its letters kept) plus or minus the right.
    friend ZQtensor operator+(const ZQtensor& lval, const ZQtensor& rval);
    friend ZQtensor operator-(const ZQtensor& lval, const ZQtensor& rval);
    // Mixed with plain arrays (the results of nDarray arithmetic).
    friend ZQtensor operator+(const ZQtensor& lval, const nDarray& rval);
    friend ZQtensor operator-(const ZQtensor& lval, const nDarray& rval);
    friend ZQtensor operator+(const nDarray& lval, const ZQtensor& rval);
    friend ZQtensor operator-(const nDarray& lval, const ZQtensor& rval);
    ZQtensor operator*(double rval) const;
    friend ZQtensor operator*(double lval, const ZQtensor& rval);
    // The index-notation product; clears the letters of both operands.
    ZQtensor operator*(const ZQtensor& arg) const;
    // Every element divided by the trace of the argument.
    ZQtensor operator/(const ZQtensor& rval) const;

    // Fourth-order unit tensors (3x3x3x3).
    ZQtensor I_1234() const;
    ZQtensor I_1324() const;
    ZQtensor I_3142() const;
    ZQtensor I_1423() const;
    ZQtensor I_1324plusI_1423() const;

    // Index permutations of a rank-4 tensor: element (i, j, k, l) of the
    // result is the operand's element at the position the name gives.
    ZQtensor transpose0110() const;  // A(i, k, j, l)
    ZQtensor transpose_1234_1324() const { return transpose0110(); }
    ZQtensor transposeoverbar() const { return transpose0110(); }
    ZQtensor transpose0101() const;  // A(i, l, k, j)
    ZQtensor transpose_1234_1432() const { return transpose0101(); }
    ZQtensor transpose0111() const;  // A(i, l, j, k)
    ZQtensor transpose_1234_1423() const { return transpose0111(); }
    ZQtensor transposeunderbar() const { return transpose0111(); }
    ZQtensor transpose1100() const;  // A(j, i, k, l)
    ZQtensor transpose_1234_2134() const { return transpose1100(); }
    ZQtensor transpose0011() const;  // A(i, j, l, k)
    ZQtensor transpose_1234_1243() const { return transpose0011(); }
    ZQtensor transpose1001() const;  // A(l, j, k, i)
    ZQtensor transpose_1234_4231() const { return transpose1001(); }
    ZQtensor transpose_1234_3142() const;  // A(k, i, l, j)
    // Rank 2: the transpose and the symmetric part.
    ZQtensor transpose11() const;
    ZQtensor symmetrize11() const;

    // Rank 2: the d1 x d2 matrix. Rank 4 of dimension n: the n^2 x n^2 matrix
    // with T(i, j, k, l) at row (i-1)n + j and column (k-1)n + l (_2), or at
    // row (i-1)n + k and column (j-1)n + l (_1).
    ZQmatrix ZQtensor2ZQmatrix_2() const;
    ZQmatrix ZQtensor2ZQmatrix_1() const;

    double determinant() const;
    // Rank 2: the matrix inverse. Rank 4: the inverse under double
    // contraction over the last two indices.
    ZQtensor inverse() const;
    // The rank-4 inverse, printing the matrices it passes through.
    ZQtensor inverse_2() const;

private:
    ZQtensor permuted(const int (&from)[4]) const;
    ZQtensor back_from_matrix(const ZQmatrix& m) const;
    // The matrix forms: (i, j) rows and (k, l) columns, or (i, k) and (j, l).
    ZQmatrix to_matrix(bool pairsIJ) const;

    mutable std::string indices1;
    mutable std::string indices2;
    mutable bool has1 = false;
    mutable bool has2 = false;
};

#endif
