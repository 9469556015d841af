#pragma once
// The command layer's analysis state and the commands that set up and run
// analyses stage by stage.
//
// A stage has current-piece slots (analysis model, handler, numberer,
// algorithm, test, integrators, systems of equations, drivers). A set-up
// command puts a new piece into its slot; a run builds its driver from the
// slots. Every piece and driver made during a stage belongs to the stage and
// is released exactly once, when the next stage starts or the model is wiped,
// whichever driver or slot last referred to it.
#include <functional>
#include <string>
#include <vector>

class AnalysisModel;
class ConstraintHandler;
class DOF_Numberer;
class EquiSolnAlgo;
class ConvergenceTest;
class StaticIntegrator;
class TransientIntegrator;
class LinearSOE;
class EigenSOE;
class StaticAnalysis;
class DirectIntegrationAnalysis;

extern AnalysisModel* theAnalysisModel;
extern ConstraintHandler* theHandler;
extern DOF_Numberer* theNumberer;
extern EquiSolnAlgo* theAlgorithm;
extern ConvergenceTest* theConvergenceTest;
extern StaticIntegrator* theStaticIntegrator;
extern TransientIntegrator* theTransientIntegrator;
// The adjoint integrator of the last inverse-motion command; it stays when a
// new stage begins and is replaced by the next such command.
extern TransientIntegrator* theAdjointIntegrator;
extern LinearSOE* theSOE;
extern EigenSOE* theEigenSOE;
extern StaticAnalysis* theStaticAnalysis;
extern DirectIntegrationAnalysis* theTransientAnalysis;

// Result of the last analysis run: negative when it failed (or was refused
// for a missing piece), which blocks further stages and runs of the model; a
// model cleared or restored from a restart file sets it back to 0. A
// material-point test that reads its path from a file stores its result
// there too. Set through set_simulate_result.
extern int VESKGLOBAL_SIMULATE_RETURN_FLAG;
// Stores the result of the statement running now (a run, or a
// material-point test where materialPointTest): a negative one stops the
// later stages and runs, which refused_after_failed_stage refuses naming that
// statement (its line, its file and its text); 0 or above lifts the stop.
void set_simulate_result(int result, bool materialPointTest = false);
// Set by the stochastic transient run for its steps alone (defined with the
// nodes, which read it).
extern bool STOCHASTOC_ANALYSIS_TAG;

// Helpers shared by the run commands: the check line "label......Pass!" and
// the refusal while the last stage has failed, the timing report set-up.
bool check_present(const void* piece, const char* label, const char* failure_text = "");
// After a missing piece's "Fail!": the define statement that supplies it.
void show_missing_piece_hint(const char* label);
// That statement, for the check line `label` ("" for a label without one).
const char* missing_piece_hint(const char* label);
void check_line(const char* label);
// True, after the language's lines ("ERROR!! The last loading stage
// failed!") and one that names what stops the script (in full the first
// time, by its line after), while a run or a material-point test has failed;
// the settings given since the last run are taken as given for the statement
// refused, in their place.
bool refused_after_failed_stage(const char* command);
// True, after a message naming the folder and why, when the stage's result
// file cannot be made in its folder (a read-only file system, a folder the
// user may not write in): the analysis is not started.
bool refused_for_unwritable_folder(const char* command);
// True, after a message, when the system of equations keeps one triangle of a
// symmetric matrix (ProfileSPD) and an element of the model has a tangent
// that is not symmetric (a u-p brick): such a run would solve another system
// than the model's. Nothing has run, so another solver can be defined and
// the run asked for again.
bool refused_unsymmetric_for_profile_solver(const char* command);
// The check lines of a transient run ("label......Pass!" when print): the
// analysis model (made when missing), handler, numberer, algorithm, system
// and transient integrator of the stage; false, with the flag at -1, at the
// first missing piece. The checks of the model come after it
// (refused_before_first_step, run_checks.h).
bool transient_pieces_present(bool print);
// True, after a message, when a run is asked for no steps or a negative
// number of them.
bool refused_negative_steps(const char* command, int nsteps);
// A model without nodes has nothing to solve: its run printed the norms of
// no equations (Average Norm deltaF: -nan) and wrote an empty state as its
// answer. Refused, naming the command; nothing ran, so the stage goes on.
bool refused_for_model_without_nodes(const char* command);
// True, after a message naming it, when a transient run's time step is not
// above 0 (or not a number), is too small for the integrators' factors
// (time_step_too_small), or too small to move the clock at the end of the
// run's nsteps steps.
bool refused_time_step(const char* command, double time_step, int nsteps);
// True, after a message, when the static integrator is displacement or
// arc-length control and the stage adds no load of its own for it to scale
// (the loads of earlier stages are held at the factor they reached).
bool refused_without_reference_load(const char* command);
// True, after one line naming define static integrator displacement_control,
// when the static integrator is displacement control and the DOF it
// controls cannot be moved by a load factor: its node does not exist, lacks
// a DOF of the name the statement gave, or the DOF is held (a support, a
// single point constraint, an imposed motion, or a tie to such a DOF). The
// node may be added after the statement, so this is checked as a run
// starts.
bool refused_for_control_dof();
void set_up_timing_report();
// After an analysis run: the stage's result file brought up to date on disk,
// and a warning that counts the steps accepted without convergence (print
// flag 5 of the energy convergence tests), when there were any. Returns -1,
// after its message, when the run handed the file values beyond the range of
// its single-precision floats (they are stored as infinities): the run has
// failed though every step was written; 0 otherwise.
int end_of_analysis_run();
// At a stop request: the note of a run whose last step falls between two
// written columns (output every N steps), or ""; written by the run's end.
std::string stopped_run_output_note();

