#include "commands/motion_starts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iomanip>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "commands/analysis.h"
#include "commands/helpers.h"
#include "commands/load_case_checks.h"
#include "commands/model.h"
#include "commands/record_checks.h"
#include "commands/session.h"
#include "commands/stage_start.h"
#include "domain/Domain.h"
#include "domain/LoadPattern.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"
#include "domain/TimeSeries.h"
#include "domain/patterns/EarthquakePattern.h"
#include "domain/patterns/ForceTimeHistory.h"
#include "domain/patterns/GroundMotion.h"
#include "domain/patterns/ImposedMotionSP.h"
#include "numerics/RoundOff.h"
#include "numerics/Vector.h"
#include "output/ResultOutput.h"

namespace {

// A DOF that a run's first step (static) or its start (transient) takes from
// where it stands to the value a constraint gives it.
struct Jump {
    int node = 0;
    int dof = 0;
    int count = 0;       // the node's DOFs, for the DOF's name and unit
    int pattern = 0;     // the imposed motion's number; 0 for a single point constraint
    double stands = 0.0;
    double value = 0.0;
    bool displacementJumps = false;
    // An imposed motion's velocity against the node's, in a transient run.
    double standsVel = 0.0;
    double valueVel = 0.0;
    bool velocityJumps = false;
    // The scales of round-off the values were judged by (rest_scales).
    double scale = 0.0;
    double velocityScale = 0.0;
};

// The largest displacement and velocity of each kind of DOF (by its unit)
// in the model, measured once for each state the runs leave and again after
// a statement gave the nodes velocities or the model was cleared.
struct Largest {
    std::map<std::string, double> displacement, velocity;
};

int velocitiesGiven = 0;

const Largest& largest_of_model()
{
    static Largest top;
    static std::tuple<int, double, int> measuredAt{-1, 0.0, -1};
    const std::tuple<int, double, int> now{stage_runs_started(), theDomain.getcommittedTime(), velocitiesGiven};
    if (measuredAt == now)
        return top;
    measuredAt = now;
    top = Largest{};
    NodeIter& nodes = theDomain.getNodes();
    while (Node* node = nodes()) {
        const Vector& u = node->getDisp();
        const Vector& v = node->getVel();
        for (int d = 0; d < node->getNumberDOF(); ++d) {
            const std::string unit = dof_unit(d, node->getNumberDOF());
            double& du = top.displacement[unit];
            du = std::max(du, std::fabs(u(d)));
            double& dv = top.velocity[unit];
            dv = std::max(dv, std::fabs(v(d)));
        }
    }
    return top;
}

double largest_of(const std::map<std::string, double>& values, const std::string& unit)
{
    const auto at = values.find(unit);
    return at == values.end() ? 0.0 : at->second;
}

// A start is told of where it lies more than a millionth of the DOF's
// displacements (the larger of the two values and the scale of the model's
// and the record's own) from where the DOF stands: a record typed to the six
// digits a printed value shows (5e-7 of itself at most) starts where the
// model stands, and a jump below that moves nothing an engineer reads.
constexpr double kStartTolerance = 1e-6;

bool apart(double a, double b, double scale)
{
    return std::fabs(a - b) > kStartTolerance * std::max({std::fabs(a), std::fabs(b), scale});
}

// The SP constraints of the single point constraint statements judged so
// far (each by the first transient run that meets it).
std::set<int> judgedConstraints;

std::string dofText(const Jump& j)
{
    return std::string("node ") + std::to_string(j.node) + " " + dof_name(j.dof, j.count);
}

std::string unitOf(const Jump& j)
{
    return std::string(" ") + dof_unit(j.dof, j.count);
}

std::string velocityUnitOf(const Jump& j)
{
    return std::string(" ") + dof_unit(j.dof, j.count) + "/s";
}

bool pressure(const Jump& j)
{
    return std::string(dof_unit(j.dof, j.count)) == "Pa";
}

// The velocity of a DOF, or a pore pressure's rate of change.
const char* velocityWord(const Jump& j)
{
    return pressure(j) ? "rate" : "velocity";
}

// A value that the warning gives the user to write, in the fewest digits
// (6 at least) that the run takes for the value itself: written back, it is
// within the tolerance of starts of it on the scale `scale` the run judges it
// by, and the warning is not given again.
struct Written {
    double x;
    double scale;
};

std::ostream& operator<<(std::ostream& out, Written w)
{
    for (int digits = 6; digits < 17; ++digits) {
        std::ostringstream text;
        text << std::setprecision(digits) << w.x;
        if (!apart(std::strtod(text.str().c_str(), nullptr), w.x, w.scale))
            return out << text.str();
    }
    write_exact(out, w.x);
    return out;
}

// The records of an imposed motion of the DOF's kind.
const char* recordOf(const Jump& j, bool velocity)
{
    const std::string unit = dof_unit(j.dof, j.count);
    if (unit == "Pa")
        return velocity ? "a record of its rate" : "a pressure record";
    if (unit == "rad")
        return velocity ? "a record of its angular velocity" : "a rotation record";
    return velocity ? "a velocity record" : "a displacement record";
}

// How the imposed motion statement reads the records of a DOF that is no
// displacement: its scale units are a length and a velocity whatever the
// DOF, so that 1*m and 1*m/s read a rotation's in rad and rad/s, a pore
// pressure's in Pa and Pa/s.
std::string how_records_are_read(const Jump& j)
{
    const std::string unit = dof_unit(j.dof, j.count);
    if (unit == "m")
        return "";
    return std::string(" The statement reads ") + (unit == "Pa" ? "a pore pressure's" : "a rotation's") +
           " records from its displacement and velocity files, in " + unit + " and " + unit +
           "/s with displacement_scale_unit = 1*m and velocity_scale_unit = 1*m/s (its scale units are a length "
           "and a velocity whatever the DOF).";
}

// "node 4 ux by 0.002 m (imposed motion No 5)", for the DOFs after the first.
std::string others_of(const std::vector<Jump>& jumps, bool motions)
{
    std::ostringstream text;
    const std::size_t shown = std::min<std::size_t>(jumps.size(), 9);
    for (std::size_t i = 1; i < shown; ++i) {
        const Jump& j = jumps[i];
        text << (i > 1 ? "; " : "") << dofText(j);
        if (j.displacementJumps)
            text << " by " << j.value - j.stands << unitOf(j);
        if (j.velocityJumps)
            text << (j.displacementJumps ? "," : "") << " its " << velocityWord(j) << " by " << j.valueVel - j.standsVel
                 << velocityUnitOf(j);
        if (motions)
            text << " (imposed motion No " << j.pattern << ")";
    }
    if (jumps.size() > shown)
        text << "; and " << jumps.size() - shown << " more";
    return text.str();
}

// Where a transient run's result file shows a DOF put at its value before
// the run's first step: the stage's first column, which the stage's first
// run writes before it steps, or the column of this run's first step.
const char* column_that_shows_it()
{
    return theResults.write_initial_conditions ? " in no time (the stage's first column shows it there already)"
                                               : " in no time (the column of this run's first step shows it there "
                                                 "already)";
}

void tell_of_motions(const std::vector<Jump>& jumps, bool transient, double start)
{
    if (jumps.empty())
        return;
    const Jump& j = jumps.front();
    const char* velocity = velocityWord(j);
    std::cerr << "WARNING: imposed motion No " << j.pattern << " gives " << dofText(j) << " ";
    if (j.displacementJumps)
        std::cerr << j.value << unitOf(j);
    if (j.velocityJumps)
        std::cerr << (j.displacementJumps ? " and " : "") << "the " << velocity << " " << j.valueVel
                  << velocityUnitOf(j);
    std::cerr << " at t = " << start << " s, where this " << (transient ? "transient" : "static")
              << " run starts; " << (pressure(j) ? "the pressure there " : "the node ");
    if (j.displacementJumps)
        std::cerr << (pressure(j) ? "is " : "stands at ") << j.stands << unitOf(j);
    if (j.velocityJumps)
        std::cerr << (j.displacementJumps ? " and " : "") << (pressure(j) ? "changes at " : "moves at ") << j.standsVel
                  << velocityUnitOf(j);
    if (transient) {
        std::cerr << ": the run puts the DOF there before its first step, ";
        if (j.displacementJumps)
            std::cerr << "a jump of " << j.value - j.stands << unitOf(j);
        if (j.velocityJumps)
            std::cerr << (j.displacementJumps ? " and " : "") << "a change of its " << velocity << " by "
                      << j.valueVel - j.standsVel << velocityUnitOf(j);
        std::cerr << column_that_shows_it();
    }
    else
        std::cerr << ": the run's first step moves the DOF by that jump, " << j.value - j.stands << unitOf(j)
                  << ", on top of what the record moves it (a static run gives the DOF the record's value at each "
                     "load factor)";
    if (jumps.size() > 1)
        std::cerr << "; so do " << jumps.size() - 1 << " more " << (jumps.size() == 2 ? "DOF" : "DOFs") << " ("
                  << others_of(jumps, true) << ")";
    std::cerr << ". An imposed motion gives the DOF its whole " << (pressure(j) ? "value" : "displacement")
              << " from where its node was made, not one counted from where the stage starts. To start where the "
                 "model stands, give ";
    if (j.displacementJumps)
        std::cerr << recordOf(j, false) << " that starts at " << Written{j.stands, j.scale} << unitOf(j)
                  << " (its values shifted by " << Written{j.stands - j.value, j.scale} << unitOf(j)
                  << ", or a first stretch that takes the DOF from there to where the record goes)";
    if (j.velocityJumps)
        std::cerr << (j.displacementJumps ? " and " : "") << recordOf(j, true) << " that starts at "
                  << Written{j.standsVel, j.velocityScale} << velocityUnitOf(j);
    std::cerr << "." << how_records_are_read(j) << std::endl;
}

void tell_of_constraints(const std::vector<Jump>& jumps)
{
    if (jumps.empty())
        return;
    const Jump& j = jumps.front();
    std::cerr << "WARNING: the single point constraint of " << dofText(j) << " holds it at " << j.value << unitOf(j)
              << ", where " << (pressure(j) ? "the pressure there is " : "the node stands at ") << j.stands
              << unitOf(j) << ": this transient run puts the DOF there before its first step, a jump of "
              << j.value - j.stands << unitOf(j) << column_that_shows_it();
    if (jumps.size() > 1)
        std::cerr << "; so do " << jumps.size() - 1 << " more " << (jumps.size() == 2 ? "DOF" : "DOFs") << " ("
                  << others_of(jumps, false) << ")";
    // As the statement writes it: a rotation a plain number.
    const std::string unit = dof_unit(j.dof, j.count);
    const std::string written = unit == "rad" ? "" : "*" + unit;
    std::cerr << ". To hold the DOF where it stands, give the constraint that value instead (constraint value of "
              << Written{j.stands, j.scale} << written << ";), or fix the DOF in its place; to take it to " << j.value
              << unitOf(j) << " over time, give it an imposed motion from " << Written{j.stands, j.scale} << unitOf(j)
              << " instead; a static run moves it to the value in its first step." << std::endl;
}

} // namespace

