#ifndef VESK_BENCH_ELEMENTS_SHELLBENCH_H
#define VESK_BENCH_ELEMENTS_SHELLBENCH_H

// What the shell benchmarks share: a simply supported square plate of n x n
// four-node shells under nodal loads solved in one linear static step with
// the general sparse solver (timed by phase), the forming time of fresh
// elements, and the allocations of formed elements' iteration operations.
// Include it in one source file of a benchmark program (it defines its
// functions inline, and CountingNew.h replaces operator new).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../materials/CountingNew.h"
#include "analysis/AnalysisModel.h"
#include "analysis/ConstraintHandler.h"
#include "analysis/DOF_Numberer.h"
#include "analysis/EquiSolnAlgo.h"
#include "analysis/RCM.h"
#include "analysis/StaticAnalysis.h"
#include "analysis/StaticIntegrators.h"
#include "domain/Domain.h"
#include "domain/Element.h"
#include "domain/ElementSelfWeight.h"
#include "domain/LoadPattern.h"
#include "domain/NodalLoad.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"
#include "domain/patterns/ConstantSeries.h"
#include "numerics/StepTimers.h"
#include "numerics/UmfpackGenLinSOE.h"
#include "numerics/UmfpackGenLinSolver.h"

namespace shell_bench {

using Clock = std::chrono::steady_clock;
inline double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

inline std::map<std::string, double> phaseSeconds;
inline std::map<std::string, Clock::time_point> phaseStart;
inline void startPhase(const char* name) { phaseStart[name] = Clock::now(); }
inline void stopPhase(const char* name) { phaseSeconds[name] += seconds(phaseStart[name]); }

// The element attached to the domain's nodes (its attachNodes), or null
// (the element deleted) when it cannot be placed.
template <class E>
Element* attached(E* element, Domain& domain) {
    if (element->attachNodes(&domain) == 0) return element;
    delete element;
    return nullptr;
}

// Makes element `tag` on four node tags, attached to the domain's nodes; null
// when it cannot be placed.
using MakeShell = std::function<Element*(Domain&, int tag, int n1, int n2, int n3, int n4)>;

// The figures of one plate run.
struct PlateFigures {
    bool solved = false;
    int equations = 0;
    double run = 0.0;           // the whole analysis, seconds
    double solve = 0.0;         // factorisation and substitution
    double firstAssembly = 0.0;  // forming every element and finding the sparse positions
    double laterAssembly = 0.0;  // the same tangent assembled again
    double deflectionRatio = 0.0;  // centre deflection over plate theory
};

// A 10 m square plate, 200 mm thick, of concrete (E 30 GPa, nu 0.2) on n x n
// elements, its edges simply supported, every node loaded by 1 kPa times
// its cell area; prints and returns the figures.
inline PlateFigures plate(int n, const char* what, const MakeShell& make) {
    PlateFigures f;
    const int m = n + 1;
    const double h = 10.0 / n;
    auto tag = [m](int i, int j) { return 1 + i + m * j; };
    Domain domain;
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < m; ++i) domain.addNode(new Node(tag(i, j), 6, i * h, j * h, 0.0));
    int sp = 0;
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < m; ++i) {
            const bool edge = i == 0 || j == 0 || i == n || j == n;
            if (edge) domain.addSP_Constraint(new SP_Constraint(++sp, tag(i, j), 2, 0.0, true));
        }
    // The slab in its plane: a pin and a roller.
    domain.addSP_Constraint(new SP_Constraint(++sp, tag(0, 0), 0, 0.0, true));
    domain.addSP_Constraint(new SP_Constraint(++sp, tag(0, 0), 1, 0.0, true));
    domain.addSP_Constraint(new SP_Constraint(++sp, tag(n, 0), 1, 0.0, true));
    int element = 0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            Element* e = make(domain, ++element, tag(i, j), tag(i + 1, j), tag(i + 1, j + 1), tag(i, j + 1));
            if (e == nullptr || !domain.addElement(e)) return f;
        }
    auto* pattern = new LoadPattern(1);
    pattern->setTimeSeries(new ConstantSeries(1.0));
    domain.addLoadPattern(pattern);
    Vector p(6);
    p(2) = -1.0e3 * h * h;
    for (int k = 1; k <= m * m; ++k) domain.addNodalLoad(new NodalLoad(k, k, p, false), 1);

    phaseSeconds.clear();
    step_timers::install(startPhase, stopPhase);
    PlainHandler handler;
    DOF_Numberer numberer(theRCM);
    auto* model = new AnalysisModel();
    auto* algorithm = new Linear();
    auto* integrator = new LoadControl(1.0, 1, 1.0, 1.0);
    auto* soe = new UmfpackGenLinSOE(*new UmfpackGenLinSolver());
    StaticAnalysis analysis(domain, handler, numberer, *model, *algorithm, *soe, *integrator, nullptr);
    const Clock::time_point begin = Clock::now();
    const int result = analysis.analyze(1);
    f.run = seconds(begin);
    if (result != 0) {
        std::fprintf(stderr, "the analysis failed: %d\n", result);
        return f;
    }
    f.solved = true;
    f.equations = soe->getNumEqn();
    f.solve = phaseSeconds["SOE_Solve"];
    f.firstAssembly = phaseSeconds["SOE_Form_K"];
    const double D = 3.0e10 * 0.008 / (12.0 * (1.0 - 0.04));
    const double w = domain.getNode(tag(n / 2, n / 2))->getDisp()(2);
    f.deflectionRatio = w / (-0.00406235 * 1.0e3 * 1.0e4 / D);
    std::printf("plate of %d x %d %s, %d equations, run %.2f s\n", n, n, what, f.equations, f.run);
    for (const auto& [name, s] : phaseSeconds) std::printf("  %-12s %8.3f s\n", name.c_str(), s);
    std::printf("  centre deflection / plate theory (0.00406 q a^4 / D): %.4f\n", f.deflectionRatio);
    // A later assembly of the same tangent: the elements' matrices are
    // formed and the system knows where their entries go.
    integrator->forgetTangent();
    const Clock::time_point again = Clock::now();
    integrator->formTangent(0);
    f.laterAssembly = seconds(again);
    std::printf("first assembly (every element formed, the sparse positions found) / solve: %.1f%%\n"
                "later assembly / solve: %.1f%%\n"
                "time outside the solver / run: %.1f%%\n",
                100.0 * f.firstAssembly / f.solve, 100.0 * f.laterAssembly / f.solve,
                100.0 * (f.run - f.solve) / f.run);
    analysis.clearAll();
    return f;
}

