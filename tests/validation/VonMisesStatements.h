#ifndef VESK_TESTS_VALIDATION_VONMISESSTATEMENTS_H
#define VESK_TESTS_VALIDATION_VONMISESSTATEMENTS_H

// The three von Mises material statements (material 1: E = 100 MPa,
// nu = 0.3, uniaxial yield stress 200 kPa, no mass) with linear isotropic
// and kinematic hardening. In uniaxial stress each hardens at
// H' = H_iso + 3/2 H_kin: the Armstrong-Frederick back stress without recall
// hardens linearly with H_kin = 2/3 armstrong_frederick_ha.
#include <sstream>
#include <string>

#include "BrickBlock.h"

namespace vonmises_statements {

constexpr double E = 100e6, sy = 200e3;

struct Hardening {
    const char* kind;
    double iso, kin;  // H_iso, H_kin (Pa)
};

struct Model {
    const char* name;
    // The material statement with the given moduli.
    std::string (*statement)(const Hardening&);
};

inline std::string vonMises(const Hardening& h) {
    std::ostringstream s;
    s << "add material No 1 type VonMises mass_density = 0*kg/m^3 elastic_modulus = 100*MPa poisson_ratio = 0.3 "
         "von_mises_radius = 200*kPa kinematic_hardening_rate = "
      << exact(h.kin) << "*Pa isotropic_hardening_rate = " << exact(h.iso) << "*Pa;\n";
    return s.str();
}
// ha = 3/2 H_kin, no recall.
inline std::string armstrongFrederick(const char* type, const Hardening& h) {
    std::ostringstream s;
    s << "add material No 1 type " << type
      << " mass_density = 0*kg/m^3 elastic_modulus = 100*MPa poisson_ratio = 0.3 von_mises_radius = 200*kPa "
         "armstrong_frederick_ha = "
      << exact(1.5 * h.kin) << "*Pa armstrong_frederick_cr = 0 isotropic_hardening_rate = " << exact(h.iso)
      << "*Pa;\n";
    return s.str();
}
inline constexpr Model models[] = {
    {"VonMises", vonMises},
    {"VonMisesArmstrongFrederick", [](const Hardening& h) { return armstrongFrederick("VonMisesArmstrongFrederick", h); }},
    {"VonMisesArmstrongFrederickIndependent",
     [](const Hardening& h) { return armstrongFrederick("VonMisesArmstrongFrederickIndependent", h); }},
};

}  // namespace vonmises_statements

#endif
