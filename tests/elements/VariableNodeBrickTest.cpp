// The variable-node brick: its shape functions against the eight-, twenty-
// and twenty-seven-node sets, its equality with the eight- and twenty-node
// bricks when it holds their nodes, and a graded brick (a quadratic face on a
// linear body) that stays exact where nodes are present and absent: patch
// test, rigid modes, mass, the nodes it lists to the analysis, its reactions
// and its restart record.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "BrickModel.h"
#include "domain/Domain.h"
#include "domain/ElementSelfWeight.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/Node.h"
#include "domain/Serialization_Channel.h"
#include "elements/bricks/EightNodeBrick.h"
#include "elements/bricks/Hex8to27Shape.h"
#include "elements/bricks/TwentyNodeBrick.h"
#include "elements/bricks/TwentySevenNodeBrick.h"
#include "elements/bricks/VariableNodeBrick.h"
#include "materials/nd/ElasticIsotropic3DLT.h"

namespace {

using Point = std::array<double, 3>;
using Mask = Hex8to27Shape::Mask;

constexpr double kE = 3.0e7, kNu = 0.3, kRho = 2000.0;

// Positions 0 to 19 and the top face (the corners, its four edges and its
// centre, position 25): a brick that grades a quadratic top into a linear
// body.
constexpr Mask kCorners = Hex8to27Shape::cornerPositions;
constexpr Mask kSerendipity = (Mask(1) << 20) - 1;
constexpr Mask kGraded = kCorners | (0xFu << 8) | (Mask(1) << 25);

// A distorted hexahedron: an affine map plus a quadratic bulge, so that the
// quadratic positions do not sit at the mid-points and det J varies.
Point distorted(double r, double s, double t) {
    return {2.0 * r + 0.3 * s + 0.1 * t + 0.15 * r * s + 4.0, 0.2 * r + 1.5 * s - 0.2 * t + 0.1 * s * t - 1.0,
            0.1 * r - 0.15 * s + 1.2 * t + 0.12 * r * t + 0.08 * r * r};
}

// One brick of class Brick whose positions in mask hold nodes 101 + position.
template <class Brick>
struct Model {
    static constexpr int NEN = Brick::NEN;

    Model(Mask mask, Point (*map)(double, double, double) = distorted) : material(1, kE, kNu, kRho) {
        std::array<int, NEN> tags{};
        for (int a = 0; a < NEN; ++a) {
            if (!Hex8to27Shape::present(mask, a)) continue;
            tags[a] = 101 + a;
            const auto& n = Brick::NodeSet::natural[a];
            x[a] = map(n[0], n[1], n[2]);
            domain.addNode(new Node(tags[a], 3, x[a][0], x[a][1], x[a][2]));
        }
        brick = new Brick(1, tags, &material);
        EXPECT_TRUE(domain.addElement(brick));
    }
    // The element vector of the field u(x) at the nodes the brick lists.
    template <class F>
    Vector nodal(F u) const {
        const ID& nodes = brick->getExternalNodes();
        Vector v(3 * nodes.size());
        for (int j = 0; j < nodes.size(); ++j) {
            const Point value = u(x[nodes(j) - 101]);
            for (int k = 0; k < 3; ++k) v(3 * j + k) = value[k];
        }
        return v;
    }
    template <class F>
    void impose(F u) {
        for (int j = 0; j < brick->getExternalNodes().size(); ++j) {
            const int tag = brick->getExternalNodes()(j);
            const Point value = u(x[tag - 101]);
            Vector d(3);
            for (int k = 0; k < 3; ++k) d(k) = value[k];
            domain.getNode(tag)->setTrialDisp(d);
        }
    }

    Domain domain;
    ElasticIsotropic3DLT material;
    std::array<Point, 27> x{};
    Brick* brick = nullptr;
};

double maxDifference(const Matrix& A, const Matrix& B) {
    double m = 0.0;
    for (int i = 0; i < A.rowCount(); ++i)
        for (int j = 0; j < A.columnCount(); ++j) m = std::max(m, std::fabs(A(i, j) - B(i, j)));
    return m;
}

Point linearField(const Point& x) { return linear_patch::displacement(x[0], x[1], x[2]); }

}  // namespace

