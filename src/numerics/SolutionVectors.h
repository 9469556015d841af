#ifndef VESK_NUMERICS_SOLUTIONVECTORS_H
#define VESK_NUMERICS_SOLUTIONVECTORS_H

#include <memory>
#include <string>

#include "numerics/Vector.h"

class ID;

// The right-hand side b and the solution x of a linear system, with the
// operations on them that every linear system shares. Storage only grows;
// getX and getB always return valid vectors (empty before the first sizing).
class SolutionVectors {
public:
    // owner names the system in messages; addBSeparator is what its addB
    // size message puts between "addB()" and "Vector and ID".
    SolutionVectors(std::string owner, std::string addBSeparator);

    // Sets the number of equations and zeroes b and x.
    void resize(int n);
    int size() const { return n; }

    int addB(const Vector& v, const ID& id, double fact);
    int setB(const Vector& v, double fact);
    void zeroB();
    double normRHS() const;
    void setX(int loc, double value);
    void setX(const Vector& x);

    const Vector& getX() const { return *vectX; }
    const Vector& getB() const { return *vectB; }
    double* x() { return X.get(); }
    double* b() { return B.get(); }

private:
    std::string owner;
    std::string addBSeparator;
    int n = 0;
    int capacity = 0;
    std::unique_ptr<double[]> B;
    std::unique_ptr<double[]> X;
    std::unique_ptr<Vector> vectB;
    std::unique_ptr<Vector> vectX;
};

#endif
