// The corotational transformation: quaternion operations, rigid motions,
// the tangent against central differences of the resisting force, the
// small-rotation limit against the linear transformation, member loads,
// failures, and records saved mid-rotation.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BeamFixture.h"
#include "domain/FEM_ObjectBroker.h"
#include "transformations/CorotCrdTransf3d.h"
#include "transformations/LinearCrdTransf3d.h"

using namespace corot;

namespace {

const double pi = std::acos(-1.0);
// The two bending stiffnesses differ, so exchanging the local y and z axes would change the
// results.
constexpr double EA = 5.0e4, EIz = 2.0e3, EIy = 1.5e3, GJ = 1.0e3;

// End coordinates and the vector that fixes the local xz plane. v must not be parallel to the line
// from xI to xJ, or it defines no plane.
struct Member {
    Arr3 xI, xJ, v;
};
// Lengths are sqrt(2) for this member, 2 for the vertical one and sqrt(6.65), about 2.579, for the
// skew one.
const Member inclinedXY = {{0, 0, 0}, {1, 1, 0}, {0, 0, 1}};
const Member vertical = {{0, 0, 0}, {0, 0, 2}, {0, 1, 0}};
const Member skew = {{0.5, -1, 2}, {2.5, 0.2, 3.1}, {0.2, 0.3, 1}};

// A transformation of type T bound to two nodes of its own, so that several objects in one test
// can be displaced independently. T needs a constructor taking a tag, the plane vector and the two
// joint offsets.
template <class T>
struct Bound {
    explicit Bound(const Member& m) : nodes(m.xI, m.xJ), transf(std::make_unique<T>(1, vec({m.v[0], m.v[1], m.v[2]}),
                                                                                   vec({0, 0, 0}), vec({0, 0, 0}))) {
        // A nonfatal check, because gtest's ASSERT macros return from the function and cannot be
        // used in a constructor.
        EXPECT_EQ(transf->initialize(nodes.I.get(), nodes.J.get()), 0);
    }
    // Declared before transf, so the nodes are built first and destroyed last; transf is
    // initialized with raw pointers to them.
    BeamNodes nodes;
    std::unique_ptr<T> transf;
};

double length(const Member& m) {
    double s = 0;
    for (int i = 0; i < 3; ++i) s += (m.xJ[i] - m.xI[i]) * (m.xJ[i] - m.xI[i]);
    return std::sqrt(s);
}

// The node displacements of a rigid rotation R about the point p, with the
// rotation vector theta as both nodes' rotational DOFs.
std::array<double, 12> rigidRotation(const Member& m, const Arr3& axis, double angle, const Arr3& p) {
    const Rot R = rotation(axis, angle);
    // rotation() normalizes its own copy of the axis, so the length is needed again here to scale
    // the rotation vector.
    const double n = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    std::array<double, 12> u{};
    const Arr3* x[2] = {&m.xI, &m.xJ};
    for (int end = 0; end < 2; ++end) {
        Arr3 rel;
        for (int i = 0; i < 3; ++i) rel[i] = (*x[end])[i] - p[i];
        const Arr3 moved = rotated3(R, rel);
        for (int i = 0; i < 3; ++i) {
            // The displacement is R(x - p) - (x - p). For a quarter turn about z through the
            // origin, a node at (1, 0, 0) moves to (0, 1, 0): its displacement is (-1, 1, 0) and
            // its rotation entries are (0, 0, pi/2).
            u[6 * end + i] = moved[i] - rel[i];
            u[6 * end + 3 + i] = angle * axis[i] / n;
        }
    }
    return u;
}

// Repeatable, unsymmetric entries between -100 and 100. Using seed + 1 keeps the row index in the
// sine for seed 0, where all rows would otherwise be equal.
Matrix randomBasicStiffness(int seed) {
    Matrix kb(6, 6);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) kb(i, j) = std::sin(1.7 * (seed + 1) * (i + 1) + 0.9 * (j + 1)) * 100.0;
    return kb;
}

Rot matrixOf(const Mat3& m) {
    Rot r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = m(i, j);
    return r;
}

// The tolerance is absolute, unlike that of expectMatrixNear; entries of a rotation matrix are at
// most 1 in size, so no scaling is needed.
void expectRotNear(const Rot& a, const Rot& b, double tol, const std::string& what) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(a[i][j], b[i][j], tol) << what << " (" << i << ", " << j << ")";
}

// The matrix product a b, which applies b first when used on a vector. r must start at zero
// because the inner loop only adds.
Rot product(const Rot& a, const Rot& b) {
    Rot r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
    return r;
}

}  // namespace

