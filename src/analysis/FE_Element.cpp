/*
 * Wraps one element for the analysis: it maps the element's DOFs to equation numbers and lets an
 * integrator build the tangent and residual term by term. Construction fixes the DOF-group tags;
 * once an analysis model is set, setID turns them into equations, which the product methods use to
 * pick local values. getTangent and getResidual hand the wrapper to the integrator and return the
 * AssemblyWork storage holding the result. That storage is shared between wrappers, so a result
 * must be used before the same work forms another. The last integrator given is remembered for
 * later tangent products and response queries.
 */
#include "analysis/FE_Element.h"

#include "numerics/Parallel.h"

#include <cstdlib>
#include <iostream>

#include "analysis/AnalysisModel.h"
#include "analysis/AssemblyWork.h"
#include "analysis/DOF_Group.h"
#include "analysis/Integrator.h"
#include "domain/Domain.h"
#include "domain/Element.h"
#include "domain/Node.h"
#include "numerics/LinearSOE.h"

namespace {

[[noreturn]] void fatal() { std::exit(-1); }

}  // namespace

// The initialisers already read theElement, so it must not be null. The element is referenced, not
// owned: it has to outlive the wrapper, and the destructor leaves it alone. The analysis model
// stays unset here, so setAnalysisModel must come before setID.
FE_Element::FE_Element(Element* theElement)
    : dofGroupTags(theElement->getNumExternalNodes()), equationNumbers(theElement->getNumDOF()),
      numDOF(theElement->getNumDOF()), element(theElement) {
    ++alive;
    wrap(nullptr);
}

FE_Element::FE_Element(Element* theElement, const std::vector<int>& groupTagOfNode)
    : dofGroupTags(theElement->getNumExternalNodes()), equationNumbers(theElement->getNumDOF()),
      numDOF(theElement->getNumDOF()), element(theElement) {
    ++alive;
    wrap(&groupTagOfNode);
}

// Fills one group tag per external node, in node order; setID later uses the same index into the
// element's DOF list. Missing prerequisites end the process, so a wrapper that survives
// construction with an element has a tag for each node.
void FE_Element::wrap(const std::vector<int>* groupTagOfNode) {
    if (numDOF < 1) {
        std::cerr << "FE_Element::FE_Element(Element *) " << " element must have 1 dof at least.";
        fatal();
    }
    Domain* theDomain = element->getDomain();
    if (theDomain == nullptr) {
        std::cerr << "FATAL FE_Element::FE_Element() - element has no domain ";
        fatal();
    }
    const ID& nodes = element->getExternalNodes();
    dofGroupTags.resize(nodes.size());
    for (int i = 0; i < nodes.size(); ++i) {
        const int nodeTag = nodes(i);
        // The table is only a shortcut: a tag outside it or an entry of -1 falls through to the
        // domain lookup. With the table {-1, 4}, node 1 gets group 4 at once, while nodes 0 and 7
        // are looked up in the domain.
        if (groupTagOfNode != nullptr && nodeTag >= 0 && nodeTag < static_cast<int>(groupTagOfNode->size()) &&
            (*groupTagOfNode)[nodeTag] >= 0) {
            dofGroupTags(i) = (*groupTagOfNode)[nodeTag];
            continue;
        }
        Node* node = theDomain->getNode(nodeTag);
        if (node == nullptr) {
            std::cerr << "FATAL FE_Element::FE_Element() - Node: " << nodeTag << "does not exist in the Domain\n";
            fatal();
        }
        DOF_Group* group = node->getDOF_GroupPtr();
        if (group == nullptr) {
            std::cerr << "FATAL FE_Element::FE_Element() - Node: " << "Node has no DOF_Group associated with it\n";
            fatal();
        }
        dofGroupTags(i) = group->getTag();
    }
}

// For subclasses that have no element. Tags and equations are only sized here and are left for the
// subclass to fill through writableDOFtags and writableID. It must also override the forming
// methods it needs, since the base versions warn or end the process when the element is null.
FE_Element::FE_Element(int numGroups, int ndof)
    : dofGroupTags(numGroups), equationNumbers(ndof), numDOF(ndof), element(nullptr) {
    ++alive;
}

