#include "domain/Domain.h"

#include "domain/FEM_ObjectBroker.h"
#include "numerics/MovableObject.h"

#include <iomanip>
#include <iostream>
#include <limits>

#include <unistd.h>

#include "domain/AccelerationField.h"
#include "domain/Damping.h"
#include "domain/Element.h"
#include "domain/ElementalLoad.h"
#include "domain/LoadPattern.h"
#include "domain/MP_Constraint.h"
#include "domain/NodalLoad.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"
#include "numerics/ArrayOfTaggedObjects.h"
#include "numerics/Graph.h"
#include "numerics/LeftToExit.h"

Domain* ops_TheActiveDomain = nullptr;
double ops_Dt = 0.0;

Domain::IntegrationMethodSetter Domain::integrationSetterLT = nullptr;
Domain::IntegrationMethodSetter Domain::integrationSetterST = nullptr;

namespace {
// Starting capacities; the containers grow on demand.
constexpr std::array<int, 14> kInitialSizes = {4096, 4096, 32, 32, 32, 32, 32,
                                               32,   256,  10, 10, 256, 256, 32};
// Class tags of the two Domain Reduction Method patterns that read HDF5 files.
constexpr int kDrmHdf5Pattern = 310000;
constexpr int kDrmForceHdf5Pattern = 310002;
}  // namespace

Domain::Domain() : Domain(kInitialSizes) {}

Domain::Domain(int nodes, int elements, int sps, int mps, int loadPatterns, int uniaxialMaterials,
               int ndMaterials, int ndMaterialLTs, int ndMaterialSTs, int sections,
               int sectionRepresents, int multipleSupports, int accelerationFields, int dampings)
    : Domain(std::array<int, NumStores>{elements, nodes, uniaxialMaterials, ndMaterials, ndMaterialLTs,
                                        ndMaterialSTs, sections, sectionRepresents, multipleSupports,
                                        accelerationFields, dampings, sps, mps, loadPatterns}) {
    addAccelerationField(new AccelerationField(0, 0.0, 0.0, 0.0));
    addDamping(new Rayleigh(0, 0.0, 0.0, "Initial_Stiffness"));
}

Domain::Domain(const std::array<int, NumStores>& initialSizes) {
    for (int s = 0; s < NumStores; ++s) containers[s] = std::make_unique<ArrayOfTaggedObjects>(initialSizes[s]);
    theElementIter = std::make_unique<SingleDomEleIter>(*containers[Elements]);
    theNodeIter = std::make_unique<SingleDomNodIter>(*containers[Nodes]);
    theSPIter = std::make_unique<SingleDomSP_Iter>(*containers[SPs]);
    theMPIter = std::make_unique<SingleDomMP_Iter>(*containers[MPs]);
    theLoadPatternIter = std::make_unique<SingleDomLoadPatternIter>(*containers[LoadPatterns]);
    allSPIter = std::make_unique<SingleDomAllSP_Iter>(*this);
    resetPhysicalBounds();
}

Domain::~Domain() {
    clearAll();
    // Sections, section representations and multi-support patterns are
    // deleted with the Domain; the stores' objects are not the Domain's.
    for (Store s : {Sections, SectionRepresents, MultipleSupports}) containers[s]->clearAll(true);
    if (ops_TheActiveDomain == this) ops_TheActiveDomain = nullptr;
}

void Domain::resetPhysicalBounds() {
    constexpr double inf = std::numeric_limits<double>::infinity();
    physicalBounds = Vector(6);
    for (int i = 0; i < 6; i += 2) {
        physicalBounds(i) = inf;
        physicalBounds(i + 1) = -inf;
    }
}

void Domain::raiseMax(Store store, int tag) {
    if (tag > maxTags[store]) maxTags[store] = tag;
}

TaggedObject* Domain::component(Store store, int tag) { return containers[store]->getComponentPtr(tag); }

bool Domain::isCosseratMaterial(TaggedObject* material) {
    const auto* movable = dynamic_cast<MovableObject*>(material);
    if (movable == nullptr) return false;
    const int classTag = movable->getClassTag();
    // The two kinds' tags do not overlap: a Cosserat material's tag is one
    // its classes register with the broker.
    return BrokerEntries<Cosserat3DMaterial>::has(classTag);
}

TaggedObject* Domain::takeOut(Store store, int tag) {
    TaggedObject* object = containers[store]->removeComponent(tag);
    if (object != nullptr) domainChange();
    return object;
}

// ------------------------------------------------------------------ adding

