#ifndef VESK_MATERIALS_SECTIONS_THROUGHTHICKNESS_H
#define VESK_MATERIALS_SECTIONS_THROUGHTHICKNESS_H

#include <memory>
#include <vector>

#include "materials/nd/NDMaterial.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"

// The integration of a shell section through its thickness: points at
// heights z above the mid-surface, each with a weight w (the thickness it
// stands for) and a private material point of C strain components, either
// a plane-stress point (C = 3: xx, yy, xy) or a plate-fibre point (C = 5:
// then the two transverse shears).
//
// The eight section deformations e (membrane strains, curvatures, transverse
// shears) give the point at height z the strain
//     (e0 - z e3, e1 - z e4, e2 - z e5 [, r e6, r e7]),
// r being the section's shear factor, and the resultants are
//     N = sum w sigma(0..2),  M = sum z w sigma(0..2)  [, Q = r sum w sigma(3..4)].
// So the tangent is sum over the points of Asig(z) (w d) Aeps(z) with +z in
// the moment rows and -z in the curvature columns: the bending block comes
// out negative, -sum z^2 w d. The same sum with every point at z = 0 and no
// curvature is a stack of layers that all take one in-plane strain (the
// layered plane-stress material).
//
// Nothing is allocated per call: the point strain goes through one work
// vector shared by the class, and every point tangent is added into the
// fixed blocks of the result directly.
namespace through_thickness {

template <int C>
class Points {
    static_assert(C == 3 || C == 5, "a plane-stress or a plate-fibre point");

public:
    Points() = default;
    Points(Points&&) noexcept = default;
    Points& operator=(Points&&) noexcept = default;

    int size() const { return static_cast<int>(materials.size()); }
    NDMaterial* material(int i) const { return materials[i].get(); }
    std::unique_ptr<NDMaterial>& slot(int i) { return materials[i]; }
    double z(int i) const { return zs[i]; }
    double w(int i) const { return ws[i]; }

    // n empty slots at z = 0, w = 0.
    void resize(int n);
    // Appends a point holding copy (owned from now on; not null).
    void add(double z, double w, NDMaterial* copy);
    void place(int i, double z, double w) {
        zs[i] = z;
        ws[i] = w;
    }

    // Every point takes the strain of the section deformation e at its
    // height; the sum of the points' answers.
    int setTrialSection(const Vector& e, double shearFactor);
    // Every point takes the same strain; the sum of their answers.
    int setTrialStrain(const Vector& strain);

    // Adds the point sums into the eight resultants s: membrane forces,
    // moments and, for plate-fibre points, the transverse shear forces times
    // shearFactor.
    void addResultants(Vector& s, double shearFactor) const;
    // Adds sum w d into the 8x8 tangent k with its bending and coupling
    // blocks; plate-fibre points also fill rows and columns 6 and 7 (the
    // shear rows and columns times shearFactor, the shear-shear block times
    // shearShear).
    void addTangent(Matrix& k, double shearFactor, double shearShear) const;
    // The stack of layers: sum w sigma into s (3) and sum w d (the points'
    // current or initial tangents) into k (3x3).
    void addMembraneStress(Vector& s) const;
    void addMembraneTangent(Matrix& k, bool initial) const;

    // sum w rho: a mass per unit area.
    double rho() const;
    int commit();
    int revert();
    int revertToStart();

private:
    template <class Act>
    int sum(Act act);

    std::vector<std::unique_ptr<NDMaterial>> materials;
    std::vector<double> zs, ws;
};

extern template class Points<3>;
extern template class Points<5>;

}  // namespace through_thickness

#endif
