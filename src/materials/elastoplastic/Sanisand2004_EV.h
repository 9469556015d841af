#ifndef VESK_MATERIALS_ELASTOPLASTIC_SANISAND2004_EV_H
#define VESK_MATERIALS_ELASTOPLASTIC_SANISAND2004_EV_H

// The internal variables of the SANISAND 2004 sand model. They read each
// other through the holder of the material's variables, which must hold all
// of them and the yield-surface size (a LinearHardeningScalar_EV):
//   sanisand2004_alpha_EV     back-stress ratio alpha, driven towards the bounding surface
//   sanisand2004_alpha_in_EV  alpha at the last load reversal (no rate; reset on reversal)
//   sanisand2004_z_EV         fabric tensor z, moved only by dilatant flow
//   sanisand2004_e_EV         void ratio e, following the volumetric strain of every step
// Their rates have no derivatives here: a model built on them integrates
// with the explicit methods. Signs: tension positive, p = -tr(sigma)/3.
// Where the mean pressure is not positive the rates take no power of it:
// the plastic modulus and the state line's pressure term are zero there.

#include <cmath>
#include <iostream>

#include "materials/elastoplastic/EvolvingVariable.h"
#include "materials/elastoplastic/LinearHardeningScalar_EV.h"

class sanisand2004_alpha_EV;
class sanisand2004_alpha_in_EV;
class sanisand2004_e_EV;

namespace elastoplastic {
// The unit deviatoric direction n = (s - p alpha) / |s - p alpha| (plain
// norm); false, with n zero, where s equals p alpha.
inline bool sanisandDirection(const Tensor2& sigma, const Tensor2& alpha, Tensor2& n) {
    const double p = pressure(sigma);
    const Tensor2 d = dev(sigma) - p * alpha;
    const double length = norm(d);
    n = length != 0.0 ? (1.0 / length) * d : Tensor2{};
    return length != 0.0;
}
// cos 3theta of a unit deviatoric direction, -sqrt(6) tr(n^3): 1 in triaxial
// compression and -1 in triaxial extension (tension positive).
inline double sanisandCos3Theta(const Tensor2& n) { return -2.449489742783178 * dot(product(n, n), n); }
// The Lode factor g = 2c / ((1 + c) - (1 - c) cos 3theta), c = Me / Mc: 1 in
// triaxial compression, c in triaxial extension.
inline double sanisandLodeFactor(double c, double cos3theta) {
    return 2.0 * c / ((1.0 + c) - (1.0 - c) * cos3theta);
}
}  // namespace elastoplastic

class sanisand2004_alpha_EV : public EvolvingVariable<elastoplastic::Tensor2, sanisand2004_alpha_EV> {
public:
    static constexpr const char* name = "alpha";
    static constexpr const char* className = "sanisand2004_alpha_EV";

    sanisand2004_alpha_EV(double G0 = 0, double h0 = 0, double ch = 0, double Pat = 0, double Me = 0, double Mc = 0,
                          double ec_ref = 0, double lambda_c = 0, double xi = 0, double nb = 0,
                          const elastoplastic::Tensor2& alpha0 = {})
        : EvolvingVariable(alpha0), G0(G0), h0(h0), ch(ch), Pat(Pat), Me(Me), Mc(Mc), ec_ref(ec_ref),
          lambda_c(lambda_c), xi(xi), nb(nb) {}

    // (2 h / 3) (alpha_b n - alpha): h = b0 / ((alpha - alpha_in) : n), or
    // b0 / 1e-12 when that product is not positive, b0 = G0 h0 (1 - ch e) (p/Pat)^-0.5
    // (0 at p <= 0); alpha_b = sqrt(2/3) (g(theta) Mc exp(-nb psi) - m) with the Lode factor
    // g = 2c / ((1 + c) - (1 - c) cos 3theta), c = Me/Mc, cos 3theta = -sqrt(6) tr(n^3),
    // and the state parameter psi = e - (ec_ref - lambda_c (p/Pat)^xi) (e - ec_ref at p <= 0).
    template <class Vars>
    elastoplastic::Tensor2 getDerivative(const elastoplastic::Tensor2&, const elastoplastic::Tensor2& sigma,
                                         const Vars& vars) const {
        elastoplastic::Tensor2 n;
        if (!elastoplastic::sanisandDirection(sigma, a, n)) return {};
        const double e = vars.template get<sanisand2004_e_EV>().a;
        const double m = vars.template get<LinearHardeningScalar_EV>().a;
        const elastoplastic::Tensor2& alphaIn = vars.template get<sanisand2004_alpha_in_EV>().a;
        const double p = elastoplastic::pressure(sigma);
        const double X = elastoplastic::dot(a - alphaIn, n);
        const bool compressed = p > 0.0;
        const double b0 = compressed ? G0 * h0 * (1.0 - ch * e) / std::sqrt(p / Pat) : 0.0;
        const double h = X > 0.0 ? b0 / X : b0 / 1e-12;
        const double g = elastoplastic::sanisandLodeFactor(Me / Mc, elastoplastic::sanisandCos3Theta(n));
        const double psi = e - (ec_ref - (compressed ? lambda_c * std::pow(p / Pat, xi) : 0.0));
        const double alpha_b = 0.816496580928 * (g * Mc * std::exp(-nb * psi) - m);
        return (2.0 * h / 3.0) * (alpha_b * n - a);
    }

