// The flat ANDES shells at scale and per element.
//
// 1. A square plate of n x n four-node shells (200: 40,401 nodes, about
//    240,000 equations), its edges simply supported and every node loaded,
//    one linear static step with the general sparse solver. Prints the time
//    of assembling the tangent over the solve (the sparse Cholesky
//    factorisation and its substitution): the first assembly, which forms
//    every element's stiffness and finds the entries' positions in the
//    sparse matrix, and a later one, which should stay below 10%.
// 2. Forming one element's stiffness and mass from nothing, four-node over
//    three-node shells (best of a few rounds over many fresh elements): at
//    most 5 (the four-node shell forms four three-node shells' matrices).
// 3. Allocations of the formed elements' iteration operations (tangent,
//    mass, resisting force with and without inertia, loads): 0.
//
//   bench_elements_andes_shells [elements per side = 200] [fresh elements = 2000]
// The exit status is 2 when a figure misses its bound.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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
#include "domain/ElementSelfWeight.h"
#include "domain/NodalLoad.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"
#include "domain/patterns/ConstantSeries.h"
#include "domain/patterns/LoadPattern.h"
#include "elements/shells/FourNodeAndesShell.h"
#include "elements/shells/ThreeNodeAndesShell.h"
#include "materials/nd/ElasticIsotropic3DLT.h"
#include "numerics/StepTimers.h"
#include "numerics/UmfpackGenLinSOE.h"
#include "numerics/UmfpackGenLinSolver.h"

namespace {

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

std::map<std::string, double> phaseSeconds;
std::map<std::string, Clock::time_point> phaseStart;
void startPhase(const char* name) { phaseStart[name] = Clock::now(); }
void stopPhase(const char* name) { phaseSeconds[name] += seconds(phaseStart[name]); }

ElasticIsotropic3DLT concrete(1, 3.0e10, 0.2, 2500.0);

bool plate(int n) {
    const int m = n + 1;
    const double h = 10.0 / n;
    auto tag = [m](int i, int j) { return 1 + i + m * j; };
    Domain domain;
    domain.enableOutput(false);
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
            auto* shell = new FourNodeAndesShell(++element, tag(i, j), tag(i + 1, j), tag(i + 1, j + 1),
                                                 tag(i, j + 1), 0.2, &concrete);
            if (shell->attachNodes(&domain) != 0 || !domain.addElement(shell)) return false;
        }
    auto* pattern = new LoadPattern(1);
    pattern->setTimeSeries(new ConstantSeries(1.0));
    domain.addLoadPattern(pattern);
    Vector p(6);
    p(2) = -1.0e3 * h * h;
    for (int k = 1; k <= m * m; ++k) domain.addNodalLoad(new NodalLoad(k, k, p, false), 1);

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
    const double total = seconds(begin);
    if (result != 0) {
        std::fprintf(stderr, "the analysis failed: %d\n", result);
        return false;
    }
    const double D = 3.0e10 * 0.008 / (12.0 * (1.0 - 0.04));
    const double w = domain.getNode(tag(n / 2, n / 2))->getDisp()(2);
    std::printf("plate of %d x %d four-node shells, %d equations, run %.2f s\n", n, n, soe->getNumEqn(), total);
    for (const auto& [name, s] : phaseSeconds) std::printf("  %-12s %8.3f s\n", name.c_str(), s);
    std::printf("  centre deflection / plate theory (0.00406 q a^4 / D): %.4f\n",
                w / (-0.00406235 * 1.0e3 * 1.0e4 / D));
    const double first = phaseSeconds["SOE_Form_K"] / phaseSeconds["SOE_Solve"];
    // A later assembly of the same tangent: the elements' matrices are
    // formed and the system knows where their entries go.
    integrator->forgetTangent();
    const Clock::time_point again = Clock::now();
    integrator->formTangent(0);
    const double later = seconds(again) / phaseSeconds["SOE_Solve"];
    std::printf("first assembly (every element formed, the sparse positions found) / solve: %.1f%%\n"
                "later assembly / solve: %.1f%% (bound 10%%)\n",
                100.0 * first, 100.0 * later);
    analysis.clearAll();
    return later < 0.10;
}

