#ifndef VESK_NUMERICS_ELEMENTPLACES_H
#define VESK_NUMERICS_ELEMENTPLACES_H

#include <cstddef>

// Where the entries of a square matrix over an element's equations lie in
// the storage of a symmetric-pattern system whose pairs of entries (r, c)
// and (c, r) share one place p of the first half of its values, the entry of
// the smaller equation's row lying at mirror + p (SparsePattern). The places
// of the element's `size` equations are kept by pair, about half as many
// codes as its matrix has entries: one code for entries (a, b) and (b, a),
// a >= b, column after column (b), then one flag. A code is -1 where the
// pair is not stored, else 4 p + s: s = 1 when entry (a, b) takes the mirror
// place (the equation of a is the smaller), 2 when entry (b, a) does, 0 when
// neither does (a diagonal entry, or one equation listed twice). The flag is
// 1 when no equation of the system comes twice among the element's, so that
// each place takes one entry.
namespace element_places {

inline std::size_t codes(int size) { return static_cast<std::size_t>(size) * (size + 1) / 2 + 1; }

// The code of entries (a, b) and (b, a), a >= b.
inline std::size_t pairOf(int size, int a, int b) {
    return static_cast<std::size_t>(b) * size - static_cast<std::size_t>(b) * (b - 1) / 2 + (a - b);
}

// The code of a pair whose shared place is p (-1: not stored), for entry
// (a, b), a >= b, of equations ea and eb.
inline int encode(long p, int ea, int eb) {
    if (p < 0) return -1;
    return static_cast<int>(4 * p) + (ea < eb ? 1 : eb < ea ? 2 : 0);
}

inline bool eachPlaceOnce(const int* code, int size) { return code[codes(size) - 1] != 0; }

// The places of entry (a, b), a >= b, and of entry (b, a) of a stored pair's
// code c.
inline long lowerPlace(int c, long mirror) { return (c >> 2) + ((c & 3) == 1 ? mirror : 0); }
inline long upperPlace(int c, long mirror) { return (c >> 2) + ((c & 3) == 2 ? mirror : 0); }

// The place of entry (i, j), -1 where nothing is stored.
inline long placeOf(const int* code, int size, int i, int j, long mirror) {
    const int c = code[i >= j ? pairOf(size, i, j) : pairOf(size, j, i)];
    if (c < 0) return -1;
    return i > j ? lowerPlace(c, mirror) : upperPlace(c, mirror);
}

}  // namespace element_places

#endif
