#ifndef VESK_MATERIALS_ELASTOPLASTIC_VONMISESLINEARHARDENINGINDEPENDENT_H
#define VESK_MATERIALS_ELASTOPLASTIC_VONMISESLINEARHARDENINGINDEPENDENT_H

#include "materials/elastoplastic/ClassicElastoplasticMaterialIndependent.h"
#include "materials/elastoplastic/LinearHardeningScalar_EV.h"
#include "materials/elastoplastic/LinearHardeningTensor_EV.h"
#include "materials/elastoplastic/LinearIsotropic3D_EL.h"
#include "materials/elastoplastic/VonMises.h"

class VonMisesLinearHardeningIndependent;

using VonMisesLinearHardeningIndependentBase = ClassicElastoplasticMaterialIndependent<
    LinearIsotropic3D_EL, VonMises_YF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>,
    VonMises_PF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>, LinearHardeningTensor_EV, LinearHardeningScalar_EV,
    VonMisesLinearHardeningIndependent, 6>;

extern template class ClassicElastoplasticMaterial<
    LinearIsotropic3D_EL, VonMises_YF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>,
    VonMises_PF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>,
    MaterialInternalVariables<LinearHardeningTensor_EV, LinearHardeningScalar_EV>,
    VonMisesLinearHardeningIndependent>;
extern template class ClassicElastoplasticMaterialIndependent<
    LinearIsotropic3D_EL, VonMises_YF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>,
    VonMises_PF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>, LinearHardeningTensor_EV, LinearHardeningScalar_EV,
    VonMisesLinearHardeningIndependent, 6>;

// Von Mises plasticity with linear kinematic hardening (back stress alpha,
// rate H_alpha dev(m)) and linear isotropic hardening (k from the von Mises
// radius, rate H_k sqrt((2/3) m:m)) on linear isotropic elasticity:
// f = |s - alpha| - sqrt(2/3) k, associative flow, so that k is the uniaxial
// yield stress while alpha is zero. Energy increments: strain energy, the
// free energy ((k - k0)^2 - (k_c - k0)^2) / (2 H_k) + (alpha:alpha - alpha_c:alpha_c) / (2 H_alpha)
// (a term only where its modulus is not zero) and the dissipation.
class VonMisesLinearHardeningIndependent : public VonMisesLinearHardeningIndependentBase {
public:
    static const int classTag;
    // The family's methods and backward Euler with a line search.
    static const elastoplastic::ReturnMappingPolicy& integrationPolicy() {
        return elastoplastic::independentLineSearchPolicy();
    }
    static constexpr const char* className = "VonMisesLinearHardeningIndependent";
    static constexpr Labels labels = {"_rho", "_E", "_nu", "_von_mises_radius", "_H_alpha", "_H_k"};
    static constexpr bool reportsEnergy = true;

    VonMisesLinearHardeningIndependent(int tag, double rho, double E, double nu, double von_mises_radius,
                                       double H_alpha, double H_k,
                                       const IntegrationSettings& settings = IntegrationSettings::processDefault());
    VonMisesLinearHardeningIndependent(int tag, const Parameters& p,
                                       const IntegrationSettings& settings = IntegrationSettings::processDefault());
    // An empty material for a restart record.
    VonMisesLinearHardeningIndependent();
};

#endif
