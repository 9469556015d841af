// Every kind of run passes through the same checks before its first step
// (commands/run_checks.h): each check below is met by each kind of run that
// makes it, on a one-mass oscillator (1 kg on two trusses of k = 4 pi^2 N/m,
// along x and y: modes of 1 Hz) that the check's statements spoil; the kinds that leave a check out run
// as they would without it. Before, an eigen analysis took a stress-based
// contact without a face (its modes were those without the contact, status
// 0), a material-point test said nothing of the statements that failed
// before it and ran a material that had no integration method up to its
// first step's failure, a variable-step run went on after a failed stage,
// and only ground motions were warned of when read at longer steps. (A
// load on a node that left the model, which no statement leaves behind, is
// refused by the static, transient and variable-step runs in the commands'
// tests.)
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "VeskRun.h"

namespace {

// The oscillator, the statements of a check in the model, then a stage.
std::string script(const std::string& model, const std::string& stage, const std::string& run)
{
    return "model name \"checks\";\n"
           "add material No 1 type uniaxial_elastic elastic_modulus = 39.47841760435743*Pa viscoelastic_modulus = "
           "0*Pa*s;\n"
           "add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;\n"
           "add node No 2 at (1*m, 0*m, 0*m) with 3 dofs;\n"
           "add mass to node No 2 mx = 1*kg my = 1*kg mz = 1*kg;\n"
           "add element No 1 type truss with nodes (1, 2) use material No 1 cross_section = 1*m^2 mass_density = "
           "0*kg/m^3;\n"
           "add node No 4 at (1*m, 1*m, 0*m) with 3 dofs;\n"
           "add element No 3 type truss with nodes (4, 2) use material No 1 cross_section = 1*m^2 mass_density = "
           "0*kg/m^3;\n"
           "fix node No 1 dofs ux uy uz;\n"
           "fix node No 4 dofs ux uy uz;\n"
           "fix node No 2 dofs uz;\n" +
           model + "new loading stage \"run\";\n" + stage + run + "bye;\n";
}

const std::string solver = "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\n";
const std::string newmark = "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n";
// A brick of material 9 above the oscillator, held at every node.
const std::string heldBrick =
    "add node No 101 at (0*m, 0*m, 10*m) with 3 dofs;\nadd node No 102 at (1*m, 0*m, 10*m) with 3 dofs;\n"
    "add node No 103 at (0*m, 1*m, 10*m) with 3 dofs;\nadd node No 104 at (1*m, 1*m, 10*m) with 3 dofs;\n"
    "add node No 105 at (0*m, 0*m, 11*m) with 3 dofs;\nadd node No 106 at (1*m, 0*m, 11*m) with 3 dofs;\n"
    "add node No 107 at (0*m, 1*m, 11*m) with 3 dofs;\nadd node No 108 at (1*m, 1*m, 11*m) with 3 dofs;\n"
    "add element No 101 type 8NodeBrick with nodes (108, 107, 105, 106, 104, 103, 101, 102) use material No 9;\n"
    "fix node No 101 dofs all;\nfix node No 102 dofs all;\nfix node No 103 dofs all;\nfix node No 104 dofs all;\n"
    "fix node No 105 dofs all;\nfix node No 106 dofs all;\nfix node No 107 dofs all;\nfix node No 108 dofs all;\n";
// A u-p brick of material 9 beside it, held at every node and given a
// Rayleigh damping.
const std::string heldDampedUpBrick =
    "add node No 201 at (0*m, 0*m, 20*m) with 4 dofs;\nadd node No 202 at (1*m, 0*m, 20*m) with 4 dofs;\n"
    "add node No 203 at (0*m, 1*m, 20*m) with 4 dofs;\nadd node No 204 at (1*m, 1*m, 20*m) with 4 dofs;\n"
    "add node No 205 at (0*m, 0*m, 21*m) with 4 dofs;\nadd node No 206 at (1*m, 0*m, 21*m) with 4 dofs;\n"
    "add node No 207 at (0*m, 1*m, 21*m) with 4 dofs;\nadd node No 208 at (1*m, 1*m, 21*m) with 4 dofs;\n"
    "add element No 201 type 8NodeBrick_up with nodes (208, 207, 205, 206, 204, 203, 201, 202) use material No 9 "
    "porosity = 0.4 alpha = 1 rho_s = 2650*kg/m^3 rho_f = 1000*kg/m^3 k_x = 1e-8*m^3*s/kg k_y = 1e-8*m^3*s/kg "
    "k_z = 1e-8*m^3*s/kg K_s = 36*GPa K_f = 2.2*GPa;\n"
    "fix node No 201 dofs all;\nfix node No 202 dofs all;\nfix node No 203 dofs all;\nfix node No 204 dofs all;\n"
    "fix node No 205 dofs all;\nfix node No 206 dofs all;\nfix node No 207 dofs all;\nfix node No 208 dofs all;\n"
    "add damping No 1 type Rayleigh with a0 = 1/s a1 = 0.001*s stiffness_to_use = Initial_Stiffness;\n"
    "add damping No 1 to element No 201;\n";
const std::string elastic9 = "add material No 9 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 "
                             "elastic_modulus = 100*MPa poisson_ratio = 0.25;\n";

enum Kind { Static, Transient, Variable, StochasticTransient, Eigen, Point, StochasticPoint };

struct KindRun {
    Kind kind;
    const char* name;
    std::string run;      // the statements that run it
    const char* started;  // a text the run prints once it has run, or
    const char* written;  // a file it writes (a material-point test)
};

const std::vector<KindRun>& kinds()
{
    static const std::vector<KindRun> all = {
        {Static, "static", solver + "define load factor increment 1;\nsimulate 1 steps using static algorithm;\n",
         "Static Analysis: [    1/1    ]", nullptr},
        {Transient, "transient", solver + newmark + "simulate 2 steps using transient algorithm time_step = 0.01*s;\n",
         "Transient Analysis: [    2/2    ]", nullptr},
        {Variable, "variable",
         solver + newmark +
             "simulate 2 steps using variable transient algorithm time_step = 0.01*s minimum_time_step = 0.001*s "
             "maximum_time_step = 0.01*s number_of_iterations = 10;\n",
         "Transient Analysis: [    2] t = 0.02 s", nullptr},
        {StochasticTransient, "stochastic_transient",
         solver + newmark + "simulate 2 steps using stochastic transient algorithm time_step = 0.01*s;\n",
         "Transient Analysis: [    2/2    ]", nullptr},
        {Eigen, "eigen", "simulate using eigen algorithm number_of_modes = 1;\n", "Eigen analysis: 1 mode", nullptr},
        {Point, "material_point",
         "simulate constitutive testing DRAINED_TRIAXIAL_LOADING_STRAIN_CONTROL use material No 9 scale_factor = "
         "-1e-5 series_file = \"steps.txt\" sigma0 = (-100*kPa, -100*kPa, -100*kPa, 0*Pa, 0*Pa, 0*Pa) "
         "verbose_output = 0;\n",
         nullptr, "Stress.zuvoutput"},
        {StochasticPoint, "stochastic_material_point",
         "add random variable No 1 with Gaussian distribution mean = 1 standard_deviation = 0.2;\n"
         "Hermite polynomial chaos expansion to random variable No 1 with order 1;\n"
         "add material No 8 type stochastic_uniaxial_elastic uncertain_elastic_modulus = random variable No 1 "
         "elastic_modulus_scale_factor = 100*Pa;\n"
         "simulate stochastic constitutive testing material No 8 incremental_strain_series_file = \"steps.txt\";\n",
         nullptr, "probabilistic_stress_output.txt"},
    };
    return all;
}

struct Check {
    const char* name;
    std::string model, stage;  // the statements that spoil the oscillator
    std::string told;          // what the kinds that make the check say
    std::vector<Kind> makers;  // the kinds that make it
    bool refuses;              // a refusal (nothing runs) or a warning (the run goes on)
};

bool makes(const Check& c, Kind k)
{
    for (Kind m : c.makers)
        if (m == k) return true;
    return false;
}

const std::vector<Check>& checks()
{
    static const std::vector<Check> all = {
        {"failed_statement", elastic9 + "add mass to node No 2 mx = -5*kg my = 1*kg mz = 1*kg;\n", "",
         "runs after 1 statement of the script failed",
         {Static, Transient, Variable, StochasticTransient, Eigen, Point, StochasticPoint}, false},
        // A stress-based contact on node 2 and a node of its own, no brick
        // face at either: it carries nothing.
        {"contact_without_face",
         elastic9 + "add node No 3 at (1*m, 0*m, 0*m) with 3 dofs;\nfix node No 3 dofs ux uy uz;\n"
                    "add element No 4 type StressBasedHardContact_ElPPlShear with nodes (3, 2) axial_stiffness = "
                    "1e9*Pa initial_shear_stiffness = 1e7*Pa axial_viscous_damping = 0*Pa*s shear_viscous_damping = "
                    "0*Pa*s residual_friction_coefficient = 0.3 shear_zone_thickness = 0.01*m contact_plane_vector "
                    "= (1, 0, 0);\n",
         "", "has no contact area", {Static, Transient, Variable, StochasticTransient, Eigen}, true},
        // A von Mises brick, held at every node, and no integration method.
        {"no_integration_method",
         "add material No 9 type VonMises mass_density = 2000*kg/m^3 elastic_modulus = 100*MPa poisson_ratio = 0.25 "
         "von_mises_radius = 10*kPa kinematic_hardening_rate = 0*Pa isotropic_hardening_rate = 10*MPa;\n" +
             heldBrick,
         "", "Integration method not set", {Static, Transient, Variable, StochasticTransient, Point}, true},
        // A run refused for want of its solver fails the stage.
        {"failed_stage", elastic9, "simulate 1 steps using static algorithm;\n", "the last loading stage failed",
         {Static, Transient, Variable, StochasticTransient, Eigen}, true},
        // A path_series force of 0.001 s read at 0.01 s steps (and at a load
        // factor increment of 1 in the static run).
        {"record_at_longer_steps", elastic9,
         "add load No 5 to node No 2 type path_series Fx = 1*N time_step = 0.001*s series_file = \"steps.txt\";\n",
         "longer than the step of the record of load No 5 (0.001 s)",
         {Static, Transient, Variable, StochasticTransient}, false},
        {"self_weight_twice", elastic9 + heldBrick + "add acceleration field No 1 ax = 0*g ay = 0*g az = -1*g;\n",
         "add load No 5 to element No 101 type self_weight use acceleration field No 1;\n"
         "add load No 6 to element No 101 type self_weight use acceleration field No 1;\n",
         "element 101 carries self weight twice", {Static, Transient, Variable, StochasticTransient}, false},
        {"face_pressure_twice", elastic9 + heldBrick,
         "add load No 5 to element No 101 type surface at nodes (105, 106, 108, 107) with magnitude 10*kPa;\n"
         "add load No 6 to element No 101 type surface at nodes (105, 106, 108, 107) with magnitude 10*kPa;\n",
         "load No 5 and load No 6 put the same pressure on the same face of element 101",
         {Static, Transient, Variable, StochasticTransient}, false},
        // The oscillator's anchor, node 1, pushed along ux, which it holds.
        {"load_on_held_dof", elastic9, "add load No 5 to node No 1 type linear Fx = 1*N;\n",
         "1 load acts along a DOF that a support or an imposed motion holds (the first: load No 5 at node 1 along ux)",
         {Static, Transient, Variable, StochasticTransient}, false},
        // The anchor moved along ux by its motion, and the model shaken along
        // ux by a uniform acceleration.
        {"imposed_motion_and_uniform_acceleration", elastic9 + "free node No 1 dofs ux;\n",
         "add imposed motion No 5 to node No 1 dof ux time_step = 0.01*s displacement_scale_unit = 0*m "
         "displacement_file = \"steps.txt\" velocity_scale_unit = 0*m/s velocity_file = \"steps.txt\" "
         "acceleration_scale_unit = 0*m/s^2 acceleration_file = \"steps.txt\";\n"
         "add uniform acceleration No 6 to all nodes dof ux time_step = 0.01*s scale_factor = 1*m/s^2 "
         "initial_velocity = 0*m/s acceleration_file = \"steps.txt\";\n",
         "imposed motion No 5 moves node 1 along ux and uniform acceleration No 6 shakes the model along ux",
         {Static, Transient, Variable, StochasticTransient}, false},
        {"damping_left_out", elastic9 + heldDampedUpBrick, "",
         "1 element of type 8NodeBrick_up (the first: element 201) is given damping",
         {Transient, Variable, StochasticTransient}, false},
        {"dashpot_held_at_both_ends",
         elastic9 + "add node No 3 at (-1*m, 0*m, 0*m) with 3 dofs;\nfix node No 3 dofs ux uy uz;\n"
                    "add element No 7 type Kelvin_Voigt with nodes (3, 1) axial_stiffness = 0*N/m "
                    "axial_viscous_damping = 10*N*s/m;\n",
         "", "element 7 (Kelvin_Voigt) acts only along DOFs that supports hold",
         {Transient, Variable, StochasticTransient}, false},
    };
    return all;
}

// Whether the run ran: its last step's line, or its file.
bool ran(const KindRun& kind, const VeskRun& r)
{
    if (kind.written != nullptr) return std::filesystem::exists(r.folder / kind.written);
    return r.output.find(kind.started) != std::string::npos;
}

// The file of steps every run that reads one takes: 1 a line.
std::string ones(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) s += "1\n";
    return s;
}

}  // namespace

