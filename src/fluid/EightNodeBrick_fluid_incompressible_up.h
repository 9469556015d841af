#ifndef VESK_FLUID_EIGHTNODEBRICK_FLUID_INCOMPRESSIBLE_UP_H
#define VESK_FLUID_EIGHTNODEBRICK_FLUID_INCOMPRESSIBLE_UP_H

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "domain/RecordedElement.h"
#include "elements/bricks/BrickFormulations.h"
#include "elements/bricks/GaussRules.h"
#include "elements/bricks/Hex8Shape.h"
#include "numerics/ID.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"
#include "tensors/ltensor/LTensor.h"

class Domain;
class Node;

// Eight-node brick of an incompressible two-phase fluid (water and air) in a
// displacement-pressure formulation. Every node carries the fluid's x, y and
// z displacements and its pressure (4 DOFs, the u-p layout: node a owns
// element DOFs 4a to 4a + 3), integrated with 5 x 5 x 5 Gauss points.
//
// It shares the solid bricks' node set (Hex8Shape: node order, shape
// functions, faces), Gauss rule and Jacobian, and the u-p formulation's
// integrals and blocks: with Ms, Q and H of PorePressureTensors taken with a
// unit permeability,
//   stiffness  u-p: -Q(a, i, b)   p-p: H(a, b) = int grad N_a . grad N_b dV
//   mass       u-u: rho Ms(a, b) in each direction; pressure rows zero
//   damping    none
// rho = (1 - alpha) rho_a + alpha rho_w the mixture's density. The stiffness
// is not symmetric. Stiffness and mass are formed once, from the nodes'
// reference coordinates, at their first request, and never change; the
// resisting force is K U - Q plus the face forces of the registered
// implicit interface loads (each face once, however many loads name it), U
// the nodes' trial values.
//
// A face with an implicit interface load is the water's boundary with a
// solid that its nodes move with: the displacement rows of its nodes carry
// the face's pressure force -int N_k p n dA alone (in the resisting force,
// the tangent's u-p block, and no mass), so that the solid takes exactly the
// pressure the water makes on it. The brick's own rows there, rho Ms a - Q p,
// differ from it by the momentum unbalance of the bricks beside the face,
// whose other nodes are held: 1.4% of the added mass of a wall 10 m high on
// bricks 2.5 m long, falling only as the bricks thin.
//
// Loads: self weight (body acceleration b: rho b_i int N_a on the
// displacements, rho int grad N_a . b on the pressures), a fluid deforming
// motion of a face (type 28) and an implicit solid-fluid interface (type 29):
// the face force int rho N_k (m . n) dA on the face nodes' pressures, m the
// interpolated motion and n the outward normal. A surface pressure (80000)
// does not act on this element.
//
// The element forms its matrices and forces into storage the caller owns;
// the auxiliary queries returning by reference answer in the calling
// thread's work, valid until its next such query. At a verbose level of 1 or
// more the element writes trace lines on standard output when it forms its
// mass or tangent, receives a load, and computes a face force or a resisting
// force with inertia; at 0 (the default) it writes none.
class EightNodeBrick_fluid_incompressible_up : public RecordedElement {
public:
    static const int classTag;
    static constexpr const char* name = "EightNodeBrick_fluid_incompressible_up";
    using NodeSet = Hex8Shape;
    using GaussPoints = GaussRule<5>;
    static constexpr int NEN = NodeSet::nodes;
    static constexpr int NDF = UpFormulation::dofsPerNode;
    static constexpr int NDOF = NEN * NDF;
    static constexpr int NGP = GaussPoints::points;
    static constexpr int elementOutputs = 0;
    static constexpr int gaussOutputsPerPoint = 18;
    // Element DOF of a field's component at local node a.
    static constexpr int dof(int a, BrickField field, int c) { return UpFormulation::dof(a, field, c); }

