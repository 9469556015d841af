#include "commands/stage_start.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <typeinfo>
#include <utility>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "analysis/DriverSupport.h"
#include "analysis/StaticIntegrators.h"
#include "analysis/TransientAnalysis.h"
#include "analysis/TransientIntegrators.h"
#include "commands/analysis.h"
#include "commands/continuation.h"
#include "commands/control.h"
#include "commands/load_case_checks.h"
#include "commands/motion_starts.h"
#include "commands/load_checks.h"
#include "commands/model.h"
#include "commands/session.h"
#include "commands/shell_checks.h"
#include "domain/Domain.h"
#include "domain/Element.h"
#include "domain/BrickSurfaceLoad.h"
#include "domain/ElementSelfWeight.h"
#include "domain/ElementalLoad.h"
#include "domain/LoadPattern.h"
#include "domain/NodalLoad.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"
#include "domain/TiedDofs.h"
#include "domain/TimeSeries.h"
#include "domain/MP_Constraint.h"
#include "domain/patterns/ForceTimeHistory.h"
#include "domain/patterns/PathLookup.h"
#include "domain/patterns/ImposedMotionSP.h"
#include "elements/bricks/BrickGeometry.h"
#include "elements/bricks/QuadFaces.h"
#include "fluid/EightNodeBrick_fluid_incompressible_up.h"
#include "fluid/FluidInterfaceLoads.h"
#include "language/failures.h"
#include "materials/elastoplastic/ExplicitStepNotes.h"
#include "numerics/Matrix.h"
#include "output/ResultOutput.h"

