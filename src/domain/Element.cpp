/*
 * Supplies the behaviour elements share when their class does not override it: answering a matrix
 * or force through either a getter or a form operation, building damping from factors, and passing
 * forces to nodes. A getter and its form operation call each other by default, and a per-thread
 * mark stops that loop and hands over to the base's own answer. Damping passes through one routine
 * that combines mass, a chosen stiffness and, for the Caughey rules, the inverse mass. Scratch and
 * kept answers belong to the thread rather than the element, so a returned reference lasts only
 * until that storage is next used. Damping is given before steps are committed, since each commit
 * refreshes the stiffness that a last-committed damping relies on.
 */
#include "domain/Element.h"

#include <cctype>
#include <cstdint>
#include <iostream>
#include <unordered_map>
#include <utility>

#include "domain/ContactWatch.h"
#include "domain/ElementWork.h"
#include "domain/Node.h"

const Matrix Element::zero_gauss_coordinates;
const std::vector<float> Element::zero_Element_output;
const std::vector<float> Element::zero_Gauss_output;
// Twelve zeros, where the two vectors above are empty: a reader that indexes entries 0 to 11 of an
// element without energies of its own still finds values.
const std::vector<float> Element::zero_Energy_output(12, 0.0f);

namespace {
const char* const kRayleigh = "Rayleigh";
const char* const kCaughey3rd = "Caughey3rd";
const char* const kCaughey4th = "Caughey4th";
const char* const kInitial = "Initial_Stiffness";
const char* const kCurrent = "Current_Stiffness";
// Rule and stiffness names are compared letter for letter with these strings, so this spelling is
// part of what the input must contain; any other form counts as an unknown stiffness.
const char* const kLastCommitted = "Last_Commited_Stiffness";

bool isCaughey(const std::string& type) { return type == kCaughey3rd || type == kCaughey4th; }

// The operations an element forms, in the order of the tables below.
enum Operation { Tangent, InitialTangent, Mass, Damping, ResistingForce, ForceIncInertia, operationCount };

struct OperationNames {
    const char* form;
    const char* getter;
    const char* what;
};
// Indexed by Operation, so a new operation needs its row at the same position here. The names only
// feed the message of reportNoForming.
constexpr OperationNames operationNames[operationCount] = {
    {"formTangent", "getTangentStiff", "tangent"},
    {"formInitialTangent", "getInitialStiff", "initial tangent"},
    {"formMass", "getMass", "mass"},
    {"formDamping", "getDamp", "damping"},
    {"formResistingForce", "getResistingForce", "resisting force"},
    {"formResistingForceIncInertia", "getResistingForceIncInertia", "resisting force with inertia"},
};

// Per operation, the element whose default getter or form operation is
// answering through the other one on this thread, and what the base's own
// answer returned if the other side turned out to be a default too. Meeting
// the mark again on the same element means the class overrides neither.
struct Mark {
    const Element* element = nullptr;
    int status = 0;
};
// One mark per operation, so that forming the damping or the force with inertia can ask for the
// mass or the tangent without disturbing the mark already set. Being thread-local, it needs no
// lock when elements are formed on several threads.
thread_local Mark answering[operationCount];

class Answering {
public:
    // Saves the mark it replaces, so an element whose forming asks another element for the same
    // operation finds its own mark again once the inner call ends, also when that call leaves by
    // an exception.
    Answering(int operation, const Element* element) : operation(operation), previous(answering[operation]) {
        answering[operation] = Mark{element, 0};
    }
    ~Answering() { answering[operation] = previous; }
    Answering(const Answering&) = delete;
    Answering& operator=(const Answering&) = delete;
    // What the base's answer returned inside this mark (0 when it was not needed).
    int status() const { return answering[operation].status; }

private:
    int operation;
    Mark previous;
};

bool isAnswering(int operation, const Element* element) { return answering[operation].element == element; }
void noteStatus(int operation, int status) { answering[operation].status = status; }

// The storage the default getters answer in, kept in the thread's element
// work: one matrix or vector per operation, class tag and size.
class KeptAnswers {
public:
    // Packs the class tag in the upper 32 bits, the size from bit 3 and the operation in the
    // lowest 3 bits, which hold values up to 7. Class tag 2, 24 DOFs and Damping (3) give 2 * 2^32
    // + 24 * 8 + 3, a low half of 195. The casts through uint32_t keep a negative class tag from
    // spreading its sign over the other bits.
    static std::uint64_t key(int operation, int classTag, int n) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(classTag)) << 32) |
               (static_cast<std::uint64_t>(static_cast<std::uint32_t>(n)) << 3) |
               static_cast<std::uint64_t>(operation);
    }
    // The reference stays valid while other entries are added, because unordered_map does not move
    // its elements on a rehash. A tangent can thus be held while the mass of the same element is
    // formed for the first time.
    template <class Out>
    Out& of(int operation, int classTag, int n) {
        // The null pointer is never read: its type alone selects the matrix or the vector overload
        // of kept and sized.
        auto [at, made] = kept(static_cast<Out*>(nullptr)).try_emplace(key(operation, classTag, n));
        // Only a new entry is sized. A later call gets the storage with the values of the previous
        // answer still in it, so whoever forms into it must overwrite all of it.
        if (made && n > 0) at->second = sized(n, static_cast<Out*>(nullptr));
        return at->second;
    }

