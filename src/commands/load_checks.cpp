#include "commands/load_checks.h"

#include <cmath>
#include <iostream>
#include <algorithm>
#include <array>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "commands/analysis.h"
#include "commands/model.h"
#include "commands/record_checks.h"
#include "commands/session.h"
#include "commands/stage_start.h"
#include "domain/AccelerationField.h"
#include "domain/Domain.h"
#include "domain/Element.h"
#include "domain/ElementSelfWeight.h"
#include "domain/BrickSurfaceLoad.h"
#include "domain/ContactWatch.h"
#include "domain/ElementalLoad.h"
#include "domain/LoadPattern.h"
#include "domain/NodalLoad.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"
#include "domain/TiedDofs.h"
#include "domain/patterns/DRMInputPattern.h"
#include "domain/patterns/EarthquakePattern.h"
#include "domain/patterns/ForceTimeHistory.h"
#include "domain/patterns/LinearSeries.h"
#include "elements/beams/AxialLink.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"

namespace {

using commands_detail::first_in_stage;

// The copies of loads: a held pattern that a later one goes on from (added
// again to go on from it, in this stage or an earlier one) acts with it as
// one load; every other pattern is a copy of its own. Each pattern's copy is
// named by the pattern that took it last.
class Copies {
public:
    Copies()
    {
        LoadPatternIter& patterns = theDomain.getLoadPatterns();
        while (LoadPattern* pattern = patterns())
            for (int held : pattern->getHeldCopies())
                // A held copy removed since acts no more.
                if (theDomain.getLoadPattern(held) != nullptr)
                    takenBy[held] = pattern->getTag();
    }
    int of(int tag) const
    {
        // A pattern goes on from earlier ones only: the chain ends.
        for (std::size_t i = 0; i <= takenBy.size(); ++i) {
            const auto by = takenBy.find(tag);
            if (by == takenBy.end())
                break;
            tag = by->second;
        }
        return tag;
    }
    // The held patterns that act as one load with the copy `tag`.
    std::vector<int> heldIn(int tag) const
    {
        std::vector<int> held;
        for (const auto& [from, by] : takenBy)
            if (of(from) == tag)
                held.push_back(from);
        return held;
    }
    // "load No 10 goes on from the held load No 1, and load No 11 from the
    // held load No 2, each one load with it", of the copies that go on;
    // empty when none does.
    std::string goingOn(const std::vector<int>& copies) const
    {
        std::vector<std::string> parts;
        bool severalHeld = false;
        for (int copy : copies)
            if (const std::vector<int> held = heldIn(copy); !held.empty()) {
                severalHeld = severalHeld || held.size() > 1;
                parts.push_back("load No " + std::to_string(copy) + (parts.empty() ? " goes on" : "") +
                                " from the held " + (held.size() == 1 ? "load No " : "loads No ") + listed_tags(held));
            }
        std::string text;
        for (std::size_t i = 0; i < parts.size(); ++i)
            text += (i == 0 ? "" : i + 1 == parts.size() ? ", and " : ", ") + parts[i];
        if (text.empty())
            return text;
        return text + (parts.size() == 1 ? ", one load with " : ", each one load with ") + (severalHeld ? "them" : "it");
    }
    // The statements that remove every copy but the first, each with the
    // held patterns it goes on from.
    std::string removals(const std::vector<int>& copies) const
    {
        std::string text;
        for (std::size_t i = 1; i < copies.size(); ++i) {
            std::vector<int> tags{copies[i]};
            for (int held : heldIn(copies[i]))
                tags.push_back(held);
            for (int tag : tags)
                text += (text.empty() ? "" : " ") + std::string("remove load No ") + std::to_string(tag) + ";";
        }
        return text;
    }

private:
    std::map<int, int> takenBy;  // held pattern -> the pattern that goes on from it
};

// The factor a held copy acts at: what it and the held patterns it went on
// from reached together.
double held_factor(const Copies& copies, int copy)
{
    std::vector<int> pieces = copies.heldIn(copy);
    pieces.push_back(copy);
    double factor = 0.0;
    for (int tag : pieces)
        if (LoadPattern* pattern = theDomain.getLoadPattern(tag))
            factor += pattern->getLoadFactor();
    return factor;
}

std::string factor_text(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

bool live(int tag);

// The copies of one load put on a place more than once, parted into those
// held from earlier stages (each at the factor it reached) and those of this
// stage, which act by their factors.
struct HeldAndLive {
    std::vector<int> held, live;
    std::vector<double> factors;  // of the held ones
    double sum = 0.0;             // of the held factors
    // Every held copy acts at its whole size: the load acts once for each.
    bool whole() const
    {
        return std::ranges::all_of(factors, [](double f) { return std::fabs(f - 1.0) <= 1e-9; });
    }
};

HeldAndLive held_and_live(const Copies& copies, const std::vector<int>& loads)
{
    HeldAndLive parted;
    for (int tag : loads) {
        if (live(tag)) {
            parted.live.push_back(tag);
            continue;
        }
        parted.held.push_back(tag);
        parted.factors.push_back(held_factor(copies, tag));
        parted.sum += parted.factors.back();
    }
    return parted;
}

// The copies that act: a held copy at the factor 0 (held before any run
// applied it) loads nothing, and a load given again beside it acts once.
std::vector<int> acting_copies(const Copies& copies, const std::vector<int>& loads)
{
    std::vector<int> acting;
    std::ranges::copy_if(loads, std::back_inserter(acting),
                         [&](int tag) { return live(tag) || held_factor(copies, tag) != 0.0; });
    return acting;
}

// A held copy and one load of this stage that is the load going on in time
// (then joined as one load):
// a transient run from t = 0 of a stage after one that ended in a transient
// run, the held copy's factor and the new one's both following the time at
// the same rate, so that the held factor F plus the new one's (0 at the
// start) is the factor the load would have had had it run on through.
bool goes_on_in_time(const Copies& copies, const HeldAndLive& parted, bool transientRun)
{
    if (!transientRun || theDomain.getStageStartTime() != 0.0 || theDomain.getCurrentTime() != 0.0 ||
        parted.held.size() != 1 || parted.live.size() != 1 || !copies.heldIn(parted.live.front()).empty())
        return false;
    LoadPattern* held = theDomain.getLoadPattern(parted.held.front());
    LoadPattern* added = theDomain.getLoadPattern(parted.live.front());
    if (held == nullptr || added == nullptr || !held->wasHeldAfterTransient())
        return false;
    auto* a = dynamic_cast<LinearSeries*>(held->getTimeSeries());
    auto* b = dynamic_cast<LinearSeries*>(added->getTimeSeries());
    if (a == nullptr || b == nullptr || a->getPeakFactor() != b->getPeakFactor())
        return false;
    // The new load carries the held copy on: with the held patterns it went
    // on from, they are one load, which a later stage that gives it again
    // from t = 0 goes on with likewise (and a restart file keeps so).
    std::vector<int> pieces{parted.held.front()};
    for (int piece : copies.heldIn(parted.held.front()))
        pieces.push_back(piece);
    added->setHeldCopies(std::move(pieces));
    return true;
}

// What the held copies and the loads of this stage do where a held copy is
// not at its whole size, and the removals that leave one load: "load No 1 of
// an earlier stage goes on acting, held at the factor it reached, 0.04, and
// load No 2 of this stage adds its own by its factor, so the held copy adds
// 0.04 times the <what> to what this stage gives. For one <what>, remove the
// held copy (remove load No 1;) ...".
std::string held_part_told(const Copies& copies, const HeldAndLive& parted, const std::string& what)
{
    const bool oneHeld = parted.held.size() == 1, oneLive = parted.live.size() == 1;
    std::string factors;
    for (std::size_t i = 0; i < parted.factors.size(); ++i)
        factors += (i == 0 ? "" : i + 1 == parted.factors.size() ? " and " : ", ") + factor_text(parted.factors[i]);
    std::string text = (oneHeld ? "load No " : "loads No ") + listed_tags(parted.held) +
                       (oneHeld ? " of an earlier stage goes on acting, held at the factor it reached, "
                                : " of earlier stages go on acting, held at the factors they reached, ") +
                       factors + ", and " + (oneLive ? "load No " : "loads No ") + listed_tags(parted.live) +
                       (oneLive ? " of this stage adds its own by its factor" : " of this stage add theirs, each by its factor");
    if (const std::string goingOn = copies.goingOn(parted.live); !goingOn.empty())
        text += " (" + goingOn + ")";
    text += ", so the held " + std::string(oneHeld ? "copy adds " : "copies add ") + factor_text(parted.sum) +
            " times the " + what + " to what this stage gives";
    // Each copy goes with the held patterns it went on from.
    auto removals = [&](const std::vector<int>& of) {
        std::string statements;
        for (int copy : of) {
            std::vector<int> tags{copy};
            for (int piece : copies.heldIn(copy))
                tags.push_back(piece);
            for (int tag : tags)
                statements += (statements.empty() ? "" : " ") + std::string("remove load No ") + std::to_string(tag) + ";";
        }
        return statements;
    };
    text += ". For one " + what + ", remove the held " + (oneHeld ? "copy" : "copies") + " (" + removals(parted.held) + ")";
    if (!oneLive)
        text += " and all of this stage's but the first (" + copies.removals(parted.live) + ")";
    text += ", and load No " + std::to_string(parted.live.front()) + " acts alone; removing this stage's " +
            (oneLive ? "load" : "loads") + " instead (" + removals(parted.live) + ") leaves the held " +
            (oneHeld ? "copy" : "copies") + " alone, at " + factor_text(parted.sum) + " times the " + what + ".";
    return text;
}

// A self-weight load of a copy: its acceleration and whether this stage
// added it (a held copy of an earlier stage goes on acting).
struct Weight {
    int copy;
    bool thisStage;
    Vector acceleration;
};

// Two accelerations that point the same way (within a degree): the same
// gravity given twice, not a gravity and a horizontal pseudo-static force.
bool sameWay(const Vector& a, const Vector& b)
{
    const double dot = a ^ b, na = a.Norm(), nb = b.Norm();
    return na > 0.0 && nb > 0.0 && dot > 0.99985 * na * nb;
}

// "load No 1 and load No 2", or "loads No 1, 2 and 3".
std::string loads_named(const std::vector<int>& tags)
{
    if (tags.size() == 2)
        return "load No " + std::to_string(tags[0]) + " and load No " + std::to_string(tags[1]);
    return "loads No " + listed_tags(tags);
}

bool live(int tag)
{
    const LoadPattern* pattern = theDomain.getLoadPattern(tag);
    return pattern != nullptr && !pattern->isLoadConstant();
}

void warn_of_weight_given_twice(bool transientRun)
{
    const Copies copies;
    std::map<int, std::vector<Weight>> weights;  // element tag -> the copies of self weight on it
    LoadPatternIter& patterns = theDomain.getLoadPatterns();
    while (LoadPattern* pattern = patterns()) {
        const int copy = copies.of(pattern->getTag());
        const bool thisStage = live(copy);
        ElementalLoadIter& loads = pattern->getElementalLoads();
        while (ElementalLoad* load = loads()) {
            auto* weight = dynamic_cast<ElementSelfWeight*>(load);
            if (weight == nullptr)
                continue;
            const ID& tags = weight->getElementTags();
            for (int i = 0; i < tags.size(); ++i) {
                std::vector<Weight>& list = weights[tags(i)];
                // The held patterns of a copy weigh the element as it does.
                if (std::ranges::none_of(list, [&](const Weight& w) { return w.copy == copy; }))
                    list.push_back({copy, thisStage, weight->getAcceleration()});
            }
        }
    }
    // The elements of each set of copies that weigh them more than once: the
    // copies of an element's pairs that weigh it the same way, one of them
    // of this stage.
    std::map<std::vector<int>, std::vector<int>> repeated;
    for (const auto& [element, list] : weights) {
        // An element without mass weighs nothing, however often.
        Element* weighed = list.size() > 1 ? theDomain.getElement(element) : nullptr;
        if (weighed == nullptr || !weighed->weighs())
            continue;
        std::vector<char> counted(list.size(), 0);
        for (std::size_t i = 0; i < list.size(); ++i)
            for (std::size_t j = i + 1; j < list.size(); ++j) {
                if (!(list[i].thisStage || list[j].thisStage) ||
                    !sameWay(list[i].acceleration, list[j].acceleration))
                    continue;
                counted[i] = counted[j] = 1;
            }
        std::vector<int> loads;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (counted[i])
                loads.push_back(list[i].copy);
        std::ranges::sort(loads);
        loads.erase(std::unique(loads.begin(), loads.end()), loads.end());
        if (loads.size() < 2)
            continue;
        repeated[loads].push_back(element);
    }
    for (const auto& [given, elements] : repeated) {
        std::string key = "weight";
        for (int tag : given)
            key += " " + std::to_string(tag);
        const std::vector<int> loads = acting_copies(copies, given);
        if (loads.size() < 2 || !first_in_stage(key))
            continue;
        const bool one = elements.size() == 1, two = loads.size() == 2;
        const HeldAndLive parted = held_and_live(copies, loads);
        if (goes_on_in_time(copies, parted, transientRun))
            continue;
        if (!parted.whole()) {
            std::cerr << "WARNING: " << (one ? "element " : "elements ") << listed_tags(elements)
                      << (one ? " carries" : " carry") << " self weight more than once, along the same direction: "
                      << held_part_told(copies, parted, "weight") << std::endl;
            continue;
        }
        const std::string times = two ? "twice" : std::to_string(loads.size()) + " times";
        const std::string goingOn = copies.goingOn(loads);
        std::cerr << "WARNING: " << (one ? "element " : "elements ") << listed_tags(elements)
                  << (one ? " carries" : " carry") << " self weight " << times << ": "
                  << loads_named(loads) << " each put " << (one ? "its weight on it" : "their weight on them")
                  << ", along the same direction"
                  << (!parted.held.empty() ? (two ? " (one of them added in an earlier stage, whose loads go on acting, "
                                                 "held at the factor they reached"
                                               : " (some of them added in an earlier stage, whose loads go on "
                                                 "acting, held at the factor they reached")
                                        : (two ? " (both in this stage" : " (all in this stage"))
                  << (goingOn.empty() ? "" : "; ") << goingOn << ")"
                  << ", so every force and stress of the weight is "
                  << (two ? "doubled" : std::to_string(loads.size()) + " times that of one")
                  << ". Gravity is given once: remove " << (two ? "the second" : "all but the first") << " ("
                  << copies.removals(loads) << ")." << std::endl;
    }
}

// A face pressure of this stage given again to a brick face that carries it
// already, with the same value at each face node: given twice in the stage,
// or once more where an earlier stage left it held on the face (the held
// copy goes on acting at the factor it reached, as a held self weight does).
// The pressure then acts once for every copy. (A second pressure of another
// size is a load of its own, a surcharge beside a water level.)
void warn_of_face_pressure_given_twice(bool transientRun)
{
    const Copies copies;
    struct Pressure {
        int copy;
        std::vector<std::pair<int, double>> values;  // face node, pressure, by node
    };
    std::map<std::pair<int, std::vector<int>>, std::vector<Pressure>> faces;  // element, face nodes sorted
    LoadPatternIter& patterns = theDomain.getLoadPatterns();
    while (LoadPattern* pattern = patterns()) {
        const int copy = copies.of(pattern->getTag());
        ElementalLoadIter& loads = pattern->getElementalLoads();
        while (ElementalLoad* load = loads()) {
            auto* face = dynamic_cast<BrickSurfaceLoad*>(load);
            if (face == nullptr)
                continue;
            Pressure pressure{copy, {}};
            std::vector<int> nodes;
            for (int i = 0; i < face->getFaceSize(); ++i) {
                pressure.values.emplace_back(face->getFaceNodes()[i], face->getFaceValues()[i]);
                nodes.push_back(face->getFaceNodes()[i]);
            }
            // A face without pressure is no load, however often.
            if (std::ranges::all_of(pressure.values, [](const auto& v) { return v.second == 0.0; }))
                continue;
            std::ranges::sort(pressure.values);
            std::ranges::sort(nodes);
            const ID& tags = face->getElementTags();
            for (int e = 0; e < tags.size(); ++e)
                faces[{tags(e), nodes}].push_back(pressure);
        }
    }
    auto same = [](const Pressure& a, const Pressure& b) {
        if (a.values.size() != b.values.size())
            return false;
        for (std::size_t i = 0; i < a.values.size(); ++i) {
            const double x = a.values[i].second, y = b.values[i].second;
            if (a.values[i].first != b.values[i].first ||
                !(std::fabs(x - y) <= 1e-12 * std::max(std::fabs(x), std::fabs(y))))
                return false;
        }
        return true;
    };
    // The copies that put one pressure on a face more than once, one of them
    // at least of this stage -> the elements, and the first such face's nodes.
    std::map<std::vector<int>, std::vector<int>> repeated;
    std::map<std::vector<int>, std::vector<int>> firstFace;
    for (const auto& [face, list] : faces) {
        std::vector<char> grouped(list.size(), 0);
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (grouped[i])
                continue;
            std::vector<int> loads{list[i].copy};
            for (std::size_t j = i + 1; j < list.size(); ++j)
                if (!grouped[j] && same(list[i], list[j])) {
                    grouped[j] = 1;
                    loads.push_back(list[j].copy);
                }
            std::ranges::sort(loads);
            loads.erase(std::unique(loads.begin(), loads.end()), loads.end());
            if (loads.size() < 2 || std::ranges::none_of(loads, live))
                continue;
            if (repeated[loads].empty())
                firstFace[loads] = face.second;
            if (repeated[loads].empty() || repeated[loads].back() != face.first)
                repeated[loads].push_back(face.first);
        }
    }
    for (const auto& [given, elements] : repeated) {
        std::string key = "pressure";
        for (int tag : given)
            key += " " + std::to_string(tag);
        const std::vector<int> loads = acting_copies(copies, given);
        if (loads.size() < 2 || !first_in_stage(key))
            continue;
        const bool one = elements.size() == 1, two = loads.size() == 2;
        const HeldAndLive parted = held_and_live(copies, loads);
        if (goes_on_in_time(copies, parted, transientRun))
            continue;
        if (!parted.whole()) {
            std::cerr << "WARNING: " << loads_named(loads) << " put the same pressure on the same face of "
                      << (one ? "element " : "elements ") << listed_tags(elements) << " (the face of nodes "
                      << listed_tags(firstFace.at(given)) << (one ? "" : ", and others")
                      << ") in this stage and before it: " << held_part_told(copies, parted, "pressure")
                      << std::endl;
            continue;
        }
        const std::vector<int>& held = parted.held;
        std::vector<std::string> notes;
        if (!held.empty())
            notes.push_back((held.size() == 1 ? "load No " : "loads No ") + listed_tags(held) +
                            " of an earlier stage, which " + (held.size() == 1 ? "goes" : "go") +
                            " on acting, held at the factor " + (held.size() == 1 ? "it" : "they") + " reached");
        if (const std::string goingOn = copies.goingOn(loads); !goingOn.empty())
            notes.push_back(goingOn);
        std::string when = held.empty() ? " in this stage" : " in this stage and before it";
        for (std::size_t i = 0; i < notes.size(); ++i)
            when += (i == 0 ? " (" : "; ") + notes[i] + (i + 1 == notes.size() ? ")" : "");
        std::cerr << "WARNING: " << loads_named(loads) << " put the same pressure on the same face of "
                  << (one ? "element " : "elements ") << listed_tags(elements) << " (the face of nodes "
                  << listed_tags(firstFace.at(given)) << (one ? "" : ", and others") << ")" << when
                  << ", so the face carries it "
                  << (two ? "twice: every force and stress of it is doubled"
                          : std::to_string(loads.size()) + " times: every force and stress of it is " +
                                std::to_string(loads.size()) + " times that of one")
                  << ". Where one pressure is meant, remove " << (two ? "the second" : "all but the first") << " ("
                  << copies.removals(loads) << ")." << std::endl;
    }
}

void warn_of_ground_shaken_twice()
{
    std::vector<int> drm;
    // The nodes of the DRM layers, which their forces load along ux, uy, uz;
    // unknown for a DRM load whose file cannot be read.
    std::set<int> drmLayer;
    bool drmLayerKnown = true;
    std::map<int, std::vector<int>> uniform;  // DOF -> uniform accelerations along it
    struct Motion {
        int pattern;
        int node;
    };
    std::map<int, std::vector<Motion>> imposed;  // DOF -> imposed motions along it
    LoadPatternIter& patterns = theDomain.getLoadPatterns();
    while (LoadPattern* pattern = patterns()) {
        if (pattern->isLoadConstant())
            continue;
        if (auto* layer = dynamic_cast<DRMInputPattern*>(pattern)) {
            drm.push_back(pattern->getTag());
            std::vector<int> tags;
            drmLayerKnown = layer->layerNodes(tags) && drmLayerKnown;
            drmLayer.insert(tags.begin(), tags.end());
        } else if (auto* shaking = dynamic_cast<UniformExcitation*>(pattern)) {
            uniform[shaking->getDof()].push_back(pattern->getTag());
        } else if (dynamic_cast<MultiSupportPattern*>(pattern) != nullptr) {
            SP_ConstraintIter& sps = pattern->getSPs();
            while (SP_Constraint* sp = sps())
                imposed[sp->getDOF_Number()].push_back({pattern->getTag(), sp->getNodeTag()});
        }
    }
    std::vector<int> shaken;
    for (const auto& [dof, tags] : uniform)
        shaken.insert(shaken.end(), tags.begin(), tags.end());
    if (!drm.empty() && (drm.size() > 1 || !shaken.empty()) && first_in_stage("drm")) {
        std::cerr << "WARNING: this stage applies the DRM " << (drm.size() == 1 ? "load No " : "loads No ")
                  << listed_tags(drm);
        if (!shaken.empty())
            std::cerr << " and " << (shaken.size() == 1 ? "uniform acceleration No " : "uniform accelerations No ")
                      << listed_tags(shaken) << " together: a DRM load brings the earthquake into the model through the "
                      << "forces of its layer, and a uniform acceleration shakes the whole model besides (its "
                         "exterior too), so the model is driven twice. Keep one (remove load No "
                      << shaken.front() << "; where it is left over from another set-up)." << std::endl;
        else
            std::cerr << " together: each brings the earthquake into the model through the forces of its layer, so "
                         "the model is driven by each of them. Keep one (remove load No "
                      << drm.back() << ";)." << std::endl;
    }
    for (const auto& [dof, tags] : uniform) {
        if (tags.size() < 2 || !first_in_stage("uniform " + std::to_string(dof)))
            continue;
        std::cerr << "WARNING: uniform accelerations No " << listed_tags(tags) << " all shake the model along "
                  << dof_name(dof)
                  << " in this stage: their ground accelerations add up. Where one record is meant, keep one "
                     "(remove load No "
                  << tags.back() << ";)." << std::endl;
    }
    // An imposed motion beside a uniform acceleration or a DRM load along the
    // same DOF (a DRM load moves the three displacements of its layer).
    for (const auto& [dof, motions] : imposed) {
        std::vector<int> patterns, nodes;
        for (const Motion& motion : motions) {
            if (std::ranges::find(patterns, motion.pattern) == patterns.end())
                patterns.push_back(motion.pattern);
            if (std::ranges::find(nodes, motion.node) == nodes.end())
                nodes.push_back(motion.node);
        }
        const bool oneMotion = patterns.size() == 1, oneNode = nodes.size() == 1;
        auto held_name = [dof](int tag) {
            const Node* node = theDomain.getNode(tag);
            return std::string(dof_name(dof, node != nullptr ? node->getNumberDOF() : 0));
        };
        auto told = [&] {
            return std::string(oneMotion ? "imposed motion No " : "imposed motions No ") + listed_tags(patterns) +
                   (oneMotion ? " moves " : " move ") + (oneNode ? "node " : "nodes ") + listed_tags(nodes) +
                   " along " + dof_name(dof);
        };
        const auto shaking = uniform.find(dof);
        if (shaking != uniform.end() && first_in_stage("imposed uniform " + std::to_string(dof))) {
            const std::vector<int>& tags = shaking->second;
            std::cerr << "WARNING: " << told() << " and "
                      << (tags.size() == 1 ? "uniform acceleration No " : "uniform accelerations No ")
                      << listed_tags(tags) << " shake" << (tags.size() == 1 ? "s" : "") << " the model along "
                      << dof_name(dof)
                      << " in this stage: an imposed motion gives its node the ground's whole motion, and a uniform "
                         "acceleration loads every mass with -M a_g besides, as in a frame that moves with the "
                         "ground, so the model is driven twice along "
                      << dof_name(dof)
                      << ". Keep one: the imposed motion (remove load No " << tags.front()
                      << ";), or the uniform acceleration with the base held in place of the motion (remove load No "
                      << patterns.front() << "; fix node No " << nodes.front() << " dofs " << held_name(nodes.front())
                      << ";)." << std::endl;
        }
        // Only a motion of a node of a DRM layer shares its drive with the
        // DRM load.
        std::vector<int> layerPatterns, layerNodes;
        for (const Motion& motion : motions) {
            if (drmLayerKnown && drmLayer.count(motion.node) == 0)
                continue;
            if (std::ranges::find(layerPatterns, motion.pattern) == layerPatterns.end())
                layerPatterns.push_back(motion.pattern);
            if (std::ranges::find(layerNodes, motion.node) == layerNodes.end())
                layerNodes.push_back(motion.node);
        }
        if (!drm.empty() && dof < 3 && !layerNodes.empty() && first_in_stage("imposed drm " + std::to_string(dof))) {
            const bool oneLayerMotion = layerPatterns.size() == 1, oneLayerNode = layerNodes.size() == 1;
            std::cerr << "WARNING: " << (oneLayerMotion ? "imposed motion No " : "imposed motions No ")
                      << listed_tags(layerPatterns) << (oneLayerMotion ? " moves " : " move ")
                      << (oneLayerNode ? "node " : "nodes ") << listed_tags(layerNodes) << " along " << dof_name(dof)
                      << " and this stage applies the DRM "
                      << (drm.size() == 1 ? "load No " : "loads No ") << listed_tags(drm)
                      << " together: a DRM load brings the earthquake into the model through the forces of its "
                         "layer, and an imposed motion moves its node by a ground motion besides, so the model is "
                         "driven twice. Keep one (remove load No "
                      << layerPatterns.front() << "; where it is left over from another set-up)." << std::endl;
        }
    }
}

// Whether any entry of row or column i of M, at a DOF not held, is other than
// zero.
bool acts_on_free_dof(const Matrix& M, const std::vector<bool>& held)
{
    for (int i = 0; i < M.rowCount(); ++i) {
        if (held[static_cast<std::size_t>(i)])
            continue;
        for (int j = 0; j < M.columnCount(); ++j)
            if (M(i, j) != 0.0 || M(j, i) != 0.0)
                return true;
    }
    return false;
}


// Whether the force is the weight of the node's own mass: its mass times one
// of the model's acceleration fields (what a node self weight gives). The
// weight of a supported node belongs in its reaction, where it goes.
bool is_weight_of_node(const Vector& force, int tag)
{
    Node* node = theDomain.getNode(tag);
    if (node == nullptr || node->getMass().isZero())
        return false;
    const Matrix& M = node->getMass();
    const int n = std::min(M.rowCount(), force.size());
    auto fields = theDomain.getAccelerationFields();
    while (AccelerationField* field = fields()) {
        const Vector& a = field->getAccelerationFieldVector();
        double largest = 0.0, off = 0.0;
        for (int i = 0; i < n; ++i) {
            double w = 0.0;
            for (int j = 0; j < 3 && j < M.columnCount() && j < a.size(); ++j)
                w += M(i, j) * a(j);
            largest = std::max(largest, std::fabs(w));
            off = std::max(off, std::fabs(w - force(i)));
        }
        if (largest > 0.0 && off <= 1e-12 * largest)
            return true;
    }
    return false;
}

// The DOFs (from 0) along which a normal pressure on the face moves its
// nodes: the axes its normal has a part along where the face is flat, every
// translation where it is curved.
std::vector<int> dofs_a_face_load_moves(const BrickFaceLoad& face)
{
    std::vector<std::array<double, 3>> x;
    for (int i = 0; i < face.getFaceSize(); ++i) {
        const Node* node = theDomain.getNode(face.getFaceNodes()[static_cast<std::size_t>(i)]);
        if (node == nullptr)
            return {0, 1, 2};
        const Vector& c = node->getCrds();
        x.push_back({c.size() > 0 ? c(0) : 0.0, c.size() > 1 ? c(1) : 0.0, c.size() > 2 ? c(2) : 0.0});
    }
    if (x.size() < 3)
        return {0, 1, 2};
    // Newell's normal of the corners (the first four nodes, or three).
    const std::size_t corners = std::min<std::size_t>(x.size(), 4);
    double n[3] = {0.0, 0.0, 0.0}, size = 0.0;
    for (std::size_t i = 0; i < corners; ++i) {
        const auto& a = x[i];
        const auto& b = x[(i + 1) % corners];
        n[0] += (a[1] - b[1]) * (a[2] + b[2]);
        n[1] += (a[2] - b[2]) * (a[0] + b[0]);
        n[2] += (a[0] - b[0]) * (a[1] + b[1]);
        for (int d = 0; d < 3; ++d)
            size = std::max(size, std::fabs(a[static_cast<std::size_t>(d)] - x[0][static_cast<std::size_t>(d)]));
    }
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(length > 0.0))
        return {0, 1, 2};
    for (double& v : n)
        v /= length;
    for (const auto& p : x) {
        const double off = (p[0] - x[0][0]) * n[0] + (p[1] - x[0][1]) * n[1] + (p[2] - x[0][2]) * n[2];
        if (std::fabs(off) > 1e-9 * size)
            return {0, 1, 2};
    }
    std::vector<int> along;
    for (int d = 0; d < 3; ++d)
        if (std::fabs(n[d]) > 1e-12)
            along.push_back(d);
    return along;
}

} // namespace

