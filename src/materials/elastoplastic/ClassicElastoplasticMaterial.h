#ifndef VESK_MATERIALS_ELASTOPLASTIC_CLASSICELASTOPLASTICMATERIAL_H
#define VESK_MATERIALS_ELASTOPLASTIC_CLASSICELASTOPLASTICMATERIAL_H

// The small-strain elastoplastic material assembled at compile time from
// four components:
//   EL   elasticity:     operator()(sigma, vars, Tensor4& E)
//   YF   yield function: operator()(sigma, vars) -> f (positive outside),
//                        df_dsigma_ij(sigma, vars, Tensor2&),
//                        df_dq(sigma, vars, Vec<Vars::size>&) (the entries of
//                        the variables it reads, in the holder's order)
//   PF   plastic flow:   operator()(sigma, vars, Tensor2& m),
//                        dm_dsigma(sigma, vars, Tensor4&),
//                        dm_dq(sigma, vars, Mat<9, Vars::size>&)
//   Vars MaterialInternalVariables<...> holding the evolving variables by value
// plus the model class (Derived), which passes its components, declares its
// class tag (static const int classTag, defined by its registration row) and
// may give its own ReturnMappingPolicy (a static integrationPolicy()) and
// hardening-modulus answers.
//
// Each object owns its whole state: trial and committed stress, strain and
// plastic strain, the internal variables, the energy increments of its last
// commit, and its tangent, which it holds in common with the other copies of
// its material while it is the elastic tangent they share (KeptTangent). A strain increment is integrated from the
// committed state by the engine of ReturnMapping.h with the method its
// integration settings name; a failed integration returns -1 and leaves the
// trial state at the committed state. Stress is positive in tension; a
// material built with an initial pressure p0 starts at the stress -p0 times
// the identity.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <type_traits>

#include "domain/RecordIO.h"
#include "materials/elastoplastic/ComponentRecord.h"
#include "materials/elastoplastic/EvolvingVariable.h"
#include "materials/elastoplastic/ExplicitStepNotes.h"
#include "materials/elastoplastic/ReturnMapping.h"
#include "materials/elastoplastic/StartOutsideSurface.h"
#include "materials/nd/IntegrationPlace.h"
#include "materials/nd/KeptPointStates.h"
#include "materials/nd/MaterialStatementTypes.h"
#include "materials/nd/NDMaterialLT.h"

namespace elastoplastic {

// An elasticity whose stiffness depends on the stress gives
// D = d(E(sigma):m)/dsigma at fixed m.
template <class EL, class Vars>
concept StressDependentElasticity = requires(const EL& el, const Tensor2& t, const Vars& vars, Tensor4& D) {
    el.stiffnessDerivative(t, vars, t, D);
};

// An elasticity that integrates its own stress over a strain increment
// (exactly, where its stiffness follows the stress) gives the stress after
// the increment and the stress's derivative by the increment.
template <class EL, class Vars>
concept IntegratedElasticity = requires(const EL& el, const Tensor2& t, const Vars& vars, Tensor2& s, Tensor4& D) {
    el.integrate(t, t, vars, s, D);
};

// An elasticity that has no stiffness at some stresses says where.
template <class EL>
concept ElasticityWithDomain = requires(const EL& el, const Tensor2& t, std::ostream* why) {
    { el.admissible(t, why) } -> std::convertible_to<bool>;
};

// A component with a restart record of its own (the elasticity and the
// variables always have one; a flow with constants has one too).
template <class C>
concept HasRecord = requires(C& c, int tag, Channel& channel, FEM_ObjectBroker& broker) {
    c.sendSelf(tag, channel);
    c.receiveSelf(tag, channel, broker);
};

}  // namespace elastoplastic

class LinearIsotropic3D_EL;
class LinearHardeningTensor_EV;
class LinearHardeningScalar_EV;
template <class AlphaEV, class KEV>
class VonMises_YF;
template <class AlphaEV, class KEV>
class VonMises_PF;

namespace elastoplastic {

// Von Mises with linear kinematic and isotropic hardening on constant
// isotropic elasticity: the backward Euler return is radial, and its
// consistent tangent has a closed form.
template <class EL, class YF, class PF, class Vars>
concept RadialReturnModel =
    std::is_same_v<EL, LinearIsotropic3D_EL> &&
    std::is_same_v<YF, VonMises_YF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>> &&
    std::is_same_v<PF, VonMises_PF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>> &&
    std::is_same_v<Vars, MaterialInternalVariables<LinearHardeningTensor_EV, LinearHardeningScalar_EV>>;

// The engine's view of a component-assembled material.
template <class EL, class YF, class PF, class Vars>
struct ComponentModel {
    const EL& el;
    const YF& yf;
    const PF& pf;
    Vars& vars;

    static constexpr int NQ = Vars::size;
    static constexpr bool implicitCapable = Vars::implicitCapable();
    static constexpr bool stiffnessOfStepStart = [] {
        if constexpr (requires { EL::stiffnessOfStepStart; })
            return EL::stiffnessOfStepStart;
        else
            return false;
    }();

