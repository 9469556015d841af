/*
 * Builds and refills a growable int array, and serves the index operators when an inline range
 * test fails. Caller data is copied into the vector. A negative index is reported on std::cerr and
 * answered with a shared int, so the caller carries on.
 */
#include "numerics/ID.h"

#include <cstddef>
#include <cstdint>
#include <iostream>

namespace {
// One entry serves every ID, so references handed out for different bad indexes alias each other.
int ID_NOT_VALID_ENTRY = 0;
}

// A negative size becomes a huge unsigned count: std::vector throws std::length_error.
ID::ID(int size) : values(static_cast<std::size_t>(size)) {}

ID::ID(int size, int capacity_, int fillValue) {
    if (size < 0) values.reserve(static_cast<std::size_t>(-1));  // throws std::length_error
    if (capacity_ < size) {
        std::cerr << "ID::ID(size, capacity_,fillValue) - capacity_ " << capacity_ << " specified < "
                  << size << std::endl;
        capacity_ = size;
    }
    values.reserve(capacity_);
    values.assign(size, fillValue);
}

// The unnamed flag is ignored: the array stays the caller's to free.
ID::ID(int* data, int size, bool) {
    if (size < 0) values.reserve(static_cast<std::size_t>(-1));  // throws std::length_error
    values.assign(data, data + size);
}

int ID::setData(int* data, int size, bool) {
    if (size < 0) {
        std::cerr << "ID::ID(int *, size) - size " << size << " specified < 0\n";
        values.clear();
        return 0;
    }
    values.assign(data, data + size);
    return 0;
}

int& ID::outOfRange(int loc) const {
    const std::uint64_t upper = static_cast<std::uint64_t>(values.size()) - 1;
    std::cerr << "ID::(loc) - loc " << loc << " outside range 0 - " << upper << std::endl;
    ID_NOT_VALID_ENTRY = 0;
    return ID_NOT_VALID_ENTRY;
}

int& ID::grow(int loc) {
    if (loc < 0) {
        std::cerr << "ID::[] - location " << loc << " < 0\n";
        ID_NOT_VALID_ENTRY = 0;
        return ID_NOT_VALID_ENTRY;
    }
    // Size 3 and loc 5 give 6 entries, 3 to 5 zero; reallocation invalidates earlier references
    // and getData() pointers.
    values.resize(static_cast<std::size_t>(loc) + 1, 0);
    return values[loc];
}

void ID::Zero() {
    for (int& v : values) v = 0;
}

int ID::getLocation(int value) const {
    for (std::size_t i = 0; i < values.size(); i++)
        if (values[i] == value) return static_cast<int>(i);
    return -1;
}

int ID::removeValue(int value) {
    // Every occurrence is removed, adjacent ones included.
    int last = -1;
    std::size_t i = 0;
    while (i < values.size()) {
        if (values[i] == value) {
            values.erase(values.begin() + static_cast<std::ptrdiff_t>(i));
            // The index counts earlier removals: taking 4 from {4, 7, 4} returns 1, not 2.
            last = static_cast<int>(i);
        } else {
            // Advances only when nothing was erased, since erasing moves the next entry to i.
            i++;
        }
    }
    return last;
}

std::ostream& operator<<(std::ostream& s, const ID& id) {
    for (int i = 0; i < id.size(); i++) s << id[i] << " ";
    return s << "\n";
}
