// The linear and P-Delta transformations: stiffness against the textbook
// beam, rigid-body modes, joint offsets as rigid links, the P-Delta terms
// against the cantilever, initial displacements, failures and records.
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
#include "transformations/PDeltaCrdTransf3d.h"

namespace {

// EIz and EIy differ, so a mix-up of the two bending planes shows up in the stiffness comparisons
// instead of cancelling out.
constexpr double EA = 2.1e6, EIz = 3.4e3, EIy = 1.2e3, GJ = 0.8e3;

// A member's geometry: nodes, vecxzPlane, joint offsets.
struct Geometry {
    Arr3 xI, xJ, v, oI, oJ;
};

// With v along global Z, y = v x x = (0, 1, 0) and z = (0, 0, 1), so local and global axes
// coincide. The length is 4.
const Geometry alongX = {{0, 0, 0}, {4, 0, 0}, {0, 0, 1}, {0, 0, 0}, {0, 0, 0}};
const Geometry skewMember = {{1, 2, 3}, {4, -1, 5.5}, {0.3, 1, -0.2}, {0, 0, 0}, {0, 0, 0}};
// The member runs between the offset ends (1.2, 1.9, 3.35) and (3.7, -0.75, 5.6). Its length is
// sqrt(18.335), about 4.282, against about 4.924 between the nodes themselves.
const Geometry skewWithOffsets = {{1, 2, 3}, {4, -1, 5.5}, {0.3, 1, -0.2}, {0.2, -0.1, 0.35}, {-0.3, 0.25, 0.1}};
// The offset at J tilts the chord to (0.1, 0.2, 3). The member is exactly vertical only in a test
// that clears the offsets first.
const Geometry vertical = {{0, 0, 0}, {0, 0, 3}, {1, 0, 0}, {0, 0, 0}, {0.1, 0.2, 0}};

Vector asVector(const Arr3& a) { return vec({a[0], a[1], a[2]}); }

template <class T>
std::unique_ptr<T> make(const Geometry& g, int tag = 1) {
    // The constructor takes the plane vector first, then the offset at I, then the one at J.
    // Swapping the last two would still compile, as the three have one type.
    return std::make_unique<T>(tag, asVector(g.v), asVector(g.oI), asVector(g.oJ));
}

// The local axes of a member as rows: x along the chord between the offset
// ends, y normal to the plane of x and v, z completing the right-handed set.
Rot localAxes(const Geometry& g) {
    Arr3 x, y, z;
    double L = 0;
    for (int i = 0; i < 3; ++i) {
        x[i] = (g.xJ[i] + g.oJ[i]) - (g.xI[i] + g.oI[i]);
        L += x[i] * x[i];
    }
    // The divisions below need distinct offset ends and a v that is not parallel to the chord.
    // Otherwise L or ny is zero and the axes turn into NaN.
    L = std::sqrt(L);
    for (double& c : x) c /= L;
    y = {g.v[1] * x[2] - g.v[2] * x[1], g.v[2] * x[0] - g.v[0] * x[2], g.v[0] * x[1] - g.v[1] * x[0]};
    const double ny = std::sqrt(y[0] * y[0] + y[1] * y[1] + y[2] * y[2]);
    for (double& c : y) c /= ny;
    // x and y are unit vectors at right angles by now, so their cross product already has length
    // one and needs no scaling.
    z = {x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2], x[0] * y[1] - x[1] * y[0]};
    return {x, y, z};
}

// Worked out from the geometry alone, so that it can serve as an independent check on
// getInitialLength().
double lengthOf(const Geometry& g) {
    double s = 0;
    for (int i = 0; i < 3; ++i) s += std::pow((g.xJ[i] + g.oJ[i]) - (g.xI[i] + g.oI[i]), 2);
    return std::sqrt(s);
}

// The textbook 12x12 stiffness of a 3-D Euler-Bernoulli beam in its local
// axes (u, v, w, rx, ry, rz at I, then at J).
Matrix textbookLocalStiffness(double L) {
    Matrix k(12, 12);
    // Each call writes the entry and its mirror image, so only the upper triangle is listed below.
    // The couplings of w with ry have the opposite sign to those of v with rz, because a positive
    // ry tilts the axis towards negative w. For L = 4, k(1,1) = 12 * 3400 / 64 = 637.5 and k(1,5)
    // = 6 * 3400 / 16 = 1275.
    auto set = [&](int i, int j, double value) { k(i, j) = k(j, i) = value; };
    const double L2 = L * L, L3 = L2 * L;
    set(0, 0, EA / L), set(6, 6, EA / L), set(0, 6, -EA / L);
    set(3, 3, GJ / L), set(9, 9, GJ / L), set(3, 9, -GJ / L);
    // Bending in the local x-y plane (v, rz).
    set(1, 1, 12 * EIz / L3), set(1, 5, 6 * EIz / L2), set(1, 7, -12 * EIz / L3), set(1, 11, 6 * EIz / L2);
    set(5, 5, 4 * EIz / L), set(5, 7, -6 * EIz / L2), set(5, 11, 2 * EIz / L);
    set(7, 7, 12 * EIz / L3), set(7, 11, -6 * EIz / L2), set(11, 11, 4 * EIz / L);
    // Bending in the local x-z plane (w, ry).
    set(2, 2, 12 * EIy / L3), set(2, 4, -6 * EIy / L2), set(2, 8, -12 * EIy / L3), set(2, 10, -6 * EIy / L2);
    set(4, 4, 4 * EIy / L), set(4, 8, 6 * EIy / L2), set(4, 10, 2 * EIy / L);
    set(8, 8, 12 * EIy / L3), set(8, 10, 6 * EIy / L2), set(10, 10, 4 * EIy / L);
    return k;
}