    void elasticStiffness(const Tensor2& sigma, Tensor4& E) const { el(sigma, vars, E); }
    void elasticIncrement(const Tensor2& sigma, const Tensor2& depsilon, Tensor2& out, Tensor4& D) const
        requires IntegratedElasticity<EL, Vars>
    {
        el.integrate(sigma, depsilon, vars, out, D);
    }
    bool admissible(const Tensor2& sigma, std::ostream* why) const
        requires ElasticityWithDomain<EL>
    {
        return el.admissible(sigma, why);
    }
    void elasticStiffnessDerivative(const Tensor2& sigma, const Tensor2& m, Tensor4& D) const
        requires StressDependentElasticity<EL, Vars>
    {
        el.stiffnessDerivative(sigma, vars, m, D);
    }
    double yieldValue(const Tensor2& sigma) const { return yf(sigma, vars); }
    bool apex(Tensor2& sigma) const
        requires requires(const YF& f, const Vars& v, Tensor2& t) { f.apex(v, t); }
    {
        return yf.apex(vars, sigma);
    }
    bool roundedVertex(Tensor2& sigma) const
        requires requires(const YF& f, const Vars& v, Tensor2& t) { f.roundedVertex(v, t); }
    {
        return yf.roundedVertex(vars, sigma);
    }
    void yieldGradient(const Tensor2& sigma, Tensor2& n, Vec<NQ>& nq) const {
        yf.df_dsigma_ij(sigma, vars, n);
        nq = Vec<NQ>{};
        yf.df_dq(sigma, vars, nq);
    }
    void flowDirection(const Tensor2& sigma, Tensor2& m) const { pf(sigma, vars, m); }
    void flowDerivatives(const Tensor2& sigma, Tensor4& dm_dsigma, Mat<9, NQ>& dm_dq) const {
        pf.dm_dsigma(sigma, vars, dm_dsigma);
        pf.dm_dq(sigma, vars, dm_dq);
    }
    void hardeningRates(const Tensor2& m, const Tensor2& sigma, Vec<NQ>& h) const { vars.rates(m, sigma, h); }
    void hardeningJacobian(const Tensor2& m, const Tensor4& dm_dsigma, const Mat<9, NQ>& dm_dq, const Tensor2& sigma,
                           Mat<NQ, 9>& dh_dsigma, Mat<NQ, NQ>& dh_dq) const {
        vars.rateJacobian(m, dm_dsigma, dm_dq, sigma, dh_dsigma, dh_dq);
    }
    void evolve(double dLambda, const Tensor2& depsilon, const Tensor2& m, const Tensor2& sigma) {
        vars.evolve(dLambda, depsilon, m, sigma);
    }
    void symmetrise(Vec<NQ>& q) const { Vars::symmetrise(q); }
    void internalValues(Vec<NQ>& q) const { vars.pack(q); }
    void setInternalValues(const Vec<NQ>& q) { vars.unpack(q); }
    void resetInternalToCommitted() { vars.resetToCommitted(); }
    void followStrain(const Tensor2& depsilon)
        requires(Vars::followsStrain())
    {
        vars.followStrain(depsilon);
    }
    // The consistent tangent of a converged radial return with the multiplier
    // dLambda, at the stress sigma and the variables it ended with:
    //   T = E - 2G (1 - theta) P - 2G thetaBar n (x) n,
    // n the unit relative deviator, P the symmetric deviatoric projector,
    // 1 - theta = 2G dLambda / |xi_trial|, |xi_trial| = |xi| + (2G + H_alpha)
    // dLambda, thetaBar = 1 / (1 + (H_alpha + 2/3 H_k) / 2G) - (1 - theta).
    // The same tangent as the general engine's, without its Jacobian to
    // factorise. False where the relative deviator is zero. Each entry is
    // formed as its mirror is (n_i n_j first, then times b), so that T keeps
    // the major symmetry of E to the last bit: the brick then forms the upper
    // triangle of its stiffness and mirrors it, the system's assembly adds
    // the first half alone, and a point keeps the tangent in 21 values.
    bool radialReturnTangent(const Tensor4& E, const Tensor2& sigma, double dLambda, Tensor4& T) const
        requires RadialReturnModel<EL, YF, PF, Vars>
    {
        const Tensor2 xi = dev(sigma) - current<LinearHardeningTensor_EV>(vars);
        const double R = norm(xi);
        if (!(R > 0.0)) return false;
        const Tensor2 n = (1.0 / R) * xi;
        Vec<NQ> h, nq;
        vars.rates(n, sigma, h);
        yf.df_dq(sigma, vars, nq);
        const double hardening = -dot(nq, h);  // H_alpha + 2/3 H_k
        constexpr int oa = Vars::template offset<LinearHardeningTensor_EV>();
        double Halpha = 0.0;
        for (int i = 0; i < 9; ++i) Halpha += h[oa + i] * n[i];
        const double twoG = 2.0 * E(1, 1);
        const double a = twoG * dLambda / (R + (twoG + Halpha) * dLambda);
        const double b = 1.0 / (1.0 + hardening / twoG) - a;
        T = E;
        for (int i = 0; i < 9; ++i)
            for (int j = 0; j < 9; ++j) {
                // (i, j) = (3p + q, 3r + s): P = (d_pr d_qs + d_ps d_qr) / 2 - d_pq d_rs / 3.
                const int p = i / 3, q = i % 3, r = j / 3, t = j % 3;
                const double P = 0.5 * ((p == r && q == t ? 1.0 : 0.0) + (p == t && q == r ? 1.0 : 0.0)) -
                                 (p == q && r == t ? 1.0 / 3.0 : 0.0);
                T(i, j) -= twoG * (a * P + b * (n[i] * n[j]));
            }
        return true;
    }
};

}  // namespace elastoplastic

