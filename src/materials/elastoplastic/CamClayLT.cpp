#include "materials/elastoplastic/CamClayLT.h"

#include "domain/ClassRegistry.h"
#include "domain/StatementMaker.h"

#include <cmath>
#include <ostream>
#include <sstream>
#include <string>

VESK_REGISTER(NDMaterialLT, CamClayLT, 5008);

namespace {

// The rules of the Cam-Clay constants that no single range says (each
// constant's range is its command's, commands/parameter_range_table.cpp): a
// positive void ratio at the starting pressure (the volume of the voids over
// that of the grains: between -1 and 0 the specific volume 1 + e and the
// moduli are still positive, but no soil has such a void ratio), and a start
// on or inside the yield surface (p0 at least the initial pressure: a start
// outside it would be returned to the surface by the first step, whatever
// its strain).
std::string camClayFault(double e0, double kappa, double p0, double nu, double p) {
    std::ostringstream s;
    if (!(CamClay_EL(e0, kappa, nu).specificVolume(p) > 1.0))
        s << "the void ratio at the start, e = e0 - kappa ln(initial_confining_stress / 1 Pa) = "
          << e0 - kappa * std::log(p) << ", is not positive (e0 = " << e0 << ", kappa = " << kappa
          << ", initial_confining_stress = " << p
          << " Pa): a void ratio is the volume of the voids over that of the grains, and e0 is the void ratio on "
             "the swelling line at 1 Pa, not the void ratio at the start: for a void ratio e_start at the start "
             "give e0 = e_start + kappa ln(initial_confining_stress / 1 Pa)";
    else if (p > p0)
        s << "the starting stress lies outside the yield surface: initial_confining_stress = " << p
          << " Pa exceeds p0 = " << p0 << " Pa (overconsolidation ratio p0 / initial_confining_stress = " << p0 / p
          << ", below 1); give p0 at least the starting stress";
    return s.str();
}

}  // namespace

// The statement gives the mass density first; the material takes it last.
VESK_STATEMENT(NDMaterialLT, CamClayLT,
               [](int number, double rho, double M, double lambda, double kappa, double e0, double p0, double nu,
                  double initial_confining_stress) -> statement_maker::Made<NDMaterialLT> {
                   std::string fault = camClayFault(e0, kappa, p0, nu, initial_confining_stress);
                   if (!fault.empty()) return fault;
                   return new CamClayLT(number, M, lambda, kappa, e0, p0, nu, initial_confining_stress, rho);
               });

template class VESK_CAMCLAY_TEMPLATE;

CamClayLT::CamClayLT(int tag, double M, double lambda, double kappa, double e0, double p0, double nu,
                     double initial_confining_stress, double rho, const IntegrationSettings& settings)
    : ClassicElastoplasticMaterial(tag, rho, initial_confining_stress, {}, CamClay_EL(e0, kappa, nu), {},
                                   MaterialInternalVariables<CamClay_p0_EV>(CamClay_p0_EV(M, lambda, kappa, e0, p0)),
                                   settings) {}

CamClayLT::CamClayLT() : CamClayLT(0, 0, 0, 0, 0, 0, 0, 0, 0) {}

CamClayLT::EnergyIncrements CamClayLT::energyOfStep() const {
    const elastoplastic::Tensor2 stress = elastoplastic::toTensor2(TrialStress);
    EnergyIncrements e;
    e.strainEnergy = et.storedEnergyChange(CommitStress, stress);
    const elastoplastic::Tensor2 dep = elastoplastic::toTensor2(TrialPlastic_Strain) - CommitPlastic_Strain;
    if (elastoplastic::maxAbs(dep) > 0.0) {
        const elastoplastic::Tensor2 de = elastoplastic::toTensor2(TrialStrain) - CommitStrain;
        e.plasticDissipation = elastoplastic::dot(0.5 * (stress + CommitStress), de) - e.strainEnergy;
    }
    return e;
}

void CamClayLT::Print(std::ostream& s, int) {
    s << "CamClayLT:  p0 = " << vars.get<CamClay_p0_EV>().a << std::endl;
}
