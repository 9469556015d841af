#ifndef VESK_MATERIALS_ELASTOPLASTIC_CLASSICELASTOPLASTICMATERIALINDEPENDENT_H
#define VESK_MATERIALS_ELASTOPLASTIC_CLASSICELASTOPLASTICMATERIALINDEPENDENT_H

// The family of the hand-derived ("independent") elastoplastic models: the
// von Mises, Drucker-Prager and rounded Mohr-Coulomb soil models whose
// commands a script gives. Each is the component-assembled material of
// ClassicElastoplasticMaterial.h, integrated by the same engine, with two
// internal variables (a back stress alpha and a scalar k) and the family's
// own ways:
//   - its integration policy: methods 1 (forward Euler), 2 (backward Euler)
//     and 3 (backward Euler in sub-increments, by halving, a half tried only
//     while its largest strain component exceeds allowed_subincrement; below
//     that the increment fails and the caller keeps its committed state);
//     methods 4 and 5 are refused as not available (method 5 is offered by
//     the models that give independentLineSearchPolicy); the elastic tests and
//     the smallest strain increment at 1e-15; the stress and alpha of every
//     Newton update made exactly symmetric; forward Euler evolving the
//     internal variables at the predictor from the yield crossing; the
//     return of a Drucker-Prager cone's stress that has no point on the
//     cone to its apex;
//   - P parameters, kept as given (the first one the mass density), from
//     which the model class builds its components; a copy is built anew
//     from them and starts in the initial state;
//   - a printout of the parameters, one "\t name value" line each;
//   - a restart record of the committed tangent (81 values, row by row;
//     left out while a trial state is pending) and one vector of P + 43
//     values: the tag, the P
//     parameters, the committed stress, strain, plastic strain and back
//     stress (row by row), the committed k, and the five integration
//     settings of the time of writing (allowed sub-increment, the two
//     tolerances, the iteration limit, the method). Reading it restores the
//     tag, the parameters (the density too), the committed state (the trial
//     state equal to it) and the tangent (a record written before the
//     tangent was kept holds the vector alone: the tangent comes back
//     elastic at the committed stress); it leaves the integration settings
//     as they are.
//
// A model class Derived gives: className, labels (the printed name of each
// parameter, null for one that is not printed), reportsEnergy (false: the
// energy increments stay 0; true: the template's split, whose plastic free
// energy the model may give itself by hiding plasticFreeEnergyIncrement),
// and a constructor (tag, Parameters, IntegrationSettings) that builds its
// components from the parameters.

#include <array>
#include <cstring>
#include <iostream>
#include <ostream>
#include <string>

#include "materials/elastoplastic/ClassicElastoplasticMaterial.h"

namespace elastoplastic {

inline const ReturnMappingPolicy& independentPolicy() {
    static const ReturnMappingPolicy policy = [] {
        ReturnMappingPolicy p;
        p.explicitElasticThreshold = 1e-15;
        p.crossingTolerance = 1e-6;
        p.crossingMaxIterations = 20;
        p.predictorStress = ReturnMappingPolicy::PredictorStress::SubstepStart;
        p.backward = {1e-15, false};
        p.backwardSubincrement = {1e-15, false};
        p.methods = 0b1110;
        p.zeroIncrement = 1e-15;
        p.forwardEulerEvolvesAtPredictor = true;
        p.symmetriseIterates = true;
        p.subincrements = ReturnMappingPolicy::Subincrements::Halving;
        p.apexReturn = true;
        return p;
    }();
    return policy;
}

// The family's policy with method 5 (backward Euler with a line search)
// offered as well, for the models that take it (the von Mises model with
// linear hardening, the associative Drucker-Prager model with an
// Armstrong-Frederick back stress, the non-associative Drucker-Prager model
// with linear hardening): its elastic test at 0, its first estimate moving
// the internal values. A model class gives it by hiding integrationPolicy().
inline const ReturnMappingPolicy& independentLineSearchPolicy() {
    static const ReturnMappingPolicy policy = [] {
        ReturnMappingPolicy p = independentPolicy();
        p.methods |= 1u << 5;
        p.backwardLineSearch = {0.0, true};
        return p;
    }();
    return policy;
}

}  // namespace elastoplastic

