// The end forces a beam writes are those of the state the file holds, also
// where each step is solved once (define algorithm With_no_convergence_check):
// the sections are updated after the step last formed its forces, and the
// fibre beam-column and the nine-DOF elastic beam wrote the forces of the
// step before (half the load at the second of two steps; 26 to 39 kN out of
// balance at the nodes of a pushed portal frame). Cantilevers under a tip
// force P growing in two static steps: by statics the shear is the tip force
// in every element and the fixed end's moment is P times the length, at each
// step; a Newton run gives the same.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "StageResults.h"
#include "VeskRun.h"

namespace {

const double P = 10e3, L = 2.0;

// Two fibre beam-columns of elastic fibres along z, fixed at node 1, pushed
// along x at node 3 (their local y).
const std::string fibre =
    "model name \"w\";\nnew loading stage \"s1\";\n"
    "add material # 1 type uniaxial_elastic elastic_modulus = 200*GPa viscoelastic_modulus = 0*Pa*s;\n"
    "add section # 1 type FiberSection TorsionConstant_GJ = 1e6*N*m^2;\n"
    "add fiber # 1 using material # 1 to section # 1 fiber_cross_section = 1e-3*m^2 fiber_location = (-0.1*m, -0.1*m);\n"
    "add fiber # 2 using material # 1 to section # 1 fiber_cross_section = 1e-3*m^2 fiber_location = (0.1*m, -0.1*m);\n"
    "add fiber # 3 using material # 1 to section # 1 fiber_cross_section = 1e-3*m^2 fiber_location = (-0.1*m, 0.1*m);\n"
    "add fiber # 4 using material # 1 to section # 1 fiber_cross_section = 1e-3*m^2 fiber_location = (0.1*m, 0.1*m);\n"
    "add node # 1 at (0*m, 0*m, 0*m) with 6 dofs;\nadd node # 2 at (0*m, 0*m, 1*m) with 6 dofs;\n"
    "add node # 3 at (0*m, 0*m, 2*m) with 6 dofs;\n"
    "add element # 1 type BeamColumnDispFiber3d with nodes (1, 2) number_of_integration_points = 3 section_number = 1 "
    "mass_density = 0*kg/m^3 xz_plane_vector = (0, 1, 0) joint_1_offset = (0*m, 0*m, 0*m) "
    "joint_2_offset = (0*m, 0*m, 0*m);\n"
    "add element # 2 type BeamColumnDispFiber3d with nodes (2, 3) number_of_integration_points = 3 section_number = 1 "
    "mass_density = 0*kg/m^3 xz_plane_vector = (0, 1, 0) joint_1_offset = (0*m, 0*m, 0*m) "
    "joint_2_offset = (0*m, 0*m, 0*m);\n"
    "fix node # 1 dofs all;\nadd load # 1 to node # 3 type linear Fx = 10*kN;\n";

// A nine-DOF elastic beam fixed at its six-DOF node 2, pushed along x at
// its three-DOF node 1, 2 m away.
const std::string nineDof =
    "model name \"w\";\nnew loading stage \"s1\";\n"
    "add node # 1 at (0*m, 0*m, 2*m) with 3 dofs;\nadd node # 2 at (0*m, 0*m, 0*m) with 6 dofs;\n"
    "add element # 1 type beam_9dof_elastic with nodes (1, 2) cross_section = 0.01*m^2 elastic_modulus = 200*GPa "
    "shear_modulus = 80*GPa torsion_Jx = 3e-5*m^4 bending_Iy = 2e-5*m^4 bending_Iz = 8e-5*m^4 "
    "mass_density = 0*kg/m^3 xz_plane_vector = (0, 1, 0) joint_1_offset = (0*m, 0*m, 0*m) "
    "joint_2_offset = (0*m, 0*m, 0*m);\n"
    "fix node # 2 dofs all;\nadd load # 1 to node # 1 type linear Fx = 10*kN;\n";

std::string run(const std::string& algorithm) {
    return algorithm + "define solver UMFPack;\ndefine load factor increment 0.5;\n"
                       "simulate 2 steps using static algorithm;\nbye;\n";
}

const std::string oneSolve = "define algorithm With_no_convergence_check;\n";
const std::string newton = "define convergence test Norm_Unbalance tolerance = 1e-8 maximum_iterations = 10 "
                           "verbose_level = 0;\ndefine algorithm Newton;\n";

// Element e's output row k at output step s.
double output(const StageResults& r, int e, int k, int s) {
    const std::vector<int> index = r.file.ints("Model/Elements/Index_to_Element_Outputs");
    const std::vector<float> values = r.file.floats("Model/Elements/Element_Outputs");
    const std::size_t columns = r.file.shape("Model/Elements/Element_Outputs").at(1);
    return values[static_cast<std::size_t>(index.at(e) + k) * columns + s];
}

}  // namespace

TEST(OneSolveEndForces, ABeamWritesTheForcesOfTheStateItsFileHolds) {
    for (const std::string* algorithm : {&oneSolve, &newton}) {
        SCOPED_TRACE(algorithm == &oneSolve ? "one solve" : "Newton");
        const VeskRun f = runVesk("one_solve_end_forces_fibre", fibre + run(*algorithm));
        ASSERT_EQ(f.status, 0) << f.output;
        const StageResults rf(f.resultFile("w", "s1"));
        ASSERT_TRUE(rf.ok());
        const VeskRun n = runVesk("one_solve_end_forces_nine", nineDof + run(*algorithm));
        ASSERT_EQ(n.status, 0) << n.output;
        const StageResults rn(n.resultFile("w", "s1"));
        ASSERT_TRUE(rn.ok());
        for (int s = 1; s <= 2; ++s) {
            const double load = 0.5 * s * P;
            // The local end forces (N, Vy, Vz, T, My, Mz at end 1, then end 2):
            // the shear at the tip and at the fixed end, the fixed end's moment.
            EXPECT_NEAR(std::fabs(output(rf, 2, 7, s)), load, 1e-5 * P) << "step " << s;
            EXPECT_NEAR(std::fabs(output(rf, 1, 1, s)), load, 1e-5 * P) << "step " << s;
            EXPECT_NEAR(std::fabs(output(rf, 1, 5, s)), load * L, 1e-5 * P * L) << "step " << s;
            // The nine-DOF beam's resisting force in the global axes: the
            // load at node 1, its reaction and moment at node 2.
            EXPECT_NEAR(output(rn, 1, 0, s), load, 1e-5 * P) << "step " << s;
            EXPECT_NEAR(output(rn, 1, 6, s), -load, 1e-5 * P) << "step " << s;
            EXPECT_NEAR(std::fabs(output(rn, 1, 10, s)), load * L, 1e-5 * P * L) << "step " << s;
        }
    }
}
