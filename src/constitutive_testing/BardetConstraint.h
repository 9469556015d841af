#ifndef VESK_CONSTITUTIVE_TESTING_BARDETCONSTRAINT_H
#define VESK_CONSTITUTIVE_TESTING_BARDETCONSTRAINT_H

#include <memory>
#include <string>

#include "constitutive_testing/MixedControl.h"
#include "tensors/nDarray/straint.h"

class NDMaterial;

// The strain increment of one step of a mixed-control test on a material of
// the older interface, solved once with the material's 6 x 6 tangent; the
// material is read, not changed. Test types of the older tests: 1 triaxial at
// constant mean stress, 2 drained triaxial, 3 undrained triaxial, 4 undrained
// triaxial under stress control (the increment is one of stress (0,0) minus
// stress (1,1)), 5 undrained simple shear. The conditions are those of the
// index-notation driver (bardet::conditions), with the tangent's rows and
// columns (xx, yy, zz, xy, xz, yz, engineering shears) taken into that
// driver's component order. When the conditions are singular, or the type is
// none of these, *singular is set (when given) and the increment is zero.
straintensor BardetConstraint(int type, double increment, NDMaterial* material, bool* singular = nullptr);

// The index-notation driver's test type (BardetConstraintType) of an older
// test type 1 to 5; -1 for any other value.
int indexNotationTestType(int olderType);

// Advances one material of the older interface by one increment of a
// mixed-control test of an older test type, iterated as the index-notation
// driver iterates (bardet::MixedControl), and commits it. The driver works on
// the material object itself and does not own it.
class BardetOlderDriver {
public:
    BardetOlderDriver(int olderType, NDMaterial& material);
    enum class Result { committed, singular, material, notConverged };
    Result applyIncrement(double increment);
    // After Result::material, the material's code; after notConverged, the
    // condition that missed most in words.
    int materialCode() const { return control.materialCode(); }
    const std::string& failure() const { return control.miss(); }

private:
    const bardet::Conditions* conditions;
    std::unique_ptr<bardet::MaterialPoint> point;
    bardet::MixedControl control;
};

#endif
