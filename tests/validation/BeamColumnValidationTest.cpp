// Beam models run through vesk and saved mid-analysis: a cantilever rolled a
// quarter of the way by corotational elastic beams and a fibre cantilever
// pushed past yield (on the linear and on the corotational transformation)
// are saved; the next stage run on the restored model gives the
// displacements the same stage gives on the model that was never saved.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "StageResults.h"
#include "VeskRun.h"

namespace {

// Nodes 1-11: ten corotational elastic beams along X, an end moment of a
// quarter turn (pi E I / (2 L)) at node 11. Nodes 21-23 and 31-33: two fibre
// cantilevers of two elements along X, one per transformation, pushed along
// Y past the yield of their outer fibres: 44 kN * 2 m = 88 kNm at the root
// against the yield (and plastic) moment 4 * 200 kN * 0.1 m = 80 kNm.
const char* const model = R"(model name "beams";
new loading stage "first";
add material # 1 type uniaxial_steel01 yield_strength = 400*MPa elastic_modulus = 200*GPa
    strain_hardening_ratio = 0.02 a1 = 0 a2 = 1 a3 = 0 a4 = 1;
add section # 1 type FiberSection TorsionConstant_GJ = 1000*kN*m^2;
add fiber # 1 using material # 1 to section # 1 fiber_cross_section = 5e-4*m^2 fiber_location = (0.1*m, 0.1*m);
add fiber # 2 using material # 1 to section # 1 fiber_cross_section = 5e-4*m^2 fiber_location = (-0.1*m, 0.1*m);
add fiber # 3 using material # 1 to section # 1 fiber_cross_section = 5e-4*m^2 fiber_location = (0.1*m, -0.1*m);
add fiber # 4 using material # 1 to section # 1 fiber_cross_section = 5e-4*m^2 fiber_location = (-0.1*m, -0.1*m);
add fiber # 5 using material # 1 to section # 1 fiber_cross_section = 5e-4*m^2 fiber_location = (0*m, 0.1*m);
add fiber # 6 using material # 1 to section # 1 fiber_cross_section = 5e-4*m^2 fiber_location = (0*m, -0.1*m);
k = 0;
while (k <= 10) {
    add node # k + 1 at (k * 1*m, 0*m, 0*m) with 6 dofs;
    k += 1;
}
k = 1;
while (k <= 10) {
    add element # k type beam_elastic_corotational with nodes (k, k + 1) cross_section = 0.01*m^2
        elastic_modulus = 200*GPa shear_modulus = 80*GPa torsion_Jx = 3e-5*m^4 bending_Iy = 2e-5*m^4
        bending_Iz = 8e-5*m^4 mass_density = 7850*kg/m^3 xz_plane_vector = (0, 0, 1)
        joint_1_offset = (0*m, 0*m, 0*m) joint_2_offset = (0*m, 0*m, 0*m);
    k += 1;
}
fix node # 1 dofs all;
k = 0;
while (k <= 2) {
    add node # 21 + k at (k * 1*m, 5*m, 0*m) with 6 dofs;
    add node # 31 + k at (k * 1*m, 10*m, 0*m) with 6 dofs;
    k += 1;
}
add element # 21 type BeamColumnDispFiber3d with nodes (21, 22) number_of_integration_points = 4 section_number = 1
    mass_density = 7850*kg/m^3 xz_plane_vector = (0, 0, 1) joint_1_offset = (0*m, 0*m, 0*m) joint_2_offset = (0*m, 0*m, 0*m);
add element # 22 type BeamColumnDispFiber3d with nodes (22, 23) number_of_integration_points = 4 section_number = 1
    mass_density = 7850*kg/m^3 xz_plane_vector = (0, 0, 1) joint_1_offset = (0*m, 0*m, 0*m) joint_2_offset = (0*m, 0*m, 0*m);
add element # 31 type BeamColumnDispFiber3d_Corotational with nodes (31, 32) number_of_integration_points = 4
    section_number = 1 mass_density = 7850*kg/m^3 xz_plane_vector = (0, 0, 1) joint_1_offset = (0*m, 0*m, 0*m)
    joint_2_offset = (0*m, 0*m, 0*m);
add element # 32 type BeamColumnDispFiber3d_Corotational with nodes (32, 33) number_of_integration_points = 4
    section_number = 1 mass_density = 7850*kg/m^3 xz_plane_vector = (0, 0, 1) joint_1_offset = (0*m, 0*m, 0*m)
    joint_2_offset = (0*m, 0*m, 0*m);
fix node # 21 dofs all;
fix node # 31 dofs all;
add load # 1 to node # 11 type linear Mz = pi * 200*GPa * 8e-5*m^4 / (2 * 10*m);
add load # 2 to node # 23 type linear Fy = 44*kN;
add load # 3 to node # 33 type linear Fy = 44*kN;
define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-4 maximum_iterations = 30;
define algorithm Newton;
define solver UMFPack;
define load factor increment 0.1;
simulate 10 steps using static algorithm;
save model;
)";

