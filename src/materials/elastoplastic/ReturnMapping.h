#ifndef VESK_MATERIALS_ELASTOPLASTIC_RETURNMAPPING_H
#define VESK_MATERIALS_ELASTOPLASTIC_RETURNMAPPING_H

// The stress-integration engine of every elastoplastic material: one strain
// increment, measured from the committed state, integrated by one of five
// methods into a trial stress, a trial plastic strain, trial internal values
// and a tangent.
//
//   1 Forward_Euler              elastic predictor, the crossing of the yield
//                                surface found by Brent's method, one explicit
//                                plastic step from the crossing, continuum tangent
//   4 Forward_Euler_Subincrement the same front, the plastic part in N equal
//                                explicit sub-steps, mean continuum tangent (or,
//                                as a family's policy may say, N equal sub-steps
//                                each tested and crossed on its own, the last
//                                one's tangent)
//   2 Backward_Euler             closest-point return: Newton on the stress, the
//                                internal values and the plastic multiplier,
//                                consistent tangent
//   3 Backward_Euler_Subincrement the same in sub-steps no larger than the
//                                allowed sub-increment (or, as a family's
//                                policy may say, the whole increment tried
//                                and a rejected attempt halved while its half
//                                exceeds the allowed sub-increment)
//   5 Backward_Euler_LineSearch  the same with a line search on the first
//                                estimate and on each Newton correction
//                                (lineSearchFactor below)
//
// A model plugs in through a small adapter (the Model parameter) that gives,
// for a stress and the model's current internal values:
//   static constexpr int NQ;                             generalized internal values
//   void elasticStiffness(sigma, Tensor4& E)
//   double yieldValue(sigma)
//   void yieldGradient(sigma, Tensor2& df_dsigma, Vec<NQ>& df_dq)
//   void flowDirection(sigma, Tensor2& m)
//   void flowDerivatives(sigma, Tensor4& dm_dsigma, Mat<9,NQ>& dm_dq)
//   void hardeningRates(m, sigma, Vec<NQ>& h)            rates per unit multiplier
//   void hardeningJacobian(m, dm_dsigma, dm_dq, sigma, Mat<NQ,9>&, Mat<NQ,NQ>&)
//   void evolve(dLambda, depsilon, m, sigma)             q += dLambda h, or the model's own law
//   void internalValues(Vec<NQ>&), setInternalValues(const Vec<NQ>&)
//   void symmetrise(Vec<NQ>&)                             tensor values made symmetric
//   void resetInternalToCommitted()
//   void followStrain(depsilon)   (optional) variables set by the step's strain
//   void volumeChange(stage, sigma, dVolume, dLambda)
//                                 (optional) told the volume change of each
//                                 stage of a step, with the stress there: an
//                                 elastic (sub-)step, -tr(depsilon) and 0; the
//                                 crossing of the yield surface, minus the trace
//                                 of the strain up to it, and 0; a plastic
//                                 (sub-)step, once corrected and its internal
//                                 values moved, the trace of its plastic strain
//                                 increment and its multiplier
//   static constexpr bool implicitCapable                 hardeningJacobian exists
// and, for an elasticity that integrates its own stress over an increment
// (a stiffness that follows the stress, integrated exactly),
//   void elasticIncrement(sigma, depsilon, Tensor2& sigmaNew, Tensor4& D)
//                                 D = d sigmaNew / d depsilon
// which then gives the elastic predictor of every method (its derivative
// the tangent of an elastic step) in place of sigma + E(sigma):depsilon,
// and the stress of the implicit methods' closest-point equations: the one
// it integrates over the elastic part of the strain, depsilon - dLambda m;
// and, for an elasticity whose stiffness jumps with the stress (a cut-off),
//   static constexpr bool stiffnessOfStepStart = true
// with which a step keeps the stiffness of the stress it starts from
// throughout: in its predictor, its plastic correction and its tangent, so
// that within one step the stress is a smooth function of the strain and an
// iteration on the step converges; and, for an elasticity whose stiffness
// depends on the stress,
//   void elasticStiffnessDerivative(sigma, m, Tensor4& D) D = d(E(sigma):m)/dsigma at fixed m
// which the Jacobian of the implicit methods then includes (without it the
// stiffness counts as constant there), and, for an elasticity that has no
// stiffness at some stresses (a pressure-dependent one at a mean pressure at
// or below zero),
//   bool admissible(sigma, std::ostream* why)             false there, saying why on *why
// which the engine asks before it evaluates the stiffness or the rates at a
// stress: a step that would need them outside fails with -1; and, for a
// yield surface with a sharp apex on the hydrostatic axis (a cone),
//   bool apex(Tensor2& sigma)                             the apex at the current
//                                                         internal values; false
//                                                         where there is none
// with which every method of a family whose policy asks for it
// (ReturnMappingPolicy::apexReturn) returns a stress that has no return on
// the cone to the apex (below); its rates must grow with the multiplier and
// the flow as their product dLambda m, as every hardening law of the cones
// does.
//
// The apex. A plastic (sub-)step whose elastic predictor lies beyond the
// apex (its mean pressure below the apex's, where no point of the cone is)
// and whose return on the cone fails or comes out on the other side of the
// axis (its deviatoric gradient against the predictor's; an explicit step's
// also beyond the apex), or that starts at the apex itself, ends at the
// apex: the plastic strain is what the step's stiffness E leaves of the
// predictor there, E^-1 (sigma_pred - sigma_apex), and the internal values
// move by their rates for that plastic strain (implicitly for the implicit
// methods, at the start values for the explicit ones; a model whose rates
// come from the flow at a stress, which has none at the apex, says so by
//   static constexpr bool apexHardens = false
// and keeps them); the apex of a cone whose apex moves with its internal
// values is found with them. The stress of a step that stays in that region
// does not change, so its tangent is zero. A step from the apex into the
// compressive side of the cone takes the gradient, flow and rates of the
// explicit methods at its predictor, where the apex has none. A cone
// rounded at its apex gives instead
//   bool roundedVertex(Tensor2& sigma)                    the point where it
//                                                         meets the axis
// and an implicit return from beyond it whose Newton iteration fails, or
// ends on the other side of the axis, starts again from that vertex (the multiplier there taking the predictor's mean
// stress to the vertex's), where its iterates no longer jump across the
// axis.
// The engine never allocates: every work object is a fixed-size local.
//
// Where the model families differ in one algorithm (thresholds, iteration
// limits, which stress the predictor stiffness is taken at, at which stress
// an explicit sub-step evolves the internal values), the difference is a
// field of ReturnMappingPolicy, not a copy of the algorithm.
//
// No failure ends the process: a step that cannot be integrated (a vanishing
// denominator, a yield crossing that is not bracketed, a Newton iteration
// that does not converge within the limit, a singular Jacobian, a value that
// is not a number, a sub-increment count below 1) prints its report on
// standard output and returns -1, and the caller keeps its committed state.

#include <algorithm>
#include <cmath>
#include <concepts>
#include <iostream>
#include <limits>

#include "materials/elastoplastic/ClassicElastoplasticityGlobals.h"
#include "materials/elastoplastic/SmallTensors.h"
#include "materials/nd/IntegrationSettings.h"

namespace elastoplastic {

// The stages of a step at which a model's volumeChange, when it has one, is called.
enum class VolumeChange { Elastic, Crossing, Plastic };

// Per-method choices of the implicit integrations.
struct ImplicitPolicy {
    // A (sub-)step is elastic when the yield values at its start and at the
    // elastic predictor are both at most this, or when f falls.
    double elasticThreshold;
    // Whether the first estimate from the predictor also moves the internal
    // values by its multiplier.
    bool firstEstimateEvolves;
};

struct ReturnMappingPolicy {
    static constexpr double eps = 2.220446049250313e-16;
    // Elastic test of the explicit methods.
    double explicitElasticThreshold = eps;
    // Brent's search for the yield crossing: tolerance on the fraction and iteration cap.
    double crossingTolerance = 1e-6;
    int crossingMaxIterations = 20;
    // An explicit sub-step of method 4 evolves the internal values at its
    // predictor stress (true) or at its start stress (false); method 1
    // always evolves them at the crossing stress.
    bool subIncrementEvolvesAtPredictor = true;
    // The predictor stiffness (and the start yield value of the elastic test)
    // of an implicit sub-step is taken at the stress that sub-step starts
    // from, or at the committed stress of the whole increment.
    enum class PredictorStress { SubstepStart, Committed };
    PredictorStress predictorStress = PredictorStress::SubstepStart;
    ImplicitPolicy backward{eps, false};
    ImplicitPolicy backwardSubincrement{0.0, true};
    ImplicitPolicy backwardLineSearch{0.0, true};
    // Largest number of sub-steps (or, when halving, of attempts) method 3
    // makes of one increment.
    int maxSubincrements = 100000;
    // The tension branch of the explicit methods (for a cone that cannot
    // carry a tensile mean stress): a plastic (sub-)step whose elastic
    // predictor has a tensile mean stress ends at zero stress, without
    // plastic flow, and contributes this fraction of its predictor's elastic
    // stiffness to the tangent, which so stays regular where the stress
    // itself no longer responds.
    bool explicitTensionCutOff = false;
    double tensionCutOffStiffness = 0.1;

