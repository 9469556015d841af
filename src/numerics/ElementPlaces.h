#ifndef VESK_NUMERICS_ELEMENTPLACES_H
#define VESK_NUMERICS_ELEMENTPLACES_H

#include <cstddef>

// Where the entries of a square matrix over an element's equations lie in
// the storage of a symmetric-pattern system whose pairs of entries (r, c)
// and (c, r) share one place p of the first half of its values, the entry of
// the smaller equation's row lying at mirror + p (SparsePattern). The places
// of the element's `size` equations are kept by pair: one code for entries
// (a, b) and (b, a), a >= b, at a (a + 1) / 2 + b, so that an element keeps
// about half as many as its matrix has entries. A code is -1 where the pair
// is not stored, else 4 p + s: s = 1 when entry (a, b) takes the mirror
// place (the equation of a is the smaller), 2 when entry (b, a) does, 0 when
// neither does (a diagonal entry, or one equation listed twice).
namespace element_places {

inline std::size_t codes(int size) { return static_cast<std::size_t>(size) * (size + 1) / 2; }

inline std::size_t pairOf(int i, int j) {
    return i >= j ? static_cast<std::size_t>(i) * (i + 1) / 2 + j : static_cast<std::size_t>(j) * (j + 1) / 2 + i;
}

// The code of a pair whose shared place is p (-1: not stored), for entry
// (a, b), a >= b, of equations ea and eb.
inline int encode(long p, int ea, int eb) {
    if (p < 0) return -1;
    return static_cast<int>(4 * p) + (ea < eb ? 1 : eb < ea ? 2 : 0);
}

// The place of entry (i, j), -1 where nothing is stored.
inline long placeOf(const int* code, int i, int j, long mirror) {
    const int c = code[pairOf(i, j)];
    if (c < 0) return -1;
    const int s = c & 3;
    return (c >> 2) + ((s == 1 && i > j) || (s == 2 && i < j) ? mirror : 0);
}

}  // namespace element_places

#endif
