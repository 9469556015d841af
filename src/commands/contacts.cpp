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
    std::string_view name;
    std::size_t count;
    Maker make;
};

// Every contact class and container of the family lists, then the classes
// entered by add.
std::vector<Entry>& entries() {
#define VESK_CONTACT_ENTRY(Class, ...) Entry{Class::ClassTraits::name, statementNumbers<Class>(), &make<Class>},
#define VESK_CONTAINER_ENTRY(Child)                                                               \
    Entry{auto_contact_traits::Auto_##Child##Traits::name, Auto_##Child::numParameters, \
          &makeContainer<Auto_##Child>},
    static std::vector<Entry> list{VESK_CONTACT_CLASSES(VESK_CONTACT_ENTRY)
                                       VESK_AUTO_CONTACT_CLASSES(VESK_CONTAINER_ENTRY)};
#undef VESK_CONTACT_ENTRY
#undef VESK_CONTAINER_ENTRY
    return list;
}

const Entry* find(std::string_view name) {
    for (const Entry& e : entries())
        if (e.name == name) return &e;
    return nullptr;
}

}  // namespace

bool add(const char* className, std::size_t count, Maker make) {
    if (find(className) == nullptr) entries().push_back({className, count, make});
    return true;
}

void refuse(const char* command, int number, const std::string& cause) { refuseElement(command, number, cause); }

bool nodesPresent(const char* command, int number, int node1, int node2, const int (&needs)[2]) {
    const int tags[2] = {node1, node2};
    Node* found[2] = {theDomain.getNode(node1), theDomain.getNode(node2)};
    if (found[0] == nullptr || found[1] == nullptr) {
        std::ostringstream cause;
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
    if (field == &ContactData::shear_stiffness) return stressBased ? "initial_shear_stiffness" : "shear_stiffness";
    if (field == &ContactData::friction_ratio) return stressBased ? "residual_friction_coefficient" : "friction_ratio";
    for (const Named& n : names)
        if (n.field == field) return n.name;
    return nullptr;
}

bool stressLawUsable(const char* command, int number, const StressLawConstants& c) {
    // Every fault is told, in one line.
    std::ostringstream faults;
    auto fault = [&](const auto&... words) {
        if (faults.tellp() > 0) faults << "; ";
        (faults << ... << words);
    };
    if (!(c.shear_zone > 0.0))
        fault("shear_zone_thickness = ", c.shear_zone, " m is not positive: the contact divides its gaps by it");
    if (!(c.initial_axial_stiffness > 0.0))
        fault("initial_axial_stiffness = ", c.initial_axial_stiffness,
              " Pa is not positive: the normal stiffness grows from it");
    if (c.size_of_peak_plateau < 1)
        fault("size_of_peak_plateau = ", c.size_of_peak_plateau, " is below 1: the softening rate has no value there");
    if (c.peak_limit < c.residual)
        fault("peak_friction_coefficient_limit = ", c.peak_limit, " is below residual_friction_coefficient = ",
              c.residual, ": the friction cannot soften from the peak to the residual value");
    if (faults.tellp() == 0) return true;
    refuse(command, number, faults.str());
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
    if (other == nullptr || dynamic_cast<ContactWatch*>(other) == nullptr || other->getNumExternalNodes() != 2)
        return true;
    const ID& nodes = other->getExternalNodes();
    if (pairKey(nodes(0), nodes(1)) != found->first) return true;
    refuse(command, number,
           "nodes " + std::to_string(node1) + " and " + std::to_string(node2) + " are joined already by element " +
               std::to_string(found->second) +
               ": a second contact on one pair of nodes would add its springs to the first's, and the pair "
               "would carry twice the forces (one contact joins a pair)");
    return false;
}

void notePair(int number, int node1, int node2) { joinedPairs()[pairKey(node1, node2)] = number; }

bool frictionUsable(const char* command, int number, bool stressBased, const FrictionConstants& c) {
    if (!c.present) return true;
    ParameterChecks checks;
    auto ratioRule = [](double value) {
        std::ostringstream rule;
        rule << "must not be above 10: it is the ratio of the shear force to the normal force that the contact "
                "carries, the tangent of the friction angle, not the angle";
        if (value > 0.0 && value < 90.0)
            rule << " (an angle of " << value << " degrees is a ratio of tan " << value
                 << " deg = " << std::tan(value * M_PI / 180.0) << ")";
        return rule.str();
    };
    const char* friction = notNegativeConstantName(&ContactData::friction_ratio, stressBased);
    checks.require(!(c.friction > 10.0), friction, c.friction, ratioRule(c.friction));
    if (c.peak >= 0.0)
        checks.require(!(c.peak > 10.0), "peak_friction_coefficient_limit", c.peak, ratioRule(c.peak));
    const char* shear = notNegativeConstantName(&ContactData::shear_stiffness, stressBased);
    const std::string withoutSpring = std::string("must be positive where ") + friction +
                                      " is not 0: the shear spring carries the friction, and a contact without "
                                      "one carries none (a " + friction + " of 0 makes a frictionless contact)";
    checks.require(!(c.friction > 0.0 && c.shear == 0.0), shear, c.shear, withoutSpring);
    return checks.passed(command, number, "Element");
}

bool addToModel(std::unique_ptr<Element> element) {
    if (!theDomain.addElement(element.get())) return false;
    element.release();
    return true;
}

}  // namespace contact_command

int add_contact_element(const char* className, const char* command, int number, int node1, int node2,
                        const double* numbers, std::size_t count) {
    const contact_command::Entry* entry = contact_command::find(className);
    if (entry == nullptr || entry->count != count) {
        contact_command::refuse(command, number,
                                std::string("no contact class ") + className + " takes " + std::to_string(count) +
                                    " numbers");
        return -1;
    }
    return entry->make(command, number, node1, node2, numbers);
}
