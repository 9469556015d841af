// Stages and runs on a model of test springs: the failures that block a
// script, and static runs checked against the spring's closed form.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "../domain/TestSpring.h"
#include "CommandFixture.h"
#include "Hdf5Dataset.h"
#include "analysis/DOF_Group.h"
#include "analysis/EquiSolnAlgo.h"
#include "analysis/FE_Element.h"
#include "commands/control.h"
#include "commands/loads.h"
#include "commands/model.h"
#include "domain/Node.h"
#include "output/ResultOutput.h"

namespace {

// Node 1 fixed, node 2 at x = 1 m free along x only, joined by a spring of
// stiffness k; load 1 pulls node 2 along x with P (growing with the time).
class StageCommands : public CommandTest {
protected:
    void build(double k = 100.0) { build_with(new TestSpring(1, 1, 2, k, 0.0)); }
    // The same with the given spring between nodes 1 and 2.
    void build_with(Element* spring) {
        add_node(1, 3, 0, 0, 0);
        add_node(2, 3, 1, 0, 0);
        theDomain.addElement(spring);
        add_support_to_all_dofs_of_node(1);
        add_support_to_node(2, 2);
        add_support_to_node(2, 3);
    }
    // A stage with load `number` of P pulling node 2 along x.
    void loaded_stage(const char* name, int number = 1, double P = 10.0) {
        ASSERT_EQ(start_new_stage(name), 0);
        disable_output();
        add_load(number, 2, P, 0.0, 0.0);
    }
    void define_static_pieces(double increment) {
        define_convergence_test_Absolute_Norm_Unbalanced_Force(1e-8, 10);
        define_algorithm_newton_for_analysis();
        define_solver_profilespd_for_analysis();
        define_static_solution_advancement_integrator_load_control(increment);
    }
    double ux(int node) { return theDomain.getNode(node)->getDisp()(0); }
};

// A test spring that counts the springs alive: whether clearing the model
// deleted it.
class CountedSpring : public TestSpring {
public:
    CountedSpring(int tag, int node1, int node2, double k) : TestSpring(tag, node1, node2, k, 0.0) { ++alive; }
    ~CountedSpring() override { --alive; }
    static inline int alive = 0;
};

} // namespace

TEST_F(StageCommands, StaticRunReachesTheClosedFormDisplacement)
{
    build(100.0);
    loaded_stage("loading");
    define_static_pieces(0.25);
    int result = -1;
    const std::string out = quiet([&] { result = simulate_using_static_multistep(4); });
    EXPECT_EQ(result, 0) << out;
    EXPECT_NEAR(ux(2), 10.0 / 100.0, 1e-12);
    EXPECT_EQ(query_simulate_flag(), 0);
    EXPECT_NE(out.find("Checking static integration handler"), std::string::npos);

    // The next stage freezes load 1 at its final factor and adds load 2.
    loaded_stage("more", 2, 5.0);
    define_static_pieces(1.0);
    quiet([&] { result = simulate_using_static_multistep(1); });
    EXPECT_EQ(result, 0);
    EXPECT_NEAR(ux(2), 15.0 / 100.0, 1e-12);
}

