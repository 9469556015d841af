// A stage that runs after statements of its script failed is computed without
// what they would have done: it says so when it starts, naming the first
// failed statement, and its result file records the count and that statement
// in the attributes Failed_Statements and First_Failed_Statement of its root
// group. A clean script's files hold 0 and an empty text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// One brick loaded at a corner; a while loop of three passes, each a new
// elastic load case of the same name with a load of the same number (both
// refused from the second pass on) and a run. The loop goes on after each
// refusal, and each refusal counts from the moment it is made: the second
// pass's run comes after 2 failed statements, the third's after 4; the end
// of the script counts 4, the first at line 19. A statement refused as it
// is read counts from its refusal, before the statement that holds it runs.
std::string loopScript(const std::string& loop)
{
    return R"(model name "lf";
add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;
add node No 2 at (1*m, 0*m, 0*m) with 3 dofs;
add node No 3 at (0*m, 1*m, 0*m) with 3 dofs;
add node No 4 at (1*m, 1*m, 0*m) with 3 dofs;
add node No 5 at (0*m, 0*m, 1*m) with 3 dofs;
add node No 6 at (1*m, 0*m, 1*m) with 3 dofs;
add node No 7 at (0*m, 1*m, 1*m) with 3 dofs;
add node No 8 at (1*m, 1*m, 1*m) with 3 dofs;
add material No 1 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 elastic_modulus = 20*MPa poisson_ratio = 0.0;
add element No 1 type 8NodeBrick with nodes (8, 7, 5, 6, 4, 3, 1, 2) use material No 1;
fix node No 1 dofs ux uy uz;
fix node No 2 dofs uy uz;
fix node No 3 dofs ux uz;
fix node No 4 dofs uz;
F = 1000*N;
pass = 1;
)" + loop + "bye;\n";
}

TEST(FailedStatementsRecord, AStatementThatFailsInALoopCountsAtEachPassFromTheMomentItFails)
{
    const struct {
        const char* name;
        std::string loop;
        // The counts the runs of the loop are warned of (none where 0), the
        // count the file of the last run records and the end's count.
        std::vector<int> warned;
        int recorded, closing;
        const char* first;
    } cases[] = {
        {"loop_failed_count",
         "while pass < 4 {\n"
         "    new elastic loading case \"c\";\n"
         "    add load No 5 to node No 8 type linear Fz = -F;\n"
         "    define algorithm With_no_convergence_check;\n"
         "    define solver UMFPack;\n"
         "    define load factor increment 1;\n"
         "    simulate 1 steps using static algorithm;\n"
         "    F = 2*F;\n"
         "    pass += 1;\n"
         "};\n",
         {2, 4}, 4, 4, "line 19 of \"loop_failed_count.zuv\": new elastic loading case \"c\";"},
        // The same statements in an if's block inside the loop: each counts
        // at its own line, once a pass.
        {"loop_if_failed_count",
         "while pass < 4 {\n"
         "    if (pass > 0) {\n"
         "        new elastic loading case \"c\";\n"
         "        add load No 5 to node No 8 type linear Fz = -F;\n"
         "    };\n"
         "    define algorithm With_no_convergence_check;\n"
         "    define solver UMFPack;\n"
         "    define load factor increment 1;\n"
         "    simulate 1 steps using static algorithm;\n"
         "    F = 2*F;\n"
         "    pass += 1;\n"
         "};\n",
         {2, 4}, 4, 4, "line 20 of \"loop_if_failed_count.zuv\": new elastic loading case \"c\";"},
        // One refusal in an if's block at the top level, then a run: warned
        // of 1, its file records 1.
        {"if_failed_count",
         "if (pass > 0) {\n"
         "    add load No 5 to node No 9 type linear Fz = -F;\n"
         "};\n"
         "new elastic loading case \"c\";\n"
         "add load No 5 to node No 8 type linear Fz = -F;\n"
         "define algorithm With_no_convergence_check;\n"
         "define solver UMFPack;\n"
         "define load factor increment 1;\n"
         "simulate 1 steps using static algorithm;\n",
         {1}, 1, 1, "line 19 of \"if_failed_count.zuv\": add load No 5 to node No 9 type linear Fz = -F;"},
        // An if refused as it is read (its condition no comparison) in a
        // loop of three runs counts from its refusal, once, before the loop
        // runs: its first run is warned of it and the stage's file records it
        // (before, the loop's runs counted none, and the end 1).
        {"loop_refused_if",
         "new loading stage \"c\";\n"
         "add load No 5 to node No 8 type linear Fz = -F;\n"
         "define algorithm With_no_convergence_check;\n"
         "define solver UMFPack;\n"
         "define load factor increment 1;\n"
         "while pass < 4 {\n"
         "    if pass > 0*m { print pass; };\n"
         "    simulate 1 steps using static algorithm;\n"
         "    pass += 1;\n"
         "};\n",
         {1}, 1, 1, "line 24 of \"loop_refused_if.zuv\": if pass > 0*m { print pass; };"},
        // A while refused as it is read in the block of a loop of two passes
        // without runs counts once, by its refusal, not once a pass.
        {"loop_refused_inner_while",
         "i = 0;\n"
         "while i < 2 {\n"
         "    j = 0;\n"
         "    while j > 1*m { j += 1; };\n"
         "    i += 1;\n"
         "};\n"
         "new loading stage \"c\";\n"
         "add load No 5 to node No 8 type linear Fz = -F;\n"
         "define algorithm With_no_convergence_check;\n"
         "define solver UMFPack;\n"
         "define load factor increment 1;\n"
         "simulate 1 steps using static algorithm;\n",
         {1}, 1, 1, "line 21 of \"loop_refused_inner_while.zuv\": while j > 1*m { j += 1; };"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const VeskRun run = runVesk(c.name, loopScript(c.loop));
        EXPECT_EQ(run.status, 1) << run.output;
        // Each run after a failure is warned of the count then, in order.
        std::size_t at = 0;
        for (const int count : c.warned) {
            const std::string warning = "WARNING: this stage runs after " + std::to_string(count) +
                                        (count == 1 ? " statement" : " statements") + " of the script failed";
            at = run.output.find(warning, at);
            ASSERT_NE(at, std::string::npos) << warning << "\n" << run.output;
            EXPECT_NE(run.output.find(std::string("The first failed statement: ") + c.first, at), std::string::npos)
                << run.output;
            ++at;
        }
        const std::string closing = std::to_string(c.closing) + (c.closing == 1 ? " statement" : " statements") +
                                    " failed; the first at line " +
                                    std::string(c.first).substr(5, std::string(c.first).find(':') - 5) + ".";
        EXPECT_NE(run.output.find(closing), std::string::npos) << closing << "\n" << run.output;
        H5FileReader file(run.resultFile("lf", "c"));
        ASSERT_TRUE(file.ok()) << run.output;
        EXPECT_EQ(file.intAttribute("Failed_Statements"), c.recorded);
        EXPECT_EQ(file.textAttribute("First_Failed_Statement"), c.first);
    }
}

} // namespace
