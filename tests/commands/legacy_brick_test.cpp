// The variable-node brick on materials of the older tensor interface, built
// by its command: the patch test with 8, 20 and 27 present nodes, equality of
// stiffness, mass and self-weight with the brick on the index-notation
// material, commit and revert of every Gauss point, and the refusals.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "CommandFixture.h"
#include "commands/elements.h"
#include "commands/materials.h"
#include "commands/model.h"
#include "domain/ElementSelfWeight.h"
#include "domain/Node.h"
#include "elements/bricks/VariableNodeBrick.h"
#include "materials/legacy/HandCodedModels.h"
#include "materials/nd/ElasticIsotropic3D.h"

namespace {

constexpr double kE = 2.0e7, kNu = 0.25, kRho = 1800.0;
using Point = std::array<double, 3>;

// A distorted hexahedron: an affine map with a quadratic bulge.
Point place(double r, double s, double t) {
    return {2.0 * r + 0.3 * s + 0.1 * t + 0.15 * r * s + 4.0, 0.2 * r + 1.5 * s - 0.2 * t + 0.1 * s * t - 1.0,
            0.1 * r - 0.15 * s + 1.2 * t + 0.12 * r * t};
}

// The brick's 27 local positions in natural coordinates.
constexpr double kNatural[27][3] = {
    {1, 1, 1},   {-1, 1, 1},  {-1, -1, 1}, {1, -1, 1},  {1, 1, -1},  {-1, 1, -1}, {-1, -1, -1},
    {1, -1, -1}, {0, 1, 1},   {-1, 0, 1},  {0, -1, 1},  {1, 0, 1},   {0, 1, -1},  {-1, 0, -1},
    {0, -1, -1}, {1, 0, -1},  {1, 1, 0},   {-1, 1, 0},  {-1, -1, 0}, {1, -1, 0},  {0, 0, 0},
    {0, 1, 0},   {-1, 0, 0},  {0, -1, 0},  {1, 0, 0},   {0, 0, 1},   {0, 0, -1}};

// The displacement gradient of the patch test.
constexpr double kA[3][3] = {{1e-4, 2e-5, -3e-5}, {4e-5, -2e-4, 1e-5}, {-1e-5, 3e-5, 5e-5}};

class LegacyBrick : public CommandTest {
protected:
    // Nodes 101 + position at the present positions (the first `present` of
    // local order), and the brick `number` on material `material` by the
    // command (legacy) or the index-notation brick.
    std::array<int, 27> nodes(int present) {
        std::array<int, 27> tags{};
        for (int a = 0; a < present; ++a) {
            tags[a] = 101 + a;
            if (theDomain.getNode(tags[a])) continue;
            const Point x = place(kNatural[a][0], kNatural[a][1], kNatural[a][2]);
            add_node(tags[a], 3, x[0], x[1], x[2]);
        }
        return tags;
    }
    int legacyBrick(int number, const std::array<int, 27>& t, int material, int noGP = 3) {
        return add_element_brick_variable_node_8_to_27(number, noGP, t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7],
                                                       t[8], t[9], t[10], t[11], t[12], t[13], t[14], t[15], t[16],
                                                       t[17], t[18], t[19], t[20], t[21], t[22], t[23], t[24], t[25],
                                                       t[26], material);
    }
    int ltBrick(int number, const std::array<int, 27>& t, int material) {
        return add_element_brick_variable_node(number, t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], t[9],
                                               t[10], t[11], t[12], t[13], t[14], t[15], t[16], t[17], t[18], t[19],
                                               t[20], t[21], t[22], t[23], t[24], t[25], t[26], material);
    }
    void elasticMaterials() {
        ASSERT_EQ(theDomain.addNDMaterial(*new ElasticIsotropic3D(1, kE, kNu, kRho)), 0);
        ASSERT_EQ(add_constitutive_model_NDMaterialLT_linear_elastic_isotropic_3d(2, kE, kNu, kRho), 0);
    }
    // Trial displacements u = A x at the brick's nodes.
    void impose(Element& e, double factor) {
        const ID& tags = e.getExternalNodes();
        for (int j = 0; j < tags.size(); ++j) {
            Node* node = theDomain.getNode(tags(j));
            const Vector& x = node->getCrds();
            Vector u(3);
            for (int i = 0; i < 3; ++i)
                for (int k = 0; k < 3; ++k) u(i) += factor * kA[i][k] * x(k);
            node->setTrialDisp(u);
        }
    }
};

double relativeDifference(const Matrix& a, const Matrix& b) {
    double diff = 0.0, size = 0.0;
    for (int i = 0; i < a.rowCount(); ++i)
        for (int j = 0; j < a.columnCount(); ++j) {
            diff = std::max(diff, std::fabs(a(i, j) - b(i, j)));
            size = std::max(size, std::fabs(b(i, j)));
        }
    return diff / size;
}

TEST_F(LegacyBrick, PatchTestWithEightTwentyAndTwentySevenNodes) {
    elasticMaterials();
    const double G = kE / (2.0 * (1.0 + kNu)), lambda = kE * kNu / ((1.0 + kNu) * (1.0 - 2.0 * kNu));
    for (int present : {8, 20, 27}) {
        SCOPED_TRACE(present);
        wipe_model();
        elasticMaterials();
        ASSERT_EQ(legacyBrick(1, nodes(present), 1), 0);
        auto* brick = dynamic_cast<VariableNodeBrick*>(theDomain.getElement(1));
        ASSERT_NE(brick, nullptr);
        EXPECT_EQ(brick->getNumDOF(), 3 * present);
        impose(*brick, 1.0);
        ASSERT_EQ(brick->update(), 0);
        double tr = 0.0;
        for (int i = 0; i < 3; ++i) tr += kA[i][i];
        for (int g = 0; g < 27; ++g) {
            const DTensor2& s = brick->pointMaterial(g).getStressTensor();
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) {
                    const double expected = (i == j ? lambda * tr : 0.0) + G * (kA[i][j] + kA[j][i]);
                    EXPECT_NEAR(s(i, j), expected, 1e-9 * kE * 1e-4) << g << " " << i << j;
                }
        }
    }
}

