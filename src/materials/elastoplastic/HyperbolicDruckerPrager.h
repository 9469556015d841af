#ifndef VESK_MATERIALS_ELASTOPLASTIC_HYPERBOLICDRUCKERPRAGER_H
#define VESK_MATERIALS_ELASTOPLASTIC_HYPERBOLICDRUCKERPRAGER_H

// The hyperbolic Drucker-Prager surface of soils and rocks and its two flows:
//
//   f = sqrt(X:X / 2 + a^2 k^2) - k p - c,   X = dev(sigma) - p alpha,
//
// p = -tr(sigma) / 3 (positive in compression), alpha the dimensionless back
// stress, k the friction slope, c the cohesion term and a the rounding
// length. Far from its axis the surface is the cone sqrt(J2) = k p + c
// (alpha = 0); the hyperbola meets the axis at p = a - c / k, a further into
// compression than the cone's apex, with a finite gradient (k / 3) delta.
// It is the Drucker-Prager cone of DruckerPrager.h measured on the J2
// meridian, so the value, the gradient and every derivative are those of
// that cone with its meridian parameter; these classes add the constructors
// of the hyperbolic models and the restart records of their constants.
//
//   HyperbolicDruckerPrager_PF             associated: m = df/dsigma
//   HyperbolicDruckerPragerNonAssociate_PF m = X / (2 D) + (d / 3) delta,
//                                          D = sqrt(X:X / 2 + a^2 k^2): the
//                                          deviatoric part of the associated
//                                          flow with the dilatancy
//                                          d = psi_d - k0 + k in place of k
//                                          (psi_d the dilatancy slope, k0 the
//                                          initial friction slope)

#include "materials/elastoplastic/ComponentRecord.h"
#include "materials/elastoplastic/DruckerPrager.h"

template <class AlphaEV, class KEV>
class HyperbolicDruckerPrager_YF
    : public DruckerPrager_YF<AlphaEV, KEV, elastoplastic::drucker_prager::J2Meridian>,
      public elastoplastic::RecordedComponent<HyperbolicDruckerPrager_YF<AlphaEV, KEV>, elastoplastic::failedSending> {
    using Cone = DruckerPrager_YF<AlphaEV, KEV, elastoplastic::drucker_prager::J2Meridian>;

public:
    static constexpr const char* className = "HyperbolicDruckerPrager_YF";
    explicit HyperbolicDruckerPrager_YF(double cohesion_term = 0.0, double rounded_distance = 0.0)
        : Cone(rounded_distance, cohesion_term) {}

    // The cohesion term and the rounding length.
    void record(RecordIO& r) { r.doubles(Wrap::no, this->beta, this->a); }
};

template <class AlphaEV, class KEV>
class HyperbolicDruckerPrager_PF
    : public DruckerPrager_PF<AlphaEV, KEV, elastoplastic::drucker_prager::J2Meridian>,
      public elastoplastic::RecordedComponent<HyperbolicDruckerPrager_PF<AlphaEV, KEV>, elastoplastic::failedSending> {
    using Cone = DruckerPrager_PF<AlphaEV, KEV, elastoplastic::drucker_prager::J2Meridian>;

public:
    static constexpr const char* className = "HyperbolicDruckerPrager_PF";
    explicit HyperbolicDruckerPrager_PF(double rounded_distance = 0.0) : Cone(rounded_distance) {}

    // The rounding length.
    void record(RecordIO& r) { r.doubles(Wrap::no, this->a); }
};

template <class AlphaEV, class KEV>
class HyperbolicDruckerPragerNonAssociate_PF
    : public DruckerPragerDeviatoric_PF<AlphaEV, KEV, elastoplastic::drucker_prager::J2Meridian>,
      public elastoplastic::RecordedComponent<HyperbolicDruckerPragerNonAssociate_PF<AlphaEV, KEV>,
                                              elastoplastic::failedSending> {
    using Deviatoric = DruckerPragerDeviatoric_PF<AlphaEV, KEV, elastoplastic::drucker_prager::J2Meridian>;
    using Tensor2 = elastoplastic::Tensor2;
    using Tensor4 = elastoplastic::Tensor4;

public:
    static constexpr const char* className = "HyperbolicDruckerPragerNonAssociate_PF";
    HyperbolicDruckerPragerNonAssociate_PF(double rounded_distance = 0.0, double initial_k = 0.0,
                                           double dilatancy_slope = 0.0)
        : Deviatoric(rounded_distance), initial_k(initial_k), dilatancy_slope(dilatancy_slope) {}

    // The dilatancy d = psi_d - k0 + k: it follows the hardening of k.
    template <class Vars>
    double dilatancy(const Vars& vars) const {
        return dilatancy_slope - initial_k + elastoplastic::current<KEV>(vars);
    }

    template <class Vars>
    void operator()(const Tensor2& sigma, const Vars& vars, Tensor2& m) const {
        Deviatoric::operator()(sigma, vars, m);
        const double d = dilatancy(vars) / 3.0;
        for (int i : {0, 4, 8}) m[i] += d;
    }
    // The volumetric term depends on the stress through nothing.
    using Deviatoric::dm_dsigma;
    // The deviatoric part's derivatives, and delta / 3 more with respect to k.
    template <class Vars>
    void dm_dq(const Tensor2& sigma, const Vars& vars, elastoplastic::Mat<9, Vars::size>& D) const {
        Deviatoric::dm_dq(sigma, vars, D);
        constexpr int ok = Vars::template offset<KEV>();
        for (int i : {0, 4, 8}) D(i, ok) += 1.0 / 3.0;
    }

    double initialK() const { return initial_k; }
    double dilatancySlope() const { return dilatancy_slope; }

    // The rounding length, the initial friction slope and the dilatancy slope.
    void record(RecordIO& r) { r.doubles(Wrap::no, this->a, initial_k, dilatancy_slope); }

private:
    double initial_k;
    double dilatancy_slope;
};

#endif
