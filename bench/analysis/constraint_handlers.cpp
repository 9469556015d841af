// The four constraint handlers on one model: two blocks of a spring lattice
// (3 DOFs per node, a spring in every direction along every lattice edge)
// that meet at a plane of doubled nodes tied one to one in all three DOFs,
// the base of both blocks supported, a load along x on the top. One linear
// static step with the sparse solver for each handler; for each, the wall
// time of the DOF mapping (groups, FE elements, numbering, system size), of
// forming the tangent and the right-hand side, and of the solve, each over
// the plain handler's, and the largest displacement difference from the
// plain handler's over its largest displacement (the best of three rounds).
//
// The plain handler merges the tied DOFs; the transformation handler gives
// the elements on the doubled plane reduced sets; the penalty handler adds a
// stiff element per support and tie; the Lagrange handler adds a multiplier
// per supported or tied DOF, which makes the system indefinite (LU instead
// of Cholesky).
//
//   bench_analysis_constraint_handlers [nodes per block side]

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/AnalysisModel.h"
#include "analysis/ConstraintElementHandlers.h"
#include "analysis/ConstraintHandler.h"
#include "analysis/DOF_Numberer.h"
#include "analysis/EquiSolnAlgo.h"
#include "analysis/RCM.h"
#include "analysis/StaticAnalysis.h"
#include "analysis/StaticIntegrators.h"
#include "analysis/TransformationConstraintHandler.h"
#include "domain/Domain.h"
#include "domain/Element.h"
#include "domain/LoadPattern.h"
#include "domain/MP_Constraint.h"
#include "domain/NodalLoad.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"
#include "domain/patterns/ConstantSeries.h"
#include "numerics/StepTimers.h"
#include "numerics/UmfpackGenLinSOE.h"
#include "numerics/UmfpackGenLinSolver.h"

namespace {

// A spring of stiffness k in each direction between two 3-DOF nodes.
class LatticeSpring : public Element {
public:
    LatticeSpring(int tag, int a, int b, double k) : Element(tag, 9003), nodes(2), dofs(2), K(6, 6), R(6) {
        nodes(0) = a;
        nodes(1) = b;
        dofs(0) = dofs(1) = 3;
        for (int i = 0; i < 3; ++i) {
            K(i, i) = K(3 + i, 3 + i) = k;
            K(i, 3 + i) = K(3 + i, i) = -k;
        }
        setElasticMaterialStatus(0);
    }
    void setDomain(Domain* d) override {
        Element::setDomain(d);
        if (d == nullptr) return;
        ptrs[0] = d->getNode(nodes(0));
        ptrs[1] = d->getNode(nodes(1));
    }
    int getNumExternalNodes() const override { return 2; }
    const ID& getExternalNodes() override { return nodes; }
    Node** getNodePtrs() override { return ptrs; }
    int getNumDOF() override { return 6; }
    const ID& getDofList() override { return dofs; }
    int revertToLastCommit() override { return 0; }
    const Matrix& getTangentStiff() override { return K; }
    const Matrix& getInitialStiff() override { return K; }
    void zeroLoad() override {}
    int addLoad(ElementalLoad*, double) override { return 0; }
    int addInertiaLoadToUnbalance(const Vector&) override { return 0; }
    const Vector& getResistingForce() override {
        Vector u(6);
        for (int n = 0; n < 2; ++n)
            for (int i = 0; i < 3; ++i) u(3 * n + i) = ptrs[n]->getTrialDisp()(i);
        R.addMatrixVector(0.0, K, u, 1.0);
        return R;
    }
    const Vector& getResistingForceIncInertia() override { return getResistingForce(); }

private:
    ID nodes, dofs;
    Node* ptrs[2] = {nullptr, nullptr};
    Matrix K;
    Vector R;
};

// Two blocks of n x n x n nodes; block b's nodes sit at x = b (n - 1) ...,
// so the last plane of block 0 and the first of block 1 share coordinates
// and are tied.
std::unique_ptr<Domain> tiedBlocks(int n, int& topNode) {
    auto domain = std::make_unique<Domain>();
    auto tag = [n](int b, int i, int j, int k) { return 1 + i + n * (j + n * (k + n * b)); };
    auto* pattern = new LoadPattern(1);
    pattern->setTimeSeries(new LinearSeries(1.0));
    domain->addLoadPattern(pattern);
    int springTag = 1;
    Vector load(3);
    load(0) = 1.0;
    for (int b = 0; b < 2; ++b)
        for (int k = 0; k < n; ++k)
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) {
                    const int t = tag(b, i, j, k);
                    domain->addNode(new Node(t, 3, b * (n - 1) + i, j, k));
                    if (k == 0)
                        for (int d = 0; d < 3; ++d) domain->addSP_Constraint(new SP_Constraint(0, t, d, 0.0, true));
                    if (k == n - 1) domain->addNodalLoad(new NodalLoad(t, t, load, false), 1);
                    if (i > 0) domain->addElement(new LatticeSpring(springTag++, tag(b, i - 1, j, k), t, 1e3));
                    if (j > 0) domain->addElement(new LatticeSpring(springTag++, tag(b, i, j - 1, k), t, 1e3));
                    if (k > 0) domain->addElement(new LatticeSpring(springTag++, tag(b, i, j, k - 1), t, 1e3));
                }
    ID dofs(3);
    for (int d = 0; d < 3; ++d) dofs(d) = d;
    int mpTag = 1;
    for (int k = 1; k < n; ++k)  // the supported base is not tied
        for (int j = 0; j < n; ++j)
            domain->addMP_Constraint(
                new MP_Constraint(mpTag++, tag(0, n - 1, j, k), tag(1, 0, j, k), Matrix(3, "identity"), dofs, dofs));
    topNode = tag(1, n - 1, n - 1, n - 1);
    return domain;
}

