#ifndef VESK_MATERIALS_ELASTOPLASTIC_DRUCKERPRAGERASSOCIATEARMSTRONGFREDERICKINDEPENDENT_H
#define VESK_MATERIALS_ELASTOPLASTIC_DRUCKERPRAGERASSOCIATEARMSTRONGFREDERICKINDEPENDENT_H

#include "materials/elastoplastic/ArmstrongFrederick_EV.h"
#include "materials/elastoplastic/ClassicElastoplasticMaterialIndependent.h"
#include "materials/elastoplastic/DruckerPrager.h"
#include "materials/elastoplastic/LinearHardeningScalar_EV.h"
#include "materials/elastoplastic/LinearIsotropic3D_EL.h"

class DruckerPragerAssociateArmstrongFrederickIndependent;

using DruckerPragerAssociateArmstrongFrederickIndependentBase = ClassicElastoplasticMaterialIndependent<
    LinearIsotropic3D_EL, DruckerPrager_YF<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    DruckerPrager_PF<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV,
    DruckerPragerAssociateArmstrongFrederickIndependent,
    8>;

extern template class ClassicElastoplasticMaterial<
    LinearIsotropic3D_EL, DruckerPrager_YF<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    DruckerPrager_PF<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    MaterialInternalVariables<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    DruckerPragerAssociateArmstrongFrederickIndependent>;
extern template class ClassicElastoplasticMaterialIndependent<
    LinearIsotropic3D_EL, DruckerPrager_YF<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    DruckerPrager_PF<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV,
    DruckerPragerAssociateArmstrongFrederickIndependent,
    8>;

// The Drucker-Prager cone f = |s - p alpha| - sqrt(2/3) k p (DruckerPrager.h)
// with associative flow, an Armstrong-Frederick back stress (rate
// (2/3) (ha / 101325 Pa) dev(m) - cr sqrt((2/3) dev(m):dev(m)) alpha) and k
// (from k0) hardening at H_iso sqrt((2/3) m:m), on linear isotropic
// elasticity; the initial stress is -p0 times the identity. It reports no
// energy increments.
class DruckerPragerAssociateArmstrongFrederickIndependent
    : public DruckerPragerAssociateArmstrongFrederickIndependentBase {
public:
    static const int classTag;
    // The family's methods and backward Euler with a line search.
    static const elastoplastic::ReturnMappingPolicy& integrationPolicy() {
        return elastoplastic::independentLineSearchPolicy();
    }
    static constexpr const char* className = "DruckerPragerAssociateArmstrongFrederickIndependent";
    static constexpr Labels labels = {"_rho", "_E", "_nu", "_k0", "_ha", "_cr", "_H_iso", "_p0"};
    static constexpr bool reportsEnergy = false;

    DruckerPragerAssociateArmstrongFrederickIndependent(
        int tag, double rho, double E, double nu, double k0, double ha, double cr, double H_iso, double p0,
        const IntegrationSettings& settings = IntegrationSettings::processDefault());
    DruckerPragerAssociateArmstrongFrederickIndependent(
        int tag, const Parameters& p, const IntegrationSettings& settings = IntegrationSettings::processDefault());
    // An empty material for a restart record.
    DruckerPragerAssociateArmstrongFrederickIndependent();
};

#endif
