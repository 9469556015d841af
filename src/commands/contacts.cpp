#include "commands/contacts.h"

#include <iostream>
#include <string_view>
#include <vector>

#include "commands/contact_command.h"
#include "commands/session.h"
#include "domain/Domain.h"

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

void reportRefusal(const char* command, int number) {
    std::cerr << "WARNING (" << command << ") could not add element to the domain\n"
              << "Element Number: " << number << "\n";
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
    bool usable = true;
    auto refuse = [&](const auto&... words) {
        std::cerr << "WARNING (" << command << ") ";
        (std::cerr << ... << words) << "\n";
        usable = false;
    };
    if (!(c.shear_zone > 0.0))
        refuse("shear_zone_thickness = ", c.shear_zone, " m is not positive: the contact divides its gaps by it");
    if (!(c.initial_axial_stiffness > 0.0))
        refuse("initial_axial_stiffness = ", c.initial_axial_stiffness,
               " Pa is not positive: the normal stiffness grows from it");
    if (c.size_of_peak_plateau < 1)
        refuse("size_of_peak_plateau = ", c.size_of_peak_plateau,
               " is below 1: the softening rate has no value there");
    if (c.peak_limit < c.residual)
        refuse("peak_friction_coefficient_limit = ", c.peak_limit, " is below residual_friction_coefficient = ",
               c.residual, ": the friction cannot soften from the peak to the residual value");
    if (!usable) reportRefusal(command, number);
    return usable;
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
        std::cerr << "WARNING (" << command << ") no contact class " << className << " takes " << count
                  << " numbers\n";
        contact_command::reportRefusal(command, number);
        return -1;
    }
    return entry->make(command, number, node1, node2, numbers);
}