std::map<std::string, double> totals;
std::map<std::string, std::chrono::steady_clock::time_point> started;

void startTimer(const char* name) { started[name] = std::chrono::steady_clock::now(); }
void stopTimer(const char* name) {
    totals[name] += std::chrono::duration<double>(std::chrono::steady_clock::now() - started[name]).count();
}
void addTime(const char* name, double seconds) { totals[name] += seconds; }

struct Figures {
    int equations = 0;
    double mapping = 1e300, formK = 1e300, formB = 1e300, solve = 1e300;
    std::vector<double> disp;
};

Figures run(int n, const std::function<ConstraintHandler*()>& make) {
    Figures f;
    for (int round = 0; round < 3; ++round) {
        int top = 0;
        std::unique_ptr<Domain> domain = tiedBlocks(n, top);
        std::unique_ptr<ConstraintHandler> handler(make());
        DOF_Numberer numberer(theRCM);
        auto* model = new AnalysisModel();
        auto* soe = new UmfpackGenLinSOE(*new UmfpackGenLinSolver());
        StaticAnalysis analysis(*domain, *handler, numberer, *model, *new Linear(),
                                *soe, *new LoadControl(1.0, 1, 1.0, 1.0));
        totals.clear();
        // The step's reports are not the figures.
        std::ostringstream report;
        std::streambuf* console = std::cout.rdbuf(report.rdbuf());
        const int result = analysis.analyze(1);
        std::cout.rdbuf(console);
        if (result < 0) {
            std::fprintf(stderr, "the analysis failed (%d)\n", result);
            std::exit(1);
        }
        f.equations = soe->getNumEqn();
        f.mapping = std::min(f.mapping, totals["DOF_Numbering"] + totals["SOE_Size"]);
        f.formK = std::min(f.formK, totals["SOE_Form_K"]);
        f.formB = std::min(f.formB, totals["SOE_Form_b"]);
        f.solve = std::min(f.solve, totals["SOE_Solve"]);
        f.disp.clear();
        NodeIter& nodes = domain->getNodes();
        while (Node* node = nodes())
            for (int d = 0; d < 3; ++d) f.disp.push_back(node->getDisp()(d));
        analysis.clearAll();
    }
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 20;
    step_timers::install(startTimer, stopTimer, addTime);
    const std::vector<std::pair<const char*, std::function<ConstraintHandler*()>>> handlers = {
        {"plain", [] { return new PlainHandler(); }},
        {"transformation", [] { return new TransformationConstraintHandler(); }},
        {"penalty (1e12)", [] { return new PenaltyConstraintHandler(1e12, 1e12); }},
        {"Lagrange", [] { return new LagrangeConstraintHandler(1.0, 1.0); }},
    };
    std::printf("two tied blocks of %d^3 nodes, %d ties of 3 DOFs\n", n, n * (n - 1));
    std::printf("%-16s %9s %9s %9s %9s %9s %12s\n", "handler", "equations", "mapping", "form K", "form b", "solve",
                "|u - u_plain|");
    Figures plain;
    for (const auto& [name, make] : handlers) {
        const Figures f = run(n, make);
        if (plain.equations == 0) plain = f;
        double diff = 0.0, largest = 0.0;
        for (std::size_t i = 0; i < f.disp.size(); ++i) {
            diff = std::max(diff, std::fabs(f.disp[i] - plain.disp[i]));
            largest = std::max(largest, std::fabs(plain.disp[i]));
        }
        std::printf("%-16s %9d %9.2f %9.2f %9.2f %9.2f %12.1e\n", name, f.equations, f.mapping / plain.mapping,
                    f.formK / plain.formK, f.formB / plain.formB, f.solve / plain.solve, diff / largest);
    }
    std::printf("(times over the plain handler's; plain: mapping %.3f s, form K %.3f s, form b %.3f s, solve %.3f s)\n",
                plain.mapping, plain.formK, plain.formB, plain.solve);
    return 0;
}
