// A static analysis of a block of eight-node bricks on a linear elastic
// material (elastic-material status 0, as the element command sets it), fixed
// at its base and pressed on its top by a surface load on every top face.
// Newton iterations with the general sparse solver, one load step. Prints the
// time of each timed phase of the run and the fraction of the run spent
// outside the solver (forming tangents and residuals, numbering, the domain's
// step and output); that fraction should stay below 15%.
//
// Then, on the loaded block, it times the element work of one Newton
// iteration alone: every brick updates its strains from the nodal
// displacements and forms its tangent (recomputed, not the stored elastic
// one) and its resisting force; printed as microseconds per element per
// iteration, the best of a few rounds.
//
//   bench_elements_static_block [bricks per side = 32] [element rounds = 5]
//   (32: about 104,000 equations)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <vector>
#include <string>

#include "analysis/AnalysisModel.h"
#include "analysis/ConstraintHandler.h"
#include "analysis/ConvergenceTests.h"
#include "analysis/DOF_Numberer.h"
#include "analysis/EquiSolnAlgo.h"
#include "analysis/RCM.h"
#include "analysis/StaticAnalysis.h"
#include "analysis/StaticIntegrators.h"
#include "domain/BrickSurfaceLoad.h"
#include "domain/Domain.h"
#include "output/ResultOutput.h"
#include "domain/LoadPattern.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"
#include "domain/patterns/ConstantSeries.h"
#include "elements/bricks/EightNodeBrick.h"
#include "materials/nd/ElasticIsotropic3DLT.h"
#include "numerics/StepTimers.h"
#include "numerics/UmfpackGenLinSOE.h"
#include "numerics/UmfpackGenLinSolver.h"

namespace {

using Clock = std::chrono::steady_clock;

struct PhaseTimes {
    std::map<std::string, double> seconds;
    std::map<std::string, Clock::time_point> started;
};
PhaseTimes phases;

void startPhase(const char* name) { phases.started[name] = Clock::now(); }
void stopPhase(const char* name) {
    phases.seconds[name] += std::chrono::duration<double>(Clock::now() - phases.started[name]).count();
}

// The general sparse system, timing each solve: the Newton iterations do not
// time their phases one by one.
class TimedSOE : public UmfpackGenLinSOE {
public:
    TimedSOE() : UmfpackGenLinSOE(*new UmfpackGenLinSolver()) {}
    int solve() override {
        const Clock::time_point begin = Clock::now();
        const int result = UmfpackGenLinSOE::solve();
        seconds += std::chrono::duration<double>(Clock::now() - begin).count();
        ++solves;
        return result;
    }
    double seconds = 0.0;
    int solves = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 32;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    if (n < 1 || rounds < 1) {
        std::fprintf(stderr, "bricks per side and rounds must be positive\n");
        return 1;
    }
    const int m = n + 1;
    auto nodeTag = [m](int i, int j, int k) { return 1 + i + m * (j + m * k); };

    Domain domain;
    ElasticIsotropic3DLT material(1, 1.0e8, 0.3, 2000.0);
    for (int k = 0; k < m; ++k)
        for (int j = 0; j < m; ++j)
            for (int i = 0; i < m; ++i) domain.addNode(new Node(nodeTag(i, j, k), 3, i, j, k));
    int spTag = 1;
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < m; ++i)
            for (int dof = 0; dof < 3; ++dof)
                domain.addSP_Constraint(new SP_Constraint(spTag++, nodeTag(i, j, 0), dof, 0.0, true));

    const std::string resultFile = "bench_static_block.h5.zuvoutput";
    ResultOutput results(domain);
    results.setOutputWriter(resultFile, "bench", "block", 1);

    auto* pattern = new LoadPattern(1);
    pattern->setTimeSeries(new ConstantSeries(1.0));
    domain.addLoadPattern(pattern);
    int elementTag = 1;
    std::vector<EightNodeBrick*> bricks;
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                // Local node order: the top face (t = +1) counter-clockwise from
                // (+,+), then the bottom face below it.
                const int x0 = i, x1 = i + 1, y0 = j, y1 = j + 1, z0 = k, z1 = k + 1;
                const std::array<int, 8> tags{nodeTag(x1, y1, z1), nodeTag(x0, y1, z1), nodeTag(x0, y0, z1),
                                              nodeTag(x1, y0, z1), nodeTag(x1, y1, z0), nodeTag(x0, y1, z0),
                                              nodeTag(x0, y0, z0), nodeTag(x1, y0, z0)};
                auto* brick = new EightNodeBrick(elementTag, tags, &material);
                domain.addElement(brick);
                brick->setElasticMaterialStatus(0);
                bricks.push_back(brick);
                if (k == n - 1) {
                    ID loaded(1);
                    loaded(0) = elementTag;
                    domain.addElementalLoad(new BrickSurfaceLoad(elementTag, loaded, tags[0], tags[1], tags[2],
                                                                 tags[3], -1.0e4, -1.0e4, -1.0e4, -1.0e4),
                                            1);
                }
                ++elementTag;
            }

    step_timers::install(startPhase, stopPhase);
    PlainHandler handler;
    DOF_Numberer numberer(theRCM);
    // The driver owns the model, integrator, algorithm, system and test.
    auto* model = new AnalysisModel();
    model->setResults(&results);
    auto* test = new CTestNormDispIncr(1e-8, 10, 0);
    auto* algorithm = new NewtonRaphson(*test);
    auto* integrator = new LoadControl(1.0, 1, 1.0, 1.0);
    auto* soe = new TimedSOE();
    StaticAnalysis analysis(domain, handler, numberer, *model, *algorithm, *soe, *integrator, test);

    const Clock::time_point begin = Clock::now();
    const int result = analysis.analyze(1);
    const double total = std::chrono::duration<double>(Clock::now() - begin).count();
    if (result != 0) {
        std::fprintf(stderr, "the analysis failed: %d\n", result);
        return 1;
    }
    const double solve = soe->seconds;
    std::printf("bricks %d, equations %d\n", n * n * n, soe->getNumEqn());
    for (const auto& [name, seconds] : phases.seconds) std::printf("  %-16s %8.3f s\n", name.c_str(), seconds);
    std::printf("run %.3f s, solver %.3f s in %d solves\n", total, solve, soe->solves);
    std::printf("time outside the solver: %.1f%% of the run (should stay below 15%%)\n",
                100.0 * (total - solve) / total);
    const double outside = 100.0 * (total - solve) / total;

    // The element work of one iteration, on the loaded block.
    for (EightNodeBrick* brick : bricks) brick->setElasticMaterialStatus(-1);
    double best = 1e300;
    double checksum = 0.0;
    for (int r = 0; r < rounds; ++r) {
        const Clock::time_point start = Clock::now();
        for (EightNodeBrick* brick : bricks) {
            brick->update();
            checksum += brick->getTangentStiff()(0, 0);
            checksum += brick->getResistingForce()(0);
        }
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::printf("element work per iteration (update, tangent, resisting force): %.3f us per element "
                "(best of %d rounds; checksum %.6e)\n",
                1e6 * best / static_cast<double>(bricks.size()), rounds, checksum);
    analysis.clearAll();
    std::filesystem::remove(resultFile);
    return outside < 15.0 ? 0 : 2;
}
