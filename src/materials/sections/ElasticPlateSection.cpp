/*
 * Builds, copies and prints the five-deformation plate section, leaving all stiffness work to the
 * shared shell base.
 */
#include "materials/sections/ElasticPlateSection.h"

#include "domain/ClassRegistry.h"

VESK_REGISTER(SectionForceDeformation, ElasticPlateSection, 13);

ElasticPlateSection::ElasticPlateSection(int tag, double E, double nu, double h)
    : ElasticShellSection(tag, classTag, E, nu, h) {}

ElasticPlateSection::ElasticPlateSection() : ElasticShellSection(0, classTag, 0.0, 0.0, 0.0) {}

SectionForceDeformation* ElasticPlateSection::getCopy() {
    auto* copy = new ElasticPlateSection(getTag(), E, nu, h);
    // Resultants and tangent need no copying: each call rebuilds them from E, nu, h and this
    // deformation.
    copy->e = e;
    return copy;
}

void ElasticPlateSection::Print(std::ostream& s, int) {
    s << "ElasticPlateSection: \n ";
    s << "  Young's Modulus E  = " << E << "\n";
    s << "  Poisson's Ratio nu = " << nu << "\n";
    s << "  Thickness h = " << h << "\n";
}
