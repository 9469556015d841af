#include "commands/contacts.h"

#include <iostream>
#include <iterator>
#include <memory>
#include <type_traits>

#include "commands/parameter_checks.h"
#include "commands/session.h"
#include "domain/Domain.h"
#include "elements/contact/AutoContact.h"
#include "elements/contact/ContactClasses.h"

namespace {

// Hands a new contact to the model. Refused, with the command's message and
// nothing stored: a contact-plane vector without a direction (the frame
// would be undefined), a node that is missing or has too few DOFs (reported
// by the element), a number already taken (reported by the model).
void reportRefusal(const char* command, int number) {
    std::cerr << "WARNING (" << command << ") could not add element to the domain\n"
              << "Element Number: " << number << "\n";
}

// The name a command gives a stiffness or damping constant of a contact
// (stress-based laws call their shear stiffness the initial one); null for
// the other constants.
const char* stiffnessOrDampingName(RecordConstant field, bool stressBased) {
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
    };
    if (field == &ContactData::shear_stiffness) return stressBased ? "initial_shear_stiffness" : "shear_stiffness";
    for (const Named& n : names)
        if (n.field == field) return n.name;
    return nullptr;
}

// A contact's constants (in its class's order, the normal stiffness first)
// that have no meaning: a normal stiffness that is not positive (the contact
// would not push back), a negative stiffness or damping. A friction ratio of
// zero or less makes a contact frictionless by the contact's own rule.
template <class Contact>
bool constantsPass(const char* command, int number, const double* values) {
    constexpr auto& fields = Contact::ClassTraits::constants;
    constexpr bool stressBased = std::is_same_v<typename Contact::MeasurePolicy, StressMeasure>;
    ParameterChecks checks;
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        const char* name = stiffnessOrDampingName(fields[i], stressBased);
        if (name == nullptr) continue;
        if (i == 0)
            checks.positive(name, values[i]);
        else
            checks.notNegative(name, values[i]);
    }
    return checks.passed(command, number, "Element");
}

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
        reportRefusal(command, number);
        return -1;
    }
    contact.release();
    return 0;
}

// Checks a contact's numbers (its constants in its class's order, then the
// contact-plane vector), then builds it and hands it to the model.
template <class Contact>
int addChecked(const char* command, int number, int node1, int node2, const double (&numbers)[Contact::numArguments]) {
    if (!constantsPass<Contact>(command, number, numbers)) return -1;
    return addContact(command, std::make_unique<Contact>(number, node1, node2, numbers));
}
template <class Contact, class... Numbers>
int addChecked(const char* command, int number, int node1, int node2, Numbers... numbers) {
    return addChecked<Contact>(command, number, node1, node2, {static_cast<double>(numbers)...});
}

// The constants of a stress-based law that leave it without meaning, each
// reported; true when there is none. The laws divide every gap by the shear
// zone's thickness; the soft law's stiffness grows from its initial value;
// the softening rate of the hardening-softening model needs a plateau
// exponent of 1 or more and a peak friction not below the residual one.
struct StressLawConstants {
    double shear_zone = 1.0;
    double initial_axial_stiffness = 1.0;  // soft law only
    int size_of_peak_plateau = 1;          // softening only
    double peak_limit = 0.0, residual = 0.0;
};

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

// Checks the constants, then builds the contact and hands it to the model.
template <class Contact, class... Numbers>
int addStressContact(const char* command, const StressLawConstants& constants, int number, int node1, int node2,
                     Numbers... numbers) {
    if (!stressLawUsable(command, number, constants)) return -1;
    return addChecked<Contact>(command, number, node1, node2, numbers...);
}

// Checks the constants, then builds an automatic contact container and hands
// it to the model; a number already taken is refused.
template <class Auto, class... Numbers>
int addAutoContact(const char* command, const StressLawConstants& constants, int number, int node1, int node2,
                   Numbers... numbers) {
    if (!stressLawUsable(command, number, constants)) return -1;
    const double values[] = {static_cast<double>(numbers)...};
    if (!constantsPass<typename Auto::ChildClass>(command, number, values)) return -1;
    auto container = std::make_unique<Auto>(number, node1, node2, static_cast<double>(numbers)...);
    if (!theDomain.addElement(container.get())) {
        reportRefusal(command, number);
        return -1;
    }
    container.release();
    return 0;
}

