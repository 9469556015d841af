#include "analysis/ConstraintHandler.h"

#include <iostream>
#include <set>
#include <unordered_map>
#include <utility>

#include "analysis/AnalysisModel.h"
#include "analysis/DOF_Group.h"
#include "analysis/FE_Element.h"
#include "domain/ClassRegistry.h"
#include "domain/Domain.h"
#include "domain/Element.h"
#include "domain/MP_Constraint.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"
#include "domain/TiedDofs.h"

VESK_REGISTER(ConstraintHandler, PlainHandler, 1);

int ConstraintHandler::doneNumberingDOF() {
    if (analysisModelPtr == nullptr) return 0;
    analysisModelPtr->setFE_IDs();
    return 0;
}

ConstraintHandler::~ConstraintHandler() { releaseMade(); }

bool ConstraintHandler::linksSet(const char* who) const {
    if (domainPtr != nullptr && analysisModelPtr != nullptr && integratorPtr != nullptr) return true;
    std::cerr << "WARNING " << who << "::handle() - " << " setLinks() has not been called\n";
    return false;
}

std::vector<int> ConstraintHandler::nodeGroupTable(Domain& theDomain) {
    std::vector<int> table;
    const int maxNodeTag = theDomain.getMaxNodesTag();
    if (maxNodeTag >= 0 && maxNodeTag <= 4 * theDomain.getNumNodes() + 64) table.assign(maxNodeTag + 1, -1);
    return table;
}

void ConstraintHandler::addGroup(DOF_Group* group, std::vector<int>& groupTagOfNode) {
    if (Node* node = group->getNode()) {
        node->setDOF_GroupPtr(group, group->getTag(), &group->getID());
        const int nodeTag = node->getTag();
        if (nodeTag >= 0 && nodeTag < static_cast<int>(groupTagOfNode.size())) groupTagOfNode[nodeTag] = group->getTag();
    }
    handledGroups.push_back(group);
    analysisModelPtr->addDOF_Group(group);
}

void ConstraintHandler::addFE(FE_Element* fe) {
    handledFEs.push_back(fe);
    analysisModelPtr->addFE_Element(fe);
}

void ConstraintHandler::releaseMade() {
    for (FE_Element* fe : handledFEs) delete fe;
    handledFEs.clear();
    for (DOF_Group* g : handledGroups) {
        Node* node = domainPtr != nullptr ? domainPtr->getNode(g->getMadeForNodeTag()) : nullptr;
        if (node != nullptr && node == g->getNode() && node->getDOF_GroupPtr() == g) node->setDOF_GroupPtr(nullptr);
        g->unSetMyNode();
        delete g;
    }
    handledGroups.clear();
}

void ConstraintHandler::clearAll() {
    if (domainPtr != nullptr) {
        NodeIter& nodes = domainPtr->getNodes();
        Node* node;
        while ((node = nodes()) != nullptr) node->setDOF_GroupPtr(nullptr);
    }
    releaseMade();
}

int ConstraintHandler::markNodesLast(const ID* nodesLast, const char* who) const {
    int count = 0;
    if (nodesLast == nullptr) return count;
    for (int k = 0; k < nodesLast->size(); ++k) {
        Node* last = domainPtr->getNode((*nodesLast)(k));
        if (last == nullptr || last->getDOF_GroupPtr() == nullptr) continue;
        DOF_Group* group = last->getDOF_GroupPtr();
        const ID& id = group->getID();
        for (int d = 0; d < id.size(); ++d) {
            if (id(d) == -2) {
                group->setID(d, -3);
                ++count;
            } else {
                std::cerr << "WARNING " << who << "::handle() " << " - boundary sp constraint in subdomain"
                          << " this should not be - results suspect \n";
            }
        }
    }
    return count;
}

namespace {

bool dofsWithin(const ID& dofs, int numDOF) {
    for (int k = 0; k < dofs.size(); ++k)
        if (dofs(k) < 0 || dofs(k) >= numDOF) return false;
    return true;
}

}  // namespace

