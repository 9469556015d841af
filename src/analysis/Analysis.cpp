#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "analysis/AnalysisModel.h"
#include "analysis/BFGS.h"
#include "analysis/ConstraintHandler.h"
#include "analysis/ConvergenceTest.h"
#include "analysis/ConvergenceTests.h"
#include "analysis/DOF_Graph.h"
#include "analysis/DOF_Group.h"
#include "analysis/DOF_Numberer.h"
#include "analysis/DriverSupport.h"
#include "analysis/EquiSolnAlgo.h"
#include "analysis/ForceScales.h"
#include "analysis/IncrementalIntegrator.h"
#include "analysis/KeptPrecision.h"
#include "analysis/NewtonLineSearch.h"
#include "analysis/StaticAnalysis.h"
#include "domain/TiedDofs.h"
#include "domain/ContactWatch.h"
#include "domain/Domain.h"
#include "domain/DomainIterators.h"
#include "domain/Element.h"
#include "domain/DofNames.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"
#include "domain/StepRefusal.h"
#include "output/ResultOutput.h"
#include "numerics/FreshArrays.h"
#include "numerics/LinearSOE.h"
#include "numerics/LinearSOESolver.h"
#include "numerics/SparsePattern.h"
#include "numerics/StepTimers.h"
#include "numerics/Vector.h"

namespace {

const char* const bar = " ********************************************************************* \n";

}  // namespace

int Analysis::rebuildDOFMapping(const char* driver, ConstraintHandler& handler, DOF_Numberer& numberer,
                                AnalysisModel& model, LinearSOE& soe, IncrementalIntegrator& integrator,
                                EquiSolnAlgo& algorithm, bool sizeSystem) {
    auto fail = [driver](const char* operation, const char* what, int code) {
        std::cerr << driver << "::" << operation << "() - " << what;
        return code;
    };
    // The model's objects are made once its DOFs are numbered: the heap's
    // growth is no longer backed ahead of its use from then on (the sizing
    // takes its arrays straight from the system, and the helper's looks at
    // the heap would only stand in the way of its threads' page faults).
    struct EndHeapWarming {
        ~EndHeapWarming() { stopHeapWarming(); }
    };
    domainStamp = theDomain->hasDomainChanged();
    systemUnsized = !sizeSystem;
    if (sizeSystem && !systemSuits(driver, handler, soe)) return -1;
    {
        const EndHeapWarming endHeapWarming;
        step_timers::Scope timer("DOF_Numbering");
        model.clearAll();
        handler.clearAll();
        // Element mass added on moving nodes joins their motion keeping its
        // momentum, before the ties of the handler join theirs.
        TiedDofs::joinAddedMasses(*theDomain, theDomain->takeElementsAddedInMotion());
        if (handler.handle(nullptr) < 0) return fail("handle", "ConstraintHandler::handle() failed", -1);
        if (numberer.numberDOF(-1) < 0) return fail("handle", "DOF_Numberer::numberDOF() failed", -2);
        if (handler.doneNumberingDOF() < 0)
            return fail("handle", "ConstraintHandler::doneNumberingDOF() failed", -2);
    }
    if (!sizeSystem) return 0;
    const auto size = [&] {
        // A system that takes the couplings by blocks is spared the graph of
        // a vertex per equation where the blocks tell them all.
        if (soe.sizesFromBlocks()) {
            EquationBlocks blocks;
            if (model.equationBlocks(blocks)) return soe.setSize(model.getNumEqn(), blocks);
        }
        return soe.setSize(model.getDOFGraph());
    };
    if (step_timers::timed("SOE_Size", size) < 0)
        return fail("handle", "LinearSOE::setSize() failed", -3);
    if (integrator.domainChanged() < 0) return fail("setAlgorithm", "Integrator::domainChanged() failed", -4);
    if (algorithm.domainChanged() < 0) return fail("setAlgorithm", "Algorithm::domainChanged() failed", -5);
    return 0;
}

bool Analysis::systemSuits(const char* driver, const ConstraintHandler& handler, const LinearSOE& soe) {
    if (!handler.makesIndefiniteSystem() || soe.solvesIndefinite()) return true;
    std::cerr << driver << "::handle() - the constraints are enforced by Lagrange multipliers, which make the"
              << " system of equations indefinite, and the profile solver (ProfileSPD) factorises positive"
              << " definite systems only: use the sparse solver (UMFPack)\n";
    return false;
}

int Analysis::initializeIntegrator(const char* driver, IncrementalIntegrator& integrator) {
    if (integrator.initialize() < 0) {
        std::cerr << driver << "::initialize() - integrator initialize() failed\n";
        return -2;
    }
    integrator.commit();
    return 0;
}

bool Analysis::takeDomainChange() {
    const int stamp = theDomain->hasDomainChanged();
    if (stamp == domainStamp && !systemUnsized) return false;
    domainStamp = stamp;
    return true;
}

int Analysis::writeInitialState(IncrementalIntegrator& integrator) {
    ResultOutput* results = resultsOf(integrator);
    if (results == nullptr) return 0;
    if (!results->write_initial_conditions) {
        results->countStepsFromInitialColumn();
        return 0;
    }
    results->write_initial_conditions = false;
    std::cout << "\n \n Writing Initial Conditions and " << " ";
    results->writing_initial_state = true;
    const int res = integrator.output_step();
    results->writing_initial_state = false;
    return res;
}

Analysis::RunClock::RunClock(Analysis& analysis) : analysis(analysis) {
    if (analysis.runDepth++ == 0) {
        analysis.runStart = std::chrono::steady_clock::now();
        analysis.runStartCommittedTime = analysis.theDomain->getcommittedTime();
        step_refusal::clear();
    }
}

Analysis::RunClock::~RunClock() { --analysis.runDepth; }

std::string Analysis::progress(const std::string& reached) const {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - runStart).count();
    std::ostringstream text;
    if (!reached.empty()) text << reached << ", ";
    // Tenths of a second while they tell something, whole seconds after.
    if (seconds < 10)
        text << std::fixed << std::setprecision(1) << seconds << " s";
    else
        text << std::fixed << std::setprecision(0) << seconds << " s";
    return text.str();
}

std::string Analysis::quantityText(const char* before, double value, const char* after) {
    std::ostringstream text;
    text << before << std::setprecision(6) << value << after;
    return text.str();
}

namespace {

// The most DOFs that the elements on a node use at it (0 when no element
// uses the node).
int dofsUsedAt(Domain& domain, int nodeTag) {
    int used = 0;
    ElementIter& elements = domain.getElements();
    for (Element* element = elements(); element != nullptr; element = elements()) {
        const ID& nodes = element->getExternalNodes();
        const ID& dofs = element->getDofList();
        for (int a = 0; a < nodes.size(); ++a)
            if (nodes(a) == nodeTag) used = std::max(used, a < dofs.size() ? dofs(a) : 0);
    }
    return used;
}

// The elements at a node that stiffened its DOF `dof` (from 0) at the start
// and have no stiffness there now (a material cracked through, crushed or
// softened to nothing gives a zero tangent); empty when none stiffened it or
// one of them still does.
std::vector<int> spentElementsAt(Domain& domain, int nodeTag, int dof) {
    std::vector<int> spent;
    bool holding = false;
    ElementIter& elements = domain.getElements();
    for (Element* element = elements(); element != nullptr; element = elements()) {
        const ID& nodes = element->getExternalNodes();
        const ID& dofs = element->getDofList();
        int local = 0;
        for (int a = 0; a < nodes.size() && a < dofs.size(); local += dofs(a), ++a) {
            if (nodes(a) != nodeTag || dof >= dofs(a)) continue;
            const int k = local + dof;
            const double initial = element->getInitialStiff()(k, k);
            if (initial == 0.0) break;
            const double now = element->getTangentStiff()(k, k);
            if (std::fabs(now) <= 1e-9 * std::fabs(initial))
                spent.push_back(element->getTag());
            else
                holding = true;
            break;
        }
    }
    if (holding) spent.clear();
    return spent;
}

// A brick at a node whose DOFs there hold `dof` (from 0), and whose Gauss
// order is below the full order of its node count (2 for 8 nodes, 3 for
// more). Its tag, class, Gauss points a direction and nodes; tag 0 when
// there is none.
// - porous: a brick that carries the pore pressure (DOF 4), for a singular
//   pore pressure or fluid displacement: the lower rules leave pressure (and,
//   in a u-p-U brick, fluid) modes that nothing stiffens;
// - else a brick of 8 nodes or more, for a singular displacement, whether it
//   carries a pore pressure or not: its zero-energy (hourglass) modes of the
//   solid can make the mesh a mechanism (a 20-node brick at 2 x 2 x 2 points
//   in a mesh one element across, a 27-node brick at 2 x 2 x 2 or an 8-node
//   brick at one point in a mesh of any size).
struct ReducedRule {
    int tag = 0;
    std::string name;
    int order = 0;
    int nodes = 0;
    bool fluid = false;  // the brick has pore fluid displacements (u-p-U)
};

ReducedRule reducedRuleAt(Domain& domain, int nodeTag, int dof, bool porous) {
    ElementIter& elements = domain.getElements();
    for (Element* element = elements(); element != nullptr; element = elements()) {
        const ID& nodes = element->getExternalNodes();
        bool at = false;
        for (int a = 0; a < nodes.size() && !at; ++a) at = nodes(a) == nodeTag;
        if (!at || element->nodeDofName(dof) == nullptr) continue;
        const char* pressure = element->nodeDofName(3);
        if (porous && (pressure == nullptr || std::string(pressure) != "p")) continue;
        const int points = element->getGaussCoordinates().rowCount();
        const int order = static_cast<int>(std::lround(std::cbrt(static_cast<double>(points))));
        if (points < 1 || order * order * order != points) continue;
        const int count = element->getNumExternalNodes();
        if ((porous || count >= 8) && order < (count > 8 ? 3 : 2)) {
            const char* fluid = element->nodeDofName(4);
            elements.reset();
            return {element->getTag(), element->statementType(), order, count,
                    fluid != nullptr && fluid[0] == 'U'};
        }
    }
    return {};
}

// "Element 1 (8NodeBrick_up) at that node: CAUSE" for the first element at
// a node whose own constants may leave its pore-pressure rows singular; ""
// for none.
std::string pressureRowsCauseAt(Domain& domain, int nodeTag) {
    ElementIter& elements = domain.getElements();
    for (Element* element = elements(); element != nullptr; element = elements()) {
        const ID& nodes = element->getExternalNodes();
        bool at = false;
        for (int a = 0; a < nodes.size() && !at; ++a) at = nodes(a) == nodeTag;
        if (!at) continue;
        const std::string cause = element->pressureRowsSingularCause();
        if (cause.empty()) continue;
        elements.reset();
        return "Element " + std::to_string(element->getTag()) + " (" + element->statementType() +
               ") at that node: " + cause;
    }
    return {};
}

// The name that the elements at a node give its DOF `dof` (from 0), or
// null when none names it.
const char* dofNameAt(Domain& domain, int nodeTag, int dof) {
    ElementIter& elements = domain.getElements();
    for (Element* element = elements(); element != nullptr; element = elements()) {
        const ID& nodes = element->getExternalNodes();
        for (int a = 0; a < nodes.size(); ++a)
            if (nodes(a) == nodeTag)
                if (const char* name = element->nodeDofName(dof)) {
                    elements.reset();
                    return name;
                }
    }
    return nullptr;
}

// Whether a support holds a DOF that the elements at its node name `name`.
bool someSupportHolds(Domain& domain, const std::string& name) {
    SP_ConstraintIter& supports = domain.getDomainAndLoadPatternSPs();
    while (SP_Constraint* support = supports()) {
        const char* held = dofNameAt(domain, support->getNodeTag(), support->getDOF_Number());
        if (held != nullptr && name == held) {
            supports.reset();
            return true;
        }
    }
    return false;
}

// Whether the element has node `nodeTag` among its nodes.
bool hasNode(Element& element, int nodeTag) {
    const ID& nodes = element.getExternalNodes();
    for (int a = 0; a < nodes.size(); ++a)
        if (nodes(a) == nodeTag) return true;
    return false;
}

// The node that shares an element with node `nodeTag` and whose DOF without
// equation (a support's value, an imposed motion) the step being solved
// has moved the most since the last commit: its tag (0 for none), the DOF
// (from 0) and the increment.
struct DrivenNeighbour {
    int node = 0;
    int dof = 0;
    double increment = 0.0;
};

DrivenNeighbour drivenNeighbourOf(Domain& domain, int nodeTag) {
    DrivenNeighbour found;
    ElementIter& elements = domain.getElements();
    for (Element* element = elements(); element != nullptr; element = elements()) {
        if (!hasNode(*element, nodeTag)) continue;
        const ID& nodes = element->getExternalNodes();
        for (int a = 0; a < nodes.size(); ++a) {
            Node* other = nodes(a) == nodeTag ? nullptr : domain.getNode(nodes(a));
            const DOF_Group* group = other != nullptr ? other->getDOF_GroupPtr() : nullptr;
            if (group == nullptr) continue;
            const ID& id = group->getID();
            const Vector& trial = other->getTrialDisp();
            const Vector& committed = other->getDisp();
            for (int d = 0; d < id.size() && d < trial.size() && d < committed.size(); ++d) {
                const double moved = trial(d) - committed(d);
                if (id(d) < 0 && std::fabs(moved) > std::fabs(found.increment)) found = {other->getTag(), d, moved};
            }
        }
    }
    return found;
}

// An element at node `nodeTag` whose nodes the step being solved turns
// further against it than a step of it can take
// (Element::stepRotationTooLarge): its tag (0 for none), class name and the
// angle of its rigid rotation in the step.
struct OverTurned {
    int tag = 0;
    std::string name;
    double angle = 0.0;
};

OverTurned overTurnedAt(Domain& domain, int nodeTag) {
    OverTurned found;
    ElementIter& elements = domain.getElements();
    for (Element* element = elements(); element != nullptr; element = elements()) {
        if (hasNode(*element, nodeTag) && element->stepRotationTooLarge() && (found.tag == 0 || element->stepRotation() > found.angle))
            found = {element->getTag(), element->statementType(), element->stepRotation()};
    }
    return found;
}

// Whether an element at the node stiffened its DOF `dof` (from 0) at the
// start: the DOF is held by the mesh, not left to a support.
bool heldByElementsAtStart(Domain& domain, int nodeTag, int dof) {
    ElementIter& elements = domain.getElements();
    for (Element* element = elements(); element != nullptr; element = elements()) {
        const ID& nodes = element->getExternalNodes();
        const ID& dofs = element->getDofList();
        int local = 0;
        for (int a = 0; a < nodes.size() && a < dofs.size(); local += dofs(a), ++a)
            if (nodes(a) == nodeTag && dof < dofs(a) && element->getInitialStiff()(local + dof, local + dof) != 0.0) {
                elements.reset();
                return true;
            }
    }
    return false;
}

// The least value a convergence test's measure can be computed to at the
// model's scale: the precision of doubles times the forces the unbalance is
// a difference of (an unbalance test), times the displacements the
// increments are round-off of (an increment test), both for an energy test;
// a relative test's, of its measure's ratio to its first value. `forces`
// and `displacements` are the model's largest, `equations` the system's
// size (for the average norms). 0 where the test is not one of these.
struct MeasureFloor {
    double value = 0.0;
    // What the measure is of and the scale it is computed from ("the
    // unbalanced forces", 7.1e5, " N"); no scale for a relative test.
    const char* of = "";
    double scale = 0.0;
    const char* unit = "";
};

MeasureFloor measureFloor(const ConvergenceTest& test, double forces, double displacements, int equations) {
    constexpr double eps = std::numeric_limits<double>::epsilon();
    const double average = equations > 0 ? 1.0 / std::sqrt(static_cast<double>(equations)) : 1.0;
    switch (test.getClassTag()) {
        case 1: return {eps * forces, "the unbalanced forces", forces, " N"};
        case 7: return {eps * forces * average, "the unbalanced forces", forces, " N"};
        case 2: return {eps * displacements, "the displacement increments", displacements, " m"};
        case 8: return {eps * displacements * average, "the displacement increments", displacements, " m"};
        case 3:
            return {0.5 * eps * eps * forces * displacements, "the energy of an increment", forces * displacements,
                    " J"};
        case 4: return {eps, "the unbalance against the step's first"};
        case 5: return {eps, "the increment against the step's first"};
        case 6: return {eps * eps, "the energy against the step's first"};
        default: return {};
    }
}

// Elements other than contacts whose materials may yield: all but those
// whose materials are elastic (an elastic corotational beam's tangent
// changes with its geometry alone).
bool someElementMayYield(Domain& domain) {
    for (Element* element : domain.elementsInOrder())
        if (dynamic_cast<ContactWatch*>(element) == nullptr && element->materialYield() != MaterialYield::cannot)
            return true;
    return false;
}

// What changes a model's stiffness on the way, by what its elements can do:
// "a material yielding, a contact opening", "its geometry, as a member
// buckles".
std::string stiffnessChanges(Domain* domain) {
    if (domain == nullptr) return "a material yielding, a contact opening";
    bool yields = false, contacts = false, geometry = false;
    for (Element* element : domain->elementsInOrder()) {
        const bool contact = dynamic_cast<ContactWatch*>(element) != nullptr;
        contacts = contacts || contact;
        yields = yields || (!contact && element->materialYield() != MaterialYield::cannot);
        geometry = geometry || element->followsLargeDisplacements();
    }
    std::string text;
    const auto add = [&text](const char* words) { text += (text.empty() ? "" : ", ") + std::string(words); };
    if (yields) add("a material yielding");
    if (contacts) add("a contact opening");
    if (geometry) add("its geometry, as a member buckles");
    return text.empty() ? "its nonlinear elements" : text;
}

// Whether the materials are known to have stayed within their elastic
// range (none can yield, or none did).
bool stayedElastic(MaterialYield yield) { return yield == MaterialYield::cannot || yield == MaterialYield::elastic; }

}  // namespace

