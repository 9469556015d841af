#ifndef VESK_DOMAIN_ELEMENT_H
#define VESK_DOMAIN_ELEMENT_H

#include <array>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "domain/DomainComponent.h"
#include "domain/MaterialYield.h"
#include "numerics/ID.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"

class Node;
class ElementalLoad;

// The kinds of elemental load that statements give elements: self weight
// (ElementSelfWeight), a pressure on a brick face (BrickSurfaceLoad), the
// pressure of a coupled contact on a brick face
// (BrickSurfaceLoad_from_Contact_Pore_Pressure), and the loads of a fluid
// brick's face (the deforming motion and the solid-fluid interface).
enum class ElementLoadKind { selfWeight, facePressure, contactPressure, fluidFace };
class ElementWork;
class NDMaterialLT;

// Base of every element. Besides the interface through which the Domain, the
// analysis and the output use any element, it holds what all elements share:
// the class tag that selects the element's row of the element class table,
// the material tag and partition written with the mesh, and the element's own
// damping: four factors, a damping rule ("Rayleigh", "Caughey3rd",
// "Caughey4th") and the stiffness the rule uses ("Initial_Stiffness",
// "Current_Stiffness", "Last_Commited_Stiffness"). The base forms the damping
// matrix and forces from them, a default resisting force with inertia and
// damping, and distributes element forces into the reactions of its nodes.
class Element : public DomainComponent {
public:
    Element(int tag, int classTag);
    ~Element() override;

    int getObjectSize() override { return 10000; }

    virtual int getNumExternalNodes() const = 0;
    virtual const ID& getExternalNodes() = 0;
    // The node tags one per node position of the element's class, in the
    // order they were given: the external nodes, but for an element that
    // may leave positions empty (0 there). The result file's connectivity
    // lists these, so that each node keeps its position.
    virtual const ID& getNodesByPosition() { return getExternalNodes(); }
    virtual Node** getNodePtrs() = 0;
    virtual int getNumDOF() = 0;
    // Number of DOFs the element uses at each of its nodes, in node order.
    virtual const ID& getDofList() = 0;
    virtual const Matrix& getGaussCoordinates() { return zero_gauss_coordinates; }

    // The base keeps the tangent of the last commit when the element's
    // damping uses it; element classes call it from their own commitState.
    virtual int commitState();
    virtual int revertToLastCommit() = 0;
    virtual int revertToStart() { return 0; }
    virtual int update() { return 0; }
    // Whether this element's update, commit, the forming of its matrices and
    // forces and the outputs it hands over (getElementOutput, getGaussOutput
    // and the energy outputs) may run at the same time as those of the
    // model's other elements, each on its own thread with its own work: nothing they
    // write is read or written by another element (no storage of the class,
    // of its materials' classes or of the model), and they print only
    // through std::cout and std::cerr. False unless the class says so.
    virtual bool runsConcurrently() const { return false; }
    virtual bool isSubdomain() { return false; }
    virtual void setElasticMaterialStatus(int status) { elasticMaterialStatus = status; }
    virtual int getElasticMaterialStatus() { return elasticMaterialStatus; }
    // Whether the tangent (and the damping) never change: a linear analysis
    // then factorises them once. By default, the elements made with a
    // linear elastic material.
    virtual bool tangentIsConstant() { return elasticMaterialStatus >= 0; }
    // Whether getResistingForceIncInertia() is getResistingForce() plus
    // getMass() times the nodes' trial accelerations plus getDamp() times
    // their trial velocities, with a mass matrix that never changes: where
    // the damping is constant too, a transient analysis may form these
    // products with the model's assembled matrices instead.
    virtual bool inertiaIsMatrixProduct() { return false; }
    // Whether the damping matrix never changes: the tangent is constant, or
    // the element has no damping, or its damping uses the mass and the
    // initial stiffness alone.
    virtual bool dampingIsConstant();
    // Whether getResistingForce() is K u + f0 - q at every trial state, with
    // K the constant tangent, u the nodes' trial displacements, f0 constant
    // and q getAppliedLoads(): a transient analysis may then form these
    // forces with the model's assembled stiffness instead.
    virtual bool resistingForceIsStiffnessProduct() { return false; }
    // The q above: the loads applied on the element, as nodal forces in
    // element DOF order (empty for an element that takes none): its self
    // weight, face pressures and element loads, the loads of a fluid's
    // faces, and the load -M r a_g a ground acceleration puts on its mass,
    // as the loads applied last (Domain::applyLoad) left them. Every element
    // that takes a load gives them: they are the work of the loads the input
    // energy counts at the nodes.
    virtual const Vector& getAppliedLoads();
    // Adds getAppliedLoads() to the external force shares of the element's
    // nodes (Node::externalForceShare); nothing for an element without loads.
    void addAppliedLoadsToNodes();
    // Adds the forces of the element's state, getResistingForce() with
    // getAppliedLoads() added back, to the external force shares of its
    // nodes.
    void addStateForcesToNodes();

