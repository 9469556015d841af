#ifndef VESK_ELEMENTS_BEAMS_ELASTICBEAMFAMILY_H
#define VESK_ELEMENTS_BEAMS_ELASTICBEAMFAMILY_H

#include <iosfwd>
#include <string>
#include <vector>

#include "domain/GroundMotionLoad.h"
#include "elements/beams/BeamEnds.h"
#include "elements/beams/TwoNodeElement.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"

class SectionForceDeformation;

// The constants of a linear elastic beam: area A, moduli E and G, torsion
// constant Jx, second moments Iy (bending in the local x-z plane) and Iz
// (local x-y plane), mass per volume rho, and the shear correction
// coefficients of the Timoshenko beams, ky for bending about local y and kz
// for bending about local z (one coefficient: both the same).
struct ElasticBeamConstants {
    double A = 0.0, E = 0.0, G = 0.0, Jx = 0.0, Iy = 0.0, Iz = 0.0, rho = 0.0;
    double ky = 0.0, kz = 0.0;
};

// The restart record of a beam class: the thirteen items with the damping
// factors and kinds after the parameters (the shear coefficients appended
// as item 14 when the class has any), the ten items without damping (the
// coefficients, damping factors and kinds appended), or the eleven items of
// the nine-DOF beam.
enum class ElasticBeamRecord { dampingAfterParameters, dampingAppended, nineDof };

// The kinds of beam: the local stiffness and mass (in local axes, the DOF
// order of the class) and what tells the classes apart.

// Euler-Bernoulli bending in both planes, axial stretching, uniform torsion;
// consistent mass with rotary inertia.
struct EulerBernoulliBeam {
    static const int classTag;
    static constexpr const char* name = "ElasticBeam";
    static constexpr int coefficients = 0;
    static constexpr int dofsAtNodeI = 6;
    static constexpr ElasticBeamRecord record = ElasticBeamRecord::dampingAfterParameters;
    static void stiffness(const ElasticBeamConstants& c, double L, double (&k)[12][12]);
    static void mass(const ElasticBeamConstants& c, double L, double (&m)[12][12]);
};

// The Euler-Bernoulli beam with shear deformation in each bending plane:
// phi_z = 12 E Iz / (kz G A L^2) and phi_y = 12 E Iy / (ky G A L^2), one
// coefficient for both planes.
struct TimoshenkoBeam {
    static const int classTag;
    static constexpr const char* name = "ElasticBeam_Timoshenko";
    static constexpr int coefficients = 1;
    static constexpr int dofsAtNodeI = 6;
    static constexpr ElasticBeamRecord record = ElasticBeamRecord::dampingAfterParameters;
    static void stiffness(const ElasticBeamConstants& c, double L, double (&k)[12][12]);
    static void mass(const ElasticBeamConstants& c, double L, double (&m)[12][12]);
};

// The Timoshenko beam with one coefficient per bending plane.
struct TimoshenkoDirectionalBeam : TimoshenkoBeam {
    static const int classTag;
    static constexpr const char* name = "ElasticBeam_Timoshenko_Directional";
    static constexpr int coefficients = 2;
    static constexpr ElasticBeamRecord record = ElasticBeamRecord::dampingAppended;
};

// The Euler-Bernoulli beam pinned at node I: node I's three rotations
// (twist included) statically condensed out, nine DOFs (node I's
// translations, node J's translations and rotations); the consistent mass
// of the propped cantilever with rotary inertia and the rigid-body twist
// inertia rho Jx L at node J.
struct PinnedFixedBeam {
    static const int classTag;
    static constexpr const char* name = "rank_one_deficient_elastic_pinned_fixed_beam";
    static constexpr int coefficients = 0;
    static constexpr int dofsAtNodeI = 3;
    static constexpr ElasticBeamRecord record = ElasticBeamRecord::nineDof;
    static void stiffness(const ElasticBeamConstants& c, double L, double (&k)[9][9]);
    static void mass(const ElasticBeamConstants& c, double L, double (&m)[9][9]);
};

// A linear elastic three-dimensional beam between two nodes, in its initial
// configuration: local axes from the vector in the local x-z plane (y =
// vecxz x x, z = x x y), rigid joint offsets at both ends, and the local
// stiffness and mass of its Kind carried into global axes by the element
// transformation T once (both are kept for the element's life). The
// resisting force is one product of the kept stiffness with the nodes'
// displacements since the beam joined the model (a beam added in a later
// stage on moved nodes starts free of strain), less the element load vector
// Q (self weight through the mass, support-motion inertia). Damping is the
// element base's.
//
// Outputs: the twelve-DOF beams give 24 values, the ends' displacements and
// forces in local axes (T u and T^-T P); the nine-DOF beam gives its
// resisting force in global components over twelve places (zeros at node
// I's rotations). The forces are the member's, K u less its self weight:
// without the load of a ground acceleration on its mass (GroundMotionLoad).
// Energies: every beam of the family gives its kinetic and strain energies
// (TwoNodeElement's energy outputs).
template <class Kind>
class ElasticBeamFamily : public TwoNodeElement {
public:
    // The class tag, held by the kind (its value is set where the class
    // registers).
    static constexpr const int& classTag = Kind::classTag;
    static constexpr int dofsAtNodeI = Kind::dofsAtNodeI;
    static constexpr int N = dofsAtNodeI + 6;
    static constexpr int blocks = N / 3;
    static constexpr bool nineDof = dofsAtNodeI == 3;
    static constexpr int numberOfOutputs = nineDof ? 12 : 24;

