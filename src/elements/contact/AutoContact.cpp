// Automatic contact containers: the pairing routine and the template,
// compiled here once for each of the twelve classes.

#include "elements/contact/AutoContact.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "domain/Channel.h"
#include "domain/Domain.h"
#include "domain/MissingTags.h"
#include "domain/ElementWork.h"
#include "domain/ClassRegistry.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/Node.h"
#include "domain/RecordIO.h"
#include "output/ElementClassTable.h"

// The matching is greedy and does not stop at the first partner: the inner loop runs on after a
// match, so one node-1 face can take several node-2 faces, while each node-2 face is taken at most
// once. The result holds indices of node-2 records, not of doubles, so callers multiply them by 4.
// With either list empty it returns an empty vector.
std::vector<int> pairExposedFaces(const std::vector<double>& faces1, const std::vector<double>& faces2,
                                  double tolerance, const double* offset) {
    const std::size_t n1 = faces1.size() / 4, n2 = faces2.size() / 4;
    // The length of the offset makes the side test relative to the distance between the nodes. For
    // coincident nodes both sides of that test are 0, so it passes every face.
    const double apart =
        offset == nullptr ? 0.0 : std::sqrt(offset[0] * offset[0] + offset[1] * offset[1] + offset[2] * offset[2]);
    std::vector<int> selected;
    std::vector<bool> taken(n2, false);
    for (std::size_t i = 0; i < n1; ++i) {
        const double* a = &faces1[4 * i];
        for (std::size_t j = 0; j < n2; ++j) {
            if (taken[j]) continue;
            const double* b = &faces2[4 * j];
            // For unit normals this is 1 plus the cosine of the angle between them: exactly
            // opposed normals give 0, perpendicular ones 1, equal ones 2. A tolerance of 0.01
            // accepts normals up to about 8 degrees from opposed.
            const double facing = ((a[0] * b[0] + a[1] * b[1]) + a[2] * b[2]) + 1.0;
            // The comparison is negated rather than written as tolerance < value because every
            // ordered comparison with NaN is false: in this form a NaN is skipped, in the other it
            // would pair.
            if (!(tolerance >= std::fabs(facing))) continue;
            // The ratio is taken to the node-2 area, so the two lists are not interchangeable:
            // areas 1.00 and 1.05 give 0.0476 in this order and 0.05 when swapped. A node-2 area
            // of 0 gives infinity or NaN, which a finite tolerance rejects.
            const double areaRatio = std::fabs(a[3] - b[3]) / b[3];
            if (!(tolerance >= areaRatio)) continue;
            // With offset (0, 0, 0.1) and tolerance 0.01 the limit is -0.001: a node-2 normal (0,
            // 0, 1) gives 0.1 and stays, while (0, 0, -1) gives -0.1 and is skipped.
            if (offset != nullptr && !(offset[0] * b[0] + offset[1] * b[1] + offset[2] * b[2] >= -tolerance * apart))
                continue;
            // Marking by node-2 index keeps a later node-1 face from making a second contact on
            // the same face, which would count its area twice.
            taken[j] = true;
            selected.push_back(static_cast<int>(j));
        }
    }
    return selected;
}

// The records of all elements are joined end to end, four doubles per face. Their order follows
// the node's element list, and through the pairing it also fixes the order of the container's
// children.
std::vector<double> exposedFacesAt(Domain& domain, Node& node) {
    // The lists of a node's elements, formed now when the model changed
    // since (or they were never formed): an early pairing would otherwise
    // find nothing for good.
    if (!domain.elementsSharedPerNodeCurrent()) domain.formElementsSharedPerNode();
    std::vector<double> faces;
    for (int tag : node.elementsSharedList())
        if (Element* element = domain.getElement(tag)) {
            const std::vector<double> found = element->getExposedSurfaceNormalsAndArea(node.getTag());
            faces.insert(faces.end(), found.begin(), found.end());
        }
    return faces;
}

