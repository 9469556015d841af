/*
 * Gathers the accelerations of the four nodes of a fluid brick's face and hands them to the brick
 * as a load. applyLoad fills accel and settles the failed flag, then passes the load on through
 * ElementalLoad::applyLoad; getData afterwards packs what was gathered, or answers with an empty
 * vector after a failure. One load type reads ground motions from load patterns, the other the
 * nodes' trial accelerations. The second type also enters itself in a table of existing loads, so
 * that a holder of its address and serial can ask alive() before using the pointer.
 */
#include "fluid/FluidInterfaceLoads.h"

#include <iostream>
#include <unordered_map>

#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "domain/Domain.h"
#include "domain/LoadPattern.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"
#include "domain/patterns/GroundMotion.h"

VESK_REGISTER(ElementalLoad, BrickSurfaceLoadFluidDeformingMotion, 28);
VESK_REGISTER(ElementalLoad, BrickSurfaceLoadImplicitSolidFluidInterface, 29);

// Shared by the loads as the answer to a failed gathering; its size of zero, against 16 for real
// data, is what tells the two apart.
const Vector FluidFaceMotionLoad::none;

// ---------------------------------------------------------------- face part
FluidFaceMotionLoad::FluidFaceMotionLoad(int tag, int classTag, const ID& elementTags,
                                         const std::array<int, 4>& nodes)
    : ElementalLoad(tag, classTag, elementTags), nodeTags(nodes) {}

FluidFaceMotionLoad::FluidFaceMotionLoad(int classTag) : ElementalLoad(0, classTag) {}

void FluidFaceMotionLoad::clearMotion() {
    for (auto& node : accel) node[0] = node[1] = node[2] = 0.0;
}

// The type is set even when the gathering failed, so the caller can still tell which load
// answered. Entries 0 to 3 are the node tags and the motions follow: the y component of face node
// 2 lands at 4 + 3 * 2 + 1 = 11.
const Vector& FluidFaceMotionLoad::fill(int& type) {
    type = getClassTag();
    if (failed) return none;
    for (int i = 0; i < 4; ++i) {
        data(i) = nodeTags[i];
        for (int c = 0; c < 3; ++c) data(4 + 3 * i + c) = accel[i][c];
    }
    return data;
}

void FluidFaceMotionLoad::printHeader(std::ostream& s, const char* name) {
    s << name << "Elements acted on: " << getElementTags();
}

// Sending and receiving run through the same calls, which keeps the items in one order for both.
// Reading goes into locals, and the members change only once everything has been read, so a failed
// read leaves the load as it was.
void FluidFaceMotionLoad::recordFace(RecordIO& r, const char* name, const std::function<void()>& more) {
    const bool sending = r.sending();
    ElementsRead elements;
    recordElements(r, elements);
    std::array<int, 4> nodes = nodeTags;
    r.failingWith(name + std::string(sending ? "::sendSelf() - failed to send the face nodes\n"
                                             : "::receiveSelf() - failed to receive the four face nodes\n"))
        .ints(nodes);
    // Runs before the check below, so that a failure in the class's own items also keeps the face
    // part from being taken.
    if (more) more();
    if (sending || !r.ok()) return;
    takeElements(elements);
    nodeTags = nodes;
    // The old accelerations belong to the previous nodes; the next applyLoad gathers new ones.
    clearMotion();
}

// ---------------------------------------------------------------- deforming motion
using DeformingMotion = BrickSurfaceLoadFluidDeformingMotion;

DeformingMotion::BrickSurfaceLoadFluidDeformingMotion(int tag, const ID& elementTags, int n1, int n2, int n3,
                                                      int n4)
    : FluidFaceMotionLoad(tag, classTag, elementTags, {n1, n2, n3, n4}) {}

DeformingMotion::BrickSurfaceLoadFluidDeformingMotion(int tag, const ID& elementTags, int n1, int n2, int n3,
                                                      int n4, const std::array<int, 12>& motionPatterns)
    : FluidFaceMotionLoad(tag, classTag, elementTags, {n1, n2, n3, n4}),
      patterns(motionPatterns), fromNodes(false) {}

DeformingMotion::BrickSurfaceLoadFluidDeformingMotion() : FluidFaceMotionLoad(classTag) {}

