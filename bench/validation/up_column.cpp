// Time steps of a saturated soil column of u-p bricks (three displacements
// and the pore pressure at every node; eight-node bricks, or twenty- or
// twenty-seven-node ones) beside the displacement column of the same mesh: the base fixed, the top drained (u-p), a sudden
// load on the top; Newmark (gamma = 0.6) with one iteration a step, the
// general sparse solver (Cholesky for the symmetric displacement column, LU
// for the unsymmetric u-p one), every step written. The column keeps a square
// section of `side` bricks and grows in height to about `equations` u-p
// equations. For each column it prints the equations, the time per step, per
// equation and step, the solver's share of the analysis and the time per step
// outside the solver (forming the element matrices and forces, assembly,
// output); then the u-p column's figures over the displacement column's. The
// formulation's extra cost should be the extra DOF (4/3 of the equations, 16/9
// of the element matrix entries) and the LU factorisation, nothing else.
//
//   bench_validation_up_column [equations = 50000] [steps = 20] [side = 10] [nodes per brick = 8]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "../../tests/validation/BrickBlock.h"
#include "ProfiledRun.h"

namespace {

const double dt = 0.05;

std::string columnScript(const BrickBlock& column, bool up, int steps)
{
    std::ostringstream s;
    s << "model name \"column\";\n";
    writeElasticMaterial(s, 1, 20.0e6, 0.3, 2000.0);
    column.writeNodes(s, up ? 4 : 3);
    column.writeBricks(s, 1, up ? "_up" : "",
                       up ? " porosity = 0.4 alpha = 1 rho_s = 2650*kg/m^3 rho_f = 1000*kg/m^3 k_x = 1e-8*m^3*s/kg "
                            "k_y = 1e-8*m^3*s/kg k_z = 1e-8*m^3*s/kg K_s = 36*GPa K_f = 2.2*GPa"
                          : "");
    const int top = column.step() * column.nz;
    int load = 1;
    for (int j = 0; j <= column.step() * column.ny; ++j)
        for (int i = 0; i <= column.step() * column.nx; ++i) {
            if (!column.exists(i, j, 0)) continue;
            s << "fix node # " << column.node(i, j, 0) << " dofs ux uy uz;\n";
            if (up) s << "fix node # " << column.node(i, j, top) << " dofs p;\n";
            s << "add load # " << load++ << " to node # " << column.node(i, j, top)
              << " type path_time_series Fz = -10*kN series_file = \"sudden.txt\";\n";
        }
    s << "new loading stage \"steps\";\n"
         "define algorithm With_no_convergence_check;\n"
         "define solver UMFPack;\n"
         "define dynamic integrator Newmark with gamma = 0.6 beta = 0.3026;\n"
      << "simulate " << steps << " steps using transient algorithm time_step = " << exact(dt) << "*s;\nbye;\n";
    return s.str();
}

struct Figures {
    long equations = 0;
    double perStep = 0.0, solverPerStep = 0.0;
    double perEquationStep() const { return 1e6 * perStep / equations; }
    double outsidePerStep() const { return perStep - solverPerStep; }
};

}  // namespace

int main(int argc, char** argv)
{
    const long target = argc > 1 ? std::atol(argv[1]) : 50000;
    const int steps = argc > 2 ? std::atoi(argv[2]) : 20;
    const int side = argc > 3 ? std::atoi(argv[3]) : 10;
    const int nodesPerBrick = argc > 4 ? std::atoi(argv[4]) : 8;
    if (target < 10 || steps < 1 || side < 1 || (nodesPerBrick != 8 && nodesPerBrick != 20 && nodesPerBrick != 27)) {
        std::fprintf(stderr, "usage: %s [u-p equations] [steps] [side] [nodes per brick: 8, 20 or 27]\n", argv[0]);
        return 1;
    }
    // Nodes of the base level and nodes a layer of bricks adds above it.
    const BrickBlock one(side, side, 1, 1.0 * side, 1.0 * side, 0.5, nodesPerBrick);
    long nodesPerLevel = 0, nodesPerLayer = 0;
    for (int k = 0; k <= one.step(); ++k)
        for (int j = 0; j <= one.step() * side; ++j)
            for (int i = 0; i <= one.step() * side; ++i)
                if (one.exists(i, j, k)) ++(k == 0 ? nodesPerLevel : nodesPerLayer);
    // Free DOFs of the u-p column: four a node above the base, less the top's
    // pressures, plus the base's pressures (as many as the top's).
    const int layers = static_cast<int>(std::max(1L, target / (4 * nodesPerLayer)));
    const BrickBlock column(side, side, layers, 1.0 * side, 1.0 * side, 0.5 * layers, nodesPerBrick);
    std::printf("%d-node bricks, %d layers of %d x %d\n", nodesPerBrick, layers, side, side);

    std::printf("%-13s %9s %6s %10s %14s %8s %16s %8s\n", "column", "equations", "steps", "s/step", "us/(eq*step)",
                "solver", "outside s/step", "wall s");
    Figures figures[2];
    for (const bool up : {false, true}) {
        Figures& f = figures[up];
        f.equations = (up ? 4 : 3) * nodesPerLayer * layers;
        const std::string name = up ? "up_column" : "u_column";
        std::fprintf(stderr, "running %s ...\n", name.c_str());
        const ProfiledRun p =
            runProfiled(name, columnScript(column, up, steps), "column", "steps", {{"sudden.txt", "0 1\n1e9 1\n"}});
        if (!p.ok()) return 1;
        f.perStep = p.analysis() / steps;
        f.solverPerStep = p.solve() / steps;
        std::printf("%-13s %9ld %6d %10.4f %14.3f %7.1f%% %16.4f %8.2f\n", up ? "u-p" : "displacement", f.equations,
                    steps, f.perStep, f.perEquationStep(), 100.0 * f.solverPerStep / f.perStep, f.outsidePerStep(),
                    p.run.seconds);
        std::fflush(stdout);
    }
    const Figures &u = figures[0], &up = figures[1];
    std::printf("u-p over displacement: equations %.2f, time per step %.2f, per equation and step %.2f, "
                "solver per step %.2f, outside the solver per step %.2f\n",
                double(up.equations) / u.equations, up.perStep / u.perStep,
                up.perEquationStep() / u.perEquationStep(), up.solverPerStep / u.solverPerStep,
                up.outsidePerStep() / u.outsidePerStep());
    return 0;
}
