/*
 * Builds the pieces of a von Mises plasticity model: elastic stiffness, yield function, flow
 * direction and hardening laws, with derivatives by stress and internal variables. Components hold
 * positions, read through idx(), and take the numbers from the MaterialParameter of the call. The
 * yield function and the flow share relative(), which forms the shifted deviatoric stress s. The
 * hardening laws do not see s: they ask the given PlasticFlow for m and its derivatives and apply
 * the chain rule.
 */
#include "materials/new_template/VonMisesComponents.h"

#include <cmath>

#include "domain/ClassRegistry.h"

namespace new_template {

VESK_REGISTER(ElasticState, Isotropic_Elastic, 3205);
VESK_REGISTER(YieldFunction, VM_YF, 3206);
VESK_REGISTER(PlasticFlow, VM_PF, 3210);
VESK_REGISTER(ScalarEvolution, Linear_Eeq, 3214);
VESK_REGISTER(TensorEvolution, Linear_Eij, 3216);
VESK_REGISTER(TensorEvolution, AF_Eij, 3217);

using elastoplastic::dev;
using elastoplastic::dot;
using elastoplastic::norm;
using elastoplastic::outer;
using elastoplastic::sqrt_two_thirds;

// ------------------------------------------------------------ Isotropic_Elastic
bool Isotropic_Elastic::check(const MaterialParameter& s, std::ostream& why) const {
    // The bounds on nu are the poles of getElasticStiffness: 1 + nu is zero at -1, 1 - 2 nu at
    // 0.5.
    return rangeOk(s, idx(0), 0.0, INFINITY, false, true, "E", why) &&
           rangeOk(s, idx(1), -1.0, 0.5, true, true, "nu", why);
}

void Isotropic_Elastic::getElasticStiffness(const Tensor2&, const Tensor2&, const MaterialParameter& s,
                                            Tensor4& E) const {
    const double Ey = constant(s, idx(0)), nu = constant(s, idx(1));
    // With Ey = 200 and nu = 0.25, lambda = 50 / (0.5 * 1.25) = 80 and twoG = 200 / 1.25 = 160.
    const double lambda = Ey * nu / ((1.0 - 2.0 * nu) * (1.0 + nu));
    const double twoG = Ey / (1.0 + nu);
    E = lambda * deltaDelta() + twoG * symmetricIdentity();
}

// ------------------------------------------------------------ von Mises
namespace {
// s = dev(sigma - alpha) for the back stress named by (source, index).
double relative(const Tensor2& sigma, const MaterialParameter& st, int alphaSource, int alpha, Tensor2& s) {
    // Back stress indices count from 1, hence the -1. With a source other than 2 the index is not
    // looked at.
    s = alphaSource == 2 ? dev(sigma - st.getInternal_Tensor(alpha - 1)) : dev(sigma);
    return norm(s);
}
}  // namespace

bool VM_YF::check(const MaterialParameter& s, std::ostream& why) const {
    // The mask has one bit per source: 0b011 admits 0 and 1 for k, 0b100 admits 2 for alpha.
    if (!pairOk(s, idx(0), idx(1), 0b011, why)) return false;
    return idx(2) != 2 || pairOk(s, idx(2), idx(3), 0b100, why);
}

// For uniaxial stress 300 and no back stress, s = diag(200, -100, -100) and |s| = 244.95; with k =
// 300, sqrt(2/3) k is 244.95 too, so f = 0.
double VM_YF::YieldFunctionValue(const Tensor2& sigma, const MaterialParameter& st) const {
    const double k = scalarAt(st, idx(0), idx(1));
    Tensor2 s;
    return relative(sigma, st, idx(2), idx(3), s) - sqrt_two_thirds * k;
}

// s is already deviatoric, so the projector of the chain rule would leave s / |s| unchanged and is
// not applied. At s = 0 the norm has no gradient and n is zero.
void VM_YF::StressDerivative(const Tensor2& sigma, const MaterialParameter& st, Tensor2& n) const {
    Tensor2 s;
    const double ns = relative(sigma, st, idx(2), idx(3), s);
    n = ns > 0.0 ? (1.0 / ns) * s : Tensor2{};
}

// A k taken from source 0 is a material constant, so its derivative is 0 whatever index is asked
// for.
double VM_YF::InScalarDerivative(const Tensor2&, const MaterialParameter&, int which) const {
    return idx(0) == 1 && which == idx(1) ? -sqrt_two_thirds : 0.0;
}

void VM_YF::InTensorDerivative(const Tensor2& sigma, const MaterialParameter& st, int which, Tensor2& d) const {
    d = Tensor2{};
    if (idx(2) != 2 || which != idx(3)) return;
    StressDerivative(sigma, st, d);
    // alpha enters as sigma - alpha, so its derivative is the stress derivative with the sign
    // turned.
    d = -1.0 * d;
}

// The flow has back stress indices of its own; it is associated with a VM_YF that names the same
// tensor.
bool VM_PF::check(const MaterialParameter& s, std::ostream& why) const {
    return idx(0) != 2 || pairOk(s, idx(0), idx(1), 0b100, why);
}

void VM_PF::PlasticFlowTensor(const Tensor2& sigma, const Tensor2&, const MaterialParameter& st, Tensor2& m) const {
    Tensor2 s;
    const double ns = relative(sigma, st, idx(0), idx(1), s);
    m = ns > 0.0 ? (1.0 / ns) * s : Tensor2{};
}

bool VM_PF::projector(const Tensor2& sigma, const MaterialParameter& st, Tensor4& A) const {
    Tensor2 s;
    const double ns = relative(sigma, st, idx(0), idx(1), s);
    // The negated test also refuses a NaN norm. A is then left unset, and Dm_Ds answers zero
    // instead.
    if (!(ns > 0.0)) return false;
    const Tensor2 m = (1.0 / ns) * s;
    // m has unit length, so I - m (x) m removes the change along s, which alters |s| but not the
    // direction.
    A = (1.0 / ns) * (elastoplastic::identity<9>() - outer(m, m));
    return true;
}

// dm/dsigma = (I - m (x) m) P / |s|, P the deviatoric projector.
void VM_PF::Dm_Ds(const Tensor2& sigma, const Tensor2&, const MaterialParameter& st, Tensor4& D) const {
    Tensor4 A;
    D = projector(sigma, st, A) ? A * elastoplastic::deviatoricProjector() : Tensor4{};
}

// dm/dalpha = -dm/dsigma.
void VM_PF::Dm_Dkin(const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& st, int which,
                    Tensor4& D) const {
    D = Tensor4{};
    if (idx(0) != 2 || which != idx(1)) return;
    Dm_Ds(sigma, eps, st, D);
    D = -1.0 * D;
}

// ------------------------------------------------------------ Linear_Eeq
namespace {
constexpr double two_thirds = 2.0 / 3.0;
// diag(1, -0.5, -0.5) has m:m = 1.5 and gives 1; the unit m of VM_PF gives sqrt(2/3) = 0.8165.
double equivalent(const Tensor2& m) { return std::sqrt(two_thirds * dot(m, m)); }
}  // namespace

double Linear_Eeq::H(const PlasticFlow& pf, const Tensor2& sigma, const Tensor2& eps,
                     const MaterialParameter& s) const {
    Tensor2 m;
    pf.PlasticFlowTensor(sigma, eps, s, m);
    return constant(s, idx(0)) * equivalent(m);
}

// dH/dx = a (2/3) m : dm/dx / eq(m), zero where m = 0.
void Linear_Eeq::DH_Ds(const PlasticFlow& pf, const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s,
                       Tensor2& d) const {
    Tensor4 D;
    pf.Dm_Ds(sigma, eps, s, D);
    chain(pf, sigma, eps, s, D, d);
}

void Linear_Eeq::chain(const PlasticFlow& pf, const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s,
                       const Tensor4& D, Tensor2& d) const {
    Tensor2 m;
    pf.PlasticFlowTensor(sigma, eps, s, m);
    const double N = equivalent(m);
    // m * D contracts m with the first index pair of D. m is evaluated afresh, so D must belong to
    // the same sigma, eps and s.
    d = N != 0.0 ? (two_thirds * constant(s, idx(0)) / N) * (m * D) : Tensor2{};
}

double Linear_Eeq::DH_Diso(const PlasticFlow& pf, const Tensor2& sigma, const Tensor2& eps,
                           const MaterialParameter& s) const {
    // The variable is a scalar, so D is a Tensor2 and chain(), which takes a Tensor4, does not
    // fit.
    Tensor2 m, D;
    pf.PlasticFlowTensor(sigma, eps, s, m);
    pf.Dm_Diso(sigma, eps, s, D);
    const double N = equivalent(m);
    return N != 0.0 ? two_thirds * constant(s, idx(0)) * dot(m, D) / N : 0.0;
}

void Linear_Eeq::DH_Dkin(const PlasticFlow& pf, const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s,
                         int which, Tensor2& d) const {
    Tensor4 D;
    pf.Dm_Dkin(sigma, eps, s, which, D);
    chain(pf, sigma, eps, s, D, d);
}

// ------------------------------------------------------------ Linear_Eij
void Linear_Eij::Hij(const PlasticFlow& pf, const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s,
                     Tensor2& h) const {
    Tensor2 m;
    pf.PlasticFlowTensor(sigma, eps, s, m);
    // dev() changes nothing for the deviatoric m of VM_PF; it matters for a flow with a volumetric
    // part.
    h = constant(s, idx(0)) * dev(m);
}

void Linear_Eij::DHij_Ds(const PlasticFlow& pf, const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s,
                         Tensor4& d) const {
    Tensor4 D;
    pf.Dm_Ds(sigma, eps, s, D);
    // The projector stands on the left because dev() acts on m itself; in VM_PF::Dm_Ds it acts on
    // the stress and stands on the right.
    d = constant(s, idx(0)) * (elastoplastic::deviatoricProjector() * D);
}

void Linear_Eij::DHij_Diso(const PlasticFlow& pf, const Tensor2& sigma, const Tensor2& eps,
                           const MaterialParameter& s, Tensor2& d) const {
    Tensor2 D;
    pf.Dm_Diso(sigma, eps, s, D);
    d = constant(s, idx(0)) * dev(D);
}

void Linear_Eij::DHij_Dkin(const PlasticFlow& pf, const Tensor2& sigma, const Tensor2& eps,
                           const MaterialParameter& s, int which, Tensor4& d) const {
    Tensor4 D;
    pf.Dm_Dkin(sigma, eps, s, which, D);
    d = constant(s, idx(0)) * (elastoplastic::deviatoricProjector() * D);
}

// ------------------------------------------------------------ AF_Eij
bool AF_Eij::check(const MaterialParameter& s, std::ostream& why) const {
    return constantOk(s, idx(0), why) && constantOk(s, idx(1), why) && pairOk(s, 2, idx(2), 0b100, why);
}

void AF_Eij::Hij(const PlasticFlow& pf, const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s,
                 Tensor2& h) const {
    Tensor2 m;
    pf.PlasticFlowTensor(sigma, eps, s, m);
    const double ha = constant(s, idx(0)), Cr = constant(s, idx(1));
    // The recall term bounds the back stress: h vanishes at alpha = (2/3) ha m / (Cr eq). With
    // unit m, ha = 3000 and Cr = 10 that is |alpha| = 2000 / 8.165 = 244.95.
    h = (two_thirds * ha) * m - (Cr * equivalent(m)) * tensorAt(s, idx(2));
}

void AF_Eij::DHij_Ds(const PlasticFlow& pf, const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s,
                     Tensor4& d) const {
    Tensor4 D;
    pf.Dm_Ds(sigma, eps, s, D);
    chain(pf, sigma, eps, s, D, d);
}

// 2/3 ha D - (2/3 Cr / eq) alpha (x) (m : D), the recall term left out where
// eq = 0.
void AF_Eij::chain(const PlasticFlow& pf, const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s,
                   const Tensor4& D, Tensor4& d) const {
    Tensor2 m;
    pf.PlasticFlowTensor(sigma, eps, s, m);
    const double ha = constant(s, idx(0)), Cr = constant(s, idx(1)), eq = equivalent(m);
    d = (two_thirds * ha) * D;
    // alpha supplies the first index pair and m : D the pair differentiated by; swapping the
    // arguments would transpose the term.
    if (eq != 0.0) d = d - (two_thirds * Cr / eq) * outer(tensorAt(s, idx(2)), m * D);
}

void AF_Eij::DHij_Diso(const PlasticFlow& pf, const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s,
                       Tensor2& d) const {
    Tensor2 m, D;
    pf.PlasticFlowTensor(sigma, eps, s, m);
    pf.Dm_Diso(sigma, eps, s, D);
    const double ha = constant(s, idx(0)), Cr = constant(s, idx(1)), eq = equivalent(m);
    d = (two_thirds * ha) * D;
    if (eq != 0.0) d = d - (two_thirds * Cr * dot(m, D) / eq) * tensorAt(s, idx(2));
}

// The recall term differentiated by its own back stress adds -Cr eq I.
void AF_Eij::DHij_Dkin(const PlasticFlow& pf, const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s,
                       int which, Tensor4& d) const {
    Tensor4 D;
    pf.Dm_Dkin(sigma, eps, s, which, D);
    chain(pf, sigma, eps, s, D, d);
    // alpha can act twice: through m, which chain() has covered, and as the factor of the recall
    // term, which is added below for this law's own tensor alone.
    if (which != idx(2)) return;
    Tensor2 m;
    pf.PlasticFlowTensor(sigma, eps, s, m);
    d = d - (constant(s, idx(1)) * equivalent(m)) * elastoplastic::identity<9>();
}

}  // namespace new_template
