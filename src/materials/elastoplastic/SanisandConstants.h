#ifndef VESK_MATERIALS_ELASTOPLASTIC_SANISANDCONSTANTS_H
#define VESK_MATERIALS_ELASTOPLASTIC_SANISANDCONSTANTS_H

// The rules of the SANISAND 2004 constants as its statements give them
// (sanisand2004 and sanisand2004_legacy) that no single range says (each
// constant's range is its command's, commands/parameter_range_table.cpp):
// the void ratios below the loosest the laws hold (SanisandVoidRatio.h),
// the sand's own e0 and the critical void ratio ec_ref that its critical
// state tends to, and a critical void ratio ec_ref - lambda_c (p / Pat)^xi
// above zero at the pressure the sand starts under. A negative void ratio
// ran a triaxial test to a deviator of 1.58 GPa.
#include <cmath>
#include <sstream>

#include "domain/ParameterChecks.h"
#include "materials/elastoplastic/SanisandVoidRatio.h"

namespace sanisand {

// e0 and ec_ref below the loosest void ratio, and the critical void ratio
// at the start above zero; `suffix` names the statement's constants
// ("sanisand2004_" or "sanisand2008_").
inline ParameterChecks voidRatioChecks(double e0, double ec_ref, double lambda, double xi, double ch, double Pat,
                                       double p0, const char* chName, const char* ecName) {
    ParameterChecks k;
    k.require(voidRatioHolds(e0, ch), "e0", e0, voidRatioRule(ch, chName))
        .require(voidRatioHolds(ec_ref, ch), ecName, ec_ref, voidRatioRule(ch, chName));
    if (Pat > 0.0 && p0 > 0.0) {
        const double ec = ec_ref - lambda * std::pow(p0 / Pat, xi);
        std::ostringstream rule;
        rule << "leaves no positive critical void ratio at the start: ec = ec_ref - lambda (p / Pat)^xi = " << ec
             << " at p = initial_confining_stress = " << p0 << " Pa";
        k.require(ec > 0.0, ecName, ec_ref, rule.str());
    }
    return k;
}

// The SANISAND 2004 statements' rules: the void ratios' above, and the yield
// cone inside the critical state cone in compression and in extension: the
// critical back-stress ratio sqrt(2/3) (g Mc - m), g from c in extension to
// 1 in compression, must stay positive, so m must lie below c Mc.
inline ParameterChecks constantChecks2004(double e0, double ec_ref, double lambda_c, double xi, double ch, double Pat,
                                          double p0, double c, double Mc, double m) {
    ParameterChecks k =
        voidRatioChecks(e0, ec_ref, lambda_c, xi, ch, Pat, p0, "sanisand2004_ch", "sanisand2004_ec_ref");
    std::ostringstream rule;
    rule << "must be below sanisand2004_c sanisand2004_Mc = " << c * Mc
         << ": the yield cone's opening lies inside the critical state cone, whose back-stress ratio in extension "
            "sqrt(2/3) (c Mc - m) must stay positive";
    k.require(!(m >= c * Mc), "sanisand2004_m", m, rule.str());
    return k;
}

}  // namespace sanisand

#endif
