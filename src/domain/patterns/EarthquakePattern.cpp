#include "domain/patterns/EarthquakePattern.h"

#include <iostream>

#include "domain/Domain.h"
#include "domain/Element.h"
#include "domain/Node.h"
#include "domain/RestartPending.h"
#include "domain/patterns/ImposedMotionSP.h"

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

UniformExcitation::UniformExcitation() : EarthquakePattern(0, classTagUniformExcitation) {}

UniformExcitation::UniformExcitation(GroundMotion& theMotion, int dof, int tag, double initialVelocity)
    : EarthquakePattern(tag, classTagUniformExcitation), dof(dof), initialVelocity(initialVelocity)
{
    addMotion(theMotion);
    motion = &theMotion;
}

void UniformExcitation::setDomain(Domain* domain)
{
    LoadPattern::setDomain(domain);
    if (domain == nullptr || initialVelocity == 0.0)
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

int UniformExcitation::sendSelf(int, Channel&)
{
    return restartRecordPending("UniformExcitation");
}

int UniformExcitation::receiveSelf(int, Channel&, FEM_ObjectBroker&)
{
    return restartRecordPending("UniformExcitation");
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
        if (sp->getClassTag() == ImposedMotionSP::classTagImposedMotionSP)
            static_cast<ImposedMotionSP*>(sp)->switch_motion(0);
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

int MultiSupportPattern::sendSelf(int, Channel&)
{
    return restartRecordPending("MultiSupportPattern");
}

int MultiSupportPattern::receiveSelf(int, Channel&, FEM_ObjectBroker&)
{
    return restartRecordPending("MultiSupportPattern");
}
