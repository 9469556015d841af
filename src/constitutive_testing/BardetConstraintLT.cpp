#include "constitutive_testing/BardetConstraintLT.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "constitutive_testing/DirectStrainConstitutiveDriver.h"
#include "materials/nd/NDMaterialLT.h"

namespace bardet {

namespace {

// One nonzero entry of S ('S') or E ('E').
struct Entry {
    char matrix;
    int row;
    int column;
    double value;
};

template <std::size_t N>
constexpr Conditions build(const Entry (&entries)[N]) {
    Conditions c{};
    for (const Entry& e : entries) (e.matrix == 'S' ? c.S : c.E)[6 * e.row + e.column] = e.value;
    return c;
}

// Rows that most tests share: stress (1,1) and (2,2) increments equal (row 1),
// the three shear stress increments zero (rows 2 to 4), and the volumetric
// strain increment zero (row 0).
#define EQUAL_LATERAL {'S', 1, 1, 1.0}, {'S', 1, 2, -1.0}
#define NO_SHEAR {'S', 2, 3, 1.0}, {'S', 3, 4, 1.0}, {'S', 4, 5, 1.0}
#define NO_VOLUME {'E', 0, 0, 1.0}, {'E', 0, 1, 1.0}, {'E', 0, 2, 1.0}
#define NO_LATERAL_NOR_SHEAR {'S', 0, 1, 1.0}, {'S', 1, 2, 1.0}, NO_SHEAR

constexpr Entry type0[] = {{'S', 0, 0, 1.0}, {'S', 0, 1, 1.0}, {'S', 0, 2, 1.0}, EQUAL_LATERAL, NO_SHEAR,
                           {'E', 5, 0, 1.0}};
constexpr Entry type1[] = {NO_LATERAL_NOR_SHEAR, {'S', 5, 0, 1.0}};
constexpr Entry type2[] = {NO_LATERAL_NOR_SHEAR, {'E', 5, 0, 1.0}};
constexpr Entry type3[] = {NO_VOLUME, EQUAL_LATERAL, NO_SHEAR, {'E', 5, 0, 1.0}};
constexpr Entry type4[] = {NO_VOLUME, EQUAL_LATERAL, NO_SHEAR, {'S', 5, 0, 1.0}, {'S', 5, 1, -1.0}};
constexpr Entry type5[] = {NO_VOLUME,        {'S', 1, 0, 1.0}, {'S', 1, 1, -1.0}, {'S', 2, 1, 1.0},
                           {'S', 2, 2, -1.0}, {'S', 3, 4, 1.0}, {'S', 4, 5, 1.0},  {'E', 5, 3, 1.0}};

#undef EQUAL_LATERAL
#undef NO_SHEAR
#undef NO_VOLUME
#undef NO_LATERAL_NOR_SHEAR

constexpr Conditions table[6] = {build(type0), build(type1), build(type2), build(type3), build(type4), build(type5)};

}  // namespace

const Conditions* conditions(int type) { return type >= 0 && type < 6 ? &table[type] : nullptr; }

std::array<std::array<double, 3>, 3> strainIncrement(const double* d) {
    std::array<std::array<double, 3>, 3> e{};
    for (int k = 0; k < 6; ++k) {
        const int i = pairs[k][0];
        const int j = pairs[k][1];
        const double value = k < 3 ? d[k] : shearFactor * d[k];
        e[i][j] = value;
        e[j][i] = value;
    }
    return e;
}

bool ConditionSolver::solve(const double* S, const double* E, const double* K, double increment, double* d) {
    // The same tangent as the increment before (a linear material, an
    // elastic stretch): the same solution per unit increment.
    if (solved && std::equal(K, K + 36, lastK)) {
        for (int k = 0; k < 6; ++k) d[k] = increment * unit[k];
        return true;
    }
    solved = false;
    std::copy(K, K + 36, lastK);

    // M = S K + E; S holds a few ones per row, so its zeros are skipped.
    for (int r = 0; r < 6; ++r) {
        double* row = M + 6 * r;
        for (int c = 0; c < 6; ++c) row[c] = E[6 * r + c];
        for (int k = 0; k < 6; ++k)
            if (const double f = S[6 * r + k]; f != 0.0)
                for (int c = 0; c < 6; ++c) row[c] += f * K[6 * k + c];
    }

    // Gaussian elimination with scaled partial pivoting (each row scaled by
    // its largest magnitude) on a copy, in fixed-size arrays with the rows
    // swapped in place, for a unit increment. A zero row or an exactly zero
    // pivot makes the system singular.
    double W[6][7];  // M with the right-hand side as its last column
    double inverseScale[6];
    bool singular = false;
    for (int r = 0; r < 6; ++r) {
        double scale = 0.0;
        for (int c = 0; c < 6; ++c) {
            W[r][c] = M[6 * r + c];
            scale = std::max(scale, std::fabs(W[r][c]));
        }
        W[r][6] = r == 5 ? 1.0 : 0.0;
        singular = singular || !(scale > 0.0);
        inverseScale[r] = 1.0 / scale;
    }
    for (int k = 0; k < 6 && !singular; ++k) {
        int chosen = k;
        double largest = std::fabs(W[k][k]) * inverseScale[k];
        for (int r = k + 1; r < 6; ++r) {
            const double ratio = std::fabs(W[r][k]) * inverseScale[r];
            if (ratio > largest) {
                largest = ratio;
                chosen = r;
            }
        }
        if (chosen != k) {
            for (int c = k; c < 7; ++c) std::swap(W[k][c], W[chosen][c]);
            std::swap(inverseScale[k], inverseScale[chosen]);
        }
        if (!(std::fabs(W[k][k]) > 0.0)) {
            singular = true;
            break;
        }
        const double inversePivot = 1.0 / W[k][k];
        for (int r = k + 1; r < 6; ++r) {
            const double f = W[r][k] * inversePivot;
            for (int c = k + 1; c < 7; ++c) W[r][c] -= f * W[k][c];
        }
    }
    if (singular) {
        std::cout << "WARNING: matrix is not invertible linear system can not be solved" << std::endl;
        for (int k = 0; k < 6; ++k) d[k] = 0.0;
        return false;
    }
    for (int k = 5; k >= 0; --k) {
        double sum = W[k][6];
        for (int c = k + 1; c < 6; ++c) sum -= W[k][c] * unit[c];
        unit[k] = sum / W[k][k];
    }
    solved = true;
    for (int k = 0; k < 6; ++k) d[k] = increment * unit[k];
    return true;
}

}  // namespace bardet

