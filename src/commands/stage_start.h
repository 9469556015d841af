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

class DirectIntegrationAnalysis;

// "2, 3 and 7", or the first eight and how many there are in all: the tags of
// a warning's list.
std::string listed_tags(const std::vector<int>& tags);

// A new loading stage (or elastic load case) has begun.
void note_stage_started();

// Before every analysis run (static, transient, eigen, material-point test):
// the statements of the script that failed before it, told once for each
// count; `run` names the run in the warning ("this stage" when null).
void check_at_run_start(const char* run = nullptr);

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

// Before a transient run from time start to time end.
void check_at_transient_run_start(double start, double end);

// Before the first transient run of a stage, its driver made, the run's
// first step `step` long: the run starts from its equation of motion, M a0 =
// F(t0) - C v0 - R(u0), in the form that step can follow
// (DirectIntegrationAnalysis::startFromEquilibrium). Where it goes on from
// where a transient run stopped (the state of a transient run, or of a
// restart file that one saved), a0 is the accelerations that run ended with
// changed by what changed in the equation of motion since (the stage's
// loads at its start, what it added), and the run takes up the scheme's own
// history (TR-BDF2's), so that where nothing changed the two runs go on as
// one.
// Where no analysis run has moved the model since it was built or cleared,
// a warning first when its state is out of balance with the loads held from
// earlier stages (none where no stage came before): preset stresses or
// displacements that no static stage has brought to rest. What the stage's
// own loads change at its start goes into a0 and is not warned.
void start_transient_stage(DirectIntegrationAnalysis& driver, double step);

// Before every transient run, after start_transient_stage: where the
// integrator is stable only below a time step (Newmark's rule with beta
// below gamma / 2), a warning, once a stage, when `step` (the run's largest)
// passes it, with the limit 1 / (w_max sqrt(gamma / 2 - beta)) for the
// model's highest frequency w_max, estimated when the stage's first such run
// starts.
void check_stable_step(DirectIntegrationAnalysis& driver, double step);

// An analysis run (static or transient) has moved the model: its state is
// the one the run left, in balance with the loads of its last step.
void note_model_moved_by_run();
// The same after a transient run of `driver`, which also keeps what the run
// leaves for a later stage to go on from it (start_transient_stage).
void note_transient_run_ended(DirectIntegrationAnalysis& driver);
// The model was cleared (its next state is built anew), or restored from a
// restart file (its state is one a run left; `runDefect`, when the file
// keeps it, what the transient run that saved it left of its equation of
// motion, by node tag).
void note_model_cleared();
void note_state_restored(const std::vector<std::pair<int, std::vector<double>>>* runDefect = nullptr);
// What the transient run that left the model's state left of its equation
// of motion, by node tag in tag order, for a restart file to keep; false
// when that is not known (no transient run left the state, or it ran in the
// stochastic mode) or is the round-off of the iterations alone (a scheme
// that balances the plain equation of motion: Newmark's rule, TR-BDF2).
bool transient_run_end_defect(std::vector<std::pair<int, std::vector<double>>>& rows);
