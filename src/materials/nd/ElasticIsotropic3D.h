#ifndef VESK_MATERIALS_ND_ELASTICISOTROPIC3D_H
#define VESK_MATERIALS_ND_ELASTICISOTROPIC3D_H

#include "materials/nd/ElasticIsotropicMaterial.h"

// The three-dimensional isotropic elastic material of the older interface.
// It holds no committed state: its state is the last trial strain of each
// way, kept apart (a Voigt strain for the vector way, a strain tensor for the
// tensor way), and commit and revert change nothing. An increment adds to the
// last trial strain. Its stiffness, as a Voigt matrix and as a tensor, is the
// isotropic law's (elastic_laws::Isotropic), held by each object.
class ElasticIsotropic3D : public Recorded<ElasticIsotropic3D, ElasticIsotropicMaterial> {
public:
    static const int classTag;

    ElasticIsotropic3D(int tag, double E, double nu, double rho);
    ElasticIsotropic3D();

    int getObjectSize() override;
    void Print(std::ostream& s, int flag = 0) override;

    int setTrialStrain(const Vector& strain) override;
    int setTrialStrain(const Vector& strain, const Vector& rate) override;
    int setTrialStrainIncr(const Vector& increment) override;
    int setTrialStrainIncr(const Vector& increment, const Vector& rate) override;
    const Matrix& getTangent() override;
    const Matrix& getInitialTangent() override { return getTangent(); }
    const Vector& getStress() override;
    const Vector& getStrain() override { return epsilon; }

    int setTrialStrain(const ZQtensor& strain) override;
    int setTrialStrain(const ZQtensor& strain, const ZQtensor& rate) override;
    int setTrialStrainIncr(const ZQtensor& increment) override;
    int setTrialStrainIncr(const ZQtensor& increment, const ZQtensor& rate) override;
    const ZQtensor& getTangentTensor() override { return Eelastic; }
    // Eelastic contracted with the strain tensor.
    const stresstensor& getStressTensor() override;
    const straintensor& getStrainTensor() override { return Strain; }
    const straintensor& getPlasticStrainTensor() override;

    int commitState() override { return 0; }
    int revertToLastCommit() override { return 0; }
    int revertToStart() override { return 0; }
    // No strain and no stress, either way.
    int setBackToStart() override;
    // Same constants and the same strains and stress.
    NDMaterial* getCopy() override;
    using ElasticIsotropicMaterial::getCopy;
    const char* getType() const override { return "ThreeDimensional"; }
    int getOrder() const override { return 6; }

    // The record of ElasticIsotropicMaterial; a record that cannot be read
    // leaves tag 0 and no stiffness.
    static constexpr const char* sendFailure = "ElasticIsotropicMaterial::sendSelf -- could not send Vector\n";
    static constexpr const char* receiveFailure =
        "WARNING -- ElasticIsotropicMaterial::receiveSelf -- could not recv Vector\n";
    void afterReceive() { setInitElasticStiffness(); }
    void receiveFailed() {
        E = 0.0;
        setTag(0);
    }

private:
    void setInitElasticStiffness();

    Vector epsilon{6};
    stresstensor Stress{0.0};
    ZQtensor Eelastic{4, def_dim_4, 0.0};
    straintensor Strain{0.0};
    Matrix D{6, 6};
    Vector sigma{6};
};

#endif
