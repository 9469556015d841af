/*
 * Reads the diagonal of a section's current tangent once, at construction, into rigidities named
 * by response code, so a later change of the section does not reach them.
 */
#include "elements/beams/SectionRigidities.h"

#include "materials/sections/SectionForceDeformation.h"

SectionRigidities::SectionRigidities(SectionForceDeformation& section) {
    const ID& codes = section.getType();
    const Matrix& k = section.getSectionTangent();
    // If a code occurs twice, the later diagonal entry wins.
    for (int i = 0; i < codes.size() && i < k.rowCount() && i < k.columnCount(); ++i) {
        const double d = k(i, i);
        switch (codes(i)) {
            case SectionCode::P: EA = d; break;
            case SectionCode::MZ: EIz = d; break;
            case SectionCode::MY: EIy = d; break;
            case SectionCode::T: GJ = d; break;
            case SectionCode::VY: GAy = d; break;
            case SectionCode::VZ: GAz = d; break;
            default: break;
        }
    }
}
