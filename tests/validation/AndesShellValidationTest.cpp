// Flat ANDES shells against closed forms and reference solutions: a simply
// supported square plate under uniform pressure (four-node shells numbered
// both ways round, and three-node shells), Cook's skew membrane, the
// Scordelis-Lo roof, the pinched cylinder, the first frequency of a
// cantilever plate strip, and a model of both classes that restarts and
// takes the same next steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "BrickBlock.h"
#include "ShellGrid.h"
#include "StageResults.h"
#include "VeskRun.h"

namespace {

const double pi = 3.14159265358979323846;

// What a static run of one grid needs besides the grid: the fixed DOFs of
// node (i, j) (a list such as "ux uy", empty for none) and its load (a list
// such as "Fz = -2", empty for none; SI units).
struct GridModel {
    ShellGrid grid;
    double E = 1.0, nu = 0.0, rho = 0.0, t = 1.0;
    std::function<std::string(int i, int j)> fixed;
    std::function<std::string(int i, int j)> load;
};

std::string staticScript(const std::string& model, const GridModel& m) {
    std::ostringstream s;
    s << "model name \"" << model << "\";\nnew loading stage \"load\";\n"
      << "add material # 1 type linear_elastic_isotropic_3d mass_density = " << exact(m.rho)
      << "*kg/m^3 elastic_modulus = " << exact(m.E) << "*Pa poisson_ratio = " << exact(m.nu) << ";\n";
    m.grid.write(s, 1, m.t);
    int loadTag = 0;
    for (int j = 0; j <= m.grid.nv; ++j)
        for (int i = 0; i <= m.grid.nu; ++i) {
            const std::string dofs = m.fixed(i, j);
            if (!dofs.empty()) s << "fix node # " << m.grid.node(i, j) << " dofs " << dofs << ";\n";
            const std::string f = m.load(i, j);
            if (!f.empty())
                s << "add load # " << ++loadTag << " to node # " << m.grid.node(i, j) << " type linear " << f << ";\n";
        }
    s << "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\n"
         "define load factor increment 1;\nsimulate 1 steps using static algorithm;\nbye;\n";
    return s.str();
}

// Runs the grid model and gives the displacement of node (i, j) along dof.
double staticDisplacement(const std::string& name, const GridModel& m, int i, int j, int dof) {
    const VeskRun run = runVesk(name, staticScript(name, m));
    EXPECT_EQ(run.status, 0) << run.output;
    const StageResults r(run.resultFile(name, "load"));
    EXPECT_TRUE(r.ok()) << run.output;
    if (!r.ok()) return 0.0;
    return r.displacement(m.grid.node(i, j), dof);
}

// A weight 1, 1/2 or 1/4 for an interior, edge or corner point of a trapezoidal rule.
double trapezoid(int i, int n) { return i == 0 || i == n ? 0.5 : 1.0; }

std::string force(const char* component, double value) {
    return std::string(component) + " = " + exact(value) + "*N";
}

// The simply supported square plate (side a) under a uniform pressure q,
// its deflection at the centre against 0.00406235 q a^4 / D (Navier's series).
void simplySupportedPlate(const char* name, ShellGrid::Cells cells) {
    const int n = 16;
    const double a = 2.0, q = 1000.0;
    GridModel m;
    m.E = 2.0e9, m.nu = 0.3, m.t = 0.02;
    m.grid.nu = m.grid.nv = n;
    m.grid.cells = cells;
    m.grid.place = [=](double u, double v) { return std::array<double, 3>{a * u, a * v, 0.0}; };
    // The membrane takes no load: its DOFs are held everywhere.
    m.fixed = [=](int i, int j) {
        const bool edge = i == 0 || j == 0 || i == n || j == n;
        return std::string(edge ? "ux uy uz rz" : "ux uy rz");
    };
    const double cell = (a / n) * (a / n);
    m.load = [=](int i, int j) { return force("Fz", -q * cell * trapezoid(i, n) * trapezoid(j, n)); };
    const double D = m.E * m.t * m.t * m.t / (12.0 * (1.0 - m.nu * m.nu));
    const double expected = -0.00406235 * q * a * a * a * a / D;
    const double w = staticDisplacement(name, m, n / 2, n / 2, 2);
    EXPECT_NEAR(w / expected, 1.0, 0.02) << name << ": centre deflection " << w << ", plate theory " << expected;
}

}  // namespace

