// What is particular to the twenty-node bricks: the serendipity shape
// functions of their node set, and the face shares of their eight-node faces,
// whose corners a uniform pressure loads against its direction.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "domain/Domain.h"
#include "domain/Node.h"
#include "elements/bricks/EightNodeBrick.h"
#include "elements/bricks/TwentyNodeBrick.h"
#include "materials/nd/ElasticIsotropic3DLT.h"

namespace {

// The textbook forms of the twenty-node serendipity functions: at a corner
// (1 + r_a r)(1 + s_a s)(1 + t_a t)(r_a r + s_a s + t_a t - 2) / 8, at a
// mid-side with r_a = 0, (1 - r^2)(1 + s_a s)(1 + t_a t) / 4 (and alike).
double textbook(int a, double r, double s, double t) {
    const double* n = Hex20Shape::natural[a];
    const double x[3] = {r, s, t};
    if (a < 8) return (1 + n[0] * r) * (1 + n[1] * s) * (1 + n[2] * t) * (n[0] * r + n[1] * s + n[2] * t - 2) / 8;
    double v = 0.25;
    for (int q = 0; q < 3; ++q) v *= n[q] == 0 ? 1 - x[q] * x[q] : 1 + n[q] * x[q];
    return v;
}

const double kPoints[][3] = {{0, 0, 0}, {0.3, -0.7, 0.55}, {-1, 0.2, 0.9}, {0.95, 0.95, -0.4}, {-0.5, -0.5, -0.5}};

}  // namespace

// The functions are the textbook ones, one at their node and zero at the
// others, and their derivatives are those of the functions (central
// differences).
TEST(Hex20Shape, SerendipityFunctionsAndTheirDerivatives) {
    for (int a = 0; a < 20; ++a) {
        double N[20];
        const double* n = Hex20Shape::natural[a];
        Hex20Shape::values(n[0], n[1], n[2], N);
        for (int b = 0; b < 20; ++b) EXPECT_NEAR(N[b], a == b ? 1.0 : 0.0, 1e-15) << a << "," << b;
    }
    const double h = 1e-6;
    for (const auto& p : kPoints) {
        double N[20], dN[20][3];
        Hex20Shape::values(p[0], p[1], p[2], N);
        Hex20Shape::derivatives(p[0], p[1], p[2], dN);
        for (int a = 0; a < 20; ++a) {
            EXPECT_NEAR(N[a], textbook(a, p[0], p[1], p[2]), 1e-15);
            for (int q = 0; q < 3; ++q) {
                double plus[3] = {p[0], p[1], p[2]}, minus[3] = {p[0], p[1], p[2]};
                plus[q] += h;
                minus[q] -= h;
                const double numeric = (textbook(a, plus[0], plus[1], plus[2]) -
                                        textbook(a, minus[0], minus[1], minus[2])) / (2 * h);
                EXPECT_NEAR(dN[a][q], numeric, 1e-8) << "node " << a << " direction " << q;
            }
        }
    }
}

namespace {

// A lone box brick with local node k at (r_k, 1.5 s_k, 2 t_k): faces r = +1
// of area 3 x 4 = 12, s = +1 of area 2 x 4 = 8, t = +1 of area 2 x 3 = 6.
template <class Brick>
struct Box {
    Box() : material(1, 1.0e7, 0.3, 0.0) {
        std::array<int, 20> tags{};
        for (int a = 0; a < 20; ++a) {
            tags[a] = 101 + a;
            const double* n = Hex20Shape::natural[a];
            domain.addNode(new Node(tags[a], 3, n[0], 1.5 * n[1], 2.0 * n[2]));
        }
        brick = new Brick(1, tags, &material);
        domain.addElement(brick);
        domain.formElementsSharedPerNode();
    }
    Domain domain;
    ElasticIsotropic3DLT material;
    Brick* brick = nullptr;
};

// Records (normal, area) of the exposed faces at a node.
void expectFaces(const std::vector<double>& found, const std::vector<std::array<double, 4>>& expected) {
    ASSERT_EQ(found.size(), 4 * expected.size());
    for (size_t f = 0; f < expected.size(); ++f)
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(found[4 * f + i], expected[f][i], 1e-13) << "face " << f << " " << i;
}

template <class Brick>
void expectSharesOfTheBox(double cornerShare, double midShare) {
    Box<Brick> box;
    // Corner node 0 on faces 0, 2, 4; mid-side node 11 (edge 3-0) on faces 0, 4.
    expectFaces(box.brick->getExposedSurfaceNormalsAndArea(101),
                {{1, 0, 0, 12 * cornerShare}, {0, 1, 0, 8 * cornerShare}, {0, 0, 1, 6 * cornerShare}});
    expectFaces(box.brick->getExposedSurfaceNormalsAndArea(112), {{1, 0, 0, 12 * midShare}, {0, 0, 1, 6 * midShare}});
    Vector direction(3);
    direction(0) = direction(1) = direction(2) = 2.0;  // its length does not matter
    EXPECT_NEAR(box.brick->getSurafceArea(101, direction), (12 + 8 + 6) * cornerShare / std::sqrt(3.0), 1e-13);
    direction(0) = -1.0;
    direction(1) = direction(2) = 0.0;
    EXPECT_NEAR(box.brick->getSurafceArea(101, direction), 0.0, 1e-15);
}

}  // namespace

