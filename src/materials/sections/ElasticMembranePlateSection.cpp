/*
 * Builds, copies and prints the eight-deformation shell section; its stiffness, resultants and
 * trial state come from the shared shell base, and the mass per area is added here.
 */
#include "materials/sections/ElasticMembranePlateSection.h"

#include "domain/ClassRegistry.h"

VESK_REGISTER(SectionForceDeformation, ElasticMembranePlateSection, 14);

ElasticMembranePlateSection::ElasticMembranePlateSection(int tag, double E, double nu, double h, double rho)
    : ElasticShellSection(tag, classTag, E, nu, h), rhoPerArea(rho * h) {}

ElasticMembranePlateSection::ElasticMembranePlateSection() : ElasticShellSection(0, classTag, 0.0, 0.0, 0.0) {}

SectionForceDeformation* ElasticMembranePlateSection::getCopy() {
    // Density 0 is a placeholder, as the constructor multiplies by h; the stored mass per area is
    // then copied unrounded.
    auto* copy = new ElasticMembranePlateSection(getTag(), E, nu, h, 0.0);
    copy->rhoPerArea = rhoPerArea;
    copy->e = e;
    return copy;
}

void ElasticMembranePlateSection::Print(std::ostream& s, int) {
    s << "ElasticMembranePlateSection: \n ";
    s << "  Young's Modulus E = " << E << "\n";
    s << "  Poisson's Ratio nu = " << nu << "\n";
    s << "  Thickness h = " << h << "\n";
    s << "  Density rho = " << rhoPerArea / h << "\n";
}
