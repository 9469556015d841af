#pragma once
// Helpers of the model and analysis command rules: arguments that a rule
// builds from the text of a token, the group statements that keep their own
// group, and the rules that choose their command function by a token's text.
#include <string>

#include "commands/analysis.h"
#include "commands/helpers.h"
#include "commands/control.h"
#include "commands/loads.h"
#include "commands/model.h"
#include "commands/seismic.h"
#include "language/grammar/actions.h"

// An argument the rule builds itself (not an expression slot): a unitless
// number, the DOF number of a DOF name, the DOF number of a force name, or
// the text of a string literal (blanks turned into "_" when asked). Each
// consumes the token's text.
Expression* unitless_argument(double value);
Expression* dof_argument(std::string* dof);
// The unit check of a displacement-control increment of the DOF: a plain
// number of radians (or a length, read as radians) for rx, ry and rz, a
// length for the others.
UnitChecker increment_check_of_dof(const std::string& dof);
Expression* force_argument(const std::string& force);
Expression* text_argument(std::string* literal, bool blanks_to_underscores = false);

// The unit check of a value given for a DOF name.
UnitChecker value_check_of_dof(const std::string& dof);

// Rules written in two wordings that bind one command with the same
// arguments; the time step of an imposed motion may be absent (null).
Expression* make_imposed_motion_command(Expression* number, Expression* node, std::string* dof, Expression* time_step,
                                        Expression* displacement_scale, Expression* displacement_file,
                                        Expression* velocity_scale, Expression* velocity_file,
                                        Expression* acceleration_scale, Expression* acceleration_file);
Expression* make_uniform_excitation_command(Expression* number, std::string* dof, Expression* time_step,
                                            Expression* scale_factor, Expression* initial_velocity,
                                            Expression* acceleration_file);
// A one-dimensional wave field (rules in two wordings: a four-column soil
// profile, or with "type Wave1C" a five-column one): the monitoring
// location becomes 0 (within_soil_layer) or 1 (equivalent_rock_outcropping),
// the damping unit 1.0 (absolute) or 0.01 (percent). Takes the eleven
// expression slots off `nodes`.
Expression* make_wave_field_command(bool five_columns, Expression* number, Expression* acceleration_filename,
                                    Expression* unit_of_acceleration, Expression* displacement_filename,
                                    Expression* unit_of_displacement, Expression* add_compensation_time,
                                    Expression* acceleration_depth, std::string* monitoring_location,
                                    Expression* soil_profile_filename, Expression* unit_of_Vs, Expression* unit_rho,
                                    std::string* damping_unit, Expression* unit_thickness);
// An inclined plane wave field, harmonic (`signal` null) or from an input
// signal; SV or P. The two axis words become axis numbers, the damping unit
// 1.0 (absolute) or 0.01 (percent). `wave` holds the expression slots of
// the wave in the written order: magnitude, incident angle, frequency, time
// step and number of steps (harmonic), or acceleration file, its unit,
// displacement file, its unit, incident angle, compensation time and the
// three source coordinates (input signal). Takes the expression slots off
// `nodes`.
struct InclinedProfileSlots
{
    Expression* soil_profile_filename;
    std::string* soil_surface_axis;
    Expression* soil_surface_axis_exp;
    Expression* unit_of_vs_and_vp;
    Expression* unit_rho;
    std::string* damping_unit;
    Expression* unit_thickness;
};
Expression* make_inclined_wave_field_command(bool sv, bool signal, Expression* number, std::string* rotation_axis,
                                             Expression* rotation_angle, std::initializer_list<Expression*> wave,
                                             const InclinedProfileSlots& profile);
// The DRM input pattern; without a scale factor (null) the factor is 1.
Expression* make_drm_command(Expression* number, Expression* file, Expression* scale_factor);

// A DRM command from one to three wave fields: for each wave field, in the
// written order, its number expression and its direction word (a DOF name,
// turned into its DOF number), then the soil surface normal (an axis word,
// turned into its axis number), its location and the file. With a pattern
// number (null for the file commands) the load commands, of which three
// fields with a scale factor make the scaled one; without one the motion
// file commands, or with `forces` the force file commands. Takes the
// expression slots off `nodes`.
struct WaveFieldSlot
{
    Expression* number;
    std::string* direction;
};
Expression* make_drm_wave_field_command(Expression* pattern_number, std::initializer_list<WaveFieldSlot> fields,
                                        std::string* axis, Expression* location, Expression* file,
                                        Expression* scale_factor, bool forces = false);

// Names the transcript after the model when no transcript name is set yet.
void name_transcript_after_model(const std::string& model_name);

// A group statement: the group's name (from the string literal), kind
// ("node" or "element") and, for "add nodes/elements", the tags of the list
// `items` (a ValueList, null for the other statements) are kept in the
// statement itself and handed to the group state when it runs, so that
// several group statements of one block each act on their own group. The
// tags are read and checked while the statement is read, or when it runs
// where the list is read then (read_when_run: in a block, whose statements
// may make the nodes and the variables the list names). A tag that names no
// node or element is reported and left out; the statement then counts as
// failed when it runs.
Expression* make_group_command(int (*function)(), const char* name, std::string* literal, const char* kind,
                               Expression* items);

// The equal-DOF tie of the DOF list parsed last (1 to 7 DOFs); more DOFs are
// refused: the statement says so when it runs and counts as failed.
Expression* make_equaldof_command(Expression* master, Expression* slave);

// Rules that choose the command by a token's text. A text without a command
// (or settings the command does not take) gives a statement that says so
// when it runs and counts as failed (the integration-algorithm rules also
// name the statement that takes the text); the rule's `slots` expression
// slots are taken off `nodes` in every case.
Expression* make_integration_algorithm_command(int rule, std::string* text, std::initializer_list<CommandArgument> slots);
Expression* make_algorithm_command(std::string* text);
Expression* make_convergence_test_command(int rule, std::string* text, std::initializer_list<CommandArgument> slots);
Expression* make_solver_command(std::string* text);
// "define solver Parallel" followed by a solver name but no options.
Expression* report_missing_solver_options(std::string* text);
