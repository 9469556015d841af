/*
 * Builds the Drucker-Prager material with non-associated flow and an Armstrong-Frederick back
 * stress from ten constants. Statement input arrives as separate numbers, is gathered into a
 * Parameters list and is then split by index among the elastic law, the flow rule and the two
 * hardening variables. The default constructor takes the same path with an empty list, so there is
 * one place where the components are set up.
 */
#include "materials/elastoplastic/DruckerPragerNonAssociateArmstrongFrederickIndependent.h"

#include "domain/ClassRegistry.h"
#include "domain/StatementMaker.h"
#include "materials/elastoplastic/PlasticConstants.h"
#include "materials/nd/ElasticLaws.h"

VESK_REGISTER(NDMaterialLT, DruckerPragerNonAssociateArmstrongFrederickIndependent, 4007);

// The statement's constants lie in their ranges: its command checks them
// against the table of admissible ranges (commands/parameter_range_table.cpp)
// before the maker runs.
VESK_STATEMENT(NDMaterialLT, DruckerPragerNonAssociateArmstrongFrederickIndependent,
               [](int number, double mass_density, double elastic_modulus, double poisson_ratio,
                  double druckerprager_k, double armstrong_frederick_ha, double armstrong_frederick_cr,
                  double isotropic_hardening_rate, double initial_confining_stress, double plastic_flow_xi,
                  double plastic_flow_kd) -> statement_maker::Made<NDMaterialLT> {
                   // The arguments are passed by position and must keep the constructor's order.
                   // No settings are given, so IntegrationSettings::processDefault() is read at
                   // the moment the statement makes the material.
                   return new DruckerPragerNonAssociateArmstrongFrederickIndependent(
                       number, mass_density, elastic_modulus, poisson_ratio, druckerprager_k, armstrong_frederick_ha,
                       armstrong_frederick_cr, isotropic_hardening_rate, initial_confining_stress, plastic_flow_xi,
                       plastic_flow_kd);
               });

template class ClassicElastoplasticMaterial<
    LinearIsotropic3D_EL, DruckerPrager_YF<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    DruckerPragerNonAssociate_PF<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    MaterialInternalVariables<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    DruckerPragerNonAssociateArmstrongFrederickIndependent>;
template class ClassicElastoplasticMaterialIndependent<
    LinearIsotropic3D_EL, DruckerPrager_YF<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    DruckerPragerNonAssociate_PF<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV,
    DruckerPragerNonAssociateArmstrongFrederickIndependent, 10>;

// The order in the braces gives each constant its index; it has to agree with labels and with the
// indices read by the next constructor.
DruckerPragerNonAssociateArmstrongFrederickIndependent::DruckerPragerNonAssociateArmstrongFrederickIndependent(
    int tag, double rho, double E, double nu, double k0, double ha, double cr, double H_k, double p0, double xi,
    double Kd, const IntegrationSettings& settings)
    : DruckerPragerNonAssociateArmstrongFrederickIndependent(tag, Parameters{rho, E, nu, k0, ha, cr, H_k, p0, xi, Kd},
                                                             settings) {}

// The flow rule takes xi = p[8] and Kd = p[9], while the yield surface's {} gets no constants.
// With Kd = 1 the flow changes from compaction to dilation at |s|/p = sqrt(2/3), about 0.816. For
// xi = 1 and |s|/p = 0.5 the volumetric term is -(0.816 - 0.5)/3, about -0.105 on each diagonal
// entry, which is compaction; xi = 0 leaves no volumetric part.
DruckerPragerNonAssociateArmstrongFrederickIndependent::DruckerPragerNonAssociateArmstrongFrederickIndependent(
    int tag, const Parameters& p, const IntegrationSettings& settings)
    : DruckerPragerNonAssociateArmstrongFrederickIndependentBase(
          tag, p, p[7], LinearIsotropic3D_EL(p[1], p[2]), {},
          DruckerPragerNonAssociate_PF<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>(p[8], p[9]),
          AtmosphericArmstrongFrederickTensor_EV(p[4], p[5]), LinearHardeningScalar_EV(p[6], p[3]), settings) {}

DruckerPragerNonAssociateArmstrongFrederickIndependent::DruckerPragerNonAssociateArmstrongFrederickIndependent()
    : DruckerPragerNonAssociateArmstrongFrederickIndependent(0, Parameters{}) {}
