#pragma once
// What an analysis stage is told when it starts: the statements of the
// script that failed before it (said, and recorded in the stage's result
// file), and, before a transient run, what of the model the run would treat
// otherwise than its script seems to mean: masses of nodes left undamped
// beside damped elements, and loads that keep growing with time. Each
// warning comes once a stage, at its first run; the failed statements again
// at a later run of the stage after more statements failed.

// A new loading stage (or elastic load case) has begun.
void note_stage_started();

// Before every analysis run (static, transient, eigen).
void check_at_run_start();

// Before a transient run from time start to time end.
void check_at_transient_run_start(double start, double end);
