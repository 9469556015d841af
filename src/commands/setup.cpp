#include <cmath>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "analysis/BFGS.h"
#include "analysis/ConvergenceTests.h"
#include "analysis/EquiSolnAlgo.h"
#include "analysis/NewtonLineSearch.h"
#include "analysis/StaticIntegrators.h"
#include "commands/analysis.h"
#include "commands/control.h"
#include "commands/model.h"
#include "commands/material_integration.h"
#include "commands/record_checks.h"
#include "commands/session.h"
#include "domain/Domain.h"
#include "domain/Node.h"
#include "domain/ParameterChecks.h"
#include "language/failures.h"
#include "output/ResultOutput.h"
#include "materials/nd/IntegrationSettings.h"
#include "numerics/ProfileSPDLinDirectSolver.h"
#include "numerics/ProfileSPDLinSOE.h"
#include "numerics/UmfpackGenLinSOE.h"
#include "numerics/UmfpackGenLinSolver.h"

namespace {

// Values as a key of a choice holds them: every digit of the double.
std::string exact(std::initializer_list<double> values)
{
    std::ostringstream text;
    text.precision(17);
    for (const double v : values)
        text << ' ' << v;
    return text.str();
}

// A test named by the statement that makes it, for its reports; verbose:
// the statement gives verbose_level (whose 0 reports no iteration).
template <class Test>
Test* named(Test* test, const char* statement, bool verbose)
{
    test->setStatement(statement, verbose);
    return test;
}

// A test that allows no iteration fails every step, and one whose tolerance
// is 0 or below (or a floor of the relative tests below 0) is never met:
// refused, naming the setting; the test in force stays.
int set_test(double tolerance, int maximum_iterations, HistoryConvergenceTest* made,
             double minimum_absolute_tolerance = 0.0)
{
    std::unique_ptr<HistoryConvergenceTest> test(made);
    // The statement as the script writes it: "define convergence test
    // Norm_Unbalance".
    const std::string command = "define convergence test " + test->statementName();
    const ParameterChecks checks =
        ParameterChecks()
            .require(std::isfinite(tolerance) && tolerance > 0.0, "tolerance", tolerance,
                     "must be a number above 0 (the iterations stop once the norm falls below it, and no norm "
                     "falls below 0)")
            .require(maximum_iterations >= 1, "maximum_iterations", maximum_iterations, "must be at least 1", "",
                     "the algorithm stops a step that has not met the test after this many iterations, and a "
                     "step needs one iteration at least to be tested at all: 0 would fail every step")
            .require(std::isfinite(minimum_absolute_tolerance) && minimum_absolute_tolerance >= 0.0,
                     "minimum_absolute_tolerance", minimum_absolute_tolerance,
                     "must not be negative (0: none)");
    if (checks.hasFault()) {
        std::cerr << "Error: (" << command << ") " << checks.faultText() << "; the convergence test is not defined."
                  << std::endl;
        return -1;
    }
    const std::string key = test->statementName() + exact({tolerance, static_cast<double>(maximum_iterations),
                                                           minimum_absolute_tolerance}) +
                            " " + std::to_string(test->getPrintFlag());
    theConvergenceTest = stage_owned(test.release());
    note_piece_chosen("the convergence test", key, command + " ...;");
    return 0;
}

// The test an algorithm is built on, or null after a refusal that names the
// statement, its line and the order the statements take.
ConvergenceTest* test_for_algorithm(const char* algorithm)
{
    if (theConvergenceTest == nullptr) {
        const std::string place = running_statement_place();
        std::cerr << "Error: (define algorithm " << algorithm << ") " << algorithm
                  << " iterates each step until a convergence test holds, and this stage has none yet"
                  << (place.empty() ? std::string() : " at " + place)
                  << ": write define convergence test ...; before define algorithm " << algorithm
                  << "; (each new loading stage starts without either). The algorithm is not defined." << std::endl;
    }
    return theConvergenceTest;
}

// The statement that switched the sub-increments on last, as the script
// wrote it, and where.
struct SubincrementGiven {
    std::string statement;
    std::string place;
};
SubincrementGiven& subincrement_given()
{
    static SubincrementGiven given;
    return given;
}

void note_subincrement_given(const std::string& statement)
{
    subincrement_given() = {statement, running_statement_place()};
}

// Every iterating algorithm is defined with the sub-increments off: where
// a statement of the stage had switched them on (enable subincrement given
// before this statement, or before an algorithm defined again, also
// between two runs), a failing step would no longer be halved. Said where
// it happens, with the order that keeps them.
void warn_of_subincrements_switched_off(const char* canonical)
{
    if (!theResults.whether_sub_stepping_is_enabled())
        return;
    // The name as the statement spells it.
    const std::string head = "define algorithm ";
    std::string algorithm = canonical;
    if (const std::string text = statement_as_written(head + canonical + ";");
        text.rfind(head, 0) == 0 && text.find(' ', head.size()) == std::string::npos)
        algorithm = text.substr(head.size(), text.size() - head.size() - 1);
    const SubincrementGiven& given = subincrement_given();
    const std::string statement =
        given.statement.empty() ? std::string("enable subincrement using minimum_time_step = ...;") : given.statement;
    const std::string place = running_statement_place();
    // The place of the earlier statement, by its line alone in the same file.
    const std::string earlier = place_beside(given.place, place);
    std::cerr << "WARNING: (define algorithm " << algorithm << ") " << algorithm
              << " is defined with the sub-increments off, as every algorithm that iterates is, so this statement"
              << (place.empty() ? std::string() : " at " + place) << " switches off those that \"" << statement
              << "\"" << (earlier.empty() ? std::string() : " at " + earlier)
              << " switched on: a step that does not converge is not taken again in halves. Give enable "
                 "subincrement using minimum_time_step = "
              << theResults.get_Minimum_SubStepping_Size() << "; after define algorithm " << algorithm
              << "; for the steps to be halved." << std::endl;
}

// The algorithm make builds on the stage's convergence test, with
// sub-stepping off; -1 after the refusal without a test.
template <class Make>
int define_algorithm_on_test(const char* algorithm, Make make)
{
    ConvergenceTest* test = test_for_algorithm(algorithm);
    if (test == nullptr)
        return -1;
    warn_of_subincrements_switched_off(algorithm);
    theResults.enable_SubStepping(false, -1.0);
    note_output_switch("the sub-increments", true, "", "");
    theAlgorithm = stage_owned(make(*test));
    note_piece_chosen("the algorithm", algorithm, std::string("define algorithm ") + algorithm + ";");
    return 0;
}

template <class Algorithm>
int define_iterating_algorithm(const char* algorithm)
{
    return define_algorithm_on_test(algorithm,
                                    [](ConvergenceTest& test) { return new Algorithm(test, 0); });
}

// Newton with a line search of tolerance 0.8, at most 10 iterations, step
// factors between 0.1 and 10, printing its iterations.
template <class Search>
int define_line_search_algorithm(const char* algorithm)
{
    return define_algorithm_on_test(algorithm, [](ConvergenceTest& test) {
        return new NewtonLineSearch(test, new Search(0.8, 10, 0.1, 10.0, 1));
    });
}

int set_static_integrator(StaticIntegrator* integrator, const std::string& key, const std::string& statement)
{
    theStaticIntegrator = stage_owned(integrator);
    note_piece_chosen("the static integrator", key, statement);
    return 0;
}

// A static integrator whose step moves nothing (a load factor increment, a
// displacement or an arc length of 0) runs its steps at the state it starts
// from and writes it as the answer: a truss under 1 kN reported zero
// displacements. Refused, naming the value; the integrator in force stays.
bool refused_step_size(const char* command, const char* name, double value, const char* what)
{
    if (value != 0.0 && std::isfinite(value))
        return false;
    std::cerr << "Error: (" << command << ") " << name << " = " << value << ": " << what
              << "; the static integrator is not defined." << std::endl;
    return true;
}

// A method that a material made before the statement does not take is
// refused, with the methods its class takes, and the settings stay.
int set_constitutive_integration(int method, double f_tol, double stress_tol, int iterations,
                                 double subincrement, int line_search_iterations, double beta, double eta)
{
    const IntegrationSettings candidate{method, f_tol, stress_tol, iterations, subincrement,
                                        line_search_iterations, beta, eta};
    if (refused_for_materials(candidate, "define NDMaterial constitutive integration algorithm",
                              "The integration algorithm stays as it was."))
        return -1;
    if (theDomain.setConstitutiveIntegrationMethod(method, f_tol, stress_tol, iterations, subincrement,
                                                   line_search_iterations, beta, eta) != 0)
        return -1;
    // One line a statement, in the statement's words: the algorithm and the
    // settings it iterates with.
    const char* name = IntegrationSettings::methodName(method);
    std::cout << "Constitutive integration algorithm: " << (name != nullptr ? name : "none");
    switch (method) {
    case 2:
    case 3:
    case 5:
        std::cout << " (yield_function_relative_tolerance = " << f_tol << ", stress_relative_tolerance = "
                  << stress_tol << ", maximum_iterations = " << iterations;
        if (method == 3)
            std::cout << ", allowed_subincrement_strain = " << subincrement;
        if (method == 5)
            std::cout << ", line_search_max_iter = " << line_search_iterations << ", line_search_beta = " << beta
                      << ", line_search_eta = " << eta;
        std::cout << ")";
        break;
    case 4:
        std::cout << " (number_of_subincrements = " << iterations << ")";
        break;
    default:
        break;
    }
    std::cout << std::endl;
    return 0;
}

// The settings of the statements that iterate: the iterations stop where
// the yield function and the stress residual fall below their tolerances,
// so a tolerance of zero or less is never met, and at least one iteration is
// needed. Refused, naming the first setting out of its range; the settings
// stay. Each statement adds the checks of its own settings to these.
ParameterChecks iteration_checks(double f_tol, double stress_tol, int iterations)
{
    return ParameterChecks()
        .require(std::isfinite(f_tol) && f_tol > 0.0, "yield_function_relative_tolerance", f_tol,
                 "must be positive", "",
                 "the return to the yield surface stops once the yield function, relative to its value at the "
                 "elastic predictor, falls below it, and no relative value falls below 0: at 0 or less no return "
                 "ever converges")
        .require(std::isfinite(stress_tol) && stress_tol > 0.0, "stress_relative_tolerance", stress_tol,
                 "must be positive", "",
                 "the return stops once the residual of its stress, relative to the stress, falls below it, and "
                 "no relative residual falls below 0: at 0 or less no return ever converges")
        .require(iterations >= 1, "maximum_iterations", iterations, "must be at least 1", "",
                 "the return to the yield surface gives up after this many Newton iterations, and a plastic step "
                 "needs one at least: 0 would fail every plastic step");
}

// The statement that chooses integration method `method`, as its
// refusals name it.
const char* integration_statement(int method)
{
    switch (method) {
    case 1: return "define NDMaterial constitutive integration algorithm Forward_Euler";
    case 2: return "define NDMaterial constitutive integration algorithm Backward_Euler";
    case 3: return "define NDMaterial constitutive integration algorithm Backward_Euler_Subincrement";
    case 4: return "define NDMaterial constitutive integration algorithm Forward_Euler_Subincrement";
    case 5: return "define NDMaterial constitutive integration algorithm Backward_Euler_LineSearch";
    default: return "define NDMaterial constitutive integration algorithm";
    }
}

bool settings_pass(const char* command, const ParameterChecks& checks)
{
    if (!checks.hasFault())
        return true;
    std::cerr << "Error: (" << command << ") " << checks.faultText()
              << "; the integration algorithm stays as it was." << std::endl;
    return false;
}

} // namespace