namespace {

// The nodes told of a support that stops them, at the state the runs left
// (first_told_of_stopped_node).
struct StoppedNodesTold {
    int atRuns = -1;
    std::set<int> nodes;
};
StoppedNodesTold stoppedTold;

} // namespace

void note_motion_starts_model_cleared()
{
    judgedConstraints.clear();
    stoppedTold = StoppedNodesTold{};
    ++velocitiesGiven;
}

bool first_told_of_stopped_node(int node)
{
    if (stoppedTold.atRuns != stage_runs_started())
        stoppedTold = StoppedNodesTold{stage_runs_started(), {}};
    return stoppedTold.nodes.insert(node).second;
}

RestScales rest_scales(const std::string& unit, double step, double displacement)
{
    const Largest& top = largest_of_model();
    const double last = last_transient_step();
    const double over = last > 0.0 ? last : step;
    RestScales scales;
    scales.displacement = std::max(largest_of(top.displacement, unit), displacement);
    scales.velocity = largest_of(top.velocity, unit);
    if (over > 0.0)
        scales.velocity = std::max(scales.velocity, scales.displacement / over);
    return scales;
}

bool moves_beyond_round_off(double v, const std::string& unit)
{
    return std::fabs(v) > round_off::relative * rest_scales(unit).velocity;
}

