#include "analysis/DOF_Numberer.h"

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
#include "domain/RestartPending.h"

DOF_Numberer::DOF_Numberer(GraphNumberer& theGraphNumberer)
    : MovableObject(1), theGraphNumberer(&theGraphNumberer) {}

DOF_Numberer::DOF_Numberer() : MovableObject(1) {}

DOF_Numberer::DOF_Numberer(int classTag) : MovableObject(classTag) {}

DOF_Numberer::~DOF_Numberer() {
    if (theGraphNumberer != &theRCM) delete theGraphNumberer;
}

int DOF_Numberer::sendSelf(int, Channel&) { return restartRecordPending("DOF_Numberer::sendSelf"); }

int DOF_Numberer::receiveSelf(int, Channel&, FEM_ObjectBroker&) {
    return restartRecordPending("DOF_Numberer::receiveSelf");
}

int DOF_Numberer::numberDOF(int lastDOF) {
    if (theAnalysisModel == nullptr || theAnalysisModel->getDomainPtr() == nullptr) {
        std::cerr << "WARNING DOF_Numberer::numberDOF - " << "Pointers are not set\n";
        return -1;
    }
    if (theGraphNumberer == nullptr) {
        std::cerr << "WARNING DOF_Numberer::numberDOF - " << "subclasses must provide own implementation\n";
        return -2;
    }
    if (theAnalysisModel->getNumDOF_Groups() == 0) return 0;
    return numberWith(theGraphNumberer->number(theAnalysisModel->getDOFGroupGraph(), lastDOF));
}

int DOF_Numberer::numberDOF(ID& lastDOFs) {
    if (theAnalysisModel == nullptr || theAnalysisModel->getDomainPtr() == nullptr) {
        std::cerr << "WARNING DOF_Numberer::numberDOF - " << "Pointers are not set\n";
        return -1;
    }
    if (theGraphNumberer == nullptr) {
        std::cerr << "WARNING DOF_Numberer::numberDOF - " << "subclasses must provide own implementation\n";
        return -2;
    }
    if (theAnalysisModel->getNumDOF_Groups() == 0) return 0;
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

    // One sweep numbering every DOF marked `mark`, over the order or, without
    // one, over the groups as the model holds them.
    auto sweep = [&](int mark, bool report) {
        auto numberGroup = [&](DOF_Group* group) {
            const ID& id = group->getID();
            for (int d = 0; d < id.size(); ++d)
                if (id(d) == mark) group->setID(d, eqn++);
        };
        if (order == nullptr) {
            DOF_GrpIter& groups = model.getDOFs();
            DOF_Group* group;
            while ((group = groups()) != nullptr) numberGroup(group);
            return;
        }
        for (int k = 0; k < order->size(); ++k) {
            DOF_Group* group = model.getDOF_GroupPtr((*order)(k));
            if (group == nullptr) {
                if (report) {
                    std::cerr << "WARNING DOF_Numberer::numberDOF - " << "DOF_Group " << (*order)(k)
                              << "not in AnalysisModel!\n";
                    result = -4;
                }
                continue;
            }
            numberGroup(group);
        }
    };
    sweep(-2, true);
    sweep(-3, false);

    // Tied DOFs take the numbers of their retained DOFs; the constraints of
    // each node are found through one pass over the model's constraints.
    Domain* theDomain = model.getDomainPtr();
    std::unordered_map<int, std::vector<MP_Constraint*>> mpsOfNode;
    bool indexed = false;
    DOF_GrpIter& groups = model.getDOFs();
    DOF_Group* group;
    while ((group = groups()) != nullptr) {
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