// ---------------------------------------------------------------- rotations

TEST(CorotRotations, QuaternionsComposeAndConvertLikeRotationMatrices) {
    // The scalar part is the last of the four entries. A zero vector must give exactly (0, 0, 0,
    // 1), with no division by its length.
    const Quaternion identity = getQuaternionFromPseudoRotVector({{0, 0, 0}});
    for (int i = 0; i < 4; ++i) EXPECT_EQ(identity[i], i == 3 ? 1.0 : 0.0);

    const Arr3 a1 = {0.3, -0.5, 0.8};
    const Arr3 a2 = {-0.2, 0.9, 0.4};
    const double t1 = 1.1, t2 = 0.7;
    // The squared lengths of a1 and a2: 0.09 + 0.25 + 0.64 = 0.98 and 0.04 + 0.81 + 0.16 = 1.01.
    // Dividing by the roots makes each vector below as long as its angle.
    const double n1 = std::sqrt(0.98), n2 = std::sqrt(1.01);
    const Quaternion q1 = getQuaternionFromPseudoRotVector({{t1 * a1[0] / n1, t1 * a1[1] / n1, t1 * a1[2] / n1}});
    const Quaternion q2 = getQuaternionFromPseudoRotVector({{t2 * a2[0] / n2, t2 * a2[1] / n2, t2 * a2[2] / n2}});
    expectRotNear(matrixOf(getRotationMatrixFromQuaternion(q1)), rotation(a1, t1), 1e-15, "R(q1)");
    // q1 followed by q2.
    expectRotNear(matrixOf(getRotationMatrixFromQuaternion(quaternionProduct(q1, q2))),
                  product(rotation(a2, t2), rotation(a1, t1)), 1e-15, "R(q1 then q2)");
    // Back from the matrix.
    const Quaternion back = getQuaternionFromRotMatrix(getRotationMatrixFromQuaternion(q2));
    // q and -q stand for the same rotation, so comparing entries also fixes the sign: the scalar
    // part must come back positive, here cos(0.35), about 0.94.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(back[i], q2[i], 1e-15);
    // The tangent-scaled pseudo-vector gives the same rotation.
    expectRotNear(matrixOf(getRotMatrixFromTangScaledPseudoVector(getTangScaledPseudoVectorFromQuaternion(q1))),
                  rotation(a1, t1), 1e-15, "from the tangent-scaled vector");
}

// At a half turn the scalar part of the quaternion is 0, so the conversion cannot divide by it and
// has to start from a diagonal entry instead.
TEST(CorotRotations, HalfTurnsTakeTheBranchOfTheLargestDiagonalEntryTheLastOnATie) {
    // 180 degrees about Y: trace -1, R(1,1) = 1 largest.
    Mat3 aboutY = {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
    const Quaternion q = getQuaternionFromRotMatrix(aboutY);
    const double expected[4] = {0, 1, 0, 0};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(q[i], expected[i]);
    // 180 degrees about (1, -1, 0): R(0,0) = R(1,1) = 0 above the trace; the
    // R(1,1) branch gives the positive second entry.
    Mat3 tie = {{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}}};
    // Starting from R(0,0) would give (h, -h, 0, 0), the same rotation with the opposite sign. The
    // expected signs therefore tell which branch was taken.
    const Quaternion t = getQuaternionFromRotMatrix(tie);
    const double h = std::sqrt(0.5);
    const double expectedTie[4] = {-h, h, 0, 0};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(t[i], expectedTie[i], 1e-15);
}

// ---------------------------------------------------------------- kinematics

