#include "constitutive_testing/BardetConstraint.h"

#include "constitutive_testing/BardetConstraintLT.h"
#include "materials/nd/NDMaterial.h"

namespace {

// The index-notation driver's type of each older test type (index 1 to 5).
constexpr int indexNotationType[6] = {-1, 0, 2, 3, 4, 5};

// The row or column of the older tangent (xx, yy, zz, xy, xz, yz) of each
// position of the shared conditions ((0,0), (1,1), (2,2), (0,1), (1,2), (2,0)).
constexpr int tangentPosition[6] = {0, 1, 2, 3, 5, 4};

}  // namespace

int indexNotationTestType(int olderType) { return olderType >= 1 && olderType <= 5 ? indexNotationType[olderType] : -1; }

straintensor BardetConstraint(int type, double increment, NDMaterial* material, bool* singular) {
    straintensor result(0.0);
    const bardet::Conditions* c = bardet::conditions(indexNotationTestType(type));
    if (singular != nullptr) *singular = true;
    if (c == nullptr) return result;

    // The tangent acts on engineering shear strains, so the solved shear
    // positions are engineering shears; the increment applies the same factor
    // to them as the index-notation driver does to its tensor shears.
    const Matrix tangent = material->getTangent();
    if (tangent.rowCount() != 6 || tangent.columnCount() != 6) return result;
    double K[36], d[6];
    for (int r = 0; r < 6; ++r)
        for (int col = 0; col < 6; ++col) K[6 * r + col] = tangent(tangentPosition[r], tangentPosition[col]);
    if (!bardet::ConditionSolver().solve(c->S, c->E, K, increment, d)) return result;
    if (singular != nullptr) *singular = false;

    const auto e = bardet::strainIncrement(d);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) result.val(i + 1, j + 1) = e[i][j];
    return result;
}
