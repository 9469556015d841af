#ifndef VESK_ANALYSIS_CONSTRAINTELEMENTS_H
#define VESK_ANALYSIS_CONSTRAINTELEMENTS_H

#include <memory>

#include "analysis/DOF_Group.h"
#include "analysis/FE_Element.h"
#include "numerics/ID.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"

class Domain;
class Node;
class SP_Constraint;
class MP_Constraint;

// The DOF group of the Lagrange multipliers of one constraint: one
// multiplier per constraint equation (one for a single-point constraint, one
// per constrained DOF of a multi-point constraint). It has no node: it adds
// nothing to the tangent or the unbalance, and the multipliers it is given
// are not stored anywhere (each solve gives them afresh).
class LagrangeDOF_Group : public DOF_Group {
public:
    LagrangeDOF_Group(int tag, SP_Constraint& sp);
    LagrangeDOF_Group(int tag, MP_Constraint& mp);

    const Matrix& getTangent(Integrator*, AssemblyWork& work) override;
    const Vector& getUnbalance(Integrator*, AssemblyWork& work) override { return zeroed(work); }
    void zeroTangent(AssemblyWork&) override {}
    void addMtoTang(double, AssemblyWork&) override {}
    void addCtoTang(double, AssemblyWork&) override {}
    void addKToTang(double, AssemblyWork&) override {}
    void zeroUnbalance(AssemblyWork&) override {}
    void addPtoUnbalance(double, AssemblyWork&) override {}
    void addPIncInertiaToUnbalance(double, AssemblyWork&) override {}
    void addM_Force(const Vector&, double, AssemblyWork&) override {}
    const Vector& getTangForce(const Vector&, double, AssemblyWork& work) override;
    const Vector& getC_Force(const Vector&, double, AssemblyWork& work) override { return zeroed(work); }
    const Vector& getM_Force(const Vector&, double, AssemblyWork& work) override { return zeroed(work); }
    const Vector& getCommittedDisp() override { return zeroedCommitted(); }
    const Vector& getCommittedVel() override { return zeroedCommitted(); }
    const Vector& getCommittedAccel() override { return zeroedCommitted(); }
    void setNodeDisp(const Vector&, AssemblyWork&) override {}
    void setNodeVel(const Vector&, AssemblyWork&) override {}
    void setNodeAccel(const Vector&, AssemblyWork&) override {}
    void incrNodeDisp(const Vector&, AssemblyWork&) override {}
    void incrNodeVel(const Vector&, AssemblyWork&) override {}
    void incrNodeAccel(const Vector&, AssemblyWork&) override {}
    // Multipliers have no mode shape to give a node.
    void setEigenvector(int, const Vector&, AssemblyWork&) override {}

private:
    const Vector& zeroed(AssemblyWork& work) {
        Vector& unbalance = unbalanceIn(work);
        unbalance.Zero();
        return unbalance;
    }
    // The multipliers' committed response: zeros, kept by the group (it
    // is read without a work).
    const Vector& zeroedCommitted() {
        if (committed.size() != getNumDOF()) committed = Vector(getNumDOF());
        committed.Zero();
        return committed;
    }
    Vector committed;
};

// What the FE elements of the Lagrange and penalty methods share: they wrap
// a constraint instead of an element, and give a tangent and a residual of
// their own without calling back the integrator. The tangent is formed from
// the constraint once (again at every request for a constraint that varies
// in time). A constraint has no mass and no damping: the element-matrix
// operations that an eigen analysis uses build the constraint's stiffness
// alone (addKtToTang, addKiToTang) and ignore mass and damping. The force
// queries of an element matrix times a vector are not provided: they say so
// and return the residual.
class ConstraintFE : public FE_Element {
public:
    // numGroups DOF groups, numEquations equation numbers, a tangent of the
    // given order and factor the scaling of the constraint equations.
    ConstraintFE(int numGroups, int numEquations, int order, double factor);

    // With an integrator, the constraint's tangent; without one, what the
    // element-matrix operations built since the last zeroTangent (the
    // constraint's tangent when none was called).
    const Matrix& getTangent(Integrator* theIntegrator, AssemblyWork& work) override;
    const Matrix& getMass(Integrator*, AssemblyWork&) override { return zeroMatrix(); }
    const Matrix& getElementMass(Integrator*, AssemblyWork&) override { return zeroMatrix(); }
    const Matrix& getElementDamp(Integrator*, AssemblyWork&) override { return zeroMatrix(); }
    const Matrix& getElementStif(Integrator*, AssemblyWork& work) override;
    void zeroTangent(AssemblyWork& work) override;
    void addKtToTang(double fact, AssemblyWork& work) override;
    void addKiToTang(double fact, AssemblyWork& work) override { addKtToTang(fact, work); }
    void addCtoTang(double, AssemblyWork&) override {}
    void addMtoTang(double, AssemblyWork&) override {}
    void zeroResidual(AssemblyWork&) override {}
    void addRtoResidual(double, AssemblyWork&) override {}
    void addRIncInertiaToResidual(double, AssemblyWork&) override {}
    const Vector& getK_Force(const Vector&, double, AssemblyWork&) override {
        return forceNotImplemented("getK_Force");
    }
    const Vector& getC_Force(const Vector&, double, AssemblyWork&) override {
        return forceNotImplemented("getC_Force");
    }
    const Vector& getM_Force(const Vector&, double, AssemblyWork&) override {
        return forceNotImplemented("getM_Force");
    }
    void addM_Force(const Vector&, double, AssemblyWork&) override {}
    void addD_Force(const Vector&, double, AssemblyWork&) override {}
    int updateElement() override { return 0; }
    bool hasConstantTangent() const override { return !varies(); }

