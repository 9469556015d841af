#ifndef VESK_MATERIALS_OWNEDPARTS_H
#define VESK_MATERIALS_OWNEDPARTS_H

#include <memory>
#include <vector>

#include "materials/PartRecords.h"

// The private copies of the parts that a combining material or section holds
// (the components of a parallel or series material, the added materials of a
// section aggregator), in the order given, with the two halves of their
// restart records that the holder writes: a table of class tags and database
// tags, and the parts' own records in order.
//
// A holder never keeps an empty slot once a call returns: a copy that fails
// or a read that stops part-way leaves it without parts.
template <class Part>
class OwnedParts {
public:
    OwnedParts() = default;
    OwnedParts(const OwnedParts&) = delete;
    OwnedParts& operator=(const OwnedParts&) = delete;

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

    // Every part's own record in order; stops at the first negative answer,
    // whose index goes to failedAt, and returns it (0 when all succeed).
    int sendAll(int commitTag, Channel& channel, int& failedAt) {
        for (int i = 0; i < size(); ++i) {
            const int result = parts[i]->sendSelf(commitTag, channel);
            if (result < 0) {
                failedAt = i;
                return result;
            }
        }
        return 0;
    }

    // n parts as a record's table lists them: the parts kept when the holder
    // has n already (each then keeps its object when its class matches), else
    // n empty slots that readAll fills. Part i takes its class from
    // table(classAt + i) and its database tag from table(dbAt + i), made by
    // make(classTag) when its slot is empty or of another class, and reads
    // its own record; the answers of the parts go into result. At the first
    // part that cannot be made or fails to read, failedAt names it, result is
    // its answer (when it was made) and the holder is emptied.
    template <class Make>
    part_records::PartRead readAll(int n, const ID& table, int classAt, int dbAt, int commitTag, Channel& channel,
                                   FEM_ObjectBroker& broker, Make make, int& result, int& failedAt) {
        if (size() != n) {
            parts.clear();
            parts.resize(n);
        }
        result = 0;
        for (int i = 0; i < n; ++i) {
            int read = 0;
            const auto outcome = part_records::readPart(parts[i], table(classAt + i), table(dbAt + i), commitTag,
                                                        channel, broker, make, read);
            if (outcome != part_records::PartRead::Read) {
                failedAt = i;
                if (outcome == part_records::PartRead::Failed) result = read;
                parts.clear();
                return outcome;
            }
            result += read;
        }
        return part_records::PartRead::Read;
    }

private:
    std::vector<std::unique_ptr<Part>> parts;
};

#endif
