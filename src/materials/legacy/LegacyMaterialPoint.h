#ifndef VESK_MATERIALS_LEGACY_LEGACYMATERIALPOINT_H
#define VESK_MATERIALS_LEGACY_LEGACYMATERIALPOINT_H

// A material of the older tensor interface (NDMaterial) seen through the
// index-notation interface (NDMaterialLT) that the brick template drives: the
// strain increment goes in as a straintensor, stress and tangent come back
// as index-notation tensors. The NDMaterial is held by the point's
// MatPoint3D (the Gauss point of the variable-node brick, which owns it and
// whose numbers, coordinates and weights the brick sets); a copy holds the
// NDMaterial's own copy. Its restart record is refused: the older materials
// keep none the bricks could rely on.

#include "materials/legacy/MatPoint3D.h"
#include "materials/nd/NDMaterial.h"
#include "materials/nd/NDMaterialLT.h"

class LegacyMaterialPoint : public NDMaterialLT {
public:
    // Takes ownership of `material`, which must not be null.
    explicit LegacyMaterialPoint(NDMaterial* material);

    int setTrialStrainIncr(const DTensor2& strainIncrement) override;
    int setTrialStrain(const DTensor2& strain) override;
    const DTensor2& getStressTensor() const override { return stress; }
    const DTensor2& getStrainTensor() const override { return strain; }
    const DTensor2& getPlasticStrainTensor() const override { return plasticStrain; }
    const DTensor4& getTangentTensor() const override { return tangent; }
    double getEnergyDensity_SE_Incr() const override { return 0.0; }
    int commitState() override;
    int revertToLastCommit() override;
    int revertToStart() override;
    NDMaterialLT* getCopy() const override;
    double getRho() const override { return point.getNDMat()->getRho(); }
    void zeroStrain() override {}
    void setStressTensor(const DTensor2&) override {}
    void Print(std::ostream& s, int flag = 0) override { point.getNDMat()->Print(s, flag); }
    int sendSelf(int commitTag, Channel& channel) override;
    int receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker& broker) override;

    NDMaterial& material() { return *point.getNDMat(); }
    MatPoint3D& gaussPoint() { return point; }
    const MatPoint3D& gaussPoint() const { return point; }

private:
    // Reads stress, strains and tangent back from the older material.
    void refresh();

    MatPoint3D point;
    DTensor2 stress{3, 3, 0.0};
    DTensor2 strain{3, 3, 0.0};
    DTensor2 plasticStrain{3, 3, 0.0};
    DTensor4 tangent{3, 3, 3, 3, 0.0};
};

#endif
