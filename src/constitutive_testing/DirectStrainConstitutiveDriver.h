#ifndef VESK_CONSTITUTIVE_TESTING_DIRECTSTRAINCONSTITUTIVEDRIVER_H
#define VESK_CONSTITUTIVE_TESTING_DIRECTSTRAINCONSTITUTIVEDRIVER_H

#include "tensors/ltensor/LTensor.h"

class NDMaterialLT;

// Applies a strain increment to the material and commits it. A material that
// cannot integrate the increment (any non-zero code, as the material contract
// has it) gets its trial state reverted and nothing committed, so it keeps
// the state of the step before; the code is returned, a positive one as -1.
// Every material-point test applies its increments through this.
int applyAndCommit(NDMaterialLT& material, const DTensor2& increment);

// Applies a prescribed strain increment to one material and commits it. The
// driver works on the material object itself and does not own it.
class DirectStrainConstitutiveDriver {
public:
    explicit DirectStrainConstitutiveDriver(NDMaterialLT* material) : TestMaterial(material) {}

    // 0 after the increment was committed, else the failure code of
    // applyAndCommit.
    int applyIncrement(const DTensor2& increment) { return applyAndCommit(*TestMaterial, increment); }
    const DTensor2& getStress() const;

private:
    NDMaterialLT* TestMaterial;
};

#endif