private:
    std::unordered_map<std::uint64_t, Matrix>& kept(Matrix*) { return matrices; }
    std::unordered_map<std::uint64_t, Vector>& kept(Vector*) { return vectors; }
    static Matrix sized(int n, Matrix*) { return Matrix(n, n); }
    static Vector sized(int n, Vector*) { return Vector(n); }

    std::unordered_map<std::uint64_t, Matrix> matrices;
    std::unordered_map<std::uint64_t, Vector> vectors;
};

// Work of the base's own damping and forces for an element of n DOFs, one
// set per thread and DOF count (no element keeps matrices of its own for
// them): a matrix (damping), the force a getter answers in and the nodes'
// values gathered.
struct BaseWork {
    // Allocates an n x n matrix and two vectors of n. Elements with the same DOF count share them
    // on a thread, so nothing may be expected to survive in them from one element to the next.
    explicit BaseWork(int n) : matrix(n, n), force(n), nodal(n) {}
    Matrix matrix;
    Vector force;
    Vector nodal;
};
BaseWork& baseWork(ElementWork& work, int n) { return work.scratch<PerSize<BaseWork>>()(n); }

// The nodes' shares of an element force handed to the reactions.
struct ReactionShares {
    std::vector<double> values;
};
// An element's forces through it in a transient run, summed for the
// reactions.
struct ThroughForces {
    std::vector<double> values;
};
}  // namespace

Element::Element(int tag, int classTag) : DomainComponent(tag, classTag), elementClassTag(classTag) {}

Element::~Element() = default;

void Element::setSizedMatrix() { index_sized_matrix_vector = 1; }

// Runs the damping setup once for an element that was never given a damping. It passes back the
// values already held, which for no damping are zeros and empty names, and these leave no damping
// state behind.
void Element::sizeOnFirstUse() {
    if (index_sized_matrix_vector == 0) {
        const DampingState& d = given();
        setDampingFactors(d.a0, d.a1, d.a2, d.a3, d.stiffnessType, d.dampingType);
    }
}

// Inverts M into the element's damping state and returns the status of the inversion, 0 for
// success. Going through toGive() creates an empty state where the element had none. The storage
// is made at the first call and overwritten by later ones.
int Element::invertMass(const Matrix& M) {
    const int n = M.rowCount();
    std::unique_ptr<Matrix>& massInverse = toGive().massInverse;
    if (!massInverse) massInverse = std::make_unique<Matrix>(n, n);
    return M.Invert(*massInverse);
}

int Element::setDampingFactors(double f0, double f1, double f2, double f3, std::string stiffness,
                               std::string damping) {
    // Set before the mass is asked for: the base's mass answer calls sizeOnFirstUse, which would
    // come back into this method without end if the flag were still 0.
    if (index_sized_matrix_vector == 0) setSizedMatrix();

    // The Caughey rules need the inverse of the element mass: refuse them up
    // front for an element whose mass cannot be inverted, keeping the damping
    // the element had.
    if (isCaughey(damping) && invertMass(getMass()) != 0) {
        std::cerr << "Element::setDampingFactors - element " << getTag()
                  << ": the mass matrix cannot be inverted, " << damping
                  << " damping is refused for it\n";
        return -1;
    }

    // No damping (zero factors, no rule) keeps nothing.
    if (f0 == 0.0 && f1 == 0.0 && f2 == 0.0 && f3 == 0.0 && stiffness.empty() && damping.empty()) {
        // The parameter named damping hides the member here, hence the explicit this. Dropping the
        // state also frees the kept stiffness and the Caughey work matrices.
        this->damping.reset();
        return 0;
    }
    DampingState& d = toGive();
    d.a0 = f0;
    d.a1 = f1;
    d.a2 = f2;
    d.a3 = f3;
    d.stiffnessType = std::move(stiffness);
    d.dampingType = std::move(damping);

    // The tangent of the element's state when the damping is given (the
    // committed one: damping is given between steps, and to a model read
    // back from a restart file once it is attached).
    if (d.stiffnessType == kLastCommitted) {
        // A copy, since the tangent getter may answer in storage that the next element of the
        // class overwrites. Both matrices start equal, so reactions asked for before the first
        // commit find a stiffness too.
        d.Kc = std::make_unique<Matrix>(getTangentStiff());
        d.KcOfStep = std::make_unique<Matrix>(*d.Kc);
    } else {
        d.Kc.reset();
        d.KcOfStep.reset();
    }
    return 0;
}