void warn_of_loads_given_twice(bool transientRun)
{
    warn_of_weight_given_twice(transientRun);
    warn_of_face_pressure_given_twice(transientRun);
    warn_of_ground_shaken_twice();
}

namespace {

// A pressure on a face whose nodes are held along every DOF it would move
// them along (a fixed base face, a top face on rollers along its normal).
void warn_of_face_loads_on_held_dofs(const std::set<std::pair<int, int>>& held)
{
    int count = 0, firstPattern = 0, firstElement = 0;
    std::vector<int> firstNodes;
    LoadPatternIter& patterns = theDomain.getLoadPatterns();
    while (LoadPattern* pattern = patterns()) {
        ElementalLoadIter& loads = pattern->getElementalLoads();
        while (ElementalLoad* load = loads()) {
            auto* face = dynamic_cast<BrickFaceLoad*>(load);
            if (face == nullptr || face->getFaceSize() < 3)
                continue;
            if (dynamic_cast<BrickSurfaceLoad*>(face) != nullptr &&
                std::all_of(face->getFaceValues().begin(), face->getFaceValues().begin() + face->getFaceSize(),
                            [](double p) { return p == 0.0; }))
                continue;
            const std::vector<int> along = dofs_a_face_load_moves(*face);
            bool allHeld = true;
            for (int i = 0; i < face->getFaceSize() && allHeld; ++i)
                for (int d : along)
                    allHeld = allHeld && held.count({face->getFaceNodes()[static_cast<std::size_t>(i)], d}) != 0;
            if (!allHeld)
                continue;
            if (count++ == 0) {
                firstPattern = pattern->getTag();
                firstElement = face->getElementTags().size() > 0 ? face->getElementTags()(0) : 0;
                firstNodes.assign(face->getFaceNodes().begin(), face->getFaceNodes().begin() + face->getFaceSize());
            }
        }
    }
    if (count == 0 || !first_in_stage("face loads on held DOFs"))
        return;
    const bool one = count == 1;
    std::cerr << "WARNING: " << count << (one ? " surface load acts" : " surface loads act")
              << " on a face whose nodes supports or imposed motions hold along every DOF the load would move them "
                 "along (the first: load No "
              << firstPattern << " on element " << firstElement << " at nodes (";
    for (std::size_t i = 0; i < firstNodes.size(); ++i)
        std::cerr << (i > 0 ? ", " : "") << firstNodes[i];
    std::cerr << ")): held DOFs do not move, and the load goes into the reactions of what holds them, so "
              << (one ? "it moves" : "they move")
              << " nothing in this run. Load a face that moves, or free the face's nodes where they are meant to "
                 "move."
              << std::endl;
}

} // namespace

