#ifndef VESK_MATERIALS_ELASTOPLASTIC_VONMISESLINEARHARDENING_H
#define VESK_MATERIALS_ELASTOPLASTIC_VONMISESLINEARHARDENING_H

#include "materials/elastoplastic/ClassicElastoplasticMaterial.h"
#include "materials/elastoplastic/LinearHardeningScalar_EV.h"
#include "materials/elastoplastic/LinearHardeningTensor_EV.h"
#include "materials/elastoplastic/LinearIsotropic3D_EL.h"
#include "materials/elastoplastic/VonMises.h"

class VonMisesLinearHardening;

using VonMisesLinearHardeningBase = ClassicElastoplasticMaterial<
    LinearIsotropic3D_EL, VonMises_YF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>,
    VonMises_PF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>,
    MaterialInternalVariables<LinearHardeningTensor_EV, LinearHardeningScalar_EV>, VonMisesLinearHardening>;

extern template class ClassicElastoplasticMaterial<
    LinearIsotropic3D_EL, VonMises_YF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>,
    VonMises_PF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>,
    MaterialInternalVariables<LinearHardeningTensor_EV, LinearHardeningScalar_EV>, VonMisesLinearHardening>;

// Von Mises plasticity with linear kinematic (back stress alpha, modulus
// H_alpha) and linear isotropic (yield radius k from k0, modulus H_k)
// hardening on linear isotropic elasticity (E, nu); k is the uniaxial yield
// stress while alpha is zero. The restart broker builds it from class tag 5002.
class VonMisesLinearHardening : public VonMisesLinearHardeningBase {
public:
    static const int classTag;
    // Hardening moduli that are negative or not a number are reported (the
    // material is built all the same); both zero is perfect plasticity.
    VonMisesLinearHardening(int tag, double k0, double H_alpha, double H_k, double E, double nu, double rho,
                            const IntegrationSettings& settings = IntegrationSettings::processDefault());
    // An empty material for a restart record.
    VonMisesLinearHardening();

    void Print(std::ostream& s, int flag = 0) override;
    double getLinearH_k() const override;
    double getLinearH_alpha() const override;
};

#endif
