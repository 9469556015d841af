/*
 * Holds one integration point's data together with the material it owns. Construction and
 * re-initialisation both go through Initialize, which is the one place that replaces the material,
 * and the destructor frees the last one. The tensor getters and the stress reports read from that
 * material.
 */
#include "materials/legacy/MatPoint3D.h"

#include <iostream>

MatPoint3D::MatPoint3D(short gr, short gs, short gt, double r, double s, double t, double rw, double sw, double tw,
                       NDMaterial* material) {
    // The caller keeps its own material. materialModel is already null through its member
    // initialiser, so Initialize has nothing to delete here.
    Initialize(gr, gs, gt, r, s, t, rw, sw, tw, material ? material->getCopy() : nullptr);
}

MatPoint3D::~MatPoint3D() { delete materialModel; }

void MatPoint3D::Initialize(short gr, short gs, short gt, double r, double s, double t, double rw, double sw,
                            double tw, NDMaterial* material) {
    gpNumberR = gr;
    gpNumberS = gs;
    gpNumberT = gt;
    rCoordinate = r;
    sCoordinate = s;
    tCoordinate = t;
    rWeight = rw;
    sWeight = sw;
    tWeight = tw;
    // The point owns its material: one it held before and is not given again
    // would otherwise be lost.
    if (materialModel != material) delete materialModel;
    materialModel = material;
}

stresstensor MatPoint3D::getStressTensor() const { return materialModel->getStressTensor().deep_copy(); }

straintensor MatPoint3D::getStrainTensor() const { return materialModel->getStrainTensor().deep_copy(); }

straintensor MatPoint3D::getPlasticStrainTensor() const {
    return materialModel->getPlasticStrainTensor().deep_copy();
}

void MatPoint3D::report(const char* text) const {
    if (text)
        std::cerr << text;
    else
        std::cerr << "Empty Material Model\n";
}

void MatPoint3D::reportpqtheta(const char* text) const {
    if (text) std::cerr << text;
    // The text is printed even without a material; only the stress part needs one.
    if (!materialModel) return;
    const stresstensor stress = getStressTensor();
    stress.reportshortpqtheta("");
    stress.reportSHORTs1s2s3("");
}

void MatPoint3D::reportTensor(const char* text) const {
    if (text) std::cerr << text;
    if (!materialModel) return;
    getStressTensor().reportTensor("");
}
