#ifndef VESK_ANALYSIS_FE_ELEMENT_H
#define VESK_ANALYSIS_FE_ELEMENT_H

#include <atomic>
#include <vector>

#include "analysis/Integrator.h"
#include "numerics/ID.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"

class AssemblyWork;
class Element;
class ElementWork;
class Integrator;
class AnalysisModel;
class LinearSOE;

// The analysis-side wrapper of one element: the equation number of each of
// its DOFs, taken from the DOF groups of its nodes, and the element's tangent
// and residual as the integrator combines them. Tangent and residual are
// formed in the work storage of the assembling thread that asks (the
// AssemblyWork passed in, shared by every wrapper of the same size that
// thread forms); the element forms its own matrices and forces there too,
// through its form operations with the work's element scratch. A tangent
// reused across calls (the stochastic truss of an elastic material) is kept
// in storage of the wrapper's own, while the integrator asks for the factors
// it was formed with.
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
    // Every operation that forms or answers a tangent, a residual or a
    // product does so in the work passed in (see the class comment).
    virtual const Matrix& getTangent(Integrator* theIntegrator, AssemblyWork& work);
    virtual const Vector& getResidual(Integrator* theIntegrator, AssemblyWork& work);
    virtual const Matrix& getMass(Integrator* theIntegrator, AssemblyWork& work);
    virtual const Matrix& getElementMass(Integrator* theIntegrator, AssemblyWork& work);
    virtual const Matrix& getElementDamp(Integrator* theIntegrator, AssemblyWork& work);
    virtual const Matrix& getElementStif(Integrator* theIntegrator, AssemblyWork& work);

    virtual void zeroTangent(AssemblyWork& work);
    virtual void addKtToTang(double fact, AssemblyWork& work);
    virtual void addKiToTang(double fact, AssemblyWork& work);
    virtual void addCtoTang(double fact, AssemblyWork& work);
    virtual void addMtoTang(double fact, AssemblyWork& work);

    virtual void zeroResidual(AssemblyWork& work);
    virtual void addRtoResidual(double fact, AssemblyWork& work);
    virtual void addRIncInertiaToResidual(double fact, AssemblyWork& work);
    // residual -= fact times the stiffness force the stochastic run's
    // incremental form takes from the element: the resisting force at the
    // trial state (with the element's loads and the values its held DOFs
    // are given), or the force of the increment since the last commit of an
    // element that works on increments (Element::getIncrementResistingForce).
    void addIncrementFormForceToResidual(double fact, AssemblyWork& work);

    virtual const Vector& getTangForce(const Vector& disp, double fact, AssemblyWork& work);
    virtual const Vector& getK_Force(const Vector& disp, double fact, AssemblyWork& work);
    virtual const Vector& getC_Force(const Vector& vel, double fact, AssemblyWork& work);
    virtual const Vector& getM_Force(const Vector& accel, double fact, AssemblyWork& work);
    virtual void addM_Force(const Vector& accel, double fact, AssemblyWork& work);
    virtual void addD_Force(const Vector& vel, double fact, AssemblyWork& work);

    virtual int updateElement();
    virtual Integrator* getLastIntegrator() { return lastIntegrator; }
    virtual const Vector& getLastResponse(AssemblyWork& work);

    void setAnalysisModel(AnalysisModel& theModel) { theAnalysisModel = &theModel; }
    Element* getElement() { return element; }
    int getTag() const;
    void addLocalM_Force(const Vector& accel, double fact, AssemblyWork& work);
    void addLocalD_Force(const Vector& vel, double fact, AssemblyWork& work);

    int getNumDOF() const { return numDOF; }
    // True when the tangent never changes: the element says so (an element
    // of a linear elastic material), or, for wrappers without an element,
    // the subclass does.
    virtual bool hasConstantTangent() const;
    // A kept tangent is formed again at the next request (a run starts with
    // fresh tangents, since commands between runs may have changed what the
    // element is made of).
    void forgetKeptTangent() { tangentWritten(); }
    // Whether this wrapper may form its tangent and residual at the same
    // time as other wrappers, each on its own thread with its own work: its
    // element runs concurrently (Element::runsConcurrently).
    virtual bool formsConcurrently() const;
    // soe's A += m at this element's equations, through the system's own add.
    int addTangentTo(LinearSOE& soe, const Matrix& m);
    // Where the entries of m land in soe's storage, found into *found
    // (element_places codes), for an add through soe.addAAt: null where m
    // is not square over the equations or the system keeps no positions for
    // them. Records the assembly on soe's pattern (assembledOn). No
    // positions are kept between assemblies: a loop's forming thread finds
    // them for the copy it hands on. The wrappers of distinct elements may
    // be asked on several threads at once.
    const int* tangentPositions(const LinearSOE& soe, const Matrix& m, std::vector<int>& found);
    // Whether this wrapper was assembled on soe's current pattern before
    // (tangentPositions was asked for it).
    bool assembledOn(const LinearSOE& soe) const;
    // Number of wrappers alive.
    static int numWrappers() { return alive; }

protected:
    // This wrapper's tangent and residual in work: the work's storage of
    // the wrapper's size, or the tangent the wrapper keeps.
    Matrix& tangentIn(AssemblyWork& work);
    Vector& residualIn(AssemblyWork& work);

    // The equation numbers and DOF-group tags, for subclasses that collect
    // them themselves; writing the equations makes the next assembly count
    // as the first on the pattern.
    ID& writableID() {
        forgetPositions();
        return equationNumbers;
    }
    void forgetPositions() { assembledStamp = 0; }
    ID& writableDOFtags() { return dofGroupTags; }

private:
    // Picks the element's entries out of a global vector into local.
    void pickLocal(const Vector& global, Vector& local) const;
    // residual += fact * M * local(x).
    void product(const Matrix& M, const Vector& x, double fact, const char* failure, AssemblyWork& work);
    bool haveElement(const char* warning) const;
    // The element's matrix or force formed into the work's storage for
    // them (valid until the next such forming with that work).
    using FormMatrix = int (Element::*)(Matrix&, ElementWork&);
    using FormVector = int (Element::*)(Vector&, ElementWork&);
    const Matrix& formed(FormMatrix form, AssemblyWork& work);
    const Vector& formed(FormVector form, AssemblyWork& work);
    // residual = fact * (element matrix) * local(x), after a zero residual;
    // the error vector when there is no element.
    const Vector& elementMatrixForce(FormMatrix matrix, const Vector& x, double fact, const char* noElement,
                                     const char* failure, AssemblyWork& work);
    void wrap(const std::vector<int>* groupTagOfNode);
    // Forms the tangent in storage of this wrapper's own and records the
    // factors it was formed with, for a tangent reused across calls.
    void formKeptTangent(Integrator* theIntegrator, AssemblyWork& work);
    // Every write into the tangent forgets what a kept tangent was formed
    // with.
    void tangentWritten() { keptFactors = NodalTangentFactors(); }

    static inline std::atomic<int> alive{0};

    ID dofGroupTags;
    ID equationNumbers;
    int numDOF;
    AnalysisModel* theAnalysisModel = nullptr;
    Element* element;
    Matrix* ownTangent = nullptr;
    NodalTangentFactors keptFactors;
    Integrator* lastIntegrator = nullptr;
    // The pattern stamp of the last assembly through tangentPositions.
    unsigned long assembledStamp = 0;
};

#endif
