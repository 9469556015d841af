#include "commands/continuation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <map>
#include <set>
#include <optional>
#include <sstream>
#include <tuple>
#include <typeinfo>
#include <vector>

#include "commands/session.h"
#include "domain/Domain.h"
#include "domain/BeamLoads.h"
#include "domain/BrickSurfaceLoad.h"
#include "domain/ElementSelfWeight.h"
#include "domain/ElementalLoad.h"
#include "domain/LoadPattern.h"
#include "domain/NodalLoad.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"
#include "domain/patterns/ConstantSeries.h"
#include "domain/patterns/DRMInputPattern.h"
#include "domain/patterns/Domain_Reduction_Method_Force_HDF5_input.h"
#include "domain/patterns/EarthquakePattern.h"
#include "domain/patterns/ForceTimeHistory.h"
#include "domain/patterns/GroundMotion.h"
#include "fluid/FluidInterfaceLoads.h"
#include "numerics/ID.h"
#include "seismic/DRM_load_from_wave_field.h"

namespace {

// A ground motion of the model: a uniform acceleration of every node along a
// DOF, or the imposed motion of one node's DOF.
struct Motion {
    bool uniform = true;
    int tag = 0;
    int node = 0;  // imposed motions
    int dof = 0;   // counted from 0
    double recordEnd = 0.0;
    double peak = 0.0;
};

// A domain reduction method loading: its kind (motions or forces from a
// file, or a wave field's motions), file and scale.
struct Reduction {
    enum Kind { Motions, Forces, WaveField };
    int tag = 0;
    Kind kind = Motions;
    std::string file;
    double factor = 1.0;
};

// One part of a load as its statement gives it: its kind (the class of
// the load), where it acts (a node and DOF, an element and face) and its
// size (the force's components, the pressures at the face's nodes, the
// acceleration of a self weight). A load on several elements has a part
// per element.
struct LoadPart {
    int kind = 0;
    std::vector<int> where;
    std::vector<double> size;
};

// A load whose factor follows the time (a plain load on a series that is not
// constant, a force history): what it loads, so that the same load added
// again is known. A force history loads one DOF of one node.
struct Growing {
    int tag = 0;
    bool history = false;
    int node = 0, dof = 0;     // force histories
    std::vector<int> nodes;    // plain loads: the loaded nodes and elements, sorted
    std::vector<int> elements;
    std::vector<LoadPart> parts;  // sorted by kind, then place
};

struct Restored {
    std::string file;
    double time = 0.0;
    bool transient = false;
    std::vector<Motion> motions;  // the motions of the stage that saved the model
    std::vector<Reduction> reductions;  // its domain reduction method loadings
    std::vector<Growing> growing;       // its loads that grow in time
    bool stageBegun = false;
    // The loads and motions removed since the model was read: a saved motion
    // so removed is let go on purpose (whatever comes under its number).
    std::set<int> removed;
};

std::optional<Restored> restored;
// The restart file the model was last read from, until the model is cleared.
std::string restartFile;

std::string number(double value)
{
    std::ostringstream text;
    text << std::setprecision(12) << value;
    return text.str();
}

std::string dofName(int dof)
{
    static const char* const names[] = {"ux", "uy", "uz"};
    return dof >= 0 && dof < 3 ? names[dof] : "DOF " + std::to_string(dof + 1);
}

// The motions of the model's load patterns: with `live`, only those that a
// stage start or a save has not held (a held motion moves nothing); with
// `among`, only those of the patterns it lists.
std::vector<Motion> motionsOf(Domain& domain, bool live, const std::optional<std::vector<int>>& among = std::nullopt)
{
    std::vector<Motion> motions;
    LoadPatternIter& patterns = domain.getLoadPatterns();
    while (LoadPattern* pattern = patterns()) {
        if (live && pattern->captureConstantState().loadConstant != 0)
            continue;
        if (among && std::find(among->begin(), among->end(), pattern->getTag()) == among->end())
            continue;
        Motion motion;
        motion.tag = pattern->getTag();
        GroundMotion* ground = nullptr;
        if (auto* uniform = dynamic_cast<UniformExcitation*>(pattern)) {
            ground = uniform->getGroundMotion();
            motion.dof = uniform->getDof();
        } else if (auto* imposed = dynamic_cast<MultiSupportPattern*>(pattern)) {
            ground = imposed->getMotion(pattern->getTag());
            motion.uniform = false;
            if (SP_Constraint* sp = pattern->getSPs()()) {
                motion.node = sp->getNodeTag();
                motion.dof = sp->getDOF_Number();
            }
        }
        if (ground == nullptr)
            continue;
        motion.recordEnd = ground->getRecordEnd();
        motion.peak = ground->getPeakAccel();
        motions.push_back(motion);
    }
    return motions;
}


// The value a held pattern holds: a force history's last force, another
// pattern's load factor.
double heldValueOf(LoadPattern& pattern)
{
    auto* history = dynamic_cast<ForceTimeHistory*>(&pattern);
    return history != nullptr ? history->getLastFactor() : pattern.getLoadFactor();
}
// A pattern that a stage start (or a save) holds at the value it reached.
bool isHeld(LoadPattern& pattern)
{
    const LoadPattern::ConstantState state = pattern.captureConstantState();
    return state.loadConstant != 0 || state.ownConstant != 0;
}

bool inStage(LoadPattern& pattern, bool live, const std::optional<std::vector<int>>& among)
{
    if (live && pattern.captureConstantState().loadConstant != 0)
        return false;
    return !among || std::find(among->begin(), among->end(), pattern.getTag()) != among->end();
}

// The domain reduction method loadings of the model, as motionsOf chooses.
std::vector<Reduction> reductionsOf(Domain& domain, bool live,
                                    const std::optional<std::vector<int>>& among = std::nullopt)
{
    std::vector<Reduction> found;
    LoadPatternIter& patterns = domain.getLoadPatterns();
    while (LoadPattern* pattern = patterns()) {
        auto* drm = dynamic_cast<DRMInputPattern*>(pattern);
        if (drm == nullptr || !inStage(*pattern, live, among))
            continue;
        const Reduction::Kind kind = dynamic_cast<DRM_load_from_wave_field*>(pattern) != nullptr ? Reduction::WaveField
                                     : dynamic_cast<Domain_Reduction_Method_Force_HDF5_input*>(pattern) != nullptr
                                         ? Reduction::Forces
                                         : Reduction::Motions;
        found.push_back({pattern->getTag(), kind, drm->getFileName(), drm->getFactor()});
    }
    return found;
}

// The parts of an element load, one per element it acts on; where it acts
// on a face, the face's nodes in ascending order, each with its pressure.
void partsOf(ElementalLoad& load, std::vector<LoadPart>& parts)
{
    LoadPart part;
    part.kind = load.getClassTag();
    if (auto* face = dynamic_cast<BrickFaceLoad*>(&load)) {
        std::vector<std::pair<int, double>> nodes;
        for (int i = 0; i < face->getFaceSize(); ++i)
            nodes.emplace_back(face->getFaceNodes()[i], face->getFaceValues()[i]);
        std::sort(nodes.begin(), nodes.end());
        for (const auto& [node, value] : nodes) {
            part.where.push_back(node);
            part.size.push_back(value);
        }
    } else if (auto* fluid = dynamic_cast<FluidFaceMotionLoad*>(&load)) {
        std::array<int, 4> nodes = fluid->getFaceNodes();
        std::sort(nodes.begin(), nodes.end());
        part.where.assign(nodes.begin(), nodes.end());
    } else if (auto* weight = dynamic_cast<ElementSelfWeight*>(&load)) {
        const Vector& a = weight->getAcceleration();
        for (int i = 0; i < a.size(); ++i)
            part.size.push_back(a(i));
    } else if (dynamic_cast<BeamLoad*>(&load) != nullptr) {
        int type = 0;
        const Vector& values = load.getData(type, 1.0);
        for (int i = 0; i < values.size(); ++i)
            part.size.push_back(values(i));
    }
    const ID& tags = load.getElementTags();
    for (int i = 0; i < tags.size(); ++i) {
        LoadPart onElement = part;
        onElement.where.insert(onElement.where.begin(), tags(i));
        parts.push_back(std::move(onElement));
    }
}

bool sameSize(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size())
        return false;
    double scale = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
        scale = std::max({scale, std::fabs(a[i]), std::fabs(b[i])});
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::fabs(a[i] - b[i]) > 1e-9 * scale)
            return false;
    return true;
}

