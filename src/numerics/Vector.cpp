/*
 * Does arithmetic on dense arrays of doubles that a vector either owns or borrows from a caller.
 * The external flag decides which: release() frees owned storage only, and a copy-constructed or
 * grown vector owns what it holds. The methods that replace the storage call release() and then
 * set length themselves. The add and product methods test sizes before they touch an entry and
 * report a mismatch through their result, while Assemble with an ID tests entry by entry. The
 * matrix products read M.getData() column by column, rows entries apart.
 */
#include "numerics/Vector.h"

#include <cmath>
#include <cstring>
#include <iostream>

#include "numerics/FactorCombine.h"
#include "numerics/ID.h"
#include "numerics/Matrix.h"

namespace {

// Stand-by entry handed out for out-of-range indices; zeroed on each hand-out.
double VECTOR_NOT_VALID_ENTRY = 0.0;

// Shared by both matrix products: n is the length of the vector being updated, m that of the
// vector multiplied.
void printSizeBlock(const char* operation, const char* formula, int n, const Matrix& M, int m) {
    std::cerr << "ERROR!!! Vector::" << operation << "() - incompatible sizes for operation\n"
              << "ERROR!!! in operation-->    " << formula << "\n"
              << "Size of Vector A is (" << n << ") \n"
              << "Size of Matrix B is (" << M.rowCount() << ", " << M.columnCount() << ") \n"
              << "Size of Vector C is (" << m << ") \n"
              << "ERROR!!! incompatible matrix/vector size. \n\n";
}

}  // namespace

Vector::Vector() = default;

// A negative size gives one zero entry, not an empty vector; size 0 allocates nothing and leaves
// data null.
Vector::Vector(int size) {
    if (size < 0) {
        std::cerr << "Vector::Vector(int) - size " << size << " specified < 0\n";
        size = 1;
    }
    length = size;
    // The trailing () zeroes the entries; operator()(const ID&) relies on it for the locations it
    // refuses.
    if (size > 0) data = new double[size]();
}

// The buffer is neither copied nor cleared, so it must outlive this vector, and writes to either
// show in both.
Vector::Vector(double* buffer, int size) {
    if (size < 0) {
        std::cerr << "Vector::Vector(double *, size) - size " << size << " specified < 0\n";
        size = 0;
    }
    length = size;
    data = buffer;
    external = 1;
}

// external stays 0 here, so the copy of a wrapping vector owns its storage and no longer writes
// into the caller's buffer.
Vector::Vector(const Vector& other) : length(other.length) {
    if (length > 0) {
        data = new double[length];
        std::memcpy(data, other.data, sizeof(double) * length);
    }
}

// Owned storage changes hands, and the source is left empty with a null pointer so that its
// destructor frees nothing.
Vector::Vector(Vector&& other) noexcept : length(other.length) {
    if (other.external == 0) {
        data = other.data;
        other.length = 0;
        other.data = nullptr;
    } else if (length > 0) {
        // A moved-from wrapper keeps its caller's buffer; this one gets a copy.
        data = new double[length];
        std::memcpy(data, other.data, sizeof(double) * length);
    }
}

Vector::~Vector() { release(); }

// Leaves length as it was; setData, resize and the assignments set it right after, or it would
// describe storage that is gone.
void Vector::release() {
    if (external == 0) delete[] data;
    data = nullptr;
    external = 0;
}

// The old storage is freed before the new pointer is taken, so buffer must not lie inside storage
// this vector owns. A size of 0 or less prints a message and wraps with length 0, still returning
// 0.
int Vector::setData(double* buffer, int size) {
    release();
    if (size <= 0) {
        std::cerr << " Vector::Vector(double *, size) - size specified: " << size << " <= 0\n";
        size = 0;
    }
    data = buffer;
    length = size;
    external = 1;
    return 0;
}