// G^T k G with G = diag(R, R, R, R), R holding the local axes as rows.
Matrix rotated(const Matrix& k, const Rot& R) {
    Matrix out(12, 12);
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j) {
            double s = 0;
            for (int a = 0; a < 12; ++a)
                for (int b = 0; b < 12; ++b) {
                    // G is block diagonal, so a local DOF contributes only to the global DOFs of
                    // its own triple. For i = 7, for example, only a = 6, 7, 8 count, each with
                    // R[a - 6][1].
                    if (a / 3 != i / 3 || b / 3 != j / 3) continue;
                    s += R[a % 3][i % 3] * k(a, b) * R[b % 3][j % 3];
                }
            out(i, j) = s;
        }
    return out;
}

// The rigid-link map of both ends: u_end = u_node + theta x o.
Matrix rigidLinks(const Arr3& oI, const Arr3& oJ) {
    // An end without an offset keeps its identity block, so its DOFs pass through unchanged.
    Matrix H(12, 12);
    for (int i = 0; i < 12; ++i) H(i, i) = 1.0;
    const Arr3* o[2] = {&oI, &oJ};
    for (int end = 0; end < 2; ++end) {
        const Arr3& f = *o[end];
        // theta x o = -S(o) theta
        const double W[3][3] = {{0, f[2], -f[1]}, {-f[2], 0, f[0]}, {f[1], -f[0], 0}};
        // The block couples the translations of an end to the rotations of the same node, hence
        // the column offset of 3. Its first row gives theta_y * f_z - theta_z * f_y, the first
        // component of theta x f.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) H(6 * end + i, 6 * end + 3 + j) = W[i][j];
    }
    return H;
}

Matrix product(const Matrix& a, const Matrix& b) { return a * b; }
Matrix transposed(const Matrix& a) {
    Matrix t(a.columnCount(), a.rowCount());
    for (int i = 0; i < a.rowCount(); ++i)
        for (int j = 0; j < a.columnCount(); ++j) t(j, i) = a(i, j);
    return t;
}

// The six rigid-body modes of two nodes: three translations, three small
// rotations about the origin.
std::vector<std::array<double, 12>> rigidModes(const Arr3& xI, const Arr3& xJ) {
    std::vector<std::array<double, 12>> modes;
    for (int d = 0; d < 3; ++d) {
        std::array<double, 12> m{};
        m[d] = m[6 + d] = 1.0;
        modes.push_back(m);
    }
    for (int d = 0; d < 3; ++d) {
        Arr3 w{};
        w[d] = 1.0;
        std::array<double, 12> m{};
        const Arr3* x[2] = {&xI, &xJ};
        for (int end = 0; end < 2; ++end) {
            const Arr3& p = *x[end];
            // Displacement w x p of a point p under a unit rotation. About global Z, a node at (4,
            // 0, 0) moves by (0, 4, 0).
            const Arr3 u = {w[1] * p[2] - w[2] * p[1], w[2] * p[0] - w[0] * p[2], w[0] * p[1] - w[1] * p[0]};
            for (int i = 0; i < 3; ++i) {
                m[6 * end + i] = u[i];
                m[6 * end + 3 + i] = w[i];
            }
        }
        modes.push_back(m);
    }
    return modes;
}

template <class T>
struct Bound {
    // make() and the initialize call below use the same geometry, so the offsets always match the
    // nodes. A failure is reported with EXPECT because the ASSERT macros return from the function,
    // which a constructor does not allow; the test therefore goes on after it.
    Bound(const Geometry& g) : nodes(g.xI, g.xJ), transf(make<T>(g)) {
        EXPECT_EQ(transf->initialize(nodes.I.get(), nodes.J.get()), 0);
    }
    // Declared before transf, so the nodes are built first and destroyed last. The transformation
    // keeps reading them after initialize, as the update() calls in the tests show.
    BeamNodes nodes;
    std::unique_ptr<T> transf;
};

}  // namespace

template <class T>
class SmallDispFamily : public ::testing::Test {};
using SmallDispClasses = ::testing::Types<LinearCrdTransf3d, PDeltaCrdTransf3d>;
// Every TYPED_TEST of this suite runs once for each class in the list, with TypeParam standing for
// it. A class added there must meet the expectations of all of them, including those on class tags
// and printed text.
TYPED_TEST_SUITE(SmallDispFamily, SmallDispClasses);

