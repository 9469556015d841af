// The Domain's clock, load application, update, commit and revert, the change
// stamp, damping assignment and support reactions.
#include <algorithm>
#include <iostream>
#include <set>

#include "domain/Damping.h"
#include "domain/Domain.h"
#include "domain/Element.h"
#include "domain/LoadPattern.h"
#include "domain/MP_Constraint.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"
#include "domain/TiedDofs.h"
#include "numerics/Parallel.h"
#include "numerics/StepTimers.h"

namespace {

// The sum of op(element) over the elements, each once: those that run
// concurrently on the program's threads, the others one at a time, in the
// elements' order between them (parallel::inOrder); the console shows what a
// loop on one thread would show. A loop without an element that runs
// concurrently stays on the calling thread.
template <class Op>
int eachElement(const std::vector<Element*>& elements, Op op) {
    const int n = static_cast<int>(elements.size());
    std::vector<char> concurrent(elements.size());
    bool any = false;
    for (int i = 0; i < n; ++i) any |= (concurrent[static_cast<std::size_t>(i)] = elements[i]->runsConcurrently());
    std::vector<int> sums(static_cast<std::size_t>(any ? parallel::threads() : 1), 0);
    if (!any) {
        for (Element* element : elements) sums[0] += op(*element);
        return sums[0];
    }
    // A quarter of a thread's share a chunk: each chunk's turn is a point
    // where the threads wait for each other.
    const int threads = parallel::threads();
    const int chunk = std::max(parallel::defaultChunk, (n + 4 * threads - 1) / (4 * threads));
    parallel::inOrder(
        n,
        [&](int i, int thread) {
            if (concurrent[static_cast<std::size_t>(i)]) sums[static_cast<std::size_t>(thread)] += op(*elements[i]);
        },
        [&](int i, int thread) {
            if (!concurrent[static_cast<std::size_t>(i)]) sums[static_cast<std::size_t>(thread)] += op(*elements[i]);
        },
        chunk);
    int sum = 0;
    for (int s : sums) sum += s;
    return sum;
}

}  // namespace

void Domain::setCurrentTime(double time) {
    currentTime = time;
    dT = currentTime - committedTime;
}

void Domain::setCommittedTime(double time) {
    committedTime = time;
    dT = currentTime - committedTime;
}

void Domain::applyLoad(double time) {
    applyLoadOf(time, [](LoadPattern&) { return true; });
}

void Domain::applyLoadOf(double time, const std::function<bool(LoadPattern&)>& applies) {
    setCurrentTime(time);

    NodeIter& nodes = getNodes();
    while (Node* node = nodes()) node->zeroUnbalancedLoad();
    ElementIter& elements = getElements();
    while (Element* element = elements())
        if (!element->isSubdomain()) element->zeroLoad();

    LoadPatternIter& held = getLoadPatterns();
    while (LoadPattern* pattern = held())
        if (applies(*pattern)) pattern->stopHeldMotions();
    patternsInLoads.clear();
    LoadPatternIter& patterns = getLoadPatterns();
    while (LoadPattern* pattern = patterns())
        if (applies(*pattern)) {
            pattern->applyLoad(currentTime);
            patternsInLoads.push_back(pattern->getTag());
        }
    MP_ConstraintIter& mps = getMPs();
    while (MP_Constraint* mp = mps()) mp->applyConstraint(currentTime);
    SP_ConstraintIter& sps = getSPs();
    while (SP_Constraint* sp = sps()) sp->applyConstraint(currentTime);
}

void Domain::setLoadConstant() {
    LoadPatternIter& patterns = getLoadPatterns();
    while (LoadPattern* pattern = patterns()) pattern->setLoadConstant();
}

int Domain::initialize() {
    ElementIter& elements = getElements();
    while (Element* element = elements()) element->getInitialStiff();
    return 0;
}

int Domain::update(double time, double) {
    applyLoad(time);
    return update();
}

