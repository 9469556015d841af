// A model saved by save_model comes back with restart_model.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "CommandFixture.h"
#include "commands/control.h"
#include "commands/loads.h"
#include "commands/model.h"
#include "domain/LoadPattern.h"
#include "domain/NodalLoad.h"
#include "domain/Node.h"
#include "output/ResultOutput.h"

namespace {

using RestartCommands = CommandTest;

std::string quiet(const std::function<int()>& run, int& result)
{
    return ::quiet([&] { result = run(); });
}

} // namespace

TEST_F(RestartCommands, NodesSupportsMassesAndLoadsComeBack)
{
    ModelName = "bar";
    int result = -1;
    quiet([] { return start_new_stage("one"); }, result);
    add_node(1, 3, 0, 0, 0);
    add_node(2, 6, 1, 2, 3);
    add_support_to_all_dofs_of_node(1);
    add_mass_to_node(2, 1, 2, 3, 4, 5, 6);
    add_load(4, 2, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0);
    theDomain.set_analysis_type(1); // the state of a static run, which names the file
    quiet([] { return save_model(); }, result);
    ASSERT_EQ(result, 0);
    const std::string file = restart_file_name();
    ASSERT_TRUE(std::filesystem::exists(file)) << file;

    wipe_model();
    ASSERT_EQ(query_domain_number_of_nodes(), 0);
    quiet([&] { return restart_model(file); }, result);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(query_domain_number_of_nodes(), 2);
    EXPECT_EQ(query_domain_number_of_sp_constraints(), 3);
    Node* node = theDomain.getNode(2);
    ASSERT_NE(node, nullptr);
    EXPECT_DOUBLE_EQ(node->getCrds()(2), 3.0);
    EXPECT_DOUBLE_EQ(node->getMass()(5, 5), 6.0);
    NodalLoadIter& loads = theDomain.getLoadPattern(4)->getNodalLoads();
    const NodalLoad* load = loads();
    ASSERT_NE(load, nullptr);
    EXPECT_DOUBLE_EQ((*load->getLoad())(4), 5.0);
}

TEST_F(RestartCommands, ARunWithoutAModelNameTakesTheRestartedModelsName)
{
    // The first run names its model and saves it.
    ModelName = "layer";
    int result = -1;
    quiet([] { return start_new_stage("gravity"); }, result);
    add_node(1, 3, 0, 0, 0);
    theDomain.set_analysis_type(1); // the state of a static run, which names the file
    quiet([] { return save_model(); }, result);
    ASSERT_EQ(result, 0);
    const std::string file = restart_file_name();

    // A later run that names no model restarts from it: its next stage's
    // result file is named after the saved model, not "_after...".
    wipe_model();
    ModelName.clear();
    StageName.clear();
    std::string said = quiet([&] { return restart_model(file); }, result);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(ModelName, "layer");
    EXPECT_NE(said.find("Model name \"layer\" is taken from the restart file"), std::string::npos) << said;
    quiet([] { return start_new_stage("after"); }, result);
    EXPECT_EQ(theResults.getModelName(), "layer");
    EXPECT_EQ(restart_file_name().rfind("layer_after_", 0), 0u) << restart_file_name();

    // A run that named its model keeps its own name.
    wipe_model();
    ModelName = "mine";
    quiet([&] { return restart_model(file); }, result);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(ModelName, "mine");
}

TEST_F(RestartCommands, MoreThanOneFileOrAnUnreadableFileIsRefused)
{
    add_node(1, 3, 0, 0, 0);
    int result = 0;
    std::string out = quiet([] { return restart_model("a.vesk, b.vesk"); }, result);
    EXPECT_EQ(result, -1);
    EXPECT_NE(out.find("Error: (restart model using file) \"a.vesk, b.vesk\" names more than one file"),
              std::string::npos)
        << out;
    out = quiet([] { return restart_model("none.vesk"); }, result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(query_domain_number_of_nodes(), 1);
}