// The hard and the soft laws with the elastic-perfectly-plastic or the
// hardening shear model: their commands differ only in the class and label.
template <class Contact>
int addHardStressContact(const char* command, int number, int node1, int node2, double axial_stiffness,
                         double initial_shear_stiffness, double axial_viscous_damping, double shear_viscous_damping,
                         double residual_friction_coefficient, double shear_zone_length, double x_local_1,
                         double x_local_2, double x_local_3) {
    return addStressContact<Contact>(command, {.shear_zone = shear_zone_length}, number, node1, node2,
                                     axial_stiffness, initial_shear_stiffness, axial_viscous_damping,
                                     shear_viscous_damping, residual_friction_coefficient, shear_zone_length,
                                     x_local_1, x_local_2, x_local_3);
}

template <class Contact>
int addSoftStressContact(const char* command, int number, int node1, int node2, double initial_axial_stiffness,
                         double stiffening_rate, double max_axial_stiffness, double initial_shear_stiffness,
                         double axial_viscous_damping, double shear_viscous_damping,
                         double residual_friction_coefficient, double shear_zone_thickness, double x_local_1,
                         double x_local_2, double x_local_3) {
    return addStressContact<Contact>(
        command, {.shear_zone = shear_zone_thickness, .initial_axial_stiffness = initial_axial_stiffness}, number,
        node1, node2, initial_axial_stiffness, stiffening_rate, max_axial_stiffness, initial_shear_stiffness,
        axial_viscous_damping, shear_viscous_damping, residual_friction_coefficient, shear_zone_thickness, x_local_1,
        x_local_2, x_local_3);
}

// The coupled hard stress-based kinds: their ten numbers in the
// constructor's order, the shear zone thickness seventh.
template <class Contact>
int addCoupledHardStressContact(const char* command, int number, int node1, int node2,
                                const double (&numbers)[Contact::numArguments]) {
    if (!stressLawUsable(command, number, {.shear_zone = numbers[6]})) return -1;
    return addChecked<Contact>(command, number, node1, node2, numbers);
}

}  // namespace

int add_element_contact_stick(int number, int node1, int node2, double penalty_stiffness) {
    return addChecked<ContactStick>("add_element_contact_stick", number, node1, node2, penalty_stiffness);
}

int add_element_hard_contact(int number, int node1, int node2, double axial_stiffness, double shear_stiffness,
                             double axial_viscous_damping, double shear_viscous_damping, double friction_ratio,
                             double x_local_1, double x_local_2, double x_local_3) {
    return addChecked<HardContact>("add_element_hard_contact", number, node1, node2, axial_stiffness, shear_stiffness,
                                   axial_viscous_damping, shear_viscous_damping, friction_ratio, x_local_1, x_local_2,
                                   x_local_3);
}

int add_element_soft_contact(int number, int node1, int node2, double initial_axial_stiffness, double stiffening_rate,
                             double max_axial_stiffness, double shear_stiffness, double axial_viscous_damping,
                             double shear_viscous_damping, double friction_ratio, double x_local_1, double x_local_2,
                             double x_local_3) {
    return addChecked<SoftContact>("add_element_soft_contact", number, node1, node2, initial_axial_stiffness,
                                   stiffening_rate, max_axial_stiffness, shear_stiffness, axial_viscous_damping,
                                   shear_viscous_damping, friction_ratio, x_local_1, x_local_2, x_local_3);
}

int add_element_ForceBasedElasticContact(int number, int node1, int node2, double axial_stiffness,
                                         double shear_stiffness, double x_local_1, double x_local_2, double x_local_3) {
    return addChecked<ForceBasedElasticContact>("add_element_ForceBasedElasticContact", number, node1, node2,
                                                axial_stiffness, shear_stiffness, x_local_1, x_local_2, x_local_3);
}

int add_element_hard_contact_elastic_perfectly_plastic_shear_model(
    int number, int node1, int node2, double axial_stiffness, double initial_shear_stiffness,
    double axial_viscous_damping, double shear_viscous_damping, double residual_friction_coefficient,
    double shear_zone_length, double x_local_1, double x_local_2, double x_local_3) {
    return addHardStressContact<HardContact_LEPPSM>(
        "add_element_hard_contact with elastic_perfectly_plastic_shear_model", number, node1, node2, axial_stiffness,
        initial_shear_stiffness, axial_viscous_damping, shear_viscous_damping, residual_friction_coefficient,
        shear_zone_length, x_local_1, x_local_2, x_local_3);
}