TEST(CorotCrdTransf, InclinedMembersAtRestAndAfterARigidQuarterTurnHaveNoDeformationAndNoForce) {
    // The three members cover a chord in a coordinate plane, one along an axis and one in general
    // position.
    for (const Member& m : {inclinedXY, vertical, skew}) {
        Bound<CorotCrdTransf3d> b(m);
        ASSERT_EQ(b.transf->update(), 0);
        for (int i = 0; i < 7; ++i) EXPECT_NEAR(b.transf->getNaturalDeformation(i), 0.0, 1e-15) << "at rest " << i;

        // A quarter turn about a skew axis through a point off the member,
        // in one step and, for a second object, in three committed steps.
        const Arr3 axis = {1, -2, 0.5};
        const Arr3 p = {0.3, 0.1, -0.4};
        b.nodes.setTrial(rigidRotation(m, axis, pi / 2, p));
        ASSERT_EQ(b.transf->update(), 0);

        Bound<CorotCrdTransf3d> stepped(m);
        for (int k = 1; k <= 3; ++k) {
            // Each trial holds the total rotation since the start, 30, 60 and then 90 degrees, not
            // the increment of the step. As the axis is fixed, the committed steps must add up to
            // the single quarter turn.
            stepped.nodes.setTrial(rigidRotation(m, axis, pi / 2 * k / 3, p));
            ASSERT_EQ(stepped.transf->update(), 0);
            stepped.transf->commitState();
            stepped.nodes.commit();
        }
        for (CorotCrdTransf3d* t : {b.transf.get(), stepped.transf.get()}) {
            for (int i = 0; i < 7; ++i) EXPECT_NEAR(t->getNaturalDeformation(i), 0.0, 1e-14) << "turned " << i;
            EXPECT_NEAR(t->getDeformedLength(), length(m), 1e-14);
            // The force is kb times the basic deformations. Full matrices spread any leftover
            // deformation over all six basic forces, and three seeds make it unlikely that errors
            // cancel.
            for (int seed = 0; seed < 3; ++seed) {
                const Matrix kb = randomBasicStiffness(seed);
                Vector pb(6);
                pb.addMatrixVector(0.0, kb, basicTrialDisp(*t), 1.0);
                // The bound scales with the largest stiffness entry, since rounding left in the
                // deformations is multiplied by it.
                EXPECT_LT(maxAbs(globalResistingForce(*t, pb, Vector(5))), 1e-12 * maxAbs(kb));
            }
        }
    }
}

TEST(CorotCrdTransf, SmallDisplacementsAgreeWithTheLinearTransformation) {
    for (const Member& m : {inclinedXY, skew}) {
        Bound<CorotCrdTransf3d> corot(m);
        Bound<LinearCrdTransf3d> linear(m);
        const double L = length(m);
        const Matrix kb = elasticBasicStiffness(EA, EIz, EIy, GJ, L);
        // At rest without forces the tangents are the same matrix.
        expectMatrixNear(globalStiffMatrix(*corot.transf, kb, Vector(6)),
                         globalStiffMatrix(*linear.transf, kb, Vector(6)), 1e-13, "tangent at rest");
        // The member loads' end forces at rest are the linear ones.
        const Vector pb = vec({40, 3, -5, 2, 7, -1});
        // Five nonzero member load values, so every one of them takes part in the comparison.
        const Vector p0 = vec({2, -1, 3, 0.5, -4});
        expectVectorNear(globalResistingForce(*corot.transf, pb, p0), globalResistingForce(*linear.transf, pb, p0),
                         1e-13, "end forces at rest");

        // Displacements and rotations of 1e-6.
        const std::array<double, 12> u = {0.7e-6, -0.4e-6, 1.0e-6, 0.3e-6, -0.9e-6, 0.5e-6,
                                          -0.2e-6, 0.8e-6, 0.6e-6, -1.0e-6, 0.4e-6, 0.9e-6};
        corot.nodes.setTrial(u);
        linear.nodes.setTrial(u);
        ASSERT_EQ(corot.transf->update(), 0);
        const Vector ubLinear = basicTrialDisp(*linear.transf);
        // The two theories differ by terms of second order. With displacements near 1e-6 these are
        // about 1e-12, a relative difference near 1e-6, which the bound of 1e-5 lets through.
        expectVectorNear(basicTrialDisp(*corot.transf), ubLinear, 1e-5, "basic deformations");
    }
}

