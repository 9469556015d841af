/*
 * Integrates strain increments for a sand model whose yield cone, fabric and void ratio evolve
 * together, and reports why a step could not be taken. setTrialStrainIncr starts from the
 * committed state and goes through integrate for one step or subIncrements for many; both wrap the
 * constants and the trial variables in a Model, which the return-mapping engine queries for yield,
 * flow and hardening. The engine changes the trial variables in place, so the void ratio and the
 * reversal memory are written only after it returns, and a failed step has to put the trial state
 * back. Committing, imposing a stress, restarting and copying each rebuild what they need from the
 * committed state or the constants.
 */
#include "materials/elastoplastic/SANISAND2004Independent.h"

#include <cmath>
#include <iostream>
#include <sstream>
#include <string>

#include "domain/ClassRegistry.h"
#include "domain/StatementMaker.h"
#include "materials/elastoplastic/ExplicitStepNotes.h"
#include "materials/elastoplastic/SanisandConstants.h"
#include "materials/elastoplastic/SanisandVoidRatio.h"
#include "materials/elastoplastic/StartOutsideSurface.h"
#include "materials/nd/IntegrationPlace.h"

VESK_REGISTER(NDMaterialLT, SANISAND2004Independent, 4016);

VESK_STATEMENT(NDMaterialLT, SANISAND2004Independent,
               [](int number, double mass_density, double initial_confining_stress, double sanisand2004_G0,
                  double sanisand2004_Pat, double poisson_ratio, double sanisand2004_h0, double sanisand2004_ch,
                  double sanisand2004_c, double sanisand2004_Mc, double sanisand2004_ec_ref,
                  double sanisand2004_lambda_c, double sanisand2004_xi, double sanisand2004_nb,
                  double sanisand2004_A0, double sanisand2004_cz, double sanisand2004_z_max, double sanisand2004_nd,
                  double sanisand2004_m, double e0,
                  double sanisand2004_p_cut) -> statement_maker::Made<NDMaterialLT> {
                   // The constants' ranges are the command's (commands/parameter_range_table.cpp);
                   // the void ratios are checked here against the loosest the laws hold, and
                   // the yield cone against the critical state cone.
                   const ParameterChecks checks = sanisand::constantChecks2004(
                       e0, sanisand2004_ec_ref, sanisand2004_lambda_c, sanisand2004_xi, sanisand2004_ch,
                       sanisand2004_Pat, initial_confining_stress, sanisand2004_c, sanisand2004_Mc, sanisand2004_m);
                   // A fault is returned as text, before a material is constructed.
                   if (checks.hasFault()) return checks.faultText();
                   // The statement takes the ratio c, the constructor the extension slope itself,
                   // so the product is formed here and nowhere else. With c = 0.7 and Mc = 1.25
                   // the material stores Me = 0.875.
                   return new SANISAND2004Independent(number, mass_density, initial_confining_stress,
                       sanisand2004_G0, sanisand2004_Pat, poisson_ratio, sanisand2004_h0, sanisand2004_ch,
                       sanisand2004_c * sanisand2004_Mc, sanisand2004_Mc, sanisand2004_ec_ref,
                       sanisand2004_lambda_c, sanisand2004_xi, sanisand2004_nb, sanisand2004_A0, sanisand2004_cz,
                       sanisand2004_z_max, sanisand2004_nd, sanisand2004_m, e0, sanisand2004_p_cut);
               });

using elastoplastic::Tensor2;
using elastoplastic::Tensor4;
namespace ss = elastoplastic::sanisand2004;

namespace {
bool finite(const Tensor2& t) { return elastoplastic::allFinite(t.v); }
}  // namespace

// ------------------------------------------------------------------ model
namespace {
// Exact comparison on purpose: a cached evaluation may stand in only for the identical input. A
// NaN component is unequal even to itself, so such a stress is evaluated afresh each time.
bool same(const Tensor2& a, const Tensor2& b) {
    for (int i = 0; i < 9; ++i)
        if (a[i] != b[i]) return false;
    return true;
}
}  // namespace

