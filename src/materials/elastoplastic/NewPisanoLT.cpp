/*
 * Integrates a sand law that has no yield test: the stress ratio alpha = s / p follows the stress
 * itself, and plastic flow depends on how far alpha lies from a bounding surface.
 * setTrialStrainIncr restarts the trial state from the committed one, takes one explicit step,
 * then forms and publishes the tangent. The equation methods read stress, alpha and N from the
 * trial state and not from arguments, so these must be current before a call. The distance factor
 * beta_ is kept between calls and travels in the restart record.
 */
#include "materials/elastoplastic/NewPisanoLT.h"

#include <cmath>
#include <iostream>
#include <sstream>
#include <string>

#include "domain/ClassRegistry.h"
#include "domain/ParameterChecks.h"
#include "domain/StatementMaker.h"
#include "materials/elastoplastic/StartOutsideSurface.h"
#include "materials/nd/ElasticLaws.h"
#include "materials/elastoplastic/BoundingSurfaceSand.h"
#include "materials/elastoplastic/LinearIsotropic3D_EL.h"

VESK_REGISTER(NDMaterialLT, NewPisanoLT, 4003);

// The statement's constants lie in their ranges: its command checks them
// against the table of admissible ranges (commands/parameter_range_table.cpp)
// before the maker runs.
VESK_STATEMENT(NDMaterialLT, NewPisanoLT,
               [](int number, double mass_density, double elastic_modulus, double poisson_ratio, double M_in,
                  double kd_in, double xi_in, double h_in, double m_in, double initial_confining_stress,
                  double n_in, double a_in, double eplcum_cr_in) -> statement_maker::Made<NDMaterialLT> {
                   // The constructor's order differs from the statement's: the mass density,
                   // second in the statement, comes after m_in here. All of them are doubles, so
                   // the compiler does not notice a swap.
                   return new NewPisanoLT(number, elastic_modulus, poisson_ratio, M_in, kd_in, xi_in, h_in, m_in,
                       mass_density, initial_confining_stress, n_in, a_in, eplcum_cr_in);
               });

using elastoplastic::Tensor2;
using elastoplastic::Tensor4;
namespace bs = elastoplastic::boundingsand;

namespace {

constexpr double kSqrt2over3 = 0.816496580927726;
constexpr double kPi6 = 0.5235987755982988;
constexpr double kLodeStep = 0.010471975511965976;  // pi / 300

double det3(const Tensor2& s) {
    return s[0] * s[4] * s[8] + s[1] * s[5] * s[6] + s[2] * s[3] * s[7] - s[2] * s[4] * s[6] - s[0] * s[5] * s[7] -
           s[1] * s[3] * s[8];
}

// The Lode shape of a compression value X with exponent n: the constant c of
// g(theta) = ((1 - c sin 3theta) / (1 - c))^n, g(pi/6) = 1, g(-pi/6) = the
// extension-to-compression ratio (3 - s) / (3 + s), s = 3X / (X + 6).
double lodeConstant(double X, double n) {
    // s is the sine of the friction angle that belongs to X. For X = 1.2 and n = 1: s = 3.6 / 7.2
    // = 0.5, q = 2.5 / 3.5 = 0.714, c = -0.167, and g(-pi/6) = 0.833 / 1.167 = 0.714 again. n must
    // not be 0, so callers take this path only when |n| reaches check_for_zero.
    const double s = 3.0 * X / (X + 6.0);
    const double q = std::pow((3.0 + s) / (3.0 - s), -1.0 / n);
    return (q - 1.0) / (q + 1.0);
}
double lodeShape(double c, double n, double sin3theta) { return std::pow((1.0 - c * sin3theta) / (1.0 - c), n); }

// Tensor names of the restart record, in its order.
const char* const kTensorNames[15] = {"strainplcum",   "TrialStrain",        "TrialStress",       "TrialPlastic_Strain",
                                      "CommitStress",  "CommitStrain",       "CommitPlastic_Strain", "Trial_alpha",
                                      "Trial_alpha0",  "Trial_alpha0mem",    "Trial_nij_dev",     "Commit_alpha",
                                      "Commit_alpha0", "Commit_alpha0mem",   "Commit_nij_dev"};
}  // namespace

