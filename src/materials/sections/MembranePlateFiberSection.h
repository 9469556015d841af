#ifndef VESK_MATERIALS_SECTIONS_MEMBRANEPLATEFIBERSECTION_H
#define VESK_MATERIALS_SECTIONS_MEMBRANEPLATEFIBERSECTION_H

#include "materials/sections/ThroughThicknessSection.h"

// A shell section integrated through its thickness h at the five points of
// the Gauss-Lobatto rule, from the bottom face (z = -h/2) to the top one,
// each a private plate-fibre copy of one material: a material point of five
// strain components, the three in-plane ones and the two transverse shears
// (ThroughThickness). The transverse shear strains and stresses pass
// through the factor sqrt(5/6) and the shear-shear block takes 5/6. The rule
// is written with truncated literals (its weights add up to 1.9999999999),
// used as they stand.
//
// No material of the system gives a plate-fibre copy yet: the section
// command refuses every material without one.
class MembranePlateFiberSection : public ThroughThicknessSection<MembranePlateFiberSection, 5> {
public:
    static const int classTag;
    static constexpr int fibreCount = 5;
    static constexpr double sg[fibreCount] = {-1.0, -0.65465367, 0.0, 0.65465367, 1.0};
    static constexpr double wg[fibreCount] = {0.1, 0.5444444444, 0.7111111111, 0.5444444444, 0.1};
    static constexpr double root56 = 0.9128709291752769;

    // Five getCopy("PlateFiber") copies of the material (a material without
    // one ends the program: the command checks first).
    MembranePlateFiberSection(int tag, double thickness, NDMaterial& material);
    // No fibres, thickness 0, for the object broker.
    MembranePlateFiberSection();
    ~MembranePlateFiberSection() override;

    // A new section of five copies of fibre 0, whatever state fibres 1 to 4
    // have reached, with a zero trial deformation.
    SectionForceDeformation* getCopy() override;

    NDMaterial* getFibre(int i) const { return points.material(i); }

    // The fibres carry the transverse shears.
    static constexpr double shearFactor = root56;
    static constexpr double shearShear = 0.8333333333333334;
    void addShear(Vector&) const {}
    void addShear(Matrix&) const {}

    void Print(std::ostream& s, int flag = 0) override;
    // ID of 11 (class tags and database tags of the five fibres, the section
    // tag), Vector of 1 (the thickness), then the five fibres' own records.
    void record(RecordIO& r);

private:
    void placeFibres();

};

#endif
