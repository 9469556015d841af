/*
 * Holds the index and range tests that a component's check calls, each of which writes its reason
 * and returns false on bad input, and two constant fourth-order tensors in 9 x 9 form.
 */
#include "materials/new_template/Components.h"

namespace new_template {

bool Component::constantOk(const MaterialParameter& s, int k, std::ostream& why) const {
    if (k > 0 && k <= s.getNum_Material_Constant()) return true;
    why << name() << ": Invalid Input. (material constant " << k << " of " << s.getNum_Material_Constant() << ")";
    return false;
}

bool Component::pairOk(const MaterialParameter& s, int source, int k, unsigned sources, std::ostream& why) const {
    // The bounds on source come before the shift, so the shift count is 0, 1 or 2; sources = 5
    // (binary 101) admits sources 0 and 2 and refuses 1.
    const bool allowed = source >= 0 && source <= 2 && ((sources >> source) & 1u) != 0;
    const int count = source == 0   ? s.getNum_Material_Constant()
                      : source == 1 ? s.getNum_Internal_Scalar()
                                    : s.getNum_Internal_Tensor();
    if (allowed && k > 0 && k <= count) return true;
    why << name() << ": Invalid Input. (source " << source << ", index " << k << ")";
    return false;
}

bool Component::rangeOk(const MaterialParameter& s, int k, double lo, double hi, bool openLo, bool openHi,
                        const char* what, std::ostream& why) const {
    if (!constantOk(s, k, why)) return false;
    const double v = s.getMaterial_Constant(k - 1);
    // A NaN constant fails both comparisons and is refused like one out of range.
    const bool ok = (openLo ? v > lo : v >= lo) && (openHi ? v < hi : v <= hi);
    if (!ok) why << name() << ": Invalid Input. (" << what << " = " << v << " is out of range)";
    return ok;
}

Tensor4 symmetricIdentity() {
    Tensor4 I;
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            // For a == b both lines hit the same entry, so adding gives 0.5 + 0.5 = 1; a = 0, b =
            // 1 puts 0.5 at (1, 1) and at (1, 3).
            I(3 * a + b, 3 * a + b) += 0.5;
            I(3 * a + b, 3 * b + a) += 0.5;
        }
    return I;
}

Tensor4 deltaDelta() {
    Tensor4 A;
    for (int a = 0; a < 3; ++a)
        for (int c = 0; c < 3; ++c) A(4 * a, 4 * c) = 1.0;
    return A;
}

}  // namespace new_template
