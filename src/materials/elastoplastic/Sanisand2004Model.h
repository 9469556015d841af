#ifndef VESK_MATERIALS_ELASTOPLASTIC_SANISAND2004MODEL_H
#define VESK_MATERIALS_ELASTOPLASTIC_SANISAND2004MODEL_H

#include "materials/elastoplastic/DruckerPragerTemplate.h"
#include "materials/elastoplastic/PressureDependentElasticity.h"
#include "materials/elastoplastic/Sanisand2004.h"
#include "materials/elastoplastic/Sanisand2004_EV.h"

class sanisand2004;

namespace sanisand2004_parts {
using Variables = MaterialInternalVariables<sanisand2004_alpha_in_EV, sanisand2004_z_EV, sanisand2004_alpha_EV,
                                            sanisand2004_e_EV, LinearHardeningScalar_EV>;
using YF = DruckerPrager_YF<sanisand2004_alpha_EV, LinearHardeningScalar_EV>;
using PF = sanisand2004_PF<sanisand2004_alpha_EV, sanisand2004_z_EV, LinearHardeningScalar_EV, sanisand2004_e_EV>;
}  // namespace sanisand2004_parts

#define VESK_SANISAND_TEMPLATE                                                                                 \
    ClassicElastoplasticMaterial<sanisand2004_EL, sanisand2004_parts::YF, sanisand2004_parts::PF,               \
                                 sanisand2004_parts::Variables, sanisand2004>
extern template class VESK_SANISAND_TEMPLATE;

// The SANISAND 2004 sand model as a template material (class tag 5011): the
// narrow cone |s - p alpha| = sqrt(2/3) m p around the back-stress ratio
// alpha, the bounding-surface hardening of alpha towards
// sqrt(2/3) (g Mc exp(-nb psi) - m) n, the dilatant flow of Sanisand2004.h
// with its fabric z, the reversal point alpha_in, the void ratio e following
// the volume change of every step, and the elasticity
// G = G0 Pat (2.97 - e)^2 / (1 + e) sqrt(max(p, Pat) / Pat). Only a restart
// record makes it (the statement type sanisand2004 builds the stand-alone
// SANISAND2004Independent). It integrates with the explicit methods
// (Forward_Euler, Forward_Euler_Subincrement): its reversal point is reset by
// a test, not by a rate, and its plastic modulus jumps at a reversal, so the
// Newton iteration of the implicit methods has no derivative to stand on;
// they are refused with that reason. The energy split is that of the
// Drucker-Prager cone; its record holds the flow's constants as well.
class sanisand2004 : public DruckerPragerTemplate<sanisand2004_EL, sanisand2004_parts::YF, sanisand2004_parts::PF,
                                                  sanisand2004_parts::Variables, sanisand2004> {
public:
    static const int classTag;
    sanisand2004(int tag, double rho, double p0, double G0, double Pat, double nu, double h0, double ch, double Me,
                 double Mc, double ec_ref, double lambda_c, double xi, double nb, double A0, double cz, double z_max,
                 double nd, double m, double e0,
                 const IntegrationSettings& settings = IntegrationSettings::processDefault());
    // An empty material for a restart record.
    sanisand2004();

    static const elastoplastic::ReturnMappingPolicy& integrationPolicy();

    // The class name and the tag, the template's printout, then each internal
    // variable's current and committed values.
    void Print(std::ostream& s, int flag = 0) override;
};

#endif