FE_Element::~FE_Element() {
    delete ownTangent;
    --alive;
}

// Once a kept tangent exists it takes precedence over the work's storage, so the integrator's zero
// and add calls land in it without knowing the difference. Go through this method for every
// tangent access; addressing the work directly would miss the kept matrix.
Matrix& FE_Element::tangentIn(AssemblyWork& work) {
    return ownTangent != nullptr ? *ownTangent : work.tangent(AssemblyWork::Kind::FE_Element, numDOF);
}

// There is no kept counterpart for the residual: it is always the work's vector for this size, and
// the methods below that return a force answer in that same vector.
Vector& FE_Element::residualIn(AssemblyWork& work) {
    return work.residual(AssemblyWork::Kind::FE_Element, numDOF);
}

int FE_Element::getTag() const { return element != nullptr ? element->getTag() : -1; }

bool FE_Element::hasConstantTangent() const {
    return element != nullptr && element->tangentIsConstant();
}

bool FE_Element::formsConcurrently() const { return element != nullptr && element->runsConcurrently(); }

// Uses the virtual getID, so a subclass that presents other equations is added at those; the rows
// and columns of m must follow that order.
int FE_Element::addTangentTo(LinearSOE& soe, const Matrix& m) { return soe.addA(m, getID(), 1.0); }

// A stamp of 0 means not assembled since the equations were last set, and the first test keeps it
// from matching a system whose own stamp is 0. If 7 was recorded and the system's pattern moves on
// to 8, the answer turns false without anyone resetting the wrapper.
bool FE_Element::assembledOn(const LinearSOE& soe) const {
    return assembledStamp != 0 && assembledStamp == soe.getPatternStamp();
}

// The pointer returned is into the caller's vector and dies when that vector is changed or
// destroyed. The stamp is written without a lock, so a single wrapper must not be asked from two
// threads at once, though different wrappers may be.
const int* FE_Element::tangentPositions(const LinearSOE& soe, const Matrix& m, std::vector<int>& found) {
    // The equations the tangent is over: a subclass may present the element
    // in other equations than its own.
    const ID& id = getID();
    const int size = id.size();
    if (m.rowCount() != size || m.columnCount() != size) return nullptr;
    const unsigned long stamp = soe.getPatternStamp();
    if (stamp == 0) return nullptr;
    // Recorded before the search, so the wrapper counts as assembled on this pattern even when the
    // system finds no positions and null is returned.
    assembledStamp = stamp;
    return soe.findPositions(id, found) ? found.data() : nullptr;
}

// Concatenates the leading equation numbers of each node's DOF group. With DOF counts {2, 2} and
// group equations {0, 1, 2} and {-1, 3, 4}, the result is {0, 1, -1, 3}. Returns 0 on success, -1
// without a model, -2 for a missing group and -3 for mismatched DOF counts; after -2 or -3 the
// numbers may be only partly rewritten.
int FE_Element::setID() {
    if (theAnalysisModel == nullptr) {
        std::cerr << "WARNING FE_Element::setID() - no AnalysisModel set\n";
        return -1;
    }
    // Without an element there is nothing to collect, and numbers a subclass has written stay as
    // they are.
    if (element == nullptr) return 0;
    // New equation numbers: the next assembly is the first on them.
    forgetPositions();
    const ID& dofList = element->getDofList();
    int p = 0;
    for (int i = 0; i < dofGroupTags.size(); ++i) {
        DOF_Group* group = theAnalysisModel->getDOF_GroupPtr(dofGroupTags(i));
        if (group == nullptr) {
            std::cerr << "WARNING FE_Element::setID: 0 DOF_Group Pointer\n";
            return -2;
        }
        // A node beyond the end of the DOF list contributes no equations. A group may carry more
        // DOFs than the element uses at that node; only its first n are taken.
        const int n = i < dofList.size() ? dofList(i) : 0;
        const ID& theID = group->getID();
        if (group->getNumDOF() < n) {
            std::cerr << "WARNING FE_Element::setID() - numDOF of elements"
                      << " exceeds number of dofs declraed ar nodes\n";
            return -3;
        }
        for (int j = 0; j < n; ++j) {
            // Tested before each write, because the element's per-node counts could add up to more
            // than the numDOF entries allocated.
            if (p >= numDOF) {
                std::cout << " current " << p << std::endl << " numDOF  " << numDOF << std::endl;
                std::cerr << "WARNING FE_Element::setID() - numDOF and" << " number of dof at the DOF_Groups\n";
                return -3;
            }
            equationNumbers(p++) = theID(j);
        }
    }
    return 0;
}