// At every point, for masks that hold the corners: each present position's
// function is 1 at its own position and 0 at the other present ones, the
// functions add up to 1 and their derivatives to 0, absent positions give 0;
// with every position present they are the Lagrange functions, with the
// corners and edges the twenty-node functions, with the corners alone the
// eight-node functions.
TEST(VariableNodeShape, FunctionsInterpolateAndReduceToTheFixedNodeSets) {
    const Point points[] = {{0.3, -0.7, 0.55}, {-1.0, 0.2, 1.0}, {0.0, 0.0, 0.0}, {0.9, 0.9, -0.4}};
    const Mask masks[] = {kCorners, kSerendipity, kGraded, Hex8to27Shape::allPositions,
                          kCorners | (Mask(1) << 20), kCorners | (Mask(1) << 17) | (Mask(1) << 22)};
    for (Mask mask : masks) {
        for (const Point& p : points) {
            double N[27], dN[27][3];
            Hex8to27Shape::values(p[0], p[1], p[2], mask, N);
            Hex8to27Shape::derivatives(p[0], p[1], p[2], mask, dN);
            double sum = 0.0, dsum[3] = {0, 0, 0};
            for (int k = 0; k < 27; ++k) {
                if (!Hex8to27Shape::present(mask, k)) {
                    EXPECT_EQ(N[k], 0.0);
                    continue;
                }
                sum += N[k];
                for (int q = 0; q < 3; ++q) dsum[q] += dN[k][q];
            }
            EXPECT_NEAR(sum, 1.0, 1e-14);
            for (double d : dsum) EXPECT_NEAR(d, 0.0, 1e-14);
            // Derivatives against central differences of the values.
            const double h = 1e-6;
            for (int q = 0; q < 3; ++q) {
                Point a = p, b = p;
                a[q] += h;
                b[q] -= h;
                double Na[27], Nb[27];
                Hex8to27Shape::values(a[0], a[1], a[2], mask, Na);
                Hex8to27Shape::values(b[0], b[1], b[2], mask, Nb);
                for (int k = 0; k < 27; ++k) EXPECT_NEAR(dN[k][q], (Na[k] - Nb[k]) / (2 * h), 1e-8);
            }
            double fixed[27];
            if (mask == Hex8to27Shape::allPositions) {
                Hex27Shape::values(p[0], p[1], p[2], fixed);
                for (int k = 0; k < 27; ++k) EXPECT_NEAR(N[k], fixed[k], 1e-15);
            } else if (mask == kSerendipity) {
                Hex20Shape::values(p[0], p[1], p[2], fixed);
                for (int k = 0; k < 20; ++k) EXPECT_NEAR(N[k], fixed[k], 1e-15);
            } else if (mask == kCorners) {
                Hex8Shape::values(p[0], p[1], p[2], fixed);
                for (int k = 0; k < 8; ++k) EXPECT_NEAR(N[k], fixed[k], 1e-15);
            }
        }
        for (int j = 0; j < 27; ++j) {
            if (!Hex8to27Shape::present(mask, j)) continue;
            const auto& n = Hex8to27Shape::natural[j];
            double N[27];
            Hex8to27Shape::values(n[0], n[1], n[2], mask, N);
            for (int k = 0; k < 27; ++k)
                if (Hex8to27Shape::present(mask, k)) {
                    EXPECT_NEAR(N[k], k == j ? 1.0 : 0.0, 1e-15) << j << " " << k;
                }
        }
    }
}

