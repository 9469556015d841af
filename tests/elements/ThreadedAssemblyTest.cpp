// A block of 4 x 4 x 4 elastic eight-node bricks formed on two threads at
// once, each thread with its own ElementWork and every other element: the
// tangents and resisting forces, assembled in element order, must equal
// those of one thread forming every element, entry for entry. Neighbouring
// bricks (same class, same material class) are formed at the same moment,
// so storage shared by the class or by the material class shows as a
// difference here, and as a report when the test runs under ThreadSanitizer
// (tests/threads builds it so).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <latch>
#include <thread>
#include <vector>

#include "domain/Domain.h"
#include "domain/ElementWork.h"
#include "domain/Node.h"
#include "elements/bricks/EightNodeBrick.h"
#include "materials/nd/ElasticIsotropic3DLT.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"

namespace {

constexpr int cells = 4;                // bricks along each axis
constexpr int side = cells + 1;         // nodes along each axis
constexpr int nodeCount = side * side * side;
constexpr int equations = 3 * nodeCount;
constexpr double E = 2.0e7, nu = 0.3, rho = 1800.0;

int nodeTag(int i, int j, int k) { return 1 + i + side * (j + side * k); }

// A unit-spaced grid, every node moved by a smooth field of a tenth of the
// spacing, so that no two bricks have the same shape.
std::array<double, 3> position(int i, int j, int k) {
    return {i + 0.1 * std::sin(1.3 * j + 0.7 * k), j + 0.1 * std::cos(0.9 * i - 0.4 * k),
            k + 0.1 * std::sin(0.5 * i + 1.1 * j)};
}

// A trial displacement that strains every brick differently.
std::array<double, 3> displacement(const Vector& x) {
    return {1e-3 * x(0) * x(1), -2e-3 * x(2) + 5e-4 * x(0) * x(0), 7e-4 * x(1) * x(2) - 1e-4 * x(0)};
}

struct Block {
    Block() : material(1, E, nu, rho) {
        for (int k = 0; k < side; ++k)
            for (int j = 0; j < side; ++j)
                for (int i = 0; i < side; ++i) {
                    const std::array<double, 3> x = position(i, j, k);
                    Node* node = new Node(nodeTag(i, j, k), 3, x[0], x[1], x[2]);
                    domain.addNode(node);
                    Vector u(3);
                    const std::array<double, 3> d = displacement(node->getCrds());
                    for (int c = 0; c < 3; ++c) u(c) = d[c];
                    node->setTrialDisp(u);
                }
        int tag = 1;
        for (int k = 0; k < cells; ++k)
            for (int j = 0; j < cells; ++j)
                for (int i = 0; i < cells; ++i) {
                    // Node a of a brick sits at the cell's corner given by its
                    // natural coordinates.
                    std::array<int, 8> tags{};
                    for (int a = 0; a < 8; ++a) {
                        const double* r = Hex8Shape::natural[a];
                        tags[a] = nodeTag(i + (r[0] > 0), j + (r[1] > 0), k + (r[2] > 0));
                    }
                    auto* brick = new EightNodeBrick(tag++, tags, &material);
                    domain.addElement(brick);
                    bricks.push_back(brick);
                }
    }

    Domain domain;
    ElasticIsotropic3DLT material;
    std::vector<Element*> bricks;
};

// What each brick forms, in storage the test owns.
struct Formed {
    Formed() : K(24, 24), F(24) {}
    Matrix K;
    Vector F;
};

// Brings brick e to the nodes' trial state and forms its tangent and force.
void updateAndForm(Element& e, Formed& out, ElementWork& work) {
    EXPECT_EQ(e.update(), 0);
    EXPECT_EQ(e.formTangent(out.K, work), 0);
    EXPECT_EQ(e.formResistingForce(out.F, work), 0);
}

// The bricks' matrices and forces added into the block's equations (node n,
// direction c at 3 (n - 1) + c), brick by brick in order.
struct Assembled {
    std::vector<double> K = std::vector<double>(static_cast<std::size_t>(equations) * equations, 0.0);
    std::vector<double> F = std::vector<double>(equations, 0.0);
};

Assembled assemble(const std::vector<Element*>& bricks, const std::vector<Formed>& formed) {
    Assembled sum;
    for (std::size_t e = 0; e < bricks.size(); ++e) {
        const ID& nodes = bricks[e]->getExternalNodes();
        int eq[24];
        for (int a = 0; a < 8; ++a)
            for (int c = 0; c < 3; ++c) eq[3 * a + c] = 3 * (nodes(a) - 1) + c;
        for (int p = 0; p < 24; ++p) {
            sum.F[eq[p]] += formed[e].F(p);
            for (int q = 0; q < 24; ++q)
                sum.K[static_cast<std::size_t>(eq[p]) * equations + eq[q]] += formed[e].K(p, q);
        }
    }
    return sum;
}

TEST(ThreadedAssembly, TwoThreadsFormWhatOneThreadForms) {
    Block block;
    const std::size_t n = block.bricks.size();
    ASSERT_EQ(n, static_cast<std::size_t>(cells * cells * cells));

    std::vector<Formed> alone(n);
    {
        ElementWork work;
        for (std::size_t e = 0; e < n; ++e) updateAndForm(*block.bricks[e], alone[e], work);
    }
    const Assembled one = assemble(block.bricks, alone);

    // Independent checks of the one-thread assembly: for a linear elastic
    // block the resisting force is K u, and a rigid translation strains
    // nothing.
    std::vector<double> u(equations);
    for (int t = 1; t <= nodeCount; ++t) {
        const Vector& d = block.domain.getNode(t)->getTrialDisp();
        for (int c = 0; c < 3; ++c) u[3 * (t - 1) + c] = d(c);
    }
    double largestK = 0.0, largestF = 0.0;
    for (double v : one.K) largestK = std::fmax(largestK, std::fabs(v));
    for (double v : one.F) largestF = std::fmax(largestF, std::fabs(v));
    ASSERT_GT(largestF, 0.0);
    for (int p = 0; p < equations; ++p) {
        double Ku = 0.0, Kx = 0.0;
        for (int q = 0; q < equations; ++q) {
            const double k = one.K[static_cast<std::size_t>(p) * equations + q];
            Ku += k * u[q];
            if (q % 3 == 0) Kx += k;
        }
        ASSERT_NEAR(Ku, one.F[p], 1e-9 * largestF) << "equation " << p;
        ASSERT_NEAR(Kx, 0.0, 1e-12 * largestK) << "equation " << p;
    }

    // Two threads, each its own work, taking every other brick, so that
    // neighbours are formed at the same time; several rounds.
    for (int round = 0; round < 3; ++round) {
        std::vector<Formed> split(n);
        std::latch start(2);
        auto formShare = [&](std::size_t first) {
            ElementWork work;
            start.arrive_and_wait();
            for (std::size_t e = first; e < n; e += 2) updateAndForm(*block.bricks[e], split[e], work);
        };
        std::thread a(formShare, 0), b(formShare, 1);
        a.join();
        b.join();
        const Assembled two = assemble(block.bricks, split);
        EXPECT_TRUE(two.K == one.K) << "round " << round << ": tangent";
        EXPECT_TRUE(two.F == one.F) << "round " << round << ": resisting force";
    }
}

}  // namespace
