#ifndef VESK_DOMAIN_SP_CONSTRAINT_H
#define VESK_DOMAIN_SP_CONSTRAINT_H

#include "domain/DomainComponent.h"

// Prescribed value of one DOF (0-based) of one node: a support (0.0), a fixed
// value, or a value scaled by a load pattern's factor when not constant.
// Constraints built with a node and a DOF take their tags from a program-wide
// counter; the tag argument of those constructors is not used.
class SP_Constraint : public DomainComponent {
public:
    static const int classTag;

    explicit SP_Constraint(int classTag);
    SP_Constraint(int tag, int node, int dof, int classTag);
    SP_Constraint(int tag, int node, int dof, double value, bool isConstant);
    ~SP_Constraint() override;

    virtual int getNodeTag() const { return nodeTag; }
    virtual int getDOF_Number() const { return dofNumber; }
    virtual int applyConstraint(double loadFactor);
    virtual double getValue() { return currentValue; }
    virtual bool isHomogeneous() const { return referenceValue == 0.0; }
    virtual void setLoadPatternTag(int tag) { loadPatternTag = tag; }
    virtual int getLoadPatternTag() const { return loadPatternTag; }
    virtual int addImposedMotionToNode(int patternTag);

    void Print(std::ostream& s, int flag = 0) override;
    int sendSelf(int commitTag, Channel& channel) override;
    int receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker& broker) override;

    // The program-wide tag counter (restored from restart records).
    static int getNextTag() { return nextTag; }
    static void setNextTag(int tag) { nextTag = tag; }

protected:
    int nodeTag = 0;
    int dofNumber = 0;
    double referenceValue = 0.0;
    double currentValue = 0.0;
    bool isConstant = true;
    int loadPatternTag = -1;

private:
    static int nextTag;
    static int numSPs;
};

#endif
