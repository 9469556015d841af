/*
 * Assembles an elastoplastic material from separate parts that it owns: an elastic material, a
 * yield and a potential surface, a state record and optional evolution laws. A strain increment is
 * integrated by the shared ReturnMapping engine, which sees the parts through ComponentModel; a
 * trial works on a copy of the record and starts from its committed fields. setTrialStrainIncr
 * stores the outcome in EPS, while the methods that return an EPState leave EPS alone. The void
 * ratio and psi are tracked beside the record in committedVolume and initialVolume, so commit,
 * revert and integration must set them together with it.
 */
#include "materials/legacy/Template3Dep.h"

#include <cmath>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "domain/FEM_ObjectBroker.h"
#include "domain/ClassRegistry.h"
#include "materials/elastoplastic/ReturnMapping.h"
#include "materials/legacy/AcceleratedModel.h"
#include "numerics/ID.h"

using elastoplastic::Tensor2;
using elastoplastic::Tensor4;

VESK_REGISTER(NDMaterial, Template3Dep, 31);

namespace {
Tensor4 toTensor4(const nDarray& t) {
    Tensor4 out;
    for (int i = 0; i < 81; ++i) out.a[i] = t.data()[i];
    return out;
}

// The engine's view of the components: internal values q[0..3] are the
// scalar variables, q[4 + 9k ..] tensor variable k + 1. Every evaluation loads
// a stress and q into a working copy of the record and asks the components.
struct ComponentModel {
    // All 40 slots exist whatever the record uses: component j = 5 of the second tensor variable
    // (k = 1) sits at 4 + 9 + 5 = 18. Slots without a law stay zero in the gradients and rates and
    // so add nothing to the hardening.
    static constexpr int NQ = 4 + 4 * 9;
    static constexpr bool implicitCapable = true;
    using Q = elastoplastic::Vec<NQ>;

    YieldSurface& ys;
    PotentialSurface& ps;
    EvolutionLaw_S* const* els;
    EvolutionLaw_T* const* elt;
    // ws is scratch, overwritten by each load. result is the record the caller gets back; within
    // this struct only volumeChange writes it.
    EPState& ws;
    EPState& result;
    const Tensor4& E;
    Q q, qC;
    double lastMultiplier = 0.0;

