/*
 * Tries a strain increment on a material and ends by committing or reverting it.
 */
#include "constitutive_testing/DirectStrainConstitutiveDriver.h"

#include "materials/nd/NDMaterialLT.h"

int applyAndCommit(NDMaterialLT& material, const DTensor2& increment) {
    const int result = material.setTrialStrainIncr(increment);
    if (result != 0) {
        material.revertToLastCommit();
        // For example, 3 returns as -1 and -5 as itself.
        return result < 0 ? result : -1;
    }
    material.commitState();
    return 0;
}

const DTensor2& DirectStrainConstitutiveDriver::getStress() const { return TestMaterial->getStressTensor(); }