int define_convergence_test_energyincrement_for_analysis(double tolerance, int maximum_iterations, int verbose_level)
{
    return set_test(tolerance, maximum_iterations,
                    named(new CTestEnergyIncr(tolerance, maximum_iterations, verbose_level), "Energy_Increment", true));
}

int define_convergence_test_normdisplacementincrement_for_analysis(double tolerance, int maximum_iterations,
                                                                   int verbose_level)
{
    return set_test(tolerance, maximum_iterations,
                    named(new CTestNormDispIncr(tolerance, maximum_iterations, verbose_level), "Norm_Displacement_Increment", true));
}

int define_convergence_test_Absolute_Norm_Displacement_Increment(double tolerance, int maximum_iterations)
{
    return set_test(tolerance, maximum_iterations, named(new CTestNormDispIncr(tolerance, maximum_iterations, 0), "Absolute_Norm_Displacement_Increment", false));
}

int define_convergence_test_normunbalance_for_analysis(double tolerance, int maximum_iterations, int verbose_level)
{
    return set_test(tolerance, maximum_iterations,
                    named(new CTestNormUnbalance(tolerance, maximum_iterations, verbose_level), "Norm_Unbalance", true));
}

int define_convergence_test_Absolute_Norm_Unbalanced_Force(double tolerance, int maximum_iterations)
{
    return set_test(tolerance, maximum_iterations, named(new CTestNormUnbalance(tolerance, maximum_iterations, 0), "Absolute_Norm_Unbalanced_Force", false));
}