    // The element's matrices and forces, formed into storage the caller
    // owns: each fills out (sized by the caller: numDOF x numDOF, or numDOF),
    // overwriting it, and returns 0, or -1 after a message when it cannot;
    // work lends the scratch the element needs during the call. Elements
    // formed at the same time by different threads, each with its own work,
    // do not meet.
    virtual int formTangent(Matrix& out, ElementWork& work);
    virtual int formInitialTangent(Matrix& out, ElementWork& work);
    virtual int formMass(Matrix& out, ElementWork& work);
    virtual int formDamping(Matrix& out, ElementWork& work);
    virtual int formResistingForce(Vector& out, ElementWork& work);
    virtual int formResistingForceIncInertia(Vector& out, ElementWork& work);

    // The same, answered in storage the element or its class keeps. An
    // element class overrides either these getters or the form operations
    // above; by default each answers through the other. The getters' own
    // defaults form into storage kept per thread, per class and size, valid
    // until the next call of the same getter on an element of the same class
    // on this thread. A class that overrides neither gets, for the tangents
    // and the resisting force, a message and zeros (the form operation
    // returns -1); for mass, damping and the force with inertia, the base's
    // own: no mass, the damping of its factors (CalculateDamping) and
    // getResistingForce() + M a + C v.
    virtual const Matrix& getTangentStiff();
    virtual const Matrix& getInitialStiff();
    virtual const Matrix& getDamp();
    virtual const Matrix& getMass();
    // Whether the tangent (and the damping) the element gives is symmetric:
    // a solver that keeps one triangle of a symmetric matrix cannot take an
    // element that answers false.
    virtual bool hasSymmetricTangent() const { return true; }
    // The name of DOF `dof` (from 0) of the element's nodes as a script
    // writes it in fix statements ("ux", "p"), or null when the element does
    // not name it.
    virtual const char* nodeDofName(int /*dof*/) const { return nullptr; }
    // Writes a line for each of at most `room` points whose material tells
    // what is wrong with its trial state (NDMaterialLT::trialStateNote),
    // naming the element and the point; the lines written.
    virtual int noteTrialStates(std::ostream& /*out*/, int /*room*/) { return 0; }
    // For an element that takes its rigid motion of the step out of its
    // strains: the angle (radians) its nodes' increments since the last
    // commit turn it through, at the last residual or tangent, and whether
    // that is more than a step of it can take. 0 and false for the others.
    virtual double stepRotation() const { return 0.0; }
    virtual bool stepRotationTooLarge() const { return false; }
    // Whether the element's forces follow its displaced geometry (a
    // corotational or P-Delta beam, the nonlinear shell): its tangent can
    // lose stiffness to a compressive force (buckling) as well as to its
    // material.
    virtual bool followsLargeDisplacements() const { return false; }
    // Whether a material point of the element is past its elastic range at
    // its trial state (MaterialYield), as its materials tell: by default an
    // element of a constant tangent cannot yield and any other cannot tell.
    // Read only to tell a failed step.
    virtual MaterialYield materialYield() { return tangentIsConstant() ? MaterialYield::cannot : MaterialYield::unknown; }
    // Where the element's own section gives it no stiffness in a deformation
    // it takes (a fibre section whose fibres all lie on one line bends not
    // about that line), what is missing, for a system found singular at one
    // of its nodes; empty for the others. The model may hold that
    // deformation by its supports (a planar frame), so it is no fault alone.
    virtual std::string stiffnessMissing() const { return {}; }

