/*
 * Holds one acceleration for a list of elements and hands it to them as load data, along with the
 * class's type code. Loads made in the model get tags and acceleration through the constructor,
 * while a restored one starts empty and is filled by record. Sending and receiving share record,
 * so both follow the same field order.
 */
#include "domain/ElementSelfWeight.h"

#include <iostream>
#include <ostream>

#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "numerics/ID.h"

VESK_REGISTER(ElementalLoad, ElementSelfWeight, 300000);

ElementSelfWeight::ElementSelfWeight(int tag, const ID& elementTags, const Vector& accel)
    : ElementalLoad(tag, classTag, elementTags), acceleration(3) {
    // Entries beyond the third are dropped, and a shorter vector leaves the rest at zero: (0,
    // -9.81) becomes (0, -9.81, 0).
    for (int i = 0; i < 3 && i < accel.size(); ++i) acceleration(i) = accel(i);
}

ElementSelfWeight::ElementSelfWeight()
    : ElementalLoad(0, classTag), acceleration(3) {}

const Vector& ElementSelfWeight::getData(int& type, double) {
    type = classTag;
    return acceleration;
}

void ElementSelfWeight::Print(std::ostream& s, int) {
    s << "ElementSelfWeight...";
    s << "  elements acted on: " << getElementTags();
}

// Record: an ID of 2 (element count, tag), the element tags, the
// acceleration (3 entries). The load-pattern tag is not part of it.
void ElementSelfWeight::record(RecordIO& r) {
    const bool sending = r.sending();
    ID tags = getElementTags();
    int count = tags.size(), tag = getTag();
    const char* head =
        sending ? "ElementSelfWeight::sendSelf() - failed to send data\n" : "ElementSelfWeight::receiveSelf() - failed to recv data\n";
    r.failingWith(head).ints(count, tag);
    const char* elements = sending ? "ElementSelfWeight::sendSelf() - failed to send element tags\n"
                                   : "ElementSelfWeight::receiveSelf() - failed to recv element tags\n";
    r.failingWith(elements).id(tags);
    if (!sending && r.ok() && tags.size() != count) r.refuse(elements);
    Vector field = acceleration;
    r.failingWith(sending ? "ElementSelfWeight::sendSelf() - failed to data (value of self weight acceleration field.)\n"
                          : "ElementSelfWeight::receiveSelf() - failed to recv data (value of self weight acceleration "
                            "field.)\n")
        .vector(field);
    if (sending || !r.ok()) return;
    // The members change only after the whole record was read, so a failed read leaves the load as
    // it was. The new tags then need setDomain before applyLoad reaches them.
    acceleration = field;
    setTag(tag);
    setElementTags(tags);
}
