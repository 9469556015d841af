/*
 * Follows a three-point backbone under growing strain and pinched lines when the strain turns
 * back. A trial beyond a committed peak lands on the backbone; one between the peaks goes to
 * positiveIncrement or negativeIncrement, which are mirror images. Both read the committed state
 * and write the trial state, so a step can be tried again without applying damage twice. The
 * slopes and energyA are derived from the backbone points and must be set before any trial.
 */
#include "materials/uniaxial/HystereticMaterial.h"

#include <cmath>
#include <ostream>

#include "domain/ClassRegistry.h"

VESK_REGISTER(UniaxialMaterial, HystereticMaterial, 7);

namespace {
const char* const backboneMessage =
    "HystereticMaterial::HystereticMaterial -- input backbone is not unique (one-to-one)\n";
}

HystereticMaterial::HystereticMaterial(int tag, double mom1p, double rot1p, double mom2p, double rot2p, double mom3p,
                                       double rot3p, double mom1n, double rot1n, double mom2n, double rot2n,
                                       double mom3n, double rot3n, double pinchX, double pinchY, double damfc1,
                                       double damfc2, double beta)
    : UniaxialLaw(tag, classTag), mom1p(mom1p), rot1p(rot1p), mom2p(mom2p), rot2p(rot2p), mom3p(mom3p),
      rot3p(rot3p), mom1n(mom1n), rot1n(rot1n), mom2n(mom2n), rot2n(rot2n), mom3n(mom3n), rot3n(rot3n),
      pinchX(pinchX), pinchY(pinchY), damfc1(damfc1), damfc2(damfc2), beta(beta) {
    // The slopes come first: unusable() tests them and virgin() takes its tangent from E1p.
    setEnvelope();
    if (unusable() != nullptr) std::cerr << backboneMessage;
    committed = trial = virgin();
}

// With the middle point halfway, the second and third slopes are equal: (1, 10) and (3, 20) give
// the middle point (2, 15) and a slope of 5 on both segments.
HystereticMaterial::HystereticMaterial(int tag, double mom1p, double rot1p, double mom2p, double rot2p, double mom1n,
                                       double rot1n, double mom2n, double rot2n, double pinchX, double pinchY,
                                       double damfc1, double damfc2, double beta)
    : HystereticMaterial(tag, mom1p, rot1p, 0.5 * (mom1p + mom2p), 0.5 * (rot1p + rot2p), mom2p, rot2p, mom1n,
                         rot1n, 0.5 * (mom1n + mom2n), 0.5 * (rot1n + rot2n), mom2n, rot2n, pinchX, pinchY, damfc1,
                         damfc2, beta) {}

// The slopes stay zero here, since zero points would give 0/0; afterReceive() computes them once
// the points have been read.
HystereticMaterial::HystereticMaterial() : UniaxialLaw(0, classTag) {}

uniaxial::HystereticState HystereticMaterial::virgin() const {
    uniaxial::HystereticState s;
    s.tangent = E1p;
    return s;
}

// Slopes and the area under both backbones up to their third points.
void HystereticMaterial::setEnvelope() {
    E1p = mom1p / rot1p;
    E2p = (mom2p - mom1p) / (rot2p - rot1p);
    E3p = (mom3p - mom2p) / (rot3p - rot2p);
    E1n = mom1n / rot1n;
    E2n = (mom2n - mom1n) / (rot2n - rot1n);
    E3n = (mom3n - mom2n) / (rot3n - rot2n);
    // Trapezoid areas. On the negative side strain and stress are both negative, so their products
    // add to the sum. Positive points (1, 10), (2, 12), (3, 12) contribute 0.5 * (10 + 22 + 24) =
    // 28.
    energyA = 0.5 * (rot1p * mom1p + (rot2p - rot1p) * (mom1p + mom2p) + (rot3p - rot2p) * (mom2p + mom3p) +
                     rot1n * mom1n + (rot2n - rot1n) * (mom1n + mom2n) + (rot3n - rot2n) * (mom2n + mom3n));
}

// The backbone must be one-to-one, and the slopes and the area that the law
// divides by must not vanish.
const char* HystereticMaterial::unusable() const {
    // A NaN rotation fails its comparison, so it counts as out of order.
    const bool ordered = 0.0 < rot1p && rot1p < rot2p && rot2p < rot3p && rot3n < rot2n && rot2n < rot1n && rot1n < 0.0;
    if (!ordered || E1p == 0.0 || E1n == 0.0 || energyA == 0.0 || !std::isfinite(energyA)) return backboneMessage;
    return nullptr;
}