// A load whose node has left the model by a way that no statement checks
// (the removal statement refuses a node that a load uses) would apply
// nothing: each run refuses to start, naming the load and the node, and
// computes nothing; with the load removed, as the message says, the run
// reaches P / k.
TEST_F(StageCommands, ALoadOnANodeGoneFromTheModelRefusesTheRun)
{
    std::ofstream("pairs.txt") << "0 0\n1 1\n";
    struct Case {
        const char* name;
        std::function<int()> add;
        const char* told;
    } const cases[] = {
        {"linear force history", [] { return add_force_time_history_linear(5, 3, 1, 1.0); },
         "load No 5, a force history of type linear on node 3, DOF 1, names a node that does not exist"},
        {"pairs force history", [] { return add_force_time_history_path_time_series(5, 3, 1, 1.0, "pairs.txt"); },
         "load No 5, a force history of type path_time_series on node 3, DOF 1, names a node that does not exist"},
        {"plain load", [] { return add_load(5, 3, 1.0, 0.0, 0.0); },
         "load No 5 puts a force on node 3, which is not in the model"},
    };
    for (const Case& c : cases) {
        for (const int kind : {0, 1, 2}) {  // static, transient, variable-step
            wipe_model();
            build_with(new TestSpring(1, 1, 2, 100.0, 1.0));
            add_node(3, 3, 2, 0, 0);
            loaded_stage("loads");
            ASSERT_EQ(quiet([&] { ASSERT_EQ(c.add(), 0); }), "") << c.name;
            delete theDomain.removeNode(3);
            int result = 0;
            std::string out;
            if (kind > 0) {
                define_algorithm_with_no_convergence_check_for_analysis();
                define_solver_umfpack_for_analysis();
                define_dynamic_solution_advancement_integrator_newmark(0.5, 0.25);
                out = quiet([&] {
                    result = kind == 1 ? simulate_using_transient_multistep(0.01, 2)
                                       : simulate_using_transient_variable_multistep(0.01, 2, 0.001, 0.01, 10);
                });
            } else {
                define_static_pieces(1.0);
                out = quiet([&] { result = simulate_using_static_multistep(1); });
            }
            EXPECT_EQ(result, -1) << c.name << "\n" << out;
            EXPECT_NE(out.find(c.told), std::string::npos) << c.name << "\n" << out;
            EXPECT_NE(out.find("remove load No 5;"), std::string::npos) << c.name;
            EXPECT_EQ(out.find("no force is applied"), std::string::npos) << c.name;
            EXPECT_EQ(ux(2), 0.0) << c.name;
        }
    }
    wipe_model();
    build();
    add_node(3, 3, 2, 0, 0);
    loaded_stage("mended");
    quiet([] { add_force_time_history_linear(5, 3, 1, 1.0); });
    delete theDomain.removeNode(3);
    ASSERT_EQ(remove_load(5), 0);
    define_static_pieces(1.0);
    int result = -1;
    const std::string out = quiet([&] { result = simulate_using_static_multistep(1); });
    EXPECT_EQ(result, 0) << out;
    EXPECT_NEAR(ux(2), 10.0 / 100.0, 1e-12);
}

TEST_F(StageCommands, RunBeforeAnyStageFailsAndBlocksTheNextStage)
{
    build();
    int result = 0;
    std::string out = quiet([&] { result = simulate_using_static_multistep(1); });
    EXPECT_EQ(result, -1);
    EXPECT_NE(out.find("Fail!\n Potential User Input ERROR!: Did you define new loading stage?\nHint: this "
                       "analysis needs a constraint handler"),
              std::string::npos)
        << out;
    EXPECT_EQ(query_simulate_flag(), -1);

    out = quiet([&] { result = start_new_stage("next"); });
    EXPECT_EQ(result, -1);
    EXPECT_NE(out.find("Error: (new loading stage) the last loading stage failed"), std::string::npos) << out;
    EXPECT_TRUE(StageName.empty());
    out = quiet([&] { result = simulate_using_static_multistep(1); });
    EXPECT_NE(out.find("Error: (simulate steps using static algorithm) the last loading stage failed"),
              std::string::npos)
        << out;
}

TEST_F(StageCommands, EachMissingPieceIsNamedByItsCheckLine)
{
    struct Case {
        const char* missing;
        std::function<void()> define;
    };
    const Case cases[] = {
        {"Checking analysis algorithm", [] {
             define_solver_profilespd_for_analysis();
             define_static_solution_advancement_integrator_load_control(1.0);
         }},
        {"Checking system of equation handler", [] {
             define_algorithm_with_no_convergence_check_for_analysis();
             define_static_solution_advancement_integrator_load_control(1.0);
         }},
        {"Checking static integration handler", [] {
             define_algorithm_with_no_convergence_check_for_analysis();
             define_solver_umfpack_for_analysis();
         }},
    };
    for (const Case& c : cases) {
        VESKGLOBAL_SIMULATE_RETURN_FLAG = 0;
        start_new_stage("s");
        c.define();
        int result = 0;
        const std::string out = quiet([&] { result = simulate_using_static_multistep(1); });
        EXPECT_EQ(result, -1) << c.missing;
        const auto at = out.find(c.missing);
        ASSERT_NE(at, std::string::npos) << out;
        EXPECT_EQ(out.substr(out.find_first_not_of('.', at + std::string(c.missing).size()), 5), "Fail!");
    }
}

