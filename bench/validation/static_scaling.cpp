// How the cost of a static run grows with the model: a block of eight-node
// bricks on a linear elastic material, fixed at its base and loaded by its own
// weight, one static step with the linear algorithm, generated as a script
// and run through the program with the timing report. The block keeps a square
// section of `side` bricks and grows in length to about 10,000, 100,000 and
// 300,000 equations; the general sparse solver runs all three, the profile
// solver the first two. Per run it prints the wall time and the peak memory of
// the whole process, per equation and over the smallest run's, and from the
// report the share of the analysis spent outside the solver (forming the
// tangent and the loads, the domain's step, output), which should stay below
// 15%; the exit status is 2 when it does not.
//
//   bench_validation_static_scaling [side = 16] [largest equations = 300000]

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "../../tests/validation/BrickBlock.h"
#include "ProfiledRun.h"

namespace {

// A block of side x side bricks in section with `cells` bricks along x, base fixed.
std::string blockScript(int cells, int side, const char* solver)
{
    const BrickBlock block(cells, side, side, cells, side, side);
    std::ostringstream s;
    writeElasticBlock(s, "block", block, 5.0e7, 0.3, 2000.0);
    for (int j = 0; j <= side; ++j)
        for (int i = 0; i <= cells; ++i) s << "fix node # " << block.node(i, j, 0) << " dofs all;\n";
    s << "add acceleration field # 1 ax = 0*m/s^2 ay = 0*m/s^2 az = -1*g;\n"
         "new loading stage \"static\";\n"
         "add load # 1 to all elements type self_weight use acceleration field # 1;\n"
         "define load factor increment 1;\n"
         "define algorithm With_no_convergence_check;\n"
      << "define solver " << solver << ";\n"
      << "simulate 1 steps using static algorithm;\nbye;\n";
    return s.str();
}

struct Row {
    const char* solver;
    long equations;
    ProfiledRun profiled;
};

}  // namespace

int main(int argc, char** argv)
{
    const int side = argc > 1 ? std::atoi(argv[1]) : 16;
    const long largest = argc > 2 ? std::atol(argv[2]) : 300000;
    if (side < 1 || largest < 1) {
        std::fprintf(stderr, "usage: %s [side >= 1] [largest equations >= 1]\n", argv[0]);
        return 1;
    }
    const long perSlice = 3L * (side + 1) * side;  // free DOFs of one cross-section of nodes

    std::vector<Row> rows;
    for (const char* solver : {"UMFPack", "ProfileSPD"})
        for (const long target : {10000L, 100000L, 300000L}) {
            if (target > largest || (target > 100000L && std::string(solver) == "ProfileSPD")) continue;
            const int cells = static_cast<int>(std::max(1L, target / perSlice - 1));
            const long equations = perSlice * (cells + 1);
            const std::string name = std::string("static_") + solver + "_" + std::to_string(equations);
            std::fprintf(stderr, "running %s ...\n", name.c_str());
            rows.push_back({solver, equations, runProfiled(name, blockScript(cells, side, solver), "block", "static")});
        }

    std::printf("%-10s %9s %9s %10s %9s %10s %9s %9s %8s %10s %10s\n", "solver", "equations", "wall s", "wall us/eq",
                "peak MB", "peak B/eq", "solve s", "analysis", "outside", "us/eq/1st", "B/eq/1st");
    bool withinShare = true;
    const Row* first = nullptr;
    for (const Row& row : rows) {
        if (!row.profiled.ok()) {
            withinShare = false;
            continue;
        }
        if (first == nullptr || std::string(first->solver) != row.solver) first = &row;
        const double usPerEq = 1e6 * row.profiled.run.seconds / row.equations;
        const double bytesPerEq = 1024.0 * row.profiled.run.peakKilobytes / row.equations;
        const double usFirst = 1e6 * first->profiled.run.seconds / first->equations;
        const double bytesFirst = 1024.0 * first->profiled.run.peakKilobytes / first->equations;
        const double outside = row.profiled.outsideSolver();
        withinShare = withinShare && outside < 0.15;
        std::printf("%-10s %9ld %9.2f %10.1f %9.1f %10.0f %9.2f %9.2f %7.1f%% %10.2f %10.2f\n", row.solver,
                    row.equations, row.profiled.run.seconds, usPerEq, row.profiled.run.peakKilobytes / 1024.0,
                    bytesPerEq, row.profiled.solve(), row.profiled.analysis(), 100.0 * outside, usPerEq / usFirst,
                    bytesPerEq / bytesFirst);
    }
    // The two solvers on the same systems.
    for (const Row& a : rows)
        for (const Row& b : rows)
            if (std::string(a.solver) == "ProfileSPD" && std::string(b.solver) == "UMFPack" &&
                a.equations == b.equations && a.profiled.ok() && b.profiled.ok())
                std::printf("%ld equations: ProfileSPD / UMFPack  wall %.2f  solve %.2f  peak memory %.2f\n",
                            a.equations, a.profiled.run.seconds / b.profiled.run.seconds,
                            a.profiled.solve() / b.profiled.solve(),
                            double(a.profiled.run.peakKilobytes) / double(b.profiled.run.peakKilobytes));
    std::printf("outside the solver: %s 15%% of the analysis in every run\n", withinShare ? "below" : "NOT below");
    return withinShare ? 0 : 2;
}
