// An element added in a later stage, on nodes that an earlier stage moved,
// starts free of strain there: it carries only what comes after it joined.
// Walked over every element statement of the language (the examples of the
// grammar's reference, each statement and its forms): nodes A are held at
// u0 = 1 cm along one DOF by a first stage (every other DOF held), and a
// later stage adds new nodes B, the element on A and B and loads P on B
// along that DOF. By hand, from each element's own closed-form stiffness k,
// B moves P / k and the element's force is P, so that the reactions at A
// add up to minus the loads; a stage that took the strain from the nodes'
// total displacements gives B u0 + P / k (Newton) or an element force of
// k u0 + P (a step without convergence check). Each class runs
//   - a static stage under Newton and one without a convergence check;
//   - a transient stage with no load, under Newton and without a
//     convergence check: B stays where it is;
//   - a static stage saved to a restart file and read back, a third stage
//     adding P / 2: B moves 3 P / (2 k), the reactions -3 P / 2, which holds
//     only if the file keeps the displacements the element counts from.
// and again with nodes A moved the negative way, u0 = -1 cm (as gravity
// settles a soil before a structure joins it), through the static and the
// transient stages.
// A statement that cannot be set up so is listed with the reason; a
// statement in neither table, or a row for a statement the language does
// not have, fails the walk.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "StageResults.h"
#include "VeskRun.h"