// Builds one text from up to two faults, joined by ", and ". A known rule with the stiffness
// "Initial" yields only the stiffness part, quoting "Initial" and listing the accepted names; two
// known or empty names yield an empty string.
std::string Element::unknownDampingNames(const std::string& stiffness, const std::string& damping) {
    const bool ruleKnown = damping.empty() || damping == kRayleigh || isCaughey(damping);
    const bool stiffnessKnown =
        stiffness.empty() || stiffness == kInitial || stiffness == kCurrent || stiffness == kLastCommitted;
    // Shown with their unprintable bytes as codes (a damaged name may hold any).
    auto shown = [](const std::string& name) {
        std::string text = "\"";
        // Read as unsigned char so that bytes from 0x80 up stay positive: the shift by 4 below
        // then gives a digit index from 0 to 15. Byte 0x07 is shown as \x07.
        for (const unsigned char c : name) {
            if (c >= 0x20 && c < 0x7f) {
                text += static_cast<char>(c);
            } else {
                static const char digits[] = "0123456789abcdef";
                text += "\\x";
                text += digits[c >> 4];
                text += digits[c & 15];
            }
        }
        return text + "\"";
    };
    std::string fault;
    if (!ruleKnown)
        fault = "the damping rule " + shown(damping) + ", which is none of " + kRayleigh + ", " + kCaughey3rd + " and " +
                kCaughey4th;
    if (!stiffnessKnown)
        fault += (fault.empty() ? "" : ", and ") + std::string("the damping stiffness ") + shown(stiffness) +
                 ", which is none of " + kInitial + ", " + kCurrent + " and " + kLastCommitted;
    return fault;
}

// Refuses with -1, changing nothing, unless the element already holds a committed stiffness of the
// same shape. The damping must therefore be given, with the last committed stiffness, before this
// is called.
int Element::takeCommittedStiffness(const Matrix& K) {
    if (!damping) return -1;
    Matrix* Kc = damping->Kc.get();
    if (!Kc || Kc->rowCount() != K.rowCount() || Kc->columnCount() != K.columnCount()) return -1;
    *Kc = K;
    // The file holds no stiffness of the step before: the reactions of the
    // state read take the committed one.
    if (damping->KcOfStep) *damping->KcOfStep = K;
    return 0;
}

void Element::dampingStiffnessToStart() {
    if (!damping || !damping->Kc) return;
    *damping->Kc = getTangentStiff();
    if (damping->KcOfStep) *damping->KcOfStep = *damping->Kc;
}

// On a size mismatch the matrix already held in Ki is left as it was; otherwise Ki owns a new copy
// and does not depend on K afterwards.
int Element::keepInitialStiffness(std::unique_ptr<Matrix>& Ki, const Matrix& K, int n) {
    if (K.rowCount() != n || K.columnCount() != n) return -1;
    Ki = std::make_unique<Matrix>(K);
    return 0;
}

// The stiffness name alone is not enough: without a known rule no damping is formed, so the answer
// is false.
bool Element::dampedOnInitialStiffness() const {
    const DampingState& d = given();
    return d.stiffnessType == kInitial && (d.dampingType == kRayleigh || isCaughey(d.dampingType));
}

bool Element::dampingIsConstant() {
    const DampingState& d = given();
    if (tangentIsConstant() || (d.dampingType != kRayleigh && !isCaughey(d.dampingType))) return true;
    // With no weight on any stiffness term only a0 M is left. The factors a rule does not use are
    // ignored: Caughey3rd with a1 = 0, a2 = 0 and a3 = 5 is constant, while Caughey4th with the
    // same factors goes on to the stiffness test.
    if (d.a1 == 0.0 &&
        (!isCaughey(d.dampingType) || (d.a2 == 0.0 && (d.dampingType != kCaughey4th || d.a3 == 0.0))))
        return true;
    return d.stiffnessType == kInitial;
}

const Vector& Element::getAppliedLoads() {
    static const Vector none;
    return none;
}

