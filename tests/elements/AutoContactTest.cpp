// Automatic contact containers against independent truth: the pairing of
// the exposed faces of two brick meshes meeting on a plane (counts, areas
// and normals by hand), the tolerance rules, a container against the same
// contacts made by hand with the paired normals and areas, reverted steps,
// and restarts before and after pairing.

#include <array>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include "../domain/record_checks.h"
#include "ContactModel.h"
#include "PorousBrickModel.h"
#include "elements/bricks/EightNodeBrick.h"
#include "elements/bricks/EightNodeBrickUpU.h"
#include "domain/ElementWork.h"
#include "elements/contact/AutoContact.h"
#include "materials/nd/ElasticIsotropic3DLT.h"

namespace {

// ------------------------------------------------------------------ pairing rule

// Face records (normal, area) and what pairs, by the rule: 1 + n1.n2 and
// |A1 - A2| / A2 within the tolerance, each node-2 face at most once, with
// the first node-1 face that passes.
TEST(AutoContactPairing, TheRuleCaseByCase) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<double> faces1, faces2;
        double tolerance;
        std::vector<int> paired;
    } cases[] = {
        {"facing, equal", {0, 0, 1, 0.25}, {0, 0, -1, 0.25}, 0.0, {0}},
        {"same direction", {0, 0, 1, 0.25}, {0, 0, 1, 0.25}, 0.5, {}},
        {"areas 1 % apart, tolerance 0.05", {0, 0, 1, 0.2525}, {0, 0, -1, 0.25}, 0.05, {0}},
        {"areas 1 % apart, tolerance 0.001", {0, 0, 1, 0.2525}, {0, 0, -1, 0.25}, 0.001, {}},
        {"areas 1 % apart, tolerance 0", {0, 0, 1, 0.2525}, {0, 0, -1, 0.25}, 0.0, {}},
        // 1 - cos 0.1 = 0.005: within 0.01, not 0.001.
        {"tilted by 0.1 rad, tolerance 0.01", {0, 0, 1, 1}, {std::sin(0.1), 0, -std::cos(0.1), 1}, 0.01, {0}},
        {"tilted by 0.1 rad, tolerance 0.001", {0, 0, 1, 1}, {std::sin(0.1), 0, -std::cos(0.1), 1}, 0.001, {}},
        {"negative tolerance", {0, 0, 1, 1}, {0, 0, -1, 1}, -0.1, {}},
        {"node-2 area 0", {0, 0, 1, 0}, {0, 0, -1, 0}, 1.0, {}},
        {"no number", {0, 0, 1, nan}, {0, 0, -1, 1}, 1.0, {}},
        {"two node-1 faces, one node-2 face", {0, 0, 1, 1, 0, 0, 1, 1}, {0, 0, -1, 1}, 0.01, {0}},
        {"one node-1 face, two node-2 faces", {0, 0, 1, 1}, {0, 0, -1, 1, 0, 0, -1, 1}, 0.01, {0, 1}},
        {"order of the node-1 faces first", {1, 0, 0, 1, 0, 0, 1, 1}, {0, 0, -1, 1, -1, 0, 0, 1}, 0.01, {1, 0}},
        {"an incomplete record is ignored", {0, 0, 1, 1}, {0, 0, -1, 1, 0, 0}, 0.01, {0}},
    };
    for (const Case& c : cases) EXPECT_EQ(pairExposedFaces(c.faces1, c.faces2, c.tolerance), c.paired) << c.what;
}