namespace {

// The first stage's displacement of the nodes A: raised, and settled.
constexpr double raised = 0.01, settled = -0.01;
constexpr double P = 1000.0;

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// The forms of an element statement: the plain one, the one that names a
// Gauss rule and a contact's pairing form (a container that pairs brick
// faces).
enum class Form { plain, gauss, paired };

const char* formName(Form f) { return f == Form::plain ? "" : f == Form::gauss ? " (Gauss rule)" : " (paired faces)"; }

struct Point {
    int tag;
    double x, y, z;
};

// One statement's set-up: what the first stage holds and moves, what the
// later stage adds, its loads and the hand displacements.
struct Case {
    std::string name;  // the test's name
    double u0 = raised;  // the first stage's displacement of the nodes A
    std::string type;  // the statement's type word
    Form form = Form::plain;
    std::string model;        // materials and sections
    std::vector<Point> moved;  // nodes A
    int movedDofs = 3;
    std::string firstElements;  // elements of the first stage, on nodes A alone (rigidly moved)
    std::vector<Point> added;   // nodes added with the element, free along `dof` alone
    int addedDofs = 3;
    int dof = 0;                // 0, 1, 2: x, y, z
    std::string element;        // the statements of what is added
    std::vector<std::pair<int, double>> loads;  // node, force along dof (N)
    std::vector<std::pair<int, double>> hand;   // node, displacement along dof by hand (m)
    // The same after the third stage, where it is not 3/2 of them.
    std::vector<std::pair<int, double>> handAfterRestart;
    double relativeTolerance = 2e-5;
    bool masses = true;      // nodes of 3 or 6 DOFs get masses for the transient stage
    std::string staticWhy;  // a class without static runs: why
};

std::vector<std::string> dofNames(int dofs) {
    switch (dofs) {
    case 3: return {"ux", "uy", "uz"};
    case 4: return {"ux", "uy", "uz", "p"};
    case 6: return {"ux", "uy", "uz", "rx", "ry", "rz"};
    case 7: return {"ux", "uy", "uz", "p", "Ux", "Uy", "Uz"};
    }
    return {};
}

std::string fixAllBut(int tag, int dofs, int dof) {
    std::string s;
    const std::vector<std::string> names = dofNames(dofs);
    for (int k = 0; k < dofs; ++k)
        if (k != dof) s += " " + names[static_cast<std::size_t>(k)];
    return s.empty() ? "" : "fix node No " + std::to_string(tag) + " dofs" + s + ";\n";
}

std::string nodeStatement(const Point& p, int dofs, const std::string& extra = "") {
    return "add node No " + std::to_string(p.tag) + " at (" + number(p.x) + "*m, " + number(p.y) + "*m, " +
           number(p.z) + "*m) with " + std::to_string(dofs) + " dofs" + extra + ";\n";
}

const char* const newton =
    "define load factor increment 1;\n"
    "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-6 maximum_iterations = 50;\n"
    "define algorithm Newton;\ndefine solver UMFPack;\n";
const char* const noCheck =
    "define load factor increment 1;\ndefine algorithm With_no_convergence_check;\ndefine solver UMFPack;\n";

enum class Stage { newton, noCheck, transient, transientNoCheck, saved };

// The script of a run: the first stage moves A, then the element and B
// join and the second stage loads B (or, transient, runs with no load).
std::string script(const Case& c, Stage run, const std::string& nodeExtra) {
    const std::string dof = dofNames(3)[static_cast<std::size_t>(c.dof)];
    std::string s = "model name \"later\";\n" + c.model;
    for (const Point& p : c.moved) {
        s += nodeStatement(p, c.movedDofs, nodeExtra);
        s += fixAllBut(p.tag, c.movedDofs, c.dof);
        s += "add single point constraint to node No " + std::to_string(p.tag) + " dof to constrain " + dof +
             " constraint value of " + number(c.u0) + "*m;\n";
    }
    s += c.firstElements;
    s += "new loading stage \"move\";\n" + std::string(newton) + "simulate 1 steps using static algorithm;\n";
    for (const Point& p : c.added) {
        s += nodeStatement(p, c.addedDofs, nodeExtra);
        s += fixAllBut(p.tag, c.addedDofs, c.dof);
    }
    s += c.element;
    if (run == Stage::transient || run == Stage::transientNoCheck) {
        if (c.masses)
            for (const auto* nodes : {&c.moved, &c.added})
                for (const Point& p : *nodes) {
                    const int dofs = nodes == &c.moved ? c.movedDofs : c.addedDofs;
                    if (dofs != 3 && dofs != 6) continue;
                    s += "add mass to node No " + std::to_string(p.tag) + " mx = 1000*kg my = 1000*kg mz = 1000*kg" +
                         (dofs == 6 ? " Imx = 1*kg*m^2 Imy = 1*kg*m^2 Imz = 1*kg*m^2" : "") + ";\n";
                }
        s += "new loading stage \"add\";\n" + std::string(run == Stage::transient ? newton : noCheck) +
             "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
             "simulate 20 steps using transient algorithm time_step = 0.001*s;\nbye;\n";
        return s;
    }
    s += "new loading stage \"add\";\noutput support reactions;\n";
    const char* force = c.dof == 0 ? "Fx" : c.dof == 1 ? "Fy" : "Fz";
    int load = 1;
    for (const auto& [node, p] : c.loads)
        s += "add load No " + std::to_string(load++) + " to node No " + std::to_string(node) + " type linear " + force +
             " = " + number(p) + "*N;\n";
    s += std::string(run == Stage::noCheck ? noCheck : newton) + "simulate 1 steps using static algorithm;\n";
    if (run == Stage::saved) s += "save model;\n";
    return s + "bye;\n";
}

// The run after the restart: a third stage adds half the loads again.
std::string afterRestart(const Case& c) {
    std::string s = "restart model using file \"later_add_at_load_factor_1._RESTART.vesk\";\n"
                    "model name \"later\";\nnew loading stage \"more\";\noutput support reactions;\n";
    const char* force = c.dof == 0 ? "Fx" : c.dof == 1 ? "Fy" : "Fz";
    int load = 100;
    for (const auto& [node, p] : c.loads)
        s += "add load No " + std::to_string(load++) + " to node No " + std::to_string(node) + " type linear " + force +
             " = " + number(0.5 * p) + "*N;\n";
    return s + newton + "simulate 1 steps using static algorithm;\nbye;\n";
}

// ------------------------------------------------------------ the cases

const char* const uniaxial = "add material No 1 type uniaxial_elastic elastic_modulus = 200*GPa "
                             "viscoelastic_modulus = 0*Pa*s;\n";
// E = 100 MPa, nu = 0: G = 50 MPa, uniaxial strain under E.
constexpr double E3 = 100e6;
const char* const solid = "add material No 1 type linear_elastic_isotropic_3d mass_density = 0*kg/m^3 "
                          "elastic_modulus = 100*MPa poisson_ratio = 0.0;\n";

// Beam constants: A = 0.01 m^2, E = 200 GPa, Iy = 2e-5 m^4, L = 2 m.
constexpr double beamA = 0.01, beamE = 200e9, beamIy = 2e-5, beamL = 2.0;
const char* const beamConstants =
    "cross_section = 0.01*m^2 elastic_modulus = 200*GPa shear_modulus = 80*GPa torsion_Jx = 3e-5*m^4 "
    "bending_Iy = 2e-5*m^4 bending_Iz = 8e-5*m^4 mass_density = 0*kg/m^3";
const char* const beamAxes = "xz_plane_vector = (0, 0, 1) joint_1_offset = (0*m, 0*m, 0*m) joint_2_offset = (0*m, 0*m, "
                             "0*m)";
const char* const elasticSection =
    "add section No 1 type elastic3d elastic_modulus = 200*GPa cross_section = 0.01*m^2 bending_Iz = 8e-5*m^4 "
    "bending_Iy = 2e-5*m^4 shear_modulus = 80*GPa torsion_Jx = 3e-5*m^4;\n";

// Two nodes, A = 1 at the origin and B = 2 at `b`, one element between them
// of stiffness k along the DOF; P on B.
Case twoNodes(const std::string& name, const std::string& type, int dofs, Point b, int dof, const std::string& model,
              const std::string& element, double k, double load = P) {
    Case c;
    c.name = name;
    c.type = type;
    c.model = model;
    c.moved = {{1, 0, 0, 0}};
    c.added = {b};
    c.movedDofs = c.addedDofs = dofs;
    c.dof = dof;
    c.element = element;
    c.loads = {{2, load}};
    c.hand = {{2, load / k}};
    return c;
}

std::vector<Case> lineCases(double u0) {
    std::vector<Case> cases;
    const Point along{2, 2, 0, 0};
    cases.push_back(twoNodes("truss", "truss", 3, along, 0, uniaxial,
                             "add element No 1 type truss with nodes (1, 2) use material No 1 cross_section = "
                             "0.001*m^2 mass_density = 0*kg/m^3;\n",
                             200e9 * 0.001 / 2.0));
    cases.push_back(twoNodes("Kelvin_Voigt", "Kelvin_Voigt", 3, along, 0, "",
                             "add element No 1 type Kelvin_Voigt with nodes (1, 2) axial_stiffness = 1e6*N/m "
                             "axial_viscous_damping = 0*N*s/m;\n",
                             1e6));
    Case inerter = twoNodes("Inerter", "Inerter", 3, along, 0, "",
                            "add element No 1 type Inerter with nodes (1, 2) inertance = 100*kg;\n", 1.0);
    inerter.staticWhy = "an inerter has no stiffness: a static load on its free node finds no equilibrium";
    cases.push_back(inerter);
    // The shear column: G A / h along x.
    cases.push_back(twoNodes("ShearBeam", "ShearBeam", 3, {2, 0, 0, 1}, 0, solid,
                             "add element No 1 type ShearBeam with nodes (1, 2) cross_section = 1*m^2 use material "
                             "No 1;\n",
                             0.5 * E3 * 1.0 / 1.0));
    // EA / L along the member; the guided cantilever 12 E Iy / L^3 across it.
    const double axial = beamE * beamA / beamL;
    for (const char* type : {"beam_elastic", "beam_elastic_lumped_mass", "beam_9dof_elastic"})
        cases.push_back(twoNodes(type, type, 6, along, 0, "",
                                 std::string("add element No 1 type ") + type + " with nodes (1, 2) " + beamConstants +
                                     " " + beamAxes + ";\n",
                                 axial));
    cases.push_back(twoNodes("beam_elastic_bending", "beam_elastic", 6, along, 2, "",
                             std::string("add element No 1 type beam_elastic with nodes (1, 2) ") + beamConstants +
                                 " " + beamAxes + ";\n",
                             12.0 * beamE * beamIy / (beamL * beamL * beamL)));
    cases.push_back(twoNodes("beam_elastic_Timoshenko", "beam_elastic_Timoshenko", 6, along, 0, "",
                             std::string("add element No 1 type beam_elastic_Timoshenko with nodes (1, 2) ") +
                                 beamConstants + " shear_correction_coefficient = 0.833 " + beamAxes + ";\n",
                             axial));
    cases.push_back(twoNodes("beam_elastic_Timoshenko_directional", "beam_elastic_Timoshenko_directional", 6, along, 0,
                             "",
                             std::string("add element No 1 type beam_elastic_Timoshenko_directional with nodes (1, "
                                         "2) ") +
                                 beamConstants + " shear_correction_coefficient_y = 0.833 "
                                                 "shear_correction_coefficient_z = 0.5 " +
                                 beamAxes + ";\n",
                             axial));
    // The beams of a coordinate transformation take their axis and length
    // from where their nodes stand when they join: node 1 has moved u0
    // towards node 2, L = 2 m - u0.
    const double fromWhereTheyStand = beamE * beamA / (beamL - u0);
    cases.push_back(twoNodes("beam_elastic_corotational", "beam_elastic_corotational", 6, along, 0, "",
                             std::string("add element No 1 type beam_elastic_corotational with nodes (1, 2) ") +
                                 beamConstants + " " + beamAxes + ";\n",
                             fromWhereTheyStand));
    for (const char* type : {"BeamColumnDispFiber3d", "BeamColumnDispFiber3d_Corotational"})
        cases.push_back(twoNodes(type, type, 6, along, 0, elasticSection,
                                 std::string("add element No 1 type ") + type +
                                     " with nodes (1, 2) number_of_integration_points = 5 section_number = 1 "
                                     "mass_density = 0*kg/m^3 " +
                                     beamAxes + ";\n",
                                 fromWhereTheyStand));
    // The bearing's shear across its axis: k0 + k2 = kInit while elastic.
    cases.push_back(twoNodes(
        "bearing_elastomeric_plasticity3d", "bearing_elastomeric_plasticity3d", 6, {2, 1, 0, 0}, 1,
        "add material No 1 type uniaxial_elastic elastic_modulus = 1*GPa viscoelastic_modulus = 0*Pa*s;\n",
        "add element No 1 type bearing_elastomeric_plasticity3d with nodes (1, 2) use material No 1 mass = 0*kg "
        "initial_elastic_modulus = 1e6*N/m characteristic_strength = 1e5*N alpha1 = 0.1 alpha2 = 0 mu = 2 "
        "torsional_stiffness = 1e6*N*m moment_x_stiffness = 1e6*N*m moment_y_stiffness = 1e6*N*m local_y_vector = "
        "(0, 1, 0) local_z_vector = (0, 0, 1) shear_length_ratio = 0.5;\n",
        1e6));
    return cases;
}

// The stochastic shear beam on nodes of two polynomial-chaos terms, of a
// modulus whose random variable hardly spreads (a standard deviation of
// 1e-4 of its mean of 1: the mean of 1 / X is 1 + 1e-8): its mean term's
// stiffness E0 A / L across the axis (the deterministic statements act on
// the mean terms).
Case stochasticBeam() {
    Case c = twoNodes("stochastic_shear_beam", "stochastic_shear_beam", 3, {2, 0, 0, 2}, 0,
                      "add random variable No 1 with Lognormal distribution mean = 1 standard_deviation = 1e-4;\n"
                      "Hermite polynomial chaos expansion to random variable No 1 with order 1;\n"
                      "add random field No 1 with Hermite polynomial chaos dimension 1 order 1;\n"
                      "add triple product No 1 with Hermite polynomial chaos from random field (1, 1, 1);\n"
                      "add double product No 1 with Hermite polynomial chaos from random field (1, 1);\n"
                      "add material No 1 type stochastic_uniaxial_elastic uncertain_elastic_modulus = random "
                      "variable No 1 elastic_modulus_scale_factor = 1*MPa;\n",
                      "add element No 1 type stochastic_shear_beam with nodes (1, 2) use material No 1 triple "
                      "product No 1 cross_section = 0.5*m^2 mass_density = 1000*kg/m^3;\n",
                      1e6 * 0.5 / 2.0);
    c.masses = false;  // a node of a stochastic model takes no mass: the beam's density gives it
    return c;
}

// Four nodes in the plane z = 0, A = 1 (0, 0) and 4 (0, 1), B = 2 (1, 0) and
// 3 (1, 1) pulled along x: a membrane of width 1 m, 2 P = E t u over 1 m.
Case quadrilateral(const std::string& name, const std::string& type, int dofs, const std::string& model,
                   const std::string& element, double Et, double length = 1.0) {
    Case c;
    c.name = name;
    c.type = type;
    c.model = model;
    c.moved = {{1, 0, 0, 0}, {4, 0, 1, 0}};
    c.added = {{2, 1, 0, 0}, {3, 1, 1, 0}};
    c.movedDofs = c.addedDofs = dofs;
    c.dof = 0;
    c.element = element;
    c.loads = {{2, P}, {3, P}};
    const double u = 2.0 * P * length / Et;
    c.hand = {{2, u}, {3, u}};
    return c;
}

std::vector<Case> surfaceCases(double u0) {
    std::vector<Case> cases;
    // E = 100 MPa, t = 0.1 m.
    const double Et = E3 * 0.1;
    for (const char* type : {"4NodeShell_MITC4", "4NodeShell_NewMITC4", "4NodeShell_ANDES"})
        cases.push_back(quadrilateral(type, type, 6, solid,
                                      std::string("add element No 1 type ") + type +
                                          " with nodes (1, 2, 3, 4) use material No 1 thickness = 0.1*m;\n",
                                      Et));
    // The nonlinear shell takes its frame from where its nodes stand: the
    // membrane is 1 m - u0 long.
    // Its strains grow by the steps' increments on the frame where the nodes
    // stand, the third stage's on the length the second left, 1 m - u0 +
    // u2.
    Case nonlinear = quadrilateral("4NodeShell_NLDKGQ", "4NodeShell_NLDKGQ", 6,
                                   "add section No 1 type Elastic_Membrane_Plate elastic_modulus = 100*MPa "
                                   "poisson_ratio = 0 thickness = 0.1*m mass_density = 0*kg/m^3;\n",
                                   "add element No 1 type 4NodeShell_NLDKGQ with nodes (1, 2, 3, 4) section_number = "
                                   "1;\n",
                                   Et, 1.0 - u0);
    const double u2 = 2.0 * P * (1.0 - u0) / Et, u3 = u2 + 2.0 * (0.5 * P) * (1.0 - u0 + u2) / Et;
    nonlinear.handAfterRestart = {{2, u3}, {3, u3}};
    cases.push_back(nonlinear);
    // The triangle A = 1 (0, 0), 3 (0, 1), B = 2 (1, 0): u = x u2, the
    // strain energy E t (1/2) u2^2 / 2: k = E t / 2.
    Case triangle = quadrilateral("3NodeShell_ANDES", "3NodeShell_ANDES", 6, solid,
                                  "add element No 1 type 3NodeShell_ANDES with nodes (1, 2, 3) use material No 1 "
                                  "thickness = 0.1*m;\n",
                                  Et);
    triangle.moved = {{1, 0, 0, 0}, {3, 0, 1, 0}};
    triangle.added = {{2, 1, 0, 0}};
    triangle.loads = {{2, P}};
    triangle.hand = {{2, 2.0 * P / Et}};
    cases.push_back(triangle);
    // The plane quadrilaterals on the plane-stress concrete, far below its
    // tensile strength: E = 30 GPa, t = 0.1 m, and t = 1 for the nonlinear
    // one.
    const char* concrete = "add material No 1 type PlasticDamageConcretePlaneStress elastic_modulus = 30*GPa "
                           "poisson_ratio = 0.0 tensile_yield_strength = 3*MPa compressive_yield_strength = 30*MPa "
                           "plastic_deformation_rate = 0.4 damage_parameter_Ap = 0.5 damage_parameter_An = 2 "
                           "damage_parameter_Bn = 0.75;\n";
    cases.push_back(quadrilateral("ElasticFourNodeQuad", "ElasticFourNodeQuad", 3, concrete,
                                  "add element No 1 type ElasticFourNodeQuad with nodes (1, 2, 3, 4) use material No 1 "
                                  "thickness = 0.1*m;\n",
                                  30e9 * 0.1));
    cases.push_back(quadrilateral("NonlinearFourNodeQuad", "NonlinearFourNodeQuad", 3, concrete,
                                  "add element No 1 type NonlinearFourNodeQuad with nodes (1, 2, 3, 4) use material "
                                  "No 1;\n",
                                  30e9 * 1.0));
    return cases;
}

// The bricks: a unit cube of E = 100 MPa, nu = 0, its face z = 0 moved, the
// other nodes added and pulled by a total 4 P on the face z = 1 in its
// consistent nodal loads: u = 4 P z / E.
struct BrickNodes {
    std::vector<Point> points;  // in the element's order
    int given;                  // the nodes named (20 of the 8_27 brick, the rest 0)
    int count;
};

BrickNodes brickNodes(int n) {
    const double corner[8][3] = {{1, 1, 1}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}};
    std::vector<Point> p;
    for (int i = 0; i < 8; ++i) p.push_back({100 + i, corner[i][0], corner[i][1], corner[i][2]});
    auto mid = [&](int a, int b) {
        p.push_back({100 + static_cast<int>(p.size()), (corner[a][0] + corner[b][0]) / 2,
                     (corner[a][1] + corner[b][1]) / 2, (corner[a][2] + corner[b][2]) / 2});
    };
    if (n >= 20) {
        const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                  {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
        for (const auto& e : edges) mid(e[0], e[1]);
    }
    if (n == 27) {
        const double faces[7][3] = {{0.5, 0.5, 0.5}, {0.5, 1, 0.5}, {0, 0.5, 0.5}, {0.5, 0, 0.5},
                                    {1, 0.5, 0.5},   {0.5, 0.5, 1}, {0.5, 0.5, 0}};
        for (const auto& f : faces) p.push_back({100 + static_cast<int>(p.size()), f[0], f[1], f[2]});
    }
    return {p, static_cast<int>(p.size()), n};
}

// The share of the face z = 1 of a node there: 8 nodes 1/4 each; 20 nodes
// -1/12 at the corners, 1/3 at the mid-sides; 27 nodes 1/36, 1/9, 4/9.
double faceShare(int n, const Point& p) {
    const int halves = (p.x == 0.5) + (p.y == 0.5);
    if (n == 8) return 0.25;
    if (n == 20) return halves == 0 ? -1.0 / 12.0 : 1.0 / 3.0;
    return halves == 0 ? 1.0 / 36.0 : halves == 1 ? 1.0 / 9.0 : 4.0 / 9.0;
}

const char* const porous = " porosity = 0.4 alpha = 1 rho_s = 2650*kg/m^3 rho_f = 1000*kg/m^3 k_x = 1e-9*m^3*s/kg "
                           "k_y = 1e-9*m^3*s/kg k_z = 1e-9*m^3*s/kg K_s = 36*GPa K_f = 2.2*GPa";

Case brick(const std::string& type, Form form) {
    const int n = type.rfind("20", 0) == 0 ? 20 : type.rfind("27", 0) == 0 ? 27 : type.rfind("8_27", 0) == 0 ? 20 : 8;
    const bool upU = type.ends_with("_upU"), up = !upU && type.ends_with("_up");
    BrickNodes nodes = brickNodes(n);
    Case c;
    c.name = type + (form == Form::gauss ? "_gauss" : "");
    c.type = type;
    c.form = form;
    c.model = solid;
    c.movedDofs = c.addedDofs = upU ? 7 : up ? 4 : 3;
    c.dof = 2;
    std::string list;
    for (const Point& p : nodes.points) {
        (p.z == 0.0 ? c.moved : c.added).push_back(p);
        list += (list.empty() ? "" : ", ") + std::to_string(p.tag);
        if (p.z == 1.0) c.loads.emplace_back(p.tag, 4.0 * P * faceShare(n, p));
        if (p.z != 0.0) c.hand.emplace_back(p.tag, 4.0 * P * p.z / E3);
    }
    if (type.rfind("8_27", 0) == 0) list += ", 0, 0, 0, 0, 0, 0, 0";
    // A rule of 2 points leaves the 27-node brick zero-energy modes.
    const std::string rule = form == Form::gauss ? n == 27 && type.rfind("27", 0) == 0 ? " using 3 Gauss points each direction"
                                                                                   : " using 2 Gauss points each direction"
                                                 : "";
    c.element = "add element No 1 type " + type + rule +
                " with nodes (" + list + ") use material No 1" + (up || upU ? porous : "") + ";\n";
    return c;
}

// The Cosserat brick: sigma_zz = (2 mu + chi) eps_zz with lambda = 0.
Case cosseratBrick() {
    Case c = brick("8NodeBrick", Form::plain);
    c.name = c.type = "Cosserat8NodeBrick";
    c.movedDofs = c.addedDofs = 6;
    c.model = "add material No 1 type Cosserat_linear_elastic_isotropic_3d mass_density = 0*kg/m^3 lambda = 0*MPa mu "
              "= 50*MPa chi = 10*MPa pi1 = 0*N pi2 = 0*N pi3 = 300*N;\n";
    c.element = std::regex_replace(c.element, std::regex("type 8NodeBrick"), "type Cosserat8NodeBrick");
    for (auto& [node, u] : c.hand) u *= E3 / (2.0 * 50e6 + 10e6);
    return c;
}

// Two coincident nodes, the contact along the normal z (pressed) or its
// bond along x; node 1 of a coupled contact is a node of seven DOFs whose
// water (Ux, Uy, Uz) is held.
Case pointContact(const std::string& type, int dof, const std::string& constants, double k, bool coupled) {
    Case c = twoNodes(type, type, 3, {2, 0, 0, 0}, dof, "",
                      "add element No 1 type " + type + " with nodes (1, 2) " + constants + ";\n", k,
                      dof == 2 ? -P : P);
    if (coupled) c.movedDofs = 7;
    return c;
}

std::vector<Case> pointContacts() {
    const std::string plane = " contact_plane_vector = (0, 0, 1)";
    std::vector<Case> cases;
    cases.push_back(pointContact("BondedContact", 0, "penalty_stiffness = 1e6*N/m", 1e6, false));
    cases.push_back(pointContact("ForceBasedElasticContact", 2,
                                 "axial_stiffness = 1e6*N/m shear_stiffness = 1e6*N/m" + plane, 1e6, false));
    cases.push_back(pointContact("ForceBasedHardContact", 2,
                                 "axial_stiffness = 1e6*N/m shear_stiffness = 1e6*N/m axial_viscous_damping = "
                                 "0*N*s/m shear_viscous_damping = 0*N*s/m friction_ratio = 0.5" +
                                     plane,
                                 1e6, false));
    // The soft law's force kn0 g exp(beta g), of a stiffening rate that
    // changes nothing at this gap (beta g = 1e-9).
    cases.push_back(pointContact("ForceBasedSoftContact", 2,
                                 "initial_axial_stiffness = 1e6*N/m stiffning_rate = 1e-6*m^-1 max_axial_stiffness = "
                                 "2e6*N/m shear_stiffness = 1e6*N/m axial_viscous_damping = 0*N*s/m "
                                 "shear_viscous_damping = 0*N*s/m friction_ratio = 0.5" +
                                     plane,
                                 1e6, false));
    // Coupled: the contact on node 1's skeleton and the water's penalty
    // along the normal act in parallel on node 2 (the bond's one penalty
    // stiffness is both).
    cases.push_back(pointContact("CoupledBondedContact", 2,
                                 "penalty_stiffness = 1e6*N/m axial_viscous_damping = 0*N*s/m shear_viscous_damping = "
                                 "0*N*s/m" +
                                     plane,
                                 2e6, true));
    cases.push_back(pointContact("ForceBasedCoupledHardContact", 2,
                                 "axial_stiffness = 1e6*N/m axial_penalty_stiffness = 5e5*N/m shear_stiffness = "
                                 "1e6*N/m axial_viscous_damping = 0*N*s/m shear_viscous_damping = 0*N*s/m "
                                 "friction_ratio = 0.4" +
                                     plane,
                                 1.5e6, true));
    cases.push_back(pointContact("ForceBasedCoupledSoftContact", 2,
                                 "initial_axial_stiffness = 1e6*N/m stiffning_rate = 1e-6*m^-1 max_axial_stiffness = "
                                 "2e6*N/m axial_penalty_stiffness = 5e5*N/m shear_stiffness = 1e6*N/m "
                                 "axial_viscous_damping = 0*N*s/m shear_viscous_damping = 0*N*s/m friction_ratio = "
                                 "0.3" +
                                     plane,
                                 1.5e6, true));
    return cases;
}

// A statement of the grammar's reference with its nodes, number and
// constants replaced: `set` gives a constant's value by its name (those the
// statement does not name are left alone).
std::string fromExample(std::string statement, int number, int node1, int node2,
                        const std::map<std::string, std::string>& set) {
    statement = std::regex_replace(statement, std::regex("add element No [0-9]+"),
                                   "add element No " + std::to_string(number));
    statement = std::regex_replace(statement, std::regex("with nodes \\([0-9]+, [0-9]+\\)"),
                                   "with nodes (" + std::to_string(node1) + ", " + std::to_string(node2) + ")");
    for (const auto& [name, value] : set)
        statement = std::regex_replace(statement, std::regex(" " + name + " = [^ ;]+"), " " + name + " = " + value);
    return statement + "\n";
}

// The stress-based contacts: a unit brick below (nodes A, moved with it
// rigidly along z; a u-p-U brick, its water held, under a coupled contact)
// and one above (added, E = 100 MPa, free along z), joined by four contacts
// at the corners of their faces z = 1, each of the tributary area 1/4 m^2 of
// its node: k = kn A / L along the normal (kn + kp for a coupled one, its
// water's penalty in parallel), on a shear zone L = 1 m; a total 4 P presses
// the upper brick's top. The contacts' nodes 2 move -P / k, the top
// -P / k - 4 P / E.
Case stressContact(const std::string& type, Form form, const std::string& example) {
    const bool coupled = type.find("Coupled") != std::string::npos;
    Case c;
    c.name = type + (form == Form::paired ? "_paired" : "");
    c.type = type;
    c.form = form;
    c.model = solid;
    c.movedDofs = coupled ? 7 : 3;
    c.addedDofs = 3;
    c.dof = 2;
    const double corner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    for (int i = 0; i < 8; ++i) {
        c.moved.push_back({1 + i, corner[i][0], corner[i][1], corner[i][2]});
        c.added.push_back({11 + i, corner[i][0], corner[i][1], corner[i][2] + 1.0});
    }
    // The brick order: the top face (+,+), (-,+), (-,-), (+,-), then the
    // bottom face.
    auto bricked = [](int base) {
        const int order[8] = {7, 8, 5, 6, 3, 4, 1, 2};
        std::string list;
        for (int i : order) list += (list.empty() ? "" : ", ") + std::to_string(base + i);
        return list;
    };
    c.firstElements = std::string("add element No 1 type ") + (coupled ? "8NodeBrick_upU" : "8NodeBrick") +
                      " with nodes (" + bricked(0) + ") use material No 1" + (coupled ? porous : "") + ";\n";
    c.element = "add element No 2 type 8NodeBrick with nodes (" + bricked(10) + ") use material No 1;\n";
    const double kn = 1e8, kp = 5e7, L = 1.0, area = 0.25;
    std::map<std::string, std::string> set = {{"axial_stiffness", "1e8*Pa"},          {"initial_axial_stiffness", "1e8*Pa"},
                                              {"max_axial_stiffness", "2e8*Pa"},      {"stiffning_rate", "1e-6"},
                                              {"axial_penalty_stiffness", "5e7*Pa"}, {"shear_zone_thickness", "1*m"}};
    for (int i = 0; i < 4; ++i) c.element += fromExample(example, 21 + i, 5 + i, 11 + i, set);
    const double k = (kn + (coupled ? kp : 0.0)) * area / L;
    for (int i = 0; i < 4; ++i) {
        c.loads.emplace_back(15 + i, -P);
        c.hand.emplace_back(11 + i, -P / k);
        c.hand.emplace_back(15 + i, -P / k - 4.0 * P / E3);
    }
    return c;
}

// The statements of the grammar's reference that add an element: the type
// word and form of each, with its example.
struct Statement {
    std::string type;
    Form form;
    std::string example;
};

std::vector<Statement> elementStatements() {
    std::ifstream list(std::string(VESK_BINARY_DIR) + "/src/language/grammar/language_examples.txt");
    std::vector<Statement> found;
    std::string line;
    const std::regex statement("add element No [0-9]+ type ([A-Za-z0-9_]+) .*");
    while (std::getline(list, line)) {
        const std::string example = line.substr(line.find('\t') + 1);
        std::smatch m;
        if (!std::regex_match(example, m, statement)) continue;
        const Form form = example.find("Gauss points") != std::string::npos              ? Form::gauss
                          : example.find("surface_vector_relative_tolerance") != std::string::npos ? Form::paired
                                                                                                    : Form::plain;
        found.push_back({m[1], form, example});
    }
    return found;
}

// Statements that make no element that can be walked so, and why.
const std::map<std::string, std::string>& excluded() {
    static const std::map<std::string, std::string> reasons = {
        {"beam_displacement_based", "makes no element: the statement says so and fails"},
        {"SuperElementLinearElasticImport", "makes no element: the statement says so and fails"},
        {"8NodeBrickST", "no statement makes a single-precision material, so the statement is always refused"},
        {"8NodeBrick_fluid_incompressible_up",
         "its stiffness has no displacement columns (its forces act on its pressures alone): no displacement "
         "stiffness for a load on B"},
    };
    return reasons;
}

std::vector<Case> allCases(double u0 = raised) {
    std::vector<Case> cases = lineCases(u0);
    cases.push_back(stochasticBeam());
    for (Case& c : surfaceCases(u0)) cases.push_back(c);
    for (Case& c : pointContacts()) cases.push_back(c);
    for (const Statement& s : elementStatements()) {
        if (s.type.find("Brick") != std::string::npos && s.type != "Cosserat8NodeBrick" &&
            excluded().count(s.type) == 0)
            cases.push_back(brick(s.type, s.form));
        if (s.type.rfind("StressBased", 0) == 0) cases.push_back(stressContact(s.type, s.form, s.example));
    }
    cases.push_back(cosseratBrick());
    for (Case& c : cases) {
        c.u0 = u0;
        if (u0 < 0.0) c.name += "_settled";
    }
    return cases;
}

std::string key(const std::string& type, Form form) { return type + formName(form); }

TEST(ElementsAddedLater, TheWalkTakesEveryElementStatementOrSaysWhyNot) {
    const std::vector<Statement> statements = elementStatements();
    ASSERT_GT(statements.size(), 60u) << "the grammar's examples were not read";
    std::set<std::string> walked, grammar;
    for (const Case& c : allCases()) walked.insert(key(c.type, c.form));
    for (const Statement& s : statements) {
        grammar.insert(key(s.type, s.form));
        EXPECT_TRUE(walked.count(key(s.type, s.form)) != 0 || excluded().count(s.type) != 0)
            << "the walk neither takes nor names the statement " << s.example;
    }
    for (const std::string& k : walked) EXPECT_TRUE(grammar.count(k) != 0) << k << " is no statement of the language";
    for (const auto& [type, why] : excluded()) {
        bool inGrammar = false;
        for (const Statement& s : statements) inGrammar = inGrammar || s.type == type;
        EXPECT_TRUE(inGrammar) << type << " is no statement of the language";
        EXPECT_EQ(walked.count(key(type, Form::plain)), 0u) << type << " is both walked and left out";
    }
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ElementAddedLater : public testing::TestWithParam<Case> {};

// Checks the stage's displacements of the nodes with hand values (scaled)
// and the reactions along the DOF against minus the loads (scaled).
void expectHand(const Case& c, const StageResults& r, double scale, const std::string& what) {
    const bool own = scale != 1.0 && !c.handAfterRestart.empty();
    for (auto [node, u] : own ? c.handAfterRestart : c.hand) {
        if (own) u /= scale;
        EXPECT_NEAR(r.displacement(node, c.dof), scale * u, c.relativeTolerance * std::fabs(scale * u))
            << what << ": node " << node << " (hand " << scale * u << " m)";
    }
    double loads = 0.0;
    for (const auto& [node, p] : c.loads) loads += p;
    // Held nodes of seven DOFs take the water's share at its DOF along the
    // same axis (Ux, Uy, Uz).
    const double reactions = r.reactionSum(c.dof, -1) + (c.movedDofs == 7 ? r.reactionSum(4 + c.dof, -1) : 0.0);
    EXPECT_NEAR(reactions, -scale * loads, c.relativeTolerance * std::fabs(scale * loads))
        << what << ": the reactions along the DOF";
}

TEST_P(ElementAddedLater, CarriesOnlyWhatComesAfterIt) {
    const Case& c = GetParam();
    SCOPED_TRACE(key(c.type, c.form));
    const std::string nodeExtra = c.type == "stochastic_shear_beam" ? " polynomial_chaos_terms = 2" : "";
    const std::string folder = "added_later_" + c.name;
    if (c.staticWhy.empty()) {
        for (Stage run : {Stage::newton, Stage::noCheck}) {
            const char* what = run == Stage::newton ? "Newton" : "no convergence check";
            const VeskRun v = runVesk(folder, script(c, run, nodeExtra));
            ASSERT_EQ(v.status, 0) << what << "\n" << v.output;
            const StageResults r(v.resultFile("later", "add"));
            ASSERT_TRUE(r.ok()) << what << "\n" << v.output;
            expectHand(c, r, 1.0, what);
        }
    }
    // The restart file's displacements are those of the raised nodes' runs
    // (a run of the settled ones would hold nothing more).
    if (c.staticWhy.empty() && c.u0 > 0.0) {
        const VeskRun saved = runVesk(folder, script(c, Stage::saved, nodeExtra));
        ASSERT_EQ(saved.status, 0) << saved.output;
        const VeskRun again = runVesk(folder + "_restart", afterRestart(c), {restartFileOf(saved)});
        ASSERT_EQ(again.status, 0) << again.output;
        const StageResults r(again.resultFile("later", "more"));
        ASSERT_TRUE(r.ok()) << again.output;
        expectHand(c, r, 1.5, "after the restart file");
    }
    // A transient stage with no load: nothing moves the new nodes.
    for (Stage run : {Stage::transient, Stage::transientNoCheck}) {
        const char* what = run == Stage::transient ? "transient, Newton" : "transient, no convergence check";
        const VeskRun v = runVesk(folder, script(c, run, nodeExtra));
        ASSERT_EQ(v.status, 0) << what << "\n" << v.output;
        const StageResults r(v.resultFile("later", "add"));
        ASSERT_TRUE(r.ok()) << what << "\n" << v.output;
        ASSERT_GT(r.steps(), 10) << what;
        for (const Point& p : c.added)
            for (int s = 0; s < r.steps(); ++s)
                EXPECT_NEAR(r.displacement(p.tag, c.dof, s), 0.0, 1e-9 * std::fabs(c.u0))
                    << what << ": node " << p.tag << ", column " << s;
    }
}

// Row `row` of element `element`'s outputs at the last column.
double elementOutput(const StageResults& r, int element, int row) {
    const std::vector<int> index = r.file.ints("Model/Elements/Index_to_Element_Outputs");
    const std::vector<float> values = r.file.floats("Model/Elements/Element_Outputs");
    const std::size_t columns = r.file.shape("Model/Elements/Element_Outputs").at(1);
    return values.at(static_cast<std::size_t>(index.at(static_cast<std::size_t>(element)) + row) * columns +
                     columns - 1);
}

// A truss of k = 2e8 N/m from the held node 1 to node 2, pushed by 2e6 N to
// u2 = 1 cm.
const char* const pushedBar = R"(add material No 1 type uniaxial_elastic elastic_modulus = 200*GPa viscoelastic_modulus = 0*Pa*s;
add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;
add node No 2 at (1*m, 0*m, 0*m) with 3 dofs;
fix node No 1 dofs ux uy uz;
fix node No 2 dofs uy uz;
add element No 1 type truss with nodes (1, 2) use material No 1 cross_section = 0.001*m^2 mass_density = 0*kg/m^3;
new loading stage "push";
add load No 1 to node No 2 type linear Fx = 2e6*N;
define load factor increment 1;
define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-6 maximum_iterations = 20;
define algorithm Newton;
define solver UMFPack;
simulate 1 steps using static algorithm;
)";

// Two bars along x: truss 1 from the held node 1 to node 2 (k = 2e8 N/m),
// pushed by F = 2e6 N to u2 = 1 cm, and a Kelvin_Voigt link 2 from node 2
// to the held node 3 added after (k = 1e6 N/m), then the node's
// displacement removed (remove displacement from node): each element keeps
// its force, F in the truss and none in the link, and a stage with no new
// load moves nothing. Before, the truss took its strain from the node's
// displacement, lost its force, and the next stage moved node 2 back by
// F / (2e8 + 1e6).
TEST(ElementsAddedLater, ARemovedDisplacementLeavesEveryElementItsForce) {
    const std::string text = "model name \"k0\";\n" + std::string(pushedBar) + R"(add node No 3 at (2*m, 0*m, 0*m) with 3 dofs;
fix node No 3 dofs ux uy uz;
add element No 2 type Kelvin_Voigt with nodes (2, 3) axial_stiffness = 1e6*N/m axial_viscous_damping = 0*N*s/m;
remove displacement from node No 2;
new loading stage "rest";
output support reactions;
define load factor increment 1;
define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-6 maximum_iterations = 20;
define algorithm Newton;
define solver UMFPack;
simulate 1 steps using static algorithm;
bye;
)";
    const VeskRun run = runVesk("added_later_removed_displacement", text);
    ASSERT_EQ(run.status, 0) << run.output;
    const StageResults r(run.resultFile("k0", "rest"));
    ASSERT_TRUE(r.ok()) << run.output;
    EXPECT_NEAR(r.displacement(2, 0), 0.0, 1e-12);
    EXPECT_NEAR(elementOutput(r, 1, 1), 2e6, 1e-6 * 2e6) << "the truss's force";
    EXPECT_NEAR(elementOutput(r, 2, 2), 0.0, 1e-6) << "the link's force";
    EXPECT_NEAR(r.reactionSum(0, -1, {1}), -2e6, 1e-6 * 2e6);
    EXPECT_NEAR(r.reactionSum(0, -1, {3}), 0.0, 1e-6);
}