double HystereticMaterial::posEnvlpStress(double x) const {
    if (x <= 0.0) return 0.0;
    if (x <= rot1p) return E1p * x;
    if (x <= rot2p) return mom1p + E2p * (x - rot1p);
    // Past the third point a rising last segment is extended without limit; a flat or falling one
    // stops at mom3p.
    if (x <= rot3p || E3p > 0.0) return mom2p + E3p * (x - rot2p);
    return mom3p;
}

double HystereticMaterial::negEnvlpStress(double x) const {
    if (x >= 0.0) return 0.0;
    if (x >= rot1n) return E1n * x;
    if (x >= rot2n) return mom1n + E2n * (x - rot1n);
    // Stress and strain are both negative here, so a positive E3n means that the stress still
    // grows in size and the segment goes on.
    if (x >= rot3n || E3n > 0.0) return mom2n + E3n * (x - rot2n);
    return mom3n;
}

double HystereticMaterial::posEnvlpTangent(double x) const {
    // A tiny slope stands for zero stiffness, so the tangent doesn't vanish. Strain 0 itself gets
    // E1p, and a corner strain gets the slope of the segment before it.
    if (x < 0.0) return 1.0e-9 * E1p;
    if (x <= rot1p) return E1p;
    if (x <= rot2p) return E2p;
    if (x <= rot3p || E3p > 0.0) return E3p;
    return 1.0e-9 * E1p;
}

double HystereticMaterial::negEnvlpTangent(double x) const {
    if (x > 0.0) return 1.0e-9 * E1n;
    if (x >= rot1n) return E1n;
    if (x >= rot2n) return E2n;
    if (x >= rot3n || E3n > 0.0) return E3n;
    return 1.0e-9 * E1n;
}

// The strain at which a falling backbone reaches zero stress; +-1e16 for none.
double HystereticMaterial::posEnvlpRotlim(double x) const {
    const double none = 1.0e16;
    if (x <= rot1p) return none;
    double limit = none;
    if (x <= rot2p && E2p < 0.0) limit = rot1p - mom1p / E2p;
    if (x > rot2p && E3p < 0.0) limit = rot2p - mom2p / E3p;
    // The extended segment may reach zero only after the backbone has levelled off. With mom2p =
    // 12 at 2 and mom3p = 6 at 3, the slope -6 puts the limit at 4, but the backbone holds 6
    // there, so there is no limit.
    if (limit == none || posEnvlpStress(limit) > 0.0) return none;
    return limit;
}

double HystereticMaterial::negEnvlpRotlim(double x) const {
    const double none = -1.0e16;
    if (x >= rot1n) return none;
    double limit = none;
    if (x >= rot2n && E2n < 0.0) limit = rot1n - mom1n / E2n;
    if (x < rot2n && E3n < 0.0) limit = rot2n - mom2n / E3n;
    if (limit == none || negEnvlpStress(limit) < 0.0) return none;
    return limit;
}

int HystereticMaterial::setTrialStrain(double strain, double) {
    // Every trial starts from the committed state, the stress and tangent of
    // a trial at the committed strain included.
    trial = committed;
    trial.strain = strain;
    const double dStrain = strain - committed.strain;
    // Only a material that has not been loaded yet gets its direction here; later changes are made
    // by the increment methods, which need the old direction to detect a reversal.
    if (trial.loadDirection == 0) trial.loadDirection = dStrain < 0.0 ? 2 : 1;

    // Both peaks of a virgin state are 0, so the first trial always takes a backbone branch. Later
    // peaks may already include damage, which delays the return to the backbone.
    if (strain >= committed.peakRotP) {
        trial.peakRotP = strain;
        trial.tangent = posEnvlpTangent(strain);
        trial.stress = posEnvlpStress(strain);
    } else if (strain <= committed.peakRotN) {
        trial.peakRotN = strain;
        trial.tangent = negEnvlpTangent(strain);
        trial.stress = negEnvlpStress(strain);
    } else if (dStrain < 0.0) {
        negativeIncrement(dStrain);
    } else if (dStrain > 0.0) {
        positiveIncrement(dStrain);
    }

    // Trapezoid rule over the step, from the committed energy: going from stress 0 to 10 over a
    // strain of 1 adds 5.
    trial.absorbedEnergy = committed.absorbedEnergy + 0.5 * (trial.stress + committed.stress) * dStrain;
    return 0;
}