#define VESK_AUTO_TEMPLATE template <class Child, class Traits>
#define VESK_AUTO AutoContact<Child, Traits>

// One vector for all containers of a class, not one per element: writing to it for one container
// would change what the others report.
VESK_AUTO_TEMPLATE std::vector<float> VESK_AUTO::Element_Output_Vector(elementOutputs, 0.0f);

namespace {

// The position of a child constant among the container's parameters, -1
// when the child has none.
template <class Child>
constexpr int positionOf(double ContactData::*field) {
    // The constants are pointers to members of ContactData, so a field is found by comparing
    // pointers. The index is the same one the container uses in parameters, and since the function
    // is constexpr it can be resolved at compile time.
    const auto& constants = Child::ClassTraits::constants;
    for (int i = 0; i < Child::numConstants; ++i)
        if (constants[i] == field) return i;
    return -1;
}

// The record's order of the parameters (pairingDone at entry 6, then the
// softening constants, the soft law's, the fluid penalty, the tolerance):
// positions among the container's parameters, -2 for pairingDone.
template <class Child>
std::vector<int> recordOrder() {
    using D = ContactData;
    // Child classes hold their normal stiffness under one of two fields; whichever the child has
    // becomes entry 0 of the record.
    const int normal = positionOf<Child>(&D::axial_stiffness) >= 0 ? positionOf<Child>(&D::axial_stiffness)
                                                                  : positionOf<Child>(&D::initial_axial_stiffness);
    // These positions are taken without a test for -1, so a child class must have each of these
    // constants: record() uses the entries directly as indices into parameters.
    std::vector<int> order{normal,
                           positionOf<Child>(&D::shear_stiffness),
                           positionOf<Child>(&D::axial_viscous_damping),
                           positionOf<Child>(&D::shear_viscous_damping),
                           positionOf<Child>(&D::friction_ratio),
                           positionOf<Child>(&D::shear_zone),
                           -2};
    // Constants the child lacks leave no gap, so the record's length depends on the class: a child
    // with two of these seven has 7 + 2 + 1 = 10 entries. Reordering the list would make existing
    // records load into the wrong parameters.
    for (double D::*field : {&D::softening_rate, &D::peak_plateau, &D::mu_p_limit, &D::mu_p_decay_rate,
                             &D::stiffening_rate, &D::max_axial_stiffness, &D::axial_penalty_stiffness})
        if (positionOf<Child>(field) >= 0) order.push_back(positionOf<Child>(field));
    order.push_back(Child::numConstants);  // the tolerance
    return order;
}

}  // namespace

// Only stores the tags and numbers. Nodes are looked up in setDomain, and contacts are made by
// UpdateElement, when the faces around the nodes can be asked for.
VESK_AUTO_TEMPLATE
VESK_AUTO::AutoContact(int tag, int node1, int node2, const double (&numbers)[numParameters])
    : Element(tag, classTag), connectedExternalNodes(2) {
    for (int i = 0; i < numParameters; ++i) parameters[i] = numbers[i];
    connectedExternalNodes(0) = node1;
    connectedExternalNodes(1) = node2;
    zeroRule();
}

VESK_AUTO_TEMPLATE
VESK_AUTO::AutoContact() : Element(0, classTag), connectedExternalNodes(2) {
    connectedExternalNodes(0) = connectedExternalNodes(1) = -1;
}

VESK_AUTO_TEMPLATE
VESK_AUTO::~AutoContact() = default;

// A residual friction of 0, or else a shear stiffness of 0, turns both off.
VESK_AUTO_TEMPLATE
void VESK_AUTO::zeroRule() {
    constexpr int mu = positionOf<Child>(&ContactData::friction_ratio);
    constexpr int kt = positionOf<Child>(&ContactData::shear_stiffness);
    // The test is for exact zeros. With friction 0.3 and shear stiffness 0 both end as 0. It runs
    // before any child exists, so the children built from parameters receive the pair already
    // adjusted.
    if (parameters[mu] == 0.0 || parameters[kt] == 0.0) parameters[mu] = parameters[kt] = 0.0;
}

