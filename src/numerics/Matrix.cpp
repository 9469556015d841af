/*
 * Dense matrix arithmetic on a single array stored column by column: entry (r, c) lies at c *
 * numRows + r, so entry (1, 2) of a 3 x 4 matrix is at position 7. The array is either owned or,
 * when external is 1, borrowed from the caller, and release() is where owned storage is freed.
 * Most operators build on the addMatrix family, which scales this matrix and adds a scaled term.
 * Solves and the inverse go to LAPACK, which overwrites its input, so they work on copies. Size
 * mismatches are reported on stderr and through return codes or placeholder results, not by
 * exceptions.
 */
#include "numerics/Matrix.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <vector>

#include "numerics/FactorCombine.h"
#include "numerics/ID.h"
#include "numerics/Vector.h"

extern "C" {
// These Fortran routines take every argument by address and work in place: dgesv_ leaves the LU
// factors in a and the solution in b, and dgetri_ turns the factors made by dgetrf_ into the
// inverse. A positive info means an exactly zero pivot.
void dgesv_(int* n, int* nrhs, double* a, int* lda, int* ipiv, double* b, int* ldb, int* info);
void dgetrf_(int* m, int* n, double* a, int* lda, int* ipiv, int* info);
void dgetri_(int* n, double* a, int* lda, int* ipiv, double* work, int* lwork, int* info);
}

namespace {

// Gives an out-of-range access something to refer to, since operator() must return a reference. It
// is writable, so outOfRange() sets it back to zero each time, or a value written through an
// earlier bad access would be read later.
double MATRIX_NOT_VALID_ENTRY = 0.0;

// Both counts are widened before they are multiplied, so the product is not formed in int.
long entryCount(int rows, int cols) {
    return static_cast<long>(rows) * static_cast<long>(cols);
}

// Work arrays of the triple product, the solves and the inverse. Each thread has its own, so
// two threads may solve at once; they grow to the largest size asked and are then reused, so a
// call allocates nothing once its thread has met a system of that size.
struct WorkArrays {
    std::vector<double> doubles;
    std::vector<int> ints;

    // The double area never holds fewer than 400 entries nor the integer area fewer than 20;
    // the inverse hands LAPACK the whole double area as its work length.
    void ensure(long doubleCount, long intCount) {
        if (doubles.empty() || static_cast<long>(doubles.size()) < doubleCount)
            doubles.resize(static_cast<std::size_t>(std::max(doubleCount, 400L)));
        if (ints.empty() || static_cast<long>(ints.size()) < intCount)
            ints.resize(static_cast<std::size_t>(std::max(intCount, 20L)));
    }
};

// The arrays belong to the calling thread and keep whatever the last use left in them, so a caller
// must fill what it reads. A further call on the same thread may move the storage, which makes
// pointers taken earlier invalid.
WorkArrays& work(long doubleCount, long intCount) {
    thread_local WorkArrays arrays;
    arrays.ensure(doubleCount, intCount);
    return arrays;
}

}  // namespace

Matrix::Matrix() = default;

Matrix::Matrix(int nRows, int nCols) : numRows(nRows), numCols(nCols) {
    const long n = entryCount(nRows, nCols);
    if (nRows > 0 && nCols > 0) {
        capacity = static_cast<int>(n);
        // The trailing parentheses set the entries to zero; callers rely on a new matrix being a
        // zero matrix.
        data = new double[n]();
    } else {
        // A shape with a negative or zero count holds nothing.
        numRows = nRows < 0 ? 0 : nRows;
        numCols = nCols < 0 ? 0 : nCols;
    }
}

// Wraps the buffer without copying or clearing it. The caller keeps ownership and must keep it
// alive, with room for nRows * nCols entries in column order, as long as this matrix uses it.
Matrix::Matrix(double* buffer, int nRows, int nCols)
    : numRows(nRows), numCols(nCols), capacity(static_cast<int>(entryCount(nRows, nCols))),
      data(buffer), external(1) {}