    void load(const Tensor2& sigma) {
        ws.setStress(stresstensor(sigma.v));
        writeInternalValues(ws);
    }
    // The stiffness does not follow the stress: integrate evaluates it once, at the committed
    // elastic strain.
    void elasticStiffness(const Tensor2&, Tensor4& out) const { out = E; }
    double yieldValue(const Tensor2& sigma) {
        load(sigma);
        return ys.yieldValue(&ws);
    }
    void yieldGradient(const Tensor2& sigma, Tensor2& n, Q& df_dq) {
        load(sigma);
        n = legacy::toTensor2(ys.dYieldDStress(&ws));
        df_dq = Q{};
        // Variables are numbered from 1 in the surfaces but from 0 here. One without a law gets no
        // rate in evolve, so its derivative is left at zero.
        for (int i = 0; i < 4; ++i)
            if (els[i]) df_dq[i] = ys.dYieldDScalarVar(i + 1, &ws);
        for (int k = 0; k < 4; ++k)
            if (elt[k]) {
                const Tensor2 d = legacy::toTensor2(ys.dYieldDTensorVar(k + 1, &ws));
                for (int j = 0; j < 9; ++j) df_dq[4 + 9 * k + j] = d[j];
            }
    }
    void flowDirection(const Tensor2& sigma, Tensor2& m) {
        load(sigma);
        m = legacy::toTensor2(ps.dPotentialDStress(&ws));
    }
    void flowDerivatives(const Tensor2& sigma, Tensor4& dm_dsigma, elastoplastic::Mat<9, NQ>& dm_dq) {
        load(sigma);
        dm_dsigma = toTensor4(ps.d2PotentialDStress2(&ws));
        dm_dq = elastoplastic::Mat<9, NQ>{};
        // Rows are stress components and columns follow the slots of q, so the second tensor
        // variable fills columns 13 to 21.
        for (int i = 0; i < 4; ++i)
            if (els[i]) {
                const Tensor2 d = legacy::toTensor2(ps.d2PotentialDStressDScalarVar(i + 1, &ws));
                for (int r = 0; r < 9; ++r) dm_dq(r, i) = d[r];
            }
        for (int k = 0; k < 4; ++k)
            if (elt[k]) {
                const Tensor4 d = toTensor4(ps.d2PotentialDStressDTensorVar(k + 1, &ws));
                for (int r = 0; r < 9; ++r)
                    for (int c = 0; c < 9; ++c) dm_dq(r, 4 + 9 * k + c) = d(r, c);
            }
    }
    void hardeningRates(const Tensor2&, const Tensor2& sigma, Q& h) {
        load(sigma);
        h = Q{};
        for (int i = 0; i < 4; ++i)
            if (els[i]) h[i] = els[i]->h_s(&ws, &ps);
        for (int k = 0; k < 4; ++k)
            if (elt[k]) {
                const Tensor2 d = legacy::toTensor2(elt[k]->hardeningTensor(&ws, &ps));
                for (int j = 0; j < 9; ++j) h[4 + 9 * k + j] = d[j];
            }
    }
    // The components give no derivative of the rates: constant over a step.
    void hardeningJacobian(const Tensor2&, const Tensor4&, const elastoplastic::Mat<9, NQ>&, const Tensor2&,
                           elastoplastic::Mat<NQ, 9>& dh_dsigma, elastoplastic::Mat<NQ, NQ>& dh_dq) const {
        dh_dsigma = elastoplastic::Mat<NQ, 9>{};
        dh_dq = elastoplastic::Mat<NQ, NQ>{};
    }
    void symmetrise(Q&) const {}
    void evolve(double dLambda, const Tensor2&, const Tensor2& m, const Tensor2& sigma) {
        Q h;
        // The rates are taken before q moves, so the update is explicit in q. lastMultiplier is
        // overwritten, not summed: it reports the latest call alone.
        hardeningRates(m, sigma, h);
        elastoplastic::axpy(q, dLambda, h);
        lastMultiplier = dLambda;
    }
    // The first tensor law hears of the volume change of each stage of the
    // step and may change the record it is given. The integration owns the
    // stress and the strains; what the law sets in the internal variables
    // becomes the step's values, and what it sets elsewhere (the void ratio,
    // psi) stays in the result. The crossing's change reaches both the state
    // the plastic step is evaluated at and the result.
    void volumeChange(elastoplastic::VolumeChange stage, const Tensor2& sigma, double dVolume, double dLambda) {
        EvolutionLaw_T* law = elt[0];
        if (!law) return;
        if (stage == elastoplastic::VolumeChange::Crossing) {
            law->updateForVolumeChange(&result, dVolume, dLambda);
            // ws must hold the crossing stress and the present q before the law sees it, since
            // readInternalValues then takes the law's version back into q.
            load(sigma);
            law->updateForVolumeChange(&ws, dVolume, dLambda);
            readInternalValues(ws);
            return;
        }
        // Stress and q go into the result first, so the law works on the state just reached. ws is
        // not told: it receives the changed q at the next load.
        result.setStress(stresstensor(sigma.v));
        writeInternalValues(result);
        law->updateForVolumeChange(&result, dVolume, dLambda);
        readInternalValues(result);
    }
    void writeInternalValues(EPState& s) const {
        // The loops follow the record's own counts, not the laws. The record may hold at most four
        // of each kind, since a fifth scalar would land in the slot of the first tensor variable.
        for (int i = 1; i <= s.getNScalarVar(); ++i) s.getScalarVar()[i - 1] = q[i - 1];
        for (int k = 0; k < s.getNTensorVar(); ++k) s.getTensorVar()[k] = stresstensor(&q.v[4 + 9 * k]);
    }
    void readInternalValues(EPState& s) {
        for (int i = 1; i <= s.getNScalarVar(); ++i) q[i - 1] = s.getScalarVar()[i - 1];
        for (int k = 0; k < s.getNTensorVar(); ++k) {
            const stresstensor t = s.getTensorVar()[k];
            for (int j = 0; j < 9; ++j) q[4 + 9 * k + j] = t.data()[j];
        }
    }
    void internalValues(Q& out) const { out = q; }
    void setInternalValues(const Q& in) { q = in; }
    void resetInternalToCommitted() { q = qC; }
};
}  // namespace