// For example, with Kc = K1 and KcOfStep = K0 before the commit, the swap moves K1 to KcOfStep and
// the new tangent K2 then overwrites K0 in Kc. Copying the tangent before the swap would lose K1,
// the stiffness the finished step was damped with.
int Element::commitState() {
    if (damping && damping->Kc) {
        // The step just committed was damped with the stiffness committed
        // before it; its reactions, formed after the commit, take that one.
        if (damping->KcOfStep) std::swap(damping->Kc, damping->KcOfStep);
        *damping->Kc = getTangentStiff();
    }
    return 0;
}

// Returns a borrowed pointer, null for an unknown stiffness name or when no committed stiffness is
// held. For the current and initial stiffness it points at what the getter returned, so it must be
// used before that getter is called again.
const Matrix* Element::stiffnessForDamping(bool ofCommittedStep) {
    const DampingState& d = given();
    if (d.stiffnessType == kCurrent) return &getTangentStiff();
    if (d.stiffnessType == kInitial) return &getInitialStiff();
    if (d.stiffnessType == kLastCommitted) return ofCommittedStep && d.KcOfStep ? d.KcOfStep.get() : d.Kc.get();
    return nullptr;
}

// Sums a0 M + a1 K, then a2 K M^-1 K for the Caughey rules and a3 K M^-1 K M^-1 K for Caughey4th.
// With one DOF, M = 2, K = 8 and factors 0.1, 0.01, 0.001 and 0.0001, the terms are 0.2, 0.08,
// 0.032 and 0.0128, in all 0.3248. Without a damping or a known rule it returns 0 and leaves D
// untouched, which is why callers zero D first.
int Element::CalculateDamping(Matrix& D, bool withMass, bool ofCommittedStep) {
    if (!damping) return 0;
    DampingState& d = *damping;
    const bool rayleigh = d.dampingType == kRayleigh;
    if (!rayleigh && !isCaughey(d.dampingType)) return 0;

    const Matrix* K = stiffnessForDamping(ofCommittedStep);
    if (K == nullptr && d.stiffnessType == kLastCommitted) {
        std::cerr << "Element::CalculateDamping - element " << getTag()
                  << " holds no committed stiffness for " << kLastCommitted
                  << "; its damping is not formed\n";
        D.Zero();
        return -1;
    }

    // The leading 0.0 replaces the content of D by the mass term, whereas the terms below add to
    // it. When this line is skipped, whatever the caller left in D remains in the sum.
    if (d.a0 != 0.0 && withMass) D.addMatrix(0.0, getMass(), d.a0);
    if (K == nullptr) return 0;  // an unknown stiffness type gives the mass term alone
    D.addMatrix(1.0, *K, d.a1);
    if (rayleigh) return 0;

    // The inverse is formed anew at each call, so it follows a mass that changes. It is needed
    // even when the a0 term is left out, since the higher Caughey terms contain it.
    if (invertMass(getMass()) != 0) {
        std::cerr << "Element::CalculateDamping - element " << getTag()
                  << ": the mass matrix cannot be inverted; its damping is not formed\n";
        // Clears the mass and stiffness terms already added, so a failure never leaves a partial
        // damping matrix.
        D.Zero();
        return -1;
    }
    const int n = K->rowCount();
    // Made at the first use and kept, so Rayleigh damping never allocates it; the factor 0.0 in
    // the product discards the previous values.
    if (!d.caugheyWork1) d.caugheyWork1 = std::make_unique<Matrix>(n, n);
    Matrix& T1 = *d.caugheyWork1;  // K^T M^-1 K
    T1.addMatrixTripleProduct(0.0, *K, *d.massInverse, 1.0);
    D.addMatrix(1.0, T1, d.a2);
    if (d.dampingType == kCaughey4th) {
        if (!d.caugheyWork2) d.caugheyWork2 = std::make_unique<Matrix>(n, n);
        Matrix& T2 = *d.caugheyWork2;  // T1 M^-1
        T2.addMatrixProduct(0.0, T1, *d.massInverse, 1.0);
        D.addMatrixProduct(1.0, T2, *K, d.a3);
    }
    return 0;
}

// ---- forming into the caller's storage, and the getters -------------------

template <class Out>
const Out& Element::answerFromForm(int operation, int (Element::*form)(Out&, ElementWork&)) {
    // A getter receives no work from its caller, so it takes that of the calling thread, both for
    // the answer and as scratch for the form operation.
    ElementWork& work = ElementWork::ofThisThread();
    Out& out = work.scratch<KeptAnswers>().of<Out>(operation, getClassTag(), getNumDOF());
    // Reached when the default form operation has called back into this default getter: neither
    // side is overridden. The base's answer goes into out, and its status is left in the mark
    // because a getter can return only the reference.
    if (isAnswering(operation, this)) {
        noteStatus(operation, formBase(operation, out, work));
        return out;
    }
    Answering mark(operation, this);
    (this->*form)(out, work);
    return out;
}

