// A stage that runs after statements of its script failed is computed without
// what they would have done: it says so when it starts, naming the first
// failed statement, and its result file records the count and that statement
// in the attributes Failed_Statements and First_Failed_Statement of its root
// group. A clean script's files hold 0 and an empty text.
#include <gtest/gtest.h>

#include <string>

#include "../output/H5FileReader.h"
#include "VeskRun.h"

namespace {

// One mass on a truss; the statements at lines 6 and 12 are refused (a
// second truss of a negative cross section, a load on a node that does not
// exist).
const char* const script = R"(model name "failing";
add material No 1 type uniaxial_elastic elastic_modulus = 1e6*Pa viscoelastic_modulus = 0*Pa*s;
add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;
add node No 2 at (1*m, 0*m, 0*m) with 3 dofs;
add element No 1 type truss with nodes (1, 2) use material No 1 cross_section = 1*m^2 mass_density = 0*kg/m^3;
add element No 2 type truss with nodes (1, 2) use material No 1 cross_section = -1*m^2 mass_density = 0*kg/m^3;
fix node No 1 dofs ux uy uz;
fix node No 2 dofs uy uz;
add mass to node No 2 mx = 1*kg my = 1*kg mz = 1*kg;
new loading stage "first";
define algorithm With_no_convergence_check;
add load No 1 to node No 7 type linear Fx = 1*N;
define solver UMFPack;
define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;
simulate 2 steps using transient algorithm time_step = 0.01*s;
add load No 2 to node No 8 type linear Fx = 1*N;
simulate 2 steps using transient algorithm time_step = 0.01*s;
new loading stage "second";
define algorithm With_no_convergence_check;
define solver UMFPack;
define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;
simulate 2 steps using transient algorithm time_step = 0.01*s;
bye;
)";

const char* const firstFailed =
    "line 6 of \"failed_statements.zuv\": add element No 2 type truss with nodes (1, 2) use material No 1 "
    "cross_section = -1*m^2 mass_density = 0*kg/m^3;";

TEST(FailedStatementsRecord, EachStageSaysSoAndItsFileRecordsTheCountAndTheFirst)
{
    const VeskRun run = runVesk("failed_statements", script);
    EXPECT_NE(run.status, 0);
    // Told at the first run of each stage, and again at a run of the stage
    // after more statements failed.
    const std::string told = "The first failed statement: " + std::string(firstFailed);
    const auto first = run.output.find("this stage runs after 2 statements of the script failed");
    ASSERT_NE(first, std::string::npos) << run.output;
    EXPECT_NE(run.output.find(told, first), std::string::npos);
    const auto again = run.output.find("this stage runs after 3 statements of the script failed", first);
    ASSERT_NE(again, std::string::npos) << run.output;
    const auto second = run.output.find("this stage runs after 3 statements", again + 1);
    ASSERT_NE(second, std::string::npos) << "the second stage is told too";
    EXPECT_GT(second, run.output.find("Starting new stage: second"));

    // The first stage's file holds the count at its last run.
    const struct {
        const char* stage;
        int failed;
    } stages[] = {{"first", 3}, {"second", 3}};
    for (const auto& stage : stages) {
        H5FileReader file(run.resultFile("failing", stage.stage));
        ASSERT_TRUE(file.ok()) << stage.stage;
        EXPECT_EQ(file.intAttribute("Failed_Statements"), stage.failed) << stage.stage;
        EXPECT_EQ(file.textAttribute("First_Failed_Statement"), firstFailed) << stage.stage;
    }
}

TEST(FailedStatementsRecord, ACleanScriptsFileRecordsNone)
{
    std::string clean = script;
    for (const char* refused : {"cross_section = -1*m^2", "node No 7", "node No 8"}) {
        const std::string fixed = std::string(refused) == "cross_section = -1*m^2" ? "cross_section = 1*m^2" : "node No 2";
        clean.replace(clean.find(refused), std::string(refused).size(), fixed);
    }
    const VeskRun run = runVesk("no_failed_statements", clean);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("statements of the script failed"), std::string::npos);
    H5FileReader file(run.resultFile("failing", "first"));
    ASSERT_TRUE(file.ok());
    ASSERT_TRUE(file.hasAttribute("Failed_Statements"));
    EXPECT_EQ(file.intAttribute("Failed_Statements"), 0);
    EXPECT_EQ(file.textAttribute("First_Failed_Statement"), "");
}

} // namespace