TEST(CorotCrdTransf, TangentIsTheDerivativeOfTheResistingForceWhenTheEndTriadsAreEqual) {
    // Both ends turned by the same rotation, the ends moved apart and aside:
    // the chord deforms against equal triads.
    const Member& m = skew;
    Bound<CorotCrdTransf3d> b(m);
    const double L = length(m);
    const Matrix kb = elasticBasicStiffness(EA, EIz, EIy, GJ, L);
    // Both ends carry the rotation (0.3, -0.2, 0.4), while node J moves by (0.10, 0.07, -0.10)
    // relative to node I. This stretches and tilts the chord but leaves the end sections parallel.
    const std::array<double, 12> reference = {0.02, -0.01, 0.03, 0.3, -0.2, 0.4, 0.12, 0.06, -0.07, 0.3, -0.2, 0.4};
    b.nodes.setTrial(reference);
    ASSERT_EQ(b.transf->update(), 0);
    // The reference is committed in the transformation and in the nodes, so that every
    // perturbation below can return to it.
    b.transf->commitState();
    b.nodes.commit();
    // Basic forces of an elastic beam with a large initial axial force and
    // end moments, so that every geometric term counts.
    const Vector pb0 = vec({-0.02 * EA, 150, -80, 60, 110, 45});
    // Evaluated anew at each perturbed state, so the differenced force contains both the change of
    // the basic forces through kb and the change of geometry under the forces already present. The
    // axial part of pb0 is -0.02 * 5e4 = -1000.
    auto basicForces = [&] {
        Vector pb = pb0;
        pb.addMatrixVector(1.0, kb, basicTrialDisp(*b.transf), 1.0);
        return pb;
    };
    const Vector p0(5);
    const Vector pbRef = basicForces();
    const Matrix K = globalStiffMatrix(*b.transf, kb, pbRef);

    // Central differences have an error of order h squared. A much smaller step would lose digits
    // in the subtraction of two nearly equal forces.
    const double h = 1e-6;
    Matrix numeric(12, 12);
    for (int j = 0; j < 12; ++j) {
        Vector plus(12), minus(12);
        for (int side = 0; side < 2; ++side) {
            std::array<double, 12> u = reference;
            // One degree of freedom moves at a time, first by +h and then by -h.
            u[j] += side == 0 ? h : -h;
            b.nodes.setTrial(u);
            ASSERT_EQ(b.transf->update(), 0);
            (side == 0 ? plus : minus) = globalResistingForce(*b.transf, basicForces(), p0);
            // Back to the reference state.
            b.nodes.setTrial(reference);
            // Undoes the perturbation before the next one, so that no rotation from an earlier
            // column is carried into later ones. The nodes are set back first.
            b.transf->revertToLastCommit();
        }
        // Column j is the derivative of all twelve end forces with respect to displacement j, the
        // same layout as K.
        for (int i = 0; i < 12; ++i) numeric(i, j) = (plus(i) - minus(i)) / (2 * h);
    }
    expectMatrixNear(K, numeric, 1e-6, "tangent against central differences");
}

// The tangent is taken twice at the same state, with and without N. The material part cancels in
// the difference, and what remains is the geometric stiffness of the axial force.
TEST(CorotCrdTransf, AnAxialForceAloneAddsOnlyNTimesAOnTheTranslations) {
    const Member& m = skew;
    Bound<CorotCrdTransf3d> b(m);
    const std::array<double, 12> u = {0.1, -0.05, 0.2, 0.2, 0.1, -0.3, -0.15, 0.25, 0.05, -0.1, 0.3, 0.2};
    b.nodes.setTrial(u);
    ASSERT_EQ(b.transf->update(), 0);
    const Matrix kb = elasticBasicStiffness(EA, EIz, EIy, GJ, length(m));
    const double N = 1234.5;
    Matrix added = globalStiffMatrix(*b.transf, kb, vec({N, 0, 0, 0, 0, 0}));
    added -= globalStiffMatrix(*b.transf, kb, Vector(6));
    // A = (I - e1 e1^T) / Ln for the deformed chord e1.
    Arr3 e1;
    double Ln = 0;
    for (int i = 0; i < 3; ++i) {
        // The chord runs between the displaced nodes; their rotations, entries 3 to 5 and 9 to 11,
        // do not enter.
        e1[i] = (m.xJ[i] + u[6 + i]) - (m.xI[i] + u[i]);
        Ln += e1[i] * e1[i];
    }
    Ln = std::sqrt(Ln);
    for (double& c : e1) c /= Ln;
    Matrix expected(12, 12);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // The projection removes the direction of the chord. For a chord along x with Ln = 2
            // the block would be diag(0, 617.25, 617.25): the force resists sideways motion only.
            const double NA = N * ((i == j ? 1.0 : 0.0) - e1[i] * e1[j]) / Ln;
            // The blocks of one node are positive and those coupling the two nodes negative, so a
            // common translation causes no force. Rows and columns of the rotations stay zero.
            expected(i, j) = expected(6 + i, 6 + j) = NA;
            expected(i, 6 + j) = expected(6 + i, j) = -NA;
        }
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j) EXPECT_NEAR(added(i, j), expected(i, j), 1e-9 * N / Ln) << i << ", " << j;
}

