#ifndef VESK_MATERIALS_SECTIONS_REPRES_FIBERSECTIONREPR_H
#define VESK_MATERIALS_SECTIONS_REPRES_FIBERSECTIONREPR_H

#include <memory>
#include <ostream>
#include <vector>

#include "materials/sections/repres/Patches.h"
#include "materials/sections/repres/ReinfLayers.h"
#include "numerics/TaggedObject.h"

class Fiber;

// The description of a section before the section exists, kept under the
// section's tag.
class SectionRepres : public TaggedObject {
public:
    explicit SectionRepres(int tag) : TaggedObject(tag) {}
    virtual int getType() const = 0;
};

// The description of a fibre section: patches and reinforcing layers (the
// representation keeps copies of them, in the order added) and single
// fibres (kept as given, not owned). A fibre section is built from it with
// its own fibres first, then one fibre per cell of every patch, then one per
// bar of every layer.
class FiberSectionRepr : public SectionRepres {
public:
    FiberSectionRepr(int tag, int maxNumPatches, int maxNumReinfLayers);
    // Not available: each prints its message and leaves the representation
    // empty (the setters answer -1).
    explicit FiberSectionRepr(int tag);
    FiberSectionRepr(int tag, int numPatches, Patch** patches, int numReinfLayers, ReinfLayer** layers);
    ~FiberSectionRepr() override;

    int setNumPatches(int);
    int setPatches(Patch**);
    int setNumReinfLayers(int);
    int setReinfLayers(ReinfLayer**);

    // Each answers 0; the arrays grow when full.
    int addPatch(const Patch& patch);
    int addReinfLayer(const ReinfLayer& layer);
    int addFiber(Fiber& fiber);

    int getNumPatches() const { return static_cast<int>(patches.size()); }
    const std::vector<std::unique_ptr<Patch>>& getPatches() const { return patches; }
    int getNumReinfLayers() const { return static_cast<int>(layers.size()); }
    const std::vector<std::unique_ptr<ReinfLayer>>& getReinfLayers() const { return layers; }
    int getNumFibers() const { return static_cast<int>(fibres.size()); }
    Fiber* const* getFibers() const { return fibres.data(); }
    int getMaxNumPatches() const { return maxPatches; }
    int getMaxNumReinfLayers() const { return maxLayers; }
    int getFiberCapacity() const { return fibreCapacity; }

    int getType() const override { return 1; }
    void Print(std::ostream& s, int flag = 0) override;

private:
    std::vector<std::unique_ptr<Patch>> patches;
    std::vector<std::unique_ptr<ReinfLayer>> layers;
    std::vector<Fiber*> fibres;
    int maxPatches = 0;
    int maxLayers = 0;
    int fibreCapacity = 32;
};

std::ostream& operator<<(std::ostream& s, FiberSectionRepr& repr);

#endif