int add_element_hard_contact_non_linear_hardening_shear_model(
    int number, int node1, int node2, double axial_stiffness, double initial_shear_stiffness,
    double axial_viscous_damping, double shear_viscous_damping, double residual_friction_coefficient,
    double shear_zone_length, double x_local_1, double x_local_2, double x_local_3) {
    return addHardStressContact<HardContact_NLHPSM>(
        "add_element_hard_contact with non_linear_hardening_plastic_shear_model", number, node1, node2, axial_stiffness,
        initial_shear_stiffness, axial_viscous_damping, shear_viscous_damping, residual_friction_coefficient,
        shear_zone_length, x_local_1, x_local_2, x_local_3);
}

int add_element_hard_contact_non_linear_hardening_softening_shear_model(
    int number, int node1, int node2, double axial_stiffness, double initial_shear_stiffness, double rate_of_softening,
    int size_of_peak_plateau, double axial_viscous_damping, double shear_viscous_damping,
    double peak_friction_coefficient_limit, double peak_friction_coefficient_rate_of_decrease,
    double residual_friction_coefficient, double shear_zone_length, double x_local_1, double x_local_2,
    double x_local_3) {
    return addStressContact<HardContact_NLHSPSM>(
        "add_element_hard_contact with non_linear_hardening_softening_plastic_shear_model",
        {.shear_zone = shear_zone_length,
         .size_of_peak_plateau = size_of_peak_plateau,
         .peak_limit = peak_friction_coefficient_limit,
         .residual = residual_friction_coefficient},
        number, node1, node2, axial_stiffness, initial_shear_stiffness, rate_of_softening,
        static_cast<double>(size_of_peak_plateau), axial_viscous_damping, shear_viscous_damping,
        peak_friction_coefficient_limit, peak_friction_coefficient_rate_of_decrease, residual_friction_coefficient,
        shear_zone_length, x_local_1, x_local_2, x_local_3);
}

int add_element_soft_contact_elastic_perfectly_plastic_shear_model(
    int number, int node1, int node2, double initial_axial_stiffness, double stiffening_rate,
    double max_axial_stiffness, double initial_shear_stiffness, double axial_viscous_damping,
    double shear_viscous_damping, double residual_friction_coefficient, double shear_zone_thickness, double x_local_1,
    double x_local_2, double x_local_3) {
    return addSoftStressContact<SoftContact_LEPPSM>(
        "add_element_soft_contact with elastic_perfectly_plastic_shear_model", number, node1, node2,
        initial_axial_stiffness, stiffening_rate, max_axial_stiffness, initial_shear_stiffness, axial_viscous_damping,
        shear_viscous_damping, residual_friction_coefficient, shear_zone_thickness, x_local_1, x_local_2, x_local_3);
}

int add_element_soft_contact_non_linear_hardening_shear_model(
    int number, int node1, int node2, double initial_axial_stiffness, double stiffening_rate,
    double max_axial_stiffness, double initial_shear_stiffness, double axial_viscous_damping,
    double shear_viscous_damping, double residual_friction_coefficient, double shear_zone_thickness, double x_local_1,
    double x_local_2, double x_local_3) {
    return addSoftStressContact<SoftContact_NLHPSM>(
        "add_element_soft_contact with non_linear_hardening_shear_model", number, node1, node2, initial_axial_stiffness,
        stiffening_rate, max_axial_stiffness, initial_shear_stiffness, axial_viscous_damping, shear_viscous_damping,
        residual_friction_coefficient, shear_zone_thickness, x_local_1, x_local_2, x_local_3);
}