    virtual double getDamping_a0() { return given().a0; }
    virtual double getDamping_a1() { return given().a1; }
    virtual double getDamping_a2() { return given().a2; }
    virtual double getDamping_a3() { return given().a3; }
    virtual std::string getDamping_stiffnesstype() { return given().stiffnessType; }
    virtual std::string getDamping_type() { return given().dampingType; }
    virtual void setElementclassTag(int tag) { elementClassTag = tag; }
    virtual int getElementclassTag() { return elementClassTag; }
    // Pore pressure reported to surface loads; no element of the base kind has one.
    virtual double returnPressure() { return 0.0; }

    virtual void zeroLoad() = 0;
    virtual int addLoad(ElementalLoad* load, double loadFactor) = 0;
    // Whether addLoad applies a load of that kind, for the statement that
    // gives the element one: a kind the element does not take is refused
    // there, naming what it takes, rather than left out of every step. An
    // element without mass that leaves self weight out takes it (its weight
    // is none); so does, by default, a class that does not say (the
    // contacts and links, which take no load and weigh nothing).
    virtual bool takesLoad(ElementLoadKind) const { return true; }
    // Whether a uniform acceleration field loads the element: its mass times
    // the field. An element without mass weighs nothing; nor does one whose
    // inertia acts between its nodes alone (an inerter).
    virtual bool weighs() { return !getMass().isZero(); }
    // Adds the load -M r a_g of a uniform excitation's ground acceleration
    // on the element's mass to its loads; -1 (after a message) where it
    // cannot, which fails the step.
    virtual int addInertiaLoadToUnbalance(const Vector& accel) = 0;
    // The ground acceleration a uniform excitation gives the DOFs of node a
    // (r a_g at the node, Node::getRV) that the element takes: the node's
    // first `dofs`, into out (a brick takes the three displacements of a
    // node that carries a beam's rotations too, as its stiffness does).
    // False, after a message naming the element and the node, where the
    // node has fewer.
    bool groundAccelerationAtNode(int a, const Vector& accel, int dofs, double* out);
    // The DOF of each of this element's nodes at which its pore fluid moves
    // along the global axis `direction` (0, 1, 2), or -1 when the element
    // gives its nodes no fluid displacement (every element but the u-p-U
    // bricks). A ground that moves along an axis moves that DOF as well.
    virtual int fluidDisplacementDof(int /*direction*/) const { return -1; }
    // The DOF of each of this element's nodes that holds its pore pressure,
    // or -1 when the element has none.
    virtual int porePressureDof() const { return -1; }
    // Why the element's pore-pressure rows may be singular for its own
    // constants (a u-p brick's permeabilities too far apart, a u-p-U brick's
    // drag of a small permeability), with the way on, in words for the
    // message of a singular system; "" for none.
    virtual std::string pressureRowsSingularCause() const { return {}; }
    // The DOF of each of this element's nodes that holds a field with no
    // inertia of its own, which the element's equations fix at every instant
    // from the accelerations of the DOFs around it (the pressure of an
    // incompressible fluid), or -1 when there is none. An eigen run
    // condenses such equations out: their rows and columns make the mass
    // and stiffness unsymmetric, which the symmetric eigen solver cannot
    // take, and their condensed effect on the other DOFs (the water's added
    // mass) is symmetric.
    virtual int condensedInEigenDof() const { return -1; }
    // Of an element whose water moves with its skeleton in a static run (a
    // u-p-U brick): the fluid displacements that keep their own equation
    // there, one flag per node (in the order of its nodes) and direction,
    // 3 a + i: those held, and those that elements of other kinds stiffen
    // (a coupled contact's fluid penalty); an empty list keeps none.
    virtual void keepFluidEquations(const std::vector<bool>& /*kept*/) {}
    // A model read back from a restart file saved at the end of a static run:
    // an element that keeps a state of that run which an older record may
    // lack (the water a u-p-U brick's drained steps let out) forms it from
    // the state read, where the record held none.
    virtual void restoredAtTheEndOfAStaticRun() {}
    // The unit normals, at node `nodeTag`, of this element's faces through
    // that node that no other element covers (the faces of the model's
    // boundary it lies on), one per face, each face's mean normal; none for
    // an element that has no faces (every element but the solid bricks) or
    // does not hold the node. The domain's lists of the elements at each
    // node must be current (Domain::formElementsSharedPerNode).
    virtual std::vector<std::array<double, 3>> boundaryFaceNormals(int /*nodeTag*/) { return {}; }
    // Gives this element its damping; 0, or -1 with a message when the rule
    // cannot be formed for it (a Caughey rule on a singular mass matrix).
    virtual int setDampingFactors(double a0, double a1, double a2, double a3,
                                  std::string stiffnessType, std::string dampingType);
    // The fault of a damping rule and stiffness name that no damping gives an
    // element (each is empty, when the element has none, or one of the names
    // above), or an empty text when both are known: a restart record that
    // holds another is damaged.
    static std::string unknownDampingNames(const std::string& stiffnessType, const std::string& dampingType);
    // What damps the element in place of the damping factors given to it,
    // for a class whose damping is its own and leaves the factors out (the
    // pore fluid's drag of the coupled bricks, a contact's dashpots); null
    // for a class that adds the damping of its factors.
    virtual const char* dampingInPlaceOfFactors() const { return nullptr; }
    // How much of the damping given to the element (its factors, its rule
    // and the stiffness the rule uses) the class's own restart record
    // carries: all of it, a part, or none. A restart file keeps the damping
    // of the elements whose records carry less in a section of its own.
    enum class RecordedDamping { whole, part, none };
    virtual RecordedDamping dampingInRecord() const { return RecordedDamping::whole; }
    // The stiffness a damping on the last committed stiffness uses: the
    // tangent of the last committed state (null for other dampings). A
    // restart file keeps it, since a restored state forms its tangent as
    // that of no increment (the elastic one of a yielded point), not the
    // tangent the run committed; takeCommittedStiffness gives it back (-1
    // for an element without one, or of another size).
    const Matrix* committedStiffness() const { return damping ? damping->Kc.get() : nullptr; }
    int takeCommittedStiffness(const Matrix& K);
    // After revertToStart: the stiffness a damping on the last committed
    // stiffness uses is the tangent of the start state, as when the damping
    // was given to an element at rest.
    void dampingStiffnessToStart();
    // The initial stiffness a damping on it uses, where the element formed
    // it once and keeps it (of a material whose elastic stiffness depends on
    // its state, formed at the state the run began from); null for other
    // dampings and for an element that forms it anew each time. A restart
    // file keeps it, since a restored state would form it at its own stress;
    // takeInitialStiffness gives it back (-1 for an element that keeps none,
    // or for a matrix of another size).
    virtual const Matrix* formedInitialStiffness() const { return nullptr; }
    virtual int takeInitialStiffness(const Matrix& /*K*/) { return -1; }
    // Whether its damping is one on the initial stiffness.
    bool dampedOnInitialStiffness() const;

