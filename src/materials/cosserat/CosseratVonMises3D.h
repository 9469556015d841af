#ifndef VESK_MATERIALS_COSSERAT_COSSERATVONMISES3D_H
#define VESK_MATERIALS_COSSERAT_COSSERATVONMISES3D_H

#include "materials/cosserat/CosseratElasticIsotropic3D.h"

// The von Mises Cosserat material (class tag 36): the isotropic Cosserat
// elasticity, the yield surface
//   f = sqrt(sym(s):sym(s) + skew(m):skew(m) / l^2) - sqrt(2/3) k
// (s the force-stress deviator, m the couple stress, l the plastic internal
// length; with l <= 1e-12 the couple stress is left out), associated flow and
// linear isotropic hardening of the radius k at rate isotropic_H.
//
// A strain increment is integrated in one explicit step: the elastic
// predictor, the fraction of the path inside the surface found by Brent's
// search, and one plastic corrector with the multiplier of the consistency
// condition at the predicted stress. The tangent reported is the elastic one.
// Every call starts from the committed state (stresses, radius and plastic
// strains). A multiplier that cannot be formed (zero denominator, not a
// number) makes setTrialStrainIncr return -1.
class CosseratVonMises3D : public Recorded<CosseratVonMises3D, CosseratElasticIsotropic3D> {
public:
    static const int classTag;

    CosseratVonMises3D(int tag, double rho, double lambda, double mu, double chi, double pi1, double pi2, double pi3,
                       double pl_const_intern_l, double von_mises_radius, double isotropic_H);
    CosseratVonMises3D();

    double get_pl_const_intern_l() const { return pl_const_intern_l; }
    // The committed radius.
    double get_vm_k() const { return vm_k; }
    double get_trial_vm_k() const { return trial_vm_k; }
    double get_initial_vm_k() const { return initial_vm_k; }
    double get_isotropic_H() const { return isotropic_H; }

    using Cosserat3DMaterial::setTrialStrainIncr;
    int setTrialStrainIncr(const DTensor1& v) override;
    int compute_stress(const DTensor2& dEps, const DTensor2& dKappa);
    int Forward_Euler(const DTensor2& dEps, const DTensor2& dKappa);

    const DTensor2& getPlasticForceStrain() const override { return TrialPlasticForceStrain; }
    const DTensor2& getPlasticTwistStrain() const override { return TrialPlasticTwistStrain; }

    // The yield surface of the stress pair against the trial radius, its
    // gradients, the hardening rate of flow directions (a, b) and the plastic
    // multiplier of strain increments at a stress pair. Each gradient with
    // q = 0 warns and is returned undivided; get_dlambda warns and answers
    // 1.0 for a zero denominator, the NaN for a NaN.
    double get_yield_surface_val(const DTensor2& sigma, const DTensor2& m) const;
    DTensor2 get_df_over_dsigma(const DTensor2& sigma, const DTensor2& m) const;
    DTensor2 get_df_over_dt(const DTensor2& sigma, const DTensor2& m) const;
    double get_k_bar(const DTensor2& a, const DTensor2& b) const;
    double get_dlambda(const DTensor2& dEps, const DTensor2& dKappa, const DTensor2& sigma, const DTensor2& m) const;

    int commitState() override;
    int revertToLastCommit() override;
    int revertToStart() override;
    Cosserat3DMaterial* getCopy() override;
    // The family's record of eleven constants (the elastic ones, the plastic
    // length, the committed and initial radius, the hardening modulus) and
    // the six committed tensors (the plastic strains last).
    void record(RecordIO& r);
    void Print(std::ostream& s, int flag = 0) override;
    int getObjectSize() override { return static_cast<int>(sizeof(*this)) + 12 * 9 * 8; }

private:
    // The kernels on row-major 3x3 arrays. yieldValue reads the radius k.
    double yieldValue(const double* s, const double* m, double k) const;
    double invariantQ(const double* s, const double* m) const;
    void forceGradient(const double* s, const double* m, double* n) const;
    void twistGradient(const double* s, const double* m, double* n) const;
    double kBar(const double* a, const double* b) const;
    // The multiplier, and whether it could be formed.
    double dlambda(const double* dEps, const double* dKappa, const double* s, const double* m, bool& sound) const;
    int integrate(const double* dEps, const double* dKappa);

    double pl_const_intern_l = 0.0;
    double initial_vm_k = 0.0;
    double isotropic_H = 0.0;
    double trial_vm_k = 0.0;
    double vm_k = 0.0;
    DTensor2 TrialPlasticForceStrain{3, 3, 0.0}, TrialPlasticTwistStrain{3, 3, 0.0};
    DTensor2 CommitPlasticForceStrain{3, 3, 0.0}, CommitPlasticTwistStrain{3, 3, 0.0};

    static constexpr double zero_tolerance = 1e-12;
    static constexpr int zbrent_max_iterations = 20;
    static constexpr double zbrent_tolerance = 1e-7;
};

#endif
