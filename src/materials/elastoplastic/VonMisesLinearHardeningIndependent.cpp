/*
 * Builds a von Mises material with linear kinematic and isotropic hardening from six constants,
 * and registers it for creation by statement and by class tag. The maker passes the statement's
 * values to the first constructor, which gathers them into a parameter list. The second
 * constructor picks them out by index for the elasticity and the hardening variables, and also
 * hands the whole list to the base. Both constructors thus depend on one fixed order of constants.
 */
#include "materials/elastoplastic/VonMisesLinearHardeningIndependent.h"

#include "domain/ClassRegistry.h"
#include "domain/StatementMaker.h"
#include "materials/nd/ElasticLaws.h"

VESK_REGISTER(NDMaterialLT, VonMisesLinearHardeningIndependent, 4011);

// The statement's constants lie in their ranges: its command checks them
// against the table of admissible ranges (commands/parameter_range_table.cpp)
// before the maker runs.
VESK_STATEMENT(NDMaterialLT, VonMisesLinearHardeningIndependent,
               [](int number, double mass_density, double elastic_modulus, double poisson_ratio,
                  double von_mises_radius, double kinematic_hardening_rate,
                  double isotropic_hardening_rate) -> statement_maker::Made<NDMaterialLT> {
                   // The density and elastic constants lead here, whereas VonMisesLinearHardening
                   // takes the radius and moduli first and the density last, so argument lists
                   // cannot be copied between the two.
                   return new VonMisesLinearHardeningIndependent(number, mass_density, elastic_modulus, poisson_ratio,
                                                                 von_mises_radius, kinematic_hardening_rate,
                                                                 isotropic_hardening_rate);
               });

template class ClassicElastoplasticMaterial<
    LinearIsotropic3D_EL, VonMises_YF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>,
    VonMises_PF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>,
    MaterialInternalVariables<LinearHardeningTensor_EV, LinearHardeningScalar_EV>,
    VonMisesLinearHardeningIndependent>;
// The final 6 matches the number of constants packed below; a further constant would change it
// here, in the header's alias and in its extern declaration.
template class ClassicElastoplasticMaterialIndependent<
    LinearIsotropic3D_EL, VonMises_YF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>,
    VonMises_PF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>, LinearHardeningTensor_EV, LinearHardeningScalar_EV,
    VonMisesLinearHardeningIndependent, 6>;

// The order in the braces defines what each index means to the constructor below: rho is 0, E 1,
// nu 2, the radius 3, H_alpha 4 and H_k 5.
VonMisesLinearHardeningIndependent::VonMisesLinearHardeningIndependent(int tag, double rho, double E, double nu,
                                                                       double von_mises_radius, double H_alpha,
                                                                       double H_k, const IntegrationSettings& settings)
    : VonMisesLinearHardeningIndependent(tag, Parameters{rho, E, nu, von_mises_radius, H_alpha, H_k}, settings) {}

// The scalar variable receives modulus then starting value, so p[5] precedes p[3]: from {2000,
// 100, 0.3, 5, 20, 10} it gets (10, 5), and k starts at 5 while the back stress has the modulus
// 20.
VonMisesLinearHardeningIndependent::VonMisesLinearHardeningIndependent(int tag, const Parameters& p,
                                                                       const IntegrationSettings& settings)
    : VonMisesLinearHardeningIndependentBase(tag, p, 0.0, LinearIsotropic3D_EL(p[1], p[2]), {}, {},
                                             LinearHardeningTensor_EV(p[4]), LinearHardeningScalar_EV(p[5], p[3]),
                                             settings) {}

// Goes through the list constructor, so an empty material is assembled along the same path as a
// full one, with the default integration settings.
VonMisesLinearHardeningIndependent::VonMisesLinearHardeningIndependent()
    : VonMisesLinearHardeningIndependent(0, Parameters{}) {}
