/*
 * Builds a von Mises material with linear kinematic and isotropic hardening by handing its base
 * the elasticity and two freshly made hardening variables, which the modulus getters later read
 * back.
 */
#include "materials/elastoplastic/VonMisesLinearHardening.h"

#include "domain/ClassRegistry.h"

#include <iostream>

VESK_REGISTER(NDMaterialLT, VonMisesLinearHardening, 5002);

// Other units see only the extern declaration in the header and link to the members emitted here,
// so both argument lists must change together.
template class ClassicElastoplasticMaterial<
    LinearIsotropic3D_EL, VonMises_YF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>,
    VonMises_PF<LinearHardeningTensor_EV, LinearHardeningScalar_EV>,
    MaterialInternalVariables<LinearHardeningTensor_EV, LinearHardeningScalar_EV>, VonMisesLinearHardening>;

namespace {
using Variables = MaterialInternalVariables<LinearHardeningTensor_EV, LinearHardeningScalar_EV>;

bool acceptable(double H) { return H >= 0.0; }  // false for a negative modulus and for NaN
}  // namespace

// The radius comes before the moduli in this signature, but the scalar variable takes H_k first
// and k0 second; both are doubles, so a swap would compile and start k at the modulus.
VonMisesLinearHardening::VonMisesLinearHardening(int tag, double k0, double H_alpha, double H_k, double E, double nu,
                                                 double rho, const IntegrationSettings& settings)
    : VonMisesLinearHardeningBase(tag, rho, 0.0, {}, LinearIsotropic3D_EL(E, nu), {},
                                  Variables(LinearHardeningTensor_EV(H_alpha), LinearHardeningScalar_EV(H_k, k0)),
                                  settings) {
    if (!acceptable(H_alpha) || !acceptable(H_k)) std::cerr << "User's Hardening Parameters should be greater than 0!\n";
}

// Zero moduli pass the check in the main constructor, so building an empty material prints no
// message.
VonMisesLinearHardening::VonMisesLinearHardening() : VonMisesLinearHardening(0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0) {}

void VonMisesLinearHardening::Print(std::ostream& s, int) {
    s << "VonMisesLinearHardening::" << "\n";
    s << "\tTag: " << getTag() << "\n";
    s << " Please Implement Me !!! " << std::endl;
}

// Read from the hardening variable itself; the class keeps no second copy that could drift from
// it.
double VonMisesLinearHardening::getLinearH_k() const { return vars.get<LinearHardeningScalar_EV>().modulus(); }
double VonMisesLinearHardening::getLinearH_alpha() const { return vars.get<LinearHardeningTensor_EV>().modulus(); }