TEST(AndesShellValidation, SimplySupportedPlateCentreDeflection) {
    simplySupportedPlate("andes_plate_quads", ShellGrid::Cells::quads);
    simplySupportedPlate("andes_plate_quads_clockwise", ShellGrid::Cells::quadsClockwise);
    simplySupportedPlate("andes_plate_triangles", ShellGrid::Cells::triangles);
}

TEST(AndesShellValidation, CooksSkewMembraneTopCorner) {
    // The plane-stress solution of this problem (E 1, nu 1/3, t 1, a unit
    // shear on the free edge) is 25.14 at the top corner: CalculiX,
    // eight-node plane-stress elements, 32 x 32 and 48 x 48 (25.12, 25.14).
    const int n = 16;
    for (const auto cells : {ShellGrid::Cells::quads, ShellGrid::Cells::triangles}) {
        GridModel m;
        m.E = 1.0, m.nu = 1.0 / 3.0, m.t = 1.0;
        m.grid.nu = m.grid.nv = n;
        m.grid.cells = cells;
        // Corners (0, 0), (48, 44), (48, 60), (0, 44); u runs from the
        // clamped edge to the loaded one.
        m.grid.place = [](double u, double v) {
            const double x[4] = {0.0, 48.0, 48.0, 0.0}, y[4] = {0.0, 44.0, 60.0, 44.0};
            const double w[4] = {(1 - u) * (1 - v), u * (1 - v), u * v, (1 - u) * v};
            return std::array<double, 3>{w[0] * x[0] + w[1] * x[1] + w[2] * x[2] + w[3] * x[3],
                                         w[0] * y[0] + w[1] * y[1] + w[2] * y[2] + w[3] * y[3], 0.0};
        };
        // The bending DOFs take no load and are held.
        m.fixed = [](int i, int) { return std::string(i == 0 ? "ux uy uz rx ry" : "uz rx ry"); };
        m.load = [=](int i, int j) { return i == n ? force("Fy", trapezoid(j, n) / n) : std::string(); };
        const std::string name = cells == ShellGrid::Cells::quads ? "andes_cook_quads" : "andes_cook_triangles";
        const double v = staticDisplacement(name, m, n, n, 1);
        EXPECT_NEAR(v / 25.14, 1.0, 0.02) << name << ": top corner deflection " << v;
    }
}

TEST(AndesShellValidation, ScordelisLoRoofFreeEdgeDeflection) {
    // A quarter of the roof: x from the mid-span (symmetry) to the
    // diaphragm, the angle from the crown (symmetry) to the free edge.
    const int n = 16;
    const double R = 25.0, half = 25.0, angle = 40.0 * pi / 180.0, weight = 90.0;
    GridModel m;
    m.E = 4.32e8, m.nu = 0.0, m.t = 0.25;
    m.grid.nu = m.grid.nv = n;
    m.grid.place = [=](double u, double v) {
        return std::array<double, 3>{half * u, R * std::sin(angle * v), R * std::cos(angle * v)};
    };
    m.fixed = [=](int i, int j) {
        std::string dofs;
        if (i == 0) dofs += " ux ry rz";
        if (i == n) dofs += " uy uz rx";
        if (j == 0) dofs += " uy rx rz";
        // One name per DOF: the corners meet two lists.
        std::istringstream words(dofs);
        std::string word, unique;
        for (; words >> word;)
            if ((" " + unique + " ").find(" " + word + " ") == std::string::npos) unique += (unique.empty() ? "" : " ") + word;
        return unique;
    };
    const double cell = (half / n) * (R * angle / n);
    m.load = [=](int i, int j) { return force("Fz", -weight * cell * trapezoid(i, n) * trapezoid(j, n)); };
    const double w = staticDisplacement("andes_scordelis", m, 0, n, 2);
    EXPECT_NEAR(-w / 0.3024, 1.0, 0.03) << "free edge mid-span deflection " << w;
}