MaterialYield Analysis::materialYieldOf(Domain& domain) {
    MaterialYield found = MaterialYield::cannot;
    for (Element* element : domain.elementsInOrder()) {
        found |= element->materialYield();
        if (found == MaterialYield::yielded) break;
    }
    return found;
}

namespace {

// The elements whose tangent changes with their state, contacts included.
std::vector<int> nonlinearElements(Domain& domain) {
    std::vector<int> tags;
    for (Element* element : domain.elementsInOrder())
        if (!element->tangentIsConstant()) tags.push_back(element->getTag());
    return tags;
}

// Node and DOF (from 0) of an equation; false when no DOF group has it.
bool equationOwner(AnalysisModel& model, int equation, int& node, int& dof) {
    DOF_GrpIter& groups = model.getDOFs();
    while (DOF_Group* group = groups()) {
        const ID& id = group->getID();
        for (int i = 0; i < id.size(); ++i)
            if (id(i) == equation) {
                node = group->getNodeTag();
                dof = i;
                groups.reset();
                return true;
            }
    }
    return false;
}

}  // namespace

int Analysis::reportLargestUnbalance(AnalysisModel& model, const Vector& unbalance) {
    int largest = -1;
    for (int k = 0; k < unbalance.size(); ++k)
        if (largest < 0 || std::fabs(unbalance(k)) > std::fabs(unbalance(largest))) largest = k;
    int node = 0, dof = 0;
    // No unbalance is at no node (a test of the increments that the
    // iterations did not meet, on a balanced state), nor is the round-off of
    // the forces the model carries (a model driven by an imposed motion has
    // no loads; one moved rigidly, no element forces).
    double roundOff = 0.0;
    if (Domain* domain = model.getDomainPtr()) {
        roundOff = forceScales(*domain).roundOff();
    }
    if (largest < 0 || !(std::fabs(unbalance(largest)) > roundOff) || !equationOwner(model, largest, node, dof))
        return 0;
    // The DOF's name by the node's kind, else by its elements.
    Domain* domain = model.getDomainPtr();
    const Node* owner = domain != nullptr ? domain->getNode(node) : nullptr;
    const char* name = owner != nullptr ? nodeDofName(dof, owner->getNumberDOF()) : nullptr;
    if (name == nullptr && domain != nullptr) name = dofNameAt(*domain, node, dof);
    // (In the convergence test's digits, as the failure's report above it.)
    const KeptPrecision digits(std::cerr, 5);
    std::cerr << "The largest unbalance of the last iteration, " << unbalance(largest) << ", is at node " << node
              << ", DOF " << dof + 1;
    if (name != nullptr) std::cerr << " (" << name << ")";
    std::cerr << ".\n";
    return node;
}

void Analysis::reportStalledNewton(EquiSolnAlgo& algorithm, ConvergenceTest& test, Domain* domain, int node) {
    const bool modified = dynamic_cast<ModifiedNewton*>(&algorithm) != nullptr;
    // NewtonLineSearch's interpolated search (the bisection search halves
    // as far as it needs, and is told of nothing).
    const auto* searching = dynamic_cast<NewtonLineSearch*>(&algorithm);
    const bool interpolated =
        searching != nullptr && dynamic_cast<InitialInterpolatedLineSearch*>(searching->getLineSearch()) != nullptr;
    if (dynamic_cast<NewtonRaphson*>(&algorithm) == nullptr && !modified && !interpolated) return;
    const Vector& norms = test.getNorms();
    const int n = std::min(test.getMaxNumTests(), norms.size());
    constexpr int fewest = 6;
    if (n < fewest) return;
    if (modified) {
        // Modified Newton keeps the step's first tangent: where the model
        // stiffens or softens on the way (yielding), its iterations lower the
        // unbalance by a steady ratio a pass and may run out while still
        // converging.
        for (int i = 0; i < n; ++i)
            if (!std::isfinite(norms(i)) || !(norms(i) > 0.0)) return;
        const int from = n / 2;
        const double ratio = std::pow(norms(n - 1) / norms(from), 1.0 / (n - 1 - from));
        for (int i = from + 1; i < n; ++i)
            if (!(norms(i) < norms(i - 1))) return;
        if (!(ratio > 0.05 && ratio < 1.0)) return;
        const KeptPrecision digits(std::cerr, 3);
        std::cerr << "Modified Newton's iterations were still converging, by a ratio of "
                  << ratio << " an iteration over the last " << n - from
                  << ": it keeps the step's first tangent, which the model's change of stiffness on the way ("
                  << stiffnessChanges(domain)
                  << ") has left behind. Newton's method (define algorithm "
                     "Newton; in place of define algorithm Modified_Newton;) forms the tangent in every iteration "
                     "and converges in fewer.\n";
        return;
    }
    double firstLow = norms(0), firstHigh = norms(0), lastLow = norms(n / 2), lastHigh = norms(n / 2);
    for (int i = 0; i < n; ++i) {
        const double v = norms(i);
        if (!std::isfinite(v)) return;
        if (i < n / 2) {
            firstLow = std::min(firstLow, v);
            firstHigh = std::max(firstHigh, v);
        } else {
            lastLow = std::min(lastLow, v);
            lastHigh = std::max(lastHigh, v);
        }
    }
    if (!(lastLow >= 0.5 * firstLow) || !(lastHigh <= 10.0 * firstHigh) || !(lastLow > 0.0)) return;
    // Unloading in one step within the elastic range: below 2 sigma_y H' /
    // (3 G + H'), sigma_y the radius of the yield surface when it starts.
    const char* const elasticUnloading =
        "a first unloading step that lowers the point's stress by less than 2 sigma_y H' / (3 G + H') (sigma_y "
        "the point's yield stress when the unloading starts: the initial one raised by its isotropic hardening) "
        "stays within the elastic range.\n";
    // Contacts that the iterations turned open and closed, or between
    // sticking and sliding, and back (those at the node farthest from
    // balance where it has any): the swing is theirs.
    const contact_watch::ContactSwing swinging =
        domain != nullptr ? contact_watch::swingingAt(*domain, node) : contact_watch::ContactSwing{};
    // Where the model's elements but its contacts are linear, no point of a
    // material yields: the swing is that of its nonlinear elements.
    const std::vector<int> nonlinear = domain != nullptr ? nonlinearElements(*domain) : std::vector<int>{};
    const bool yielding = domain == nullptr || someElementMayYield(*domain);
    // What the iterations did, for the algorithm `who`.
    auto stalled = [&](const char* who) {
        const KeptPrecision digits(std::cerr, 5);
        std::cerr << who << "'s iterations stalled: the measure of the convergence test "
                  << "stayed between " << lastLow << " and " << lastHigh << " over the last " << n - n / 2
                  << " iterations, no lower than the first " << n / 2 << " reached (" << firstLow
                  << "): they swing between states, as ";
        if (!swinging.words.empty())
            std::cerr << swinging.words;
        else if (yielding)
            std::cerr << "where points of the material yield and unload in turn";
        else {
            std::cerr << "the model's nonlinear elements can";
            if (!nonlinear.empty()) {
                std::cerr << " (" << (nonlinear.size() == 1 ? "element " : "elements ");
                for (std::size_t k = 0; k < nonlinear.size() && k < 4; ++k) std::cerr << (k ? ", " : "") << nonlinear[k];
                std::cerr << (nonlinear.size() > 4 ? ", ..." : "") << ")";
            }
            std::cerr << ": no point of a material yields, its other elements being linear elastic";
        }
    };
    if (!swinging.words.empty()) {
        stalled(interpolated ? "NewtonLineSearch" : "Newton");
        if (swinging.opened)
            std::cerr << ". A contact's force jumps where it closes: by its dashpot's force (axial_viscous_damping "
                         "times the closing speed) where it has one, and the step may have no state that balances "
                         "it; a smaller axial_viscous_damping, or another time_step, carries the step past its "
                         "closing";
        if (swinging.slid)
            std::cerr << ". A sliding contact holds nothing along its slide but its friction: an iteration from a "
                         "slide moves its nodes until the elements beside it balance that friction alone, which can "
                         "carry them past the narrow range in which the contact sticks (twice its friction force "
                         "over its shear_stiffness wide), and the next iteration back past it the other way";
        std::cerr << ". A contact spring much stiffer than the elements beside it swings the iterations: give it a "
                     "stiffness near theirs";
        if (interpolated)
            std::cerr << ", or halve the increments as far as the unbalance asks (define algorithm "
                         "NewtonBisectionLineSearch; in place of define algorithm NewtonLineSearch;).\n";
        else if (swinging.slid)
            // The range a slide's iterations pass over can be far narrower
            // than a tenth of their increment.
            std::cerr << ", or iterate with a line search that halves the increments as far as the unbalance asks "
                         "(define algorithm NewtonBisectionLineSearch;), where define algorithm NewtonLineSearch; "
                         "takes no less than a tenth of an increment.\n";
        else
            std::cerr << ", or iterate with a line search (define algorithm NewtonLineSearch;), which shortens the "
                         "increments that would raise the unbalance.\n";
        return;
    }
    if (!yielding) {
        stalled(interpolated ? "NewtonLineSearch" : "Newton");
        std::cerr << (interpolated ? ". define algorithm NewtonBisectionLineSearch; in place of define algorithm "
                                     "NewtonLineSearch; halves each increment as far as the unbalance asks, where "
                                     "this search takes no less than a tenth of it; smaller steps carry it too.\n"
                                   : ". A line search in place of define algorithm Newton; scales each iteration's "
                                     "increment to lower the unbalance along it and may carry the step on: define "
                                     "algorithm NewtonLineSearch; takes no less than a tenth of an increment, define "
                                     "algorithm NewtonBisectionLineSearch; halves it as far as the unbalance asks; "
                                     "smaller steps carry it too.\n");
        return;
    }
    if (interpolated) {
        stalled("NewtonLineSearch");
        std::cerr << ", and its search takes no less than a tenth of an increment. Where a point of a hardening "
                     "material (its hardening modulus H', G the shear modulus) unloads in one step from past its yield, the step's first iteration "
                     "from its elastoplastic stiffness moves the point's stress by (3 G + H') / H' times the "
                     "unloading, past the reverse yield, and the increment needs about H' / (3 G + H') of itself: "
                     "define algorithm NewtonBisectionLineSearch; in place of define algorithm NewtonLineSearch; "
                     "halves it as far as the unbalance asks. Smaller load steps carry it too: "
                  << elasticUnloading;
        return;
    }
    stalled("Newton");
    std::cerr << ". A line search in place of define algorithm Newton; scales each iteration's increment to lower "
                 "the unbalance along it and may carry the step on: define algorithm NewtonLineSearch; takes no "
                 "less than a tenth of an increment, define algorithm NewtonBisectionLineSearch; halves it as far "
                 "as the unbalance asks. Where a point of a hardening material (its hardening modulus H', G the shear "
                 "modulus) unloads in one step from past its yield, the step's first iteration from its elastoplastic stiffness moves "
                 "the point's stress by (3 G + H') / H' times the unloading, past the reverse yield: the bisection "
                 "search shortens the increment as far as this needs (to about H' / (3 G + H') of it), the other "
                 "search not below a tenth. Smaller load steps carry it with Newton too: "
              << elasticUnloading;
}

bool Analysis::initialStiffnessHolds(IncrementalIntegrator& integrator) {
    LinearSOE* soe = integrator.getLinearSOEptr();
    // A tangent that was the initial stiffness already is singular itself.
    if (dynamic_cast<StaticIntegrator*>(&integrator) == nullptr || soe == nullptr ||
        integrator.getAnalysisModelPtr() == nullptr || integrator.getTangentFlag() == 1)
        return false;
    const int singular = soe->getSingularEquation();
    bool holds = false;
    // Solved with the right-hand side the failed system had: a matrix
    // singular but for round-off shows no vanishing pivot, only a solution
    // that leaves that load unsolved (a zero load would leave nothing).
    if (integrator.formTangent(1) == 0) holds = soe->solve() >= 0 && soe->getSingularEquation() < 0;
    // The failed system's equation is the one named.
    soe->setSingularEquation(singular);
    return holds;
}

int Analysis::equationLostAtTrialState(IncrementalIntegrator& integrator, double* work) {
    LinearSOE* soe = integrator.getLinearSOEptr();
    if (dynamic_cast<StaticIntegrator*>(&integrator) == nullptr || soe == nullptr ||
        integrator.getAnalysisModelPtr() == nullptr)
        return -1;
    // Solved for the last unbalance, which the system holds (a right-hand
    // side of no finite number is solved as none).
    const Vector unbalance = soe->getB();
    bool finite = true;
    for (int i = 0; i < unbalance.size() && finite; ++i) finite = std::isfinite(unbalance(i));
    if (integrator.formTangent(0) != 0) return -1;
    if (finite)
        soe->setB(unbalance);
    else
        soe->zeroB();
    const bool solved = soe->solve() >= 0;
    if (work != nullptr) *work = solved && finite ? soe->getX() ^ unbalance : 0.0;
    // A factorisation that meets a zero pivot names its equation.
    const int equation = soe->getSingularEquation();
    const int lost = equation >= 0 && initialStiffnessHolds(integrator) ? equation : -1;
    soe->setSingularEquation(-1);
    return lost;
}

