#pragma once
// Commands that act on the model as a whole: its name, restart files, result
// output switches, queries, named groups, and the commands of features this
// build does not have.
#include <initializer_list>
#include <span>
#include <string>

int define_model_name(std::string name);

// Writes a restart file of the model (named from the model, the stage and
// the time).
int save_model();
// The name of the file save_model writes now.
std::string restart_file_name();
// Replaces the model by the one of the restart file; more than one file name
// is refused. The names, the stage and the result flag stay as they were.
int restart_model(std::string File_Name);

int enable_output();
int disable_output();
int enable_displacement_output();
int disable_displacement_output();
int enable_acceleration_output();
int disable_acceleration_output();
int enable_asynchronous_output();
int disable_asynchronous_output();
int enable_element_output();
int disable_element_output();
int disable_element_output(int element);
int output_every_nsteps(int nsteps);
int set_output_compression_level(int level);
int output_non_converged_iterations();
int output_support_reactions();
int output_of_element_to_screen(int number);

// The output switches a stage start sets back (the switch statements above
// and the sub-increments). Each statement notes the switch it sets, named by
// `name` with the statement, or that it set it to the value a stage starts
// with (`atStageStart`, `stageStart` telling what that value is); a run's end
// takes them as used; a stage start warns of each given since the last run,
// once, naming the statement and the stage, and forgets them.
void note_output_switch(const char* name, bool atStageStart, const std::string& statement, const char* stageStart);
// A setting that a stage start keeps (`name`), as given by a statement:
// the script's end warns of it where no run came after it; `unchanged`: the
// statement set the value in force, and nothing is noted.
void note_setting_kept_by_stage(const char* name, bool unchanged, const std::string& statement);
// The running statement as the script wrote it (its source text, on one
// line), where it can be read again from a script file; else `canonical`.
std::string statement_as_written(const std::string& canonical);
// byRun: by a run's end (the script has run), else a reset.
void note_output_switches_used(bool byRun = false);
// A piece of the analysis (`piece`: "the static integrator", "the
// algorithm", ...) chosen by the running statement (`canonical`, its text
// where the script cannot be read again), with `key` the choice it makes
// (its kind and values, exactly). The same statement run again (a loop's
// next pass) chooses anew in its place: it replaces no other's choice.
void note_piece_chosen(const char* piece, const std::string& key, const std::string& canonical);
// As a run is asked for (`run`: "the transient run", as messages name it),
// before it is refused or starts: a choice of a piece it takes (`takes`) was
// given for it, in its place, and is not told as holding for no run, whether
// the run starts or is refused; the last choice of a piece it does not take,
// where no run took it, is told at the next stage's start or the script's end
// as holding for no run, naming this run as one that does not take it.
void note_run_asked(const std::string& run, std::span<const char* const> takes);
// As a run starts (`command`, its statement's head), or is refused while a
// failed run or test stops the script (`warn` false), the pieces it takes:
// each choice of one of them that another statement replaced with a
// different one since the last run that took it holds for no run, and is
// warned of where `warn`, naming both statements and the order that keeps
// the one meant (the same choice given again, and the same statement given
// again on a loop's next pass, are none), each such warning once a script;
// then the run has taken them.
void note_pieces_taken_by_run(const char* command, std::span<const char* const> pieces, bool warn);
// The stage's pieces go (a stage start, a load case, the model cleared):
// what was chosen before is forgotten.
void forget_pieces_chosen();
// Forgets which of those warnings were told: a wiped model's script tells them
// anew.
void forget_pieces_told();
// An earlier statement's place ("line 15 of "x.zuv"") as a message beside
// `place` (the running statement's) names it: by its line alone where both
// are of one file.
std::string place_beside(const std::string& earlier, const std::string& place);
// A run asked for (whether it runs or is refused), or a stage refused while
// a failed run or material-point test stops the script: the settings given
// since the last run were given for it, in their place; none of them is
// told afterwards.
void note_settings_of_refused_run();
// A run that writes no output step of the stage's file has ended (its pieces
// taken as note_pieces_taken_by_run says).
void note_analysis_pieces_used();
// At the end of the script (`ending`: the exit word, or "end of input"): warns
// of each setting given after the script's last run that no run used, once.
void warn_of_settings_after_last_run(const std::string& ending);
// At the start of a run: a history switched on between two runs of the
// stage (output support reactions, enable displacement, acceleration or
// element output), while its file was begun without it, is warned of, with
// the columns before that hold NaN in it and the order that writes them all.
void warn_of_histories_begun_late();
void warn_of_output_switches_set_back(const char* command, const std::string& stage);

double query_domain_current_time();
double get_pseudo_time();
int obtain_pseudo_time();
int query_domain_number_of_nodes();
int query_domain_number_of_sp_constraints();

// Named groups: the name, kind and tags come from PhyGrpName, PhyGrpType and
// PhyGrpItems, which each command empties after use.
int add_items_to_physical_group();
int define_physical_group();
int remove_physical_group();
int print_physical_group();
int check_physical_group_item(std::string type, int tag);

// ---------------------------------------------------------- not in this build
int add_element_beam_displacement_based(int, int, int, int, int, double, std::string, double, double, double,
                                        double, double, double, double, double, double);
int query_domain_is_parallel();
// The statements below ask for work this build does not do: each says what
// was not done and returns -1, so that the statement counts as failed.
int restart_parallel_model(int number_of_files, std::string restart_files);
// The plot commands draw nothing: a one-line notice that names the command
// writing wave-field motions to text files.
int plot_wave_field_at_depth(int wave_field_number, double depth, std::string filename);
int plot_node(int node_tag, int direction, std::string filename);
int run_test();
int plot_minimal_test();
// The interface names are not kept (the coupler reads its interface from the
// four files below).
int define_solid_fluid_interface(std::string interfacename);
int add_solid_fluid_interface(std::string interfacename);
// Name the solid-fluid coupler's interface files (theSSFI), each judged line
// by line as it is named (see name_interface_file in control.cpp).
int define_solid_fluid_interface_VESK_nodes(std::string VESK_nodes_info);
int define_solid_fluid_interface_VESK_faces(std::string VESK_faces_info);
int define_solid_fluid_interface_FOAM_nodes(std::string FOAM_nodes_info);
int define_solid_fluid_interface_FOAM_faces(std::string FOAM_faces_info);
// At a run's start: a solid face of the named interface files whose element
// the model does not have, or whose element does not hold its nodes (faces
// named before the model held their elements, which their statement could
// not judge), is warned of once per faces file, naming the line.
void warn_of_interface_faces_off_the_model();
int test_libscotch_graph_partitioner();
int enable_libscotch_graph_partitioner();
// Refuses to run; leaves every setting as it was.
int simulate_using_soild_fluid_interaction_transient_multistep(double time_step, int nsteps);
int define_solver_parallel_for_analysis();
int enable_dynamic_domain_partition();
int define_petsc_solver_options(std::string petsc_options);
int define_petsc_solver_preconditioner(std::string, std::string);
int add_element_super_element(int element, std::string hdf5_file);
// No parallel numberer in this build: a message and -1.
int define_parallel_numberer_plain_for_analysis();
// Prints its notice and records the environment script below the directory
// in OPENFOAM_SOURCE_GLOBAL, which nothing reads.
int enable_link_openfoam(std::string openfoam_directory);
extern std::string OPENFOAM_SOURCE_GLOBAL;