bool model_moves(double step)
{
    for (const auto& [unit, velocity] : largest_of_model().velocity)
        if (velocity > round_off::relative * rest_scales(unit, step).velocity)
            return true;
    return false;
}

void note_velocities_given()
{
    ++velocitiesGiven;
}

void warn_of_motions_away_from_where_the_model_stands(bool transient, double step)
{
    const double start = theDomain.getCurrentTime();
    std::vector<Jump> motions, constraints;
    LoadPatternIter& patterns = theDomain.getLoadPatterns();
    while (LoadPattern* pattern = patterns()) {
        if (pattern->isLoadConstant() || dynamic_cast<MultiSupportPattern*>(pattern) == nullptr ||
            !commands_detail::first_in_stage("motion start " + std::to_string(pattern->getTag())))
            continue;
        SP_ConstraintIter& own = pattern->getSPs();
        while (SP_Constraint* sp = own()) {
            auto* imposed = dynamic_cast<ImposedMotionSP*>(sp);
            if (imposed == nullptr || imposed->isHeldMotion())
                continue;
            GroundMotion* motion = pattern->getMotion(imposed->getGroundMotionId());
            Node* node = theDomain.getNode(sp->getNodeTag());
            const int d = sp->getDOF_Number();
            if (motion == nullptr || node == nullptr || d < 0 || d >= node->getNumberDOF())
                continue;
            const Vector& at = motion->getDispVelAccel(start);
            Jump j{node->getTag(), d, node->getNumberDOF(), pattern->getTag(), node->getDisp()(d), at(0)};
            j.valueVel = at(1);
            j.standsVel = node->getVel()(d);
            // The record's own displacements and velocities join the
            // model's as the scales of round-off: a DOF that the record
            // takes to its peak moves by that much, at its velocities.
            const RestScales rest = rest_scales(dof_unit(d, node->getNumberDOF()), step, motion->getPeakDisp());
            j.scale = rest.displacement;
            j.velocityScale = std::max(rest.velocity, motion->getPeakVel());
            j.displacementJumps = apart(j.value, j.stands, j.scale);
            j.velocityJumps = transient && apart(j.valueVel, j.standsVel, j.velocityScale);
            if (j.displacementJumps || j.velocityJumps)
                motions.push_back(j);
        }
    }
    if (transient) {
        SP_ConstraintIter& sps = theDomain.getSPs();
        while (SP_Constraint* sp = sps()) {
            if (sp->getClassTag() != SP_Constraint::classTag || !sp->movesItsDOF() ||
                constraint_told_by_load_case(sp->getTag()) || !judgedConstraints.insert(sp->getTag()).second)
                continue;
            Node* node = theDomain.getNode(sp->getNodeTag());
            const int d = sp->getDOF_Number();
            if (node == nullptr || d < 0 || d >= node->getNumberDOF())
                continue;
            Jump j{node->getTag(), d, node->getNumberDOF(), 0, node->getDisp()(d), sp->getValue()};
            j.scale = rest_scales(dof_unit(d, node->getNumberDOF())).displacement;
            j.displacementJumps = apart(j.value, j.stands, j.scale);
            if (j.displacementJumps)
                constraints.push_back(j);
        }
    }
    tell_of_motions(motions, transient, start);
    tell_of_constraints(constraints);
}

