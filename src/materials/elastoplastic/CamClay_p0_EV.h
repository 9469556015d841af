#ifndef VESK_MATERIALS_ELASTOPLASTIC_CAMCLAY_P0_EV_H
#define VESK_MATERIALS_ELASTOPLASTIC_CAMCLAY_P0_EV_H

#include <cmath>

#include "materials/elastoplastic/EvolvingVariable.h"

// The Cam-Clay preconsolidation pressure p0 (a pressure, positive in
// compression). Per unit plastic multiplier it changes at
//   h = -(1 + e0 - kappa ln p) p0 tr(m) / (lambda - kappa),
// so it grows under plastic compaction (tr m < 0, stress positive in
// tension) and falls under plastic dilation. It needs p > 0 and
// lambda != kappa. It keeps the critical-state slope M for the Cam-Clay
// yield function and flow, which read it here, and for its record.
class CamClay_p0_EV : public EvolvingVariable<double, CamClay_p0_EV> {
public:
    static constexpr const char* name = "p0";
    static constexpr const char* className = "CamClay_p0_EV";

    CamClay_p0_EV(double M = 0.0, double lambda = 0.0, double kappa = 0.0, double e0 = 0.0, double p0 = 0.0)
        : EvolvingVariable<double, CamClay_p0_EV>(p0), M(M), lambda(lambda), kappa(kappa), e0(e0) {}

    template <class Vars>
    double getDerivative(const elastoplastic::Tensor2& m, const elastoplastic::Tensor2& sigma, const Vars&) const {
        return -specificVolume(sigma) * a / (lambda - kappa) * elastoplastic::trace(m);
    }
    // dh/dm = -v p0 / (lambda - kappa) delta; directly, through ln p,
    // dh/dsigma = -(kappa / (3 p)) p0 tr(m) / (lambda - kappa) delta, and
    // dh/dp0 = -v tr(m) / (lambda - kappa).
    template <class Vars>
    void rateJacobian(const elastoplastic::Tensor2& m, const elastoplastic::Tensor2& sigma, const Vars&,
                      elastoplastic::Mat<1, 9>& dh_dm, elastoplastic::Mat<1, 9>& dh_dsigma,
                      elastoplastic::Mat<1, Vars::size>& dh_dq) const {
        const double v = specificVolume(sigma);
        const double p = elastoplastic::pressure(sigma);
        const double trm = elastoplastic::trace(m);
        for (int d : {0, 4, 8}) {
            dh_dm.a[d] = -v * a / (lambda - kappa);
            dh_dsigma.a[d] = -kappa / (3.0 * p) * a * trm / (lambda - kappa);
        }
        dh_dq.a[Vars::template offset<CamClay_p0_EV>()] = -v * trm / (lambda - kappa);
    }

    // The critical-state slope, which the Cam-Clay yield function and flow read.
    double getM() const { return M; }

    // M, lambda, kappa, e0, a reserved 0, the current and the committed p0.
    void record(RecordIO& r);

private:
    // 1 + e0 - kappa ln p
    double specificVolume(const elastoplastic::Tensor2& sigma) const {
        return e0 - kappa * std::log(elastoplastic::pressure(sigma)) + 1.0;
    }
    double M, lambda, kappa, e0;
};

#endif
