/*
 * Builds a non-associated Drucker-Prager material with an Armstrong-Frederick back stress from an
 * array of fourteen constants. The statement checks the start against the apex and passes on the
 * angle and cohesion as given. The first constructor derives k0 and beta from them and packs the
 * array; the second reads the array by position to build the components. It reports no stored
 * plastic energy.
 */
#include "materials/elastoplastic/HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent.h"

#include "domain/ClassRegistry.h"
#include "domain/StatementMaker.h"
#include "materials/elastoplastic/PlasticConstants.h"
#include "materials/nd/ElasticLaws.h"

#include <cmath>

VESK_REGISTER(NDMaterialLT, HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent, 4008);

// The statement's constants lie in their ranges (its command checks them
// against commands/parameter_range_table.cpp); the start is checked here
// against the surface's apex, a rule of three of them.
VESK_STATEMENT(NDMaterialLT, HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent,
               [](int number, double mass_density, double elastic_modulus, double poisson_ratio,
                  double friction_angle, double cohesion, double rounded_distance, double armstrong_frederick_ha,
                  double armstrong_frederick_cr, double isotropic_hardening_rate, double initial_confining_stress,
                  double plastic_flow_xi, double plastic_flow_kd) {
                   // Unlike the template models' statements, this one passes the friction angle
                   // and cohesion unconverted; the constructor derives the slope and beta, so
                   // converting here would apply the formula twice.
                   return elastic_laws::isotropicMadeChecked<
                       HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent>(
                       [&] {
                           ParameterChecks checks;
                           // The lambda's deduced return type is a value, so the result does not
                           // refer to the local checks after the lambda ends.
                           return hyperbolicConeChecks(checks, friction_angle, cohesion, initial_confining_stress);
                       }(),
                       number,
                       mass_density, elastic_modulus, poisson_ratio, friction_angle, cohesion, rounded_distance,
                       armstrong_frederick_ha, armstrong_frederick_cr, isotropic_hardening_rate,
                       initial_confining_stress, plastic_flow_xi, plastic_flow_kd);
               });

// The header declares both this template and the next extern. Instantiating one does not emit the
// members of the other, so each needs its own definition, with the same arguments as in the
// header.
template class ClassicElastoplasticMaterial<
    LinearIsotropic3D_EL, DruckerPrager_YF<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    DruckerPragerNonAssociate_PF<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    MaterialInternalVariables<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent>;
template class ClassicElastoplasticMaterialIndependent<
    LinearIsotropic3D_EL, DruckerPrager_YF<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    DruckerPragerNonAssociate_PF<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV,
    HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent, 14>;

namespace {
// At 30 degrees this is 6 * 0.5 / 2.5 = 1.2. The template models' slopeOfAngle gives 0.480 for the
// same angle because their surface is scaled differently, so the two are not interchangeable.
double frictionSlope(double phi) { return 6.0 * std::sin(phi) / (3.0 - std::sin(phi)); }
// For 10 kPa at 30 degrees, beta = 51.96 / 4.33 = 12 kPa. Without rounding the surface then meets
// the pressure axis at sqrt(3) * beta / k0 = 17.3 kPa of tension, which is cohesion / tan(phi).
double cohesionTerm(double phi, double c) { return 6.0 * c * std::cos(phi) / (std::sqrt(3.0) * (3.0 - std::sin(phi))); }
}  // namespace

// The braced list is positional and has to follow the order of the labels in the header: k0 sits
// fourth, before the angle it comes from, and beta last.
HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent::
    HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent(int tag, double rho, double E, double nu,
                                                                     double friction_angle, double cohesion,
                                                                     double rounded_distance, double ha, double cr,
                                                                     double H_k, double p0, double xi, double Kd,
                                                                     const IntegrationSettings& settings)
    : HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent(
          tag,
          Parameters{rho, E, nu, frictionSlope(friction_angle), friction_angle, cohesion, rounded_distance, ha, cr, H_k,
                     p0, xi, Kd, cohesionTerm(friction_angle, cohesion)},
          settings) {}

// Takes k0 from p[3] and beta from p[13] as stored and does not derive them again, so an array
// with a changed angle p[4] or cohesion p[5] but old derived values keeps the old surface. The
// rounding length p[6] goes to both yield function and flow, and p[10] is the initial pressure.
// LinearHardeningScalar_EV takes the rate p[9] before the starting slope p[3].
HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent::
    HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent(int tag, const Parameters& p,
                                                                     const IntegrationSettings& settings)
    : HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependentBase(
          tag, p, p[10], LinearIsotropic3D_EL(p[1], p[2]),
          DruckerPrager_YF<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>(p[6], p[13]),
          DruckerPragerNonAssociate_PF<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>(p[11], p[12],
                                                                                                         p[6]),
          AtmosphericArmstrongFrederickTensor_EV(p[7], p[8]), LinearHardeningScalar_EV(p[9], p[3]), settings) {}

// Goes straight to the array constructor, so no slope or beta is computed for the empty material.
HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent::
    HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent()
    : HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent(0, Parameters{}) {}

// The cone stores nothing, as the template's Drucker-Prager cones: its
// hardening variables are ratios the pressure scales, and their energy
// weighted by the step's mean pressure, with the plastic volume change's work,
// came to -48 J/m^3 where 40 J/m^3 of plastic work was done. The whole
// plastic work is dissipated.
double HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent::plasticFreeEnergyIncrement() const {
    return 0.0;
}