// The copy owns its storage even when the source wraps a buffer, because external is not taken
// over. Its capacity follows the shape, so spare room left in the source by a shrinking resize is
// dropped.
Matrix::Matrix(const Matrix& other)
    : numRows(other.numRows), numCols(other.numCols),
      capacity(static_cast<int>(entryCount(other.numRows, other.numCols))) {
    if (capacity > 0) {
        data = new double[capacity];
        std::memcpy(data, other.data, sizeof(double) * capacity);
    }
}

// Starting from the empty state gives the move assignment a valid matrix to release. A source that
// wraps a buffer is copied there, not moved.
Matrix::Matrix(Matrix&& other) noexcept : Matrix() { *this = std::move(other); }

Matrix::Matrix(int n, const std::string& kind) : Matrix(n, n) {
    if (kind != "identity") {
        std::cerr << "Error in Matrix Constructor!! Matrix only accepts identity string\n";
        return;
    }
    // Diagonal entries are n + 1 positions apart: 0, 4 and 8 for n = 3. An unknown kind has
    // returned before this and leaves the zero matrix.
    for (int i = 0; i < n; i++) data[static_cast<long>(i) * n + i] = 1.0;
}

Matrix::~Matrix() { release(); }

// The row and column counts are left as they were, so a caller that goes on using the matrix must
// set shape, data and capacity together afterwards. A borrowed buffer is merely forgotten.
void Matrix::release() {
    if (external == 0) delete[] data;
    data = nullptr;
    external = 0;
    capacity = 0;
}

// Borrows the buffer as the wrapping constructor does. The old storage is released first, so the
// buffer must not be this matrix's own array.
int Matrix::setData(double* buffer, int nRows, int nCols) {
    release();
    numRows = nRows;
    numCols = nCols;
    capacity = static_cast<int>(entryCount(nRows, nCols));
    data = buffer;
    external = 1;
    return 0;
}

// Unlike the double version this converts into owned storage, so the caller's buffer is no longer
// needed after the call.
int Matrix::setData(float* buffer, int nRows, int nCols) {
    release();
    numRows = nRows;
    numCols = nCols;
    const long n = entryCount(nRows, nCols);
    if (n > 0) {
        capacity = static_cast<int>(n);
        data = new double[n];
        for (long i = 0; i < n; i++) data[i] = buffer[i];
    }
    return 0;
}

int Matrix::resize(int nRows, int nCols) {
    const long n = entryCount(nRows, nCols);
    if (nRows <= 0 || nCols <= 0) {
        std::cerr << "Matrix::resize) - rows " << nRows << " or cols " << nCols
                  << " specified <= 0\n";
        return -1;
    }
    // Storage is replaced only when it is too small, and then starts at zero with the old values
    // lost; a wrapper lets go of its buffer. Otherwise the values stay at their positions but not
    // at their rows and columns: going from 4 x 3 to 2 x 5 keeps the 12 places, and the old entry
    // (2, 0) at position 2 is now (0, 1).
    if (n > capacity) {
        release();
        data = new double[n]();
        capacity = static_cast<int>(n);
    }
    numRows = nRows;
    numCols = nCols;
    return 0;
}

void Matrix::Zero() {
    // Runs over the capacity, not the shape, so the spare places left by a shrinking resize are
    // cleared too and cannot bring old values back when the matrix grows into them.
    for (int i = 0; i < capacity; i++) data[i] = 0.0;
}

bool Matrix::isZero() const {
    // An empty matrix counts as zero, and so does negative zero, but a NaN entry makes the answer
    // false.
    for (long p = 0, n = entryCount(numRows, numCols); p < n; p++)
        if (data[p] != 0.0) return false;
    return true;
}

double& Matrix::outOfRange(int row, int col) const {
    std::cerr << "Matrix::operator() - position (" << row << ", " << col
              << ") outside the " << numRows << " x " << numCols << " matrix\n";
    MATRIX_NOT_VALID_ENTRY = 0.0;
    return MATRIX_NOT_VALID_ENTRY;
}