void warn_of_loads_on_held_dofs()
{
    const std::set<std::pair<int, int>> held = held_dofs();
    int count = 0;
    int firstPattern = 0, firstNode = 0, firstDof = 0;
    auto found = [&](int pattern, int node, int dof) {
        if (held.count({node, dof}) == 0)
            return;
        if (count++ == 0) {
            firstPattern = pattern;
            firstNode = node;
            firstDof = dof;
        }
    };
    LoadPatternIter& loaded = theDomain.getLoadPatterns();
    while (LoadPattern* pattern = loaded()) {
        if (auto* history = dynamic_cast<ForceTimeHistory*>(pattern)) {
            found(pattern->getTag(), history->getNodeTag(), history->getDofNumber() - 1);
            continue;
        }
        NodalLoadIter& loads = pattern->getNodalLoads();
        while (NodalLoad* load = loads()) {
            const Vector* force = load->getLoad();
            if (force == nullptr || is_weight_of_node(*force, load->getNodeTag()))
                continue;
            for (int i = 0; i < force->size(); ++i)
                if ((*force)(i) != 0.0)
                    found(pattern->getTag(), load->getNodeTag(), i);
        }
    }
    warn_of_face_loads_on_held_dofs(held);
    if (count == 0 || !first_in_stage("loads on held DOFs"))
        return;
    // A DOF of a node of polynomial-chaos terms is named by its direction,
    // and by its term past the mean.
    const Node* node = theDomain.getNode(firstNode);
    const int terms = node != nullptr ? node->termsPerDof() : 1;
    const char* name = dof_name(firstDof / terms, node != nullptr ? node->physicalDofs() : 0);
    const std::string term = firstDof % terms != 0
                                 ? " (its polynomial-chaos term " + std::to_string(firstDof % terms) + ")"
                                 : std::string();
    const bool one = count == 1;
    std::cerr << "WARNING: " << count << (one ? " load acts" : " loads act")
              << " along a DOF that a support or an imposed motion holds (the first: load No " << firstPattern
              << " at node " << firstNode << " along " << name << term
              << "): a held DOF does not move, and a load on it goes into the reaction of what holds it, so "
              << (one ? "it moves" : "they move")
              << " nothing in this run. Load a free DOF, or free this one where it is meant to move (free node No "
              << firstNode << " dofs " << name << ";)." << std::endl;
}