// The reference returned is to the one cache, so the next call that misses overwrites what an
// earlier caller still holds. Copy out what must outlive another evaluation.
const ss::Point& SANISAND2004Independent::Model::at(const Tensor2& sigma, bool derivatives) const {
    // An evaluation with derivatives (level 2) also serves a request for values, but a values-only
    // one (level 1) does not serve a request for derivatives. The state is compared as well as the
    // stress because it is held by reference and changes between calls without telling the cache.
    const bool hit = cached >= (derivatives ? 2 : 1) && same(sigma, cacheSigma) && same(state.alpha, cacheState.alpha) &&
                     same(state.z, cacheState.z) && same(state.alphaIn, cacheState.alphaIn) && state.e == cacheState.e;
    if (!hit) {
        ss::evaluate(c, state, sigma, derivatives, cache);
        cacheSigma = sigma;
        cacheState = state;
        cached = derivatives ? 2 : 1;
    }
    return cache;
}

void SANISAND2004Independent::Model::elasticStiffness(const Tensor2& sigma, Tensor4& E) const {
    ss::elasticStiffness(c, state.e, sigma, E);
}

double SANISAND2004Independent::Model::yieldValue(const Tensor2& sigma) const {
    return ss::yieldValue(c, state, sigma);
}

// The gradient by the internal variables follows the order of q: entries 0 to 8 for z, 9 to 17 for
// alpha. The z entries stay zero because the cone does not depend on the fabric.
void SANISAND2004Independent::Model::yieldGradient(const Tensor2& sigma, Tensor2& n,
                                                   elastoplastic::Vec<NQ>& nq) const {
    const ss::Point& pt = at(sigma, false);
    n = pt.df_dsigma;
    nq = {};
    for (int i = 0; i < 9; ++i) nq[9 + i] = pt.df_dalpha[i];
}

void SANISAND2004Independent::Model::flowDirection(const Tensor2& sigma, Tensor2& m) const {
    m = at(sigma, false).flow;
}

// dFlow has its columns in the order of the engine's unknowns: 0 to 8 the stress, 9 to 17 z, 18 to
// 26 alpha. The split at column 9 must agree with internalValues.
void SANISAND2004Independent::Model::flowDerivatives(const Tensor2& sigma, Tensor4& dm_dsigma,
                                                     elastoplastic::Mat<9, NQ>& dm_dq) const {
    const ss::Point& pt = at(sigma, true);
    for (int i = 0; i < 9; ++i) {
        for (int j = 0; j < 9; ++j) dm_dsigma(i, j) = pt.dFlow(i, j);
        for (int b = 0; b < NQ; ++b) dm_dq(i, b) = pt.dFlow(i, 9 + b);
    }
}

// The flow direction the engine passes is not used, since the evaluation at sigma already holds
// the rates of z and alpha per unit multiplier.
void SANISAND2004Independent::Model::hardeningRates(const Tensor2&, const Tensor2& sigma,
                                                    elastoplastic::Vec<NQ>& h) const {
    const ss::Point& pt = at(sigma, false);
    for (int i = 0; i < 9; ++i) {
        h[i] = pt.zRate[i];
        h[9 + i] = pt.alphaRate[i];
    }
    // A negative distance means that loading has turned back past the remembered alpha_in. It is
    // only flagged here: alpha_in stays fixed while the engine works, and integrate or
    // subIncrements moves it afterwards. The flag is never cleared by the model, so one such
    // evaluation is enough.
    if (pt.hasDirection && pt.reversalDistance < 0.0) reversal = true;
}

// Rows 0 to 8 belong to z and rows 9 to 17 to alpha, as in hardeningRates; the two must change
// together or the Newton matrix no longer matches its residual. The derivatives are already total
// in the stress, so the flow derivatives passed in are not needed.
void SANISAND2004Independent::Model::hardeningJacobian(const Tensor2&, const Tensor4&,
                                                       const elastoplastic::Mat<9, NQ>&, const Tensor2& sigma,
                                                       elastoplastic::Mat<NQ, 9>& dh_dsigma,
                                                       elastoplastic::Mat<NQ, NQ>& dh_dq) const {
    const ss::Point& pt = at(sigma, true);
    for (int i = 0; i < 9; ++i) {
        for (int j = 0; j < 9; ++j) {
            dh_dsigma(i, j) = pt.dZRate(i, j);
            dh_dsigma(9 + i, j) = pt.dAlphaRate(i, j);
        }
        for (int b = 0; b < NQ; ++b) {
            dh_dq(i, b) = pt.dZRate(i, 9 + b);
            dh_dq(9 + i, b) = pt.dAlphaRate(i, 9 + b);
        }
    }
}

