// Elastic beam models run through vesk: natural frequencies of cantilevers
// and of a deep simply supported beam against beam theory (Euler-Bernoulli
// and Timoshenko), and a frame of every elastic beam class saved after a
// static stage whose next, transient stage runs on the restored model as on
// the model that was never saved.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "StageResults.h"
#include "VeskRun.h"

namespace {

const double pi = std::acos(-1.0);

// A line of n beams of one statement type along X from the origin, nodes
// 1 to n + 1; `extra` is written into each statement after mass_density.
std::string beamLine(const std::string& type, int n, double L, double A, double E, double G, double J, double Iy,
                     double Iz, double rho, const std::string& extra = "") {
    std::ostringstream s;
    s.precision(17);
    for (int k = 0; k <= n; ++k) s << "add node # " << k + 1 << " at (" << L * k / n << "*m, 0*m, 0*m) with 6 dofs;\n";
    for (int k = 1; k <= n; ++k)
        s << "add element # " << k << " type " << type << " with nodes (" << k << ", " << k + 1
          << ") cross_section = " << A << "*m^2 elastic_modulus = " << E << "*Pa shear_modulus = " << G
          << "*Pa torsion_Jx = " << J << "*m^4 bending_Iy = " << Iy << "*m^4 bending_Iz = " << Iz
          << "*m^4 mass_density = " << rho << "*kg/m^3 " << extra
          << " xz_plane_vector = (0, 0, 1) joint_1_offset = (0*m, 0*m, 0*m) joint_2_offset = (0*m, 0*m, 0*m);\n";
    return s.str();
}

// The lowest eigen frequency of the script's model (Hz), or 0.
double lowestFrequency(const std::string& name, const std::string& model, int modes = 4) {
    const std::string script = "model name \"" + name + "\";\n" + model + "new loading stage \"modes\";\n" +
                               "simulate using eigen algorithm number_of_modes = " + std::to_string(modes) +
                               ";\nbye;\n";
    const VeskRun run = runVesk(name, script);
    EXPECT_EQ(run.status, 0) << run.output;
    const StageResults r(run.resultFile(name, "modes"));
    EXPECT_TRUE(r.ok()) << run.output;
    if (!r.ok()) return 0.0;
    const auto f = r.file.floats("Eigen_Mode_Analysis/Eigen_Frequencies");
    double lowest = 0.0;
    for (int m = 1; m <= modes && m < static_cast<int>(f.size()); ++m)
        if (f.at(m) > 0.0 && (lowest == 0.0 || f.at(m) < lowest)) lowest = f.at(m);
    return lowest;
}

}  // namespace

// A steel cantilever of 4 m, weak about local y: the first frequency
// 1.8751^2 sqrt(E Iy / (rho A L^4)) / (2 pi) within 0.1% with ten
// consistent-mass beams; with twenty lumped-mass beams within 1%, from below
// (the lumped mass without rotary inertia makes the member more sluggish).
TEST(ElasticBeamsValidation, CantileverFirstFrequencies) {
    const double L = 4.0, A = 0.01, E = 2.0e11, G = 8.0e10, J = 5e-5, Iy = 1e-5, Iz = 8e-5, rho = 7850.0;
    const double exact = 1.8751040687 * 1.8751040687 * std::sqrt(E * Iy / (rho * A * L * L * L * L)) / (2.0 * pi);
    const std::string fix = "fix node # 1 dofs all;\n";
    const double consistent =
        lowestFrequency("eb_cantilever", beamLine("beam_elastic", 10, L, A, E, G, J, Iy, Iz, rho) + fix);
    const double lumped =
        lowestFrequency("lumped_cantilever", beamLine("beam_elastic_lumped_mass", 20, L, A, E, G, J, Iy, Iz, rho) + fix);
    std::printf("first frequency / beam theory: consistent mass %.5f, lumped mass %.5f\n", consistent / exact,
                lumped / exact);
    EXPECT_NEAR(consistent, exact, 1e-3 * exact);
    EXPECT_NEAR(lumped, exact, 1e-2 * exact);
    EXPECT_LT(lumped, exact);
}

