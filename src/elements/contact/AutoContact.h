#ifndef VESK_ELEMENTS_CONTACT_AUTOCONTACT_H
#define VESK_ELEMENTS_CONTACT_AUTOCONTACT_H

// Automatic contact containers: a two-node element between coincident nodes
// of two meshes that holds the constants of a stress-based contact law and a
// pairing tolerance, but no contact plane. The first time it is asked for a
// response (or checked), it pairs the exposed solid faces at its two nodes
// that look at each other with equal areas, within the tolerance, and makes
// one child contact of its child class per paired node-2 face, oriented
// against that face and carrying its area. From then on it answers for the
// sum of its children. One template over the child class; the twelve
// classes are aliases (AutoContactClasses below).

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "domain/ContactWatch.h"
#include "domain/Element.h"
#include "numerics/ID.h"
#include "elements/contact/ContactClasses.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"

class RecordIO;

// The node-2 face records (4 doubles each: unit normal, area at the node)
// paired with node-1 records, in pairing order: the node-1 records in list
// order, each against the node-2 records not yet paired, in list order; a
// pair needs 1 + n1.n2 and |A1 - A2| / A2 both within the tolerance (a value
// without a number never passes). Trailing values of an incomplete record
// are ignored. With `offset`, node 1's position less node 2's, a node-2
// face also needs node 1 on its outer side, offset.n2 no less than
// -tolerance |offset|: faces of equal size and opposite normals that lie
// back to back (each turned away from the other node) do not meet.
std::vector<int> pairExposedFaces(const std::vector<double>& faces1, const std::vector<double>& faces2,
                                  double tolerance, const double* offset = nullptr);

// The exposed solid faces at a node of the domain: the records every element
// sharing the node reports, in the node's list order. The nodes' element
// lists are formed first when they are not current.
std::vector<double> exposedFacesAt(Domain& domain, Node& node);

template <class Child, class Traits>
class AutoContact : public Element, public ContactWatch {
public:
    using ChildClass = Child;
    static constexpr int NDOF = Child::NDOF;
    // The child's constants (its constructor's numbers less the vector),
    // then the pairing tolerance.
    static constexpr int numParameters = Child::numConstants + 1;
    // The outputs the container writes to the result file (zeros).
    static constexpr int elementOutputs = 9;
    // The class tag, held by the traits (its value is set where the class
    // registers).
    static constexpr const int& classTag = Traits::classTag;

    template <class... Numbers>
        requires(sizeof...(Numbers) == numParameters && (std::is_arithmetic_v<Numbers> && ...))
    AutoContact(int tag, int node1, int node2, Numbers... numbers)
        : AutoContact(tag, node1, node2, {static_cast<double>(numbers)...}) {}
    AutoContact(int tag, int node1, int node2, const double (&numbers)[numParameters]);
    // An empty container (tag 0, nodes -1, constants 0) for a restart record.
    AutoContact();
    ~AutoContact() override;

    void setDomain(Domain* domain) override;
    int getNumExternalNodes() const override { return 2; }
    const ID& getExternalNodes() override { return connectedExternalNodes; }
    Node** getNodePtrs() override { return nodes; }
    int getNumDOF() override { return NDOF; }
    const ID& getDofList() override { return Child::dofList(); }

    // Passed on to every child, in order. A revert reaches the children too:
    // a child whose nodes come back to the committed gap would otherwise
    // keep the force of the failed trial.
    int commitState() override;
    int revertToLastCommit() override;
    int revertToStart() override;
    int update() override;

    // The children's answers: their quick changes summed, timed by the
    // earliest; sliding when one of them slides.
    void restartStatusWatch() override;
    ContactStatusChanges statusChanges() const override;
    // The worst of its contacts' records, each taken.
    FrictionPeakPassage takePeakPassage() override;
    bool slides() const override;
    // Its children's answers together (none paired: none can yield).
    MaterialYield materialYield() override {
        MaterialYield found = MaterialYield::cannot;
        for (const auto& c : children) found |= c->materialYield();
        return found;
    }
    // Open when it made contacts and each of them is open.
    bool open() const override;
    ContactStepSwings stepSwings() const override;
    // The children's layouts (pairing first); nothing paired, the tolerance.
    void layout(std::vector<ContactLayout>& out) override;
    bool pairedNothing() override;
    double pairingTolerance() const override { return tolerance(); }

