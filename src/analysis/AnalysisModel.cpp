/*
 * Holds the FE elements and DOF groups of an analysis and stands between the solution code and the
 * Domain. Response vectors go out to the nodes through the DOF groups, while loads, updates and
 * commits are forwarded to the Domain. Driven DOFs are registered first and the DOFs tied to them
 * after, because a tie is accepted only to a DOF already known as driven. Applying a load then
 * writes prescribed values, the imposed motion and the tied DOFs in that order, since the tied
 * ones read what their carriers just received. Graphs are built on first request and kept until
 * released.
 */
#include "analysis/AnalysisModel.h"

#include <algorithm>
#include <iostream>

#include "analysis/DOF_Graph.h"
#include "analysis/DOF_Group.h"
#include "analysis/FE_Element.h"
#include "domain/ClassRegistry.h"
#include "domain/Domain.h"
#include "domain/Node.h"
#include "numerics/Parallel.h"
#include "output/ResultOutput.h"
#include "domain/SP_Constraint.h"
#include "numerics/SparsePattern.h"
#include "numerics/Vector.h"

VESK_REGISTER(AnalysisModel, AnalysisModel, 1);

namespace {
constexpr int initialCapacity = 256;
}

AnalysisModel::AnalysisModel()
    : MovableObject(classTag), sizeEle(initialCapacity), sizeDOF(initialCapacity), theFEs(initialCapacity, nullptr),
      theDOFs(initialCapacity, nullptr), theFEIter(theFEs, sizeEle, numFE_Ele),
      theDOFIter(theDOFs, sizeDOF, numDOF_Grp), works(1) {}

AnalysisModel::AnalysisModel(int classTag)
    : MovableObject(classTag), theFEIter(theFEs, sizeEle, numFE_Ele), theDOFIter(theDOFs, sizeDOF, numDOF_Grp),
      works(1) {}

// Only the two graphs are deleted. The elements, groups, Domain, results and imposed motion are
// held by plain pointer and left for others to free.
AnalysisModel::~AnalysisModel() {
    delete myGroupGraph;
    delete myDOFGraph;
}

namespace {
// Stores item at position count, doubling the array when it is full.
template <class T>
void store(std::vector<T*>& array, int& capacity, int& count, T* item) {
    // With a capacity of 256, the 257th item grows the array to 512 before it is written. The
    // capacity and the vector's length change together, so an index below count is always a valid
    // slot.
    if (count == capacity) {
        capacity *= 2;
        array.resize(capacity, nullptr);
    }
    array[count++] = item;
}
}  // namespace

bool AnalysisModel::addFE_Element(FE_Element* theFE) {
    // A zero capacity has to be refused here: store() doubles it, zero stays zero, and the write
    // would land outside the array. Rejecting null also means that entries below the count can be
    // dereferenced.
    if (theFE == nullptr || sizeEle == 0) return false;
    store(theFEs, sizeEle, numFE_Ele, theFE);
    theFE->setAnalysisModel(*this);
    return true;
}

bool AnalysisModel::addDOF_Group(DOF_Group* theDOF) {
    if (theDOF == nullptr || sizeDOF == 0) return false;
    store(theDOFs, sizeDOF, numDOF_Grp, theDOF);
    return true;
}

void AnalysisModel::releaseGraphs() {
    // The pointers are nulled after the delete because getDOFGraph() and getDOFGroupGraph() take
    // null as the sign to build a new graph, and the destructor deletes them again.
    delete myDOFGraph;
    myDOFGraph = nullptr;
    delete myGroupGraph;
    myGroupGraph = nullptr;
}

void AnalysisModel::clearAll() {
    releaseGraphs();
    // The arrays are filled with null, not shrunk, so their lengths still match the capacities
    // that store() relies on. The elements and groups are forgotten, not deleted, and the links to
    // the Domain and the results stay.
    std::fill(theFEs.begin(), theFEs.end(), nullptr);
    std::fill(theDOFs.begin(), theDOFs.end(), nullptr);
    numFE_Ele = 0;
    numDOF_Grp = 0;
    numEqn = 0;
    prescribed.clear();
    moved.clear();
    followers.clear();
    tiedDOFs.clear();
    imposed = nullptr;
}

