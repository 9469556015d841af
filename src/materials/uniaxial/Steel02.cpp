#include "materials/uniaxial/Steel02.h"

#include <cfloat>
#include <cmath>
#include <ostream>

#include "domain/ClassRegistry.h"
#include "domain/StatementMaker.h"
#include "materials/uniaxial/Steel01.h"

VESK_REGISTER(UniaxialMaterial, Steel02, 1012);

// The rules of Steel01, and a transition exponent R = R0 (1 - cR1 xi /
// (cR2 + xi)) that stays positive for every excursion xi >= 0: R0 above 0,
// cR1 in [0, 1) (R tends to R0 (1 - cR1) after large excursions) and cR2
// above 0 (R0 at xi = 0).
VESK_STATEMENT(UniaxialMaterial, Steel02,
               [](int number, double fy, double E0, double b, double R0, double cR1, double cR2, double a1, double a2,
                  double a3, double a4) -> statement_maker::Made<UniaxialMaterial> {
                   ParameterChecks checks = Steel01::checks(fy, E0, b, a2, a4);
                   checks.require(R0 > 0.0, "R0", R0, "must be positive")
                       .require(cR1 >= 0.0 && cR1 < 1.0, "cR1", cR1,
                                "must lie in [0, 1) (the transition exponent R0 (1 - cR1 xi / (cR2 + xi)) must stay "
                                "positive after every reversal)")
                       .require(cR2 > 0.0, "cR2", cR2,
                                "must be positive (the transition exponent divides by cR2 + xi, xi = 0 at the "
                                "first yield)");
                   if (checks.hasFault()) return checks.faultText();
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

// From the committed point P1 to the trial point P2 on the branch that starts
// at P0, with the elastic unloading points P5 and P6 on the strain axis.
void Steel02::energyIncrements() {
    using uniaxial::polygonSum;
    const uniaxial::Point P0{trial.reversalStrain, trial.reversalStress};
    const uniaxial::Point P1{committed.strain, committed.stress};
    const uniaxial::Point P2{trial.strain, trial.stress};
    const uniaxial::Point P3{committed.strain, 0.0};
    const uniaxial::Point P4{trial.strain, 0.0};
    const double compliance = 1.0 / E0;
    const uniaxial::Point P5{committed.strain - committed.stress * compliance, 0.0};
    const uniaxial::Point P6{trial.strain - trial.stress * compliance, 0.0};
    const uniaxial::Point P7{0.0, 0.0};
    energy.SE = 0.5 * (polygonSum(P2, P4, P6) - polygonSum(P1, P3, P5));
    energy.PF = 0.5 * (polygonSum(P7, P0, P2, P6) - polygonSum(P7, P0, P1, P5));
    energy.PD = 0.5 * polygonSum(P0, P1, P2);
    energy.IW = 0.5 * polygonSum(P1, P2, P4, P3);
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
