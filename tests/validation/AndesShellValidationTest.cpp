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

// The simply supported square plate under uniform pressure on 16 x 16 cells.
void checkPlate(const char* name, ShellGrid::Cells cells) {
    GridProblem p = simplySupportedPlate(16);
    p.model.grid.cells = cells;
    const double w = staticDisplacement(name, p.model, p.i, p.j, p.dof);
    EXPECT_NEAR(w / p.expected, 1.0, 0.02) << name << ": centre deflection " << w << ", plate theory " << p.expected;
}

}  // namespace

TEST(AndesShellValidation, SimplySupportedPlateCentreDeflection) {
    checkPlate("andes_plate_quads", ShellGrid::Cells::quads);
    checkPlate("andes_plate_quads_clockwise", ShellGrid::Cells::quadsClockwise);
    checkPlate("andes_plate_triangles", ShellGrid::Cells::triangles);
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
    const GridProblem p = scordelisLoRoof(16);
    const double w = staticDisplacement("andes_scordelis", p.model, p.i, p.j, p.dof);
    EXPECT_NEAR(w / p.expected, 1.0, 0.03) << "free edge mid-span deflection " << w;
}

TEST(AndesShellValidation, PinchedCylinderDeflectionUnderTheLoad) {
    const GridProblem p = pinchedCylinder(32);
    const double w = staticDisplacement("andes_pinched", p.model, p.i, p.j, p.dof);
    EXPECT_NEAR(w / p.expected, 1.0, 0.05) << "deflection under the load " << w;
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
