#pragma once
// The unit constants of the input language. Each file that includes this
// header holds its own copy, built during its static initialisation.
#include "language/quantity.h"
#include "language/siunit.h"

namespace VESKunits {
static const SIUnit unitless(1.0, 0, 0, 0);
static const SIUnit meters(1.0, 0, 1, 0);
static const SIUnit kilograms(1.0, 1, 0, 0);
static const SIUnit seconds(1.0, 0, 0, 1);
static const SIUnit centimeter(0.01, 0, 1, 0, "cm");
static const SIUnit millimeter(0.001, 0, 1, 0, "mm");
static const SIUnit kilometer(1000.0, 0, 1, 0, "km");
static const SIUnit Hertz(1.0, 0, 0, -1, "Hz");
static const SIUnit Newton(1.0, 1, 1, -2, "N");
static const SIUnit kN(1000.0, 1, 1, -2, "kN");
static const SIUnit Pascal(1.0, 1, -1, -2, "Pa");
static const SIUnit kPa(1000.0, 1, -1, -2, "kPa");
static const SIUnit MPa(1e6, 1, -1, -2, "MPa");
static const SIUnit GPa(1e9, 1, -1, -2, "GPa");
static const Quantity g(9.81, meters / seconds / seconds);
} // namespace VESKunits
