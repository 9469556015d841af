// The kinetic energy the energy rows of a transient stage start with: the
// first column of Energy/Energy_Element (time 0) holds the kinetic energy of
// the velocities the stage starts with, for every element class whose rows
// count one. The velocities are those of a uniform acceleration's
// initial_velocity, v0 = 0.5 m/s along x, whose record is zero: the motion
// that follows is the model's free motion.
//
// Free elements: every node the element moves at v0 (the rotations at rest),
// so its whole mass m moves as one body and holds 1/2 m v0^2, on a consistent
// mass as on a lumped one (the entries of a consistent mass that couple the
// translations sum to m). The element goes on moving as one body: every
// column holds the same energy, and the increments are zero.
//
// Cantilevers: one end held before the acceleration joins the model (the
// held DOFs stay at rest, the motion being relative to the ground); the free
// end starts at v0, its rotations at rest, so the start's kinetic energy is
// 1/2 v0^2 times the mass that couples the free end's translation along x
// with itself, an integral of the shape function of that DOF squared (and of
// its slope squared for the rotary inertia). Under Newmark with gamma 1/2
// and beta 1/4 a linear model keeps the sum of its kinetic and strain
// energies and the work its damping did, step by step, so that sum is the
// start's kinetic energy in every column from the start on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "StageResults.h"
#include "VeskRun.h"