// The back-stress ratio first, then the fabric at the moved back-stress ratio.
void SANISAND2004Independent::Model::evolve(double dLambda, const Tensor2&, const Tensor2&, const Tensor2& sigma) {
    // This refers to the shared cache. Its alphaRate must be used before the second call of at
    // below, which sees the moved alpha, evaluates again and overwrites it.
    const ss::Point& before = at(sigma, false);
    if (before.hasDirection && before.reversalDistance < 0.0) reversal = true;
    elastoplastic::axpy(state.alpha, dLambda, before.alphaRate);
    elastoplastic::axpy(state.z, dLambda, at(sigma, false).zRate);
}

void SANISAND2004Independent::Model::internalValues(elastoplastic::Vec<NQ>& q) const {
    for (int i = 0; i < 9; ++i) {
        q[i] = state.z[i];
        q[9 + i] = state.alpha[i];
    }
}

// Only z and alpha are written; e and alpha_in keep their values. The cache needs no reset,
// because at compares the state with the one it was filled for.
void SANISAND2004Independent::Model::setInternalValues(const elastoplastic::Vec<NQ>& q) {
    for (int i = 0; i < 9; ++i) {
        state.z[i] = q[i];
        state.alpha[i] = q[9 + i];
    }
}

// q holds two full 3x3 tensors of nine components one after the other, so each is made symmetric
// on its own.
void SANISAND2004Independent::Model::symmetrise(elastoplastic::Vec<NQ>& q) const {
    ClassicElastoplasticityGlobals::enforceSymmetry(q.v);
    ClassicElastoplasticityGlobals::enforceSymmetry(q.v + 9);
}

// The base is what the caller bound: the committed state in integrate, the last accepted sub-step
// in subIncrements. The whole state is copied, so e and alpha_in return with z and alpha.
void SANISAND2004Independent::Model::resetInternalToCommitted() { state = base; }

void SANISAND2004Independent::Model::elasticStiffnessDerivative(const Tensor2& sigma, const Tensor2& m,
                                                                Tensor4& D) const {
    D = Tensor4{};
    const double p = elastoplastic::pressure(sigma);
    // At or below the cut-off the derivative is left at zero, which also keeps the division by p
    // away from zero and negative pressures. Written as a negation, the test returns for a NaN
    // pressure too.
    if (!(p > c.p_cut)) return;
    Tensor4 E;
    ss::elasticStiffness(c, state.e, sigma, E);
    // dG/dsigma = G / (2p) dp/dsigma = -G / (6p) delta, and E:m is linear in G.
    const Tensor2 Em = E * m;
    // The pressure depends on the normal stresses alone, so only columns 0, 4 and 8 are filled. At
    // p = 100000 each of them is -Em / 600000.
    for (int i = 0; i < 9; ++i)
        for (int k : {0, 4, 8}) D(i, k) = -Em[i] / (6.0 * p);
}

const elastoplastic::ReturnMappingPolicy& SANISAND2004Independent::integrationPolicy() {
    // Built once on the first call and then shared by all materials of this class, so it must not
    // hold anything that belongs to one material.
    static const elastoplastic::ReturnMappingPolicy policy = [] {
        elastoplastic::ReturnMappingPolicy p;
        p.explicitElasticThreshold = 1e-15;
        p.crossingTolerance = 1e-6;
        p.crossingMaxIterations = 20;
        p.forwardEulerEvolvesAtPredictor = false;
        p.backward = {1e-15, false};
        p.predictorStress = elastoplastic::ReturnMappingPolicy::PredictorStress::Committed;
        return p;
    }();
    return policy;
}