int add_element_soft_contact_non_linear_hardening_softening_shear_model(
    int number, int node1, int node2, double initial_axial_stiffness, double stiffening_rate,
    double max_axial_stiffness, double initial_shear_stiffness, double rate_of_softening, int size_of_peak_plateau,
    double axial_viscous_damping, double shear_viscous_damping, double peak_friction_coefficient_limit,
    double peak_friction_coefficient_rate_of_decrease, double residual_friction_coefficient,
    double shear_zone_thickness, double x_local_1, double x_local_2, double x_local_3) {
    return addStressContact<SoftContact_NLHSPSM>(
        "add_element_soft_contact with non_linear_hardening_softening_shear_model",
        {.shear_zone = shear_zone_thickness,
         .initial_axial_stiffness = initial_axial_stiffness,
         .size_of_peak_plateau = size_of_peak_plateau,
         .peak_limit = peak_friction_coefficient_limit,
         .residual = residual_friction_coefficient},
        number, node1, node2, initial_axial_stiffness, stiffening_rate, max_axial_stiffness, initial_shear_stiffness,
        rate_of_softening, static_cast<double>(size_of_peak_plateau), axial_viscous_damping, shear_viscous_damping,
        peak_friction_coefficient_limit, peak_friction_coefficient_rate_of_decrease, residual_friction_coefficient,
        shear_zone_thickness, x_local_1, x_local_2, x_local_3);
}

// ------------------------------------------------------------ coupled contacts

int add_element_coupled_bonded_contact(int number, int node1, int node2, double penalty_stiffness,
                                       double axial_viscous_damping, double shear_viscous_damping, double x_local_1,
                                       double x_local_2, double x_local_3) {
    // The one penalty stands for the three springs of the bond.
    if (!ParameterChecks()
             .positive("penalty_stiffness", penalty_stiffness)
             .passed("add_element_coupled_bonded_contact", number, "Element"))
        return -1;
    return addChecked<CoupledBondedContact>(
        "add_element_coupled_bonded_contact", number, node1, node2, penalty_stiffness, penalty_stiffness,
        penalty_stiffness, axial_viscous_damping, shear_viscous_damping, x_local_1, x_local_2, x_local_3);
}

int add_element_coupled_hard_contact(int number, int node1, int node2, double axial_stiffness,
                                     double axial_penalty_stiffness, double shear_stiffness,
                                     double axial_viscous_damping, double shear_viscous_damping, double friction_ratio,
                                     double x_local_1, double x_local_2, double x_local_3) {
    return addChecked<CoupledHardContact>("add_element_coupled_hard_contact", number, node1, node2, axial_stiffness,
                                          axial_penalty_stiffness, shear_stiffness, axial_viscous_damping,
                                          shear_viscous_damping, friction_ratio, x_local_1, x_local_2, x_local_3);
}

int add_element_coupled_soft_contact(int number, int node1, int node2, double initial_axial_stiffness,
                                     double stiffening_rate, double max_axial_stiffness, double axial_penalty_stiffness,
                                     double shear_stiffness, double axial_viscous_damping, double shear_viscous_damping,
                                     double friction_ratio, double x_local_1, double x_local_2, double x_local_3) {
    return addChecked<CoupledSoftContact>("add_element_coupled_soft_contact", number, node1, node2,
                                          initial_axial_stiffness, stiffening_rate, max_axial_stiffness,
                                          axial_penalty_stiffness, shear_stiffness, axial_viscous_damping,
                                          shear_viscous_damping, friction_ratio, x_local_1, x_local_2, x_local_3);
}

int add_element_coupled_hard_contact_elastic_perfectly_plastic_shear_model(
    int number, int node1, int node2, double axial_stiffness, double axial_penalty_stiffness,
    double initial_shear_stiffness, double axial_viscous_damping, double shear_viscous_damping,
    double residual_friction_coefficient, double shear_zone_thickness, double x_local_1, double x_local_2,
    double x_local_3) {
    return addCoupledHardStressContact<CoupledHardContact_LEPPSM>(
        "add_element_coupled_hard_contact_elastic_perfectly_plastic_shear_model", number, node1, node2,
        {axial_stiffness, axial_penalty_stiffness, initial_shear_stiffness, axial_viscous_damping,
         shear_viscous_damping, residual_friction_coefficient, shear_zone_thickness, x_local_1, x_local_2, x_local_3});
}

int add_element_coupled_hard_contact_non_linear_hardening_shear_model(
    int number, int node1, int node2, double axial_stiffness, double axial_penalty_stiffness,
    double initial_shear_stiffness, double axial_viscous_damping, double shear_viscous_damping,
    double residual_friction_coefficient, double shear_zone_thickness, double x_local_1, double x_local_2,
    double x_local_3) {
    return addCoupledHardStressContact<CoupledHardContact_NLHPSM>(
        "add_element_coupled_hard_contact_non_linear_hardening_shear_model", number, node1, node2,
        {axial_stiffness, axial_penalty_stiffness, initial_shear_stiffness, axial_viscous_damping,
         shear_viscous_damping, residual_friction_coefficient, shear_zone_thickness, x_local_1, x_local_2, x_local_3});
}

