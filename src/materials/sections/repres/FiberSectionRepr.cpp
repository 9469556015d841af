/*
 * Collects the patches, reinforcing layers and single fibres that describe a fibre section.
 * Patches and layers are copied on entry, while fibres are kept as bare pointers. The capacities
 * are counted in the class's own integers next to the vectors, because the getters and Print
 * report them.
 */
#include "materials/sections/repres/FiberSectionRepr.h"

#include <iostream>

namespace {
int notImplemented(const char* function) {
    std::cerr << "Function FiberSectionRepr::" << function << " not implemented yet";
    return -1;
}

// A full array doubles (from at least 2) before it takes the next entry.
template <class T>
void makeRoom(std::vector<T>& items, int& capacity) {
    // The count is kept apart from the vector's capacity(), which may be larger than what was
    // reserved. A capacity of 0 grows to 2, then 4; a full 3 becomes 6.
    if (static_cast<int>(items.size()) < capacity) return;
    capacity = capacity < 1 ? 2 : 2 * capacity;
    items.reserve(capacity);
}
}  // namespace

FiberSectionRepr::FiberSectionRepr(int tag, int maxNumPatches, int maxNumReinfLayers)
    : SectionRepres(tag), maxPatches(maxNumPatches), maxLayers(maxNumReinfLayers) {
    // A negative maximum would turn into a huge unsigned size in reserve, hence the 0; the member
    // keeps the value given until the first addition raises it to 2.
    patches.reserve(maxPatches > 0 ? maxPatches : 0);
    layers.reserve(maxLayers > 0 ? maxLayers : 0);
    fibres.reserve(fibreCapacity);
}

FiberSectionRepr::FiberSectionRepr(int tag) : SectionRepres(tag) { notImplemented("FiberSectionRepr"); }

FiberSectionRepr::FiberSectionRepr(int tag, int, Patch**, int, ReinfLayer**) : SectionRepres(tag) {
    notImplemented("FiberSectionRepr");
}

FiberSectionRepr::~FiberSectionRepr() = default;

int FiberSectionRepr::setNumPatches(int) { return notImplemented("setnumPatches"); }
int FiberSectionRepr::setPatches(Patch**) { return notImplemented("setPatches"); }
int FiberSectionRepr::setNumReinfLayers(int) { return notImplemented("setnumReinfLayers"); }
int FiberSectionRepr::setReinfLayers(ReinfLayer**) { return notImplemented("setReinfLayers"); }

int FiberSectionRepr::addPatch(const Patch& patch) {
    makeRoom(patches, maxPatches);
    // The unique_ptr takes over the new copy, so later changes to the caller's patch do not reach
    // this one.
    patches.emplace_back(patch.getCopy());
    return 0;
}

int FiberSectionRepr::addReinfLayer(const ReinfLayer& layer) {
    makeRoom(layers, maxLayers);
    layers.emplace_back(layer.getCopy());
    return 0;
}

// The fibre array grows to twice the number of fibres (2 when empty).
int FiberSectionRepr::addFiber(Fiber& fiber) {
    // Starting at 32, the 33rd fibre raises the capacity to 64. Growth may move the array, so a
    // pointer from getFibers() must be fetched again after an addition.
    if (static_cast<int>(fibres.size()) >= fibreCapacity) {
        fibreCapacity = fibres.empty() ? 2 : 2 * static_cast<int>(fibres.size());
        fibres.reserve(fibreCapacity);
    }
    // Only the address is stored: the fibre has to outlive its use through this representation.
    fibres.push_back(&fiber);
    return 0;
}

void FiberSectionRepr::Print(std::ostream& s, int) {
    s << "\nSection representation type: Fiber Section";
    s << "\nMaximum Number of patches: " << maxPatches;
    s << "\nMaximum Number of reinf. layers: " << maxLayers;
    s << "\nCurrent Number of patches: " << patches.size();
    s << "\nCurrent Number of reinf. layers: " << layers.size();
}

std::ostream& operator<<(std::ostream& s, FiberSectionRepr& repr) {
    repr.Print(s, 0);
    return s;
}
