/*
 * Gives constraints the form of FE elements, so that they are assembled like any other element. A
 * constructor looks up the nodes and forms the tangent K, except for a tie that varies in time,
 * whose K is formed at each request through refreshTangent. setID then copies equation numbers out
 * of the DOF groups, so the groups must be numbered before it is called. The residual R and the
 * tangent K belong to the element and are returned by reference, so a later call on the same
 * element can overwrite what an earlier one returned.
 */
#include "analysis/ConstraintElements.h"

#include <iostream>

#include "analysis/AssemblyWork.h"
#include "domain/Domain.h"
#include "domain/MP_Constraint.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"

// ---- multiplier groups ------------------------------------------------------

LagrangeDOF_Group::LagrangeDOF_Group(int tag, SP_Constraint&) : DOF_Group(tag, 1) {}

// One multiplier per constraint equation, that is per constrained DOF (the
// tie's matrix has one row for each).
LagrangeDOF_Group::LagrangeDOF_Group(int tag, MP_Constraint& mp) : DOF_Group(tag, mp.getConstrainedDOFs().size()) {}

// The matrix comes from the work, so it is zeroed at each request; this class's zeroTangent does
// nothing and cannot be relied on for that.
const Matrix& LagrangeDOF_Group::getTangent(Integrator*, AssemblyWork& work) {
    Matrix& tangent = tangentIn(work);
    tangent.Zero();
    return tangent;
}

const Vector& LagrangeDOF_Group::getTangForce(const Vector&, double, AssemblyWork& work) {
    std::cerr << "WARNING LagrangeDOF_Group::getTangForce() - not yet implemented\n";
    return zeroed(work);
}

// ---- shared part of the constraint elements ---------------------------------

ConstraintFE::ConstraintFE(int numGroups, int numEquations, int order, double factor)
    : FE_Element(numGroups, numEquations), factor(factor), K(order, order), R(order) {}

// Once zeroTangent has created built, a call without an integrator returns built for the rest of
// the element's life, even while it holds only zeros. A call with an integrator ignores it and
// returns K.
const Matrix& ConstraintFE::getTangent(Integrator* theIntegrator, AssemblyWork&) {
    if (theIntegrator == nullptr && built) return *built;
    refreshTangent();
    return K;
}

const Matrix& ConstraintFE::getElementStif(Integrator*, AssemblyWork&) {
    refreshTangent();
    return K;
}

// Allocated at the first use, so elements outside an eigen analysis do not carry a second matrix.
void ConstraintFE::zeroTangent(AssemblyWork&) {
    if (!built) built = std::make_unique<Matrix>(K.rowCount(), K.columnCount());
    built->Zero();
}

// Sums into built and leaves K as it is. After zeroTangent, calls with fact 2 and then 0.5 leave
// 2.5 K. Without a prior zeroTangent the sum starts from zero.
void ConstraintFE::addKtToTang(double fact, AssemblyWork& work) {
    if (!built) zeroTangent(work);
    refreshTangent();
    built->addMatrix(1.0, K, fact);
}

// One matrix of K's size, made at the first request, serves the mass and damping queries alike. It
// is handed out as const and must stay zero.
const Matrix& ConstraintFE::zeroMatrix() {
    if (!zero) zero = std::make_unique<Matrix>(K.rowCount(), K.columnCount());
    return *zero;
}

// A bad DOF does not end the loop: each slot gets a value and each bad DOF its message. With dofs
// (0, 5), at = 2 and a node of 3 DOFs, slot 2 gets the group's equation 0, slot 3 gets -1, and the
// result is -3.
int ConstraintFE::collectEquations(Node& node, DOF_Group& group, const ID& dofs, int at, const char* who) {
    ID& id = writableID();
    const ID& groupID = group.getID();
    int result = 0;
    for (int k = 0; k < dofs.size(); ++k) {
        const int d = dofs(k);
        if (d < 0 || d >= node.getNumberDOF()) {
            std::cerr << "WARNING " << who << "::setID(void) - unknown DOF " << d << " at Node\n";
            id(at + k) = -1;
            result = -3;
        } else if (d >= groupID.size()) {
            std::cerr << "WARNING " << who << "::setID(void) - " << " Nodes DOF_Group too small\n";
            id(at + k) = -1;
            result = -4;
        } else {
            id(at + k) = groupID(d);
        }
    }
    return result;
}