// Resolves the two node tags and checks their DOFs before marking the container connected.
// UpdateElement depends on that mark, because it uses both node pointers without testing them.
VESK_AUTO_TEMPLATE
void VESK_AUTO::setDomain(Domain* domain) {
    if (domain == nullptr) {
        nodes[0] = nodes[1] = nullptr;
        connected = false;
        return;
    }
    nodes[0] = domain->getNode(connectedExternalNodes(0));
    nodes[1] = domain->getNode(connectedExternalNodes(1));
    if (nodes[0] == nullptr || nodes[1] == nullptr) {
        nodesExistOrRefuse(*domain, statementName(), getTag(), &connectedExternalNodes(0), 2);
        return;
    }
    const ID& dofs = Child::dofList();
    if (nodes[0]->getNumberDOF() < dofs(0) || nodes[1]->getNumberDOF() < dofs(1)) {
        // When both nodes have too few DOFs, the message names the first.
        const int a = nodes[0]->getNumberDOF() < dofs(0) ? 0 : 1;
        refuseElement(std::string("add element type ") + statementName(), getTag(),
                      "node " + std::to_string(connectedExternalNodes(a)) + " has " +
                          std::to_string(nodes[a]->getNumberDOF()) + " DOFs, where the container's node " +
                          std::to_string(a + 1) + " needs at least " + std::to_string(dofs(a)));
        return;
    }
    connected = true;
    // Each child (restored from a restart record) forms its trial state on
    // the nodes and takes it as committed without counting a step: a commit
    // here would count the last step's energies again at every restart.
    for (auto& c : children) {
        // The contacts it made count from where its nodes stood when the
        // container joined the model.
        c->shareActivationDisplacements(*this);
        // This loop finds children only if they already exist, as after receiveSelf. A new
        // container has none here; its children get their domain in UpdateElement.
        c->setDomain(domain);
    }
    DomainComponent::setDomain(domain);
}

// Committing, updating and reverting do not pair: until a response, a layout or a check has been
// asked for, there are no children and these calls pass over an empty list.
VESK_AUTO_TEMPLATE
int VESK_AUTO::commitState() {
    for (auto& c : children) c->commitState();
    return 0;
}
VESK_AUTO_TEMPLATE
void VESK_AUTO::restartStatusWatch() {
    for (auto& c : children) c->restartStatusWatch();
}
VESK_AUTO_TEMPLATE
ContactStatusChanges VESK_AUTO::statusChanges() const {
    ContactStatusChanges all;
    for (const auto& c : children) {
        const ContactStatusChanges one = c->statusChanges();
        // The time is compared before the count is added, because a total of 0 marks that no time
        // has been taken yet. Children with 2 changes from time 0.5, none, and 3 from time 0.2
        // give 5 changes from 0.2; the child without changes does not affect the time.
        if (one.quick > 0 && (all.quick == 0 || one.firstTime < all.firstTime)) all.firstTime = one.firstTime;
        all.quick += one.quick;
    }
    return all;
}
VESK_AUTO_TEMPLATE
FrictionPeakPassage VESK_AUTO::takePeakPassage() {
    FrictionPeakPassage worst;
    for (auto& c : children) {
        const FrictionPeakPassage one = c->takePeakPassage();
        // The first record that passed replaces the default one outright, so worseThan is asked
        // only between two records that both passed. The loop has no early exit: each child's
        // record has to be taken.
        if (one.passed && (!worst.passed || one.worseThan(worst))) worst = one;
    }
    return worst;
}
VESK_AUTO_TEMPLATE
bool VESK_AUTO::slides() const {
    for (const auto& c : children)
        if (c->slides()) return true;
    return false;
}
VESK_AUTO_TEMPLATE
bool VESK_AUTO::open() const {
    for (const auto& c : children)
        if (!c->open()) return false;
    // The loop also falls through for a container without children, which must not count as open.
    return !children.empty();
}
// Each of the three maxima is taken on its own, so they can come from different children: swings
// of 3 open-closed in one child and 4 stick-slide in another are reported together.
VESK_AUTO_TEMPLATE
ContactStepSwings VESK_AUTO::stepSwings() const {
    ContactStepSwings most;
    for (const auto& c : children) {
        const ContactStepSwings one = c->stepSwings();
        most.openClosed = std::max(most.openClosed, one.openClosed);
        most.stickSlide = std::max(most.stickSlide, one.stickSlide);
        most.reversals = std::max(most.reversals, one.reversals);
    }
    return most;
}
VESK_AUTO_TEMPLATE
void VESK_AUTO::layout(std::vector<ContactLayout>& out) {
    UpdateElement();
    for (auto& c : children) c->layout(out);
}
VESK_AUTO_TEMPLATE
bool VESK_AUTO::pairedNothing() {
    UpdateElement();
    // A container that is not connected answers false: it never looked for faces, so it cannot be
    // said to have found none.
    return connected && children.empty();
}
VESK_AUTO_TEMPLATE
int VESK_AUTO::revertToLastCommit() {
    for (auto& c : children) c->revertToLastCommit();
    return 0;
}
// The children are kept and pairingDone stays set, so a restart of the analysis reuses the same
// contacts and does not pair again.
VESK_AUTO_TEMPLATE
int VESK_AUTO::revertToStart() {
    for (auto& c : children) c->revertToStart();
    return 0;
}
VESK_AUTO_TEMPLATE
int VESK_AUTO::update() {
    for (auto& c : children) c->update();
    return 0;
}