TEST(CorotCrdTransf, ARotationOfNodeJAboutLocalZIsTheBendingRotationAtJ) {
    Bound<CorotCrdTransf3d> b(inclinedXY);
    Vector x(3), y(3), z(3);
    b.transf->getLocalAxes(x, y, z);
    const double a = 1e-4;
    // The rotation vector is a times the local z axis in global components, placed in the last
    // three entries, which are node J's rotations.
    b.nodes.setTrial({0, 0, 0, 0, 0, 0, 0, 0, 0, a * z(0), a * z(1), a * z(2)});
    ASSERT_EQ(b.transf->update(), 0);
    EXPECT_NEAR(b.transf->getNaturalDeformation(4), a, 1e-8 * a * 100);
    const Vector ub = basicTrialDisp(*b.transf);
    // Entry 2 of the basic deformations is the rotation about z at node J, and entry 5 is the
    // twist, which this rotation must not produce.
    EXPECT_NEAR(ub(2), a, 1e-6 * a);
    EXPECT_NEAR(ub(5), 0.0, 1e-15);
    // A second update with the same displacements changes nothing.
    ASSERT_EQ(b.transf->update(), 0);
    EXPECT_NEAR(basicTrialDisp(*b.transf)(2), ub(2), 1e-18);
    // The increment since the previous update must be exactly zero, as the nodes have not moved
    // between the two.
    EXPECT_EQ(maxAbs(basicIncrDeltaDisp(*b.transf)), 0.0);
}

TEST(CorotCrdTransf, DisplacementsPresentAtInitializeAreNoDeformation) {
    BeamNodes nodes(skew.xI, skew.xJ);
    // Relative to node I, node J is displaced by (0.3, -0.3, 0.3), and the two ends have different
    // rotations.
    nodes.setTrial({0.1, 0.2, -0.1, 0.3, 0.1, -0.2, 0.4, -0.1, 0.2, -0.1, 0.5, 0.2});
    nodes.commit();
    CorotCrdTransf3d t(1, vec({0.2, 0.3, 1}), vec({0, 0, 0}), vec({0, 0, 0}));
    ASSERT_EQ(t.initialize(nodes.I.get(), nodes.J.get()), 0);
    ASSERT_EQ(t.update(), 0);
    for (int i = 0; i < 7; ++i) EXPECT_NEAR(t.getNaturalDeformation(i), 0.0, 1e-15);
    double L = 0;
    // The initial chord includes these displacements: (2.3, 0.9, 1.4), with length sqrt(8.06),
    // about 2.839, instead of the 2.579 between the node coordinates.
    for (int i = 0; i < 3; ++i) L += std::pow(skew.xJ[i] - skew.xI[i] + (i == 0 ? 0.3 : i == 1 ? -0.3 : 0.3), 2);
    EXPECT_NEAR(t.getInitialLength(), std::sqrt(L), 1e-15);
}

TEST(CorotCrdTransf, RevertsReturnToTheCommittedAndTheInitialState) {
    Bound<CorotCrdTransf3d> b(skew);
    const std::array<double, 12> committed = {0.01, 0.02, 0, 0.1, 0, 0.05, 0.03, 0, 0.02, 0, 0.2, 0};
    b.nodes.setTrial(committed);
    ASSERT_EQ(b.transf->update(), 0);
    b.transf->commitState();
    b.nodes.commit();
    double kept[7];
    // Stored as numbers because the next update overwrites the natural deformations.
    for (int i = 0; i < 7; ++i) kept[i] = b.transf->getNaturalDeformation(i);

    b.nodes.setTrial({0.05, 0, 0.01, 0.3, 0.1, 0, 0, 0.02, 0, 0.1, 0, 0.3});
    ASSERT_EQ(b.transf->update(), 0);
    // Shows that the trial state has really left the committed one; otherwise the checks after the
    // revert would prove nothing.
    EXPECT_GT(maxAbs(basicIncrDisp(*b.transf)), 1e-3);
    // The nodes go back first, so the transformation finds the committed displacements when it
    // reverts.
    b.nodes.I->revertToLastCommit();
    b.nodes.J->revertToLastCommit();
    EXPECT_EQ(b.transf->revertToLastCommit(), 0);
    for (int i = 0; i < 7; ++i) EXPECT_NEAR(b.transf->getNaturalDeformation(i), kept[i], 1e-15);
    EXPECT_LT(maxAbs(basicIncrDisp(*b.transf)), 1e-15);

    // An empty list fills all twelve displacements with zero, which puts the nodes at their start
    // before revertToStart.
    b.nodes.setTrial({});
    EXPECT_EQ(b.transf->revertToStart(), 0);
    for (int i = 0; i < 7; ++i) EXPECT_NEAR(b.transf->getNaturalDeformation(i), 0.0, 1e-15);
}

// ---------------------------------------------------------------- failures

