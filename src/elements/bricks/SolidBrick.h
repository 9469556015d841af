#ifndef VESK_ELEMENTS_BRICKS_SOLIDBRICK_H
#define VESK_ELEMENTS_BRICKS_SOLIDBRICK_H

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "domain/RecordedElement.h"
#include "elements/DampingRecord.h"
#include "elements/bricks/BrickGeometry.h"
#include "domain/ElementWork.h"
#include "elements/bricks/BrickFormulations.h"
#include "elements/bricks/BrickPrecision.h"
#include "materials/nd/ElasticMaterialLT.h"
#include "materials/nd/KeptPointStates.h"
#include "materials/nd/NDMaterialLT.h"
#include "numerics/ID.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"
#include "tensors/ltensor/LTensor.h"

class Domain;
class Node;

// The work of one brick operation, lent by the caller's ElementWork and
// shared by the brick classes of one node count, DOFs per node and
// precision: nothing in it outlives the call that fetched it.
template <int NEN, int NDF, class Precision>
struct BrickScratch {
    static constexpr int NDOF = NEN * NDF;
    using Real = typename Precision::Real;
    // The element's mass for the operations that apply it (column-major; a
    // variable-node brick uses the leading numDof x numDof entries).
    double mass[NDOF * NDOF] = {};
    // The nodes' values in element DOF order, and nodal forces.
    double nodal[NDOF] = {};
    double force[NDOF] = {};
    // The tangent in the element's own arithmetic, where that is not double.
    struct NoRealTangent {};
    [[no_unique_address]] std::conditional_t<std::is_same_v<Real, double>, NoRealTangent,
                                             std::array<Real, NDOF * NDOF>> tangent;
    // The strain handed to a point's material, and the strain of the
    // increment before (a point's kept state, KeptPoints).
    typename Precision::Strain strain = Precision::zeroStrain();
    typename Precision::Strain strainBefore = Precision::zeroStrain();
    // The pore-pressure integrals of a coupled brick.
    PorePressureTensors<NEN> porous;
};

// Answers of the brick operations that return a reference (queries of tests,
// loads and output), kept per thread and per size: each stays valid until
// the next call of such an operation on a brick of its size on this thread.
struct BrickVectorAnswers : PerSize<Vector> {};
struct BrickSquareMatrix {
    explicit BrickSquareMatrix(int n) : matrix(n, n) {}
    Matrix matrix;
};
struct BrickMatrixAnswers : PerSize<BrickSquareMatrix> {};

// The objects of the laws that bricks share (see KeptPoints) which a
// thread loads points into: one per law and thread, made from the
// law at its first use on the thread and kept while the law lives, so that
// bricks of one law formed on different threads at once never load the
// same object. The law's prototype itself is never loaded.
class ThreadLaws {
public:
    // The calling thread's object of the law that owner keeps alive, with
    // its serial number (a law's, unique in the process).
    template <class Owner>
    static NDMaterialLT& of(const std::shared_ptr<Owner>& owner, std::uint64_t serial, const NDMaterialLT& prototype) {
        ThreadLaws& laws = ElementWork::ofThisThread().scratch<ThreadLaws>();
        if (laws.last != nullptr && laws.lastSerial == serial) return *laws.last;
        for (Entry& e : laws.entries)
            if (e.serial == serial) return laws.remember(e);
        // A new law on this thread: the objects of laws gone are let go first.
        std::erase_if(laws.entries, [](const Entry& e) { return e.owner.expired(); });
        laws.entries.push_back(
            Entry{serial, std::weak_ptr<const void>(owner), std::unique_ptr<NDMaterialLT>(prototype.getCopy())});
        return laws.remember(laws.entries.back());
    }
    static std::uint64_t nextSerial() {
        static std::atomic<std::uint64_t> next{1};
        return next.fetch_add(1, std::memory_order_relaxed);
    }

private:
    struct Entry {
        std::uint64_t serial;
        std::weak_ptr<const void> owner;
        std::unique_ptr<NDMaterialLT> law;
    };
    NDMaterialLT& remember(Entry& e) {
        lastSerial = e.serial;
        last = e.law.get();
        return *last;
    }
    std::vector<Entry> entries;
    std::uint64_t lastSerial = 0;
    NDMaterialLT* last = nullptr;
};

// The one solid brick of the system, over
//   Shape:       the node set (node coordinates, shape functions, faces),
//   Rule:        the Gauss rule (points per direction),
//   Formulation: the unknowns per node, their DOF layout and the kernels of
//                the element matrices (BrickFormulations.h),
//   Traits:      class tag and name (messages, printout, getElementName),
//                and the family's choices of BrickTraits.h (printout head,
//                energy output and restart record, update-failure report,
//                surface-load factor, size estimate) and its precision
//                (BrickPrecision.h: the arithmetic type of the element's own
//                work and the material interface of its Gauss points).
// A brick forms its tangent, mass, damping and forces into storage its
// caller owns (the form operations of Element), with scratch from the
// caller's ElementWork, so bricks of one class can be formed at once by
// threads of their own. What the other operations return by reference (the
// index-notation geometry, the pore-pressure integrals, a load's forces)
// lives in storage kept per thread, overwritten by the next such call on
// that thread; the output vectors are the class's. The member bodies are in
// SolidBrickImpl.h and are compiled once, in the file that lists the
// instantiated classes.
//
// Each Gauss point has one record, made when the brick joins a domain (small
// strain: the geometry never changes after that): the inverse Jacobian (from
// which the kernels' shape-function derivatives in global coordinates are
// made; the variable-node brick keeps the derivatives) and det J, the
// material copy the point owns (see KeptPoints for bricks that keep
// none) and its energy densities. Stiffness, forces,
// mass and update read the records; none computes a Jacobian. A brick whose
// Jacobian is singular or not positive at a point is refused there, with one
// message, and takes no part in the analysis (update fails, its matrices and
// forces are zero). A node set with a run-time mask of present positions
// (the variable-node brick) keeps the present nodes in position order, first
// in every per-node array, and sizes its matrices and vectors by them: its
// element DOFs are those of the present nodes, and its results are its own,
// made once when the mask is known. The brick hands each material copy the strain increment
// from the last committed state. Energies of a step (damping work, material energy densities,
// kinetic energy) are added to the running totals when the step is
// committed, so iterations and output calls never count twice.
template <class Shape, class Rule, class Formulation, class Traits>
class SolidBrick : public RecordedElement {
public:
    static constexpr int NEN = Shape::nodes;
    static constexpr int NDF = Formulation::dofsPerNode;
    // The DOFs of a brick with every position present.
    static constexpr int NDOF = NEN * NDF;
    // Whether the node set has a run-time mask of present positions.
    static constexpr bool VariableNodes = requires { Shape::variableNodes; };
    static constexpr int NGP = Rule::points;
    // The class tag, written once by the class's registration row.
    static constexpr const int& classTag = Traits::classTag;
    // Element outputs (per element, besides the Gauss-point records) and the
    // values of the Gauss-point output record.
    static constexpr int elementOutputs = 0;
    static constexpr int gaussOutputsPerPoint = 18;
    using NodeSet = Shape;
    using GaussPoints = Rule;
    using ClassTraits = Traits;
    using Face = typename Shape::Face;
    // The constants besides the material (none for the displacement
    // formulation; the nine of the porous medium for u-p).
    using Parameters = typename Formulation::Parameters;
    using Kernels = Formulation;
    using Precision = typename BrickPrecisionOf<Traits>::type;
    using Real = typename Precision::Real;
    using Material = typename Precision::Material;