    // The methods the family offers: bit m set for method m. A material
    // refuses the others, and settings a method cannot run on, with a
    // message that begins with its statement's type and number and names the
    // statement that supplies what is missing; a refused method is followed
    // by `notOfferedReason` when the family gives one.
    unsigned methods = 0b111110;
    const char* notOfferedReason = nullptr;
    // A strain increment whose largest component is below this is no strain:
    // the trial state is the committed state.
    double zeroIncrement = eps;
    // Method 1 evolves the internal values at the crossing stress (false) or
    // at the predictor from the crossing (true).
    bool forwardEulerEvolvesAtPredictor = false;
    // An explicit step whose multiplier comes out negative (the flow would
    // undo plastic strain) is taken as elastic beyond the crossing: the
    // multiplier is raised to zero.
    bool nonNegativeMultiplier = false;
    // After each plastic sub-step of the explicit methods (and after the
    // internal values moved) the stress takes one step back towards the
    // updated surface along the gradient at the sub-step's start:
    // sigma -= f(sigma) / (n:n) n. The tangent does not include it.
    bool explicitPullBack = false;
    // Whether each sub-step of method 4 is a step of its own: its elastic
    // predictor from where the last one ended, its elastic test and, when it
    // starts inside the surface, its crossing, and the last sub-step's
    // tangent (false: one elastic test and crossing for the whole increment,
    // then equal plastic sub-steps of the rest and their mean tangent).
    bool explicitSubstepsEachTested = false;
    // An explicit step whose multiplier denominator vanishes (a flow
    // direction with no stiffness along it, such as the zero normal of a
    // von Mises surface at a zero deviator) is taken as elastic instead of
    // failing: no plastic flow, the predictor stress, the elastic tangent.
    bool vanishingDenominatorElastic = false;
    // A crossing search that reaches its iteration cap (or has none) takes
    // the crossing at the start of the path instead of its best estimate.
    bool unconvergedCrossingAtStart = false;
    // After each Newton update of the implicit methods the stress and the
    // tensor internal values are made exactly symmetric (entries tiny against
    // the largest diagonal entry become zero).
    bool symmetriseIterates = false;
    // How method 3 divides an increment: into equal sub-steps no larger than
    // the allowed sub-increment, or by halving: the whole increment is tried,
    // a rejected attempt is halved and the half tried, and after every
    // accepted sub-step the whole rest is tried again; a half is tried only
    // while its largest component, in absolute value, exceeds
    // allowed_subincrement.
    enum class Subincrements { Equal, Halving };
    Subincrements subincrements = Subincrements::Equal;
    // Whether a step with no return on a cone goes to the model's apex, and
    // an implicit return from beyond a rounded cone's vertex that fails
    // starts again from the vertex (the families of Drucker-Prager cones set
    // it; see the top of this file).
    bool apexReturn = false;

};

// What the last integration did, for diagnostics and tests.
struct IntegrationReport {
    int substeps = 0;          // plastic sub-steps integrated
    int attempts = 0;          // attempts of method 3 by halving, the rejected ones included
    int iterations = 0;        // Newton iterations of the last plastic sub-step
    int regularised = 0;       // factorisations that needed diagonal shifts
    int lineSearchCuts = 0;    // line searches that shortened a step
    double crossing = -1.0;    // the crossing fraction of the explicit methods (-1: none)
    int tensionCutOffs = 0;    // explicit (sub-)steps ended by the tension branch
    int apexReturns = 0;       // (sub-)steps that ended at the apex of a cone
    int vertexRestarts = 0;    // implicit returns started again from a rounded cone's vertex
    // The explicit methods' estimate of their own error: half the stress
    // that the continuum tangents at the start and at the end of a plastic
    // (sub-)step give apart over its strain (the difference of the step from
    // the trapezoidal step over the same strain), against the stress the
    // (sub-)step ended at, the largest of the step's sub-steps; 0 where a
    // sub-step ended at an apex or on the tension branch (no tangent to
    // compare there).
    double explicitError = 0.0;
};

// The trial state the engine writes.
struct TrialPoint {
    Tensor2 stress;
    Tensor2 plasticStrain;
    Tensor4 tangent;
};

// What Brent's search for a root of g on [0, 1] found: the root, or why there
// is none to trust (the values at the ends have the same sign; the iteration
// cap came first, x then being the best estimate).
struct CrossingResult {
    enum class Status { Found, NotBracketed, NotConverged };
    Status status;
    double x;
};

// Brent's method (inverse quadratic interpolation with a bisection fallback)
// for the root of g on [0, 1] to `tolerance` in x, at most `maxIterations`
// iterations; every caller decides itself what a failed search means.
template <class G>
CrossingResult brentCrossing(G&& g, double tolerance, int maxIterations) {
    constexpr double eps = ReturnMappingPolicy::eps;
    double xa = 0.0, xb = 1.0, fa = g(xa), fb = g(xb);
    if (fa * fb > 0.0) return {CrossingResult::Status::NotBracketed, -1.0};
    double xc = 0.0, fc = fb, d = 0.0, e = 0.0;
    for (int iter = 0; iter < maxIterations; ++iter) {
        if (fb * fc > 0.0) {
            xc = xa;
            fc = fa;
            e = d = xb - xa;
        }
        if (std::fabs(fc) < std::fabs(fb)) {
            xa = xb;
            xb = xc;
            xc = xa;
            fa = fb;
            fb = fc;
            fc = fa;
        }
        const double tol1 = 2.0 * eps * std::fabs(xb) + 0.5 * tolerance;
        const double xm = 0.5 * (xc - xb);
        if (std::fabs(xm) <= tol1 || fb == 0.0) return {CrossingResult::Status::Found, xb};
        if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
            const double s = fb / fa;
            double p, q;
            if (xa == xc) {
                p = 2.0 * xm * s;
                q = 1.0 - s;
            } else {
                const double qq = fa / fc, r = fb / fc;
                p = s * (2.0 * xm * qq * (qq - r) - (xb - xa) * (r - 1.0));
                q = (qq - 1.0) * (r - 1.0) * (s - 1.0);
            }
            if (p > 0.0) q = -q;
            p = std::fabs(p);
            if (2.0 * p < std::min(3.0 * xm * q - std::fabs(tol1 * q), std::fabs(e * q))) {
                e = d;
                d = p / q;
            } else {
                d = xm;
                e = d;
            }
        } else {
            d = xm;
            e = d;
        }
        xa = xb;
        fa = fb;
        xb += std::fabs(d) > tol1 ? d : (xm > 0.0 ? tol1 : -tol1);
        fb = g(xb);
    }
    return {CrossingResult::Status::NotConverged, xb};
}

// The line search of Backward_Euler_LineSearch along one update of the
// return (the first estimate from the predictor, or a Newton correction),
// on a merit phi(x) of the state that the factor x of the update gives,
// phi0 = phi(0) > 0 being that of the state the update starts from. The
// merit falls about as (1 - x)^2 phi0 along a Newton step, hence the slope
// -2 phi0 of the decrease test
//   phi(x) <= (1 - 2 beta x) phi0.
// The full step is tried first; its test takes as x the ratio
// phi0 / (phi0 + phi(1)), and it is taken whole when it passes. Otherwise
// each next factor is the ratio phi0 / (phi0 + phi(x)) of the factor x tried
// last, and no less than eta x; a trial that passes its test is the factor
// taken; after maxIterations trials the next factor is taken untried, and
// so is a next factor equal to the one just tried (its test would fail
// again). A trial whose merit is not a finite number (a state where the
// elasticity has no stiffness) gives no ratio: the next factor is half of
// it. With
// maxIterations at most 0, or phi0 not above 0, there is no search: the full
// step.
struct LineSearchFactor {
    double factor = 1.0;
    int evaluations = 0;      // merit evaluations
    bool shortened = false;   // the full step failed its test
    double lastTried = -1.0;  // the factor of the last evaluation (-1: none)
};

