#ifndef VESK_NUMERICS_LINEARSOE_H
#define VESK_NUMERICS_LINEARSOE_H

#include <vector>

#include "numerics/LinearSOESolver.h"
#include "numerics/Matrix.h"
#include "numerics/SystemOfEqn.h"

class Graph;
class ID;
class Vector;
struct EquationBlocks;
template <class T, int R>
class TinyArray_base;
template <class T, int R, class Base>
class Marray;

// A x = b. The system owns A, b and x and its solver; the solver works on the
// system's storage. Equation numbers are 0-based; ID entries that are negative
// or not below the number of equations are skipped by every assembly.
class LinearSOE : public SystemOfEqn {
public:
    LinearSOE(LinearSOESolver& theSolver, int classTag);
    ~LinearSOE() override;
    LinearSOE(const LinearSOE&) = delete;
    LinearSOE& operator=(const LinearSOE&) = delete;

    int solve() override;

    virtual int setSize(int MaxDOFtag);
    virtual int setSize(Graph& theGraph);
    // A system that sizes itself from the DOF graph told by blocks of
    // equations (without a vertex per equation) answers true and does so in
    // setSize(n, blocks); the caller then builds no DOF graph for it.
    virtual bool sizesFromBlocks() const { return false; }
    virtual int setSize(int, const EquationBlocks&) { return -1; }
    virtual Matrix getA() const;
    // An operation of the interface that no system of this program forms
    // and nothing calls: the base prints the notice of an operation not
    // provided and returns 0, the general sparse system returns 0 silently;
    // the three vectors are not read.
    virtual int calculate_lambda_dotdot_t(Marray<double, 1, TinyArray_base<double, 1>>,
                                          Marray<double, 1, TinyArray_base<double, 1>>,
                                          Marray<double, 1, TinyArray_base<double, 1>>);
    virtual int saveM();
    virtual int saveC();

    virtual int getNumEqn() const = 0;
    virtual int addA(const Matrix& m, const ID& id, double fact = 1.0) = 0;
    virtual int addB(const Vector& v, const ID& id, double fact = 1.0) = 0;
    virtual int setB(const Vector& v, double fact = 1.0) = 0;
    virtual void zeroA() = 0;
    virtual void zeroB() = 0;
    virtual const Vector& getX() = 0;
    virtual const Vector& getB() = 0;
    virtual double getDeterminant();
    virtual double normRHS() = 0;
    virtual void setX(int loc, double value) = 0;
    virtual void setX(const Vector& x) = 0;

    // Assembly through positions that the caller keeps: findPositions tells
    // where each entry (i, j) of a square matrix over the equations id lands
    // in the storage of A, by pair (numerics/ElementPlaces.h: at
    // element_places::placeOf(positions, id.size(), i, j,
    // positionsMirror()), -1 where nothing is stored), and addAAt adds such
    // a matrix through them. The positions hold while getPatternStamp()
    // stays; threads may find them at once. A system that keeps no
    // positions answers false and is assembled through addA.
    virtual bool findPositions(const ID&, std::vector<int>&) const { return false; }
    virtual int addAAt(const Matrix&, const int*, double) { return -1; }
    virtual long positionsMirror() const { return 0; }
    virtual unsigned long getPatternStamp() const { return 0; }

    // The storage of A for adds that the caller makes itself, split among
    // threads so that no two write the same place: openA readies A's values
    // as addAAt would before an add and answers them (the places
    // findPositions tells). They lie in storage rows: entry (r, c) in row
    // min(storageRowOf(r), storageRowOf(c)), and splitStorageRows(parts,
    // first) sets first[0 .. parts] to runs of rows holding about equal
    // numbers of places (run p from first[p] to first[p + 1] - 1), so that
    // a thread adding only into the places of its run meets no other.
    // Called on one thread before the threads add; no other operation of
    // the system may run while they do. Null where the system keeps no
    // positions; storageRowOf is -1 for an equation outside the system.
    virtual double* openA() { return nullptr; }
    virtual int storageRowOf(int) const { return -1; }
    virtual void splitStorageRows(int parts, int* first) const {
        for (int p = 0; p <= parts; ++p) first[p] = 0;
    }

    // False for a system whose solver factorises symmetric positive definite
    // matrices only (a zero or negative pivot ends its factorisation).
    virtual bool solvesIndefinite() const { return true; }

    // Installs another solver; the previous one is neither told nor deleted.
    int setSolver(LinearSOESolver& newSolver);
    LinearSOESolver* getSolver() { return theSolver; }

    // Changes whenever A may have changed (sizing, zeroA, addA): a solver
    // keeps its factors, and an integrator its assembled tangent, while the
    // stamp they saw stays. Stamps are unique over all systems of the run.
    unsigned long getMatrixStamp() const { return matrixStamp; }

    // The equation at which the last failed factorisation found the matrix
    // singular (a mechanism, a DOF that nothing holds), or -1 when it could
    // not tell or the last solve succeeded.
    int getSingularEquation() const { return singularEquation; }
    void setSingularEquation(int equation) { singularEquation = equation; }
    // Whether the last failed factorisation found no memory for its factor.
    bool factorisationLackedMemory() const { return lackedMemory; }
    void setFactorisationLackedMemory(bool lacked) { lackedMemory = lacked; }

protected:
    void matrixChanged() { matrixStamp = ++lastMatrixStamp; }

private:
    LinearSOESolver* theSolver;
    unsigned long matrixStamp = 0;
    int singularEquation = -1;
    bool lackedMemory = false;
    static inline unsigned long lastMatrixStamp = 0;
};

// The two-line notice of an operation that a subclass has not provided.
void printBaseClassNotice(const char* operation, int indent);

#endif