TEST_F(StageCommands, AlgorithmBeforeItsTestIsRefused)
{
    start_new_stage("s");
    std::string out;
    int result = 0;
    out = quiet([&] { result = define_algorithm_newton_for_analysis(); });
    EXPECT_EQ(result, -1);
    EXPECT_NE(out.find("Error: (define algorithm Newton) Newton iterates each step until a convergence "
                       "test holds, and this stage has none yet"),
              std::string::npos)
        << out;
    EXPECT_EQ(theAlgorithm, nullptr);
    EXPECT_EQ(define_algorithm_modifiednewton_for_analysis(), -1);
    EXPECT_EQ(enable_newton_with_subincrement(0.01), -1);
    EXPECT_FALSE(theResults.whether_sub_stepping_is_enabled());
}

TEST_F(StageCommands, SubSteppingFollowsTheLastOfTheTwoCommands)
{
    start_new_stage("s");
    define_convergence_test_Absolute_Norm_Unbalanced_Force(1e-6, 5);
    enable_simulation_subincrement(0.01);
    define_algorithm_newton_for_analysis();
    EXPECT_FALSE(theResults.whether_sub_stepping_is_enabled());
    enable_simulation_subincrement(0.01);
    EXPECT_TRUE(theResults.whether_sub_stepping_is_enabled());
    EXPECT_DOUBLE_EQ(theResults.get_Minimum_SubStepping_Size(), 0.01);
}

TEST_F(StageCommands, TheTestInTheSlotAtRunTimeDecidesConvergence)
{
    build();
    loaded_stage("s");
    define_convergence_test_Absolute_Norm_Unbalanced_Force(1e-8, 10);
    define_algorithm_newton_for_analysis();
    define_convergence_test_Absolute_Norm_Displacement_Increment(1e-9, 7);
    ConvergenceTest* second = theConvergenceTest;
    define_solver_profilespd_for_analysis();
    define_static_solution_advancement_integrator_load_control(1.0);
    quiet([] { simulate_using_static_multistep(1); });
    EXPECT_EQ(theAlgorithm->getConvergenceTest(), second);
}

TEST_F(StageCommands, TimingReportNamedAfterModelAndStage)
{
    // Any name is a name: a short one ("p", "abc") names its report as a
    // long one does.
    build();
    ModelName = "bar";
    loaded_stage("pull");
    define_static_pieces(1.0);
    for (const std::string name : {"times", "abc", "p"}) {
        SCOPED_TRACE(name);
        std::remove(("bar_pull_" + name).c_str());
        profiling_results_filename = name;
        quiet([] { simulate_using_static_multistep(1); });
        std::ifstream report("bar_pull_" + name);
        ASSERT_TRUE(report.good());
        std::string header;
        std::getline(report, header);
        EXPECT_EQ(header, "bar_pull");
    }
    profiling_results_filename.clear();
}

TEST_F(StageCommands, StageStartNamesTheResultFileAndWritesIt)
{
    build();
    ModelName = "bar";
    loaded_stage("pull");
    enable_output();
    define_static_pieces(1.0);
    int result = -1;
    const std::string out = quiet([&] { result = simulate_using_static_multistep(1); });
    EXPECT_EQ(result, 0) << out;
    EXPECT_TRUE(std::filesystem::exists("bar_pull.h5.zuvoutput"));
}

// The wipe starts a new model: a failed run of the model before blocks none
// of its stages (before, the flag stayed, and a complete model after
// `restart` was refused at its stage and its run).
TEST_F(StageCommands, WipeModelReleasesTheStageAndClearsTheFlag)
{
    build();
    start_new_stage("s");
    define_static_pieces(1.0);
    VESKGLOBAL_SIMULATE_RETURN_FLAG = -3;
    wipe_model();
    EXPECT_EQ(theHandler, nullptr);
    EXPECT_EQ(theSOE, nullptr);
    EXPECT_EQ(theDomain.getNumNodes(), 0);
    EXPECT_EQ(query_simulate_flag(), 0);
    build();
    int result = -1;
    quiet([&] { result = start_new_stage("t"); });
    EXPECT_EQ(result, 0);
}