namespace {

// The result file indexes nodes and elements by tag: its index lists (and the
// writer's buffers of them) hold one entry per tag up to the largest, four
// ints per node tag and eleven per element tag. A tag whose lists would take
// more than half of this machine's memory is refused, with a message, before
// an analysis runs out of memory writing its mesh.
bool tagTooLarge(const char* what, int tag, double bytesPerTag) {
    static const double memory = [] {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGE_SIZE);
        return pages > 0 && pageSize > 0 ? static_cast<double>(pages) * static_cast<double>(pageSize) : 0.0;
    }();
    const double bytes = (static_cast<double>(tag) + 1.0) * bytesPerTag;
    if (memory <= 0.0 || bytes <= 0.5 * memory) return false;
    std::cerr << "Error: the " << what << " tag " << tag << " is too large: the result file indexes "
              << what << "s by tag, and its lists up to this tag (" << std::fixed << std::setprecision(1)
              << bytes / 1e9 << " GB) would not fit in this machine's memory (" << memory / 1e9
              << " GB); number the " << what << "s closer to the count of them." << std::defaultfloat << std::endl;
    return true;
}

}  // namespace

bool Domain::refusesTakenElementNumber(int tag, const std::string& type) {
    auto* taken = static_cast<Element*>(component(Elements, tag));
    if (taken == nullptr) return false;
    // Said whole here, in the words of the statements: the commands add no
    // line of their own for a number taken.
    std::cerr << "Error: add element # " << tag << " type " << type << ": element " << tag << " exists already (type "
              << taken->statementType() << "): give the element a number of its own; it is not added.\n";
    return true;
}

bool Domain::addElement(Element* element) {
    const int tag = element->getTag();
    if (tagTooLarge("element", tag, 11 * sizeof(int))) return false;
    if (refusesTakenElementNumber(tag, element->statementType())) return false;
    // Every node must exist before the element looks its nodes up, so that no
    // element class ever meets a missing node.
    const ID& nodeTags = element->getExternalNodes();
    for (int i = 0; i < nodeTags.size(); ++i) {
        if (getNode(nodeTags(i)) == nullptr) {
            std::cerr << "Error: element " << tag << " names node " << nodeTags(i)
                      << ", which does not exist: add the node before the element; the element is not made.\n";
            return false;
        }
    }
    if (!containers[Elements]->addComponent(element)) {
        std::cerr << "Domain::addElement - element " << tag << "could not be added to container\n";
        return false;
    }
    // What it counts from, before it forms anything on its nodes.
    element->takeActivationDisplacements(*this);
    element->setDomain(this);
    for (int i = 0; i < nodeTags.size(); ++i)
        if (const Node* node = getNode(nodeTags(i)); node != nullptr && node->moves()) {
            addedInMotion.push_back(tag);
            break;
        }
    domainChange();
    ++elementChanges;
    elementsSharedCurrent = false;
    raiseMax(Elements, tag);
    return true;
}

bool Domain::addNode(Node* node) {
    const int tag = node->getTag();
    if (tagTooLarge("node", tag, 4 * sizeof(int))) return false;
    if (auto* taken = static_cast<Node*>(component(Nodes, tag)); taken != nullptr) {
        // Said whole here, in the words of the statement: the commands add
        // no line of their own for a number taken.
        std::cerr << "Error: add node # " << tag << ": node " << tag << " exists already";
        const Vector& at = taken->getCrds();
        if (at.size() == 3) std::cerr << " (at (" << at(0) << ", " << at(1) << ", " << at(2) << "))";
        std::cerr << ": give the node a number of its own; it is not added.\n";
        return false;
    }
    if (!containers[Nodes]->addComponent(node)) {
        std::cerr << "Domain::addNode - node with tag " << tag << "could not be added to container\n";
        return false;
    }
    node->setDomain(this);
    domainChange();
    raiseMax(Nodes, tag);
    const Vector& crds = node->getCrds();
    if (crds.size() == 3) {
        for (int i = 0; i < 3; ++i) {
            if (crds(i) < physicalBounds(2 * i)) physicalBounds(2 * i) = crds(i);
            if (crds(i) > physicalBounds(2 * i + 1)) physicalBounds(2 * i + 1) = crds(i);
        }
    }
    return true;
}

