#ifndef VESK_TESTS_ELEMENTS_CONTACTMODEL_H
#define VESK_TESTS_ELEMENTS_CONTACTMODEL_H

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "domain/Domain.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/Node.h"
#include "domain/Serialization_Channel.h"
#include "elements/contact/ContactClasses.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"

// One contact between node 1 at the origin and node 2 at x2, in a Domain of
// its own; the nodes' trial displacements are set directly.
template <class Contact>
struct ContactPair {
    template <class... Numbers>
    explicit ContactPair(Vec3 x2, const Numbers&... numbers) {
        domain.addNode(new Node(1, 3, 0.0, 0.0, 0.0));
        domain.addNode(new Node(2, 3, x2[0], x2[1], x2[2]));
        contact = new Contact(7, 1, 2, numbers...);
        domain.addElement(contact);
    }

    // Moves node 2 by u2 and node 1 by u1 (trial displacements) and updates.
    void move(Vec3 u2, Vec3 u1 = {}) {
        set(1, u1);
        set(2, u2);
        contact->update();
    }
    void set(int node, Vec3 u) {
        Vector v(3);
        for (int k = 0; k < 3; ++k) v(k) = u[k];
        domain.getNode(node)->setTrialDisp(v);
    }
    // Commits nodes and the contact, as a converged step does.
    void commit() { domain.commit(); }

    Vector force() { return contact->getResistingForce(); }
    // The force in the frame.
    const Vec3& local() const { return contact->data().tC; }

    Domain domain;
    Contact* contact = nullptr;
};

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

// Central differences of the resisting force over each of the six DOFs,
// against getTangentStiff at the same state: the consistent tangent of the
// law, whatever the state.
template <class Contact>
void expectTangentMatchesDifferences(ContactPair<Contact>& pair, Vec3 u2, double h, const std::string& what) {
    pair.move(u2);
    const Matrix K = pair.contact->getTangentStiff();
    double largest = 0.0;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) largest = std::max(largest, std::fabs(K(i, j)));
    for (int j = 0; j < 6; ++j) {
        Vec3 plus1{}, plus2 = u2, minus1{}, minus2 = u2;
        (j < 3 ? plus1 : plus2)[j % 3] += h;
        (j < 3 ? minus1 : minus2)[j % 3] -= h;
        pair.move(plus2, plus1);
        const Vector fp = pair.force();
        pair.move(minus2, minus1);
        const Vector fm = pair.force();
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(K(i, j), (fp(i) - fm(i)) / (2 * h), 1e-6 * largest) << what << ": K(" << i << ", " << j << ")";
    }
}

#endif
