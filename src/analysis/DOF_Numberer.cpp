#include "analysis/DOF_Numberer.h"

#include <algorithm>
#include <iostream>
#include <memory>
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

DOF_Numberer::DOF_Numberer(GraphNumberer& theGraphNumberer)
    : Recorded(classTag), theGraphNumberer(&theGraphNumberer) {}

DOF_Numberer::DOF_Numberer() : Recorded(classTag) {}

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
        std::cerr << "WARNING DOF_Numberer::numberDOF - " << "Incompatible Sizes\n";
        return -3;
    }
    return numberInOrder(&order);
}

namespace {

// One DOF of one group: key into the flat tables of resolveTies.
struct DofRef {
    DOF_Group* group;
    int dof;
};

}  // namespace

// Every DOF marked -4 is tied by the first equal-DOF constraint of its node
// that lists it (the one the handler marked it for) to a retained DOF, which
// may itself be tied. Following the ties from DOF to DOF ends either at a DOF
// that is not tied (free, numbered last or fixed): the carrier of every DOF on
// the way; or in a cycle, whose DOF of the lowest node tag (then lowest DOF)
// becomes a free DOF and carries the cycle and every DOF tied into it. So the
// result depends neither on the order of the tags nor on that of the
// constraints.
std::vector<DOF_Numberer::TiedDOF> DOF_Numberer::resolveTies(const std::vector<DOF_Group*>& groups) {
    std::vector<TiedDOF> ties;
    std::unordered_map<const DOF_Group*, std::size_t> firstSlot;  // group -> its first DOF's slot
    std::vector<DofRef> slots;
    for (DOF_Group* g : groups) {
        const ID& id = g->getID();
        bool tied = false;
        for (int d = 0; d < id.size() && !tied; ++d) tied = id(d) == -4;
        if (!tied) continue;
        firstSlot.emplace(g, slots.size());
        for (int d = 0; d < id.size(); ++d) slots.push_back({g, d});
    }
    if (slots.empty()) return ties;

    // The tie of each -4 DOF: the slot of its retained DOF when that is tied
    // too, or the retained DOF itself. kNone: no constraint or retained DOF.
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::vector<std::size_t> next(slots.size(), kNone);
    std::vector<DofRef> target(slots.size(), DofRef{nullptr, 0});
    std::vector<char> hasTie(slots.size(), 0);
    auto slotOf = [&](DOF_Group* g, int d) -> std::size_t {
        auto found = firstSlot.find(g);
        if (found == firstSlot.end() || d < 0 || d >= g->getID().size()) return kNone;
        return g->getID()(d) == -4 ? found->second + static_cast<std::size_t>(d) : kNone;
    };
    Domain* theDomain = theAnalysisModel->getDomainPtr();
    std::unordered_map<int, std::vector<MP_Constraint*>> mpsOfNode;
    MP_ConstraintIter& mps = theDomain->getMPs();
    while (MP_Constraint* mp = mps()) mpsOfNode[mp->getNodeConstrained()].push_back(mp);
    for (const auto& [group, first] : firstSlot) {
        DOF_Group* g = const_cast<DOF_Group*>(group);
        auto found = mpsOfNode.find(g->getNodeTag());
        if (found == mpsOfNode.end()) continue;
        for (MP_Constraint* mp : found->second) {
            if (!isEqualDOFTie(*mp)) continue;
            Node* retainedNode = theDomain->getNode(mp->getNodeRetained());
            DOF_Group* retained = retainedNode != nullptr ? retainedNode->getDOF_GroupPtr() : nullptr;
            const ID& constrainedDOFs = mp->getConstrainedDOFs();
            const ID& retainedDOFs = mp->getRetainedDOFs();
            for (int k = 0; k < constrainedDOFs.size() && k < retainedDOFs.size(); ++k) {
                const std::size_t s = slotOf(g, constrainedDOFs(k));
                if (s == kNone || hasTie[s]) continue;
                hasTie[s] = 1;
                const int rd = retainedDOFs(k);
                if (retained == nullptr || rd < 0 || rd >= retained->getID().size()) {
                    std::cerr << "WARNING DOF_Numberer::numberDOF - DOF " << constrainedDOFs(k) + 1 << " of node "
                              << g->getNodeTag() << " is tied to DOF " << rd + 1 << " of node "
                              << mp->getNodeRetained() << ", which the model does not have; it is held fixed\n";
                    continue;
                }
                target[s] = {retained, rd};
                next[s] = slotOf(retained, rd);
            }
        }
    }

    // Walk each chain once: 0 not seen, 1 on the walk being followed, 2 done.
    std::vector<char> state(slots.size(), 0);
    std::vector<DofRef> carrier(slots.size(), DofRef{nullptr, 0});
    std::vector<std::size_t> path;
    for (std::size_t start = 0; start < slots.size(); ++start) {
        if (state[start] != 0 || slots[start].group->getID()(slots[start].dof) != -4) continue;
        path.clear();
        std::size_t s = start;
        DofRef end{nullptr, 0};
        while (true) {
            if (state[s] == 2) {
                end = carrier[s];
                break;
            }
            if (state[s] == 1) {
                // A cycle: from s round to the end of the path.
                std::size_t chosen = s;
                for (auto it = std::find(path.begin(), path.end(), s); it != path.end(); ++it) {
                    const DofRef& a = slots[*it];
                    const DofRef& b = slots[chosen];
                    if (a.group->getNodeTag() < b.group->getNodeTag() ||
                        (a.group->getNodeTag() == b.group->getNodeTag() && a.dof < b.dof))
                        chosen = *it;
                }
                slots[chosen].group->setID(slots[chosen].dof, -2);
                end = slots[chosen];
                break;
            }
            state[s] = 1;
            path.push_back(s);
            if (next[s] == kNone) {
                end = target[s];
                break;
            }
            s = next[s];
        }
        for (std::size_t p : path) {
            state[p] = 2;
            carrier[p] = end;
        }
    }
    for (std::size_t s = 0; s < slots.size(); ++s) {
        if (state[s] != 2) continue;
        const DofRef& c = carrier[s];
        if (c.group == slots[s].group && c.dof == slots[s].dof) continue;  // a cycle's carrier
        ties.push_back({slots[s].group, slots[s].dof, c.group, c.dof});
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
    // Ties are followed before numbering: a cycle of ties gives one of its
    // DOFs back to the sweeps.
    const std::vector<TiedDOF> ties = resolveTies(groups);
    sweep(-2);
    if (numberLast) sweep(-3);

    // Tied DOFs take the numbers of the DOFs that finally carry them.
    // A DOF carried by a fixed DOF has no equation: it takes the carrier's
    // prescribed value whenever loads are applied.
    for (const TiedDOF& t : ties) {
        const int carried = t.carrier != nullptr ? t.carrier->getID()(t.carrierDOF) : -1;
        t.group->setID(t.dof, carried);
        if (carried == -1 && t.carrier != nullptr && t.group->getNode() != nullptr)
            model.prescribeLike(t.group->getNode(), t.dof, t.carrier->getNode(), t.carrierDOF);
    }

    model.setFE_IDs();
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