// The loads of the model whose factor follows the time, as motionsOf
// chooses; a live force history is one that is not constant of its own.
std::vector<Growing> growingOf(Domain& domain, bool live, const std::optional<std::vector<int>>& among = std::nullopt)
{
    std::vector<Growing> found;
    LoadPatternIter& patterns = domain.getLoadPatterns();
    while (LoadPattern* pattern = patterns()) {
        if (!inStage(*pattern, live, among))
            continue;
        Growing g;
        g.tag = pattern->getTag();
        if (auto* history = dynamic_cast<ForceTimeHistory*>(pattern)) {
            if (live && pattern->captureConstantState().ownConstant != 0)
                continue;
            g.history = true;
            g.node = history->getNodeTag();
            g.dof = history->getDofNumber();
            g.parts.push_back({pattern->getClassTag(), {g.node, g.dof}, {history->getSize()}});
            found.push_back(std::move(g));
            continue;
        }
        if (typeid(*pattern) != typeid(LoadPattern) || pattern->getTimeSeries() == nullptr ||
            dynamic_cast<ConstantSeries*>(pattern->getTimeSeries()) != nullptr)
            continue;
        NodalLoadIter& nodal = pattern->getNodalLoads();
        while (NodalLoad* load = nodal()) {
            g.nodes.push_back(load->getNodeTag());
            LoadPart part{load->getClassTag(), {load->getNodeTag()}, {}};
            if (const Vector* force = load->getLoad())
                for (int i = 0; i < force->size(); ++i)
                    part.size.push_back((*force)(i));
            g.parts.push_back(std::move(part));
        }
        ElementalLoadIter& elemental = pattern->getElementalLoads();
        while (ElementalLoad* load = elemental()) {
            const ID& tags = load->getElementTags();
            for (int i = 0; i < tags.size(); ++i)
                g.elements.push_back(tags(i));
            partsOf(*load, g.parts);
        }
        if (g.nodes.empty() && g.elements.empty())
            continue;
        std::sort(g.nodes.begin(), g.nodes.end());
        std::sort(g.elements.begin(), g.elements.end());
        std::sort(g.parts.begin(), g.parts.end(), [](const LoadPart& a, const LoadPart& b) {
            return std::tie(a.kind, a.where) < std::tie(b.kind, b.where);
        });
        found.push_back(std::move(g));
    }
    return found;
}

// The same load: of the same kind, acting where the other acts, at its
// size. A load on the same nodes of another kind, along another DOF, on
// other faces or of another size is a load of its own.
bool sameLoad(const Growing& a, const Growing& b)
{
    if (a.history != b.history || a.parts.size() != b.parts.size())
        return false;
    for (std::size_t i = 0; i < a.parts.size(); ++i)
        if (a.parts[i].kind != b.parts[i].kind || a.parts[i].where != b.parts[i].where ||
            !sameSize(a.parts[i].size, b.parts[i].size))
            return false;
    return true;
}