    virtual const Vector& getResistingForce();
    virtual const Vector& getResistingForceIncInertia();
    // The stochastic transient run steps in increments. An element that
    // works on increments itself (the stochastic shear beam, whose material
    // takes strain increments) gives there the force of its increment since
    // the last commit, less its loads; null for every other element, whose
    // resisting force at the trial state the run takes.
    virtual const Vector* getIncrementResistingForce() { return nullptr; }
    virtual double getSurafceArea(int, const Vector&) { return 0.0; }
    virtual std::vector<double> getExposedSurfaceNormalsAndArea(int) { return {}; }
    virtual void UpdateElement();
    // Adds the element's forces to the reactions of its nodes: with flag 0
    // its resisting force (the static part); 1 the force with inertia and
    // damping; 2 the damping forces of its factors alone; 3 the forces
    // through the element in a transient run, the resisting force with the
    // damping forces that act between its nodes (addDampingThroughElement),
    // without its inertia and the damping proportional to its mass.
    virtual int addResistingForceToNodalReaction(int flag);
    // Adds into `force` (element DOF order) the damping forces at the nodes'
    // trial velocities that act through the element, from node to node as
    // its stiffness does: of the damping factors, the part proportional to
    // the stiffness (a1 K v, and a Caughey rule's terms in K M^-1 K), for a
    // class that adds the damping of its factors; not the a0 M v of its mass,
    // which acts against the ground's frame, as the inertia does. A class
    // whose own dashpot acts between its nodes adds that too. The damping is
    // the one the last committed step acted with (formed after its commit,
    // for its reactions). 0, or -1 after a message when the damping cannot
    // be formed.
    virtual int addDampingThroughElement(Vector& force);
    virtual int CheckMesh(std::ostream& checkFile);
    // What check model says of the element's shape beside CheckMesh, which
    // looks at its Gauss points: a brick folded or flat at a corner where
    // they see a positive Jacobian determinant. Nothing by default.
    virtual void checkShape(std::ostream& /*checkFile*/) {}