int Domain::addMaterialLike(Store store, TaggedObject* object, const char* what, const char* kind) {
    const int tag = object->getTag();
    TaggedObject* taken = component(store, tag);
    // The stores of the older interface's materials (three-dimensional and
    // plane-stress) and of the index-notation ones share their numbers: the
    // elements of the older interface and the material-point tests find
    // their material by the number alone, looking in the one and then the
    // other, so a second material of a number in the other store was taken
    // without a word and one of the two was driven where the script meant
    // the other. (The single-precision bricks take their materials from a
    // store of their own, and no other element or test looks there.)
    if (taken == nullptr && (store == NDMaterials || store == NDMaterialLTs))
        taken = component(store == NDMaterials ? NDMaterialLTs : NDMaterials, tag);
    if (taken != nullptr) {
        // Said whole here, in the words of the statement: the commands add
        // no line of their own for a number taken. The kind of a material is
        // the one of the material that has the number.
        const auto known = materialKinds.find(tag);
        const bool material = store == NDMaterials || store == NDMaterialLTs || store == NDMaterialSTs;
        const std::string held = material && known != materialKinds.end() ? known->second : kind;
        std::cerr << "Error: add " << what << " # " << tag << ": a " << held << " " << tag << " exists already: give the "
                  << what << " a number of its own; it is not added.\n";
        return -1;
    }
    if (!containers[store]->addComponent(object)) {
        std::cerr << "the " << kind << " " << tag << " could not be stored\n";
        return -1;
    }
    raiseMax(store, tag);
    if (store == NDMaterials || store == NDMaterialLTs || store == NDMaterialSTs) materialKinds[tag] = kind;
    return 0;
}

int Domain::addToContainer(Store store, TaggedObject* object, const char* refusedMessage) {
    if (!containers[store]->addComponent(object)) {
        std::cerr << refusedMessage;
        return -1;
    }
    raiseMax(store, object->getTag());
    return 0;
}

int Domain::addAccelerationField(AccelerationField* field) {
    const int tag = field->getTag();
    if (auto* taken = static_cast<AccelerationField*>(component(AccelerationFields, tag)); taken != nullptr) {
        // Said whole here, in the words of the statements: the command adds
        // no line of its own for a number taken.
        const Vector& a = taken->getAccelerationFieldVector();
        std::cerr << "Error: add acceleration field # " << tag << ": acceleration field " << tag
                  << " exists already (ax, ay, az = " << a(0) << ", " << a(1) << ", " << a(2)
                  << " m/s^2): give the field a number of its own; it is not added.\n";
        return -1;
    }
    return addToContainer(AccelerationFields, field, "Error: the acceleration field could not be stored.\n");
}

int Domain::addDamping(Damping* damping) {
    const int tag = damping->getTag();
    if (auto* taken = static_cast<Damping*>(component(Dampings, tag)); taken != nullptr) {
        // Said whole here, in the words of the statements: the command adds
        // no line of its own for a number taken.
        std::cerr << "Error: add damping # " << tag << " type " << damping->return_dampingtype() << ": damping "
                  << tag << " exists already (type " << taken->return_dampingtype()
                  << "): give the damping a number of its own; it is not added.\n";
        return -1;
    }
    return addToContainer(Dampings, damping, "Error: the damping could not be stored.\n");
}

bool Domain::addModelComponent(Store store, DomainComponent* object, const Messages& messages) {
    const int tag = object->getTag();
    if (component(store, tag) != nullptr) {
        std::cerr << messages.takenBefore << tag << messages.takenAfter;
        return false;
    }
    if (!containers[store]->addComponent(object)) {
        std::cerr << messages.refusedBefore << tag << messages.refusedAfter;
        return false;
    }
    object->setDomain(this);
    domainChange();
    raiseMax(store, tag);
    return true;
}

// A support holds its DOF at rest: a velocity the DOF was given before the
// support came (a uniform acceleration's initial velocity, which is relative
// to the ground the support moves with) is taken back, so that the held DOF
// carries none in the state or in the energies. An imposed motion sets its
// DOF's velocity itself.
static void holdSupportedDofAtRest(Domain& domain, const SP_Constraint& sp) {
    if (sp.getClassTag() != SP_Constraint::classTag) return;
    if (Node* node = domain.getNode(sp.getNodeTag())) node->holdAtRest(sp.getDOF_Number());
}

bool Domain::addSP_Constraint(SP_Constraint* sp) {
    if (!addModelComponent(SPs, sp,
                           {"Domain::addSP_Constraint - cannot add constraint with tag ", " already exists\n",
                            "Domain::addSP_Constraint - cannot add constraint with tag", "to the container\n"}))
        return false;
    holdSupportedDofAtRest(*this, *sp);
    return true;
}

