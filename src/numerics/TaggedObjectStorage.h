#ifndef VESK_NUMERICS_TAGGEDOBJECTSTORAGE_H
#define VESK_NUMERICS_TAGGEDOBJECTSTORAGE_H

#include <iosfwd>

#include "numerics/TaggedObject.h"
#include "numerics/TaggedObjectIter.h"

// Abstract container of TaggedObject pointers keyed by tag. A container never
// frees its objects except through clearAll(true).
class TaggedObjectStorage {
public:
    virtual ~TaggedObjectStorage() = default;

    virtual int setSize(int size) = 0;
    virtual bool addComponent(TaggedObject* obj) = 0;
    virtual bool addComponent_graph(TaggedObject* obj) = 0;
    virtual TaggedObject* removeComponent(int tag) = 0;
    virtual int getNumComponents() const = 0;
    virtual TaggedObject* getComponentPtr(int tag) = 0;
    // The container's own iterator, reset: nested walks need getIter().
    virtual TaggedObjectIter& getComponents() = 0;
    virtual TaggedObjectStorage* getEmptyCopy() = 0;
    virtual void clearAll(bool invokeDestructor = true) = 0;
    virtual void Print(std::ostream& s, int flag = 0) = 0;
};

#endif