DOF_Group* AnalysisModel::getDOF_GroupPtr(int tag) {
    // Quick path for groups stored at the index equal to their tag. Tag 0, or a tag that differs
    // from its position, falls through to the linear search, which returns the first match.
    if (tag > 0 && tag < numDOF_Grp && theDOFs[tag]->getTag() == tag) return theDOFs[tag];
    for (int i = 0; i < numDOF_Grp; ++i)
        if (theDOFs[i] != nullptr && theDOFs[i]->getTag() == tag) return theDOFs[i];
    return nullptr;
}

void AnalysisModel::setFE_IDs() {
    // The two callbacks test formsConcurrently() in opposite senses, so for a given element only
    // one of them calls setID().
    parallel::inOrder(
        numFE_Ele,
        [this](int i, int) {
            FE_Element* fe = theFEs[static_cast<std::size_t>(i)];
            if (fe->formsConcurrently()) fe->setID();
        },
        [this](int i, int) {
            FE_Element* fe = theFEs[static_cast<std::size_t>(i)];
            if (!fe->formsConcurrently()) fe->setID();
        },
        256);
}

// Describes the equations as one contiguous block per DOF group, plus the groups each block
// couples to. False means that the model does not fit this form; blocks may then be partly filled
// and must not be used.
bool AnalysisModel::equationBlocks(EquationBlocks& blocks) {
    blocks = EquationBlocks();
    const int nb = numDOF_Grp;
    std::vector<char> owned(numEqn > 0 ? numEqn : 0, 0);
    for (int b = 0; b < nb; ++b) {
        const DOF_Group* group = theDOFs[b];
        // Tags must equal positions because element tags are used below as direct indices into the
        // block arrays.
        if (group == nullptr || group->getTag() != b) return false;
        const ID& id = group->getID();
        for (int i = 0; i < id.size(); ++i) {
            const int e = id(i);
            if (e >= numEqn) return false;
            // The post-increment yields 0 the first time an equation is met and 1 the second, so
            // an equation claimed by two groups ends the attempt. Negative entries are not counted
            // as owned, yet they are still stored, which keeps positions aligned with the
            // elements' IDs.
            if (e >= 0 && owned[e]++ != 0) return false;
            blocks.equations.push_back(e);
        }
        // Closes block b: groups with 3 and 2 entries end at 3 and 5. The reads of blockStart[b]
        // and blockStart[b + 1] below count on a new EquationBlocks already holding the leading 0.
        blocks.blockStart.push_back(static_cast<int>(blocks.equations.size()));
    }
    // Equations without a group are left to the graph, which reports them.
    if (std::find(owned.begin(), owned.end(), 0) != owned.end()) return false;
    // The groups of each FE element, whose equations must be the element's.
    std::vector<int> feStart{0};
    std::vector<int> feGroups;
    FE_EleIter& fes = getFEs();
    while (FE_Element* fe = fes()) {
        const ID& tags = fe->getDOFtags();
        const ID& equations = fe->getID();
        int k = 0;
        for (int i = 0; i < tags.size(); ++i) {
            const int b = tags(i);
            if (b < 0 || b >= nb) return false;
            // The element's ID must be its groups' entries joined in tag order. If group 0 holds
            // {0, 1} and group 1 holds {2, -1}, an element with tags {1, 0} passes only with {2,
            // -1, 0, 1}. The size test after the loop catches an element with entries left over.
            for (int j = blocks.blockStart[b]; j < blocks.blockStart[b + 1]; ++j, ++k)
                if (k >= equations.size() || equations(k) != blocks.equations[j]) return false;
            feGroups.push_back(b);
        }
        if (k != equations.size()) return false;
        feStart.push_back(static_cast<int>(feGroups.size()));
    }
    // The elements of each group (each once), then its neighbours: the
    // groups of those elements, each once, in the order met.
    std::vector<int> memberStart(nb + 1, 0);
    // Counting one place further on lets the running sum turn counts into start offsets. Elements
    // {0, 1} and {1, 1} give counts of 1 and 3, hence starts 0, 1, 4.
    for (int b : feGroups) ++memberStart[b + 1];
    for (int b = 0; b < nb; ++b) memberStart[b + 1] += memberStart[b];
    std::vector<int> members(feGroups.size());
    // A separate end is kept per group because the counts include repeats, so a range may not be
    // filled completely.
    std::vector<int> memberEnd(memberStart.begin(), memberStart.end() - 1);
    const int numFE = static_cast<int>(feStart.size()) - 1;
    for (int k = 0; k < numFE; ++k)
        for (int i = feStart[k]; i < feStart[k + 1]; ++i) {
            const int b = feGroups[i];
            // Elements are visited in rising order, so a repeat of k can only be the last entry
            // written for this group. In the example above, group 1 gets elements 0 and 1, and its
            // third slot stays unused.
            if (memberEnd[b] > memberStart[b] && members[memberEnd[b] - 1] == k) continue;
            members[memberEnd[b]++] = k;
        }
    // stamp[h] holds the last group that listed h as a neighbour, which removes duplicates without
    // clearing an array per group. The start value -1 matches no group. A group in at least one
    // element lists itself too; one in no element gets an empty range.
    std::vector<int> stamp(nb, -1);
    blocks.neighbourStart.reserve(static_cast<std::size_t>(nb) + 1);
    for (int b = 0; b < nb; ++b) {
        for (int m = memberStart[b]; m < memberEnd[b]; ++m) {
            const int k = members[m];
            for (int i = feStart[k]; i < feStart[k + 1]; ++i)
                if (const int h = feGroups[i]; stamp[h] != b) {
                    stamp[h] = b;
                    blocks.neighbours.push_back(h);
                }
        }
        blocks.neighbourStart.push_back(static_cast<int>(blocks.neighbours.size()));
    }
    return true;
}

