/*
 * Keeps the table that turns a contact class's name into the function that makes it, and holds the
 * checks a contact must pass before it joins the model. A statement enters through
 * add_contact_element, which looks the name up, compares the count of numbers and hands over to
 * the entry's maker. The checks share one convention: they return true to go on, or report the
 * cause through refuse and return false. Two tables last as long as the program: the class
 * entries, and the pairs of nodes already joined, which nodesUsable reads and notePair writes.
 */
#include "commands/contacts.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "commands/contact_command.h"
#include "commands/parameter_ranges.h"
#include "commands/session.h"
#include "domain/MissingTags.h"
#include "domain/ContactWatch.h"
#include "domain/Domain.h"
#include "domain/Element.h"
#include "domain/Node.h"
#include "numerics/ID.h"

namespace contact_command {

namespace {

struct Entry {
    // A view, not a copy: the characters must outlive the table, as those of a string literal do.
    std::string_view name;
    // How many numbers follow the element's number and its two nodes; the maker gets a bare
    // pointer, so this count is its only guard against reading past the end.
    std::size_t count;
    Maker make;
};

// Every contact class and container of the family lists, then the classes
// entered by add.
std::vector<Entry>& entries() {
#define VESK_CONTACT_ENTRY(Class, ...) Entry{Class::ClassTraits::name, statementNumbers<Class>(), &make<Class>},
#define VESK_CONTAINER_ENTRY(Child)                                                      \
    Entry{auto_contact_traits::Auto_##Child##Traits::name, Auto_##Child::numParameters, \
          &makeContainer<Auto_##Child, auto_contact_traits::Auto_##Child##Traits::name>},
    // Built on the first call, so add can run during the static initialization of another source
    // file without depending on the order of the files.
    static std::vector<Entry> list{VESK_CONTACT_CLASSES(VESK_CONTACT_ENTRY)
                                       VESK_AUTO_CONTACT_CLASSES(VESK_CONTAINER_ENTRY)};
#undef VESK_CONTACT_ENTRY
#undef VESK_CONTAINER_ENTRY
    return list;
}

// Returns a pointer into the vector, valid only until add appends another entry, or null for an
// unknown name.
const Entry* find(std::string_view name) {
    for (const Entry& e : entries())
        if (e.name == name) return &e;
    return nullptr;
}

}  // namespace

// The first entry of a name stays: adding the name again changes nothing and still returns true.
bool add(const char* className, std::size_t count, Maker make) {
    if (find(className) == nullptr) entries().push_back({className, count, make});
    return true;
}

void refuse(const char* command, int number, const std::string& cause) { refuseElement(command, number, cause); }

// Tests that both nodes exist before it asks for their DOFs, and reports only the first node that
// falls short. More DOFs than needed are accepted.
bool nodesPresent(const char* command, int number, int node1, int node2, const int (&needs)[2]) {
    const int tags[2] = {node1, node2};
    Node* found[2] = {theDomain.getNode(node1), theDomain.getNode(node2)};
    if (found[0] == nullptr || found[1] == nullptr) {
        std::ostringstream cause;
        // Two missing nodes are named together only when their numbers differ; a contact from
        // missing node 5 to itself reads "node 5 does not exist".
        if (found[0] == nullptr && found[1] == nullptr && node1 != node2)
            cause << "nodes " << node1 << " and " << node2 << " do not exist";
        else
            cause << "node " << (found[0] == nullptr ? node1 : node2) << " does not exist";
        cause << ": add the node before the element";
        refuse(command, number, cause.str());
        return false;
    }
    for (int a = 0; a < 2; ++a) {
        if (found[a]->getNumberDOF() >= needs[a]) continue;
        std::ostringstream cause;
        cause << "its node " << a + 1 << " (node " << tags[a] << ") has " << found[a]->getNumberDOF()
              << " DOFs, where it needs " << needs[a];
        // A need of 7 DOFs at node 1 marks a coupled contact, whose message explains which kind of
        // node goes on which side.
        if (needs[0] == 7)
            cause << ": a coupled contact joins a node of a u-p-U brick (node 1: 7 DOFs, the skeleton's "
                     "displacements, the pore pressure and the fluid's displacements) to a solid node (node 2); "
                     "no contact joins the pore pressure of a u-p brick (4 DOFs a node), and a dry contact "
                     "(ForceBasedHardContact and the others) joins its displacements";
        else
            cause << ", the three displacements the contact acts on";
        refuse(command, number, cause.str());
        return false;
    }
    return true;
}

// Gives the name a constant has in the user's statement, which can differ from the field's own:
// stiffening_rate is entered as stiffning_rate. A field outside these lists gives null, so a
// caller must be ready for it.
const char* notNegativeConstantName(RecordConstant field, bool stressBased) {
    struct Named {
        RecordConstant field;
        const char* name;
    };
    static const Named names[] = {
        {&ContactData::axial_stiffness, "axial_stiffness"},
        {&ContactData::initial_axial_stiffness, "initial_axial_stiffness"},
        {&ContactData::max_axial_stiffness, "max_axial_stiffness"},
        {&ContactData::penalty_stiffness, "penalty_stiffness"},
        {&ContactData::axial_penalty_stiffness, "axial_penalty_stiffness"},
        {&ContactData::axial_viscous_damping, "axial_viscous_damping"},
        {&ContactData::shear_viscous_damping, "shear_viscous_damping"},
        {&ContactData::stiffening_rate, "stiffning_rate"},
        {&ContactData::softening_rate, "rate_of_softening"},
        {&ContactData::mu_p_decay_rate, "peak_friction_coefficient_rate_of_decrease"},
    };
    // These two fields serve both families of laws under different names, so they are settled
    // before the table, which holds one name per field.
    if (field == &ContactData::shear_stiffness) return stressBased ? "initial_shear_stiffness" : "shear_stiffness";
    if (field == &ContactData::friction_ratio) return stressBased ? "residual_friction_coefficient" : "friction_ratio";
    for (const Named& n : names)
        if (n.field == field) return n.name;
    return nullptr;
}

bool rangesPass(const char* command, int number, const parameter_ranges::Statement& ranges, int node1, int node2,
                const double* numbers, std::size_t count) {
    // The values must stand in the order of the statement's parameters, the two nodes first: 9
    // numbers make 11 values.
    std::vector<parameter_ranges::Given> given{node1, node2};
    given.insert(given.end(), numbers, numbers + count);
    const std::string fault = parameter_ranges::fault(ranges, given.data(), given.size());
    if (fault.empty()) return true;
    refuse(command, number, fault);
    return false;
}

namespace {

// The pairs of nodes that contacts and containers joined, each with the
// number of the element that joins them; an entry is trusted only while the
// model holds that element on those nodes.
std::map<std::pair<int, int>, int>& joinedPairs() {
    static std::map<std::pair<int, int>, int> pairs;
    return pairs;
}

// Puts the smaller number first, so a contact from 7 to 3 and one from 3 to 7 share the key (3,
// 7).
std::pair<int, int> pairKey(int node1, int node2) { return {std::min(node1, node2), std::max(node1, node2)}; }

}  // namespace

bool nodesUsable(const char* command, int number, int node1, int node2) {
    if (node1 == node2) {
        refuse(command, number,
               "the contact joins node " + std::to_string(node1) +
                   " to itself: a contact joins two nodes, one on each body it holds apart (node 1's, then node "
                   "2's), and a contact from a node to itself carries nothing");
        return false;
    }
    // A number taken already is refused as such when the contact joins.
    if (theDomain.getElement(number) != nullptr) return true;
    const auto found = joinedPairs().find(pairKey(node1, node2));
    if (found == joinedPairs().end()) return true;
    Element* other = theDomain.getElement(found->second);
    // The noted number may since have been removed or given to another kind of element; the pair
    // is then free. The test for two nodes also guards the reads of nodes(0) and nodes(1) below.
    if (other == nullptr || dynamic_cast<ContactWatch*>(other) == nullptr || other->getNumExternalNodes() != 2)
        return true;
    const ID& nodes = other->getExternalNodes();
    // The number may also belong to a newer contact on other nodes, which leaves this pair free.
    if (pairKey(nodes(0), nodes(1)) != found->first) return true;
    refuse(command, number,
           "nodes " + std::to_string(node1) + " and " + std::to_string(node2) + " are joined already by element " +
               std::to_string(found->second) +
               ": a second contact on one pair of nodes would add its springs to the first's, and the pair "
               "would carry twice the forces (one contact joins a pair)");
    return false;
}

// A later contact on the same pair replaces the number noted before.
void notePair(int number, int node1, int node2) { joinedPairs()[pairKey(node1, node2)] = number; }

bool frictionUsable(const char* command, int number, bool stressBased, const FrictionConstants& c) {
    if (!c.present) return true;
    const char* friction = notNegativeConstantName(&ContactData::friction_ratio, stressBased);
    const char* shear = notNegativeConstantName(&ContactData::shear_stiffness, stressBased);
    const std::string withoutSpring = std::string("must be positive where ") + friction +
                                      " is not 0: the shear spring carries the friction, and a contact without "
                                      "one carries none (a " + friction + " of 0 makes a frictionless contact)";
    // Friction 0.3 with shear stiffness 0 is refused, while 0 with 0 passes as a frictionless
    // contact.
    return ParameterChecks()
        .require(!(c.friction > 0.0 && c.shear == 0.0), shear, c.shear, withoutSpring)
        .passed(command, number, "Element");
}

// Ownership passes to the domain only once it accepts the element; when it refuses, the unique_ptr
// still owns the element and deletes it on return.
bool addToModel(std::unique_ptr<Element> element) {
    if (!theDomain.addElement(element.get())) return false;
    element.release();
    return true;
}

}  // namespace contact_command

int add_contact_element(const char* className, const char* command, int number, int node1, int node2,
                        const double* numbers, std::size_t count) {
    const contact_command::Entry* entry = contact_command::find(className);
    // The count must match exactly, and an unknown name and a wrong count share one message.
    if (entry == nullptr || entry->count != count) {
        contact_command::refuse(command, number,
                                std::string("no contact class ") + className + " takes " + std::to_string(count) +
                                    " numbers");
        return -1;
    }
    return entry->make(command, number, node1, node2, numbers);
}