// Asked first for formMass on a class that overrides only getMass, this sets the mark, copies the
// getter's matrix and returns 0. If getMass is a default too, it meets the mark, answers with the
// base's zeros and notes the status returned here.
template <class Out>
int Element::formFromGetter(int operation, Out& out, const Out& (Element::*get)()) {
    // The getter was asked first and its default came here: calling it again would not end, so the
    // base's answer is formed straight into its storage.
    if (isAnswering(operation, this)) return formBase(operation, out, ElementWork::ofThisThread());
    Answering mark(operation, this);
    out = (this->*get)();
    return mark.status();
}

namespace {
void reportNoForming(Element& element, int operation) {
    const OperationNames& names = operationNames[operation];
    std::cerr << "Element::" << names.form << "() - element " << element.getTag() << " ("
              << element.getElementName() << ", class tag " << element.getClassTag() << ") forms no "
              << names.what << ": its class overrides neither " << names.form << " nor " << names.getter << "\n";
}
}  // namespace

// Mass and damping have a valid default, so they succeed without a message. For the tangents, out
// is still zeroed before -1 is returned, so that a getter, which cannot pass on the status, never
// shows values of an earlier element.
int Element::formBase(int operation, Matrix& out, ElementWork& work) {
    if (operation == Mass) {
        sizeOnFirstUse();
        out.Zero();
        return 0;
    }
    if (operation == Damping) return formBaseDamping(out, work);
    reportNoForming(*this, operation);
    out.Zero();
    return -1;
}

int Element::formBase(int operation, Vector& out, ElementWork& work) {
    if (operation == ForceIncInertia) return formBaseResistingForceIncInertia(out, work);
    reportNoForming(*this, operation);
    out.Zero();
    return -1;
}

int Element::formTangent(Matrix& out, ElementWork&) {
    return formFromGetter(Tangent, out, &Element::getTangentStiff);
}
int Element::formInitialTangent(Matrix& out, ElementWork&) {
    return formFromGetter(InitialTangent, out, &Element::getInitialStiff);
}
int Element::formMass(Matrix& out, ElementWork&) { return formFromGetter(Mass, out, &Element::getMass); }
int Element::formDamping(Matrix& out, ElementWork&) { return formFromGetter(Damping, out, &Element::getDamp); }
int Element::formResistingForce(Vector& out, ElementWork&) {
    return formFromGetter(ResistingForce, out, &Element::getResistingForce);
}
int Element::formResistingForceIncInertia(Vector& out, ElementWork&) {
    return formFromGetter(ForceIncInertia, out, &Element::getResistingForceIncInertia);
}

const Matrix& Element::getTangentStiff() { return answerFromForm(Tangent, &Element::formTangent); }
const Matrix& Element::getInitialStiff() { return answerFromForm(InitialTangent, &Element::formInitialTangent); }
const Matrix& Element::getMass() { return answerFromForm(Mass, &Element::formMass); }
const Matrix& Element::getDamp() { return answerFromForm(Damping, &Element::formDamping); }
const Vector& Element::getResistingForce() { return answerFromForm(ResistingForce, &Element::formResistingForce); }
const Vector& Element::getResistingForceIncInertia() {
    return answerFromForm(ForceIncInertia, &Element::formResistingForceIncInertia);
}

int Element::formBaseDamping(Matrix& out, ElementWork&) {
    sizeOnFirstUse();
    out.Zero();
    return CalculateDamping(out);
}

// The damping comes from the factors through CalculateDamping, not from getDamp(), so a class with
// its own getDamp() does not change this force.
int Element::formBaseResistingForceIncInertia(Vector& out, ElementWork& work) {
    sizeOnFirstUse();
    BaseWork& w = baseWork(work, getNumDOF());
    out = getResistingForce();
    gatherNodal(&Node::getAccel, w.nodal);
    out.addMatrixVector(1.0, getMass(), w.nodal, 1.0);
    // The nodal buffer is used twice: the accelerations must have been multiplied by the mass
    // before the velocities overwrite them.
    gatherNodal(&Node::getTrialVel, w.nodal);
    w.matrix.Zero();
    CalculateDamping(w.matrix);
    out.addMatrixVector(1.0, w.matrix, w.nodal, 1.0);
    return 0;
}

