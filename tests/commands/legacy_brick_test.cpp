// The variable-node brick on materials of the older tensor interface, built
// by its command: the patch test with 8, 20 and 27 present nodes, equality of
// stiffness, mass and self-weight with the brick on the index-notation
// material, commit and revert of every Gauss point, and the refusals.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "CommandFixture.h"
#include "commands/elements.h"
#include "commands/materials.h"
#include "commands/model.h"
#include "domain/BrickSurfaceLoad.h"
#include "domain/ElementSelfWeight.h"
#include "domain/Node.h"
#include "elements/bricks/VariableNodeBrick.h"
#include "materials/legacy/HandCodedModels.h"
#include "materials/legacy/MatPoint3D.h"
#include "materials/new_template/Builders.h"
#include "materials/new_template/NewTemplate3Dep.h"
#include "materials/nd/ElasticIsotropic3D.h"
#include "tensors/nDarray/stresst.h"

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
    EXPECT_NE(said.find("8_27_NodeBrick element 1: the update failed"), std::string::npos) << said;
}

// The component-assembled materials of the older interface in the brick:
// a Drucker-Prager cone with an Armstrong-Frederick back stress, integrated
// by substep doubling (method 2) with an iteration limit that the whole
// increment exceeds. Under u = A x every one of the 27 Gauss points takes
// the same strain increment sym(A), so each makes the attempts of one
// material point given that increment; an attempt that a later one makes
// good says nothing (it printed a class-named line each), and every point's
// stress is the point's. With a limit
// of one iteration no count of steps integrates it: the update fails at its
// first point, naming the bound, the point and the element.
TEST_F(LegacyBrick, SubstepDoublingAtEveryGaussPoint) {
    // The line a diverged attempt printed, naming the class.
    const char* const divergence = "NewTemplate3Dep::";
    auto count = [](const std::string& text, const std::string& what) {
        int n = 0;
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
        return n;
    };
    const double A[3][3] = {{-1e-3, 4e-3, 0.0}, {4e-3, 0.0, -1.4e-3}, {0.0, -1.4e-3, 0.0}};
    for (int iterations : {3, 1}) {
        SCOPED_TRACE(iterations);
        wipe_model();
        const new_template::Settings settings{2, 5, iterations, 1e-9, 1e-9};
        std::ostringstream why;
        auto make = [&] { return new_template::druckerPragerKH(7, kRho, 2e8, 0.25, 0.8, 1e3, 10, 1e5, settings, why); };
        ASSERT_EQ(theDomain.addNDMaterial(*make()), 0) << why.str();
        const std::array<int, 27> t = nodes(27);
        ASSERT_EQ(legacyBrick(1, t, 7), 0);
        auto* brick = dynamic_cast<VariableNodeBrick*>(theDomain.getElement(1));
        ASSERT_NE(brick, nullptr);
        for (int j = 0; j < 27; ++j) {
            Node* node = theDomain.getNode(t[j]);
            const Vector& x = node->getCrds();
            Vector u(3);
            for (int i = 0; i < 3; ++i)
                for (int k = 0; k < 3; ++k) u(i) += A[i][k] * x(k);
            node->setTrialDisp(u);
        }
        std::unique_ptr<NewTemplate3Dep> point(make());
        elastoplastic::Tensor2 e{};
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k) e[3 * i + k] = A[i][k];
        int pointStatus = 0, result = 0;
        const std::string alone = quiet([&] { pointStatus = point->setTrialStrainTensor(e); });
        const std::string said = quiet([&] { result = brick->update(); });
        if (iterations == 3) {
            ASSERT_EQ(pointStatus, 0) << alone;
            ASSERT_GT(point->report().attempts, 1) << "the whole increment must diverge";
            EXPECT_EQ(count(alone, divergence), 0) << alone;
            EXPECT_EQ(result, 0) << said;
            EXPECT_EQ(count(said, divergence), 0) << said;
            for (int g = 0; g < 27; ++g)
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j)
                        EXPECT_NEAR(brick->pointMaterial(g).getStressTensor()(i, j), point->trialStress()[3 * i + j],
                                    1e-9 * std::fabs(point->trialStress()[1]))
                            << g << " " << i << j;
        } else {
            EXPECT_EQ(pointStatus, -1);
            EXPECT_EQ(result, -1);
            EXPECT_NE(said.find("diverges in 1, 2, 4, ... and 1024 equal sub-increments"), std::string::npos) << said;
            EXPECT_NE(said.find("at Gauss point # 0 of element 1"), std::string::npos) << said;
            EXPECT_NE(said.find("8_27_NodeBrick element 1: the update failed"), std::string::npos) << said;
        }
    }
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

