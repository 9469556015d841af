#ifndef VESK_ELEMENTS_BEAMS_SHEARBEAM_H
#define VESK_ELEMENTS_BEAMS_SHEARBEAM_H

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "elements/beams/TwoNodeElement.h"
#include "materials/nd/NDMaterialLT.h"

// A vertical two-node column for one-dimensional site response: the
// displacements vary linearly along z only, so the nodes' relative
// horizontal displacements (since the column joined the model) give the
// shear strains xz and yz and their relative vertical displacement the axial
// strain zz, all measured over the
// height between the nodes (z2 - z1, whichever node is higher). One Gauss
// point at mid-height holds the element's own copy of a three-dimensional
// material; the stiffness is (A / L) [D, -D; -D, D] with D(a, c) =
// E(a, z, c, z), the mass the consistent mass of a two-node bar. It takes
// self-weight loads and uniform ground accelerations and reports strain,
// plastic strain and stress at its Gauss point. Its matrices and forces are
// its own (valid for the element's life).
class ShearBeam : public TwoNodeElement {
public:
    static const int classTag;

    ShearBeam(int tag, int node1, int node2, double cross_section, NDMaterialLT* material);
    ShearBeam();
    ~ShearBeam() override;

    bool hasMaterial() const { return materialCopy != nullptr; }
    const NDMaterialLT* integratedMaterial() const override { return materialCopy.get(); }
    int attachNodes(Domain* domain) override;

    int getNumDOF() override { return 6; }
    const Matrix& getGaussCoordinates() override { return gaussCoordinates; }
    int commitState() override;
    int revertToLastCommit() override;
    int revertToStart() override;
    int update() override;
    int startNewStage() override;

    const Matrix& getTangentStiff() override;
    const Matrix& getInitialStiff() override;
    const Matrix* formedInitialStiffness() const override { return dampedOnInitialStiffness() ? Ki.get() : nullptr; }
    int takeInitialStiffness(const Matrix& K) override { return keepInitialStiffness(Ki, K, 6); }
    const Matrix& getMass() override;

    void zeroLoad() override { Q.Zero(); }
    const Vector& getAppliedLoads() override { return Q; }
    int addLoad(ElementalLoad* load, double loadFactor) override;
    bool takesLoad(ElementLoadKind kind) const override { return kind == ElementLoadKind::selfWeight; }
    int addInertiaLoadToUnbalance(const Vector& accel) override;
    // The nodal forces of the body acceleration factor * data(0..2) into
    // bforce (6).
    void formBodyForce(double factor, const Vector& data, Vector& bforce);
    const Vector& getResistingForce() override;
    const Vector& getResistingForceIncInertia() override;

    const std::vector<float>& getGaussOutput() override;
    int CheckMesh(std::ostream&) override { return 0; }
    int getObjectSize() override;

    void record(RecordIO& r) override;
    // Its record carries no damping (the file keeps it beside the record).
    RecordedDamping dampingInRecord() const override { return RecordedDamping::none; }
    void Print(std::ostream&, int = 0) override {}
    std::string getElementName() const override { return "ShearBeam"; }

private:
    // d/dz of the two nodes' shape functions: -1/(z2 - z1) and +1/(z2 - z1).
    double dz(int node) const { return node == 0 ? -1.0 / height : 1.0 / height; }
    void formMass();

    int massFormed = 0;
    double cross_section = 0.0;
    double rho = 0.0;
    double height = 0.0;  // z2 - z1, signed; length is its absolute value
    std::unique_ptr<Matrix> Ki;
    // The stiffness of the material's tangent E into K.
    void stiffnessOf(const DTensor4& E, Matrix& K) const;
    std::unique_ptr<NDMaterialLT> materialCopy;
    Vector Q{6};
    Vector bf{3};
    Matrix K{6, 6};
    Matrix M{6, 6};
    Vector P{6};
    Matrix gaussCoordinates{1, 3};
};

#endif
