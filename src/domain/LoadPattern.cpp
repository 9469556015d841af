#include "domain/LoadPattern.h"

#include <iostream>

#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "domain/ElementSelfWeight.h"
#include "domain/ElementalLoad.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/NodalLoad.h"
#include "domain/SP_Constraint.h"
#include "domain/TimeSeries.h"
#include "numerics/ArrayOfTaggedObjects.h"
#include "numerics/ID.h"
#include "numerics/Vector.h"

VESK_REGISTER(LoadPattern, LoadPattern, 10000);

namespace {
constexpr int initialStorageLength = 32;
}

LoadPattern::LoadPattern() : LoadPattern(0, LoadPattern::classTag) {}

LoadPattern::LoadPattern(int tag) : LoadPattern(tag, LoadPattern::classTag) {}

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
    timeSeries.reset(series);
}

// Stores a member under its tag and links it to the pattern and its Domain.
template <class Member>
bool LoadPattern::addMember(ArrayOfTaggedObjects& storage, Member* member, const char* operation)
{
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
    if (load->getClassTag() == ElementSelfWeight::classTag)
        selfWeightLoads[load->getTag()] = load;
    return true;
}

bool LoadPattern::addSP_Constraint(SP_Constraint* sp)
{
    return addMember(*spConstraints, sp, "addSP_Constraint");
}

NodalLoadIter& LoadPattern::getNodalLoads()
{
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
    selfWeightLoads.clear();
    lastChannelTag = 0;
}

NodalLoad* LoadPattern::removeNodalLoad(int tag)
{
    auto* load = static_cast<NodalLoad*>(nodalLoads->removeComponent(tag));
    if (load != nullptr)
        load->setDomain(nullptr);
    return load;
}

