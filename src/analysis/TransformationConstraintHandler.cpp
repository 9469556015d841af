/*
 * Turns a domain's ties and supports into DOF groups and FE elements that work on reduced DOF
 * sets. handle checks the whole model first, then makes the node groups, then the elements that
 * depend on them. Once equations are numbered, doneNumberingDOF lets the groups complete their IDs
 * before the elements read them. During the analysis impose pushes support values into the nodes
 * through the transformed groups, and enforceSPs also updates the transformed elements. The two
 * member lists hold what those later calls walk, so they must match the latest handle.
 */
#include "analysis/TransformationConstraintHandler.h"

#include <iostream>
#include <set>
#include <unordered_map>

#include "analysis/DOF_Group.h"
#include "analysis/FE_Element.h"
#include "analysis/TransformationDOF_Group.h"
#include "analysis/TransformationFE.h"
#include "domain/ClassRegistry.h"
#include "domain/Domain.h"
#include "domain/Element.h"
#include "domain/MP_Constraint.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"

VESK_REGISTER(ConstraintHandler, TransformationConstraintHandler, 4);

namespace {
const char* const name = "TransformationConstraintHandler";
}  // namespace

// What the transformation of one node cannot express, refused before
// anything is made.
bool TransformationConstraintHandler::tiesApplicable() const {
    Domain& theDomain = *getDomainPtr();
    std::unordered_map<int, MP_Constraint*> tieOf;
    MP_ConstraintIter& mps = theDomain.getMPs();
    while (MP_Constraint* mp = mps()) {
        const int tag = mp->getNodeConstrained();
        // The emplace fails when the node already has a tie, which is how a second tie on it is
        // found.
        if (!tieOf.emplace(tag, mp).second) {
            std::cerr << "WARNING " << name << "::handle() - node " << tag
                      << " is the constrained node of two ties; the transformation takes one tie per node\n";
            return false;
        }
        // A repeated DOF would break the column layout of the group's T. With 3 nodal DOFs and
        // constrained DOFs {0, 0}, the size gives 1 free DOF while two rows are really free, so
        // the second unit column would land on a retained column.
        const ID& constrained = mp->getConstrainedDOFs();
        std::set<int> distinct;
        for (int k = 0; k < constrained.size(); ++k) distinct.insert(constrained(k));
        if (static_cast<int>(distinct.size()) != constrained.size()) {
            std::cerr << "WARNING " << name << "::handle() - the tie of node " << tag << " names one DOF twice\n";
            return false;
        }
        // Size of the reduced set: 6 nodal DOFs with 2 constrained to 3 retained give 7, while 3
        // constrained to none give 0 and are refused. The node is dereferenced directly, so handle
        // runs constraintsApplicable first.
        const int reduced =
            theDomain.getNode(tag)->getNumberDOF() - constrained.size() + mp->getRetainedDOFs().size();
        if (reduced < 1) {
            std::cerr << "WARNING " << name << "::handle() - the tie of node " << tag
                      << " constrains every DOF of it to no retained DOF\n";
            return false;
        }
    }
    for (const auto& [tag, mp] : tieOf) {
        // This needs the complete map, hence the separate loop. A node tied to itself is refused
        // here too.
        if (tieOf.count(mp->getNodeRetained()) != 0) {
            std::cerr << "WARNING " << name << "::handle() - node " << tag << " is tied to node "
                      << mp->getNodeRetained()
                      << ", which is tied itself; the transformation does not follow chains of ties\n";
            return false;
        }
    }
    // Supports held by load patterns count as well as those of the domain, since either kind would
    // compete with the tie for the same DOF.
    SP_ConstraintIter& sps = theDomain.getDomainAndLoadPatternSPs();
    while (SP_Constraint* sp = sps()) {
        auto found = tieOf.find(sp->getNodeTag());
        if (found != tieOf.end() && found->second->getConstrainedDOFs().getLocation(sp->getDOF_Number()) >= 0) {
            std::cerr << "WARNING " << name << "::handle() - DOF " << sp->getDOF_Number() + 1 << " of node "
                      << sp->getNodeTag() << " is both supported and tied\n";
            return false;
        }
    }
    return true;
}