    // The ten constants, a reserved 0, the current and the committed alpha.
    void record(RecordIO& r);

private:
    double G0, h0, ch, Pat, Me, Mc, ec_ref, lambda_c, xi, nb;
};

class sanisand2004_alpha_in_EV : public EvolvingVariable<elastoplastic::Tensor2, sanisand2004_alpha_in_EV> {
public:
    static constexpr const char* name = "alpha_in";
    static constexpr const char* className = "sanisand2004_alpha_in_EV";

    explicit sanisand2004_alpha_in_EV(const elastoplastic::Tensor2& alpha0 = {}) : EvolvingVariable(alpha0) {}

    template <class Vars>
    elastoplastic::Tensor2 getDerivative(const elastoplastic::Tensor2&, const elastoplastic::Tensor2&,
                                         const Vars&) const {
        return {};
    }
    // A load reversal ((alpha - alpha_in) : n not positive) takes alpha_in to
    // the current alpha, and says so on standard output.
    template <class Vars>
    void evolve(double, const elastoplastic::Tensor2&, const elastoplastic::Tensor2&, const elastoplastic::Tensor2& sigma,
                const Vars& vars) {
        const elastoplastic::Tensor2& alpha = vars.template get<sanisand2004_alpha_EV>().a;
        elastoplastic::Tensor2 n;
        elastoplastic::sanisandDirection(sigma, alpha, n);
        const double unload_prod = elastoplastic::dot(alpha - a, n);
        if (unload_prod > 0.0 || std::isnan(unload_prod)) return;
        std::cout << "(updating alpha_in) unload_prod = " << unload_prod << std::endl;
        a = alpha;
    }

    // The current and the committed alpha_in.
    void record(RecordIO& r);
};

class sanisand2004_z_EV : public EvolvingVariable<elastoplastic::Tensor2, sanisand2004_z_EV> {
public:
    static constexpr const char* name = "z";
    static constexpr const char* className = "sanisand2004_z_EV";

    sanisand2004_z_EV(double A0 = 0, double cz = 0, double z_max = 0, double Pat = 0, double Me = 0, double Mc = 0,
                      double ec_ref = 0, double lambda_c = 0, double xi = 0, double nd = 0,
                      const elastoplastic::Tensor2& z0 = {})
        : EvolvingVariable(z0), A0(A0), cz(cz), z_max(z_max), Pat(Pat), Me(Me), Mc(Mc), ec_ref(ec_ref),
          lambda_c(lambda_c), xi(xi), nd(nd) {}

    // -cz <tr m> (z_max n + z): only dilatant flow (tr m > 0) moves the fabric.
    template <class Vars>
    elastoplastic::Tensor2 getDerivative(const elastoplastic::Tensor2& m, const elastoplastic::Tensor2& sigma,
                                         const Vars& vars) const {
        elastoplastic::Tensor2 n;
        elastoplastic::sanisandDirection(sigma, vars.template get<sanisand2004_alpha_EV>().a, n);
        const double trm = elastoplastic::trace(m);
        const double dilation = trm > 0.0 ? trm : 0.0;
        return (-cz * dilation) * (z_max * n + a);
    }

    // The ten constants, the current and the committed z.
    void record(RecordIO& r);

private:
    double A0, cz, z_max, Pat, Me, Mc, ec_ref, lambda_c, xi, nd;
};

class sanisand2004_e_EV : public EvolvingVariable<double, sanisand2004_e_EV> {
public:
    static constexpr const char* name = "e";
    static constexpr const char* className = "sanisand2004_e_EV";

    explicit sanisand2004_e_EV(double e0 = 0.0) : EvolvingVariable(e0) {}

    template <class Vars>
    double getDerivative(const elastoplastic::Tensor2&, const elastoplastic::Tensor2&, const Vars&) const {
        return 0.0;
    }
    // The void ratio of a strain increment from the committed state:
    // de = (1 + e) tr(d epsilon), elastic and plastic alike, so it follows
    // the whole volume change of every step (not a rate of the multiplier).
    void followStrain(const elastoplastic::Tensor2& depsilon) {
        a = a_committed + (1.0 + a_committed) * elastoplastic::trace(depsilon);
    }

    // The current and the committed void ratio.
    void record(RecordIO& r);
};

#endif