template <class Phi>
LineSearchFactor lineSearchFactor(double phi0, Phi&& phi, int maxIterations, double beta, double eta) {
    LineSearchFactor r;
    if (maxIterations <= 0 || !(phi0 > 0.0)) return r;
    auto tried = [&](double x) {
        ++r.evaluations;
        r.lastTried = x;
        return phi(x);
    };
    double x = 1.0, q = tried(x);
    if (q <= (1.0 - 2.0 * beta * (phi0 / (phi0 + q))) * phi0) return r;
    r.shortened = true;
    for (int trial = 0;; ++trial) {
        double next = 0.5 * x;
        if (std::isfinite(q)) {
            const double ratio = phi0 / (phi0 + q);
            next = ratio > eta * x ? ratio : eta * x;
        }
        if (trial == maxIterations || next == x) {
            r.factor = next;
            return r;
        }
        x = next;
        q = tried(x);
        if (q <= (1.0 - 2.0 * beta * x) * phi0) {
            r.factor = x;
            return r;
        }
    }
}

// The inverse of a stiffness E with minor symmetries on symmetric tensors:
// E is factorised once on the six independent components (the six equations
// of the upper triangle), and x with E : x = y is solved for any symmetric y.
class SymmetricInverse {
public:
    explicit SymmetricInverse(const Tensor4& E) {
        Mat<6, 6> A;
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 6; ++c) A(r, c) = E(at[r], at[c]) + (c >= 3 ? E(at[r], mirror[c]) : 0.0);
        ok = F.factor(A);
    }
    // False where E has no inverse on symmetric tensors.
    bool valid() const { return ok; }
    // The symmetric x; false where it comes out not a number.
    bool solve(const Tensor2& y, Tensor2& x) const {
        if (!ok) return false;
        Vec<6> b;
        for (int r = 0; r < 6; ++r) b[r] = y[at[r]];
        F.solve(b);
        if (!allFinite(b.v)) return false;
        for (int c = 0; c < 6; ++c) x[at[c]] = x[mirror[c]] = b[c];
        return true;
    }

private:
    static constexpr int at[6] = {0, 4, 8, 1, 5, 2}, mirror[6] = {0, 4, 8, 3, 7, 6};
    ClassicElastoplasticityGlobals::LUFactors<6> F;
    bool ok = false;
};

// The merit of the line search: the residual of the stress equations
// measured as a strain through the compliance of the elastic stiffness E,
// e = E^-1 : r_sigma; the residuals of the internal values counted as
// stresses (as the convergence test counts them) over 2G; the yield value f
// over G = E(0,1,0,1), the shear modulus of an isotropic E:
//   S = e:e + |r_q|^2 / (2G)^2,   phi = sqrt(S^2 + (f / G)^4).
// valid() is false where E has no inverse on symmetric tensors or G is 0.
class LineSearchMerit {
public:
    explicit LineSearchMerit(const Tensor4& E) : inverse(E), G(E(1, 1)) {}
    bool valid() const { return inverse.valid() && G != 0.0 && std::isfinite(G); }
    // phi of the residuals (r_sigma, r_q) and the yield value f; infinite
    // where they are not numbers.
    template <int NR>
    double operator()(const Vec<NR>& r, double f) const {
        Tensor2 rs, e;
        for (int i = 0; i < 9; ++i) rs[i] = r[i];
        if (!inverse.solve(rs, e)) return std::numeric_limits<double>::infinity();
        double S = dot(e, e);
        for (int a = 9; a < NR; ++a) S += (r[a] / (2.0 * G)) * (r[a] / (2.0 * G));
        const double Y = (f / G) * (f / G);
        const double phi = std::sqrt(S * S + Y * Y);
        return std::isnan(phi) ? std::numeric_limits<double>::infinity() : phi;
    }

private:
    SymmetricInverse inverse;
    double G;
};

template <class Model>
class ReturnMapping {
public:
    static constexpr int NQ = Model::NQ;
    static constexpr int N = 9 + NQ;  // generalized unknowns: stress, then the internal values
    using Q = Vec<NQ>;
    using G = Vec<N>;
    static constexpr double eps = ReturnMappingPolicy::eps;

    ReturnMapping(Model& model, const IntegrationSettings& settings, const ReturnMappingPolicy& policy,
                  IntegrationReport& report)
        : M(model), S(settings), P(policy), R(report) {}

    // Integrates depsilon from (sigmaC, plasticC) and the model's committed
    // internal values with method `method` (1 to 5, checked by the caller).
    int integrate(int method, const Tensor2& depsilon, const Tensor2& sigmaC, const Tensor2& plasticC,
                  TrialPoint& out) {
        R = IntegrationReport{};
        M.resetInternalToCommitted();
        if constexpr (requires(Model& model, const Tensor2& t) { model.followStrain(t); }) M.followStrain(depsilon);
        out.stress = sigmaC;
        out.plasticStrain = plasticC;
        if (!admissible(sigmaC)) return -1;
        switch (method) {
            case 1: return explicitMethod(depsilon, out, 0);
            case 4: return explicitMethod(depsilon, out, S.n_max_iterations);
            case 2: return implicitMethod(depsilon, out, 1, P.backward, false, sigmaC);
            case 3: {
                if constexpr (Model::implicitCapable)
                    if (P.subincrements == ReturnMappingPolicy::Subincrements::Halving)
                        return halvingSubincrements(depsilon, out, sigmaC);
                const double largest = maxAbs(depsilon);
                int n = 1;
                if (largest > S.allowed_subincrement) {
                    const double ratio = largest / S.allowed_subincrement;
                    if (!(ratio < P.maxSubincrements)) {
                        *says << "Backward_Euler_Subincrement: the increment needs more than "
                                  << P.maxSubincrements << " sub-increments of " << S.allowed_subincrement << std::endl;
                        return -1;
                    }
                    n = static_cast<int>(ratio) + 1;
                }
                return implicitMethod(depsilon, out, n, P.backwardSubincrement, false, sigmaC);
            }
            case 5: return implicitMethod(depsilon, out, 1, P.backwardLineSearch, true, sigmaC);
            default: return -1;
        }
    }

    // Whether a failed attempt keeps quiet about why it failed: for a caller
    // that tries the increment again in other sizes and reports the failure
    // in its own words (it stays set until changed).
    void quiet(bool q) { quietAttempts = q; }

    // Where a failed integration says why: the output stream, or, for a
    // material that names its element and Gauss point in one line with the
    // cause, a text it reads after the failure. That caller's line says the
    // increment is not integrated, so a bare non-convergence (its residuals)
    // is not said to it.
    void sayTo(std::ostream& s, bool inOneLine) {
        says = &s;
        causeInOneLine = inOneLine;
    }

    // Brent's search for the fraction x in [0, 1] at which the straight
    // stress path from a to b crosses the yield surface; -1 when the yield
    // values at the ends have the same sign. After the iteration cap the best
    // estimate found is returned.
    double crossing(const Tensor2& a, const Tensor2& b) const {
        const CrossingResult r = brentCrossing([&](double x) { return M.yieldValue((1.0 - x) * a + x * b); },
                                               P.crossingTolerance, P.crossingMaxIterations);
        switch (r.status) {
            case CrossingResult::Status::NotBracketed: return -1.0;
            case CrossingResult::Status::NotConverged:
                return P.unconvergedCrossingAtStart ? 0.0 : std::clamp(r.x, 0.0, 1.0);
            case CrossingResult::Status::Found: break;
        }
        return r.x;
    }