// Best time per element of forming stiffness and mass of `count` fresh
// elements (make(tag) gives one attached to the domain's nodes 1 to 4).
inline double formingTime(int count, int rounds, const std::function<Element*(int tag)>& make) {
    double best = 1e300;
    for (int r = 0; r < rounds; ++r) {
        std::vector<std::unique_ptr<Element>> elements;
        for (int k = 0; k < count; ++k) elements.emplace_back(make(k + 1));
        const Clock::time_point begin = Clock::now();
        double sum = 0.0;
        for (auto& e : elements) sum += e->getTangentStiff()(0, 0) + e->getMass()(0, 0);
        best = std::min(best, seconds(begin) / count);
        if (sum == 0.0) std::printf("(nothing formed)\n");
    }
    return best;
}

// Allocations of a formed element's iteration operations (loads, tangent,
// mass, resisting forces with Rayleigh damping) over two rounds after a
// first that forms and warms up; the self-weight load only where the class
// takes it.
inline long allocationsOfFormed(Element& e, Domain& domain, bool selfWeight) {
    ID tags(1);
    tags(0) = e.getTag();
    Vector g(3);
    g(2) = -9.81;
    ElementSelfWeight weight(1, tags, g);
    Vector accel(1);
    accel(0) = 1.0;
    const int ndf = e.getNumDOF() / e.getNumExternalNodes();
    for (int k = 1; k <= e.getNumExternalNodes(); ++k) {
        domain.getNode(k)->setNumColR(1);
        domain.getNode(k)->setR(std::min(2, ndf - 1), 0, 1.0);
    }
    e.setDampingFactors(0.1, 0.001, 0.0, 0.0, "Initial_Stiffness", "Rayleigh");
    long before = 0;
    for (int r = 0; r < 3; ++r) {
        if (r == 1) before = allocations;
        e.zeroLoad();
        if (selfWeight) e.addLoad(&weight, 1.0);
        e.addInertiaLoadToUnbalance(accel);
        e.update();
        e.getTangentStiff();
        e.getMass();
        e.getResistingForce();
        e.getResistingForceIncInertia();
    }
    return allocations - before;
}

}  // namespace shell_bench

#endif