// With the nodes' offset (node 1 less node 2): faces at coincident nodes or
// across a gap pair; faces back to back, each turned away from the other
// node (the bottom of the lower block and the top of the upper one), do not.
TEST(AutoContactPairing, FacesBackToBackDoNotPair) {
    struct Case {
        const char* what;
        std::vector<double> faces1, faces2;
        std::array<double, 3> offset;
        std::vector<int> paired;
    } cases[] = {
        {"coincident nodes", {0, 0, 1, 0.25}, {0, 0, -1, 0.25}, {0, 0, 0}, {0}},
        {"a gap between facing faces", {0, 0, 1, 0.25}, {0, 0, -1, 0.25}, {0, 0, -0.1}, {0}},
        {"back to back, 2 m apart", {0, 0, -1, 0.25}, {0, 0, 1, 0.25}, {0, 0, -2}, {}},
        {"side by side along the faces", {0, 0, 1, 0.25}, {0, 0, -1, 0.25}, {1, 0, 0}, {0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pairExposedFaces(c.faces1, c.faces2, 0.01, c.offset.data()), c.paired) << c.what;
}

// ------------------------------------------------------------------ two meshes

// n x n unit bricks below the plane z = 0 (node 1's body; u-p-U bricks when
// coupled) and n x n bricks above it (node 2's body), the upper ones
// stretched by xScale along x; the two meshes have their own nodes, which
// coincide at x = 0 on the plane.
struct TwoMeshes {
    TwoMeshes(int n, bool coupled, double xScale = 1.0) : n(n), material(1, 1e8, 0.25, 2000.0) {
        for (int level = 0; level < 2; ++level)
            for (int j = 0; j <= n; ++j)
                for (int i = 0; i <= n; ++i) {
                    domain.addNode(new Node(lower(i, j, level), coupled ? 7 : 3, i, j, level - 1.0));
                    domain.addNode(new Node(upper(i, j, level), 3, xScale * i, j, level));
                }
        int tag = 1;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const std::array<int, 8> below = corners(&TwoMeshes::lower, i, j);
                const std::array<int, 8> above = corners(&TwoMeshes::upper, i, j);
                if (coupled)
                    domain.addElement(new EightNodeBrick_upU(tag++, below, &material, porous_brick::soil()));
                else
                    domain.addElement(new EightNodeBrick(tag++, below[0], below[1], below[2], below[3], below[4],
                                                         below[5], below[6], below[7], &material));
                domain.addElement(new EightNodeBrick(tag++, above[0], above[1], above[2], above[3], above[4], above[5],
                                                     above[6], above[7], &material));
            }
    }
    int lower(int i, int j, int level) const { return 10000 + (level * (n + 1) + j) * (n + 1) + i; }
    int upper(int i, int j, int level) const { return 20000 + (level * (n + 1) + j) * (n + 1) + i; }
    // The brick's nodes: its top face, then its bottom face, each from (i + 1, j + 1) round.
    std::array<int, 8> corners(int (TwoMeshes::*tagOf)(int, int, int) const, int i, int j) const {
        const int xy[4][2] = {{i + 1, j + 1}, {i, j + 1}, {i, j}, {i + 1, j}};
        std::array<int, 8> tags{};
        for (int k = 0; k < 4; ++k) {
            tags[k] = (this->*tagOf)(xy[k][0], xy[k][1], 1);
            tags[4 + k] = (this->*tagOf)(xy[k][0], xy[k][1], 0);
        }
        return tags;
    }
    // Node 1 and node 2 of the plane at (i, j).
    std::pair<int, int> pairAt(int i, int j) const { return {lower(i, j, 1), upper(i, j, 0)}; }

    int n;
    ElasticIsotropic3DLT material;
    Domain domain;
};

// The constants of a typical container of each class (child constants,
// then the tolerance 0.01).
template <class Auto>
struct Typical;
template <>
struct Typical<Auto_HardContact_LEPPSM> {
    static constexpr double numbers[] = {1e8, 1e7, 0.0, 0.0, 0.4, 0.01, 0.01};
};
template <>
struct Typical<Auto_SoftContact_NLHPSM> {
    static constexpr double numbers[] = {1e8, 0.0, 1e8, 1e7, 0.0, 0.0, 0.4, 0.01, 0.01};
};
template <>
struct Typical<Auto_CoupledHardContact_NLHSPSM> {
    static constexpr double numbers[] = {1e8, 1e8, 1e7, 100.0, 2.0, 0.0, 0.0, 0.6, 0.1, 0.4, 0.01, 0.01};
};
template <>
struct Typical<Auto_CoupledSoftContact_NLHSPSM> {
    static constexpr double numbers[] = {1e8, 0.0, 1e8, 1e8, 1e7, 100.0, 2.0, 0.0, 0.0, 0.6, 0.1, 0.4, 0.01, 0.01};
};

template <class Auto>
Auto* addContainer(TwoMeshes& m, int tag, int i, int j, double tolerance = 0.01) {
    double numbers[Auto::numParameters];
    for (int k = 0; k < Auto::numParameters; ++k) numbers[k] = Typical<Auto>::numbers[k];
    numbers[Auto::numParameters - 1] = tolerance;
    const auto [node1, node2] = m.pairAt(i, j);
    auto* container = new Auto(tag, node1, node2, numbers);
    EXPECT_TRUE(m.domain.addElement(container));
    return container;
}

template <class F>
void forEachKind(F&& f) {
    f.template operator()<Auto_HardContact_LEPPSM>("Auto_HardContact_LEPPSM", false);
    f.template operator()<Auto_SoftContact_NLHPSM>("Auto_SoftContact_NLHPSM", false);
    f.template operator()<Auto_CoupledHardContact_NLHSPSM>("Auto_CoupledHardContact_NLHSPSM", true);
    f.template operator()<Auto_CoupledSoftContact_NLHSPSM>("Auto_CoupledSoftContact_NLHSPSM", true);
}

// On two 2 x 2 meshes of unit bricks: a corner node of the plane gives one
// child of 0.25 m2, an edge node two, the middle node four (1 m2); each
// child's normal is (0, 0, 1), against node 2's face, and carries the
// container's tag.
TEST(AutoContact, PairingTableOnTwoMeshesMeetingOnAPlane) {
    forEachKind([]<class Auto>(const char* name, bool coupled) {
        TwoMeshes m(2, coupled);
        const struct {
            int i, j, children;
        } cases[] = {{0, 0, 1}, {2, 2, 1}, {1, 0, 2}, {2, 1, 2}, {1, 1, 4}};
        int tag = 100;
        for (const auto& c : cases) {
            Auto* container = addContainer<Auto>(m, tag, c.i, c.j);
            EXPECT_FALSE(container->isPaired());
            container->getTangentStiff();
            ASSERT_EQ(container->numContactElements(), c.children) << name << " at " << c.i << ", " << c.j;
            double total = 0.0;
            for (int k = 0; k < c.children; ++k) {
                const ContactData& d = container->child(k).data();
                EXPECT_DOUBLE_EQ(d.area, 0.25) << name;
                total += d.area;
                EXPECT_EQ(d.normal_vector, (Vec3{0, 0, 1})) << name;
                EXPECT_EQ(container->child(k).getTag(), tag) << name;
            }
            EXPECT_DOUBLE_EQ(total, 0.25 * c.children) << name;
            ++tag;
        }
    });
}

// Upper bricks 1.01 m wide: at the corner node the faces' shares differ by
// 1 % (0.2525 against 0.25 m2): they pair at a tolerance of 0.05, not at
// 0.001, and a tolerance of 0 pairs exact meshes only. The child takes
// node 2's area.
TEST(AutoContact, AreasOnePerCentApartPairOnlyWithinTheTolerance) {
    const struct {
        double xScale, tolerance;
        int children;
    } cases[] = {{1.01, 0.05, 1}, {1.01, 0.001, 0}, {1.01, 0.0, 0}, {1.0, 0.0, 1}};
    for (const auto& c : cases) {
        TwoMeshes m(1, false, c.xScale);
        testing::internal::CaptureStderr();
        auto* container = addContainer<Auto_HardContact_LEPPSM>(m, 100, 0, 0, c.tolerance);
        container->getResistingForce();
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(container->numContactElements(), c.children) << c.xScale << " " << c.tolerance;
        if (c.children == 1) {
            EXPECT_DOUBLE_EQ(container->child(0).data().area, 0.25 * c.xScale);
        }
    }
}

// A node pair without solids: the warning once, however often the container
// is asked; its answers are zeros of its size; the mass never pairs.
TEST(AutoContact, NothingToPairWarnsOnceAndAnswersZeros) {
    Domain domain;
    domain.addNode(new Node(1, 7, 0, 0, 0));
    domain.addNode(new Node(2, 3, 0, 0, 0));
    double numbers[Auto_CoupledSoftContact_NLHSPSM::numParameters];
    for (int k = 0; k < Auto_CoupledSoftContact_NLHSPSM::numParameters; ++k)
        numbers[k] = Typical<Auto_CoupledSoftContact_NLHSPSM>::numbers[k];
    auto* container = new Auto_CoupledSoftContact_NLHSPSM(5, 1, 2, numbers);
    ASSERT_TRUE(domain.addElement(container));
    container->getMass();
    EXPECT_FALSE(container->isPaired());
    testing::internal::CaptureStderr();
    const Matrix& K = container->getTangentStiff();
    container->getDamp();
    std::ostringstream check;
    container->CheckMesh(check);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said,
              "WARNING: Auto_CoupledSoftContact_NLHSPSM element 5: no exposed solid faces of equal area face each "
              "other at its nodes 1 and 2, so it makes no contact and carries nothing: check that each node lies on "
              "an exposed face of a brick and that the faces match\n");
    EXPECT_EQ(K.rowCount(), 10);
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) EXPECT_EQ(K(i, j), 0.0);
    EXPECT_EQ(container->getResistingForce().size(), 10);
    EXPECT_EQ(container->getResistingForce().Norm(), 0.0);
}