int add_element_coupled_hard_contact_non_linear_hardening_softening_shear_model(
    int number, int node1, int node2, double axial_stiffness, double axial_penalty_stiffness,
    double initial_shear_stiffness, double rate_of_softening, int size_of_peak_plateau, double axial_viscous_damping,
    double shear_viscous_damping, double peak_friction_coefficient_limit,
    double peak_friction_coefficient_rate_of_decrease, double residual_friction_coefficient,
    double shear_zone_thickness, double x_local_1, double x_local_2, double x_local_3) {
    return addStressContact<CoupledHardContact_NLHSPSM>(
        "add_element_coupled_hard_contact_non_linear_hardening_softening_shear_model",
        {.shear_zone = shear_zone_thickness,
         .size_of_peak_plateau = size_of_peak_plateau,
         .peak_limit = peak_friction_coefficient_limit,
         .residual = residual_friction_coefficient},
        number, node1, node2, axial_stiffness, axial_penalty_stiffness, initial_shear_stiffness, rate_of_softening,
        static_cast<double>(size_of_peak_plateau), axial_viscous_damping, shear_viscous_damping,
        peak_friction_coefficient_limit, peak_friction_coefficient_rate_of_decrease, residual_friction_coefficient,
        shear_zone_thickness, x_local_1, x_local_2, x_local_3);
}

int add_element_coupled_soft_contact_elastic_perfectly_plastic_shear_model(
    int number, int node1, int node2, double initial_axial_stiffness, double stiffening_rate,
    double max_axial_stiffness, double axial_penalty_stiffness, double initial_shear_stiffness,
    double axial_viscous_damping, double shear_viscous_damping, double residual_friction_coefficient,
    double shear_zone_thickness, double x_local_1, double x_local_2, double x_local_3) {
    return addStressContact<CoupledSoftContact_LEPPSM>(
        "add_element_coupled_soft_contact_elastic_perfectly_plastic_shear_model",
        {.shear_zone = shear_zone_thickness, .initial_axial_stiffness = initial_axial_stiffness}, number, node1,
        node2, initial_axial_stiffness, stiffening_rate, max_axial_stiffness, axial_penalty_stiffness,
        initial_shear_stiffness, axial_viscous_damping, shear_viscous_damping, residual_friction_coefficient,
        shear_zone_thickness, x_local_1, x_local_2, x_local_3);
}

int add_element_coupled_soft_contact_non_linear_hardening_shear_model(
    int number, int node1, int node2, double initial_axial_stiffness, double stiffening_rate,
    double max_axial_stiffness, double axial_penalty_stiffness, double initial_shear_stiffness,
    double axial_viscous_damping, double shear_viscous_damping, double residual_friction_coefficient,
    double shear_zone_thickness, double x_local_1, double x_local_2, double x_local_3) {
    return addStressContact<CoupledSoftContact_NLHPSM>(
        "add_element_coupled_soft_contact_non_linear_hardening_shear_model",
        {.shear_zone = shear_zone_thickness, .initial_axial_stiffness = initial_axial_stiffness}, number, node1,
        node2, initial_axial_stiffness, stiffening_rate, max_axial_stiffness, axial_penalty_stiffness,
        initial_shear_stiffness, axial_viscous_damping, shear_viscous_damping, residual_friction_coefficient,
        shear_zone_thickness, x_local_1, x_local_2, x_local_3);
}

