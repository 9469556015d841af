#ifndef VESK_ELEMENTS_SHELLS_MITC4SHELL_H
#define VESK_ELEMENTS_SHELLS_MITC4SHELL_H

#include <iosfwd>
#include <string>

#include "elements/shells/FourNodeShellFrame.h"
#include "elements/shells/MITC4Shear.h"

class ElementalLoad;

// The geometrically linear four-node MITC4 shells: a bilinear membrane with
// a drilling penalty (the drilling strain (v,x - u,y)/2 - theta_z times the
// smallest eigenvalue of the section's initial membrane stiffness), a plate
// in bending and an assumed transverse shear field (the policy
// Traits::Shear), on a section copy per Gauss point. Basis and local
// coordinates are fixed from the initial coordinates.
//
// The section's strains are its eight deformations: membrane strains,
// curvatures (kappa11 = -theta2,x, kappa22 = theta1,y, kappa12 = theta1,x -
// theta2,y for rotations theta1, theta2 about axis1 and axis2) and
// transverse shears. The shell sections take the strain at height z as the
// membrane strain minus z times the curvature and give moments as the
// integral of z times the stress, so their bending moduli are negative: the
// element enters the curvatures' rows negated where it turns resultants into
// nodal forces, which gives a positive bending stiffness.
//
// Traits give: classTag, name, title (Print), elLabel and propLabel (Print
// flag -1), Shear, and acceptsSelfWeight (whether the element takes the
// self-weight load; otherwise every elemental load is refused).
template <class Traits>
class MITC4Shell : public FourNodeShellFrame {
public:
    // The class tag, held by the traits (its value is set where the class
    // registers).
    static constexpr const int& classTag = Traits::classTag;

    MITC4Shell(int tag, int node1, int node2, int node3, int node4, SectionForceDeformation& section);
    // Empty, for the object broker.
    MITC4Shell();

    // The self weight (load type 300000) where Traits::acceptsSelfWeight:
    // the element's mass times the load's accelerations, as nodal loads.
    // Any other load is refused (-1, message).
    int addLoad(ElementalLoad* load, double loadFactor) override;
    bool takesLoad(ElementLoadKind kind) const override {
        return kind == ElementLoadKind::selfWeight && Traits::acceptsSelfWeight;
    }
    // out = mass times (the body accelerations of the last self-weight load
    // times loadFactor) on the translations.
    void formBodyForce(double loadFactor, Vector& out);

    // ID of 13, Vector (drilling modulus, damping factors a0 to a3), the
    // sections' records, the damping types.
    void Print(std::ostream& s, int flag = 0) override;
    std::string getElementName() const override { return Traits::name; }

    double getDrillStiffness() const { return drillStiffness; }

protected:
    void record(RecordIO& r) override;
    bool formFrame() override;
    void formResidAndTangent(Vector& R, Matrix* K) override;
    // The stiffness with the sections' initial tangents.
    void formInitialStiffness(Matrix& K) override;

private:
    // R with the trial state, K with the sections' tangents (or initial
    // tangents): each when given.
    void form(Vector* R, Matrix* K, bool initial);

    double drillStiffness = 0.0;
    double bodyAcceleration[3] = {0.0, 0.0, 0.0};
};

#endif
