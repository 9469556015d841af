/*
 * Builds the Drucker-Prager material with non-associated flow and linear hardening from nine
 * constants. A statement's numbers are packed into a Parameters list, and the constructor for that
 * list turns them into the elastic law, the flow rule, the back stress and k, which the base
 * template receives together with the initial pressure. The kinematic rate is made dimensionless
 * on the way.
 */
#include "materials/elastoplastic/DruckerPragerNonAssociateLinearHardeningIndependent.h"

#include "domain/ClassRegistry.h"
#include "domain/StatementMaker.h"
#include "materials/elastoplastic/PlasticConstants.h"
#include "materials/nd/ElasticLaws.h"

VESK_REGISTER(NDMaterialLT, DruckerPragerNonAssociateLinearHardeningIndependent, 4010);

// The statement's constants lie in their ranges: its command checks them
// against the table of admissible ranges (commands/parameter_range_table.cpp)
// before the maker runs.
VESK_STATEMENT(NDMaterialLT, DruckerPragerNonAssociateLinearHardeningIndependent,
               [](int number, double mass_density, double elastic_modulus, double poisson_ratio,
                  double druckerprager_k, double kinematic_hardening_rate, double isotropic_hardening_rate,
                  double initial_confining_stress, double plastic_flow_xi,
                  double plastic_flow_kd) -> statement_maker::Made<NDMaterialLT> {
                   return new DruckerPragerNonAssociateLinearHardeningIndependent(
                       number, mass_density, elastic_modulus, poisson_ratio, druckerprager_k,
                       kinematic_hardening_rate, isotropic_hardening_rate, initial_confining_stress, plastic_flow_xi,
                       plastic_flow_kd);
               });

template class ClassicElastoplasticMaterial<
    LinearIsotropic3D_EL, DruckerPrager_YF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>,
    DruckerPragerNonAssociate_PF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>,
    MaterialInternalVariables<LinearHardeningTensor_EV, LinearHardeningScalar_EV>,
    DruckerPragerNonAssociateLinearHardeningIndependent>;
// The count 9 must agree with the header's extern declaration and with the number of entries in
// labels; adding a constant means changing these together with the indices below.
template class ClassicElastoplasticMaterialIndependent<
    LinearIsotropic3D_EL, DruckerPrager_YF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>,
    DruckerPragerNonAssociate_PF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>, LinearHardeningTensor_EV,
    LinearHardeningScalar_EV, DruckerPragerNonAssociateLinearHardeningIndependent, 9>;

DruckerPragerNonAssociateLinearHardeningIndependent::DruckerPragerNonAssociateLinearHardeningIndependent(
    int tag, double rho, double E, double nu, double k0, double H_kin, double H_iso, double p0, double xi, double Kd,
    const IntegrationSettings& settings)
    : DruckerPragerNonAssociateLinearHardeningIndependent(tag, Parameters{rho, E, nu, k0, H_kin, H_iso, p0, xi, Kd},
                                                          settings) {}

// There is no cr here, so the indices after p[4] sit one lower than in the Armstrong-Frederick
// models: p[5] is H_iso and p[6] is p0. H_kin is divided by atmospheric pressure because alpha is
// a stress ratio, multiplied by p in the cone; H_kin = 202650 Pa gives a rate of 2. A p0 of 50000
// starts the material at -50000 on the diagonal.
DruckerPragerNonAssociateLinearHardeningIndependent::DruckerPragerNonAssociateLinearHardeningIndependent(
    int tag, const Parameters& p, const IntegrationSettings& settings)
    : DruckerPragerNonAssociateLinearHardeningIndependentBase(
          tag, p, p[6], LinearIsotropic3D_EL(p[1], p[2]), {},
          DruckerPragerNonAssociate_PF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>(p[7], p[8]),
          LinearHardeningTensor_EV(p[4] / elastoplastic::atmospheric_pressure), LinearHardeningScalar_EV(p[5], p[3]),
          settings) {}

// Parameters{} holds zeros, so the object has no stiffness until a restart record fills it.
DruckerPragerNonAssociateLinearHardeningIndependent::DruckerPragerNonAssociateLinearHardeningIndependent()
    : DruckerPragerNonAssociateLinearHardeningIndependent(0, Parameters{}) {}
