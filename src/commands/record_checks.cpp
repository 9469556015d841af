#include "commands/record_checks.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "commands/analysis.h"
#include "commands/motion_starts.h"
#include "commands/session.h"
#include "commands/stage_start.h"
#include "domain/Domain.h"
#include "domain/Element.h"
#include "domain/LoadPattern.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"
#include "domain/TiedDofs.h"
#include "domain/TimeSeries.h"
#include "domain/patterns/EarthquakePattern.h"
#include "domain/patterns/DRMInputPattern.h"
#include "domain/patterns/Domain_Reduction_Method_Force_HDF5_input.h"
#include "domain/patterns/ForceTimeHistory.h"
#include "domain/patterns/GroundMotion.h"
#include "domain/patterns/NumberFile.h"
#include "domain/patterns/PathSeries.h"
#include "fluid/EightNodeBrick_fluid_incompressible_up.h"
#include "numerics/Matrix.h"
#include "numerics/RoundOff.h"
#include "numerics/Vector.h"
#include "seismic/DRM_load_from_wave_field.h"
#include "seismic/WaveField.h"

namespace {

std::ostream& error_of(const char* command)
{
    return std::cerr << "Error: (" << command << ") ";
}

// The fluid's displacement at a 0-based index of a u-p-U node.
const char* fluid_dof_name(int dof)
{
    static const char* const names[] = {"Ux", "Uy", "Uz"};
    return dof >= 4 && dof < 7 ? names[dof - 4] : "?";
}

// The uniform excitations that this stage applies (those of earlier stages
// are held constant and apply nothing).
std::vector<UniformExcitation*> active_excitations()
{
    std::vector<UniformExcitation*> found;
    LoadPatternIter& patterns = theDomain.getLoadPatterns();
    while (LoadPattern* pattern = patterns())
        if (auto* uniform = dynamic_cast<UniformExcitation*>(pattern); uniform != nullptr && !uniform->isLoadConstant())
            found.push_back(uniform);
    return found;
}

// An excitation of the pore fluid's displacement where another excitation
// along ux, uy or uz moves the fluid already.
bool refused_for_fluid_shaken_twice(const char* command, const std::vector<UniformExcitation*>& excitations)
{
    for (UniformExcitation* solid : excitations) {
        std::set<int> fluidDofs;
        solid->forEachFluidDof(theDomain, [&](Node&, int dof) { fluidDofs.insert(dof); });
        for (UniformExcitation* fluid : excitations) {
            if (fluid == solid || fluidDofs.count(fluid->getDof()) == 0)
                continue;
            error_of(command) << "uniform acceleration No " << fluid->getTag() << " shakes DOF "
                              << fluid->getDof() + 1 << ", the pore fluid's displacement "
                              << fluid_dof_name(fluid->getDof()) << " on the nodes of the u-p-U bricks, and "
                              << "uniform acceleration No " << solid->getTag() << " along "
                              << dof_name(solid->getDof())
                              << " drives that fluid displacement as well: a ground that moves moves the fluid with "
                                 "the skeleton, so the fluid would be shaken twice. Remove uniform acceleration No "
                              << fluid->getTag() << " (its statement, or remove load No " << fluid->getTag()
                              << ";); nothing is run." << std::endl;
            return true;
        }
    }
    return false;
}

using DofKey = std::pair<int, int>;  // node tag, 0-based DOF

// What the masses of the model give under the uniform excitations: whether
// any node or element carries mass, and for each excitation whether its
// load M r (whole mass rows of nodes and elements, r the ones of the
// excitation's direction and of the fluid's displacement along it) is other
// than zero at a DOF that is free to move.
struct MassLoads {
    bool anyMass = false;
    std::vector<bool> loadsFreeDof;
};

MassLoads mass_loads(const std::vector<UniformExcitation*>& excitations)
{
    MassLoads answer;
    const std::size_t count = excitations.size();
    answer.loadsFreeDof.assign(count, false);
    // r of every excitation at every node, and the loads M r, node by node.
    std::vector<std::unordered_map<const Node*, Vector>> r(count), load(count);
    for (std::size_t e = 0; e < count; ++e) {
        const int dof = excitations[e]->getDof();
        NodeIter& nodes = theDomain.getNodes();
        while (Node* node = nodes()) {
            Vector ones(node->getNumberDOF());
            if (dof >= 0 && dof < ones.size())
                ones(dof) = 1.0;
            r[e].emplace(node, ones);
            load[e].emplace(node, Vector(node->getNumberDOF()));
        }
        excitations[e]->forEachFluidDof(theDomain, [&](Node& node, int fluid) { r[e][&node](fluid) = 1.0; });
    }
    NodeIter& nodes = theDomain.getNodes();
    while (Node* node = nodes()) {
        const Matrix& M = node->getMass();
        if (M.isZero())
            continue;
        answer.anyMass = true;
        for (std::size_t e = 0; e < count; ++e)
            load[e][node].addMatrixVector(1.0, M, r[e][node], 1.0);
    }
    ElementIter& elements = theDomain.getElements();
    while (Element* element = elements()) {
        // The water of a fluid brick takes the ground's acceleration as a
        // body force, on its pressures too (held displacements and all): its
        // load is taken to move the model.
        if (dynamic_cast<EightNodeBrick_fluid_incompressible_up*>(element) != nullptr) {
            answer.anyMass = true;
            answer.loadsFreeDof.assign(count, true);
            continue;
        }
        const Matrix& M = element->getMass();
        if (M.isZero())
            continue;
        answer.anyMass = true;
        Node** at = element->getNodePtrs();
        const int n = element->getNumExternalNodes();
        int size = 0;
        for (int a = 0; a < n; ++a)
            size += at[a] != nullptr ? at[a]->getNumberDOF() : 0;
        for (std::size_t e = 0; e < count; ++e) {
            if (size != M.rowCount() || size != M.columnCount()) {
                // A mass whose rows are not the nodes' DOFs in turn: taken to
                // load the model, so that nothing is refused on a guess.
                answer.loadsFreeDof[e] = true;
                continue;
            }
            Vector re(size), fe(size);
            for (int a = 0, k = 0; a < n; ++a)
                if (at[a] != nullptr)
                    for (int i = 0; i < at[a]->getNumberDOF(); ++i, ++k)
                        re(k) = r[e][at[a]](i);
            fe.addMatrixVector(0.0, M, re, 1.0);
            for (int a = 0, k = 0; a < n; ++a)
                if (at[a] != nullptr)
                    for (int i = 0; i < at[a]->getNumberDOF(); ++i, ++k)
                        load[e][at[a]](i) += fe(k);
        }
    }
    const std::set<DofKey> held = held_dofs();
    for (std::size_t e = 0; e < count; ++e) {
        if (answer.loadsFreeDof[e])
            continue;
        double largest = 0.0, largestFree = 0.0;
        for (const auto& [node, f] : load[e])
            for (int i = 0; i < f.size(); ++i) {
                largest = std::max(largest, std::fabs(f(i)));
                if (held.count({node->getTag(), i}) == 0)
                    largestFree = std::max(largestFree, std::fabs(f(i)));
            }
        // Round-off of masses that cancel is no load.
        answer.loadsFreeDof[e] = largestFree > 1e-12 * largest;
    }
    return answer;
}

// The warnings of the stage have been given: they come once, at the
// stage's first run.
bool stage_warned = false;

// Whether an element damps: its damping matrix is not zero (a node damps
// only through its mass).
bool any_element_damping()
{
    ElementIter& elements = theDomain.getElements();
    while (Element* element = elements())
        if (!element->getDamp().isZero())
            return true;
    return false;
}

void warn_once_a_stage(bool anyMass)
{
    if (stage_warned)
        return;
    stage_warned = true;
    commands_detail::stage_releases().push_back([] { stage_warned = false; });
    if (anyMass)
        return;
    // Without mass a damped model still moves in time: its steps solve the
    // first-order problem of its damping and stiffness.
    const bool damped = any_element_damping();
    std::cerr << "WARNING: no node or element of the model carries mass, so this transient run has no inertia: "
              << (damped ? "it solves K u + C v = f, the damped problem without inertia, at each step"
                         : "it solves the static problem at each step")
              << ", and a ground motion moves nothing. Give the elements a mass_density, or the nodes their masses "
                 "(add mass to node No N mx = ...;)."
              << std::endl;
}

// The ground motion of a uniform excitation or an imposed motion, and the
// statement that made the pattern; both null for any other pattern (the
// motion alone null for such a pattern without one).
struct PatternMotion {
    GroundMotion* motion = nullptr;
    const char* kind = nullptr;
};

PatternMotion ground_motion_of(LoadPattern& pattern)
{
    if (auto* uniform = dynamic_cast<UniformExcitation*>(&pattern))
        return {uniform->getGroundMotion(), "uniform acceleration"};
    if (auto* imposed = dynamic_cast<MultiSupportPattern*>(&pattern))
        return {imposed->getMotion(pattern.getTag()), "imposed motion"};
    return {};
}

}  // namespace