// A container whose nodes are missing never pairs and answers zeros.
TEST(AutoContact, AContainerWithoutItsNodesNeverPairs) {
    TwoMeshes m(1, false);
    double numbers[Auto_HardContact_LEPPSM::numParameters];
    for (int k = 0; k < Auto_HardContact_LEPPSM::numParameters; ++k) numbers[k] = Typical<Auto_HardContact_LEPPSM>::numbers[k];
    auto container = std::make_unique<Auto_HardContact_LEPPSM>(9, 999, m.upper(0, 0, 0), numbers);
    testing::internal::CaptureStderr();
    container->setDomain(&m.domain);
    EXPECT_EQ(container->getTangentStiff().rowCount(), 6);
    EXPECT_EQ(container->getResistingForce().Norm(), 0.0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Error: (add element type StressBasedHardContact_ElPPlShear) Element 9: node 999 does not exist"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("makes no contact"), std::string::npos);
    EXPECT_FALSE(container->isPaired());
}

// ------------------------------------------------------------------ same as by hand

// Moves the upper mesh's node at (1, 1) on the plane (node 2 of the middle
// container) by u and updates.
template <class Element>
void moveNode2(TwoMeshes& m, Element& e, Vec3 u) {
    Node* node = m.domain.getNode(m.pairAt(1, 1).second);
    Vector v(3);
    for (int k = 0; k < 3; ++k) v(k) = u[k];
    node->setTrialDisp(v);
    e.update();
}

// The middle container of two 2 x 2 meshes against the four contacts of its
// child class made by hand with normal (0, 0, 1) and area 0.25 m2, pressed
// and slid step by step: the same forces and tangents (relative 1e-10).
TEST(AutoContact, SameAsTheContactsMadeByHand) {
    forEachKind([]<class Auto>(const char* name, bool coupled) {
        using Child = typename Auto::ChildClass;
        TwoMeshes a(2, coupled), b(2, coupled);
        Auto* container = addContainer<Auto>(a, 100, 1, 1);
        container->getTangentStiff();
        ASSERT_EQ(container->numContactElements(), 4) << name;
        std::vector<Child*> byHand;
        const auto [node1, node2] = b.pairAt(1, 1);
        for (int k = 0; k < 4; ++k) {
            double numbers[Child::numArguments];
            for (int i = 0; i < Child::numConstants; ++i) numbers[i] = Typical<Auto>::numbers[i];
            numbers[Child::numConstants] = 0.0;
            numbers[Child::numConstants + 1] = 0.0;
            numbers[Child::numConstants + 2] = 1.0;
            auto* c = new Child(200 + k, node1, node2, numbers);
            c->setSurfaceArea(0.25);
            ASSERT_TRUE(b.domain.addElement(c));
            byHand.push_back(c);
        }
        for (int step = 1; step <= 6; ++step) {
            const Vec3 u{2e-4 * step, -1e-4 * step, -1e-4 * std::min(step, 3)};
            moveNode2(a, *container, u);
            for (Child* c : byHand) moveNode2(b, *c, u);
            const Vector& F = container->getResistingForce();
            const Matrix& K = container->getTangentStiff();
            Vector G(Auto::NDOF);
            Matrix KG(Auto::NDOF, Auto::NDOF);
            for (Child* c : byHand) {
                G += c->getResistingForce();
                KG += c->getTangentStiff();
            }
            for (int i = 0; i < Auto::NDOF; ++i) {
                EXPECT_NEAR(F(i), G(i), 1e-10 * G.Norm() + 1e-300) << name << " step " << step << " force " << i;
                for (int j = 0; j < Auto::NDOF; ++j)
                    EXPECT_NEAR(K(i, j), KG(i, j), 1e-10 * std::fabs(KG(i, j)) + 1e-6) << name << " step " << step;
            }
            container->commitState();
            for (Child* c : byHand) c->commitState();
        }
    });
}

// The dashpots' force through a container is its contacts': at the middle
// node of the plane (four contacts, 1 m^2 in all, shear zone 0.01 m), node
// 2 moving at v = (1e-3, 0, -2e-4) m/s relative to node 1 against eta_t =
// 1e6 and eta_n = 2e6 Pa s, eta v / 0.01 m over 1 m^2: (1e5, 0, -4e4) N on
// node 2 and the opposite on node 1, the force the reactions of a
// transient run take through it.
TEST(AutoContact, TheDashpotsForceThroughAContainerIsItsContacts) {
    auto check = []<class Auto>(const char* name) {
        using Child = typename Auto::ChildClass;
        TwoMeshes m(2, false);
        double numbers[Auto::numParameters];
        for (int k = 0; k < Auto::numParameters; ++k) numbers[k] = Typical<Auto>::numbers[k];
        for (int i = 0; i < Child::numConstants; ++i) {
            if (Child::ClassTraits::constants[i] == &ContactData::shear_viscous_damping) numbers[i] = 1e6;
            if (Child::ClassTraits::constants[i] == &ContactData::axial_viscous_damping) numbers[i] = 2e6;
        }
        const auto [node1, node2] = m.pairAt(1, 1);
        auto* container = new Auto(100, node1, node2, numbers);
        ASSERT_TRUE(m.domain.addElement(container)) << name;
        container->getTangentStiff();
        ASSERT_EQ(container->numContactElements(), 4) << name;
        Vector v(3);
        v(0) = 1e-3;
        v(2) = -2e-4;
        m.domain.getNode(node2)->setTrialVel(v);
        Vector force(Auto::NDOF);
        EXPECT_EQ(container->addDampingThroughElement(force), 0) << name;
        const double want[3] = {1e5, 0.0, -4e4};
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(force(3 + k), want[k], 1e-9 * 1e5) << name << " node 2, " << k;
            EXPECT_NEAR(force(k), -want[k], 1e-9 * 1e5) << name << " node 1, " << k;
        }
    };
    check.template operator()<Auto_HardContact_LEPPSM>("Auto_HardContact_LEPPSM");
    check.template operator()<Auto_SoftContact_NLHPSM>("Auto_SoftContact_NLHPSM");
}

