// Dashpots at a model's outer boundary, built from Kelvin_Voigt elements: a
// shear column struck at its surface by a force pulse sends a shear wave
// down, and dashpots of rho Vs A at its base take it out, as the half-space
// below would. The wave's particle velocity is F / (rho Vs A), so the
// surface moves by I / (rho Vs A) for the pulse's impulse I and keeps that
// displacement once the pulse has passed; with the base fixed the wave comes
// back inverted after 2 H / Vs and leaves the surface at -I / (rho Vs A).
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "BrickBlock.h"
#include "StageResults.h"
#include "VeskRun.h"

namespace {

const double H = 40.0, width = 1.0, Vs = 100.0, rho = 2000.0, nu = 0.3;
const int layers = 40;
const double pi = std::acos(-1.0);
// The pulse: a half sine of Tp on the four surface nodes, F0 in all.
const double F0 = 10e3, Tp = 0.1, dt = 1e-3;
const int steps = 1500;

const BrickBlock column(1, 1, layers, width, width, H);

std::string model(bool dashpots)
{
    const double G = rho * Vs * Vs;
    std::ostringstream s;
    writeElasticBlock(s, "column", column, 2.0 * G * (1.0 + nu), nu, rho);
    s << "new loading stage \"pulse\";\n";
    // Shear only: every node held in y and z, each level's nodes tied to
    // their first along x.
    for (int k = 0; k <= layers; ++k)
        for (int j = 0; j <= 1; ++j)
            for (int i = 0; i <= 1; ++i) {
                const int n = column.node(i, j, k);
                s << "fix node # " << n << " dofs uy uz" << (k == 0 && !dashpots ? " ux" : "") << ";\n";
                if (k > 0 && i + j > 0)
                    s << "add constraint equal_dof with master node # " << column.node(0, 0, k) << " and slave node # "
                      << n << " dof to constrain ux uy uz;\n";
            }
    // Each base node joined along x to a fixed node 1 m beside it by a
    // dashpot of the quarter of the base it stands for.
    if (dashpots)
        for (int j = 0; j <= 1; ++j)
            for (int i = 0; i <= 1; ++i) {
                const int fixed = 1000 + column.node(i, j, 0);
                s << "add node # " << fixed << " at (" << exact(i * width - 1.0) << "*m, " << exact(j * width)
                  << "*m, 0*m) with 3 dofs;\nfix node # " << fixed << " dofs ux uy uz;\n"
                  << "add element # " << fixed << " type Kelvin_Voigt with nodes (" << fixed << ", "
                  << column.node(i, j, 0) << ") axial_stiffness = 0*N/m axial_viscous_damping = "
                  << exact(rho * Vs * width * width / 4.0) << "*N*s/m;\n";
            }
    int load = 1;
    for (int j = 0; j <= 1; ++j)
        for (int i = 0; i <= 1; ++i)
            s << "add load # " << load++ << " to node # " << column.node(i, j, layers)
              << " type path_time_series Fx = " << exact(F0 / 4.0) << "*N series_file = \"pulse.txt\";\n";
    s << "define algorithm With_no_convergence_check;\n"
         "define solver UMFPack;\n"
         "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
         "simulate "
      << steps << " steps using transient algorithm time_step = " << exact(dt) << "*s;\nbye;\n";
    return s.str();
}

std::string pulse()
{
    std::ostringstream p;
    for (int i = 0; i <= 2 * steps; ++i) {
        const double t = i * dt;
        p << exact(t) << " " << exact(t <= Tp ? std::sin(pi * t / Tp) : 0.0) << "\n";
    }
    return p.str();
}

}  // namespace

// The surface's displacement once the pulse has been struck (0.2 s), after
// the wave has reached the base (0.4 s) and after a reflection would be back
// (it returns at 2 H / Vs = 0.8 s and is whole by 0.9 s in the continuum; the
// mesh's dispersion trails it, so from 1.0 s), against +-I / (rho Vs A):
// within 1% before the wave meets the base (the 1 m bricks against the
// pulse's 10 m: 0.02% off found), within 2% after it (the fixed base's pulse,
// 80 m on, 0.9% off at 1.5 s). On the dashpots the base itself keeps the
// displacement the wave gave it, as a half-space's top would.
TEST(BoundaryDashpots, ShearColumnOnDashpotsKeepsTheSurfaceDisplacementOfThePulse)
{
    const double impulse = 2.0 * F0 * Tp / pi;
    const double kept = impulse / (rho * Vs * width * width);
    struct Case {
        const char* name;
        bool dashpots;
        double afterReturn;  // the surface's displacement from 1.0 s on, in units of kept
        double base;         // the base's displacement once the wave has passed it, in units of kept
    };
    for (const Case& c : {Case{"boundary_dashpots", true, 1.0, 1.0}, Case{"boundary_fixed", false, -1.0, 0.0}}) {
        const VeskRun run = runVesk(c.name, model(c.dashpots), {{"pulse.txt", pulse()}});
        ASSERT_EQ(run.status, 0) << run.output;
        const StageResults r(run.resultFile("column", "pulse"));
        ASSERT_TRUE(r.ok()) << run.output;
        ASSERT_EQ(r.steps(), steps + 1) << c.name;
        auto at = [&](int node, double t) {
            return r.displacement(node, 0, static_cast<int>(std::lround(t / dt)));
        };
        const int top = column.node(0, 0, layers), base = column.node(0, 0, 0);
        for (const double t : {0.2, 0.4}) EXPECT_NEAR(at(top, t), kept, 0.01 * kept) << c.name << " at " << t << " s";
        for (const double t : {1.0, 1.2, 1.5})
            EXPECT_NEAR(at(top, t), c.afterReturn * kept, 0.02 * kept) << c.name << " at " << t << " s";
        for (const double t : {0.6, 1.0, 1.5})
            EXPECT_NEAR(at(base, t), c.base * kept, 0.02 * kept) << c.name << " base at " << t << " s";
    }
}
