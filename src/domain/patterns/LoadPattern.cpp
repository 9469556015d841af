/*
 * Keeps the nodal loads, elemental loads and single-point constraints that act together under one
 * time series. Applying the pattern turns the pseudo time into a load factor and hands that factor
 * to each member in turn. The pattern owns its members and deletes them when it is cleared or
 * destroyed, while the remove methods give a member back to the caller. Members get their Domain
 * when they are added or, if the pattern has none yet, when setDomain() is called.
 */
#include "domain/patterns/LoadPattern.h"

#include <iostream>

#include "domain/ElementSelfWeight.h"
#include "domain/ElementalLoad.h"
#include "domain/NodalLoad.h"
#include "domain/RestartPending.h"
#include "domain/SP_Constraint.h"
#include "domain/patterns/TimeSeries.h"
#include "numerics/ArrayOfTaggedObjects.h"

namespace {
constexpr int initialStorageLength = 32;
}

LoadPattern::LoadPattern() : LoadPattern(0, classTagLoadPattern) {}

LoadPattern::LoadPattern(int tag) : LoadPattern(tag, classTagLoadPattern) {}

// Each iterator is tied to one storage and lives as long as the pattern; the get methods rewind it
// instead of making a new one.
LoadPattern::LoadPattern(int tag, int classTag)
    : DomainComponent(tag, classTag),
      spConstraints(std::make_unique<ArrayOfTaggedObjects>(initialStorageLength)),
      nodalLoads(std::make_unique<ArrayOfTaggedObjects>(initialStorageLength)),
      elementalLoads(std::make_unique<ArrayOfTaggedObjects>(initialStorageLength)),
      nodalLoadIter(std::make_unique<SingleDomNodalLoadIter>(*nodalLoads)),
      elementalLoadIter(std::make_unique<SingleDomElementalLoadIter>(*elementalLoads)),
      spIter(std::make_unique<SingleDomSP_Iter>(*spConstraints))
{
}

// The members still held are destroyed with the pattern, so a pattern that
// was not emptied first leaks nothing; clearAll leaves nothing to destroy twice.
LoadPattern::~LoadPattern()
{
    elementalLoads->clearAll(true);
    nodalLoads->clearAll(true);
    spConstraints->clearAll(true);
}

void LoadPattern::setTimeSeries(TimeSeries* series)
{
    // Takes ownership and deletes the previous series. The load factor changes only at the next
    // applyLoad().
    timeSeries.reset(series);
}

// Stores a member under its tag and links it to the pattern and its Domain.
template <class Member>
bool LoadPattern::addMember(ArrayOfTaggedObjects& storage, Member* member, const char* operation)
{
    // A refused member is not linked to anything and stays the caller's to delete; an accepted one
    // belongs to the pattern.
    if (!storage.addComponent(member)) {
        std::cerr << "WARNING: LoadPattern::" << operation << "() - load could not be added\n";
        return false;
    }
    if (Domain* domain = getDomain())
        member->setDomain(domain);
    member->setLoadPatternTag(getTag());
    return true;
}

bool LoadPattern::addNodalLoad(NodalLoad* load)
{
    return addMember(*nodalLoads, load, "addNodalLoad");
}

bool LoadPattern::addElementalLoad(ElementalLoad* load)
{
    if (!addMember(*elementalLoads, load, "addElementalLoad"))
        return false;
    // Self weights are also entered in a map for direct look-up, under the load's own tag. The map
    // does not own them, so each path that takes a load out of the storage must clear its entry as
    // well.
    if (load->getClassTag() == ElementSelfWeight::classTagElementSelfWeight)
        selfWeightLoads[load->getTag()] = load;
    return true;
}

bool LoadPattern::addSP_Constraint(SP_Constraint* sp)
{
    return addMember(*spConstraints, sp, "addSP_Constraint");
}

NodalLoadIter& LoadPattern::getNodalLoads()
{
    // There is one iterator for all callers: asking for the loads again inside a loop over them
    // restarts the outer loop too. The same holds for elemental loads and constraints.
    nodalLoadIter->reset();
    return *nodalLoadIter;
}

ElementalLoadIter& LoadPattern::getElementalLoads()
{
    elementalLoadIter->reset();
    return *elementalLoadIter;
}

SP_ConstraintIter& LoadPattern::getSPs()
{
    spIter->reset();
    return *spIter;
}

ElementalLoad* LoadPattern::getSelfWeightForElementTag(int tag)
{
    auto found = selfWeightLoads.find(tag);
    return found == selfWeightLoads.end() ? nullptr : found->second;
}

void LoadPattern::clearAll()
{
    elementalLoads->clearAll(true);
    nodalLoads->clearAll(true);
    spConstraints->clearAll(true);
    // The loads were just deleted, so the map's pointers must go too. The time series, the load
    // factor and the constant flag are kept.
    selfWeightLoads.clear();
    lastChannelTag = 0;
}

