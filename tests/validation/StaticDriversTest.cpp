// Every static driver under every convergence test gives the model's own
// answer at every step, the first included. The model: a column of two
// eight-node bricks, 1 m x 1 m in plan and 2 m high, of a linear elastic
// material (E = 20 MPa, nu = 0.3) on rollers, its base held in uz and only
// as much sideways as the rigid modes need, so that the column shortens
// under a uniform uniaxial stress and widens freely: a linear field, which
// the bricks hold exactly. At a load factor lambda (a top pressure of
// 4 kPa lambda, or the top pushed down by 0.4 mm lambda) the strain is
// eps = -2e-4 lambda, uz(z) = eps z, ux(x) = -nu eps x, uy(y) = -nu eps y.
//
// The drivers: load control (four top loads of 1 kN), displacement control
// of a top corner, arc length (the load factor of each step from the arc and
// the unit-load field of the closed form), imposed motions of the four top
// nodes and single point constraints there (which reach their value in the
// first step). Before, a static step driven by imposed motions was taken
// unsolved under a displacement-increment or energy test: its first
// iteration moved the driven nodes alone, the free DOFs' increment was 0, and
// the test passed at once with the middle of the column unmoved.
#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "StageResults.h"
#include "VeskRun.h"

namespace {

// A number as the scripts write it, to the last digit.
std::string num(double x)
{
    std::ostringstream text;
    text << std::setprecision(17) << x;
    return text.str();
}

constexpr double E = 20e6, nu = 0.3, height = 2.0;
constexpr double strainPerLambda = -4e3 / E;  // 4 kPa of pressure a unit load factor
constexpr double arcLength = 1e-4, alpha = 1e-5;

// Node 4k+1 at (0, 0), 4k+2 at (1, 0), 4k+3 at (0, 1), 4k+4 at (1, 1), at z = k.
double coordinate(int node, int axis)
{
    const int i = (node - 1) % 4;
    if (axis == 0) return i == 1 || i == 3 ? 1.0 : 0.0;
    if (axis == 1) return i >= 2 ? 1.0 : 0.0;
    return (node - 1) / 4;
}

double closedForm(int node, int axis, double lambda)
{
    const double eps = strainPerLambda * lambda;
    return axis == 2 ? eps * coordinate(node, 2) : -nu * eps * coordinate(node, axis);
}

// The supports: every base node in uz, node 1 in ux and uy, node 2 in uy,
// node 3 in ux.
bool held(int node, int axis)
{
    if (node > 4) return false;
    return axis == 2 || (node == 1 && axis < 2) || (node == 2 && axis == 1) || (node == 3 && axis == 0);
}

std::string column()
{
    std::string s = "model name \"col\";\n"
                    "add material No 1 type linear_elastic_isotropic_3d mass_density = 0*kg/m^3 elastic_modulus = "
                    "20*MPa poisson_ratio = 0.3;\n";
    for (int n = 1; n <= 12; ++n)
        s += "add node No " + std::to_string(n) + " at (" + num(coordinate(n, 0)) + "*m, " +
             num(coordinate(n, 1)) + "*m, " + num(coordinate(n, 2)) + "*m) with 3 dofs;\n";
    for (int k = 0; k < 2; ++k) {
        const int b = 4 * k, t = 4 * k + 4;
        s += "add element No " + std::to_string(k + 1) + " type 8NodeBrick with nodes (" + std::to_string(t + 4) +
             ", " + std::to_string(t + 3) + ", " + std::to_string(t + 1) + ", " + std::to_string(t + 2) + ", " +
             std::to_string(b + 4) + ", " + std::to_string(b + 3) + ", " + std::to_string(b + 1) + ", " +
             std::to_string(b + 2) + ") use material No 1;\n";
    }
    s += "fix node No 1 dofs ux uy uz;\nfix node No 2 dofs uy uz;\nfix node No 3 dofs ux uz;\nfix node No 4 dofs uz;\n";
    return s;
}

enum class Driver { LoadControl, DisplacementControl, ArcLength, ImposedMotion, SinglePointConstraint };

struct Row {
    Driver driver;
    const char* name;
};

const Row drivers[] = {{Driver::LoadControl, "load control"},
                       {Driver::DisplacementControl, "displacement control"},
                       {Driver::ArcLength, "arc length"},
                       {Driver::ImposedMotion, "imposed motions"},
                       {Driver::SinglePointConstraint, "single point constraints"}};

// Each test at a tolerance it meets at this model's scale (forces of kN,
// displacements of 1e-4 m) after the iterations have converged.
const char* const tests[] = {
    "Absolute_Norm_Unbalanced_Force tolerance = 1e-6 maximum_iterations = 10",
    "Relative_Norm_Unbalanced_Force tolerance = 1e-8 maximum_iterations = 10",
    "Average_Norm_Unbalanced_Force tolerance = 1e-7 maximum_iterations = 10",
    "Absolute_Norm_Displacement_Increment tolerance = 1e-12 maximum_iterations = 10",
    "Relative_Norm_Displacement_Increment tolerance = 1e-8 maximum_iterations = 10",
    "Average_Norm_Displacement_Increment tolerance = 1e-13 maximum_iterations = 10",
    "Energy_Increment tolerance = 1e-14 maximum_iterations = 10 verbose_level = 0",
    "Relative_Energy_Increment tolerance = 1e-10 maximum_iterations = 10 verbose_level = 0",
};

std::string topLoads()
{
    std::string s;
    for (int n = 9; n <= 12; ++n)
        s += "add load No " + std::to_string(n) + " to node No " + std::to_string(n) + " type linear Fz = -1*kN;\n";
    return s;
}

std::string stage(Driver driver)
{
    std::string s = "new loading stage \"drive\";\n";
    switch (driver) {
        case Driver::LoadControl:
            return s + topLoads() + "define load factor increment 1;\n";
        case Driver::DisplacementControl:
            return s + topLoads() + "define static integrator displacement_control using node No 12 dof uz increment -0.4*mm;\n";
        case Driver::ArcLength:
            return s + topLoads() + "define static integrator arclength_control with arc_length = " +
                   num(arcLength) + "*m and alpha = " + num(alpha) + "*s^2/kg;\n";
        case Driver::ImposedMotion:
            for (int n = 9; n <= 12; ++n)
                s += "add imposed motion No " + std::to_string(n) + " to node No " + std::to_string(n) +
                     " dof uz time_step = 1*s displacement_scale_unit = 1*mm displacement_file = \"path.txt\" "
                     "velocity_scale_unit = 0*m/s velocity_file = \"path.txt\" acceleration_scale_unit = 0*m/s^2 "
                     "acceleration_file = \"path.txt\";\n";
            return s + "define load factor increment 1;\n";
        case Driver::SinglePointConstraint:
            for (int n = 9; n <= 12; ++n)
                s += "add single point constraint to node No " + std::to_string(n) +
                     " dof to constrain uz constraint value of -0.4*mm;\n";
            return s + "define load factor increment 1;\n";
    }
    return s;
}

// The load factor of each step by the closed form: 1 a step, or (arc
// length) the arc over the length of the unit-load field of the free DOFs
// and alpha; the single point constraints reach their value at once.
double expectedLambda(Driver driver, int step)
{
    if (driver == Driver::SinglePointConstraint) return 1.0;
    if (driver != Driver::ArcLength) return step;
    double squares = 0.0;
    // The unit load factor here is 4 kPa: the field of a lambda of 1 / 1000
    // per newton of each 1 kN load is that of a load factor 1 of the loads.
    for (int n = 1; n <= 12; ++n)
        for (int a = 0; a < 3; ++a)
            if (!held(n, a)) squares += std::pow(closedForm(n, a, 1.0), 2);
    return step * arcLength / std::sqrt(squares + alpha * alpha);
}

}  // namespace

