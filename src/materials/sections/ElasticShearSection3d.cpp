/*
 * Supplies the six-term diagonal, with shear, to the shared elastic base, which derives
 * resultants, tangent, flexibility and energy from it. The full constructor makes the constants
 * positive first, so the later calls use the corrected values.
 */
#include "materials/sections/ElasticShearSection3d.h"

#include <iostream>

#include "domain/ClassRegistry.h"

// A tag of its own, so that a restart re-creates the section with shear.
VESK_REGISTER(SectionForceDeformation, ElasticShearSection3d, 19);

ElasticShearSection3d::ElasticShearSection3d(int tag, double E, double A, double Iz, double Iy, double G, double J,
                                             double alpha)
    : DiagonalElasticSection(tag, classTag), E(E), A(A), Iz(Iz), Iy(Iy), G(G), J(J), alpha(alpha) {
    // The parameters hide the members of the same name, so this-> is needed for the correction to
    // reach the stored constants.
    const std::pair<const char*, double*> constants[] = {{"E", &this->E},   {"A", &this->A}, {"Iz", &this->Iz},
                                                         {"Iy", &this->Iy}, {"G", &this->G}, {"J", &this->J}};
    for (const auto& [label, value] : constants) {
        // Written as "not greater than 0", the test also replaces a NaN. A = -3 becomes 1.0; alpha
        // is not in the list and is kept as given.
        if (*value > 0.0) continue;
        std::cerr << "ElasticShearSection3d::ElasticShearSection3d -- Input " << label << " <= 0.0 ... setting "
                  << label << " to 1.0\n";
        *value = 1.0;
    }
}

ElasticShearSection3d::ElasticShearSection3d() : DiagonalElasticSection(0, classTag) {}

SectionForceDeformation* ElasticShearSection3d::getCopy() {
    auto* copy = new ElasticShearSection3d(getTag(), E, A, Iz, Iy, G, J, alpha);
    copyStateInto(*copy);
    return copy;
}

// The order follows codes, so the shears sit at 2 and 4. With G = 80, A = 0.5 and alpha = 0.8 both
// are 32.
void ElasticShearSection3d::stiffnesses(double (&k)[6]) const {
    const double shear = G * A * alpha;
    k[0] = E * A;
    k[1] = E * Iz;
    k[2] = shear;
    k[3] = E * Iy;
    k[4] = shear;
    k[5] = G * J;
}

void ElasticShearSection3d::record(RecordIO& r) {
    r.doubles(Wrap::no, r.tag(*this), E, A, Iz, Iy, G, J, alpha, RecordIO::span(committed.getData(), 6));
}

void ElasticShearSection3d::printConstants(std::ostream& s) const {
    printLines(s, {{"\t E: ", E}, {"\t A: ", A}, {"\tIz: ", Iz}, {"\tIy: ", Iy}, {"\t G: ", G}, {"\t J: ", J},
                   {"\talpha: ", alpha}});
}