bool Domain::addMP_Constraint(MP_Constraint* mp) {
    return addModelComponent(MPs, mp,
                             {"Domain::addMP_Constraint - cannot add as constraint with tag",
                              "already exists in model",
                              "Domain::addMP_Constraint - cannot add constraint with tag", "to the container\n"});
}

bool Domain::addLoadPattern(LoadPattern* pattern) {
    return addModelComponent(LoadPatterns, pattern,
                             {"Error: load No ", " exists already: give the load a number of its own; the load is not "
                                                  "added.\n",
                              "Error: load No ", " cannot be kept: a load's number is 0 or more; the load is not "
                                                 "added.\n"});
}

bool Domain::addSP_Constraint(SP_Constraint* sp, int patternTag) {
    LoadPattern* pattern = getLoadPattern(patternTag);
    if (pattern == nullptr) {
        std::cerr << "Domain::addSP_Constraint - cannot add as pattern with tag" << patternTag
                  << " does not exist in domain\n";
        return false;
    }
    if (!pattern->addSP_Constraint(sp)) {
        std::cerr << "Domain::addSP_Constraint - " << patternTag << " pattern could not add the SP_Constraint\n";
        return false;
    }
    sp->setDomain(this);
    domainChange();
    raiseMax(SPs, sp->getTag());
    holdSupportedDofAtRest(*this, *sp);
    return true;
}

bool Domain::addNodalLoad(NodalLoad* load, int patternTag) {
    const int nodeTag = load->getNodeTag();
    if (getNode(nodeTag) == nullptr) {
        std::cerr << "Domain::addNodalLoad() HI - no node with tag " << nodeTag
                  << " exits in  the model, not adding the nodal load" << std::endl;
        return false;
    }
    LoadPattern* pattern = getLoadPattern(patternTag);
    if (pattern == nullptr) {
        std::cerr << "Domain::addNodalLoad() - no pattern with tag" << patternTag
                  << " in  the model, not adding the nodal load" << std::endl;
        return false;
    }
    if (!pattern->addNodalLoad(load)) {
        std::cerr << "Domain::addNodalLoad() - pattern with tag" << patternTag << " could not add the load"
                  << std::endl;
        return false;
    }
    load->setDomain(this);
    domainChange();
    return true;
}

bool Domain::addElementalLoad(ElementalLoad* load, int patternTag) {
    const ID& tags = load->getElementTags();
    bool anyElement = false;
    for (int i = 0; i < tags.size() && !anyElement; ++i) anyElement = getElement(tags(i)) != nullptr;
    // A load on no element of the model is refused: it would act on nothing.
    if (!anyElement) {
        std::cerr << "Domain::addElementalLoad() - none of the elements of load " << load->getTag()
                  << " exists in the model, not adding the ele load" << std::endl;
        return false;
    }
    LoadPattern* pattern = getLoadPattern(patternTag);
    if (pattern == nullptr) {
        std::cerr << "Domain::addElementalLoad() - no pattern with tag " << patternTag
                  << " exist in  the model, not adding the ele load " << std::endl;
        return false;
    }
    if (!pattern->addElementalLoad(load)) {
        std::cerr << "WARNING: Domain::addElementalLoad() - failed to add LoadPattern " << patternTag << " \n";
        return false;
    }
    domainChange();
    return true;
}

// ------------------------------------------------------------------ removing

Element* Domain::removeElement(int tag) {
    auto* element = static_cast<Element*>(takeOut(Elements, tag));
    ++elementChanges;
    elementsSharedCurrent = false;
    return element;
}

Node* Domain::removeNode(int tag) {
    return static_cast<Node*>(takeOut(Nodes, tag));
}

AccelerationField* Domain::removeAccelerationField(int tag) {
    return static_cast<AccelerationField*>(takeOut(AccelerationFields, tag));
}

Damping* Domain::removeDamping(int tag) { return static_cast<Damping*>(takeOut(Dampings, tag)); }

SP_Constraint* Domain::removeSP_Constraint(int tag) { return static_cast<SP_Constraint*>(takeOut(SPs, tag)); }

MP_Constraint* Domain::removeMP_Constraint(int tag) { return static_cast<MP_Constraint*>(takeOut(MPs, tag)); }

SP_Constraint* Domain::removeSP_Constraint(int tag, int patternTag) {
    LoadPattern* pattern = getLoadPattern(patternTag);
    if (pattern == nullptr) return nullptr;
    SP_Constraint* sp = pattern->removeSP_Constraint(tag);
    if (sp != nullptr) domainChange();
    return sp;
}