// A step that fails, is reverted and is redone with half the increment
// ends as the half step taken directly; nodes brought back to the
// committed place after a revert give the committed force.
TEST(AutoContact, RevertedStepRedoneEqualsTheDirectStep) {
    forEachKind([]<class Auto>(const char* name, bool coupled) {
        TwoMeshes a(2, coupled), b(2, coupled), c(2, coupled);
        Auto* reverted = addContainer<Auto>(a, 100, 1, 1);
        Auto* direct = addContainer<Auto>(b, 100, 1, 1);
        Auto* returned = addContainer<Auto>(c, 100, 1, 1);
        // Paired before the first step (a child starts from the state it is made in).
        for (Auto* e : {reverted, direct, returned}) e->getTangentStiff();
        const Vec3 committed{1e-4, 0, -2e-4}, full{3e-3, 1e-3, -4e-4}, half{1.55e-3, 5e-4, -3e-4};
        moveNode2(a, *reverted, committed);
        moveNode2(b, *direct, committed);
        moveNode2(c, *returned, committed);
        const Vector atCommit = returned->getResistingForce();
        for (Auto* e : {reverted, direct, returned}) e->commitState();
        for (auto [m, e] : {std::pair{&a, reverted}, std::pair{&c, returned}}) {
            moveNode2(*m, *e, full);
            e->getResistingForce();
            e->revertToLastCommit();
        }
        moveNode2(c, *returned, committed);
        const Vector back = returned->getResistingForce();
        for (int i = 0; i < Auto::NDOF; ++i) EXPECT_EQ(back(i), atCommit(i)) << name << " back at the commit " << i;
        moveNode2(a, *reverted, half);
        moveNode2(b, *direct, half);
        const Vector fa = reverted->getResistingForce();
        const Vector fb = direct->getResistingForce();
        for (int i = 0; i < Auto::NDOF; ++i) EXPECT_EQ(fa(i), fb(i)) << name << " half step " << i;
    });
}

