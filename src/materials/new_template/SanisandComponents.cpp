/*
 * Evaluates two sand plasticity laws as separate pieces: elastic moduli, yield function, plastic
 * flow and hardening rates. The pieces take their numbers from a MaterialParameter through index
 * slots idx(i); check tests those slots, and the evaluating methods do not test them again. The
 * flow and back-stress laws first reduce stress and back-stress to a SandPoint, then compare the
 * current void ratio with the critical one to get psi, which shifts the dilatancy and bounding
 * surfaces. The fabric laws call the plastic flow, because their rate depends on its volumetric
 * part. Stress is tension positive while the pressure p is compression positive, which explains
 * many of the minus signs.
 */
#include "materials/new_template/SanisandComponents.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "domain/ClassRegistry.h"
#include "materials/elastoplastic/SanisandVoidRatio.h"

namespace new_template {

VESK_REGISTER(ElasticState, DM04_Elastic, 3202);
VESK_REGISTER(YieldFunction, DM04_YF, 3209);
VESK_REGISTER(PlasticFlow, DM04_PF, 3213);
VESK_REGISTER(TensorEvolution, DM04_alpha_Eij, 3218);
VESK_REGISTER(TensorEvolution, DM04_z_Eij, 3219);
VESK_REGISTER(ElasticState, SANISAND_Elastic, 3230);
VESK_REGISTER(YieldFunction, SANISAND_YF, 3231);
VESK_REGISTER(PlasticFlow, SANISAND_PF, 3232);
VESK_REGISTER(ScalarEvolution, SANISAND_p0_bar, 3233);
VESK_REGISTER(TensorEvolution, SANISAND_alpha_Eij, 3234);
VESK_REGISTER(TensorEvolution, SANISAND_z_Eij, 3235);

using elastoplastic::dev;
using elastoplastic::dot;
using elastoplastic::norm;
using elastoplastic::pressure;
using elastoplastic::sqrt_two_thirds;
using elastoplastic::trace;

namespace {
// This is -3 sqrt(6), which scales the determinant of a unit deviator to the range -1 to 1. For
// triaxial compression, n = (-2, 1, 1)/sqrt(6) on the diagonal, det(n) = -2/(6 sqrt(6)) and the
// product is +1.
constexpr double minus_three_sqrt6 = -7.348469228349534;
constexpr double three_sqrt_three_halves = 3.674234614174767;

// The void ratio e a step reaches against the loosest the sand's hardening
// holds; says why on `why` when past it.
bool voidRatioHolds(double e, double ch, const char* chName, std::ostream& why) {
    if (sanisand::voidRatioHolds(e, ch)) return true;
    why << "the void ratio that this step reaches, e = " << e << ", " << sanisand::voidRatioRule(ch, chName);
    return false;
}

// What the mean stress tells of a step that could not be integrated from
// sigma: a sand that is not in compression, or whose mean stress has fallen
// near zero from the `start` it was made at (a liquefying sand); Pat and kc
// give the moduli's floor.
void sandFailure(const Tensor2& sigma, const Tensor2& start, double Pat, double kc, std::ostream& why) {
    // Adding 0.0 turns a negative zero into plain zero, so the message does not print "-0". A
    // start that was not in compression gives no useful reference, so Pat stands in for it.
    const double p = pressure(sigma) + 0.0, p0 = pressure(start) > 0.0 ? pressure(start) : Pat;
    why << "the step from the mean effective stress p' = " << p << " Pa (compression positive; the moduli's floor "
        << kc * Pat << " Pa) is not integrated";
    // The negated test also catches a NaN pressure. The second case needs p below a quarter of the
    // start: from 100 kPa, a p of 10 kPa is reported as 0.1 of it, while 30 kPa adds nothing to
    // the first sentence.
    if (!(p > 0.0))
        why << ": the sand needs a compressive mean stress, and stresses are tension positive here (a confinement "
               "of 100 kPa is given as initial_confining_stress = 100*kPa)";
    else if (p < 0.25 * p0)
        why << ": p' has fallen near zero, to " << p / p0 << " of the " << p0
            << " Pa it started from, where the sand liquefies and its yield cone, of opening m p', closes; more "
               "sub-increments, or another algorithm, may follow it further";
}

double det(const Tensor2& a) {
    return a[0] * (a[4] * a[8] - a[5] * a[7]) - a[1] * (a[3] * a[8] - a[5] * a[6]) +
           a[2] * (a[3] * a[7] - a[4] * a[6]);
}

// Central differences of a rate by the nine entries of x; h relative to the
// scale of x.
template <class F>
void centralJacobian(F&& rate, const Tensor2& x, double scale, Tensor4& D) {
    // The nine entries are moved one at a time, without keeping x symmetric, so column j of D is
    // the derivative by entry j alone. One Jacobian costs 18 calls of rate, which therefore must
    // not change any lasting state.
    const double h = 1e-6 * scale;
    for (int j = 0; j < 9; ++j) {
        Tensor2 up = x, down = x;
        up[j] += h;
        down[j] -= h;
        const Tensor2 a = rate(up), b = rate(down);
        for (int i = 0; i < 9; ++i) D(i, j) = (a[i] - b[i]) / (2.0 * h);
    }
}

// Checks of index lists: plain constant indices, tensor indices.
bool constantsOk(const Component& c, const MaterialParameter& s, const ComponentIndices& ix, int from, int to,
                 std::ostream& why) {
    // Slots from up to but not including to are tested. The indices they hold count from 1, so 0
    // is refused and the last valid one equals the number of constants.
    for (int i = from; i < to; ++i)
        if (ix.v[i] < 1 || ix.v[i] > s.getNum_Material_Constant()) {
            why << c.name() << ": Invalid Input - #" << ix.v[i];
            return false;
        }
    return true;
}
bool tensorsOk(const Component& c, const MaterialParameter& s, const ComponentIndices& ix, int from, int to,
               std::ostream& why) {
    for (int i = from; i < to; ++i)
        if (ix.v[i] < 1 || ix.v[i] > s.getNum_Internal_Tensor()) {
            why << c.name() << ": Invalid Input (internal tensor " << ix.v[i] << ")";
            return false;
        }
    return true;
}
}  // namespace

// Reduces a stress to what the surfaces need: p, the deviator s, its distance r from the cone axis
// p alpha, the unit direction n, the Lode term cos3 and the shape factor g.
SandPoint::SandPoint(const Tensor2& sigma, const Tensor2& alpha, double c, bool unitAtTension) {
    p = pressure(sigma);
    s = dev(sigma);
    r = s - p * alpha;
    nr = norm(r);
    // Without compression or without any deviation from the axis there is no direction, so n is
    // zero rather than a division by zero. Users of n then find that their products with it
    // vanish.
    n = p > 0.0 && nr > 0.0 ? (1.0 / nr) * r : Tensor2{};
    const double x = minus_three_sqrt6 * det(n);
    // Clamping absorbs rounding just beyond 1 in size. With n zero, cos3 comes out as 0, unless
    // unitAtTension asks for 1 at p <= 0, which makes g equal 1 there.
    cos3 = unitAtTension && p <= 0.0 ? 1.0 : (x > 1.0 ? 1.0 : std::max(-1.0, x));
    // g runs from 1 in triaxial compression (cos3 = 1) to c in extension (cos3 = -1). With c = 0.7
    // and cos3 = 0 it is 1.4 / 1.7 = 0.824.
    g = 2.0 * c / ((1.0 + c) - (1.0 - c) * cos3);
}

double criticalVoidRatio(double er, double lambda, double xi, double p, double Pat) {
    const double y = p / Pat;
    // A negative base with a fractional exponent would give NaN, so tension falls back to er, the
    // value at zero pressure. With er = 0.934 and lambda = 0.019, p = Pat gives 0.915.
    return y >= 0.0 ? er - lambda * std::pow(y, xi) : er;
}

// ------------------------------------------------------------ elasticity
bool DM04_Elastic::check(const MaterialParameter& s, std::ostream& why) const {
    for (int i = 0; i < 5; ++i) {
        const bool densityNotAllowed = i == 0 || i == 1 || i == 4;
        if (!constantOk(s, idx(i), why)) return false;
        // G0, Poisson's ratio and e0 may not point at constant 1; Pat and k_c are not held to
        // this.
        if (densityNotAllowed && idx(i) < 2) {
            why << "DM04_Elastic: Invalid Input. ";
            return false;
        }
    }
    // The limits follow from moduli: K divides by 1 - 2 nu, which is zero at nu = 0.5, and the
    // factor (2.97 - e)^2 would bring the stiffness to zero at e = 2.97.
    return rangeOk(s, idx(0), 0.0, INFINITY, true, true, "G0", why) &&
           rangeOk(s, idx(1), -1.0, 0.5, true, true, "Poisson's ratio", why) &&
           rangeOk(s, idx(2), 0.0, INFINITY, true, true, "Pat", why) &&
           rangeOk(s, idx(3), 0.0, INFINITY, false, true, "k_c", why) &&
           rangeOk(s, idx(4), -1.0, 2.97, true, true, "e0", why);
}

PressureElastic::Moduli DM04_Elastic::moduli(const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s) const {
    const double G0 = constant(s, idx(0)), nu = constant(s, idx(1)), Pat = constant(s, idx(2));
    const double kc = constant(s, idx(3)), e = voidRatio(constant(s, idx(4)), eps);
    const double F = (2.97 - e) * (2.97 - e) / (1.0 + e);
    const double p = pressure(sigma), floor = kc * Pat;
    // Below kc Pat the moduli stop falling, so stiffness does not vanish with the pressure. With
    // Pat = 100 kPa and kc = 0.01 the floor is 1 kPa, and p = 0.5 kPa is treated as 1 kPa.
    const double pEff = std::max(std::max(0.0, p), floor);
    Moduli md;
    md.G = G0 * Pat * F * std::sqrt(pEff / Pat);
    // The usual isotropic relation K = 2 G (1 + nu) / (3 (1 - 2 nu)); for nu = 0.25 the divisor is
    // 0.6 and K = 1.667 G.
    md.K = md.G / (1.5 * (1.0 - 2.0 * nu) / (1.0 + nu));
    // On the floor the moduli are constant in p, so their slopes must be zero to match. Above it G
    // and K go with sqrt(p), hence the slope G / (2 p). The test p > 0 also keeps the division
    // valid when kc is 0.
    const bool onFloor = !(p > floor && p > 0.0);
    md.dGdp = onFloor ? 0.0 : 0.5 * md.G / p;
    md.dKdp = onFloor ? 0.0 : 0.5 * md.K / p;
    return md;
}

void DM04_Elastic::explainFailure(const Tensor2& sigma, const MaterialParameter& s, std::ostream& why) const {
    sandFailure(sigma, getStress(), constant(s, idx(2)), constant(s, idx(3)), why);
}

// ------------------------------------------------------------ yield function
double DM04_YF::coneOpening(const MaterialParameter& s) const { return scalarAt(s, idx(0), idx(1)); }

bool DM04_YF::check(const MaterialParameter& s, std::ostream& why) const {
    // A slot pair is a source followed by an index: source 0 is a material constant, 1 an internal
    // scalar, 2 an internal tensor. So m must be a constant here and the cone axis an internal
    // tensor.
    if (idx(0) != 0 || idx(2) != 2) {
        why << "Warning!! DM04_YF: Invalid Input. ";
        return false;
    }
    return ConeYF::check(s, why) && rangeOk(s, idx(1), 0.0, INFINITY, true, true, "m", why);
}

// ------------------------------------------------------------ numeric derivatives
void NumericFlow::Dm_Ds(const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s, Tensor4& D) const {
    // The step scales with the largest stress entry but with no less than 1, so it does not shrink
    // to zero at zero stress.
    centralJacobian([&](const Tensor2& x) { Tensor2 m; PlasticFlowTensor(x, eps, s, m); return m; }, sigma,
                    std::max(1.0, elastoplastic::maxAbs(sigma)), D);
}

void NumericFlow::Dm_Dkin(const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s, int which,
                          Tensor4& D) const {
    // The perturbed tensor goes into a private copy, leaving s as it was for the caller. The
    // centre point is read from s, and which counts from 1. The scale is 1 because the back-stress
    // and fabric tensors are dimensionless.
    MaterialParameter tmp(s);
    centralJacobian(
        [&](const Tensor2& x) {
            tmp.setInternal_Tensor(which - 1, x);
            Tensor2 m;
            PlasticFlowTensor(sigma, eps, tmp, m);
            return m;
        },
        s.getInternal_Tensor(which - 1), 1.0, D);
}

void NumericTensorLaw::DHij_Ds(const PlasticFlow& pf, const Tensor2& sigma, const Tensor2& eps,
                               const MaterialParameter& s, Tensor4& d) const {
    // quietRate is differenced instead of Hij because Hij may move stored state, as
    // DM04_alpha_Eij::Hij does with alphaIn_, and a probing stress must not register as a load
    // reversal.
    centralJacobian([&](const Tensor2& x) { Tensor2 h; quietRate(pf, x, eps, s, h); return h; }, sigma,
                    std::max(1.0, elastoplastic::maxAbs(sigma)), d);
}

void NumericTensorLaw::DHij_Dkin(const PlasticFlow& pf, const Tensor2& sigma, const Tensor2& eps,
                                 const MaterialParameter& s, int which, Tensor4& d) const {
    MaterialParameter tmp(s);
    centralJacobian(
        [&](const Tensor2& x) {
            tmp.setInternal_Tensor(which - 1, x);
            Tensor2 h;
            quietRate(pf, sigma, eps, tmp, h);
            return h;
        },
        s.getInternal_Tensor(which - 1), 1.0, d);
}

// ------------------------------------------------------------ flow
bool DM04_PF::check(const MaterialParameter& s, std::ostream& why) const {
    // Ten scalar pairs come first, then the tensor pairs for alpha and z. In the mask, bit k
    // admits source k: 0b011 takes a constant or an internal scalar, 0b100 only an internal
    // tensor.
    for (int q = 0; q < 10; ++q)
        if (!pairOk(s, idx(2 * q), idx(2 * q + 1), 0b011, why)) return false;
    return pairOk(s, idx(20), idx(21), 0b100, why) && pairOk(s, idx(22), idx(23), 0b100, why);
}

// The trace of m is -D, because n has no trace and n n has trace 1, which cancels C. A positive D
// thus means contraction, a negative one dilation.
void DM04_PF::PlasticFlowTensor(const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& st,
                                Tensor2& m) const {
    double v[10];
    for (int q = 0; q < 10; ++q) v[q] = scalarAt(st, idx(2 * q), idx(2 * q + 1));
    const double e0 = v[0], er = v[1], lambda = v[2], xi = v[3], Pat = v[4], Mc = v[6], c = v[7], A0 = v[8], nd = v[9];
    const Tensor2& alpha = tensorAt(st, idx(21));
    const Tensor2& z = tensorAt(st, idx(23));
    const SandPoint sp(sigma, alpha, c, true);
    const double psi = voidRatio(e0, eps) - criticalVoidRatio(er, lambda, xi, sp.p, Pat);
    // b is the distance along n from the current stress ratio to the dilatancy surface. Its sign
    // decides between contraction and dilation. A dense sand (psi < 0) with positive nd has a
    // smaller surface and dilates sooner.
    const double b = sqrt_two_thirds * sp.g * Mc * std::exp(nd * psi) - (sp.p != 0.0 ? dot(sp.s, sp.n) / sp.p : 0.0);
    const double zn = dot(z, sp.n);
    // Fabric strengthens the volume change only when z points along n. With A0 = 0.7, b = 0.2 and
    // zn = 0.5, D = 0.7 * 1.5 * 0.2 = 0.21; with zn = -0.5 it is 0.14.
    const double D = (zn >= 0.0 ? A0 * (1.0 + zn) : A0) * b;
    const double B = 1.0 + 1.5 * ((1.0 - c) / c) * sp.g * sp.cos3;
    const double C = three_sqrt_three_halves * ((1.0 - c) / c) * sp.g;
    m = B * sp.n + C * elastoplastic::product(sp.n, sp.n) - ((C + D) / 3.0) * delta();
}

// ------------------------------------------------------------ alpha law
bool DM04_alpha_Eij::check(const MaterialParameter& s, std::ostream& why) const {
    return constantsOk(*this, s, indices(), 0, 12, why) && tensorsOk(*this, s, indices(), 12, 14, why);
}

// Moves alpha toward its bounding image alphaB, faster the closer alpha still is to alphaIn_, its
// value at the last reversal. With update false, alphaIn_ is left alone, so the rate can be probed
// freely. At p <= 0 b0 is zero and so is the rate.
void DM04_alpha_Eij::rate(const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& st, bool update,
                          Tensor2& h) const {
    double v[12];
    for (int q = 0; q < 12; ++q) v[q] = constant(st, idx(q));
    const double e0 = v[0], er = v[1], lambda = v[2], xi = v[3], Pat = v[4], m = v[5], Mc = v[6], c = v[7];
    const double nb = v[8], h0 = v[9], ch = v[10], G0 = v[11];
    const Tensor2& alpha = tensorAt(st, idx(12));
    const SandPoint sp(sigma, alpha, c, false);
    const double e = voidRatio(e0, eps);
    const double psi = e - criticalVoidRatio(er, lambda, xi, sp.p, Pat);
    const double A = sp.g * Mc * std::exp(-nb * psi);
    // m is taken off because alpha is the axis of the cone, while the bounding surface limits the
    // stress ratio at the cone's edge.
    const Tensor2 alphaB = (sqrt_two_thirds * (A - m)) * sp.n;
    const double y = sp.p / Pat;
    const double b0 = y > 0.0 ? G0 * h0 * (1.0 - ch * e) / std::sqrt(y) : 0.0;
    const double d = dot(alpha - alphaIn_, sp.n);
    // A negative d means that loading has turned back, and alpha becomes the new origin. d was
    // taken before this reset, so the call that finds the reversal still divides by the floor
    // 1e-12 and gives a very stiff response.
    if (update && d < 0.0) alphaIn_ = alpha;
    const double hh = b0 / std::max(d, 1e-12);
    h = (2.0 * hh / 3.0) * (alphaB - alpha);
}

bool DM04_alpha_Eij::holdsAt(const Tensor2& eps, const MaterialParameter& s, std::ostream& why) const {
    // The factor 1 - ch e in rate changes sign at e = 1 / ch, where hardening would turn into
    // softening; ch = 0.968 puts that at e = 1.033.
    return voidRatioHolds(voidRatio(constant(s, idx(0)), eps), constant(s, idx(10)), "sanisand2004_ch", why);
}

void DM04_alpha_Eij::Hij(const PlasticFlow&, const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s,
                         Tensor2& h) const {
    // This is the call that may move alphaIn_, so evaluating it at a trial stress can change later
    // rates.
    rate(sigma, eps, s, true, h);
}

void DM04_alpha_Eij::saveState(double* to) const {
    // The buffer holds 18 numbers: the current alphaIn_ in 0 to 8, the committed one in 9 to 17.
    // loadState reads the same layout, so the two must change together.
    for (int j = 0; j < 9; ++j) {
        to[j] = alphaIn_[j];
        to[9 + j] = alphaInCommitted_[j];
    }
}

void DM04_alpha_Eij::loadState(const double* from) {
    for (int j = 0; j < 9; ++j) {
        alphaIn_[j] = from[j];
        alphaInCommitted_[j] = from[9 + j];
    }
}

// ------------------------------------------------------------ fabric law
bool DM04_z_Eij::check(const MaterialParameter& s, std::ostream& why) const {
    return constantsOk(*this, s, indices(), 0, 12, why) && tensorsOk(*this, s, indices(), 12, 14, why);
}

void DM04_z_Eij::Hij(const PlasticFlow& pf, const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s,
                     Tensor2& h) const {
    const double cz = constant(s, idx(10)), zmax = constant(s, idx(11));
    const Tensor2& alpha = tensorAt(s, idx(12));
    const Tensor2& z = tensorAt(s, idx(13));
    sandFabricRate(pf, sigma, eps, s, cz, zmax, alpha, z, h);
}

// Fabric grows only while the flow dilates, that is while trace(m) > 0. It heads for -zmax n,
// where the bracket vanishes and the rate stops.
void sandFabricRate(const PlasticFlow& pf, const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s,
                    double cz, double zmax, const Tensor2& alpha, const Tensor2& z, Tensor2& h) {
    Tensor2 m;
    pf.PlasticFlowTensor(sigma, eps, s, m);
    // Only n is used from this point, and it depends neither on c nor on the tension flag, so the
    // values passed for them have no effect.
    const SandPoint sp(sigma, alpha, 1.0, false);
    h = (-cz * std::max(0.0, trace(m))) * (zmax * sp.n + z);
}

// ------------------------------------------------------------ SANISAND 2008
namespace {
constexpr double sqrt_three_halves = 1.2247448713609705;
}

bool SANISAND_Elastic::check(const MaterialParameter& s, std::ostream& why) const {
    // e0 must lie above 0 because, unlike the DM04 law, K here divides by the void ratio.
    return constantsOk(*this, s, indices(), 0, 5, why) && rangeOk(s, idx(0), 0.0, INFINITY, true, true, "G0", why) &&
           rangeOk(s, idx(1), 0.0, INFINITY, true, true, "K0", why) &&
           rangeOk(s, idx(2), 0.0, INFINITY, true, true, "Pat", why) &&
           rangeOk(s, idx(3), 0.0, INFINITY, false, true, "k_c", why) &&
           rangeOk(s, idx(4), 0.0, 2.97, true, true, "e0", why);
}

PressureElastic::Moduli SANISAND_Elastic::moduli(const Tensor2& sigma, const Tensor2& eps,
                                                 const MaterialParameter& s) const {
    const double G0 = constant(s, idx(0)), K0 = constant(s, idx(1)), Pat = constant(s, idx(2));
    const double kc = constant(s, idx(3)), e = voidRatio(constant(s, idx(4)), eps);
    const double p = pressure(sigma), floor = kc * Pat;
    const double pc = std::max(std::max(0.0, p), floor);
    Moduli md;
    md.G = G0 * Pat * (2.97 - e) * (2.97 - e) / (1.0 + e) * std::sqrt(pc / Pat);
    md.K = K0 * Pat * (1.0 + e) / e * std::pow(pc / Pat, 2.0 / 3.0);
    const bool onFloor = !(p > floor && p > 0.0);
    md.dGdp = onFloor ? 0.0 : 0.5 * md.G / p;
    // K goes with p to the power 2/3, so its slope is (2/3) K / p, whereas G keeps the square root
    // and the factor 0.5.
    md.dKdp = onFloor ? 0.0 : 2.0 / 3.0 * md.K / p;
    return md;
}

double SANISAND_YF::coneOpening(const MaterialParameter& s) const { return scalarAt(s, 0, idx(1)); }

void SANISAND_Elastic::explainFailure(const Tensor2& sigma, const MaterialParameter& s, std::ostream& why) const {
    sandFailure(sigma, getStress(), constant(s, idx(2)), constant(s, idx(3)), why);
}

bool SANISAND_YF::check(const MaterialParameter& s, std::ostream& why) const {
    // The methods below read m, p0 and alpha with fixed sources 0, 1 and 2, so each pair is held
    // to exactly that one source.
    return pairOk(s, idx(0), idx(1), 0b001, why) && pairOk(s, idx(2), idx(3), 0b010, why) &&
           pairOk(s, idx(4), idx(5), 0b100, why) && rangeOk(s, idx(1), 0.0, INFINITY, true, true, "m", why);
}

namespace {
// r = s - p alpha and the cap factor (p / p0)^20 (0 where p <= 0).
struct Capped {
    double p, m, p0, P;
    Tensor2 r;
    Capped(const Tensor2& sigma, double m_, double p0_, const Tensor2& alpha) : m(m_), p0(p0_) {
        p = pressure(sigma);
        r = dev(sigma) - p * alpha;
        P = p > 0.0 ? std::pow(p / p0, 20.0) : 0.0;
    }
};
}  // namespace

double SANISAND_YF::YieldFunctionValue(const Tensor2& sigma, const MaterialParameter& s) const {
    const Capped c(sigma, scalarAt(s, 0, idx(1)), scalarAt(s, 1, idx(3)), tensorAt(s, idx(5)));
    // The term 1 - P closes the cone at p = p0, where P = 1. The power 20 keeps the cap local: at
    // p = 0.5 p0 P is about 1e-6, at 0.9 p0 about 0.12.
    return 1.5 * dot(c.r, c.r) - c.m * c.m * c.p * c.p * (1.0 - c.P);
}

// df/dsigma = 3 dev(r) + (alpha:r) d - (-2 m^2 p + 22 m^2 p P) d / 3.
void SANISAND_YF::StressDerivative(const Tensor2& sigma, const MaterialParameter& s, Tensor2& n) const {
    const Tensor2& alpha = tensorAt(s, idx(5));
    const Capped c(sigma, scalarAt(s, 0, idx(1)), scalarAt(s, 1, idx(3)), alpha);
    const double m2 = c.m * c.m;
    // The factor 22 comes from differentiating p^2 (p / p0)^20, that is p^22, by p. Division by -3
    // follows from p being minus a third of the trace, and the alpha:r term from p alpha inside r.
    n = 3.0 * dev(c.r) + (dot(alpha, c.r) - (-2.0 * m2 * c.p + 22.0 * m2 * c.p * c.P) / 3.0) * delta();
}

// df/dp0 = -20 m^2 p^2 P / p0.
double SANISAND_YF::InScalarDerivative(const Tensor2& sigma, const MaterialParameter& s, int which) const {
    // which is the 1-based index of an internal scalar, and the yield function depends on p0 alone
    // among them.
    if (which != idx(3)) return 0.0;
    const Capped c(sigma, scalarAt(s, 0, idx(1)), scalarAt(s, 1, idx(3)), tensorAt(s, idx(5)));
    return -20.0 * c.m * c.m * c.p * c.p * c.P / c.p0;
}

// df/dalpha = -3 p r.
void SANISAND_YF::InTensorDerivative(const Tensor2& sigma, const MaterialParameter& s, int which, Tensor2& d) const {
    d = Tensor2{};
    if (which != idx(5)) return;
    const Capped c(sigma, scalarAt(s, 0, idx(1)), scalarAt(s, 1, idx(3)), tensorAt(s, idx(5)));
    d = (-3.0 * c.p) * c.r;
}

bool SANISAND_PF::check(const MaterialParameter& s, std::ostream& why) const {
    for (int q = 0; q < 13; ++q) {
        const unsigned sources = q == 10 || q == 11 ? 0b100 : 0b011;
        if (!pairOk(s, idx(2 * q), idx(2 * q + 1), sources, why)) return false;
    }
    return true;
}

void SANISAND_PF::PlasticFlowTensor(const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& st,
                                    Tensor2& m) const {
    double v[13];
    for (int q = 0; q < 13; ++q)
        if (q != 10 && q != 11) v[q] = scalarAt(st, idx(2 * q), idx(2 * q + 1));
    const double e0 = v[0], er = v[1], lambda = v[2], xi = v[3], Pat = v[4], acc = v[5], c = v[6], A0 = v[7],
                 nd = v[8], X = v[12];
    const Tensor2& alpha = tensorAt(st, idx(21));
    const Tensor2& z = tensorAt(st, idx(23));
    const SandPoint sp(sigma, alpha, c, true);
    const double R = sp.p > 0.0 ? sqrt_three_halves * sp.nr / sp.p : 0.0;
    const double psi = voidRatio(e0, eps) - criticalVoidRatio(er, lambda, xi, sp.p, Pat);
    const double Md = std::exp(nd * psi) * acc * sp.g;
    const double zn = dot(z, sp.n);
    const double D = (Md - sqrt_three_halves * dot(alpha, sp.n)) * (zn >= 0.0 ? A0 * (1.0 + zn) : A0) * R;
    // w blends in flow at the cap. On the cone axis R = 0 and w = 1, giving a compressive
    // volumetric part; at R = 0.01 w is already about 4.5e-5 and the shear part governs.
    const double w = std::exp(-1000.0 * R);
    m = (sqrt_three_halves * R) * sp.n - ((D + w) / 3.0) * delta();
    if (sp.p != 0.0) m += (1.5 / sp.p * X * w) * sp.s;
}

bool SANISAND_p0_bar::check(const MaterialParameter& s, std::ostream& why) const {
    return constantsOk(*this, s, indices(), 0, 7, why) && pairOk(s, 1, idx(7), 0b010, why) &&
           tensorsOk(*this, s, indices(), 8, 9, why);
}

// Rate of the cap pressure p0. The factor exp(-1000 R), the same as w in the flow, lets p0 grow
// noticeably only when the stress is close to the cone axis, under nearly constant stress ratio.
double SANISAND_p0_bar::H(const PlasticFlow&, const Tensor2& sigma, const Tensor2& eps,
                          const MaterialParameter& s) const {
    const double e0 = constant(s, idx(0)), Pat = constant(s, idx(1)), acc = constant(s, idx(2));
    const double pr = constant(s, idx(3)), rhoC = constant(s, idx(4)), thetaC = constant(s, idx(5));
    const double K0 = constant(s, idx(6)), p0 = s.getInternal_Scalar(idx(7) - 1);
    const Tensor2& alpha = tensorAt(s, idx(8));
    const double p = pressure(sigma);
    const Tensor2 r = dev(sigma) - p * alpha;
    const double nr = norm(r);
    const double R = p > 0.0 && nr > 0.0 ? sqrt_three_halves * nr / p : 0.0;
    const double e = voidRatio(e0, eps), a = dot(alpha, alpha);
    const double q = std::pow(e, -1.0 / rhoC);
    const double V = pr > p ? 1.0 - (3.0 * a / (acc * acc) + 1.0) * p / (q * pr) : 1.0 - (3.0 * a / (acc * acc) + 1.0);
    const double kappa = std::pow(p0 / Pat, 1.0 / 3.0) / K0;
    // V can be negative, and pow of a negative base with a fractional exponent is NaN, so the sign
    // is handled apart. With thetaC = 0.5, V = 0.25 gives B = 0.5 and V = -0.25 gives B = 1.5.
    const double B = V > 0.0 ? 1.0 - std::pow(V, thetaC) : 1.0 + std::pow(-V, thetaC);
    return (1.0 + e) * p0 * std::exp(-1000.0 * R) / ((rhoC - kappa) * e * B);
}

void SANISAND_p0_bar::DH_Ds(const PlasticFlow& pf, const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s,
                            Tensor2& d) const {
    const double h = 1e-6 * std::max(1.0, elastoplastic::maxAbs(sigma));
    for (int j = 0; j < 9; ++j) {
        Tensor2 up = sigma, down = sigma;
        up[j] += h;
        down[j] -= h;
        d[j] = (H(pf, up, eps, s) - H(pf, down, eps, s)) / (2.0 * h);
    }
}

double SANISAND_p0_bar::DH_Diso(const PlasticFlow& pf, const Tensor2& sigma, const Tensor2& eps,
                                const MaterialParameter& s) const {
    MaterialParameter tmp(s);
    const int i = idx(7) - 1;
    const double p0 = s.getInternal_Scalar(i), h = 1e-6 * std::max(1.0, std::fabs(p0));
    tmp.setInternal_Scalar(i, p0 + h);
    // The upper value must be taken before tmp is set to p0 - h, since both evaluations share the
    // one copy.
    const double up = H(pf, sigma, eps, tmp);
    tmp.setInternal_Scalar(i, p0 - h);
    return (up - H(pf, sigma, eps, tmp)) / (2.0 * h);
}

bool SANISAND_alpha_Eij::check(const MaterialParameter& s, std::ostream& why) const {
    return constantsOk(*this, s, indices(), 0, 12, why) && tensorsOk(*this, s, indices(), 12, 13, why);
}

bool SANISAND_alpha_Eij::holdsAt(const Tensor2& eps, const MaterialParameter& s, std::ostream& why) const {
    return voidRatioHolds(voidRatio(constant(s, idx(0)), eps), constant(s, idx(9)), "sanisand2008_ch", why);
}

// Moves alpha toward alphaB with a stiffness set by the distance d instead of a stored reversal
// point, so this law keeps no history. The factor R makes the rate zero on the cone axis.
void SANISAND_alpha_Eij::Hij(const PlasticFlow&, const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s,
                             Tensor2& h) const {
    double v[11];
    for (int q = 0; q < 11; ++q) v[q] = constant(s, idx(q));
    const double e0 = v[0], er = v[1], lambda = v[2], xi = v[3], Pat = v[4], acc = v[5], c = v[6], nb = v[7],
                 h0 = v[8], ch = v[9], G0 = v[10];
    const Tensor2& alpha = tensorAt(s, idx(12));
    const SandPoint sp(sigma, alpha, c, true);
    const double R = sp.p > 0.0 ? sqrt_three_halves * sp.nr / sp.p : 0.0;
    const double e = voidRatio(e0, eps);
    const double psi = e - criticalVoidRatio(er, lambda, xi, sp.p, Pat);
    const double A = std::exp(-nb * psi) * acc;
    const Tensor2 alphaB = (sp.g * sqrt_two_thirds * A) * sp.n;
    const Tensor2 beta = (sqrt_two_thirds * A * (1.0 + c)) * sp.n;
    const double d = sqrt_three_halves * dot(beta - (alphaB - alpha), sp.n);
    // The square root of Pat / p is reached only in compression: for p <= 0 n is zero, so d is 0
    // and the other branch is taken. With alpha = 0, g = 1, c = 0.7 and A = 1.25, d = 1.25 * 0.7 =
    // 0.875.
    const double hh = d > 0.0 ? (1.0 - ch * e) * h0 * G0 * std::sqrt(Pat / sp.p) / (d * d) : h0 * G0;
    h = (hh * R) * (alphaB - alpha);
}

bool SANISAND_z_Eij::check(const MaterialParameter& s, std::ostream& why) const {
    return constantsOk(*this, s, indices(), 0, 14, why) && tensorsOk(*this, s, indices(), 14, 16, why);
}

void SANISAND_z_Eij::Hij(const PlasticFlow& pf, const Tensor2& sigma, const Tensor2& eps, const MaterialParameter& s,
                         Tensor2& h) const {
    // Shares the fabric rate with DM04_z_Eij; only the slots differ, with cz and zmax in 12 and 13
    // and the tensors alpha and z in 14 and 15.
    sandFabricRate(pf, sigma, eps, s, constant(s, idx(12)), constant(s, idx(13)), tensorAt(s, idx(14)),
                   tensorAt(s, idx(15)), h);
}

}  // namespace new_template