// The number p serves twice: as the tag of the load pattern and as the number of the ground motion
// inside it. On failure accel keeps its earlier value, which getData withholds once the caller has
// turned missingMotion into failed.
void DeformingMotion::takeMotion(int i, int c, int p, double time, bool& missingMotion) {
    Domain* domain = getDomain();
    LoadPattern* pattern = domain->getLoadPattern(p);
    if (pattern == nullptr) {
        std::cerr << "BrickSurfaceLoadFluidDeformingMotion::applyLoad() (load " << getTag() << ") - there is no "
                  << "imposed motion No " << p << " for face node " << nodeTags[i] << "; the step fails\n";
        missingMotion = true;
        return;
    }
    GroundMotion* motion = pattern->getMotion(p);
    if (motion == nullptr) {
        std::cout << "BrickSurfaceLoadFluidDeformingMotion::applyLoad() -theGroundMotion can not be found!\n"
                  << std::endl;
        std::cerr << "BrickSurfaceLoadFluidDeformingMotion::applyLoad() (load " << getTag() << ") - pattern " << p
                  << " has no ground motion " << p << " for face node " << nodeTags[i]
                  << "; the step fails\n";
        missingMotion = true;
        return;
    }
    // Entry 2 is the acceleration, after displacement and velocity. A direction outside 0 to 2,
    // such as the pressure DOF 3 or the -1 of a pattern without constraints, stores nothing.
    if (c >= 0 && c < 3) accel[i][c] = motion->getDispVelAccel(time)(2);
}

void DeformingMotion::applyLoad(double time) {
    Domain* domain = getDomain();
    if (domain == nullptr) return;
    failed = false;
    bool missing = false;
    if (fromNodes) {
        for (int i = 0; i < 4; ++i) {
            Node* node = domain->getNode(nodeTags[i]);
            if (node == nullptr) {
                std::cerr << "BrickSurfaceLoadFluidDeformingMotion::applyLoad() (load " << getTag() << ") - face node "
                          << nodeTags[i] << " was not found in the domain; the step fails\n";
                missing = true;
                // The remaining nodes are still visited, so one pass reports every missing node.
                continue;
            }
            // A node's motions are read afresh: one removed since (remove
            // load) moves the node no more.
            for (int c = 0; c < 3; ++c) accel[i][c] = 0.0;
            for (int p : node->getImposedMotionLoadPattern()) {
                LoadPattern* pattern = domain->getLoadPattern(p);
                // A pattern that is gone is skipped here without failing the step, whereas a
                // missing pattern named by number in the other branch fails it.
                if (pattern == nullptr) continue;
                // The direction is that of the pattern's last constraint.
                int direction = -1, count = 0;
                SP_ConstraintIter& sps = pattern->getSPs();
                while (SP_Constraint* sp = sps()) {
                    direction = sp->getDOF_Number();
                    ++count;
                }
                if (count > 1)
                    std::cerr << "Multiple SP_Constraints in the same LoadPattern No: " << p
                              << ". Please check the code see if it needs modification!" << std::endl;
                takeMotion(i, direction, p, time, missing);
            }
        }
    } else {
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 4; ++i) {
                // The numbers lie node by node: z of face node 1 is patterns[3 * 1 + 2] =
                // patterns[5]. A component numbered 0 is never written here and so stays at the
                // zero it started with.
                const int p = patterns[3 * i + c];
                if (p == 0) continue;
                takeMotion(i, c, p, time, missing);
            }
    }
    // Set before the load is passed on, so that getData already answers for this gathering. The
    // base class gets 1.0 because the argument here is a time, not a scale.
    failed = missing;
    ElementalLoad::applyLoad(1.0);
}

const Vector& DeformingMotion::getData(int& type, double) { return fill(type); }

void DeformingMotion::Print(std::ostream& s, int) { printHeader(s, "BrickSurfaceLoadFluidDeformingMotion..."); }