namespace {

// A record of (time, value) pairs that begins after the run's start: what
// made it, where its first sample is and what it gives there; `at.stands`
// is where the DOF stands at the run's start.
void tell_of_late_motion(int tag, const Jump& at, double first, double start, bool transient)
{
    const char* value = pressure(at) ? "pressure" : "displacement";
    std::cerr << "WARNING: the records of imposed motion No " << tag << " begin at t = " << first << " s, the "
              << value << " at " << at.value << unitOf(at)
              << ": a record of (time, value) pairs reads 0 before its first time, so from this run's start (t = "
              << start << " s) to t = " << first << " s the motion holds " << dofText(at) << " at 0" << unitOf(at)
              << ", at rest, and at t = " << first << " s it moves the DOF to " << at.value << unitOf(at)
              << " within one step. To take the DOF there gradually from where it stands, begin each of the three "
                 "files with a pair at t = "
              << start << " s: the displacement file's at " << Written{at.stands, at.scale} << unitOf(at)
              << (at.stands == 0.0 ? "" : " (where the DOF stands)")
              << ", the velocity's and the acceleration's at 0. To hold the record's first value from the start, "
                 "begin them with a pair at t = "
              << start << " s at " << Written{at.value, at.scale} << unitOf(at) << " (the velocity and the acceleration 0)";
    if (apart(at.value, at.stands, at.scale))
        std::cerr << ", which moves the DOF there from where it stands, "
                  << (transient ? "before this transient run's first step, in no time" : "in this static run's first step")
                  << " (a jump of " << at.value - at.stands << unitOf(at) << ")";
    std::cerr << "." << std::endl;
}

void tell_of_late_load(int tag, int node, const char* unit, double first, double factor, double size,
                       double start)
{
    std::cerr << "WARNING: the record of load No " << tag << " on node " << node << " begins at t = " << first
              << " s at the factor " << factor << " (the load " << factor * size << unit
              << " there): a record of (time, value) pairs reads 0 before its first time, so from this run's "
                 "start (t = "
              << start << " s) to t = " << first << " s the load is 0, and at t = " << first
              << " s it comes on whole within one step. To have it act from the start, begin the file with a pair "
                 "at t = "
              << start << " s (\"" << start << " " << Written{factor, 0.0} << "\" to hold that factor from the start, \"" << start
              << " 0\" to ramp it up)." << std::endl;
}

// Whether a record's values at its samples from `first` up to `start` (at
// steps of `step`) differ from its value at `start`, beyond round-off of
// the largest.
bool varies_before(const std::function<double(double)>& at, double first, double start, double step)
{
    if (!(step > 0.0))
        return true;
    const double atStart = at(start);
    std::vector<double> values;
    const double count = std::min((start - first) / step, 1e6);
    for (double i = 0.0; i <= count; i += 1.0) {
        const double t = first + i * step;
        if (!(t < start))
            break;
        values.push_back(at(t));
    }
    double peak = std::fabs(atStart);
    for (const double v : values)
        peak = std::max(peak, std::fabs(v));
    return std::ranges::any_of(values, [&](double v) { return std::fabs(v - atStart) > round_off::relative * peak; });
}

} // namespace

