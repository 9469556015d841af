// Models saved by one run and restarted by another, which defines nothing
// but what its next stage needs: the restarted run takes the step that the
// run that went on takes. The process-wide integration settings and the
// polynomial-chaos triple products are not part of any element's record; the
// restart file carries them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "StageResults.h"
#include "SmallModels.h"
#include "VeskRun.h"

namespace {

// A unit cube whose base, nodes 1 to 4 at z = 0, is held, which leaves nodes 5 to 8 on top free to
// move. The element refers to material number 1, so a script that includes this text adds that
// material first, as kMultiYieldSave does.
const char* const kBrickNodes =
    "add node number 1 at (0*m, 0*m, 0*m) with 3 dofs;\n"
    "add node number 2 at (1*m, 0*m, 0*m) with 3 dofs;\n"
    "add node number 3 at (0*m, 1*m, 0*m) with 3 dofs;\n"
    "add node number 4 at (1*m, 1*m, 0*m) with 3 dofs;\n"
    "add node number 5 at (0*m, 0*m, 1*m) with 3 dofs;\n"
    "add node number 6 at (1*m, 0*m, 1*m) with 3 dofs;\n"
    "add node number 7 at (0*m, 1*m, 1*m) with 3 dofs;\n"
    "add node number 8 at (1*m, 1*m, 1*m) with 3 dofs;\n"
    "add element number 1 type 8NodeBrick with nodes (8, 7, 5, 6, 4, 3, 1, 2) use material number 1;\n"
    "fix node number 1 dofs all;\nfix node number 2 dofs all;\nfix node number 3 dofs all;\n"
    "fix node number 4 dofs all;\n";

// A brick of the multi-yield clay whose integration settings are defined
// once, by the run that saves it.
const char* const kMultiYieldSave =
    "model name \"my\";\n"
    "new loading stage \"one\";\n"
    "define NDMaterial constitutive integration algorithm Backward_Euler yield_function_relative_tolerance = 1e-10 "
    "stress_relative_tolerance = 1e-10 maximum_iterations = 30;\n"
    "add material No 1 type vonMisesMultipleYieldSurfaceGoverGmax mass_density = 2000*kg/m^3 initial_shear_modulus "
    "= 80*MPa poisson_ratio = 0.3 total_number_of_shear_modulus = 6 GoverGmax = \"1, 0.95, 0.8, 0.6, 0.4, 0.2\" "
    "ShearStrainGamma = \"0, 1e-5, 1e-4, 3e-4, 1e-3, 3e-3\";\n"
    "include \"brick_nodes.zuv\";\n"
    "add load number 1 to node number 8 type linear Fx = 1*kN;\n"
    "define algorithm With_no_convergence_check;\n"
    "define solver UMFPack;\n"
    "define load factor increment 1;\n"
    "simulate 1 steps using static algorithm;\n"
    "save model;\n";
// Holds neither the material nor the NDMaterial integration settings on purpose: with them here,
// the test would pass even if the restart file lost them. Two steps of 0.5 bring the 1 kN on in
// full.
const char* const kMultiYieldNext =
    "new loading stage \"two\";\n"
    "add load number 2 to node number 8 type linear Fy = 1*kN;\n"
    "define algorithm With_no_convergence_check;\n"
    "define solver UMFPack;\n"
    "define load factor increment 0.5;\n"
    "simulate 2 steps using static algorithm;\n"
    "bye;\n";

// The stochastic shear beam of the examples, pushed and saved.
const std::string kBeamSave = small_models::stochasticShearBeam("0*kg/m^3") +
    "new loading stage \"push\";\n"
    "add load No 1 to node No 2 type linear Fx = 10*kN;\n"
    "define algorithm With_no_convergence_check;\n"
    "define solver UMFPack;\n"
    "define load factor increment 1;\n"
    "simulate 1 steps using static algorithm;\n"
    "save model;\n";
// Defines no triple product, so a restarted run has just what the file gives it. The load is
// number 2 because the saved model already has a number 1.
const char* const kBeamNext =
    "new loading stage \"again\";\n"
    "add load No 2 to node No 2 type linear Fx = 10*kN;\n"
    "define algorithm With_no_convergence_check;\n"
    "define solver UMFPack;\n"
    "define load factor increment 1;\n"
    "simulate 1 steps using static algorithm;\n"
    "bye;\n";

// Returns the first match in directory order, which is unspecified, so the folder should hold one
// restart file. Without a match the result is empty, and callers assert on that before using it.
std::string restartFileIn(const std::filesystem::path& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().string().ends_with("_RESTART.vesk")) return entry.path().string();
    return {};
}

