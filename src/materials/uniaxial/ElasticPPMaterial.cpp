/*
 * Computes an elastic stress from the committed plastic strain and cuts it back to the yield
 * stress when it goes beyond. setTrialStrain writes stress, tangent and plastic strain to the
 * trial state alone, so a step can be tried again from the same committed ep.
 */
#include "materials/uniaxial/ElasticPPMaterial.h"

#include <cfloat>
#include <ostream>

#include "domain/ClassRegistry.h"

VESK_REGISTER(UniaxialMaterial, ElasticPPMaterial, 2);

ElasticPPMaterial::ElasticPPMaterial(int tag, double E, double eyp)
    : UniaxialLaw(tag, classTag), E(E), yieldStressPos(E * eyp), yieldStressNeg(-E * eyp) {
    committed = trial = virgin();
}

ElasticPPMaterial::ElasticPPMaterial(int tag, double E, double eyp, double eyn, double initialStrain)
    : UniaxialLaw(tag, classTag), E(E), initialStrain(initialStrain) {
    if (eyp < 0.0) {
        std::cerr << "ElasticPPMaterial::ElasticPPMaterial() - eyp < 0, setting > 0\n";
        eyp = -eyp;
    }
    if (eyn > 0.0) {
        std::cerr << "ElasticPPMaterial::ElasticPPMaterial() - eyn > 0, setting < 0\n";
        eyn = -eyn;
    }
    // The signs are settled before this point, since setTrialStrain measures the overshoot f on
    // the assumption that, for a positive E, the limits lie on either side of zero.
    yieldStressPos = eyp * E;
    yieldStressNeg = eyn * E;
    committed = trial = virgin();
}

ElasticPPMaterial::ElasticPPMaterial() : UniaxialLaw(0, classTag) {}

uniaxial::ElasticPPState ElasticPPMaterial::virgin() const {
    uniaxial::ElasticPPState s;
    s.tangent = E;
    return s;
}

// The plastic strain that the trial would commit is found here, with the
// trial stress, so that a commit only accepts it.
int ElasticPPMaterial::setTrialStrain(double strain, double) {
    trial.strain = strain;
    const double sigma = E * (strain - initialStrain - committed.ep);
    const double f = sigma >= 0.0 ? sigma - yieldStressPos : yieldStressNeg - sigma;
    const double tol = E * DBL_EPSILON;
    // A stress within tol of the limit already counts as yielding and gets a zero tangent.
    if (f <= -tol) {
        trial.stress = sigma;
        trial.tangent = E;
        trial.ep = committed.ep;
        return 0;
    }
    trial.stress = sigma > 0.0 ? yieldStressPos : yieldStressNeg;
    trial.tangent = 0.0;
    // f is the overshoot in both directions, so the sign of sigma decides which way ep moves. With
    // E 200, limit 10, no initial strain and ep 0, strain 0.08 gives sigma 16, f 6 and ep 0.03.
    trial.ep = sigma > 0.0 ? committed.ep + f / E : committed.ep - f / E;
    return 0;
}

void ElasticPPMaterial::Print(std::ostream& s, int) {
    s << "ElasticPP tag: " << getTag() << "\n";
    s << "  E: " << E << "\n";
    // This is the committed plastic strain, while the stress and tangent printed next belong to
    // the trial.
    s << "  ep: " << committed.ep << "\n";
    s << "  Otress: " << trial.stress << " tangent: " << trial.tangent << "\n";
}