int Vector::resize(int size) {
    if (size <= 0) {
        std::cerr << "Vector::resize() - size specified " << size << " <= 0\n";
        return -1;
    }
    // Shrinking only lowers the count and keeps the allocation. The larger capacity is not
    // remembered: going from 6 to 3 and then to 5 allocates afresh, and entries 3 and 4 come back
    // as 0.0.
    if (size <= length) {
        length = size;
        return 0;
    }
    double* fresh = new double[size];
    if (length > 0) std::memcpy(fresh, data, sizeof(double) * length);
    for (int i = length; i < size; i++) fresh[i] = 0.0;
    // Released only after the old entries are copied out. A vector that wrapped a buffer owns its
    // storage from here on, and the caller's buffer keeps the old values.
    release();
    data = fresh;
    length = size;
    return 0;
}

// With equal lengths the storage is reused, so a wrapping vector writes the values into its
// caller's buffer. With different lengths it drops that buffer and allocates its own.
Vector& Vector::operator=(const Vector& other) {
    if (this == &other) return *this;
    if (length != other.length) {
        release();
        length = other.length;
        if (length > 0) data = new double[length];
    }
    if (length > 0) std::memcpy(data, other.data, sizeof(double) * length);
    return *this;
}

Vector& Vector::operator=(Vector&& other) noexcept {
    if (this == &other) return *this;
    // A wrapping vector of the same size keeps writing into its caller's
    // buffer, and a wrapping source keeps its buffer: both cases copy.
    if ((external == 1 && length == other.length) || other.external == 1) return *this = other;
    // From here other owns its storage, so after release() has set external to 0 its pointer can
    // be taken over as owned.
    release();
    length = other.length;
    data = other.data;
    other.length = 0;
    other.data = nullptr;
    return *this;
}

// Returns a writable reference from a const method because the entry belongs to the file, not to
// the vector. It is shared by all vectors, so a reference kept from one bad access is zeroed by
// the next.
double& Vector::outOfRange(int loc) const {
    std::cerr << "Vector::(loc) - loc " << loc << " outside range [0, " << length - 1 << "]\n";
    VECTOR_NOT_VALID_ENTRY = 0.0;
    return VECTOR_NOT_VALID_ENTRY;
}

// Keeps the order and the repeats of locations; a bad location leaves 0.0 in its place. With
// entries {5, 6, 7}, locations {2, 9, 0} give {7, 0, 5} and one message.
Vector Vector::operator()(const ID& locations) const {
    const int n = locations.size();
    Vector result(n);
    for (int i = 0; i < n; i++) {
        const int loc = locations[i];
        if (loc < 0 || loc >= length)
            std::cerr << "Vector::()(ID) - invalid location " << loc << " outside range [0, "
                      << length - 1 << "]\n";
        else
            result.data[i] = data[loc];
    }
    return result;
}

void Vector::Zero() {
    for (int i = 0; i < length; i++) data[i] = 0.0;
}

bool Vector::sameSize(const Vector& other, const char* operation) const {
    if (other.length == length) return true;
    std::cerr << "Vector::" << operation << " - incompatible sizes: this vector has " << length
              << " entries, the other " << other.length << "; nothing changed\n";
    return false;
}

int Vector::addVector(double thisFact, const Vector& other, double otherFact) {
    // Factors 1 and 0 change nothing, so this returns 0 even when the sizes differ.
    if (thisFact == 1.0 && otherFact == 0.0) return 0;
    if (!sameSize(other, "addVector()")) return -1;
    const double* o = other.data;
    combineWithFactors(data, length, thisFact, otherFact, [o](long i) { return o[i]; });
    return 0;
}

