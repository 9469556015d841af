// A transient run of bricks on a linear elastic material takes their
// resisting forces from the assembled stiffness and defers their stress
// updates: the same motion and Gauss-point stresses, to round-off, as bricks
// that form their own forces at every residual, in a model that mixes
// bricks that opt in and bricks that do not, supports that move, a nodal
// load and the bricks' self weight, with Rayleigh damping.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "BrickModel.h"
#include "TransientRig.h"
#include "domain/patterns/ConstantSeries.h"

namespace {

constexpr int kBricks = 4;  // along x, unit cubes

int nodeTag(int i, int j, int k) { return 1 + i + (kBricks + 1) * (j + 2 * k); }

struct Block {
    // optIn(b) for brick b (1 to kBricks): marked as a linear elastic brick,
    // as the command marks one made with a linear elastic material.
    template <class OptIn>
    explicit Block(OptIn optIn) : material(1, 1000.0, 0.25, 2.0) {
        for (int k = 0; k <= 1; ++k)
            for (int j = 0; j <= 1; ++j)
                for (int i = 0; i <= kBricks; ++i) domain.addNode(new Node(nodeTag(i, j, k), 3, i, j, k));
        auto* pattern = new LoadPattern(1);
        pattern->setTimeSeries(new LinearSeries(1.0));
        domain.addLoadPattern(pattern);
        ID all(kBricks);
        for (int b = 1; b <= kBricks; ++b) {
            std::array<int, 8> tags{};
            for (int a = 0; a < 8; ++a) {
                const auto& n = Hex8Shape::natural[a];
                tags[a] = nodeTag(b - 1 + (n[0] > 0 ? 1 : 0), n[1] > 0 ? 1 : 0, n[2] > 0 ? 1 : 0);
            }
            auto* brick = new EightNodeBrick(b, tags, &material);
            domain.addElement(brick);
            if (optIn(b)) brick->setElasticMaterialStatus(0);
            brick->setDampingFactors(0.5, 2e-4, 0.0, 0.0, "Initial_Stiffness", "Rayleigh");
            bricks.push_back(brick);
            all(b - 1) = b;
        }
        // The base at x = 0 held sideways and moving along z with time.
        for (int k = 0; k <= 1; ++k)
            for (int j = 0; j <= 1; ++j) {
                const int n = nodeTag(0, j, k);
                domain.addSP_Constraint(new SP_Constraint(0, n, 0, 0.0, true));
                domain.addSP_Constraint(new SP_Constraint(0, n, 1, 0.0, true));
                domain.addSP_Constraint(new SP_Constraint(0, n, 2, 0.02, false), 1);
            }
        Vector g(3);
        g(2) = -9.81;
        domain.addElementalLoad(new ElementSelfWeight(1, all, g), 1);
        Vector p(3);
        p(1) = 40.0;
        p(2) = -25.0;
        domain.addNodalLoad(new NodalLoad(1, nodeTag(kBricks, 1, 1), p, false), 1);
    }

    // Displacement, velocity and acceleration of every node, then the
    // stresses of every Gauss point.
    std::vector<double> state() {
        std::vector<double> s;
        for (int k = 0; k <= 1; ++k)
            for (int j = 0; j <= 1; ++j)
                for (int i = 0; i <= kBricks; ++i) {
                    Node* node = domain.getNode(nodeTag(i, j, k));
                    for (const Vector* v : {&node->getDisp(), &node->getVel(), &node->getAccel()})
                        for (int d = 0; d < 3; ++d) s.push_back((*v)(d));
                }
        for (EightNodeBrick* brick : bricks) {
            std::unique_ptr<Vector> stress(brick->getStress());
            for (int c = 0; c < stress->size(); ++c) s.push_back((*stress)(c));
        }
        return s;
    }

    Domain domain;
    ElasticIsotropic3DLT material;
    std::vector<EightNodeBrick*> bricks;
};

std::vector<double> run(Block& block) {
    TransientRig<> rig(block.domain, new Linear(), new Newmark(0.5, 0.25), nullptr, true);
    ConsoleCapture q;
    EXPECT_EQ(rig.analysis.analyze(30, 0.01), 0) << q.err;
    q.finish();
    return block.state();
}

}  // namespace

TEST(BrickTransientProducts, MixedBlockOnMovingSupportsMovesAsBricksFormingTheirOwnForces) {
    Block own([](int) { return false; });
    // The first brick meets the supports; the third does not opt in.
    Block products([](int b) { return b != 3; });
    const std::vector<double> reference = run(own), result = run(products);
    ASSERT_EQ(reference.size(), result.size());
    // Displacements, velocities and accelerations; then stresses.
    const std::size_t motion = 3 * 3 * 2 * 2 * (kBricks + 1);
    double largestMotion = 0.0, largestStress = 0.0;
    for (std::size_t i = 0; i < reference.size(); ++i)
        (i < motion ? largestMotion : largestStress) =
            std::max(i < motion ? largestMotion : largestStress, std::fabs(reference[i]));
    ASSERT_GT(largestMotion, 0.0);
    ASSERT_GT(largestStress, 0.0);
    for (std::size_t i = 0; i < reference.size(); ++i)
        EXPECT_NEAR(result[i], reference[i], 1e-10 * (i < motion ? largestMotion : largestStress)) << i;
}
