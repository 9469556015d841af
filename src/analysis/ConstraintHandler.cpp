#include "analysis/ConstraintHandler.h"

#include <iostream>
#include <unordered_map>

#include "analysis/AnalysisModel.h"
#include "analysis/DOF_Group.h"
#include "analysis/FE_Element.h"
#include "domain/Domain.h"
#include "domain/Element.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/classTags.h"
#include "domain/MP_Constraint.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"

int ConstraintHandler::doneNumberingDOF() {
    if (analysisModelPtr == nullptr) return 0;
    FE_EleIter& elements = analysisModelPtr->getFEs();
    FE_Element* ele;
    while ((ele = elements()) != nullptr) ele->setID();
    return 0;
}

PlainHandler::~PlainHandler() { release(); }

// Restart files rebuild the handler from its class tag.
namespace {
const bool registered = BrokerEntries<ConstraintHandler>::add(
    HANDLER_TAG_PlainHandler, []() -> ConstraintHandler* { return new PlainHandler(); });
}  // namespace

namespace {

bool isIdentity(const Matrix& C) {
    for (int r = 0; r < C.rowCount(); ++r)
        for (int c = 0; c < C.columnCount(); ++c)
            if (C(r, c) != (r == c ? 1.0 : 0.0)) return false;
    return true;
}

}  // namespace

bool isEqualDOFTie(MP_Constraint& constraint) {
    const Matrix& C = constraint.getConstraint();
    return C.rowCount() == C.columnCount() && isIdentity(C);
}

namespace {

// Whether an element can be wrapped: it has DOFs and every node of it is in
// the model with a DOF group. Otherwise a message names what is missing (an
// element may still name a node that was removed from the model).
bool mappable(Element& element, Domain& theDomain, const std::vector<int>& groupTagOfNode) {
    if (element.getNumDOF() < 1) {
        std::cerr << "WARNING PlainHandler::handle() - " << " element " << element.getTag()
                  << " has no degrees of freedom\n";
        return false;
    }
    const ID& nodes = element.getExternalNodes();
    for (int i = 0; i < nodes.size(); ++i) {
        const int tag = nodes(i);
        if (tag >= 0 && tag < static_cast<int>(groupTagOfNode.size()) && groupTagOfNode[tag] >= 0) continue;
        Node* node = theDomain.getNode(tag);
        if (node == nullptr || node->getDOF_GroupPtr() == nullptr) {
            std::cerr << "WARNING PlainHandler::handle() - " << " element " << element.getTag() << " uses node "
                      << tag << ", which is not in the model\n";
            return false;
        }
    }
    return true;
}

}  // namespace