// A node's share of a flat rectangular face of area A is the integral of its
// face function: A/12 at a corner (taken outward, though the corner's share
// of a uniform pressure points inward) and A/3 at a mid-side, for every rule
// that integrates the face exactly; the one-point rule gives A/4 and A/2.
TEST(TwentyNodeBrick, NodesShareTheirFacesOutwardWithTheirIntegrals) {
    expectSharesOfTheBox<TwentyNodeBrick>(1.0 / 12, 1.0 / 3);
    expectSharesOfTheBox<TwentyNodeBrickOrderTwo>(1.0 / 12, 1.0 / 3);
    expectSharesOfTheBox<TwentyNodeBrickOrderSix>(1.0 / 12, 1.0 / 3);
    expectSharesOfTheBox<TwentyNodeBrickOrderOne>(1.0 / 4, 1.0 / 2);
}

// A second twenty-node brick on the eight nodes of face 0 covers it; an
// eight-node brick on its four corners alone does not.
TEST(TwentyNodeBrick, AFaceIsCoveredOnlyByAnElementOnAllItsNodes) {
    Box<TwentyNodeBrick> box;
    ElasticIsotropic3DLT material(2, 1.0e7, 0.3, 0.0);
    // The eight-node brick beyond face 0 (x = 1 to 3), its face r = -1 on the
    // corners 0, 3, 7, 4 of the first.
    std::array<int, 8> corners{};
    for (int a = 0; a < 8; ++a) {
        const double* n = Hex8Shape::natural[a];
        if (n[0] < 0) {
            // Local node a of the new brick lies on x = 1: the first brick's
            // corner with the same s and t.
            for (int b = 0; b < 8; ++b)
                if (Hex20Shape::natural[b][0] > 0 && Hex20Shape::natural[b][1] == n[1] &&
                    Hex20Shape::natural[b][2] == n[2])
                    corners[a] = 101 + b;
        } else {
            corners[a] = 201 + a;
            box.domain.addNode(new Node(corners[a], 3, 3.0, 1.5 * n[1], 2.0 * n[2]));
        }
    }
    ASSERT_TRUE(box.domain.addElement(new EightNodeBrick(2, corners, &material)));
    box.domain.formElementsSharedPerNode();
    EXPECT_EQ(box.brick->getExposedSurfaceNormalsAndArea(101).size(), 12u);

    // The twenty-node brick beyond face 0 shares all eight of its nodes.
    std::array<int, 20> tags{};
    for (int a = 0; a < 20; ++a) {
        const double* n = Hex20Shape::natural[a];
        tags[a] = 0;
        if (n[0] < 0)
            for (int b = 0; b < 20; ++b)
                if (Hex20Shape::natural[b][0] > 0 && Hex20Shape::natural[b][1] == n[1] &&
                    Hex20Shape::natural[b][2] == n[2])
                    tags[a] = 101 + b;
        if (tags[a] == 0) {
            tags[a] = 301 + a;
            box.domain.addNode(new Node(tags[a], 3, 2.0 + n[0], 1.5 * n[1], 2.0 * n[2]));
        }
    }
    ASSERT_TRUE(box.domain.addElement(new TwentyNodeBrick(3, tags, &material)));
    box.domain.formElementsSharedPerNode();
    expectFaces(box.brick->getExposedSurfaceNormalsAndArea(101), {{0, 1, 0, 8.0 / 12}, {0, 0, 1, 6.0 / 12}});
    Vector direction(3);
    direction(0) = 1.0;
    EXPECT_EQ(box.brick->getSurafceArea(101, direction), 0.0);
}