TYPED_TEST(SmallDispFamily, ElasticStiffnessIsTheTextbookBeamRotatedIntoGlobalAxes) {
    for (const Geometry& g : {alongX, skewMember, vertical}) {
        Geometry plain = g;
        // The textbook matrix joins the two nodes directly, so the offset that "vertical" carries
        // at J has to go.
        plain.oI = plain.oJ = {0, 0, 0};
        Bound<TypeParam> b(plain);
        const double L = lengthOf(plain);
        EXPECT_DOUBLE_EQ(b.transf->getInitialLength(), L);
        const Matrix expected = rotated(textbookLocalStiffness(L), localAxes(plain));
        // The basic system holds six values, with the rigid-body motion left out. The
        // transformation has to expand this matrix to the full twelve DOFs.
        const Matrix kb = elasticBasicStiffness(EA, EIz, EIy, GJ, L);
        expectMatrixNear(initialGlobalStiffMatrix(*b.transf, kb), expected, 1e-12, "initial stiffness");
        // Without an axial force the tangent is the same matrix.
        expectMatrixNear(globalStiffMatrix(*b.transf, kb, vec({0, 5, -3, 2, 1, 4})), expected, 1e-12, "tangent");
        // Rotating the local textbook matrix gives it too.
        expectMatrixNear(globalMatrixFromLocal(*b.transf, textbookLocalStiffness(L)), expected, 1e-12,
                         "from local");
    }
    // Along global X the local axes are the global ones.
    Bound<TypeParam> b(alongX);
    Vector x(3), y(3), z(3);
    ASSERT_EQ(b.transf->getLocalAxes(x, y, z), 0);
    expectVectorNear(x, vec({1, 0, 0}), 1e-15, "x");
    expectVectorNear(y, vec({0, 1, 0}), 1e-15, "y");
    expectVectorNear(z, vec({0, 0, 1}), 1e-15, "z");
}

TYPED_TEST(SmallDispFamily, RigidBodyModesGiveNoDeformationAndNoForce) {
    for (const Geometry& g : {skewMember, skewWithOffsets, vertical}) {
        Bound<TypeParam> b(g);
        const double L = lengthOf(g);
        const Matrix kb = elasticBasicStiffness(EA, EIz, EIy, GJ, L);
        // The first basic force, the axial one, is zero on purpose of the check: with an axial
        // force N the P-Delta tangent adds N/L terms on the relative transverse displacement, and
        // a rigid rotation would then produce forces.
        const Matrix K = globalStiffMatrix(*b.transf, kb, vec({0, 1, 2, 3, 4, 5}));
        for (const auto& mode : rigidModes(g.xI, g.xJ)) {
            Vector m(12);
            for (int i = 0; i < 12; ++i) m(i) = mode[i];
            Vector f(12);
            f.addMatrixVector(0.0, K, m, 1.0);
            EXPECT_LT(maxAbs(f), 1e-12 * maxAbs(K)) << "stiffness times a rigid mode";
            // The mode has a rotation of a full radian. It gives zero deformation only because the
            // kinematics of both classes are linear in the displacements, so the size of the mode
            // does not matter.
            b.nodes.setTrial(mode);
            b.transf->update();
            EXPECT_LT(maxAbs(basicTrialDisp(*b.transf)), 1e-14) << "basic deformations of a rigid mode";
        }
    }
}

TYPED_TEST(SmallDispFamily, AJointOffsetActsAsARigidLink) {
    // The same member once with offsets, once with its nodes at the offset ends.
    Geometry moved = skewWithOffsets;
    // After this the chord of the moved geometry equals that of the linked one, so both members
    // have the same length and local axes, and the results can be compared component by component.
    for (int i = 0; i < 3; ++i) {
        moved.xI[i] += moved.oI[i];
        moved.xJ[i] += moved.oJ[i];
    }
    moved.oI = moved.oJ = {0, 0, 0};
    Bound<TypeParam> withLinks(skewWithOffsets);
    Bound<TypeParam> plain(moved);
    ASSERT_NEAR(withLinks.transf->getInitialLength(), plain.transf->getInitialLength(), 1e-14);

    const Vector q = vec({120, 35, -12, 8, 22, -5});
    const Vector p0 = vec({3, -2, 4, 1.5, -0.5});
    const Vector linked = globalResistingForce(*withLinks.transf, q, p0);
    const Vector direct = globalResistingForce(*plain.transf, q, p0);
    const Arr3* o[2] = {&skewWithOffsets.oI, &skewWithOffsets.oJ};
    for (int end = 0; end < 2; ++end) {
        const double* F = &direct.getData()[6 * end];
        const Arr3& r = *o[end];
        // Moving a force F from the member end to the node adds the moment r x F. For r = (0.2,
        // -0.1, 0.35) and F = (0, 0, 10) that is (-1, -2, 0).
        const Arr3 oxF = {r[1] * F[2] - r[2] * F[1], r[2] * F[0] - r[0] * F[2], r[0] * F[1] - r[1] * F[0]};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(linked(6 * end + i), F[i], 1e-12 * maxAbs(direct)) << "force";
            EXPECT_NEAR(linked(6 * end + 3 + i), direct(6 * end + 3 + i) + oxF[i], 1e-12 * maxAbs(direct))
                << "moment at the node";
        }
    }
    const Matrix kb = elasticBasicStiffness(EA, EIz, EIy, GJ, plain.transf->getInitialLength());
    const Matrix H = rigidLinks(skewWithOffsets.oI, skewWithOffsets.oJ);
    // With u_end = H u_node, equal work at both places gives f_node = H^T f_end, and so K_node =
    // H^T K_end H.
    const Matrix expected = product(transposed(H), product(initialGlobalStiffMatrix(*plain.transf, kb), H));
    expectMatrixNear(initialGlobalStiffMatrix(*withLinks.transf, kb), expected, 1e-12, "linked stiffness");
}

