#ifndef VESK_ANALYSIS_DOF_GROUP_H
#define VESK_ANALYSIS_DOF_GROUP_H

#include <atomic>
#include <iosfwd>
#include <vector>

#include "analysis/Integrator.h"
#include "numerics/ID.h"
#include "numerics/Matrix.h"
#include "numerics/TaggedObject.h"
#include "numerics/Vector.h"

class AssemblyWork;
class Node;

// The analysis-side counterpart of one node: the equation number of each of
// its DOFs (or a negative mark: -2 free and unnumbered, -3 free and numbered
// last, -1 fixed by a single-point constraint, -4 tied by an equal-DOF
// constraint), the node's share of the tangent and of the unbalance, and the
// write-back of global vectors into the node's trial response.
//
// A DOF tied to another (an equal-DOF tie: it shares the equation of the DOF
// that carries its set) takes the equation's value plus the offset it stood
// from the carrier when the mapping was made: a tie made between nodes that
// stand apart joins them where they stand, in every kind of run. Only the
// displacement has an offset (tied DOFs move together: their velocities and
// accelerations are the equation's); increments, eigenvectors and forces
// have none. What the group answers of the node's committed displacement is
// in the equation's terms (less the offset), so that every group of a set
// gives its equation the same value.
//
// Tangent and unbalance are formed in the work storage of the thread that
// asks (the AssemblyWork passed in, shared by every group of the same size
// that thread forms): a returned vector or matrix is valid until the next
// operation with that work on another group of that size. A group whose
// tangent is formed once and then reused (node mass-stiffness status 0 and
// 1) keeps that tangent in storage of its own, together with the integrator's factors it
// was formed with: it is formed again when the integrator asks for other
// factors, or when anything but that forming wrote into it (the mass an
// eigen analysis assembles through the group).
class DOF_Group : public TaggedObject {
public:
    DOF_Group(int tag, Node* node);
    DOF_Group(int tag, int ndof);
    ~DOF_Group() override;
    DOF_Group(const DOF_Group&) = delete;
    DOF_Group& operator=(const DOF_Group&) = delete;

    void Print(std::ostream&, int = 0) override {}
    using TaggedObject::operator==;
    virtual bool operator==(const DOF_Group& other) const;

    virtual void setID(int index, int value);
    virtual void setID(const ID& values);
    virtual const ID& getID() const { return equationNumbers; }
    virtual int doneID() { return 0; }
    virtual int getNodeTag() const;
    virtual int getNumDOF() const { return numDOF; }
    virtual int getNumFreeDOF() const;
    virtual int getNumConstrainedDOF() const;
    virtual int setNodalMassStiffnessStatus(int status) const;
    virtual int getNodalMassStiffnessStatus() const;

    // Every operation that forms or answers a tangent or an unbalance, and
    // the setters (which use the unbalance as scratch), do so in the work
    // passed in (see the class comment).
    virtual const Matrix& getTangent(Integrator* theIntegrator, AssemblyWork& work);
    virtual void zeroTangent(AssemblyWork& work);
    virtual void addMtoTang(double fact, AssemblyWork& work);
    virtual void addCtoTang(double fact, AssemblyWork& work);
    virtual void addKToTang(double fact, AssemblyWork& work);

    virtual const Vector& getUnbalance(Integrator* theIntegrator, AssemblyWork& work);
    virtual void zeroUnbalance(AssemblyWork& work);
    virtual void addPtoUnbalance(double fact, AssemblyWork& work);
    virtual void addPIncInertiaToUnbalance(double fact, AssemblyWork& work);
    // The node's penalty stiffness (its springs to an imposed random
    // motion), null where it holds none; and the springs' forces on the
    // node's trial displacement taken from the unbalance.
    const Matrix* penaltyStiffness() const;
    void addPenaltyForceToUnbalance(AssemblyWork& work);
    virtual void addM_Force(const Vector& accel, double fact, AssemblyWork& work);
    virtual const Vector& getTangForce(const Vector& x, double fact, AssemblyWork& work);
    virtual const Vector& getC_Force(const Vector& vel, double fact, AssemblyWork& work);
    virtual const Vector& getM_Force(const Vector& accel, double fact, AssemblyWork& work);