FE_EleIter& AnalysisModel::getFEs() {
    // One iterator is shared by all callers, so calling this during a traversal sends that
    // traversal back to the start. The same holds for getDOFs().
    theFEIter.reset();
    return theFEIter;
}

DOF_GrpIter& AnalysisModel::getDOFs() {
    theDOFIter.reset();
    return theDOFIter;
}

DOF_Graph& AnalysisModel::getDOFGraph() {
    // Adding elements or groups later does not replace a graph that already exists;
    // releaseGraphs() or clearAll() must come first.
    if (myDOFGraph == nullptr) myDOFGraph = new DOF_Graph(*this);
    return *myDOFGraph;
}

DOF_GroupGraph& AnalysisModel::getDOFGroupGraph() {
    if (myGroupGraph == nullptr) myGroupGraph = new DOF_GroupGraph(*this);
    return *myGroupGraph;
}

namespace {
template <class Op>
void forEachGroup(DOF_GrpIter& groups, Op op) {
    DOF_Group* g;
    while ((g = groups()) != nullptr) op(*g);
}
}  // namespace

void AnalysisModel::setResponse(const Vector& disp, const Vector& vel, const Vector& accel) {
    // A single work object is fetched before the loop and passed to the groups one after another.
    AssemblyWork& work = getAssemblyWork();
    forEachGroup(getDOFs(), [&](DOF_Group& g) {
        g.setNodeDisp(disp, work);
        g.setNodeVel(vel, work);
        g.setNodeAccel(accel, work);
    });
}

