/*
 * Keeps nodal loads, elemental loads and single-point constraints in three tagged storages, works
 * out their common factor from the time series and hands it to them. Members enter through
 * addMember, which links them to the Domain and the pattern's tag, and leave through the remove
 * methods or clearAll. applyLoad updates the factor unless the pattern is frozen, then walks the
 * three kinds. record writes or reads the pattern's own values and passes the members on to
 * recordMembers, which uses lastChannelTag to decide whether class tables are needed. Walks share
 * one iterator per kind, so two walks of the same kind must not be nested.
 */
#include "domain/LoadPattern.h"

#include <functional>
#include <iostream>
#include <set>
#include <string>

#include "domain/Channel.h"
#include "domain/Domain.h"
#include "domain/ClassRegistry.h"
#include "domain/ElementSelfWeight.h"
#include "domain/ElementalLoad.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/NodalLoad.h"
#include "domain/SP_Constraint.h"
#include "domain/TimeSeries.h"
#include "numerics/ArrayOfTaggedObjects.h"
#include "numerics/ID.h"
#include "numerics/LeftToExit.h"
#include "numerics/Vector.h"

VESK_REGISTER(LoadPattern, LoadPattern, 10000);

namespace {
constexpr int initialStorageLength = 32;
}

// Tag 0 stands until a record is read, which sets the pattern's tag from its header.
LoadPattern::LoadPattern() : LoadPattern(0, LoadPattern::classTag) {}

LoadPattern::LoadPattern(int tag) : LoadPattern(tag, LoadPattern::classTag) {}

// The iterators are bound to the storages here, so the class must declare the storages before
// them: members are built in the order of declaration, not in the order of this list.
LoadPattern::LoadPattern(int tag, int classTag)
    : Recorded(tag, classTag),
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
    // The former series is destroyed here, so a pointer got earlier from getTimeSeries must not be
    // used afterwards.
    timeSeries.reset(series);
    // Forgets the factor kept for the start of the stage, which came from the former series. The
    // next applyLoad that needs it then asks the new series.
    startOfStage = 0.0;
}

// Stores a member under its tag and links it to the pattern and its Domain.
template <class Member>
bool LoadPattern::addMember(ArrayOfTaggedObjects& storage, Member* member, const char* operation)
{
    // Storing comes first, so that a refused member is left untouched and still belongs to the
    // caller.
    if (!storage.addComponent(member)) {
        std::cerr << "WARNING: LoadPattern::" << operation << "() - load could not be added\n";
        return false;
    }
    // A pattern that is not yet in a Domain passes none on; its members get it later through
    // setDomain.
    if (Domain* domain = getDomain())
        member->setDomain(domain);
    // The member takes the tag the pattern has now, so a pattern that is to change its tag must do
    // so before members are added, as recordMembers does.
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
    // Self-weight loads are also listed under their own load tag for getSelfWeightForElementTag.
    // The list only points at them; the storage stays the owner, so each way out of the storage
    // must drop the entry too.
    if (load->getClassTag() == ElementSelfWeight::classTag)
        selfWeightLoads[load->getTag()] = load;
    return true;
}

bool LoadPattern::addSP_Constraint(SP_Constraint* sp)
{
    return addMember(*spConstraints, sp, "addSP_Constraint");
}

// Rewinds the one iterator of this kind before returning it. A second call during a walk starts
// that walk again from the first load, so finish one before beginning another; setDomain,
// applyLoad and the record routines use it as well.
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

// Finds the self-weight load whose own tag equals the number given, or null when there is none.
// The pattern still owns the load returned.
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
    // These pointers would dangle once the elemental loads are gone.
    selfWeightLoads.clear();
    // Forgets the channel, since the members its tables described are gone. The next record
    // through a channel with another tag than 0 sends or reads the tables again.
    lastChannelTag = 0;
}

