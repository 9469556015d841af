/*
 * Builds a family of contact elements at compile time: one class list pairs each name with a
 * frame, a measure, a coupling, a normal law, a shear law and a traits struct. The traits are
 * static: lists of member pointers say which ContactData fields a class is given and which its
 * restart record holds, settleConstants makes the fields agree, and record lists the items with
 * their messages. Shared traits sit in base structs, and a derived struct replaces one by
 * redeclaring its name. The class list is expanded here for declaration and again where the
 * classes are compiled; contactDescription then reads a finished class for the result file.
 */
#ifndef VESK_ELEMENTS_CONTACT_CONTACTCLASSES_H
#define VESK_ELEMENTS_CONTACT_CONTACTCLASSES_H

// The contact classes: each is one instantiation of the contact element
// template, named by an alias; its traits hold what users and files see of
// it (its class name, and `statement`, the type its statement gives, which
// messages to users name it by). The instantiations are compiled in ContactClasses.cpp, which also
// holds each class's tag and registers it (object broker, class list and the
// result writer's class description, derived from the class).

#include "elements/contact/ContactElement.h"
#include "output/ElementClassDescription.h"

namespace contact_traits {

using F = RecordField;

// If the friction ratio or the shear stiffness is 0 (exactly), both are 0: the
// contact is frictionless and has no tangential spring.
inline void frictionZeroRule(ContactData& d) {
    // One zero clears the other: a friction ratio of 0.3 with shear stiffness 0 ends as 0 and 0. A
    // negative ratio is not matched by this test, so -0.1 with stiffness 1e6 stays as it is, where
    // the two rules for stress-based contacts would clear both.
    if (d.friction_ratio == 0.0 || d.shear_stiffness == 0.0) d.friction_ratio = d.shear_stiffness = 0.0;
}

// What the two force-based friction contacts share: messages, outputs,
// energies, dashpots, mesh check and the items of their restart record.
struct ForceBasedFriction {
    // Static members are resolved by name at compile time, not by virtual call. A derived struct
    // changes one of these by declaring it again, while code inside this base would still see the
    // base's own version.
    static void settleConstants(ContactData& d) { frictionZeroRule(d); }
    static constexpr ContactOutput output = ContactOutput::GapForceSlip;
    // The kind of energy account and the record go together: FrictionWork here pairs with the
    // FrictionWork item that ends the record, StickWork with the StickWork item of ContactStick,
    // and the classes with None list no energy item. A new account needs its item too, or its sums
    // are not carried through a restart.
    static constexpr ContactEnergy energy = ContactEnergy::FrictionWork;
    static constexpr bool dashpots = true;
    // Any coordinate that differs at all is reported.
    static constexpr double meshTolerance = 0.0;
    static constexpr const char* meshWarning = "Warning!!! Contact Element number (";
    static constexpr const char* compatibilityText = "Compatibility Condition Not satisfied, Resisting Force = ";
    // An item names a field of the record and not its contents, so one list serves both classes
    // although their recordConstants differ in length: five entries for HardContact, nine for
    // SoftContact. Each item carries the text for a failed send and for a failed receive, so a new
    // item needs both.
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
    // Declared without a value, as in every traits struct here: the definition comes from the tag
    // list in ContactClasses.cpp. Other files therefore cannot use it as a constant expression,
    // and a new class does not link where its tag is used until it has an entry there.
    static const int classTag;
    static constexpr const char name[] = "HardContact";
    static constexpr const char statement[] = "ForceBasedHardContact";
    // The position in this list tells which field a given constant goes to. All entries have the
    // same type, so the compiler does not notice two that are swapped; the values would simply end
    // up in each other's fields.
    static constexpr RecordConstant constants[] = {&ContactData::axial_stiffness, &ContactData::shear_stiffness,
                                                   &ContactData::axial_viscous_damping,
                                                   &ContactData::shear_viscous_damping, &ContactData::friction_ratio};
    // This record holds just the constants the class is given, in the same order, so a reference
    // to the one array is enough. SoftContact needs a second array because its record also carries
    // values it is not given.
    static constexpr const auto& recordConstants = constants;
    static constexpr int energyTotals = 5;
    static constexpr const char* compatibilityHead = " HardContact:: ";
};

struct SoftContactTraits : ForceBasedFriction {
    static const int classTag;
    static constexpr const char name[] = "SoftContact";
    static constexpr const char statement[] = "ForceBasedSoftContact";
    static constexpr RecordConstant constants[] = {
        &ContactData::initial_axial_stiffness, &ContactData::stiffening_rate, &ContactData::max_axial_stiffness,
        &ContactData::shear_stiffness,         &ContactData::axial_viscous_damping,
        &ContactData::shear_viscous_damping,   &ContactData::friction_ratio};
    // The record has an order of its own: max_axial_stiffness is third among the constants but
    // eighth here, and shear_stiffness moves from fourth to third. axial_stiffness and delmax are
    // not among the given constants, so a restored element can get them back only because they are
    // listed here. Do not assume that an index into constants fits this list.
    static constexpr RecordConstant recordConstants[] = {
        &ContactData::initial_axial_stiffness, &ContactData::stiffening_rate,       &ContactData::shear_stiffness,
        &ContactData::axial_viscous_damping,   &ContactData::shear_viscous_damping, &ContactData::friction_ratio,
        &ContactData::axial_stiffness,         &ContactData::max_axial_stiffness,   &ContactData::delmax};
    // One total here against five in HardContact, although both use the same FrictionWork account
    // and the same record items. Code that walks the totals has to take the count from the class.
    static constexpr int energyTotals = 1;
    static constexpr const char* compatibilityHead = " SoftContact:: ";
};

// Springs without separation or friction: a linear law on the whole gap.
struct Bonded {
    // Neither class built on this base lists a viscous damping constant, so a dashpot would have
    // no coefficient. The coupled bonded contact does take damping constants, and therefore
    // derives from Coupled and not from here.
    static constexpr bool dashpots = false;
    static constexpr const char* compatibilityHead = "";
    static constexpr const char* compatibilityText = "";
};

struct ContactStickTraits : Bonded {
    static const int classTag;
    static constexpr const char name[] = "ContactStick";
    static constexpr const char statement[] = "BondedContact";
    static constexpr RecordConstant constants[] = {&ContactData::penalty_stiffness};
    // Only the penalty stiffness is recorded. The axial and shear stiffness are copies of it made
    // by settleConstants, so a penalty of 1e9 gives 1e9 in both, and they can be derived again
    // from the recorded value.
    static constexpr const auto& recordConstants = constants;
    // One stiffness in every direction.
    static void settleConstants(ContactData& d) { d.axial_stiffness = d.shear_stiffness = d.penalty_stiffness; }
    static constexpr ContactOutput output = ContactOutput::PositionForce;
    static constexpr ContactEnergy energy = ContactEnergy::StickWork;
    static constexpr int energyTotals = 5;
    // No mesh check.
    static constexpr double meshTolerance = -1.0;
    static constexpr const char* meshWarning = "";
    // There is no Frame item because the class list pairs this class with GlobalFrame, and no gap
    // or slip item because the law has neither separation nor friction. For the same reason the
    // first item is Tag and not TagAndStatus. StickWork closes the list to match the energy
    // account above.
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

// Unlike ContactStick it takes the axial and the shear stiffness separately and works in the frame
// of the contact normal, so the two can differ by direction. It also checks the mesh and keeps no
// energy account.
struct ForceBasedElasticContactTraits : Bonded {
    static const int classTag;
    static constexpr const char name[] = "ForceBasedElasticContact";
    static constexpr const char statement[] = "ForceBasedElasticContact";
    static constexpr RecordConstant constants[] = {&ContactData::axial_stiffness, &ContactData::shear_stiffness};
    static constexpr const auto& recordConstants = constants;
    // Both stiffnesses are used as given and nothing is derived. The friction rules must not be
    // applied here: this class is given no friction ratio, and a ratio of 0 would make them clear
    // the shear spring as well.
    static void settleConstants(ContactData&) {}
    static constexpr ContactOutput output = ContactOutput::PositionForce;
    static constexpr ContactEnergy energy = ContactEnergy::None;
    static constexpr int energyTotals = 0;
    // Node pairs further apart than this in any coordinate are reported.
    static constexpr double meshTolerance = 1e-9;
    static constexpr const char* meshWarning = "Warning!!! ForceBasedElasticContact Element number (";
    // Frame is recorded here, unlike in ContactStick, since this class works in NormalVectorFrame.
    // With no energy account there is neither a step mean force nor a work item.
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

// ------------------------------------------------------------ stress-based contacts
//
// Laws per unit area of a shear zone (StressMeasure): the hard or soft normal
// law with elastic-perfectly-plastic, hardening or hardening-softening shear.

// If the friction coefficient is not above 0 (or is 0 or less) or the shear
// stiffness is 0, both are 0.
inline void positiveFrictionRule(ContactData& d) {
    // The test is negated so that a NaN ratio, for which every ordering comparison is false, also
    // ends as frictionless. A ratio of -0.1 or 0 clears both fields; 0.3 with a shear stiffness of
    // 1e6 leaves both unchanged.
    if (!(d.friction_ratio > 0.0) || d.shear_stiffness == 0.0) d.friction_ratio = d.shear_stiffness = 0.0;
}
inline void nonPositiveFrictionRule(ContactData& d) {
    // This differs from the rule above in one case only: a NaN ratio with a nonzero shear
    // stiffness fails the <= test and is kept, where the rule above clears it. For ordinary
    // numbers the two give the same result.
    if (d.friction_ratio <= 0.0 || d.shear_stiffness == 0.0) d.friction_ratio = d.shear_stiffness = 0.0;
}

// Which failed receive says "recieve": none, the back stress and the soft
// items after the twelfth, all but the contact-plane vector, or all.
enum class RecordSpelling { Receive, ReceiveThenRecieve, Recieve, RecieveAll };

// One row holds both receive spellings, so stressRecord can choose a text per item while the order
// of the fields and the send texts stay the same for all the classes it serves.
struct StressRecordText {
    RecordField field;
    const char* send;
    const char* receive;
    const char* recieve;
    bool late;  // written "recieve" by ReceiveThenRecieve
    bool soft;  // in the soft classes' records only
};

// The rows are copied in sequence, so their order is the order of the record. Twelve rows come
// first, eleven common ones and the back stress, then six for the soft classes. Those six have an
// empty receive text: they are all marked late, and the records built with them use
// ReceiveThenRecieve or Recieve, which both take the other column. A soft record that took the
// receive column would report failures with no text.
inline constexpr StressRecordText stressRecordTexts[] = {
    {F::TagAndStatus, " failed to send ID idData\n", " failed to receive ID idData\n",
     " failed to recieve ID idData\n", false, false},
    {F::Constants, " failed to send Vector floatData\n", " failed to receive Vector floatData\n",
     " failed to recieve Vector floatData\n", false, false},
    {F::NormalVector, " failed to send Vector Vec_normal\n", " failed to receive Vector Vec_normal\n",
     " failed to receive Vector Vec_normal\n", false, false},
    {F::CommittedForce, " failed to send Vector *tA\n", " failed to receive Vector *tA\n",
     " failed to recieve Vector *tA\n", false, false},
    {F::CommittedGap, " failed to send Vector *g_commit\n", " failed to receive Vector *g_commit\n",
     " failed to recieve Vector *g_commit\n", false, false},
    {F::Slip, " failed to send Vector *g_plastic_incr\n", " failed to receive Vector *g_plastic_incr \n",
     " failed to recieve Vector *g_plastic_incr \n", false, false},
    {F::BackStress, " failed to send Vector *Alpha\n", " failed to receive Vector *Alpha\n",
     " failed to recieve Vector *Alpha\n", true, false},
    {F::Frame, " failed to send Vector B\n", " failed to receive Vector B\n", " failed to recieve Vector B\n", false,
     false},
    {F::Tangent, " failed to send Vector *C\n", " failed to receive Vector *C\n", " failed to recieve Vector *C\n",
     false, false},
    {F::StiffnessType, " failed to send String stiffness_type\n", " failed to receive String stiffness_type\n",
     " failed to recieve String stiffness_type\n", false, false},
    {F::DampingType, " failed to send String damping_type\n", " failed to receive String damping_type\n",
     " failed to recieve String damping_type\n", false, false},
    {F::Nodes, " failed to send ID connectedExternalNodes\n", " failed to receive ID connectedExternalNodes\n",
     " failed to recieve ID connectedExternalNodes\n", false, false},
    {F::StepGapIncrement, " failed to send Vector g_incr\n", "", " failed to recieve Vector g_incr\n", true, true},
    {F::StepMeanForce, " failed to send Vector t_avg\n", "", " failed to recieve Vector t_avg\n", true, true},
    {F::StepBackStressIncrement, " failed to send Vector Alpha_incr\n", "", " failed to recieve Vector Alpha_incr\n",
     true, true},
    {F::StepBackStressMean, " failed to send Vector Alpha_avg\n", "", " failed to recieve Vector Alpha_avg\n", true,
     true},
    {F::StepElasticIncrement, " failed to send Vector *g_elastic_incr\n", "",
     " failed to recieve Vector *g_elastic_incr \n", true, true},
    {F::StressWork, " failed to send Vector energyData\n", "", " failed to recieve Vector energyData\n", true, true},
};

// The record items of a stress-based class: with or without the back stress,
// with or without the soft classes' step vectors and energy sums (energy:
// StressWork or StressWorkWithSpare).
template <bool backStress, bool soft, RecordSpelling spelling, RecordField energy = F::StressWork>
constexpr auto stressRecord() {
    // The size must equal the number of rows that pass the filter below: 11 with neither flag, 12
    // with the back stress, 18 with both. A new row in the table changes these numbers. Too large
    // a size would leave empty items at the end; too small a one writes past the array, which the
    // compiler rejects when it evaluates the constant.
    std::array<RecordItem, 11 + (backStress ? 1 : 0) + (soft ? 6 : 0)> items{};
    std::size_t n = 0;
    for (const StressRecordText& t : stressRecordTexts) {
        // A dropped row does not advance n, so the items that remain stay contiguous. The
        // StressWork row is a soft one, so the energy parameter has no effect when soft is false.
        if ((t.field == F::BackStress && !backStress) || (t.soft && !soft)) continue;
        if (spelling == RecordSpelling::RecieveAll && t.field == F::NormalVector) {
            items[n++] = {t.field, t.send, " failed to recieve Vector Vec_normal\n"};
            continue;
        }
        // With ReceiveThenRecieve the choice is made row by row: Slip is not late and takes the
        // receive text, while BackStress is late and takes the other.
        const bool recieve = spelling == RecordSpelling::Recieve ||
                             (spelling == RecordSpelling::ReceiveThenRecieve && t.late);
        // Only the field is exchanged for the energy parameter; the texts stay those of the
        // StressWork row. This way a class with the spare sum gets another record field without a
        // row of its own in the table.
        items[n++] = {t.field == F::StressWork ? energy : t.field, t.send, recieve ? t.recieve : t.receive};
    }
    return items;
}

// Each class on this base is given a shear_zone as its last constant, and its record adds area and
// area_set, which are not given and so could not be rebuilt from the constants alone.
struct StressBased {
    static constexpr ContactOutput output = ContactOutput::GapForceSlip;
    static constexpr bool dashpots = true;
    // Any coordinate that differs at all is reported.
    static constexpr double meshTolerance = 0.0;
    static constexpr const char* meshWarning = "Warning!!! Contact Element number (";
    static constexpr const char* compatibilityHead = " HardContact:: ";
    static constexpr const char* compatibilityText = "Compatibility Condition Not satisfied, Resisting Stress = ";
};

struct HardStressBased : StressBased {
    // Because there is no account, the records of these classes are built with soft set to false,
    // which leaves out the step vectors and the work sums. Giving them an account would mean
    // changing that argument too.
    static constexpr ContactEnergy energy = ContactEnergy::None;
    static constexpr int energyTotals = 0;
};

// The soft law's initial stiffness kn0 in the initial stiffness; the energy
// account of the soft contacts.
struct SoftStressBased : StressBased {
    // A pointer to member, so it names the field and takes the value from whichever ContactData it
    // is applied to. The stress-based soft classes provide it, coupled ones included; the
    // force-based SoftContact and CoupledSoftContact do not, so generic code cannot rely on its
    // presence.
    static constexpr double ContactData::*initialNormal = &ContactData::initial_axial_stiffness;
    static constexpr ContactEnergy energy = ContactEnergy::StressWork;
    // This is the default for the soft group. SoftContact_NLHPSM redeclares it, so the split has
    // to be read from the class's own traits and not from this base.
    static constexpr StressEnergySplit energySplit = StressEnergySplit::BackStress;
    static constexpr int energyTotals = 5;
};

struct HardContact_LEPPSMTraits : HardStressBased {
    static const int classTag;
    static constexpr const char name[] = "HardContact_LEPPSM";
    static constexpr const char statement[] = "StressBasedHardContact_ElPPlShear";
    static constexpr RecordConstant constants[] = {
        &ContactData::axial_stiffness,       &ContactData::shear_stiffness, &ContactData::axial_viscous_damping,
        &ContactData::shear_viscous_damping, &ContactData::friction_ratio,  &ContactData::shear_zone};
    // The lists that contain area_set are arrays of RecordSlot, the others of RecordConstant.
    // Entries 0 to 5 are the given constants in their own order, 6 is area and 7 is area_set.
    static constexpr RecordSlot recordConstants[] = {
        &ContactData::axial_stiffness, &ContactData::shear_stiffness, &ContactData::axial_viscous_damping,
        &ContactData::shear_viscous_damping, &ContactData::friction_ratio, &ContactData::shear_zone,
        &ContactData::area, &ContactData::area_set};
    static void settleConstants(ContactData& d) { frictionZeroRule(d); }
    // With both flags false this gives the 11 common items. The law is perfectly plastic, so there
    // is no back stress to restore.
    static constexpr auto record = stressRecord<false, false, RecordSpelling::Receive>();
};

struct HardContact_NLHPSMTraits : HardStressBased {
    static const int classTag;
    static constexpr const char name[] = "HardContact_NLHPSM";
    static constexpr const char statement[] = "StressBasedHardContact_NonLinHardShear";
    // Both lists are references to those of the elastic-perfectly-plastic class, which must
    // therefore be defined above. Changing a list there changes this class and its record as well;
    // to let them differ, give this class arrays of its own.
    static constexpr const auto& constants = HardContact_LEPPSMTraits::constants;
    static constexpr const auto& recordConstants = HardContact_LEPPSMTraits::recordConstants;
    // The rule is stricter than that of HardContact_LEPPSM, though the constants are the same: a
    // ratio of -0.1 is cleared here together with the shear stiffness, but kept there.
    static void settleConstants(ContactData& d) { positiveFrictionRule(d); }
    // The back stress makes this a 12-item record, one more than the perfectly plastic class has,
    // so the two records are not interchangeable even though their constants are.
    static constexpr auto record = stressRecord<true, false, RecordSpelling::Receive>();
};

// The record constants of the hardening-softening classes, 0 to 14.
#define VESK_SOFTENING_RECORD_CONSTANTS(normal)                                                                  \
    normal, &ContactData::shear_stiffness, &ContactData::softening_rate, &ContactData::peak_plateau,             \
        &ContactData::axial_viscous_damping, &ContactData::shear_viscous_damping, &ContactData::mu_p_limit,      \
        &ContactData::mu_p_decay_rate, &ContactData::friction_ratio, &ContactData::shear_zone, &ContactData::area, \
        &ContactData::mu_p_commit, &ContactData::mu_peak_commit, &ContactData::area_set,                        \
        &ContactData::pre_peak_commit

struct HardContact_NLHSPSMTraits : HardStressBased {
    static const int classTag;
    static constexpr const char name[] = "HardContact_NLHSPSM";
    static constexpr const char statement[] = "StressBasedHardContact_NonLinHardSoftShear";
    // These ten constants stand in the same order as the first ten entries of the softening macro,
    // so for this class an index from 0 to 9 means the same field in both lists. That does not
    // hold for the soft or the coupled softening classes.
    static constexpr RecordConstant constants[] = {
        &ContactData::axial_stiffness,       &ContactData::shear_stiffness,       &ContactData::softening_rate,
        &ContactData::peak_plateau,          &ContactData::axial_viscous_damping, &ContactData::shear_viscous_damping,
        &ContactData::mu_p_limit,            &ContactData::mu_p_decay_rate,       &ContactData::friction_ratio,
        &ContactData::shear_zone};
    // The macro gives 15 entries: the ten given constants at 0 to 9, then area at 10, mu_p_commit
    // at 11, mu_peak_commit at 12, area_set at 13 and pre_peak_commit at 14. The last five are not
    // given to the class. The softening law depends on its history, so the committed values have
    // to travel with the record.
    static constexpr RecordSlot recordConstants[] = {VESK_SOFTENING_RECORD_CONSTANTS(&ContactData::axial_stiffness)};
    static void settleConstants(ContactData& d) { positiveFrictionRule(d); }
    static constexpr auto record = stressRecord<true, false, RecordSpelling::Receive>();
};

struct SoftContact_LEPPSMTraits : SoftStressBased {
    static const int classTag;
    static constexpr const char name[] = "SoftContact_LEPPSM";
    static constexpr const char statement[] = "StressBasedSoftContact_ElPPlShear";
    static constexpr RecordConstant constants[] = {
        &ContactData::initial_axial_stiffness, &ContactData::stiffening_rate,       &ContactData::max_axial_stiffness,
        &ContactData::shear_stiffness,         &ContactData::axial_viscous_damping, &ContactData::shear_viscous_damping,
        &ContactData::friction_ratio,          &ContactData::shear_zone};
    // axial_stiffness is inserted at index 3, so from shear_stiffness on each given constant
    // stands one place later than in constants: shear_zone is at 7 there and at 8 here. area,
    // area_set and delmax follow at 9 to 11, which makes 12 entries.
    static constexpr RecordSlot recordConstants[] = {
        &ContactData::initial_axial_stiffness, &ContactData::stiffening_rate,      &ContactData::max_axial_stiffness,
        &ContactData::axial_stiffness,         &ContactData::shear_stiffness,      &ContactData::axial_viscous_damping,
        &ContactData::shear_viscous_damping,   &ContactData::friction_ratio,       &ContactData::shear_zone,
        &ContactData::area,                    &ContactData::area_set,             &ContactData::delmax};
    static void settleConstants(ContactData& d) { frictionZeroRule(d); }
    static constexpr auto record = stressRecord<true, true, RecordSpelling::ReceiveThenRecieve>();
};

// Its energy account splits a step by the update's slip, and keeps a spare
// sum; it has no class-wide totals.
struct SoftContact_NLHPSMTraits : SoftStressBased {
    static const int classTag;
    static constexpr const char name[] = "SoftContact_NLHPSM";
    static constexpr const char statement[] = "StressBasedSoftContact_NonLinHardShear";
    // Both lists are shared with SoftContact_LEPPSM, so an edit there reaches this class too. What
    // sets the two apart in these traits is the energy split, the number of totals and the record.
    static constexpr const auto& constants = SoftContact_LEPPSMTraits::constants;
    static constexpr const auto& recordConstants = SoftContact_LEPPSMTraits::recordConstants;
    static void settleConstants(ContactData& d) { frictionZeroRule(d); }
    // This hides the BackStress value of SoftStressBased, as the 0 below hides its 5 totals. The
    // energy kind itself is still inherited, so the account is StressWork as in the other two soft
    // classes, only divided in another way.
    static constexpr StressEnergySplit energySplit = StressEnergySplit::StressIncrement;
    static constexpr int energyTotals = 0;
    // The fourth argument replaces the field of the last of the 18 items, so the record ends with
    // StressWorkWithSpare. Sender and receiver must agree on it, since the other soft records end
    // with StressWork.
    static constexpr auto record = stressRecord<true, true, RecordSpelling::Recieve, F::StressWorkWithSpare>();
};

struct SoftContact_NLHSPSMTraits : SoftStressBased {
    static const int classTag;
    static constexpr const char name[] = "SoftContact_NLHSPSM";
    static constexpr const char statement[] = "StressBasedSoftContact_NonLinHardSoftShear";
    static constexpr RecordConstant constants[] = {
        &ContactData::initial_axial_stiffness, &ContactData::stiffening_rate,  &ContactData::max_axial_stiffness,
        &ContactData::shear_stiffness,         &ContactData::softening_rate,   &ContactData::peak_plateau,
        &ContactData::axial_viscous_damping,   &ContactData::shear_viscous_damping, &ContactData::mu_p_limit,
        &ContactData::mu_p_decay_rate,         &ContactData::friction_ratio,   &ContactData::shear_zone};
    // Slot 0 holds axial_stiffness, which for this class is not a given constant; the given
    // initial stiffness comes at 15, followed by stiffening_rate, max_axial_stiffness and delmax
    // at 16 to 18. Appending them keeps the macro's 15 entries at the same positions in all the
    // softening classes.
    static constexpr RecordSlot recordConstants[] = {
        VESK_SOFTENING_RECORD_CONSTANTS(&ContactData::axial_stiffness), &ContactData::initial_axial_stiffness,
        &ContactData::stiffening_rate, &ContactData::max_axial_stiffness, &ContactData::delmax};
    // Ratios of 0 and below clear the shear stiffness too, so 0 with 1e6 becomes 0 and 0. A class
    // that is to keep a shear spring without friction must not use this rule.
    static void settleConstants(ContactData& d) { nonPositiveFrictionRule(d); }
    static constexpr auto record = stressRecord<true, true, RecordSpelling::Recieve>();
};

// ------------------------------------------------------------ coupled contacts
//
// A u-p-U node (node 1) and a solid node (node 2), UpUCoupling: the laws of
// the contacts above between node 1's skeleton and node 2, and a penalty
// axial_penalty_stiffness along n between node 1's fluid and node 2. No
// energies; dashpots on the solid; the mesh check of the friction contacts.
struct Coupled {
    // Each class on this base is given axial_penalty_stiffness. In constants it follows directly
    // after those of the normal law, at index 1 for the hard and bonded classes and at 3 for the
    // soft ones; in the record constants it is the last entry. Keep that in mind when copying a
    // list from an uncoupled class.
    static constexpr bool dashpots = true;
    static constexpr ContactEnergy energy = ContactEnergy::None;
    static constexpr int energyTotals = 0;
    static constexpr double meshTolerance = 0.0;
    static constexpr const char* meshWarning = "Warning!!! Contact Element number (";
    static constexpr ContactOutput output = ContactOutput::StrainStressSlip;
};

// The record of the force-based coupled classes: every vector and matrix
// reported with the floatData text, receipts spelled "recieve"; the soft
// class has no slip item, and reports its tangent as "HardContact".
template <bool slip>
constexpr auto coupledForceRecord() {
    constexpr const char* send = " failed to send Vector floatData\n";
    constexpr const char* receive = " failed to recieve Vector floatData\n";
    // The size counts one tag item, the six fields of the loop and three closing items, which
    // makes 10, or 9 when Slip is left out. It has to be changed together with the list: a surplus
    // place would stay empty, and a missing one stops compilation.
    std::array<RecordItem, slip ? 10 : 9> items{};
    std::size_t n = 0;
    items[n++] = {F::TagAndStatus, " failed to send ID idData\n", " failed to recieve ID idData\n"};
    // The order in this list is the order in the record. With slip false nothing is written for
    // Slip and n stays put, so Frame follows CommittedGap at index 4 instead of 5.
    for (RecordField f : {F::Constants, F::CommittedForce, F::CommittedGap, F::Slip, F::Frame, F::Tangent})
        if (slip || f != F::Slip) items[n++] = {f, send, receive, !slip && f == F::Tangent ? "HardContact" : nullptr};
    items[n++] = {F::StiffnessType, " failed to send String stiffness_type\n", " failed to recieve String stiffness_type\n"};
    items[n++] = {F::DampingType, " failed to send String damping_type\n", " failed to recieve String damping_type\n"};
    items[n++] = {F::Nodes, " failed to send ID connectedExternalNodes\n",
                  " failed to recieve ID connectedExternalNodes\n"};
    return items;
}

struct CoupledHardContactTraits : Coupled {
    static const int classTag;
    static constexpr const char name[] = "CoupledHardContact";
    static constexpr const char statement[] = "ForceBasedCoupledHardContact";
    // This is the name of the uncoupled class, not the class's own. The three force-based coupled
    // classes set a recordName; the stress-based coupled ones do not.
    static constexpr const char* recordName = "HardContact";
    static constexpr RecordConstant constants[] = {
        &ContactData::axial_stiffness,       &ContactData::axial_penalty_stiffness, &ContactData::shear_stiffness,
        &ContactData::axial_viscous_damping, &ContactData::shear_viscous_damping,   &ContactData::friction_ratio};
    // The penalty stiffness is second among the constants but last here, so the first five entries
    // match the record of HardContact. A value such as the friction ratio is therefore at index 5
    // in one list and at 4 in the other.
    static constexpr RecordConstant recordConstants[] = {
        &ContactData::axial_stiffness,       &ContactData::shear_stiffness, &ContactData::axial_viscous_damping,
        &ContactData::shear_viscous_damping, &ContactData::friction_ratio,  &ContactData::axial_penalty_stiffness};
    static void settleConstants(ContactData& d) { frictionZeroRule(d); }
    static constexpr const char* compatibilityHead = " SoftContact:: ";
    static constexpr const char* compatibilityText = "Compatibility Condition Not satistfied, Resisting Force = ";
    static constexpr auto record = coupledForceRecord<true>();
};

// Glued: one linear law in tension and compression, no friction (0 from
// construction on, whatever the shear stiffness); the result file keeps the
// first six outputs (committed gap and force).
struct CoupledBondedContactTraits : Coupled {
    static const int classTag;
    static constexpr const char name[] = "CoupledBondedContact";
    static constexpr const char statement[] = "CoupledBondedContact";
    static constexpr const char* recordName = "HardContact";
    // Five fields are filled from three statement values by way of the two arrays below. There is
    // no friction ratio in the list, because settleConstants sets it.
    static constexpr RecordConstant constants[] = {&ContactData::axial_stiffness, &ContactData::axial_penalty_stiffness,
                                                   &ContactData::shear_stiffness, &ContactData::axial_viscous_damping,
                                                   &ContactData::shear_viscous_damping};
    // Its statement gives one penalty stiffness for the three springs of the
    // bond: constant i takes the statement's constant fromStatement[i].
    static constexpr RecordConstant statementConstants[] = {
        &ContactData::penalty_stiffness, &ContactData::axial_viscous_damping, &ContactData::shear_viscous_damping};
    // A statement with 1e8, 50 and 20 gives 1e8 to the axial, the axial penalty and the shear
    // stiffness, 50 to the axial damping and 20 to the shear damping. The array needs one entry
    // per entry of constants, each a valid index into statementConstants.
    static constexpr int fromStatement[] = {0, 0, 0, 1, 2};
    // The shared list has six entries and includes friction_ratio, which this class is not given;
    // the record then carries the 0 set by settleConstants. Any change to the list of
    // CoupledHardContact reaches this class too.
    static constexpr const auto& recordConstants = CoupledHardContactTraits::recordConstants;
    // Only the ratio is cleared. frictionZeroRule would see that 0 and clear the shear stiffness
    // as well, and the bond would lose its tangential spring.
    static void settleConstants(ContactData& d) { d.friction_ratio = 0.0; }
    static constexpr int fileOutputs = 6;
    static constexpr const char* compatibilityHead = "";
    static constexpr const char* compatibilityText = "";
    // The Slip item is kept although this contact has no friction, so its record has the same ten
    // items in the same order as that of CoupledHardContact.
    static constexpr auto record = coupledForceRecord<true>();
};

struct CoupledSoftContactTraits : Coupled {
    static const int classTag;
    static constexpr const char name[] = "CoupledSoftContact";
    static constexpr const char statement[] = "ForceBasedCoupledSoftContact";
    static constexpr const char* recordName = "SoftContact";
    static constexpr RecordConstant constants[] = {
        &ContactData::initial_axial_stiffness, &ContactData::stiffening_rate,       &ContactData::max_axial_stiffness,
        &ContactData::axial_penalty_stiffness, &ContactData::shear_stiffness,       &ContactData::axial_viscous_damping,
        &ContactData::shear_viscous_damping,   &ContactData::friction_ratio};
    // The first nine entries repeat the record constants of SoftContact in the same order, with
    // the penalty stiffness appended at index 9. As there, axial_stiffness and delmax are recorded
    // without being given.
    static constexpr RecordConstant recordConstants[] = {
        &ContactData::initial_axial_stiffness, &ContactData::stiffening_rate,       &ContactData::shear_stiffness,
        &ContactData::axial_viscous_damping,   &ContactData::shear_viscous_damping, &ContactData::friction_ratio,
        &ContactData::axial_stiffness,         &ContactData::max_axial_stiffness,   &ContactData::delmax,
        &ContactData::axial_penalty_stiffness};
    static void settleConstants(ContactData& d) { frictionZeroRule(d); }
    static constexpr const char* compatibilityHead = " SoftContact:: ";
    static constexpr const char* compatibilityText = CoupledHardContactTraits::compatibilityText;
    // Without the slip item the record has nine items, one fewer than in the other two force-based
    // coupled classes, although this class also has Coulomb shear.
    static constexpr auto record = coupledForceRecord<false>();
};

// Only the message text is common. The text that goes before it differs between these classes, so
// each declares its own compatibilityHead; a new class on this base has to do the same.
struct CoupledStressBased : Coupled {
    static constexpr const char* compatibilityText = "Compatibility Condition Not satisfied, Resisting Stress = ";
};

struct CoupledHardContact_LEPPSMTraits : CoupledStressBased {
    static const int classTag;
    static constexpr const char name[] = "CoupledHardContact_LEPPSM";
    static constexpr const char statement[] = "StressBasedCoupledHardContact_ElPPlShear";
    static constexpr RecordConstant constants[] = {
        &ContactData::axial_stiffness,       &ContactData::axial_penalty_stiffness, &ContactData::shear_stiffness,
        &ContactData::axial_viscous_damping, &ContactData::shear_viscous_damping,   &ContactData::friction_ratio,
        &ContactData::shear_zone};
    // This is the list of HardContact_LEPPSM with the penalty stiffness added at index 8. In
    // constants the penalty comes second, so the shear stiffness is at 2 there and at 1 here.
    static constexpr RecordSlot recordConstants[] = {
        &ContactData::axial_stiffness, &ContactData::shear_stiffness, &ContactData::axial_viscous_damping,
        &ContactData::shear_viscous_damping, &ContactData::friction_ratio, &ContactData::shear_zone,
        &ContactData::area, &ContactData::area_set, &ContactData::axial_penalty_stiffness};
    static void settleConstants(ContactData& d) { frictionZeroRule(d); }
    static constexpr const char* compatibilityHead = " CoupledHardContact:: ";
    static constexpr auto record = stressRecord<false, false, RecordSpelling::Receive>();
};

struct CoupledHardContact_NLHPSMTraits : CoupledStressBased {
    static const int classTag;
    static constexpr const char name[] = "CoupledHardContact_NLHPSM";
    static constexpr const char statement[] = "StressBasedCoupledHardContact_NonLinHardShear";
    static constexpr const auto& constants = CoupledHardContact_LEPPSMTraits::constants;
    static constexpr const auto& recordConstants = CoupledHardContact_LEPPSMTraits::recordConstants;
    // The friction rule is the exact-zero one, while HardContact_NLHPSM clears any ratio that is
    // not above 0. With the same input of -0.1 the two classes therefore keep different values.
    static void settleConstants(ContactData& d) { frictionZeroRule(d); }
    static constexpr const char* compatibilityHead = "";
    static constexpr auto record = stressRecord<true, false, RecordSpelling::Recieve>();
};

struct CoupledHardContact_NLHSPSMTraits : CoupledStressBased {
    static const int classTag;
    static constexpr const char name[] = "CoupledHardContact_NLHSPSM";
    static constexpr const char statement[] = "StressBasedCoupledHardContact_NonLinHardSoftShear";
    static constexpr RecordConstant constants[] = {
        &ContactData::axial_stiffness,       &ContactData::axial_penalty_stiffness, &ContactData::shear_stiffness,
        &ContactData::softening_rate,        &ContactData::peak_plateau,            &ContactData::axial_viscous_damping,
        &ContactData::shear_viscous_damping, &ContactData::mu_p_limit,              &ContactData::mu_p_decay_rate,
        &ContactData::friction_ratio,        &ContactData::shear_zone};
    // The macro fills 0 to 14 and the penalty stiffness takes 15. Since the penalty sits at index
    // 1 of constants, the indices of the two lists agree only for the first entry.
    static constexpr RecordSlot recordConstants[] = {VESK_SOFTENING_RECORD_CONSTANTS(&ContactData::axial_stiffness),
                                                     &ContactData::axial_penalty_stiffness};
    static void settleConstants(ContactData& d) { nonPositiveFrictionRule(d); }
    static constexpr const char* compatibilityHead = "";
    // The committed force and gap, the slip, the frame and the tangent are
    // reported with the floatData texts.
    static constexpr auto record = [] {
        // The common builder supplies the 12 items and their order, and the loop then changes
        // texts only. As a result a new common row in the table reaches this class by itself. The
        // lambda runs during compilation, so the array it changes is a local one and the stored
        // result is constant.
        auto items = stressRecord<true, false, RecordSpelling::Recieve>();
        // Five of the twelve items are rewritten. Each keeps its field, so the contents and order
        // of the record are untouched.
        for (RecordItem& item : items)
            if (item.field == F::CommittedForce || item.field == F::CommittedGap || item.field == F::Slip ||
                item.field == F::Frame || item.field == F::Tangent)
                item = {item.field, " failed to send Vector floatData\n", " failed to recieve Vector floatData\n"};
        return items;
    }();
};

struct CoupledSoftContact_LEPPSMTraits : CoupledStressBased {
    static const int classTag;
    static constexpr const char name[] = "CoupledSoftContact_LEPPSM";
    static constexpr const char statement[] = "StressBasedCoupledSoftContact_ElPPlShear";
    // This class derives from Coupled and not from SoftStressBased, which also brings an energy
    // account, so the pointer has to be declared again here. The other two coupled soft classes on
    // this base repeat it for the same reason.
    static constexpr double ContactData::*initialNormal = &ContactData::initial_axial_stiffness;
    static constexpr RecordConstant constants[] = {
        &ContactData::initial_axial_stiffness, &ContactData::stiffening_rate,       &ContactData::max_axial_stiffness,
        &ContactData::axial_penalty_stiffness, &ContactData::shear_stiffness,       &ContactData::axial_viscous_damping,
        &ContactData::shear_viscous_damping,   &ContactData::friction_ratio,        &ContactData::shear_zone};
    // The 12 entries of SoftContact_LEPPSM come first in the same order, and the penalty stiffness
    // is added at index 12. The state in it, such as axial_stiffness at 3 and delmax at 11, is not
    // given to the class.
    static constexpr RecordSlot recordConstants[] = {
        &ContactData::initial_axial_stiffness, &ContactData::stiffening_rate,      &ContactData::max_axial_stiffness,
        &ContactData::axial_stiffness,         &ContactData::shear_stiffness,      &ContactData::axial_viscous_damping,
        &ContactData::shear_viscous_damping,   &ContactData::friction_ratio,       &ContactData::shear_zone,
        &ContactData::area,                    &ContactData::area_set,             &ContactData::delmax,
        &ContactData::axial_penalty_stiffness};
    static void settleConstants(ContactData& d) { frictionZeroRule(d); }
    static constexpr const char* compatibilityHead = " HardContact:: ";
    // The second argument is false although the normal law is soft: the flag selects the step
    // vectors and work sums of an energy account, and the coupled contacts keep none. The record
    // therefore has 11 items and not 17 or 18.
    static constexpr auto record = stressRecord<false, false, RecordSpelling::Receive>();
};

// The soft normal law with the hardening shear of the soft stress-based
// contacts (one pass, a surface of 1e-12 mu_r, the slip as the multiplier
// times the gap increment beyond first yield).
struct CoupledSoftContact_NLHPSMTraits : CoupledStressBased {
    static const int classTag;
    static constexpr const char name[] = "CoupledSoftContact_NLHPSM";
    static constexpr const char statement[] = "StressBasedCoupledSoftContact_NonLinHardShear";
    static constexpr double ContactData::*initialNormal = &ContactData::initial_axial_stiffness;
    // These lists are shared with CoupledSoftContact_LEPPSM, which has to be defined first. The
    // records still differ, since this class adds the back stress as an item of its own.
    static constexpr const auto& constants = CoupledSoftContact_LEPPSMTraits::constants;
    static constexpr const auto& recordConstants = CoupledSoftContact_LEPPSMTraits::recordConstants;
    static void settleConstants(ContactData& d) { frictionZeroRule(d); }
    static constexpr const char* compatibilityHead = "";
    static constexpr auto record = stressRecord<true, false, RecordSpelling::RecieveAll>();
};

struct CoupledSoftContact_NLHSPSMTraits : CoupledStressBased {
    static const int classTag;
    static constexpr const char name[] = "CoupledSoftContact_NLHSPSM";
    static constexpr const char statement[] = "StressBasedCoupledSoftContact_NonLinHardSoftShear";
    static constexpr double ContactData::*initialNormal = &ContactData::initial_axial_stiffness;
    static constexpr RecordConstant constants[] = {
        &ContactData::initial_axial_stiffness, &ContactData::stiffening_rate,       &ContactData::max_axial_stiffness,
        &ContactData::axial_penalty_stiffness, &ContactData::shear_stiffness,       &ContactData::softening_rate,
        &ContactData::peak_plateau,            &ContactData::axial_viscous_damping, &ContactData::shear_viscous_damping,
        &ContactData::mu_p_limit,              &ContactData::mu_p_decay_rate,       &ContactData::friction_ratio,
        &ContactData::shear_zone};
    // The record has 20 constants: the macro's 0 to 14, the soft normal law at 15 to 18 as in
    // SoftContact_NLHSPSM, and the penalty stiffness at 19. Of these, 13 are given to the class;
    // the rest are axial_stiffness, delmax and the five values the macro adds after shear_zone.
    static constexpr RecordSlot recordConstants[] = {
        VESK_SOFTENING_RECORD_CONSTANTS(&ContactData::axial_stiffness), &ContactData::initial_axial_stiffness,
        &ContactData::stiffening_rate, &ContactData::max_axial_stiffness, &ContactData::delmax,
        &ContactData::axial_penalty_stiffness};
    static void settleConstants(ContactData& d) { nonPositiveFrictionRule(d); }
    static constexpr const char* compatibilityHead = "";
    static constexpr auto record = stressRecord<true, false, RecordSpelling::RecieveAll>();
};

#undef VESK_SOFTENING_RECORD_CONSTANTS

}  // namespace contact_traits

// The list of contact classes: X(Class, Frame, Measure, Coupling, NormalLaw,
// ShearLaw). VESK_DECLARE_CONTACT makes the alias and declares the
// instantiation compiled elsewhere.
#define VESK_CONTACT_CLASSES(X)                                                                          \
    X(HardContact, NormalVectorFrame, ForceMeasure, SolidPairCoupling, HardNormalLaw, CoulombShear)      \
    X(SoftContact, NormalVectorFrame, ForceMeasure, SolidPairCoupling, SoftNormalLaw, CoulombShear)      \
    X(ContactStick, GlobalFrame, ForceMeasure, SolidPairCoupling, LinearBondedLaw, ElasticShear)         \
    X(ForceBasedElasticContact, NormalVectorFrame, ForceMeasure, SolidPairCoupling, LinearBondedLaw, ElasticShear) \
    X(HardContact_LEPPSM, NormalVectorFrame, StressMeasure, SolidPairCoupling, HardNormalLaw, StressCoulombShear)   \
    X(HardContact_NLHPSM, NormalVectorFrame, StressMeasure, SolidPairCoupling, HardNormalLaw, HardHardeningShear)   \
    X(HardContact_NLHSPSM, NormalVectorFrame, StressMeasure, SolidPairCoupling, HardNormalLaw, HardSofteningShear)  \
    X(SoftContact_LEPPSM, NormalVectorFrame, StressMeasure, SolidPairCoupling, SoftNormalLaw, StressCoulombShear)   \
    X(SoftContact_NLHPSM, NormalVectorFrame, StressMeasure, SolidPairCoupling, SoftNormalLaw, SoftHardeningShear)   \
    X(SoftContact_NLHSPSM, NormalVectorFrame, StressMeasure, SolidPairCoupling, SoftNormalLaw, SoftSofteningShear)  \
    X(CoupledHardContact, NormalVectorFrame, ForceMeasure, UpUCoupling, HardNormalLaw, CoulombShear)                \
    X(CoupledBondedContact, NormalVectorFrame, ForceMeasure, UpUCoupling, LinearBondedLaw, ElasticShear)           \
    X(CoupledSoftContact, NormalVectorFrame, ForceMeasure, UpUCoupling, SoftNormalLaw, CoulombShear)                \
    X(CoupledHardContact_LEPPSM, NormalVectorFrame, StressMeasure, UpUCoupling, HardNormalLaw, StressCoulombShear)  \
    X(CoupledHardContact_NLHPSM, NormalVectorFrame, StressMeasure, UpUCoupling, HardNormalLaw,                     \
      CoupledHardHardeningShear)                                                                                    \
    X(CoupledHardContact_NLHSPSM, NormalVectorFrame, StressMeasure, UpUCoupling, HardNormalLaw, HardSofteningShear) \
    X(CoupledSoftContact_LEPPSM, NormalVectorFrame, StressMeasure, UpUCoupling, SoftNormalLaw, StressCoulombShear)  \
    X(CoupledSoftContact_NLHPSM, NormalVectorFrame, StressMeasure, UpUCoupling, SoftNormalLaw,                      \
      CoupledSoftHardeningShear)                                                                                    \
    X(CoupledSoftContact_NLHSPSM, NormalVectorFrame, StressMeasure, UpUCoupling, SoftNormalLaw, SoftSofteningShear)

// The alias is what other code uses as the class name, while the extern declaration stops each
// file that includes this header from generating the members again. The template arguments are
// spelled out a second time because an explicit instantiation cannot be written through an alias.
#define VESK_DECLARE_CONTACT(Class, Frame, Measure, Coupling, Normal, Shear)                                   \
    using Class = ContactElement<Frame, Measure, Coupling, Normal, Shear, contact_traits::Class##Traits>; \
    extern template class ContactElement<Frame, Measure, Coupling, Normal, Shear, contact_traits::Class##Traits>;

// The expansion has to follow the traits: declaring an instantiation makes the compiler complete
// the class, for which its traits struct must already be defined. A new class thus needs its
// struct above, an entry in the class list and an entry in the tag list.
VESK_CONTACT_CLASSES(VESK_DECLARE_CONTACT)

// What the result file's class description says of a contact class: a
// contact of its nodes, with node 2's DOF count (the one the file records),
// no Gauss points, and the element outputs it writes to the file (a class may
// write fewer than it gives: ClassTraits::fileOutputs).
template <class Contact>
constexpr ElementDescription contactDescription() {
    // The requires expression tests at compile time whether the traits set fileOutputs, and if
    // constexpr discards the branch that does not apply, so traits without the member still
    // compile. CoupledBondedContact is the one class here that sets it and so describes 6 outputs;
    // the others fall back to elementOutputs.
    constexpr int fileOutputs = [] {
        if constexpr (requires { Contact::ClassTraits::fileOutputs; })
            return Contact::ClassTraits::fileOutputs;
        else
            return Contact::elementOutputs;
    }();
    // dofsAtNode counts from zero, so index 1 is node 2. For a coupled contact, whose first node
    // also carries the fluid, the description therefore gives the DOF count of the solid node. All
    // values are compile-time constants of the class, so no element has to exist when it is
    // described.
    return ElementDescription{.family = 2,
                              .nodes = Contact::NEN,
                              .dofs_per_node = Contact::CouplingPolicy::dofsAtNode[1],
                              .gauss_points = 0,
                              .outputs = fileOutputs};
}

#endif
