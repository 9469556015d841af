/*
 * Builds the DOF groups and FE elements of an analysis from the domain, with constraints given FE
 * elements of their own instead of being removed from the equations. The shared handle runs its
 * checks first, then makes the node groups, the element wrappers and the constraint elements in
 * that order, adding up the equations as it goes. The two methods plug in through addSP and addMP:
 * Lagrange adds a group of extra unknowns for a constraint, penalty adds none. Both factors must
 * pass factorsAccepted, in handle and again when a restart record is read.
 */
#include "analysis/ConstraintElementHandlers.h"

#include <cmath>
#include <iostream>
#include <string>

#include "analysis/AnalysisModel.h"
#include "analysis/ConstraintElements.h"
#include "analysis/DOF_Group.h"
#include "analysis/FE_Element.h"
#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "domain/Domain.h"
#include "domain/Element.h"
#include "domain/MP_Constraint.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"
#include "numerics/Vector.h"

// Restart files rebuild the handlers with factors that their records then
// replace.
VESK_REGISTER_FACTORY(ConstraintHandler, LagrangeConstraintHandler, 2,
                      []() -> ConstraintHandler* { return new LagrangeConstraintHandler(1.0, 1.0); });
VESK_REGISTER_FACTORY(ConstraintHandler, PenaltyConstraintHandler, 3,
                      []() -> ConstraintHandler* { return new PenaltyConstraintHandler(1.0e12, 1.0e12); });

// Shared by handle and record, so operation tells the user which of them refused. Both factors are
// printed even if just one is unusable.
bool ConstraintElementHandler::factorsAccepted(double sp, double mp, const char* operation) const {
    if (acceptsFactor(sp) && acceptsFactor(mp)) return true;
    std::cerr << "WARNING " << name << "::" << operation << " - the factors of the single-point and multi-point"
              << " constraints, " << sp << " and " << mp << ", must each be " << factorRule() << "\n";
    return false;
}

// For example, three nodes of 2 DOFs give groups 0 to 2 and 6 equations. Two supports and a tie of
// 2 constrained DOFs then add, with Lagrange, groups 3 to 5 and 1 + 1 + 2 unknowns, 10 equations
// in all; with penalty the count stays 6.
int ConstraintElementHandler::handle(const ID* nodesLast) {
    if (!linksSet(name)) return -1;
    // The constructors take any factors, so unusable ones are stopped here, before anything is
    // made.
    if (!factorsAccepted(spFactor, mpFactor, "handle()")) return -1;
    if (!constraintsApplicable(name)) return -1;
    Domain& theDomain = *getDomainPtr();
    AnalysisModel& theModel = *getAnalysisModelPtr();

    const std::vector<SP_Constraint*> sps = mappedSPs();
    const int numSPs = static_cast<int>(sps.size());
    // An upper bound, used for the size test and the reserve: subdomains are counted here although
    // the element loop skips them.
    const int numFEs = theDomain.getNumElements() + numSPs + theDomain.getNumMPs();
    const int numNodes = theDomain.getNumNodes();
    if (numFEs < 1) {
        std::cerr << "WARNING " << name << "::handle() - " << "ran out of memory for FE_elements"
                  << " array of size " << numFEs << "\n"
                  << "(if size == 0 YOU HAVE NO ELEMENTS)\n";
        return -2;
    }
    if (numNodes < 1) {
        std::cerr << "WARNING " << name << "::handle() - " << "ran out of memory for DOF_Groups"
                  << " array of size " << numNodes << "\n"
                  << "(if size == 0 YOU HAVE NO NODES)\n";
        return -3;
    }
    // Comes after the checks above, so a call they refuse returns before this release.
    releaseMade();
    handledFEs.reserve(static_cast<std::size_t>(numFEs));
    handledGroups.reserve(static_cast<std::size_t>(numNodes));

    // Every DOF of every node is an equation.
    std::vector<int> groupTagOfNode = nodeGroupTable(theDomain);
    int numEqn = 0;
    int groupTag = 0;
    NodeIter& nodes = theDomain.getNodes();
    while (Node* node = nodes()) {
        if (node->getNumberDOF() < 1) {
            std::cerr << "WARNING " << name << "::handle() - " << " node " << node->getTag()
                      << " has no degrees of freedom\n";
            return -3;
        }
        DOF_Group* group = new DOF_Group(groupTag++, node);
        numEqn += group->getNumDOF();
        addGroup(group, groupTagOfNode);
    }

    // Must follow the node loop: the wrappers look up their groups in the table that loop handed
    // to addGroup.
    ElementIter& elements = theDomain.getElements();
    while (Element* element = elements()) {
        if (element->isSubdomain()) continue;
        if (!mappable(*element, theDomain, groupTagOfNode, name)) return -2;
        addFE(new FE_Element(element, groupTagOfNode));
    }
    // groupTag now equals the number of node groups and is passed by reference, so multiplier
    // groups carry on the numbering without a clash.
    for (SP_Constraint* sp : sps) numEqn += addSP(theDomain, *sp, groupTag);
    MP_ConstraintIter& mps = theDomain.getMPs();
    while (MP_Constraint* mp = mps()) numEqn += addMP(theDomain, *mp, groupTag);

    theModel.setNumEqn(numEqn);
    return markNodesLast(nodesLast, name);
}