    EightNodeBrick_fluid_incompressible_up(int tag, int node1, int node2, int node3, int node4, int node5,
                                           int node6, int node7, int node8, double rho_w, double rho_a,
                                           double alpha);
    // An empty element (tag 0, node tags 0, densities 0, alpha 1) for a
    // restart record to fill.
    EightNodeBrick_fluid_incompressible_up();
    ~EightNodeBrick_fluid_incompressible_up() override;

    // Whether the densities and the water fraction can make an element:
    // false, after a message naming the element, the value and why, for a
    // negative density, a water density not above the air's, or an alpha
    // outside 0 to 1.
    static bool parametersValid(double rho_w, double rho_a, double alpha, const char* command, int number);
    double density() const { return (1 - alpha) * rho_a + alpha * rho_w; }
    // The trace lines' level (0: none); not kept by the restart record.
    void setVerboseLevel(int level) { verbose = level; }
    double getRhoW() const { return rho_w; }
    double getRhoA() const { return rho_a; }
    double getAlpha() const { return alpha; }

    // Finds the nodes. A missing node or a node without exactly 4 DOFs is
    // reported (attachNodes returns -1) and leaves the element detached: the
    // command refuses it; setDomain only reports.
    void setDomain(Domain* domain) override;
    int attachNodes(Domain* domain);
    bool isAttached() const { return attached; }
    // The first Gauss point whose Jacobian is singular or not positive, or
    // -1 when every point is sound (or the element is not attached).
    int geometryFault() const;

    int getNumExternalNodes() const override { return NEN; }
    const ID& getExternalNodes() override { return nodeTags; }
    Node** getNodePtrs() override { return theNodes.data(); }
    int getNumDOF() override { return NDOF; }
    const ID& getDofList() override;
    const Matrix& getGaussCoordinates() override;
    int get_global_number_of_node(int i) { return nodeTags(i); }
    int get_Brick_Number() { return getTag(); }

    int commitState() override;
    int revertToLastCommit() override { return 0; }
    int revertToStart() override { return 0; }
    // Fails (-1, with a message) while a fluid load of the current load
    // application could not be applied, so that the step fails.
    int update() override;

    // The tangent is K_fluid with the displacement rows of the interface
    // faces' nodes taken by their face pressure force (traced on standard
    // output at each forming), the initial tangent the same, the damping
    // zero; the mass is rho Ms on the displacements (none on the rows of the
    // interface faces' nodes), plus, on the pressure rows of the faces of
    // registered implicit interface loads, the derivative of their face
    // forces with respect to the face nodes' accelerations (the inertia
    // force uses the displacement rows alone: the loads' forces come with the
    // resisting force).
    int formTangent(Matrix& out, ElementWork& work) override;
    int formInitialTangent(Matrix& out, ElementWork& work) override;
    int formDamping(Matrix& out, ElementWork& work) override;
    int formMass(Matrix& out, ElementWork& work) override;
    bool hasSymmetricTangent() const override { return false; }

    void zeroLoad() override;
    const Vector& getAppliedLoads() override { return Q; }
    int addLoad(ElementalLoad* load, double loadFactor) override;
    // What addLoad applies: self weight and the fluid face loads (a face
    // pressure it would leave out of every step).
    bool takesLoad(ElementLoadKind kind) const override {
        return kind == ElementLoadKind::selfWeight || kind == ElementLoadKind::fluidFace;
    }
    int addInertiaLoadToUnbalance(const Vector& accel) override;
    // The pressure has no inertia: the water's momentum rows and the
    // interface faces fix it from the accelerations at every instant.
    int condensedInEigenDof() const override { return dof(0, BrickField::PorePressure, 0); }
    // The fluid has no viscosity: the brick has no damping at all.
    const char* dampingInPlaceOfFactors() const override {
        return "nothing: the brick's fluid has no viscosity and the brick forms no damping";
    }
    int formResistingForce(Vector& out, ElementWork& work) override;
    int formResistingForceIncInertia(Vector& out, ElementWork& work) override;
    int CheckMesh(std::ostream& checkFile) override;
    // Names the corners where the brick is folded or flat (BrickGeometry.h).
    void checkShape(std::ostream& checkFile) override;
    const std::vector<float>& getGaussOutput() override;

