#include "materials/uniaxial/Steel01.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <ostream>
#include <sstream>

#include "domain/ClassRegistry.h"
#include "domain/StatementMaker.h"

VESK_REGISTER(UniaxialMaterial, Steel01, 5);

// The statement's constants lie in their ranges: its command checks them
// against the table of admissible ranges (commands/parameter_range_table.cpp)
// before the maker runs.
VESK_STATEMENT(UniaxialMaterial, Steel01,
               [](int number, double fy, double E0, double b, double a1, double a2, double a3,
                  double a4) -> statement_maker::Made<UniaxialMaterial> {
                   return {new Steel01(number, fy, E0, b, a1, a2, a3, a4), Steel01::yieldStrainWarning(fy, E0)};
               });

std::string Steel01::yieldStrainWarning(double fy, double E0) {
    std::ostringstream formed;
    formed << "yield_strength / elastic_modulus = " << fy << " Pa / " << E0 << " Pa";
    return uniaxial::yieldStrainWarning(formed.str(), fy / E0, "steel");
}

Steel01::Steel01(int tag, double fy, double E0, double b, double a1, double a2, double a3, double a4)
    : UniaxialLaw(tag, classTag), fy(fy), E0(E0), b(b), a1(a1), a2(a2), a3(a3), a4(a4) {
    committed = trial = virgin();
}

Steel01::Steel01() : UniaxialLaw(0, classTag) {}

uniaxial::Steel01State Steel01::virgin() const {
    uniaxial::Steel01State s;
    s.tangent = E0;
    return s;
}

int Steel01::setTrialStrain(double strain, double) {
    trial = committed;
    const double dStrain = strain - committed.strain;
    // A change within round-off keeps the committed state, strain included.
    if (!(std::fabs(dStrain) > DBL_EPSILON)) return 0;
    trial.strain = strain;

    const double Esh = b * E0;
    const double fyOneMinusB = fy * (1.0 - b);
    const double elastic = committed.stress + E0 * dStrain;
    double upper = Esh * strain + trial.shiftPos * fyOneMinusB;
    double lower = Esh * strain - trial.shiftNeg * fyOneMinusB;
    // A softening steel (b < 0) softens down to no stress and no further:
    // its tension line past where it reaches zero would carry compression,
    // and its compression line past its zero tension (a bar pushed far in
    // compression pulling), stresses of the other sign than the strain that
    // brought them. Spent, it carries nothing there, with no stiffness.
    if (b < 0.0) {
        upper = std::max(upper, 0.0);
        lower = std::min(lower, 0.0);
    }
    trial.stress = upper < elastic ? upper : elastic;
    if (lower > trial.stress) trial.stress = lower;
    trial.tangent = std::fabs(trial.stress - elastic) < DBL_EPSILON ? E0 : b < 0.0 && trial.stress == 0.0 ? 0.0 : Esh;

    detectLoadReversal(dStrain);
    return 0;
}

void Steel01::detectLoadReversal(double dStrain) {
    const double epsy = fy / E0;
    if (trial.loadingDir == 0 && dStrain != 0.0) {
        trial.loadingDir = dStrain > 0.0 ? 1 : -1;
    } else if (trial.loadingDir == 1 && dStrain < 0.0) {
        trial.loadingDir = -1;
        if (committed.strain > trial.maxStrain) trial.maxStrain = committed.strain;
        trial.shiftNeg = 1.0 + a1 * std::pow((trial.maxStrain - trial.minStrain) / (2.0 * a2 * epsy), 0.8);
    } else if (trial.loadingDir == -1 && dStrain > 0.0) {
        trial.loadingDir = 1;
        if (committed.strain < trial.minStrain) trial.minStrain = committed.strain;
        trial.shiftPos = 1.0 + a3 * std::pow((trial.maxStrain - trial.minStrain) / (2.0 * a4 * epsy), 0.8);
    }
}

void Steel01::record(RecordIO& r) {
    r.doubles(Wrap::no, r.tag(*this), fy, E0, b, a1, a2, a3, a4, committed.minStrain, committed.maxStrain,
              committed.shiftPos, committed.shiftNeg, committed.loadingDir, committed.strain, committed.stress,
              committed.tangent);
}

void Steel01::Print(std::ostream& s, int) {
    s << "Steel01 tag: " << getTag() << "\n";
    s << "  fy: " << fy << " ";
    s << "  E0: " << E0 << " ";
    s << "  b:  " << b << " ";
    s << "  a1: " << a1 << " ";
    s << "  a2: " << a2 << " ";
    s << "  a3: " << a3 << " ";
    s << "  a4: " << a4 << " ";
}
