// Time steps of a long chain of masses on springs (one DOF per node, the
// first node fixed), solved by Linear on the profile system: one assembly,
// one factorisation and one update per step. Prints the processor time per
// equation and step of Newmark for a chain of n and of 10 n equations, and
// their ratio: a step's work grows linearly with the model, so the ratio
// stays below about 2 (the larger chain works outside the processor's
// caches); and the time per step of HHT and of TR-BDF2 over that of Newmark
// on the larger chain, which stays near 1 (the weighted states and the
// alternating coefficients cost little beside assembly and solution).
//
//   bench_transient_steps [n, default 10000] [steps, default 10]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>

#include "TransientRig.h"

namespace {

double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + 1e-9 * t.tv_nsec;
}

struct Chain {
    explicit Chain(int n) {
        Matrix mass(1, 1);
        mass(0, 0) = 1.0;
        for (int i = 1; i <= n + 1; ++i) {
            domain.addNode(new Node(i, 1, i - 1.0, 0.0, 0.0));
            if (i > 1) domain.getNode(i)->setMass(mass);
        }
        for (int i = 1; i <= n; ++i) domain.addElement(new TestSpring(i, i, i + 1, 1000.0));
        domain.addSP_Constraint(new SP_Constraint(0, 1, 0, 0.0, true));
        // The free end starts displaced, so every step moves the chain.
        Vector u(1);
        u(0) = 0.01;
        domain.getNode(n + 1)->setTrialDisp(u);
        domain.getNode(n + 1)->commitState();
    }
    Domain domain;
};

// Seconds per step (best of three runs) after a first step that builds the
// DOF mapping.
double secondsPerStep(int n, int steps, const std::function<TransientIntegrator*()>& make) {
    double best = 1e30;
    for (int round = 0; round < 3; ++round) {
        Chain chain(n);
        TransientRig<> rig(chain.domain, new Linear(), make(), nullptr);
        double elapsed = 0.0;
        quietly([&] {
            rig.analysis.analyze(1, 0.01);
            const double start = processSeconds();
            const int result = rig.analysis.analyze(steps, 0.01);
            elapsed = processSeconds() - start;
            return result;
        });
        best = std::min(best, elapsed / steps);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int steps = argc > 2 ? std::atoi(argv[2]) : 10;
    const auto newmark = [] { return new Newmark(0.5, 0.25); };
    const double small = secondsPerStep(n, steps, newmark) / n;
    const double large = secondsPerStep(10 * n, steps, newmark) / (10 * n);
    std::printf("Newmark: %.4f us per equation and step at %d equations, %.4f at %d; ratio %.2f\n", 1e6 * small, n,
                1e6 * large, 10 * n, large / small);
    const double base = secondsPerStep(10 * n, steps, newmark);
    const double hht = secondsPerStep(10 * n, steps, [] { return new HHT_alpha_method(-0.1); });
    const double trbdf2 = secondsPerStep(10 * n, steps, [] { return new TRBDF2(); });
    std::printf("time per step over Newmark's: HHT %.2f, TR-BDF2 %.2f\n", hht / base, trbdf2 / base);
    return 0;
}