    // Element DOF of component c of a field at local node a.
    static constexpr int dof(int a, BrickField field, int c) { return Formulation::dof(a, field, c); }

    SolidBrick(int tag, const std::array<int, NEN>& nodeTags, Material* material);
    SolidBrick(int tag, const std::array<int, NEN>& nodeTags, Material* material, const Parameters& constants);
    SolidBrick(int tag, int node1, int node2, int node3, int node4, int node5, int node6, int node7,
               int node8, Material* material) requires(NEN == 8)
        : SolidBrick(tag, std::array<int, NEN>{node1, node2, node3, node4, node5, node6, node7, node8},
                     material) {}
    // An empty brick (tag 0, no nodes, empty material slots) for a restart
    // record to fill.
    SolidBrick();
    // True, after the class's messages, when constants cannot make a brick
    // of this class (the commands ask before they build one).
    static bool constantsRefused(const Parameters& constants) { return Formulation::refused(constants, Traits::name); }
    ~SolidBrick() override;
    SolidBrick(const SolidBrick&) = delete;
    SolidBrick& operator=(const SolidBrick&) = delete;

    int getObjectSize() override;
    void Print(std::ostream& s, int flag = 0) override;

    // Attaches the nodes and makes the Gauss-point records. A missing node, or
    // a node with fewer DOFs than the formulation needs, is reported
    // (attachNodes returns -1) and leaves the brick detached: no node
    // pointers, no domain. A Jacobian that is singular or not positive at a
    // point does not stop attachNodes (see geometryFault); setDomain reports
    // it.
    void setDomain(Domain* domain) override;
    int attachNodes(Domain* domain);
    bool isAttached() const { return attached; }
    // The first Gauss point whose Jacobian is singular or not positive, or
    // -1 when every point is sound (or the brick is not attached).
    int geometryFault() const { return faultPoint; }
    // The Jacobian at each corner (positions 0 to 7), of the brick's own
    // shape functions (those of its present positions); false when the brick
    // is not attached.
    bool cornerJacobians(brick_detail::CornerJacobian (&corners)[8]) const;

    // The nodes present (all NEN but for the variable-node brick), in the
    // order of their DOF blocks; getNodePtrs lists them in the same order.
    int getNumExternalNodes() const override { return nodeCount(); }
    const ID& getExternalNodes() override;
    Node** getNodePtrs() override { return theNodes.data(); }
    int getNumDOF() override { return numDof(); }
    int nodeCount() const {
        if constexpr (VariableNodes)
            return present.count;
        else
            return NEN;
    }
    int numDof() const { return NDF * nodeCount(); }
    // The node tags in the order given, one per position (0 at an absent
    // position of the variable-node brick).
    const ID& getConnectedPositions() const { return connectedExternalNodes; }
    const ID& getNodesByPosition() override { return connectedExternalNodes; }
    // Whether a node list leaves a corner position empty (only the
    // variable-node brick can); such a brick is refused, since the shape
    // functions then no longer add up to 1.
    static bool lacksCorner(const std::array<int, NEN>& nodeTags) {
        for (int a = 0; a < 8; ++a)
            if (nodeTags[a] == 0) return true;
        return false;
    }
    const ID& getDofList() override { return DofList; }
    const Matrix& getGaussCoordinates() override;
    int get_global_number_of_node(int i) { return connectedExternalNodes(i); }
    int get_Brick_Number() { return getTag(); }

