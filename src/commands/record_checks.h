#pragma once
// Checks of the ground motions when a transient run starts, and of the
// record files that statements read as values at equal time steps.
#include <functional>
#include <string>

class GroundMotion;
class LoadPattern;

// Asked by every transient run before its first step. True, after its
// message, when the model's uniform excitations cannot run as given (nothing
// is run then, and the run can be asked for again once mended):
// - one shakes the pore fluid's displacement (Ux, Uy or Uz of the u-p-U
//   bricks) along an axis on which another excitation, along ux, uy or uz,
//   drives the fluid already: the fluid would be shaken twice;
// - one puts no load on any free DOF: its -M r a_g is zero wherever the
//   model may move (node and element masses counted, whole mass rows), so
//   the run would move nothing.
// Warnings, once a stage, at its first run: a model that carries no mass at
// all; an analysis step longer than the record step of a ground motion (a
// uniform excitation or an imposed motion read at equal steps), naming both
// steps and how many record values fall between two analysis steps.
bool refused_for_ground_motions(const char* command, double time_step);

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

// Calls act(pattern, motion, kind) for every ground motion that a pattern
// applies in this stage (patterns that an earlier stage holds move nothing),
// kind the statement that made it ("uniform acceleration", "imposed
// motion").
void for_each_stage_ground_motion(const std::function<void(LoadPattern&, GroundMotion&, const char*)>& act);
