// What a transient stage is warned of when it starts, once, as a user reads
// it: masses given to nodes and left undamped beside elements whose damping
// has a mass-proportional part (an element's damping acts on the element's
// own mass only), and loads of the stage whose factor follows the time, so
// that they keep growing while the model moves.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "StageResults.h"
#include "VeskRun.h"

namespace {

// A chain of two trusses along x: node 1 fixed, nodes 2 and 3 free along x;
// every node carries 1 kg. `damping` and `run` are put into the script.
std::string chain(const std::string& damping, const std::string& loads, const std::string& run)
{
    return R"(model name "chain";
add material No 1 type uniaxial_elastic elastic_modulus = 1e4*Pa viscoelastic_modulus = 0*Pa*s;
add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;
add node No 2 at (1*m, 0*m, 0*m) with 3 dofs;
add node No 3 at (2*m, 0*m, 0*m) with 3 dofs;
add element No 1 type truss with nodes (1, 2) use material No 1 cross_section = 1*m^2 mass_density = 1*kg/m^3;
add element No 2 type truss with nodes (2, 3) use material No 1 cross_section = 1*m^2 mass_density = 1*kg/m^3;
fix node No 1 dofs ux uy uz;
fix node No 2 dofs uy uz;
fix node No 3 dofs uy uz;
add mass to node No 1 mx = 1*kg my = 1*kg mz = 1*kg;
add mass to node No 2 mx = 1*kg my = 1*kg mz = 1*kg;
add mass to node No 3 mx = 1*kg my = 1*kg mz = 1*kg;
add damping No 1 type Rayleigh with a0 = 0.5/s a1 = 0.001*s stiffness_to_use = Initial_Stiffness;
add damping No 2 type Rayleigh with a0 = 0/s a1 = 0.001*s stiffness_to_use = Initial_Stiffness;
add acceleration field No 1 ax = 1*m/s^2 ay = 0*m/s^2 az = 0*m/s^2;
)" + damping + "new loading stage \"one\";\n" +
           loads + R"(define algorithm With_no_convergence_check;
define solver UMFPack;
define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;
)" + run + "bye;\n";
}

const std::string shake = "simulate 5 steps using transient algorithm time_step = 0.01*s;\n";

struct Case {
    const char* name;
    std::string damping, loads, run;
    std::vector<std::string> told;  // in this order
    std::vector<std::string> notTold;
    std::vector<InputFile> files = {};
};

void check(const Case& c)
{
    const VeskRun run = runVesk(std::string("stage_start_") + c.name, chain(c.damping, c.loads, c.run), c.files);
    EXPECT_EQ(run.status, 0) << c.name << "\n" << run.output;
    std::string::size_type from = 0;
    for (const std::string& text : c.told) {
        const auto at = run.output.find(text, from);
        EXPECT_NE(at, std::string::npos) << c.name << ": " << text << "\n" << run.output;
        from = at == std::string::npos ? from : at;
    }
    for (const std::string& text : c.notTold)
        EXPECT_EQ(run.output.find(text), std::string::npos) << c.name << ": " << text;
}

const char* const undamped = "(add mass to node) and no damping";

TEST(TransientStageStart, NodeMassesLeftUndampedBesideDampedElementsAreNamed)
{
    const std::string toElements = "add damping No 1 to element No 1;\nadd damping No 1 to element No 2;\n";
    const Case cases[] = {
        // Node 1 moves with its supports: not named.
        {"elements_only", toElements, "", shake,
         {"WARNING: nodes 2 and 3 carry masses of their own (add mass to node) and no damping, while damping No 1 "
          "is given to elements",
          "give the damping to the nodes as well: add damping No 1 to node No 2; and likewise for the others."},
         {"node 1 ", "nodes 1"}},
        {"one_node_left", toElements + "add damping No 1 to node No 2;\n", "", shake,
         {"WARNING: node 3 carries a mass of its own", "add damping No 1 to node No 3;"},
         {"node 2 carries"}},
        {"every_node_damped", toElements + "add damping No 1 to node No 2;\nadd damping No 1 to node No 3;\n", "",
         shake, {}, {undamped}},
        // Damping of the stiffness alone damps no mass, at nodes or elements.
        {"stiffness_only", "add damping No 2 to element No 1;\nadd damping No 2 to element No 2;\n", "", shake, {},
         {undamped}},
        // Given to elements and then replaced there by stiffness damping.
        {"replaced_on_elements", toElements + "add damping No 2 to element No 1;\nadd damping No 2 to element No 2;\n",
         "", shake, {}, {undamped}},
        // Once a stage, at its first run.
        {"two_runs", toElements, "", shake + shake, {undamped, "> Analysis End", "> Analysis End"}, {}},
    };
    for (const Case& c : cases)
        check(c);
    const VeskRun twice = runVesk("stage_start_two_runs_count", chain(toElements, "", shake + shake));
    EXPECT_EQ(twice.output.find(undamped), twice.output.rfind(undamped)) << "warned at the second run too";
}

