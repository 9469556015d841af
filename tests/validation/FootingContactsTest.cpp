// A stiff footing (2 x 2 x 1 bricks, 1 m x 1 m x 0.5 m, E = 30 GPa) on an
// elastic soil block (4 x 4 x 2 bricks, 2 m x 2 m x 1 m, E = 50 MPa), joined
// at its nine base nodes by contacts (node 1 the soil's, the normal up),
// loaded by P = 90 kN and then pushed sideways by imposed displacements of all
// its nodes to 2 mm in 40 steps. The soil offers a node about E h = 2.5e7 N/m
// (h = 0.5 m, its bricks' size):
//  - with shear springs of 1e7 N/m the push reaches the friction capacity
//    mu P = 27 kN and holds it;
//  - with springs of 1e9 N/m (force-based), or a stress-based contact of
//    initial_shear_stiffness 1e7 Pa (2.25e8 N/m at the centre's pressure and
//    area), Newton's plain iterations reach it too: each push step's first
//    iteration moves the soil with the pushed footing. (Before, that
//    iteration moved the footing's nodes alone, the iterations of the first
//    push step swung the contacts between sticking, sliding and opening, and
//    the step failed);
//  - Newton's method with a line search carries springs of 1e8 N/m and the
//    stress-based contact of 1e7 Pa to mu P.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "StageResults.h"
#include "VeskRun.h"

namespace {

constexpr double P = 90e3, mu = 0.3;
constexpr int steps = 40;

int soil(int i, int j, int k) { return 1000 + 100 * k + 10 * j + i; }
int footing(int i, int j, int k) { return 5000 + 100 * k + 10 * j + i; }

// The footing's nodes, which the imposed motions push.
std::vector<int> footingNodes() {
    std::vector<int> nodes;
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) nodes.push_back(footing(i, j, k));
    return nodes;
}

std::string brick(int number, int (*at)(int, int, int), int i, int j, int k, int material) {
    const int n[8] = {at(i + 1, j + 1, k + 1), at(i, j + 1, k + 1), at(i, j, k + 1), at(i + 1, j, k + 1),
                      at(i + 1, j + 1, k),     at(i, j + 1, k),     at(i, j, k),     at(i + 1, j, k)};
    std::ostringstream s;
    s << "add element No " << number << " type 8NodeBrick with nodes (";
    for (int a = 0; a < 8; ++a) s << (a ? ", " : "") << n[a];
    s << ") use material No " << material << ";\n";
    return s.str();
}

std::string analysisWith(const std::string& algorithm) {
    return "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-3 maximum_iterations = 50;\n"
           "define algorithm " +
           algorithm + ";\ndefine solver UMFPack;\ndefine load factor increment 1;\n";
}

// `contact` is the statement's text after the node pair.
std::string script(const std::string& type, const std::string& contact, const std::string& algorithm) {
    const std::string analysis = analysisWith(algorithm);
    std::ostringstream s;
    s << "model name \"footing\";\nnew loading stage \"load\";\n";
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 5; ++i)
                s << "add node No " << soil(i, j, k) << " at (" << 0.5 * i << "*m, " << 0.5 * j << "*m, "
                  << -1 + 0.5 * k << "*m) with 3 dofs;\n";
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                s << "add node No " << footing(i, j, k) << " at (" << 0.5 + 0.5 * i << "*m, " << 0.5 + 0.5 * j
                  << "*m, " << 0.25 * k << "*m) with 3 dofs;\n";
    s << "add material No 1 type linear_elastic_isotropic_3d mass_density = 0*kg/m^3 elastic_modulus = 50*MPa "
         "poisson_ratio = 0.3;\n"
         "add material No 2 type linear_elastic_isotropic_3d mass_density = 0*kg/m^3 elastic_modulus = 30*GPa "
         "poisson_ratio = 0.2;\n";
    int n = 1;
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i) s << brick(n++, soil, i, j, k, 1);
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i) s << brick(n++, footing, i, j, k, 2);
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i) s << "fix node No " << soil(i, j, 0) << " dofs ux uy uz;\n";
    for (int k = 1; k < 3; ++k)
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 5; ++i) {
                std::string dofs;
                if (i == 0 || i == 4) dofs += " ux";
                if (j == 0 || j == 4) dofs += " uy";
                if (!dofs.empty()) s << "fix node No " << soil(i, j, k) << " dofs" << dofs << ";\n";
            }
    int q = 0;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i, ++q)
            s << "add element No " << 100 + q << " type " << type << " with nodes (" << soil(1 + i, 1 + j, 2) << ", "
              << footing(i, j, 0) << ")" << contact << " contact_plane_vector = (0, 0, 1);\n";
    q = 0;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i, ++q)
            s << "add load No " << 200 + q << " to node No " << footing(i, j, 2) << " type linear Fz = " << -P / 9
              << "*N;\n";
    s << analysis << "simulate 1 steps using static algorithm;\nnew loading stage \"push\";\n";
    q = 0;
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i, ++q)
                s << "add imposed motion No " << 300 + q << " to node No " << footing(i, j, k)
                  << " dof ux time_step = 1*s displacement_scale_unit = 1*m displacement_file = \"push.txt\" "
                     "velocity_scale_unit = 1*m/s velocity_file = \"zero.txt\" acceleration_scale_unit = 1*m/s^2 "
                     "acceleration_file = \"zero.txt\";\n";
    s << "output support reactions;\n" << analysis << "simulate " << steps << " steps using static algorithm;\nbye;\n";
    return s.str();
}

