#ifndef VESK_MATERIALS_NEW_TEMPLATE_VONMISESCOMPONENTS_H
#define VESK_MATERIALS_NEW_TEMPLATE_VONMISESCOMPONENTS_H

// Linear isotropic elasticity, the von Mises yield function and flow, and the
// linear isotropic, linear kinematic and Armstrong-Frederick laws of the
// component-assembled material.

#include "materials/new_template/Components.h"

namespace new_template {

// E and nu from material constants (plain indices):
// E_ijkl = lambda d_ij d_kl + 2G Is_ijkl.
class Isotropic_Elastic : public Cloneable<Isotropic_Elastic, ElasticState> {
public:
    static const int classTag;
    Isotropic_Elastic(int E = 0, int nu = 0, const Tensor2& stress = {}, const Tensor2& strain = {})
        : Cloneable(classTag, "Isotropic_Elastic", stress, strain) {
        setIdx(E, nu);
    }
    bool check(const MaterialParameter& s, std::ostream& why) const override;
    void getElasticStiffness(const Tensor2&, const Tensor2&, const MaterialParameter& s, Tensor4& E) const override;
};

// f = |s| - sqrt(2/3) k, s = dev(sigma - alpha); k from (source 0 or 1, k),
// alpha from (2, index) or none (any other source).
class VM_YF : public Cloneable<VM_YF, YieldFunction> {
public:
    static const int classTag;
    VM_YF(int kSource = -1, int k = 0, int alphaSource = -1, int alpha = 0) : Cloneable(classTag, "VM_YF") {
        setIdx(kSource, k, alphaSource, alpha);
    }
    bool check(const MaterialParameter& s, std::ostream& why) const override;
    double YieldFunctionValue(const Tensor2& sigma, const MaterialParameter& s) const override;
    void StressDerivative(const Tensor2& sigma, const MaterialParameter& s, Tensor2& n) const override;
    double InScalarDerivative(const Tensor2&, const MaterialParameter&, int which) const override;
    void InTensorDerivative(const Tensor2& sigma, const MaterialParameter& s, int which, Tensor2& d) const override;
};

// m = s / |s| (associated with VM_YF).
class VM_PF : public Cloneable<VM_PF, PlasticFlow> {
public:
    static const int classTag;
    VM_PF(int alphaSource = -1, int alpha = 0) : Cloneable(classTag, "VM_PF") { setIdx(alphaSource, alpha); }
    bool check(const MaterialParameter& s, std::ostream& why) const override;
    void PlasticFlowTensor(const Tensor2& sigma, const Tensor2&, const MaterialParameter& s, Tensor2& m) const override;
    void Dm_Ds(const Tensor2& sigma, const Tensor2&, const MaterialParameter& s, Tensor4& D) const override;
    void Dm_Dkin(const Tensor2& sigma, const Tensor2&, const MaterialParameter& s, int which,
                 Tensor4& D) const override;

private:
    // (I - m (x) m) / |s|; false where s = 0.
    bool projector(const Tensor2& sigma, const MaterialParameter& s, Tensor4& A) const;
};

// H = a sqrt(2/3 m:m), a a material constant.
class Linear_Eeq : public Cloneable<Linear_Eeq, ScalarEvolution> {
public:
    static const int classTag;
    explicit Linear_Eeq(int a = 0) : Cloneable(classTag, "Linear_Eeq") { setIdx(a); }
    bool check(const MaterialParameter& s, std::ostream& why) const override { return constantOk(s, idx(0), why); }
    double H(const PlasticFlow& pf, const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s) const override;
    void DH_Ds(const PlasticFlow& pf, const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s,
               Tensor2& d) const override;
    double DH_Diso(const PlasticFlow& pf, const Tensor2& sigma, const Tensor2& eps,
                   const MaterialParameter& s) const override;
    void DH_Dkin(const PlasticFlow& pf, const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s,
                 int which, Tensor2& d) const override;

private:
    // a (2/3) m : D / eq(m), D a derivative of m; zero where m = 0.
    void chain(const PlasticFlow& pf, const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s,
               const Tensor4& D, Tensor2& d) const;
};

// h = ha dev(m).
class Linear_Eij : public Cloneable<Linear_Eij, TensorEvolution> {
public:
    static const int classTag;
    explicit Linear_Eij(int ha = 0) : Cloneable(classTag, "Linear_Eij") { setIdx(ha); }
    bool check(const MaterialParameter& s, std::ostream& why) const override { return constantOk(s, idx(0), why); }
    void Hij(const PlasticFlow& pf, const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s,
             Tensor2& h) const override;
    void DHij_Ds(const PlasticFlow& pf, const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s,
                 Tensor4& d) const override;
    void DHij_Diso(const PlasticFlow& pf, const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s,
                   Tensor2& d) const override;
    void DHij_Dkin(const PlasticFlow& pf, const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s,
                   int which, Tensor4& d) const override;
};

// h = 2/3 ha m - Cr eq(m) alpha, eq(m) = sqrt(2/3 m:m); m itself, not its
// deviator. Indices: ha, Cr (constants), alpha (internal tensor).
class AF_Eij : public Cloneable<AF_Eij, TensorEvolution> {
public:
    static const int classTag;
    AF_Eij(int ha = 0, int Cr = 0, int alpha = 0) : Cloneable(classTag, "AF_Eij") { setIdx(ha, Cr, alpha); }
    bool check(const MaterialParameter& s, std::ostream& why) const override;
    void Hij(const PlasticFlow& pf, const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s,
             Tensor2& h) const override;
    void DHij_Ds(const PlasticFlow& pf, const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s,
                 Tensor4& d) const override;
    void DHij_Diso(const PlasticFlow& pf, const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s,
                   Tensor2& d) const override;
    void DHij_Dkin(const PlasticFlow& pf, const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s,
                   int which, Tensor4& d) const override;

private:
    void chain(const PlasticFlow& pf, const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s,
               const Tensor4& D, Tensor4& d) const;
};

}  // namespace new_template

#endif
