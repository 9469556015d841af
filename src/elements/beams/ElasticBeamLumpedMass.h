#ifndef VESK_ELEMENTS_BEAMS_ELASTICBEAMLUMPEDMASS_H
#define VESK_ELEMENTS_BEAMS_ELASTICBEAMLUMPEDMASS_H

#include <array>
#include <iosfwd>
#include <optional>
#include <vector>

#include "elements/beams/SixDofBeam.h"

class SectionForceDeformation;
#include "transformations/LinearCrdTransf3d.h"

// A linear elastic three-dimensional beam with lumped mass: the six basic
// deformations (elongation, end rotations about local z and about local y,
// twist) and the basic stiffness EA/L, 4EI/L and 2EI/L, GJ/L, carried by a
// linear transformation with rigid joint offsets, of the nodes'
// displacements since the beam joined the model (a beam added in a later
// stage on moved nodes starts free of strain). Half of rho A L sits on the translations of each
// node; rotations carry no mass. Member loads act through fixed-end forces:
// the uniform and the point beam load (self weight is refused).
// Output: 24 values, the ends' displacements and forces in local axes.
// Energies: the kinetic energy of the lumped mass and the strain energy
// 1/2 ub kb ub of the basic deformations.
class ElasticBeamLumpedMass : public SixDofBeam {
public:
    static const int classTag;
    static constexpr int numberOfOutputs = 24;

    // The integer after rho is the section tag (0 from the command), which
    // Print writes.
    ElasticBeamLumpedMass(int tag, double A, double E, double G, double Jx, double Iy, double Iz, int nodeI,
                          int nodeJ, double rho, int sectionTag, double vecxzX, double vecxzY, double vecxzZ,
                          double offsetIX, double offsetIY, double offsetIZ, double offsetJX, double offsetJY,
                          double offsetJZ);
    // From a section (no command makes one this way): E = G = 1, so that A,
    // Iz, Iy and Jx hold the section's rigidities EA, EIz, EIy and GJ
    // (SectionRigidities), rho as given (a density that multiplies the A
    // held, EA), and the section's tag. A section without torsion gets GJ =
    // 1e10, with a message; no section is refused (a message, and
    // attachNodes returns -1).
    ElasticBeamLumpedMass(int tag, int nodeI, int nodeJ, SectionForceDeformation* section, double rho, double vecxzX,
                          double vecxzY, double vecxzZ, double offsetIX, double offsetIY, double offsetIZ,
                          double offsetJX, double offsetJY, double offsetJZ);
    // For the object broker.
    ElasticBeamLumpedMass();

    // Finds the nodes (six DOFs each) and sets up length and axes; -1 after
    // the messages for a missing node, a node without six DOFs, coinciding
    // ends or a vector in the x-z plane parallel to the member.
    int attachNodes(Domain* domain) override;

    int revertToLastCommit() override { return 0; }
    int revertToStart() override {
        forgetEnergyOutputs();
        return 0;
    }
    int update() override { return 0; }
    // Linear elastic on a linear transformation.
    bool tangentIsConstant() override { return true; }
    int commitState() override;

    // Formed into the caller's storage at each call; the tangent and the
    // initial stiffness are equal.
    int formTangent(Matrix& K, ElementWork& work) override;
    int formInitialTangent(Matrix& K, ElementWork& work) override;
    int formMass(Matrix& M, ElementWork& work) override;

    void zeroLoad() override;
    // The uniform (50000) and point (60000) beam loads; every other type,
    // self weight included, is refused with its message and -1. A point load
    // outside the member (position below 0 or above 1) is ignored.
    int addLoad(ElementalLoad* load, double loadFactor) override;
    // Q and the member loads.
    const Vector& getAppliedLoads() override;
    bool takesLoad(ElementLoadKind) const override { return false; }
    int addInertiaLoadToUnbalance(const Vector& accel) override;
    // Answered in the element's own vector (the record holds the last one).
    const Vector& getResistingForce() override;
    const Vector& getResistingForceIncInertia() override;

    const std::vector<float>& getElementOutput() override;
    int CheckMesh(std::ostream& checkFile) override;
    // Flag -1: one line of tags; below -1: forces and moments at both ends
    // from the last basic forces; 2: axes, nodes and end forces; otherwise
    // the connected nodes and the end forces.
    void Print(std::ostream& s, int flag = 0) override;
    void record(RecordIO& r) override;
    // Its record carries no damping (the file keeps it beside the record).
    RecordedDamping dampingInRecord() const override { return RecordedDamping::none; }
    std::string getElementName() const override { return "ElasticBeamLumpedMass"; }

    const LinearCrdTransf3d& transformation() const { return *transf; }
    // The constants A, E, G, Jx, Iy, Iz, and the section tag.
    std::array<double, 6> constants() const { return {A, E, G, Jx, Iy, Iz}; }
    int getSectionTag() const { return sectionTag; }
    // The basic forces of the last getResistingForce.
    const Vector& basicForces() const { return q; }

protected:
    bool stateEnergies(double& kinetic, double& strain) override;
    double energyVolume() override { return A * L; }

private:
    void makeTransformation(const double (&vecxz)[3], const double (&offsetI)[3], const double (&offsetJ)[3]);
    void basicStiffness(Matrix& kb) const;
    // The basic deformations of the nodes' trial displacements less those
    // they carried when the beam joined the model.
    void basicDeformation(Vector& ub) const;
    // The global stiffness into K (zeros when the element is not attached).
    int formStiffness(Matrix& K);
    double halfMass() const { return 0.5 * rho * L * A; }
    // The end forces of Print: the axial, shear and moment values at both
    // ends from q and the fixed-end reactions.
    void endForces(double (&end1)[6], double (&end2)[6]) const;

    double A = 0.0, E = 0.0, G = 0.0, Jx = 0.0, Iy = 0.0, Iz = 0.0;
    int sectionTag = 0;
    double L = 0.0;
    std::optional<LinearCrdTransf3d> transf;
    Vector q{6};
    // The last resisting force, and the lumped mass (rho A L / 2) of the mass
    // formed last (0 before the first).
    Vector P{12};
    double lumpedMass = 0.0;
    // Basic fixed-end forces (axial, Mz at I and J, My at I and J) and end
    // reactions (axial at I, Vy at I and J, Vz at I and J) of member loads.
    double fixedEndForces[5] = {};
    double fixedEndReactions[5] = {};
};

#endif
