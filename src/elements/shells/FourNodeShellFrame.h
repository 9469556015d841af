#ifndef VESK_ELEMENTS_SHELLS_FOURNODESHELLFRAME_H
#define VESK_ELEMENTS_SHELLS_FOURNODESHELLFRAME_H

#include <iosfwd>
#include <memory>
#include <string>

#include "domain/RecordedElement.h"
#include "elements/shells/QuadShape.h"
#include "numerics/ID.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"

class Domain;
class Node;
class SectionForceDeformation;

// What the four-node shells with a shell section per Gauss point share (the
// two MITC4 shells and the nonlinear DKGQ shell): four nodes of six DOFs
// (three translations, three rotations, global axes; node i at entries 6i
// to 6i + 5), one section copy per Gauss point of the 2 x 2 rule, the
// element's local basis (axis3 its normal) and its nodes' in-plane
// coordinates in it, the element load (inertia and self-weight loads), the
// initial stiffness kept from its first computation, and:
//   - the warping correction: a flat element on a warped quadrilateral lies
//     on its mean plane, each node joined to its projection there by a rigid
//     link (the projection moves as the node translates and rotates), so
//     that every rigid-body motion of the nodes moves the flat element
//     rigidly and strains it nowhere;
//   - finding and checking the nodes and the geometry (attachNodes): a
//     missing node, a node without six DOFs, coincident nodes, nodes that
//     span no plane, and a Jacobian determinant that is not positive at a
//     Gauss point (nodes not in order around the quadrilateral, or a
//     quadrilateral that is not convex) refuse the element with a message;
//   - the consistent translational mass and inertia forces, the ground-
//     motion inertia load, the resisting force with inertia and damping;
//   - committing and reverting the sections;
//   - the restart record's frame: an ID of 13 (the sections' class and
//     database tags, the element tag, the node tags), the element's Vector,
//     the sections' records, an optional appended Vector, then the element's
//     damping types (two texts);
//   - the printed STRESS and EL_/PROP_ lines.
// The element forms its matrices and forces into the caller's storage; what
// it keeps is its own (the sections' states, the initial stiffness, the
// element load).
class FourNodeShellFrame : public RecordedElement {
public:
    static constexpr int NEN = 4, NDF = 6, NDOF = 24, NGP = 4;

    ~FourNodeShellFrame() override;

    int getNumExternalNodes() const override { return NEN; }
    const ID& getExternalNodes() override { return nodeTags; }
    Node** getNodePtrs() override { return nodePointers; }
    int getNumDOF() override { return NDOF; }
    const ID& getDofList() override;

    // Null: lets go of the nodes. Otherwise attachNodes (whose refusal
    // leaves the element detached: it then answers zero matrices and forces).
    void setDomain(Domain* domain) override;
    // Finds the four nodes and sets up the frame (formFrame); 0, or -1 after
    // the element's message with the element detached. The commands call it
    // before the element joins the model, so a user's error is refused first.
    int attachNodes(Domain* domain);
    bool isAttached() const { return attached; }
    // Whether every Gauss point holds its section copy.
    bool hasSections() const;
    // Section copy k (0 to 3), or null.
    SectionForceDeformation* getSection(int k) const { return sections[k]; }
    // The local basis (axis 0, 1, 2; axis 2 the normal) and the in-plane
    // coordinate c (0 or 1) of node i in it.
    const double* axis(int a) const { return a == 0 ? axis1 : a == 1 ? axis2 : axis3; }
    double localCoordinate(int c, int i) const { return localCoords[c][i]; }
    // Node i's signed distance from the element's mean plane along axis3
    // (the length of its rigid link; zero on a flat element).
    double meanPlaneOffset(int i) const { return offsets[i]; }
    // How far the quadrilateral of the nodes' coordinates is warped (zeros
    // while detached).
    quad4::Warp warp() const;
    // Warns in checkFile of nodes off one plane (beyond round-off of the
    // element's size), with the warp against the size; returns 0.
    int CheckMesh(std::ostream& checkFile) override;

    // Forms the sections' and strains' trial state of the nodes' trial
    // displacements and keeps the resisting force it gives for the residual
    // that follows. An algorithm that commits a step without forming the
    // residual of its last trial state (the one without a convergence check)
    // so commits the state of the displacements it reached, not that of the
    // iterate before the last solve; the nonlinear shell's strains grow by
    // increments from the nodes' committed displacements, which the nodes
    // commit before the elements, so its commit cannot form that state itself.
    int update() override;
    int commitState() override;
    int revertToLastCommit() override;
    int revertToStart() override;

    // A detached element forms zeros.
    int formTangent(Matrix& out, ElementWork& work) override;
    // Formed once (formInitialStiffness) and kept for the element's life.
    int formInitialTangent(Matrix& out, ElementWork& work) override;
    int formMass(Matrix& out, ElementWork& work) override;
    int formResistingForce(Vector& out, ElementWork& work) override;
    int formResistingForceIncInertia(Vector& out, ElementWork& work) override;
    void zeroLoad() override;
    // The element's loads (none before the first).
    const Vector& getAppliedLoads() override;
    int addInertiaLoadToUnbalance(const Vector& accel) override;

protected:
    // name: the class name that begins the element's messages.
    FourNodeShellFrame(int tag, int classTag, const char* name, int node1, int node2, int node3, int node4,
                       SectionForceDeformation& section);
    // Empty (tag 0, node tags 0, no sections), for the object broker.
    FourNodeShellFrame(int classTag, const char* name);