bool Matrix::conforms(bool ok, const char* operation, const Matrix& other) const {
    if (!ok)
        std::cerr << "Matrix::" << operation << " - incompatible sizes: this matrix is " << numRows
                  << " x " << numCols << ", the other " << other.numRows << " x "
                  << other.numCols << "; nothing changed\n";
    return ok;
}

Matrix Matrix::operator()(const ID& rowIDs, const ID& colIDs) const {
    const int nr = rowIDs.size();
    const int nc = colIDs.size();
    Matrix result(nr, nc);
    for (int j = 0; j < nc; j++) {
        const int c = colIDs[j];
        for (int i = 0; i < nr; i++) {
            const int r = rowIDs[i];
            // A bad index pair is reported and skipped; its entry in the result stays zero from
            // construction, and the other entries are still copied.
            if (r < 0 || r >= numRows || c < 0 || c >= numCols)
                std::cerr << "Matrix::operator()(ID, ID) - position (" << r << ", " << c
                          << ") outside the " << numRows << " x " << numCols << " matrix\n";
            else
                result.data[static_cast<long>(j) * nr + i] = data[static_cast<long>(c) * numRows + r];
        }
    }
    return result;
}

int Matrix::Assemble(const Matrix& V, int init_row, int init_col, double fact) {
    // The whole block is checked before the first write, so a refused call changes nothing. A 2 x
    // 2 block placed at row 3 of a 4 x 4 matrix would need 5 rows and is refused.
    if (init_row < 0 || init_col < 0 || init_row + V.numRows > numRows ||
        init_col + V.numCols > numCols) {
        std::cerr << "WARNING: Matrix::Assemble(const Matrix &V, int init_row, int init_col, "
                     "double fact): "
                  << "position outside bounds \n";
        return -1;
    }
    for (int j = 0; j < V.numCols; j++)
        for (int i = 0; i < V.numRows; i++)
            data[static_cast<long>(init_col + j) * numRows + init_row + i] +=
                fact * V.data[static_cast<long>(j) * V.numRows + i];
    return 0;
}

int Matrix::AssembleTranspose(const Matrix& V, int init_row, int init_col, double fact) {
    // V's rows and columns trade places in the check, since its transpose is what must fit: a 2 x
    // 3 V covers 3 rows and 2 columns here.
    if (init_row < 0 || init_col < 0 || init_row + V.numCols > numRows ||
        init_col + V.numRows > numCols) {
        std::cerr << "WARNING: Matrix::AssembleTranspose(const Matrix &V, int init_row, int "
                     "init_col, double fact): "
                  << "position outside bounds \n";
        return -1;
    }
    for (int j = 0; j < V.numRows; j++)
        for (int i = 0; i < V.numCols; i++)
            data[static_cast<long>(init_col + j) * numRows + init_row + i] +=
                fact * V.data[static_cast<long>(i) * V.numRows + j];
    return 0;
}

// The block's size is this matrix's own shape, and its entries are overwritten with the scaled
// values, where the Assemble methods add.
int Matrix::Extract(const Matrix& V, int init_row, int init_col, double fact) {
    if (init_row < 0 || init_col < 0 || init_row + numRows > V.numRows ||
        init_col + numCols > V.numCols) {
        std::cerr << "WARNING: Matrix::Extract(const Matrix &V, int init_row, int init_col, double "
                     "fact): "
                  << "position outside bounds \n";
        return -1;
    }
    for (int j = 0; j < numCols; j++)
        for (int i = 0; i < numRows; i++)
            data[static_cast<long>(j) * numRows + i] =
                fact * V.data[static_cast<long>(init_col + j) * V.numRows + init_row + i];
    return 0;
}

