#ifndef VESK_NUMERICS_BANDARPACKSOLVER_H
#define VESK_NUMERICS_BANDARPACKSOLVER_H

#include <memory>
#include <vector>

#include "numerics/EigenSolver.h"
#include "numerics/SparseFactorisation.h"
#include "numerics/Vector.h"

class BandArpackSOE;

// Lowest modes of K phi = lambda M phi by ARPACK's symmetric Lanczos method in
// shift-invert mode: A = K - shift M is factorised once by the sparse direct
// factorisation and applied inversely by its substitutions; M x is the
// product with the system's assembled mass matrix. A stiffness without a
// shift that the factorisation finds singular (a model free to move as a
// rigid body) is shifted by a small negative multiple of its mass, so that
// its rigid-body modes come out with eigenvalues of zero; their eigenvalues,
// round-off of either sign, are returned as zero (settleNearZero). All
// messages go to standard output.
class BandArpackSolver : public EigenSolver {
public:
    explicit BandArpackSolver(int numModes);
    ~BandArpackSolver() override;

    int setEigenSOE(BandArpackSOE& soe);
    int setSize() override;
    int solve(int numModes) override;
    int foundModes() const override { return static_cast<int>(eigenvalues.size()); }
    virtual int solve(int numModes, bool generalized, bool findSmallest = true);
    double getEigenvalue(int mode) override;
    const Vector& getEigenvector(int mode) override;
    // Gives back the factors of K - shift M and their analysis (the modes
    // found stay readable).
    void releaseFactors() override;
    bool holdsFactors() const { return factorisation.factored(); }

    int getNCV(int n, int nev);
    void myMv(int n, double* x, double* y);
    void myCopy(int n, double* from, double* to);

    int sendSelf(int, Channel&) override { return 0; }
    int receiveSelf(int, Channel&, FEM_ObjectBroker&) override { return 0; }

    // The equation at which the last failed factorisation found A (K, or
    // K - shift M where K alone is singular) singular, or -1.
    // After a solve refused for a mode that moves a DOF with mass and no
    // stiffness at all: that DOF's equation.
    int singularEquation() const override {
        return unresolvedFreeEquation >= 0 ? unresolvedFreeEquation : factorisation.singularEquation();
    }

private:
    // Factorises A, shifted when K alone is singular; 0 or -1. A solve
    // gives A's memory back once it is factorised: until A is formed again,
    // the factors of the last solve (its shift, its eigenvalues' scale) stand.
    int factorise(double& sigma);
    // The modes whose eigenvalues (d, their shapes in z, n entries each)
    // are within 1e-11 of the largest ratio of a diagonal stiffness to its
    // mass, where the stiffness was singular: an eigenvalue within its
    // resolution of zero is a rigid-body mode's and is set to 0; one known
    // to worse than 2 % (its digits lost to stiffer parts summed with its
    // own) refuses the solve (-1 after a message naming the stiffness
    // ratio); any other keeps its eigenvalue. A mode from `asked` on (found
    // beyond those asked for) that would refuse the solve is left out, with
    // those after it, without a word.
    int settleNearZero(std::vector<double>& d, std::vector<double>& z, int n, int asked);
    // How far round-off of the stored stiffness can move the eigenvalue of
    // the mode phi: eps |phi|^T |K| |phi| / phi^T M phi (1/s^2), from the
    // shifted triangle, whose shift is a millionth of the scale.
    double resolution(const double* phi) const;
    // The equation with mass and no stiffness at all (its diagonal in K is
    // zero) that the mode phi moves most, among those it moves by at least
    // half its largest entry; -1 when there is none.
    int freeEquationOf(const double* phi) const;

    // The equations the system asks to condense out (BandArpackSOE::
    // condenseEquations): K_pp factorised and the couplings kept by rows,
    // for the products with the condensed mass and the pressures of the
    // modes; null when there are none.
    struct Condensation;
    std::unique_ptr<Condensation> condensation;
    // Each mode found, against the operator it was found with: an eigenpair
    // satisfies (K - shift M)^-1 M phi = phi / (lambda - shift); a Ritz pair
    // of a search that did not converge on it (a mass or stiffness that is
    // not symmetric, which the Lanczos method cannot take) does not. The
    // residual is measured with the mass (the DOFs without mass, which the
    // search does not see, left out) relative to the mode; a mode that
    // passes is given as the operator's image of it, which holds on the
    // DOFs without mass what the others fix there. -1 after a message
    // naming the mode and the cause; a mode from `asked` on (found beyond
    // those asked for) that fails is left out, with those after it, without
    // a word.
    int checkModes(std::vector<double>& d, std::vector<double>& z, int n, int asked);
    // Warns, once, where the eigenvalue of the last mode asked for has
    // modes beyond those found, or may have: the search found its modes to
    // the end of what it found (`partners` of d, the first of them at
    // `first`), and either it found every mode it can (the model's rank
    // less one), the last of which, the one mode left, shares the
    // eigenvalue, or it found two or more of them and its room ended among
    // them. The basis of an eigenspace not found whole is no longer the one
    // it fixes. The mode left is the operator's image of a vector
    // M-orthogonal to those found, its eigenvalue from its Rayleigh
    // quotient.
    void warnOfCutEigenspace(const std::vector<double>& d, const std::vector<double>& z, int n, int asked,
                             std::size_t first, std::size_t partners, int rank, int search);
    // How far the mass's entries and their mirrors differ, over its largest
    // entry.
    double massAsymmetry() const;
    // y = M x with the mass the modes are sought with (the condensed one
    // where equations are condensed).
    void massProduct(const double* x, double* y);

    BandArpackSOE* theSOE = nullptr;
    SparseFactorisation factorisation;
    unsigned long factorisedPattern = 0;
    double factorisedShift = 0.0;
    double factorisedScale = 0.0;
    // Whether K itself was singular (the rigid-body shift was applied), and
    // then the values of K - shift M (their first half, the stored
    // triangle), of the last factorisation.
    bool stiffnessSingular = false;
    // How far the entries of the last factorised K - shift M and their
    // mirrors differ, over its largest entry (0 for one assembled
    // symmetric).
    double stiffnessAsymmetry = 0.0;
    PatternValues shiftedStiffness;
    int unresolvedFreeEquation = -1;
    int numMode;
    int solvedSize = 0;                 // n of the stored results
    std::vector<double> eigenvalues;    // empty until a successful solve
    std::vector<double> eigenvectors;   // mode k at n (k - 1) .. n k - 1
    Vector modeVector;
};

#endif
