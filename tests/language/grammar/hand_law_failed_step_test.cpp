// A hand-written law that no statement makes (the perfectly plastic von
// Mises model vonMisesPPLT, made here by its command function) in a brick
// whose step fails: the restart file written at the failure holds the
// committed state with its own tangent, and a run read from it goes on from
// that state. Both runs are scripts run by the parser in this process.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "commands/materials.h"
#include "commands/session.h"
#include "language/failures.h"
#include "ScriptInProcess.h"
#include "../../validation/TiedShearCube.h"

namespace {

// Runs the statements as a script in a fresh model, the material made by
// `material` first; what it wrote.
template <class MakeMaterial>
std::string runScript(const std::string& statements, MakeMaterial material) {
    std::ofstream("statements.zuv") << statements;
    wipe_model();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    material();
    script_in_process::parseFile("statements.zuv");
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    reset_statement_failures();
    return out + err;
}

// The displacements "print node" wrote last for a node: three values.
bool printedDisplacements(const std::string& output, double (&u)[3]) {
    const std::size_t at = output.rfind("Displacements");
    if (at == std::string::npos) return false;
    std::istringstream line(output.substr(output.find(':', at) + 1));
    return static_cast<bool>(line >> u[0] >> u[1] >> u[2]);
}

}  // namespace

// A brick in simple shear (G = 4 MPa, 1 m cube, its top tied: F = 4e6 u)
// pushed by 2 kN a step with one Newton iteration a step: the third step
// (6 kN, |tau| = 6 kPa past the yield stress 8 / sqrt(3) kPa) yields and
// fails, and the file written at the failure holds the state of 4 kN,
// elastic. Its tangent is that state's, not the failed plastic trial's
// (of no shear stiffness along the push): the run read from it unloads by
// 2 kN elastically, u = 1e-3 - 2e3 / 4e6 = 5e-4 m, in one step of
// With_no_convergence_check or Newton, and a 1 kN pull across stays elastic
// (|tau| = sqrt(4^2 + 1) kPa below the yield stress), u_y = 2.5e-4 m. (The
// failed trial's tangent, which the record held before, has no shear
// stiffness along the push; the update that begins the step forms the
// law's tangent again from the state it reads, so that the run gave the
// same answers then.)
TEST(HandLawFailedStep, AFileWrittenAtAFailedStepHoldsTheTangentOfTheStateItSaves) {
    const auto previous = script_in_process::enterScratch("hand_law_failed_step");
    const auto material = [] {
        ASSERT_EQ(add_constitutive_model_NDMaterialLT_vonmises_perfectly_plastic(1, 2000.0, 10e6, 0.25, 8e3, 0.0, 50,
                                                                                  1e-12, 0.0),
                  0);
    };
    const std::string cube = tiedShearCube();
    const std::string failed =
        runScript("model name \"b\";\n" + cube +
                      "add element No 1 type 8NodeBrick with nodes (8, 7, 5, 6, 4, 3, 1, 2) use material No 1;\n"
                      "new loading stage \"push\";\nadd load No 1 to node No 5 type linear Fx = 2*kN;\n"
                      "define load factor increment 1;\n"
                      "define convergence test Norm_Unbalance tolerance = 1e-6 maximum_iterations = 1 verbose_level "
                      "= 0;\ndefine algorithm Newton;\ndefine solver UMFPack;\n"
                      "simulate 3 steps using static algorithm;\nbye;\n",
                  material);
    const std::string file = "b_push_at_load_factor_2._RESTART.vesk";
    ASSERT_TRUE(std::ifstream(file).good()) << failed;
    struct Continuation {
        const char* load;
        const char* algorithm;
        int dof;
        double u;
    };
    int run = 0;
    for (const Continuation& c : {Continuation{"Fx = -2*kN", "With_no_convergence_check", 0, 5e-4},
                                  Continuation{"Fx = -2*kN", "Newton", 0, 5e-4},
                                  Continuation{"Fy = 1*kN", "With_no_convergence_check", 1, 2.5e-4}}) {
        SCOPED_TRACE(std::string(c.load) + " by " + c.algorithm);
        const std::string continued = runScript(
            "restart model using file \"" + file + "\";\nmodel name \"c" + std::to_string(++run) +
                "\";\nnew loading stage \"more\";\n" +
                "add load No 2 to node No 5 type linear " + c.load +
                ";\ndefine load factor increment 1;\n"
                "define convergence test Norm_Unbalance tolerance = 1e-6 maximum_iterations = 30 verbose_level = 0;\n"
                "define algorithm " +
                c.algorithm +
                ";\ndefine solver UMFPack;\nsimulate 1 steps using static algorithm;\nprint node No 5;\nbye;\n",
            [] {});
        double u[3];
        ASSERT_TRUE(printedDisplacements(continued, u)) << continued;
        // print node writes six digits.
        EXPECT_NEAR(u[c.dof], c.u, 1e-5 * c.u) << continued;
    }
    script_in_process::leaveScratch(previous);
}
