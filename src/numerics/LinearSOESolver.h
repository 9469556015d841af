#ifndef VESK_NUMERICS_LINEARSOESOLVER_H
#define VESK_NUMERICS_LINEARSOESOLVER_H

#include "numerics/SystemOfEqn.h"

// Does the numerical work of a LinearSOE on the system's own storage.
class LinearSOESolver : public Solver {
public:
    explicit LinearSOESolver(int classTag) : Solver(classTag) {}
    // Adapts the work storage to the system's current size.
    virtual int setSize() = 0;
    virtual double getDeterminant() { return 1.0; }

    // Matrices factorised so far: each numerical factorisation, and each
    // matrix formed again with the values last factorised, whose factors
    // serve it as a factorisation's would (a solve with the factors of an
    // untouched matrix counts none).
    long getNumFactorisations() const { return numFactorisations + numServedAgain; }
    // The numerical factorisations alone.
    long getNumNumericalFactorisations() const { return numFactorisations; }

    // What a factorisation tells of the signs of its matrix's eigenvalues:
    // the number of negative pivots of an elimination that took its pivots
    // from the diagonal (of a symmetric matrix, its number of negative
    // eigenvalues: Sylvester's law of inertia; -1 where it is not known)
    // and the sign of the determinant (0: not known). A matrix with a
    // negative pivot of a diagonal elimination, or a negative determinant,
    // is not positive definite; so is one that Cholesky's method refused.
    // Whether the matrix was symmetric: only a symmetric tangent's
    // definiteness tells the stability of the state it was formed at (an
    // unsymmetric one, of large rotations under moments, loses it at
    // stable states).
    struct PivotSigns {
        int negative = -1;
        int determinant = 0;
        bool notPositiveDefinite = false;
        bool symmetric = false;
    };
    const PivotSigns& lastPivotSigns() const { return lastSigns; }
    // The next factorisation is the reference of those after it:
    // factorisationsPastReference() counts, from then on, those whose
    // symmetric matrix has lost definiteness against it (more negative pivots, a
    // determinant of the other sign, or no longer positive definite where
    // it was). A tangent stiffness that does so has passed a point where an
    // eigenvalue crossed zero: a limit point of the load (a material
    // softening, a structure snapping through) or a bifurcation.
    void takeNextAsReference() { referencePending = true; }
    long factorisationsPastReference() const { return pastReference; }
    // Whether the reference's matrix was symmetric and not positive
    // definite (false before any reference): a run that began past a peak
    // of the model's path (an earlier stage took it down a softening
    // branch), where the system is not indefinite by its make.
    bool referenceNotPositiveDefinite() const {
        return referenceTaken && reference.symmetric &&
               (reference.negative > 0 || reference.determinant < 0 || reference.notPositiveDefinite);
    }
    // A step begins: firstSinceMarkPastReference() tells whether the first
    // factorisation after it (of the tangent at the state the step starts
    // from) had lost definiteness against the reference.
    void markStep() {
        firstPending = true;
        firstPast = false;
    }
    bool firstSinceMarkPastReference() const { return firstPast; }
    // Whether the last factorisation's matrix had lost definiteness against
    // the reference (false before any reference).
    bool lastPastReference() const { return lastPast; }
    // The factors just made served the solves of a matrix that does not come
    // again (a transient start's mass system, the first step's tangent of a
    // start): the next factorisation is taken as the first of the run's own
    // matrix. None by default.
    virtual void factorsUsedOnce() {}
    // While keep holds, a factorisation is of a matrix that is to be formed
    // again with the same values after the system is zeroed or sized anew
    // (the tangent a static run forms at the state its last step reached,
    // which the next run forms again at that state): a solver whose factors
    // take the place of its matrix keeps them aside then, where the memory
    // allows, to serve that matrix. None by default (a solver whose factors
    // stand apart from its matrix keeps them whatever follows).
    virtual void keepNextFactors(bool keep) { (void)keep; }

protected:
    // A factorisation whose pivots tell nothing of its signs.
    void countFactorisation() { countFactorisation(PivotSigns()); }
    void countFactorisation(const PivotSigns& signs) {
        ++numFactorisations;
        noteSigns(signs);
    }
    // A matrix formed again with the values of the last factorisation: its
    // factors serve it, and their signs are held to the reference as a
    // factorisation's.
    void countFactorsServingAgain() {
        ++numServedAgain;
        noteSigns(PivotSigns(lastSigns));
    }
    // A factorisation that stopped at a pivot of a sign it does not take
    // (a solver of positive definite systems only): its signs are held to
    // the reference as a factorisation's, and it counts as none.
    void noteRefusedFactorisation(const PivotSigns& signs) { noteSigns(signs); }

private:
    void noteSigns(const PivotSigns& signs) {
        lastSigns = signs;
        if (referencePending) {
            reference = signs;
            referencePending = false;
            referenceTaken = true;
        }
        lastPast = referenceTaken && lostAgainst(reference, signs);
        if (lastPast) ++pastReference;
        if (firstPending) {
            firstPending = false;
            firstPast = lastPast;
        }
    }

    static bool lostAgainst(const PivotSigns& before, const PivotSigns& now) {
        if (!now.symmetric) return false;
        if (before.negative >= 0 && now.negative >= 0) return now.negative > before.negative;
        if (before.determinant != 0 && now.determinant != 0 && before.determinant != now.determinant) return true;
        return before.negative == 0 && now.notPositiveDefinite;
    }

    long numFactorisations = 0, numServedAgain = 0;
    PivotSigns lastSigns, reference;
    bool referencePending = false, referenceTaken = false, lastPast = false;
    bool firstPending = false, firstPast = false;
    long pastReference = 0;
};

#endif
