/*
 * Builds the hardening variant from its constants, passing RMC_Heta on as the modulus of eta, and
 * prints its current eta ahead of the template's own output.
 */
#include "materials/elastoplastic/RoundedMohrCoulombModel.h"

#include "domain/ClassRegistry.h"

#include <ostream>

VESK_REGISTER(NDMaterialLT, RoundedMohrCoulomb, 5009);

template class VESK_RMC_TEMPLATE;

// Heta comes before eta0 here, the reverse of RoundedMohrCoulombIndependent's constructor.
RoundedMohrCoulomb::RoundedMohrCoulomb(int tag, double rho, double E, double nu, double RMC_m, double RMC_qa,
                                       double RMC_pc, double RMC_e, double RMC_Heta, double RMC_eta0, double p0,
                                       const IntegrationSettings& settings)
    : ClassicElastoplasticMaterial(
          tag, rho, p0, RoundedMohrCoulomb_YF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>(RMC_m, RMC_qa,
                                                                                                  RMC_pc, RMC_e),
          LinearIsotropic3D_EL(E, nu), {},
          MaterialInternalVariables<LinearHardeningTensor_EV, LinearHardeningScalar_EV>(
              LinearHardeningTensor_EV(0.0), LinearHardeningScalar_EV(RMC_Heta, RMC_eta0)),
          settings) {}

// The zeros are placeholders: the yield function divides by qa, so the record must supply its
// constants before any stress is evaluated.
RoundedMohrCoulomb::RoundedMohrCoulomb() : RoundedMohrCoulomb(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0) {}

void RoundedMohrCoulomb::Print(std::ostream& s, int) {
    s << "RoundedMohrCoulomb" << std::endl
      << "\tTag: " << getTag() << std::endl
      << " eta =  " << vars.get<LinearHardeningScalar_EV>().a << std::endl;
    // The template gets 0 whatever flag the caller passed.
    ClassicElastoplasticMaterial::Print(s, 0);
}
