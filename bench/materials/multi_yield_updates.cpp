// The multi-yield-surface materials: the time of one Gauss-point update
// (trial increment and commit) on cyclic simple shear, for nests of 10 and of
// 40 surfaces made from a G/Gmax curve (von Mises) or with the same sizes as
// stress ratios (the two cones, at 100 kPa), and the heap allocations inside
// the loop (a replaced operator new counts them; there should be none). The
// shear amplitude takes every nest onto its outer surfaces, so nearly every
// update is plastic and most cross several surfaces; at constant volume the
// cones' mean pressure follows their plastic volume change.
//
//   bench_materials_multi_yield_updates [updates a round, default 20000]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "materials/multiyield/PressureDependentMultiSurface.h"
#include "materials/multiyield/ShearModulusCurve.h"
#include "materials/multiyield/vonMises_multi_surface.h"
#include "CountingNew.h"

namespace {

constexpr double Gmax = 1e8, nu = 0.3, p0 = 1e5;

IntegrationSettings tolerance() {
    IntegrationSettings s;
    s.f_relative_tol = 1e-10;
    return s;
}

// A hyperbolic G/Gmax curve, G/Gmax = 1 / (1 + gamma / 1e-3), at n points
// spaced evenly in log strain from 1e-6 to 3e-2.
multiyield::CurveSurfaces curve(int n) {
    std::vector<double> ratios{1.0}, strains{0.0};
    for (int i = 1; i < n; ++i) {
        const double g = 1e-6 * std::pow(3e4, (i - 1.0) / (n - 2.0));
        strains.push_back(g);
        ratios.push_back(1.0 / (1.0 + g / 1e-3));
    }
    multiyield::CurveSurfaces s;
    const std::string fault = multiyield::surfacesFromShearModulusCurve(Gmax, n, ratios, strains, s);
    if (!fault.empty()) {
        std::printf("curve refused: %s\n", fault.c_str());
        std::exit(1);
    }
    return s;
}

// Simple shear eps_02 cycling with amplitude a, perCycle steps a cycle.
std::vector<DTensor2> shearPath(int steps, double a, double perCycle) {
    std::vector<DTensor2> path;
    const double pi = std::acos(-1.0);
    for (int i = 0; i < steps; ++i) {
        DTensor2 d(3, 3, 0.0);
        d(0, 2) = d(2, 0) = a * (std::sin(2 * pi * (i + 1) / perCycle) - std::sin(2 * pi * i / perCycle));
        path.push_back(d);
    }
    return path;
}

struct Row {
    const char* name;
    int surfaces;
    std::function<std::unique_ptr<MultiYieldSurfaceMaterial>(int)> make;
};

std::unique_ptr<MultiYieldSurfaceMaterial> vonMises(int n) {
    const multiyield::CurveSurfaces s = curve(n + 1);
    return std::make_unique<vonMises_multi_surface>(1, 2 * Gmax * (1 + nu), nu, 2000, n, s.radii, s.plasticModuli,
                                                    tolerance());
}

// The cones with the curve's radii over p0 as sizes; E0 is the modulus at
// p0 (pressure exponent 0.5 about it).
template <class M, class... Section>
std::unique_ptr<MultiYieldSurfaceMaterial> cone(int n, Section... kk) {
    multiyield::CurveSurfaces s = curve(n + 1);
    for (double& r : s.radii) r /= p0;
    return std::make_unique<M>(1, 2 * Gmax * (1 + nu), nu, 2000, p0, p0, 0.5, 0.0, kk..., 0.6, 1.0, n, s.radii,
                               s.plasticModuli, 1, tolerance());
}

}  // namespace

int main(int argc, char** argv) {
    const int steps = argc > 1 ? std::atoi(argv[1]) : 20000;
    const std::vector<Row> rows = {
        {"vonMises_multi_surface", 10, vonMises},
        {"vonMises_multi_surface", 40, vonMises},
        {"DruckerPrager_multi_yield_surface", 10, [](int n) { return cone<DruckerPrager_multi_yield_surface>(n); }},
        {"DruckerPrager_multi_yield_surface", 40, [](int n) { return cone<DruckerPrager_multi_yield_surface>(n); }},
        {"RoundedMohrCoulomb_multi_surface", 10,
         [](int n) { return cone<RoundedMohrCoulomb_multi_surface>(n, 0.8); }},
        {"RoundedMohrCoulomb_multi_surface", 40,
         [](int n) { return cone<RoundedMohrCoulomb_multi_surface>(n, 0.8); }},
    };
    // Amplitude 2.5e-3 of eps_02 (0.5 % engineering shear strain), 1000
    // steps a cycle: every cycle reaches the outer surfaces of every nest.
    const std::vector<DTensor2> path = shearPath(steps, 2.5e-3, 1000.0);
    std::printf("Gauss-point updates in cyclic simple shear at constant volume, amplitude gamma = 0.5 %%, 1000 steps "
                "a cycle (%d updates a round, best of 5)\n",
                steps);
    std::printf("%-36s %8s %10s %10s %12s\n", "material", "surfaces", "us/update", "plastic %", "allocations");
    for (const Row& row : rows) {
        double best = 1e300;
        long allocated = 0;
        int plastic = 0;
        for (int round = 0; round < 5; ++round) {
            std::unique_ptr<MultiYieldSurfaceMaterial> m = row.make(row.surfaces);
            plastic = 0;
            const long before = allocations;
            const auto start = std::chrono::steady_clock::now();
            for (const DTensor2& d : path) {
                if (m->setTrialStrainIncr(d) != 0) {
                    std::printf("%s: an update failed\n", row.name);
                    return 1;
                }
                if (m->getNumActiveYS() > 0) ++plastic;
                m->commitState();
            }
            const auto stop = std::chrono::steady_clock::now();
            allocated += allocations - before;
            best = std::min(best, std::chrono::duration<double, std::micro>(stop - start).count() / steps);
        }
        std::printf("%-36s %8d %10.3f %10.1f %12ld\n", row.name, row.surfaces, best, 100.0 * plastic / steps,
                    allocated);
    }
    return 0;
}
