#ifndef VESK_TESTS_MATERIALS_NEW_TEMPLATE_CLOSEDFORMS_H
#define VESK_TESTS_MATERIALS_NEW_TEMPLATE_CLOSEDFORMS_H

// Hand-derived responses of the component-assembled models in pure shear
// (strain e12 = e21 = gamma / 2, nothing else) and in undrained triaxial
// compression, for the tests of the builders and of the commands that call
// them. Tension positive, p = -tr(sigma) / 3.

#include <cmath>

namespace new_template_test {

// Von Mises of radius k (uniaxial yield stress) with shear modulus G in pure
// shear: the shear yield stress is k / sqrt(3); beyond it the plastic shear
// modulus is H / 3 (isotropic: dk = H deps_eq, deps_eq = dgamma_p / sqrt(3))
// or ha / 2 (linear kinematic: dalpha12 = ha depsp12); Armstrong-Frederick
// gives alpha12 = ha / (sqrt(3) Cr) (1 - exp(-Cr gamma_p / sqrt(3))).
enum class VonMisesLaw { PerfectlyPlastic, Isotropic, LinearKinematic, ArmstrongFrederick };

inline double vonMisesShearStress(VonMisesLaw law, double G, double k, double rate, double Cr, double gamma) {
    const double tauY = k / std::sqrt(3.0);
    if (G * gamma <= tauY) return G * gamma;
    switch (law) {
        case VonMisesLaw::PerfectlyPlastic: return tauY;
        case VonMisesLaw::Isotropic: return (tauY + rate / 3.0 * gamma) / (1.0 + rate / (3.0 * G));
        case VonMisesLaw::LinearKinematic: return (tauY + rate / 2.0 * gamma) / (1.0 + rate / (2.0 * G));
        case VonMisesLaw::ArmstrongFrederick: {
            // gamma = tau / G + gamma_p, tau = tauY + alpha(gamma_p): bisection on gamma_p.
            auto alpha = [&](double gp) {
                return rate / (std::sqrt(3.0) * Cr) * (1.0 - std::exp(-Cr * gp / std::sqrt(3.0)));
            };
            double lo = 0.0, hi = gamma;
            for (int i = 0; i < 200; ++i) {
                const double gp = 0.5 * (lo + hi);
                ((tauY + alpha(gp)) / G + gp > gamma ? hi : lo) = gp;
            }
            return tauY + alpha(0.5 * (lo + hi));
        }
    }
    return NAN;
}

// The Drucker-Prager cone f = |dev(sigma - p alpha)| - sqrt(2/3) M p with
// associated flow m = n + (sqrt(2/3) M + alpha:n) / 3 delta, from the
// isotropic pressure p0, in pure shear. In that path dev(alpha) keeps only
// its shear a = alpha12 and n only n12 = n21 = 1 / sqrt(2), so the state is
// (tau = sigma12, p, M, a) and, per unit gamma beyond yield, with
// tr m = c M + sqrt(2) a, e = sqrt(2/3 (1 + (tr m)^2 / 3)), c = sqrt(2/3):
//   lambda' = sqrt(2) G / (2 G + sqrt(2) a K tr m + sqrt(2) p (sqrt(2) ha / 3 - Cr e a) + c p H e + c M K tr m)
//   tau' = G (1 - sqrt(2) lambda'),  p' = K tr m lambda',
//   M' = H e lambda' (isotropic hardening of M),
//   a' = (sqrt(2) ha / 3 - Cr e a) lambda' (Armstrong-Frederick back stress),
// from the consistency df = 0. Elastic up to tau = M p0 / sqrt(3).
struct ConeShear {
    double K, G, M, p0;
    double H = 0.0;  // isotropic hardening rate of M
    double ha = 0.0, Cr = 0.0;
};

struct ConeState {
    double tau, p, M, a;
};

// The state at gamma, integrated with `steps` fourth-order Runge-Kutta steps
// beyond yield.
inline ConeState coneShear(const ConeShear& c, double gamma, int steps = 4000) {
    const double s2 = std::sqrt(2.0), s3 = std::sqrt(3.0), cc = std::sqrt(2.0 / 3.0);
    const double gammaY = c.M * c.p0 / (s3 * c.G);
    if (gamma <= gammaY) return {c.G * gamma, c.p0, c.M, 0.0};
    auto rate = [&](const ConeState& x) {
        const double tr = cc * x.M + s2 * x.a;
        const double e = std::sqrt(2.0 / 3.0 * (1.0 + tr * tr / 3.0));
        const double back = s2 * c.ha / 3.0 - c.Cr * e * x.a;
        const double lambda =
            s2 * c.G / (2.0 * c.G + s2 * x.a * c.K * tr + s2 * x.p * back + cc * x.p * c.H * e + cc * x.M * c.K * tr);
        return ConeState{c.G * (1.0 - s2 * lambda), c.K * tr * lambda, c.H * e * lambda, back * lambda};
    };
    auto plus = [](const ConeState& x, const ConeState& d, double h) {
        return ConeState{x.tau + h * d.tau, x.p + h * d.p, x.M + h * d.M, x.a + h * d.a};
    };
    ConeState x{c.M * c.p0 / s3, c.p0, c.M, 0.0};
    const double h = (gamma - gammaY) / steps;
    for (int i = 0; i < steps; ++i) {
        const ConeState k1 = rate(x), k2 = rate(plus(x, k1, h / 2)), k3 = rate(plus(x, k2, h / 2)),
                        k4 = rate(plus(x, k3, h));
        x = {x.tau + h / 6 * (k1.tau + 2 * k2.tau + 2 * k3.tau + k4.tau),
             x.p + h / 6 * (k1.p + 2 * k2.p + 2 * k3.p + k4.p), x.M + h / 6 * (k1.M + 2 * k2.M + 2 * k3.M + k4.M),
             x.a + h / 6 * (k1.a + 2 * k2.a + 2 * k3.a + k4.a)};
    }
    return x;
}

// Modified Cam-Clay, normally consolidated at p0, sheared undrained in
// triaxial compression: failure on the critical state line at
// p_f = p0 2^(-(lambda - kappa) / lambda), q_f = M p_f.
inline double camClayUndrainedFailurePressure(double p0, double lambda, double kappa) {
    return p0 * std::pow(2.0, -(lambda - kappa) / lambda);
}

}  // namespace new_template_test

#endif
