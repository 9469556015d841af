#include "domain/patterns/EarthquakePattern.h"

#include <iostream>

#include "domain/ClassRegistry.h"
#include "domain/Domain.h"
#include "domain/Element.h"
#include "domain/Node.h"
#include "domain/Channel.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/patterns/ImposedMotionSP.h"

VESK_REGISTER(LoadPattern, UniformExcitation, 20000);
VESK_REGISTER(LoadPattern, MultiSupportPattern, 30000);

// ---- earthquake pattern --------------------------------------------------

bool EarthquakePattern::addSP_Constraint(SP_Constraint*)
{
    std::cerr << "EarthquakePattern::addSP_Constraint() - cannot add SP_Constraint to EQ pattern\n";
    return false;
}

bool EarthquakePattern::addNodalLoad(NodalLoad*)
{
    std::cerr << "EarthquakePattern::addNodalLoad() - cannot add NodalLoad to EQ pattern\n";
    return false;
}

bool EarthquakePattern::addElementalLoad(ElementalLoad*)
{
    std::cerr << "EarthquakePattern::addElementalLoad() - cannot add ElementalLoad to EQ pattern\n";
    return false;
}

int EarthquakePattern::addMotion(GroundMotion& motion)
{
    motions.emplace_back(&motion);
    groundAccel.resize(static_cast<int>(motions.size()));
    groundAccel.Zero();
    return 0;
}

void EarthquakePattern::applyLoad(double time)
{
    if (motions.empty())
        return;
    if (loadConstant == 0)
        currentTime = time;
    Domain* domain = getDomain();
    if (domain == nullptr)
        return;

    for (std::size_t i = 0; i < motions.size(); ++i)
        groundAccel[static_cast<int>(i)] = motions[i]->getAccel(currentTime);

    NodeIter& nodes = domain->getNodes();
    while (Node* node = nodes())
        node->addInertiaLoadToUnbalance(groundAccel, 1.0);
    ElementIter& elements = domain->getElements();
    while (Element* element = elements())
        element->addInertiaLoadToUnbalance(groundAccel);
}

void EarthquakePattern::Print(std::ostream&, int)
{
    std::cerr << "EarthquakePattern::Print() - not yet implemented\n";
}

// ---- uniform excitation --------------------------------------------------

UniformExcitation::UniformExcitation() : EarthquakePattern(0, UniformExcitation::classTag) {}

UniformExcitation::UniformExcitation(GroundMotion& theMotion, int dof, int tag, double initialVelocity)
    : EarthquakePattern(tag, UniformExcitation::classTag), dof(dof), initialVelocity(initialVelocity)
{
    addMotion(theMotion);
    motion = &theMotion;
}

void UniformExcitation::setDomain(Domain* domain)
{
    LoadPattern::setDomain(domain);
    if (domain == nullptr || initialVelocity == 0.0 || restored)
        return;
    NodeIter& nodes = domain->getNodes();
    while (Node* node = nodes()) {
        if (dof < 0 || dof >= node->getNumberDOF())
            continue;
        Vector velocity(node->getVel());
        velocity[dof] = initialVelocity;
        node->setTrialVel(velocity);
        node->commitState();
    }
}

void UniformExcitation::applyLoad(double time)
{
    if (loadConstant != 0)
        return;
    Domain* domain = getDomain();
    if (domain == nullptr)
        return;
    NodeIter& nodes = domain->getNodes();
    while (Node* node = nodes()) {
        node->setNumColR(1);
        if (dof >= 0 && dof < node->getNumberDOF())
            node->setR(dof, 0, 1.0);
    }
    EarthquakePattern::applyLoad(time);
}

LoadPattern* UniformExcitation::getCopy()
{
    if (motion != nullptr)
        return new UniformExcitation(*motion->getCopy(), dof, getTag(), 0.0);
    auto* copy = new UniformExcitation();
    copy->setTag(getTag());
    copy->dof = dof;
    return copy;
}

void UniformExcitation::Print(std::ostream& s, int)
{
    s << "UniformExcitation - Need to Print the GroundMotion\n";
}