TEST(TransientStageStart, LoadsWhoseFactorFollowsTheTimeAreNamedWithTheirFactors)
{
    const std::string growing = " is added in this transient stage, where its factor follows the time in seconds: ";
    const std::string variable = "simulate 5 steps using variable transient algorithm time_step = 0.01*s "
                                 "minimum_time_step = 0.001*s maximum_time_step = 0.02*s number_of_iterations = 10;\n";
    const std::string toSize = "define load factor increment 0.1;\nsimulate 10 steps using static algorithm;\n";
    const std::string onFrom = " goes on growing in this transient run from the factor ";
    const Case cases[] = {
        {"self_weight", "", "add load No 5 to node No 3 type self_weight use acceleration field No 1;\n", shake,
         {"WARNING: load No 5" + growing + "it is 0 at the start of the run (t = 0 s) and 0.05 at its end (t = 0.05 s)",
          "A load meant to act at its full size throughout (self weight, a surcharge) is applied in a static stage "
          "first: the next new loading stage holds it at the factor it reached."},
         {"pore fluid"}},
        // A force of type linear is asked to grow with the time: a note
        // names it with its factors, and no warning.
        {"linear_force", "", "add load No 6 to node No 3 type linear Fx = 1*N;\n", shake,
         {"Note: load No 6, a force of type linear, grows with the time in this transient run, as its statement "
          "asks: its factor follows the time in seconds, 0 at the start of the run (t = 0 s) and 0.05 at its end "
          "(t = 0.05 s), times the value its statement gives."},
         {growing, "WARNING: load No 6"}},
        // Beside a self weight, each is told as it is.
        {"linear_force_and_self_weight", "",
         "add load No 6 to node No 3 type linear Fx = 1*N;\n"
         "add load No 5 to node No 3 type self_weight use acceleration field No 1;\n",
         shake, {"WARNING: load No 5" + growing, "Note: load No 6, a force of type linear,"}, {"WARNING: load No 6"}},
        {"variable_step", "", "add load No 7 to node No 2 type self_weight use acceleration field No 1;\n", variable,
         {"WARNING: load No 7" + growing}, {}},
        // A load new to a stage that starts later than 0 acts by its factor
        // at the stage's time, as in any stage (before, its factor counted
        // from the stage's start: 0 to 0.05).
        {"later_start", "", "add load No 8 to node No 3 type self_weight use acceleration field No 1;\n",
         "simulate 5 steps using transient algorithm time_step = 0.01*s restart_time = 2*s;\n",
         {"WARNING: load No 8" + growing + "it is 2 at the start of the run (t = 2 s) and 2.05 at its end (t = 2.05 s)"},
         {}},
        // Static steps of the stage took the load to its size (factor 10 x
        // 0.1 = 1); the transient run after them goes on growing it from
        // there (to 1 + 5 x 0.01), a force of type linear as well.
        {"linear_after_static_steps", "", "add load No 10 to node No 3 type linear Fx = 1*N;\n", toSize + shake,
         {"WARNING: load No 10" + onFrom + "1 that the earlier runs of this stage took it to",
          "is 1 at the start of the run (t = 1 s) and 1.05 at its end (t = 1.05 s)",
          "start a new loading stage before the transient run"},
         {growing, "Note: load No 10"}},
        {"variable_step_after_static_steps", "", "add load No 11 to node No 3 type linear Fx = 1*N;\n",
         toSize + variable, {"WARNING: load No 11" + onFrom + "1 "}, {growing}},
        {"self_weight_after_static_steps", "",
         "add load No 12 to node No 3 type self_weight use acceleration field No 1;\n", toSize + shake,
         {"WARNING: load No 12" + onFrom + "1 "}, {growing}},
        // A variable-step run ends at its length, 5 x 0.01 s, its last step
        // cut to land there however its steps grew (to 0.02 s at most).
        {"variable_step_end", "", "add load No 18 to node No 2 type linear Fx = 1*N;\n", variable,
         {"Note: load No 18", "0 at the start of the run (t = 0 s) and 0.05 at its end (t = 0.05 s)"},
         {"0.1 at"}},
        // A load added between two transient runs of the stage is told of
        // at the run that applies it first, from its factor there, and not
        // again at the next run.
        {"linear_between_runs", "", "", shake + "add load No 13 to node No 3 type linear Fx = 1*N;\n" + shake + shake,
         {"> Analysis End",
          "Note: load No 13, a force of type linear, grows with the time in this transient run, as its statement "
          "asks: its factor follows the time in seconds, 0.05 at the start of the run (t = 0.05 s) and 0.1 at its "
          "end (t = 0.1 s)"},
         {"0.1 at the start of the run", onFrom}},
        {"self_weight_between_runs", "", "",
         shake + "add load No 14 to node No 3 type self_weight use acceleration field No 1;\n" + shake,
         {"> Analysis End", "WARNING: load No 14" + growing + "it is 0.05 at the start of the run (t = 0.05 s)"},
         {onFrom}},
        // Static runs of the stage never applied a load added after them:
        // it does not go on from a factor they took it to.
        {"linear_after_static_steps_then_added", "", "",
         toSize + "add load No 15 to node No 3 type linear Fx = 1*N;\n" + shake,
         {"Note: load No 15", "1 at the start of the run (t = 1 s) and 1.05 at its end"}, {onFrom}},
        // A load of size zero grows nothing.
        {"zero_loads", "",
         "add acceleration field No 2 ax = 0*m/s^2 ay = 0*m/s^2 az = 0*m/s^2;\n"
         "add load No 16 to node No 3 type self_weight use acceleration field No 2;\n"
         "add load No 17 to node No 3 type linear Fx = 0*N;\n",
         shake, {}, {"load No 16", "load No 17"}},
        // A history given in time is the stage's own excitation.
        {"given_history", "", "add load No 9 to node No 3 type path_series Fx = 1*N time_step = 0.01*s "
                              "series_file = \"ramp.txt\";\n",
         shake, {}, {growing}, {{"ramp.txt", "0\n1\n2\n3\n4\n5\n"}}},
    };
    for (const Case& c : cases)
        check(c);
}