// Takes the first dofs(i) values of each node. Two nodes of 6 DOFs in an element that uses 3 at
// each fill positions 0 to 2 and 3 to 5, leaving the rotations out. Entries not reached stay zero,
// and gathered is never written past its size.
void Element::gatherNodal(const Vector& (Node::*getter)(), Vector& gathered) {
    gathered.Zero();
    Node** nodes = getNodePtrs();
    const ID& dofs = getDofList();
    const int total = gathered.size();
    int pos = 0;
    for (int i = 0; i < getNumExternalNodes(); ++i) {
        const Vector& values = (nodes[i]->*getter)();
        for (int j = 0; j < dofs(i) && j < values.size() && pos < total; ++j) gathered[pos++] = values[j];
    }
}

double Element::stepDampingWork() {
    sizeOnFirstUse();
    BaseWork& w = baseWork(ElementWork::ofThisThread(), getNumDOF());
    gatherNodal(&Node::getVel, w.nodal);
    // The force buffer holds the trial velocities only until the mean is formed; the damping force
    // then replaces them.
    gatherNodal(&Node::getTrialVel, w.force);
    w.nodal.addVector(0.5, w.force, 0.5);
    w.matrix.Zero();
    CalculateDamping(w.matrix);
    w.force.addMatrixVector(0.0, w.matrix, w.nodal, 1.0);
    gatherNodal(&Node::getIncrDisp, w.nodal);
    // The dot product of displacement increment and damping force. With one DOF, velocities 2 and
    // 4, C = 10 and an increment of 0.3, the mean velocity is 3, the force 30 and the work 9.
    return w.nodal ^ w.force;
}

// The result lies in the thread's work for this DOF count: the next call for an element of that
// size, or its stepDampingWork, overwrites it. A caller that needs it longer must copy it.
const Vector& Element::getRayleighDampingForces() {
    sizeOnFirstUse();
    BaseWork& w = baseWork(ElementWork::ofThisThread(), getNumDOF());
    gatherNodal(&Node::getTrialVel, w.nodal);
    w.matrix.Zero();
    CalculateDamping(w.matrix);
    w.force.addMatrixVector(0.0, w.matrix, w.nodal, 1.0);
    return w.force;
}

int Element::addDampingThroughElement(Vector& force) {
    // An element with a damping of its own, or without any stiffness-proportional term, leaves
    // force unchanged and returns 0 before any matrix is formed.
    if (dampingInPlaceOfFactors() != nullptr) return 0;
    const DampingState& d = given();
    if (d.dampingType != kRayleigh && !isCaughey(d.dampingType)) return 0;
    if (d.a1 == 0.0 &&
        (!isCaughey(d.dampingType) || (d.a2 == 0.0 && (d.dampingType != kCaughey4th || d.a3 == 0.0))))
        return 0;
    sizeOnFirstUse();
    BaseWork& w = baseWork(ElementWork::ofThisThread(), getNumDOF());
    gatherNodal(&Node::getTrialVel, w.nodal);
    w.matrix.Zero();
    // The mass term is left out and the stiffness is that of the step just committed, because
    // reactions are formed after commitState has already moved on to the new tangent.
    const int status = CalculateDamping(w.matrix, false, true);
    force.addMatrixVector(1.0, w.matrix, w.nodal, 1.0);
    return status;
}

int Element::addResistingForceToNodalReaction(int flag) {
    if (flag == 3) {
        // The sum in a buffer of its own: the damping forms its matrix and
        // gathers the velocities in the base's work.
        std::vector<double>& sum = ElementWork::ofThisThread().scratch<ThroughForces>().values;
        const Vector& resisting = getResistingForce();
        if (static_cast<int>(sum.size()) < resisting.size()) sum.resize(resisting.size());
        // A view of the buffer, not a copy, so it is made only after the resize, which may move
        // the storage. The damping is then added without touching the element's own resisting
        // force.
        Vector force(sum.data(), resisting.size());
        force = resisting;
        const int status = addDampingThroughElement(force);
        return addForceToNodalReaction(force) + status;
    }
    // A flag other than 1, 2 or 3 gives the resisting force alone. It is asked for in every case,
    // and flags 1 and 2 then replace the pointer.
    const Vector* force = &getResistingForce();
    if (flag == 1) force = &getResistingForceIncInertia();
    if (flag == 2) force = &getRayleighDampingForces();
    return addForceToNodalReaction(*force);
}

