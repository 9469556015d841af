#ifndef VESK_ELEMENTS_BRICKS_COSSERATBRICK_H
#define VESK_ELEMENTS_BRICKS_COSSERATBRICK_H

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "domain/RecordedElement.h"
#include "elements/DampingRecord.h"
#include "elements/bricks/GaussRules.h"
#include "elements/bricks/Hex8Shape.h"
#include "materials/cosserat/Cosserat3DMaterial.h"
#include "numerics/ID.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"
#include "tensors/ltensor/Marray/Marray.h"

class Domain;
class Node;

// The eight-node Cosserat (micropolar) brick: the trilinear hexahedron of the
// displacement bricks (Hex8Shape, the 2x2x2 Gauss rule, the four-node faces)
// with six DOFs per node, node-major (u_x, u_y, u_z, phi_x, phi_y, phi_z), and
// a Cosserat material copy per Gauss point. Its strains are
//   eps_ij = du_j/dx_i - e_ijk phi_k,   kappa_ij = -dphi_i/dx_j,
// handed to the material as the 18-value general strain increment since the
// last commit. Its stiffness is the sum over the points of w B^T D B with D
// the material's block-diagonal tangent; its consistent mass is the same on
// the three displacements and the three rotations. Loads act on the
// displacements only.
//
// Each Gauss point keeps its geometry (shape functions, their global
// derivatives, det J times weight), made when the brick is attached to its
// nodes. A missing node, a node with fewer than six DOFs, or a Jacobian that
// is singular or not positive at a point refuses the brick: attachNodes
// returns -1 after its message, and the brick takes no part in the analysis
// (update -1, zero matrices and forces).
class Cosserat_8node_brick : public RecordedElement {
public:
    static const int classTag;
    static constexpr int NEN = 8;
    static constexpr int NDF = 6;
    static constexpr int NDOF = NEN * NDF;
    static constexpr int NGP = 8;
    static constexpr bool VariableNodes = false;
    static constexpr const char* name = "Cosserat8NodeBrick";
    using NodeSet = Hex8Shape;
    using GaussPoints = GaussRule<2>;
    using Material = Cosserat3DMaterial;

    Cosserat_8node_brick(int tag, const std::array<int, NEN>& nodeTags, Cosserat3DMaterial* material);
    Cosserat_8node_brick(int tag, int node1, int node2, int node3, int node4, int node5, int node6, int node7,
                         int node8, Cosserat3DMaterial* material)
        : Cosserat_8node_brick(tag, {node1, node2, node3, node4, node5, node6, node7, node8}, material) {}
    // An empty brick for a restart record to fill.
    Cosserat_8node_brick();
    ~Cosserat_8node_brick() override;

    int getObjectSize() override;
    void Print(std::ostream& s, int flag = 0) override;

    void setDomain(Domain* domain) override;
    int attachNodes(Domain* domain);
    bool isAttached() const { return attached; }

    int getNumExternalNodes() const override { return NEN; }
    const ID& getExternalNodes() override { return connectedExternalNodes; }
    Node** getNodePtrs() override { return theNodes.data(); }
    int getNumDOF() override { return NDOF; }
    const ID& getDofList() override { return DofList; }
    const Matrix& getGaussCoordinates() override;
    int get_global_number_of_node(int i) { return connectedExternalNodes(i); }
    int get_Brick_Number() { return getTag(); }

    int commitState() override;
    int revertToLastCommit() override;
    int revertToStart() override;
    int update() override;
    // The tangent, mass and forces, formed into the caller's storage.
    int formTangent(Matrix& out, ElementWork& work) override;
    // The initial stiffness, formed at its first request and kept; a restart
    // file keeps it for a damping on it, as the solid bricks' (the run that
    // reads the file damps on the matrix the run that wrote it formed).
    int formInitialTangent(Matrix& out, ElementWork& work) override;
    const Matrix* formedInitialStiffness() const override { return dampedOnInitialStiffness() ? Ki.get() : nullptr; }
    int takeInitialStiffness(const Matrix& K) override { return keepInitialStiffness(Ki, K, NDOF); }
    int formMass(Matrix& out, ElementWork& work) override;

    void zeroLoad() override { Q.Zero(); }
    const Vector& getAppliedLoads() override { return Q; }
    int addLoad(ElementalLoad* load, double loadFactor) override;
    bool takesLoad(ElementLoadKind kind) const override {
        return kind == ElementLoadKind::selfWeight || kind == ElementLoadKind::facePressure;
    }
    int addInertiaLoadToUnbalance(const Vector& accel) override;
    int formResistingForce(Vector& out, ElementWork& work) override;
    int formResistingForceIncInertia(Vector& out, ElementWork& work) override;

    int CheckMesh(std::ostream& checkFile) override;
    // Names the corners where the brick is folded or flat (BrickGeometry.h).
    void checkShape(std::ostream& checkFile) override;
    // The first Gauss point whose Jacobian is singular or not positive, or
    // -1 when every point is sound (or the brick is not attached).
    int geometryFault() const { return attached ? faultPoint : -1; }
    void ComputeVolume();
    double getVolume() const { return volume; }

    // 18 values per Gauss point: force strain, plastic force strain and force
    // stress, each (0,0), (1,1), (2,2), (0,1), (0,2), (1,2).
    const std::vector<float>& getGaussOutput() override;
    // 54 values per Gauss point: all nine components of the force strain,
    // plastic force strain, force stress, twist strain, plastic twist strain
    // and couple stress.
    virtual const std::vector<float>& getCosseratGaussOutput();

