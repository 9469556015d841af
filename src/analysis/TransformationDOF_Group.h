#ifndef VESK_ANALYSIS_TRANSFORMATIONDOF_GROUP_H
#define VESK_ANALYSIS_TRANSFORMATIONDOF_GROUP_H

#include <vector>

#include "analysis/DOF_Group.h"

class MP_Constraint;
class SP_Constraint;
class TransformationConstraintHandler;

// The DOF group of the transformation method for a node with constraints.
//
// For the constrained node of a tie, the node's DOFs are replaced by a
// reduced set: first the node's DOFs the tie leaves free, in ascending
// order, then the tie's retained DOFs of the retained node, in the tie's
// order. T (node DOFs by reduced set) gives u_node = T u_reduced; tangents
// and unbalances are presented as T^T K T and T^T R, and the retained
// entries carry the retained node's equation numbers (set by doneID), so
// the node adds no equations for them.
//
// A supported DOF has no equation (-1): its value is imposed on the node's
// trial displacement (enforceSPs), and the write-back of a solution keeps
// it.
//
// Reduced tangents and unbalances are formed in the assembling thread's work
// storage, shared by all such groups of that size.
class TransformationDOF_Group : public DOF_Group {
public:
    TransformationDOF_Group(int tag, Node* node, MP_Constraint* mp, TransformationConstraintHandler* handler);
    TransformationDOF_Group(int tag, Node* node, TransformationConstraintHandler* handler);
    ~TransformationDOF_Group() override;

    void setID(int index, int value) override;
    const ID& getID() const override;
    int doneID() override;
    int getNumDOF() const override { return numModifiedDOF; }
    int getNumFreeDOF() const override;
    int getNumConstrainedDOF() const override;

    const Matrix& getTangent(Integrator* theIntegrator, AssemblyWork& work) override;
    const Vector& getUnbalance(Integrator* theIntegrator, AssemblyWork& work) override;
    void addM_Force(const Vector& accel, double fact, AssemblyWork& work) override;
    const Vector& getTangForce(const Vector& x, double fact, AssemblyWork& work) override;
    const Vector& getC_Force(const Vector& vel, double fact, AssemblyWork& work) override;
    const Vector& getM_Force(const Vector& accel, double fact, AssemblyWork& work) override;

    const Vector& getCommittedDisp() override;
    const Vector& getCommittedVel() override;
    const Vector& getCommittedAccel() override;
    void setNodeDisp(const Vector& u, AssemblyWork& work) override;
    void setNodeVel(const Vector& udot, AssemblyWork& work) override;
    void setNodeAccel(const Vector& udotdot, AssemblyWork& work) override;
    void incrNodeDisp(const Vector& u, AssemblyWork& work) override;
    void incrNodeVel(const Vector& udot, AssemblyWork& work) override;
    void incrNodeAccel(const Vector& udotdot, AssemblyWork& work) override;
    void setEigenvector(int mode, const Vector& eigenvector, AssemblyWork& work) override;
    Matrix* getT() override { return mpConstraint != nullptr ? &T : nullptr; }

    // Records a support of the node: its DOF gets no equation. 0.
    int addSP_Constraint(SP_Constraint& sp);
    // Imposes the supports' values and, for a tie whose retained DOFs
    // include supported ones, the constrained DOFs that follow them. The
    // first argument has no effect. 0.
    int enforceSPs(int, AssemblyWork& work);

    MP_Constraint* getMP_Constraint() const { return mpConstraint; }

private:
    enum class Response { Disp, Vel, Accel };

    // The reduced entries of a global vector (0 where there is no equation).
    void pick(const Vector& global, Vector& reduced) const;
    const Vector& nodeResponse(Node& node, Response which) const;
    const Vector& committedResponse(Node& node, Response which) const;
    void setResponse(const Vector& global, Response which, AssemblyWork& work);
    void incrResponse(const Vector& global, Response which, AssemblyWork& work);
    // The reduced tangent and unbalance in work.
    Matrix& modifiedTangentIn(AssemblyWork& work);
    Vector& modifiedUnbalanceIn(AssemblyWork& work);
    const Vector& committed(Response which);
    Node* retainedNode() const;

    MP_Constraint* mpConstraint = nullptr;
    TransformationConstraintHandler* handler;
    Matrix T;
    ID modifiedID;
    int numModifiedDOF;
    int numUnconstrainedNodalDOF = 0;
    int retainedDataFlag = -1;
    std::vector<SP_Constraint*> spByDOF;
    // The committed response in the reduced set, one vector per kind: an
    // integrator reads the three together.
    Vector committedReduced[3];
};

#endif
