// Every command rule of the language, run in an empty model: each example of
// the language reference is parsed and run on its own, with no node, element,
// material, field or file in reach, so every tag it names is absent and every
// file it reads is missing. A statement whose command needs one of them must
// count as a failed statement (its command function returns a negative code);
// only the commands that make something from values alone, or switch a
// setting, may succeed there. A loading stage is open, so that loads are
// judged by what they name. The commands each example called are read from
// the transcript the run writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "commands/analysis.h"
#include "commands/session.h"
#include "domain/Domain.h"
#include "language/ZUVDSLCALLER.h"
#include "language/failures.h"
#include "language/variables.h"
#include "language/grammar/InputStack.h"
#include "materials/nd/IntegrationSettings.h"
#include "materials/sections/SectionForceDeformation.h"
#include "ScriptInProcess.h"

namespace {

namespace fs = std::filesystem;

// The commands that succeed in an empty model.
const std::set<std::string> succeed_in_an_empty_model = {
    // Made from the values of the statement alone.
    "add_node", "add_node_PC_terms", "add_acceleration_field", "add_damping_rayleigh", "add_damping_caughey3rd",
    "add_damping_caughey4th", "add_section_elastic_to_beam", "add_section_to_model",
    "add_section_elastic_membrane_plate_to_shell", "define_physical_group",
    "add_random_variable_gaussian", "add_random_variable_gaussian_plain", "add_random_variable_lognormal",
    "add_random_variable_lognormal_plain", "add_random_variable_lognormal_lognormalpara",
    "add_random_variable_lognormal_lognormalpara_plain", "add_random_variable_gamma_marginal_mean_variance_parameter",
    "add_random_variable_gamma_marginal_mean_variance_parameter_plain",
    "add_random_variable_gamma_shape_scale_parameter", "add_random_variable_gamma_shape_scale_parameter_plain",
    "add_random_variable_weibull", "add_random_variable_weibull_plain", "add_random_field_exponential",
    "add_random_field_gaussian", "add_random_field_triangular", "add_random_field_exponential_damped_cosine",
    "add_random_field_uncorrelated", "add_random_field_with_dimension_order",
    "add_constitutive_model_NDMaterialLT_linear_elastic_isotropic_3d",
    "add_constitutive_model_NDMaterialLT_linear_elastic_isotropic_3d_LT",
    "add_constitutive_model_NDMaterial_linear_elastic_crossanisotropic",
    "add_constitutive_model_NDMaterialLT_Duncan_Chang_nonlinear_elastic_isotropic_3d",
    "add_constitutive_model_NDMaterial_Cosserat_linear_elastic_isotropic_3d",
    "add_constitutive_model_NDMaterial_Cosserat_von_Mises",
    "add_constitutive_model_NDMaterialLT_vonmises_linear_hardening",
    "add_constitutive_model_NDMaterialLT_von_mises_armstrong_frederick_independent",
    "add_constitutive_model_NDMaterialLT_druckerprager_linear_hardening",
    "add_constitutive_model_NDMaterialLT_druckerprager_non_associate_linear_hardening",
    "add_constitutive_model_NDMaterialLT_druckerprager_armstrong_frederick_le",
    "add_constitutive_model_NDMaterialLT_druckerprager_armstrong_frederick_ne",
    "add_constitutive_model_NDMaterialLT_druckerprager_non_associate_armstrong_frederick",
    "add_constitutive_model_NDMaterialLT_druckerprager_non_associate_armstrong_frederick_independent",
    "add_constitutive_model_NDMaterialLT_hyperbolicdruckerprager_non_associate_armstrong_frederick_independent",
    "add_constitutive_model_NDMaterialLT_hyperbolicdruckerprager_armstrong_frederick",
    "add_constitutive_model_NDMaterialLT_hyperbolicdruckerprager_linear_hardening",
    "add_constitutive_model_NDMaterialLT_hyperbolicdruckerprager_non_associate_armstrong_frederick",
    "add_constitutive_model_NDMaterialLT_hyperbolicdruckerprager_non_associate_linear_hardening",
    "add_constitutive_model_NDMaterialLT_camclay", "add_constitutive_model_NDMaterialLT_roundedMohrCoulomb",
    "add_constitutive_model_NDMaterialLT_vonMisesMultipleYieldSurface",
    "add_constitutive_model_NDMaterialLT_vonMisesMultipleYieldSurface_by_GGmax",
    "add_constitutive_model_NDMaterialLT_vonMisesMultipleYieldSurface_by_GGmax_E2G",
    "add_constitutive_model_NDMaterialLT_RoundedMohrCoulombMultipleYieldSurface",
    "add_constitutive_model_NDMaterialLT_DruckerPragerMultipleYieldSurface",
    "add_constitutive_model_NDMaterialLT_DruckerPragerMultipleYieldSurface_by_GGmax",
    "add_constitutive_model_NDMaterialLT_DruckerPragerMultipleYieldSurface_by_GGmax_E2G",
    "add_constitutive_model_NDMaterialLT_sanisand_2004", "add_constitutive_model_NDMaterial_sanisand_2004",
    "add_constitutive_model_NDMaterial_sanisand_2008", "add_constitutive_model_NDMaterialLT_New_Pisano",
    "add_constitutive_model_NDMaterialLT_TsinghuaLiquefactionModelCirclePiPlane",
    "add_constitutive_model_NDMaterialLT_TsinghuaLiquefactionModelNonCirclePiPlane",
    "add_constitutive_model_NDMaterialLT_faria_concrete_damage", "add_constitutive_model_uniaxial_elastic",
    "add_constitutive_model_uniaxial_steel01", "add_constitutive_model_uniaxial_steel02",
    "add_constitutive_model_uniaxial_concrete02", "add_constitutive_model_NDMaterial_PlasticDamageConcretePlaneStress",
    // Reactions of every node as loads: a model without nodes has none.
    "add_load_to_node_from_reaction",
    // The model as a whole, its stages and its output switches.
    "define_model_name", "start_new_stage", "new_elastic_load_case", "check_model", "compute_reaction_forces",
    "wipe_model", "enable_output", "disable_output", "enable_displacement_output", "disable_displacement_output",
    "enable_acceleration_output", "disable_acceleration_output", "enable_asynchronous_output",
    "disable_asynchronous_output", "enable_element_output", "disable_element_output", "output_every_nsteps",
    "set_output_compression_level", "output_non_converged_iterations", "output_support_reactions",
    // The pieces of an analysis; the node of a displacement-controlled
    // integrator is looked for when the run starts.
    "define_static_solution_advancement_integrator_load_control",
    "define_static_solution_advancement_integrator_displacement_control",
    "define_static_solution_advancement_integrator_arc_length",
    "define_NDMaterialLT_constitutive_integration_algorithm_Forward_Euler",
    "define_NDMaterialLT_constitutive_integration_algorithm_Forward_Euler_Subincrement",
    "define_NDMaterialLT_constitutive_integration_algorithm_Backward",
    "define_NDMaterialLT_constitutive_integration_algorithm_Backward_Subincrement",
    "define_NDMaterialLT_constitutive_integration_algorithm_Backward_Line_Search",
    "define_algorithm_with_no_convergence_check_for_analysis", "define_convergence_test_normunbalance_for_analysis",
    "define_convergence_test_Absolute_Norm_Unbalanced_Force", "define_convergence_test_Relative_Norm_Unbalanced_Force",
    "define_solver_umfpack_for_analysis", "define_solver_profilespd_for_analysis",
    "define_dynamic_solution_advancement_integrator_newmark",
    "define_dynamic_solution_advancement_integrator_hilber_hughes_taylor",
    "define_dynamic_solution_advancement_integrator_trbdf2", "enable_simulation_subincrement",
    // The solid-fluid coupler only records the names of its interface files
    // (it reads them when an exchange needs them) and of the fluid case.
    "define_solid_fluid_interface_VESK_nodes", "define_solid_fluid_interface_VESK_faces",
    "define_solid_fluid_interface_FOAM_nodes", "define_solid_fluid_interface_FOAM_faces", "enable_link_openfoam",
    // The plot commands draw nothing, say so, and need nothing.
    "plot_minimal_test", "plot_wave_field_at_depth", "plot_node",
};

class EmptyModelWalk : public testing::Test
{
protected:
    void SetUp() override
    {
        previous = script_in_process::enterScratch("empty_model_walk");
        prompt.clear();
    }
    void TearDown() override
    {
        wipe_model();
        reset_statement_failures();
        VESKGLOBAL_SIMULATE_RETURN_FLAG = 0;
        script_in_process::leaveScratch(previous);
    }