// Whether the last singular equation told was laid to a brick's
// permeabilities: the step's failure then points to them.
static bool singularFromPermeability = false;

double Analysis::initialFlexibility(IncrementalIntegrator& integrator, const Vector& load) {
    LinearSOE* soe = integrator.getLinearSOEptr();
    if (dynamic_cast<StaticIntegrator*>(&integrator) == nullptr || soe == nullptr ||
        integrator.getAnalysisModelPtr() == nullptr || load.size() != soe->getNumEqn() || load.size() == 0)
        return 0.0;
    const int singular = soe->getSingularEquation();
    double flexibility = 0.0;
    if (integrator.formTangent(1) == 0 && soe->setB(load) >= 0 && soe->solve() >= 0 &&
        soe->getSingularEquation() < 0)
        flexibility = load ^ soe->getX();
    soe->setSingularEquation(singular);
    return std::isfinite(flexibility) ? flexibility : 0.0;
}

void Analysis::reportSingularEquation(AnalysisModel& model, int equation, bool heldAtStart, const char* system,
                                      const char* atState, MaterialYield yield) {
    singularFromPermeability = false;
    std::cerr << system << " is singular at equation " << equation;
    DOF_GrpIter& groups = model.getDOFs();
    while (DOF_Group* group = groups()) {
        const ID& id = group->getID();
        for (int i = 0; i < id.size(); ++i)
            if (id(i) == equation) {
                const int node = group->getNodeTag();
                groups.reset();
                Domain* domain = model.getDomainPtr();
                // The DOF by the name the language gives it: that of the
                // node's kind, else the one its elements give it.
                const Node* owner = domain != nullptr ? domain->getNode(node) : nullptr;
                const char* given = nodeDofName(i, owner != nullptr ? owner->getNumberDOF() : id.size());
                if (given == nullptr && domain != nullptr) given = dofNameAt(*domain, node, i);
                const std::string dof = given != nullptr ? given : "DOF " + std::to_string(i + 1);
                std::cerr << ": " << (given != nullptr ? "DOF " : "") << dof << " of node " << node;
                // A node made with more DOFs than its elements use (4 under a
                // brick of 3 a node) leaves the others to nothing.
                const int used = domain != nullptr ? dofsUsedAt(*domain, node) : 0;
                // A node of a sliding contact is held by nothing along the slide.
                const std::string sliding = domain != nullptr ? contact_watch::slidingAt(*domain, node) : "";
                // A node whose contacts are all open is held by none of them.
                const std::string open = domain != nullptr ? contact_watch::openAt(*domain, node) : "";
                const char* name = domain != nullptr ? dofNameAt(*domain, node, i) : nullptr;
                // A singular pore pressure or fluid displacement: the porous
                // rows of a brick of a reduced rule; a singular displacement
                // is told by the solid's (hourglass) modes below.
                const bool porousRow = name != nullptr && (std::string(name) == "p" ||
                                                           (name[0] == 'U' && name[1] != '\0' && name[2] == '\0'));
                const ReducedRule reduced =
                    domain != nullptr && porousRow ? reducedRuleAt(*domain, node, i, true) : ReducedRule{};
                if (reduced.tag != 0)
                    std::cerr << ". Element " << reduced.tag << " (" << reduced.name
                              << ") at that node integrates with Gauss order " << reduced.order << " ("
                              << reduced.order << (reduced.order == 1 ? " point" : " points")
                              << " a direction), too few for the pore pressure's "
                              << (reduced.fluid ? "and the pore fluid's rows" : "rows") << " of a brick of "
                              << reduced.nodes << " nodes: they leave modes that nothing stiffens. Give it more points: "
                              << "type " << reduced.name << " using " << (reduced.nodes > 8 ? 3 : 2)
                              << " Gauss points each direction, or more";
                else if (const std::string flow =
                             name != nullptr && std::string(name) == "p" && someSupportHolds(*domain, "p")
                                 ? pressureRowsCauseAt(*domain, node)
                                 : std::string();
                         !flow.empty()) {
                    singularFromPermeability = true;
                    std::cerr << ", a pore pressure. " << flow;
                } else if (name != nullptr && std::string(name) == "p" && !someSupportHolds(*domain, "p"))
                    std::cerr << ", a pore pressure. The pore pressure is fixed at no node, so it is defined only "
                                 "up to a constant: fix p at the nodes of a drained boundary, such as the ground "
                                 "surface (fix node No N dofs p; for each of them)";
                else if (name != nullptr && name[0] == 'U' && name[1] != '\0' && name[2] == '\0' &&
                         domain->isStaticRunActive())
                    std::cerr << ", a fluid displacement in a static stage. A static stage carries "
                                 "the load of the u-p-U bricks drained, the water moving with the skeleton, except "
                                 "where it is held or where an element of another kind stiffens it (a coupled "
                                 "contact's fluid penalty): "
                                 "there nothing resists its flow in a static step, the drag between water and "
                                 "skeleton being a damping. Hold it (fix node No "
                              << node << " dofs " << name << ";), or carry the load in a transient stage";
                else if (domain != nullptr && used == 0)
                    std::cerr << ". No element uses node " << node
                              << ", and nothing holds it: remove the node, or fix it (fix node No " << node
                              << " dofs all;)";
                else if (used > 0 && i >= used)
                    std::cerr << ". Node " << node << " has " << id.size() << " DOFs, but its elements use only "
                              << used << " at it, and no support holds " << (given != nullptr ? "DOF " : "") << dof
                              << ": make the node with " << used << " dofs (or fix that DOF)";
                else if (!sliding.empty())
                    std::cerr << sliding;
                else if (!open.empty())
                    std::cerr << open;
                else if (const std::vector<int> spent =
                             domain != nullptr ? spentElementsAt(*domain, node, i) : std::vector<int>{};
                         !spent.empty()) {
                    std::cerr << ". " << (spent.size() == 1 ? "Element " : "Elements ");
                    for (std::size_t k = 0; k < spent.size() && k < 4; ++k) std::cerr << (k ? ", " : "") << spent[k];
                    std::cerr << (spent.size() > 4 ? ", ..." : "")
                              << ", which held that DOF at the start, now " << (spent.size() == 1 ? "has" : "have")
                              << " no stiffness there: the tangent of " << (spent.size() == 1 ? "its" : "their")
                              << " material is zero (a material yielded through with no hardening left, a "
                                 "concrete cracked through in tension, a material crushed or softened to nothing), "
                                 "and nothing else holds the DOF";
                } else if (const OverTurned turned = domain != nullptr && id.size() >= 6
                                                         ? overTurnedAt(*domain, node)
                                                         : OverTurned{};
                           turned.tag != 0) {
                    // A DOF of a shell node whose element the step turns
                    // further than its strains can follow (its rotations
                    // first; its translations go with them).
                    std::cerr << (i >= 3 ? ", a rotation" : ", a translation") << ". Element " << turned.tag << " ("
                              << turned.name
                              << ") at that node turns through " << turned.angle
                              << " rad in this step, and its nodes turn against it by more than a step of it can "
                                 "take (its strains grow linearly with those rotations within a step): the shell's "
                                 "rotation is past what its step can take. Take the load in smaller steps; if the "
                                 "step fails so in small steps too, the model is a mechanism there (a missing "
                                 "support)";
                } else if (const DrivenNeighbour driven =
                               domain != nullptr ? drivenNeighbourOf(*domain, node) : DrivenNeighbour{};
                           driven.node != 0 && heldByElementsAtStart(*domain, node, i)) {
                    // The mesh held the DOF at the start; a driven node
                    // beside it moved in this step.
                    static const char* const translations[] = {"ux", "uy", "uz"};
                    const char* drivenName = dofNameAt(*domain, driven.node, driven.dof);
                    if (drivenName == nullptr && driven.dof < 3) drivenName = translations[driven.dof];
                    std::cerr << ". Node " << node << " shares an element with node " << driven.node
                              << ", which this step moves by " << driven.increment << " along "
                              << (drivenName != nullptr ? drivenName : "its DOF " + std::to_string(driven.dof + 1))
                              << " (an imposed motion or a support's value): the elements between held this DOF at "
                                 "the start and hold it no more at that increment (their material yields through, "
                                 "or the motion leaves a mechanism there). Take the motion in smaller steps; if "
                                 "the same increment fails in small steps too, the model cannot carry the motion";
                } else if (heldAtStart) {
                    // The initial stiffness holds every DOF: the state took
                    // the stiffness, so the model's hourglass modes and its
                    // supports are not the cause.
                    int buckling = 0;
                    ElementIter& all = domain->getElements();
                    for (Element* element = all(); element != nullptr && buckling == 0; element = all())
                        if (element->followsLargeDisplacements()) buckling = element->getTag();
                    if (stayedElastic(yield)) {
                        // No point yielded: the stiffness went with the
                        // model's geometry.
                        std::cerr << ". The model's initial stiffness holds that DOF, and its tangent in this step "
                                     "does not, though its materials stayed elastic (no point of them yielded): the "
                                     "model lost the stiffness by its geometry";
                        if (buckling != 0)
                            std::cerr << " (element " << buckling
                                      << " follows large displacements, and a compressive force takes its "
                                         "stiffness)";
                        if (atState != nullptr)
                            std::cerr << ", " << atState << ", not a missing support";
                        else
                            std::cerr << ": a limit point of its elastic path, where it snaps through, or a "
                                         "bifurcation, where it buckles, not a missing support";
                    } else if (yield == MaterialYield::unknown) {
                        // Elements that do not tell whether their points
                        // yielded: either cause may be the model's.
                        std::cerr << ". The model's initial stiffness holds that DOF, and its tangent in this step "
                                     "does not: the model lost the stiffness on the way, its materials there at the "
                                     "limit of their strength or its geometry at a limit or a bifurcation (whether its "
                                     "materials yielded is not known: its elements do not tell)";
                        if (atState != nullptr)
                            std::cerr << ", " << atState << ", not a missing support";
                        else
                            std::cerr << ": the load asked is past a limit of the model's path, not a missing "
                                         "support";
                    } else {
                        std::cerr << ". The model's initial stiffness holds that DOF, and its tangent in this step "
                                     "does not: the model lost the stiffness on the way, its materials there at the "
                                     "limit of their strength (every point yielded with no hardening left, as a "
                                     "perfectly plastic material, or softened to nothing)";
                        if (buckling != 0)
                            std::cerr << ", or it buckles (element " << buckling
                                      << " follows large displacements, and a compressive force takes its "
                                         "stiffness)";
                        if (atState != nullptr)
                            std::cerr << ", " << atState << ", not a missing support";
                        else
                            std::cerr << ": the load asked is past the most the model carries (a limit load), not "
                                         "a missing support";
                    }
                } else {
                    std::cerr << ". The model is a mechanism there, or nothing holds that DOF (a missing support)";
                    // A beam at the node whose section bends not about an
                    // axis: the likelier cause where the supports were meant.
                    if (domain != nullptr) {
                        ElementIter& all = domain->getElements();
                        for (Element* element = all(); element != nullptr; element = all()) {
                            const ID& nodes = element->getExternalNodes();
                            bool atNode = false;
                            for (int k = 0; k < nodes.size() && !atNode; ++k) atNode = nodes(k) == node;
                            if (!atNode) continue;
                            if (const std::string missing = element->stiffnessMissing(); !missing.empty()) {
                                std::cerr << ". Element " << element->getTag() << " at that node takes " << missing
                                          << ": where no support holds that bending, the beam is a mechanism in it. "
                                             "Give the section fibres spread in y and in z (add fiber No ... "
                                             "fiber_location = (y, z)), or hold the rotation and translation that "
                                             "bending moves (fix ...) where the model is meant to stay in a plane";
                                break;
                            }
                        }
                    }
                    if (const ReducedRule solid = domain != nullptr ? reducedRuleAt(*domain, node, i, false) : ReducedRule{};
                        solid.tag != 0)
                        std::cerr << ". Element " << solid.tag << " (" << solid.name
                                  << ") at that node integrates with Gauss order " << solid.order << " (" << solid.order
                                  << (solid.order == 1 ? " point" : " points") << " a direction), below the full order "
                                  << (solid.nodes > 8 ? 3 : 2) << " of a brick of " << solid.nodes
                                  << " nodes: it has zero-energy (hourglass) modes, which "
                                  << (solid.nodes == 20 ? "a mesh of one element across a direction lets through"
                                                        : "spread through a mesh")
                                  << ". Give it more points: type " << solid.name << " using "
                                  << (solid.nodes > 8 ? 3 : 2) << " Gauss points each direction, or more"
                                  << (solid.nodes == 20 ? ", or put two elements or more across" : "");
                }
                std::cerr << ".\n";
                return;
            }
    }
    std::cerr << ".\n";
}

namespace {

// The first of the three trial quantities of a node with an entry that is not
// finite: its name, the DOF (from 1) and the value; null when all are finite.
// A node without velocities or accelerations (a static analysis) has zeros,
// and is not given storage for them here.
const char* nonFiniteEntry(Node& node, int& dof, double& value) {
    const std::pair<const char*, const Vector*> quantities[] = {
        {"displacement", &node.getTrialDisp()},
        {"velocity", node.hasVelocity() ? &node.getTrialVel() : nullptr},
        {"acceleration", node.hasAcceleration() ? &node.getTrialAccel() : nullptr}};
    for (const auto& [name, vector] : quantities)
        for (int i = 0; vector != nullptr && i < vector->size(); ++i)
            if (!std::isfinite((*vector)[i])) {
                dof = i + 1;
                value = (*vector)[i];
                return name;
            }
    return nullptr;
}

}  // namespace

int Analysis::solveStep(EquiSolnAlgo& algorithm) {
    const int result = algorithm.solveCurrentStep();
    if (result < 0) return result;
    NodeIter& nodes = theDomain->getNodes();
    while (Node* node = nodes()) {
        int dof = 0;
        double value = 0.0;
        if (const char* quantity = nonFiniteEntry(*node, dof, value)) {
            std::cerr << "Error: the solution at time " << theDomain->getCurrentTime()
                      << " is not a finite number: node " << node->getTag() << ", DOF " << dof << " (trial "
                      << quantity << " = " << value << "); the step fails\n";
            return -3;
        }
    }
    return result;
}

void Analysis::noteUnbalanceLeft(EquiSolnAlgo& algorithm, IncrementalIntegrator& integrator) {
    auto* linear = dynamic_cast<Linear*>(&algorithm);
    LinearSOE* soe = integrator.getLinearSOEptr();
    // A stochastic run's unbalance is formed against the loads its state
    // balanced at the step's start, not the model's forces.
    if (linear == nullptr || soe == nullptr || STOCHASTOC_ANALYSIS_TAG || integrator.formUnbalance() < 0) return;
    const double left = soe->getB().Norm(), solved = linear->unbalanceSolved();
    // What is left is told where it is more than a millionth of the forces
    // the model carries: a convergence test a user would give a nonlinear
    // model (1e-6 .. 1e-4 of its forces) would not pass it, where a step that
    // met a nearly balanced state may leave many times the little it solved
    // and still nothing to tell (6e-8 of the load). A solve that left less
    // than a millionth of what it solved is taken as balanced without a pass
    // over the elements.
    if (!(left > 1e-6 * solved)) return;
    // Round-off is no unbalance: a linear model's one solve leaves the
    // round-off of its forces and of the terms they are sums of. Its floor:
    // the largest product of an element's stiffness and its nodes' motion,
    // at some five times the precision of doubles (the round-off measured is
    // below half of it).
    const ForceScales scales = forceScales(*theDomain);
    const double forces = scales.forces, terms = scales.terms;
    if (!(left > std::max(1e-6 * forces, 1e-15 * terms))) return;
    std::ostringstream share;
    share << std::setprecision(3) << 100.0 * left / solved;
    std::cout << "Note: define algorithm With_no_convergence_check solves each step once and checks no balance: the "
                 "run's last step leaves an unbalanced force of norm "
              << left << " (" << share.str()
              << " % of the step's unbalance before its solve), which the state this run ends in does not carry. "
                 "For a balanced state, iterate each step: define a convergence test, then define algorithm Newton;\n";
}

