#ifndef VESK_CONSTITUTIVE_TESTING_BARDETCONSTRAINTLT_H
#define VESK_CONSTITUTIVE_TESTING_BARDETCONSTRAINTLT_H

#include <memory>
#include <string>

#include "constitutive_testing/MixedControl.h"
#include "tensors/ltensor/LTensor.h"

class NDMaterialLT;

// The six laboratory tests under mixed stress and strain control, numbered as
// the input language's test names are converted.
enum BardetConstraintType {
    CONSTANT_P_TRIAXIAL_LOADING_STRAIN_CONTROL = 0,
    DRAINED_TRIAXIAL_LOADING_STRESS_CONTROL = 1,
    DRAINED_TRIAXIAL_LOADING_STRAIN_CONTROL = 2,
    UNDRAINED_TRIAXIAL_LOADING_STRAIN_CONTROL = 3,
    UNDRAINED_TRIAXIAL_LOADING_STRESS_CONTROL = 4,
    UNDRAINED_SIMPLE_SHEAR_LOADING_STRAIN_CONTROL = 5,
};

// Advances one material of the index-notation contract by one increment of a
// mixed-control test and commits it. The driver works on the material object
// itself and does not own it.
class BardetConstraintLT {
public:
    // Prints the selected test on the console; a type outside 0 to 5 is
    // reported and leaves S and E zero, so every increment is singular.
    BardetConstraintLT(BardetConstraintType type, NDMaterialLT* material);
    ~BardetConstraintLT() = default;
    BardetConstraintLT(const BardetConstraintLT&) = delete;
    BardetConstraintLT& operator=(const BardetConstraintLT&) = delete;

    // Copies two 6 x 6 matrices, row by row, into S and E.
    void fillSE(const double* s, const double* e);

    // One increment: the conditions iterated on the material until those on
    // stresses hold (bardet::MixedControl), then committed. Returns 0 after
    // the increment was committed; -1 when the conditions are singular (the
    // material untouched) or when the iteration did not meet them (failure()
    // says by how much; the material keeps the state before the step);
    // otherwise the code of a material that could not integrate the step,
    // whose trial state is then reverted and nothing committed (a positive
    // failure code is returned as -1).
    int applyIncrement(double increment);
    // Why the last increment failed when the conditions were not met: the
    // condition that missed most, its target and the miss; empty otherwise.
    const std::string& failure() const { return Control.miss(); }

    const DTensor2& getStress() const;
    // The increment applied by the last successful call; zero before it.
    const DTensor2& getStrainIncrement() const { return StrainIncrement; }

private:
    BardetConstraintType TestType;
    NDMaterialLT* TestMaterial;
    DTensor2 S{6, 6, 0.0};
    DTensor2 E{6, 6, 0.0};
    DTensor1 Y{6, 0.0};
    DTensor2 CurrentStiffness{6, 6, 0.0};
    DTensor2 StrainIncrement{3, 3, 0.0};
    // The material as the iteration drives it.
    std::unique_ptr<bardet::MaterialPoint> TestPoint;
    bardet::MixedControl Control;
};

#endif
