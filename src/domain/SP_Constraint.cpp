/*
 * Numbers constraints, scales their values by a load factor and carries them through restart
 * records. Two class-wide counters tie the objects together: the constructors here raise the live
 * count and the destructor lowers it. Reading goes through local copies, so a failed record leaves
 * the fields and the tag counter alone.
 */
#include "domain/SP_Constraint.h"

#include <iostream>
#include <string>

#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "numerics/Vector.h"

VESK_REGISTER_FACTORY(SP_Constraint, SP_Constraint, 1,
                      []() -> SP_Constraint* { return new SP_Constraint(SP_Constraint::classTag); });

int SP_Constraint::nextTag = 1;
int SP_Constraint::numSPs = 0;

// Takes no number from the counter, as the record read later supplies the tag. It still counts as
// live, because the destructor lowers the count for it too.
SP_Constraint::SP_Constraint(int classTag) : Recorded(0, classTag) { ++numSPs; }

SP_Constraint::SP_Constraint(int, int node, int dof, int classTag)
    : Recorded(nextTag++, classTag), nodeTag(node), dofNumber(dof) {
    ++numSPs;
}

SP_Constraint::SP_Constraint(int, int node, int dof, double value, bool constant, bool total)
    : Recorded(nextTag++, classTag), nodeTag(node), dofNumber(dof),
      referenceValue(value), currentValue(value), isConstant(constant), totalValue(total) {
    ++numSPs;
}

SP_Constraint::~SP_Constraint() {
    // Once every constraint is gone, numbering starts again (from 0).
    if (--numSPs == 0) nextTag = 0;
}

int SP_Constraint::applyConstraint(double loadFactor) {
    // A reference value of 4 under a factor of 0.5 gives 2; a constant constraint ignores the
    // factor.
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

void SP_Constraint::recordConstraint(RecordIO& r, const char* baseFailed, const std::function<void()>& more) {
    const bool sending = r.sending();
    int tag = getTag(), node = nodeTag, dof = dofNumber, pattern = getLoadPatternTag(), next = nextTag;
    double constant = isConstant ? (totalValue ? 2.0 : 1.0) : 0.0, reference = referenceValue;
    auto current = RecordIO::computed([this] { return currentValue; }, [](double) {});
    r.failingWith(std::string(sending ? "WARNING SP_Constraint::sendSelf - error sending Vector data\n"
                                      : "WARNING SP_Constraint::receiveSelf - error receiving Vector data\n") +
                  baseFailed)
        .doubles(Wrap::no, tag, node, dof, current, constant, reference, pattern, next);
    // Runs even after the Vector failed: items listed on r are then skipped, and the check below
    // returns before a field changes.
    if (more) more();
    if (sending || !r.ok()) return;
    setTag(tag);
    nodeTag = node;
    dofNumber = dof;
    isConstant = constant == 1.0 || constant == 2.0;
    totalValue = constant == 2.0;
    referenceValue = currentValue = reference;
    setLoadPatternTag(pattern);
    // Replaces the class-wide counter, so the next constraint built is numbered from where the
    // sender stood.
    nextTag = next;
}
