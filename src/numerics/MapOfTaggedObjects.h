#ifndef VESK_NUMERICS_MAPOFTAGGEDOBJECTS_H
#define VESK_NUMERICS_MAPOFTAGGEDOBJECTS_H

#include <map>

#include "numerics/TaggedObjectStorage.h"

class MapOfTaggedObjects;

// Walks a MapOfTaggedObjects in ascending tag order. It remembers the next tag
// to look for rather than a map position, so removing entries or clearing the
// map during a walk is safe.
class MapOfTaggedObjectsIter : public TaggedObjectIter {
public:
    explicit MapOfTaggedObjectsIter(MapOfTaggedObjects& theComponents);
    void reset() override;
    TaggedObject* operator()() override;

private:
    MapOfTaggedObjects& myComps;
    long nextTag;
};

// Tag-keyed container on an ordered map: memory proportional to the number of
// objects, logarithmic look-up.
class MapOfTaggedObjects : public TaggedObjectStorage {
public:
    MapOfTaggedObjects();
    MapOfTaggedObjects(const MapOfTaggedObjects&) = delete;
    MapOfTaggedObjects& operator=(const MapOfTaggedObjects&) = delete;

    int setSize(int size) override;
    bool addComponent(TaggedObject* obj) override;
    bool addComponent_graph(TaggedObject* obj) override;
    TaggedObject* removeComponent(int tag) override;
    int getNumComponents() const override;
    TaggedObject* getComponentPtr(int tag) override;
    TaggedObjectIter& getComponents() override;
    MapOfTaggedObjectsIter getIter();
    TaggedObjectStorage* getEmptyCopy() override;
    void clearAll(bool invokeDestructor = true) override;
    void Print(std::ostream& s, int flag = 0) override;

private:
    friend class MapOfTaggedObjectsIter;
    std::map<int, TaggedObject*> theMap;
    MapOfTaggedObjectsIter myIter;
};

#endif