    // Sums of the children's answers (zero without children), formed into
    // the caller's storage; all but the mass pair the container first.
    int formTangent(Matrix& out, ElementWork& work) override;
    int formInitialTangent(Matrix& out, ElementWork& work) override;
    int formMass(Matrix& out, ElementWork& work) override;
    int formDamping(Matrix& out, ElementWork& work) override;
    int formResistingForce(Vector& out, ElementWork& work) override;
    int formResistingForceIncInertia(Vector& out, ElementWork& work) override;
    // The damping of the contacts it pairs: their dashpots', whose forces
    // act from node to node (the reactions of a transient run take them).
    const char* dampingInPlaceOfFactors() const override { return Child::ownDamping; }
    int addDampingThroughElement(Vector& force) override {
        for (auto& c : children) c->addDampingThroughElement(force);
        return 0;
    }
    void zeroLoad() override {}
    int addLoad(ElementalLoad*, double) override { return 0; }
    // A contact takes no elemental load: a face pressure given to it is refused
    // at its statement, naming its type. Its weight is none (it has no mass), so
    // a self weight of it is taken and applies nothing.
    bool takesLoad(ElementLoadKind kind) const override { return kind == ElementLoadKind::selfWeight; }
    int addInertiaLoadToUnbalance(const Vector&) override { return 0; }

    // Pairs the faces and makes the children, once (also when nothing
    // pairs). A container whose setDomain failed never pairs.
    void UpdateElement() override;
    int CheckMesh(std::ostream& checkFile) override;
    void Print(std::ostream& s, int flag = 0) override;
    const std::vector<float>& getElementOutput() override { return Element_Output_Vector; }
    std::string getElementName() const override { return Traits::name; }
    // The pairing form of its child's statement.
    const char* statementName() const override { return Child::ClassTraits::statement; }

    int sendSelf(int commitTag, Channel& channel) override;
    int receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker& broker) override;

    double parameter(int i) const { return parameters[i]; }
    double tolerance() const { return parameters[numParameters - 1]; }
    bool isPaired() const { return pairingDone; }
    // Whether setDomain found both nodes with the DOFs the children need.
    bool isConnected() const { return connected; }
    int numContactElements() const { return static_cast<int>(children.size()); }
    Child& child(int i) { return *children[i]; }

private:
    // out = the sum of what each child forms with form; each child forms
    // into scratch of the work first.
    template <class Out>
    int sumChildren(Out& out, ElementWork& work, int (Child::*form)(Out&, ElementWork&));
    void zeroRule();

    // What the restart record holds besides the damping factors. A record is
    // read into a state of its own, which the container takes only when the
    // whole record was read.
    struct RecordState {
        int tag = 0;
        std::vector<std::unique_ptr<Child>> children;
        double parameters[numParameters] = {};
        bool pairingDone = false;
        std::string stiffnessType, dampingType;
        ID nodes;
    };
    static void record(RecordIO& r, RecordState& s);

    double parameters[numParameters] = {};
    bool pairingDone = false;
    bool connected = false;  // setDomain found both nodes with enough DOFs
    std::vector<std::unique_ptr<Child>> children;
    ID connectedExternalNodes;
    Node* nodes[2] = {nullptr, nullptr};

    static std::vector<float> Element_Output_Vector;
};

namespace auto_contact_traits {
#define VESK_AUTO_TRAITS(Class)                                \
    struct Auto_##Class##Traits {                              \
        static const int classTag;                             \
        static constexpr const char name[] = "Auto_" #Class;   \
    };
VESK_AUTO_TRAITS(HardContact_LEPPSM)
VESK_AUTO_TRAITS(HardContact_NLHPSM)
VESK_AUTO_TRAITS(HardContact_NLHSPSM)
VESK_AUTO_TRAITS(SoftContact_LEPPSM)
VESK_AUTO_TRAITS(SoftContact_NLHPSM)
VESK_AUTO_TRAITS(SoftContact_NLHSPSM)
VESK_AUTO_TRAITS(CoupledHardContact_LEPPSM)
VESK_AUTO_TRAITS(CoupledHardContact_NLHPSM)
VESK_AUTO_TRAITS(CoupledHardContact_NLHSPSM)
VESK_AUTO_TRAITS(CoupledSoftContact_LEPPSM)
VESK_AUTO_TRAITS(CoupledSoftContact_NLHPSM)
VESK_AUTO_TRAITS(CoupledSoftContact_NLHSPSM)
#undef VESK_AUTO_TRAITS
}  // namespace auto_contact_traits

// The twelve containers, X(child class).
#define VESK_AUTO_CONTACT_CLASSES(X) \
    X(HardContact_LEPPSM)            \
    X(HardContact_NLHPSM)            \
    X(HardContact_NLHSPSM)           \
    X(SoftContact_LEPPSM)            \
    X(SoftContact_NLHPSM)            \
    X(SoftContact_NLHSPSM)           \
    X(CoupledHardContact_LEPPSM)     \
    X(CoupledHardContact_NLHPSM)     \
    X(CoupledHardContact_NLHSPSM)    \
    X(CoupledSoftContact_LEPPSM)     \
    X(CoupledSoftContact_NLHPSM)     \
    X(CoupledSoftContact_NLHSPSM)

#define VESK_DECLARE_AUTO_CONTACT(Child)                                                   \
    using Auto_##Child = AutoContact<Child, auto_contact_traits::Auto_##Child##Traits>; \
    extern template class AutoContact<Child, auto_contact_traits::Auto_##Child##Traits>;

VESK_AUTO_CONTACT_CLASSES(VESK_DECLARE_AUTO_CONTACT)

#endif
