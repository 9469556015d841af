#ifndef VESK_ELEMENTS_BEAMS_ELASTOMERICBEARINGPLASTICITY3D_H
#define VESK_ELEMENTS_BEAMS_ELASTOMERICBEARINGPLASTICITY3D_H

#include <iosfwd>
#include <memory>
#include <vector>

#include "domain/GroundMotionLoad.h"
#include "elements/beams/TwoNodeElement.h"
#include "materials/uniaxial/UniaxialMaterial.h"

// An elastomeric bearing between two six-DOF nodes, in a basic system of six
// deformations: axial, shear along local y and z, torsion, rotation about
// local y and z. The two shear directions share one hysteretic component
// with a circular yield surface of radius qYield and elastic stiffness k0
// (a closed-form radial return couples them), in parallel with a linear
// spring k2 and a nonlinear spring k3 sgn(u) |u|^mu. The axial, torsional
// and two rotational directions are uniaxial materials the element copies.
// The axial force adds second-order (P-Delta) moments over the shear
// distance; a lumped translational mass, self-weight loads, material damping
// and, on request, the base's Rayleigh damping complete it.
//
// Local axes: x from the given vector x (the node-to-node vector when none
// is given), y the part of the given y orthogonal to x, z = x cross y. The
// transformations are fixed at attachment (linear kinematics): global to
// local is one 3 x 3 rotation on each of the four translation and rotation
// blocks, local to basic a sparse 6 x 12 map, and both products use that
// sparsity. All storage is fixed in size; no operation of an iteration
// allocates.
class ElastomericBearingPlasticity3d : public TwoNodeElement {
public:
    static const int classTag;
    static constexpr int numberOfOutputs = 12;

    // materials: axial, torsion, rotation about local y, rotation about
    // local z. y comes before x.
    ElastomericBearingPlasticity3d(int tag, int Nd1, int Nd2, double kInit, double qd, double alpha1,
                                   UniaxialMaterial** materials, const Vector& y, const Vector& x, double alpha2,
                                   double mu, double shearDistI, int addRayleigh, double mass);
    ElastomericBearingPlasticity3d();
    ~ElastomericBearingPlasticity3d() override;

    // False when a material was missing or could not be copied.
    bool hasMaterials() const;
    int attachNodes(Domain* domain) override;

    int getNumDOF() override { return 12; }
    int commitState() override;
    int revertToLastCommit() override;
    int revertToStart() override;
    int update() override;

    // The tangent, initial tangent, damping, mass and forces, formed into the
    // caller's storage.
    int formTangent(Matrix& K, ElementWork& work) override;
    int formInitialTangent(Matrix& K, ElementWork& work) override;
    int formDamping(Matrix& C, ElementWork& work) override;
    int formMass(Matrix& M, ElementWork& work) override;

    void zeroLoad() override;
    const Vector& getAppliedLoads() override { return theLoad; }
    int addLoad(ElementalLoad* load, double loadFactor) override;
    bool takesLoad(ElementLoadKind kind) const override { return kind == ElementLoadKind::selfWeight; }
    int addInertiaLoadToUnbalance(const Vector& accel) override;
    int formResistingForce(Vector& P, ElementWork& work) override;
    int formResistingForceIncInertia(Vector& P, ElementWork& work) override;
    // The damping of its factors through it, where the bearing adds it.
    int addDampingThroughElement(Vector& force) override {
        return addRayleigh == 1 ? Element::addDampingThroughElement(force) : 0;
    }

    const std::vector<float>& getElementOutput() override;

    void record(RecordIO& r) override;
    // Its record carries the damping's factors but not its rule and
    // stiffness (the file keeps them beside the record).
    RecordedDamping dampingInRecord() const override { return RecordedDamping::part; }
    void Print(std::ostream& s, int flag = 0) override;
    // The name messages give it (the base's is "Element"); it checks
    // nothing of the mesh.
    std::string getElementName() const override { return "ElastomericBearingPlasticity3d"; }
    int CheckMesh(std::ostream&) override { return 0; }

    static double sgn(double v) { return v > 0.0 ? 1.0 : (v < 0.0 ? -1.0 : 0.0); }

    // The basic state, for tests and the restart check.
    double basicDisplacement(int i) const { return ub[i]; }
    double basicForce(int i) const { return qb[i]; }
    double basicTangent(int i, int j) const { return kb[i][j]; }
    double plasticDisplacement(int i) const { return ubPlastic[i]; }
    double committedPlasticDisplacement(int i) const { return ubPlasticC[i]; }

private:
    // Local axes and transformations from the nodes and the vectors; 0, or
    // -1 after the report.
    int setUp();
    void buildInitialBasicStiffness(double kInit);
    // kl = Tlbᵀ k Tlb (12 x 12).
    void basicToLocal(const double k[6][6], double kl[12][12]) const;
    // out = Tglᵀ kl Tgl, blockwise with the 3 x 3 rotation.
    void localToGlobal(const double kl[12][12], Matrix& out) const;
    // The four nodes' blocks (node 1 u, r, node 2 u, r) of a global node
    // vector pair, rotated into local axes.
    void toLocal(const double* v1, const double* v2, double local[12]) const;
    void localForces(double ql[12]) const;
    double aDist() const { return shearDistI * length; }
    double bDist() const { return (1.0 - shearDistI) * length; }

    std::unique_ptr<UniaxialMaterial> theMaterials[4];
    double k0 = 0.0, qYield = 0.0, k2 = 0.0, k3 = 0.0, mu = 2.0;
    double x[3] = {0.0, 0.0, 0.0};
    double y[3] = {0.0, 0.0, 0.0};
    bool hasX = false, hasY = false;
    double shearDistI = 0.5;
    int addRayleigh = 0;
    double mass = 0.0;
    double R[3][3] = {};  // rows: local x, y, z in global components

    double ub[6] = {};
    double ubPlastic[2] = {};
    double qb[6] = {};
    double kb[6][6] = {};
    double ul[12] = {};
    double ubPlasticC[2] = {};
    double kbInit[6][6] = {};
    Vector theLoad{12};
    // The part of theLoad that a ground acceleration puts on the mass, which
    // the forces the bearing writes leave out.
    GroundMotionLoad groundLoad;
};

#endif