// The next stage: the loads held, the fibre cantilevers pushed further and
// the rolled cantilever turned back by a moment half as large.
const char* const nextStage = R"(new loading stage "next";
add load # 4 to node # 23 type linear Fy = 2*kN;
add load # 5 to node # 33 type linear Fy = 2*kN;
add load # 6 to node # 11 type linear Mz = -pi * 200*GPa * 8e-5*m^4 / (4 * 10*m);
define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-4 maximum_iterations = 30;
define algorithm Newton;
define solver UMFPack;
define load factor increment 0.25;
simulate 4 steps using static algorithm;
bye;
)";

}  // namespace

TEST(BeamColumnValidation, RestartedBeamsTakeTheSameNextStage) {
    const VeskRun straight = runVesk("beams_saved", std::string(model) + nextStage);
    ASSERT_EQ(straight.status, 0) << straight.output;
    std::string restartFile;
    for (const auto& entry : std::filesystem::directory_iterator(straight.folder))
        if (entry.path().string().find("_RESTART.vesk") != std::string::npos) restartFile = entry.path().filename();
    ASSERT_FALSE(restartFile.empty()) << straight.output;
    std::ifstream bytes(straight.folder / restartFile, std::ios::binary);
    std::ostringstream content;
    content << bytes.rdbuf();

    const VeskRun restarted = runVesk("beams_restarted", "restart model using file \"" + restartFile + "\";\n" + nextStage,
                                      {{restartFile, content.str()}});
    ASSERT_EQ(restarted.status, 0) << restarted.output;

    const StageResults first(straight.resultFile("beams", "first"));
    const StageResults a(straight.resultFile("beams", "next"));
    const StageResults b(restarted.resultFile("beams", "next"));
    ASSERT_TRUE(first.ok() && a.ok() && b.ok()) << restarted.output;
    // The saved state: the rolled tip at (2 L / pi, 2 L / pi) within 0.5%, and
    // the fibre cantilevers yielded at their roots (their tips past the
    // elastic deflection P L^3 / (3 E I), E I = 200 GPa * 4 * 5e-4 m^2 *
    // (0.1 m)^2; the yielded root section counts only with its weight).
    const double L = 10.0, pi = std::acos(-1.0);
    EXPECT_NEAR(L + first.displacement(11, 0), 2.0 * L / pi, 0.005 * 2.0 * L / pi);
    EXPECT_NEAR(first.displacement(11, 1), 2.0 * L / pi, 0.005 * 2.0 * L / pi);
    const double EI = 200e9 * 4.0 * 5e-4 * 0.01;
    EXPECT_GT(first.displacement(23, 1), 1.01 * 44e3 * 8.0 / (3.0 * EI));

    ASSERT_EQ(a.steps(), b.steps());
    for (int node : {6, 11, 22, 23, 32, 33})
        for (int dof : {0, 1, 5})
            for (int step = 0; step < a.steps(); ++step) {
                const double x = a.displacement(node, dof, step);
                EXPECT_NEAR(b.displacement(node, dof, step), x, 1e-6 * std::fabs(x) + 1e-9)
                    << "node " << node << " dof " << dof << " step " << step;
            }
}
