#include "domain/ElementSelfWeight.h"

#include <ostream>

#include "domain/RestartPending.h"

ElementSelfWeight::ElementSelfWeight(int tag, const ID& elementTags, const Vector& accel)
    : ElementalLoad(tag, classTagElementSelfWeight, elementTags), acceleration(3) {
    for (int i = 0; i < 3 && i < accel.size(); ++i) acceleration(i) = accel(i);
}

ElementSelfWeight::ElementSelfWeight()
    : ElementalLoad(0, classTagElementSelfWeight), acceleration(3) {}

const Vector& ElementSelfWeight::getData(int& type, double) {
    type = classTagElementSelfWeight;
    return acceleration;
}

void ElementSelfWeight::Print(std::ostream& s, int) {
    s << "ElementSelfWeight...";
    s << "  elements acted on: " << getElementTags();
}

int ElementSelfWeight::sendSelf(int, Channel&) { return restartRecordPending("ElementSelfWeight"); }

int ElementSelfWeight::receiveSelf(int, Channel&, FEM_ObjectBroker&) {
    return restartRecordPending("ElementSelfWeight");
}
