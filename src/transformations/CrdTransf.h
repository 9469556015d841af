#ifndef VESK_TRANSFORMATIONS_CRDTRANSF_H
#define VESK_TRANSFORMATIONS_CRDTRANSF_H

#include <iosfwd>

#include "domain/RecordIO.h"
#include "numerics/MovableObject.h"
#include "numerics/TaggedObject.h"

class Matrix;
class Node;
class Vector;

// The coordinate transformation of a two-node three-dimensional beam: it
// carries end quantities between the global system of the two nodes (12
// values: node I's three translations and three rotations, then node J's),
// the member's local system (the same layout along the local axes) and the
// basic system of six deformations and forces (elongation, rotation about
// local z at I and at J, rotation about local y at I and at J, twist).
// A transformation reads its nodes' coordinates and displacements itself.
//
// Results are written into storage the caller owns: a transformation keeps
// none that another object, or another thread, could overwrite.
//
// Calling order of a beam: getCopy3d of the command's prototype; when the
// beam joins the domain initialize, then getInitialLength; at every update
// update, basicTrialDisp; then the stiffness and force operations; commit
// and reverts with the beam's own.
class CrdTransf : public TaggedObject, public MovableObject {
public:
    CrdTransf(int tag, int classTag) : TaggedObject(tag), MovableObject(classTag) {}
    ~CrdTransf() override = default;

    void Print(std::ostream& s, int flag = 0) override = 0;
    // No two-dimensional transformation exists: null.
    virtual CrdTransf* getCopy2d() { return nullptr; }
    // A new transformation on the heap, owned by the caller (null: none).
    virtual CrdTransf* getCopy3d() { return nullptr; }
    // Unit local axes in global components; 0 on success (-1: none here).
    virtual int getLocalAxes(Vector& xAxis, Vector& yAxis, Vector& zAxis);

    // Binds the two end nodes and sets up length and axes: 0, or -1 for a
    // missing node, -2 for ends that coincide (after a message), -3 for a
    // vector in the x-z plane parallel to the member (silent: the beam, which
    // knows its number, says so with reportPlaneVectorAlongAxis).
    virtual int initialize(Node* nodeI, Node* nodeJ) = 0;
    // After initialize returned -3: the vector given in the local x-z plane
    // and the unit axis from end I to end J, both in global components;
    // false where the class keeps neither.
    virtual bool planeVectorAndAxis(double (&v)[3], double (&axis)[3]) const;
    // Brings the state up to the nodes' trial displacements: 0, or negative
    // when the state cannot be formed (the step then fails).
    virtual int update() = 0;
    virtual double getInitialLength() = 0;
    virtual double getDeformedLength() = 0;
    virtual int commitState() = 0;
    virtual int revertToLastCommit() = 0;
    virtual int revertToStart() = 0;

    // The operations below write their answer into storage the caller owns
    // (sized by the caller: 6 basic values, 12 end values, 12 x 12, or 3).

    // The basic deformations (6) of the nodes' trial displacements, of their
    // increments of the step and of the iteration, and the basic rates of
    // their trial velocities and accelerations.
    virtual void basicTrialDisp(Vector& ub) = 0;
    virtual void basicIncrDisp(Vector& ub) = 0;
    virtual void basicIncrDeltaDisp(Vector& ub) = 0;
    virtual void basicTrialVel(Vector& vb) = 0;
    virtual void basicTrialAccel(Vector& ab) = 0;

    // End forces (12) in equilibrium with the basic forces (6) and the
    // member loads' fixed-end forces p0 (5: axial at I, local y at I and J,
    // local z at I and J).
    virtual void globalResistingForce(const Vector& basicForce, const Vector& p0, Vector& pg) = 0;
    // Tangent (12x12) for a basic stiffness (6x6) and basic forces (6).
    virtual void globalStiffMatrix(const Matrix& basicStiff, const Vector& basicForce, Matrix& kg) = 0;
    virtual void initialGlobalStiffMatrix(const Matrix& basicStiff, Matrix& kg) = 0;
    // A 12x12 matrix in the local end system turned into the global one.
    virtual void globalMatrixFromLocal(const Matrix& local, Matrix& global) = 0;
    // Global coordinates (3) of a point given in local axes from end I.
    virtual void pointGlobalCoordFromLocal(const Vector& localCoords, Vector& xg) = 0;
    // Global displacement (3) of the point at xi (0 at I, 1 at J) that moves
    // by basicDisps (axial relative to I, transverse relative to the chord).
    virtual void pointGlobalDisplFromBasic(double xi, const Vector& basicDisps, Vector& uxg) = 0;
};

// A transformation whose restart record is one routine, record, walked in
// either direction (RecordIO): sendSelf runs it to write the record and
// receiveSelf to read it.
class RecordedCrdTransf : public Recorded<RecordedCrdTransf, CrdTransf> {
public:
    RecordedCrdTransf(int tag, int classTag) : Recorded(tag, classTag) {}

    virtual void record(RecordIO& r) = 0;
};

// The refusal of a beam whose vector in its local x-z plane is parallel to
// its axis (or zero), so that it fixes no plane: it names the element (as
// "Type::setDomain -- element N"), the vector, the axis from node I to
// node J, and a global axis across the member to give instead.
void reportPlaneVectorAlongAxis(std::ostream& s, const char* type, int element, int nodeI, int nodeJ,
                                const double (&v)[3], const double (&axis)[3]);

// The process-wide registry of transformations by tag. No command or
// element uses it; it is part of the interface.
// Files the transformation under its tag; false (and the container's
// message) when the tag is taken already.
bool OPS_AddCrdTransf(CrdTransf* transformation);
// The registered transformation, or null after a message.
CrdTransf* OPS_GetCrdTransf(int tag);
// Deletes every registered transformation and empties the registry.
void OPS_ClearAllCrdTransf();

#endif