NewPisanoLT::NewPisanoLT(int tag, double E0, double v, double M, double kd, double xi, double h, double m,
                         double rho, double initial_confining_stress, double n, double a, double eplcum_cr,
                         const IntegrationSettings& settings)
    : NDLaw(tag, settings), E0(E0), v(v), M(M), kd(kd), xi(xi), h(h), m(m), p0(initial_confining_stress), n(n),
      a(a), eplcum_cr(eplcum_cr) {
    // The parameter hides the base class's member of the same name, hence the explicit this.
    this->rho = rho;
    // The sign of kd is only a switch: the magnitude is kept for the equations and the flag
    // remembers the sign, which getCopy and the record put back.
    if (kd < 0.0) {
        std::cout << "Pisano material " << tag << ": a negative kd takes the alternative flow rule, which is not "
                     "meant for actual analysis"
                  << std::endl;
        alternative_flow_rule = true;
        this->kd = -kd;
    }
    initialState();
}

// No at-rest state is formed here; record() and afterReceive() can fill in the constants, the
// state and the tangent.
NewPisanoLT::NewPisanoLT() : NDLaw(0) {}

// The at-rest stress of K0 = v / (1 - v) with mean pressure p0, its stress
// ratio, and the initial loading direction.
void NewPisanoLT::initialState() {
    committed = State{};
    const double K0 = v / (1.0 - v);
    // Stresses are negative in compression. For v = 0.25 and p0 = 100: K0 = 1/3, sv = -300 / (5/3)
    // = -180 and the sides are -60, whose mean pressure is 100 again; alpha then has the diagonal
    // 0.4, 0.4, -0.8.
    const double sv = -3.0 * p0 / (2.0 * K0 + 1.0);
    committed.stress[0] = committed.stress[4] = K0 * sv;
    committed.stress[8] = sv;
    const double p = elastoplastic::pressure(committed.stress);
    if (p > 0.0) committed.alpha = (1.0 / p) * elastoplastic::dev(committed.stress);
    committed.alpha0 = committed.alpha;
    // A unit deviatoric tensor pointing to axial compression along the third axis, so that the
    // distance and the dilatancy have a direction before the first step.
    committed.N[0] = committed.N[4] = 0.40825;
    committed.N[8] = -0.8165;
    // The copy must come before computeTangent, which reads the trial state only.
    trial = committed;
    eplcum = 0.0;
    computeTangent();
    publish();
}

// ------------------------------------------------------------------ equations
double NewPisanoLT::getE(Tensor4& Ee) const {
    const double p = elastoplastic::pressure(trial.stress);
    // Below half of patm the ratio stays at 0.5, so the stiffness neither vanishes near zero
    // stress nor takes a power of a negative pressure. With a = 0.5, p = 4 patm gives 2 E0, and
    // any p up to patm / 2 gives 0.707 E0.
    const double x = p > patm / 2.0 ? p / patm : 0.5;
    const double E = E0 * std::pow(x, a);
    elastoplastic::isotropicStiffness(v * E / ((1.0 - 2.0 * v) * (1.0 + v)), E / (2.0 * (1.0 + v)), Ee);
    return E;
}

