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
#include "domain/Domain.h"
#include "domain/Element.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"

namespace {

// A brick that only has what the mapping reads: nodes and DOFs.
class MappingBrick : public Element {
public:
    MappingBrick(int tag, const int nodeTags[8]) : Element(tag, 9002), nodes(8), dofs(8) {
        for (int i = 0; i < 8; ++i) {
            nodes(i) = nodeTags[i];
            dofs(i) = 3;
        }
    }
    int getNumExternalNodes() const override { return 8; }
    const ID& getExternalNodes() override { return nodes; }
    Node** getNodePtrs() override { return nullptr; }
    int getNumDOF() override { return 24; }
    const ID& getDofList() override { return dofs; }
    int revertToLastCommit() override { return 0; }
    const Matrix& getTangentStiff() override { return zero(); }
    const Matrix& getInitialStiff() override { return zero(); }
    void zeroLoad() override {}
    int addLoad(ElementalLoad*, double) override { return 0; }
    int addInertiaLoadToUnbalance(const Vector&) override { return 0; }
    const Vector& getResistingForce() override {
        static const Vector r(24);
        return r;
    }

private:
    static const Matrix& zero() {
        static const Matrix k(24, 24);
        return k;
    }
    ID nodes;
    ID dofs;
};

// n x n x n bricks; the nodes of the base z = 0 are fixed.
std::unique_ptr<Domain> block(int n) {
    auto domain = std::make_unique<Domain>();
    domain->enableOutput(false);
    const int m = n + 1;
    auto tag = [m](int i, int j, int k) { return 1 + i + m * (j + m * k); };
    for (int k = 0; k < m; ++k)
        for (int j = 0; j < m; ++j)
            for (int i = 0; i < m; ++i) {
                domain->addNode(new Node(tag(i, j, k), 3, i, j, k));
                if (k == 0)
                    for (int d = 0; d < 3; ++d)
                        domain->addSP_Constraint(new SP_Constraint(0, tag(i, j, k), d, 0.0, true));
            }
    int e = 1;
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const int corners[8] = {tag(i, j, k),         tag(i + 1, j, k),         tag(i + 1, j + 1, k),
                                        tag(i, j + 1, k),     tag(i, j, k + 1),         tag(i + 1, j, k + 1),
                                        tag(i + 1, j + 1, k + 1), tag(i, j + 1, k + 1)};
                domain->addElement(new MappingBrick(e++, corners));
            }
    return domain;
}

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
    explicit Setup(int n) : domain(block(n)), integrator(1.0, 1, 1.0, 1.0), numberer(theRCM) {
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
