#pragma once
// Where the motions and values that a run gives its DOFs start, against where
// the model stands (motion_starts.cpp). Each is told once, by the first run
// that meets it, before its first step.
//
// An imposed motion gives its DOF the whole displacement of its record, and a
// single point constraint the whole value it names, not an increment counted
// from where the stage starts. On a DOF that stands elsewhere (moved by an
// earlier stage, or a record that starts away from 0) a static run moves the
// DOF there in its first step; a transient run puts it there before its first
// step, in no time (the stage's first column shows it there already), and an
// imposed motion's velocity with it.
//
// A record of (time, value) pairs reads 0 before its first time, and every
// record is read on the stage's clock: one that begins after the run's start
// at a value other than 0 jumps to it within one step, and one added after
// the stage's runs moved its clock on is read from the value it has there,
// its part before never acting.

// Before a static or transient run's first step, after its refusals: a
// warning, once for each imposed motion (by stage) and each single point
// constraint, where the value it gives its DOF at the run's start is not
// where the DOF stands: naming the DOFs, the jump and the record or value
// that starts there. A single point constraint is told of before a transient
// run alone (a static run moving a DOF to its value in its first step is
// what the statement is for); those of an elastic load case given before the
// case are told of by the case (load_case_checks.h).
void warn_of_motions_away_from_where_the_model_stands(bool transient);
// The model was cleared: its single point constraints are those of a model
// not yet run (their tags are given anew).
void note_motion_starts_model_cleared();

// Before a static or transient run from `start`, before the run's loads are
// noted as applied (stage_start.h, note_loads_of_run): warnings, once a
// stage for each record, where a record of (time, value) pairs that the
// stage reads begins after `start` at a value other than 0 (it reads 0
// before its first time), and where a record added after the stage's runs
// took its clock past 0 (or past the run's restart_time) is read from there,
// its part before `start` never acting.
void warn_of_records_that_start_off_the_run(double start);
