#ifndef VESK_MATERIALS_ELASTICISOTROPIC3DLT_H
#define VESK_MATERIALS_ELASTICISOTROPIC3DLT_H

#include "materials/nd/NDMaterialLT.h"

// Linear elastic isotropic material on the index-notation tensors (Young's
// modulus E, Poisson's ratio nu, mass density rho). Every strain increment
// rebuilds the trial state from the committed state; commitState also keeps
// the step's mean stress and strain change for the strain-energy increment.
// The tangent lives in class-wide storage, rewritten by every tangent
// computation on any object of the class.
class ElasticIsotropic3DLT : public NDMaterialLT {
public:
    static constexpr int classTag = 4004;

    ElasticIsotropic3DLT(int tag, double E, double nu, double rho);
    ElasticIsotropic3DLT();

    int getObjectSize() override;
    void Print(std::ostream& s, int flag = 0) override;

    double getE() const override { return E; }
    double getv() const override { return nu; }
    double getRho() const override { return rho; }

    using NDMaterialLT::setTrialStrain;
    using NDMaterialLT::setTrialStrainIncr;
    int setTrialStrain(const DTensor2& strain) override;
    int setTrialStrainIncr(const DTensor2& dstrain) override;

    const DTensor2& getStressTensor() const override { return trialStress; }
    const DTensor2& getStrainTensor() const override { return trialStrain; }
    const DTensor2& getPlasticStrainTensor() const override { return ZeroStrain; }
    const DTensor4& getTangentTensor() override;
    const DTensor2& getTangent() override;
    void compute_tangent_tensor();

    double getEnergyDensity_SE_Incr() const override;
    double getEnergyDensity_PF_Incr() const override { return 0.0; }
    double getEnergyDensity_PD_Incr() const override { return 0.0; }
    double getLinearH_k() const override { return 0.0; }
    double getLinearH_alpha() const override { return 0.0; }
    double getAF_ha() const override { return 0.0; }

    int commitState() override;
    int revertToLastCommit() override;
    int revertToStart() override;
    void zeroStrain() override;
    void setStressTensor(DTensor2& stress) override;

    NDMaterialLT* getCopy() override;
    const char* getType() const override { return "ThreeDimensional"; }

    int sendSelf(int commitTag, Channel& channel) override;
    int receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker& broker) override;

private:
    double shearModulus() const { return E / (2.0 * (1.0 + nu)); }
    double lambda() const { return nu * E / ((1.0 - 2.0 * nu) * (1.0 + nu)); }

    DTensor2 trialStrain{3, 3, 0.0};
    DTensor2 trialStress{3, 3, 0.0};
    DTensor2 committedStress{3, 3, 0.0};
    DTensor2 committedStrain{3, 3, 0.0};
    double E = 0.0;
    double nu = 0.0;
    double rho = 0.0;
    DTensor2 stepAverageStress{3, 3, 0.0};
    DTensor2 stepStrainIncrement{3, 3, 0.0};

    static DTensor4 Ee;
    static DTensor2 D;
    static DTensor2 ZeroStrain;
};

#endif