// The factors come from a file: a record that does not hold two factors the
// method can use is refused, and the factors stay as they were.
void ConstraintElementHandler::record(RecordIO& r) {
    // Read into locals first, so that a failed or refused record cannot leave one factor new and
    // the other old.
    double sp = spFactor, mp = mpFactor;
    r.failingWith(std::string(name) + (r.sending() ? "::sendSelf() - error sending Vector\n"
                                                   : "::receiveSelf() - error receiving Vector\n"))
        .doubles(Wrap::no, sp, mp);
    if (!r.receiving() || !r.ok()) return;
    if (!factorsAccepted(sp, mp, "receiveSelf()")) {
        r.refuse("");
        return;
    }
    spFactor = sp;
    mpFactor = mp;
}

// ---- Lagrange ---------------------------------------------------------------

LagrangeConstraintHandler::LagrangeConstraintHandler(double spFactor, double mpFactor)
    : ConstraintElementHandler(classTag, "LagrangeConstraintHandler", spFactor, mpFactor) {}

// A zero factor would leave the multiplier's row and column empty and the system singular; a
// negative one only changes the multiplier's sign. The finite test is needed for NaN too, which
// compares unequal to zero.
bool LagrangeConstraintHandler::acceptsFactor(double f) const { return std::isfinite(f) && f != 0.0; }

// A multiplier group for a constraint and the element coupling it with the
// constraint's DOFs; the number of multipliers.
template <class FE, class Constraint>
int LagrangeConstraintHandler::addWithMultipliers(Domain& theDomain, Constraint& constraint, int& nextGroupTag,
                                                  double factor) {
    // The group comes before the element, whose constructor takes it by reference and reads its
    // tag.
    auto* multipliers = new LagrangeDOF_Group(nextGroupTag++, constraint);
    std::vector<int> noTable;
    addGroup(multipliers, noTable);
    addFE(new FE(theDomain, constraint, *multipliers, factor));
    return multipliers->getNumDOF();
}

int LagrangeConstraintHandler::addSP(Domain& theDomain, SP_Constraint& sp, int& nextGroupTag) {
    return addWithMultipliers<LagrangeSP_FE>(theDomain, sp, nextGroupTag, spFactor);
}

int LagrangeConstraintHandler::addMP(Domain& theDomain, MP_Constraint& mp, int& nextGroupTag) {
    return addWithMultipliers<LagrangeMP_FE>(theDomain, mp, nextGroupTag, mpFactor);
}

// ---- penalty ----------------------------------------------------------------

PenaltyConstraintHandler::PenaltyConstraintHandler(double spFactor, double mpFactor)
    : ConstraintElementHandler(classTag, "PenaltyConstraintHandler", spFactor, mpFactor) {}

// The sign test alone would let infinity through.
bool PenaltyConstraintHandler::acceptsFactor(double f) const { return std::isfinite(f) && f > 0.0; }

// No unknowns are added, so the group tag is left unused and the equation count does not grow.
int PenaltyConstraintHandler::addSP(Domain& theDomain, SP_Constraint& sp, int&) {
    addFE(new PenaltySP_FE(theDomain, sp, spFactor));
    return 0;
}

int PenaltyConstraintHandler::addMP(Domain& theDomain, MP_Constraint& mp, int&) {
    addFE(new PenaltyMP_FE(theDomain, mp, mpFactor));
    return 0;
}