std::set<std::pair<int, int>> held_dofs()
{
    std::set<DofKey> held;
    SP_ConstraintIter& sps = theDomain.getSPs();
    while (SP_Constraint* sp = sps())
        held.emplace(sp->getNodeTag(), sp->getDOF_Number());
    LoadPatternIter& patterns = theDomain.getLoadPatterns();
    while (LoadPattern* pattern = patterns()) {
        SP_ConstraintIter& own = pattern->getSPs();
        while (SP_Constraint* sp = own())
            held.emplace(sp->getNodeTag(), sp->getDOF_Number());
    }
    // A DOF tied to a held DOF is held with it.
    if (held.empty() || theDomain.getNumMPs() == 0)
        return held;
    const TiedDofs tied(theDomain);
    for (const std::vector<TiedDofs::Dof>& set : tied.sets())
        if (std::ranges::any_of(set, [&](const TiedDofs::Dof& d) { return held.count({d.node, d.dof}) != 0; }))
            for (const TiedDofs::Dof& d : set)
                held.emplace(d.node, d.dof);
    return held;
}

std::string dof_name(int dof)
{
    static const char* const names[] = {"ux", "uy", "uz", "rx", "ry or Ux", "rz or Uy", "Uz"};
    return dof >= 0 && dof < 7 ? names[dof] : "DOF " + std::to_string(dof + 1);
}