std::vector<SP_Constraint*> ConstraintHandler::mappedSPs() const {
    auto held = [](const SP_Constraint& sp) { return sp.isHeldMotion(); };
    std::vector<SP_Constraint*> all;
    bool anyHeld = false;
    SP_ConstraintIter& sps = domainPtr->getDomainAndLoadPatternSPs();
    while (SP_Constraint* sp = sps()) {
        all.push_back(sp);
        anyHeld = anyHeld || held(*sp);
    }
    if (!anyHeld) return all;
    // A DOF is keyed by the first DOF of the set of tied DOFs holding it.
    const TiedDofs tied(*domainPtr);
    auto key = [&](const SP_Constraint& sp) {
        const TiedDofs::Dof dof{sp.getNodeTag(), sp.getDOF_Number()};
        const int set = tied.setOf(dof);
        return set >= 0 ? tied.sets()[static_cast<std::size_t>(set)].front() : dof;
    };
    std::set<TiedDofs::Dof> inForce;
    for (SP_Constraint* sp : all)
        if (!held(*sp)) inForce.insert(key(*sp));
    std::vector<SP_Constraint*> mapped;
    mapped.reserve(all.size());
    for (SP_Constraint* sp : all)
        if (!held(*sp) || inForce.count(key(*sp)) == 0) mapped.push_back(sp);
    return mapped;
}

bool ConstraintHandler::constraintsApplicable(const char* who) const {
    SP_ConstraintIter& sps = domainPtr->getDomainAndLoadPatternSPs();
    while (SP_Constraint* sp = sps()) {
        Node* node = domainPtr->getNode(sp->getNodeTag());
        const int d = sp->getDOF_Number();
        if (node == nullptr) {
            std::cerr << "WARNING " << who << "::handle() - the support of DOF " << d + 1 << " of node "
                      << sp->getNodeTag() << " is on a node that is not in the model\n";
            return false;
        }
        if (d < 0 || d >= node->getNumberDOF()) {
            std::cerr << "WARNING " << who << "::handle() - node " << sp->getNodeTag() << " has "
                      << node->getNumberDOF() << " DOFs: it cannot be supported at its DOF " << d + 1 << "\n";
            return false;
        }
    }
    MP_ConstraintIter& mps = domainPtr->getMPs();
    while (MP_Constraint* mp = mps()) {
        Node* constrained = domainPtr->getNode(mp->getNodeConstrained());
        Node* retained = domainPtr->getNode(mp->getNodeRetained());
        if (constrained == nullptr || retained == nullptr) {
            std::cerr << "WARNING " << who << "::handle() - the tie of node " << mp->getNodeConstrained()
                      << " to node " << mp->getNodeRetained() << " names a node that is not in the model\n";
            return false;
        }
        const ID& cDOFs = mp->getConstrainedDOFs();
        const ID& rDOFs = mp->getRetainedDOFs();
        if (cDOFs.size() == 0) {
            std::cerr << "WARNING " << who << "::handle() - the tie of node " << mp->getNodeConstrained()
                      << " to node " << mp->getNodeRetained() << " constrains no DOF\n";
            return false;
        }
        if (!dofsWithin(cDOFs, constrained->getNumberDOF()) || !dofsWithin(rDOFs, retained->getNumberDOF())) {
            std::cerr << "WARNING " << who << "::handle() - the tie of node " << mp->getNodeConstrained()
                      << " to node " << mp->getNodeRetained() << " names a DOF one of the nodes does not have\n";
            return false;
        }
        const Matrix& C = mp->getConstraint();
        if (C.rowCount() != cDOFs.size() || C.columnCount() != rDOFs.size()) {
            std::cerr << "WARNING " << who << "::handle() - the tie of node " << mp->getNodeConstrained()
                      << " to node " << mp->getNodeRetained() << " has a " << C.rowCount() << " x "
                      << C.columnCount() << " matrix for " << cDOFs.size() << " constrained and "
                      << rDOFs.size() << " retained DOFs\n";
            return false;
        }
    }
    return true;
}

