#ifndef VESK_MATERIALS_ELASTOPLASTIC_DRUCKERPRAGERNONASSOCIATEARMSTRONGFREDERICKINDEPENDENT_H
#define VESK_MATERIALS_ELASTOPLASTIC_DRUCKERPRAGERNONASSOCIATEARMSTRONGFREDERICKINDEPENDENT_H

#include "materials/elastoplastic/ArmstrongFrederick_EV.h"
#include "materials/elastoplastic/ClassicElastoplasticMaterialIndependent.h"
#include "materials/elastoplastic/DruckerPrager.h"
#include "materials/elastoplastic/LinearHardeningScalar_EV.h"
#include "materials/elastoplastic/LinearIsotropic3D_EL.h"

class DruckerPragerNonAssociateArmstrongFrederickIndependent;

using DruckerPragerNonAssociateArmstrongFrederickIndependentBase = ClassicElastoplasticMaterialIndependent<
    LinearIsotropic3D_EL, DruckerPrager_YF<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    DruckerPragerNonAssociate_PF<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV,
    DruckerPragerNonAssociateArmstrongFrederickIndependent, 10>;

extern template class ClassicElastoplasticMaterial<
    LinearIsotropic3D_EL, DruckerPrager_YF<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    DruckerPragerNonAssociate_PF<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    MaterialInternalVariables<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    DruckerPragerNonAssociateArmstrongFrederickIndependent>;
extern template class ClassicElastoplasticMaterialIndependent<
    LinearIsotropic3D_EL, DruckerPrager_YF<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    DruckerPragerNonAssociate_PF<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV,
    DruckerPragerNonAssociateArmstrongFrederickIndependent, 10>;

// The Drucker-Prager cone f = |s - p alpha| - sqrt(2/3) k p (DruckerPrager.h)
// with the non-associative flow m = r/|r| - (xi/3) (sqrt(2/3) Kd - |s|/p) delta
// (compaction below the stress ratio |s|/p = sqrt(2/3) Kd, dilation above),
// an Armstrong-Frederick back stress (ha / 101325 Pa, cr) and k (from k0)
// hardening at H_k sqrt((2/3) m:m), on linear isotropic elasticity; the
// initial stress is -p0 times the identity. It reports no energy increments.
class DruckerPragerNonAssociateArmstrongFrederickIndependent
    : public DruckerPragerNonAssociateArmstrongFrederickIndependentBase {
public:
    static const int classTag;
    static constexpr const char* className = "DruckerPragerNonAssociateArmstrongFrederickIndependent";
    static constexpr Labels labels = {"_rho", "_E", "_nu", "_k0", "_ha", "_cr", "_H_k", "_p0", "_xi", "_Kd"};
    static constexpr bool reportsEnergy = false;

    DruckerPragerNonAssociateArmstrongFrederickIndependent(
        int tag, double rho, double E, double nu, double k0, double ha, double cr, double H_k, double p0, double xi,
        double Kd, const IntegrationSettings& settings = IntegrationSettings::processDefault());
    DruckerPragerNonAssociateArmstrongFrederickIndependent(
        int tag, const Parameters& p, const IntegrationSettings& settings = IntegrationSettings::processDefault());
    // An empty material for a restart record.
    DruckerPragerNonAssociateArmstrongFrederickIndependent();
};

#endif
