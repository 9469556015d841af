// A step that does not converge is taken again in halves down to the
// smallest step the script gives, never below it: a half equal to it is the
// last size tried, and the run that fails there says that its next half
// would be below minimum_time_step, naming the value to lower.
//
// Static: a unit brick of a von Mises material without hardening (q at most
// 80 kPa, so a shear stress of at most 80 / sqrt(3) = 46.19 kPa), sheared
// on its top face by 120 kPa times the load factor, in steps of 0.25: it
// carries the load factor 46.19 / 120 = 0.385 at most. The step to 0.5
// fails, its halves take it to 0.375 and fail beyond, and every step from
// 0.375 fails whatever its size, so the sizes tried are 0.25 / 2^k down to
// the last one not below the smallest step: 0.0625 for 0.05 (before, 0.03125
// was tried too) and for 0.0625 itself, 0.125 for 0.07, 0.015625 for 0.01.
// Transient: the brick of nested Drucker-Prager cones pulled apart that
// tests/scripts/material_refusal_in_a_transient_step_names_its_time.zuv
// runs, whose first step of 0.01 s fails and whose half fails too: 0.005 s
// is tried for a smallest step of 0.004 s and of 0.005 s (before, the half
// had to be above it, and 0.005 s was not tried), not for 0.006 s. The
// variable-step run of the same model cuts 0.01 s to 0.005 s and then to its
// minimum_time_step, 0.004 s, the last size it tries.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "VeskRun.h"

namespace {

std::string brickNodes() {
    return "add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;\nadd node No 2 at (1*m, 0*m, 0*m) with 3 dofs;\n"
           "add node No 3 at (0*m, 1*m, 0*m) with 3 dofs;\nadd node No 4 at (1*m, 1*m, 0*m) with 3 dofs;\n"
           "add node No 5 at (0*m, 0*m, 1*m) with 3 dofs;\nadd node No 6 at (1*m, 0*m, 1*m) with 3 dofs;\n"
           "add node No 7 at (0*m, 1*m, 1*m) with 3 dofs;\nadd node No 8 at (1*m, 1*m, 1*m) with 3 dofs;\n";
}

// The sheared von Mises brick, in static steps of 0.25 with the given
// smallest step.
std::string shearedBrick(const std::string& smallest) {
    return "model name \"halving\";\n"
           "add material No 1 type VonMises mass_density = 0*kg/m^3 elastic_modulus = 40*MPa poisson_ratio = 0.25 "
           "von_mises_radius = 80*kPa kinematic_hardening_rate = 0*Pa isotropic_hardening_rate = 0*Pa;\n" +
           brickNodes() +
           "add element No 1 type 8NodeBrick with nodes (8, 7, 5, 6, 4, 3, 1, 2) use material No 1;\n"
           "fix node No 1 dofs all;\nfix node No 2 dofs all;\nfix node No 3 dofs all;\nfix node No 4 dofs all;\n"
           "new loading stage \"push\";\n"
           "add load No 1 to node No 5 type linear Fx = 30*kN;\nadd load No 2 to node No 6 type linear Fx = 30*kN;\n"
           "add load No 3 to node No 7 type linear Fx = 30*kN;\nadd load No 4 to node No 8 type linear Fx = 30*kN;\n"
           "define convergence test Norm_Displacement_Increment tolerance = 1e-6 maximum_iterations = 20 "
           "verbose_level = 0;\n"
           "define NDMaterial constitutive integration algorithm Backward_Euler yield_function_relative_tolerance = "
           "1e-8 stress_relative_tolerance = 1e-8 maximum_iterations = 50;\n"
           "define algorithm Newton;\nenable subincrement using minimum_time_step = " +
           smallest +
           ";\ndefine solver UMFPack;\ndefine load factor increment 0.25;\nsimulate 4 steps using static "
           "algorithm;\nbye;\n";
}

// The brick of nested cones pulled apart, its run given.
std::string pulledCones(const std::string& run) {
    return "model name \"halving\";\n"
           "define NDMaterial constitutive integration algorithm Backward_Euler yield_function_relative_tolerance = "
           "1e-8 stress_relative_tolerance = 1e-8 maximum_iterations = 50;\n"
           "add material No 5 type DruckerPragerMultipleYieldSurface mass_density = 2000*kg/m^3 elastic_modulus = "
           "100*MPa poisson_ratio = 0.3 initial_confining_stress = 100*kPa reference_pressure = 100*kPa "
           "pressure_exponential_n = 0.5 cohesion = 0*Pa dilation_angle_eta = 1.0 dilation_scale = 0.5 "
           "total_number_of_yield_surface = 2 sizes_of_yield_surfaces = \"0.5 1.0\" yield_surface_scale_unit = "
           "1*Pa hardening_parameters_of_yield_surfaces = \"10 0\" hardening_parameters_scale_unit = 1*MPa;\n" +
           brickNodes() +
           "add element No 5 type 8NodeBrick with nodes (8, 7, 5, 6, 4, 3, 1, 2) use material No 5;\n"
           "fix node No 1 dofs all;\nfix node No 3 dofs ux uz;\nfix node No 2 dofs uy uz;\nfix node No 4 dofs uz;\n"
           "new loading stage \"pull\";\n"
           "add load No 1 to node No 8 type linear Fz = 4000000*kN;\nadd load No 2 to node No 7 type linear Fz = "
           "4000000*kN;\nadd load No 3 to node No 5 type linear Fz = 4000000*kN;\nadd load No 4 to node No 6 type "
           "linear Fz = 4000000*kN;\n"
           "define convergence test Absolute_Norm_Displacement_Increment tolerance = 1e-9 maximum_iterations = 20;\n"
           "define algorithm Newton;\ndefine solver UMFPack;\n"
           "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n" +
           run + "bye;\n";
}

// Every number the pattern's first group matches in the output.
std::vector<double> sizesIn(const std::string& output, const std::string& pattern) {
    std::vector<double> sizes;
    const std::regex re(pattern);
    for (auto it = std::sregex_iterator(output.begin(), output.end(), re); it != std::sregex_iterator(); ++it)
        sizes.push_back(std::stod((*it)[1].str()));
    return sizes;
}

}  // namespace

