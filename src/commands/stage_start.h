#pragma once
// What an analysis stage is told when it starts: the statements of the
// script that failed before it (said, and recorded in the stage's result
// file), at its first run and again at a later run of the stage after more
// statements failed.

// A new loading stage (or elastic load case) has begun.
void note_stage_started();

// Before every analysis run (static, transient, eigen).
void check_at_run_start();
