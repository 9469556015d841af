#pragma once
// What an analysis stage is told when it starts: the statements of the
// script that failed before it (said, and recorded in the stage's result
// file), and, before a transient run, what of the model the run would treat
// otherwise than its script seems to mean: masses of nodes left undamped
// beside damped elements, and loads that keep growing with time; and, once
// its driver is made, an initial state that the loads acting before it do
// not hold in balance. Each warning comes once a stage, at its first run;
// the failed statements again at a later run of the stage after more
// statements failed. At the end of its runs, fluid in tension.

#include <string>
#include <utility>
#include <vector>

#include "restart/RestartTrailer.h"

class StaticIntegrator;

class DirectIntegrationAnalysis;

// "2, 3 and 7", or the first eight and how many there are in all: the tags of
// a warning's list.
std::string listed_tags(const std::vector<int>& tags);

// A new loading stage (or elastic load case) has begun.
void note_stage_started();

// Before every analysis run (static, transient, eigen, material-point test):
// the statements of the script that failed before it, told once for each
// count; `run` names the run in the warning ("this stage" when null).
// writesSteps: the run writes output steps to the stage's file (an eigen
// analysis and an inverse motion write none: what is told of the file's
// columns waits for the next run that does).
void check_at_run_start(const char* run = nullptr, bool writesSteps = true);
// How many analysis runs of a stage have started in this process (each
// counted at its start, as it tells its result file of the failed
// statements).
int stage_runs_started();
// The time step of the last transient run (its first, for a run of variable
// steps), whose velocities the model may still carry; 0 where none ran since
// the model was built, set back or read from a restart file.
double last_transient_step();
// A run that its statement's want of memory ended, in the statement that
// has just been counted as failed: the stage's result file records that
// statement among the failed ones (Failed_Statements, First_Failed_Statement)
// and, closing, says that the run ended at a failed step, its steps being
// those before it.
void note_run_refused_for_memory();

// Before a static or transient run's first step: the pressures of the fluid
// bricks are watched at every committed step of the run (until the stage
// has been warned of tension).
void watch_fluid_tension();

// After every analysis run: once a stage, a warning when the pressures of
// fluid bricks are below zero at its end (water in tension, which the brick
// does not carry), naming the largest tension and its node, or fell below
// zero during the run, naming the first time and the lowest pressure, its
// node and time.
void check_at_run_end();

// Before a transient run from time start to time end (a variable-step run
// too ends there, its last step cut to land on it). The loads that
// grow with the time are told of at every run that applies them first in
// the stage (a load added between two runs of a stage at the later one).
void check_at_transient_run_start(double start, double end);
// Before an eigen run: refused (true, after a message naming the statement
// that loads the first such face) where fluid bricks have faces that move
// with solid elements and carry no solid fluid interface load: without it
// the water adds no mass to the structure's modes. Faces moved by imposed
// motions are held in an eigen run and need nothing.
bool refused_eigen_for_unloaded_fluid_faces(const char* command);
// As a static or transient run starts, once its checks were made: the loads
// it applies, which the stage's later runs find as applied before them.
void note_loads_of_run();
// Whether an earlier run of this stage applied the load (pattern tag): a
// load added after the stage's runs began is one that no run applied yet.
bool applied_by_earlier_run_of_stage(int tag);

// Before every transient run, its driver made, the run's first step `step`
// long: the run starts from its equation of motion, M a0 = F(t0) - C v0 -
// R(u0), in the form that step can follow
// (DirectIntegrationAnalysis::startFromEquilibrium). Where it goes on from
// where a transient run stopped (an earlier run of the same stage, the state
// of a transient run of an earlier stage, or of a restart file that one
// saved), a0 is the accelerations that run ended with changed by what
// changed in the equation of motion since (loads added or removed, a ground
// motion, parts, masses or damping added), and the run takes up the
// scheme's own history (TR-BDF2's), so that where nothing changed the two
// runs go on as one.
// Where no analysis run has moved the model since it was built or cleared,
// a warning first when its state is out of balance with the loads held from
// earlier stages (none where no stage came before): preset stresses or
// displacements that no static stage has brought to rest. What the stage's
// own loads change at its start goes into a0 and is not warned.
void start_transient_run(DirectIntegrationAnalysis& driver, double step);

