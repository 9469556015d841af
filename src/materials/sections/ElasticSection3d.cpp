/*
 * Supplies the four-term diagonal and the restart record from which the shared elastic base
 * computes resultants, tangent and energy.
 */
#include "materials/sections/ElasticSection3d.h"

#include "domain/ClassRegistry.h"

VESK_REGISTER(SectionForceDeformation, ElasticSection3d, 4);

ElasticSection3d::ElasticSection3d(int tag, double E, double A, double Iz, double Iy, double G, double J)
    : DiagonalElasticSection(tag, classTag), E(E), A(A), Iz(Iz), Iy(Iy), G(G), J(J) {}

ElasticSection3d::ElasticSection3d() : DiagonalElasticSection(0, classTag) {}

SectionForceDeformation* ElasticSection3d::getCopy() {
    auto* copy = new ElasticSection3d(getTag(), E, A, Iz, Iy, G, J);
    copyStateInto(*copy);
    return copy;
}

void ElasticSection3d::record(RecordIO& r) {
    // The size must be asked before the read: 7 values lack the committed deformation, the full
    // record has 1 + 6 + 4 = 11. A failed read leaves the committed state as it was.
    if (r.receiving() && r.ok() && r.channel().nextVectorSize() == 7) {
        r.doubles(Wrap::no, r.tag(*this), E, A, Iz, Iy, G, J);
        if (r.ok()) committedFromNextTrial();
        return;
    }
    r.doubles(Wrap::no, r.tag(*this), E, A, Iz, Iy, G, J, RecordIO::span(committed.getData(), 4));
}

// The order must match codes, since k[i] multiplies deformation i.
void ElasticSection3d::stiffnesses(double (&k)[4]) const {
    k[0] = E * A;
    k[1] = E * Iz;
    k[2] = E * Iy;
    k[3] = G * J;
}

void ElasticSection3d::printConstants(std::ostream& s) const {
    printLines(s, {{"\t E: ", E}, {"\t A: ", A}, {"\tIz: ", Iz}, {"\tIy: ", Iy}, {"\t G: ", G}, {"\t J: ", J}});
}