    virtual const std::vector<float>& getElementOutput() { return zero_Element_output; }
    virtual const std::vector<float>& getGaussOutput() { return zero_Gauss_output; }
    virtual const std::vector<float>& getEnergyDensityGPOutput() { return zero_Energy_output; }
    virtual const std::vector<float>& getEnergyDensityElementOutput() { return zero_Energy_output; }
    virtual const std::vector<float>& getEnergyElementOutput() { return zero_Energy_output; }
    virtual const std::vector<float>& getEnergyTotalOutput();
    // A model read back from a restart file: an element whose energy
    // increments count from its previous output takes the restored state as
    // that output's (nothing for the others).
    virtual void energiesFromRestoredState() {}
    // The state a run starts from, before its first step: an element that
    // keeps its kinetic energy from step to step (the bricks, which count it
    // as they commit) takes that of its nodes' velocities (an initial
    // velocity), so that the start's column shows it and the first step's
    // increment is the change from it. Nothing for the others: those that
    // give a kinetic energy (the line elements, the plane quadrilateral)
    // form it from the nodes' velocities at each output, the start's too.
    virtual void energiesOfStart() {}
    // The element's energies were just written (all of its energy outputs
    // of one column): an element that sums its increments over the steps
    // it commits starts them again, so that every increment it writes is
    // the change since its previous written output, whatever the output
    // frequency. Nothing for those that form their increments from the
    // energies of their previous output.
    virtual void energiesWritten() {}

