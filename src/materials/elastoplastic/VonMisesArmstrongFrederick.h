#ifndef VESK_MATERIALS_ELASTOPLASTIC_VONMISESARMSTRONGFREDERICK_H
#define VESK_MATERIALS_ELASTOPLASTIC_VONMISESARMSTRONGFREDERICK_H

#include "materials/elastoplastic/ArmstrongFrederick_EV.h"
#include "materials/elastoplastic/ClassicElastoplasticMaterial.h"
#include "materials/elastoplastic/LinearHardeningScalar_EV.h"
#include "materials/elastoplastic/LinearIsotropic3D_EL.h"
#include "materials/elastoplastic/VonMises.h"

class VonMisesArmstrongFrederick;

#define VESK_VMAF_TEMPLATE                                                                                       \
    ClassicElastoplasticMaterial<LinearIsotropic3D_EL, VonMises_YF<ArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>, \
                                 VonMises_PF<ArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,                 \
                                 MaterialInternalVariables<ArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,   \
                                 VonMisesArmstrongFrederick>
extern template class VESK_VMAF_TEMPLATE;

// Von Mises plasticity (class tag 5007) whose back stress follows the
// Armstrong-Frederick law, (2/3) ha dev(m) - cr |dev m| alpha per unit plastic
// multiplier (it saturates at sqrt(2/3) ha / cr in a fixed direction), and
// whose radius k grows linearly from k0 (modulus H), on linear isotropic
// elasticity (E, nu); k is the uniaxial yield stress while alpha is zero.
// The material starts at zero stress. The restart broker builds it from its
// class tag; its Print is the template's.
class VonMisesArmstrongFrederick : public VESK_VMAF_TEMPLATE {
public:
    static const int classTag;
    // Hardening constants ha and H that are negative or not a number are
    // reported (the material is built all the same).
    VonMisesArmstrongFrederick(int tag, double k0, double ha, double cr, double H, double E, double nu, double rho,
                               const IntegrationSettings& settings = IntegrationSettings::processDefault());
    // An empty material for a restart record.
    VonMisesArmstrongFrederick();

    double getLinearH_k() const override;
    double getAF_ha() const override;
};

#endif
