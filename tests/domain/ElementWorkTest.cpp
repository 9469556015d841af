/*
 * Checks that an element gives the same matrices and forces whether its class writes them into the
 * caller's storage or returns references to storage it keeps. Bar holds the hand-checkable
 * formulas, FormingBar and GetterBar expose them in one style each, and the base class bridges to
 * the other style. The typed tests run the same expectations on both. Later tests cover how long
 * an answer stays valid across elements and threads, what a class with neither style reports, and
 * how a work object hands out scratch storage.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "domain/Element.h"
#include "domain/ElementWork.h"
#include "domain/Node.h"

// An element class overrides either the form operations (writing into the
// caller's storage) or the getters (answering in storage it keeps); each is
// reachable through the other, and a class that overrides neither is told.
namespace {

// A bar between two 1-DOF nodes: K = k [1 -1; -1 1] scaled by a trial factor
// for the current tangent, a lumped mass m/2 per node, resisting force K u.
class Bar : public Element {
public:
    // The bar keeps plain pointers to the two nodes and never deletes them, so the nodes must
    // outlive it.
    Bar(int tag, Node& a, Node& b, double k, double m) : Element(tag, 4242), ends(2), dofs(2), k(k), m(m) {
        nodes[0] = &a;
        nodes[1] = &b;
        ends(0) = a.getTag();
        ends(1) = b.getTag();
        dofs(0) = dofs(1) = 1;
    }
    int getNumExternalNodes() const override { return 2; }
    const ID& getExternalNodes() override { return ends; }
    Node** getNodePtrs() override { return nodes; }
    int getNumDOF() override { return 2; }
    const ID& getDofList() override { return dofs; }
    int revertToLastCommit() override { return 0; }
    void zeroLoad() override {}
    int addLoad(ElementalLoad*, double) override { return -1; }
    int addInertiaLoadToUnbalance(const Vector&) override { return 0; }
    std::string getElementName() const override { return "Bar"; }

    // Multiplies the current tangent and the resisting force but not the initial stiffness, so a
    // value other than 1 tells the two stiffnesses apart.
    double scale = 1.0;

protected:
    // Assigns all four entries, so whatever K held before does not matter; K must already be 2 x
    // 2.
    void stiffness(Matrix& K, double factor) const {
        K(0, 0) = K(1, 1) = factor * k;
        K(0, 1) = K(1, 0) = -factor * k;
    }
    void mass(Matrix& M) const {
        // Only the diagonal is assigned below, so without this the off-diagonal terms of a matrix
        // formed earlier in the same storage would remain.
        M.Zero();
        M(0, 0) = M(1, 1) = m / 2.0;
    }
    void force(Vector& f) const {
        // Reads trial, not committed, displacements. With a stretch of 0.5, k = 3 and scale = 2
        // the force is (-3, 3).
        const double stretch = nodes[1]->getTrialDisp()(0) - nodes[0]->getTrialDisp()(0);
        f(0) = -scale * k * stretch;
        f(1) = scale * k * stretch;
    }

private:
    Node* nodes[2];
    ID ends;
    ID dofs;
    double k, m;
};

// Forms into the caller's storage only.
class FormingBar : public Bar {
public:
    using Bar::Bar;
    int formTangent(Matrix& out, ElementWork&) override {
        stiffness(out, scale);
        return 0;
    }
    int formInitialTangent(Matrix& out, ElementWork&) override {
        stiffness(out, 1.0);
        return 0;
    }
    int formMass(Matrix& out, ElementWork&) override {
        mass(out);
        return 0;
    }
    int formResistingForce(Vector& out, ElementWork&) override {
        force(out);
        return 0;
    }
};

// Answers in storage of its own only.
class GetterBar : public Bar {
public:
    using Bar::Bar;
    const Matrix& getTangentStiff() override {
        // Each call rewrites the member, so a reference returned earlier shows the new values too.
        stiffness(K, scale);
        return K;
    }
    const Matrix& getInitialStiff() override {
        stiffness(K0, 1.0);
        return K0;
    }
    const Matrix& getMass() override {
        mass(M);
        return M;
    }
    const Vector& getResistingForce() override {
        force(R);
        return R;
    }

private:
    // One matrix per quantity, so asking for the mass or the initial stiffness leaves a tangent
    // still held by reference intact.
    Matrix K{2, 2}, K0{2, 2}, M{2, 2};
    Vector R{2};
};

// Overrides neither.
class SilentBar : public Bar {
public:
    using Bar::Bar;
};

void expectMatrix(const Matrix& actual, double a00, double a01, double a10, double a11) {
    // A failed ASSERT leaves only this helper, which is enough to keep the entries below from
    // being read out of range; the calling test goes on.
    ASSERT_EQ(actual.rowCount(), 2);
    ASSERT_EQ(actual.columnCount(), 2);
    EXPECT_DOUBLE_EQ(actual(0, 0), a00);
    EXPECT_DOUBLE_EQ(actual(0, 1), a01);
    EXPECT_DOUBLE_EQ(actual(1, 0), a10);
    EXPECT_DOUBLE_EQ(actual(1, 1), a11);
}

void expectVector(const Vector& actual, double v0, double v1) {
    ASSERT_EQ(actual.size(), 2);
    // A tolerance is needed because the force with inertia sums terms such as 1.5 - 3 + 0.45,
    // which binary arithmetic need not give exactly.
    EXPECT_NEAR(actual(0), v0, 1e-14);
    EXPECT_NEAR(actual(1), v1, 1e-14);
}

// Two 1-DOF nodes 2 m apart; node 2 displaced by 0.5, committed
// accelerations (1, -2) and trial velocities (0.5, 1).
struct Nodes {
    Nodes() {
        Vector one(1);
        one(0) = 1.0;
        a.setTrialAccel(one);
        one(0) = -2.0;
        b.setTrialAccel(one);
        // The commit comes after the accelerations and before the displacement and velocities, so
        // the accelerations are committed state while the other two stay trial values. Moving it
        // would change which state the expected forces rest on.
        a.commitState();
        b.commitState();
        one(0) = 0.5;
        b.setTrialDisp(one);
        a.setTrialVel(one);
        one(0) = 1.0;
        b.setTrialVel(one);
    }
    Node a{1, 1, 0.0, 0.0, 0.0};
    Node b{2, 1, 2.0, 0.0, 0.0};
};

// Damping 0.2 M + 0.1 K0 of a bar with k = 3, m = 3:
// C = [0.6 -0.3; -0.3 0.6]. With K u = (-1.5, 1.5), M a = (1.5, -3) and
// C v = (0, 0.45), the force with inertia is (0, -1.05).
template <class Kind>
struct BothStyles : ::testing::Test {
    // Declared before the bar because members are initialised in declaration order and the bar
    // takes references to these nodes.
    Nodes n;
    Kind bar{1, n.a, n.b, 3.0, 3.0};
    ElementWork work;
    void SetUp() override {
        // The entries follow from 0.2 * 1.5 + 0.1 * 3 = 0.6 on the diagonal and 0.1 * -3 = -0.3
        // off it. Being tied to the initial stiffness, the damping does not move with scale.
        ASSERT_EQ(bar.setDampingFactors(0.2, 0.1, 0.0, 0.0, "Initial_Stiffness", "Rayleigh"), 0);
    }
};
using Styles = ::testing::Types<FormingBar, GetterBar>;
TYPED_TEST_SUITE(BothStyles, Styles);

TYPED_TEST(BothStyles, GettersAndFormOperationsGiveTheSameMatricesAndForces) {
    auto& bar = this->bar;
    // Doubles the tangent to 6 while the initial stiffness stays 3, so an answer taken from the
    // wrong one fails. The damping matrix must stay at its value for scale 1.
    bar.scale = 2.0;
    expectMatrix(bar.getTangentStiff(), 6, -6, -6, 6);
    expectMatrix(bar.getInitialStiff(), 3, -3, -3, 3);
    expectMatrix(bar.getMass(), 1.5, 0, 0, 1.5);
    expectMatrix(bar.getDamp(), 0.6, -0.3, -0.3, 0.6);
    expectVector(bar.getResistingForce(), -3.0, 3.0);

    // The same matrix receives four results in turn, so each operation has to overwrite what the
    // previous one left.
    Matrix out(2, 2);
    Vector f(2);
    EXPECT_EQ(bar.formTangent(out, this->work), 0);
    expectMatrix(out, 6, -6, -6, 6);
    EXPECT_EQ(bar.formInitialTangent(out, this->work), 0);
    expectMatrix(out, 3, -3, -3, 3);
    EXPECT_EQ(bar.formMass(out, this->work), 0);
    expectMatrix(out, 1.5, 0, 0, 1.5);
    EXPECT_EQ(bar.formDamping(out, this->work), 0);
    expectMatrix(out, 0.6, -0.3, -0.3, 0.6);
    EXPECT_EQ(bar.formResistingForce(f, this->work), 0);
    expectVector(f, -3.0, 3.0);
}

TYPED_TEST(BothStyles, TheForceWithInertiaAddsMassAndDampingForces) {
    auto& bar = this->bar;
    // The damping force is C v with v = (0.5, 1): 0.6 * 0.5 - 0.3 * 1 = 0 and -0.3 * 0.5 + 0.6 * 1
    // = 0.45. The second entry is then 1.5 - 3 + 0.45 = -1.05.
    expectVector(bar.getResistingForceIncInertia(), 0.0, -1.05);
    Vector f(2);
    EXPECT_EQ(bar.formResistingForceIncInertia(f, this->work), 0);
    expectVector(f, 0.0, -1.05);
}

TEST(ElementForming, TwoElementsOfOneClassFormedInTurnKeepTheirOwnResults) {
    Nodes n;
    // Different stiffnesses and masses on the same nodes, so any value carried over from one bar
    // to the other shows in the results.
    FormingBar a(1, n.a, n.b, 3.0, 3.0), b(2, n.a, n.b, 5.0, 1.0);
    ElementWork work;
    Matrix Ka(2, 2), Kb(2, 2), Ka2(2, 2), Ma(2, 2), Mb(2, 2);
    Vector Ra(2), Rb(2);
    ASSERT_EQ(a.formTangent(Ka, work), 0);
    ASSERT_EQ(a.formMass(Ma, work), 0);
    ASSERT_EQ(a.formResistingForce(Ra, work), 0);
    ASSERT_EQ(b.formTangent(Kb, work), 0);
    ASSERT_EQ(b.formMass(Mb, work), 0);
    ASSERT_EQ(b.formResistingForce(Rb, work), 0);
    ASSERT_EQ(a.formTangent(Ka2, work), 0);
    expectMatrix(Ka, 3, -3, -3, 3);
    expectMatrix(Kb, 5, -5, -5, 5);
    // Exact comparison is fine here: the same arithmetic on unchanged inputs gives identical bits.
    EXPECT_TRUE(Ka == Ka2);
    expectMatrix(Ma, 1.5, 0, 0, 1.5);
    expectMatrix(Mb, 0.5, 0, 0, 0.5);
    expectVector(Ra, -1.5, 1.5);
    expectVector(Rb, -2.5, 2.5);

    // The getters answer in storage kept per class on this thread: the
    // answer for a holds b's values once b was asked.
    const Matrix& kept = a.getTangentStiff();
    // Equal addresses show the storage is shared, so a caller who needs both answers must copy the
    // first before asking for the second.
    EXPECT_EQ(&b.getTangentStiff(), &kept);
    expectMatrix(kept, 5, -5, -5, 5);
}

TEST(ElementForming, EachThreadHasTheGettersStorageOfItsOwn) {
    Nodes n;
    FormingBar a(1, n.a, n.b, 3.0, 3.0), b(2, n.a, n.b, 5.0, 1.0);
    const Matrix* mine = &a.getTangentStiff();
    const Matrix* theirs = nullptr;
    double theirEntry = 0.0;
    std::thread other([&] {
        theirs = &b.getTangentStiff();
        // The entry is copied while the thread still runs, because its storage may end with it;
        // afterwards the pointer is compared but not dereferenced.
        theirEntry = (*theirs)(0, 0);
    });
    // Joining first makes the other thread's writes to both variables visible here and keeps the
    // captured locals alive while it uses them.
    other.join();
    EXPECT_NE(mine, theirs);
    EXPECT_DOUBLE_EQ(theirEntry, 5.0);
    // The other thread formed 5 in its own storage, so this thread's answer for a is still 3.
    EXPECT_DOUBLE_EQ((*mine)(0, 0), 3.0);
}

TEST(ElementForming, AClassOverridingNeitherIsToldAndGetsZeros) {
    Nodes n;
    SilentBar bar(7, n.a, n.b, 3.0, 3.0);
    ElementWork work;
    struct Case {
        const char* former;
        const char* getter;
        std::function<int()> form;
        std::function<double()> get;  // an entry of the getter's answer
        // Three probed entries start at 9, 27 in all. Zeroing the matrix clears two and leaves 9;
        // zeroing the vector clears one and leaves 18.
        double formed;                // the sum of the probed entries after form
    };
    Matrix out(2, 2);
    Vector f(2);
    const Case cases[] = {
        {"formTangent", "getTangentStiff", [&] { return bar.formTangent(out, work); },
         [&] { return bar.getTangentStiff()(0, 1); }, 9.0},
        {"formInitialTangent", "getInitialStiff", [&] { return bar.formInitialTangent(out, work); },
         [&] { return bar.getInitialStiff()(1, 0); }, 9.0},
        {"formResistingForce", "getResistingForce", [&] { return bar.formResistingForce(f, work); },
         [&] { return bar.getResistingForce()(1); }, 18.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.former);
        // Refilled for each case, since the case before has zeroed some of these entries and would
        // hide an operation that writes nothing.
        out(0, 1) = out(1, 0) = f(1) = 9.0;
        const std::string told = std::string("its class overrides neither ") + c.former + " nor " + c.getter + "\n";
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.form(), -1);
        std::string message = testing::internal::GetCapturedStderr();
        EXPECT_NE(message.find(std::string("Element::") + c.former + "() - element 7 (Bar, class tag 4242)"),
                  std::string::npos)
            << message;
        EXPECT_NE(message.find(told), std::string::npos) << message;
        // What was formed is zeros: the matrix for a matrix, the vector for
        // the force (the other keeps its 9s).
        EXPECT_DOUBLE_EQ(out(0, 1) + out(1, 0) + f(1), c.formed);

        // A second capture shows that the getter reports by itself, even after the form operation
        // has already reported the same element.
        testing::internal::CaptureStderr();
        EXPECT_DOUBLE_EQ(c.get(), 0.0);
        message = testing::internal::GetCapturedStderr();
        EXPECT_NE(message.find(told), std::string::npos) << message;
    }

    // No mass is the base's own answer: nothing to tell.
    testing::internal::CaptureStderr();
    // A nonzero start proves that the base writes the zero mass instead of leaving the caller's
    // matrix as it was.
    out(0, 0) = 9.0;
    EXPECT_EQ(bar.formMass(out, work), 0);
    expectMatrix(out, 0, 0, 0, 0);
    expectMatrix(bar.getMass(), 0, 0, 0, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(ElementWork, KeepsOneValueInitialisedScratchPerTypeAndWork) {
    struct Counts {
        int calls;
        double sum;
    };
    ElementWork work, other;
    Counts& counts = work.scratch<Counts>();
    // Counts has no constructor or default values, so these zeros come from the
    // value-initialisation of the scratch.
    EXPECT_EQ(counts.calls, 0);
    EXPECT_EQ(counts.sum, 0.0);
    counts.calls = 3;
    EXPECT_EQ(&work.scratch<Counts>(), &counts);
    EXPECT_EQ(work.scratch<Counts>().calls, 3);
    // A different type gets a different object from the same work; the casts are there because
    // pointers to unrelated types cannot be compared directly.
    EXPECT_NE(static_cast<void*>(&work.scratch<Vector>()), static_cast<void*>(&counts));
    EXPECT_NE(&other.scratch<Counts>(), &counts);
    EXPECT_EQ(other.scratch<Counts>().calls, 0);

    PerSize<Vector> vectors;
    Vector& three = vectors(3);
    EXPECT_EQ(three.size(), 3);
    EXPECT_EQ(vectors(12).size(), 12);
    // Asking for size 12 in between must neither move nor resize the vector of size 3, so
    // references already handed out stay usable.
    EXPECT_EQ(&vectors(3), &three);
}

}  // namespace