    fs::path previous;
};

} // namespace

TEST_F(EmptyModelWalk, EveryCommandThatNeedsWhatIsAbsentCountsAsFailed)
{
    const fs::path examples = fs::path(VESK_BINARY_DIR) / "src/language/grammar/language_examples.txt";
    std::ifstream list(examples);
    ASSERT_TRUE(list) << examples;
    std::set<std::string> succeeded;
    int with_commands = 0;
    std::string line;
    while (std::getline(list, line)) {
        const auto tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        const std::string where = line.substr(0, tab);
        const std::string example = line.substr(tab + 1);
        script_in_process::StatementRun run = script_in_process::runAlone(example);
        for (std::string& call : run.commands) call = script_in_process::nameOfCall(call);
        EXPECT_LE(run.failed, 1) << "a statement counts once: " << where << ": " << example;
        if (run.commands.empty())
            continue; // no command function: expressions, print, control statements
        ++with_commands;
        bool may_succeed = true;
        for (const std::string& command : run.commands) {
            // A query's answer, negative or not, is no refusal.
            const bool query = command.rfind("query_", 0) == 0;
            may_succeed = may_succeed && (query || succeed_in_an_empty_model.count(command) != 0);
        }
        if (!may_succeed)
            EXPECT_EQ(run.failed, 1) << "ends as a success although it needs what an empty model lacks: " << where
                                     << ": " << example << "\n"
                                     << run.output;
        else if (run.failed == 0 && run.commands.size() == 1)
            succeeded.insert(run.commands.front());
    }
    EXPECT_GT(with_commands, 300) << "the reference's examples were not all read";
    // The table holds no command that never succeeds here.
    for (const std::string& command : succeed_in_an_empty_model)
        EXPECT_EQ(succeeded.count(command), 1u) << command << " is in the table but no example of it succeeds";
}