int add_element_coupled_soft_contact_non_linear_hardening_softening_shear_model(
    int number, int node1, int node2, double initial_axial_stiffness, double stiffening_rate,
    double max_axial_stiffness, double axial_penalty_stiffness, double initial_shear_stiffness,
    double rate_of_softening, int size_of_peak_plateau, double axial_viscous_damping, double shear_viscous_damping,
    double peak_friction_coefficient_limit, double peak_friction_coefficient_rate_of_decrease,
    double residual_friction_coefficient, double shear_zone_thickness, double x_local_1, double x_local_2,
    double x_local_3) {
    return addStressContact<CoupledSoftContact_NLHSPSM>(
        "add_element_coupled_soft_contact_non_linear_hardening_softening_shear_model",
        {.shear_zone = shear_zone_thickness,
         .initial_axial_stiffness = initial_axial_stiffness,
         .size_of_peak_plateau = size_of_peak_plateau,
         .peak_limit = peak_friction_coefficient_limit,
         .residual = residual_friction_coefficient},
        number, node1, node2, initial_axial_stiffness, stiffening_rate, max_axial_stiffness, axial_penalty_stiffness,
        initial_shear_stiffness, rate_of_softening, static_cast<double>(size_of_peak_plateau), axial_viscous_damping,
        shear_viscous_damping, peak_friction_coefficient_limit, peak_friction_coefficient_rate_of_decrease,
        residual_friction_coefficient, shear_zone_thickness, x_local_1, x_local_2, x_local_3);
}

int add_element_hard_contact_elastic_perfectly_plastic_shear_model(
    int number, int node1, int node2, double axial_stiffness, double initial_shear_stiffness,
    double axial_viscous_damping, double shear_viscous_damping, double residual_friction_coefficient,
    double shear_zone_length, double surface_vector_relative_tolerance) {
    return addAutoContact<Auto_HardContact_LEPPSM>(
        "add_element_hard_contact_elastic_perfectly_plastic_shear_model", {.shear_zone = shear_zone_length},
        number, node1, node2, axial_stiffness, initial_shear_stiffness, axial_viscous_damping, shear_viscous_damping, residual_friction_coefficient, shear_zone_length, surface_vector_relative_tolerance);
}

int add_element_hard_contact_non_linear_hardening_shear_model(
    int number, int node1, int node2, double axial_stiffness, double initial_shear_stiffness,
    double axial_viscous_damping, double shear_viscous_damping, double residual_friction_coefficient,
    double shear_zone_length, double surface_vector_relative_tolerance) {
    return addAutoContact<Auto_HardContact_NLHPSM>(
        "add_element_hard_contact_non_linear_hardening_shear_model", {.shear_zone = shear_zone_length},
        number, node1, node2, axial_stiffness, initial_shear_stiffness, axial_viscous_damping, shear_viscous_damping, residual_friction_coefficient, shear_zone_length, surface_vector_relative_tolerance);
}

int add_element_hard_contact_non_linear_hardening_softening_shear_model(
    int number, int node1, int node2, double axial_stiffness, double initial_shear_stiffness,
    double rate_of_softening, int size_of_peak_plateau, double axial_viscous_damping, double shear_viscous_damping,
    double peak_friction_coefficient_limit, double peak_friction_coefficient_rate_of_decrease,
    double residual_friction_coefficient, double shear_zone_length, double surface_vector_relative_tolerance) {
    return addAutoContact<Auto_HardContact_NLHSPSM>(
        "add_element_hard_contact_non_linear_hardening_softening_shear_model", {.shear_zone = shear_zone_length, .size_of_peak_plateau = size_of_peak_plateau, .peak_limit = peak_friction_coefficient_limit, .residual = residual_friction_coefficient},
        number, node1, node2, axial_stiffness, initial_shear_stiffness, rate_of_softening, size_of_peak_plateau, axial_viscous_damping, shear_viscous_damping, peak_friction_coefficient_limit, peak_friction_coefficient_rate_of_decrease, residual_friction_coefficient, shear_zone_length, surface_vector_relative_tolerance);
}

int add_element_coupled_hard_contact_elastic_perfectly_plastic_shear_model(
    int number, int node1, int node2, double axial_stiffness, double axial_penalty_stiffness,
    double initial_shear_stiffness, double axial_viscous_damping, double shear_viscous_damping,
    double residual_friction_coefficient, double shear_zone_thickness, double surface_vector_relative_tolerance) {
    return addAutoContact<Auto_CoupledHardContact_LEPPSM>(
        "add_element_coupled_hard_contact_elastic_perfectly_plastic_shear_model", {.shear_zone = shear_zone_thickness},
        number, node1, node2, axial_stiffness, axial_penalty_stiffness, initial_shear_stiffness, axial_viscous_damping, shear_viscous_damping, residual_friction_coefficient, shear_zone_thickness, surface_vector_relative_tolerance);
}

