#ifndef VESK_NUMERICS_EIGENSOE_H
#define VESK_NUMERICS_EIGENSOE_H

#include <string>
#include <vector>

#include "numerics/EigenSolver.h"

class AnalysisModel;
class Graph;
struct EquationBlocks;
class ID;
class Matrix;
class Vector;

// K phi = lambda M phi. Owns its solver, which may be absent.
class EigenSOE : public MovableObject {
public:
    EigenSOE(EigenSolver& theSolver, int classTag);
    explicit EigenSOE(int classTag);
    ~EigenSOE() override;
    EigenSOE(const EigenSOE&) = delete;
    EigenSOE& operator=(const EigenSOE&) = delete;

    virtual int solve(int numModes);
    // The solver's factors kept from the last solve are given back (the
    // caller assembles the matrices again before its next solve).
    void releaseFactors() {
        if (theSolver != nullptr) theSolver->releaseFactors();
    }
    virtual int addA(const Matrix& m, const ID& id, double fact = 1.0) = 0;
    virtual int addM(const Matrix& m, const ID& id, double fact = 1.0) = 0;
    virtual int setSize(Graph& theGraph) = 0;
    // A system that sizes itself from the DOF graph told by blocks of
    // equations answers true and does so in setSize(n, blocks).
    virtual bool sizesFromBlocks() const { return false; }
    virtual int setSize(int, const EquationBlocks&) { return -1; }
    // Equations to be condensed out of K phi = lambda M phi before the
    // modes are sought (Element::condensedInEigenDof): their columns of M
    // are zero, and the modes are those of the other equations with
    // K_uu - K_up K_pp^-1 K_pu and M_uu - K_up K_pp^-1 M_pu; owners says
    // whose equations they are, for the messages. False where the system
    // cannot condense (the caller then refuses the run).
    virtual bool condenseEquations(std::vector<int> /*equations*/, std::string /*owners*/) { return false; }
    virtual void zeroA() = 0;
    virtual void zeroM() = 0;
    virtual const Vector& getEigenvector(int mode);
    virtual double getEigenvalue(int mode);
    int foundModes() const { return theSolver == nullptr ? 0 : theSolver->foundModes(); }
    virtual int setLinks(AnalysisModel&) { return 0; }
    virtual int setSolver(EigenSolver& newSolver);

    EigenSolver* getSolver() { return theSolver; }

private:
    EigenSolver* theSolver = nullptr;
};

#endif
