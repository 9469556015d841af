// The restart record of every contact class: a contact that slid and was
// committed writes a record that an empty contact of its class reads whole
// and writes back byte for byte, and a record cut short after any item is
// refused by a contact in another state, which keeps that state.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../domain/record_checks.h"
#include "ContactModel.h"
#include "domain/FEM_ObjectBroker.h"

namespace {

// A plausible value of each constant a class takes, by field; `scale`
// (1 or 2) gives the reader other constants than the writer.
double constantFor(double ContactData::*field, double scale) {
    using D = ContactData;
    if (field == &D::friction_ratio) return 0.3 * scale;
    if (field == &D::shear_zone) return 0.5 * scale;
    if (field == &D::softening_rate) return 100.0 * scale;
    if (field == &D::peak_plateau) return 2.0;
    if (field == &D::mu_p_limit) return 0.6 * scale;
    if (field == &D::mu_p_decay_rate) return 0.1;
    if (field == &D::stiffening_rate) return 0.0;
    if (field == &D::axial_viscous_damping || field == &D::shear_viscous_damping) return 10.0 * scale;
    if (field == &D::max_axial_stiffness) return 1e9 * scale;
    if (field == &D::shear_stiffness) return 1e6 * scale;
    return 1e7 * scale;  // the normal and penalty stiffnesses
}

template <class Contact>
std::unique_ptr<ContactPair<Contact>> slidContact(double scale) {
    double numbers[Contact::numArguments] = {};
    for (int i = 0; i < Contact::numConstants; ++i) numbers[i] = constantFor(Contact::ClassTraits::constants[i], scale);
    // The contact-plane vector of the classes that take one.
    if constexpr (Contact::numArguments > Contact::numConstants) numbers[Contact::numConstants + 2] = 1.0;
    auto pair = std::make_unique<ContactPair<Contact>>(Vec3{}, numbers);
    if constexpr (Contact::MeasurePolicy::perArea) pair->contact->setSurfaceArea(0.5 * scale);
    // Pressed, then slid in two committed steps.
    pair->move({0.0, 0.0, -1e-3 * scale});
    pair->commit();
    for (int s = 1; s <= 2; ++s) {
        pair->move({2e-3 * s * scale, 1e-3 * s, -1e-3 * scale});
        pair->commit();
    }
    return pair;
}

template <class Contact>
void expectContactRecordHolds(const char* name) {
    testing::internal::CaptureStdout();  // the soft laws' cap search reports on the standard output
    auto writer = slidContact<Contact>(1.0);
    auto reader = slidContact<Contact>(2.0);
    testing::internal::GetCapturedStdout();
    reader->contact->setTag(9);
    std::unique_ptr<Element> fresh(the_serialize_broker.getNewElement(Contact::classTag));
    ASSERT_NE(fresh, nullptr) << name;
    record_checks::expectRecordHolds<Element>(*writer->contact, *fresh, *reader->contact, name);
}

#define VESK_CONTACT_RECORD_CASE(Class, ...) expectContactRecordHolds<Class>(#Class);

TEST(ContactRecords, EveryClassReadsItsRecordWholeAndRefusesACutOneUnchanged) {
    VESK_CONTACT_CLASSES(VESK_CONTACT_RECORD_CASE)
}

}  // namespace
