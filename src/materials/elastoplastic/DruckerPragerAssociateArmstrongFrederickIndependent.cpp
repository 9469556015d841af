#include "materials/elastoplastic/DruckerPragerAssociateArmstrongFrederickIndependent.h"

#include "domain/ClassRegistry.h"

VESK_REGISTER(NDMaterialLT, DruckerPragerAssociateArmstrongFrederickIndependent, 4013);

template class ClassicElastoplasticMaterial<
    LinearIsotropic3D_EL, DruckerPrager_YF<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    DruckerPrager_PF<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    MaterialInternalVariables<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    DruckerPragerAssociateArmstrongFrederickIndependent>;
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

DruckerPragerAssociateArmstrongFrederickIndependent::DruckerPragerAssociateArmstrongFrederickIndependent(
    int tag, const Parameters& p, const IntegrationSettings& settings)
    : DruckerPragerAssociateArmstrongFrederickIndependentBase(tag, p, p[7], LinearIsotropic3D_EL(p[1], p[2]), {}, {},
                                                              AtmosphericArmstrongFrederickTensor_EV(p[4], p[5]),
                                                              LinearHardeningScalar_EV(p[6], p[3]), settings) {}

DruckerPragerAssociateArmstrongFrederickIndependent::DruckerPragerAssociateArmstrongFrederickIndependent()
    : DruckerPragerAssociateArmstrongFrederickIndependent(0, Parameters{}) {}