// Runs `save` + `next` straight on, then `next` from the restart file in a
// new run, and compares every DOF of the given nodes over `next`'s steps.
void expectSameNextStage(const std::string& name, const std::string& save, const std::string& next,
                         const std::string& model, const std::string& stage, const std::vector<int>& nodes, int dofs) {
    const std::vector<InputFile> files = {{"brick_nodes.zuv", kBrickNodes}};
    const VeskRun straight = runVesk(name + "_straight", save + next, files);
    ASSERT_EQ(straight.status, 0) << straight.output;
    // The straight run wrote this file at its save statement, before `next` began, so it holds the
    // state between the two stages although that run went on.
    const std::string saved = restartFileIn(straight.folder);
    ASSERT_FALSE(saved.empty()) << straight.output;
    // No input files are passed here: mesh and material have to come from the restart file.
    const VeskRun restarted = runVesk(name + "_restarted", "restart model using file \"" + saved + "\";\n" + next);
    ASSERT_EQ(restarted.status, 0) << restarted.output;
    EXPECT_EQ(restarted.output.find("ERROR"), std::string::npos) << restarted.output;

    const StageResults a(straight.resultFile(model, stage)), b(restarted.resultFile(model, stage));
    ASSERT_TRUE(a.ok() && b.ok()) << restarted.output;
    // The loops below index both files by a's steps, so the counts must agree first.
    ASSERT_EQ(a.steps(), b.steps());
    // The scale of the tolerance is what the last listed node moves along x and y within this
    // stage, not its total displacement, which the saved stage contributes to. Moves of 0.2 mm and
    // -0.3 mm give 0.5 mm, hence a tolerance of 5e-7 mm.
    const double moved = std::fabs(a.displacement(nodes.back(), 1, -1) - a.displacement(nodes.back(), 1, 0)) +
                         std::fabs(a.displacement(nodes.back(), 0, -1) - a.displacement(nodes.back(), 0, 0));
    // Two runs that both did nothing would agree, so a stage without motion fails here.
    ASSERT_GT(moved, 0.0) << "the next stage does not move the model";
    // Step 0 is compared too, which checks the restored state itself before any new step.
    for (int node : nodes)
        for (int dof = 0; dof < dofs; ++dof)
            for (int step = 0; step < a.steps(); ++step)
                EXPECT_NEAR(b.displacement(node, dof, step), a.displacement(node, dof, step), 1e-6 * moved)
                    << "node " << node << " dof " << dof << " step " << step;
}

}  // namespace

// Node 8, the loaded one, stands last because the last node sets the tolerance.
TEST(RestartInANewRun, MultiYieldModelStepsWithTheSettingsOfTheRunThatSavedIt) {
    expectSameNextStage("restart_multiyield", kMultiYieldSave, kMultiYieldNext, "my", "two", {5, 6, 7, 8}, 3);
}

TEST(RestartInANewRun, StochasticShearBeamKeepsItsDegreesOfFreedom) {
    // Every polynomial-chaos coefficient of the free node's displacement.
    expectSameNextStage("restart_stochastic_beam", kBeamSave, kBeamNext, "sb", "again", {2}, 15);
}

TEST(RestartInANewRun, AFileChangedAfterItWasWrittenIsRefused) {
    // The save script has no closing statement of its own, so it is added here.
    const VeskRun saving =
        runVesk("restart_changed_save", std::string(kMultiYieldSave) + "bye;\n", {{"brick_nodes.zuv", kBrickNodes}});
    ASSERT_EQ(saving.status, 0) << saving.output;
    const std::string saved = restartFileIn(saving.folder);
    ASSERT_FALSE(saved.empty()) << saving.output;
    std::vector<char> bytes;
    {
        std::ifstream in(saved, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Also keeps the index below valid: 401 bytes give index 200.
    ASSERT_GT(bytes.size(), 400u);
    // Flipping a bit always alters the byte (0x41 becomes 0x51) and keeps the file's length, so
    // only the content differs.
    bytes[bytes.size() / 2] ^= 0x10;  // one bit of a stored value
    const std::string changed = (saving.folder / "changed_RESTART.vesk").string();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the next run reads it.
    std::ofstream(changed, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

    const VeskRun restarted = runVesk("restart_changed_again", "restart model using file \"" + changed + "\";\nbye;\n");
    EXPECT_EQ(restarted.status, 1) << restarted.output;
    EXPECT_NE(restarted.output.find("does not match its checksum"), std::string::npos) << restarted.output;
    // The restart is the script's first line, and a count of 1 shows that the closing statement
    // did not fail as well.
    EXPECT_NE(restarted.output.find("1 statement failed; the first at line 1"), std::string::npos) << restarted.output;
}