int Matrix::Assemble(const Matrix& V, const ID& rowIDs, const ID& colIDs, double fact) {
    int result = 0;
    for (int j = 0; j < colIDs.size(); j++) {
        const int c = colIDs[j];
        for (int i = 0; i < rowIDs.size(); i++) {
            const int r = rowIDs[i];
            // Each entry is checked on its own, so the valid ones are added even when the call
            // ends up returning -1. An index repeated in an ID accumulates: with rows (1, 1), two
            // entries of V add into the same place. An ID longer than V's side is caught here too.
            if (r >= 0 && c >= 0 && r < numRows && c < numCols && j < V.numCols && i < V.numRows) {
                data[static_cast<long>(c) * numRows + r] +=
                    fact * V.data[static_cast<long>(j) * V.numRows + i];
            } else {
                std::cerr << "WARNING: Matrix::Assemble(const Matrix &V, const ID &l): "
                          << " - position (" << r << "," << c << ") outside bounds \n";
                result = -1;
            }
        }
    }
    return result;
}

int Matrix::addMatrix(double thisFact, const Matrix& other, double otherFact) {
    // This combination changes nothing, so it succeeds before the sizes are compared; a mismatched
    // matrix goes unreported in that case. The other members of the family do the same.
    if (thisFact == 1.0 && otherFact == 0.0) return 0;
    if (!conforms(other.numRows == numRows && other.numCols == numCols, "addMatrix()", other))
        return -1;
    const double* o = other.data;
    combineWithFactors(data, entryCount(numRows, numCols), thisFact, otherFact,
                       [o](long i) { return o[i]; });
    return 0;
}

int Matrix::addMatrixTranspose(double thisFact, const Matrix& other, double otherFact) {
    if (thisFact == 1.0 && otherFact == 0.0) return 0;
    if (!conforms(other.numRows == numCols && other.numCols == numRows, "addMatrixTranspose()",
                  other))
        return -1;
    // If this matrix is 2 x 3, p = 3 is row 1 of column 1 and reads o[1 * 3 + 1] = o[4], which is
    // entry (1, 1) of the 3 x 2 other.
    const double* o = other.data;
    const long rows = numRows;
    const long cols = numCols;
    // Position p = c * rows + r of this matrix takes B(c, r) = o[r * cols + c].
    combineWithFactors(data, rows * cols, thisFact, otherFact,
                       [o, rows, cols](long p) { return o[(p % rows) * cols + p / rows]; });
    return 0;
}

int Matrix::addMatrixProduct(double thisFact, const Matrix& B, const Matrix& C, double otherFact) {
    if (thisFact == 1.0 && otherFact == 0.0) return 0;
    if (B.numRows != numRows || C.numRows != B.numCols || C.numCols != numCols) {
        std::cerr << "Matrix::addMatrixProduct() - incompatible sizes: this " << numRows << " x "
                  << numCols << ", B " << B.numRows << " x " << B.numCols << ", C " << C.numRows
                  << " x " << C.numCols << "; nothing changed\n";
        return -1;
    }
    const long n = entryCount(numRows, numCols);
    // Zero is assigned, not multiplied in, so that a NaN or infinity among the old values does not
    // survive. This happens before B and C are read, so neither may share this matrix's storage.
    if (thisFact == 0.0)
        for (long p = 0; p < n; p++) data[p] = 0.0;
    else if (thisFact != 1.0)
        for (long p = 0; p < n; p++) data[p] *= thisFact;
    const int inner = B.numCols;
    for (int j = 0; j < numCols; j++) {
        double* out = data + static_cast<long>(j) * numRows;
        for (int k = 0; k < inner; k++) {
            // Column j of the result gathers the columns of B, each weighted by one entry of C.
            // The innermost loop thus runs along contiguous memory in both arrays.
            const double t = otherFact * C.data[static_cast<long>(j) * inner + k];
            const double* b = B.data + static_cast<long>(k) * numRows;
            for (int i = 0; i < numRows; i++) out[i] += t * b[i];
        }
    }
    return 0;
}

