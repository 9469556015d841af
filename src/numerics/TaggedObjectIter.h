#ifndef VESK_NUMERICS_TAGGEDOBJECTITER_H
#define VESK_NUMERICS_TAGGEDOBJECTITER_H

class TaggedObject;

// Walks a tag-keyed container in ascending tag order; null at the end.
class TaggedObjectIter {
public:
    virtual ~TaggedObjectIter() = default;
    virtual void reset() = 0;
    virtual TaggedObject* operator()() = 0;
};

#endif
