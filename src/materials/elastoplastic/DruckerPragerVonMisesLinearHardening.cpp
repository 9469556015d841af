#include <ostream>

#include "domain/ClassRegistry.h"
#include "domain/StatementMaker.h"
#include "materials/elastoplastic/DruckerPragerModels.h"
#include "materials/nd/ElasticLaws.h"

VESK_REGISTER(NDMaterialLT, DruckerPragerVonMisesLinearHardening, 5003);

// The command gives the mass density and the elastic constants first; the
// material takes the cone and its hardening first.
// The statement's constants lie in their ranges: its command checks them
// against the table of admissible ranges (commands/parameter_range_table.cpp)
// before the maker runs.
VESK_STATEMENT(NDMaterialLT, DruckerPragerVonMisesLinearHardening,
               [](int number, double rho, double E, double nu, double k0, double H_alpha, double H_k,
                  double p0) -> statement_maker::Made<NDMaterialLT> {
                   return new DruckerPragerVonMisesLinearHardening(number, k0, H_alpha, H_k, E, nu, rho, p0);
               });

template class VESK_DP_TEMPLATE(NoTensionLinearIsotropic3D_EL, DruckerPragerDeviatoric_PF, LinearAlpha,
                                DruckerPragerVonMisesLinearHardening);

using namespace drucker_prager_models;

DruckerPragerVonMisesLinearHardening::DruckerPragerVonMisesLinearHardening(int tag, double k0, double H_alpha,
                                                                           double H_k, double E, double nu,
                                                                           double rho, double p0,
                                                                           const IntegrationSettings& settings)
    : DruckerPragerTemplate(tag, rho, p0, {}, NoTensionLinearIsotropic3D_EL(E, nu), {},
                            LinearVariables(LinearAlpha(H_alpha), K(H_k, k0)), settings) {
    checkHardening(H_alpha, H_k);
}

DruckerPragerVonMisesLinearHardening::DruckerPragerVonMisesLinearHardening()
    : DruckerPragerVonMisesLinearHardening(0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0) {}

void DruckerPragerVonMisesLinearHardening::Print(std::ostream& s, int) {
    printNamed(s, "DruckerPragerVonMisesLinearHardening");
}
