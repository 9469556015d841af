#ifndef VESK_ANALYSIS_FE_ELEMENT_H
#define VESK_ANALYSIS_FE_ELEMENT_H

#include <vector>

#include "analysis/WorkStorage.h"
#include "numerics/ID.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"

class Element;
class Integrator;
class AnalysisModel;
class LinearSOE;

// The analysis-side wrapper of one element: the equation number of each of
// its DOFs, taken from the DOF groups of its nodes, and the element's tangent
// and residual as the integrator combines them. Tangent and residual live in
// storage shared by all wrappers of the same DOF count (up to 64); a tangent
// formed once and reused (the stochastic truss of an elastic material) is
// kept in storage of the wrapper's own.
class FE_Element {
public:
    // Class tag of the stochastic truss, whose elastic tangent is formed once.
    static constexpr int stochasticTrussClassTag = 133;

    explicit FE_Element(Element* theElement);
    // The same, with the DOF-group tag of every node tag already known (a
    // table indexed by node tag, -1 for none): no node is visited.
    FE_Element(Element* theElement, const std::vector<int>& groupTagOfNode);
    FE_Element(int numGroups, int ndof);
    virtual ~FE_Element();
    FE_Element(const FE_Element&) = delete;
    FE_Element& operator=(const FE_Element&) = delete;

    virtual const ID& getDOFtags() const { return dofGroupTags; }
    virtual const ID& getID() const { return equationNumbers; }
    virtual int setID();
    virtual const Matrix& getTangent(Integrator* theIntegrator);
    virtual const Vector& getResidual(Integrator* theIntegrator);
    virtual const Matrix& getMass(Integrator* theIntegrator);
    virtual const Matrix& getElementMass(Integrator* theIntegrator);
    virtual const Matrix& getElementDamp(Integrator* theIntegrator);
    virtual const Matrix& getElementStif(Integrator* theIntegrator);

    virtual void zeroTangent();
    virtual void addKtToTang(double fact = 1.0);
    virtual void addKiToTang(double fact = 1.0);
    virtual void addCtoTang(double fact = 1.0);
    virtual void addMtoTang(double fact = 1.0);

    virtual void zeroResidual();
    virtual void addRtoResidual(double fact = 1.0);
    virtual void addRIncInertiaToResidual(double fact = 1.0);

    virtual const Vector& getTangForce(const Vector& disp, double fact = 1.0);
    virtual const Vector& getK_Force(const Vector& disp, double fact = 1.0);
    virtual const Vector& getC_Force(const Vector& vel, double fact = 1.0);
    virtual const Vector& getM_Force(const Vector& accel, double fact = 1.0);
    virtual void addM_Force(const Vector& accel, double fact = 1.0);
    virtual void addD_Force(const Vector& vel, double fact = 1.0);

    virtual int updateElement();
    virtual Integrator* getLastIntegrator() { return lastIntegrator; }
    virtual const Vector& getLastResponse();

    void setAnalysisModel(AnalysisModel& theModel) { theAnalysisModel = &theModel; }
    Element* getElement() { return element; }
    int getTag() const;
    void addLocalM_Force(const Vector& accel, double fact = 1.0);
    void addLocalD_Force(const Vector& vel, double fact = 1.0);

    int getNumDOF() const { return numDOF; }
    // True when the tangent never changes: the element says so (an element
    // of a linear elastic material), or, for wrappers without an element,
    // the subclass does.
    virtual bool hasConstantTangent() const;
    // soe's A += m at this element's equations: through the positions of the
    // entries in the system's storage, found at the second assembly on a
    // pattern and kept, where the system keeps positions; else (and at the
    // first assembly on a pattern) through addA. The result of the system's
    // add.
    int addTangentTo(LinearSOE& soe, const Matrix& m);
    // Whether positions of the current pattern are kept.
    bool keepsPositions() const { return positionStamp != 0; }
    // Number of wrappers alive.
    static int numWrappers() { return Storage::numUsers(); }

protected:
    using Storage = WorkStorage<FE_Element, 64>;

    // The equation numbers and DOF-group tags, for subclasses that collect
    // them themselves; writing the equations makes the kept assembly
    // positions be found again.
    ID& writableID() {
        forgetPositions();
        return equationNumbers;
    }
    void forgetPositions() { positionStamp = assembledStamp = 0; }
    ID& writableDOFtags() { return dofGroupTags; }

    Vector* residual = nullptr;
    Matrix* tangent = nullptr;

private:
    // Picks the element's entries out of a global vector into local.
    void pickLocal(const Vector& global, Vector& local) const;
    // residual = fact * M * local(x) (adding when add is true).
    void product(const Matrix& M, const Vector& x, double fact, bool add, const char* failure);
    bool haveElement(const char* warning) const;
    void wrap(const std::vector<int>* groupTagOfNode);
    void keepOwnTangent();

    ID dofGroupTags;
    ID equationNumbers;
    int numDOF;
    AnalysisModel* theAnalysisModel = nullptr;
    Element* element;
    Storage::Slot storage;
    bool hasStorage = false;
    Matrix* ownTangent = nullptr;
    Integrator* lastIntegrator = nullptr;
    // Where the entries of the tangent land in the storage of the system
    // of pattern stamp positionStamp (column-major, -1 for none).
    std::vector<int> positions;
    unsigned long positionStamp = 0;
    // The pattern stamp of the last assembly through addTangentTo.
    unsigned long assembledStamp = 0;
};

#endif