namespace {
// Where a container's children form, one at a time, before their answers are
// added up: one set per thread's work and container size.
template <int NDOF>
struct ChildAnswers {
    Matrix matrix = Matrix(NDOF, NDOF);
    Vector vector = Vector(NDOF);
    // The argument is never read; its type picks the matrix or the vector, which lets sumChildren
    // be written once for both kinds of answer.
    Matrix& of(Matrix*) { return matrix; }
    Vector& of(Vector*) { return vector; }
};
}  // namespace

// Each public form method passes the matching member function of the child, so one loop serves
// matrices and vectors. Without children the answer is zero and the result is success.
VESK_AUTO_TEMPLATE
template <class Out>
int VESK_AUTO::sumChildren(Out& out, ElementWork& work, int (Child::*form)(Out&, ElementWork&)) {
    out.Zero();
    if (children.empty()) return 0;
    // The same storage is reused for each child and is not cleared in between, so every child's
    // form method must write its whole answer rather than add to what it finds.
    Out& one = work.scratch<ChildAnswers<NDOF>>().of(static_cast<Out*>(nullptr));
    int result = 0;
    for (auto& c : children) {
        // A failing child sets the result to -1 but does not end the loop: the remaining children
        // are still formed and added.
        if (((*c).*form)(one, work) < 0) result = -1;
        out += one;
    }
    return result;
}

VESK_AUTO_TEMPLATE
int VESK_AUTO::formTangent(Matrix& out, ElementWork& work) {
    UpdateElement();
    return sumChildren(out, work, &Child::formTangent);
}
VESK_AUTO_TEMPLATE
int VESK_AUTO::formInitialTangent(Matrix& out, ElementWork& work) {
    UpdateElement();
    return sumChildren(out, work, &Child::formInitialTangent);
}
VESK_AUTO_TEMPLATE
int VESK_AUTO::formDamping(Matrix& out, ElementWork& work) {
    UpdateElement();
    return sumChildren(out, work, &Child::formDamping);
}
// Asked for before anything else, this gives a zero matrix and leaves pairingDone unset, so the
// next response still pairs.
VESK_AUTO_TEMPLATE
int VESK_AUTO::formMass(Matrix& out, ElementWork& work) { return sumChildren(out, work, &Child::formMass); }
VESK_AUTO_TEMPLATE
int VESK_AUTO::formResistingForce(Vector& out, ElementWork& work) {
    UpdateElement();
    return sumChildren(out, work, &Child::formResistingForce);
}
VESK_AUTO_TEMPLATE
int VESK_AUTO::formResistingForceIncInertia(Vector& out, ElementWork& work) {
    UpdateElement();
    return sumChildren(out, work, &Child::formResistingForceIncInertia);
}