template <class EL, class YF, class PF, class AlphaEV, class KEV, class Derived, int P>
class ClassicElastoplasticMaterialIndependent
    : public ClassicElastoplasticMaterial<EL, YF, PF, MaterialInternalVariables<AlphaEV, KEV>, Derived> {
    using Base = ClassicElastoplasticMaterial<EL, YF, PF, MaterialInternalVariables<AlphaEV, KEV>, Derived>;

public:
    using Vars = MaterialInternalVariables<AlphaEV, KEV>;
    using Parameters = std::array<double, P>;
    using Labels = std::array<const char*, P>;
    using EnergyIncrements = typename Base::EnergyIncrements;
    static constexpr int parameterCount = P;
    static constexpr int recordSize = P + 43;

    static const elastoplastic::ReturnMappingPolicy& integrationPolicy() { return elastoplastic::independentPolicy(); }

    const Parameters& parameters() const { return params; }

    NDMaterialLT* getCopy() const override {
        Derived* copy = new Derived(this->getTag(), params, this->integrationSettings());
        copy->tangent.shareWith(this->tangent);
        copy->committedTangent.shareWith(this->tangent);
        return copy;
    }

    // Its points' states may be kept apart from its objects: a copy is built
    // anew from the parameters, so two materials of the same class, tag,
    // parameters and integration settings integrate alike.
    KeptStateLaw* keptStates() override { return this; }
    bool sameKeptLaw(const NDMaterialLT& other) const override {
        const auto* o = dynamic_cast<const Derived*>(&other);
        return o != nullptr && o->getClassTag() == this->getClassTag() && o->getTag() == this->getTag() &&
               std::memcmp(o->parameters().data(), params.data(), sizeof params) == 0 &&
               sameIntegrationSettings(o->integrationSettings(), this->integrationSettings());
    }

    void Print(std::ostream& s, int = 0) override {
        s << Derived::className << "::" << std::endl;
        for (int i = 0; i < P; ++i)
            if (Derived::labels[i] != nullptr) s << "\t " << Derived::labels[i] << " " << params[i] << std::endl;
    }

    // The energy increments of the step the next commit makes: the template's
    // (strain energy, free energy the variables store, dissipation) for a
    // model that reports energy, none otherwise. A model may hide it.
    EnergyIncrements energyOfStep() const {
        if constexpr (Derived::reportsEnergy)
            return Base::energyOfStep();
        else
            return EnergyIncrements{};
    }

    void record(RecordIO& r) {
        const IntegrationSettings& s = this->integrationSettings();
        auto written = [](double value) { return RecordIO::computed([value] { return value; }, [](double) {}); };
        Parameters p = params;
        elastoplastic::Tensor2 alpha = this->vars.template get<AlphaEV>().getCommittedValue();
        double k = this->vars.template get<KEV>().getCommittedValue();
        int tag = this->getTag();
        // The tangent comes first: a record written before it was kept, or
        // while a trial state is pending, starts with the vector of
        // recordSize values.
        this->recordTangent(r, recordSize, Derived::className, true);
        r.failingWith(std::string(Derived::className) +
                      (r.sending() ? "::sendSelf() - Failed sending data\n" : "::receiveSelf() - Failed receiving data\n"))
            .doubles(Wrap::no, tag, p, this->CommitStress.v, this->CommitStrain.v, this->CommitPlastic_Strain.v,
                     alpha.v, k, written(s.allowed_subincrement), written(s.f_relative_tol),
                     written(s.stress_relative_tol), written(s.n_max_iterations), written(s.method));
        if (r.receiving() && r.ok()) {
            // The components of these parameters, from a material built of them.
            adopt(Derived(tag, p, this->integrationSettings()));
            this->setTag(tag);
            typename Vars::Q q;
            for (int i = 0; i < 9; ++i) q[Vars::template offset<AlphaEV>() + i] = alpha.v[i];
            q[Vars::template offset<KEV>()] = k;
            this->vars.unpack(q);
            this->vars.commit();
            this->revertTrialState();
        }
    }

protected:
    ClassicElastoplasticMaterialIndependent(int tag, const Parameters& p, double p0, const EL& el, const YF& yf,
                                            const PF& pf, const AlphaEV& alpha, const KEV& k,
                                            const IntegrationSettings& settings)
        : Base(tag, p[0], p0, yf, el, pf, Vars(alpha, k), settings), params(p) {}

    Parameters params;

private:
    void adopt(const ClassicElastoplasticMaterialIndependent& other) {
        params = other.params;
        this->rho = other.params[0];
        this->yf = other.yf;
        this->et = other.et;
        this->pf = other.pf;
        this->vars = other.vars;
        this->start = other.start;
    }
};

#endif