    // The fraction x of the strain increment depsilon from sigmaC, at the
    // committed internal values (which it sets the model to), at which the
    // elastic predictor's straight stress path leaves the yield surface for
    // the flow's side: the root of the yield function along that path where
    // it passes from inside to outside. A path that starts inside crosses
    // once; one that starts on the surface (or beyond it) leaves at once
    // when it heads outward, and where it heads inward (a step that reverses
    // the flow) at its second meeting with the surface, past the inside
    // point a search for the least yield value finds; 0 where no inside
    // point is found. -1 where the path does not leave the surface (the
    // predictor inside) or sigmaC has no stiffness. The stress there is
    // `contact` (sigmaC where the fraction is -1), and `flow` the flow
    // direction there.
    double elasticFraction(const Tensor2& depsilon, const Tensor2& sigmaC, Tensor2& contact, Tensor2& flow) {
        M.resetInternalToCommitted();
        if constexpr (requires(Model& model, const Tensor2& t) { model.followStrain(t); }) M.followStrain(depsilon);
        contact = sigmaC;
        if (!admissible(sigmaC, false)) return -1.0;
        Tensor4 E;
        Tensor2 predictor;
        M.elasticStiffness(sigmaC, E);
        if constexpr (integratedElasticity) {
            Tensor4 D;
            M.elasticIncrement(sigmaC, depsilon, predictor, D);
        } else {
            predictor = sigmaC + E * depsilon;
        }
        const Tensor2 path = predictor - sigmaC;
        auto f = [&](double x) { return M.yieldValue(sigmaC + x * path); };
        constexpr double tolerance = 1e-13;
        constexpr int iterations = 200;
        // The root on [a, 1] where f(a) <= 0 < f(1).
        auto rootFrom = [&](double a) {
            const CrossingResult r =
                brentCrossing([&](double t) { return f(a + t * (1.0 - a)); }, tolerance, iterations);
            return r.status == CrossingResult::Status::NotBracketed ? a : a + std::clamp(r.x, 0.0, 1.0) * (1.0 - a);
        };
        if (!(f(1.0) > 0.0)) return -1.0;
        double x = 0.0;
        if (f(0.0) < 0.0) {
            x = rootFrom(0.0);
        } else {
            Tensor2 n;
            Q nq;
            M.yieldGradient(sigmaC, n, nq);
            if (dot(n, path) < 0.0) {
                // Inward first: the least yield value on the path, by golden
                // sections, until a point inside is met (the yield functions
                // are convex along a straight stress path).
                constexpr double g = 0.6180339887498949;
                double lo = 0.0, hi = 1.0, u = hi - g * (hi - lo), v = lo + g * (hi - lo);
                double fu = f(u), fv = f(v);
                for (int i = 0; i < iterations && fu >= 0.0 && fv >= 0.0 && hi - lo > tolerance; ++i) {
                    if (fu < fv) {
                        hi = v;
                        v = u;
                        fv = fu;
                        u = hi - g * (hi - lo);
                        fu = f(u);
                    } else {
                        lo = u;
                        u = v;
                        fu = fv;
                        v = lo + g * (hi - lo);
                        fv = f(v);
                    }
                }
                if (fv < 0.0)
                    x = rootFrom(v);
                else if (fu < 0.0)
                    x = rootFrom(u);
            }
        }
        contact = sigmaC + x * path;
        M.flowDirection(contact, flow);
        return x;
    }

private:
    // Whether the elasticity has a stiffness at sigma; where it has none the
    // model says why (unless the attempt is a quiet one).
    bool admissible(const Tensor2& sigma, bool report = true) const {
        if constexpr (requires(const Model& model, const Tensor2& t, std::ostream* why) {
                          { model.admissible(t, why) } -> std::convertible_to<bool>;
                      })
            return M.admissible(sigma, report && !quietAttempts ? says : nullptr);
        else
            return true;
    }

    enum class Step { Elastic, Plastic, Failed };

    void tellVolumeChange(VolumeChange stage, const Tensor2& sigma, double dVolume, double dLambda) const {
        if constexpr (requires(Model& model, VolumeChange s, const Tensor2& t) { model.volumeChange(s, t, 0.0, 0.0); })
            M.volumeChange(stage, sigma, dVolume, dLambda);
    }

    // The elastic predictor from `start` with the stiffness E taken at
    // `stiffnessAt`, and the elastic test: the step is elastic when the yield
    // values at `stiffnessAt` and at the predictor are both at most the
    // threshold, or when f falls. An elastic step leaves the predictor and the
    // elastic stiffness there in `out`; an elastic step to a stress where the
    // elasticity has no stiffness fails.
    static constexpr bool integratedElasticity =
        requires(const Model& model, const Tensor2& t, Tensor2& s, Tensor4& D) { model.elasticIncrement(t, t, s, D); };
    static constexpr bool stepStartStiffness = [] {
        if constexpr (requires { Model::stiffnessOfStepStart; })
            return Model::stiffnessOfStepStart;
        else
            return false;
    }();

    // The stiffness of a plastic correction at sigma: the step's own where
    // the elasticity keeps the stiffness of the step's start.
    void correctionStiffness(const Tensor2& sigma, Tensor4& E) const {
        if constexpr (stepStartStiffness)
            E = stepStiffness;
        else
            M.elasticStiffness(sigma, E);
    }

    Step elasticStep(const Tensor2& stiffnessAt, const Tensor2& start, const Tensor2& deps, double threshold,
                     Tensor4& E, Tensor2& predictor, double& fStart, double& fPredictor, TrialPoint& out) {
        M.elasticStiffness(stiffnessAt, E);
        if constexpr (stepStartStiffness) stepStiffness = E;
        // For an elasticity that integrates its own stress: the derivative of
        // the predictor by its increment, the tangent of an elastic step.
        [[maybe_unused]] Tensor4 predictorTangent;
        if constexpr (integratedElasticity)
            M.elasticIncrement(start, deps, predictor, predictorTangent);
        else
            predictor = start + E * deps;
        fStart = M.yieldValue(stiffnessAt);
        fPredictor = M.yieldValue(predictor);
        if ((fStart <= threshold && fPredictor <= threshold) || fStart > fPredictor) {
            if (!admissible(predictor)) return Step::Failed;
            out.stress = predictor;
            if constexpr (integratedElasticity)
                out.tangent = predictorTangent;
            else if constexpr (stepStartStiffness)
                out.tangent = E;
            else
                M.elasticStiffness(predictor, out.tangent);
            tellVolumeChange(VolumeChange::Elastic, predictor, -trace(deps), 0.0);
            return Step::Elastic;
        }
        return Step::Plastic;
    }

    // ------------------------------------------------------------ explicit
    // nSub = 0: method 1 (one step from the crossing); nSub >= 1: method 4.
    int explicitMethod(const Tensor2& depsilon, TrialPoint& out, int nSub) {
        if (nSub >= 1 && P.explicitSubstepsEachTested) return explicitTestedSubsteps(depsilon, out, nSub);
        const Tensor2 sigmaC = out.stress;
        Tensor4 E;
        Tensor2 sigmaTrial;
        double fStart, fEnd;
        switch (elasticStep(sigmaC, sigmaC, depsilon, P.explicitElasticThreshold, E, sigmaTrial, fStart, fEnd, out)) {
            case Step::Elastic: return 0;
            case Step::Failed: return -1;
            case Step::Plastic: break;
        }
        Tensor2 depsEP = depsilon;
        if (fStart < 0.0 && !crossTo(sigmaC, sigmaTrial, depsilon, out.stress, depsEP)) return -1;
        const int n = nSub == 0 ? 1 : nSub;
        const bool atPredictor = nSub == 0 ? P.forwardEulerEvolvesAtPredictor : P.subIncrementEvolvesAtPredictor;
        const Tensor2 dSub = (1.0 / n) * depsEP;
        out.tangent = Tensor4{};
        // Each sub-step's error: its tangent against the next one's (the
        // tangent at its end), the last one's against the tangent at the
        // step's end, against the stress it ended at.
        Tensor4 before;
        double ended = 0.0, largest = 0.0;
        const double floor = 1e-9 * norm(E * dSub);
        for (int step = 0; step < n; ++step) {
            Tensor4 D;
            double share = 1.0;
            if (plasticStep(dSub, atPredictor, fStart, fEnd, out, D, share) != 0) return -1;
            out.tangent = out.tangent + (share / n) * D;
            if (step > 0) largest = std::max(largest, relativeError(D - before, dSub, ended, floor));
            before = D;
            ended = norm(out.stress);
        }
        if (!admissible(out.stress)) return -1;
        if (R.apexReturns == 0 && R.tensionCutOffs == 0)
            R.explicitError = std::max(largest, explicitStepError(before, out.stress, dSub, floor));
        return 0;
    }

    // Half the stress a change of tangent gives over the strain d, against
    // the size of the stress the (sub-)step ended at (the relative stress
    // error of explicit integrations with error control; beside a large
    // elastic stiffness a hardening's error is small against the elastic
    // predictor, not against the stress), not below `floor`.
    static double relativeError(const Tensor4& change, const Tensor2& d, double ended, double floor) {
        const double scale = std::max(ended, floor);
        return scale > 0.0 ? 0.5 * norm(change * d) / scale : 0.0;
    }

    // Half the stress the continuum tangent `start` of an explicit step and
    // the one at its end (at `sigma`, with the internal values the step left)
    // give apart over the step's plastic strain d, against the stress it
    // ended at (see IntegrationReport::explicitError); 0 where the end has no
    // tangent to compare (on a cone's axis, a vanishing denominator).
    double explicitStepError(const Tensor4& start, const Tensor2& sigma, const Tensor2& d, double floor) const {
        Tensor4 E;
        Tensor2 nGrad, m;
        Q nq, h;
        correctionStiffness(sigma, E);
        M.yieldGradient(sigma, nGrad, nq);
        if (onAxis(nGrad)) return 0.0;
        M.flowDirection(sigma, m);
        M.hardeningRates(m, sigma, h);
        const Tensor2 Em = E * m;
        const Tensor2 nE = nGrad * E;
        const double den = dot(nGrad, Em) - dot(nq, h);
        if (!(std::fabs(den) >= eps)) return 0.0;
        const Tensor4 end = E - (1.0 / den) * outer(Em, nE);
        return relativeError(end - start, d, norm(sigma), floor);
    }