int Element::addForceToNodalReaction(const Vector& forces) {
    const Vector* force = &forces;
    // One scratch buffer of the thread's work; each node gets a view of it.
    std::vector<double>& scratch = ElementWork::ofThisThread().scratch<ReactionShares>().values;
    Node** nodes = getNodePtrs();
    const ID& dofs = getDofList();
    int pos = 0;
    int result = 0;
    for (int i = 0; i < getNumExternalNodes(); ++i) {
        const int nodeDofs = nodes[i]->getNumberDOF();
        if (static_cast<int>(scratch.size()) < nodeDofs) scratch.resize(nodeDofs);
        Vector share(scratch.data(), nodeDofs);
        share.Zero();
        // The position advances over all the DOFs the element uses at the node, even those the
        // node lacks, so the next node's forces stay aligned. If the element uses 4 DOFs at a node
        // of 3, the fourth force is dropped; if the node has 6, its last two shares stay zero.
        for (int j = 0; j < dofs(i); ++j, ++pos)
            if (j < nodeDofs && pos < force->size()) share[j] = (*force)[pos];
        result += nodes[i]->addReactionForce(share, 1.0);
    }
    return result;
}

namespace {

// Adds force (element DOF order) to the external force shares of the nodes.
void addToShares(Element& element, const Vector& force) {
    Node** nodes = element.getNodePtrs();
    const ID& dofs = element.getDofList();
    int pos = 0;
    for (int i = 0; i < element.getNumExternalNodes() && i < dofs.size(); ++i) {
        // An empty node position still takes up its DOFs in the force, so they are skipped rather
        // than given to the next node.
        if (nodes[i] == nullptr) {
            pos += dofs(i);
            continue;
        }
        Vector& share = nodes[i]->externalForceShare();
        for (int j = 0; j < dofs(i); ++j, ++pos)
            if (j < share.size() && pos < force.size()) share[j] += force[pos];
    }
}

}  // namespace

void Element::addAppliedLoadsToNodes() {
    const Vector& loads = getAppliedLoads();
    if (loads.size() == 0 || loads.Norm() == 0.0) return;
    addToShares(*this, loads);
}

void Element::addStateForcesToNodes() {
    // A copy, because the loads are added into it and the getter's storage must keep the resisting
    // force. That force is already reduced by the loads: 7 with a load of 3 on the same DOF gives
    // 10.
    Vector force(getResistingForce());
    const Vector& loads = getAppliedLoads();
    for (int i = 0; i < loads.size() && i < force.size(); ++i) force[i] += loads[i];
    if (force.Norm() != 0.0) addToShares(*this, force);
}

void Element::UpdateElement() {
    std::cerr << " ERROR :: Must be implemented by the individual elements " << std::endl;
}

int Element::CheckMesh(std::ostream& checkFile) {
    // An element that reports the base's name writes nothing; a class with a name of its own is
    // noted in the check file. Either way the result is 0, so the missing check does not count as
    // a failure.
    if (getElementName() != "Element")
        checkFile << "Element::CheckMesh(ofstream &checkmesh_file) -- Base class! CheckMesh not "
                     "implemented for element with tag "
                  << getTag() << std::endl;
    return 0;
}

const std::vector<float>& Element::getEnergyTotalOutput() {
    std::cerr << "Element::getEnergyTotalOutput() -- Subclass responsibility.\n\n";
    return zero_Energy_output;
}

int Element::sendSelf(int, Channel&) {
    std::cerr << "Element::sendSelf -> Subclass responsibility" << std::endl;
    return -1;
}

int Element::receiveSelf(int, Channel&, FEM_ObjectBroker&) {
    std::cerr << "Element::receiveSelf -> Subclass responsibility" << std::endl;
    return -1;
}

void Element::Print(std::ostream& s, int) { s << "Element Responsibility" << std::endl; }

void Element::zeroStrain() { std::cerr << "Element::zeroStrain() -- Subclass responsibility.\n\n"; }

void Element::setNumberOfBoundaryNodes(int n) {
    // A negative count is reported and the number set before is kept.
    if (n < 0) {
        std::cerr << "Element::getNumberOfBoundaryNodes() const -- Subclass must set non-negative "
                     "number of boundary nodes. \n\n";
        return;
    }
    numberOfBoundaryNodes = n;
}

// The three work addresses are those of the calling thread's shared work for this DOF count, so
// elements of equal size print the same ones.
void Element::printSomeInformation() {
    const BaseWork& thisThreads = baseWork(ElementWork::ofThisThread(), getNumDOF());
    std::cerr << "Element::printSomeInformation(void): -- tag: " << getTag() << " "
              << " a1: " << given().a1 << " a2: " << given().a2 << " a3:" << given().a3
              << " classTag: " << elementClassTag << " Kc: " << static_cast<const void*>(given().Kc.get())
              << " SizedMatrix: " << static_cast<const void*>(&thisThreads.matrix)
              << " index_sized_matrix_vector: " << index_sized_matrix_vector
              << " SizedVector1:" << static_cast<const void*>(&thisThreads.force)
              << " SizedVector2: " << static_cast<const void*>(&thisThreads.nodal) << "\n";
}

