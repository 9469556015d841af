#ifndef VESK_DOMAIN_SP_CONSTRAINT_H
#define VESK_DOMAIN_SP_CONSTRAINT_H

#include <functional>

#include "domain/DomainComponent.h"
#include "domain/RecordIO.h"

// Prescribed value of one DOF (0-based) of one node: a support (0.0), a fixed
// value, or a value scaled by a load pattern's factor when not constant.
// A support is homogeneous: it holds the DOF at the value it has when the
// analysis maps it (0 until the DOF has moved). A constraint built to
// prescribe a total value (totalValue) holds the DOF at that value, 0
// included, wherever the DOF has moved to before.
// Constraints built with a node and a DOF take their tags from a program-wide
// counter; the tag argument of those constructors is not used.
//
// Record: a Vector of 8 (tag, node, DOF, current value, constant flag (1, 0,
// or 2 for a constant total value), reference value, pattern tag, the
// class-wide next tag), then a subclass's own items. The current value is not
// read back: a constraint read from a record holds its reference value until
// its next application.
class SP_Constraint : public Recorded<SP_Constraint, DomainComponent> {
public:
    static const int classTag;

    explicit SP_Constraint(int classTag);
    SP_Constraint(int tag, int node, int dof, int classTag);
    SP_Constraint(int tag, int node, int dof, double value, bool isConstant, bool totalValue = false);
    ~SP_Constraint() override;

    virtual int getNodeTag() const { return nodeTag; }
    virtual int getDOF_Number() const { return dofNumber; }
    virtual int applyConstraint(double loadFactor);
    virtual double getValue() { return currentValue; }
    virtual bool isHomogeneous() const { return referenceValue == 0.0 && !totalValue; }
    // True for a constraint that prescribes the DOF's total value even where it is 0.
    bool prescribesTotalValue() const { return totalValue; }
    // True for the constraint of a held motion (an imposed motion of an
    // earlier stage), which a constraint in force at its DOF supersedes.
    virtual bool isHeldMotion() const { return false; }
    // True for a constraint that moves its DOF (a prescribed value, an
    // imposed motion in force); false for one that holds the DOF where it
    // is (a support, a held motion).
    virtual bool movesItsDOF() const { return !isHomogeneous(); }
    virtual void setLoadPatternTag(int tag) { loadPatternTag = tag; }
    virtual int getLoadPatternTag() const { return loadPatternTag; }
    virtual int addImposedMotionToNode(int patternTag);

    void Print(std::ostream& s, int flag = 0) override;
    virtual void record(RecordIO& r) { recordConstraint(r, "", {}); }

    // The program-wide tag counter (restored from restart records).
    static int getNextTag() { return nextTag; }
    static void setNextTag(int tag) { nextTag = tag; }

protected:
    // The constraint's Vector, then the items `more` lists, read into values
    // of the subclass's own; the constraint takes what it read once all were
    // read. baseFailed follows the Vector's failure message.
    void recordConstraint(RecordIO& r, const char* baseFailed, const std::function<void()>& more);

    int nodeTag = 0;
    int dofNumber = 0;
    double referenceValue = 0.0;
    double currentValue = 0.0;
    bool isConstant = true;
    bool totalValue = false;
    int loadPatternTag = -1;

private:
    static int nextTag;
    static int numSPs;
};

#endif
