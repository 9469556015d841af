#ifndef VESK_ANALYSIS_TRANSFORMATIONFE_H
#define VESK_ANALYSIS_TRANSFORMATIONFE_H

#include <vector>

#include "analysis/FE_Element.h"
#include "analysis/WorkStorage.h"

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
// Reduced tangents and residuals of up to 64 DOFs live in storage shared by
// all such elements of that size; the blocks are formed in work storage
// shared by all of them, so forming allocates nothing once the largest
// element has been seen.
class TransformationFE : public FE_Element {
public:
    TransformationFE(Element* theElement, TransformationConstraintHandler& theHandler);
    ~TransformationFE() override;

    const ID& getID() const override;
    int setID() override;
    const Matrix& getTangent(Integrator* theIntegrator) override;
    const Vector& getResidual(Integrator* theIntegrator) override;
    const Vector& getTangForce(const Vector& x, double fact = 1.0) override;
    const Vector& getK_Force(const Vector& x, double fact = 1.0) override;
    const Vector& getC_Force(const Vector& x, double fact = 1.0) override;
    const Vector& getM_Force(const Vector& x, double fact = 1.0) override;
    void addM_Force(const Vector& accel, double fact = 1.0) override;
    void addD_Force(const Vector& vel, double fact = 1.0) override;
    const Vector& getLastResponse() override;

    // Expands a vector of the reduced set into the element's DOFs. 0.
    int transformResponse(const Vector& modified, Vector& element) const;

private:
    using ModStorage = WorkStorage<TransformationFE, 64>;

    // modifiedTangent = the block transformation of the element matrix K.
    void transformMatrix(const Matrix& K);
    // Node by node: to = T^T from (toReduced, from over the element's DOFs),
    // or to = T from (from over the reduced set).
    void blockProducts(const Vector& from, Vector& to, bool toReduced) const;
    // modifiedTangent times the reduced entries of x.
    const Vector& reducedProduct(const Vector& x);
    // Element matrix (stiffness, damping or mass) through the base, then
    // the block transformation.
    using AddToTangent = void (FE_Element::*)(double);
    const Vector& forceOf(AddToTangent add, const Vector& x);
    void addElementForce(const Vector& x, double fact, bool mass);

    std::vector<DOF_Group*> nodeGroups;
    int numElementDOF;
    ID elementDofs;  // the element's DOFs at each node
    int numModifiedDOF = 0;
    ID modifiedID;
    bool idSet = false;
    ModStorage::Slot modStorage;
    Matrix* modifiedTangent = nullptr;
    Vector* modifiedResidual = nullptr;
};

#endif