namespace {

// The stage that runs now (counted from 1), and what it has been told.
struct StageNotes {
    int stage = 0;
    int toldStage = 0;            // the stage whose transient warnings were given
    int frequencyStage = 0;       // the stage whose highest frequency was estimated
    double highestFrequency = 0.0;
    int stepWarnedStage = 0;      // the stage warned of a step beyond the stable one
    bool stateFromRun = false;    // an analysis run (or a restart file) left the model's state
    int transientEndedStage = 0;  // the stage whose last run was a transient run
    int movedStage = 0;           // the stage in which a run last moved the model
    int failuresTold = 0;         // the failed statements the stage was told of
    int tensionStage = 0;         // the stage warned of fluid pressures below zero
    int savedIdleStage = 0;       // the stage warned of loads no run applied when it was saved
    double transientStep = 0.0;   // the time step of the transient run that left the velocities
    // The loads (pattern tags) of this stage whose growth in time a transient
    // run of it has looked at, and those an earlier run of it applied.
    std::set<int> growthTold;
    std::set<int> appliedByEarlierRuns;
};
StageNotes notes;

// What the last transient run left beside the model's state, for the next
// stage to go on from it: the part of its inertia forces the plain equation
// of motion does not give, and the scheme's own history. Kept while the
// state is the one that run left.
struct TransientRunEnd {
    bool known = false;
    // Measured in the stochastic mode, which forms the element forces with
    // their own sign: it holds for a run in the same mode only.
    bool stochastic = false;
    // The defect was measured at the run's end (a restart file keeps it);
    // not after a restart file that holds none (saved by an earlier build).
    bool weighted = false;
    NodeValues defect;
    DirectIntegrator::History history;
};
TransientRunEnd runEnd;
// The way the last path-control run (displacement control or arc length)
// went at its last step, while the model's state is the one it left (or a
// restart file saved of it).
PathTravel pathEnd;


int runsStarted = 0;

void tell_of_failed_statements(const char* run)
{
    const int failed = failed_statement_count();
    // A material-point test writes no result file of the stage.
    if (run == nullptr) {
        ++runsStarted;
        theResults.setFailedStatements(failed, first_failed_statement());
    }
    if (failed == 0 || failed == notes.failuresTold)
        return;
    // The material-point tests of a script are told once: the end of the
    // script counts every failed statement.
    static bool testsTold = false;
    if (run != nullptr && std::exchange(testsTold, true))
        return;
    notes.failuresTold = failed;
    std::cerr << "WARNING: " << (run != nullptr ? run : "this stage") << " runs after " << failed
              << (failed == 1 ? " statement" : " statements")
              << " of the script failed, so its results are computed without what "
              << (failed == 1 ? "that statement" : "those statements") << " would have added or changed"
              << (run == nullptr ? " (its result file records the count and the first in the attributes "
                                   "Failed_Statements and First_Failed_Statement)"
                                 : "")
              << "; mend " << (failed == 1 ? "it" : "them")
              << " and run the script again. The first failed statement: " << first_failed_statement() << std::endl;
}

// Masses given to nodes (add mass to node) are damped by the damping given
// to the node alone: an element's damping acts on the element's own mass.
// Told where elements have a mass-proportional damping and nodes that move
// carry mass with none.
void warn_of_undamped_node_masses()
{
    const int damping = damping_given_to_elements_with_mass_part();
    if (damping == 0)
        return;
    bool elementsDamped = false;
    ElementIter& elements = theDomain.getElements();
    while (Element* element = elements())
        elementsDamped = elementsDamped || element->getDamping_a0() != 0.0;
    if (!elementsDamped)
        return;
    // A node whose every DOF is prescribed moves with its supports.
    std::unordered_map<int, int> prescribed;
    SP_ConstraintIter& sps = theDomain.getDomainAndLoadPatternSPs();
    while (SP_Constraint* sp = sps())
        ++prescribed[sp->getNodeTag()];
    std::vector<int> undamped;
    NodeIter& nodes = theDomain.getNodes();
    while (Node* node = nodes()) {
        if (node->getDamping_Coefficient() != 0.0)
            continue;
        const auto fixed = prescribed.find(node->getTag());
        if (fixed != prescribed.end() && fixed->second >= node->getNumberDOF())
            continue;
        const Matrix& mass = node->getMass();
        bool massive = false;
        for (int i = 0; i < mass.rowCount() && !massive; ++i)
            massive = mass(i, i) != 0.0;
        if (massive)
            undamped.push_back(node->getTag());
    }
    if (undamped.empty())
        return;
    const bool one = undamped.size() == 1;
    std::cerr << "WARNING: " << (one ? "node " : "nodes ") << listed_tags(undamped)
              << (one ? " carries a mass of its own" : " carry masses of their own")
              << " (add mass to node) and no damping, while damping No " << damping
              << " is given to elements: an element's damping acts on the element's own mass only, so "
              << (one ? "this mass is" : "these masses are") << " not damped in this run. To damp "
              << (one ? "it, give the damping to the node" : "them, give the damping to the nodes")
              << " as well: add damping No " << damping << " to node No " << undamped.front() << ";"
              << (one ? "" : " and likewise for the others.") << std::endl;
}

// The factor a pattern's loads have at the given time of the stage, for the
// patterns whose factor follows the stage's time by itself (a series the
// user did not give in time: the plain loads, linear by default, and a
// force of type linear); false for the others.
bool factor_following_time(LoadPattern& pattern, double time, double stageStart, double& factor)
{
    const LoadPattern::ConstantState state = pattern.captureConstantState();
    if (state.loadConstant != 0 || state.ownConstant != 0)
        return false;
    // In a stage that began later than 0, the factor of a load that goes on
    // from a held copy of itself counts from its start.
    if (!pattern.growsFromStageStart())
        stageStart = 0.0;
    if (dynamic_cast<Linear_Force_TimeHistory*>(&pattern) != nullptr) {
        factor = time - stageStart;
        return true;
    }
    if (typeid(pattern) != typeid(LoadPattern) || pattern.getTimeSeries() == nullptr)
        return false;
    if (pattern.getNodalLoads()() == nullptr && pattern.getElementalLoads()() == nullptr)
        return false;
    // The fluid face loads read a motion (the imposed motions at the time the
    // factor gives, or the nodes' accelerations) and scale no force by it.
    if (pattern.getNodalLoads()() == nullptr) {
        bool motionsOnly = true;
        ElementalLoadIter& loads = pattern.getElementalLoads();
        while (ElementalLoad* load = loads())
            motionsOnly = motionsOnly && dynamic_cast<FluidFaceMotionLoad*>(load) != nullptr;
        if (motionsOnly)
            return false;
    }
    TimeSeries& series = *pattern.getTimeSeries();
    factor = series.getFactor(time) - (stageStart != 0.0 ? series.getFactor(stageStart) : 0.0);
    return true;
}

namespace {

// Loads whose factor goes from `first` to `last` over the run.
struct GrowingGroup {
    double first = 0.0, last = 0.0;
    std::vector<int> tags;
};

void addToGroup(std::vector<GrowingGroup>& groups, int tag, double first, double last)
{
    for (GrowingGroup& g : groups)
        if (g.first == first && g.last == last) {
            g.tags.push_back(tag);
            return;
        }
    groups.push_back({first, last, {tag}});
}

} // namespace

// Whether the pattern's loads are all of size zero (a force of 0 N, a
// pressure of 0 Pa, a weight under an acceleration of 0): growing, it grows
// nothing.
bool load_of_zero(LoadPattern& pattern)
{
    if (auto* history = dynamic_cast<ForceTimeHistory*>(&pattern))
        return history->getFactor(1.0) == 0.0 && history->getFactor(2.0) == 0.0;
    NodalLoadIter& nodal = pattern.getNodalLoads();
    while (NodalLoad* load = nodal()) {
        const Vector* force = load->getLoad();
        if (force == nullptr)
            return false;
        for (int i = 0; i < force->size(); ++i)
            if ((*force)(i) != 0.0)
                return false;
    }
    // Of the element loads, a weight and a face pressure are read by their
    // sizes; any other is taken as one that loads.
    auto zero = [](auto begin, auto end) { return std::all_of(begin, end, [](double v) { return v == 0.0; }); };
    ElementalLoadIter& elemental = pattern.getElementalLoads();
    while (ElementalLoad* load = elemental()) {
        if (auto* weight = dynamic_cast<ElementSelfWeight*>(load)) {
            // On elements that weigh nothing (without mass, or an inerter's
            // inertance alone) a weight is none, whatever the field.
            const ID& tags = weight->getElementTags();
            bool weighs = false;
            for (int i = 0; i < tags.size() && !weighs; ++i) {
                Element* element = theDomain.getElement(tags(i));
                weighs = element == nullptr || element->weighs();
            }
            if (!weighs)
                continue;
            const Vector& a = weight->getAcceleration();
            for (int i = 0; i < a.size(); ++i)
                if (a(i) != 0.0)
                    return false;
        } else if (auto* pressure = dynamic_cast<BrickSurfaceLoad*>(load)) {
            if (!zero(pressure->getFaceValues().begin(), pressure->getFaceValues().end()))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

// " and L at its end (t = E s)".
std::string factor_at_end(double last, double end)
{
    std::ostringstream out;
    out << " and " << last << " at its end (t = " << end << " s)";
    return out.str();
}

void warn_of_loads_growing_in_time(double start, double end)
{
    const double stageStart = theDomain.getStageStartTime();
    std::vector<int> linear;  // forces of type linear that grow as asked
    double linearFirst = 0.0, linearLast = 0.0;
    // One message for the loads that grow alike (the self weights of many
    // nodes, each a load of its own), naming them all.
    std::vector<GrowingGroup> reachedGroups, addedGroups;
    LoadPatternIter& patterns = theDomain.getLoadPatterns();
    while (LoadPattern* pattern = patterns()) {
        // Each load is told of at the first transient run of the stage that
        // applies it.
        if (!notes.growthTold.insert(pattern->getTag()).second)
            continue;
        double first = 0.0, last = 0.0;
        if (!factor_following_time(*pattern, start, stageStart, first) ||
            !factor_following_time(*pattern, end, stageStart, last))
            continue;
        if (!(std::fabs(last - first) > 1e-12 * std::max(1.0, std::fabs(first))) || load_of_zero(*pattern))
            continue;
        // A growing load added again to go on from its held copy (of a saved
        // run, of an earlier stage), in a run from the stage's start, goes on
        // as it did there.
        if (pattern->growsFromStageStart() && start == stageStart)
            continue;
        // Where the stage's earlier runs (static steps) have taken the factor
        // to a size, the load goes on growing from there while the model
        // moves, whatever its statement: a force of type linear as well. A
        // load added after those runs comes on at its factor at this run's
        // start, as the loads below.
        const bool reached = start != stageStart && std::fabs(first) > 1e-12 * std::max(1.0, std::fabs(start)) &&
                             notes.appliedByEarlierRuns.count(pattern->getTag()) != 0;
        if (reached) {
            addToGroup(reachedGroups, pattern->getTag(), first, last);
            continue;
        }
        // A force of type linear is asked to grow with the time, as a
        // history given in time is: a note names it; the loads given by
        // their size alone (self weight, face pressures) are meant at that
        // size.
        if (dynamic_cast<Linear_Force_TimeHistory*>(pattern) != nullptr) {
            linear.push_back(pattern->getTag());
            linearFirst = first, linearLast = last;
            continue;
        }
        addToGroup(addedGroups, pattern->getTag(), first, last);
    }
    for (const GrowingGroup& g : reachedGroups) {
        const bool one = g.tags.size() == 1;
        std::cerr << "WARNING: " << (one ? "load No " : "loads No ") << listed_tags(g.tags) << (one ? " goes" : " go")
                  << " on growing in this transient run from the factor " << g.first
                  << " that the earlier runs of this stage took " << (one ? "it" : "them") << " to: "
                  << (one ? "its" : "their") << " factor follows the time in seconds, and is " << g.first
                  << " at the start of the run (t = " << start << " s) and " << g.last << " at its end (t = " << end
                  << " s), so " << (one ? "the load keeps" : "the loads keep")
                  << " changing while the model moves. To hold " << (one ? "it" : "them")
                  << (one ? " at the size it reached" : " at the sizes they reached") << ", start a new loading stage before the transient run: the new stage holds "
                     "every load at the factor it reached."
                  << std::endl;
    }
    for (const GrowingGroup& g : addedGroups) {
        const bool one = g.tags.size() == 1;
        std::cerr << "WARNING: " << (one ? "load No " : "loads No ") << listed_tags(g.tags) << (one ? " is" : " are")
                  << " added in this transient stage, where " << (one ? "its" : "their")
                  << " factor follows the time in seconds: it is " << g.first << " at the start of the run (t = "
                  << start << " s) and " << g.last << " at its end (t = " << end << " s), so "
                  << (one ? "the load keeps" : "the loads keep")
                  << " changing while the model moves. " << full_size_advice("load")
                  << " A force meant to grow with the time is added as type linear or on a series in time (type "
                     "path_time_series), of which a transient stage does not warn."
                  << std::endl;
    }
    note_forces_of_type_linear_growing(linear, linearFirst, start, factor_at_end(linearLast, end));
}

// The pressures of the fluid bricks through a run, step by committed step:
// the first time they fell below zero, and the lowest they reached (where
// and when). A value below zero by round-off of the step's largest pressure
// is none.
struct FluidTensionWatch {
    std::vector<Node*> nodes;  // the pressure nodes of the fluid bricks, each once
    bool seen = false;
    double firstTime = 0.0;
    double lowest = 0.0;
    double lowestTime = 0.0;
    int lowestNode = -1;
};
FluidTensionWatch tension;

using FluidBrick = EightNodeBrick_fluid_incompressible_up;

// The pressure nodes of the attached fluid bricks.
std::vector<Node*> fluid_pressure_nodes()
{
    std::vector<Node*> found;
    std::unordered_set<int> seen;
    ElementIter& elements = theDomain.getElements();
    while (Element* element = elements()) {
        auto* brick = dynamic_cast<FluidBrick*>(element);
        if (brick == nullptr || !brick->isAttached())
            continue;
        Node** nodes = brick->getNodePtrs();
        for (int a = 0; a < FluidBrick::NEN; ++a)
            if (nodes[a] != nullptr && nodes[a]->getNumberDOF() >= 4 && seen.insert(nodes[a]->getTag()).second)
                found.push_back(nodes[a]);
    }
    return found;
}

void stop_watching_fluid_tension()
{
    tension = FluidTensionWatch{};
    theDomain.setCommitWatch(Domain::CommitWatch::fluidTension, {});
}

// The committed pressures of pressure nodes: the largest in magnitude, and
// the lowest below zero with its node (the first of the nodes, in their
// order, that has it; -1 where none is below zero).
struct PressureExtremes {
    double largest = 0.0;
    double lowest = 0.0;
    int lowestNode = -1;

    // Whether a pressure is below zero by more than round-off of the largest.
    bool inTension() const { return lowestNode >= 0 && lowest < -1e-9 * largest; }
};

PressureExtremes pressure_extremes(const std::vector<Node*>& nodes)
{
    PressureExtremes found;
    for (Node* node : nodes) {
        const double p = node->getDisp()(3);
        found.largest = std::max(found.largest, std::fabs(p));
        if (p < found.lowest) {
            found.lowest = p;
            found.lowestNode = node->getTag();
        }
    }
    return found;
}

void watch_committed_step(Domain& domain)
{
    const PressureExtremes step = pressure_extremes(tension.nodes);
    if (!step.inTension())
        return;
    const double time = domain.getCurrentTime();
    if (!tension.seen) {
        tension.seen = true;
        tension.firstTime = time;
    }
    if (step.lowest < tension.lowest) {
        tension.lowest = step.lowest;
        tension.lowestTime = time;
        tension.lowestNode = step.lowestNode;
    }
}

// Fluid bricks whose committed pressures are below zero (compression is
// positive) at the end of a run: told once a stage, naming the largest
// tension and its node, and, from the watch of the run's steps, when the
// pressures first fell below zero and the lowest they reached. A run whose
// pressures fell below zero and came back is told as well. A value below
// zero by round-off of the largest pressure is none. True when it warned.
bool warn_of_fluid_in_tension()
{
    // In tag order: of equal lowest pressures, the smallest tag is named.
    std::vector<Node*> nodes = fluid_pressure_nodes();
    std::ranges::sort(nodes, {}, &Node::getTag);
    const PressureExtremes last = pressure_extremes(nodes);
    const char* const advice =
        "A fluid brick carries no tension: water in tension cavitates or leaves its wall, which the brick does not "
        "model, so these pressures are not the water's. Check that gravity points down (az = -1*g where z is up) "
        "and that the pressure is fixed to 0 at the free surface; where the pressures are only the changes over a "
        "hydrostatic state left out of the model, it is their sum with it that must not fall below zero.";
    std::ostringstream during;
    if (tension.seen)
        during << " During the run they first fell below zero at t = " << tension.firstTime
               << " s; the lowest, " << tension.lowest << " Pa, was at node " << tension.lowestNode << " at t = "
               << tension.lowestTime << " s.";
    if (last.inTension()) {
        const auto below = std::ranges::count_if(
            nodes, [&](Node* node) { return node->getDisp()(3) < -1e-9 * last.largest; });
        std::cerr << "WARNING: the fluid pressures end this stage below zero at " << below
                  << (below == 1 ? " node" : " nodes") << ", the largest tension " << -last.lowest << " Pa (p = "
                  << last.lowest << " Pa) at node " << last.lowestNode << ". " << advice << during.str() << std::endl;
        return true;
    }
    if (!tension.seen)
        return false;
    std::cerr << "WARNING: the fluid pressures fell below zero during this run, though they end it at zero or "
                 "above: first at t = "
              << tension.firstTime << " s; the lowest, " << tension.lowest << " Pa, at node " << tension.lowestNode
              << " at t = " << tension.lowestTime << " s. " << advice << std::endl;
    return true;
}

// ---------------------------------------------------------------- water and its wall
// The pressures of the fluid bricks answer the motion of their faces only
// through the face loads: "add solid fluid interface load" (the face nodes'
// own accelerations, whatever moves them) and the "fluid surface deforming
// motion" (the imposed motions of the face nodes). A face that moves with a
// solid (its nodes shared with solid elements or tied to them) or with imposed
// motions and carries neither keeps the water still in pressure: the wall
// then carries only the mass of the bricks beside it, not the water's added
// mass, and a wall moved by its motions makes no pressure.

// Directions (bits 0 to 2: x, y, z) in which nodes move otherwise than with
// the fluid alone, and what holds them.
struct FluidFaceMotions {
    std::unordered_map<int, unsigned> imposed;    // the node's own imposed motions
    std::unordered_map<int, unsigned> fixed;      // supports
    std::unordered_map<int, unsigned> tied;       // ties to nodes that move otherwise than with the fluid
    std::unordered_map<int, unsigned> tiedHeld;   // ties to DOFs that supports hold
    std::unordered_set<int> shared;               // nodes of solid (non-fluid) elements
    int freeLoadNumber = 1;                       // above every load number in use
};

unsigned displacement_bit(int dof)
{
    return dof >= 0 && dof < 3 ? 1u << dof : 0u;
}

unsigned bits_of(const std::unordered_map<int, unsigned>& map, int node)
{
    const auto found = map.find(node);
    return found == map.end() ? 0u : found->second;
}

// Union-find over node tags, for the nodes that ties join.
int tie_root(std::unordered_map<int, int>& parent, int node)
{
    int root = parent.try_emplace(node, node).first->second;
    while (parent[root] != root)
        root = parent[root];
    // Every node on the way points at the root now (no chain of ties,
    // however long, is walked twice).
    while (node != root) {
        int& up = parent[node];
        node = up;
        up = root;
    }
    return root;
}

FluidFaceMotions gather_fluid_face_motions(const std::unordered_set<int>& fluidNodes)
{
    FluidFaceMotions m;
    ElementIter& elements = theDomain.getElements();
    while (Element* element = elements()) {
        if (dynamic_cast<FluidBrick*>(element) != nullptr)
            continue;
        const ID& nodes = element->getExternalNodes();
        for (int i = 0; i < nodes.size(); ++i)
            m.shared.insert(nodes(i));
    }
    SP_ConstraintIter& supports = theDomain.getSPs();
    while (SP_Constraint* sp = supports())
        m.fixed[sp->getNodeTag()] |= displacement_bit(sp->getDOF_Number());
    LoadPatternIter& patterns = theDomain.getLoadPatterns();
    while (LoadPattern* pattern = patterns()) {
        m.freeLoadNumber = std::max(m.freeLoadNumber, pattern->getTag() + 1);
        SP_ConstraintIter& sps = pattern->getSPs();
        while (SP_Constraint* sp = sps())
            if (dynamic_cast<ImposedMotionSP*>(sp) != nullptr)
                m.imposed[sp->getNodeTag()] |= displacement_bit(sp->getDOF_Number());
    }
    // A node moves the fluid nodes tied to it (through any chain of ties)
    // when it is not a fluid node alone: a node of a solid element, a node of
    // no fluid brick (a master node of a rigid wall), or one with an imposed
    // motion. The directions are those of the fluid node's own ties, but for
    // those tied to a DOF that a support holds.
    std::unordered_map<int, int> parent;
    std::unordered_map<int, unsigned> tieDirections;
    MP_ConstraintIter& ties = theDomain.getMPs();
    while (MP_Constraint* tie = ties()) {
        const int constrained = tie->getNodeConstrained(), retained = tie->getNodeRetained();
        parent[tie_root(parent, constrained)] = tie_root(parent, retained);
        const ID& cDofs = tie->getConstrainedDOFs();
        for (int i = 0; i < cDofs.size(); ++i)
            tieDirections[constrained] |= displacement_bit(cDofs(i));
        const ID& rDofs = tie->getRetainedDOFs();
        for (int i = 0; i < rDofs.size(); ++i)
            tieDirections[retained] |= displacement_bit(rDofs(i));
        // A DOF tied to one a support holds is held with it.
        for (int i = 0; i < cDofs.size() && i < rDofs.size(); ++i) {
            if ((bits_of(m.fixed, retained) & displacement_bit(rDofs(i))) != 0)
                m.tiedHeld[constrained] |= displacement_bit(cDofs(i));
            if ((bits_of(m.fixed, constrained) & displacement_bit(cDofs(i))) != 0)
                m.tiedHeld[retained] |= displacement_bit(rDofs(i));
        }
    }
    auto movesFluid = [&](int node) {
        return m.shared.count(node) != 0 || fluidNodes.count(node) == 0 || m.imposed.count(node) != 0;
    };
    std::unordered_map<int, int> movers;  // per group of tied nodes
    for (const auto& entry : parent)
        if (movesFluid(entry.first))
            ++movers[tie_root(parent, entry.first)];
    for (const auto& [node, directions] : tieDirections) {
        if (fluidNodes.count(node) == 0 || directions == 0)
            continue;
        const int others = movers[tie_root(parent, node)] - (movesFluid(node) ? 1 : 0);
        if (others > 0 && (directions & ~bits_of(m.tiedHeld, node)) != 0)
            m.tied[node] = directions & ~bits_of(m.tiedHeld, node);
    }
    return m;
}

// The directions in which a fluid node moves with solid elements: those its
// supports leave free at a node it shares with them, and those of its ties
// to nodes that move otherwise than with the fluid (a tie to a held DOF
// holds it).
unsigned moves_with_solid(const FluidFaceMotions& m, int node)
{
    return (m.shared.count(node) != 0 ? 7u & ~bits_of(m.fixed, node) : 0u) | bits_of(m.tied, node);
}

// The face's normal direction at its centre, from its four nodes' coordinates.
bool face_normal(const std::array<int, 4>& nodes, double (&n)[3])
{
    double X[4][3];
    for (int k = 0; k < 4; ++k) {
        const Node* node = theDomain.getNode(nodes[k]);
        if (node == nullptr || node->getCrds().size() < 3)
            return false;
        for (int c = 0; c < 3; ++c)
            X[k][c] = node->getCrds()(c);
    }
    brick_detail::faceAreaVector<QuadFace4>(0.0, 0.0, X, n);
    return std::hypot(n[0], n[1], n[2]) > 0.0;
}

// Whether a motion in the directions moves the face along its normal (a
// motion along the face, as a base shaken sideways, pushes no water).
bool moves_along_normal(unsigned directions, const double (&n)[3])
{
    const double length = std::hypot(n[0], n[1], n[2]);
    for (int c = 0; c < 3; ++c)
        if ((directions & (1u << c)) != 0 && std::fabs(n[c]) > 1e-3 * length)
            return true;
    return false;
}

std::string node_list(const std::array<int, 4>& nodes)
{
    std::ostringstream text;
    text << "(" << nodes[0] << ", " << nodes[1] << ", " << nodes[2] << ", " << nodes[3] << ")";
    return text.str();
}

// The fluid bricks' faces that move with something else than the water and
// carry no load that lets the water's pressure answer that motion: with
// solid elements (shared or tied nodes), which take "add solid fluid
// interface load", and with imposed motions of their own, which take a
// "fluid surface deforming motion". Each list names its bricks and the first
// brick's face; the deforming-motion loads to look at (what they read of
// their face nodes' motions) come beside them.
struct Unloaded {
    std::vector<int> bricks;
    int brick = 0;
    std::array<int, 4> nodes{};
};
struct UnloadedFluidFaces {
    Unloaded needInterface, needDeforming;
    std::vector<BrickSurfaceLoadFluidDeformingMotion*> deformingMotions;
    FluidFaceMotions motions;
};

// False when the model has no fluid brick.
bool find_unloaded_fluid_faces(UnloadedFluidFaces& found)
{
    std::vector<FluidBrick*> bricks;
    std::unordered_map<int, FluidBrick*> brickOfTag;
    std::unordered_set<int> fluidNodes;
    {
        ElementIter& elements = theDomain.getElements();
        while (Element* element = elements()) {
            auto* brick = dynamic_cast<FluidBrick*>(element);
            if (brick == nullptr || !brick->isAttached())
                continue;
            bricks.push_back(brick);
            brickOfTag[brick->getTag()] = brick;
            for (int a = 0; a < FluidBrick::NEN; ++a)
                fluidNodes.insert(brick->get_global_number_of_node(a));
        }
    }
    if (bricks.empty())
        return false;
    found.motions = gather_fluid_face_motions(fluidNodes);
    const FluidFaceMotions& m = found.motions;

    // The faces the face loads act on, and the deforming motions to check.
    std::set<std::pair<int, int>> loadedFaces;  // (brick, face)
    std::vector<BrickSurfaceLoadFluidDeformingMotion*>& deformingMotions = found.deformingMotions;
    LoadPatternIter& patterns = theDomain.getLoadPatterns();
    while (LoadPattern* pattern = patterns()) {
        ElementalLoadIter& loads = pattern->getElementalLoads();
        while (ElementalLoad* load = loads()) {
            auto* face = dynamic_cast<FluidFaceMotionLoad*>(load);
            if (face == nullptr)
                continue;
            const ID& tags = face->getElementTags();
            for (int i = 0; i < tags.size(); ++i) {
                const auto brick = brickOfTag.find(tags(i));
                if (brick == brickOfTag.end())
                    continue;
                const int f = brick->second->faceOf(face->getFaceNodes());
                if (f >= 0)
                    loadedFaces.emplace(tags(i), f);
            }
            auto* deforming = dynamic_cast<BrickSurfaceLoadFluidDeformingMotion*>(face);
            if (deforming != nullptr && deforming->usesNodeMotions())
                deformingMotions.push_back(deforming);
        }
    }

    auto faceNodes = [](FluidBrick* brick, int f) {
        std::array<int, 4> nodes{};
        for (int k = 0; k < 4; ++k)
            nodes[k] = brick->get_global_number_of_node(Hex8Shape::faceNode[f][k]);
        return nodes;
    };
    // A face two fluid bricks share lies inside the water.
    std::map<std::array<int, 4>, int> faceCount;
    for (FluidBrick* brick : bricks)
        for (int f = 0; f < Hex8Shape::faces; ++f) {
            std::array<int, 4> key = faceNodes(brick, f);
            std::sort(key.begin(), key.end());
            ++faceCount[key];
        }

    Unloaded& needInterface = found.needInterface;
    Unloaded& needDeforming = found.needDeforming;
    for (FluidBrick* brick : bricks) {
        bool interfaceFace = false, deformingFace = false;
        std::array<int, 4> interfaceNodes{}, deformingNodes{};
        // Each face's nodes, normal and the directions its nodes move in
        // otherwise than with the water alone (their own motions, and those
        // of the solids they move with).
        struct Face {
            std::array<int, 4> nodes{};
            double n[3] = {0.0, 0.0, 0.0};
            bool hasNormal = false;
            unsigned own[4] = {0, 0, 0, 0}, moves[4] = {0, 0, 0, 0};
        };
        std::array<Face, Hex8Shape::faces> faces;
        for (int f = 0; f < Hex8Shape::faces; ++f) {
            Face& face = faces[f];
            face.nodes = faceNodes(brick, f);
            face.hasNormal = face_normal(face.nodes, face.n);
            for (int k = 0; k < 4; ++k) {
                face.own[k] = bits_of(m.imposed, face.nodes[k]);
                face.moves[k] = face.own[k] | moves_with_solid(m, face.nodes[k]);
            }
        }
        // Whether the motion of `node` (directions `moves`) slides it along
        // another face of the brick than `f` whose every node moves: that
        // of a wall moving along itself, a corner of which is a node of f.
        auto slidesAlongAnother = [&](int f, int node, unsigned moves) {
            for (int g = 0; g < Hex8Shape::faces; ++g) {
                const Face& other = faces[g];
                if (g == f || !other.hasNormal)
                    continue;
                bool onIt = false, wholly = true;
                for (int k = 0; k < 4; ++k) {
                    onIt = onIt || other.nodes[k] == node;
                    wholly = wholly && other.moves[k] != 0;
                }
                if (onIt && wholly && !moves_along_normal(moves, other.n))
                    return true;
            }
            return false;
        };
        for (int f = 0; f < Hex8Shape::faces; ++f) {
            const Face& face = faces[f];
            std::array<int, 4> key = face.nodes;
            std::sort(key.begin(), key.end());
            if (faceCount[key] > 1 || loadedFaces.count({brick->getTag(), f}) != 0 || !face.hasNormal)
                continue;
            // A face pushes water where any of its nodes moves along its
            // normal: its motion is the interpolation of its nodes', those
            // held along the normal (a support of theirs, or of the nodes
            // they are tied to: a wall's foot) at rest. A face whose moving
            // nodes all slide along a wall that moves along itself (the
            // corner of a base beside a wall shaken up and down) pushes
            // none. It moves by its own motions where every node that moves
            // does so by an imposed motion.
            int movingNodes = 0;
            bool sliding = true, byOwnMotions = true;
            for (int k = 0; k < 4; ++k) {
                if (!moves_along_normal(face.moves[k], face.n))
                    continue;
                ++movingNodes;
                sliding = sliding && slidesAlongAnother(f, face.nodes[k], face.moves[k]);
                byOwnMotions = byOwnMotions && moves_along_normal(face.own[k], face.n);
            }
            const bool moving = movingNodes == 4 || (movingNodes > 0 && !sliding);
            if (!moving)
                continue;
            if (byOwnMotions && !deformingFace) {
                deformingFace = true;
                deformingNodes = face.nodes;
            } else if (!byOwnMotions && !interfaceFace) {
                interfaceFace = true;
                interfaceNodes = face.nodes;
            }
        }
        for (auto [has, nodes, list] : {std::tuple{interfaceFace, interfaceNodes, &needInterface},
                                        std::tuple{deformingFace, deformingNodes, &needDeforming}}) {
            if (!has)
                continue;
            if (list->bricks.empty()) {
                list->brick = brick->getTag();
                list->nodes = nodes;
            }
            list->bricks.push_back(brick->getTag());
        }
    }
    return true;
}

std::string fluid_bricks_named(const std::vector<int>& tags)
{
    return std::string(tags.size() == 1 ? "fluid brick " : "fluid bricks ") + listed_tags(tags);
}

// The statement that loads the first face of `faces` with the water's
// interface, and a word for the others.
std::string interface_load_statement(const Unloaded& faces, int number)
{
    std::ostringstream text;
    text << "add solid fluid interface load No " << number << " to element No " << faces.brick << " with nodes "
         << node_list(faces.nodes) << ";" << (faces.bricks.size() == 1 ? "" : " and likewise for the others.");
    return text.str();
}

void warn_of_fluid_faces_without_loads()
{
    UnloadedFluidFaces found;
    if (!find_unloaded_fluid_faces(found))
        return;
    const Unloaded& needInterface = found.needInterface;
    const Unloaded& needDeforming = found.needDeforming;
    const FluidFaceMotions& m = found.motions;
    const std::vector<BrickSurfaceLoadFluidDeformingMotion*>& deformingMotions = found.deformingMotions;
    auto bricksNamed = fluid_bricks_named;
    if (!needInterface.bricks.empty()) {
        const bool one = needInterface.bricks.size() == 1;
        std::cerr << "WARNING: " << bricksNamed(needInterface.bricks) << (one ? " has a face" : " have faces")
                  << " whose nodes move with solid elements (shared with them or tied to them) but carry no "
                     "solid fluid interface load, so the water's pressure does not answer the wall's "
                     "acceleration: the wall carries only the mass of the fluid bricks beside it, not the water's "
                     "added mass, and its period and forces are wrong. Load each such face: "
                  << interface_load_statement(needInterface, m.freeLoadNumber) << std::endl;
    }
    if (!needDeforming.bricks.empty()) {
        const bool one = needDeforming.bricks.size() == 1;
        std::cerr << "WARNING: " << bricksNamed(needDeforming.bricks) << (one ? " has a face" : " have faces")
                  << " whose nodes move with imposed motions but carry no fluid surface deforming motion load, so "
                     "the moving wall makes no pressure in the water. Load each such face: add load No "
                  << m.freeLoadNumber + (needInterface.bricks.empty() ? 0 : 1) << " to element No "
                  << needDeforming.brick << " type fluid surface deforming motion at nodes "
                  << node_list(needDeforming.nodes) << ";" << (one ? "" : " and likewise for the others.")
                  << std::endl;
    }

    // A deforming motion takes each face node's acceleration from the node's
    // imposed motions: a node without one is taken at rest, right for a
    // support and wrong for a node that moves.
    std::vector<int> idle, partial, withoutMotion;
    bool tiedWithoutMotion = false;
    for (auto* load : deformingMotions) {
        std::vector<int> missing;
        bool tied = false, moves = false;
        for (int node : load->getFaceNodes())
            if (bits_of(m.imposed, node) == 0) {
                missing.push_back(node);
                const bool withSolid = moves_with_solid(m, node) != 0;
                tied = tied || withSolid;
                moves = moves || withSolid || bits_of(m.fixed, node) != 7u;
            }
        if (missing.size() == 4) {
            idle.push_back(load->getTag());
        } else if (!missing.empty() && moves) {
            partial.push_back(load->getTag());
        } else {
            continue;
        }
        tiedWithoutMotion = tiedWithoutMotion || tied;
        for (int node : missing)
            if (std::find(withoutMotion.begin(), withoutMotion.end(), node) == withoutMotion.end())
                withoutMotion.push_back(node);
    }
    if (idle.empty() && partial.empty())
        return;
    std::cerr << "WARNING: ";
    if (!idle.empty())
        std::cerr << (idle.size() == 1 ? "the fluid surface deforming motion load No " : "the fluid surface "
                                                                                         "deforming motion loads No ")
                  << listed_tags(idle)
                  << (idle.size() == 1 ? " acts on a face none of whose nodes has an imposed motion, so it adds"
                                       : " act on faces none of whose nodes has an imposed motion, so they add")
                  << " no pressure at all"
                  << (partial.empty() ? "" : "; ");
    if (!partial.empty())
        std::cerr << (partial.size() == 1 ? "the fluid surface deforming motion load No "
                                          : "the fluid surface deforming motion loads No ")
                  << listed_tags(partial)
                  << (partial.size() == 1 ? " acts on face nodes that have no imposed motion and are not held, whose "
                                            "motion it takes as zero"
                                          : " act on face nodes that have no imposed motion and are not held, whose "
                                            "motion they take as zero");
    std::cerr << " (nodes without an imposed motion: " << listed_tags(withoutMotion)
              << "). The load follows the imposed motions of its face's nodes (add imposed motion ... to node No "
              << withoutMotion.front() << " dof ux ...)"
              << (tiedWithoutMotion ? "; a face that moves with the solid elements its nodes are shared with or "
                                      "tied to takes add solid fluid interface load in its place, which follows the "
                                      "nodes' own accelerations"
                                    : "")
              << "; a face at rest needs no load." << std::endl;
}

// The supports (fix) already judged by warn_of_supports_held_away_from_zero.
std::set<int> judgedSupports;

// A support (fix) holds its DOF where the DOF is when the analysis maps it:
// given in a later stage to a DOF that has moved, or to a pore pressure that
// is not 0, it holds that value, not 0. Told once for the supports that do
// so, the first time a run meets them, naming the statement that prescribes
// a value. A value below 1e-9 of the largest of its kind (displacements,
// rotations, pressures) is taken for 0.
void warn_of_supports_held_away_from_zero()
{
    struct Held {
        int node;
        int dof;
        int count;
        double value;
    };
    std::vector<Held> held;
    SP_ConstraintIter& sps = theDomain.getSPs();
    while (SP_Constraint* sp = sps()) {
        if (!judgedSupports.insert(sp->getTag()).second || !sp->isHomogeneous() || sp->isHeldMotion() ||
            sp->getClassTag() != SP_Constraint::classTag)
            continue;
        Node* node = theDomain.getNode(sp->getNodeTag());
        const int d = sp->getDOF_Number();
        if (node == nullptr || d < 0 || d >= node->getNumberDOF())
            continue;
        const double value = node->getDisp()(d);
        if (value != 0.0)
            held.push_back({node->getTag(), d, node->getNumberDOF(), value});
    }
    if (held.empty())
        return;
    // The largest value of each kind of DOF in the model.
    std::map<std::string, double> largest;
    NodeIter& nodes = theDomain.getNodes();
    while (Node* node = nodes()) {
        const Vector& u = node->getDisp();
        for (int d = 0; d < node->getNumberDOF(); ++d) {
            double& top = largest[dof_unit(d, node->getNumberDOF())];
            top = std::max(top, std::fabs(u(d)));
        }
    }
    std::erase_if(held, [&](const Held& h) {
        return !(std::fabs(h.value) > 1e-9 * largest[dof_unit(h.dof, h.count)]);
    });
    if (held.empty())
        return;
    const Held& first = held.front();
    const char* name = dof_name(first.dof, first.count);
    const std::string unit = dof_unit(first.dof, first.count);
    std::vector<int> others;
    for (std::size_t i = 1; i < held.size(); ++i)
        others.push_back(held[i].node);
    std::cerr << "WARNING: fix holds a DOF at the value it has when the analysis starts, not at 0: node "
              << first.node << " DOF " << name << " is held at " << first.value << " " << unit;
    if (!others.empty())
        std::cerr << ", and " << others.size() << " more "
                  << (others.size() == 1 ? "DOF is" : "DOFs are") << " held away from 0 (at nodes " << listed_tags(others)
                  << ")";
    std::cerr << ". To hold a DOF at a value, 0 included (a drained surface, a support taken back to its place), "
                 "free it and give the value: free node No "
              << first.node << " dofs " << name << "; add single point constraint to node No " << first.node
              << " dof to constrain " << name << " constraint value of 0"
              << (unit == "rad" ? "" : "*" + unit) << ";" << std::endl;  // a rotation is written as a plain number
}

} // namespace

void note_stage_started()
{
    ++notes.stage;
    notes.growthTold.clear();
    notes.appliedByEarlierRuns.clear();
    notes.failuresTold = 0;
    explicit_step_notes::newStage();
    stop_watching_fluid_tension();
}

void watch_fluid_tension()
{
    stop_watching_fluid_tension();
    if (notes.tensionStage == notes.stage)
        return;
    tension.nodes = fluid_pressure_nodes();
    if (!tension.nodes.empty())
        theDomain.setCommitWatch(Domain::CommitWatch::fluidTension, watch_committed_step);
}

int stage_runs_started()
{
    return runsStarted;
}

double last_transient_step()
{
    return notes.transientStep;
}

void note_run_refused_for_memory()
{
    theResults.setFailedStatements(failed_statement_count(), first_failed_statement());
    theResults.noteFailedRun();
}

void check_at_run_start(const char* run, bool writesSteps)
{
    tell_of_failed_statements(run);
    // A material-point test holds no support of the model.
    if (run == nullptr) {
        if (writesSteps)
            warn_of_histories_begun_late();
        warn_of_supports_held_away_from_zero();
        warn_of_interface_faces_off_the_model();
        warn_of_warped_shells();
        check_load_case_at_run_start();
    }
}

void check_at_run_end()
{
    if (notes.tensionStage != notes.stage && warn_of_fluid_in_tension())
        notes.tensionStage = notes.stage;
    stop_watching_fluid_tension();
}

void check_at_transient_run_start(double start, double end)
{
    warn_of_loads_growing_in_time(start, end);
    if (notes.toldStage == notes.stage)
        return;
    notes.toldStage = notes.stage;
    warn_of_undamped_node_masses();
    warn_of_fluid_faces_without_loads();
}

bool refused_eigen_for_unloaded_fluid_faces(const char* command)
{
    UnloadedFluidFaces found;
    if (!find_unloaded_fluid_faces(found) || found.needInterface.bricks.empty())
        return false;
    const Unloaded& faces = found.needInterface;
    const bool one = faces.bricks.size() == 1;
    std::cerr << "Error: (" << command << ") " << fluid_bricks_named(faces.bricks)
              << (one ? " has a face" : " have faces")
              << " whose nodes move with solid elements (shared with them or tied to them) but carry no solid "
                 "fluid interface load, so the water's pressure would not answer the structure's motion: its modes "
                 "would carry only the mass of the fluid bricks beside "
              << (one ? "that face" : "those faces")
              << ", not the water's added mass, and their periods would be wrong. No modes are computed. Load "
                 "each such face: "
              << interface_load_statement(faces, found.motions.freeLoadNumber) << std::endl;
    return true;
}

void note_loads_of_run()
{
    LoadPatternIter& patterns = theDomain.getLoadPatterns();
    while (LoadPattern* pattern = patterns())
        notes.appliedByEarlierRuns.insert(pattern->getTag());
}

bool applied_by_earlier_run_of_stage(int tag)
{
    return notes.appliedByEarlierRuns.count(tag) != 0;
}

void warn_of_static_run_after_transient(double start, double end)
{
    if (notes.transientEndedStage != notes.stage)
        return;
    const double stageStart = theDomain.getStageStartTime();
    if (start == stageStart)
        return;
    // The stage's own loads whose factor follows the clock.
    std::vector<int> following;
    double first = 0.0, last = 0.0;
    LoadPatternIter& patterns = theDomain.getLoadPatterns();
    while (LoadPattern* pattern = patterns()) {
        double a = 0.0, b = 0.0;
        if (!factor_following_time(*pattern, start, stageStart, a) ||
            !factor_following_time(*pattern, end, stageStart, b))
            continue;
        if (following.empty()) {
            first = a;
            last = b;
        }
        following.push_back(pattern->getTag());
    }
    if (following.empty() || !commands_detail::first_in_stage("static run after a transient run"))
        return;
    const bool one = following.size() == 1;
    std::ostringstream reach;
    if (end != start)
        reach << ": it takes the factor from " << start << " to " << end << ", so load" << (one ? " No " : "s No ")
              << listed_tags(following) << ", whose factor follows it, " << (one ? "acts" : "act") << " at " << last
              << " times " << (one ? "its" : "their") << " size at its end, where the increments alone make "
              << end - start;
    else
        reach << ": load" << (one ? " No " : "s No ") << listed_tags(following) << ", whose factor follows it, "
              << (one ? "starts" : "start") << " the run at " << first << " times " << (one ? "its" : "their")
              << " size";
    std::cerr << "WARNING: this static run follows a transient run of the same stage, and its load factor goes on "
                 "from the time that run ended, t = "
              << start << " s" << reach.str()
              << ". To bring the model to rest under the loads as they act at the end of the transient run, start "
                 "a new loading stage (which holds every load at the factor it reached) and run the static steps "
                 "there; to apply a load from 0, add it in that stage."
              << std::endl;
}

namespace {

// A state that no run has brought to rest, judged against the loads held
// from earlier stages alone.
void judge_start_state(DirectIntegrationAnalysis& driver)
{
    StartUnbalance unbalance;
    if (driver.measureHeldUnbalance(unbalance) < 0 || unbalance.node < 0)
        return;
    // Round-off of forces that cancel is far below this; a state brought to
    // rest by hand is either exact or far from it. Forces that are round-off
    // themselves (a corotational beam at rest) are judged by the model's.
    constexpr double fraction = 1e-3;
    if (!(unbalance.largest > fraction * unbalance.scale) || !(unbalance.largest > unbalance.roundOff))
        return;
    const Node* node = theDomain.getNode(unbalance.node);
    const int dofs = node != nullptr ? node->getNumberDOF() : 0;
    std::cerr << "WARNING: this transient stage starts from a state out of balance with the loads that acted before "
                 "it (no analysis run has moved the model yet, and the loads held from earlier stages are none "
                 "where no stage came before): the largest unbalance is "
              << unbalance.largest << " N at node " << unbalance.node << ", DOF " << dof_name(unbalance.dof, dofs)
              << ", where the forces that meet at a DOF reach " << unbalance.scale
              << " N, and the model starts moving under it from the first step. Initial stresses need the loads "
                 "that hold them (their weight): a static stage (gravity) usually comes first, then the shaking "
                 "stage."
              << std::endl;
}

} // namespace

void start_transient_run(DirectIntegrationAnalysis& driver, double step)
{
    // A run that goes on from where a transient run stopped (a later run of
    // the same stage, the next stage of a shaking, a restart file saved by
    // one) starts from the accelerations that run ended with, changed by
    // what changed in the equation of motion since (loads added or removed,
    // a ground motion, elements, masses or damping added), and takes up the
    // scheme's own history, so that where nothing changed it continues the
    // run as if it had never stopped.
    const int kind = theDomain.get_analysis_type();  // of the last run: 2 (or 5) transient
    const bool continuing = notes.stateFromRun && (kind == 2 || kind == 5);
    if (!notes.stateFromRun)
        judge_start_state(driver);
    // What that run left of the equation of motion, where it is known (not
    // after a restart file) and holds for this run's mode.
    static const NodeValues unknown;
    const NodeValues* defect = nullptr;
    if (continuing)
        defect = runEnd.known && runEnd.stochastic == STOCHASTOC_ANALYSIS_TAG ? &runEnd.defect : &unknown;
    const int started = driver.startFromEquilibrium(step, defect);
    notes.transientStep = step;
    // The scheme's history is the record's, whatever the integrator stepped
    // before (a run of it earlier in the stage, before a static run or a
    // part added): none where the state was not left by a transient run.
    if (auto* direct = dynamic_cast<DirectIntegrator*>(driver.getIntegrator()))
        direct->takeUpHistory(continuing && runEnd.known ? runEnd.history : DirectIntegrator::History{});
    if (started == -2)
        std::cerr << "WARNING: the accelerations this transient run starts from could not be solved from its "
                     "equation of motion (the system of its mass matrix, or of its first step's tangent, failed); "
                     "it starts from the accelerations the model has."
                  << std::endl;
}

void check_stable_step(DirectIntegrationAnalysis& driver, double step)
{
    const auto* newmark = dynamic_cast<const Newmark*>(driver.getIntegrator());
    if (newmark == nullptr || notes.stepWarnedStage == notes.stage)
        return;
    // Newmark's rule is stable at every step for 2 beta >= gamma >= 1/2;
    // below, only up to w_max dt = 1 / sqrt(gamma / 2 - beta).
    const double gamma = newmark->getGamma(), beta = newmark->getBeta();
    if (!(gamma >= 0.5) || !(beta > 0.0) || !(beta < gamma / 2.0))
        return;
    if (notes.frequencyStage != notes.stage) {
        notes.frequencyStage = notes.stage;
        notes.highestFrequency = driver.estimateHighestFrequency();
    }
    const double w = notes.highestFrequency;
    if (!(w > 0.0))
        return;
    const double limit = 1.0 / (w * std::sqrt(gamma / 2.0 - beta));
    if (!(step > limit))
        return;
    notes.stepWarnedStage = notes.stage;
    std::cerr << "WARNING: the time step " << step << " s is beyond the stable step of Newmark's rule with gamma = "
              << gamma << " and beta = " << beta << ", which is stable only up to dt = 1 / (w_max sqrt(gamma / 2 - "
              << "beta)) = " << limit << " s for the model's highest natural frequency, w_max = " << w
              << " rad/s (a period of " << 2.0 * M_PI / w
              << " s, estimated at the start of the run): beyond it the response grows without bound. Take a "
                 "time step below "
              << limit << " s, or ";
    // Every beta of gamma / 2 or more is stable at every step with this
    // gamma; with gamma = 0.5 that is the average acceleration itself. The
    // beta given is below gamma / 2, so neither is the value given.
    if (gamma == 0.5)
        std::cerr << "beta = 0.25 (the average acceleration, stable at every step).";
    else
        std::cerr << "beta >= gamma / 2 = " << gamma / 2.0 << " with gamma = " << gamma
                  << " (stable at every step), or gamma = 0.5 and beta = 0.25 (the average acceleration, stable at "
                     "every step and without the numerical damping of a gamma above 0.5).";
    std::cerr << std::endl;
}

namespace {

// Every load pattern in the model has been applied by a run (the one that
// ends, or the one that left a restored state).
void note_patterns_applied()
{
    LoadPatternIter& patterns = theDomain.getLoadPatterns();
    while (LoadPattern* pattern = patterns())
        pattern->noteAppliedByRun();
}

// A pattern holding loads that act whatever its factor (and nothing else):
// no run needs to have applied it, and the factor it is held at is none of
// its effect.
bool acts_whatever_its_factor(LoadPattern& pattern)
{
    bool any = false;
    NodalLoadIter& nodal = pattern.getNodalLoads();
    while (NodalLoad* load = nodal()) {
        if (!load->actsWhateverItsFactor())
            return false;
        any = true;
    }
    ElementalLoadIter& elemental = pattern.getElementalLoads();
    while (ElementalLoad* load = elemental()) {
        if (!load->actsWhateverItsFactor())
            return false;
        any = true;
    }
    SP_ConstraintIter& sps = pattern.getSPs();
    if (sps() != nullptr)
        return false;
    return any;
}

} // namespace

void warn_of_loads_no_run_applied(const std::string& stage, const std::string& next, LoadsHeldBy by)
{
    if (by == LoadsHeldBy::restartFile && notes.savedIdleStage == notes.stage)
        return;
    std::vector<int> idle;
    LoadPatternIter& patterns = theDomain.getLoadPatterns();
    while (LoadPattern* pattern = patterns()) {
        const LoadPattern::ConstantState state = pattern->captureConstantState();
        if (state.loadConstant == 0 && state.ownConstant == 0 && !pattern->wasAppliedByRun() &&
            !acts_whatever_its_factor(*pattern))
            idle.push_back(pattern->getTag());
    }
    if (idle.empty())
        return;
    if (by == LoadsHeldBy::restartFile)
        notes.savedIdleStage = notes.stage;
    const bool one = idle.size() == 1;
    const std::string loads = std::string(one ? "load No " : "loads No ") + listed_tags(idle);
    std::cerr << "WARNING: " << loads << (one ? " was" : " were") << " added in stage \"" << stage << "\" "
              << (notes.movedStage == notes.stage ? "after its last analysis run"
                                                  : "which ran no static or transient analysis after "
                                                    "it (an eigen analysis, and a run refused before its first "
                                                    "step, apply no load)")
              << ", so no run has applied " << (one ? "it" : "them") << " and " << (one ? "it has" : "they have")
              << " reached the factor 0. ";
    if (by == LoadsHeldBy::restartFile)
        std::cerr << "The restart file \"" << next << "\" saves " << (one ? "it" : "them")
                  << " at that factor, and a model read back from it goes on in a stage of its own with every load "
                     "held, so "
                  << (one ? "it acts" : "they act") << " with 0 there. To give " << (one ? "it" : "them") << " "
                  << (one ? "its" : "their") << " effect, add " << (one ? "it" : "them")
                  << " before the stage's run and save the model after that run, or add " << (one ? "it" : "them")
                  << " after new loading stage in the script that reads the file (a stage's loads act in the runs "
                     "that follow them in the stage)."
                  << std::endl;
    else if (by == LoadsHeldBy::loadCase)
        std::cerr << "The elastic load case \"" << next << "\" starts with no load and removes "
                  << (one ? "it" : "them") << ": no case computed " << (one ? "its" : "their")
                  << " effect. To give a case its loads, add them after its new elastic loading case statement "
                     "and run the case before the next one begins."
                  << std::endl;
    else
        std::cerr << "The start of stage \"" << next << "\" holds every load at the factor it reached, so "
                  << (one ? "it acts" : "they act") << " with 0 from now on. To give " << (one ? "it" : "them")
                  << " " << (one ? "its" : "their") << " effect, add " << (one ? "it" : "them")
                  << " after new loading stage \"" << next << "\" (a stage's loads act in the runs that follow "
                     "them in the stage, and the next stage holds them where those runs left them)."
                  << std::endl;
}

void note_model_moved_by_run()
{
    note_patterns_applied();
    notes.stateFromRun = true;
    notes.transientEndedStage = 0;
    notes.movedStage = notes.stage;
    runEnd = TransientRunEnd{};
    pathEnd = PathTravel{};
}

void start_static_run(StaticIntegrator* integrator)
{
    // The input energy of the run's first step counts from the external
    // forces of its start.
    theDomain.takeExternalForcesOfStart();
    if (auto* control = dynamic_cast<ReferenceLoadIntegrator*>(integrator))
        control->takeUpTravel(pathEnd);
}

void note_static_run_ended(StaticIntegrator* integrator)
{
    note_model_moved_by_run();
    if (auto* control = dynamic_cast<ReferenceLoadIntegrator*>(integrator))
        pathEnd = control->travel();
}

void note_transient_run_ended(DirectIntegrationAnalysis& driver)
{
    note_model_moved_by_run();
    notes.transientEndedStage = notes.stage;
    auto* direct = dynamic_cast<DirectIntegrator*>(driver.getIntegrator());
    if (direct == nullptr)
        return;
    runEnd.known = true;
    runEnd.stochastic = STOCHASTOC_ANALYSIS_TAG;
    runEnd.history = direct->history();
    // Hilber-Hughes-Taylor balances weighted forces; Newmark's rule and
    // TR-BDF2 end a step on the plain equation of motion only as far as its
    // iterations went (a step taken without a convergence check, a
    // tolerance, damping on the stiffness of the step before): each leaves
    // its own part of it, and the next run goes on from it as the one run
    // would.
    runEnd.weighted = true;
    runEnd.known = driver.measureRunEnd(runEnd.defect) == 0;
}

void note_model_set_back()
{
    notes.stateFromRun = false;
    notes.transientEndedStage = 0;
    notes.transientStep = 0.0;
    runEnd = TransientRunEnd{};
    pathEnd = PathTravel{};
    // A model at its start owes nothing to the runs before: a run that
    // failed or was refused (of the load case before, of the model cleared)
    // holds no run of this one back.
    set_simulate_result(0);
}

void note_model_cleared()
{
    note_model_set_back();
    judgedSupports.clear();
    note_motion_starts_model_cleared();
    forget_warned_shells();
    stop_watching_fluid_tension();
    note_load_case_model_cleared();
}

void note_state_restored(const std::vector<std::pair<int, std::vector<double>>>* runDefect,
                         const restart_trailer::SchemeHistory* history)
{
    note_patterns_applied();
    notes.stateFromRun = true;
    notes.transientEndedStage = 0;
    notes.transientStep = 0.0;
    runEnd = TransientRunEnd{};
    pathEnd = PathTravel{};
    // The file's elements are judged anew, and its constraints are the
    // model's.
    forget_warned_shells();
    note_load_case_model_cleared();
    // The file's model takes the place of the one in use, with the state a
    // run of it left: a run of the model before that failed holds none of
    // its stages back.
    set_simulate_result(0);
    const bool whole = history != nullptr && history->kind >= 0 && history->disp.size() == history->tags.size() &&
                       history->vel.size() == history->tags.size();
    if (whole && history->scheme == ArcLength::classTag) {
        // The path's last step (of arc length or displacement control):
        // its displacement increment and its reference load by node, and
        // its load-factor increment.
        pathEnd.lambdaStep = history->step;
        for (std::size_t i = 0; i < history->tags.size(); ++i) {
            pathEnd.step[history->tags[i]] = path_lookup::toVector(history->disp[i]);
            pathEnd.reference[history->tags[i]] = path_lookup::toVector(history->vel[i]);
        }
    } else if (whole) {
        runEnd.known = true;
        runEnd.history.scheme = history->scheme;
        runEnd.history.kind = history->kind;
        runEnd.history.step = history->step;
        for (std::size_t i = 0; i < history->tags.size(); ++i) {
            runEnd.history.disp[history->tags[i]] = path_lookup::toVector(history->disp[i]);
            runEnd.history.vel[history->tags[i]] = path_lookup::toVector(history->vel[i]);
        }
    }
    if (runDefect == nullptr)
        return;
    runEnd.known = true;
    runEnd.weighted = true;
    for (const auto& [tag, values] : *runDefect) {
        Vector node(static_cast<int>(values.size()));
        for (std::size_t i = 0; i < values.size(); ++i)
            node(static_cast<int>(i)) = values[i];
        runEnd.defect[tag] = node;
    }
    // The file gives each DOF of a tied set the value of the equation they
    // shared; each keeps its share of it.
    TiedDofs::shareAtTies(theDomain, runEnd.defect);
}

bool transient_run_end_defect(std::vector<std::pair<int, std::vector<double>>>& rows)
{
    rows.clear();
    if (!runEnd.known || runEnd.stochastic || !runEnd.weighted)
        return false;
    // Each DOF of a tied set is written the value of the equation the set
    // shares (the sum of their shares), as the file has always held it.
    NodeValues shared = runEnd.defect;
    TiedDofs::sumAtTies(theDomain, shared);
    rows = driver_support::rowsOf(shared);
    return true;
}

bool run_end_history(restart_trailer::SchemeHistory& history)
{
    history = {};
    if (pathEnd.known()) {
        history = driver_support::schemeHistoryOf(pathEnd);
        return true;
    }
    const DirectIntegrator::History& h = runEnd.history;
    if (!runEnd.known || runEnd.stochastic || h.kind < 0)
        return false;
    history = driver_support::schemeHistoryOf(h.scheme, h.kind, h.step, h.disp, h.vel);
    return true;
}

std::string listed_tags(const std::vector<int>& tags)
{
    constexpr std::size_t shown = 8;
    std::ostringstream text;
    for (std::size_t i = 0; i < tags.size() && i < shown; ++i) {
        if (i > 0)
            text << (i + 1 == tags.size() ? " and " : ", ");
        text << tags[i];
    }
    if (tags.size() > shown)
        text << ", ... (" << tags.size() << " in all)";
    return text.str();
}
