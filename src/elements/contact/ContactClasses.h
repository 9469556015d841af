#ifndef VESK_ELEMENTS_CONTACT_CONTACTCLASSES_H
#define VESK_ELEMENTS_CONTACT_CONTACTCLASSES_H

// The contact classes: each is one instantiation of the contact element
// template, named by an alias; its traits hold what users and files see of
// it. The instantiations are compiled in ContactClasses.cpp, which also
// checks each against the result writer's class description and enters it in
// the object broker.

#include "domain/classTags.h"
#include "elements/contact/ContactElement.h"

namespace contact_traits {

using F = RecordField;

// If the friction ratio or the shear stiffness is 0 (exactly), both are 0: the
// contact is frictionless and has no tangential spring.
inline void frictionZeroRule(ContactData& d) {
    if (d.friction_ratio == 0.0 || d.shear_stiffness == 0.0) d.friction_ratio = d.shear_stiffness = 0.0;
}

// What the two force-based friction contacts share: messages, outputs,
// energies, dashpots, mesh check and the items of their restart record.
struct ForceBasedFriction {
    static void settleConstants(ContactData& d) { frictionZeroRule(d); }
    static constexpr ContactOutput output = ContactOutput::GapForceSlip;
    static constexpr ContactEnergy energy = ContactEnergy::FrictionWork;
    static constexpr bool dashpots = true;
    // Any coordinate that differs at all is reported.
    static constexpr double meshTolerance = 0.0;
    static constexpr const char* meshWarning = "Warning!!! Contact Element number (";
    static constexpr const char* compatibilityText = "Compatibility Condition Not satisfied, Resisting Force = ";
    static constexpr RecordItem record[] = {
        {F::TagAndStatus, " failed to send ID idData\n", " failed to receive ID idData\n"},
        {F::Constants, " failed to send Vector floatData\n", " failed to receive Vector floatData\n"},
        {F::CommittedForce, " failed to send Vector floatData\n", " failed to receive Vector floatData\n"},
        {F::CommittedGap, " failed to send Vector floatData\n", " failed to receive Vector floatData\n"},
        {F::Slip, " failed to send Vector floatData\n", " failed to receive Vector floatData\n"},
        {F::Frame, " failed to send Vector floatData\n", " failed to receive Vector floatData\n"},
        {F::Tangent, " failed to send Vector floatData\n", " failed to receive Vector floatData\n"},
        {F::StiffnessType, " failed to send String stiffness_type\n", " failed to receive String stiffness_type\n"},
        {F::DampingType, " failed to send String damping_type\n", " failed to receive String damping_type\n"},
        {F::Nodes, " failed to send ID connectedExternalNodes\n", " failed to receive ID connectedExternalNodes\n"},
        {F::StepGapIncrement, " failed to send Vector g_incr\n", " failed to recieve Vector g_incr\n"},
        {F::StepMeanForce, " failed to send Vector t_avg\n", " failed to recieve Vector g_incr\n"},
        {F::FrictionWork, " failed to send Vector energyData\n", " failed to recieve Vector energyData\n"},
    };
};

struct HardContactTraits : ForceBasedFriction {
    static constexpr int classTag = ELE_TAG_HardContact;
    static constexpr const char name[] = "HardContact";
    static constexpr RecordConstant constants[] = {&ContactData::axial_stiffness, &ContactData::shear_stiffness,
                                                   &ContactData::axial_viscous_damping,
                                                   &ContactData::shear_viscous_damping, &ContactData::friction_ratio};
    static constexpr const auto& recordConstants = constants;
    static constexpr int energyTotals = 5;
    static constexpr const char* compatibilityHead = " HardContact:: ";
};

struct SoftContactTraits : ForceBasedFriction {
    static constexpr int classTag = ELE_TAG_SoftContact;
    static constexpr const char name[] = "SoftContact";
    static constexpr RecordConstant constants[] = {
        &ContactData::initial_axial_stiffness, &ContactData::stiffening_rate, &ContactData::max_axial_stiffness,
        &ContactData::shear_stiffness,         &ContactData::axial_viscous_damping,
        &ContactData::shear_viscous_damping,   &ContactData::friction_ratio};
    static constexpr RecordConstant recordConstants[] = {
        &ContactData::initial_axial_stiffness, &ContactData::stiffening_rate,       &ContactData::shear_stiffness,
        &ContactData::axial_viscous_damping,   &ContactData::shear_viscous_damping, &ContactData::friction_ratio,
        &ContactData::axial_stiffness,         &ContactData::max_axial_stiffness,   &ContactData::delmax};
    static constexpr int energyTotals = 1;
    static constexpr const char* compatibilityHead = " SoftContact:: ";
    static constexpr const char* capMessage = "ERROR :: SoftContact::SoftContact No. ";
};

// Springs without separation or friction: a linear law on the whole gap.
struct Bonded {
    static constexpr bool dashpots = false;
    static constexpr const char* compatibilityHead = "";
    static constexpr const char* compatibilityText = "";
};

struct ContactStickTraits : Bonded {
    static constexpr int classTag = ELE_TAG_ContactStick;
    static constexpr const char name[] = "ContactStick";
    static constexpr RecordConstant constants[] = {&ContactData::penalty_stiffness};
    static constexpr const auto& recordConstants = constants;
    // One stiffness in every direction.
    static void settleConstants(ContactData& d) { d.axial_stiffness = d.shear_stiffness = d.penalty_stiffness; }
    static constexpr ContactOutput output = ContactOutput::PositionForce;
    static constexpr ContactEnergy energy = ContactEnergy::StickWork;
    static constexpr int energyTotals = 5;
    // No mesh check.
    static constexpr double meshTolerance = -1.0;
    static constexpr const char* meshWarning = "";
    static constexpr RecordItem record[] = {
        {F::Tag, " failed to send ID idData\n", " failed to recieve ID idData\n"},
        {F::Constants, " failed to send Vector floatData\n", " failed to recieve Vector floatData\n"},
        {F::CommittedForce, " failed to send Vector floatData\n", " failed to recieve Vector floatData\n"},
        {F::Tangent, " failed to send Vector floatData\n", " failed to recieve Vector floatData\n"},
        {F::StiffnessType, " failed to send String stiffness_type\n", " failed to recieve String stiffness_type\n"},
        {F::DampingType, " failed to send String damping_type\n", " failed to recieve String damping_type\n"},
        {F::Nodes, " failed to send ID connectedExternalNodes\n", " failed to recieve ID connectedExternalNodes\n"},
        {F::StepMeanForce, " failed to send Vector t_avg\n", " failed to recieve Vector t_avg\n"},
        {F::StickWork, " failed to send Vector energyData\n", " failed to recieve Vector energyData\n"},
    };
};

struct ForceBasedElasticContactTraits : Bonded {
    static constexpr int classTag = ELE_TAG_ForceBasedElasticContact;
    static constexpr const char name[] = "ForceBasedElasticContact";
    static constexpr RecordConstant constants[] = {&ContactData::axial_stiffness, &ContactData::shear_stiffness};
    static constexpr const auto& recordConstants = constants;
    static void settleConstants(ContactData&) {}
    static constexpr ContactOutput output = ContactOutput::PositionForce;
    static constexpr ContactEnergy energy = ContactEnergy::None;
    static constexpr int energyTotals = 0;
    // Node pairs further apart than this in any coordinate are reported.
    static constexpr double meshTolerance = 1e-9;
    static constexpr const char* meshWarning = "Warning!!! ForceBasedElasticContact Element number (";
    static constexpr RecordItem record[] = {
        {F::Tag, " failed to send ID idData\n", " failed to receive ID idData\n"},
        {F::Constants, " failed to send Vector floatData\n", " failed to receive Vector floatData\n"},
        {F::CommittedForce, " failed to send Vector floatData\n", " failed to receive Vector floatData\n"},
        {F::Frame, " failed to send Vector floatData\n", " failed to receive Vector floatData\n"},
        {F::Tangent, " failed to send Vector floatData\n", " failed to receive Vector floatData\n"},
        {F::StiffnessType, " failed to send String stiffness_type\n", " failed to receive String stiffness_type\n"},
        {F::DampingType, " failed to send String damping_type\n", " failed to receive String damping_type\n"},
        {F::Nodes, " failed to send ID connectedExternalNodes\n", " failed to receive ID connectedExternalNodes\n"},
    };
};

}  // namespace contact_traits

