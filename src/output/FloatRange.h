#ifndef VESK_OUTPUT_FLOATRANGE_H
#define VESK_OUTPUT_FLOATRANGE_H

#include <cmath>

// The result file stores 32-bit floats. A double that is finite but beyond
// their range (about 3.4e38) becomes an infinity on the way: the file then
// holds a value that the model never had. Doubles that are infinite already
// (the period of a rigid-body mode) stay what they were and are not counted.
// The checks ride along the copies the writer makes anyway; the index of the
// first such value is looked for only when one exists.

// Converts n doubles to their nearest floats. Returns the index of the first
// finite double that became an infinity, or -1 when there is none.
inline int convertToFloats(const double* source, float* target, int n) {
    bool beyond = false;
    for (int i = 0; i < n; ++i) {
        const float converted = static_cast<float>(source[i]);
        target[i] = converted;
        beyond |= std::isinf(converted) & !std::isinf(source[i]);
    }
    if (!beyond) return -1;
    for (int i = 0; i < n; ++i)
        if (std::isinf(target[i]) && !std::isinf(source[i])) return i;
    return -1;
}

// Lists of floats (what the elements hand over) were converted by whoever
// filled them, where a finite double beyond the range became an infinity:
// the index of the first infinity among n floats, or -1. With a target, the
// floats are copied there on the way.
inline int firstInfinity(const float* source, int n, float* target = nullptr) {
    bool infinite = false;
    if (target != nullptr)
        for (int i = 0; i < n; ++i) {
            target[i] = source[i];
            infinite |= std::isinf(source[i]);
        }
    else
        for (int i = 0; i < n; ++i) infinite |= std::isinf(source[i]);
    if (!infinite) return -1;
    for (int i = 0; i < n; ++i)
        if (std::isinf(source[i])) return i;
    return -1;
}

#endif
