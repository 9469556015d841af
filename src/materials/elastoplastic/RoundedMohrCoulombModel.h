#ifndef VESK_MATERIALS_ELASTOPLASTIC_ROUNDEDMOHRCOULOMBMODEL_H
#define VESK_MATERIALS_ELASTOPLASTIC_ROUNDEDMOHRCOULOMBMODEL_H

#include "materials/elastoplastic/ClassicElastoplasticMaterial.h"
#include "materials/elastoplastic/LinearHardeningScalar_EV.h"
#include "materials/elastoplastic/LinearHardeningTensor_EV.h"
#include "materials/elastoplastic/LinearIsotropic3D_EL.h"
#include "materials/elastoplastic/RoundedMohrCoulomb.h"
#include "materials/elastoplastic/VonMises.h"

class RoundedMohrCoulomb;

#define VESK_RMC_TEMPLATE                                                                                        \
    ClassicElastoplasticMaterial<LinearIsotropic3D_EL,                                                           \
                                 RoundedMohrCoulomb_YF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>,       \
                                 VonMises_PF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>,                 \
                                 MaterialInternalVariables<LinearHardeningTensor_EV, LinearHardeningScalar_EV>,   \
                                 RoundedMohrCoulomb>
extern template class VESK_RMC_TEMPLATE;

// The template rounded Mohr-Coulomb model (class tag 5009): the surface
// q (1 + q / qa)^m = eta (p - pc) / g(theta) of RoundedMohrCoulomb.h, whose
// pressure slope eta starts at eta0 and grows at H_eta sqrt((2/3) m:m) per
// unit plastic multiplier, the deviatoric von Mises flow (a back stress that
// never moves, its modulus being zero) and linear isotropic elasticity
// (E, nu); the material starts at the isotropic stress -p0 delta. All five
// integration methods run, the implicit ones with the derivatives of the
// yield function with respect to eta. The plastic work counts as dissipated.
// Only a restart record makes it (through the broker); its record holds the
// yield function's four constants.
class RoundedMohrCoulomb : public VESK_RMC_TEMPLATE {
public:
    static const int classTag;
    RoundedMohrCoulomb(int tag, double rho, double E, double nu, double RMC_m, double RMC_qa, double RMC_pc,
                       double RMC_e, double RMC_Heta, double RMC_eta0, double p0,
                       const IntegrationSettings& settings = IntegrationSettings::processDefault());
    // An empty material for a restart record.
    RoundedMohrCoulomb();

    // The class name, the tag and eta, then the template's printout.
    void Print(std::ostream& s, int flag = 0) override;
    double plasticFreeEnergyIncrement() const { return 0.0; }
};

#endif
