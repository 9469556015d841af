#include "numerics/ArrayOfTaggedObjects.h"

#include <algorithm>
#include <iostream>

namespace {
// Below this many slots the array always grows; above it only while the
// array stays within a small multiple of the number of objects held. Tags
// beyond go to the side map: the members of the containers that hold few
// objects (a load pattern's one imposed motion) carry tags of a count the
// whole model shares, and each such array grown to twice its tag held
// 100 kB of zeroed empty slots in a model of 6,400 supports.
constexpr long kFreeGrowthSlots = 1024;
constexpr long kSlotsPerObject = 4;
}  // namespace

ArrayOfTaggedObjects::ArrayOfTaggedObjects(int size)
    : sizeComponentArray(size), theComponents(new TaggedObject*[size]()), myIter(*this) {}

ArrayOfTaggedObjects::~ArrayOfTaggedObjects() { delete[] theComponents; }

bool ArrayOfTaggedObjects::worthGrowingTo(long newLength) const {
    return newLength <= std::max(kFreeGrowthSlots, kSlotsPerObject * (numComponents + 1L));
}

void ArrayOfTaggedObjects::moveFarIntoArray() {
    while (!farComponents.empty() && farComponents.begin()->first < sizeComponentArray) {
        auto first = farComponents.begin();
        theComponents[first->first] = first->second;
        positionLastEntry = std::max(positionLastEntry, first->first);
        farComponents.erase(first);
    }
}

int ArrayOfTaggedObjects::setSize(int size) {
    if (size < 2) size = 2;
    TaggedObject** old = theComponents;
    // A container of length 0 has no slot 0 even though its highest slot is 0.
    const int oldLast = std::min(positionLastEntry, sizeComponentArray - 1);
    theComponents = new TaggedObject*[size]();
    sizeComponentArray = size;
    int result = 0;
    if (size > oldLast) {
        for (int i = 0; i <= oldLast; i++) theComponents[i] = old[i];
        moveFarIntoArray();
    } else {
        // Rebuild: offer every object again; tags beyond the new length make
        // the array grow once more (or go to the side map).
        numComponents = static_cast<int>(farComponents.size());
        positionLastEntry = 0;
        for (int i = 0; i <= oldLast; i++) {
            TaggedObject* obj = old[i];
            if (obj == nullptr) continue;
            if (!addComponent(obj)) {
                std::cerr << "SERIOUS ERROR: ArrayOfTaggedObjects::setSize() - we have lost a "
                             "component with tag: "
                          << obj->getTag() << "\n";
                result = -3;
            }
        }
    }
    delete[] old;
    return result;
}

void ArrayOfTaggedObjects::store(int tag, TaggedObject* obj) {
    if (tag < sizeComponentArray) {
        theComponents[tag] = obj;
        positionLastEntry = std::max(positionLastEntry, tag);
    } else {
        farComponents[tag] = obj;
    }
    numComponents++;
}

bool ArrayOfTaggedObjects::insert(TaggedObject* obj, bool graph) {
    const int tag = obj->getTag();
    if (getComponentPtr(tag) != nullptr) {
        if (graph)
            std::cerr << "WARNING ArrayOfTaggedObjects::addComponent_graph() - component with tag "
                         "already exists, not adding component with tag: "
                      << tag << "\n";
        else
            std::cerr << "WARNING ArrayOfTaggedObjects::addComponent() - component"
                      << " with tag already exists, not adding component with tag: " << tag
                      << "\n";
        return false;
    }
    if (tag < 0) return false;
    if (tag >= sizeComponentArray) {
        // addComponent doubles the tag; graph vertices come in nearly dense
        // runs, so the array grows geometrically to keep insertion amortised.
        const long wanted = graph ? std::max(tag + 1L, 2L * sizeComponentArray) : 2L * tag;
        if (worthGrowingTo(wanted) && setSize(static_cast<int>(wanted)) < 0) {
            if (graph)
                std::cerr << "ArrayOfTaggedObjects::addComponent_graph()- failed to enlarge the "
                             "array with size"
                          << wanted << "\n";
            else
                std::cerr << "ArrayOfTaggedObjects::addComponent()- failed to enlarge the array "
                             "with size"
                          << 2 * numComponents << "\n";
            return false;
        }
    }
    store(tag, obj);
    return true;
}

