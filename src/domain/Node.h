#ifndef VESK_DOMAIN_NODE_H
#define VESK_DOMAIN_NODE_H

#include <atomic>
#include <memory>
#include <vector>

#include "domain/DomainComponent.h"
#include "domain/RecordIO.h"
#include "numerics/ID.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"

class DOF_Group;

// Set for the steps of a stochastic transient run and cleared when they end
// (its incremental form). Nodes then leave their penalty forces out of the
// unbalance with inertia.
extern bool STOCHASTOC_ANALYSIS_TAG;

// One point of the mesh with the kinematic state of its DOFs: trial and
// committed displacement, velocity and acceleration plus two displacement
// increments, the loads of the current step, optional mass, damping, penalty
// stiffness and influence matrix, the reaction, eigenvectors and the nodal
// input energy. Storage of each kind is made on first use, all zeros; the
// trial, committed and increment vectors are views into one block per kind,
// so commit and revert copy within a block and allocate nothing. The
// fixed-size state (coordinates, input energy, the one-entry subdomain list)
// is kept inside the node, and the zero mass a node starts with is made only
// when something reads it: adding a node allocates nothing but the node.
class Node : public Recorded<Node, DomainComponent> {
public:
    static const int classTag;

    explicit Node(int classTag);
    Node(int tag, int classTag);
    Node(int tag, int numberDOF, double x, double y, double z);
    Node(int tag, int numberDOF, int polynomialChaosTerms, double x, double y, double z);
    ~Node() override;

    // A copy of other's tag, DOF count, coordinates, kinematic blocks, loads,
    // influence matrix, input energy and (with copyMass) mass; nothing else.
    Node(const Node& other, bool copyMass);
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    virtual int getNumberDOF() const { return numberDOF; }
    // The DOF group belongs to the analysis model, which creates and deletes it.
    // The DOF group the analysis gives the node, with the group's tag and
    // equation numbers for the node's restart record (the model does not see
    // the analysis classes). The equations stay the group's.
    virtual void setDOF_GroupPtr(DOF_Group* group, int groupTag = 0, const ID* groupEquations = nullptr) {
        theDOF_Group = group;
        theDOF_GroupTag = group != nullptr ? groupTag : 0;
        theDOF_GroupEquations = group != nullptr ? groupEquations : nullptr;
    }
    virtual DOF_Group* getDOF_GroupPtr() { return theDOF_Group; }
    virtual const Vector& getCrds() const;

    virtual const Vector& getDisp();
    virtual const Vector& getVel();
    virtual const Vector& getAccel();
    virtual const Vector& getIncrDisp();
    virtual const Vector& getIncrDeltaDisp();
    virtual const Vector& getTrialDisp();
    virtual const Vector& getTrialVel();
    virtual const Vector& getTrialAccel();
    // Whether the node holds velocities, accelerations: one that does not
    // has zeros, and makes its storage at the first get or set.
    bool hasVelocity() const { return vel.exists(); }
    // A committed velocity or acceleration other than 0 at some DOF.
    bool moves() const;
    bool hasAcceleration() const { return accel.exists(); }

    virtual int setTrialDisp(double value, int dof);
    virtual int setTrialDisp(const Vector& newTrialDisp);
    virtual int setTrialVel(const Vector& newTrialVel);
    virtual int setTrialAccel(const Vector& newTrialAccel);
    virtual int incrTrialDisp(const Vector& incrDispl);
    virtual int incrTrialVel(const Vector& incrVel);
    virtual int incrTrialAccel(const Vector& incrAccel);

    virtual void zeroUnbalancedLoad();
    virtual int addUnbalancedLoad(const Vector& load, double fact);
    virtual int addInertiaLoadToUnbalance(const Vector& accelG, double fact);
    virtual const Vector& getUnbalancedLoad();
    virtual const Vector& getUnbalancedLoadIncInertia();
    // The external force at the node when the last step was committed: its
    // nodal loads and its external force share (below), the force whose
    // work over the next step the input energy counts.
    virtual const Vector& getCommittedUnbalancedLoad();
    virtual int addUnbalancedLoad(const Vector& load, bool record);

    // The forces on the node besides its nodal loads that the input energy
    // counts the work of: the node's share of its elements' loads (self
    // weight, face pressures, element loads, the load a ground acceleration
    // puts on their masses, the loads of a fluid's faces) and, at a DOF that
    // a constraint drives, the force of the support. The Domain forms them
    // for the state it commits (Domain::formNodalExternalForces); a commit
    // counts the work of the nodal loads and of this share over the step.
    // Made on first use, zeros.
    Vector& externalForceShare();
    // Sets the share to zeros (nothing for a node that holds none).
    void clearExternalForceShare();
    // The committed external force is the one the node holds now (its
    // nodal loads and its share), as a commit takes it; nothing for a node
    // that holds no load, no share and no committed force.
    void takeExternalForceAsCommitted();
    // The committed external force is the share alone (the forces of the
    // state that Domain::takeExternalForcesOfStart gathers there).
    void takeShareAsCommittedForce();

