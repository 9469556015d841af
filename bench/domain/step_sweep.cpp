// The Domain's per-step sweep on a chain of springs: apply the loads of a
// time, update, commit and form the support reactions. Every part of it must
// grow linearly with the model, so the time per node should not change with
// the model's size. Prints the time per node and step of a model four times
// larger over that of the smaller one (best of several rounds); it should stay
// near 1.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "TestSpring.h"
#include "domain/Domain.h"
#include "domain/LoadPattern.h"
#include "domain/NodalLoad.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"
#include "domain/patterns/ConstantSeries.h"

namespace {

// Nodes 1..n along x, springs between neighbours, every tenth node fixed in
// all DOFs and a nodal load on every node.
std::unique_ptr<Domain> chain(int n) {
    auto domain = std::make_unique<Domain>();
    for (int i = 1; i <= n; ++i) domain->addNode(new Node(i, 3, i, 0.0, 0.0));
    for (int i = 1; i < n; ++i) domain->addElement(new TestSpring(i, i, i + 1, 100.0, 1.0));
    auto* pattern = new LoadPattern(1);
    pattern->setTimeSeries(new LinearSeries(1.0));
    domain->addLoadPattern(pattern);
    Vector load(3);
    load(1) = 1.0;
    for (int i = 1; i <= n; ++i) {
        domain->addNodalLoad(new NodalLoad(i, i, load, false), 1);
        if (i % 10 == 1)
            for (int dof = 0; dof < 3; ++dof) domain->addSP_Constraint(new SP_Constraint(0, i, dof, 0.0, true));
    }
    domain->formElementsSharedPerNode();
    return domain;
}

double secondsPerNodeStep(int n, int steps) {
    std::unique_ptr<Domain> domain = chain(n);
    double best = 1e30;
    for (int round = 0; round < 5; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (int step = 1; step <= steps; ++step) {
            domain->applyLoad(step * 0.01);
            domain->update();
            domain->commit();
            domain->calculateNodalReactions(0);
        }
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        best = std::min(best, elapsed.count());
    }
    return best / (static_cast<double>(n) * steps);
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int steps = 20;
    const double small = secondsPerNodeStep(n, steps);
    const double large = secondsPerNodeStep(4 * n, steps);
    std::cout << "per node and step: " << small * 1e9 << " ns (" << n << " nodes), " << large * 1e9
              << " ns (" << 4 * n << " nodes)\n";
    std::cout << "ratio large/small: " << large / small << "\n";
    return 0;
}
