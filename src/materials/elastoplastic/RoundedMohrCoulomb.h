#ifndef VESK_MATERIALS_ELASTOPLASTIC_ROUNDEDMOHRCOULOMB_H
#define VESK_MATERIALS_ELASTOPLASTIC_ROUNDEDMOHRCOULOMB_H

// The rounded Mohr-Coulomb yield function of soils:
//   f = q (1 + q/qa)^m - eta (p - pc) / g(theta),
// q = sqrt(3 J2), p = -tr(sigma)/3 (positive in compression), eta the
// material's scalar variable (its "k"), pc the pressure at which the surface
// meets the hydrostatic axis, and g the elliptic rounding of the deviatoric
// section (Willam-Warnke) between the extension meridian (theta = 0,
// g = 1/e) and the compression meridian (theta = pi/3, g = 1 for e >= 1/2);
// e = 1 gives a circular section, m = 0 a straight meridian. theta is the
// Lode angle in [0, pi/3], 0 where one principal stress exceeds the two
// equal others. On the hydrostatic axis (J2 below 1e-15) q and theta are 0.
//
// The stress gradient writes the Lode-angle term as (g'/sin 3theta) times
// sin 3theta dtheta/dsigma, two factors that stay finite on both meridians,
// where sin 3theta vanishes and dtheta/dsigma has no value of its own.

#include <cmath>

#include "materials/elastoplastic/ComponentRecord.h"
#include "materials/elastoplastic/SmallTensors.h"

class FEM_ObjectBroker;

namespace elastoplastic {

// The rounding g(theta) and its slope divided by sin(3 theta).
struct LodeRounding {
    double g;
    double slopeOverSin3;  // g'(theta) / sin(3 theta)
};
LodeRounding lodeRounding(double e, double theta);

// p, q, the Lode angle (radians) and cos 3theta of a stress.
struct LodeInvariants {
    double p = 0.0;
    double q = 0.0;
    double theta = 0.0;
    double cos3theta = 1.0;
    Tensor2 s;
    double J2 = 0.0;
    bool hydrostatic = true;  // J2 below 1e-15
};
LodeInvariants lodeInvariants(const Tensor2& sigma);

// sin(3 theta) dtheta/dsigma = (3 cos3theta / (2 q^2)) s - (9 / (2 q^3)) (s.s - (2/3) J2 delta).
Tensor2 sin3ThetaDthetaDsigma(const LodeInvariants& L);

}  // namespace elastoplastic

template <class AlphaEV, class KEV>
class RoundedMohrCoulomb_YF
    : public elastoplastic::RecordedComponent<RoundedMohrCoulomb_YF<AlphaEV, KEV>, elastoplastic::failedSending> {
public:
    static constexpr const char* className = "RoundedMohrCoulomb_YF";
    RoundedMohrCoulomb_YF(double m = 0.0, double qa = 1.0, double pc = 0.0, double e = 1.0)
        : m(m), qa(qa), pc(pc), e(e) {}

    template <class Vars>
    double operator()(const elastoplastic::Tensor2& sigma, const Vars& vars) const {
        const elastoplastic::LodeInvariants L = elastoplastic::lodeInvariants(sigma);
        const double g = elastoplastic::lodeRounding(e, L.theta).g;
        return strength(L.q) - eta(vars) * (L.p - pc) / g;
    }
    // df/dsigma = F'(q) dq/dsigma + eta / (3 g) delta + eta (p - pc) g'/g^2 dtheta/dsigma,
    // F'(q) = (1 + q/qa)^(m-1) (1 + q/qa + m q/qa); (eta e / 3) delta on the axis.
    template <class Vars>
    void df_dsigma_ij(const elastoplastic::Tensor2& sigma, const Vars& vars, elastoplastic::Tensor2& n) const {
        const elastoplastic::LodeInvariants L = elastoplastic::lodeInvariants(sigma);
        const elastoplastic::LodeRounding G = elastoplastic::lodeRounding(e, L.theta);
        const double k = eta(vars);
        n = elastoplastic::Tensor2{};
        if (!L.hydrostatic) {
            const double u = 1.0 + L.q / qa;
            const double dF = std::pow(u, m - 1.0) * (u + m * L.q / qa);
            n = (dF * 1.5 / L.q) * L.s;
            axpy(n, k * (L.p - pc) * G.slopeOverSin3 / (G.g * G.g), elastoplastic::sin3ThetaDthetaDsigma(L));
        }
        for (int d : {0, 4, 8}) n[d] += k / (3.0 * G.g);
    }
    // f does not depend on the back stress; df/deta = -(p - pc) / g.
    template <class Vars>
    void df_dq(const elastoplastic::Tensor2& sigma, const Vars&, elastoplastic::Vec<Vars::size>& gq) const {
        const elastoplastic::LodeInvariants L = elastoplastic::lodeInvariants(sigma);
        gq = elastoplastic::Vec<Vars::size>{};
        gq[Vars::template offset<KEV>()] = -(L.p - pc) / elastoplastic::lodeRounding(e, L.theta).g;
    }

    // The four constants m, qa, pc and e.
    void record(RecordIO& r) { r.doubles(Wrap::no, m, qa, pc, e); }

private:
    double strength(double q) const { return q * std::pow(1.0 + q / qa, m); }
    template <class Vars>
    static double eta(const Vars& vars) {
        return vars.template get<KEV>().a;
    }

    double m, qa, pc, e;
};

#endif
