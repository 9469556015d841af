/*
 * Turns the marks in the DOF groups' IDs into equation numbers counted from 0. DOF_Numberer asks
 * its graph numberer for an order of the groups and hands it through numberWith to numberInOrder,
 * while PlainNumberer goes there directly with no order and so follows the model's own. The group
 * IDs are the working state: a number overwrites the mark it was given for, so a DOF once numbered
 * is not picked up by a later sweep. setLinks must come before numbering, and the handler must
 * already have marked the DOFs.
 */
#include "analysis/DOF_Numberer.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <set>
#include <utility>
#include <unordered_map>
#include <vector>

#include "analysis/AnalysisModel.h"
#include "analysis/ConstraintHandler.h"
#include "analysis/DOF_Graph.h"
#include "analysis/DOF_Group.h"
#include "analysis/FE_Element.h"
#include "analysis/RCM.h"
#include "domain/Domain.h"
#include "domain/MP_Constraint.h"
#include "domain/Node.h"
#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "domain/FEM_ObjectBroker.h"

VESK_REGISTER(DOF_Numberer, DOF_Numberer, 1);
VESK_REGISTER(DOF_Numberer, PlainNumberer, 2);

// The reference is kept as an owned pointer that the destructor deletes, so any graph numberer
// other than theRCM must have been created with new and must not be deleted by the caller.
DOF_Numberer::DOF_Numberer(GraphNumberer& theGraphNumberer)
    : Recorded(classTag), theGraphNumberer(&theGraphNumberer) {}

DOF_Numberer::DOF_Numberer() : Recorded(classTag) {}

// Lets a derived class pass its own class tag. No graph numberer is set, so the base numberDOF
// answers -2 unless the class overrides it, as PlainNumberer does.
DOF_Numberer::DOF_Numberer(int classTag) : Recorded(classTag) {}

DOF_Numberer::~DOF_Numberer() {
    if (theGraphNumberer != &theRCM) delete theGraphNumberer;
}

// Record: the graph numberer's class and database tags (-1 and 0 without
// one), then the graph numberer's own record.
void DOF_Numberer::record(RecordIO& r) {
    const bool sending = r.sending();
    int numbererTag = theGraphNumberer != nullptr ? theGraphNumberer->getClassTag() : -1;
    int numbererDbTag = theGraphNumberer != nullptr ? theGraphNumberer->getDbTag() : 0;
    r.failingWith(sending ? "DOF_Numberer::sendSelf() - failed to send its GraphNumberer\n"
                          : "DOF_Numberer::receiveSelf() - failed to receive its GraphNumberer\n")
        .ints(numbererTag, numbererDbTag);
    if (numbererTag == -1) return;
    std::unique_ptr<GraphNumberer> read;
    if (sending)
        r.object(*theGraphNumberer);
    else
        r.part(read, numbererTag, numbererDbTag,
               [](FEM_ObjectBroker& broker, int tag) { return broker.getPtrNewGraphNumberer(tag); },
               "DOF_Numberer::receiveSelf() - failed to get GraphNumberer\n");
    // The present graph numberer is replaced only once the new one has been read completely; after
    // a failed read it stays in place and the unique_ptr disposes of whatever was made.
    if (sending || !r.ok()) return;
    if (theGraphNumberer != &theRCM) delete theGraphNumberer;
    theGraphNumberer = read.release();
}