int TransformationConstraintHandler::handle(const ID* nodesLast) {
    if (!linksSet(name)) return -1;
    Domain& theDomain = *getDomainPtr();
    AnalysisModel& theModel = *getAnalysisModelPtr();
    if (theDomain.getNumNodes() < 1) {
        std::cerr << "WARNING " << name << "::handle() - " << "the model has no nodes to analyse\n";
        return -3;
    }
    // The order matters: tiesApplicable relies on what constraintsApplicable has checked. Both run
    // before releaseMade, so a refusal here leaves the earlier groups and elements in place.
    if (!constraintsApplicable(name) || !tiesApplicable()) return -1;
    releaseMade();
    transformedGroups.clear();
    transformedFEs.clear();

    std::unordered_map<int, MP_Constraint*> tieOf;
    // No tie is lost by emplace here, because tiesApplicable has refused a second tie on one node.
    MP_ConstraintIter& mps = theDomain.getMPs();
    while (MP_Constraint* mp = mps()) tieOf.emplace(mp->getNodeConstrained(), mp);
    std::unordered_map<int, std::vector<SP_Constraint*>> spsOf;
    for (SP_Constraint* sp : mappedSPs()) spsOf[sp->getNodeTag()].push_back(sp);

    // The element loop reads this table through mappable and FE_Element, so the node loop has to
    // hand its groups to addGroup first.
    std::vector<int> groupTagOfNode = nodeGroupTable(theDomain);
    int numEqn = 0;
    int groupTag = 0;
    NodeIter& nodes = theDomain.getNodes();
    while (Node* node = nodes()) {
        const int ndof = node->getNumberDOF();
        if (ndof < 1) {
            std::cerr << "WARNING " << name << "::handle() - " << " node " << node->getTag()
                      << " has no degrees of freedom\n";
            return -3;
        }
        auto tie = tieOf.find(node->getTag());
        auto supports = spsOf.find(node->getTag());
        DOF_Group* group;
        if (tie != tieOf.end()) {
            // With supports in the model, a tie may follow a supported
            // retained DOF: its group imposes values too.
            auto* transformed = new TransformationDOF_Group(groupTag++, node, tie->second, this);
            if (supports != spsOf.end())
                for (SP_Constraint* sp : supports->second) transformed->addSP_Constraint(*sp);
            if (!spsOf.empty()) transformedGroups.push_back(transformed);
            group = transformed;
        } else if (supports != spsOf.end()) {
            auto* transformed = new TransformationDOF_Group(groupTag++, node, this);
            for (SP_Constraint* sp : supports->second) transformed->addSP_Constraint(*sp);
            transformedGroups.push_back(transformed);
            // Supported DOFs get no equation: a node with 6 DOFs and 2 supports adds 4.
            numEqn += ndof - static_cast<int>(supports->second.size());
            group = transformed;
        } else {
            group = new DOF_Group(groupTag++, node);
            numEqn += ndof;
        }
        addGroup(group, groupTagOfNode);
    }

    // Elements on a node with constraints are presented in the reduced sets.
    ElementIter& elements = theDomain.getElements();
    while (Element* element = elements()) {
        if (!mappable(*element, theDomain, groupTagOfNode, name)) return -2;
        const ID& elementNodes = element->getExternalNodes();
        bool transformed = false;
        // One constrained node is enough to need the reduced form, so the scan stops at the first.
        for (int i = 0; i < elementNodes.size() && !transformed; ++i)
            transformed = tieOf.count(elementNodes(i)) != 0 || spsOf.count(elementNodes(i)) != 0;
        if (transformed) {
            auto* fe = new TransformationFE(element, *this);
            transformedFEs.push_back(fe);
            addFE(fe);
        } else {
            addFE(new FE_Element(element, groupTagOfNode));
        }
    }

    theModel.setNumEqn(numEqn);
    // Without transformed groups there is nothing to impose, so the model is not given this
    // handler.
    if (!transformedGroups.empty()) theModel.setImposedValues(this);
    return markNodesLast(nodesLast, name);
}

// A failing group or element does not stop the loops, so the others still get their numbers and
// the result is -1 at the end. The groups may finish in any order, because a retained node is
// never tied itself and its ID does not wait for another tie.
int TransformationConstraintHandler::doneNumberingDOF() {
    AnalysisModel* theModel = getAnalysisModelPtr();
    if (theModel == nullptr) return 0;
    int result = 0;
    DOF_GrpIter& groups = theModel->getDOFs();
    while (DOF_Group* group = groups())
        if (group->doneID() < 0) result = -1;
    FE_EleIter& elements = theModel->getFEs();
    while (FE_Element* fe = elements())
        if (fe->setID() < 0) result = -1;
    return result;
}

void TransformationConstraintHandler::impose() {
    AnalysisModel* theModel = getAnalysisModelPtr();
    if (theModel == nullptr) return;
    AssemblyWork& work = theModel->getAssemblyWork();
    // A tied group reads its retained node's trial displacement, which may not be imposed yet. If
    // the tied group is at index 5 and the retained one at index 3, the first pass visits 5 too
    // early and the second pass corrects it.
    for (int pass = 0; pass < 2; ++pass)
        for (auto it = transformedGroups.rbegin(); it != transformedGroups.rend(); ++it)
            (*it)->enforceSPs(pass == 0, work);
}

int TransformationConstraintHandler::enforceSPs() {
    impose();
    // The elements come after impose so that they are updated from the imposed displacements.
    for (FE_Element* fe : transformedFEs) fe->updateElement();
    return 0;
}

void TransformationConstraintHandler::clearAll() {
    // The lists hold plain pointers, so they are emptied along with the base state and a later
    // impose has nothing stale to visit.
    transformedGroups.clear();
    transformedFEs.clear();
    ConstraintHandler::clearAll();
}