// ------------------------------------------------------------------ material
SANISAND2004Independent::SANISAND2004Independent(int tag, double rho, double p0, double G0, double Pat, double nu,
                                                 double h0, double ch, double Me, double Mc, double ec_ref,
                                                 double lambda_c, double xi, double nb, double A0, double cz,
                                                 double z_max, double nd, double m, double e0, double p_cut,
                                                 const IntegrationSettings& settings)
    : NDLaw(tag, settings), p0(p0), e0(e0) {
    this->rho = rho;
    // The values go in by position, so their order must be that of the members of Constants. Two
    // swapped doubles would compile without complaint.
    c = {G0, Pat, nu, h0, ch, Me, Mc, ec_ref, lambda_c, xi, nb, A0, cz, z_max, nd, m, p_cut};
    // Comes last, since the initial state and its stiffness are computed from p0, e0 and the
    // constants set above.
    setInitialState();
}

// Sets up no stress state or stiffness: the constants are not there yet. record fills them and
// afterReceive then builds the trial state.
SANISAND2004Independent::SANISAND2004Independent() : NDLaw(0) {}

void SANISAND2004Independent::setInitialState() {
    committed = ss::PointState{};
    committed.e = e0;
    explained = false;
    // Stresses are tension positive, so a confinement is entered as negative normal stresses: p0 =
    // 100000 gives -100000 on the diagonal and a mean stress of +100000.
    for (int d : {0, 4, 8}) committed.stress[d] = -p0;
    // Needs the void ratio and the stress set above; the trial copy follows once the committed
    // state is complete.
    committedElasticTangent(committed.stress);
    restoreTrialFromCommitted();
}

void SANISAND2004Independent::committedElasticTangent(const Tensor2& sigma) {
    Tensor4 E;
    ss::elasticStiffness(c, committed.e, sigma, E);
    tangent = committedTangent = E;
}

// The step's next iteration goes on from the elastic stiffness at the
// committed state; the committed tangent stays for a revert.
void SANISAND2004Independent::failedStepTangent() {
    ss::elasticStiffness(c, committed.e, committed.stress, tangent);
}

// Copies the state variables and publishes them but does not itself choose a tangent, so failure
// paths that want the elastic one call failedStepTangent first.
void SANISAND2004Independent::restoreTrialFromCommitted() {
    trial = committed;
    publish();
}

// The increment counts from the last commit, not from the last trial, so a repeated call replaces
// the earlier trial instead of adding to it. Returns 0 with the new trial state published, or -1
// with the trial back at the committed state.
int SANISAND2004Independent::setTrialStrainIncr(const DTensor2& strainIncrement) {
    const Tensor2 d = elastoplastic::toTensor2(strainIncrement);
    if (elastoplastic::norm(d) <= 1e-12) {
        // No strain since the last commit: the trial state is the committed state.
        trial = committed;
        // Stress and internal variables stay as committed, yet the tiny increment still enters the
        // strain.
        trial.strain = committed.strain + d;
        publish();
        return 0;
    }
    const IntegrationSettings& s = integrationSettings();
    if (const std::string refusal = integrationRefusal(); !refusal.empty()) {
        std::cerr << "sanisand2004 material " << getTag() << ": " << refusal << std::endl;
        restoreTrialFromCommitted();
        return -1;
    }
    int rc = -1;
    double steps = 1.0;  // the explicit sub-steps taken
    if (s.method == 4) {
        for (int attempt = 0; attempt < 4 && rc != 0; ++attempt) {
            // Each attempt restarts from the committed state with ten times as many sub-steps: a
            // setting of 20 tries 20, 200, 2000 and 20000. Counts of 1e8 and more are refused,
            // which also keeps the conversion to int in range. The count of the accepted attempt
            // stays in steps for noteExplicitStep.
            steps = s.n_max_iterations * std::pow(10.0, attempt);
            rc = steps < 1e8 ? subIncrements(d, static_cast<int>(steps)) : -1;
        }
    } else {
        rc = integrate(s.method, d);
    }
    if (rc != 0) {
        // One line says that the step is not integrated, and why.
        sayWhyNotIntegrated(NAN);
        failedStepTangent();
        restoreTrialFromCommitted();
        return -1;
    }
    // The negated comparison rejects a zero or NaN pressure as well as a tensile one.
    if (s.method != 4 && !(elastoplastic::pressure(trial.stress) > 0.0)) {
        // One explicit or implicit step into tension: the cone has closed on
        // the way (method 4 restarts such a point instead).
        sayWhyNotIntegrated(elastoplastic::pressure(trial.stress));
        failedStepTangent();
        restoreTrialFromCommitted();
        return -1;
    }
    // Checked after the integration because the void ratio is held during a step and known only at
    // its end.
    if (!sanisand::voidRatioHolds(trial.e, c.ch)) {
        // A dilating sand loosens with its volume: past the limit its laws
        // no longer describe it.
        std::cerr << "sanisand2004 material " << getTag() << ": the void ratio that this step reaches, e = " << trial.e
                  << ", " << sanisand::voidRatioRule(c.ch, "sanisand2004_ch") << "; the step is not integrated"
                  << integrationPlaceText() << "." << std::endl;
        failedStepTangent();
        restoreTrialFromCommitted();
        return -1;
    }
    // A step that adds no plastic strain is elastic and has no stability limit to exceed, so it
    // gives no warning.
    if ((s.method == 1 || s.method == 4) && !explicit_step_notes::warned(getTag()) &&
        elastoplastic::norm(trial.plastic - committed.plastic) > 0.0)
        noteExplicitStep(elastoplastic::maxAbs(d), steps);
    // The integration leaves the strain alone; it is set here, once the step has passed every
    // check.
    trial.strain = committed.strain + d;
    publish();
    return 0;
}