void AnalysisModel::setDisp(const Vector& disp) {
    AssemblyWork& work = getAssemblyWork();
    forEachGroup(getDOFs(), [&](DOF_Group& g) { g.setNodeDisp(disp, work); });
}
void AnalysisModel::setVel(const Vector& vel) {
    AssemblyWork& work = getAssemblyWork();
    forEachGroup(getDOFs(), [&](DOF_Group& g) { g.setNodeVel(vel, work); });
}
void AnalysisModel::setAccel(const Vector& accel) {
    AssemblyWork& work = getAssemblyWork();
    forEachGroup(getDOFs(), [&](DOF_Group& g) { g.setNodeAccel(accel, work); });
}
void AnalysisModel::incrDisp(const Vector& disp) {
    AssemblyWork& work = getAssemblyWork();
    forEachGroup(getDOFs(), [&](DOF_Group& g) { g.incrNodeDisp(disp, work); });
}
void AnalysisModel::incrVel(const Vector& vel) {
    AssemblyWork& work = getAssemblyWork();
    forEachGroup(getDOFs(), [&](DOF_Group& g) { g.incrNodeVel(vel, work); });
}
void AnalysisModel::incrAccel(const Vector& accel) {
    AssemblyWork& work = getAssemblyWork();
    forEachGroup(getDOFs(), [&](DOF_Group& g) { g.incrNodeAccel(accel, work); });
}
void AnalysisModel::setEigenvector(int mode, const Vector& eigenvector) {
    AssemblyWork& work = getAssemblyWork();
    forEachGroup(getDOFs(), [&](DOF_Group& g) { g.setEigenvector(mode, eigenvector, work); });
}

void AnalysisModel::setNumEigenvectors(int numModes) {
    if (myDomain == nullptr) return;
    // This goes through the Domain's nodes and not the DOF groups, so nodes without a group in
    // this model are reached as well.
    NodeIter& nodes = myDomain->getNodes();
    Node* node;
    while ((node = nodes()) != nullptr) node->setNumEigenvectors(numModes);
}

int AnalysisModel::setEigenvalues(const Vector& eigenvalues) {
    // A missing Domain gives -1 without a message, while a missing result output counts as
    // success.
    if (myDomain == nullptr) return -1;
    return results != nullptr ? results->setEigenvalues(eigenvalues) : 0;
}

void AnalysisModel::addPrescribedDOF(Node* node, int dof, SP_Constraint* constraint) {
    prescribed.push_back({node, dof, constraint});
}

void AnalysisModel::applyLoadDomain(double newTime) {
    if (myDomain == nullptr) {
        std::cerr << "WARNING: AnalysisModel::applyLoadDomain. No Domain linked.\n";
        return;
    }
    myDomain->applyLoad(newTime);
    // The elements see the prescribed values before the unbalance is formed.
    if (writePrescribed()) myDomain->update();
}

// Same as applyLoadDomain() but without the Domain update, so the elements are not brought up to
// date with the values written here until the caller updates them.
void AnalysisModel::applyLoadKeepingElements(double newTime) {
    if (myDomain == nullptr) {
        std::cerr << "WARNING: AnalysisModel::applyLoadDomain. No Domain linked.\n";
        return;
    }
    myDomain->applyLoad(newTime);
    writePrescribed();
}

void AnalysisModel::addMovedDOF(Node* node, int dof) { moved.emplace_back(node, dof); }

// Covers DOFs added by addPrescribedDOF() and addMovedDOF() only. Followers are left out, so a DOF
// that is merely tied cannot serve as a carrier.
bool AnalysisModel::isDriven(const Node* node, int dof) const {
    for (const Prescribed& p : prescribed)
        if (p.node == node && p.dof == dof) return true;
    for (const auto& [n, d] : moved)
        if (n == node && d == dof) return true;
    return false;
}

bool AnalysisModel::follow(Node* tied, int dof, Node* carrier, int carrierDof) {
    if (tied == carrier && dof == carrierDof) return false;
    if (!isDriven(carrier, carrierDof)) return false;
    for (const Follower& f : followers)
        if (f.node == tied && f.dof == dof) return true;  // numbered before
    // The offset is fixed at the moment of tying and keeps the gap between the two DOFs. With
    // displacements 0.5 and 0.3 it is 0.2, so a carrier later moved to 1.0 puts the tied DOF at
    // 1.2. A repeated tie keeps its first carrier and offset.
    followers.push_back({tied, dof, carrier, carrierDof, tied->getDisp()(dof) - carrier->getDisp()(carrierDof)});
    return true;
}

