/*
 * Follows a one-sided gap spring through two moving strains, gapEdge and yieldEdge. setTrialStrain
 * compares the strain with the committed edges and picks the hardening line, zero stress or the
 * elastic line between them. beforeCommit then shifts the edges from the accepted trial, so
 * repeated trials within a step all start from the same edges.
 */
#include "materials/uniaxial/EPPGapMaterial.h"

#include <cmath>
#include <ostream>

#include "domain/ClassRegistry.h"

VESK_REGISTER(UniaxialMaterial, EPPGapMaterial, 8);

EPPGapMaterial::EPPGapMaterial(int tag, double E, double fy, double gap, double eta, int damage)
    : UniaxialLaw(tag, classTag), E(E), fy(fy), gap(gap), eta(eta), damage(damage) {
    if (E == 0.0) {
        std::cerr << "EPPGapMaterial::EPPGapMaterial -- E is zero, continuing with E = fy/0.002\n";
        if (fy == 0.0)
            std::cerr << "EPPGapMaterial::EPPGapMaterial -- E and fy are zero\n";
        else
            this->E = std::fabs(fy) / 0.002;
    }
    // The bounds themselves are excluded because beforeCommit divides by 1 - eta.
    if (eta >= 1.0 || eta <= -1.0) {
        std::cerr << "EPPGapMaterial::EPPGapMaterial -- value of eta must be -1 <= eta <= 1, setting eta to 0\n";
        this->eta = 0.0;
    }
    if (damage != 0 && damage != 1) std::cerr << "%s -- damage switch must be 0 or 1\n";
    committed = trial = virgin();
}

EPPGapMaterial::EPPGapMaterial() : UniaxialLaw(0, classTag) {}

uniaxial::EPPGapState EPPGapMaterial::virgin() const {
    uniaxial::EPPGapState s;
    s.tangent = gap > 0.0 ? 0.0 : E;
    // With E 200, fy 10 and gap 0.01 yielding starts at 10 / 200 + 0.01 = 0.06; the test for E
    // keeps fy / E from dividing by zero.
    s.yieldEdge = E != 0.0 ? fy / E + gap : gap;
    s.gapEdge = gap;
    return s;
}

const char* EPPGapMaterial::unusable() const {
    if (E == 0.0)
        return fy == 0.0 ? "EPPGapMaterial::EPPGapMaterial -- E and fy are zero\n"
                         : "EPPGapMaterial::EPPGapMaterial -- E is zero\n";
    if (eta >= 1.0 || eta <= -1.0) return "EPPGapMaterial::EPPGapMaterial -- value of eta must be -1 <= eta <= 1\n";
    return nullptr;
}

int EPPGapMaterial::setTrialStrain(double strain, double) {
    trial = committed;
    trial.strain = strain;
    // The sign of fy picks the loading direction, and a negative fy mirrors both comparisons.
    const bool pastYield = fy >= 0.0 ? strain > committed.yieldEdge : strain < committed.yieldEdge;
    const bool gapOpen = fy >= 0.0 ? strain < committed.gapEdge : strain > committed.gapEdge;
    if (pastYield) {
        trial.stress = fy + eta * E * (strain - gap - fy / E);
        trial.tangent = eta * E;
    } else if (gapOpen) {
        trial.stress = 0.0;
        trial.tangent = 0.0;
    } else {
        trial.stress = E * (strain - committed.gapEdge);
        trial.tangent = E;
    }
    return 0;
}

void EPPGapMaterial::beforeCommit() {
    const double strain = trial.strain;
    const bool positive = fy >= 0.0;
    if (positive ? strain > trial.yieldEdge : strain < trial.yieldEdge) {
        trial.yieldEdge = strain;
        // The gap ends where elastic unloading reaches zero stress: with E 200, eta 0 and stress
        // 10 at strain 0.1, gapEdge becomes 0.1 - 0.05 = 0.05.
        trial.gapEdge = strain - trial.stress / E;
    } else if ((positive ? strain < trial.gapEdge && strain > gap : strain > trial.gapEdge && strain < gap) &&
               damage == 0) {
        trial.gapEdge = strain;
        // This is where the elastic line rising from the new gapEdge meets the hardening line,
        // which keeps the stress continuous there. With eta 0, fy / E 0.05 and strain 0.03 it
        // gives 0.08.
        trial.yieldEdge = (strain - gap * eta) / (1.0 - eta) + fy / E;
    }
}

void EPPGapMaterial::Print(std::ostream& s, int) {
    s << "EPPGap tag: " << getTag() << "\n";
    s << "  E: " << E << ", kinematic hardening ratio: " << eta << "\n";
    s << "  fy: " << fy << "\n";
    s << "  initial gap: " << gap << "\n";
    if (damage == 1) s << "  damage accumulation specified" << "\n";
}
