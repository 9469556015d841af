// A model loaded past the most its materials carry. The column: four 1 m
// eight-node bricks of a perfectly plastic von Mises material (E = 100 MPa,
// nu = 0.3, radius 100 kPa, the uniaxial yield stress) on rollers, 150 kN on
// its top: uniaxial stress, so it carries at most 100 kPa x 1 m^2 = 100 kN,
// the load factor 2/3. The brick: one such 1 m brick of radius 200 kPa pulled
// by its top nodes under displacement control, which every point yields at
// 200 kN, the load factor 200/300 = 2/3 of its 300 kN reference load.
//
// Past that limit the tangent has no stiffness along the plastic flow, and
// the run fails at a singular system; the model's initial (elastic)
// stiffness holds it. The failure names that cause, the load factor reached
// (the limit lies between the failed step's start and end) and the ways on,
// not a missing support, under Newton, modified Newton and the line searches
// alike; an imposed motion, the way on it names, follows the plateau.
//
// Past a peak where the model softens, or snaps through, beyond it: a
// load-controlled run cannot follow it there.
//
// The brick: a 1 m eight-node brick of a von Mises material (E = 100 MPa,
// nu = 0.3, radius 200 kPa, the uniaxial yield stress) softening at
// H = -5 MPa, on rollers, pulled by 300 kPa over its top: uniaxial stress,
// so it carries at most 200 kPa, the load factor 2/3, and less beyond (its
// uniaxial tangent E H / (E + H) = -5.26 MPa). The truss: 1 m of concrete02
// (30 MPa in compression) over 0.01 m^2 pushed by 360 kN: at most 300 kN,
// the load factor 300/360. Under load control the step past the peak fails
// whatever the algorithm, and the failure says so and names the load
// factors around the peak and the integrators that follow the softening
// branch; displacement control follows it, to the hand value of the
// softened stress.
//
// The arch: two corotational bars of EA = 2e9 N from (0, 0) and (10, 0) m
// to an apex 0.25 m up, pushed down at the apex. Its path rises to a limit
// load, falls through zero where the bars lie flat and rises again past
// the mirror image: a load-controlled step past the limit load finds the
// far branch. That step is warned of, once, and its equilibrium (which the
// bars' lengths give by hand) stands.
//
// Beside them, the elastic brick asked by every convergence test for less
// than the round-off of what it measures: a tolerance no iteration reaches,
// not a limit, and told so.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "StageResults.h"
#include "VeskRun.h"

namespace {

const char* const plasticIntegration =
    "define NDMaterial constitutive integration algorithm Backward_Euler yield_function_relative_tolerance = 1e-10 "
    "stress_relative_tolerance = 1e-10 maximum_iterations = 100;\n";

std::string vonMises(const char* radius) {
    return std::string("add material No 1 type VonMises mass_density = 0*kg/m^3 elastic_modulus = 100*MPa "
                       "poisson_ratio = 0.3 von_mises_radius = ") +
           radius + " kinematic_hardening_rate = 0*Pa isotropic_hardening_rate = 0*Pa;\n";
}

// Node 1 + i + 2 j + 4 k at (i, j, k) m; the top nodes 17 to 20.
std::string column(const std::string& algorithm) {
    std::ostringstream s;
    s << "model name \"col\";\n";
    for (int k = 0; k < 5; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
                s << "add node No " << 1 + i + 2 * j + 4 * k << " at (" << i << "*m, " << j << "*m, " << k
                  << "*m) with 3 dofs;\n";
    s << plasticIntegration << vonMises("100*kPa");
    for (int k = 1; k <= 4; ++k) {
        const int n = 4 * k;
        s << "add element No " << k << " type 8NodeBrick with nodes (" << n + 4 << ", " << n + 3 << ", " << n + 1
          << ", " << n + 2 << ", " << n << ", " << n - 1 << ", " << n - 3 << ", " << n - 2 << ") use material No 1;\n";
    }
    s << "fix node No 1 dofs ux uy uz;\nfix node No 2 dofs uy uz;\nfix node No 3 dofs ux uz;\nfix node No 4 dofs uz;\n"
      << "new loading stage \"push\";\n";
    for (int t = 17; t <= 20; ++t) s << "add load No " << t << " to node No " << t << " type linear Fz = -37.5*kN;\n";
    s << "define load factor increment 0.2;\n"
      << "define convergence test Norm_Displacement_Increment tolerance = 1e-10 maximum_iterations = 50 "
         "verbose_level = 0;\n"
      << "define algorithm " << algorithm << ";\ndefine solver UMFPack;\nsimulate 5 steps using static algorithm;\nbye;\n";
    return s.str();
}

// The 1 m brick on rollers (nodes 5 to 8 on top), its top nodes loaded by
// 75 kN each, or driven by `drive`.
std::string brick(const std::string& drive) {
    return std::string("model name \"b\";\n") +
           "add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;\nadd node No 2 at (1*m, 0*m, 0*m) with 3 dofs;\n"
           "add node No 3 at (1*m, 1*m, 0*m) with 3 dofs;\nadd node No 4 at (0*m, 1*m, 0*m) with 3 dofs;\n"
           "add node No 5 at (0*m, 0*m, 1*m) with 3 dofs;\nadd node No 6 at (1*m, 0*m, 1*m) with 3 dofs;\n"
           "add node No 7 at (1*m, 1*m, 1*m) with 3 dofs;\nadd node No 8 at (0*m, 1*m, 1*m) with 3 dofs;\n" +
           plasticIntegration + vonMises("200*kPa") +
           "add element No 1 type 8NodeBrick with nodes (7, 8, 5, 6, 3, 4, 1, 2) use material No 1;\n"
           "fix node No 1 dofs ux uy uz;\nfix node No 2 dofs uy uz;\nfix node No 3 dofs uz;\nfix node No 4 dofs ux uz;\n"
           "fix node No 5 dofs ux uy;\nfix node No 6 dofs uy;\nfix node No 8 dofs ux;\n" +
           drive +
           "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-6 maximum_iterations = 50;\n"
           "define algorithm Newton;\ndefine solver UMFPack;\nsimulate 10 steps using static algorithm;\nbye;\n";
}

// The two load factors of "lies between load factor A and B".
bool limitBounds(const std::string& output, double& from, double& to) {
    const std::string key = "The most the model carries lies between load factor ";
    const auto at = output.find(key);
    if (at == std::string::npos) return false;
    std::istringstream in(output.substr(at + key.size()));
    std::string word;
    return static_cast<bool>(in >> from >> word >> to) && word == "and";
}

TEST(LimitLoad, LoadControlPastTheLimitNamesTheMaterialsAndTheLoadFactorsAroundIt) {
    struct Case {
        const char* algorithm;
        double from, to;  // the failed step's start and end
    };
    // Whole steps of 0.2 fail in the one from 0.6 to 0.8; the sub-increments
    // halve the step down to 0.0125 (0.2 / 16), the last to fail from 0.6625.
    // Modified Newton keeps the step's first tangent and meets no singular
    // system: its iterations run out, and the tangent of the state they
    // reached tells the limit.
    const std::vector<Case> cases = {{"Newton", 0.6, 0.8},
                                     {"Modified_Newton", 0.6, 0.8},
                                     {"NewtonLineSearch", 0.6, 0.8},
                                     {"NewtonBisectionLineSearch", 0.6, 0.8},
                                     {"Newton_With_LineSearch", 0.6, 0.8},
                                     {"Newton_With_Subincrement using minimum_time_step = 0.01", 0.6625, 0.675}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.algorithm);
        const std::string name = std::string("limit_load_column_") + std::string(c.algorithm).substr(0, 24);
        const VeskRun run = runVesk(name, column(c.algorithm));
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find("The model's initial stiffness holds that DOF, and its tangent in this step does "
                                  "not"),
                  std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find("at the limit of their strength"), std::string::npos);
        double from = 0.0, to = 0.0;
        ASSERT_TRUE(limitBounds(run.output, from, to)) << run.output;
        EXPECT_NEAR(from, c.from, 1e-9);
        EXPECT_NEAR(to, c.to, 1e-9);
        // The closed-form limit lies between them.
        EXPECT_LT(from, 2.0 / 3.0);
        EXPECT_GT(to, 2.0 / 3.0);
        EXPECT_NE(run.output.find("add imposed motion"), std::string::npos);
        EXPECT_NE(run.output.find("define static integrator arclength_control"), std::string::npos);
        EXPECT_EQ(run.output.find("(a missing support)"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("Hold that DOF"), std::string::npos);
    }
}

TEST(LimitLoad, APerfectlyPlasticTrussNamesItsElementAndTheLoadFactorsAroundItsLimit) {
    // A 1 m steel01 truss of 0.001 m^2 without hardening (yield 250 MPa)
    // pulled by 300 kN: it carries at most 250 kN, the load factor 5/6.
    const VeskRun run = runVesk(
        "limit_load_perfectly_plastic_truss",
        "model name \"tr\";\nadd node No 1 at (0*m, 0*m, 0*m) with 3 dofs;\nadd node No 2 at (1*m, 0*m, 0*m) with 3 "
        "dofs;\nadd material No 1 type uniaxial_steel01 yield_strength = 250*MPa elastic_modulus = 200*GPa "
        "strain_hardening_ratio = 0 a1 = 0 a2 = 1 a3 = 0 a4 = 1;\nadd element No 1 type truss with nodes (1, 2) use "
        "material No 1 cross_section = 0.001*m^2 mass_density = 0*kg/m^3;\nfix node No 1 dofs ux uy uz;\nfix node "
        "No 2 dofs uy uz;\nnew loading stage \"pull\";\nadd load No 1 to node No 2 type linear Fx = 300*kN;\n"
        "define convergence test Norm_Displacement_Increment tolerance = 1e-10 maximum_iterations = 20 "
        "verbose_level = 0;\ndefine algorithm Newton;\ndefine solver UMFPack;\ndefine load factor increment 0.2;\n"
        "simulate 5 steps using static algorithm;\nbye;\n");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("Element 1, which held that DOF at the start, now has no stiffness there: the tangent "
                              "of its material is zero (a material yielded through with no hardening left"),
              std::string::npos)
        << run.output;
    double from = 0.0, to = 0.0;
    ASSERT_TRUE(limitBounds(run.output, from, to)) << run.output;
    EXPECT_LT(from, 5.0 / 6.0);
    EXPECT_GT(to, 5.0 / 6.0);
    EXPECT_NEAR(to - from, 0.2, 1e-9);
    EXPECT_EQ(run.output.find("(a missing support)"), std::string::npos);
}

