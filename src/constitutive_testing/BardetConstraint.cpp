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

namespace {

// A material of the older interface as the iteration drives it: a total
// strain from its committed one.
class OlderPoint final : public bardet::MaterialPoint {
public:
    explicit OlderPoint(NDMaterial& m) : material(m) { committedStrain = material.getStrainTensor().deep_copy(); }
    int trial(const bardet::StrainTensor& e) override {
        total = committedStrain.deep_copy();
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) total.val(i + 1, j + 1) += e[i][j];
        return material.setTrialStrain(total);
    }
    void stress(double s[6]) const override {
        const stresstensor& sigma = material.getStressTensor();
        for (int k = 0; k < 6; ++k) s[k] = sigma.cval(bardet::pairs[k][0] + 1, bardet::pairs[k][1] + 1);
    }
    void strain(double e[6]) const override {
        const straintensor& epsilon = material.getStrainTensor();
        for (int k = 0; k < 6; ++k) e[k] = epsilon.cval(bardet::pairs[k][0] + 1, bardet::pairs[k][1] + 1);
    }
    // The older tangent acts on engineering shear strains, twice the tensor
    // shears that a shear position moves.
    void tangent(double K[36]) const override {
        const Matrix& t = material.getTangent();
        for (int r = 0; r < 6; ++r)
            for (int col = 0; col < 6; ++col)
                K[6 * r + col] = (col < 3 ? 1.0 : 2.0) * t(tangentPosition[r], tangentPosition[col]);
    }
    void commit() override {
        material.commitState();
        committedStrain = material.getStrainTensor().deep_copy();
    }
    void revert() override { material.revertToLastCommit(); }

private:
    NDMaterial& material;
    straintensor committedStrain, total;
};

}  // namespace

BardetOlderDriver::BardetOlderDriver(int olderType, NDMaterial& material)
    : conditions(bardet::conditions(indexNotationTestType(olderType))),
      point(std::make_unique<OlderPoint>(material)) {}

BardetOlderDriver::Result BardetOlderDriver::applyIncrement(double increment) {
    static const bardet::Conditions none{};
    const bardet::Conditions& c = conditions != nullptr ? *conditions : none;
    switch (control.step(*point, c.S, c.E, increment)) {
        case bardet::MixedControl::Outcome::committed: return Result::committed;
        case bardet::MixedControl::Outcome::singular: return Result::singular;
        case bardet::MixedControl::Outcome::material: return Result::material;
        case bardet::MixedControl::Outcome::notConverged: break;
    }
    return Result::notConverged;
}
