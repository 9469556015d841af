/*
 * Builds the Drucker-Prager material with associated flow from eight constants, for an input
 * statement or for a restart. The statement's maker calls the constructor that takes separate
 * numbers, which packs them into a Parameters list; the constructor for that list then hands each
 * constant to the elastic law, the back stress or the hardening k. The base templates are
 * instantiated here for this model.
 */
#include "materials/elastoplastic/DruckerPragerAssociateArmstrongFrederickIndependent.h"

#include "domain/ClassRegistry.h"
#include "domain/StatementMaker.h"
#include "materials/elastoplastic/PlasticConstants.h"
#include "materials/nd/ElasticLaws.h"

VESK_REGISTER(NDMaterialLT, DruckerPragerAssociateArmstrongFrederickIndependent, 4013);

// The statement's constants lie in their ranges: its command checks them
// against the table of admissible ranges (commands/parameter_range_table.cpp)
// before the maker runs.
VESK_STATEMENT(NDMaterialLT, DruckerPragerAssociateArmstrongFrederickIndependent,
               [](int number, double mass_density, double elastic_modulus, double poisson_ratio,
                  double druckerprager_k, double armstrong_frederick_ha, double armstrong_frederick_cr,
                  double isotropic_hardening_rate,
                  double initial_confining_stress) -> statement_maker::Made<NDMaterialLT> {
                   return new DruckerPragerAssociateArmstrongFrederickIndependent(
                       number, mass_density, elastic_modulus, poisson_ratio, druckerprager_k, armstrong_frederick_ha,
                       armstrong_frederick_cr, isotropic_hardening_rate, initial_confining_stress);
               });

template class ClassicElastoplasticMaterial<
    LinearIsotropic3D_EL, DruckerPrager_YF<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    DruckerPrager_PF<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    MaterialInternalVariables<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    DruckerPragerAssociateArmstrongFrederickIndependent>;
// Explicit instantiation covers a class's own members but not inherited ones, so
// ClassicElastoplasticMaterial is instantiated separately. The arguments, including the count 8,
// must match the header's extern declarations.
template class ClassicElastoplasticMaterialIndependent<
    LinearIsotropic3D_EL, DruckerPrager_YF<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    DruckerPrager_PF<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV,
    DruckerPragerAssociateArmstrongFrederickIndependent,
    8>;

DruckerPragerAssociateArmstrongFrederickIndependent::DruckerPragerAssociateArmstrongFrederickIndependent(
    int tag, double rho, double E, double nu, double k0, double ha, double cr, double H_iso, double p0,
    const IntegrationSettings& settings)
    : DruckerPragerAssociateArmstrongFrederickIndependent(tag, Parameters{rho, E, nu, k0, ha, cr, H_iso, p0},
                                                          settings) {}

// The indices follow the order of labels, so p[7] is p0. The two {} stand for the yield surface
// and the associated flow, which get no constants. LinearHardeningScalar_EV takes the rate before
// the starting value, hence p[6] before p[3]. With ha = 1013250 and cr = 100 the back stress
// levels off at |alpha| = sqrt(2/3) * 10 / 100, about 0.082.
DruckerPragerAssociateArmstrongFrederickIndependent::DruckerPragerAssociateArmstrongFrederickIndependent(
    int tag, const Parameters& p, const IntegrationSettings& settings)
    : DruckerPragerAssociateArmstrongFrederickIndependentBase(tag, p, p[7], LinearIsotropic3D_EL(p[1], p[2]), {}, {},
                                                              AtmosphericArmstrongFrederickTensor_EV(p[4], p[5]),
                                                              LinearHardeningScalar_EV(p[6], p[3]), settings) {}

DruckerPragerAssociateArmstrongFrederickIndependent::DruckerPragerAssociateArmstrongFrederickIndependent()
    : DruckerPragerAssociateArmstrongFrederickIndependent(0, Parameters{}) {}