// A corner container (one child of 0.25 m2) with node 2 lifted off the plane
// and the middle one (four children of 0.25 m2) pressed, committed and slid,
// formed in turn with one work: each gives what it gives alone. The corner
// one is open: nothing on node 1's solid DOFs; the middle one is four times
// its first child, and its initial tangent four times the corner's (the
// stiffness of a stress-based contact grows with its area).
TEST(AutoContact, TwoContainersFormedInTurnGiveWhatEachGivesAlone) {
    forEachKind([]<class Auto>(const char* name, bool coupled) {
        SCOPED_TRACE(name);
        TwoMeshes m(2, coupled);
        Auto* corner = addContainer<Auto>(m, 100, 0, 0);
        Auto* middle = addContainer<Auto>(m, 101, 1, 1);
        corner->UpdateElement();
        middle->UpdateElement();
        ASSERT_EQ(corner->numContactElements(), 1);
        ASSERT_EQ(middle->numContactElements(), 4);
        auto moveNode2Of = [&](int i, int j, Auto& e, Vec3 u) {
            Vector v(3);
            for (int k = 0; k < 3; ++k) v(k) = u[k];
            m.domain.getNode(m.pairAt(i, j).second)->setTrialDisp(v);
            e.update();
        };
        moveNode2Of(0, 0, *corner, {0, 0, 1e-3});
        moveNode2Of(1, 1, *middle, {1e-4, 0, -2e-4});
        middle->commitState();
        moveNode2Of(1, 1, *middle, {3e-3, 1e-3, -4e-4});

        ElementWork shared;
        const auto [fa, fb] = contact_forming::expectFormedInTurnAsAlone(*corner, *middle, shared);

        constexpr int n = Auto::NDOF;
        EXPECT_FALSE(corner->child(0).data().in_contact);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(fa.F(i), 0.0) << i;
            for (int j = 0; j < n; ++j) EXPECT_EQ(fa.K(i, j), 0.0) << i << ", " << j;
        }
        contact_forming::Formed child(n);
        ElementWork own;
        contact_forming::formInto(middle->child(0), own, child);
        double k0 = 1.0;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) k0 = std::max(k0, std::fabs(fa.K0(i, j)));
        const double f = std::max(1.0, child.F.Norm());
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(fb.F(i), 4.0 * child.F(i), 1e-12 * f) << i;
            for (int j = 0; j < n; ++j) EXPECT_NEAR(fb.K0(i, j), 4.0 * fa.K0(i, j), 1e-12 * k0) << i << ", " << j;
        }
        EXPECT_GT(std::fabs(child.F(n - 1)), 0.0);
    });
}