    // For the object broker: tag 0, every constant 0, no offsets.
    ElasticBeamFamily();
    ElasticBeamFamily(int tag, const ElasticBeamConstants& constants, int nodeI, int nodeJ,
                      const double (&vecxz)[3], const double (&offsetI)[3], const double (&offsetJ)[3]);
    // From a section (no command makes a beam this way): E = G = 1, so that
    // A, Iz, Iy and Jx hold the section's rigidities EA, EIz, EIy and GJ
    // (SectionRigidities); rho as given, a density that multiplies the A
    // held, EA. A Timoshenko beam takes its shear coefficients from the
    // section's shear rigidities, kappa = kappa G A / EA: kz from the shear
    // along local y, ky from the shear along local z, the one coefficient of
    // ElasticBeam_Timoshenko from the shear along y (along z when the
    // section has none). No section, one without torsion, or for a
    // Timoshenko beam one without shear is refused: the message, and the
    // element never attaches (attachNodes returns -1 after saying why).
    ElasticBeamFamily(int tag, int nodeI, int nodeJ, SectionForceDeformation* section, double rho,
                      const double (&vecxz)[3], const double (&offsetI)[3], const double (&offsetJ)[3]);
    ElasticBeamFamily(const ElasticBeamFamily&) = delete;
    ElasticBeamFamily& operator=(const ElasticBeamFamily&) = delete;

    // Whether the constants make an element (the shear deformation
    // parameters divide by kappa G A): false after "Error: (<command>) ..."
    // when a shear coefficient, G or A of a Timoshenko beam is not positive.
    static bool acceptsConstants(const ElasticBeamConstants& constants, const char* command, int number);

    // Finds the nodes (node I with six DOFs, or at least three for the
    // nine-DOF beam, node J with six) and forms the length and the axes: 0,
    // or -1 after the messages
    // for a missing node, a wrong DOF count, coinciding ends or a vector in
    // the x-z plane parallel to the member.
    int attachNodes(Domain* domain) override;

    int getNumDOF() override { return N; }
    int commitState() override;
    int revertToLastCommit() override { return 0; }
    // Back at the model's start (an elastic load case): the energies of the
    // previous outputs are 0; what the beam counts from goes back to rest
    // with the model (Domain::revertToStart).
    int revertToStart() override {
        forgetEnergyOutputs();
        return 0;
    }
    int update() override { return 0; }
    // Linear elastic in fixed axes.
    bool tangentIsConstant() override { return true; }

    const Matrix& getTangentStiff() override;
    const Matrix& getInitialStiff() override { return getTangentStiff(); }
    const Matrix& getMass() override;

    void zeroLoad() override;
    // Self weight (through the mass); every other load type is refused with
    // "<class>::addLoad() - <tag>,load type <type>unknown" and -1.
    int addLoad(ElementalLoad* load, double loadFactor) override;
    bool takesLoad(ElementLoadKind kind) const override { return kind == ElementLoadKind::selfWeight; }
    const Vector& getAppliedLoads() override { return Q; }
    int addInertiaLoadToUnbalance(const Vector& accel) override;
    const Vector& getResistingForce() override;
    const Vector& getResistingForceIncInertia() override;

    const std::vector<float>& getElementOutput() override;

    int CheckMesh(std::ostream& checkFile) override;
    void Print(std::ostream&, int = 0) override {}
    void record(RecordIO& r) override;
    // The nine-DOF beam's record carries no damping (the file keeps it
    // beside the record); the others' carry all of it.
    RecordedDamping dampingInRecord() const override { return nineDof ? RecordedDamping::none : RecordedDamping::whole; }
    std::string getElementName() const override { return Kind::name; }

    const ElasticBeamConstants& constants() const { return c; }
    double getLength() const { return L; }
    const BeamEnds& ends() const { return beamEnds; }
    // The local stiffness and mass of this element's constants and length.
    void localStiffness(double (&k)[N][N]) const { Kind::stiffness(c, L, k); }
    void localMass(double (&m)[N][N]) const;

    // The DOF blocks of the class: node I's translations (and rotations),
    // node J's translations and rotations.
    static constexpr const BeamEnds::Block (&layout)[blocks] = BeamLayout<blocks>::blocks;

private:
    // Length and axes: 0, -2, -3.
    int initialize();
    // The element's entries of each node's values of one kind (node I first).
    void gather(const Vector& (Node::*get)(), double (&out)[N]) const;
    // The nodes' trial displacements less those they carried when the beam
    // joined the model: what the beam deforms by.
    void gatherDeformation(double (&out)[N]) const;
    // out += f M v over the element's DOFs.
    void addMassTimes(const double (&v)[N], double f, Vector& out);
    // 1/2 v^T M v and 1/2 u^T K u of the trial state.
    bool stateEnergies(double& kinetic, double& strain) override;
    double energyVolume() override { return c.A * L; }

    ElasticBeamConstants c;
    double L = 0.0;
    BeamEnds beamEnds;
    Matrix Stiffness{N, N};
    Matrix Mass{N, N};
    bool stiffnessFormed = false;
    bool massFormed = false;
    Vector P{N};
    Vector Q{N};
    GroundMotionLoad groundLoad;
};

// The four classes are compiled once, in ElasticBeamFamily.cpp.
extern template class ElasticBeamFamily<EulerBernoulliBeam>;
extern template class ElasticBeamFamily<TimoshenkoBeam>;
extern template class ElasticBeamFamily<TimoshenkoDirectionalBeam>;
extern template class ElasticBeamFamily<PinnedFixedBeam>;

#endif