void for_each_stage_ground_motion(const std::function<void(LoadPattern&, GroundMotion&, const char*)>& act)
{
    LoadPatternIter& patterns = theDomain.getLoadPatterns();
    while (LoadPattern* pattern = patterns()) {
        if (pattern->isLoadConstant())
            continue;
        if (const PatternMotion found = ground_motion_of(*pattern); found.motion != nullptr)
            act(*pattern, *found.motion, found.kind);
    }
}

bool refused_for_ground_motions(const char* command)
{
    const std::vector<UniformExcitation*> excitations = active_excitations();
    if (refused_for_fluid_shaken_twice(command, excitations))
        return true;
    // The masses are looked at when there is something to tell of them.
    if (excitations.empty() && stage_warned)
        return false;
    const MassLoads masses = mass_loads(excitations);
    warn_once_a_stage(masses.anyMass);
    for (std::size_t e = 0; e < excitations.size(); ++e) {
        if (masses.loadsFreeDof[e])
            continue;
        const int dof = excitations[e]->getDof();
        error_of(command) << "uniform acceleration No " << excitations[e]->getTag() << " along " << dof_name(dof)
                          << " puts no load on the model: its load is -M r a_g, M the masses of the nodes and "
                             "elements and r the ones of that direction, and no mass acts at that DOF where the model is free to move, so the run would move "
                             "nothing. Give the model its mass there (a mass_density, or add mass to node No N ...;), "
                             "or shake another direction; nothing is run."
                          << std::endl;
        return true;
    }
    return false;
}