    int commitState() override;
    int revertToLastCommit() override;
    int revertToStart() override;
    int update() override;
    int formTangent(Matrix& out, ElementWork& work) override;
    int formInitialTangent(Matrix& out, ElementWork& work) override;
    const Matrix* formedInitialStiffness() const override { return dampedOnInitialStiffness() ? Ki.get() : nullptr; }
    int takeInitialStiffness(const Matrix& K) override { return keepInitialStiffness(Ki, K, numDof()); }
    int formMass(Matrix& out, ElementWork& work) override;
    // The displacement formulation's damping is the element's Rayleigh or
    // Caughey damping; a coupled formulation's is its own (the pore fluid's),
    // formed once.
    int formDamping(Matrix& out, ElementWork& work) override;
    bool hasSymmetricTangent() const override { return !Formulation::coupled; }
    int noteTrialStates(std::ostream& out, int room) override {
        int written = 0;
        if constexpr (std::is_same_v<Material, NDMaterialLT>) {
            for (int g = 0; g < NGP && written < room; ++g) {
                if (points[g].material == nullptr) continue;
                const std::string note = points[g].material->trialStateNote();
                if (note.empty()) continue;
                const Matrix& at = getGaussCoordinates();
                out << "Element " << getTag() << " (" << statementType() << "), Gauss point " << g << " at (" << at(g, 0)
                    << ", " << at(g, 1) << ", " << at(g, 2) << "): " << note << "\n";
                ++written;
            }
        }
        return written;
    }
    // Its points' materials, each at its trial state (its object, or the
    // shared law loaded with the state the brick keeps): a linear elastic
    // one cannot yield; an elastoplastic one yielded where its plastic
    // strain is above round-off (1e-10).
    MaterialYield materialYield() override {
        if constexpr (std::is_same_v<Material, NDMaterialLT>) {
            // An update the brick deferred reaches the points' objects.
            settle();
            MaterialYield found = MaterialYield::cannot;
            PointWork work(*this);
            for (int g = 0; g < NGP && found != MaterialYield::yielded; ++g) {
                if (!keepsPointStates() && points[g].material == nullptr) continue;
                const NDMaterialLT& point = pointState(g, false, &work);
                if (point.isLinearElastic()) continue;
                const DTensor2& plastic = point.getPlasticStrainTensor();
                double largest = 0.0;
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j) largest = std::max(largest, std::fabs(plastic(i, j)));
                found |= largest > 1e-10 ? MaterialYield::yielded : MaterialYield::elastic;
            }
            return found;
        } else {
            return RecordedElement::materialYield();
        }
    }
    const char* nodeDofName(int dof) const override {
        static constexpr const char* names[3][3] = {{"ux", "uy", "uz"}, {"p", "p", "p"}, {"Ux", "Uy", "Uz"}};
        for (BrickField field : {BrickField::Displacement, BrickField::PorePressure, BrickField::FluidDisplacement}) {
            const int first = Formulation::nodeDof(field, 0);
            if (first >= 0 && dof >= first && dof < first + Formulation::blockSize(field))
                return names[static_cast<int>(field)][dof - first];
        }
        return nullptr;
    }
    // Its points run concurrently when it keeps their elastic states (each
    // thread loads a law object of its own) or when every point's material
    // does.
    bool runsConcurrently() const override {
        if constexpr (std::is_same_v<Material, NDMaterialLT>) {
            if (keepsPointStates()) return true;
            for (const PointRecord& point : points)
                if (point.material == nullptr || !point.material->runsConcurrently()) return false;
            return true;
        } else {
            return false;
        }
    }

    // The pore-pressure side of a coupled brick: its fluid stiffness (the u-p
    // and p-p blocks of the tangent, formed once) and, for checks, the
    // element integrals it is made of, each in a tensor of this thread that
    // the next call on a brick of the class overwrites: Ms(a, b), Q(a, i, b),
    // H(a, b) (see PorePressureBlock) and the solid stiffness
    // Kep(a, i, j, b), the tangent's entry of direction i at node a and
    // direction j at node b.
    const Matrix& getKFluid() requires(Formulation::coupled);
    const DTensor2& getMassTensorMs() requires(Formulation::coupled);
    const DTensor3& getStiffnessTensorQ() requires(Formulation::coupled);
    const DTensor2& getStiffnessTensorH() requires(Formulation::coupled);
    const DTensor4& getStiffnessTensorKep() requires(Formulation::coupled);
    // A brick with fluid displacements names the same integrals Msf(a, b) and
    // G12(a, i, b), and has the drag tensor C123(a, i, j, b), Msf(a, b) / k_i
    // where i = j and zero elsewhere.
    static constexpr bool fluidDisplacements = Formulation::has(BrickField::FluidDisplacement);
    const DTensor2& getMassTensorMsf() requires(fluidDisplacements) { return getMassTensorMs(); }
    const DTensor3& getStiffnessTensorG12() requires(fluidDisplacements) { return getStiffnessTensorQ(); }
    const DTensor4& getDampTensorC123() requires(fluidDisplacements);

    void zeroLoad() override;
    int addLoad(ElementalLoad* load, double loadFactor) override;
    bool takesLoad(ElementLoadKind kind) const override {
        return kind == ElementLoadKind::selfWeight || (kind == ElementLoadKind::facePressure && Traits::surfaceLoads);
    }
    int addInertiaLoadToUnbalance(const Vector& accel) override;
    // A coupled brick's damping is its pore fluid's alone.
    const char* dampingInPlaceOfFactors() const override {
        if constexpr (fluidDisplacements)
            return "the drag between the pore fluid and the skeleton (porosity^2 / k of the permeabilities k_x, k_y, "
                   "k_z) alone";
        else if constexpr (Formulation::coupled)
            return "the flow of the pore fluid through the permeabilities k_x, k_y, k_z (and its storage) alone";
        else
            return nullptr;
    }
    int fluidDisplacementDof(int direction) const override {
        if constexpr (fluidDisplacements)
            if (direction >= 0 && direction < 3) return Formulation::nodeDof(BrickField::FluidDisplacement, direction);
        return -1;
    }
    int porePressureDof() const override {
        if constexpr (Formulation::has(BrickField::PorePressure))
            return Formulation::nodeDof(BrickField::PorePressure, 0);
        return -1;
    }
    std::string pressureRowsSingularCause() const override {
        if constexpr (requires { Formulation::singularPressureCause(parameters); })
            return Formulation::singularPressureCause(parameters);
        return {};
    }
    int formResistingForce(Vector& out, ElementWork& work) override;
    // A u-p brick's reaction at a held pore pressure is the flow the support
    // lets in: the whole balance of the node's pressure row, the flow through
    // the pressures H p and the volume changes of the skeleton and the
    // storage, alpha Q^T du/dt + S Ms dp/dt, the latter a damping of the
    // brick; the rows of the displacements are those of every brick.
    int addResistingForceToNodalReaction(int flag) override;
    void keepFluidEquations(const std::vector<bool>& kept) override {
        if constexpr (Formulation::has(BrickField::FluidDisplacement)) drainedSteps.fluidKept = kept;
    }
    // A record written before the bricks kept their drained water, at the
    // end of a static run: the state read is that of its last drained step.
    void restoredAtTheEndOfAStaticRun() override {
        if constexpr (Formulation::has(BrickField::FluidDisplacement))
            if (drainedSteps.water.size() == 0 && KFluid && attached && faultPoint < 0) keepDrainedWater();
    }
    int formResistingForceIncInertia(Vector& out, ElementWork& work) override;
    // A brick of the displacement formulation in double precision adds M a
    // and C v of its own mass and damping, the mass formed from its point
    // records, which never change (a coupled brick's pore fluid adds more; a
    // single-precision brick forms its inertia in floats).
    bool inertiaIsMatrixProduct() override { return !Formulation::coupled && std::is_same_v<Real, double>; }
    // Its points take strain increments from the nodes' increments: a brick
    // added where its nodes had moved strains only with what moves them
    // after, and keeps no displacements to count from.
    bool measuresFromActivation() const override { return false; }
    // Such a brick on a linear elastic material, attached with a sound
    // geometry, resists with its stiffness times the nodes' displacements
    // plus what its materials held at the start (less its loads Q).
    bool resistingForceIsStiffnessProduct() override {
        return inertiaIsMatrixProduct() && tangentIsConstant() && attached && faultPoint < 0;
    }
    const Vector& getAppliedLoads() override { return Q; }
    const Vector& nodal_forces();

    double getSurafceArea(int nodeTag, const Vector& normal) override;
    std::vector<double> getExposedSurfaceNormalsAndArea(int nodeTag) override;
    // Of every node set, the variable one too: each face's normal from its
    // corners, the face uncovered where no other element holds its four
    // corners.
    std::vector<std::array<double, 3>> boundaryFaceNormals(int nodeTag) override;
    int CheckMesh(std::ostream& checkFile) override;
    // Names the corners where the brick is folded or flat (BrickGeometry.h).
    void checkShape(std::ostream& checkFile) override;

    // The material copy of Gauss point g (0 to NGP - 1), with the last
    // update's strain.
    // (A brick that keeps its points' states apart from material objects
    // gives each point an object of its own first.)
    const Material& pointMaterial(int g) {
        expandPointStates();
        settle();
        return *points[g].material;
    }
    // The material the brick integrates at its points, for the checks made
    // before an analysis: point 0's, or the law that holds their states when
    // the brick keeps them apart; null on the single-precision interface.
    const NDMaterialLT* integratedMaterial() const override {
        if constexpr (std::is_same_v<Material, NDMaterialLT>) {
            if constexpr (defersUpdate)
                if (elastic.law) return elastic.law->law.get();
            return points[0].material.get();
        } else {
            return nullptr;
        }
    }
    // Whether the brick keeps its points' states without a material object
    // per point (see KeptPoints).
    bool keepsPointStates() const {
        if constexpr (defersUpdate)
            return elastic.law != nullptr;
        else
            return false;
    }

    // Stress of every Gauss point (xx, yy, zz, xy, xz, yz); the caller owns it.
    Vector* getStress();
    const std::vector<float>& getGaussOutput() override;
    const std::vector<float>& getEnergyDensityGPOutput() override;
    const std::vector<float>& getEnergyDensityElementOutput() override;
    const std::vector<float>& getEnergyElementOutput() override;
    void energiesOfStart() override;
    void energiesWritten() override;
    const std::vector<float>& getEnergyTotalOutput() override;

    void record(RecordIO& r) override;
    std::string getElementName() const override { return Traits::name; }
    void zeroStrain() override;

    // Geometry in index-notation form. Each result lives in a work tensor of
    // this thread, overwritten by the next call of the same operation on a
    // brick of the class.
    const DTensor2& H_3D(double r, double s, double t) const;
    const DTensor1& interp_poli_at(double r, double s, double t) const;
    const DTensor2& dh_drst_at(double r, double s, double t) const;
    const DTensor2& Nodal_Coordinates() const;
    const DTensor2& Jacobian_3D(const DTensor2& dh) const;
    // The inverse Jacobian; a singular Jacobian is reported and gives zeros.
    const DTensor2& Jacobian_3Dinv(const DTensor2& dh) const;
    const DTensor2& incr_disp() const;
    const DTensor2& total_disp() const;
    void computeGaussPoint();
    const Matrix& get_Gauss_p_c() const;
    const Matrix& get_Gauss_p_w() const;

    // Loads and the face helpers of the surface load.
    const Vector& getBodyForce(double loadFactor, const Vector& data);
    // Nodal forces of a face pressure; zeros, after a message, when the load's
    // nodes are not one face of this brick. A variable-node brick takes the
    // face its load names by the nodes of the face's first four to nine
    // positions (corners, mid-sides, centre), listed in any order (an entry
    // 0 lists none). The forces (as the body force's) live in a vector of
    // this thread that the next such call on a brick of its size overwrites.
    const Vector& getSurfaceForce(double loadFactor, const Vector& data);
    double SurfaceShapeFunctionValues(double xi, double eta, int k);
    const Vector& Direction_Weight(double xi, double eta, Vector x0, Vector x1, Vector x2, Vector x3)
        requires(Shape::Face::nodes == 4);
    double SurfaceLoadValues(double xi, double eta, Vector p) requires(Shape::Face::nodes == 4);
    // The face of the variable-node brick, whose flags (one per face
    // position, 1 where it holds a node) switch its functions: the function
    // of position k at (xi, eta) (all nine left in the class's shape-function
    // vector), the values p (one per position) interpolated there, and the
    // area vector there of a face through the coordinates x0 to x8.
    double SurfaceShapeFunctionValues(double xi, double eta, int k, ID flags) requires(VariableNodes);
    double SurfaceLoadValues(double xi, double eta, Vector p, ID flags) requires(VariableNodes);
    const Vector& Direction_Weight(double xi, double eta, Vector x0, Vector x1, Vector x2, Vector x3, Vector x4,
                                   Vector x5, Vector x6, Vector x7, Vector x8, ID flags) requires(VariableNodes);
    typename Formulation::Parameters& formulationParameters() { return parameters; }
    Vector interpolateVelocityGP(int gp);
    void ComputeVolume();

    // Sorted common values of a and b (a value held twice by both appears
    // twice); sorts a and b in place.
    static std::vector<int> instersection(std::vector<int>& a, std::vector<int>& b);

    // Class-wide Gauss tables: r, s, t and the three weights of each point.
    static const DTensor2 gp_coords;
    static const DTensor2 gp_weight;

