#ifndef VESK_MATERIALS_NEW_TEMPLATE_BUILDERS_H
#define VESK_MATERIALS_NEW_TEMPLATE_BUILDERS_H

// Builders of the standard component-assembled models: the store layout and
// the components of each, checked before the material is made. Each returns
// the material, or null after writing the reason to `why`. `settings` are
// the method (0 explicit, 1 implicit, 2 implicit with substep doubling,
// 3 scaled explicit), sub-increments, iterations and the two tolerances.
// p0 is the initial isotropic confining pressure (compression positive).

#include <ostream>

class NewTemplate3Dep;

namespace new_template {

struct Settings {
    int method = 0;
    int subincrements = 1;
    int maxIterations = 40;
    double tolerance1 = 1e-7;
    double tolerance2 = 1e-7;
};

// Von Mises with radius k (the uniaxial yield stress): perfectly plastic;
// isotropic hardening dk = H deps_eq; linear kinematic hardening
// dalpha = ha dev(deps_p); Armstrong-Frederick dalpha = 2/3 ha deps_p - Cr
// deps_eq alpha.
NewTemplate3Dep* vonMisesPP(int tag, double rho, double E, double nu, double k, double p0, const Settings& s,
                            std::ostream& why);
NewTemplate3Dep* vonMisesIH(int tag, double rho, double E, double nu, double k, double H, double p0,
                            const Settings& s, std::ostream& why);
NewTemplate3Dep* vonMisesKH(int tag, double rho, double E, double nu, double k, double ha, double p0,
                            const Settings& s, std::ostream& why);
NewTemplate3Dep* vonMisesAF(int tag, double rho, double E, double nu, double k, double ha, double Cr, double p0,
                            const Settings& s, std::ostream& why);

// Drucker-Prager with the cone slope M (q/p at failure): perfectly plastic;
// Armstrong-Frederick kinematic hardening (ha, Cr); isotropic hardening of
// M (dM = H deps_eq).
NewTemplate3Dep* druckerPragerPP(int tag, double rho, double E, double nu, double M, double p0, const Settings& s,
                                 std::ostream& why);
NewTemplate3Dep* druckerPragerKH(int tag, double rho, double E, double nu, double M, double ha, double Cr, double p0,
                                 const Settings& s, std::ostream& why);
NewTemplate3Dep* druckerPragerIH(int tag, double rho, double E, double nu, double M, double H, double p0,
                                 const Settings& s, std::ostream& why);

// Modified Cam-Clay with e-ln p elasticity: reference void ratio e0, critical
// stress ratio M, slopes lambda and kappa, Poisson's ratio, the floor K_c of
// the bulk modulus, the preconsolidation pressure pc and the initial
// confining pressure p0.
NewTemplate3Dep* camClay(int tag, double rho, double e0, double M, double lambda, double kappa, double nu, double Kc,
                         double pc, double p0, const Settings& s, std::ostream& why);

// SANISAND 2004: the 19 constants in the order mass density, e0, G0, nu,
// Pat, p_cut (the k_c factor of the elastic pressure floor), Mc, c,
// lambda_c, xi, ec_ref, m, h0, ch, nb, A0, nd, z_max, cz; back-stress ratio
// and fabric start at zero under the isotropic confining pressure p0.
NewTemplate3Dep* sanisand2004(int tag, const double (&constants)[19], double p0, const Settings& s,
                              std::ostream& why);

// SANISAND 2008: the 23 constants in store order mass density, e0, G0, K0,
// Pat, k_c, alpha_cc, c, lambda, xi, ec_ref, m, h0, ch, nb, A0, nd, p_r,
// rho_c, theta_c, X, cz, z_max; the cap pressure starts at p0, the back-stress
// ratio and the fabric at zero, under the isotropic confining pressure pIn.
NewTemplate3Dep* sanisand2008(int tag, const double (&constants)[23], double p0, double pIn, const Settings& s,
                              std::ostream& why);

}  // namespace new_template

#endif
