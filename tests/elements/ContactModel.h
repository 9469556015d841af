#ifndef VESK_TESTS_ELEMENTS_CONTACTMODEL_H
#define VESK_TESTS_ELEMENTS_CONTACTMODEL_H

#include <array>
#include <memory>

#include "domain/Domain.h"
#include "domain/Node.h"
#include "elements/contact/ContactClasses.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"

// One contact between node 1 at the origin and node 2 at x2, in a Domain of
// its own; the nodes' trial displacements are set directly.
template <class Contact>
struct ContactPair {
    template <class... Numbers>
    explicit ContactPair(Vec3 x2, Numbers... numbers) {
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

#endif