TEST(LimitLoad, ASofteningSteelTrussFailsPastItsPeakAndStandsOnNoStateItCannotTake) {
    // A steel01 truss of 0.01 m^2 softening at b = -0.02 (yield 415 MPa)
    // pulled by 5 MN: it carries at most 4.15 MN, the load factor 0.83, and
    // softens to no stress past it; no step finds a state beyond (the
    // compression line, extended, would carry tension far in compression).
    const VeskRun run = runVesk(
        "limit_load_softening_steel01",
        "model name \"tr\";\nadd node No 1 at (0*m, 0*m, 0*m) with 3 dofs;\nadd node No 2 at (1*m, 0*m, 0*m) with 3 "
        "dofs;\nadd material No 1 type uniaxial_steel01 yield_strength = 415*MPa elastic_modulus = 200*GPa "
        "strain_hardening_ratio = -0.02 a1 = 0 a2 = 1 a3 = 0 a4 = 1;\nadd element No 1 type truss with nodes (1, 2) "
        "use material No 1 cross_section = 0.01*m^2 mass_density = 0*kg/m^3;\nfix node No 1 dofs ux uy uz;\nfix "
        "node No 2 dofs uy uz;\nnew loading stage \"pull\";\nadd load No 1 to node No 2 type linear Fx = 5000*kN;\n"
        "define convergence test Absolute_Norm_Displacement_Increment tolerance = 1e-9 maximum_iterations = 50;\n"
        "define algorithm Newton;\ndefine solver UMFPack;\ndefine load factor increment 0.1;\nsimulate 10 steps "
        "using static algorithm;\nbye;\n");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(run.output.find("reached its equilibrium past a limit point"), std::string::npos) << run.output;
    double from = 0.0, to = 0.0;
    ASSERT_TRUE(limitBounds(run.output, from, to)) << run.output;
    EXPECT_LT(from, 0.83);
    EXPECT_GT(to, 0.83);
}

TEST(LimitLoad, DisplacementControlOnThePlateauNamesTheStepsStartAndTheImposedMotion) {
    const VeskRun run = runVesk(
        "limit_load_brick_displacement_control",
        brick("new loading stage \"pull\";\n"
              "add load No 5 to node No 5 type linear Fz = 75*kN;\nadd load No 6 to node No 6 type linear Fz = 75*kN;\n"
              "add load No 7 to node No 7 type linear Fz = 75*kN;\nadd load No 8 to node No 8 type linear Fz = 75*kN;\n"
              "define static integrator displacement_control using node No 7 dof uz increment 0.001*m;\n"));
    EXPECT_EQ(run.status, 1) << run.output;
    // Two steps of 1 mm reach the yield strain 2e-3, at 2/3; the third fails
    // from there: its failed iterations' last load factor is not told.
    EXPECT_NE(run.output.find("The Algorithm failed at load factor 0.6666666667, where the step began"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("The model's initial stiffness holds that DOF"), std::string::npos);
    EXPECT_NE(run.output.find("The model carried load factor 0.6666666667 at that step; displacement control solves "
                              "with the tangent too"),
              std::string::npos);
    EXPECT_NE(run.output.find("add imposed motion"), std::string::npos);
    EXPECT_EQ(run.output.find("(a missing support)"), std::string::npos);
    EXPECT_EQ(run.output.find("Hold that DOF"), std::string::npos);
}

TEST(LimitLoad, AnImposedMotionFollowsThePlateau) {
    // The way on the failure names: the top tied to node 7, whose uz moves
    // 1 mm a step (its time the load factor), to five times the yield strain.
    const VeskRun run = runVesk(
        "limit_load_brick_imposed_motion",
        brick("add constraint equal_dof with master node No 7 and slave node No 5 dof to constrain uz;\n"
              "add constraint equal_dof with master node No 7 and slave node No 6 dof to constrain uz;\n"
              "add constraint equal_dof with master node No 7 and slave node No 8 dof to constrain uz;\n"
              "new loading stage \"pull\";\n"
              "add imposed motion No 1 to node No 7 dof uz displacement_scale_unit = 1*m displacement_file = "
              "\"u.txt\" velocity_scale_unit = 1*m/s velocity_file = \"v.txt\" acceleration_scale_unit = 1*m/s^2 "
              "acceleration_file = \"a.txt\";\noutput support reactions;\n"
              "define load factor increment 0.1;\n"),
        {{"u.txt", "0 0\n1 0.01\n"}, {"v.txt", "0 0\n1 0\n"}, {"a.txt", "0 0\n1 0\n"}});
    ASSERT_EQ(run.status, 0) << run.output;
    const StageResults r(run.resultFile("b", "pull"));
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.steps(), 11);
    // Elastic to 2 mm (E A u / L), on the plateau of 200 kPa x 1 m^2 after.
    EXPECT_NEAR(r.reactionSum(2, 1, {5, 6, 7, 8}), 100e6 * 1e-3, 1.0);
    for (int step = 2; step <= 10; ++step) EXPECT_NEAR(r.reactionSum(2, step, {5, 6, 7, 8}), 200e3, 1.0) << step;
    // Displacements are written in single precision.
    EXPECT_NEAR(r.displacement(7, 2), 0.01, 1e-8);
}

}  // namespace

