#pragma once
// What an elastic load case is told of the model it runs on, and what its
// result file keeps for the combination of load cases.
//
// A single point constraint is part of the model, not a load of the stage or
// case that gave it: one of a value, given in an earlier stage or case, holds
// its DOF at that value in a later case too, which then moves the DOF from
// rest to it as a load would. The case's first run warns of each such
// constraint (the model's own, given before the first stage, and the case's
// own are not warned of).
//
// The results of load cases add up to the response to their loads together
// only where each case's response is linear. A case whose elements' stiffness
// leaves the one they had at its start (a material past its elastic range, a
// contact that slid, opened or closed, large rotations) records the first
// such element in its result file (the root attribute Nonlinear_Response),
// which "combine elastic load cases" warns of.

#include <string>

// A new loading stage (elasticLoadCase false) or an elastic load case has
// begun, its model set back to its start where it is a case.
void note_load_case_or_stage_started(bool elasticLoadCase);

// Before a static or transient run of the model: in an elastic load case,
// the warning of the constraints of earlier stages and cases (once a case),
// and the watch of its elements' stiffness from the case's start.
void check_load_case_at_run_start();

// Whether the constraint (its tag) is one of those the elastic load case
// running now warns of at its first run: given in an earlier stage or case.
bool constraint_told_by_load_case(int tag);

// The model was cleared or replaced by one read from a restart file: its
// constraints are those of a model not yet run.
void note_load_case_model_cleared();

// The first element of a result file of an elastic load case whose
// stiffness left its start, as that file's attribute Nonlinear_Response
// says; empty when the file has none (a case that stayed linear, or a file
// of an earlier build) or does not open.
std::string nonlinear_response_of_result_file(const std::string& file);