// Gives theta from sin 3theta = -(3 sqrt(3) / 2) J3 / J2^1.5. The minus sign puts axial
// compression at +pi/6: for diag(1, 1, -2), det = -2 and J2 = 3, so the sine is 1. A tensor with a
// trace is reported and still evaluated.
double NewPisanoLT::get_lode_angle(const Tensor2& s) const {
    if (std::fabs(elastoplastic::trace(s)) > check_for_zero)
        std::cerr << "Pisano material " << getTag() << ": the Lode angle is computed of a tensor that is not deviatoric"
                  << std::endl;
    const double J2 = 0.5 * elastoplastic::dot(s, s);
    double x = 0.0;
    // Rounding can take the quotient slightly past 1, where asin has no value, hence the limits; a
    // zero tensor keeps the angle 0.
    if (J2 > 0.0) x = std::fmax(-1.0, std::fmin(1.0, -2.598076211353316 * det3(s) / std::sqrt(J2 * J2 * J2)));
    return std::asin(x) / 3.0;
}

// Finds beta so that alpha + beta (alpha - alpha0) lies on the circle of radius sqrt(2/3) M, as
// the larger root of A beta^2 + B beta + C = 0. With radius 1, alpha0 = 0 and |alpha| = 0.5: A =
// 0.25, B = 0.5, C = -0.75, so beta = (1 - 0.5) / 0.5 = 1. Just after a reversal alpha equals
// alpha0, A is 0 and beta_max stands.
double NewPisanoLT::get_distance_coeff(const Tensor2& alpha0) {
    const Tensor2& alpha = trial.alpha;
    beta_ = beta_max;
    if (elastoplastic::norm(trial.N) > 0.0) {
        const Tensor2 d = alpha - alpha0;
        const double A = elastoplastic::dot(d, d);
        const double B = 2.0 * elastoplastic::dot(d, alpha);
        const double C = elastoplastic::dot(alpha, alpha) - 2.0 / 3.0 * M * M;
        const double disc = B * B - 4.0 * A * C;
        if (A > 0.0 && disc >= 0.0) beta_ = std::fmax((std::sqrt(disc) - B) / (2.0 * A), beta_min);
    }
    return beta_;
}

// The image point alpha + beta (alpha - alpha0) on the surface M g(theta):
// the Lode angle of the image is searched on a grid of pi/300 from -pi/6.
double NewPisanoLT::get_distance_coeff_lode(const Tensor2& alpha0) {
    // Without a loading direction the factor of the previous evaluation is returned unchanged.
    if (!(elastoplastic::norm(trial.N) > 0.0)) return beta_;
    const Tensor2& alpha = trial.alpha;
    const Tensor2 d = alpha - alpha0;
    const double A = elastoplastic::dot(d, d);
    const double B = 2.0 * elastoplastic::dot(d, alpha);
    const double aa = elastoplastic::dot(alpha, alpha);
    if (!(A > 0.0)) return beta_ = beta_max;
    const double c = lodeConstant(M, n);
    // The surface's radius depends on the angle of the image, which is itself unknown. Each grid
    // angle therefore gives a radius, the radius an image point, and the angle is accepted when
    // the image's own angle lies within one grid step of it. If none agrees, the value of the last
    // grid angle is returned.
    for (int k = 0; k < 100; ++k) {
        const double theta = -kPi6 + k * kLodeStep;
        const double g = lodeShape(c, n, std::sin(3.0 * theta));
        const double disc = B * B - (aa - 2.0 / 3.0 * (M * g) * (M * g)) * 4.0 * A;
        // The line through alpha0 and alpha misses the circle of this radius; beta_min stands in
        // unless a later angle gives a root.
        if (disc < 0.0) {
            beta_ = beta_min;
            continue;
        }
        const double root = (std::sqrt(disc) - B) / (2.0 * A);
        const double thetaImage = get_lode_angle(alpha + root * d);
        beta_ = std::fmax(root, beta_min);
        if (std::fabs(thetaImage - theta) < kLodeStep) return beta_;
    }
    return beta_;
}

double NewPisanoLT::getBeta(const Tensor2& alpha0) {
    // With n near zero the surface is a circle, and the Lode shape, whose exponent is -1 / n,
    // cannot be formed.
    return std::fabs(n) < check_for_zero ? get_distance_coeff(alpha0) : get_distance_coeff_lode(alpha0);
}

