#include "commands/stage_start.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "analysis/TransientAnalysis.h"
#include "analysis/TransientIntegrators.h"
#include "commands/continuation.h"
#include "commands/model.h"
#include "commands/session.h"
#include "domain/Domain.h"
#include "domain/Element.h"
#include "domain/LoadPattern.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"
#include "domain/TimeSeries.h"
#include "domain/patterns/ForceTimeHistory.h"
#include "fluid/EightNodeBrick_fluid_incompressible_up.h"
#include "language/failures.h"
#include "materials/elastoplastic/ExplicitStepNotes.h"
#include "numerics/Matrix.h"
#include "output/ResultOutput.h"

namespace {

// The stage that runs now (counted from 1), and what it has been told.
struct StageNotes {
    int stage = 0;
    int toldStage = 0;            // the stage whose transient warnings were given
    int startedStage = 0;         // the stage whose first transient run has started
    int frequencyStage = 0;       // the stage whose highest frequency was estimated
    double highestFrequency = 0.0;
    int stepWarnedStage = 0;      // the stage warned of a step beyond the stable one
    bool stateFromRun = false;    // an analysis run (or a restart file) left the model's state
    int failuresTold = 0;         // the failed statements the stage was told of
    int tensionStage = 0;         // the stage warned of fluid pressures below zero
};
StageNotes notes;

// "2, 3 and 7", or the first eight and how many there are in all.
std::string listed(const std::vector<int>& tags)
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

void tell_of_failed_statements()
{
    const int failed = failed_statement_count();
    theResults.setFailedStatements(failed, first_failed_statement());
    if (failed == 0 || failed == notes.failuresTold)
        return;
    notes.failuresTold = failed;
    std::cerr << "WARNING: this stage runs after " << failed << (failed == 1 ? " statement" : " statements")
              << " of the script failed, so its results are computed without what "
              << (failed == 1 ? "that statement" : "those statements")
              << " would have added or changed (its result file records the count and the first in the attributes "
                 "Failed_Statements and First_Failed_Statement); mend "
              << (failed == 1 ? "it" : "them") << " and run the script again. The first failed statement: "
              << first_failed_statement() << std::endl;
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
    std::cerr << "WARNING: " << (one ? "node " : "nodes ") << listed(undamped)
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
    // The factor of a stage that began later than 0 counts from its start.
    if (dynamic_cast<Linear_Force_TimeHistory*>(&pattern) != nullptr) {
        factor = time - stageStart;
        return true;
    }
    if (typeid(pattern) != typeid(LoadPattern) || pattern.getTimeSeries() == nullptr)
        return false;
    if (pattern.getNodalLoads()() == nullptr && pattern.getElementalLoads()() == nullptr)
        return false;
    TimeSeries& series = *pattern.getTimeSeries();
    factor = series.getFactor(time) - (stageStart != 0.0 ? series.getFactor(stageStart) : 0.0);
    return true;
}

void warn_of_loads_growing_in_time(double start, double end)
{
    const double stageStart = theDomain.getStageStartTime();
    LoadPatternIter& patterns = theDomain.getLoadPatterns();
    while (LoadPattern* pattern = patterns()) {
        double first = 0.0, last = 0.0;
        if (!factor_following_time(*pattern, start, stageStart, first) ||
            !factor_following_time(*pattern, end, stageStart, last))
            continue;
        if (!(std::fabs(last - first) > 1e-12 * std::max(1.0, std::fabs(first))))
            continue;
        // A growing load of a saved run, added again in a run from the saved
        // time, goes on as it did there.
        if (continues_growing_load_of_saved_run(pattern->getTag()))
            continue;
        std::cerr << "WARNING: load No " << pattern->getTag()
                  << " is added in this transient stage, where its factor follows the time in seconds: it is "
                  << first << " at the start of the run (t = " << start << " s) and " << last
                  << " at its end (t = " << end << " s), so the load keeps changing while the model moves. A load "
                     "meant to act at its full size throughout (self weight) is applied in a static stage first: "
                     "the next new loading stage holds it at the factor it reached."
                  << std::endl;
    }
}

const char* dof_name(int dof, int count)
{
    static const char* const displacements[] = {"ux", "uy", "uz", "rx", "ry", "rz"};
    static const char* const upU[] = {"ux", "uy", "uz", "p", "Ux", "Uy", "Uz"};
    if (dof < 0)
        return "?";
    if (count == 4 && dof == 3)
        return "p";
    if (count == 7)
        return dof < 7 ? upU[dof] : "?";
    return dof < 6 ? displacements[dof] : "?";
}

// Fluid bricks whose committed pressures are below zero (compression is
// positive): told once a stage, naming the largest tension and its node. A
// value below zero by round-off of the largest pressure is none. True when
// it warned.
bool warn_of_fluid_in_tension()
{
    using FluidBrick = EightNodeBrick_fluid_incompressible_up;
    std::map<int, double> pressures;
    ElementIter& elements = theDomain.getElements();
    while (Element* element = elements()) {
        auto* brick = dynamic_cast<FluidBrick*>(element);
        if (brick == nullptr || !brick->isAttached())
            continue;
        Node** nodes = brick->getNodePtrs();
        for (int a = 0; a < FluidBrick::NEN; ++a)
            if (nodes[a] != nullptr && nodes[a]->getNumberDOF() >= 4)
                pressures.emplace(nodes[a]->getTag(), nodes[a]->getDisp()(3));
    }
    double largest = 0.0, lowest = 0.0;
    int lowestNode = -1;
    for (const auto& [tag, p] : pressures) {
        largest = std::max(largest, std::fabs(p));
        if (p < lowest) {
            lowest = p;
            lowestNode = tag;
        }
    }
    if (lowestNode < 0 || !(lowest < -1e-9 * largest))
        return false;
    const auto below = std::count_if(pressures.begin(), pressures.end(),
                                     [&](const auto& entry) { return entry.second < -1e-9 * largest; });
    std::cerr << "WARNING: the fluid pressures end this stage below zero at " << below
              << (below == 1 ? " node" : " nodes") << ", the largest tension " << -lowest << " Pa (p = " << lowest
              << " Pa) at node " << lowestNode
              << ". A fluid brick carries no tension: water in tension cavitates or leaves its wall, which the "
                 "brick does not model, so these pressures are not the water's. Check that gravity points down "
                 "(az = -1*g where z is up) and that the pressure is fixed to 0 at the free surface; where the "
                 "pressures are only the changes over a hydrostatic state left out of the model, it is their sum "
                 "with it that must not fall below zero."
              << std::endl;
    return true;
}

} // namespace

