#ifndef VESK_NUMERICS_ARRAYOFTAGGEDOBJECTS_H
#define VESK_NUMERICS_ARRAYOFTAGGEDOBJECTS_H

#include <map>

#include "numerics/TaggedObjectStorage.h"

class ArrayOfTaggedObjects;

// Walks an ArrayOfTaggedObjects in ascending tag order. The container is read
// afresh at every step, so objects added above the position are still returned
// and objects removed before being reached are not.
class ArrayOfTaggedObjectsIter : public TaggedObjectIter {
public:
    explicit ArrayOfTaggedObjectsIter(ArrayOfTaggedObjects& theComponents);
    void reset() override;
    TaggedObject* operator()() override;

private:
    ArrayOfTaggedObjects& myComps;
    long currIndex;
};

// Tag-keyed container on an array indexed directly by tag: constant-time
// look-up, insertion and removal. Tags far beyond what the array could hold
// sensibly (relative to the number of objects stored) are kept in a side map
// instead of growing the array to twice the tag.
class ArrayOfTaggedObjects : public TaggedObjectStorage {
public:
    explicit ArrayOfTaggedObjects(int size);
    ~ArrayOfTaggedObjects() override;
    ArrayOfTaggedObjects(const ArrayOfTaggedObjects&) = delete;
    ArrayOfTaggedObjects& operator=(const ArrayOfTaggedObjects&) = delete;

    int setSize(int size) override;
    bool addComponent(TaggedObject* obj) override;
    bool addComponent_graph(TaggedObject* obj) override;
    TaggedObject* removeComponent(int tag) override;
    int getNumComponents() const override { return numComponents; }
    TaggedObject* getComponentPtr(int tag) override;
    TaggedObjectIter& getComponents() override;
    ArrayOfTaggedObjectsIter getIter();
    TaggedObjectStorage* getEmptyCopy() override;
    void clearAll(bool invokeDestructor = true) override;
    void Print(std::ostream& s, int flag = 0) override;

    // Number of array slots (tags kept in the side map do not count).
    int getArrayLength() const { return sizeComponentArray; }

private:
    friend class ArrayOfTaggedObjectsIter;

    // Whether an array of newLength slots is proportionate to the objects held.
    bool worthGrowingTo(long newLength) const;
    bool insert(TaggedObject* obj, bool graph);
    void store(int tag, TaggedObject* obj);
    void lowerHighestFrom(int slot);
    int findSlotByOwnTag(int tag) const;
    void moveFarIntoArray();

    int numComponents = 0;
    int sizeComponentArray = 0;
    int positionLastEntry = 0;
    TaggedObject** theComponents = nullptr;
    std::map<int, TaggedObject*> farComponents;  // tags at or beyond the array length
    ArrayOfTaggedObjectsIter myIter;
};

#endif
