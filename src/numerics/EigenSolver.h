#ifndef VESK_NUMERICS_EIGENSOLVER_H
#define VESK_NUMERICS_EIGENSOLVER_H

#include "numerics/MovableObject.h"

class Vector;

// Solves the generalized eigen problem K phi = lambda M phi of an EigenSOE.
// Modes are numbered from 1.
class EigenSolver : public MovableObject {
public:
    explicit EigenSolver(int classTag) : MovableObject(classTag) {}
    virtual int solve(int numModes) = 0;
    virtual const Vector& getEigenvector(int mode) = 0;
    virtual double getEigenvalue(int mode) = 0;
    // The modes the last solve gives: those asked for, and beyond them the
    // ones that share the eigenvalue of the last one asked for (its
    // eigenspace whole, whose basis the caller may fix), each readable by
    // getEigenvector and getEigenvalue.
    virtual int foundModes() const = 0;
    virtual int setSize() = 0;
    // The factors a solve keeps for the next one are given back: the next
    // solve needs the matrices assembled again.
    virtual void releaseFactors() {}
    // The equation at which the last failed solve found its matrix
    // singular, or -1 (none found, or a solver that does not tell).
    virtual int singularEquation() const { return -1; }
};

#endif