    virtual int commitState();
    virtual int revertToLastCommit();
    virtual int revertToStart();

    virtual const Matrix& getMass();
    virtual int setMass(const Matrix& newMass);
    virtual int setNumColR(int numCol);
    virtual int setR(int row, int col, double value);
    virtual const Vector& getRV(const Vector& V);
    virtual const Matrix& getStiffness();
    // Whether the node holds a penalty stiffness (an imposed random motion's
    // spring): getStiffness() is zero otherwise.
    bool hasPenaltyStiffness() const;
    virtual int addNodalPenaltyStiffness(double value, int dof);
    virtual int setDampingFactor(double factor);
    virtual const Matrix& getDamp();

    virtual int setNumEigenvectors(int numVectorsToStore);
    virtual int setEigenvector(int mode, const Vector& eigenVector);
    virtual const Matrix& getEigenvectors();

    // The restart record, walked in either direction (NodeRestart.cpp).
    void record(RecordIO& r);
    virtual int CheckMesh(std::ostream&) { return 0; }

    virtual const Vector& getReaction();
    virtual int addReactionForce(const Vector& force, double factor);
    virtual int resetReactionForce(int flag);
    // The node's reaction vector, or null when it holds none (none is made).
    const Vector* peekReaction() const { return reaction.get(); }
    // The node's reaction vector (null when it holds none), given for
    // another (null: none), so that a computation of reactions for another
    // purpose leaves those of the model as they were.
    std::unique_ptr<Vector> exchangeReaction(std::unique_ptr<Vector> other) {
        reaction.swap(other);
        return other;
    }

    virtual bool operator==(const Node& other);
    virtual int zeroDisplacements();
    // Counts the input energy again from 0, the next step's from no load and
    // no displacement, for a run that starts again from the zero state.
    void restartInputEnergy();
    // The DOF (0-based) stands still in the trial state: its velocity and
    // acceleration are 0 (its displacement stays).
    void holdStill(int dof);
    // The DOF (0-based) is at rest, trial and committed: its velocity and
    // acceleration are 0 (its displacement stays).
    void holdAtRest(int dof) { setMotionAt(dof, 0.0, 0.0); }
    // The DOF (0-based) moves at the velocity and acceleration given, trial
    // and committed (its displacement stays).
    void setMotionAt(int dof, double velocity, double acceleration);
    // The node is at rest: its velocity and acceleration are 0, trial and
    // committed (its displacement stays).
    void bringToRest();

    virtual std::vector<int> getElementsShared() const { return elementsSharedList(); }
    virtual void appendElementsShared(int elementTag);
    virtual void resetElementsShared();
    virtual void printElementsShared() const;
    // Copy-free view of the same list, for the Domain's reaction sweep.
    const std::vector<int>& elementsSharedList() const;

    virtual ID getAssociatedSubDomian() const { return associatedSubDomains(); }
    virtual void addAssociatedSubDomian(int index);
    virtual void resetAssociatedSubDomian(int count);
    virtual void printAssociatedSubDomian() const;
    const ID& associatedSubDomains() const;

    virtual void setImposedMotionLoadPattern(int patternTag);
    virtual std::vector<int> getImposedMotionLoadPattern() const;
    virtual void setDRMNodeStatus(bool status) { DRMNodeStatus = status; }
    virtual bool getDRMNodeStatus() const { return DRMNodeStatus; }

    virtual void calculateNodalInputEnergy();
    virtual const Vector& getNodalInputEnergy();

    void Print(std::ostream& s, int flag = 0) override;

    int createDisp();
    int createVel();
    int createAccel();
    std::vector<float> getRawDisp();
    int setRawDisp(const std::vector<float>& values);
    std::vector<float> getRawVel();
    int setRawVel(const std::vector<float>& values);
    std::vector<float> getRawAccel();
    int setRawAccel(const std::vector<float>& values);

