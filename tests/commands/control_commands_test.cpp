// Output switches, element queries, the constitutive integration settings
// and the elastic load case.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <set>
#include <vector>

#include "../domain/TestSpring.h"
#include "CommandFixture.h"
#include "commands/analysis.h"
#include "commands/control.h"
#include "commands/loads.h"
#include "commands/model.h"
#include "domain/LoadPattern.h"
#include "domain/NodalLoad.h"
#include "domain/Node.h"
#include "output/ResultOutput.h"
#include "fluid/SSFI.h"
#include "materials/nd/NDMaterialLT.h"
#include "materials/nd/NDMaterialST.h"

namespace {

using ControlCommands = CommandTest;

// The settings the materials were last given, and whether they accept them.
std::array<double, 8> lastSettings{};
bool accept(int method, double f, double s, int n, double sub, int lsIter, double beta, double eta)
{
    lastSettings = {double(method), f, s, double(n), sub, double(lsIter), beta, eta};
    return method >= 1 && method <= 5;
}

} // namespace

TEST_F(ControlCommands, OutputSwitchesReachTheModel)
{
    enable_asynchronous_output();
    disable_output();
    EXPECT_FALSE(theResults.getAsyncOutputSwitchStatus());
    EXPECT_FALSE(theResults.whether_Output_is_enabled());
    // An interval below 1 names no step: refused, the interval in force kept.
    EXPECT_EQ(output_every_nsteps(4), 0);
    for (int n : {0, -3}) {
        EXPECT_EQ(output_every_nsteps(n), -1) << n;
        EXPECT_EQ(theResults.get_output_every_nsteps(), 4) << n;
    }
    EXPECT_EQ(output_every_nsteps(1), 0);
    EXPECT_EQ(theResults.get_output_every_nsteps(), 1);
    for (int level : {-1, 10})
        EXPECT_EQ(set_output_compression_level(level), -1) << level;
    for (int level : {0, 9})
        EXPECT_EQ(set_output_compression_level(level), 0) << level;
    output_support_reactions();
    EXPECT_TRUE(theResults.whether_reaction_output_is_enabled());
    disable_acceleration_output();
    EXPECT_FALSE(theResults.whether_acc_output_is_enabled());
}

// An output switch given before a stage begins and after any run holds for
// no run: the stage's start sets it back. The start warns of it once, naming
// the statement and the stage; a switch that a run used, or one given the
// value a stage starts with, is not warned of.
TEST_F(ControlCommands, StageStartWarnsOfTheOutputSwitchesItSetsBack)
{
    add_node(1, 3, 0, 0, 0);
    add_node(2, 3, 1, 0, 0);
    theDomain.addElement(new TestSpring(1, 1, 2, 100.0, 0.0));
    add_support_to_all_dofs_of_node(1);
    add_support_to_node(2, 2);
    add_support_to_node(2, 3);
    auto run = [] {
        define_convergence_test_Absolute_Norm_Unbalanced_Force(1e-9, 10);
        define_algorithm_newton_for_analysis();
        define_solver_umfpack_for_analysis();
        define_static_solution_advancement_integrator_load_control(1.0);
        quiet([] { EXPECT_EQ(simulate_using_static_multistep(1), 0); });
    };
    // The dynamic integrator is taken by a transient run only: a static run
    // after it leaves it holding for no run.
    auto transientRun = [] {
        define_convergence_test_Absolute_Norm_Unbalanced_Force(1e-9, 10);
        define_algorithm_newton_for_analysis();
        define_solver_umfpack_for_analysis();
        quiet([] { EXPECT_EQ(simulate_using_transient_multistep(0.01, 1), 0); });
    };
    struct Case {
        std::function<void()> statement;
        const char* warned;  // the statement as the warning names it; null: none
    };
    const Case cases[] = {
        {[] { output_every_nsteps(5); }, "\"output every 5 steps;\""},
        {[] { disable_output(); }, "\"disable all output;\""},
        {[] { disable_displacement_output(); }, "\"disable displacement output;\""},
        {[] { disable_acceleration_output(); }, "\"disable acceleration output;\""},
        {[] { enable_asynchronous_output(); }, "\"enable asynchronous output;\""},
        {[] { disable_element_output(); }, "\"disable element output;\""},
        {[] { output_support_reactions(); }, "\"output support reactions;\""},
        {[] { output_non_converged_iterations(); }, "\"output non_converged_iterations;\""},
        {[] { enable_simulation_subincrement(1e-4); },
         "\"enable subincrement using minimum_time_step = 0.0001;\""},
        // The pieces of the analysis: a stage starts without them.
        {[] { define_solver_profilespd_for_analysis(); }, "\"define solver ProfileSPD;\""},
        {[] { define_static_solution_advancement_integrator_load_control(0.5); },
         "\"define load factor increment 0.5;\""},
        {[] { define_dynamic_solution_advancement_integrator_trbdf2(); }, "\"define dynamic integrator TRBDF2;\""},
        // At the value a stage starts with, or set back to it: nothing lost.
        {[] { output_every_nsteps(1); }, nullptr},
        {[] { enable_output(); }, nullptr},
        {[] { output_every_nsteps(5); output_every_nsteps(1); }, nullptr},
        {[] { enable_asynchronous_output(); disable_output(); enable_output(); }, nullptr},
    };
    int stage = 0;
    for (const Case& c : cases) {
        const std::string name = "s" + std::to_string(++stage);
        SCOPED_TRACE(c.warned ? c.warned : name);
        c.statement();
        std::string out = quiet([&] { start_new_stage(name); });
        if (c.warned == nullptr) {
            EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
        } else {
            EXPECT_NE(out.find("WARNING: (new loading stage) " + std::string(c.warned) +
                               ", given before this stage began and after any run, holds for no run"),
                      std::string::npos)
                << out;
            EXPECT_NE(out.find("Give it after the statement that starts \"" + name + "\""), std::string::npos);
        }
        // Given in the stage and used by its run: the next start says nothing.
        c.statement();
        const bool dynamic = c.warned != nullptr && std::string(c.warned).find("dynamic integrator") != std::string::npos;
        dynamic ? transientRun() : run();
        out = quiet([&] { start_new_stage(name + "b"); });
        EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
        // Given after the run, it is lost to the elastic load case that follows.
        c.statement();
        out = quiet([&] { new_elastic_load_case(name + "c"); });
        EXPECT_EQ(out.find("WARNING: (new elastic loading case)") != std::string::npos, c.warned != nullptr) << out;
        // Once.
        out = quiet([&] { start_new_stage(name + "d"); });
        EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
    }
}

