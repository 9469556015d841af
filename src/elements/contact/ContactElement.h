#ifndef VESK_ELEMENTS_CONTACT_CONTACTELEMENT_H
#define VESK_ELEMENTS_CONTACT_CONTACTELEMENT_H

#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "domain/ContactWatch.h"
#include "domain/Element.h"
#include "elements/contact/ContactData.h"
#include "elements/contact/ContactPolicies.h"
#include "elements/contact/ContactRecord.h"
#include "numerics/ID.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"

class Domain;
class Node;

// What the result file gets of a contact.
enum class ContactOutput {
    // 9 values: committed gap (t1, t2, n), committed force (t1, t2, n), the
    // slip of the latest update (t1, t2), the trial normal gap.
    GapForceSlip,
    // 6 values: the current position of node 2 relative to node 1 in global
    // axes (coordinates included), the committed force in the frame.
    PositionForce,
    // 9 values as GapForceSlip, the gaps and slips as the law keeps them
    // (strains of a stress-based law).
    StrainStressSlip,
};

// The energies a contact keeps. Each is counted once per committed step, when
// the step is committed, whatever the output asks or how often; an increment
// is the sum over the steps committed since the element's previous written
// output. The result file's vectors hold 12 entries, the unused ones 0.
enum class ContactEnergy {
    None,
    // Friction work of the step: committed tangential force times the slip of
    // the step; element energy vector (increment, running sum).
    FrictionWork,
    // Work of a stick's force on the step's relative displacement, as
    // (increment, running sum) pairs of five terms: 0 with the force committed
    // before the step, 4 with the step's mean force, 1 to 3 zero; in the
    // energy-density and the element energy vectors alike.
    StickWork,
    // The energy densities of a stress-based contact (elastic, stored in the
    // back stress, plastic work, dissipation, input work) as (increment,
    // running sum) pairs, in the energy-density vector; times the volume of
    // the shear zone in the element energy vector. Traits::energySplit says
    // how a step is split (accountStressEnergy).
    StressWork,
};

namespace contact {
// The normal stiffness of a class's initial stiffness: Traits::initialNormal
// when the class names one, else the law's current normal stiffness.
template <class Traits>
constexpr double ContactData::*initialNormalStiffness() {
    if constexpr (requires { Traits::initialNormal; })
        return Traits::initialNormal;
    else
        return &ContactData::axial_stiffness;
}

// The class name that heads the restart record's warnings: Traits::recordName
// when the class names one, else its own name.
template <class Traits>
constexpr const char* recordName() {
    if constexpr (requires { Traits::recordName; })
        return Traits::recordName;
    else
        return Traits::name;
}
}  // namespace contact

// The one node-to-node contact element, over the policies of
// ContactPolicies.h (Frame, Measure, Coupling, NormalLaw, ShearLaw) and the
// class's Traits: class tag and name, the constructor's constants and the
// record's constants (lists of ContactData fields), the rule that settles
// the constants (friction zero rule), the restart record items with their
// texts, the output and energy layouts, the dashpots, the mesh check and the
// message texts. Each contact class is an alias of one instantiation
// (ContactClasses.h); the bodies are compiled once, in ContactClasses.cpp.
//
// The element joins a domain by resolving its nodes and committing its first
// evaluation (the initial configuration, coordinate offsets included, is the
// first committed state). Its gap is the nodes' coordinate offset plus what
// they move after it joined (Coupling::relativePosition): a contact added
// where its nodes had moved starts at the offset they were given. update evaluates the laws from the committed
// state and the current gap in fixed-size storage; it allocates nothing.
// The element forms its matrices and forces into the caller's storage and
// keeps no results of its own: two contacts of one class can be formed in
// any order, or at the same time by threads with works of their own.
template <class Frame, class Measure, class Coupling, class NormalLaw, class ShearLaw, class Traits>
class ContactElement : public Element, public ContactWatch {
public:
    // The class tag, held by the traits (its value is set where the class
    // registers).
    static constexpr const int& classTag = Traits::classTag;
    static constexpr int NEN = Coupling::nodes;
    static constexpr int NDOF = Coupling::NDOF;
    static constexpr int numConstants = static_cast<int>(std::size(Traits::constants));
    static constexpr int numArguments = numConstants + Frame::vectorArguments;
    static constexpr int elementOutputs = Traits::output == ContactOutput::PositionForce ? 6 : 9;
    using ClassTraits = Traits;
    using FramePolicy = Frame;
    using CouplingPolicy = Coupling;
    using MeasurePolicy = Measure;
    using NormalPolicy = NormalLaw;
    using ShearPolicy = ShearLaw;