NodalLoad* LoadPattern::removeNodalLoad(int tag)
{
    auto* load = static_cast<NodalLoad*>(nodalLoads->removeComponent(tag));
    // Cuts the link to the Domain before the load goes to the caller, who now owns it. An unknown
    // tag gives null.
    if (load != nullptr)
        load->setDomain(nullptr);
    return load;
}

ElementalLoad* LoadPattern::removeElementalLoad(int tag)
{
    auto* load = static_cast<ElementalLoad*>(elementalLoads->removeComponent(tag));
    if (load != nullptr) {
        auto registered = selfWeightLoads.find(tag);
        // The entry is erased only if it points to this very load, so an entry for another object
        // under the same tag survives.
        if (registered != selfWeightLoads.end() && registered->second == load)
            selfWeightLoads.erase(registered);
        load->setDomain(nullptr);
    }
    return load;
}

SP_Constraint* LoadPattern::removeSP_Constraint(int tag)
{
    auto* sp = static_cast<SP_Constraint*>(spConstraints->removeComponent(tag));
    if (sp != nullptr)
        sp->setDomain(nullptr);
    return sp;
}

void LoadPattern::setDomain(Domain* domain)
{
    // Reaches members added while the pattern had no Domain; addMember() covers those added later.
    NodalLoadIter& loads = getNodalLoads();
    while (NodalLoad* load = loads())
        load->setDomain(domain);
    ElementalLoadIter& eleLoads = getElementalLoads();
    while (ElementalLoad* load = eleLoads())
        load->setDomain(domain);
    SP_ConstraintIter& sps = getSPs();
    while (SP_Constraint* sp = sps())
        sp->setDomain(domain);
    DomainComponent::setDomain(domain);
}

void LoadPattern::applyLoad(double pseudoTime)
{
    // Once the load is constant the last factor stays in force: if the series gave 0.5 at time 2
    // and setLoadConstant() follows, applyLoad(3) still applies 0.5. Without a series the stored
    // factor is used as it is.
    if (timeSeries && loadConstant == 0)
        loadFactor = timeSeries->getFactor(pseudoTime);

    NodalLoadIter& loads = getNodalLoads();
    while (NodalLoad* load = loads())
        load->applyLoad(loadFactor);
    ElementalLoadIter& eleLoads = getElementalLoads();
    while (ElementalLoad* load = eleLoads())
        load->applyLoad(loadFactor);
    SP_ConstraintIter& sps = getSPs();
    // Constraints receive the load factor, not the pseudo time. ImposedMotionSP reads this
    // argument as a time, so the difference matters to it.
    while (SP_Constraint* sp = sps())
        sp->applyConstraint(loadFactor);
}

void LoadPattern::setLoadConstant()
{
    loadConstant = 1;
}

void LoadPattern::unsetLoadConstant()
{
    loadConstant = 0;
}

double LoadPattern::getLoadFactor()
{
    // The factor of the last applyLoad(), not one computed now; without a series it reads 0
    // whatever is stored.
    return timeSeries ? loadFactor : 0.0;
}

LoadPattern* LoadPattern::getCopy()
{
    // The copy has the same tag, factor, constant flag and its own series, but no loads,
    // constraints or Domain; the caller must add these and owns the copy.
    auto* copy = new LoadPattern(getTag());
    copy->loadConstant = loadConstant;
    copy->loadFactor = loadFactor;
    if (timeSeries)
        copy->timeSeries.reset(timeSeries->getCopy());
    return copy;
}

int LoadPattern::addMotion(GroundMotion&, int)
{
    // This class holds no ground motions: adding one is refused with -1, and getMotion() answers
    // null, which ImposedMotionSP::resolve() reports as a failure.
    std::cerr << "LoadPattern::addMotion subclass responsibility!\n";
    return -1;
}

GroundMotion* LoadPattern::getMotion(int)
{
    std::cerr << "LoadPattern::getMotion subclass responsibility!\n";
    return nullptr;
}

void LoadPattern::Print(std::ostream& s, int flag)
{
    s << "Load Pattern: " << getTag() << "\n";
    if (timeSeries)
        timeSeries->Print(s, flag);
    s << "  Nodal Loads: \n";
    nodalLoads->Print(s, flag);
    s << "\n  Elemental Loads: \n";
    elementalLoads->Print(s, flag);
    s << "\n  Single Point Constraints: \n";
    spConstraints->Print(s, flag);
}

int LoadPattern::sendSelf(int, Channel&)
{
    return restartRecordPending("LoadPattern");
}

int LoadPattern::receiveSelf(int, Channel&, FEM_ObjectBroker&)
{
    return restartRecordPending("LoadPattern");
}