// ------------------------------------------------------------ construction
void Template3Dep::build(NDMaterial& elastic, YieldSurface* ys, PotentialSurface* ps, EPState* eps,
                         EvolutionLaw_S* const* s, EvolutionLaw_T* const* t) {
    // Missing parts are reported but do not stop construction; the strain, commit, revert and copy
    // calls test isComplete before they use the parts. The caller keeps its own objects.
    theElasticMat = elastic.getCopy();
    if (!theElasticMat) std::cerr << "Template3Dep:: Template3Dep failed to get copy of material\n";
    if (!ys || !ps || !eps) std::cerr << "Template3Dep:: Template3Dep failed to construct the template3Dep\n";
    YS = ys ? ys->newObj() : nullptr;
    PS = ps ? ps->newObj() : nullptr;
    EPS = eps ? eps->newObj() : nullptr;
    if (EPS) committedVolume = initialVolume = volumeOf(*EPS);
    for (int i = 0; i < kLaws; ++i) {
        ELS[i] = s && s[i] ? s[i]->newObj() : nullptr;
        ELT[i] = t && t[i] ? t[i]->newObj() : nullptr;
    }
}

Template3Dep::Template3Dep(int tag, NDMaterial& elastic, YieldSurface* ys, PotentialSurface* ps, EPState* eps)
    : Recorded(tag, classTag) {
    build(elastic, ys, ps, eps, nullptr, nullptr);
}

Template3Dep::Template3Dep(int tag, NDMaterial& elastic, YieldSurface* ys, PotentialSurface* ps, EPState* eps,
                           EvolutionLaw_S* s1, EvolutionLaw_T* t1)
    : Recorded(tag, classTag) {
    EvolutionLaw_S* s[kLaws] = {s1};
    EvolutionLaw_T* t[kLaws] = {t1};
    build(elastic, ys, ps, eps, s, t);
}

Template3Dep::Template3Dep(int tag, NDMaterial& elastic, YieldSurface* ys, PotentialSurface* ps, EPState* eps,
                           EvolutionLaw_S* s1, EvolutionLaw_S* s2, EvolutionLaw_S* s3, EvolutionLaw_S* s4,
                           EvolutionLaw_T* t1, EvolutionLaw_T* t2, EvolutionLaw_T* t3, EvolutionLaw_T* t4)
    : Recorded(tag, classTag) {
    EvolutionLaw_S* s[kLaws] = {s1, s2, s3, s4};
    EvolutionLaw_T* t[kLaws] = {t1, t2, t3, t4};
    build(elastic, ys, ps, eps, s, t);
    // Gives the record an elastic tangent before the first step. This needs a complete material,
    // because the stiffness comes from the elastic part at the record's elastic strain.
    if (isComplete()) EPS->setEep(ElasticStiffnessTensor());
}

Template3Dep::Template3Dep() : Recorded(0, classTag) {}

Template3Dep::~Template3Dep() {
    delete theElasticMat;
    delete YS;
    delete PS;
    delete EPS;
    for (int i = 0; i < kLaws; ++i) {
        delete ELS[i];
        delete ELT[i];
    }
}

NDMaterial* Template3Dep::getCopy() {
    if (!isComplete()) {
        std::cerr << "Template3Dep::getCopy - the material lacks its elastic material, a surface or its state\n";
        return nullptr;
    }
    // The constructor copies each part in turn, so both materials own separate parts. The copy
    // takes its initial void ratio and psi from the record as it stands now.
    return new Template3Dep(getTag(), *theElasticMat, YS, PS, EPS, ELS[0], ELS[1], ELS[2], ELS[3], ELT[0], ELT[1],
                            ELT[2], ELT[3]);
}

