#pragma once
// A model read from a restart file goes on in a stage of its own. What the
// file held (its time, its kind of analysis, the ground motions of the stage
// that saved it) is kept from the restart to the first run after it, which
// is told what it lacks to continue the saved run: a run before a stage has
// begun is refused, and a transient run that starts at another time than the
// saved one, or without a ground motion the saving stage had, is warned.
#include <optional>
#include <string>
#include <vector>

// After a model was read from `file`, whose saving stage had the load
// patterns `stagePatterns` (not known for older files: then every ground
// motion of the model counts as the saving stage's).
void note_model_restored(const std::string& file, const std::optional<std::vector<int>>& stagePatterns);
// The model was cleared: nothing is continued.
void forget_restored_model();
// The model was set back to its start (an elastic load case): no run of it
// continues the saved one, though its model is still the file's.
void forget_restored_run();
// The restart file the model was last read from (empty when it was not read
// from one since it was last cleared), for the messages of what such a file
// does not carry.
const std::string& restart_file_of_model();
// A stage has begun.
void note_stage_begun_after_restart();

// True, after a message that says what a run of the restored model needs,
// when the model was restored and no stage has begun since.
bool refused_run_before_stage_after_restart(const char* command);
// A load, motion or loading removed (by its number) after the model was
// read from a restart file: the first run is not warned that it is missing.
void note_load_removed_after_restart(int tag);
// Before the first run after a restart: a transient run of `nsteps` of
// `time_step` from the current time is warned of what differs from the saved
// run (its start time; the saving stage's ground motions, domain reduction
// method loadings and loads that grew with the time, when the stage does not
// add them again); any run ends the watch. A run of the variable-step
// driver, which takes no start time, is told how to start at the saved one.
// A held load of the saving stage that no load of this stage goes on from
// stops growing: each such held copy is named, once (also where other copies
// alike go on in loads added again).
enum class ContinuedRun { fixedStep, variableStep, stochastic };
void check_continuation_of_restored_run(bool transient, double time_step, int nsteps,
                                        ContinuedRun run = ContinuedRun::fixedStep);
// Before a run of a stage that began later than 0 (a run given its start
// time, restart_time): each load of the stage not yet decided is taken to go
// on from a held load (of an earlier stage, or of the restart file the model
// was read from) where it loads what that load loads (a force on the same
// node and DOF; loads on the same nodes and elements), and then adds the
// growth of its series since the stage's start, as the held load carries its
// value up to there; a held load goes on in one load of the stage, the first
// (by number) that loads what it loads and holds no more than the held
// copies it took already hold (so two loads given alike go on one from each
// held copy), and a copy beyond them is a load of its own, which a warning
// names (the load acts once more); every other load acts by
// its series' value, as in any stage. Where that leaves out a value the load has at the start, the run
// says so, naming both loads: as a note where the held load holds that same
// value (the load added again to go on), else as a warning. In a transient
// run from t = 0, a force of type linear alike one held load is joined to it
// as the load going on in time (see load_checks for weights and pressures).
void choose_growth_of_stage_loads(bool transient);
