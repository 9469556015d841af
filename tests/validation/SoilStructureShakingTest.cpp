// A four-storey stick (elastic beams, 60 t a storey, 3.5 m storeys) on a
// block of G/Gmax soil (16 m x 16 m x 8 m of 2 m bricks, Vs = 200 m/s, its
// opposite sides tied node to node, a rigid base), joined to it by a cross of
// stiff beams, shaken by a uniform base acceleration at 0.1 g and 0.25 g.
// Under the foundation the soil's points load past one surface into the next
// from one increment to the next and touch surfaces at their stress; before,
// their corrections wandered there, failed or gave an answer that jumped
// between two branches as Newton's iterations passed by, and the runs stopped
// (at 0.67 s at 0.1 g). Each runs now; while the soil stays near elastic the
// structure sways as on the same block of elastic soil of the same Gmax. 12 s
// of band-limited noise at both levels run in bench/materials/
// ssi_nonlinear_block.py.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "BrickBlock.h"
#include "StageResults.h"
#include "VeskRun.h"

namespace {

const double pi = std::acos(-1.0);
const double rho = 1900.0, Vs = 200.0, G = rho * Vs * Vs;
const double dt = 0.01, duration = 1.0, nearElastic = 0.6;

// The record, peak 1: three sines under a rising envelope.
double record(double t) {
    const double envelope = std::min(1.0, t / 0.8);
    return envelope * (0.55 * std::sin(2.0 * pi * 1.7 * t) + 0.35 * std::sin(2.0 * pi * 3.1 * t + 0.4) +
                       0.2 * std::sin(2.0 * pi * 5.3 * t + 1.1));
}

int node(int i, int j, int k) { return 1 + i + 9 * j + 81 * k; }

std::string model(const std::string& name, bool nonlinear, double pga) {
    std::ostringstream s;
    s << "model name \"" << name << "\";\n";
    if (nonlinear)
        s << "add material No 1 type vonMisesMultipleYieldSurfaceGoverGmax mass_density = " << exact(rho)
          << "*kg/m^3 initial_shear_modulus = " << exact(G)
          << "*Pa poisson_ratio = 0.3 total_number_of_shear_modulus = 7 GoverGmax = \"1, 0.99, 0.9, 0.7, 0.45, "
             "0.25, 0.12\" ShearStrainGamma = \"0, 1e-5, 1e-4, 3e-4, 1e-3, 3e-3, 1e-2\";\n"
             "define NDMaterial constitutive integration algorithm Backward_Euler yield_function_relative_tolerance "
             "= 1e-10 stress_relative_tolerance = 1e-10 maximum_iterations = 30;\n";
    else
        s << "add material No 1 type linear_elastic_isotropic_3d mass_density = " << exact(rho)
          << "*kg/m^3 elastic_modulus = " << exact(2.6 * G) << "*Pa poisson_ratio = 0.3;\n";
    for (int k = 0; k < 5; ++k)
        for (int j = 0; j < 9; ++j)
            for (int i = 0; i < 9; ++i)
                s << "add node No " << node(i, j, k) << " at (" << -8 + 2 * i << "*m, " << -8 + 2 * j << "*m, "
                  << -8 + 2 * k << "*m) with 3 dofs;\n";
    int e = 0;
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < 8; ++i)
                s << "add element No " << ++e << " type 8NodeBrick with nodes (" << node(i + 1, j + 1, k + 1) << ", "
                  << node(i, j + 1, k + 1) << ", " << node(i, j, k + 1) << ", " << node(i + 1, j, k + 1) << ", "
                  << node(i + 1, j + 1, k) << ", " << node(i, j + 1, k) << ", " << node(i, j, k) << ", "
                  << node(i + 1, j, k) << ") use material No 1;\n";
    for (int j = 0; j < 9; ++j)
        for (int i = 0; i < 9; ++i) s << "fix node No " << node(i, j, 0) << " dofs all;\n";
    // Opposite sides tied node to node.
    for (int k = 1; k < 5; ++k)
        for (int j = 0; j < 9; ++j)
            for (int i = 0; i < 9; ++i) {
                int master = 0;
                if ((i == 0 || i == 8) && (j == 0 || j == 8)) {
                    if (i == 0 && j == 0) continue;
                    master = node(0, 0, k);
                } else if (i == 8) {
                    master = node(0, j, k);
                } else if (j == 8) {
                    master = node(i, 0, k);
                } else {
                    continue;
                }
                s << "add constraint equal_dof with master node No " << master << " and slave node No "
                  << node(i, j, k) << " dof to constrain ux uy uz;\n";
            }
    const char* beam = " cross_section = 1*m^2 elastic_modulus = 3e10*Pa shear_modulus = 1.25e10*Pa torsion_Jx = "
                       "0.8*m^4 bending_Iy = 0.4*m^4 bending_Iz = 0.4*m^4 mass_density = 0*kg/m^3 xz_plane_vector = "
                       "(1, 0, 0) joint_1_offset = (0*m, 0*m, 0*m) joint_2_offset = (0*m, 0*m, 0*m);\n";
    s << "add node No 1000 at (0*m, 0*m, 0*m) with 6 dofs;\n";
    for (int storey = 1; storey <= 4; ++storey)
        s << "add node No " << 1000 + storey << " at (0*m, 0*m, " << exact(3.5 * storey)
          << "*m) with 6 dofs;\nadd mass to node No " << 1000 + storey
          << " mx = 60000*kg my = 60000*kg mz = 60000*kg Imx = 0*kg*m^2 Imy = 0*kg*m^2 Imz = 0*kg*m^2;\n"
          << "add element No " << 2000 + storey << " type beam_elastic with nodes (" << 999 + storey << ", "
          << 1000 + storey << ")" << beam;
    s << "add constraint equal_dof with master node No " << node(4, 4, 4)
      << " and slave node No 1000 dof to constrain ux uy uz;\n";
    const int feet[4][3] = {{2, 0, node(5, 4, 4)}, {-2, 0, node(3, 4, 4)}, {0, 2, node(4, 5, 4)}, {0, -2, node(4, 3, 4)}};
    for (int f = 0; f < 4; ++f)
        s << "add node No " << 1100 + f << " at (" << feet[f][0] << "*m, " << feet[f][1] << "*m, 0*m) with 6 dofs;\n"
          << "add element No " << 3100 + f << " type beam_elastic with nodes (1000, " << 1100 + f
          << ") cross_section = 1*m^2 elastic_modulus = 3e13*Pa shear_modulus = 1.25e13*Pa torsion_Jx = 1*m^4 "
             "bending_Iy = 1*m^4 bending_Iz = 1*m^4 mass_density = 0*kg/m^3 xz_plane_vector = (0, 0, 1) "
             "joint_1_offset = (0*m, 0*m, 0*m) joint_2_offset = (0*m, 0*m, 0*m);\n"
          << "add constraint equal_dof with master node No " << feet[f][2] << " and slave node No " << 1100 + f
          << " dof to constrain ux uy uz;\n";
    const int steps = static_cast<int>(std::lround(duration / dt));
    s << "new loading stage \"shaking\";\n"
         "add uniform acceleration No 1 to all nodes dof ux time_step = 0.01*s scale_factor = "
      << exact(pga) << "*m/s^2 initial_velocity = 0*m/s acceleration_file = \"record.txt\";\n"
      << (nonlinear ? "define convergence test Absolute_Norm_Displacement_Increment tolerance = 1e-8 "
                      "maximum_iterations = 200;\ndefine algorithm Newton;\n"
                    : "define algorithm With_no_convergence_check;\n")
      << "define solver UMFPack;\ndefine dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
      << "simulate " << steps << " steps using transient algorithm time_step = " << exact(dt) << "*s;\nbye;\n";
    return s.str();
}

