#pragma once
// The admissible ranges of a contact class's statement (parameter_ranges.h),
// made from the class's traits: its two nodes, its constants in the
// statement's order, each with the range of its field, and its frame's
// vector; a pairing container adds its tolerance. Every contact class,
// those of the family lists and a class built elsewhere alike, takes its
// ranges from here.
#include "commands/parameter_ranges.h"
#include "elements/contact/ContactClasses.h"

namespace contact_ranges {

// The statement's name and range of a constant of the contact family.
parameter_ranges::Parameter constantOf(RecordConstant field, bool stressBased);
// The pairing tolerance of an automatic contact container.
parameter_ranges::Parameter pairingTolerance();
// A component of a contact's plane vector.
parameter_ranges::Parameter planeVector(int axis);

template <class Contact>
parameter_ranges::Statement statementOf() {
    using Traits = typename Contact::ClassTraits;
    constexpr bool stress = std::is_same_v<typename Contact::MeasurePolicy, StressMeasure>;
    parameter_ranges::Statement s;
    s.maker = Traits::name;
    s.type = Traits::statement;
    s.parameters = {{"node1", parameter_ranges::tag()}, {"node2", parameter_ranges::tag()}};
    const auto add = [&](const auto& fields) {
        for (RecordConstant field : fields) s.parameters.push_back(constantOf(field, stress));
    };
    if constexpr (requires { Traits::statementConstants; })
        add(Traits::statementConstants);
    else
        add(Traits::constants);
    for (int axis = 0; axis < Contact::FramePolicy::vectorArguments; ++axis) s.parameters.push_back(planeVector(axis));
    return s;
}

// A container of Child contacts, entered as `name`: its child's constants
// without the frame's vector, then the tolerance.
template <class Child>
parameter_ranges::Statement containerOf(const char* name) {
    parameter_ranges::Statement s = statementOf<Child>();
    s.maker = name;
    s.parameters.resize(s.parameters.size() - Child::FramePolicy::vectorArguments);
    s.parameters.push_back(pairingTolerance());
    return s;
}

}  // namespace contact_ranges
