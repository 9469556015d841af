#ifndef VESK_MATERIALS_ELASTOPLASTIC_DRUCKERPRAGERNONASSOCIATELINEARHARDENINGINDEPENDENT_H
#define VESK_MATERIALS_ELASTOPLASTIC_DRUCKERPRAGERNONASSOCIATELINEARHARDENINGINDEPENDENT_H

#include "materials/elastoplastic/ClassicElastoplasticMaterialIndependent.h"
#include "materials/elastoplastic/DruckerPrager.h"
#include "materials/elastoplastic/LinearHardeningScalar_EV.h"
#include "materials/elastoplastic/LinearHardeningTensor_EV.h"
#include "materials/elastoplastic/LinearIsotropic3D_EL.h"

class DruckerPragerNonAssociateLinearHardeningIndependent;

using DruckerPragerNonAssociateLinearHardeningIndependentBase = ClassicElastoplasticMaterialIndependent<
    LinearIsotropic3D_EL, DruckerPrager_YF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>,
    DruckerPragerNonAssociate_PF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>, LinearHardeningTensor_EV,
    LinearHardeningScalar_EV, DruckerPragerNonAssociateLinearHardeningIndependent, 9>;

extern template class ClassicElastoplasticMaterial<
    LinearIsotropic3D_EL, DruckerPrager_YF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>,
    DruckerPragerNonAssociate_PF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>,
    MaterialInternalVariables<LinearHardeningTensor_EV, LinearHardeningScalar_EV>,
    DruckerPragerNonAssociateLinearHardeningIndependent>;
extern template class ClassicElastoplasticMaterialIndependent<
    LinearIsotropic3D_EL, DruckerPrager_YF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>,
    DruckerPragerNonAssociate_PF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>, LinearHardeningTensor_EV,
    LinearHardeningScalar_EV, DruckerPragerNonAssociateLinearHardeningIndependent, 9>;

// The Drucker-Prager cone f = |s - p alpha| - sqrt(2/3) k p (DruckerPrager.h)
// with the non-associative flow m = r/|r| - (xi/3) (sqrt(2/3) Kd - |s|/p) delta,
// a back stress alpha hardening linearly at (H_kin / 101325 Pa) dev(m) and k
// (from k0) at H_iso sqrt((2/3) m:m), on linear isotropic elasticity; the
// initial stress is -p0 times the identity. It reports no energy increments.
class DruckerPragerNonAssociateLinearHardeningIndependent
    : public DruckerPragerNonAssociateLinearHardeningIndependentBase {
public:
    static const int classTag;
    // The family's methods and backward Euler with a line search.
    static const elastoplastic::ReturnMappingPolicy& integrationPolicy() {
        return elastoplastic::independentLineSearchPolicy();
    }
    static constexpr const char* className = "DruckerPragerNonAssociateLinearHardeningIndependent";
    static constexpr Labels labels = {"_rho", "_E", "_nu", "_k0", "_H_kin", "_H_iso", "_p0", "_xi", "_Kd"};
    static constexpr bool reportsEnergy = false;

    DruckerPragerNonAssociateLinearHardeningIndependent(
        int tag, double rho, double E, double nu, double k0, double H_kin, double H_iso, double p0, double xi,
        double Kd, const IntegrationSettings& settings = IntegrationSettings::processDefault());
    DruckerPragerNonAssociateLinearHardeningIndependent(
        int tag, const Parameters& p, const IntegrationSettings& settings = IntegrationSettings::processDefault());
    // An empty material for a restart record.
    DruckerPragerNonAssociateLinearHardeningIndependent();
};

#endif