void LoadPattern::clearAllAtExit()
{
    // The members must be taken out before clearAll runs, because clearAll destroys whatever the
    // storages still hold. It is still called for the self-weight list and the channel tag.
    for (ArrayOfTaggedObjects* members : {elementalLoads.get(), nodalLoads.get(), spConstraints.get()})
        left_to_exit::take(*members);
    clearAll();
}

NodalLoad* LoadPattern::removeNodalLoad(int tag)
{
    // The cast holds because only addNodalLoad puts anything into this storage. Null comes back
    // when no load has the tag.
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
        // Drops the entry before the load goes to the caller, who may destroy it; a later lookup
        // would otherwise return a dead pointer. The entry is erased only if it points at this
        // very load.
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

// Passes the Domain to every member before taking it itself; a null Domain detaches them all.
// Members added later get it from addMember.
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
    // A frozen pattern, or one without a series, skips this block and applies the factor it
    // already has. Freezing therefore holds the value of the last applyLoad made before it.
    if (timeSeries && loadConstant == 0) {
        loadFactor = timeSeries->getFactor(pseudoTime);
        // A load that goes on from a held copy of itself, in a stage that
        // began later than 0: the change since its start.
        const double start = getDomain() != nullptr ? getDomain()->getStageStartTime() : 0.0;
        // A start of 0 needs no subtraction, and startOfStage uses 0 to say that no factor was
        // taken yet, so the two never clash.
        if (start != 0.0 && growsFromStageStart()) {
            // The series is asked for its factor at the start once per stage and the answer is
            // kept, until the start changes or setTimeSeries clears it.
            if (start != startOfStage) {
                startOfStage = start;
                factorAtStartOfStage = timeSeries->getFactor(start);
            }
            // With a series that returns the time itself and a stage that began at 10, the time 12
            // gives 12 - 10 = 2, and the time 10 gives 0: the held copy carries the first 10.
            loadFactor -= factorAtStartOfStage;
        }
    }

    // The members are applied at every call, also when the pattern is frozen; only the factor
    // stands still then.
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

// Leaves loadFactor alone, so the pattern stays at the factor of its last applyLoad.
void LoadPattern::setLoadConstant()
{
    loadConstant = 1;
}

// The factor changes only at the next applyLoad, which asks the series again.
void LoadPattern::unsetLoadConstant()
{
    loadConstant = 0;
}

// The flag is all that setLoadConstant changes here, so the other fields keep their defaults. The
// factor needs no saving, because a frozen pattern does not recompute it.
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
    // Without a series the answer is 0, whatever loadFactor holds.
    return timeSeries ? loadFactor : 0.0;
}

LoadPattern* LoadPattern::getCopy()
{
    auto* copy = new LoadPattern(getTag());
    copy->loadConstant = loadConstant;
    copy->loadFactor = loadFactor;
    // The series is copied and not shared, since each pattern destroys its own.
    if (timeSeries)
        copy->timeSeries.reset(timeSeries->getCopy());
    return copy;
}

// A plain pattern holds no ground motions: it reports the call, takes nothing and returns -1. A
// class with motions must override this and getMotion, which returns null here.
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
// series' record; then the members' part (recordMembers).

int LoadPattern::numNodalLoads() const { return nodalLoads->getNumComponents(); }
int LoadPattern::numElementalLoads() const { return elementalLoads->getNumComponents(); }
int LoadPattern::numSPs() const { return spConstraints->getNumComponents(); }