// True, after a message naming "new loading stage", when no loading stage
// has started since the model was built, cleared or restored: the start of
// the first stage would hold a load added now at zero for good. Every
// command that adds a load pattern asks it first.
bool refused_before_loading_stage(const char* command, int load_number);
// The first half of it: true, after its message, before the first stage.
bool refused_before_first_loading_stage(const char* command, int load_number);
// True, after a message naming the statement (its words, "add load # 10 to
// node # 13 type stochastic path_series") and the numbers it needs, when a
// load holds one of the `count` numbers upward from `first` that a statement
// adding as many `pieces` ("force histories") would take.
bool refused_for_load_numbers_taken(const std::string& statement, int first, int count, const char* pieces);
// The model was cleared or restored: loads wait for the next stage start.
void close_loading_stage();

// Takes ownership of a piece for the rest of the stage and returns it.
template <class T>
T* stage_owned(T* piece);
void release_stage_pieces();
// The stage's analysis model, made when missing; it writes its results to
// theResults.
AnalysisModel* stage_analysis_model();

// ------------------------------------------------------------ stages and runs
int start_new_stage(std::string name);
int new_elastic_load_case(std::string case_name);
int simulate_using_static_multistep(int nsteps);
int simulate_using_transient_multistep(double time_step, int nsteps);
int simulate_using_transient_multistep_with_start_time(int nsteps, double time_step, double startTime);
int simulate_using_transient_multistep_stochastic(double time_step, int nsteps);
int simulate_using_transient_multistep_stochastic_with_start_time(int nsteps, double time_step, double startTime);
int simulate_using_transient_multistep_SFI(double time_step, int nsteps);
int simulate_using_transient_variable_multistep(double time_step, int nsteps, double minimum_time_step,
                                                double maximum_time_step, int number_of_iterations);
// Fills the empty slots with defaults for its own run (they are empty again
// after it); writes the modes only in a named stage.
int simulate_using_eigen_analysis(int number_of_modes);
int check_model();
int compute_reaction_forces();
int query_simulate_flag();

// ------------------------------------------------------------ set-up
int define_convergence_test_energyincrement_for_analysis(double tolerance, int maximum_iterations, int verbose_level);
int define_convergence_test_normdisplacementincrement_for_analysis(double tolerance, int maximum_iterations,
                                                                   int verbose_level);
int define_convergence_test_Absolute_Norm_Displacement_Increment(double tolerance, int maximum_iterations);
int define_convergence_test_normunbalance_for_analysis(double tolerance, int maximum_iterations, int verbose_level);
int define_convergence_test_Absolute_Norm_Unbalanced_Force(double tolerance, int maximum_iterations);
int define_convergence_test_RelativeEnergyincrement_for_analysis(double tolerance, int maximum_iterations,
                                                                 int verbose_level);
int define_convergence_test_RelativeNormdisplacementincrement_for_analysis(double tolerance, int maximum_iterations,
                                                                           int verbose_level);