// A plastic step of the explicit methods against the size the cone keeps
// stable at the committed state; warns once per material and stage.
void SANISAND2004Independent::noteExplicitStep(double strain, double steps) const {
    const double limit = explicit_step_notes::stableSize(
        c.m, elastoplastic::pressure(committed.stress), ss::shearModulus(c, committed.e, committed.stress));
    // The strain is the largest component of the whole increment, so this is the size of one
    // sub-step. For a strain of 1e-3 in 20 sub-steps the size is 5e-5; against a limit of 3e-5 the
    // warning asks for ceil(33.3) = 34.
    const double size = strain / steps;
    if (!(size > limit)) return;
    const long needed = static_cast<long>(std::ceil(strain / limit));
    std::ostringstream remedy;
    if (integrationSettings().method == 1)
        remedy << "integrate with Forward_Euler_Subincrement and number_of_subincrements = " << needed
               << " or more, or with Backward_Euler";
    else
        remedy << "give Forward_Euler_Subincrement number_of_subincrements = " << needed << " or more (it takes "
               << static_cast<long>(steps) << "), or integrate with Backward_Euler";
    explicit_step_notes::warn(getTag(), size, limit, remedy.str(), "sanisand2004");
}

// What the state from which a step failed tells of why: a mean stress that
// is not a compression (a stress given compression positive, or none), one
// that has fallen near zero (a liquefying sand, or a stress typed in Pa for
// kPa), or neither. `pEnd` is the mean stress the step would end at, when it
// ended in tension.
void SANISAND2004Independent::sayWhyNotIntegrated(double pEnd) {
    // Once for each committed state: an analysis or a test that tries the
    // step again, in other sizes or iterations, learns nothing new.
    if (explained) return;
    // Set before the message and cleared when the committed state changes: at a commit, an imposed
    // stress or a return to the start.
    explained = true;
    // Adding 0.0 turns a negative zero into a plain one, so that an unstressed point prints as 0
    // and not -0.
    const double p = elastoplastic::pressure(committed.stress) + 0.0;
    // Without an initial confinement the reference is the atmospheric constant, which keeps the
    // ratio p / start below from dividing by zero p0.
    const double start = p0 > 0.0 ? p0 : c.Pat;
    std::cerr << "sanisand2004 material " << getTag() << ": the step from the mean effective stress p' = " << p
              << " Pa (compression positive; sanisand2004_p_cut = " << c.p_cut << " Pa)";
    if (std::isfinite(pEnd)) std::cerr << ", which would end in tension at p' = " << pEnd << " Pa,";
    std::cerr << " is not integrated";
    // The cases go from the most specific to the most general and the first that fits wins. With
    // Pat = 100000, an unstrained point at p = 500 lies below 0.01 Pat = 1000 and counts as near
    // zero from the start; a strained one at 20000 that began at 100000 has fallen to 0.2, under
    // the limit of 0.25. A step that ended in tension joins the fallen case whatever its start.
    if (!(p > 0.0)) {
        std::cerr << ": the model needs a compressive mean stress, and stresses are tension positive here: a sand "
                     "confined by 100 kPa is at (-100 kPa, -100 kPa, -100 kPa), which initial_confining_stress = "
                     "100*kPa gives, or sigma0 = (-100*kPa, -100*kPa, -100*kPa, 0*Pa, 0*Pa, 0*Pa) in a "
                     "material-point test";
    } else if (elastoplastic::norm(committed.strain) == 0.0 && p < 0.01 * c.Pat) {
        std::cerr << ": p' is near zero from the start, where the sand's yield cone, of opening m p', has closed (a "
                     "stress given in Pa where kPa was meant?)";
    } else if (p < 0.25 * start || std::isfinite(pEnd)) {
        std::cerr << ": p' has fallen near zero, to " << p / start << " of the " << start
                  << " Pa it started from, where the sand liquefies and its yield cone, of opening m p', closes";
        if (integrationSettings().method != 4)
            std::cerr << "; this method follows a liquefying path no further, Forward_Euler_Subincrement restarts "
                         "a point that falls below sanisand2004_p_cut at 10 p_cut and goes on";
    } else {
        std::cerr << ": smaller steps, or Forward_Euler_Subincrement, may integrate it";
    }
    std::cerr << integrationPlaceText() << "." << std::endl;
}