namespace {

const char* const brickNodes =
    "add node No 1 at (0*m, 0*m, 1*m) with 3 dofs;\nadd node No 2 at (1*m, 0*m, 1*m) with 3 dofs;\n"
    "add node No 3 at (1*m, 1*m, 1*m) with 3 dofs;\nadd node No 4 at (0*m, 1*m, 1*m) with 3 dofs;\n"
    "add node No 5 at (0*m, 0*m, 0*m) with 3 dofs;\nadd node No 6 at (1*m, 0*m, 0*m) with 3 dofs;\n"
    "add node No 7 at (1*m, 1*m, 0*m) with 3 dofs;\nadd node No 8 at (0*m, 1*m, 0*m) with 3 dofs;\n";

std::string softeningBrick(const std::string& hardening, const std::string& drive) {
    return std::string("model name \"b\";\n") + brickNodes +
           "add material No 1 type VonMises mass_density = 0*kg/m^3 elastic_modulus = 100*MPa poisson_ratio = 0.3 "
           "von_mises_radius = 200*kPa kinematic_hardening_rate = 0*Pa isotropic_hardening_rate = " +
           hardening +
           ";\nadd element No 1 type 8NodeBrick with nodes (1, 2, 3, 4, 5, 6, 7, 8) use material No 1;\n"
           "fix node No 5 dofs ux uy uz;\nfix node No 6 dofs uy uz;\nfix node No 7 dofs uz;\nfix node No 8 dofs ux "
           "uz;\ndefine NDMaterial constitutive integration algorithm Backward_Euler "
           "yield_function_relative_tolerance = 1e-10 stress_relative_tolerance = 1e-10 maximum_iterations = 100;\n"
           "new loading stage \"pull\";\n"
           "add load No 1 to node No 1 type linear Fz = 75*kN;\nadd load No 2 to node No 2 type linear Fz = 75*kN;\n"
           "add load No 3 to node No 3 type linear Fz = 75*kN;\nadd load No 4 to node No 4 type linear Fz = 75*kN;\n" +
           drive + "bye;\n";
}

std::string loadControl(const std::string& algorithm, int steps, double increment) {
    std::ostringstream s;
    s << "define convergence test Absolute_Norm_Displacement_Increment tolerance = 1e-8 maximum_iterations = 50;\n"
      << "define algorithm " << algorithm << ";\ndefine solver UMFPack;\ndefine load factor increment " << increment
      << ";\nsimulate " << steps << " steps using static algorithm;\n";
    return s.str();
}

std::string concreteTruss(const std::string& drive) {
    return "model name \"t\";\nadd node No 1 at (0*m, 0*m, 0*m) with 3 dofs;\nadd node No 2 at (1*m, 0*m, 0*m) with "
           "3 dofs;\nadd material No 1 type uniaxial_concrete02 compressive_strength = -30*MPa "
           "strain_at_compressive_strength = -0.002 crushing_strength = -6*MPa strain_at_crushing_strength = -0.006 "
           "lambda = 0.1 tensile_strength = 3*MPa tension_softening_stiffness = 1.5*GPa;\n"
           "add element No 1 type truss with nodes (1, 2) use material No 1 cross_section = 0.01*m^2 mass_density "
           "= 0*kg/m^3;\nfix node No 1 dofs ux uy uz;\nfix node No 2 dofs uy uz;\nnew loading stage \"push\";\n"
           "add load No 1 to node No 2 type linear Fx = -360*kN;\n" +
           drive + "bye;\n";
}

// A failed load-control run told as past a peak at load factor `limit`,
// which lies between the load factors of the failed step it names (`step`
// apart, where given), with displacement control as a way on.
void expectToldPastThePeak(const VeskRun& run, double limit, double step = 0.0) {
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("past the most the model carries"), std::string::npos) << run.output;
    double from = 0.0, to = 0.0;
    ASSERT_TRUE(limitBounds(run.output, from, to)) << run.output;
    EXPECT_LT(from, limit);
    EXPECT_GT(to, limit);
    if (step > 0.0) EXPECT_NEAR(to - from, step, 1e-9);
    EXPECT_NE(run.output.find("define static integrator displacement_control"), std::string::npos);
}

// The brick's top tied to node 1, whose uz moves 0.2 mm a step under
// displacement control for `steps` steps.
std::string displacementControlOfTheTop(int steps) {
    return "add constraint equal_dof with master node No 1 and slave node No 2 dof to constrain uz;\n"
           "add constraint equal_dof with master node No 1 and slave node No 3 dof to constrain uz;\n"
           "add constraint equal_dof with master node No 1 and slave node No 4 dof to constrain uz;\n"
           "define convergence test Absolute_Norm_Displacement_Increment tolerance = 1e-10 maximum_iterations = "
           "50;\ndefine algorithm Newton;\ndefine solver UMFPack;\ndefine static integrator displacement_control "
           "using node No 1 dof uz increment 0.0002*m;\nsimulate " +
           std::to_string(steps) + " steps using static algorithm;\n";
}

int occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The arch: EA, half span and rise.
constexpr double EA = 200e9 * 0.01, L = 5.0, h = 0.25;

// The apex load (N, downwards) that holds the apex w below its start, the
// bars' force EA times their engineering strain.
double archLoad(double w) {
    const double l0 = std::hypot(L, h), l = std::hypot(L, h - w);
    return 2.0 * EA * (l0 - l) / l0 * (h - w) / l;
}