int define_convergence_test_Relative_Norm_Displacement_Increment(double tolerance, int maximum_iterations);
int define_convergence_test_Relative_Norm_Displacement_Increment(double tolerance, int maximum_iterations,
                                                                 double minimum_absolute_tolerance);
int define_convergence_test_RelativeNormunbalance_for_analysis(double tolerance, int maximum_iterations,
                                                               int verbose_level);
int define_convergence_test_Relative_Norm_Unbalanced_Force(double tolerance, int maximum_iterations);
int define_convergence_test_Relative_Norm_Unbalanced_Force(double tolerance, int maximum_iterations,
                                                           double minimum_absolute_tolerance);
int define_convergence_test_Average_Norm_Unbalanced_Force(double tolerance, int maximum_iterations);
int define_convergence_test_Average_Norm_Displacement_Increment(double tolerance, int maximum_iterations);

int define_algorithm_with_no_convergence_check_for_analysis();
int define_algorithm_newton_for_analysis();
int define_algorithm_modifiednewton_for_analysis();
int define_algorithm_newtonlinesearch_for_analysis();
int define_algorithm_newtonBisectionlinesearch_for_analysis();
int define_algorithm_BFGS_for_analysis();
int enable_newton_with_subincrement(double minimum_time_step);
int enable_simulation_subincrement(double minimum_time_step);

int define_static_solution_advancement_integrator_load_control(double factor);
void define_integrator_loadcontrol_for_static_analysis(double factor);
int define_static_solution_advancement_integrator_displacement_control(int node, int dof, double increment);
int define_static_solution_advancement_integrator_arc_length(double length, double alpha);
int define_dynamic_solution_advancement_integrator_newmark(double gamma, double beta);
int define_dynamic_solution_advancement_integrator_hilber_hughes_taylor(double alpha);
int define_dynamic_solution_advancement_integrator_hilber_hughes_taylor(double alpha, double beta, double gamma);
int define_dynamic_solution_advancement_integrator_trbdf2();

int define_solver_umfpack_for_analysis();
int define_solver_profilespd_for_analysis();

// Constitutive integration settings of the 3-D materials; -1 when a material
// family does not offer the method. Forward_Euler chooses the method alone:
// the other settings keep their values, and an iteration limit or a
// tolerance that no statement has given yet takes a working value (100
// iterations, 1e-8), which the models that iterate within an explicit step
// need.
int define_NDMaterialLT_constitutive_integration_algorithm_Forward_Euler(int method);
int define_NDMaterialLT_constitutive_integration_algorithm_Forward_Euler_Subincrement(int method,
                                                                                      int number_of_subincrements);
int define_NDMaterialLT_constitutive_integration_algorithm_Backward(int method,
                                                                    double yield_function_relative_tolerance,
                                                                    double stress_relative_tolerance,
                                                                    int maximum_iterations);
int define_NDMaterialLT_constitutive_integration_algorithm_Backward_Subincrement(
    int method, double yield_function_relative_tolerance, double stress_relative_tolerance, int maximum_iterations,
    double allowed_subincrement_strain);
int define_NDMaterialLT_constitutive_integration_algorithm_Backward_Line_Search(
    int method, double yield_function_relative_tolerance, double stress_relative_tolerance, int maximum_iterations,
    int line_search_max_iter, double line_search_beta, double line_search_eta);
// An integration-algorithm statement whose form does not take the name
// written in it: form 0 the name alone, 1 with number_of_subincrements, 2
// with the tolerances and the iteration limit, 3 those and
// allowed_subincrement_strain, 4 those and the line-search settings. Says
// which statement chooses that algorithm (or that there is none) and returns
// -1; the settings stay as they were.
int define_NDMaterialLT_constitutive_integration_algorithm_not_taken(std::string algorithm, int form);

// ------------------------------------------------------------ implementation
namespace commands_detail {
// Release actions of the stage's pieces, in creation order.
std::vector<std::function<void()>>& stage_releases();
// True the first time `key` is asked for in a stage (a warning given once a
// stage, keyed by a text of its own: the kind of warning and what it names).
bool first_in_stage(const std::string& key);
} // namespace commands_detail

template <class T>
T* stage_owned(T* piece)
{
    commands_detail::stage_releases().push_back([piece] { delete piece; });
    return piece;
}
