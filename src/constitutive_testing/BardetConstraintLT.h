#ifndef VESK_CONSTITUTIVE_TESTING_BARDETCONSTRAINTLT_H
#define VESK_CONSTITUTIVE_TESTING_BARDETCONSTRAINTLT_H

#include <array>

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

// Mixed control after Bardet: six linear conditions on the increments of
// stress and strain,
//     S dsigma + E deps = Y,   Y = (0, 0, 0, 0, 0, increment),
// fix the six independent strain components of one increment. Position k of
// the six-component vectors stands for the tensor component pair pairs[k].
// Both material-point drivers (on the index-notation contract and on the
// older interface) take their conditions from this one table.
namespace bardet {

inline constexpr int pairs[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {1, 2}, {2, 0}};

// The factor that turns the solved shear positions into the tensor shear
// strains applied to the material.
inline constexpr double shearFactor = 0.707106781186548;

struct Conditions {
    double S[36];  // row by row: entry (r, c) at 6r + c
    double E[36];
};

// The conditions of a test type 0 to 5; null for any other value.
const Conditions* conditions(int type);

// The strain increment of a solution d (six values) of the conditions: the
// normal components d[0..2], the shear pairs shearFactor times d[3..5],
// symmetric.
std::array<std::array<double, 3>, 3> strainIncrement(const double* d);

// Solves the conditions of one test type, increment after increment. It
// keeps the tangent and the solution per unit increment of the last system it
// solved, so that a tangent that did not change since the increment before (a
// linear material, an elastic stretch) costs no new elimination.
class ConditionSolver {
public:
    // Forms M = S K + E and solves M d = Y with Y = (0, ..., 0, increment), K
    // the material's stiffness in six-component form (rows and columns in the
    // order of `pairs`); S, E and K are 6 x 6, row by row, the same S and E at
    // every call; d gets six values. Gaussian elimination with scaled partial
    // pivoting. Returns false when M is singular (a zero row or an exactly
    // zero pivot), after the warning "WARNING: matrix is not invertible linear
    // system can not be solved" on the console; d is then zero.
    bool solve(const double* S, const double* E, const double* K, double increment, double* d);
    // M of the last call, row by row.
    const double* matrix() const { return M; }

private:
    bool solved = false;
    double lastK[36] = {};
    double M[36] = {};
    double unit[6] = {};
};

}  // namespace bardet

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

    // One increment: solves the conditions once with the material's current
    // tangent and applies the strain increment. Returns -1 when the
    // conditions are singular (the material untouched); otherwise the
    // material's result: 0 after the increment was committed, or the code of
    // a material that could not integrate it, whose trial state is then
    // reverted and nothing committed (a positive failure code is returned as
    // -1).
    int applyIncrement(double increment);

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
    // The increment offered to the material.
    DTensor2 TrialIncrement{3, 3, 0.0};
    bardet::ConditionSolver Solver;
};

#endif