// ------------------------------------------------------------------ restart

template <class Auto>
std::unique_ptr<Auto> restored(Auto& original, const std::string& stem) {
    std::unique_ptr<Element> made = throughARecord(original, stem);
    return std::unique_ptr<Auto>(static_cast<Auto*>(made.release()));
}

// Node 2's displacement at slide step s.
Vec3 slideStep(int s) { return Vec3{4e-4 * s, 1e-4 * s, -2e-4}; }

// The middle container of m (tag 100), paired (four children) and slid
// steps times, each step committed.
template <class Auto>
Auto* slidContainer(TwoMeshes& m, int steps) {
    Auto* container = addContainer<Auto>(m, 100, 1, 1);
    container->getTangentStiff();
    EXPECT_EQ(container->numContactElements(), 4);
    for (int s = 1; s <= steps; ++s) {
        moveNode2(m, *container, slideStep(s));
        container->getResistingForce();
        container->commitState();
    }
    return container;
}

// Paired and slid, written and read back into a twin model whose node 2
// stands where it was committed: the same children in the same order, with
// the energies of the steps taken counted once (joining the model counts no
// step), and the same next steps.
TEST(AutoContact, RestartAfterPairingContinuesIdentically) {
    forEachKind([]<class Auto>(const char* name, bool coupled) {
        TwoMeshes a(2, coupled), b(2, coupled);
        Auto* original = slidContainer<Auto>(a, 3);
        ASSERT_EQ(original->numContactElements(), 4) << name;
        std::unique_ptr<Auto> copy = restored(*original, std::string("vesk_auto_contact_") + name);
        ASSERT_NE(copy, nullptr) << name;
        EXPECT_TRUE(copy->isPaired());
        ASSERT_EQ(copy->numContactElements(), original->numContactElements()) << name;
        Node* node2 = b.domain.getNode(b.pairAt(1, 1).second);
        Vector v(3);
        for (int k = 0; k < 3; ++k) v(k) = slideStep(3)[k];
        node2->setTrialDisp(v);
        node2->commitState();
        Auto* back = copy.release();
        ASSERT_TRUE(b.domain.addElement(back));
        auto expectSameEnergies = [&](int step) {
            for (int k = 0; k < back->numContactElements(); ++k) {
                EXPECT_EQ(back->child(k).data().energy_cumu, original->child(k).data().energy_cumu)
                    << name << " child " << k << " after step " << step;
                EXPECT_EQ(back->child(k).data().dissipation_cumu, original->child(k).data().dissipation_cumu)
                    << name << " child " << k << " after step " << step;
            }
        };
        for (int k = 0; k < back->numContactElements(); ++k)
            EXPECT_EQ(back->child(k).data().normal_vector, original->child(k).data().normal_vector) << name;
        expectSameEnergies(3);
        for (int s = 4; s <= 6; ++s) {
            moveNode2(a, *original, slideStep(s));
            moveNode2(b, *back, slideStep(s));
            const Vector fa = original->getResistingForce();
            const Vector fb = back->getResistingForce();
            for (int i = 0; i < Auto::NDOF; ++i) EXPECT_DOUBLE_EQ(fa(i), fb(i)) << name << " step " << s;
            original->commitState();
            back->commitState();
            expectSameEnergies(s);
        }
    });
}

