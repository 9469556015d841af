#ifndef VESK_MATERIALS_OWNEDPARTS_H
#define VESK_MATERIALS_OWNEDPARTS_H

#include <memory>
#include <string>
#include <vector>

#include "domain/RecordIO.h"
#include "materials/PartRecords.h"

// The private copies of the parts that a combining material or section holds
// (the components of a parallel or series material, the added materials of a
// section aggregator), in the order given, with the two halves of their
// restart records that the holder writes: a table of class tags and database
// tags, and the parts' own records in order (read into another holder, which
// the holder takes once its whole record is read).
//
// A holder never keeps an empty slot once a call returns: a copy that fails
// or a read that stops part-way leaves it without parts.
template <class Part>
class OwnedParts {
public:
    OwnedParts() = default;
    OwnedParts(const OwnedParts&) = delete;
    OwnedParts& operator=(const OwnedParts&) = delete;
    OwnedParts(OwnedParts&&) noexcept = default;
    OwnedParts& operator=(OwnedParts&&) noexcept = default;

    // Copies of given[0] to given[n - 1], each made by copy(Part&), which
    // answers an owned pointer or null. False, with failedAt the index of the
    // first null pointer or refused copy and the holder empty, when one
    // fails. Space for all n is taken before the first copy.
    template <class Pointer, class Copy>
    bool copyFrom(int n, const Pointer* given, Copy copy, int& failedAt) {
        parts.clear();
        parts.reserve(n > 0 ? n : 0);
        for (int i = 0; i < n; ++i) {
            Part* made = given[i] != nullptr ? copy(*given[i]) : nullptr;
            if (made == nullptr) {
                failedAt = i;
                parts.clear();
                return false;
            }
            parts.emplace_back(made);
        }
        return true;
    }

    // Copies of the parts of another holder, as above.
    template <class Copy>
    bool copyFrom(const OwnedParts& other, Copy copy, int& failedAt) {
        return copyFrom(other.size(), other.parts.data(), copy, failedAt);
    }

    int size() const { return static_cast<int>(parts.size()); }
    Part& operator[](int i) const { return *parts[i]; }
    void clear() { parts.clear(); }

    // Class tag of part i into table(classAt + i), its database tag into
    // table(dbAt + i).
    void enterTags(Channel& channel, ID& table, int classAt, int dbAt) {
        for (int i = 0; i < size(); ++i) part_records::enterTags(channel, *parts[i], table, classAt + i, dbAt + i);
    }

    // The parts' own records as items of the holder's record r. Sending:
    // this holder's parts in order, part i failing with the text failure(i).
    // Receiving: n parts read in order into `into`, which starts empty: part
    // i is made by make(broker, table(classAt + i)), takes the database tag
    // table(dbAt + i) and reads its own record; one the broker cannot make
    // prints notMade(i) and fails the record, one whose record fails prints
    // failure(i) after its own message. `into` is left empty when the
    // record fails.
    template <class Make, class Failure, class NotMade>
    void record(RecordIO& r, OwnedParts& into, int n, const ID& table, int classAt, int dbAt, Make make,
                Failure failure, NotMade notMade) {
        if (r.sending()) {
            for (int i = 0; i < size() && r.ok(); ++i) r.failingWith(failure(i)).part(parts[i], 0, 0, make, "");
            return;
        }
        into.parts.clear();
        into.parts.resize(n > 0 ? n : 0);
        for (int i = 0; i < n && r.ok(); ++i) {
            const std::string missing = notMade(i);
            r.failingWith(failure(i)).part(into.parts[i], table(classAt + i), table(dbAt + i), make,
                                           missing.c_str());
        }
        if (!r.ok()) into.parts.clear();
    }

private:
    std::vector<std::unique_ptr<Part>> parts;
};

#endif
