#pragma once
// The command of every node-to-node contact class and automatic contact
// container. A statement rule binds it to the class it makes, by the class's
// name, and to the label of its messages:
//
//     make_command(add_contact<"HardContact", "add_element_hard_contact", double, double, double, double,
//                              double, double, double, double>, "add_element_hard_contact", {...}, 11)
//
// The numbers follow the element's number and its two nodes: the class's
// constants in the order of its traits (contact_traits::...::constants, or
// statementConstants when the statement gives fewer), then the contact-plane
// vector when the class takes one, or the pairing tolerance of a container.
// An int among them (size_of_peak_plateau) is read as the language reads an
// int, and handed on as a double.
//
// The command returns 0 when the element was added to the model and -1 after
// its messages; nothing is stored when it fails. Refused with a message: a
// constant without meaning (a normal stiffness that is not positive, a
// negative stiffness or damping; for the stress-based laws also a shear zone
// of zero or negative thickness, a soft initial_axial_stiffness of 0 or less,
// a size_of_peak_plateau below 1 and a peak_friction_coefficient_limit below
// the residual_friction_coefficient), a contact-plane vector without a
// direction, a missing node or one with too few DOFs (a coupled contact's
// node 1 needs 7, its node 2 3), a number already taken.
#include <cstddef>

#include "commands/class_command.h"

// Makes the contact class named `className` (its traits' name) from
// `count` numbers; `command` labels the messages. A name that no contact
// class answers, or a count the class does not take, is refused with a
// message.
int add_contact_element(const char* className, const char* command, int number, int node1, int node2,
                        const double* numbers, std::size_t count);

template <FixedText className, FixedText command, class... Numbers>
int add_contact(int number, int node1, int node2, Numbers... numbers)
{
    const double values[] = {static_cast<double>(numbers)..., 0.0};
    return add_contact_element(className.text, command.text, number, node1, node2, values, sizeof...(Numbers));
}