// Forms thisFact * this + otherFact * T^T B T in two passes. B is read in full before the first
// write and may be this matrix itself, but T is needed again in the second pass and may not be.
int Matrix::addMatrixTripleProduct(double thisFact, const Matrix& T, const Matrix& B,
                                   double otherFact) {
    if (thisFact == 1.0 && otherFact == 0.0) return 0;
    const int m = B.numCols;
    const int n = numCols;
    if (B.numRows != m || T.numRows != m || T.numCols != n || numRows != n) {
        std::cerr << "Matrix::addMatrixTripleProduct() - incompatible sizes: this " << numRows
                  << " x " << numCols << ", T " << T.numRows << " x " << T.numCols << ", B "
                  << B.numRows << " x " << B.numCols << "; nothing changed\n";
        return -1;
    }
    // W = otherFact * B * T in this thread's work area, then this = a this + T^T W.
    double* W = work(entryCount(m, n), 0).doubles.data();
    // The work area still holds values from earlier calls, and the loops below add into it.
    for (long p = 0, e = entryCount(m, n); p < e; p++) W[p] = 0.0;
    for (int j = 0; j < n; j++) {
        double* w = W + static_cast<long>(j) * m;
        for (int k = 0; k < m; k++) {
            const double s = otherFact * T.data[static_cast<long>(j) * m + k];
            const double* b = B.data + static_cast<long>(k) * m;
            for (int i = 0; i < m; i++) w[i] += s * b[i];
        }
    }
    for (int j = 0; j < n; j++) {
        const double* w = W + static_cast<long>(j) * m;
        for (int i = 0; i < n; i++) {
            const double* t = T.data + static_cast<long>(i) * m;
            double d = 0.0;
            // Entry (i, j) is column i of T times column j of W, both contiguous, so no transpose
            // is formed.
            for (int k = 0; k < m; k++) d += t[k] * w[k];
            double& x = data[static_cast<long>(j) * n + i];
            // The factors one and zero are handled apart: one saves a multiplication, and zero
            // must not read the old entry, which could be NaN.
            if (thisFact == 1.0)
                x += d;
            else if (thisFact == 0.0)
                x = d;
            else
                x = thisFact * x + d;
        }
    }
    return 0;
}

Matrix& Matrix::operator+=(double fact) {
    if (fact == 0.0) return *this;
    for (long p = 0, n = entryCount(numRows, numCols); p < n; p++) data[p] += fact;
    return *this;
}

Matrix& Matrix::operator-=(double fact) {
    if (fact == 0.0) return *this;
    for (long p = 0, n = entryCount(numRows, numCols); p < n; p++) data[p] -= fact;
    return *this;
}

Matrix& Matrix::operator*=(double fact) {
    if (fact == 1.0) return *this;
    for (long p = 0, n = entryCount(numRows, numCols); p < n; p++) data[p] *= fact;
    return *this;
}

Matrix& Matrix::operator/=(double fact) {
    if (fact == 1.0) return *this;
    if (fact == 0.0) {
        std::cerr << "Matrix::operator/=(double fact): ERROR divide-by-zero, values left unchanged\n";
        return *this;
    }
    // Multiplying by the reciprocal costs one division in all, but the last digit may differ from
    // that of dividing each entry.
    const double inverse = 1.0 / fact;
    for (long p = 0, n = entryCount(numRows, numCols); p < n; p++) data[p] *= inverse;
    return *this;
}

Matrix Matrix::operator+(double fact) const { return Matrix(*this) += fact; }
Matrix Matrix::operator-(double fact) const { return Matrix(*this) -= fact; }
Matrix Matrix::operator*(double fact) const { return Matrix(*this) *= fact; }

Matrix Matrix::operator/(double fact) const {
    // Here a zero divisor yields an empty matrix, whereas the operator /= leaves the values as
    // they were; a caller can recognise the failure by the size.
    if (fact == 0.0) {
        std::cerr << "Matrix::operator/(const double &fact): ERROR divide-by-zero\n";
        return Matrix();
    }
    return Matrix(*this) /= fact;
}

Matrix Matrix::operator+(const Matrix& other) const {
    Matrix result(*this);
    // When the sizes differ, addMatrix reports it and changes nothing, so the result is a plain
    // copy of the left operand. The difference behaves alike.
    result.addMatrix(1.0, other, 1.0);
    return result;
}

Matrix Matrix::operator-(const Matrix& other) const {
    Matrix result(*this);
    result.addMatrix(1.0, other, -1.0);
    return result;
}