// A load of the same kind where the other acts, in the same direction, at
// another size: a nodal force along the same axes scaled, a force history
// on the same DOF of another size.
bool samePlaceOtherSize(const Growing& a, const Growing& b)
{
    if (a.history != b.history || a.parts.size() != b.parts.size() || sameLoad(a, b))
        return false;
    for (std::size_t i = 0; i < a.parts.size(); ++i) {
        const LoadPart& p = a.parts[i];
        const LoadPart& q = b.parts[i];
        if (p.kind != q.kind || p.where != q.where || p.size.size() != q.size.size())
            return false;
        // q = r p for one ratio r over every part and component.
        double pp = 0.0, pq = 0.0, qq = 0.0;
        for (std::size_t k = 0; k < p.size.size(); ++k) {
            pp += p.size[k] * p.size[k];
            pq += p.size[k] * q.size[k];
            qq += q.size[k] * q.size[k];
        }
        if (!(pp > 0.0) || !(qq > 0.0) || std::fabs(pq * pq - pp * qq) > 1e-12 * pp * qq)
            return false;
    }
    return true;
}

std::string listed(const std::vector<int>& tags)
{
    std::string text;
    for (std::size_t i = 0; i < tags.size() && i < 4; ++i)
        text += (i == 0 ? "" : ", ") + std::to_string(tags[i]);
    if (tags.size() > 4)
        text += ", ...";
    return text;
}

// The unit of a force history's values, with its blank (" N" along a
// translation, " N*m" about a rotation of a node of six DOFs); "" for a
// plain load, whose value is its series' factor, and for another DOF.
std::string forceUnit(const Growing& load)
{
    if (!load.history)
        return "";
    const Node* node = theDomain.getNode(load.node);
    const int P = node != nullptr ? std::max(node->getPolynomial_Chaos_Terms(), 1) : 1;
    const int dof = (load.dof - 1) / P;
    if (dof >= 0 && dof < 3)
        return " N";
    if (node != nullptr && node->getNumberDOF() == 6 && dof < 6)
        return " N*m";
    return "";
}

std::string described(const Growing& load)
{
    std::string text = "load No " + std::to_string(load.tag);
    if (load.history) {
        // A node of a stochastic model carries P polynomial-chaos terms of
        // each translation (its DOFs the terms of ux, then uy, then uz).
        const Node* node = theDomain.getNode(load.node);
        const int P = node != nullptr ? node->getPolynomial_Chaos_Terms() : 0;
        if (P > 1)
            return text + " (a force on node " + std::to_string(load.node) + " along " +
                   dofName((load.dof - 1) / P) + ", on its polynomial-chaos term " +
                   std::to_string((load.dof - 1) % P) + " of 0.." + std::to_string(P - 1) + ", 0 the mean)";
        return text + " (a force on node " + std::to_string(load.node) + " along " + dofName(load.dof - 1) + ")";
    }
    text += " (on ";
    if (!load.elements.empty())
        text += (load.elements.size() == 1 ? "element " : "elements ") + listed(load.elements);
    if (!load.nodes.empty())
        text += std::string(load.elements.empty() ? "" : " and ") + (load.nodes.size() == 1 ? "node " : "nodes ") +
                listed(load.nodes);
    return text + ")";
}

std::string statementFor(const Reduction& drm)
{
    std::ostringstream text;
    if (drm.kind == Reduction::Motions) {
        text << "add domain reduction method loading No N hdf5_file = \"" << drm.file << "\"";
        if (drm.factor != 1.0)
            text << " scale_factor = " << number(drm.factor);
        text << ";";
    } else if (drm.kind == Reduction::Forces) {
        text << "add load No N type domain reduction method force hdf5_file = \"" << drm.file
             << "\" scale_factor = " << number(drm.factor) << ";";
    } else {
        text << "add load No N type domain reduction method from wave field ... hdf5_file = \"" << drm.file
             << "\"; (the statement of the saving stage)";
    }
    return text.str();
}

bool close(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)}); }

// Whether two file names given to statements name one file ("drm.h5" and
// "./drm.h5"); names of files that do not exist are compared as written.
bool sameFile(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    std::error_code failed;
    const bool same = std::filesystem::equivalent(a, b, failed);
    return !failed && same;
}

// Whether motion a shakes what b shook: the same kind of motion along the
// same DOF (of the same node, for an imposed motion), whatever its record or
// scale, which a stage may change on purpose (a stronger shaking from the
// saved state on).
bool shakesAlike(const Motion& a, const Motion& b)
{
    return a.uniform == b.uniform && a.dof == b.dof && (a.uniform || a.node == b.node);
}

std::string described(const Motion& motion)
{
    std::ostringstream text;
    if (motion.uniform)
        text << "uniform acceleration No " << motion.tag << " along " << dofName(motion.dof);
    else
        text << "imposed motion No " << motion.tag << " of node " << motion.node << " along " << dofName(motion.dof);
    text << " (its record ends at t = " << number(motion.recordEnd) << " s, peak acceleration " << number(motion.peak)
         << " m/s^2)";
    return text.str();
}

// The statement that gives the motion again, its files and scales left to
// the user (the restart file keeps the values, not their files).
std::string statementFor(const Motion& motion)
{
    if (motion.uniform)
        return "add load No N type uniform acceleration to all nodes dof " + dofName(motion.dof) +
               " time_step = ... scale_factor = ... initial_velocity = 0*m/s acceleration_file = \"...\";";
    return "add load No N type imposed motion to node No " + std::to_string(motion.node) + " dof " +
           dofName(motion.dof) + " time_step = ... (the same files and scales);";
}

std::string savedAt(const Restored& r)
{
    return r.transient ? "t = " + number(r.time) + " s of a transient stage" : "load factor " + number(r.time);
}

} // namespace