void DeformingMotion::record(RecordIO& r) {
    const char* name = "BrickSurfaceLoadFluidDeformingMotion";
    bool nodeMotions = fromNodes;
    std::array<int, 12> numbers = patterns;
    recordFace(r, name, [&] {
        const std::string failure =
            name + std::string(r.sending() ? "::sendSelf() - failed to send the motion numbers\n"
                                           : "::receiveSelf() - failed to receive the motion numbers\n");
        int flag = nodeMotions ? 1 : 0;
        r.failingWith(failure).ints(flag, numbers);
        // Only 0 and 1 are valid flags; anything else refuses the record, and the members below
        // are then left alone.
        if (r.receiving() && r.ok() && flag != 0 && flag != 1) r.refuse(failure.c_str());
        nodeMotions = flag == 1;
    });
    if (r.sending() || !r.ok()) return;
    fromNodes = nodeMotions;
    patterns = numbers;
}

// ---------------------------------------------------------------- implicit interface
using ImplicitInterface = BrickSurfaceLoadImplicitSolidFluidInterface;

namespace {
// The loads of the class that exist, each with its serial number: an
// address may be reused by a later load, a serial never is.
std::unordered_map<const ElementalLoad*, std::uint64_t>& liveInterfaceLoads() {
    static std::unordered_map<const ElementalLoad*, std::uint64_t> live;
    return live;
}
// Counts up from 1, so 0 is never given to a load.
std::uint64_t nextSerial() {
    static std::uint64_t serial = 0;
    return ++serial;
}
}  // namespace

ImplicitInterface::BrickSurfaceLoadImplicitSolidFluidInterface(int tag, const ID& elementTags, int n1, int n2,
                                                               int n3, int n4)
    : FluidFaceMotionLoad(tag, classTag, elementTags, {n1, n2, n3, n4}),
      serial(nextSerial()) {
    liveInterfaceLoads()[this] = serial;
}

ImplicitInterface::BrickSurfaceLoadImplicitSolidFluidInterface()
    : FluidFaceMotionLoad(classTag), serial(nextSerial()) {
    liveInterfaceLoads()[this] = serial;
}

ImplicitInterface::~BrickSurfaceLoadImplicitSolidFluidInterface() { liveInterfaceLoads().erase(this); }

// The pointer is only a key and is never dereferenced, so it may refer to a deleted load. If load
// 5 is deleted and load 6 is created at the same address, asking for that address with serial 5
// gives false.
bool ImplicitInterface::alive(const ElementalLoad* load, std::uint64_t serial) {
    auto found = liveInterfaceLoads().find(load);
    return found != liveInterfaceLoads().end() && found->second == serial;
}

void ImplicitInterface::applyLoad(double factor) {
    Domain* domain = getDomain();
    if (domain == nullptr) return;
    failed = false;
    for (int i = 0; i < 4; ++i) {
        Node* node = domain->getNode(nodeTags[i]);
        if (node == nullptr) {
            std::cerr << "BrickSurfaceLoadImplicitSolidFluidInterface::applyLoad()- Node ID " << nodeTags[i]
                      << " was not found in the domain" << std::endl;
            failed = true;
            continue;
        }
        const Vector& a = node->getTrialAccel();
        // A node with fewer than three DOFs gets zero for the components it lacks.
        for (int c = 0; c < 3; ++c) accel[i][c] = c < a.size() ? a(c) : 0.0;
    }
    // With -1 the gathering above is all that happens, so a brick can refresh the motion without
    // the load being applied again.
    if (factor != -1.0) ElementalLoad::applyLoad(1.0);
}

const Vector& ImplicitInterface::getData(int& type, double) { return fill(type); }

void ImplicitInterface::Print(std::ostream& s, int) {
    printHeader(s, "BrickSurfaceLoadImplicitSolidFluidInterface...");
}

void ImplicitInterface::record(RecordIO& r) { recordFace(r, "BrickSurfaceLoadImplicitSolidFluidInterface"); }

// The factor 1.0 matters: any value but -1 passes the load on to its elements. The accelerations
// are gathered on the way, as in a normal application.
void registerImplicitInterfaces(Domain& domain) {
    LoadPatternIter& patterns = domain.getLoadPatterns();
    while (LoadPattern* pattern = patterns()) {
        ElementalLoadIter& loads = pattern->getElementalLoads();
        while (ElementalLoad* load = loads())
            if (load->getClassTag() == ImplicitInterface::classTag) load->applyLoad(1.0);
    }
}
