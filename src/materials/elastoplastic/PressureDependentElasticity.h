#ifndef VESK_MATERIALS_ELASTOPLASTIC_PRESSUREDEPENDENTELASTICITY_H
#define VESK_MATERIALS_ELASTOPLASTIC_PRESSUREDEPENDENTELASTICITY_H

// Isotropic elasticities whose moduli follow the stress (and, for the sand
// model, the void ratio): each gives the isotropic stiffness of the moduli it
// computes at the stress it is asked about.

#include <algorithm>
#include <cmath>
#include <ostream>

#include "materials/elastoplastic/ClassicElastoplasticityGlobals.h"
#include "materials/elastoplastic/LinearIsotropic3D_EL.h"

class sanisand2004_e_EV;

// Duncan-Chang: E = pa K (|c| / pa)^n with c the smaller of the most
// compressive principal stress s3 and sigma3_max.
class DuncanChang_EL : public elastoplastic::RecordedComponent<DuncanChang_EL, elastoplastic::failedToSend> {
public:
    static constexpr const char* className = "DuncanChang_EL";
    DuncanChang_EL(double K = 0.0, double pa = 0.0, double n = 0.0, double nu = 0.0, double sigma3_max = 0.0)
        : K(K), pa(pa), n(n), nu(nu), sigma3_max(sigma3_max) {}

    template <class Vars>
    void operator()(const elastoplastic::Tensor2& sigma, const Vars&, elastoplastic::Tensor4& Ee) const {
        const auto [p, q, theta] = ClassicElastoplasticityGlobals::getpqtheta(sigma);
        const double s3 = 2.0 / 3.0 * q * std::cos(3.141592653589793 * theta / 180.0 + 2.0943951023931953) - p;
        const double c = sigma3_max < s3 ? sigma3_max : s3;
        const double E = pa * K * std::pow(std::fabs(c) / pa, n);
        elastoplastic::isotropicStiffness(nu * E / ((1.0 - 2.0 * nu) * (1.0 + nu)), E / (2.0 * (1.0 + nu)), Ee);
    }
    // d(E(sigma):m)/dsigma = (E1:m) (x) dE/dsigma, E1 the stiffness of a unit
    // Young's modulus, dE/dsigma = n E / c dc/dsigma: c follows s3 (zero
    // where sigma3_max caps it), and s3 = (2/3) q cos(theta + 2 pi / 3) - p
    // moves with q, theta and p.
    template <class Vars>
    void stiffnessDerivative(const elastoplastic::Tensor2& sigma, const Vars&, const elastoplastic::Tensor2& m,
                             elastoplastic::Tensor4& D) const {
        D = elastoplastic::Tensor4{};
        const auto [p, q, theta] = ClassicElastoplasticityGlobals::getpqtheta(sigma);
        const double phi = 3.141592653589793 * theta / 180.0 + 2.0943951023931953;
        const double s3 = 2.0 / 3.0 * q * std::cos(phi) - p;
        if (sigma3_max < s3 || s3 == 0.0) return;
        elastoplastic::Tensor2 dq, dtheta;
        ClassicElastoplasticityGlobals::dq_dsigma_ij(sigma, dq);
        ClassicElastoplasticityGlobals::dtheta_dsigma_ij(sigma, dtheta);
        elastoplastic::Tensor2 ds3 =
            (2.0 / 3.0 * std::cos(phi)) * dq - (2.0 / 3.0 * q * std::sin(phi)) * dtheta;
        for (int d : {0, 4, 8}) ds3[d] += 1.0 / 3.0;
        const double E = pa * K * std::pow(std::fabs(s3) / pa, n);
        elastoplastic::Tensor4 unit;
        elastoplastic::isotropicStiffness(nu / ((1.0 - 2.0 * nu) * (1.0 + nu)), 1.0 / (2.0 * (1.0 + nu)), unit);
        D = (n * E / s3) * elastoplastic::outer(unit * m, ds3);
    }

    void record(RecordIO& r) { r.doubles(Wrap::no, K, pa, n, nu, sigma3_max); }

private:
    double K, pa, n, nu, sigma3_max;
};