// Methods 1 and 2 over the whole increment from the committed state.
int SANISAND2004Independent::integrate(int method, const Tensor2& d) {
    bool reversal = false;
    // The model works on the trial variables themselves, so the engine's updates of z and alpha
    // land in the material, and a failure leaves them half changed until the caller restores them.
    // The committed state serves as the base to return to.
    Model model{c, trial, committed, reversal};
    elastoplastic::ReturnMapping engine(model, integrationSettings(), integrationPolicy(), report);
    // A failure is said once, naming the material (setTrialStrainIncr): the
    // engine's own lines name none.
    engine.quiet(true);
    elastoplastic::TrialPoint out;
    const int rc = engine.integrate(method, d, committed.stress, committed.plastic, out);
    if (integrationSettings().verbose)
        std::cout << "SANISAND2004Independent " << getTag() << ": method " << method << ", " << report.substeps
                  << " plastic step(s), " << report.iterations << " iteration(s), result " << rc << std::endl;
    // A return code of 0 is not enough: a NaN or infinity in the stress, the internal variables or
    // the tangent also fails the step, before anything from it reaches the stress or the tangent.
    if (rc != 0 || !finite(out.stress) || !finite(trial.alpha) || !finite(trial.z) ||
        !elastoplastic::allFinite(out.tangent.a))
        return -1;
    // After a reversal the new memory is alpha at the start of the step, where the turn began, not
    // alpha at its end.
    trial.alphaIn = reversal ? committed.alpha : committed.alphaIn;
    trial.e = committed.e + e_getIncrement(d);
    trial.stress = out.stress;
    trial.plastic = out.plasticStrain;
    tangent = out.tangent;
    return 0;
}