void warn_of_records_that_start_off_the_run(double start, bool transient)
{
    // Records of pairs whose first time comes after the run's start at a
    // value other than 0.
    LoadPatternIter& patterns = theDomain.getLoadPatterns();
    while (LoadPattern* pattern = patterns()) {
        if (pattern->isLoadConstant())
            continue;
        const std::string key = "record begins late " + std::to_string(pattern->getTag());
        if (auto* imposed = dynamic_cast<MultiSupportPattern*>(pattern)) {
            GroundMotion* motion = imposed->getMotion(pattern->getTag());
            if (motion == nullptr || motion->recordAtEqualSteps())
                continue;
            const double first = motion->getRecordStart();
            if (!round_off::beyond(first, start))
                continue;
            const double value = motion->getDispVelAccel(first)(0);
            if (!(std::fabs(value) > round_off::relative * motion->getPeakDisp()))
                continue;
            SP_ConstraintIter& own = pattern->getSPs();
            while (SP_Constraint* sp = own()) {
                Node* node = theDomain.getNode(sp->getNodeTag());
                if (dynamic_cast<ImposedMotionSP*>(sp) == nullptr || node == nullptr ||
                    !commands_detail::first_in_stage(key))
                    continue;
                const int d = sp->getDOF_Number();
                const double stands = d >= 0 && d < node->getNumberDOF() ? node->getDisp()(d) : 0.0;
                Jump at{node->getTag(), d, node->getNumberDOF(), pattern->getTag(), stands, value};
                at.scale = rest_scales(dof_unit(d, node->getNumberDOF()), 0.0, motion->getPeakDisp()).displacement;
                tell_of_late_motion(pattern->getTag(), at, first, start, transient);
            }
        } else if (auto* pairs = dynamic_cast<PathTimeSeries_Force_TimeHistory*>(pattern)) {
            const double first = pairs->getRecordStart();
            const double factor = pairs->getFirstFactor();
            if (!round_off::beyond(first, start) || factor == 0.0 || !commands_detail::first_in_stage(key))
                continue;
            // A moment on the rotations of a six-DOF node, a force elsewhere.
            const Node* node = theDomain.getNode(pairs->getNodeTag());
            const bool moment = node != nullptr && node->getNumberDOF() == 6 && pairs->getDofNumber() >= 4;  // 1-based
            tell_of_late_load(pattern->getTag(), pairs->getNodeTag(), moment ? " N*m" : " N", first, factor,
                              pairs->getSize(), start);
        }
    }

    // Records added after the stage's runs moved its clock on: read from
    // there.
    const double stageStart = theDomain.getStageStartTime();
    if (!round_off::beyond(start, stageStart))
        return;
    std::vector<int> tags;
    std::vector<std::string> kinds;
    for_each_stage_record([&](LoadPattern& pattern, const RecordRead& record) {
        const int tag = pattern.getTag();
        if (applied_by_earlier_run_of_stage(tag))
            return;
        // What the record gives at a time (the displacement of an imposed
        // motion, the ground's acceleration, the force), where it is known.
        double first = 0.0;
        std::function<double(double)> at;
        if (auto* imposed = dynamic_cast<MultiSupportPattern*>(&pattern)) {
            if (GroundMotion* motion = imposed->getMotion(tag)) {
                first = motion->getRecordStart();
                at = [motion](double t) { return motion->getDispVelAccel(t)(0); };
            }
        } else if (auto* uniform = dynamic_cast<UniformExcitation*>(&pattern)) {
            if (GroundMotion* motion = uniform->getGroundMotion())
                at = [motion](double t) { return motion->getAccel(t); };
        } else if (auto* history = dynamic_cast<PathSeries_Force_TimeHistory*>(&pattern)) {
            first = history->getRecordStart();
            at = [history](double t) { return history->recordForceAt(t); };
        } else if (TimeSeries* series = pattern.getTimeSeries()) {
            first = series->getRecordStart();
            at = [series](double t) { return series->getFactor(t); };
        }
        // A record that gives over the part passed over what it gives at the
        // run's start loses nothing by it.
        if (!round_off::beyond(start, first) || (at && !varies_before(at, first, start, record.step)) ||
            !commands_detail::first_in_stage("record read from the stage's clock " + std::to_string(tag)))
            return;
        tags.push_back(tag);
        kinds.emplace_back(record.kind);
    });
    if (tags.empty())
        return;
    const bool one = tags.size() == 1;
    std::cerr << "WARNING: ";
    for (std::size_t i = 0; i < tags.size(); ++i)
        std::cerr << (i == 0 ? "" : i + 1 == tags.size() ? " and " : ", ") << kinds[i] << " No " << tags[i];
    std::cerr << (one ? " was" : " were") << " added after this stage's runs took its clock to t = " << start
              << " s: a record is read on the stage's clock, so this run reads "
              << (one ? "its record from its value" : "their records from their values") << " at t = " << start
              << " s, and " << (one ? "its part" : "their parts") << " before that time never "
              << (one ? "acts" : "act")
              << ". To apply a record from its beginning, add it after new loading stage (a stage's clock starts "
                 "at 0, every load and motion so far held at what it reached), or give it (time, value) pairs "
                 "whose times start at t = "
              << start << " s." << std::endl;
}