TEST(StepHalving, AFailingStepIsHalvedDownToTheSmallestStepAndNoFurther) {
    const char* const staticHalves = R"(Load Factor Increment --> ([0-9.e-]+))";
    const char* const transientHalves = R"(Time-Step Increment of --> ([0-9.e-]+))";
    const char* const variableSteps = R"(Transient Analysis: \[ +1\] t = ([0-9.e-]+) s)";
    const struct {
        const char* name;
        std::string script;
        const char* sizes;  // the pattern of the sizes tried
        double smallest;    // minimum_time_step
        double first;       // the size of the first step
        double last;        // the smallest size the run tries, by hand
        const char* says;   // what the run says at its end
    } cases[] = {
        {"static_0.05", shearedBrick("0.05"), staticHalves, 0.05, 0.25, 0.0625,
         "(increment 0.0625) did not converge, and its half, 0.03125, would be below minimum_time_step = 0.05,"},
        {"static_0.0625", shearedBrick("0.0625"), staticHalves, 0.0625, 0.25, 0.0625,
         "its half, 0.03125, would be below minimum_time_step = 0.0625,"},
        {"static_0.07", shearedBrick("0.07"), staticHalves, 0.07, 0.25, 0.125,
         "(increment 0.125) did not converge, and its half, 0.0625, would be below minimum_time_step = 0.07,"},
        {"static_0.01", shearedBrick("0.01"), staticHalves, 0.01, 0.25, 0.015625,
         "its half, 0.0078125, would be below minimum_time_step = 0.01,"},
        {"transient_0.004",
         pulledCones("enable subincrement using minimum_time_step = 0.004;\n"
                     "simulate 2 steps using transient algorithm time_step = 0.01*s;\n"),
         transientHalves, 0.004, 0.01, 0.005, "its half, 0.0025 s, would be below minimum_time_step = 0.004 s,"},
        {"transient_0.005",
         pulledCones("enable subincrement using minimum_time_step = 0.005;\n"
                     "simulate 2 steps using transient algorithm time_step = 0.01*s;\n"),
         transientHalves, 0.005, 0.01, 0.005, "its half, 0.0025 s, would be below minimum_time_step = 0.005 s,"},
        {"transient_0.006",
         pulledCones("enable subincrement using minimum_time_step = 0.006;\n"
                     "simulate 2 steps using transient algorithm time_step = 0.01*s;\n"),
         transientHalves, 0.006, 0.01, 0.01, "its half, 0.005 s, would be below minimum_time_step = 0.006 s,"},
        {"variable_0.004",
         pulledCones("simulate 2 steps using variable transient algorithm time_step = 0.01*s minimum_time_step = "
                     "0.004*s maximum_time_step = 0.02*s number_of_iterations = 10;\n"),
         variableSteps, 0.004, 0.01, 0.004,
         "failed at the smallest time step, minimum_time_step = 0.004 s (the lines above say why). The run ends at its last converged step"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const VeskRun run = runVesk(std::string("step_halving_") + c.name, c.script);
        EXPECT_EQ(run.status, 1) << run.output;
        std::vector<double> tried = sizesIn(run.output, c.sizes);
        tried.push_back(c.first);
        double least = c.first;
        for (double size : tried) {
            EXPECT_GE(size, c.smallest * (1.0 - 1e-12)) << "a step below the smallest was tried";
            least = std::min(least, size);
        }
        EXPECT_DOUBLE_EQ(least, c.last);
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
}

namespace {

// Two steel02 trusses of 1 m in a row (A = 1e-4 and 2e-4 m^2, yield at 40
// and 80 kN) pulled at their free end, the step given; one iteration a step.
// A step past the thin truss's yield leaves its middle node off balance
// after the first iteration, and under load control (no prediction) every
// step's first iteration moves the nodes: the first step fails whatever the
// integrator.
std::string pulledTrusses(const std::string& stepping) {
    return "model name \"one_iteration\";\n"
           "add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;\nadd node No 2 at (1*m, 0*m, 0*m) with 3 dofs;\n"
           "add node No 3 at (2*m, 0*m, 0*m) with 3 dofs;\n"
           "fix node No 1 dofs ux uy uz;\nfix node No 2 dofs uy uz;\nfix node No 3 dofs uy uz;\n"
           "add material No 1 type uniaxial_steel02 yield_strength = 400*MPa elastic_modulus = 200*GPa "
           "strain_hardening_ratio = 0.02 R0 = 18 cR1 = 0.925 cR2 = 0.15 a1 = 0 a2 = 1 a3 = 0 a4 = 1;\n"
           "add element No 1 type truss with nodes (1, 2) use material No 1 cross_section = 1e-4*m^2 "
           "mass_density = 7800*kg/m^3;\n"
           "add element No 2 type truss with nodes (2, 3) use material No 1 cross_section = 2e-4*m^2 "
           "mass_density = 7800*kg/m^3;\n"
           "new loading stage \"pull\";\n"
           "add load No 1 to node No 3 type linear Fx = 1000*N;\n"
           "define convergence test Absolute_Norm_Displacement_Increment tolerance = 1e-12 maximum_iterations = 1;\n"
           "define algorithm Newton;\ndefine solver UMFPack;\n" +
           stepping + "bye;\n";
}

}  // namespace

// The line that ends a run at a failed step advises the halving of steps
// only where the run halves them (load control, the transient run); under
// displacement control and arc length, which find each step's load factor
// and cut none, it advises what does help, and with the sub-increments on
// it says that they cut no step there (never a "half" of a step that was
// not halved).
TEST(StepHalving, OnlyARunThatHalvesItsStepsIsAdvisedToHalveThem) {
    const char* const halving =
        "or give enable subincrement using minimum_time_step = ...; after define algorithm (which switches it off) "
        "to take a failing step again";
    const char* const notCut =
        "The step was not cut: enable subincrement takes a failing step again in halves under load control and in "
        "a transient run, not under ";
    const char* const lineSearch = "or use a line search (define algorithm NewtonLineSearch)";
    const std::string subincrement = "enable subincrement using minimum_time_step = 1e-4;\n";
    const std::string displacement =
        "define static integrator displacement_control using node No 3 dof ux increment 5e-3*m;\n";
    const std::string arc = "define static integrator arclength_control with arc_length = 5e-3*m and alpha = 1e-10*s^2/kg;\n";
    const std::string staticRun = "simulate 2 steps using static algorithm;\n";
    const std::string transientRun =
        "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
        "simulate 2 steps using transient algorithm time_step = 0.01*s;\n";
    const struct {
        const char* name;
        std::string stepping;
        std::vector<std::string> says;
        std::vector<std::string> never;
    } cases[] = {
        {"load_control", "define load factor increment 50;\n" + staticRun,
         {"take a smaller load factor increment (define load factor increment ...), " + std::string(halving)},
         {notCut}},
        {"load_control_halved", "define load factor increment 50;\n" + subincrement + staticRun,
         {"The step was cut as far as it goes: its half, "}, {halving, notCut}},
        {"transient", transientRun, {"take a smaller time_step, " + std::string(halving)}, {notCut}},
        {"displacement_control", displacement + staticRun,
         {"Allow more iterations or a looser tolerance (define convergence test ...), take a smaller increment "
          "(define static integrator displacement_control using ... increment ...), " +
          std::string(lineSearch)},
         {halving, notCut, "half"}},
        {"displacement_control_subincrement", subincrement + displacement + staticRun,
         {std::string(notCut) + "displacement control, whose steps find their own load factor. Allow more "
                                "iterations",
          "take a smaller increment (define static integrator displacement_control", lineSearch},
         {halving, "its half", "Sub-Increment", "cut as far as it goes"}},
        {"arc_length", arc + staticRun,
         {"take a smaller arc_length (define static integrator arclength_control with arc_length = ...), " +
          std::string(lineSearch)},
         {halving, notCut, "half"}},
        {"arc_length_subincrement", subincrement + arc + staticRun,
         {std::string(notCut) + "arc length, whose steps find their own load factor.",
          "take a smaller arc_length", lineSearch},
         {halving, "its half", "Sub-Increment", "cut as far as it goes"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const VeskRun run = runVesk(std::string("failed_step_advice_") + c.name, pulledTrusses(c.stepping));
        EXPECT_EQ(run.status, 1) << run.output;
        ASSERT_NE(run.output.find("failed: its iterations did not meet the convergence test"), std::string::npos)
            << run.output;
        for (const std::string& text : c.says) EXPECT_NE(run.output.find(text), std::string::npos) << text << "\n" << run.output;
        for (const std::string& text : c.never) EXPECT_EQ(run.output.find(text), std::string::npos) << text << "\n" << run.output;
    }
}
