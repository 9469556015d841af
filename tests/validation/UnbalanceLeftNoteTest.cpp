// A run that solves each step once (define algorithm With_no_convergence_check)
// says, after its last step, what unbalanced force that solve left where a
// nonlinear model leaves more than a thousandth of the step's unbalance, or
// more than a millionth of the forces the model carries: the
// user's choice goes on, and the log shows its effect. A one-brick column
// under a top force in oedometric compression (1 m^2, the top's four nodes
// tied along z): the force left is the applied force less the brick's
// stress times the area, read from the result file; a linear material leaves
// round-off and is quiet, as are an iterating algorithm, steps on a balanced
// state that add nothing (round-off before and after the solve: it was told
// as 100 % of the step's unbalance) and a stochastic run (its unbalance is
// formed against the loads its state balanced, not the model's forces: a
// linear stochastic shear beam with mass was told 1.67 %).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "SmallModels.h"
#include "StageResults.h"
#include "VeskRun.h"

namespace {

std::string column(const std::string& material) { return small_models::tiedBrick(material); }

// The norm the note gives, or -1 where there is no note.
double noted(const std::string& output) {
    const std::string mark = "leaves an unbalanced force of norm ";
    const std::size_t at = output.find(mark);
    if (at == std::string::npos) return -1.0;
    EXPECT_EQ(output.find(mark, at + 1), std::string::npos) << "told twice\n" << output;
    return std::strtod(output.c_str() + at + mark.size(), nullptr);
}

}  // namespace

TEST(UnbalanceLeftNote, AOneSolveRunSaysWhatItsLastStepLeaves) {
    const std::string frederick = "VonMisesArmstrongFrederick mass_density = 2000*kg/m^3 elastic_modulus = 100*MPa "
                                  "poisson_ratio = 0.3 von_mises_radius = 100*kPa armstrong_frederick_ha = 20*MPa "
                                  "armstrong_frederick_cr = 50 isotropic_hardening_rate = 0*Pa";
    const std::string elastic =
        "linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 elastic_modulus = 100*MPa poisson_ratio = 0.3";
    const std::string integration = "define NDMaterial constitutive integration algorithm Backward_Euler "
                                    "yield_function_relative_tolerance = 1e-8 stress_relative_tolerance = 1e-8 "
                                    "maximum_iterations = 50;\n";
    const std::string load = "add load No 1 to node No 1 type linear Fz = -1000*kN;\n";
    const std::string statics = "define load factor increment 0.5;\ndefine solver UMFPack;\n" + integration;
    const std::string transient = "define solver UMFPack;\n" + integration +
                                  "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n";
    struct Case {
        const char* name;
        std::string material, run;
        bool told;
        bool byEquilibrium;  // the noted force checked against F - sigma A
    } const cases[] = {
        {"static, yielding", frederick,
         statics + "define algorithm With_no_convergence_check;\nsimulate 2 steps using static algorithm;\n", true, true},
        // Smaller steps: the solve leaves less than a thousandth of what the
        // step solved, and still a force a convergence test would not pass.
        {"static, yielding, three steps", frederick,
         integration + "define load factor increment 0.3333333333333333;\ndefine solver UMFPack;\n"
                       "define algorithm With_no_convergence_check;\nsimulate 3 steps using static algorithm;\n",
         true, true},
        {"transient, yielding", frederick,
         transient + "define algorithm With_no_convergence_check;\n"
                     "simulate 2 steps using transient algorithm time_step = 0.5*s;\n",
         true, false},
        {"static, linear", elastic,
         statics + "define algorithm With_no_convergence_check;\nsimulate 2 steps using static algorithm;\n", false, false},
        // Balanced by Newton first, then steps that add nothing: the one
        // solve a step meets round-off and leaves round-off.
        {"balanced, then steps adding nothing", frederick,
         statics + "define convergence test Norm_Unbalance tolerance = 1e-9 maximum_iterations = 30 verbose_level = 0;\n"
                   "define algorithm Newton;\nsimulate 2 steps using static algorithm;\nnew loading stage \"s2\";\n"
                   "define load factor increment 0.5;\ndefine solver UMFPack;\n"
                   "define algorithm With_no_convergence_check;\nsimulate 3 steps using static algorithm;\n",
         false, false},
        {"static, yielding, Newton", frederick,
         statics + "define convergence test Norm_Unbalance tolerance = 1e-6 maximum_iterations = 30 verbose_level = 0;\n"
                   "define algorithm Newton;\nsimulate 2 steps using static algorithm;\n",
         false, false},
    };
    {
        // A linear stochastic shear beam with mass, pushed in a stochastic
        // transient run.
        const std::string beam =
            small_models::stochasticShearBeam("1*kg/m^3") + "new loading stage \"push\";\n"
            "add load No 1 to node No 2 type linear Fx = 10*kN;\ndefine algorithm With_no_convergence_check;\n"
            "define solver UMFPack;\ndefine dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
            "simulate 10 steps using stochastic transient algorithm time_step = 0.1*s;\nbye;\n";
        const VeskRun r = runVesk("unbalance_left_stochastic", beam);
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_LT(noted(r.output), 0.0) << r.output;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VeskRun r = runVesk("unbalance_left", column(c.material) + "new loading stage \"s1\";\n" + load + c.run + "bye;\n");
        ASSERT_EQ(r.status, 0) << r.output;
        const double left = noted(r.output);
        EXPECT_EQ(left >= 0.0, c.told) << r.output;
        if (!c.byEquilibrium) continue;
        // The brick's stress is uniform: the tied top carries sigma_zz A.
        const StageResults results(r.resultFile("w", "s1"));
        ASSERT_TRUE(results.ok()) << r.output;
        const double carried = -results.stress(1, 0, 2);
        EXPECT_GT(carried, 0.9e6);
        // The file holds the stress in single precision; the note gives the
        // norm (the smaller steps' state carries more than the load).
        EXPECT_NEAR(left, std::fabs(1e6 - carried), 1e-6 * 1e6) << r.output;
    }
}

