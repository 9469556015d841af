// The liquefaction sand models and the damage concrete: the time of one
// Gauss-point update (trial increment and commit) and the allocations inside
// the loop (a replaced operator new counts them), against the linear elastic
// material in the same run.
//  - Sands: undrained (constant volume) cyclic simple shear, eps_02 cycling
//    with amplitude 1e-3 in 200 steps a cycle, from 100 kPa until the sand
//    liquefies and on; every update is timed alone and filed by its number
//    of sub-steps (the mean over updates of at most 10 sub-steps is the
//    figure to hold under 5 us).
//  - Concrete: uniaxial strain cycles between +3e-4 (cracking) and -3e-3
//    (crushing, with the plastic correction), 400 steps a cycle.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "materials/liquefaction/TsinghuaLiquefactionModelCirclePiPlane.h"
#include "materials/liquefaction/TsinghuaLiquefactionModelNonCirclePiPlane.h"
#include "materials/elastoplastic/ConcreteDamageModel.h"
#include "materials/nd/ElasticIsotropic3DLT.h"
#include "CountingNew.h"

namespace {

using Clock = std::chrono::steady_clock;
const double pi = std::acos(-1.0);

std::vector<double> sand(double dre1, double alfa) {
    return {200.0, 0.3, 0.5, 2.0, 1.35, 1.1, dre1, 30.0, 0.3, alfa, 0.05, 101000.0, 100.0};
}

// Increments of a cycle of `steps` steps of f(phase) along the tensor
// component (i, j) (and its twin).
std::vector<DTensor2> cycles(int cyclesCount, int steps, const std::function<void(double, double, DTensor2&)>& fill) {
    std::vector<DTensor2> path;
    for (int c = 0; c < cyclesCount; ++c)
        for (int i = 0; i < steps; ++i) {
            DTensor2 d(3, 3, 0.0);
            fill(2 * pi * i / steps, 2 * pi * (i + 1) / steps, d);
            path.push_back(d);
        }
    return path;
}

template <class Sand>
void sandRow(const char* name, const std::vector<double>& constants, double elasticTime) {
    const std::vector<DTensor2> path = cycles(20, 200, [](double a, double b, DTensor2& d) {
        d(0, 2) = d(2, 0) = 1e-3 * (std::sin(b) - std::sin(a));
    });
    double small = 0.0, all = 0.0;
    long smallCount = 0, allocated = 0;
    int largest = 0, liquefiedAt = -1;
    for (int round = 0; round < 3; ++round) {
        Sand m(1, constants, 100e3, 2000.0);
        const long before = allocations;
        for (std::size_t k = 0; k < path.size(); ++k) {
            const auto start = Clock::now();
            if (m.setTrialStrainIncr(path[k]) != 0) {
                std::printf("%s: an update failed at step %zu\n", name, k);
                std::exit(1);
            }
            m.commitState();
            const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
            all += us;
            largest = std::max(largest, m.lastSubSteps());
            if (m.lastSubSteps() <= 10) {
                small += us;
                ++smallCount;
            }
            const DTensor2& s = m.getStressTensor();
            if (liquefiedAt < 0 && -(s(0, 0) + s(1, 1) + s(2, 2)) / 3.0 < 5e3) liquefiedAt = static_cast<int>(k);
        }
        allocated += allocations - before;
    }
    const double updates = 3.0 * path.size();
    std::printf("%-44s %10.3f %10.3f %10.1f %12ld %10d %8.1f\n", name, small / smallCount, all / updates,
                (small / smallCount) / elasticTime, allocated, largest,
                liquefiedAt < 0 ? -1.0 : liquefiedAt / 200.0);
}

}  // namespace

int main() {
    const int steps = 4000;
    // The elastic reference: the same increments, one update each.
    double elastic = 1e300;
    {
        const std::vector<DTensor2> path = cycles(steps / 200, 200, [](double a, double b, DTensor2& d) {
            d(0, 2) = d(2, 0) = 1e-3 * (std::sin(b) - std::sin(a));
        });
        for (int round = 0; round < 5; ++round) {
            ElasticIsotropic3DLT m(1, 1e8, 0.3, 2000);
            const auto start = Clock::now();
            for (const DTensor2& d : path) {
                m.setTrialStrainIncr(d);
                m.commitState();
            }
            elastic = std::min(elastic, std::chrono::duration<double, std::micro>(Clock::now() - start).count() /
                                            path.size());
        }
    }
    std::printf("Gauss-point updates (trial and commit); ElasticIsotropic3DLT takes %.3f us\n\n", elastic);
    std::printf("Undrained cyclic simple shear, eps_02 amplitude 1e-3, 200 steps a cycle, 20 cycles, 3 rounds\n");
    std::printf("%-44s %10s %10s %10s %12s %10s %8s\n", "material", "us (<=10)", "us (all)", "/ elastic",
                "allocations", "max subst", "liq cyc");
    sandRow<TsinghuaLiquefactionModelCirclePiPlane>("TsinghuaLiquefactionModelCirclePiPlane", sand(1.0, 0.02),
                                                    elastic);
    sandRow<TsinghuaLiquefactionModelNonCirclePiPlane>("TsinghuaLiquefactionModelNonCirclePiPlane",
                                                       sand(2.0, 200.0), elastic);

    std::printf("\nUniaxial strain cycles +3e-4 / -3e-3 (cracking and crushing), 400 steps a cycle\n");
    std::printf("%-44s %10s %10s %12s\n", "material", "us/update", "/ elastic", "allocations");
    const std::vector<DTensor2> path = cycles(10, 400, [](double a, double b, DTensor2& d) {
        auto strain = [](double phase) { return std::sin(phase) > 0 ? 3e-4 * std::sin(phase) : 3e-3 * std::sin(phase); };
        d(0, 0) = strain(b) - strain(a);
    });
    double best = 1e300;
    long allocated = 0;
    for (int round = 0; round < 5; ++round) {
        ConcreteDamageModel m(1, 2400.0f, 30e9f, 0.2f, 0.3f, 0.1f, 17.32f, 4000.0f, 0.5f, 0.9f, 0.3f);
        const long before = allocations;
        const auto start = Clock::now();
        for (const DTensor2& d : path) {
            m.setTrialStrainIncr(d);
            m.commitState();
        }
        best = std::min(best, std::chrono::duration<double, std::micro>(Clock::now() - start).count() / path.size());
        allocated += allocations - before;
    }
    std::printf("%-44s %10.3f %10.1f %12ld\n", "ConcreteDamageModel", best, best / elastic, allocated);
    return 0;
}
