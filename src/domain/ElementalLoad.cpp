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
    resolvedTags = 0;
    return 0;
}

int ElementalLoad::addElement(int tag) {
    elementTags[elementTags.size()] = tag;
    return elementTags.size();
}

int ElementalLoad::removeElement(int tag) {
    std::cerr << "ElementalLoad::removeElement\n";
    const int loc = elementTags.getLocation(tag);
    if (loc < 0) return elementTags.size();
    for (int i = loc; i + 1 < elementTags.size(); ++i) elementTags(i) = elementTags(i + 1);
    elementTags.resize(elementTags.size() - 1);
    if (loc < resolvedTags) --resolvedTags;
    return elementTags.size();
}

bool ElementalLoad::hasElement(int tag) const { return elementTags.getLocation(tag) >= 0; }

int ElementalLoad::sendSelf(int, Channel& channel) {
    ID data(2);
    data(0) = getTag();
    data(1) = elementTags.size();
    if (channel.sendID(0, 0, data) != 0) {
        std::cerr << "ElementalLoad - send data failed\n";
        return -1;
    }
    if (channel.sendID(0, 0, elementTags) != 0) {
        std::cerr << "ElementalLoad - send theElementTags failed\n";
        return -1;
    }
    return 0;
}

int ElementalLoad::receiveSelf(int, Channel& channel, FEM_ObjectBroker&) {
    ID data;
    if (channel.receiveID(0, 0, data) != 0 || data.size() != 2 || data(1) < 0) {
        std::cerr << "ElementalLoad - receive data failed\n";
        return -1;
    }
    ID tags;
    if (channel.receiveID(0, 0, tags) != 0 || tags.size() != data(1)) {
        std::cerr << "ElementalLoad - receive theElementTags failed\n";
        return -1;
    }
    setTag(data(0));
    setElementTags(tags);
    return 0;
}
