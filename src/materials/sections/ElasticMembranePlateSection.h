#ifndef VESK_MATERIALS_SECTIONS_ELASTICMEMBRANEPLATESECTION_H
#define VESK_MATERIALS_SECTIONS_ELASTICMEMBRANEPLATESECTION_H

#include "materials/sections/ElasticShellSection.h"

// The linear elastic section of a homogeneous isotropic shell: the eight
// shell deformations and resultants (ElasticShellStiffness) and the mass per
// unit area. Constructed from the mass density, it keeps density times
// thickness.
class ElasticMembranePlateSection : public ElasticShellSection<ElasticMembranePlateSection, 8> {
public:
    static const int classTag;
    static constexpr const char* sendFailure = "ElasticMembranePlateSection::sendSelf() - failed to send data\n";
    static constexpr const char* receiveFailure = "ElasticMembranePlateSection::receiveSelf() - failed to recv data\n";

    // E, nu, thickness h and mass density rho (per volume).
    ElasticMembranePlateSection(int tag, double E, double nu, double h, double rho);
    // Empty (constants 0), for the object broker.
    ElasticMembranePlateSection();

    double getRho() override { return rhoPerArea; }
    // The same constants, the same mass per area and the same trial deformation.
    SectionForceDeformation* getCopy() override;
    void Print(std::ostream& s, int flag = 0) override;

    // tag, E, nu, h, mass per unit area
    void record(RecordIO& r) { r.doubles(Wrap::no, r.tag(*this), E, nu, h, rhoPerArea); }

private:
    double rhoPerArea = 0.0;
};

#endif