int Vector::addMatrixVector(double thisFact, const Matrix& M, const Vector& v, double otherFact) {
    if (thisFact == 1.0 && otherFact == 0.0) return 0;
    const int rows = M.rowCount();
    const int cols = M.columnCount();
    if (length != rows || v.length != cols) {
        printSizeBlock("addMatrixVector", "A += B*C", length, M, v.length);
        return -1;
    }
    // Cleared rather than multiplied by 0.0, which would keep a NaN or an infinity as NaN.
    if (thisFact == 0.0)
        Zero();
    else if (thisFact != 1.0)
        for (int i = 0; i < length; i++) data[i] *= thisFact;
    // Walks the matrix by columns, adding each column times one entry of v. With 2 rows, column 1
    // starts at m[2]. The factors 1.0 and -1.0 go without the extra multiplication by otherFact.
    const double* m = M.getData();
    for (int j = 0; j < cols; j++, m += rows) {
        if (otherFact == 1.0) {
            const double f = v.data[j];
            for (int i = 0; i < rows; i++) data[i] += m[i] * f;
        } else if (otherFact == -1.0) {
            const double f = v.data[j];
            for (int i = 0; i < rows; i++) data[i] -= m[i] * f;
        } else {
            const double f = otherFact * v.data[j];
            for (int i = 0; i < rows; i++) data[i] += m[i] * f;
        }
    }
    return 0;
}

int Vector::addMatrixTransposeVector(double thisFact, const Matrix& M, const Vector& v,
                                     double otherFact) {
    if (thisFact == 1.0 && otherFact == 0.0) return 0;
    const int rows = M.rowCount();
    // This vector may be shorter than M has columns; only its first length columns are then used.
    if (v.length != rows || length > M.columnCount()) {
        printSizeBlock("addMatrixTransposeVector", "A += B^T*C", length, M, v.length);
        return -1;
    }
    const double* m = M.getData();
    const double* w = v.data;
    // Entry i is the dot product of column i with v, so the transpose is never formed.
    combineWithFactors(data, length, thisFact, otherFact, [m, w, rows](long i) {
        const double* col = m + i * rows;
        double sum = 0.0;
        for (int k = 0; k < rows; k++) sum += col[k] * w[k];
        return sum;
    });
    return 0;
}

// Negative locations are skipped silently and repeated ones add up: V = {1, 5, 3} at {2, -1, 2}
// with fact 2 adds 2 and then 6 to entry 2. A bad location makes the result -1, but the other
// entries are still added.
int Vector::Assemble(const Vector& V, const ID& locations, double fact) {
    int result = 0;
    const int n = locations.size();
    for (int i = 0; i < n; i++) {
        const int loc = locations[i];
        if (loc < 0) continue;
        if (loc < length && i < V.length) {
            data[loc] += fact * V.data[i];
        } else {
            const int bound = loc >= length ? V.length - 1 : length - 1;
            std::cerr << "Vector::Assemble() " << loc << " out of range [1, " << bound << "]\n";
            result = -1;
        }
    }
    return result;
}

int Vector::Assemble(const Vector& V, int init_pos, double fact) {
    // The whole span is tested first, so a refused call changes nothing.
    if (init_pos < 0 || init_pos + V.length > length) {
        std::cerr << "WARNING: Vector::Assemble(const Vector &V, int init_pos, double fact): "
                  << "position outside bounds \n";
        return -1;
    }
    for (int j = 0; j < V.length; j++) data[init_pos + j] += fact * V.data[j];
    return 0;
}

// Overwrites this vector instead of adding to it, and its own length sets how many entries are
// taken: length 2 from init_pos 3 needs V to hold at least 5.
int Vector::Extract(const Vector& V, int init_pos, double fact) {
    if (init_pos < 0 || init_pos + length > V.length) {
        std::cerr << "WARNING: Vector::Assemble(const Vector &V, int init_pos, double fact): "
                  << "position outside bounds \n";
        return -1;
    }
    for (int j = 0; j < length; j++) data[j] = V.data[init_pos + j] * fact;
    return 0;
}

// Returns -1 and leaves the entries alone when there is no direction to keep, that is for an empty
// or all-zero vector. {3, 4} has norm 5 and becomes about {0.6, 0.8}.
int Vector::Normalize() {
    if (length == 0) return -1;
    const double norm = Norm();
    if (norm == 0.0) return -1;
    const double factor = 1.0 / norm;
    for (int i = 0; i < length; i++) data[i] *= factor;
    return 0;
}

