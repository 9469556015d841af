// One small model of every element and material family, taken through a
// first stage, saved, and taken through a second stage twice: straight on in
// the run that saved it, and from the restart file in a new run that knows
// nothing but the file (no material, setting or product defined again). The
// second stage must give the same results both ways: displacements at every
// step, and the Gauss-point and element outputs. The new run is a fresh
// process, so what a record leaves out (process-wide integration settings,
// tables the model keeps beside its elements) shows up here.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <utility>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "StageResults.h"
#include "VeskRun.h"

namespace {

// One test case as two pieces of input script. The builders below fill it and the test at the end
// wraps each piece in its own commands. The name goes into two run names and into the test's own
// name, so it has to be unique and made of letters and digits. It is a bare pointer, so it must
// point at text that outlives the vector, as string literals do.
struct Family {
    const char* name;
    // Runs under the loading stage "one", which the test opens. It may open further stages itself,
    // as the triaxial cases do, and it must not save the model, since the test adds that
    // statement.
    std::string first;   // stage one: the model, its loads and its analysis
    // Runs after the save in one process and after the restart in the other, so it may refer to
    // nodes by number but defines none. Its load numbers must differ from those in first, because
    // those loads are already in the model.
    std::string second;  // stage two: the loads it adds and its analysis
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of Family. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const Family& f, std::ostream* os) { *os << f.name; }

// ------------------------------------------------------------------ analyses

const char* const kNewton =
    "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-6 maximum_iterations = 50;\n"
    "define algorithm Newton;\ndefine solver UMFPack;\n";
// Defines no convergence test, which fits an algorithm that does not check for convergence. The
// multi-surface von Mises cases, the concrete damage case and the stochastic beam use it.
const char* const kLinear = "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\n";

// Static analysis whose increments add up to a load factor of 1: the default of 2 steps writes an
// increment of 0.5 twice. The algorithm text must come first and end its own statements. A steps
// value of 0 would divide by zero.
std::string statics(const char* algorithm, int steps = 2) {
    std::ostringstream s;
    // The stream prints six significant digits. The step counts in use, 1 and 2, give exact text
    // (1 and 0.5), while 3 would print 0.333333 and stop just short of the full load.
    s << algorithm << "define load factor increment " << 1.0 / steps << ";\nsimulate " << steps
      << " steps using static algorithm;\n";
    return s.str();
}

// Time-stepping analysis. The step length is pasted in as text with its unit, so it must be a
// valid expression of the input language. By default 3 steps of 0.002 s cover 0.006 s.
std::string transient(const char* algorithm, int steps = 3, const char* dt = "0.002*s") {
    std::ostringstream s;
    // Gamma 0.5 with beta 0.25 is the average-acceleration rule, which adds no numerical damping
    // of its own. A velocity or acceleration lost between the runs is therefore not damped away by
    // the integrator.
    s << algorithm << "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\nsimulate " << steps
      << " steps using transient algorithm time_step = " << dt << ";\n";
    return s.str();
}

// ------------------------------------------------------------------ models

const char* const kIntegration =
    "define NDMaterial constitutive integration algorithm Backward_Euler yield_function_relative_tolerance = 1e-7 "
    "stress_relative_tolerance = 1e-7 maximum_iterations = 50;\n";
// Takes the place of kIntegration through the last parameter of triaxial, so that a script holds
// one integration statement and not two that compete. The Sanisand2004 case uses it.
const char* const kSubincrements =
    "define NDMaterial constitutive integration algorithm Forward_Euler_Subincrement number_of_subincrements = 20;\n";

// Loads of `amount` kN along x and twice that down on the four upper nodes
// 5 to 8 of a cube, numbered from `first`.
std::string topLoads(int first, double amount) {
    // Each node takes two consecutive load numbers, so a call uses up the eight numbers from first
    // to first + 7. With first = 1, node 5 gets loads 1 and 2 and node 8 gets 7 and 8. The second
    // stage starts at 21, clear of these.
    std::ostringstream s;
    // An amount of 10 puts 10 kN along x and -20 kN along z on each node, in total 40 kN of shear
    // and 80 kN of pressure on the 1 m^2 top face.
    for (int n = 5; n <= 8; ++n)
        s << "add load # " << first + 2 * (n - 5) << " to node # " << n << " type linear Fx = " << amount
          << "*kN;\nadd load # " << first + 2 * (n - 5) + 1 << " to node # " << n
          << " type linear Fz = " << -2.0 * amount << "*kN;\n";
    return s.str();
}

// The nodes of a unit cube with `dofs` DOFs each: 1 to 4 at z = 0, fixed,
// and 5 to 8 at z = 1.
std::string cubeNodes(int dofs) {
    // The node statements come first and the fix statements last. triaxial relies on this order:
    // it cuts the text at the first "fix node" to get the nodes without their supports.
    std::ostringstream s;
    // x changes fastest, then y, then z, so nodes 1 to 4 do not run round the face: node 3 is (0,
    // 1, 0) and node 4 is (1, 1, 0). The element's node list has to reorder them.
    const double xyz[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    for (int n = 0; n < 8; ++n)
        s << "add node # " << n + 1 << " at (" << xyz[n][0] << "*m, " << xyz[n][1] << "*m, " << xyz[n][2] << "*m) with "
          << dofs << " dofs;\n";
    // "dofs all" also holds whatever a node carries beyond its displacements, such as the
    // rotations or fluid DOFs of the 4-, 6- and 7-DOF cubes.
    for (int n = 1; n <= 4; ++n) s << "fix node # " << n << " dofs all;\n";
    return s.str();
}

// Puts the grid numbering of cubeNodes into the order the bricks expect: the upper face first,
// round from (1, 1, 1) through (0, 1, 1) and (0, 0, 1) to (1, 0, 1), then the lower face the same
// way. The first eight rows of the table in cubeNodes27 follow the same order. A wrong order would
// give a twisted or inverted element.
const char* const kCubeNodes = "(8, 7, 5, 6, 4, 3, 1, 2)";

// A material on one eight-node brick, pressed and sheared statically.
Family onBrick(const char* name, const std::string& material, double load = 10.0, const char* algorithm = kNewton) {
    // The material text must define material # 1, the number the element asks for, and must end
    // with its own semicolon. The same algorithm serves both stages.
    Family f{name, {}, {}};
    // The integration rule is stated here, in the first stage, and not in the second. The
    // restarted run therefore has to get it from the file.
    f.first = std::string(kIntegration) + material + "\n" + cubeNodes(3) +
              "add element # 1 type 8NodeBrick with nodes " + kCubeNodes + " use material # 1;\n" + topLoads(1, load) +
              statics(algorithm);
    // Half the first load, under numbers 21 to 28. For the default of 10 that is 5 kN along x and
    // -10 kN along z on each upper node.
    f.second = topLoads(21, 0.5 * load) + statics(algorithm);
    return f;
}

// A soil sample in a triaxial cell: the cube on rollers (the faces x = 0,
// y = 0 and z = 0), brought to an all-round pressure of 100 kPa (the initial
// stress of the soils, which the pressure then holds), then compressed
// further along z by `q` kN on each upper node in a stage of its own before
// the save, and by as much again after it.
Family triaxial(const char* name, const std::string& material, double q, const char* algorithm = kNewton,
                const char* integration = kIntegration) {
    // The whole first stage is gathered in this stream, apart from the shear part, which the
    // lambda below writes for both sides of the save.
    std::ostringstream s;
    // Cutting cubeNodes at its first "fix node" keeps the eight node statements and drops the
    // fully fixed base. The roller supports that follow hold each node just in the directions of
    // the planes x = 0, y = 0 and z = 0 it lies on: node 1 in three, node 4 in uz alone, node 8 in
    // none.
    s << integration << material << "\n"
      << cubeNodes(3).substr(0, cubeNodes(3).find("fix node")) << "add element # 1 type 8NodeBrick with nodes "
      << kCubeNodes << " use material # 1;\n"
      << "fix node # 1 dofs ux uy uz;\nfix node # 2 dofs uy uz;\nfix node # 3 dofs ux uz;\nfix node # 4 dofs uz;\n"
         "fix node # 5 dofs ux uy;\nfix node # 6 dofs uy;\nfix node # 7 dofs ux;\n";
    // One counter runs through the three faces, so the confining loads get numbers 1 to 12. The
    // shear loads start at 25 and cannot collide with them.
    int load = 1;
    // The nodes listed are those of the faces opposite the rollers: x = 1, y = 1 and z = 1. Four
    // nodes at 25 kN on a 1 m^2 face make 100 kPa. The soil materials state the same 100 kPa as
    // their initial_confining_stress, so the two values must be changed together or the sample
    // starts out of balance.
    for (const auto& [direction, nodes] :
         {std::pair{"Fx", std::array{2, 4, 6, 8}}, std::pair{"Fy", std::array{3, 4, 7, 8}},
          std::pair{"Fz", std::array{5, 6, 7, 8}}})
        for (int n : nodes)
            s << "add load # " << load++ << " to node # " << n << " type linear " << direction << " = -25*kN;\n";
    // The confining pressure goes on in a single step with load factor 1. The new stage is opened
    // after that analysis, so the shear loads belong to "shear" and not to the pressure stage.
    s << statics(algorithm, 1) << "new loading stage \"shear\";\n";
    // Writes the extra axial load. Numbers are first + n, so 20 gives loads 25 to 28 before the
    // save and 30 gives 35 to 38 after it. With q = 15 the four nodes add 60 kPa to the axial
    // stress, with q = 5 they add 20 kPa.
    auto deviator = [&](int first) {
        std::ostringstream d;
        for (int n = 5; n <= 8; ++n)
            d << "add load # " << first + n << " to node # " << n << " type linear Fz = " << -q << "*kN;\n";
        return d.str();
    };
    // The same load increment and analysis stand on both sides of the save, so the second stage
    // carries on along the loading path of the first. Hardening variables that had been lost would
    // then change the response.
    Family f{name, s.str() + deviator(20) + statics(algorithm), deviator(30) + statics(algorithm)};
    return f;
}

// The default material of the brick builders. Like the other strings at this level it must stay
// above the suite instantiation, since families() reads it and objects in one source file are
// initialised in the order they are written.
const std::string kElastic =
    "add material # 1 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 elastic_modulus = 100*MPa "
    "poisson_ratio = 0.3;";

// The eight corners and the mid-side, face and centre nodes of a unit cube
// for the 20- and 27-node bricks, in their node order; the lower face fixed.
std::string cubeNodes27(int count, int dofs) {
    // Natural coordinates, one row per node: 8 corners, 4 mid-edges of the upper face, 4 of the
    // lower face, 4 of the vertical edges, then the centre and the 6 face centres. The first 20
    // rows alone describe the 20-node brick, so the rows cannot be reordered freely.
    const int natural[27][3] = {{1, 1, 1},    {-1, 1, 1},  {-1, -1, 1}, {1, -1, 1}, {1, 1, -1}, {-1, 1, -1},
                                {-1, -1, -1}, {1, -1, -1}, {0, 1, 1},   {-1, 0, 1}, {0, -1, 1}, {1, 0, 1},
                                {0, 1, -1},   {-1, 0, -1}, {0, -1, -1}, {1, 0, -1}, {1, 1, 0},  {-1, 1, 0},
                                {-1, -1, 0},  {1, -1, 0},  {0, 0, 0},   {0, 1, 0},  {-1, 0, 0}, {0, -1, 0},
                                {1, 0, 0},    {0, 0, 1},   {0, 0, -1}};
    std::ostringstream s;
    // count is 20 or 27 in the calls below. More than 27 would read past the end of the table.
    for (int a = 0; a < count; ++a) {
        // 0.5 * (1 + c) maps the range -1 to 1 onto 0 to 1 m. Row 8, (0, 1, 1), becomes node 109
        // at (0.5, 1, 1).
        s << "add node # " << 101 + a << " at (" << 0.5 * (1 + natural[a][0]) << "*m, " << 0.5 * (1 + natural[a][1])
          << "*m, " << 0.5 * (1 + natural[a][2]) << "*m) with " << dofs << " dofs;\n";
        // Fixes the nodes of the lower face, mid-sides included: 105 to 108 and 113 to 116, and
        // with 27 nodes also the face centre 127.
        if (natural[a][2] < 0) s << "fix node # " << 101 + a << " dofs all;\n";
    }
    return s.str();
}

// Node list that matches cubeNodes27, padded with zeros. A count of 20 with 7 zeros gives the 27
// entries the 8_27 bricks are called with here, where a 0 stands in a place for which no node was
// defined.
std::string nodeList(int count, int zeros = 0) {
    std::ostringstream s;
    s << "(";
    // The separator goes before each entry but the first, so the zeros can follow with the same ",
    // " in front.
    for (int a = 0; a < count; ++a) s << (a ? ", " : "") << 101 + a;
    for (int a = 0; a < zeros; ++a) s << ", 0";
    s << ")";
    return s.str();
}

// Loads on the upper corners 101 to 104 of the 20- and 27-node cubes.
std::string upperCornerLoads(int first, double amount) {
    // Follows the numbering of topLoads: two consecutive numbers per node, eight in all. Nodes 101
    // to 104 are the first four rows of the table in cubeNodes27, the corners with z = 1.
    std::ostringstream s;
    for (int n = 101; n <= 104; ++n)
        s << "add load # " << first + 2 * (n - 101) << " to node # " << n << " type linear Fx = " << amount
          << "*kN;\nadd load # " << first + 2 * (n - 101) + 1 << " to node # " << n
          << " type linear Fz = " << -2.0 * amount << "*kN;\n";
    return s.str();
}

// Builds the 20- and 27-node cases. The tail is pasted directly after "use material # 1", so it
// must be empty or begin with a space. The type may carry a "using ... Gauss points" clause, since
// it lands just before "with nodes". count and zeros have to suit that type.
Family bigBrick(const char* name, const std::string& type, int count, int zeros, int dofs, const std::string& tail,
                const std::string& material = kElastic) {
    Family f{name, {}, {}};
    // No integration rule is stated here, unlike in onBrick, so these cases run with the program's
    // own settings in both processes.
    f.first = material + "\n" + cubeNodes27(count, dofs) + "add element # 1 type " + type + " with nodes " +
              nodeList(count, zeros) + " use material # 1" + tail + ";\n" + upperCornerLoads(1, 10.0) +
              transient(kNewton);
    // Half the first loads, under numbers 21 to 28. The time steps go on from the saved state, so
    // velocities and accelerations matter as well as displacements.
    f.second = upperCornerLoads(21, 5.0) + transient(kNewton);
    return f;
}

// Begins with a space because it is appended straight after the material number. The three
// permeabilities are equal, so the flow has no preferred direction.
const std::string kPorous =
    " porosity = 0.4 alpha = 1 rho_s = 2650*kg/m^3 rho_f = 1000*kg/m^3 k_x = 1e-5*m^3*s/kg k_y = 1e-5*m^3*s/kg "
    "k_z = 1e-5*m^3*s/kg K_s = 36*GPa K_f = 2.2*GPa";

// Counterpart of bigBrick on the eight-node cube, with one difference to keep in mind: the tail
// has to contain " use material # 1" itself, as this function does not write it.
Family eightNodeBrickOf(const char* name, const std::string& type, int dofs, const std::string& tail,
                        const std::string& material = kElastic) {
    Family f{name, {}, {}};
    f.first = material + "\n" + cubeNodes(dofs) + "add element # 1 type " + type + " with nodes " + kCubeNodes + tail +
              ";\n" + topLoads(1, 10.0) + transient(kNewton);
    // The second stage differs from the first in its load numbers and in half the amount, and is
    // integrated with the same algorithm and step.
    f.second = topLoads(21, 5.0) + transient(kNewton);
    return f;
}

// Two nodes: 1 fixed at the origin, 2 at `at`; `element` joins them.
std::string twoNodes(const std::string& at, int dofs, const std::string& element, const std::string& fix2 = "") {
    // The element text is inserted as it stands and must end with a semicolon. It can hold more
    // than one statement, which the cases with a nodal mass or a second element make use of.
    std::ostringstream s;
    s << "add node # 1 at (0*m, 0*m, 0*m) with " << dofs << " dofs;\nadd node # 2 at " << at << " with " << dofs
      << " dofs;\nfix node # 1 dofs all;\n"
      << (fix2.empty() ? "" : "fix node # 2 dofs " + fix2 + ";\n") << element << "\n";
    return s.str();
}

// Shared builder of the two-node cases. load1 and load2 are a component with its value, such as
// "Fx = 10*kN", and both act on node 2. The materials may be empty for elements that carry their
// own stiffness.
Family onPair(const char* name, const std::string& materials, const std::string& at, int dofs,
              const std::string& element, const std::string& fix2, const std::string& load1, const std::string& load2,
              const std::string& analysis) {
    Family f{name, {}, {}};
    // Materials come before the element that uses them, and the load after the node it acts on, so
    // that each statement refers to something already defined.
    f.first = materials + "\n" + twoNodes(at, dofs, element, fix2) + "add load # 1 to node # 2 type linear " + load1 +
              ";\n" + analysis;
    // The analysis text is repeated because each stage needs its own simulate statement. Load 2
    // joins load 1, which is already in the model.
    f.second = "add load # 2 to node # 2 type linear " + load2 + ";\n" + analysis;
    return f;
}

// The two bending stiffnesses differ by a factor of four (2e-5 against 8e-5 m^4), so results
// change if a restored beam has its y and z axes exchanged.
const std::string kBeamSection =
    " cross_section = 0.01*m^2 elastic_modulus = 200*GPa shear_modulus = 80*GPa torsion_Jx = 3e-5*m^4 "
    "bending_Iy = 2e-5*m^4 bending_Iz = 8e-5*m^4 mass_density = 7850*kg/m^3";
// The vector (0, 0, 1) together with the beam axis along x fixes the local xz plane. It must not
// be parallel to the beam, or no plane would be defined. The zero offsets put the beam ends
// exactly at the nodes.
const std::string kBeamAxes =
    " xz_plane_vector = (0, 0, 1) joint_1_offset = (0*m, 0*m, 0*m) joint_2_offset = (0*m, 0*m, 0*m)";

// A cantilever of one beam element along x, its tip pushed sideways and down.
Family beam(const char* name, const std::string& materials, const std::string& element, int dofs = 6) {
    // The sideways load comes before the save and the downward one after it, so the second stage
    // bends the beam in a plane the first did not load. The tip has no supports. The element text
    // is passed without "add element # 1 type" and without its semicolon, both of which are added
    // here.
    return onPair(name, materials, "(2*m, 0*m, 0*m)", dofs, "add element # 1 type " + element + ";", "", "Fy = 20*kN",
                  "Fz = -10*kN", transient(kNewton));
}

// A plate of one four-node shell (6 DOFs per node) held along one edge.
Family shell(const char* name, const std::string& materials, const std::string& element) {
    // Unlike beam, this builder takes a complete element statement, so that a case can cover the
    // plate with two triangles instead of one quadrilateral.
    Family f{name, {}, {}};
    // These corners run round the edge of the plate, as the list (1, 2, 3, 4) in the element
    // statements requires. The cube nodes are numbered in another way.
    const double xyz[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::ostringstream s;
    s << materials << "\n";
    for (int n = 0; n < 4; ++n)
        s << "add node # " << n + 1 << " at (" << xyz[n][0] << "*m, " << xyz[n][1] << "*m, 0*m) with 6 dofs;\n";
    // Nodes 1 and 4 are the two at x = 0. Holding their rotations too clamps that edge, and nodes
    // 2 and 3 stay free to carry the loads.
    s << "fix node # 1 dofs all;\nfix node # 4 dofs all;\n";
    s << element << "\n";
    // One load bends the plate and one stretches it, so both the plate and the membrane part of
    // the shell take part before the save.
    s << "add load # 1 to node # 2 type linear Fz = -2*kN;\nadd load # 2 to node # 3 type linear Fx = 5*kN;\n";
    f.first = s.str() + transient(kNewton);
    // The nodes are exchanged and the in-plane force now points along y, which twists and shears
    // the plate in a way the first stage did not.
    f.second = "add load # 3 to node # 3 type linear Fz = -1*kN;\nadd load # 4 to node # 2 type linear Fy = 3*kN;\n" +
               transient(kNewton);
    return f;
}

// Shared by the steel truss, the fibre section and the rebar layer of the layered shell. It
// defines material # 1, so text that uses it must refer to that number.
const std::string kSteel =
    "add material # 1 type uniaxial_steel01 yield_strength = 250*MPa elastic_modulus = 200*GPa "
    "strain_hardening_ratio = 0.01 a1 = 0 a2 = 1 a3 = 0 a4 = 1;";

// A truss along x on a uniaxial material, pulled past its yield where it has one.
Family truss(const char* name, const std::string& material, const char* force1, const char* force2) {
    // With uy and uz held, node 2 can move along the truss alone, as a single bar has no sideways
    // stiffness. On 1e-4 m^2 a force of 1 kN means 10 MPa: the steel cases' full 30 kN is 300 MPa,
    // above their yield strength of 250 MPa.
    return onPair(name, material, "(2*m, 0*m, 0*m)", 3,
                  "add element # 1 type truss with nodes (1, 2) use material # 1 cross_section = 1e-4*m^2 "
                  "mass_density = 7850*kg/m^3;",
                  "uy uz", force1, force2, transient(kNewton));
}

// Two nodes pressed together and sheared through a contact element whose
// statement is `contact` (nodes 1 and 2, node 1 fixed); node 2 carries a
// mass, in transient steps. Node 2 of the coupled contacts has the seven
// DOFs of a u-p-U node, of which the contact holds the solid ones and the
// normal fluid one: there the steps are static.
Family contact(const char* name, const std::string& contact, bool coupled = false) {
    // Inside this function the name contact means the string parameter, which hides the function
    // itself.
    Family f{name, {}, {}};
    std::ostringstream s;
    // The two nodes lie at the same point, so the contact starts with no gap. Its direction cannot
    // come from the node positions and is given by contact_plane_vector in the statements that
    // need one.
    s << "add node # 1 at (0*m, 0*m, 0*m) with 3 dofs;\nadd node # 2 at (0*m, 0*m, 0*m) with " << (coupled ? 7 : 3)
      << " dofs;\nfix node # 1 dofs all;\n";
    // Fixing p, Ux and Uy leaves ux, uy, uz and Uz free. The contact gives no stiffness to the
    // three that are fixed and nothing else is attached to node 2, so leaving them free would make
    // the matrix singular.
    if (coupled)
        s << "fix node # 2 dofs p Ux Uy;\n";
    else
        s << "add mass to node # 2 mx = 100*kg my = 100*kg mz = 100*kg;\n";
    // The full loads press with 10 kN and shear with 1 kN, a ratio of 0.1. That is below the
    // friction ratios of 0.3 and 0.4 used in the contact cases, so the first stage sticks.
    s << "add element # 1 type " << contact << ";\n"
      << "add load # 1 to node # 2 type linear Fz = -10*kN;\nadd load # 2 to node # 2 type linear Fx = 1*kN;\n";
    // The plain contacts take 3 steps of 0.01 s, longer than the default step. The coupled ones,
    // whose node 2 gets no mass, take 2 static steps.
    const std::string analysis = coupled ? statics(kNewton) : transient(kNewton, 3, "0.01*s");
    f.first = s.str() + analysis;
    // The shear grows from 1 to 3 kN under the same pressure of 10 kN, a ratio of 0.3, so the
    // second stage brings the contact closer to sliding or up to its limit.
    f.second = "add load # 3 to node # 2 type linear Fx = 2*kN;\n" + analysis;
    return f;
}

// The list of cases, built once for the suite at the end. To cover a new family, add an entry
// under a new name, using the builder that fits its DOFs and supports. The order here is just the
// order in which the tests run.
std::vector<Family> families() {
    std::vector<Family> all;
    // ---------------------------------------------------------------- 3-D materials on the eight-node brick
    all.push_back(onBrick("ElasticIsotropic", kElastic));
    // Has the same constants as kElastic under another material type, so both types go through
    // their own saving and restoring code.
    all.push_back(onBrick("ElasticIsotropicLT",
                          "add material # 1 type linear_elastic_isotropic_3d_LT mass_density = 2000*kg/m^3 "
                          "elastic_modulus = 100*MPa poisson_ratio = 0.3;"));
    // The stiffness differs between the horizontal plane and the vertical (60 against 40 MPa), so
    // the material's directions have to survive the restart as well as its constants.
    all.push_back(onBrick("CrossAnisotropic",
                          "add material # 1 type linear_elastic_crossanisotropic mass_density = 1900*kg/m^3 "
                          "elastic_modulus_horizontal = 60*MPa elastic_modulus_vertical = 40*MPa "
                          "poisson_ratio_h_v = 0.25 poisson_ratio_h_h = 0.3 shear_modulus_h_v = 18*MPa;"));
    // The stiffness of this model depends on the stress it has reached, so the second stage needs
    // the saved stress at each Gauss point and not just the parameters.
    all.push_back(onBrick("DuncanChang",
                          "add material # 1 type Duncan_Chang_nonlinear_elastic_isotropic_3d_LT mass_density = "
                          "2000*kg/m^3 initial_elastic_modulus = 30*MPa poisson_ratio = 0.3 DuncanChang_K = 500 "
                          "DuncanChang_pa = 101.325*kPa DuncanChang_n = 0.5;"));
    // The full first load puts an average shear stress of 40 kPa on a horizontal section, 4 x 10
    // kN over 1 m^2, which is beyond the 20 kPa radius. The material has therefore hardened by the
    // time it is saved.
    all.push_back(onBrick("VonMises",
                          "add material # 1 type VonMises mass_density = 2000*kg/m^3 elastic_modulus = 100*MPa "
                          "poisson_ratio = 0.3 von_mises_radius = 20*kPa kinematic_hardening_rate = 1*MPa "
                          "isotropic_hardening_rate = 1*MPa;"));
    // The isotropic hardening rate is zero, so the back stress is what this model must carry over
    // the save.
    all.push_back(onBrick("VonMisesArmstrongFrederick",
                          "add material # 1 type VonMisesArmstrongFrederick mass_density = 2000*kg/m^3 "
                          "elastic_modulus = 100*MPa poisson_ratio = 0.3 von_mises_radius = 20*kPa "
                          "armstrong_frederick_ha = 10*MPa armstrong_frederick_cr = 100 "
                          "isotropic_hardening_rate = 0*Pa;"));
    all.push_back(onBrick("VonMisesArmstrongFrederickIndependent",
                          "add material # 1 type VonMisesArmstrongFrederickIndependent mass_density = 2000*kg/m^3 "
                          "elastic_modulus = 100*MPa poisson_ratio = 0.3 von_mises_radius = 20*kPa "
                          "armstrong_frederick_ha = 10*MPa armstrong_frederick_cr = 100 "
                          "isotropic_hardening_rate = 0*Pa;"));
    // Common start of the Drucker-Prager statements. It begins with a space to follow the type
    // name and has no closing semicolon, so that each case can add its hardening and flow
    // parameters and end the statement.
    const std::string dp =
        " mass_density = 2000*kg/m^3 elastic_modulus = 100*MPa poisson_ratio = 0.3 "
        "druckerprager_k = 0.5";
    all.push_back(onBrick("DruckerPrager", "add material # 1 type DruckerPrager" + dp +
                                               " kinematic_hardening_rate = 1*MPa isotropic_hardening_rate = 1*MPa "
                                               "initial_confining_stress = 50*kPa;"));
    all.push_back(onBrick("DruckerPragerVonMises", "add material # 1 type DruckerPragerVonMises" + dp +
                                                       " kinematic_hardening_rate = 1*MPa isotropic_hardening_rate = "
                                                       "1*MPa initial_confining_stress = 50*kPa;"));
    all.push_back(onBrick("DruckerPragerNonAssociateLinearHardening",
                          "add material # 1 type DruckerPragerNonAssociateLinearHardening" + dp +
                              " kinematic_hardening_rate = 1*MPa isotropic_hardening_rate = 1*MPa "
                              "initial_confining_stress = 50*kPa plastic_flow_xi = 1 plastic_flow_kd = 0.6;"));
    // The Armstrong-Frederick soils go into the triaxial cell and not onto the fixed cube: they
    // start at 100 kPa and the cell holds that pressure. 15 kN per node then adds 60 kPa of axial
    // stress in each stage.
    all.push_back(triaxial("DruckerPragerArmstrongFrederickLE",
                           "add material # 1 type DruckerPragerArmstrongFrederickLE" + dp +
                               " armstrong_frederick_ha = 10*MPa armstrong_frederick_cr = 100 "
                               "isotropic_hardening_rate = 0*Pa initial_confining_stress = 100*kPa;",
                           15.0));
    // Cannot use the dp text, because this type takes its elasticity from the DuncanChang
    // parameters instead of an elastic modulus.
    all.push_back(triaxial("DruckerPragerArmstrongFrederickNE",
                           "add material # 1 type DruckerPragerArmstrongFrederickNE mass_density = 2000*kg/m^3 "
                           "DuncanChang_K = 1000 DuncanChang_pa = 100*kPa DuncanChang_n = 0.5 "
                           "DuncanChang_sigma3_max = -10*kPa DuncanChang_nu = 0.3 druckerprager_k = 0.5 "
                           "armstrong_frederick_ha = 10*MPa armstrong_frederick_cr = 100 isotropic_hardening_rate = "
                           "0*Pa initial_confining_stress = 100*kPa;",
                           15.0));
    // Adds the two plastic_flow parameters to the associated case, so the flow direction no longer
    // follows from the yield surface alone.
    all.push_back(triaxial("DruckerPragerNonAssociateArmstrongFrederick",
                           "add material # 1 type DruckerPragerNonAssociateArmstrongFrederick" + dp +
                               " armstrong_frederick_ha = 10*MPa armstrong_frederick_cr = 100 "
                               "isotropic_hardening_rate = 0*Pa initial_confining_stress = 100*kPa plastic_flow_xi = 1 "
                               "plastic_flow_kd = 0.6;",
                           15.0));
    all.push_back(triaxial("DruckerPragerNonAssociateArmstrongFrederickIndependent",
                           "add material # 1 type DruckerPragerNonAssociateArmstrongFrederickIndependent" + dp +
                               " armstrong_frederick_ha = 10*MPa armstrong_frederick_cr = 100 "
                               "isotropic_hardening_rate = 0*Pa initial_confining_stress = 100*kPa plastic_flow_xi = 1 "
                               "plastic_flow_kd = 0.6;",
                           15.0));
    // The hyperbolic counterpart of dp, with the same conventions: a leading space and no
    // semicolon. It gives the surface by friction angle, cohesion and rounding distance instead of
    // druckerprager_k.
    const std::string hdp =
        " mass_density = 2000*kg/m^3 elastic_modulus = 100*MPa poisson_ratio = 0.3 "
        "friction_angle = 0.52 cohesion = 5*kPa rounded_distance = 1*kPa";
    all.push_back(onBrick("HyperbolicDruckerPragerLinearHardening",
                          "add material # 1 type HyperbolicDruckerPragerLinearHardening" + hdp +
                              " kinematic_hardening_rate = 1*MPa isotropic_hardening_rate = 1*MPa "
                              "initial_confining_stress = 50*kPa;"));
    all.push_back(triaxial("HyperbolicDruckerPragerArmstrongFrederick",
                           "add material # 1 type HyperbolicDruckerPragerArmstrongFrederick" + hdp +
                               " armstrong_frederick_ha = 10*MPa armstrong_frederick_cr = 100 "
                               "isotropic_hardening_rate = 0*Pa initial_confining_stress = 100*kPa;",
                           15.0));
    all.push_back(onBrick("HyperbolicDruckerPragerNonAssociateLinearHardening",
                          "add material # 1 type HyperbolicDruckerPragerNonAssociateLinearHardening" + hdp +
                              " dilatancy_angle = 0.2 kinematic_hardening_rate = 1*MPa isotropic_hardening_rate = "
                              "1*MPa initial_confining_stress = 50*kPa;"));
    all.push_back(triaxial("HyperbolicDruckerPragerNonAssociateArmstrongFrederick",
                           "add material # 1 type HyperbolicDruckerPragerNonAssociateArmstrongFrederick" + hdp +
                               " dilatancy_angle = 0.2 armstrong_frederick_ha = 10*MPa armstrong_frederick_cr = 100 "
                               "isotropic_hardening_rate = 0*Pa initial_confining_stress = 100*kPa;",
                           15.0));
    all.push_back(triaxial("HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent",
                           "add material # 1 type HyperbolicDruckerPragerNonAssociateArmstrongFrederick" + hdp +
                               " armstrong_frederick_ha = 10*MPa armstrong_frederick_cr = 100 "
                               "isotropic_hardening_rate = 0*Pa initial_confining_stress = 100*kPa plastic_flow_xi = 1 "
                               "plastic_flow_kd = 0.6;",
                           15.0));
    // Here p0 equals the initial confining stress, both 100 kPa, so the sample starts normally
    // consolidated and further compression hardens it. The smaller load of 5 kN per node adds 20
    // kPa in each stage.
    all.push_back(triaxial("CamClay",
                           "add material # 1 type CamClay mass_density = 1800*kg/m^3 M = 1.0 lambda = 0.2 "
                           "kappa = 0.04 e0 = 1.2 p0 = 100*kPa poisson_ratio = 0.3 initial_confining_stress = "
                           "100*kPa;",
                           5.0));
    all.push_back(triaxial("RoundedMohrCoulomb",
                           "add material # 1 type roundedMohrCoulomb mass_density = 2000*kg/m^3 elastic_modulus = "
                           "100*MPa poisson_ratio = 0.3 RMC_m = 0 RMC_qa = 50*kPa RMC_pc = -10*kPa RMC_e = 0.7 "
                           "RMC_Heta = 1*MPa RMC_eta0 = 0.8 initial_confining_stress = 100*kPa;",
                           15.0));
    // The quoted lists hold plain numbers that their scale units turn into stresses: "10 40" with
    // 1 kPa gives radii of 10 and 40 kPa. Each list needs as many entries as
    // total_number_of_yield_surface, here 2.
    all.push_back(onBrick("VonMisesMultiYield",
                          "add material # 1 type vonMisesMultipleYieldSurface mass_density = 2000*kg/m^3 "
                          "elastic_modulus = 100*MPa poisson_ratio = 0.3 total_number_of_yield_surface = 2 "
                          "radiuses_of_yield_surface = \"10 40\" radiuses_scale_unit = 1*kPa "
                          "hardening_parameters_of_yield_surfaces = \"20 5\" hardening_parameters_scale_unit = "
                          "1*MPa;",
                          10.0, kLinear));
    // Built from a modulus reduction curve instead of surface sizes. The two quoted lists are
    // paired entry by entry, so both must have the 6 values announced: the ratio 0.95 belongs to a
    // shear strain of 1e-5.
    all.push_back(onBrick("VonMisesMultiYieldGoverGmax",
                          "add material # 1 type vonMisesMultipleYieldSurfaceGoverGmax mass_density = 2000*kg/m^3 "
                          "initial_shear_modulus = 80*MPa poisson_ratio = 0.3 total_number_of_shear_modulus = 6 "
                          "GoverGmax = \"1, 0.95, 0.8, 0.6, 0.4, 0.2\" ShearStrainGamma = \"0, 1e-5, 1e-4, 3e-4, "
                          "1e-3, 3e-3\";",
                          10.0, kLinear));
    // Start of two of the multi-surface soil statements. The reference pressure equals the initial
    // one, so a power law in the pressure gives the factor (100/100)^0.5 = 1 at the start and the
    // stiffness departs from its stated value only as the pressure changes.
    const std::string pressureDependent =
        " mass_density = 2000*kg/m^3 elastic_modulus = 100*MPa poisson_ratio = 0.3 initial_confining_stress = "
        "100*kPa reference_pressure = 100*kPa pressure_exponential_n = 0.5 cohesion = 0*Pa";
    // The second entry of the hardening list is 0, so the outer of the two surfaces does not
    // harden. The load is kept to 5 kN per node.
    all.push_back(triaxial("RoundedMohrCoulombMultiYield",
                           "add material # 1 type RoundedMohrCoulombMultipleYieldSurface" + pressureDependent +
                               " RMC_shape_k = 0.8 dilation_angle_eta = 1.0 dilation_scale = 0.5 "
                               "total_number_of_yield_surface = 2 sizes_of_yield_surfaces = \"0.5 1.0\" "
                               "yield_surface_scale_unit = 1*Pa hardening_parameters_of_yield_surfaces = \"10 0\" "
                               "hardening_parameters_scale_unit = 1*MPa;",
                           5.0));
    all.push_back(triaxial("DruckerPragerMultiYield",
                           "add material # 1 type DruckerPragerMultipleYieldSurface" + pressureDependent +
                               " dilation_angle_eta = 1.0 dilation_scale = 0.5 total_number_of_yield_surface = 2 "
                               "sizes_of_yield_surfaces = \"0.5 1.0\" yield_surface_scale_unit = 1*Pa "
                               "hardening_parameters_of_yield_surfaces = \"10 0\" hardening_parameters_scale_unit = "
                               "1*MPa;",
                           5.0));
    // Spells out its parameters instead of using pressureDependent, since it starts from a shear
    // modulus and not an elastic modulus. Its two lists must both have 3 entries.
    all.push_back(triaxial("DruckerPragerMultiYieldGoverGmax",
                           "add material # 1 type DruckerPragerMultipleYieldSurfaceGoverGmax mass_density = "
                           "2000*kg/m^3 initial_shear_modulus = 100*MPa poisson_ratio = 0.3 initial_confining_stress = "
                           "100*kPa reference_pressure = 100*kPa pressure_exponential_n = 0.5 cohesion = 0*Pa "
                           "dilation_angle_eta = 1.0 dilation_scale = 0.5 total_number_of_shear_modulus = 3 GoverGmax "
                           "= \"1 0.8 0.4\" ShearStrainGamma = \"0 1e-4 1e-3\";",
                           5.0));
    // The algorithm is written out although it is the default, because the integration text is the
    // parameter after it and C++ cannot skip one. Explicit subincrements replace the backward
    // Euler rule here, so the restarted run must recover this setting too.
    all.push_back(triaxial("Sanisand2004",
                           "add material # 1 type sanisand2004 mass_density = 2000*kg/m^3 e0 = 0.8 sanisand2004_G0 = "
                           "125 poisson_ratio = 0.05 sanisand2004_Pat = 101*kPa sanisand2004_p_cut = 0.1*kPa "
                           "sanisand2004_Mc = 1.25 sanisand2004_c = 0.712 sanisand2004_lambda_c = 0.019 "
                           "sanisand2004_xi = 0.7 sanisand2004_ec_ref = 0.934 sanisand2004_m = 0.01 sanisand2004_h0 = "
                           "7.05 sanisand2004_ch = 0.968 sanisand2004_nb = 1.1 sanisand2004_A0 = 0.704 "
                           "sanisand2004_nd = 3.5 sanisand2004_z_max = 4 sanisand2004_cz = 600 "
                           "initial_confining_stress = 100*kPa;",
                           5.0, kNewton, kSubincrements));
    // Shared by the two models below. Unlike dp and hdp it closes the statement with its own
    // semicolon, so nothing may be appended to it.
    const std::string tsinghua =
        " mass_density = 2000*kg/m^3 poisson_ratio = 0.3 initial_confining_stress = 100*kPa liquefaction_G0 = 200 "
        "liquefaction_EXPN = 0.5 liquefaction_c_h0 = 0.8 liquefaction_mfc = 1.35 liquefaction_mdc = 1.1 "
        "liquefaction_dre1 = 0.6 liquefaction_Dre2 = 30 liquefaction_Dir = 0.8 liquefaction_Alpha = 20 "
        "liquefaction_gamar = 0.05 liquefaction_pa = 101000 liquefaction_pmin = 100;";
    all.push_back(triaxial("TsinghuaLiquefaction", "add material # 1 type TsinghuaLiquefactionModel" + tsinghua, 5.0));
    all.push_back(triaxial("TsinghuaLiquefactionNonCircle",
                           "add material # 1 type TsinghuaLiquefactionModelNonCirclePiPlane" + tsinghua, 5.0));
    // The one triaxial case whose material states no initial stress: its pressure comes entirely
    // from the confining loads. Damage and plastic strain are part of the state it has to carry
    // into the second stage.
    all.push_back(triaxial("ConcreteDamage",
                           "add material # 1 type Faria_Oliver_Cervera_Concrete_3D_Model mass_density = 2400*kg/m^3 "
                           "elastic_modulus = 30*GPa poisson_ratio = 0.2 plastic_rate_intensity_beta = 0 "
                           "compressive_K = 0.1 initial_damage_radius_tensile = 0.0175 "
                           "initial_damage_radius_compressive = 3.5 mesh_objective_tensile_A = 0.5 "
                           "mesh_objective_compressive_A = 0.9 mesh_objective_compressive_B = 0.3;",
                           5.0, kLinear));
    // ---------------------------------------------------------------- the other bricks
    all.push_back(eightNodeBrickOf("EightNodeBrickOrderThree", "8NodeBrick using 3 Gauss points each direction", 3,
                                   " use material # 1"));
    // The arguments after the type are the node count, the padding zeros, the DOFs per node and
    // the tail. An empty tail ends the element statement right after the material number.
    all.push_back(bigBrick("TwentyNodeBrick", "20NodeBrick", 20, 0, 3, ""));
    all.push_back(bigBrick("TwentySevenNodeBrick", "27NodeBrick", 27, 0, 3, ""));
    // 20 real nodes and 7 zeros fill the 27 places of this element's list. The up and upU versions
    // further down are called in the same way.
    all.push_back(bigBrick("VariableNodeBrick", "8_27_NodeBrick", 20, 7, 3, ""));
    // A different number of Gauss points changes how many material states and outputs there are to
    // save. The order must come back from the file, as the restarted run does not state it.
    all.push_back(
        bigBrick("VariableNodeBrickOrderFour", "8_27_NodeBrick using 4 Gauss points each direction", 20, 7, 3, ""));
    // Four DOFs per node, the fourth being the pore pressure. The cube's loads act on the
    // displacements, so the pressure is built up by the deformation of the skeleton.
    all.push_back(eightNodeBrickOf("EightNodeBrickUp", "8NodeBrick_up", 4, " use material # 1" + kPorous));
    all.push_back(bigBrick("TwentyNodeBrickUp", "20NodeBrick_up", 20, 0, 4, kPorous));
    all.push_back(bigBrick("TwentySevenNodeBrickUp", "27NodeBrick_up", 27, 0, 4, kPorous));
    all.push_back(bigBrick("VariableNodeBrickUp", "8_27_NodeBrick_up", 20, 7, 4, kPorous));
    // Seven DOFs per node: the solid displacements, the pressure and the fluid displacements.
    // These are the names the coupled contact cases use in their fix statement.
    all.push_back(eightNodeBrickOf("EightNodeBrickUpU", "8NodeBrick_upU", 7, " use material # 1" + kPorous));
    all.push_back(bigBrick("TwentyNodeBrickUpU", "20NodeBrick_upU", 20, 0, 7, kPorous));
    all.push_back(bigBrick("TwentySevenNodeBrickUpU", "27NodeBrick_upU", 27, 0, 7, kPorous));
    all.push_back(bigBrick("VariableNodeBrickUpU", "8_27_NodeBrick_upU", 20, 7, 7, kPorous));
    // Six DOFs per node, as a Cosserat continuum has rotations of its own beside the
    // displacements. The material must be a Cosserat one, so the default is replaced.
    all.push_back(eightNodeBrickOf("CosseratBrick", "Cosserat8NodeBrick", 6, " use material # 1",
                                   "add material # 1 type Cosserat_von_Mises mass_density = 2000*kg/m^3 lambda = "
                                   "40*MPa mu = 30*MPa chi = 10*MPa pi1 = 0*N pi2 = 0*N pi3 = 300*N "
                                   "plastic_internal_length = 0.01*m von_mises_radius = 20*kPa "
                                   "isotropic_hardening_rate = 1*MPa;"));
    all.push_back(eightNodeBrickOf("CosseratElasticBrick", "Cosserat8NodeBrick", 6, " use material # 1",
                                   "add material # 1 type Cosserat_linear_elastic_isotropic_3d mass_density = "
                                   "2000*kg/m^3 lambda = 40*MPa mu = 30*MPa chi = 10*MPa pi1 = 0*N pi2 = 0*N pi3 = "
                                   "300*N;"));
    {
        // Written out by hand because the element takes its densities directly and has no
        // material, while the brick builders begin with a material statement.
        Family f{"FluidBrick", {}, {}};
        f.first = cubeNodes(4) + "add element # 1 type 8NodeBrick_fluid_incompressible_up with nodes " + kCubeNodes +
                  " rho_w = 1000*kg/m^3 rho_a = 1.2*kg/m^3 alpha = 1;\n" + topLoads(1, 10.0) + transient(kNewton);
        f.second = topLoads(21, 5.0) + transient(kNewton);
        all.push_back(f);
    }
    // ---------------------------------------------------------------- line elements and uniaxial materials
    all.push_back(truss("TrussElastic",
                        "add material # 1 type uniaxial_elastic elastic_modulus = 200*GPa viscoelastic_modulus = "
                        "0*Pa*s;",
                        "Fx = 10*kN", "Fx = 5*kN"));
    // The full first load of 30 kN passes the 25 kN at which 1e-4 m^2 of this steel yields, so the
    // plastic strain has to be in the file.
    all.push_back(truss("TrussSteel01", kSteel, "Fx = 30*kN", "Fx = 5*kN"));
    // The same steel strength and loads as the case before, with the curved transition described
    // by R0, cR1 and cR2. The history needed to follow that curve is part of the state to restore.
    all.push_back(truss("TrussSteel02",
                        "add material # 1 type uniaxial_steel02 yield_strength = 250*MPa elastic_modulus = 200*GPa "
                        "strain_hardening_ratio = 0.01 R0 = 18 cR1 = 0.925 cR2 = 0.15 a1 = 0 a2 = 1 a3 = 0 a4 = 1;",
                        "Fx = 30*kN", "Fx = 5*kN"));
    // Pressed instead of pulled. 2.5 kN on 1e-4 m^2 is 25 MPa, and the 0.5 kN of the second stage
    // brings it to 30 MPa, the compressive strength.
    all.push_back(truss("TrussConcrete02",
                        "add material # 1 type uniaxial_concrete02 compressive_strength = -30*MPa "
                        "strain_at_compressive_strength = -0.002 crushing_strength = -6*MPa "
                        "strain_at_crushing_strength = -0.006 lambda = 0.1 tensile_strength = 3*MPa "
                        "tension_softening_stiffness = 1.5*GPa;",
                        "Fx = -2.5*kN", "Fx = -0.5*kN"));
    // The beam stands along z, so uz is its axis and is held. The first stage shears it along x
    // and the second along y.
    all.push_back(onPair("ShearBeam", kElastic, "(0*m, 0*m, 1*m)", 3,
                         "add element # 1 type ShearBeam with nodes (1, 2) cross_section = 1*m^2 use material # 1;",
                         "uz", "Fx = 10*kN", "Fy = 5*kN", transient(kNewton)));
    // The element statement gives stiffness and damping but no mass, so node 2 gets its mass from
    // a second statement in the same text. The damping force depends on the velocity, which must
    // therefore be carried over.
    all.push_back(onPair("KelvinVoigt", "", "(1*m, 0*m, 0*m)", 3,
                         "add element # 1 type Kelvin_Voigt with nodes (1, 2) axial_stiffness = 1e6*N/m "
                         "axial_viscous_damping = 1e3*N*s/m;\nadd mass to node # 2 mx = 10*kg my = 10*kg mz = 10*kg;",
                         "uy uz", "Fx = 10*kN", "Fx = 5*kN", transient(kNewton)));
    // An inerter resists relative acceleration and has no stiffness. The undamped spring beside
    // it, joined to the same two nodes, supplies the restoring force.
    all.push_back(onPair("Inerter", "", "(1*m, 0*m, 0*m)", 3,
                         "add element # 1 type Inerter with nodes (1, 2) inertance = 100*kg;\n"
                         "add element # 2 type Kelvin_Voigt with nodes (1, 2) axial_stiffness = 1e6*N/m "
                         "axial_viscous_damping = 0*N*s/m;",
                         "uy uz", "Fx = 10*kN", "Fx = 5*kN", transient(kNewton)));
    // The 12 kN along x exceed the characteristic strength of 10 kN, so the bearing yields before
    // the save. The second stage pushes along y, where the response depends on the plastic
    // displacement already built up along x.
    all.push_back(onPair("ElastomericBearing",
                         "add material # 1 type uniaxial_elastic elastic_modulus = 1e9*Pa viscoelastic_modulus = "
                         "0*Pa*s;",
                         "(0*m, 0*m, 0.2*m)", 6,
                         "add element # 1 type bearing_elastomeric_plasticity3d with nodes (1, 2) use material # 1 "
                         "mass = 100*kg initial_elastic_modulus = 1e6*N/m characteristic_strength = 1e4*N alpha1 = "
                         "0.1 alpha2 = 0 mu = 2 torsional_stiffness = 1e6*N*m moment_x_stiffness = 1e6*N*m "
                         "moment_y_stiffness = 1e6*N*m local_y_vector = (0, 1, 0) local_z_vector = (0, 0, 1) "
                         "shear_length_ratio = 0.5;",
                         "", "Fx = 12*kN", "Fy = 5*kN", transient(kNewton)));
    // The beam builder gets no materials, since the element statement itself carries the section's
    // stiffness and density.
    all.push_back(beam("ElasticBeam", "", "beam_elastic with nodes (1, 2)" + kBeamSection + kBeamAxes));
    all.push_back(
        beam("ElasticBeamLumpedMass", "", "beam_elastic_lumped_mass with nodes (1, 2)" + kBeamSection + kBeamAxes));
    all.push_back(beam("TimoshenkoBeam", "",
                       "beam_elastic_Timoshenko with nodes (1, 2)" + kBeamSection +
                           " shear_correction_coefficient = 0.833" + kBeamAxes));
    // The two shear coefficients differ, 0.833 and 0.5, so an exchange of the local directions
    // after the restart would show in the deflections.
    all.push_back(beam("TimoshenkoDirectionalBeam", "",
                       "beam_elastic_Timoshenko_directional with nodes (1, 2)" + kBeamSection +
                           " shear_correction_coefficient_y = 0.833 shear_correction_coefficient_z = 0.5" + kBeamAxes));
    all.push_back(
        beam("CorotationalBeam", "", "beam_elastic_corotational with nodes (1, 2)" + kBeamSection + kBeamAxes));
    all.push_back(onPair("PinnedFixedBeam", "", "(2*m, 0*m, 0*m)", 6,
                         "add element # 1 type beam_9dof_elastic with nodes (1, 2)" + kBeamSection + kBeamAxes + ";",
                         "", "Fy = 20*kN", "Fz = -10*kN", transient(kNewton)));
    // The order of the statements matters: the fibres refer to both the steel and the section.
    // Four fibres of 1e-3 m^2 at 0.1 m from both axes give an area of 4e-3 m^2 and 4 x 1e-3 x 0.01
    // = 4e-5 m^4 about each axis. The torsional stiffness is given apart, because fibres carry
    // axial stress alone.
    const std::string fibreSection =
        kSteel +
        "\nadd section # 1 type FiberSection TorsionConstant_GJ = 1000*kN*m^2;\n"
        "add fiber # 1 using material # 1 to section # 1 fiber_cross_section = 1e-3*m^2 fiber_location = "
        "(0.1*m, 0.1*m);\n"
        "add fiber # 2 using material # 1 to section # 1 fiber_cross_section = 1e-3*m^2 fiber_location = "
        "(-0.1*m, 0.1*m);\n"
        "add fiber # 3 using material # 1 to section # 1 fiber_cross_section = 1e-3*m^2 fiber_location = "
        "(-0.1*m, -0.1*m);\n"
        "add fiber # 4 using material # 1 to section # 1 fiber_cross_section = 1e-3*m^2 fiber_location = "
        "(0.1*m, -0.1*m);";
    // Each of the 5 integration points has its own copy of the section's state, four fibres each,
    // so the file must hold the fibres point by point.
    all.push_back(beam("FibreBeamColumn", fibreSection,
                       "BeamColumnDispFiber3d with nodes (1, 2) number_of_integration_points = 5 section_number = 1 "
                       "mass_density = 7850*kg/m^3" +
                           kBeamAxes));
    // The same section in a corotational element, which also has to recover the rotated axes it
    // had reached.
    all.push_back(beam("FibreBeamColumnCorotational", fibreSection,
                       "BeamColumnDispFiber3d_Corotational with nodes (1, 2) number_of_integration_points = 5 "
                       "section_number = 1 mass_density = 7850*kg/m^3" +
                           kBeamAxes));
    // Uses the displacement-based element with an elastic section, so the element is tested
    // without fibres or a uniaxial material behind it.
    all.push_back(beam("ElasticSectionBeam",
                       "add section # 1 type elastic3d elastic_modulus = 200*GPa cross_section = 0.01*m^2 "
                       "bending_Iz = 8.3e-6*m^4 bending_Iy = 8.3e-6*m^4 shear_modulus = 80*GPa torsion_Jx = "
                       "1.4e-5*m^4;",
                       "BeamColumnDispFiber3d with nodes (1, 2) number_of_integration_points = 3 section_number = 1 "
                       "mass_density = 7850*kg/m^3" +
                           kBeamAxes));
    {
        // The stochastic shear beam of the example, pushed twice.
        Family f{"StochasticShearBeam", {}, {}};
        // One random variable expanded to order 4 has the five Hermite polynomials of order 0 to
        // 4. That is why both nodes are given polynomial_chaos_terms = 5, and the order and the
        // number of terms must be changed together. The expansion, the field and the triple
        // product are defined before the element that uses them.
        f.first =
            "add random variable # 1 with Lognormal distribution mean = 1 standard_deviation = 0.3;\n"
            "Hermite polynomial chaos expansion to random variable # 1 with order 4;\n"
            "add random field # 1 with Hermite polynomial chaos dimension 1 order 4;\n"
            "add triple product # 1 with Hermite polynomial chaos from random field (1, 1, 1);\n"
            "add material # 1 type stochastic_uniaxial_elastic uncertain_elastic_modulus = random variable # 1 "
            "elastic_modulus_scale_factor = 1*MPa;\n"
            "add node # 1 at (0*m, 0*m, 0*m) with 3 dofs polynomial_chaos_terms = 5;\n"
            "add node # 2 at (0*m, 0*m, 2*m) with 3 dofs polynomial_chaos_terms = 5;\n"
            "add element # 1 type stochastic_shear_beam with nodes (1, 2) use material # 1 triple product # 1 "
            "cross_section = 0.5*m^2 mass_density = 0*kg/m^3;\n"
            "fix node # 1 dofs all;\nfix node # 2 stochastic dofs uy uz;\n"
            "add load # 1 to node # 2 type linear Fx = 10*kN;\n" +
            statics(kLinear, 1);
        // The material is linear elastic, so a single step without a convergence check applies the
        // whole load in each stage.
        f.second = "add load # 2 to node # 2 type linear Fx = 5*kN;\n" + statics(kLinear, 1);
        all.push_back(f);
    }
    // ---------------------------------------------------------------- shells, sections and plane-stress materials
    const std::string concrete =
        "add material # 1 type linear_elastic_isotropic_3d mass_density = 2500*kg/m^3 elastic_modulus = 30*GPa "
        "poisson_ratio = 0.2;";
    // Used by the two quadrilaterals below. The layered shell repeats these values in its own
    // text, so a change here does not reach it.
    const std::string planeStress =
        "add material # 1 type PlasticDamageConcretePlaneStress elastic_modulus = 30*GPa poisson_ratio = 0.2 "
        "tensile_yield_strength = 3*MPa compressive_yield_strength = 30*MPa plastic_deformation_rate = 0.4 "
        "damage_parameter_Ap = 0.5 damage_parameter_An = 2 damage_parameter_Bn = 0.75;";
    all.push_back(shell("MITC4", concrete,
                        "add element # 1 type 4NodeShell_MITC4 with nodes (1, 2, 3, 4) use material # 1 thickness = "
                        "0.1*m;"));
    all.push_back(shell("NewMITC4", concrete,
                        "add element # 1 type 4NodeShell_NewMITC4 with nodes (1, 2, 3, 4) use material # 1 "
                        "thickness = 0.1*m;"));
    // The section holds the elastic constants, the thickness and the density, so the element
    // refers to a section number and no material is defined.
    all.push_back(shell("NLDKGQElasticSection",
                        "add section # 1 type Elastic_Membrane_Plate elastic_modulus = 30*GPa poisson_ratio = 0.2 "
                        "thickness = 0.1*m mass_density = 2500*kg/m^3;",
                        "add element # 1 type 4NodeShell_NLDKGQ with nodes (1, 2, 3, 4) section_number = 1;"));
    // The three layers of 0.04, 0.02 and 0.04 m add up to a shell 0.1 m thick, with material 2,
    // the rebar, between two layers of material 1. The thickness and material lists must both have
    // the 3 entries announced. The uniaxial steel comes before the rebar material that wraps it,
    // and the section last.
    all.push_back(shell("NLDKGQLayeredSection",
                        "add material # 1 type PlasticDamageConcretePlaneStress elastic_modulus = 30*GPa "
                        "poisson_ratio = 0.2 tensile_yield_strength = 3*MPa compressive_yield_strength = 30*MPa "
                        "plastic_deformation_rate = 0.4 damage_parameter_Ap = 0.5 damage_parameter_An = 2 "
                        "damage_parameter_Bn = 0.75;\n" +
                            kSteel +
                            "\nadd material # 2 type PlaneStressRebarMaterial with uniaxial_material # 1 angle = 90;\n"
                            "add section # 1 type LayeredShellFiber number_of_layers = 3 thickness_array = "
                            "\"0.04, 0.02, 0.04\" with material # \"1, 2, 1\" thickness_scale_unit = 1*m "
                            "outofplane_shear_modulus = 12*GPa;",
                        "add element # 1 type 4NodeShell_NLDKGQ with nodes (1, 2, 3, 4) section_number = 1;"));
    all.push_back(shell("AndesFour", concrete,
                        "add element # 1 type 4NodeShell_ANDES with nodes (1, 2, 3, 4) use material # 1 thickness = "
                        "0.1*m;"));
    // Two triangles share the diagonal from node 1 to node 3 and together cover the square. The
    // second has nodes 1 and 4 fixed, so it deforms through node 3 alone.
    all.push_back(shell("AndesThree", concrete,
                        "add element # 1 type 3NodeShell_ANDES with nodes (1, 2, 3) use material # 1 thickness = "
                        "0.1*m;\nadd element # 2 type 3NodeShell_ANDES with nodes (1, 3, 4) use material # 1 "
                        "thickness = 0.1*m;"));
    {
        // A wall of one plane quadrilateral in the plane y = 0.
        for (const char* type : {"ElasticFourNodeQuad", "NonlinearFourNodeQuad"}) {
            // The same word serves as the name of the case and as the element type in the script.
            // It points at a string literal, so the pointer kept in the Family stays valid after
            // the loop.
            Family f{type, {}, {}};
            // Converted to a string so that the text is compared and not two addresses. The flag
            // adds the thickness, which is written for the elastic element alone.
            const bool elastic = std::string(type) == "ElasticFourNodeQuad";
            // The element lies in the plane y = 0 but its nodes have 3 DOFs. Holding uy at the
            // upper nodes keeps it in its plane, where it has no stiffness to resist a push out of
            // it.
            f.first = planeStress + "\n" +
                      "add node # 1 at (0*m, 0*m, 0*m) with 3 dofs;\nadd node # 2 at (1*m, 0*m, 0*m) with 3 dofs;\n"
                      "add node # 3 at (1*m, 0*m, 1*m) with 3 dofs;\nadd node # 4 at (0*m, 0*m, 1*m) with 3 dofs;\n"
                      "fix node # 1 dofs all;\nfix node # 2 dofs all;\nfix node # 3 dofs uy;\nfix node # 4 dofs uy;\n"
                      "add element # 1 type " +
                      type + " with nodes (1, 2, 3, 4) use material # 1" + (elastic ? " thickness = 0.2*m" : "") +
                      ";\nadd load # 1 to node # 3 type linear Fx = 100*kN;\nadd load # 2 to node # 4 type linear "
                      "Fz = -100*kN;\n" +
                      transient(kNewton);
            // The second stage shears the wall at node 4, which the first stage pressed down, so
            // the two loads act together on the saved state.
            f.second = "add load # 3 to node # 4 type linear Fx = 50*kN;\n" + transient(kNewton);
            all.push_back(f);
        }
    }
    // ---------------------------------------------------------------- contacts
    all.push_back(contact("ForceBasedHardContact",
                          "ForceBasedHardContact with nodes (1, 2) axial_stiffness = 1e9*N/m shear_stiffness = "
                          "1e8*N/m axial_viscous_damping = 0*N*s/m shear_viscous_damping = 0*N*s/m friction_ratio = "
                          "0.4 contact_plane_vector = (0, 0, 1)"));
    // The normal stiffness is not constant here: it grows with a stiffening rate up to a maximum,
    // so it depends on the penetration reached at the save.
    all.push_back(contact("ForceBasedSoftContact",
                          "ForceBasedSoftContact with nodes (1, 2) initial_axial_stiffness = 1e6*N/m stiffning_rate "
                          "= 1/m max_axial_stiffness = 1e7*N/m shear_stiffness = 1e6*N/m axial_viscous_damping = "
                          "0*N*s/m shear_viscous_damping = 0*N*s/m friction_ratio = 0.3 contact_plane_vector = "
                          "(0, 0, 1)"));
    // Takes no friction ratio and no damping, unlike the hard and soft contacts.
    all.push_back(contact("ForceBasedElasticContact",
                          "ForceBasedElasticContact with nodes (1, 2) axial_stiffness = 1e9*N/m shear_stiffness = "
                          "1e8*N/m contact_plane_vector = (0, 0, 1)"));
    all.push_back(contact("BondedContact", "BondedContact with nodes (1, 2) penalty_stiffness = 1e9*N/m"));
    // The coupled contacts name node 2 first, and the plane vector is turned round to (0, 0, -1)
    // to match. Changing one without the other would swap pressing and opening. The last argument
    // gives node 2 its seven DOFs and selects the static steps.
    all.push_back(contact("CoupledBondedContact",
                          "CoupledBondedContact with nodes (2, 1) penalty_stiffness = 1e9*N/m axial_viscous_damping "
                          "= 0*N*s/m shear_viscous_damping = 0*N*s/m contact_plane_vector = (0, 0, -1)",
                          true));
    all.push_back(contact("ForceBasedCoupledHardContact",
                          "ForceBasedCoupledHardContact with nodes (2, 1) axial_stiffness = 1e9*N/m "
                          "axial_penalty_stiffness = 1e9*N/m shear_stiffness = 1e8*N/m axial_viscous_damping = "
                          "0*N*s/m shear_viscous_damping = 0*N*s/m friction_ratio = 0.4 contact_plane_vector = "
                          "(0, 0, -1)",
                          true));
    all.push_back(contact("ForceBasedCoupledSoftContact",
                          "ForceBasedCoupledSoftContact with nodes (2, 1) initial_axial_stiffness = 1e6*N/m "
                          "stiffning_rate = 1/m max_axial_stiffness = 1e7*N/m axial_penalty_stiffness = 1e7*N/m "
                          "shear_stiffness = 1e6*N/m axial_viscous_damping = 0*N*s/m shear_viscous_damping = 0*N*s/m "
                          "friction_ratio = 0.3 contact_plane_vector = (0, 0, -1)",
                          true));
    return all;
}

// Finds the file that "save model" wrote, looking in the folder itself and not below it. An empty
// string means there is none, and the caller has to check for that. Directory order is
// unspecified, so the result is well defined because each script saves once.
std::string restartFileIn(const std::filesystem::path& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().string().ends_with("_RESTART.vesk")) return entry.path().string();
    return {};
}

// Every value of a time-history dataset of stage two, both ways.
void expectSameHistory(const StageResults& a, const StageResults& b, const std::string& dataset, const char* family) {
    // An output that a family does not write is accepted as long as it is missing from both files.
    // This lets one list of datasets serve elements with and without fibres.
    if (!a.file.exists(dataset)) {
        EXPECT_FALSE(b.file.exists(dataset)) << family << " " << dataset;
        return;
    }
    ASSERT_TRUE(b.file.exists(dataset)) << family << " " << dataset;
    // Equal shapes make the two vectors equally long, which the indexing of y by positions of x
    // depends on. A failed ASSERT leaves this function alone, and the test goes on to the next
    // dataset.
    ASSERT_EQ(a.file.shape(dataset), b.file.shape(dataset)) << family << " " << dataset;
    const std::vector<float> x = a.file.floats(dataset), y = b.file.floats(dataset);
    // The tolerance is relative to the largest value of the whole dataset and not to each entry,
    // so round-off in entries that are nearly zero does not fail the test. With a largest value of
    // 2e-3, differences up to 2e-8 pass. If the first run gives zeros throughout, the second must
    // give exact zeros.
    double scale = 0.0;
    for (float v : x) scale = std::max(scale, std::fabs(double(v)));
    // Rows are the recorded quantities and columns the time steps, stored row by row. With 4
    // columns, index 9 is row 2, step 1.
    const std::size_t columns = a.file.shape(dataset).at(1);
    for (std::size_t i = 0; i < x.size(); ++i)
        if (std::fabs(double(y[i]) - x[i]) > 1e-5 * scale) {
            ADD_FAILURE() << family << " " << dataset << ": row " << i / columns << " step " << i % columns << " is "
                          << y[i] << " from the file where the run that went on has " << x[i];
            // Stops at the first difference, so a dataset that has gone wrong reports one line and
            // not one for each value after it.
            return;
        }
}

// Holds no state, because each test makes its own two runs. It exists to tie the parameter type to
// the test below.
class FamilyRestart : public ::testing::TestWithParam<Family> {};

// Runs both scripts and compares the results of their last stage. The checks that later steps
// depend on are ASSERTs, so a failed run is reported with its own output and not as a missing file
// further on.
TEST_P(FamilyRestart, NextStageFromTheFileIsTheStageTakenStraightOn) {
    const Family& f = GetParam();
    // Both runs get exactly this text, so a difference in the results must come from the state the
    // stage started from. The stage is named "two" because the result files are looked up under
    // that name.
    const std::string second = std::string("new loading stage \"two\";\n") + f.second + "bye;\n";
    // The save stands between the two stages of one process, so this run goes on from the state in
    // memory while the file records the same moment.
    const VeskRun straight =
        runVesk(std::string("family_straight_") + f.name,
                "model name \"family\";\nnew loading stage \"one\";\n" + f.first + "save model;\n" + second);
    ASSERT_EQ(straight.status, 0) << straight.output;
    const std::string saved = restartFileIn(straight.folder);
    // Without this check an empty path would be put into the restart command and the failure would
    // seem to come from the restart.
    ASSERT_FALSE(saved.empty()) << straight.output;

    // The run name differs from that of the first run, as the saved file is still needed while
    // this one goes. The script never names the model, yet its results are looked up under
    // "family" below, so the name must come from the file as well.
    const VeskRun restarted =
        runVesk(std::string("family_restarted_") + f.name, "restart model using file \"" + saved + "\";\n" + second);
    ASSERT_EQ(restarted.status, 0) << restarted.output;

    const StageResults a(straight.resultFile("family", "two")), b(restarted.resultFile("family", "two"));
    ASSERT_TRUE(a.ok()) << straight.output;
    ASSERT_TRUE(b.ok()) << restarted.output;
    ASSERT_EQ(a.steps(), b.steps());
    // The check that follows compares the first column with the last. With a single step these
    // would be the same and the movement would be 0 whatever the model did.
    ASSERT_GE(a.steps(), 2);
    // The second stage moves the model: the comparison is about something.
    const std::vector<float> d = a.file.floats("Model/Nodes/Generalized_Displacements");
    // Displacements are laid out as one row per DOF and one column per step, as in
    // expectSameHistory.
    const std::size_t columns = a.file.shape("Model/Nodes/Generalized_Displacements").at(1);
    double moved = 0.0, largest = 0.0;
    // With 4 columns, row 2 starts at d[8] and ends at d[11]. moved takes the largest change
    // between those two over the rows, and largest the greatest final displacement.
    for (std::size_t r = 0; r < d.size() / columns; ++r) {
        moved = std::max(moved, std::fabs(double(d[r * columns + columns - 1]) - d[r * columns]));
        largest = std::max(largest, std::fabs(double(d[r * columns + columns - 1])));
    }
    // Two runs that both stand still would agree and prove nothing. A final displacement of 1 mm
    // asks for a change of more than 1e-7 m within the stage. These are EXPECTs, so the datasets
    // are still compared if they fail.
    EXPECT_GT(moved, 1e-4 * largest) << f.name << ": the second stage does not move the model";
    EXPECT_GT(moved, 0.0) << f.name;
    // The displacements are known to exist, since they were read above. The other three depend on
    // the family and may be missing from both files.
    for (const char* dataset : {"Model/Nodes/Generalized_Displacements", "Model/Elements/Gauss_Outputs",
                                "Model/Elements/Element_Outputs", "Model/Elements/Fibers/Fiber_Outputs"})
        expectSameHistory(a, b, dataset, f.name);
}

// The last argument turns the family's name into the end of the test name, so a single family can
// be picked with a filter. GoogleTest rejects names that repeat or contain characters such as
// spaces or hyphens.
INSTANTIATE_TEST_SUITE_P(EveryFamily, FamilyRestart, ::testing::ValuesIn(families()),
                         [](const ::testing::TestParamInfo<Family>& info) { return std::string(info.param.name); });

}  // namespace