// Every class written before pairing comes back unpaired with its own
// constants and tolerance (the soft elastic-plastic one included), and so
// pairs after the restore.
template <class Auto>
void expectUnpairedRoundTrip(const char* name) {
    double numbers[Auto::numParameters];
    for (int k = 0; k < Auto::numParameters; ++k) numbers[k] = 1.5 + k;
    Auto original(31, 1, 2, numbers);
    std::unique_ptr<Auto> copy = restored(original, std::string("vesk_auto_unpaired_") + name);
    ASSERT_NE(copy, nullptr) << name;
    EXPECT_FALSE(copy->isPaired()) << name;
    EXPECT_EQ(copy->getTag(), 31) << name;
    EXPECT_EQ(copy->getElementName(), name);
    for (int k = 0; k < Auto::numParameters; ++k) EXPECT_EQ(copy->parameter(k), numbers[k]) << name << " " << k;
    EXPECT_EQ(copy->getExternalNodes()(1), 2) << name;
}

#define VESK_EXPECT_UNPAIRED_ROUND_TRIP(Child) expectUnpairedRoundTrip<Auto_##Child>("Auto_" #Child);

TEST(AutoContact, RestartBeforePairingKeepsEveryClassesTolerance) {
    VESK_AUTO_CONTACT_CLASSES(VESK_EXPECT_UNPAIRED_ROUND_TRIP)
}

