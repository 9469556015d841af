/*
 * Imposes a ground motion on one DOF of a node. Each application first runs resolve(), which finds
 * the node, checks the DOF and finds the motion, and then copies the motion's displacement,
 * velocity and acceleration into the node's trial state. The constraint must therefore belong to a
 * Domain before it is applied. The motion is either owned, under the destroyMotion flag, or
 * borrowed from a load pattern and looked up again each time. The switch turns application off
 * without removing the constraint.
 */
#include "domain/patterns/ImposedMotionSP.h"

#include <iostream>

#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "domain/Domain.h"
#include "domain/LoadPattern.h"
#include "domain/Node.h"
#include "domain/patterns/GroundMotion.h"
#include "numerics/ID.h"

VESK_REGISTER(SP_Constraint, ImposedMotionSP, 3);

ImposedMotionSP::ImposedMotionSP()
    : SP_Constraint(ImposedMotionSP::classTag), theGroundMotionResponse(3)
{
}

// Only the address of the motion is kept. With destroyMotion true it must come from new and belong
// to nobody else, as the destructor deletes it.
ImposedMotionSP::ImposedMotionSP(int tag, int node, int dof, GroundMotion& motion, int groundMotionId,
                                 bool destroyMotion)
    : SP_Constraint(tag, node, dof, ImposedMotionSP::classTag),
      groundMotionId(groundMotionId),
      theGroundMotion(&motion),
      theGroundMotionResponse(3),
      destroyMotion(destroyMotion ? 1 : 0)
{
}

ImposedMotionSP::~ImposedMotionSP()
{
    if (destroyMotion == 1)
        delete theGroundMotion;
}

double ImposedMotionSP::getValue()
{
    // The displacement from the last successful application; nothing is evaluated here, so the
    // value does not follow the time while the motion is switched off.
    return theGroundMotionResponse[0];
}

int ImposedMotionSP::addImposedMotionToNode(int patternTag)
{
    Domain* domain = getDomain();
    if (domain == nullptr) {
        std::cerr << "ImposedMotionSP::addImposedMotionToNode() domain can not be found\n";
        return -1;
    }
    theNode = domain->getNode(nodeTag);
    if (theNode == nullptr) {
        std::cerr << "ImposedMotionSP::addImposedMotionToNode() node can not be found\n";
        return -1;
    }
    theNode->setImposedMotionLoadPattern(patternTag);
    return 0;
}

int ImposedMotionSP::setGroundMotion(GroundMotion* motion)
{
    if (motion == nullptr) {
        std::cerr << "ImposedMotionSP::setGroundMotion - can not set null pointer!\n";
        return 0;
    }
    // The comparison keeps a motion that is set again from being deleted and then stored. The
    // owning flag is unchanged, so an owning constraint also takes over the new motion, while with
    // the flag at 0 the next resolve() looks the motion up again.
    if (destroyMotion == 1 && motion != theGroundMotion)
        delete theGroundMotion;
    theGroundMotion = motion;
    return 0;
}

int ImposedMotionSP::switch_motion(int value)
{
    motionSwitch = value;
    return 0;
}

void ImposedMotionSP::standStill()
{
    // Does nothing while the motion is on. resolve() comes first because theNode may be null or
    // out of date, and holdStill() needs the current one.
    if (motionSwitch == 0 && resolve() == 0)
        theNode->holdStill(dofNumber);
}