VeskRun push(const std::string& name, const std::string& type, const std::string& contact,
             const std::string& algorithm = "Newton") {
    std::ostringstream displacement, zero;
    for (int i = 0; i <= steps; ++i) {
        displacement << 2e-3 * i / steps << "\n";
        zero << "0\n";
    }
    return runVesk(name, script(type, contact, algorithm), {{"push.txt", displacement.str()}, {"zero.txt", zero.str()}});
}

std::string forceBased(const char* ks) {
    return std::string(" axial_stiffness = 1e10*N/m shear_stiffness = ") + ks +
           "*N/m axial_viscous_damping = 0*N*s/m shear_viscous_damping = 0*N*s/m friction_ratio = 0.3";
}

TEST(FootingContacts, SpringsNearTheSoilsStiffnessReachTheFrictionCapacity) {
    const VeskRun run = push("footing_ks_1e7", "ForceBasedHardContact", forceBased("1e7"));
    ASSERT_EQ(run.status, 0) << run.output;
    const StageResults r(run.resultFile("footing", "push"));
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.steps(), steps + 1);
    // The push, the reactions at the DOFs the motions drive, is mu P once
    // every contact slides, and the soil's reactions hold it (to the single
    // precision of the reactions written).
    EXPECT_NEAR(r.reactionSum(0, -1, footingNodes()), mu * P, 1e-5 * mu * P);
    EXPECT_NEAR(r.reactionSum(0), 0.0, 1e-5 * mu * P);
    EXPECT_NEAR(r.reactionSum(2), P, 1e-5 * P);
}

// A line search shortens the iterations that swing the contacts: springs
// four times the soil's E h, and the stress-based contacts on which Newton's
// plain iterations fail, reach the friction capacity.
struct StiffCase {
    const char* name;
    std::string type, contact;
};

const std::string stressBasedG0 =
    " axial_stiffness = 1e10*Pa initial_shear_stiffness = 1e7*Pa axial_viscous_damping = 0*Pa*s "
    "shear_viscous_damping = 0*Pa*s residual_friction_coefficient = 0.3 shear_zone_thickness = 0.01*m";

// The push reaches mu P at the footing's nodes, the soil's reactions hold it
// and the base carries P, at the end of every push step.
void expectFrictionCapacity(const StiffCase& c, const std::string& algorithm) {
    const VeskRun run = push(c.name, c.type, c.contact, algorithm);
    ASSERT_EQ(run.status, 0) << c.name << "\n" << run.output;
    const StageResults r(run.resultFile("footing", "push"));
    ASSERT_TRUE(r.ok()) << c.name;
    ASSERT_EQ(r.steps(), steps + 1) << c.name;
    EXPECT_NEAR(r.reactionSum(0, -1, footingNodes()), mu * P, 1e-5 * mu * P) << c.name;
    EXPECT_NEAR(r.reactionSum(0), 0.0, 1e-5 * mu * P) << c.name;
    EXPECT_NEAR(r.reactionSum(2), P, 1e-5 * P) << c.name;
}

TEST(FootingContacts, ALineSearchCarriesSpringsAFewTimesStifferThanTheSoil) {
    for (const StiffCase& c : {StiffCase{"footing_ks_1e8_line_search", "ForceBasedHardContact", forceBased("1e8")},
                               StiffCase{"footing_stress_G0_1e7_line_search", "StressBasedHardContact_ElPPlShear",
                                         stressBasedG0}})
        expectFrictionCapacity(c, "NewtonLineSearch");
}

TEST(FootingContacts, SpringsFarStifferThanTheSoilReachTheFrictionCapacityUnderPlainNewton) {
    for (const StiffCase& c : {StiffCase{"footing_ks_1e9", "ForceBasedHardContact", forceBased("1e9")},
                               StiffCase{"footing_stress_G0_1e7", "StressBasedHardContact_ElPPlShear", stressBasedG0}})
        expectFrictionCapacity(c, "Newton");
}

}  // namespace
