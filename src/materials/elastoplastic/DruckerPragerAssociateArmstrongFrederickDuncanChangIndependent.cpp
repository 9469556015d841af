/*
 * Makes a Drucker-Prager material on Duncan-Chang elasticity available to the class registry and
 * to the input statement, and compiles its base templates. Construction runs through one path: the
 * statement's maker calls the constructor with named constants, that one packs them into a
 * Parameters list, and the list constructor hands them by index to the elastic law and the two
 * hardening variables. The order of the list is therefore shared by the packing, the indices and
 * the labels in the header, and all of them have to change together.
 */
#include "materials/elastoplastic/DruckerPragerAssociateArmstrongFrederickDuncanChangIndependent.h"

#include <string>

#include "domain/ClassRegistry.h"
#include "domain/StatementMaker.h"
#include "materials/elastoplastic/PlasticConstants.h"
#include "materials/nd/ElasticLaws.h"

VESK_REGISTER(NDMaterialLT, DruckerPragerAssociateArmstrongFrederickDuncanChangIndependent, 4014);

// The statement's constants lie in their ranges: its command checks them
// against the table of admissible ranges (commands/parameter_range_table.cpp)
// before the maker runs.
VESK_STATEMENT(NDMaterialLT, DruckerPragerAssociateArmstrongFrederickDuncanChangIndependent,
               [](int number, double mass_density, double DuncanChang_K, double DuncanChang_pa,
                  double DuncanChang_n, double DuncanChang_sigma3_max, double DuncanChang_nu,
                  double druckerprager_k, double armstrong_frederick_ha, double armstrong_frederick_cr,
                  double isotropic_hardening_rate,
                  double initial_confining_stress) -> statement_maker::Made<NDMaterialLT> {
                   // Passes no integration settings, so the material takes the process default in
                   // force when the statement runs. The twelve arguments are matched by position
                   // only.
                   return new DruckerPragerAssociateArmstrongFrederickDuncanChangIndependent(number, mass_density,
                       DuncanChang_K, DuncanChang_pa, DuncanChang_n, DuncanChang_sigma3_max, DuncanChang_nu,
                       druckerprager_k, armstrong_frederick_ha, armstrong_frederick_cr, isotropic_hardening_rate,
                       initial_confining_stress);
               });

// These two definitions answer the extern template declarations in the header: other sources that
// include it rely on the code generated here to link. The template arguments, down to the count
// 11, have to stay identical in both places.
template class ClassicElastoplasticMaterial<
    DuncanChang_EL, DruckerPrager_YF<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    DruckerPrager_PF<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    MaterialInternalVariables<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    DruckerPragerAssociateArmstrongFrederickDuncanChangIndependent>;
template class ClassicElastoplasticMaterialIndependent<
    DuncanChang_EL, DruckerPrager_YF<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    DruckerPrager_PF<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV,
    DruckerPragerAssociateArmstrongFrederickDuncanChangIndependent, 11>;

// Only packs the constants: the position in the braces becomes the index read by the list
// constructor, rho at 0 up to p0 at 10. A constant inserted in the middle shifts the indices after
// it.
DruckerPragerAssociateArmstrongFrederickDuncanChangIndependent::
    DruckerPragerAssociateArmstrongFrederickDuncanChangIndependent(int tag, double rho, double DuncanChang_K,
                                                                   double DuncanChang_pa, double DuncanChang_n,
                                                                   double DuncanChang_sigma3_max, double DuncanChang_nu,
                                                                   double k0, double ha, double cr, double H_iso,
                                                                   double p0, const IntegrationSettings& settings)
    : DruckerPragerAssociateArmstrongFrederickDuncanChangIndependent(
          tag,
          Parameters{rho, DuncanChang_K, DuncanChang_pa, DuncanChang_n, DuncanChang_sigma3_max, DuncanChang_nu, k0, ha,
                     cr, H_iso, p0},
          settings) {}

// Two groups are read out of list order, since the component constructors order their arguments
// differently: the elastic law gets nu (p[5]) before sigma3_max (p[4]), and the scalar variable
// gets its rate H_iso (p[9]) before its starting value k0 (p[6]). The two empty braces default the
// yield function and the flow to zero rounding length and no cohesion, a sharp cone; the flow is
// the gradient of the yield function only while both have the same rounding length.
DruckerPragerAssociateArmstrongFrederickDuncanChangIndependent::
    DruckerPragerAssociateArmstrongFrederickDuncanChangIndependent(int tag, const Parameters& p,
                                                                   const IntegrationSettings& settings)
    : DruckerPragerAssociateArmstrongFrederickDuncanChangIndependentBase(
          tag, p, p[10], DuncanChang_EL(p[1], p[2], p[3], p[5], p[4]), {}, {},
          AtmosphericArmstrongFrederickTensor_EV(p[7], p[8]), LinearHardeningScalar_EV(p[9], p[6]), settings) {}

DruckerPragerAssociateArmstrongFrederickDuncanChangIndependent::
    DruckerPragerAssociateArmstrongFrederickDuncanChangIndependent()
    : DruckerPragerAssociateArmstrongFrederickDuncanChangIndependent(0, Parameters{}) {}
