/*
 * Inverts a relation that gives strain from stress, to find the stress of a sagging cable at a
 * given strain. setTrialStrain passes the strain to respond, which calls evalStress at each
 * midpoint of a shrinking bracket and then inverts the slope for the tangent. The committed state
 * is not read, so one trial does not affect the next.
 */
#include "materials/uniaxial/CableMaterial.h"

#include <cmath>
#include <ostream>

#include "domain/ClassRegistry.h"

VESK_REGISTER(UniaxialMaterial, CableMaterial, 13);

CableMaterial::CableMaterial(int tag, double prestress, double E, double unitWeight, double length)
    : UniaxialLaw(tag, classTag), prestress(prestress), E(E), unitWeight(unitWeight), length(length) {
    committed = trial = virgin();
}

CableMaterial::CableMaterial() : UniaxialLaw(0, classTag) {}

double CableMaterial::evalStress(double stress) const {
    if (stress <= 0.0) return -10.0;
    const double sag = unitWeight * unitWeight * length * length / 24.0;
    return (stress - prestress) / E * (1.0 + sag / stress);
}

// With a prestress of 0 or more the root is not above hi: for prestress 100, E 1000 and strain
// 0.1, hi is 200 and evalStress(200) is at least 0.1.
uniaxial::CableState CableMaterial::respond(double strain) const {
    // Bisection between 0 and the unsagged stress, at most 100 halvings.
    double hi = strain < 0.0 ? prestress : prestress + E * strain;
    double lo = 0.0;
    double stress = 0.0;
    int n = 0;
    while (std::fabs(hi - lo) / hi > 1.0e-8) {
        if (n == 100) break;
        ++n;
        stress = 0.5 * (lo + hi);
        if (evalStress(stress) <= strain)
            lo = stress;
        else
            hi = stress;
    }
    // While lo stays 0 the relative width stays 1, so a strain without a positive root uses all
    // 100 halvings and ends at zero stress.
    if (n == 100) stress = 0.0;

    // The slope d strain / d stress of the relation, in closed form.
    uniaxial::CableState s;
    s.strain = strain;
    s.stress = stress;
    s.tangent = 1.0e-8;
    if (stress > 0.0) {
        const double sag = unitWeight * unitWeight * length * length / 24.0;
        const double slope = (1.0 + sag / stress) / E - (stress - prestress) / E * sag / (stress * stress);
        if (slope != 0.0) s.tangent = 1.0 / slope;
    }
    return s;
}

int CableMaterial::setTrialStrain(double strain, double) {
    trial = respond(strain);
    return 0;
}

void CableMaterial::Print(std::ostream& s, int) {
    s << "CableMaterial tag: " << getTag() << "\n";
    s << "  E: " << E << " Prestress: " << prestress << "\n";
}
