#ifndef VESK_ELEMENTS_BEAMS_AXIALLINK_H
#define VESK_ELEMENTS_BEAMS_AXIALLINK_H

#include <iosfwd>
#include <string>
#include <vector>

#include "domain/Node.h"
#include "elements/beams/TwoNodeElement.h"

// A massless two-node link between the translations of its nodes, in the
// local axes of the two-node frame (z along the link, fixed at attachment).
// Its force is K_local times the relative displacement since the link joined
// the model (the resisting force)
// plus a rate term (added with inertia): a local matrix times the relative
// velocity or acceleration, as the law says. It keeps no state, takes no
// element loads, and reports the axial deformation, the axial rate and the
// axial force (two more outputs hold 0, as its class description asks).
// Energies: the strain energy 1/2 du K_local du of the relative displacement
// and the kinetic energy 1/2 dv M_local dv of the relative velocity (the
// inerter's flywheel); a link has no volume and writes no densities.
//
// Law is a struct with:
//   classTag, name (class and message name), printHead (first text of Print);
//   constants (how many numbers the record's floatData holds);
//   rate: the Node getter of the rate quantity (trial velocity or acceleration);
//   dashpot: whether the rate term is a dashpot (of the velocity), a force
//       through the link, rather than an inertia;
//   void locals(const double* constants, double K[3][3], double C[3][3]):
//       the local stiffness and damping set at initialisation;
//   void rateMatrix(const double* constants, const double C[3][3], double R[3][3]):
//       the local matrix of the rate term;
//   void massMatrix(const double* constants, double M[3][3]): the local mass.
template <class Law>
class AxialLink : public TwoNodeElement {
public:
    // The class tag, held by the law (its value is set where the class
    // registers).
    static constexpr const int& classTag = Law::classTag;
    static constexpr int numberOfOutputs = 5;

    // Tag, nodes and the law's constants (Law::constants of them).
    AxialLink(int tag, int node1, int node2, const double (&constants)[Law::constants]);
    AxialLink();

    int attachNodes(Domain* domain) override;
    int getNumDOF() override { return 6; }

    int commitState() override { return Element::commitState(); }
    int revertToLastCommit() override { return 0; }
    int revertToStart() override {
        forgetEnergyOutputs();
        return 0;
    }
    int update() override { return 0; }

    int formTangent(Matrix& out, ElementWork& work) override;
    int formInitialTangent(Matrix& out, ElementWork& work) override;
    int formDamping(Matrix& out, ElementWork& work) override;
    int formMass(Matrix& out, ElementWork& work) override;

    void zeroLoad() override {}
    int addLoad(ElementalLoad*, double) override { return 0; }
    // A link has no face: a face pressure (or a fluid face load) on it is
    // refused for what it takes, not as a wrong face. Self weight is taken
    // as before and applies nothing (the link's inertia is between its nodes).
    bool takesLoad(ElementLoadKind kind) const override { return kind == ElementLoadKind::selfWeight; }
    // A dashpot has no mass, and an inertance acts on the relative
    // acceleration of the nodes, which a uniform field does not give.
    bool weighs() override { return false; }
    int addInertiaLoadToUnbalance(const Vector&) override { return 0; }
    int formResistingForce(Vector& out, ElementWork& work) override;
    int formResistingForceIncInertia(Vector& out, ElementWork& work) override;
    // The damping of its factors through it and, where the law's rate term
    // is a dashpot (Law::dashpot), that dashpot's force: it acts between the
    // nodes. An inerter's rate term is its inertia and stays out.
    int addDampingThroughElement(Vector& force) override;

    int CheckMesh(std::ostream&) override { return 0; }
    const std::vector<float>& getElementOutput() override;

    void record(RecordIO& r) override;
    // Its record carries the damping's rule and stiffness but not its
    // factors (the file keeps them beside the record).
    RecordedDamping dampingInRecord() const override { return RecordedDamping::part; }
    void Print(std::ostream& s, int flag = 0) override;
    std::string getElementName() const override { return Law::name; }

    double constant(int i) const { return constants[i]; }
    double axialDeformation() const { return axial_deformation; }
    double axialRate() const { return axial_rate; }
    double axialForce() const { return axial_force; }

protected:
    bool stateEnergies(double& kinetic, double& strain) override;

private:
    // Bᵀ local B into m (zeroed first).
    int global(Matrix& m, const double local[3][3]);
    // Sets the axial deformation, rate and force from the nodes' trial state.
    void measure();

    double constants[Law::constants] = {};
    double K_local[3][3] = {};
    double C_local[3][3] = {};
    std::vector<float> output = std::vector<float>(numberOfOutputs, 0.0f);
    double axial_deformation = 0.0;
    double axial_rate = 0.0;
    double axial_force = 0.0;
};

// The spring k and the dashpot c in parallel along the axis:
// constants (axial_stiffness, axial_viscous_damping).
struct KelvinVoigtLaw {
    static const int classTag;
    static constexpr const char* name = "Dashpot_KelvinVoigt";
    static constexpr const char* printHead = " Dashpot_KelvinVoigt, tag =  ";
    static constexpr int constants = 2;
    static constexpr const Vector& (Node::*rate)() = &Node::getTrialVel;
    static constexpr bool dashpot = true;
    static void locals(const double* c, double K[3][3], double C[3][3]) {
        K[2][2] = c[0];
        C[2][2] = c[1];
    }
    static void rateMatrix(const double*, const double C[3][3], double R[3][3]) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) R[i][j] = C[i][j];
    }
    static void massMatrix(const double*, double M[3][3]) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) M[i][j] = 0.0;
    }
};

// The inertance b times the relative acceleration of the nodes, in every
// direction: constants (inertance). Its mass matrix carries b on the
// relative motion, so that Newton iterations and eigen analyses see it.
struct InerterLaw {
    static const int classTag;
    static constexpr const char* name = "Inerter";
    static constexpr const char* printHead = " Inerter, tag =  ";
    static constexpr int constants = 1;
    static constexpr const Vector& (Node::*rate)() = &Node::getTrialAccel;
    static constexpr bool dashpot = false;
    static void locals(const double*, double[3][3], double[3][3]) {}
    static void rateMatrix(const double* c, const double[3][3], double R[3][3]) { massMatrix(c, R); }
    static void massMatrix(const double* c, double M[3][3]) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) M[i][j] = i == j ? c[0] : 0.0;
    }
};

using Dashpot_KelvinVoigt = AxialLink<KelvinVoigtLaw>;
using Inerter = AxialLink<InerterLaw>;

extern template class AxialLink<KelvinVoigtLaw>;
extern template class AxialLink<InerterLaw>;

#endif