TEST(CorotCrdTransf, AZeroDeformedLengthFailsTheUpdateAndTheGettersAnswerZero) {
    // Another object's valid state sits in the shared frame.
    Bound<CorotCrdTransf3d> other(skew);
    // The rotations give this object a state different from the one at rest, so that values taken
    // from it by mistake would be visible below.
    other.nodes.setTrial({0, 0, 0, 0.1, 0, 0, 0, 0, 0, 0, 0.2, 0});
    ASSERT_EQ(other.transf->update(), 0);

    Bound<CorotCrdTransf3d> b(inclinedXY);
    b.nodes.setTrial({0, 0, 0, 0, 0, 0, -1, -1, 0, 0, 0, 0});
    int code = 0;
    EXPECT_EQ(errorsOf([&] { code = b.transf->update(); }), "\nthe corotational transformation: the ends of the deformed element coincide (length 0)\n");
    EXPECT_EQ(code, -2);
    const Matrix kb = elasticBasicStiffness(EA, EIz, EIy, GJ, 1);
    // The getters run inside a capture only to keep their messages out of the test output; the
    // text is not compared.
    errorsOf([&] {
        EXPECT_EQ(maxAbs(globalResistingForce(*b.transf, vec({1, 2, 3, 4, 5, 6}), Vector(5))), 0.0);
        EXPECT_EQ(maxAbs(globalStiffMatrix(*b.transf, kb, vec({1, 2, 3, 4, 5, 6}))), 0.0);
        EXPECT_EQ(maxAbs(initialGlobalStiffMatrix(*b.transf, kb)), 0.0);
    });
    // The natural deformations are those of the last good update.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(b.transf->getNaturalDeformation(i), 0.0);
}

// Both cases only turn the nodes, so the chord keeps its length of 2 and the zero-length check is
// not what stops the update. The code is -3 here, against -2 for coinciding ends.
TEST(CorotCrdTransf, StatesWithoutAFiniteTangentFailTheUpdate) {
    struct Case {
        const char* what;
        std::array<double, 12> u;
        const char* message;
    };
    // Node I turned 90 degrees about z and node J -atan(3/4): the mean
    // rotation is the identity, so end I stands at 90 degrees to the frame.
    const Case cases[] = {
        {"natural rotation of 90 degrees",
         {0, 0, 0, 0, 0, pi / 2, 0, 0, 0, 0, 0, -std::atan(0.75)},
         "\nthe corotational transformation: a natural rotation of 90 degrees at end I\n"},
        {"end triads half a turn apart",
         {0, 0, 0, 0, 0, 0, 0, 0, 0, pi, 0, 0},
         "\nthe corotational transformation: the element's end sections turned 180 degrees against each other\n"},
    };
    const Member alongX = {{0, 0, 0}, {2, 0, 0}, {0, 0, 1}};
    for (const Case& c : cases) {
        Bound<CorotCrdTransf3d> b(alongX);
        b.nodes.setTrial(c.u);
        int code = 0;
        EXPECT_EQ(errorsOf([&] { code = b.transf->update(); }), c.message) << c.what;
        EXPECT_EQ(code, -3) << c.what;
        // A tangent of 90 degrees or a division by zero must not leave infinities or NaN in the
        // stored deformations.
        for (int i = 0; i < 7; ++i) EXPECT_TRUE(std::isfinite(b.transf->getNaturalDeformation(i))) << c.what;
        // Back to the committed state, the transformation works again.
        b.nodes.setTrial({});
        b.transf->revertToLastCommit();
        // A failed update must not damage the committed state: after the revert the same object
        // updates normally.
        EXPECT_EQ(b.transf->update(), 0) << c.what;
        for (int i = 0; i < 7; ++i) EXPECT_NEAR(b.transf->getNaturalDeformation(i), 0.0, 1e-15) << c.what;
    }
}

TEST(CorotCrdTransf, ConstructorReplacesABadPlaneVectorAndRefusesJointOffsets) {
    std::unique_ptr<CorotCrdTransf3d> t;
    // The plane vector has two entries, so the constructor reports it and uses (0, 0, 1). The
    // object remains usable, as the printout shows.
    EXPECT_EQ(errorsOf([&] { t = std::make_unique<CorotCrdTransf3d>(3, vec({1, 0}), vec({0, 0, 0}), vec({0, 0, 0})); }),
              "CorotCrdTransf3d::CorotCrdTransf3d:  Vector that defines local xz plane is invalid\n"
              "Size must be 3\n. Using (0,0,1)");
    std::ostringstream out;
    t->Print(out);
    EXPECT_EQ(out.str(), "\nCrdTransf: 3 Type: CorotCrdTransf3d\tvAxis: 0 0 1 \n\tnodeI Offset: 0 0 0 \n"
                         "\tnodeJ Offset: 0 0 0 \n");

    // Two complaints from one construction: node J's offset has the wrong size, and node I's
    // offset is valid in size but not zero. Both print as zeros afterwards, while the plane vector
    // (0, 1, 0) is kept.
    EXPECT_EQ(errorsOf([&] { t = std::make_unique<CorotCrdTransf3d>(3, vec({0, 1, 0}), vec({0, 0, 0.5}), vec({0, 0})); }),
              "CorotCrdTransf3d::CorotCrdTransf3d:  Invalid rigid joint offset vector for node J\nSize must be 3\n"
              "CorotCrdTransf3d::CorotCrdTransf3d: rigid joint zones not implemented yet\nUsing zero values\n");
    std::ostringstream printed;
    t->Print(printed);
    EXPECT_EQ(printed.str(), "\nCrdTransf: 3 Type: CorotCrdTransf3d\tvAxis: 0 1 0 \n\tnodeI Offset: 0 0 0 \n"
                             "\tnodeJ Offset: 0 0 0 \n");
}

