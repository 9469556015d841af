#include "commands/contacts.h"

#include <iostream>
#include <memory>

#include "commands/session.h"
#include "domain/Domain.h"
#include "elements/contact/ContactClasses.h"

namespace {

// Hands a new contact to the model. Refused, with the command's message and
// nothing stored: a contact-plane vector without a direction (the frame
// would be undefined), a node that is missing or has too few DOFs (reported
// by the element), a number already taken (reported by the model).
template <class Contact>
int addContact(const char* command, std::unique_ptr<Contact> contact) {
    const int number = contact->getTag();
    bool refused = false;
    if (!contact->hasFrame()) {
        const Vec3& v = contact->data().normal_vector;
        std::cerr << "WARNING (" << command << ") contact_plane_vector = (" << v[0] << ", " << v[1] << ", " << v[2]
                  << ") has no direction: the contact needs its normal\n";
        refused = true;
    }
    refused = refused || contact->attachNodes(&theDomain) != 0 || !theDomain.addElement(contact.get());
    if (refused) {
        std::cerr << "WARNING (" << command << ") could not add element to the domain\n"
                  << "Element Number: " << number << "\n";
        return -1;
    }
    contact.release();
    return 0;
}

}  // namespace

int add_element_contact_stick(int number, int node1, int node2, double penalty_stiffness) {
    return addContact("add_element_contact_stick",
                      std::make_unique<ContactStick>(number, node1, node2, penalty_stiffness));
}

int add_element_hard_contact(int number, int node1, int node2, double axial_stiffness, double shear_stiffness,
                             double axial_viscous_damping, double shear_viscous_damping, double friction_ratio,
                             double x_local_1, double x_local_2, double x_local_3) {
    return addContact("add_element_hard_contact",
                      std::make_unique<HardContact>(number, node1, node2, axial_stiffness, shear_stiffness,
                                                    axial_viscous_damping, shear_viscous_damping, friction_ratio,
                                                    x_local_1, x_local_2, x_local_3));
}

int add_element_soft_contact(int number, int node1, int node2, double initial_axial_stiffness,
                             double stiffening_rate, double max_axial_stiffness, double shear_stiffness,
                             double axial_viscous_damping, double shear_viscous_damping, double friction_ratio,
                             double x_local_1, double x_local_2, double x_local_3) {
    return addContact("add_element_soft_contact",
                      std::make_unique<SoftContact>(number, node1, node2, initial_axial_stiffness, stiffening_rate,
                                                    max_axial_stiffness, shear_stiffness, axial_viscous_damping,
                                                    shear_viscous_damping, friction_ratio, x_local_1, x_local_2,
                                                    x_local_3));
}

int add_element_ForceBasedElasticContact(int number, int node1, int node2, double axial_stiffness,
                                         double shear_stiffness, double x_local_1, double x_local_2,
                                         double x_local_3) {
    return addContact("add_element_ForceBasedElasticContact",
                      std::make_unique<ForceBasedElasticContact>(number, node1, node2, axial_stiffness,
                                                                 shear_stiffness, x_local_1, x_local_2, x_local_3));
}