    // Record: an ID of 9 (tag, the eight node tags) and a Vector of 3
    // (rho_w, rho_a, alpha). Matrices are formed again from the nodes.
    void record(RecordIO& r) override;
    int getObjectSize() override;
    void Print(std::ostream& s, int flag = 0) override;
    // Its forces act on its nodes' pressures alone (the stiffness has no
    // displacement columns): nothing to count from.
    bool measuresFromActivation() const override { return false; }
    std::string getElementName() const override { return name; }

    // The element's integrals, each in a tensor of the calling thread's
    // work overwritten by the next such call on that thread: Ms(a, b) = int N_a N_b dV, Q(a, i, b) =
    // int dN_a/dx_i N_b dV, H(a, b) = int grad N_a . grad N_b dV.
    const DTensor2& getMassTensorMs();
    const DTensor3& getStiffnessTensorQ();
    const DTensor2& getStiffnessTensorH();
    const Matrix& getKFluid();
    double ComputeVolume();
    const Vector& getBodyForce(double loadFactor, const Vector& data);
    // The face force of a type 28 or 29 load's data; zeros after a message
    // (and the step fails) when the data are not four nodes of one face of
    // this element with their motions.
    // The body force and the face force answer in the calling thread's work.
    const Vector& getSurfaceForceDeformingMotion(double loadFactor, const Vector& data);
    // The local node (0 to 7) of a node tag, or -1.
    int localIndex(int nodeTag) const;
    // The face (Hex8Shape numbering) whose four nodes are the given tags, in
    // any order; -1 when they are not one face of this element.
    int faceOf(const std::array<int, 4>& tags) const;

private:
    // Integrates Ms, Q and H (unit permeability) over the 125 points from
    // the nodes' coordinates and returns the volume (zeros when not
    // attached; a point with a singular Jacobian adds nothing).
    double integrate(PorePressureTensors<NEN>& T) const;
    // G[k][j][c] = int N_k N_j n_c dA over face `face`, its nodes k and j in
    // Hex8Shape face order, n the outward area-weighted normal: a face motion
    // m_j at the nodes gives the pressure equation of node k the face force
    // rho sum of G[k][j][c] m_j,c, and the pressures p_j give node k the
    // face's force sum of G[k][j][c] p_j in direction c.
    void faceIntegral(int face, double (&G)[4][4][3]) const;
    // The faces (Hex8Shape numbering) of the live interface loads, each once,
    // into faces; returns how many.
    int wettedFaces(int (&faces)[6]) const;
    // The local nodes of the given faces, bit a for node a.
    static unsigned faceNodeMask(const int* faces, int count);
    // Zeros the displacement rows of the local nodes in `nodes` (bit a for
    // node a): a wetted face's nodes take the face's force in their place.
    static void clearDisplacementRows(Matrix& m, unsigned nodes);
    static void clearDisplacementRows(Vector& v, unsigned nodes);
    // The face force of a load's data into F (see getSurfaceForceDeformingMotion).
    void formSurfaceForce(double loadFactor, const Vector& data, Vector& F);
    // The mass, or zeros when it cannot be formed (work lends them).
    const Matrix& massOrZero(ElementWork& work);
    // Forms K_fluid, the body-force integrals and the mass once.
    void formOnce();
    void gatherCoordinates(double (&X)[NEN][3]) const;
    // Implicit interface loads registered, each with its serial.
    std::map<ElementalLoad*, std::uint64_t> implicitLoads;
    bool loadFault = false;
    int verbose = 0;

    ID nodeTags;
    std::array<Node*, NEN> theNodes{};
    bool attached = false;
    double rho_w = 0.0, rho_a = 0.0, alpha = 1.0;
    Vector Q;
    bool formed = false;
    bool massTraced = false;
    std::unique_ptr<Matrix> KFluid;
    std::unique_ptr<Matrix> M;
    // int N_a dV and int dN_a/dx_i dV, for the body force.
    double intN[NEN] = {};
    double intGrad[NEN][3] = {};
};

#endif
