#pragma once

#include <string>
// Where the motions and values that a run gives its DOFs start, against where
// the model stands (motion_starts.cpp). Each is told once, by the first run
// that meets it, before its first step.
//
// An imposed motion gives its DOF the whole displacement of its record, and a
// single point constraint the whole value it names, not an increment counted
// from where the stage starts. On a DOF that stands elsewhere (moved by an
// earlier stage, or a record that starts away from 0) a static run moves the
// DOF there in its first step; a transient run puts it there before its first
// step, in no time (the stage's first column shows it there already, or,
// for a later run of the stage, the column of its first step), and an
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
// `step` is a transient run's time step (0 for a static run).
void warn_of_motions_away_from_where_the_model_stands(bool transient, double step);
// The model was cleared: its single point constraints are those of a model
// not yet run (their tags are given anew), and its nodes have been told of
// nothing.
void note_motion_starts_model_cleared();
// Whether the warning of a support that stops a moving node is the first of
// that node at the state the runs left (once a node until the next run or
// the model is cleared).
bool first_told_of_stopped_node(int node);

// Before a static or transient run from `start`, before the run's loads are
// noted as applied (stage_start.h, note_loads_of_run): warnings, once a
// stage for each record, where a record of (time, value) pairs that the
// stage reads begins after `start` at a value other than 0 (it reads 0
// before its first time), and where a record added after the stage's runs
// took its clock past 0 (or past the run's restart_time) is read from there,
// its part before `start` never acting.
void warn_of_records_that_start_off_the_run(double start, bool transient);

// Round-off of a model at rest. A run leaves each DOF's displacement and
// velocity with the rounding of its arithmetic, some 1e-16 of the largest of
// their kind; and a transient scheme forms the velocity from the change of
// the displacement over its step (Newmark's gamma / (beta dt) times
// u_n+1 - u_n), so that the rounding of the displacement, divided by the
// step, enters every velocity: a model held at rest through a transient
// stage moves at some 1e-15 m/s where it stands 10 mm from its place, and
// its largest velocity is that round-off too. The scales of a DOF's kind
// (its unit: "m", "rad", "Pa") are the largest displacement of the model
// (or `displacement`, a record's peak, where larger), and the largest
// velocity or that displacement over the step of the transient run that
// left the velocities (or `step`, where none ran since the model was built,
// set back or restored; the largest velocity alone where neither is known).
// A value is told from another, or from rest, beyond 1e-9 of its scale: a
// velocity is a motion where it moves its DOF within a step by more than
// 1e-9 of the model's displacements (at 10 mm and steps of 1 ms, above
// 1e-8 m/s), some million times the round-off of its rest.
struct RestScales {
    double displacement = 0.0;
    double velocity = 0.0;
};
RestScales rest_scales(const std::string& unit, double step = 0.0, double displacement = 0.0);
// Whether the velocity v of a DOF of the kind `unit` is a motion, beyond the
// round-off of the model's rest (rest_scales).
bool moves_beyond_round_off(double v, const std::string& unit);
// Whether the model moves: a node's velocity beyond the round-off of the
// model's rest (rest_scales, `step` the time step of the run about to
// start), as one a restart file left in motion does; a model built, or
// left by static runs or held still, is at rest.
bool model_moves(double step);
// A statement gave nodes velocities (a uniform acceleration's initial
// velocity): the model's largest are measured anew.
void note_velocities_given();