namespace elastoplastic {

// The tangent of a material point. Gauss points made from one material
// mostly hold the same tensor, the elastic tangent of their elasticity:
// copies hold that one in common, and a point keeps a tensor of its own
// only while its tangent differs from it in any bit (a plastic step, a
// stiffness that follows the stress). The first tensor set becomes the
// common one. get() gives the values last set, bit for bit.
class KeptTangent {
public:
    KeptTangent() = default;
    KeptTangent(const KeptTangent& other)
        : common(other.common),
          own(other.useOwn ? std::make_unique<DTensor4>(*other.own) : nullptr),
          useOwn(other.useOwn) {}
    KeptTangent& operator=(const KeptTangent& other) {
        if (this != &other) {
            common = other.common;
            if (other.useOwn) {
                if (own)
                    *own = *other.own;
                else
                    own = std::make_unique<DTensor4>(*other.own);
            }
            useOwn = other.useOwn;
        }
        return *this;
    }
    KeptTangent(KeptTangent&&) noexcept = default;
    KeptTangent& operator=(KeptTangent&&) noexcept = default;
    ~KeptTangent() = default;

    void set(const Tensor4& T) {
        if (!common) {
            auto first = std::make_shared<DTensor4>(3, 3, 3, 3, 0.0);
            store(T, *first);
            common = std::move(first);
            useOwn = false;
            return;
        }
        if (std::memcmp(common->data(), T.a, sizeof T.a) == 0) {
            useOwn = false;
            return;
        }
        // Made once, at the point's first tangent of its own, and kept.
        if (!own) own = std::make_unique<DTensor4>(3, 3, 3, 3, 0.0);
        store(T, *own);
        useOwn = true;
    }
    const DTensor4& get() const { return useOwn ? *own : *common; }
    // Whether the values last set are a tensor of the point's own.
    bool ownInUse() const { return useOwn; }
    // The common tensor from now on, as when it was set last.
    void useCommon() { useOwn = false; }
    // A tensor of the point's own, as when it was set last with values that
    // differ from the common one, from its values kept in the form of flags
    // (KeptStateLaw).
    void setOwnKept(const double* kept, std::uint8_t flags) {
        if (!own) own = std::make_unique<DTensor4>(3, 3, 3, 3, 0.0);
        KeptStateLaw::unpackTangent(kept, flags, own->data());
        useOwn = true;
    }
    // Holds the values other holds (its common tensor, or its own tensor,
    // copied into this one's own, made at its first need and kept).
    void takeFrom(const KeptTangent& other) {
        if (common != other.common) common = other.common;
        if (other.useOwn) {
            if (!own) own = std::make_unique<DTensor4>(3, 3, 3, 3, 0.0);
            std::memcpy(own->data(), other.own->data(), 81 * sizeof(double));
        }
        useOwn = other.useOwn;
    }
    // Holds other's common tensor instead of its own when the two are equal
    // (a copy built anew from the constants of the material it copies).
    void shareWith(const KeptTangent& other) {
        if (common && other.common && common != other.common &&
            std::memcmp(common->data(), other.common->data(), 81 * sizeof(double)) == 0)
            common = other.common;
    }

private:
    std::shared_ptr<const DTensor4> common;
    std::unique_ptr<DTensor4> own;
    bool useOwn = false;
};

// The state a material starts from: its committed stress (the initial
// pressure of its statement, or a stress imposed on it) and the committed
// values of its internal variables, with no strain and no plastic strain.
// The copies of a material hold it in common: a start made with the values
// of the last one made on the thread (the copies a material is built anew
// into, the points of a record read) is that one.
template <class Vars>
struct StartState {
    Tensor2 stress;
    typename Vars::Q q;
};

template <class Vars>
std::shared_ptr<const StartState<Vars>> sharedStart(const Tensor2& stress, const typename Vars::Q& q) {
    thread_local std::weak_ptr<const StartState<Vars>> last;
    if (std::shared_ptr<const StartState<Vars>> kept = last.lock();
        kept && std::memcmp(kept->stress.v, stress.v, sizeof stress.v) == 0 &&
        std::memcmp(kept->q.v, q.v, sizeof q.v) == 0)
        return kept;
    auto made = std::make_shared<const StartState<Vars>>(StartState<Vars>{stress, q});
    last = made;
    return made;
}

}  // namespace elastoplastic

template <class EL, class YF, class PF, class Vars, class Derived>
class ClassicElastoplasticMaterial : public Recorded<Derived, NDMaterialLT>, public KeptStateLaw {
    using RecordedBase = Recorded<Derived, NDMaterialLT>;

public:
    using RecordedBase::getTag;
    using RecordedBase::integrationSettings;
    using Tensor2 = elastoplastic::Tensor2;
    using Tensor4 = elastoplastic::Tensor4;

    ClassicElastoplasticMaterial(int tag, double rho, double p0, const YF& yf, const EL& et, const PF& pf,
                                 const Vars& vars,
                                 const IntegrationSettings& settings = IntegrationSettings::processDefault())
        : RecordedBase(tag, Derived::classTag, settings), rho(rho), yf(yf), et(et), pf(pf), vars(vars) {
        for (int d : {0, 4, 8}) CommitStress[d] = -p0;
        elastoplastic::store(CommitStress, TrialStress);
        setElasticTangent(CommitStress);
        committedTangent.takeFrom(tangent);
        keepStart(CommitStress);
    }

    // Copies share only the elastic tangent they have in common, which no
    // call writes (a copy whose tangent changes takes one of its own).
    bool runsConcurrently() const override { return true; }

    // The policy of the template family; a model class may hide it with its own.
    static const elastoplastic::ReturnMappingPolicy& integrationPolicy() {
        static const elastoplastic::ReturnMappingPolicy policy{};
        return policy;
    }
    unsigned integrationMethods() const override { return Derived::integrationPolicy().methods; }
    const char* integrationMethodsReason() const override { return Derived::integrationPolicy().notOfferedReason; }