VESK_AUTO_TEMPLATE
void VESK_AUTO::UpdateElement() {
    // An early return here leaves pairingDone unset, so an unconnected container can still pair on
    // a later call. A container restored with pairingDone set keeps the children from its record.
    if (pairingDone || !connected) return;
    Domain* domain = getDomain();
    if (domain == nullptr) return;
    const std::vector<double> faces1 = exposedFacesAt(*domain, *nodes[0]);
    const std::vector<double> faces2 = exposedFacesAt(*domain, *nodes[1]);
    const Vector& x1 = nodes[0]->getCrds();
    const Vector& x2 = nodes[1]->getCrds();
    const double offset[3] = {x1(0) - x2(0), x1(1) - x2(1), x1(2) - x2(2)};
    const std::vector<int> selected = pairExposedFaces(faces1, faces2, tolerance(), offset);
    // Holds the child's constants followed by the three components of its direction. The
    // tolerance, last in parameters, is not copied, since it belongs to the pairing alone.
    double numbers[Child::numArguments];
    for (int i = 0; i < Child::numConstants; ++i) numbers[i] = parameters[i];
    children.reserve(selected.size());
    for (int j : selected) {
        const double* face = &faces2[4 * static_cast<std::size_t>(j)];
        // The direction is the node-2 face's outward normal reversed: a face looking along (0, 0,
        // 1) gives its child (0, 0, -1).
        for (int k = 0; k < 3; ++k) numbers[Child::numConstants + k] = -face[k];
        // All children carry the container's tag and its two nodes, so a tag alone does not tell
        // them apart; they differ in direction and area.
        auto child = std::make_unique<Child>(getTag(), connectedExternalNodes(0), connectedExternalNodes(1), numbers);
        // The area and the activation displacements are given before setDomain, because the child
        // forms its trial state on the nodes there.
        child->setSurfaceArea(face[3]);
        child->shareActivationDisplacements(*this);
        child->setDomain(domain);
        children.push_back(std::move(child));
    }
    if (children.empty())
        std::cerr << "WARNING: " << Traits::name << " element " << getTag() << ": no exposed solid faces of equal area "
                  << "face each other at its nodes " << connectedExternalNodes(0) << " and "
                  << connectedExternalNodes(1)
                  << ", so it makes no contact and carries nothing: check that each node lies on an exposed face of "
                     "a brick and that the faces match\n";
    // Set even when no face matched, so the search and its warning happen once instead of at every
    // response.
    pairingDone = true;
}

VESK_AUTO_TEMPLATE
int VESK_AUTO::CheckMesh(std::ostream& checkFile) {
    if (nodes[0] != nullptr && nodes[1] != nullptr) {
        const Vector& x1 = nodes[0]->getCrds();
        const Vector& x2 = nodes[1]->getCrds();
        // The comparison is exact, so the smallest difference is written to the check file. It is
        // only a notice: pairing goes ahead, and it puts no limit on the distance between the
        // nodes.
        if (x1(0) != x2(0) || x1(1) != x2(1) || x1(2) != x2(2))
            checkFile << "Warning!!! Contact Element number (" << getTag()
                      << "): has non-equal coordinates for the contact node pairs!" << std::endl;
    }
    // Pairing here brings the warning about unmatched faces out during the check instead of at the
    // first response.
    UpdateElement();
    return 0;
}

VESK_AUTO_TEMPLATE
void VESK_AUTO::Print(std::ostream& s, int flag) {
    if (flag < 0) return;
    s << " Auto_" << Traits::name << ", tag =  " << getTag() << std::endl;
    s << " \t Node " << connectedExternalNodes(0) << " " << connectedExternalNodes(1) << std::endl;
    s << " \t Printing out the connected contact elements generated for the given node pair " << std::endl;
    // Printing does not pair, so a container that has not yet been asked for a response shows its
    // nodes and no contacts.
    for (auto& c : children) c->Print(s, 0);
}