// With the eight corners the variable-node brick is the eight-node brick of
// the same rule, with the twenty serendipity nodes the twenty-node brick:
// the same stiffness, mass and self-weight forces to round-off.
template <class Variable, class Fixed>
void expectSameBrick(Mask mask) {
    Model<Variable> variable(mask);
    Model<Fixed> fixed(mask);
    ASSERT_EQ(variable.brick->getNumDOF(), Fixed::NDOF);
    const Matrix& Kv = variable.brick->getTangentStiff();
    const Matrix& Kf = fixed.brick->getTangentStiff();
    EXPECT_LT(maxDifference(Kv, Kf), 1e-12 * maxAbs(Kf));
    EXPECT_LT(maxDifference(variable.brick->getMass(), fixed.brick->getMass()), 1e-13 * maxAbs(fixed.brick->getMass()));
    ID elements(1);
    elements(0) = 1;
    Vector g(3);
    g(0) = 1.0;
    g(2) = -9.81;
    ElementSelfWeight weight(1, elements, g);
    variable.brick->addLoad(&weight, 1.0);
    fixed.brick->addLoad(&weight, 1.0);
    const Vector& Pv = variable.brick->getResistingForce();
    const Vector& Pf = fixed.brick->getResistingForce();
    for (int i = 0; i < Fixed::NDOF; ++i) EXPECT_NEAR(Pv(i), Pf(i), 1e-12 * Pf.Norm());
}

TEST(VariableNodeBrick, WithTheCornersIsTheEightNodeBrickAndWithTwentyNodesTheTwentyNodeBrick) {
    expectSameBrick<VariableNodeBrickOrderTwo, EightNodeBrickOrderTwo>(kCorners);
    expectSameBrick<VariableNodeBrickOrderThree, EightNodeBrickOrderThree>(kCorners);
    expectSameBrick<VariableNodeBrickLT, TwentyNodeBrick>(kSerendipity);
    expectSameBrick<VariableNodeBrickOrderTwo, TwentyNodeBrickOrderTwo>(kSerendipity);
    expectSameBrick<VariableNodeBrickOrderFour, TwentyNodeBrickOrderFour>(kSerendipity);
    expectSameBrick<VariableNodeBrickOrderThree, TwentySevenNodeBrickOrderThree>(Hex8to27Shape::allPositions);
}

// The graded brick lists its 13 nodes in position order, for the DOF blocks
// and the node pointers alike; a linear field gives its constant stress at
// every point; rigid motions produce no force; the mass adds up to rho V.
TEST(VariableNodeBrick, GradedBrickIsExactWhereNodesArePresentAndAbsent) {
    Model<VariableNodeBrickLT> m(kGraded);
    VariableNodeBrickLT& brick = *m.brick;
    const int positions[13] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 25};
    ASSERT_EQ(brick.getNumExternalNodes(), 13);
    ASSERT_EQ(brick.getNumDOF(), 39);
    Node** nodes = brick.getNodePtrs();
    for (int j = 0; j < 13; ++j) {
        EXPECT_EQ(brick.getExternalNodes()(j), 101 + positions[j]);
        EXPECT_EQ(nodes[j], m.domain.getNode(101 + positions[j]));
    }
    EXPECT_EQ(brick.getConnectedPositions().size(), 27);
    EXPECT_EQ(brick.getConnectedPositions()(20), 0);

    m.impose(linearField);
    ASSERT_EQ(brick.update(), 0);
    std::unique_ptr<Vector> stress(brick.getStress());
    for (int g = 0; g < VariableNodeBrickLT::NGP; ++g)
        for (int c = 0; c < 6; ++c) {
            const int i[6] = {0, 1, 2, 0, 0, 1}, j[6] = {0, 1, 2, 1, 2, 2};
            EXPECT_NEAR((*stress)(6 * g + c), linear_patch::stress(i[c], j[c], kE, kNu), 1e-8 * kE * 1e-3);
        }

    const Matrix& K = brick.getTangentStiff();
    ASSERT_EQ(K.rowCount(), 39);
    const double scale = maxAbs(K);
    for (int mode = 0; mode < 6; ++mode) {
        const Vector u = m.nodal([&](const Point& x) {
            Point v{};
            if (mode < 3) {
                v[mode] = 1.0;
            } else {
                const int q = mode - 3;
                v[(q + 1) % 3] = -x[(q + 2) % 3];
                v[(q + 2) % 3] = x[(q + 1) % 3];
            }
            return v;
        });
        EXPECT_LT((K * u).Norm(), 1e-9 * scale * u.Norm()) << "mode " << mode;
    }
    // On an affine map the brick's volume is the map's, whatever positions
    // hold nodes: each direction's mass entries add up to rho V.
    Model<VariableNodeBrickLT> box(kGraded, [](double r, double s, double t) {
        return Point{2.0 * r + 0.3 * s + 0.2 * t + 4.0, 0.1 * r + 1.5 * s - 0.3 * t, 0.2 * r + 0.25 * s + 1.2 * t};
    });
    const double det = 2.0 * (1.5 * 1.2 + 0.3 * 0.25) - 0.3 * (0.1 * 1.2 + 0.3 * 0.2) + 0.2 * (0.1 * 0.25 - 1.5 * 0.2);
    const Matrix& M = box.brick->getMass();
    ASSERT_EQ(M.rowCount(), 39);
    for (int d = 0; d < 3; ++d) {
        double total = 0.0;
        for (int a = 0; a < 13; ++a)
            for (int b = 0; b < 13; ++b) total += M(3 * a + d, 3 * b + d);
        EXPECT_NEAR(total, kRho * 8.0 * det, 1e-11 * kRho * 8.0 * det);
    }
}