// The force points from the trial displacement towards the prescribed value. With factor 1000,
// value 0.01 and displacement 0.004 it is 6; a lone penalty spring of stiffness 1000 then moves
// the DOF by 0.006, exactly onto its value.
double ConstraintFE::supportForce(SP_Constraint& sp, Node* node, const char* prefix, const char* suffix) const {
    if (node == nullptr) return 0.0;
    const int d = sp.getDOF_Number();
    const Vector& u = node->getTrialDisp();
    if (d < 0 || d >= u.size()) {
        std::cerr << prefix << " constrained DOF " << d << suffix;
        return 0.0;
    }
    return factor * (sp.getValue() - u(d));
}

// clearForce does nothing unless a class overrides it, so R otherwise keeps what it held. Ties
// never write R, so theirs stays as constructed.
const Vector& ConstraintFE::forceNotImplemented(const char* operation) {
    std::cerr << "WARNING " << forceOwner() << "::" << operation << "() - not yet implemented\n";
    clearForce();
    return R;
}

namespace {

// The node of a tag, or null after the message of who: the handler checks
// every constraint's nodes before it makes the elements, so this is a
// constraint the model changed under the handler.
Node* nodeOf(Domain& theDomain, int tag, const char* who, const char* role) {
    // The null is kept by the element: setID later refuses it with an error code, and supportForce
    // gives 0 for it.
    Node* node = theDomain.getNode(tag);
    if (node == nullptr)
        std::cerr << "WARNING " << who << " - no asscoiated " << role << "Node " << tag
                  << ": the constraint is not applied\n";
    return node;
}

// The tag of a node's DOF group, -1 without one.
int groupTag(Node* node) {
    if (node == nullptr || node->getDOF_GroupPtr() == nullptr) return -1;
    return node->getDOF_GroupPtr()->getTag();
}

}  // namespace

// ---- Lagrange ---------------------------------------------------------------

LagrangeSP_FE::LagrangeSP_FE(Domain& theDomain, SP_Constraint& sp, DOF_Group& multipliers, double a)
    : ConstraintFE(2, 2, 2, a), spConstraint(&sp),
      constrainedNode(nodeOf(theDomain, sp.getNodeTag(), "LagrangeSP_FE::LagrangeSP_FE()", "")),
      multiplierGroup(&multipliers) {
    // Set once, as a support's tangent does not vary. The diagonal stays zero, which is what makes
    // the system indefinite.
    K(0, 1) = K(1, 0) = factor;
    ID& tags = writableDOFtags();
    tags(0) = groupTag(constrainedNode);
    tags(1) = multipliers.getTag();
}

// Reads the numbers the two groups hold at the time of the call, so it has to run again after a
// renumbering. With node equations (4, 5), DOF 1 and multiplier equation 9, the ID becomes (5, 9).
// On an error the ID is left untouched.
int LagrangeSP_FE::setID() {
    DOF_Group* group = constrainedNode != nullptr ? constrainedNode->getDOF_GroupPtr() : nullptr;
    if (group == nullptr) {
        std::cerr << "WARNING LagrangeSP_FE::setID(void)" << " - no DOF_Group with Constrained Node\n";
        return -1;
    }
    const int d = spConstraint->getDOF_Number();
    if (d < 0 || d >= group->getNumDOF()) {
        std::cerr << "WARNING LagrangeSP_FE::setID(void)" << " - restrained DOF invalid\n";
        return -2;
    }
    ID& id = writableID();
    id(0) = group->getID()(d);
    id(1) = multiplierGroup->getID()(0);
    writableDOFtags()(0) = group->getTag();
    return 0;
}

const Vector& LagrangeSP_FE::getResidual(Integrator*, AssemblyWork&) {
    // The multiplier is found afresh by each solve, so its force on the DOF enters through the
    // tangent and not through this row.
    R(0) = 0.0;
    R(1) = supportForce(*spConstraint, constrainedNode, "LagrangeSP_FE::formResidual() -", " outside range\n");
    return R;
}

const Vector& LagrangeSP_FE::getTangForce(const Vector& disp, double, AssemblyWork&) {
    const int loc = getID()(1);
    if (loc >= 0 && loc < disp.size()) {
        R(1) = disp(loc);
    } else {
        std::cerr << "WARNING LagrangeSP_FE::getTangForce() - " << " constrained DOF " << loc << " outside disp\n";
        R(1) = spConstraint->getValue() * factor;
    }
    return R;
}

namespace {
// Free functions, because the constructors need these sizes for their base class before any member
// exists.
int constrainedCount(MP_Constraint& mp) { return mp.getConstrainedDOFs().size(); }
int retainedCount(MP_Constraint& mp) { return mp.getRetainedDOFs().size(); }
}  // namespace

