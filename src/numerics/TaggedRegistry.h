#ifndef VESK_NUMERICS_TAGGEDREGISTRY_H
#define VESK_NUMERICS_TAGGEDREGISTRY_H

#include <iostream>

#include "numerics/MapOfTaggedObjects.h"

// A process-wide registry of objects of one kind by tag, over a
// MapOfTaggedObjects: adding a taken tag is refused with the container's
// message, a look-up of a missing tag prints the registry's own message
// followed by the tag. Declare one as a function-local static, so that it
// exists whenever a function that uses it runs.
template <class T>
class TaggedRegistry {
public:
    // missing: the text printed before the tag of a failed look-up.
    explicit TaggedRegistry(const char* missing) : missing(missing) {}

    bool add(T* object) { return objects.addComponent(object); }
    T* get(int tag) {
        TaggedObject* found = objects.getComponentPtr(tag);
        if (found == nullptr) {
            std::cerr << missing << tag << "\n";
            return nullptr;
        }
        return static_cast<T*>(found);
    }
    // Deletes every registered object and empties the registry.
    void clearAll() { objects.clearAll(true); }

private:
    MapOfTaggedObjects objects;
    const char* missing;
};

#endif