// Record: a Vector of 6 (tag, DOF, initial velocity, the motion's class tag
// or -1 without a motion, its database tag, the constant flag), then the
// motion's record. The constant flag travels so that an excitation frozen by
// an earlier stage stays frozen after a restart.
int UniformExcitation::sendSelf(int commitTag, Channel& channel)
{
    if (motion != nullptr && motion->getDbTag() == 0)
        motion->setDbTag(channel.getDbTag());
    Vector data(6);
    data(0) = getTag();
    data(1) = dof;
    data(2) = initialVelocity;
    data(3) = motion != nullptr ? motion->getClassTag() : -1;
    data(4) = motion != nullptr ? motion->getDbTag() : 0;
    data(5) = loadConstant;
    int result = channel.sendVector(getDbTag(), commitTag, data);
    if (result < 0) {
        std::cerr << "UniformExcitation::sendSelf() - channel failed to send data\n";
        return result;
    }
    if (motion != nullptr) {
        result = motion->sendSelf(commitTag, channel);
        if (result < 0) {
            std::cerr << "UniformExcitation::sendSelf() - ground motion to send self\n";
            return result;
        }
    }
    return 0;
}

int UniformExcitation::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker& broker)
{
    Vector data(6);
    int result = channel.receiveVector(getDbTag(), commitTag, data);
    if (result < 0) {
        std::cerr << "UniformExcitation::receiveSelf() - channel failed to recv data\n";
        return result;
    }
    setTag(static_cast<int>(data(0)));
    dof = static_cast<int>(data(1));
    initialVelocity = data(2);
    loadConstant = static_cast<int>(data(5));
    // The nodes' records carry the velocities the excitation gave them.
    restored = true;
    const int motionClass = static_cast<int>(data(3));
    if (motionClass == -1)
        return 0;
    if (motion == nullptr || motion->getClassTag() != motionClass) {
        GroundMotion* made = broker.getNewGroundMotion(motionClass);
        if (made == nullptr) {
            std::cerr << "UniformExcitation::receiveSelf() - could not create a grond motion\n";
            return -3;
        }
        if (motions.empty())
            addMotion(*made);
        else
            motions.front().reset(made);
        motion = made;
    }
    motion->setDbTag(static_cast<int>(data(4)));
    result = motion->receiveSelf(commitTag, channel, broker);
    if (result < 0) {
        std::cerr << "UniformExcitation::receiveSelf() - motion could not receive itself \n";
        return result;
    }
    return 0;
}

// ---- multi-support pattern -----------------------------------------------

bool MultiSupportPattern::addNodalLoad(NodalLoad*)
{
    std::cerr << "MultiSupportPattern::addNodalLoad() - cannot add NodalLoad to EQ pattern\n";
    return false;
}

bool MultiSupportPattern::addElementalLoad(ElementalLoad*)
{
    std::cerr << "MultiSupportPattern::addElementalLoad() - cannot add ElementalLoad to EQ pattern\n";
    return false;
}

int MultiSupportPattern::addMotion(GroundMotion& motion, int tag)
{
    if (motionTags.getLocation(tag) >= 0) {
        std::cerr << "MultiSupportPattern::addMotion - could not add new, motion wih same tag exists\n";
        return -1;
    }
    motionTags[static_cast<int>(motions.size())] = tag;
    motions.emplace_back(&motion);
    return 0;
}

GroundMotion* MultiSupportPattern::getMotion(int tag)
{
    const int i = motionTags.getLocation(tag);
    return i >= 0 ? motions[i].get() : nullptr;
}

void MultiSupportPattern::applyLoad(double time)
{
    if (loadConstant != 0)
        return;
    SP_ConstraintIter& sps = getSPs();
    while (SP_Constraint* sp = sps())
        sp->applyConstraint(time);
}

void MultiSupportPattern::setLoadConstant()
{
    loadConstant = 1;
    SP_ConstraintIter& sps = getSPs();
    while (SP_Constraint* sp = sps())
        if (sp->getClassTag() == ImposedMotionSP::classTag)
            static_cast<ImposedMotionSP*>(sp)->switch_motion(0);
}

LoadPattern::ConstantState MultiSupportPattern::captureConstantState()
{
    ConstantState state = LoadPattern::captureConstantState();
    SP_ConstraintIter& sps = getSPs();
    while (SP_Constraint* sp = sps())
        if (sp->getClassTag() == ImposedMotionSP::classTag)
            state.motionSwitches.emplace_back(sp->getTag(), static_cast<ImposedMotionSP*>(sp)->getMotionSwitch());
    return state;
}

void MultiSupportPattern::restoreConstantState(const ConstantState& state)
{
    LoadPattern::restoreConstantState(state);
    // Both walks go in ascending tag order, so the switches are met in the
    // order they were taken.
    std::size_t next = 0;
    SP_ConstraintIter& sps = getSPs();
    while (SP_Constraint* sp = sps()) {
        if (next < state.motionSwitches.size() && state.motionSwitches[next].first == sp->getTag() &&
            sp->getClassTag() == ImposedMotionSP::classTag)
            static_cast<ImposedMotionSP*>(sp)->switch_motion(state.motionSwitches[next++].second);
    }
}

