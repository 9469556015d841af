#ifndef VESK_MATERIALS_ELASTOPLASTIC_HYPERBOLICDRUCKERPRAGERNONASSOCIATEARMSTRONGFREDERICKINDEPENDENT_H
#define VESK_MATERIALS_ELASTOPLASTIC_HYPERBOLICDRUCKERPRAGERNONASSOCIATEARMSTRONGFREDERICKINDEPENDENT_H

#include "materials/elastoplastic/ArmstrongFrederick_EV.h"
#include "materials/elastoplastic/ClassicElastoplasticMaterialIndependent.h"
#include "materials/elastoplastic/DruckerPrager.h"
#include "materials/elastoplastic/LinearHardeningScalar_EV.h"
#include "materials/elastoplastic/LinearIsotropic3D_EL.h"

class HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent;

using HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependentBase = ClassicElastoplasticMaterialIndependent<
    LinearIsotropic3D_EL, DruckerPrager_YF<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    DruckerPragerNonAssociate_PF<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV,
    HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent, 14>;

extern template class ClassicElastoplasticMaterial<
    LinearIsotropic3D_EL, DruckerPrager_YF<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    DruckerPragerNonAssociate_PF<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    MaterialInternalVariables<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent>;
extern template class ClassicElastoplasticMaterialIndependent<
    LinearIsotropic3D_EL, DruckerPrager_YF<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    DruckerPragerNonAssociate_PF<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV,
    HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent, 14>;

// A Drucker-Prager surface rounded at its apex by a hyperbola,
// f = sqrt(r:r + (2/3) k^2 a^2) - sqrt(2/3) k p - sqrt(2) beta, r = s - p alpha
// (DruckerPrager.h), from a friction angle phi (radians) and a cohesion c:
// k0 = 6 sin(phi) / (3 - sin(phi)), beta = 6 c cos(phi) / (sqrt(3) (3 - sin(phi))),
// so that at k0 the far cone is the Mohr-Coulomb surface on its compression
// meridian; a is the rounding length. Flow: m = r/D - (xi/3) (sqrt(2/3) Kd - |s|/p) delta;
// an Armstrong-Frederick back stress (ha / 101325 Pa, cr) and k hardening at
// H_k sqrt((2/3) m:m); linear isotropic elasticity; initial stress -p0 times
// the identity. Energy increments: the strain energy, the free energy
// p_mean [((k - k0)^2 - (k_c - k0)^2) / (2 H_k) + (3 pa / (2 ha)) dalpha:alpha_mean - tr(deps_p)]
// (p_mean the mean pressure of the step, each hardening term only where its
// modulus is not zero) and the dissipation, the plastic work less it.
class HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent
    : public HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependentBase {
public:
    static const int classTag;
    static constexpr const char* className = "HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent";
    static constexpr Labels labels = {"_rho", "_E",  "_nu",  "_k0", nullptr, nullptr, "_rounded_length",
                                      "_ha",  "_cr", "_H_k", "_p0", "_xi",   "_Kd",   "beta"};
    static constexpr bool reportsEnergy = true;

    // k0 and beta are derived from the friction angle and the cohesion; the
    // parameters keep all fourteen (rho, E, nu, k0, friction_angle, cohesion,
    // rounded_distance, ha, cr, H_k, p0, xi, Kd, beta).
    HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent(
        int tag, double rho, double E, double nu, double friction_angle, double cohesion, double rounded_distance,
        double ha, double cr, double H_k, double p0, double xi, double Kd,
        const IntegrationSettings& settings = IntegrationSettings::processDefault());
    HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent(
        int tag, const Parameters& p, const IntegrationSettings& settings = IntegrationSettings::processDefault());
    // An empty material for a restart record.
    HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent();

    // The plastic free energy of the step being committed: none (see the source).
    double plasticFreeEnergyIncrement() const;
};

#endif