    double getFactor() const { return factor; }

protected:
    // Forms K from the constraint again when it varies in time.
    virtual void refreshTangent() {}
    virtual bool varies() const { return false; }
    // The class the messages of the force queries name, and what a query
    // does to the residual before it returns it.
    virtual const char* forceOwner() const { return "PenaltySP_FE"; }
    virtual void clearForce() {}
    const Vector& forceNotImplemented(const char* operation);
    // factor (v - u) at a support's DOF, v its value and u the node's trial
    // displacement; 0 without the node, or after the message (prefix, the
    // DOF, suffix) when the node lacks the DOF.
    double supportForce(SP_Constraint& sp, Node* node, const char* prefix, const char* suffix) const;
    // Writes the equation numbers of the DOFs dofs of node's group into the
    // ID from position at. A DOF the node does not have, or one past the
    // group's equations, puts -1 there after the message of who: the last
    // such gives -3 (unknown DOF) or -4 (group too small); else 0.
    int collectEquations(Node& node, DOF_Group& group, const ID& dofs, int at, const char* who);

    double factor;
    Matrix K;
    Vector R;

private:
    const Matrix& zeroMatrix();
    std::unique_ptr<Matrix> built;
    std::unique_ptr<Matrix> zero;
};

// Couples one supported DOF with its multiplier: tangent ((0, a), (a, 0))
// with a the factor, residual (0, a (v - u)) with v the prescribed value and
// u the node's trial displacement there.
class LagrangeSP_FE : public ConstraintFE {
public:
    LagrangeSP_FE(Domain& theDomain, SP_Constraint& sp, DOF_Group& multiplierGroup, double factor);

    int setID() override;
    const Vector& getResidual(Integrator*, AssemblyWork&) override;
    const Vector& getTangForce(const Vector& disp, double fact, AssemblyWork&) override;

private:
    SP_Constraint* spConstraint;
    Node* constrainedNode;
    DOF_Group* multiplierGroup;
};

// Holds one supported DOF at its prescribed value with a spring of
// stiffness alpha: tangent (alpha), residual alpha (v - u).
class PenaltySP_FE : public ConstraintFE {
public:
    PenaltySP_FE(Domain& theDomain, SP_Constraint& sp, double alpha);

    int setID() override;
    const Vector& getResidual(Integrator*, AssemblyWork&) override;
    const Vector& getTangForce(const Vector& disp, double fact, AssemblyWork&) override;

protected:
    void clearForce() override { R(0) = 0.0; }

private:
    SP_Constraint* spConstraint;
    Node* constrainedNode;
};

// What the elements of a tie share: its nodes, C = [-I, G] for the tie
// matrix G (one row per constrained DOF; the constrained DOFs first, then
// the retained ones: C u = G u_retained - u_constrained, zero when the tie
// holds), the equation numbers of the constrained then the retained DOFs,
// and a residual that stays zero.
class TieFE : public ConstraintFE {
public:
    TieFE(Domain& theDomain, MP_Constraint& mp, int numGroups, int numEquations, int order, double factor,
          const char* who);

    const Vector& getResidual(Integrator*, AssemblyWork&) override { return R; }
    const Vector& getTangForce(const Vector&, double, AssemblyWork&) override {
        return forceNotImplemented("getTangForce");
    }

protected:
    // K from C.
    virtual void formTieTangent() = 0;
    void refreshTangent() override;
    bool varies() const override;
    Matrix tieMatrix() const;
    // The equations of the constrained DOFs, then of the retained ones, and
    // the two groups' tags; 0, or -1 (a node missing), -2 (a node without a
    // group), -3 or -4 (see collectEquations), after messages naming who.
    int collectTie(const char* who);

    MP_Constraint* mpConstraint;
    Node* constrainedNode;
    Node* retainedNode;
};

// Couples the constrained DOFs, the retained DOFs and the multipliers of a
// tie: rows and columns in that order, tangent a [[0, C^T], [C, 0]]; the
// multiplier rows state a (G u_r - u_c) = 0.
class LagrangeMP_FE : public TieFE {
public:
    LagrangeMP_FE(Domain& theDomain, MP_Constraint& mp, DOF_Group& multiplierGroup, double factor);

    int setID() override;
    void determineTangent() { formTieTangent(); }

protected:
    void formTieTangent() override;
    const char* forceOwner() const override { return "LagrangeSP_FE"; }

private:
    DOF_Group* multiplierGroup;
};

// Ties the constrained DOFs of a tie to its retained DOFs with the penalty
// matrix alpha C^T C: the tie adds stiffness, not unbalance.
class PenaltyMP_FE : public TieFE {
public:
    PenaltyMP_FE(Domain& theDomain, MP_Constraint& mp, double alpha);

    int setID() override { return collectTie("PenaltyMP_FE"); }

protected:
    void formTieTangent() override;
};

#endif
