#include "commands/load_checks.h"

#include <cmath>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "commands/analysis.h"
#include "commands/record_checks.h"
#include "commands/session.h"
#include "commands/stage_start.h"
#include "domain/Domain.h"
#include "domain/Element.h"
#include "domain/ElementSelfWeight.h"
#include "domain/ElementalLoad.h"
#include "domain/LoadPattern.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"
#include "domain/patterns/DRMInputPattern.h"
#include "domain/patterns/EarthquakePattern.h"
#include "elements/beams/AxialLink.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"

namespace {

using commands_detail::first_in_stage;

// A self-weight load of a pattern: its acceleration and whether this stage
// added it (a pattern of an earlier stage is held at its factor and goes on
// acting).
struct Weight {
    int pattern;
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

void warn_of_weight_given_twice()
{
    std::map<int, std::vector<Weight>> weights;  // element tag -> its self-weight loads
    LoadPatternIter& patterns = theDomain.getLoadPatterns();
    while (LoadPattern* pattern = patterns()) {
        const bool thisStage = !pattern->isLoadConstant();
        ElementalLoadIter& loads = pattern->getElementalLoads();
        while (ElementalLoad* load = loads()) {
            auto* weight = dynamic_cast<ElementSelfWeight*>(load);
            if (weight == nullptr)
                continue;
            const ID& tags = weight->getElementTags();
            for (int i = 0; i < tags.size(); ++i)
                weights[tags(i)].push_back({pattern->getTag(), thisStage, weight->getAcceleration()});
        }
    }
    // The elements of each pair of loads that weigh them twice.
    std::map<std::pair<int, int>, std::vector<int>> twice;
    std::map<std::pair<int, int>, bool> earlier;
    for (const auto& [element, list] : weights) {
        // An element without mass weighs nothing, however often.
        Element* weighed = list.size() > 1 ? theDomain.getElement(element) : nullptr;
        if (weighed == nullptr || weighed->getMass().isZero())
            continue;
        for (std::size_t i = 0; i < list.size(); ++i)
            for (std::size_t j = i + 1; j < list.size(); ++j) {
                if (!(list[i].thisStage || list[j].thisStage) ||
                    !sameWay(list[i].acceleration, list[j].acceleration))
                    continue;
                const std::pair<int, int> key{list[i].pattern, list[j].pattern};
                twice[key].push_back(element);
                earlier[key] = !list[i].thisStage || !list[j].thisStage;
            }
    }
    for (const auto& [loads, elements] : twice) {
        if (!first_in_stage("weight " + std::to_string(loads.first) + " " + std::to_string(loads.second)))
            continue;
        const bool one = elements.size() == 1;
        std::cerr << "WARNING: " << (one ? "element " : "elements ") << listed_tags(elements)
                  << (one ? " carries" : " carry") << " self weight twice: load No " << loads.first << " and load No "
                  << loads.second << " each put " << (one ? "its weight on it" : "their weight on them")
                  << ", along the same direction"
                  << (earlier.at(loads) ? " (one of them added in an earlier stage, whose loads go on acting, held at "
                                          "the factor they reached)"
                                        : " (both in this stage)")
                  << ", so every force and stress of the weight is doubled. Gravity is given once: remove the "
                     "second (remove load No "
                  << loads.second << ";)." << std::endl;
    }
}

void warn_of_ground_shaken_twice()
{
    std::vector<int> drm;
    std::map<int, std::vector<int>> uniform;  // DOF -> uniform accelerations along it
    LoadPatternIter& patterns = theDomain.getLoadPatterns();
    while (LoadPattern* pattern = patterns()) {
        if (pattern->isLoadConstant())
            continue;
        if (dynamic_cast<DRMInputPattern*>(pattern) != nullptr)
            drm.push_back(pattern->getTag());
        else if (auto* shaking = dynamic_cast<UniformExcitation*>(pattern))
            uniform[shaking->getDof()].push_back(pattern->getTag());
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


} // namespace

void warn_of_loads_given_twice()
{
    warn_of_weight_given_twice();
    warn_of_ground_shaken_twice();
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
            classes.insert(element->getElementName());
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
