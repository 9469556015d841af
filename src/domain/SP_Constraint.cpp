#include "domain/SP_Constraint.h"

#include <iostream>

#include "domain/RestartPending.h"

int SP_Constraint::nextTag = 1;
int SP_Constraint::numSPs = 0;

SP_Constraint::SP_Constraint(int classTag) : DomainComponent(0, classTag) { ++numSPs; }

SP_Constraint::SP_Constraint(int, int node, int dof, int classTag)
    : DomainComponent(nextTag++, classTag), nodeTag(node), dofNumber(dof) {
    ++numSPs;
}

SP_Constraint::SP_Constraint(int, int node, int dof, double value, bool constant)
    : DomainComponent(nextTag++, classTagSP_Constraint), nodeTag(node), dofNumber(dof),
      referenceValue(value), currentValue(value), isConstant(constant) {
    ++numSPs;
}

SP_Constraint::~SP_Constraint() {
    // Once every constraint is gone, numbering starts again (from 0).
    if (--numSPs == 0) nextTag = 0;
}

int SP_Constraint::applyConstraint(double loadFactor) {
    if (!isConstant) currentValue = loadFactor * referenceValue;
    return 0;
}

int SP_Constraint::addImposedMotionToNode(int) {
    std::cerr << "WARNING SP_Constraint::addImposedMotionToNode() - virtual function in base class, "
                 "should be called in the derived class.\n";
    return -1;
}

void SP_Constraint::Print(std::ostream& s, int) {
    s << "SP_Constraint: " << getTag() << "\t Node: " << nodeTag << " DOF: " << dofNumber
      << " value: " << currentValue << "\n";
}

int SP_Constraint::sendSelf(int, Channel&) { return restartRecordPending("SP_Constraint"); }

int SP_Constraint::receiveSelf(int, Channel&, FEM_ObjectBroker&) {
    return restartRecordPending("SP_Constraint");
}
