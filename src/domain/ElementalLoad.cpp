/*
 * Keeps the element tags of a load and, on application, passes the load to the elements found in
 * the Domain. setDomain must come before applyLoad, because it fixes how many leading tags take
 * part. Editing the list keeps that count in step, and the record functions read into a separate
 * holder that takeElements copies in afterwards.
 */
#include "domain/ElementalLoad.h"

#include <iostream>

#include "domain/Channel.h"
#include "domain/Domain.h"
#include "domain/Element.h"

ElementalLoad::ElementalLoad(int tag, int classTag, const ID& tags)
    : Load(tag, classTag), elementTags(tags) {}

ElementalLoad::ElementalLoad(int tag, int classTag) : Load(tag, classTag) {}

ElementalLoad::ElementalLoad(int classTag) : Load(0, classTag) {}

void ElementalLoad::setDomain(Domain* domain) {
    if (domain == nullptr) return;
    DomainComponent::setDomain(domain);
    resolvedTags = elementTags.size();
}

void ElementalLoad::applyLoad(double loadFactor) {
    Domain* domain = getDomain();
    if (domain == nullptr) return;
    for (int i = 0; i < resolvedTags; ++i)
        if (Element* element = domain->getElement(elementTags(i))) element->addLoad(this, loadFactor);
}

int ElementalLoad::setElementTags(const ID& tags) {
    elementTags = tags;
    // A replaced list counts as unresolved, so applyLoad does nothing until setDomain runs again.
    resolvedTags = 0;
    return 0;
}

int ElementalLoad::addElement(int tag) {
    elementTags[elementTags.size()] = tag;
    return elementTags.size();
}

int ElementalLoad::removeElement(int tag) {
    const int loc = elementTags.getLocation(tag);
    if (loc < 0) return elementTags.size();
    for (int i = loc; i + 1 < elementTags.size(); ++i) elementTags(i) = elementTags(i + 1);
    elementTags.resize(elementTags.size() - 1);
    // Only a removal inside the resolved part shortens it. With tags 4, 7, 9 and two resolved,
    // removing 7 moves 9 to index 1 and leaves one resolved, so 9 still waits for setDomain.
    if (loc < resolvedTags) --resolvedTags;
    return elementTags.size();
}

bool ElementalLoad::hasElement(int tag) const { return elementTags.getLocation(tag) >= 0; }

void ElementalLoad::recordElements(RecordIO& r, ElementsRead& read) {
    const bool sending = r.sending();
    if (sending) read = {getTag(), elementTags};
    int count = read.tags.size();
    const char* head = sending ? "ElementalLoad - send data failed\n" : "ElementalLoad - receive data failed\n";
    r.failingWith(head).ints(read.tag, count);
    // A negative count is refused here, before the tag list is read.
    if (!sending && r.ok() && count < 0) r.refuse(head);
    const char* tags =
        sending ? "ElementalLoad - send theElementTags failed\n" : "ElementalLoad - receive theElementTags failed\n";
    r.failingWith(tags).id(read.tags);
    if (!sending && r.ok() && read.tags.size() != count) r.refuse(tags);
}

void ElementalLoad::takeElements(const ElementsRead& read) {
    setTag(read.tag);
    setElementTags(read.tags);
}
