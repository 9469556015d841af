// The energies a stage writes after a restart are those of the run that went
// straight through: a model loaded in stage "held" and run one more static
// step in stage "free", once in one script and once cut after "held" (save
// model) and continued from the restart file in a second script. Stage
// "free" adds nothing, so both of its columns hold the energy stored in
// "held", W, as the running totals (strain energy and the input energy of
// the loads, summed over the nodes), and no increment: its first column is
// the state the stage starts from, which follows no step of the stage.
//   - a cantilever of beam_elastic, 3 m, 1 kN across its tip bending on
//     I = 2e-5 m^4, E = 200 GPa: W = P^2 L^3 / (6 E I) = 1.125 J;
//   - a truss, 1 m, A = 1e-4 m^2, E = 200 GPa, 10 kN along it:
//     W = P^2 L / (2 E A) = 2.5 J (before, it wrote 0 J);
//   - a unit cube of one 8-node brick on rollers, 25 kN down on each top
//     corner (uniaxial stress p = 100 kPa), E = 60 MPa: W = p^2 V / (2 E)
//     = 83.333 J.
// The input energy of a step is the mean of the loads before and after it
// times the step's displacement: the load grows from 0 to P in "held", so it
// puts in P u / 2 = W, and nothing after.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "StageResults.h"
#include "VeskRun.h"