// The record: ID (tag, child count, first child's tag), the children's own
// records, the parameters (record order), the two damping names, the node
// tags.
VESK_AUTO_TEMPLATE
void VESK_AUTO::record(RecordIO& r, RecordState& s) {
    // Names the part about to be exchanged, so it is called ahead of each transfer. Both
    // directions run through this one routine, which keeps the order of sending and reading the
    // same.
    auto failing = [&](const char* what) {
        r.failingWith("WARNING " + std::string(Traits::name) +
                      (r.sending() ? "::sendSelf() - " : "::receiveSelf() - ") + std::to_string(s.tag) +
                      (r.sending() ? " failed to send " : " failed to recieve ") + what + "\n");
    };
    failing("ID idData");
    // When receiving, the state has no children yet, so count starts at 0 and takes its value from
    // the record.
    int count = static_cast<int>(s.children.size());
    int firstChild = s.children.empty() ? 0 : s.children.front()->getTag();
    r.ints(s.tag, count, firstChild);
    if (!r.ok()) return;
    // A count of 0 is valid: the container either had not paired or had found nothing, and the
    // pairingDone entry tells the two apart.
    if (count < 0) {
        const std::string fault = "WARNING " + std::string(Traits::name) + "::receiveSelf() - " +
                                  std::to_string(s.tag) + " has a child count of " + std::to_string(count) +
                                  ": the record is not a container's\n";
        r.refuse(fault.c_str());
        return;
    }
    // A child reports its own failure.
    r.failingWith("");
    // Empty children are made first, so the loop below can send or fill them in the same way.
    if (r.receiving())
        for (int i = 0; i < count; ++i) s.children.push_back(std::make_unique<Child>());
    for (auto& child : s.children) r.object(*child);
    const std::vector<int> order = recordOrder<Child>();
    Vector floatData(static_cast<int>(order.size()));
    if (r.sending())
        for (std::size_t i = 0; i < order.size(); ++i)
            floatData(static_cast<int>(i)) = order[i] == -2 ? (s.pairingDone ? 1.0 : 0.0) : s.parameters[order[i]];
    failing("Vector floatData");
    r.vector(floatData);
    // Values are unpacked only after the whole vector arrived, so a failed transfer leaves the
    // state's parameters at their defaults.
    if (r.receiving() && r.ok())
        for (std::size_t i = 0; i < order.size(); ++i) {
            const double value = floatData(static_cast<int>(i));
            if (order[i] == -2)
                s.pairingDone = value != 0.0;
            else
                s.parameters[order[i]] = value;
        }
    failing("String stiffness_type");
    r.string(s.stiffnessType);
    failing("String damping_type");
    r.string(s.dampingType);
    failing("ID connectedExternalNodes");
    r.id(s.nodes);
    // The container indexes entries 0 and 1 of the node tags without a check, so a list of any
    // other length is refused.
    if (r.receiving() && r.ok() && s.nodes.size() != 2)
        r.refuse(("WARNING " + std::string(Traits::name) + "::receiveSelf() - " + std::to_string(s.tag) +
                  " failed to recieve ID connectedExternalNodes\n")
                     .c_str());
}

VESK_AUTO_TEMPLATE
int VESK_AUTO::sendSelf(int commitTag, Channel& channel) {
    // The children are held by unique_ptr and cannot be copied, so they are lent to the state and
    // moved back after the record is written, whether or not it succeeded. The initialisers follow
    // the order of RecordState's members.
    RecordState s{getTag(), std::move(children), {}, pairingDone, getDamping_stiffnesstype(), getDamping_type(),
                  connectedExternalNodes};
    std::copy(std::begin(parameters), std::end(parameters), s.parameters);
    RecordIO r(channel, 0, commitTag, "");
    record(r, s);
    children = std::move(s.children);
    return r.result();
}

