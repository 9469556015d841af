#ifndef VESK_MATERIALS_NEW_TEMPLATE_SANISANDCOMPONENTS_H
#define VESK_MATERIALS_NEW_TEMPLATE_SANISANDCOMPONENTS_H

// The SANISAND 2004 sand model as components of the component-assembled
// material: pressure-dependent elasticity, the cone yield surface around
// the back-stress ratio alpha, the dilatancy-based flow, and the laws of
// alpha (bounding surface with the reversal ratio alpha_in) and of the fabric
// tensor z. Stresses are tension-positive, p = -tr(sigma)/3.
//
// The flow's and the laws' derivatives are central differences of their
// own rates (the implicit methods need them; the rates are smooth away from
// p = 0 and r = 0).

#include "materials/new_template/SoilComponents.h"

namespace new_template {

// What the SANISAND components share at a stress: p, s, r = s - p alpha, the
// unit direction n of r (zero where p <= 0 or r = 0), cos 3 theta of n
// (clipped to [-1, 1]; 1 where p <= 0 when `unitAtTension`), and the Lode
// interpolation g = 2c / ((1 + c) - (1 - c) cos 3 theta).
struct SandPoint {
    double p = 0.0, nr = 0.0, cos3 = 0.0, g = 0.0;
    Tensor2 s, r, n;
    SandPoint(const Tensor2& sigma, const Tensor2& alpha, double c, bool unitAtTension);
};

// The critical void ratio e_r - lambda (p / Pat)^xi (e_r where p < 0) and
// the state parameter psi = e - e_c.
double criticalVoidRatio(double er, double lambda, double xi, double p, double Pat);

// G = G0 Pat (2.97 - e)^2 / (1 + e) sqrt(p_eff / Pat), p_eff = max(p, k_c Pat);
// K from nu. Indices: G0, nu, Pat, k_c, e0 (constants).
class DM04_Elastic : public Cloneable<DM04_Elastic, PressureElastic> {
public:
    static const int classTag;
    DM04_Elastic(int G0 = 0, int nu = 0, int Pat = 0, int kc = 0, int e0 = 0, const Tensor2& stress = {},
                 const Tensor2& strain = {})
        : Cloneable(classTag, "DM04_Elastic", stress, strain) {
        setIdx(G0, nu, Pat, kc, e0);
    }
    bool check(const MaterialParameter& s, std::ostream& why) const override;
    void explainFailure(const Tensor2& sigma, const MaterialParameter& s, std::ostream& why) const override;

protected:
    Moduli moduli(const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s) const override;
};

// The cone |dev(sigma - p alpha)| - sqrt(2/3) m p, m > 0 a constant.
class DM04_YF : public Cloneable<DM04_YF, ConeYF> {
public:
    static const int classTag;
    DM04_YF(int mSource = 0, int m = 0, int alphaSource = 2, int alpha = 0) : Cloneable(classTag, "DM04_YF") {
        setIdx(mSource, m, alphaSource, alpha);
    }
    bool check(const MaterialParameter& s, std::ostream& why) const override;
    double coneOpening(const MaterialParameter& s) const override;
};

// Derivatives by central differences of the component's own rate.
class NumericFlow : public PlasticFlow {
public:
    using PlasticFlow::PlasticFlow;
    void Dm_Ds(const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s, Tensor4& D) const override;
    void Dm_Dkin(const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s, int which,
                 Tensor4& D) const override;
};

class NumericTensorLaw : public TensorEvolution {
public:
    using TensorEvolution::TensorEvolution;
    void DHij_Ds(const PlasticFlow& pf, const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s,
                 Tensor4& d) const override;
    void DHij_Dkin(const PlasticFlow& pf, const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s,
                   int which, Tensor4& d) const override;

protected:
    // The rate the differences take: Hij, or its form that changes no state.
    virtual void quietRate(const PlasticFlow& pf, const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s,
                           Tensor2& h) const {
        Hij(pf, sigma, eps, s, h);
    }
};

// m = B n + C (n n) - (C + D)/3 d with the dilatancy D = A_d b,
// b = sqrt(2/3) g Mc exp(nd psi) - s:n / p, A_d = A0 (1 + <z:n>).
// Twelve (source, index) pairs: e0, e_r, lambda_c, xi, Pat, m, Mc, c, A0, nd
// (sources 0 or 1), alpha, z (source 2).
class DM04_PF : public Cloneable<DM04_PF, NumericFlow> {
public:
    static const int classTag;
    DM04_PF() : Cloneable(classTag, "DM04_PF") { setIdx(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); }
    template <class... I>
    explicit DM04_PF(I... pairs) : Cloneable(classTag, "DM04_PF") {
        static_assert(sizeof...(I) == 24);
        setIdx(pairs...);
    }
    bool check(const MaterialParameter& s, std::ostream& why) const override;
    void PlasticFlowTensor(const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s,
                           Tensor2& m) const override;
};

// dalpha = dLambda 2/3 h (alpha_b - alpha), alpha_b = sqrt(2/3) (g Mc
// exp(-nb psi) - m) n, h = b0 / max((alpha - alpha_in):n, 1e-12),
// b0 = G0 h0 (1 - ch e) (p / Pat)^(-1/2). alpha_in, the ratio at the last
// load reversal, is material state: it starts each update at its committed
// value, is reset to alpha when (alpha - alpha_in):n < 0, and is committed,
// reverted and written with the material.
// Indices: e0, e_r, lambda_c, xi, Pat, m, Mc, c, nb, h0, ch, G0 (constants),
// alpha, z (internal tensors).
class DM04_alpha_Eij : public Cloneable<DM04_alpha_Eij, NumericTensorLaw> {
public:
    static const int classTag;
    DM04_alpha_Eij() : Cloneable(classTag, "DM04_alpha_Eij") { setIdx(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); }
    template <class... I>
    explicit DM04_alpha_Eij(I... indices) : Cloneable(classTag, "DM04_alpha_Eij") {
        static_assert(sizeof...(I) == 14);
        setIdx(indices...);
    }
    bool check(const MaterialParameter& s, std::ostream& why) const override;
    bool holdsAt(const Tensor2& epsilon, const MaterialParameter& s, std::ostream& why) const override;
    void Hij(const PlasticFlow& pf, const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s,
             Tensor2& h) const override;
    void startIncrement(const Tensor2&, const MaterialParameter&) override { alphaIn_ = alphaInCommitted_; }
    void commitState() override { alphaInCommitted_ = alphaIn_; }
    void revertState() override { alphaIn_ = alphaInCommitted_; }
    int stateSize() const override { return 18; }
    void saveState(double* to) const override;
    void loadState(const double* from) override;
    const Tensor2& reversalRatio() const { return alphaIn_; }

protected:
    // The rate; `update` lets it reset alpha_in at a reversal.
    void rate(const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s, bool update, Tensor2& h) const;
    void quietRate(const PlasticFlow&, const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s,
                   Tensor2& h) const override {
        rate(sigma, eps, s, false, h);
    }

private:
    mutable Tensor2 alphaIn_{};
    Tensor2 alphaInCommitted_{};
};

// dz = -dLambda cz <tr m> (z_max n + z), only while the flow dilates.
// Indices: e0, e_r, lambda_c, xi, Pat, m, Mc, c, A0, nd, cz, z_max
// (constants), alpha, z (internal tensors).
class DM04_z_Eij : public Cloneable<DM04_z_Eij, NumericTensorLaw> {
public:
    static const int classTag;
    DM04_z_Eij() : Cloneable(classTag, "DM04_z_Eij") { setIdx(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); }
    template <class... I>
    explicit DM04_z_Eij(I... indices) : Cloneable(classTag, "DM04_z_Eij") {
        static_assert(sizeof...(I) == 14);
        setIdx(indices...);
    }
    bool check(const MaterialParameter& s, std::ostream& why) const override;
    void Hij(const PlasticFlow& pf, const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s,
             Tensor2& h) const override;
};

// The fabric rate both sand models share: -cz <tr m> (z_max n + z), n the
// direction of s - p alpha.
void sandFabricRate(const PlasticFlow& pf, const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s,
                    double cz, double zmax, const Tensor2& alpha, const Tensor2& z, Tensor2& h);

// ---------------------------------------------------------------- SANISAND 2008
// G = G0 Pat (2.97 - e)^2 / (1 + e) (p_c / Pat)^(1/2),
// K = K0 Pat (1 + e) / e (p_c / Pat)^(2/3), p_c = max(p, k_c Pat).
// Indices: G0, K0, Pat, k_c, e0 (constants).
class SANISAND_Elastic : public Cloneable<SANISAND_Elastic, PressureElastic> {
public:
    static const int classTag;
    SANISAND_Elastic(int G0 = 0, int K0 = 0, int Pat = 0, int kc = 0, int e0 = 0, const Tensor2& stress = {},
                     const Tensor2& strain = {})
        : Cloneable(classTag, "SANISAND_Elastic", stress, strain) {
        setIdx(G0, K0, Pat, kc, e0);
    }
    bool check(const MaterialParameter& s, std::ostream& why) const override;
    void explainFailure(const Tensor2& sigma, const MaterialParameter& s, std::ostream& why) const override;

protected:
    Moduli moduli(const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s) const override;
};

// f = 3/2 r:r - m^2 p^2 (1 - (p / p0)^20), r = s - p alpha: a cone closed by
// a cap at p0. Pairs: m (0), p0 (1), alpha (2).
class SANISAND_YF : public Cloneable<SANISAND_YF, YieldFunction> {
public:
    static const int classTag;
    SANISAND_YF(int mSource = 0, int m = 0, int p0Source = 1, int p0 = 0, int alphaSource = 2, int alpha = 0)
        : Cloneable(classTag, "SANISAND_YF") {
        setIdx(mSource, m, p0Source, p0, alphaSource, alpha);
    }
    bool check(const MaterialParameter& s, std::ostream& why) const override;
    double coneOpening(const MaterialParameter& s) const override;
    double YieldFunctionValue(const Tensor2& sigma, const MaterialParameter& s) const override;
    void StressDerivative(const Tensor2& sigma, const MaterialParameter& s, Tensor2& n) const override;
    double InScalarDerivative(const Tensor2& sigma, const MaterialParameter& s, int which) const override;
    void InTensorDerivative(const Tensor2& sigma, const MaterialParameter& s, int which, Tensor2& d) const override;
};

// m = sqrt(3/2) R n + (3/2 / p) X w s - (D + w)/3 d, R = sqrt(3/2) |r| / p,
// w = exp(-1000 R), D = (exp(nd psi) alpha_cc g - sqrt(3/2) alpha:n) A_d R.
// Thirteen pairs: e0, e_r, lambda, xi, Pat, alpha_cc, c, A0, nd, m, alpha, z, X.
class SANISAND_PF : public Cloneable<SANISAND_PF, NumericFlow> {
public:
    static const int classTag;
    SANISAND_PF() : Cloneable(classTag, "SANISAND_PF") {
        setIdx(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    }
    template <class... I>
    explicit SANISAND_PF(I... pairs) : Cloneable(classTag, "SANISAND_PF") {
        static_assert(sizeof...(I) == 26);
        setIdx(pairs...);
    }
    bool check(const MaterialParameter& s, std::ostream& why) const override;
    void PlasticFlowTensor(const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s,
                           Tensor2& m) const override;
};

// The cap pressure's rate H = (1 + e) p0 exp(-1000 R) / ((rho_c - kappa) e B).
// Indices: e0, Pat, alpha_cc, p_r, rho_c, theta_c, K0 (constants), p0
// (internal scalar), alpha (internal tensor).
class SANISAND_p0_bar : public Cloneable<SANISAND_p0_bar, ScalarEvolution> {
public:
    static const int classTag;
    SANISAND_p0_bar() : Cloneable(classTag, "SANISAND_p0_bar") { setIdx(0, 0, 0, 0, 0, 0, 0, 0, 0); }
    template <class... I>
    explicit SANISAND_p0_bar(I... indices) : Cloneable(classTag, "SANISAND_p0_bar") {
        static_assert(sizeof...(I) == 9);
        setIdx(indices...);
    }
    bool check(const MaterialParameter& s, std::ostream& why) const override;
    double H(const PlasticFlow&, const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s) const override;
    // By central differences.
    void DH_Ds(const PlasticFlow& pf, const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s,
               Tensor2& d) const override;
    double DH_Diso(const PlasticFlow& pf, const Tensor2& sigma, const Tensor2& eps,
                   const MaterialParameter& s) const override;
};

// dalpha = dLambda h R (alpha_b - alpha), alpha_b = sqrt(2/3) g A n,
// A = alpha_cc exp(-nb psi), h from the distance to the far side of the
// bounding surface. Indices: e0, e_r, lambda, xi, Pat, alpha_cc, c, nb, h0,
// ch, G0, m (constants), alpha (internal tensor).
class SANISAND_alpha_Eij : public Cloneable<SANISAND_alpha_Eij, NumericTensorLaw> {
public:
    static const int classTag;
    SANISAND_alpha_Eij() : Cloneable(classTag, "SANISAND_alpha_Eij") { setIdx(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); }
    template <class... I>
    explicit SANISAND_alpha_Eij(I... indices) : Cloneable(classTag, "SANISAND_alpha_Eij") {
        static_assert(sizeof...(I) == 13);
        setIdx(indices...);
    }
    bool check(const MaterialParameter& s, std::ostream& why) const override;
    bool holdsAt(const Tensor2& epsilon, const MaterialParameter& s, std::ostream& why) const override;
    void Hij(const PlasticFlow& pf, const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s,
             Tensor2& h) const override;
};

// The fabric law: indices as SANISAND_alpha_Eij's twelve constants, then
// cz, z_max (constants), alpha, z (internal tensors).
class SANISAND_z_Eij : public Cloneable<SANISAND_z_Eij, NumericTensorLaw> {
public:
    static const int classTag;
    SANISAND_z_Eij() : Cloneable(classTag, "SANISAND_z_Eij") { setIdx(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); }
    template <class... I>
    explicit SANISAND_z_Eij(I... indices) : Cloneable(classTag, "SANISAND_z_Eij") {
        static_assert(sizeof...(I) == 16);
        setIdx(indices...);
    }
    bool check(const MaterialParameter& s, std::ostream& why) const override;
    void Hij(const PlasticFlow& pf, const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s,
             Tensor2& h) const override;
};

}  // namespace new_template

#endif
