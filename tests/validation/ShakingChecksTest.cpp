// What a transient stage tells of its ground motions when it starts, on a
// steel cantilever (3 m, its beam without mass) with 10 t on its top node:
// shaking that moves no mass is refused, naming the direction; a model with
// no mass at all is warned of; an analysis step longer than the record's is
// warned of once a stage, naming the motion, both steps and the record
// values between two steps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "VeskRun.h"

namespace {

std::string cantilever(const std::string& mass)
{
    return "model name \"column\";\n"
           "add node No 1 at (0*m, 0*m, 0*m) with 6 dofs;\n"
           "add node No 2 at (0*m, 0*m, 3*m) with 6 dofs;\n"
           "add element No 1 type beam_elastic with nodes (1, 2) cross_section = 0.01*m^2 elastic_modulus = 200*GPa "
           "shear_modulus = 80*GPa torsion_Jx = 3e-5*m^4 bending_Iy = 8e-5*m^4 bending_Iz = 8e-5*m^4 "
           "mass_density = 0*kg/m^3 xz_plane_vector = (1, 0, 0) joint_1_offset = (0*m, 0*m, 0*m) "
           "joint_2_offset = (0*m, 0*m, 0*m);\n"
           "fix node No 1 dofs all;\n" +
           mass;
}

const std::string translationalMass =
    "add mass to node No 2 mx = 10000*kg my = 10000*kg mz = 10000*kg Imx = 0*kg*m^2 Imy = 0*kg*m^2 "
    "Imz = 0*kg*m^2;\n";

std::string shaking(const std::string& stage, const std::string& dof, double recordStep, int number = 1)
{
    return "new loading stage \"" + stage + "\";\n" + "add uniform acceleration No " + std::to_string(number) +
           " to all nodes dof " + dof +
           " time_step = " + std::to_string(recordStep) +
           "*s scale_factor = 3*m/s^2 initial_velocity = 0*m/s acceleration_file = \"pulse.txt\";\n"
           "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\n"
           "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n";
}

std::string run(int steps, double dt)
{
    return "simulate " + std::to_string(steps) + " steps using transient algorithm time_step = " +
           std::to_string(dt) + "*s;\n";
}

// A half-sine pulse of 0.2 s at 0.01 s steps, then rest.
std::string pulse()
{
    std::string s;
    for (int i = 0; i <= 150; ++i) s += std::to_string(i <= 20 ? std::sin(M_PI * i / 20.0) : 0.0) + "\n";
    return s;
}

int count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

// A uniform excitation is refused when no mass acts where the model may move:
// none at all, or none on the rotations it shakes (node 2 carries no
// rotational mass, and node 1 is held). Nothing runs and no result file of
// the stage is written; the same model shaken along ux runs.
TEST(ShakingChecks, ShakingThatMovesNoMassIsRefused)
{
    const struct {
        const char* name;
        std::string mass, dof;
        const char* direction;
        bool noMassAtAll;
    } cases[] = {
        {"no mass anywhere", "", "ux", "ux", true},
        {"rx on translational masses", translationalMass, "rx", "rx", false},
        {"ry on translational masses", translationalMass, "ry", "ry or Ux", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const VeskRun r = runVesk(std::string("no_mass_") + c.dof + (c.noMassAtAll ? "_none" : ""),
                                  cantilever(c.mass) + shaking("shaking", c.dof, 0.01) + run(150, 0.01) + "bye;\n",
                                  {{"pulse.txt", pulse()}});
        EXPECT_NE(r.status, 0) << r.output;
        EXPECT_NE(r.output.find(std::string("uniform acceleration No 1 along ") + c.direction +
                                " puts no load on the model"),
                  std::string::npos)
            << r.output;
        EXPECT_EQ(count(r.output, "no node or element of the model carries mass"), c.noMassAtAll ? 1 : 0) << r.output;
        EXPECT_EQ(r.output.find("Analysis Start"), std::string::npos) << r.output;
    }
    const VeskRun sound = runVesk("no_mass_sound", cantilever(translationalMass) + shaking("shaking", "ux", 0.01) +
                                                       run(150, 0.01) + "bye;\n",
                                  {{"pulse.txt", pulse()}});
    EXPECT_EQ(sound.status, 0) << sound.output;
    EXPECT_EQ(sound.output.find("WARNING"), std::string::npos) << sound.output;
}

// A transient stage of a model without mass runs (it is the static problem
// at each step), told once at the stage's first run.
TEST(ShakingChecks, TransientStageWithoutMassIsWarnedOnce)
{
    const std::string script = cantilever("") +
                               "new loading stage \"pushed\";\n"
                               "add load No 1 to node No 2 type linear Fx = 1*kN;\n"
                               "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\n"
                               "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n" +
                               run(5, 0.01) + run(5, 0.01) + "bye;\n";
    const VeskRun r = runVesk("no_mass_pushed", script);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(count(r.output, "WARNING: no node or element of the model carries mass"), 1) << r.output;
}

// An analysis step five times the record's passes over four record values
// between two steps (the 0.2 s pulse is seen at five points: its peak is
// 28% low); told once in a stage of two runs, and again in the next stage.
// At 2.5 times the record's step two or three values fall between.
TEST(ShakingChecks, AnalysisStepLongerThanTheRecordsIsWarnedOnceAStage)
{
    const std::string script = cantilever(translationalMass) + shaking("first", "ux", 0.01) + run(10, 0.05) +
                               run(10, 0.05) + shaking("second", "ux", 0.01, 2) + run(10, 0.025) +
                               shaking("third", "ux", 0.01, 3) + run(10, 0.01) + "bye;\n";
    const VeskRun r = runVesk("record_step", script, {{"pulse.txt", pulse()}});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(count(r.output, "WARNING: the analysis steps of 0.05 s are longer than the step of the record of "
                              "uniform acceleration No 1 (0.01 s): 4 record values fall between two analysis steps"),
              1)
        << r.output;
    EXPECT_NE(r.output.find("Take a time_step of 0.01 s or less"), std::string::npos) << r.output;
    EXPECT_EQ(count(r.output, "WARNING: the analysis steps of 0.025 s are longer than the step of the record of "
                              "uniform acceleration No 2 (0.01 s): 2 or 3 record values fall between"),
              1)
        << r.output;
    EXPECT_EQ(count(r.output, "are longer than the step of the record"), 2) << r.output;
}