// A linear model of a very stiff part beside a very soft one (a soft truss,
// EA / L = 1e4 N/m, tied to its loaded node by a BondedContact of 1e13 N/m,
// or joined to a bar of 1e17 Pa) carrying 100 kN: one solve is its answer,
// and what it leaves is the round-off of the stiff part's terms (K u of
// 1e14 N), some 1e-8 .. 1e-5 of the load; a second stage that adds nothing
// solves round-off and leaves round-off. Neither is an unbalance to tell
// (both were told, as up to 88 % of the step's unbalance). A tie 500 km from
// the origin (survey coordinates) forms its gap to the round-off of those
// positions: 0.9 .. 143 N of penalty force were told. A yielding truss tied
// the same way is told what its one solve leaves: from its elastic tangent
// (EA / L = 2e9 N/m) the 100 kN stretch it 0.05 mm, where steel01 (9.9 MPa,
// b = 0.01, A = 0.01 m^2) carries 9.9 MPa + 0.01 E (5e-5 - 4.95e-5), 99,010
// N: 990 N left.
TEST(UnbalanceLeftNote, ALinearModelOfVeryStiffAndVerySoftPartsIsQuiet) {
    auto soft = [](const std::string& x0, const char* material) {
        return "model name \"w\";\nnew loading stage \"s1\";\n"
               "add material No 1 type " + std::string(material) + ";\n"
               "add material No 2 type uniaxial_elastic elastic_modulus = 1e17*Pa viscoelastic_modulus = 0*Pa*s;\n"
               "add node No 1 at (" + x0 + "*m, 0*m, 0*m) with 3 dofs;\nadd node No 2 at (" + x0 +
               "*m + 1*m, 0*m, 0*m) with 3 dofs;\n"
               "fix node No 1 dofs ux uy uz;\nfix node No 2 dofs uy uz;\n"
               "add element No 1 type truss with nodes (1, 2) use material No 1 cross_section = 1e-2*m^2 "
               "mass_density = 2000*kg/m^3;\n";
    };
    const char* const elastic = "uniaxial_elastic elastic_modulus = 1e6*Pa viscoelastic_modulus = 0*Pa*s";
    auto tie = [](const std::string& x0, const char* penalty) {
        return "add node No 3 at (" + x0 + "*m + 1*m, 0*m, 0*m) with 3 dofs;\n"
               "add element No 2 type BondedContact with nodes (2, 3) penalty_stiffness = " + std::string(penalty) +
               "*N/m;\nadd mass to node No 3 mx = 100*kg my = 100*kg mz = 100*kg;\n";
    };
    const std::string bar = "add node No 3 at (2*m, 0*m, 0*m) with 3 dofs;\n"
                            "add element No 2 type truss with nodes (2, 3) use material No 2 cross_section = 1e-2*m^2 "
                            "mass_density = 2000*kg/m^3;\n";
    const std::string load = "fix node No 3 dofs uy uz;\nadd load No 1 to node No 3 type linear Fx = 100*kN;\n";
    auto statics = [](const char* increment, int steps) {
        return std::string("define algorithm With_no_convergence_check;\ndefine solver UMFPack;\n"
                           "define load factor increment ") +
               increment + ";\nsimulate " + std::to_string(steps) + " steps using static algorithm;\n";
    };
    const std::string shake = "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\n"
                              "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
                              "simulate 5 steps using transient algorithm time_step = 0.01*s;\n";
    struct Case {
        const char* name;
        std::string script;
    } const cases[] = {
        {"tied, then a static stage adding nothing",
         soft("0", elastic) + tie("0", "1e13") + load + statics("1", 1) + "new loading stage \"s2\";\n" + statics("1", 1)},
        {"tied, then a shaking stage adding nothing",
         soft("0", elastic) + tie("0", "1e13") + load + statics("1", 1) + "new loading stage \"s2\";\n" + shake},
        {"a stiff bar, three steps", soft("0", elastic) + bar + load + statics("0.3333333333333333", 3)},
        {"a stiff bar, one step", soft("0", elastic) + bar + load + statics("1", 1)},
        {"tied 500 km out, one step", soft("5e5", elastic) + tie("5e5", "1e12") + load + statics("1", 1)},
        {"tied 500 km out, shaken", soft("5e5", elastic) + tie("5e5", "1e12") + load + shake},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VeskRun r = runVesk("unbalance_left_stiff_and_soft", c.script + "bye;\n");
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_LT(noted(r.output), 0.0) << r.output;
        if (c.script.find("transient") != std::string::npos && c.script.find("s2") == std::string::npos) continue;
        // The soft truss carries the load: u = F L / (E A) = 10 m, to the
        // solve's round-off at a stiffness ratio of up to 1e11 (some 1e-5).
        const StageResults results(r.resultFile("w", "s1"));
        ASSERT_TRUE(results.ok());
        EXPECT_NEAR(results.displacement(2, 0, results.steps() - 1), 10.0, 1e-3);
    }
    for (const char* penalty : {"1e12", "1e15"}) {
        SCOPED_TRACE(penalty);
        const VeskRun r = runVesk("unbalance_left_yielding_tied",
                                  soft("0", "uniaxial_steel01 yield_strength = 9.9*MPa elastic_modulus = 200*GPa "
                                            "strain_hardening_ratio = 0.01 a1 = 0 a2 = 1 a3 = 0 a4 = 1") +
                                      tie("0", penalty) +
                                      "fix node No 3 dofs uy uz;\nadd load No 1 to node No 3 type linear Fx = 100*kN;\n" +
                                      statics("1", 1) + "bye;\n");
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_NEAR(noted(r.output), 990.0, 0.5) << r.output;
    }
}
