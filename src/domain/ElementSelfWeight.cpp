#include "domain/ElementSelfWeight.h"

#include <iostream>
#include <ostream>

#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "numerics/ID.h"

VESK_REGISTER(ElementalLoad, ElementSelfWeight, 300000);

ElementSelfWeight::ElementSelfWeight(int tag, const ID& elementTags, const Vector& accel)
    : ElementalLoad(tag, classTag, elementTags), acceleration(3) {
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
int ElementSelfWeight::sendSelf(int commitTag, Channel& channel) {
    const ID& tags = getElementTags();
    ID data(2);
    data(0) = tags.size();
    data(1) = getTag();
    int result = channel.sendID(getDbTag(), commitTag, data);
    if (result < 0) {
        std::cerr << "ElementSelfWeight::sendSelf() - failed to send data\n";
        return result;
    }
    result = channel.sendID(getDbTag(), commitTag, tags);
    if (result < 0) {
        std::cerr << "ElementSelfWeight::sendSelf() - failed to send element tags\n";
        return result;
    }
    result = channel.sendVector(getDbTag(), commitTag, acceleration);
    if (result < 0) {
        std::cerr << "ElementSelfWeight::sendSelf() - failed to data (value of self weight acceleration field.)\n";
        return result;
    }
    return 0;
}

int ElementSelfWeight::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker&) {
    ID data;
    int result = channel.receiveID(getDbTag(), commitTag, data);
    if (result < 0 || data.size() != 2) {
        std::cerr << "ElementSelfWeight::receiveSelf() - failed to recv data\n";
        return result < 0 ? result : -1;
    }
    ID tags;
    result = channel.receiveID(getDbTag(), commitTag, tags);
    if (result < 0 || tags.size() != data(0)) {
        std::cerr << "ElementSelfWeight::receiveSelf() - failed to recv element tags\n";
        return result < 0 ? result : -1;
    }
    result = channel.receiveVector(getDbTag(), commitTag, acceleration);
    if (result < 0) {
        std::cerr << "ElementSelfWeight::receiveSelf() - failed to recv data (value of self weight acceleration "
                     "field.)\n";
        return result;
    }
    setTag(data(1));
    setElementTags(tags);
    return 0;
}