int Domain::update() {
    ops_TheActiveDomain = this;
    ops_Dt = dT;
    // Every element is updated, also after a failure; the caller sees the sum
    // (and says what failed: the algorithm names its iteration).
    step_timers::Scope timer("Constitutive_Integration");
    return eachElement(elementsInOrder(), [](Element& element) { return element.update(); });
}

int Domain::commitNodes() {
    formNodalExternalForces();
    int failures = 0;
    NodeIter& nodes = getNodes();
    while (Node* node = nodes())
        if (node->commitState() != 0) ++failures;
    return failures;
}

std::vector<std::pair<int, int>> Domain::formNodalExternalForces() {
    NodeIter& nodes = getNodes();
    while (Node* node = nodes()) node->clearExternalForceShare();
    ElementIter& elements = getElements();
    while (Element* element = elements())
        if (!element->isSubdomain()) element->addAppliedLoadsToNodes();
    std::vector<std::pair<int, int>> driven;
    SP_ConstraintIter& sps = getDomainAndLoadPatternSPs();
    while (SP_Constraint* sp = sps())
        if (sp->movesItsDOF()) driven.emplace_back(sp->getNodeTag(), sp->getDOF_Number());
    if (driven.empty()) return driven;
    // The support's force at a driven DOF is its reaction with the inertia
    // (the force that drives it, less the loads the node and its elements
    // put there): with them it is the whole external force there. The
    // reactions the model last formed (of an output, for a load formed from
    // them, for a restart file) are kept as they were, vectors and DOFs:
    // their values are set aside in one scratch and copied back into the
    // same vectors, so a node keeps its vector and none is made for it at
    // each step; a vector the sweep made at a node that held none goes.
    std::vector<double> keptValues;
    std::vector<char> hadReaction;
    hadReaction.reserve(static_cast<std::size_t>(getNumNodes()));
    {
        std::size_t size = 0;
        NodeIter& counting = getNodes();
        while (Node* node = counting())
            if (const Vector* r = node->peekReaction()) size += static_cast<std::size_t>(r->size());
        keptValues.reserve(size);
    }
    NodeIter& holding = getNodes();
    while (Node* node = holding()) {
        const Vector* r = node->peekReaction();
        hadReaction.push_back(r != nullptr ? 1 : 0);
        if (r != nullptr)
            for (int k = 0; k < r->size(); ++k) keptValues.push_back((*r)(k));
    }
    std::vector<std::pair<int, int>> keptDofs = reactionDofs;
    calculateNodalReactions(1);
    std::vector<std::pair<int, int>> drivenDofs = driven;
    std::sort(drivenDofs.begin(), drivenDofs.end());
    for (const auto& [tag, dof] : reactionDofs) {
        if (!std::binary_search(drivenDofs.begin(), drivenDofs.end(), std::pair<int, int>{tag, dof})) continue;
        Node* node = getNode(tag);
        if (node == nullptr || dof >= node->getNumberDOF()) continue;
        node->externalForceShare()(dof) += node->getReaction()(dof);
    }
    reactionDofs = std::move(keptDofs);
    std::size_t i = 0;
    std::size_t at = 0;
    NodeIter& giving = getNodes();
    while (Node* node = giving()) {
        if (hadReaction[i++] == 0) {
            if (node->peekReaction() != nullptr) node->exchangeReaction(nullptr);
            continue;
        }
        Vector& r = const_cast<Vector&>(node->getReaction());
        for (int k = 0; k < r.size(); ++k) r(k) = keptValues[at++];
    }
    return driven;
}

void Domain::takeExternalForcesOfStart() {
    NodeIter& nodes = getNodes();
    while (Node* node = nodes()) node->clearExternalForceShare();
    ElementIter& elements = getElements();
    while (Element* element = elements())
        if (!element->isSubdomain()) element->addStateForcesToNodes();
    NodeIter& taking = getNodes();
    while (Node* node = taking()) node->takeShareAsCommittedForce();
    // The shares the next commit counts from are its loads'.
    formNodalExternalForces();
}

