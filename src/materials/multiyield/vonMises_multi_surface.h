#ifndef VESK_MATERIALS_MULTIYIELD_VONMISES_MULTI_SURFACE_H
#define VESK_MATERIALS_MULTIYIELD_VONMISES_MULTI_SURFACE_H

// Nested von Mises cylinders: surface i is |s - alpha_i| = sqrt(2/3) r_i
// (s the stress deviator, alpha_i its back stress in stress units), so a
// surface centred at zero reaches pure shear at tau = r_i / sqrt(3);
// associated flow, constant moduli E and v. The material of the statements
// vonMisesMultipleYieldSurface and vonMisesMultipleYieldSurfaceGoverGmax.

#include <iosfwd>

#include "materials/multiyield/MultiYieldSurfaceMaterial.h"

class vonMises_multi_surface : public MultiYieldSurfaceMaterial {
public:
    static const int classTag;

    vonMises_multi_surface(int tag, double E, double v, double rho, int TNYS, const std::vector<double>& radii,
                           const std::vector<double>& hardening,
                           const IntegrationSettings& settings = IntegrationSettings::processDefault());
    // An empty material for a restart record.
    vonMises_multi_surface();

    const char* getClassType() const override { return "vonMises_multi_surface"; }
    NDMaterialLT* getCopy() const override;
    void Print(std::ostream& s, int flag = 0) override;

    double yield_surface_val(const Tensor2& sigma, const Tensor2& alpha, double size) const override;
    Tensor2 df_dsigma(int N, const Tensor2& sigma) const override;
    Tensor2 df_dalpha(int N, const Tensor2& sigma) const override;
    Tensor2 plastic_flow_direct(const Tensor2& n, const Tensor2&, int) const override { return n; }
    void update_modulus(int, const Tensor2&) override {}
    double backStressScale(const Tensor2&) const override { return 1.0; }
    bool backStressesAreStresses() const override { return true; }
    bool modulusFollowsStress() const override { return false; }

private:
    // s - alpha_N and its length; refused where the length is zero.
    Tensor2 unitNormal(int N, const Tensor2& sigma) const;
};

#endif
