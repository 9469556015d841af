#ifndef VESK_ELEMENTS_BEAMS_SECTIONRIGIDITIES_H
#define VESK_ELEMENTS_BEAMS_SECTIONRIGIDITIES_H

class SectionForceDeformation;

// What a section offers the elastic beams made from it: the diagonal of its
// current tangent by response code (SectionCode): the axial rigidity EA,
// the bending rigidities EIz (about local z) and EIy (about local y), the
// torsional rigidity GJ and the shear rigidities along local y and z (kappa
// G A). A code the section does not report gives 0.
struct SectionRigidities {
    double EA = 0.0, EIz = 0.0, EIy = 0.0, GJ = 0.0, GAy = 0.0, GAz = 0.0;

    explicit SectionRigidities(SectionForceDeformation& section);
};

#endif
