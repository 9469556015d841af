// The whole run of the strip footing on von Mises clay (the validation
// test's model, StripFooting.h) on a large mesh of eight-node bricks: Newton
// with the backward Euler return and its consistent tangent, under
// displacement control, with the timing report. Prints the equations, the
// Newton iterations per step, the wall time per iteration, the limit pressure
// over Prandtl's, and from the report the share of the analysis spent outside
// the solver (the sparse factorisation and substitution): the material
// updates, forming the tangent and the right-hand side, the domain's step and
// output. The target is a share under 30% at about 50,000 equations; the exit
// status is 2 when the share is above it, 1 when the run fails.
//
//   bench_validation_strip_footing [bricks across = 130] [steps = 12] [nodes per brick = 8]

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "../../tests/validation/StageResults.h"
#include "../../tests/validation/StripFooting.h"
#include "ProfiledRun.h"

int main(int argc, char** argv)
{
    StripFooting footing;
    footing.nx = argc > 1 ? std::atoi(argv[1]) : 130;
    footing.steps = argc > 2 ? std::atoi(argv[2]) : 12;
    footing.nodesPerBrick = argc > 3 ? std::atoi(argv[3]) : 8;
    if (footing.nx < 10 || footing.nx % 10 != 0 || footing.steps < 1 ||
        (footing.nodesPerBrick != 8 && footing.nodesPerBrick != 20 && footing.nodesPerBrick != 27)) {
        std::fprintf(stderr, "usage: %s [bricks across, a multiple of 10] [steps >= 1] [nodes per brick 8, 20, 27]\n",
                     argv[0]);
        return 1;
    }
    footing.nz = footing.nx * 4 / 5;
    footing.settlementStep = 0.048 / footing.steps;

    std::fprintf(stderr, "running the footing on %d x %d bricks ...\n", footing.nx, footing.nz);
    const ProfiledRun p = runProfiled("strip_footing", footing.script(), "footing", "load", {}, true);
    if (!p.ok()) return 1;

    const std::vector<int> iterations = iterationsPerStep(p.run.output);
    const std::string& out = p.run.output;
    int total = 0;
    for (const int k : iterations) total += k;

    // The equations, from the solver's line; the pressure from the result file.
    long equations = 0;
    std::smatch m;
    if (std::regex_search(out, m, std::regex(R"((\d+) equations)"))) equations = std::stol(m[1]);
    const StageResults r(p.run.resultFile("footing", "load"));
    const double pressure = r.ok() ? r.times().back() : 0.0;
    std::filesystem::remove_all(p.run.folder);

    // The solver: the factorisations (their phase names say which method)
    // and the substitutions.
    double solver = p.phase("SOE_Solve");
    for (const auto& [name, seconds] : p.phases)
        if (name.rfind("SOE_Factor", 0) == 0) solver += seconds;
    const double analysis = p.analysis(), outside = (analysis - solver) / analysis;

    std::printf("strip footing, %d-node bricks, %d x %d, %ld equations, %d steps\n", footing.nodesPerBrick, footing.nx,
                footing.nz, equations, footing.steps);
    std::printf("Newton iterations per step:");
    for (const int k : iterations) std::printf(" %d", k);
    std::printf("  (total %d)\n", total);
    std::printf("limit pressure / (2 + pi) c at a settlement of %.3f m: %.4f\n", footing.steps * footing.settlementStep,
                pressure / footing.prandtl());
    std::printf("wall %.2f s, analysis %.2f s, per Newton iteration %.3f s\n", p.run.seconds, analysis,
                analysis / total);
    std::printf("per iteration: factorisation and substitution %.3f s, material updates %.3f s, forming the "
                "tangent %.3f s, right-hand side %.3f s\n",
                solver / total, p.phase("SOE_Update") / total, p.phase("SOE_Form_K") / total,
                p.phase("SOE_Form_b") / total);
    std::printf("outside the solver: %.1f%% of the analysis (target below 30%%)\n", 100.0 * outside);
    return outside < 0.30 ? 0 : 2;
}