TEST_F(ControlCommands, ElementQueriesOfAMissingElementFail)
{
    add_node(1, 3, 0, 0, 0);
    add_node(2, 3, 1, 0, 0);
    theDomain.addElement(new TestSpring(3, 1, 2, 1.0, 0.0));
    std::string out = quiet([] {
        EXPECT_EQ(disable_element_output(4), -1);
        EXPECT_EQ(output_of_element_to_screen(4), -1);
        EXPECT_EQ(disable_element_output(3), 0);
    });
    EXPECT_NE(out.find("disable_element_output : Element with tag 4 not found."), std::string::npos);
    EXPECT_NE(out.find("Error: (print element) element No 4 does not exist: give the number of an element of the "
                       "model; nothing is printed."),
              std::string::npos);
    EXPECT_EQ(query_domain_number_of_elements(), 1);
}

TEST_F(ControlCommands, ConstitutiveIntegrationCommandsPassTheirSettingsAndFailures)
{
    Domain::setIntegrationMethodSetters(accept, accept);
    struct Case {
        std::function<int()> command;
        std::array<double, 8> settings;
    } const cases[] = {
        {[] { return define_NDMaterialLT_constitutive_integration_algorithm_Forward_Euler_Subincrement(4, 7); },
         {4, 0, 0, 7, 0, 0, 0, 0}},
        {[] { return define_NDMaterialLT_constitutive_integration_algorithm_Backward(2, 1e-6, 1e-5, 20); },
         {2, 1e-6, 1e-5, 20, 0, 0, 0, 0}},
        {[] { return define_NDMaterialLT_constitutive_integration_algorithm_Backward_Subincrement(3, 1e-6, 1e-5, 20, 1e-4); },
         {3, 1e-6, 1e-5, 20, 1e-4, 0, 0, 0}},
        {[] { return define_NDMaterialLT_constitutive_integration_algorithm_Backward_Line_Search(5, 1e-6, 1e-5, 20, 8, 0.5, 0.1); },
         {5, 1e-6, 1e-5, 20, 0, 8, 0.5, 0.1}},
    };
    for (const Case& c : cases) {
        int result = -1;
        quiet([&] { result = c.command(); });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(lastSettings, c.settings);
    }
    int result = 0;
    quiet([&] { result = define_NDMaterialLT_constitutive_integration_algorithm_Forward_Euler(9); });
    EXPECT_EQ(result, -1);
    // The materials' own setters back, as the program installs them: the
    // tests that run after this one in the same process integrate by them.
    Domain::setIntegrationMethodSetters(&NDMaterialLT::set_constitutive_integration_method,
                                        &NDMaterialST::set_constitutive_integration_method);
}