std::string Analysis::traceSteps(const TraceSummary& trace) {
    std::ostringstream text;
    text.precision(10);
    if (!trace.drive.empty()) {
        text << trace.pieces << " steps of " << trace.size << trace.unit << " of " << trace.drive;
        if (trace.cut)
            text << ", those from its " << trace.cutFrom << trace.unit << " to " << trace.cutTo << trace.unit
                 << " cut down to steps of " << trace.finest << trace.unit;
        return text.str();
    }
    text << trace.pieces << " steps of " << trace.size;
    if (trace.cut)
        text << ", those from load factor " << trace.cutFrom << " to " << trace.cutTo << " cut down to steps of "
             << trace.finest;
    return text.str();
}

std::string Analysis::tracedSteps(const TraceSummary& trace) {
    std::ostringstream text;
    text.precision(10);
    if (!trace.drive.empty()) {
        text << "Newton's steps of " << trace.size << trace.unit << " of " << trace.drive << " from the step's start";
        if (trace.cut)
            text << ", cut to " << trace.finest << trace.unit << " from its " << trace.cutFrom << trace.unit << " to "
                 << trace.cutTo << trace.unit << ",";
        return text.str();
    }
    text << "Newton's steps of " << trace.size << " from the step's start";
    if (trace.cut)
        text << ", cut to " << trace.finest << " from load factor " << trace.cutFrom << " to " << trace.cutTo << ",";
    return text.str();
}