int define_convergence_test_RelativeEnergyincrement_for_analysis(double tolerance, int maximum_iterations,
                                                                 int verbose_level)
{
    return set_test(tolerance, maximum_iterations,
                    named(new CTestRelativeEnergyIncr(tolerance, maximum_iterations, verbose_level), "Relative_Energy_Increment", true));
}

int define_convergence_test_RelativeNormdisplacementincrement_for_analysis(double tolerance, int maximum_iterations,
                                                                           int verbose_level)
{
    return set_test(tolerance, maximum_iterations,
                    named(new CTestRelativeNormDispIncr(tolerance, maximum_iterations, verbose_level, 0.0), "Relative_Norm_Displacement_Increment", true));
}

int define_convergence_test_Relative_Norm_Displacement_Increment(double tolerance, int maximum_iterations)
{
    return set_test(tolerance, maximum_iterations,
                    named(new CTestRelativeNormDispIncr(tolerance, maximum_iterations, 0, 0.0), "Relative_Norm_Displacement_Increment", false));
}

int define_convergence_test_Relative_Norm_Displacement_Increment(double tolerance, int maximum_iterations,
                                                                 double minimum_absolute_tolerance)
{
    return set_test(tolerance, maximum_iterations,
                    named(new CTestRelativeNormDispIncr(tolerance, maximum_iterations, 0, minimum_absolute_tolerance), "Relative_Norm_Displacement_Increment", false),
                    minimum_absolute_tolerance);
}