namespace {

constexpr double v0 = 0.5;            // m/s along x
constexpr double rhoSteel = 7800.0;   // kg/m^3
constexpr double A = 0.01;            // m^2, every beam's area
constexpr double L = 3.0;             // m, every line element's length
constexpr double Iz = 8e-5;           // m^4: the elastic beams bend along x on it
constexpr double inertance = 100.0;   // kg
constexpr double rhoDry = 2000.0;     // kg/m^3, the dry bricks' material
// The porous bricks' mixture: (1 - n) rho_s + n rho_f, n = 0.4.
constexpr double rhoMixture = 0.6 * 2650.0 + 0.4 * 1000.0;
constexpr double brickVolume = 1.0 * 2.0 * 3.0;  // m^3

const char* const beamConstants =
    "cross_section = 0.01*m^2 elastic_modulus = 200*GPa shear_modulus = 80*GPa torsion_Jx = 3e-5*m^4 "
    "bending_Iy = 2e-5*m^4 bending_Iz = 8e-5*m^4 mass_density = 7800*kg/m^3";
// Local x along global z, local y = (0, 1, 0) x z = global x: a motion
// along x bends the beam in its local x-y plane, on Iz.
const char* const beamAxes =
    "xz_plane_vector = (0, 1, 0) joint_1_offset = (0*m, 0*m, 0*m) joint_2_offset = (0*m, 0*m, 0*m)";

// Nodes 1 at the origin and 2 at (0, 0, 3) m (dofs1 and dofs2 DOFs), or at
// (3, 0, 0) m when alongX.
std::string lineNodes(int dofs1, int dofs2, bool alongX = false) {
    std::ostringstream s;
    s << "add node No 1 at (0*m, 0*m, 0*m) with " << dofs1 << " dofs;\n"
      << "add node No 2 at (" << (alongX ? "3*m, 0*m, 0*m" : "0*m, 0*m, 3*m") << ") with " << dofs2 << " dofs;\n";
    return s.str();
}

std::string elasticBeam(const std::string& type, const std::string& extra = "") {
    return lineNodes(6, 6) + "add element No 1 type " + type + " with nodes (1, 2) " + beamConstants + extra + " " +
           beamAxes + ";\n";
}

// Four elastic steel fibres of 25 cm^2 at (+-5 cm, +-5 cm): A = 0.01 m^2,
// I = 4 x 25e-4 x 0.05^2 = 2.5e-5 m^4 about either axis.
constexpr double Ifibres = 2.5e-5;
std::string fibreBeam(const std::string& type) {
    std::string s = "add material No 1 type uniaxial_elastic elastic_modulus = 200*GPa viscoelastic_modulus = 0*Pa*s;\n"
                    "add section No 1 type FiberSection TorsionConstant_GJ = 1000*kN*m^2;\n";
    const char* at[] = {"(0.05*m, 0.05*m)", "(-0.05*m, 0.05*m)", "(0.05*m, -0.05*m)", "(-0.05*m, -0.05*m)"};
    for (int i = 0; i < 4; ++i)
        s += "add fiber No " + std::to_string(i + 1) +
             " using material No 1 to section No 1 fiber_cross_section = 0.0025*m^2 fiber_location = " + at[i] + ";\n";
    return s + lineNodes(6, 6) + "add element No 1 type " + type +
           " with nodes (1, 2) number_of_integration_points = 5 section_number = 1 mass_density = 7800*kg/m^3 " +
           beamAxes + ";\n";
}

std::string truss(bool alongX) {
    return "add material No 1 type uniaxial_elastic elastic_modulus = 200*GPa viscoelastic_modulus = 0*Pa*s;\n" +
           lineNodes(3, 3, alongX) +
           "add element No 1 type truss with nodes (1, 2) use material No 1 cross_section = 0.01*m^2 mass_density = "
           "7800*kg/m^3;\n";
}

// An inerter along x between node 1 (held) and node 2. Its mass acts on the
// relative velocity of its nodes, and a uniform acceleration moves both
// ends alike, so it puts no load on it: node 2 takes a point mass of its own
// (whose energy no element row holds), or, sprung, a truss beside it (the
// truss carries the mass the shaking acts on) and a Kelvin-Voigt spring of
// 1 MN/m without a dashpot.
std::string inerter(bool sprung) {
    return (sprung ? truss(true) : lineNodes(3, 3, true) + "add mass to node No 2 mx = 10*kg my = 10*kg mz = 10*kg;\n") +
           "add element No " + (sprung ? "2" : "1") + " type Inerter with nodes (1, 2) inertance = 100*kg;\n" +
           (sprung ? "add element No 3 type Kelvin_Voigt with nodes (1, 2) axial_stiffness = 1e6*N/m "
                     "axial_viscous_damping = 0*N*s/m;\n"
                   : "") +
           "fix node No 1 dofs all;\n";
}

// One brick of 1 x 2 x 3 m: node 9 k + 3 j + i + 1 at (i/2, j, 3 k / 2) m,
// the first `count` of the twenty-seven-node brick's positions (the variable
// brick the twenty-node set and the centre), `dofs` DOFs a node, the pore
// pressure held on the porous ones; baseHeld holds the nine nodes at z = 0.
// The node and element tags are shift more.
std::string brick(const std::string& type, int count, int dofs, bool baseHeld, int shift = 0) {
    const int order[27] = {27, 25, 19, 21, 9, 7, 1, 3, 26, 22, 20, 24, 8, 4, 2, 6, 18, 16, 10, 12, 14, 17, 13, 11, 15, 23, 5};
    std::vector<int> nodes(order, order + count);
    if (type.rfind("8_27", 0) == 0) {
        nodes.assign(order, order + 20);
        nodes.insert(nodes.end(), {0, 0, 0, 0, 0, 0, 5});
    }
    std::ostringstream s;
    s << "add material No 1 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 elastic_modulus = 1*MPa "
         "poisson_ratio = 0.3;\n";
    for (int n : nodes) {
        if (n == 0) continue;
        const int k = (n - 1) / 9, j = (n - 1) % 9 / 3, i = (n - 1) % 3;
        s << "add node No " << n + shift << " at (" << 0.5 * i << "*m, " << 1.0 * j << "*m, " << 1.5 * k << "*m) with "
          << dofs << " dofs;\n";
    }
    s << "add element No " << 1 + shift << " type " << type << " with nodes (";
    for (std::size_t a = 0; a < nodes.size(); ++a) s << (a > 0 ? ", " : "") << (nodes[a] != 0 ? nodes[a] + shift : 0);
    s << ") use material No 1";
    if (dofs > 3)
        s << " porosity = 0.4 alpha = 1 rho_s = 2650*kg/m^3 rho_f = 1000*kg/m^3 k_x = 1e-4*m^3*s/kg "
             "k_y = 1e-4*m^3*s/kg k_z = 1e-4*m^3*s/kg K_s = 36*GPa K_f = 2.2*GPa";
    s << ";\n";
    for (int n : nodes) {
        if (n == 0) continue;
        if (dofs > 3) s << "fix node No " << n + shift << " dofs p;\n";
        if (baseHeld && n <= 9) s << "fix node No " << n + shift << " dofs all;\n";
    }
    return s.str();
}

// The model, then a stage that gives v0 along x and runs `steps` Newmark
// steps of dt.
std::string stage(const std::string& model, int steps, double dt, bool newton) {
    std::ostringstream s;
    s << "model name \"start\";\n"
      << model
      << "new loading stage \"move\";\n"
         "add uniform acceleration No 1 to all nodes dof ux time_step = 0.01*s scale_factor = 1*m/s^2 "
         "initial_velocity = 0.5*m/s acceleration_file = \"zero.txt\";\n"
      << (newton ? "define convergence test Norm_Displacement_Increment tolerance = 1e-13 maximum_iterations = 20 verbose_level = 0;\n"
                   "define algorithm Newton;\n"
                 : "define algorithm With_no_convergence_check;\n")
      << "define solver UMFPack;\ndefine dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
      << "simulate " << steps << " steps using transient algorithm time_step = " << dt << "*s;\nbye;\n";
    return s.str();
}

std::string zeros() {
    std::string z;
    for (int i = 0; i < 200; ++i) z += "0\n";
    return z;
}

// The rows of one element (12 values a column) of an energy dataset.
struct Rows {
    std::vector<float> values;
    std::size_t columns = 0;
    double at(int element, int row, std::size_t column) const {
        return values[(12 * static_cast<std::size_t>(element) + row) * columns + column];
    }
};

Rows rowsOf(const StageResults& r, const std::string& path) {
    Rows rows;
    rows.values = r.file.floats(path);
    const auto shape = r.file.shape(path);
    if (shape.size() == 2) rows.columns = shape[1];
    return rows;
}

struct Free {
    const char* name;
    std::string model;
    double mass;    // kg, the mass that moves at v0
    double volume;  // m^3, what the densities divide by (0: none)
};

struct Held {
    const char* name;
    std::string model;
    double kinetic0;  // J, by hand
    int elements;
    bool newton;        // geometrically nonlinear: iterate each step to convergence
    bool dampingWork;   // its rows count a damping work (the drag between the phases)
    double dt = 0.001;  // s: 40 steps span more than a quarter of its period
};

}  // namespace