double NewPisanoLT::getH(const Tensor2& alpha0) {
    const double beta = getBeta(alpha0);
    // The hardening modulus scales with the pressure and with beta to the power m: beta = 2, m =
    // 2, p = 100 and h = 10 give 4000. For positive m it is therefore high just after a reversal
    // and falls as alpha nears the bounding surface.
    return std::pow(beta, m) * (elastoplastic::pressure(trial.stress) * h);
}

double NewPisanoLT::dilatancyLode() const {
    if (std::fabs(xi) < check_for_zero) return 0.0;
    double kdTheta = kd;
    if (elastoplastic::norm(trial.N) > 0.0) {
        const double c = lodeConstant(kd, n);
        // The dilatancy surface takes its shape at the Lode angle of the loading direction N, not
        // at that of alpha.
        kdTheta = kd * lodeShape(c, n, std::sin(3.0 * get_lode_angle(trial.N)));
    }
    // Positive while alpha lies inside the dilatancy surface along N, which means plastic
    // contraction, and negative beyond it, which means dilation. With kdTheta = 1.2 the radius is
    // 0.98: alpha = 0.5 N gives 0.48 xi, alpha = 1.1 N gives -0.12 xi.
    return xi * elastoplastic::dot(kSqrt2over3 * kdTheta * trial.N - trial.alpha, trial.N);
}

double NewPisanoLT::getD() const {
    if (std::fabs(n) >= check_for_zero) return dilatancyLode();
    const Tensor2 toSurface = kSqrt2over3 * kd * trial.N - trial.alpha;
    // The alternative rule's factor falls to zero as the norm of alpha grows to 2 M / 3; it takes
    // part only on this path, where n is near zero.
    double factor = xi;
    if (alternative_flow_rule)
        factor = (1.0 - elastoplastic::norm(trial.alpha) / (0.6666666666666666 * M)) * xi;
    return factor * elastoplastic::dot(toSurface, trial.N);
}