// The older-tensor operations of the brick, on the cube of side 1 centred at
// the origin whose nodes sit at half their natural coordinates.
class LegacyBrickTensors : public LegacyBrick {
protected:
    VariableNodeBrick& cube(int number, int present) {
        std::array<int, 27> tags{};
        for (int a = 0; a < present; ++a) {
            tags[a] = 1001 + a;
            if (!theDomain.getNode(tags[a]))
                add_node(tags[a], 3, 0.5 * kNatural[a][0], 0.5 * kNatural[a][1], 0.5 * kNatural[a][2]);
        }
        if (!theDomain.getNDMaterial(1)) theDomain.addNDMaterial(*new ElasticIsotropic3D(1, kE, kNu, kRho));
        EXPECT_EQ(legacyBrick(number, tags, 1), 0);
        return *dynamic_cast<VariableNodeBrick*>(theDomain.getElement(number));
    }
    // Every node of the brick takes u = factor A x (trial displacement, and so
    // its increment since the last commit).
    void strain(VariableNodeBrick& brick, double factor) { impose(brick, factor); }
};

TEST_F(LegacyBrickTensors, ShapeFunctionsJacobianAndGaussPointsOfTheCube) {
    VariableNodeBrick& brick = cube(1, 27);
    // Each function is 1 at its own node and 0 at the 26 others.
    for (int a = 0; a < 27; ++a) {
        const ZQtensor H = brick.H_3D(kNatural[a][0], kNatural[a][1], kNatural[a][2]);
        for (int b = 0; b < 27; ++b) EXPECT_NEAR(H.cval(3 * b + 1, 1), a == b ? 1.0 : 0.0, 1e-14) << a << " " << b;
    }
    // Anywhere, the functions add up to 1 and their derivatives to 0.
    const double r = 0.3, s = -0.7, t = 0.45;
    const ZQtensor H = brick.H_3D(r, s, t), dh = brick.dh_drst_at(r, s, t);
    double sum = 0.0, dsum[3] = {};
    for (int a = 0; a < 27; ++a) {
        sum += H.cval(3 * a + 3, 3);
        for (int j = 0; j < 3; ++j) dsum[j] += dh.cval(a + 1, j + 1);
    }
    EXPECT_NEAR(sum, 1.0, 1e-14);
    for (double d : dsum) EXPECT_NEAR(d, 0.0, 1e-14);
    EXPECT_DOUBLE_EQ(brick.Nodal_Coordinates().cval(21, 1), 0.0);   // the centre
    EXPECT_DOUBLE_EQ(brick.Nodal_Coordinates().cval(1, 3), 0.5);    // corner 1
    const ZQtensor J = brick.Jacobian_3D(dh), Jinv = brick.Jacobian_3Dinv(dh);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
            EXPECT_NEAR(J.cval(i, j), i == j ? 0.5 : 0.0, 1e-14);
            EXPECT_NEAR(Jinv.cval(i, j), i == j ? 2.0 : 0.0, 1e-13);
        }
    // Gauss point (1, 1, 1) has index 0 and point (2, 2, 2) index 13, at the
    // centre; each point owns a copy of the material.
    MatPoint3D* first = brick.gaussPoint(0);
    MatPoint3D* centre = brick.gaussPoint(13);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(first->GP_number_r() * 100 + first->GP_number_s() * 10 + first->GP_number_t(), 111);
    EXPECT_NEAR(first->r_coordinate(), -std::sqrt(0.6), 1e-14);
    EXPECT_NEAR(first->t_weight(), 5.0 / 9.0, 1e-14);
    EXPECT_EQ(centre->GP_number_r() * 100 + centre->GP_number_s() * 10 + centre->GP_number_t(), 222);
    EXPECT_NE(first->getNDMat(), theDomain.getNDMaterial(1));
    EXPECT_NE(first->getNDMat(), centre->getNDMat());
    EXPECT_DOUBLE_EQ(first->getrho(), kRho);
    // The report of the Gauss-point coordinates: 27 lines, the centre on line 14.
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    brick.reportTensorF(file);
    std::rewind(file);
    char line[200];
    int lines = 0;
    std::string fourteenth;
    while (std::fgets(line, sizeof line, file)) {
        if (++lines == 14) fourteenth = line;
    }
    std::fclose(file);
    EXPECT_EQ(lines, 27);
    EXPECT_EQ(fourteenth, "gauss point# 14   +0.000000e+00 +0.000000e+00 +0.000000e+00 \n");
}

