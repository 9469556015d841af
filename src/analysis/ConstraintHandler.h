#ifndef VESK_ANALYSIS_CONSTRAINTHANDLER_H
#define VESK_ANALYSIS_CONSTRAINTHANDLER_H

#include <vector>

#include "numerics/MovableObject.h"

class Domain;
class AnalysisModel;
class Integrator;
class ID;
class DOF_Group;
class FE_Element;
class MP_Constraint;

// Whether the plain handler ties the constrained DOFs of this constraint to
// its retained DOFs one to one (a square identity constraint matrix).
bool isEqualDOFTie(MP_Constraint& constraint);

// Turns the model into the analysis model's pieces (one DOF group per node,
// one FE element per element) and decides how the constraints enter the
// equations. Run by the drivers whenever the domain has changed.
class ConstraintHandler : public MovableObject {
public:
    explicit ConstraintHandler(int classTag) : MovableObject(classTag) {}
    ~ConstraintHandler() override = default;

    void setLinks(Domain& theDomain, AnalysisModel& theModel, Integrator& theIntegrator) {
        domainPtr = &theDomain;
        analysisModelPtr = &theModel;
        integratorPtr = &theIntegrator;
    }
    Domain* getDomainPtr() const { return domainPtr; }
    AnalysisModel* getAnalysisModelPtr() const { return analysisModelPtr; }
    Integrator* getIntegratorPtr() const { return integratorPtr; }

    // Creates the DOF groups and FE elements; the DOFs of the nodes in
    // nodesLast are numbered after all others. Returns the number of those
    // DOFs, or a negative code.
    virtual int handle(const ID* nodesLast = nullptr) = 0;
    // Lets every FE element collect its equation numbers.
    virtual int doneNumberingDOF();
    virtual void clearAll() = 0;

private:
    Domain* domainPtr = nullptr;
    AnalysisModel* analysisModelPtr = nullptr;
    Integrator* integratorPtr = nullptr;
};

// Keeps fixed DOFs out of the equations (mark -1) and ties the DOFs of an
// identity multi-point constraint to their retained DOFs (mark -4: the same
// equation number). A fixed DOF with a non-zero prescribed value gets that
// value in its node's trial displacement whenever loads are applied.
// Owns the DOF groups and FE elements it creates.
class PlainHandler : public ConstraintHandler {
public:
    PlainHandler() : ConstraintHandler(1) {}
    ~PlainHandler() override;

    int handle(const ID* nodesLast = nullptr) override;
    void clearAll() override;
    int sendSelf(int, Channel&) override { return 0; }
    int receiveSelf(int, Channel&, FEM_ObjectBroker&) override { return 0; }

    int getNumHandledGroups() const { return static_cast<int>(handledGroups.size()); }
    int getNumHandledFEs() const { return static_cast<int>(handledFEs.size()); }

private:
    void release();

    std::vector<FE_Element*> handledFEs;
    std::vector<DOF_Group*> handledGroups;
};

#endif
