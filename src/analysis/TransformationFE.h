#ifndef VESK_ANALYSIS_TRANSFORMATIONFE_H
#define VESK_ANALYSIS_TRANSFORMATIONFE_H

#include <vector>

#include "analysis/FE_Element.h"

class DOF_Group;
class TransformationConstraintHandler;

// The FE element of the transformation method for an element on a node
// with constraints: the element presented in the reduced DOF sets of its
// nodes' groups. With Ti the transformation of node i's group (none for an
// ordinary group), the tangent is assembled block by block as
// Ti^T Kij Tj and the residual as Ti^T Ri; the equation numbers are those
// of the groups, one after the other.
//
// The handler imposes the supports' values whenever loads are applied (and
// updates the elements then), so forming a tangent or a residual neither
// imposes values nor updates the element.
//
// Reduced tangents and residuals are formed in the assembling thread's work
// storage, shared by all such elements of that size; so are the blocks, so
// forming allocates nothing once the largest element has been seen.
class TransformationFE : public FE_Element {
public:
    TransformationFE(Element* theElement, TransformationConstraintHandler& theHandler);
    ~TransformationFE() override;

    const ID& getID() const override;
    int setID() override;
    // Formed one at a time: the transformation is not checked for threads.
    bool formsConcurrently() const override { return false; }
    const Matrix& getTangent(Integrator* theIntegrator, AssemblyWork& work) override;
    const Vector& getResidual(Integrator* theIntegrator, AssemblyWork& work) override;
    const Vector& getTangForce(const Vector& x, double fact, AssemblyWork& work) override;
    const Vector& getK_Force(const Vector& x, double fact, AssemblyWork& work) override;
    const Vector& getC_Force(const Vector& x, double fact, AssemblyWork& work) override;
    const Vector& getM_Force(const Vector& x, double fact, AssemblyWork& work) override;
    void addM_Force(const Vector& accel, double fact, AssemblyWork& work) override;
    void addD_Force(const Vector& vel, double fact, AssemblyWork& work) override;
    const Vector& getLastResponse(AssemblyWork& work) override;

    // Expands a vector of the reduced set into the element's DOFs, with the
    // blocks formed in work. 0.
    int transformResponse(const Vector& modified, Vector& element, AssemblyWork& work) const;

private:
    // The reduced tangent and residual in work.
    Matrix& modifiedTangentIn(AssemblyWork& work) const;
    Vector& modifiedResidualIn(AssemblyWork& work) const;
    // The reduced tangent = the block transformation of the element matrix K.
    const Matrix& transformMatrix(const Matrix& K, AssemblyWork& work) const;
    // Node by node: to = T^T from (toReduced, from over the element's DOFs),
    // or to = T from (from over the reduced set).
    void blockProducts(const Vector& from, Vector& to, bool toReduced, AssemblyWork& work) const;
    // The reduced tangent times the reduced entries of x.
    const Vector& reducedProduct(const Vector& x, AssemblyWork& work);
    // Element matrix (stiffness, damping or mass) through the base, then
    // the block transformation.
    using AddToTangent = void (FE_Element::*)(double, AssemblyWork&);
    const Vector& forceOf(AddToTangent add, const Vector& x, AssemblyWork& work);
    void addElementForce(const Vector& x, double fact, bool mass, AssemblyWork& work);

    std::vector<DOF_Group*> nodeGroups;
    int numElementDOF;
    ID elementDofs;  // the element's DOFs at each node
    int numModifiedDOF = 0;
    ID modifiedID;
    bool idSet = false;
};

#endif
