#ifndef VESK_MATERIALS_ELASTOPLASTIC_SANISANDCONSTANTS_H
#define VESK_MATERIALS_ELASTOPLASTIC_SANISANDCONSTANTS_H

// The SANISAND 2004 constants as its statements give them (sanisand2004 and
// sanisand2004_legacy), checked for their meaning in the statement's order:
// a void ratio, moduli, pressures and critical-state ratios above zero (the
// elasticity divides by them, the critical state line starts from them);
// the ratio c of the critical stress ratios in extension and compression
// above 0.5 and at most 1 (PlasticConstants.h);
// the slope and exponent of the critical state line, the yield surface's
// size, the hardening, bounding, dilatancy and fabric constants and the
// pressure floor not below zero; Poisson's ratio inside (-1, 0.5); the mass
// density not below zero and the initial confinement a compression; the
// void ratio below the loosest the laws hold (SanisandVoidRatio.h). A
// negative void ratio ran a triaxial test to a deviator of 1.58 GPa.
#include "domain/ParameterChecks.h"
#include "materials/elastoplastic/PlasticConstants.h"
#include "materials/elastoplastic/SanisandVoidRatio.h"

struct Sanisand2004Constants {
    double mass_density, e0, G0, poisson_ratio, Pat, p_cut, Mc, c, lambda_c, xi, ec_ref, m, h0, ch, nb, A0, nd,
        z_max, cz, initial_confining_stress;

    // pCutUnit: the legacy statement gives p_cut as a factor of Pat, the
    // newer one as a pressure.
    ParameterChecks checks(const char* pCutUnit) const {
        ParameterChecks k;
        k.notNegative("mass_density", mass_density, " kg/m^3")
            .positive("e0", e0)
            .positive("sanisand2004_G0", G0)
            .require(poisson_ratio > -1.0 && poisson_ratio < 0.5, "poisson_ratio", poisson_ratio,
                     "must lie between -1 and 0.5, both excluded")
            .positive("sanisand2004_Pat", Pat, " Pa")
            .notNegative("sanisand2004_p_cut", p_cut, pCutUnit)
            .positive("sanisand2004_Mc", Mc);
        extensionRatioChecks(k, "sanisand2004_c", c)
            .notNegative("sanisand2004_lambda_c", lambda_c)
            .notNegative("sanisand2004_xi", xi)
            .positive("sanisand2004_ec_ref", ec_ref)
            .notNegative("sanisand2004_m", m)
            .notNegative("sanisand2004_h0", h0)
            .notNegative("sanisand2004_ch", ch)
            .require(sanisand::voidRatioHolds(e0, ch), "e0", e0, sanisand::voidRatioRule(ch, "sanisand2004_ch"))
            .notNegative("sanisand2004_nb", nb)
            .notNegative("sanisand2004_A0", A0)
            .notNegative("sanisand2004_nd", nd)
            .notNegative("sanisand2004_z_max", z_max)
            .notNegative("sanisand2004_cz", cz)
            .notNegative("initial_confining_stress", initial_confining_stress, " Pa");
        return k;
    }
};

#endif
