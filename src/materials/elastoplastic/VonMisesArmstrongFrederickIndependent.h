#ifndef VESK_MATERIALS_ELASTOPLASTIC_VONMISESARMSTRONGFREDERICKINDEPENDENT_H
#define VESK_MATERIALS_ELASTOPLASTIC_VONMISESARMSTRONGFREDERICKINDEPENDENT_H

#include "materials/elastoplastic/ArmstrongFrederick_EV.h"
#include "materials/elastoplastic/ClassicElastoplasticMaterialIndependent.h"
#include "materials/elastoplastic/LinearHardeningScalar_EV.h"
#include "materials/elastoplastic/LinearIsotropic3D_EL.h"
#include "materials/elastoplastic/VonMises.h"

class VonMisesArmstrongFrederickIndependent;

using VonMisesArmstrongFrederickIndependentBase = ClassicElastoplasticMaterialIndependent<
    LinearIsotropic3D_EL, VonMises_YF<ArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    VonMises_PF<ArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>, ArmstrongFrederickTensor_EV,
    LinearHardeningScalar_EV, VonMisesArmstrongFrederickIndependent, 7>;

extern template class ClassicElastoplasticMaterial<
    LinearIsotropic3D_EL, VonMises_YF<ArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    VonMises_PF<ArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    MaterialInternalVariables<ArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    VonMisesArmstrongFrederickIndependent>;
extern template class ClassicElastoplasticMaterialIndependent<
    LinearIsotropic3D_EL, VonMises_YF<ArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    VonMises_PF<ArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>, ArmstrongFrederickTensor_EV,
    LinearHardeningScalar_EV, VonMisesArmstrongFrederickIndependent, 7>;

// Von Mises plasticity with an Armstrong-Frederick back stress (rate
// (2/3) ha dev(m) - cr sqrt((2/3) dev(m):dev(m)) alpha, which saturates at an
// equivalent back stress ha / cr) and linear isotropic hardening of k (from
// the von Mises radius, rate H_k sqrt((2/3) m:m)) on linear isotropic
// elasticity; f = |s - alpha| - sqrt(2/3) k, associative flow. Energy
// increments as the linear model's, the back stress valued with the modulus
// 2 ha / 3.
class VonMisesArmstrongFrederickIndependent : public VonMisesArmstrongFrederickIndependentBase {
public:
    static const int classTag;
    static constexpr const char* className = "VonMisesArmstrongFrederickIndependent";
    static constexpr Labels labels = {"_rho", "_E", "_nu", "_von_mises_radius", "_ha", "_cr", "_H_k"};
    static constexpr bool reportsEnergy = true;

    VonMisesArmstrongFrederickIndependent(int tag, double rho, double E, double nu, double von_mises_radius, double ha,
                                          double cr, double H_k,
                                          const IntegrationSettings& settings = IntegrationSettings::processDefault());
    VonMisesArmstrongFrederickIndependent(int tag, const Parameters& p,
                                          const IntegrationSettings& settings = IntegrationSettings::processDefault());
    // An empty material for a restart record.
    VonMisesArmstrongFrederickIndependent();
};

#endif