TEST_F(LegacyBrickTensors, StiffnessTensorIsTheTangentAndLinearisedForcesAreItsProduct) {
    for (int present : {8, 27}) {
        SCOPED_TRACE(present);
        wipe_model();
        VariableNodeBrick& brick = cube(1, present);
        const ZQtensor K = brick.getStiffnessTensor();
        Matrix Kt;
        quiet([&] { Kt = brick.getTangentStiff(); });
        // The first n positions are the element's nodes here.
        const ZQtensor Kn = brick.stiffness_matrix(K);
        double largest = 0.0;
        for (int i = 0; i < 3 * present; ++i)
            for (int j = 0; j < 3 * present; ++j) largest = std::max(largest, std::fabs(Kt(i, j)));
        for (int i = 0; i < 3 * present; ++i)
            for (int j = 0; j < 3 * present; ++j) EXPECT_NEAR(Kn.cval(i + 1, j + 1), Kt(i, j), 1e-12 * largest);
        // A rigid translation stores no force: every row sums to zero per direction.
        for (int A = 1; A <= 27; ++A)
            for (int i = 1; i <= 3; ++i)
                for (int k = 1; k <= 3; ++k) {
                    double row = 0.0;
                    for (int B = 1; B <= 27; ++B) row += K.cval(A, i, k, B);
                    EXPECT_NEAR(row, 0.0, 1e-11 * largest);
                }
        // On an elastic material the forces of the linearised stresses are
        // the stiffness times the displacement increments.
        strain(brick, 1.0);
        const ZQtensor du = brick.incr_disp();
        const ZQtensor F = brick.linearized_nodal_forces();
        for (int A = 1; A <= 27; ++A)
            for (int i = 1; i <= 3; ++i) {
                double Ku = 0.0;
                for (int B = 1; B <= 27; ++B)
                    for (int k = 1; k <= 3; ++k) Ku += K.cval(A, i, k, B) * du.cval(B, k);
                EXPECT_NEAR(F.cval(A, i), Ku, 1e-9 * largest * 1e-4);
            }
    }
}

TEST_F(LegacyBrickTensors, InternalForcesOfThePatchStressBalanceAndMatchTheResistingForce) {
    VariableNodeBrick& brick = cube(1, 27);
    strain(brick, 1.0);
    brick.incremental_Update();
    // The materials hold the closed-form stress of the uniform strain.
    const double G = kE / (2.0 * (1.0 + kNu)), lambda = kE * kNu / ((1.0 + kNu) * (1.0 - 2.0 * kNu));
    const double tr = kA[0][0] + kA[1][1] + kA[2][2];
    stresstensor exact(0.0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) exact.val(i + 1, j + 1) = (i == j ? lambda * tr : 0.0) + G * (kA[i][j] + kA[j][i]);
    const stresstensor atCentre = brick.gaussPoint(13)->getStressTensor();
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) EXPECT_NEAR(atCentre.cval(i, j), exact.cval(i, j), 1e-9 * kE * 1e-4);
    const ZQtensor F = brick.nodal_forces(), Fexact = brick.nodal_forces_from_stress(exact);
    const Vector& P = brick.getResistingForce();
    for (int i = 1; i <= 3; ++i) {
        double total = 0.0;
        for (int A = 1; A <= 27; ++A) {
            EXPECT_NEAR(F.cval(A, i), Fexact.cval(A, i), 1e-9 * kE * 1e-4);
            EXPECT_NEAR(F.cval(A, i), P(3 * (A - 1) + i - 1), 1e-9 * kE * 1e-4);
            total += F.cval(A, i);
        }
        EXPECT_NEAR(total, 0.0, 1e-9 * kE * 1e-4);
    }
    std::string said;
    ZQtensor reported;
    said = quiet([&] {
        reported = brick.iterative_nodal_forces();
        std::fflush(stdout);
    });
    EXPECT_NE(said.find("iterative_stress at GAUSS point"), std::string::npos);
    EXPECT_NEAR(reported.cval(1, 1), F.cval(1, 1), 1e-12 * kE * 1e-4);
}

