#ifndef VESK_MATERIALS_SECTIONS_LAYEREDSHELLFIBERSECTION_H
#define VESK_MATERIALS_SECTIONS_LAYEREDSHELLFIBERSECTION_H

#include <vector>

#include "materials/sections/ThroughThicknessSection.h"

// A shell section of n layers, layer 0 at the bottom face: each layer is one
// plane-stress point at its own mid-plane, weighted by its thickness. The
// membrane strains and curvatures reach the layers (ThroughThickness); the
// two transverse shear resultants are the given shear stiffness, as passed
// (not scaled by the thickness), times their deformations. Layer i is kept
// as its position in [-1, 1] (its mid-plane height over h/2) and its weight
// 2 t_i / h.
class LayeredShellFiberSection : public ThroughThicknessSection<LayeredShellFiberSection, 3> {
public:
    static const int classTag;

    // n layers of the given thicknesses, each a getCopy("PlaneStress") of the
    // given material (a material without one ends the program: the command
    // checks first).
    LayeredShellFiberSection(int tag, int n, const double* thicknesses, double shearStiffness,
                             NDMaterial* const* materials);
    // No layers, for the object broker.
    LayeredShellFiberSection();
    ~LayeredShellFiberSection() override;

    // New copies of the current layers, and this trial deformation.
    SectionForceDeformation* getCopy() override;

    int getNumLayers() const { return points.size(); }
    double getShearStiffness() const { return shear; }
    double getPosition(int i) const { return position[i]; }
    double getWeight(int i) const { return weight[i]; }
    double getHeight(int i) const { return points.z(i); }
    NDMaterial* getLayer(int i) const { return points.material(i); }

    // The layers know nothing of the transverse shears: the resultants are
    // the shear stiffness times the deformations.
    static constexpr double shearFactor = 1.0;
    static constexpr double shearShear = 1.0;
    void addShear(Vector& s) const {
        s(6) = shear * e(6);
        s(7) = shear * e(7);
    }
    void addShear(Matrix& k) const { k(6, 6) = k(7, 7) = shear; }

    void Print(std::ostream& s, int flag = 0) override;
    // Vector of 5 (tag, n, shear stiffness, h, 0); when n > 0 an ID of the
    // layers' (class tag, database tag), a Vector of the n (position,
    // weight) pairs and every layer's own record.
    void record(RecordIO& r);

private:
    // Heights and weights of the points from the positions, weights and h.
    void placeLayers();

    std::vector<double> position, weight;
    double shear = 0.0;
};

#endif
