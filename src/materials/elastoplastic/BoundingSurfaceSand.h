#ifndef VESK_MATERIALS_ELASTOPLASTIC_BOUNDINGSURFACESAND_H
#define VESK_MATERIALS_ELASTOPLASTIC_BOUNDINGSURFACESAND_H

// The plastic step shared by the explicit bounding-surface sand models
// (NewPisanoLT, PisanoLT): for a unit deviatoric loading direction N, the
// stress ratio alpha, the hardening modulus H and the dilatancy D, the flow
// direction m = N - (D/3) delta (its trace -D is the plastic volume change
// per unit multiplier) and the plastic multiplier of a strain increment,
//   lambda = (K (N:alpha) eps_v + 2G N:dev(deps)) / (2G + (2/3) H - K D (N:alpha)),
// raised to zero when negative (unloading); and the continuum tangent
//   (K - 2G/3) delta delta + G (d_ik d_jl + d_il d_jk)
//     - (2G N + K (N:alpha) delta) (x) (2G N - K D delta) / den.
// Signs: stress positive in tension.

#include <cmath>

#include "materials/elastoplastic/LinearIsotropic3D_EL.h"
#include "materials/elastoplastic/SmallTensors.h"

namespace elastoplastic::boundingsand {

struct Moduli {
    double K, G;
};
inline Moduli moduli(double E, double v) { return {E / (3.0 * (1.0 - 2.0 * v)), E / (2.0 * (1.0 + v))}; }

struct Flow {
    double lambda = 0.0;  // plastic multiplier (>= 0)
    double den = 0.0;     // its denominator
    double b = 0.0;       // N : alpha
    Tensor2 m;            // flow direction
};

// False when the denominator vanishes or the multiplier is not a number.
inline bool plasticFlow(const Moduli& e, const Tensor2& N, const Tensor2& alpha, double H, double D,
                        const Tensor2& deps, Flow& out) {
    const double epsV = trace(deps);
    out.b = dot(N, alpha);
    out.den = 2.0 * e.G + 2.0 / 3.0 * H - e.K * D * out.b;
    out.m = N - (D / 3.0) * kronecker();
    if (!(std::fabs(out.den) > 1e-300) || !std::isfinite(out.den)) return false;
    const double lambda = (e.K * out.b * epsV + 2.0 * e.G * dot(N, dev(deps))) / out.den;
    if (std::isnan(lambda)) return false;
    out.lambda = lambda > 0.0 ? lambda : 0.0;
    return true;
}

// The continuum tangent at N, alpha, D with the denominator of plasticFlow:
// the derivative of the step's stress, ds = E:de - lambda E:m with
// lambda = (2G N + K b delta):de / den and E:m = 2G N - K D delta, so the
// plastic part is (E:m) (x) (2G N + K b delta) / den, the flow's image on the
// stress (first) index pair. (The other order, the loading normal on the
// stress pair, is its transpose: with D and b apart it answers another
// stress than the step gives, and a test or an element solving with it
// drifts off its conditions.)
inline void tangent(const Moduli& e, const Tensor2& N, const Flow& f, double D, Tensor4& T) {
    isotropicStiffness(e.K - 2.0 / 3.0 * e.G, e.G, T);
    const Tensor2 delta = kronecker();
    const Tensor2 normal = 2.0 * e.G * N + (e.K * f.b) * delta;
    const Tensor2 flowImage = 2.0 * e.G * N - (e.K * D) * delta;
    T = T - (1.0 / f.den) * outer(flowImage, normal);
}

}  // namespace elastoplastic::boundingsand

#endif