void warn_of_damping_left_out()
{
    struct LeftOut {
        int count = 0;
        int first = 0;
        const char* instead = nullptr;
    };
    // Named by their statement's type: every element a script makes has one.
    std::map<std::string, LeftOut> classes;
    ElementIter& elements = theDomain.getElements();
    while (Element* element = elements()) {
        if (element->getDamping_a0() == 0.0 && element->getDamping_a1() == 0.0 && element->getDamping_a2() == 0.0 &&
            element->getDamping_a3() == 0.0)
            continue;
        const char* instead = element->dampingInPlaceOfFactors();
        if (instead == nullptr)
            continue;
        const std::string name = element_class_name(*element);
        LeftOut& left = classes[name];
        if (left.count++ == 0 || element->getTag() < left.first)
            left.first = element->getTag();
        left.instead = instead;
    }
    for (const auto& [name, left] : classes) {
        if (!first_in_stage("damping left out " + name))
            continue;
        const bool one = left.count == 1;
        std::cerr << "WARNING: " << left.count << (one ? " element" : " elements") << " of type " << name
                  << " (the first: element " << left.first << ") " << (one ? "is" : "are")
                  << " given damping (add damping ... to element), which the type leaves out: what damps "
                  << (one ? "it" : "them") << " is " << left.instead
                  << ", so the damping given changes nothing in this run." << std::endl;
    }
}

