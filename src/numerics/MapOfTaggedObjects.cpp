/*
 * Keeps pointers to tagged objects in an ordered map, one for each tag, and walks them by
 * searching for the next tag instead of holding a map position. Objects are deleted only by
 * clearAll when asked; removing one hands its pointer back to the caller.
 */
#include "numerics/MapOfTaggedObjects.h"

#include <climits>
#include <iostream>

MapOfTaggedObjects::MapOfTaggedObjects() : myIter(*this) {}

int MapOfTaggedObjects::setSize(int) { return 0; }

bool MapOfTaggedObjects::addComponent(TaggedObject* obj) {
    const int tag = obj->getTag();
    // On a duplicate tag, emplace keeps the object already stored, and the rejected one stays with
    // the caller.
    if (!theMap.emplace(tag, obj).second) {
        std::cerr << "MapOfTaggedObjects::addComponent - not adding as one with similar tag exists, "
                     "tag: "
                  << tag << "\n";
        return false;
    }
    return true;
}

bool MapOfTaggedObjects::addComponent_graph(TaggedObject* obj) { return addComponent(obj); }

TaggedObject* MapOfTaggedObjects::removeComponent(int tag) {
    auto found = theMap.find(tag);
    if (found == theMap.end()) return nullptr;
    TaggedObject* obj = found->second;
    theMap.erase(found);
    return obj;
}

int MapOfTaggedObjects::getNumComponents() const { return static_cast<int>(theMap.size()); }

TaggedObject* MapOfTaggedObjects::getComponentPtr(int tag) {
    auto found = theMap.find(tag);
    return found == theMap.end() ? nullptr : found->second;
}

TaggedObjectIter& MapOfTaggedObjects::getComponents() {
    // There is one built-in iterator, so a second call restarts a walk in progress; nested walks
    // need getIter().
    myIter.reset();
    return myIter;
}

MapOfTaggedObjectsIter MapOfTaggedObjects::getIter() { return MapOfTaggedObjectsIter(*this); }

TaggedObjectStorage* MapOfTaggedObjects::getEmptyCopy() { return new MapOfTaggedObjects(); }

void MapOfTaggedObjects::clearAll(bool invokeDestructor) {
    if (invokeDestructor)
        for (auto& entry : theMap) delete entry.second;
    theMap.clear();
}

void MapOfTaggedObjects::Print(std::ostream& s, int flag) {
    for (auto& entry : theMap) entry.second->Print(s, flag);
}

MapOfTaggedObjectsIter::MapOfTaggedObjectsIter(MapOfTaggedObjects& theComponents)
    : myComps(theComponents), nextTag(INT_MIN) {}

void MapOfTaggedObjectsIter::reset() { nextTag = INT_MIN; }

TaggedObject* MapOfTaggedObjectsIter::operator()() {
    if (nextTag > INT_MAX) return nullptr;
    // With tags 2, 5 and 9, the walk looks for 3 after returning 2 and finds 5, or 9 if 5 has been
    // removed meanwhile.
    auto next = myComps.theMap.lower_bound(static_cast<int>(nextTag));
    if (next == myComps.theMap.end()) return nullptr;
    nextTag = next->first + 1L;
    return next->second;
}
