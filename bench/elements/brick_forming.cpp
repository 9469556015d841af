// The cost of forming a brick's tangent stiffness, for every displacement
// brick class of eight, twenty and twenty-seven nodes and of the
// variable-node classes (all 27 positions present): a distorted brick on a linear
// elastic material (its stored stiffness switched off, so every call forms
// the matrix from the Gauss points) forms its tangent many times. Per class it
// prints the time per element and per Gauss point, the multiply-adds of the
// textbook product B^T D B at one Gauss point (D B: 6 x 6 x 3n, B^T (D B):
// 3n x 3n x 6, n nodes) and the rate at which the element gets through that
// count (multiply-adds per nanosecond). It also times the resisting force
// (internal forces of the Gauss points' stresses) per element. The u-p bricks
// of every node set follow (the variable-node ones with all 27 positions
// present): the same displacement block in a matrix of four DOFs a node,
// beside their fluid blocks (formed once and added), and a resisting force
// that adds the fluid stiffness times the nodes' pressures. Then the u-p-U
// bricks of every node set: the same in a matrix of seven DOFs a node (the
// twenty-seven-node ones, which no file but their own names, made as their
// statements make them, by name).
//
//   bench_elements_brick_forming [repetitions = 2000]

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>

#include "domain/Domain.h"
#include "domain/Node.h"
#include "elements/bricks/BrickMaker.h"
#include "elements/bricks/EightNodeBrick.h"
#include "elements/bricks/EightNodeBrickUp.h"
#include "elements/bricks/EightNodeBrickUpU.h"
#include "elements/bricks/TwentyNodeBrick.h"
#include "elements/bricks/TwentyNodeBrickUp.h"
#include "elements/bricks/TwentyNodeBrickUpU.h"
#include "elements/bricks/TwentySevenNodeBrick.h"
#include "elements/bricks/TwentySevenNodeBrickUp.h"
#include "elements/bricks/VariableNodeBrick.h"
#include "elements/bricks/VariableNodeBrickUp.h"
#include "elements/bricks/VariableNodeBrickUpU.h"
#include "materials/nd/ElasticIsotropic3DLT.h"

namespace {

using Clock = std::chrono::steady_clock;

// A sheared frustum: no two faces parallel but top and bottom.
std::array<double, 3> place(const double* n) {
    const double half = 1.5 - 0.5 * n[2];
    return {n[0] * half + 0.3 * n[2], n[1] * half - 0.2 * n[2], n[2]};
}

PorousMediumConstants benchSoil() {
    PorousMediumConstants soil;
    soil.porosity = 0.4;
    soil.rho_s = 2650.0;
    soil.rho_f = 1000.0;
    soil.k[0] = soil.k[1] = soil.k[2] = 1e-8;
    soil.K_s = 3.6e10;
    soil.K_f = 2.2e9;
    return soil;
}

// A domain with the nodes of a node set (tags 1 to nen, ndf DOFs each) at
// their places.
template <class NodeSet>
void addNodes(Domain& domain, int ndf) {
    for (int a = 0; a < NodeSet::nodes; ++a) {
        const auto x = place(NodeSet::natural[a]);
        domain.addNode(new Node(1 + a, ndf, x[0], x[1], x[2]));
    }
}

// The brick of a domain with its nodes displaced, timed: its tangent and its
// resisting force, each formed many times.
void timeBrick(Domain& domain, Element& brick, const char* name, int nen, int ndf, int ngp, int repetitions,
               double& checksum) {
    for (int a = 0; a < nen; ++a) {
        Vector d(ndf);
        d(0) = 1e-4 * a;
        d(2) = -2e-4 * (a % 3);
        domain.getNode(1 + a)->setTrialDisp(d);
    }
    brick.update();
    auto best = [&](auto&& work) {
        double seconds = 1e300;
        for (int round = 0; round < 3; ++round) {
            const Clock::time_point start = Clock::now();
            for (int r = 0; r < repetitions; ++r) checksum += work();
            seconds = std::min(seconds, std::chrono::duration<double>(Clock::now() - start).count());
        }
        return seconds / repetitions;
    };
    const double tangent = best([&] { return brick.getTangentStiff()(0, 0); });
    const double force = best([&] { return brick.getResistingForce()(1); });
    const double dofs = 3.0 * nen;
    const double product = 36.0 * dofs + 6.0 * dofs * dofs;  // multiply-adds of B^T D B at one point
    std::printf("%-26s %3d %4d %10.2f %10.1f %11.0f %9.2f %10.2f\n", name, nen, ngp, 1e6 * tangent,
                1e9 * tangent / ngp, product, product * ngp / (1e9 * tangent), 1e6 * force);
}

template <class Brick>
void measure(int repetitions, double& checksum) {
    Domain domain;
    ElasticIsotropic3DLT material(1, 1.0e8, 0.3, 2000.0);
    addNodes<typename Brick::NodeSet>(domain, Brick::NDF);
    std::array<int, Brick::NEN> tags{};
    for (int a = 0; a < Brick::NEN; ++a) tags[a] = 1 + a;
    Brick* brick = nullptr;
    if constexpr (std::is_same_v<typename Brick::Parameters, PorousMediumConstants>)
        brick = new Brick(1, tags, &material, benchSoil());
    else
        brick = new Brick(1, tags, &material);
    domain.addElement(brick);
    timeBrick(domain, *brick, Brick::ClassTraits::name, Brick::NEN, Brick::NDF, Brick::NGP, repetitions, checksum);
}

// A porous brick class of the node set that no file but its own names, made
// by the maker its statement finds; its stored stiffness switched off as the
// others'.
template <class NodeSet>
void measureNamed(const char* name, int ndf, int order, int repetitions, double& checksum) {
    Domain domain;
    domain.addNDMaterialLT(*new ElasticIsotropic3DLT(1, 1.0e8, 0.3, 2000.0));
    addNodes<NodeSet>(domain, ndf);
    std::array<int, NodeSet::nodes> tags{};
    for (int a = 0; a < NodeSet::nodes; ++a) tags[a] = 1 + a;
    const PorousMediumConstants c = benchSoil();
    const double numbers[] = {c.porosity, c.alpha, c.rho_s, c.rho_f, c.k[0], c.k[1], c.k[2], c.K_s, c.K_f};
    const brick_maker::Entry* entry = brick_maker::find(name);
    if (entry == nullptr || entry->make(domain, {name, 1, false, 0, tags.data(), 1, numbers}) != 0) {
        std::printf("%-26s not made\n", name);
        return;
    }
    Element& brick = *domain.getElement(1);
    brick.setElasticMaterialStatus(-1);
    timeBrick(domain, brick, name, NodeSet::nodes, ndf, order * order * order, repetitions, checksum);
}

template <class NodeSet>
void measureNamedOrders(const char* stem, const char* suffix, int ndf, int repetitions, double& checksum) {
    static const char* const words[] = {"One", "Two", "Three", "Four", "Five", "Six"};
    for (int order = 1; order <= 6; ++order) {
        const std::string name = std::string(stem) + words[order - 1] + suffix;
        measureNamed<NodeSet>(name.c_str(), ndf, order, repetitions, checksum);
    }
}

template <class... Bricks>
void measureAll(int repetitions, double& checksum) {
    (measure<Bricks>(repetitions, checksum), ...);
}

}  // namespace

