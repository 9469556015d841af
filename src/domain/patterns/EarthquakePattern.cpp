#include "domain/patterns/EarthquakePattern.h"

#include <iostream>
#include <set>
#include <utility>

#include "domain/ClassRegistry.h"
#include "domain/Domain.h"
#include "domain/Element.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"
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
    forEachDofGivenVelocity(*domain, [this](Node& node, int at) {
        Vector velocity(node.getVel());
        velocity[at] = initialVelocity;
        node.setTrialVel(velocity);
        node.commitState();
    });
}

void UniformExcitation::forEachDofGivenVelocity(Domain& domain, const std::function<void(Node&, int)>& act) const
{
    // The motion is relative to the ground: a DOF held (or driven) by a
    // single-point constraint moves with the ground or as it is driven, and
    // takes no initial velocity (given one, it would keep it under its held
    // displacement, and the damping would act on the free DOFs as if the
    // base slid at that speed).
    std::set<std::pair<int, int>> constrained;
    SP_ConstraintIter& sps = domain.getDomainAndLoadPatternSPs();
    while (SP_Constraint* sp = sps())
        constrained.emplace(sp->getNodeTag(), sp->getDOF_Number());
    auto give = [&act, &constrained](Node& node, int at) {
        if (constrained.count({node.getTag(), at}) == 0)
            act(node, at);
    };
    // On a node of polynomial-chaos terms the ground's velocity is the mean
    // term's of the direction.
    NodeIter& nodes = domain.getNodes();
    while (Node* node = nodes())
        if (dof >= 0 && dof < node->physicalDofs())
            give(*node, node->meanTermDof(dof));
    forEachFluidDof(domain, give);
}

// The pore fluid moves with the ground as the skeleton does: along ux, uy or
// uz the excitation acts on the fluid's displacement in that direction at
// every node of an element that carries one (the u-p-U bricks), each node
// once per element that holds it.
void UniformExcitation::forEachFluidDof(Domain& domain, const std::function<void(Node&, int)>& act) const
{
    if (dof < 0 || dof > 2)
        return;
    ElementIter& elements = domain.getElements();
    while (Element* element = elements()) {
        const int fluid = element->fluidDisplacementDof(dof);
        if (fluid < 0)
            continue;
        Node** nodes = element->getNodePtrs();
        for (int a = 0; a < element->getNumExternalNodes(); ++a)
            if (nodes[a] != nullptr && fluid < nodes[a]->getNumberDOF())
                act(*nodes[a], fluid);
    }
}

void UniformExcitation::applyLoad(double time)
{
    applied = false;
    if (loadConstant != 0)
        return;
    Domain* domain = getDomain();
    if (domain == nullptr)
        return;
    applied = !motions.empty();
    // The ground moves every node along its direction; a node of
    // polynomial-chaos terms by the mean term of it (the deterministic
    // motion's other terms are 0).
    NodeIter& nodes = domain->getNodes();
    while (Node* node = nodes()) {
        node->setNumColR(1);
        if (dof >= 0 && dof < node->physicalDofs())
            node->setR(node->meanTermDof(dof), 0, 1.0);
    }
    forEachFluidDof(*domain, [](Node& node, int fluid) { node.setR(fluid, 0, 1.0); });
    EarthquakePattern::applyLoad(time);
}

