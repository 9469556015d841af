#ifndef VESK_MATERIALS_ND_ELASTICISOTROPIC3DST_H
#define VESK_MATERIALS_ND_ELASTICISOTROPIC3DST_H

#include <memory>

#include "domain/RecordIO.h"
#include "materials/nd/NDMaterialST.h"

// Linear elastic isotropic material in single precision: Young's modulus E,
// Poisson's ratio nu and mass density rho in double, the state in float. The
// elastic law is that of ElasticIsotropic3DLT: with G = E / (2 (1 + nu)) and
// lambda = nu E / ((1 - 2 nu)(1 + nu)), a strain increment de from the
// committed state gives the stress increment 2 G de + lambda tr(de) I. The
// tangent tensor is formed from E and nu when the object is made or read
// back; the copies made for Gauss points share it read-only.
//
// Restart record, in this order: an ID with the tag; a Vector of E, nu, rho;
// the committed stress and the committed strain, each a 3x3 Matrix. Reading
// it back sets the trial state to the committed one.
class ElasticIsotropic3DST : public Recorded<ElasticIsotropic3DST, NDMaterialST> {
public:
    static const int classTag;

    ElasticIsotropic3DST(int tag, double E, double nu, double rho);
    // An empty material (tag 0, zero constants) for a restart record to fill.
    ElasticIsotropic3DST();

    int getObjectSize() override { return 8; }
    void Print(std::ostream& s, int flag = 0) override;

    double getRho() const override { return rho; }
    double getE() const override { return E; }
    double getv() const override { return nu; }

    Voigt getTangent() const override;
    int setTrialStrain(const Strain& strain) override;
    int setTrialStrainIncr(const Strain& increment) override;
    const Tangent& getTangentTensor() const override { return *Ee; }
    const Strain& getStressTensor() const override { return TrialStress; }
    const Strain& getStrainTensor() const override { return TrialStrain; }
    const Strain& getPlasticStrainTensor() const override { return zeroTensor(); }

    // An elastic model has no hardening, back stress or yield radius.
    double passLinearH_k() const override { return 0.0; }
    double passLinearH_alpha() const override { return 0.0; }
    double passAF_ha() const override { return 0.0; }
    double getLinearH_k() const override { return 0.0; }
    double getLinearH_alpha() const override { return 0.0; }
    double getAF_ha() const override { return 0.0; }
    double getYieldRadius() const override { return 0.0; }
    double getAvgYieldRadius() const override { return 0.0; }
    double getIncrYieldRadius() const override { return 0.0; }
    const Strain& getBackStress() const override { return zeroTensor(); }
    const Strain& getAvgStressTensor() const override { return AvgStress; }
    const Strain& getIncrStrainTensor() const override { return IncrStrain; }
    const Strain& getIncrPlasticStrainTensor() const override { return zeroTensor(); }
    const Strain& getAvgBackStress() const override { return zeroTensor(); }
    const Strain& getIncrBackStress() const override { return zeroTensor(); }

    int commitState() override;
    int revertToLastCommit() override;
    // Strains and stresses back to zero; the step's average stress and strain
    // increment and the constants stay.
    int revertToStart() override;
    NDMaterialST* getCopy() const override;
    const char* getType() const override { return "ThreeDimensional"; }
    bool isLinearElastic() const override { return true; }

    // Restart record: an ID of the tag, a Vector of E, nu and rho, the
    // committed stress and strain as 3 x 3 matrices; a record cut short
    // changes nothing.
    void record(RecordIO& r);
    void zeroStrain() override;

private:
    // A copy of source for a Gauss point: its constants, its tangent shared,
    // a zero state.
    ElasticIsotropic3DST(const ElasticIsotropic3DST& source, int);
    // A new tangent, Ee(i, j, k, l) = lambda d_ij d_kl + G (d_ik d_jl + d_il d_jk).
    void compute_tangent_tensor();

    Strain TrialStrain;
    Strain TrialStress;
    Strain CommitStress;
    Strain CommitStrain;
    double E = 0.0;
    double nu = 0.0;
    double rho = 0.0;
    Strain AvgStress;   // mean of the trial and committed stress, at commit
    Strain IncrStrain;  // strain increment of the last committed step
    std::shared_ptr<const Tangent> Ee;
};

#endif
