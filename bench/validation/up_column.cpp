// Time steps of a saturated soil column of u-p bricks (three displacements
// and the pore pressure at every node; eight-node bricks, or twenty- or
// twenty-seven-node ones) and of u-p-U bricks of the same node set (the pore
// fluid's three displacements besides: seven DOFs) beside the displacement
// column of the same mesh: the base fixed, the top drained
// (u-p, u-p-U), a sudden load on the top; Newmark (gamma = 0.6) with one
// iteration a step, the general sparse solver (Cholesky for the symmetric
// displacement column, LU for the coupled ones), every step written. The
// column keeps a square section of `side` bricks and grows in height to
// about `equations` u-p equations. For each column it prints the equations,
// the time per step, per equation and step, the solver's share of the
// analysis and the time per step outside the solver (forming the element
// matrices and forces, assembly, output); then each coupled column's figures
// over the displacement column's. A formulation's extra cost should be its
// extra DOFs (4/3 or 7/3 of the equations, 16/9 or 49/9 of the element
// matrix entries) and the LU factorisation, nothing else.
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

// The formulations: displacement, u-p, u-p-U.
enum Formulation { U, UP, UPU, Formulations };
const char* const suffix[Formulations] = {"", "_up", "_upU"};
const char* const label[Formulations] = {"displacement", "u-p", "u-p-U"};
const int dofs[Formulations] = {3, 4, 7};

std::string columnScript(const BrickBlock& column, Formulation f, int steps)
{
    std::ostringstream s;
    s << "model name \"column\";\n";
    writeElasticMaterial(s, 1, 20.0e6, 0.3, 2000.0);
    column.writeNodes(s, dofs[f]);
    column.writeBricks(s, 1, suffix[f],
                       f != U ? " porosity = 0.4 alpha = 1 rho_s = 2650*kg/m^3 rho_f = 1000*kg/m^3 k_x = 1e-8*m^3*s/kg "
                                "k_y = 1e-8*m^3*s/kg k_z = 1e-8*m^3*s/kg K_s = 36*GPa K_f = 2.2*GPa"
                              : "");
    const int top = column.step() * column.nz;
    int load = 1;
    for (int j = 0; j <= column.step() * column.ny; ++j)
        for (int i = 0; i <= column.step() * column.nx; ++i) {
            if (!column.exists(i, j, 0)) continue;
            s << "fix node # " << column.node(i, j, 0) << " dofs ux uy uz" << (f == UPU ? " Ux Uy Uz" : "") << ";\n";
            if (f != U) s << "fix node # " << column.node(i, j, top) << " dofs p;\n";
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
    Figures figures[Formulations];
    for (int k = 0; k < Formulations; ++k) {
        const Formulation f = static_cast<Formulation>(k);
        Figures& fig = figures[f];
        fig.equations = dofs[f] * nodesPerLayer * layers;
        const std::string name = std::string(label[f]) + "_column";
        std::fprintf(stderr, "running %s ...\n", name.c_str());
        const ProfiledRun p =
            runProfiled(name, columnScript(column, f, steps), "column", "steps", {{"sudden.txt", "0 1\n1e9 1\n"}});
        if (!p.ok()) return 1;
        fig.perStep = p.analysis() / steps;
        fig.solverPerStep = p.solve() / steps;
        std::printf("%-13s %9ld %6d %10.4f %14.3f %7.1f%% %16.4f %8.2f\n", label[f], fig.equations, steps,
                    fig.perStep, fig.perEquationStep(), 100.0 * fig.solverPerStep / fig.perStep,
                    fig.outsidePerStep(), p.run.seconds);
        std::fflush(stdout);
    }
    const Figures& u = figures[U];
    for (int k = 1; k < Formulations; ++k) {
        const Figures& c = figures[k];
        std::printf("%s over displacement: equations %.2f, time per step %.2f, per equation and step %.2f, "
                    "solver per step %.2f, outside the solver per step %.2f\n",
                    label[k], double(c.equations) / u.equations, c.perStep / u.perStep,
                    c.perEquationStep() / u.perEquationStep(), c.solverPerStep / u.solverPerStep,
                    c.outsidePerStep() / u.outsidePerStep());
    }
    return 0;
}
