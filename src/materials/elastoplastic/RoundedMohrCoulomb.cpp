#include "materials/elastoplastic/RoundedMohrCoulomb.h"

#include <cmath>

#include "materials/elastoplastic/ClassicElastoplasticityGlobals.h"

namespace elastoplastic {

// With c = cos theta:
//   N = (2e - 1)^2 + 4 (1 - e^2) c^2,   R = 5 e^2 + 4 (1 - e^2) c^2 - 4e,
//   D = (2e - 1) sqrt(R) + 2 (1 - e^2) c,   g = N / D,
//   g' = 2 (e^2 - 1) sin(theta) B / (D^2 sqrt(R)),   B = 4 c D sqrt(R) - N ((4e - 2) c + sqrt(R)).
// sin(theta) / sin(3 theta) = 1 / (3 - 4 sin^2 theta), so g'/sin 3theta has
// no singularity at theta = 0; at theta = pi/3 both B and 3 - 4 sin^2 theta
// vanish, and the quotient tends to (e^2 - 1) / (2e - 1)^2, which is taken
// where the remaining factor is within rounding of zero.
LodeRounding lodeRounding(double e, double theta) {
    const double c = std::cos(theta);
    const double sn = std::sin(theta);
    const double k = 1.0 - e * e;
    const double N = (2.0 * e - 1.0) * (2.0 * e - 1.0) + 4.0 * k * c * c;
    const double R = 5.0 * e * e + 4.0 * k * c * c - 4.0 * e;
    const double sqR = std::sqrt(R);
    const double D = (2.0 * e - 1.0) * sqR + 2.0 * k * c;
    const double B = 4.0 * c * D * sqR - N * ((4.0 * e - 2.0) * c + sqR);
    const double sin3OverSin = 3.0 - 4.0 * sn * sn;
    LodeRounding r;
    r.g = N / D;
    if (std::fabs(sin3OverSin) > 1e-8)
        r.slopeOverSin3 = -2.0 * k * B / (D * D * sqR * sin3OverSin);
    else
        r.slopeOverSin3 = -k / ((2.0 * e - 1.0) * (2.0 * e - 1.0));
    return r;
}

LodeInvariants lodeInvariants(const Tensor2& sigma) {
    LodeInvariants L;
    const auto [I1, J2, J3] = ClassicElastoplasticityGlobals::getI1J2J3(sigma);
    L.p = -I1 / 3.0;
    L.s = dev(sigma);
    L.J2 = J2;
    if (!(J2 >= 1e-15)) return L;  // a J2 that is not a number takes the other branch
    L.hydrostatic = false;
    L.q = std::sqrt(3.0 * J2);
    double x = 2.598076211353316 * J3 / std::pow(J2, 1.5);
    if (x < -1.0)
        x = -1.0;
    else if (!(x < 1.0))
        x = 1.0;
    L.cos3theta = x;
    L.theta = std::acos(x) / 3.0;
    return L;
}

Tensor2 sin3ThetaDthetaDsigma(const LodeInvariants& L) {
    Tensor2 t = product(L.s, L.s);
    for (int d : {0, 4, 8}) t[d] -= 2.0 / 3.0 * L.J2;
    const double q2 = L.q * L.q;
    Tensor2 out = (1.5 * L.cos3theta / q2) * L.s;
    axpy(out, -4.5 / (q2 * L.q), t);
    return out;
}

}  // namespace elastoplastic
