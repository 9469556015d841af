#ifndef VESK_DOMAIN_PARTRECORDS_H
#define VESK_DOMAIN_PARTRECORDS_H

#include <memory>
#include <type_traits>

#include "domain/Channel.h"
#include "numerics/ID.h"

class FEM_ObjectBroker;

// The restart records of objects that hold parts (a fibre its material, a
// fibre section its fibre materials, a combining material its components, a
// shell section its through-thickness points). The holder writes, for every
// part, the part's class tag and database tag into one of its own records,
// then its own data, then every part's record in order; it reads them back in
// the same order, keeping a part whose class tag matches the record and
// making the others anew through the object broker.
namespace part_records {

// The database tag a record gives part: its own, or for a part without one
// the channel's answer, which the part keeps when it is not zero.
template <class Part>
int dbTagOf(Channel& channel, Part& part) {
    int dbTag = part.getDbTag();
    if (dbTag == 0) {
        dbTag = channel.getDbTag();
        if (dbTag != 0) part.setDbTag(dbTag);
    }
    return dbTag;
}

// Puts the class tag of part into table(classAt) and its database tag
// (dbTagOf) into table(dbAt).
template <class Part>
void enterTags(Channel& channel, Part& part, ID& table, int classAt, int dbAt) {
    table(dbAt) = dbTagOf(channel, part);
    table(classAt) = part.getClassTag();
}

// The same with the database tag right after the class tag.
template <class Part>
void enterTags(Channel& channel, Part& part, ID& table, int at) {
    enterTags(channel, part, table, at, at + 1);
}

// Makes slot hold a part of the recorded class: a part of that class stays
// (it reads its record into itself), one of another class is deleted, and an
// empty slot is filled by make(classTag), the broker's operation of the
// part's family. False, with the slot empty, when make gives none. The slot
// is an owning raw pointer or a std::unique_ptr.
template <class Slot, class Make>
bool ensureClass(Slot& slot, int classTag, Make make) {
    if (slot != nullptr && slot->getClassTag() != classTag) {
        if constexpr (std::is_pointer_v<Slot>)
            delete slot;
        slot = nullptr;
    }
    if (slot == nullptr) {
        if constexpr (std::is_pointer_v<Slot>)
            slot = make(classTag);
        else
            slot.reset(make(classTag));
    }
    return slot != nullptr;
}

// What reading one part gave.
enum class PartRead { Read, NotMade, Failed };

// ensureClass, then the part takes the recorded database tag and reads its
// own record; result receives the part's answer when it was made.
template <class Slot, class Make>
PartRead readPart(Slot& slot, int classTag, int dbTag, int commitTag, Channel& channel, FEM_ObjectBroker& broker,
                  Make make, int& result) {
    if (!ensureClass(slot, classTag, make)) return PartRead::NotMade;
    slot->setDbTag(dbTag);
    result = slot->receiveSelf(commitTag, channel, broker);
    return result < 0 ? PartRead::Failed : PartRead::Read;
}

}  // namespace part_records

#endif