    // The class's own set-up once the nodes are found (basis, local
    // coordinates, constants): false after a message when the geometry
    // cannot carry the element.
    virtual bool formFrame() = 0;
    // Forms the resisting force R (without the element load) and, when K is
    // given, the tangent into K from the nodes' trial state (the element is
    // attached); both are overwritten.
    virtual void formResidAndTangent(Vector& R, Matrix* K) = 0;
    // Forms K with the sections' initial tangents (the element is attached).
    virtual void formInitialStiffness(Matrix& K) = 0;

    // The basis from node positions X (dir1 along the quadrilateral's mean
    // direction from edge 4-1 to edge 2-3, axis2 the mean direction from edge
    // 1-2 to edge 3-4 made orthogonal to it, axis3 = axis1 x axis2) and the
    // nodes' projections on it (positions not shifted to a centre). False,
    // nothing changed, when the nodes span no plane.
    bool basisFrom(const double X[4][3]);
    // Nodes' coordinates (X) and coordinates plus translations (get: a Node
    // getter such as &Node::getTrialDisp).
    void nodePositions(double X[4][3]) const;
    void nodePositions(double X[4][3], const Vector& (Node::*get)()) const;
    // True when no side of the quadrilateral X is of zero length and the
    // Jacobian determinant of localCoords is positive at every Gauss point;
    // otherwise false after a message.
    bool soundGeometry(const double X[4][3]);
    // True when the corners X go around a convex quadrilateral in their
    // order; otherwise false after a message naming what is wrong (two that
    // coincide, four on one line, a crossed order and the order to give, a
    // corner that points inward).
    bool cornersInOrder(const double X[4][3]) const;
    // The modulus of the drilling penalty, which ties the rotation about
    // the normal to the in-plane rotation of the membrane, (v,x - u,y)/2:
    // the smallest eigenvalue of section 0's initial membrane stiffness (the
    // in-plane shear stiffness G t of an elastic isotropic section). False
    // after a message when the section has not eight deformations or its
    // membrane stiffness has no eigenvalues.
    bool drillingModulus(double& modulus) const;

    // The nodes' offsets from the mean plane through their centroid normal
    // to axis3, for nodes at X (zeros where they are within round-off of
    // the plane, against the quadrilateral's size).
    void takeOffsets(const double X[4][3]);
    bool warped() const { return offsets[0] != 0.0; }
    // The rigid links of a warped element: node displacements u (six per
    // node, global axes) to those of the nodes' projections, in place
    // (translations plus offset times axis3 x rotation); forces R and a
    // tangent K of the projections to those of the nodes (R' = W^T R,
    // K' = W^T K W for the link matrix W).
    void linkToMeanPlane(double u[4][6]) const;
    void linkToNodes(Vector& R) const;
    void linkToNodes(Matrix& K) const;

    // The consistent translational mass into M (overwritten) when given, and
    // the inertia forces of the nodes' trial accelerations added to r when
    // given.
    void formInertiaTerms(Matrix* M, Vector* r);

    // What the frame's items carry besides the class's own Vectors: read into
    // a record of its own, which the element takes (takeFrame) only once the
    // whole record was read.
    struct FrameRecord {
        int tag = 0;
        ID nodes{4};
        std::unique_ptr<SectionForceDeformation> sections[4];
        std::string stiffnessType, dampingType;
    };
    // The class's record (record, of RecordedElement): recordFrame around
    // its own Vectors, then (when receiving and the record was read whole)
    // takeFrame, its own values and restoreDamping.
    // Walks the ID, data, the sections' records, tail when given and the
    // damping types; data and tail are sized by the caller. Sending writes
    // the element's own; receiving reads into read, making every section
    // through the broker (a class it cannot make fails the record).
    void recordFrame(RecordIO& r, FrameRecord& read, Vector& data, Vector* tail);
    // The element takes the tag, nodes and sections of a frame read whole.
    void takeFrame(FrameRecord& read);
    // Gives the element the damping factors read with the record and the
    // damping types of read; refuses the record when setDampingFactors does.
    void restoreDamping(RecordIO& r, const FrameRecord& read, double a0, double a1, double a2, double a3);

    // Print's flag -1 (EL_ and PROP_ lines) and flags below -1 (STRESS
    // lines): true when the flag was one of them.
    bool printRows(std::ostream& s, int flag, const char* elLabel, const char* propLabel);
    // The node lines and the section of other flags.
    void printNodes(std::ostream& s, int flag, const char* title);

    const char* name;
    ID nodeTags{4};
    Node* nodePointers[4] = {nullptr, nullptr, nullptr, nullptr};
    SectionForceDeformation* sections[4] = {nullptr, nullptr, nullptr, nullptr};
    double localCoords[2][4] = {{0.0, 0.0, 0.0, 0.0}, {0.0, 0.0, 0.0, 0.0}};
    double axis1[3] = {0.0, 0.0, 0.0}, axis2[3] = {0.0, 0.0, 0.0}, axis3[3] = {0.0, 0.0, 0.0};
    double offsets[4] = {0.0, 0.0, 0.0, 0.0};
    std::unique_ptr<Vector> elementLoad;
    std::unique_ptr<Matrix> initialStiff;
    bool attached = false;

private:
    // The resisting force formed by update and the nodes' trial
    // displacements it was formed at; valid until the next commit or revert.
    // The residual at the same displacements takes it instead of forming it
    // again.
    bool updatedForm(Vector& out) const;
    double updatedForce[NDOF] = {};
    double updatedDisp[NDOF] = {};
    bool updatedValid = false;
};

#endif
