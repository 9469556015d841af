#ifndef VESK_MATERIALS_COSSERAT_COSSERATELASTICISOTROPIC3D_H
#define VESK_MATERIALS_COSSERAT_COSSERATELASTICISOTROPIC3D_H

#include "domain/RecordIO.h"
#include "materials/cosserat/Cosserat3DMaterial.h"

// Isotropic law of a Cosserat tensor pair: s_ij = a tr(e) delta_ij + b e_ij +
// c e_ji, and its rank-4 tensor E_ijkl = a d_ij d_kl + b d_ik d_jl + c d_il d_jk
// (flattened at 9 (3i + j) + 3k + l). The force law has (lambda, mu + chi,
// mu), the twist law (pi1, pi3, pi2).
struct CosseratIsotropicLaw {
    double a = 0.0, b = 0.0, c = 0.0;
    void apply(const double* e, double* s) const {
        const double tr = e[0] + e[4] + e[8];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) s[3 * i + j] = b * e[3 * i + j] + c * e[3 * j + i] + (i == j ? a * tr : 0.0);
    }
    void tensor(double* E) const {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k)
                    for (int l = 0; l < 3; ++l)
                        E[27 * i + 9 * j + 3 * k + l] = (i == j && k == l ? a : 0.0) + (i == k && j == l ? b : 0.0) +
                                                        (i == l && j == k ? c : 0.0);
    }
};

// The isotropic elastic Cosserat material (class tag 35): force stress
// sigma_ij = lambda eps_kk d_ij + (mu + chi) eps_ij + mu eps_ji, couple stress
// m_ij = pi1 kappa_kk d_ij + pi2 kappa_ji + pi3 kappa_ij. The elastoplastic
// von Mises material builds on it (same constants, same elastic law).
class CosseratElasticIsotropic3D : public Recorded<CosseratElasticIsotropic3D, Cosserat3DMaterial> {
public:
    static const int classTag;

    CosseratElasticIsotropic3D(int tag, double rho, double lambda, double mu, double chi, double pi1, double pi2,
                               double pi3);
    // Tag 0 and zero constants, for a restart record to fill.
    CosseratElasticIsotropic3D();

    double getRho() override { return rho; }
    double get_el_lambda() const { return el_lambda; }
    double get_el_mu() const { return el_mu; }
    double get_el_chi() const { return el_chi; }
    double get_el_pi1() const { return el_pi1; }
    double get_el_pi2() const { return el_pi2; }
    double get_el_pi3() const { return el_pi3; }

    using Cosserat3DMaterial::setTrialStrainIncr;
    int setTrialStrainIncr(const DTensor1& v) override;
    int setTrialForceStrainIncr(const DTensor2& dEps);
    int setTrialTwistStrainIncr(const DTensor2& dKappa);
    int setTrialForceStrain(const DTensor2& eps);
    int setTrialTwistStrain(const DTensor2& kappa);

    // The 18x18 tangent, in storage of the calling thread that its next
    // such call on any material of the class overwrites.
    const DTensor2& getTangent() override;
    void tangentBlocks(double (&force)[81], double (&twist)[81]) const override;
    // The rank-4 force tangent, per thread likewise.
    const DTensor4& getTangentTensor() override;
    void compute_force_tangent_tensor();
    void compute_twist_tangent_tensor();
    static void flatten_81tensor_to_81matrix(const DTensor4& T, DTensor2& M);

    const DTensor2& getForceStress() const override { return TrialForceStress; }
    const DTensor2& getTwistStress() const override { return TrialTwistStress; }
    // The trial stresses as a general vector, per thread likewise.
    const DTensor1& getGeneralStress() override;
    const DTensor2& getForceStrain() const override { return TrialForceStrain; }
    const DTensor2& getTwistStrain() const override { return TrialTwistStrain; }
    const DTensor2& getPlasticForceStrain() const override { return ZeroStrain; }
    const DTensor2& getPlasticTwistStrain() const override { return ZeroStrain; }

    int commitState() override;
    int revertToLastCommit() override;
    int revertToStart() override;
    void zeroStrain() override;
    Cosserat3DMaterial* getCopy() override;
    const char* getType() const override { return "ThreeDimensionalCosseratElasticIsotropic"; }
    // The family's record of the seven constants and the four committed
    // tensors; a record cut short changes nothing.
    void record(RecordIO& r);
    void Print(std::ostream& s, int flag = 0) override;
    int getObjectSize() override { return static_cast<int>(sizeof(*this)) + 8 * 9 * 8; }

protected:
    CosseratElasticIsotropic3D(int tag, int classTag, double rho, double lambda, double mu, double chi, double pi1,
                               double pi2, double pi3);

    CosseratIsotropicLaw forceLaw() const { return {el_lambda, el_mu + el_chi, el_mu}; }
    CosseratIsotropicLaw twistLaw() const { return {el_pi1, el_pi3, el_pi2}; }
    // Trial strains = committed + increments; trial stresses = committed +
    // the elastic law of the increments.
    void elasticPredictor(const double* dEps, const double* dKappa);
    // The seven constants of a restart record, in record order, and the
    // four committed tensors (stress, twist stress, strain, twist strain).
    void storeConstants(const double* v);
    // The items of a restart record of the family: the tag (an ID of one),
    // the constants (a Vector), then each of `count` tensors as a 3x3
    // Matrix. The first item that fails prints className, the direction's
    // words and the item's text (idData, vectorData, then the tensor's own
    // text of the direction). True after a record read whole, with the tag
    // set and the tensors filled; the constants are read in place, for the
    // caller to take.
    static constexpr int kMostRecordTensors = 6;
    bool familyRecord(RecordIO& r, const char* className, RecordIO::Span constants, DTensor2* const* tensors,
                      const char* const* sendTexts, const char* const* receiveTexts, int count);

    double rho = 0.0;
    double el_lambda = 0.0, el_mu = 0.0, el_chi = 0.0, el_pi1 = 0.0, el_pi2 = 0.0, el_pi3 = 0.0;
    DTensor2 TrialForceStress{3, 3, 0.0}, TrialTwistStress{3, 3, 0.0};
    DTensor2 TrialForceStrain{3, 3, 0.0}, TrialTwistStrain{3, 3, 0.0};
    DTensor2 CommitForceStress{3, 3, 0.0}, CommitTwistStress{3, 3, 0.0};
    DTensor2 CommitForceStrain{3, 3, 0.0}, CommitTwistStrain{3, 3, 0.0};

    static const DTensor2 ZeroStrain;
};

#endif