namespace {

const char* const staticStep =
    "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\ndefine load factor increment 1;\n"
    "simulate 1 steps using static algorithm;\n";

// The cantilever, without loads.
std::string cantileverModel() {
    return "model name \"energies\";\n"
           "add node No 1 at (0*m, 0*m, 0*m) with 6 dofs;\nadd node No 2 at (0*m, 0*m, 3*m) with 6 dofs;\n"
           "add element No 1 type beam_elastic with nodes (1, 2) cross_section = 0.01*m^2 elastic_modulus = "
           "200*GPa shear_modulus = 80*GPa torsion_Jx = 3e-5*m^4 bending_Iy = 2e-5*m^4 bending_Iz = 8e-5*m^4 "
           "mass_density = 0*kg/m^3 xz_plane_vector = (0, 1, 0) joint_1_offset = (0*m, 0*m, 0*m) "
           "joint_2_offset = (0*m, 0*m, 0*m);\n"
           "fix node No 1 dofs all;\n";
}

// P kN across the tip.
std::string cantileverLoad(double P) {
    return "add load No 1 to node No 2 type linear Fy = " + std::to_string(P) + "*kN;\n";
}

// A truss, 1 m along x, A = 1e-4 m^2, E = 200 GPa, without loads; and P kN
// along it: W = P^2 L / (2 E A) (2.5 J at 10 kN).
std::string trussModel() {
    return "model name \"energies\";\n"
           "add material No 1 type uniaxial_elastic elastic_modulus = 200*GPa viscoelastic_modulus = 0*Pa*s;\n"
           "add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;\nadd node No 2 at (1*m, 0*m, 0*m) with 3 dofs;\n"
           "add element No 1 type truss with nodes (1, 2) use material No 1 cross_section = 1e-4*m^2 mass_density = "
           "0*kg/m^3;\nfix node No 1 dofs all;\nfix node No 2 dofs uy uz;\n";
}
std::string trussLoad(double P) {
    return "add load No 1 to node No 2 type linear Fx = " + std::to_string(P) + "*kN;\n";
}

// The unit cube on rollers (x = 0, y = 0 and z = 0 held normal to
// themselves), without loads.
std::string cubeModel() {
    std::ostringstream s;
    s << "model name \"energies\";\n"
         "add material No 1 type linear_elastic_isotropic_3d mass_density = 0*kg/m^3 elastic_modulus = 60*MPa "
         "poisson_ratio = 0.3;\n";
    // Node 9 k + 3 j + i + 1 at (i/2, j/2, k/2) m, i, j, k in {0, 2}.
    for (int k = 0; k < 3; k += 2)
        for (int j = 0; j < 3; j += 2)
            for (int i = 0; i < 3; i += 2) {
                const int n = 9 * k + 3 * j + i + 1;
                s << "add node No " << n << " at (" << 0.5 * i << "*m, " << 0.5 * j << "*m, " << 0.5 * k
                  << "*m) with 3 dofs;\n";
                if (i == 0) s << "fix node No " << n << " dofs ux;\n";
                if (j == 0) s << "fix node No " << n << " dofs uy;\n";
                if (k == 0) s << "fix node No " << n << " dofs uz;\n";
            }
    s << "add element No 1 type 8NodeBrick with nodes (27, 25, 19, 21, 9, 7, 1, 3) use material No 1;\n";
    return s.str();
}

// F kN down on each top corner.
std::string cubeLoad(double F) {
    std::string s;
    for (int n : {19, 21, 25, 27})
        s += "add load No " + std::to_string(n) + " to node No " + std::to_string(n) + " type linear Fz = " +
             std::to_string(-F) + "*kN;\n";
    return s;
}

// Stage "held": the cantilever under 1 kN, the cube under 25 kN a corner.
std::string cantilever() {
    return cantileverModel() + "new loading stage \"held\";\n" + cantileverLoad(1) + staticStep;
}
std::string cube() { return cubeModel() + "new loading stage \"held\";\n" + cubeLoad(25) + staticStep; }
std::string truss() { return trussModel() + "new loading stage \"held\";\n" + trussLoad(10) + staticStep; }

// A wall of one ElasticFourNodeQuad, 1 m x 1 m and 0.2 m thick, on a
// plane-stress material, held at its base, without loads; and F kN down
// on each top node.
std::string wallModel() {
    return "model name \"energies\";\n"
           "add material No 2 type PlasticDamageConcretePlaneStress elastic_modulus = 30*GPa poisson_ratio = 0.2 "
           "tensile_yield_strength = 3*MPa compressive_yield_strength = 30*MPa plastic_deformation_rate = 0.4 "
           "damage_parameter_Ap = 0.5 damage_parameter_An = 2 damage_parameter_Bn = 0.75;\n"
           "add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;\nadd node No 2 at (0*m, 1*m, 0*m) with 3 dofs;\n"
           "add node No 3 at (0*m, 1*m, 1*m) with 3 dofs;\nadd node No 4 at (0*m, 0*m, 1*m) with 3 dofs;\n"
           "add element No 1 type ElasticFourNodeQuad with nodes (1, 2, 3, 4) use material No 2 thickness = 0.2*m;\n"
           "fix node No 1 dofs all;\nfix node No 2 dofs all;\nfix node No 3 dofs ux;\nfix node No 4 dofs ux;\n";
}
std::string wallLoad(double F) {
    return "add load No 1 to node No 3 type linear Fz = " + std::to_string(-F) +
           "*kN;\nadd load No 2 to node No 4 type linear Fz = " + std::to_string(-F) + "*kN;\n";
}

const std::string freeStage = std::string("new loading stage \"free\";\n") + staticStep + "bye;\n";

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

const char* const energyDatasets[] = {"Energy/Energy_Element", "Energy/Energy_Density_Element_Average",
                                      "Energy/Energy_Density_GP", "Energy/Nodal_Input_Energy"};

struct Case {
    const char* name;
    std::string script;
    double stored;  // W, J
    bool gaussPoints;
};

}  // namespace