std::string arch(const std::string& drive) {
    const char* const bar =
        " cross_section = 0.01*m^2 elastic_modulus = 200*GPa shear_modulus = 80*GPa torsion_Jx = 1e-5*m^4 "
        "bending_Iy = 1e-9*m^4 bending_Iz = 1e-9*m^4 mass_density = 0*kg/m^3 xz_plane_vector = (0, 1, 0) "
        "joint_1_offset = (0*m, 0*m, 0*m) joint_2_offset = (0*m, 0*m, 0*m);\n";
    return std::string("model name \"a\";\nadd node No 1 at (0*m, 0*m, 0*m) with 6 dofs;\nadd node No 2 at (5*m, 0*m, "
                       "0.25*m) with 6 dofs;\nadd node No 3 at (10*m, 0*m, 0*m) with 6 dofs;\n") +
           "add element No 1 type beam_elastic_corotational with nodes (1, 2)" + bar +
           "add element No 2 type beam_elastic_corotational with nodes (2, 3)" + bar +
           "fix node No 1 dofs all;\nfix node No 3 dofs all;\nfix node No 2 dofs ux uy rx rz;\n"
           "new loading stage \"push\";\n" +
           drive + "bye;\n";
}

const char* const limitPointWarning = "reached its equilibrium past a limit point of the model's path";

}  // namespace

TEST(PastThePeak, LoadControlPastASofteningPeakIsToldAsTheLimitUnderEveryAlgorithm) {
    struct Model {
        const char* name;
        double limit;  // the load factor of the peak, by hand
        std::string (*script)(const std::string&);
    };
    const Model models[] = {
        {"brick", 200.0 / 300.0, [](const std::string& drive) { return softeningBrick("-5*MPa", drive); }},
        {"truss", 300.0 / 360.0, concreteTruss},
    };
    // Newton's family forms a tangent in each iteration, which loses its
    // definiteness past the peak; modified Newton and BFGS keep the step's
    // first, and the model's forces fall along their increments.
    // Every iterating algorithm of define algorithm (With_no_convergence_check
    // solves each step once and fails none); the sub-increments halve the
    // failing step of 0.1 twice, to 0.025, whose half would be below their
    // least step of 0.02.
    struct Algorithm {
        const char* name;
        double step;  // of the failed step, whose ends the failure names
    };
    const Algorithm algorithms[] = {{"Newton", 0.1},
                                    {"NewtonLineSearch", 0.1},
                                    {"Newton_With_LineSearch", 0.1},
                                    {"NewtonBisectionLineSearch", 0.1},
                                    {"Modified_Newton", 0.1},
                                    {"BFGS", 0.1},
                                    {"Newton_With_Subincrement using minimum_time_step = 0.02", 0.025}};
    for (const Model& model : models)
        for (const Algorithm& a : algorithms) {
            const char* const algorithm = a.name;
            SCOPED_TRACE(std::string(model.name) + " " + algorithm);
            const VeskRun run = runVesk(std::string("past_peak_") + model.name + "_" + std::string(algorithm).substr(0, 24),
                                        model.script(loadControl(algorithm, 10, 0.1)));
            expectToldPastThePeak(run, model.limit, a.step);
            EXPECT_NE(run.output.find("define static integrator arclength_control"), std::string::npos);
            // A material point's failed update on the way is told as a
            // symptom of the load, or of an increment where only the forces'
            // fall tells the peak (a quasi-Newton overshoot shows it too).
            if (run.output.find("the update failed at Gauss Point") != std::string::npos)
                EXPECT_TRUE(run.output.find("that comes of the load, not of the point") != std::string::npos ||
                            run.output.find("that comes of the increment, not of the point") != std::string::npos)
                    << run.output;
            // Nothing that cannot carry the load past its peak.
            for (const char* wrong : {"yield and unload in turn", "define algorithm NewtonLineSearch;",
                                      "Allow more iterations", "forms the tangent in every iteration",
                                      "(the lines above say why)."})
                EXPECT_EQ(run.output.find(wrong), std::string::npos) << wrong << "\n" << run.output;
        }
}

