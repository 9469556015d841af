#ifndef VESK_ELEMENTS_CONTACT_CONTACTRECORD_H
#define VESK_ELEMENTS_CONTACT_CONTACTRECORD_H

#include <array>
#include <cstddef>
#include <span>
#include <string>

#include "elements/contact/ContactData.h"

class RecordIO;

// The restart record of a contact: a class lists its items in order, each a
// field of ContactData with the texts that report a failed send and a failed
// receive; one routine walks the list in both directions for every class.
// Every item goes with database tag 0 and the caller's commit tag. The first item that fails is
// reported on the error stream as "WARNING NAME::sendSelf() - " (or
// "::receiveSelf() - "), the element tag and the item's text, and the rest is
// not handled.
enum class RecordField {
    TagAndStatus,      // ID of 2: tag, committed contact status (1 or 0)
    Tag,               // ID of 1: tag
    Constants,         // Vector of the class's record constants, in their order
    NormalVector,      // Vector of 3: the contact-plane vector as given
    CommittedForce,    // Vector of 3: tA (on receipt also the trial force)
    CommittedGap,      // Vector of 3: g_commit (on receipt also g_prev)
    Slip,              // Vector of 3: g_plastic_incr
    BackStress,        // Vector of 3: Alpha
    Frame,             // Matrix 3 x 6: [-L | L]
    Tangent,           // Matrix 3 x 3: C
    StiffnessType,     // string: the damping's stiffness type
    DampingType,       // string: the damping's type
    Nodes,             // ID of 2: the node tags
    StepGapIncrement,  // Vector of 3: g_incr
    StepMeanForce,     // Vector of 3: t_avg
    StepBackStressIncrement,  // Vector of 3: Alpha_incr
    StepBackStressMean,       // Vector of 3: Alpha_avg
    StepElasticIncrement,     // Vector of 3: g_elastic_incr
    FrictionWork,      // Vector of 1: the friction work's running sum
    StickWork,         // Vector of 5: the running sums of a stick's work terms
    // Vector of 5: the running sums of a stress-based contact's energy
    // densities (elastic, hardening, plastic work, dissipation, input work).
    StressWork,
    // Vector of 6: the same with the spare sum before the input work.
    StressWorkWithSpare,
};

struct RecordItem {
    RecordField field;
    const char* sendFailure;
    const char* receiveFailure;
    // The class name that heads this item's warnings, when not the record's.
    const char* className = nullptr;
};

using RecordConstant = double ContactData::*;

// One entry of a record's constants: a number, or a flag that travels as 1.0
// or 0.0 (any value but 0.0 reads back as true).
struct RecordSlot {
    double ContactData::*real = nullptr;
    bool ContactData::*flag = nullptr;
    constexpr RecordSlot() = default;
    constexpr RecordSlot(double ContactData::*number) : real(number) {}
    constexpr RecordSlot(bool ContactData::*truth) : flag(truth) {}
};

template <class Entry, std::size_t N>
constexpr std::array<RecordSlot, N> recordSlots(const Entry (&list)[N]) {
    std::array<RecordSlot, N> slots{};
    for (std::size_t i = 0; i < N; ++i) slots[i] = RecordSlot(list[i]);
    return slots;
}

// What a contact's record holds besides the damping factors: the element's
// tag, its data and its damping names. A record is read into a copy of
// these, which the element takes only when the whole record was read.
struct ContactRecordState {
    int tag = 0;
    ContactData d;
    std::string stiffnessType;
    std::string dampingType;
};

// Walks the record in either direction: writes the state, or reads it. A
// record whose items have other sizes than this class's is refused at the
// first of them.
void recordContact(RecordIO& r, ContactRecordState& s, std::span<const RecordItem> items,
                   std::span<const RecordSlot> constants, const char* name);

#endif