int Domain::commit() {
    committedTime = currentTime;
    step_timers::start("Domain_Node_Commit_and_output");
    int failures = commitNodes();
    step_timers::stop("Domain_Node_Commit_and_output");
    step_timers::start("Domain_Element_Commit_and_output");
    failures += eachElement(elementsInOrder(), [](Element& element) { return element.commitState() != 0 ? 1 : 0; });
    step_timers::stop("Domain_Element_Commit_and_output");
    if (failures != 0) {
        std::cerr << "Domain::commit - " << failures << " node(s) or element(s) failed to commit\n";
        return -1;
    }
    for (auto& watch : commitWatches)
        if (watch)
            watch(*this);
    return 0;
}

int Domain::revertToLastCommit() {
    NodeIter& nodes = getNodes();
    while (Node* node = nodes()) node->revertToLastCommit();
    ElementIter& elements = getElements();
    while (Element* element = elements()) element->revertToLastCommit();
    currentTime = committedTime;
    dT = 0.0;
    return 0;
}

// Every node and element back at its start state, and the stiffness a
// damping on the last committed one uses with them: nothing of a run before
// carries into the next.
int Domain::revertToStart() {
    NodeIter& nodes = getNodes();
    while (Node* node = nodes()) node->revertToStart();
    ElementIter& elements = getElements();
    while (Element* element = elements()) {
        element->revertToStart();
        element->dampingStiffnessToStart();
        element->forgetActivationDisplacements();
    }
    return 0;
}

int Domain::zeroDisplacements() {
    NodeIter& nodes = getNodes();
    while (Node* node = nodes()) node->zeroDisplacements();
    return 0;
}

int Domain::hasDomainChanged() {
    if (domainChangedFlag) {
        domainChangedFlag = false;
        ++changeStamp;
        elementGraphBuilt = false;
        nodeGraphBuilt = false;
    }
    return changeStamp;
}

void Domain::setIntegrationMethodSetters(IntegrationMethodSetter forLT, IntegrationMethodSetter forST) {
    integrationSetterLT = forLT;
    integrationSetterST = forST;
}

void Domain::setIntegrationMethodSetterLT(IntegrationMethodSetter forLT) { integrationSetterLT = forLT; }
void Domain::setIntegrationMethodSetterST(IntegrationMethodSetter forST) { integrationSetterST = forST; }

int Domain::setConstitutiveIntegrationMethod(int method, double f_relative_tol,
                                             double stress_relative_tol, int n_max_iterations,
                                             double allowed_subincrement, int line_search_max_iter,
                                             double line_search_beta, double line_search_eta) {
    // Both families are always given the settings. A family that is not part
    // of this program (no setter registered) has no materials to refuse them.
    const bool okLT = integrationSetterLT == nullptr ||
                      integrationSetterLT(method, f_relative_tol, stress_relative_tol, n_max_iterations,
                                          allowed_subincrement, line_search_max_iter, line_search_beta,
                                          line_search_eta);
    if (!okLT)
        std::cerr << "define_NDMaterialLT_constitutive_integration_algorithm() - Error. Constitutive "
                     "algorithm not available.\n";
    const bool okST = integrationSetterST == nullptr ||
                      integrationSetterST(method, f_relative_tol, stress_relative_tol, n_max_iterations,
                                          allowed_subincrement, line_search_max_iter, line_search_beta,
                                          line_search_eta);
    if (!okST)
        std::cerr << "define_NDMaterialST_constitutive_integration_algorithm() - Error. Constitutive "
                     "algorithm not available.\n";
    if (okLT && okST) {
        integrationValues = IntegrationValues{method, f_relative_tol, stress_relative_tol, n_max_iterations,
                                              allowed_subincrement, line_search_max_iter, line_search_beta,
                                              line_search_eta};
        integrationValuesRestored = false;
    }
    return okLT && okST ? 0 : -1;
}

