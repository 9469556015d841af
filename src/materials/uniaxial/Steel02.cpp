#include "materials/uniaxial/Steel02.h"

#include <cfloat>
#include <cmath>
#include <ostream>

#include "domain/ClassRegistry.h"
#include "domain/StatementMaker.h"
#include "materials/uniaxial/Steel01.h"

VESK_REGISTER(UniaxialMaterial, Steel02, 1012);

// The transition exponent R = R0 (1 - cR1 xi / (cR2 + xi)) stays positive
// for every excursion xi >= 0 where R0 is above 0, cR1 in [0, 1] and cR2
// above 0: the ranges its command checks.
// The statement's constants lie in their ranges: its command checks them
// against the table of admissible ranges (commands/parameter_range_table.cpp)
// before the maker runs.
VESK_STATEMENT(UniaxialMaterial, Steel02,
               [](int number, double fy, double E0, double b, double R0, double cR1, double cR2, double a1, double a2,
                  double a3, double a4) -> statement_maker::Made<UniaxialMaterial> {
                   return {new Steel02(number, fy, E0, b, R0, cR1, cR2, a1, a2, a3, a4),
                           Steel01::yieldStrainWarning(fy, E0)};
               });

Steel02::Steel02(int tag, double fy, double E0, double b, double R0, double cR1, double cR2, double a1, double a2,
                 double a3, double a4)
    : UniaxialLaw(tag, classTag), fy(fy), E0(E0), b(b), R0(R0), cR1(cR1), cR2(cR2), a1(a1), a2(a2), a3(a3), a4(a4) {
    committed = trial = virgin();
}

Steel02::Steel02(int tag, double fy, double E0, double b, double R0, double cR1, double cR2)
    : Steel02(tag, fy, E0, b, R0, cR1, cR2, 0.0, 1.0, 0.0, 1.0) {}

Steel02::Steel02(int tag, double fy, double E0, double b) : Steel02(tag, fy, E0, b, 15.0, 0.925, 0.15) {}

Steel02::Steel02() : UniaxialLaw(0, classTag) {}

uniaxial::Steel02State Steel02::virgin() const {
    uniaxial::Steel02State s;
    s.minStrain = -fy / E0;
    s.maxStrain = fy / E0;
    s.tangent = E0;
    return s;
}