// A run that continues a restart file at its saved time, as the guide tells,
// adds the saving stage's growing loads again so that they go on growing:
// nothing is told of those (a valid continuation is quiet). A load
// the saving stage did not have (self weight first added in the
// continuation) still is, at its factor at the stage's time (0.05 at its
// start, where it counted from 0 before), and so are the loads added again
// in a run that does not start at the saved time.
TEST(TransientStageStart, GrowingLoadsAddedAgainInAContinuationAreNotNamed)
{
    const std::string growing = " is added in this transient stage, where its factor follows the time in seconds: ";
    const std::string pieces = "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\n"
                               "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n";
    const std::string continuation = shake + "save model;\n"
                                     "restart model using file \"chain_one_at_time_0.05second_RESTART.vesk\";\n"
                                     "new loading stage \"two\";\n"
                                     "add load No 16 to node No 3 type self_weight use acceleration field No 1;\n"
                                     "add load No 17 to node No 2 type self_weight use acceleration field No 1;\n" +
                                     pieces;
    const Case cases[] = {
        {"continued_at_saved_time", "", "add load No 6 to node No 3 type self_weight use acceleration field No 1;\n",
         continuation + "simulate 5 steps using transient algorithm time_step = 0.01*s restart_time = 0.05*s;\n",
         {"WARNING: load No 6" + growing, "Starting new stage: two",
          "WARNING: load No 17" + growing + "it is 0.05 at the start of the run (t = 0.05 s) and 0.1 at its end"},
         {"load No 16", "grew with the time, and no load of this stage goes on from it"}},
        // Started at 0, the continuation is told to start at the saved time,
        // and the loads it adds grow from 0: one message names both.
        {"continued_from_zero", "", "add load No 6 to node No 3 type self_weight use acceleration field No 1;\n",
         continuation + "simulate 5 steps using transient algorithm time_step = 0.01*s;\n",
         {"Starting new stage: two", "restart_time = 0.05*s;",
          "WARNING: loads No 16 and 17 are added in this transient stage, where their factor follows the time in "
          "seconds: it is 0 at the start of the run (t = 0 s) and 0.05 at its end"},
         {"WARNING: load No 16", "WARNING: load No 17"}},
    };
    for (const Case& c : cases)
        check(c);
}

