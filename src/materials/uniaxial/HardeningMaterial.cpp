/*
 * Computes stress and tangent from strain by a closed-form plastic correction, without iteration.
 * A new trial is measured from the committed internal variables and writes only the trial state,
 * so repeated trials of one step don't accumulate plastic strain. The virgin state starts with
 * tangent E.
 */
#include "materials/uniaxial/HardeningMaterial.h"

#include <cfloat>
#include <cmath>
#include <ostream>

#include "domain/ActiveDomain.h"
#include "domain/ClassRegistry.h"

VESK_REGISTER(UniaxialMaterial, HardeningMaterial, 6);

HardeningMaterial::HardeningMaterial(int tag, double E, double sigmaY, double Hiso, double Hkin, double eta)
    : UniaxialLaw(tag, classTag), E(E), sigmaY(sigmaY), Hiso(Hiso), Hkin(Hkin), eta(eta) {
    revertToStart();
}

HardeningMaterial::HardeningMaterial() : UniaxialLaw(0, classTag) { revertToStart(); }

uniaxial::HardeningState HardeningMaterial::virgin() const {
    uniaxial::HardeningState s;
    s.tangent = E;
    return s;
}

int HardeningMaterial::setTrialStrain(double strain, double) {
    if (std::fabs(trial.strain - strain) < DBL_EPSILON) return 0;
    trial.strain = strain;
    const double trialStress = E * (strain - committed.plasticStrain);
    trial.stress = trialStress;
    const double xi = trialStress - committed.backStress;
    const double f = std::fabs(xi) - (sigmaY + Hiso * committed.hardeningVariable);

    // Elastic: the internal variables stay the committed ones, whatever an
    // earlier trial of the same step found.
    if (f <= 1.0e-8) {
        trial.plasticStrain = committed.plasticStrain;
        trial.backStress = committed.backStress;
        trial.hardeningVariable = committed.hardeningVariable;
        trial.tangent = E;
        return 0;
    }

    // A zero time increment drops the viscous term instead of dividing by zero, which leaves the
    // rate-independent law.
    const double viscous = ops_Dt != 0.0 ? eta / ops_Dt : 0.0;
    // With E = 100, Hiso = 10, Hkin = 15, sigmaY = 1, no viscosity and a virgin state, strain
    // 0.0225 gives trial stress 2.25 and f = 1.25. Then dLambda = 0.01, stress = 1.25 and back
    // stress = 0.15; their difference, 1.1, equals the grown yield stress 1 + 10 * 0.01.
    const double dLambda = f / (E + Hiso + Hkin + viscous);
    const double sign = xi < 0.0 ? -1.0 : 1.0;
    trial.stress = trialStress - sign * E * dLambda;
    trial.plasticStrain = committed.plasticStrain + sign * dLambda;
    trial.backStress = committed.backStress + sign * Hkin * dLambda;
    trial.hardeningVariable = committed.hardeningVariable + dLambda;
    trial.tangent = E * (Hiso + Hkin + viscous) / (E + Hkin + Hiso + viscous);
    return 0;
}

void HardeningMaterial::Print(std::ostream& s, int) {
    s << "HardeningMaterial, tag: " << getTag() << "\n";
    s << "  E: " << E << "\n";
    s << "  sigmaY: " << sigmaY << "\n";
    s << "  Hiso: " << Hiso << "\n";
    s << "  Hkin: " << Hkin << "\n";
    s << "  eta: " << eta << "\n";
}