TEST(RunChecks, EveryKindOfRunMakesEachCheckOnceAndTheOthersRunAsBefore)
{
    for (const Check& check : checks()) {
        for (const KindRun& kind : kinds()) {
            SCOPED_TRACE(std::string(check.name) + " / " + kind.name);
            const VeskRun r = runVesk(std::string("run_checks_") + check.name + "_" + kind.name,
                                      script(check.model, check.stage, kind.run), {{"steps.txt", ones(50)}});
            const bool made = makes(check, kind.kind);
            const auto at = r.output.find(check.told);
            if (made) {
                ASSERT_NE(at, std::string::npos) << r.output;
                EXPECT_EQ(r.output.find(check.told, at + 1), std::string::npos) << "told once\n" << r.output;
                EXPECT_EQ(ran(kind, r), !check.refuses) << r.output;
            } else {
                EXPECT_EQ(at, std::string::npos) << r.output;
                EXPECT_TRUE(ran(kind, r)) << r.output;
            }
        }
    }
}

namespace {

int occurrences(const std::string& text, const std::string& what)
{
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

// Four loads that follow one record (a path_series of 50 values at 0.001 s,
// ending at 0.049 s) and a fifth on the same file at 0.002 s (ending at
// 0.098 s), run past both ends at steps longer than both records' steps:
// one warning of the record's step names the four together and another
// the fifth, and likewise of the records' ends (before, one warning a load:
// four alike lines). In a transient run of 10 steps of 0.01 s (9 and 4
// record values between two steps) and a static step of load factor 1.
TEST(RunChecks, LoadsThatFollowOneRecordAreWarnedOfTogether)
{
    std::string loads;
    for (int tag = 5; tag <= 8; ++tag)
        loads += "add load No " + std::to_string(tag) +
                 " to node No 2 type path_series Fx = 1*N time_step = 0.001*s series_file = \"steps.txt\";\n";
    loads += "add load No 9 to node No 2 type path_series Fy = 1*N time_step = 0.002*s series_file = \"steps.txt\";\n";
    struct Run {
        const char* name;
        std::string run, steps, beyond;
    } const runs[] = {
        {"transient", solver + newmark + "simulate 10 steps using transient algorithm time_step = 0.01*s;\n",
         "WARNING: the analysis steps of 0.01 s are longer than the step of the records of loads No 5, 6, 7 and 8 "
         "(0.001 s): 9 record values fall between two analysis steps, and the run, which reads each record at its own "
         "steps, passes over them (with their peaks). Take a time_step of 0.001 s or less in the simulate statement.",
         "WARNING: this run goes on to t = 0.1 s, past the end of the records of loads No 5, 6, 7 and 8, which end at "
         "t = 0.049 s; after them the loads are 0."},
        {"static", solver + "define load factor increment 1;\nsimulate 1 steps using static algorithm;\n",
         "are longer than the step of the records of loads No 5, 6, 7 and 8 (0.001 s): 999 record values fall",
         "past the end of the records of loads No 5, 6, 7 and 8, which end at t = 0.049 s; after them the loads are "
         "0."},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        const VeskRun r = runVesk(std::string("records_alike_") + run.name, script("", loads, run.run),
                                  {{"steps.txt", ones(50)}});
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(occurrences(r.output, run.steps), 1) << r.output;
        EXPECT_EQ(occurrences(r.output, run.beyond), 1) << r.output;
        EXPECT_EQ(occurrences(r.output, "the step of the record of load No 9 (0.002 s)"), 1) << r.output;
        EXPECT_EQ(occurrences(r.output, "the record of load No 9, which ends at t = 0.098 s; after it the load is 0."), 1)
            << r.output;
        EXPECT_EQ(occurrences(r.output, "longer than the step of the record"), 2) << r.output;
        EXPECT_EQ(occurrences(r.output, "past the end of the record"), 2) << r.output;
    }
}