    // ------------------------------------------------------------ strain in
    int setTrialStrain(const DTensor2& strain) override {
        DTensor2 increment(3, 3, 0.0);
        for (int i = 0; i < 9; ++i) increment.data()[i] = strain.data()[i] - CommitStrain[i];
        return setTrialStrainIncr(increment);
    }

    int setTrialStrainIncr(const DTensor2& strainIncrement) override {
        const elastoplastic::ReturnMappingPolicy& policy = Derived::integrationPolicy();
        const Tensor2 d = elastoplastic::toTensor2(strainIncrement);
        if (elastoplastic::maxAbs(d) < policy.zeroIncrement) {
            // No strain since the last commit: the trial state is the committed state.
            revertTrialState();
            elastoplastic::store(CommitStrain + d, TrialStrain);
            return 0;
        }
        const IntegrationSettings& s = integrationSettings();
        if (const std::string refusal = this->integrationRefusal(); !refusal.empty()) {
            std::cerr << materialStatementTypeOf(this->getTag(), this->getClassTag()) << " material "
                      << this->getTag() << ": " << refusal << std::endl;
            return -1;
        }
        elastoplastic::ComponentModel<EL, YF, PF, Vars> model{et, yf, pf, vars};
        elastoplastic::ReturnMapping engine(model, s, policy, report);
        // The engine's report names no material and no place: in a run, one
        // line names both with the engine's cause; a material-point test
        // that takes the cause tells it in its own line.
        const bool inElement = IntegrationPlace::current().element >= 0;
        MaterialPointCause* test = inElement ? nullptr : MaterialPointCause::open();
        std::ostringstream* cause = inElement || test != nullptr ? &causeStream() : nullptr;
        if (cause != nullptr) engine.sayTo(*cause, true);
        elastoplastic::TrialPoint out;
        int integrated = engine.integrate(s.method, d, CommitStress, CommitPlastic_Strain, out);
        // A surface softened through zero returns stresses of no meaning: the
        // step is not taken, and its words are the cause.
        if (integrated == 0)
            if (const std::string lost = vars.strengthLost(); !lost.empty()) {
                if (cause != nullptr) *cause << lost << "\n";
                integrated = -1;
            }
        if (integrated != 0) {
            revertTrialState();
            setElasticTangent(CommitStress);
            if (cause != nullptr) {
                const std::string type = materialStatementTypeOf(this->getTag(), this->getClassTag());
                const std::string why = causeClause(cause->str(), type);
                if (test != nullptr)
                    test->cause = why;
                else
                    std::cerr << type << " material " << this->getTag() << ": " << (why.empty() ? "" : why + "; ")
                              << "the strain increment is not integrated" << integrationPlaceText() << "."
                              << std::endl;
            }
            return -1;
        }
        elastoplastic::store(CommitStrain + d, TrialStrain);
        elastoplastic::store(out.stress, TrialStress);
        elastoplastic::store(out.plasticStrain, TrialPlastic_Strain);
        tangent.set(out.tangent);
        if (report.explicitError > explicit_step_notes::explicitErrorLimit && !explicit_step_notes::warned(this->getTag()))
            explicit_step_notes::warnExplicitError(this->getTag(),
                                                   materialStatementTypeOf(this->getTag(), this->getClassTag()).c_str(),
                                                   s.method, report.explicitError);
        return 0;
    }

    // ------------------------------------------------------------ results
    const DTensor2& getStressTensor() const override { return TrialStress; }
    const DTensor2& getStrainTensor() const override { return TrialStrain; }
    const DTensor2& getPlasticStrainTensor() const override { return TrialPlastic_Strain; }
    const DTensor4& getTangentTensor() const override { return tangent.get(); }
    // The elastic stiffness at the committed stress: at the start of a run
    // the tangent itself, and after a yielded point's record is read (which
    // brings back its yielded tangent) the stiffness that run began with.
    void initialTangentTensor(DTensor4& out) const override {
        Tensor4 E;
        et(CommitStress, vars, E);
        elastoplastic::store(E, out);
    }
    double getEnergyDensity_SE_Incr() const override { return strain_energy_density_incr; }
    double getEnergyDensity_PF_Incr() const override { return plastic_free_energy_density_incr; }
    double getEnergyDensity_PD_Incr() const override { return plastic_dissipation_density_incr; }
    double getRho() const override { return rho; }

    // The plastic free energy stored over the step being committed (trial
    // against committed state): what the variables store. A model family may
    // hide it with its own split.
    double plasticFreeEnergyIncrement() const { return vars.freeEnergyIncrement(); }

    // Hardening moduli, for the restart record; 0 unless the model answers.
    virtual double getLinearH_k() const { return 0.0; }
    virtual double getLinearH_alpha() const { return 0.0; }
    virtual double getAF_ha() const { return 0.0; }

    int internalVariableCount() const override { return Vars::count; }
    InternalVariableView internalVariable(int index) const override { return vars.view(index); }
    const Vars& internalVariables() const { return vars; }
    const Tensor2& committedStress() const { return CommitStress; }
    const Tensor2& committedStrain() const { return CommitStrain; }
    const Tensor2& committedPlasticStrain() const { return CommitPlastic_Strain; }
    const elastoplastic::IntegrationReport& lastIntegration() const { return report; }
    // The yield function at a stress with the trial internal variables.
    double yieldValue(const Tensor2& sigma) const { return yf(sigma, vars); }
    // The engine's view of the components and the trial internal variables
    // (which it may change), for checks of the model's derivatives.
    elastoplastic::ComponentModel<EL, YF, PF, Vars> components() { return {et, yf, pf, vars}; }

