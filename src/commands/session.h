#pragma once
// Process-wide state of the command layer that the parser and start-up share,
// and the session commands that clear or name the model.
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "language/argcheck.h"
#include "language/quantity.h"

class Domain;
class Expression;
class Number;
class ResultOutput;

// The one model container that every command reads or changes.
extern Domain theDomain;
// Its results: the result writer, the output switches, the stage names and
// the eigenvalues that the output, stage and analysis commands use. The
// session owns them beside the model, which they read.
extern ResultOutput theResults;

// Name of the current analysis stage and of the model; both are part of the
// result file name.
extern std::string StageName;
extern std::string ModelName;

// The physical group being built by the parser: its item tags, its kind
// ("node" or "element") and its name.
extern std::vector<int> PhyGrpItems;
extern std::string PhyGrpType;
extern std::string PhyGrpName;

// File name of the timing report (option -p); empty when none was asked for.
extern std::string profiling_results_filename;

// The argument expressions of the command being built and the name and unit
// check of each, in the order of the command function's parameters.
extern std::vector<Expression*> args;
extern Signature signature;

// Roots of the partial trees of the statement being parsed; the only owner of
// those roots until the statement has run.
extern std::deque<Expression*> nodes;

// Argument expressions of the command objects built for the statement being
// parsed. A command object refers to its arguments without owning them, so
// they are kept here and deleted by clear_stack once the statement has run.
extern std::vector<Expression*> command_arguments;

// DOF numbers of the DOF-name list parsed last, last name first.
extern std::vector<Number*> dofchain_holder;

// Prints the model-name message, stores the name and starts a stage of that
// model (with the current stage name) in the model container.
void set_model_name(char* name);

// Clears the model (its result files are closed) and releases the analysis
// pieces and drivers of the stage; returns 0. wipe_model is restart;'s,
// wipe_model_for names another statement that clears the model.
int wipe_model();
int wipe_model_for(const std::string& statement);

// A result file found lost as it was completed (it, or its folder, removed
// or moved while the run wrote it; the writer said so) fails the statement
// that completed it: a stage start, a clearing of the model, a check of the
// model, the end of the run. True where one was.
bool fail_statement_of_lost_results();

// What clearing the model keeps: its sections (with their fibres) and its
// physical groups (with their items), which the model built after it finds
// under their numbers and names. kept_through gives the statement that
// cleared the model where `object` (kept_section, kept_group) was kept
// through it, and nullptr for one the model made since; tell_kept_once is
// true the first time it is asked of a kept object (its statements tell
// the user once that they meet a kept object); forget_kept takes an object
// out (a group removed).
std::string kept_section(int number);
std::string kept_group(const std::string& kind, const std::string& name);
const char* kept_through(const std::string& object);
bool tell_kept_once(const std::string& object);
void forget_kept(const std::string& object);
// Takes the sections and groups the model holds now as kept through
// `statement`, which cleared the model (wipe_model_for does so; a restart
// from a file, which clears the model before it reads, too).
void note_kept_through(const std::string& statement);
// A section that a 4NodeShell_MITC4 or 4NodeShell_NewMITC4 shell made under
// its own number (its statement type, `shell`), which a refusal of a
// section or shell of that number names as that shell's; empty for any
// other section.
void note_shell_section(int number, const std::string& shell);
std::string shell_of_section(int number);

// The model's end when the run ends and the process with it (an exit word,
// the end of the input): the result files are completed and everything else
// that clearing the model does besides freeing memory is done as in
// wipe_model, but the model's objects and the stage's analysis pieces are not
// deleted one by one; they stay reachable until the system takes the
// process's memory back whole. Only for a process that ends right after.
void end_run_model(const std::string& ending);

// Deletes every node left on `nodes`, last first, then the command
// arguments, and empties both.
void clear_stack();

// One (argument name, unit check) pair of a command's signature.
std::pair<std::string, UnitChecker> this_signature(std::string name, UnitChecker check);

// The number of a DOF name: its place at the node (ux 1, uy 2, uz 3, rx 4,
// ry 5, rz 6; p 4, Ux 5, Uy 6, Uz 7) plus, for the names of the pore fluid
// (p Ux Uy Uz), which share their places with the rotations, fluid_dof_mark;
// 0 for any other text. The commands take it through dof_place and check
// dof_number_name against the names of the node's DOFs, so that a name the
// node lacks (p on a beam's node, rx on a u-p node) is refused, not taken as
// the DOF in its place.
constexpr int fluid_dof_mark = 100;
int dof2number(const std::string& dof);
// The place (1-based) of a DOF number of dof2number.
inline int dof_place(int number) { return number % fluid_dof_mark; }
// The name a DOF number of dof2number stands for, or null.
const char* dof_number_name(int number);
// The unit check of a value given for that DOF: a length for displacements,
// none for rotations, a pressure for p; null for any other text.
UnitChecker dof2signature(const std::string& dof);
