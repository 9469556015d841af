#include "analysis/DOF_Numberer.h"

#include <algorithm>
#include <iostream>
#include <unordered_map>
#include <vector>

#include "analysis/AnalysisModel.h"
#include "analysis/DOF_Graph.h"
#include "analysis/DOF_Group.h"
#include "analysis/FE_Element.h"
#include "analysis/RCM.h"
#include "domain/Domain.h"
#include "domain/MP_Constraint.h"
#include "domain/Node.h"
#include "domain/Channel.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/classTags.h"

DOF_Numberer::DOF_Numberer(GraphNumberer& theGraphNumberer)
    : MovableObject(1), theGraphNumberer(&theGraphNumberer) {}

DOF_Numberer::DOF_Numberer() : MovableObject(1) {}

DOF_Numberer::DOF_Numberer(int classTag) : MovableObject(classTag) {}

DOF_Numberer::~DOF_Numberer() {
    if (theGraphNumberer != &theRCM) delete theGraphNumberer;
}

// Record: the graph numberer's class and database tags (-1 and 0 without
// one), then the graph numberer's own record.
int DOF_Numberer::sendSelf(int commitTag, Channel& channel) {
    ID data(2);
    data(0) = theGraphNumberer != nullptr ? theGraphNumberer->getClassTag() : -1;
    data(1) = theGraphNumberer != nullptr ? theGraphNumberer->getDbTag() : 0;
    channel.sendID(getDbTag(), commitTag, data);
    if (theGraphNumberer != nullptr) theGraphNumberer->sendSelf(commitTag, channel);
    return 0;
}

int DOF_Numberer::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker& broker) {
    ID data(2);
    channel.receiveID(getDbTag(), commitTag, data);
    if (data(0) == -1) return 0;
    GraphNumberer* received = broker.getPtrNewGraphNumberer(data(0));
    if (received == nullptr) {
        std::cerr << "DOF_Numberer::receiveSelf() - failed to get GraphNumberer\n";
        return -1;
    }
    received->setDbTag(data(1));
    received->receiveSelf(commitTag, channel, broker);
    if (theGraphNumberer != &theRCM) delete theGraphNumberer;
    theGraphNumberer = received;
    return 0;
}

// Restart files rebuild the numberers from their class tags.
namespace {
const bool registered =
    BrokerEntries<DOF_Numberer>::add(NUMBERER_TAG_DOF_Numberer, []() -> DOF_Numberer* { return new DOF_Numberer(); }) &&
    BrokerEntries<DOF_Numberer>::add(NUMBERER_TAG_PlainNumberer, []() -> DOF_Numberer* { return new PlainNumberer(); });
}  // namespace

int DOF_Numberer::readyToNumber() const {
    if (theAnalysisModel == nullptr || theAnalysisModel->getDomainPtr() == nullptr) {
        std::cerr << "WARNING DOF_Numberer::numberDOF - " << "Pointers are not set\n";
        return -1;
    }
    if (theGraphNumberer == nullptr) {
        std::cerr << "WARNING DOF_Numberer::numberDOF - " << "subclasses must provide own implementation\n";
        return -2;
    }
    return theAnalysisModel->getNumDOF_Groups() == 0 ? 0 : 1;
}

int DOF_Numberer::numberDOF(int lastDOF) {
    if (const int ready = readyToNumber(); ready <= 0) return ready;
    return numberWith(theGraphNumberer->number(theAnalysisModel->getDOFGroupGraph(), lastDOF));
}

int DOF_Numberer::numberDOF(ID& lastDOFs) {
    if (const int ready = readyToNumber(); ready <= 0) return ready;
    return numberWith(theGraphNumberer->number(theAnalysisModel->getDOFGroupGraph(), lastDOFs));
}

int DOF_Numberer::numberWith(const ID& order) {
    if (theAnalysisModel->getNumDOF_Groups() != order.size()) {
        std::cerr << "WARNING DOF_Numberer::numberDOF - " << "Incompatable Sizes\n";
        return -3;
    }
    return numberInOrder(&order);
}

