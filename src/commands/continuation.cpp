#include "commands/continuation.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <optional>
#include <sstream>
#include <vector>

#include "commands/session.h"
#include "domain/Domain.h"
#include "domain/LoadPattern.h"
#include "domain/SP_Constraint.h"
#include "domain/patterns/EarthquakePattern.h"
#include "domain/patterns/GroundMotion.h"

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

struct Restored {
    std::string file;
    double time = 0.0;
    bool transient = false;
    std::vector<Motion> motions;  // the motions of the stage that saved the model
    bool stageBegun = false;
};

std::optional<Restored> restored;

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

bool close(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)}); }

bool sameMotion(const Motion& a, const Motion& b)
{
    return a.uniform == b.uniform && a.dof == b.dof && (a.uniform || a.node == b.node) &&
           close(a.recordEnd, b.recordEnd) && close(a.peak, b.peak);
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
    r.motions = motionsOf(theDomain, false, stagePatterns);
    restored = std::move(r);
}

void forget_restored_model() { restored.reset(); }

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
                     "time: simulate N steps using transient algorithm time_step = ... restart_time = "
                  << number(r.time) << "*s;";
    } else {
        std::cerr << " Add its loads (those of earlier stages, the file's own included, are held), define the "
                     "algorithm, the solver and the static integrator, then: simulate N steps using static "
                     "algorithm;";
    }
    std::cerr << " Nothing is run." << std::endl;
    return true;
}

void check_continuation_of_restored_run(bool transient, double time_step, int nsteps)
{
    if (!restored || !restored->stageBegun)
        return;
    const Restored r = *restored;
    restored.reset();
    if (!transient || !r.transient)
        return;
    const double start = theDomain.getCurrentTime();
    if (!close(start, r.time))
        std::cerr << "WARNING: this run starts at t = " << number(start) << " s, and the model of \"" << r.file
                  << "\" was saved at t = " << number(r.time)
                  << " s: to go on from the saved state in time (the ground motions read on from there, the loads "
                     "held at the values they reached), start the run at the saved time: simulate "
                  << nsteps << " steps using transient algorithm time_step = " << number(time_step)
                  << "*s restart_time = " << number(r.time) << "*s;" << std::endl;
    const std::vector<Motion> now = motionsOf(theDomain, true);
    for (const Motion& saved : r.motions) {
        const bool given = std::any_of(now.begin(), now.end(), [&](const Motion& m) { return sameMotion(m, saved); });
        if (!given)
            std::cerr << "WARNING: the model of \"" << r.file << "\" was saved in a stage shaken by the ground motion "
                      << described(saved)
                      << ", and this stage has no such motion: the restart file holds the motion, and a held motion "
                         "moves nothing. To go on shaking the model, add it again in this stage, with the same "
                         "record and scale: "
                      << statementFor(saved) << std::endl;
    }
}
