// Numbering, sizing and first assembly of the sparse system of a block of
// eight-node bricks (3 DOFs per node, the base fixed), as a static analysis
// does them once: the handler's DOF groups and FE elements with the reverse
// Cuthill-McKee numbering, the equation blocks and the sparse pattern with
// its values, then every brick's 24 x 24 stiffness added; then seven more
// assemblies as a Newton run makes them (the first of them finds and keeps
// each element's positions in the matrix, the others add through them). One
// round per process (a second one would find its arrays already in memory):
// run it a few times and compare medians. Prints the wall time of each phase
// in seconds.
//
//   bench_analysis_system_sizing [bricks along x] [bricks along y and z]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "analysis/AnalysisModel.h"
#include "analysis/ConstraintHandler.h"
#include "analysis/DOF_Graph.h"
#include "analysis/DOF_Numberer.h"
#include "analysis/RCM.h"
#include "analysis/StaticIntegrators.h"
#include "MappingBlock.h"
#include "numerics/SparsePattern.h"
#include "numerics/UmfpackGenLinSOE.h"
#include "numerics/UmfpackGenLinSolver.h"

namespace {

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

}  // namespace

int main(int argc, char** argv) {
    const int nx = argc > 1 ? std::atoi(argv[1]) : 160;
    const int ny = argc > 2 ? std::atoi(argv[2]) : 16;
    std::unique_ptr<Domain> domain = mappingBlock(nx, ny, ny, FixedFace::End);
    AnalysisModel model;
    LoadControl integrator(1.0, 1, 1.0, 1.0);
    PlainHandler handler;
    DOF_Numberer numberer(theRCM);
    UmfpackGenLinSolver solver;
    UmfpackGenLinSOE soe(solver);
    model.setLinks(*domain);
    handler.setLinks(*domain, model, integrator);
    numberer.setLinks(model);
    integrator.setLinks(model, soe);

    const double t0 = now();
    handler.handle(nullptr);
    const int equations = numberer.numberDOF(-1);
    handler.doneNumberingDOF();
    const double t1 = now();
    EquationBlocks blocks;
    const bool byBlocks = model.equationBlocks(blocks);
    const int sized = byBlocks ? soe.setSize(model.getNumEqn(), blocks) : soe.setSize(model.getDOFGraph());
    const double t2 = now();
    int formed = integrator.formTangent(0);
    const double t3 = now();
    // Later assemblies, as a Newton run makes them: the second finds and
    // keeps each element's positions, the others add through them.
    std::vector<double> later;
    for (int round = 0; round < 7; ++round) {
        soe.zeroA();  // the matrix changed: the tangent is formed again
        const double begin = now();
        formed = std::min(formed, integrator.formTangent(0));
        later.push_back(now() - begin);
    }
    std::sort(later.begin() + 1, later.end());
    std::printf("%d equations, %ld entries: numbering %.3f s, sizing %.3f s, first assembly %.3f s, "
                "second %.3f s, through kept positions %.3f s (median)%s\n",
                equations, soe.getPattern().entries(), t1 - t0, t2 - t1, t3 - t2, later[0], later[4],
                sized == 0 && formed == 0 ? "" : " (failed)");
    // The pieces link to each other as a stage owns them: the process ends
    // here rather than take them apart.
    std::fflush(stdout);
    std::_Exit(0);
}