Matrix& Matrix::operator+=(const Matrix& other) {
    addMatrix(1.0, other, 1.0);
    return *this;
}

Matrix& Matrix::operator-=(const Matrix& other) {
    addMatrix(1.0, other, -1.0);
    return *this;
}

Matrix Matrix::operator*(const Matrix& other) const {
    // The result is made before the check so that a mismatch still returns a matrix of the
    // expected outer shape, filled with zeros.
    Matrix result(numRows, other.numCols);
    if (other.numRows != numCols) {
        std::cerr << "Matrix::operator*(Matrix): incompatible sizes\n";
        return result;
    }
    result.addMatrixProduct(0.0, *this, other, 1.0);
    return result;
}

// Transpose of this matrix times other, from dot products of stored columns: a 3 x 2 matrix with a
// 3 x 4 one gives 2 x 4.
Matrix Matrix::operator^(const Matrix& other) const {
    Matrix result(numCols, other.numCols);
    if (other.numRows != numRows) {
        std::cerr << "Matrix::operator*(Matrix): incompatible sizes\n";
        return result;
    }
    for (int j = 0; j < other.numCols; j++) {
        const double* b = other.data + static_cast<long>(j) * numRows;
        for (int i = 0; i < numCols; i++) {
            const double* a = data + static_cast<long>(i) * numRows;
            double sum = 0.0;
            for (int k = 0; k < numRows; k++) sum += a[k] * b[k];
            result.data[static_cast<long>(j) * numCols + i] = sum;
        }
    }
    return result;
}

Vector Matrix::operator*(const Vector& v) const {
    Vector result(numRows);
    if (v.size() != numCols) {
        std::cerr << "Matrix::operator*(Vector): incompatible sizes\n";
        return result;
    }
    result.addMatrixVector(0.0, *this, v, 1.0);
    return result;
}

Vector Matrix::operator^(const Vector& v) const {
    Vector result(numCols);
    if (v.size() != numRows) {
        std::cerr << "Matrix::operator*(Vector): incompatible sizes\n";
        return result;
    }
    result.addMatrixTransposeVector(0.0, *this, v, 1.0);
    return result;
}

bool Matrix::operator==(const Matrix& other) const {
    if (numRows != other.numRows || numCols != other.numCols) return false;
    // The comparison is exact, with no tolerance. A NaN equals nothing, so a matrix holding one
    // differs even from itself.
    for (long p = 0, n = entryCount(numRows, numCols); p < n; p++)
        if (!(data[p] == other.data[p])) return false;
    return true;
}

Matrix& Matrix::operator=(const Matrix& other) {
    if (this == &other) return *this;
    const long n = entryCount(other.numRows, other.numCols);
    // With equal shapes the storage is kept, so assigning to a wrapper writes through into its
    // caller's buffer. With different shapes a wrapper lets its buffer go and owns a new array.
    if (numRows != other.numRows || numCols != other.numCols) {
        release();
        if (n > 0) {
            data = new double[n];
            capacity = static_cast<int>(n);
        }
        numRows = other.numRows;
        numCols = other.numCols;
    }
    if (n > 0) std::memcpy(data, other.data, sizeof(double) * n);
    return *this;
}

Matrix& Matrix::operator=(Matrix&& other) noexcept {
    if (this == &other) return *this;
    // A wrapper of the same shape writes into its caller's buffer, and a
    // wrapping source keeps its buffer: both copy.
    if ((external == 1 && numRows == other.numRows && numCols == other.numCols) ||
        other.external == 1)
        return *this = static_cast<const Matrix&>(other);
    release();
    numRows = other.numRows;
    numCols = other.numCols;
    capacity = other.capacity;
    data = other.data;
    // The source becomes an empty 0 x 0 matrix, so its destructor does not free the array taken
    // over here.
    other.numRows = other.numCols = other.capacity = 0;
    other.data = nullptr;
    return *this;
}

