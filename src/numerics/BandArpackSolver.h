#ifndef VESK_NUMERICS_BANDARPACKSOLVER_H
#define VESK_NUMERICS_BANDARPACKSOLVER_H

#include <memory>
#include <vector>

#include "numerics/EigenSolver.h"
#include "numerics/Vector.h"

class BandArpackSOE;

// Lowest modes of K phi = lambda M phi by ARPACK's symmetric Lanczos method in
// shift-invert mode: A = K - shift M is factorised once with dgbtrf and
// applied inversely with dgbtrs; M x comes from the system's mass product.
// All messages go to standard output.
class BandArpackSolver : public EigenSolver {
public:
    explicit BandArpackSolver(int numModes);

    int setEigenSOE(BandArpackSOE& soe);
    int setSize() override;
    int solve(int numModes) override;
    virtual int solve(int numModes, bool generalized, bool findSmallest = true);
    double getEigenvalue(int mode) override;
    const Vector& getEigenvector(int mode) override;

    int getNCV(int n, int nev);
    void myMv(int n, double* x, double* y);
    void myCopy(int n, double* from, double* to);

    int sendSelf(int, Channel&) override { return 0; }
    int receiveSelf(int, Channel&, FEM_ObjectBroker&) override { return 0; }

private:
    BandArpackSOE* theSOE = nullptr;
    int numMode;
    int solvedSize = 0;                 // n of the stored results
    std::vector<double> eigenvalues;    // empty until a successful solve
    std::vector<double> eigenvectors;   // mode k at n (k - 1) .. n k - 1
    std::vector<int> iPiv;
    Vector modeVector;
};

#endif
