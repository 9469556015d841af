/*
 * Evaluates nested von Mises surfaces for the multi-surface base class: the distance of a stress
 * from a surface, and the gradients by stress and by back stress. Both gradients come from
 * unitNormal, which reads the back stress held in trial, so that state must be current before they
 * are asked for. The yield value instead takes its back stress and size as arguments.
 */
#include "materials/multiyield/vonMises_multi_surface.h"

#include <iostream>

#include "domain/ClassRegistry.h"

using elastoplastic::dev;
using elastoplastic::norm;

VESK_REGISTER(NDMaterialLT, vonMises_multi_surface, 37);

namespace {
constexpr double sqrt_two_thirds = 0.816496580927726;
}  // namespace

vonMises_multi_surface::vonMises_multi_surface(int tag, double E, double v, double rho, int TNYS,
                                               const std::vector<double>& radii,
                                               const std::vector<double>& hardening,
                                               const IntegrationSettings& settings)
    : MultiYieldSurfaceMaterial(tag, classTag, E, v, rho, TNYS, radii, hardening, settings) {
    startState();
}

vonMises_multi_surface::vonMises_multi_surface() : MultiYieldSurfaceMaterial(classTag) {}

double vonMises_multi_surface::yield_surface_val(const Tensor2& sigma, const Tensor2& alpha, double size) const {
    // Negative inside the surface, zero on it, in stress units. With size 3 and no back stress, a
    // pure shear of 1.732 has norm 1.732 sqrt(2) = 2.449, equal to sqrt(2/3) 3, so the value is
    // zero.
    return norm(dev(sigma) - alpha) - sqrt_two_thirds * size;
}

// The gradient of |dev(sigma) - alpha| is the deviator of the unit tensor
// along dev(sigma) - alpha (the tensor itself when alpha is deviatoric).
vonMises_multi_surface::Tensor2 vonMises_multi_surface::unitNormal(int N, const Tensor2& sigma) const {
    const Tensor2 eta = dev(sigma) - trial.alpha[N];
    const double length = norm(eta);
    // Written as a negated comparison so that a NaN length is refused along with zero.
    if (!(length > 0.0)) {
        refuse("the stress is at the surface's centre, where its normal is not defined", N);
        return Tensor2{};
    }
    return (1.0 / length) * eta;
}

vonMises_multi_surface::Tensor2 vonMises_multi_surface::df_dsigma(int N, const Tensor2& sigma) const {
    return dev(unitNormal(N, sigma));
}

vonMises_multi_surface::Tensor2 vonMises_multi_surface::df_dalpha(int N, const Tensor2& sigma) const {
    // No deviator is taken here, so this is the exact opposite of df_dsigma only while the back
    // stress is deviatoric.
    return -1.0 * unitNormal(N, sigma);
}

NDMaterialLT* vonMises_multi_surface::getCopy() const {
    // The copy is built from the constants and settings; the trial back stresses are not passed to
    // it.
    return new vonMises_multi_surface(getTag(), getE(), getv(), getRho(), static_cast<int>(getTNYS()),
                                      getYieldSize(), getHardPara(), integrationSettings());
}

void vonMises_multi_surface::Print(std::ostream& s, int) {
    s << "vonMises_multi_surface::" << std::endl;
    s << "\t Tag      : " << getTag() << std::endl;
    s << "\t E        : " << getE() << std::endl;
    s << "\t v        : " << getv() << std::endl;
    s << "\t Rho      : " << getRho() << std::endl;
    s << "\t TNYS     : " << getTNYS() << std::endl;
}
