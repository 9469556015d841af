#include "materials/elastoplastic/RoundedMohrCoulombIndependent.h"

#include <string>

#include "domain/ClassRegistry.h"
#include "domain/ParameterChecks.h"
#include "domain/StatementMaker.h"
#include "materials/nd/ElasticLaws.h"

VESK_REGISTER(NDMaterialLT, RoundedMohrCoulombIndependent, 4015);

VESK_STATEMENT(NDMaterialLT, RoundedMohrCoulombIndependent,
               [](int number, double mass_density, double elastic_modulus, double poisson_ratio, double RMC_m,
                  double RMC_qa, double RMC_pc, double RMC_e, double RMC_Heta, double RMC_eta0,
                  double initial_confining_stress) -> statement_maker::Made<NDMaterialLT> {
                   std::string fault = elastic_laws::isotropicFault(elastic_modulus, poisson_ratio, mass_density);
                   if (!fault.empty()) return fault;
                   // The yield function q (1 + q/qa)^m = eta0 (p - pc) / g(theta): a meridian of positive
                   // slope that is straight (m = 0) or bends towards the pressure axis (m > 0), and the
                   // rounding g of the section, convex and smooth for e in (0.5, 1].
                   const ParameterChecks checks =
                       ParameterChecks()
                           .require(RMC_m >= 0.0, "RMC_m", RMC_m,
                                    "must not be negative (0 gives a straight meridian, a positive exponent bends "
                                    "it towards the pressure axis)")
                           .require(RMC_qa > 0.0, "RMC_qa", RMC_qa,
                                    "must be positive (the meridian's bending scales q by it: (1 + q / RMC_qa))", " Pa")
                           .require(RMC_e > 0.5 && RMC_e <= 1.0, "RMC_e", RMC_e,
                                    "must lie above 0.5 and at most 1 (the ratio of the extension to the compression "
                                    "meridian: the rounded section is convex and smooth only there; 1 is a circle)")
                           .require(RMC_eta0 > 0.0, "RMC_eta0", RMC_eta0,
                                    "must be positive (the slope of the meridian, the soil's friction)");
                   if (checks.hasFault()) return checks.faultText();
                   return new RoundedMohrCoulombIndependent(number, mass_density, elastic_modulus, poisson_ratio,
                       RMC_m, RMC_qa, RMC_pc, RMC_e, RMC_eta0, RMC_Heta, initial_confining_stress);
               });

template class ClassicElastoplasticMaterial<
    LinearIsotropic3D_EL, RoundedMohrCoulomb_YF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>,
    VonMises_PF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>,
    MaterialInternalVariables<LinearHardeningTensor_EV, LinearHardeningScalar_EV>,
    RoundedMohrCoulombIndependent>;
template class ClassicElastoplasticMaterialIndependent<
    LinearIsotropic3D_EL, RoundedMohrCoulomb_YF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>,
    VonMises_PF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>, LinearHardeningTensor_EV, LinearHardeningScalar_EV,
    RoundedMohrCoulombIndependent, 10>;

RoundedMohrCoulombIndependent::RoundedMohrCoulombIndependent(int tag, double rho, double E, double nu, double RMC_m,
                                                             double RMC_qa, double RMC_pc, double RMC_e,
                                                             double RMC_eta0, double RMC_Heta, double p0,
                                                             const IntegrationSettings& settings)
    : RoundedMohrCoulombIndependent(tag, Parameters{rho, E, nu, RMC_m, RMC_qa, RMC_pc, RMC_e, RMC_eta0, RMC_Heta, p0},
                                    settings) {}

RoundedMohrCoulombIndependent::RoundedMohrCoulombIndependent(int tag, const Parameters& p,
                                                             const IntegrationSettings& settings)
    : RoundedMohrCoulombIndependentBase(
          tag, p, p[9], LinearIsotropic3D_EL(p[1], p[2]),
          RoundedMohrCoulomb_YF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>(p[3], p[4], p[5], p[6]), {},
          LinearHardeningTensor_EV(0.0), LinearHardeningScalar_EV(0.0, p[7]), settings) {}

RoundedMohrCoulombIndependent::RoundedMohrCoulombIndependent() : RoundedMohrCoulombIndependent(0, Parameters{}) {}