int define_convergence_test_RelativeNormunbalance_for_analysis(double tolerance, int maximum_iterations,
                                                               int verbose_level)
{
    return set_test(tolerance, maximum_iterations,
                    named(new CTestRelativeNormUnbalance(tolerance, maximum_iterations, verbose_level, 0.0), "Relative_Norm_Unbalance", true));
}

int define_convergence_test_Relative_Norm_Unbalanced_Force(double tolerance, int maximum_iterations)
{
    return set_test(tolerance, maximum_iterations,
                    named(new CTestRelativeNormUnbalance(tolerance, maximum_iterations, 0, 0.0), "Relative_Norm_Unbalanced_Force", false));
}

int define_convergence_test_Relative_Norm_Unbalanced_Force(double tolerance, int maximum_iterations,
                                                           double minimum_absolute_tolerance)
{
    return set_test(tolerance, maximum_iterations,
                    named(new CTestRelativeNormUnbalance(tolerance, maximum_iterations, 0, minimum_absolute_tolerance), "Relative_Norm_Unbalanced_Force", false),
                    minimum_absolute_tolerance);
}

int define_convergence_test_Average_Norm_Unbalanced_Force(double tolerance, int maximum_iterations)
{
    return set_test(tolerance, maximum_iterations,
                    named(new CTestAverageNormUnbalance(tolerance, maximum_iterations, 1), "Average_Norm_Unbalanced_Force", false));
}

