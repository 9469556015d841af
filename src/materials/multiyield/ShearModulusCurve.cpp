/*
 * Turns a measured shear modulus reduction curve into the sizes, tangents and plastic moduli of
 * nested yield surfaces, and bounds the dilation scale of the non-associated flow. The curve is
 * checked first, then converted to backbone stresses from which everything else is derived. Errors
 * and cautions come back as text, and an empty string means there is nothing to report.
 */
#include "materials/multiyield/ShearModulusCurve.h"

#include <cmath>
#include <cstddef>
#include <iostream>
#include <limits>
#include <sstream>

namespace multiyield {

// A curve of n points gives n - 1 surfaces. Argument checks leave out untouched, but a refusal in
// the last loop leaves it partly filled, so out counts only when the returned string is empty.
std::string surfacesFromShearModulusCurve(double Gmax, int n, const std::vector<double>& ratios,
                                          const std::vector<double>& strains, CurveSurfaces& out) {
    if (n < 3)
        return "User Input Error: total_number_of_shear_modulus should be at least 3 (it is " + std::to_string(n) +
               "). ";
    const std::size_t points = static_cast<std::size_t>(n);
    const auto count = [n](const char* list, std::size_t size) {
        return "User Input Error: " + std::string(list) + " holds " + std::to_string(size) +
               " values for total_number_of_shear_modulus = " + std::to_string(n) + " points. ";
    };
    // Each length is checked before its first element is read; with n at least 3, a matching list
    // cannot be empty.
    if (ratios.size() != points) return count("GoverGmax", ratios.size());
    if (ratios[0] != 1.0) return "User Input Error: GoverGmax should start from 1. ";
    if (strains.size() != points) return count("ShearStrainGamma", strains.size());
    if (strains[0] != 0.0) return "User Input Error: ShearStrainGamma should start from 0. ";
    // The negated comparison also rejects NaN. Strictly rising strains keep the divisors of the
    // tangents below positive.
    for (std::size_t i = 1; i < points; ++i)
        if (!(strains[i] > strains[i - 1])) {
            std::ostringstream s;
            s << "User Input Error: ShearStrainGamma should increase from point to point (point " << i << ": "
              << strains[i] << " after " << strains[i - 1] << "). ";
            return s.str();
        }
    std::vector<double> t(points, 0.0);
    for (std::size_t i = 1; i < points; ++i) t[i] = Gmax * ratios[i] * strains[i];
    // The backbone's stress rises with the strain: a point whose stress is
    // not above the one before it would need a surface smaller than the one
    // inside it, and under monotonic shear the stress would fall and rise
    // again (a saw-tooth).
    for (std::size_t i = 2; i < points; ++i)
        if (!(t[i] > t[i - 1])) {
            std::ostringstream s;
            s << "User Input Error: GoverGmax falls faster than ShearStrainGamma grows: the backbone stress Gmax "
                 "(G/Gmax) gamma must rise from point to point, and point "
              << i + 1 << " gives " << t[i] << " Pa after " << t[i - 1] << " Pa at point " << i << ". ";
            return s.str();
        }
    out = CurveSurfaces{};
    // Converts shear stress to q = sqrt(3) tau. With Gmax = 100, ratios 1, 0.8, 0.5 and strains 0,
    // 0.001, 0.003, t is 0, 0.08, 0.15 and the radii are 0.139 and 0.260.
    for (std::size_t k = 0; k + 1 < points; ++k) out.radii.push_back(1.7320508075688772 * t[k + 1]);
    for (std::size_t k = 0; k + 2 < points; ++k)
        out.tangents.push_back(2.0 * (t[k + 2] - t[k + 1]) / (strains[k + 2] - strains[k + 1]));
    // No segment follows the last point, so the outermost surface takes a third of the last slope.
    // In the example the tangents are 2 * 0.07 / 0.002 = 70 and then 23.3.
    out.tangents.push_back(out.tangents.back() / 3.0);
    for (std::size_t k = 0; k < out.tangents.size(); ++k) {
        // Keeps the difference of compliances below positive, so each plastic modulus is finite
        // and positive.
        if (!(out.tangents[k] < 2.0 * Gmax)) {
            std::ostringstream s;
            s << "User Input Error: the curve between points " << k + 1 << " and " << k + 2
              << " is as steep as the elastic line or steeper (2 (t2 - t1) / (g2 - g1) = " << out.tangents[k]
              << ", 2 Gmax = " << 2.0 * Gmax << "). ";
            return s.str();
        }
        // Elastic and plastic compliances add up: 1 / tangent = 1 / (2 Gmax) + 1 / H. For 70 and 2
        // Gmax = 200 this gives H = 107.7.
        out.plasticModuli.push_back(1.0 / (1.0 / out.tangents[k] - 0.5 / Gmax));
    }
    return {};
}

// Sets 2 G + 3 K D scale sqrt(2/3) r to zero, leaving out the hardening, with 2 G / K = 3 (1 - 2
// nu) / (1 + nu). For nu = 0.3, r = 0.6 and eta = 1.2, rho2 is 0.25 and the bound is about 3.14.
double dilationScaleBound(double nu, double r, double eta) {
    const double rho2 = eta > 0.0 ? (r / eta) * (r / eta) : std::numeric_limits<double>::infinity();
    // From r = eta upwards D is not negative and the volumetric term cannot reduce the divisor, so
    // there is no bound. An eta of zero or less ends here as well.
    if (!(rho2 < 1.0)) return std::numeric_limits<double>::infinity();
    return 3.0 * (1.0 - 2.0 * nu) * (1.0 + rho2) / ((1.0 + nu) * std::sqrt(2.0 / 3.0) * r * (1.0 - rho2));
}

std::string dilationScaleCaution(double nu, double r, double eta, double scale) {
    const double bound = dilationScaleBound(nu, r, eta);
    if (!(scale > bound)) return {};
    std::ostringstream s;
    // Takes over the number format of std::cerr, so the figures read as if written to that stream
    // directly.
    s.flags(std::cerr.flags());
    s.precision(std::cerr.precision());
    s << "dilation_scale = " << scale << " is above " << bound
      << ", where the return on the outermost surface (stress ratio " << r
      << ") divides by 2 G + 3 K D dilation_scale sqrt(2/3) r + H, with on its compaction side D = (r^2 - "
         "dilation_angle_eta^2) / (r^2 + dilation_angle_eta^2) / 3 = "
      << (r * r - eta * eta) / (r * r + eta * eta) / 3.0
      << ", and past that bound it is negative there wherever the moduli G and K, which grow with the pressure as "
         "(p / reference_pressure)^pressure_exponential_n, outweigh the surface's hardening H: a step there fails; "
         "a dilation_scale of at most "
      << bound << " keeps it positive on that surface";
    return s.str();
}

}  // namespace multiyield
