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
#include <gtest/gtest.h>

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