    // The node's committed response in the terms of the equations: the
    // displacement less the offsets of tied DOFs.
    virtual const Vector& getCommittedDisp();
    virtual const Vector& getCommittedVel();
    virtual const Vector& getCommittedAccel();
    virtual void setNodeDisp(const Vector& u, AssemblyWork& work);
    virtual void setNodeVel(const Vector& udot, AssemblyWork& work);
    virtual void setNodeAccel(const Vector& udotdot, AssemblyWork& work);
    virtual void incrNodeDisp(const Vector& u, AssemblyWork& work);
    virtual void incrNodeVel(const Vector& udot, AssemblyWork& work);
    virtual void incrNodeAccel(const Vector& udotdot, AssemblyWork& work);
    virtual void setEigenvector(int mode, const Vector& eigenvector, AssemblyWork& work);
    virtual Matrix* getT() { return nullptr; }
    virtual void unSetMyNode() { myNode = nullptr; }
    virtual void resetNodePtr() { myNode = nullptr; }

    void addLocalM_Force(const Vector& accel, double fact, AssemblyWork& work);

    // The DOF (from 0) is tied: it shares the equation of the DOF that
    // carries its set, and its displacement is that equation's plus offset.
    void setTied(int dof, double offset);
    // Whether the DOF is tied to a DOF of another group, or of this group,
    // that carries its equation (the carrier itself is not tied).
    bool isTied(int dof) const { return !tied.empty() && tied[static_cast<std::size_t>(dof)] != 0; }
    // The displacement offset of a tied DOF from its equation's value (0 for
    // any other DOF).
    double tiedOffset(int dof) const { return tied.empty() ? 0.0 : offsets[static_cast<std::size_t>(dof)]; }

    Node* getNode() const { return myNode; }
    // The tag of the node the group was made for, kept even after the node
    // link is cleared (the node itself may be gone).
    int getMadeForNodeTag() const { return madeForNodeTag; }
    // A kept tangent is formed again at the next request.
    void forgetKeptTangent() { tangentWritten(); }
    // Number of groups alive.
    static int numGroups() { return alive; }

protected:
    // Picks this group's entries out of a global vector (0 for negative marks).
    void pickLocal(const Vector& global, Vector& local) const;
    // This group's tangent and unbalance in work: the work's storage of the
    // group's size, or the tangent the group keeps.
    Matrix& tangentIn(AssemblyWork& work);
    Vector& unbalanceIn(AssemblyWork& work);

private:
    enum class Response { Disp, Vel, Accel };
    void setNodeResponse(const Vector& global, Response which, const char* noNodeMessage, AssemblyWork& work);
    void incrNodeResponse(const Vector& global, Response which, const char* noNodeMessage, AssemblyWork& work);
    // Forms the tangent in storage of this group's own and records the
    // factors it was formed with, for a tangent reused across calls.
    void formKeptTangent(Integrator* theIntegrator, AssemblyWork& work);
    // Every write into the tangent forgets what a kept tangent was formed
    // with.
    void tangentWritten() { keptFactors = NodalTangentFactors(); }
    bool nodeForMassForce(const char* operation) const;
    // One of the node's matrices (mass, damping, stiffness), the reader
    // given, times fact into the tangent; method names the caller in the
    // messages.
    using NodeMatrix = const Matrix& (Node::*)();
    void addNodeMatrixToTang(const char* method, NodeMatrix matrix, double fact, AssemblyWork& work);
    // The node's matrix times the response's entries of this group's
    // equations, times fact, as the unbalance.
    const Vector& nodeMatrixForce(const char* method, NodeMatrix matrix, const Vector& response, double fact,
                                  AssemblyWork& work);

    static inline std::atomic<int> alive{0};

    Node* myNode;
    int madeForNodeTag = -1;
    ID equationNumbers;
    int numDOF;
    Matrix* ownTangent = nullptr;
    NodalTangentFactors keptFactors;
    // Per DOF, made at the first tie: whether it is tied, and its offset.
    std::vector<char> tied;
    std::vector<double> offsets;
    bool anyOffset = false;
    Vector committedInEquations;  // getCommittedDisp's answer where an offset applies
};

#endif