    // The constants in the order of Traits::constants, then the components
    // of the contact-plane vector when the frame takes one.
    template <class... Numbers>
        requires(sizeof...(Numbers) == numArguments && (std::is_arithmetic_v<Numbers> && ...))
    ContactElement(int tag, int node1, int node2, Numbers... numbers)
        : ContactElement(tag, node1, node2, {static_cast<double>(numbers)...}) {}
    ContactElement(int tag, int node1, int node2, const double (&numbers)[numArguments]);
    // An empty element (tag 0, nodes -1, constants 0, no frame) for a restart
    // record to fill.
    ContactElement();

    // False when the frame could not be built (a zero contact-plane vector).
    bool hasFrame() const { return frameBuilt; }
    // False when the normal law could not be set up from the constants (a
    // soft law's cap not found; its message was written).
    bool hasLaw() const { return lawPrepared; }
    const ContactData& data() const { return d; }

    void Print(std::ostream& s, int flag = 0) override;
    // Resolves the nodes, evaluates and commits the first state. A missing
    // node or one with too few DOFs is reported (attachNodes answers -1) and
    // leaves the element without nodes and domain.
    void setDomain(Domain* domain) override;
    int attachNodes(Domain* domain);
    bool isAttached() const { return attached; }

    int getNumExternalNodes() const override { return NEN; }
    const ID& getExternalNodes() override { return connectedExternalNodes; }
    Node** getNodePtrs() override { return nodes; }
    int getNumDOF() override { return NDOF; }
    const ID& getDofList() override { return dofList(); }
    // The DOF count at each node, the same for every contact of the class.
    static const ID& dofList();

    int commitState() override;
    int revertToLastCommit() override;
    int revertToStart() override;
    int update() override;

    // The changes between closed and open are counted at each commit of a
    // contact that can open. A contact slides when it is closed and the
    // tangential part of its tangent holds nothing along some direction (a
    // Coulomb slide, or friction without normal force).
    void restartStatusWatch() override { statusCount.restart(); }
    ContactStatusChanges statusChanges() const override { return statusCount.counted(); }
    bool slides() const override;
    bool open() const override { return NormalLaw::opens && attached && !d.in_contact; }
    // A contact yields by sliding in friction alone: one without friction
    // slides or opens (a gap that opens) and yields nothing.
    MaterialYield materialYield() override {
        if (!(d.friction_ratio > 0.0) && !(d.mu_p_limit > 0.0)) return MaterialYield::cannot;
        return slides() ? MaterialYield::yielded : MaterialYield::elastic;
    }
    ContactStepSwings stepSwings() const override {
        return {NormalLaw::opens ? d.step_swings : 0, d.step_slide_turns, d.step_slide_reversals};
    }
    FrictionPeakPassage takePeakPassage() override { return std::exchange(peakPassage, {}); }
    // Fixes a stress-based contact's area first.
    void layout(std::vector<ContactLayout>& out) override;

    // Each overwrites out (NDOF x NDOF, or NDOF) and returns 0. The damping
    // is the dashpots' alone (zero for a class without them and while the
    // contact is open), the mass zero;
    // the force with inertia adds the dashpots' force on the nodes' relative
    // trial velocity to the resisting force.
    int formTangent(Matrix& out, ElementWork& work) override;
    int formInitialTangent(Matrix& out, ElementWork& work) override;
    int formMass(Matrix& out, ElementWork& work) override;
    int formDamping(Matrix& out, ElementWork& work) override;
    int formResistingForce(Vector& out, ElementWork& work) override;
    int formResistingForceIncInertia(Vector& out, ElementWork& work) override;
    // The dashpots' force on the nodes' relative trial velocity, which acts
    // from node to node: the reactions of a transient run take it.
    int addDampingThroughElement(Vector& force) override;
    // A contact's damping is its dashpots' alone.
    static constexpr const char* ownDamping =
        Traits::dashpots ? "its own dashpots (shear_viscous_damping, axial_viscous_damping) alone"
                         : "nothing: its kind has no dashpots and it forms no damping";
    const char* dampingInPlaceOfFactors() const override { return ownDamping; }