    // ------------------------------------------------------------ life cycle
    int commitState() override {
        const EnergyIncrements e = static_cast<const Derived&>(*this).energyOfStep();
        strain_energy_density_incr = e.strainEnergy;
        plastic_free_energy_density_incr = e.plasticFreeEnergy;
        plastic_dissipation_density_incr = e.plasticDissipation;
        CommitStress = elastoplastic::toTensor2(TrialStress);
        CommitStrain = elastoplastic::toTensor2(TrialStrain);
        CommitPlastic_Strain = elastoplastic::toTensor2(TrialPlastic_Strain);
        vars.commit();
        committedTangent.takeFrom(tangent);
        return 0;
    }
    // The trial state and the tangent of the last commit: a step that failed
    // leaves no tangent of its trial behind (for the next step, nor in a
    // restart record written after the failure).
    int revertToLastCommit() override {
        revertTrialState();
        tangent.takeFrom(committedTangent);
        return 0;
    }
    // Back to the state the material started in (startState): its start
    // stress, no strain, no plastic strain, the start values of the internal
    // variables, no energy increments and the elastic tangent at the start
    // stress. A material read from a record written before the start was
    // kept knows none: its state stays as it is, with the elastic tangent at
    // its stress.
    int revertToStart() override {
        if (start) {
            CommitStress = start->stress;
            CommitStrain = Tensor2{};
            CommitPlastic_Strain = Tensor2{};
            vars.setCommitted(start->q);
            revertTrialState();
            strain_energy_density_incr = plastic_free_energy_density_incr = plastic_dissipation_density_incr = 0.0;
        } else {
            ++elastoplastic::setBacksWithoutStart();
        }
        setElasticTangent(elastoplastic::toTensor2(TrialStress));
        committedTangent.takeFrom(tangent);
        return 0;
    }
    // The start the material goes back to (null for one read from a record
    // that kept none).
    const elastoplastic::StartState<Vars>* startState() const { return start.get(); }
    NDMaterialLT* getCopy() const override {
        Derived* copy = new Derived(static_cast<const Derived&>(*this));
        ClassicElastoplasticMaterial* fresh = copy;
        fresh->strain_energy_density_incr = 0.0;
        fresh->plastic_free_energy_density_incr = 0.0;
        fresh->plastic_dissipation_density_incr = 0.0;
        fresh->setElasticTangent(elastoplastic::toTensor2(TrialStress));
        fresh->committedTangent.takeFrom(fresh->tangent);
        return copy;
    }
    void zeroStrain() override {
        CommitStrain = Tensor2{};
        CommitPlastic_Strain = Tensor2{};
        TrialStrain *= 0.0;
        TrialPlastic_Strain *= 0.0;
    }
    // The stress imposed is the one the material starts from from now on.
    void setStressTensor(const DTensor2& stress) override {
        CommitStress = elastoplastic::toTensor2(stress);
        TrialStress = stress;
        keepStart(CommitStress);
    }
    std::string startOutsideSurface(const DTensor2& stress) const override {
        const Tensor2 sigma = elastoplastic::toTensor2(stress);
        Tensor2 n;
        yf.df_dsigma_ij(sigma, vars, n);
        return elastoplastic::outsideSurface(yf(sigma, vars), n, sigma);
    }

    int getObjectSize() override { return static_cast<int>(sizeof(Derived)); }

    void Print(std::ostream& s, int = 0) override {
        const Tensor2 sc = CommitStress;
        Tensor2 n, m;
        elastoplastic::Vec<Vars::size> nq, h;
        elastoplastic::ComponentModel<EL, YF, PF, Vars> model{et, yf, pf, vars};
        model.yieldGradient(sc, n, nq);
        model.flowDirection(sc, m);
        model.hardeningRates(m, sc, h);
        s << "TrialStress =  " << TrialStress << std::endl;
        s << "CommitStress = " << asDTensor(sc) << std::endl;
        s << "yf  = " << yf(sc, vars) << std::endl;
        s << "n = " << asDTensor(n) << std::endl;
        s << "m = " << asDTensor(m) << std::endl;
        s << "xi_star_h_star  = " << elastoplastic::dot(nq, h) << std::endl;
    }