// A deep simply supported beam (L = 2 m, depth 0.5 m) of twenty Timoshenko
// beams against the Timoshenko beam theory with rotary inertia: with
// k = pi / L the first frequency is the lower root of
// (rho A w^2 - kGA k^2)(rho I w^2 - E I k^2 - kGA) = (kGA k)^2,
// some 10% below the Euler-Bernoulli value. The directional beam with the
// same coefficient in the bending plane gives the same.
TEST(ElasticBeamsValidation, DeepSimplySupportedTimoshenkoBeam) {
    const double L = 2.0, b = 1.0, h = 0.5, E = 3.0e10, G = 1.25e10, rho = 2500.0, kappa = 5.0 / 6.0;
    const double A = b * h, Iy = b * h * h * h / 12.0, Iz = h * b * b * b / 12.0, J = 0.2;
    const double k = pi / L, kGA = kappa * G * A;
    const double a4 = rho * A * rho * Iy, a2 = -(rho * A * (E * Iy * k * k + kGA) + kGA * k * k * rho * Iy),
                 a0 = kGA * E * Iy * k * k * k * k;
    const double w2 = (-a2 - std::sqrt(a2 * a2 - 4.0 * a4 * a0)) / (2.0 * a4);
    const double exact = std::sqrt(w2) / (2.0 * pi);
    const double euler = k * k * std::sqrt(E * Iy / (rho * A)) / (2.0 * pi);
    const std::string supports = "fix node # 1 dofs ux uy uz rx;\nfix node # 21 dofs uy uz;\n";
    const double timoshenko = lowestFrequency(
        "timoshenko_ss",
        beamLine("beam_elastic_Timoshenko", 20, L, A, E, G, J, Iy, Iz, rho, "shear_correction_coefficient = 0.8333333333333334") +
            supports);
    const double directional =
        lowestFrequency("directional_ss",
                        beamLine("beam_elastic_Timoshenko_directional", 20, L, A, E, G, J, Iy, Iz, rho,
                                 "shear_correction_coefficient_y = 0.8333333333333334 shear_correction_coefficient_z = 0.5") +
                            supports);
    std::printf("Timoshenko / theory %.5f, directional / theory %.5f, theory / Euler-Bernoulli %.4f\n",
                timoshenko / exact, directional / exact, exact / euler);
    EXPECT_LT(exact, 0.95 * euler);
    EXPECT_NEAR(timoshenko, exact, 5e-3 * exact);
    EXPECT_NEAR(directional, exact, 5e-3 * exact);
}

namespace {

// A portal of every elastic beam class: an Euler-Bernoulli column (with a
// joint offset at its top), a lumped-mass column, a Timoshenko and a
// directional Timoshenko girder, and a pinned-fixed brace, loaded by self
// weight and a sideways load in a static stage, then saved. Every beam gets
// Rayleigh damping (the lumped-mass and the pinned-fixed beam's records carry
// none: the file keeps it beside them).
const char* const frame = R"(model name "frame";
new loading stage "static";
add node # 1 at (0*m, 0*m, 0*m) with 6 dofs;
add node # 2 at (0*m, 0*m, 3*m) with 6 dofs;
add node # 3 at (4*m, 0*m, 0*m) with 6 dofs;
add node # 4 at (4*m, 0*m, 3*m) with 6 dofs;
add node # 5 at (2*m, 0*m, 3*m) with 6 dofs;
A = 0.01*m^2;
E = 200*GPa;
G = 80*GPa;
J = 3e-5*m^4;
Iy = 2e-5*m^4;
Iz = 8e-5*m^4;
rho = 7850*kg/m^3;
add element # 1 type beam_elastic with nodes (1, 2) cross_section = A elastic_modulus = E shear_modulus = G
    torsion_Jx = J bending_Iy = Iy bending_Iz = Iz mass_density = rho xz_plane_vector = (1, 0, 0)
    joint_1_offset = (0*m, 0*m, 0*m) joint_2_offset = (0*m, 0*m, -0.2*m);
add element # 2 type beam_elastic_lumped_mass with nodes (3, 4) cross_section = A elastic_modulus = E
    shear_modulus = G torsion_Jx = J bending_Iy = Iy bending_Iz = Iz mass_density = rho xz_plane_vector = (1, 0, 0)
    joint_1_offset = (0*m, 0*m, 0*m) joint_2_offset = (0*m, 0*m, 0*m);
add element # 3 type beam_elastic_Timoshenko with nodes (2, 5) cross_section = A elastic_modulus = E
    shear_modulus = G torsion_Jx = J bending_Iy = Iy bending_Iz = Iz mass_density = rho
    shear_correction_coefficient = 0.3 xz_plane_vector = (0, 0, 1)
    joint_1_offset = (0*m, 0*m, 0*m) joint_2_offset = (0*m, 0*m, 0*m);
add element # 4 type beam_elastic_Timoshenko_directional with nodes (5, 4) cross_section = A elastic_modulus = E
    shear_modulus = G torsion_Jx = J bending_Iy = Iy bending_Iz = Iz mass_density = rho
    shear_correction_coefficient_y = 0.3 shear_correction_coefficient_z = 0.2 xz_plane_vector = (0, 0, 1)
    joint_1_offset = (0*m, 0*m, 0*m) joint_2_offset = (0*m, 0*m, 0*m);
add element # 5 type beam_9dof_elastic with nodes (5, 3) cross_section = A elastic_modulus = E shear_modulus = G
    torsion_Jx = J bending_Iy = Iy bending_Iz = Iz mass_density = rho xz_plane_vector = (0, 1, 0)
    joint_1_offset = (0*m, 0*m, 0*m) joint_2_offset = (0*m, 0*m, 0*m);
fix node # 1 dofs all;
fix node # 3 dofs all;
add damping # 1 type Rayleigh with a0 = 0.5/s a1 = 0.0005*s stiffness_to_use = Initial_Stiffness;
add damping # 1 to element # 1;
add damping # 1 to element # 3;
add damping # 1 to element # 4;
add damping # 1 to element # 2;
add damping # 1 to element # 5;
add acceleration field # 1 ax = 0*g ay = 0*g az = -1*g;
add load # 1 to element # 1 type self_weight use acceleration field # 1;
add load # 2 to element # 3 type self_weight use acceleration field # 1;
add load # 3 to element # 4 type self_weight use acceleration field # 1;
add load # 4 to element # 5 type self_weight use acceleration field # 1;
add load # 5 to node # 2 type linear Fx = 20*kN;
add load # 6 to node # 5 type linear Fy = 5*kN;
define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-4 maximum_iterations = 20;
define algorithm Newton;
define solver UMFPack;
define load factor increment 0.5;
simulate 2 steps using static algorithm;
save model;
)";