void for_each_stage_record(const std::function<void(LoadPattern&, const RecordRead&)>& act)
{
    LoadPatternIter& patterns = theDomain.getLoadPatterns();
    while (LoadPattern* pattern = patterns()) {
        if (pattern->isLoadConstant())
            continue;
        RecordRead record;
        if (const PatternMotion found = ground_motion_of(*pattern); found.kind != nullptr) {
            if (found.motion == nullptr)
                continue;
            const bool uniform = dynamic_cast<UniformExcitation*>(pattern) != nullptr;
            record = {found.kind, found.motion->getRecordTimeStep(), found.motion->recordAtEqualSteps(),
                      found.motion->getRecordEnd(),
                      uniform ? "the ground does not accelerate"
                              : "the DOF it moves stays where the record left it, at rest",
                      uniform ? "the ground does not accelerate"
                              : "the DOFs they move stay where the records left them, at rest"};
        } else if (auto* pairs = dynamic_cast<PathTimeSeries_Force_TimeHistory*>(pattern)) {
            record = {"load", pairs->getRecordStep(), false, pairs->getRecordEnd(), "the load is 0", "the loads are 0"};
        } else if (auto* steps = dynamic_cast<PathSeries_Force_TimeHistory*>(pattern)) {
            record = {"load", steps->getRecordStep(), true, steps->getRecordEnd(), "the load is 0", "the loads are 0"};
        } else if (auto* drm = dynamic_cast<DRMInputPattern*>(pattern)) {
            record = {"DRM load", drm->getRecordStep(), false, drm->getRecordEnd(),
                      "the file gives no motion of its own, and the free field goes on from its last state",
                      "the files give no motion of their own, and the free fields go on from their last state"};
        } else if (TimeSeries* series = pattern->getTimeSeries()) {
            record = {"load", series->getRecordStep(), dynamic_cast<PathSeries*>(series) != nullptr,
                      series->getRecordEnd(), "the load is 0", "the loads are 0"};
        }
        if (record.kind != nullptr && record.step > 0.0)
            act(*pattern, record);
    }
}

namespace {

// Records of one kind that a message tells alike, with the patterns that
// read them, in the order of the patterns.
struct RecordsAlike {
    RecordRead record;
    std::vector<int> tags;
};

void add_alike(std::vector<RecordsAlike>& groups, const RecordRead& record, int tag,
               const std::function<bool(const RecordRead&, const RecordRead&)>& alike)
{
    for (RecordsAlike& group : groups)
        if (std::string(group.record.kind) == record.kind && alike(group.record, record)) {
            group.tags.push_back(tag);
            return;
        }
    groups.push_back({record, {tag}});
}

// "record of load No 5", "records of loads No 5, 6 and 7".
std::string records_of(const RecordsAlike& group)
{
    const bool one = group.tags.size() == 1;
    return std::string(one ? "record of " : "records of ") + group.record.kind + (one ? " No " : "s No ") +
           listed_tags(group.tags);
}

}  // namespace

void warn_of_records_that_end_early(double start, double end, RunSteps steps)
{
    if (!(end > start))
        return;
    std::vector<RecordsAlike> groups;
    for_each_stage_record([&](LoadPattern& pattern, const RecordRead& record) {
        // A run that ends on the record's last time, up to the rounding of
        // its summed steps, reads the last value there (round_off::same, as
        // the records' lookups do): no overrun.
        if (!round_off::beyond(end, record.end))
            return;
        add_alike(groups, record, pattern.getTag(), [](const RecordRead& a, const RecordRead& b) {
            return a.end == b.end && std::string(a.afterEnd) == b.afterEnd;
        });
    });
    for (const RecordsAlike& group : groups) {
        const RecordRead& record = group.record;
        const bool one = group.tags.size() == 1;
        std::cerr << "WARNING: this " << (steps == RunSteps::loadFactor ? "static " : "") << "run goes on to t = "
                  << end << " s";
        if (steps == RunSteps::loadFactor)
            std::cerr << " (its steps advance the time by the load factor increment)";
        std::cerr << ", past the end of the " << (std::string(record.kind) == "uniform acceleration" ? "acceleration " : "")
                  << records_of(group) << (one ? ", which ends at t = " : ", which end at t = ") << record.end
                  << " s; after " << (one ? "it " : "them ") << (one ? record.afterEnd : record.afterEnds) << "."
                  << std::endl;
    }
}