int add_element_coupled_hard_contact_non_linear_hardening_shear_model(
    int number, int node1, int node2, double axial_stiffness, double axial_penalty_stiffness,
    double initial_shear_stiffness, double axial_viscous_damping, double shear_viscous_damping,
    double residual_friction_coefficient, double shear_zone_thickness, double surface_vector_relative_tolerance) {
    return addAutoContact<Auto_CoupledHardContact_NLHPSM>(
        "add_element_coupled_hard_contact_non_linear_hardening_shear_model", {.shear_zone = shear_zone_thickness},
        number, node1, node2, axial_stiffness, axial_penalty_stiffness, initial_shear_stiffness, axial_viscous_damping, shear_viscous_damping, residual_friction_coefficient, shear_zone_thickness, surface_vector_relative_tolerance);
}

int add_element_coupled_hard_contact_non_linear_hardening_softening_shear_model(
    int number, int node1, int node2, double axial_stiffness, double axial_penalty_stiffness,
    double initial_shear_stiffness, double rate_of_softening, int size_of_peak_plateau,
    double axial_viscous_damping, double shear_viscous_damping, double peak_friction_coefficient_limit,
    double peak_friction_coefficient_rate_of_decrease, double residual_friction_coefficient,
    double shear_zone_thickness, double surface_vector_relative_tolerance) {
    return addAutoContact<Auto_CoupledHardContact_NLHSPSM>(
        "add_element_coupled_hard_contact_non_linear_hardening_softening_shear_model", {.shear_zone = shear_zone_thickness, .size_of_peak_plateau = size_of_peak_plateau, .peak_limit = peak_friction_coefficient_limit, .residual = residual_friction_coefficient},
        number, node1, node2, axial_stiffness, axial_penalty_stiffness, initial_shear_stiffness, rate_of_softening, size_of_peak_plateau, axial_viscous_damping, shear_viscous_damping, peak_friction_coefficient_limit, peak_friction_coefficient_rate_of_decrease, residual_friction_coefficient, shear_zone_thickness, surface_vector_relative_tolerance);
}

int add_element_soft_contact_elastic_perfectly_plastic_shear_model(
    int number, int node1, int node2, double initial_axial_stiffness, double stiffening_rate,
    double max_axial_stiffness, double initial_shear_stiffness, double axial_viscous_damping,
    double shear_viscous_damping, double residual_friction_coefficient, double shear_zone_thickness,
    double surface_vector_relative_tolerance) {
    return addAutoContact<Auto_SoftContact_LEPPSM>(
        "add_element_soft_contact_elastic_perfectly_plastic_shear_model", {.shear_zone = shear_zone_thickness, .initial_axial_stiffness = initial_axial_stiffness},
        number, node1, node2, initial_axial_stiffness, stiffening_rate, max_axial_stiffness, initial_shear_stiffness, axial_viscous_damping, shear_viscous_damping, residual_friction_coefficient, shear_zone_thickness, surface_vector_relative_tolerance);
}

int add_element_soft_contact_non_linear_hardening_shear_model(
    int number, int node1, int node2, double initial_axial_stiffness, double stiffening_rate,
    double max_axial_stiffness, double initial_shear_stiffness, double axial_viscous_damping,
    double shear_viscous_damping, double residual_friction_coefficient, double shear_zone_thickness,
    double surface_vector_relative_tolerance) {
    return addAutoContact<Auto_SoftContact_NLHPSM>(
        "add_element_soft_contact_non_linear_hardening_shear_model", {.shear_zone = shear_zone_thickness, .initial_axial_stiffness = initial_axial_stiffness},
        number, node1, node2, initial_axial_stiffness, stiffening_rate, max_axial_stiffness, initial_shear_stiffness, axial_viscous_damping, shear_viscous_damping, residual_friction_coefficient, shear_zone_thickness, surface_vector_relative_tolerance);
}

