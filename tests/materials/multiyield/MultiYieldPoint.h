#ifndef VESK_TESTS_MATERIALS_MULTIYIELD_MULTIYIELDPOINT_H
#define VESK_TESTS_MATERIALS_MULTIYIELD_MULTIYIELDPOINT_H

// Makers of the three multi-yield-surface materials for the tests, with the
// yield tolerance they need, and the shear-modulus curve most tests use.

#include <memory>
#include <vector>

#include "../elastoplastic/MaterialPoint.h"
#include "materials/multiyield/PressureDependentMultiSurface.h"
#include "materials/multiyield/ShearModulusCurve.h"
#include "materials/multiyield/vonMises_multi_surface.h"

namespace testing_mys {

using testing_ep::Tensor2;
using testing_ep::Tensor4;

inline IntegrationSettings tolerance(double f_relative_tol = 1e-10) {
    IntegrationSettings s;
    s.f_relative_tol = f_relative_tol;
    return s;
}

// A G/Gmax curve of five points (Gmax = 1e8 Pa): backbone stresses 0, 9, 21,
// 45 and 60 kPa at shear strains 0, 1e-4, 3e-4, 1e-3 and 3e-3.
struct Curve {
    double Gmax = 1e8, nu = 0.3;
    std::vector<double> ratios{1.0, 0.9, 0.7, 0.45, 0.2};
    std::vector<double> strains{0.0, 1e-4, 3e-4, 1e-3, 3e-3};
    int points() const { return static_cast<int>(ratios.size()); }
    double E() const { return 2.0 * Gmax * (1.0 + nu); }
};

inline multiyield::CurveSurfaces surfacesOf(const Curve& c) {
    multiyield::CurveSurfaces s;
    const std::string fault = multiyield::surfacesFromShearModulusCurve(c.Gmax, c.points(), c.ratios, c.strains, s);
    EXPECT_EQ(fault, "");
    return s;
}

inline std::unique_ptr<vonMises_multi_surface> vonMisesFromCurve(const Curve& c, const IntegrationSettings& s) {
    const multiyield::CurveSurfaces surfaces = surfacesOf(c);
    return std::make_unique<vonMises_multi_surface>(1, c.E(), c.nu, 2000.0, c.points() - 1, surfaces.radii,
                                                    surfaces.plasticModuli, s);
}

inline Tensor2 shear(double e01) { return testing_ep::symmetricShear(e01); }

}  // namespace testing_mys

#endif