bool AnalysisModel::writePrescribed() {
    // The constraints hold their values at the time just applied.
    for (const Prescribed& p : prescribed) p.node->setTrialDisp(p.constraint->getValue(), p.dof);
    if (imposed != nullptr) imposed->impose();
    // The tied DOFs take what their carriers were just given.
    for (const Follower& f : followers) {
        f.node->setTrialDisp(f.carrier->getTrialDisp()(f.carrierDof) + f.offset, f.dof);
        // The setter takes the whole vector, so the node's present values are fetched first and
        // only the tied component is replaced. No offset is added to velocity or acceleration,
        // because a constant gap has no rate.
        followScratch = f.node->getTrialVel();
        followScratch(f.dof) = f.carrier->getTrialVel()(f.carrierDof);
        f.node->setTrialVel(followScratch);
        followScratch = f.node->getTrialAccel();
        followScratch(f.dof) = f.carrier->getTrialAccel()(f.carrierDof);
        f.node->setTrialAccel(followScratch);
    }
    // A motion wrote its node when the loads were applied: the elements see
    // it too, so that the unbalance of a static step's first iteration holds
    // the forces the driven DOFs' increment makes on the free ones (its
    // solve is the predictor of the whole model, not of the driven nodes
    // alone).
    return !prescribed.empty() || !moved.empty() || !followers.empty() || imposed != nullptr;
}

int AnalysisModel::updateDomain() {
    if (myDomain == nullptr) {
        std::cerr << "WARNING: AnalysisModel::updateDomain. No Domain linked.\n";
        return -1;
    }
    return myDomain->update();
}

int AnalysisModel::updateDomain(double newTime, double dT) {
    if (myDomain == nullptr) {
        std::cerr << "WARNING: AnalysisModel::updateDomain. No Domain linked.\n";
        return -1;
    }
    // With nothing to write between loading and updating, the Domain does both in one call.
    // Otherwise the call is split, so that the values go in after the load and before the elements
    // update. Moved DOFs alone do not force the split, since their motion is written by the load
    // itself.
    if (prescribed.empty() && followers.empty() && imposed == nullptr) return myDomain->update(newTime, dT);
    myDomain->applyLoad(newTime);
    writePrescribed();
    return myDomain->update();
}

int AnalysisModel::newStepDomain(double dT) {
    if (myDomain == nullptr) {
        std::cerr << "WARNING: AnalysisModel::newStep. No Domain linked.\n";
        return -1;
    }
    return myDomain->newStep(dT);
}

namespace {
// A forwarded result: 0 when the domain's is 0 or more, else the warning and -2.
int checked(int result, const char* warning) {
    if (result >= 0) return 0;
    std::cerr << warning;
    return -2;
}
}  // namespace

int AnalysisModel::commitDomain() {
    if (myDomain == nullptr) {
        std::cerr << "WARNING: AnalysisModel::commitDomain. No Domain linked.\n";
        return -1;
    }
    // Callers can tell the failures apart: -1 is a missing Domain, -2 a failed commit.
    // updateDomain() and newStepDomain() instead pass the Domain's own result through unchanged.
    return checked(myDomain->commit(), "WARNING: AnalysisModel::commitDomain - Domain::commit() failed\n");
}

int AnalysisModel::Output_Domain_Iteration(int iteration) {
    if (myDomain == nullptr) {
        std::cerr << "WARNING: AnalysisModel::Output_Domain_Iteration. No Domain linked.\n";
        return -1;
    }
    // Running without a result output is not an error, but the Domain is tested first, so a
    // missing one still gives -1.
    if (results == nullptr) return 0;
    return checked(results->output_iteration(iteration),
                   "WARNING: the iteration's results could not be written to the result file (the line above says why).\n");
}