int PlainHandler::handle(const ID* nodesLast) {
    Domain* theDomain = getDomainPtr();
    AnalysisModel* theModel = getAnalysisModelPtr();
    if (theDomain == nullptr || theModel == nullptr || getIntegratorPtr() == nullptr) {
        std::cerr << "WARNING PlainHandler::handle() - " << " setLinks() has not been called\n";
        return -1;
    }
    const int numNodes = theDomain->getNumNodes();
    if (numNodes < 1) {
        std::cerr << "WARNING PlainHandler::handle() - " << "the model has no nodes to analyse\n";
        return -3;
    }
    release();
    handledFEs.reserve(static_cast<std::size_t>(theDomain->getNumElements()));
    handledGroups.reserve(static_cast<std::size_t>(numNodes));

    // The constraints of each node, in iterator order, found in one pass.
    std::unordered_map<int, std::vector<SP_Constraint*>> spsOfNode;
    SP_ConstraintIter& sps = theDomain->getDomainAndLoadPatternSPs();
    SP_Constraint* sp;
    while ((sp = sps()) != nullptr) spsOfNode[sp->getNodeTag()].push_back(sp);
    std::unordered_map<int, std::vector<MP_Constraint*>> mpsOfNode;
    MP_ConstraintIter& mps = theDomain->getMPs();
    MP_Constraint* mp;
    while ((mp = mps()) != nullptr) mpsOfNode[mp->getNodeConstrained()].push_back(mp);

    // The group of each node tag, for the FE elements, when the tags are
    // dense enough for a table.
    std::vector<int> groupTagOfNode;
    const int maxNodeTag = theDomain->getMaxNodesTag();
    if (maxNodeTag >= 0 && maxNodeTag <= 4 * numNodes + 64) groupTagOfNode.assign(maxNodeTag + 1, -1);

    int numEqn = 0;
    int i = 0;
    NodeIter& nodes = theDomain->getNodes();
    Node* node;
    while ((node = nodes()) != nullptr) {
        // A node without DOFs cannot be mapped: the model is refused, not the run ended.
        if (node->getNumberDOF() < 1) {
            std::cerr << "WARNING PlainHandler::handle() - " << " node " << node->getTag()
                      << " has no degrees of freedom\n";
            return -3;
        }
        DOF_Group* group = new DOF_Group(i++, node);
        const int ndof = group->getNumDOF();
        for (int d = 0; d < ndof; ++d) group->setID(d, -2);
        numEqn += ndof;
        const int nodeTag = node->getTag();

        auto spIt = spsOfNode.find(nodeTag);
        if (spIt != spsOfNode.end())
            for (SP_Constraint* c : spIt->second) {
                const int d = c->getDOF_Number();
                if (d < 0 || d >= ndof) {
                    std::cerr << " User Input WARNING PlainHandler::handle() - node " << nodeTag << " has " << ndof
                              << " DOFs: a support of its DOF " << d + 1 << " is ignored\n";
                    continue;
                }
                if (group->getID()(d) != -2) {
                    std::cerr << " User Input WARNING PlainHandler::handle() - "
                              << " multiple single point constraints at DOF " << d << " for node " << nodeTag << "\n";
                    continue;
                }
                group->setID(d, -1);
                --numEqn;
                // The DOF has no equation: its prescribed value is written
                // into the node whenever loads are applied.
                if (!c->isHomogeneous()) theModel->addPrescribedDOF(node, d, c);
            }

        auto mpIt = mpsOfNode.find(nodeTag);
        if (mpIt != mpsOfNode.end())
            for (MP_Constraint* c : mpIt->second) {
                if (c->isTimeVarying())
                    std::cerr << "WARNING PlainHandler::handle() - " << " time-varying constraint"
                              << " for node " << nodeTag << " non-varyng assumed\n";
                const Matrix& C = c->getConstraint();
                if (C.rowCount() != C.columnCount()) {
                    std::cerr << "WARNING PlainHandler::handle() - "
                              << " constraint matrix not diagonal, ignoring constraint"
                              << " for node " << nodeTag << "\n" << " non-varyng assumed\n";
                    continue;
                }
                if (!isIdentity(C)) {
                    std::cerr << "WARNING PlainHandler::handle() - "
                              << " constraint matrix not identity, ignoring constraint"
                              << " for node " << nodeTag << "\n" << " non-varyng assumed\n";
                    continue;
                }
                const ID& constrained = c->getConstrainedDOFs();
                for (int k = 0; k < constrained.size(); ++k) {
                    const int d = constrained(k);
                    if (d < 0 || d >= ndof) {
                        std::cerr << "WARNING PlainHandler::handle() - node " << nodeTag << " has " << ndof
                                  << " DOFs: a tie of its DOF " << d + 1 << " is ignored\n";
                        continue;
                    }
                    if (group->getID()(d) != -2) {
                        std::cerr << "WARNING PlainHandler::handle() - " << " constraint at dof " << d
                                  << " already specified for constrained node" << " in MP_Constraint at node "
                                  << nodeTag << "\n";
                        continue;
                    }
                    group->setID(d, -4);
                    --numEqn;
                }
            }

        node->setDOF_GroupPtr(group, group->getTag(), &group->getID());
        if (nodeTag >= 0 && nodeTag < static_cast<int>(groupTagOfNode.size())) groupTagOfNode[nodeTag] = group->getTag();
        handledGroups.push_back(group);
        theModel->addDOF_Group(group);
    }
    theModel->setNumEqn(numEqn);

    int count = 0;
    if (nodesLast != nullptr)
        for (int k = 0; k < nodesLast->size(); ++k) {
            Node* last = theDomain->getNode((*nodesLast)(k));
            if (last == nullptr || last->getDOF_GroupPtr() == nullptr) continue;
            DOF_Group* group = last->getDOF_GroupPtr();
            for (int d = 0; d < group->getNumDOF(); ++d) {
                if (group->getID()(d) == -2) {
                    group->setID(d, -3);
                    ++count;
                } else {
                    std::cerr << "WARNING PlainHandler::handle() " << " - boundary sp constraint in subdomain"
                              << " this should not be - results suspect \n";
                }
            }
        }

    ElementIter& elements = theDomain->getElements();
    Element* element;
    while ((element = elements()) != nullptr) {
        if (!mappable(*element, *theDomain, groupTagOfNode)) return -2;
        FE_Element* fe = new FE_Element(element, groupTagOfNode);
        handledFEs.push_back(fe);
        theModel->addFE_Element(fe);
    }
    return count;
}

void PlainHandler::release() {
    for (FE_Element* fe : handledFEs) delete fe;
    handledFEs.clear();
    // A node still in the domain and still linked to a group being deleted
    // is unlinked; a node that has left the domain may be gone and is not
    // touched (it is found by its tag, never through the group's link).
    Domain* theDomain = getDomainPtr();
    for (DOF_Group* g : handledGroups) {
        Node* node = theDomain != nullptr ? theDomain->getNode(g->getMadeForNodeTag()) : nullptr;
        if (node != nullptr && node == g->getNode() && node->getDOF_GroupPtr() == g) node->setDOF_GroupPtr(nullptr);
        g->unSetMyNode();
        delete g;
    }
    handledGroups.clear();
}

void PlainHandler::clearAll() {
    if (Domain* theDomain = getDomainPtr()) {
        NodeIter& nodes = theDomain->getNodes();
        Node* node;
        while ((node = nodes()) != nullptr) node->setDOF_GroupPtr(nullptr);
    }
    release();
}