namespace {

// A node of a face of the model's boundary that a u-p-U brick drains
// through in a transient stage (the water's displacement across it free),
// its p free: the static run before which it was found judges its pressure
// at its end.
struct DrainingFaceNode {
    int node = 0;
    int element = 0;
    std::array<double, 3> normal{};
    std::string className;
};
std::vector<DrainingFaceNode> drainingFaceNodes;

// The nodes of boundary faces of u-p-U bricks across which the water's
// displacement moves with the skeleton in the static run (neither held nor
// stiffened by another element: `tied`), is not held across the face by
// equal-DOF ties either (see below), and whose p is free.
void collect_draining_faces_of_static_run(const std::vector<Element*>& bricks,
                                          const std::set<std::pair<int, int>>& held,
                                          const std::map<std::pair<int, int>, bool>& tied)
{
    drainingFaceNodes.clear();
    // The boundary faces' normals at each node of the bricks.
    std::map<int, std::vector<std::array<double, 3>>> normalsAt;
    for (Element* element : bricks) {
        const ID& tags = element->getExternalNodes();
        for (int a = 0; a < tags.size(); ++a)
            if (tags(a) > 0)
                for (const std::array<double, 3>& normal : element->boundaryFaceNormals(tags(a)))
                    normalsAt[tags(a)].push_back(normal);
    }
    // Ties that hold the water across a face where its displacement U_i
    // (i the axis, `sign` that of the face's normal along it) is free: tied
    // to the skeleton's u_i of the same node, the water crosses the face
    // with the skeleton (no flow through it: an impervious face that moves);
    // tied to the U_i of a node on a boundary face that faces the other way
    // along i, what leaves through one face enters through the other (the
    // sides of a column tied level by level), and no water leaves the model.
    // A DOF tied to a held one is held already.
    const std::optional<TiedDofs> ties =
        theDomain.getNumMPs() > 0 ? std::optional<TiedDofs>(std::in_place, theDomain) : std::nullopt;
    auto heldByTies = [&](int tag, int i, double sign, const Element& element) {
        if (!ties)
            return false;
        const int U = element.fluidDisplacementDof(i);
        const int set = ties->setOf({tag, U});
        if (set < 0)
            return false;
        for (const TiedDofs::Dof& d : ties->sets()[static_cast<std::size_t>(set)]) {
            if (d.node == tag && d.dof == i)
                return true;
            if (d.dof != U || d.node == tag)
                continue;
            const auto normals = normalsAt.find(d.node);
            if (normals != normalsAt.end())
                for (const std::array<double, 3>& other : normals->second)
                    if (other[i] * sign < -1e-6)
                        return true;
        }
        return false;
    };
    std::set<int> seen;
    for (Element* element : bricks) {
        const int p = element->porePressureDof();
        const ID& tags = element->getExternalNodes();
        for (int a = 0; a < tags.size(); ++a) {
            const int tag = tags(a);
            if (tag <= 0 || held.count({tag, p}) != 0 || seen.count(tag) != 0)
                continue;
            for (const std::array<double, 3>& normal : element->boundaryFaceNormals(tag)) {
                bool across = false;
                for (int i = 0; i < 3; ++i)
                    across = across || (std::fabs(normal[i]) > 1e-6 &&
                                        tied.count({tag, element->fluidDisplacementDof(i)}) != 0 &&
                                        !heldByTies(tag, i, normal[i], *element));
                if (!across)
                    continue;
                drainingFaceNodes.push_back({tag, element->getTag(), normal, element_class_name(*element)});
                seen.insert(tag);
                break;
            }
        }
    }
}

// The model's u-p-U bricks: those that carry the water's own displacements
// beside the pore pressure.
std::vector<Element*> upU_bricks()
{
    std::vector<Element*> bricks;
    ElementIter& candidates = theDomain.getElements();
    while (Element* element = candidates())
        if (element->porePressureDof() >= 0 && element->fluidDisplacementDof(0) >= 0)
            bricks.push_back(element);
    return bricks;
}

}  // namespace

void warn_of_static_pressure_at_draining_faces()
{
    if (drainingFaceNodes.empty())
        return;
    // The pressures the static run left, against the largest of them.
    double largest = 0.0;
    for (const DrainingFaceNode& face : drainingFaceNodes) {
        Node* node = theDomain.getNode(face.node);
        Element* element = theDomain.getElement(face.element);
        if (node != nullptr && element != nullptr)
            largest = std::max(largest, std::fabs(node->getDisp()(element->porePressureDof())));
    }
    std::vector<int> named;
    // The faces' list is emptied below: the message takes a copy of the one
    // it names.
    std::optional<DrainingFaceNode> first;
    double firstPressure = 0.0;
    for (const DrainingFaceNode& face : drainingFaceNodes) {
        Node* node = theDomain.getNode(face.node);
        Element* element = theDomain.getElement(face.element);
        if (node == nullptr || element == nullptr)
            continue;
        const double pressure = node->getDisp()(element->porePressureDof());
        // Round-off of a pressure that is 0 is no pressure: a tenth of a
        // millimetre of water at least, and a millionth of the largest.
        if (!(std::fabs(pressure) > std::max(1.0, 1e-6 * largest)))
            continue;
        named.push_back(face.node);
        if (!first || face.node < first->node) {
            first = face;
            firstPressure = pressure;
        }
    }
    drainingFaceNodes.clear();
    if (named.empty() || !first_in_stage("static pressure at draining faces"))
        return;
    std::sort(named.begin(), named.end());
    std::ostringstream normal;
    int axis = -1;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(first->normal[i]) > 1.0 - 1e-9)
            axis = i;
    if (axis >= 0)
        normal << "along " << "xyz"[axis];
    else
        normal << "(" << first->normal[0] << ", " << first->normal[1] << ", " << first->normal[2] << ")";
    const Node* node = theDomain.getNode(first->node);
    const int dofs = node != nullptr ? node->getNumberDOF() : 0;
    // The water's displacements across the face, and how to hold each so
    // that the face is impervious and the model keeps its physics: where
    // the skeleton is held along that axis (a rigid wall), hold the water
    // too; where the skeleton moves, tie the water to it at the node (held
    // to the ground instead, the water would lock the moving skeleton).
    const std::set<std::pair<int, int>> held = held_dofs();
    std::string across, fixed, tiedToSkeleton;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(first->normal[i]) > 1e-6)
            if (Element* element = theDomain.getElement(first->element)) {
                const std::string U = dof_name(element->fluidDisplacementDof(i), dofs);
                across += (across.empty() ? "" : " ") + U;
                if (held.count({first->node, i}) != 0)
                    fixed += (fixed.empty() ? "" : " ") + U;
                else
                    tiedToSkeleton += "add constraint equal_dof with node No " + std::to_string(first->node) +
                                      " dof " + dof_name(i, dofs) + " master and node No " +
                                      std::to_string(first->node) + " dof " + U + " slave; ";
            }
    std::string impervious;
    if (!tiedToSkeleton.empty())
        impervious = "tie the water's displacement across it to the skeleton's there (" + tiedToSkeleton.substr(0, tiedToSkeleton.size() - 1) + ")";
    if (!fixed.empty())
        impervious += std::string(impervious.empty() ? "" : ", and ") +
                      "hold the water's displacement across it where the skeleton is held (fix node No " +
                      std::to_string(first->node) + " dofs " + fixed + ";)";
    const bool one = named.size() == 1;
    const std::size_t shown = std::min<std::size_t>(named.size(), 8);
    std::string list;
    for (std::size_t i = 0; i < shown; ++i)
        list += (i ? ", " : "") + std::to_string(named[i]);
    if (shown < named.size())
        list += ", ...";
    std::cerr << "WARNING: " << named.size() << (one ? " node" : " nodes") << " of u-p-U bricks (" << list
              << ") lie on faces of the model's boundary where neither p nor the water's displacement across the "
                 "face is held (node "
              << first->node << " on a face of element " << first->element << " (" << first->className
              << ") whose normal is " << normal.str() << ", " << across
              << " free). The static stage's steady flow takes such a face as impervious, and its pressure there is "
              << firstPressure
              << " Pa at node " << first->node
              << ", but a transient stage drains the water through it at the pressure of its load (0 without one), "
                 "so a transient stage after this one does not start at rest. For an impervious face "
              << impervious
              << " (ties of the water's displacements across the face to those of a face opposite it, as between "
                 "the sides of a column tied level by level, hold it too); for a drained face hold p = 0 there (fix "
                 "node No "
              << first->node << " dofs p;)." << std::endl;
}

