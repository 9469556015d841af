// The class walk of the elastic loading case: every material, section and
// element class of src/domain/class_tags.tab that a statement can make is
// taken through a first case that drives it nonlinear (yield, slide, gap,
// damage, liquefaction, large rotation), then a small case, and the small
// case must be the same case run alone in a fresh script: straight after the
// first case, read from a restart file saved after the first case, and after
// a transient first case.
//
// Each row of the table is a small model, driven by an imposed motion of one
// DOF (c1: to d1 in eight steps; c2: to d2 in one), with forces held in every
// case; the row names the classes it makes, which the broker must make when
// the file saved after c1 is read back. c1 is nonlinear when its reaction on
// the driven DOF after eight steps departs from eight times the first step's
// (a row that cannot be driven so says why). Each c2 ends with save model:
// the records of its elements (with their materials and sections) are
// compared by what they hold (support/RestartLayout.h: every item, values to
// round-off) with those of c2 alone, and its node displacements and
// Gauss-point outputs with those of c2 alone. A transient case leaves the
// mass an element formed in its record: c2 after a transient c1 is held to
// c2 after a transient case at rest.
//
// The walk itself: every class of the table's kinds in class_tags.tab is
// made by a row or stands in the table of exclusions with its reason, and
// every element, material and section statement of the language reference is
// given by a row or excluded; a class or statement that neither names fails
// the walk, and so does an exclusion that says no statement makes a class
// which a saved model of the restart fixtures holds (tests/restart/fixtures/
// INDEX).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "../../output/H5FileReader.h"
#include "../../validation/SmallModels.h"
#include "../../validation/VeskRun.h"
#include "../FixtureFiles.h"
#include "../support/RestartLayout.h"
#include "domain/Domain.h"
#include "restart/RestartFile.h"
#include "shell/ClassReference.h"
#include "shell/Startup.h"