    void setDamping_Coefficient(double c) { dampingCoefficient = c; }
    double getDamping_Coefficient() const { return dampingCoefficient; }
    int setPolynomial_Chaos_Terms(int terms) { polynomialChaosTerms = terms; return 1; }
    int getPolynomial_Chaos_Terms() const { return polynomialChaosTerms; }
    // The node DOFs of one physical DOF d (0-based, ux uy uz ...): on a node
    // of P > 1 polynomial-chaos terms its P terms, from meanTermDof(d) = d P
    // on (the first is its mean, which a deterministic load or value acts
    // on, the others then 0); on any other node the DOF d itself.
    int termsPerDof() const { return polynomialChaosTerms > 1 ? polynomialChaosTerms : 1; }
    int meanTermDof(int d) const { return d * termsPerDof(); }
    int physicalDofs() const { return numberDOF / termsPerDof(); }
    int setNodal_mass_stiffness_status(int status) { nodalMassStiffnessStatus = status; return 1; }
    int getNodal_mass_stiffness_status() const { return nodalMassStiffnessStatus; }

    void add_location(int location);
    const std::vector<int>& get_locations() const;
    void clear_locations();

private:
    // The views of a block, published once the block is made whole: the
    // elements of a node read it on several threads at once, and the first
    // reader may make the block (createBlock).
    class Views {
    public:
        Views() = default;
        ~Views() { delete[] first.load(std::memory_order_relaxed); }
        Views(const Views&) = delete;
        Views& operator=(const Views&) = delete;
        void publish(std::unique_ptr<Vector[]> made) {
            delete[] first.exchange(made.release(), std::memory_order_acq_rel);
        }
        Vector& operator[](int view) const { return first.load(std::memory_order_relaxed)[view]; }
        bool made() const { return first.load(std::memory_order_acquire) != nullptr; }

    private:
        std::atomic<Vector*> first{nullptr};
    };
    // A kinematic kind: one zeroed block of views * n doubles and one view
    // per stretch of n.
    struct Block {
        std::unique_ptr<double[]> data;
        Views views;
        bool exists() const { return views.made(); }
    };
    // The number of views of a block: four for the displacement, two else.
    int viewCount(const Block& block) const { return &block == &disp ? 4 : 2; }
    // State that few nodes use, made on first use.
    struct Extras;
    Extras& ext();
    const Extras* extOrNull() const { return extra.get(); }
    int createBlock(Block& block, int views);
    // Sets or increments the trial vector of a two-view block (velocity,
    // acceleration); -2 after the refusal text for a vector of the wrong size.
    int setTrialOf(Block& block, const Vector& v, bool add, const char* refusal);
    static std::vector<float> rawOf(const Block& block, int views, int n);
    static void setRaw(Block& block, const std::vector<float>& values);
    bool dispReady();
    Matrix& scratch();
    Vector& unbalanced();
    // The mass matrix of a node that has one (hasMass), made zero on first use.
    Matrix& massMatrix();
    // Points `coordinates` at storage for `count` values (inline up to three).
    void setCoordinateCount(int count);
    // The subdomain list, [0] until first changed.
    ID& subdomains();

    int numberDOF = 0;
    DOF_Group* theDOF_Group = nullptr;
    int theDOF_GroupTag = 0;
    const ID* theDOF_GroupEquations = nullptr;
    double crdStore[3] = {0.0, 0.0, 0.0};
    Vector coordinates;  // view of crdStore (or of more, held in Extras); size 0 when none

    Block disp;   // trial, committed, increment, last change
    Block vel;    // trial, committed
    Block accel;  // trial, committed

    std::unique_ptr<Vector> unbalLoad;
    // The committed external force: the nodal loads and the share below.
    std::unique_ptr<Vector> commitUnbalLoad;
    std::unique_ptr<Vector> externalShare;
    int polynomialChaosTerms = 0;
    int nodalMassStiffnessStatus = -1;
    bool hasMass = false;
    bool hasEnergyVector = false;
    bool DRMNodeStatus = false;
    // Whether the node's unbalanced load was asked for while it held none
    // (shared zeros answered it): its restart record and its print show
    // zeros, as of the vector such a request made it hold before.
    bool unbalanceAsked = false;
    // Whether a commit took the node's external force while it was zero
    // with no vector holding it (no load, no share): its committed force is
    // zeros, which its restart record holds as of a vector of them.
    bool committedZeros = false;
    std::unique_ptr<Matrix> mass;
    double dampingCoefficient = 0.0;
    std::unique_ptr<Matrix> scratchMatrix;
    std::unique_ptr<Vector> reaction;
    std::unique_ptr<Extras> extra;
    double stepInputEnergy = 0.0;
    double totalInputEnergy = 0.0;
    bool energyFromRest = false;  // the next step's input energy counts from rest
    double energyStore = 0.0;
    Vector nodal_input_energy;  // view of energyStore
};

#endif