// A continuation at the saved time that does not add a force record of the
// saving stage again holds it at the force it reached: where the record
// gives that same force over the whole run (a step force held by a record of
// ones; pairs of one value), the held load is the record and is not named.
// A record that changes over the run (a ramp), or ends within it (past its
// end its force is 0), still is. Before, every force record was named as a
// load that "grew with the time", a record of ones too.
TEST(TransientStageStart, ARecordThatKeepsItsForceThroughTheContinuationIsNotNamed)
{
    const std::string pieces = "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\n"
                               "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n";
    const std::string continuation = shake + "save model;\n"
                                     "restart model using file \"chain_one_at_time_0.05second_RESTART.vesk\";\n"
                                     "new loading stage \"two\";\n" + pieces +
                                     "simulate 5 steps using transient algorithm time_step = 0.01*s restart_time = 0.05*s;\n";
    const std::string named = "was saved in a stage whose load No 9 (a force on node 3 along ux) grew with the time";
    std::string ones, ramp, pairs;
    for (int i = 0; i < 20; ++i) {
        ones += "1\n";
        ramp += std::to_string(i) + "\n";
        pairs += std::to_string(0.01 * i) + " 2\n";
    }
    const std::string steps = "add load No 9 to node No 3 type path_series Fx = 1*N time_step = 0.01*s series_file = ";
    const Case cases[] = {
        {"record_of_ones_continued", "", steps + "\"ones.txt\";\n", continuation, {"Starting new stage: two"}, {named},
         {{"ones.txt", ones}}},
        {"pairs_of_one_value_continued", "",
         "add load No 9 to node No 3 type path_time_series Fx = 1*N series_file = \"pairs.txt\";\n", continuation,
         {"Starting new stage: two"}, {named}, {{"pairs.txt", pairs}}},
        {"ramp_continued", "", steps + "\"ramp.txt\";\n", continuation, {"Starting new stage: two", named}, {},
         {{"ramp.txt", ramp}}},
        // Eight ones end at 0.07 s, within the run to 0.1 s.
        {"ones_ending_within_the_run", "", steps + "\"ones8.txt\";\n", continuation, {"Starting new stage: two", named},
         {}, {{"ones8.txt", "1\n1\n1\n1\n1\n1\n1\n1\n"}}},
    };
    for (const Case& c : cases)
        check(c);
}

TEST(TransientStageStart, LoadsHeldFromAStaticStageAreNotNamed)
{
    // Gravity first, held by the next stage's start, then the shaking.
    std::string script = chain("", "add load No 5 to node No 3 type self_weight use acceleration field No 1;\n",
                               "define load factor increment 1;\nsimulate 1 steps using static algorithm;\n"
                               "new loading stage \"two\";\ndefine algorithm With_no_convergence_check;\n"
                               "define solver UMFPack;\n"
                               "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n" +
                                   shake);
    const VeskRun run = runVesk("stage_start_held_load", script);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("factor follows the time"), std::string::npos) << run.output;
}