void note_stage_started()
{
    ++notes.stage;
    notes.failuresTold = 0;
    explicit_step_notes::newStage();
}

void check_at_run_start()
{
    tell_of_failed_statements();
}

void check_at_run_end()
{
    if (notes.tensionStage == notes.stage)
        return;
    if (warn_of_fluid_in_tension())
        notes.tensionStage = notes.stage;
}

void check_at_transient_run_start(double start, double end)
{
    if (notes.toldStage == notes.stage)
        return;
    notes.toldStage = notes.stage;
    warn_of_undamped_node_masses();
    warn_of_loads_growing_in_time(start, end);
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
    // rest by hand is either exact or far from it.
    constexpr double fraction = 1e-3;
    if (!(unbalance.largest > fraction * unbalance.scale))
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

void start_transient_stage(DirectIntegrationAnalysis& driver)
{
    if (notes.startedStage == notes.stage)
        return;
    notes.startedStage = notes.stage;
    // A stage that goes on from where a transient run stopped (the next
    // stage of a shaking, a restart file saved by one) keeps the
    // accelerations of the scheme's own history, so that it continues the
    // run as if it had never stopped.
    const int kind = theDomain.get_analysis_type();  // of the last run: 2 (or 5) transient
    if (notes.stateFromRun && (kind == 2 || kind == 5))
        return;
    if (!notes.stateFromRun)
        judge_start_state(driver);
    if (driver.startFromEquilibrium() == -2)
        std::cerr << "WARNING: the accelerations this transient stage starts from could not be solved from its "
                     "equation of motion (the system of its mass matrix failed); it starts from the accelerations "
                     "the model has."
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
              << limit << " s, or beta = 0.25 (the average acceleration, stable at every step)." << std::endl;
}

void note_model_moved_by_run()
{
    notes.stateFromRun = true;
}

void note_model_cleared()
{
    notes.stateFromRun = false;
}

void note_state_restored()
{
    notes.stateFromRun = true;
}
