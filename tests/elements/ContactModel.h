#ifndef VESK_TESTS_ELEMENTS_CONTACTMODEL_H
#define VESK_TESTS_ELEMENTS_CONTACTMODEL_H

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "domain/Domain.h"
#include "domain/ElementWork.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/Node.h"
#include "domain/Serialization_Channel.h"
#include "elements/contact/ContactClasses.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"

// One contact between node 1 at the origin and node 2 at x2, in a Domain of
// its own; the nodes have the DOFs the contact's coupling asks for (a u-p-U
// node 1 of a coupled contact: solid 0-2, pore pressure 3, fluid 4-6), and
// their trial displacements are set directly.
template <class Contact>
struct ContactPair {
    static constexpr int dofs1 = Contact::CouplingPolicy::dofsAtNode[0];
    static constexpr int dofs2 = Contact::CouplingPolicy::dofsAtNode[1];

    template <class... Numbers>
    explicit ContactPair(Vec3 x2, const Numbers&... numbers) {
        domain.addNode(new Node(1, dofs1, 0.0, 0.0, 0.0));
        domain.addNode(new Node(2, dofs2, x2[0], x2[1], x2[2]));
        contact = new Contact(7, 1, 2, numbers...);
        domain.addElement(contact);
    }

    // Moves node 2 by u2 and node 1 by u1 (trial displacements; node 1's
    // fluid keeps what setFluid gave it) and updates.
    void move(Vec3 u2, Vec3 u1 = {}) {
        set(1, u1);
        set(2, u2);
        contact->update();
    }
    void set(int node, Vec3 u) {
        Vector v(node == 1 ? dofs1 : dofs2);
        for (int k = 0; k < 3; ++k) v(k) = u[k];
        if (node == 1 && dofs1 == 7)
            for (int k = 0; k < 3; ++k) v(4 + k) = fluid[k];
        domain.getNode(node)->setTrialDisp(v);
    }
    // Node 1's fluid displacement, from the next move on.
    void setFluid(Vec3 U) { fluid = U; }
    // Every DOF of both nodes (node 1's first), then an update.
    void moveDofs(const std::array<double, Contact::NDOF>& u) {
        Vector v1(dofs1), v2(dofs2);
        for (int i = 0; i < dofs1; ++i) v1(i) = u[i];
        for (int i = 0; i < dofs2; ++i) v2(i) = u[dofs1 + i];
        domain.getNode(1)->setTrialDisp(v1);
        domain.getNode(2)->setTrialDisp(v2);
        contact->update();
    }
    Vec3 fluid{};
    // Commits nodes and the contact, as a converged step does.
    void commit() { domain.commit(); }

    Vector force() { return contact->getResistingForce(); }
    // The force in the frame.
    const Vec3& local() const { return contact->data().tC; }

    Domain domain;
    Contact* contact = nullptr;
};

// One step of a Newton iteration as the contact sees it: node 2 moved to
// each trial displacement the iterations tried, then to the one the step
// ends at, each move an update, and the step committed.
template <class Contact>
void stepThrough(ContactPair<Contact>& pair, const std::vector<Vec3>& tried, Vec3 end) {
    for (const Vec3& u : tried) pair.move(u);
    pair.move(end);
    pair.commit();
}

// A scratch file of this process, named by stem.
inline std::string scratchFile(const std::string& stem) {
    return (std::filesystem::temp_directory_path() / (stem + std::to_string(::getpid()) + ".bin")).string();
}

// Writes the element's restart record into a scratch file and reads it into
// an element that the broker makes for the element's class tag; every item
// written is read. Null (after a test failure) when either way fails.
inline std::unique_ptr<Element> throughARecord(Element& element, const std::string& stem) {
    const std::string file = scratchFile(stem);
    std::unique_ptr<Element> made;
    {
        Serialization_output_Channel out(file);
        EXPECT_EQ(element.sendSelf(0, out), 0) << stem;
    }
    made.reset(BrokerEntries<Element>::make(element.getClassTag()));
    EXPECT_NE(made, nullptr) << stem;
    if (made != nullptr) {
        Serialization_input_Channel in(file);
        if (made->receiveSelf(0, in, the_serialize_broker) != 0) made.reset();
        EXPECT_NE(made, nullptr) << stem << ": not read back";
        EXPECT_EQ(in.bytesLeft(), 0u) << stem;
    }
    std::filesystem::remove(file);
    return made;
}

// Central differences of the resisting force over each DOF of the two nodes,
// against getTangentStiff at the same state (node 2 moved by u2, node 1's
// fluid by U1): the consistent tangent of the law, whatever the state.
template <class Contact>
void expectTangentMatchesDifferences(ContactPair<Contact>& pair, Vec3 u2, double h, const std::string& what,
                                     Vec3 U1 = {}) {
    constexpr int n = Contact::NDOF;
    std::array<double, n> base{};
    for (int k = 0; k < 3; ++k) base[ContactPair<Contact>::dofs1 + k] = u2[k];
    if constexpr (n == 10)
        for (int k = 0; k < 3; ++k) base[4 + k] = U1[k];
    pair.moveDofs(base);
    const Matrix K = pair.contact->getTangentStiff();
    double largest = 0.0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) largest = std::max(largest, std::fabs(K(i, j)));
    for (int j = 0; j < n; ++j) {
        std::array<double, n> plus = base, minus = base;
        plus[j] += h;
        minus[j] -= h;
        pair.moveDofs(plus);
        const Vector fp = pair.force();
        pair.moveDofs(minus);
        const Vector fm = pair.force();
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(K(i, j), (fp(i) - fm(i)) / (2 * h), 1e-6 * largest) << what << ": K(" << i << ", " << j << ")";
    }
}