// A record that fails anywhere leaves the container as it was.
VESK_AUTO_TEMPLATE
int VESK_AUTO::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker& broker) {
    RecordState s;
    s.tag = getTag();
    RecordIO r(channel, broker, 0, commitTag, "");
    record(r, s);
    // Children already read belong to the local state and are destroyed with it.
    if (!r.ok()) return r.result();
    setTag(s.tag);
    activationFromRecord();
    // The previous children are destroyed here. The new ones have no domain until setDomain hands
    // it to them.
    children = std::move(s.children);
    std::copy(std::begin(s.parameters), std::end(s.parameters), parameters);
    pairingDone = s.pairingDone;
    // The record carries only the two names, so the container's present four factors are passed
    // back unchanged.
    if (!s.dampingType.empty())
        setDampingFactors(getDamping_a0(), getDamping_a1(), getDamping_a2(), getDamping_a3(), s.stiffnessType,
                          s.dampingType);
    // Only the tags are taken; the node pointers are looked up by the next setDomain.
    connectedExternalNodes = s.nodes;
    return 0;
}

#define VESK_INSTANTIATE_AUTO_CONTACT(Child) \
    template class AutoContact<Child, auto_contact_traits::Auto_##Child##Traits>;

// The header declares these instantiations extern, so other sources that use the containers link
// against the code generated here.
VESK_AUTO_CONTACT_CLASSES(VESK_INSTANTIATE_AUTO_CONTACT)

// The class tag of each container, X(child class, tag). Restart records and
// result files name the classes by these numbers.
#define VESK_AUTO_CONTACT_CLASS_TAGS(X) \
    X(HardContact_LEPPSM, 113)          \
    X(HardContact_NLHPSM, 114)          \
    X(HardContact_NLHSPSM, 115)         \
    X(CoupledHardContact_LEPPSM, 116)   \
    X(CoupledHardContact_NLHPSM, 117)   \
    X(CoupledHardContact_NLHSPSM, 118)  \
    X(SoftContact_LEPPSM, 119)          \
    X(SoftContact_NLHPSM, 120)          \
    X(SoftContact_NLHSPSM, 121)         \
    X(CoupledSoftContact_LEPPSM, 122)   \
    X(CoupledSoftContact_NLHPSM, 123)   \
    X(CoupledSoftContact_NLHSPSM, 124)

namespace {
// The result file describes a container as its child, with the container's
// own element outputs.
template <class Auto>
constexpr ElementDescription containerDescription() {
    // Starts from a copy of the child's description and replaces only the number of outputs, which
    // for a container is 9.
    ElementDescription description = contactDescription<typename Auto::ChildClass>();
    description.outputs = Auto::elementOutputs;
    return description;
}
}  // namespace

// The tag is a constant initialiser, so it is set before the two registrations run at program
// start. For HardContact_LEPPSM it sets 113 and registers the name Auto_HardContact_LEPPSM. The
// bools exist only to make the calls run. The factory returns an empty container, owned by the
// caller, for receiveSelf to fill.
#define VESK_REGISTER_AUTO_CONTACT(Child, tag)                                                               \
    const int auto_contact_traits::Auto_##Child##Traits::classTag = tag;                                     \
    namespace {                                                                                              \
    [[maybe_unused]] const bool vesk_registered_Auto_##Child = class_registry::registerFactory<Element>(     \
        Auto_##Child::classTag, "Auto_" #Child, []() -> Element* { return new Auto_##Child(); });            \
    [[maybe_unused]] const bool vesk_described_Auto_##Child =                                                \
        element_class_table::add(Auto_##Child::classTag, containerDescription<Auto_##Child>());              \
    }

// A new container needs an entry in this tag list as well as in the header's two lists: without
// one its classTag has no definition and the program does not link.
VESK_AUTO_CONTACT_CLASS_TAGS(VESK_REGISTER_AUTO_CONTACT)