NDMaterial* Template3Dep::getCopy(const char* kind) {
    if (!kind || std::strcmp(kind, "Template3Dep") != 0) {
        std::cerr << "Template3Dep::getCopy failed to get model: " << (kind ? kind : "") << "\n";
        return nullptr;
    }
    Template3Dep* copy = static_cast<Template3Dep*>(getCopy());
    if (copy) {
        // Unlike plain getCopy, this one starts afresh: the void ratio and psi this material began
        // with go into both the record and the two volume members, since integrate resets the
        // record from committedVolume.
        copy->EPS->setInit();
        copy->EPS->sete(initialVolume.e);
        copy->EPS->setpsi(initialVolume.psi);
        copy->committedVolume = copy->initialVolume = initialVolume;
    }
    return copy;
}

// ------------------------------------------------------------ tensors
ZQtensor Template3Dep::ElasticStiffnessTensor() const { return stiffnessAt(EPS->getElasticStrain()); }

ZQtensor Template3Dep::stiffnessAt(const straintensor& elasticStrain) const {
    // Asking for a stiffness moves the elastic material's trial strain, although the method is
    // const. If that material refuses the strain, the answer is a zero tensor.
    if (theElasticMat->setTrialStrain(elasticStrain) < 0) {
        std::cerr << "Template3Dep::theElasticMat setTrialStrain failed in material with strain ";
        return ZQtensor(4, def_dim_4, 0.0);
    }
    return ZQtensor(theElasticMat->getTangentTensor().deep_copy());
}

int Template3Dep::setTrialStrain(const ZQtensor& strain) {
    if (!isComplete()) return setTrialStrainIncr(strain);
    // Measured from the committed strain, not the last trial, so iterations within a step do not
    // add up: with 0.010 committed, totals of 0.012 and then 0.013 give increments of 0.002 and
    // 0.003.
    return setTrialStrainIncr(ZQtensor(strain - EPS->getStrain_commit()));
}
int Template3Dep::setTrialStrain(const ZQtensor& strain, const ZQtensor&) { return setTrialStrain(strain); }
int Template3Dep::setTrialStrainIncr(const ZQtensor& increment, const ZQtensor&) {
    return setTrialStrainIncr(increment);
}

int Template3Dep::setTrialStrainIncr(const ZQtensor& increment) {
    if (!isComplete()) {
        std::cerr << "Template3Dep::setTrialStrainIncr - the material lacks its elastic material, a surface or its "
                     "state\n";
        return -1;
    }
    const int flag = EPS->getIntegratorFlag();
    if (flag != 0 && flag != 1) {
        std::cerr << "Template3Dep::setTrialStrainIncr, error when getting integrator flag from EPState! \n";
        return -1;
    }
    EPState result(*EPS);
    // Flag 0 selects method 1, forward Euler, and flag 1 method 2, backward Euler. The result is
    // stored even when the step fails; integrate then leaves it at the committed state, marked as
    // not converged.
    const int status = integrate(flag == 0 ? 1 : 2, straintensor(increment), result, committedVolume);
    setEPS(result);
    return status;
}

const ZQtensor& Template3Dep::getTangentTensor() {
    // This getter and the three below return a reference to a member that the next call of the
    // same getter overwrites; without a record they give zeros.
    theTangent = EPS ? EPS->getEep() : ZQtensor(4, def_dim_4, 0.0);
    return theTangent;
}

const stresstensor& Template3Dep::getStressTensor() {
    theStressTensor = EPS ? EPS->getStress().deep_copy() : stresstensor(0.0);
    return theStressTensor;
}

const straintensor& Template3Dep::getStrainTensor() {
    theStrain = EPS ? EPS->getStrain().deep_copy() : straintensor(0.0);
    return theStrain;
}

const straintensor& Template3Dep::getPlasticStrainTensor() {
    thePlasticStrain = EPS ? EPS->getPlasticStrain().deep_copy() : straintensor(0.0);
    return thePlasticStrain;
}

