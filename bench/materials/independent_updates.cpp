// The hand-derived elastoplastic models: the time of one Gauss-point update
// (trial increment and commit) of each model with each of its three
// integration methods (the von Mises models on a cyclic strain path that
// yields in both directions, the soils in simple shear at constant volume),
// the mean Newton iterations of a plastic update, the share of
// plastic updates and the allocations inside the loop (a replaced operator
// new counts them; every line should show 0); and, measured in the same run,
// the von Mises model with linear hardening of this family over the template
// material made of the same components (the family's own policy: symmetric
// Newton updates, halving sub-increments), which should stay near 1.
#include "CountingNew.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "materials/elastoplastic/DruckerPragerAssociateArmstrongFrederickDuncanChangIndependent.h"
#include "materials/elastoplastic/DruckerPragerAssociateArmstrongFrederickIndependent.h"
#include "materials/elastoplastic/DruckerPragerAssociateLinearHardeningIndependent.h"
#include "materials/elastoplastic/DruckerPragerNonAssociateArmstrongFrederickIndependent.h"
#include "materials/elastoplastic/DruckerPragerNonAssociateLinearHardeningIndependent.h"
#include "materials/elastoplastic/HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent.h"
#include "materials/elastoplastic/RoundedMohrCoulombIndependent.h"
#include "materials/elastoplastic/VonMisesArmstrongFrederickIndependent.h"
#include "materials/elastoplastic/VonMisesLinearHardening.h"
#include "materials/elastoplastic/VonMisesLinearHardeningIndependent.h"


namespace {

IntegrationSettings settings(int method) {
    IntegrationSettings s;
    s.method = method;
    s.f_relative_tol = 1e-10;
    s.stress_relative_tol = 1e-10;
    s.n_max_iterations = 20;
    s.allowed_subincrement = 0.01;
    return s;
}

// Shear and axial strain cycling at `amplitude` (three yield strains), 200
// steps a cycle, at constant volume.
std::vector<DTensor2> cyclicPath(int steps, double amplitude) {
    std::vector<DTensor2> path;
    const double pi = std::acos(-1.0);
    for (int i = 0; i < steps; ++i) {
        const double a = 2.0 * pi * i / 200.0, b = 2.0 * pi * (i + 1) / 200.0;
        DTensor2 d(3, 3, 0.0);
        d(0, 0) = amplitude * (std::sin(b) - std::sin(a));
        d(1, 1) = d(2, 2) = -0.5 * d(0, 0);
        d(0, 1) = d(1, 0) = 0.7 * amplitude * (std::cos(b) - std::cos(a));
        path.push_back(d);
    }
    return path;
}

// Simple shear at constant volume, growing by a twentieth of a yield strain
// a step: the soils dilate (or compact) as they flow, and a cycle at constant
// volume would soon leave them inside a cone grown by the pressure their
// dilation raised; on this path they stay on the cone.
std::vector<DTensor2> shearRamp(int steps, double yieldStrain) {
    std::vector<DTensor2> path;
    DTensor2 d(3, 3, 0.0);
    d(0, 1) = d(1, 0) = yieldStrain / 20.0;
    for (int i = 0; i < steps; ++i) path.push_back(d);
    return path;
}

struct Model {
    const char* name;
    double yieldStrain;
    bool soil;
};

struct Timing {
    double microseconds;
    double plasticShare;
    double iterations;
    long allocated;
};

template <class M>
Timing time(const std::function<M*()>& make, const std::vector<DTensor2>& path) {
    Timing t{1e300, 0.0, 0.0, 0};
    for (int round = 0; round < 5; ++round) {
        std::unique_ptr<M> m(make());
        int plastic = 0;
        long iterations = 0;
        const long before = allocations;
        const auto start = std::chrono::steady_clock::now();
        for (const DTensor2& d : path) {
            if (m->setTrialStrainIncr(d) != 0) {
                std::printf("an update failed\n");
                std::exit(1);
            }
            const auto& r = m->lastIntegration();
            plastic += r.substeps > 0;
            iterations += r.substeps > 0 ? r.iterations : 0;
            m->commitState();
        }
        const auto stop = std::chrono::steady_clock::now();
        t.allocated += allocations - before;
        t.microseconds =
            std::min(t.microseconds, std::chrono::duration<double, std::micro>(stop - start).count() / path.size());
        t.plasticShare = double(plastic) / path.size();
        t.iterations = plastic > 0 ? double(iterations) / plastic : 0.0;
    }
    return t;
}

}  // namespace