// The node and the motion are looked up at every application (a few array
// look-ups), so a pattern or node replaced between steps is followed.
int ImposedMotionSP::resolve()
{
    Domain* domain = getDomain();
    if (domain == nullptr) {
        std::cerr << "ImposedMotionSP::ImposedMotionSP() domain can not be found\n";
        return -1;
    }
    theNode = domain->getNode(nodeTag);
    if (theNode == nullptr) {
        std::cerr << "ImposedMotionSP::ImposedMotionSP() node can not be found\n";
        return -1;
    }
    const int numDOF = theNode->getNumberDOF();
    // Guards the indexing in applyConstraint(): a node with 3 DOFs accepts 0, 1 and 2, and 3 gives
    // -2.
    if (dofNumber < 0 || dofNumber >= numDOF) {
        std::cerr << "ImposedMotionSP::applyConstraint() - dof number " << dofNumber << " at node "
                  << nodeTag << " not valid\n";
        return -2;
    }
    if (theNodeResponse.size() != numDOF)
        theNodeResponse.resize(numDOF);
    // The pattern has to exist even if the motion is owned.
    LoadPattern* pattern = domain->getLoadPattern(groundMotionId);
    if (pattern == nullptr) {
        std::cerr << "ImposedMotionSP::applyConstraint() - no load pattern\n";
        return -1;
    }
    if (destroyMotion == 0 || theGroundMotion == nullptr) {
        // One number serves twice: id 5 asks pattern 5 for its motion 5. The base LoadPattern
        // returns null here, so the pattern must be of a class that holds motions.
        theGroundMotion = pattern->getMotion(groundMotionId);
        if (theGroundMotion == nullptr) {
            std::cerr << " ImposedMotionSP::applyConstraint theGroundMotion can not be found!\n";
            return -1;
        }
    }
    return 0;
}

int ImposedMotionSP::applyConstraint(double time)
{
    if (motionSwitch == 0)
        return 0;
    if (const int status = resolve(); status != 0)
        return status;

    // Copied at once, since the motion's vector is overwritten by its next reading, perhaps for
    // another constraint sharing the motion.
    theGroundMotionResponse = theGroundMotion->getDispVelAccel(time);

    // The whole vector is read, one entry replaced and the vector written back, so the node's
    // other DOFs keep their trial values. Velocity and acceleration follow the same pattern.
    theNodeResponse = theNode->getTrialDisp();
    theNodeResponse[dofNumber] = theGroundMotionResponse[0];
    theNode->setTrialDisp(theNodeResponse);

    theNodeResponse = theNode->getTrialVel();
    theNodeResponse[dofNumber] = theGroundMotionResponse[1];
    theNode->setTrialVel(theNodeResponse);

    theNodeResponse = theNode->getTrialAccel();
    theNodeResponse[dofNumber] = theGroundMotionResponse[2];
    theNode->setTrialAccel(theNodeResponse);
    return 0;
}

void ImposedMotionSP::Print(std::ostream& s, int)
{
    s << "ImposedMotionSP: " << getTag() << "\t Node: " << nodeTag << " DOF: " << dofNumber
      << " GroundMotion ID: " << groundMotionId << "\n";
}

// Record: the single-point constraint's record, then an ID of 3 (motion and
// pattern tag, the owning flag, the switch).
// The motion, the node and the scratch are found again at the next
// application. The motion is then the one its pattern holds and owns, so a
// restored constraint never deletes it, whatever owning flag was stored.
void ImposedMotionSP::record(RecordIO& r)
{
    // Locals carry the values both ways, so a failed read leaves the motion, its flag and the
    // switch unchanged.
    int motionId = groundMotionId, owning = destroyMotion, switched = motionSwitch;
    const bool sending = r.sending();
    recordConstraint(r,
                     sending ? "ImposedMotionSP::sendSelf() - base SP_Constraint class failed\n"
                             : "ImposedMotionSP::receiveSelf() - base SP_Constraint class failed\n",
                     [&] {
                         r.failingWith(sending ? "WARNING ImposedMotionSP::sendSelf - error sending data\n"
                                               : "WARNING ImposedMotionSP::receiveSelf - error receiving data\n")
                             .ints(motionId, owning, switched);
                     });
    if (sending || !r.ok())
        return;
    // Uses the flag from before the read, and must run before the pointer and the flag are reset,
    // or an owned motion would be lost.
    if (destroyMotion == 1)
        delete theGroundMotion;
    theGroundMotion = nullptr;
    theNode = nullptr;
    groundMotionId = motionId;
    destroyMotion = 0;
    motionSwitch = switched;
}