// n equal sub-steps of method 1, each from the last accepted one; -1 when a
// sub-step is rejected or cannot be integrated.
int SANISAND2004Independent::subIncrements(const Tensor2& deps, int n) {
    const Tensor2 d = (1.0 / n) * deps;
    // Computed from the committed void ratio and used for every sub-step, so n sub-steps add up to
    // the change of one whole step however large n is.
    const double de = e_getIncrement(d);
    // Only the internal variables fit in this copy, so the stress and plastic strain of the last
    // accepted sub-step are carried beside it.
    ss::State base = committed;
    Tensor2 stress = committed.stress, plastic = committed.plastic;
    Tensor4 stepTangent;
    for (int step = 0; step < n; ++step) {
        Tensor4 E;
        ss::elasticStiffness(c, base.e, stress, E);
        // An elastic trial of the sub-step, taken before the engine runs, decides whether the
        // point is restarted.
        if (elastoplastic::pressure(stress + E * d) < c.p_cut) {
            // Below the cut-off pressure the sand has lost its structure:
            // start again from an isotropic 10 p_cut without fabric.
            const double e = base.e + de;
            // Clears alpha, z and alpha_in together but keeps the void ratio, which goes on
            // following the volume. The plastic strain is kept as well.
            base = ss::State{};
            base.e = e;
            stress = Tensor2{};
            for (int k : {0, 4, 8}) stress[k] = -10.0 * c.p_cut;
            ss::elasticStiffness(c, base.e, stress, stepTangent);
            // The sub-step is used up by the restart; its strain causes no stress, and the
            // remaining ones go on from the new point. With p_cut = 500 that point is at a mean
            // stress of 5000.
            continue;
        }
        bool reversal = false;
        // Made anew for each sub-step, so the reversal flag and the cache start empty.
        Model model{c, trial, base, reversal};
        elastoplastic::ReturnMapping engine(model, integrationSettings(), integrationPolicy(), report);
        engine.quiet(true);
        elastoplastic::TrialPoint out;
        if (engine.integrate(1, d, stress, plastic, out) != 0 || !finite(out.stress)) return -1;
        if (report.substeps > 0) {
            const double fStart = ss::yieldValue(c, base, stress);
            const double fNew = ss::yieldValue(c, trial, out.stress);
            // A sub-step passes if its yield value changed by less than 1000 times the starting
            // one, or ended below 1 in size. From 0.001 to 5 the ratio is 4999 and 5 is not below
            // 1, so it is rejected; from -2 to 50 the ratio is 26 and it passes. A start at
            // exactly zero gives infinity or NaN, and the second test decides.
            if (!(std::fabs((fNew - fStart) / fStart) < 1000.0) && !(std::fabs(fNew) < 1.0)) return -1;
        }
        // The memory takes alpha at the start of this sub-step, so one increment can record
        // several reversals.
        if (reversal) trial.alphaIn = base.alpha;
        trial.e = base.e + de;
        base = trial;
        stress = out.stress;
        plastic = out.plasticStrain;
        // The tangent handed back is that of the last sub-step alone, not one accumulated over the
        // increment.
        stepTangent = out.tangent;
    }
    // Needed because a restart changes only the local state: if the last sub-step was one, the
    // trial variables would still be those from before it. The cast leaves stress, strain and
    // plastic strain untouched.
    static_cast<ss::State&>(trial) = base;
    trial.stress = stress;
    trial.plastic = plastic;
    tangent = stepTangent;
    return 0;
}

// The stiffness of the imposed stress, as at the start of every step: the
// first step of a material-point test solves its conditions with it.
void SANISAND2004Independent::afterStressSet() {
    committedElasticTangent(committed.stress);
    explained = false;
}

void SANISAND2004Independent::afterCommit() { explained = false; }

int SANISAND2004Independent::revertToStart() {
    setInitialState();
    return 0;
}

// The copy begins at the initial state, without the committed stress or history. Me is passed as
// stored, since it already contains the factor Mc.
NDMaterialLT* SANISAND2004Independent::getCopy() const {
    return new SANISAND2004Independent(getTag(), rho, p0, c.G0, c.Pat, c.nu, c.h0, c.ch, c.Me, c.Mc, c.ec_ref,
                                       c.lambda_c, c.xi, c.nb, c.A0, c.cz, c.z_max, c.nd, c.m, e0, c.p_cut,
                                       integrationSettings());
}

// The views point into the trial state, so their values change with the next trial step and they
// must not outlive the material. An index outside 0 to 3 gives an empty view.
InternalVariableView SANISAND2004Independent::internalVariable(int index) const {
    switch (index) {
        case 0: return {"alpha", 9, trial.alpha.v};
        case 1: return {"z", 9, trial.z.v};
        case 2: return {"e", 1, &trial.e};
        case 3: return {"alpha_in", 9, trial.alphaIn.v};
        default: return {};
    }
}

void SANISAND2004Independent::Print(std::ostream& s, int) {
    s << "SANISAND2004Independent::" << std::endl << "\t _rho " << rho << std::endl;
}

