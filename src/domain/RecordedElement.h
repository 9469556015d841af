#ifndef VESK_DOMAIN_RECORDEDELEMENT_H
#define VESK_DOMAIN_RECORDEDELEMENT_H

#include "domain/Element.h"
#include "domain/RecordIO.h"

// An element whose restart record is one routine, record, walked in either
// direction with the element's database tag: sendSelf runs it to write the
// record and receiveSelf to read it. An element that must stay as it was
// when its record is refused reads into values of its own in record and
// takes them at its end, once the record was read whole; each item names
// itself in its failure message (RecordIO::failingWith).
class RecordedElement : public Recorded<RecordedElement, Element> {
public:
    RecordedElement(int tag, int classTag) : Recorded(tag, classTag) {}

    // An element read from a record counts from what the restart file keeps
    // for it (Element::activationFromRecord), whether or not the record is
    // taken: a record refused leaves an element that joins no model.
    int receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker& broker) override {
        activationFromRecord();
        return Recorded::receiveSelf(commitTag, channel, broker);
    }

    virtual void record(RecordIO& r) = 0;
};

#endif
