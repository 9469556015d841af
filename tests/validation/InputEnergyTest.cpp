// The input energy (Energy/Nodal_Input_Energy, summed over the nodes) is the
// work of every load a script can give, and the elements' energy rows balance
// it. Each load statement of the language (walked from the grammar) runs on a
// small model whose work is known by hand:
//   - a 1 m cube of E = 1 MPa, nu = 0.25, on rollers, under a 1 kPa face
//     pressure on its top: uniaxial stress, W = p^2 V / (2 E) = 0.5 J, on
//     every brick class and formulation that takes the pressure;
//   - the same cube of nu = 0 and rho = 2000 kg/m^3 under its own weight:
//     one linear brick carries a constant strain, its top nodes take half
//     the weight W = rho g L^3, so u = (W / 2) L / (E A) and the work is
//     (W / 2) u / 2 = W^2 L / (8 E A) = 48.1181 J;
//   - examples/self_weight_column.zuv (10 bricks of 1 m, rho g = 17658 N/m^3,
//     E_oed = E (1 - nu) / ((1 + nu)(1 - 2 nu)) = 80.769 MPa): linear
//     elements under their consistent loads have the exact nodal
//     displacements of the one-dimensional column, so they store the
//     column's energy (rho g)^2 H^3 A / (6 E_oed) = 643.40 J less, in each
//     brick of height h, the energy of the strain's variation across it,
//     (rho g)^2 h^3 A / (24 E_oed): 643.40 - 10 x 0.16096 = 641.79 J;
//   - a beam_elastic cantilever under its own weight w = rho A g: the cubic
//     element's consistent loads (w L / 2 and w L^2 / 12 at the tip) on the
//     exact tip deflection w L^4 / (8 E I) and rotation w L^3 / (6 E I):
//     W = 7 w^2 L^5 / (288 E I);
//   - a stiff shell plate on trusses of stiffness k at its corners under its
//     own weight W: it sinks by W / (n k) on n springs, W^2 / (2 n k);
//   - a bar of stiffness k = E A / L pulled by a nodal load F (and a node's
//     mass under a field along the bar): F^2 / (2 k) after any path of F;
//   - transient runs of the bar with its lumped mass m (half of rho A L at
//     the free end): a constant ground acceleration a_g moves the free end
//     by u_n = -(m a_g / k)(1 - cos(w t_n)) relative to the ground, w the
//     frequency of the average-acceleration scheme, (2 / dt) atan(w0 dt / 2),
//     and its load -m a_g puts in (m a_g)^2 / k (1 - cos(w t_n)); an imposed
//     motion of the same base puts in the absolute energies;
//   - the DRM examples: the forces put in what the column holds.
// In every case the elements' rows (kinetic, strain, plastic and damping
// energies) add up to the input, at every column.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "BrickBlock.h"
#include "StageResults.h"
#include "VeskRun.h"