void Analysis::tellFailedStep(const FailedStep& failed, const FailedStepText& text,
                              IncrementalIntegrator& integrator) const {
    const std::streamsize kept = std::cerr.precision(10);
    // A lost stiffness is a collapse, a plateau of the load, only where some
    // point of the materials yielded; otherwise the path has a limit or a
    // bifurcation there, whose load may rise again along a buckled branch.
    const bool yielded = failed.yield == MaterialYield::yielded;
    const char* const noMoreLoad =
        yielded ? ": the model carries no more load there" : ": a limit or a bifurcation of the model's path";
    // Where Newton's smaller steps from the step's start failed at once or
    // were stopped short of its load, and nothing more particular is told
    // (a limit, a collapse, an overshoot of a kept tangent), the advice
    // says what they showed of smaller steps in place of advising them.
    const bool toldOtherwise = failed.startedPast || failed.pastPeak || failed.limit || failed.plateau ||
                               failed.nearCollapse || failed.liftOff || failed.noFreeUnknowns ||
                               failed.belowRoundOff || failed.unchecked || failed.trace.reached ||
                               failed.limitUnknown || failed.kind == StepFailure::offPath ||
                               (failed.kind == StepFailure::singular && !failed.farOff) || !text.halves;
    const bool smallerFailed = failed.smallerFailed && !toldOtherwise;
    const bool smallerCutShort = failed.smallerCutShort && !toldOtherwise && failed.overshoot == 0.0;
    std::cerr << "Error: " << text.step << ", failed" << text.atSize;
    switch (failed.kind) {
        case StepFailure::singular:
            if (failed.liftOff)
                std::cerr << ": its tangent is singular at the node and DOF named above, whose contacts opened under "
                             "a load that lifts the body off them";
            else if (failed.limit)
                std::cerr << ": its tangent is singular at the node and DOF named above, which the model's initial "
                             "stiffness holds"
                          << noMoreLoad;
            else if (failed.farOff && failed.trace.reached)
                std::cerr << ": the tangent of a state its iterations reached is singular at the node and DOF named "
                             "above, which the model's initial stiffness holds";
            else if (failed.farOff)
                std::cerr << ": the tangent of a state its iterations reached far off the model's path is singular "
                             "at the node and DOF named above, which the model's initial stiffness holds";
            else
                std::cerr << ": its system of equations is singular at the node and DOF named above";
            break;
        case StepFailure::iterations:
            std::cerr << (failed.diverged ? ": its iterations diverged (named above) and" : ": its iterations")
                      << " did not meet the convergence test"
                      << (failed.test.empty() ? "" : " " + failed.test) << " within maximum_iterations = "
                      << failed.iterations;
            if (failed.noFreeUnknowns)
                std::cerr << ", whose measure is no number here: the system has no free unknowns (every DOF is "
                             "held), and an average norm divides by their count (0 / 0), which meets no tolerance";
            else if (failed.belowRoundOff)
                std::cerr << ", whose tolerance is below the round-off its measure is computed to (named above)";
            break;
        case StepFailure::other: std::cerr << " (the lines above say why)"; break;
        case StepFailure::offPath:
            std::cerr << (failed.unseenTurn
                              ? ": it converged to a state that turns a node past its element's chord by more than "
                                "the element tells (named above)"
                              : ": it converged to an equilibrium off the path the run followed, one of another "
                                "branch of the model's equilibria (named above)");
            break;
    }
    if (failed.unchecked)
        std::cerr << ", and smaller steps from its start, which tell whether its load is past a limit of the model, "
                     "were stopped short of it (named above)";
    else if (failed.trace.reached && failed.kind != StepFailure::offPath)
        std::cerr << ", though smaller steps from its start reach its load with no limit between (named above)";
    else if (failed.limitUnknown)
        std::cerr << ", and smaller steps from its start reached load factor " << failed.reachedMost
                  << " and no further (named above)";
    else if (smallerFailed)
        std::cerr << ", and smaller steps from its start did not converge either (named above)";
    else if (smallerCutShort)
        std::cerr << ", and smaller steps from its start were stopped short of its load (named above)";
    else if (failed.traced && failed.plateau)
        std::cerr << ", and smaller steps from its start reached a state of the model's path whose tangent has no "
                     "stiffness left along its load (named above)"
                  << noMoreLoad;
    else if (failed.traced && failed.nearCollapse)
        std::cerr << ", and smaller steps from its start stopped short of its load, where the model keeps "
                  << std::setprecision(3) << failed.stiffnessLeft << std::setprecision(10)
                  << " of its initial stiffness along its load (named above)";
    else if (failed.traced)
        std::cerr << ", and smaller steps from its start met a limit of the model's path (named above): its load is "
                     "past the most the model carries on its path";
    else if (failed.limit && failed.kind != StepFailure::singular)
        std::cerr << ", and the tangent of the state its last iteration reached is singular at the node and DOF "
                     "named above, which the model's initial stiffness holds"
                  << noMoreLoad;
    else if (failed.plateau)
        std::cerr << ", and its iterations reached a state of the model's path whose tangent has no stiffness left "
                     "along the way they went (named above)"
                  << noMoreLoad;
    else if (failed.overshoot > 0.0)
        std::cerr << ", and its first increment overshot (named above): along it the model's resisting forces pass "
                     "the load asked";
    else if (failed.nearCollapse)
        std::cerr << ", and its iterations came no nearer to balance than its start, where the model keeps "
                  << std::setprecision(3) << failed.stiffnessLeft << std::setprecision(10)
                  << " of its initial stiffness along its load (named above)";
    else if (failed.byFall)
        std::cerr << ", and the model's forces fell along an increment of its iterations (named above): its load may "
                     "be past the most the model carries on its path, or an increment overshot";
    else if (failed.pastPeak)
        std::cerr << ", and its iterations met states of the model past a peak of its path (named above): its load "
                     "is past the most the model carries on its path, and no equilibrium lies near the last state "
                     "(one on a far branch, past a snap, is one load control does not follow the path to)";
    std::cerr << ". The run ends at its last converged step, " << text.end
              << ", which the restart file below keeps. ";
    const char* iterations = failed.kind == StepFailure::iterations && failed.moreIterationsTake
                                 ? "allow more iterations or a looser tolerance (define convergence test ...)"
                                 : nullptr;
    ResultOutput* results = resultsOf(integrator);
    // An imposed motion takes the loaded DOFs out of the system: its steps
    // follow a plateau of the load, which a solve with the tangent cannot.
    const char* const imposedMotion =
        "an imposed motion of the loaded DOFs (add imposed motion ... to node ... dof ... with a displacement_file "
        "of (time, value) pairs, whose time is the load factor in a static run; tie the other loaded nodes to it "
        "with add constraint equal_dof) takes them out of the system and follows the model along a plateau of "
        "its load, its reactions giving the load";
    if (failed.noFreeUnknowns) {
        std::cerr << "A system with no free unknowns is in balance: give a test that does not divide by their count "
                     "(define convergence test Absolute_Norm_Unbalanced_Force, Relative_Norm_Unbalanced_Force or "
                     "their Displacement_Increment forms), which it meets at once, or free the DOFs the stage "
                     "should move (free node ... dofs ...)";
    } else if (failed.belowRoundOff) {
        std::cerr << "Give the test a tolerance above that round-off (define convergence test ... tolerance = ...)"
                  << (failed.test.find("Relative") == std::string::npos ? ", or a relative test" : "");
    } else if (failed.liftOff) {
        std::cerr << "Hold the body where its load lifts it off (a support, or an element that stiffens that DOF), "
                     "or keep its load pressing it onto the contact";
    } else if (failed.limitUnknown && text.halves) {
        // The way that tells: displacement control of the DOF the path
        // moved most, from where the run began. Where the path reached its
        // most load within reach (no more than four times as far as where it
        // came within a two-hundredth of it, the run's committed states and
        // the step's start among the path's), to a quarter as far again as
        // it moved it there: the path's states show the control's load
        // factors reaching that load on the way. On a plateau the run's steps
        // and the smallest pieces go on for metres for next to no load: the
        // control then goes half as far again as where the path came within
        // a two-hundredth of it, and its load factors reach that
        // two-hundredth. In 60 steps, or, where those are longer than a
        // quarter of what the DOF moves elastically under the model's whole
        // load there, in steps of that quarter (no less than a hundredth of
        // the way, and never longer than the elastic motion itself), as many
        // as the way takes. The control's first step runs from where the run
        // began (the unloaded model, or one already carrying most of the
        // load): one asking its elastic range for more than the load the path
        // carries takes the model far into its plastic range at once, where
        // its materials' return may not follow (a footing's 80 mm steps,
        // seven times that motion, fail at the first).
        const double near = failed.driveNear != 0.0 ? failed.driveNear : failed.driveMotion;
        const bool reachesMost = std::fabs(failed.driveMotion) <= 4.0 * std::fabs(near);
        const double reach = reachesMost ? 1.25 * failed.driveMotion : 1.5 * near;
        int steps = 60;
        double increment = reach / steps;
        const double elastic = std::fabs(failed.driveElastic);
        if (elastic > 0.0 && elastic / 4.0 < std::fabs(increment)) {
            increment = std::copysign(std::min(elastic, std::max(elastic / 4.0, std::fabs(reach) / 100.0)), reach);
            steps = static_cast<int>(std::ceil(reach / increment * (1.0 - 1e-12)));
        }
        std::ostringstream drive;
        drive << std::setprecision(3) << increment;
        const double way = steps * std::stod(drive.str());
        std::cerr << "The most the model carries is not known: it carries load factor " << failed.reachedMost
                  << ", which smaller steps reached. To tell it, drive the run by the DOF the path moved most "
                     "instead (define static integrator displacement_control using node No "
                  << failed.driveNode << " dof " << failed.driveDof << " increment " << drive.str()
                  << "*m; and simulate " << steps << " steps using static algorithm;, which take it "
                  << std::setprecision(3) << std::fabs(way) << " m from where the run began";
        if (reachesMost)
            std::cerr << ", a quarter as far again as where smaller steps reached load factor " << std::setprecision(10)
                      << failed.reachedMost << " (" << std::setprecision(3) << std::fabs(failed.driveMotion)
                      << " m): its load factors rise to that load factor on the way, and past it fall past the "
                         "most the model carries, or level off at it";
        else
            std::cerr << ", half as far again as where the path came within a two-hundredth of load factor "
                      << std::setprecision(10) << failed.reachedMost << " (" << std::setprecision(3) << std::fabs(near)
                      << " m, at load factor " << std::setprecision(10) << failed.nearLoad << std::setprecision(3)
                      << "; smaller steps reached it only at " << std::fabs(failed.driveMotion)
                      << " m, along a plateau): its load factors rise to within a two-hundredth of that load factor "
                         "on the way, and past it fall past the most the model carries, or level off, rising by "
                         "less and less";
        std::cerr << std::setprecision(10)
                  << ", its steps stopping once the tangent keeps no stiffness; below it, smaller load factor "
                     "increments take the step";
        // Without the DOF's elastic motion the control's steps are not
        // bounded by it, and the line says so.
        if (elastic == 0.0)
            std::cerr << ". Its steps are not checked against the model's elastic motion, which the run could not "
                         "form: where its first step fails, a smaller increment in as many more steps takes the "
                         "same way";
    } else if (failed.unchecked && text.halves) {
        if (iterations != nullptr)
            std::cerr << "Allow more iterations or a looser tolerance (define convergence test ...): more iterations "
                         "took the step. ";
        std::cerr << "Smaller load factor increments (define load factor increment ...) tell whether the step's load "
                     "is past a limit of the model (below one they converge, and the step that fails brackets it more "
                     "closely), or give enable subincrement using minimum_time_step = ...; after define algorithm "
                     "(which switches it off) to take a failing step again in halves; displacement control (define "
                     "static integrator displacement_control using node ... dof ... increment ...;) and arc length "
                     "(define static integrator arclength_control with arc_length = ... and alpha = ...;) follow the "
                     "path past a limit";
    } else if (failed.unseenTurn && !text.halves) {
        // Displacement control and arc length: no smaller steps were shown
        // to keep to the path.
        std::cerr << "A smaller step may keep to the path (Newton's smaller steps from the step's start did not reach "
                     "its end, so none is shown to): "
                  << text.smallerStep;
        if (failed.algorithmFix != nullptr) std::cerr << ", or use " << failed.algorithmFix;
    } else if (failed.kind == StepFailure::offPath && !text.halves) {
        // Displacement control and arc length, whose steps are not cut in
        // halves: the trace's steps kept to the path (verified advice, as
        // below for load control).
        std::cerr << "To follow the path, ";
        if (failed.algorithmFix != nullptr) std::cerr << "use " << failed.algorithmFix << ", and ";
        std::cerr << text.smallerStep << ": " << tracedSteps(failed.trace) << " kept to the path";
        if (!stayedElastic(failed.yield))
            std::cerr << ", committing none of them: the model's materials, "
                      << (failed.yield == MaterialYield::yielded ? "which yielded"
                                                                 : "whose elastic range its elements do not tell")
                      << ", were integrated from the step's start at each; a run's steps, each integrating them from "
                         "its own start, were not run, and may fail where these did not";
    } else if (failed.unseenTurn) {
        // No smaller steps were shown to keep to the path.
        std::cerr << "Smaller load factor increments may keep to the path (Newton's smaller steps from the step's "
                     "start did not reach its load, so none is shown to); displacement control (define static "
                     "integrator displacement_control using node ... dof ... increment ...;) or arc length (define "
                     "static integrator arclength_control with arc_length = ... and alpha = ...;) follow it past a "
                     "limit";
    } else if (failed.kind == StepFailure::offPath || failed.trace.reached) {
        // Verified advice: the trace's steps did what it says.
        const bool offPath = failed.kind == StepFailure::offPath;
        // Where the run's algorithm is not Newton, the smaller steps were
        // Newton's: the algorithm comes first, as the steps alone do not
        // take it with the run's own (its tangent kept where Newton forms
        // one at each state).
        // The trace's steps commit nothing: each integrates the materials
        // from the step's start, as the step's own iterations did. Where
        // they yielded (or may have), a run's steps, each integrating them
        // from its own start, follow another path in their plastic range,
        // and their returns meet other strain increments: the trace did not
        // run them, and the line says so.
        const bool unverified = !stayedElastic(failed.yield);
        std::cerr << (offPath ? "To follow the path" : "To take the step");
        if (failed.algorithmFix != nullptr)
            std::cerr << ", use " << failed.algorithmFix << ", with a smaller load factor increment";
        else if (unverified)
            std::cerr << ", a smaller load factor increment may serve";
        else
            std::cerr << ", take a smaller load factor increment";
        std::cerr << " (define load factor increment ...; " << tracedSteps(failed.trace) << " "
                  << (offPath ? "kept to the path" : "reached its load");
        if (unverified)
            std::cerr << ", committing none of them: the model's materials, "
                      << (failed.yield == MaterialYield::yielded ? "which yielded"
                                                                 : "whose elastic range its elements do not tell")
                      << ", were integrated from the step's start at each; a run's steps, each integrating them from "
                         "its own start, were not run, and may fail where these did not";
        std::cerr << ")";
        if (failed.algorithmFix != nullptr)
            std::cerr << ", or, with Newton, give enable subincrement using minimum_time_step = ...; after define "
                         "algorithm Newton; to take such a step again in halves";
        else if (results != nullptr && results->whether_sub_stepping_is_enabled())
            std::cerr << ", or give a smaller minimum_time_step to cut the step further in halves";
        else
            std::cerr << ", or give enable subincrement using minimum_time_step = ...; after define algorithm (which "
                         "switches it off) to take such a step again in halves";
    } else if (smallerFailed || smallerCutShort) {
        const bool substeps = results != nullptr && results->whether_sub_stepping_is_enabled();
        if (substeps)
            std::cerr << "The step was cut as far as it goes: its half, " << text.size / 2 << text.unit
                      << ", would be below minimum_time_step = " << results->get_Minimum_SubStepping_Size()
                      << text.unit << ". ";
        if (iterations != nullptr)
            std::cerr << "Allow more iterations or a looser tolerance (define convergence test ...). ";
        if (smallerFailed)
            std::cerr << "No smaller load factor increment nor "
                      << (substeps ? "smaller minimum_time_step" : "enable subincrement's halves")
                      << " is advised: Newton's steps from the step's start, cut down to " << failed.smallerFinest
                      << ", did not converge either, so smaller steps are not shown to take it, and what keeps the "
                         "iterations from balance is met at the step's start, in the model's state there or in its "
                         "load";
        else
        {
            std::cerr << "Whether smaller steps take the step is not known: those from its start were stopped at "
                         "load factor "
                      << failed.smallerReached << " by the bound of what the account of a failed step runs";
            if (failed.iterationsThatTell > 0)
                std::cerr << " (twice the iterations the step may take); a run whose convergence test allows "
                             "maximum_iterations = "
                          << failed.iterationsThatTell
                          << " (define convergence test ... maximum_iterations = " << failed.iterationsThatTell
                          << ";) tells: the account of this step under that test, taken here, ran to its end"
                          << (substeps ? ""
                                       : "; or give enable subincrement using minimum_time_step = ...; after define "
                                         "algorithm (which switches it off) to take a failing step again in halves");
            else {
                if (failed.iterationsTimed) {
                    // No count is named because of the time, not the count:
                    // what a less loaded machine may name.
                    static_assert(AccountClock::timedFromEquations == 20000, "the line names the bound's size");
                    const KeptPrecision digits(std::cerr, 3);
                    std::cerr << " (twice the iterations the step may take); no maximum_iterations is named: the "
                                 "account of this step under ten times its maximum_iterations, taken here, ";
                    if (failed.iterationsCheckEnded)
                        std::cerr << "ran to its end in " << failed.iterationsCheckSeconds
                                  << " s, more than half the time a run given "
                                  << (failed.iterationsCheckTimes > 10 ? "up to " : "")
                                  << failed.iterationsCheckTimes << " times them would leave it";
                    else
                        std::cerr << "did not end within the " << failed.iterationsCheckSeconds
                                  << " s a run given them would leave it";
                    std::cerr << " (on a model of 20,000 equations or more the account is bounded by twice its "
                                 "step's time as well; that run's is estimated from this step's pace)";
                }
                std::cerr << "; "
                          << (substeps ? "a run with a smaller minimum_time_step tells"
                                       : "a run with a smaller load factor increment (define load factor increment "
                                         "...) tells, or give enable subincrement using minimum_time_step = ...; "
                                         "after define algorithm (which switches it off) to take a failing step "
                                         "again in halves");
            }
        }
    } else if (failed.diverged && failed.overshoot == 0.0) {
        std::cerr << "The iterations diverged from the step's start: " << text.smallerStep;
        if (failed.algorithmFix != nullptr) std::cerr << ", or use " << failed.algorithmFix;
        if (text.halves)
            std::cerr << ", or give enable subincrement using minimum_time_step = ...; after define algorithm (which "
                         "switches it off) to take a failing step again in halves";
    } else if (failed.startedPast && !failed.limit) {
        std::cerr << "The run began past the most the model carries, at load factor " << theDomain->getCurrentTime()
                  << " of its loads, where its tangent is already not positive definite: under load control no "
                     "step takes it further. To follow the model along the branch where it carries less load, drive "
                     "the run by displacement control (define static integrator displacement_control using node ... "
                     "dof ... increment ...;) or by arc length (define static integrator arclength_control with "
                     "arc_length = ... and alpha = ...;)";
    } else if (failed.byFall && !failed.limit && !failed.plateau && text.halves) {
        const double from = theDomain->getCurrentTime();
        std::cerr << "The most the model carries lies between load factor " << from << " and " << from + text.size
                  << " if the model has a peak there; if it has none, the iterations overshot, and a smaller load "
                     "factor increment takes the step (below a peak, smaller steps converge, and they come closer "
                     "to it). To follow the model past a peak, along the branch where it carries less load, drive "
                     "the run by displacement control (define static integrator displacement_control using node ... "
                     "dof ... increment ...;) or by arc length (define static integrator arclength_control with "
                     "arc_length = ... and alpha = ...;)";
    } else if (failed.pastPeak && !failed.limit && !failed.plateau && text.halves) {
        const double from = theDomain->getCurrentTime();
        std::cerr << "The most the model carries lies between load factor " << from << " and " << from + text.size
                  << ": smaller steps come closer to it. To follow the model past that peak, along the branch where "
                     "it carries less load, drive the run by "
                     "displacement control (define static integrator displacement_control using node ... dof ... "
                     "increment ...;) or by arc length (define static integrator arclength_control with arc_length "
                     "= ... and alpha = ...;)";
    } else if (failed.overshoot > 0.0 && text.halves) {
        std::cerr << "To take the step, "
                  << (failed.algorithmFix != nullptr ? failed.algorithmFix : "")
                  << (failed.algorithmFix != nullptr ? ", or " : "")
                  << "take a smaller load factor increment (define load factor increment ...) or give enable "
                     "subincrement using minimum_time_step = ...; after define algorithm (which switches it off) to "
                     "take a failing step again in halves: a smaller step's first increment overshoots less where "
                     "the tangent of its start carries some of its load (a slack string's carries almost none)";
    } else if (failed.nearCollapse && text.halves && !yielded) {
        // No point yielded (or none is known to have): a soft branch of the
        // path, no collapse.
        const double from = theDomain->getCurrentTime();
        std::cerr << "Where the step began, at load factor " << from << ", the model keeps "
                  << (failed.stiffnessLeft <= collapseShare ? "next to none" : "a small share")
                  << " of its initial stiffness along its load, though "
                  << (failed.yield == MaterialYield::unknown ? "whether its materials yielded is not known"
                                                             : "its materials stayed elastic")
                  << ": a soft branch of its path (a buckled member's bending against its axial stiffness, a spring "
                     "that a contact which opened left alone), or a limit of it between load factor "
                  << from << " and " << from + text.size
                  << ", or a step too large for its iterations: a smaller load factor increment (define load factor "
                     "increment ...) tells which (below a limit its steps converge, and the step that fails "
                     "brackets the limit more closely). To follow the model along that branch and past a limit, "
                     "drive the run by displacement control (define static integrator displacement_control using "
                     "node ... dof ... increment ...;) or by arc length (define static integrator arclength_control "
                     "with arc_length = ... and alpha = ...;)";
    } else if (failed.nearCollapse && text.halves && failed.stiffnessLeft <= collapseShare) {
        std::cerr << "The model is at its collapse where the step began, at load factor " << theDomain->getCurrentTime()
                  << ", keeping next to none of its initial stiffness along its load: the most it carries lies near "
                     "that load factor, and load control takes it no further. To follow the model along its "
                     "collapse, drive the run by displacement control (define static integrator displacement_control "
                     "using node ... dof ... increment ...;) or by arc length (define static integrator "
                     "arclength_control with arc_length = ... and alpha = ...;), which go on while the tangent keeps "
                     "some stiffness; along a plateau that keeps none, "
                  << imposedMotion;
    } else if (failed.nearCollapse && text.halves) {
        const double from = theDomain->getCurrentTime();
        std::cerr << "The load asked may be past the most the model carries, its collapse load, which then lies "
                     "between load factor "
                  << from << " and " << from + text.size
                  << "; or the step was too large for its iterations: a smaller load factor increment (define load "
                     "factor increment ...) tells which (below the collapse its steps converge, and the step that "
                     "fails brackets the collapse more closely). To follow the model to its collapse and past it, "
                     "drive the run by displacement control (define static integrator displacement_control using "
                     "node ... dof ... increment ...;) or by arc length (define static integrator arclength_control "
                     "with arc_length = ... and alpha = ...;), which go on while the tangent keeps some stiffness; "
                     "along a plateau that keeps none, "
                  << imposedMotion;
    } else if ((failed.limit || failed.plateau) && text.halves && !yielded) {
        const double from = theDomain->getCurrentTime();
        std::cerr << "A limit or a bifurcation of the model's path lies between load factor " << from << " and "
                  << from + text.size
                  << ": smaller steps come closer to it. To follow the model past it, along the branch where it "
                     "snaps through or along a buckled one, drive the run by displacement control (define static "
                     "integrator displacement_control using node ... dof ... increment ...;) or by arc length "
                     "(define static integrator arclength_control with arc_length = ... and alpha = ...;), which "
                     "tell whether it carries more";
    } else if ((failed.limit || failed.plateau) && text.halves) {
        const double from = theDomain->getCurrentTime();
        std::cerr << "The most the model carries lies between load factor " << from << " and " << from + text.size
                  << ": smaller steps come closer to it. To follow the model to that limit and past it, drive it "
                     "by its motion: "
                  << imposedMotion
                  << "; displacement control (define static integrator displacement_control using node ... dof ... "
                     "increment ...;) and arc length (define static integrator arclength_control with arc_length = "
                     "... and alpha = ...;) go on past a peak where the tangent keeps some stiffness (a hardening "
                     "or softening material), but stop on the plateau of a perfectly plastic one, whose tangent "
                     "their solves meet too";
    } else if (failed.limit && !yielded) {
        std::cerr << "The model carried load factor " << theDomain->getCurrentTime() << " at that step; "
                  << text.integrator
                  << " solves with the tangent too, which is singular at a limit or a bifurcation of the model's "
                     "path: arc length (define static integrator arclength_control with arc_length = ... and alpha = "
                     "...;) follows the path past a limit point, and displacement control of a DOF that moves on "
                     "there (define static integrator displacement_control using node ... dof ... increment ...;) "
                     "past a bifurcation";
    } else if (failed.limit) {
        std::cerr << "The model carried load factor " << theDomain->getCurrentTime() << " at that step; "
                  << text.integrator
                  << " solves with the tangent too, and does not go on along a plateau of the load (a perfectly "
                     "plastic model): "
                  << imposedMotion;
    } else if (failed.farOff && text.halves) {
        std::cerr << "That state tells nothing of a limit of the model: take a smaller load factor increment (define "
                     "load factor increment ...), "
                  << (failed.searchesLine ? "" : "use a line search (define algorithm NewtonLineSearch;), ")
                  << "or give enable subincrement using minimum_time_step = ...; after define algorithm (which "
                     "switches it off) to take a failing step again in halves";
    } else if (failed.kind == StepFailure::singular && singularFromPermeability)
        std::cerr << "The cause is the permeabilities of the brick named above, not a missing support: mend them "
                     "as that line says";
    else if (failed.kind == StepFailure::singular)
        std::cerr << "Hold that DOF (a support) or connect it to an element that gives it stiffness or mass";
    else if (text.variable)
        std::cerr << "Give a smaller minimum_time_step to cut the step further" << (iterations != nullptr ? ", or " : "")
                  << (iterations != nullptr ? iterations : "");
    else if (!text.halves) {
        // Displacement control and arc length find each step's load factor
        // by their own condition: a step is never cut, the sub-increments on
        // or not, so what helps is a shorter step, more iterations or a line
        // search.
        if (results != nullptr && results->whether_sub_stepping_is_enabled())
            std::cerr << "The step was not cut: enable subincrement takes a failing step again in halves under load "
                         "control and in a transient run, not under "
                      << text.integrator << ", whose steps find their own load factor. ";
        if (iterations != nullptr && !failed.searchesLine)
            std::cerr << "Allow more iterations or a looser tolerance (define convergence test ...), " << text.smallerStep
                      << ", or use a line search (define algorithm NewtonLineSearch)";
        else if (iterations != nullptr)
            std::cerr << "Allow more iterations or a looser tolerance (define convergence test ...), or "
                      << text.smallerStep;
        else
            std::cerr << static_cast<char>(std::toupper(static_cast<unsigned char>(text.smallerStep[0])))
                      << text.smallerStep.substr(1);
    } else if (results != nullptr && results->whether_sub_stepping_is_enabled())
        std::cerr << "The step was cut as far as it goes: its half, " << text.size / 2 << text.unit
                  << ", would be below minimum_time_step = " << results->get_Minimum_SubStepping_Size() << text.unit
                  << ", the smallest step a failing step is cut to: give a smaller minimum_time_step to cut it "
                     "further"
                  << (iterations != nullptr ? ", or " : "") << (iterations != nullptr ? iterations : "");
    else
        std::cerr << (iterations != nullptr ? "Allow more iterations or a looser tolerance (define convergence test "
                                              "...), "
                                            : "")
                  << (iterations != nullptr ? text.smallerStep
                                            : std::string(1, static_cast<char>(std::toupper(
                                                                 static_cast<unsigned char>(text.smallerStep[0])))) +
                                                  text.smallerStep.substr(1))
                  << ", or give enable subincrement using minimum_time_step = ...; after define algorithm (which "
                     "switches it off) to take a failing step again in halves";
    std::cerr << ".\n";
    std::cerr.precision(kept);
}

