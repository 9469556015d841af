#include "domain/patterns/ImposedMotionSP.h"

#include <iostream>

#include "domain/Domain.h"
#include "domain/Node.h"
#include "domain/RestartPending.h"
#include "domain/patterns/GroundMotion.h"
#include "domain/patterns/LoadPattern.h"

ImposedMotionSP::ImposedMotionSP()
    : SP_Constraint(classTagImposedMotionSP), theGroundMotionResponse(3)
{
}

ImposedMotionSP::ImposedMotionSP(int tag, int node, int dof, GroundMotion& motion, int groundMotionId,
                                 bool destroyMotion)
    : SP_Constraint(tag, node, dof, classTagImposedMotionSP),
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
    if (dofNumber < 0 || dofNumber >= numDOF) {
        std::cerr << "ImposedMotionSP::applyConstraint() - dof number " << dofNumber << " at node "
                  << nodeTag << " not valid\n";
        return -2;
    }
    if (theNodeResponse.size() != numDOF)
        theNodeResponse.resize(numDOF);
    LoadPattern* pattern = domain->getLoadPattern(groundMotionId);
    if (pattern == nullptr) {
        std::cerr << "ImposedMotionSP::applyConstraint() - no load pattern\n";
        return -1;
    }
    if (destroyMotion == 0 || theGroundMotion == nullptr) {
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

    theGroundMotionResponse = theGroundMotion->getDispVelAccel(time);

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

int ImposedMotionSP::sendSelf(int, Channel&)
{
    return restartRecordPending("ImposedMotionSP");
}

int ImposedMotionSP::receiveSelf(int, Channel&, FEM_ObjectBroker&)
{
    return restartRecordPending("ImposedMotionSP");
}