void FE_Element::formKeptTangent(Integrator* theIntegrator, AssemblyWork& work) {
    // Allocated before forming, because tangentIn switches to this matrix as soon as it exists;
    // otherwise the integrator's terms would go to the shared work storage and be overwritten by
    // another wrapper.
    if (ownTangent == nullptr) ownTangent = new Matrix(numDOF, numDOF);
    // Forming writes the tangent and so clears the record; a tangent that
    // could not be formed is not kept.
    if (theIntegrator->formEleTangent(this, work) >= 0) keptFactors = theIntegrator->tangentFactors();
}

const Matrix& FE_Element::getTangent(Integrator* theIntegrator, AssemblyWork& work) {
    // Remembered before any early return, since getTangForce and getLastResponse depend on the
    // most recent integrator.
    lastIntegrator = theIntegrator;
    if (element == nullptr) {
        std::cerr << "FATAL FE_Element::getTangent() - no Element *given "
                  << "- subclasses must provide implementation - " << " - a 1x1 error matrix will be returned.\n";
        fatal();
    }
    // With no integrator nothing is formed: the caller gets the tangent storage with whatever it
    // currently holds.
    if (theIntegrator == nullptr) return tangentIn(work);
    if (element->getClassTag() == stochasticTrussClassTag) {
        const int status = element->getElasticMaterialStatus();
        switch (status) {
            case 0:
            case 1:
                // The element's matrices never change (its current and
                // initial stiffness are one): the combined tangent is reused
                // while formed by this wrapper with the factors the
                // integrator asks for now, and formed again after a change
                // of step size, step kind or scheme, and after anything else
                // wrote it.
                if (ownTangent == nullptr || !keptFactors.sameAs(theIntegrator->tangentFactors()))
                    formKeptTangent(theIntegrator, work);
                // Status 0 becomes 1 after the first request; both take the same reuse path, while
                // -1 leaves the switch and has the tangent formed on each call.
                if (status == 0) element->setElasticMaterialStatus(1);
                return *ownTangent;
            case -1:
                break;
            default:
                std::cerr << "FE_Element::getTangent() - undefined element ElasticMaterialStatus: " << status
                          << std::endl;
                fatal();
        }
    }
    // A tangent that would be a plain copy of one of the element's matrices
    // is that matrix, formed straight into the tangent.
    switch (theIntegrator->elementTangentAlone()) {
        case Integrator::ElementTangent::Current:
            element->formTangent(tangentIn(work), work.element());
            return tangentIn(work);
        case Integrator::ElementTangent::Initial:
            element->formInitialTangent(tangentIn(work), work.element());
            return tangentIn(work);
        case Integrator::ElementTangent::Combined:
            break;
    }
    theIntegrator->formEleTangent(this, work);
    return tangentIn(work);
}

// The integrator receives this wrapper and builds the residual through its zero and add methods.
// The null integrator test comes first, so that case returns the current storage even for a
// wrapper without an element.
const Vector& FE_Element::getResidual(Integrator* theIntegrator, AssemblyWork& work) {
    lastIntegrator = theIntegrator;
    if (theIntegrator == nullptr) return residualIn(work);
    if (element == nullptr) {
        std::cerr << "FATAL FE_Element::getTangent() - no Element *given "
                  << "- subclasses must provide implementation - "
                  << " - an error Vector of order 1 will be returned.\n";
        fatal();
    }
    theIntegrator->formEleResidual(this, work);
    return residualIn(work);
}

