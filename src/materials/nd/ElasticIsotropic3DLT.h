#ifndef VESK_MATERIALS_ELASTICISOTROPIC3DLT_H
#define VESK_MATERIALS_ELASTICISOTROPIC3DLT_H

#include "materials/nd/NDMaterialLT.h"

// Linear elastic isotropic material on the index-notation tensors (Young's
// modulus E, Poisson's ratio nu, mass density rho). Every strain increment
// rebuilds the trial state from the committed state; commitState also keeps
// the step's mean stress and strain change for the strain-energy increment.
// Each object holds its own tangent, computed from E and nu when the object
// is made or read back.
class ElasticIsotropic3DLT : public NDMaterialLT {
public:
    static constexpr int classTag = 4004;

    ElasticIsotropic3DLT(int tag, double E, double nu, double rho,
                         const IntegrationSettings& settings = IntegrationSettings::processDefault());
    ElasticIsotropic3DLT();

    int getObjectSize() override;
    void Print(std::ostream& s, int flag = 0) override;

    double getE() const { return E; }
    double getv() const { return nu; }
    double getRho() const override { return rho; }
    bool isLinearElastic() const override { return true; }

    int setTrialStrain(const DTensor2& strain) override;
    int setTrialStrainIncr(const DTensor2& dstrain) override;

    const DTensor2& getStressTensor() const override { return trialStress; }
    const DTensor2& getStrainTensor() const override { return trialStrain; }
    const DTensor2& getPlasticStrainTensor() const override { return ZeroStrain; }
    const DTensor4& getTangentTensor() const override { return Ee; }
    // The stiffness in 6x6 matrix form (xx, yy, zz, then the three shears).
    DTensor2 getTangent() const;
    void compute_tangent_tensor();

    double getEnergyDensity_SE_Incr() const override;

    int commitState() override;
    int revertToLastCommit() override;
    int revertToStart() override;
    void zeroStrain() override;
    void setStressTensor(const DTensor2& stress) override;

    NDMaterialLT* getCopy() const override;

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
    DTensor4 Ee{3, 3, 3, 3, 0.0};

    static const DTensor2 ZeroStrain;
};

#endif
