#ifndef VESK_TENSORS_INVARIANTS_H
#define VESK_TENSORS_INVARIANTS_H

#include "tensors/nDarray/nDarray.h"

// The invariants shared by stresstensor and straintensor, over the nine
// components t(i, j) of a 3x3 array as stored (no symmetry assumed).
namespace invariants3x3 {

inline double I1(const nDarray& t) { return t.cval(1, 1) + t.cval(2, 2) + t.cval(3, 3); }

// The sum of the three principal 2x2 minors.
inline double I2(const nDarray& t) {
    return (t.cval(2, 2) * t.cval(3, 3) - t.cval(3, 2) * t.cval(2, 3)) +
           (t.cval(3, 3) * t.cval(1, 1) - t.cval(3, 1) * t.cval(1, 3)) +
           (t.cval(2, 2) * t.cval(1, 1) - t.cval(2, 1) * t.cval(1, 2));
}

// The determinant.
inline double I3(const nDarray& t) {
    return t.cval(1, 1) * t.cval(2, 2) * t.cval(3, 3) + t.cval(1, 2) * t.cval(2, 3) * t.cval(3, 1) +
           t.cval(1, 3) * t.cval(2, 1) * t.cval(3, 2) - t.cval(2, 2) * t.cval(1, 3) * t.cval(3, 1) -
           t.cval(1, 2) * t.cval(2, 1) * t.cval(3, 3) - t.cval(1, 1) * t.cval(2, 3) * t.cval(3, 2);
}

inline double J3(const nDarray& t) {
    const double i1 = I1(t);
    const double i2 = I2(t);
    return (2.0 * i1 * i1 * i1 - 9.0 * i1 * i2 + 27.0 * I3(t)) / 27.0;
}

// A 3x3 diagonal array.
inline nDarray diagonal(double d1, double d2, double d3) {
    const int dims[2] = {3, 3};
    nDarray t(2, dims, 0.0);
    t.val(1, 1) = d1;
    t.val(2, 2) = d2;
    t.val(3, 3) = d3;
    return t;
}

}  // namespace invariants3x3

#endif