TYPED_TEST(SmallDispFamily, InitializeRefusesMissingNodesCoincidentEndsAndAParallelPlaneVector) {
    // Class tag 4 is the linear transformation; in this suite the only other one is 5, the P-Delta
    // one. The name is needed because the messages are compared word for word.
    const std::string name = TypeParam::classTag == 4 ? "LinearCrdTransf3d" : "PDeltaCrdTransf3d";
    BeamNodes nodes({1, 1, 1}, {1, 1, 4});
    {
        // This plane vector is at right angles to the chord (0, 0, 3), so the missing node is the
        // only reason left to refuse.
        TypeParam t(1, vec({1, 0, 0}));
        int code = 0;
        EXPECT_EQ(errorsOf([&] { code = t.initialize(nodes.I.get(), nullptr); }),
                  "\n" + name + "::initialize\ninvalid pointers to the element nodes\n");
        EXPECT_EQ(code, -1);
    }
    {
        BeamNodes same({1, 1, 1}, {1, 1, 1});
        TypeParam t(1, vec({1, 0, 0}));
        int code = 0;
        // The element names itself and says why; the transformation adds no line.
        EXPECT_EQ(errorsOf([&] { code = t.initialize(same.I.get(), same.J.get()); }), "");
        EXPECT_EQ(code, -2);
        // The length stays at zero after this refusal, unlike in the next case.
        EXPECT_EQ(t.getInitialLength(), 0.0);
    }
    {
        // Parallel to the chord, so the cross product that should give the local y axis vanishes.
        TypeParam t(1, vec({0, 0, 2}));
        int code = 0;
        // Silent: the beam names itself, the vector and the axis from these.
        EXPECT_EQ(errorsOf([&] { code = t.initialize(nodes.I.get(), nodes.J.get()); }), "");
        EXPECT_EQ(code, -3);
        // The length is set before the axes are tried, so it is already valid when the plane
        // vector is refused.
        EXPECT_EQ(t.getInitialLength(), 3.0);
        double v[3], axis[3];
        ASSERT_TRUE(t.planeVectorAndAxis(v, axis));
        for (int i = 0; i < 3; ++i) {
            // The plane vector comes back as it was given, with length 2, while the axis comes
            // back normalised: (0, 0, 3) becomes (0, 0, 1).
            EXPECT_EQ(v[i], i == 2 ? 2.0 : 0.0);
            EXPECT_EQ(axis[i], i == 2 ? 1.0 : 0.0);
        }
    }
}

TYPED_TEST(SmallDispFamily, OffsetsOfTheWrongSizeOrZeroLengthAreNone) {
    const std::string name = TypeParam::classTag == 4 ? "LinearCrdTransf3d" : "PDeltaCrdTransf3d";
    std::unique_ptr<TypeParam> t;
    EXPECT_EQ(errorsOf([&] {
                  t = std::make_unique<TypeParam>(7, vec({0, 0, 1}), vec({1, 2}), vec({0, 0, 0}));
              }),
              name + "::" + name + ":  Invalid rigid joint offset vector for node I\nSize must be 3\n");
    std::ostringstream out;
    t->Print(out);
    // The P-Delta class ends its type line with a newline and the linear class does not, so the
    // expected text depends on the class tag.
    const std::string typeLine = "\nCrdTransf: 7 Type: " + name + (TypeParam::classTag == 5 ? "\n" : "");
    EXPECT_EQ(out.str(), typeLine);

    TypeParam withOffset(7, vec({0, 0, 1}), vec({0, 0, 0}), vec({0.5, -1, 2}));
    std::ostringstream printed;
    withOffset.Print(printed);
    EXPECT_EQ(printed.str(), typeLine + "\tNode J offset: 0.5 -1 2\n");
}