namespace {

// The u-p brick's fluid: a drained sand's (its top held at p = 0).
const char* const upBrick =
    " porosity = 0.4 alpha = 1 rho_s = 2650*kg/m^3 rho_f = 1000*kg/m^3 k_x = 1e-9*m^3*s/kg k_y = 1e-9*m^3*s/kg "
    "k_z = 1e-9*m^3*s/kg K_s = 36*GPa K_f = 2.2*GPa";

// Soils past their peak under load control: their tangents are not
// symmetric, and the factorisation tells nothing of their definiteness.
// The brick of brickNodes on rollers, of material `material` (3 or 4 DOFs a
// node), `stages` after the element.
std::string soilBrick(const std::string& material, const char* element, int dofs, const std::string& stages) {
    std::string nodes = brickNodes;
    for (auto at = nodes.find("3 dofs"); dofs != 3 && at != std::string::npos; at = nodes.find("3 dofs", at))
        nodes.replace(at, 1, std::to_string(dofs));
    return std::string("model name \"soil\";\n") + nodes + material + "add element No 1 type " + element +
           " with nodes (1, 2, 3, 4, 5, 6, 7, 8) use material No 1" + (dofs == 4 ? upBrick : "") +
           ";\nfix node No 5 dofs ux uy uz;\nfix node No 6 dofs uy uz;\nfix node No 7 dofs uz;\nfix node No 8 dofs ux "
           "uz;\n" + (dofs == 4 ? "fix node No 1 dofs p;\nfix node No 2 dofs p;\nfix node No 3 dofs p;\nfix node No 4 "
                                  "dofs p;\n" : "") +
           "define NDMaterial constitutive integration algorithm Backward_Euler yield_function_relative_tolerance = "
           "1e-10 stress_relative_tolerance = 1e-10 maximum_iterations = 100;\n" + stages + "bye;\n";
}

// A stage that presses each face of the brick by `all` kPa (a cell
// pressure, the nodes' shares on both faces of each direction), or its top
// (nodes 1 to 4) by `top` kPa; its loads numbered from `first`.
std::string faceLoads(const char* stage, int first, double all, double top) {
    const int at[9][3] = {{}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    std::ostringstream s;
    s << "new loading stage \"" << stage << "\";\n";
    int k = first;
    for (int n = 1; n <= 8; ++n)
        for (int d = 0; d < 3; ++d) {
            const double f = all != 0.0 ? (at[n][d] == 1 ? -all : all) / 4 : (d == 2 && at[n][2] == 1 ? -top / 4 : 0.0);
            if (f != 0.0) s << "add load No " << k++ << " to node No " << n << " type linear F" << "xyz"[d] << " = " << f << "*kN;\n";
        }
    return s.str();
}

}  // namespace

TEST(PastThePeak, SofteningSoilsWhoseTangentIsNotSymmetricAreToldAsPastTheirPeak) {
    // Drucker-Prager (q = k p, k = 0.8) softening at -50 Pa after 100 kPa
    // of confinement, pushed by 150 kPa: p = 100 kPa + q / 3 meets it at
    // q = 0.8 x 100 / (1 - 0.8 / 3) kPa. Cam-Clay overconsolidated (p0 =
    // 400 kPa, M = 1.2) under a 50 kPa cell, pushed by 266.4 kPa: its
    // ellipse q^2 = M^2 p (p0 - p) on p = 50 kPa + q / 3 is its peak, on
    // the dry side (p < p0 / 2), past which it softens. The u-p brick of the
    // von Mises material of H = -5 MPa, drained at its top, under 300 kPa:
    // 200 kPa, 2/3 of it.
    const double dp = 0.8 * 100.0 / (1.0 - 0.8 / 3.0) / 150.0;
    double low = 0.0, high = 400e3;  // q of the Cam-Clay peak, by bisection
    for (int k = 0; k < 100; ++k) {
        const double q = 0.5 * (low + high), p = 50e3 + q / 3;
        (q * q < 1.44 * p * (400e3 - p) ? low : high) = q;
    }
    const double camClay = low / 266.4e3;
    const std::string dpMaterial =
        "add material No 1 type DruckerPrager mass_density = 0*kg/m^3 elastic_modulus = 100*MPa poisson_ratio = 0.3 "
        "druckerprager_k = 0.8 kinematic_hardening_rate = 0*Pa isotropic_hardening_rate = -50*Pa "
        "initial_confining_stress = 100*kPa;\n";
    const std::string camClayMaterial =
        "add material No 1 type CamClay mass_density = 0*kg/m^3 M = 1.2 lambda = 0.2 kappa = 0.04 e0 = 1.9 p0 = "
        "400*kPa poisson_ratio = 0.3 initial_confining_stress = 50*kPa;\n";
    const std::string vonMisesSoft =
        "add material No 1 type VonMises mass_density = 0*kg/m^3 elastic_modulus = 100*MPa poisson_ratio = 0.3 "
        "von_mises_radius = 200*kPa kinematic_hardening_rate = 0*Pa isotropic_hardening_rate = -5*MPa;\n";
    struct Model {
        const char* name;
        double limit;
        std::string (*script)(const std::string& algorithm);
    };
    static std::string dpM, ccM, vmM;
    dpM = dpMaterial, ccM = camClayMaterial, vmM = vonMisesSoft;
    const Model models[] = {
        {"drucker_prager", dp,
         [](const std::string& a) {
             return soilBrick(dpM, "8NodeBrick", 3,
                              faceLoads("confine", 100, 100, 0) + loadControl(a, 1, 1) +
                                  faceLoads("shear", 1, 0, 150) + loadControl(a, 10, 0.1));
         }},
        {"cam_clay", camClay,
         [](const std::string& a) {
             return soilBrick(ccM, "8NodeBrick", 3,
                              faceLoads("confine", 100, 50, 0) + loadControl(a, 1, 1) +
                                  faceLoads("shear", 1, 0, 266.4) + loadControl(a, 20, 0.05));
         }},
        {"u_p_von_mises", 2.0 / 3.0,
         [](const std::string& a) {
             return soilBrick(vmM, "8NodeBrick_up", 4, faceLoads("shear", 1, 0, 300) + loadControl(a, 10, 0.1));
         }},
    };
    for (const Model& model : models)
        for (const char* algorithm : {"Newton", "NewtonLineSearch", "NewtonBisectionLineSearch"}) {
            SCOPED_TRACE(std::string(model.name) + " " + algorithm);
            const VeskRun run = runVesk(std::string("past_peak_soil_") + model.name + "_" + algorithm,
                                        model.script(algorithm));
            expectToldPastThePeak(run, model.limit);
            for (const char* wrong : {"yield and unload in turn", "A line search", "Allow more iterations"})
                EXPECT_EQ(run.output.find(wrong), std::string::npos) << wrong << "\n" << run.output;
        }
}

TEST(PastThePeak, SmallerStepsNarrowTheConcretePeakAndStillFail) {
    const VeskRun run = runVesk("past_peak_truss_small_steps", concreteTruss(loadControl("Newton", 100, 0.01)));
    EXPECT_EQ(run.status, 1) << run.output;
    double from = 0.0, to = 0.0;
    ASSERT_TRUE(limitBounds(run.output, from, to)) << run.output;
    EXPECT_NEAR(from, 0.83, 1e-9);
    EXPECT_NEAR(to, 0.84, 1e-9);
}

TEST(PastThePeak, DisplacementControlFollowsTheSofteningBranch) {
    // The top tied to node 1, whose uz moves 0.2 mm a step: elastic to the
    // yield strain 2e-3 (ten steps, load factor 2/3), then 20 steps down the
    // softening branch, the stress 200 kPa + E H / (E + H) x 4e-3.
    const VeskRun run = runVesk(
        "past_peak_brick_displacement_control",
        softeningBrick("-5*MPa", displacementControlOfTheTop(30)));
    ASSERT_EQ(run.status, 0) << run.output;
    const StageResults r(run.resultFile("b", "pull"));
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.steps(), 31);
    const double E = 100e6, H = -5e6, softened = 200e3 + E * H / (E + H) * 4e-3;
    // Times are written in single precision.
    EXPECT_NEAR(r.times()[10], 2.0 / 3.0, 1e-6);
    EXPECT_NEAR(r.times()[30], softened / 300e3, 1e-6);
    EXPECT_LT(r.times()[30], r.times()[20]);
    EXPECT_EQ(run.output.find(limitPointWarning), std::string::npos) << run.output;
}

TEST(PastThePeak, LoadControlAfterAStageDownTheSofteningBranchIsToldAsBeganPastThePeak) {
    // Displacement control takes the brick 2.6 mm, past its yield strain of
    // 2e-3, down the softening branch; the next stage asks for more load
    // under load control, from a state whose tangent is already not
    // positive definite.
    for (const char* algorithm : {"Newton", "Modified_Newton", "BFGS"}) {
        SCOPED_TRACE(algorithm);
        const VeskRun run = runVesk(
            std::string("began_past_peak_") + algorithm,
            softeningBrick("-5*MPa",
                           displacementControlOfTheTop(13) + "new loading stage \"more\";\n"
                           "add load No 11 to node No 1 type linear Fz = 50*kN;\nadd load No 12 to node No 2 type "
                           "linear Fz = 50*kN;\nadd load No 13 to node No 3 type linear Fz = 50*kN;\nadd load No 14 "
                           "to node No 4 type linear Fz = 50*kN;\n" +
                               loadControl(algorithm, 10, 0.1)));
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find("The run began past the most the model carries, at load factor 0 of its loads"),
                  std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find("define static integrator displacement_control"), std::string::npos);
        EXPECT_EQ(run.output.find("Take a smaller load factor increment"), std::string::npos) << run.output;
    }
}