void Template3Dep::setEPS(const EPState& source) {
    // Assignment replaces the whole record, so the tag is saved around it.
    const int tag = EPS->getTag();
    *EPS = source;
    EPS->setTag(tag);
}

// ------------------------------------------------------------ integration
int Template3Dep::integrate(int method, const straintensor& increment, EPState& state, VolumeState start) {
    static const IntegrationSettings settings = [] {
        IntegrationSettings s;
        s.n_max_iterations = 30;
        s.f_relative_tol = 1e-9;
        s.stress_relative_tol = 1e-10;
        return s;
    }();
    elastoplastic::ReturnMappingPolicy policy;
    policy.crossingTolerance = 1e-9;
    policy.crossingMaxIterations = 30;
    policy.unconvergedCrossingAtStart = true;
    policy.explicitElasticThreshold = 0.0;
    policy.nonNegativeMultiplier = true;
    policy.backward.elasticThreshold = 1e-8;
    policy.symmetriseIterates = true;

    // Drops what an earlier trial left in the record. The start volume is an argument instead of
    // being read from committedVolume because subIncrements begins each part at the volume the
    // part before it reached.
    state.revertToLastCommit();
    state.sete(start.e);
    state.setpsi(start.psi);
    const Tensor2 d = legacy::toTensor2(increment);
    const Tensor2 strainC = legacy::toTensor2(state.getStrain_commit());
    // The committed plastic strain is derived: a total of 0.010 with an elastic part of 0.004
    // gives 0.006.
    const Tensor2 plasticC = strainC - legacy::toTensor2(state.getElasticStrain_commit());
    const Tensor2 sigmaC = legacy::toTensor2(state.getStress_commit());
    const Tensor4 E = toTensor4(stiffnessAt(state.getElasticStrain_commit()));

    EPState work(state);
    // A step that fails leaves nothing of what the first tensor law changed.
    const std::optional<EPState> entry = ELT[0] ? std::optional<EPState>(state) : std::nullopt;
    // The initialisers follow the declaration order of ComponentModel. q starts at zero and only
    // qC is filled here, from the committed fields.
    ComponentModel model{*YS, *PS, ELS, ELT, work, state, E, {}, {}, 0.0};
    for (int i = 0; i < state.getNScalarVar(); ++i) model.qC[i] = state.getScalarVar_commit()[i];
    for (int k = 0; k < state.getNTensorVar(); ++k) {
        const stresstensor t = state.getTensorVar_commit()[k];
        for (int j = 0; j < 9; ++j) model.qC[4 + 9 * k + j] = t.data()[j];
    }
    elastoplastic::IntegrationReport report;
    elastoplastic::ReturnMapping engine(model, settings, policy, report);
    elastoplastic::TrialPoint out;
    if (engine.integrate(method, d, sigmaC, plasticC, out) != 0) {
        std::cerr << "Template3Dep::setTrialStrainIncr - the strain increment cannot be integrated" << std::endl;
        // entry dates from after the revert, so restoring it gives the committed state. Without a
        // first tensor law nothing has written to state since then.
        if (entry) state = *entry;
        state.setConverged(false);
        return -1;
    }
    const Tensor2 dPlastic = out.plasticStrain - plasticC;
    state.setStress(stresstensor(out.stress.v));
    state.setStrain(straintensor((strainC + d).v));
    state.setPlasticStrain(straintensor(out.plasticStrain.v));
    // Elastic strain is what remains of the total, so the two parts add up to it. These are trial
    // fields; commitState makes them permanent.
    state.setElasticStrain(straintensor((strainC + d - out.plasticStrain).v));
    state.setdPlasticStrain(straintensor(dPlastic.v));
    state.setdElasticStrain(straintensor((d - dPlastic).v));
    state.setEep(ZQtensor(4, def_dim_4, &out.tangent(0, 0)));
    model.writeInternalValues(state);
    state.PlasticMultiplier = model.lastMultiplier;
    state.setConverged(true);
    return 0;
}