int define_convergence_test_Average_Norm_Displacement_Increment(double tolerance, int maximum_iterations)
{
    return set_test(tolerance, maximum_iterations,
                    named(new CTestAverageNormDispIncr(tolerance, maximum_iterations, 1), "Average_Norm_Displacement_Increment", false));
}

int define_algorithm_with_no_convergence_check_for_analysis()
{
    theAlgorithm = stage_owned(new Linear());
    note_piece_chosen("the algorithm", "With_no_convergence_check", "define algorithm With_no_convergence_check;");
    return 0;
}

int define_algorithm_newton_for_analysis()
{
    return define_iterating_algorithm<NewtonRaphson>("Newton");
}

int define_algorithm_modifiednewton_for_analysis()
{
    return define_iterating_algorithm<ModifiedNewton>("Modified_Newton");
}

int define_algorithm_newtonlinesearch_for_analysis()
{
    return define_line_search_algorithm<InitialInterpolatedLineSearch>("NewtonLineSearch");
}

int define_algorithm_newtonBisectionlinesearch_for_analysis()
{
    return define_line_search_algorithm<BisectionLineSearch>("NewtonBisectionLineSearch");
}

int define_algorithm_BFGS_for_analysis()
{
    return define_iterating_algorithm<BFGS>("BFGS");
}