// ------------------------------------------------------------------ equations
ss::Point SANISAND2004Independent::evaluate(const Tensor2& sigma, bool derivatives) const {
    // A separate point filled at the trial state, which neither reads nor disturbs a model's
    // cache.
    ss::Point pt;
    ss::evaluate(c, trial, sigma, derivatives, pt);
    return pt;
}

void SANISAND2004Independent::et(const Tensor2& sigma, Tensor4& E) const {
    ss::elasticStiffness(c, trial.e, sigma, E);
}

double SANISAND2004Independent::yf(const Tensor2& sigma) const { return ss::yieldValue(c, trial, sigma); }

std::string SANISAND2004Independent::startOutsideSurface(const DTensor2& stress) const {
    const Tensor2 sigma = elastoplastic::toTensor2(stress);
    ss::Point pt;
    ss::evaluate(c, trial, sigma, false, pt);
    // On the cone's axis (s = p alpha) the gradient of |s - p alpha| has no
    // direction; that of the cone's size, sqrt(2/3) m / 3 delta, is left.
    const Tensor2 gradient =
        pt.hasDirection ? pt.df_dsigma : (std::sqrt(2.0 / 3.0) * c.m / 3.0) * elastoplastic::kronecker();
    std::string note = elastoplastic::outsideSurface(ss::yieldValue(c, trial, sigma), gradient, sigma);
    // The hint on signs is added only to a stress already found outside the cone, when its mean is
    // zero, tensile or NaN.
    if (!note.empty() && !(elastoplastic::pressure(sigma) > 0.0))
        note += "; the cone holds compressive mean stresses only, and stresses are tension positive here (a "
                "confinement of 100 kPa is sigma0 = (-100*kPa, -100*kPa, -100*kPa, 0*Pa, 0*Pa, 0*Pa))";
    return note;
}

// Tension positive: a positive trace loosens the sand. With e = 0.8 and a trace of -0.001 the
// change is 1.8 * -0.001 = -0.0018, giving 0.7982.
double SANISAND2004Independent::e_getIncrement(const Tensor2& d) const {
    return (1.0 + committed.e) * elastoplastic::trace(d);
}

// ------------------------------------------------------------------ restart
void SANISAND2004Independent::record(RecordIO& r) {
    const IntegrationSettings& s = integrationSettings();
    // Writes the value but discards it on reading, so the slot keeps its place in the record
    // without changing the material.
    const auto layoutOnly = [](double value) { return RecordIO::computed([value] { return value; }, [](double) {}); };
    // One list serves reading and writing, so its order is the record's layout. The fixed part is
    // the tag, 20 constants, 45 tensor values, 6 layout-only slots, e and the 9 of alpha_in: 82 in
    // all, and 163 with the 81 of the tangent. A field added here changes the 82 below as well.
    const auto fields = [&](auto&&... tangentValues) {
        r.doubles(Wrap::no, r.tag(*this), rho, p0, c.G0, c.Pat, c.nu, c.h0, c.ch, c.Me, c.Mc, c.ec_ref, c.lambda_c,
                  c.xi, c.nb, c.A0, c.cz, c.z_max, c.nd, c.m, e0, c.p_cut, committed.stress.v, committed.strain.v,
                  committed.plastic.v, committed.alpha.v, committed.z.v, layoutOnly(c.m),
                  layoutOnly(s.allowed_subincrement), layoutOnly(s.f_relative_tol), layoutOnly(s.stress_relative_tol),
                  layoutOnly(s.n_max_iterations), layoutOnly(s.method), committed.e, committed.alphaIn.v,
                  tangentValues...);
    };
    if (recordsTangent(r, 82))
        fields(RecordIO::span(committedTangent.a, 81));
    else
        fields();
}

void SANISAND2004Independent::afterReceive() {
    // Without a recorded tangent it is rebuilt, which needs the constants, stress and void ratio
    // just read.
    if (!tangentRecorded) committedElasticTangent(committed.stress);
    takeRecordedTangent(tangent);
    // The record holds committed values only, so the trial state is made from them at the end.
    restoreTrialFromCommitted();
}
