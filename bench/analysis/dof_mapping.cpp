// The DOF mapping of a block of eight-node bricks (3 DOFs per node, the base
// fixed): the handler's DOF groups and FE elements, the DOF-group and
// equation graphs, and the reverse Cuthill-McKee numbering. Each must grow
// linearly with the model, so the time per equation should not change with
// the model's size. Prints the processor time per equation of each part for
// blocks of about 10,000, 100,000 and 1,000,000 equations (median of a few
// rounds, which a shared machine disturbs less than the best) and the ratio of the largest figure to the smallest; it should stay
// below 2 (the smallest block works from the processor's caches, which is
// most of the difference that remains).
//
//   bench_analysis_dof_mapping [largest block's bricks per side]

#include <algorithm>
#include <ctime>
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

namespace {

// Processor time of this process: other work on the machine does not count.
double now() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct Figures {
    int equations = 0;
    double mapping = 0, graphs = 0, numbering = 0;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One block with its analysis pieces; round() maps, graphs and numbers it
// once and keeps the times; figures() gives their medians.
struct Setup {
    explicit Setup(int n)
        : domain(mappingBlock(n, n, n, FixedFace::Base)), integrator(1.0, 1, 1.0, 1.0), numberer(theRCM) {
        model.setLinks(*domain);
        handler.setLinks(*domain, model, integrator);
        numberer.setLinks(model);
    }
    ~Setup() {
        model.clearAll();
        handler.clearAll();
    }
    void round() {
        model.clearAll();
        handler.clearAll();
        const double t0 = now();
        handler.handle(nullptr);
        const double t1 = now();
        model.getDOFGroupGraph();
        const double t2 = now();
        equations = numberer.numberDOF(-1);
        handler.doneNumberingDOF();
        const double t3 = now();
        model.getDOFGraph();
        const double t4 = now();
        mapping.push_back(t1 - t0);
        graphs.push_back((t2 - t1) + (t4 - t3));
        numbering.push_back(t3 - t2);
    }
    Figures figures() const {
        Figures f;
        f.equations = equations;
        f.mapping = median(mapping);
        f.graphs = median(graphs);
        f.numbering = median(numbering);
        return f;
    }
    std::unique_ptr<Domain> domain;
    AnalysisModel model;
    LoadControl integrator;
    PlainHandler handler;
    DOF_Numberer numberer;
    int equations = 0;
    std::vector<double> mapping, graphs, numbering;
};

}  // namespace

int main(int argc, char** argv) {
    const int largest = argc > 1 ? std::atoi(argv[1]) : 68;
    // About 10,000, 100,000 and 1,000,000 equations for the default.
    const int sides[3] = {std::max(2, largest * 14 / 68), std::max(3, largest * 31 / 68), largest};
    std::unique_ptr<Setup> setups[3];
    for (int i = 0; i < 3; ++i) setups[i] = std::make_unique<Setup>(sides[i]);
    // The rounds of the three blocks alternate, so that all three see the
    // machine in the same state.
    for (int round = 0; round < 7; ++round)
        for (auto& setup : setups) setup->round();

    double worst[3] = {0, 0, 0}, best[3] = {1e30, 1e30, 1e30};
    std::printf("%10s %12s %16s %16s %16s\n", "bricks", "equations", "mapping us/eq", "graphs us/eq",
                "numbering us/eq");
    for (int i = 0; i < 3; ++i) {
        const Figures f = setups[i]->figures();
        const double per[3] = {f.mapping / f.equations * 1e6, f.graphs / f.equations * 1e6,
                               f.numbering / f.equations * 1e6};
        std::printf("%10d %12d %16.4f %16.4f %16.4f\n", sides[i] * sides[i] * sides[i], f.equations, per[0], per[1],
                    per[2]);
        for (int k = 0; k < 3; ++k) {
            worst[k] = std::max(worst[k], per[k]);
            best[k] = std::min(best[k], per[k]);
        }
    }
    std::printf("largest / smallest time per equation: mapping %.2f, graphs %.2f, numbering %.2f\n",
                worst[0] / best[0], worst[1] / best[1], worst[2] / best[2]);
    return 0;
}