TYPED_TEST(SmallDispFamily, DisplacementsPresentAtTheFirstInitializeAreTheReferenceState) {
    BeamNodes nodes({0, 0, 0}, {3, 0, 0});
    // Node J already moved up by 4 and turned.
    nodes.setTrial({0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0.1});
    // Committing makes this state the base of the nodes' increments, so that the increment checked
    // further down counts from 0.1.
    nodes.commit();
    TypeParam t(1, vec({0, 0, 1}));
    ASSERT_EQ(t.initialize(nodes.I.get(), nodes.J.get()), 0);
    // The chord runs from (0, 0, 0) to (3, 4, 0), a 3-4-5 triangle: length 5 and direction (0.6,
    // 0.8, 0).
    EXPECT_DOUBLE_EQ(t.getInitialLength(), 5.0);
    Vector x(3), y(3), z(3);
    t.getLocalAxes(x, y, z);
    expectVectorNear(x, vec({0.6, 0.8, 0}), 1e-15, "x of the displaced chord");
    EXPECT_LT(maxAbs(basicTrialDisp(t)), 1e-15);

    // Moving on: only the further displacement deforms the member.
    nodes.setTrial({0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0.1 + 0.002});
    // Entry 2 is the rotation of end J about local z, which here is global Z. The translations are
    // unchanged, so the chord does not turn and the result is 0.102 - 0.1 = 0.002.
    EXPECT_NEAR(basicTrialDisp(t)(2), 0.002, 1e-15);
    // The increment getters see the nodes' own increments.
    EXPECT_NEAR(basicIncrDisp(t)(2), 0.002, 1e-15);

    // A second initialize does not read the displacements again, and a copy
    // reads its own at its first initialize.
    ASSERT_EQ(t.initialize(nodes.I.get(), nodes.J.get()), 0);
    EXPECT_NEAR(basicTrialDisp(t)(2), 0.002, 1e-15);
    nodes.commit();
    std::unique_ptr<CrdTransf> copy(t.getCopy3d());
    // The copy takes the present rotation of 0.102 as its reference, not the 0.1 of the
    // transformation it was made from, so it starts without deformation.
    ASSERT_EQ(copy->initialize(nodes.I.get(), nodes.J.get()), 0);
    EXPECT_LT(maxAbs(basicTrialDisp(*copy)), 1e-15);
}

TYPED_TEST(SmallDispFamily, PointsAlongTheMemberFollowItsEnds) {
    Bound<TypeParam> b(skewWithOffsets);
    const double L = b.transf->getInitialLength();
    // Local x = L is the member end at (3.7, -0.75, 5.6), which differs from node J by the offset.
    const Vector end = pointGlobalCoordFromLocal(*b.transf, vec({L, 0, 0}));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(end(i), skewWithOffsets.xJ[i] + skewWithOffsets.oJ[i], 1e-14);
    // A rigid translation moves every point of the member with it.
    b.nodes.setTrial({0.1, -0.2, 0.3, 0, 0, 0, 0.1, -0.2, 0.3, 0, 0, 0});
    // The nodes do not rotate, so the offsets add nothing to the ends' motion, and with zero basic
    // displacements the point at 0.3 of the length moves exactly as the nodes do.
    expectVectorNear(pointGlobalDisplFromBasic(*b.transf, 0.3, vec({0, 0, 0})), vec({0.1, -0.2, 0.3}), 1e-14,
                     "translated point");
}

TYPED_TEST(SmallDispFamily, RecordRestoresOffsetsInitialDisplacementsAndAxes) {
    BeamNodes nodes(skewWithOffsets.xI, skewWithOffsets.xJ);
    nodes.setTrial({0.01, 0, 0.02, 0, 0.001, 0, 0, 0.03, 0, 0.002, 0, 0});
    // These displacements must be in place before initialize, which takes them as the initial ones
    // that the record has to carry.
    nodes.commit();
    auto original = make<TypeParam>(skewWithOffsets, 12);
    ASSERT_EQ(original->initialize(nodes.I.get(), nodes.J.get()), 0);
    RestartFile file;
    // An ASSERT inside a lambda leaves only the lambda. A failed send is reported, but the test
    // itself continues with the read.
    file.write([&](Channel& out) { ASSERT_EQ(original->sendSelf(0, out), 0); });

    FEM_ObjectBroker broker;
    std::unique_ptr<CrdTransf> restored(broker.getNewCrdTransf(TypeParam::classTag));
    ASSERT_NE(restored, nullptr);
    file.read([&](Channel& in) { ASSERT_EQ(restored->receiveSelf(0, in, broker), 0); });
    EXPECT_EQ(restored->getTag(), 12);
    // The restored object has not been given any nodes yet, so it must be initialized before it
    // can follow their displacements.
    ASSERT_EQ(restored->initialize(nodes.I.get(), nodes.J.get()), 0);

    nodes.setTrial({0.02, 0.01, 0.02, 0.001, 0.001, 0, 0, 0.035, -0.01, 0.002, 0.003, 0});
    // Both need an update for the new trial state, because the P-Delta resisting force uses the
    // relative displacements stored by the last one.
    original->update();
    restored->update();
    const Vector ub = basicTrialDisp(*original);
    expectVectorNear(basicTrialDisp(*restored), ub, 1e-15, "basic deformations");
    const Matrix kb = elasticBasicStiffness(EA, EIz, EIy, GJ, original->getInitialLength());
    // An axial force of 500 brings the geometric terms of the P-Delta class into both the
    // stiffness and the forces being compared.
    const Vector q = vec({500, 3, 4, 5, 6, 7});
    const Matrix K = globalStiffMatrix(*original, kb, q);
    expectMatrixNear(globalStiffMatrix(*restored, kb, q), K, 1e-15, "stiffness");
    const Vector f = globalResistingForce(*original, q, vec({1, 2, 3, 4, 5}));
    expectVectorNear(globalResistingForce(*restored, q, vec({1, 2, 3, 4, 5})), f, 1e-15, "forces");
}

