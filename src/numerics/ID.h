#ifndef VESK_NUMERICS_ID_H
#define VESK_NUMERICS_ID_H

#include <iosfwd>
#include <vector>

// Growable array of ints: equation numbers, connectivity, tag lists.
// operator() tests the index and never resizes; operator[] grows with zeros.
class ID {
public:
    ID() = default;
    explicit ID(int size);
    ID(int size, int capacity_, int fillValue);
    ID(int* data, int size, bool cleanIt = false);

    int setData(int* data, int size, bool cleanIt = false);
    int size() const { return static_cast<int>(values.size()); }
    void resize(int n) { values.resize(n); }

    // Out of range: message, and a stand-by entry reset to 0 at each hand-out.
    int& operator()(int loc) {
        if (loc >= 0 && loc < size()) return values[loc];
        return outOfRange(loc);
    }
    int operator()(int loc) const {
        if (loc >= 0 && loc < size()) return values[loc];
        outOfRange(loc);
        return 0;
    }
    // Grows to loc + 1 entries when loc is past the end.
    int& operator[](int loc) {
        if (loc >= 0 && loc < size()) return values[loc];
        return grow(loc);
    }
    // Unchecked read for inner loops.
    int operator[](int loc) const { return values[loc]; }

    void Zero();
    int getLocation(int value) const;
    int removeValue(int value);

    int* getData() { return values.data(); }
    const int* getData() const { return values.data(); }

    bool operator==(const ID& other) const { return values == other.values; }

private:
    int& outOfRange(int loc) const;
    int& grow(int loc);

    std::vector<int> values;
};

std::ostream& operator<<(std::ostream& s, const ID& id);

#endif
