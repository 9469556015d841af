#include "constitutive_testing/BardetConstraintLT.h"

#include <algorithm>
#include <iostream>

#include "materials/nd/NDMaterialLT.h"

namespace {

// A material of the index-notation contract as the iteration drives it.
class IndexNotationPoint final : public bardet::MaterialPoint {
public:
    explicit IndexNotationPoint(NDMaterialLT* m) : material(m) {}
    int trial(const bardet::StrainTensor& e) override {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) increment(i, j) = e[i][j];
        return material->setTrialStrainIncr(increment);
    }
    void stress(double s[6]) const override { sixOf(material->getStressTensor(), s); }
    void strain(double e[6]) const override { sixOf(material->getStrainTensor(), e); }
    // The tangent's rows follow its first index pair and its columns the
    // second; a shear column moves both components of its pair, so it counts
    // twice.
    void tangent(double K[36]) const override {
        const DTensor4& C = material->getTangentTensor();
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 6; ++c) {
                const double v =
                    C(bardet::pairs[r][0], bardet::pairs[r][1], bardet::pairs[c][0], bardet::pairs[c][1]);
                K[6 * r + c] = c < 3 ? v : 2.0 * v;
            }
    }
    void commit() override { material->commitState(); }
    void revert() override { material->revertToLastCommit(); }

private:
    static void sixOf(const DTensor2& t, double* six) {
        for (int k = 0; k < 6; ++k) six[k] = t(bardet::pairs[k][0], bardet::pairs[k][1]);
    }
    NDMaterialLT* material;
    DTensor2 increment{3, 3, 0.0};
};

}  // namespace

BardetConstraintLT::BardetConstraintLT(BardetConstraintType type, NDMaterialLT* material)
    : TestType(type), TestMaterial(material), TestPoint(std::make_unique<IndexNotationPoint>(material)) {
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
    Y(5) = increment;
    switch (Control.step(*TestPoint, S.data(), E.data(), increment)) {
        case bardet::MixedControl::Outcome::committed: {
            const auto e = bardet::strainIncrement(Control.solution());
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) StrainIncrement(i, j) = e[i][j];
            return 0;
        }
        case bardet::MixedControl::Outcome::singular: {
            // Said once, in the test's words: the conditions and the stress
            // they have no solution at (the test names the step and material).
            double s[6];
            TestPoint->stress(s);
            std::cerr << bardet::singularState(s) << std::endl;
            return -1;
        }
        case bardet::MixedControl::Outcome::material: {
            const int code = Control.materialCode();
            return code < 0 ? code : -1;
        }
        case bardet::MixedControl::Outcome::notConverged: break;
    }
    return -1;
}

const DTensor2& BardetConstraintLT::getStress() const { return TestMaterial->getStressTensor(); }