// ---- ties -------------------------------------------------------------------

TieFE::TieFE(Domain& theDomain, MP_Constraint& mp, int numGroups, int numEquations, int order, double a,
             const char* who)
    : ConstraintFE(numGroups, numEquations, order, a), mpConstraint(&mp),
      constrainedNode(nodeOf(theDomain, mp.getNodeConstrained(), who, "Constrained ")),
      retainedNode(nodeOf(theDomain, mp.getNodeRetained(), who, "Retained ")) {}

// Decides both whether K is formed again at a request and what hasConstantTangent reports, so the
// two cannot disagree.
bool TieFE::varies() const { return mpConstraint->isTimeVarying(); }

// For a constant tie K was formed in the constructor of the derived class, and nothing is left to
// do.
void TieFE::refreshTangent() {
    if (varies()) formTieTangent();
}

// For one constrained DOF tied to the mean of two retained ones, G = [0.5, 0.5] and C = [-1, 0.5,
// 0.5]. Displacements (3, 2, 4) give -3 + 1 + 2 = 0, so the tie holds. Only the diagonal of the
// first block is written; the rest of it relies on a new matrix being zero.
Matrix TieFE::tieMatrix() const {
    const Matrix& G = mpConstraint->getConstraint();
    const int nc = G.rowCount();
    const int nr = G.columnCount();
    Matrix C(nc, nc + nr);
    for (int i = 0; i < nc; ++i) {
        C(i, i) = -1.0;
        for (int j = 0; j < nr; ++j) C(i, nc + j) = G(i, j);
    }
    return C;
}

// A missing node or group ends the call at once, leaving later slots unwritten. A bad DOF does
// not: the remaining slots are still filled and the last such code is returned.
int TieFE::collectTie(const char* who) {
    Node* nodes[2] = {constrainedNode, retainedNode};
    const char* roles[2] = {"Constrained", "Retained"};
    const ID* dofs[2] = {&mpConstraint->getConstrainedDOFs(), &mpConstraint->getRetainedDOFs()};
    ID& tags = writableDOFtags();
    int result = 0;
    int at = 0;
    for (int k = 0; k < 2; ++k) {
        if (nodes[k] == nullptr) {
            std::cerr << "WARNING " << who << "::setID(void)" << "- no asscoiated " << roles[k] << " Node\n";
            return -1;
        }
        DOF_Group* group = nodes[k]->getDOF_GroupPtr();
        if (group == nullptr) {
            std::cerr << "WARNING " << who << "::setID(void)" << " - no DOF_Group with " << roles[k] << " Node\n";
            return -2;
        }
        if (int r = collectEquations(*nodes[k], *group, *dofs[k], at, who); r != 0) result = r;
        // The retained DOFs start where the constrained ones end: with 2 constrained and 3
        // retained DOFs they take slots 2 to 4. This has to match the column order of tieMatrix.
        at += dofs[k]->size();
        tags(k) = group->getTag();
    }
    return result;
}

// ---- Lagrange ties ----------------------------------------------------------

LagrangeMP_FE::LagrangeMP_FE(Domain& theDomain, MP_Constraint& mp, DOF_Group& multipliers, double a)
    : TieFE(theDomain, mp, 3, 2 * constrainedCount(mp) + retainedCount(mp),
            2 * constrainedCount(mp) + retainedCount(mp), a, "LagrangeMP_FE::LagrangeMP_FE()"),
      multiplierGroup(&multipliers) {
    // Has to be called here and not in the constructor of TieFE, where formTieTangent is still
    // pure virtual.
    if (!mp.isTimeVarying()) formTieTangent();
    ID& tags = writableDOFtags();
    tags(0) = groupTag(constrainedNode);
    tags(1) = groupTag(retainedNode);
    tags(2) = multipliers.getTag();
}

// a [[0, C^T], [C, 0]]: rows and columns are the constrained DOFs, the
// retained DOFs, then one multiplier per constrained DOF.
void LagrangeMP_FE::formTieTangent() {
    const Matrix C = tieMatrix();
    // n is also the row of the first multiplier. With C = [-1, 0.5, 0.5] and factor a, K is 4 by
    // 4, and its last row and last column hold -a, 0.5a, 0.5a and 0.
    const int n = C.columnCount();
    K.Zero();
    for (int i = 0; i < C.rowCount(); ++i)
        for (int j = 0; j < n; ++j) K(j, n + i) = K(n + i, j) = factor * C(i, j);
}