TEST(StartKineticEnergy, EveryClassStartsWithHalfItsMassTimesTheInitialVelocitySquared) {
    const double m = rhoSteel * A * L;
    const std::string fixRotations = "fix node No 1 dofs rx ry rz;\n";
    const std::vector<Free> free = {
        {"beam_elastic", elasticBeam("beam_elastic") + fixRotations, m, A * L},
        {"beam_elastic_Timoshenko",
         elasticBeam("beam_elastic_Timoshenko", " shear_correction_coefficient = 0.8") + fixRotations, m, A * L},
        {"beam_elastic_Timoshenko_directional",
         elasticBeam("beam_elastic_Timoshenko_directional",
                     " shear_correction_coefficient_y = 0.8 shear_correction_coefficient_z = 0.8") +
             fixRotations,
         m, A * L},
        {"beam_elastic_lumped_mass", elasticBeam("beam_elastic_lumped_mass") + fixRotations, m, A * L},
        {"beam_elastic_corotational", elasticBeam("beam_elastic_corotational") + fixRotations, m, A * L},
        {"beam_9dof_elastic",
         lineNodes(3, 6) + "add element No 1 type beam_9dof_elastic with nodes (1, 2) " + beamConstants + " " +
             beamAxes + ";\n",
         m, A * L},
        {"BeamColumnDispFiber3d", fibreBeam("BeamColumnDispFiber3d") + fixRotations, m, A * L},
        {"BeamColumnDispFiber3d_Corotational", fibreBeam("BeamColumnDispFiber3d_Corotational") + fixRotations, m,
         A * L},
        {"truss", truss(false), m, A * L},
        // Node 1 held: the inerter's mass acts on the relative velocity v0.
        {"Inerter", inerter(false), inertance, 0.0},
        {"8NodeBrick", brick("8NodeBrick", 8, 3, false), rhoDry * brickVolume, brickVolume},
        {"20NodeBrick", brick("20NodeBrick", 20, 3, false), rhoDry * brickVolume, brickVolume},
        {"27NodeBrick", brick("27NodeBrick", 27, 3, false), rhoDry * brickVolume, brickVolume},
        {"8_27_NodeBrick", brick("8_27_NodeBrick", 27, 3, false), rhoDry * brickVolume, brickVolume},
        {"8NodeBrick_up", brick("8NodeBrick_up", 8, 4, false), rhoMixture * brickVolume, brickVolume},
        {"27NodeBrick_up", brick("27NodeBrick_up", 27, 4, false), rhoMixture * brickVolume, brickVolume},
        // Both phases start at v0: the solid's and the water's kinetic
        // energies add up to the mixture's.
        {"8NodeBrick_upU", brick("8NodeBrick_upU", 8, 7, false), rhoMixture * brickVolume, brickVolume},
        {"20NodeBrick_upU", brick("20NodeBrick_upU", 20, 7, false), rhoMixture * brickVolume, brickVolume},
    };
    for (const Free& c : free) {
        SCOPED_TRACE(c.name);
        const VeskRun run = runVesk(std::string("start_kinetic_free_") + c.name, stage(c.model, 3, 0.01, false),
                                    {{"zero.txt", zeros()}});
        ASSERT_EQ(run.status, 0) << run.output;
        const StageResults r(run.resultFile("start", "move"));
        ASSERT_TRUE(r.ok());
        const Rows energy = rowsOf(r, "Energy/Energy_Element");
        const Rows density = rowsOf(r, "Energy/Energy_Density_Element_Average");
        ASSERT_EQ(energy.columns, 4u);
        ASSERT_EQ(energy.values.size(), 12u * 4u);
        const double kinetic = 0.5 * c.mass * v0 * v0;
        EXPECT_NEAR(energy.at(0, 1, 0), kinetic, 1e-6 * kinetic);
        EXPECT_EQ(energy.at(0, 0, 0), 0.0);
        // At rest in itself: nothing strained, nothing dissipated.
        for (int row = 2; row < 8; ++row) EXPECT_EQ(energy.at(0, row, 0), 0.0) << "row " << row;
        for (std::size_t column = 1; column < energy.columns; ++column) {
            EXPECT_NEAR(energy.at(0, 1, column), kinetic, 1e-6 * kinetic) << "column " << column;
            EXPECT_NEAR(energy.at(0, 0, column), 0.0, 1e-6 * kinetic) << "column " << column;
        }
        ASSERT_EQ(density.columns, 4u);
        const double perVolume = c.volume > 0.0 ? kinetic / c.volume : 0.0;
        EXPECT_NEAR(density.at(0, 1, 0), perVolume, 1e-6 * perVolume);
        EXPECT_EQ(density.at(0, 0, 0), 0.0);
    }
}

