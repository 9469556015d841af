#ifndef VESK_DOMAIN_GROUNDMOTIONLOAD_H
#define VESK_DOMAIN_GROUNDMOTIONLOAD_H

#include "numerics/Vector.h"

// The load -M r a_g that a uniform excitation's ground acceleration puts on
// an element's mass, in element DOF order, kept beside the element's load
// vector, which holds it with the member's own loads (self weight, member
// loads). The element's equations take the whole load vector: the ground's
// part is the inertia of the ground's motion in the frame that moves with the
// ground. The forces an element writes as its own (its end forces, its
// resisting force) are the member's internal forces: they leave the ground's
// part out, as the support reactions do, so that they balance the member's
// own loads and agree with the reactions at a held node. Nothing is kept
// (and nothing allocated) until a ground acceleration acts.
class GroundMotionLoad {
public:
    // Forgets the ground's load (with the element's zeroLoad).
    void zero() {
        if (kept.size() > 0) kept.Zero();
    }
    // Adds the ground's load `share` to loads (the element's load vector)
    // and keeps it.
    void add(const Vector& share, Vector& loads) {
        if (kept.size() != share.size()) kept = Vector(share.size());
        kept.addVector(1.0, share, 1.0);
        loads.addVector(1.0, share, 1.0);
    }
    // The kept load at DOF i (0 where none is kept).
    double operator[](int i) const { return i < kept.size() ? kept[i] : 0.0; }
    // force (a resisting force: internal forces less the loads) without the
    // ground's part of the loads: the forces of the member.
    void takeOutOf(Vector& force) const {
        for (int i = 0; i < kept.size() && i < force.size(); ++i) force[i] += kept[i];
    }
    // loads (the element's load vector) without the ground's part: the
    // member's own loads.
    void removeFrom(Vector& loads) const {
        for (int i = 0; i < kept.size() && i < loads.size(); ++i) loads[i] -= kept[i];
    }

private:
    Vector kept;
};

#endif