TEST(CorotCrdTransf, ACopyOfThePrototypeBindsLikeTheOriginal) {
    CorotCrdTransf3d prototype(4, vec({0.2, 0.3, 1}), vec({0, 0, 0}), vec({0, 0, 0}));
    // The copy is taken before the prototype is initialized and is owned by the caller. Both
    // objects are then bound to the same two nodes.
    std::unique_ptr<CrdTransf> copy(prototype.getCopy3d());
    BeamNodes nodes(skew.xI, skew.xJ);
    ASSERT_EQ(prototype.initialize(nodes.I.get(), nodes.J.get()), 0);
    ASSERT_EQ(copy->initialize(nodes.I.get(), nodes.J.get()), 0);
    EXPECT_EQ(copy->getTag(), 4);
    nodes.setTrial({0.01, 0, 0.02, 0.1, 0, 0, 0, 0.03, 0, 0, 0.2, 0});
    const Matrix kb = elasticBasicStiffness(EA, EIz, EIy, GJ, length(skew));
    const Vector pb = vec({10, 2, 3, 4, 5, 6});
    const Matrix K = globalStiffMatrix(prototype, kb, pb);
    expectMatrixNear(globalStiffMatrix(*copy, kb, pb), K, 1e-15, "stiffness of the copy");
}

TEST(CorotCrdTransf, RatesAndPointsAreNotProvidedAndSaySo) {
    Bound<CorotCrdTransf3d> b(skew);
    // The expected text joins the messages in the order of the calls; the last two end without a
    // line break. The checks inside are nonfatal, so all four calls run.
    std::string errors = errorsOf([&] {
        EXPECT_EQ(maxAbs(basicTrialVel(*b.transf)), 0.0);
        EXPECT_EQ(maxAbs(basicTrialAccel(*b.transf)), 0.0);
        EXPECT_EQ(maxAbs(pointGlobalCoordFromLocal(*b.transf, vec({1, 0, 0}))), 0.0);
        EXPECT_EQ(maxAbs(pointGlobalDisplFromBasic(*b.transf, 0.5, vec({1, 0, 0}))), 0.0);
    });
    EXPECT_EQ(errors,
              "WARNING CorotCrdTransf3d::getBasicTrialVel() - has not been implemented yet. Returning zeros.\n"
              "WARNING CorotCrdTransf3d::getBasicTrialAccel() - has not been implemented yet. Returning zeros.\n"
              " CorotCrdTransf3d::getPointGlobalCoordFromLocal: not implemented yet"
              " CorotCrdTransf3d::getPointGlobalDisplFromBasic: not implemented yet");
}

// ---------------------------------------------------------------- records