TEST(PastThePeak, ALoadControlledStepThroughTheArchsLimitIsWarnedOfOnceAndStands) {
    // The limit load, by hand: the largest archLoad on the rising branch.
    double limit = 0.0;
    for (double w = 0.0; w < h; w += 1e-6) limit = std::max(limit, archLoad(w));
    // 20 steps of 10 kN to 200 kN: the tenth goes from 90 to 100 kN.
    ASSERT_GT(limit, 90e3);
    ASSERT_LT(limit, 100e3);
    const VeskRun run = runVesk("past_peak_arch_load_control",
                                arch("add load No 1 to node No 2 type linear Fz = -200*kN;\n" +
                                     loadControl("Newton", 20, 0.05)));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(occurrences(run.output, limitPointWarning), 1) << run.output;
    EXPECT_NE(run.output.find("Warning: the static run's step 10 of 20, from load factor 0.45 to 0.5, " +
                              std::string(limitPointWarning)),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("define static integrator arclength_control"), std::string::npos);
    // The step's equilibrium, on the far branch past the mirror image
    // (w > 2 h): archLoad(w) = 100 kN there, by bisection.
    double low = 2 * h, high = 4 * h;
    for (int k = 0; k < 100; ++k) {
        const double mid = 0.5 * (low + high);
        (archLoad(mid) < 100e3 ? low : high) = mid;
    }
    const StageResults r(run.resultFile("a", "push"));
    ASSERT_TRUE(r.ok());
    // The bars' bending (I = 1e-9 m^4) adds nothing that shows.
    EXPECT_NEAR(-r.displacement(2, 2, 10), low, 1e-3 * low);
}

// A concrete02 bar (30 MPa, crushing to 6 MPa at 0.006, 3 MPa in tension
// softening at 1.5 GPa; 0.01 m^2, 1 m) beside an elastic bar of 200 GPa and
// `steel` m^2, pushed or pulled by `load` at node 2.
std::string concreteBeside(const char* steel, const char* load, const std::string& drive) {
    return std::string("model name \"p\";\nadd node No 1 at (0*m, 0*m, 0*m) with 3 dofs;\nadd node No 2 at (1*m, 0*m, "
                       "0*m) with 3 dofs;\nadd material No 1 type uniaxial_concrete02 compressive_strength = -30*MPa "
                       "strain_at_compressive_strength = -0.002 crushing_strength = -6*MPa "
                       "strain_at_crushing_strength = -0.006 lambda = 0.1 tensile_strength = 3*MPa "
                       "tension_softening_stiffness = 1.5*GPa;\nadd material No 2 type uniaxial_elastic "
                       "elastic_modulus = 200*GPa viscoelastic_modulus = 0*Pa*s;\nadd element No 1 type truss with "
                       "nodes (1, 2) use material No 1 cross_section = 0.01*m^2 mass_density = 0*kg/m^3;\nadd "
                       "element No 2 type truss with nodes (1, 2) use material No 2 cross_section = ") +
           steel +
           "*m^2 mass_density = 0*kg/m^3;\nfix node No 1 dofs ux uy uz;\nfix node No 2 dofs uy uz;\nnew loading "
           "stage \"s\";\nadd load No 1 to node No 2 type linear Fx = " +
           load + ";\n" + drive + "bye;\n";
}

TEST(PastThePeak, AStepThatJumpsPastALimitIsWarnedOfUnderTheAlgorithmsThatFormNoTangentThere) {
    // Modified Newton and BFGS keep the step's first tangent, and the
    // bisection search moves past the states whose tangent is not positive
    // definite: the forces falling along an increment tell the limit.
    // Each step lands on the far branch, whose displacement the hand gives.
    const auto archFar = [](double load) {
        double low = 2 * h, high = 4 * h;
        for (int k = 0; k < 100; ++k) {
            const double mid = 0.5 * (low + high);
            (archLoad(mid) < load ? low : high) = mid;
        }
        return -low;
    };
    struct Case {
        const char* name;
        std::string script;
        const char* model;
        int node, dof, step;  // the displacement checked, after `step`
        double far;           // its hand value on the far branch
        const char* warning;  // the step named
    };
    const std::string archLoadLine = "add load No 1 to node No 2 type linear Fz = -200*kN;\n";
    const Case cases[] = {
        {"arch_BFGS", arch(archLoadLine + loadControl("BFGS", 4, 0.25)), "a", 2, 2, 2, archFar(100e3),
         "step 2 of 4, from load factor 0.25 to 0.5, "},
        {"arch_modified", arch(archLoadLine + loadControl("Modified_Newton", 1, 0.6)), "a", 2, 2, 1, archFar(120e3),
         "step 1 of 1, from load factor 0 to 0.6, "},
        {"arch_bisection", arch(archLoadLine + loadControl("NewtonBisectionLineSearch", 20, 0.05)), "a", 2, 2, 10,
         archFar(100e3), "step 10 of 20, from load factor 0.45 to 0.5, "},
        // The concrete crushes at 300 kN + 40 kN of the steel: at 350 kN it
        // holds its 6 MPa x 0.01 m^2 and the steel (20 MN/m) the rest.
        {"crushing_BFGS", concreteBeside("1e-4", "-500*kN", loadControl("BFGS", 10, 0.1)), "p", 2, 0, 7,
         -(350e3 - 60e3) / 20e6, "step 7 of 10, from load factor 0.6 to 0.7, "},
        // The tie cracks at 31 kN and softens faster than its steel
        // (10 MN/m) stiffens: at 32 kN the concrete is open, the steel
        // carries it all.
        {"cracking_BFGS", concreteBeside("5e-5", "40*kN", loadControl("BFGS", 10, 0.1)), "p", 2, 0, 8, 32e3 / 10e6,
         "step 8 of 10, from load factor 0.7 to 0.8, "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VeskRun run = runVesk(std::string("past_limit_jump_") + c.name, c.script);
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(occurrences(run.output, limitPointWarning), 1) << run.output;
        EXPECT_NE(run.output.find(std::string("Warning: the static run's ") + c.warning + limitPointWarning),
                  std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find("resisting forces fell along an increment"), std::string::npos);
        const StageResults r(run.resultFile(c.model, std::string(c.model) == "a" ? "push" : "s"));
        ASSERT_TRUE(r.ok());
        EXPECT_NEAR(r.displacement(c.node, c.dof, c.step), c.far, 2e-3 * std::fabs(c.far));
    }
}

TEST(PastThePeak, TheProfileSolverStopsAtTheArchsLimitAndTellsIt) {
    // The profile solver factorises positive definite systems only: the
    // step through the limit stops where the tangent loses its
    // definiteness, and is told as the load past the most the arch carries.
    double limit = 0.0;
    for (double w = 0.0; w < h; w += 1e-6) limit = std::max(limit, archLoad(w));
    std::string drive = "add load No 1 to node No 2 type linear Fz = -200*kN;\n" + loadControl("Newton", 20, 0.05);
    drive.replace(drive.find("UMFPack"), 7, "ProfileSPD");
    const VeskRun run = runVesk("past_peak_arch_profile_solver", arch(drive));
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("past the most the model carries"), std::string::npos) << run.output;
    double from = 0.0, to = 0.0;
    ASSERT_TRUE(limitBounds(run.output, from, to)) << run.output;
    EXPECT_LT(from * 200e3, limit);
    EXPECT_GT(to * 200e3, limit);
    EXPECT_NE(run.output.find("define static integrator arclength_control"), std::string::npos);
}

