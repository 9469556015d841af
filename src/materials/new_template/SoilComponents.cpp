/*
 * Computes moduli, yield values, flow directions and hardening rates, with closed-form
 * derivatives, for pressure-dependent elasticity, a Drucker-Prager cone and modified Cam-Clay. The
 * elastic classes supply only moduli and input checks; their base turns the moduli into a
 * stiffness and its stress derivative. Cone yield and flow evaluate the same temporary geometry,
 * and Cam-Clay yield and flow share one gradient, so equal parameters give equal normals.
 * Parameters and internal variables are read from MaterialParameter through stored indices, so the
 * checks have to pass before the other methods are used. The methods leave their own component
 * unchanged.
 */
#include "materials/new_template/SoilComponents.h"

#include <cmath>

#include "domain/ClassRegistry.h"

namespace new_template {

VESK_REGISTER(ElasticState, elnp_Elastic, 3203);
VESK_REGISTER(ElasticState, PressureDependent_Elastic, 3204);
VESK_REGISTER(YieldFunction, CC_YF, 3207);
VESK_REGISTER(YieldFunction, DP_YF, 3208);
VESK_REGISTER(PlasticFlow, CC_PF, 3211);
VESK_REGISTER(PlasticFlow, DP_PF, 3212);
VESK_REGISTER(ScalarEvolution, CC_Ev, 3215);

using elastoplastic::dev;
using elastoplastic::dot;
using elastoplastic::norm;
using elastoplastic::outer;
using elastoplastic::pressure;
using elastoplastic::sqrt_two_thirds;
using elastoplastic::trace;

namespace {
constexpr double third = 1.0 / 3.0;
}

// ------------------------------------------------------------ pressure-dependent elasticity
// E = (K - 2G/3) d d + 2G Is.
void PressureElastic::getElasticStiffness(const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s,
                                          Tensor4& E) const {
    const Moduli m = moduli(sigma, eps, s);
    E = (m.K - 2.0 * m.G / 3.0) * deltaDelta() + (2.0 * m.G) * symmetricIdentity();
}

// E:m = (K - 2G/3) tr(m) d + 2G sym(m); by the stress through p
// (dp/dsigma = -d/3).
void PressureElastic::stiffnessDerivative(const Tensor2& sigma, const Tensor2& eps, const Tensor2& m,
                                          const MaterialParameter& s, Tensor4& D) const {
    const Moduli md = moduli(sigma, eps, s);
    // byK and byG are the derivatives of E:m by K and by G, so the chain rule through p needs just
    // these two tensors.
    Tensor2 byK = trace(m) * delta(), byG = (-2.0 * third * trace(m)) * delta();
    // Adds m plus its transpose, which is 2 sym(m) and also holds for an unsymmetric m.
    for (int a = 0; a < 3; ++a)
        for (int c = 0; c < 3; ++c) byG[3 * a + c] += m[3 * a + c] + m[3 * c + a];
    // The first index pair belongs to E:m, the second to the stress. On a modulus floor both
    // slopes are 0 and D vanishes.
    D = outer(md.dKdp * byK + md.dGdp * byG, (-third) * delta());
}

// Without stiffness (both moduli zero or not numbers) a state cannot be integrated.
bool PressureElastic::admissible(const Tensor2& sigma, const MaterialParameter& s, std::ostream* why) const {
    // No strain is passed in, so the void ratio comes from the component's own stored strain.
    const Moduli m = moduli(sigma, getStrain(), s);
    // Written as positive tests so that a NaN modulus fails them. G = 0 is accepted, K = 0 is not.
    if (m.K > 0.0 && m.G >= 0.0) return true;
    if (why) *why << name() << ": no elastic stiffness at the mean pressure " << pressure(sigma) << std::endl;
    return false;
}

namespace {
// G / K for a Poisson's ratio.
double shearRatio(double nu) { return 1.5 * (1.0 - 2.0 * nu) / (1.0 + nu); }
}  // namespace

// The indices are tested before the ranges because rangeOk needs constants that exist. An index
// below 2 skips constantOk, so its message is written here.
bool elnp_Elastic::check(const MaterialParameter& s, std::ostream& why) const {
    for (int i = 0; i < 4; ++i)
        if (idx(i) < 2 || !constantOk(s, idx(i), why)) {
            if (idx(i) < 2) why << "elnp_Elastic: Invalid Input. ";
            return false;
        }
    return rangeOk(s, idx(0), 0.0, INFINITY, true, true, "kappa", why) &&
           rangeOk(s, idx(1), -1.0, 0.5, true, true, "Poisson's ratio", why) &&
           rangeOk(s, idx(2), 0.0, INFINITY, true, true, "K_c", why) &&
           rangeOk(s, idx(3), 0.0, INFINITY, false, true, "e0", why);
}

PressureElastic::Moduli elnp_Elastic::moduli(const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s) const {
    const double kappa = constant(s, idx(0)), nu = constant(s, idx(1)), Kc = constant(s, idx(2));
    // Tension-positive strain: e0 = 0.8 with a volumetric strain of -0.01 gives e = 0.782.
    const double e = voidRatio(constant(s, idx(3)), eps);
    Moduli m;
    m.K = (1.0 + e) * pressure(sigma) / kappa;
    m.dKdp = (1.0 + e) / kappa;
    // The negated test also catches a NaN. Below the floor K no longer follows p, so its slope
    // must drop to 0 with it, or the stiffness derivative would contradict the stiffness. With e =
    // 0.8, kappa = 0.02 and p = 100, K = 9000 and the slope is 90; a K_c of 10000 would give 10000
    // and 0.
    if (!(m.K > Kc)) {
        m.K = Kc;
        m.dKdp = 0.0;
    }
    // G keeps a fixed ratio to K, on the floor too, so Poisson's ratio stays constant. For nu =
    // 0.25 the ratio is 0.6.
    const double g = shearRatio(nu);
    m.G = g * m.K;
    m.dGdp = g * m.dKdp;
    return m;
}

bool PressureDependent_Elastic::check(const MaterialParameter& s, std::ostream& why) const {
    for (int i = 0; i < 5; ++i)
        if (idx(i) < 2 || !constantOk(s, idx(i), why)) {
            if (idx(i) < 2) why << "PressureDependent_Elastic: Invalid Input. ";
            return false;
        }
    return rangeOk(s, idx(0), 0.0, INFINITY, true, true, "E0", why) &&
           rangeOk(s, idx(1), -1.0, 0.5, true, true, "Poisson's ratio", why) &&
           rangeOk(s, idx(3), 0.0, INFINITY, true, true, "reference pressure", why) &&
           rangeOk(s, idx(4), 0.0, INFINITY, true, true, "k_cut", why);
}

PressureElastic::Moduli PressureDependent_Elastic::moduli(const Tensor2& sigma, const Tensor2&,
                                                          const MaterialParameter& s) const {
    const double E0 = constant(s, idx(0)), nu = constant(s, idx(1)), m = constant(s, idx(2));
    const double pRef = constant(s, idx(3)), kCut = constant(s, idx(4));
    const double p = pressure(sigma);
    // In tension the base is negative and a fractional m makes pow return NaN; the negated
    // comparison below then puts E on its floor.
    double E = E0 * std::pow(p / pRef, m);
    // d(p^m)/dp written as m E / p, which needs the guard against p = 0. E0 = 100, p_ref = 100, m
    // = 0.5 and p = 400 give E = 200 and a slope of 0.25.
    double dEdp = p > 0.0 ? m * E / p : 0.0;
    if (!(E > E0 * kCut)) {
        E = E0 * kCut;
        dEdp = 0.0;
    }
    Moduli md;
    // E = 200 and nu = 0.25 give K = 133.3 and G = 0.6 K = 80, the same as E / (2 (1 + nu)).
    md.K = E / (3.0 * (1.0 - 2.0 * nu));
    md.dKdp = dEdp / (3.0 * (1.0 - 2.0 * nu));
    md.G = shearRatio(nu) * md.K;
    md.dGdp = shearRatio(nu) * md.dKdp;
    return md;
}

// ------------------------------------------------------------ Drucker-Prager
namespace {
// The cone's quantities at a stress: p, alpha, s = dev(sigma - p alpha), |s|, n.
struct Cone {
    double p, ns;
    Tensor2 alpha, s, n;
    Cone(const Tensor2& sigma, const MaterialParameter& st, int alphaSource, int alphaIndex) : alpha{} {
        p = pressure(sigma);
        // Indices count from 1, the storage from 0. With any source other than 2 alpha stays zero
        // and the cone is centred on the hydrostatic axis.
        if (alphaSource == 2) alpha = st.getInternal_Tensor(alphaIndex - 1);
        s = dev(sigma - p * alpha);
        ns = norm(s);
        // On the cone's axis the direction is undefined; the zero tensor avoids a division by zero
        // and leaves only the volumetric part in the gradient.
        n = ns > 0.0 ? (1.0 / ns) * s : Tensor2{};
    }
    // (I - n (x) n) P / |s|: dn/ds composed with the deviator; zero where s = 0.
    Tensor4 dn() const {
        if (!(ns > 0.0)) return Tensor4{};
        return (1.0 / ns) * ((elastoplastic::identity<9>() - outer(n, n)) * elastoplastic::deviatoricProjector());
    }
    // n + (c slope / 3 + alpha:n / 3) delta.
    Tensor2 gradient(double slope) const { return n + (sqrt_two_thirds * slope * third + dot(alpha, n) * third) * delta(); }
};
}  // namespace

bool ConeYF::check(const MaterialParameter& s, std::ostream& why) const {
    // Mask bit k admits source k: M may be a constant or an internal scalar, alpha only an
    // internal tensor. An alpha source other than 2 means no alpha, so its index is not checked.
    return pairOk(s, idx(0), idx(1), 0b011, why) && (idx(2) != 2 || pairOk(s, idx(2), idx(3), 0b100, why));
}

double ConeYF::YieldFunctionValue(const Tensor2& sigma, const MaterialParameter& s) const {
    const double M = scalarAt(s, idx(0), idx(1));
    const Cone c(sigma, s, idx(2), idx(3));
    // Since q = sqrt(3/2) |s|, f = 0 is q = M p when alpha is zero. M = 1, p = 10 and |s| = 10
    // give f = 1.835, outside the cone.
    return c.ns - sqrt_two_thirds * M * c.p;
}

void ConeYF::StressDerivative(const Tensor2& sigma, const MaterialParameter& s, Tensor2& n) const {
    n = Cone(sigma, s, idx(2), idx(3)).gradient(scalarAt(s, idx(0), idx(1)));
}

double ConeYF::InScalarDerivative(const Tensor2& sigma, const MaterialParameter&, int which) const {
    // Nonzero only when M itself is the internal scalar asked for; a constant M has no derivative
    // here.
    return idx(0) == 1 && which == idx(1) ? -sqrt_two_thirds * pressure(sigma) : 0.0;
}

// df/dalpha = -p n.
void ConeYF::InTensorDerivative(const Tensor2& sigma, const MaterialParameter& s, int which, Tensor2& d) const {
    // Cleared first, so a query for a tensor other than alpha returns zero.
    d = Tensor2{};
    if (idx(2) != 2 || which != idx(3)) return;
    const Cone c(sigma, s, idx(2), idx(3));
    d = (-c.p) * c.n;
}

bool DP_YF::apex(const MaterialParameter& s, Tensor2& sigma) const {
    // Without a positive slope there is no apex to report, and sigma is left untouched. Alpha does
    // not move the apex, because it enters as p alpha, which is zero at p = 0.
    if (!(scalarAt(s, idx(0), idx(1)) > 0.0)) return false;
    sigma = Tensor2{};
    return true;
}

bool DP_PF::check(const MaterialParameter& s, std::ostream& why) const {
    return pairOk(s, idx(0), idx(1), 0b011, why) && (idx(2) != 2 || pairOk(s, idx(2), idx(3), 0b100, why));
}

void DP_PF::PlasticFlowTensor(const Tensor2& sigma, const Tensor2&, const MaterialParameter& s, Tensor2& m) const {
    // The same gradient as ConeYF's, so the flow is associated only if the alpha pair matches as
    // well as the slope pair.
    m = Cone(sigma, s, idx(2), idx(3)).gradient(scalarAt(s, idx(0), idx(1)));
}

// m = n + (c m / 3 + alpha:n / 3) d with n = n(s), s = P (sigma - p alpha),
// d(sigma - p alpha)/dsigma = I + alpha (x) d / 3:
// dm/dsigma = N + d (x) (alpha N) / 3, N = dn (I + alpha (x) d / 3).
void DP_PF::Dm_Ds(const Tensor2& sigma, const Tensor2&, const MaterialParameter& s, Tensor4& D) const {
    // At s = 0 dn is zero, and so is the whole derivative.
    const Cone c(sigma, s, idx(2), idx(3));
    const Tensor4 N = c.dn() * (elastoplastic::identity<9>() + third * outer(c.alpha, delta()));
    D = N + third * outer(delta(), c.alpha * N);
}

void DP_PF::Dm_Diso(const Tensor2&, const Tensor2&, const MaterialParameter&, Tensor2& D) const {
    // The flow is linear in its slope, so this holds at every stress; a constant slope gives zero.
    D = idx(0) == 1 ? (sqrt_two_thirds * third) * delta() : Tensor2{};
}

// d(sigma - p alpha)/dalpha = -p I: dm/dalpha = -p dn + d (x) (n - p alpha dn) / 3.
void DP_PF::Dm_Dkin(const Tensor2& sigma, const Tensor2&, const MaterialParameter& s, int which, Tensor4& D) const {
    D = Tensor4{};
    if (idx(2) != 2 || which != idx(3)) return;
    const Cone c(sigma, s, idx(2), idx(3));
    const Tensor4 dn = c.dn();
    // The lone n comes from the explicit alpha in alpha:n, the dn terms from n turning as alpha
    // shifts s.
    D = (-c.p) * dn + third * outer(delta(), c.n - c.p * (c.alpha * dn));
}

// ------------------------------------------------------------ Cam-Clay
namespace {
double camClayM(const Component&, const MaterialParameter& s, int k) { return s.getMaterial_Constant(k - 1); }
// 3 s + ((p0 - 2p) M^2 / 3) d.
Tensor2 ellipseGradient(const Tensor2& sigma, double M, double p0) {
    // The volumetric part changes sign at p = p0 / 2: the flow dilates below it and compacts
    // above. M = 1, p0 = 200 and p = 50 give a trace of +100.
    return 3.0 * dev(sigma) + ((p0 - 2.0 * pressure(sigma)) * M * M * third) * delta();
}
}  // namespace

bool CC_YF::check(const MaterialParameter& s, std::ostream& why) const {
    // The other methods read M as a constant and p0 as an internal scalar without looking at the
    // stored sources, so exactly these sources must be enforced here.
    return pairOk(s, idx(0), idx(1), 0b001, why) && pairOk(s, idx(2), idx(3), 0b010, why);
}

double CC_YF::YieldFunctionValue(const Tensor2& sigma, const MaterialParameter& s) const {
    const double M = camClayM(*this, s, idx(1)), p0 = s.getInternal_Scalar(idx(3) - 1);
    const Tensor2 sd = dev(sigma);
    const double q2 = 1.5 * dot(sd, sd), p = pressure(sigma);
    // Zero on the ellipse, negative inside. For M = 1.2, p0 = 200 and p = 100 the second term is
    // 14400, so the surface is reached at q = 120 = M p.
    return q2 - M * M * p * (p0 - p);
}

void CC_YF::StressDerivative(const Tensor2& sigma, const MaterialParameter& s, Tensor2& n) const {
    n = ellipseGradient(sigma, camClayM(*this, s, idx(1)), s.getInternal_Scalar(idx(3) - 1));
}

double CC_YF::InScalarDerivative(const Tensor2& sigma, const MaterialParameter& s, int which) const {
    if (which != idx(3)) return 0.0;
    const double M = camClayM(*this, s, idx(1));
    return -M * M * pressure(sigma);
}

bool CC_PF::check(const MaterialParameter& s, std::ostream& why) const {
    return pairOk(s, idx(0), idx(1), 0b001, why) && pairOk(s, idx(2), idx(3), 0b010, why);
}

void CC_PF::PlasticFlowTensor(const Tensor2& sigma, const Tensor2&, const MaterialParameter& s, Tensor2& m) const {
    m = ellipseGradient(sigma, camClayM(*this, s, idx(1)), s.getInternal_Scalar(idx(3) - 1));
}

// 3 I + (2 M^2 / 9 - 1) d (x) d.
void CC_PF::Dm_Ds(const Tensor2&, const Tensor2&, const MaterialParameter& s, Tensor4& D) const {
    const double M = camClayM(*this, s, idx(1));
    // The deviator contributes 3 I - d (x) d, the -2p term 2 M^2 / 9 d (x) d. The flow is linear
    // in stress, so neither sigma nor p0 enters.
    D = 3.0 * elastoplastic::identity<9>() + (2.0 * M * M / 9.0 - 1.0) * deltaDelta();
}

void CC_PF::Dm_Diso(const Tensor2&, const Tensor2&, const MaterialParameter& s, Tensor2& D) const {
    const double M = camClayM(*this, s, idx(1));
    D = (M * M * third) * delta();
}

bool CC_Ev::check(const MaterialParameter& s, std::ostream& why) const {
    for (int i = 0; i < 4; ++i)
        if (!constantOk(s, idx(i), why)) return false;
    // This class stores just an index for p0, so the source is fixed at 1, an internal scalar.
    if (!pairOk(s, 1, idx(4), 0b010, why)) return false;
    // Keeps the divisor in factor positive; a NaN in either constant is rejected too.
    if (!(constant(s, idx(1)) > constant(s, idx(2)))) {
        why << "CC_Ev: Invalid Input. (lambda must exceed kappa)";
        return false;
    }
    return true;
}

double CC_Ev::factor(const Tensor2& eps, const MaterialParameter& s, double& p0) const {
    const double M = constant(s, idx(0)), lambda = constant(s, idx(1)), kappa = constant(s, idx(2));
    const double e = voidRatio(constant(s, idx(3)), eps);
    // Set on every call, which is why callers may pass p0 uninitialised.
    p0 = s.getInternal_Scalar(idx(4) - 1);
    return M * M * (1.0 + e) / (lambda - kappa);
}

double CC_Ev::H(const PlasticFlow&, const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s) const {
    double p0;
    const double f = factor(eps, s, p0);
    // Equals -(1 + e) p0 tr(m) / (lambda - kappa) for the flow of CC_PF with the same M and p0;
    // the flow argument itself is not consulted. The cap grows for p > p0 / 2 and shrinks below: f
    // = 20, p0 = 2 and p = 1.5 give H = 40, and p = 1 gives 0.
    return (2.0 * pressure(sigma) - p0) * f * p0;
}

// dH/dsigma = 2 f p0 dp/dsigma = -(2/3) f p0 d.
void CC_Ev::DH_Ds(const PlasticFlow&, const Tensor2&, const Tensor2& eps, const MaterialParameter& s,
                  Tensor2& d) const {
    double p0;
    const double f = factor(eps, s, p0);
    // The void ratio depends on strain, not stress, so f is held fixed here.
    d = (-2.0 * third * f * p0) * delta();
}

// dH/dp0 = 2 f (p - p0).
double CC_Ev::DH_Diso(const PlasticFlow&, const Tensor2& sigma, const Tensor2& eps,
                      const MaterialParameter& s) const {
    double p0;
    const double f = factor(eps, s, p0);
    // p0 appears twice in H, as a factor and inside 2p - p0, hence p - p0 rather than 2p - p0. The
    // result is zero at the tip p = p0 and negative below it.
    return 2.0 * f * (pressure(sigma) - p0);
}

}  // namespace new_template
