#ifndef VESK_MATERIALS_MULTIYIELD_PRESSUREDEPENDENTMULTISURFACE_H
#define VESK_MATERIALS_MULTIYIELD_PRESSUREDEPENDENTMULTISURFACE_H

// Nested cones for soils whose strength and stiffness grow with the mean
// pressure p (positive in compression). Surface i is
//     f = |eta| - sqrt(2/3) r_i R (p - pc),   eta = dev(sigma) - p alpha_i,
// a cone with its apex at p = pc, its back stress alpha_i a dimensionless
// stress ratio (the centre of its section lies at p alpha_i) and the Lode
// factor R of its section: 1 for the Drucker-Prager cone, between 1
// (triaxial compression) and kk (triaxial extension) for the rounded
// Mohr-Coulomb section. So r_i is q / (p - pc) where surface i meets triaxial
// compression. The elastic moduli follow E = E0 |p / pa|^modn (p taken as
// 100 where it vanishes) with a constant Poisson's ratio. The flow is
// associated (IsAssociate nonzero) or the deviatoric part of the normal with
// the volumetric part D scal delta, D = (X - 1) / (X + 1) / 3 and
// X = (q_eta / (p deta))^2, q_eta = sqrt(3/2) |eta|: contractive below the
// stress ratio deta and dilative above it.
//
// The two members of the family differ only in the section (the policy
// Section); DruckerPrager_multi_yield_surface and
// RoundedMohrCoulomb_multi_surface are its two instantiations.

#include <iosfwd>
#include <string>

#include "materials/multiyield/MultiYieldSurfaceMaterial.h"

namespace multiyield {

using Tensor2 = elastoplastic::Tensor2;

// The parameters besides the surfaces: initial confining pressure pp0
// (every level starts at -pp0 delta), reference pressure pa and exponent
// modn of the moduli, apex pressure pc, and deta and scal of the
// non-associated flow.
struct PressureParameters {
    double pp0 = 0.0, pa = 0.0, modn = 0.0, pc = 0.0, deta = 0.0, scal = 0.0;
};

// The circular section of the Drucker-Prager cone.
struct CircularSection {
    static constexpr bool lodeDependent = false;
    static const int classTag;
    static constexpr const char* name = "DruckerPrager_multi_yield_surface";
    double R(const Tensor2&, Tensor2* dR_deta) const {
        if (dR_deta) *dR_deta = Tensor2{};
        return 1.0;
    }
};

// The rounded Mohr-Coulomb section: R = 2 kk / ((1 + kk) - (1 - kk) x) with
// x = sin 3 theta = -(3 sqrt(3) / 2) J3 / J2^(3/2) of the deviator of eta
// (x = 1 on the compression meridian, -1 on the extension one, 1 where J2
// vanishes).
struct RoundedMohrCoulombSection {
    static constexpr bool lodeDependent = true;
    static const int classTag;
    static constexpr const char* name = "RoundedMohrCoulomb_multi_surface";
    double kk = 1.0;

    // x of eta and, when asked, dx / d eta (zero where J2 vanishes).
    static double sin3theta(const Tensor2& eta, Tensor2* dx_deta);
    double R(double x) const { return 2.0 * kk / ((1.0 + kk) - (1.0 - kk) * x); }
    double dR_dx(double x) const {
        const double D = (1.0 + kk) - (1.0 - kk) * x;
        return 2.0 * kk * (1.0 - kk) / (D * D);
    }
    double R(const Tensor2& eta, Tensor2* dR_deta) const;
};

template <class Section>
class PressureDependentMultiSurface : public MultiYieldSurfaceMaterial {
public:
    static constexpr const int& classTag = Section::classTag;

    // DruckerPrager_multi_yield_surface.
    PressureDependentMultiSurface(int tag, double E, double v, double rho, double pp0, double pa, double modn,
                                  double pc, double deta, double scal, int TNYS, const std::vector<double>& radii,
                                  const std::vector<double>& hardening, int IsAssociate,
                                  const IntegrationSettings& settings = IntegrationSettings::processDefault())
        requires(!Section::lodeDependent)
        : PressureDependentMultiSurface(tag, E, v, rho, {pp0, pa, modn, pc, deta, scal}, Section{}, TNYS, radii,
                                        hardening, IsAssociate, settings) {}
    // RoundedMohrCoulomb_multi_surface.
    PressureDependentMultiSurface(int tag, double E, double v, double rho, double pp0, double pa, double modn,
                                  double pc, double kk, double deta, double scal, int TNYS,
                                  const std::vector<double>& radii, const std::vector<double>& hardening,
                                  int IsAssociate,
                                  const IntegrationSettings& settings = IntegrationSettings::processDefault())
        requires(Section::lodeDependent)
        : PressureDependentMultiSurface(tag, E, v, rho, {pp0, pa, modn, pc, deta, scal}, Section{kk}, TNYS, radii,
                                        hardening, IsAssociate, settings) {}
    // An empty material for a restart record.
    PressureDependentMultiSurface() : MultiYieldSurfaceMaterial(classTag) {}