// Two bricks stacked in a box of rollers (ux and uy fixed everywhere, the
// base fixed), in a material that starts at an isotropic stress of -100 kPa,
// with no load: inside, the stress of the brick below and of the brick above
// meet and cancel; an open top is pushed by the stress alone, 100 kPa on
// 1 m^2, a quarter at each of its four nodes: 25 kN along z.
std::string presetColumn(const std::string& top, const std::string& stages)
{
    std::string script = R"(model name "preset";
add material No 1 type DruckerPrager mass_density = 2000*kg/m^3 elastic_modulus = 100*MPa poisson_ratio = 0.3 druckerprager_k = 0.8 kinematic_hardening_rate = 0*Pa isotropic_hardening_rate = 0*Pa initial_confining_stress = 100*kPa;
define NDMaterial constitutive integration algorithm Forward_Euler;
k = 0;
while k < 3 {
    add node No 4*k + 1 at (0*m, 0*m, k*m) with 3 dofs;
    add node No 4*k + 2 at (1*m, 0*m, k*m) with 3 dofs;
    add node No 4*k + 3 at (0*m, 1*m, k*m) with 3 dofs;
    add node No 4*k + 4 at (1*m, 1*m, k*m) with 3 dofs;
    k += 1;
};
add element No 1 type 8NodeBrick with nodes (8, 7, 5, 6, 4, 3, 1, 2) use material No 1;
add element No 2 type 8NodeBrick with nodes (12, 11, 9, 10, 8, 7, 5, 6) use material No 1;
n = 1;
while n < 13 {
    fix node No n dofs ux uy;
    if n < 5 { fix node No n dofs uz; };
    n += 1;
};
)";
    return script + top + stages + "bye;\n";
}

std::string corotationalArch()
{
    const std::string bar = " cross_section = 0.01*m^2 elastic_modulus = 200*GPa shear_modulus = 80*GPa "
                            "torsion_Jx = 1e-5*m^4 bending_Iy = 1e-9*m^4 bending_Iz = 1e-9*m^4 mass_density = "
                            "0*kg/m^3 xz_plane_vector = (0, 1, 0) joint_1_offset = (0*m, 0*m, 0*m) joint_2_offset = "
                            "(0*m, 0*m, 0*m);\n";
    return "model name \"arch\";\nadd node No 1 at (0*m, 0*m, 0*m) with 6 dofs;\nadd node No 2 at (5*m, 0*m, "
           "0.25*m) with 6 dofs;\nadd node No 3 at (10*m, 0*m, 0*m) with 6 dofs;\n"
           "add element No 1 type beam_elastic_corotational with nodes (1, 2)" +
           bar + "add element No 2 type beam_elastic_corotational with nodes (2, 3)" + bar +
           "fix node No 1 dofs all;\nfix node No 3 dofs all;\nfix node No 2 dofs ux uy rx rz;\n"
           "new loading stage \"strike\";\nadd mass to node No 2 mx = 1000*kg my = 1000*kg mz = 1000*kg;\n"
           "add load No 1 to node No 2 type linear Fz = -200*kN;\ndefine convergence test "
           "Absolute_Norm_Displacement_Increment tolerance = 1e-8 maximum_iterations = 50;\ndefine algorithm "
           "Newton;\ndefine solver UMFPack;\ndefine dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
           "simulate 10 steps using transient algorithm time_step = 0.02*s;\nbye;\n";
}

const std::string shakeStage = R"(new loading stage "shake";
define algorithm With_no_convergence_check;
define solver UMFPack;
define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;
)";