namespace {
void fatalNoElement(const char* who) {
    std::cerr << who << "- subclasses must provide implementation - " << " - a 1x1 error matrix will be returned.\n";
    fatal();
}
}  // namespace

// Uses storage separate from the tangent's, so a formed matrix can be scaled and added into the
// tangent. Only one such matrix per work is usable at a time: add or multiply it before forming
// the next.
const Matrix& FE_Element::formed(FormMatrix form, AssemblyWork& work) {
    Matrix& m = work.formed(numDOF);
    (element->*form)(m, work.element());
    return m;
}

const Vector& FE_Element::formed(FormVector form, AssemblyWork& work) {
    Vector& v = work.formedForce(numDOF);
    (element->*form)(v, work.element());
    return v;
}

// Unlike the getElement methods below, this ignores the integrator argument and leaves
// lastIntegrator unchanged.
const Matrix& FE_Element::getMass(Integrator*, AssemblyWork& work) {
    if (element == nullptr) fatalNoElement("FATAL FE_Element::getMass() - no Element *given ");
    return formed(&Element::formMass, work);
}

const Matrix& FE_Element::getElementMass(Integrator* theIntegrator, AssemblyWork& work) {
    lastIntegrator = theIntegrator;
    if (element == nullptr) fatalNoElement("FATAL FE_Element::getElementMass() - no Element *given ");
    return formed(&Element::formMass, work);
}

const Matrix& FE_Element::getElementDamp(Integrator* theIntegrator, AssemblyWork& work) {
    lastIntegrator = theIntegrator;
    if (element == nullptr) fatalNoElement("FATAL FE_Element::getElementDamp() - no Element *given ");
    return formed(&Element::formDamping, work);
}

const Matrix& FE_Element::getElementStif(Integrator* theIntegrator, AssemblyWork& work) {
    lastIntegrator = theIntegrator;
    if (element == nullptr) fatalNoElement("FATAL FE_Element::getElementStif() - no Element *given ");
    return formed(&Element::formTangent, work);
}

// The lenient counterpart of fatalNoElement: it warns and lets the caller skip its work instead of
// ending the process.
bool FE_Element::haveElement(const char* warning) const {
    if (element != nullptr) return true;
    std::cerr << warning << "- subclasses must provide implementation\n";
    return false;
}

void FE_Element::zeroTangent(AssemblyWork& work) {
    tangentWritten();
    if (haveElement("WARNING FE_Element::zeroTangent() - no Element *given ")) tangentIn(work).Zero();
}

// Adds fact times the current stiffness to what is already there: an entry of 3 with stiffness 8
// and fact 0.25 becomes 5. The tangent must therefore be zeroed before the first term. A zero
// factor skips forming the element's matrix, yet the kept factors are still forgotten, which costs
// at most one extra forming.
void FE_Element::addKtToTang(double fact, AssemblyWork& work) {
    tangentWritten();
    if (!haveElement("WARNING FE_Element::addKToTang() - no Element *given ") || fact == 0.0) return;
    tangentIn(work).addMatrix(1.0, formed(&Element::formTangent, work), fact);
}

void FE_Element::addKiToTang(double fact, AssemblyWork& work) {
    tangentWritten();
    if (!haveElement("WARNING FE_Element::addKiToTang() - no Element *given ") || fact == 0.0) return;
    tangentIn(work).addMatrix(1.0, formed(&Element::formInitialTangent, work), fact);
}

void FE_Element::addCtoTang(double fact, AssemblyWork& work) {
    tangentWritten();
    if (!haveElement("WARNING FE_Element::addCToTang() - no Element *given ") || fact == 0.0) return;
    tangentIn(work).addMatrix(1.0, formed(&Element::formDamping, work), fact);
}

void FE_Element::addMtoTang(double fact, AssemblyWork& work) {
    tangentWritten();
    if (!haveElement("WARNING FE_Element::addMToTang() - no Element *given ") || fact == 0.0) return;
    tangentIn(work).addMatrix(1.0, formed(&Element::formMass, work), fact);
}

