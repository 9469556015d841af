#ifndef VESK_MATERIALS_ELASTOPLASTIC_CAMCLAYLT_H
#define VESK_MATERIALS_ELASTOPLASTIC_CAMCLAYLT_H

#include "materials/elastoplastic/CamClay.h"
#include "materials/elastoplastic/CamClay_p0_EV.h"
#include "materials/elastoplastic/ClassicElastoplasticMaterial.h"
#include "materials/elastoplastic/PressureDependentElasticity.h"

class CamClayLT;

#define VESK_CAMCLAY_TEMPLATE                                                                               \
    ClassicElastoplasticMaterial<CamClay_EL, CamClay_YF<CamClay_p0_EV>, CamClay_PF<CamClay_p0_EV>,          \
                                 MaterialInternalVariables<CamClay_p0_EV>, CamClayLT>
extern template class VESK_CAMCLAY_TEMPLATE;

// The modified Cam-Clay model of clays (class tag 5008): the elliptic yield
// surface q^2 = M^2 p (p0 - p) with its associated flow (CamClay.h), the
// preconsolidation pressure p0 hardening with the plastic volume change,
// dp0 = -(1 + e) p0 tr(d eps_p) / (lambda - kappa), and the pressure-dependent
// elasticity K = (1 + e) p / kappa, e = e0 - kappa ln p, with Poisson's ratio
// nu. A drained path hardens towards the critical state q = M p; isotropic
// loading past p0 follows the normal consolidation line, of slope lambda in
// the e - ln p plane. The material starts at the isotropic stress -p_c delta
// (p_c the initial confining stress); a step that would take the mean
// pressure to zero or below, where the elasticity has no stiffness, fails.
// All five integration methods run; the implicit ones evolve p0 in their
// Newton iteration. The restart broker builds it from class tag 5008.
class CamClayLT : public VESK_CAMCLAY_TEMPLATE {
public:
    static const int classTag;
    CamClayLT(int tag, double M, double lambda, double kappa, double e0, double p0, double nu,
              double initial_confining_stress, double rho,
              const IntegrationSettings& settings = IntegrationSettings::processDefault());
    // An empty material for a restart record.
    CamClayLT();

    // The energy increments of the step being committed (trial against
    // committed state). The strain energy is the change of the energy the
    // elasticity stores between the two stresses (CamClay_EL::
    // storedEnergyChange), a function of the state alone, at any number of
    // steps. The hardening of p0 stores nothing; a step that flows
    // dissipates the rest of the work put in over it, the trapezoid
    // 1/2 (sigma_c + sigma) : d eps, which the work of the forces on the
    // nodes over the step sums, so that the rows add up to that work.
    EnergyIncrements energyOfStep() const;

    // "CamClayLT:  p0 = " and the trial preconsolidation pressure.
    void Print(std::ostream& s, int flag = 0) override;
};

#endif
