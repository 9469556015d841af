/*
 * Keeps b and x in arrays that are reallocated only when a larger size arrives, and exposes them
 * through two Vector objects made on the same pointers. resizeVectors must run first: until then n
 * is 0 and the loops do nothing.
 */
#include "numerics/RhsLinearSOE.h"

#include <cmath>
#include <iostream>

#include "numerics/ID.h"

RhsLinearSOE::RhsLinearSOE(LinearSOESolver& solver, int classTag, std::string ownerName,
                           std::string separator)
    : LinearSOE(solver, classTag), owner(std::move(ownerName)), addBSeparator(std::move(separator)),
      vectB(std::make_unique<Vector>()), vectX(std::make_unique<Vector>()) {}

void RhsLinearSOE::resizeVectors(int size) {
    if (size > capacity) {
        B = std::make_unique<double[]>(size);
        X = std::make_unique<double[]>(size);
        capacity = size;
    }
    for (int i = 0; i < size; i++) B[i] = X[i] = 0.0;
    // A new array or length needs new Vector objects, which ends the life of references handed out
    // earlier by getX and getB. Testing b alone is enough, because both arrays are replaced
    // together.
    if (vectB->size() != size || vectB->getData() != B.get()) {
        vectB = std::make_unique<Vector>(B.get(), size);
        vectX = std::make_unique<Vector>(X.get(), size);
    }
    n = size;
}

int RhsLinearSOE::addB(const Vector& v, const ID& id, double fact) {
    if (fact == 0.0) return 0;
    if (v.size() != id.size()) {
        std::cerr << owner << "::addB() " << addBSeparator << "Vector and ID not of similar sizes\n";
        return -1;
    }
    for (int i = 0; i < id.size(); i++) {
        const int pos = id[i];
        // Tags outside 0..n-1 are skipped, while a tag that occurs twice receives both
        // contributions.
        if (pos < 0 || pos >= n) continue;
        if (fact == 1.0)
            B[pos] += v[i];
        else if (fact == -1.0)
            B[pos] -= v[i];
        else
            B[pos] += fact * v[i];
    }
    return 0;
}

int RhsLinearSOE::setB(const Vector& v, double fact) {
    if (fact == 0.0) return 0;
    if (v.size() != n) {
        std::cerr << "WARNING " << owner << "::setB() - incompatible sizes " << n << " and "
                  << v.size() << "\n";
        return -1;
    }
    // Overwrites b, where addB accumulates into it.
    for (int i = 0; i < n; i++) B[i] = fact == 1.0 ? v[i] : fact == -1.0 ? -v[i] : fact * v[i];
    return 0;
}

void RhsLinearSOE::zeroB() {
    for (int i = 0; i < n; i++) B[i] = 0.0;
}

double RhsLinearSOE::normRHS() {
    double sum = 0.0;
    for (int i = 0; i < n; i++) sum += B[i] * B[i];
    return std::sqrt(sum);
}

void RhsLinearSOE::setX(int loc, double value) {
    if (loc >= 0 && loc < n) X[loc] = value;
}

void RhsLinearSOE::setX(const Vector& x) {
    // A vector of another length is ignored without a message and x keeps its values.
    if (x.size() != n) return;
    for (int i = 0; i < n; i++) X[i] = x[i];
}
