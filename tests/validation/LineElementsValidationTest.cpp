// Scripts with line elements run through vesk and held to closed forms: the
// natural periods of a soil column of shear columns, the damping ratio of a
// spring-dashpot oscillator and the period of an oscillator with an inerter.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BrickBlock.h"
#include "StageResults.h"
#include "VeskRun.h"

namespace {

const double pi = std::acos(-1.0);

// Upward zero crossings of node 2's x displacement (linear interpolation
// between output steps) and the peaks between them.
struct Oscillation {
    std::vector<double> crossings;
    std::vector<double> peaks;
};

Oscillation oscillation(const StageResults& r) {
    Oscillation o;
    double peak = 0.0;
    for (int step = 1; step < r.steps(); ++step) {
        const double u0 = r.displacement(2, 0, step - 1), u1 = r.displacement(2, 0, step);
        peak = std::max(peak, u1);
        if (u0 < 0.0 && u1 >= 0.0) {
            const double t0 = r.times()[step - 1], t1 = r.times()[step];
            o.crossings.push_back(t0 + (t1 - t0) * (-u0) / (u1 - u0));
            if (o.crossings.size() > 1) o.peaks.push_back(peak);
            peak = 0.0;
        }
    }
    return o;
}

// A mass m on node 2 at x = 1 m, node 1 fixed, tied by the given elements;
// a static stage pulls the mass to u0 = F / k with a load that the
// transient stage removes, so the mass then swings freely.
std::string freeVibration(const std::string& links, double m, double F, double dt, int steps) {
    std::ostringstream s;
    s << "model name \"oscillator\";\nnew loading stage \"pull\";\n"
         "add node # 1 at (0*m, 0*m, 0*m) with 3 dofs;\n"
         "add node # 2 at (1*m, 0*m, 0*m) with 3 dofs;\n"
         "fix node # 1 dofs all;\nfix node # 2 dofs uy uz;\n"
      << "add mass to node # 2 mx = " << exact(m) << "*kg my = " << exact(m) << "*kg mz = " << exact(m) << "*kg;\n"
      << links << "add load # 1 to node # 2 type linear Fx = " << exact(F) << "*N;\n"
      << "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-6 maximum_iterations = 10;\n"
         "define algorithm Newton;\ndefine solver UMFPack;\ndefine load factor increment 1;\n"
         "simulate 1 steps using static algorithm;\n"
         "new loading stage \"swing\";\nremove load # 1;\n"
         "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-6 maximum_iterations = 10;\n"
         "define algorithm Newton;\ndefine solver UMFPack;\n"
         "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
      << "simulate " << steps << " steps using transient algorithm time_step = " << exact(dt) << "*s;\nbye;\n";
    return s.str();
}

}  // namespace

// Twenty shear columns one above the other on a rigid base: the first
// period of each horizontal direction is 4 H / Vs and the first vertical
// one 4 H / Vp (Vp from the constrained modulus), within 0.5%.
TEST(LineElementsValidation, ShearColumnSoilColumnPeriods) {
    const double H = 20.0, Vs = 200.0, rho = 2000.0, nu = 0.3;
    const int layers = 20;
    const double G = rho * Vs * Vs, E = 2.0 * G * (1.0 + nu);
    std::ostringstream s;
    s << "model name \"column\";\nnew loading stage \"modes\";\n"
      << "add material # 1 type linear_elastic_isotropic_3d mass_density = " << exact(rho)
      << "*kg/m^3 elastic_modulus = " << exact(E) << "*Pa poisson_ratio = " << exact(nu) << ";\n";
    for (int k = 0; k <= layers; ++k)
        s << "add node # " << k + 1 << " at (0*m, 0*m, " << exact(H * k / layers) << "*m) with 3 dofs;\n";
    for (int k = 1; k <= layers; ++k)
        s << "add element # " << k << " type ShearBeam with nodes (" << k << ", " << k + 1
          << ") cross_section = 1*m^2 use material # 1;\n";
    s << "fix node # 1 dofs all;\nsimulate using eigen algorithm number_of_modes = 3;\nbye;\n";
    const VeskRun run = runVesk("shear_beam_column_modes", s.str());
    ASSERT_EQ(run.status, 0) << run.output;
    const StageResults r(run.resultFile("column", "modes"));
    ASSERT_TRUE(r.ok()) << run.output;
    const auto periods = r.file.floats("Eigen_Mode_Analysis/Eigen_Periods");
    ASSERT_EQ(periods.size(), 4u);
    const double T1 = 4.0 * H / Vs;
    const double Vp = Vs * std::sqrt(2.0 * (1.0 - nu) / (1.0 - 2.0 * nu));
    EXPECT_NEAR(periods[1], T1, 5e-3 * T1);
    EXPECT_NEAR(periods[2], T1, 5e-3 * T1);
    EXPECT_NEAR(periods[3], 4.0 * H / Vp, 5e-3 * 4.0 * H / Vp);
}

