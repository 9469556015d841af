// A static analysis of a cube of twenty-node bricks on a linear elastic
// material, fixed at its base and loaded by its own weight, one static step
// with the linear algorithm and the general sparse solver, generated as a
// script and run through the program with the timing report. It prints the
// wall time and peak memory of the process, the phases of the report and the
// share of the analysis spent outside the solver (forming the tangent and the
// loads, numbering, the domain's step, the update and the output), which
// should stay below 15%; the exit status is 2 when it does not. Cubes of
// twenty-seven-node bricks (held to the same 15%) and of eight-node bricks
// with about as many nodes run beside it.
//
//   bench_validation_twenty_node_block [bricks per side = 20]   (20: about 107,000 equations)

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "../../tests/validation/BrickBlock.h"
#include "ProfiledRun.h"

namespace {

std::string blockScript(const BrickBlock& block)
{
    std::ostringstream s;
    writeElasticBlock(s, "block", block, 5.0e7, 0.3, 2000.0);
    for (int j = 0; j <= block.step() * block.ny; ++j)
        for (int i = 0; i <= block.step() * block.nx; ++i)
            if (block.exists(i, j, 0)) s << "fix node # " << block.node(i, j, 0) << " dofs all;\n";
    s << "add acceleration field # 1 ax = 0*m/s^2 ay = 0*m/s^2 az = -1*g;\n"
         "new loading stage \"static\";\n"
         "add load # 1 to all elements type self_weight use acceleration field # 1;\n"
         "define load factor increment 1;\n"
         "define algorithm With_no_convergence_check;\n"
         "define solver UMFPack;\n"
         "simulate 1 steps using static algorithm;\nbye;\n";
    return s.str();
}

}  // namespace

int main(int argc, char** argv)
{
    const int n = argc > 1 ? std::atoi(argv[1]) : 20;
    if (n < 1) {
        std::fprintf(stderr, "usage: %s [bricks per side >= 1]\n", argv[0]);
        return 1;
    }
    bool within = true;
    for (const int nodes : {20, 27, 8}) {
        // As many eight- or twenty-seven-node bricks per side as give about
        // the twenty-node cube's nodes.
        const double nodes20 = std::pow(n + 1.0, 3) + 3.0 * n * (n + 1.0) * (n + 1.0);
        const int side = static_cast<int>(std::lround(std::cbrt(nodes20))) - 1;
        const int cells = nodes == 20 ? n : (nodes == 27 ? (side + 1) / 2 : side);
        const BrickBlock block(cells, cells, cells, n, n, n, nodes);
        const std::string name = "block_" + std::to_string(nodes) + "_node";
        std::fprintf(stderr, "running %s ...\n", name.c_str());
        const ProfiledRun profiled = runProfiled(name, blockScript(block), "block", "static");
        if (!profiled.ok()) {
            within = false;
            continue;
        }
        std::printf("%d-node bricks: %d bricks; wall %.2f s, peak memory %.0f MB\n", nodes, block.brickCount(),
                    profiled.run.seconds, profiled.run.peakKilobytes / 1024.0);
        for (const auto& [phase, seconds] : profiled.phases) std::printf("  %-34s %9.3f s\n", phase.c_str(), seconds);
        const double outside = profiled.outsideSolver();
        std::printf("  analysis %.3f s, solve %.3f s: outside the solver %.1f%% of the analysis\n",
                    profiled.analysis(), profiled.solve(), 100.0 * outside);
        if (nodes != 8) within = within && outside < 0.15;
    }
    std::printf("twenty- and twenty-seven-node blocks outside the solver: %s 15%% of the analysis\n",
                within ? "below" : "NOT below");
    return within ? 0 : 2;
}