    int sendSelf(int commitTag, Channel& channel) override;
    int receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker& broker) override;
    void Print(std::ostream& s, int flag = 0) override;

    virtual std::string getElementName() const { return "Element"; }
    // The type word of the statement that made the element, as messages to
    // users name it: the one its statement set (where two statements make
    // one class), else the type of its class (elementStatementType).
    std::string statementType() const;
    // Set by the statement that makes the element: its type word, a string
    // of static storage (NonlinearFourNodeQuad of the class FourNodeQuad).
    void setStatementType(const char* type) { madeBy = type; }
    virtual int startNewStage() { return 0; }
    virtual void setProducesOutputFlag(bool flag) { producesOutput = flag; }
    bool getProducesOutputFlag() const { return producesOutput; }
    virtual void zeroStrain();

    // What the element counts its deformation from: the committed
    // displacements its nodes carried when it joined the model. An element
    // added in a later stage on nodes that moved before (a strut on a
    // settled soil node, a slab on columns that shortened) starts free of
    // strain there and carries only what moves its nodes after it joined; on
    // the model's nodes at rest at the start there is nothing to count from.
    // A class that measures its deformation from the nodes' displacements
    // (the trusses, links, bearings, the elastic beams, the shells and the
    // plane quadrilateral; the contacts, whose gap is their nodes' coordinate
    // offset plus what the nodes moved after) takes them less these. A class
    // that counts its strains itself answers false and keeps none: the
    // bricks take their strains by increments, and the beams of a
    // coordinate transformation keep their nodes' start in the
    // transformation.
    virtual bool measuresFromActivation() const { return true; }
    // Reads them from the nodes the element names (found in `domain` by
    // tag), once, for an element that measures from them; nothing is kept
    // where every node is at rest. The domain calls it as the element
    // joins, before the element's own setDomain.
    void takeActivationDisplacements(Domain& domain);
    // An element read from a restart file: what it counts from comes with
    // the file (setActivationDisplacements), never from the nodes it finds
    // as it joins the restored model.
    void activationFromRecord() { activationTaken = true; }
    // The displacements kept, each node's DOFs in node order; empty for
    // none.
    const std::vector<double>& activationDisplacements() const;
    // Given back (from a restart file): `counts` the DOF count of each node
    // in node order, `values` their displacements in that order; false, and
    // nothing taken, when the two do not match.
    bool setActivationDisplacements(const std::vector<int>& counts, const std::vector<double>& values);
    // Those of another element on the same nodes (the contacts a pairing
    // container makes count from where its nodes stood when it joined).
    void shareActivationDisplacements(const Element& from);
    // Back at the model's start (an elastic load case): the nodes at rest,
    // every element there from the start, nothing to count from.
    void forgetActivationDisplacements();
    // The displacement of node `nodeTag` was set back to zero (remove
    // displacement from node), from `removed`: what the element counts from
    // moves with it, so that its deformation, and what it carries, stay.
    void nodeDisplacementRemoved(int nodeTag, const Vector& removed, Domain& domain);
    // DOF k of the element's node a (in node order) when it joined; 0 where
    // nothing is kept.
    double activationDisplacement(int a, int k) const {
        return activation ? activation->values[static_cast<std::size_t>(activation->start[a] + k)] : 0.0;
    }
    // Subtracts node a's displacements at activation, DOFs first to
    // first + count - 1, from values[0] to values[count - 1].
    void lessActivation(int a, double* values, int count, int first = 0) const {
        if (!activation) return;
        const double* kept = activation->values.data() + activation->start[a] + first;
        for (int k = 0; k < count; ++k) values[k] -= kept[k];
    }
    // The three-dimensional material of the index-notation interface that
    // the element integrates at its points (one of its copies: they share a
    // class and settings), null when it integrates none; an analysis asks it
    // before its first step whether the material can integrate.
    virtual const NDMaterialLT* integratedMaterial() const { return nullptr; }
    virtual void setMaterialTag(int tag) { materialTag = tag; }
    virtual int getMaterialTag() { return materialTag; }
    virtual int getPartitionId() { return partitionId; }
    virtual void setParttitionId(int id) { partitionId = id; }

    void setSizedMatrix();
    // Adds the element's damping to D (callers zero D first); without
    // `withMass`, the part proportional to the stiffness alone (the a0 M
    // term left out). 0, or -1 with a message when the rule cannot be formed
    // (D then holds no damping).
    // With `ofCommittedStep`, the damping the last committed step acted
    // with, which its reactions take (see stiffnessForDamping).
    int CalculateDamping(Matrix& D, bool withMass = true, bool ofCommittedStep = false);
    const Vector& getRayleighDampingForces();
    // The work of the damping forces over the step so far: the displacement
    // increment times the damping on the mean of the step's committed and
    // trial velocities, du' C (v_n + v) / 2. Under the trapezoidal Newmark
    // rule (gamma 1/2, beta 1/4) du = dt (v_n + v) / 2, so that it is
    // dt/4 (v_n + v)' C (v_n + v), never negative. The trial velocity is the
    // step's end once the analysis has updated the element at it.
    double stepDampingWork();
    int getNumberOfBoundaryNodes() const { return numberOfBoundaryNodes; }
    void setNumberOfBoundaryNodes(int n);
    void printSomeInformation();

    static const Matrix zero_gauss_coordinates;
    static const std::vector<float> zero_Element_output;
    static const std::vector<float> zero_Gauss_output;
    static const std::vector<float> zero_Energy_output;

