#ifndef VESK_FLUID_FLUIDINTERFACELOADS_H
#define VESK_FLUID_FLUIDINTERFACELOADS_H

#include <array>
#include <cstdint>
#include <functional>

#include "domain/ElementalLoad.h"
#include "numerics/Vector.h"

// The motion of the four nodes of one face of the incompressible fluid brick,
// handed to the brick as a load: getData gives the four node tags (as
// doubles) and then, node by node in the order given, the x, y and z
// accelerations last gathered (16 entries, in a vector of the load's own,
// valid until its next getData). A load whose gathering failed (a ground motion or a face node
// missing) gives an empty vector until it gathers again: the element then
// fails the step with its message instead of acting on stale motion.
class FluidFaceMotionLoad : public ElementalLoad {
public:
    const std::array<int, 4>& getFaceNodes() const { return nodeTags; }
    // x, y, z acceleration of face node i, as last gathered.
    double acceleration(int i, int c) const { return accel[i][c]; }
    bool gatherFailed() const { return failed; }

protected:
    FluidFaceMotionLoad(int tag, int classTag, const ID& elementTags, const std::array<int, 4>& nodes);
    explicit FluidFaceMotionLoad(int classTag);

    const Vector& fill(int& type);
    // Record: the elemental-load part, then an ID of the four face nodes,
    // then the items `more` lists (a class's own). What the record read is
    // taken once all were read: more reads into values of the class's own,
    // which it takes when recordFace leaves the record ok.
    void recordFace(RecordIO& r, const char* name, const std::function<void()>& more = {});
    void printHeader(std::ostream& s, const char* name);
    void clearMotion();

    std::array<int, 4> nodeTags{};
    double accel[4][3] = {};
    bool failed = false;

private:
    Vector data{16};
    static const Vector none;
};

// Ground accelerations at the face nodes, taken either from the imposed
// motions of each node (the multi-support patterns that name the node) or
// from twelve given pattern numbers (x, y, z of each face node; 0 = none).
// The pattern's factor is the time at which the motions are read.
class BrickSurfaceLoadFluidDeformingMotion : public FluidFaceMotionLoad {
public:
    static const int classTag;

    BrickSurfaceLoadFluidDeformingMotion(int tag, const ID& elementTags, int n1, int n2, int n3, int n4);
    BrickSurfaceLoadFluidDeformingMotion(int tag, const ID& elementTags, int n1, int n2, int n3, int n4,
                                         const std::array<int, 12>& motionPatterns);
    BrickSurfaceLoadFluidDeformingMotion();

    void applyLoad(double time) override;
    const Vector& getData(int& type, double loadFactor) override;
    void Print(std::ostream& s, int flag = 0) override;
    // Record: the face part, then an ID of 13: 1 for the nodes' own imposed
    // motions (0 otherwise) and the twelve pattern numbers.
    void record(RecordIO& r) override;

    bool usesNodeMotions() const { return fromNodes; }
    const std::array<int, 12>& getMotionPatterns() const { return patterns; }

private:
    // Stores the acceleration of pattern p's motion at the time as face node
    // i's component c; a pattern or a motion missing sets missingMotion, with
    // a message (the step fails).
    void takeMotion(int i, int c, int p, double time, bool& missingMotion);

    std::array<int, 12> patterns{};
    bool fromNodes = true;
};

// The face nodes' current trial accelerations. Once applied, the load is
// registered with its elements, which read it anew at every resisting force
// (applying it with the factor -1 only gathers the accelerations). A brick
// keeps a registered load by address and serial: alive() tells whether that
// load still exists, so a removed load is never read.
class BrickSurfaceLoadImplicitSolidFluidInterface : public FluidFaceMotionLoad {
public:
    static const int classTag;

    BrickSurfaceLoadImplicitSolidFluidInterface(int tag, const ID& elementTags, int n1, int n2, int n3, int n4);
    BrickSurfaceLoadImplicitSolidFluidInterface();
    ~BrickSurfaceLoadImplicitSolidFluidInterface() override;
    BrickSurfaceLoadImplicitSolidFluidInterface(const BrickSurfaceLoadImplicitSolidFluidInterface&) = delete;
    BrickSurfaceLoadImplicitSolidFluidInterface& operator=(const BrickSurfaceLoadImplicitSolidFluidInterface&) =
        delete;

    void applyLoad(double factor) override;
    const Vector& getData(int& type, double loadFactor) override;
    void Print(std::ostream& s, int flag = 0) override;
    void record(RecordIO& r) override;
    // The face force follows the nodes' accelerations, not the factor.
    bool actsWhateverItsFactor() const override { return true; }

    std::uint64_t getSerial() const { return serial; }
    static bool alive(const ElementalLoad* load, std::uint64_t serial);

private:
    std::uint64_t serial;
};

class Domain;

// Registers every implicit interface load of the model with its elements, as
// a step's application of the loads does: a run that applies no load (an
// eigen analysis) then finds the water's interfaces that its loads declare,
// whether a run of their stage has applied them or not.
void registerImplicitInterfaces(Domain& domain);

#endif
