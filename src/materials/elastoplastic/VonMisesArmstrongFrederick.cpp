#include "materials/elastoplastic/VonMisesArmstrongFrederick.h"

#include "domain/ClassRegistry.h"
#include "domain/StatementMaker.h"
#include "materials/nd/ElasticLaws.h"

#include <iostream>
#include <string>

VESK_REGISTER(NDMaterialLT, VonMisesArmstrongFrederick, 5007);

// The command gives the mass density and the elastic constants first; the
// material takes the surface and its hardening first.
// The statement's constants lie in their ranges: its command checks them
// against the table of admissible ranges (commands/parameter_range_table.cpp)
// before the maker runs.
VESK_STATEMENT(NDMaterialLT, VonMisesArmstrongFrederick,
               [](int number, double rho, double E, double nu, double radius, double ha, double cr,
                  double isotropic_hardening_rate) -> statement_maker::Made<NDMaterialLT> {
                   return new VonMisesArmstrongFrederick(number, radius, ha, cr, isotropic_hardening_rate, E, nu,
                                                         rho);
               });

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