TEST(PastThePeak, RunsThatPassNoLimitPointUnderLoadControlAreNotWarned) {
    struct Case {
        const char* name;
        std::string script;
        int status = 0;
    };
    const Case cases[] = {
        // The arch below its limit, and through it by arc length.
        {"arch_below_limit", arch("add load No 1 to node No 2 type linear Fz = -80*kN;\n" + loadControl("Newton", 10, 0.1))},
        {"arch_arc_length",
         arch("add load No 1 to node No 2 type linear Fz = -200*kN;\ndefine convergence test "
              "Absolute_Norm_Displacement_Increment tolerance = 1e-8 maximum_iterations = 50;\ndefine algorithm "
              "Newton;\ndefine solver UMFPack;\ndefine static integrator arclength_control with arc_length = 0.02*m "
              "and alpha = 0*s^2/kg;\nsimulate 60 steps using static algorithm;\n")},
        // A hardening brick pulled past its yield, and an elastic one.
        {"brick_hardening", softeningBrick("10*MPa", loadControl("Newton", 10, 0.2))},
        // Modified Newton runs out of iterations where the brick yields in
        // a step (its first tangent the elastic one): a slow convergence,
        // no peak.
        {"brick_hardening_modified", softeningBrick("10*MPa", loadControl("Modified_Newton", 10, 0.2)), 1},
        // A cracking tie whose steel (20 MN/m) stiffens faster than the
        // concrete softens (15 MN/m): its path rises on through the crack.
        {"tie_stiff_steel_BFGS", concreteBeside("1e-4", "40*kN", loadControl("BFGS", 10, 0.1))},
        {"tie_stiff_steel_bisection", concreteBeside("1e-4", "40*kN", loadControl("NewtonBisectionLineSearch", 10, 0.1))},
        // The arch struck by 200 kN in a transient run: its apex mass
        // carries it through the snap, a motion, not a static path.
        {"arch_transient",
         arch("add mass to node No 2 mx = 1000*kg my = 1000*kg mz = 1000*kg;\nadd load No 1 to node No 2 type "
              "linear Fz = -200*kN;\ndefine convergence test Absolute_Norm_Displacement_Increment tolerance = 1e-8 "
              "maximum_iterations = 50;\ndefine algorithm Newton;\ndefine solver UMFPack;\ndefine dynamic "
              "integrator Newmark with gamma = 0.5 beta = 0.25;\nsimulate 50 steps using transient algorithm "
              "time_step = 0.02*s;\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VeskRun run = runVesk(std::string("no_limit_point_") + c.name, c.script);
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_EQ(run.output.find(limitPointWarning), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("past the most the model carries"), std::string::npos) << run.output;
    }
}

TEST(ToleranceBelowRoundOff, EveryConvergenceTestNamesTheRoundOffItsMeasureIsComputedTo) {
    // An elastic brick under 1e6 N (250 kN at each top node), every test
    // asked for far less than the round-off of what it measures: the
    // unbalance of forces of 5e5 N (the element's four nodal forces of
    // 250 kN on the free top nodes; its forces on the supports enter no
    // unbalance), the increments of displacements of 2.2 cm, the ratios of
    // those to their first values. No iteration meets them; the failure
    // names the tolerance and that round-off, not more iterations.
    struct Case {
        const char* statement;
        const char* floor;  // the round-off named, where checked by hand
    };
    const Case cases[] = {
        {"Absolute_Norm_Unbalanced_Force tolerance = 1e-30 maximum_iterations = 10", "to about 1.11e-10 N"},
        {"Average_Norm_Unbalanced_Force tolerance = 1e-30 maximum_iterations = 10", nullptr},
        {"Absolute_Norm_Displacement_Increment tolerance = 1e-40 maximum_iterations = 10", nullptr},
        {"Average_Norm_Displacement_Increment tolerance = 1e-40 maximum_iterations = 10", nullptr},
        {"Relative_Norm_Unbalanced_Force tolerance = 1e-30 maximum_iterations = 10", "to about 2.22e-16 ("},
        {"Relative_Norm_Displacement_Increment tolerance = 1e-30 maximum_iterations = 10", "to about 2.22e-16 ("},
        {"Energy_Increment tolerance = 1e-60 maximum_iterations = 10 verbose_level = 0", nullptr},
        {"Relative_Energy_Increment tolerance = 1e-60 maximum_iterations = 10 verbose_level = 0", nullptr},
    };
    const std::string model = std::string("model name \"e\";\n") + brickNodes +
                              "add material No 1 type linear_elastic_isotropic_3d mass_density = 0*kg/m^3 "
                              "elastic_modulus = 100*MPa poisson_ratio = 0.3;\nadd element No 1 type 8NodeBrick with "
                              "nodes (1, 2, 3, 4, 5, 6, 7, 8) use material No 1;\nfix node No 5 dofs ux uy uz;\nfix "
                              "node No 6 dofs uy uz;\nfix node No 7 dofs uz;\nfix node No 8 dofs ux uz;\n"
                              "new loading stage \"press\";\n";
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        std::string script = model;
        for (int n = 1; n <= 4; ++n)
            script += "add load No " + std::to_string(n) + " to node No " + std::to_string(n) +
                      " type linear Fz = -250*kN;\n";
        script += std::string("define convergence test ") + c.statement +
                  ";\ndefine algorithm Newton;\ndefine solver UMFPack;\ndefine load factor increment 1;\n"
                  "simulate 1 steps using static algorithm;\nbye;\n";
        const VeskRun run = runVesk("tolerance_below_round_off_" + std::to_string(++k), script);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find("is below what the arithmetic can reach"), std::string::npos) << run.output;
        if (c.floor != nullptr) {
            EXPECT_NE(run.output.find(c.floor), std::string::npos) << run.output;
        }
        EXPECT_NE(run.output.find("whose tolerance is below the round-off its measure is computed to"),
                  std::string::npos);
        EXPECT_EQ(run.output.find("Allow more iterations"), std::string::npos);
        EXPECT_EQ(run.output.find("stalled"), std::string::npos);
        // The round-off is an estimate: where an iteration's unbalance came
        // below it, the line says how low, not that none did.
        if (std::string(c.statement).rfind("Absolute_Norm_Unbalanced_Force", 0) == 0) {
            double least = 1e300;
            const std::string key = "Absolute Norm deltaF: ";
            for (auto at = run.output.find(key); at != std::string::npos; at = run.output.find(key, at + 1))
                least = std::min(least, std::stod(run.output.substr(at + key.size())));
            if (least < 1.11e-10)
                EXPECT_EQ(run.output.find("no iteration came below"), std::string::npos) << run.output;
            EXPECT_EQ(run.output.find("no iteration comes below"), std::string::npos) << run.output;
        }
    }
    // A tolerance within reach that the iterations did not meet in one
    // iteration is no round-off.
    std::string script = std::string("model name \"h\";\n") + brickNodes +
                         "add material No 1 type VonMises mass_density = 0*kg/m^3 elastic_modulus = 100*MPa "
                         "poisson_ratio = 0.3 von_mises_radius = 200*kPa kinematic_hardening_rate = 0*Pa "
                         "isotropic_hardening_rate = 10*MPa;\nadd element No 1 type 8NodeBrick with nodes (1, 2, 3, 4, "
                         "5, 6, 7, 8) use material No 1;\nfix node No 5 dofs ux uy uz;\nfix node No 6 dofs uy uz;\n"
                         "fix node No 7 dofs uz;\nfix node No 8 dofs ux uz;\ndefine NDMaterial constitutive "
                         "integration algorithm Backward_Euler yield_function_relative_tolerance = 1e-10 "
                         "stress_relative_tolerance = 1e-10 maximum_iterations = 100;\nnew loading stage \"pull\";\n";
    for (int n = 1; n <= 4; ++n)
        script += "add load No " + std::to_string(n) + " to node No " + std::to_string(n) + " type linear Fz = 100*kN;\n";
    script += "define convergence test Absolute_Norm_Displacement_Increment tolerance = 1e-10 maximum_iterations = 1;\n"
              "define algorithm Newton;\ndefine solver UMFPack;\ndefine load factor increment 0.5;\n"
              "simulate 2 steps using static algorithm;\nbye;\n";
    const VeskRun run = runVesk("tolerance_within_reach", script);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(run.output.find("is below what the arithmetic can reach"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Allow more iterations"), std::string::npos) << run.output;
}

TEST(ToleranceBelowRoundOff, AReachableToleranceIsNotToldAsBelowRoundOff) {
    struct Case {
        const char* name;
        std::string script;
        const char* told;  // the cause the failure names instead
    };
    // The hardening brick with a load of 1e12 N on a supported DOF, which
    // enters no unbalance: its forces (400 kN on the free DOFs) have a
    // round-off of 1e-10 N, below the test's 1e-9 N, which one iteration
    // does not reach in the step the brick yields in.
    std::string supported = std::string("model name \"h\";\n") + brickNodes +
                            "add material No 1 type VonMises mass_density = 0*kg/m^3 elastic_modulus = 100*MPa "
                            "poisson_ratio = 0.3 von_mises_radius = 200*kPa kinematic_hardening_rate = 0*Pa "
                            "isotropic_hardening_rate = 10*MPa;\nadd element No 1 type 8NodeBrick with nodes (1, 2, "
                            "3, 4, 5, 6, 7, 8) use material No 1;\nfix node No 5 dofs ux uy uz;\nfix node No 6 dofs "
                            "uy uz;\nfix node No 7 dofs uz;\nfix node No 8 dofs ux uz;\n" +
                            plasticIntegration + "new loading stage \"s\";\n";
    for (int n = 1; n <= 4; ++n)
        supported += "add load No " + std::to_string(n) + " to node No " + std::to_string(n) +
                     " type linear Fz = 100*kN;\n";
    supported += "add load No 9 to node No 5 type linear Fz = 1e12*N;\ndefine convergence test "
                 "Absolute_Norm_Unbalanced_Force tolerance = 1e-9 maximum_iterations = 1;\ndefine algorithm Newton;\n"
                 "define solver UMFPack;\ndefine load factor increment 0.5;\nsimulate 2 steps using static "
                 "algorithm;\nbye;\n";
    // The arch under modified Newton past its limit, asked for 1e-3 N
    // against forces of 1e5 N: its iterations grow without bound, and the
    // round-off of the state they reached is no floor of the test.
    std::string diverged = "add load No 1 to node No 2 type linear Fz = -200*kN;\n" +
                           loadControl("Modified_Newton", 20, 0.05);
    const std::string increments = "Absolute_Norm_Displacement_Increment tolerance = 1e-8";
    diverged.replace(diverged.find(increments), increments.size(), "Absolute_Norm_Unbalanced_Force tolerance = 1e-3");
    const Case cases[] = {
        {"load_on_a_support", supported, "Allow more iterations"},
        {"diverged_past_the_limit", arch(diverged), "past the most the model carries"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VeskRun run = runVesk(std::string("tolerance_reachable_") + c.name, c.script);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_EQ(run.output.find("below what the arithmetic can reach"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("below the round-off"), std::string::npos);
        EXPECT_NE(run.output.find(c.told), std::string::npos) << run.output;
    }
}

TEST(PastThePeak, AStraightColumnPastItsBucklingLoadIsWarnedOfNamingTheStepThatPassedIt) {
    // A straight cantilever of ten corotational beams, 3 m, EI = 1.6e7
    // N m^2, under a load of its Euler load pi^2 EI / (4 L^2) = 4386.49 kN
    // in steps of 0.05 (0.03): the tangent on its straight path loses its
    // definiteness past load factor 1 (the ten elements' buckling load a
    // little above Euler's). Each step converges on that path with the
    // tangent of its start (its axial response is linear): the tangent the
    // next step forms tells the step that passed the buckling load.
    std::ostringstream column;
    column << "model name \"c\";\nnew loading stage \"push\";\n";
    for (int k = 0; k <= 10; ++k)
        column << "add node No " << k + 1 << " at (0*m, 0*m, " << 0.3 * k << "*m) with 6 dofs;\n";
    for (int k = 1; k <= 10; ++k)
        column << "add element No " << k << " type beam_elastic_corotational with nodes (" << k << ", " << k + 1
               << ") cross_section = 0.01*m^2 elastic_modulus = 200*GPa shear_modulus = 80*GPa torsion_Jx = "
                  "3e-5*m^4 bending_Iy = 8e-5*m^4 bending_Iz = 8e-5*m^4 mass_density = 0*kg/m^3 xz_plane_vector = "
                  "(1, 0, 0) joint_1_offset = (0*m, 0*m, 0*m) joint_2_offset = (0*m, 0*m, 0*m);\n";
    column << "fix node No 1 dofs all;\nadd load No 1 to node No 11 type linear Fz = -4386.49*kN;\n";
    const double euler = 3.14159265358979 * 3.14159265358979 * 200e9 * 8e-5 / (4 * 9.0);
    ASSERT_NEAR(euler, 4386.49e3, 1.0);
    struct Case {
        const char* algorithm;
        int steps;
        double increment;
        const char* named;
    };
    const Case cases[] = {{"Newton", 24, 0.05, "step 21 of 24, from load factor 1 to 1.05, "},
                          {"Modified_Newton", 24, 0.05, "step 21 of 24, from load factor 1 to 1.05, "},
                          {"Newton", 40, 0.03, "step 34 of 40, from load factor 0.99 to 1.02, "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.algorithm) + " " + std::to_string(c.increment));
        std::string drive = loadControl(c.algorithm, c.steps, c.increment);
        const std::string increments = "Absolute_Norm_Displacement_Increment tolerance = 1e-8";
        drive.replace(drive.find(increments), increments.size(), "Absolute_Norm_Unbalanced_Force tolerance = 1e-3");
        const VeskRun run = runVesk(std::string("buckling_column_") + c.algorithm + "_" + std::to_string(c.steps),
                                    column.str() + drive + "bye;\n");
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(occurrences(run.output, limitPointWarning), 1) << run.output;
        EXPECT_NE(run.output.find(std::string("Warning: the static run's ") + c.named + limitPointWarning),
                  std::string::npos)
            << run.output;
    }
    // Up to 0.95 of it, nothing is warned of.
    std::string below = loadControl("Newton", 19, 0.05);
    const std::string increments = "Absolute_Norm_Displacement_Increment tolerance = 1e-8";
    below.replace(below.find(increments), increments.size(), "Absolute_Norm_Unbalanced_Force tolerance = 1e-3");
    const VeskRun run = runVesk("buckling_column_below", column.str() + below + "bye;\n");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find(limitPointWarning), std::string::npos) << run.output;
}
