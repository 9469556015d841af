// The sand models and the perfectly plastic von Mises model: the time of one
// Gauss-point update (trial increment and commit) on cyclic simple shear at
// constant volume, the allocations inside the loop (a replaced operator new
// counts them) and the time over that of the linear elastic material in the
// same run; for SANISAND 2004 with backward Euler the mean Newton
// iterations of a plastic update; and the cycles an undrained (constant
// volume) cyclic shear of a loose sand takes to bring the mean effective
// stress below a fifth of its start, with each method.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "materials/elastoplastic/NewPisanoLT.h"
#include "materials/elastoplastic/PisanoLT.h"
#include "materials/elastoplastic/SANISAND2004Independent.h"
#include "materials/elastoplastic/vonMisesPPLT.h"
#include "materials/nd/ElasticIsotropic3DLT.h"
#include "CountingNew.h"

namespace {

// One tolerance serves both the yield function and the stress. The iterations argument goes into
// n_max_iterations, which the subincrement rows use for their number of subincrements, as in
// settings(4, 5) for the x5 row.
IntegrationSettings settings(int method, int iterations = 30) {
    IntegrationSettings s;
    s.method = method;
    s.f_relative_tol = s.stress_relative_tol = 1e-8;
    s.n_max_iterations = iterations;
    return s;
}

// Every call returns a new sand in the same starting state, so rounds and methods can be compared.
// The 100e3 is the starting pressure against which liquefaction() measures p.
std::unique_ptr<SANISAND2004Independent> loose(const IntegrationSettings& s) {
    return std::make_unique<SANISAND2004Independent>(1, 2000, 100e3, 125, 101e3, 0.05, 7.05, 0.968, 0.712 * 1.25, 1.25,
                                                     0.934, 0.019, 0.7, 1.1, 0.704, 600, 4, 3.5, 0.01, 0.90, 100, s);
}

// Simple shear eps_02 cycling with amplitude a, 200 steps a cycle.
std::vector<DTensor2> shearPath(int steps, double a) {
    std::vector<DTensor2> path;
    const double pi = std::acos(-1.0);
    for (int i = 0; i < steps; ++i) {
        DTensor2 d(3, 3, 0.0);
        // Differences of the sine telescope to the strain itself, peaking at a after 50 steps.
        // With a = 1e-4 the first increment is about 3.1e-6. Only the shear pair is set, so the
        // volume does not change.
        d(0, 2) = d(2, 0) = a * (std::sin(2 * pi * (i + 1) / 200.0) - std::sin(2 * pi * i / 200.0));
        path.push_back(d);
    }
    return path;
}

struct Row {
    const char* name;
    // A factory rather than an instance, because each round needs a material without the history
    // of the previous one.
    std::function<std::unique_ptr<NDMaterialLT>()> make;
    double amplitude;
};

void updateTimes() {
    const int steps = 2000;  // ten cycles, well before the loose sand liquefies
    const std::vector<Row> rows = {
        {"ElasticIsotropic3DLT", [] { return std::make_unique<ElasticIsotropic3DLT>(1, 1e8, 0.3, 2000); }, 1e-3},
        {"SANISAND2004 Forward_Euler", [] { return loose(settings(1)); }, 1e-4},
        {"SANISAND2004 Backward_Euler", [] { return loose(settings(2)); }, 1e-4},
        {"SANISAND2004 FE_Subincrement x5", [] { return loose(settings(4, 5)); }, 1e-4},
        {"NewPisanoLT", [] {
             return std::make_unique<NewPisanoLT>(1, 5e7, 0.3, 1.25, 0.9, 0.6, 2, 1.5, 2000, 1e5, 0, 0.5, 0.1,
                                                  settings(1, 100));
         }, 1e-4},
        {"PisanoLT", [] { return std::make_unique<PisanoLT>(1, 5e7, 0.3, 1.25, 0.9, 0.6, 2, 1.5, 2000, 1e5, 1e-6); },
         1e-4},
        {"vonMisesPPLT", [] { return std::make_unique<vonMisesPPLT>(1, 1e8, 0.3, 1e5, 2000, 1e5, 30, 1e-10, 0.0); },
         3e-3},
    };
    std::printf("Gauss-point updates in cyclic simple shear at constant volume (%d updates a round, best of 5)\n",
                steps);
    std::printf("%-34s %10s %12s %12s %14s\n", "material", "us/update", "/ elastic", "allocations",
                "Newton its");
    double elastic = 0.0;
    for (const Row& row : rows) {
        const std::vector<DTensor2> path = shearPath(steps, row.amplitude);
        double best = 1e300;
        long allocated = 0;
        double iterations = 0.0;
        int plastic = 0;
        for (int round = 0; round < 5; ++round) {
            // Built before the allocation counter and the clock are read, so construction enters
            // neither figure.
            std::unique_ptr<NDMaterialLT> m = row.make();
            // Null for the other materials, which switches off the iteration count below for them.
            auto* sand = dynamic_cast<SANISAND2004Independent*>(m.get());
            // Both counters restart with each round, so the mean printed after the loop comes from
            // the last round alone and not from a sum over five.
            plastic = 0;
            iterations = 0.0;
            const long before = allocations;
            const auto start = std::chrono::steady_clock::now();
            for (const DTensor2& d : path) {
                if (m->setTrialStrainIncr(d) != 0) {
                    std::printf("%s: an update failed\n", row.name);
                    std::exit(1);
                }
                // A trial that reports no substeps is left out of the plastic count, so such steps
                // do not dilute the mean iterations.
                if (sand && sand->lastIntegration().substeps > 0) {
                    ++plastic;
                    iterations += sand->lastIntegration().iterations;
                }
                m->commitState();
            }
            const auto stop = std::chrono::steady_clock::now();
            allocated += allocations - before;
            best = std::min(best, std::chrono::duration<double, std::micro>(stop - start).count() / steps);
        }
        // Zero only until the first row has run, so the elastic material must stay first in rows.
        // Its own ratio prints as 1.0 and every later row is divided by its time.
        if (elastic == 0.0) elastic = best;
        std::printf("%-34s %10.3f %12.1f %12ld", row.name, best, best / elastic, allocated);
        // The column stays blank for rows without a plastic count, which also avoids a division by
        // zero.
        if (plastic > 0) std::printf(" %14.2f", iterations / plastic);
        std::printf("\n");
    }
}

// Runs the same loose sand through the same strain cycles once per method, so differences between
// the rows come from the integration settings alone.
void liquefaction() {
    std::printf("\nUndrained cyclic simple shear of a loose sand (e0 = 0.90, p0 = 100 kPa, eps_02 amplitude 1e-3)\n");
    std::printf("%-34s %28s %12s\n", "method", "cycles to p' < p0 / 5", "p'/p0 after 1");
    struct Method {
        const char* name;
        IntegrationSettings s;
    } methods[] = {{"Forward_Euler", settings(1)},
                   {"Backward_Euler", settings(2)},
                   {"Forward_Euler_Subincrement x10", settings(4, 10)}};
    // One closed cycle whose increments sum to zero, so it can be replayed for every cycle without
    // the strain drifting.
    const std::vector<DTensor2> cycle = shearPath(200, 1e-3);
    for (const Method& method : methods) {
        auto m = loose(method.s);
        int cycles = 0;
        double afterOne = 0.0;
        bool failed = false;
        double p = 100e3;
        for (; cycles < 50 && !failed; ++cycles) {
            for (int i = 0; i < 200 && !failed; ++i) {
                failed = m->setTrialStrainIncr(cycle[i]) != 0;
                m->commitState();
            }
            const DTensor2& s = m->getStressTensor();
            // Compression is negative in the stress tensor, hence the minus sign: three normal
            // stresses of -100e3 give p = 100e3.
            p = -(s(0, 0) + s(1, 1) + s(2, 2)) / 3.0;
            if (cycles == 0) afterOne = p / 100e3;
            // Tested only at the end of a whole cycle, where the strain is back at zero, so a
            // lower pressure within a cycle goes unnoticed.
            if (p < 20e3) break;
        }
        // The break skips the loop's increment, so cycles is still zero-based here: reaching the
        // limit in the third cycle leaves 2 and prints 3. Running through all cycles leaves 50 and
        // prints "> 50".
        const std::string outcome = failed ? "update failed in cycle " + std::to_string(cycles) + " at p'/p0 " +
                                                 std::to_string(p / 100e3)
                                           : cycles < 50 ? std::to_string(cycles + 1) : "> 50";
        std::printf("%-34s %28s %12.3f\n", method.name, outcome.c_str(), afterOne);
    }
}

}  // namespace

// A failed update in updateTimes exits the process, so the liquefaction table appears only after
// every timed row has finished.
int main() {
    updateTimes();
    liquefaction();
    return 0;
}