TEST(AndesShellValidation, PinchedCylinderDeflectionUnderTheLoad) {
    // One eighth of the cylinder (R 300, L 600, t 3) between rigid
    // diaphragms, pinched by two opposite loads P = 1: x from the mid-length
    // to the diaphragm, the angle from the loaded line (phi 0) to 90 degrees.
    const int n = 32;
    const double R = 300.0, half = 300.0, P = 1.0;
    GridModel m;
    m.E = 3.0e6, m.nu = 0.3, m.t = 3.0;
    m.grid.nu = m.grid.nv = n;
    m.grid.place = [=](double u, double v) {
        return std::array<double, 3>{half * u, R * std::sin(0.5 * pi * v), R * std::cos(0.5 * pi * v)};
    };
    m.fixed = [=](int i, int j) {
        bool fix[6] = {false, false, false, false, false, false};  // ux uy uz rx ry rz
        auto set = [&](std::initializer_list<int> dofs) {
            for (int d : dofs) fix[d] = true;
        };
        if (i == 0) set({0, 4, 5});
        if (i == n) set({1, 2, 3});
        if (j == 0) set({1, 3, 5});
        if (j == n) set({2, 3, 4});
        static const char* names[6] = {"ux", "uy", "uz", "rx", "ry", "rz"};
        std::string dofs;
        for (int d = 0; d < 6; ++d)
            if (fix[d]) dofs += (dofs.empty() ? "" : " ") + std::string(names[d]);
        return dofs;
    };
    m.load = [=](int i, int j) { return i == 0 && j == 0 ? force("Fz", -P / 4.0) : std::string(); };
    const double w = staticDisplacement("andes_pinched", m, 0, 0, 2);
    EXPECT_NEAR(-w / 1.8248e-5, 1.0, 0.05) << "deflection under the load " << w;
}

TEST(AndesShellValidation, CantileverStripFirstFrequency) {
    // A strip 1 m long, 0.1 m wide, 10 mm thick, clamped at x = 0, with
    // Poisson's ratio 0 so that it bends as a beam: first frequency
    // (1.8751^2 / 2 pi) sqrt(E t^2 / (12 rho)) / L^2.
    const double L = 1.0, b = 0.1, t = 0.01, E = 2.0e11, rho = 7850.0;
    for (const auto cells : {ShellGrid::Cells::quads, ShellGrid::Cells::triangles}) {
        ShellGrid grid;
        grid.nu = 20, grid.nv = 2, grid.cells = cells;
        grid.place = [=](double u, double v) { return std::array<double, 3>{L * u, b * v, 0.0}; };
        std::ostringstream s;
        s << "model name \"strip\";\nnew loading stage \"modes\";\n"
          << "add material # 1 type linear_elastic_isotropic_3d mass_density = " << exact(rho)
          << "*kg/m^3 elastic_modulus = " << exact(E) << "*Pa poisson_ratio = 0;\n";
        grid.write(s, 1, t);
        for (int j = 0; j <= grid.nv; ++j) s << "fix node # " << grid.node(0, j) << " dofs all;\n";
        s << "simulate using eigen algorithm number_of_modes = 1;\nbye;\n";
        const std::string name = cells == ShellGrid::Cells::quads ? "andes_strip_quads" : "andes_strip_triangles";
        const VeskRun run = runVesk(name, s.str());
        ASSERT_EQ(run.status, 0) << run.output;
        const StageResults r(run.resultFile("strip", "modes"));
        ASSERT_TRUE(r.ok()) << run.output;
        const auto frequency = r.file.floats("Eigen_Mode_Analysis/Eigen_Frequencies");
        ASSERT_FALSE(frequency.empty());
        const double expected = 1.8751 * 1.8751 / (2.0 * pi) * std::sqrt(E * t * t / (12.0 * rho)) / (L * L);
        EXPECT_NEAR(frequency.back() / expected, 1.0, 0.02) << name << ": " << frequency.back() << " Hz";
    }
}

