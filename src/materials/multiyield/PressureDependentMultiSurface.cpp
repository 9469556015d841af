/*
 * Supplies the cone geometry, pressure-dependent moduli and flow rule behind the virtual functions
 * of MultiYieldSurfaceMaterial. A gradient starts in dfDeta, which forms eta from the stress and
 * the trial back stress of surface N and asks the section for R and its slope; throughEta then
 * carries the result back to the stress. Where no normal exists the code calls refuse() and hands
 * back harmless values, so results count only while refused() is false. The Lode-angle functions
 * take the back stress as an argument instead of reading the trial state. Both sections are
 * instantiated at the end.
 */
#include "materials/multiyield/PressureDependentMultiSurface.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>

#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "numerics/ID.h"
#include "numerics/Vector.h"

namespace multiyield {

// Each section's material is registered under the section's tag and name.
const int CircularSection::classTag = 40;
const int RoundedMohrCoulombSection::classTag = 38;

namespace {
template <class Section>
bool enter() {
    return class_registry::registerClass<NDMaterialLT, PressureDependentMultiSurface<Section>>(Section::classTag,
                                                                                               Section::name);
}
// Registration runs while the program's static objects are initialized. The two class tags are
// constants, so they already hold their values by then. The && enters the second material only if
// the first entry returned true.
[[maybe_unused]] const bool registered = enter<CircularSection>() && enter<RoundedMohrCoulombSection>();
}  // namespace

using elastoplastic::axpy;
using elastoplastic::dev;
using elastoplastic::dot;
using elastoplastic::norm;
using elastoplastic::pressure;
using elastoplastic::trace;

namespace {
constexpr double sqrt_two_thirds = 0.816496580927726;
constexpr double eps = 2.220446049250313e-16;
constexpr double pi = 3.141592653589793;

// Entries 0, 4 and 8 are the diagonal of the nine stored components, so this adds a times the
// identity and leaves any deviator unchanged.
void addToDiagonal(Tensor2& t, double a) {
    t[0] += a;
    t[4] += a;
    t[8] += a;
}
}  // namespace

// ------------------------------------------------------------------ rounded section
double RoundedMohrCoulombSection::sin3theta(const Tensor2& eta, Tensor2* dx_deta) {
    // With tension positive, triaxial compression has s = a diag(1, 1, -2): J2 = 3 a^2, J3 = -2
    // a^3, so x = -2.598 * (-2) / 5.196 = 1 and R = 1. Pure shear has J3 = 0, so x = 0 and R = 2
    // kk / (1 + kk).
    const Tensor2 s = dev(eta);
    const double J2 = 0.5 * dot(s, s);
    // Returning before the division by J2^(3/2) keeps x finite on the axis. The value 1 makes R =
    // 1 for any nonzero kk, and the zero gradient drops the section's contribution to the normal.
    if (18.0 * J2 < eps) {  // the deviator of 3 eta below the machine epsilon: no direction
        if (dx_deta) *dx_deta = Tensor2{};
        return 1.0;
    }
    const double J3 = s[0] * (s[4] * s[8] - s[5] * s[7]) + s[1] * (s[5] * s[6] - s[3] * s[8]) +
                      s[2] * (s[3] * s[7] - s[4] * s[6]);
    const double c = -2.598076211353316;  // -(3 sqrt(3) / 2)
    const double J2_15 = J2 * std::sqrt(J2);
    const double x = c * J3 / J2_15;
    if (dx_deta) {
        // dJ2 / d eta = s, dJ3 / d eta = dev(s s).
        *dx_deta = (c / J2_15) * dev(elastoplastic::product(s, s));
        // Second half of the quotient rule: the derivative of J2^(-3/2) is -3/2 J2^(-5/2) s, and
        // J2_15 * J2 is that power 5/2.
        axpy(*dx_deta, -1.5 * c * J3 / (J2_15 * J2), s);
    }
    // Round-off can carry x slightly past 1 in size near the meridians; the clamp keeps R between
    // 1 and kk. The gradient above is formed from the unclamped terms.
    return std::clamp(x, -1.0, 1.0);
}

namespace {
// d theta / d eta = (dx / d eta) / (3 cos 3 theta), zero on the meridians
// (cos 3 theta below the square root of the machine epsilon).
Tensor2 dthetaDeta(const Tensor2& eta) {
    Tensor2 dx;
    const double x = RoundedMohrCoulombSection::sin3theta(eta, &dx);
    const double cos3 = std::sqrt(std::max(0.0, 1.0 - x * x));
    // Here theta is in radians. The cutoff is about 1.5e-8; below it the division would blow up
    // round-off in dx, so the gradient is set to zero.
    return cos3 > std::sqrt(eps) ? (1.0 / (3.0 * cos3)) * dx : Tensor2{};
}
}  // namespace

// sin3theta writes dx / d eta into dR_deta first, and the next line scales it in place by dR / dx.
// A null pointer skips both steps and gives the value alone.
double RoundedMohrCoulombSection::R(const Tensor2& eta, Tensor2* dR_deta) const {
    const double x = sin3theta(eta, dR_deta);
    if (dR_deta) *dR_deta = dR_dx(x) * *dR_deta;
    return R(x);
}

// ------------------------------------------------------------------ set-up
template <class Section>
PressureDependentMultiSurface<Section>::PressureDependentMultiSurface(
    int tag, double E, double v, double rho, const PressureParameters& parameters_, const Section& section_,
    int TNYS, const std::vector<double>& radii, const std::vector<double>& hardening, int IsAssociate_,
    const IntegrationSettings& settings)
    : MultiYieldSurfaceMaterial(tag, classTag, E, v, rho, TNYS, radii, hardening, settings),
      parameters(parameters_),
      section(section_),
      IsAssociate(IsAssociate_) {
    // Must come last, in this constructor's body: initialStress() reads parameters, and while the
    // base constructor runs neither the parameters nor this class's overrides are available.
    startState();
}

template <class Section>
Tensor2 PressureDependentMultiSurface<Section>::initialStress() const {
    Tensor2 s;
    addToDiagonal(s, -parameters.pp0);
    return s;
}

template <class Section>
NDMaterialLT* PressureDependentMultiSurface<Section>::getCopy() const {
    // The copy is built from the input parameters and the reference modulus E0, not from the
    // current modulus or stress, so it begins at the start state. It is allocated with new and the
    // caller owns it.
    return new PressureDependentMultiSurface(getTag(), E0, v, rho, parameters, section, TNYS, yield_size, hard_para,
                                             IsAssociate, integrationSettings());
}

template <class Section>
void PressureDependentMultiSurface<Section>::update_modulus(int, const Tensor2& sigma) {
    double p = pressure(sigma);
    // Without this replacement a zero pressure would give a zero modulus for a positive modn.
    // Otherwise, with modn = 0.5, a pressure of 4 pa doubles E0. The absolute value keeps pow
    // defined for a mean tension.
    if (std::fabs(p) < eps) p = 100.0;
    setModulus(E0 * std::pow(std::fabs(p / parameters.pa), parameters.modn));
}

template <class Section>
double PressureDependentMultiSurface<Section>::backStressScale(const Tensor2& sigma) const {
    const double p = pressure(sigma);
    // refuse() returns control here, so the next line still needs a usable number: 1 stands in for
    // the zero pressure and spares a caller dividing by the scale a division by zero.
    if (p == 0.0) refuse("the mean pressure is zero, and the back stresses are ratios to it", trial.nActive);
    return p == 0.0 ? 1.0 : p;
}

template <class Section>
std::string PressureDependentMultiSurface<Section>::startOutsideDomain(const Tensor2& sigma) const {
    // The tolerance follows the size of the stress but is never less than 1e-6. For a hydrostatic
    // 100 kPa the norm is about 173 kPa and the tolerance about 0.17 Pa. An empty string means the
    // stress is accepted as the apex, which needs both the pressure and the deviator to agree.
    const double p = pressure(sigma), tolerance = 1e-6 * std::max(norm(sigma), 1.0);
    if (std::fabs(p - parameters.pc) <= tolerance && norm(dev(sigma)) <= tolerance) return {};
    std::ostringstream text;
    text << "its mean pressure p = " << p << " Pa lies below the apex of its cones at p = " << parameters.pc
         << " Pa (set by cohesion), where no cone is defined: the cones hold mean pressures above their apex "
            "only, and stresses are tension positive here (a confinement of 100 kPa is initial_confining_stress "
            "= 100*kPa, or sigma0 = (-100*kPa, -100*kPa, -100*kPa, 0*Pa, 0*Pa, 0*Pa))";
    return text.str();
}

// ------------------------------------------------------------------ yield function and gradients
template <class Section>
Tensor2 PressureDependentMultiSurface<Section>::shiftedDeviator(const Tensor2& sigma, const Tensor2& alpha) {
    Tensor2 eta = dev(sigma);
    axpy(eta, -pressure(sigma), alpha);
    return eta;
}

template <class Section>
double PressureDependentMultiSurface<Section>::yield_surface_val(const Tensor2& sigma, const Tensor2& alpha,
                                                                 double size) const {
    // Negative inside the cone, zero on it, positive outside. With R = 1, pc = 0, alpha = 0, size
    // 0.6 and p = 100, the radius is 0.8165 * 0.6 * 100 = 48.99, which is |eta| for q = 60, so f =
    // 0 there.
    const Tensor2 eta = shiftedDeviator(sigma, alpha);
    return norm(eta) - section.R(eta, nullptr) * sqrt_two_thirds * size * (pressure(sigma) - parameters.pc);
}

// eta_ij = sigma_ij + p delta_ij - p alpha_ij with p = -sigma_kk / 3, so
// d eta_ij / d sigma_kl = delta_ik delta_jl - delta_ij delta_kl / 3 + alpha_ij delta_kl / 3.
template <class Section>
Tensor2 PressureDependentMultiSurface<Section>::throughEta(const Tensor2& A, const Tensor2& alpha) {
    // Contracting A with the derivative above leaves A itself plus a multiple of the identity,
    // hence the change to the diagonal only. The alpha term is there because the cone's centre p
    // alpha moves with the pressure.
    Tensor2 g = A;
    addToDiagonal(g, (dot(A, alpha) - trace(A)) / 3.0);
    return g;
}

template <class Section>
Tensor2 PressureDependentMultiSurface<Section>::dfDeta(int N, const Tensor2& sigma, double& R) const {
    const Tensor2& alpha = trial.alpha[N];
    const Tensor2 eta = shiftedDeviator(sigma, alpha);
    const double length = norm(eta);
    // Written as a negated comparison so that a NaN length is refused too, before the division by
    // length.
    if (!(length > 0.0)) {
        // On the axis a cone has a normal only at its apex's far side: a
        // stress there is below the apex (a mean tension of a sand without
        // cohesion), which the cones do not hold.
        const double p = pressure(sigma);
        if (p <= parameters.pc) {
            std::ostringstream why;
            why << "the stress lies on the cones' axis at the mean pressure p = " << p
                << " Pa, at or below their apex at p = " << parameters.pc
                << " Pa (set by cohesion), where no cone is defined (stresses are tension positive: the step takes "
                   "the material past its apex into a mean tension)";
            refuse(why.str().c_str(), N);
        } else {
            refuse("the stress lies on the cone's axis, where the normal is not defined", N);
        }
        // R is set on this path as well, so the caller never reads an unset value after a refusal.
        R = 1.0;
        return Tensor2{};
    }
    Tensor2 dR;
    R = section.R(eta, &dR);
    Tensor2 A = (1.0 / length) * eta;
    // The cone's radius depends on eta through R, which tilts the normal away from the radial
    // direction. The pressure is held fixed here; its own share of the derivative is added in
    // gradients(). For the circular section dR is zero.
    axpy(A, -sqrt_two_thirds * yield_size[N] * (pressure(sigma) - parameters.pc), dR);
    return A;
}

template <class Section>
void PressureDependentMultiSurface<Section>::gradients(int N, const Tensor2& sigma, Tensor2& n, Tensor2& xi) const {
    double R;
    const Tensor2 A = dfDeta(N, sigma, R);
    // Both outputs are cleared so that df_dsigma and df_dalpha, which go through here, return zero
    // tensors after a refusal.
    if (refused()) {
        n = xi = Tensor2{};
        return;
    }
    n = throughEta(A, trial.alpha[N]);
    // The explicit pressure term: df/dp = -sqrt(2/3) R r and dp / d sigma = -delta / 3. With R = 1
    // and r = 0.6 each diagonal entry gains 0.163.
    addToDiagonal(n, sqrt_two_thirds / 3.0 * R * yield_size[N]);  // -(df/dp) delta / 3
    // Since eta = dev(sigma) - p alpha, d eta / d alpha is -p times the identity map, so xi needs
    // no further pressure term.
    xi = -pressure(sigma) * A;
}

template <class Section>
Tensor2 PressureDependentMultiSurface<Section>::df_dsigma(int N, const Tensor2& sigma) const {
    Tensor2 n, xi;
    gradients(N, sigma, n, xi);
    return n;
}

template <class Section>
Tensor2 PressureDependentMultiSurface<Section>::df_dalpha(int N, const Tensor2& sigma) const {
    Tensor2 n, xi;
    gradients(N, sigma, n, xi);
    return xi;
}

// Associated: n. Otherwise dev(n) + D scal delta, D = (X - 1) / (X + 1) / 3
// with X = q_eta^2 / (p deta)^2, written without dividing by p or deta.
template <class Section>
Tensor2 PressureDependentMultiSurface<Section>::plastic_flow_direct(const Tensor2& n, const Tensor2& sigma,
                                                                    int N) const {
    if (IsAssociate != 0) return n;
    const Tensor2 eta = shiftedDeviator(sigma, trial.alpha[N]);
    const double q2 = 1.5 * dot(eta, eta);
    const double b = std::pow(pressure(sigma) * parameters.deta, 2);
    // With tension positive, a positive D expands the material. On the axis q2 = 0 gives D = -1/3,
    // q2 = b gives 0, and q2 = 3 b gives (2 / 4) / 3 = 1/6. The fallback for q2 + b = 0 keeps the
    // axis value and avoids 0 / 0.
    const double D = q2 + b > 0.0 ? (q2 - b) / (q2 + b) / 3.0 : -1.0 / 3.0;
    Tensor2 m = dev(n);
    addToDiagonal(m, D * parameters.scal);
    return m;
}

// ------------------------------------------------------------------ Lode angle
template <class Section>
int PressureDependentMultiSurface<Section>::calc_pqtheta(const Tensor2& sigma, double& p, double& q, double& theta) {
    double I1, J2, J3;
    calc_I1J2J3(sigma, I1, J2, J3);
    // Set before the early return, so p is valid even on the axis, where q and theta are zero.
    p = -I1 / 3.0;
    if (J2 < eps) {
        q = theta = 0.0;
        return 0;
    }
    q = std::sqrt(3.0 * J2);
    const double c = std::clamp(2.598076211353316 * J3 / std::pow(J2, 1.5), -1.0, 1.0);
    // This angle has another origin than the one in sin3theta: c is the negative of x there, so
    // theta here equals that angle plus 30 degrees. Triaxial compression has c = -1 and gives 60,
    // extension gives 0.
    theta = std::acos(c) / 3.0 * 180.0 / pi;
    return 0;
}

template <class Section>
double PressureDependentMultiSurface<Section>::calc_sin3theta(const Tensor2& sigma, const Tensor2& alpha) const
    requires(Section::lodeDependent)
{
    return Section::sin3theta(shiftedDeviator(sigma, alpha), nullptr);
}

template <class Section>
double PressureDependentMultiSurface<Section>::Rtheta(const Tensor2& sigma, const Tensor2& alpha) const
    requires(Section::lodeDependent)
{
    return section.R(shiftedDeviator(sigma, alpha), nullptr);
}

template <class Section>
double PressureDependentMultiSurface<Section>::dR_dtheta(const Tensor2& sigma, const Tensor2& alpha) const
    requires(Section::lodeDependent)
{
    const double x = calc_sin3theta(sigma, alpha);
    // Chain rule with dx / d theta = 3 cos 3 theta, theta in radians. The max guards the root, and
    // the slope vanishes on both meridians.
    return section.dR_dx(x) * 3.0 * std::sqrt(std::max(0.0, 1.0 - x * x));
}

template <class Section>
void PressureDependentMultiSurface<Section>::dtheta_dsigma_ij(const Tensor2& sigma, const Tensor2& alpha,
                                                               Tensor2& out) const
    requires(Section::lodeDependent)
{
    out = throughEta(dthetaDeta(shiftedDeviator(sigma, alpha)), alpha);
}

template <class Section>
void PressureDependentMultiSurface<Section>::dtheta_dalpha_ij(const Tensor2& sigma, const Tensor2& alpha,
                                                               Tensor2& out) const
    requires(Section::lodeDependent)
{
    out = -pressure(sigma) * dthetaDeta(shiftedDeviator(sigma, alpha));
}

template <class Section>
void PressureDependentMultiSurface<Section>::dR_dsigma(const Tensor2& sigma, const Tensor2& alpha,
                                                        Tensor2& out) const
    requires(Section::lodeDependent)
{
    Tensor2 dR;
    // Called for the gradient only; the returned R is not needed.
    section.R(shiftedDeviator(sigma, alpha), &dR);
    out = throughEta(dR, alpha);
}

template <class Section>
void PressureDependentMultiSurface<Section>::dR_dalpha(const Tensor2& sigma, const Tensor2& alpha,
                                                        Tensor2& out) const
    requires(Section::lodeDependent)
{
    Tensor2 dR;
    section.R(shiftedDeviator(sigma, alpha), &dR);
    out = -pressure(sigma) * dR;
}

// ------------------------------------------------------------------ text and record
template <class Section>
void PressureDependentMultiSurface<Section>::Print(std::ostream& s, int) {
    s << Section::name << "::" << std::endl;
    s << "\t Tag  : " << getTag() << std::endl;
    s << "\t E    : " << getE() << std::endl;
    s << "\t v    : " << getv() << std::endl;
    s << "\t Rho  : " << getRho() << std::endl;
    s << "\t TNYS : " << getTNYS() << std::endl;
    s << "\t pp0  : " << parameters.pp0 << std::endl;
    s << "\t pa   : " << parameters.pa << std::endl;
    if constexpr (Section::lodeDependent) s << "\t kk   : " << section.kk << std::endl;
    s << "\t modn : " << parameters.modn << std::endl;
    s << "\t pc   : " << parameters.pc << std::endl;
    s << "\t deta : " << parameters.deta << std::endl;
    s << "\t scal : " << parameters.scal << std::endl;
}

namespace {
// The parameters in their record order: pp0, pa, kk (rounded section only),
// modn, pc, deta, scal.
template <class Section, class P, class S, class F>
void eachRecordValue(P& p, S& section, F&& f) {
    // One visitor serves both directions, so sending and receiving cannot drift apart in order. A
    // change of order or number here changes the record's layout, and recordSize must follow it.
    f(p.pp0);
    f(p.pa);
    if constexpr (Section::lodeDependent) f(section.kk);
    f(p.modn);
    f(p.pc);
    f(p.deta);
    f(p.scal);
}
constexpr int recordSize(bool lodeDependent) { return lodeDependent ? 7 : 6; }
}  // namespace

template <class Section>
void PressureDependentMultiSurface<Section>::recordParameters(RecordIO& r) {
    const bool out = r.sending();
    const std::string says =
        std::string(Section::name) + (out ? "::sendSelf -- could not send " : "::receiveSelf -- could not receive ");
    // Works on local copies, so a failed receive leaves the material's parameters and flow switch
    // as they were.
    PressureParameters p = parameters;
    Section s = section;
    // Sized for the longer record; k counts the entries really used, 7 with kk and 6 without. The
    // first pass also sets k when receiving, so the right length is asked for.
    double values[recordSize(true)];
    int k = 0;
    eachRecordValue<Section>(p, s, [&](double x) { values[k++] = x; });
    int associate = IsAssociate;
    r.failingWith(says + "dp_mys_data\n").doubles(Wrap::no, RecordIO::span(values, k));
    r.failingWith(says + "intData\n").ints(associate);
    // A sender is done here. A receiver goes on only when both blocks arrived, then unpacks in the
    // same order and assigns all three members together.
    if (out || !r.ok()) return;
    k = 0;
    eachRecordValue<Section>(p, s, [&](double& x) { x = values[k++]; });
    parameters = p;
    section = s;
    IsAssociate = associate;
}

// The member definitions live in this source file and the header declares these two instantiations
// extern, so a further section would need its own line in both places.
template class PressureDependentMultiSurface<CircularSection>;
template class PressureDependentMultiSurface<RoundedMohrCoulombSection>;

}  // namespace multiyield