TEST(LinearCrdTransf, RecordHoldsTheTwentyThreeValuesInTheirPlaces) {
    BeamNodes nodes({0, 0, 0}, {2, 0, 0});
    nodes.setTrial({0, 0, 0, 0, 0, 0, 0, 0, 0.5, 0, 0, 0});
    nodes.commit();
    LinearCrdTransf3d t(4, vec({0, 1, 1}), vec({0, 0, 0}), vec({0, 0, 1.5}));
    ASSERT_EQ(t.initialize(nodes.I.get(), nodes.J.get()), 0);
    RestartFile file;
    file.write([&](Channel& out) { ASSERT_EQ(t.sendSelf(0, out), 0); });
    // The record is read back as plain numbers, without receiveSelf, so that the place of each
    // value is checked and not just the round trip.
    Vector record(23);
    file.read([&](Channel& in) { ASSERT_EQ(in.receiveVector(0, 0, record), 0); });

    // J's member end at (2, 0, 0.5 + 1.5): x = (1, 0, 1) / sqrt 2, y along
    // v x x = (1, 1, -1), z = x x y = (-1, 2, 1) / sqrt 6.
    const double L = std::sqrt(8.0);
    const double s6 = std::sqrt(6.0);
    // The order is tag, length, offset at I, offset at J, six initial displacements of I, six of
    // J, then the local z axis. The offset 1.5 is therefore entry 7, and the displacement 0.5
    // along Z at J is entry 14 + 2 = 16. Changing the order breaks the reading of existing
    // records.
    const double expected[23] = {4, L, 0, 0, 0, 0, 0, 1.5, 0, 0, 0, 0, 0, 0, 0, 0, 0.5, 0, 0, 0, -1 / s6, 2 / s6, 1 / s6};
    for (int i = 0; i < 23; ++i) EXPECT_NEAR(record(i), expected[i], 1e-15) << "entry " << i;

    // A record of the wrong size is refused: a message, and nothing changes.
    RestartFile wrong;
    wrong.write([&](Channel& out) { ASSERT_EQ(out.sendVector(0, 0, vec({1, 2, 3})), 0); });
    int code = 0;
    std::string errors;
    wrong.read([&](Channel& in) { errors = errorsOf([&] { code = t.receiveSelf(0, in, the_serialize_broker); }); },
               false);
    EXPECT_LT(code, 0);
    const std::string last = "LinearCrdTransf3d::receiveSelf - failed to receive Vector\n";
    // Without this check a shorter text would make the unsigned difference below wrap around, and
    // substr would throw.
    ASSERT_GE(errors.size(), last.size());
    // Only the end of the text is compared, so lines reported before the transformation's own
    // message do not matter.
    EXPECT_EQ(errors.substr(errors.size() - last.size()), last);
    EXPECT_EQ(t.getTag(), 4);
    EXPECT_EQ(t.getInitialLength(), L);
}

TEST(PDeltaCrdTransf, GeometricStiffnessIsAxialForceOverLengthOnTheTransverseTranslations) {
    Bound<PDeltaCrdTransf3d> pd(skewMember);
    Bound<LinearCrdTransf3d> lin(skewMember);
    const double L = lengthOf(skewMember);
    const Matrix kb = elasticBasicStiffness(EA, EIz, EIy, GJ, L);
    const double N = -730.0;
    // Both classes get the same basic forces, so everything but the geometric terms cancels in the
    // difference.
    const Matrix Kpd = globalStiffMatrix(*pd.transf, kb, vec({N, 1, 2, 3, 4, 5}));
    const Matrix Klin = globalStiffMatrix(*lin.transf, kb, vec({N, 1, 2, 3, 4, 5}));
    const Rot R = localAxes(skewMember);
    // N/L (g g^T) for g the local y (and z) axis at I and minus it at J.
    Matrix expected(12, 12);
    for (int axis = 1; axis <= 2; ++axis) {
        double g[12] = {};
        for (int i = 0; i < 3; ++i) {
            g[i] = R[axis][i];
            g[6 + i] = -R[axis][i];
        }
        for (int i = 0; i < 12; ++i)
            for (int j = 0; j < 12; ++j) expected(i, j) += N / L * g[i] * g[j];
    }
    Matrix added = Kpd;
    // The difference is small beside the values it comes from: N/L is about -148, while EA/L is
    // about 4.3e5. The tolerance below is therefore scaled by the linear stiffness.
    added -= Klin;
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j) EXPECT_NEAR(added(i, j), expected(i, j), 1e-12 * maxAbs(Klin));
    // The initial stiffness has no geometric terms.
    expectMatrixNear(initialGlobalStiffMatrix(*pd.transf, kb), initialGlobalStiffMatrix(*lin.transf, kb), 1e-15,
                     "initial stiffness");
}