int add_element_soft_contact_non_linear_hardening_softening_shear_model(
    int number, int node1, int node2, double initial_axial_stiffness, double stiffening_rate,
    double max_axial_stiffness, double initial_shear_stiffness, double rate_of_softening, int size_of_peak_plateau,
    double axial_viscous_damping, double shear_viscous_damping, double peak_friction_coefficient_limit,
    double peak_friction_coefficient_rate_of_decrease, double residual_friction_coefficient,
    double shear_zone_thickness, double surface_vector_relative_tolerance) {
    return addAutoContact<Auto_SoftContact_NLHSPSM>(
        "add_element_soft_contact_non_linear_hardening_softening_shear_model", {.shear_zone = shear_zone_thickness, .initial_axial_stiffness = initial_axial_stiffness, .size_of_peak_plateau = size_of_peak_plateau, .peak_limit = peak_friction_coefficient_limit, .residual = residual_friction_coefficient},
        number, node1, node2, initial_axial_stiffness, stiffening_rate, max_axial_stiffness, initial_shear_stiffness, rate_of_softening, size_of_peak_plateau, axial_viscous_damping, shear_viscous_damping, peak_friction_coefficient_limit, peak_friction_coefficient_rate_of_decrease, residual_friction_coefficient, shear_zone_thickness, surface_vector_relative_tolerance);
}

int add_element_coupled_soft_contact_elastic_perfectly_plastic_shear_model(
    int number, int node1, int node2, double initial_axial_stiffness, double stiffening_rate,
    double max_axial_stiffness, double axial_penalty_stiffness, double initial_shear_stiffness,
    double axial_viscous_damping, double shear_viscous_damping, double residual_friction_coefficient,
    double shear_zone_thickness, double surface_vector_relative_tolerance) {
    return addAutoContact<Auto_CoupledSoftContact_LEPPSM>(
        "add_element_coupled_soft_contact_elastic_perfectly_plastic_shear_model", {.shear_zone = shear_zone_thickness, .initial_axial_stiffness = initial_axial_stiffness},
        number, node1, node2, initial_axial_stiffness, stiffening_rate, max_axial_stiffness, axial_penalty_stiffness, initial_shear_stiffness, axial_viscous_damping, shear_viscous_damping, residual_friction_coefficient, shear_zone_thickness, surface_vector_relative_tolerance);
}

int add_element_coupled_soft_contact_non_linear_hardening_shear_model(
    int number, int node1, int node2, double initial_axial_stiffness, double stiffening_rate,
    double max_axial_stiffness, double axial_penalty_stiffness, double initial_shear_stiffness,
    double axial_viscous_damping, double shear_viscous_damping, double residual_friction_coefficient,
    double shear_zone_thickness, double surface_vector_relative_tolerance) {
    return addAutoContact<Auto_CoupledSoftContact_NLHPSM>(
        "add_element_coupled_soft_contact_non_linear_hardening_shear_model", {.shear_zone = shear_zone_thickness, .initial_axial_stiffness = initial_axial_stiffness},
        number, node1, node2, initial_axial_stiffness, stiffening_rate, max_axial_stiffness, axial_penalty_stiffness, initial_shear_stiffness, axial_viscous_damping, shear_viscous_damping, residual_friction_coefficient, shear_zone_thickness, surface_vector_relative_tolerance);
}

int add_element_coupled_soft_contact_non_linear_hardening_softening_shear_model(
    int number, int node1, int node2, double initial_axial_stiffness, double stiffening_rate,
    double max_axial_stiffness, double axial_penalty_stiffness, double initial_shear_stiffness,
    double rate_of_softening, int size_of_peak_plateau, double axial_viscous_damping, double shear_viscous_damping,
    double peak_friction_coefficient_limit, double peak_friction_coefficient_rate_of_decrease,
    double residual_friction_coefficient, double shear_zone_thickness, double surface_vector_relative_tolerance) {
    return addAutoContact<Auto_CoupledSoftContact_NLHSPSM>(
        "add_element_coupled_soft_contact_non_linear_hardening_softening_shear_model", {.shear_zone = shear_zone_thickness, .initial_axial_stiffness = initial_axial_stiffness, .size_of_peak_plateau = size_of_peak_plateau, .peak_limit = peak_friction_coefficient_limit, .residual = residual_friction_coefficient},
        number, node1, node2, initial_axial_stiffness, stiffening_rate, max_axial_stiffness, axial_penalty_stiffness, initial_shear_stiffness, rate_of_softening, size_of_peak_plateau, axial_viscous_damping, shear_viscous_damping, peak_friction_coefficient_limit, peak_friction_coefficient_rate_of_decrease, residual_friction_coefficient, shear_zone_thickness, surface_vector_relative_tolerance);
}