// A spring-dashpot beside a mass: the free decay's logarithmic decrement
// gives zeta = c / (2 sqrt(k m)) within 2%, and the damped period
// 2 pi / (w sqrt(1 - zeta^2)).
TEST(LineElementsValidation, SpringDashpotFreeDecayGivesItsDampingRatio) {
    const double m = 100.0, k = 4.0e3, zeta = 0.05;
    const double w = std::sqrt(k / m), c = 2.0 * zeta * std::sqrt(k * m), T = 2.0 * pi / w;
    std::ostringstream links;
    links << "add element # 1 type Kelvin_Voigt with nodes (1, 2) axial_stiffness = " << exact(k)
          << "*N/m axial_viscous_damping = " << exact(c) << "*N*s/m;\n";
    const double dt = T / 400.0;
    const VeskRun run = runVesk("dashpot_free_decay", freeVibration(links.str(), m, 10.0, dt, 2400));
    ASSERT_EQ(run.status, 0) << run.output;
    const StageResults r(run.resultFile("oscillator", "swing"));
    ASSERT_TRUE(r.ok()) << run.output;
    EXPECT_NEAR(r.displacement(2, 0, 0), 10.0 / k, 1e-6);
    const Oscillation o = oscillation(r);
    ASSERT_GE(o.peaks.size(), 4u);
    const int n = static_cast<int>(o.peaks.size()) - 1;
    const double delta = std::log(o.peaks[0] / o.peaks[n]) / n;
    const double measured = delta / std::sqrt(4.0 * pi * pi + delta * delta);
    EXPECT_NEAR(measured, zeta, 0.02 * zeta);
    const double period = (o.crossings.back() - o.crossings.front()) / (o.crossings.size() - 1);
    EXPECT_NEAR(period, T / std::sqrt(1.0 - zeta * zeta), 0.01 * T);
}

// A spring and an inerter b between the ground and a mass: the mass swings
// with the period 2 pi sqrt((m + b) / k), within 1%.
TEST(LineElementsValidation, InerterBesideAMassLengthensThePeriod) {
    const double m = 100.0, k = 4.0e3, b = 60.0;
    const double T = 2.0 * pi * std::sqrt((m + b) / k);
    std::ostringstream links;
    links << "add element # 1 type Kelvin_Voigt with nodes (1, 2) axial_stiffness = " << exact(k)
          << "*N/m axial_viscous_damping = 0*N*s/m;\n"
          << "add element # 2 type Inerter with nodes (1, 2) inertance = " << exact(b) << "*kg;\n";
    const double dt = T / 400.0;
    const VeskRun run = runVesk("inerter_period", freeVibration(links.str(), m, 10.0, dt, 2400));
    ASSERT_EQ(run.status, 0) << run.output;
    const StageResults r(run.resultFile("oscillator", "swing"));
    ASSERT_TRUE(r.ok()) << run.output;
    const Oscillation o = oscillation(r);
    ASSERT_GE(o.crossings.size(), 4u);
    const double period = (o.crossings.back() - o.crossings.front()) / (o.crossings.size() - 1);
    EXPECT_NEAR(period, T, 0.01 * T);
    // Without damping the swing keeps its amplitude.
    EXPECT_NEAR(o.peaks.back(), 10.0 / k, 0.01 * 10.0 / k);
}