std::vector<InputFile> inputs() {
    std::ostringstream r;
    for (int i = 0; i <= static_cast<int>(std::lround(duration / dt)); ++i) r << exact(record(i * dt)) << "\n";
    return {{"record.txt", r.str()}};
}

// The roof's sway over the foundation (relative to the base), per step.
std::vector<double> sway(const StageResults& r) {
    std::vector<double> d;
    for (int s = 0; s < r.steps(); ++s) d.push_back(r.displacement(1004, 0, s) - r.displacement(1000, 0, s));
    return d;
}

}  // namespace

TEST(SoilStructureShaking, TheStickOnTheGoverGmaxBlockRunsAndSwaysAsOnElasticSoilWhileTheSoilIsNearElastic) {
    const VeskRun elastic = runVesk("ssi_elastic_block", model("ssi", false, 0.1 * 9.81), inputs());
    ASSERT_EQ(elastic.status, 0) << elastic.output;
    const StageResults linear(elastic.resultFile("ssi", "shaking"));
    ASSERT_TRUE(linear.ok());
    const std::vector<double> reference = sway(linear);
    int run = 0;
    for (double g : {0.1, 0.25}) {
        SCOPED_TRACE(g);
        const VeskRun result = runVesk("ssi_gg_block_" + std::to_string(++run), model("ssi", true, g * 9.81), inputs());
        ASSERT_EQ(result.status, 0) << result.output.substr(result.output.size() > 4000 ? result.output.size() - 4000 : 0);
        const StageResults r(result.resultFile("ssi", "shaking"));
        ASSERT_TRUE(r.ok());
        ASSERT_EQ(r.steps(), linear.steps());
        // Over the first 0.6 s, the soil near elastic, the sway is the
        // elastic block's, scaled by the shaking's level: to 4% RMS of its
        // peak at 0.1 g (2.8% found), 10% at 0.25 g (6.7%), the soil's
        // softening growing with the shaking.
        const std::vector<double> d = sway(r);
        const double scale = g / 0.1;
        double squares = 0.0, peak = 0.0;
        int count = 0;
        for (int s = 0; s < r.steps() && r.times()[s] <= nearElastic + 1e-9; ++s, ++count) {
            squares += (d[s] - scale * reference[s]) * (d[s] - scale * reference[s]);
            peak = std::max(peak, std::fabs(scale * reference[s]));
        }
        std::printf("%.2f g: roof sway over the first %.1f s %.3e RMS from the elastic block's (peak %.3e)\n", g,
                    nearElastic, std::sqrt(squares / count), peak);
        EXPECT_LT(std::sqrt(squares / count), (g < 0.2 ? 0.04 : 0.1) * peak);
    }
}
