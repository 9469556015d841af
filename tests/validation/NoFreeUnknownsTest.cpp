// A stage of a model whose every DOF is held has a system of no free
// unknowns: it is in balance whatever its loads (the supports carry them).
// The tests that measure a norm of their own meet it at once; the average
// norms divide by the count of free unknowns, 0 / 0, no number, which never
// meets a tolerance. A step that fails so is told as the test's measure
// being no number there, with the tests that are met, not as iterations to
// allow or steps to shorten.
#include <gtest/gtest.h>

#include <string>

#include "VeskRun.h"

namespace {

// A unit brick, its eight nodes held along every DOF, loaded at one corner.
std::string heldBrick(const std::string& test, const std::string& run) {
    return "model name \"held\";\n"
           "add material No 1 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 elastic_modulus = 100*MPa "
           "poisson_ratio = 0.25;\n"
           "add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;\nadd node No 2 at (1*m, 0*m, 0*m) with 3 dofs;\n"
           "add node No 3 at (0*m, 1*m, 0*m) with 3 dofs;\nadd node No 4 at (1*m, 1*m, 0*m) with 3 dofs;\n"
           "add node No 5 at (0*m, 0*m, 1*m) with 3 dofs;\nadd node No 6 at (1*m, 0*m, 1*m) with 3 dofs;\n"
           "add node No 7 at (0*m, 1*m, 1*m) with 3 dofs;\nadd node No 8 at (1*m, 1*m, 1*m) with 3 dofs;\n"
           "add element No 1 type 8NodeBrick with nodes (5, 6, 8, 7, 1, 2, 4, 3) use material No 1;\n"
           "fix node No 1 dofs all; fix node No 2 dofs all; fix node No 3 dofs all; fix node No 4 dofs all;\n"
           "fix node No 5 dofs all; fix node No 6 dofs all; fix node No 7 dofs all; fix node No 8 dofs all;\n"
           "new loading stage \"s\";\n"
           "add load No 1 to node No 8 type linear Fz = -1000*N;\n"
           "define convergence test " +
           test + " tolerance = 1e-6 maximum_iterations = 3;\ndefine algorithm Newton;\ndefine solver UMFPack;\n" +
           run + "bye;\n";
}

const std::string staticRun = "define load factor increment 1;\nsimulate 1 steps using static algorithm;\n";
const std::string halvedStaticRun = "enable subincrement using minimum_time_step = 0.25;\n" + staticRun;
const std::string transientRun =
    "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
    "simulate 2 steps using transient algorithm time_step = 0.01*s;\n";

}  // namespace

TEST(NoFreeUnknowns, TheAverageTestsFailNamingTheirMeasureTheOthersConverge) {
    const std::string cause =
        ", whose measure is no number here: the system has no free unknowns (every DOF is held), and an average "
        "norm divides by their count (0 / 0), which meets no tolerance.";
    const std::string wayOn =
        "A system with no free unknowns is in balance: give a test that does not divide by their count (define "
        "convergence test Absolute_Norm_Unbalanced_Force, Relative_Norm_Unbalanced_Force or their "
        "Displacement_Increment forms), which it meets at once, or free the DOFs the stage should move (free node "
        "... dofs ...).";
    struct Case {
        const char* name;
        const char* test;
        const std::string& run;
        bool converges;
    } cases[] = {
        {"average_force_static", "Average_Norm_Unbalanced_Force", staticRun, false},
        {"average_increment_static", "Average_Norm_Displacement_Increment", staticRun, false},
        {"average_force_halved", "Average_Norm_Unbalanced_Force", halvedStaticRun, false},
        {"average_force_transient", "Average_Norm_Unbalanced_Force", transientRun, false},
        {"absolute_force_static", "Absolute_Norm_Unbalanced_Force", staticRun, true},
        {"relative_increment_transient", "Relative_Norm_Displacement_Increment", transientRun, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VeskRun run = runVesk(std::string("no_free_unknowns_") + c.name, heldBrick(c.test, c.run));
        EXPECT_EQ(run.status, c.converges ? 0 : 1) << run.output;
        EXPECT_EQ(run.output.find("Allow more iterations"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("-nan"), std::string::npos) << run.output;
        if (c.converges) {
            EXPECT_EQ(run.output.find("Error"), std::string::npos) << run.output;
            continue;
        }
        const std::string told = std::string("failed: its iterations did not meet the convergence test ") + c.test +
                                 " within maximum_iterations = 3" + cause;
        EXPECT_NE(run.output.find(told), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(wayOn), std::string::npos) << run.output;
    }
}