// Fills the header from the pattern in both directions; on reading, the values from the channel
// replace it. Everything read goes into locals first. A frozen pattern with tag 5, three nodal
// loads, one elemental load and no series writes 0, 3, 1, 0, 0, 0, 0, 1, -1, 0, 5.
void LoadPattern::record(RecordIO& r)
{
    const bool sending = r.sending();
    int header[11] = {};
    header[1] = numNodalLoads();
    header[2] = numElementalLoads();
    header[3] = numSPs();
    header[7] = loadConstant;
    header[8] = timeSeries ? timeSeries->getClassTag() : -1;
    header[10] = getTag();
    r.failingWith(sending ? "LoadPattern::sendSelf - channel failed to send the initial ID\n"
                          : "LoadPattern::receiveSelf - channel failed to recv the initial ID\n")
        .ints(header);
    double factor = loadFactor;
    if (header[7] == 1)
        r.failingWith(sending ? "LoadPattern::sendSelf - channel failed to send the Vector\n"
                              : "LoadPattern::receiveSelf - channel failed to recv the Vector\n")
            .doubles(Wrap::no, factor);
    // Holds a series being read apart from the pattern's own, which survives if a later part of
    // the record is refused.
    std::unique_ptr<TimeSeries> series;
    if (header[8] != -1) {
        r.failingWith(sending ? "LoadPattern::sendSelf - the TimeSeries failed to send\n"
                              : "LoadPattern::receiveSelf - the TimeSeries failed to recv\n");
        if (sending)
            r.object(*timeSeries);
        else
            r.part(series, header[8], header[9],
                   [](FEM_ObjectBroker& broker, int classTag) { return broker.getNewTimeSeries(classTag); },
                   "LoadPattern::receiveSelf - failed to create TimeSeries\n");
    }
    // Stops before the members' part, so a failure up to here has changed nothing in the pattern.
    if (!r.ok())
        return;
    // The pattern's own values wait in this function, which recordMembers calls only on reading
    // and only after every member's record was read without failure.
    recordMembers(r, header[1], header[2], header[3], [&] {
        loadConstant = header[7];
        setTag(header[10]);
        // Only a frozen pattern has its factor in the record; any other with a series works it out
        // at its next applyLoad.
        if (header[7] == 1)
            loadFactor = factor;
        if (series)
            timeSeries = std::move(series);
    });
}

