#ifndef VESK_NUMERICS_PROFILESPDLINSOE_H
#define VESK_NUMERICS_PROFILESPDLINSOE_H

#include <memory>

#include "numerics/ProfileSPDLinSolver.h"
#include "numerics/RhsLinearSOE.h"

// Symmetric A in profile (skyline) storage: column j holds rows top(j) to j,
// contiguous, diagonal last; diagPos[j] is the 1-based position of the
// diagonal of column j in A. Only the upper triangle is stored.
class ProfileSPDLinSOE : public RhsLinearSOE {
public:
    explicit ProfileSPDLinSOE(ProfileSPDLinSolver& theSolver);
    ProfileSPDLinSOE(ProfileSPDLinSolver& theSolver, int classTag);
    ProfileSPDLinSOE(int N, int* diagPos, ProfileSPDLinSolver& theSolver);

    int setSize(Graph& theGraph) override;
    int addA(const Matrix& m, const ID& id, double fact = 1.0) override;
    void zeroA() override;

    virtual int setProfileSPDSolver(ProfileSPDLinSolver& newSolver);
    bool solvesIndefinite() const override { return false; }

    int sendSelf(int, Channel&) override { return 0; }
    int receiveSelf(int, Channel&, FEM_ObjectBroker&) override { return 0; }

    int getProfileLength() const { return profileLength; }
    // 1-based position in the profile of the diagonal of column i.
    int getDiagonalPosition(int i) const { return i >= 0 && i < n ? diagPos[i] : 0; }

private:
    friend class ProfileSPDLinDirectSolver;

    // Sizes A from diagPos (already filled for `size` columns), zeroes
    // everything and tells the solver; 0 or the solver's failure.
    int finishSizing(const char* solverFailure);

    int profileLength = 0;
    std::unique_ptr<double[]> A;
    std::unique_ptr<int[]> diagPos;
    int capacityA = 0;
    int capacityDiag = 0;
    bool factored = false;  // A holds L (off the diagonal) of its LDL^T factors
    ProfileSPDLinSolver* profileSolver = nullptr;
};

#endif