int DOF_Numberer::numberInOrder(const ID* order) {
    AnalysisModel& model = *theAnalysisModel;
    int eqn = 0;
    int result = 0;
    bool numberLast = false;  // any DOF marked to be numbered after the others

    // The groups in the model's order; every group is visited in this order,
    // so that numbering reads and writes the groups sequentially.
    std::vector<DOF_Group*> groups;
    groups.reserve(static_cast<std::size_t>(model.getNumDOF_Groups()));
    int maxTag = -1;
    bool negativeTag = false;
    {
        DOF_GrpIter& all = model.getDOFs();
        while (DOF_Group* g = all()) {
            groups.push_back(g);
            maxTag = std::max(maxTag, g->getTag());
            negativeTag = negativeTag || g->getTag() < 0;
        }
    }

    // Position of each group in the order (-1: not in it). A tag that names
    // no group is reported; a group named twice keeps its first position.
    std::vector<int> position;
    if (order != nullptr && !negativeTag) {
        std::vector<DOF_Group*> groupOfTag(static_cast<std::size_t>(maxTag + 1), nullptr);
        for (DOF_Group* g : groups)
            if (groupOfTag[g->getTag()] == nullptr) groupOfTag[g->getTag()] = g;
        position.assign(groups.size(), -1);
        std::vector<int> positionOfTag(static_cast<std::size_t>(maxTag + 1), -1);
        for (int k = 0; k < order->size(); ++k) {
            const int t = (*order)(k);
            if (t < 0 || t > maxTag || groupOfTag[t] == nullptr) {
                std::cerr << "WARNING DOF_Numberer::numberDOF - " << "DOF_Group " << t << "not in AnalysisModel!\n";
                result = -4;
                continue;
            }
            if (positionOfTag[t] == -1) positionOfTag[t] = k;
        }
        for (std::size_t i = 0; i < groups.size(); ++i)
            if (groupOfTag[groups[i]->getTag()] == groups[i]) position[i] = positionOfTag[groups[i]->getTag()];
    }

    // Numbers every DOF marked `mark`: group after group in the order (or in
    // the model's order without one), each group's DOFs in DOF order.
    auto sweep = [&](int mark) {
        auto count = [&](DOF_Group* g) {
            const ID& id = g->getID();
            int c = 0;
            for (int d = 0; d < id.size(); ++d) {
                if (id[d] == mark) ++c;
                if (id[d] == -3) numberLast = true;
            }
            return c;
        };
        auto numberFrom = [&](DOF_Group* g, int e) {
            const ID& id = g->getID();
            for (int d = 0; d < id.size(); ++d)
                if (id[d] == mark) g->setID(d, e++);
        };
        if (order == nullptr || negativeTag) {
            // Slow path for groups that cannot be indexed by tag.
            if (order == nullptr) {
                for (DOF_Group* g : groups) {
                    const int c = count(g);
                    numberFrom(g, eqn);
                    eqn += c;
                }
                return;
            }
            for (int k = 0; k < order->size(); ++k)
                if (DOF_Group* g = model.getDOF_GroupPtr((*order)(k))) {
                    const int c = count(g);
                    numberFrom(g, eqn);
                    eqn += c;
                }
            return;
        }
        // The first equation of each position, then the numbers.
        std::vector<int> first(static_cast<std::size_t>(order->size()) + 1, 0);
        for (std::size_t i = 0; i < groups.size(); ++i)
            if (position[i] >= 0) first[position[i] + 1] = count(groups[i]);
        first[0] = eqn;
        for (std::size_t p = 1; p < first.size(); ++p) first[p] += first[p - 1];
        for (std::size_t i = 0; i < groups.size(); ++i)
            if (position[i] >= 0) numberFrom(groups[i], first[position[i]]);
        eqn = first.back();
    };
    sweep(-2);
    if (numberLast) sweep(-3);

    // Tied DOFs take the numbers of their retained DOFs; the constraints of
    // each node are found through one pass over the model's constraints.
    Domain* theDomain = model.getDomainPtr();
    std::unordered_map<int, std::vector<MP_Constraint*>> mpsOfNode;
    bool indexed = false;
    for (DOF_Group* group : groups) {
        const ID& id = group->getID();
        bool tied = false;
        for (int d = 0; d < id.size() && !tied; ++d) tied = id(d) == -4;
        if (!tied) continue;
        if (!indexed) {
            MP_ConstraintIter& mps = theDomain->getMPs();
            MP_Constraint* mp;
            while ((mp = mps()) != nullptr) mpsOfNode[mp->getNodeConstrained()].push_back(mp);
            indexed = true;
        }
        auto found = mpsOfNode.find(group->getNodeTag());
        if (found == mpsOfNode.end()) continue;
        for (MP_Constraint* mp : found->second) {
            Node* retainedNode = theDomain->getNode(mp->getNodeRetained());
            DOF_Group* retained = retainedNode != nullptr ? retainedNode->getDOF_GroupPtr() : nullptr;
            if (retained == nullptr) continue;
            const ID& constrainedDOFs = mp->getConstrainedDOFs();
            const ID& retainedDOFs = mp->getRetainedDOFs();
            for (int k = 0; k < constrainedDOFs.size() && k < retainedDOFs.size(); ++k)
                group->setID(constrainedDOFs(k), retained->getID()(retainedDOFs(k)));
        }
    }

    FE_EleIter& elements = model.getFEs();
    FE_Element* ele;
    while ((ele = elements()) != nullptr) ele->setID();
    model.setNumEqn(eqn);
    return result != 0 ? result : eqn;
}

int PlainNumberer::numberDOF(int lastDOF) {
    AnalysisModel* model = getAnalysisModelPtr();
    if (model == nullptr || model->getDomainPtr() == nullptr) {
        std::cerr << "WARNING PlainNumberer::numberDOF(int) -" << " - no AnalysisModel - has setLinks() been invoked?\n";
        return -1;
    }
    if (lastDOF != -1)
        std::cerr << "WARNING PlainNumberer::numberDOF(int lastDOF):" << " does not use the lastDOF as requested\n";
    return numberInOrder(nullptr);
}

int PlainNumberer::numberDOF(ID&) {
    AnalysisModel* model = getAnalysisModelPtr();
    if (model == nullptr || model->getDomainPtr() == nullptr) {
        std::cerr << "WARNING PlainNumberer::numberDOF(int) -" << " - no AnalysisModel - has setLinks() been invoked?\n";
        return -1;
    }
    std::cerr << "WARNING PlainNumberer::numberDOF(ID):" << " does not use the lastDOFs as requested\n";
    return numberInOrder(nullptr);
}