    const char* getClassType() const override { return Section::name; }
    NDMaterialLT* getCopy() const override;
    void Print(std::ostream& s, int flag = 0) override;

    double getpp0() const { return parameters.pp0; }
    double getpa() const { return parameters.pa; }
    double getmodn() const { return parameters.modn; }
    double getpc() const { return parameters.pc; }
    double getdeta() const { return parameters.deta; }
    double getscal() const { return parameters.scal; }
    int getIsAssociate() const { return IsAssociate; }
    double getkk() const
        requires(Section::lodeDependent)
    {
        return section.kk;
    }

    double yield_surface_val(const Tensor2& sigma, const Tensor2& alpha, double size) const override;
    Tensor2 df_dsigma(int N, const Tensor2& sigma) const override;
    Tensor2 df_dalpha(int N, const Tensor2& sigma) const override;
    void gradients(int N, const Tensor2& sigma, Tensor2& n, Tensor2& xi) const override;
    Tensor2 plastic_flow_direct(const Tensor2& n, const Tensor2& sigma, int N) const override;
    void update_modulus(int N, const Tensor2& sigma) override;
    double backStressScale(const Tensor2& sigma) const override;
    bool modulusFollowsStress() const override { return true; }
    bool insideDomain(const Tensor2& sigma) const override {
        return elastoplastic::pressure(sigma) > parameters.pc;
    }
    // Below the cones' apex (a mean tension for cohesionless cones), said
    // with the way to give a confinement; the apex itself (to round-off) is
    // a state, on every cone.
    std::string startOutsideDomain(const Tensor2& sigma) const override;

    // The Lode-angle quantities of the rounded section for a stress and a
    // back-stress ratio (theta with sin 3 theta = x, in [-30, 30] degrees).
    // p, q = sqrt(3 J2) and the Lode angle in degrees, 0 to 60 (60 where
    // the two larger principal deviatoric stresses are equal).
    static int calc_pqtheta(const Tensor2& sigma, double& p, double& q, double& theta);
    double calc_sin3theta(const Tensor2& sigma, const Tensor2& alpha) const
        requires(Section::lodeDependent);
    double Rtheta(const Tensor2& sigma, const Tensor2& alpha) const
        requires(Section::lodeDependent);
    // dR / d theta = 6 kk (1 - kk) cos 3 theta / D^2.
    double dR_dtheta(const Tensor2& sigma, const Tensor2& alpha) const
        requires(Section::lodeDependent);
    // d theta / d sigma and d theta / d alpha; zero on the meridians, where
    // theta has no gradient (R's gradients there are zero).
    void dtheta_dsigma_ij(const Tensor2& sigma, const Tensor2& alpha, Tensor2& out) const
        requires(Section::lodeDependent);
    void dtheta_dalpha_ij(const Tensor2& sigma, const Tensor2& alpha, Tensor2& out) const
        requires(Section::lodeDependent);
    // dR / d sigma and dR / d alpha, formed as dR / dx dx / d eta (no
    // division by cos 3 theta).
    void dR_dsigma(const Tensor2& sigma, const Tensor2& alpha, Tensor2& out) const
        requires(Section::lodeDependent);
    void dR_dalpha(const Tensor2& sigma, const Tensor2& alpha, Tensor2& out) const
        requires(Section::lodeDependent);

    // eta = dev(sigma) - p alpha.
    static Tensor2 shiftedDeviator(const Tensor2& sigma, const Tensor2& alpha);

protected:
    Tensor2 initialStress() const override;
    // The parameters (pp0, pa, kk of the rounded section, modn, pc, deta,
    // scal) in a Vector, then an ID of IsAssociate.
    void recordParameters(RecordIO& r) override;

private:
    PressureDependentMultiSurface(int tag, double E, double v, double rho, const PressureParameters& parameters,
                                  const Section& section, int TNYS, const std::vector<double>& radii,
                                  const std::vector<double>& hardening, int IsAssociate,
                                  const IntegrationSettings& settings);
    // d/d sigma of a function of eta whose gradient in eta is A.
    static Tensor2 throughEta(const Tensor2& A, const Tensor2& alpha);
    // df / d eta of surface N at sigma (refused where eta vanishes).
    Tensor2 dfDeta(int N, const Tensor2& sigma, double& R) const;

    PressureParameters parameters;
    Section section;
    int IsAssociate = 0;
};

extern template class PressureDependentMultiSurface<CircularSection>;
extern template class PressureDependentMultiSurface<RoundedMohrCoulombSection>;

}  // namespace multiyield

using DruckerPrager_multi_yield_surface = multiyield::PressureDependentMultiSurface<multiyield::CircularSection>;
using RoundedMohrCoulomb_multi_surface =
    multiyield::PressureDependentMultiSurface<multiyield::RoundedMohrCoulombSection>;

#endif
