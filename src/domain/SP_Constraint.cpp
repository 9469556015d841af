#include "domain/SP_Constraint.h"

#include <iostream>

#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "numerics/Vector.h"

VESK_REGISTER_FACTORY(SP_Constraint, SP_Constraint, 1,
                      []() -> SP_Constraint* { return new SP_Constraint(SP_Constraint::classTag); });

int SP_Constraint::nextTag = 1;
int SP_Constraint::numSPs = 0;

SP_Constraint::SP_Constraint(int classTag) : DomainComponent(0, classTag) { ++numSPs; }

SP_Constraint::SP_Constraint(int, int node, int dof, int classTag)
    : DomainComponent(nextTag++, classTag), nodeTag(node), dofNumber(dof) {
    ++numSPs;
}

SP_Constraint::SP_Constraint(int, int node, int dof, double value, bool constant)
    : DomainComponent(nextTag++, classTag), nodeTag(node), dofNumber(dof),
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

// Record: a Vector of 8 (tag, node, DOF, current value, constant flag,
// reference value, pattern tag, the class-wide next tag).
int SP_Constraint::sendSelf(int commitTag, Channel& channel) {
    Vector data(8);
    data(0) = getTag();
    data(1) = nodeTag;
    data(2) = dofNumber;
    data(3) = currentValue;
    data(4) = isConstant ? 1.0 : 0.0;
    data(5) = referenceValue;
    data(6) = getLoadPatternTag();
    data(7) = nextTag;
    const int result = channel.sendVector(getDbTag(), commitTag, data);
    if (result < 0) {
        std::cerr << "WARNING SP_Constraint::sendSelf - error sending Vector data\n";
        return result;
    }
    return 0;
}

int SP_Constraint::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker&) {
    Vector data(8);
    const int result = channel.receiveVector(getDbTag(), commitTag, data);
    if (result < 0) {
        std::cerr << "WARNING SP_Constraint::receiveSelf - error receiving Vector data\n";
        return result;
    }
    setTag(static_cast<int>(data(0)));
    nodeTag = static_cast<int>(data(1));
    dofNumber = static_cast<int>(data(2));
    isConstant = data(4) == 1.0;
    referenceValue = currentValue = data(5);
    setLoadPatternTag(static_cast<int>(data(6)));
    nextTag = static_cast<int>(data(7));
    return 0;
}
