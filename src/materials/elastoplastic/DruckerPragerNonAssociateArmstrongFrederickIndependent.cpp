#include "materials/elastoplastic/DruckerPragerNonAssociateArmstrongFrederickIndependent.h"

#include "domain/ClassRegistry.h"

VESK_REGISTER(NDMaterialLT, DruckerPragerNonAssociateArmstrongFrederickIndependent, 4007);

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

DruckerPragerNonAssociateArmstrongFrederickIndependent::DruckerPragerNonAssociateArmstrongFrederickIndependent(
    int tag, double rho, double E, double nu, double k0, double ha, double cr, double H_k, double p0, double xi,
    double Kd, const IntegrationSettings& settings)
    : DruckerPragerNonAssociateArmstrongFrederickIndependent(tag, Parameters{rho, E, nu, k0, ha, cr, H_k, p0, xi, Kd},
                                                             settings) {}

DruckerPragerNonAssociateArmstrongFrederickIndependent::DruckerPragerNonAssociateArmstrongFrederickIndependent(
    int tag, const Parameters& p, const IntegrationSettings& settings)
    : DruckerPragerNonAssociateArmstrongFrederickIndependentBase(
          tag, p, p[7], LinearIsotropic3D_EL(p[1], p[2]), {},
          DruckerPragerNonAssociate_PF<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>(p[8], p[9]),
          AtmosphericArmstrongFrederickTensor_EV(p[4], p[5]), LinearHardeningScalar_EV(p[6], p[3]), settings) {}

DruckerPragerNonAssociateArmstrongFrederickIndependent::DruckerPragerNonAssociateArmstrongFrederickIndependent()
    : DruckerPragerNonAssociateArmstrongFrederickIndependent(0, Parameters{}) {}