ElementalLoad* LoadPattern::removeElementalLoad(int tag)
{
    auto* load = static_cast<ElementalLoad*>(elementalLoads->removeComponent(tag));
    if (load != nullptr) {
        auto registered = selfWeightLoads.find(tag);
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
    if (timeSeries && loadConstant == 0)
        loadFactor = timeSeries->getFactor(pseudoTime);

    NodalLoadIter& loads = getNodalLoads();
    while (NodalLoad* load = loads())
        load->applyLoad(loadFactor);
    ElementalLoadIter& eleLoads = getElementalLoads();
    while (ElementalLoad* load = eleLoads())
        load->applyLoad(loadFactor);
    SP_ConstraintIter& sps = getSPs();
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

LoadPattern::ConstantState LoadPattern::captureConstantState()
{
    ConstantState state;
    state.loadConstant = loadConstant;
    return state;
}

void LoadPattern::restoreConstantState(const ConstantState& state)
{
    loadConstant = state.loadConstant;
}

double LoadPattern::getLoadFactor()
{
    return timeSeries ? loadFactor : 0.0;
}

LoadPattern* LoadPattern::getCopy()
{
    auto* copy = new LoadPattern(getTag());
    copy->loadConstant = loadConstant;
    copy->loadFactor = loadFactor;
    if (timeSeries)
        copy->timeSeries.reset(timeSeries->getCopy());
    return copy;
}

int LoadPattern::addMotion(GroundMotion&, int)
{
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

// ---- restart record ----------------------------------------------------------
//
// An ID of 11 (0, the three member counts, 0, 0, 0, the constant flag, the
// series' class tag or -1, 0, the tag); the frozen factor when constant; the
// series' record; then the members' part (sendMembers).

int LoadPattern::numNodalLoads() const { return nodalLoads->getNumComponents(); }
int LoadPattern::numElementalLoads() const { return elementalLoads->getNumComponents(); }
int LoadPattern::numSPs() const { return spConstraints->getNumComponents(); }

namespace {

// Sends (or, with a broker, receives) the record of every member of one
// storage in tag order; the first failure prints before, the member's tag
// (when after is given) and after, and gives the code.
struct MemberFailure {
    const char* before;
    const char* after;  // null: the message names no tag
    int code;
};

template <class Member>
int eachRecord(ComponentIter<Member>& members, int commitTag, Channel& channel, FEM_ObjectBroker* broker,
               const MemberFailure& failure)
{
    while (Member* member = members()) {
        const int result = broker != nullptr ? member->receiveSelf(commitTag, channel, *broker)
                                             : member->sendSelf(commitTag, channel);
        if (result >= 0)
            continue;
        std::cerr << failure.before;
        if (failure.after != nullptr)
            std::cerr << member->getTag() << failure.after;
        return failure.code;
    }
    return 0;
}

template <class Member>
ID tableOf(ComponentIter<Member>& members, int count)
{
    ID table(2 * count);
    int i = 0;
    while (Member* member = members()) {
        if (i + 1 >= table.size())
            break;
        table(i++) = member->getClassTag();
        table(i++) = 0;
    }
    return table;
}

}  // namespace

int LoadPattern::sendSelf(int commitTag, Channel& channel)
{
    ID data(11);
    data.Zero();
    data(1) = numNodalLoads();
    data(2) = numElementalLoads();
    data(3) = numSPs();
    data(7) = loadConstant;
    data(8) = timeSeries ? timeSeries->getClassTag() : -1;
    data(10) = getTag();
    if (channel.sendID(getDbTag(), commitTag, data) < 0) {
        std::cerr << "LoadPattern::sendSelf - channel failed to send the initial ID\n";
        return -1;
    }
    if (loadConstant == 1) {
        Vector factor(1);
        factor(0) = loadFactor;
        if (channel.sendVector(getDbTag(), commitTag, factor) < 0) {
            std::cerr << "LoadPattern::sendSelf - channel failed to send the Vector\n";
            return -2;
        }
    }
    if (timeSeries && timeSeries->sendSelf(commitTag, channel) < 0) {
        std::cerr << "LoadPattern::sendSelf - the TimeSeries failed to send\n";
        return -3;
    }
    return sendMembers(commitTag, channel);
}

int LoadPattern::sendMembers(int commitTag, Channel& channel)
{
    if (lastChannelTag != channel.getTag()) {
        lastChannelTag = channel.getTag();
        const int counts[3] = {numNodalLoads(), numElementalLoads(), numSPs()};
        const ID tables[3] = {tableOf(getNodalLoads(), counts[0]), tableOf(getElementalLoads(), counts[1]),
                              tableOf(getSPs(), counts[2])};
        const char* failures[3] = {"LoadPattern::sendSelf - channel failed to send the NodalLoads ID\n",
                                   "LoadPattern::sendSelf - channel failed to send the ElementalLoads ID\n",
                                   "LoadPAttern::sendSelf - channel failed sending SP_Constraint ID\n"};
        for (int k = 0; k < 3; ++k) {
            if (counts[k] == 0)
                continue;
            if (channel.sendID(getDbTag(), commitTag, tables[k]) < 0) {
                std::cerr << failures[k];
                return -4 - k;
            }
        }
    }
    int result = eachRecord(getNodalLoads(), commitTag, channel, nullptr,
                            {"LoadPattern::sendSelf - node with tag ", " failed in sendSelf\n", -7});
    if (result == 0)
        result = eachRecord(getElementalLoads(), commitTag, channel, nullptr,
                            {"LoadPattern::sendSelf - element with tag ", " failed in sendSelf\n", -8});
    if (result == 0)
        result = eachRecord(getSPs(), commitTag, channel, nullptr,
                            {"LoadPattern::sendSelf - SP_Constraint failed sendSelf\n", nullptr, -9});
    return result;
}

int LoadPattern::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker& broker)
{
    ID data;
    if (channel.receiveID(getDbTag(), commitTag, data) < 0 || data.size() != 11) {
        std::cerr << "LoadPattern::receiveSelf - channel failed to recv the initial ID\n";
        return -1;
    }
    loadConstant = data(7);
    setTag(data(10));
    if (data(7) == 1) {
        Vector factor(1);
        if (channel.receiveVector(getDbTag(), commitTag, factor) < 0) {
            std::cerr << "LoadPattern::receiveSelf - channel failed to recv the Vector\n";
            return -2;
        }
        loadFactor = factor(0);
    }
    if (data(8) != -1) {
        if (!timeSeries || timeSeries->getClassTag() != data(8)) {
            timeSeries.reset(broker.getNewTimeSeries(data(8)));
            if (!timeSeries) {
                std::cerr << "LoadPattern::receiveSelf - failed to create TimeSeries\n";
                return -3;
            }
        }
        timeSeries->setDbTag(data(9));
        if (timeSeries->receiveSelf(commitTag, channel, broker) < 0) {
            std::cerr << "LoadPattern::receiveSelf - the TimeSeries failed to recv\n";
            return -3;
        }
    }
    return receiveMembers(data(1), data(2), data(3), commitTag, channel, broker);
}

namespace {

// One kind of member as it is read back from its table.
template <class Member>
struct MemberKind {
    Member* (FEM_ObjectBroker::*make)(int);
    bool (LoadPattern::*add)(Member*);
    const char* createFailure;
    const char* recordFailure;
    const char* recordFailureEnd;
    const char* addFailure;
    const char* addFailureEnd;
};

template <class Member>
int receiveNewMembers(LoadPattern& pattern, const ID& table, const MemberKind<Member>& kind, int commitTag,
                      Channel& channel, FEM_ObjectBroker& broker)
{
    for (int i = 0; i + 1 < table.size(); i += 2) {
        std::unique_ptr<Member> member((broker.*kind.make)(table(i)));
        if (!member) {
            std::cerr << kind.createFailure << table(i) << "\n";
            return -2;
        }
        member->setDbTag(table(i + 1));
        if (member->receiveSelf(commitTag, channel, broker) < 0) {
            std::cerr << kind.recordFailure << table(i + 1) << kind.recordFailureEnd;
            return -2;
        }
        if (!(pattern.*kind.add)(member.get())) {
            std::cerr << kind.addFailure << member->getTag() << kind.addFailureEnd;
            return -3;
        }
        member.release();
    }
    return 0;
}

}  // namespace

int LoadPattern::receiveMembers(int nodalCount, int elementalCount, int spCount, int commitTag, Channel& channel,
                                FEM_ObjectBroker& broker)
{
    if (nodalCount < 0 || elementalCount < 0 || spCount < 0) {
        std::cerr << "LoadPattern::receiveSelf - the record announces a negative number of members\n";
        return -2;
    }
    if (lastChannelTag == channel.getTag()) {
        if (nodalCount != numNodalLoads() || elementalCount != numElementalLoads() || spCount != numSPs()) {
            std::cerr << "LoadPattern::receiveSelf - the record does not hold the members of pattern " << getTag()
                      << "\n";
            return -2;
        }
        int result = eachRecord(getNodalLoads(), commitTag, channel, &broker,
                                {"LoadPattern::receiveSelf - node with tag ", " failed in receiveSelf\n", -7});
        if (result == 0)
            result = eachRecord(getElementalLoads(), commitTag, channel, &broker,
                                {"LoadPattern::receiveSelf - element with tag ", " failed in receiveSelf\n", -8});
        if (result == 0)
            result = eachRecord(getSPs(), commitTag, channel, &broker,
                                {"LoadPattern::receiveSelf - SP_Constraint tagged ", "  failed receiveSelf\n", -9});
        return result;
    }

    clearAll();
    lastChannelTag = channel.getTag();
    // The writer sends every table before the first member's record, so all
    // tables are read first.
    const int counts[3] = {nodalCount, elementalCount, spCount};
    const char* tableFailures[3] = {"LoadPAttern::receiveSelf - channel failed to recv the NodalLoad ID\n",
                                    "LoadPattern::receiveSelf - channel failed to recv the EleLoad ID\n",
                                    "LoadPattern::receiveSelf - channel failed to recv the SP_Constraints ID\n"};
    ID tables[3];
    for (int k = 0; k < 3; ++k) {
        if (counts[k] == 0)
            continue;
        if (channel.receiveID(getDbTag(), commitTag, tables[k]) < 0 || tables[k].size() != 2 * counts[k]) {
            std::cerr << tableFailures[k];
            return -2;
        }
    }
    const MemberKind<NodalLoad> nodal{&FEM_ObjectBroker::getNewNodalLoad, &LoadPattern::addNodalLoad,
                                      "LoadPattern::recv - cannot create NodalLoad with classTag ",
                                      "LoadPattern::receiveSelf - NodalLoad with dbTag ", " failed in receiveSelf\n",
                                      "LoadPattern::receiveSelf - failed adding NodalLoad tagged ", " into LP!\n"};
    const MemberKind<ElementalLoad> elemental{
        &FEM_ObjectBroker::getNewElementalLoad, &LoadPattern::addElementalLoad,
        "LoadPattern::recv - cannot create ElementalLoad with classTag ",
        "LoadPattern::receiveSelf - Ele with dbTag ", " failed in receiveSelf\n",
        "LoadPattern::receiveSelf - could not add Ele with tag ", " into LP!\n"};
    const MemberKind<SP_Constraint> constraint{
        &FEM_ObjectBroker::getNewSP, &LoadPattern::addSP_Constraint,
        "LoadPattern::recv - cannot create SP_Constraint with classTag ",
        "LoadPattern::receiveSelf - SP_Constraint  failed in receiveSelf", "\n",
        "LoadPattern::receiveSelf - could not add SP_Constraint with tag ", " into LP!\n"};
    int result = receiveNewMembers(*this, tables[0], nodal, commitTag, channel, broker);
    if (result == 0)
        result = receiveNewMembers(*this, tables[1], elemental, commitTag, channel, broker);
    if (result == 0)
        result = receiveNewMembers(*this, tables[2], constraint, commitTag, channel, broker);
    return result;
}