// Replaces this matrix with the outer product u v^T and returns a copy of it. For u = (1, 2) and v
// = (3, 4, 5) it becomes 2 x 3, with 4 * 2 = 8 at position 3, which is entry (1, 1).
Matrix Matrix::cross(const Vector& u, const Vector& v) {
    const int nr = u.size();
    const int nc = v.size();
    release();
    numRows = nr;
    numCols = nc;
    if (nr > 0 && nc > 0) {
        capacity = static_cast<int>(entryCount(nr, nc));
        data = new double[capacity];
        for (int j = 0; j < nc; j++)
            for (int i = 0; i < nr; i++) data[static_cast<long>(j) * nr + i] = v[j] * u[i];
    }
    return *this;
}

int Matrix::Solve(const Vector& b, Vector& x) const {
    int n = numRows;
    if (numCols != n || b.size() != n) {
        std::cerr << "Matrix::Solve(Vector, Vector) - the matrix is " << numRows << " x " << numCols
                  << " and the right-hand side has " << b.size() << " entries\n";
        return -1;
    }
    // LAPACK takes the right-hand side and returns the solution in the same array, so x starts as
    // b.
    x = b;
    if (n == 0) return 0;
    WorkArrays& w = work(entryCount(n, n), n);
    // The factorisation destroys its input; working on a copy keeps this matrix usable for further
    // solves.
    std::memcpy(w.doubles.data(), data, sizeof(double) * entryCount(n, n));
    int nrhs = 1;
    int info = 0;
    dgesv_(&n, &nrhs, w.doubles.data(), &n, w.ints.data(), x.getData(), &n, &info);
    // Zero means solved. A positive value i means that the i-th pivot was exactly zero and x holds
    // no solution.
    return info;
}

int Matrix::Solve(const Matrix& B, Matrix& X) const {
    int n = numRows;
    if (numCols != n || B.numRows != n) {
        std::cerr << "Matrix::Solve(Matrix, Matrix) - the matrix is " << numRows << " x " << numCols
                  << " and the right-hand sides " << B.numRows << " x " << B.numCols << "\n";
        return -1;
    }
    // Each column of B is a right-hand side of its own, and one factorisation serves them all.
    X = B;
    int nrhs = B.numCols;
    if (n == 0 || nrhs == 0) return 0;
    WorkArrays& w = work(entryCount(n, n), n);
    std::memcpy(w.doubles.data(), data, sizeof(double) * entryCount(n, n));
    int info = 0;
    dgesv_(&n, &nrhs, w.doubles.data(), &n, w.ints.data(), X.data, &n, &info);
    return info;
}

int Matrix::Invert(Matrix& A) const {
    int n = numRows;
    if (numCols != n) {
        std::cerr << "Matrix::Invert() - the matrix is " << numRows << " x " << numCols
                  << ", not square\n";
        return -1;
    }
    // The inverse is formed in A's storage, so this matrix is untouched unless it is passed as A
    // itself, in which case it is inverted in place.
    A = *this;
    if (n == 0) return 0;
    WorkArrays& w = work(entryCount(n, n), n);
    int info = 0;
    dgetrf_(&n, &n, A.data, &n, w.ints.data(), &info);
    // A zero pivot stops the inversion, and A is then left with the factors, not an inverse.
    if (info != 0) return info;
    // dgetri_ needs at least n entries and can run in faster blocks with more. The area holds n *
    // n or 400, whichever is larger, or more after a bigger system.
    int lwork = static_cast<int>(w.doubles.size());
    dgetri_(&n, A.data, &n, w.ints.data(), w.doubles.data(), &lwork, &info);
    return info;
}

void Matrix::Output(std::ostream& s) const {
    for (int i = 0; i < numRows; i++) {
        // Prints by rows, so it steps numRows positions at a time through the column-ordered
        // storage.
        for (int j = 0; j < numCols; j++) s << data[static_cast<long>(j) * numRows + i] << "  ";
        s << "\n";
    }
}

Matrix operator*(double fact, const Matrix& M) { return M * fact; }

std::ostream& operator<<(std::ostream& s, const Matrix& M) {
    s << "\n";
    M.Output(s);
    return s << "\n";
}