TEST(CorotCrdTransf, ARecordSavedMidRotationGivesTheSameNextUpdate) {
    const Member& m = skew;
    Bound<CorotCrdTransf3d> original(m);
    // Node J turns in committed steps about a skew axis while moving aside.
    std::array<double, 12> u{};
    for (int k = 1; k <= 4; ++k) {
        u = {0.01 * k, 0, -0.005 * k, 0.05 * k, 0, 0.02 * k, 0.02 * k, 0.03 * k, 0, 0.15 * k, -0.1 * k, 0.2 * k};
        original.nodes.setTrial(u);
        ASSERT_EQ(original.transf->update(), 0);
        original.transf->commitState();
        original.nodes.commit();
    }
    RestartFile file;
    file.write([&](Channel& out) { ASSERT_EQ(original.transf->sendSelf(0, out), 0); });
    Vector record(48);
    // Reads the raw vector first, to check single entries of the layout; the same file is read
    // again below by receiveSelf. An ASSERT in the lambda leaves the lambda only.
    file.read([&](Channel& in) { ASSERT_EQ(in.receiveVector(0, 0, record), 0); });
    EXPECT_EQ(record(33), 0.0);
    // Entry 46 is the initial length, stored without loss, hence the exact comparison.
    EXPECT_EQ(record(46), length(m));

    FEM_ObjectBroker broker;
    // Tag 6 makes the broker create a CorotCrdTransf3d, which the static_cast further down relies
    // on.
    std::unique_ptr<CrdTransf> restored(broker.getNewCrdTransf(6));
    ASSERT_NE(restored, nullptr);
    file.read([&](Channel& in) { ASSERT_EQ(restored->receiveSelf(0, in, broker), 0); });
    // The restored model's nodes hold the committed displacements.
    ASSERT_EQ(restored->initialize(original.nodes.I.get(), original.nodes.J.get()), 0);
    // The order is receive, initialize, update. initialize connects the nodes and must leave the
    // state read from the record in place.
    ASSERT_EQ(restored->update(), 0);
    auto& back = static_cast<CorotCrdTransf3d&>(*restored);
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(back.getNaturalDeformation(i), original.transf->getNaturalDeformation(i), 1e-15) << i;
    // Guards against a comparison of values that are all nearly zero, which would agree whatever
    // was restored.
    EXPECT_GT(std::abs(back.getNaturalDeformation(4)), 1e-3) << "the member is bent";

    // The next step.
    u[9] += 0.05;
    // Node J's rotation about x and node I's displacement along z both change, so the next update
    // starts from the committed rotations and the chord together.
    u[2] += 0.01;
    original.nodes.setTrial(u);
    ASSERT_EQ(original.transf->update(), 0);
    // Both transformations are bound to the same nodes, so one setTrial serves the two updates.
    ASSERT_EQ(back.update(), 0);
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(back.getNaturalDeformation(i), original.transf->getNaturalDeformation(i), 1e-15) << i;
    const Matrix kb = elasticBasicStiffness(EA, EIz, EIy, GJ, length(m));
    const Vector pb = vec({100, 20, -30, 15, 5, 8});
    const Matrix K = globalStiffMatrix(*original.transf, kb, pb);
    expectMatrixNear(globalStiffMatrix(back, kb, pb), K, 1e-13, "stiffness");
    // Equal natural deformations are not enough: the stiffness and the end forces also depend on
    // the current frame, so they are compared as well.
    const Vector f = globalResistingForce(*original.transf, pb, Vector(5));
    expectVectorNear(globalResistingForce(back, pb, Vector(5)), f, 1e-13, "forces");
}

TEST(CorotCrdTransf, RecordKeepsTheInitialDisplacements) {
    BeamNodes nodes(skew.xI, skew.xJ);
    nodes.setTrial({0, 0, 0.1, 0, 0, 0, 0.2, 0, 0, 0, 0, 0.1});
    nodes.commit();
    CorotCrdTransf3d t(2, vec({0.2, 0.3, 1}), vec({0, 0, 0}), vec({0, 0, 0}));
    ASSERT_EQ(t.initialize(nodes.I.get(), nodes.J.get()), 0);
    RestartFile file;
    file.write([&](Channel& out) { ASSERT_EQ(t.sendSelf(0, out), 0); });
    Vector record(48);
    file.read([&](Channel& in) { ASSERT_EQ(in.receiveVector(0, 0, record), 0); });
    const double expected[12] = {0, 0, 0.1, 0, 0, 0, 0.2, 0, 0, 0, 0, 0.1};
    // The initial displacements take entries 34 to 45 of the record, node I's six first and then
    // node J's.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(record(34 + i), expected[i]) << "initial displacement " << i;

    // Default constructed, so the plane vector and the initial displacements can come only from
    // the record.
    CorotCrdTransf3d restored;
    file.read([&](Channel& in) { ASSERT_EQ(restored.receiveSelf(0, in, the_serialize_broker), 0); });
    ASSERT_EQ(restored.initialize(nodes.I.get(), nodes.J.get()), 0);
    // With the initial displacements the chord is (2.2, 1.2, 1.0), about 2.698 long. Exact
    // equality shows that initialize on the restored object arrives at the same length as on the
    // first one.
    EXPECT_EQ(restored.getInitialLength(), t.getInitialLength());
    ASSERT_EQ(restored.update(), 0);
    // Had the initial displacements been lost, the nodes' present displacements would appear here
    // as a stretch and a twist.
    for (int i = 0; i < 7; ++i) EXPECT_NEAR(restored.getNaturalDeformation(i), 0.0, 1e-15);

}