int AnalysisModel::Output_Domain_Step() {
    if (myDomain == nullptr) {
        std::cerr << "WARNING: AnalysisModel::Output_Domain_Step. No Domain linked.\n";
        return -1;
    }
    if (results == nullptr) return 0;
    return checked(results->output_step(), "WARNING: the step's results could not be written to the result file (the line above says why).\n");
}

int AnalysisModel::formElementsSharedPerNode() {
    if (myDomain == nullptr) {
        std::cerr << "WARNING: AnalysisModel::formElementsSharedPerNode. No Domain linked.\n";
        return -1;
    }
    return checked(myDomain->formElementsSharedPerNode(),
                   "WARNING: AnalysisModel::formElementsSharedPerNode - Domain::formElementsSharedPerNode() failed\n");
}

int AnalysisModel::revertDomainToLastCommit() {
    if (myDomain == nullptr) {
        std::cerr << "WARNING: AnalysisModel::revertDomainToLastCommit." << " No Domain linked.\n";
        return -1;
    }
    return checked(myDomain->revertToLastCommit(),
                   "WARNING: AnalysisModel::revertDomainToLastCommit. Domain::revertToLastCommit() failed.\n");
}

double AnalysisModel::getCurrentDomainTime() {
    if (myDomain == nullptr) {
        std::cerr << "WARNING: AnalysisModel::getCurrentDomainTime." << " No Domain linked.\n";
        // The fallback of 0.0 cannot be told from a real time of zero except by the warning.
        return 0.0;
    }
    return myDomain->getCurrentTime();
}

void AnalysisModel::setCurrentDomainTime(double newTime) {
    if (myDomain == nullptr) {
        std::cerr << "WARNING: AnalysisModel::setCurrentDomainTime. No Domain linked.\n";
        return;
    }
    myDomain->setCurrentTime(newTime);
}

void AnalysisModel::setDampingFactors() {
    if (myDomain == nullptr) std::cerr << "WARNING: AnalysisModel::setDampingFactors. No Domain linked.\n";
}

int AnalysisModel::eigenAnalysis(int numModes) {
    if (myDomain == nullptr) {
        std::cerr << "WARNING: AnalysisModel::eigenAnalysis. No Domain linked.\n";
        return -1;
    }
    return myDomain->eigenAnalysis(numModes);
}

int AnalysisModel::newForwardStepDomain(const Vector& data, double dT, int step) {
    if (myDomain == nullptr) {
        std::cerr << "WARNING: AnalysisModel::newForwardStepDomain. No Domain linked.\n";
        return -1;
    }
    return myDomain->newForwardStep(data, dT, step);
}

int AnalysisModel::newAdjointStepDomain(const Vector& data, double dT, int step) {
    if (myDomain == nullptr) {
        std::cerr << "WARNING: AnalysisModel::newAdjointStepDomain. No Domain linked.\n";
        return -1;
    }
    return myDomain->newAdjointStep(data, dT, step);
}

int AnalysisModel::setTargetNodeDOFDomain(const Vector& nodes, const Vector& dofs) {
    if (myDomain == nullptr) {
        std::cerr << "WARNING: AnalysisModel::setTargetNodeDOFDomain. No Domain linked.\n";
        return -1;
    }
    return myDomain->setTargetNodeDOF(nodes, dofs);
}

int AnalysisModel::setDRMNodeDomain(const Vector& nodes) {
    if (myDomain == nullptr) {
        std::cerr << "WARNING: AnalysisModel::setDRMNodeDomain. No Domain linked.\n";
        return -1;
    }
    return myDomain->setDRMNode(nodes);
}

int AnalysisModel::getMaxDOFtag() {
    // Starting from 0 means that a model with no groups, or with only negative entries, also
    // returns 0. The result is the highest equation number and not a count: entries {0, 1, 4, -1}
    // give 4.
    int maxTag = 0;
    forEachGroup(getDOFs(), [&](DOF_Group& g) {
        const ID& id = g.getID();
        for (int i = 0; i < id.size(); ++i)
            if (id(i) > maxTag) maxTag = id(i);
    });
    return maxTag;
}