    // Method 4 with every sub-step a step of its own
    // (ReturnMappingPolicy::explicitSubstepsEachTested): from where the last
    // one ended, its elastic predictor, its elastic test, its crossing of the
    // yield surface when it starts inside, and its plastic step from there.
    // The tangent is the last sub-step's: the elastic stiffness at its start
    // when it is elastic, else its continuum tangent.
    int explicitTestedSubsteps(const Tensor2& depsilon, TrialPoint& out, int n) {
        const Tensor2 dSub = (1.0 / n) * depsilon;
        for (int step = 0; step < n; ++step) {
            const Tensor2 sigma0 = out.stress;
            if (!admissible(sigma0)) return -1;
            Tensor4 E;
            Tensor2 predictor;
            double fStart, fEnd;
            switch (elasticStep(sigma0, sigma0, dSub, P.explicitElasticThreshold, E, predictor, fStart, fEnd, out)) {
                case Step::Elastic: out.tangent = E; continue;
                case Step::Failed: return -1;
                case Step::Plastic: break;
            }
            Tensor2 d = dSub;
            if (fStart < 0.0 && !crossTo(sigma0, predictor, dSub, out.stress, d)) return -1;
            double share = 1.0;
            if (plasticStep(d, P.subIncrementEvolvesAtPredictor, fStart, fEnd, out, out.tangent, share) != 0)
                return -1;
            if (share != 1.0) out.tangent = share * out.tangent;
        }
        return admissible(out.stress) ? 0 : -1;
    }

    // The crossing of the yield surface on the straight stress path from
    // `start` (inside) to `predictor`, reached by the fraction x of the
    // strain increment deps: the stress there, and the rest (1 - x) deps.
    // False after the message when the search has no bracket.
    bool crossTo(const Tensor2& start, const Tensor2& predictor, const Tensor2& deps, Tensor2& sigmaI, Tensor2& rest) {
        const double x = crossing(start, predictor);
        if (x < 0.0) {
            *says << " Root must be bracketed in ZBRENTstress " << std::endl;
            return false;
        }
        R.crossing = x;
        sigmaI = (1.0 - x) * start + x * predictor;
        rest = (1.0 - x) * deps;
        tellVolumeChange(VolumeChange::Crossing, sigmaI, -x * trace(deps), 0.0);
        return true;
    }

    // ------------------------------------------------------------ the apex
    // The apex of the model's cone at its current internal values; false for
    // a model without one.
    static constexpr bool modelHasApex = requires(const Model& model, Tensor2& t) {
        { model.apex(t) } -> std::convertible_to<bool>;
    };
    // Whether the internal values move at the apex: a model whose rates are
    // the flow's at a stress (none at the apex) says false by apexHardens.
    static constexpr bool apexHardens = [] {
        if constexpr (requires { Model::apexHardens; })
            return Model::apexHardens;
        else
            return true;
    }();
    bool apexOf(Tensor2& sigmaA) const {
        if constexpr (modelHasApex)
            return P.apexReturn && M.apex(sigmaA);
        else
            return false;
    }
    // The vertex of the model's rounded cone at its current internal values;
    // false for a model without one.
    bool roundedVertexOf(Tensor2& vertex) const {
        if constexpr (requires(const Model& model, Tensor2& t) {
                          { model.roundedVertex(t) } -> std::convertible_to<bool>;
                      })
            return P.apexReturn && M.roundedVertex(vertex);
        else
            return false;
    }

    // The yield gradient at sigma, whose deviatoric part is the direction of
    // a cone's shifted deviator there.
    Tensor2 gradientAt(const Tensor2& sigma) const {
        Tensor2 n;
        Q nq;
        M.yieldGradient(sigma, n, nq);
        return n;
    }
    // Whether a gradient has no deviatoric direction (on the axis), to the
    // rounding of its volumetric part.
    static bool onAxis(const Tensor2& n) { return !(norm(dev(n)) > 1e-10 * norm(n)); }
    // Whether two gradients point to the same side of the axis.
    static bool sameSide(const Tensor2& a, const Tensor2& b) {
        return !onAxis(a) && !onAxis(b) && dot(dev(a), dev(b)) > 0.0;
    }

    // The step from the predictor sigmaPred (the stiffness E) to the apex,
    // the internal values starting from qStart: the plastic strain
    // E^-1 (sigmaPred - sigma_apex) and the internal values it moves (at the
    // start values, or, implicitly, at the end values, with the apex they
    // give), the stress at the apex, a zero tangent.
    int returnToApex(const Tensor2& sigmaPred, const Tensor4& E, const Tensor2& deps, const Q& qStart, bool implicit,
                     TrialPoint& out, Tensor4& D) {
        M.setInternalValues(qStart);
        Tensor2 sigmaA, dep;
        bool found = false;
        const int passes = implicit ? std::max(S.n_max_iterations, 1) + 1 : 1;
        // E is the same in every pass: factorised once, and the plastic strain
        // solved in each (none where E has no inverse on symmetric tensors).
        const SymmetricInverse compliance(E);
        for (int pass = 0; pass < passes && !found; ++pass) {
            if (!apexOf(sigmaA) || !compliance.solve(sigmaPred - sigmaA, dep)) break;
            if (!apexHardens) {
                found = true;
                break;
            }
            if (!implicit) {
                M.evolve(1.0, deps, dep, sigmaA);
                found = true;
                break;
            }
            if constexpr (Model::implicitCapable) {
                // q = qStart + h(dep, q): Newton with the rates' own derivative
                // in q (the apex's dependence on q, of a cone with a cohesion
                // and a hardening opening, is left to the passes).
                Q q, h, r;
                M.internalValues(q);
                M.hardeningRates(dep, sigmaA, h);
                r = q - qStart - h;
                const double tolerance = S.stress_relative_tol > 0.0 ? S.stress_relative_tol : 1e-10;
                if (pass > 0 && maxAbs(r) <= tolerance * std::max(1.0, maxAbs(q))) {
                    found = true;
                    break;
                }
                Mat<NQ, 9> dh_ds;
                Mat<NQ, NQ> dh_dq;
                M.hardeningJacobian(dep, Tensor4{}, Mat<9, NQ>{}, sigmaA, dh_ds, dh_dq);
                const Mat<NQ, NQ> J = identity<NQ>() - dh_dq;
                ClassicElastoplasticityGlobals::LUFactors<NQ> F;
                if (!F.factor(J)) break;
                Q dq = r;
                F.solve(dq);
                q -= dq;
                M.setInternalValues(q);
                if (!allFinite(q.v)) break;
            }
        }
        if (!found) {
            if (!quietAttempts)
                *says << "The constitutive level cannot find the apex of the yield surface." << std::endl;
            return -1;
        }
        axpy(out.plasticStrain, 1.0, dep);
        out.stress = sigmaA;
        D = Tensor4{};
        ++R.apexReturns;
        tellVolumeChange(VolumeChange::Plastic, out.stress, trace(dep), 1.0);
        return 0;
    }