void MultiSupportPattern::rejoinNodes()
{
    SP_ConstraintIter& sps = getSPs();
    while (SP_Constraint* sp = sps())
        if (sp->getClassTag() == ImposedMotionSP::classTag) sp->addImposedMotionToNode(getTag());
}

LoadPattern* MultiSupportPattern::getCopy()
{
    auto* copy = new MultiSupportPattern(getTag());
    for (std::size_t i = 0; i < motions.size(); ++i)
        copy->addMotion(*motions[i]->getCopy(), motionTags[static_cast<int>(i)]);
    return copy;
}

void MultiSupportPattern::Print(std::ostream& s, int flag)
{
    s << "MultiSupportPattern  tag: " << getTag() << "\n";
    s << "Number of GM " << motions.size() << " GMs: " << motionTags << "\n";
    SP_ConstraintIter& sps = getSPs();
    while (SP_Constraint* sp = sps())
        sp->Print(s, flag);
}

// Record: an ID of 5 (motion count, 0, the constant flag, the tag, the
// constraint count); an ID of (class tag, database tag, motion tag) per
// motion; every motion's record; then the pattern's imposed-motion
// constraints as a load pattern writes its members, so that the pattern comes
// back with the constraints that its motions drive.
int MultiSupportPattern::sendSelf(int commitTag, Channel& channel)
{
    const int numMotions = static_cast<int>(motions.size());
    ID data(5);
    data(0) = numMotions;
    data(1) = 0;
    data(2) = loadConstant;
    data(3) = getTag();
    data(4) = numSPs();
    if (channel.sendID(getDbTag(), commitTag, data) < 0) {
        std::cerr << "MultiSupportPattern::sendSelf - channel failed to send the initial ID\n";
        return -1;
    }
    if (numMotions > 0) {
        ID motionData(3 * numMotions);
        for (int i = 0; i < numMotions; ++i) {
            GroundMotion& m = *motions[i];
            if (m.getDbTag() == 0 && getDbTag() != 0 && channel.getDbTag() != 0)
                m.setDbTag(channel.getDbTag());
            motionData(3 * i) = m.getClassTag();
            motionData(3 * i + 1) = m.getDbTag();
            motionData(3 * i + 2) = motionTags(i);
        }
        if (channel.sendID(getDbTag(), commitTag, motionData) < 0) {
            std::cerr << "MultiSupportPattern::sendSelf - channel failed to send the NodalLoads ID\n";
            return -4;
        }
        for (auto& m : motions) {
            if (m->sendSelf(commitTag, channel) < 0) {
                std::cerr << "MultiSupportPattern::sendSelf - ground motion  failed in sendSelf\n";
                return -7;
            }
        }
    }
    return sendMembers(commitTag, channel);
}

int MultiSupportPattern::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker& broker)
{
    motions.clear();
    motionTags = ID();
    ID data;
    if (channel.receiveID(getDbTag(), commitTag, data) < 0 || data.size() != 5 || data(0) < 0 || data(4) < 0) {
        std::cerr << "MultiSupportPattern::receiveSelf - channel failed to recv the initial ID\n";
        return -1;
    }
    const int numMotions = data(0);
    loadConstant = data(2);
    setTag(data(3));
    if (numMotions > 0) {
        ID motionData;
        if (channel.receiveID(getDbTag(), commitTag, motionData) < 0 || motionData.size() != 3 * numMotions) {
            std::cerr << "MultiSupportPattern::receiveSelf - channel failed to recv the motions ID\n";
            return -4;
        }
        for (int i = 0; i < numMotions; ++i) {
            std::unique_ptr<GroundMotion> m(broker.getNewGroundMotion(motionData(3 * i)));
            if (!m) {
                std::cerr << "MultiSupportPattern::receiveSelf - could not create a ground motion\n";
                return -1;
            }
            m->setDbTag(motionData(3 * i + 1));
            if (m->receiveSelf(commitTag, channel, broker) < 0) {
                std::cerr << "MultiSupportPattern::receiveSelf - ground motion failed in receiveSelf\n";
                return -7;
            }
            if (addMotion(*m, motionData(3 * i + 2)) < 0)
                return -7;
            m.release();
        }
    }
    return receiveMembers(0, 0, data(4), commitTag, channel, broker);
}