// A restart deletes the model's objects and the stage's pieces; the end of the
// run leaves them to the process's end. Either way the model is empty after
// it, and the stage's result file is completed: it opens, it has the time of
// its end, and it holds the spring's closed-form displacement P / k.
TEST_F(StageCommands, RestartDeletesTheModelAndTheRunsEndLeavesItBothCompleteTheFile)
{
    struct Case {
        const char* stage;
        void (*clear)();
        bool deleted;
    };
    const Case cases[] = {
        {"restarted", [] { wipe_model(); }, true},
        {"ended", [] { end_run_model("bye"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        // What an earlier end of a run left to the process's end (this test
        // repeated in one process) stays: counts are taken from here on.
        const int springsBefore = CountedSpring::alive;
        const int wrappersBefore = FE_Element::numWrappers();
        const int groupsBefore = DOF_Group::numGroups();
        ModelName = "bar";
        build_with(new CountedSpring(1, 1, 2, 100.0));
        ASSERT_EQ(start_new_stage(c.stage), 0);
        enable_output();
        add_load(1, 2, 10.0, 0.0, 0.0);
        define_static_pieces(1.0);
        int result = -1;
        std::string out = quiet([&] { result = simulate_using_static_multistep(1); });
        ASSERT_EQ(result, 0) << out;
        ASSERT_EQ(CountedSpring::alive, springsBefore + 1);
        ASSERT_GT(FE_Element::numWrappers(), wrappersBefore);
        ASSERT_GT(DOF_Group::numGroups(), groupsBefore);
        const int wrappers = FE_Element::numWrappers();
        const int groups = DOF_Group::numGroups();

        out = quiet(c.clear);
        const std::string file = std::string("bar_") + c.stage + ".h5.zuvoutput";
        EXPECT_NE(out.find("Results written to " + file), std::string::npos) << out;
        EXPECT_EQ(theDomain.getNumNodes(), 0);
        EXPECT_EQ(theDomain.getNumElements(), 0);
        EXPECT_EQ(theDomain.getNumSPs(), 0);
        EXPECT_EQ(CountedSpring::alive, springsBefore + (c.deleted ? 0 : 1));
        EXPECT_EQ(FE_Element::numWrappers(), c.deleted ? wrappersBefore : wrappers);
        EXPECT_EQ(DOF_Group::numGroups(), c.deleted ? groupsBefore : groups);

        EXPECT_EQ(readDataset<int>(file, "/Number_of_Time_Steps").at(0), 2) << "the initial step and the one run";
        EXPECT_EQ(datasetClass(file, "/Date_and_Time_End"), H5T_STRING);
        const std::vector<int> index = readDataset<int>(file, "/Model/Nodes/Index_to_Generalized_Displacements");
        std::vector<hsize_t> dims;
        const std::vector<double> u = readDataset<double>(file, "/Model/Nodes/Generalized_Displacements", &dims);
        ASSERT_EQ(dims.size(), 2u);
        ASSERT_GT(index.size(), 2u);
        EXPECT_NEAR(u.at(static_cast<std::size_t>(index[2]) * dims[1] + dims[1] - 1), 10.0 / 100.0, 1e-6);
        // The end of the run is the end of the process, which the test is
        // not: the stage's pieces it left go with the next restart.
        wipe_model();
    }
}

TEST_F(StageCommands, RefusedSolidFluidRunChangesNothing)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(simulate_using_soild_fluid_interaction_transient_multistep(0.01, 10), -1);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(theDomain.hasSolidFluidInteraction());
    EXPECT_EQ(query_simulate_flag(), 0);
    EXPECT_EQ(start_new_stage("still possible"), 0);
}

TEST_F(StageCommands, DisplacementControlDrivesTheNamedDofOfTheNode)
{
    build(100.0);
    loaded_stage("push");
    define_convergence_test_Absolute_Norm_Unbalanced_Force(1e-8, 10);
    define_algorithm_newton_for_analysis();
    define_solver_umfpack_for_analysis();
    // DOF 1 of the language is the node's first DOF (ux).
    define_static_solution_advancement_integrator_displacement_control(2, 1, 0.002);
    int result = -1;
    quiet([&] { result = simulate_using_static_multistep(2); });
    EXPECT_EQ(result, 0);
    EXPECT_NEAR(ux(2), 0.004, 1e-12);
}