TEST_F(LegacyBrickTensors, MassOfTheEightNodeCubeAndBodyForce) {
    VariableNodeBrick& brick = cube(1, 8);
    // Corners A and B of a unit cube: rho V / 27 on the diagonal, / 54 along
    // an edge, / 108 across a face, / 216 through the body.
    const Matrix& M = brick.getMassFullSize();
    for (int A = 0; A < 8; ++A)
        for (int B = 0; B < 8; ++B) {
            int differ = 0;
            for (int q = 0; q < 3; ++q) differ += kNatural[A][q] != kNatural[B][q];
            const double expected = kRho / (27.0 * (1 << differ));
            EXPECT_NEAR(M(3 * A, 3 * B), expected, 1e-12 * kRho) << A << " " << B;
            EXPECT_NEAR(M(3 * A, 3 * B + 1), 0.0, 1e-12 * kRho);
        }
    // Positions without a node have no mass.
    EXPECT_EQ(M(3 * 20, 3 * 20), 0.0);
    int dims[2] = {81, 81};
    ZQtensor full(2, dims, 0.0);
    for (int i = 0; i < 81; ++i)
        for (int j = 0; j < 81; ++j) full.val(i + 1, j + 1) = M(i, j);
    const ZQtensor leading = brick.mass_matrix(full);
    EXPECT_EQ(leading.dim()[0], 24);
    EXPECT_DOUBLE_EQ(leading.cval(1, 4), M(0, 3));
    // The brick takes no surface load: it says so and adds nothing.
    ID which(1);
    which(0) = 1;
    BrickSurfaceLoad pressure(1, which, 1001, 1002, 1003, 1004, 1.0, 1.0, 1.0, 1.0);
    int added = 0;
    const std::string said = quiet([&] { added = brick.addLoad(&pressure, 1.0); });
    EXPECT_EQ(added, -1);
    EXPECT_EQ(said, "8_27_NodeBrick::addLoad() - 27NodeBrick 1,load type 80000unknown\n");
    Vector g(3);
    g(2) = -9.81;
    const Vector F = brick.FormEquiBodyForce(g);
    double total = 0.0;
    for (int i = 2; i < 24; i += 3) total += F(i);
    EXPECT_NEAR(total, -9.81 * kRho, 1e-9 * kRho);
}

TEST_F(LegacyBrickTensors, DisplacementsByPositionAndByNode) {
    VariableNodeBrick& full = cube(1, 27);
    strain(full, 1.0);
    EXPECT_NE(full.incr_disp().cval(27, 3), 0.0);
    // A brick of the corners alone, after one of 27 nodes, has no row at its
    // empty positions (the tables are shared by the class).
    for (int a = 0; a < 8; ++a) theDomain.getNode(1001 + a)->commitState();
    VariableNodeBrick& corners = cube(2, 8);
    strain(corners, 2.0);
    const ZQtensor du = corners.incr_disp();
    for (int A = 9; A <= 27; ++A)
        for (int i = 1; i <= 3; ++i) EXPECT_EQ(du.cval(A, i), 0.0) << A;
    const ZQtensor u = corners.total_disp();
    EXPECT_EQ(u.dim()[0], 8);
    const Vector& x = theDomain.getNode(1008)->getCrds();
    EXPECT_NEAR(u.cval(8, 1), 2.0 * (kA[0][0] * x(0) + kA[0][1] * x(1) + kA[0][2] * x(2)), 1e-15);
}

TEST_F(LegacyBrickTensors, ReportsOfTheBrickAndItsGaussPoints) {
    VariableNodeBrick& brick = cube(1, 27);
    strain(brick, 1.0);
    std::ostringstream printed;
    const std::string reports = quiet([&] { brick.Print(printed); });
    EXPECT_EQ(printed.str().rfind("VariableNodeBrick, element id:  1\n", 0), 0u) << printed.str();
    EXPECT_NE(printed.str().find("\n where = 26\n GP_c_r= 3GP_c_s = 3 GP_c_t = 3\n"), std::string::npos);
    int points = 0;
    for (std::size_t at = reports.find("Material Point"); at != std::string::npos;
         at = reports.find("Material Point", at + 1))
        ++points;
    EXPECT_EQ(points, 27);
    const std::string listing = quiet([&] {
        brick.set_strain_stress_tensor(nullptr, nullptr);
        std::fflush(stdout);
    });
    EXPECT_EQ(listing.rfind("\n  displacement(x-y-z) at GAUSS pt 1 \n\nGlobal# 1001 Local#1 ", 0), 0u) << listing;
    EXPECT_NE(listing.find("stress tensor at GAUSS point 27"), std::string::npos);
    // A point made without a material says so.
    MatPoint3D empty(1, 1, 1, 0.0, 0.0, 0.0, 2.0, 2.0, 2.0, nullptr);
    EXPECT_EQ(empty.getNDMat(), nullptr);
    EXPECT_EQ(quiet([&] { empty.report(nullptr); }), "Empty Material Model\n");
}

}  // namespace
