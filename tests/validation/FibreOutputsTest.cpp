// The fibres of fibre-section beam-columns reach the result file: their
// layout with the mesh and their strains and stresses at every step. A
// cantilever of elastic fibres bent by an end moment has one curvature
// kappa = M / (E I) along its length; a fibre at y has the strain
// -kappa y and the stress E times it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "StageResults.h"
#include "VeskRun.h"

namespace {

// Two elements of three sections along X; four fibres of 1e-3 m^2 at
// (y, z) = (+-0.1, 0.05) m and (+-0.05, -0.05) m: centred, no product of
// inertia, I = 2e-3 (0.01 + 0.0025) = 2.5e-5 m^4 about z.
// E = 200 GPa, M = 10 kNm: kappa = 1e4 / (2e11 * 2.5e-5) = 2e-3 1/m. The
// moment is put on in two steps.
const char* const script = R"(model name "fibres";
new loading stage "bend";
add material # 1 type uniaxial_elastic elastic_modulus = 200*GPa viscoelastic_modulus = 0*Pa*s;
add section # 1 type FiberSection TorsionConstant_GJ = 1000*kN*m^2;
add fiber # 1 using material # 1 to section # 1 fiber_cross_section = 1e-3*m^2 fiber_location = (0.1*m, 0.05*m);
add fiber # 2 using material # 1 to section # 1 fiber_cross_section = 1e-3*m^2 fiber_location = (-0.1*m, 0.05*m);
add fiber # 3 using material # 1 to section # 1 fiber_cross_section = 1e-3*m^2 fiber_location = (0.05*m, -0.05*m);
add fiber # 4 using material # 1 to section # 1 fiber_cross_section = 1e-3*m^2 fiber_location = (-0.05*m, -0.05*m);
add node # 1 at (0*m, 0*m, 0*m) with 6 dofs;
add node # 2 at (1*m, 0*m, 0*m) with 6 dofs;
add node # 3 at (2*m, 0*m, 0*m) with 6 dofs;
add element # 1 type BeamColumnDispFiber3d with nodes (1, 2) number_of_integration_points = 3 section_number = 1
    mass_density = 0*kg/m^3 xz_plane_vector = (0, 0, 1) joint_1_offset = (0*m, 0*m, 0*m) joint_2_offset = (0*m, 0*m, 0*m);
add element # 2 type BeamColumnDispFiber3d with nodes (2, 3) number_of_integration_points = 3 section_number = 1
    mass_density = 0*kg/m^3 xz_plane_vector = (0, 0, 1) joint_1_offset = (0*m, 0*m, 0*m) joint_2_offset = (0*m, 0*m, 0*m);
fix node # 1 dofs all;
add load # 1 to node # 3 type linear Mz = 10*kN*m;
define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-6 maximum_iterations = 10;
define algorithm Newton;
define solver UMFPack;
define load factor increment 0.5;
simulate 2 steps using static algorithm;
bye;
)";

}  // namespace

TEST(FibreOutputs, StrainsAndStressesOfAnElasticCantileverInPureBending) {
    const VeskRun run = runVesk("fibre_outputs", script);
    ASSERT_EQ(run.status, 0) << run.output;
    H5FileReader file(run.resultFile("fibres", "bend"));
    ASSERT_TRUE(file.ok());
    const std::string F = "Model/Elements/Fibers/";
    for (const char* name : {"Fiber_Outputs", "Fiber_Local_Locations", "Fiber_Cross_Section_Area",
                             "Index_to_Fiber_Outputs", "Number_Of_Sections", "Number_Of_Fibers"})
        ASSERT_TRUE(file.exists(F + name)) << name;

    const auto sections = file.ints(F + "Number_Of_Sections");
    const auto fibres = file.ints(F + "Number_Of_Fibers");
    const auto outputs = file.ints(F + "Number_Of_Fiber_Outputs");
    const auto index = file.ints(F + "Index_to_Fiber_Outputs");
    const auto locationIndex = file.ints(F + "Index_to_Fiber_Local_Locations");
    const auto locations = file.floats(F + "Fiber_Local_Locations");
    const auto areas = file.floats(F + "Fiber_Cross_Section_Area");
    const auto values = file.floats(F + "Fiber_Outputs");
    const auto shape = file.shape(F + "Fiber_Outputs");
    ASSERT_EQ(shape.size(), 2u);
    const size_t columns = shape[1];
    ASSERT_GE(columns, 3u);  // the initial state and two steps
    EXPECT_EQ(shape[0], 2u * 3 * 4 * 2);

    const double E = 200e9, I = 2e-3 * (0.01 + 0.0025), M = 10e3;
    const double kappa = M / (E * I);
    for (int element : {1, 2}) {
        SCOPED_TRACE(element);
        ASSERT_EQ(sections.at(element), 3);
        ASSERT_EQ(fibres.at(element), 4);
        ASSERT_EQ(outputs.at(element), 3 * 4 * 2);
        const int first = index.at(element);
        const int where = locationIndex.at(element);
        for (int s = 0; s < 3; ++s)
            for (int f = 0; f < 4; ++f) {
                const double y = locations.at(static_cast<size_t>(where + 2 * f));
                EXPECT_NEAR(areas.at(static_cast<size_t>(f)), 1e-3, 1e-9);
                for (int step : {1, 2}) {
                    const double factor = 0.5 * step;
                    const size_t row = static_cast<size_t>(first + 8 * s + 2 * f);
                    const double strain = values.at(row * columns + step);
                    const double stress = values.at((row + 1) * columns + step);
                    const double expected = -factor * kappa * y;
                    EXPECT_NEAR(strain, expected, 1e-5 * kappa * 0.1) << "section " << s << " fibre " << f;
                    EXPECT_NEAR(stress, E * expected, 1e-5 * E * kappa * 0.1) << "section " << s << " fibre " << f;
                }
                // Nothing before the load.
                EXPECT_EQ(values.at(static_cast<size_t>(first + 8 * s + 2 * f) * columns), 0.0f);
            }
    }
}
