// 10^6 updates (trial, stress, tangent, commit) of the plane-stress
// plastic-damage concrete along a cyclic strain path that cracks and crushes
// it, and 10^6 updates of a ten-layer layered shell section of the same
// concrete along cyclic membrane strains and curvatures, and the same ten
// layers updated bare with the strains the section gives them: the
// nanoseconds per update of each, the section's time over one layer's (the
// section does ten layer updates and the through-thickness sums), and the
// allocations inside the loops (a replaced operator new counts them). Best of
// three rounds each.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "materials/planestress/PlasticDamageConcretePlaneStress.h"
#include "materials/sections/LayeredShellFiberSection.h"

#include "CountingNew.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Strain cycles of growing amplitude: tension past cracking, then
// compression past the compressive threshold, with shear.
std::vector<Vector> strainPath(int steps) {
    const double pi = std::acos(-1.0);
    std::vector<Vector> out;
    out.reserve(steps);
    for (int i = 0; i < steps; ++i) {
        const double a = 1e-4 + 2.5e-3 * (i % 5000) / 5000.0;
        Vector e(3);
        e(0) = a * std::sin(2 * pi * i / 997.0);
        e(1) = 0.4 * a * std::sin(2 * pi * i / 1301.0);
        e(2) = 0.3 * a * std::cos(2 * pi * i / 887.0);
        out.push_back(e);
    }
    return out;
}

// Membrane strains and curvatures of the same sizes through a 0.2 m slab.
std::vector<Vector> deformationPath(int steps) {
    const double pi = std::acos(-1.0);
    std::vector<Vector> out;
    out.reserve(steps);
    for (int i = 0; i < steps; ++i) {
        const double a = 1e-4 + 1e-3 * (i % 5000) / 5000.0;
        Vector e(8);
        e(0) = a * std::sin(2 * pi * i / 997.0);
        e(1) = 0.4 * a * std::sin(2 * pi * i / 1301.0);
        e(2) = 0.3 * a * std::cos(2 * pi * i / 887.0);
        e(3) = 10 * a * std::sin(2 * pi * i / 743.0);
        e(4) = 5 * a * std::cos(2 * pi * i / 1103.0);
        e(5) = 3 * a * std::sin(2 * pi * i / 659.0);
        e(6) = 0.2 * a;
        e(7) = -0.1 * a;
        out.push_back(e);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const int steps = argc > 1 ? std::atoi(argv[1]) : 1000000;
    PlasticDamageConcretePlaneStress concrete(1, 30e9, 0.2, 3e6, 30e6, 0.4, 0.5, 2.0, 0.75);
    const int layers = 10;
    std::vector<double> t(layers, 0.02);
    std::vector<NDMaterial*> materials(layers, &concrete);
    LayeredShellFiberSection section(1, layers, t.data(), 4e9, materials.data());
    const std::vector<Vector> strains = strainPath(steps);
    const std::vector<Vector> deformations = deformationPath(steps);

    // The same ten layers updated one by one, bare, with the strains the
    // section hands them: what the section adds is its own work.
    std::vector<PlasticDamageConcretePlaneStress> bare(layers, concrete);
    std::vector<double> z(layers);
    for (int i = 0; i < layers; ++i) z[i] = section.getHeight(i);

    double bestConcrete = 1e300, bestSection = 1e300, bestBare = 1e300, checksum = 0.0, damage = 0.0;
    long concreteAllocations = 0, sectionAllocations = 0, bareAllocations = 0;
    for (int round = 0; round < 3; ++round) {
        concrete.revertToStart();
        long before = allocations;
        auto start = Clock::now();
        for (const Vector& e : strains) {
            concrete.setTrialStrain(e);
            checksum += concrete.getStress()(0) + concrete.getTangent()(0, 0);
            concrete.commitState();
        }
        auto stop = Clock::now();
        concreteAllocations = allocations - before;
        bestConcrete = std::min(bestConcrete, seconds(start, stop));
        damage = concrete.getDamageIndices()(0) + concrete.getDamageIndices()(1);

        section.revertToStart();
        before = allocations;
        start = Clock::now();
        for (const Vector& e : deformations) {
            section.setTrialSectionDeformation(e);
            checksum += section.getStressResultant()(3) + section.getSectionTangent()(3, 3);
            section.commitState();
        }
        stop = Clock::now();
        sectionAllocations = allocations - before;
        bestSection = std::min(bestSection, seconds(start, stop));

        for (auto& m : bare) m.revertToStart();
        double buffer[3];
        Vector strain(buffer, 3);
        before = allocations;
        start = Clock::now();
        for (const Vector& e : deformations) {
            double s = 0.0, k = 0.0;
            for (int i = 0; i < layers; ++i) {
                strain(0) = e(0) - z[i] * e(3);
                strain(1) = e(1) - z[i] * e(4);
                strain(2) = e(2) - z[i] * e(5);
                bare[i].setTrialStrain(strain);
                s += bare[i].getStress()(0);
                k += bare[i].getTangent()(0, 0);
            }
            checksum += s + k;
            for (auto& m : bare) m.commitState();
        }
        stop = Clock::now();
        bareAllocations = allocations - before;
        bestBare = std::min(bestBare, seconds(start, stop));
    }
    const double perConcrete = 1e9 * bestConcrete / steps;
    const double perSection = 1e9 * bestSection / steps;
    const double perLayer = 1e9 * bestBare / steps / layers;
    std::printf("updates %d (trial, stress, tangent, commit)\n", steps);
    std::printf("plastic-damage concrete   : %8.1f ns per update, %ld allocations (damage dp + dn at the end %.3f)\n",
                perConcrete, concreteAllocations, damage);
    std::printf("ten-layer layered section : %8.1f ns per update, %ld allocations\n", perSection,
                sectionAllocations);
    std::printf("the ten layers, bare      : %8.1f ns per layer update on the section's layer strains, %ld "
                "allocations\n",
                perLayer, bareAllocations);
    std::printf("ratio section / one layer : %.2f (one bare layer on the same strains), %.2f (the concrete on its own "
                "path)\n",
                perSection / perLayer, perSection / perConcrete);
    std::printf("(checksum %g)\n", checksum);
    return 0;
}