int Domain::setDampingFactorsforNode(int nodeTag, int dampingTag) {
    Node* node = getNode(nodeTag);
    if (node == nullptr) {
        std::cerr << "Error: (Domain::setDampingFactorsforNode): Can not get node " << nodeTag
                  << " from domain!" << std::endl;
        return -1;
    }
    Damping* damping = getDamping(dampingTag);
    if (damping == nullptr) {
        std::cerr << "Error: (Domain::setDampingFactorsforNode): Can not get damping " << dampingTag
                  << " from domain!" << std::endl;
        return -1;
    }
    return node->setDampingFactor(damping->return_a0());
}

int Domain::setDampingFactorsforElement(int elementTag, int dampingTag) {
    Element* element = getElement(elementTag);
    if (element == nullptr) {
        std::cerr << "Error: (Domain::setDampingFactorsforElement): Can not get element " << elementTag
                  << " from domain!" << std::endl;
        return -1;
    }
    Damping* damping = getDamping(dampingTag);
    if (damping == nullptr) {
        std::cerr << "Error: (Domain::setDampingFactorsforElement): Can not get damping " << dampingTag
                  << " from domain!" << std::endl;
        return -1;
    }
    const std::string dampingType = damping->return_dampingtype();
    const double a0 = damping->return_a0();
    const double a1 = damping->return_a1();
    const double a2 = damping->return_a2();
    const double a3 = damping->return_a3();
    return element->setDampingFactors(a0, a1, a2, a3, damping->return_stiffnesstype(), dampingType);
}

int Domain::formElementsSharedPerNode() {
    NodeIter& nodes = getNodes();
    while (Node* node = nodes()) node->resetElementsShared();
    ElementIter& elements = getElements();
    while (Element* element = elements()) {
        const ID& nodeTags = element->getExternalNodes();
        for (int i = 0; i < nodeTags.size(); ++i) {
            // A node removed after its element was added is passed over.
            if (Node* node = getNode(nodeTags(i))) node->appendElementsShared(element->getTag());
        }
    }
    elementsSharedCurrent = true;
    return 0;
}