namespace {

// One kind of member in the members' part of a record: its table, its
// records and, read from a new channel, the members the broker makes.
template <class Member>
struct MemberKind {
    const char* kind;  // "NodalLoad"
    Member* (FEM_ObjectBroker::*make)(int);
    // Points to a virtual method, so a derived pattern that overrides the add method has its own
    // version called.
    bool (LoadPattern::*add)(Member*);
    const char* tableSendFailure;
    const char* tableReceiveFailure;
    // The messages of a member's record that fails through the channel the
    // pattern was last read from or written to: before, the member's tag
    // (when after is given), after.
    const char* sendBefore;
    // Null means that the message is sendBefore alone, without a tag, as for a single-point
    // constraint being sent.
    const char* sendAfter;
    const char* receiveBefore;
    const char* receiveAfter;
    // Read from a new channel: the member's database tag between these.
    const char* newBefore;
    const char* newAfter;
    const char* addFailure;  // before the member's tag
    const char* addFailureEnd;
};

// The number in these messages is the tag of the load, although the words speak of a node: load 7
// gives "node with tag 7 failed in sendSelf". The elemental messages work the same way.
const MemberKind<NodalLoad> nodalKind{
    "NodalLoad", &FEM_ObjectBroker::getNewNodalLoad, &LoadPattern::addNodalLoad,
    "LoadPattern::sendSelf - channel failed to send the NodalLoads ID\n",
    "LoadPAttern::receiveSelf - channel failed to recv the NodalLoad ID\n",
    "LoadPattern::sendSelf - node with tag ", " failed in sendSelf\n",
    "LoadPattern::receiveSelf - node with tag ", " failed in receiveSelf\n",
    "LoadPattern::receiveSelf - NodalLoad with dbTag ", " failed in receiveSelf\n",
    "LoadPattern::receiveSelf - failed adding NodalLoad tagged ", " into LP!\n"};
const MemberKind<ElementalLoad> elementalKind{
    "ElementalLoad", &FEM_ObjectBroker::getNewElementalLoad, &LoadPattern::addElementalLoad,
    "LoadPattern::sendSelf - channel failed to send the ElementalLoads ID\n",
    "LoadPattern::receiveSelf - channel failed to recv the EleLoad ID\n",
    "LoadPattern::sendSelf - element with tag ", " failed in sendSelf\n",
    "LoadPattern::receiveSelf - element with tag ", " failed in receiveSelf\n",
    "LoadPattern::receiveSelf - Ele with dbTag ", " failed in receiveSelf\n",
    "LoadPattern::receiveSelf - could not add Ele with tag ", " into LP!\n"};
const MemberKind<SP_Constraint> spKind{
    "SP_Constraint", &FEM_ObjectBroker::getNewSP, &LoadPattern::addSP_Constraint,
    "LoadPAttern::sendSelf - channel failed sending SP_Constraint ID\n",
    "LoadPattern::receiveSelf - channel failed to recv the SP_Constraints ID\n",
    "LoadPattern::sendSelf - SP_Constraint failed sendSelf\n", nullptr,
    "LoadPattern::receiveSelf - SP_Constraint tagged ", "  failed receiveSelf\n",
    "LoadPattern::receiveSelf - SP_Constraint  failed in receiveSelf", "\n",
    "LoadPattern::receiveSelf - could not add SP_Constraint with tag ", " into LP!\n"};

// The table of one kind: a (class tag, 0) pair per member in tag order.
template <class Member>
ID tableOf(ComponentIter<Member>& members, int count)
{
    ID table(2 * count);
    int i = 0;
    while (Member* member = members()) {
        // Keeps the writes inside the table should the walk yield more members than were counted.
        // Two members give a table of 4: the class tags at 0 and 2, zeros at 1 and 3.
        if (i + 1 >= table.size())
            break;
        table(i++) = member->getClassTag();
        table(i++) = 0;
    }
    return table;
}

// The records of the members the pattern holds, in tag order, written or
// read in place.
template <class Member>
void eachRecord(RecordIO& r, ComponentIter<Member>& members, const MemberKind<Member>& kind)
{
    while (Member* member = members()) {
        const char* before = r.sending() ? kind.sendBefore : kind.receiveBefore;
        const char* after = r.sending() ? kind.sendAfter : kind.receiveAfter;
        // The message is set anew for each member, so that a failure names the one whose record
        // broke.
        r.failingWith(after != nullptr ? before + std::to_string(member->getTag()) + after : before).object(*member);
    }
}

// The members of one kind a table names, made by the broker and read into
// `into`; a tag held twice is refused as the pattern refuses to add it.
template <class Member>
void readNew(RecordIO& r, const ID& table, const MemberKind<Member>& kind,
             std::vector<std::unique_ptr<Member>>& into)
{
    std::set<int> tags;
    // Stops at the first failure; the members made so far stay in `into`, whose owner destroys
    // them.
    for (int i = 0; i + 1 < table.size() && r.ok(); i += 2) {
        std::unique_ptr<Member> member;
        r.failingWith(kind.newBefore + std::to_string(table(i + 1)) + kind.newAfter);
        const std::string notMade = "LoadPattern::recv - cannot create " + std::string(kind.kind) + " with classTag " +
                                    std::to_string(table(i)) + "\n";
        r.part(member, table(i), table(i + 1),
               [&kind](FEM_ObjectBroker& broker, int classTag) { return (broker.*kind.make)(classTag); },
               notMade.c_str());
        if (!r.ok())
            return;
        // A member's tag is known only once its record was read, as the table holds class tags.
        // Checking here refuses a second load tagged 3 while the pattern still has its old
        // members.
        if (!tags.insert(member->getTag()).second) {
            const std::string fault = kind.addFailure + std::to_string(member->getTag()) + kind.addFailureEnd;
            r.refuse(fault.c_str());
            return;
        }
        into.push_back(std::move(member));
    }
}

}  // namespace