// ------------------------------------------------------------------ integration
int NewPisanoLT::compute_stress_increment(const Tensor2& de, Tensor2& ds, Tensor2& dep) {
    ds = dep = Tensor2{};
    trial.floored = false;
    const Tensor2 sigma = trial.stress;
    Tensor4 Ee;
    const bs::Moduli moduli = bs::moduli(getE(Ee), v);
    const double epsV = elastoplastic::trace(de);
    const Tensor2 deDev = elastoplastic::dev(de);
    const double p = elastoplastic::pressure(sigma);
    // Strain is positive in extension, so a volume increase lowers the pressure: K = 10000 and
    // epsV = 0.001 give -10.
    const double dpElastic = -moduli.K * epsV;
    // The test uses the elastic pressure change alone, before any plastic flow is known. At the
    // floor the stress is purely isotropic, so alpha is zero too.
    if (p + dpElastic < pressureFloor) {
        trial.stress = Tensor2{};
        for (int k : {0, 4, 8}) trial.stress[k] = -pressureFloor;
        trial.alpha = Tensor2{};
        trial.floored = true;
        return 10;
    }
    const Tensor2 alpha = trial.alpha;
    const IntegrationSettings& s = integrationSettings();
    double dp = dpElastic;
    bs::Flow flow;
    bool converged = false;
    bool reversal = false;
    // N depends on the pressure change dp, and dp on the plastic flow along N, so the two are
    // found by repeated substitution, starting from the elastic dp. Stress and alpha stay at their
    // values from the start of the step throughout.
    for (int pass = 0; pass < s.n_max_iterations && !converged; ++pass) {
        Tensor2 N = 2.0 * moduli.G * deDev - dp * alpha;
        const double length = elastoplastic::norm(N);
        N = length > 0.0 ? (1.0 / length) * N : Tensor2{};
        trial.N = N;
        // Decided on the first pass only, so that the centre cannot switch back and forth while dp
        // settles.
        if (pass == 0) reversal = elastoplastic::dot(alpha - trial.alpha0, N) < 0.0;
        // On a reversal the distance is measured from the current alpha, which makes alpha -
        // alpha0 zero and beta equal to beta_max. trial.alpha0 itself is not moved here;
        // Forward_Euler does that after the step.
        const Tensor2 centre = reversal ? alpha : trial.alpha0;
        const double H = getH(centre);
        const double D = getD();
        if (!bs::plasticFlow(moduli, N, alpha, H, D, de, flow)) {
            std::cerr << "Pisano material " << getTag() << ": the plastic multiplier has no value (denominator "
                      << flow.den << ")" << std::endl;
            return -1;
        }
        // The plastic volume strain is -D times the multiplier, so a positive D, contraction,
        // raises the pressure when the volume is held.
        const double dpNew = -moduli.K * (epsV + D * flow.lambda);
        const double ratio = std::fabs(dp - dpNew) / (p + dpNew);
        // A quotient such as 0 / 0 also ends the loop; the finite test below then rejects
        // increments that are not numbers.
        converged = std::isnan(ratio) || ratio <= s.stress_relative_tol;
        dp = dpNew;
    }
    if (!converged) {
        std::cerr << "Pisano material " << getTag() << ": the stress increment does not converge in "
                  << s.n_max_iterations << " iterations (number_of_iterations)" << std::endl;
        return -1;
    }
    dep = flow.lambda * flow.m;
    ds = Ee * (de - dep);
    const Tensor2 next = sigma + ds;
    const double pNext = elastoplastic::pressure(next);
    // alpha is recomputed from the new stress rather than integrated by a rate, so the two cannot
    // drift apart.
    trial.alpha = pNext > 0.0 ? (1.0 / pNext) * elastoplastic::dev(next) : Tensor2{};
    if (!elastoplastic::allFinite(ds.v) || !elastoplastic::allFinite(trial.alpha.v)) {
        std::cerr << "Pisano material " << getTag() << ": the stress increment is not a number" << std::endl;
        return -1;
    }
    return 0;
}

// Takes the whole increment in one step. A step that ends at the pressure floor counts as a
// success, with its stress already in place and no plastic strain added.
int NewPisanoLT::Forward_Euler(const Tensor2& de) {
    Tensor2 ds, dep;
    const int rc = compute_stress_increment(de, ds, dep);
    if (rc == 10) return 0;
    if (rc != 0) return rc;
    trial.stress += ds;
    trial.plastic += dep;
    // The test uses the alpha and N of the finished step. Moving alpha0 to alpha makes the next
    // distance start from beta_max, and alpha0mem keeps the centre that was left.
    if (elastoplastic::dot(trial.alpha - trial.alpha0, trial.N) < 0.0) {  // a load reversal
        trial.alpha0mem = trial.alpha0;
        trial.alpha0 = trial.alpha;
        trial.strainplcum = Tensor2{};
    }
    return 0;
}

