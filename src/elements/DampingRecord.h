#ifndef VESK_ELEMENTS_DAMPINGRECORD_H
#define VESK_ELEMENTS_DAMPINGRECORD_H

#include <string>

#include "domain/Element.h"

// The damping an element's restart record carries: the four factors and the
// names of the rule and of the stiffness it uses. Made from the element when
// sending; when receiving the record reads into it, and the element takes it
// with give only once the whole record was read.
struct DampingRecord {
    double a[4] = {0.0, 0.0, 0.0, 0.0};
    std::string stiffnessType, dampingType;

    DampingRecord() = default;
    explicit DampingRecord(Element& e)
        : a{e.getDamping_a0(), e.getDamping_a1(), e.getDamping_a2(), e.getDamping_a3()},
          stiffnessType(e.getDamping_stiffnesstype()), dampingType(e.getDamping_type()) {}

    // Whether the record holds any damping: a factor or a rule.
    bool given() const { return a[0] != 0.0 || a[1] != 0.0 || a[2] != 0.0 || a[3] != 0.0 || !dampingType.empty(); }
    // The element's setDampingFactors with what was read.
    int give(Element& e) const { return e.setDampingFactors(a[0], a[1], a[2], a[3], stiffnessType, dampingType); }
};

#endif