int Domain::calculateNodalReactions(int flag) {
    // Every DOF a constraint holds: the supports and single point
    // constraints, and the DOFs the imposed motions of the load patterns
    // drive, whose reaction is the force that drives them.
    // Sorted lists without repeats in place of node-based sets: this runs at
    // every step of a run with driven supports and at every output, and a
    // set made one allocation per held DOF each time.
    std::vector<int> fixedNodes;
    std::vector<TiedDofs::Dof> supported;
    SP_ConstraintIter& sps = getDomainAndLoadPatternSPs();
    while (SP_Constraint* sp = sps()) {
        fixedNodes.push_back(sp->getNodeTag());
        supported.push_back({sp->getNodeTag(), sp->getDOF_Number()});
    }
    const auto sortUnique = [](auto& list) {
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    };
    sortUnique(supported);
    const auto isSupported = [&](const TiedDofs::Dof& d) {
        return std::binary_search(supported.begin(), supported.end(), d);
    };

    // A support holds every DOF that equal-DOF ties join to its DOF, so the
    // forces on those DOFs reach it through the ties: their nodes' reactions
    // are formed too and handed to the support below.
    struct Handed {
        TiedDofs::Dof from;
        TiedDofs::Dof to;
    };
    std::vector<Handed> handed;
    if (getNumMPs() > 0) {
        const TiedDofs tied(*this);
        for (const std::vector<TiedDofs::Dof>& set : tied.sets()) {
            const auto support = std::ranges::find_if(set, isSupported);
            if (support == set.end()) continue;
            for (const TiedDofs::Dof& d : set)
                if (!isSupported(d)) {
                    handed.push_back({d, *support});
                    fixedNodes.push_back(d.node);
                }
        }
    }
    sortUnique(fixedNodes);

    std::vector<Node*> heldNodes;
    std::vector<int> heldTags;  // ascending
    for (int nodeTag : fixedNodes) {
        Node* node = getNode(nodeTag);
        if (node == nullptr) continue;  // a constraint on a node that is gone
        heldNodes.push_back(node);
        heldTags.push_back(nodeTag);
    }
    // The elements at the held nodes, in ascending tags: found by one pass
    // over the elements and kept while neither the elements nor the held
    // nodes change (the lists of elements per node, made for it before,
    // held a node's extras at every node of a model held everywhere).
    if (reactionElementsAt != elementChanges || heldTags != reactionHeldTags) {
        reactionElementTags.clear();
        ElementIter& elements = getElements();
        while (Element* element = elements()) {
            const ID& nodeTags = element->getExternalNodes();
            for (int i = 0; i < nodeTags.size(); ++i)
                if (std::binary_search(heldTags.begin(), heldTags.end(), nodeTags(i))) {
                    reactionElementTags.push_back(element->getTag());
                    break;
                }
        }
        std::sort(reactionElementTags.begin(), reactionElementTags.end());
        reactionHeldTags.swap(heldTags);
        reactionElementsAt = elementChanges;
    }
    std::vector<Element*> connectedElements;
    for (int elementTag : reactionElementTags)
        if (Element* element = getElement(elementTag)) connectedElements.push_back(element);
    // The static part holds the loads, not the inertia: the ground's
    // acceleration acts on the masses as the load -M R a_g, which the held
    // nodes and their elements hold among their loads; it is taken out for
    // the sweep and given back after it (an imposed motion's reaction is the
    // force that drives it, with the inertia its DOF drives).
    const auto groundInertia = [&](double factor) {
        if (flag != 0) return;
        for (int tag : patternsInLoads)
            if (LoadPattern* pattern = getLoadPattern(tag))
                pattern->addGroundInertiaLoad(factor, heldNodes, connectedElements);
    };
    groundInertia(-1.0);
    for (Node* node : heldNodes) node->resetReactionForce(flag);
    // After a transient run the static part takes the elements' damping that
    // acts between their nodes, a force through them as their stiffness is.
    const bool moved = analysisType == 2 || analysisType == 5;
    const int elementFlag = flag == 0 && moved ? 3 : flag;
    for (Element* element : connectedElements) element->addResistingForceToNodalReaction(elementFlag);
    groundInertia(1.0);
    // The first supported DOF of each set (in node, then DOF order) takes
    // what its tied DOFs carry; the tied DOFs keep none.
    for (const Handed& h : handed) {
        Node* from = getNode(h.from.node);
        Node* to = getNode(h.to.node);
        if (from == nullptr || to == nullptr) continue;
        Vector& fromReaction = const_cast<Vector&>(from->getReaction());
        Vector& toReaction = const_cast<Vector&>(to->getReaction());
        if (h.from.dof >= fromReaction.size() || h.to.dof >= toReaction.size()) continue;
        toReaction[h.to.dof] += fromReaction[h.from.dof];
        fromReaction[h.from.dof] = 0.0;
    }
    reactionDofs.clear();
    for (const TiedDofs::Dof& d : supported)
        if (getNode(d.node) != nullptr) reactionDofs.emplace_back(d.node, d.dof);
    return 0;
}

int Domain::removeStrainFromElement(int elementTag) {
    Element* element = getElement(elementTag);
    if (element == nullptr) {
        std::cerr << "Domain::removeStrainFromElement - element tag = " << elementTag << " not found!\n";
        return -1;
    }
    element->zeroStrain();
    return 0;
}

int Domain::removeDisplacementFromNode(int nodeTag) {
    Node* node = getNode(nodeTag);
    if (node == nullptr) {
        std::cerr << "Domain::removeDisplacementFromNode - node tag = " << nodeTag << " not found!\n";
        return -1;
    }
    // The elements on the node keep their deformation: what they count from
    // moves with the node's displacement.
    const Vector removed = node->getDisp();
    node->zeroDisplacements();
    if (!elementsSharedCurrent) formElementsSharedPerNode();
    for (int tag : node->getElementsShared())
        if (Element* element = getElement(tag)) element->nodeDisplacementRemoved(nodeTag, removed, *this);
    // The analysis maps the node anew from where it stands now: a tie joins
    // its DOFs at the offset they stand apart by.
    domainChangedFlag = true;
    return 0;
}