// The next stage: the loads held, a further sideways push, Newmark steps.
const char* const nextStage = R"(new loading stage "next";
add load # 7 to node # 4 type linear Fx = -30*kN;
add load # 8 to node # 5 type linear Fz = -10*kN;
define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-4 maximum_iterations = 20;
define algorithm Newton;
define solver UMFPack;
define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;
simulate 20 steps using transient algorithm time_step = 0.002*s;
bye;
)";

}  // namespace

TEST(ElasticBeamsValidation, RestartedFrameTakesTheSameNextStage) {
    const VeskRun straight = runVesk("elastic_frame_saved", std::string(frame) + nextStage);
    ASSERT_EQ(straight.status, 0) << straight.output;
    ASSERT_EQ(straight.output.find("statements failed"), std::string::npos) << straight.output;
    std::string restartFile;
    for (const auto& entry : std::filesystem::directory_iterator(straight.folder))
        if (entry.path().string().find("_RESTART.vesk") != std::string::npos) restartFile = entry.path().filename();
    ASSERT_FALSE(restartFile.empty()) << straight.output;
    std::ifstream bytes(straight.folder / restartFile, std::ios::binary);
    std::ostringstream content;
    content << bytes.rdbuf();

    const VeskRun restarted = runVesk("elastic_frame_restarted",
                                      "restart model using file \"" + restartFile + "\";\n" + nextStage,
                                      {{restartFile, content.str()}});
    ASSERT_EQ(restarted.status, 0) << restarted.output;
    ASSERT_EQ(restarted.output.find("statements failed"), std::string::npos) << restarted.output;

    const StageResults a(straight.resultFile("frame", "next"));
    const StageResults b(restarted.resultFile("frame", "next"));
    ASSERT_TRUE(a.ok() && b.ok()) << restarted.output;
    ASSERT_EQ(a.steps(), b.steps());
    ASSERT_GT(a.steps(), 10);
    // The push moves the frame: the comparison is not of zeros.
    EXPECT_GT(std::fabs(a.displacement(4, 0)), 1e-4);
    for (int node : {2, 4, 5})
        for (int dof = 0; dof < 6; ++dof)
            for (int step = 0; step < a.steps(); ++step) {
                const double x = a.displacement(node, dof, step);
                EXPECT_NEAR(b.displacement(node, dof, step), x, 1e-7 * std::fabs(x) + 1e-12)
                    << "node " << node << " dof " << dof << " step " << step;
            }
}