void note_model_restored(const std::string& file, const std::optional<std::vector<int>>& stagePatterns)
{
    Restored r;
    r.file = file;
    r.time = theDomain.getcommittedTime();
    const int type = theDomain.get_analysis_type();
    r.transient = type == 2 || type == 5;
    if (stagePatterns)
        for (int tag : *stagePatterns)
            if (LoadPattern* pattern = theDomain.getLoadPattern(tag))
                pattern->noteHeldAfterTransient(r.transient);
    r.motions = motionsOf(theDomain, false, stagePatterns);
    r.reductions = reductionsOf(theDomain, false, stagePatterns);
    r.growing = growingOf(theDomain, false, stagePatterns);
    restored = std::move(r);
    restartFile = file;
}

void note_load_removed_after_restart(int tag)
{
    if (restored)
        restored->removed.insert(tag);
}

void forget_restored_model()
{
    restored.reset();
    restartFile.clear();
}

void forget_restored_run() { restored.reset(); }

const std::string& restart_file_of_model() { return restartFile; }

void note_stage_begun_after_restart()
{
    if (restored)
        restored->stageBegun = true;
}

bool refused_run_before_stage_after_restart(const char* command)
{
    if (!restored || restored->stageBegun)
        return false;
    const Restored& r = *restored;
    std::cerr << "Error: (" << command << ") the model was read from the restart file \"" << r.file
              << "\", saved at " << savedAt(r)
              << ", and no stage has begun since: a restored model goes on in a stage of its own. To continue it, "
                 "begin one: new loading stage \"NAME\";";
    if (r.transient) {
        for (const Motion& motion : r.motions)
            std::cerr << " Add the ground motion " << described(motion) << " again: " << statementFor(motion);
        std::cerr << " Define the algorithm, the solver and the dynamic integrator, then start the run at the saved "
                     "time: simulate N steps using "
                  << (std::string(command).find("stochastic") != std::string::npos ? "stochastic transient"
                                                                                      : "transient")
                  << " algorithm time_step = ... restart_time = " << number(r.time) << "*s;";
    } else {
        std::cerr << " Add its loads (those of earlier stages, the file's own included, are held), define the "
                     "algorithm, the solver and the static integrator, then: simulate N steps using static "
                     "algorithm;";
    }
    std::cerr << " Nothing is run." << std::endl;
    return true;
}