TEST(AutoContact, RestoredBeforePairingPairsWithItsOwnTolerance) {
    TwoMeshes a(1, false, 1.01), b(1, false, 1.01);
    double numbers[Auto_SoftContact_LEPPSM::numParameters] = {1e8, 0.0, 1e8, 1e7, 0.0, 0.0, 0.4, 0.01, 0.05};
    const auto [node1, node2] = a.pairAt(0, 0);
    Auto_SoftContact_LEPPSM original(7, node1, node2, numbers);
    std::unique_ptr<Auto_SoftContact_LEPPSM> copy = restored(original, "vesk_auto_soft_unpaired");
    ASSERT_NE(copy, nullptr);
    Auto_SoftContact_LEPPSM* back = copy.release();
    ASSERT_TRUE(b.domain.addElement(back));
    back->getTangentStiff();
    EXPECT_EQ(back->numContactElements(), 1);
}

// Print: the container's three lines, then each child's description.
TEST(AutoContact, PrintShowsTheChildren) {
    TwoMeshes m(2, false);
    Auto_HardContact_LEPPSM* container = addContainer<Auto_HardContact_LEPPSM>(m, 100, 1, 0);
    std::ostringstream before, after;
    container->Print(before, 0);
    EXPECT_EQ(before.str(), " Auto_Auto_HardContact_LEPPSM, tag =  100\n \t Node " + std::to_string(m.pairAt(1, 0).first) +
                                " " + std::to_string(m.pairAt(1, 0).second) +
                                "\n \t Printing out the connected contact elements generated for the given node pair \n");
    container->getTangentStiff();
    container->Print(after, 0);
    std::size_t count = 0;
    for (std::size_t at = after.str().find(" HardContact_LEPPSM, tag =  100"); at != std::string::npos;
         at = after.str().find(" HardContact_LEPPSM, tag =  100", at + 1))
        ++count;
    EXPECT_EQ(count, 2u);
}

// The record of a paired container that slid (four children, each with its
// own record) read into an empty container of its class writes the same
// bytes; cut short after any item (a child's included), it is refused by a
// container of another tag and tolerance with one child, which keeps it.
TEST(AutoContact, RecordReadsWholeAndACutOneChangesNothing) {
    forEachKind([]<class Auto>(const char* name, bool coupled) {
        TwoMeshes a(2, coupled), b(2, coupled);
        Auto* writer = slidContainer<Auto>(a, 2);
        ASSERT_EQ(writer->numContactElements(), 4) << name;
        Auto* reader = addContainer<Auto>(b, 200, 0, 0, 0.02);
        reader->getTangentStiff();
        ASSERT_EQ(reader->numContactElements(), 1) << name;
        Auto fresh;
        record_checks::expectRecordHolds<Element>(*writer, fresh, *reader, name);
    });
}

// A record whose child count is negative is refused with its message; the
// container keeps no child and can be destroyed.
TEST(AutoContact, ANegativeChildCountIsRefused) {
    const std::string file = scratchFile("vesk_auto_negative_count");
    {
        Serialization_output_Channel out(file);
        ID idData(3);
        idData(0) = 12;
        idData(1) = -3;
        ASSERT_GE(out.sendID(0, 0, idData), 0);
    }
    auto container = std::make_unique<Auto_CoupledSoftContact_NLHPSM>();
    testing::internal::CaptureStderr();
    int result = 0;
    {
        Serialization_input_Channel in(file);
        result = container->receiveSelf(0, in, the_serialize_broker);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    std::filesystem::remove(file);
    EXPECT_EQ(result, -1);
    EXPECT_NE(said.find("Auto_CoupledSoftContact_NLHPSM::receiveSelf() - 12 has a child count of -3"), std::string::npos)
        << said;
    EXPECT_EQ(container->numContactElements(), 0);
    container.reset();
}

}  // namespace