    // ------------------------------------------------------------ kept states
    // A point's state in blocks of values (KeptStateLaw): the committed
    // stress, strain and plastic strain (9 values each, row by row), then
    // the committed internal values in the generalized order; the side
    // record holds the own tangent, the own committed tangent (in the form
    // the flags name), then the trial plastic strain and the trial internal
    // values where they moved: a record made for the trial state of a
    // point's first yield holds its commit's state too. The components hold constants only, so a loaded
    // object integrates as the point's own. A model class offers it by
    // answering keptStates() and sameKeptLaw().
    static constexpr int keptCommittedValues = 27 + Vars::size;
    int committedValueCount() const override { return keptCommittedValues; }
    int committedTensorPlaces(int* places) const override {
        static_assert(keptVariableTensors + 3 <= KeptStateLaw::maxTensorPlaces);
        places[0] = 0;
        places[1] = 9;
        places[2] = 18;
        const int variables = Vars::tensorPlaces(places + 3);
        for (int t = 3; t < 3 + variables; ++t) places[t] += 27;
        return 3 + variables;
    }
    // The side record's trial plastic strain and internal values: 9 +
    // Vars::size values; in the form of SymmetricInternal each tensor in
    // six; the internal values left out where they are at their committed
    // values (InternalAtCommitted).
    static constexpr int keptVariableTensors = [] {
        int places[KeptStateLaw::maxTensorPlaces + 1] = {};
        return Vars::tensorPlaces(places);
    }();
    static int keptInternalValues(std::uint8_t flags) {
        const bool six = (flags & SymmetricInternal) != 0;
        int n = six ? 6 : 9;
        if (!(flags & InternalAtCommitted)) n += Vars::size - (six ? 3 * keptVariableTensors : 0);
        return n;
    }
    int sideValueCount(std::uint8_t flags) const override {
        return 2 * keptTangentValues(flags) + ((flags & MovedInternal) ? keptInternalValues(flags) : 0);
    }
    // The trial plastic strain and internal values into side, in the form
    // of flags, and back.
    void storeInternal(double* side, std::uint8_t flags) const {
        const bool six = (flags & SymmetricInternal) != 0;
        if (six)
            kept_tensors::packSymmetric(TrialPlastic_Strain.data(), side);
        else
            std::memcpy(side, TrialPlastic_Strain.data(), 9 * sizeof(double));
        if (flags & InternalAtCommitted) return;
        typename Vars::Q q;
        vars.pack(q);
        if (!six) {
            std::memcpy(side + 9, q.v, Vars::size * sizeof(double));
            return;
        }
        int places[KeptStateLaw::maxTensorPlaces + 1];
        const int n = Vars::tensorPlaces(places);
        double* out = side + 6;
        for (int i = 0, t = 0; i < Vars::size;) {
            if (t < n && i == places[t]) {
                kept_tensors::packSymmetric(q.v + i, out);
                out += 6;
                i += 9;
                ++t;
            } else {
                *out++ = q.v[i++];
            }
        }
    }
    // The internal values are at their committed ones already where the
    // record leaves them out.
    void loadInternal(const double* side, std::uint8_t flags) {
        const bool six = (flags & SymmetricInternal) != 0;
        if (six)
            kept_tensors::unpackSymmetric(side, TrialPlastic_Strain.data());
        else
            std::memcpy(TrialPlastic_Strain.data(), side, 9 * sizeof(double));
        if (flags & InternalAtCommitted) return;
        typename Vars::Q q;
        if (!six) {
            std::memcpy(q.v, side + 9, Vars::size * sizeof(double));
        } else {
            int places[KeptStateLaw::maxTensorPlaces + 1];
            const int n = Vars::tensorPlaces(places);
            const double* in = side + 6;
            for (int i = 0, t = 0; i < Vars::size;) {
                if (t < n && i == places[t]) {
                    kept_tensors::unpackSymmetric(in, q.v + i);
                    in += 6;
                    i += 9;
                    ++t;
                } else {
                    q.v[i++] = *in++;
                }
            }
        }
        vars.unpack(q);
    }
    bool sameKeptLaw(const NDMaterialLT&) const override { return false; }
    void storeCommitted(double* c) const override {
        std::memcpy(c, CommitStress.v, 9 * sizeof(double));
        std::memcpy(c + 9, CommitStrain.v, 9 * sizeof(double));
        std::memcpy(c + 18, CommitPlastic_Strain.v, 9 * sizeof(double));
        typename Vars::Q q;
        vars.packCommitted(q);
        std::memcpy(c + 27, q.v, Vars::size * sizeof(double));
    }
    std::uint8_t trialFlags() const override {
        std::uint8_t flags = tangent.ownInUse() ? OwnTangent : 0;
        if (committedTangent.ownInUse()) flags |= OwnCommittedTangent;
        const double* own[2];
        int owned = 0;
        if (flags & OwnTangent) own[owned++] = tangent.get().data();
        if (flags & OwnCommittedTangent) own[owned++] = committedTangent.get().data();
        flags |= tangentForm(own, owned);
        typename Vars::Q trial, committed;
        vars.pack(trial);
        vars.packCommitted(committed);
        const bool internalMoved = std::memcmp(trial.v, committed.v, Vars::size * sizeof(double)) != 0;
        if (internalMoved || std::memcmp(TrialPlastic_Strain.data(), CommitPlastic_Strain.v, 9 * sizeof(double)) != 0) {
            flags |= MovedInternal;
            if (!internalMoved) flags |= InternalAtCommitted;
            int places[KeptStateLaw::maxTensorPlaces + 1];
            const int n = internalMoved ? Vars::tensorPlaces(places) : 0;
            bool symmetric = kept_tensors::symmetricBits(TrialPlastic_Strain.data());
            for (int t = 0; t < n && symmetric; ++t) symmetric = kept_tensors::symmetricBits(trial.v + places[t]);
            if (symmetric) flags |= SymmetricInternal;
        }
        if (std::memcmp(TrialStrain.data(), CommitStrain.v, 9 * sizeof(double)) != 0) flags |= MovedStrain;
        return flags;
    }
    void storeTrial(double* stress, double* side, std::uint8_t flags) const override {
        std::memcpy(stress, TrialStress.data(), 9 * sizeof(double));
        const int t = keptTangentValues(flags);
        if (flags & OwnTangent) packTangent(tangent.get().data(), flags, side);
        if (flags & OwnCommittedTangent) packTangent(committedTangent.get().data(), flags, side + t);
        if (flags & MovedInternal) storeInternal(side + 2 * t, flags);
    }
    void loadState(const double* c, const double* stress, const double* side, std::uint8_t flags,
                   const DTensor2* strainIncrement) override {
        std::memcpy(CommitStress.v, c, 9 * sizeof(double));
        std::memcpy(CommitStrain.v, c + 9, 9 * sizeof(double));
        std::memcpy(CommitPlastic_Strain.v, c + 18, 9 * sizeof(double));
        typename Vars::Q q;
        std::memcpy(q.v, c + 27, Vars::size * sizeof(double));
        vars.setCommitted(q);
        std::memcpy(TrialStress.data(), stress, 9 * sizeof(double));
        const int t = keptTangentValues(flags);
        if (flags & MovedInternal) {
            loadInternal(side + 2 * t, flags);
        } else {
            elastoplastic::store(CommitPlastic_Strain, TrialPlastic_Strain);
        }
        // As setTrialStrainIncr makes it.
        if ((flags & MovedStrain) && strainIncrement != nullptr)
            elastoplastic::store(CommitStrain + elastoplastic::toTensor2(*strainIncrement), TrialStrain);
        else
            elastoplastic::store(CommitStrain, TrialStrain);
        if (flags & OwnTangent)
            tangent.setOwnKept(side, flags);
        else
            tangent.useCommon();
        if (flags & OwnCommittedTangent)
            committedTangent.setOwnKept(side + t, flags);
        else
            committedTangent.useCommon();
    }