// Walks T from 0 to 1 over the increment in substeps of variable size. Each one evaluates the
// stress increment twice, the second time from the stress the first one reached, and takes the
// mean; half their difference over the stress norm is the error R.
int NewPisanoLT::Modified_Euler_Error_Control(const Tensor2& de) {
    const IntegrationSettings& s = integrationSettings();
    const double TOL = s.stress_relative_tol;
    Tensor2 startSigma = trial.stress, startAlpha = trial.alpha, startAlpha0 = trial.alpha0;
    double T = 0.0, dT = 1.0, R = 0.0, q = 0.0;
    int k = 0;
    while (T < 1.0) {
        const Tensor2 d = dT * de;
        Tensor2 ds1, ds2, dep;
        int rc = compute_stress_increment(d, ds1, dep);
        if (rc != 0) return rc == 10 ? 0 : rc;
        trial.stress = startSigma + ds1;
        rc = compute_stress_increment(d, ds2, dep);
        if (rc != 0) return rc == 10 ? 0 : rc;
        trial.stress = startSigma + 0.5 * (ds1 + ds2);
        R = elastoplastic::norm(0.5 * (ds2 - ds1)) / elastoplastic::norm(trial.stress);
        if (R < TOL) {
            T += dT;
            const double p = elastoplastic::pressure(trial.stress);
            trial.alpha = p > 0.0 ? (1.0 / p) * elastoplastic::dev(trial.stress) : Tensor2{};
            trial.plastic += dep;
            startSigma = trial.stress;
            startAlpha = trial.alpha;
            // An accepted substep may at most double the next one, and never passes T = 1. With
            // TOL = 1e-4 and R = 2.5e-5, q = 0.8 * 2 = 1.6.
            q = R > 0.0 ? std::fmin(0.8 * std::sqrt(TOL / R), 2.0) : 2.0;
            dT = std::fmin(q * dT, 1.0 - T);
            Tensor4 Ee;
            const double G = bs::moduli(getE(Ee), v).G;
            Tensor2 N = 2.0 * G * elastoplastic::dev(d) +
                        ((elastoplastic::trace(ds1) + elastoplastic::trace(ds2)) / 3.0) * trial.alpha;
            const double length = elastoplastic::norm(N);
            trial.N = length > 0.0 ? (1.0 / length) * N : Tensor2{};
            if (elastoplastic::dot(trial.alpha - trial.alpha0, trial.N) < 0.0) {
                trial.alpha0mem = trial.alpha0;
                trial.alpha0 = trial.alpha;
                trial.strainplcum = Tensor2{};
            }
            startAlpha0 = trial.alpha0;
        } else {
            // A rejected substep shrinks, at most to a tenth, and is tried again from the saved
            // start: R = 4 TOL gives q = 0.4.
            q = std::fmax(0.8 * std::sqrt(TOL / R), 0.1);
            trial.stress = startSigma;
            trial.alpha = startAlpha;
            dT *= q;
            trial.alpha0 = startAlpha0;
        }
        if (++k > s.n_max_iterations) {
            std::cerr << "NewPisanoLT -- Modified euler failed to converge after " << k << " iterations with : \n"
                      << "  Relative_Error = " << R << "\n  q = " << q << "\n  dT = " << dT << "\n  T = " << T
                      << std::endl;
            return -1;
        }
    }
    return 0;
}

// Forms the tangent of the trial state, so it must run after stress, alpha, alpha0 and N are
// final. It also refreshes beta_ through getH, unless the point was floored.
void NewPisanoLT::computeTangent() {
    Tensor4 Ee;
    const double E = getE(Ee);
    if (trial.floored) {
        // A floored point keeps a small fraction of the elastic stiffness, so its tangent is not
        // zero.
        tangent = (1.0 / 10000.0) * Ee;
        return;
    }
    const bs::Moduli moduli = bs::moduli(E, v);
    const double H = getH(trial.alpha0);
    const double D = getD();
    bs::Flow flow;
    // The elastic stiffness stands in when the flow has no multiplier, and likewise below when the
    // tangent is not finite.
    if (!bs::plasticFlow(moduli, trial.N, trial.alpha, H, D, Tensor2{}, flow)) {
        tangent = Ee;
        return;
    }
    bs::tangent(moduli, trial.N, flow, D, tangent);
    if (!elastoplastic::allFinite(tangent.a)) tangent = Ee;
}

