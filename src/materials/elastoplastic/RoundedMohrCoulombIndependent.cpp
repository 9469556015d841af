/*
 * Builds the non-hardening material from a statement's constants or from nothing, for a restart
 * record. Both routes end in the constructor that takes a Parameters array, which hands the whole
 * array to the base and builds the elastic law, yield function and hardening variables from its
 * entries by position.
 */
#include "materials/elastoplastic/RoundedMohrCoulombIndependent.h"

#include <string>

#include "domain/ClassRegistry.h"
#include "domain/ParameterChecks.h"
#include "domain/StatementMaker.h"
#include "materials/nd/ElasticLaws.h"

VESK_REGISTER(NDMaterialLT, RoundedMohrCoulombIndependent, 4015);

// The statement's constants lie in their ranges: its command checks them
// against the table of admissible ranges (commands/parameter_range_table.cpp)
// before the maker runs.
VESK_STATEMENT(NDMaterialLT, RoundedMohrCoulombIndependent,
               [](int number, double mass_density, double elastic_modulus, double poisson_ratio, double RMC_m,
                  double RMC_qa, double RMC_pc, double RMC_e, double RMC_Heta, double RMC_eta0,
                  double initial_confining_stress) -> statement_maker::Made<NDMaterialLT> {
                   // The statement lists RMC_Heta before RMC_eta0 and the constructor takes them
                   // the other way round, so the two are swapped here. Both are doubles, and a
                   // mix-up would compile silently.
                   return new RoundedMohrCoulombIndependent(number, mass_density, elastic_modulus, poisson_ratio,
                       RMC_m, RMC_qa, RMC_pc, RMC_e, RMC_eta0, RMC_Heta, initial_confining_stress);
               });

// The header declares these instantiations extern, so other units rely on the definitions here;
// the argument lists must stay identical to the header's.
template class ClassicElastoplasticMaterial<
    LinearIsotropic3D_EL, RoundedMohrCoulomb_YF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>,
    VonMises_PF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>,
    MaterialInternalVariables<LinearHardeningTensor_EV, LinearHardeningScalar_EV>,
    RoundedMohrCoulombIndependent>;
template class ClassicElastoplasticMaterialIndependent<
    LinearIsotropic3D_EL, RoundedMohrCoulomb_YF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>,
    VonMises_PF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>, LinearHardeningTensor_EV, LinearHardeningScalar_EV,
    RoundedMohrCoulombIndependent, 10>;

// The order in the braces fixes the indices read by the next constructor and matches labels: eta0
// is entry 7, Heta entry 8.
RoundedMohrCoulombIndependent::RoundedMohrCoulombIndependent(int tag, double rho, double E, double nu, double RMC_m,
                                                             double RMC_qa, double RMC_pc, double RMC_e,
                                                             double RMC_eta0, double RMC_Heta, double p0,
                                                             const IntegrationSettings& settings)
    : RoundedMohrCoulombIndependent(tag, Parameters{rho, E, nu, RMC_m, RMC_qa, RMC_pc, RMC_e, RMC_eta0, RMC_Heta, p0},
                                    settings) {}

// The hardening modulus is the literal 0.0, not p[8]: with p[7] = 0.6 and p[8] = 50, eta starts at
// 0.6 and has no slope to grow by.
RoundedMohrCoulombIndependent::RoundedMohrCoulombIndependent(int tag, const Parameters& p,
                                                             const IntegrationSettings& settings)
    : RoundedMohrCoulombIndependentBase(
          tag, p, p[9], LinearIsotropic3D_EL(p[1], p[2]),
          RoundedMohrCoulomb_YF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>(p[3], p[4], p[5], p[6]), {},
          LinearHardeningTensor_EV(0.0), LinearHardeningScalar_EV(0.0, p[7]), settings) {}

RoundedMohrCoulombIndependent::RoundedMohrCoulombIndependent() : RoundedMohrCoulombIndependent(0, Parameters{}) {}