void UniformExcitation::addGroundInertiaLoad(double factor, const std::vector<Node*>& nodes,
                                             const std::vector<Element*>& elements)
{
    if (!applied || motions.empty())
        return;
    // The direction of this excitation at every node the loads reach (an
    // element's inertia load reads its nodes'), as applyLoad sets it.
    const auto direct = [this](Node& node) {
        node.setNumColR(1);
        if (dof >= 0 && dof < node.physicalDofs())
            node.setR(node.meanTermDof(dof), 0, 1.0);
    };
    for (Node* node : nodes)
        direct(*node);
    for (Element* element : elements) {
        Node** at = element->getNodePtrs();
        for (int a = 0; a < element->getNumExternalNodes(); ++a)
            if (at[a] != nullptr)
                direct(*at[a]);
    }
    if (dof >= 0 && dof <= 2)
        for (Element* element : elements) {
            const int fluid = element->fluidDisplacementDof(dof);
            if (fluid < 0)
                continue;
            Node** at = element->getNodePtrs();
            for (int a = 0; a < element->getNumExternalNodes(); ++a)
                if (at[a] != nullptr && fluid < at[a]->getNumberDOF())
                    at[a]->setR(fluid, 0, 1.0);
        }
    for (Node* node : nodes)
        node->addInertiaLoadToUnbalance(groundAccel, factor);
    Vector scaled(groundAccel);
    scaled *= factor;
    for (Element* element : elements)
        element->addInertiaLoadToUnbalance(scaled);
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
void UniformExcitation::record(RecordIO& r)
{
    const bool sending = r.sending();
    if (sending && motion != nullptr && motion->getDbTag() == 0)
        motion->setDbTag(r.channel().getDbTag());
    int tag = getTag(), direction = dof, motionClass = motion != nullptr ? motion->getClassTag() : -1,
        motionDbTag = motion != nullptr ? motion->getDbTag() : 0, constant = loadConstant;
    double velocity = initialVelocity;
    r.failingWith(sending ? "UniformExcitation::sendSelf() - channel failed to send data\n"
                          : "UniformExcitation::receiveSelf() - channel failed to recv data\n")
        .doubles(Wrap::no, tag, direction, velocity, motionClass, motionDbTag, constant);
    std::unique_ptr<GroundMotion> read;
    if (motionClass != -1) {
        if (sending)
            r.failingWith("UniformExcitation::sendSelf() - ground motion to send self\n").object(*motion);
        else
            r.failingWith("UniformExcitation::receiveSelf() - motion could not receive itself \n")
                .part(read, motionClass, motionDbTag,
                      [](FEM_ObjectBroker& broker, int classTag) { return broker.getNewGroundMotion(classTag); },
                      "UniformExcitation::receiveSelf() - could not create a grond motion\n");
    }
    if (sending || !r.ok())
        return;
    setTag(tag);
    dof = direction;
    initialVelocity = velocity;
    loadConstant = constant;
    // The nodes' records carry the velocities the excitation gave them.
    restored = true;
    if (!read)
        return;
    motion = read.release();
    if (motions.empty())
        addMotion(*motion);
    else
        motions.front().reset(motion);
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

bool MultiSupportPattern::tagFree(const ID& tags, int tag)
{
    if (tags.getLocation(tag) < 0)
        return true;
    std::cerr << "MultiSupportPattern::addMotion - could not add new, motion with same tag exists\n";
    return false;
}

int MultiSupportPattern::addMotion(GroundMotion& motion, int tag)
{
    if (!tagFree(motionTags, tag))
        return -1;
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

// A held motion keeps its DOF where it left it, standing still: the
// velocity and the acceleration it gave last do not go on acting on the
// masses next to it.
void MultiSupportPattern::stopHeldMotions()
{
    if (loadConstant == 0)
        return;
    SP_ConstraintIter& sps = getSPs();
    while (SP_Constraint* sp = sps())
        if (sp->getClassTag() == ImposedMotionSP::classTag)
            static_cast<ImposedMotionSP*>(sp)->standStill();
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
void MultiSupportPattern::record(RecordIO& r)
{
    const bool sending = r.sending();
    int numMotions = static_cast<int>(motions.size()), unused = 0, constant = loadConstant, tag = getTag(),
        spCount = numSPs();
    const char* head = sending ? "MultiSupportPattern::sendSelf - channel failed to send the initial ID\n"
                               : "MultiSupportPattern::receiveSelf - channel failed to recv the initial ID\n";
    r.failingWith(head).ints(numMotions, unused, constant, tag, spCount);
    if (!sending && r.ok() && (numMotions < 0 || spCount < 0))
        r.refuse(head);
    if (!r.ok())
        return;

    std::vector<std::unique_ptr<GroundMotion>> read;
    ID readTags;
    if (numMotions > 0) {
        ID motionData(3 * numMotions);
        for (int i = 0; i < numMotions && sending; ++i) {
            GroundMotion& m = *motions[i];
            if (m.getDbTag() == 0 && getDbTag() != 0 && r.channel().getDbTag() != 0)
                m.setDbTag(r.channel().getDbTag());
            motionData(3 * i) = m.getClassTag();
            motionData(3 * i + 1) = m.getDbTag();
            motionData(3 * i + 2) = motionTags(i);
        }
        const char* table = sending ? "MultiSupportPattern::sendSelf - channel failed to send the NodalLoads ID\n"
                                    : "MultiSupportPattern::receiveSelf - channel failed to recv the motions ID\n";
        r.failingWith(table).id(motionData);
        if (!sending && r.ok() && motionData.size() != 3 * numMotions)
            r.refuse(table);
        r.failingWith(sending ? "MultiSupportPattern::sendSelf - ground motion  failed in sendSelf\n"
                              : "MultiSupportPattern::receiveSelf - ground motion failed in receiveSelf\n");
        for (int i = 0; i < numMotions && r.ok(); ++i) {
            if (sending) {
                r.object(*motions[i]);
                continue;
            }
            std::unique_ptr<GroundMotion> m;
            r.part(m, motionData(3 * i), motionData(3 * i + 1),
                   [](FEM_ObjectBroker& broker, int classTag) { return broker.getNewGroundMotion(classTag); },
                   "MultiSupportPattern::receiveSelf - could not create a ground motion\n");
            if (!r.ok())
                break;
            if (!tagFree(readTags, motionData(3 * i + 2))) {
                r.refuse("");
                break;
            }
            readTags[i] = motionData(3 * i + 2);
            read.push_back(std::move(m));
        }
    }
    if (!r.ok())
        return;
    recordMembers(r, 0, 0, spCount, [&] {
        loadConstant = constant;
        setTag(tag);
        motions = std::move(read);
        motionTags = readTags;
    });
}
