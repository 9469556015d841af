#ifndef VESK_ELEMENTS_BEAMS_ELASTICBEAM_COROTATIONAL_H
#define VESK_ELEMENTS_BEAMS_ELASTICBEAM_COROTATIONAL_H

#include <iosfwd>
#include <vector>

#include "elements/beams/SixDofBeam.h"
#include "transformations/CorotCrdTransf3d.h"

// A linear elastic three-dimensional beam for large displacements and
// rotations: the small-strain elastic beam in the six basic deformations,
// carried by its own corotational transformation (quaternion end triads, a
// frame on the chord and the mean triad, the consistent tangent with all
// second-order terms). The basic stiffness is EA/L, 4EI/L and 2EI/L in each
// bending plane, GJ/L; the mass is the consistent mass of the straight
// member in its initial axes (it does not follow the rotations).
//
// A zero torsion constant becomes 1.0e10, and joint offsets are ignored,
// each with its message. The only member load is self weight.
// Output: 24 values, the nodes' trial displacements in the initial local
// axes (node I's three translations and three rotations, then node J's),
// then 12 zeros.
class ElasticBeam_Corotational : public SixDofBeam {
public:
    static const int classTag;
    static constexpr int numberOfOutputs = 24;

    // The integer after rho is not used.
    ElasticBeam_Corotational(int tag, double A, double E, double G, double Jx, double Iy, double Iz, int nodeI,
                             int nodeJ, double rho, int, double vecxzX, double vecxzY, double vecxzZ,
                             double offsetIX, double offsetIY, double offsetIZ, double offsetJX, double offsetJY,
                             double offsetJZ);
    // For the object broker.
    ElasticBeam_Corotational();

    // Finds the nodes (six DOFs each) and sets up the initial length, axes
    // and end triads; -1 after the message for a missing node, a node
    // without six DOFs, coinciding nodes or a plane vector along the chord.
    int attachNodes(Domain* domain) override;
    bool followsLargeDisplacements() const override { return true; }
    // Its stiffness changes with its geometry alone.
    MaterialYield materialYield() override { return MaterialYield::cannot; }

    int commitState() override;
    int revertToLastCommit() override;
    int revertToStart() override;
    // 0, or the transformation's failure (-2 zero deformed length, -3 a
    // state without a finite tangent) after its message.
    int update() override;

    // The tangent, initial tangent, mass and forces, formed into the
    // caller's storage.
    int formTangent(Matrix& K, ElementWork& work) override;
    // The elastic stiffness carried by this element's transformation at
    // its initial configuration, whatever the current state.
    int formInitialTangent(Matrix& K, ElementWork& work) override;
    int formMass(Matrix& M, ElementWork& work) override;

    int addLoad(ElementalLoad* load, double loadFactor) override;
    bool takesLoad(ElementLoadKind kind) const override { return kind == ElementLoadKind::selfWeight; }
    int addInertiaLoadToUnbalance(const Vector& accel) override;
    int formResistingForce(Vector& P, ElementWork& work) override;
    int formResistingForceIncInertia(Vector& P, ElementWork& work) override;

    const std::vector<float>& getElementOutput() override;
    void record(RecordIO& r) override;
    void Print(std::ostream& s, int flag = 0) override;
    // Its transformation keeps the displacements its nodes carried when it
    // joined the model (and its restart record them).
    bool measuresFromActivation() const override { return false; }
    std::string getElementName() const override { return "ElasticBeam_Corotational"; }

    double getTorsionConstant() const { return Jx; }
    const CorotCrdTransf3d& transformation() const { return corot; }

protected:
    // 1/2 v M v of the consistent mass and 1/2 ub kb ub of the basic
    // deformations.
    bool stateEnergies(double& kinetic, double& strain) override;
    double energyVolume() override { return A * corot.getInitialLength(); }

private:
    // kb and q = kb ub of the current basic deformations.
    void basicForces(Matrix& kb, Vector& q);
    void basicStiffness(Matrix& kb);

    double A = 0.0, E = 0.0, G = 0.0, Jx = 0.0, Iy = 0.0, Iz = 0.0;
    CorotCrdTransf3d corot;
};

#endif
