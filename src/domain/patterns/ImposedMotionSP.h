#ifndef VESK_DOMAIN_PATTERNS_IMPOSEDMOTIONSP_H
#define VESK_DOMAIN_PATTERNS_IMPOSEDMOTIONSP_H

#include "domain/SP_Constraint.h"
#include "numerics/Vector.h"

class GroundMotion;
class Node;

// The constraint of a multi-support excitation: at each time it writes the
// displacement, velocity and acceleration of a ground motion into the trial
// state of one DOF of its node. The motion is found in the Domain's load
// pattern whose tag is groundMotionId, under that same tag.
class ImposedMotionSP : public SP_Constraint {
public:
    static const int classTag;

    ImposedMotionSP();
    ImposedMotionSP(int tag, int node, int dof, GroundMotion& motion, int groundMotionId,
                    bool destroyMotion);
    ~ImposedMotionSP() override;
    ImposedMotionSP(const ImposedMotionSP&) = delete;
    ImposedMotionSP& operator=(const ImposedMotionSP&) = delete;

    // The time is the argument. 0 on success (or while switched off); -1 when
    // the Domain, the node, the pattern or its motion is missing, -2 for a DOF
    // the node does not have; the node is then left untouched.
    int applyConstraint(double time) override;
    double getValue() override;
    bool isHomogeneous() const override { return true; }
    // Switched off: its pattern is held.
    bool isHeldMotion() const override { return motionSwitch == 0; }
    // In force, it writes its node's DOF itself.
    bool movesItsDOF() const override { return motionSwitch != 0; }
    // Registers the pattern with the node; -1 with a message when the node is missing.
    int addImposedMotionToNode(int patternTag) override;

    int setGroundMotion(GroundMotion* motion);
    int switch_motion(int value);
    // Switched off, its DOF stands where the motion left it: the velocity
    // and the acceleration the motion gave are 0 in the node's trial state.
    void standStill();
    bool isMotionOn() const { return motionSwitch != 0; }
    int getMotionSwitch() const { return motionSwitch; }
    int getGroundMotionId() const { return groundMotionId; }

    void Print(std::ostream& s, int flag = 0) override;
    // Record: the constraint's, then an ID of 3 (motion tag, owning flag,
    // switch).
    void record(RecordIO& r) override;

private:
    // Finds the node and the motion; null node after a message on failure.
    int resolve();

    int groundMotionId = 0;
    GroundMotion* theGroundMotion = nullptr;
    Node* theNode = nullptr;
    Vector theNodeResponse;  // scratch, one entry per DOF of the node
    Vector theGroundMotionResponse;
    int destroyMotion = 0;
    int motionSwitch = 1;
};

#endif
