/*
 * Builds a von Mises material with Armstrong-Frederick back stress and linear isotropic hardening
 * from seven constants, and makes it reachable by statement and by class tag. The statement's
 * maker calls the constructor that takes separate values, which packs them into one ordered
 * parameter list and delegates. The second constructor reads that list by position to set up the
 * elasticity and the two hardening variables. The position of each constant is therefore shared by
 * both constructors and the labels in the header.
 */
#include "materials/elastoplastic/VonMisesArmstrongFrederickIndependent.h"

#include "domain/ClassRegistry.h"
#include "domain/StatementMaker.h"
#include "materials/elastoplastic/PlasticConstants.h"
#include "materials/nd/ElasticLaws.h"

// Tag 4009 keeps this class apart from VonMisesArmstrongFrederick, registered as 5007 with the
// same surface, flow and hardening variables.
VESK_REGISTER(NDMaterialLT, VonMisesArmstrongFrederickIndependent, 4009);

// The statement's constants lie in their ranges: its command checks them
// against the table of admissible ranges (commands/parameter_range_table.cpp)
// before the maker runs.
VESK_STATEMENT(NDMaterialLT, VonMisesArmstrongFrederickIndependent,
               [](int number, double mass_density, double elastic_modulus, double poisson_ratio,
                  double von_mises_radius, double armstrong_frederick_ha, double armstrong_frederick_cr,
                  double isotropic_hardening_rate) -> statement_maker::Made<NDMaterialLT> {
                   // Every argument after the number is a double, so a swapped pair would still
                   // compile; the order must stay that of the constructor.
                   return new VonMisesArmstrongFrederickIndependent(number, mass_density, elastic_modulus,
                                                                    poisson_ratio, von_mises_radius,
                                                                    armstrong_frederick_ha, armstrong_frederick_cr,
                                                                    isotropic_hardening_rate);
               });

// The last argument makes this a different type from the base of VonMisesArmstrongFrederick, so it
// needs an instantiation of its own although the other four arguments agree.
template class ClassicElastoplasticMaterial<
    LinearIsotropic3D_EL, VonMises_YF<ArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    VonMises_PF<ArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    MaterialInternalVariables<ArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    VonMisesArmstrongFrederickIndependent>;
// The header declares this instantiation extern, so code that includes it links to the one emitted
// here; the argument lists must stay the same in both places.
template class ClassicElastoplasticMaterialIndependent<
    LinearIsotropic3D_EL, VonMises_YF<ArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    VonMises_PF<ArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>, ArmstrongFrederickTensor_EV,
    LinearHardeningScalar_EV, VonMisesArmstrongFrederickIndependent, 7>;

VonMisesArmstrongFrederickIndependent::VonMisesArmstrongFrederickIndependent(int tag, double rho, double E, double nu,
                                                                             double von_mises_radius, double ha,
                                                                             double cr, double H_k,
                                                                             const IntegrationSettings& settings)
    : VonMisesArmstrongFrederickIndependent(tag, Parameters{rho, E, nu, von_mises_radius, ha, cr, H_k}, settings) {}

// Takes the constants by index: p[1] and p[2] are E and nu, p[4] and p[5] are ha and cr. The
// scalar variable takes its modulus before its starting value, hence p[6] before p[3]: with a
// radius of 250 and H_k of 1000 it receives (1000, 250), so k starts at 250.
VonMisesArmstrongFrederickIndependent::VonMisesArmstrongFrederickIndependent(int tag, const Parameters& p,
                                                                             const IntegrationSettings& settings)
    : VonMisesArmstrongFrederickIndependentBase(tag, p, 0.0, LinearIsotropic3D_EL(p[1], p[2]), {}, {},
                                                ArmstrongFrederickTensor_EV(p[4], p[5]),
                                                LinearHardeningScalar_EV(p[6], p[3]), settings) {}

VonMisesArmstrongFrederickIndependent::VonMisesArmstrongFrederickIndependent()
    : VonMisesArmstrongFrederickIndependent(0, Parameters{}) {}
