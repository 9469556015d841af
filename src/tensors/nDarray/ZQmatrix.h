#ifndef VESK_TENSORS_ZQMATRIX_H
#define VESK_TENSORS_ZQMATRIX_H

#include "tensors/nDarray/nDarray.h"

class ZQtensor;

// The dense matrix of the older tensor library: a rank-2 nDarray with
// zero-based row and column access, products, simple statistics, a Crout LU
// decomposition with column pivoting and implicit scaling, the determinant and
// the inverse, a small text file format, and the conversions between 9x9
// matrices and 3x3x3x3 tensors. Storage is shared like every nDarray's.
//
// Faults throw TensorError with the message "ZQmatrix error: <what> <detail>".
class ZQmatrix : public nDarray {
public:
    ZQmatrix(int rows = 1, int cols = 1, double initval = 0.0);
    ZQmatrix(int rows, int cols, const double* values);
    ZQmatrix(int rank, int rows, int cols, const double* values);
    ZQmatrix(int rank, int rows, int cols, double initval);
    // n x n identity for a kind beginning with "I" or "e".
    ZQmatrix(const char* kind, int n);
    // Reads a matrix file in the standard format (see write_standard).
    explicit ZQmatrix(const char* path);
    // Reads a square matrix in the plain format (n, then n*n values row by
    // row) and writes it to the output path in the standard format.
    ZQmatrix(const char* inputPath, const char* outputPath);
    ZQmatrix(const ZQmatrix& other) = default;
    ZQmatrix(const nDarray& other);
    ~ZQmatrix() override = default;
    ZQmatrix& operator=(const ZQmatrix& other);

    int rows() const { return dim()[0]; }
    int cols() const { return dim()[1]; }
    double& mval(int row, int col);
    double cmval(int row, int col) const;

    ZQmatrix operator*(const ZQmatrix& arg) const;
    ZQmatrix operator*(double arg) const;
    ZQmatrix transpose() const;

    double mmin() const;
    double mmax() const;
    // Mean of the magnitudes; plain sum; sample variance about mean().
    double mean() const;
    double sum() const;
    double variance() const;

    void copy_column(const ZQmatrix& source, int sourceColumn, int targetColumn);
    void switch_columns(int first, int second);
    // Copies the values of source into target (equal dimensions).
    void deepcopy(const ZQmatrix& source, ZQmatrix& target) const;

    // 1 / (largest magnitude) of each column, as an n x 1 matrix.
    ZQmatrix scale() const;
    // The decomposed copy; indx receives the pivot columns, d the sign of the
    // permutation. A zero pivot is replaced by 1e-20.
    ZQmatrix lu_decompose(ZQmatrix& indx, int& d) const;
    // On a decomposed matrix: overwrites b with the solution of A^T x = b.
    void lu_back_subst(const ZQmatrix& indx, ZQmatrix& b) const;
    // Zero for a matrix with a column of zeros.
    double determinant() const;
    // Refuses a singular matrix (a pivot that vanishes against its column's
    // magnitude).
    ZQmatrix inverse() const;

    // 9x9 to 3x3x3x3: element (i, j, k, l) from row 3(i-1) + j and column
    // 3(k-1) + l (one-based); n^2 x n^2 matrices give n x n x n x n tensors.
    ZQtensor ZQmatrix2ZQtensor_2() const;
    // The first nine values in storage order as a 3x3 tensor.
    ZQtensor ZQmatrix2ZQtensor_22() const;
    double* ZQmatrixtoarray(int& count);

    void write_standard(const char* path, const char* comment) const;
    [[noreturn]] static void error(const char* message, const char* detail = "");

private:
    void read_standard(const char* path);
    void read_plain(const char* path);
    // The decomposition; *singular tells whether a pivot vanished.
    ZQmatrix decompose(ZQmatrix& indx, int& d, bool* singular) const;
};

#endif