namespace {

std::string tagsNamed(const char* one, const char* many, const std::vector<int>& tags)
{
    std::string text = tags.size() == 1 ? one : many;
    for (std::size_t i = 0; i < tags.size(); ++i)
        text += (i == 0 ? "" : i + 1 == tags.size() ? " and " : ", ") + std::to_string(tags[i]);
    return text;
}

// The loads of the stage that load what held loads load, where other loads
// of the stage go on from each of them already: each is a load of its own,
// acting by its series' value beside them, so that the load acts once more
// for each. One warning names them all, with the number of times the load
// acts: the held copies' loads that go on from them (`others`) and these.
// The self weights and face pressures given twice are warned of as such (the
// checks of loads given twice), not here.
void warn_of_load_added_again_twice(const std::vector<Growing>& copies, const std::vector<int>& held,
                                    const std::vector<int>& others, double start)
{
    const Growing& load = copies.front();
    bool weightsOrPressures = !load.parts.empty();
    for (const LoadPart& part : load.parts)
        weightsOrPressures = weightsOrPressures && (part.kind == ElementSelfWeight::classTag ||
                                                    part.kind == BrickSurfaceLoad::classTag);
    if (weightsOrPressures)
        return;
    const bool one = copies.size() == 1;
    std::vector<int> tags;
    std::string values, removals;
    bool history = false;
    for (const Growing& copy : copies) {
        LoadPattern* pattern = theDomain.getLoadPattern(copy.tag);
        auto* force = dynamic_cast<ForceTimeHistory*>(pattern);
        history = history || force != nullptr;
        const double value = force != nullptr ? force->getFactor(start) : pattern->getTimeSeries()->getFactor(start);
        values += (tags.empty() ? "" : &copy == &copies.back() ? " and " : ", ") + number(value) +
                  (force != nullptr ? forceUnit(copy) : "");
        removals += std::string(tags.empty() ? "" : " ") + "remove load No " + std::to_string(copy.tag) + ";";
        tags.push_back(copy.tag);
    }
    const std::string copyName = tagsNamed("load No ", "loads No ", tags);
    const std::string heldName = tagsNamed("load No ", "loads No ", held);
    const std::string otherName = tagsNamed("load No ", "loads No ", others);
    const std::size_t times = others.size() + copies.size();
    std::string where = described(load);
    where = copyName + where.substr(where.find(" ("));
    std::cerr << "WARNING: " << where << (one ? " loads" : " load") << " what the held " << heldName
              << (held.size() == 1 ? " loads" : " load") << ", and " << otherName
              << (others.size() == 1 ? " of this stage goes" : " of this stage go") << " on from "
              << (held.size() == 1 ? "it" : "them") << " already: " << copyName
              << (one ? " is a load of its own beside them, acting by its series' value (its "
                      : " are loads of their own beside them, each acting by its series' value (their ")
              << (history ? "force" : "factor") << (one ? " is " : "s are ") << values
              << " at the stage's start, t = " << number(start) << " s), so the load acts "
              << (times == 2 ? std::string("twice") : std::to_string(times) + " times") << ". To "
              << (others.size() == 1 ? "add it once" : "have it act as the held copies did") << ", remove " << (one ? "it" : "them")
              << " (" << removals << ")." << std::endl;
}

// A load of the stage taken to go on from held copies of itself that hold
// another value than its series has at the stage's start (another record,
// or a stage between that held them without adding the load again).
struct GoneOnFrom {
    Growing load;
    std::vector<int> from;
    // The pieces of the held loads alike it after `from` that no load of
    // the stage took before it (in the order they are taken): removed
    // alone, `from` hands the load on to the first of them, and each load
    // alike it after it to the next, so the removal that has it act at its
    // whole value removes these too, and has the loads of the stage that
    // took them (`alsoWhole`) act at their whole values as well.
    std::vector<int> next, nextFirst, alsoWhole;
    double value = 0.0, kept = 0.0;
    bool history = false;
};

// One warning for every such load of the stage: each adds only the growth
// of its series since the start, on the value its held copies keep.
void warn_of_held_values_gone_on_from(const std::vector<GoneOnFrom>& loads, double start)
{
    if (loads.empty())
        return;
    auto removals = [](const std::vector<int>& tags) {
        std::string text;
        for (int tag : tags)
            text += std::string(text.empty() ? "" : " ") + "remove load No " + std::to_string(tag) + ";";
        return text;
    };
    if (loads.size() == 1) {
        const GoneOnFrom& g = loads.front();
        const bool one = g.from.size() == 1;
        const std::string heldName = tagsNamed("load No ", "loads No ", g.from);
        std::vector<int> all = g.from;
        all.insert(all.end(), g.next.begin(), g.next.end());
        std::cerr << "WARNING: " << described(g.load) << " loads what the held " << heldName
                  << (one ? " loads" : " load") << ", and is taken to go on from " << (one ? "it" : "them")
                  << ": this stage starts at t = " << number(start)
                  << " s, and it adds only the growth of its series since then, without its "
                  << (g.history ? "force" : "factor") << " there (" << number(g.value) << forceUnit(g.load) << "), while "
                  << heldName << (one ? " holds " : " hold ") << number(g.kept) << forceUnit(g.load)
                  << ". To have it act at its whole value in place of "
                  << tagsNamed("load No ", "loads No ", all) << ", remove " << (all.size() == 1 ? "it" : "them")
                  << " before the run (" << removals(all) << ")";
        if (!g.alsoWhole.empty())
            std::cerr << ", and " << tagsNamed("load No ", "loads No ", g.alsoWhole) << " of this stage, alike it, "
                      << (g.alsoWhole.size() == 1 ? "acts" : "act") << " at "
                      << (g.alsoWhole.size() == 1 ? "its" : "their") << " whole value too";
        if (!g.nextFirst.empty())
            std::cerr << " (" << heldName << " removed alone would hand it on to the held "
                      << tagsNamed("load No ", "loads No ", g.nextFirst) << " alike it)";
        std::cerr << "; as given, it goes on from the " << number(g.kept) << forceUnit(g.load) << " "
                  << (one ? "it holds" : "they hold")
                  << "." << std::endl;
        return;
    }
    std::vector<int> tags;
    std::string each, removal;
    for (const GoneOnFrom& g : loads) {
        tags.push_back(g.load.tag);
        each += std::string(each.empty() ? "" : "; ") + described(g.load) + " from the " + number(g.kept) +
                forceUnit(g.load) +
                " the held " + tagsNamed("load No ", "loads No ", g.from) + (g.from.size() == 1 ? " holds" : " hold") +
                ", where its " + (g.history ? "force" : "factor") + " is " + number(g.value) + forceUnit(g.load);
        std::vector<int> all = g.from;
        all.insert(all.end(), g.next.begin(), g.next.end());
        removal += std::string(removal.empty() ? "" : " ") + "for load No " + std::to_string(g.load.tag) + ": " +
                   removals(all);
        if (!g.alsoWhole.empty())
            removal += std::string(" (then ") + tagsNamed("load No ", "loads No ", g.alsoWhole) + " of this stage " +
                       (g.alsoWhole.size() == 1 ? "acts" : "act") + " at " +
                       (g.alsoWhole.size() == 1 ? "its" : "their") + " whole value too);";
    }
    std::cerr << "WARNING: " << tagsNamed("load No ", "loads No ", tags)
              << " are taken to go on from held copies of themselves that hold other values than their series have "
                 "at this stage's start, t = "
              << number(start) << " s: each adds only the growth of its series since then, on what its held copies keep ("
              << each << "). To have one act at its whole value, remove before the run the copies it goes on from, with the "
                         "held copies alike it that it would go on from next, were its own removed alone ("
              << removal << ")." << std::endl;
}

// A load of the stage that loads what held loads load, at another size: it
// is a load of its own beside them, and they act together. One warning
// names every held load so and the removal that leaves the new load alone.
void warn_of_load_beside_held_of_other_size(const Growing& load, double value, const std::vector<int>& held,
                                            const std::vector<double>& kept, double start)
{
    const bool one = held.size() == 1;
    std::string values, removals;
    const std::string unit = forceUnit(load);
    for (std::size_t i = 0; i < held.size(); ++i) {
        values += (i == 0 ? "" : i + 1 == held.size() ? " and " : ", ") + number(kept[i]) + unit;
        removals += std::string(i == 0 ? "" : " ") + "remove load No " + std::to_string(held[i]) + ";";
    }
    const std::string heldName = tagsNamed("load No ", "loads No ", held);
    const char* what = load.history ? "force" : "factor";
    std::cerr << "WARNING: " << described(load) << " loads what the held " << heldName
              << (one ? " loads" : " load") << ", at another size: it is a load of its own beside "
              << (one ? "it" : "them") << ", and they act together (its " << what << " is " << number(value)
              << unit << " at the stage's start, t = " << number(start) << " s, and " << heldName
              << (one ? " holds " : " hold ") << values << "). To have load No " << load.tag << " act in place of "
              << heldName << ", remove " << (one ? "it" : "them") << " before the run (" << removals << ")."
              << std::endl;
}

// A force of type linear added in a transient run from t = 0 after a stage
// that ended in a transient run, alike one held load of it (the one load of
// the stage so, beside the one held load): the load going on in time (the
// held value plus the new one's, 0 at the start, is what the load would
// have had had it run on through), one load with the held copies, as a self
// weight or face pressure carried on so is (the load checks join those): a
// later stage that goes on at restart_time, in this run or from a restart
// file, goes on from all of them.
void join_forces_carried_on_in_time(const std::vector<std::vector<const Growing*>>& heldUnits)
{
    const std::vector<Growing> live = growingOf(theDomain, true);
    for (const Growing& load : live) {
        auto* added = dynamic_cast<Linear_Force_TimeHistory*>(theDomain.getLoadPattern(load.tag));
        if (added == nullptr || !added->getHeldCopies().empty() ||
            std::count_if(live.begin(), live.end(), [&](const Growing& g) { return sameLoad(g, load); }) != 1)
            continue;
        const std::vector<const Growing*>* only = nullptr;
        int alike = 0;
        for (const std::vector<const Growing*>& unit : heldUnits)
            if (sameLoad(*unit.front(), load)) {
                only = &unit;
                ++alike;
            }
        if (alike != 1)
            continue;
        // Forces of type linear all, the last of them held by the start of a
        // stage after a transient run (a restart file knows that of the
        // saving stage's loads alone).
        std::vector<int> pieces;
        bool linear = true, afterTransient = false;
        for (const Growing* piece : *only) {
            LoadPattern* held = theDomain.getLoadPattern(piece->tag);
            linear = linear && dynamic_cast<Linear_Force_TimeHistory*>(held) != nullptr;
            afterTransient = afterTransient || held->wasHeldAfterTransient();
            pieces.push_back(piece->tag);
        }
        if (linear && afterTransient)
            added->setHeldCopies(std::move(pieces));
    }
}

} // namespace

