// Trial-and-commit cycles of every uniaxial class on a cyclic strain path:
// the time per cycle and its ratio to the linear elastic material measured
// in the same run, and the number of allocations made inside the loop (a
// replaced operator new counts them).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "materials/uniaxial/CableMaterial.h"
#include "materials/uniaxial/Concrete02.h"
#include "materials/uniaxial/ENTMaterial.h"
#include "materials/uniaxial/EPPGapMaterial.h"
#include "materials/uniaxial/ElasticMaterial.h"
#include "materials/uniaxial/ElasticPPMaterial.h"
#include "materials/uniaxial/HardeningMaterial.h"
#include "materials/uniaxial/HystereticMaterial.h"
#include "materials/uniaxial/Steel01.h"
#include "materials/uniaxial/Steel02.h"
#include "materials/uniaxial/ViscousMaterial.h"

#include "CountingNew.h"

namespace {

struct Case {
    const char* name;
    std::function<UniaxialMaterial*()> make;
    double amplitude;  // of the strain cycles, a few yield strains
};

// A cycle of growing amplitude, 400 steps per cycle, five cycles.
std::vector<double> cyclicPath(double amplitude, int steps) {
    std::vector<double> path(steps);
    const double pi = std::acos(-1.0);
    for (int i = 0; i < steps; ++i) {
        const double growth = 0.2 + 0.8 * (i % 2000) / 2000.0;
        path[i] = amplitude * growth * std::sin(2.0 * pi * i / 400.0);
    }
    return path;
}

// Best of three rounds: nanoseconds per trial-and-commit, and allocations.
double nsPerCycle(UniaxialMaterial& m, const std::vector<double>& path, long& allocated) {
    double best = 1e300;
    allocated = 0;
    for (int round = 0; round < 3; ++round) {
        m.revertToStart();
        const long before = allocations;
        const auto start = std::chrono::steady_clock::now();
        double previous = 0.0;
        for (double strain : path) {
            m.setTrialStrain(strain, (strain - previous) * 100.0);
            m.commitState();
            previous = strain;
        }
        const auto stop = std::chrono::steady_clock::now();
        allocated += allocations - before;
        const double ns = std::chrono::duration<double, std::nano>(stop - start).count() / path.size();
        if (ns < best) best = ns;
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const int cycles = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const Case cases[] = {
        {"ElasticMaterial", [] { return new ElasticMaterial(1, 200e9, 1e6); }, 0.004},
        {"ElasticPPMaterial", [] { return new ElasticPPMaterial(1, 200e9, 0.002); }, 0.008},
        {"Steel01", [] { return new Steel01(1, 415e6, 200e9, 0.01, 0.1, 1.0, 0.1, 1.0); }, 0.01},
        {"Steel02", [] { return new Steel02(1, 415e6, 200e9, 0.01, 18.0, 0.925, 0.15, 0.1, 1.0, 0.1, 1.0); }, 0.01},
        {"Concrete02", [] { return new Concrete02(1, -30e6, -0.002, -6e6, -0.006, 0.1, 3e6, 1.5e9); }, 0.004},
        {"HardeningMaterial", [] { return new HardeningMaterial(1, 200e9, 415e6, 2e9, 1e9, 0.0); }, 0.01},
        {"HystereticMaterial",
         [] {
             return new HystereticMaterial(1, 415e6, 0.002, 500e6, 0.01, 520e6, 0.04, -415e6, -0.002, -500e6, -0.01,
                                           -520e6, -0.04, 0.8, 0.2, 0.01, 0.01, 0.3);
         },
         0.02},
        {"EPPGapMaterial", [] { return new EPPGapMaterial(1, 200e9, 415e6, 0.001, 0.01, 0); }, 0.01},
        {"ViscousMaterial", [] { return new ViscousMaterial(1, 1e6, 0.5); }, 0.01},
        {"CableMaterial", [] { return new CableMaterial(1, 100e6, 200e9, 78e3, 20.0); }, 0.002},
        {"ENTMaterial", [] { return new ENTMaterial(1, 30e9); }, 0.002},
    };

    double elastic = 0.0;
    std::printf("%-20s %12s %18s %12s\n", "class", "ns/cycle", "ratio to elastic", "allocations");
    for (const Case& c : cases) {
        std::unique_ptr<UniaxialMaterial> m(c.make());
        const std::vector<double> path = cyclicPath(c.amplitude, cycles);
        long allocated = 0;
        const double ns = nsPerCycle(*m, path, allocated);
        if (elastic == 0.0) elastic = ns;
        std::printf("%-20s %12.1f %18.2f %12ld\n", c.name, ns, ns / elastic, allocated);
    }
    return 0;
}