void warn_of_records_read_at_longer_steps(double step, RunSteps steps)
{
    if (!(step > 0.0) || !std::isfinite(step))
        return;
    std::vector<RecordsAlike> groups;
    for_each_stage_record([&](LoadPattern& pattern, const RecordRead& record) {
        if (!(step > record.step * (1.0 + 1e-9)) ||
            !commands_detail::first_in_stage("record " + std::to_string(pattern.getTag())))
            return;
        add_alike(groups, record, pattern.getTag(), [](const RecordRead& a, const RecordRead& b) {
            return a.step == b.step && a.equalSteps == b.equalSteps;
        });
    });
    for (const RecordsAlike& group : groups) {
        const RecordRead& record = group.record;
        const bool one = group.tags.size() == 1;
        // Record values strictly between two analysis steps: r - 1 for a
        // whole ratio r (the steps meet record values), else floor(r) or
        // ceil(r), as the steps fall.
        std::string between;
        if (record.equalSteps) {
            const double ratio = step / record.step;
            const long long whole = std::llround(ratio);
            between = std::fabs(ratio - whole) <= 1e-9 * ratio
                          ? std::to_string(whole - 1)
                          : std::to_string(static_cast<long long>(std::floor(ratio))) + " or " +
                                std::to_string(static_cast<long long>(std::ceil(ratio)));
            between += " ";
        }
        std::cerr << "WARNING: ";
        switch (steps) {
        case RunSteps::transient:
            std::cerr << "the analysis steps of " << step << " s are longer than ";
            break;
        case RunSteps::variable:
            std::cerr << "the analysis steps, which may grow to " << step << " s (maximum_time_step), are longer than ";
            break;
        case RunSteps::loadFactor:
            std::cerr << "the static steps, each of which advances the time by the load factor increment " << step
                      << ", are longer than ";
            break;
        }
        std::cerr << (record.equalSteps ? "the step of the " : "the shortest step between the times of the ")
                  << records_of(group) << " (" << record.step << " s): " << between
                  << "record values fall between two analysis steps, and the run, which reads "
                  << (one ? "the record" : "each record") << " at its own steps, passes over them (with their peaks). ";
        switch (steps) {
        case RunSteps::transient:
            std::cerr << "Take a time_step of " << record.step << " s or less in the simulate statement.";
            break;
        case RunSteps::variable:
            std::cerr << "Take a maximum_time_step of " << record.step << " s or less in the simulate statement.";
            break;
        case RunSteps::loadFactor:
            std::cerr << "Take a load factor increment of " << record.step
                      << " or less (define load factor increment).";
            break;
        }
        std::cerr << std::endl;
    }
}

namespace {

// What a DRM load's forces follow, for its messages, with the verb of its
// times ("the free-field motion of wave field No 1 (records "a.txt" and
// "d.txt") runs", "the motions of the DRM file "drm.h5" run"), and what sets
// its times.
struct DRMMotionWords {
    std::string motion, times;
};

DRMMotionWords drm_motion_words(DRMInputPattern& drm)
{
    if (auto* fields = dynamic_cast<DRM_load_from_wave_field*>(&drm)) {
        std::vector<const WaveField*> seen;
        for (int d = 0; d < 3; ++d)
            if (const WaveField* field = fields->wave_field(d);
                field != nullptr && std::find(seen.begin(), seen.end(), field) == seen.end())
                seen.push_back(field);
        std::ostringstream motion, times;
        motion << "the free-field motion of wave field" << (seen.size() == 1 ? "" : "s");
        for (std::size_t i = 0; i < seen.size(); ++i) {
            motion << (i == 0 ? " No " : i + 1 == seen.size() ? " and No " : ", No ") << seen[i]->getTag();
            if (!seen[i]->accelerationRecord().empty())
                motion << " (records \"" << seen[i]->accelerationRecord() << "\" and \""
                       << seen[i]->displacementRecord() << "\")";
        }
        motion << " runs";
        times << "the time column of the records of wave field No " << seen.front()->getTag();
        return {motion.str(), times.str()};
    }
    const bool forces = dynamic_cast<Domain_Reduction_Method_Force_HDF5_input*>(&drm) != nullptr;
    return {std::string(forces ? "the forces" : "the motions") + " of the DRM file \"" + drm.getFileName() +
                "\" run",
            "the file's \"Time\" (a file written from a wave field takes the times of the field's records)"};
}

}  // namespace