TEST(TransientStageStart, AStateThatNoRunBroughtToRestIsJudgedAgainstTheHeldLoads)
{
    const std::string fixedTop = "n = 9;\nwhile n < 13 { fix node No n dofs uz; n += 1; };\n";
    const std::string outOfBalance = "starts from a state out of balance with the loads that acted before it";
    const std::string stepForce = "add load No 1 to node No 5 type path_series Fz = 1*kN time_step = 0.01*s "
                                  "series_file = \"ones.txt\";\n";
    const std::string damped = "add damping No 1 type Rayleigh with a0 = 2/s a1 = 0.002*s stiffness_to_use = "
                               "Initial_Stiffness;\nadd damping No 1 to element No 1;\nadd damping No 1 to element No 2;\n";
    const std::string moving = "add uniform acceleration No 2 to all nodes dof uz time_step = 0.01*s scale_factor = "
                               "1*m/s^2 initial_velocity = 0.5*m/s acceleration_file = \"zero.txt\";\n";
    const struct {
        const char* name;
        std::string script;
        bool warned;
    } cases[] = {
        {"open_top", presetColumn("", shakeStage + shake), true},
        {"confined", presetColumn(fixedTop, shakeStage + shake), false},
        // A static stage first brings the open top to rest.
        {"static_first",
         presetColumn("", "new loading stage \"rest\";\ndefine convergence test "
                          "Absolute_Norm_Unbalanced_Force tolerance = 1e-6 maximum_iterations = 10;\n"
                          "define algorithm Newton;\n"
                          "define solver UMFPack;\ndefine load factor increment 1;\n"
                          "simulate 1 steps using static algorithm;\n" +
                              shakeStage + shake),
         false},
        // What the stage's own loads change at its start is no unbalance.
        {"own_step_force", presetColumn(fixedTop, shakeStage + stepForce + shake), false},
        // The damping forces of a starting velocity are no unbalance of the
        // state: the confined column set moving is in balance, and the open
        // top's unbalance is the stress's 25 kN alone (before, C v0 was
        // counted in: a column at rest under no load was warned of).
        {"confined_moving_damped", presetColumn(fixedTop + damped, shakeStage + moving + shake), false},
        {"open_top_moving_damped", presetColumn(damped, shakeStage + moving + shake), true},
        // A shallow arch of two corotational beams at rest, its apex struck
        // by a force that grows from 0: the beams form their forces from the
        // nodes' positions, and at rest carry 6.4e-32 N at the apex where
        // they should carry none, the round-off of their 4e8 N/m times 5 m
        // (some 1e-6 N), not an unbalance; the forces that meet there are
        // that round-off themselves, and no scale of their own.
        {"corotational_arch_at_rest", corotationalArch(), false},
    };
    for (const auto& c : cases) {
        const VeskRun run = runVesk(std::string("stage_start_") + c.name, c.script,
                                    {{"ones.txt", "1\n1\n1\n1\n"}, {"zero.txt", "0\n0\n0\n0\n0\n0\n0\n0\n"}});
        EXPECT_EQ(run.status, 0) << c.name << "\n" << run.output;
        const auto at = run.output.find(outOfBalance);
        EXPECT_EQ(at != std::string::npos, c.warned) << c.name << "\n" << run.output;
        if (c.warned && at != std::string::npos) {
            const std::string text = run.output.substr(at, run.output.find('\n', at) - at);
            EXPECT_NE(text.find("the largest unbalance is 25000 N at node "), std::string::npos) << text;
            EXPECT_NE(text.find(", DOF uz, "), std::string::npos) << text;
            EXPECT_NE(text.find("a static stage (gravity) usually comes first"), std::string::npos) << text;
        }
    }
}

