#ifndef VESK_MATERIALS_MULTIYIELD_SHEARMODULUSCURVE_H
#define VESK_MATERIALS_MULTIYIELD_SHEARMODULUSCURVE_H

// The nested surfaces that reproduce a shear-modulus reduction curve: n
// points (G/Gmax ratio r_i, engineering shear strain g_i), r_0 = 1 and
// g_0 = 0, give the shear stresses t_i = Gmax r_i g_i of a piecewise-linear
// backbone and n - 1 von Mises surfaces: surface k + 1 (k = 0 ... n - 2) is
// reached in pure shear at t_(k+1) (radius sqrt(3) t_(k+1)) and, while it is
// active, the backbone's slope is the tangent H_k / 2 with
// H_k = 2 (t_(k+2) - t_(k+1)) / (g_(k+2) - g_(k+1)) (the last surface takes
// a third of the slope before it); its hardening parameter is the plastic
// modulus 1 / (1 / H_k - 1 / (2 Gmax)).

#include <string>
#include <vector>

namespace multiyield {

struct CurveSurfaces {
    std::vector<double> radii;          // n - 1 sizes
    std::vector<double> tangents;       // H_k, n - 1 values
    std::vector<double> plasticModuli;  // n - 1 hardening parameters
};

// Fills `out` from the curve and returns an empty text, or returns what is
// wrong with the curve (one line, without its end): n below 3, a list whose
// length is not n, a first ratio that is not 1 or a first strain that is not
// 0, strains that do not increase strictly, a backbone stress t_i that does
// not rise from point to point, or a tangent H_k at or above
// 2 Gmax (the surface would need an infinite or negative plastic modulus).
std::string surfacesFromShearModulusCurve(double Gmax, int n, const std::vector<double>& ratios,
                                          const std::vector<double>& strains, CurveSurfaces& out);

}  // namespace multiyield

#endif