// Before every transient run, after start_transient_run: where the
// integrator is stable only below a time step (Newmark's rule with beta
// below gamma / 2), a warning, once a stage, when `step` (the run's largest)
// passes it, with the limit 1 / (w_max sqrt(gamma / 2 - beta)) for the
// model's highest frequency w_max, estimated when the stage's first such run
// starts.
void check_stable_step(DirectIntegrationAnalysis& driver, double step);

// Before a static run of the stage's clock from `start` to `end`: once a
// stage, where the run before it in the stage was a transient run, a warning
// that its load factor goes on from the time that run ended, naming the
// stage's loads whose factor follows it and the factor they reach.
void warn_of_static_run_after_transient(double start, double end);

// What holds the loads of a stage after it: the next stage, an elastic load
// case (which removes them), or a restart file saved now (whose model, read
// back, goes on in a stage of its own with every load held).
enum class LoadsHeldBy { nextStage, loadCase, restartFile };
// At the start of stage `next` (an elastic load case), before the loads of
// stage `stage` are held (or removed), or when the model is saved to the
// restart file `next`: a warning naming the loads of that stage that no
// analysis run applied (added after its last run, or in a stage whose only
// runs were refused or eigen analyses), which are held at the factor 0 from
// then on (removed by a load case), and the statement order that gives them
// their effect. For a restart file, once a stage.
void warn_of_loads_no_run_applied(const std::string& stage, const std::string& next, LoadsHeldBy by);

// An analysis run (static or transient) has moved the model: its state is
// the one the run left, in balance with the loads of its last step.
void note_model_moved_by_run();
// Before a static run: an arc-length or displacement-control run takes up
// the way the path-control run that left the model's state went (an earlier
// run of the stage, the stage before, the run a restart file saved; of
// either control), so that arc length goes on as the run straight through
// would; none where another kind of run came between.
void start_static_run(StaticIntegrator* integrator);
// After a static run: the model moved, and an arc-length or
// displacement-control run keeps the way it went at its last step, by node,
// for the next run and a restart file.
void note_static_run_ended(StaticIntegrator* integrator);
// The same after a transient run of `driver`, which also keeps what the run
// leaves for a later run to go on from it (start_transient_run).
void note_transient_run_ended(DirectIntegrationAnalysis& driver);
// What a run leaves for the next (the state it ended with, the forces and
// scheme history beyond it) goes when the model is set back to its start (an
// elastic load case) or cleared (the wipe), whose next state is built anew,
// and is replaced by what a restart file holds when one is read (its state
// is one a run left; `runDefect`, when the file keeps it, what the transient
// run that saved it left of its equation of motion, by node tag). A model
// set back to its start, cleared or read from a restart file also has the
// result flag set back to 0: a failed or refused run of the model before (or
// of the load case before) holds no stage or case of the new one back. A
// run refused before its first step changes nothing of the record.
void note_model_set_back();
void note_model_cleared();
void note_state_restored(const std::vector<std::pair<int, std::vector<double>>>* runDefect = nullptr,
                         const restart_trailer::SchemeHistory* history = nullptr);
// What the transient run that left the model's state left of its equation
// of motion, by node tag in tag order, for a restart file to keep; false
// when that is not known (no transient run left the state, or it ran in the
// stochastic mode).
bool transient_run_end_defect(std::vector<std::pair<int, std::vector<double>>>& rows);
// The history the scheme of the run that left the model's state kept of its
// steps (TR-BDF2's last steps; a path control's last step and reference
// load), by node in tag order, for a restart file that saves the state;
// false when it keeps none.
bool run_end_history(restart_trailer::SchemeHistory& history);
