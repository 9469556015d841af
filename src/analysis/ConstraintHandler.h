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
class SP_Constraint;
class Element;

// Turns the model into the analysis model's pieces (one DOF group per node,
// one FE element per element) and decides how the constraints enter the
// equations. Run by the drivers whenever the domain has changed.
//
// Every handler owns the DOF groups and FE elements it makes: clearAll (and
// the destructor) deletes them. A node still in the domain and still linked
// to a group being deleted is unlinked; a node that has left the domain may
// be gone and is not touched.
class ConstraintHandler : public MovableObject {
public:
    explicit ConstraintHandler(int classTag) : MovableObject(classTag) {}
    ~ConstraintHandler() override;
    ConstraintHandler(const ConstraintHandler&) = delete;
    ConstraintHandler& operator=(const ConstraintHandler&) = delete;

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
    // Unlinks every node of the domain from its group and deletes what the
    // last handle made.
    virtual void clearAll();
    // True when the equations this handler makes form an indefinite system
    // (the zero diagonal of Lagrange multipliers), which a solver for
    // symmetric positive definite systems cannot factorise.
    virtual bool makesIndefiniteSystem() const { return false; }

    int getNumHandledGroups() const { return static_cast<int>(handledGroups.size()); }
    int getNumHandledFEs() const { return static_cast<int>(handledFEs.size()); }

protected:
    // True when the three links are set; else the message that
    // setLinks() has not been called, and false.
    bool linksSet(const char* who) const;
    // Whether every constraint of the domain and of its load patterns can
    // be applied: its nodes are in the domain and its DOFs lie within them,
    // and a tie's matrix has a row per constrained and a column per
    // retained DOF. Otherwise a message naming the constraint and false.
    bool constraintsApplicable(const char* who) const;
    // The single-point constraints of the domain and its load patterns that
    // the handler maps, in the domain's order: all of them, but for the
    // constraint of a held imposed motion (one of an earlier stage, or of the
    // stage a restart file saved) at a DOF that a constraint in force
    // prescribes as well, itself or at a DOF tied to it: a motion added
    // again in a later stage takes the DOF over from the held one.
    std::vector<SP_Constraint*> mappedSPs() const;
    // Whether an element can be wrapped: it has DOFs and every node of it is
    // in the model with a DOF group (found through groupTagOfNode, indexed
    // by node tag, or the domain). Otherwise a message naming what is
    // missing and false.
    static bool mappable(Element& element, Domain& theDomain, const std::vector<int>& groupTagOfNode,
                         const char* who);
    // Every unnumbered entry (-2) of the groups of the nodes in nodesLast
    // becomes -3 (numbered last); any other entry is reported as a boundary
    // constraint and left. Nodes the domain does not hold are skipped.
    // Returns the number of entries marked.
    int markNodesLast(const ID* nodesLast, const char* who) const;
    // A table from node tag to DOF-group tag (-1 for none) when the
    // domain's node tags are dense enough for one, else empty: FE elements
    // read their nodes' groups from it instead of visiting the nodes.
    static std::vector<int> nodeGroupTable(Domain& theDomain);
    // Hands a new group to its node (when it has one, entering it in the
    // table) and to the analysis model; the handler owns it.
    void addGroup(DOF_Group* group, std::vector<int>& groupTagOfNode);
    // Hands a new FE element to the analysis model; the handler owns it.
    void addFE(FE_Element* fe);
    // Deletes every group and FE element made.
    void releaseMade();

    std::vector<FE_Element*> handledFEs;
    std::vector<DOF_Group*> handledGroups;

private:
    Domain* domainPtr = nullptr;
    AnalysisModel* analysisModelPtr = nullptr;
    Integrator* integratorPtr = nullptr;
};

// Keeps fixed DOFs out of the equations (mark -1) and ties the DOFs that
// identity multi-point constraints join (mark -4: the same equation number
// as the DOF that carries them, and the offset they stand from it; a set
// with a fixed DOF is held with it). A fixed DOF with a non-zero prescribed
// value gets that value in its node's trial displacement whenever loads are
// applied.
class PlainHandler : public ConstraintHandler {
public:
    static const int classTag;

    PlainHandler() : ConstraintHandler(classTag) {}

    int handle(const ID* nodesLast = nullptr) override;
    int sendSelf(int, Channel&) override { return 0; }
    int receiveSelf(int, Channel&, FEM_ObjectBroker&) override { return 0; }

private:
    // Resolves the sets of DOFs the equal-DOF ties join (in the .cpp); the
    // number of free DOFs they took.
    int tieSets();
};

#endif
