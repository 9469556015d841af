#ifndef VESK_MATERIALS_SECTIONS_ELASTICPLATESECTION_H
#define VESK_MATERIALS_SECTIONS_ELASTICPLATESECTION_H

#include "materials/sections/ElasticShellSection.h"

// The bending and shear part of the elastic membrane-plate section: five
// deformations (curvatures 11, 22, 12, two transverse shears) and their
// block of ElasticShellStiffness; no membrane part and no mass. Only a
// restart file makes one.
class ElasticPlateSection : public ElasticShellSection<ElasticPlateSection, 5> {
public:
    static const int classTag;
    static constexpr const char* sendFailure = "ElasticPlateSection::sendSelf() - failed to send data\n";
    static constexpr const char* receiveFailure = "ElasticPlateSection::receiveSelf() - failed to recv data\n";

    ElasticPlateSection(int tag, double E, double nu, double h);
    // Empty (constants 0), for the object broker.
    ElasticPlateSection();

    // The same constants and trial deformation.
    SectionForceDeformation* getCopy() override;
    void Print(std::ostream& s, int flag = 0) override;

    // tag, E, nu, h
    void record(RecordIO& r) { r.doubles(Wrap::no, r.tag(*this), E, nu, h); }
};

#endif
