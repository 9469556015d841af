#ifndef VESK_TESTS_MATERIALS_CUBICELASTICMATERIAL_H
#define VESK_TESTS_MATERIALS_CUBICELASTICMATERIAL_H

#include <cmath>

#include "materials/nd/NDMaterialLT.h"

// A hyperelastic test material whose tangent depends on the strain: stored
// energy W = lambda/2 t^2 + mu e:e + c/3 t^3 with t = tr(e), so
//   stress  = (lambda t + c t^2) I + 2 mu e,
//   tangent = (lambda + 2 c t) I(x)I + mu (d_ik d_jl + d_il d_jk).
// The tangent is the exact derivative of the stress, so an element built on
// it has a stiffness equal to the derivative of its resisting force. Its one
// internal variable is the volumetric strain t of the trial state.
class CubicElasticMaterial : public NDMaterialLT {
public:
    CubicElasticMaterial(int tag, double lambda, double mu, double c, double rho = 0.0,
                         const IntegrationSettings& settings = IntegrationSettings::processDefault())
        : NDMaterialLT(tag, 990, settings), lambda(lambda), mu(mu), c(c), rho(rho) {
        evaluate();
    }

    int setTrialStrainIncr(const DTensor2& d) override {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) strain(i, j) = committedStrain(i, j) + d(i, j);
        evaluate();
        return 0;
    }
    int setTrialStrain(const DTensor2& e) override {
        strain = e;
        evaluate();
        return 0;
    }
    const DTensor2& getStressTensor() const override { return stress; }
    const DTensor2& getStrainTensor() const override { return strain; }
    const DTensor2& getPlasticStrainTensor() const override { return zero; }
    const DTensor4& getTangentTensor() const override { return tangent; }
    double getEnergyDensity_SE_Incr() const override { return energyIncrement; }
    int commitState() override {
        energyIncrement = energy(strain) - energy(committedStrain);
        committedStrain = strain;
        return 0;
    }
    int revertToLastCommit() override {
        strain = committedStrain;
        evaluate();
        return 0;
    }
    int revertToStart() override {
        committedStrain = DTensor2(3, 3, 0.0);
        return revertToLastCommit();
    }
    NDMaterialLT* getCopy() const override {
        return new CubicElasticMaterial(getTag(), lambda, mu, c, rho, integrationSettings());
    }
    double getRho() const override { return rho; }
    void zeroStrain() override {}
    void setStressTensor(const DTensor2&) override {}
    int internalVariableCount() const override { return 1; }
    InternalVariableView internalVariable(int index) const override {
        if (index == 0) return {"volumetric_strain", 1, &volumetric};
        return {};
    }
    void Print(std::ostream&, int = 0) override {}
    int sendSelf(int, Channel&) override { return -1; }
    int receiveSelf(int, Channel&, FEM_ObjectBroker&) override { return -1; }

private:
    double energy(const DTensor2& e) const {
        const double t = e(0, 0) + e(1, 1) + e(2, 2);
        double ee = 0.0;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) ee += e(i, j) * e(i, j);
        return 0.5 * lambda * t * t + mu * ee + c / 3.0 * t * t * t;
    }
    void evaluate() {
        volumetric = strain(0, 0) + strain(1, 1) + strain(2, 2);
        const double t = volumetric;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                stress(i, j) = 2.0 * mu * strain(i, j) + (i == j ? lambda * t + c * t * t : 0.0);
                for (int k = 0; k < 3; ++k)
                    for (int l = 0; l < 3; ++l)
                        tangent(i, j, k, l) = (i == j && k == l ? lambda + 2.0 * c * t : 0.0) +
                                              mu * ((i == k && j == l ? 1.0 : 0.0) + (i == l && j == k ? 1.0 : 0.0));
            }
    }

    double lambda, mu, c, rho;
    double volumetric = 0.0;
    double energyIncrement = 0.0;
    DTensor2 strain{3, 3, 0.0}, committedStrain{3, 3, 0.0}, stress{3, 3, 0.0}, zero{3, 3, 0.0};
    DTensor4 tangent{3, 3, 3, 3, 0.0};
};

#endif