EPState Template3Dep::ForwardEulerEPState(const straintensor& increment) {
    EPState result(*EPS);
    // The status is dropped: a caller learns of a failed step from the record's converged flag.
    // EPS itself is not changed.
    integrate(1, increment, result, committedVolume);
    return result;
}

EPState Template3Dep::BackwardEulerEPState(const straintensor& increment) {
    EPState result(*EPS);
    integrate(2, increment, result, committedVolume);
    return result;
}

EPState Template3Dep::subIncrements(int method, const straintensor& increment, int N) {
    EPState result(*EPS);
    if (N <= 0) return result;
    // Each of the N parts gets the same share, 0.008 over N = 4 being 0.002 each, and takes its
    // own stiffness, as integrate evaluates that at the part's starting elastic strain.
    const straintensor part(ZQtensor(increment * (1.0 / N)));
    EPState work(*EPS);
    VolumeState at = committedVolume;
    for (int k = 0; k < N; ++k) {
        if (integrate(method, part, work, at) != 0) {
            std::cerr << "Template3Dep::BESubIncrementation  failed to converge at " << k << "th(of " << N
                      << "step sub-" << (method == 1 ? "ForwardEuler" : "BackwardEuler") << " Algor.\n";
            // result is still the untouched copy of EPS, so the parts that did succeed are
            // discarded.
            result.setConverged(false);
            return result;
        }
        // The next part starts from this one's end.
        if (k + 1 < N) work.commitState();
        // integrate reverts the record and then sets void ratio and psi from `at`, so they are
        // carried over here. The last part stays uncommitted.
        at = volumeOf(work);
    }
    // The end state as trial fields over the record's own committed ones.
    result.setStress(work.getStress());
    result.setStrain(work.getStrain());
    result.setElasticStrain(work.getElasticStrain());
    result.setPlasticStrain(work.getPlasticStrain());
    // Measured from the committed strains of EPS, because the increments in work cover its last
    // part alone.
    result.setdPlasticStrain(ZQtensor(work.getPlasticStrain() - (EPS->getStrain_commit() -
                                                                 EPS->getElasticStrain_commit())));
    result.setdElasticStrain(ZQtensor(work.getElasticStrain() - EPS->getElasticStrain_commit()));
    result.setEep(work.getEep());
    result.setScalarVar(work.getScalarVar());
    result.setTensorVar(work.getTensorVar());
    // What the first tensor law made of the volume changes.
    result.sete(work.gete());
    result.setpsi(work.getpsi());
    result.PlasticMultiplier = work.PlasticMultiplier;
    result.setConverged(true);
    return result;
}

EPState Template3Dep::FESubIncrementation(const straintensor& increment, int N) {
    return subIncrements(1, increment, N);
}

EPState Template3Dep::BESubIncrementation(const straintensor& increment, int N) {
    return subIncrements(2, increment, N);
}