TEST(StaticDrivers, EveryDriverUnderEveryTestGivesTheClosedFormFromTheFirstStep)
{
    const std::vector<InputFile> path = {{"path.txt", "0\n-0.4\n-0.8\n"}};
    int case_ = 0;
    for (const Row& row : drivers)
        for (const char* test : tests) {
            const std::string script = column() + stage(row.driver) + "define convergence test " + test +
                                       ";\ndefine algorithm Newton;\ndefine solver UMFPack;\n"
                                       "simulate 2 steps using static algorithm;\nbye;\n";
            const std::string label = std::string(row.name) + " under " + test;
            const VeskRun run = runVesk("static_drivers_" + std::to_string(case_++), script, path);
            EXPECT_EQ(run.status, 0) << label << "\n" << run.output.substr(run.output.size() > 2000 ? run.output.size() - 2000 : 0);
            const StageResults r(run.resultFile("col", "drive"));
            EXPECT_TRUE(r.ok()) << label;
            EXPECT_EQ(r.steps(), 3) << label;
            if (run.status != 0 || !r.ok() || r.steps() != 3) continue;
            for (int step = 1; step <= 2; ++step) {
                const double lambda = expectedLambda(row.driver, step);
                if (row.driver == Driver::ArcLength || row.driver == Driver::DisplacementControl) {
                    EXPECT_NEAR(r.times()[step], lambda, 1e-6 * lambda) << label << ", step " << step;
                }
                // The middle of the column and the widening top: DOFs that
                // no driver touches.
                for (const auto& [node, axis] : {std::pair{6, 2}, std::pair{8, 0}, std::pair{12, 1}, std::pair{10, 2}}) {
                    const double expected = closedForm(node, axis, lambda);
                    EXPECT_NEAR(r.displacement(node, axis, step), expected, 1e-5 * std::fabs(closedForm(12, 2, lambda)))
                        << label << ", step " << step << ", node " << node << " DOF " << axis + 1;
                }
            }
        }
}

