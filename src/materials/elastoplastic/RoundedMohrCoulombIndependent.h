#ifndef VESK_MATERIALS_ELASTOPLASTIC_ROUNDEDMOHRCOULOMBINDEPENDENT_H
#define VESK_MATERIALS_ELASTOPLASTIC_ROUNDEDMOHRCOULOMBINDEPENDENT_H

#include "materials/elastoplastic/ClassicElastoplasticMaterialIndependent.h"
#include "materials/elastoplastic/LinearHardeningScalar_EV.h"
#include "materials/elastoplastic/LinearHardeningTensor_EV.h"
#include "materials/elastoplastic/LinearIsotropic3D_EL.h"
#include "materials/elastoplastic/RoundedMohrCoulomb.h"
#include "materials/elastoplastic/VonMises.h"

class RoundedMohrCoulombIndependent;

using RoundedMohrCoulombIndependentBase = ClassicElastoplasticMaterialIndependent<
    LinearIsotropic3D_EL, RoundedMohrCoulomb_YF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>,
    VonMises_PF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>, LinearHardeningTensor_EV, LinearHardeningScalar_EV,
    RoundedMohrCoulombIndependent, 10>;

extern template class ClassicElastoplasticMaterial<
    LinearIsotropic3D_EL, RoundedMohrCoulomb_YF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>,
    VonMises_PF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>,
    MaterialInternalVariables<LinearHardeningTensor_EV, LinearHardeningScalar_EV>,
    RoundedMohrCoulombIndependent>;
extern template class ClassicElastoplasticMaterialIndependent<
    LinearIsotropic3D_EL, RoundedMohrCoulomb_YF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>,
    VonMises_PF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>, LinearHardeningTensor_EV, LinearHardeningScalar_EV,
    RoundedMohrCoulombIndependent, 10>;

// The rounded Mohr-Coulomb surface f = q (1 + q/qa)^m - eta (p - pc) / g(theta)
// (RoundedMohrCoulomb.h) with the deviatoric flow m = (s - alpha)/|s - alpha|
// of a von Mises model and no hardening: eta (the "k" variable) stays at
// eta0 and the back stress alpha at zero. RMC_Heta is kept, printed and
// recorded; it has no effect. Linear isotropic elasticity, initial stress -p0
// times the identity. It reports no energy increments.
class RoundedMohrCoulombIndependent : public RoundedMohrCoulombIndependentBase {
public:
    static const int classTag;
    static constexpr const char* className = "RoundedMohrCoulombIndependent";
    static constexpr Labels labels = {"_rho",    "_E",     "_nu",       "_RMC_m",    "_RMC_qa",
                                      "_RMC_pc", "_RMC_e", "_RMC_eta0", "_RMC_Heta", "_p0"};
    static constexpr bool reportsEnergy = false;

    RoundedMohrCoulombIndependent(int tag, double rho, double E, double nu, double RMC_m, double RMC_qa, double RMC_pc,
                                  double RMC_e, double RMC_eta0, double RMC_Heta, double p0,
                                  const IntegrationSettings& settings = IntegrationSettings::processDefault());
    RoundedMohrCoulombIndependent(int tag, const Parameters& p,
                                  const IntegrationSettings& settings = IntegrationSettings::processDefault());
    // An empty material for a restart record.
    RoundedMohrCoulombIndependent();
};

#endif
