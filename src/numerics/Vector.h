#ifndef VESK_NUMERICS_VECTOR_H
#define VESK_NUMERICS_VECTOR_H

#include <iosfwd>

class ID;
class Matrix;
class ZQtensor;

// Dense vector of doubles. Either owns its storage or wraps a caller's buffer
// (never freed by the vector). Bad input is reported on std::cerr and signalled
// through the result; nothing throws.
class Vector {
public:
    Vector();
    explicit Vector(int size);
    Vector(double* data, int size);
    Vector(const Vector& other);
    Vector(Vector&& other) noexcept;
    ~Vector();

    int setData(double* data, int size);
    int resize(int size);
    Vector& operator=(const Vector& other);
    Vector& operator=(Vector&& other) noexcept;
    // A square rank-2 tensor of dimension 3 (or 2) becomes its six (three)
    // components in Voigt order xx, yy, zz, xy, xz, yz (xx, yy, xy); any other
    // tensor is refused with a message and the vector is unchanged.
    Vector& operator=(const ZQtensor& tensor);

    // Range-tested access. An index out of range prints a message and yields a
    // stand-by entry that is reset to 0.0 on every such access, so nothing
    // written through it survives into a later read.
    double& operator()(int loc) {
        if (loc >= 0 && loc < length) return data[loc];
        return outOfRange(loc);
    }
    double operator()(int loc) const {
        if (loc >= 0 && loc < length) return data[loc];
        return outOfRange(loc);
    }
    // Unchecked access for inner loops.
    double& operator[](int i) { return data[i]; }
    double operator[](int i) const { return data[i]; }
    Vector operator()(const ID& locations) const;

    int size() const { return length; }
    void Zero();

    int addVector(double thisFact, const Vector& other, double otherFact);
    int addMatrixVector(double thisFact, const Matrix& M, const Vector& v, double otherFact);
    int addMatrixTransposeVector(double thisFact, const Matrix& M, const Vector& v, double otherFact);
    int Assemble(const Vector& V, const ID& locations, double fact);
    int Assemble(const Vector& V, int init_pos, double fact);
    int Extract(const Vector& V, int init_pos, double fact);
    int Normalize();

    double Norm() const;

    Vector& operator+=(double fact);
    Vector& operator-=(double fact);
    Vector& operator*=(double fact);
    // Division by 0.0 prints a message and leaves the entries unchanged.
    Vector& operator/=(double fact);
    Vector operator+(double fact) const;
    Vector operator-(double fact) const;
    Vector operator*(double fact) const;
    // Division by 0.0 prints a message and returns an empty vector.
    Vector operator/(double fact) const;

    Vector& operator+=(const Vector& other);
    Vector& operator-=(const Vector& other);
    Vector operator+(const Vector& other) const;
    Vector operator-(const Vector& other) const;
    double operator^(const Vector& other) const;
    Vector operator/(const Matrix& M) const;
    int operator==(const Vector& other) const;

    // Direct view of the storage (for solver interfaces and restart channels).
    double* getData() { return data; }
    const double* getData() const { return data; }

private:
    double& outOfRange(int loc) const;
    bool sameSize(const Vector& other, const char* operation) const;
    void release();

    int length = 0;
    double* data = nullptr;
    int external = 0;
};

Vector operator*(double fact, const Vector& V);
std::ostream& operator<<(std::ostream& s, const Vector& V);

#endif