namespace {

// A rigid smooth strip footing (B = 2 m, the half x <= 1 m modelled) on a
// weightless von Mises clay matched to Tresca (c = 100 kPa, radius sqrt(3) c,
// E = 100 MPa, nu = 0.3), plane strain in a slice 0.25 m thick of eight-node
// bricks, 5 m wide and 4 m deep; the footing's nodes pushed down by imposed
// motions 1 mm a step to 10 mm.
const std::vector<double> footingX = {0, 0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0};
const std::vector<double> footingZ = {-4.0, -3.0, -2.0, -1.5, -1.0, -0.75, -0.5, -0.25, 0.0};
constexpr double slice = 0.25;

int footingNode(int i, int j, int k)
{
    return 1 + i + static_cast<int>(footingX.size()) * (j + 2 * k);
}

std::string footing(const std::string& test)
{
    const int nx = static_cast<int>(footingX.size()) - 1, nz = static_cast<int>(footingZ.size()) - 1;
    std::string s = "model name \"strip\";\n"
                    "define NDMaterial constitutive integration algorithm Backward_Euler "
                    "yield_function_relative_tolerance = 1e-10 stress_relative_tolerance = 1e-10 maximum_iterations = 50;\n"
                    "add material No 1 type VonMises mass_density = 0*kg/m^3 elastic_modulus = 100e6*Pa poisson_ratio = "
                    "0.3 von_mises_radius = " + num(std::sqrt(3.0) * 100e3) +
                    "*Pa kinematic_hardening_rate = 0*Pa isotropic_hardening_rate = 0*Pa;\n";
    for (int k = 0; k <= nz; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i <= nx; ++i) {
                const int n = footingNode(i, j, k);
                s += "add node No " + std::to_string(n) + " at (" + num(footingX[i]) + "*m, " + num(slice * j) + "*m, " +
                     num(footingZ[k]) + "*m) with 3 dofs;\n";
                s += "fix node No " + std::to_string(n) + " dofs " +
                     (k == 0 ? "ux uy uz" : i == 0 || i == nx ? "ux uy" : "uy") + ";\n";
            }
    int e = 0;
    for (int k = 0; k < nz; ++k)
        for (int i = 0; i < nx; ++i) {
            auto b = [&](int a, int j, int c) { return std::to_string(footingNode(i + a, j, k + c)); };
            s += "add element No " + std::to_string(++e) + " type 8NodeBrick with nodes (" + b(1, 1, 1) + ", " +
                 b(0, 1, 1) + ", " + b(0, 0, 1) + ", " + b(1, 0, 1) + ", " + b(1, 1, 0) + ", " + b(0, 1, 0) + ", " +
                 b(0, 0, 0) + ", " + b(1, 0, 0) + ") use material No 1;\n";
        }
    s += "new loading stage \"load\";\n";
    int m = 0;
    for (int i = 0; footingX[i] <= 1.0 + 1e-9; ++i)
        for (int j = 0; j < 2; ++j)
            s += "add imposed motion No " + std::to_string(++m) + " to node No " + std::to_string(footingNode(i, j, nz)) +
                 " dof uz time_step = 1*s displacement_scale_unit = 1*mm displacement_file = \"foot.txt\" "
                 "velocity_scale_unit = 0*m/s velocity_file = \"foot.txt\" acceleration_scale_unit = 0*m/s^2 "
                 "acceleration_file = \"foot.txt\";\n";
    return s + "output support reactions;\ndefine convergence test " + test +
           " maximum_iterations = 50;\ndefine algorithm Newton;\ndefine solver UMFPack;\n"
           "define load factor increment 1;\nsimulate 10 steps using static algorithm;\nbye;\n";
}

}  // namespace

