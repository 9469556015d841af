/*
 * Stores just the trial strain and E; stress and tangent are worked out from them when asked for,
 * so a changed E takes effect without a new trial strain.
 */
#include "materials/uniaxial/ENTMaterial.h"

#include <cstring>
#include <ostream>

#include "domain/ClassRegistry.h"
#include "domain/Information.h"

VESK_REGISTER(UniaxialMaterial, ENTMaterial, 14);

ENTMaterial::ENTMaterial(int tag, double E) : UniaxialLaw(tag, classTag), E(E) {}

ENTMaterial::ENTMaterial() : UniaxialLaw(0, classTag) {}

int ENTMaterial::setTrialStrain(double strain, double) {
    trial.strain = strain;
    return 0;
}

// The 1 returned for "E" is the identifier that updateParameter accepts; other words, or none,
// give -1 and leave info untouched.
int ENTMaterial::setParameter(const char** words, int count, Information& info) {
    if (count > 0 && words != nullptr && words[0] != nullptr && std::strcmp(words[0], "E") == 0) {
        info.theType = Information::DoubleType;
        return 1;
    }
    return -1;
}

int ENTMaterial::updateParameter(int identifier, Information& info) {
    if (identifier != 1) return -1;
    E = info.theDouble;
    return 0;
}

void ENTMaterial::Print(std::ostream& s, int) {
    s << "ENTMaterial, tag: " << getTag() << "\n";
    s << "  E: " << E << "\n";
}
