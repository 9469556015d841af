#ifndef VESK_ELEMENTS_BEAMS_TRUSS_H
#define VESK_ELEMENTS_BEAMS_TRUSS_H

#include <iosfwd>
#include <memory>
#include <vector>

#include "elements/beams/TwoNodeElement.h"
#include "materials/uniaxial/UniaxialMaterial.h"

// A two-node bar that carries axial force only, small displacements: the
// axial strain is the relative displacement of its nodes along the axis fixed
// at attachment, divided by the length, counted from the displacements the
// nodes had when the truss joined the model (Element::activationDisplacement). Its own copy of a uniaxial material
// gives stress, tangent and damping tangent; the area A turns stress into
// force, the density rho gives a lumped mass rho A L / 2 per node. It takes
// the translations of nodes with three DOFs (6 element DOFs) or of two
// six-DOF nodes (12 element DOFs). A truss whose nodes coincide stays in the
// model with zero matrices and forces (its material sees zero strain).
// Outputs: the elongation and the axial force. Energies: the kinetic energy
// of the lumped mass and the strain energy A L times the material's stored
// energy density. A material that gives no stored energy of its state but
// counts its energies step by step (as a fibre's does) gives the strain,
// plastic free and plastic dissipation energies summed over the committed
// steps, A L times its increments; one that does neither gives NaN for all
// three. Its restart record carries those sums.
class Truss : public TwoNodeElement {
public:
    static const int classTag;
    static constexpr int numberOfOutputs = 2;

    Truss(int tag, int node1, int node2, UniaxialMaterial& material, double A, double rho);
    Truss();
    ~Truss() override;

    // False when the material could not be copied (the element is unusable).
    bool hasMaterial() const { return theMaterial != nullptr; }
    int attachNodes(Domain* domain) override;

    int getNumDOF() override { return numDOF; }
    int commitState() override;
    int revertToLastCommit() override;
    int revertToStart() override;
    int update() override;
    // Small displacements: constant with a linear elastic material.
    bool tangentIsConstant() override { return theMaterial != nullptr && theMaterial->isLinearElastic(); }
    MaterialYield materialYield() override {
        return theMaterial != nullptr ? theMaterial->yieldState() : MaterialYield::unknown;
    }

    int formTangent(Matrix& out, ElementWork& work) override;
    int formInitialTangent(Matrix& out, ElementWork& work) override;
    int formDamping(Matrix& out, ElementWork& work) override;
    int formMass(Matrix& out, ElementWork& work) override;

    void zeroLoad() override;
    const Vector& getAppliedLoads() override { return theLoad; }
    int addLoad(ElementalLoad* load, double loadFactor) override;
    // Self weight is accepted and adds nothing: taken only by a truss
    // without mass, whose weight is none.
    bool takesLoad(ElementLoadKind kind) const override { return kind == ElementLoadKind::selfWeight && rho == 0.0; }
    int addInertiaLoadToUnbalance(const Vector& accel) override;
    int formResistingForce(Vector& out, ElementWork& work) override;
    int formResistingForceIncInertia(Vector& out, ElementWork& work) override;

    // The resisting force with inertia laid out with six entries per node
    // (a new vector of 12).
    Vector getForce();
    int CheckMesh(std::ostream& checkFile) override;
    const std::vector<float>& getElementOutput() override;

    void record(RecordIO& r) override;
    // Its record carries no damping (the file keeps it beside the record).
    RecordedDamping dampingInRecord() const override { return RecordedDamping::none; }
    void Print(std::ostream& s, int flag = 0) override;
    std::string getElementName() const override { return "Truss"; }

protected:
    bool stateEnergies(double& kinetic, double& strain) override;
    void plasticEnergies(double& free, double& dissipated) override;
    bool energyTotalsKnown() const override { return sumsKnown || !sumsEnergies(); }
    double energyVolume() override { return A * length; }

private:
    // k times the axis pattern added into the translational entries.
    void addAxialPattern(Matrix& K, double k);
    // The current (or initial) stiffness into K.
    int axialStiffness(Matrix& K, bool initial);
    bool active() const { return attached() && length != 0.0; }
    const double* cosX() const { return T[2]; }
    int half() const { return numDOF / 2; }

    // Whether the material counts its energies step by step and gives no
    // stored energy of its state: the truss sums them.
    bool sumsEnergies() const;

    std::unique_ptr<UniaxialMaterial> theMaterial;
    // The strain, plastic free and plastic dissipation energies (J) summed
    // over the committed steps (sumsEnergies). After a record written before
    // the records kept them they count from the state read, whose own are
    // not known: the totals are written NaN (the increments are known) until
    // the truss is set back to its start.
    double energySums[3] = {};
    bool sumsKnown = true;
    int numDOF = 0;
    Vector theLoad;
    double A = 0.0;
    double rho = 0.0;
    std::vector<float> output = std::vector<float>(numberOfOutputs, 0.0f);
};

#endif