TEST(StartKineticEnergy, FreeVibrationKeepsTheStartsEnergyFromTheStartColumnOn) {
    const double m = rhoSteel * A * L;
    // The free end's translational mass: m times the integral of its shape
    // function squared over s = x / L in [0, 1], and rho I / L times that
    // of its slope dw/ds squared for the rotary inertia. Euler-Bernoulli,
    // held at s = 0: w = 3 s^2 - 2 s^3, int w^2 = 13/35, int w'^2 = 6/5.
    const double eulerBernoulli = 13.0 / 35.0 * m + 6.0 / 5.0 * rhoSteel * Iz / L;
    // Timoshenko, phi = 12 E I / (k G A L^2): int w^2 = (13/35 + 7/10 phi +
    // phi^2 / 3) / (1 + phi)^2, the rotary term 6/5 / (1 + phi)^2.
    const double phi = 12.0 * 200e9 * Iz / (0.8 * 80e9 * A * L * L);
    const double timoshenko = (13.0 / 35.0 + 0.7 * phi + phi * phi / 3.0) / ((1.0 + phi) * (1.0 + phi)) * m +
                              6.0 / 5.0 / ((1.0 + phi) * (1.0 + phi)) * rhoSteel * Iz / L;
    // Pinned at the free end (node 1 of the pinned-fixed beam), fixed at
    // node 2: w = 1 - 3 s / 2 + s^3 / 2, int w^2 = 33/140, int w'^2 = 6/5.
    const double propped = 33.0 / 140.0 * m + 6.0 / 5.0 * rhoSteel * Iz / L;
    const double half = 0.5 * v0 * v0;
    const std::string heldAt1 = "fix node No 1 dofs all;\n";
    const std::vector<Held> held = {
        {"beam_elastic", elasticBeam("beam_elastic") + heldAt1, half * eulerBernoulli, 1, false, false},
        {"beam_elastic_Timoshenko",
         elasticBeam("beam_elastic_Timoshenko", " shear_correction_coefficient = 0.8") + heldAt1, half * timoshenko, 1,
         false, false},
        {"beam_elastic_Timoshenko_directional",
         elasticBeam("beam_elastic_Timoshenko_directional",
                     " shear_correction_coefficient_y = 0.8 shear_correction_coefficient_z = 0.8") +
             heldAt1,
         half * timoshenko, 1, false, false},
        // Half the mass at each node.
        {"beam_elastic_lumped_mass", elasticBeam("beam_elastic_lumped_mass") + heldAt1, half * m / 2.0, 1, false,
         false},
        // The consistent mass of the translations alone.
        {"beam_elastic_corotational", elasticBeam("beam_elastic_corotational") + heldAt1, half * 13.0 / 35.0 * m, 1,
         true, false},
        {"beam_9dof_elastic",
         lineNodes(3, 6) + "add element No 1 type beam_9dof_elastic with nodes (1, 2) " + beamConstants + " " +
             beamAxes + ";\nfix node No 2 dofs all;\n",
         half * propped, 1, false, false},
        {"BeamColumnDispFiber3d", fibreBeam("BeamColumnDispFiber3d") + heldAt1,
         half * (13.0 / 35.0 * m + 6.0 / 5.0 * rhoSteel * Ifibres / L), 1, false, false},
        {"BeamColumnDispFiber3d_Corotational", fibreBeam("BeamColumnDispFiber3d_Corotational") + heldAt1,
         half * (13.0 / 35.0 * m + 6.0 / 5.0 * rhoSteel * Ifibres / L), 1, true, false},
        // Along x, stretched by the motion: half the mass at each node.
        {"truss", truss(true) + heldAt1, half * m / 2.0, 1, false, false},
        // The truss's half mass at node 2 and the inertance.
        {"Inerter and Kelvin_Voigt beside a truss", inerter(true), half * (m / 2.0 + inertance), 3, false, false},
        // The base held: the velocity grows as the height over the brick
        // (int (z / h)^2 = 1/3); on the twenty-node brick the moving nodes'
        // shape functions sum to 1 - s (s - 1) / 2 over s in [-1, 1], whose
        // square averages 0.8.
        {"8NodeBrick", brick("8NodeBrick", 8, 3, true), half * rhoDry * brickVolume / 3.0, 1, false, false, 0.01},
        {"20NodeBrick", brick("20NodeBrick", 20, 3, true), half * rhoDry * brickVolume * 0.8, 1, false, false, 0.01},
        // The drag between the phases dissipates what the sum loses.
        {"8NodeBrick_upU", brick("8NodeBrick_upU", 8, 7, true), half * rhoMixture * brickVolume / 3.0, 1, false,
         true, 0.01},
    };
    const int steps = 40;
    for (const Held& c : held) {
        SCOPED_TRACE(c.name);
        const VeskRun run = runVesk(std::string("start_kinetic_held_") + c.name, stage(c.model, steps, c.dt, c.newton),
                                    {{"zero.txt", zeros()}});
        ASSERT_EQ(run.status, 0) << run.output;
        const StageResults r(run.resultFile("start", "move"));
        ASSERT_TRUE(r.ok());
        const Rows energy = rowsOf(r, "Energy/Energy_Element");
        ASSERT_EQ(energy.columns, static_cast<std::size_t>(steps + 1));
        ASSERT_EQ(energy.values.size(), 12u * c.elements * (steps + 1));
        double kinetic0 = 0.0, strainMost = 0.0, dampedLast = 0.0;
        for (int e = 0; e < c.elements; ++e) {
            kinetic0 += energy.at(e, 1, 0);
            EXPECT_EQ(energy.at(e, 3, 0), 0.0);
        }
        EXPECT_NEAR(kinetic0, c.kinetic0, 1e-6 * c.kinetic0);
        for (int column = 0; column <= steps; ++column) {
            double sum = 0.0, strain = 0.0;
            for (int e = 0; e < c.elements; ++e) {
                sum += energy.at(e, 1, column) + energy.at(e, 3, column) + energy.at(e, 9, column);
                strain += energy.at(e, 3, column);
                // Each increment is the change from the column before.
                if (column > 0) {
                    for (int row : {0, 2})
                        EXPECT_NEAR(energy.at(e, row, column),
                                    energy.at(e, row + 1, column) - energy.at(e, row + 1, column - 1),
                                    1e-5 * c.kinetic0)
                            << "column " << column << " row " << row;
                }
            }
            EXPECT_NEAR(sum, c.kinetic0, 1e-5 * c.kinetic0) << "column " << column;
            strainMost = std::max(strainMost, strain);
            if (column == steps)
                for (int e = 0; e < c.elements; ++e) dampedLast += energy.at(e, 9, column);
        }
        // The run swung the energy into the strain: the balance is not that
        // of a body that did not deform.
        EXPECT_GT(strainMost, 0.3 * c.kinetic0);
        if (c.dampingWork)
            EXPECT_GT(dampedLast, 0.01 * c.kinetic0);
        else
            EXPECT_EQ(dampedLast, 0.0);
    }
}