void FE_Element::zeroResidual(AssemblyWork& work) {
    if (haveElement("WARNING FE_Element::zeroResidual() - no Element *given ")) residualIn(work).Zero();
}

// Resisting forces enter with a minus sign: a residual of 10 with a resisting force of 4 and fact
// 1 becomes 6.
void FE_Element::addRtoResidual(double fact, AssemblyWork& work) {
    if (!haveElement("WARNING FE_Element::addRtoResidual() - no Element *given ") || fact == 0.0) return;
    residualIn(work).addVector(1.0, formed(&Element::formResistingForce, work), -fact);
}

void FE_Element::addRIncInertiaToResidual(double fact, AssemblyWork& work) {
    if (!haveElement("WARNING FE_Element::addRtoResidual() - no Element *given ") || fact == 0.0) return;
    Vector& residual = residualIn(work);
    if (!STOCHASTOC_ANALYSIS_TAG) {
        residual.addVector(1.0, formed(&Element::formResistingForceIncInertia, work), -fact);
        return;
    }
    // The incremental form of the stochastic run: the inertia and damping
    // forces of the step's trial values (the committed ones minus the
    // prediction) with the sign of a load, and the stiffness forces the form
    // takes (addIncrementFormForceToResidual).
    residual.addVector(1.0, formed(&Element::formResistingForceIncInertia, work), fact);
    // Formed only after the inertia force has been added, because both use the same formedForce
    // storage and this call overwrites it. With fact 1, an inertia-inclusive force of 10 and a
    // resisting force of 4, the residual changes by 10 - 4 - 4 = 2; an element supplying its own
    // increment force of 3 gives 10 - 4 - 3 = 3.
    const Vector& force = formed(&Element::formResistingForce, work);
    residual.addVector(1.0, force, -fact);
    const Vector* own = element->getIncrementResistingForce();
    residual.addVector(1.0, own != nullptr ? *own : force, -fact);
}

void FE_Element::addIncrementFormForceToResidual(double fact, AssemblyWork& work) {
    if (!haveElement("WARNING FE_Element::addIncrementFormForceToResidual() - no Element *given ") || fact == 0.0)
        return;
    // When the element supplies its own increment force, the resisting force is not formed at all.
    const Vector* own = element->getIncrementResistingForce();
    residualIn(work).addVector(1.0, own != nullptr ? *own : formed(&Element::formResistingForce, work), -fact);
}

// A negative equation number marks a DOF with no entry in the global vector, so its local value is
// zero. Equations {3, -1, 0} applied to {5, 6, 7, 8} give {8, 0, 5}.
void FE_Element::pickLocal(const Vector& global, Vector& local) const {
    for (int i = 0; i < numDOF; ++i) {
        const int loc = equationNumbers[i];
        local[i] = loc >= 0 ? global(loc) : 0.0;
    }
}

void FE_Element::product(const Matrix& M, const Vector& x, double fact, const char* failure, AssemblyWork& work) {
    Vector& local = work.local(AssemblyWork::Kind::FE_Element, numDOF);
    pickLocal(x, local);
    if (residualIn(work).addMatrixVector(1.0, M, local, fact) < 0)
        std::cerr << failure << "- addMatrixVector returned error\n";
}

// Forms the tangent anew with the last integrator, replacing the tangent in the work; if no
// integrator has been seen, the current tangent contents are multiplied instead. The residual
// storage is overwritten with the answer, so this cannot be called halfway through building a
// residual in the same work.
const Vector& FE_Element::getTangForce(const Vector& disp, double fact, AssemblyWork& work) {
    if (!haveElement("WARNING FE_Element::addTangForce() - no Element *given ")) return errorVector();
    Vector& residual = residualIn(work);
    residual.Zero();
    if (fact == 0.0) return residual;
    if (lastIntegrator != nullptr) lastIntegrator->formEleTangent(this, work);
    product(tangentIn(work), disp, fact, "WARNING FE_Element::getTangForce() - ", work);
    return residual;
}