namespace {

bool isIdentity(const Matrix& C) {
    for (int r = 0; r < C.rowCount(); ++r)
        for (int c = 0; c < C.columnCount(); ++c)
            if (C(r, c) != (r == c ? 1.0 : 0.0)) return false;
    return true;
}

}  // namespace

bool ConstraintHandler::mappable(Element& element, Domain& theDomain, const std::vector<int>& groupTagOfNode,
                                 const char* who) {
    if (element.getNumDOF() < 1) {
        std::cerr << "WARNING " << who << "::handle() - " << " element " << element.getTag()
                  << " has no degrees of freedom\n";
        return false;
    }
    const ID& nodes = element.getExternalNodes();
    for (int i = 0; i < nodes.size(); ++i) {
        const int tag = nodes(i);
        if (tag >= 0 && tag < static_cast<int>(groupTagOfNode.size()) && groupTagOfNode[tag] >= 0) continue;
        Node* node = theDomain.getNode(tag);
        if (node == nullptr || node->getDOF_GroupPtr() == nullptr) {
            std::cerr << "WARNING " << who << "::handle() - " << " element " << element.getTag() << " uses node "
                      << tag << ", which is not in the model\n";
            return false;
        }
    }
    return true;
}

// The equal-DOF ties join DOFs into sets that share one value
// (domain/TiedDofs.h), whichever node of each tie is the constrained one:
// a slave tied to two masters moves with both, a chain or a cycle of ties
// is one set. The DOF that carries a set:
// - a DOF of it that a constraint fixes (-1): every DOF of the set is held
//   with it, and where that constraint prescribes or moves its DOF the set
//   follows it (the run's checks refuse a set that two constraints would
//   hold at different values; without them the DOF of the lowest node tag,
//   then DOF, of those prescribed or moved carries it, else of those fixed);
// - else a free DOF of it (numbered last (-3) before numbered first (-2)),
//   of the lowest node tag, then DOF: every other DOF of the set is marked
//   tied (-4) and takes its equation;
// - else (every DOF of it tied) the DOF of the lowest node tag, then DOF,
//   becomes free and carries the set.
// So the result depends neither on the order of the tags nor on that of the
// constraints. The DOFs of a set are joined where they stand: each keeps the
// offset of its displacement from the carrier's (DOF_Group::setTied, or the
// follower's offset), so that a tie made between nodes apart moves them
// together from where they are; a DOF held with a support stops there, and
// the DOFs of a free set that move apart take the motion that keeps their
// momentum (TiedDofs::joinMotions). Returns how many free DOFs the sets took.
int PlainHandler::tieSets() {
    Domain& theDomain = *getDomainPtr();
    AnalysisModel& model = *getAnalysisModelPtr();
    if (theDomain.getNumMPs() == 0) return 0;
    struct Member {
        DOF_Group* group;
        int dof;
        int mark() const { return group->getID()(dof); }
    };
    const TiedDofs sets(theDomain);
    std::vector<Member> members;
    std::vector<std::vector<TiedDofs::Dof>> joined;  // the free sets, as mapped
    int taken = 0;
    for (const std::vector<TiedDofs::Dof>& set : sets.sets()) {
        members.clear();
        for (const TiedDofs::Dof& d : set) {
            Node* node = theDomain.getNode(d.node);
            DOF_Group* g = node != nullptr ? node->getDOF_GroupPtr() : nullptr;
            if (g != nullptr && d.dof < g->getID().size()) members.push_back({g, d.dof});
        }
        if (members.size() < 2) continue;
        auto free = [](int mark) { return mark == -2 || mark == -3; };
        // The members are in node-tag, then DOF order: the first found is the lowest.
        const Member* held = nullptr;
        for (const Member& m : members)
            if (m.mark() == -1 && (held == nullptr || (!model.isDriven(held->group->getNode(), held->dof) &&
                                                        model.isDriven(m.group->getNode(), m.dof))))
                held = &m;
        if (held != nullptr) {
            for (const Member& m : members) {
                if (&m == held || m.mark() == -1) continue;
                if (free(m.mark())) ++taken;
                m.group->setID(m.dof, -1);
                // Held by a support, the DOF stops where it stands, as the
                // support's own DOF does.
                if (!model.follow(m.group->getNode(), m.dof, held->group->getNode(), held->dof))
                    m.group->getNode()->holdAtRest(m.dof);
            }
            continue;
        }
        const Member* carrier = nullptr;
        for (int wanted : {-3, -2})
            for (const Member& m : members)
                if (carrier == nullptr && m.mark() == wanted) carrier = &m;
        if (carrier == nullptr) {
            carrier = &members.front();
            carrier->group->setID(carrier->dof, -2);
            --taken;
        }
        Node* carrierNode = carrier->group->getNode();
        const double carrierDisp = carrierNode->getDisp()(carrier->dof);
        for (const Member& m : members) {
            if (&m == carrier) continue;
            if (free(m.mark())) ++taken;
            m.group->setID(m.dof, -4);
            // Joined where it stands: it keeps its offset from the carrier.
            m.group->setTied(m.dof, m.group->getNode()->getDisp()(m.dof) - carrierDisp);
            model.addTiedDOF({m.group, m.dof, carrier->group, carrier->dof});
        }
        joined.emplace_back();
        for (const Member& m : members) joined.back().push_back({m.group->getNodeTag(), m.dof});
    }
    // The DOFs of a set move as one from now on: where they moved apart (a
    // tie made in motion) they take one motion that keeps their momentum.
    TiedDofs::joinMotions(theDomain, joined);
    return taken;
}