void HystereticMaterial::unloadingStiffnesses(double& Kp, double& Kn) const {
    // The ratio is the committed peak over the first backbone strain. At four times that strain
    // with beta = 0.5 the divisor is 2, which halves the stiffness; a divisor below 1 is ignored,
    // so unloading is never stiffer than the first segment.
    const double kn = std::pow(committed.peakRotN / rot1n, beta);
    const double kp = std::pow(committed.peakRotP / rot1p, beta);
    Kn = kn < 1.0 ? E1n : E1n / kn;
    Kp = kp < 1.0 ? E1p : E1p / kp;
}

void HystereticMaterial::positiveIncrement(double dStrain) {
    const uniaxial::HystereticState& C = committed;
    uniaxial::HystereticState& T = trial;
    double Kp = 0.0;
    double Kn = 0.0;
    unloadingStiffnesses(Kp, Kn);

    // A reversal from the negative side: strain -2, stress -10 and Kn = 10 put the zero-stress
    // strain at -1. Damage moves the positive target once per reversal, by the excess of the
    // negative peak and by the absorbed energy less its recoverable elastic part. With damfc1 =
    // 0.1, damfc2 = 0 and a peak at 3 * rot1n the factor is 1.2.
    if (T.loadDirection == 2 && C.stress <= 0.0) {
        T.zeroRotN = C.strain - C.stress / Kn;
        if (C.peakRotN < rot1n)
            T.peakRotP = C.peakRotP * (1.0 + damfc1 * (C.peakRotN - rot1n) / rot1n +
                                       damfc2 * (C.absorbedEnergy - C.stress * C.stress / (2.0 * Kn)) / energyA);
    }
    // Set after the reversal test, which reads the old direction; once committed, it keeps later
    // steps the same way from applying the damage again.
    T.loadDirection = 1;
    // The target is at least the first backbone point, so reloading has a nonzero strain to aim at
    // even if this side never yielded.
    if (T.peakRotP < rot1p) T.peakRotP = rot1p;

    const double peakMom = posEnvlpStress(T.peakRotP);
    // Reloading starts where the negative unloading ended, unless the negative backbone carries no
    // stress at its committed peak; then its zero-stress limit is used.
    const double releaseRot = negEnvlpStress(C.peakRotN) < 0.0 ? T.zeroRotN : negEnvlpRotlim(C.peakRotN);
    const double pinchBase = releaseRot + pinchY * (T.peakRotP - releaseRot);
    const double unloadRot = T.peakRotP - (1.0 - pinchY) * peakMom / Kp;
    // The break point has stress pinchY * peakMom. pinchX = 0 puts it on the straight line from
    // release to target, pinchX = 1 on the unloading line through the target. With release 0,
    // target 4, peakMom 10, Kp 10 and both factors 0.5, pinchBase is 2, unloadRot 3.5 and breakRot
    // 2.75.
    const double breakRot = pinchBase + pinchX * (unloadRot - pinchBase);
    const double elastic = C.stress + Kp * dStrain;
    const double strain = T.strain;

    if (strain < T.zeroRotN) {
        T.tangent = Kn;
        T.stress = C.stress + Kn * dStrain;
        // A step must not carry the negative unloading line into positive stress.
        if (T.stress >= 0.0) {
            T.stress = 0.0;
            T.tangent = 1.0e-9 * E1n;
        }
        return;
    }
    // Past this test a strain below breakRot is also above releaseRot, so the divisor of the first
    // slope is positive.
    if (strain < breakRot && strain <= releaseRot) {
        T.stress = 0.0;
        T.tangent = 1.0e-9 * E1p;
        return;
    }
    double slope = 0.0;
    double line = 0.0;
    if (strain < breakRot) {
        slope = pinchY * peakMom / (breakRot - releaseRot);
        line = (strain - releaseRot) * slope;
    } else {
        slope = (1.0 - pinchY) * peakMom / (T.peakRotP - breakRot);
        line = pinchY * peakMom + (strain - breakRot) * slope;
    }
    // The lower of the two stresses governs: the path leaves the committed point with slope Kp
    // until it meets the reloading line.
    if (line > elastic) {
        T.stress = elastic;
        T.tangent = Kp;
    } else {
        T.stress = line;
        T.tangent = slope;
    }
}