TEST(AndesShellValidation, BothClassesRestartAndGiveTheSameNextSteps) {
    // Two cantilever strips side by side, one of four-node and one of
    // three-node shells, under their own weight and a tip load, through a
    // stage of transient steps, saved, and taken through a second stage both
    // straight on and from the restart file in another run.
    std::ostringstream model;
    model << "model name \"slabs\";\nnew loading stage \"one\";\n"
             "add material # 1 type linear_elastic_isotropic_3d mass_density = 2500*kg/m^3 "
             "elastic_modulus = 30*GPa poisson_ratio = 0.2;\n"
             "add acceleration field # 1 ax = 0*m/s^2 ay = 0*m/s^2 az = -9.81*m/s^2;\n";
    ShellGrid quads;
    quads.nu = 6, quads.nv = 2;
    quads.place = [](double u, double v) { return std::array<double, 3>{3.0 * u, 1.0 * v, 0.2 * u}; };
    std::ostringstream first;
    quads.write(first, 1, 0.15);
    model << first.str();
    // The triangles: node and element tags from 101 on.
    ShellGrid triangles = quads;
    triangles.cells = ShellGrid::Cells::triangles;
    triangles.place = [](double u, double v) { return std::array<double, 3>{3.0 * u, 2.0 + 1.0 * v, 0.2 * u}; };
    for (int j = 0; j <= triangles.nv; ++j)
        for (int i = 0; i <= triangles.nu; ++i) {
            const auto p = triangles.at(i, j);
            model << "add node # " << 100 + triangles.node(i, j) << " at (" << exact(p[0]) << "*m, " << exact(p[1])
                  << "*m, " << exact(p[2]) << "*m) with 6 dofs;\n";
        }
    int element = 100;
    for (int j = 0; j < triangles.nv; ++j)
        for (int i = 0; i < triangles.nu; ++i) {
            const int a = 100 + triangles.node(i, j), b = 100 + triangles.node(i + 1, j),
                      c = 100 + triangles.node(i + 1, j + 1), d = 100 + triangles.node(i, j + 1);
            for (const auto& tri : {std::array<int, 3>{a, b, c}, std::array<int, 3>{a, c, d}})
                model << "add element # " << ++element << " type 3NodeShell_ANDES with nodes (" << tri[0] << ", "
                      << tri[1] << ", " << tri[2] << ") use material # 1 thickness = 0.15*m;\n";
        }
    for (int j = 0; j <= quads.nv; ++j) {
        model << "fix node # " << quads.node(0, j) << " dofs all;\n";
        model << "fix node # " << 100 + triangles.node(0, j) << " dofs all;\n";
    }
    model << "add load # 1 to all elements type self_weight use acceleration field # 1;\n"
          << "add load # 2 to node # " << quads.node(6, 2) << " type linear Fz = -20*kN;\n"
          << "add load # 3 to node # " << 100 + triangles.node(6, 0) << " type linear Fx = 15*kN;\n";
    const char* steps =
        "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\n"
        "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
        "simulate 3 steps using transient algorithm time_step = 0.01*s;\n";
    model << steps << "save model;\n";
    const std::string stageTwo = std::string("new loading stage \"two\";\n") + steps + "bye;\n";

    const VeskRun straight = runVesk("andes_restart_straight", model.str() + stageTwo);
    ASSERT_EQ(straight.status, 0) << straight.output;
    std::string saved;
    for (const auto& entry : std::filesystem::directory_iterator(straight.folder))
        if (entry.path().string().ends_with("_RESTART.vesk")) saved = entry.path().string();
    ASSERT_FALSE(saved.empty()) << straight.output;
    const VeskRun restarted = runVesk("andes_restart_again", "restart model using file \"" + saved + "\";\n" + stageTwo);
    ASSERT_EQ(restarted.status, 0) << restarted.output;

    const StageResults a(straight.resultFile("slabs", "two")), b(restarted.resultFile("slabs", "two"));
    ASSERT_TRUE(a.ok()) << straight.output;
    ASSERT_TRUE(b.ok()) << restarted.output;
    ASSERT_EQ(a.steps(), b.steps());
    double moved = 0.0;
    for (int d = 0; d < 6; ++d) {
        moved = std::max(moved, std::fabs(a.displacement(quads.node(6, 2), d)));
        moved = std::max(moved, std::fabs(a.displacement(100 + triangles.node(6, 0), d)));
    }
    ASSERT_GT(moved, 1e-6);
    for (int j = 0; j <= quads.nv; ++j)
        for (int i = 0; i <= quads.nu; ++i)
            for (int node : {quads.node(i, j), 100 + triangles.node(i, j)})
                for (int d = 0; d < 6; ++d)
                    for (int step = 0; step < a.steps(); ++step)
                        EXPECT_NEAR(b.displacement(node, d, step), a.displacement(node, d, step), 1e-6 * moved)
                            << "node " << node << " dof " << d << " step " << step;
}