// The size is checked before anything is written, so out is untouched when false is returned. The
// caller provides room for dofs values and a valid node index a, which is not checked.
bool Element::groundAccelerationAtNode(int a, const Vector& accel, int dofs, double* out)
{
    Node* node = getNodePtrs()[a];
    const Vector& share = node->getRV(accel);
    if (share.size() < dofs) {
        std::cerr << "Error: element " << getTag() << " (" << statementType() << ") takes " << dofs
                  << " DOFs of node " << node->getTag() << ", which has " << share.size()
                  << ": the ground's acceleration cannot act on the element's mass." << std::endl;
        return false;
    }
    for (int k = 0; k < dofs; ++k)
        out[k] = share(k);
    return true;
}

// The type set by the making statement comes first, since one class may serve two statements; then
// a contact's own name, and last the table by class name.
std::string Element::statementType() const
{
    if (madeBy != nullptr)
        return madeBy;
    // A contact's class serves its statement and others (ContactStick of
    // BondedContact): it knows its statement's type.
    if (const auto* contact = dynamic_cast<const ContactWatch*>(this))
        return contact->statementName();
    return elementStatementType(getElementName());
}

std::string elementStatementType(const std::string& name)
{
    // The bricks: EightNodeBrick_up is 8NodeBrick_up, its Gauss orders
    // (EightNodeBrickOrderTwo_up) the same type, the single-precision
    // EightNodeBrickOrderTwoST 8NodeBrickST, VariableNodeBrick the
    // 8_27_NodeBrick.
    static const std::pair<const char*, const char*> nodes[] = {
        {"TwentySevenNodeBrick", "27NodeBrick"}, {"TwentyNodeBrick", "20NodeBrick"},
        {"EightNodeBrick", "8NodeBrick"},         {"VariableNodeBrick", "8_27_NodeBrick"}};
    for (const auto& [prefix, type] : nodes) {
        // Matches at the start of the name only. What follows the prefix is kept as a suffix, so
        // EightNodeBrick_up gives 8NodeBrick_up.
        if (name.rfind(prefix, 0) != 0)
            continue;
        std::string rest = name.substr(std::string(prefix).size());
        // The order's word (One, Two, ...) is left out.
        if (rest.rfind("Order", 0) == 0) {
            // Starts after the five letters of "Order" and passes one capital with the small
            // letters after it. For EightNodeBrickOrderTwoST it skips "Two" and stops at the S, so
            // "ST" remains and the result is 8NodeBrickST.
            std::size_t end = 5;
            if (end < rest.size() && std::isupper(static_cast<unsigned char>(rest[end])))
                ++end;
            while (end < rest.size() && std::islower(static_cast<unsigned char>(rest[end])))
                ++end;
            rest = rest.substr(end);
        }
        if (rest == "LT")
            rest.clear();
        return type + rest;
    }
    // A class two statements make is named by both.
    static const std::pair<const char*, const char*> others[] = {
        {"DispBeamColumn3d", "BeamColumnDispFiber3d or BeamColumnDispFiber3d_Corotational"},
        {"ElasticBeamLumpedMass", "beam_elastic_lumped_mass"},
        {"ElasticBeam_Corotational", "beam_elastic_corotational"},
        {"ElastomericBearingPlasticity3d", "bearing_elastomeric_plasticity3d"},
        {"FourNodeAndesShell", "4NodeShell_ANDES"},
        {"ThreeNodeAndesShell", "3NodeShell_ANDES"},
        {"FourNodeQuad", "ElasticFourNodeQuad or NonlinearFourNodeQuad"},
        {"ShellMITC4", "4NodeShell_MITC4"},
        {"NewShellMITC4", "4NodeShell_NewMITC4"},
        {"ShellNLDKGQ", "4NodeShell_NLDKGQ"},
        {"StochasticTruss", "stochastic_shear_beam"},
        {"Truss", "truss"},
        {"Dashpot_KelvinVoigt", "Kelvin_Voigt"},
        {"ElasticBeam", "beam_elastic"},
        {"ElasticBeam_Timoshenko", "beam_elastic_Timoshenko"},
        {"ElasticBeam_Timoshenko_Directional", "beam_elastic_Timoshenko_directional"},
        {"rank_one_deficient_elastic_pinned_fixed_beam", "beam_9dof_elastic"},
    };
    // Whole names are compared here, so the order of the rows does not matter:
    // ElasticBeam_Timoshenko is not taken for ElasticBeam. A name found in neither table is
    // returned unchanged.
    for (const auto& [className, type] : others)
        if (name == className)
            return type;
    return name;
}