// Counts the items of a record and the size of its floatData, and keeps
// each item's size (an ID's or a vector's length, a matrix's entries, -1 for
// a string) in order.
class CountingChannel : public Serialization_output_Channel {
public:
    using Serialization_output_Channel::Serialization_output_Channel;
    int sendVector(int db, int commit, const Vector& v, ChannelAddress* a = nullptr) override {
        if (vectors++ == 0) floatData = v.size();
        ++items;
        sizes.push_back(v.size());
        return Serialization_output_Channel::sendVector(db, commit, v, a);
    }
    int sendMatrix(int db, int commit, const Matrix& m, ChannelAddress* a = nullptr) override {
        ++items;
        sizes.push_back(m.rowCount() * m.columnCount());
        return Serialization_output_Channel::sendMatrix(db, commit, m, a);
    }
    int sendID(int db, int commit, const ID& id, ChannelAddress* a = nullptr) override {
        ++items;
        sizes.push_back(id.size());
        return Serialization_output_Channel::sendID(db, commit, id, a);
    }
    int sendString(int db, int commit, const std::string& s, ChannelAddress* a = nullptr) override {
        ++items;
        sizes.push_back(-1);
        return Serialization_output_Channel::sendString(db, commit, s, a);
    }
    int items = 0, vectors = 0, floatData = 0;
    std::vector<int> sizes;
};

// ------------------------------------------------------------ forming in turn

namespace contact_forming {

// What a contact forms, into storage the test owns.
struct Formed {
    explicit Formed(int n) : K(n, n), K0(n, n), M(n, n), C(n, n), F(n), FI(n) {}
    Matrix K, K0, M, C;
    Vector F, FI;
};

// Forms every operation of e into f, which holds numbers of the test's own
// beforehand: each operation must overwrite what it is given.
inline void formInto(Element& e, ElementWork& work, Formed& f) {
    const int n = e.getNumDOF();
    for (Matrix* m : {&f.K, &f.K0, &f.M, &f.C})
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) (*m)(i, j) = 7.0;
    for (Vector* v : {&f.F, &f.FI})
        for (int i = 0; i < n; ++i) (*v)(i) = 7.0;
    EXPECT_EQ(e.formTangent(f.K, work), 0);
    EXPECT_EQ(e.formInitialTangent(f.K0, work), 0);
    EXPECT_EQ(e.formMass(f.M, work), 0);
    EXPECT_EQ(e.formDamping(f.C, work), 0);
    EXPECT_EQ(e.formResistingForce(f.F, work), 0);
    EXPECT_EQ(e.formResistingForceIncInertia(f.FI, work), 0);
}

// Bit for bit.
inline void expectSame(const Formed& got, const Formed& alone, const std::string& what) {
    EXPECT_TRUE(got.K == alone.K) << what << ": tangent";
    EXPECT_TRUE(got.K0 == alone.K0) << what << ": initial tangent";
    EXPECT_TRUE(got.M == alone.M) << what << ": mass";
    EXPECT_TRUE(got.C == alone.C) << what << ": damping";
    EXPECT_TRUE(got.F == alone.F) << what << ": resisting force";
    EXPECT_TRUE(got.FI == alone.FI) << what << ": force with inertia";
}

// Forms a and b each alone (a work of its own), then a, b, a, b with the
// shared work: each turn gives what the element gave alone (a result or
// scratch of one reaching the other shows as a difference). The getters
// answer the same as the form operations. Returns the results formed alone.
inline std::pair<Formed, Formed> expectFormedInTurnAsAlone(Element& a, Element& b, ElementWork& shared) {
    const int n = a.getNumDOF();
    Formed aloneA(n), aloneB(n);
    {
        ElementWork own;
        formInto(a, own, aloneA);
    }
    {
        ElementWork own;
        formInto(b, own, aloneB);
    }
    EXPECT_FALSE(aloneA.F == aloneB.F) << "the two elements must differ in force";
    Formed turn(n);
    const char* turns[] = {"first element, first turn", "second element, after the first",
                           "first element, after the second", "second element, second turn"};
    for (int i = 0; i < 4; ++i) {
        formInto(i % 2 == 0 ? a : b, shared, turn);
        expectSame(turn, i % 2 == 0 ? aloneA : aloneB, turns[i]);
    }
    // The getters answer in storage kept per class: copied at once, each
    // element's own answer.
    const Matrix Ka = a.getTangentStiff();
    const Matrix Kb = b.getTangentStiff();
    EXPECT_TRUE(Ka == aloneA.K && Kb == aloneB.K) << "tangent getters";
    const Vector Fa = a.getResistingForce();
    const Vector Fb = b.getResistingForce();
    EXPECT_TRUE(Fa == aloneA.F && Fb == aloneB.F) << "force getters";
    const Matrix Ca = a.getDamp();
    const Matrix Cb = b.getDamp();
    EXPECT_TRUE(Ca == aloneA.C && Cb == aloneB.C) << "damping getters";
    return {aloneA, aloneB};
}

}  // namespace contact_forming

#endif
