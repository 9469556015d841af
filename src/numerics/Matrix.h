#ifndef VESK_NUMERICS_MATRIX_H
#define VESK_NUMERICS_MATRIX_H

#include <iosfwd>
#include <string>

class ID;
class Vector;
class ZQtensor;

// Dense column-major matrix of doubles: entry (r, c) lies at c * rows + r.
// Either owns its storage or wraps a caller's buffer (never freed here).
// Dense solves and inverses go through LAPACK on a copy held in work areas
// shared by all matrices, so repeated solves do not allocate.
class Matrix {
public:
    Matrix();
    Matrix(int nRows, int nCols);
    Matrix(double* data, int nRows, int nCols);
    Matrix(const Matrix& other);
    Matrix(Matrix&& other) noexcept;
    Matrix(int n, const std::string& kind);
    ~Matrix();

    int setData(double* data, int nRows, int nCols);
    int setData(float* data, int nRows, int nCols);
    int resize(int nRows, int nCols);
    void Zero();
    // Whether every entry is 0.0 (true for an empty matrix).
    bool isZero() const;
    int rowCount() const { return numRows; }
    int columnCount() const { return numCols; }

    // Range-tested access: a position outside the matrix prints a message and
    // yields a stand-by entry reset to 0.0 at each hand-out.
    double& operator()(int row, int col) {
        if (row >= 0 && row < numRows && col >= 0 && col < numCols)
            return data[static_cast<long>(col) * numRows + row];
        return outOfRange(row, col);
    }
    double operator()(int row, int col) const {
        if (row >= 0 && row < numRows && col >= 0 && col < numCols)
            return data[static_cast<long>(col) * numRows + row];
        return outOfRange(row, col);
    }
    Matrix operator()(const ID& rowIDs, const ID& colIDs) const;

    int Assemble(const Matrix& V, int init_row, int init_col, double fact);
    int AssembleTranspose(const Matrix& V, int init_row, int init_col, double fact);
    int Extract(const Matrix& V, int init_row, int init_col, double fact);
    int Assemble(const Matrix& V, const ID& rowIDs, const ID& colIDs, double fact);

    // The add family returns 0, or -1 with a message and nothing changed when
    // the shapes do not conform.
    int addMatrix(double thisFact, const Matrix& other, double otherFact);
    int addMatrixTranspose(double thisFact, const Matrix& other, double otherFact);
    int addMatrixProduct(double thisFact, const Matrix& B, const Matrix& C, double otherFact);
    int addMatrixTripleProduct(double thisFact, const Matrix& T, const Matrix& B, double otherFact);

    Matrix& operator+=(double fact);
    Matrix& operator-=(double fact);
    Matrix& operator*=(double fact);
    // Division by 0.0 prints a message and leaves the entries unchanged.
    Matrix& operator/=(double fact);
    Matrix operator+(double fact) const;
    Matrix operator-(double fact) const;
    Matrix operator*(double fact) const;
    // Division by 0.0 prints a message and returns an empty (0 x 0) matrix.
    Matrix operator/(double fact) const;

    Matrix operator+(const Matrix& other) const;
    Matrix operator-(const Matrix& other) const;
    Matrix& operator+=(const Matrix& other);
    Matrix& operator-=(const Matrix& other);
    Matrix operator*(const Matrix& other) const;
    Matrix operator^(const Matrix& other) const;
    Vector operator*(const Vector& v) const;
    Vector operator^(const Vector& v) const;
    bool operator==(const Matrix& other) const;
    Matrix& operator=(const Matrix& other);
    Matrix& operator=(Matrix&& other) noexcept;
    // A rank-4 tensor of equal dimensions 3 (or 2) becomes the 6x6 (3x3)
    // matrix whose entry (a, b) is T(i, j, k, l) for the Voigt pairs (i, j) of
    // a and (k, l) of b; any other tensor is refused with a message and the
    // matrix is unchanged.
    Matrix& operator=(const ZQtensor& tensor);

    Matrix cross(const Vector& u, const Vector& v);
    // Both Solve forms return LAPACK's info: 0, or > 0 for an exactly zero
    // pivot (no solution), < 0 for an illegal argument or a size mismatch.
    int Solve(const Vector& b, Vector& x) const;
    int Solve(const Matrix& B, Matrix& X) const;
    int Invert(Matrix& A) const;

    void Output(std::ostream& s) const;

    double* getData() { return data; }
    const double* getData() const { return data; }
    int getCapacity() const { return capacity; }

private:
    double& outOfRange(int row, int col) const;
    bool conforms(bool ok, const char* operation, const Matrix& other) const;
    void release();
    static void ensureWork(int doubles, int ints);

    int numRows = 0;
    int numCols = 0;
    int capacity = 0;
    double* data = nullptr;
    int external = 0;

    static double* matrixWork;
    static int sizeDoubleWork;
    static int* intWork;
    static int sizeIntWork;
};

Matrix operator*(double fact, const Matrix& M);
std::ostream& operator<<(std::ostream& s, const Matrix& M);

#endif