// The list of contact classes: X(Class, Frame, Measure, Coupling, NormalLaw,
// ShearLaw). VESK_DECLARE_CONTACT makes the alias and declares the
// instantiation compiled elsewhere.
#define VESK_CONTACT_CLASSES(X)                                                                          \
    X(HardContact, NormalVectorFrame, ForceMeasure, SolidPairCoupling, HardNormalLaw, CoulombShear)      \
    X(SoftContact, NormalVectorFrame, ForceMeasure, SolidPairCoupling, SoftNormalLaw, CoulombShear)      \
    X(ContactStick, GlobalFrame, ForceMeasure, SolidPairCoupling, LinearBondedLaw, ElasticShear)         \
    X(ForceBasedElasticContact, NormalVectorFrame, ForceMeasure, SolidPairCoupling, LinearBondedLaw, ElasticShear)

#define VESK_DECLARE_CONTACT(Class, Frame, Measure, Coupling, Normal, Shear)                                   \
    using Class = ContactElement<Frame, Measure, Coupling, Normal, Shear, contact_traits::Class##Traits>; \
    extern template class ContactElement<Frame, Measure, Coupling, Normal, Shear, contact_traits::Class##Traits>;

VESK_CONTACT_CLASSES(VESK_DECLARE_CONTACT)

// Enters every contact class in the object broker (also done at start-up).
void registerContactClasses();

#endif
