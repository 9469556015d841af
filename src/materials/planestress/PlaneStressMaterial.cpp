/*
 * Matches the two plane-stress kind names exactly, case included; null matches neither.
 */
#include "materials/planestress/PlaneStressMaterial.h"

#include <cstring>

bool PlaneStressMaterial::isPlaneStressKind(const char* kind) {
    return kind != nullptr && (std::strcmp(kind, "PlaneStress") == 0 || std::strcmp(kind, "PlaneStress2D") == 0);
}
