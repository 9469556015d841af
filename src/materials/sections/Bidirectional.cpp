/*
 * Computes the forces and stiffness of a two-component section with coupled plasticity and
 * hardening. setTrialSectionDeformation only stores the deformation; getStressResultant and
 * getSectionTangent each run predictor on it from the committed history, so neither needs the
 * other to have run. Only getStressResultant writes the new trial history, which commitState then
 * makes permanent.
 */
#include "materials/sections/Bidirectional.h"

#include <cmath>
#include <iostream>

#include "domain/ClassRegistry.h"

VESK_REGISTER(SectionForceDeformation, Bidirectional, 16);


Bidirectional::Bidirectional(int tag, double E, double sigY, double Hiso, double Hkin)
    : Recorded(tag, classTag), E(E), sigY(sigY), Hiso(Hiso), Hkin(Hkin) {
    writeCode();
}

Bidirectional::Bidirectional() : Recorded(0, classTag) { writeCode(); }

void Bidirectional::writeCode() {
    code(0) = SectionCode::VY;
    code(1) = SectionCode::P;
}

// Writes into the one matrix that getSectionTangent also answers in, so a reference kept from an
// earlier call shows the newer values.
const Matrix& Bidirectional::diagonal(double stiffness) {
    tangent(0, 0) = tangent(1, 1) = stiffness;
    tangent(0, 1) = tangent(1, 0) = 0.0;
    return tangent;
}

int Bidirectional::setTrialSectionDeformation(const Vector& deformation) {
    e[0] = deformation(0);
    e[1] = deformation(1);
    return 0;
}

const Vector& Bidirectional::getSectionDeformation() {
    deformation(0) = e[0];
    deformation(1) = e[1];
    return deformation;
}

double Bidirectional::predictor(double (&force)[2], double (&xsi)[2], double& r) const {
    for (int k = 0; k < 2; ++k) {
        force[k] = E * (e[k] - committed.plastic[k]);
        xsi[k] = force[k] - committed.back[k];
    }
    r = std::sqrt(xsi[0] * xsi[0] + xsi[1] * xsi[1]);
    return r - (sigY + Hiso * committed.alpha);
}

const Vector& Bidirectional::getStressResultant() {
    double force[2], xsi[2], r;
    const double f = predictor(force, xsi, r);
    if (f < 0.0 || r == 0.0) {
        trial = committed;
    } else {
        // A step dg lowers the force by E dg, moves the centre by Hkin dg and widens the radius by
        // Hiso dg, which together use up f. With E = 80, Hkin = Hiso = 10, sigY = 10 and a first
        // trial force (20, 0), f = 10 and dg = 0.1: force 12, back force 1, radius 11.
        const double dg = f / (E + Hkin + Hiso);
        for (int k = 0; k < 2; ++k) {
            const double n = xsi[k] / r;
            force[k] -= E * dg * n;
            trial.plastic[k] = committed.plastic[k] + dg * n;
            trial.back[k] = committed.back[k] + Hkin * dg * n;
        }
        trial.alpha = committed.alpha + dg;
    }
    resultant(0) = force[0];
    resultant(1) = force[1];
    return resultant;
}

// The derivative of the return above: (E - A) on the diagonal plus
// B n n^T, with A = E dg E / r and B = A - E^2 / (E + Hkin + Hiso).
const Matrix& Bidirectional::getSectionTangent() {
    double force[2], xsi[2], r;
    const double f = predictor(force, xsi, r);
    if (f < 0.0 || r == 0.0) return diagonal(E);
    const double dg = f / (E + Hkin + Hiso);
    // For the numbers of that return A = 32 and B = -32, so the stiffness is 16 along the force
    // and 48 across it.
    const double A = E * dg * E / r;
    const double B = A - E * E / (E + Hkin + Hiso);
    const double n[2] = {xsi[0] / r, xsi[1] / r};
    Matrix& k = tangent;
    k(0, 0) = E - A + B * n[0] * n[0];
    k(1, 1) = E - A + B * n[1] * n[1];
    k(0, 1) = k(1, 0) = B * n[0] * n[1];
    return k;
}

const Matrix& Bidirectional::getInitialTangent() { return diagonal(E); }

int Bidirectional::commitState() {
    // The resultant must have been asked for at the final deformation before this, or the trial
    // history is still that of an earlier one.
    committed = trial;
    return 0;
}

int Bidirectional::revertToStart() {
    committed = trial = {};
    return 0;
}

SectionForceDeformation* Bidirectional::getCopy() {
    auto* copy = new Bidirectional(getTag(), E, sigY, Hiso, Hkin);
    copy->committed = committed;
    copy->trial = trial;
    return copy;
}

const ID& Bidirectional::getType() { return code; }

void Bidirectional::Print(std::ostream& out, int) {
    out << "Bidirectional, tag: " << getTag() << "\n";
    out << "\tE:    " << E << "\n";
    out << "\tsigY: " << sigY << "\n";
    out << "\tHiso: " << Hiso << "\n";
    out << "\tHkin: " << Hkin << "\n";
}

// ---------------------------------------------------------------- restart record
// One Vector of 10: tag, E, sigY, Hiso, Hkin, committed plastic deformation
// (2), committed back force (2), committed hardening variable.

void Bidirectional::record(RecordIO& r) {
    // Only the committed history is written, not the trial one or the deformation.
    r.doubles(Wrap::no, r.tag(*this), E, sigY, Hiso, Hkin, committed.plastic, committed.back, committed.alpha);
}