    // One explicit plastic step of the strain d from out.stress (on or beyond
    // the surface): the multiplier from the gradient, flow and rates there,
    // the plastic strain, the internal values (moved at that stress, or at the
    // step's elastic predictor) and the corrected stress in `out`; its tangent
    // is share times D. fStart and fEnd, the yield values of the elastic
    // test, go into the report of a stress that is not a number. A step with
    // no return on a cone ends at its apex (see the top of this file).
    int plasticStep(const Tensor2& d, bool atPredictor, double fStart, double fEnd, TrialPoint& out, Tensor4& D,
                    double& share) {
        const Tensor2 sigma0 = out.stress;
        Tensor4 E;
        Tensor2 nGrad, m;
        Q nq, h;
        if (!admissible(sigma0)) return -1;
        correctionStiffness(sigma0, E);
        const Tensor2 predictor = sigma0 + E * d;
        if (atPredictor && !admissible(predictor)) return -1;
        if (P.explicitTensionCutOff && trace(predictor) > 0.0) {
            out.stress = Tensor2{};
            D = E;
            share = P.tensionCutOffStiffness;
            ++R.tensionCutOffs;
            return 0;
        }
        // Beyond the apex of a cone: the start values and the predictor's
        // side of the axis, against which the step's end is checked.
        Tensor2 sigmaA, predictorSide;
        Q qStart;
        const bool cone = apexOf(sigmaA);
        const bool beyondApex = cone && pressure(predictor) < pressure(sigmaA);
        const Tensor2 plasticStart = out.plasticStrain;
        M.yieldGradient(sigma0, nGrad, nq);
        Tensor2 at = sigma0;
        if (cone && onAxis(nGrad)) {
            // The step starts at the apex, where the gradient has no direction.
            if (beyondApex) {
                M.internalValues(qStart);
                return returnToApex(predictor, E, d, qStart, false, out, D);
            }
            at = predictor;
            M.yieldGradient(at, nGrad, nq);
        }
        if (beyondApex) {
            M.internalValues(qStart);
            predictorSide = gradientAt(predictor);
        }
        M.flowDirection(at, m);
        M.hardeningRates(m, at, h);
        const Tensor2 Em = E * m;
        const Tensor2 nE = nGrad * E;
        const double xi = dot(nq, h);
        const double den = dot(nGrad, Em) - xi;
        if (!(std::fabs(den) >= eps) && beyondApex) return returnToApex(predictor, E, d, qStart, false, out, D);
        if (!(std::fabs(den) >= eps) && P.vanishingDenominatorElastic) {
            out.stress = predictor;
            D = E;
            return 0;
        }
        // A vanishing plastic denominator fails the step: the material says
        // why, in its words, where it reports the failure.
        if (!(std::fabs(den) >= eps)) return -1;
        double dLambda = dot(nE, d) / den;
        if (P.nonNegativeMultiplier && dLambda < 0.0) dLambda = 0.0;
        axpy(out.plasticStrain, dLambda, m);
        M.evolve(dLambda, d, m, atPredictor ? predictor : at);
        out.stress = predictor - dLambda * Em;
        if (P.explicitPullBack) {
            const double nn = dot(nGrad, nGrad);
            if (nn > 0.0) axpy(out.stress, -M.yieldValue(out.stress) / nn, nGrad);
        }
        if (beyondApex &&
            !(pressure(out.stress) >= pressure(sigmaA) && sameSide(gradientAt(out.stress), predictorSide))) {
            // The correction passed the apex: the step ends there.
            out.plasticStrain = plasticStart;
            return returnToApex(predictor, E, d, qStart, false, out, D);
        }
        D = dLambda > 0.0 || !P.nonNegativeMultiplier ? E - (1.0 / den) * outer(Em, nE) : E;
        ++R.substeps;
        tellVolumeChange(VolumeChange::Plastic, out.stress, dLambda * trace(m), dLambda);
        if (!std::isfinite(dot(out.stress, out.stress))) {
            *says << "Numeric error!" << std::endl
                      << "yf_val_start = " << fStart << std::endl
                      << "yf_val_end = " << fEnd << std::endl
                      << "xi_star_h_star  = " << xi << std::endl
                      << "den = " << den << std::endl
                      << "dLambda = " << dLambda << std::endl;
            return -1;
        }
        return 0;
    }

    // ------------------------------------------------------------ implicit
    int implicitMethod(const Tensor2& depsilon, TrialPoint& out, int n, const ImplicitPolicy& pol, bool lineSearch,
                       const Tensor2& sigmaC) {
        if constexpr (!Model::implicitCapable) {
            *says << "The implicit integrations need the derivatives of every internal variable's rate; "
                         "this material has none."
                      << std::endl;
            return -1;
        } else {
            const Tensor2 dSub = (1.0 / n) * depsilon;
            for (int step = 0; step < n; ++step)
                if (admissibleReturn(dSub, out, pol, lineSearch, sigmaC, 0) != 0) return -1;
            return 0;
        }
    }

    // A return whose multiplier comes out of the sign of a flowing one: that
    // of the multiplier's denominator at the step's start (positive for a
    // flow direction taken outward, as most models take it; a model whose
    // flow direction points inward flows with a negative multiplier). The
    // closest-point equations can have such a root beside the plastic one
    // where the hardening is steep: a hardening modulus as large as the
    // elastic one or larger (Cam-Clay with lambda close to kappa) turns the
    // sign of the denominator just past a critical state, and Newton's
    // iterates from a predictor there find the root of a multiplier of the
    // other sign, which undoes plastic strain and moves the internal values
    // the wrong way (a preconsolidation pressure that grows as the clay
    // dilates). It is no solution of the step; the step is integrated in
    // halves instead, each with its own elastic test, whose predictors do
    // not reach as far past the state where the hardening turns.
    static constexpr int wrongSignMultiplier = -2;
    static constexpr int maxHalvings = 16;

    int admissibleReturn(const Tensor2& deps, TrialPoint& out, const ImplicitPolicy& pol, bool lineSearch,
                         const Tensor2& sigmaC, int halvings) {
        const TrialPoint start = out;
        Q qStart;
        M.internalValues(qStart);
        const int result = implicitSubstep(deps, out, pol, lineSearch, sigmaC);
        if (result != wrongSignMultiplier) return result;
        out = start;
        M.setInternalValues(qStart);
        if (halvings == maxHalvings) {
            if (!quietAttempts)
                *says << "the return to the yield surface gives a plastic multiplier of the wrong sign in each of "
                      << (1 << maxHalvings)
                      << " parts of the increment: the hardening is as steep as the elasticity or steeper "
                         "there; smaller strain increments, or a hardening less steep, let it be integrated"
                      << std::endl;
            return -1;
        }
        const Tensor2 half = 0.5 * deps;
        for (int k = 0; k < 2; ++k)
            if (admissibleReturn(half, out, pol, lineSearch, sigmaC, halvings + 1) != 0) return -1;
        return 0;
    }

    // The residual of the closest-point equations at the current iterate.
    struct Iterate {
        Tensor2 sigma;
        Q q;
        double dLambda = 0.0;
        // at sigma and q:
        Tensor2 m;
        Tensor4 E;
        Tensor2 Em;
        Q h;
        G r;         // (sigma - sigma_pred + dLambda E:m, q - q_start - dLambda h)
        double f = 0.0;
        bool admissible = true;  // the elasticity has a stiffness at sigma
    };

    // An iterate where the elasticity has no stiffness is marked and has an
    // infinite residual: the line search backs away from it, Newton fails on it.
    void evaluate(Iterate& it, const Tensor2& sigmaPred, const Q& qStart) const {
        M.setInternalValues(it.q);
        it.admissible = admissible(it.sigma, false);
        if (!it.admissible) {
            for (int i = 0; i < N; ++i) it.r[i] = std::numeric_limits<double>::infinity();
            it.f = std::numeric_limits<double>::infinity();
            return;
        }
        M.flowDirection(it.sigma, it.m);
        if constexpr (integratedElasticity) {
            // The stress the elasticity integrates from the sub-step's start
            // over its elastic strain, depsilon - dLambda m; E its derivative.
            Tensor2 elastic;
            M.elasticIncrement(stepStart, stepStrain - it.dLambda * it.m, elastic, it.E);
            for (int i = 0; i < 9; ++i) it.r[i] = it.sigma[i] - elastic[i];
            it.Em = it.E * it.m;
        } else {
            correctionStiffness(it.sigma, it.E);
            it.Em = it.E * it.m;
            for (int i = 0; i < 9; ++i) it.r[i] = it.sigma[i] - sigmaPred[i] + it.dLambda * it.Em[i];
        }
        M.hardeningRates(it.m, it.sigma, it.h);
        for (int a = 0; a < NQ; ++a) it.r[9 + a] = it.q[a] - qStart[a] - it.dLambda * it.h[a];
        it.f = M.yieldValue(it.sigma);
    }

    // The Jacobian of the residual with respect to (sigma, q) at fixed
    // dLambda, and the two vectors of the multiplier's equation.
    void jacobian(const Iterate& it, Mat<N, N>& C, G& hv, G& nv) const {
        Tensor2 n;
        Q nq;
        Tensor4 dm_ds;
        Mat<9, NQ> dm_dq;
        Mat<NQ, 9> dh_ds;
        Mat<NQ, NQ> dh_dq;
        M.yieldGradient(it.sigma, n, nq);
        M.flowDerivatives(it.sigma, dm_ds, dm_dq);
        M.hardeningJacobian(it.m, dm_ds, dm_dq, it.sigma, dh_ds, dh_dq);
        Tensor4 Edm = it.E * dm_ds;
        // An integrated elasticity's stress follows sigma only through m.
        if constexpr (!integratedElasticity && requires(const Model& model, const Tensor2& t, Tensor4& D) {
                          model.elasticStiffnessDerivative(t, t, D);
                      }) {
            Tensor4 dEm;
            M.elasticStiffnessDerivative(it.sigma, it.m, dEm);
            Edm = Edm + dEm;
        }
        const Mat<9, NQ> Edq = it.E * dm_dq;
        const double dl = it.dLambda;
        for (int i = 0; i < 9; ++i) {
            for (int j = 0; j < 9; ++j) C(i, j) = (i == j ? 1.0 : 0.0) + dl * Edm(i, j);
            for (int b = 0; b < NQ; ++b) C(i, 9 + b) = dl * Edq(i, b);
        }
        for (int a = 0; a < NQ; ++a) {
            for (int j = 0; j < 9; ++j) C(9 + a, j) = -dl * dh_ds(a, j);
            for (int b = 0; b < NQ; ++b) C(9 + a, 9 + b) = (a == b ? 1.0 : 0.0) - dl * dh_dq(a, b);
        }
        for (int i = 0; i < 9; ++i) {
            hv[i] = it.Em[i];
            nv[i] = n[i];
        }
        for (int a = 0; a < NQ; ++a) {
            hv[9 + a] = -it.h[a];
            nv[9 + a] = nq[a];
        }
    }

