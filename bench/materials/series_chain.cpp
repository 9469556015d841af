// A series of two Steel02 materials (pass limit 10) driven along a cyclic
// strain path of trials and commits, against the two materials' own cost in
// the same run: each Steel02 driven alone along the strains the chain gave
// it, one trial (stress and tangent read) and one commit per step. Prints
// the passes per trial, the nanoseconds per trial of both, the chain's cost
// per pass over the components' cost, and the allocations inside the loops
// (a replaced operator new counts them).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "materials/uniaxial/SeriesMaterial.h"
#include "materials/uniaxial/Steel02.h"

#include "CountingNew.h"

namespace {

// Cycles of 400 steps whose amplitude grows from 0.2 to 1 times the given
// one over every 2000 steps.
std::vector<double> cyclicPath(double amplitude, int steps) {
    std::vector<double> path(steps);
    const double pi = std::acos(-1.0);
    for (int i = 0; i < steps; ++i) {
        const double growth = 0.2 + 0.8 * (i % 2000) / 2000.0;
        path[i] = amplitude * growth * std::sin(2.0 * pi * i / 400.0);
    }
    return path;
}

// Best of three rounds of loop(), each after a fresh setup(): nanoseconds
// per step, and the allocations made inside the loops.
template <class Setup, class Loop>
double bestNs(int steps, long& allocated, Setup setup, Loop loop) {
    double best = 1e300;
    allocated = 0;
    for (int round = 0; round < 3; ++round) {
        setup();
        const long before = allocations;
        const auto start = std::chrono::steady_clock::now();
        loop();
        const auto stop = std::chrono::steady_clock::now();
        allocated += allocations - before;
        best = std::min(best, std::chrono::duration<double, std::nano>(stop - start).count() / steps);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const int steps = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int passLimit = 10;
    Steel02 strong(1, 415e6, 200e9, 0.01, 18.0, 0.925, 0.15, 0.0, 1.0, 0.0, 1.0);
    Steel02 weak(2, 300e6, 200e9, 0.02, 18.0, 0.925, 0.15, 0.0, 1.0, 0.0, 1.0);
    UniaxialMaterial* const parts[] = {&strong, &weak};
    const std::vector<double> path = cyclicPath(0.02, steps);

    // Tolerances on the residual strain times the stress correction (J/m^3):
    // a loose one and a tight one (fy^2 / E is about 860 J/m^3).
    for (const double tolerance : {1.0, 1e-6}) {
        // The chain: its time, and the strains it gives each component.
        std::vector<double> split0(steps), split1(steps);
        std::unique_ptr<SeriesMaterial> chain;
        long passes = 0;
        long chainAllocated = 0;
        double sum = 0.0;
        const double chainNs = bestNs(
            steps, chainAllocated, [&] { chain = SeriesMaterial::create(3, 2, parts, passLimit, tolerance); },
            [&] {
                UniaxialMaterial& m = *chain;
                passes = 0;
                for (int i = 0; i < steps; ++i) {
                    m.setTrialStrain(path[i], 0.0);
                    sum += m.getStress() + m.getTangent();
                    m.commitState();
                    passes += chain->passesOfLastTrial();
                    split0[i] = chain->componentStrain(0);
                    split1[i] = chain->componentStrain(1);
                }
            });

        // The two materials alone along the strains the chain gave them.
        std::unique_ptr<UniaxialMaterial> a, b;
        long alone = 0;
        const double componentsNs = bestNs(
            steps, alone,
            [&] {
                a.reset(strong.getCopy());
                b.reset(weak.getCopy());
            },
            [&] {
                for (int i = 0; i < steps; ++i) {
                    a->setTrialStrain(split0[i], 0.0);
                    sum += a->getStress() + a->getTangent();
                    b->setTrialStrain(split1[i], 0.0);
                    sum += b->getStress() + b->getTangent();
                    a->commitState();
                    b->commitState();
                }
            });
        if (sum == 42.0) std::puts("");

        const double perTrial = static_cast<double>(passes) / steps;
        std::printf("\ntrials %d, pass limit %d, tolerance %g\n", steps, passLimit, tolerance);
        std::printf("passes per trial                 %8.3f\n", perTrial);
        std::printf("series ns per trial              %8.1f\n", chainNs);
        std::printf("two Steel02 alone ns per trial   %8.1f\n", componentsNs);
        std::printf("series per pass / components     %8.2f  (target at most 3)\n", chainNs / (perTrial * componentsNs));
        std::printf("allocations inside the loops     %8ld series, %ld components\n", chainAllocated, alone);
    }
    return 0;
}