    // ------------------------------------------------------------ restart
    // The record's items: 65 values (tag, density, trial strain, trial stress,
    // trial plastic strain, committed stress, committed strain, committed
    // plastic strain row by row, the method settings, the hardening moduli
    // and 1), the 81 values of the tangent row by row (the stiffness a
    // yielded point goes on with, and the one its damping uses), the three
    // line-search settings, the elasticity's record, each
    // variable's record, then the flow's record when the flow has constants
    // of its own, then the yield function's record when it has constants of
    // its own; the first that fails fails the record. The settings travel
    // for the record's layout only: reading a record leaves the integration
    // settings as they are, since they are not part of a material's state.
    void record(RecordIO& r) {
        const bool out = r.sending();
        const IntegrationSettings& s = integrationSettings();
        // An entry written for the layout and not read back.
        auto written = [](double value) { return RecordIO::computed([value] { return value; }, [](double) {}); };
        // The last entry of the first vector: 2 where the start follows the
        // components' records, 1 in the layout written before the start was
        // kept (which a material read from it is written in again).
        double layout = out && start ? 2.0 : 1.0;
        r.failingWith(out ? "ClassicElastoplasticMaterial::sendSelf() - Failed sending data\n"
                          : "ClassicElastoplasticMaterial::receiveSelf() - Failed receiving data\n")
            .doubles(Wrap::no, r.tag(*this), rho, RecordIO::span(TrialStrain.data(), 9),
                     RecordIO::span(TrialStress.data(), 9), RecordIO::span(TrialPlastic_Strain.data(), 9),
                     CommitStress.v, CommitStrain.v, CommitPlastic_Strain.v, written(s.allowed_subincrement),
                     written(s.f_relative_tol), written(s.stress_relative_tol), written(s.n_max_iterations),
                     written(s.method), written(getLinearH_k()), written(getLinearH_alpha()), written(getAF_ha()),
                     RecordIO::computed([&layout] { return layout; }, [&layout](double v) { layout = v; }));
        // Records written before the tangent was kept go on to the three
        // line-search settings.
        recordTangent(r, 3, "ClassicElastoplasticMaterial");
        r.failingWith(out ? "ClassicElastoplasticMaterial::sendSelf() - Failed sending line_search_parameter_vector\n"
                          : "ClassicElastoplasticMaterial::receiveSelf() - Failed receiving "
                            "line_search_parameter_vector\n")
            .doubles(Wrap::no, written(s.line_search_max_iter), written(s.line_search_beta),
                     written(s.line_search_eta));
        r.failingWith(out ? "ClassicElastoplasticMaterial::sendSelf() - Failed sending elasticity data\n"
                          : "ClassicElastoplasticMaterial::receiveSelf() - Failed receiving elasticity data\n")
            .object(et);
        // The components name themselves when they fail.
        r.failingWith("");
        vars.record(r);
        if constexpr (elastoplastic::HasRecord<PF>) r.object(pf);
        if constexpr (elastoplastic::HasRecord<YF>) r.object(yf);
        // The start: its stress and its internal values in the generalized
        // order.
        if (!r.ok()) return;
        if (layout != 2.0) {
            if (!out) start.reset();
            return;
        }
        elastoplastic::StartState<Vars> kept;
        if (out) kept = *start;
        r.failingWith(out ? "ClassicElastoplasticMaterial::sendSelf() - Failed sending the start state\n"
                          : "ClassicElastoplasticMaterial::receiveSelf() - Failed receiving the start state\n")
            .doubles(Wrap::no, kept.stress.v, kept.q.v);
        if (!out && r.ok()) start = elastoplastic::sharedStart<Vars>(kept.stress, kept.q);
    }
    // The record is read into a copy, which the material takes once it is
    // read whole.
    static constexpr bool readsIntoCopy = true;
    void afterReceive() {
        if (!tangentRecorded) setElasticTangent(CommitStress);
        committedTangent.takeFrom(tangent);
    }

protected:
    // The 81 values of the tangent, row by row: the stiffness a yielded point
    // goes on with, and the one a damping on the current stiffness uses. A
    // record written before the tangent was kept, whose next vector holds
    // olderNextSize values, has none: it comes back with the elastic tangent
    // at the committed stress, and is written again in its own layout. A
    // record that holds the committed state alone (committedOnly) is written
    // in that layout too while a trial state moved away from it, whose
    // tangent is not the committed one.
    void recordTangent(RecordIO& r, int olderNextSize, const char* className, bool committedOnly = false) {
        const bool out = r.sending();
        if (!out && r.ok()) tangentRecorded = r.channel().nextVectorSize() != olderNextSize;
        if (!tangentRecorded) return;
        if (out && committedOnly && (trialFlags() & (MovedStrain | MovedInternal))) return;
        double kept[tangentValues];
        if (out) std::memcpy(kept, tangent.get().data(), sizeof kept);
        r.failingWith(std::string(className) +
                      (out ? "::sendSelf() - Failed sending the tangent\n" : "::receiveSelf() - Failed receiving the tangent\n"))
            .doubles(Wrap::no, RecordIO::span(kept, tangentValues));
        if (out || !r.ok()) return;
        Tensor4 T;
        std::memcpy(T.a, kept, sizeof kept);
        tangent.set(T);
    }