TEST(EnergyAcrossRestart, TheStageAfterARestartWritesTheEnergiesOfTheRunStraightThrough) {
    const double P = 1e3, L = 3.0, E = 200e9, I = 2e-5, p = 100e3, Ebrick = 60e6;
    const Case cases[] = {{"beam_elastic", cantilever(), P * P * L * L * L / (6.0 * E * I), false},
                          {"8NodeBrick", cube(), p * p / (2.0 * Ebrick), true},
                          {"truss", truss(), 1e4 * 1e4 * 1.0 / (2.0 * E * 1e-4), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string tag = std::string("energy_restart_") + c.name;
        const VeskRun straight = runVesk(tag + "_straight", c.script + freeStage);
        ASSERT_EQ(straight.status, 0) << straight.output;
        const VeskRun saving = runVesk(tag + "_saving", c.script + "save model;\nbye;\n");
        ASSERT_EQ(saving.status, 0) << saving.output;
        const std::string saved = restartFileOf(saving).first;
        ASSERT_FALSE(saved.empty()) << saving.output;
        const VeskRun continued = runVesk(tag + "_continued",
                                          "restart model using file \"" + saved + "\";\n" + freeStage,
                                          {{saved, readFile(saving.folder / saved)}});
        ASSERT_EQ(continued.status, 0) << continued.output;

        const StageResults held(straight.resultFile("energies", "held"));
        const StageResults a(straight.resultFile("energies", "free"));
        const StageResults b(continued.resultFile("energies", "free"));
        ASSERT_TRUE(held.ok() && a.ok() && b.ok()) << continued.output;
        ASSERT_EQ(a.steps(), 2);
        ASSERT_EQ(b.steps(), 2);
        const double W = c.stored, tol = 1e-5 * W;

        // "held": the step's increment and the total are W, as is the input.
        const std::vector<float> h = held.file.floats("Energy/Energy_Element");
        const std::vector<float> hin = held.file.floats("Energy/Nodal_Input_Energy");
        const int hs = held.steps();
        ASSERT_EQ(h.size(), 12u * hs);
        EXPECT_NEAR(h[2 * hs + hs - 1], W, tol);
        EXPECT_NEAR(h[3 * hs + hs - 1], W, tol);
        double input = 0.0;
        for (std::size_t row = 0; row < hin.size() / hs; ++row) input += hin[row * hs + hs - 1];
        EXPECT_NEAR(input, W, tol);

        for (const StageResults* r : {&a, &b}) {
            SCOPED_TRACE(r == &a ? "straight" : "continued");
            const std::vector<float> e = r->file.floats("Energy/Energy_Element");
            const std::vector<float> in = r->file.floats("Energy/Nodal_Input_Energy");
            ASSERT_EQ(e.size(), 24u);
            for (int col = 0; col < 2; ++col) {
                EXPECT_NEAR(e[2 * 2 + col], 0.0, tol) << "strain-energy increment, column " << col;
                EXPECT_NEAR(e[3 * 2 + col], W, tol) << "strain energy, column " << col;
                double sum = 0.0;
                for (std::size_t row = 0; row < in.size() / 2; ++row) sum += in[row * 2 + col];
                EXPECT_NEAR(sum, W, tol) << "input energy, column " << col;
            }
        }
        // Every energy dataset alike, value by value.
        for (const char* dataset : energyDatasets) {
            if (!c.gaussPoints && std::string(dataset) == "Energy/Energy_Density_GP") continue;
            SCOPED_TRACE(dataset);
            const std::vector<float> x = a.file.floats(dataset), y = b.file.floats(dataset);
            ASSERT_EQ(x.size(), y.size());
            ASSERT_FALSE(x.empty());
            for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(y[i], x[i], tol) << "entry " << i;
        }
    }
}

// An elastic load case counts its energies from the unloaded model, as the
// same case run alone: case "b" after a case "a" of half its loads writes
// the energies of "b" alone (before, the nodes' input energy and the
// elements' running sums went on from the end of "a": the cube's strain
// energy 416.667 J where 333.333 J is right, its input energy 583.333 J,
// from the committed load of "a" too). Closed forms of "b": the cantilever
// under 2 kN stores P^2 L^3 / (6 E I) = 4.5 J, the cube under 200 kPa
// p^2 V / (2 E) = 333.333 J, each the input energy too; the quadrilateral
// is compared with its case alone.
TEST(EnergyAcrossRestart, AnElasticLoadCaseCountsItsEnergiesFromTheUnloadedModel) {
    const struct {
        const char* name;
        std::string model;
        std::string (*load)(double);
        double a, b;   // the loads of the two cases
        double stored;  // W of case "b", J; 0: compared with the case alone only
        bool gaussPoints;
    } cases[] = {{"beam_elastic", cantileverModel(), &cantileverLoad, 1.0, 2.0, 4.5, false},
                 {"8NodeBrick", cubeModel(), &cubeLoad, 25.0, 50.0, 200e3 * 200e3 / (2.0 * 60e6), true},
                 {"ElasticFourNodeQuad", wallModel(), &wallLoad, 5.0, 10.0, 0.0, true},
                 {"truss", trussModel(), &trussLoad, 10.0, 20.0, 10.0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto loadCase = [&](const char* name, double load) {
            return std::string("new elastic loading case \"") + name + "\";\n" + c.load(load) + staticStep;
        };
        const std::string tag = std::string("energy_load_case_") + c.name;
        const VeskRun both = runVesk(tag + "_both", c.model + loadCase("a", c.a) + loadCase("b", c.b) + "bye;\n");
        ASSERT_EQ(both.status, 0) << both.output;
        const VeskRun alone = runVesk(tag + "_alone", c.model + loadCase("b", c.b) + "bye;\n");
        ASSERT_EQ(alone.status, 0) << alone.output;
        const StageResults x(both.resultFile("energies", "b")), y(alone.resultFile("energies", "b"));
        ASSERT_TRUE(x.ok() && y.ok()) << both.output;
        const std::vector<float> e = y.file.floats("Energy/Energy_Element");
        const std::vector<float> in = y.file.floats("Energy/Nodal_Input_Energy");
        const int steps = y.steps();
        ASSERT_EQ(e.size(), 12u * steps);
        double scale = std::fabs(e[3 * steps + steps - 1]);
        if (c.stored > 0.0) {
            const double tol = 1e-5 * c.stored;
            EXPECT_NEAR(e[2 * steps + steps - 1], c.stored, tol);
            EXPECT_NEAR(e[3 * steps + steps - 1], c.stored, tol);
            double input = 0.0;
            for (std::size_t row = 0; row < in.size() / steps; ++row) input += in[row * steps + steps - 1];
            EXPECT_NEAR(input, c.stored, tol);
            scale = c.stored;
        }
        ASSERT_GT(scale, 0.0);
        for (const char* dataset : energyDatasets) {
            if (!c.gaussPoints && std::string(dataset) == "Energy/Energy_Density_GP") continue;
            SCOPED_TRACE(dataset);
            const std::vector<float> p = x.file.floats(dataset), q = y.file.floats(dataset);
            ASSERT_EQ(p.size(), q.size());
            ASSERT_FALSE(p.empty());
            for (std::size_t i = 0; i < p.size(); ++i) EXPECT_NEAR(p[i], q[i], 1e-5 * scale) << "entry " << i;
        }
    }
}

namespace {

// A wall of one ElasticFourNodeQuad, 1 m x 1 m in the y-z plane and 0.2 m
// thick, on rollers (the base held along z, node 1 along y too), of a
// concrete whose strengths 100 kPa does not reach: 10 kN down on each top
// node is a uniaxial stress p = 100 kPa, W = p^2 V / (2 E) with V = 0.2 m^3,
// E = 30 GPa.
std::string rollerWall() {
    return "model name \"energies\";\n"
           "add material No 2 type PlasticDamageConcretePlaneStress elastic_modulus = 30*GPa poisson_ratio = 0.2 "
           "tensile_yield_strength = 3*MPa compressive_yield_strength = 30*MPa plastic_deformation_rate = 0.4 "
           "damage_parameter_Ap = 0.5 damage_parameter_An = 2 damage_parameter_Bn = 0.75;\n"
           "add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;\nadd node No 2 at (0*m, 1*m, 0*m) with 3 dofs;\n"
           "add node No 3 at (0*m, 1*m, 1*m) with 3 dofs;\nadd node No 4 at (0*m, 0*m, 1*m) with 3 dofs;\n"
           "add element No 1 type ElasticFourNodeQuad with nodes (1, 2, 3, 4) use material No 2 thickness = 0.2*m;\n"
           "fix node No 1 dofs ux uy uz;\nfix node No 2 dofs ux uz;\nfix node No 3 dofs ux;\nfix node No 4 dofs ux;\n"
           "new loading stage \"held\";\n"
           "add load No 1 to node No 3 type linear Fz = -10*kN;\nadd load No 2 to node No 4 type linear Fz = -10*kN;\n";
}

// A cantilever of one BeamColumnDispFiber3d, 3 m along z (local y along
// global x, local z along global y), on section No 1 that the given
// statements make, with the given load at its tip.
std::string beamColumnCantilever(const std::string& section, const std::string& load) {
    return "model name \"energies\";\n" + section +
           "add node No 1 at (0*m, 0*m, 0*m) with 6 dofs;\nadd node No 2 at (0*m, 0*m, 3*m) with 6 dofs;\n"
           "add element No 1 type BeamColumnDispFiber3d with nodes (1, 2) number_of_integration_points = 5 "
           "section_number = 1 mass_density = 0*kg/m^3 xz_plane_vector = (0, 1, 0) joint_1_offset = (0*m, 0*m, "
           "0*m) joint_2_offset = (0*m, 0*m, 0*m);\n"
           "fix node No 1 dofs all;\nnew loading stage \"held\";\n"
           "add load No 1 to node No 2 type linear " + load + ";\n";
}

// Four elastic steel fibres of 25 cm^2 at (+-5 cm, +-5 cm): E I = 200 GPa x
// 4 x 25e-4 x 0.05^2 = 5e6 N m^2 about either axis, GJ = 1000 kN m^2.
std::string fibreSection() {
    std::string s = "add material No 1 type uniaxial_elastic elastic_modulus = 200*GPa viscoelastic_modulus = 0*Pa*s;\n"
                    "add section No 1 type FiberSection TorsionConstant_GJ = 1000*kN*m^2;\n";
    const char* at[] = {"(0.05*m, 0.05*m)", "(-0.05*m, 0.05*m)", "(0.05*m, -0.05*m)", "(-0.05*m, -0.05*m)"};
    for (int i = 0; i < 4; ++i)
        s += "add fiber No " + std::to_string(i + 1) +
             " using material No 1 to section No 1 fiber_cross_section = 0.0025*m^2 fiber_location = " + at[i] + ";\n";
    return s;
}

// E = 200 GPa, A = 0.01 m^2, Iz = 8e-5 m^4, Iy = 2e-5 m^4, G = 80 GPa, J = 3e-5 m^4.
const char* const elasticSection =
    "add section No 1 type elastic3d elastic_modulus = 200*GPa cross_section = 0.01*m^2 bending_Iz = 8e-5*m^4 "
    "bending_Iy = 2e-5*m^4 shear_modulus = 80*GPa torsion_Jx = 3e-5*m^4;\n";

// The load in four static steps of 0.25, written every second step.
const char* const fourSteps =
    "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\ndefine load factor increment 0.25;\n"
    "output every 2 steps;\nsimulate 4 steps using static algorithm;\n";

}  // namespace

// The plane quadrilateral and the displacement-based beam-column count each
// committed step's energy once: the stage that loads them (four steps,
// written every second one) writes the closed form W as the strain energy
// and the input energy, W / 4 after two steps, and as increments the changes
// from the column before, W / 4 and 3 W / 4 (before, the last step's alone:
// W / 16 - 0 and W - 9 W / 16 = 7 W / 16); the next stage (one step more,
// nothing added) W in both its columns with no increment, and the same stage
// read back from a restart file the same; both records carry the totals (W;
// before, the quadrilateral's held its state alone and wrote NaN). An
// elastic load case of the model read back counts from the unloaded model
// again, W. Before, both classes added
// the last step's increments to their totals every time the outputs were
// written: the totals skipped the steps between outputs, and the stage after
// "held" wrote 2 W (the quad 0.0658 J for 0.0329 J, the beam 1.8 J for 0.9
// J), the stage read back 0; the quad's energies were those of a 1 m thick
// wall (its material's thickness, 1, for the element's 0.2 m) and took each
// step at its end stress (1 W more from rest in one step).
//
// The beam-column on each section and load, W by hand (L = 3 m, 1 kN tip
// force P, 100 kN axial force N, 1 kN m torque T): the fibre section bent,
// P^2 L^3 / (6 E I) = 0.9 J (EI = 5e6 N m^2), and twisted, T^2 L / (2 GJ)
// = 1.5 J (before, its elastic torsion stored nothing: 0 J); the elastic
// section bent about local y, P^2 L^3 / (6 E Iy) = 1.125 J, pulled, N^2 L /
// (2 E A) = 7.5 J, and twisted, T^2 L / (2 G J) = 0.625 J (before, the
// elastic section computed no energy: 0 J in every row). The linear curvature
// of the element is exact under a tip force, and five Lobatto points
// integrate its square exactly.
TEST(EnergyAcrossRestart, PlaneQuadAndFibreBeamCountEachCommittedStepOnce) {
    const double p = 100e3, Ewall = 30e9, P = 1e3, N = 1e5, T = 1e3, L = 3.0, EI = 200e9 * 4 * 25e-4 * 0.05 * 0.05,
                 GJfibre = 1e6, E = 200e9, A = 0.01, Iy = 2e-5, G = 80e9, J = 3e-5;
    const struct {
        const char* name;
        std::string model;
        double stored;
        bool gaussPoints;
    } cases[] = {
        {"ElasticFourNodeQuad", rollerWall(), p * p * 0.2 / (2.0 * Ewall), true},
        {"BeamColumnDispFiber3d", beamColumnCantilever(fibreSection(), "Fy = 1*kN"), P * P * L * L * L / (6.0 * EI),
         false},
        {"fibre_torsion", beamColumnCantilever(fibreSection(), "Mz = 1*kN*m"), T * T * L / (2.0 * GJfibre), false},
        {"elastic3d_bending", beamColumnCantilever(elasticSection, "Fy = 1*kN"), P * P * L * L * L / (6.0 * E * Iy),
         false},
        {"elastic3d_axial", beamColumnCantilever(elasticSection, "Fz = 100*kN"), N * N * L / (2.0 * E * A), false},
        {"elastic3d_torsion", beamColumnCantilever(elasticSection, "Mz = 1*kN*m"), T * T * L / (2.0 * G * J),
         false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double W = c.stored, tol = 1e-4 * W;
        const std::string tag = std::string("energy_steps_") + c.name;
        const VeskRun straight = runVesk(tag + "_straight", c.model + fourSteps + freeStage);
        ASSERT_EQ(straight.status, 0) << straight.output;
        const VeskRun saving = runVesk(tag + "_saving", c.model + fourSteps + "save model;\nbye;\n");
        ASSERT_EQ(saving.status, 0) << saving.output;
        const std::string saved = restartFileOf(saving).first;
        ASSERT_FALSE(saved.empty()) << saving.output;
        const std::string file = readFile(saving.folder / saved);
        const VeskRun continued = runVesk(tag + "_continued", "restart model using file \"" + saved + "\";\n" + freeStage,
                                          {{saved, file}});
        ASSERT_EQ(continued.status, 0) << continued.output;

        auto inputAt = [](const StageResults& r, int col) {
            const std::vector<float> in = r.file.floats("Energy/Nodal_Input_Energy");
            double sum = 0.0;
            for (std::size_t row = 0; row < in.size() / r.steps(); ++row) sum += in[row * r.steps() + col];
            return sum;
        };
        const StageResults held(straight.resultFile("energies", "held"));
        ASSERT_TRUE(held.ok()) << straight.output;
        ASSERT_EQ(held.steps(), 3);
        const std::vector<float> h = held.file.floats("Energy/Energy_Element");
        EXPECT_NEAR(h[3 * 3 + 2], W, tol) << "strain energy after four steps";
        EXPECT_NEAR(h[3 * 3 + 1], W / 4, tol) << "strain energy after two steps";
        EXPECT_NEAR(h[2 * 3 + 1], W / 4, tol) << "its increment, from the start";
        EXPECT_NEAR(h[2 * 3 + 2], 0.75 * W, tol) << "the increment of the last two steps";
        EXPECT_NEAR(inputAt(held, 2), W, tol);
        if (c.gaussPoints) {
            const std::vector<float> g = held.file.floats("Energy/Energy_Density_GP");
            ASSERT_EQ(g.size(), 48u * 3);
            for (int point = 0; point < 4; ++point) {
                EXPECT_NEAR(g[(12 * point + 3) * 3 + 2], W / 0.2, 1e-4 * W / 0.2) << "Gauss point " << point;
                EXPECT_NEAR(g[(12 * point + 2) * 3 + 2], 0.75 * W / 0.2, 1e-4 * W / 0.2) << "Gauss point " << point;
            }
        }

        const StageResults a(straight.resultFile("energies", "free")), b(continued.resultFile("energies", "free"));
        ASSERT_TRUE(a.ok() && b.ok()) << continued.output;
        ASSERT_EQ(a.steps(), 2);
        ASSERT_EQ(b.steps(), 2);
        const std::vector<float> ea = a.file.floats("Energy/Energy_Element"), eb = b.file.floats("Energy/Energy_Element");
        ASSERT_EQ(ea.size(), 24u);
        ASSERT_EQ(eb.size(), 24u);
        for (int col = 0; col < 2; ++col) {
            SCOPED_TRACE("column " + std::to_string(col));
            EXPECT_NEAR(ea[2 * 2 + col], 0.0, tol) << "straight, increment";
            EXPECT_NEAR(ea[3 * 2 + col], W, tol) << "straight, total";
            EXPECT_NEAR(eb[2 * 2 + col], 0.0, tol) << "read back, increment";
            EXPECT_NEAR(eb[3 * 2 + col], W, tol) << "read back, total";
            EXPECT_NEAR(inputAt(a, col), W, tol);
            EXPECT_NEAR(inputAt(b, col), W, tol);
        }

        // A load case of the model read back starts from the unloaded model.
        const VeskRun again =
            runVesk(tag + "_case", "restart model using file \"" + saved + "\";\nnew elastic loading case \"c\";\n" +
                                       c.model.substr(c.model.find("add load No 1")) + fourSteps + "bye;\n",
                    {{saved, file}});
        ASSERT_EQ(again.status, 0) << again.output;
        const StageResults r(again.resultFile("energies", "c"));
        ASSERT_TRUE(r.ok()) << again.output;
        ASSERT_EQ(r.steps(), 3);
        const std::vector<float> e = r.file.floats("Energy/Energy_Element");
        EXPECT_NEAR(e[3 * 3 + 2], W, tol) << "the load case's strain energy";
        EXPECT_NEAR(inputAt(r, 2), W, tol);
    }
}

namespace {

// The load in six static steps of 1/6, written every third step, Newton
// iterating to equilibrium (the steel law is not linear below its yield).
const char* const sixSteps =
    "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-7 maximum_iterations = 50;\n"
    "define algorithm Newton;\ndefine solver UMFPack;\ndefine load factor increment 0.16666666666666666;\n"
    "output every 3 steps;\nsimulate 6 steps using static algorithm;\n";

// A truss as trussModel() on uniaxial_steel02 (yield 250 MPa): 10 kN is
// 100 MPa, 20 kN 200 MPa, below its yield.
std::string steelTrussModel() {
    std::string model = trussModel();
    const std::string elastic = "type uniaxial_elastic elastic_modulus = 200*GPa viscoelastic_modulus = 0*Pa*s";
    model.replace(model.find(elastic), elastic.size(),
                  "type uniaxial_steel02 yield_strength = 250*MPa elastic_modulus = 200*GPa "
                  "strain_hardening_ratio = 0.01 R0 = 18 cR1 = 0.925 cR2 = 0.15 a1 = 0 a2 = 1 a3 = 0 a4 = 1");
    return model;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

// With the output every third step, every class writes as an energy's
// increment its change since the column before: the stage "held" loads an
// elastic model from 0 to P in six steps (columns at 0, P / 2, P), the
// stage "more" adds as much again (columns at P, 3 P / 2, 2 P), once in one
// script and once continued from the restart file saved after "held". The
// stored energy goes as the square of the load, W(s P) = s^2 W: the strain
// energy increments are W / 4 and 3 W / 4 in "held", 0 (the start's column),
// 5 W / 4 and 7 W / 4 in "more". W by hand as in the tests above; the steel
// truss stores the elastic energy of its stress sigma = N / A, sigma^2 / (2
// E) a unit volume, whatever its curve below yield. Before, the
// displacement-based beam-columns (the corotational one too), the
// quadrilateral and the bricks wrote the last step's increment (W / 36 -
// 4 W / 36 ... of the squares of the last two loads), the trusses and the
// elastic beams the change since their previous output already.
TEST(EnergyAcrossRestart, EveryClassWritesTheChangeSinceThePreviousColumnAsItsIncrement) {
    const double P = 1e3, L = 3.0, E = 200e9, I = 2e-5, p = 100e3, Ebrick = 60e6, Ewall = 30e9,
                 EI = 200e9 * 4 * 25e-4 * 0.05 * 0.05;
    const std::string fibreBeam = beamColumnCantilever(fibreSection(), "Fy = 1*kN");
    const struct {
        const char* name;
        std::string model;  // with the stage "held" and its loads
        double W;
    } cases[] = {
        {"truss", trussModel() + "new loading stage \"held\";\n" + trussLoad(10), 1e4 * 1e4 * 1.0 / (2.0 * E * 1e-4)},
        {"truss_steel02", steelTrussModel() + "new loading stage \"held\";\n" + trussLoad(10),
         1e4 * 1e4 * 1.0 / (2.0 * E * 1e-4)},
        {"beam_elastic", cantileverModel() + "new loading stage \"held\";\n" + cantileverLoad(1),
         P * P * L * L * L / (6.0 * E * I)},
        {"8NodeBrick", cubeModel() + "new loading stage \"held\";\n" + cubeLoad(25), p * p / (2.0 * Ebrick)},
        {"ElasticFourNodeQuad", rollerWall(), p * p * 0.2 / (2.0 * Ewall)},
        {"BeamColumnDispFiber3d", fibreBeam, P * P * L * L * L / (6.0 * EI)},
        {"BeamColumnDispFiber3d_Corotational",
         replaced(fibreBeam, "type BeamColumnDispFiber3d ", "type BeamColumnDispFiber3d_Corotational "),
         P * P * L * L * L / (6.0 * EI)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double W = c.W, tol = 1e-4 * W;
        const std::string loads = c.model.substr(c.model.find("add load No 1"));
        const std::string more =
            "new loading stage \"more\";\n" + replaced(loads, "add load No ", "add load No 1") + sixSteps + "bye;\n";
        const std::string tag = std::string("energy_increments_") + c.name;
        const VeskRun straight = runVesk(tag + "_straight", c.model + sixSteps + more);
        ASSERT_EQ(straight.status, 0) << straight.output;
        const VeskRun saving = runVesk(tag + "_saving", c.model + sixSteps + "save model;\nbye;\n");
        ASSERT_EQ(saving.status, 0) << saving.output;
        const std::string saved = restartFileOf(saving).first;
        ASSERT_FALSE(saved.empty()) << saving.output;
        const VeskRun continued = runVesk(tag + "_continued", "restart model using file \"" + saved + "\";\n" + more,
                                          {{saved, readFile(saving.folder / saved)}});
        ASSERT_EQ(continued.status, 0) << continued.output;

        const struct {
            const char* what;
            StageResults results;
            double totals[3];  // in units of W, at the three columns
        } stages[] = {{"held", StageResults(straight.resultFile("energies", "held")), {0.0, 0.25, 1.0}},
                      {"more", StageResults(straight.resultFile("energies", "more")), {1.0, 2.25, 4.0}},
                      {"more, continued", StageResults(continued.resultFile("energies", "more")), {1.0, 2.25, 4.0}}};
        for (const auto& s : stages) {
            SCOPED_TRACE(s.what);
            ASSERT_TRUE(s.results.ok()) << continued.output;
            ASSERT_EQ(s.results.steps(), 3);
            const std::vector<float> e = s.results.file.floats("Energy/Energy_Element");
            ASSERT_EQ(e.size(), 36u);
            for (int col = 0; col < 3; ++col) {
                SCOPED_TRACE("column " + std::to_string(col));
                const double increment = col == 0 ? 0.0 : s.totals[col] - s.totals[col - 1];
                EXPECT_NEAR(e[3 * 3 + col], s.totals[col] * W, tol) << "strain energy";
                EXPECT_NEAR(e[2 * 3 + col], increment * W, tol) << "its increment";
            }
        }
    }
}
