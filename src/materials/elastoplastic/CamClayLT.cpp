#include "materials/elastoplastic/CamClayLT.h"

#include "domain/ClassRegistry.h"

#include <ostream>

VESK_REGISTER(NDMaterialLT, CamClayLT, 5008);

template class VESK_CAMCLAY_TEMPLATE;

CamClayLT::CamClayLT(int tag, double M, double lambda, double kappa, double e0, double p0, double nu,
                     double initial_confining_stress, double rho, const IntegrationSettings& settings)
    : ClassicElastoplasticMaterial(tag, rho, initial_confining_stress, {}, CamClay_EL(e0, kappa, nu), {},
                                   MaterialInternalVariables<CamClay_p0_EV>(CamClay_p0_EV(M, lambda, kappa, e0, p0)),
                                   settings) {}

CamClayLT::CamClayLT() : CamClayLT(0, 0, 0, 0, 0, 0, 0, 0, 0) {}

void CamClayLT::Print(std::ostream& s, int) {
    s << "CamClayLT:  p0 = " << vars.get<CamClay_p0_EV>().a << std::endl;
}