EPState Template3Dep::SemiBackwardEulerEPState(const straintensor& increment) {
    EPState result(*EPS);
    result.revertToLastCommit();
    const Tensor4 E = toTensor4(stiffnessAt(result.getElasticStrain_commit()));
    // Elastic predictor from the committed stress. Unless it lies inside the yield surface, a
    // single correction follows, with the gradients, flow direction and hardening rates all taken
    // at the predictor.
    const Tensor2 predictor = legacy::toTensor2(result.getStress()) + E * legacy::toTensor2(increment);
    result.setStress(stresstensor(predictor.v));
    const double f = YS->yieldValue(&result);
    if (f < 0.0) return result;
    const Tensor2 n = legacy::toTensor2(YS->dYieldDStress(&result));
    const Tensor2 m = legacy::toTensor2(PS->dPotentialDStress(&result));
    double H = 0.0;
    double hs[kLaws] = {};
    stresstensor ht[kLaws];
    for (int i = 0; i < kLaws; ++i)
        if (ELS[i]) {
            hs[i] = ELS[i]->h_s(&result, PS);
            H += hs[i] * YS->dYieldDScalarVar(i + 1, &result);
        }
    for (int i = 0; i < kLaws; ++i)
        if (ELT[i]) {
            ht[i] = ELT[i]->hardeningTensor(&result, PS);
            H += elastoplastic::dot(legacy::toTensor2(YS->dYieldDTensorVar(i + 1, &result)), legacy::toTensor2(ht[i]));
        }
    // Solves the linearised condition f - dLambda (n:E:m) + dLambda H = 0. With f = 10, n:E:m =
    // 190 and H = -10 this is 10 / 200 = 0.05.
    const double dLambda = f / (elastoplastic::dot(n, E * m) - H);
    // A zero denominator gives an infinity, or NaN when f is zero too. The record then holds the
    // uncorrected predictor stress.
    if (!std::isfinite(dLambda)) {
        std::cerr << "Template3Dep::SemiBackwardEulerEPState - the plastic denominator vanishes" << std::endl;
        result.setConverged(false);
        return result;
    }
    result.setStress(stresstensor((predictor - dLambda * (E * m)).v));
    for (int i = 0; i < result.getNScalarVar(); ++i) result.getScalarVar()[i] += dLambda * hs[i];
    for (int i = 0; i < result.getNTensorVar(); ++i)
        if (ELT[i]) result.getTensorVar()[i] = stresstensor(ZQtensor(result.getTensorVar()[i] + ht[i] * dLambda));
    return result;
}

// ------------------------------------------------------------ lifecycle
int Template3Dep::commitState() {
    if (!isComplete()) return -1;
    theElasticMat->commitState();
    // Saved here so that revertToLastCommit and the next integrate can restore the void ratio and
    // psi.
    committedVolume = volumeOf(*EPS);
    return EPS->commitState();
}

int Template3Dep::revertToLastCommit() {
    if (!isComplete()) return -1;
    theElasticMat->revertToLastCommit();
    EPS->sete(committedVolume.e);
    EPS->setpsi(committedVolume.psi);
    return EPS->revertToLastCommit();
}

int Template3Dep::revertToStart() {
    if (!isComplete()) return -1;
    theElasticMat->revertToStart();
    // Without this the next integrate would set the record back to the last committed volume.
    committedVolume = initialVolume;
    EPS->sete(initialVolume.e);
    EPS->setpsi(initialVolume.psi);
    return EPS->revertToStart();
}

int Template3Dep::getObjectSize() {
    int size = 48 + (EPS ? EPS->getObjectSize() : 0) + (theElasticMat ? theElasticMat->getObjectSize() : 0);
    for (int i = 0; i < kLaws; ++i) size += (ELS[i] ? 1 : 0) + (ELT[i] ? 1 : 0);
    return size;
}

void Template3Dep::Print(std::ostream& s, int flag) {
    s << "Template3Dep " << getTag() << (isComplete() ? "" : " (incomplete)") << "\n";
    if (EPS) EPS->Print(s, flag);
}