void choose_growth_of_stage_loads(bool transient)
{
    const double start = theDomain.getStageStartTime();
    if (start == 0.0 && !transient)
        return;
    std::vector<Growing> heldLoads;
    for (Growing& load : growingOf(theDomain, false))
        if (LoadPattern* pattern = theDomain.getLoadPattern(load.tag); pattern != nullptr && isHeld(*pattern))
            heldLoads.push_back(std::move(load));
    // A held load that went on from held copies of itself (in an earlier
    // stage, or in the stage that saved the restart file the model was read
    // from) holds with them the value of one load: its pieces, in the order
    // of their first, are taken together, so that a load added again stage
    // after stage goes on from the pieces of one load and two loads given
    // alike each from their own.
    std::map<int, int> pieceOf;  // held copy -> the held load that went on from it
    for (const Growing& g : heldLoads)
        for (int copy : theDomain.getLoadPattern(g.tag)->getHeldCopies())
            pieceOf[copy] = g.tag;
    auto lastPiece = [&](int tag) {
        // A load goes on from earlier ones only: the chain ends.
        for (std::size_t i = 0; i <= pieceOf.size(); ++i) {
            const auto by = pieceOf.find(tag);
            if (by == pieceOf.end())
                break;
            tag = by->second;
        }
        return tag;
    };
    std::vector<std::vector<const Growing*>> heldUnits;
    std::map<int, std::size_t> unitOf;  // last piece -> its unit
    for (const Growing& g : heldLoads) {
        const auto [at, fresh] = unitOf.emplace(lastPiece(g.tag), heldUnits.size());
        if (fresh)
            heldUnits.emplace_back();
        heldUnits[at->second].push_back(&g);
    }
    if (start == 0.0) {
        join_forces_carried_on_in_time(heldUnits);
        return;
    }
    // Each held load goes on in one load of the stage: the first added again
    // (in the order of their numbers, where earlier runs of the stage did
    // not decide), and the stage's loads that went on from held ones before.
    std::vector<std::pair<int, int>> takenBy;  // held tag, the load that goes on from it
    for (const Growing& load : growingOf(theDomain, true)) {
        LoadPattern* pattern = theDomain.getLoadPattern(load.tag);
        if (pattern == nullptr || !pattern->growsFromStageStart())
            continue;
        for (int held : pattern->getHeldCopies())
            takenBy.emplace_back(held, load.tag);
    }
    auto taker = [&](int held) {
        for (const auto& [tag, by] : takenBy)
            if (tag == held)
                return by;
        return 0;
    };
    // The value the pieces of a held load hold together.
    auto heldValue = [&](const std::vector<const Growing*>& unit) {
        double held = 0.0;
        for (const Growing* piece : unit)
            held += heldValueOf(*theDomain.getLoadPattern(piece->tag));
        return held;
    };
    // The loads of their own beside those that go on, by the held copies
    // they load what they load of: warned of together once all are known.
    struct Copies {
        std::vector<Growing> loads;
        std::vector<int> held, others;
    };
    std::vector<Copies> copies;
    std::vector<GoneOnFrom> shortfalls;
    std::set<int> chosenNow;  // the loads that go on from held ones, chosen here
    for (const Growing& load : growingOf(theDomain, true)) {
        LoadPattern* pattern = theDomain.getLoadPattern(load.tag);
        if (pattern == nullptr || pattern->getGrowth() != LoadPattern::Growth::undecided)
            continue;
        // The held load it goes on from: the first alike one (by number)
        // that no load of the stage takes yet, with every piece of it (the
        // held copies of one statement, stage after stage), so that each of
        // two loads given alike goes on from one of them, whatever value
        // the held pieces reached (a stage between that did not add it again
        // held them). The value they hold together is what it goes on from.
        std::vector<int> from, goneOn, others;
        double kept = 0.0;
        auto* history = dynamic_cast<ForceTimeHistory*>(pattern);
        const double value = history != nullptr ? history->getFactor(start) : pattern->getTimeSeries()->getFactor(start);
        for (const std::vector<const Growing*>& unit : heldUnits) {
            if (!sameLoad(*unit.front(), load))
                continue;
            int by = 0;
            for (const Growing* piece : unit)
                if (by == 0)
                    by = taker(piece->tag);
            if (by != 0) {
                for (const Growing* piece : unit)
                    goneOn.push_back(piece->tag);
                if (std::find(others.begin(), others.end(), by) == others.end())
                    others.push_back(by);
                continue;
            }
            const double held = heldValue(unit);
            // A held load at the value 0 (held before a run applied it, or
            // where its series was 0) carries nothing to go on from: the
            // load acts by its series' value beside it.
            if (held == 0.0)
                continue;
            for (const Growing* piece : unit)
                from.push_back(piece->tag);
            kept = held;
            break;
        }
        if (from.empty()) {
            pattern->setGrowth(LoadPattern::Growth::whole);
            if (goneOn.empty()) {
                std::vector<int> beside;
                std::vector<double> besideValues;
                for (const std::vector<const Growing*>& unit : heldUnits) {
                    if (!samePlaceOtherSize(*unit.front(), load))
                        continue;
                    if (heldValue(unit) == 0.0)
                        continue;
                    for (const Growing* piece : unit) {
                        beside.push_back(piece->tag);
                        besideValues.push_back(heldValueOf(*theDomain.getLoadPattern(piece->tag)));
                    }
                }
                if (!beside.empty())
                    warn_of_load_beside_held_of_other_size(load, value, beside, besideValues, start);
            }
            if (!goneOn.empty()) {
                auto group = std::find_if(copies.begin(), copies.end(),
                                          [&](const Copies& c) { return sameLoad(c.loads.front(), load); });
                if (group == copies.end())
                    copies.push_back({{load}, goneOn, others});
                else
                    group->loads.push_back(load);
            }
            continue;
        }
        pattern->setGrowth(LoadPattern::Growth::sinceStart);
        pattern->setHeldCopies(from);
        chosenNow.insert(load.tag);
        for (int tag : from)
            takenBy.emplace_back(tag, load.tag);
        // What the rule leaves out of the load: its value at the start. A
        // force history's value is judged against the largest force of its
        // record (an imposed motion's penalty times its motion): a force
        // that is round-off beside it leaves out nothing.
        const double scale =
            history != nullptr ? (dynamic_cast<PathSeries_Force_TimeHistory*>(history) != nullptr
                                      ? dynamic_cast<PathSeries_Force_TimeHistory*>(history)->peakForce()
                                      : 0.0)
                               : 0.0;
        if (!(std::fabs(value) > std::max(1e-12 * std::max(1.0, std::fabs(start)), 1e-9 * scale)))
            continue;
        // The load added again goes on from the value its held copies
        // keep: nothing to tell. Nor where its value is the one the last of
        // the pieces reached in its own run: a load carried on in time from
        // t = 0 with the pieces before it, which the run the stage goes on
        // from left there.
        LoadPattern* head = theDomain.getLoadPattern(lastPiece(from.front()));
        const double headValue = head == nullptr ? kept : heldValueOf(*head);
        if (close(value, kept) || std::fabs(value - kept) <= 1e-9 * scale ||
            (from.size() > 1 && (close(value, headValue) || std::fabs(value - headValue) <= 1e-9 * scale)))
            continue;
        shortfalls.push_back({load, from, {}, {}, {}, value, kept, history != nullptr});
    }
    // The held loads alike each that no load of the stage goes on from (and
    // that hold a value): with its own held copies removed alone, the
    // stage's loads alike it would go on from these in turn, so the removal
    // that has it act at its whole value removes them too.
    for (GoneOnFrom& g : shortfalls) {
        bool after = false;
        for (const std::vector<const Growing*>& unit : heldUnits) {
            if (!sameLoad(*unit.front(), g.load))
                continue;
            if (unit.front()->tag == g.from.front()) {
                after = true;
                continue;
            }
            if (!after || heldValue(unit) == 0.0)
                continue;
            int by = 0;
            for (const Growing* piece : unit)
                if (by == 0)
                    by = taker(piece->tag);
            // A load of an earlier run of the stage keeps what it took.
            if (by != 0 && chosenNow.count(by) == 0)
                continue;
            const bool first = g.next.empty();
            for (const Growing* piece : unit) {
                g.next.push_back(piece->tag);
                if (first)
                    g.nextFirst.push_back(piece->tag);
            }
            if (by != 0 && std::find(g.alsoWhole.begin(), g.alsoWhole.end(), by) == g.alsoWhole.end())
                g.alsoWhole.push_back(by);
        }
    }
    warn_of_held_values_gone_on_from(shortfalls, start);
    for (const Copies& group : copies)
        warn_of_load_added_again_twice(group.loads, group.held, group.others, start);
}