bool refused_static_drained_upU(const char* command)
{
    // The u-p-U bricks, and their nodes: a model without them is not judged.
    const std::vector<Element*> bricks = upU_bricks();
    if (bricks.empty())
        return false;
    const std::set<std::pair<int, int>> held = held_dofs();
    const char* const drained =
        "a static stage carries the load of the u-p-U bricks drained (the water moves with the skeleton, the pore "
        "pressure is that of steady flow from the nodes where p is held: hydrostatic under self weight, no excess "
        "under a surcharge)";
    // The fluid displacements that keep their own equation: those held (the
    // water stays there, its force goes into the support), and those that
    // an element of another kind stiffens (a coupled contact's fluid
    // penalty acts on them). The others move with the skeleton.
    if (!theDomain.elementsSharedPerNodeCurrent())
        theDomain.formElementsSharedPerNode();
    std::set<int> upUTags;
    for (Element* element : bricks)
        upUTags.insert(element->getTag());
    std::map<std::pair<int, int>, bool> stiffened;
    auto joined = [&](int tag, int dof) {
        const auto known = stiffened.find({tag, dof});
        if (known != stiffened.end())
            return known->second;
        const Node* node = theDomain.getNode(tag);
        bool others = false;
        if (node != nullptr)
            for (int e : node->elementsSharedList()) {
                Element* other = upUTags.count(e) == 0 ? theDomain.getElement(e) : nullptr;
                if (other == nullptr)
                    continue;
                // The element's row of that DOF: its nodes' DOFs in order.
                const ID& nodes = other->getExternalNodes();
                const ID& dofs = other->getDofList();
                int row = 0;
                for (int a = 0; a < nodes.size() && a < dofs.size(); ++a) {
                    if (nodes(a) == tag) {
                        const Matrix& K = other->getTangentStiff();
                        const int r = row + dof;
                        others = others || (dof < dofs(a) && r < K.rowCount() && K(r, r) != 0.0);
                        break;
                    }
                    row += dofs(a);
                }
            }
        stiffened.emplace(std::make_pair(tag, dof), others);
        return others;
    };
    std::map<std::pair<int, int>, bool> tied;  // (node, U DOF) -> moves with the skeleton
    for (Element* element : bricks) {
        const ID& tags = element->getExternalNodes();
        std::vector<bool> kept(static_cast<std::size_t>(3 * tags.size()), true);
        for (int a = 0; a < tags.size(); ++a) {
            if (tags(a) <= 0)
                continue;
            for (int i = 0; i < 3; ++i) {
                const int U = element->fluidDisplacementDof(i);
                const bool keeps = held.count({tags(a), U}) != 0 || joined(tags(a), U);
                kept[static_cast<std::size_t>(3 * a + i)] = keeps;
                if (!keeps)
                    tied[{tags(a), U}] = true;
            }
        }
        element->keepFluidEquations(kept);
    }
    collect_draining_faces_of_static_run(bricks, held, tied);
    // Node loads on the fluid's displacements.
    std::map<int, const Element*> fluidNodes;
    for (Element* element : bricks) {
        const ID& tags = element->getExternalNodes();
        for (int a = 0; a < tags.size(); ++a)
            if (tags(a) > 0)
                fluidNodes.emplace(tags(a), element);
    }
    // A load on the water's displacement dof (of the node's DOFs) of node.
    auto refusedOnWater = [&](int pattern, int node, int dof) {
        const auto at = fluidNodes.find(node);
        if (at == fluidNodes.end() || tied.count({node, dof}) == 0)
            return false;
        static const char* const names[2][3] = {{"ux", "uy", "uz"}, {"Ux", "Uy", "Uz"}};
        int i = 0;
        while (i < 2 && at->second->fluidDisplacementDof(i) != dof)
            ++i;
        std::cerr << "Error: (" << command << ") " << drained << ", but load No " << pattern
                  << " acts on the fluid displacement " << names[1][i] << " of node " << node << " of the "
                  << element_class_name(*at->second) << " No " << at->second->getTag()
                  << ": the water and the skeleton move together there, so the mixture carries a node's load. Put "
                     "it on the skeleton's "
                  << names[0][i] << ", or carry it in a transient stage.\n";
        return true;
    };
    LoadPatternIter& patterns = theDomain.getLoadPatterns();
    while (LoadPattern* pattern = patterns()) {
        if (auto* history = dynamic_cast<ForceTimeHistory*>(pattern)) {
            if (refusedOnWater(pattern->getTag(), history->getNodeTag(), history->getDofNumber() - 1))
                return true;
            continue;
        }
        NodalLoadIter& loads = pattern->getNodalLoads();
        while (NodalLoad* load = loads()) {
            const Vector* force = load->getLoad();
            if (force == nullptr)
                continue;
            for (int d = 0; d < force->size(); ++d)
                if ((*force)(d) != 0.0 && refusedOnWater(pattern->getTag(), load->getNodeTag(), d))
                    return true;
        }
    }
    // The sets of bricks joined through their nodes, each needing a held p.
    std::map<int, int> parent;  // node -> node, a union of the nodes of each brick
    std::function<int(int)> root = [&](int n) {
        int r = n;
        while (parent[r] != r)
            r = parent[r];
        while (parent[n] != r) {
            const int next = parent[n];
            parent[n] = r;
            n = next;
        }
        return r;
    };
    for (Element* element : bricks) {
        const ID& tags = element->getExternalNodes();
        int first = 0;
        for (int a = 0; a < tags.size(); ++a) {
            if (tags(a) <= 0)
                continue;
            parent.emplace(tags(a), tags(a));
            if (first == 0)
                first = tags(a);
            else
                parent[root(tags(a))] = root(first);
        }
    }
    std::set<int> drainedSets;
    for (Element* element : bricks) {
        const ID& tags = element->getExternalNodes();
        for (int a = 0; a < tags.size(); ++a)
            if (tags(a) > 0 && held.count({tags(a), element->porePressureDof()}) != 0)
                drainedSets.insert(root(tags(a)));
    }
    std::vector<int> undrained;
    std::string className;
    for (Element* element : bricks) {
        const ID& tags = element->getExternalNodes();
        for (int a = 0; a < tags.size(); ++a) {
            if (tags(a) <= 0)
                continue;
            if (drainedSets.count(root(tags(a))) == 0) {
                if (undrained.empty())
                    className = element_class_name(*element);
                undrained.push_back(element->getTag());
            }
            break;
        }
    }
    if (undrained.empty())
        return false;
    std::sort(undrained.begin(), undrained.end());
    const bool one = undrained.size() == 1;
    std::cerr << "Error: (" << command << ") " << drained << ", but " << (one ? "the u-p-U brick" : "the u-p-U bricks") << " No "
              << listed_tags(undrained) << " (" << className << (one ? "" : " the first") << ") hold"
              << (one ? "s" : "") << " the pore pressure at none of " << (one ? "its" : "their")
              << " nodes, so no steady flow gives it. Hold p where the water drains (fix node ... dofs p, or add "
                 "single point constraint ... constraint value of 0*Pa), or carry the load in a transient stage.\n";
    return true;
}

void warn_of_pore_pressure_held_at_impervious_faces()
{
    // Only u-p-U bricks are judged: a model without one is left as it is,
    // without the lists of the elements at each node that the faces need
    // (they would stay in memory through the run).
    bool anyUpU = false;
    ElementIter& candidates = theDomain.getElements();
    while (Element* element = candidates())
        anyUpU = anyUpU || (element->porePressureDof() >= 0 && element->fluidDisplacementDof(0) >= 0);
    if (!anyUpU)
        return;
    const std::set<std::pair<int, int>> held = held_dofs();
    // A boundary face through a node, on an element that holds p there.
    struct Face {
        int element = 0;
        std::array<double, 3> normal{};
        std::vector<int> heldAcross;  // the fluid DOFs across it that are held
        std::vector<int> tiedAcross;  // those tied to the side opposite or to the skeleton
    };
    struct PressureNode {
        bool drains = false;  // through some face, its fluid displacement across it free
        std::vector<Face> faces;
        std::string className;
        int dofs = 0;
    };
    std::map<int, PressureNode> nodes;
    // The elements at each node, which tell the faces that another element
    // covers (formed before the loop: forming them walks the elements).
    if (!theDomain.elementsSharedPerNodeCurrent())
        theDomain.formElementsSharedPerNode();
    // A water displacement across a face that a tie joins to the water's at
    // a node on the side opposite (the sides of a column tied level by
    // level) lets no water out of the model: what leaves across one side
    // comes in across the other. Nor does one tied to the skeleton's along
    // the same axis at the node (an impervious side that moves). Such a face
    // is impervious as a held one is.
    std::optional<TiedDofs> tied;
    if (theDomain.getNumMPs() > 0)
        tied.emplace(theDomain);
    std::map<int, std::vector<std::array<double, 3>>> normalsAt;
    auto boundary_normals = [&](int tag) -> const std::vector<std::array<double, 3>>& {
        auto [at, added] = normalsAt.try_emplace(tag);
        if (added)
            if (const Node* node = theDomain.getNode(tag); node != nullptr)
                for (const int e : node->getElementsShared())
                    if (Element* element = theDomain.getElement(e); element != nullptr)
                        for (const std::array<double, 3>& normal : element->boundaryFaceNormals(tag))
                            at->second.push_back(normal);
        return at->second;
    };
    auto shut_by_tie = [&](int tag, int dof, int axis, const std::array<double, 3>& normal) {
        const int set = tied ? tied->setOf({tag, dof}) : -1;
        if (set < 0)
            return false;
        for (const TiedDofs::Dof& d : tied->sets()[static_cast<std::size_t>(set)]) {
            if (d.node == tag && d.dof == axis)
                return true;
            if (d.node != tag && d.dof == dof)
                for (const std::array<double, 3>& other : boundary_normals(d.node))
                    if (other[0] * normal[0] + other[1] * normal[1] + other[2] * normal[2] < -0.5)
                        return true;
        }
        return false;
    };
    bool anyShutByTie = false;
    ElementIter& elements = theDomain.getElements();
    while (Element* element = elements()) {
        const int p = element->porePressureDof();
        if (p < 0 || element->fluidDisplacementDof(0) < 0)
            continue;
        const ID& tags = element->getExternalNodes();
        // A brick whose every pressure is held has no pressure field of its
        // own to disturb (a fixture held whole, given pressures), nor has one
        // whose skeleton and water are held at every node (ux uy uz, the
        // first three DOFs, and the fluid's): nothing flows in it.
        bool pressureFree = false, moves = false;
        for (int a = 0; a < tags.size(); ++a) {
            if (tags(a) <= 0)
                continue;
            pressureFree = pressureFree || held.count({tags(a), p}) == 0;
            for (int i = 0; i < 3; ++i)
                moves = moves || held.count({tags(a), i}) == 0 ||
                        held.count({tags(a), element->fluidDisplacementDof(i)}) == 0;
        }
        if (!pressureFree || !moves)
            continue;
        for (int a = 0; a < tags.size(); ++a) {
            const int tag = tags(a);
            if (tag <= 0 || held.count({tag, p}) == 0)
                continue;
            for (const std::array<double, 3>& normal : element->boundaryFaceNormals(tag)) {
                PressureNode& node = nodes[tag];
                if (node.className.empty()) {
                    node.className = element_class_name(*element);
                    const Node* n = theDomain.getNode(tag);
                    node.dofs = n != nullptr ? n->getNumberDOF() : 0;
                }
                // The water crosses the face where one of its displacements
                // with a share of the normal is free.
                Face face{element->getTag(), normal, {}, {}};
                bool across = false;
                for (int i = 0; i < 3; ++i) {
                    if (!(std::fabs(normal[i]) > 1e-6))
                        continue;
                    const int dof = element->fluidDisplacementDof(i);
                    if (held.count({tag, dof}) != 0)
                        face.heldAcross.push_back(dof);
                    else if (shut_by_tie(tag, dof, i, normal))
                        face.tiedAcross.push_back(dof);
                    else
                        across = true;
                }
                node.drains = node.drains || across;
                node.faces.push_back(std::move(face));
            }
        }
    }
    std::vector<int> impervious;
    for (const auto& [tag, node] : nodes)
        if (!node.drains && !node.faces.empty()) {
            impervious.push_back(tag);
            for (const Face& face : node.faces)
                anyShutByTie = anyShutByTie || !face.tiedAcross.empty();
        }
    if (impervious.empty() || !first_in_stage("pore pressure held at impervious faces"))
        return;
    // The face named is the one that holds the most of these nodes (the base
    // of a column, rather than a side that holds two of its corners), its
    // node of the smallest tag.
    std::map<std::pair<int, std::array<double, 3>>, std::vector<int>> faces;
    for (const int tag : impervious)
        for (const Face& face : nodes[tag].faces)
            faces[{face.element, face.normal}].push_back(tag);
    auto most = faces.begin();
    for (auto it = faces.begin(); it != faces.end(); ++it)
        if (it->second.size() > most->second.size() ||
            (it->second.size() == most->second.size() && it->second.front() < most->second.front()))
            most = it;
    const int tag = most->second.front();
    const PressureNode& first = nodes[tag];
    const Face* named = &first.faces.front();
    for (const Face& face : first.faces)
        if (face.element == most->first.first && face.normal == most->first.second)
            named = &face;
    const Face& face = *named;
    std::ostringstream normal;
    int axis = -1;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(face.normal[i]) > 1.0 - 1e-9)
            axis = i;
    if (axis >= 0)
        normal << "along " << "xyz"[axis];
    else
        normal << "(" << face.normal[0] << ", " << face.normal[1] << ", " << face.normal[2] << ")";
    std::string heldNames, tiedNames;
    for (int dof : face.heldAcross)
        heldNames += (heldNames.empty() ? "" : " ") + std::string(dof_name(dof, first.dofs));
    for (int dof : face.tiedAcross)
        tiedNames += (tiedNames.empty() ? "" : " ") + std::string(dof_name(dof, first.dofs));
    const std::string acrossNamed = heldNames.empty() ? tiedNames : heldNames;
    const bool one = impervious.size() == 1;
    std::cerr << "WARNING: the pore pressure p is held at " << (one ? "node " : "nodes ") << listed_tags(impervious)
              << " of u-p-U bricks, on faces of the model's boundary that the pore water cannot cross: their fluid "
                 "displacement across the face is held as well (node "
              << tag << " lies on a face of element " << face.element << " (" << first.className
              << ") whose normal is " << normal.str() << ", and " << acrossNamed
              << (heldNames.empty() ? " is tied there to the side opposite or to the skeleton" : " is held there")
              << "). A u-p-U brick drains through a face where the water's displacement across it is free, whatever "
                 "its p, so "
              << (one ? "this face stays" : "these faces stay")
              << " impervious, and the pressure held on it makes the pore pressures beside it alternate from node "
                 "to node."
              << (anyShutByTie ? " A water displacement across a side tied to that of the side opposite (the sides "
                                 "of a column tied level by level) lets no water out either, for what leaves across "
                                 "one side comes in across the other, nor does one tied to the skeleton's."
                               : "")
              << " For an impervious face (a rigid base) free its p (free node No " << tag << " dofs p;); for a "
              << (heldNames.empty() ? "drained face leave the water's displacement across it free and untied, as "
                                      "at a free surface."
                                    : "drained face free the water's displacement across it (free node No " +
                                          std::to_string(tag) + " dofs " + heldNames + ";), as at a free surface.")
              << std::endl;
}

