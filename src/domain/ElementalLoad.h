#ifndef VESK_DOMAIN_ELEMENTALLOAD_H
#define VESK_DOMAIN_ELEMENTALLOAD_H

#include "domain/Load.h"
#include "numerics/ID.h"

class Element;
class Vector;

// A load on a list of elements. The load does not push forces: applying it
// hands the load and the factor to each element's addLoad, and the element
// reads the data through getData and applies the factor itself.
class ElementalLoad : public Load {
public:
    ElementalLoad(int tag, int classTag, const ID& elementTags);
    ElementalLoad(int tag, int classTag);
    explicit ElementalLoad(int classTag);

    // Resolves the element tags in the given Domain (null entries for tags
    // the Domain does not hold); a null Domain changes nothing.
    void setDomain(Domain* domain) override;
    void applyLoad(double loadFactor) override;

    // Sets type to the load's type code and returns its data; the factor is
    // applied by the element.
    virtual const Vector& getData(int& type, double loadFactor) = 0;

    virtual const ID& getElementTags() const { return elementTags; }
    int setElementTags(const ID& tags);
    virtual int removeElement(int tag);
    virtual int addElement(int tag);
    virtual bool hasElement(int tag) const;

protected:
    // The tag and the element tags a record read, which the load takes once
    // the whole record was read.
    struct ElementsRead {
        int tag = 0;
        ID tags;
    };
    // The part of a face load's record: an ID of 2 (tag, element count) and
    // the element tags. Sending writes the load's own; receiving reads them
    // into read. The load-pattern tag is not part of it.
    void recordElements(RecordIO& r, ElementsRead& read);
    void takeElements(const ElementsRead& read);

private:
    ID elementTags;
    // How many of the tags setDomain resolved; tags appended later wait for
    // the next setDomain. The elements are looked up again at every
    // application (a constant-time look-up), so a load never acts through an
    // element that has left the Domain.
    int resolvedTags = 0;
};

#endif