// The short Forward_Euler statement chooses the method alone: the settings in
// force stay, and an iteration limit or tolerance that no statement has given
// yet (with which a model that iterates within its explicit step, such as
// the Pisano sand, would fail every step) takes a working value.
TEST_F(ControlCommands, ForwardEulerKeepsTheSettingsInForce)
{
    const IntegrationSettings saved = IntegrationSettings::processDefault();
    Domain::setIntegrationMethodSetters(accept, accept);
    struct Case {
        const char* what;
        IntegrationSettings before;
        std::array<double, 8> settings;
    } const cases[] = {
        {"nothing given yet", IntegrationSettings{}, {1, 1e-8, 1e-8, 100, 0.01, 0, 0, 0}},
        {"after a line search", IntegrationSettings{5, 1e-6, 1e-5, 20, 1e-4, 8, 0.5, 0.1},
         {1, 1e-6, 1e-5, 20, 1e-4, 8, 0.5, 0.1}},
        {"after sub-increments", IntegrationSettings{4, 0.0, 0.0, 7, 0.01, 0, 0, 0}, {1, 0, 0, 7, 0.01, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        IntegrationSettings::processDefault() = c.before;
        int result = -1;
        quiet([&] { result = define_NDMaterialLT_constitutive_integration_algorithm_Forward_Euler(1); });
        EXPECT_EQ(result, 0) << c.what;
        EXPECT_EQ(lastSettings, c.settings) << c.what;
    }
    IntegrationSettings::processDefault() = saved;
    Domain::setIntegrationMethodSetters(&NDMaterialLT::set_constitutive_integration_method,
                                        &NDMaterialST::set_constitutive_integration_method);
}

// The wipe clears the integration settings of every material family with
// the model, and the record of them that a restart file would hold: a new
// model chooses its own, and a restart file read after the wipe brings back
// the file's.
TEST_F(ControlCommands, WipeClearsTheIntegrationSettingsOfEveryFamily)
{
    int result = -1;
    quiet([&] { result = define_NDMaterialLT_constitutive_integration_algorithm_Backward(2, 1e-6, 1e-5, 20); });
    ASSERT_EQ(result, 0);
    ASSERT_EQ(IntegrationSettings::processDefault().method, 2);
    ASSERT_EQ(NDMaterialST::integrationSettings().method, 2);
    ASSERT_TRUE(Domain::getIntegrationValues().has_value());
    quiet(wipe_model);
    const IntegrationSettings start;
    for (const IntegrationSettings* s : {&IntegrationSettings::processDefault(), &NDMaterialST::integrationSettings()}) {
        EXPECT_EQ(s->method, 0);
        EXPECT_EQ(s->f_relative_tol, start.f_relative_tol);
        EXPECT_EQ(s->stress_relative_tol, start.stress_relative_tol);
        EXPECT_EQ(s->n_max_iterations, start.n_max_iterations);
    }
    EXPECT_FALSE(Domain::getIntegrationValues().has_value());
}

// A name that the statement's form does not take fails the statement, names
// the statement that chooses it (or the algorithms there are) and leaves the
// settings alone.
TEST_F(ControlCommands, IntegrationAlgorithmNameNotTakenByTheForm)
{
    Domain::setIntegrationMethodSetters(accept, accept);
    lastSettings = {};
    const struct {
        std::string name;
        int form;
        const char* message;
    } cases[] = {
        {"Backward_Euler", 0,
         "Error: (define NDMaterial constitutive integration algorithm) Backward_Euler is not chosen by this form of "
         "the statement (it takes Forward_Euler); Backward_Euler is chosen with define NDMaterial constitutive "
         "integration algorithm Backward_Euler yield_function_relative_tolerance = ... stress_relative_tolerance = ... "
         "maximum_iterations = ...; The integration algorithm stays as it was."},
        {"Forward_Euler_Subincrement", 0,
         "Forward_Euler_Subincrement is chosen with define NDMaterial constitutive integration algorithm "
         "Forward_Euler_Subincrement number_of_subincrements = ...;"},
        {"Backward_Euler_LineSearch", 2,
         "(it takes Forward_Euler, Backward_Euler and Forward_Euler_Subincrement); Backward_Euler_LineSearch is chosen "
         "with define NDMaterial constitutive integration algorithm Backward_Euler_LineSearch "
         "yield_function_relative_tolerance = ... stress_relative_tolerance = ... maximum_iterations = ... "
         "line_search_max_iter = ... line_search_beta = ... line_search_eta = ...;"},
        {"Runge_Kutta_45_Error_Control", 0,
         "Runge_Kutta_45_Error_Control is not an integration algorithm of this program; the algorithms are "
         "Forward_Euler, Backward_Euler, Backward_Euler_Subincrement, Forward_Euler_Subincrement and "
         "Backward_Euler_LineSearch, chosen with define NDMaterial constitutive integration algorithm Forward_Euler; or "
         "with the settings each takes"},
    };
    for (const auto& c : cases) {
        int result = 0;
        const std::string out =
            quiet([&] { result = define_NDMaterialLT_constitutive_integration_algorithm_not_taken(c.name, c.form); });
        EXPECT_EQ(result, -1) << c.name;
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
    }
    EXPECT_EQ(lastSettings, (std::array<double, 8>{}));
    Domain::setIntegrationMethodSetters(&NDMaterialLT::set_constitutive_integration_method,
                                        &NDMaterialST::set_constitutive_integration_method);
}

// A load case starts as a fresh model: the failed run of the case before
// holds none of its runs back, which are refused for what they lack
// themselves. Before, the case kept the failed result and its runs were
// refused as after a failed stage ("the last loading stage failed").
TEST_F(ControlCommands, ElasticLoadCaseStartsAfterAFailedRunAndEmptiesTheLoads)
{
    add_node(1, 3, 0, 0, 0);
    quiet([] { start_new_stage("a"); }); // a stage without its pieces: the run fails
    quiet([] { simulate_using_static_multistep(1); });
    ASSERT_EQ(query_simulate_flag(), -1);
    ASSERT_EQ(add_load(1, 1, 1.0, 0.0, 0.0), 0);
    int result = -1;
    quiet([&] { result = new_elastic_load_case("case B"); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(StageName, "case B");
    // The case starts with no load: the pattern of the load goes with it.
    EXPECT_EQ(theDomain.getNumLoadPatterns(), 0);
    EXPECT_NE(theHandler, nullptr);
    EXPECT_EQ(query_simulate_flag(), 0);
    const std::string out = quiet([&] { result = simulate_using_static_multistep(1); });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(out.find("the last loading stage failed"), std::string::npos) << out;
    EXPECT_NE(out.find("Checking analysis algorithm"), std::string::npos) << out;
}

// The variable-step run names the first piece its stage lacks, what it is and
// the statement that gives it, and runs nothing. An algorithm that iterates
// needs its convergence test first: a Newton algorithm defined before the
// test is refused, so the stage has none.
TEST_F(ControlCommands, VariableStepRunNamesItsFirstMissingPiece)
{
    struct Case {
        const char* name;
        std::function<void()> define;
        std::vector<std::string> said;
    };
    const auto algorithm = [] { define_algorithm_with_no_convergence_check_for_analysis(); };
    const auto solver = [] { define_solver_umfpack_for_analysis(); };
    const auto integrator = [] { define_dynamic_solution_advancement_integrator_newmark(0.5, 0.25); };
    const Case cases[] = {
        {"Newton before its test",
         [&] {
             define_algorithm_newton_for_analysis();
             define_convergence_test_Absolute_Norm_Unbalanced_Force(1e-6, 10);
             solver();
             integrator();
         },
         {"Newton iterates each step until a convergence test holds, and this stage has none yet",
          "Error: (simulate steps using variable transient algorithm) the stage has no analysis algorithm; define it "
          "with: define algorithm With_no_convergence_check;",
          "NewtonLineSearch, BFGS after a define convergence test statement)"}},
        {"no solver",
         [&] {
             algorithm();
             integrator();
         },
         {"Error: (simulate steps using variable transient algorithm) the stage has no solver (system of equations); "
          "define it with: define solver UMFPack;"}},
        {"no integrator",
         [&] {
             algorithm();
             solver();
         },
         {"Error: (simulate steps using variable transient algorithm) the stage has no dynamic "
          "integrator; define it with: define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int result = 0;
        VESKGLOBAL_SIMULATE_RETURN_FLAG = 0;  // the refused run before would hold the next stage back
        const std::string out = quiet([&] {
            start_new_stage("s");
            c.define();
            result = simulate_using_transient_variable_multistep(0.01, 10, 0.001, 0.1, 5);
        });
        EXPECT_EQ(result, -1);
        std::size_t at = 0;
        for (const std::string& text : c.said) {
            at = out.find(text, at);
            ASSERT_NE(at, std::string::npos) << text << "\n" << out;
        }
        EXPECT_NE(out.find("Nothing is run."), std::string::npos) << out;
        EXPECT_EQ(query_simulate_flag(), -1);
    }
}

// Each interface command names exactly its own file of the one coupler, the
// last name given wins, and nothing is read; the link command records the
// environment script below its directory.
TEST_F(ControlCommands, SolidFluidInterfaceCommandsNameTheCouplersFiles)
{
    ASSERT_NE(theSSFI, nullptr);
    using Getter = std::string (SSFI::*)() const;
    const std::vector<std::pair<std::function<int(std::string)>, Getter>> commands = {
        {define_solid_fluid_interface_VESK_nodes, &SSFI::getVESKNodesFile},
        {define_solid_fluid_interface_VESK_faces, &SSFI::getVESKSurfacesFile},
        {define_solid_fluid_interface_FOAM_nodes, &SSFI::getFoamNodesFile},
        {define_solid_fluid_interface_FOAM_faces, &SSFI::getFoamSurfacesFile},
    };
    for (std::size_t c = 0; c < commands.size(); ++c) {
        std::vector<std::string> before;
        for (const auto& [command, get] : commands) before.push_back((theSSFI->*get)());
        const std::string name = "file " + std::to_string(c) + ".txt";
        EXPECT_EQ(commands[c].first("first.txt"), 0);
        EXPECT_EQ(commands[c].first(name), 0);
        for (std::size_t o = 0; o < commands.size(); ++o)
            EXPECT_EQ((theSSFI->*commands[o].second)(), o == c ? name : before[o]) << c << " " << o;
    }
    EXPECT_FALSE(theSSFI->veskNodesRead());
    EXPECT_FALSE(theSSFI->foamSurfacesRead());
    EXPECT_EQ(theSSFI->getTime(), 0.0);
    EXPECT_EQ(theSSFI->getTolerance(), 0.5);
    EXPECT_EQ(theSSFI->getModelName(), "");

    // The interface names are not kept: each statement says so and fails.
    std::string out = quiet([] {
        EXPECT_EQ(define_solid_fluid_interface(""), -1);
        EXPECT_EQ(add_solid_fluid_interface("riverbed"), -1);
    });
    EXPECT_NE(out.find("Error: (add solid fluid interface) the solid-fluid interface \"riverbed\" is not recorded"),
              std::string::npos)
        << out;
    testing::internal::CaptureStdout();
    EXPECT_EQ(enable_link_openfoam("/opt/fluid"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " starting enable link with OpenFOAM \n");
    EXPECT_EQ(OPENFOAM_SOURCE_GLOBAL, "/opt/fluid/OpenFOAM-v1612+/etc/bashrc");
}

// A group statement that does nothing fails: a name that cannot name a
// result dataset, a group that does not exist, a kind that is neither node
// nor element. A group defined again keeps its items, says so once and
// succeeds. Each empties the group state all the same.
TEST_F(ControlCommands, GroupCommandsThatDoNothingFail)
{
    auto group = [](int (*command)(), const char* name, const char* kind, std::vector<int> items = {}) {
        PhyGrpName = name;
        PhyGrpType = kind;
        PhyGrpItems = std::move(items);
        int result = 0;
        quiet([&] { result = command(); });
        EXPECT_TRUE(PhyGrpName.empty() && PhyGrpType.empty() && PhyGrpItems.empty());
        return result;
    };
    EXPECT_EQ(group(define_physical_group, "base", "node"), 0);
    EXPECT_EQ(group(define_physical_group, "a/b", "node"), -1);
    EXPECT_EQ(group(define_physical_group, "base", "beam"), -1);
    EXPECT_EQ(group(add_items_to_physical_group, "base", "node", {1, 2}), 0);
    PhyGrpName = "base";
    PhyGrpType = "node";
    int again = -1;
    const std::string said = quiet([&] { again = define_physical_group(); });
    EXPECT_EQ(again, 0);
    EXPECT_EQ(said, "WARNING: the physical node group \"base\" is defined already (with 2 items); it keeps them, and "
                    "this statement changes nothing.\n");
    EXPECT_EQ(group(add_items_to_physical_group, "top", "node", {1}), -1);
    EXPECT_EQ(group(print_physical_group, "top", "node"), -1);
    EXPECT_EQ(group(remove_physical_group, "top", "node"), -1);
    EXPECT_EQ(group(print_physical_group, "base", "node"), 0);
    EXPECT_EQ(theDomain.get_physical_group("base", "node"), (std::set<int>{1, 2}));
    EXPECT_EQ(group(remove_physical_group, "base", "node"), 0);
}