int Steel02::setTrialStrain(double strain, double) {
    const double Esh = b * E0;
    const double epsy = fy / E0;
    const double ec = committed.strain;
    const double sc = committed.stress;

    trial = committed;
    trial.strain = strain;
    const double dStrain = strain - ec;

    if (trial.branch == 0) {
        if (std::fabs(dStrain) < 10.0 * DBL_EPSILON) {
            trial.stress = 0.0;
            trial.tangent = E0;
            return 0;
        }
        trial.maxStrain = epsy;
        trial.minStrain = -epsy;
        if (dStrain < 0.0) {
            trial.branch = 2;
            trial.targetStrain = -epsy;
            trial.targetStress = -fy;
            trial.extremeStrain = -epsy;
        } else {
            trial.branch = 1;
            trial.targetStrain = epsy;
            trial.targetStress = fy;
            trial.extremeStrain = epsy;
        }
    } else if (std::fabs(dStrain) <= reversalFloor * epsy) {
        // A change of strain below a billionth of the yield strain is what
        // an equilibrium iteration leaves of a step in which nothing moves
        // (an imposed motion or a support held, a stage that adds nothing):
        // it is no reversal. Taken as one, it would start a new branch from
        // the point reached, whose curve lies off the one the material is
        // on, and every later step would follow the wrong curve. The point
        // stays on its branch.
    } else if (trial.branch == 2 && dStrain > 0.0) {
        trial.branch = 1;
        trial.reversalStrain = ec;
        trial.reversalStress = sc;
        if (ec < trial.minStrain) trial.minStrain = ec;
        const double shift = 1.0 + a3 * std::pow((trial.maxStrain - trial.minStrain) / (2.0 * a4 * epsy), 0.8);
        trial.targetStrain = (fy * shift - Esh * epsy * shift - sc + E0 * ec) / (E0 - Esh);
        trial.targetStress = fy * shift + Esh * (trial.targetStrain - epsy * shift);
        trial.extremeStrain = trial.maxStrain;
    } else if (trial.branch == 1 && dStrain < 0.0) {
        trial.branch = 2;
        trial.reversalStrain = ec;
        trial.reversalStress = sc;
        if (ec > trial.maxStrain) trial.maxStrain = ec;
        const double shift = 1.0 + a1 * std::pow((trial.maxStrain - trial.minStrain) / (2.0 * a2 * epsy), 0.8);
        trial.targetStrain = (-fy * shift + Esh * epsy * shift - sc + E0 * ec) / (E0 - Esh);
        trial.targetStress = -fy * shift + Esh * (trial.targetStrain + epsy * shift);
        trial.extremeStrain = trial.minStrain;
    }

    const double xi = std::fabs((trial.extremeStrain - trial.targetStrain) / epsy);
    const double R = R0 * (1.0 - cR1 * xi / (cR2 + xi));
    const double branchStrain = trial.targetStrain - trial.reversalStrain;
    const double branchStress = trial.targetStress - trial.reversalStress;
    const double r = (strain - trial.reversalStrain) / branchStrain;
    // |r|^R and d1^(1/R) through base-2 logarithms, the cost of this law.
    const double d1 = 1.0 + std::exp2(R * std::log2(std::fabs(r)));
    const double d2 = std::exp2(std::log2(d1) / R);
    const double curve = (1.0 - b) / d2;
    trial.stress = (b + curve) * r * branchStress + trial.reversalStress;
    trial.tangent = (b + curve / d1) * (branchStress / branchStrain);

    energyIncrements();
    return 0;
}

// From the committed point P1 to the trial point P2: the input work (the
// trapezoid under the step), the change of the elastic energy s^2 / (2 E0),
// the change of what the hardening stores and, as the dissipation, the rest.
// Every branch heads for the hardening line sigma = +-fy shift + H ep of its
// direction, ep = strain - stress / E0 the plastic strain and H = b E0 /
// (1 - b) the modulus that gives the line its slope b E0 in strain: the
// yield surface's centre, the back stress, is H ep, as in linear kinematic
// hardening, and it stores H ep^2 / 2, a function of the state alone (0
// whenever the plastic strain is). The shift's growth of the yield stress
// with the strain range (a1, a3) has no measure in the state that would
// give it an energy: its work is counted as dissipated. A ratio b of 0 or
// below stores nothing.
void Steel02::energyIncrements() {
    const double H = b > 0.0 ? b * E0 / (1.0 - b) : 0.0;
    const double committedPlastic = committed.strain - committed.stress / E0;
    const double trialPlastic = trial.strain - trial.stress / E0;
    energy.IW = 0.5 * (committed.stress + trial.stress) * (trial.strain - committed.strain);
    energy.SE = 0.5 * (trial.stress * trial.stress - committed.stress * committed.stress) / E0;
    energy.PF = 0.5 * H * (trialPlastic * trialPlastic - committedPlastic * committedPlastic);
    energy.PD = energy.IW - energy.SE - energy.PF;
}

void Steel02::record(RecordIO& r) {
    r.doubles(Wrap::no, fy, E0, b, R0, cR1, cR2, a1, a2, a3, a4, committed.minStrain, committed.maxStrain,
              committed.extremeStrain, committed.targetStrain, committed.targetStress, committed.reversalStrain,
              committed.reversalStress, committed.branch, committed.strain, committed.stress, committed.tangent,
              r.tag(*this));
}

void Steel02::Print(std::ostream& s, int) {
    s << "Steel02:(strain, stress, tangent) " << trial.strain << " " << trial.stress << " " << trial.tangent << "\n";
}
