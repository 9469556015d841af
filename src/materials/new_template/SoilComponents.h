#ifndef VESK_MATERIALS_NEW_TEMPLATE_SOILCOMPONENTS_H
#define VESK_MATERIALS_NEW_TEMPLATE_SOILCOMPONENTS_H

// Pressure-dependent elasticities, the Drucker-Prager cone and the modified
// Cam-Clay components of the component-assembled material. p = -tr(sigma)/3
// (compression positive), s the deviator, e = e0 + (1 + e0) tr(epsilon) the
// current void ratio.

#include "materials/new_template/Components.h"

namespace new_template {

// Isotropic stiffness from a bulk and a shear modulus that follow p; the
// classes differ in the moduli only.
class PressureElastic : public ElasticState {
public:
    using ElasticState::ElasticState;
    void getElasticStiffness(const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s,
                             Tensor4& E) const override;
    void stiffnessDerivative(const Tensor2& sigma, const Tensor2& eps, const Tensor2& m, const MaterialParameter& s,
                             Tensor4& D) const override;

protected:
    // The moduli at a state and their derivatives by p (0 on a floor).
    struct Moduli {
        double K = 0.0, G = 0.0, dKdp = 0.0, dGdp = 0.0;
    };
    virtual Moduli moduli(const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s) const = 0;

public:
    bool admissible(const Tensor2& sigma, const MaterialParameter& s, std::ostream* why) const override;
    double shearModulus(const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s) const override {
        return moduli(sigma, eps, s).G;
    }
};

// e-ln p elasticity: K = (1 + e) p / kappa, at least K_c; G from nu.
// Indices: kappa, nu, K_c, e0 (constants, 2 or more).
class elnp_Elastic : public Cloneable<elnp_Elastic, PressureElastic> {
public:
    static const int classTag;
    elnp_Elastic(int kappa = 0, int nu = 0, int Kc = 0, int e0 = 0, const Tensor2& stress = {},
                 const Tensor2& strain = {})
        : Cloneable(classTag, "elnp_Elastic", stress, strain) {
        setIdx(kappa, nu, Kc, e0);
    }
    bool check(const MaterialParameter& s, std::ostream& why) const override;

protected:
    Moduli moduli(const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s) const override;
};

// E = E0 (p / p_ref)^m, at least k_cut E0; constant nu.
// Indices: E0, nu, m, p_ref, k_cut (constants, 2 or more).
class PressureDependent_Elastic : public Cloneable<PressureDependent_Elastic, PressureElastic> {
public:
    static const int classTag;
    PressureDependent_Elastic(int E0 = 0, int nu = 0, int m = 0, int pRef = 0, int kCut = 0,
                              const Tensor2& stress = {}, const Tensor2& strain = {})
        : Cloneable(classTag, "PressureDependent_Elastic", stress, strain) {
        setIdx(E0, nu, m, pRef, kCut);
    }
    bool check(const MaterialParameter& s, std::ostream& why) const override;

protected:
    Moduli moduli(const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s) const override;
};

// The Drucker-Prager cone f = |s| - sqrt(2/3) M p, s = dev(sigma - p alpha);
// M from (0 or 1, k), alpha from (2, k) or none (-1). The SANISAND 2004 yield
// function is the same cone with M its constant m (DM04_YF).
class ConeYF : public YieldFunction {
public:
    using YieldFunction::YieldFunction;
    bool check(const MaterialParameter& s, std::ostream& why) const override;
    double YieldFunctionValue(const Tensor2& sigma, const MaterialParameter& s) const override;
    void StressDerivative(const Tensor2& sigma, const MaterialParameter& s, Tensor2& n) const override;
    double InScalarDerivative(const Tensor2& sigma, const MaterialParameter& s, int which) const override;
    void InTensorDerivative(const Tensor2& sigma, const MaterialParameter& s, int which, Tensor2& d) const override;
};

class DP_YF : public Cloneable<DP_YF, ConeYF> {
public:
    static const int classTag;
    DP_YF(int MSource = -1, int M = 0, int alphaSource = -1, int alpha = 0) : Cloneable(classTag, "DP_YF") {
        setIdx(MSource, M, alphaSource, alpha);
    }
    // The apex of an open cone is the origin.
    bool apex(const MaterialParameter& s, Tensor2& sigma) const override;
};

// The flow of the same cone form with its own slope m (associated when the
// pair of m is that of M).
class DP_PF : public Cloneable<DP_PF, PlasticFlow> {
public:
    static const int classTag;
    DP_PF(int mSource = -1, int m = 0, int alphaSource = -1, int alpha = 0) : Cloneable(classTag, "DP_PF") {
        setIdx(mSource, m, alphaSource, alpha);
    }
    bool check(const MaterialParameter& s, std::ostream& why) const override;
    void PlasticFlowTensor(const Tensor2& sigma, const Tensor2&, const MaterialParameter& s, Tensor2& m) const override;
    void Dm_Ds(const Tensor2& sigma, const Tensor2&, const MaterialParameter& s, Tensor4& D) const override;
    void Dm_Diso(const Tensor2& sigma, const Tensor2&, const MaterialParameter& s, Tensor2& D) const override;
    void Dm_Dkin(const Tensor2& sigma, const Tensor2&, const MaterialParameter& s, int which,
                 Tensor4& D) const override;
};

// Modified Cam-Clay: f = q^2 - M^2 p (p0 - p); M a constant (0, k), p0 an
// internal scalar (1, k). The flow is the gradient of the same ellipse.
class CC_YF : public Cloneable<CC_YF, YieldFunction> {
public:
    static const int classTag;
    CC_YF(int MSource = -1, int M = 0, int p0Source = -1, int p0 = 0) : Cloneable(classTag, "CC_YF") {
        setIdx(MSource, M, p0Source, p0);
    }
    bool check(const MaterialParameter& s, std::ostream& why) const override;
    double YieldFunctionValue(const Tensor2& sigma, const MaterialParameter& s) const override;
    void StressDerivative(const Tensor2& sigma, const MaterialParameter& s, Tensor2& n) const override;
    double InScalarDerivative(const Tensor2& sigma, const MaterialParameter& s, int which) const override;
};

class CC_PF : public Cloneable<CC_PF, PlasticFlow> {
public:
    static const int classTag;
    CC_PF(int MSource = -1, int M = 0, int p0Source = -1, int p0 = 0) : Cloneable(classTag, "CC_PF") {
        setIdx(MSource, M, p0Source, p0);
    }
    bool check(const MaterialParameter& s, std::ostream& why) const override;
    void PlasticFlowTensor(const Tensor2& sigma, const Tensor2&, const MaterialParameter& s, Tensor2& m) const override;
    void Dm_Ds(const Tensor2& sigma, const Tensor2&, const MaterialParameter& s, Tensor4& D) const override;
    void Dm_Diso(const Tensor2& sigma, const Tensor2&, const MaterialParameter& s, Tensor2& D) const override;
};

// p0 hardening: H = (2p - p0) M^2 (1 + e) p0 / (lambda - kappa).
// Indices: M, lambda, kappa, e0 (constants), p0 (internal scalar).
class CC_Ev : public Cloneable<CC_Ev, ScalarEvolution> {
public:
    static const int classTag;
    CC_Ev(int M = 0, int lambda = 0, int kappa = 0, int e0 = 0, int p0 = 0) : Cloneable(classTag, "CC_Ev") {
        setIdx(M, lambda, kappa, e0, p0);
    }
    bool check(const MaterialParameter& s, std::ostream& why) const override;
    double H(const PlasticFlow&, const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s) const override;
    void DH_Ds(const PlasticFlow&, const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s,
               Tensor2& d) const override;
    double DH_Diso(const PlasticFlow&, const Tensor2& sigma, const Tensor2& eps,
                   const MaterialParameter& s) const override;

private:
    // M^2 (1 + e) / (lambda - kappa) and p0.
    double factor(const Tensor2& eps, const MaterialParameter& s, double& p0) const;
};

// The current void ratio e0 + (1 + e0) tr(epsilon).
inline double voidRatio(double e0, const Tensor2& eps) { return e0 + (1.0 + e0) * elastoplastic::trace(eps); }

}  // namespace new_template

#endif
