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

// The largest dilation_scale s at which the return on the outermost surface
// r (a stress ratio q / (p - cohesion)), centred, keeps its denominator
// n : Ee : m = 2 G + 3 K D s tr(n) positive without its hardening: on that
// surface tr(n) = sqrt(2/3) r and, with a cohesion c <= 0, the flow's
// D = (X - 1) / (X + 1) / 3 is lowest at X = (r / eta)^2, so the bound is
// 2 G / (3 K |D| sqrt(2/3) r) = 3 (1 - 2 nu) (1 + rho^2) / ((1 + nu)
// sqrt(2/3) r (1 - rho^2)), rho = r / eta. Infinite where D >= 0 there (rho >= 1,
// or eta = 0: the outermost surface dilates).
double dilationScaleBound(double nu, double r, double eta);
// Empty, or the warning for a dilation_scale past that bound: naming the
// value, the bound and why a step on the compaction side may then fail.
std::string dilationScaleCaution(double nu, double r, double eta, double scale);

}  // namespace multiyield

#endif
