#ifndef VESK_MATERIALS_ELASTOPLASTIC_CONCRETEDAMAGEMODEL_H
#define VESK_MATERIALS_ELASTOPLASTIC_CONCRETEDAMAGEMODEL_H

// Plain concrete with separate tension and compression damage: an elastic
// effective (undamaged) stress, corrected in compression by a plastic rate of
// intensity beta; a spectral split of the effective stress into its positive
// part P+ = sum of max(l_i, 0) v_i (x) v_i and negative part P- = sigma - P+;
// two damage radii raised by the equivalent stresses of the parts,
// tau+ = sqrt(P+ : C^-1 : P+) and tau- = sqrt(sqrt(3) (K |s_oct| + |t_oct|))
// of the octahedral normal and shear stresses of P-; the damages
//   d+ = 1 - (r0+ / r+) exp(A+ (1 - r+ / r0+)),
//   d- = 1 - (r0- / r-) (1 - A-) - A- exp(B- (1 - r- / r0-)),
// and the stress (1 - d+) P+ + (1 - d-) P-. The tangent handed to the
// elements is the undamaged elastic stiffness. The ten constants and the
// damage scalars are single precision, the tensors double precision.
//
// Every trial starts from the committed radii and damages, so a rejected
// step leaves no damage behind; revertToLastCommit restores them. A trial
// whose stress is not a number returns -1 with the committed state kept.

#include <iosfwd>

#include "materials/elastoplastic/NDLaw.h"
#include "materials/elastoplastic/SmallTensors.h"

namespace elastoplastic::concrete_damage {
// The damage scalars, in the order of the damage record: d+, d-, r+, r-, and
// the compressive damage increment.
struct Damage {
    float tensile = 0.0f, compressive = 0.0f;
    float tensileRadius = 0.0f, compressiveRadius = 0.0f;
    float compressiveIncrement = 0.0f;
};
// A point's state: its damage, the stress, the strain, the plastic strain of
// the committed steps and the effective (undamaged) stress.
struct State : Damage {
    Tensor2 stress, strain, plastic, effective;
};
}  // namespace elastoplastic::concrete_damage

class ConcreteDamageModel : public NDLaw<ConcreteDamageModel, elastoplastic::concrete_damage::State> {
public:
    using Damage = elastoplastic::concrete_damage::Damage;
    using State = elastoplastic::concrete_damage::State;
    static const int classTag;

    ConcreteDamageModel(int tag, float mass_density, float elastic_modulus, float poisson_ratio,
                        float plastic_rate_intensity_beta, float compressive_K, float initial_damage_radius_tensile,
                        float initial_damage_radius_compressive, float mesh_objective_tensile_A,
                        float mesh_objective_compressive_A, float mesh_objective_compressive_B);
    // An empty material for a restart record.
    ConcreteDamageModel();

    int setTrialStrainIncr(const DTensor2& strainIncrement) override;
    int revertToStart() override;
    NDMaterialLT* getCopy() const override;
    // Strain and plastic strain zero, and no plastic strain in the step.
    void zeroStrain() override;
    // An undamaged initial stress: the effective stress is the stress.
    void setStressTensor(const DTensor2& stress) override;
    // Where the stress, taken as the undamaged effective stress a start
    // imposes, lies beyond a damage surface at the present radii (tau+ above
    // r+ or tau- above r-, as the damage update compares them): the
    // criterion's value and its radius.
    std::string startOutsideSurface(const DTensor2& stress) const override;
    int internalVariableCount() const override { return 1; }
    InternalVariableView internalVariable(int index) const override;
    void Print(std::ostream& s, int flag = 0) override;
    // The plastic strain of the step joins the committed one; the stress of
    // the state gone back to follows from its damage.
    void afterCommit();
    void afterRevert();

    // Restart record: one Vector of the tag, the ten constants, the committed
    // damages and radii, effective stress, strain and plastic strain.
    void record(RecordIO& r);
    void afterReceive();
    static constexpr const char* sendFailure =
        "ConcreteDamageModel::sendSelf -- could not send the material record\n";
    static constexpr const char* receiveFailure =
        "ConcreteDamageModel::receiveSelf -- could not receive the material record\n";

    // The damage scalars of the trial state. The published plastic strain is
    // that of the committed steps.
    const Damage& trialDamage() const { return trial; }
    const Tensor2& effectiveStress() const { return trial.effective; }

    // The positive and negative parts of a symmetric tensor by its
    // eigenvalues and eigenvectors, and the negative part's eigenvalues.
    static void SplitStress(const Tensor2& s, Tensor2& pos, Tensor2& neg, double (&negEigen)[3]);
    // sqrt(sqrt(3) (K |s_oct| + |t_oct|)) of the eigenvalues l.
    static float GetEquivStressCompress(const double (&l)[3], float K);

private:
    void elasticTensors();
    Tensor2 stiffnessTimes(const Tensor2& e) const;
    Tensor2 complianceTimes(const Tensor2& s) const;
    void computeEffectiveStress(const Tensor2& de);
    void computeCauchyStress();
    void updateDamageVariables();

    // The density (the base's rho) holds a single-precision value too.
    float E = 0, nu = 0, beta = 0, K = 0, r0t = 0, r0c = 0, At = 0, Ac = 0, Bc = 0;
    float mu = 0, lambda = 0, complianceShear = 0, complianceNu = 0, complianceScale = 0;
    Tensor2 plasticIncrement;  // the plastic strain of the trial step
};

#endif