    static DTensor2 asDTensor(const Tensor2& t) {
        DTensor2 d(3, 3, 0.0);
        elastoplastic::store(t, d);
        return d;
    }

    void setElasticTangent(const Tensor2& sigma) {
        Tensor4 E;
        et(sigma, vars, E);
        tangent.set(E);
    }

    // Keeps stress and the committed internal values as the start.
    void keepStart(const Tensor2& stress) {
        typename Vars::Q q;
        vars.packCommitted(q);
        start = elastoplastic::sharedStart<Vars>(stress, q);
    }

    void revertTrialState() {
        elastoplastic::store(CommitStress, TrialStress);
        elastoplastic::store(CommitStrain, TrialStrain);
        elastoplastic::store(CommitPlastic_Strain, TrialPlastic_Strain);
        vars.revert();
    }

protected:
    struct EnergyIncrements {
        double strainEnergy = 0.0;
        double plasticFreeEnergy = 0.0;
        double plasticDissipation = 0.0;
    };
    // Energy densities of the step being committed (trial against committed
    // state): strain energy 1/2 (sigma + sigma_c) : (de - de_p), exact for
    // linear elasticity; plastic work the trapezoid, over the step's plastic
    // multiplier dl, of the work rate sigma : m at the stress sigma_y where
    // the step's elastic path leaves the yield surface (the committed stress
    // of a step that starts on it and goes on loading; in a step that
    // reverses the flow, where the path meets the surface on the other side)
    // with its flow m_y, and at the end stress with its own:
    // 1/2 (dl sigma_y : m_y + sigma : de_p), dl = de_p : m / m : m. Exact
    // along a path of linear von Mises hardening (in uniaxial stress the
    // dissipation is k0 de of the plastic strain increment de), and there
    // never negative in a step that reverses the flow, both stresses lying
    // on the flow's side; a plastic step whose elastic path does not leave
    // the surface, or whose end has no flow direction, counts the end
    // stress alone. The free energy the variables store, and the
    // dissipation, their difference. A model class may hide it.
    EnergyIncrements energyOfStep() const {
        const Tensor2 s = elastoplastic::toTensor2(TrialStress);
        const Tensor2 de = elastoplastic::toTensor2(TrialStrain) - CommitStrain;
        const Tensor2 dep = elastoplastic::toTensor2(TrialPlastic_Strain) - CommitPlastic_Strain;
        EnergyIncrements e;
        e.strainEnergy = elastoplastic::dot(0.5 * (s + CommitStress), de - dep);
        double work = 0.0;
        if (elastoplastic::maxAbs(dep) > 0.0) {
            work = elastoplastic::dot(s, dep);
            Tensor2 m, contact, mContact;
            pf(s, vars, m);
            const double mm = elastoplastic::dot(m, m);
            if (mm > 0.0 && yieldContact(de, contact, mContact) >= 0.0)
                work = 0.5 * (work + elastoplastic::dot(dep, m) / mm * elastoplastic::dot(contact, mContact));
        }
        e.plasticFreeEnergy = static_cast<const Derived&>(*this).plasticFreeEnergyIncrement();
        e.plasticDissipation = work - e.plasticFreeEnergy;
        return e;
    }

    // The fraction of the strain increment de from the committed state at
    // which its elastic predictor leaves the yield surface, the stress there
    // and the flow direction there (ReturnMapping::elasticFraction), found
    // on a copy of the variables at their committed values; -1 where the
    // path does not leave the surface or the committed stress has no
    // stiffness.
    double yieldContact(const Tensor2& de, Tensor2& contact, Tensor2& flow) const {
        Vars committed = vars;
        elastoplastic::ComponentModel<EL, YF, PF, Vars> model{et, yf, pf, committed};
        elastoplastic::IntegrationReport unused;
        elastoplastic::ReturnMapping engine(model, integrationSettings(), Derived::integrationPolicy(), unused);
        return engine.elasticFraction(de, CommitStress, contact, flow);
    }

    // The state of the material point.
    double rho;
    DTensor2 TrialStrain{3, 3, 0.0};
    DTensor2 TrialStress{3, 3, 0.0};
    DTensor2 TrialPlastic_Strain{3, 3, 0.0};
    Tensor2 CommitStress;
    Tensor2 CommitStrain;
    Tensor2 CommitPlastic_Strain;
    elastoplastic::KeptTangent tangent;
    // The tangent of the last commit, which a revert to it brings back.
    elastoplastic::KeptTangent committedTangent;

    YF yf;
    EL et;
    PF pf;
    Vars vars;
    // The state revertToStart sets back to, held in common by the copies.
    std::shared_ptr<const elastoplastic::StartState<Vars>> start;

private:
    double strain_energy_density_incr = 0.0;
    double plastic_free_energy_density_incr = 0.0;
    double plastic_dissipation_density_incr = 0.0;
    elastoplastic::IntegrationReport report;
    // Whether the record read held the tangent (true for every material
    // made in this build).
    bool tangentRecorded = true;
};

#endif
