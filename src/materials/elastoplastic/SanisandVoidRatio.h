#ifndef VESK_MATERIALS_ELASTOPLASTIC_SANISANDVOIDRATIO_H
#define VESK_MATERIALS_ELASTOPLASTIC_SANISANDVOIDRATIO_H

// The loosest void ratio that the SANISAND laws (2004 and 2008) hold: below
// 2.97, where the shear modulus G0 Pat (2.97 - e)^2 / (1 + e) vanishes, and
// below 1 / ch, where the hardening G0 h0 (1 - ch e) changes sign: a looser
// sand, which contracts and loses its mean stress at constant volume, would
// dilate without bound instead (from 100 kPa at e = 1.5, p' grew to 15 MPa
// at 2 % axial strain). Both the statements that make the sands and the steps
// that move their void ratio hold to it.

#include <sstream>
#include <string>

namespace sanisand {

// The limit for a hardening constant ch (no limit from ch when it is zero).
inline double voidRatioLimit(double ch) { return ch * 2.97 > 1.0 ? 1.0 / ch : 2.97; }

inline bool voidRatioHolds(double e, double ch) { return e < voidRatioLimit(ch); }

// The rule as a statement's check or a step's failure says it, with the
// name the statement gives ch.
inline std::string voidRatioRule(double ch, const char* chName) {
    std::ostringstream text;
    if (ch * 2.97 > 1.0)
        text << "must be below 1/" << chName << " = " << 1.0 / ch << " (" << chName << " = " << ch
             << "): looser, the hardening G0 h0 (1 - ch e) turns negative and the sand, which should contract, "
                "dilates without bound";
    else
        text << "must be below 2.97, where the shear modulus G0 Pat (2.97 - e)^2 / (1 + e) vanishes";
    return text.str();
}

}  // namespace sanisand

#endif
