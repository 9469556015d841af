#pragma once
// How the contact command (commands/contacts.h) makes a contact of a given
// class: the checks of the class's constants, then the element, handed to
// the model. The command finds a class's maker by the class's name; the
// command library enters every class of the contact family lists
// (VESK_CONTACT_CLASSES, VESK_AUTO_CONTACT_CLASSES), and a class built
// elsewhere enters itself by one row at namespace scope:
//
//     const bool entered = contact_command::enter<MyContact>();
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <sstream>
#include <memory>
#include <string>
#include <type_traits>

#include "commands/contact_ranges.h"
#include "domain/ParameterChecks.h"
#include "commands/session.h"
#include "domain/Domain.h"
#include "elements/contact/AutoContact.h"
#include "elements/contact/ContactClasses.h"

namespace contact_command {

// Makes a contact from the statement's numbers; 0 when it joined the model,
// -1 after the messages.
using Maker = int (*)(const char* command, int number, int node1, int node2, const double* numbers);

// Enters `make` under `className` for statements of `count` numbers; a name
// entered before keeps its first maker. Answers true.
bool add(const char* className, std::size_t count, Maker make);

// The one line of a refusal: "Error: (command) Element N: <cause>; the
// element is not made."
void refuse(const char* command, int number, const std::string& cause);

// The contact's two nodes exist and have the DOFs it acts on (needs[a] at
// node a + 1); false after the refusal. Checked before the element is made,
// so that the refusal is said once, in the statement's words.
bool nodesPresent(const char* command, int number, int node1, int node2, const int (&needs)[2]);

// The name a statement gives a constant of a contact that cannot be
// negative: a stiffness or damping (stress-based laws call their shear
// stiffness the initial one), the soft law's stiffening rate, the friction
// (ratio or a stress-based law's residual coefficient) and softening rates;
// null for the other constants.
const char* notNegativeConstantName(RecordConstant field, bool stressBased);

// Hands a made element to the model (theDomain); false when the model refuses
// it (a number already taken), and the element is deleted.
bool addToModel(std::unique_ptr<Element> element);

// The two nodes of a contact or pairing container: false, after a message,
// when they are one node (a contact from a node to itself carries nothing)
// or when a contact or container of the model joins them already (a second
// one would add its springs to the first's). notePair records a pair that
// joined the model.
bool nodesUsable(const char* command, int number, int node1, int node2);
void notePair(int number, int node1, int node2);

// The friction constants of a statement (friction the friction ratio or a
// stress-based law's residual coefficient, shear the shear stiffness), each
// in its range already: false, after a message, for friction without a
// shear spring to carry it.
struct FrictionConstants {
    bool present = false;
    double friction = 0.0, shear = 0.0;
};
bool frictionUsable(const char* command, int number, bool stressBased, const FrictionConstants& c);

// The statement's values (the nodes, then the numbers) against the ranges
// of its class; false after the refusal.
bool rangesPass(const char* command, int number, const parameter_ranges::Statement& ranges, int node1, int node2,
                const double* numbers, std::size_t count);

template <class Contact>
constexpr bool stressBased = std::is_same_v<typename Contact::MeasurePolicy, StressMeasure>;

// The place of `field` among the class's constants, or -1.
template <class Contact>
constexpr int constantIndex(RecordConstant field) {
    const auto& fields = Contact::ClassTraits::constants;
    for (std::size_t i = 0; i < std::size(fields); ++i)
        if (fields[i] == field) return static_cast<int>(i);
    return -1;
}

// The friction constants of a class's numbers, by their place among its
// constants (none for a class without friction).
template <class Contact>
FrictionConstants frictionConstants(const double* numbers) {
    FrictionConstants c;
    const int mu = constantIndex<Contact>(&ContactData::friction_ratio);
    const int kt = constantIndex<Contact>(&ContactData::shear_stiffness);
    if (mu < 0 || kt < 0) return c;
    c.present = true;
    c.friction = numbers[mu];
    c.shear = numbers[kt];
    return c;
}

// The numbers a statement gives a class: its constants (or the
// statementConstants of its traits, when its statement gives fewer), then
// the contact-plane vector when it takes one.
template <class Contact>
constexpr std::size_t statementNumbers() {
    using Traits = typename Contact::ClassTraits;
    if constexpr (requires { Traits::statementConstants; })
        return std::size(Traits::statementConstants) + Contact::FramePolicy::vectorArguments;
    else
        return Contact::numArguments;
}

// Checks a contact's numbers, then makes it and hands it to the model: the
// statement's values against their ranges; the friction and its spring;
// then the frame, the nodes and the number.
template <class Contact>
int make(const char* command, int number, int node1, int node2, const double* given) {
    using Traits = typename Contact::ClassTraits;
    static const parameter_ranges::Statement ranges = contact_ranges::statementOf<Contact>();
    if (!rangesPass(command, number, ranges, node1, node2, given, statementNumbers<Contact>())) return -1;
    double numbers[Contact::numArguments];
    if constexpr (requires { Traits::statementConstants; }) {
        // Constant i of the class takes the statement's number fromStatement[i].
        constexpr std::size_t n = std::size(Traits::statementConstants);
        for (int i = 0; i < Contact::numConstants; ++i) numbers[i] = given[Traits::fromStatement[i]];
        std::copy_n(given + n, Contact::FramePolicy::vectorArguments, numbers + Contact::numConstants);
    } else {
        std::copy_n(given, Contact::numArguments, numbers);
    }
    if (!frictionUsable(command, number, stressBased<Contact>, frictionConstants<Contact>(numbers)) ||
        !nodesUsable(command, number, node1, node2))
        return -1;

    auto contact = std::make_unique<Contact>(number, node1, node2, numbers);
    // A law whose constants reach no stiffness cap has said so itself.
    if (!contact->hasLaw()) return -1;
    if (!contact->hasFrame()) {
        const Vec3& v = contact->data().normal_vector;
        std::ostringstream cause;
        cause << "contact_plane_vector = (" << v[0] << ", " << v[1] << ", " << v[2]
              << ") has no direction: the contact needs its normal";
        refuse(command, number, cause.str());
        return -1;
    }
    if (!nodesPresent(command, number, node1, node2, Contact::CouplingPolicy::dofsAtNode)) return -1;
    if (contact->attachNodes(&theDomain) != 0) return -1;
    // A number taken is said whole by the model.
    if (!addToModel(std::move(contact))) {
        if (theDomain.getElement(number) == nullptr) refuse(command, number, "the model does not take it");
        return -1;
    }
    notePair(number, node1, node2);
    return 0;
}

// An automatic contact container: its statement's values against their
// ranges (its child's constants and its pairing tolerance), the friction
// and its spring, then the container joins the model.
template <class Auto, const char* name>
int makeContainer(const char* command, int number, int node1, int node2, const double* given) {
    using Child = typename Auto::ChildClass;
    static const parameter_ranges::Statement ranges = contact_ranges::containerOf<Child>(name);
    if (!rangesPass(command, number, ranges, node1, node2, given, Auto::numParameters)) return -1;
    if (!frictionUsable(command, number, stressBased<Child>, frictionConstants<Child>(given))) return -1;
    if (!nodesUsable(command, number, node1, node2) ||
        !nodesPresent(command, number, node1, node2, Child::CouplingPolicy::dofsAtNode))
        return -1;
    double numbers[Auto::numParameters];
    std::copy_n(given, Auto::numParameters, numbers);
    auto container = std::make_unique<Auto>(number, node1, node2, numbers);
    const Auto* made = container.get();
    if (!addToModel(std::move(container))) {
        // A number taken is said whole by the model.
        if (theDomain.getElement(number) == nullptr) refuse(command, number, "the model does not take it");
        return -1;
    }
    // A container whose nodes lack the DOFs of its children would never pair
    // and carry nothing (checked above; setDomain tells any other cause): it
    // leaves the model.
    if (!made->isConnected()) {
        delete theDomain.removeElement(number);
        return -1;
    }
    notePair(number, node1, node2);
    return 0;
}

// Enters a contact class under its traits' name.
template <class Contact>
bool enter() {
    return add(Contact::ClassTraits::name, statementNumbers<Contact>(), &make<Contact>);
}

}  // namespace contact_command
