#ifndef VESK_MATERIALS_ELASTOPLASTIC_VONMISESPPLT_H
#define VESK_MATERIALS_ELASTOPLASTIC_VONMISESPPLT_H

// Elastic-perfectly plastic von Mises material: the yield surface
// F = |s| - sqrt(2/3) k (k the value of sqrt(3 J2) on the surface) on
// isotropic elasticity (E, v). A strain increment is integrated from the
// committed state in one explicit step of the return-mapping engine: an
// elastic predictor; where the straight stress path crosses the surface, the
// crossing found by Brent's method (at most max_iterations iterations, to
// root_tolerance in the path fraction); one plastic correction along the
// normal at the crossing, with a multiplier never below zero; the
// elastoplastic tangent Ee - 2G n (x) n. A step that starts inside and ends
// at a yield value at most yield_tolerance is elastic. The model reads none
// of the integration-method settings.

#include <iosfwd>

#include "materials/elastoplastic/NDLaw.h"
#include "materials/elastoplastic/ReturnMapping.h"
#include "materials/elastoplastic/StartOutsideSurface.h"

namespace elastoplastic::von_mises_pp {
struct State {
    Tensor2 stress, strain, plastic;
};
}  // namespace elastoplastic::von_mises_pp

class vonMisesPPLT : public NDLaw<vonMisesPPLT, elastoplastic::von_mises_pp::State> {
public:
    using State = elastoplastic::von_mises_pp::State;
    static const int classTag;

    vonMisesPPLT(int tag, double E, double v, double k, double rho, double initial_confining_stress,
                 int max_iterations, double root_tolerance, double yield_tolerance);
    // An empty material for a restart record.
    vonMisesPPLT();

    int setTrialStrainIncr(const DTensor2& strainIncrement) override;
    // Back to the construction state.
    int revertToStart() override;
    NDMaterialLT* getCopy() const override;
    void Print(std::ostream& s, int flag = 0) override;

    // Restart record: one Vector of 117 doubles (tag, E, v, k, rho, p0, the
    // three crossing controls, committed stress, strain and plastic strain,
    // then the tangent row by row). A record written before the tangent was
    // kept, or while a trial state is pending, holds the first 36 values
    // alone: the tangent comes back elastic. Read into a copy, which the
    // material takes once it is read whole.
    static constexpr bool readsIntoCopy = true;
    void record(RecordIO& r);
    void afterReceive();
    static constexpr const char* sendFailure = "vonMisesPPLT::sendSelf() - Failed sending data\n";
    static constexpr const char* receiveFailure = "vonMisesPPLT::receiveSelf() - Failed receiving data\n";

    double getE() const { return E; }
    double getv() const { return v; }
    double getk() const { return k; }
    double getInitialConfiningStress() const { return p0; }
    double YieldFunctionValue(const Tensor2& sigma) const;
    std::string startOutsideSurface(const DTensor2& stress) const override {
        const Tensor2 sigma = elastoplastic::toTensor2(stress);
        Tensor2 n;
        elastoplastic::Vec<0> nq;
        Model{*this}.yieldGradient(sigma, n, nq);
        return elastoplastic::outsideSurface(YieldFunctionValue(sigma), n, sigma);
    }
    const elastoplastic::IntegrationReport& lastIntegration() const { return report; }

    // The engine's view: no internal variable evolves.
    struct Model {
        static constexpr int NQ = 0;
        static constexpr bool implicitCapable = false;
        const vonMisesPPLT& mat;
        void elasticStiffness(const Tensor2&, Tensor4& Ee) const { Ee = mat.Ee; }
        double yieldValue(const Tensor2& sigma) const { return mat.YieldFunctionValue(sigma); }
        void yieldGradient(const Tensor2& sigma, Tensor2& n, elastoplastic::Vec<NQ>&) const;
        void flowDirection(const Tensor2& sigma, Tensor2& m) const;
        // d(s/|s|)/dsigma = (P_dev - n (x) n) / |s|; only the engine's implicit
        // path reads it, which this material does not take.
        void flowDerivatives(const Tensor2& sigma, Tensor4& dm_dsigma, elastoplastic::Mat<9, NQ>&) const;
        void hardeningRates(const Tensor2&, const Tensor2&, elastoplastic::Vec<NQ>&) const {}
        void hardeningJacobian(const Tensor2&, const Tensor4&, const elastoplastic::Mat<9, NQ>&, const Tensor2&,
                               elastoplastic::Mat<NQ, 9>&, elastoplastic::Mat<NQ, NQ>&) const {}
        void symmetrise(elastoplastic::Vec<NQ>&) const {}
        void evolve(double, const Tensor2&, const Tensor2&, const Tensor2&) {}
        void internalValues(elastoplastic::Vec<NQ>&) const {}
        void setInternalValues(const elastoplastic::Vec<NQ>&) {}
        void resetInternalToCommitted() {}
    };

private:
    void setUp();

    double E = 0.0, v = 0.0, k = 0.0, p0 = 0.0;
    elastoplastic::ReturnMappingPolicy policy;
    Tensor4 Ee;
    elastoplastic::IntegrationReport report;
};

#endif