void HystereticMaterial::negativeIncrement(double dStrain) {
    const uniaxial::HystereticState& C = committed;
    uniaxial::HystereticState& T = trial;
    double Kp = 0.0;
    double Kn = 0.0;
    unloadingStiffnesses(Kp, Kn);

    // A reversal from the positive side. The factor multiplies a negative peak, so damage moves
    // the target further down.
    if (T.loadDirection == 1 && C.stress >= 0.0) {
        T.zeroRotP = C.strain - C.stress / Kp;
        if (C.peakRotP > rot1p)
            T.peakRotN = C.peakRotN * (1.0 + damfc1 * (C.peakRotP - rot1p) / rot1p +
                                       damfc2 * (C.absorbedEnergy - C.stress * C.stress / (2.0 * Kp)) / energyA);
    }
    T.loadDirection = 2;
    if (T.peakRotN > rot1n) T.peakRotN = rot1n;

    const double peakMom = negEnvlpStress(T.peakRotN);
    const double releaseRot = posEnvlpStress(C.peakRotP) > 0.0 ? T.zeroRotP : posEnvlpRotlim(C.peakRotP);
    const double pinchBase = releaseRot + pinchY * (T.peakRotN - releaseRot);
    const double unloadRot = T.peakRotN - (1.0 - pinchY) * peakMom / Kn;
    const double breakRot = pinchBase + pinchX * (unloadRot - pinchBase);
    const double elastic = C.stress + Kn * dStrain;
    const double strain = T.strain;

    // Still unloading from the positive side: from strain 3 and stress 10 with Kp = 10, zeroRotP
    // is 2 and strain 2.5 gives stress 5.
    if (strain > T.zeroRotP) {
        T.tangent = Kp;
        T.stress = C.stress + Kp * dStrain;
        if (T.stress <= 0.0) {
            T.stress = 0.0;
            T.tangent = 1.0e-9 * E1p;
        }
        return;
    }
    if (strain > breakRot && strain >= releaseRot) {
        T.stress = 0.0;
        T.tangent = 1.0e-9 * E1n;
        return;
    }
    double slope = 0.0;
    double line = 0.0;
    if (strain > breakRot) {
        slope = pinchY * peakMom / (breakRot - releaseRot);
        line = (strain - releaseRot) * slope;
    } else {
        slope = (1.0 - pinchY) * peakMom / (T.peakRotN - breakRot);
        line = pinchY * peakMom + (strain - breakRot) * slope;
    }
    // Both stresses are normally negative here, so the greater is the one nearer zero: of -3
    // elastic and -5 on the line, -3 is taken.
    if (elastic > line) {
        T.stress = elastic;
        T.tangent = Kn;
    } else {
        T.stress = line;
        T.tangent = slope;
    }
}

void HystereticMaterial::record(RecordIO& r) {
    // The order of the fields is the record's layout. The slopes and energyA are left out because
    // setEnvelope() rebuilds them after a read.
    r.doubles(Wrap::no, r.tag(*this), mom1p, rot1p, mom2p, rot2p, mom3p, rot3p, mom1n, rot1n, mom2n, rot2n, mom3n,
              rot3n, pinchX, pinchY, damfc1, damfc2, beta, committed.peakRotP, committed.peakRotN,
              committed.zeroRotP, committed.zeroRotN, committed.absorbedEnergy, committed.loadDirection,
              committed.stress, committed.strain, committed.tangent);
}

void HystereticMaterial::Print(std::ostream& s, int) {
    s << "Hysteretic Material, tag: " << getTag() << "\n";
    const struct {
        const char* label;
        double value;
    } lines[] = {{"mom1p: ", mom1p}, {"rot1p: ", rot1p}, {"E1p: ", E1p},       {"mom2p: ", mom2p},
                 {"rot2p: ", rot2p}, {"E2p: ", E2p},     {"mom3p: ", mom3p},   {"rot3p: ", rot3p},
                 {"E3p: ", E3p},     {"mom1n: ", mom1n}, {"rot1n: ", rot1n},   {"E1n: ", E1n},
                 {"mom2n: ", mom2n}, {"rot2n: ", rot2n}, {"E2n: ", E2n},       {"mom3n: ", mom3n},
                 {"rot3n: ", rot3n}, {"E3n: ", E3n},     {"pinchX: ", pinchX}, {"pinchY: ", pinchY},
                 {"damfc1: ", damfc1}, {"damfc2: ", damfc2}, {"energyA: ", energyA}, {"beta: ", beta}};
    for (const auto& line : lines) s << line.label << line.value << "\n";
}
