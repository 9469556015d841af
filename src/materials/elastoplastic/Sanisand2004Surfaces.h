#ifndef VESK_MATERIALS_ELASTOPLASTIC_SANISAND2004SURFACES_H
#define VESK_MATERIALS_ELASTOPLASTIC_SANISAND2004SURFACES_H

// The equations of the stand-alone SANISAND 2004 sand model at one state:
// the elastic stiffness, the yield cone around the back-stress ratio, the
// critical-state, bounding and dilatancy surfaces with their Lode factor, the
// plastic flow with the fabric-enhanced dilatancy, and the rates of the
// back-stress ratio and of the fabric tensor per unit plastic multiplier;
// optionally with the exact derivatives of every quantity with respect to
// the 27 unknowns of the implicit integration, in the order stress, fabric z,
// back-stress ratio alpha, each tensor row by row (entry 3i + j).
//
// Signs: stress positive in tension, p = -tr(sigma)/3 positive in
// compression, s = sigma + p delta. With r = s - p alpha and n = r / |r|:
//   f       = |r| - sqrt(2/3) m p
//   cos3t   = -sqrt(6) tr(n^3)   (1 at p <= 0),  g = 2c / ((1 + c) - (1 - c) cos3t), c = Me / Mc
//   e_c     = ec_ref - lambda_c (p / Pat)^xi (ec_ref at p <= 0), psi = e - e_c
//   alpha_d = sqrt(2/3) (g Mc exp(nd psi) - m),  alpha_b = sqrt(2/3) (g Mc exp(-nb psi) - m)
//   D       = A0 (1 + <z:n>) (alpha_d n - alpha) : n
//   m_flow  = B n + C (n^2 - delta/3) - D/3 delta,  B = 1 + 3/2 (1-c)/c g cos3t,  C = 3 sqrt(3/2) (1-c)/c g
//   alpha'  = 2/3 h (alpha_b n - alpha),  h = b0 / ((alpha - alpha_in) : n), at most 1e10 (also where
//             that product is not positive, right after a load reversal),
//             b0 = G0 h0 (1 - ch e) (p / Pat)^(-1/2) (0 at p <= 0)
//   z'      = -cz <-D> (z_max n + z)
// Where |r| < 1e-15 (the stress on the back-stress axis, where the cone has
// no normal) the direction, the gradients, the flow and the rates are zero.

#include "materials/elastoplastic/SmallTensors.h"

namespace elastoplastic::sanisand2004 {

struct Constants {
    double G0 = 0, Pat = 0, nu = 0, h0 = 0, ch = 0, Me = 0, Mc = 0, ec_ref = 0, lambda_c = 0, xi = 0, nb = 0,
           A0 = 0, cz = 0, z_max = 0, nd = 0, m = 0, p_cut = 0;
};

// The state the equations read: the back-stress ratio, the fabric, the
// void ratio and the back-stress ratio at the last load reversal.
struct State {
    Tensor2 alpha, z, alphaIn;
    double e = 0.0;
};

using Gradient = Vec<27>;   // d(scalar) / d(sigma, z, alpha)
using Jacobian = Mat<9, 27>;  // d(tensor) / d(sigma, z, alpha)

// Everything the equations give at one stress and state.
struct Point {
    double p = 0.0;          // mean pressure
    double R = 0.0;          // |s - p alpha|
    bool hasDirection = false;  // R >= 1e-15
    Tensor2 n;               // unit direction (s - p alpha) / R
    double f = 0.0;          // yield function
    Tensor2 df_dsigma, df_dalpha;
    double cos3theta = 1.0, g = 1.0, ec = 0.0, psi = 0.0;
    double alphaB = 0.0, alphaD = 0.0;  // bounding and dilatancy ratios (times n: the image points)
    double Ad = 0.0, D = 0.0;           // fabric-enhanced dilatancy coefficient and dilatancy
    Tensor2 flow;                       // plastic flow direction m
    double b0 = 0.0, reversalDistance = 0.0, h = 0.0;  // (alpha - alpha_in) : n and the hardening modulus
    Tensor2 alphaRate, zRate;
    // With derivatives only.
    Jacobian dFlow, dAlphaRate, dZRate;
};

// The elastic stiffness at a stress and a void ratio (pressure floored at p_cut).
void elasticStiffness(const Constants& c, double e, const Tensor2& sigma, Tensor4& E);
// The shear modulus used by it.
double shearModulus(const Constants& c, double e, const Tensor2& sigma);
// The yield function alone.
double yieldValue(const Constants& c, const State& s, const Tensor2& sigma);
// Every quantity at sigma; the three Jacobians too when `derivatives`.
void evaluate(const Constants& c, const State& s, const Tensor2& sigma, bool derivatives, Point& out);

}  // namespace elastoplastic::sanisand2004

#endif