protected:
    // What takeInitialStiffness does for an element that keeps its initial
    // stiffness in `Ki`, of n x n: K taken when of that size, else -1.
    static int keepInitialStiffness(std::unique_ptr<Matrix>& Ki, const Matrix& K, int n);

protected:
    // Adds force (in element DOF order) to the reactions of the element's
    // nodes.
    int addForceToNodalReaction(const Vector& force);
    // The base's damping of the element's factors: out = 0, then
    // CalculateDamping(out).
    int formBaseDamping(Matrix& out, ElementWork& work);
    // The base's force with inertia: getResistingForce(), plus getMass()
    // times the nodes' accelerations, plus the damping of the element's
    // factors times their trial velocities.
    int formBaseResistingForceIncInertia(Vector& out, ElementWork& work);

private:
    // The default getters and form operations of one operation (an index
    // of the operations above): a getter forms into the storage kept for
    // this thread, class and size; a form operation copies the getter's
    // answer. When the other side is a default too, the operation's own
    // base behaviour answers (formBase).
    template <class Out>
    const Out& answerFromForm(int operation, int (Element::*form)(Out&, ElementWork&));
    template <class Out>
    int formFromGetter(int operation, Out& out, const Out& (Element::*get)());
    int formBase(int operation, Matrix& out, ElementWork& work);
    int formBase(int operation, Vector& out, ElementWork& work);

    void sizeOnFirstUse();
    // Copies the nodes' values (one vector per node, from getter) into
    // gathered in element DOF order.
    void gatherNodal(const Vector& (Node::*getter)(), Vector& gathered);
    // With ofCommittedStep, the stiffness the last committed step was damped
    // with (for Last_Committed_Stiffness the one committed before it).
    const Matrix* stiffnessForDamping(bool ofCommittedStep = false);
    int invertMass(const Matrix& M);

    // The damping of the element's factors: its factors, the stiffness it
    // takes and its rule, with the matrices they keep. Made where a damping
    // is given (setDampingFactors), so that the elements of a model without
    // one hold none of it.
    struct DampingState {
        double a0 = 0.0, a1 = 0.0, a2 = 0.0, a3 = 0.0;
        std::string stiffnessType;
        std::string dampingType;
        std::unique_ptr<Matrix> Kc;
        // The committed stiffness before Kc: the one the last committed
        // step was damped with (swapped with Kc at each commit, no copy
        // made).
        std::unique_ptr<Matrix> KcOfStep;
        // Work matrices of the Caughey rules, made at their first use.
        std::unique_ptr<Matrix> massInverse;
        std::unique_ptr<Matrix> caugheyWork1;
        std::unique_ptr<Matrix> caugheyWork2;
    };
    // The damping given, or none (zero factors, no rule).
    const DampingState& given() const {
        static const DampingState none;
        return damping ? *damping : none;
    }
    // The damping to set, made at the first.
    DampingState& toGive() {
        if (!damping) damping = std::make_unique<DampingState>();
        return *damping;
    }
    bool producesOutput = true;
    std::unique_ptr<DampingState> damping;
    int elasticMaterialStatus = -1;
    int elementClassTag;
    int index_sized_matrix_vector = 0;
    int materialTag = -1;
    int numberOfBoundaryNodes = 0;
    int partitionId = 0;
    const char* madeBy = nullptr;
    // The nodes' displacements at activation, each node's DOFs from
    // start[a] (start[n] the end); held only where a node had moved.
    struct Activation {
        std::vector<int> start;
        std::vector<double> values;
    };
    std::unique_ptr<Activation> activation;
    bool activationTaken = false;
    // Keeps zeros for every DOF of the element's nodes (found in `domain`).
    void keepActivationOfRest(Domain& domain);
};

// The type word of the element statement that makes the class of that name,
// as messages to users name it (8NodeBrick_up of EightNodeBrick_up and of
// its Gauss orders); the name itself where no statement's type differs.
std::string elementStatementType(const std::string& name);

#endif