SP_Constraint* Domain::removeSP_Constraint(int nodeTag, int dof, int patternTag) {
    if (patternTag == -1) {
        SP_ConstraintIter& iter = getSPs();
        while (SP_Constraint* sp = iter()) {
            if (sp->getNodeTag() == nodeTag && sp->getDOF_Number() == dof)
                return removeSP_Constraint(sp->getTag());
        }
        return nullptr;
    }
    LoadPattern* pattern = getLoadPattern(patternTag);
    if (pattern == nullptr) return nullptr;
    SP_ConstraintIter& iter = pattern->getSPs();
    while (SP_Constraint* sp = iter()) {
        if (sp->getNodeTag() == nodeTag && sp->getDOF_Number() == dof)
            return pattern->removeSP_Constraint(sp->getTag());
    }
    return nullptr;
}

int Domain::removeMP_Constraints(int nodeTag) {
    std::vector<int> tags;
    MP_ConstraintIter& iter = getMPs();
    while (MP_Constraint* mp = iter())
        if (mp->getNodeConstrained() == nodeTag) tags.push_back(mp->getTag());
    for (int tag : tags) delete removeMP_Constraint(tag);
    return 0;
}

LoadPattern* Domain::removeLoadPattern(int tag) {
    auto* pattern = static_cast<LoadPattern*>(containers[LoadPatterns]->removeComponent(tag));
    if (pattern == nullptr) {
        std::cout << "Domain :: could not remove load pattern with tag " << tag << ".\n";
        return nullptr;
    }
    // Only constraints change the equation numbering.
    if (pattern->getSPs()() != nullptr) domainChange();
    return pattern;
}

NodalLoad* Domain::removeNodalLoad(int tag, int patternTag) {
    LoadPattern* pattern = getLoadPattern(patternTag);
    return pattern != nullptr ? pattern->removeNodalLoad(tag) : nullptr;
}

ElementalLoad* Domain::removeElementalLoad(int tag, int patternTag) {
    LoadPattern* pattern = getLoadPattern(patternTag);
    return pattern != nullptr ? pattern->removeElementalLoad(tag) : nullptr;
}

int Domain::remove_dynamic_load_patterns() {
    std::vector<int> tags;
    LoadPatternIter& iter = getLoadPatterns();
    while (LoadPattern* pattern = iter()) {
        const int classTag = pattern->getClassTag();
        if (classTag == kDrmHdf5Pattern || classTag == kDrmForceHdf5Pattern) tags.push_back(pattern->getTag());
    }
    // The patterns taken out are not referred to again: delete them.
    for (int tag : tags) {
        LoadPattern* pattern = removeLoadPattern(tag);
        if (pattern != nullptr) pattern->clearAll();
        delete pattern;
    }
    return 0;
}

// ------------------------------------------------------------------ finding

Element* Domain::getElement(int tag) { return static_cast<Element*>(component(Elements, tag)); }
Node* Domain::getNode(int tag) { return static_cast<Node*>(component(Nodes, tag)); }
AccelerationField* Domain::getAccelerationField(int tag) {
    return static_cast<AccelerationField*>(component(AccelerationFields, tag));
}
Damping* Domain::getDamping(int tag) { return static_cast<Damping*>(component(Dampings, tag)); }
SP_Constraint* Domain::getSP_Constraint(int tag) { return static_cast<SP_Constraint*>(component(SPs, tag)); }
MP_Constraint* Domain::getMP_Constraint(int tag) { return static_cast<MP_Constraint*>(component(MPs, tag)); }
LoadPattern* Domain::getLoadPattern(int tag) { return static_cast<LoadPattern*>(component(LoadPatterns, tag)); }

namespace {
// Resets one of the Domain's own iterators and hands it out.
template <class Iter>
Iter& restarted(const std::unique_ptr<Iter>& iter) {
    iter->reset();
    return *iter;
}
}  // namespace

ElementIter& Domain::getElements() { return restarted(theElementIter); }

const std::vector<Element*>& Domain::elementsInOrder() {
    if (orderedAtChange != elementChanges) {
        orderedElements.clear();
        orderedElements.reserve(static_cast<std::size_t>(getNumElements()));
        ElementIter& elements = getElements();
        while (Element* element = elements()) orderedElements.push_back(element);
        orderedAtChange = elementChanges;
    }
    return orderedElements;
}
NodeIter& Domain::getNodes() { return restarted(theNodeIter); }
SP_ConstraintIter& Domain::getSPs() { return restarted(theSPIter); }
MP_ConstraintIter& Domain::getMPs() { return restarted(theMPIter); }
LoadPatternIter& Domain::getLoadPatterns() { return restarted(theLoadPatternIter); }
SP_ConstraintIter& Domain::getDomainAndLoadPatternSPs() { return restarted(allSPIter); }