namespace {

constexpr double g = 9.81;

// The input energy, summed over the nodes, at every column.
std::vector<double> inputEnergy(const StageResults& r) {
    const std::vector<float> in = r.file.floats("Energy/Nodal_Input_Energy");
    const std::size_t n = static_cast<std::size_t>(r.steps());
    std::vector<double> sum(n, 0.0);
    for (std::size_t i = 0; i < in.size(); ++i) sum[i % n] += in[i];
    return sum;
}

// The elements' energies (rows 1, 3, 5, 7, 9: kinetic, strain, plastic free,
// dissipation, damping), summed over the elements, at every column; a row a
// class does not know (NaN: the damping of a u-p brick) is left out.
std::vector<double> elementEnergy(const StageResults& r) {
    const std::vector<float> e = r.file.floats("Energy/Energy_Element");
    const std::size_t n = static_cast<std::size_t>(r.steps());
    std::vector<double> sum(n, 0.0);
    for (std::size_t i = 0; i < e.size(); ++i) {
        const std::size_t row = (i / n) % 12;
        if (row % 2 == 1 && row <= 9 && !std::isnan(e[i])) sum[i % n] += e[i];
    }
    return sum;
}

std::string readSource(const std::string& relative) {
    std::ifstream in(std::string(VESK_SOURCE_DIR) + "/" + relative);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

const char* const staticSteps =
    "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-6 maximum_iterations = 10;\n"
    "define algorithm Newton;\ndefine solver UMFPack;\n";

// The unit cube of one brick of `type` (8, 20 or 27 nodes, `dofs` DOFs each)
// on rollers: node positions of the 27-node brick, the first `nodes`.
std::string cube(const std::string& type, int nodes, int dofs, double nu, double rho, const std::string& extra) {
    static const int c[27][3] = {{1, 1, 1},  {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, -1}, {-1, 1, -1},
                                 {-1, -1, -1}, {1, -1, -1}, {0, 1, 1},  {-1, 0, 1}, {0, -1, 1}, {1, 0, 1},
                                 {0, 1, -1},  {-1, 0, -1}, {0, -1, -1}, {1, 0, -1}, {1, 1, 0},  {-1, 1, 0},
                                 {-1, -1, 0}, {1, -1, 0}, {0, 0, 0},  {0, 1, 0},  {-1, 0, 0}, {0, -1, 0},
                                 {1, 0, 0},  {0, 0, 1},  {0, 0, -1}};
    std::ostringstream s;
    s << "model name \"e\";\nnew loading stage \"s\";\n";
    for (int i = 0; i < nodes; ++i)
        s << "add node No " << i + 1 << " at (" << (c[i][0] + 1) / 2.0 << "*m, " << (c[i][1] + 1) / 2.0 << "*m, "
          << (c[i][2] + 1) / 2.0 << "*m) with " << dofs << " dofs;\n";
    s << "add material No 1 type linear_elastic_isotropic_3d mass_density = " << rho
      << "*kg/m^3 elastic_modulus = 1*MPa poisson_ratio = " << nu << ";\n";
    s << "add element No 1 type " << type << " with nodes (";
    for (int i = 0; i < nodes; ++i) s << (i > 0 ? ", " : "") << i + 1;
    s << ") use material No 1 " << extra << ";\n";
    for (int i = 0; i < nodes; ++i) {
        std::string held;
        if (c[i][2] == -1) held += " uz";
        if (c[i][0] == -1) held += " ux";
        if (c[i][1] == -1) held += " uy";
        if (dofs >= 4) held += " p";
        if (dofs == 7) held += " Ux Uy Uz";
        if (!held.empty()) s << "fix node No " << i + 1 << " dofs" << held << ";\n";
    }
    return s.str();
}

std::string pressOnTop(int nodes) {
    const char* top = nodes == 8 ? "1, 2, 3, 4" : nodes == 20 ? "1, 2, 3, 4, 9, 10, 11, 12" : "1, 2, 3, 4, 9, 10, 11, 12, 26";
    return std::string("add load No 1 to element No 1 type surface at nodes (") + top + ") with magnitude -1*kPa;\n";
}

const char* const porous =
    "porosity = 0.4 alpha = 1 rho_s = 2650*kg/m^3 rho_f = 1000*kg/m^3 k_x = 1e-9*m^3*s/kg k_y = 1e-9*m^3*s/kg "
    "k_z = 1e-9*m^3*s/kg K_s = 36*GPa K_f = 2.2*GPa";

// A bar along x, node 1 held, node 2 free along x: k = E A / L = 1e4 N/m
// (E = 1 MPa, A = 0.01 m^2, L = 1 m), its mass rho A L = 20 kg lumped half
// at each node (rho 2000 kg/m^3).
std::string bar(double rho) {
    std::ostringstream s;
    s << "model name \"e\";\n"
         "add material No 1 type uniaxial_elastic elastic_modulus = 1*MPa viscoelastic_modulus = 0*Pa*s;\n"
         "add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;\nadd node No 2 at (1*m, 0*m, 0*m) with 3 dofs;\n"
         "add element No 1 type truss with nodes (1, 2) use material No 1 cross_section = 0.01*m^2 mass_density = "
      << rho << "*kg/m^3;\nfix node No 2 dofs uy uz;\n";
    return s.str();
}
constexpr double barStiffness = 1e4;

// One load statement's case: the script, the stage whose file it reads, and
// the input energy by hand at the last column (a negative value: none, the
// rows' balance alone is checked).
struct Case {
    std::string name;
    std::string script;
    std::vector<InputFile> files;
    std::string model = "e", stage = "s";
    double input = -1.0;
    double tolerance = 1e-5;  // relative
};

std::vector<Case> staticCases() {
    std::vector<Case> cases;
    const std::string oneStep = std::string(staticSteps) + "define load factor increment 1;\nsimulate 1 steps using static algorithm;\nbye;\n";
    struct Brick {
        const char* type;
        int nodes, dofs;
        std::string extra;
    };
    const Brick bricks[] = {{"8NodeBrick", 8, 3, ""},         {"20NodeBrick", 20, 3, ""},
                            {"27NodeBrick", 27, 3, ""},       {"8NodeBrick_up", 8, 4, porous},
                            {"20NodeBrick_up", 20, 4, porous}, {"8NodeBrick_upU", 8, 7, porous}};
    for (const Brick& b : bricks)
        cases.push_back({std::string("surface ") + b.type,
                         cube(b.type, b.nodes, b.dofs, 0.25, 0.0, b.extra) + pressOnTop(b.nodes) + oneStep, {}, "e", "s",
                         0.5});
    const double W = 2000.0 * g;
    cases.push_back({"self_weight of an element",
                     cube("8NodeBrick", 8, 3, 0.0, 2000.0, "") +
                         "add acceleration field No 1 ax = 0*g ay = 0*g az = -1*g;\n"
                         "add load No 1 to element No 1 type self_weight use acceleration field No 1;\n" +
                         oneStep,
                     {}, "e", "s", W * W / (8.0 * 1e6)});
    // The column's hand value: (rho g)^2 A / E_oed (H^3 / 6 - 10 h^3 / 24).
    const double rhog = 1800.0 * g, Eoed = 60e6 * 0.7 / (1.3 * 0.4);
    cases.push_back({"self_weight of all elements", readSource("examples/self_weight_column.zuv"), {}, "column",
                     "gravity", rhog * rhog / Eoed * (1000.0 / 6.0 - 10.0 / 24.0), 1e-5});
    // The cantilever: 2 m of A = 0.01 m^2, I = 2e-5 m^4 (bending about its
    // y axis under a weight along global x), rho = 7850 kg/m^3.
    const double w = 7850.0 * 0.01 * g, L = 2.0, EI = 200e9 * 2e-5;
    cases.push_back(
        {"self_weight of a beam",
         "model name \"e\";\nnew loading stage \"s\";\n"
         "add node No 1 at (0*m, 0*m, 0*m) with 6 dofs;\nadd node No 2 at (0*m, 0*m, 2*m) with 6 dofs;\n"
         "add element No 1 type beam_elastic with nodes (1, 2) cross_section = 0.01*m^2 elastic_modulus = 200*GPa "
         "shear_modulus = 80*GPa torsion_Jx = 3e-5*m^4 bending_Iy = 2e-5*m^4 bending_Iz = 8e-5*m^4 mass_density = "
         "7850*kg/m^3 xz_plane_vector = (1, 0, 0) joint_1_offset = (0*m, 0*m, 0*m) joint_2_offset = (0*m, 0*m, 0*m);\n"
         "fix node No 1 dofs all;\n"
         "add acceleration field No 1 ax = -1*g ay = 0*g az = 0*g;\n"
         "add load No 1 to element No 1 type self_weight use acceleration field No 1;\n" +
             oneStep,
         {}, "e", "s", 7.0 * w * w * std::pow(L, 5) / (288.0 * EI)});
    // Shells of 2500 kg/m^3, 0.1 m thick, E = 1e15 Pa (so stiff that they
    // store nothing), on vertical trusses of k = 2e7 N/m at their corners.
    struct Shell {
        const char* type;
        int corners;
    };
    for (const Shell& sh : {Shell{"4NodeShell_ANDES", 4}, Shell{"3NodeShell_ANDES", 3}}) {
        std::ostringstream s;
        const double xy[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        const double tri[3][2] = {{0, 0}, {1, 0}, {0.5, std::sqrt(0.75)}};
        s << "model name \"e\";\nnew loading stage \"s\";\n"
             "add material No 1 type linear_elastic_isotropic_3d mass_density = 2500*kg/m^3 elastic_modulus = "
             "1e15*Pa poisson_ratio = 0.2;\n"
             "add material No 2 type uniaxial_elastic elastic_modulus = 200*GPa viscoelastic_modulus = 0*Pa*s;\n";
        for (int i = 0; i < sh.corners; ++i) {
            const double* p = sh.corners == 4 ? xy[i] : tri[i];
            s << "add node No " << i + 1 << " at (" << exact(p[0]) << "*m, " << exact(p[1]) << "*m, 1*m) with 6 dofs;\n"
              << "add node No " << i + 11 << " at (" << exact(p[0]) << "*m, " << exact(p[1]) << "*m, 0*m) with 3 dofs;\n"
              << "fix node No " << i + 11 << " dofs all;\nfix node No " << i + 1 << " dofs ux uy rx ry rz;\n"
              << "add element No " << i + 11 << " type truss with nodes (" << i + 11 << ", " << i + 1
              << ") use material No 2 cross_section = 1e-4*m^2 mass_density = 0*kg/m^3;\n";
        }
        s << "add element No 1 type " << sh.type << " with nodes (1, 2, 3" << (sh.corners == 4 ? ", 4" : "")
          << ") use material No 1 thickness = 0.1*m;\n"
             "add acceleration field No 1 ax = 0*g ay = 0*g az = -1*g;\n"
             "add load No 1 to element No 1 type self_weight use acceleration field No 1;\n"
          << oneStep;
        const double area = sh.corners == 4 ? 1.0 : std::sqrt(0.75) / 2.0, weight = 2500.0 * 0.1 * area * g;
        cases.push_back({std::string("self_weight of a ") + sh.type, s.str(), {}, "e", "s",
                         weight * weight / (2.0 * sh.corners * 2e7), 1e-4});
    }
    // A node's weight along the bar: 1000 kg under -1 g along x.
    const double F = 1000.0 * g;
    cases.push_back({"self_weight of a node",
                     bar(0.0) + "new loading stage \"s\";\nfix node No 1 dofs all;\n"
                                "add mass to node No 2 mx = 1000*kg my = 1000*kg mz = 1000*kg;\n"
                                "add acceleration field No 1 ax = -1*g ay = 0*g az = 0*g;\n"
                                "add load No 1 to node No 2 type self_weight use acceleration field No 1;\n" +
                         oneStep,
                     {}, "e", "s", F * F / (2.0 * barStiffness)});
    cases.push_back({"linear nodal load",
                     bar(0.0) + "new loading stage \"s\";\nfix node No 1 dofs all;\n"
                                "add load No 1 to node No 2 type linear Fx = 100*N;\n" + oneStep,
                     {}, "e", "s", 100.0 * 100.0 / (2.0 * barStiffness)});
    // Up and down and up again: 0, 1, 0.5, 1.5 times 100 N in three steps.
    const std::string threeSteps = std::string(staticSteps) +
                                   "define load factor increment 1;\nsimulate 3 steps using static algorithm;\nbye;\n";
    cases.push_back({"path_series nodal load",
                     bar(0.0) + "new loading stage \"s\";\nfix node No 1 dofs all;\n"
                                "add load No 1 to node No 2 type path_series Fx = 100*N time_step = 1*s series_file = "
                                "\"f.txt\";\n" + threeSteps,
                     {{"f.txt", "0\n1\n0.5\n1.5\n"}}, "e", "s", 150.0 * 150.0 / (2.0 * barStiffness)});
    cases.push_back({"path_time_series nodal load",
                     bar(0.0) + "new loading stage \"s\";\nfix node No 1 dofs all;\n"
                                "add load No 1 to node No 2 type path_time_series Fx = 100*N series_file = \"f.txt\";\n" +
                         threeSteps,
                     {{"f.txt", "0 0\n1 1\n2 0.5\n3 1.5\n"}}, "e", "s", 150.0 * 150.0 / (2.0 * barStiffness)});
    // The support of node 2 replaced by the load of its reaction: nothing
    // moves; the 100 N removed after it, the reaction alone pulls node 2 back
    // by 100 N / k, putting in (100 N)^2 / (2 k).
    for (const char* target : {"node No 2", "all nodes"}) {
        const std::string script =
            bar(0.0) + "new loading stage \"a\";\nfix node No 1 dofs all;\nfix node No 2 dofs ux;\n"
                       "add load No 1 to node No 2 type linear Fx = 100*N;\noutput support reactions;\n" +
            oneStep.substr(0, oneStep.size() - 5) +
            "new loading stage \"b\";\nfree node No 2 dofs ux;\nadd load No 2 to " + target +
            " type from_reactions;\n" + oneStep.substr(0, oneStep.size() - 5) +
            "new loading stage \"c\";\nremove load No 1;\n" + oneStep;
        cases.push_back({std::string("from_reactions to ") + target, script, {}, "e", "c",
                         100.0 * 100.0 / (2.0 * barStiffness)});
    }
    return cases;
}

// The bar shaken at its base by a constant a_g = 1 m/s^2: by the ground's
// load on its masses (uniform acceleration) or by the base node's imposed
// motion u = t^2 / 2 (imposed motion); 40 steps of 5 ms.
std::string shaken(const std::string& how) {
    return bar(2000.0) + "new loading stage \"s\";\n" + how +
           "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-10 maximum_iterations = 20;\n"
           "define algorithm Newton;\ndefine solver UMFPack;\n"
           "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
           "simulate 40 steps using transient algorithm time_step = 0.005*s;\nbye;\n";
}

std::vector<InputFile> baseRecords() {
    std::ostringstream ones, u, v;
    for (int i = 0; i <= 100; ++i) {
        const double t = 0.005 * i;
        ones << "1\n";
        u << exact(t * t / 2.0) << "\n";
        v << exact(t) << "\n";
    }
    return {{"a.txt", ones.str()}, {"u.txt", u.str()}, {"v.txt", v.str()}};
}

std::vector<Case> transientCases() {
    const double m = 10.0, k = barStiffness, dt = 0.005, w0 = std::sqrt(k / m);
    const double w = 2.0 / dt * std::atan(w0 * dt / 2.0), t = 40 * dt;
    const double byGround = (m * 1.0) * (m * 1.0) / k * (1.0 - std::cos(w * t));
    const std::string uniform = "add uniform acceleration No 1 to all nodes dof ux time_step = 0.005*s scale_factor = "
                                "1*m/s^2 initial_velocity = 0*m/s acceleration_file = \"a.txt\";\n";
    const std::string imposed = " to node No 1 dof ux time_step = 0.005*s displacement_scale_unit = 1*m "
                                "displacement_file = \"u.txt\" velocity_scale_unit = 1*m/s velocity_file = \"v.txt\" "
                                "acceleration_scale_unit = 1*m/s^2 acceleration_file = \"a.txt\";\n";
    std::vector<Case> cases = {
        {"uniform acceleration", shaken("fix node No 1 dofs all;\n" + uniform), baseRecords(), "e", "s", byGround},
        {"load type uniform acceleration",
         shaken("fix node No 1 dofs all;\nadd load No 1 type uniform acceleration to all nodes dof ux time_step = "
                "0.005*s scale_factor = 1*m/s^2 initial_velocity = 0*m/s acceleration_file = \"a.txt\";\n"),
         baseRecords(), "e", "s", byGround},
        {"imposed motion", shaken("fix node No 1 dofs uy uz;\nadd imposed motion No 1" + imposed), baseRecords()},
        {"load type imposed motion", shaken("fix node No 1 dofs uy uz;\nadd load No 1 type imposed motion" + imposed),
         baseRecords()},
    };
    // The DRM examples, with their input files.
    auto example = [](const std::string& name) { return readSource("examples/" + name); };
    const std::string column = example("drm_input.zuv");
    cases.push_back({"domain reduction method loading", column, {}, "drm_column", "shaking"});
    std::string asLoad = column;
    const std::string statement = "add domain reduction method loading No 1 hdf5_file";
    asLoad.replace(asLoad.find(statement), statement.size(), "add load No 1 type domain reduction method hdf5_file");
    cases.push_back({"load type domain reduction method", asLoad, {}, "drm_column", "shaking"});
    cases.push_back({"load type domain reduction method from wave field", example("drm_wave_field.zuv"), {},
                     "drm_wave_column", "shaking"});
    return cases;
}

// The script with the files of examples/ it names ("examples/NAME", in
// quotes or a line of its own in a list file) taken into the run's folder,
// under their names with '/' made '_'; the text files taken the same way.
std::string inFolder(std::string script, std::vector<InputFile>& files) {
    const std::string mark = "examples/";
    for (std::size_t at = script.find(mark); at != std::string::npos; at = script.find(mark, at)) {
        const bool quoted = at > 0 && script[at - 1] == '"';
        const bool listed = at == 0 || script[at - 1] == '\n';
        if (!quoted && !listed) {
            at += mark.size();
            continue;
        }
        const std::size_t end = script.find_first_of(quoted ? "\"" : "\n \r", at);
        const std::string path = script.substr(at, end - at);
        std::string flat = path.substr(mark.size());
        for (char& c : flat)
            if (c == '/') c = '_';
        bool taken = false;
        for (const InputFile& f : files) taken = taken || f.first == flat;
        if (!taken) {
            std::string text = readSource(path);
            if (text.find('\0') == std::string::npos) text = inFolder(text, files);
            files.push_back({flat, text});
        }
        script.replace(at, path.size(), flat);
    }
    return script;
}

void checkCase(const Case& c) {
    SCOPED_TRACE(c.name);
    std::vector<InputFile> files = c.files;
    const std::string script = inFolder(c.script, files);
    std::string folder = "input_energy_" + c.name;
    for (char& ch : folder)
        if (ch == ' ') ch = '_';
    const VeskRun run = runVesk(folder, script, files);
    ASSERT_EQ(run.status, 0) << run.output;
    const StageResults r(run.resultFile(c.model, c.stage));
    ASSERT_TRUE(r.ok()) << run.output;
    const std::vector<double> in = inputEnergy(r), rows = elementEnergy(r);
    ASSERT_GE(in.size(), 2u);
    double largest = 0.0;
    for (double x : in) largest = std::max(largest, std::fabs(x));
    EXPECT_GT(largest, 0.0) << "the loads put in nothing";
    if (c.input >= 0.0) {
        EXPECT_NEAR(in.back(), c.input, c.tolerance * c.input) << "by hand";
    }
    for (std::size_t col = 0; col < in.size(); ++col)
        EXPECT_NEAR(in[col], rows[col], 2e-5 * largest + 1e-9) << "the elements' rows at column " << col;
}

// The load statements of the grammar: the quoted words of each rule's first
// line that gives loads, without "number".
std::set<std::string> loadStatements() {
    std::istringstream grammar(readSource("src/language/grammar/zuvparser.yy"));
    std::set<std::string> found;
    const std::string starts[] = {"| \"add\" \"load\"", "| \"add\" \"imposed motion\"", "| \"add\" \"uniform acceleration\"",
                                  "| \"add\" \"domain reduction method\"", "| \"add\" \"solid\" \"fluid\" \"interface\" \"load\""};
    for (std::string line; std::getline(grammar, line);) {
        const std::size_t bar = line.find_first_not_of(' ');
        if (bar == std::string::npos) continue;
        const std::string rule = line.substr(bar);
        bool gives = false;
        for (const std::string& s : starts) gives = gives || rule.rfind(s, 0) == 0;
        if (!gives) continue;
        std::string key;
        for (std::size_t q = rule.find('"'); q != std::string::npos; q = rule.find('"', q)) {
            const std::size_t end = rule.find('"', q + 1);
            const std::string word = rule.substr(q + 1, end - q - 1);
            if (word != "number") key += (key.empty() ? "" : " ") + word;
            q = end + 1;
        }
        found.insert(key);
    }
    return found;
}

}  // namespace

// Each load statement is tested below, or named here with the reason it is
// not: a new statement fails the test until it is one or the other.
TEST(InputEnergy, EveryLoadStatementOfTheLanguageIsCounted) {
    const std::map<std::string, std::string> covered = {
        {"add load to element type self_weight use", "self_weight of an element, of a beam, of the shells"},
        {"add load to all elements type self_weight use acceleration field", "self_weight of all elements"},
        {"add load to node type self_weight use", "self_weight of a node"},
        {"add load to element type surface at nodes", "surface of every brick"},
        {"add load to node type linear", "linear nodal load"},
        {"add load to node type path_series", "path_series nodal load"},
        {"add load to node type path_time_series", "path_time_series nodal load"},
        {"add load to node type from_reactions", "from_reactions to node No 2"},
        {"add load to all nodes type from_reactions", "from_reactions to all nodes"},
        {"add uniform acceleration to all nodes dof time_step", "uniform acceleration"},
        {"add load type uniform acceleration to all nodes dof", "load type uniform acceleration"},
        {"add imposed motion to node dof", "imposed motion"},
        {"add load type imposed motion to node dof", "load type imposed motion"},
        {"add domain reduction method loading hdf5_file", "domain reduction method loading"},
        {"add load type domain reduction method hdf5_file", "load type domain reduction method"},
        {"add load type domain reduction method from wave field", "load type domain reduction method from wave field"},
        // Its forces are nodal loads of the DRM pattern, as those of the
        // motion file: the inverse motion's replay
        // (InputEnergy.DRMForcesOfAnInverseMotion).
        {"add load type domain reduction method force hdf5_file", "DRM forces"},
        // The water's faces: the fluid brick writes no energies, so no row
        // balances the work of its loads (nor the water's kinetic energy
        // that a solid-fluid interface takes from the structure).
        {"add load to element type fluid surface deforming motion", "-"},
        {"add solid fluid interface load to element with nodes", "-"},
        // Stochastic models: the mean work at nodes of polynomial-chaos
        // terms (InputEnergy.AtStochasticNodesItIsTheMeanWork).
        {"add load to node type stochastic path_series", "stochastic path_series"},
        {"add load type imposed random motion to node dof", "imposed random motion"},
    };
    for (const std::string& statement : loadStatements())
        EXPECT_EQ(covered.count(statement), 1u) << "the load statement \"" << statement
                                                << "\" has no case of the input energy";
}

TEST(InputEnergy, TheStaticWorkOfEveryLoadIsWhatTheModelStores) {
    for (const Case& c : staticCases()) checkCase(c);
}

TEST(InputEnergy, GroundMotionsAndDRMForcesPutInWhatTheModelHolds) {
    for (const Case& c : transientCases()) checkCase(c);
}

// The replay stage of examples/inverse_motion.zuv: the forces the search
// found, given back through the DRM force pattern from the state the search
// left, put in what the column takes up over the stage.
TEST(InputEnergy, DRMForcesOfAnInverseMotion) {
    std::vector<InputFile> files;
    const std::string script = inFolder(readSource("examples/inverse_motion.zuv"), files);
    const VeskRun run = runVesk("input_energy_inverse_motion", script, files);
    ASSERT_EQ(run.status, 0) << run.output;
    const StageResults r(run.resultFile("inverse_column", "replay"));
    ASSERT_TRUE(r.ok());
    const std::vector<double> in = inputEnergy(r), rows = elementEnergy(r);
    double largest = 0.0;
    for (std::size_t col = 0; col < in.size(); ++col) largest = std::max(largest, std::fabs(in[col] - in[0]));
    ASSERT_GT(largest, 0.0);
    for (std::size_t col = 0; col < in.size(); ++col)
        EXPECT_NEAR(in[col] - in[0], rows[col] - rows[0], 2e-4 * largest) << "column " << col;
}


// The rows balance the input in every kind of run, with the loads of the
// elements: stages that go on from one another (a static gravity stage, then
// shaking by a uniform acceleration with damping, or a vertical motion
// imposed at the base whose support held the weight), an elastic load case
// after another, and a run continued from a restart file. By hand: the cube
// under its weight W and 1 kPa more on its top carries (W / 2 + p A) on its
// top nodes, u = (W / 2 + p A) L / (E A), and the work to it is (W / 2 + p
// A)^2 L / (2 E A) whatever the order of the loads.
TEST(InputEnergy, TheRowsBalanceItInEveryKindOfRun) {
    const double W = 2000.0 * g, p = 1000.0;
    const std::string gravity =
        "add acceleration field No 1 ax = 0*g ay = 0*g az = -1*g;\n"
        "add load No 1 to element No 1 type self_weight use acceleration field No 1;\n" +
        std::string(staticSteps) + "define load factor increment 0.5;\nsimulate 2 steps using static algorithm;\n";
    const std::string press = "new loading stage \"p\";\nadd load No 2 to element No 1 type surface at nodes (1, 2, 3, 4) "
                              "with magnitude -1*kPa;\n" +
                              std::string(staticSteps) + "define load factor increment 1;\nsimulate 1 steps using static algorithm;\n";
    auto balanced = [](const StageResults& r, double hand) {
        const std::vector<double> in = inputEnergy(r), rows = elementEnergy(r);
        double largest = 0.0;
        for (double x : in) largest = std::max(largest, std::fabs(x));
        for (std::size_t col = 0; col < in.size(); ++col)
            EXPECT_NEAR(in[col], rows[col], 2e-5 * largest + 1e-9) << "column " << col;
        if (hand >= 0.0) {
            EXPECT_NEAR(in.back(), hand, 1e-5 * hand);
        }
    };
    std::string model = cube("8NodeBrick", 8, 3, 0.0, 2000.0, "");
    model = model.substr(0, model.find("new loading stage")) + "new loading stage \"g\";\n" +
            model.substr(model.find("new loading stage") + std::string("new loading stage \"s\";\n").size());
    const double both = (W / 2.0 + p) * (W / 2.0 + p) / (2.0 * 1e6);
    {
        SCOPED_TRACE("a static stage after a static stage");
        const VeskRun run = runVesk("input_energy_stages", model + gravity + press + "bye;\n");
        ASSERT_EQ(run.status, 0) << run.output;
        const StageResults a(run.resultFile("e", "g")), b(run.resultFile("e", "p"));
        ASSERT_TRUE(a.ok() && b.ok());
        balanced(a, W * W / (8.0 * 1e6));
        balanced(b, both);
    }
    {
        SCOPED_TRACE("a run continued from a restart file");
        const VeskRun saving = runVesk("input_energy_restart_saving", model + gravity + "save model;\nbye;\n");
        ASSERT_EQ(saving.status, 0) << saving.output;
        const InputFile saved = restartFileOf(saving);
        ASSERT_FALSE(saved.first.empty());
        const VeskRun continued =
            runVesk("input_energy_restart_continued", "restart model using file \"" + saved.first + "\";\n" + press + "bye;\n",
                    {saved});
        ASSERT_EQ(continued.status, 0) << continued.output;
        const StageResults b(continued.resultFile("e", "p"));
        ASSERT_TRUE(b.ok());
        balanced(b, both);
    }
    {
        SCOPED_TRACE("an elastic load case after another");
        std::string cases = model;
        cases.erase(cases.find("new loading stage"), std::string("new loading stage \"g\";\n").size());
        cases += "new elastic loading case \"half\";\n" + gravity;
        std::string full = gravity;
        full.replace(full.find("az = -1*g"), 9, "az = -2*g");
        full.replace(full.find("acceleration field No 1 ax"), 26, "acceleration field No 3 ax");
        full.replace(full.find("use acceleration field No 1"), 27, "use acceleration field No 3");
        cases += "new elastic loading case \"double\";\n" + full + "bye;\n";
        const VeskRun run = runVesk("input_energy_load_cases", cases);
        ASSERT_EQ(run.status, 0) << run.output;
        const StageResults b(run.resultFile("e", "double"));
        ASSERT_TRUE(b.ok());
        balanced(b, 4.0 * W * W / (8.0 * 1e6));
    }
    // A column of three bricks, held at its base, rollers on its sides,
    // under its weight, then shaken 60 steps of 10 ms with Rayleigh damping
    // (a0 0.3/s, a1 0.001 s), or driven vertically at its base.
    std::ostringstream column;
    column << "model name \"c\";\n";
    for (int k = 0; k <= 3; ++k)
        for (int j = 0; j < 4; ++j)
            column << "add node No " << 1 + j + 4 * k << " at (" << j % 2 << "*m, " << j / 2 << "*m, " << k
                   << "*m) with 3 dofs;\n";
    column << "add material No 1 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 elastic_modulus = 50*MPa "
              "poisson_ratio = 0.3;\n";
    for (int k = 0; k < 3; ++k) {
        const int n = 4 * k;
        column << "add element No " << k + 1 << " type 8NodeBrick with nodes (" << n + 8 << ", " << n + 7 << ", "
               << n + 5 << ", " << n + 6 << ", " << n + 4 << ", " << n + 3 << ", " << n + 1 << ", " << n + 2
               << ") use material No 1;\n";
    }
    for (int n = 1; n <= 16; ++n) column << "fix node No " << n << " dofs " << (n <= 4 ? "ux uy uz" : "uy") << ";\n";
    column << "new loading stage \"g\";\nadd acceleration field No 1 ax = 0*g ay = 0*g az = -1*g;\n"
              "add load No 1 to all elements type self_weight use acceleration field No 1;\n"
           << staticSteps << "define load factor increment 0.5;\nsimulate 2 steps using static algorithm;\n"
           << "new loading stage \"s\";\n";
    // The base's acceleration sin(4 pi t), its velocity and displacement
    // integrated by the trapezoidal rule, as the scheme relates them.
    std::ostringstream record, u, v;
    double a0 = 0.0, v0 = 0.0, u0 = 0.0;
    for (int i = 0; i <= 100; ++i) {
        const double a = std::sin(4.0 * std::acos(-1.0) * 0.01 * i);
        if (i > 0) {
            const double v1 = v0 + 0.005 * (a0 + a);
            u0 += 0.005 * (v0 + v1);
            v0 = v1;
        }
        a0 = a;
        record << exact(a) << "\n";
        u << exact(u0) << "\n";
        v << exact(v0) << "\n";
    }
    const std::vector<InputFile> files = {{"a.txt", record.str()}, {"u.txt", u.str()}, {"v.txt", v.str()}};
    const std::string run60 = "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-8 maximum_iterations = 20;\n"
                              "define algorithm Newton;\ndefine solver UMFPack;\n"
                              "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
                              "simulate 60 steps using transient algorithm time_step = 0.01*s;\nbye;\n";
    std::string damping = "add damping No 1 type Rayleigh with a0 = 0.3/s a1 = 0.001*s stiffness_to_use = Initial_Stiffness;\n";
    for (int e = 1; e <= 3; ++e) damping += "add damping No 1 to element No " + std::to_string(e) + ";\n";
    std::string vertical;
    for (int n = 1; n <= 4; ++n)
        vertical += "free node No " + std::to_string(n) + " dofs uz;\nadd imposed motion No " + std::to_string(n + 1) +
                    " to node No " + std::to_string(n) +
                    " dof uz time_step = 0.01*s displacement_scale_unit = 1*m displacement_file = \"u.txt\" "
                    "velocity_scale_unit = 1*m/s velocity_file = \"v.txt\" acceleration_scale_unit = 1*m/s^2 "
                    "acceleration_file = \"a.txt\";\n";
    const struct {
        const char* name;
        std::string stage;
    } shakings[] = {
        {"shaken by a uniform acceleration after gravity",
         damping + "add uniform acceleration No 2 to all nodes dof ux time_step = 0.01*s scale_factor = 1*m/s^2 "
                   "initial_velocity = 0*m/s acceleration_file = \"a.txt\";\n"},
        {"driven vertically at its base after gravity", vertical},
    };
    for (const auto& s : shakings) {
        SCOPED_TRACE(s.name);
        const VeskRun run = runVesk(std::string("input_energy_") + (s.stage == vertical ? "driven" : "shaken"),
                                    column.str() + s.stage + run60, files);
        ASSERT_EQ(run.status, 0) << run.output;
        const StageResults a(run.resultFile("c", "g")), b(run.resultFile("c", "s"));
        ASSERT_TRUE(a.ok() && b.ok());
        balanced(a, -1.0);
        balanced(b, -1.0);
        // The shaking put work in and took some out (not a stage at rest).
        const std::vector<double> in = inputEnergy(b);
        double most = 0.0;
        for (double x : in) most = std::max(most, std::fabs(x - in.front()));
        EXPECT_GT(most, 1.0);
    }
}

// CamClay (M 1, lambda 0.2, kappa 0.04, e0 1.2, nu 0.3) in a 1 m brick on
// rollers, normally consolidated at 200 kPa and pressed isotropically to
// 400 kPa (50 kN on each node of its three free faces, from 200 kPa at the
// stage's start, which holds its initial stress) in 1 and in 10 steps. Its
// strain energy depends on its state alone: the energy its elasticity
// (K = (1 + e) p / kappa, e = e0 - kappa ln p) stores from 200 to 400 kPa,
// kappa int dp / (1 + e0 - kappa ln p) = 4716.23 J/m^3, at any number of
// steps; its rows add up to the work of the loads, the input energy, which
// is the trapezoid of the face loads over each step's displacement of the
// faces by hand (before, -12.4 % in one step, and a strain energy of
// 4899 J/m^3).
TEST(InputEnergy, CamClaysRowsAreTheWorkOfItsStepsAndItsStrainEnergyThatOfItsState) {
    const double kappa = 0.04, e0 = 1.2;
    const int n = 2000;
    double stored = 0.0;
    for (int i = 0; i <= n; ++i) {
        const double p = 200e3 + 200e3 * i / n;
        stored += (i == 0 || i == n ? 1.0 : i % 2 == 1 ? 4.0 : 2.0) / (1.0 + e0 - kappa * std::log(p));
    }
    stored *= kappa * (200e3 / n) / 3.0;
    EXPECT_NEAR(stored, 4716.23, 0.01);
    for (int steps : {1, 10}) {
        SCOPED_TRACE(std::to_string(steps) + " steps");
        std::ostringstream factors;
        factors << "1\n";
        for (int i = 1; i <= steps; ++i) factors << exact(1.0 + static_cast<double>(i) / steps) << "\n";
        std::string s = "model name \"c\";\n";
        const double at[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
        for (int i = 0; i < 8; ++i)
            s += "add node No " + std::to_string(i + 1) + " at (" + exact(at[i][0]) + "*m, " + exact(at[i][1]) + "*m, " +
                 exact(at[i][2]) + "*m) with 3 dofs;\n";
        s += "add material No 1 type CamClay mass_density = 0*kg/m^3 M = 1.0 lambda = 0.2 kappa = 0.04 e0 = 1.2 "
             "p0 = 200*kPa poisson_ratio = 0.3 initial_confining_stress = 200*kPa;\n"
             "add element No 1 type 8NodeBrick with nodes (7, 8, 5, 6, 3, 4, 1, 2) use material No 1;\n"
             "fix node No 1 dofs ux uy uz;\nfix node No 2 dofs uy uz;\nfix node No 3 dofs uz;\nfix node No 4 dofs ux uz;\n"
             "fix node No 5 dofs ux uy;\nfix node No 6 dofs uy;\nfix node No 8 dofs ux;\n"
             "define NDMaterial constitutive integration algorithm Backward_Euler yield_function_relative_tolerance = "
             "1e-10 stress_relative_tolerance = 1e-10 maximum_iterations = 100;\n"
             "new loading stage \"press\";\n";
        int k = 1;
        const struct {
            const char* dof;
            int nodes[4];
        } faces[] = {{"Fx", {2, 3, 6, 7}}, {"Fy", {3, 4, 7, 8}}, {"Fz", {5, 6, 7, 8}}};
        for (const auto& f : faces)
            for (int node : f.nodes)
                s += "add load No " + std::to_string(k++) + " to node No " + std::to_string(node) + " type path_series " +
                     f.dof + " = -50*kN time_step = 1*s series_file = \"p.txt\";\n";
        s += "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-6 maximum_iterations = 50;\n"
             "define algorithm NewtonBisectionLineSearch;\ndefine solver UMFPack;\ndefine load factor increment 1;\n"
             "simulate " + std::to_string(steps) + " steps using static algorithm;\nbye;\n";
        const VeskRun run = runVesk("input_energy_camclay_" + std::to_string(steps), s, {{"p.txt", factors.str()}});
        ASSERT_EQ(run.status, 0) << run.output;
        const StageResults r(run.resultFile("c", "press"));
        ASSERT_TRUE(r.ok());
        ASSERT_EQ(r.steps(), steps + 1);
        // The work by hand: 12 nodes of 50 kN times the load factor, each
        // moving by the face's displacement (node 7's, on all three).
        double work = 0.0;
        for (int i = 0; i < steps; ++i) {
            const double f0 = 1.0 + static_cast<double>(i) / steps, f1 = 1.0 + static_cast<double>(i + 1) / steps;
            const double du = r.displacement(7, 2, i + 1) - r.displacement(7, 2, i);
            work += 12.0 * 50e3 * 0.5 * (f0 + f1) * -du;
        }
        const std::vector<double> in = inputEnergy(r), rows = elementEnergy(r);
        EXPECT_NEAR(in.back(), work, 2e-5 * work);
        EXPECT_NEAR(rows.back(), in.back(), 2e-5 * work);
        const std::vector<float> gp = r.file.floats("Energy/Energy_Density_GP");
        const std::size_t columns = static_cast<std::size_t>(r.steps());
        EXPECT_NEAR(gp[3 * columns + columns - 1], stored, 2e-5 * stored) << "the strain energy of the state";
    }
}

// The stochastic shear beam (examples/stochastic_shear_beam.zuv: k = E A / L
// of a lognormal E of mean 1 MPa and standard deviation 0.3 MPa, A = 0.5 m^2,
// L = 2 m) writes the mean of the work at its nodes of polynomial-chaos terms:
//   - pushed by 10 kN in one static step: E[u] = F L / A E[1/E] with
//     E[1/E] = (1 + 0.3^2) / 1 MPa, so 0.0436 m, and E[W] = 1/2 F E[u] = 218 J;
//   - the tip moved by an imposed random motion of 1 mm (its mean term
//     alone), slowly and without mass: the beam stores 1/2 E[k] u^2 =
//     1/2 x 2.5e5 N/m x (1 mm)^2 = 0.125 J at every mean stiffness, which the
//     motion's penalty spring puts in (a load of 1e12 N/m x 1 mm alone would
//     count 1e12 times more);
//   - shaken by a stochastic force whose paths are the mean term's and the
//     first term's (the double product of two one-dimensional bases on one
//     variable is E[He_i He_j] = i! for i = j: 1 for both), so the node's
//     loads are F_0 = 1 kN sin(0.3 n) and F_1 = 0.3 kN cos(0.3 n) at step n:
//     the work is the trapezoid sum of F_0 du_0 + F_1 du_1 over the steps.
TEST(InputEnergy, AtStochasticNodesItIsTheMeanWork) {
    const std::string model = [] {
        return std::string(
            "model name \"sb\";\n"
            "add random variable No 1 with Lognormal distribution mean = 1 standard_deviation = 0.3;\n"
            "Hermite polynomial chaos expansion to random variable No 1 with order 4;\n"
            "add random field No 1 with Hermite polynomial chaos dimension 1 order 4;\n"
            "add triple product No 1 with Hermite polynomial chaos from random field (1, 1, 1);\n"
            "add random field No 2 with Hermite polynomial chaos dimension 1 order 1;\n"
            "add double product No 1 with Hermite polynomial chaos from random field (1, 2);\n"
            "add material No 1 type stochastic_uniaxial_elastic uncertain_elastic_modulus = random variable No 1 "
            "elastic_modulus_scale_factor = 1*MPa;\n"
            "add node No 1 at (0*m, 0*m, 0*m) with 3 dofs polynomial_chaos_terms = 5;\n"
            "add node No 2 at (0*m, 0*m, 2*m) with 3 dofs polynomial_chaos_terms = 5;\n"
            "fix node No 1 stochastic dofs all;\nfix node No 2 stochastic dofs uy uz;\n");
    }();
    const std::string beam = "add element No 1 type stochastic_shear_beam with nodes (1, 2) use material No 1 triple "
                             "product No 1 cross_section = 0.5*m^2 mass_density = ";
    const std::string transient = "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\n"
                                  "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n";
    // The node's rows: node 2 is row 1.
    auto tipEnergy = [](const StageResults& r) {
        const std::vector<float> e = r.file.floats("Energy/Nodal_Input_Energy");
        const std::size_t n = static_cast<std::size_t>(r.steps());
        return std::vector<double>(e.begin() + static_cast<long>(n), e.begin() + static_cast<long>(2 * n));
    };
    {
        SCOPED_TRACE("push");
        const VeskRun run = runVesk(
            "input_energy_stochastic_push",
            model + beam + "0*kg/m^3;\nnew loading stage \"s\";\nadd load No 1 to node No 2 type linear Fx = 10*kN;\n"
                "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\ndefine load factor increment 1;\n"
                "simulate 1 steps using static algorithm;\nbye;\n");
        ASSERT_EQ(run.status, 0) << run.output;
        const StageResults r(run.resultFile("sb", "s"));
        ASSERT_TRUE(r.ok());
        // The expansion of order 4 holds E[1/E] to about 1e-5.
        EXPECT_NEAR(r.displacement(2, 0), 0.0436, 0.0436 * 1e-4);
        EXPECT_NEAR(tipEnergy(r).back(), 218.0, 218.0 * 1e-4);
        EXPECT_EQ(r.file.floats("Energy/Nodal_Input_Energy").front(), 0.0f) << "the held node does no work";
    }
    {
        SCOPED_TRACE("imposed random motion");
        std::ostringstream ramp, zero;
        for (int i = 0; i <= 25; ++i) {
            ramp << (i == 0 ? "" : " ") << std::min(i / 20.0, 1.0);
            zero << (i == 0 ? "" : " ") << 0;
        }
        const std::string paths = ramp.str() + "\n" + zero.str() + "\n";
        const VeskRun run = runVesk(
            "input_energy_stochastic_motion",
            model + beam + "0*kg/m^3;\nnew loading stage \"s\";\n"
                "add load No 1 type imposed random motion to node No 2 dof ux time_step = 0.01*s displacement_scale_unit "
                "= 1*mm displacement_file = \"u.txt\" velocity_scale_unit = 1*m/s velocity_file = \"u.txt\" "
                "acceleration_scale_unit = 1*m/s^2 acceleration_file = \"u.txt\" using DOUBLE product No 1;\n" +
                transient + "simulate 20 steps using stochastic transient algorithm time_step = 0.01*s;\nbye;\n",
            {{"u.txt", paths}});
        ASSERT_EQ(run.status, 0) << run.output;
        const StageResults r(run.resultFile("sb", "s"));
        ASSERT_TRUE(r.ok());
        const std::vector<double> w = tipEnergy(r);
        ASSERT_EQ(w.size(), 21u);
        for (std::size_t n = 0; n < w.size(); ++n) {
            const double u = 1e-3 * static_cast<double>(n) / 20.0;
            EXPECT_NEAR(w[n], 0.5 * 2.5e5 * u * u, 1e-5 * 0.125) << "step " << n;
        }
    }
    {
        SCOPED_TRACE("stochastic force");
        std::ostringstream paths;
        for (int term = 0; term < 2; ++term) {
            for (int i = 0; i < 60; ++i)
                paths << (i == 0 ? "" : " ") << (term == 0 ? std::sin(0.3 * i) : 0.3 * std::cos(0.3 * i));
            paths << "\n";
        }
        const VeskRun run = runVesk(
            "input_energy_stochastic_force",
            model + beam + "2000*kg/m^3;\nnew loading stage \"s\";\n"
                "add load No 5 to node No 2 type stochastic path_series Fx = 1*kN time_step = 0.01*s series_file = "
                "\"f.txt\" using DOUBLE product No 1;\n" +
                transient + "simulate 50 steps using stochastic transient algorithm time_step = 0.01*s;\nbye;\n",
            {{"f.txt", paths.str()}});
        ASSERT_EQ(run.status, 0) << run.output;
        const StageResults r(run.resultFile("sb", "s"));
        ASSERT_TRUE(r.ok());
        const std::vector<double> w = tipEnergy(r);
        ASSERT_EQ(w.size(), 51u);
        double sum = 0.0, largest = 0.0;
        for (int n = 1; n <= 50; ++n) {
            const double f0[2] = {1e3 * std::sin(0.3 * (n - 1)), 1e3 * std::sin(0.3 * n)};
            const double f1[2] = {300.0 * std::cos(0.3 * (n - 1)), 300.0 * std::cos(0.3 * n)};
            sum += 0.5 * (f0[0] + f0[1]) * (r.displacement(2, 0, n) - r.displacement(2, 0, n - 1)) +
                   0.5 * (f1[0] + f1[1]) * (r.displacement(2, 1, n) - r.displacement(2, 1, n - 1));
            largest = std::max(largest, std::fabs(sum));
            EXPECT_NEAR(w[static_cast<std::size_t>(n)], sum, 1e-5 * largest + 1e-9) << "step " << n;
        }
        EXPECT_GT(largest, 1.0);
    }
}