    void reportNotInvertible() const {
        if (quietAttempts) return;
        // One line: the material's line after it names the material and place.
        *says << "The constitutive level cannot converge to the tolerance: the Jacobian of the return to the "
                     "yield surface is singular."
                  << std::endl;
    }

    // Method 3 by halving (ReturnMappingPolicy::Subincrements::Halving). The
    // sub-steps are fractions of depsilon: every attempt is either the whole
    // rest or half of a rejected attempt. A rejected attempt leaves no trace:
    // the state goes back to where the attempt started. A half is tried only
    // while its largest component, in absolute value, is above
    // allowed_subincrement (a strain), so an increment whose largest
    // component is at most twice that is not split at all.
    int halvingSubincrements(const Tensor2& depsilon, TrialPoint& out, const Tensor2& sigmaC) {
        const ImplicitPolicy& pol = P.backwardSubincrement;
        TrialPoint start = out;
        Q qStart;
        M.internalValues(qStart);
        double done = 0.0;      // fraction of depsilon integrated by accepted sub-steps
        double fraction = 1.0;  // fraction of the next attempt
        double rejected = 0.0;  // largest component of the last rejected attempt
        quietAttempts = true;
        int attempt = 0;
        for (; attempt < P.maxSubincrements; ++attempt) {
            const int before = R.substeps;
            ++R.attempts;
            if (implicitSubstep(fraction * depsilon, out, pol, false, sigmaC) == 0) {
                done += fraction;
                fraction = 1.0 - done;
                if (!(maxAbs(fraction * depsilon) > P.zeroIncrement)) {
                    quietAttempts = false;
                    return 0;
                }
                start = out;
                M.internalValues(qStart);
            } else {
                out = start;
                M.setInternalValues(qStart);
                R.substeps = before;
                rejected = maxAbs(fraction * depsilon);
                fraction *= 0.5;
                if (!(maxAbs(fraction * depsilon) > S.allowed_subincrement)) break;
            }
        }
        quietAttempts = false;
        if (attempt == P.maxSubincrements)
            *says << "Backward_Euler_Subincrement: the increment is not integrated in " << P.maxSubincrements
                      << " attempts of halves no smaller than allowed_subincrement_strain = " << S.allowed_subincrement
                      << "; a larger allowed_subincrement_strain, or smaller load steps, take fewer" << std::endl;
        else
            *says << "Backward_Euler_Subincrement: a part of the increment (largest strain component " << rejected
                      << ") does not converge, and its half is not above allowed_subincrement_strain = "
                      << S.allowed_subincrement
                      << "; a smaller allowed_subincrement_strain lets it be halved further" << std::endl;
        *says << "The constitutive level cannot converge to the tolerance." << std::endl;
        return -1;
    }

    // The closest-point return of a plastic (sub-)step from its predictor:
    // a first estimate by one explicit correction, then Newton on (sigma, q,
    // dLambda); true with the converged iterate in `it`.
    bool closestPoint(Iterate& it, const Tensor2& deps, const Tensor2& sigmaPred, double fPred, const Q& qStart,
                      const ImplicitPolicy& pol, bool lineSearch, const Tensor2* vertex = nullptr,
                      const Tensor4* E0 = nullptr) {
        if (vertex) {
            // From the vertex of a rounded cone, with the multiplier that
            // takes the predictor's mean stress there.
            M.setInternalValues(qStart);
            Tensor2 m;
            M.flowDirection(*vertex, m);
            const double volumetric = trace(*E0 * m);
            it.sigma = *vertex;
            it.q = qStart;
            it.dLambda = volumetric != 0.0 ? (trace(sigmaPred) - trace(*vertex)) / volumetric : 0.0;
            evaluate(it, sigmaPred, qStart);
        } else {
            // First estimate: one explicit correction of the predictor.
            Tensor2 n, m;
            Q nq, h;
            Tensor4 E;
            M.yieldGradient(sigmaPred, n, nq);
            M.flowDirection(sigmaPred, m);
            correctionStiffness(sigmaPred, E);
            M.hardeningRates(m, sigmaPred, h);
            const Tensor2 Em = E * m;
            const double den = dot(n, Em) - dot(nq, h);
            const double dl = fPred / den;
            if (!std::isfinite(dl)) {
                if (!quietAttempts)
                    *says << "The constitutive level cannot find a first estimate: den = " << den << std::endl;
                return false;
            }
            it.sigma = sigmaPred - dl * Em;
            it.dLambda = dl;
            if (pol.firstEstimateEvolves) M.evolve(dl, deps, m, it.sigma);
            M.internalValues(it.q);
            evaluate(it, sigmaPred, qStart);
            if (lineSearch) {
                Iterate base;
                base.sigma = sigmaPred;
                base.q = qStart;
                base.dLambda = 0.0;
                evaluate(base, sigmaPred, qStart);
                search(base, it.sigma - sigmaPred, it.q - qStart, dl, sigmaPred, qStart, it);
            }
        }

        // Newton on (sigma, q, dLambda).
        const double sigmaScale = [&] {
            const double s = norm(sigmaPred);
            return s > 0.0 ? s : 1.0;
        }();
        double stressError = 0.0, fError = 0.0;
        auto errors = [&] {
            const double normSigma = norm(it.sigma);
            stressError = norm(it.r) / (normSigma > 0.0 ? normSigma : sigmaScale);
            fError = std::fabs(it.f / fPred);
        };
        errors();
        Mat<N, N> C;
        G hv, nv;
        ClassicElastoplasticityGlobals::LUFactors<N> F;
        int iteration = 0;
        for (;; ++iteration) {
            // f relative to its predictor value, unless the predictor was
            // (nearly) on the surface: a yield value at the rounding level of
            // the stress cannot be reduced further.
            const bool fAtRounding = std::fabs(it.f) <= 1e3 * eps * norm(it.sigma);
            const bool converged = stressError <= S.stress_relative_tol &&
                                   (fError <= S.f_relative_tol || fPred <= S.f_relative_tol || fAtRounding);
            if (converged) break;
            if (!it.admissible) {
                admissible(it.sigma);  // says why
                R.iterations = iteration;
                return false;
            }
            if (iteration >= S.n_max_iterations || !std::isfinite(stressError) || !std::isfinite(it.f)) {
                if (!quietAttempts && !causeInOneLine)
                    *says << "The constitutive level cannot converge to the tolerance. " << std::endl
                              << " stress_relative_error = " << stressError << std::endl
                              << " f_relative_error = " << fError << std::endl;
                // The caller's one line takes the cause as a clause.
                else if (!quietAttempts && std::isfinite(stressError) && std::isfinite(it.f))
                    *says << "the return to the yield surface does not converge in " << S.n_max_iterations
                          << " iterations (maximum_iterations): the relative residual of the stress is "
                          << stressError << " and of the yield function " << fError << ", where the tolerances are "
                          << S.stress_relative_tol << " and " << S.f_relative_tol << std::endl;
                else if (!quietAttempts)
                    *says << "the return to the yield surface reaches a stress or a yield value that is not a "
                             "number"
                          << std::endl;
                R.iterations = iteration;
                return false;
            }
            jacobian(it, C, hv, nv);
            const int shifts = ClassicElastoplasticityGlobals::regularisedFactor(C, F);
            if (shifts < 0) {
                reportNotInvertible();
                return false;
            }
            if (shifts > 0) ++R.regularised;
            // Both right-hand sides in one solve: y_r = C^-1 r, y_h = C^-1 h.
            Mat<N, 2> Y;
            for (int i = 0; i < N; ++i) {
                Y(i, 0) = it.r[i];
                Y(i, 1) = hv[i];
            }
            F.solve(Y);
            double nyr = 0.0, nyh = 0.0;
            for (int i = 0; i < N; ++i) {
                nyr += nv[i] * Y(i, 0);
                nyh += nv[i] * Y(i, 1);
            }
            const double ddl = (it.f - nyr) / nyh;
            Tensor2 dSigma;
            Q dq;
            for (int i = 0; i < 9; ++i) dSigma[i] = -(Y(i, 0) + ddl * Y(i, 1));
            for (int a = 0; a < NQ; ++a) dq[a] = -(Y(9 + a, 0) + ddl * Y(9 + a, 1));
            if (lineSearch) {
                const Iterate base = it;
                search(base, dSigma, dq, ddl, sigmaPred, qStart, it);
            } else {
                it.sigma += dSigma;
                it.q += dq;
                it.dLambda += ddl;
                if (P.symmetriseIterates) {
                    ClassicElastoplasticityGlobals::enforceSymmetry(it.sigma);
                    M.symmetrise(it.q);
                }
                evaluate(it, sigmaPred, qStart);
            }
            errors();
        }
        R.iterations = iteration;
        return true;
    }