TEST(PDeltaCrdTransf, CantileverWithFreeTopRotationHasLateralStiffnessThreeEIOverLCubedPlusNOverL) {
    // Node I fixed; node J free. The flexibility of J along the local y axis,
    // with its rotation free, is 1 / (3 EIz / L^3 + N / L).
    const double L = lengthOf(skewMember);
    const Matrix kb = elasticBasicStiffness(EA, EIz, EIy, GJ, L);
    const Rot R = localAxes(skewMember);
    Bound<PDeltaCrdTransf3d> b(skewMember);
    // The lateral stiffness 3 EIz / L^3 + N / L reaches zero here, at about -420.6 for this
    // member.
    const double critical = -3.0 * EIz / (L * L);
    // From tension through zero to 90 percent of the critical load, where a tenth of the lateral
    // stiffness is left. The critical value itself is excluded, since the matrix to be solved
    // would be singular.
    for (double N : {1.7 * EIz / (L * L), 0.0, 0.4 * critical, 0.9 * critical}) {
        const Matrix& K = globalStiffMatrix(*b.transf, kb, vec({N, 0, 0, 0, 0, 0}));
        Matrix KJJ(6, 6);
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j) KJJ(i, j) = K(6 + i, 6 + j);
        Vector d(6);
        for (int i = 0; i < 3; ++i) d(i) = R[1][i];
        Vector x(6);
        ASSERT_EQ(KJJ.Solve(d, x), 0);
        // d is a unit force along local y, so d ^ x is the displacement in its own direction, the
        // flexibility. Eliminating the free rotation reduces the factor 12 to 12 - 6 * 6 / 4 = 3.
        const double lateral = 1.0 / (d ^ x);
        EXPECT_NEAR(lateral, 3 * EIz / (L * L * L) + N / L, 1e-9 * 3 * EIz / (L * L * L)) << "N = " << N;
    }
    // At N = -3 EIz / L^2 the sway of J with rotation 1.5 / L about local z
    // takes no force.
    const Matrix& K = globalStiffMatrix(*b.transf, kb, vec({critical, 0, 0, 0, 0, 0}));
    Vector mode(12);
    for (int i = 0; i < 3; ++i) {
        mode(6 + i) = R[1][i];
        // No moment at J requires 4 EIz / L * rotation = 6 EIz / L^2 for a unit sway, which gives
        // 1.5 / L.
        mode(9 + i) = 1.5 / L * R[2][i];
    }
    Vector f(12);
    f.addMatrixVector(0.0, K, mode, 1.0);
    for (int i = 6; i < 12; ++i) EXPECT_NEAR(f(i), 0.0, 1e-12 * maxAbs(K)) << "force on J, DOF " << i - 6;
}

TEST(PDeltaCrdTransf, EndShearsFollowTheRelativeTransverseDisplacementOfTheLastUpdate) {
    Bound<PDeltaCrdTransf3d> pd(skewWithOffsets);
    Bound<LinearCrdTransf3d> lin(skewWithOffsets);
    const double L = pd.transf->getInitialLength();
    const Rot R = localAxes(skewWithOffsets);
    const double N = 250.0;
    const Vector q = vec({N, 10, -4, 7, 3, 2});
    const Vector p0 = vec({0.5, 1, -1, 2, 0});

    // Before any update, and after a rigid translation, no P-Delta shears.
    expectVectorNear(globalResistingForce(*pd.transf, q, p0), globalResistingForce(*lin.transf, q, p0), 1e-15,
                     "before update");
    pd.nodes.setTrial({0.1, 0.2, -0.3, 0, 0, 0, 0.1, 0.2, -0.3, 0, 0, 0});
    pd.transf->update();
    EXPECT_NEAR(pd.transf->geometricTerms().ulDiffY, 0.0, 1e-15);
    EXPECT_NEAR(pd.transf->geometricTerms().ulDiffZ, 0.0, 1e-15);

    // End I moved by d along local y: N d / L on local y at I, minus at J.
    const double dist = 0.02;
    std::array<double, 12> u{};
    for (int i = 0; i < 3; ++i) u[i] = dist * R[1][i];
    pd.nodes.setTrial(u);
    pd.transf->update();
    // The nodes of the linear transformation have not moved, so its forces serve as the baseline
    // and the difference is the P-Delta part alone.
    const Vector added = globalResistingForce(*pd.transf, q, p0) - globalResistingForce(*lin.transf, q, p0);
    const double shear = N * dist / L;
    for (int end = 0; end < 2; ++end) {
        const double sign = end == 0 ? 1.0 : -1.0;
        const Arr3& o = end == 0 ? skewWithOffsets.oI : skewWithOffsets.oJ;
        Arr3 F;
        for (int i = 0; i < 3; ++i) F[i] = sign * shear * R[1][i];
        // The shear acts at the offset end, so the node also receives its moment o x F.
        const Arr3 oxF = {o[1] * F[2] - o[2] * F[1], o[2] * F[0] - o[0] * F[2], o[0] * F[1] - o[1] * F[0]};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(added(6 * end + i), F[i], 1e-12) << "shear at end " << end;
            EXPECT_NEAR(added(6 * end + 3 + i), oxF[i], 1e-12) << "moment of the shear at end " << end;
        }
    }

    // A rotating offset end moves its member end: theta x o.
    const Arr3 theta = {0.001, -0.002, 0.0015};
    const Arr3& o = skewWithOffsets.oJ;
    // For these values the member end moves by (-0.000575, -0.00055, -0.00035), although node J
    // itself does not translate.
    const Arr3 moved = {theta[1] * o[2] - theta[2] * o[1], theta[2] * o[0] - theta[0] * o[2],
                        theta[0] * o[1] - theta[1] * o[0]};
    pd.nodes.setTrial({0, 0, 0, 0, 0, 0, 0, 0, 0, theta[0], theta[1], theta[2]});
    pd.transf->update();
    EXPECT_NEAR(pd.transf->geometricTerms().ulDiffY, -rotated3(R, moved)[1], 1e-15);
    EXPECT_NEAR(pd.transf->geometricTerms().ulDiffZ, -rotated3(R, moved)[2], 1e-15);

    // Commit and reverts keep them; a copy takes them.
    const double kept = pd.transf->geometricTerms().ulDiffY;
    pd.transf->commitState();
    pd.transf->revertToStart();
    EXPECT_EQ(pd.transf->geometricTerms().ulDiffY, kept);
    std::unique_ptr<CrdTransf> copy(pd.transf->getCopy3d());
    EXPECT_EQ(static_cast<PDeltaCrdTransf3d&>(*copy).geometricTerms().ulDiffY, kept);
}