TEST(StartKineticEnergy, AStageAfterATransientRunStartsWithTheVelocitiesThatRunEndedWith) {
    // The cantilevered beam_elastic and the eight-node brick on its held
    // base, side by side, given v0 and run 7 steps of 3 ms (both mid-swing),
    // then a second transient stage: its start's column holds each element's
    // kinetic and strain energy as the first stage's last column left them,
    // with no increments.
    const std::string model = elasticBeam("beam_elastic") + "fix node No 1 dofs all;\n" +
                              brick("8NodeBrick", 8, 3, true, 100);
    std::string script = stage(model, 7, 0.003, false);
    script.replace(script.rfind("bye;"), 4,
                   "new loading stage \"on\";\ndefine algorithm With_no_convergence_check;\ndefine solver UMFPack;\n"
                   "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
                   "simulate 3 steps using transient algorithm time_step = 0.003*s;\nbye;");
    const VeskRun run = runVesk("start_kinetic_second_stage", script, {{"zero.txt", zeros()}});
    ASSERT_EQ(run.status, 0) << run.output;
    const StageResults first(run.resultFile("start", "move")), second(run.resultFile("start", "on"));
    ASSERT_TRUE(first.ok());
    ASSERT_TRUE(second.ok());
    const Rows before = rowsOf(first, "Energy/Energy_Element"), after = rowsOf(second, "Energy/Energy_Element");
    ASSERT_EQ(before.columns, 8u);
    ASSERT_EQ(after.columns, 4u);
    for (int e = 0; e < 2; ++e) {
        const double kinetic = before.at(e, 1, 7), strain = before.at(e, 3, 7);
        // Both energies well away from zero.
        EXPECT_GT(kinetic, 0.05 * before.at(e, 1, 0)) << "element " << e;
        EXPECT_GT(strain, 0.01 * before.at(e, 1, 0)) << "element " << e;
        EXPECT_NEAR(after.at(e, 1, 0), kinetic, 1e-6 * kinetic) << "element " << e;
        EXPECT_NEAR(after.at(e, 3, 0), strain, 1e-6 * strain) << "element " << e;
        EXPECT_EQ(after.at(e, 0, 0), 0.0) << "element " << e;
        EXPECT_EQ(after.at(e, 2, 0), 0.0) << "element " << e;
    }
}