void warn_of_drm_motions_off_the_run(double start, double end, double step)
{
    if (!(end > start))
        return;
    std::vector<DRMInputPattern*> drms;
    LoadPatternIter& patterns = theDomain.getLoadPatterns();
    while (LoadPattern* pattern = patterns())
        if (auto* drm = dynamic_cast<DRMInputPattern*>(pattern); drm != nullptr && !drm->isLoadConstant())
            drms.push_back(drm);
    constexpr double quiet = 1e-6;
    for (DRMInputPattern* drm : drms) {
        const int tag = drm->getTag();
        // A load is judged by the first run of the stage that applies it: a
        // later run may let the model ring on after the shaking.
        if (applied_by_earlier_run_of_stage(tag) ||
            !commands_detail::first_in_stage("DRM motion meets the run " + std::to_string(tag)))
            continue;
        // A file not read yet (a load of a restart file) is read as its
        // first step would; one that cannot be is told of by that step.
        if (!drm->isInitialized()) {
            drm->keepReasons(true);
            const int read = drm->intitialize();
            drm->keepReasons(false);
            if (read != 0)
                continue;
        }
        const Vector& times = drm->getTimes();
        const int n = times.size();
        if (n < 2)
            continue;
        const double first = times[0], last = times[n - 1];
        // A run wholly past the record's end is told of as one that goes on
        // past it (warn_of_records_that_end_early).
        if (!round_off::beyond(last, start))
            continue;
        const DRMMotionWords words = drm_motion_words(*drm);
        const auto head = [&]() -> std::ostream& {
            return std::cerr << "WARNING: DRM load No " << tag << ": " << words.motion << " from t = " << first
                             << " s to t = " << last << " s, and this stage's run from t = " << start << " s to t = "
                             << end << " s";
        };
        const auto fromZero = [&]() -> std::ostream& {
            std::cerr << "A record is read on the stage's clock, which starts at 0: to shake the stage from its "
                         "start, let "
                      << words.times << " start at 0 (its times ";
            if (first < 0.0)
                std::cerr << "plus " << -first << " s)";
            else
                std::cerr << "less " << first << " s)";
            return std::cerr;
        };
        if (!round_off::beyond(end, first)) {
            head() << ": they do not meet, and the load shakes nothing in this run (before the record's first "
                      "time the ground is at rest and the load 0). ";
            fromZero() << ", or run the stage on past t = " << first << " s." << std::endl;
            continue;
        }
        // The motion over the run: the stored times from the last at or
        // before its start to the first at or after its end, between which
        // the load is read.
        const std::vector<double>& peaks = drm->motionPeaks();
        if (static_cast<int>(peaks.size()) == n) {
            int low = 0, high = n - 1;
            while (low + 1 < n && !round_off::beyond(times[low + 1], start))
                ++low;
            while (high > 0 && !round_off::beyond(end, times[high - 1]))
                --high;
            int at = 0;
            for (int i = 0; i < n; ++i)
                if (peaks[i] > peaks[at])
                    at = i;
            double over = 0.0;
            for (int i = low; i <= high; ++i)
                over = std::max(over, peaks[i]);
            // A load that is 0 at every time is told of when its file is read.
            if (peaks[at] > 0.0 && !(over > quiet * peaks[at])) {
                int on = 0, off = n - 1;
                while (!(peaks[on] > quiet * peaks[at]))
                    ++on;
                while (!(peaks[off] > quiet * peaks[at]))
                    --off;
                head() << ": over this run the record stays below 1e-6 of its peak (" << peaks[at] << " "
                       << drm->motionUnit() << " at t = " << times[at]
                       << " s), and the load shakes nothing; it passes that only from t = " << times[on]
                       << " s to t = " << times[off]
                       << " s. Run the stage over those times, or let the record's shaking come within the stage's "
                          "run (a shorter add_compensation_time of its wave field, or the record's quiet start cut)."
                       << std::endl;
                continue;
            }
            // A record that moves before the run begins: the run starts
            // from rest where the free field is in motion already (a
            // record whose times start at -1 s, its shaking under way at 0),
            // and the model takes what the record did before as a jump at
            // its first steps, a shock of the model's own. A thousandth of
            // the peak leaves the tails a field's transform carries round
            // (a damped column's ringing, 1e-5 of its peak) untold. A model
            // that moves does not start from rest: one a restart file left
            // shaking, continued at restart_time, goes on with the motion
            // its record gave it before.
            constexpr double moving = 1e-3;
            double before = 0.0;
            int loudest = 0;
            for (int i = 0; i < n && round_off::beyond(start, times[i]); ++i)
                if (peaks[i] > before) {
                    before = peaks[i];
                    loudest = i;
                }
            if (peaks[at] > 0.0 && before > moving * peaks[at] && !model_moves(step)) {
                head() << ": from t = " << first << " s to t = " << start
                       << " s, before the run begins, the record is not at rest (" << before << " "
                       << drm->motionUnit() << " at t = " << times[loudest] << " s, against its peak of "
                       << peaks[at]
                       << "), which the run does not take: it starts from rest while the free field is in motion, "
                          "and the model takes that motion as a jump at its first steps, a shock the record does "
                          "not hold. ";
                fromZero() << "." << std::endl;
                continue;
            }
        }
        // A record that starts at the run's first step is met by every step.
        if (round_off::beyond(first, start + step)) {
            head() << ": from t = " << start << " s to t = " << first
                   << " s, before the record begins, the load shakes nothing (the ground is at rest there and the "
                      "load 0). ";
            fromZero() << ", if the motion should begin with the stage." << std::endl;
        }
    }
}