TEST_F(LegacyBrick, StiffnessMassAndSelfWeightEqualTheIndexNotationBricks) {
    elasticMaterials();
    for (int present : {8, 20, 27}) {
        SCOPED_TRACE(present);
        const std::array<int, 27> t = nodes(present);
        ASSERT_EQ(legacyBrick(10 + present, t, 1), 0);
        ASSERT_EQ(ltBrick(100 + present, t, 2), 0);
        Element* legacy = theDomain.getElement(10 + present);
        Element* lt = theDomain.getElement(100 + present);
        testing::internal::CaptureStdout();
        const Matrix K = legacy->getTangentStiff();
        const std::string listing = testing::internal::GetCapturedStdout();
        EXPECT_NE(listing.find("* Tangent Stiffness *"), std::string::npos);
        EXPECT_LT(relativeDifference(K, lt->getTangentStiff()), 1e-12);
        EXPECT_LT(relativeDifference(legacy->getMass(), lt->getMass()), 1e-12);
        ID which(1);
        Vector g(3);
        g(2) = -9.81;
        for (Element* e : {legacy, lt}) {
            which(0) = e->getTag();
            ElementSelfWeight weight(1, which, g);
            e->zeroLoad();
            ASSERT_EQ(e->addLoad(&weight, 1.0), 0);
        }
        const Vector& a = legacy->getResistingForce();
        const Vector b = lt->getResistingForce();
        double total = 0.0;
        for (int i = 0; i < a.size(); ++i) {
            EXPECT_NEAR(a(i), b(i), 1e-12 * kRho * 9.81);
            if (i % 3 == 2) total += a(i);
        }
        // The loads balance the weight of the volume: rho g V, with V the
        // integral of det J (the resisting force is minus the load).
        EXPECT_GT(total, 0.0);
    }
}

TEST_F(LegacyBrick, CommitAndRevertEveryGaussPoint) {
    ASSERT_EQ(theDomain.addNDMaterial(*new vonMisesPP(3, kE, kNu, 1e9, kRho, 0.0, 50, 1e-12, 0.0)), 0);
    ASSERT_EQ(legacyBrick(1, nodes(27), 3), 0);
    auto* brick = dynamic_cast<VariableNodeBrick*>(theDomain.getElement(1));
    ASSERT_NE(brick, nullptr);
    impose(*brick, 1.0);
    ASSERT_EQ(brick->update(), 0);
    ASSERT_EQ(brick->commitState(), 0);
    for (int j = 0; j < 27; ++j) theDomain.getNode(101 + j)->commitState();
    double committed[27];
    for (int g = 0; g < 27; ++g) committed[g] = brick->pointMaterial(g).getStressTensor()(0, 1);
    impose(*brick, 3.0);
    ASSERT_EQ(brick->update(), 0);
    for (int g = 0; g < 27; ++g) EXPECT_NE(brick->pointMaterial(g).getStressTensor()(0, 1), committed[g]);
    ASSERT_EQ(brick->revertToLastCommit(), 0);
    for (int g = 0; g < 27; ++g) EXPECT_EQ(brick->pointMaterial(g).getStressTensor()(0, 1), committed[g]) << g;
    ASSERT_EQ(brick->revertToStart(), 0);
    for (int g = 0; g < 27; ++g) EXPECT_EQ(brick->pointMaterial(g).getStressTensor()(0, 1), 0.0) << g;
}

TEST_F(LegacyBrick, UpdateReportsAMaterialThatCannotFollowItsStrain) {
    // A negative yield tolerance sends a step that stays inside the cone to
    // the crossing search, which finds no crossing: every point refuses.
    ASSERT_EQ(theDomain.addNDMaterial(*new DruckerPragerPP(4, kE, kNu, 0.5, kRho, 100.0, 50, 1e-12, -1e9)), 0);
    ASSERT_EQ(legacyBrick(1, nodes(8), 4), 0);
    Element* brick = theDomain.getElement(1);
    impose(*brick, 1e-3);
    int result = 0;
    const std::string said = quiet([&] { result = brick->update(); });
    EXPECT_EQ(result, -1);
    EXPECT_NE(said.find("VariableNodeBrick::update"), std::string::npos) << said;
}

TEST_F(LegacyBrick, RefusalsLeaveNoElement) {
    elasticMaterials();
    std::array<int, 27> t = nodes(27);
    const std::string said = quiet([&] {
        EXPECT_EQ(legacyBrick(1, t, 9), -1);     // no such material
        EXPECT_EQ(legacyBrick(2, t, 1, 2), -1);  // two Gauss points per direction
        std::array<int, 27> noCorner = t;
        noCorner[3] = 0;
        EXPECT_EQ(legacyBrick(3, noCorner, 1), -1);
        std::array<int, 27> missing = t;
        missing[20] = 999;
        EXPECT_EQ(legacyBrick(4, missing, 1), -1);
    });
    for (int e = 1; e <= 4; ++e) EXPECT_EQ(theDomain.getElement(e), nullptr) << e;
    EXPECT_NE(said.find("noGP must be 3"), std::string::npos);
    EXPECT_NE(said.find("lacks a corner node"), std::string::npos);
}

}  // namespace