TEST(CrdTransfRegistry, KeepsTheFirstOfATagAndForgetsAllWhenCleared) {
    // This test never deletes the object: once added, it belongs to the registry. The pointer must
    // not be followed after the registry has been cleared.
    auto* first = new LinearCrdTransf3d(5, vec({0, 0, 1}));
    // On the stack, so a refused add must leave the object with its caller; a registry that
    // deleted it would corrupt memory.
    LinearCrdTransf3d second(5, vec({0, 0, 1}));
    EXPECT_TRUE(OPS_AddCrdTransf(first));
    bool added = true;
    errorsOf([&] { added = OPS_AddCrdTransf(&second); });
    EXPECT_FALSE(added);
    EXPECT_EQ(OPS_GetCrdTransf(5), first);
    // Starts out non-null, so the null checked below can only come from the lookup.
    CrdTransf* missing = first;
    EXPECT_EQ(errorsOf([&] { missing = OPS_GetCrdTransf(6); }),
              "CrdTransf *getCrdTransf(int tag) - none found with tag: 6\n");
    EXPECT_EQ(missing, nullptr);
    OPS_ClearAllCrdTransf();
    errorsOf([&] { missing = OPS_GetCrdTransf(5); });
    EXPECT_EQ(missing, nullptr);
    // Clearing a registry that is already empty must do no harm.
    OPS_ClearAllCrdTransf();
}

TEST(CrdTransfRegistry, BrokerMakesEachTransformationByItsClassTag) {
    FEM_ObjectBroker broker;
    const char* names[] = {"LinearCrdTransf3d", "PDeltaCrdTransf3d", "CorotCrdTransf3d"};
    for (int tag = 4; tag <= 6; ++tag) {
        std::unique_ptr<CrdTransf> t(broker.getNewCrdTransf(tag));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->getClassTag(), tag);
        // These are three-dimensional transformations, so asking for a planar copy yields null.
        EXPECT_EQ(t->getCopy2d(), nullptr);
        std::ostringstream out;
        t->Print(out);
        // The broker's object is printed before it has been initialized or has received a record,
        // so Print must work in that bare state.
        EXPECT_NE(out.str().find(names[tag - 4]), std::string::npos) << out.str();
    }
    CrdTransf* none = nullptr;
    EXPECT_EQ(errorsOf([&] { none = broker.getNewCrdTransf(7); }),
              " FEM_ObjectBroker::getCrdTransf -  - no CrdTransf type exists for class tag 7\n");
    EXPECT_EQ(none, nullptr);
}

TEST(CrdTransfFamily, EqualTranslationsWithoutRotationGiveNoBasicDeformation) {
    for (int tag = 4; tag <= 6; ++tag) {
        BeamNodes nodes(skewMember.xI, skewMember.xJ);
        std::unique_ptr<CrdTransf> t;
        if (tag == 4) t = make<LinearCrdTransf3d>(skewMember);
        if (tag == 5) t = make<PDeltaCrdTransf3d>(skewMember);
        if (tag == 6) t = make<CorotCrdTransf3d>(skewMember);
        ASSERT_EQ(t->initialize(nodes.I.get(), nodes.J.get()), 0);
        // The translation is large, with 2.5 along Z against a length of about 4.9. The
        // corotational class can join this check because the nodes do not rotate and the chord
        // keeps its direction.
        nodes.setTrial({0.3, -1.2, 2.5, 0, 0, 0, 0.3, -1.2, 2.5, 0, 0, 0});
        ASSERT_EQ(t->update(), 0);
        EXPECT_LT(maxAbs(basicTrialDisp(*t)), 1e-14) << "class tag " << tag;
    }
}