int main(int argc, char** argv) {
    const int repetitions = argc > 1 ? std::atoi(argv[1]) : 2000;
    if (repetitions < 1) {
        std::fprintf(stderr, "usage: %s [repetitions >= 1]\n", argv[0]);
        return 1;
    }
    std::printf("%-26s %3s %4s %10s %10s %11s %9s %10s\n", "class", "NEN", "NGP", "K us/el", "K ns/point",
                "BtDB madds", "madds/ns", "P us/el");
    double checksum = 0.0;
    measureAll<EightNodeBrickOrderOne, EightNodeBrickOrderTwo, EightNodeBrickOrderThree, EightNodeBrickOrderFour,
               EightNodeBrickOrderFive, EightNodeBrickOrderSix, TwentyNodeBrickOrderOne, TwentyNodeBrickOrderTwo,
               TwentyNodeBrickOrderThree, TwentyNodeBrickOrderFour, TwentyNodeBrickOrderFive,
               TwentyNodeBrickOrderSix, TwentySevenNodeBrickOrderOne, TwentySevenNodeBrickOrderTwo,
               TwentySevenNodeBrickOrderThree, TwentySevenNodeBrickOrderFour, TwentySevenNodeBrickOrderFive,
               TwentySevenNodeBrickOrderSix, VariableNodeBrickOrderThree, EightNodeBrickOrderOne_up,
               EightNodeBrickOrderTwo_up, EightNodeBrickOrderThree_up, EightNodeBrickOrderFour_up,
               EightNodeBrickOrderFive_up, EightNodeBrickOrderSix_up, EightNodeBrickOrderOne_upU,
               EightNodeBrickOrderTwo_upU, EightNodeBrickOrderThree_upU, EightNodeBrickOrderFour_upU,
               EightNodeBrickOrderFive_upU, EightNodeBrickOrderSix_upU>(repetitions, checksum);
    measureAll<TwentyNodeBrickOrderOne_up, TwentyNodeBrickOrderTwo_up, TwentyNodeBrickOrderThree_up,
               TwentyNodeBrickOrderFour_up, TwentyNodeBrickOrderFive_up, TwentyNodeBrickOrderSix_up,
               TwentySevenNodeBrickOrderOne_up, TwentySevenNodeBrickOrderTwo_up, TwentySevenNodeBrickOrderThree_up,
               TwentySevenNodeBrickOrderFour_up, TwentySevenNodeBrickOrderFive_up, TwentySevenNodeBrickOrderSix_up,
               VariableNodeBrickOrderThree_up>(repetitions, checksum);
    measureAll<TwentyNodeBrickOrderOne_upU, TwentyNodeBrickOrderTwo_upU, TwentyNodeBrickOrderThree_upU,
               TwentyNodeBrickOrderFour_upU, TwentyNodeBrickOrderFive_upU, TwentyNodeBrickOrderSix_upU>(repetitions,
                                                                                                       checksum);
    measureNamedOrders<Hex27Shape>("TwentySevenNodeBrickOrder", "_upU", 7, repetitions, checksum);
    measureAll<VariableNodeBrickOrderThree_upU>(repetitions, checksum);
    std::printf("(checksum %.6e)\n", checksum);
    return 0;
}