    int implicitSubstep(const Tensor2& deps, TrialPoint& out, const ImplicitPolicy& pol, bool lineSearch,
                        const Tensor2& sigmaC) {
        const bool atCommitted = P.predictorStress == ReturnMappingPolicy::PredictorStress::Committed;
        const Tensor2& sigmaRef = atCommitted ? sigmaC : out.stress;
        Tensor4 E0;
        Tensor2 sigmaPred;
        double fStart, fPred;
        if (!admissible(sigmaRef)) return -1;
        switch (elasticStep(sigmaRef, out.stress, deps, pol.elasticThreshold, E0, sigmaPred, fStart, fPred, out)) {
            case Step::Elastic: return 0;
            case Step::Failed: return -1;
            case Step::Plastic: break;
        }
        if (!admissible(sigmaPred)) return -1;
        stepStart = out.stress;
        stepStrain = deps;
        ++R.substeps;
        Q qStart;
        M.internalValues(qStart);
        // The denominator of the multiplier at the step's start, where it
        // starts on the surface (its yield value zero to the rounding of the
        // predictor's): the sign the multiplier of a return that flows takes
        // (each model's flow direction sets the sign; see admissibleReturn).
        const bool startsOnSurface = fStart >= -1e-8 * std::fabs(fPred);
        const double startDenominator = !startsOnSurface ? 0.0 : [&] {
            Tensor2 n, m;
            Q nq, h;
            Tensor4 E;
            M.yieldGradient(stepStart, n, nq);
            M.flowDirection(stepStart, m);
            correctionStiffness(stepStart, E);
            M.hardeningRates(m, stepStart, h);
            const double den = dot(n, E * m) - dot(nq, h);
            return std::isfinite(den) ? den : 0.0;
        }();

        // Beyond the apex of a cone the return may have no point on it, and
        // beyond the vertex of a rounded one the first estimate may throw
        // Newton's iterates from one side of the axis to the other: the
        // return is tried quietly and, where it fails or passes the axis, the
        // step ends at the apex, or its return starts again from the vertex.
        Tensor2 sigmaA, vertex;
        const bool beyondApex = apexOf(sigmaA) && pressure(sigmaPred) < pressure(sigmaA);
        const bool beyondVertex = !beyondApex && roundedVertexOf(vertex) && pressure(sigmaPred) < pressure(vertex);
        const Tensor2 predictorSide = beyondApex || beyondVertex ? gradientAt(sigmaPred) : Tensor2{};
        const bool wasQuiet = quietAttempts;
        if (beyondApex || beyondVertex) quietAttempts = true;
        Iterate it;
        bool converged = closestPoint(it, deps, sigmaPred, fPred, qStart, pol, lineSearch);
        quietAttempts = wasQuiet;
        if (beyondApex || beyondVertex) {
            bool onCone = converged;
            if (onCone) {
                M.setInternalValues(it.q);
                onCone = sameSide(gradientAt(it.sigma), predictorSide);
            }
            if (!onCone && beyondApex) return returnToApex(sigmaPred, E0, deps, qStart, true, out, out.tangent);
            if (!onCone) {
                converged = closestPoint(it, deps, sigmaPred, fPred, qStart, pol, lineSearch, &vertex, &E0);
                ++R.vertexRestarts;
            }
        }
        if (!converged) return -1;
        // (Beyond a cone's apex or vertex the returns have their own rules,
        // above; a step that starts inside the surface has no tangent at its
        // start to take the sign from.)
        if (startsOnSurface && !beyondApex && !beyondVertex && it.dLambda * startDenominator < 0.0)
            return wrongSignMultiplier;

        // Converged: plastic strain, internal values, consistent tangent.
        axpy(out.plasticStrain, it.dLambda, it.m);
        M.setInternalValues(it.q);
        out.stress = it.sigma;
        if constexpr (requires(const Model& model, const Tensor4& e, const Tensor2& t, Tensor4& d) {
                          { model.radialReturnTangent(e, t, 0.0, d) } -> std::same_as<bool>;
                      }) {
            if (M.radialReturnTangent(E0, it.sigma, it.dLambda, out.tangent)) {
                if (!allFinite(out.tangent.a)) M.elasticStiffness(out.stress, out.tangent);
                tellVolumeChange(VolumeChange::Plastic, out.stress, it.dLambda * trace(it.m), it.dLambda);
                return 0;
            }
        }
        Mat<N, N> C;
        G hv, nv;
        ClassicElastoplasticityGlobals::LUFactors<N> F;
        jacobian(it, C, hv, nv);
        const int shifts = ClassicElastoplasticityGlobals::regularisedFactor(C, F);
        if (shifts < 0) {
            reportNotInvertible();
            return -1;
        }
        if (shifts > 0) ++R.regularised;
        // T = the stress block of C^-1 - (C^-1 h)(n^T C^-1) / (n^T C^-1 h):
        // the first nine columns of C^-1 and C^-1 h in one solve.
        Mat<N, 10> X;
        for (int i = 0; i < 9; ++i) X(i, i) = 1.0;
        for (int i = 0; i < N; ++i) X(i, 9) = hv[i];
        F.solve(X);
        G w = nv;
        F.solveTransposed(w);
        double denom = 0.0;
        for (int i = 0; i < N; ++i) denom += nv[i] * X(i, 9);
        Tensor4 T;
        for (int i = 0; i < 9; ++i)
            for (int c = 0; c < 9; ++c) T(i, c) = X(i, c) - X(i, 9) * w[c] / denom;
        // The chain through the elastic stress: its derivative by its strain.
        if constexpr (integratedElasticity)
            out.tangent = T * it.E;
        else
            out.tangent = T * E0;
        if (!allFinite(out.tangent.a)) M.elasticStiffness(out.stress, out.tangent);
        // Told after the tangent, which is taken at the converged internal values.
        tellVolumeChange(VolumeChange::Plastic, out.stress, it.dLambda * trace(it.m), it.dLambda);
        return 0;
    }

    // The line search from `base` along (dSigma, dq, ddl), by
    // lineSearchFactor on the merit LineSearchMerit of the elastic stiffness
    // at `base`: every unknown moves by the same factor of its step, and the
    // merit of a factor is that of the state it gives (its flow, rates and
    // yield value at its own stress and internal values). `it` receives the
    // state taken, evaluated. Where that stiffness has no inverse the merit
    // cannot be formed and the full step is taken.
    void search(const Iterate& base, const Tensor2& dSigma, const Q& dq, double ddl, const Tensor2& sigmaPred,
                const Q& qStart, Iterate& it) {
        auto at = [&](double a) {
            it.sigma = base.sigma + a * dSigma;
            it.q = base.q + a * dq;
            it.dLambda = base.dLambda + a * ddl;
            if (P.symmetriseIterates) {
                ClassicElastoplasticityGlobals::enforceSymmetry(it.sigma);
                M.symmetrise(it.q);
            }
            evaluate(it, sigmaPred, qStart);
        };
        const LineSearchMerit merit(base.E);
        if (!merit.valid()) {
            at(1.0);
            return;
        }
        const LineSearchFactor r = lineSearchFactor(
            merit(base.r, base.f),
            [&](double a) {
                at(a);
                return merit(it.r, it.f);
            },
            S.line_search_max_iter, S.line_search_beta, S.line_search_eta);
        if (r.shortened) ++R.lineSearchCuts;
        if (r.lastTried != r.factor) at(r.factor);
    }

    Model& M;
    const IntegrationSettings& S;
    const ReturnMappingPolicy& P;
    IntegrationReport& R;
    // Attempts that method 3 may reject and halve report nothing.
    bool quietAttempts = false;
    std::ostream* says = &std::cout;
    bool causeInOneLine = false;
    // For an elasticity that keeps the stiffness of a step's start: that stiffness.
    Tensor4 stepStiffness;
    // For an elasticity that integrates its own stress: the start stress and
    // the strain of the implicit sub-step being returned, whose residual is
    // sigma - S(start, depsilon - dLambda m), S the integrated elastic stress.
    Tensor2 stepStart;
    Tensor2 stepStrain;
};

}  // namespace elastoplastic

#endif