int LagrangeMP_FE::setID() {
    const int result = collectTie("LagrangeMP_FE");
    // Codes -3 and -4 go on, since the tie's slots are filled by then; the multipliers are still
    // numbered and the code is returned at the end.
    if (result == -1 || result == -2) return result;
    const int first = constrainedCount(*mpConstraint) + retainedCount(*mpConstraint);
    ID& id = writableID();
    const ID& multipliers = multiplierGroup->getID();
    // The ID was sized in the constructor, while first is counted from the constraint now; the
    // second test keeps the writes inside the ID if the two differ.
    for (int k = 0; k < multipliers.size() && first + k < id.size(); ++k) id(first + k) = multipliers(k);
    return result;
}

// ---- penalty ----------------------------------------------------------------

PenaltySP_FE::PenaltySP_FE(Domain& theDomain, SP_Constraint& sp, double alpha)
    : ConstraintFE(1, 1, 1, alpha), spConstraint(&sp),
      constrainedNode(nodeOf(theDomain, sp.getNodeTag(), "PenaltySP_FE::PenaltySP_FE()", "")) {
    K(0, 0) = alpha;
    if (groupTag(constrainedNode) >= 0) writableDOFtags()(0) = groupTag(constrainedNode);
}

int PenaltySP_FE::setID() {
    DOF_Group* group = constrainedNode != nullptr ? constrainedNode->getDOF_GroupPtr() : nullptr;
    if (group == nullptr) {
        std::cerr << "WARNING PenaltySP_FE::setID(void) - no DOF_Group with Node\n";
        return -2;
    }
    writableDOFtags()(0) = group->getTag();
    const int d = spConstraint->getDOF_Number();
    // Tested before the group's size, so that a DOF the node lacks (-3) is told apart from a group
    // with too few equations (-4).
    if (d < 0 || d >= constrainedNode->getNumberDOF()) {
        std::cerr << "WARNING PenaltySP_FE::setID(void) - unknown DOF " << d << " at Node\n";
        return -3;
    }
    if (d >= group->getID().size()) {
        std::cerr << "WARNING PenaltySP_FE::setID(void) - " << " Nodes DOF_Group too small\n";
        return -4;
    }
    writableID()(0) = group->getID()(d);
    return 0;
}

const Vector& PenaltySP_FE::getResidual(Integrator*, AssemblyWork&) {
    R(0) = supportForce(*spConstraint, constrainedNode, "WARNING PenaltySP_FE::getTangForce() - ", " outside disp\n");
    return R;
}

// The spring's part of the tangent times a vector over all equations: stiffness 1000 and an entry
// of 0.002 at this DOF's equation give 2. A negative equation number has no entry in the vector
// and gives 0 after the message.
const Vector& PenaltySP_FE::getTangForce(const Vector& disp, double, AssemblyWork&) {
    const int e = getID()(0);
    if (e < 0 || e >= disp.size()) {
        std::cerr << "WARNING PenaltySP_FE::getTangForce() - " << " constrained DOF " << e << " outside disp\n";
        R(0) = 0.0;
        return R;
    }
    R(0) = factor * disp(e);
    return R;
}

PenaltyMP_FE::PenaltyMP_FE(Domain& theDomain, MP_Constraint& mp, double alpha)
    : TieFE(theDomain, mp, 2, constrainedCount(mp) + retainedCount(mp), constrainedCount(mp) + retainedCount(mp),
            alpha, "PenaltyMP_FE::PenaltyMP_FE()") {
    ID& tags = writableDOFtags();
    if (groupTag(retainedNode) < 0 || groupTag(constrainedNode) < 0)
        std::cerr << "WARNING PenaltyMP_FE::PenaltyMP_FE() - node no Group yet?\n";
    tags(0) = groupTag(retainedNode);
    tags(1) = groupTag(constrainedNode);
    if (!mp.isTimeVarying()) formTieTangent();
}

// alpha C^T C.
void PenaltyMP_FE::formTieTangent() {
    // With C = [-1, 0.5, 0.5] the first row is alpha (1, -0.5, -0.5). Displacements (3, 2, 4),
    // which satisfy the tie, give 3 - 1 - 2 = 0 there, so only a violated tie is resisted. Each
    // entry is assigned, so K needs no zeroing first.
    const Matrix C = tieMatrix();
    const int n = C.columnCount();
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b) {
            double sum = 0.0;
            for (int i = 0; i < C.rowCount(); ++i) sum += C(i, a) * C(i, b);
            K(a, b) = factor * sum;
        }
}