// Best time per element of forming stiffness and mass of `count` fresh shells.
template <class Shell, class Make>
double formingTime(Domain& domain, int count, int rounds, Make make) {
    double best = 1e300;
    for (int r = 0; r < rounds; ++r) {
        std::vector<std::unique_ptr<Shell>> shells;
        for (int k = 0; k < count; ++k) {
            shells.emplace_back(make(k + 1));
            shells.back()->attachNodes(&domain);
        }
        const Clock::time_point begin = Clock::now();
        double sum = 0.0;
        for (auto& s : shells) sum += s->getTangentStiff()(0, 0) + s->getMass()(2, 2);
        best = std::min(best, seconds(begin) / count);
        if (sum == 0.0) std::printf("(nothing formed)\n");
    }
    return best;
}

long allocationsOfFormed(Element& e, Domain& domain) {
    ID tags(1);
    tags(0) = e.getTag();
    Vector g(3);
    g(2) = -9.81;
    ElementSelfWeight weight(1, tags, g);
    Vector accel(1);
    accel(0) = 1.0;
    for (int k = 1; k <= e.getNumExternalNodes(); ++k) {
        domain.getNode(k)->setNumColR(1);
        domain.getNode(k)->setR(2, 0, 1.0);
    }
    e.setDampingFactors(0.1, 0.001, 0.0, 0.0, "Initial_Stiffness", "Rayleigh");
    long before = 0;
    for (int r = 0; r < 3; ++r) {
        if (r == 1) before = allocations;  // round 0 forms and warms up
        e.zeroLoad();
        e.addLoad(&weight, 1.0);
        e.addInertiaLoadToUnbalance(accel);
        e.getTangentStiff();
        e.getMass();
        e.getResistingForce();
        e.getResistingForceIncInertia();
    }
    return allocations - before;
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 200;
    const int count = argc > 2 ? std::atoi(argv[2]) : 2000;
    if (n < 2 || count < 1) {
        std::fprintf(stderr, "elements per side must be at least 2, fresh elements positive\n");
        return 1;
    }
    bool ok = plate(n);

    Domain domain;
    domain.enableOutput(false);
    const double xyz[4][3] = {{0, 0, 0}, {1.2, 0.1, 0.05}, {1.3, 0.9, 0.3}, {-0.1, 1.0, 0.2}};
    for (int k = 0; k < 4; ++k) domain.addNode(new Node(k + 1, 6, xyz[k][0], xyz[k][1], xyz[k][2]));
    const double three = formingTime<ThreeNodeAndesShell>(
        domain, count, 5, [](int t) { return new ThreeNodeAndesShell(t, 1, 2, 3, 0.2, &concrete); });
    const double four = formingTime<FourNodeAndesShell>(
        domain, count, 5, [](int t) { return new FourNodeAndesShell(t, 1, 2, 3, 4, 0.2, &concrete); });
    std::printf("forming stiffness and mass: three-node %.2f us, four-node %.2f us per element, ratio %.2f "
                "(bound 5)\n",
                1e6 * three, 1e6 * four, four / three);
    ok = ok && four / three <= 5.0;

    ThreeNodeAndesShell t(1, 1, 2, 3, 0.2, &concrete);
    FourNodeAndesShell q(2, 1, 2, 3, 4, 0.2, &concrete);
    t.attachNodes(&domain);
    q.attachNodes(&domain);
    const long a3 = allocationsOfFormed(t, domain), a4 = allocationsOfFormed(q, domain);
    std::printf("allocations after forming, per round of iteration operations: three-node %ld, four-node %ld\n",
                a3 / 2, a4 / 2);
    ok = ok && a3 == 0 && a4 == 0;
    return ok ? 0 : 2;
}
