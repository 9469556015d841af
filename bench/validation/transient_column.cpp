// Time steps of a transient run on a soil column of eight-node bricks: base
// fixed, shaken by a sine pulse of base acceleration (uniform excitation),
// Newmark's average acceleration with the linear algorithm, every step written
// to the result file. The column keeps a square section of `side` bricks and
// grows in height to about `equations` equations; a column of a tenth of the
// height runs first. For each it prints the time per step, per equation and
// step, the shares of the solver and of the output (the commit and the
// writing of each step) in the analysis, from the timing report, and the
// larger column's time per equation and step over the smaller's.
//
//   bench_validation_transient_column [equations = 50000] [steps = 500] [side = 6] [solver = ProfileSPD]

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "../../tests/validation/BrickBlock.h"
#include "ProfiledRun.h"

namespace {

const double dt = 0.005;

std::string columnScript(int layers, int side, int steps, const std::string& solver)
{
    const BrickBlock column(side, side, layers, 1.0 * side, 1.0 * side, 0.5 * layers);
    std::ostringstream s;
    writeElasticBlock(s, "column", column, 2.0 * 2000.0 * 200.0 * 200.0 * 1.3, 0.3, 2000.0);
    for (int j = 0; j <= side; ++j)
        for (int i = 0; i <= side; ++i) s << "fix node # " << column.node(i, j, 0) << " dofs all;\n";
    s << "new loading stage \"shaking\";\n"
      << "add uniform acceleration # 1 to all nodes dof ux time_step = " << exact(dt)
      << "*s scale_factor = 1*m/s^2 initial_velocity = 0*m/s acceleration_file = \"pulse.txt\";\n"
         "define algorithm With_no_convergence_check;\n"
      << "define solver " << solver << ";\n"
      << "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
      << "simulate " << steps << " steps using transient algorithm time_step = " << exact(dt) << "*s;\nbye;\n";
    return s.str();
}

// A one-cycle sine pulse of 2 m/s^2 over 0.5 s, then rest.
std::string pulse(int steps)
{
    std::ostringstream s;
    const double pi = std::acos(-1.0);
    for (int i = 0; i <= steps; ++i) {
        const double t = i * dt;
        s << exact(t <= 0.5 ? 2.0 * std::sin(2.0 * pi * t / 0.5) : 0.0) << "\n";
    }
    return s.str();
}

}  // namespace

int main(int argc, char** argv)
{
    const long target = argc > 1 ? std::atol(argv[1]) : 50000;
    const int steps = argc > 2 ? std::atoi(argv[2]) : 500;
    const int side = argc > 3 ? std::atoi(argv[3]) : 6;
    const std::string solver = argc > 4 ? argv[4] : "ProfileSPD";
    if (target < 10 || steps < 1 || side < 1) {
        std::fprintf(stderr, "usage: %s [equations] [steps] [side] [ProfileSPD | UMFPack]\n", argv[0]);
        return 1;
    }
    const long perLevel = 3L * (side + 1) * (side + 1);

    std::printf("%9s %6s %10s %14s %8s %8s %10s\n", "equations", "steps", "s/step", "us/(eq*step)", "solver",
                "output", "wall s");
    double smallerCost = 0.0;
    for (const long equations : {target / 10, target}) {
        const int layers = static_cast<int>(std::max(1L, equations / perLevel));
        const long actual = perLevel * layers;
        const std::string name = "transient_" + std::to_string(actual);
        std::fprintf(stderr, "running %s ...\n", name.c_str());
        const ProfiledRun p =
            runProfiled(name, columnScript(layers, side, steps, solver), "column", "shaking", {{"pulse.txt", pulse(steps)}});
        if (!p.ok()) return 1;
        const double perStep = p.analysis() / steps;
        const double cost = 1e6 * perStep / actual;
        std::printf("%9ld %6d %10.4f %14.3f %7.1f%% %7.1f%% %10.2f\n", actual, steps, perStep, cost,
                    100.0 * p.solve() / p.analysis(), 100.0 * p.phase("Output") / p.analysis(), p.run.seconds);
        std::fflush(stdout);
        if (smallerCost > 0.0)
            std::printf("time per equation and step, larger column over smaller: %.2f\n", cost / smallerCost);
        smallerCost = cost;
    }
    return 0;
}