int Analysis::endAtDivergedStep(IncrementalIntegrator& integrator, EquiSolnAlgo& algorithm,
                                const std::function<void()>& rerunStep, const StepAccount& account,
                                bool keepRevertLines) {
    // A factor the memory has no room for ends the run at once, as a refusal.
    if (LinearSOE* soe = integrator.getLinearSOEptr(); soe != nullptr) refuseStepWithoutMemory(*soe);
    if (step_refusal::noted()) {
        // Its line said why; the model goes back to where the step began.
        ResultOutput* results = resultsOf(integrator);
        const bool stepTaken = theDomain->getcommittedTime() != runStartCommittedTime;
        driver_support::revertWithLoads(*theDomain);
        integrator.revertToLastStep();
        if (stepTaken) {
            std::cerr << bar << " Saving the last converged commit step for restart ...\n";
            saveLastConverged(results);
            std::cerr << bar << " Saved the last converged commit step.\n" << bar;
        }
        if (results == nullptr) return -3;
        results->noteFailedRun();
        if (results->getAsyncOutputSwitchStatus()) results->cutAsyncOutputStep();
        return -3;
    }
    FailedStep failed;
    failed.searchesLine = dynamic_cast<const NewtonLineSearch*>(&algorithm) != nullptr;
    // The model back at the last converged step, the run's end told (the
    // account), its restart file written, and the iterations rerun for
    // their output where the run asks for them.
    const auto finish = [&]() -> int {
        ResultOutput* results = resultsOf(integrator);
        // A run that tells its step's end in its own line gives none of the
        // revert's lines, unless it keeps them.
        const bool revertLines = !account || keepRevertLines;
        if (revertLines) std::cerr << bar << " Reverting to last commit ...\n";
        driver_support::revertWithLoads(*theDomain);
        integrator.revertToLastStep();
        if (revertLines)
            std::cerr << bar << " Reverted to last commit at load factor: " << theDomain->getCurrentTime() << "\n";
        if (account) account(failed);
        if (revertLines) std::cerr << bar << " Saving the last converged commit step for restart ...\n";
        saveLastConverged(results);
        if (revertLines) std::cerr << bar << " Saved the last converged commit step.\n" << bar;
        if (results == nullptr) return -3;
        results->noteFailedRun();
        if (results->whether_non_converged_iterations_output_is_enabled()) {
            std::cout << "\n" << "################## Started Writing Iteration Output ######################" << "\n";
            algorithm.switchOutputIterationOption(true);
            rerunStep();
        }
        if (results->getAsyncOutputSwitchStatus()) results->cutAsyncOutputStep();
        return -3;
    };
    if (offPathStep.found) {
        // The step converged, off the path the run followed: nothing of its
        // iterations tells a cause, the trace says where it went.
        failed.kind = StepFailure::offPath;
        failed.trace = offPathStep.trace;
        failed.yield = offPathStep.yield;
        const auto* iterating = dynamic_cast<const IteratingAlgo*>(&algorithm);
        if (iterating != nullptr &&
            !(dynamic_cast<const NewtonRaphson*>(&algorithm) != nullptr && iterating->getTangentFlag() == 0))
            failed.algorithmFix = "define algorithm Newton; (which forms the tangent at each state its iterations "
                                  "reach)";
        failed.unseenTurn = offPathStep.turn.found;
        // Displacement control and arc length find the step's load factor,
        // and the trace drove a DOF to the step's end.
        const bool controlled = offPathStep.controlled;
        const double stepLoad = controlled ? offPathStep.stepLoad : theDomain->getCurrentTime();
        const TraceSummary& traced = offPathStep.trace;
        if (failed.unseenTurn) {
            const UnseenTurn& turn = offPathStep.turn;
            const KeptPrecision digits(std::cerr, 4);
            std::cerr << "The step's iterations converged, at load factor " << std::setprecision(10)
                      << stepLoad << std::setprecision(4) << ", to a state that turns node "
                      << turn.node << " by " << turn.turn << " rad over the step, where the chord of element "
                      << turn.element << " (between nodes " << turn.first << " and " << turn.second << ") turned by "
                      << turn.chord
                      << " rad: the element reads the turns of its ends against its chord from their sines, which "
                         "tell no turn past a quarter (it reads such a turn as a smaller one, and a whole turn as "
                         "none), so its forces are those of another state than the one the step's results hold. "
                         "Newton, taking the step again from its start in "
                      << traceSteps(offPathStep.trace);
            if (controlled && traced.pieces > 0)
                std::cerr << ", did not reach the step's end (" << traced.drive << " at " << std::setprecision(10)
                          << offPathStep.driveEnd << traced.unit << ")";
            else
                std::cerr << ", did not reach the step's " << (controlled ? "end" : "load");
            if (offPathStep.traceLimit)
                std::cerr << " (it met a limit of the model's path between load factor " << std::setprecision(10)
                          << offPathStep.traceFrom << " and " << offPathStep.traceTo << ")";
            else if (controlled && traced.pieces > 0)
                std::cerr << " (it converged to " << std::setprecision(10) << offPathStep.driveReached << traced.unit
                          << ", at load factor " << offPathStep.traceFrom << ", and no further)";
            else if (offPathStep.trace.pieces > 0)
                std::cerr << " (it converged to load factor " << std::setprecision(10) << offPathStep.traceFrom
                          << " and no further)";
            std::cerr << ": no state of the path " << (controlled ? "there" : "at that load")
                      << " is known to set the step's against, and the run does not take it.\n";
            return finish();
        }
        if (controlled) {
            const KeptPrecision digits(std::cerr, 4);
            std::cerr << "The step's iterations converged, at load factor " << std::setprecision(10) << stepLoad
                      << std::setprecision(4)
                      << ", to an equilibrium off the path the run followed: Newton, taking the step again from its "
                         "start in "
                      << traceSteps(traced) << ", converged at each and reached the step's end, " << traced.drive
                      << " at " << std::setprecision(10) << offPathStep.driveEnd << traced.unit << ", at load factor "
                      << offPathStep.pathLoad << std::setprecision(4)
                      << ", in a state that differs from the step's (DOF " << offPathStep.dof << " of node "
                      << offPathStep.node << ": " << offPathStep.reached << " in the step's state, "
                      << offPathStep.path
                      << " on the path, the largest difference of its kind). The step's state is not the path's "
                         "there (one of another branch of the model's equilibria, which its iterations went to from "
                         "its start): its results would not continue the path the run followed, and the run does not "
                         "take them.\n";
            return finish();
        }
        {
        const KeptPrecision digits(std::cerr, 4);
        std::cerr << "The step's iterations converged, at load factor " << std::setprecision(10)
                  << theDomain->getCurrentTime() << std::setprecision(4)
                  << ", to an equilibrium off the path the run followed: Newton, taking the step again from its "
                     "start in "
                  << traceSteps(offPathStep.trace)
                  << ", converged at each with no sign of a limit between and reached at that load a state that "
                     "differs from it (DOF "
                  << offPathStep.dof << " of node " << offPathStep.node << ": " << offPathStep.reached
                  << " in the step's state, " << offPathStep.path
                  << " on the path, the largest difference of its kind). The step's state is not the path's at "
                     "that load (one of another branch of the model's equilibria, which its iterations went to "
                     "from its start, or one the convergence test accepts far from the path's): its results would "
                     "not continue the path of the loads asked, and the run does not take them.\n";
        }
        return finish();
    }
    // What the account may run to decide its lines (accountShares).
    ConvergenceTest* stepTest = algorithm.getConvergenceTest();
    const int stepMaximum = stepTest != nullptr ? stepTest->getMaxNumTests() : 0;
    const AccountShares shares =
        accountShares(stepMaximum, stepTest != nullptr && stepTest->getNumTests() >= stepMaximum);
    long keptForRerun = shares.keptForRerun;
    diagnosisLeft = shares.forTrace;
    // And, where the step's own iterations took long, by twice their time:
    // the iterations of the smaller steps cost more than the step's own
    // where those formed no tangent (modified Newton, BFGS), on a model whose
    // factorisation dominates. The time of the iterations kept for the rerun,
    // at the step's own pace, is kept for it too.
    LinearSOE* soe = integrator.getLinearSOEptr();
    accountClock.start(stepSecondsDone,
                       stepTest != nullptr ? std::min(stepTest->getNumTests(), stepTest->getMaxNumTests()) : 0,
                       keptForRerun, soe != nullptr ? soe->getNumEqn() : 0, algorithm.stepIterations().laterPace(),
                       stepTest != nullptr && stepTest->getNumTests() >= stepMaximum);
    struct BudgetEnd {
        long& left;
        AccountClock& clock;
        ~BudgetEnd() {
            left = -1;
            clock.stop();
        }
    } budgetEnd{diagnosisLeft, accountClock};
    // Whether the rerun with more iterations was held short of ten times the
    // step's maximum by that bound (and so told as not tried beyond it).
    bool rerunBounded = false;
    const auto moreIterations = [&] {
        diagnosisLeft += std::exchange(keptForRerun, 0L);
        const bool take = convergesWithMoreIterations(algorithm);
        rerunBounded = !take && moreIterationsTried < 10 * stepMaximum;
        return take;
    };
    LinearSOESolver* solver = soe != nullptr ? soe->getSolver() : nullptr;
    // Only a static step of load control is read for a limit of the
    // model's path: its load factor is the one asked.
    const bool watched = pastReferenceAtStepStart >= 0 && solver != nullptr;
    // A copy: a step tried again with more iterations leaves its own.
    const EquiSolnAlgo::StepIterations done = algorithm.stepIterations();
    bool retried = false;
    // Whether the state the last iteration reached is one of the model's
    // path (a state in balance with a load of its pattern): only what is
    // seen at such states tells of the path; an iteration that went far
    // out reached states that tell of themselves.
    const bool lastOnPath = !watched || algorithm.lastStateOnPath();
    // The tangent of the state the last iteration reached, formed and
    // factorised once (it takes the system's matrix and solution) where
    // that state is one of the path: the equation at which it is singular
    // where the initial stiffness holds (-1: none), whether it lost the
    // definiteness of the run's first tangent, and the work of the
    // increment it gives for the last unbalance (dU . K dU).
    bool trialChecked = false, trialPastReference = false;
    int trialLost = -1;
    Vector trialUnbalance;
    double trialWork = 0.0;
    const auto checkTrialState = [&] {
        if (trialChecked || integrator.getAnalysisModelPtr() == nullptr || !lastOnPath) return;
        trialChecked = true;
        if (soe != nullptr) trialUnbalance = soe->getB();
        const long before = solver != nullptr ? solver->factorisationsPastReference() : 0;
        trialLost = equationLostAtTrialState(integrator, &trialWork);
        trialPastReference = solver != nullptr && solver->factorisationsPastReference() > before;
    };
    // A static step of load control whose iterations formed, at a state of
    // the model's path, a tangent that is no longer positive definite (or
    // whose last state, one of the path, has one), where the run's first
    // was: its load is past a peak of the model's path, or at a plateau of
    // it (the stiffness it keeps, below, tells which). So does a tangent whose
    // increment did work against its unbalance of the other sign than the
    // step's first (a tangent that is not symmetric, whose factorisation
    // tells nothing of its definiteness). An iteration along whose
    // increment between states of the path the model's forces fell tells
    // the same where the iterations kept their first tangent.
    bool forcesFell = false;
    // A run whose first tangent was not positive definite began past a
    // peak (an earlier stage took the model down a softening branch).
    const bool startedPast = watched && !indefiniteByMake && solver->referenceNotPositiveDefinite();
    const auto pastPeak = [&] {
        if (!watched) return false;
        if (startedPast) return true;
        if (algorithm.getNumPathTangentsPast() > signsAtStepStart.pathTangents) return true;
        if (algorithm.getNumPathIndefiniteTangents() > signsAtStepStart.pathIndefinite) return true;
        checkTrialState();
        if (trialPastReference) return true;
        forcesFell = algorithm.getNumPathFallingSecants() > signsAtStepStart.pathFalls;
        return forcesFell;
    };
    // The step traced from its start (traceFailedStep), once, where what
    // its own iterations met is to be told: the states the trace converges
    // to are the path's.
    PathTrace trace;
    bool traceTaken = false;
    const auto traced = [&]() -> const PathTrace& {
        if (!traceTaken && watched) trace = traceFailedStep();
        traceTaken = true;
        return trace;
    };
    // What the materials tell of their elastic range: at the states of the
    // trace where it was taken (the path's), else at the state the step's
    // last iteration reached (under displacement control and arc length,
    // which are not traced).
    const MaterialYield atFailure = materialYieldOf(*theDomain);
    const auto yieldKnown = [&] {
        return traceTaken && trace.found != PathTrace::Found::nothing ? trace.yield : atFailure;
    };
    // Words for a singular tangent at a state of a step whose load smaller
    // steps reach.
    const char* const withinReach = "at a state the step's iterations reached, which tells nothing of a limit of the "
                                    "model: smaller steps from the step's start reach its load (named below)";
    // Words for one where those smaller steps were stopped by the bound of
    // what the account runs: whether it tells a limit is not known.
    const char* const notSettled = "at a state the step's iterations reached, which is not known to tell a limit of "
                                   "the model: smaller steps from the step's start, which would tell, were stopped "
                                   "short of its load (named below)";
    // Whether the initial stiffness holds the DOF a singular tangent lost.
    bool singularHeld = false;
    if (soe != nullptr && soe->getSingularEquation() >= 0 && integrator.getAnalysisModelPtr() != nullptr) {
        // The singular tangent was formed at the state the last iteration
        // reached (the step's start, for the algorithms that keep its
        // tangent): off the path, a state far out took the stiffness, and
        // tells nothing of a limit of the model; neither does one of a step
        // whose load the path reaches.
        const bool held = initialStiffnessHolds(integrator);
        singularHeld = held;
        failed.kind = StepFailure::singular;
        int node = 0, dof = 0;
        failed.liftOff = equationOwner(*integrator.getAnalysisModelPtr(), soe->getSingularEquation(), node, dof) &&
                         contact_watch::liftedOffAt(*theDomain, node).contact != 0;
        const bool reachable = held && !failed.liftOff && traced().found == PathTrace::Found::reached;
        // The smaller steps stopped by the account's bound settle nothing.
        const bool unsettledState = held && !failed.liftOff && lastOnPath && traced().unfinished;
        failed.unchecked = unsettledState;
        failed.limit = held && lastOnPath && !reachable && !unsettledState;
        failed.farOff = held && (!lastOnPath || reachable);
        reportSingularEquation(*integrator.getAnalysisModelPtr(), soe->getSingularEquation(), held,
                               "The system of equations",
                               reachable        ? withinReach
                               : !lastOnPath    ? "at a state an iteration reached far off the model's path (its "
                                                  "unbalance no load of the model's pattern)"
                               : unsettledState ? notSettled
                                                : nullptr,
                               yieldKnown());
    } else if (soe != nullptr && integrator.getAnalysisModelPtr() != nullptr) {
        // Iterations that ran out: where the model is farthest from balance.
        ConvergenceTest* test = algorithm.getConvergenceTest();
        if (test != nullptr && test->getNumTests() >= test->getMaxNumTests()) {
            failed.kind = StepFailure::iterations;
            failed.iterations = test->getMaxNumTests();
            if (const auto* named = dynamic_cast<const HistoryConvergenceTest*>(test)) failed.test = named->statementName();
            failed.noFreeUnknowns = soe->getNumEqn() == 0;
            const int farthest = reportLargestUnbalance(*integrator.getAnalysisModelPtr(), soe->getB());
            // Iterations that move the model by its round-off do not stall:
            // their test cannot be met at the model's scale.
            // Positions far from the origin (survey coordinates) carry the
            // round-off of their size, whatever the model spans.
            double moved = 0.0, far = 0.0, low[3] = {0.0, 0.0, 0.0}, high[3] = {0.0, 0.0, 0.0};
            bool first = true;
            NodeIter& nodes = theDomain->getNodes();
            while (Node* node = nodes()) {
                moved = std::max(moved, node->getTrialDisp().Norm());
                const Vector& at = node->getCrds();
                far = std::max(far, at.Norm());
                for (int a = 0; a < 3 && a < at.size(); ++a) {
                    low[a] = first ? at(a) : std::min(low[a], at(a));
                    high[a] = first ? at(a) : std::max(high[a], at(a));
                }
                first = false;
            }
            const double span = std::sqrt((high[0] - low[0]) * (high[0] - low[0]) +
                                          (high[1] - low[1]) * (high[1] - low[1]) +
                                          (high[2] - low[2]) * (high[2] - low[2]));
            const double increment = soe->getX().Norm();
            // Iterations past the most the model carries run out whatever
            // the tolerance: that comes first.
            failed.pastPeak = pastPeak();
            // The least measure the iterations reached, and whether they
            // grew without bound (the last far above the least and the
            // first): a state that diverged carries no round-off of the
            // model.
            const Vector& norms = test->getNorms();
            // An iteration whose update failed was counted and not measured:
            // its entry is left at zero, which no failed step's last measure
            // is.
            int tests = std::min(test->getNumTests(), norms.size());
            while (tests > 1 && norms(tests - 1) == 0.0) --tests;
            double least = std::numeric_limits<double>::infinity();
            for (int k = 0; k < tests; ++k) least = std::min(least, norms(k));
            const bool grew = tests > 1 && norms(tests - 1) > 1e3 * least && norms(tests - 1) > norms(0);
            // Iterations whose measure reached no finite number, or grew so,
            // diverged: their state tells nothing of the model's round-off,
            // and no tolerance is read from it. (An average over no free
            // unknowns is no number from the start: told on its own.)
            bool finite = tests > 0;
            for (int k = 0; k < tests; ++k) finite = finite && std::isfinite(norms(k));
            failed.diverged = !failed.pastPeak && !failed.noFreeUnknowns && (grew || !finite);
            // A tolerance two orders below the round-off of the test's
            // measure is met by no iteration, whatever the algorithm. The
            // forces it is a difference of are those on the DOFs that enter
            // the system (a support's load enters no unbalance).
            const auto* history = dynamic_cast<const HistoryConvergenceTest*>(test);
            const MeasureFloor floor =
                measureFloor(*test, forceScales(*theDomain, true).forces, moved, soe->getNumEqn());
            // A transient run's displacements may have grown without bound
            // (a time step past the stable one): their round-off is no
            // floor of a test that a user sets for the model.
            failed.belowRoundOff = !failed.pastPeak && !failed.diverged && history != nullptr && floor.value > 0.0 &&
                                   std::isfinite(floor.value) &&
                                   dynamic_cast<StaticIntegrator*>(&integrator) != nullptr &&
                                   history->getTolerance() < 1e-2 * floor.value;
            if (failed.diverged && tests > 0) {
                const KeptPrecision digits(std::cerr, 3);
                std::cerr << "The step's iterations diverged: the measure of its test (" << failed.test << ") went from "
                          << norms(0) << " at its first iteration to " << norms(tests - 1);
                if (!finite) std::cerr << ", not a finite number";
                std::cerr << ", far from any balance; the states they reached tell nothing of the model's round-off, "
                             "nor of its path.\n";
            } else if (failed.belowRoundOff) {
                const KeptPrecision digits(std::cerr, 3);
                std::cerr << "The test's tolerance, " << history->getTolerance() << " (" << failed.test
                          << "), is below what the arithmetic can reach: its measure, " << floor.of
                          << ", is computed ";
                if (floor.scale > 0.0)
                    std::cerr << "from values of about " << floor.scale << floor.unit;
                else
                    std::cerr << "as a ratio";
                std::cerr << " to about " << floor.value << floor.unit << " (an estimate: the precision of doubles, "
                          << std::numeric_limits<double>::epsilon() << (floor.scale > 0.0 ? ", times them" : "")
                          << ")";
                // The estimate is no bound: an iteration may come below it.
                if (least >= floor.value)
                    std::cerr << ", and no iteration came below that";
                else
                    std::cerr << ", and the iterations came no lower than " << least << floor.unit;
                std::cerr << ". Give a tolerance well above " << std::max(floor.value, least) << floor.unit << ".\n";
            } else if (increment > 1e-12 * std::max({moved, span, far})) {
                if (!failed.pastPeak) reportStalledNewton(algorithm, *test, theDomain, farthest);
            } else if (increment > 0.0) {
                // Elements that form their strains from the nodes' positions
                // (the nonlinear shell, the corotational beams) carry forces
                // to the round-off of those positions times their stiffness.
                const KeptPrecision digits(std::cerr, 3);
                std::cerr << "The iterations' increments (" << increment
                          << ") are at the round-off of the nodes' positions (the model spans " << span << " m";
                if (far > 2.0 * span) std::cerr << ", " << far << " m from the origin at its farthest";
                // What the test measures (its statement's name, taken for the
                // failed step above), and whether it is relative already.
                const bool increments = failed.test.find("Displacement_Increment") != std::string::npos ||
                                        failed.test.find("Energy_Increment") != std::string::npos;
                const bool relative = failed.test.find("Relative") != std::string::npos;
                std::cerr << (increments ? "): the increments left are what the nodes' positions can be computed "
                                           "to, and the test's tolerance is below them"
                                         : "): the unbalance left is what the model's forces can be computed to, "
                                           "and the test's tolerance is below it")
                          << ". Loosen the tolerance"
                          << (increments || relative ? "" : ", or use a relative test (Relative_Norm_Unbalanced_Force)")
                          << ".\n";
            }
        }
    }
    // Iterations that kept a tangent of their own (modified Newton, BFGS)
    // meet no singular system where the model reaches its limit load: the
    // tangent of the state they reached tells it.
    if (failed.kind != StepFailure::singular && integrator.getAnalysisModelPtr() != nullptr) {
        checkTrialState();
        if (trialLost >= 0) {
            const bool reachable = traced().found == PathTrace::Found::reached;
            const bool unsettledState = traced().unfinished;
            reportSingularEquation(*integrator.getAnalysisModelPtr(), trialLost, true,
                                   "The tangent of the state the last iteration reached",
                                   reachable ? withinReach : unsettledState ? notSettled : nullptr, yieldKnown());
            failed.limit = !reachable && !unsettledState;
            failed.unchecked = failed.unchecked || unsettledState;
        } else if (failed.kind == StepFailure::other && !failed.pastPeak) {
            failed.pastPeak = pastPeak();
        }
    }
    failed.startedPast = failed.pastPeak && startedPast;
    failed.byFall = failed.pastPeak && !startedPast && forcesFell;
    // A tangent of a state of the path that lost the run's first's
    // definiteness along the way the iterations went: a softening (its
    // stiffness there negative), or a plateau of the load, where it has
    // lost all of it (a perfectly plastic material yielded through, whose
    // tangent comes out zero but for round-off, of either sign). Told
    // apart by the stiffness left, the tangent's along its increment over
    // the initial stiffness's along the same unbalance B: (B . K0^-1 B) /
    // (B . K^-1 B).
    // The tangent of the last state, where that is one of the path, is read
    // so whatever its definiteness: a zero stiffness but for round-off may
    // come out positive (the algorithms that keep the step's first tangent
    // meet it there, on the plateau they cannot leave).
    if (watched && !failed.limit && !failed.byFall && !failed.startedPast &&
        (failed.pastPeak || (trialChecked && !failed.liftOff && failed.kind != StepFailure::singular))) {
        const bool atLost = failed.pastPeak && done.lostOnPath;
        const Vector* unbalance = atLost ? &done.lostUnbalance : trialChecked ? &trialUnbalance : nullptr;
        const double work = atLost ? done.lostWork : trialWork;
        const double initial = unbalance != nullptr ? initialFlexibility(integrator, *unbalance) : 0.0;
        if (initial > 0.0 && std::isfinite(work) && std::fabs(initial) <= plateauShare * std::fabs(work)) {
            failed.plateau = failed.pastPeak = true;
            failed.stiffnessLeft = work != 0.0 ? initial / work : 0.0;
        }
    }
    // Where the iterations saw no sign of a limit at a state of the path,
    // what they did tells whether the step's load may be past the most the
    // model carries: an increment that overshot (the first state reached
    // carries more than the step asks for, by a load increment or more:
    // the model stiffens, and the step's load is within its reach), or
    // iterations that came no nearer to balance than the step's start,
    // whose first increment fell short of the load (its state carries less
    // than the step asks for: no overshoot, as a yielded model that
    // unloads elastically makes), from a state whose stiffness along its
    // load has fallen to a small share of the initial stiffness's (a model
    // near its collapse).
    if (watched && !failed.pastPeak && !failed.limit && !failed.liftOff && !failed.noFreeUnknowns &&
        !failed.belowRoundOff && (failed.kind != StepFailure::singular || failed.farOff) && done.increments > 0) {
        // The algorithms that keep the step's first tangent go on from an
        // overshoot with it (Newton's forms the tangent where it went, and
        // a stall of its iterations is told on its own).
        const bool keepsTangent =
            dynamic_cast<ModifiedNewton*>(&algorithm) != nullptr || dynamic_cast<BFGS*>(&algorithm) != nullptr;
        if (keepsTangent && done.firstAlong <= -1.0) {
            failed.overshoot = -done.firstAlong;
            failed.algorithmFix = "define algorithm Newton; (which forms the tangent at each state its iterations "
                                  "reach, and so follows the stiffening)";
        } else if (done.firstAlong > 0.0 && done.leastUnbalance >= done.startUnbalance && done.firstWork > 0.0) {
            const double initial = initialFlexibility(integrator, algorithm.stepLoad());
            if (initial > 0.0 && done.firstWork >= collapseFlexibility * initial) {
                failed.nearCollapse = true;
                failed.stiffnessLeft = initial / done.firstWork;
            }
        }
    }
    // What the step's own iterations told, or did not, held to the trace:
    // where the path reaches the step's load no limit lies within the step,
    // whatever its iterations met (a slack string's turned its nodes by half
    // a turn, at states that balance a load of the pattern); where the
    // trace met a limit, or stopped where the model keeps a small share of
    // its initial stiffness, the path tells it, whatever the iterations
    // showed (BFGS on a plastic plateau forms no tangent there). Where the
    // path reaches the load, the trace's steps are the way the advice names
    // (a step whose first increment overshot among them); where it reaches
    // it only at a state that keeps next to none of the initial stiffness,
    // the load is at the model's collapse. A step of no free unknowns, a
    // tolerance below round-off, a lift-off, a run that began past a peak
    // and a mechanism are no matter of the path.
    const bool claimed =
        failed.limit || failed.pastPeak || failed.plateau || failed.nearCollapse || failed.byFall || failed.farOff;
    const bool traceable = watched && !failed.noFreeUnknowns && !failed.belowRoundOff && !failed.liftOff &&
                           !failed.startedPast && (failed.kind != StepFailure::singular || singularHeld);
    if (traceable) {
        const PathTrace& t = traced();
        if (t.unfinished) {
            // Stopped by the bound of what the account runs, short of the
            // step's load: the signs of a limit the step's own iterations
            // met, which those steps would settle, are not told as one.
            // (Iterations that came no nearer to balance than the step's
            // start, from a soft state, are told as they are: a collapse or
            // a step too large for them.)
            const bool told = failed.limit || failed.pastPeak || failed.plateau || failed.byFall || failed.farOff;
            failed.unchecked = failed.unchecked || told;
            failed.limit = failed.pastPeak = failed.plateau = failed.byFall = false;
        } else if (t.found == PathTrace::Found::reached) {
            // The path reaches the step's load: however little stiffness
            // its last state keeps (a column's bending past its buckling
            // load against its axial stiffness, a spring left alone by a
            // contact that opened), its load has not stopped rising there.
            failed.limit = failed.pastPeak = failed.plateau = failed.nearCollapse = failed.byFall = false;
            failed.trace = t.summary();
        } else if (t.found == PathTrace::Found::limit &&
                   (!claimed ||
                    ((failed.byFall || failed.nearCollapse || failed.farOff) && !failed.limit && !failed.plateau))) {
            // The trace's limit, where the iterations told none, only one of
            // two causes (forces that fell along an increment, a stiffness
            // run low) or a state far off the path: the path settles it.
            failed.byFall = failed.nearCollapse = false;
            failed.traced = failed.pastPeak = true;
            failed.plateau = t.plateau;
            failed.stiffnessLeft = t.stiffnessLeft;
        } else if (t.found == PathTrace::Found::stopped && t.from == theDomain->getcommittedTime() &&
                   (failed.limit || failed.pastPeak) && !failed.plateau) {
            // A limit read from the step's own iterates where Newton's
            // smaller steps from its start stopped at their first, with no
            // sign of one: those iterates are not known to be states of the
            // path (a string's swing far off it balances a load of its
            // pattern too), and do not establish a limit. Where the smaller
            // steps went some way before they stopped, the limit the
            // iterates showed lies where they stopped (a softening soil
            // whose tangent is not symmetric shows no loss of definiteness
            // on the way), and is told.
            failed.limit = failed.pastPeak = failed.byFall = false;
            failed.unsettled = true;
        } else if (t.found == PathTrace::Found::stopped && t.smallest && t.driveNode != 0 &&
                   // Pieces held to a handful of iterations each tell
                   // nothing by stopping.
                   algorithm.getConvergenceTest() != nullptr &&
                   algorithm.getConvergenceTest()->getMaxNumTests() >= minimumTraceIterations &&
                   !failed.limit && !failed.plateau && !(failed.nearCollapse && !failed.diverged) &&
                   !(failed.pastPeak && !failed.byFall) &&
                   !(failed.kind == StepFailure::iterations &&
                     (retried = true, failed.moreIterationsTake = moreIterations()))) {
            // Smaller steps, cut down as far as the trace goes, stopped with
            // no sign of a limit: the path reaches where they stopped, and
            // whether the model carries more is not known; displacement
            // control of the DOF the path moved most tells it.
            failed.pastPeak = failed.byFall = failed.nearCollapse = false;
            failed.limitUnknown = true;
            failed.trace = t.summary();
            failed.reachedMost = t.from;
            failed.stoppedTo = t.to;
            failed.driveNode = t.driveNode;
            failed.driveDof = t.driveDof;
            failed.driveMotion = t.driveMotion;
            failed.driveBefore = t.driveBefore;
            failed.driveElastic = t.driveElastic;
            failed.driveNear = t.driveNear;
            failed.nearLoad = t.nearLoad;
        } else if (t.found == PathTrace::Found::stopped && !claimed && t.stiffnessLeft > 0.0 &&
                   t.stiffnessLeft * collapseFlexibility <= 1.0) {
            failed.traced = failed.nearCollapse = true;
            failed.stiffnessLeft = t.stiffnessLeft;
        }
    }
    // What the trace showed of smaller steps, for the advice: pieces that
    // did not converge from the step's start at the smallest size it cuts
    // them to show that no step down to that size takes it; a trace the
    // account's bound stopped short of the load shows nothing of them.
    if (traceable) {
        const PathTrace& t = traced();
        if (t.unfinished && t.from != theDomain->getCurrentTime()) {
            failed.smallerCutShort = true;
            failed.smallerReached = t.from;
            // Stopped by its count: the account of a run allowed more
            // iterations, taken here, is what the advice names where it
            // runs to its end.
            if (!t.byTime && stepMaximum > 0) {
                const CountCheck check = iterationsTraceFinishesWith(stepMaximum);
                failed.iterationsThatTell = check.iterations;
                failed.iterationsTimed = check.timed;
                failed.iterationsCheckEnded = check.ended;
                failed.iterationsCheckSeconds = check.traceSeconds;
                failed.iterationsCheckTimes = check.timesWeighed;
            }
        } else if (t.found == PathTrace::Found::stopped && t.smallest && !failed.limitUnknown &&
                   t.from == theDomain->getcommittedTime() &&
                   // Pieces held to a handful of iterations each tell
                   // nothing by stopping.
                   algorithm.getConvergenceTest() != nullptr &&
                   algorithm.getConvergenceTest()->getMaxNumTests() >= minimumTraceIterations) {
            failed.smallerFailed = true;
            failed.smallerFinest = t.to - t.from;
        }
    }
    failed.yield = yieldKnown();
    const bool elastic = stayedElastic(failed.yield), yielded = failed.yield == MaterialYield::yielded;
    // What the materials told, where no point is known to have yielded.
    const char* const materials = elastic ? "its materials stayed elastic: no point of them yielded"
                                          : "whether its materials yielded is not known: its elements do not tell";
    // The algorithm that follows the path where the one defined did not.
    const auto* iterating = dynamic_cast<const IteratingAlgo*>(&algorithm);
    if ((failed.trace.reached || failed.diverged) && failed.algorithmFix == nullptr && iterating != nullptr &&
        !(dynamic_cast<const NewtonRaphson*>(&algorithm) != nullptr && iterating->getTangentFlag() == 0))
        failed.algorithmFix = "define algorithm Newton; (which forms the tangent at each state its iterations "
                              "reach)";
    if (failed.overshoot > 0.0) {
        const KeptPrecision digits(std::cerr, 3);
        std::cerr << "The step's first increment overshot: at the state it reached the model's resisting forces "
                     "along the load exceed the load the step asks for by "
                  << failed.overshoot
                  << " times the step's load increment (the model stiffens as it moves: the tangent of the step's "
                     "start gives far too large an increment). The model carries the load asked within that "
                     "increment's reach; the iterations that followed did not come back to balance.\n";
    }
    if (failed.trace.reached) {
        const KeptPrecision digits(std::cerr, 10);
        std::cerr << "Newton, taking the step again from its start in " << traceSteps(failed.trace)
                  << " (without their commits), converged at each and reached load factor "
                  << theDomain->getCurrentTime()
                  << " with no sign of a limit between: the states it reached are in balance, their tangents keep "
                     "the definiteness of the run's first, and no step among them jumped. The step's load lies on the "
                     "model's path, within reach of smaller steps; "
                  << (failed.diverged           ? "the step's own iterations diverged from its start"
                      : failed.overshoot > 0.0  ? "the step's own iterations did not come back from their first "
                                                  "increment's overshoot"
                      : claimed                 ? "what the step's own iterations met was of states off that path, "
                                                  "and they did not converge from its start"
                                                : "the step's own iterations did not converge from its start")
                  << ".\n";
    } else if (failed.limitUnknown) {
        const KeptPrecision digits(std::cerr, 10);
        std::cerr << "Newton, taking the step again from its start in " << traceSteps(failed.trace)
                  << " (without their commits), converged to load factor " << failed.reachedMost
                  << " and no further (its step to " << failed.stoppedTo
                  << " did not converge, and was cut no further): the model's path reaches load factor "
                  << failed.reachedMost
                  << ", with no sign of a limit at its states; whether the model carries more, and so whether it "
                     "carries the step's load, is not known.\n";
    } else if (failed.unsettled) {
        const KeptPrecision digits(std::cerr, 10);
        std::cerr << "Newton, taking the step again from its start in " << traceSteps(trace.summary())
                  << " (without their commits), converged to load factor " << trace.from
                  << " and no further (its step to " << trace.to
                  << " did not converge either), with no sign of a limit: the tangents that lost their "
                     "definiteness in the step's own iterations were of states not known to be on the model's path, "
                     "so whether the step's load is past a limit of the model is not known"
                  << (failed.smallerFailed ? ".\n" : ". Smaller load factor increments tell: below a limit they "
                                                       "converge.\n");
    } else if (failed.traced) {
        const KeptPrecision digits(std::cerr, 10);
        std::cerr << "Newton, taking the step again from its start in " << traceSteps(trace.summary())
                  << " (without their commits), converged to load factor " << trace.from;
        if (failed.nearCollapse)
            std::cerr << " and no further (its step to " << trace.to << " did not converge), where the model keeps "
                      << std::setprecision(3) << failed.stiffnessLeft << " of its initial stiffness along its load "
                      << (yielded ? "(its materials yielding towards a collapse, or softening)"
                                  : std::string("(a soft branch of its path; ") + materials + ")");
        else if (failed.plateau && yielded)
            std::cerr << ", and in its step to " << trace.to
                      << " reached a state of the model's path (a state in balance with a load of its pattern) whose "
                         "tangent keeps no stiffness along its load but round-off: the model carries no more load as "
                         "it moves on there (its materials yielded through with no hardening left, as a perfectly "
                         "plastic one), and load factor "
                      << theDomain->getCurrentTime()
                      << ", which the step asks for, is past the most it carries (its limit load, a collapse)";
        else if (failed.plateau)
            std::cerr << ", and in its step to " << trace.to
                      << " reached a state of the model's path (a state in balance with a load of its pattern) whose "
                         "tangent keeps no stiffness along its load but round-off: a limit point of the path, where "
                         "the model snaps through, or a bifurcation, where it buckles (" << materials
                      << "); whether it carries more past there (along a buckled branch), and so load factor "
                      << theDomain->getCurrentTime() << ", which the step asks for, is not known";
        else
            std::cerr << ", and met a limit of the path in its step to " << trace.to
                      << " (a state whose tangent lost the definiteness of the run's first, or a step that jumped): "
                         "the model carries less load as it moves on there "
                      << (elastic ? "(it snaps through or buckles: its materials stayed elastic)"
                                  : "(its material softens past its peak strength, or it snaps through or buckles)")
                      << ", and load factor " << theDomain->getCurrentTime()
                      << ", which the step asks for, is past the most it carries";
        std::cerr << (failed.kind == StepFailure::other
                          ? ". Where a material point's update failed above, the step's own iterations had gone far "
                            "out past that limit: that comes of the load, not of the point.\n"
                          : ".\n");
    } else if (failed.nearCollapse) {
        const KeptPrecision digits(std::cerr, 3);
        std::cerr << "No iteration of the step came nearer to balance than its start (the norm of the least "
                     "unbalance they reached, "
                  << done.leastUnbalance << ", is above that of the step's own load increment, " << done.startUnbalance
                  << "), and where the step began the model keeps " << failed.stiffnessLeft
                  << " of its initial stiffness along its load "
                  << (yielded ? "(its materials yielding towards a collapse, or softening)"
                              : std::string("(a soft branch of its path; ") + materials + ")")
                  << (failed.kind == StepFailure::other || failed.farOff
                          ? ". Where a material point's update or the system failed above, the iterations had "
                            "gone far out, to states of no balance: that comes of the load or of the step's size, "
                            "not of the point.\n"
                          : ".\n");
    } else if (failed.plateau && !yielded) {
        const KeptPrecision digits(std::cerr, 3);
        std::cerr << "The tangent stiffness at a state of the model's path the step's iterations reached (a state in "
                     "balance with a load of its pattern) has lost all its stiffness along the way they went: what "
                     "it keeps there, "
                  << std::fabs(failed.stiffnessLeft)
                  << " of the initial stiffness, is round-off: a limit point of the path, where the model snaps "
                     "through, or a bifurcation, where it buckles ("
                  << materials << "); whether it carries load factor " << std::setprecision(10)
                  << theDomain->getCurrentTime() << ", which the step asks for, is not known"
                  << (failed.kind == StepFailure::other
                          ? ". Where a material point's update failed above, an increment of those iterations "
                            "took it far out from that state: that comes of the load, not of the point.\n"
                          : ".\n");
    } else if (failed.plateau) {
        const KeptPrecision digits(std::cerr, 3);
        std::cerr << "The tangent stiffness at a state of the model's path the step's iterations reached (a state in "
                     "balance with a load of its pattern) has lost all its stiffness along the way they went: what "
                     "it keeps there, "
                  << std::fabs(failed.stiffnessLeft)
                  << " of the initial stiffness, is round-off. The model carries no more load as it "
                     "moves on there (its materials yielded through with no hardening left, as a perfectly plastic "
                     "one): load factor "
                  << std::setprecision(10) << theDomain->getCurrentTime()
                  << ", which the step asks for, is past the most it carries (its limit load, a collapse)"
                  << (failed.kind == StepFailure::other
                          ? ". Where a material point's update failed above, an increment of those iterations "
                            "took it far out along that plateau, which no stiffness bounds: that comes of the load, "
                            "not of the point.\n"
                          : ".\n");
    } else if (failed.pastPeak && !failed.limit && failed.byFall) {
        const KeptPrecision digits(std::cerr, 10);
        std::cerr << "The model's resisting forces fell along an increment of the step's iterations (a negative "
                     "stiffness along it): either the model carries less load as it moves on there "
                  << (elastic ? "(it snaps through or buckles: its materials stayed elastic)"
                              : "(its material softens past its peak strength, or it snaps through or buckles)")
                  << ", and load factor "
                  << theDomain->getCurrentTime()
                  << ", which the step asks for, lies past the most the model carries on its path, or an increment "
                     "of the iterations overshot to states off the model's path, below any peak"
                  << (failed.kind == StepFailure::other
                          ? ". Where a material point's update failed above, an increment of those iterations took "
                            "it far out: that comes of the increment, not of the point.\n"
                          : ".\n");
    } else if (failed.pastPeak && !failed.limit) {
        const KeptPrecision digits(std::cerr, 10);
        std::cerr << (startedPast ? "The tangent stiffness where the run began is not positive definite: the "
                                    "model starts past a peak of its path (an earlier stage took it down a softening "
                                    "branch)"
                                   : "The tangent stiffness at states the step's iterations reached is no longer "
                                     "positive definite, as it was where the run began")
                  << ": the model carries less load as it moves on there "
                  << (elastic ? "(it snaps through or buckles: its materials stayed elastic)"
                              : "(its material softens past its peak strength, or it snaps through or buckles)")
                  << ". Under load control the step asks for load factor "
                  << theDomain->getCurrentTime()
                  << ", past the most the model carries on its path, and no state near the last one balances it: a "
                     "line search, more iterations or a looser tolerance do not find one"
                  << (failed.kind == StepFailure::other
                          ? ". Where a material point's update failed above, an increment of those iterations "
                            "took it far out past the peak: that comes of the load, not of the point.\n"
                          : ".\n");
    } else if (failed.smallerFailed) {
        const KeptPrecision digits(std::cerr, 10);
        std::cerr << "Newton, taking the step again from its start in " << traceSteps(trace.summary())
                  << " (without their commits), converged to load factor " << trace.from
                  << " and no further (its step to " << trace.to
                  << " did not converge either), with no sign of a limit.\n";
    }
    // The first material point whose trial state tells the cause.
    constexpr int shown = 1;
    int noted = 0;
    ElementIter& elements = theDomain->getElements();
    for (Element* element = elements(); element != nullptr && noted < shown; element = elements())
        noted += element->noteTrialStates(std::cerr, shown - noted);
    // Shells turned past what a step of them takes by full Newton
    // increments: a line search shortens an increment that would raise the
    // unbalance, and so often takes the step at its size.
    if (dynamic_cast<NewtonLineSearch*>(&algorithm) == nullptr) {
        bool turned = false;
        ElementIter& all = theDomain->getElements();
        for (Element* element = all(); element != nullptr && !turned; element = all())
            turned = element->stepRotationTooLarge();
        if (turned)
            std::cerr << "Those turns came from the iterations' full increments: with define algorithm "
                         "NewtonLineSearch; each increment that would raise the unbalance is shortened, which often "
                         "takes such a step at its size.\n";
    }
    // More iterations are advised only where they take the step: a step of
    // load control, displacement control or arc length is tried again with
    // ten times as many, after every line above read what its own
    // iterations left.
    if (failed.kind == StepFailure::iterations && !failed.noFreeUnknowns && !failed.belowRoundOff && !retried)
        failed.moreIterationsTake = moreIterations();
    // What the account did not run, bounded by the step's own cost: the
    // bound that stopped it, its count or its time.
    const auto pastBound = [&](bool byTime) {
        std::ostringstream past;
        if (byTime)
            past << "the " << std::setprecision(3) << accountClock.seconds() << " s";
        else
            past << "the " << shares.whole << " iterations";
        return past.str();
    };
    const auto boundWhy = [](bool byTime) {
        return byTime ? "twice the time the step's own iterations took" : "twice what the step itself may take";
    };
    if (traceTaken && trace.unfinished) {
        const KeptPrecision digits(std::cerr, 10);
        std::cerr << "Newton, taking the step again from its start in " << traceSteps(trace.summary())
                  << " (without their commits), ";
        if (trace.from != theDomain->getCurrentTime())
            std::cerr << "was stopped at load factor " << trace.from << ", short of the step's load";
        else
            std::cerr << "came to the step's load, load factor " << trace.from
                      << ", but was stopped before it had taken again in smaller steps those that jumped or lost the "
                         "definiteness of the run's first tangent";
        std::cerr << ": its next step would have taken the account of this failed step past "
                  << pastBound(trace.byTime) << " it may run (" << boundWhy(trace.byTime)
                  << "); whether the model's path reaches the step's load, and any limit before it, is not known "
                     "from those steps"
                  << (failed.unchecked ? ", and what the step's own iterations met (a tangent that lost its "
                                         "definiteness, forces that fell) is not told as a limit, as those steps "
                                         "were to settle it"
                                       : "")
                  << ".\n";
    }
    if (rerunBounded) {
        const std::string past = pastBound(moreIterationsByTime);
        const char* const why = boundWhy(moreIterationsByTime);
        if (moreIterationsTried == 0)
            std::cerr << "Whether more iterations take the step was not tried: a run of it with more than its "
                         "maximum_iterations = "
                      << stepMaximum << " would take the account of this failed step past " << past
                      << " it may run (" << why << ").\n";
        else if (moreIterationsWentOn)
            std::cerr << "More iterations, up to " << moreIterationsTried << " in all (the step's own "
                      << stepMaximum << " and " << moreIterationsTried - stepMaximum
                      << " going on from where they stopped), did not take the step either; more than that were not "
                         "tried (they would take the account of this failed step past "
                      << past << " it may run, " << why << ").\n";
        else
            std::cerr << "More iterations, up to " << moreIterationsTried
                      << " taking the step again from its start, did not take it either; more than that were not "
                         "tried (they would take the account of this failed step past "
                      << past << " it may run, " << why << ").\n";
    }
    return finish();
}

void Analysis::saveLastConverged(ResultOutput* results) { driver_support::saveModel(*theDomain, results); }

ResultOutput* Analysis::resultsOf(IncrementalIntegrator& integrator) {
    AnalysisModel* model = integrator.getAnalysisModelPtr();
    return model != nullptr ? model->getResults() : nullptr;
}