double Vector::Norm() const {
    double sum = 0.0;
    for (int i = 0; i < length; i++) sum += data[i] * data[i];
    return std::sqrt(sum);
}

Vector& Vector::operator+=(double fact) {
    if (fact == 0.0) return *this;
    for (int i = 0; i < length; i++) data[i] += fact;
    return *this;
}

Vector& Vector::operator-=(double fact) {
    if (fact == 0.0) return *this;
    for (int i = 0; i < length; i++) data[i] -= fact;
    return *this;
}

// There is no shortcut for 0.0 here: a NaN or infinite entry ends up NaN, unlike after Zero().
Vector& Vector::operator*=(double fact) {
    for (int i = 0; i < length; i++) data[i] *= fact;
    return *this;
}

Vector& Vector::operator/=(double fact) {
    // Also catches -0.0, which compares equal to 0.0.
    if (fact == 0.0) {
        std::cerr << "Vector::operator/=(double fact) - divide-by-zero, values left unchanged\n";
        return *this;
    }
    for (int i = 0; i < length; i++) data[i] /= fact;
    return *this;
}

// These work on a temporary copy that owns its storage, so a wrapped buffer is not touched.
Vector Vector::operator+(double fact) const { return Vector(*this) += fact; }
Vector Vector::operator-(double fact) const { return Vector(*this) -= fact; }
Vector Vector::operator*(double fact) const { return Vector(*this) *= fact; }

Vector Vector::operator/(double fact) const {
    if (fact == 0.0) {
        std::cerr << "Vector::operator/(double fact) - divide-by-zero error coming\n";
        return Vector();
    }
    Vector result(*this);
    result /= fact;
    return result;
}

Vector& Vector::operator+=(const Vector& other) {
    if (!sameSize(other, "operator+=(Vector)")) return *this;
    for (int i = 0; i < length; i++) data[i] += other.data[i];
    return *this;
}

Vector& Vector::operator-=(const Vector& other) {
    if (!sameSize(other, "operator-=(Vector)")) return *this;
    for (int i = 0; i < length; i++) data[i] -= other.data[i];
    return *this;
}

// When the sizes differ, += refuses and the result is a plain copy of this vector.
Vector Vector::operator+(const Vector& other) const {
    Vector result(*this);
    result += other;
    return result;
}

Vector Vector::operator-(const Vector& other) const {
    Vector result(*this);
    result -= other;
    return result;
}

// The dot product. A size mismatch gives 0.0, as perpendicular vectors do, so only the message
// tells them apart.
double Vector::operator^(const Vector& other) const {
    if (!sameSize(other, "operator^(Vector)")) return 0.0;
    double sum = 0.0;
    for (int i = 0; i < length; i++) sum += data[i] * other.data[i];
    return sum;
}

Vector Vector::operator/(const Matrix& M) const {
    const bool square = M.rowCount() == M.columnCount();
    const int order = square ? M.rowCount() : M.columnCount();
    Vector result(M.rowCount());
    // A refused call returns one 0.0 for each row of M.
    if (length != order) {
        std::cerr << "Vector::operator/(Matrix) - incompatible sizes: vector of " << length
                  << " entries, system of order " << order << "\n";
        return result;
    }
    if (square) {
        M.Solve(*this, result);
    } else {
        Matrix normal = M ^ M;
        normal.Solve(*this, result);
    }
    return result;
}

// Compares exactly, without a tolerance. A NaN entry makes a vector unequal even to itself, while
// 0.0 and -0.0 count as equal.
int Vector::operator==(const Vector& other) const {
    if (length != other.length) return 0;
    for (int i = 0; i < length; i++)
        if (!(data[i] == other.data[i])) return 0;
    return 1;
}

Vector operator*(double fact, const Vector& V) { return V * fact; }

std::ostream& operator<<(std::ostream& s, const Vector& V) {
    for (int i = 0; i < V.size(); i++) s << V[i] << " ";
    return s << "\n";
}