// The inerter's inertance is part of the mass an eigen analysis sees: the
// mass on a spring along x with an inerter beside it, and on a stiffer
// spring along y, has its first period 2 pi sqrt((m + b) / k).
TEST(LineElementsValidation, EigenAnalysisSeesTheInertance) {
    const double m = 100.0, k = 4.0e3, b = 60.0;
    std::ostringstream s;
    s << "model name \"oscillator\";\nnew loading stage \"modes\";\n"
         "add node # 1 at (0*m, 0*m, 0*m) with 3 dofs;\n"
         "add node # 2 at (1*m, 0*m, 0*m) with 3 dofs;\n"
         "add node # 3 at (1*m, 1*m, 0*m) with 3 dofs;\n"
         "fix node # 1 dofs all;\nfix node # 3 dofs all;\nfix node # 2 dofs uz;\n"
      << "add mass to node # 2 mx = " << exact(m) << "*kg my = " << exact(m) << "*kg mz = " << exact(m) << "*kg;\n"
      << "add element # 1 type Kelvin_Voigt with nodes (1, 2) axial_stiffness = " << exact(k)
      << "*N/m axial_viscous_damping = 0*N*s/m;\n"
      << "add element # 2 type Kelvin_Voigt with nodes (2, 3) axial_stiffness = " << exact(10.0 * k)
      << "*N/m axial_viscous_damping = 0*N*s/m;\n"
      << "add element # 3 type Inerter with nodes (1, 2) inertance = " << exact(b) << "*kg;\n"
      << "simulate using eigen algorithm number_of_modes = 1;\nbye;\n";
    const VeskRun run = runVesk("inerter_eigen", s.str());
    ASSERT_EQ(run.status, 0) << run.output;
    const StageResults r(run.resultFile("oscillator", "modes"));
    ASSERT_TRUE(r.ok()) << run.output;
    const auto periods = r.file.floats("Eigen_Mode_Analysis/Eigen_Periods");
    ASSERT_EQ(periods.size(), 2u);
    const double T = 2.0 * pi * std::sqrt((m + b) / k);
    EXPECT_NEAR(periods[1], T, 1e-4 * T);
}