// Cam-Clay: bulk modulus K = (1 + e) p / kappa with e = e0 - kappa ln p, and
// Poisson's ratio nu. It has a stiffness only where K > 0: at a positive mean
// pressure with a positive specific volume 1 + e. Elsewhere (a mean pressure
// at or below zero, where ln p has no value) it answers a zero stiffness and
// says, when asked, that the stress is outside its domain, so that an
// integration that reaches such a stress fails instead of carrying NaN.
class CamClay_EL : public elastoplastic::RecordedComponent<CamClay_EL, elastoplastic::failedToSend> {
public:
    static constexpr const char* className = "CamClay_EL";
    CamClay_EL(double e0 = 0.0, double kappa = 0.0, double nu = 0.0) : e0(e0), kappa(kappa), nu(nu) {}

    template <class Vars>
    void operator()(const elastoplastic::Tensor2& sigma, const Vars&, elastoplastic::Tensor4& Ee) const {
        const double K = bulkModulus(elastoplastic::pressure(sigma));
        if (!(K > 0.0)) {
            Ee = elastoplastic::Tensor4{};
            return;
        }
        elastoplastic::isotropicStiffness(3.0 * K * nu / (1.0 + nu), 3.0 * K * (1.0 - 2.0 * nu) / (2.0 * (1.0 + nu)), Ee);
    }
    bool admissible(const elastoplastic::Tensor2& sigma, std::ostream* why) const {
        const double p = elastoplastic::pressure(sigma);
        if (bulkModulus(p) > 0.0) return true;
        if (why != nullptr)
            *why << "CamClay: no elastic stiffness at the mean pressure p = " << p
                 << (p > 0.0 ? " (the specific volume 1 + e0 - kappa ln p is not positive there)"
                             : " (the Cam-Clay elasticity needs p > 0)")
                 << "; the step is not integrated." << std::endl;
        return false;
    }
    // The specific volume 1 + e0 - kappa ln p at p > 0.
    double specificVolume(double p) const { return 1.0 + e0 - kappa * std::log(p); }

    // The energy the elasticity stores from the stress `from` to the stress
    // `to` (both admissible): the change of W = kappa int dp / v(p) +
    // s:s / (4 G(p)), G = g K the shear modulus at the pressure p. The
    // volumetric part is the work p d eps_v of the law itself (d eps_v = kappa
    // dp / (v p) in compression), whatever the path between the two
    // pressures; the deviatoric part is s:de at a held pressure. The
    // integral is taken in ln p by five-point Gauss-Legendre rules over
    // stretches of at most 0.25 in ln p, exact to round-off for this smooth
    // integrand.
    double storedEnergyChange(const elastoplastic::Tensor2& from, const elastoplastic::Tensor2& to) const {
        static constexpr double x[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831,
                                        0.9061798459386640};
        static constexpr double w[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889,
                                        0.4786286704993665, 0.2369268850561891};
        const double pa = elastoplastic::pressure(from), pb = elastoplastic::pressure(to);
        const double ua = std::log(pa), ub = std::log(pb);
        const int panels = std::max(1, static_cast<int>(std::ceil(std::fabs(ub - ua) / 0.25)));
        const double h = (ub - ua) / panels;
        double volumetric = 0.0;
        for (int k = 0; k < panels; ++k) {
            const double mid = ua + (k + 0.5) * h;
            for (int i = 0; i < 5; ++i) {
                const double u = mid + 0.5 * h * x[i];
                volumetric += w[i] * std::exp(u) / (1.0 + e0 - kappa * u);
            }
        }
        volumetric *= 0.5 * h * kappa;
        const double g = 3.0 * (1.0 - 2.0 * nu) / (2.0 * (1.0 + nu));
        auto deviatoric = [&](const elastoplastic::Tensor2& sigma, double p) {
            const elastoplastic::Tensor2 sd = elastoplastic::dev(sigma);
            return elastoplastic::dot(sd, sd) / (4.0 * g * bulkModulus(p));
        };
        return volumetric + deviatoric(to, pb) - deviatoric(from, pa);
    }
    // v p / kappa, v the specific volume; not a number at p <= 0.
    double bulkModulus(double p) const { return p > 0.0 ? specificVolume(p) * p / kappa : std::nan(""); }