// A new elastic loading case starts the model as a fresh one: an element
// added in a later stage on a moved node counts from rest there, as every
// element of the model does. Truss 1 (held node 1 to node 2, k1 = 2e8 N/m)
// pushed to u2 = 1 cm, truss 2 from node 2 to a new node 3 (k2 = 2e8 N/m);
// the case pulls node 3 by P = 1000 N alone: u3 = P / k1 + P / k2, truss 2
// carries P.
TEST(ElementsAddedLater, ANewElasticLoadCaseCountsItFromRest) {
    const std::string text = "model name \"case\";\n" + std::string(pushedBar) + R"(add node No 3 at (2*m, 0*m, 0*m) with 3 dofs;
fix node No 3 dofs uy uz;
add element No 2 type truss with nodes (2, 3) use material No 1 cross_section = 0.001*m^2 mass_density = 0*kg/m^3;
new elastic loading case "pull";
add load No 2 to node No 3 type linear Fx = 1000*N;
define load factor increment 1;
define algorithm With_no_convergence_check;
define solver UMFPack;
simulate 1 steps using static algorithm;
bye;
)";
    const VeskRun run = runVesk("added_later_load_case", text);
    ASSERT_EQ(run.status, 0) << run.output;
    const StageResults r(run.resultFile("case", "pull"));
    ASSERT_TRUE(r.ok()) << run.output;
    const double k = 200e9 * 0.001 / 1.0;
    EXPECT_NEAR(r.displacement(3, 0), 1000.0 / k + 1000.0 / k, 1e-6 * 1e-5);
    EXPECT_NEAR(elementOutput(r, 2, 1), 1000.0, 1e-3) << "truss 2's force";
}

INSTANTIATE_TEST_SUITE_P(EveryStatement, ElementAddedLater, testing::ValuesIn(allCases()),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(EveryStatementOnSettledNodes, ElementAddedLater, testing::ValuesIn(allCases(settled)),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
