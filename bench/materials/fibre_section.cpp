// A 1,000-fibre Steel02 section through 10^4 trial deformations, each
// followed by reading the resultants and the tangent and a commit: the time
// per fibre per trial, its ratio to the same trials and commits made
// directly on 1,000 Steel02 materials in the same run, and the allocations
// inside the loop (a replaced operator new counts them). Then the time to
// add 10^5 fibres to a section one at a time.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "materials/sections/FiberSectionGJ.h"
#include "materials/sections/UniaxialFiber3d.h"
#include "materials/uniaxial/Steel02.h"

#include "CountingNew.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

Steel02 steel() { return Steel02(1, 415e6, 200e9, 0.01, 18.0, 0.925, 0.15, 0.0, 1.0, 0.0, 1.0); }

// Cycles of curvature about both axes with a small axial strain.
std::vector<Vector> path(int steps, double h) {
    const double eps = 415e6 / 200e9, pi = std::acos(-1.0);
    std::vector<Vector> out;
    out.reserve(steps);
    for (int i = 0; i < steps; ++i) {
        const double a = (0.3 + 0.7 * (i % 2000) / 2000.0) * 6.0 * eps / h;
        Vector e(4);
        e(0) = 0.2 * eps * std::sin(2 * pi * i / 700.0);
        e(1) = a * std::sin(2 * pi * i / 400.0);
        e(2) = 0.5 * a * std::cos(2 * pi * i / 530.0);
        out.push_back(e);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const int steps = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int side = 25, layers = 40;  // 1,000 fibres over a 0.5 x 0.8 rectangle
    const double b = 0.5, h = 0.8;
    Steel02 material = steel();

    FiberSectionGJ section(1, 0, nullptr, 1e6);
    std::vector<double> du, dz;
    for (int i = 0; i < layers; ++i)
        for (int j = 0; j < side; ++j) {
            Vector p(2);
            p(0) = -h / 2 + (i + 0.5) * h / layers;
            p(1) = -b / 2 + (j + 0.5) * b / side;
            UniaxialFiber3d fibre(i * side + j, material, b * h / (layers * side), p);
            section.addFiber(fibre);
            du.push_back(-p(0));
            dz.push_back(p(1));
        }
    const int n = section.getNumFibers();
    const std::vector<Vector> deformations = path(steps, h);

    // The bare materials: the same strains, trial and commit per material.
    std::vector<std::unique_ptr<UniaxialMaterial>> bare;
    for (int i = 0; i < n; ++i) bare.emplace_back(material.getCopy());

    double bestSection = 1e300, bestBare = 1e300, checksum = 0.0;
    long sectionAllocations = 0, bareAllocations = 0;
    for (int round = 0; round < 3; ++round) {
        section.revertToStart();
        long before = allocations;
        auto start = Clock::now();
        for (const Vector& e : deformations) {
            section.setTrialSectionDeformation(e);
            checksum += section.getStressResultant()(1) + section.getSectionTangent()(1, 1);
            section.commitState();
        }
        auto stop = Clock::now();
        sectionAllocations = allocations - before;
        bestSection = std::min(bestSection, seconds(start, stop));

        for (auto& m : bare) m->revertToStart();
        before = allocations;
        start = Clock::now();
        for (const Vector& e : deformations) {
            double s = 0.0, k = 0.0;
            for (int i = 0; i < n; ++i) {
                double stress, tangent;
                bare[i]->setTrial(e(0) + du[i] * e(1) + dz[i] * e(2), stress, tangent, 0.0);
                s += stress;
                k += tangent;
            }
            checksum += s + k;
            for (auto& m : bare) m->commitState();
        }
        stop = Clock::now();
        bareAllocations = allocations - before;
        bestBare = std::min(bestBare, seconds(start, stop));
    }
    const double perFibre = 1e9 * bestSection / (static_cast<double>(steps) * n);
    const double perMaterial = 1e9 * bestBare / (static_cast<double>(steps) * n);
    std::printf("fibres %d, trials %d\n", n, steps);
    std::printf("section: %8.2f ns per fibre per trial (trial, resultants, tangent, commit), %ld allocations\n",
                perFibre, sectionAllocations);
    std::printf("bare   : %8.2f ns per material per trial (trial, commit), %ld allocations\n", perMaterial,
                bareAllocations);
    std::printf("ratio section / bare materials: %.3f\n", perFibre / perMaterial);

    // Adding fibres one at a time.
    const int many = argc > 2 ? std::atoi(argv[2]) : 100000;
    FiberSectionGJ big(2, 0, nullptr, 1.0);
    Vector p(2);
    UniaxialFiber3d fibre(1, material, 1e-4, p);
    const auto start = Clock::now();
    for (int i = 0; i < many; ++i) big.addFiber(fibre);
    const auto stop = Clock::now();
    std::printf("adding %d fibres one at a time: %.4f s\n", many, seconds(start, stop));
    std::printf("(checksum %g)\n", checksum);
    return 0;
}