BardetConstraintLT::BardetConstraintLT(BardetConstraintType type, NDMaterialLT* material)
    : TestType(type), TestMaterial(material) {
    const bardet::Conditions* c = bardet::conditions(TestType);
    if (c == nullptr) {
        std::cerr << "BardetConstraint -- Unknown test type \n";
        return;
    }
    // The test's own header names its condition; the driver adds nothing.
    fillSE(c->S, c->E);
}

void BardetConstraintLT::fillSE(const double* s, const double* e) {
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c) {
            S(r, c) = s[6 * r + c];
            E(r, c) = e[6 * r + c];
        }
}

int BardetConstraintLT::applyIncrement(double increment) {
    // The tangent of the state that the previous increment left, copied at
    // once into the six-component form (a material may hand out storage that
    // changes with its next step).
    const DTensor4& C = TestMaterial->getTangentTensor();
    double* K = CurrentStiffness.data();
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c) {
            const double v = C(bardet::pairs[r][0], bardet::pairs[r][1], bardet::pairs[c][0], bardet::pairs[c][1]);
            K[6 * r + c] = c < 3 ? v : 2.0 * v;
        }

    Y(5) = increment;
    DTensor1 d(6, 0.0);
    if (!Solver.solve(S.data(), E.data(), K, increment, d.data())) {
        DTensor2 M(6, 6, 0.0);
        std::copy(Solver.matrix(), Solver.matrix() + 36, M.data());
        std::cerr << "BardetConstraintLT::applyIncrement() -- Stiffness is not invertible.\n";
        std::cout << "S = " << S << std::endl
                  << "E = " << E << std::endl
                  << "CurrentStiffness = " << CurrentStiffness << std::endl
                  << "S_times_C_plus_E = " << M << std::endl
                  << "Y = " << Y << std::endl
                  << "d_epsilon = " << d << std::endl
                  << "CM = " << C << std::endl;
        return -1;
    }

    const auto e = bardet::strainIncrement(d.data());
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) TrialIncrement(i, j) = e[i][j];
    const int result = applyAndCommit(*TestMaterial, TrialIncrement);
    if (result == 0) StrainIncrement = TrialIncrement;
    return result;
}

const DTensor2& BardetConstraintLT::getStress() const { return TestMaterial->getStressTensor(); }
