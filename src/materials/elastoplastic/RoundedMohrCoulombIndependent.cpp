#include "materials/elastoplastic/RoundedMohrCoulombIndependent.h"

#include "domain/ClassRegistry.h"

VESK_REGISTER(NDMaterialLT, RoundedMohrCoulombIndependent, 4015);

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