int DOF_Numberer::readyToNumber() const {
    if (theAnalysisModel == nullptr || theAnalysisModel->getDomainPtr() == nullptr) {
        std::cerr << "WARNING DOF_Numberer::numberDOF - " << "Pointers are not set\n";
        return -1;
    }
    if (theGraphNumberer == nullptr) {
        std::cerr << "WARNING DOF_Numberer::numberDOF - " << "subclasses must provide own implementation\n";
        return -2;
    }
    // A model without groups gives 0, which both numberDOF methods return at once as an equation
    // count of zero, without asking the graph numberer for an order.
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

// The order must hold as many entries as the model has groups. Only the length is checked here; a
// tag that names no group is found in numberInOrder, which answers -4.
int DOF_Numberer::numberWith(const ID& order) {
    if (theAnalysisModel->getNumDOF_Groups() != order.size()) {
        std::cerr << "WARNING DOF_Numberer::numberDOF - " << "Incompatible Sizes\n";
        return -3;
    }
    return numberInOrder(&order);
}

// The ties the handler resolved (AnalysisModel::getTiedDOFs), and a DOF
// marked tied (-4) that none of them holds: its tie names a DOF the model
// does not have, and it is held fixed.
std::vector<AnalysisModel::TiedDOF> DOF_Numberer::resolveTies(const std::vector<DOF_Group*>& groups) {
    std::vector<AnalysisModel::TiedDOF> ties = theAnalysisModel->getTiedDOFs();
    std::set<std::pair<const DOF_Group*, int>> resolved;
    // Pairs of group and DOF that already have an entry, so that the search below adds an entry
    // only for a -4 mark nothing accounts for.
    for (const AnalysisModel::TiedDOF& t : ties) resolved.emplace(t.group, t.dof);
    Domain* theDomain = theAnalysisModel->getDomainPtr();
    std::unordered_map<int, std::vector<MP_Constraint*>> mpsOfNode;
    for (DOF_Group* g : groups) {
        const ID& id = g->getID();
        for (int d = 0; d < id.size(); ++d) {
            if (id(d) != -4 || resolved.count({g, d}) != 0) continue;
            // The constraints are sorted by constrained node only when the first unresolved tie
            // turns up, so a model whose ties all resolve never walks them.
            if (mpsOfNode.empty() && theDomain != nullptr) {
                MP_ConstraintIter& mps = theDomain->getMPs();
                while (MP_Constraint* mp = mps()) mpsOfNode[mp->getNodeConstrained()].push_back(mp);
            }
            auto found = mpsOfNode.find(g->getNodeTag());
            if (found != mpsOfNode.end())
                for (MP_Constraint* mp : found->second) {
                    // The position of the DOF among the constrained DOFs is also the position of
                    // its partner among the retained ones: with constrained (0, 2) and retained
                    // (0, 1), DOF 2 is found at k = 1 and is tied to retained DOF 1. The message
                    // counts DOFs from 1 and so names them 3 and 2.
                    const int k = mp->getConstrainedDOFs().getLocation(d);
                    if (k < 0 || k >= mp->getRetainedDOFs().size()) continue;
                    std::cerr << "WARNING DOF_Numberer::numberDOF - DOF " << d + 1 << " of node " << g->getNodeTag()
                              << " is tied to DOF " << mp->getRetainedDOFs()(k) + 1 << " of node "
                              << mp->getNodeRetained() << ", which the model does not have; it is held fixed\n";
                    // One message per DOF is enough, even if several constraints name it.
                    break;
                }
            // The null carrier makes numberInOrder write -1 for this DOF. The entry is added
            // whether or not a constraint was found to report, so no -4 mark is left behind.
            ties.push_back({g, d, nullptr, 0});
        }
    }
    return ties;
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
    // The largest tag sizes the lookup tables below. A negative tag cannot index them, so a single
    // one sends an ordered numbering down the slow path.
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
                // The rest of the order is still numbered and the model still gets its equation
                // count, but the method returns -4 instead of that count.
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
        // Besides counting, this notes whether a -3 mark exists, which decides after the first
        // sweep whether a second is needed. It must run before numberFrom on the same group,
        // because numbering removes the marks it counts.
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
                    // A group named twice adds nothing the second time: its marks are already
                    // numbers, so the count is 0.
                    const int c = count(g);
                    numberFrom(g, eqn);
                    eqn += c;
                }
            return;
        }
        // The first equation of each position, then the numbers.
        std::vector<int> first(static_cast<std::size_t>(order->size()) + 1, 0);
        // Each count is stored one place after its group's position, so that the running sum turns
        // counts into starting numbers. If positions 0, 1 and 2 hold 1, 3 and 2 marked DOFs and
        // eqn is 0, first goes from (0, 1, 3, 2) to (0, 1, 4, 6): the groups start at 0, 1 and 4,
        // and eqn becomes 6.
        for (std::size_t i = 0; i < groups.size(); ++i)
            if (position[i] >= 0) first[position[i] + 1] = count(groups[i]);
        first[0] = eqn;
        for (std::size_t p = 1; p < first.size(); ++p) first[p] += first[p - 1];
        for (std::size_t i = 0; i < groups.size(); ++i)
            if (position[i] >= 0) numberFrom(groups[i], first[position[i]]);
        eqn = first.back();
    };
    // Ties are followed before numbering: a cycle of ties gives one of its
    // DOFs back to the sweeps.
    const std::vector<AnalysisModel::TiedDOF> ties = resolveTies(groups);
    sweep(-2);
    // Counting goes on from where the first sweep stopped, so the -3 DOFs form one block at the
    // end: with 8 DOFs marked -2 and 4 marked -3, they get 8 to 11. DomainDecompositionAnalysis
    // depends on this block being last.
    if (numberLast) sweep(-3);

    // Tied DOFs take the numbers of the DOFs that carry them (-1, held, for
    // none).
    for (const AnalysisModel::TiedDOF& t : ties) t.group->setID(t.dof, t.carrier != nullptr ? t.carrier->getID()(t.carrierDOF) : -1);

    // Comes after the tied DOFs have their numbers, since the elements collect theirs from the
    // groups and would otherwise pick up the -4 marks.
    model.setFE_IDs();
    model.setNumEqn(eqn);
    return result != 0 ? result : eqn;
}

// Needs no graph numberer, so readyToNumber is not used: it would refuse with -2. The default of
// -1 means no request, and any other value is reported but does not stop the numbering.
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

// The list of last groups is ignored, yet DOFs marked -3 are still numbered last, because that
// follows from the marks and not from the order of the groups.
int PlainNumberer::numberDOF(ID&) {
    AnalysisModel* model = getAnalysisModelPtr();
    if (model == nullptr || model->getDomainPtr() == nullptr) {
        std::cerr << "WARNING PlainNumberer::numberDOF(int) -" << " - no AnalysisModel - has setLinks() been invoked?\n";
        return -1;
    }
    std::cerr << "WARNING PlainNumberer::numberDOF(ID):" << " does not use the lastDOFs as requested\n";
    return numberInOrder(nullptr);
}