void LoadPattern::recordMembers(RecordIO& r, int nodalCount, int elementalCount, int spCount,
                                const std::function<void()>& takeOwn)
{
    Channel& channel = r.channel();
    // The order of the kinds is part of the record and must match the order in which new members
    // are read below.
    auto heldRecords = [&] {
        eachRecord(r, getNodalLoads(), nodalKind);
        eachRecord(r, getElementalLoads(), elementalKind);
        eachRecord(r, getSPs(), spKind);
    };
    if (r.sending()) {
        // The tables are needed only by a reader that has to make the members. A channel used last
        // time already had them, so only the members' records follow.
        if (lastChannelTag != channel.getTag()) {
            lastChannelTag = channel.getTag();
            ID tables[3] = {tableOf(getNodalLoads(), numNodalLoads()),
                            tableOf(getElementalLoads(), numElementalLoads()), tableOf(getSPs(), numSPs())};
            const char* failures[3] = {nodalKind.tableSendFailure, elementalKind.tableSendFailure,
                                       spKind.tableSendFailure};
            // An empty table is not sent; the reader sees the count 0 in the header and skips it
            // too.
            for (int k = 0; k < 3; ++k)
                if (tables[k].size() != 0)
                    r.failingWith(failures[k]).id(tables[k]);
        }
        heldRecords();
        return;
    }

    // Refused before the counts are compared or used to size anything.
    if (nodalCount < 0 || elementalCount < 0 || spCount < 0) {
        r.refuse("LoadPattern::receiveSelf - the record announces a negative number of members\n");
        return;
    }
    if (lastChannelTag == channel.getTag()) {
        // Read again from the same channel: the held members read their
        // records in place.
        if (nodalCount != numNodalLoads() || elementalCount != numElementalLoads() || spCount != numSPs()) {
            // Reading in place needs a held member for each record, so differing counts are
            // refused before any member reads.
            const std::string fault =
                "LoadPattern::receiveSelf - the record does not hold the members of pattern " + std::to_string(getTag()) +
                "\n";
            r.refuse(fault.c_str());
            return;
        }
        heldRecords();
        if (r.ok())
            takeOwn();
        return;
    }

    // The writer sends every table before the first member's record, so all
    // tables are read first; the members are made anew and take the place of
    // the held ones once all were read.
    const int counts[3] = {nodalCount, elementalCount, spCount};
    const char* failures[3] = {nodalKind.tableReceiveFailure, elementalKind.tableReceiveFailure,
                               spKind.tableReceiveFailure};
    ID tables[3];
    for (int k = 0; k < 3; ++k) {
        if (counts[k] == 0)
            continue;
        r.failingWith(failures[k]).id(tables[k]);
        // Each member takes two numbers, so 3 nodal loads need a table of exactly 6.
        if (r.ok() && tables[k].size() != 2 * counts[k])
            r.refuse(failures[k]);
    }
    // These own the new members until the pattern takes them, so a refused record destroys them on
    // return.
    std::vector<std::unique_ptr<NodalLoad>> nodal;
    std::vector<std::unique_ptr<ElementalLoad>> elemental;
    std::vector<std::unique_ptr<SP_Constraint>> sps;
    readNew(r, tables[0], nodalKind, nodal);
    readNew(r, tables[1], elementalKind, elemental);
    readNew(r, tables[2], spKind, sps);
    if (!r.ok())
        return;

    // From here on the pattern changes. Its new tag must be set before the members are added,
    // since addMember gives them that tag.
    takeOwn();
    clearAll();
    // Must follow clearAll, which sets the channel tag back to 0.
    lastChannelTag = channel.getTag();
    auto take = [&](auto& members, const auto& kind) {
        for (auto& member : members) {
            if (!r.ok())
                return;
            if (!(this->*kind.add)(member.get())) {
                const std::string fault = kind.addFailure + std::to_string(member->getTag()) + kind.addFailureEnd;
                r.refuse(fault.c_str());
                return;
            }
            // Given up only after the pattern accepted the member; a refused one is still owned,
            // and destroyed, here.
            member.release();
        }
    };
    take(nodal, nodalKind);
    take(elemental, elementalKind);
    take(sps, spKind);
}