namespace {

// A smallest sub-step as the statement writes it: a plain number (seconds
// in a transient run, a load factor in a static one).
std::string plain(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

// A step that fails is halved while the half is not below the smallest
// sub-step: with a smallest one of 0 or below, or one that is no number, a
// step that keeps failing would be halved down to nothing.
bool refused_smallest_substep(const char* command, double minimum_time_step, const char* kept)
{
    if (minimum_time_step > 0.0 && std::isfinite(minimum_time_step))
        return false;
    std::cerr << "Error: (" << command << ") minimum_time_step = " << minimum_time_step
              << ": the smallest step a failing step is cut down to must be a number above 0 (a step that does "
                 "not converge is halved while its half is not below it: without it a step that keeps failing is "
                 "halved a thousand times and more, each time iterated in full); "
              << kept << std::endl;
    return true;
}

} // namespace

int enable_newton_with_subincrement(double minimum_time_step)
{
    if (refused_smallest_substep("define algorithm Newton_With_Subincrement", minimum_time_step,
                                 "the algorithm is not defined."))
        return -1;
    ConvergenceTest* test = test_for_algorithm("Newton_With_Subincrement");
    if (test == nullptr)
        return -1;
    auto* algorithm = new NewtonRaphson(*test, 0);
    algorithm->setStatement("define algorithm Newton_With_Subincrement");
    theAlgorithm = stage_owned(algorithm);
    const std::string statement =
        "define algorithm Newton_With_Subincrement using minimum_time_step = " + plain(minimum_time_step) + ";";
    note_piece_chosen("the algorithm", "Newton_With_Subincrement" + exact({minimum_time_step}), statement);
    note_output_switch("the sub-increments", false, statement, "no sub-increments");
    note_subincrement_given(statement);
    return theResults.enable_SubStepping(true, minimum_time_step);
}

int enable_simulation_subincrement(double minimum_time_step)
{
    if (refused_smallest_substep("enable subincrement", minimum_time_step,
                                 "the sub-increments are not switched on."))
        return -1;
    const std::string statement = "enable subincrement using minimum_time_step = " + plain(minimum_time_step) + ";";
    note_output_switch("the sub-increments", false, statement, "no sub-increments");
    note_subincrement_given(statement);
    return theResults.enable_SubStepping(true, minimum_time_step);
}

int define_static_solution_advancement_integrator_load_control(double factor)
{
    if (refused_step_size("define load factor increment", "factor", factor,
                          "a load factor increment must be a number other than 0 (each step adds that fraction "
                          "of the loads: 0 adds none)"))
        return -1;
    std::ostringstream statement;
    statement << "define load factor increment " << factor << ";";
    return set_static_integrator(new LoadControl(factor, 1, factor, factor), "load control" + exact({factor}),
                                 statement.str());
}

void define_integrator_loadcontrol_for_static_analysis(double factor)
{
    define_static_solution_advancement_integrator_load_control(factor);
}

namespace {
// The DOF the displacement-controlled integrator in force was given, by the
// name its statement used (a number of dof2number): the run checks the name
// against the node, which may be added after the statement.
int controlDofNamed = 0;
} // namespace

int define_static_solution_advancement_integrator_displacement_control(int node, int dof, double increment)
{
    if (refused_step_size("define static integrator displacement_control", "increment",
                          increment,
                          "a displacement increment must be a number other than 0 (each step moves the DOF by it: 0 "
                          "moves nothing)"))
        return -1;
    // A DOF name the node lacks is refused (p on a beam's node would control
    // its rx); a node added later is checked when the run starts.
    int place = dof_place(dof) - 1;
    if (Node* controlled = theDomain.getNode(node); controlled != nullptr)
        place = named_dof("define static integrator displacement_control", *controlled, dof);
    if (place < 0)
        return -1;
    controlDofNamed = dof;
    return set_static_integrator(new DisplacementControl(node, place, increment, 1, increment, increment),
                                 "displacement control" + exact({static_cast<double>(node),
                                                                 static_cast<double>(dof), increment}),
                                 "define static integrator displacement_control using node No " +
                                     std::to_string(node) + " ...;");
}

bool refused_for_control_dof()
{
    const auto* control = dynamic_cast<const DisplacementControl*>(theStaticIntegrator);
    if (control == nullptr)
        return false;
    const int tag = control->controlledNode();
    const int place = control->controlledDof();
    const char* given = dof_number_name(controlDofNamed);
    const std::string name = given != nullptr ? given : "DOF " + std::to_string(place + 1);
    const std::string nodeNo = std::to_string(tag);
    std::string why;
    if (const Node* node = theDomain.getNode(tag); node == nullptr) {
        why = "node " + nodeNo + ", whose " + name + " controls the steps, does not exist: add the node, or control " +
              "a DOF of a node of the model";
    } else if (const int count = node->physicalDofs(); place >= count || name != dof_name(place, count)) {
        why = "node " + nodeNo + " has " + std::to_string(count) + " DOFs (" + dof_names(count) + "): it has no " +
              name + " to control the steps by: control a DOF the node has";
    } else if (held_dofs().count({tag, node->meanTermDof(place)}) != 0) {
        why = "node " + nodeNo + "'s " + name + ", which controls the steps, is held by a support, a single " +
              "point constraint or an imposed motion (or tied to a DOF so held), so no load factor moves it: " +
              "control a DOF that is free";
    }
    if (why.empty())
        return false;
    std::cerr << "Error: (define static integrator displacement_control) " << why << "; nothing is run."
              << std::endl;
    return true;
}

int define_static_solution_advancement_integrator_arc_length(double length, double alpha)
{
    // The integrator keeps the squares of both: a sign would be dropped, not
    // read as a direction.
    const bool lengthHolds = length > 0.0 && std::isfinite(length);
    if (!lengthHolds || !(alpha >= 0.0 && std::isfinite(alpha))) {
        std::cerr << "Error: (define static integrator arclength_control) ";
        if (!lengthHolds)
            std::cerr << "arc_length must be positive (arc_length = " << length
                      << " m): each step goes that far along the path, 0 goes nowhere, and a sign is no direction "
                         "(the first step raises the load factor, the later ones go on the way the path went: to "
                         "start the other way, give the loads the opposite sign)";
        else
            std::cerr << "alpha must not be negative (alpha = " << alpha
                      << " s^2/kg): the weight of the load factor in the arc length, 0 for none";
        std::cerr << "; the static integrator is not defined." << std::endl;
        return -1;
    }
    return set_static_integrator(new ArcLength(length, alpha), "arc length" + exact({length, alpha}),
                                 "define static integrator arclength_control ...;");
}

int define_solver_umfpack_for_analysis()
{
    theSOE = stage_owned(new UmfpackGenLinSOE(*new UmfpackGenLinSolver()));
    note_piece_chosen("the solver", "UMFPack", "define solver UMFPack;");
    return 0;
}

int define_solver_profilespd_for_analysis()
{
    theSOE = stage_owned(new ProfileSPDLinSOE(*new ProfileSPDLinDirectSolver(1.0e-12)));
    note_piece_chosen("the solver", "ProfileSPD", "define solver ProfileSPD;");
    return 0;
}

int define_NDMaterialLT_constitutive_integration_algorithm_Forward_Euler(int method)
{
    // The statement gives no tolerance nor iteration limit: those in force
    // stay, and where none has been given yet (the start values let no
    // iteration succeed) a working one is set.
    const IntegrationSettings& now = IntegrationSettings::processDefault();
    auto tolerance = [](double value) { return value < 0.0 ? IntegrationSettings::kWorkingTolerance : value; };
    const int iterations = now.n_max_iterations < 1 ? IntegrationSettings::kWorkingIterations : now.n_max_iterations;
    const int result = set_constitutive_integration(method, tolerance(now.f_relative_tol),
                                                    tolerance(now.stress_relative_tol), iterations,
                                                    now.allowed_subincrement, now.line_search_max_iter,
                                                    now.line_search_beta, now.line_search_eta);
    return result;
}

int define_NDMaterialLT_constitutive_integration_algorithm_Forward_Euler_Subincrement(int method,
                                                                                      int number_of_subincrements)
{
    if (!settings_pass(integration_statement(method), ParameterChecks().require(number_of_subincrements >= 1, "number_of_subincrements",
                                                           number_of_subincrements, "must be at least 1", "",
                                                           "each strain increment's plastic part is integrated in "
                                                           "this many equal explicit steps, one at least")))
        return -1;
    const int result = set_constitutive_integration(method, 0.0, 0.0, number_of_subincrements, 0.0, 0, 0.0, 0.0);
    return result;
}

int define_NDMaterialLT_constitutive_integration_algorithm_Backward(int method,
                                                                    double yield_function_relative_tolerance,
                                                                    double stress_relative_tolerance,
                                                                    int maximum_iterations)
{
    if (!settings_pass(integration_statement(method),
                       iteration_checks(yield_function_relative_tolerance, stress_relative_tolerance,
                                        maximum_iterations)))
        return -1;
    return set_constitutive_integration(method, yield_function_relative_tolerance, stress_relative_tolerance,
                                        maximum_iterations, 0.0, 0, 0.0, 0.0);
}

int define_NDMaterialLT_constitutive_integration_algorithm_Backward_Subincrement(
    int method, double yield_function_relative_tolerance, double stress_relative_tolerance, int maximum_iterations,
    double allowed_subincrement_strain)
{
    // A strain: the hand-derived models halve a step only while the half's
    // largest component is above it, the others cut a step into equal pieces
    // below it.
    if (!settings_pass(integration_statement(method),
                       iteration_checks(yield_function_relative_tolerance, stress_relative_tolerance,
                                        maximum_iterations)
                           .require(std::isfinite(allowed_subincrement_strain) && allowed_subincrement_strain > 0.0,
                                    "allowed_subincrement_strain", allowed_subincrement_strain,
                                    "must be a strain above 0 (a step is halved only while its half is above it, or cut into equal "
                                    "pieces below it)")))
        return -1;
    const int result = set_constitutive_integration(method, yield_function_relative_tolerance,
                                                    stress_relative_tolerance, maximum_iterations,
                                                    allowed_subincrement_strain, 0, 0.0, 0.0);
    return result;
}

int define_NDMaterialLT_constitutive_integration_algorithm_Backward_Line_Search(
    int method, double yield_function_relative_tolerance, double stress_relative_tolerance, int maximum_iterations,
    int line_search_max_iter, double line_search_beta, double line_search_eta)
{
    // The decrease test phi(x) <= (1 - 2 beta x) phi(0): a beta of 0 or less
    // takes a factor that does not lower the merit, and above 0.5 not even a
    // full step that zeroes the merit passes it. Each trial is no less than
    // eta times the one before: eta of 0 or less is no floor (a factor may
    // shrink towards 0), and of 1 or more keeps every trial at the full step.
    // A line search of 0 trials takes every step whole.
    if (!settings_pass(integration_statement(method),
                       iteration_checks(yield_function_relative_tolerance, stress_relative_tolerance,
                                        maximum_iterations)
                           .require(line_search_max_iter >= 0, "line_search_max_iter", line_search_max_iter,
                                    "must not be negative (0 takes every step whole)")
                           .require(line_search_beta > 0.0 && line_search_beta <= 0.5, "line_search_beta",
                                    line_search_beta,
                                    "must lie in (0, 0.5] (the decrease test phi(x) <= (1 - 2 line_search_beta x) "
                                    "phi(0): at 0 or below it takes a step that lowers nothing, above 0.5 it "
                                    "refuses even a step that meets the return exactly)")
                           .require(line_search_eta > 0.0 && line_search_eta < 1.0, "line_search_eta",
                                    line_search_eta,
                                    "must lie in (0, 1) (the least fraction of the factor tried before that the "
                                    "next may take: at 1 or above no step is shortened)")))
        return -1;
    const int result = set_constitutive_integration(method, yield_function_relative_tolerance,
                                                    stress_relative_tolerance, maximum_iterations, 0.0,
                                                    line_search_max_iter, line_search_beta, line_search_eta);
    return result;
}

int define_NDMaterialLT_constitutive_integration_algorithm_not_taken(std::string algorithm, int form)
{
    // The names each form of the statement takes.
    static const char* const taken[] = {"Forward_Euler", "Forward_Euler_Subincrement",
                                        "Forward_Euler, Backward_Euler and Forward_Euler_Subincrement",
                                        "Backward_Euler_Subincrement", "Backward_Euler_LineSearch"};
    int method = 0;
    for (int m = 1; m <= IntegrationSettings::kLastMethod; ++m)
        if (algorithm == IntegrationSettings::methodName(m))
            method = m;
    std::cerr << "Error: (define NDMaterial constitutive integration algorithm) ";
    if (method != 0) {
        std::cerr << algorithm << " is not chosen by this form of the statement";
        if (form >= 0 && form < 5)
            std::cerr << " (it takes " << taken[form] << ")";
        std::cerr << "; " << algorithm << " is chosen with " << IntegrationSettings::statement(method);
    } else {
        std::cerr << algorithm << " is not an integration algorithm of this program; the algorithms are";
        for (int m = 1; m <= IntegrationSettings::kLastMethod; ++m)
            std::cerr << (m == 1 ? " " : m == IntegrationSettings::kLastMethod ? " and " : ", ")
                      << IntegrationSettings::methodName(m);
        std::cerr << ", chosen with " << IntegrationSettings::statement(1) << " or with the settings each takes, "
                  << "for example " << IntegrationSettings::statement(2);
    }
    std::cerr << " The integration algorithm stays as it was." << std::endl;
    return -1;
}