namespace restart_fixtures {

void registerRestartClasses() {
    // The program's parser names every command function, and they every
    // class a script can build: holding its address links all of them into
    // this test, with their broker entries, as into the program.
    static int (*volatile parser)(int, char**) = &start_parser;
    (void)parser;
}

namespace {

namespace fs = std::filesystem;

// ------------------------------------------------------------------ running the program

using Files = std::vector<InputFile>;

// The file a stage's save model wrote in a run's folder, empty when none.
fs::path savedFile(const VeskRun& run, const std::string& stage) {
    for (const auto& entry : fs::directory_iterator(run.folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("w_" + stage + "_") && name.ends_with("_RESTART.vesk")) return entry.path();
    }
    return {};
}

fs::path resultOf(const VeskRun& run, const std::string& stage) { return run.resultFile("w", stage); }

// The reactions of a stage on one DOF (0-based) of a node, at every output
// step; empty when the file or the row is missing.
std::vector<double> reactions(const fs::path& file, int node, int dof) {
    H5FileReader h5(file.string());
    if (!h5.ok() || !h5.exists("Model/Nodes/Support_Reactions")) return {};
    const std::vector<int> nodes = h5.ints("Model/Nodes/Constrained_Nodes");
    const std::vector<int> dofs = h5.ints("Model/Nodes/Constrained_DOFs");
    const std::vector<float> values = h5.floats("Model/Nodes/Support_Reactions");
    const std::size_t columns = h5.shape("Model/Nodes/Support_Reactions").at(1);
    for (std::size_t r = 0; r < nodes.size(); ++r)
        if (nodes[r] == node && dofs[r] == dof)
            return std::vector<double>(values.begin() + static_cast<long>(r * columns),
                                       values.begin() + static_cast<long>((r + 1) * columns));
    return {};
}

// The last output step's column of a dataset of a stage (every node
// displacement, every Gauss-point output); empty when there is none.
std::vector<float> lastColumn(const fs::path& file, const char* dataset) {
    H5FileReader h5(file.string());
    if (!h5.ok() || !h5.exists(dataset)) return {};
    const std::vector<float> all = h5.floats(dataset);
    const std::size_t columns = h5.shape(dataset).at(1);
    std::vector<float> last;
    for (std::size_t r = 0; r < all.size() / columns; ++r) last.push_back(all[r * columns + columns - 1]);
    return last;
}
std::vector<float> lastDisplacements(const fs::path& file) {
    return lastColumn(file, "Model/Nodes/Generalized_Displacements");
}
std::vector<float> lastGaussOutputs(const fs::path& file) { return lastColumn(file, "Model/Elements/Gauss_Outputs"); }

// Two outputs of the same case (single precision, as the result file holds
// them) agree to 1e-6 of their largest magnitude: the same case in another
// run differs by the round-off of its solves alone.
void expectClose(const std::vector<float>& actual, const std::vector<float>& expected, const char* what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    float scale = 0.0f;
    for (float v : expected) scale = std::max(scale, std::fabs(v));
    for (std::size_t i = 0; i < actual.size(); ++i)
        if (std::fabs(actual[i] - expected[i]) > 1e-6f * scale) {
            ADD_FAILURE() << what << ": entry " << i << " is " << actual[i] << " where the case alone gives "
                          << expected[i] << " (largest " << scale << ")";
            return;
        }
}

restart_layout::Bytes bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The records of the model's elements (with their materials and sections)
// in a saved model: each element's bytes and their layout.
struct Part {
    std::string name;
    restart_layout::Bytes bytes;
    restart_layout::Layout layout;
};

std::vector<Part> elementRecords(const fs::path& file, std::string& why) {
    std::vector<Part> parts;
    const auto layout = restart_layout::layoutOf(file.string(), &why);
    if (!layout) return parts;
    const restart_layout::Bytes bytes = bytesOf(file);
    const std::vector<std::uint64_t>& at = layout->objects;
    for (std::size_t i = 0; i < at.size(); ++i) {
        if (!layout->objectNames[i].starts_with("element")) continue;
        const std::uint64_t begin = at[i], end = i + 1 < at.size() ? at[i + 1] : bytes.size();
        Part part;
        part.name = layout->objectNames[i];
        part.bytes.assign(bytes.begin() + static_cast<long>(begin), bytes.begin() + static_cast<long>(end));
        part.layout.objects = {0};
        part.layout.objectNames = {part.name};
        for (restart_layout::Span span : layout->spans)
            if (span.offset >= begin && span.offset + span.length <= end) {
                span.offset -= begin;
                part.layout.spans.push_back(span);
            }
        parts.push_back(std::move(part));
    }
    return parts;
}

// What differs between the element records of two saved models (every
// element with its materials and sections: their records to round-off);
// empty when they hold the same. The nodes are compared through the result
// files; the constraints and load patterns of the cases are numbered on from
// the cases before, and a node that moved in a transient case keeps its
// (zero) velocity and acceleration in its record.
std::vector<std::string> elementDifferences(const fs::path& expected, const fs::path& saved) {
    std::string why;
    const std::vector<Part> a = elementRecords(expected, why);
    if (!why.empty()) return {expected.string() + " does not read: " + why};
    const std::vector<Part> b = elementRecords(saved, why);
    if (!why.empty()) return {saved.string() + " does not read: " + why};
    if (a.empty() || a.size() != b.size())
        return {"the files hold " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + " elements"};
    std::vector<std::string> all;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const restart_layout::Comparison c = restart_layout::compare(a[i].bytes, a[i].layout, b[i].bytes, b[i].layout);
        for (const std::string& line : c.differences) all.push_back("element record " + std::to_string(i + 1) + ": " + line);
    }
    return all;
}

// ------------------------------------------------------------------ the rows

// A force held in every case from its start (a path series of a constant
// value), in newtons (newton metres for a moment): a held load that balances
// a material's initial stress holds the model at rest at the start of a
// transient case as of a static one.
struct Force {
    int node;
    const char* component;  // Fx, Fy, Fz, Mx, My, Mz
    double value;
};

struct Row {
    std::string name;
    // The classes (as class_tags.tab names them) the row's model makes.
    std::vector<std::string> classes;
    // Integration settings, materials, sections, nodes, elements, supports.
    std::string model;
    // The imposed motion: node, DOF (ux ...) and its index, c1's end value
    // (reached in eight equal steps) and c2's (in one), in metres.
    int node = 0;
    const char* dof = "ux";
    int dofIndex = 0;
    double d1 = 0.0, d2 = 0.0;
    std::vector<Force> forces;
    double tolerance = 1e-6;  // of the unbalanced force, N
    // Why c1 cannot drive the row's classes nonlinear (empty: it does).
    std::string linear;
    // Why there is no transient c1 (empty: there is one).
    std::string noTransient;
    // Why the model cannot be saved (empty: it can; else the classes are
    // not read back and c2 is compared through the result files alone).
    std::string noRestart;
    std::string algorithm = "define algorithm Newton;\n";
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// The imposed motion's displacement file: d at step k, one value a second.
std::string path(double d, int steps) {
    std::string s;
    for (int k = 0; k <= steps; ++k) s += number(d * k / steps) + "\n";
    for (int k = 0; k < 4; ++k) s += number(d) + "\n";
    return s;
}

std::string caseText(const Row& row, const char* name, int number0, const char* file, int steps, bool transient) {
    std::ostringstream s;
    s << "new elastic loading case \"" << name << "\";\noutput support reactions;\n";
    int load = number0 + 1;
    for (const Force& f : row.forces)
        s << "add load No " << load++ << " to node No " << f.node << " type path_time_series " << f.component << " = "
          << number(f.value) << (f.component[0] == 'M' ? "*N*m" : "*N") << " series_file = \"hold.txt\";\n";
    s << "add imposed motion No " << number0 << " to node No " << row.node << " dof " << row.dof
      << " time_step = 1*s displacement_scale_unit = 1*m displacement_file = \"" << file
      << "\" velocity_scale_unit = 0*m/s velocity_file = \"" << file
      << "\" acceleration_scale_unit = 0*m/s^2 acceleration_file = \"" << file << "\";\n";
    s << "define convergence test Absolute_Norm_Unbalanced_Force tolerance = " << number(row.tolerance)
      << " maximum_iterations = 50;\n"
      << row.algorithm << "define solver UMFPack;\n";
    if (transient)
        s << "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\nsimulate " << steps
          << " steps using transient algorithm time_step = 1*s;\n";
    else
        s << "define load factor increment 1;\nsimulate " << steps << " steps using static algorithm;\n";
    return s.str();
}

constexpr int kSteps = 8;

// ------------------------------------------------------------------ models

const char* const kImplicit =
    "define NDMaterial constitutive integration algorithm Backward_Euler yield_function_relative_tolerance = 1e-10 "
    "stress_relative_tolerance = 1e-10 maximum_iterations = 50;\n";

// The natural coordinates of the 27 nodes of a brick, in the bricks' node
// order (1 to 4 on the upper face, 5 to 8 on the lower, the mid-edges, the
// centre and the face centres).
constexpr int kNatural[27][3] = {{1, 1, 1},   {-1, 1, 1},  {-1, -1, 1}, {1, -1, 1},  {1, 1, -1},  {-1, 1, -1},
                                 {-1, -1, -1}, {1, -1, -1}, {0, 1, 1},   {-1, 0, 1},  {0, -1, 1},  {1, 0, 1},
                                 {0, 1, -1},  {-1, 0, -1}, {0, -1, -1}, {1, 0, -1},  {1, 1, 0},   {-1, 1, 0},
                                 {-1, -1, 0}, {1, -1, 0},  {0, 0, 0},   {0, 1, 0},   {-1, 0, 0},  {0, -1, 0},
                                 {1, 0, 0},   {0, 0, 1},   {0, 0, -1}};

// A unit cube of one brick (nodes 101 on, `count` of them, `zeros` more
// entries 0 in its node list) in simple shear with a single DOF: the lower
// face held, every other node held in uy, uz (and in the fluid's DOFs) and
// tied in ux to node 101, at the upper corner (1, 1, 1), which the motion
// drives. With freeTop, uz of the nodes above is free too and tied to node
// 101, which a held force can load; an oedometer holds them in ux and uy and
// ties their uz alone (the motion drives uz of node 101 then).
enum class Cube { Shear, ShearFreeTop, Oedometer };
std::string shearCube(int count, int zeros, int dofs, const std::string& type, const std::string& tail,
                      const std::string& material, Cube kind = Cube::Shear) {
    const bool freeTop = kind == Cube::ShearFreeTop;
    std::ostringstream s;
    s << material << "\n";
    const char* fluid = dofs == 4 ? " p" : dofs == 7 ? " p Ux Uy Uz" : dofs == 6 ? " rx ry rz" : "";
    for (int a = 0; a < count; ++a)
        s << "add node No " << 101 + a << " at (" << 0.5 * (1 + kNatural[a][0]) << "*m, " << 0.5 * (1 + kNatural[a][1])
          << "*m, " << 0.5 * (1 + kNatural[a][2]) << "*m) with " << dofs << " dofs;\n";
    s << "add element No 1 type " << type << " with nodes (";
    for (int a = 0; a < count + zeros; ++a) s << (a ? ", " : "") << (a < count ? 101 + a : 0);
    s << ")" << tail << ";\n";
    for (int a = 0; a < count; ++a) {
        if (kNatural[a][2] < 0) {
            s << "fix node No " << 101 + a << " dofs all;\n";
            continue;
        }
        s << "fix node No " << 101 + a << " dofs "
          << (kind == Cube::Oedometer ? "ux uy" : freeTop ? "uy" : "uy uz") << fluid << ";\n";
        if (a > 0)
            s << "add constraint equal_dof with master node No 101 and slave node No " << 101 + a
              << " dof to constrain " << (kind == Cube::Oedometer ? "uz" : freeTop ? "ux uz" : "ux") << ";\n";
    }
    return s.str();
}

const char* const kPorous =
    " porosity = 0.4 alpha = 1 rho_s = 2650*kg/m^3 rho_f = 1000*kg/m^3 k_x = 1e-9*m^3*s/kg k_y = 1e-9*m^3*s/kg "
    "k_z = 1e-9*m^3*s/kg K_s = 36*GPa K_f = 2.2*GPa";

const std::string kVonMises =
    std::string(kImplicit) +
    "add material No 1 type VonMises mass_density = 0*kg/m^3 elastic_modulus = 1000*Pa poisson_ratio = 0.0 "
    "von_mises_radius = 1*Pa kinematic_hardening_rate = 100*Pa isotropic_hardening_rate = 50*Pa;";

Row brickRow(const std::string& name, std::vector<std::string> classes, const std::string& model, double d1 = 0.02,
             double d2 = 1e-4, double tolerance = 1e-10) {
    Row r;
    r.name = name;
    r.classes = std::move(classes);
    r.model = model;
    r.node = 101;
    r.d1 = d1;
    r.d2 = d2;
    r.tolerance = tolerance;
    return r;
}

// Every brick class: the node sets (8, 20, 27 and the variable-node brick of
// 20 nodes), the formulations (u, u-p, u-p-U) and the Gauss orders (the
// statement's default, then 1 to 6 points each direction), on the von Mises
// material.
void addBricks(std::vector<Row>& rows) {
    struct NodeSet {
        const char* statement;
        const char* className;
        int count, zeros;
    } const sets[] = {{"8NodeBrick", "EightNodeBrick", 8, 0},
                      {"20NodeBrick", "TwentyNodeBrick", 20, 0},
                      {"27NodeBrick", "TwentySevenNodeBrick", 27, 0},
                      {"8_27_NodeBrick", "VariableNodeBrick", 20, 7}};
    struct Formulation {
        const char* suffix;
        int dofs;
        const char* tail;
    } const formulations[] = {{"", 3, ""}, {"_up", 4, kPorous}, {"_upU", 7, kPorous}};
    const char* const orders[] = {"", "One", "Two", "Three", "Four", "Five", "Six"};
    for (const NodeSet& set : sets)
        for (const Formulation& f : formulations)
            for (int order = 0; order <= 6; ++order) {
                const std::string className = std::string(set.className) + (order ? "Order" : "") + orders[order] + f.suffix;
                const std::string type = std::string(set.statement) + f.suffix +
                                         (order ? " using " + std::to_string(order) + " Gauss points each direction" : "");
                rows.push_back(brickRow(className, {className, "VonMisesLinearHardeningIndependent"},
                                        shearCube(set.count, set.zeros, f.dofs, type, std::string(" use material No 1") + f.tail,
                                                  kVonMises)));
            }
}

// A 3-D material on the eight-node brick in simple shear, its upper face
// free to rise and sink under the vertical stress `confinement` (Pa) held on
// it, which the material's initial stress balances.
Row materialRow(const std::string& name, std::vector<std::string> classes, const std::string& integration,
                const std::string& material, double d1, double tolerance, std::string linear = {},
                double confinement = 0.0, Cube kind = Cube::ShearFreeTop) {
    classes.insert(classes.begin(), "EightNodeBrick");
    Row r = brickRow(name, std::move(classes),
                     shearCube(8, 0, 3, "8NodeBrick", " use material No 1", integration + material, kind), d1,
                     1e-3 * d1, tolerance);
    r.linear = std::move(linear);
    if (kind == Cube::ShearFreeTop) r.forces = {{101, "Fz", -confinement}};
    if (kind == Cube::Oedometer) {
        // Pressed down from its initial stress, which the supports hold.
        r.dof = "uz";
        r.dofIndex = 2;
    }
    return r;
}

const char* const kForwardEuler = "define NDMaterial constitutive integration algorithm Forward_Euler;\n";
const char* const kLinearLaw = "a linear elastic law: nothing yields; c1 leaves its stress and strain";

void addMaterials(std::vector<Row>& rows) {
    const std::string soil = " mass_density = 2000*kg/m^3 elastic_modulus = 100*MPa poisson_ratio = 0.3";
    const std::string dp = soil + " druckerprager_k = 0.8";
    const std::string hdp = soil + " friction_angle = 0.52 cohesion = 10*kPa rounded_distance = 1*kPa";
    const std::string af = " armstrong_frederick_ha = 1*MPa armstrong_frederick_cr = 10 isotropic_hardening_rate = 0*Pa";
    const std::string linearHardening = " kinematic_hardening_rate = 1*MPa isotropic_hardening_rate = 1*MPa";
    // The cones' hardening rates act on the cone's opening: at 1 MPa a cone
    // of 100 kPa holds 1 % of shear within it.
    const std::string coneHardening = " kinematic_hardening_rate = 10*kPa isotropic_hardening_rate = 10*kPa";
    const std::string confined = " initial_confining_stress = 100*kPa";
    const std::string nonAssociated = " plastic_flow_xi = 1 plastic_flow_kd = 0.6";
    const std::string pressureDependent = soil + confined +
                                          " reference_pressure = 100*kPa pressure_exponential_n = 0.5 cohesion = 0*Pa";
    const std::string tsinghua =
        " mass_density = 2000*kg/m^3 poisson_ratio = 0.3 initial_confining_stress = 100*kPa liquefaction_G0 = 200 "
        "liquefaction_EXPN = 0.5 liquefaction_c_h0 = 0.8 liquefaction_mfc = 1.35 liquefaction_mdc = 1.1 "
        "liquefaction_dre1 = 0.6 liquefaction_Dre2 = 30 liquefaction_Dir = 0.8 liquefaction_Alpha = 20 "
        "liquefaction_gamar = 0.05 liquefaction_pa = 101*kPa liquefaction_pmin = 100*Pa;";
    auto add = [&](const std::string& statement, std::vector<std::string> classes, const std::string& integration,
                   const std::string& parameters, double d1, double tolerance, std::string linear = {},
                   Cube kind = Cube::ShearFreeTop) {
        const std::size_t at = parameters.find("initial_confining_stress = ");
        const double confinement = at == std::string::npos ? 0.0 : 1e3 * std::stod(parameters.substr(at + 27));
        rows.push_back(materialRow(statement, std::move(classes), integration,
                                   "add material No 1 type " + statement + parameters, d1, tolerance,
                                   std::move(linear), confinement, kind));
    };
    // The associated cones in simple shear from a free upper face raise the
    // lateral stresses as they dilate and stay near their elastic line: they
    // are pressed in an oedometer, where the stress path meets the cone and
    // then runs along it.
    add("linear_elastic_isotropic_3d", {"ElasticIsotropic3DLT"}, "", soil + ";", 0.01, 1e-4, kLinearLaw);
    add("linear_elastic_isotropic_3d_LT", {"ElasticIsotropic3DLT"}, "", soil + ";", 0.01, 1e-4, kLinearLaw);
    add("linear_elastic_crossanisotropic", {"ElasticCrossAnisotropic"}, "",
        " mass_density = 1900*kg/m^3 elastic_modulus_horizontal = 60*MPa elastic_modulus_vertical = 40*MPa "
        "poisson_ratio_h_v = 0.25 poisson_ratio_h_h = 0.3 shear_modulus_h_v = 18*MPa;",
        0.01, 1e-4, kLinearLaw);
    add("Duncan_Chang_nonlinear_elastic_isotropic_3d_LT", {"Duncan_Chang_Nonlinear_ElasticIsotropic3DLT"}, "",
        " mass_density = 2000*kg/m^3 initial_elastic_modulus = 30*MPa poisson_ratio = 0.3 DuncanChang_K = 500 "
        "DuncanChang_pa = 101.325*kPa DuncanChang_n = 0.5;",
        0.01, 1e-4);
    add("VonMises", {"VonMisesLinearHardeningIndependent"}, kImplicit,
        soil + " von_mises_radius = 100*kPa" + linearHardening + ";", 0.01, 1e-4);
    add("VonMisesArmstrongFrederick", {"VonMisesArmstrongFrederickIndependent"}, kImplicit,
        soil + " von_mises_radius = 100*kPa" + af + ";", 0.01, 1e-4);
    add("VonMisesArmstrongFrederickIndependent", {"VonMisesArmstrongFrederickIndependent"}, kImplicit,
        soil + " von_mises_radius = 100*kPa" + af + ";", 0.01, 1e-4);
    add("DruckerPrager", {"DruckerPragerAssociateLinearHardeningIndependent"}, kImplicit,
        dp + coneHardening + confined + ";", -0.01, 1e-4, {}, Cube::Oedometer);
    add("DruckerPragerVonMises", {"DruckerPragerAssociateLinearHardeningIndependent"}, kImplicit,
        dp + coneHardening + confined + ";", -0.01, 1e-4, {}, Cube::Oedometer);
    add("DruckerPragerNonAssociateLinearHardening", {"DruckerPragerNonAssociateLinearHardeningIndependent"},
        kImplicit, dp + coneHardening + confined + nonAssociated + ";", -0.01, 1e-4, {}, Cube::Oedometer);
    add("DruckerPragerArmstrongFrederickLE", {"DruckerPragerAssociateArmstrongFrederickIndependent"}, kImplicit,
        dp + af + confined + ";", 0.01, 1e-4);
    add("DruckerPragerArmstrongFrederickNE", {"DruckerPragerAssociateArmstrongFrederickDuncanChangIndependent"},
        kImplicit,
        " mass_density = 2000*kg/m^3 DuncanChang_K = 1000 DuncanChang_pa = 100*kPa DuncanChang_n = 0.5 "
        "DuncanChang_sigma3_max = -10*kPa DuncanChang_nu = 0.3 druckerprager_k = 0.8" +
            af + confined + ";",
        0.01, 1e-4);
    add("DruckerPragerNonAssociateArmstrongFrederick", {"DruckerPragerNonAssociateArmstrongFrederickIndependent"},
        kImplicit, dp + af + confined + nonAssociated + ";", 0.01, 1e-4);
    add("DruckerPragerNonAssociateArmstrongFrederickIndependent",
        {"DruckerPragerNonAssociateArmstrongFrederickIndependent"}, kImplicit,
        dp + af + confined + nonAssociated + ";", 0.01, 1e-4);
    add("HyperbolicDruckerPragerLinearHardening", {"HyperbolicDruckerPragerLinearHardening"}, kImplicit,
        hdp + coneHardening + confined + ";", -0.01, 1e-4, {}, Cube::Oedometer);
    add("HyperbolicDruckerPragerArmstrongFrederick", {"HyperbolicDruckerPragerArmstrongFrederick"}, kImplicit,
        hdp + af + confined + ";", 0.01, 1e-4);
    add("HyperbolicDruckerPragerNonAssociateLinearHardening", {"HyperbolicDruckerPragerNonAssociateLinearHardening"},
        kImplicit, hdp + " dilatancy_angle = 0.2" + coneHardening + confined + ";", -0.01, 1e-4, {}, Cube::Oedometer);
    add("HyperbolicDruckerPragerNonAssociateArmstrongFrederick",
        {"HyperbolicDruckerPragerNonAssociateArmstrongFrederick"}, kImplicit,
        hdp + " dilatancy_angle = 0.2" + af + confined + ";", 0.01, 1e-4);
    rows.push_back(materialRow("HyperbolicDruckerPragerNonAssociateArmstrongFrederick plastic_flow_xi",
                               {"HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent"}, kImplicit,
                               "add material No 1 type HyperbolicDruckerPragerNonAssociateArmstrongFrederick" + hdp +
                                   af + confined + nonAssociated + ";",
                               0.01, 1e-4, {}, 1e5));
    add("CamClay", {"CamClayLT"},
        "define NDMaterial constitutive integration algorithm Backward_Euler yield_function_relative_tolerance = 1e-8 "
        "stress_relative_tolerance = 1e-8 maximum_iterations = 50;\n",
        " mass_density = 1800*kg/m^3 M = 1.0 lambda = 0.2 kappa = 0.04 e0 = 1.2 p0 = 200*kPa poisson_ratio = 0.3 "
        "initial_confining_stress = 200*kPa;",
        0.01, 1e-4);
    add("roundedMohrCoulomb", {"RoundedMohrCoulombIndependent"}, kImplicit,
        soil + " RMC_m = 0 RMC_qa = 100*kPa RMC_pc = -10*kPa RMC_e = 0.7 RMC_Heta = 1*MPa RMC_eta0 = 1.2" + confined +
            ";",
        0.01, 1e-4);
    add("vonMisesMultipleYieldSurface", {"vonMises_multi_surface"}, kImplicit,
        soil + " total_number_of_yield_surface = 2 radiuses_of_yield_surface = \"13.86 69.28\" radiuses_scale_unit = "
               "1*kPa hardening_parameters_of_yield_surfaces = \"110.3 26.89\" hardening_parameters_scale_unit = "
               "1*MPa;",
        0.01, 1e-2);
    add("vonMisesMultipleYieldSurfaceGoverGmax", {"vonMises_multi_surface"}, kImplicit,
        " mass_density = 2000*kg/m^3 initial_shear_modulus = 100*MPa poisson_ratio = 0.3 "
        "total_number_of_shear_modulus = 3 GoverGmax = \"1, 0.8, 0.4\" ShearStrainGamma = \"0, 1e-4, 1e-3\";",
        0.01, 1e-2);
    add("RoundedMohrCoulombMultipleYieldSurface", {"RoundedMohrCoulomb_multi_surface"}, kImplicit,
        pressureDependent + " RMC_shape_k = 0.8 dilation_angle_eta = 1.0 dilation_scale = 0.5 "
                            "total_number_of_yield_surface = 2 sizes_of_yield_surfaces = \"0.5 1.0\" "
                            "yield_surface_scale_unit = 1*Pa hardening_parameters_of_yield_surfaces = \"10 0\" "
                            "hardening_parameters_scale_unit = 1*MPa;",
        0.01, 0.1);
    add("DruckerPragerMultipleYieldSurface", {"DruckerPrager_multi_yield_surface"}, kImplicit,
        pressureDependent + " dilation_angle_eta = 1.0 dilation_scale = 0.5 total_number_of_yield_surface = 2 "
                            "sizes_of_yield_surfaces = \"0.5 1.0\" yield_surface_scale_unit = 1*Pa "
                            "hardening_parameters_of_yield_surfaces = \"10 0\" hardening_parameters_scale_unit = "
                            "1*MPa;",
        0.01, 0.1);
    add("DruckerPragerMultipleYieldSurfaceGoverGmax", {"DruckerPrager_multi_yield_surface"}, kImplicit,
        " mass_density = 2000*kg/m^3 initial_shear_modulus = 100*MPa poisson_ratio = 0.3 initial_confining_stress = "
        "100*kPa reference_pressure = 100*kPa pressure_exponential_n = 0.5 cohesion = 0*Pa dilation_angle_eta = 1.0 "
        "dilation_scale = 0.5 total_number_of_shear_modulus = 3 GoverGmax = \"1 0.8 0.4\" ShearStrainGamma = \"0 "
        "1e-4 1e-3\";",
        0.01, 0.1);
    add("sanisand2004", {"SANISAND2004Independent"}, kImplicit,
        " mass_density = 2000*kg/m^3 e0 = 0.8 sanisand2004_G0 = 125 poisson_ratio = 0.05 sanisand2004_Pat = 101*kPa "
        "sanisand2004_p_cut = 0.1*kPa sanisand2004_Mc = 1.25 sanisand2004_c = 0.712 sanisand2004_lambda_c = 0.019 "
        "sanisand2004_xi = 0.7 sanisand2004_ec_ref = 0.934 sanisand2004_m = 0.01 sanisand2004_h0 = 7.05 "
        "sanisand2004_ch = 0.968 sanisand2004_nb = 1.1 sanisand2004_A0 = 0.704 sanisand2004_nd = 3.5 "
        "sanisand2004_z_max = 4 sanisand2004_cz = 600 initial_confining_stress = 100*kPa;",
        0.001, 1e-4);
    add("Pisano", {"NewPisanoLT"}, kForwardEuler,
        " mass_density = 2000*kg/m^3 elastic_modulus = 50*MPa poisson_ratio = 0.25 M_in = 1.25 kd_in = 0.9 xi_in = "
        "0.6 h_in = 2 m_in = 1.5 initial_confining_stress = 100*kPa n_in = 0 a_in = 0.5 eplcum_cr_in = 0.1;",
        0.0005, 1e-4);
    add("TsinghuaLiquefactionModel", {"TsinghuaLiquefactionModelCirclePiPlane"}, "", tsinghua, 0.002, 1e-4);
    add("TsinghuaLiquefactionModelNonCirclePiPlane", {"TsinghuaLiquefactionModelNonCirclePiPlane"}, "", tsinghua,
        0.002, 1e-4);
    // The concrete's shear from a free upper face does not converge (its
    // unbalance grows from the first iteration): its block is held in uz.
    rows.push_back(materialRow(
        "Faria_Oliver_Cervera_Concrete_3D_Model", {"ConcreteDamageModel"}, "",
        "add material No 1 type Faria_Oliver_Cervera_Concrete_3D_Model mass_density = 2400*kg/m^3 elastic_modulus = "
        "30*GPa poisson_ratio = 0.2 plastic_rate_intensity_beta = 0 compressive_K = 0.1 "
        "initial_damage_radius_tensile = 0.0175 initial_damage_radius_compressive = 3.5 mesh_objective_tensile_A = "
        "0.5 mesh_objective_compressive_A = 0.9 mesh_objective_compressive_B = 0.3;",
        0.001, 1.0, {}, 0.0, Cube::Shear));
}

// Two nodes: 1 held at the origin, 2 at `at` with `fix2` held; the motion
// drives `dof` of node 2.
Row pairRow(const std::string& name, std::vector<std::string> classes, const std::string& materials,
            const std::string& at, int dofs, const std::string& element, const std::string& fix2, const char* dof,
            int dofIndex, double d1, double d2, double tolerance, std::string linear = {}) {
    Row r;
    r.name = name;
    r.classes = std::move(classes);
    std::ostringstream s;
    s << materials << "\nadd node No 1 at (0*m, 0*m, 0*m) with " << dofs << " dofs;\nadd node No 2 at " << at
      << " with " << dofs << " dofs;\nfix node No 1 dofs all;\n"
      << (fix2.empty() ? "" : "fix node No 2 dofs " + fix2 + ";\n") << element << "\n";
    r.model = s.str();
    r.node = 2;
    r.dof = dof;
    r.dofIndex = dofIndex;
    r.d1 = d1;
    r.d2 = d2;
    r.tolerance = tolerance;
    r.linear = std::move(linear);
    return r;
}

const std::string kSteel01 =
    "add material No 1 type uniaxial_steel01 yield_strength = 250*MPa elastic_modulus = 200*GPa "
    "strain_hardening_ratio = 0.01 a1 = 0 a2 = 1 a3 = 0 a4 = 1;";
const std::string kBeamSection =
    " cross_section = 0.01*m^2 elastic_modulus = 200*GPa shear_modulus = 80*GPa torsion_Jx = 3e-5*m^4 "
    "bending_Iy = 2e-5*m^4 bending_Iz = 8e-5*m^4 mass_density = 7850*kg/m^3";
const std::string kBeamAxes =
    " xz_plane_vector = (0, 0, 1) joint_1_offset = (0*m, 0*m, 0*m) joint_2_offset = (0*m, 0*m, 0*m)";
const char* const kLinearElement = "a linear elastic element: nothing yields; c1 leaves its forces and deformations";

void addLineElements(std::vector<Row>& rows) {
    auto truss = [&](const std::string& name, std::vector<std::string> classes, const std::string& material, double d1,
                     std::string linear = {}) {
        classes.insert(classes.begin(), "Truss");
        rows.push_back(pairRow(name, std::move(classes), material, "(2*m, 0*m, 0*m)", 3,
                               "add element No 1 type truss with nodes (1, 2) use material No 1 cross_section = "
                               "1e-4*m^2 mass_density = 7850*kg/m^3;",
                               "uy uz", "ux", 0, d1, 1e-3 * std::fabs(d1) * (d1 < 0 ? -1 : 1), 1e-6, std::move(linear)));
    };
    truss("truss uniaxial_elastic", {"ElasticMaterial"},
          "add material No 1 type uniaxial_elastic elastic_modulus = 200*GPa viscoelastic_modulus = 0*Pa*s;", 0.01,
          "a linear elastic bar: nothing yields; c1 leaves its force");
    truss("truss uniaxial_steel01", {"Steel01"}, kSteel01, 0.02);
    truss("truss uniaxial_steel02", {"Steel02"},
          "add material No 1 type uniaxial_steel02 yield_strength = 250*MPa elastic_modulus = 200*GPa "
          "strain_hardening_ratio = 0.01 R0 = 18 cR1 = 0.925 cR2 = 0.15 a1 = 0 a2 = 1 a3 = 0 a4 = 1;",
          0.02);
    truss("truss uniaxial_concrete02", {"Concrete02"},
          "add material No 1 type uniaxial_concrete02 compressive_strength = -30*MPa strain_at_compressive_strength "
          "= -0.002 crushing_strength = -6*MPa strain_at_crushing_strength = -0.006 lambda = 0.1 tensile_strength = "
          "3*MPa tension_softening_stiffness = 1.5*GPa;",
          -0.008);
    rows.push_back(pairRow("ShearBeam", {"ShearBeam", "VonMisesLinearHardeningIndependent"},
                           std::string(kImplicit) +
                               "add material No 1 type VonMises mass_density = 2000*kg/m^3 elastic_modulus = 100*MPa "
                               "poisson_ratio = 0.3 von_mises_radius = 100*kPa kinematic_hardening_rate = 1*MPa "
                               "isotropic_hardening_rate = 1*MPa;",
                           "(0*m, 0*m, 1*m)", 3,
                           "add element No 1 type ShearBeam with nodes (1, 2) cross_section = 1*m^2 use material No 1;",
                           "uy uz", "ux", 0, 0.01, 1e-5, 1e-4));
    rows.push_back(pairRow("Kelvin_Voigt", {"Dashpot_KelvinVoigt"}, "", "(1*m, 0*m, 0*m)", 3,
                           "add element No 1 type Kelvin_Voigt with nodes (1, 2) axial_stiffness = 1e6*N/m "
                           "axial_viscous_damping = 1e3*N*s/m;\nadd mass to node No 2 mx = 10*kg my = 10*kg mz = 10*kg;",
                           "uy uz", "ux", 0, 0.01, 1e-5, 1e-6,
                           "a linear spring and dashpot: nothing yields; c1 leaves its force and its rate"));
    rows.push_back(pairRow("Inerter", {"Inerter", "Dashpot_KelvinVoigt"}, "", "(1*m, 0*m, 0*m)", 3,
                           "add element No 1 type Inerter with nodes (1, 2) inertance = 100*kg;\n"
                           "add element No 2 type Kelvin_Voigt with nodes (1, 2) axial_stiffness = 1e6*N/m "
                           "axial_viscous_damping = 0*N*s/m;",
                           "uy uz", "ux", 0, 0.01, 1e-5, 1e-6,
                           "an inerter beside a linear spring: nothing yields; c1 leaves the relative "
                           "acceleration of a transient case"));
    rows.push_back(pairRow("bearing_elastomeric_plasticity3d", {"ElastomericBearingPlasticity3d", "ElasticMaterial"},
                           "add material No 1 type uniaxial_elastic elastic_modulus = 1e9*Pa viscoelastic_modulus = "
                           "0*Pa*s;",
                           "(0*m, 0*m, 0.2*m)", 6,
                           "add element No 1 type bearing_elastomeric_plasticity3d with nodes (1, 2) use material No 1 "
                           "mass = 0*kg initial_elastic_modulus = 1e6*N/m characteristic_strength = 1e4*N alpha1 = 0.1 "
                           "alpha2 = 0 mu = 2 torsional_stiffness = 1e6*N*m moment_x_stiffness = 1e6*N*m "
                           "moment_y_stiffness = 1e6*N*m local_y_vector = (0, 1, 0) local_z_vector = (0, 0, 1) "
                           "shear_length_ratio = 0.5;",
                           "uy uz rx ry rz", "ux", 0, 0.1, 1e-4, 1e-6));
    auto beam = [&](const std::string& name, std::vector<std::string> classes, const std::string& materials,
                    const std::string& element, double d1, std::string linear = {}, const std::string& fix2 = "") {
        rows.push_back(pairRow(name, std::move(classes), materials, "(2*m, 0*m, 0*m)", 6,
                               "add element No 1 type " + element + ";", fix2, "uy", 1, d1, 1e-3 * d1, 1e-4,
                               std::move(linear)));
    };
    beam("beam_elastic", {"ElasticBeam"}, "", "beam_elastic with nodes (1, 2)" + kBeamSection + kBeamAxes, 0.01,
         kLinearElement);
    beam("beam_elastic_lumped_mass", {"ElasticBeamLumpedMass"}, "",
         "beam_elastic_lumped_mass with nodes (1, 2)" + kBeamSection + kBeamAxes, 0.01, kLinearElement);
    beam("beam_elastic_Timoshenko", {"ElasticBeam_Timoshenko"}, "",
         "beam_elastic_Timoshenko with nodes (1, 2)" + kBeamSection + " shear_correction_coefficient = 0.833" + kBeamAxes,
         0.01, kLinearElement);
    beam("beam_elastic_Timoshenko_directional", {"ElasticBeam_Timoshenko_Directional"}, "",
         "beam_elastic_Timoshenko_directional with nodes (1, 2)" + kBeamSection +
             " shear_correction_coefficient_y = 0.833 shear_correction_coefficient_z = 0.5" + kBeamAxes,
         0.01, kLinearElement);
    beam("beam_9dof_elastic", {"rank_one_deficient_elastic_pinned_fixed_beam"}, "",
         "beam_9dof_elastic with nodes (2, 1)" + kBeamSection + kBeamAxes, 0.01, kLinearElement,
         // Pinned at its node I (node 2 here), whose rotations it does not
         // take: they are held.
         "rx ry rz");
    // A large sideways motion of the tip turns the corotational beam: its
    // reaction stiffens as the beam's axis follows.
    beam("beam_elastic_corotational", {"ElasticBeam_Corotational"}, "",
         "beam_elastic_corotational with nodes (1, 2)" + kBeamSection + kBeamAxes, 1.0);
    const std::string fibreSection =
        kSteel01 +
        "\nadd section No 1 type FiberSection TorsionConstant_GJ = 1000*kN*m^2;\n"
        "add fiber No 1 using material No 1 to section No 1 fiber_cross_section = 1e-3*m^2 fiber_location = "
        "(0.1*m, 0.1*m);\n"
        "add fiber No 2 using material No 1 to section No 1 fiber_cross_section = 1e-3*m^2 fiber_location = "
        "(-0.1*m, 0.1*m);\n"
        "add fiber No 3 using material No 1 to section No 1 fiber_cross_section = 1e-3*m^2 fiber_location = "
        "(-0.1*m, -0.1*m);\n"
        "add fiber No 4 using material No 1 to section No 1 fiber_cross_section = 1e-3*m^2 fiber_location = "
        "(0.1*m, -0.1*m);";
    beam("BeamColumnDispFiber3d", {"DispBeamColumn3d", "FiberSectionGJ", "Steel01"}, fibreSection,
         "BeamColumnDispFiber3d with nodes (1, 2) number_of_integration_points = 5 section_number = 1 mass_density = "
         "7850*kg/m^3" +
             kBeamAxes,
         0.1);
    beam("BeamColumnDispFiber3d_Corotational", {"DispBeamColumn3d", "FiberSectionGJ", "Steel01"}, fibreSection,
         "BeamColumnDispFiber3d_Corotational with nodes (1, 2) number_of_integration_points = 5 section_number = 1 "
         "mass_density = 7850*kg/m^3" +
             kBeamAxes,
         0.1);
    beam("BeamColumnDispFiber3d elastic3d", {"DispBeamColumn3d", "ElasticSection3d"},
         "add section No 1 type elastic3d elastic_modulus = 200*GPa cross_section = 0.01*m^2 bending_Iz = "
         "8.3e-6*m^4 bending_Iy = 8.3e-6*m^4 shear_modulus = 80*GPa torsion_Jx = 1.4e-5*m^4;",
         "BeamColumnDispFiber3d with nodes (1, 2) number_of_integration_points = 3 section_number = 1 mass_density = "
         "7850*kg/m^3" +
             kBeamAxes,
         0.01, "an elastic section: nothing yields; c1 leaves its section forces and deformations");
}

// A plate of shells in the plane z = 0 held along the edge x = 0 (nodes 1
// and 4); the motion drives uz of node 2.
Row shellRow(const std::string& name, std::vector<std::string> classes, const std::string& materials,
             const std::string& elements, double d1, double tolerance, std::string linear = {}) {
    Row r;
    r.name = name;
    r.classes = std::move(classes);
    std::ostringstream s;
    s << materials << "\n";
    const double xyz[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int n = 0; n < 4; ++n)
        s << "add node No " << n + 1 << " at (" << xyz[n][0] << "*m, " << xyz[n][1] << "*m, 0*m) with 6 dofs;\n";
    s << "fix node No 1 dofs all;\nfix node No 4 dofs all;\n" << elements << "\n";
    r.model = s.str();
    r.node = 2;
    r.dof = "uz";
    r.dofIndex = 2;
    r.d1 = d1;
    r.d2 = 1e-3 * d1;
    r.tolerance = tolerance;
    r.linear = std::move(linear);
    return r;
}

void addShells(std::vector<Row>& rows) {
    const std::string concrete =
        "add material No 1 type linear_elastic_isotropic_3d mass_density = 2500*kg/m^3 elastic_modulus = 30*GPa "
        "poisson_ratio = 0.2;";
    const char* const linearShell = "a shell of a linear elastic material: nothing yields; c1 leaves its forces";
    // The MITC4 shells make an elastic membrane-plate section of the
    // material; the ANDES shells keep the material.
    for (auto [type, name, part] : {std::tuple{"4NodeShell_MITC4", "ShellMITC4", "ElasticMembranePlateSection"},
                                    std::tuple{"4NodeShell_NewMITC4", "NewShellMITC4", "ElasticMembranePlateSection"},
                                    std::tuple{"4NodeShell_ANDES", "FourNodeAndesShell", "ElasticIsotropic3DLT"}})
        rows.push_back(shellRow(type, {name, part}, concrete,
                                std::string("add element No 1 type ") + type +
                                    " with nodes (1, 2, 3, 4) use material No 1 thickness = 0.1*m;",
                                0.01, 1e-2, linearShell));
    rows.push_back(shellRow("3NodeShell_ANDES", {"ThreeNodeAndesShell", "ElasticIsotropic3DLT"}, concrete,
                            "add element No 1 type 3NodeShell_ANDES with nodes (1, 2, 3) use material No 1 thickness = "
                            "0.1*m;\nadd element No 2 type 3NodeShell_ANDES with nodes (1, 3, 4) use material No 1 "
                            "thickness = 0.1*m;",
                            0.01, 1e-2, linearShell));
    rows.push_back(shellRow("4NodeShell_NLDKGQ Elastic_Membrane_Plate", {"ShellNLDKGQ", "ElasticMembranePlateSection"},
                            "add section No 1 type Elastic_Membrane_Plate elastic_modulus = 30*GPa poisson_ratio = 0.2 "
                            "thickness = 0.1*m mass_density = 2500*kg/m^3;",
                            "add element No 1 type 4NodeShell_NLDKGQ with nodes (1, 2, 3, 4) section_number = 1;", 0.01,
                            1e-2, "an elastic section: nothing yields; c1 leaves its forces"));
    rows.push_back(shellRow(
        "4NodeShell_NLDKGQ LayeredShellFiber",
        {"ShellNLDKGQ", "LayeredShellFiberSection", "PlasticDamageConcretePlaneStress", "PlaneStressRebarMaterial",
         "Steel01"},
        "add material No 1 type PlasticDamageConcretePlaneStress elastic_modulus = 30*GPa poisson_ratio = 0.2 "
        "tensile_yield_strength = 3*MPa compressive_yield_strength = 30*MPa plastic_deformation_rate = 0.4 "
        "damage_parameter_Ap = 0.5 damage_parameter_An = 2 damage_parameter_Bn = 0.75;\n" +
            std::string("add material No 3 type uniaxial_steel01 yield_strength = 250*MPa elastic_modulus = 200*GPa "
                        "strain_hardening_ratio = 0.01 a1 = 0 a2 = 1 a3 = 0 a4 = 1;") +
            "\nadd material No 2 type PlaneStressRebarMaterial with uniaxial_material No 3 angle = 90;\n"
            "add section No 1 type LayeredShellFiber number_of_layers = 3 thickness_array = \"0.04, 0.02, 0.04\" "
            "with material No \"1, 2, 1\" thickness_scale_unit = 1*m outofplane_shear_modulus = 12*GPa;",
        "add element No 1 type 4NodeShell_NLDKGQ with nodes (1, 2, 3, 4) section_number = 1;", 0.002, 1.0));
}

// A wall of one plane quadrilateral in the plane y = 0, its base held; the
// motion drives ux of node 3 (the upper right corner).
Row quadRow(const std::string& name, std::vector<std::string> classes, const std::string& material,
            const std::string& element, double d1, std::string noRestart = {}) {
    Row r;
    r.name = name;
    r.classes = std::move(classes);
    r.model = material +
              "\nadd node No 1 at (0*m, 0*m, 0*m) with 3 dofs;\nadd node No 2 at (1*m, 0*m, 0*m) with 3 dofs;\n"
              "add node No 3 at (1*m, 0*m, 1*m) with 3 dofs;\nadd node No 4 at (0*m, 0*m, 1*m) with 3 dofs;\n"
              "fix node No 1 dofs all;\nfix node No 2 dofs all;\nfix node No 3 dofs uy;\nfix node No 4 dofs uy;\n"
              "add constraint equal_dof with master node No 3 and slave node No 4 dof to constrain ux;\n" +
              element + "\n";
    r.node = 3;
    r.d1 = d1;
    r.d2 = 1e-3 * d1;
    r.tolerance = 1.0;
    r.noRestart = std::move(noRestart);
    return r;
}

void addQuads(std::vector<Row>& rows) {
    const std::string concrete =
        "add material No 1 type PlasticDamageConcretePlaneStress elastic_modulus = 30*GPa poisson_ratio = 0.2 "
        "tensile_yield_strength = 3*MPa compressive_yield_strength = 30*MPa plastic_deformation_rate = 0.4 "
        "damage_parameter_Ap = 0.5 damage_parameter_An = 2 damage_parameter_Bn = 0.75;";
    rows.push_back(quadRow("ElasticFourNodeQuad", {"FourNodeQuad", "PlasticDamageConcretePlaneStress"}, concrete,
                           "add element No 1 type ElasticFourNodeQuad with nodes (1, 2, 3, 4) use material No 1 "
                           "thickness = 0.2*m;",
                           5e-4));
    rows.push_back(quadRow("NonlinearFourNodeQuad", {"FourNodeQuad", "PlasticDamageConcretePlaneStress"}, concrete,
                           "add element No 1 type NonlinearFourNodeQuad with nodes (1, 2, 3, 4) use material No 1;",
                           5e-4));
    rows.push_back(quadRow(
        "NonlinearFourNodeQuad PlaneStressLayeredMaterial",
        {"FourNodeQuad", "PlaneStressLayeredMaterial", "PlasticDamageConcretePlaneStress", "PlaneStressRebarMaterial",
         "Steel01"},
        concrete +
            "\nadd material No 5 type uniaxial_steel01 yield_strength = 250*MPa elastic_modulus = 200*GPa "
            "strain_hardening_ratio = 0.01 a1 = 0 a2 = 1 a3 = 0 a4 = 1;\n"
            "add material No 2 type PlaneStressRebarMaterial with uniaxial_material No 5 angle = 90;\n"
            "add material No 3 type PlaneStressLayeredMaterial number_of_layers = 2 thickness_array = \"0.1 0.01\" "
            "thickness_scale_unit = 1*m with material No \"1 2\";",
        "add element No 1 type NonlinearFourNodeQuad with nodes (1, 2, 3, 4) use material No 3;", 5e-4,
        "the layered plane-stress material has no restart record: a model that holds one is not saved"));
}

// Two nodes pressed together by 10 kN and slid 5 mm (friction 0.4 of the
// hard law's 1e8 N/m lets go at 40 micrometres) through a contact of the
// statement `contact` on nodes (1, 2); node 1 held.
Row contactRow(const std::string& name, std::vector<std::string> classes, const std::string& contact,
               std::string linear = {}) {
    Row r = pairRow(name, std::move(classes), "", "(0*m, 0*m, 0*m)", 3, "add element No 1 type " + contact + ";",
                    "uy", "ux", 0, 5e-3, 1e-6, 1e-6, std::move(linear));
    r.forces = {{2, "Fz", -1e4}};
    return r;
}

void addContacts(std::vector<Row>& rows) {
    rows.push_back(contactRow("ForceBasedHardContact", {"HardContact"},
                              "ForceBasedHardContact with nodes (1, 2) axial_stiffness = 1e9*N/m shear_stiffness = "
                              "1e8*N/m axial_viscous_damping = 0*N*s/m shear_viscous_damping = 0*N*s/m friction_ratio "
                              "= 0.4 contact_plane_vector = (0, 0, 1)"));
    rows.push_back(contactRow("ForceBasedSoftContact", {"SoftContact"},
                              "ForceBasedSoftContact with nodes (1, 2) initial_axial_stiffness = 1e6*N/m stiffning_rate "
                              "= 1/m max_axial_stiffness = 1e7*N/m shear_stiffness = 1e6*N/m axial_viscous_damping = "
                              "0*N*s/m shear_viscous_damping = 0*N*s/m friction_ratio = 0.3 contact_plane_vector = "
                              "(0, 0, 1)"));
    rows.push_back(contactRow("ForceBasedElasticContact", {"ForceBasedElasticContact"},
                              "ForceBasedElasticContact with nodes (1, 2) axial_stiffness = 1e9*N/m shear_stiffness = "
                              "1e8*N/m contact_plane_vector = (0, 0, 1)",
                              "linear springs across the gap: nothing slides or opens"));
    rows.push_back(contactRow("BondedContact", {"ContactStick"},
                              "BondedContact with nodes (1, 2) penalty_stiffness = 1e9*N/m",
                              "a linear penalty spring: nothing slides or opens"));
}

// The Cosserat brick (six DOFs a node) in simple shear, its rotations held.
void addCosserat(std::vector<Row>& rows) {
    const std::string elastic = " mass_density = 2000*kg/m^3 lambda = 40*MPa mu = 30*MPa chi = 10*MPa pi1 = 0*N pi2 = 0*N pi3 = 300*N";
    rows.push_back(brickRow("Cosserat8NodeBrick Cosserat_von_Mises", {"Cosserat_8node_brick", "CosseratVonMises3D"},
                            shearCube(8, 0, 6, "Cosserat8NodeBrick", " use material No 1",
                                      "add material No 1 type Cosserat_von_Mises" + elastic +
                                          " plastic_internal_length = 0.01*m von_mises_radius = 20*kPa "
                                          "isotropic_hardening_rate = 1*MPa;"),
                            0.01, 1e-5, 1e-4));
    Row elasticRow = brickRow("Cosserat8NodeBrick Cosserat_linear_elastic_isotropic_3d",
                              {"Cosserat_8node_brick", "CosseratElasticIsotropic3D"},
                              shearCube(8, 0, 6, "Cosserat8NodeBrick", " use material No 1",
                                        "add material No 1 type Cosserat_linear_elastic_isotropic_3d" + elastic + ";"),
                              0.01, 1e-5, 1e-4);
    elasticRow.linear = kLinearLaw;
    rows.push_back(elasticRow);
}

// The coupled contacts join a u-p-U node (node 2 here: seven DOFs, its pore
// pressure and fluid held but along the normal) to a solid node (node 1,
// held); pressed by 10 kN and slid 5 mm.
Row coupledContactRow(const std::string& name, std::vector<std::string> classes, const std::string& contact,
                      std::string linear = {}) {
    Row r;
    r.name = name;
    r.classes = std::move(classes);
    r.model = "add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;\nadd node No 2 at (0*m, 0*m, 0*m) with 7 dofs;\n"
              "fix node No 1 dofs all;\nfix node No 2 dofs uy p Ux Uy;\nadd element No 1 type " +
              contact + ";\n";
    r.node = 2;
    r.d1 = 5e-3;
    r.d2 = 1e-6;
    r.tolerance = 1e-6;
    r.forces = {{2, "Fz", -1e4}};
    r.linear = std::move(linear);
    return r;
}

// Two bricks of 1 m stacked, the lower held, the upper moved whole (its
// nodes tied in ux and uz to node 11, held in uy), and four contacts of a
// stress-based law between their coincident nodes, the area from the brick
// faces; the upper block pressed by 40 kPa and slid 5 mm. `coupled`: the
// lower brick is a u-p-U brick, whose nodes the coupled laws take as their
// first.
Row stressContactRow(const std::string& name, std::vector<std::string> classes, const std::string& statement,
                     const std::string& constants, bool coupled) {
    std::ostringstream s;
    s << "add material No 1 type linear_elastic_isotropic_3d mass_density = 0*kg/m^3 elastic_modulus = 1*GPa "
         "poisson_ratio = 0.0;\n";
    const double corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int level = 0; level < 2; ++level)
        for (int i = 0; i < 4; ++i)
            s << "add node No " << 1 + 4 * level + i << " at (" << corners[i][0] << "*m, " << corners[i][1] << "*m, "
              << level << "*m) with " << (coupled ? 7 : 3) << " dofs;\n";
    for (int level = 1; level < 3; ++level)
        for (int i = 0; i < 4; ++i)
            s << "add node No " << 11 + 4 * (level - 1) + i << " at (" << corners[i][0] << "*m, " << corners[i][1]
              << "*m, " << level << "*m) with 3 dofs;\n";
    s << "add element No 1 type " << (coupled ? "8NodeBrick_upU" : "8NodeBrick")
      << " with nodes (5, 6, 7, 8, 1, 2, 3, 4) use material No 1" << (coupled ? kPorous : "") << ";\n";
    s << "add element No 2 type 8NodeBrick with nodes (15, 16, 17, 18, 11, 12, 13, 14) use material No 1;\n";
    for (int n = 1; n <= 8; ++n) s << "fix node No " << n << " dofs all;\n";
    for (int n = 11; n <= 18; ++n) {
        s << "fix node No " << n << " dofs uy;\n";
        if (n > 11)
            s << "add constraint equal_dof with master node No 11 and slave node No " << n
              << " dof to constrain ux uz;\n";
    }
    for (int i = 0; i < 4; ++i)
        s << "add element No " << 3 + i << " type " << statement << " with nodes (" << 5 + i << ", " << 11 + i << ") "
          << constants << ";\n";
    Row r;
    r.name = name;
    r.classes = std::move(classes);
    r.classes.push_back("EightNodeBrick");
    if (coupled) r.classes.push_back("EightNodeBrick_upU");
    r.model = s.str();
    r.node = 11;
    r.d1 = 5e-3;
    r.d2 = 1e-6;
    r.tolerance = 1e-4;
    r.forces = {{11, "Fz", -4e4}};
    return r;
}

void addCoupledAndStressContacts(std::vector<Row>& rows) {
    rows.push_back(coupledContactRow(
        "ForceBasedCoupledHardContact", {"CoupledHardContact"},
        "ForceBasedCoupledHardContact with nodes (2, 1) axial_stiffness = 1e9*N/m axial_penalty_stiffness = 1e9*N/m "
        "shear_stiffness = 1e8*N/m axial_viscous_damping = 0*N*s/m shear_viscous_damping = 0*N*s/m friction_ratio = "
        "0.4 contact_plane_vector = (0, 0, -1)"));
    rows.push_back(coupledContactRow(
        "ForceBasedCoupledSoftContact", {"CoupledSoftContact"},
        "ForceBasedCoupledSoftContact with nodes (2, 1) initial_axial_stiffness = 1e6*N/m stiffning_rate = 1/m "
        "max_axial_stiffness = 1e7*N/m axial_penalty_stiffness = 1e7*N/m shear_stiffness = 1e6*N/m "
        "axial_viscous_damping = 0*N*s/m shear_viscous_damping = 0*N*s/m friction_ratio = 0.3 contact_plane_vector = "
        "(0, 0, -1)"));
    rows.push_back(coupledContactRow(
        "CoupledBondedContact", {"CoupledBondedContact"},
        "CoupledBondedContact with nodes (2, 1) penalty_stiffness = 1e9*N/m axial_viscous_damping = 0*N*s/m "
        "shear_viscous_damping = 0*N*s/m contact_plane_vector = (0, 0, -1)",
        "a linear penalty spring: nothing slides or opens"));
    // The statements' order: the normal law's constants, the shear
    // stiffness, the softening's rate and plateau, the dashpots, the peak
    // friction's limit and decrease, the residual friction and the zone.
    const std::string viscous = " axial_viscous_damping = 0*Pa*s shear_viscous_damping = 0*Pa*s";
    const std::string softeningRate = " rate_of_softening = 100 size_of_peak_plateau = 2";
    const std::string peak = " peak_friction_coefficient_limit = 0.6 peak_friction_coefficient_rate_of_decrease = 0.1";
    const std::string residual = " residual_friction_coefficient = 0.4 shear_zone_thickness = 0.01*m";
    struct Normal {
        const char* statement;  // StressBased<statement>Contact
        const char* name;       // <name>Contact_
        const char* constants;
    } const normals[] = {
        {"Hard", "Hard", "axial_stiffness = 1e9*Pa"},
        {"Soft", "Soft", "initial_axial_stiffness = 1e7*Pa stiffning_rate = 10 max_axial_stiffness = 1e8*Pa"},
        {"CoupledHard", "CoupledHard", "axial_stiffness = 1e9*Pa axial_penalty_stiffness = 1e9*Pa"},
        {"CoupledSoft", "CoupledSoft",
         "initial_axial_stiffness = 1e7*Pa stiffning_rate = 10 max_axial_stiffness = 1e8*Pa axial_penalty_stiffness = "
         "1e8*Pa"},
    };
    struct Shear {
        const char* statement;
        const char* name;
        bool softens;
    } const shears[] = {{"ElPPlShear", "LEPPSM", false}, {"NonLinHardShear", "NLHPSM", false},
                        {"NonLinHardSoftShear", "NLHSPSM", true}};
    for (const Normal& n : normals)
        for (const Shear& sh : shears) {
            const std::string statement = std::string("StressBased") + n.statement + "Contact_" + sh.statement;
            const std::string className = std::string(n.name) + "Contact_" + sh.name;
            const std::string constants = std::string(n.constants) + " initial_shear_stiffness = 1e7*Pa" +
                                          (sh.softens ? softeningRate : "") + viscous + (sh.softens ? peak : "") +
                                          residual;
            const bool coupled = std::string(n.statement).starts_with("Coupled");
            rows.push_back(stressContactRow(statement, {className}, statement,
                                            constants + " contact_plane_vector = (0, 0, 1)", coupled));
            // The pairing form: a container pairs the brick faces at its
            // nodes and makes the contacts (of the class above, which its
            // own record holds: the broker makes the container alone).
            rows.push_back(stressContactRow(statement + " paired", {"Auto_" + className}, statement,
                                            constants + " surface_vector_relative_tolerance = 0.01", coupled));
        }
}

// The stochastic shear beam of the example on nodes of five polynomial chaos
// terms, its upper node driven sideways.
void addStochastic(std::vector<Row>& rows) {
    Row r;
    r.name = "stochastic_shear_beam";
    r.classes = {"StochasticTruss", "StochasticElasticUniaxialMaterial"};
    // The validation tests' model without its name line (the walk names its
    // models itself).
    const std::string model = small_models::stochasticShearBeam("0*kg/m^3");
    r.model = model.substr(model.find('\n') + 1);
    r.node = 2;
    r.d1 = 0.01;
    r.d2 = 1e-5;
    r.tolerance = 1e-6;
    r.linear = "a stochastic linear elastic law: nothing yields";
    rows.push_back(r);
}

std::vector<Row> rows() {
    std::vector<Row> all;
    addBricks(all);
    addMaterials(all);
    addLineElements(all);
    addShells(all);
    addQuads(all);
    addContacts(all);
    addCosserat(all);
    addCoupledAndStressContacts(all);
    addStochastic(all);
    return all;
}

// ------------------------------------------------------------------ the exclusions

// A class of the walk's kinds that no row makes, and why. noStatement: no
// statement of the language makes it (the restart fixtures then hold it,
// where at all, as a single object's record, never in a saved model).
struct Excluded {
    const char* name;
    bool noStatement;
    const char* reason;
};

const char* const kRecordOnly = "no statement makes it (a restart file names it only where an earlier program wrote one)";
const char* const kLegacy = "no statement makes the hand-coded legacy models";

const std::vector<Excluded>& excludedClasses() {
    static const std::vector<Excluded> all = {
        {"EightNodeBrickOrderTwoST", true,
         "8NodeBrickST takes only the single-precision material, which no statement makes "
         "(linear_elastic_isotropic_3d_ST has no spelling); it refuses every other material"},
        {"EightNodeBrick_fluid_incompressible_up", false,
         "an incompressible fluid: it takes no shear and nothing of it yields, so no case drives it nonlinear, and "
         "a static case has nothing of it to move (its transient runs are held by the fluid brick's tests)"},
        {"ElasticPPMaterial", true, kRecordOnly},
        {"ParallelMaterial", true, kRecordOnly},
        {"HardeningMaterial", true, kRecordOnly},
        {"HystereticMaterial", true, kRecordOnly},
        {"EPPGapMaterial", true, kRecordOnly},
        {"ViscousMaterial", true, kRecordOnly},
        {"PathIndependentMaterial", true, kRecordOnly},
        {"SeriesMaterial", true, kRecordOnly},
        {"CableMaterial", true, kRecordOnly},
        {"ENTMaterial", true, kRecordOnly},
        {"MinMaxMaterial", true, kRecordOnly},
        {"StochasticArmstrongFrederickUniaxialMaterial", false,
         "a stochastic element on it needs a triple product of the size of its own expansion, which no statement "
         "pairs with it yet (the restart fixtures hold none for the same reason)"},
        {"ElasticIsotropic3D", true, kRecordOnly},
        {"Template3Dep", true, "no statement makes this legacy template material"},
        {"NewTemplate3Dep", false,
         "sanisand2004_legacy and sanisand2008 make it for the material-point tests of the older interface, and no "
         "element statement takes it; its revertToStart is held to the material as built, straight and through "
         "its record, by NewTemplateRestart.RevertToStartGoesBackToTheMaterialAsBuilt"},
        {"Pisano_model", true, "no statement makes it (the Pisano statement makes NewPisanoLT)"},
        {"vonMisesPP", true, kLegacy},
        {"vonMisesIH", true, kLegacy},
        {"vonMisesKH", true, kLegacy},
        {"DruckerPragerPP", true, kLegacy},
        {"DruckerPragerIH", true, kLegacy},
        {"DruckerPragerKH", true, kLegacy},
        {"CamClay", true, kLegacy},
        {"vonMisesLinearKH", true, kLegacy},
        {"vonMisesPPLT", true, kRecordOnly},
        {"PisanoLT", true, kRecordOnly},
        {"NonlinearIsotropic3DLT", true, kRecordOnly},
        {"DruckerPragerLinearHardening", true, "no statement makes it (the DruckerPrager statements make the "
                                               "Independent classes)"},
        {"VonMisesLinearHardening", true, "no statement makes it (VonMises makes VonMisesLinearHardeningIndependent)"},
        {"DruckerPragerVonMisesLinearHardening", true,
         "no statement makes it (DruckerPragerVonMises makes DruckerPragerAssociateLinearHardeningIndependent)"},
        {"DruckerPragerArmstrongFrederickLE", true,
         "no statement makes it (its statement makes DruckerPragerAssociateArmstrongFrederickIndependent)"},
        {"DruckerPragerNonAssociateLinearHardening", true,
         "no statement makes it (its statement makes DruckerPragerNonAssociateLinearHardeningIndependent)"},
        {"DruckerPragerNonAssociateArmstrongFrederick", true,
         "no statement makes it (its statement makes DruckerPragerNonAssociateArmstrongFrederickIndependent)"},
        {"VonMisesArmstrongFrederick", true,
         "no statement makes it (its statement makes VonMisesArmstrongFrederickIndependent)"},
        {"RoundedMohrCoulomb", true, "no statement makes it (roundedMohrCoulomb makes RoundedMohrCoulombIndependent)"},
        {"DruckerPragerArmstrongFrederickNE", true,
         "no statement makes it (its statement makes DruckerPragerAssociateArmstrongFrederickDuncanChangIndependent)"},
        {"sanisand2004", true, "no statement makes it (sanisand2004 makes SANISAND2004Independent)"},
        {"ElasticIsotropic3DST", true, "no statement makes it: linear_elastic_isotropic_3d_ST has no spelling"},
        {"GenericSection1d", true, kRecordOnly},
        {"SectionAggregator", true, kRecordOnly},
        {"FiberSection3d", true, "no statement makes it (FiberSection makes FiberSectionGJ)"},
        {"ElasticPlateSection", true, kRecordOnly},
        {"MembranePlateFiberSection", false,
         "no material of this version gives the plate-fibre point it needs: a shell on one has no stiffness"},
        {"Bidirectional", true, kRecordOnly},
        {"ElasticShearSection3d", true, kRecordOnly},
    };
    return all;
}

// The element, material and section statements of the language reference
// that no row gives, and why.
const std::map<std::string, std::string>& excludedStatements() {
    static const std::map<std::string, std::string> all = {
        {"8NodeBrickST", "its material is made by no statement (EightNodeBrickOrderTwoST above)"},
        {"8NodeBrick_fluid_incompressible_up", "EightNodeBrick_fluid_incompressible_up above"},
        {"beam_displacement_based", "not available: the statement makes no element and says so"},
        {"SuperElementLinearElasticImport", "not available: the statement makes no element and says so"},
        {"sanisand2004_legacy", "NewTemplate3Dep above"},
        {"sanisand2008", "NewTemplate3Dep above"},
        {"stochastic_uniaxial_Armstrong_Frederick", "StochasticArmstrongFrederickUniaxialMaterial above"},
        {"Membrane_Plate_Fiber", "MembranePlateFiberSection above"},
    };
    return all;
}

// The kinds of class the walk takes: elements, materials and sections.
const std::set<std::string> kWalkKinds = {"ELE", "MAT", "ND", "NDLT", "NDST", "SEC", "COSSERAT"};

// ------------------------------------------------------------------ the row test

class LoadCaseWalk : public ::testing::TestWithParam<Row> {
protected:
    static void SetUpTestSuite() { registerRestartClasses(); }
};

std::string safeName(const std::string& name) {
    std::string s;
    for (char c : name) s += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return s;
}

TEST_P(LoadCaseWalk, TheSmallCaseAfterANonlinearOneIsTheSmallCaseAlone) {
    const Row& row = GetParam();
    // The runs' names (their folders below work/ of the working folder).
    const std::string scratch = "load_case_walk_" + safeName(row.name);
    const Files files = {{"c1.txt", path(row.d1, kSteps)}, {"c2.txt", path(row.d2, 1)},
                         {"zero.txt", path(0.0, kSteps)}, {"hold.txt", "0 1\n1000 1\n"}};
    const std::string head = "model name \"w\";\nnew loading stage \"s\";\n" + row.model + "\n";
    const std::string c1 = caseText(row, "c1", 10, "c1.txt", kSteps, false);
    const std::string c1t = caseText(row, "c1", 10, "c1.txt", kSteps, true);
    const std::string c2 = caseText(row, "c2", 30, "c2.txt", 1, false) + (row.noRestart.empty() ? "save model;\n" : "");

    const VeskRun alone = runVesk(scratch + "_alone", head + c2 + "bye;\n", files);
    ASSERT_EQ(alone.status, 0) << alone.output;
    const VeskRun after = runVesk(scratch + "_after", head + c1 + c2 + "bye;\n", files);
    ASSERT_EQ(after.status, 0) << after.output;
    VeskRun read;
    fs::path firstFile;
    if (row.noRestart.empty()) {
        const VeskRun first = runVesk(scratch + "_first", head + c1 + "save model;\nbye;\n", files);
        ASSERT_EQ(first.status, 0) << first.output;
        firstFile = savedFile(first, "c1");
        ASSERT_FALSE(firstFile.empty()) << first.output;
        Files withFile = files;
        const restart_layout::Bytes firstBytes = bytesOf(firstFile);
        withFile.emplace_back("first.vesk", std::string(firstBytes.begin(), firstBytes.end()));
        read = runVesk(scratch + "_read", "restart model using file \"first.vesk\";\n" + c2 + "bye;\n", withFile);
        ASSERT_EQ(read.status, 0) << read.output;
    }

    // The classes the row names are those the model holds.
    if (row.noRestart.empty()) {
        Domain domain;
        RecordingBroker broker;
        ASSERT_EQ(restart::read(domain, firstFile.string(), broker), 0);
        std::ifstream in(fs::path(VESK_SOURCE_DIR) / "src/domain/class_tags.tab");
        const class_reference::Reference reference = class_reference::read(in);
        for (const std::string& name : row.classes) {
            bool found = false, made = false;
            for (const class_reference::Row& r : reference.rows)
                if (r.name == name) {
                    found = true;
                    made = made || broker.made.count({r.kind, r.tag});
                }
            EXPECT_TRUE(found) << name << " is no class of class_tags.tab";
            std::string list;
            for (const KindTag& kt : broker.made) list += " " + kt.first + " " + std::to_string(kt.second);
            EXPECT_TRUE(made) << "the model of the row makes no " << name << " (it makes" << list << ")";
        }
    }

    // c1 went nonlinear: its reaction after eight equal steps is not eight
    // times the first step's.
    const std::vector<double> r1 = reactions(resultOf(after, "c1"), row.node, row.dofIndex);
    ASSERT_EQ(r1.size(), static_cast<std::size_t>(kSteps + 1)) << after.output;
    const double departure = std::fabs(r1[kSteps] - kSteps * r1[1]) / std::max(std::fabs(r1[kSteps]), 1e-300);
    if (row.linear.empty()) {
        EXPECT_GT(departure, 0.05) << "c1 does not drive the row nonlinear: reactions " << r1[1] << " then "
                                   << r1[kSteps];
    }
    // c2 alone moved the model.
    const std::vector<double> r2 = reactions(resultOf(alone, "c2"), row.node, row.dofIndex);
    ASSERT_EQ(r2.size(), 2u);
    EXPECT_NE(r2[1], 0.0) << "c2 moves nothing";

    const fs::path reference = savedFile(alone, "c2");
    ASSERT_TRUE(!reference.empty() || !row.noRestart.empty()) << alone.output;
    const std::vector<float> u = lastDisplacements(resultOf(alone, "c2"));
    const std::vector<float> gauss = lastGaussOutputs(resultOf(alone, "c2"));
    auto expectSame = [&](const char* what, const VeskRun& run, const fs::path& expected) {
        SCOPED_TRACE(what);
        expectClose(lastDisplacements(resultOf(run, "c2")), u, "displacements");
        expectClose(lastGaussOutputs(resultOf(run, "c2")), gauss, "Gauss-point outputs");
        if (!row.noRestart.empty()) return;
        const fs::path saved = savedFile(run, "c2");
        ASSERT_FALSE(saved.empty()) << run.output;
        for (const std::string& line : elementDifferences(expected, saved)) ADD_FAILURE() << line;
    };
    expectSame("after c1", after, reference);
    if (row.noRestart.empty()) expectSame("read from the file saved after c1", read, reference);
    if (row.noTransient.empty()) {
        // A transient case leaves the mass an element formed for it in its
        // record: c2 after a transient c1 is held to c2 after a transient
        // case at rest, whose displacements are those of c2 alone.
        const VeskRun rest = runVesk(scratch + "_rest", head + caseText(row, "c1", 10, "zero.txt", kSteps, true) + c2 + "bye;\n", files);
        ASSERT_EQ(rest.status, 0) << rest.output;
        expectClose(lastDisplacements(resultOf(rest, "c2")), u, "displacements after a transient case at rest");
        const VeskRun transient = runVesk(scratch + "_transient", head + c1t + c2 + "bye;\n", files);
        ASSERT_EQ(transient.status, 0) << transient.output;
        expectSame("after a transient c1", transient, savedFile(rest, "c2"));
    }
    if (!HasFailure())
        for (const char* run : {"alone", "after", "first", "read", "rest", "transient"})
            fs::remove_all(fs::current_path() / "work" / (scratch + "_" + run));
}

INSTANTIATE_TEST_SUITE_P(EveryClass, LoadCaseWalk, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<Row>& info) { return safeName(info.param.name); });