// One brick of 1 m on a fixed base, its top face pressed by a load that
// grows with the time: as a face pressure (its size given, so meant at that
// size: warned of) or as the four forces of type linear that the pressure
// puts on the face's corners, 500 kPa per second times a quarter of 1 m^2
// each (asked to grow: not warned of, and named in a note with their
// factors). Both move the top alike at every step.
TEST(TransientStageStart, AFacePressureIsNamedAndTheSameLoadAsLinearForcesIsNot)
{
    const std::string brick = R"(model name "ramp";
new loading stage "ramp";
add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;
add node No 2 at (1*m, 0*m, 0*m) with 3 dofs;
add node No 3 at (0*m, 1*m, 0*m) with 3 dofs;
add node No 4 at (1*m, 1*m, 0*m) with 3 dofs;
add node No 5 at (0*m, 0*m, 1*m) with 3 dofs;
add node No 6 at (1*m, 0*m, 1*m) with 3 dofs;
add node No 7 at (0*m, 1*m, 1*m) with 3 dofs;
add node No 8 at (1*m, 1*m, 1*m) with 3 dofs;
add material No 1 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 elastic_modulus = 50*MPa poisson_ratio = 0.3;
add element No 1 type 8NodeBrick with nodes (8, 7, 5, 6, 4, 3, 1, 2) use material No 1;
fix node No 1 dofs ux uy uz;
fix node No 2 dofs ux uy uz;
fix node No 3 dofs ux uy uz;
fix node No 4 dofs ux uy uz;
)";
    const std::string run = "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\n"
                            "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
                            "simulate 20 steps using transient algorithm time_step = 0.001*s;\nbye;\n";
    const std::string growing = " is added in this transient stage, where its factor follows the time in seconds: ";
    const VeskRun pressure =
        runVesk("stage_start_face_pressure",
                brick + "add load No 1 to element No 1 type surface at nodes (8, 7, 5, 6) with magnitude -500*kPa;\n" + run);
    std::string corners;
    for (int node = 5; node <= 8; ++node)
        corners += "add load No " + std::to_string(node) + " to node No " + std::to_string(node) +
                   " type linear Fz = -125*kN;\n";
    const VeskRun forces = runVesk("stage_start_linear_forces", brick + corners + run);
    ASSERT_EQ(pressure.status, 0) << pressure.output;
    ASSERT_EQ(forces.status, 0) << forces.output;
    EXPECT_NE(pressure.output.find("WARNING: load No 1" + growing + "it is 0 at the start of the run (t = 0 s) and "
                                   "0.02 at its end (t = 0.02 s)"),
              std::string::npos)
        << pressure.output;
    EXPECT_NE(pressure.output.find("A force meant to grow with the time is added as type linear"), std::string::npos)
        << pressure.output;
    EXPECT_EQ(forces.output.find(growing), std::string::npos) << forces.output;
    EXPECT_EQ(forces.output.find("WARNING"), std::string::npos) << forces.output;
    EXPECT_NE(forces.output.find("Note: loads No 5, 6, 7 and 8, forces of type linear, grow with the time in this "
                                 "transient run, as their statements ask: their factor follows the time in seconds, "
                                 "0 at the start of the run (t = 0 s) and 0.02 at its end (t = 0.02 s)"),
              std::string::npos)
        << forces.output;

    // Added between two transient runs of the stage, a face pressure and a
    // weight of the elements are warned of at the later run, from their
    // factor at its start; a pressure of 0 kPa and a weight under an
    // acceleration of 0 g grow nothing and are not.
    const std::string between =
        "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\n"
        "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
        "simulate 10 steps using transient algorithm time_step = 0.001*s;\n"
        "add acceleration field No 1 ax = 0*g ay = 0*g az = -1*g;\n"
        "add acceleration field No 2 ax = 0*g ay = 0*g az = 0*g;\n"
        "add load No 1 to element No 1 type surface at nodes (8, 7, 5, 6) with magnitude -500*kPa;\n"
        "add load No 2 to all elements type self_weight use acceleration field No 1;\n"
        "add load No 3 to element No 1 type surface at nodes (8, 7, 5, 6) with magnitude 0*kPa;\n"
        "add load No 4 to all elements type self_weight use acceleration field No 2;\n"
        "simulate 10 steps using transient algorithm time_step = 0.001*s;\nbye;\n";
    const VeskRun later = runVesk("stage_start_face_loads_between_runs", brick + between);
    ASSERT_EQ(later.status, 0) << later.output;
    // The two grow alike and are named in one warning.
    EXPECT_NE(later.output.find("WARNING: loads No 1 and 2 are added in this transient stage, where their factor "
                                "follows the time in seconds: it is 0.01 at the start of the run (t = 0.01 s) and "
                                "0.02 at its end (t = 0.02 s)"),
              std::string::npos)
        << later.output;
    EXPECT_EQ(later.output.find("load No 3"), std::string::npos) << later.output;
    EXPECT_EQ(later.output.find("load No 4"), std::string::npos) << later.output;

    const StageResults a(pressure.resultFile("ramp", "ramp")), b(forces.resultFile("ramp", "ramp"));
    ASSERT_TRUE(a.ok() && b.ok());
    ASSERT_EQ(a.steps(), 21);
    ASSERT_EQ(b.steps(), 21);
    const double top = std::fabs(a.displacement(8, 2));
    EXPECT_GT(top, 1e-5) << "the top hardly moves";
    for (int step = 1; step < a.steps(); ++step)
        for (int node = 5; node <= 8; ++node)
            for (int dof = 0; dof < 3; ++dof)
                EXPECT_NEAR(a.displacement(node, dof, step), b.displacement(node, dof, step), 1e-5 * top)
                    << "node " << node << " DOF " << dof << " step " << step;
}

} // namespace
