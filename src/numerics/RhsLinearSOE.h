#ifndef VESK_NUMERICS_RHSLINEARSOE_H
#define VESK_NUMERICS_RHSLINEARSOE_H

#include <memory>
#include <string>

#include "numerics/LinearSOE.h"
#include "numerics/Vector.h"

class ID;

// A linear system that keeps b and x as plain arrays: the right-hand-side and
// solution operations every concrete system shares. Storage only grows;
// getX and getB always return valid vectors (empty before the first sizing).
class RhsLinearSOE : public LinearSOE {
public:
    // owner names the system in messages; addBSeparator is what its addB
    // size message puts between "addB() " and "Vector and ID".
    RhsLinearSOE(LinearSOESolver& theSolver, int classTag, std::string owner,
                 std::string addBSeparator);

    int getNumEqn() const override { return n; }
    int addB(const Vector& v, const ID& id, double fact = 1.0) override;
    int setB(const Vector& v, double fact = 1.0) override;
    void zeroB() override;
    const Vector& getX() override { return *vectX; }
    const Vector& getB() override { return *vectB; }
    double normRHS() override;
    void setX(int loc, double value) override;
    void setX(const Vector& x) override;

protected:
    // Sets the number of equations and zeroes b and x.
    void resizeVectors(int size);
    double* x() { return X.get(); }
    double* b() { return B.get(); }

    int n = 0;

private:
    std::string owner;
    std::string addBSeparator;
    int capacity = 0;
    std::unique_ptr<double[]> B;
    std::unique_ptr<double[]> X;
    std::unique_ptr<Vector> vectB;
    std::unique_ptr<Vector> vectX;
};

#endif