// ------------------------------------------------------------------ interface
int NewPisanoLT::setTrialStrainIncr(const DTensor2& strainIncrement) {
    const Tensor2 de = elastoplastic::toTensor2(strainIncrement);
    // Each call starts again from the committed state, so the increment counts from the last
    // commit and repeated trials do not add up.
    trial = committed;
    // A zero increment would give a zero loading direction; returning here keeps the committed N
    // for the tangent.
    if (elastoplastic::dot(de, de) == 0.0) {
        computeTangent();
        publish();
        return 0;
    }
    int rc = -1;
    if (const std::string refusal = integrationRefusal(); !refusal.empty())
        std::cerr << "Pisano material " << getTag() << ": " << refusal << std::endl;
    else
        rc = Forward_Euler(de);
    // A failed step may have overwritten alpha, N and alpha0, so the committed state is put back.
    // The tangent is then formed and published for that state, and the caller learns of the
    // failure from rc.
    if (rc != 0) trial = committed;
    else trial.strain = committed.strain + de;
    computeTangent();
    publish();
    return rc;
}

// Shadows the default hook, which only publishes, to form the tangent anew from the restored
// state.
void NewPisanoLT::afterRevert() {
    computeTangent();
    publish();
}

// A start beyond the bounding surface, |s| / p > sqrt(2/3) M g(theta), is
// none the sand can be in: its distance to the surface, which the hardening
// reads, has no positive value there. The at-rest start of the constants
// has q / p = 3 (1 - K0) / (1 + 2 K0), at most M for a Poisson's ratio of at
// least (3 - M) / (6 + M).
std::string NewPisanoLT::startOutsideSurface(const DTensor2& stress) const {
    const Tensor2 sigma = elastoplastic::toTensor2(stress);
    if (std::string sand = elastoplastic::cohesionlessSandStart(sigma); !sand.empty()) return sand;
    const double p = elastoplastic::pressure(sigma);
    const Tensor2 s = elastoplastic::dev(sigma);
    // Without pressure or without a deviator there is no stress ratio to compare; an empty text
    // means no objection.
    if (!(p > 0.0) || !(elastoplastic::norm(s) > 0.0)) return {};
    double g = 1.0;
    if (std::fabs(n) >= check_for_zero) g = lodeShape(lodeConstant(M, n), n, std::sin(3.0 * get_lode_angle(s)));
    const double ratio = std::sqrt(1.5) * elastoplastic::norm(s) / p, bound = M * g;
    // The small relative margin lets a start that lies on the surface pass despite rounding.
    if (!(ratio > bound * (1.0 + 1e-6))) return {};
    std::ostringstream text;
    text << "its stress ratio q / p = " << ratio << " lies beyond the bounding stress ratio M_in = " << M;
    if (g != 1.0) text << " (times " << g << " of its Lode-angle shape n_in = " << n << " there: " << bound << ")";
    text << " of the sand, whose bounding surface no stress of it passes (the distance to the surface that its "
            "hardening reads has no value beyond it)";
    const double K0 = v / (1.0 - v);
    // The advice on Poisson's ratio is added only when the stress is the material's own at-rest
    // start. For M = 1.2 the bound is 1.8 / 7.2 = 0.25: there K0 = 1/3 and q / p = 3 (2/3) / (5/3)
    // = 1.2, just on a round surface.
    if (std::fabs(ratio - 3.0 * (1.0 - K0) / (1.0 + 2.0 * K0)) <= 1e-9 * ratio && std::fabs(p - p0) <= 1e-9 * p0)
        text << "; the sand starts at rest under K0 = poisson_ratio / (1 - poisson_ratio) = " << K0
             << ", whose q / p is 3 (1 - K0) / (1 + 2 K0): a poisson_ratio of at least (3 - M_in) / (6 + M_in) = "
             << (3.0 - M) / (6.0 + M) << " starts it within the bound";
    return text.str();
}

int NewPisanoLT::revertToStart() {
    // Rebuilds the committed state as well as the trial one, so the whole loading history is
    // dropped.
    initialState();
    return 0;
}