    void record(RecordIO& r) override;
    // Its points take strain increments: it keeps no displacements to count
    // from.
    bool measuresFromActivation() const override { return false; }
    std::string getElementName() const override { return name; }
    void zeroStrain() override;

    const Cosserat3DMaterial& pointMaterial(int g) const { return *points[g].material; }

    // Geometry in index-notation form at natural coordinates (r, s, t). Each
    // result lives in a work tensor of this thread, overwritten by the next
    // call of the same operation on it. An unattached brick has zero coordinates,
    // and a singular Jacobian gives zero inverse and global derivatives.
    // Shape-function values (8) and the interpolation of the translations,
    // H(3a + k, k) = N_a (24x3).
    static const DTensor1& interp_poli_at(double r, double s, double t);
    static const DTensor2& H_3D(double r, double s, double t);
    // dN_a/d(r, s, t), row a (8x3).
    static const DTensor2& dh_drst_at(double r, double s, double t);
    // Node coordinates, row a (8x3).
    const DTensor2& Nodal_Coordinates() const;
    // J(i, j) = dx_j/dr_i from natural derivatives dh, and its inverse (a
    // singular Jacobian is reported).
    const DTensor2& Jacobian_3D(const DTensor2& dh) const;
    const DTensor2& Jacobian_3Dinv(const DTensor2& dh) const;
    // dN_a/dx_j, row a (8x3).
    const DTensor2& global_dh_drst_at(double r, double s, double t) const;
    // The 9x3 blocks of local node n (0 to 7) of the strain operator: force
    // strain from its displacements (eps_ij = du_j/dx_i: B(3i + j, j) =
    // dN/dx_i), force strain from its rotations (-e_ijk phi_k) and twist
    // strain from its rotations (kappa_ij = -dphi_i/dx_j); zeros for another n.
    const DTensor2& strain_displ_N1(int n, double r, double s, double t) const;
    const DTensor2& strain_displ_N2(int n, double r, double s, double t) const;
    const DTensor2& strain_displ_N3(int n, double r, double s, double t) const;
    // The whole 18x48 operator: general strain = B times the 48 nodal values.
    const DTensor2& strain_displ_full(double r, double s, double t) const;
    // The nodes' six values since their last commit, and their trial values,
    // node after node (48).
    const DTensor1& incr_disp() const;
    const DTensor1& total_disp() const;
    // The Gauss-Legendre tables of 1 to 6 points (GaussRules.h); the brick
    // uses row 2.
    static const Matrix& get_Gauss_p_c() { return gaussLegendreAbscissae(); }
    static const Matrix& get_Gauss_p_w() { return gaussLegendreWeights(); }
    // The 18x48 strain operator at (r, s, t) of the attached brick (zeros
    // when it is not attached or its Jacobian is singular there).
    Matrix strainOperator(double r, double s, double t) const;
    // Equivalent nodal forces of a face pressure: -1 after a message when the
    // load's nodes are not one face of this brick.
    int surfaceForce(double loadFactor, const Vector& data, Vector& forces) const;

private:
    struct Point {
        double N[NEN] = {};
        double dNdx[NEN][3] = {};
        double wdetJ = 0.0;
        std::unique_ptr<Cosserat3DMaterial> material;
    };
    // The nonzero entries of one column of the strain operator.
    struct Column {
        int count = 0;
        int row[5] = {};
        double value[5] = {};
    };

    bool refused(const char* operation) const;
    // The consistent mass, formed at the first request once the brick is
    // attached and kept (zeros until then).
    const Matrix& ownMass();
    bool gatherCoordinates(double (&X)[NEN][3]) const;
    // Geometry of (r, s, t): shape values, global derivatives and det J;
    // false when the Jacobian is singular there.
    bool geometryAt(double r, double s, double t, double (&N)[NEN], double (&dNdx)[NEN][3], double& detJ) const;
    static void operatorColumns(const double (&N)[NEN], const double (&dNdx)[NEN][3], Column (&columns)[NDOF]);
    // The general strain of nodal values d (48) at point p.
    static void generalStrain(const Point& p, const double* d, double* e);
    // Block `rows` (0 force, 1 twist) x `columns` (0 displacements, 1
    // rotations) of node n's columns of the strain operator at (r, s, t).
    void nodeOperator(int n, int rows, int columns, double r, double s, double t, DTensor2& B) const;
    // The nodes' values of one kind (getIncrDisp, getTrialDisp), 6 each.
    void nodalValues(const Vector& (Node::*get)(), DTensor1& out) const;
    int localIndex(int nodeTag) const;

    double rho = 0.0;
    double volume = 0.0;
    bool is_mass_computed = false;
    bool attached = false;
    int faultPoint = -1;
    ID connectedExternalNodes;
    std::array<Node*, NEN> theNodes{};
    std::array<Point, NGP> points;
    std::unique_ptr<Matrix> Ki;
    std::unique_ptr<Matrix> stored_K;
    std::unique_ptr<Matrix> M;
    Vector Q;

    static const ID DofList;
    static std::vector<float> Gauss_Output_Vector;
    static std::vector<float> Cosserat_Gauss_Output_Vector;
};

#endif