// The footing's pressure at each millimetre is CalculiX's (C3D8, the same
// mesh and steps, *STATIC, DIRECT, its base reactions) to their five
// digits, under a force test and a displacement-increment test alike. Before,
// under the displacement-increment test every other step was taken unsolved
// (the footing's pressure 0, 105.7, 105.7, 210.3, 210.3 ... kPa where
// CalculiX has 56.9, 113.8, 170.4, 225.1, 276.6), with status 0.
TEST(StaticDrivers, ARigidFootingPushedByImposedMotionsMeetsCalculiXStepByStep)
{
    const double calculix[10] = {56898.1, 113796, 170389, 225089, 276572, 320259, 348358, 371323, 391170, 408154};
    std::string path;
    for (int s = 0; s <= 10; ++s) path += std::to_string(-s) + "\n";
    int count = 0;
    for (const char* test : {"Absolute_Norm_Unbalanced_Force tolerance = 1e-3",
                             "Absolute_Norm_Displacement_Increment tolerance = 1e-10"}) {
        const VeskRun run = runVesk("strip_footing_motion_" + std::to_string(count++), footing(test), {{"foot.txt", path}});
        ASSERT_EQ(run.status, 0) << test << "\n" << run.output.substr(run.output.size() > 3000 ? run.output.size() - 3000 : 0);
        const StageResults r(run.resultFile("strip", "load"));
        ASSERT_TRUE(r.ok()) << test;
        ASSERT_EQ(r.steps(), 11) << test;
        const auto nodes = r.file.ints("Model/Nodes/Constrained_Nodes");
        const auto dofs = r.file.ints("Model/Nodes/Constrained_DOFs");
        const auto reactions = r.file.floats("Model/Nodes/Support_Reactions");
        const size_t columns = r.file.shape("Model/Nodes/Support_Reactions").at(1);
        for (int step = 1; step <= 10; ++step) {
            // The base's vertical reactions, per metre of the half footing.
            double base = 0.0;
            for (size_t row = 0; row < nodes.size(); ++row)
                if (dofs[row] == 2 && nodes[row] <= footingNode(static_cast<int>(footingX.size()) - 1, 1, 0))
                    base += reactions.at(row * columns + static_cast<size_t>(step));
            EXPECT_NEAR(base / slice, calculix[step - 1], 2e-5 * calculix[step - 1]) << test << ", step " << step;
        }
    }
}

// A new stage that adds nothing starts in equilibrium: its unbalance and
// increments are round-off. A relative test of its own new object still
// measures it against the last step of the model (1 kN of load), not
// round-off against round-off, and the stage ends where the first did:
// two trusses in series, E A of 2e7 N and 6e7 N, under 1 kN, so
// u = 1e3 / 2e7 + 1e3 / 6e7 = 6.6667e-5 m at the loaded end.
TEST(StaticDrivers, ANewStageThatChangesNothingConvergesUnderTheRelativeTests)
{
    const char* const tests[] = {"Relative_Norm_Unbalanced_Force tolerance = 1e-9 maximum_iterations = 20",
                                 "Relative_Norm_Displacement_Increment tolerance = 1e-9 maximum_iterations = 20",
                                 "Relative_Energy_Increment tolerance = 1e-12 maximum_iterations = 20 verbose_level = 0"};
    const char* const algorithms[] = {"Newton", "Modified_Newton"};
    int case_ = 0;
    for (const char* test : tests)
        for (const char* algorithm : algorithms) {
            const std::string settings = std::string("define convergence test ") + test + ";\ndefine algorithm " +
                                         algorithm + ";\ndefine solver UMFPack;\ndefine load factor increment 1;\n"
                                                     "simulate 1 steps using static algorithm;\n";
            const std::string script =
                "model name \"e\";\nnew loading stage \"s\";\n"
                "add material No 1 type uniaxial_elastic elastic_modulus = 200*GPa viscoelastic_modulus = 0*Pa*s;\n"
                "add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;\nadd node No 2 at (1*m, 0*m, 0*m) with 3 dofs;\n"
                "add node No 3 at (2*m, 0*m, 0*m) with 3 dofs;\n"
                "add element No 1 type truss with nodes (1, 2) use material No 1 cross_section = 1e-4*m^2 "
                "mass_density = 0*kg/m^3;\n"
                "add element No 2 type truss with nodes (2, 3) use material No 1 cross_section = 3e-4*m^2 "
                "mass_density = 0*kg/m^3;\n"
                "fix node No 1 dofs all;\nfix node No 2 dofs uy uz;\nfix node No 3 dofs uy uz;\n"
                "add load No 1 to node No 3 type linear Fx = 1000*N;\n" +
                settings + "new loading stage \"t\";\n" + settings + "bye;\n";
            const std::string label = std::string(test) + " with " + algorithm;
            const VeskRun run = runVesk("unchanged_stage_" + std::to_string(case_++), script);
            EXPECT_EQ(run.status, 0) << label << "\n" << run.output.substr(run.output.size() > 1500 ? run.output.size() - 1500 : 0);
            const StageResults r(run.resultFile("e", "t"));
            ASSERT_TRUE(r.ok()) << label;
            EXPECT_NEAR(r.displacement(3, 0, r.steps() - 1), 1e3 / 2e7 + 1e3 / 6e7, 1e-6 * 6.6667e-5) << label;
        }
}