namespace {

// The model of every line-element class (the script tests' fixture).
std::string lineElementsModel() {
    std::ifstream in(std::string(VESK_SOURCE_DIR) + "/tests/scripts/fixtures/line_elements_model.zuv");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// After the model's static stage: a transient stage of five Newmark steps
// under more load, diagonal on the bearing.
const char* const nextStage =
    "new loading stage \"next\";\n"
    "add load # 5 to node # 8 type linear Fy = 4*kN;\n"
    "add load # 6 to node # 6 type linear Fx = 1*kN;\n"
    "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-8 maximum_iterations = 30;\n"
    "define algorithm Newton;\ndefine solver UMFPack;\n"
    "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
    "simulate 5 steps using transient algorithm time_step = 0.01*s;\nbye;\n";

}  // namespace

// A model with every line-element class, its bearing yielded, is saved; the
// next stage run on the restored model gives the displacements the same
// stage gives on the model that was never saved.
TEST(LineElementsValidation, RestartedModelTakesTheSameNextStage) {
    const std::string first = "model name \"lines\";\nnew loading stage \"push\";\n" + lineElementsModel() +
                              "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-8 "
                              "maximum_iterations = 30;\n"
                              "define algorithm Newton;\ndefine solver UMFPack;\ndefine load factor increment 0.25;\n"
                              "simulate 4 steps using static algorithm;\nsave model;\n" +
                              nextStage;
    const VeskRun straight = runVesk("line_elements_saved", first);
    ASSERT_EQ(straight.status, 0) << straight.output;
    std::string restartFile;
    for (const auto& entry : std::filesystem::directory_iterator(straight.folder))
        if (entry.path().string().find("_RESTART.vesk") != std::string::npos) restartFile = entry.path().filename();
    ASSERT_FALSE(restartFile.empty()) << straight.output;
    std::ifstream bytes(straight.folder / restartFile, std::ios::binary);
    std::ostringstream content;
    content << bytes.rdbuf();

    const VeskRun restarted =
        runVesk("line_elements_restarted", "restart model using file \"" + restartFile + "\";\n" + nextStage,
                {{restartFile, content.str()}});
    ASSERT_EQ(restarted.status, 0) << restarted.output;

    const StageResults a(straight.resultFile("lines", "next"));
    const StageResults b(restarted.resultFile("lines", "next"));
    ASSERT_TRUE(a.ok() && b.ok()) << restarted.output;
    ASSERT_EQ(a.steps(), b.steps());
    // The bearing yielded in the saved stage (it carries 12 kN against a
    // yield force of 9 kN), so its plastic state has to come back.
    EXPECT_GT(std::fabs(a.displacement(8, 0, 0)), 0.02);
    for (int node : {2, 4, 6, 8})
        for (int dof = 0; dof < 3; ++dof)
            for (int step = 0; step < a.steps(); ++step) {
                const double x = a.displacement(node, dof, step);
                EXPECT_NEAR(b.displacement(node, dof, step), x, 1e-6 * std::fabs(x) + 1e-12)
                    << "node " << node << " dof " << dof << " step " << step;
            }
}

namespace {

// A vertical cantilever (node 1 at the base, node 2 at the top, L = 3 m,
// EI = 2e5 N m^2, EA = 2e8 N) tied at its top by a horizontal truss to node
// 3 (EA = 2e5 N over 4 m: k = 5e4 N/m), pushed along x by 100 N and down by
// 981 N at node 2.
struct BracedTop {
    const char* name;
    int dofsAt3;             // DOFs of the truss's far node
    int first, second;       // the truss's node order
    bool rotationsHeld;      // node 2's rotations fixed
};

std::string bracedTop(const BracedTop& c, const char* algorithm) {
    std::ostringstream s;
    s << "model name \"braced\";\nnew loading stage \"push\";\n"
         "add node # 1 at (0*m, 0*m, 0*m) with 6 dofs;\n"
         "add node # 2 at (0*m, 0*m, 3*m) with 6 dofs;\n"
      << "add node # 3 at (4*m, 0*m, 3*m) with " << c.dofsAt3 << " dofs;\n"
      << "add material # 7 type uniaxial_elastic elastic_modulus = 2e8*Pa viscoelastic_modulus = 0*Pa*s;\n"
         "add element # 1 type beam_elastic with nodes (1, 2) cross_section = 0.01*m^2 elastic_modulus = "
         "2e10*Pa shear_modulus = 8e9*Pa torsion_Jx = 1e-5*m^4 bending_Iy = 1e-5*m^4 bending_Iz = 1e-5*m^4 "
         "mass_density = 0*kg/m^3 xz_plane_vector = (1, 0, 0) joint_1_offset = (0*m, 0*m, 0*m) "
         "joint_2_offset = (0*m, 0*m, 0*m);\n"
      << "add element # 2 type truss with nodes (" << c.first << ", " << c.second
      << ") use material # 7 cross_section = 0.001*m^2 mass_density = 0*kg/m^3;\n"
      << "fix node # 1 dofs all;\nfix node # 3 dofs all;\n"
      << (c.rotationsHeld ? "fix node # 2 dofs rx ry rz;\n" : "")
      << "add load # 1 to node # 2 type linear Fx = 100*N;\n"
         "add load # 2 to node # 2 type linear Fz = -981*N;\n"
         "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-6 maximum_iterations = 10;\n"
      << "define algorithm " << algorithm << ";\n"
      << "define solver UMFPack;\ndefine load factor increment 1;\n"
         "simulate 1 steps using static algorithm;\nbye;\n";
    return s.str();
}

}  // namespace

// The truss's stiffness adds to the beam's at node 2 and nowhere else: ux =
// 100 / (3 EI/L^3 + k) with the top's rotation free (ry = 3 ux / (2 L), the
// cantilever's tip rotation under the force the beam takes), 100 / (12
// EI/L^3 + k) with it held; uz = -981 L / EA. A truss on six-DOF nodes,
// formed after the beam, once kept the beam's rotational entries in its own
// rows and stiffened the top twice over. One solve (no convergence check)
// shows the tangent; Newton shows it agrees with the forces.
TEST(LineElementsValidation, TrussBesideABeamAddsOnlyItsAxialStiffness) {
    const double EI = 2.0e10 * 1.0e-5, L = 3.0, k = 2.0e8 * 1.0e-3 / 4.0;
    const double free = 100.0 / (3.0 * EI / (L * L * L) + k), held = 100.0 / (12.0 * EI / (L * L * L) + k);
    const double uz = -981.0 * L / (2.0e10 * 0.01);
    const BracedTop cases[] = {
        {"six DOFs, far node first", 6, 3, 2, false},
        {"six DOFs, top first", 6, 2, 3, false},
        {"six DOFs, far node first, rotations held", 6, 3, 2, true},
        {"six DOFs, top first, rotations held", 6, 2, 3, true},
        {"three-DOF far node first", 3, 3, 2, false},
    };
    for (const BracedTop& c : cases)
        for (const char* algorithm : {"With_no_convergence_check", "Newton"}) {
            SCOPED_TRACE(std::string(c.name) + ", " + algorithm);
            const VeskRun run = runVesk("braced_top", bracedTop(c, algorithm));
            ASSERT_EQ(run.status, 0) << run.output;
            const StageResults r(run.resultFile("braced", "push"));
            ASSERT_TRUE(r.ok()) << run.output;
            // The result file keeps displacements in single precision.
            const double ux = c.rotationsHeld ? held : free;
            EXPECT_NEAR(r.displacement(2, 0), ux, 1e-6 * ux);
            EXPECT_NEAR(r.displacement(2, 2), uz, 1e-6 * std::fabs(uz));
            EXPECT_NEAR(r.displacement(2, 4), c.rotationsHeld ? 0.0 : 1.5 * ux / L, 1e-6 * ux);
            for (int dof : {1, 3, 5}) EXPECT_NEAR(r.displacement(2, dof), 0.0, 1e-12) << dof;
        }
}
