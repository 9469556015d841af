#ifndef VESK_MATERIALS_PLANESTRESS_PLANESTRESSMATERIAL_H
#define VESK_MATERIALS_PLANESTRESS_PLANESTRESSMATERIAL_H

#include "materials/nd/NDMaterial.h"

// The common base of the plane-stress materials of shell layers and of the
// four-node quadrilateral. Strains and stresses are three-entry vectors in
// the order xx, yy, xy (the third strain the engineering shear strain γxy,
// the third stress τxy); tangents are 3x3 in the same order. A holder asks
// for a copy of the kind "PlaneStress" or "PlaneStress2D"; any other kind
// gives none.
class PlaneStressMaterial : public NDMaterial {
public:
    using NDMaterial::NDMaterial;

    static bool isPlaneStressKind(const char* kind);

    using NDMaterial::getCopy;
    // getCopy() for a plane-stress kind, else null without a message.
    NDMaterial* getCopy(const char* kind) override { return isPlaneStressKind(kind) ? getCopy() : nullptr; }
    int getCopyOrder(const char* kind) const override { return isPlaneStressKind(kind) ? 3 : 0; }
};

#endif
