#ifndef VESK_NUMERICS_PROFILESPDLINDIRECTSOLVER_H
#define VESK_NUMERICS_PROFILESPDLINDIRECTSOLVER_H

#include <memory>
#include <vector>

#include "numerics/ProfileSPDLinSolver.h"
#include "numerics/ValuesDigest.h"

// In-place LDL^T factorisation of a ProfileSPDLinSOE, then forward reduction,
// diagonal scaling and back substitution. The factors are reused by later
// solves until A is changed (addA, zeroA) or resized. Asked to keep the
// next factors (keepNextFactors: the tangent a static run forms at its end,
// which the next run forms again at the same state), it takes them aside,
// where the memory allows, when A is zeroed or sized anew, and a matrix
// formed then with the values they were made of, on the same profile, is
// solved with them (told apart by a digest of the values).
class ProfileSPDLinDirectSolver : public ProfileSPDLinSolver {
public:
    explicit ProfileSPDLinDirectSolver(double minDiagTol = 1.0e-12);

    int setSize() override;
    int solve() override;
    // Factorises the leading n columns without touching b or x.
    virtual int factor(int n);
    double getDeterminant() override;
    virtual int setProfileSOE(ProfileSPDLinSOE& soe);
    int restoreMatrix() override;
    void keepNextFactors(bool keep) override { keepRequested = keep; }
    void setFactorsAside() override;

    int sendSelf(int, Channel&) override { return 0; }
    int receiveSelf(int, Channel&, FEM_ObjectBroker&) override { return 0; }

private:
    // Factorises columns 0..n-1 of the system's A in place; when x is given
    // it is reduced (forward substitution) at the same time. 0 or -2.
    int decompose(int n, double* x);
    // The signs of the pivots of the last decomposition.
    PivotSigns pivotSigns() const;
    // Whether the factors set aside serve the system's A as it is now (the
    // same profile, the values they were made of): they take A's place.
    // Those set aside are given back either way.
    bool takeFactorsSetAside();

    double minDiagTol;
    int size = 0;
    std::unique_ptr<int[]> colTop;
    std::unique_ptr<long[]> colStart;  // offset in A of each column's first entry
    std::unique_ptr<double[]> invPivot;
    std::unique_ptr<double[]> work;  // one column, for restoreMatrix
    // The factors to keep: asked for the next factorisation; held by A
    // (armed) with the digest of the values and the profile they were made
    // of; and set aside with their pivots while A is formed again.
    bool keepRequested = false, keepArmed = false;
    ValuesDigest keptValues;
    std::vector<int> keptProfile;
    std::unique_ptr<double[]> keptFactors;
    int keptCapacity = 0;
    std::vector<double> keptInvPivot;
};

#endif
