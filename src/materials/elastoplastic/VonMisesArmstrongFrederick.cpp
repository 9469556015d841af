#include "materials/elastoplastic/VonMisesArmstrongFrederick.h"

#include "domain/ClassRegistry.h"

#include <iostream>

VESK_REGISTER(NDMaterialLT, VonMisesArmstrongFrederick, 5007);

template class VESK_VMAF_TEMPLATE;

namespace {
using Variables = MaterialInternalVariables<ArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>;
}  // namespace

VonMisesArmstrongFrederick::VonMisesArmstrongFrederick(int tag, double k0, double ha, double cr, double H, double E,
                                                       double nu, double rho, const IntegrationSettings& settings)
    : ClassicElastoplasticMaterial(tag, rho, 0.0, {}, LinearIsotropic3D_EL(E, nu), {},
                                   Variables(ArmstrongFrederickTensor_EV(ha, cr), LinearHardeningScalar_EV(H, k0)),
                                   settings) {
    if (!(ha >= 0.0) || !(H >= 0.0)) std::cerr << "User's Hardening Parameters should be greater than 0!" << std::endl;
}

VonMisesArmstrongFrederick::VonMisesArmstrongFrederick() : VonMisesArmstrongFrederick(0, 0, 0, 0, 0, 0, 0, 0) {}

double VonMisesArmstrongFrederick::getLinearH_k() const { return vars.get<LinearHardeningScalar_EV>().modulus(); }
double VonMisesArmstrongFrederick::getAF_ha() const { return vars.get<ArmstrongFrederickTensor_EV>().getHa(); }