    void zeroLoad() override {}
    int addLoad(ElementalLoad*, double) override { return 0; }
    // A contact takes no elemental load: a face pressure given to it is refused
    // at its statement, naming its type. Its weight is none (it has no mass), so
    // a self weight of it is taken and applies nothing.
    bool takesLoad(ElementLoadKind kind) const override { return kind == ElementLoadKind::selfWeight; }
    int addInertiaLoadToUnbalance(const Vector&) override { return 0; }

    int CheckMesh(std::ostream& checkFile) override;
    // Stress-based contacts: fixes the contact area the first time it finds
    // the element connected to brick faces that give it one (from the exposed
    // brick faces at the two nodes); other contacts have no area.
    void UpdateElement() override;
    // Fixes the area from outside (a pairing container); a value of 0 or
    // less fixes none.
    void setSurfaceArea(double area);
    const std::vector<float>& getElementOutput() override;
    const std::vector<float>& getEnergyDensityElementOutput() override;
    const std::vector<float>& getEnergyElementOutput() override;
    const std::vector<float>& getEnergyTotalOutput() override;
    void energiesWritten() override;

    int sendSelf(int commitTag, Channel& channel) override;
    int receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker& broker) override;
    std::string getElementName() const override { return Traits::name; }
    const char* statementName() const override { return Traits::statement; }

private:
    void computeGap();
    // The law of a closed contact at the gap g, from the committed state
    // that w holds: the local force t, the law's tangent C, the slip; the
    // trial history goes into w. Answers the shear law's branch.
    static int closedLaw(ContactData& w, const Vec3& g, Vec3& t, Mat3& C, Vec3& slip);
    // The derivative of the closed law's force over the gap at the trial
    // gap, by central differences (one-sided where a neighbour takes another
    // branch than the update's own, `branch`, whose force is `force`).
    Mat3 differencedTangent(int branch, const Vec3& force) const;
    // The trial back stress and peak friction become the committed ones.
    void restoreCommittedHistory();
    // Counts the iteration's turn between sticking and sliding, or of its
    // slide's direction, by the branch the shear law took (a law with
    // friction).
    void noteShearState(int branch);
    // The tangent a step starts from at a committed state that slid: zero
    // where it is open, else the shear law's startTangent at the normal
    // law's tangent (a law without one: the tangent it has).
    Mat3 startTangent();
    // The step's counts of changes of state start afresh (a commit, a revert).
    void clearStepSwings();
    // The model check's warning of a contact without an area.
    void reportZeroArea(std::ostream& out) const;
    // Copies the trial state into the committed one; the step's energies are
    // added when countEnergy (not for the commit of the first state).
    void commitTrial(bool countEnergy);
    // Before a step's commit, for a friction with a peak: a step that
    // passed the peak and fell beyond it by more than it resolves is kept
    // (the worst since the record was last taken).
    void notePeakPassage();
    // The dashpots' force in the frame on the nodes' relative trial velocity
    // (of a class with dashpots, attached); zero while the contact is open.
    Vec3 dashpotForce() const;
    // Writes a local 3 x 3 block (in the frame), scaled by factor, over K.
    void assembleLocal(const Mat3& local, double factor, Matrix& K);
    // Adds the coupled contacts' fluid penalty block to a stiffness.
    void addFluidPenalty(Matrix& M);

    ContactData d;
    ID connectedExternalNodes;
    Node* nodes[2] = {nullptr, nullptr};
    bool frameBuilt = false;
    bool lawPrepared = true;
    bool attached = false;
    // Read from a restart record: its first commit is not how it was made.
    bool restored = false;
    // The normal force (a stress-based law's stress) of the first commit.
    double startNormal = 0.0;
    ContactStatusCount statusCount;
    FrictionPeakPassage peakPassage;

    // What the result writer reads of the element, one set for the class.
    static std::vector<float> Element_Output_Vector;
    static std::vector<float> Energy_Density_Element_Output_Vector;
    static std::vector<float> Energy_Element_Output_Vector;
    static std::vector<float> Energy_Total_Output_Vector;
};

#endif
