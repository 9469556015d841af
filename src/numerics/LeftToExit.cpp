#include "numerics/LeftToExit.h"

#include <new>
#include <vector>

#include "numerics/TaggedObjectStorage.h"

namespace {

// Never freed: the list, and through it every object in it, is reachable
// until the process has ended.
std::vector<TaggedObject*>& kept()
{
    static auto* objects = new std::vector<TaggedObject*>;
    return *objects;
}

} // namespace

void left_to_exit::take(TaggedObjectStorage& store)
{
    auto& objects = kept();
    try {
        objects.reserve(objects.size() + static_cast<std::size_t>(store.getNumComponents()));
    } catch (const std::bad_alloc&) {
        // No room left to list them (the model took all the memory there
        // was): they are deleted now, which needs none.
        store.clearAll(true);
        return;
    }
    TaggedObjectIter& components = store.getComponents();
    while (TaggedObject* object = components())
        objects.push_back(object);
    store.clearAll(false);
}
