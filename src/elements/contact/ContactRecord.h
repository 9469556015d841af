#ifndef VESK_ELEMENTS_CONTACT_CONTACTRECORD_H
#define VESK_ELEMENTS_CONTACT_CONTACTRECORD_H

#include <span>

#include "elements/contact/ContactData.h"

class Channel;
class Element;

// The restart record of a contact: a class lists its items in order, each a
// field of ContactData with the texts that report a failed send and a failed
// receive; one writer and one reader serve every class. Every item goes with
// database tag 0 and the caller's commit tag. The first item that fails is
// reported on the error stream as "WARNING NAME::sendSelf() - " (or
// "::receiveSelf() - "), the element tag and the item's text, and the rest is
// not handled.
enum class RecordField {
    TagAndStatus,      // ID of 2: tag, committed contact status (1 or 0)
    Tag,               // ID of 1: tag
    Constants,         // Vector of the class's record constants, in their order
    CommittedForce,    // Vector of 3: tA (on receipt also the trial force)
    CommittedGap,      // Vector of 3: g_commit (on receipt also g_prev)
    Slip,              // Vector of 3: g_plastic_incr
    Frame,             // Matrix 3 x 6: [-L | L]
    Tangent,           // Matrix 3 x 3: C
    StiffnessType,     // string: the damping's stiffness type
    DampingType,       // string: the damping's type
    Nodes,             // ID of 2: the node tags
    StepGapIncrement,  // Vector of 3: g_incr
    StepMeanForce,     // Vector of 3: t_avg
    FrictionWork,      // Vector of 1: the friction work's running sum
    StickWork,         // Vector of 5: the running sums of a stick's work terms
};

struct RecordItem {
    RecordField field;
    const char* sendFailure;
    const char* receiveFailure;
};

using RecordConstant = double ContactData::*;

int sendContactRecord(Element& element, const ContactData& d, std::span<const RecordItem> items,
                      std::span<const RecordConstant> constants, const char* name, int commitTag, Channel& channel);

// Reads into d (and the element's tag and damping names). A record whose
// items have other sizes than this class's is refused at the first of them.
int receiveContactRecord(Element& element, ContactData& d, std::span<const RecordItem> items,
                         std::span<const RecordConstant> constants, const char* name, int commitTag,
                         Channel& channel);

#endif