bool ArrayOfTaggedObjects::addComponent(TaggedObject* obj) { return insert(obj, false); }

bool ArrayOfTaggedObjects::addComponent_graph(TaggedObject* obj) { return insert(obj, true); }

int ArrayOfTaggedObjects::findSlotByOwnTag(int tag) const {
    for (int i = 0; i <= positionLastEntry && i < sizeComponentArray; i++)
        if (theComponents[i] != nullptr && theComponents[i]->getTag() == tag) return i;
    return -1;
}

TaggedObject* ArrayOfTaggedObjects::getComponentPtr(int tag) {
    if (tag >= 0 && tag < sizeComponentArray) return theComponents[tag];
    auto far = farComponents.find(tag);
    if (far != farComponents.end()) return far->second;
    const int slot = findSlotByOwnTag(tag);
    return slot < 0 ? nullptr : theComponents[slot];
}

void ArrayOfTaggedObjects::lowerHighestFrom(int slot) {
    if (slot != positionLastEntry) return;
    for (int i = slot - 1; i >= 0; i--)
        if (theComponents[i] != nullptr) {
            positionLastEntry = i;
            return;
        }
}

TaggedObject* ArrayOfTaggedObjects::removeComponent(int tag) {
    int slot = -1;
    if (tag >= 0 && tag < sizeComponentArray) {
        slot = tag;
    } else {
        auto far = farComponents.find(tag);
        if (far != farComponents.end()) {
            TaggedObject* obj = far->second;
            farComponents.erase(far);
            numComponents--;
            return obj;
        }
        slot = findSlotByOwnTag(tag);
        if (slot < 0) return nullptr;
    }
    TaggedObject* obj = theComponents[slot];
    if (obj == nullptr) return nullptr;
    theComponents[slot] = nullptr;
    numComponents--;
    lowerHighestFrom(slot);
    return obj;
}

TaggedObjectIter& ArrayOfTaggedObjects::getComponents() {
    myIter.reset();
    return myIter;
}

ArrayOfTaggedObjectsIter ArrayOfTaggedObjects::getIter() { return ArrayOfTaggedObjectsIter(*this); }

TaggedObjectStorage* ArrayOfTaggedObjects::getEmptyCopy() {
    return new ArrayOfTaggedObjects(sizeComponentArray);
}

void ArrayOfTaggedObjects::clearAll(bool invokeDestructor) {
    for (int i = 0; i <= positionLastEntry && i < sizeComponentArray; i++) {
        if (invokeDestructor) delete theComponents[i];
        theComponents[i] = nullptr;
    }
    if (invokeDestructor)
        for (auto& entry : farComponents) delete entry.second;
    farComponents.clear();
    numComponents = 0;
    positionLastEntry = 0;
}

void ArrayOfTaggedObjects::Print(std::ostream& s, int flag) {
    for (int i = 0; i <= positionLastEntry && i < sizeComponentArray; i++)
        if (theComponents[i] != nullptr) theComponents[i]->Print(s, flag);
    for (auto& entry : farComponents) entry.second->Print(s, flag);
}

ArrayOfTaggedObjectsIter::ArrayOfTaggedObjectsIter(ArrayOfTaggedObjects& theComponents)
    : myComps(theComponents), currIndex(0) {}

void ArrayOfTaggedObjectsIter::reset() { currIndex = 0; }

TaggedObject* ArrayOfTaggedObjectsIter::operator()() {
    const long last = std::min<long>(myComps.positionLastEntry, myComps.sizeComponentArray - 1L);
    while (currIndex <= last) {
        TaggedObject* obj = myComps.theComponents[currIndex++];
        if (obj != nullptr) return obj;
    }
    // Past the array part: the side map holds tags at or beyond the length.
    auto& far = myComps.farComponents;
    if (far.empty() || currIndex > far.rbegin()->first) return nullptr;
    auto next = far.lower_bound(static_cast<int>(std::max<long>(currIndex, 0)));
    if (next == far.end()) return nullptr;
    currIndex = next->first + 1L;
    return next->second;
}
