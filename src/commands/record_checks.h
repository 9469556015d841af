#pragma once
// Checks of the ground motions when a transient run starts, and of the
// record files that statements read as values at equal time steps.
#include "domain/patterns/NumberFile.h"

#include <functional>
#include <limits>
#include <set>
#include <string>
#include <utility>

class GroundMotion;
class LoadPattern;

// The name of the DOF at a 0-based index: the solid's displacements first,
// then the rotations of six-DOF nodes, or the pore pressure and the fluid's
// displacements of the coupled bricks' nodes (ry and Ux are both DOF 5, rz
// and Uy DOF 6); "DOF n", n from 1, past those.
std::string dof_name(int dof);

// The DOFs (node tag, 0-based DOF) that single-point constraints hold: the
// model's supports and the imposed motions of its patterns, and the DOFs
// that equal-DOF ties join to them.
std::set<std::pair<int, int>> held_dofs();

// Asked by every transient run before its first step. True, after its
// message, when the model's uniform excitations cannot run as given (nothing
// is run then, and the run can be asked for again once mended):
// - one shakes the pore fluid's displacement (Ux, Uy or Uz of the u-p-U
//   bricks) along an axis on which another excitation, along ux, uy or uz,
//   drives the fluid already: the fluid would be shaken twice;
// - one puts no load on any free DOF: its -M r a_g is zero wherever the
//   model may move (node and element masses counted, whole mass rows), so
//   the run would move nothing.
// A warning, once a stage, at its first run: a model that carries no mass at
// all.
bool refused_for_ground_motions(const char* command);

// A record that a pattern of the stage reads at the run's steps: what made
// it ("uniform acceleration", "imposed motion", "load", "DRM load"), the step
// between its samples (the shortest, where they are uneven), whether they
// are at equal steps, the time of its last sample (infinite where unknown)
// and what the pattern gives after it (`afterEnds`: what several such
// patterns give).
struct RecordRead {
    const char* kind = nullptr;
    double step = 0.0;
    bool equalSteps = true;
    double end = std::numeric_limits<double>::infinity();
    const char* afterEnd = "";
    const char* afterEnds = "";
};

// Calls act(pattern, record) for every record that a pattern applied in this
// stage reads (patterns that an earlier stage holds read nothing): the
// ground motions, the path_series and path_time_series loads, the DRM files,
// and a pattern's own series of recorded values.
void for_each_stage_record(const std::function<void(LoadPattern&, const RecordRead&)>& act);

// How the steps of a run advance its time.
enum class RunSteps {
    transient,   // by the time step
    variable,    // by steps that may grow to the maximum time step
    loadFactor,  // a static run: by the load factor increment
};

// A warning, once a run for each record, when the run, from start to end
// (its time, or the load factor of a static run), goes on past the end of a
// record that the stage reads: the pattern then gives what it gives after
// its record (no ground acceleration, no load), seldom what is meant. The
// records of one kind that end at the same time (loads that follow one
// file) are told of in one warning, naming every pattern.
void warn_of_records_that_end_early(double start, double end, RunSteps steps);

// Before a transient run from `start` to `end` (its first step `step`
// long), at the first run of the stage that applies each DRM load: a
// warning where the load's stored times (a wave field's, or its file's
// "Time") and the run's do not meet (the record begins after the run ends),
// where the motion over the run stays below 1e-6 of its peak, or, where they
// meet in part, where steps of the run come before the record begins:
// naming both spans and the times to change. A run wholly past the record's
// end is told of by warn_of_records_that_end_early.
void warn_of_drm_motions_off_the_run(double start, double end, double step);

// A warning, once a stage for each record, when `step` (the run's longest)
// is longer than the step of a record that the stage reads: the record
// values between two steps (how many, for a record at equal steps) are passed
// over, with their peaks; it names the record, both steps and what to take.
// The records of one kind at the same step (loads that follow one file) are
// told of in one warning, naming every pattern.
void warn_of_records_read_at_longer_steps(double step, RunSteps steps);

// True, after a message, when `file`, which the statement `command` reads as
// values at equal steps of time_step, holds a column of times beside its
// values (number_file::holdsTimeColumn): (time, value) pairs, or a time and
// several values a line (time, ax, ay). The statement would take the times
// for values. `reading` names what it would take them for ("one series of
// accelerations"), `instead` what to write instead (the statement forms that
// take their own times, or the values alone). With pairsOnly, only pairs are
// refused (a reader whose lines are series of their own). Files of values
// that are not such columns are not refused, nor is a file that cannot be
// read (the statement's own reader tells why).
bool refused_as_time_value_pairs(const char* command, const std::string& file, double time_step,
                                 const std::string& reading, const std::string& instead, bool pairsOnly = false);
// The same for the numbers of `file` as its reader read them (the values and
// the line of each, number_file::Result), which the statement goes on with.
bool refused_as_time_value_pairs(const char* command, const std::string& file, const number_file::Result& read,
                                 double time_step, const std::string& reading, const std::string& instead,
                                 bool pairsOnly = false);

// Calls act(pattern, motion, kind) for every ground motion that a pattern
// applies in this stage (patterns that an earlier stage holds move nothing),
// kind the statement that made it ("uniform acceleration", "imposed
// motion").
void for_each_stage_ground_motion(const std::function<void(LoadPattern&, GroundMotion&, const char*)>& act);