int Domain::getNumElements() const { return containers[Elements]->getNumComponents(); }
int Domain::getNumNodes() const { return containers[Nodes]->getNumComponents(); }
int Domain::getNumSPs() const { return containers[SPs]->getNumComponents(); }
int Domain::getNumMPs() const { return containers[MPs]->getNumComponents(); }
int Domain::getNumLoadPatterns() const { return containers[LoadPatterns]->getNumComponents(); }

// ------------------------------------------------------------------ clearing, printing

void Domain::clearAll() {
    LoadPatternIter& patterns = getLoadPatterns();
    while (LoadPattern* pattern = patterns()) pattern->clearAll();

    for (Store s : {Elements, Nodes, UniaxialMaterials, NDMaterials, NDMaterialLTs, NDMaterialSTs,
                    AccelerationFields, Dampings, SPs, MPs, LoadPatterns})
        containers[s]->clearAll(true);

    waveFields.clear();
    inclineWaveFields.clear();
    if (randomVariableDeleter != nullptr)
        for (auto& [tag, variable] : randomVariables) randomVariableDeleter(variable);
    randomVariables.clear();
    if (randomFieldDeleter != nullptr)
        for (auto& [tag, field] : randomFields) randomFieldDeleter(field);
    randomFields.clear();
    for (auto* store : {&tripleProducts, &doubleProducts}) {
        for (auto& [tag, table] : *store) delete table;
        store->clear();
    }
    for (auto* store : {&responsePCSelfDoubleProducts, &tripleProductPC1Variances, &tripleProductBaseSizes,
                        &sobolDimensionGroups})
        store->clear();

    currentTime = committedTime = stageStartTime = dT = 0.0;
    // No run has a state in the cleared model: a restart file saved now is
    // refused as before any run, and a run does not go on from the last one.
    analysisType = 0;
    for (double& reference : stepReferences) reference = 0.0;
    resetPhysicalBounds();
    domainChangedFlag = elementGraphBuilt = nodeGraphBuilt = elementsSharedCurrent = false;
    reactionDofs.clear();
    patternsInLoads.clear();
    addedInMotion.clear();
    ++elementChanges;
    ++modelChanges;
    ++clearings;
}

void Domain::clearAllAtExit() {
    LoadPatternIter& patterns = getLoadPatterns();
    while (LoadPattern* pattern = patterns()) pattern->clearAllAtExit();
    for (Store s : {Elements, Nodes, UniaxialMaterials, NDMaterials, NDMaterialLTs, NDMaterialSTs, SPs, MPs})
        left_to_exit::take(*containers[s]);
    clearAll();
}

void Domain::Print(std::ostream& s, int flag) {
    s << "Current Domain Information\n";
    s << "\tCurrent Time: " << currentTime;
    s << "\ntCommitted Time: " << committedTime << std::endl;
    s << "\nNODE DATA: NumNodes: " << getNumNodes() << "\n";
    s << "\nELEMENT DATA: NumEle: " << getNumElements() << "\n";
    s << "\nSP_Constraints: numConstraints: " << getNumSPs() << "\n";
    s << "\nMP_Constraints: numConstraints: " << getNumMPs() << "\n";
    s << "\nLOAD PATTERNS: num Patterns: " << getNumLoadPatterns() << "\n\n";
    containers[LoadPatterns]->Print(s, flag);
}

std::ostream& operator<<(std::ostream& s, Domain& domain) {
    domain.Print(s, 0);
    return s;
}

// ------------------------------------------------------------------ other operations

// Adds a node made from the given one's tag, DOFs and coordinates (no mass).
int Domain::recvNode(Node* node) {
    if (node == nullptr) return -1;
    const Vector& crds = node->getCrds();
    auto coordinate = [&crds](int i) { return i < crds.size() ? crds[i] : 0.0; };
    auto* copy = new Node(node->getTag(), node->getNumberDOF(), coordinate(0), coordinate(1), coordinate(2));
    if (addNode(copy)) return 0;
    delete copy;
    return -1;
}

int Domain::resetMultipleSupport(int) { return 0; }
int Domain::getOutsideNode(int) { return 0; }