int main() {
    const double E = 1e8, nu = 0.3, p0 = 1e5;
    // Yield strains: von Mises 1e5 / E; the soils about k p / (2 G) in shear.
    const double soil = 0.8 * p0 / std::sqrt(3.0) / (E / 1.3);
    const std::vector<std::pair<Model, std::function<Timing(const IntegrationSettings&, const std::vector<DTensor2>&)>>>
        models = {
            {{"VonMisesLinearHardening", 1e5 / E, false},
             [&](const IntegrationSettings& s, const std::vector<DTensor2>& path) {
                 return time<VonMisesLinearHardeningIndependent>(
                     [&] { return new VonMisesLinearHardeningIndependent(1, 0.0, E, nu, 1e5, 2e6, 0.0, s); }, path);
             }},
            {{"VonMisesArmstrongFrederick", 1e5 / E, false},
             [&](const IntegrationSettings& s, const std::vector<DTensor2>& path) {
                 return time<VonMisesArmstrongFrederickIndependent>(
                     [&] { return new VonMisesArmstrongFrederickIndependent(1, 0.0, E, nu, 1e5, 2e7, 300.0, 0.0, s); },
                     path);
             }},
            {{"DruckerPragerAssociateLinearHardening", soil, true},
             [&](const IntegrationSettings& s, const std::vector<DTensor2>& path) {
                 return time<DruckerPragerAssociateLinearHardeningIndependent>(
                     [&] {
                         return new DruckerPragerAssociateLinearHardeningIndependent(1, 0.0, E, nu, 0.8, 2e5, 1e3, p0,
                                                                                     s);
                     },
                     path);
             }},
            {{"DruckerPragerAssociateArmstrongFrederick", soil, true},
             [&](const IntegrationSettings& s, const std::vector<DTensor2>& path) {
                 return time<DruckerPragerAssociateArmstrongFrederickIndependent>(
                     [&] {
                         return new DruckerPragerAssociateArmstrongFrederickIndependent(1, 0.0, E, nu, 0.8, 2e6, 20.0,
                                                                                        1e3, p0, s);
                     },
                     path);
             }},
            {{"DruckerPragerAssociateArmstrongFrederickDuncanChang", soil, true},
             [&](const IntegrationSettings& s, const std::vector<DTensor2>& path) {
                 return time<DruckerPragerAssociateArmstrongFrederickDuncanChangIndependent>(
                     [&] {
                         return new DruckerPragerAssociateArmstrongFrederickDuncanChangIndependent(
                             1, 0.0, 1000.0, p0, 0.5, -1e4, nu, 0.8, 2e6, 20.0, 1e3, p0, s);
                     },
                     path);
             }},
            {{"DruckerPragerNonAssociateLinearHardening", soil, true},
             [&](const IntegrationSettings& s, const std::vector<DTensor2>& path) {
                 return time<DruckerPragerNonAssociateLinearHardeningIndependent>(
                     [&] {
                         return new DruckerPragerNonAssociateLinearHardeningIndependent(1, 0.0, E, nu, 0.8, 2e5, 1e3,
                                                                                        p0, 0.5, 0.6, s);
                     },
                     path);
             }},
            {{"DruckerPragerNonAssociateArmstrongFrederick", soil, true},
             [&](const IntegrationSettings& s, const std::vector<DTensor2>& path) {
                 return time<DruckerPragerNonAssociateArmstrongFrederickIndependent>(
                     [&] {
                         return new DruckerPragerNonAssociateArmstrongFrederickIndependent(1, 0.0, E, nu, 0.8, 2e6, 20.0,
                                                                                           1e3, p0, 0.5, 0.6, s);
                     },
                     path);
             }},
            {{"HyperbolicDruckerPragerNonAssociateArmstrongFrederick", soil, true},
             [&](const IntegrationSettings& s, const std::vector<DTensor2>& path) {
                 return time<HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent>(
                     [&] {
                         return new HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent(
                             1, 0.0, E, nu, 0.5, 1e4, 5e3, 2e6, 20.0, 1e3, p0, 0.5, 0.6, s);
                     },
                     path);
             }},
            {{"RoundedMohrCoulomb", soil, true},
             [&](const IntegrationSettings& s, const std::vector<DTensor2>& path) {
                 return time<RoundedMohrCoulombIndependent>(
                     [&] { return new RoundedMohrCoulombIndependent(1, 0.0, E, nu, 0.3, 2e5, -1e4, 0.8, 1.0, 0.0, p0, s); },
                     path);
             }},
        };
    const char* methodNames[] = {"", "Forward_Euler", "Backward_Euler", "Backward_Euler_Subincrement"};
    const int steps = 20000;
    std::printf("Gauss-point updates (%d a round, best of 5): von Mises models on a cyclic path of three yield "
                "strains, soils in simple shear at constant volume\n",
                steps);
    std::printf("%-55s %-28s %10s %9s %11s %12s\n", "model", "method", "us/update", "plastic", "iterations",
                "allocations");
    for (const auto& [model, run] : models) {
        const std::vector<DTensor2> path =
            model.soil ? shearRamp(steps, model.yieldStrain) : cyclicPath(steps, 3.0 * model.yieldStrain);
        for (int method : {1, 2, 3}) {
            const IntegrationSettings s = settings(method);
            const Timing t = run(s, path);
            std::printf("%-55s %-28s %10.3f %8.0f%% %11.2f %12ld\n", model.name, methodNames[method], t.microseconds,
                        100.0 * t.plasticShare, t.iterations, t.allocated);
        }
    }

    std::printf("\nThe family's von Mises model with linear hardening over the template material of the same components\n");
    const std::vector<DTensor2> path = cyclicPath(steps, 3e-3);
    for (int method : {1, 2, 3}) {
        const IntegrationSettings s = settings(method);
        const Timing family = time<VonMisesLinearHardeningIndependent>(
            [&] { return new VonMisesLinearHardeningIndependent(1, 0.0, E, nu, 1e5, 2e6, 0.0, s); }, path);
        const Timing shared = time<VonMisesLinearHardening>(
            [&] { return new VonMisesLinearHardening(1, 1e5, 2e6, 0.0, E, nu, 0.0, s); }, path);
        std::printf("%-28s time ratio %.3f\n", methodNames[method], family.microseconds / shared.microseconds);
    }
    return 0;
}