    // The stress after the strain increment deps from sigma (admissible), the
    // rate law d sigma = E(sigma) : d eps integrated exactly along the
    // straight strain path, and its derivative D = d sigma_new / d deps.
    // With v = 1 + e0 - kappa ln p, dp = -K d eps_v gives d ln v = d eps_v:
    // v_new = v exp(tr deps) and p_new = p exp((v - v_new) / kappa), a
    // positive pressure whatever the increment. The deviator grows at 2 G =
    // 2 g K (g = 3 (1 - 2 nu) / (2 (1 + nu))), and along the path
    // int K dt = -(p_new - p) / tr(deps) =: K_s, so s_new = s + 2 g K_s dev(deps).
    // The stress is a function of the strain along any one direction of
    // straining: an elastic cycle back along its path returns to its start
    // at any number of steps.
    template <class Vars>
    void integrate(const elastoplastic::Tensor2& sigma, const elastoplastic::Tensor2& deps, const Vars&,
                   elastoplastic::Tensor2& out, elastoplastic::Tensor4& D) const {
        const double p = elastoplastic::pressure(sigma);
        const double v = specificVolume(p);
        const double Kc = v * p / kappa;  // bulkModulus(p), its logarithm taken once
        const double ev = elastoplastic::trace(deps);
        const double pNew = p * std::exp(-v * std::expm1(ev) / kappa);
        const double Knew = v * std::exp(ev) * pNew / kappa;
        const double dp = p * std::expm1(-v * std::expm1(ev) / kappa);
        const double Ks = ev != 0.0 ? -dp / ev : Kc;
        // dK_s / d eps_v: (K_new - K_s) / eps_v, or at a vanishing eps_v its
        // limit -K K' / 2, K' = dK/dp = (v - kappa) / kappa.
        const double dKs = std::fabs(ev) > 1e-8 ? (Knew - Ks) / ev : -0.5 * Kc * (v - kappa) / kappa;
        const double g = 3.0 * (1.0 - 2.0 * nu) / (2.0 * (1.0 + nu));
        // The symmetric part of the deviatoric increment (the shear of an
        // increment given on one side of the diagonal counts as both halves).
        elastoplastic::Tensor2 e = elastoplastic::dev(deps);
        for (int i = 0; i < 3; ++i)
            for (int j = i + 1; j < 3; ++j) e[3 * i + j] = e[3 * j + i] = 0.5 * (e[3 * i + j] + e[3 * j + i]);
        out = elastoplastic::dev(sigma);
        for (int i = 0; i < 9; ++i) out[i] += 2.0 * g * Ks * e[i];
        for (int d : {0, 4, 8}) out[d] -= pNew;
        elastoplastic::isotropicStiffness(Knew - 2.0 / 3.0 * g * Ks, g * Ks, D);
        for (int i = 0; i < 9; ++i)
            for (int d : {0, 4, 8}) D(i, d) += 2.0 * g * dKs * e[i];
    }

    void record(RecordIO& r) { r.doubles(Wrap::no, e0, kappa, nu); }

private:
    double e0, kappa, nu;
};

namespace elastoplastic {
// The SANISAND 2004 shear modulus G0 Pat (2.97 - e)^2 / (1 + e) sqrt(p / Pat)
// at the void ratio e and the pressure p.
inline double sanisand2004ShearModulus(double G0, double Pat, double e, double p) {
    return G0 * Pat * (2.97 - e) * (2.97 - e) / (1.0 + e) * std::sqrt(p / Pat);
}
}  // namespace elastoplastic

// SANISAND 2004: G = G0 Pat (2.97 - e)^2 / (1 + e) sqrt(max(p, Pat) / Pat),
// with e the material's current void ratio (its sanisand2004_e_EV).
class sanisand2004_EL : public elastoplastic::RecordedComponent<sanisand2004_EL, elastoplastic::failedToSend> {
public:
    static constexpr const char* className = "sanisand2004_EL";
    sanisand2004_EL(double G0 = 0.0, double Pat = 0.0, double nu = 0.0) : G0(G0), Pat(Pat), nu(nu) {}

    template <class Vars>
    void operator()(const elastoplastic::Tensor2& sigma, const Vars& vars, elastoplastic::Tensor4& Ee) const {
        const double p = elastoplastic::pressure(sigma);
        const double e = vars.template get<sanisand2004_e_EV>().a;
        const double pm = Pat > p ? Pat : p;
        const double G = elastoplastic::sanisand2004ShearModulus(G0, Pat, e, pm);
        const double E = 2.0 * (1.0 + nu) * G;
        elastoplastic::isotropicStiffness(nu * E / ((1.0 - 2.0 * nu) * (1.0 + nu)), G, Ee);
    }

    void record(RecordIO& r) { r.doubles(Wrap::no, G0, Pat, nu); }

private:
    double G0, Pat, nu;
};

#endif
