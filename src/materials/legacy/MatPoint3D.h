#ifndef VESK_MATERIALS_LEGACY_MATPOINT3D_H
#define VESK_MATERIALS_LEGACY_MATPOINT3D_H

#include "materials/nd/NDMaterial.h"
#include "tensors/nDarray/straint.h"
#include "tensors/nDarray/stresst.h"

// One Gauss point of the variable-node brick on the older material
// interface: its 1-based point numbers in r, s and t, its natural
// coordinates and Gauss weights, and the material of the point, which it
// owns. The constructor takes a copy of the material it is given; Initialize
// takes the given material itself. The operations that reach the material
// require one.
class MatPoint3D {
public:
    MatPoint3D(short gr, short gs, short gt, double r, double s, double t, double rw, double sw, double tw,
               NDMaterial* material);
    ~MatPoint3D();
    MatPoint3D(const MatPoint3D&) = delete;
    MatPoint3D& operator=(const MatPoint3D&) = delete;

    // Stores the numbers, coordinates and weights and takes `material` itself
    // (not a copy) as the point's material; a different material the point
    // held before is deleted.
    void Initialize(short gr, short gs, short gt, double r, double s, double t, double rw, double sw, double tw,
                    NDMaterial* material);

    MatPoint3D* GP() { return this; }
    short GP_number_r() const { return gpNumberR; }
    short GP_number_s() const { return gpNumberS; }
    short GP_number_t() const { return gpNumberT; }
    double r_coordinate() const { return rCoordinate; }
    double s_coordinate() const { return sCoordinate; }
    double t_coordinate() const { return tCoordinate; }
    double r_weight() const { return rWeight; }
    double s_weight() const { return sWeight; }
    double t_weight() const { return tWeight; }
    NDMaterial* getNDMat() const { return materialModel; }

    double getrho() const { return materialModel->getRho(); }
    double getpsi() const { return materialModel->getpsi(); }
    const char* getType() const { return materialModel->getType(); }
    int getTag() const { return materialModel->getTag(); }
    // Copies of the material's tensors (values, not shared storage).
    stresstensor getStressTensor() const;
    straintensor getStrainTensor() const;
    straintensor getPlasticStrainTensor() const;

    int commitState() { return materialModel->commitState(); }
    int revertToLastCommit() { return materialModel->revertToLastCommit(); }
    int revertToStart() { return materialModel->revertToStart(); }

    // Reports: text goes to the error stream ("Empty Material Model\n" for a
    // null text in report); the stress reports go to standard output.
    void report(const char* text) const;
    void reportpqtheta(const char* text) const;
    void reportTensor(const char* text) const;

private:
    short gpNumberR = 0;
    short gpNumberS = 0;
    short gpNumberT = 0;
    double rCoordinate = 0.0;
    double sCoordinate = 0.0;
    double tCoordinate = 0.0;
    double rWeight = 0.0;
    double sWeight = 0.0;
    double tWeight = 0.0;
    NDMaterial* materialModel = nullptr;
};

#endif