const Vector& FE_Element::elementMatrixForce(FormMatrix matrix, const Vector& x, double fact,
                                             const char* noElement, const char* failure, AssemblyWork& work) {
    if (!haveElement(noElement)) return errorVector();
    Vector& residual = residualIn(work);
    residual.Zero();
    // A zero factor returns the zeroed vector without forming the element's matrix.
    if (fact == 0.0) return residual;
    product(formed(matrix, work), x, fact, failure, work);
    return residual;
}

const Vector& FE_Element::getK_Force(const Vector& disp, double fact, AssemblyWork& work) {
    return elementMatrixForce(&Element::formTangent, disp, fact,
                              "WARNING FE_Element::getKForce() - no Element *given ",
                              "WARNING FE_Element::getKForce() - ", work);
}

const Vector& FE_Element::getC_Force(const Vector& vel, double fact, AssemblyWork& work) {
    return elementMatrixForce(&Element::formDamping, vel, fact, "WARNING FE_Element::getDForce() - no Element *given ",
                              "WARNING FE_Element::getDForce() - ", work);
}

const Vector& FE_Element::getM_Force(const Vector& accel, double fact, AssemblyWork& work) {
    return elementMatrixForce(&Element::formMass, accel, fact, "WARNING FE_Element::getMForce() - no Element *given ",
                              "WARNING FE_Element::getMForce() - ", work);
}

// Accumulates into the residual, whereas getM_Force starts from zero. accel is a global vector
// indexed by equation number.
void FE_Element::addM_Force(const Vector& accel, double fact, AssemblyWork& work) {
    if (!haveElement("WARNING FE_Element::addM_Force() - no Element *given ") || fact == 0.0) return;
    product(formed(&Element::formMass, work), accel, fact, "WARNING FE_Element::addM_Force() - ", work);
}

void FE_Element::addD_Force(const Vector& vel, double fact, AssemblyWork& work) {
    if (!haveElement("WARNING FE_Element::addD_Force() - no Element *given ") || fact == 0.0) return;
    product(formed(&Element::formDamping, work), vel, fact, "WARNING FE_Element::addD_Force() - ", work);
}

// Here accel is already in the element's own DOF order with numDOF entries, so it is multiplied
// directly with no pick by equation number.
void FE_Element::addLocalM_Force(const Vector& accel, double fact, AssemblyWork& work) {
    if (!haveElement("WARNING FE_Element::addLocalM_Force() - no Element *given ") || fact == 0.0) return;
    if (residualIn(work).addMatrixVector(1.0, formed(&Element::formMass, work), accel, fact) < 0)
        std::cerr << "WARNING FE_Element::addLocalM_Force() - " << "- addMatrixVector returned error\n";
}

void FE_Element::addLocalD_Force(const Vector& vel, double fact, AssemblyWork& work) {
    if (!haveElement("WARNING FE_Element::addLocalD_Force() - no Element *given ") || fact == 0.0) return;
    if (residualIn(work).addMatrixVector(1.0, formed(&Element::formDamping, work), vel, fact) < 0)
        std::cerr << "WARNING FE_Element::addLocalD_Force() - " << "- addMatrixVector returned error\n";
}

int FE_Element::updateElement() { return element != nullptr ? element->update() : 0; }

// The integrator writes the response at this wrapper's equations into the residual storage,
// replacing any residual there. Before any integrator has been passed, the answer is a zero vector
// and a warning.
const Vector& FE_Element::getLastResponse(AssemblyWork& work) {
    if (element == nullptr) {
        std::cerr << "WARNING  FE_Element::getLastResponse()" << " No Element passed in constructor\n";
        return errorVector();
    }
    Vector& residual = residualIn(work);
    if (lastIntegrator == nullptr) {
        residual.Zero();
        std::cerr << "WARNING  FE_Element::getLastResponse()" << " No Integrator yet passed\n";
        return residual;
    }
    if (lastIntegrator->getLastResponse(residual, equationNumbers) < 0)
        std::cerr << "WARNING FE_Element::getLastResponse(void)"
                  << " - the Integrator had problems with getLastResponse()\n";
    return residual;
}