// ------------------------------------------------------------ restart
// An ID of the tag and the class tags of the parts (0 for a part the
// material lacks), the state's record, each law's record, the elastic
// material's record. The parts are made anew from the record's class tags
// (the broker gives none of the surfaces and laws, which a reader then
// lacks) and taken with the state once the whole record is read, so a record
// refused or cut short changes nothing.
void Template3Dep::record(RecordIO& r) {
    const bool out = r.sending();
    // Slot 0 is the tag, 1 and 2 the surfaces, 3 to 6 the scalar laws, 7 to 10 the tensor laws and
    // 11 the elastic material. When receiving, the same array takes the values of the record.
    int tags[12] = {getTag(), YS ? YS->getClassTag() : 0, PS ? PS->getClassTag() : 0};
    for (int i = 0; i < kLaws; ++i) {
        tags[3 + i] = ELS[i] ? ELS[i]->getClassTag() : 0;
        tags[7 + i] = ELT[i] ? ELT[i]->getClassTag() : 0;
    }
    tags[11] = theElasticMat ? theElasticMat->getClassTag() : 0;
    r.failingWith(out ? "Template3Dep::sendSelf -- failed to send ID\n"
                      : "Template3Dep::receiveSelf -- failed to recv ID\n")
        .ints(tags);
    std::unique_ptr<YieldSurface> ys;
    std::unique_ptr<PotentialSurface> ps;
    std::unique_ptr<EvolutionLaw_S> scalarLaws[kLaws];
    std::unique_ptr<EvolutionLaw_T> tensorLaws[kLaws];
    std::unique_ptr<EPState> state;
    std::unique_ptr<NDMaterial> elastic;
    // If the ID could not be read, tags may still describe this material, so no parts are made
    // from it.
    if (!out && r.ok()) {
        r.makePart(ys, tags[1], [](FEM_ObjectBroker& b, int t) { return b.getYieldSurfacePtr(t); }, nullptr);
        r.makePart(ps, tags[2], [](FEM_ObjectBroker& b, int t) { return b.getPotentialSurfacePtr(t); }, nullptr);
        for (int i = 0; i < kLaws; ++i) {
            // Zero means the sender had no such law, which is no error; the surfaces and the
            // elastic material are asked for in any case.
            if (tags[3 + i] != 0)
                r.makePart(
                    scalarLaws[i], tags[3 + i], [](FEM_ObjectBroker& b, int t) { return b.getEL_S(t); }, nullptr);
            if (tags[7 + i] != 0)
                r.makePart(
                    tensorLaws[i], tags[7 + i], [](FEM_ObjectBroker& b, int t) { return b.getEL_T(t); }, nullptr);
        }
        state = std::make_unique<EPState>();
        r.makePart(elastic, tags[11], [](FEM_ObjectBroker& b, int t) { return b.getNewNDMaterial(t); }, nullptr);
    }
    // A part's own record; an absent one fails the record with the same text.
    auto partRecord = [&r](MovableObject* part, const std::string& text) {
        if (part == nullptr)
            r.refuse(text.c_str());
        else
            r.failingWith(text).object(*part);
    };
    // Both directions run the same calls in the same order: state, scalar laws, tensor laws,
    // elastic material.
    partRecord(out ? EPS : state.get(), out ? "Template3Dep::sendSelf -- EPS failed to send self\n"
                                            : "Template3Dep::receiveSelf -- EPS failed to recv self\n");
    const std::string lawFailed =
        out ? "Template3Dep::sendSelf -- failed to send EL" : "Template3Dep::receiveSelf -- failed to recv EL";
    for (int i = 0; i < kLaws; ++i)
        if (EvolutionLaw_S* law = out ? ELS[i] : scalarLaws[i].get())
            partRecord(law, lawFailed + "S" + std::to_string(i + 1) + "\n");
    for (int i = 0; i < kLaws; ++i)
        if (EvolutionLaw_T* law = out ? ELT[i] : tensorLaws[i].get())
            partRecord(law, lawFailed + "T" + std::to_string(i + 1) + "\n");
    partRecord(out ? theElasticMat : elastic.get(), out ? "Template3Dep::sendSelf -- failed to send the Elastic part\n"
                                                        : "Template3Dep::receiveSelf -- failed to recv the Elastic part\n");
    // Up to here the new parts sit in local owners, which free them on return. Past this line the
    // old parts are deleted and replaced; the state and the elastic material are not null, as
    // partRecord has refused a missing one.
    if (out || !r.ok()) return;
    setTag(tags[0]);
    delete YS;
    YS = ys.release();
    delete PS;
    PS = ps.release();
    for (int i = 0; i < kLaws; ++i) {
        delete ELS[i];
        ELS[i] = scalarLaws[i].release();
        delete ELT[i];
        ELT[i] = tensorLaws[i].release();
    }
    delete EPS;
    EPS = state.release();
    // The received void ratio and psi also become the initial ones, so a later revertToStart
    // returns to them and not to the sender's start.
    committedVolume = initialVolume = volumeOf(*EPS);
    delete theElasticMat;
    theElasticMat = elastic.release();
}