// The forces of a graded brick reach the reactions of its own nodes: each
// node's reaction is its block of the resisting force.
TEST(VariableNodeBrick, ResistingForceReachesTheReactionsOfItsNodes) {
    Model<VariableNodeBrickOrderTwo> m(kGraded);
    m.impose(linearField);
    ASSERT_EQ(m.brick->update(), 0);
    const Vector P = m.brick->getResistingForce();
    for (int j = 0; j < 13; ++j) m.brick->getNodePtrs()[j]->resetReactionForce(0);
    ASSERT_EQ(m.brick->addResistingForceToNodalReaction(0), 0);
    for (int j = 0; j < 13; ++j) {
        const Vector& reaction = m.domain.getNode(m.brick->getExternalNodes()(j))->getReaction();
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(reaction(k), P(3 * j + k), 1e-9 * P.Norm()) << j;
    }
}

// A graded brick's restart record gives its matrix sizes: read back, the
// element has its 13 nodes, its 39 x 39 stiffness and mass and its loads.
TEST(VariableNodeBrick, RestartRecordOfAGradedBrickKeepsItsSizes) {
    const std::string file =
        (std::filesystem::temp_directory_path() / ("vesk_variable_brick_" + std::to_string(::getpid()))).string();
    Matrix K, M;
    Vector P;
    {
        Model<VariableNodeBrickOrderThree> source(kGraded);
        source.brick->setElasticMaterialStatus(0);
        K = source.brick->getTangentStiff();
        M = source.brick->getMass();
        ID elements(1);
        elements(0) = 1;
        Vector g(3);
        g(2) = -9.81;
        ElementSelfWeight weight(1, elements, g);
        ASSERT_EQ(source.brick->addLoad(&weight, 1.0), 0);
        P = source.brick->getResistingForce();
        Serialization_output_Channel out(file);
        ASSERT_EQ(source.brick->sendSelf(2, out), 0);
        out.close();
    }
    FEM_ObjectBroker broker;
    std::unique_ptr<Element> back(broker.getNewElement(VariableNodeBrickOrderThree::classTag));
    ASSERT_NE(back, nullptr);
    Serialization_input_Channel in(file);
    ASSERT_EQ(back->receiveSelf(2, in, broker), 0);
    in.close();
    std::filesystem::remove(file);
    EXPECT_EQ(back->getNumExternalNodes(), 13);
    EXPECT_EQ(back->getNumDOF(), 39);
    EXPECT_TRUE(back->getTangentStiff() == K);
    EXPECT_TRUE(back->getMass() == M);
    Domain domain;
    for (int a = 0; a < 27; ++a) {
        if (!Hex8to27Shape::present(kGraded, a)) continue;
        const auto& n = Hex8to27Shape::natural[a];
        const Point x = distorted(n[0], n[1], n[2]);
        domain.addNode(new Node(101 + a, 3, x[0], x[1], x[2]));
    }
    Element* added = back.release();
    ASSERT_TRUE(domain.addElement(added));
    const Vector& restored = added->getResistingForce();
    ASSERT_EQ(restored.size(), 39);
    for (int i = 0; i < 39; ++i) EXPECT_NEAR(restored(i), P(i), 1e-12 * P.Norm());
}