namespace {

// Whether the held ground motion of the pattern `tag` would still move the
// ground from `start` on (true where the pattern holds no motion to ask).
bool motionLeftAfter(int tag, double start)
{
    LoadPattern* pattern = theDomain.getLoadPattern(tag);
    if (auto* uniform = dynamic_cast<UniformExcitation*>(pattern); uniform != nullptr && uniform->getGroundMotion())
        return uniform->getGroundMotion()->movesAfter(start, false);
    if (auto* imposed = dynamic_cast<MultiSupportPattern*>(pattern))
        if (GroundMotion* ground = imposed->getMotion(tag))
            return ground->movesAfter(start, true);
    return true;
}

}  // namespace

void check_continuation_of_restored_run(bool transient, double time_step, int nsteps, ContinuedRun run)
{
    if (!restored || !restored->stageBegun)
        return;
    const Restored r = *restored;
    restored.reset();
    if (!transient || !r.transient)
        return;
    const double start = theDomain.getCurrentTime();
    const bool fromSavedTime = close(start, r.time);
    if (!fromSavedTime) {
        std::cerr << "WARNING: this run starts at t = " << number(start) << " s, and the model of \"" << r.file
                  << "\" was saved at t = " << number(r.time)
                  << " s: to go on from the saved state in time (the ground motions read on from there, the loads "
                     "held at the values they reached), start the run at the saved time: ";
        if (run == ContinuedRun::variableStep)
            std::cerr << "the variable-step run takes no restart_time and starts where the stage's time is, so "
                         "begin the stage with a fixed-step run at the saved time, simulate 1 steps using transient "
                         "algorithm time_step = "
                      << number(time_step) << "*s restart_time = " << number(r.time)
                      << "*s;, and let the variable-step run go on from where it ended." << std::endl;
        else
            std::cerr << "simulate " << nsteps << " steps using "
                      << (run == ContinuedRun::stochastic ? "stochastic transient" : "transient")
                      << " algorithm time_step = " << number(time_step) << "*s restart_time = " << number(r.time)
                      << "*s;" << std::endl;
    }
    // A held motion or loading removed since the model was read is not
    // missed: the model is let go on purpose. Nor is a motion whose record
    // has nothing left from the run's start (it ended by then, or reads 0
    // from there on): the ground is at rest past it, as the held motion
    // leaves it.
    const std::vector<Motion> now = motionsOf(theDomain, true);
    for (const Motion& saved : r.motions) {
        const bool given = std::any_of(now.begin(), now.end(), [&](const Motion& m) { return shakesAlike(m, saved); });
        if (!given && r.removed.count(saved.tag) == 0 && motionLeftAfter(saved.tag, start))
            std::cerr << "WARNING: the model of \"" << r.file << "\" was saved in a stage shaken by the ground motion "
                      << described(saved)
                      << ", and this stage has no such motion: the restart file holds the motion, and a held motion "
                         "moves nothing. To go on shaking the model, add it again in this stage, with the same "
                         "record and scale: "
                      << statementFor(saved) << std::endl;
    }
    const std::vector<Reduction> loadings = reductionsOf(theDomain, true);
    for (const Reduction& saved : r.reductions) {
        // A loading of the same DRM file shakes the same box, whichever its
        // kind: the motions of the file, its forces or a wave field's motions
        // at its nodes.
        const bool given = std::any_of(loadings.begin(), loadings.end(),
                                       [&](const Reduction& d) { return sameFile(d.file, saved.file); });
        if (!given && r.removed.count(saved.tag) == 0)
            std::cerr << "WARNING: the model of \"" << r.file
                      << "\" was saved in a stage shaken by the domain reduction method loading No " << saved.tag
                      << " (file \"" << saved.file
                      << "\"), and this stage has no such loading: the restart file holds the loading, and a held "
                         "loading moves nothing. To go on shaking the model, add it again in this stage, under a "
                         "number of its own: "
                      << statementFor(saved) << std::endl;
    }
    const std::vector<Growing> loads = growingOf(theDomain, true);
    // The held loads that loads of this stage go on from. In a stage that
    // starts at 0 nothing goes on from a held load (every load acts by its
    // series' value, the start was warned of above): there a load of the
    // stage alike a held one counts as adding it again.
    std::vector<int> goneOn;
    const bool fromStageStart = theDomain.getStageStartTime() != 0.0;
    for (const Growing& g : loads)
        if (LoadPattern* pattern = theDomain.getLoadPattern(g.tag); pattern != nullptr)
            goneOn.insert(goneOn.end(), pattern->getHeldCopies().begin(), pattern->getHeldCopies().end());
    const double end = start + nsteps * time_step;
    // One message for every growing load the stage leaves held, naming each.
    std::vector<std::string> stopped;
    for (const Growing& saved : r.growing) {
        // A load the script has removed since the file was read holds
        // nothing and asks for nothing.
        LoadPattern* kept = theDomain.getLoadPattern(saved.tag);
        if (kept == nullptr || !isHeld(*kept))
            continue;
        // One held at the value 0 is not gone on from: a load alike it
        // acts by its series' value, which gives it again.
        auto* keptHistory = dynamic_cast<ForceTimeHistory*>(kept);
        const bool atZero = heldValueOf(*kept) == 0.0;
        // One held at 0 where its series was not 0 at the save was added
        // after the saving stage's last run: no run applied it, it never
        // grew (the save said so), and nothing of it stops.
        if (atZero) {
            const double series = keptHistory != nullptr ? keptHistory->seriesFactor(r.time)
                                  : kept->getTimeSeries() != nullptr ? kept->getTimeSeries()->getFactor(r.time)
                                                                      : 0.0;
            if (series != 0.0)
                continue;
        }
        const bool given =
            fromStageStart && !atZero
                ? std::find(goneOn.begin(), goneOn.end(), saved.tag) != goneOn.end()
                : std::any_of(loads.begin(), loads.end(), [&](const Growing& g) { return sameLoad(g, saved); });
        // A record that gives, over the whole run, the force it reached (a
        // step force held by a record of ones, a record ended at 0 by the
        // save) acts as the held load does.
        auto* record = dynamic_cast<PathSeries_Force_TimeHistory*>(kept);
        if (!given && record != nullptr && fromSavedTime && record->keepsLastForceOver(start, end))
            continue;
        if (!given)
            stopped.push_back(described(saved));
    }
    if (stopped.empty())
        return;
    const bool one = stopped.size() == 1;
    std::string names;
    for (std::size_t i = 0; i < stopped.size(); ++i)
        names += (i == 0 ? "" : i + 1 == stopped.size() ? " and " : ", ") + stopped[i];
    std::cerr << "WARNING: the model of \"" << r.file << "\" was saved in a stage whose " << names
              << " grew with the time, and no load of this stage goes on from "
              << (one ? "it" : "them") << ": the restart file holds " << (one ? "it" : "each")
              << " at the value it reached, so " << (one ? "it stops" : "they stop")
              << " growing. To let " << (one ? "it" : "them") << " go on growing as in the saving stage, add "
              << (one ? "it" : "each") << " again in this stage with "
              << (one ? "its statement" : "its own statement") << " of the saving stage, under a number of its own: in"
              << " a run that starts at restart_time = " << number(r.time)
              << "*s it adds the growth of its series since then to the held value." << std::endl;
}