void warn_of_dashpots_held_at_both_ends()
{
    std::set<std::pair<int, int>> held;  // node, DOF from 0
    SP_ConstraintIter& sps = theDomain.getSPs();
    while (SP_Constraint* sp = sps())
        held.emplace(sp->getNodeTag(), sp->getDOF_Number());
    std::vector<int> idle;
    std::set<std::string> classes;
    ElementIter& elements = theDomain.getElements();
    while (Element* element = elements()) {
        if (dynamic_cast<Dashpot_KelvinVoigt*>(element) == nullptr && dynamic_cast<Inerter*>(element) == nullptr)
            continue;
        const Matrix& C = element->getDamp();
        const Matrix& M = element->getMass();
        if (C.isZero() && M.isZero())
            continue;
        // The link's DOFs are the first of each of its nodes, node by node.
        const ID& nodes = element->getExternalNodes();
        const int perNode = nodes.size() > 0 ? element->getNumDOF() / nodes.size() : 0;
        std::vector<bool> dofHeld(static_cast<std::size_t>(perNode * nodes.size()), false);
        for (int a = 0; a < nodes.size(); ++a)
            for (int i = 0; i < perNode; ++i)
                dofHeld[static_cast<std::size_t>(a * perNode + i)] = held.count({nodes(a), i}) > 0;
        if (C.rowCount() != static_cast<int>(dofHeld.size()) || M.rowCount() != static_cast<int>(dofHeld.size()))
            continue;
        if (!acts_on_free_dof(C, dofHeld) && !acts_on_free_dof(M, dofHeld)) {
            idle.push_back(element->getTag());
            classes.insert(element_class_name(*element));
        }
    }
    if (idle.empty() || !first_in_stage("dashpots"))
        return;
    const bool one = idle.size() == 1;
    std::string names;
    for (const std::string& name : classes)
        names += (names.empty() ? "" : ", ") + name;
    std::cerr << "WARNING: " << (one ? "element " : "elements ") << listed_tags(idle) << " (" << names
              << (one ? ") acts" : ") act") << " only along DOFs that supports hold at both of "
              << (one ? "its" : "their") << " nodes, so " << (one ? "it does" : "they do")
              << " nothing: the nodes cannot move relative to each other along the link. A dashpot at the base of a "
                 "model joins a held anchor to a base node that is left free along the dashpot (fix the base node "
                 "in the other directions only)."
              << std::endl;
}

void note_forces_of_type_linear_growing(const std::vector<int>& tags, double first, double start,
                                        const std::string& atEnd)
{
    if (tags.empty())
        return;
    const bool one = tags.size() == 1;
    std::cerr << "Note: " << (one ? "load No " : "loads No ") << listed_tags(tags)
              << (one ? ", a force of type linear, grows" : ", forces of type linear, grow")
              << " with the time in this transient run, as " << (one ? "its statement asks: its" : "their statements ask: their")
              << " factor follows the time in seconds, " << first << " at the start of the run (t = " << start
              << " s)" << atEnd << ", times the value "
              << (one ? "its statement gives" : "their statements give")
              << ". " << full_size_advice("force") << std::endl;
}

std::string full_size_advice(const std::string& load)
{
    bool poreFluid = false;
    ElementIter& elements = theDomain.getElements();
    while (Element* element = elements())
        if (element->porePressureDof() >= 0) {
            poreFluid = true;
            break;
        }
    std::string text = std::string("A ") + load + " meant to act at its full size throughout";
    if (load == "load")
        text += poreFluid ? "" : " (self weight, a surcharge)";
    if (!poreFluid)
        return text + " is applied in a static stage first: the next new loading stage holds it at the factor it "
                      "reached.";
    // A static step has no time for the water to take its load: it ends
    // with the whole drained settlement.
    return text + " is applied in a static stage first where the soil carries it drained from the start (self "
                  "weight): a static stage carries the loads of a model with pore fluid drained (the whole drained "
                  "settlement at once, the pore pressures of steady flow), and the next new loading stage holds it "
                  "at the factor it reached. A " +
           load +
           " the water is to take first and let go as it drains (a surcharge put on undrained) is ramped over a "
           "short first transient stage, as this stage ramps it (its factor is the time in seconds: given at 1/T "
           "times its size, it reaches that size at t = T s), and held by the next new loading stage at the factor "
           "it reached.";
}

