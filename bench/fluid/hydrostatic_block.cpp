// A hydrostatic block of n x n x n incompressible fluid bricks (water, 1 m
// cubes), every displacement held, the pressure zero on its top, under its
// own weight, solved with the linear algorithm and the general sparse solver
// in two load steps of one half. The bricks' trace lines (they print their
// tangent at every request) go to the file bench_fluid_trace.txt, as a user
// would send standard output to a file. Prints, for each step, the time
// spent forming tangents and residuals and the solver's time, and their ratio;
// after the first step (the bricks keep their stiffness) forming should take
// under half the solver's time. Checks the base pressure against rho g H.
//
//   bench_fluid_hydrostatic_block [bricks per side = 20]

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

#include "analysis/AnalysisModel.h"
#include "analysis/ConstraintHandler.h"
#include "analysis/DOF_Numberer.h"
#include "analysis/EquiSolnAlgo.h"
#include "analysis/RCM.h"
#include "analysis/StaticAnalysis.h"
#include "analysis/StaticIntegrators.h"
#include "domain/Domain.h"
#include "domain/ElementSelfWeight.h"
#include "domain/LoadPattern.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"
#include "domain/patterns/LinearSeries.h"
#include "fluid/EightNodeBrick_fluid_incompressible_up.h"
#include "numerics/StepTimers.h"
#include "numerics/UmfpackGenLinSOE.h"
#include "numerics/UmfpackGenLinSolver.h"

namespace {

using Clock = std::chrono::steady_clock;
std::map<std::string, double> seconds;
std::map<std::string, Clock::time_point> started;
void startPhase(const char* name) { started[name] = Clock::now(); }
void stopPhase(const char* name) { seconds[name] += std::chrono::duration<double>(Clock::now() - started[name]).count(); }

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 20;
    if (n < 1) {
        std::fprintf(stderr, "bricks per side must be positive\n");
        return 1;
    }
    std::ofstream trace("bench_fluid_trace.txt");
    std::streambuf* console = std::cout.rdbuf(trace.rdbuf());

    const int m = n + 1;
    auto nodeTag = [m](int i, int j, int k) { return 1 + i + m * (j + m * k); };
    Domain domain;
    int spTag = 1;
    for (int k = 0; k < m; ++k)
        for (int j = 0; j < m; ++j)
            for (int i = 0; i < m; ++i) {
                domain.addNode(new Node(nodeTag(i, j, k), 4, i, j, k));
                for (int dof = 0; dof < 3; ++dof)
                    domain.addSP_Constraint(new SP_Constraint(spTag++, nodeTag(i, j, k), dof, 0.0, true));
                if (k == n) domain.addSP_Constraint(new SP_Constraint(spTag++, nodeTag(i, j, k), 3, 0.0, true));
            }
    auto* pattern = new LoadPattern(1);
    pattern->setTimeSeries(new LinearSeries(1.0));
    domain.addLoadPattern(pattern);
    Vector g(3);
    g(2) = -9.81;
    int tag = 1;
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i, ++tag) {
                domain.addElement(new EightNodeBrick_fluid_incompressible_up(
                    tag, nodeTag(i + 1, j + 1, k + 1), nodeTag(i, j + 1, k + 1), nodeTag(i, j, k + 1),
                    nodeTag(i + 1, j, k + 1), nodeTag(i + 1, j + 1, k), nodeTag(i, j + 1, k), nodeTag(i, j, k),
                    nodeTag(i + 1, j, k), 1000.0, 1.2, 1.0));
                ID element(1);
                element(0) = tag;
                domain.addElementalLoad(new ElementSelfWeight(tag, element, g), 1);
            }

    step_timers::install(startPhase, stopPhase);
    PlainHandler handler;
    DOF_Numberer numberer(theRCM);
    auto* soe = new UmfpackGenLinSOE(*new UmfpackGenLinSolver());
    StaticAnalysis analysis(domain, handler, numberer, *new AnalysisModel(), *new Linear(), *soe,
                            *new LoadControl(0.5, 1, 0.5, 0.5), nullptr);
    double ratio[2] = {0.0, 0.0};
    for (int step = 0; step < 2; ++step) {
        seconds.clear();
        if (analysis.analyze(1) != 0) {
            std::cout.rdbuf(console);
            std::fprintf(stderr, "step %d failed\n", step + 1);
            return 1;
        }
        const double forming = seconds["SOE_Form_K"] + seconds["SOE_Form_b"], solving = seconds["SOE_Solve"];
        ratio[step] = forming / solving;
        std::fprintf(stdout, "step %d: forming tangents and residuals %.3f s, solver %.3f s, ratio %.3f\n", step + 1,
                     forming, solving, ratio[step]);
    }
    std::cout.rdbuf(console);
    const double p = domain.getNode(nodeTag(0, 0, 0))->getDisp()(3), expected = 1000.0 * 9.81 * n;
    std::printf("bricks %d, equations %d; base pressure %.6g Pa (rho g H = %.6g Pa)\n", n * n * n, soe->getNumEqn(),
                p, expected);
    std::printf("forming over solver after the first step: %.3f (target below 0.5)\n", ratio[1]);
    analysis.clearAll();
    return std::fabs(p - expected) < 1e-8 * expected && ratio[1] < 0.5 ? 0 : 2;
}