bool refused_as_time_value_pairs(const char* command, const std::string& file, double time_step,
                                 const std::string& reading, const std::string& instead, bool pairsOnly)
{
    // The statement's ReadingOnce keeps this reading for the series it
    // makes, a FIFO's among them; without one, only a regular file is read
    // here (a FIFO read here would leave its series nothing to read).
    std::error_code error;
    if (!number_file::ReadingOnce::active() && !std::filesystem::is_regular_file(file, error))
        return false;
    return refused_as_time_value_pairs(command, file, *number_file::read(file), time_step, reading, instead,
                                       pairsOnly);
}

bool refused_as_time_value_pairs(const char* command, const std::string& file, const number_file::Result& read,
                                 double time_step, const std::string& reading, const std::string& instead,
                                 bool pairsOnly)
{
    number_file::TimeColumns found;
    if (!number_file::holdsTimeColumn(read, &found)) {
        // Two columns without times may be two components of a motion: read
        // as one series they interleave. Legal (a record may be written two
        // values a line), so a warning.
        if (!pairsOnly && number_file::sameCountEveryLine(read, found) && found.columns == 2)
            std::cerr << "WARNING: (" << command << ") \"" << file << "\" holds two numbers on each of its "
                      << found.lines << " lines, without a column of times: this statement reads them as "
                      << reading << " at equal steps of time_step = " << time_step << " s, line after line (the "
                      << "first line's two values at 0 and " << time_step << " s, the second line's next), "
                      << "so that two columns, two components of a motion (ax, ay), would be read "
                         "interleaved. If they are, give each component a file of its own."
                      << std::endl;
        // A count line above the values would be read as the first value.
        number_file::LineNumber line = 0;
        long long count = 0;
        if (!pairsOnly && number_file::countLineAboveValues(read, line, count))
            std::cerr << "WARNING: (" << command << ") line " << line << " of \"" << file << "\" holds " << count
                      << " alone, the count of the " << count << " numbers below it: this statement reads it as "
                      << "the first of " << count + 1 << " values, " << reading << " at equal steps of time_step = "
                      << time_step << " s (" << count << " at 0 s, times the scale), and each value below it a step "
                      << "later. If it is a count, delete the line." << std::endl;
        return false;
    }
    if (pairsOnly && found.columns != 2)
        return false;
    const long long numbers =
        static_cast<long long>(found.lines) * found.columns + (found.headLine != 0 ? 1 : 0);
    const std::string below = number_file::headLineNote(found);
    if (found.columns == 2)
        error_of(command) << "\"" << file << "\" holds (time, value) pairs: each of its " << found.lines
                          << " lines" << below << " holds two numbers, the first growing from line to line.";
    else
        error_of(command) << "\"" << file << "\" holds a column of times beside " << found.columns - 1
                          << " columns of values: each of its " << found.lines << " lines" << below << " holds "
                          << found.columns << " numbers, the first growing from line to line by equal steps (a time "
                          << "and its " << found.columns - 1 << " values).";
    std::cerr << " This statement reads values at equal steps of time_step = " << time_step
              << " s: it would take the file's " << numbers << " numbers for " << reading << ", its times "
              << (found.columns == 2 ? "among them" : "and every column among them") << ". " << instead
              << "; nothing is added." << std::endl;
    return true;
}