// The walk itself: every element, material and section class of
// class_tags.tab is made by a row or excluded with its reason (a class added
// to the program fails here until a row takes it or an exclusion says why),
// and every element, material and section statement of the language
// reference is given by a row or excluded. An exclusion that names no class,
// or a class a row makes, is stale; one that says no statement makes a class
// must not meet a saved model of the restart fixtures that holds it.
TEST(LoadCaseWalkClasses, EveryClassAndStatementIsWalkedOrExcludedWithItsReason) {
    std::ifstream in(fs::path(VESK_SOURCE_DIR) / "src/domain/class_tags.tab");
    const class_reference::Reference reference = class_reference::read(in);
    ASSERT_TRUE(reference.errors.empty());
    std::map<std::string, KindTag> byName;
    std::map<KindTag, std::string> walked;
    for (const class_reference::Row& r : reference.rows)
        if (kWalkKinds.count(r.kind) && r.name != "-") {
            byName[r.name] = {r.kind, r.tag};
            walked[{r.kind, r.tag}] += (walked[{r.kind, r.tag}].empty() ? "" : " / ") + r.name;
        }
    ASSERT_GT(walked.size(), 200u);

    std::set<KindTag> made;
    std::set<std::string> statements;
    for (const Row& row : rows()) {
        for (const std::string& name : row.classes) {
            ASSERT_TRUE(byName.count(name)) << row.name << " names " << name << ", no class of the walk's kinds";
            made.insert(byName[name]);
        }
        std::istringstream words(row.model);
        for (std::string word, previous; words >> word; previous = word)
            if (previous == "type") statements.insert(word);
    }
    std::set<KindTag> excluded;
    const std::vector<IndexRow> index = readIndex();
    for (const Excluded& e : excludedClasses()) {
        ASSERT_TRUE(byName.count(e.name)) << "the exclusion of " << e.name << " names no class of the walk's kinds";
        const KindTag kt = byName[e.name];
        EXPECT_FALSE(made.count(kt)) << e.name << " is excluded, and a row makes it";
        EXPECT_TRUE(excluded.insert(kt).second) << e.name << " is excluded twice";
        EXPECT_FALSE(std::string(e.reason).empty()) << e.name;
        if (!e.noStatement) continue;
        for (const IndexRow& row : index) {
            if (row.kindTag != kt) continue;
            EXPECT_TRUE(row.isRecord() || row.fixture == "-" || row.fixture.starts_with("older/"))
                << e.name << " is excluded as made by no statement, and the saved model " << row.fixture
                << " of the restart fixtures holds it (INDEX line " << row.line << ")";
        }
    }
    for (const auto& [kt, names] : walked)
        EXPECT_TRUE(made.count(kt) || excluded.count(kt))
            << names << " (" << kt.first << " " << kt.second
            << ") is walked by no row and excluded by no reason: give it a row, or an exclusion that says why";

    std::ifstream examples(fs::path(VESK_BINARY_DIR) / "src/language/grammar/language_examples.txt");
    ASSERT_TRUE(examples.good());
    std::set<std::string> inReference;
    for (std::string line; std::getline(examples, line);) {
        std::istringstream words(line.substr(line.find('\t') + 1));
        std::string a, b, c, d, e, type;
        if (!(words >> a >> b >> c >> d >> e >> type) || a != "add" || e != "type") continue;
        if (b == "element" || b == "material" || b == "section") inReference.insert(type);
    }
    ASSERT_GT(inReference.size(), 100u);
    for (const std::string& type : inReference)
        EXPECT_TRUE(statements.count(type) || excludedStatements().count(type))
            << "the statement type " << type << " is given by no row and excluded by no reason";
    for (const auto& [type, reason] : excludedStatements()) {
        EXPECT_TRUE(inReference.count(type)) << "the excluded statement " << type << " is not in the reference";
        EXPECT_FALSE(statements.count(type)) << type << " is excluded, and a row gives it";
    }
}

}  // namespace
}  // namespace restart_fixtures