NDMaterialLT* NewPisanoLT::getCopy() const {
    // The copy begins at the at-rest state of the constants, not at this object's current state.
    // Giving kd its sign back makes the constructor set the alternative flow rule again.
    return new NewPisanoLT(getTag(), E0, v, M, alternative_flow_rule ? -kd : kd, xi, h, m, rho, p0, n, a, eplcum_cr,
                           integrationSettings());
}

// Exposes the trial state's arrays, nine values each; an unknown index gives an empty view.
InternalVariableView NewPisanoLT::internalVariable(int index) const {
    switch (index) {
        case 0: return {"alpha", 9, trial.alpha.v};
        case 1: return {"alpha0", 9, trial.alpha0.v};
        case 2: return {"nij_dev", 9, trial.N.v};
        default: return {};
    }
}

void NewPisanoLT::Print(std::ostream& s, int) {
    s << "NewPisanoLT::" << std::endl
      << "\tTag: " << getTag() << "\n\tE0: " << E0 << "\n\tv: " << v << "\n\tM: " << M << "\n\tkd: " << kd
      << "\n\txi: " << xi << "\n\th: " << h << "\n\tm: " << m << "\n\trho: " << rho
      << "\n\tinitial_confining_stress: " << p0 << "\n\tn: " << n << "\n\ta: " << a << std::endl;
}

// ------------------------------------------------------------------ restart
void NewPisanoLT::record(RecordIO& r) {
    // A failure names the tag the material had before the record.
    const std::string who = std::to_string(getTag()) + (r.sending() ? " failed to send " : " failed to receive ");
    const IntegrationSettings& s = integrationSettings();
    // Writes a setting to hold its place in the vector and ignores the value when reading, so the
    // receiving material keeps its own integration settings.
    const auto layoutOnly = [](double value) { return RecordIO::computed([value] { return value; }, [](double) {}); };
    // The flow rule flag has no entry of its own: it travels as the sign of kd and is split off
    // again on reading.
    auto signedKd = RecordIO::computed([this] { return alternative_flow_rule ? -kd : kd; },
                                       [this](double x) {
                                           alternative_flow_rule = x < 0.0;
                                           kd = std::fabs(x);
                                       });
    // The order of these values is the record's layout, so a change to it makes existing records
    // unreadable. beta_ is included because the Lode search can return the kept value.
    r.as(who + "material_parameters")
        .doubles(Wrap::no, beta_, E0, v, M, signedKd, xi, h, m, rho, p0, n, a, eplcum_cr, eplcum,
                 layoutOnly(s.f_relative_tol), layoutOnly(s.stress_relative_tol), layoutOnly(s.n_max_iterations),
                 layoutOnly(s.method), r.tag(*this));
    // Must stay in step with kTensorNames, which labels the failures by the same index.
    Tensor2* const tensors[15] = {&trial.strainplcum, &trial.strain,       &trial.stress,     &trial.plastic,
                                  &committed.stress,  &committed.strain,    &committed.plastic, &trial.alpha,
                                  &trial.alpha0,      &trial.alpha0mem,    &trial.N,          &committed.alpha,
                                  &committed.alpha0,  &committed.alpha0mem, &committed.N};
    DTensor2 t(3, 3, 0.0);
    for (int i = 0; i < 15; ++i) {
        if (r.sending()) elastoplastic::store(*tensors[i], t);
        r.as(who + kTensorNames[i]).tensor(t);
        // A tensor is overwritten only after a good read; one that failed leaves the old values.
        if (r.receiving() && r.ok()) elastoplastic::load(t, *tensors[i]);
    }
}

// The committed state shares the trial's cumulated plastic strain; neither
// was floored.
void NewPisanoLT::afterReceive() {
    // The record holds the cumulated strain once, from the trial state.
    committed.strainplcum = trial.strainplcum;
    trial.floored = committed.floored = false;
    // The tangent is not in the record, so it is formed from the trial state that was just read.
    computeTangent();
    publish();
}
