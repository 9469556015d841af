/*
 * Computes a dashpot's response from the trial strain rate alone: setTrialStrain keeps the rate
 * and drops the strain, and stress and damping tangent are worked out from it at each call.
 */
#include "materials/uniaxial/ViscousMaterial.h"

#include <cmath>
#include <ostream>

#include "domain/ClassRegistry.h"

VESK_REGISTER(UniaxialMaterial, ViscousMaterial, 9);

ViscousMaterial::ViscousMaterial(int tag, double C, double Alpha) : UniaxialLaw(tag, classTag), C(C), Alpha(Alpha) {
    if (Alpha < 0.0) {
        std::cerr << "ViscousMaterial::ViscousMaterial -- Alpha < 0.0, setting to 1.0\n";
        this->Alpha = 1.0;
    }
}

ViscousMaterial::ViscousMaterial() : UniaxialLaw(0, classTag) {}

int ViscousMaterial::setTrialStrain(double, double strainRate) {
    trial.strainRate = strainRate;
    return 0;
}

double ViscousMaterial::getStress() {
    // pow takes the magnitude, since a negative base with a fractional Alpha gives NaN: C = 2,
    // Alpha = 0.5 and rate -4 give 4, returned as -4.
    const double stress = C * std::pow(std::fabs(trial.strainRate), Alpha);
    return trial.strainRate < 0.0 ? -stress : stress;
}

double ViscousMaterial::getDampTangent() {
    const double minimumRate = 1.0e-11;
    double rate = std::fabs(trial.strainRate);
    // With Alpha below 1 the exponent is negative, and a zero rate would give infinity.
    if (rate < minimumRate) rate = minimumRate;
    return Alpha * C * std::pow(rate, Alpha - 1.0);
}

void ViscousMaterial::Print(std::ostream& s, int) {
    s << "Viscous tag: " << getTag() << "\n";
    s << "  C: " << C << "\n";
    s << "  Alpha: " << Alpha << "\n";
}