void warn_of_water_held_where_the_skeleton_moves()
{
    // Only u-p-U bricks carry the water's own displacements.
    const std::vector<Element*> bricks = upU_bricks();
    if (bricks.empty())
        return;
    // Held: fixed, given an imposed motion, or tied to a DOF that is one of
    // these. The skeleton's displacements are the first three DOFs.
    const std::set<std::pair<int, int>> held = held_dofs();
    struct Locked {
        int axis = 0;
        int fluidDof = 0;
        int element = 0;
    };
    std::map<int, Locked> locked;  // node -> its first axis so held
    std::array<std::set<int>, 3> alongAxis;  // axis -> the nodes so held along it
    std::set<int> brickNodes;
    for (Element* element : bricks) {
        const ID& tags = element->getExternalNodes();
        for (int a = 0; a < tags.size(); ++a) {
            const int tag = tags(a);
            if (tag <= 0)
                continue;
            brickNodes.insert(tag);
            for (int i = 0; i < 3; ++i) {
                const int U = element->fluidDisplacementDof(i);
                if (held.count({tag, U}) != 0 && held.count({tag, i}) == 0) {
                    locked.emplace(tag, Locked{i, U, element->getTag()});
                    alongAxis[static_cast<std::size_t>(i)].insert(tag);
                }
            }
        }
    }
    if (locked.empty() || !first_in_stage("water held where the skeleton moves"))
        return;
    // The axis a DOF of a node moves along: the skeleton's first three, and
    // the water's of the u-p-U bricks (a uniform acceleration of the water's
    // DOF shakes the model along its axis too).
    const Element* const brick = bricks.front();
    auto fluid_axis = [&](int dof) {
        for (int i = 0; i < 3; ++i)
            if (dof == brick->fluidDisplacementDof(i))
                return i;
        return -1;
    };
    auto axis_of = [&](int node, int dof) {
        if (dof >= 0 && dof < 3)
            return dof;
        return brickNodes.count(node) != 0 ? fluid_axis(dof) : -1;
    };
    // The directions this stage shakes the model along: those of its uniform
    // accelerations and imposed motions (of the skeleton or of the water),
    // every one under a DRM load; and the DOFs its imposed motions move.
    std::array<bool, 3> shaken{};
    bool uniform = false, imposedMotions = false;
    std::set<std::pair<int, int>> imposed;
    LoadPatternIter& stagePatterns = theDomain.getLoadPatterns();
    while (LoadPattern* pattern = stagePatterns()) {
        if (pattern->isLoadConstant())
            continue;
        if (dynamic_cast<DRMInputPattern*>(pattern) != nullptr) {
            shaken.fill(true);
            imposedMotions = true;
        } else if (auto* shaking = dynamic_cast<UniformExcitation*>(pattern)) {
            uniform = true;
            const int dof = shaking->getDof();
            if (const int axis = dof >= 0 && dof < 3 ? dof : fluid_axis(dof); axis >= 0)
                shaken[static_cast<std::size_t>(axis)] = true;
        } else if (dynamic_cast<MultiSupportPattern*>(pattern) != nullptr) {
            imposedMotions = true;
            SP_ConstraintIter& sps = pattern->getSPs();
            while (SP_Constraint* sp = sps()) {
                imposed.emplace(sp->getNodeTag(), sp->getDOF_Number());
                if (const int axis = axis_of(sp->getNodeTag(), sp->getDOF_Number()); axis >= 0)
                    shaken[static_cast<std::size_t>(axis)] = true;
            }
        }
    }
    // A DOF tied to one an imposed motion moves follows that motion.
    if (!imposed.empty() && theDomain.getNumMPs() > 0) {
        const TiedDofs tied(theDomain);
        for (const std::vector<TiedDofs::Dof>& set : tied.sets())
            if (std::ranges::any_of(set, [&](const TiedDofs::Dof& d) { return imposed.count({d.node, d.dof}) != 0; }))
                for (const TiedDofs::Dof& d : set)
                    imposed.emplace(d.node, d.dof);
    }
    // Under a uniform acceleration the displacements are relative to the
    // ground, and a held DOF moves with it; under imposed motions (or a DRM
    // load) alone they are absolute, and a held DOF stays at rest while the
    // ground moves.
    const bool absolute = imposedMotions && !uniform;
    // The vertical: the one axis the model's acceleration fields (its
    // gravity) act along, z where they give none or several.
    int vertical = 2, along = -1;
    bool oneAxis = true;
    auto fields = theDomain.getAccelerationFields();
    while (AccelerationField* field = fields()) {
        const Vector& a = field->getAccelerationFieldVector();
        for (int i = 0; i < 3 && i < a.size(); ++i)
            if (a(i) != 0.0) {
                oneAxis = oneAxis && (along < 0 || along == i);
                along = i;
            }
    }
    if (along >= 0 && oneAxis)
        vertical = along;
    std::vector<int> nodes;
    for (const auto& [tag, at] : locked)
        nodes.push_back(tag);
    const int tag = nodes.front();
    const Locked& first = locked.at(tag);
    const Node* node = theDomain.getNode(tag);
    const int dofs = node != nullptr ? node->getNumberDOF() : 0;
    const std::string U = dof_name(first.fluidDof, dofs), u = dof_name(first.axis, dofs);
    // What holds it: a support of the model, an imposed motion (a support of
    // a load pattern), or a tie to a held DOF.
    auto holds = [&](SP_ConstraintIter& sps) {
        while (SP_Constraint* sp = sps())
            if (sp->getNodeTag() == tag && sp->getDOF_Number() == first.fluidDof)
                return true;
        return false;
    };
    const char* by = "a tie to a held DOF";
    if (holds(theDomain.getSPs())) {
        by = "a support (fix ...)";
    } else {
        LoadPatternIter& patterns = theDomain.getLoadPatterns();
        while (LoadPattern* pattern = patterns())
            if (holds(pattern->getSPs()))
                by = "an imposed motion";
    }
    // What the hold does along each direction, as runs of a column of u-p-U
    // bricks show, the water held (fixed) or given a motion of its own:
    // - held along a horizontal a uniform acceleration shakes along, the
    //   water moves with the ground and its drag pulls the soil toward the
    //   ground's motion: in a sand the soil barely shakes (held at every
    //   level, it builds no pore pressure); in an open gravel the drag is
    //   weak and the shaking comes out a little more or less than with the
    //   water free (more above the column's first mode);
    // - held where imposed motions shake the model, the water stays at rest
    //   while the ground moves, and its drag holds the soil still with it:
    //   the base's motion goes into the soil beside the moving base (its
    //   strain there many times the tied column's);
    // - given a motion of its own, the water drags the soil along with it;
    // - held vertically, the shaking and the pore pressures go on, and the
    //   settlement is held back.
    struct Held {
        int axis;
        bool ownMotion;  // given an imposed motion (or tied to one)
        std::vector<int> nodes;
    };
    std::vector<Held> kinds;
    for (int i = 0; i < 3; ++i)
        for (const bool own : {false, true}) {
            Held kind{i, own, {}};
            for (const int at : alongAxis[static_cast<std::size_t>(i)]) {
                if ((imposed.count({at, brick->fluidDisplacementDof(i)}) != 0) == own)
                    kind.nodes.push_back(at);
            }
            if (!kind.nodes.empty())
                kinds.push_back(std::move(kind));
        }
    std::ostringstream along_each;
    for (const Held& kind : kinds) {
        const int i = kind.axis;
        const std::string axis = dof_name(i, dofs);
        const std::string water = dof_name(brick->fluidDisplacementDof(i), dofs);
        along_each << " Along " << axis;
        if (i == vertical)
            along_each << ", the vertical";
        if (kinds.size() > 1)
            along_each << " (" << kind.nodes.size() << (kind.nodes.size() == 1 ? " node" : " nodes")
                       << (kind.ownMotion ? " given a motion: " : " held: ") << listed_tags(kind.nodes) << ")";
        const bool shakes = shaken[static_cast<std::size_t>(i)];
        if (kind.ownMotion)
            along_each << ", the water there follows the motion imposed on it, and its drag pulls the soil there "
                          "toward that motion, the more the lower the permeability: a motion that moves drives the "
                          "soil there along with the water, in place of a motion given the skeleton, and one at rest "
                          "holds the soil there still.";
        else if (i != vertical && shakes && absolute)
            along_each << ", along which this stage shakes the model by imposed motions, the displacements are the "
                          "ground's own, not relative to it: the water held there stays at rest while the ground "
                          "moves, and its drag holds the soil there still with it, so that the motion of the ground "
                          "goes into the soil between the held nodes and those that move with the ground (the base "
                          "given the motion), where the strain gathers, and with it the pore pressure of a soil "
                          "that builds one as it strains. Where the water is meant to move with the ground there, "
                          "give its "
                       << water << " the ground's imposed motion, as the base's " << axis << " takes it.";
        else if (i != vertical && shakes)
            along_each << ", along which this stage shakes the model, the water held there moves with the ground, "
                          "and its drag pulls the soil there toward the ground's motion, the more the lower the "
                          "permeability: in a sand (1e-8 m^3 s/kg or less) the soil there shakes less than with the "
                          "water free, and barely at all where the water is so held at every node of the soil, whose "
                          "pore pressures then barely build up; in an open soil (a gravel's, 1e-5 m^3 s/kg or more) the drag is weak, and the soil may shake "
                          "more or less than with the water free: a run with the water left free there tells by how "
                          "much.";
        else if (i != vertical)
            along_each << ", along which this stage does not shake the model, the drag holds back the soil's own "
                          "motion along "
                       << axis << " there, and not a shaking along the other directions.";
        else if (!shakes)
            along_each << ", the hold does not stop a shaking along another direction, nor the pore "
                          "pressures it builds: what it holds back is the settlement there as they build up and "
                          "drain.";
        else
            along_each << ", along which this stage shakes the model too, the hold changes the soil's motion along "
                       << axis
                       << " there by an amount and a sign that depend on the model: a run with the water left free "
                          "there tells how.";
    }
    const bool one = nodes.size() == 1;
    const std::string no = std::to_string(tag);
    const Element* element = theDomain.getElement(first.element);
    std::cerr << "WARNING: " << nodes.size() << (one ? " node" : " nodes") << " of u-p-U bricks ("
              << listed_tags(nodes) << ") hold the water's displacement where the skeleton's is free (the first: node "
              << tag << " of element " << first.element << " ("
              << (element != nullptr ? element_class_name(*element) : std::string("u-p-U brick")) << "), its " << U
              << " held by " << by << " while its " << u
              << " is free). Held so, the water moves only as its hold gives, and in this transient run its drag on "
                 "the skeleton (porosity^2 / permeability times their relative velocity) pulls the skeleton toward "
                 "the water's motion along the held direction, and along it alone."
              << along_each.str()
              << " Hold the water only where the skeleton is held too (a rigid wall); where the skeleton moves, tie "
                 "the water's displacement across a side to that of the side opposite, level by level (add "
                 "constraint equal_dof with master node No ... and slave node No "
              << no << " dof to constrain " << U
              << ";, the sides of a column), tie it to the skeleton's at the node for an impervious side that "
                 "moves (add constraint equal_dof with node No "
              << no << " dof " << u << " master and node No " << no << " dof " << U
              << " slave;), or leave it free for a drained side (free node No " << no << " dofs " << U << ";)."
              << std::endl;
}