protected:
    // The material copy of Gauss point g, for a class named on this template
    // that works on its points' materials itself (after any deferred update).
    Material& ownPointMaterial(int g) {
        expandPointStates();
        settle();
        return *points[g].material;
    }

private:
    using NodeCoords = double[NEN][3];

    // Shape-function values of a point, kept by the point when they depend
    // on the element (the variable-node brick) and read from the class
    // tables otherwise.
    struct OwnShapeValues {
        double N[NEN] = {};
    };
    struct NoShapeValues {};
    // The present positions of a variable-node brick and its compact node
    // list.
    struct PresentNodes {
        std::uint32_t mask = 0;
        int count = 0;
        std::array<int, NEN> position{};  // position of the j-th present node
        ID externalNodes;
    };
    struct AllNodes {};

    // What the brick keeps for the external work of a step: the nodes'
    // displacement increments of the step (update writes them) and their
    // accelerations at the last commit (the step's start).
    struct StepMotion {
        Real disp_incr[NEN][3] = {};
        Real accel_committed[NEN][3] = {};
    };
    struct NoStepMotion {};

    // Energy densities of a point: kinetic, strain, plastic free energy and
    // plastic dissipation.
    enum EnergyKind { Kinetic, Strain, PlasticFree, PlasticDissipation, EnergyKinds };

    // The geometry of a point (its global shape-function derivatives and
    // det J): kept by a node set whose natural derivatives depend on the
    // element (the variable-node brick); the other node sets keep none and
    // form it in each pass from the nodes' coordinates and the class's
    // natural derivatives at the point, by the same arithmetic each time
    // (the coordinates do not change), so with the same bits.
    struct OwnGeometry {
        Real dNdx[NEN][3] = {};
        double detJ = 0.0;
    };
    struct NoOwnGeometry {};
    // What a pass over the points forms a point's geometry in: its global
    // derivatives and det J and, for a node set whose points keep no
    // geometry, the nodes' coordinates, gathered once for the pass at its
    // first need (zeros for a brick not attached, whose points' derivatives
    // and det J are then zeros).
    struct NoPassCoordinates {
        explicit NoPassCoordinates(const SolidBrick&) {}
    };
    struct PassCoordinates {
        explicit PassCoordinates(const SolidBrick& of) : brick(of) {}
        const NodeCoords& get() const {
            if (!gathered && !brick.gatherCoordinates(X))
                for (auto& row : X) row[0] = row[1] = row[2] = 0.0;
            gathered = true;
            return X;
        }
        const SolidBrick& brick;
        mutable NodeCoords X;
        mutable bool gathered = false;
    };
    struct PointWork {
        explicit PointWork(const SolidBrick& brick) : nodes(brick) {}
        Real dNdx[NEN][3];
        double detJ = 0.0;
        [[no_unique_address]] std::conditional_t<VariableNodes, NoPassCoordinates, PassCoordinates> nodes;
    };

    // The energy densities of a point, kept by the classes with energy
    // output.
    struct PointEnergies {
        // Summed over the steps committed since the brick's previous written
        // output, as the result file holds them (single precision); the
        // running totals are summed in double.
        float increment[EnergyKinds] = {};
        double total[EnergyKinds] = {};
    };
    struct NoPointEnergies {};

    struct PointRecord {
        [[no_unique_address]] std::conditional_t<VariableNodes, OwnGeometry, NoOwnGeometry> geometry;
        std::unique_ptr<Material> material;
        [[no_unique_address]] std::conditional_t<VariableNodes, OwnShapeValues, NoShapeValues> shape;
    };

    // Point g's energy densities to be written, made for every point at the
    // first write (a commit, a restart record); a class without energy
    // output has none (its energy operations, which never run, read and
    // write a dummy).
    PointEnergies& energyOf(int g) {
        if constexpr (Traits::energyOutput) {
            if (!energies) energies = std::make_unique<PointEnergies[]>(NGP);
            return energies[g];
        } else {
            (void)g;
            static PointEnergies unused;
            return unused;
        }
    }
    // Point g's energy densities to be read: zeros until they are made.
    const PointEnergies& energyAt(int g) const {
        static const PointEnergies none;
        if constexpr (Traits::energyOutput) {
            return energies ? energies[g] : none;
        } else {
            (void)g;
            return none;
        }
    }

    // The full-size tangent by local position on standard output, then the
    // element's matrix (families with listsTangent).
    void listTangent(const Matrix& K) const;
    // The j-th node's position, tag and shape-function values at point g.
    int positionOf(int j) const {
        if constexpr (VariableNodes)
            return present.position[j];
        else
            return j;
    }
    const double (&shapeValues(int g) const)[NEN];
    // Shape functions by position at (r, s, t), of the present positions.
    void positionValues(double r, double s, double t, double* N) const;
    void positionDerivatives(double r, double s, double t, double (*dN)[3]) const;
    // Fills the mask and the compact node list from connectedExternalNodes.
    void takePresentNodes();
    // Whether any of the element's damping factors is set.
    bool damped();
    using Scratch = BrickScratch<NEN, NDF, Precision>;
    static Scratch& scratchOf(ElementWork& work) { return work.template scratch<Scratch>(); }
    static Scratch& threadScratch() { return scratchOf(ElementWork::ofThisThread()); }
    // The stiffness of the materials' present tangents (and the pore fluid's
    // blocks) into K, sized numDof: zeros when the brick cannot take part.
    // keep: the fluid stiffness formed on the way is kept by the brick.
    // initial: of the materials' initial tangents (initialTangentTensor) in
    // place of their present ones, for the initial stiffness.
    void formStiffness(Matrix& K, Scratch& scratch, bool keep = true, bool initial = false);
    // The mass into the scratch's mass, viewed as a numDof x numDof matrix.
    Matrix scratchMass(Scratch& scratch, ElementWork& work);
    // Adds the forces of the points' stresses to p (numDof values).
    void addInternalForces(double* p);
    // The body force of an acceleration (data) into out, sized numDof.
    void formBodyForce(double loadFactor, const Vector& data, Vector& out, ElementWork& work);
    // A vector and a matrix of this thread answered by reference.
    Vector& threadVector() { return ElementWork::ofThisThread().scratch<BrickVectorAnswers>()(numDof()); }

    void initialise();
    // Coordinates of the nodes; false when the brick is not attached.
    bool gatherCoordinates(NodeCoords& X) const;
    // Sets faultPoint from the node coordinates and fills the geometry of
    // the records that keep it.
    void makePointGeometry();
    // True, after a message naming the operation, when the brick cannot take
    // part in the analysis: not attached, or a Jacobian fault.
    bool refused(const char* operation) const;
    // The strains of the nodes' increments u at every Gauss point to the
    // materials: 0, or -1 after the messages of the points that refuse them.
    int integrate(const Real (&u)[NEN][3]);
    // Hands a deferred update to the materials.
    void settle() {
        if constexpr (defersUpdate) {
            // Kept elastic states give the trial state at each read.
            if (!deferred.pending || keepsPointStates()) return;
            deferred.pending = false;
            integrate(deferred.u());
        }
    }
    // The global shape-function derivatives of point g: the record's own, or
    // formed into `work`; work.detJ is then point g's det J.
    const Real (&derivatives(int g, PointWork& work) const)[NEN][3];
    // Point g's det J alone.
    double jacobianDeterminant(int g, const PointWork& work) const;
    // The geometry of point g for the kernels (its derivatives may live in
    // `work`, whose detJ is point g's).
    BrickPointGeometry<NEN, Real> pointGeometry(int g, PointWork& work) const;
    // Nodal forces of factor times a pressure on the face holding the nodes
    // that data names, on the displacement rows: -1, with a message and zero
    // forces, when they are not a face.
    int surfaceForce(double factor, const Vector& data, Vector& forces);
    // The face a surface load names: for each face position the index of its
    // node in the element's node list (-1 where the load leaves it empty)
    // and the load's value there, and what the load's entries named (the
    // listing of the bricks that print it).
    struct LoadedFace {
        int face = -1;
        int node[Face::nodes];
        double pressure[Face::nodes];
        int entryPosition[Face::nodes];  // the position each entry names, -1 for none
        int positionEntry[Face::nodes];  // the entry at each face position, 0 for none
    };
    // False, after the message, when data name no face of the element.
    bool loadedFace(const Vector& data, LoadedFace& loaded) const;
    void listSurfaceForce(const LoadedFace& loaded, double factor, const double (*F)[3]) const;
    // Local index of a node tag, or -1.
    int localIndex(int nodeTag) const;
    // Whether no other element (but a four-node shell lying on it) holds
    // the first `nodes` nodes of the face: all of them, or its corners.
    bool faceIsExposed(int face, int nodes = Face::nodes);
    // Outward area vector of node n on face f: the nodal force of a unit
    // pressure on the face, turned outward where the face type's share is
    // negative (the corners of an eight-node face).
    bool tributaryVector(int face, int n, double (&A)[3]);
    void addDampingIfAny(Vector& force, bool testA0);
    // The nodes' values of every DOF in element DOF order, a view of data
    // (numDof values).
    Vector nodalValues(const Vector& (Node::*values)(), double* data);
    // The pore-pressure integrals of the brick (zeros when it takes no part),
    // formed into T.
    const PorePressureTensors<NEN>& porousTensors(PorePressureTensors<NEN>& T) const;
    // The kept matrix in slot, placed at its first request once the brick
    // is attached with a sound geometry; null until then.
    template <class Place>
    const Matrix* keptPorousMatrix(std::unique_ptr<Matrix>& slot, Place place, PorePressureTensors<NEN>& T);
    const Matrix* keptFluidStiffness(PorePressureTensors<NEN>& T) requires(Formulation::coupled);
    const Matrix* keptDamping(PorePressureTensors<NEN>& T) requires(Formulation::coupled);
    // A brick with a fluid displacement, attached with a sound geometry, in a
    // static run: it carries its load drained (UpUFormulation says how).
    bool drainedStep();
    // The tangent of the equations of motion (stiffness, coupling and
    // compressibility blocks), whatever run asks.
    int formOrdinaryTangent(Matrix& K, ElementWork& work);
    // That tangent made the drained static step's, and the step's resisting
    // force.
    void toDrainedTangent(Matrix& K, Scratch& scratch);
    void formDrainedForce(Vector& P, Scratch& scratch);
    const Matrix* keptDrainedStiffness(PorePressureTensors<NEN>& T);
    static const DTensor2& nodePairs(const double (&values)[NEN][NEN], DTensor2& tensor);
    // What a restart record holds, read before the brick takes it (sending
    // fills the header and the matrices from the brick).
    struct RecordState {
        int tag = 0, materialClass = 0, status = 0;
        bool mass = false, hardening = false, volumeKnown = false;
        double hardeningParameters[3] = {0.0, 0.0, 0.0};
        double volume = 0.0, dampingEnergy = 0.0, externalWork = 0.0, rho = 0.0;
        std::unique_ptr<Matrix> K, M, C, KFluid;
        Vector drainedWater;
        DampingRecord damping;
        Parameters parameters{};
        ID nodes;
        std::array<std::unique_ptr<Material>, NGP> materials;
        Vector Q;
        double totals[EnergyKinds][NGP] = {};
    };
    // The messages of a record: "WARNING <class>::sendSelf() - <tag>what"
    // (receiveSelf when receiving, with the tag read), and
    // "WARNING <class>::receiveSelf() - what".
    std::string recordFault(const RecordIO& r, const RecordState& state, const char* what) const;
    static std::string recordWarning(const char* what);
    bool recordHeader(RecordIO& r, RecordState& state, ID& idData);
    void recordSolid(RecordIO& r, RecordState& state) requires(!Formulation::coupled);
    void recordPorous(RecordIO& r, RecordState& state) requires(Formulation::coupled);
    void recordNodesMaterialsAndLoads(RecordIO& r, RecordState& state, const char* receiveWord);
    void takeRecord(RecordIO& r, RecordState& state);
    // stepEnergy: the points' strain, plastic free energy and plastic
    // dissipation densities of the step, when they keep no material object.
    void commitEnergies(const double (*stepEnergy)[3]);
    // The kinetic energy density at each Gauss point for the nodes' trial
    // velocities (of the solid and, where the formulation has one, of the
    // pore fluid); zeros for a massless brick or nodes without velocities.
    void kineticDensities(double (&kinetic)[NGP]) const;
    double stepDampingWork(const Real (&u)[NEN][3]);
    // The work of the external forces over the step just committed, from
    // what update kept of it (precisions that compute it), added to the
    // sums; returns it.
    double commitExternalWork();
    void fillEnergyDensityGP();
    void fillEnergyDensityElement();
    void fillEnergyElement();

    bool is_mass_computed = false;
    double volume = 0.0;
    double rho = 0.0;
    ID connectedExternalNodes;
    // The initial stiffness of a brick that is not linear elastic, made at
    // its first request.
    std::unique_ptr<Matrix> Ki;
    // The stiffness of an element marked elastic read from a restart record,
    // kept until the brick is attached (then it is formed from the records
    // again, with the same values); a damped elastic brick's own.
    std::unique_ptr<Matrix> elastic_K;
    std::array<Node*, NEN> theNodes{};
    std::array<PointRecord, NGP> points;
    // The points' energy densities (classes with energy output), made at
    // their first write, or at the start of a run whose nodes move (an
    // initial velocity): a brick started at rest holds none before its first
    // commit, while the first step's system is factorised.
    [[no_unique_address]] std::conditional_t<Traits::energyOutput, std::unique_ptr<PointEnergies[]>, NoPointEnergies>
        energies;
    int faultPoint = -1;
    [[no_unique_address]] typename Formulation::Parameters parameters;
    // The element loads (surface and body forces, inertia of a ground
    // motion), sized at the first load: empty, they are zero.
    Vector Q;
    // Q to add a load into, sized numDof.
    Vector& loads() {
        if (Q.size() != numDof()) Q = Vector(numDof());
        return Q;
    }
    // The consistent mass read from a restart record, kept until the brick is
    // attached; the variable-node brick's own mass. Fixed node sets form the
    // mass into the caller's matrix at every request (the records do not
    // change, so neither does the mass), unless the brick is damped. A
    // coupled brick's damping and fluid stiffness, made at their first
    // request.
    std::unique_ptr<Matrix> M;
    std::unique_ptr<Matrix> C;
    std::unique_ptr<Matrix> KFluid;
    // A brick with a fluid displacement: what its drained static steps keep
    // (the other classes hold none of it).
    struct DrainedState {
        // The blocks of its drained static step (made at its first), the
        // flow its body loads drive through the pore pressures there (sized
        // at the first such load), and the stiffness that ties the fluid's
        // increments to the skeleton's (from the first drained tangent: the
        // mean diagonal of its skeleton block, so that the tie rows are of
        // the size of the others).
        std::unique_ptr<Matrix> K;
        Vector flow;
        double tieStiffness = 0.0;
        // The fluid displacements (3 a + i) that keep their own equation in
        // the drained step (keepFluidEquations).
        std::vector<bool> fluidKept;
        // The water that the drained static steps let out of the brick,
        // which its fluid displacements (moving with the skeleton there) do
        // not hold: the balance of its pressure rows of the equations of
        // motion at the last drained step committed, one a node (m^3, the
        // node's share of -(alpha - n) div u - n div U - S p). The rows of a
        // later transient step balance the water from that state on, which
        // thus starts at rest where the static stage ended; empty where no
        // drained step committed (the rows then hold the water from the
        // start). A brick added to a model whose nodes have moved takes it
        // at its addition as well: as its skeleton's strains, its water
        // counts from the state it is placed in.
        Vector water;
        // Whether the brick has taken the water of the state it was added
        // in (keepWaterOfPlacement).
        bool placementSeen = false;
    };
    struct NoDrainedState {};
    [[no_unique_address]] std::conditional_t<Formulation::has(BrickField::FluidDisplacement), DrainedState,
                                             NoDrainedState>
        drainedSteps;
    void keepDrainedWater();
    // The water of the state the brick is added in, where that state is not
    // the model's start; once, at its first attachment to a domain (a brick
    // read from a record keeps the record's).
    void keepWaterOfPlacement();
    bool keepsFluid(int a, int i) const {
        const std::size_t at = static_cast<std::size_t>(3 * a + i);
        if constexpr (Formulation::has(BrickField::FluidDisplacement))
            return at < drainedSteps.fluidKept.size() && drainedSteps.fluidKept[at];
        else
            return false;
    }
    // The damping work of the step so far (set by update) and of the steps
    // committed since the previous written output, and its running total;
    // the external work since the previous written output and its total.
    double damping_energy_incr = 0.0;
    double damping_energy_since_output = 0.0;
    double damping_energy_cumu = 0.0;
    double external_work_incr = 0.0;
    double external_work_cumu = 0.0;
    [[no_unique_address]] std::conditional_t<Precision::externalWork, StepMotion, NoStepMotion> stepMotion;
    // A brick whose resisting force is its stiffness product (a transient
    // analysis forms that force with the assembled stiffness) keeps the
    // nodes' displacement increments at update and hands the strains to its
    // materials at the first request of their state (settle): a predictor's
    // update that nothing reads costs nothing. Every brick in double
    // precision can (a coupled brick's solid skeleton too, when it keeps its
    // points' elastic states apart, below).
    static constexpr bool defersUpdate = std::is_same_v<Real, double>;
    struct DeferredUpdate {
        struct Increments {
            Real u[NEN][3];
        };
        // The increments of the last update, made at the first (zeros
        // before it): a brick of a linear static run holds none while its
        // first system is factorised.
        std::unique_ptr<Increments> kept;
        bool pending = false;
        const Real (&u() const)[NEN][3] {
            static const Real none[NEN][3] = {};
            return kept ? kept->u : none;
        }
        void keep(const Real (&from)[NEN][3]) {
            if (!kept) kept = std::make_unique<Increments>();
            std::copy(&from[0][0], &from[0][0] + 3 * NEN, &kept->u[0][0]);
        }
    };
    struct NoDeferredUpdate {};
    [[no_unique_address]] std::conditional_t<defersUpdate, DeferredUpdate, NoDeferredUpdate> deferred;
    // A brick in double precision keeps no material object per point when
    // its material lets its points' states be kept apart from its objects:
    // it keeps them in one block and one object of the law, which the
    // bricks made in turn from materials of the same class, tag and
    // constants share (each thread loads a copy of its own). Two kinds:
    //   - a linear elastic law of the elastic family (the solid skeleton's,
    //     in a coupled brick) whose states stay symmetric: each point's
    //     committed stress and strain (their upper triangles, 12 values a
    //     point). A point's trial state is the law loaded with the point's
    //     committed state and handed the strain increment of the kept nodal
    //     increments (what its own object would hold after the deferred
    //     update: the same operations on the same values);
    //   - a law that keeps its states through KeptStateLaw (the
    //     elastoplastic models on the template): each point's committed
    //     state, trial stress and flags, and the tangent and trial internal
    //     values of a point that has them of its own (KeptPointStates). The
    //     update integrates each point at once, loaded into the law, and
    //     keeps the trial state it leaves; the nodal increments stay kept
    //     for the trial strains, which the points' states do not hold.
    // The rare operations that leave a trial state the kept values cannot
    // give (zeroStrain with an update pending or, for the second kind,
    // always; a point's material asked for by pointMaterial) give every
    // point its object first; a restart record is read into objects.
    struct SharedLaw {
        std::unique_ptr<NDMaterialLT> law;  // the prototype: each thread loads a copy of its own
        double initial[ElasticMaterialLT::keptValues] = {};  // the committed state of a fresh elastic copy
        std::uint64_t serial = ThreadLaws::nextSerial();
        // The law of the last brick made (last, while a brick holds it) when
        // serves(its prototype), else the one make gives (null: none).
        template <class Serves, class Make>
        static std::shared_ptr<SharedLaw> lastOr(std::weak_ptr<SharedLaw>& last, Serves serves, Make make) {
            std::shared_ptr<SharedLaw> law = last.lock();
            if (law && serves(*law->law)) return law;
            law = make();
            if (law) last = law;
            return law;
        }
    };
    // This thread's object of the brick's shared law.
    NDMaterialLT& threadLaw() const requires(defersUpdate) {
        return ThreadLaws::of(elastic.law, elastic.law->serial, *elastic.law->law);
    }
    static constexpr int kKept = ElasticMaterialLT::keptValues;
    struct KeptPoints {
        std::shared_ptr<SharedLaw> law;
        std::unique_ptr<double[]> committed;  // elastic laws: kKept values per point
        std::unique_ptr<KeptPointStates> states;  // laws that keep their states
    };
    struct NoKeptPoints {};
    [[no_unique_address]] std::conditional_t<defersUpdate, KeptPoints, NoKeptPoints> elastic;
    // Whether the kept states are those of a law that keeps them itself.
    bool keepsLawStates() const {
        if constexpr (defersUpdate)
            return elastic.states != nullptr;
        else
            return false;
    }
    // Makes the kept states when material is such a law; false otherwise.
    bool keepPointStates(Material* material);
    // Point g's state: its object, or the shared law loaded with it (the
    // trial state of the pending update unless committedOnly), valid until
    // the next load. committedOnly gives what the stiffness and the law's
    // constants need: an elastic law's committed state; a law that keeps
    // its states, the trial stress and tangent without the trial strain.
    // A loop over the points passes its work, whose coordinates a trial
    // strain is formed from; without one a load that needs it gathers its own.
    const Material& pointState(int g, bool committedOnly = false, PointWork* work = nullptr) const;
    ElasticMaterialLT& loadElasticPoint(int g, bool committedOnly, PointWork* work = nullptr) const;
    // This thread's object of the law loaded with point g's state (the
    // trial strain too when withStrain).
    NDMaterialLT& loadLawPoint(int g, bool withStrain, PointWork* work = nullptr) const;
    // Loads every point in turn, applies change(law, g) and keeps the
    // committed state it leaves: the sum of change's results.
    template <class Change>
    int changeElasticPoints(bool committedOnly, Change change) {
        int result = 0;
        if constexpr (defersUpdate) {
            PointWork work(*this);
            for (int g = 0; g < NGP; ++g) {
                ElasticMaterialLT& law = loadElasticPoint(g, committedOnly, &work);
                result += change(law, g);
                law.storeCommitted(&elastic.committed[kKept * g]);
            }
        }
        return result;
    }
    // The same for a law that keeps its states: change(law, g) on each
    // point's whole state, whose committed and trial state are kept.
    template <class Change>
    int changeLawPoints(Change change) {
        int result = 0;
        if constexpr (defersUpdate) {
            PointWork work(*this);
            for (int g = 0; g < NGP; ++g) {
                NDMaterialLT& law = loadLawPoint(g, true, &work);
                result += change(law, g);
                elastic.states->keep(g, *law.keptStates());
            }
        }
        return result;
    }
    // Gives every point an object of its own with the state it holds (the
    // trial strains of a law's kept states from the kept increments, or from
    // newer for the points up to newerUpTo).
    void expandPointStates() {
        if constexpr (defersUpdate) expandPointStates(deferred.u(), -1);
    }
    void expandPointStates(const Real (&newer)[NEN][3], int newerUpTo);
    // The strain increment of u at point g when its kept trial strain moved
    // (in this thread's scratch), else null.
    const DTensor2* movedStrain(int g, const Real (&u)[NEN][3], PointWork* work = nullptr) const;
    // The strain increment of the nodes' increments u at point g, in this
    // thread's scratch, formed in work (or in work of its own).
    const typename Precision::Strain& strainIncrement(int g, const Real (&u)[NEN][3], PointWork* work = nullptr) const;
    bool has_hardening_parameters = false;
    bool is_volume_computed = false;
    double hardening_Parameters[3] = {0.0, 0.0, 0.0};
    bool attached = false;
    [[no_unique_address]] std::conditional_t<VariableNodes, PresentNodes, AllNodes> present;

    // The output lists a call returns, one set per thread: the outputs of
    // the elements that run at once are formed on the threads.
    static thread_local std::vector<float> Gauss_Output_Vector;
    static thread_local std::vector<float> Energy_Density_GP_Output_Vector;
    static thread_local std::vector<float> Energy_Density_Element_Output_Vector;
    static thread_local std::vector<float> Energy_Element_Output_Vector;
    // The class's energy totals, which every brick adds into.
    static std::vector<float> Energy_Total_Output_Vector;
    static const ID DofList;
};

#endif
