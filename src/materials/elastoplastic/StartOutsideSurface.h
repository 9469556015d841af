#ifndef VESK_MATERIALS_ELASTOPLASTIC_STARTOUTSIDESURFACE_H
#define VESK_MATERIALS_ELASTOPLASTIC_STARTOUTSIDESURFACE_H

// Whether a stress a material is to start from (a material-point test's
// sigma0, a material's initial_confining_stress) lies outside its yield
// surface f <= 0. The yield value over the length of its gradient is, to
// first order, the distance beyond the surface in units of stress, whatever
// the units of f (a stress, or a stress squared as Cam-Clay's); a distance
// above 1e-6 of the stress (and of 1 Pa) is outside, so that round-off of a
// stress on the surface is none. A yield value that is not a number (a
// surface not defined there) is left to the integration to report.

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "materials/elastoplastic/SmallTensors.h"

namespace elastoplastic {

// Empty where sigma lies on or inside the surface; else what the yield
// function gives there and how far beyond the surface it lies.
inline std::string outsideSurface(double f, const Tensor2& gradient, const Tensor2& sigma) {
    if (!(f > 0.0)) return {};
    const double length = norm(gradient);
    const double distance = length > 0.0 ? f / length : INFINITY;
    if (!(distance > 1e-6 * std::max(norm(sigma), 1.0))) return {};
    std::ostringstream text;
    text << "its yield function is " << f << " there, where on or inside the surface it is at most 0";
    if (std::isfinite(distance)) text << ": the stress lies about " << distance << " Pa beyond the surface";
    return text.str();
}

// Empty where sigma is a start of a sand without cohesion: a compression,
// or the zero stress; else why not: a mean stress that is no compression
// beyond round-off (a deviator at zero mean stress included), which such a
// sand cannot carry and whose first step would leave at once.
inline std::string cohesionlessSandStart(const Tensor2& sigma) {
    const double p = pressure(sigma), tolerance = 1e-6 * std::max(norm(sigma), 1.0);
    if (!(p < -tolerance) && !(p <= tolerance && norm(dev(sigma)) > tolerance)) return {};
    return "its mean stress is no compression: a sand without cohesion holds compressive mean stresses only (and "
           "no deviator without one), and stresses are tension positive here (a confinement of 100 kPa is sigma0 = "
           "(-100*kPa, -100*kPa, -100*kPa, 0*Pa, 0*Pa, 0*Pa))";
}

// The rule that a sand's initial_confining_stress, the compression it starts
// at, is not negative.
inline constexpr const char* kSandConfinementRule =
    "must not be negative: it is the compression the sand starts at, and a sand without cohesion holds no mean "
    "tension (0 starts it at zero stress)";

}  // namespace elastoplastic

#endif