int PlainHandler::handle(const ID* nodesLast) {
    if (!linksSet("PlainHandler")) return -1;
    Domain* theDomain = getDomainPtr();
    AnalysisModel* theModel = getAnalysisModelPtr();
    const int numNodes = theDomain->getNumNodes();
    if (numNodes < 1) {
        std::cerr << "WARNING PlainHandler::handle() - " << "the model has no nodes to analyse\n";
        return -3;
    }
    releaseMade();
    handledFEs.reserve(static_cast<std::size_t>(theDomain->getNumElements()));
    handledGroups.reserve(static_cast<std::size_t>(numNodes));

    // The constraints of each node, in iterator order, found in one pass.
    std::unordered_map<int, std::vector<SP_Constraint*>> spsOfNode;
    for (SP_Constraint* sp : mappedSPs()) spsOfNode[sp->getNodeTag()].push_back(sp);
    std::unordered_map<int, std::vector<MP_Constraint*>> mpsOfNode;
    MP_ConstraintIter& mps = theDomain->getMPs();
    MP_Constraint* mp;
    while ((mp = mps()) != nullptr) mpsOfNode[mp->getNodeConstrained()].push_back(mp);

    std::vector<int> groupTagOfNode = nodeGroupTable(*theDomain);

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
                // into the node whenever loads are applied (a motion writes
                // its node itself), and the DOFs tied to it follow.
                if (!c->isHomogeneous())
                    theModel->addPrescribedDOF(node, d, c);
                else if (c->movesItsDOF())
                    theModel->addMovedDOF(node, d);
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
                    // A DOF held, or tied already, is joined to this tie's
                    // retained DOF by the numberer: they share one value.
                    if (group->getID()(d) != -2) continue;
                    group->setID(d, -4);
                    --numEqn;
                }
            }

        addGroup(group, groupTagOfNode);
    }
    const int count = markNodesLast(nodesLast, "PlainHandler");
    theModel->setNumEqn(numEqn - tieSets());

    ElementIter& elements = theDomain->getElements();
    Element* element;
    while ((element = elements()) != nullptr) {
        if (!mappable(*element, *theDomain, groupTagOfNode, "PlainHandler")) return -2;
        addFE(new FE_Element(element, groupTagOfNode));
    }
    return count;
}

