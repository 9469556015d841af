/*
 * Carries the common work of a four-node shell element with six DOFs a node: node attachment,
 * local axes, mass, loads, state, records and printing. attachNodes must succeed before anything
 * is formed; until then tangents, mass and forces come out as zeros. update forms the internal
 * force and keeps it with its displacements, and the resisting-force methods reuse it while those
 * displacements stand, then subtract the element load. For warped corners, linkToMeanPlane carries
 * displacements to the flat element and the two linkToNodes carry forces and stiffness back. A
 * record is read into a FrameRecord first, and takeFrame moves it into the element.
 */
#include "elements/shells/FourNodeShellFrame.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>

#include "domain/Channel.h"
#include "domain/Domain.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/MissingTags.h"
#include "domain/Node.h"
#include "domain/RecordIO.h"
#include "elements/shells/QuadShape.h"
#include "elements/shells/R3vectors.h"
#include "elements/shells/ShellVectors.h"
#include "materials/PartRecords.h"
#include "materials/sections/SectionForceDeformation.h"

FourNodeShellFrame::FourNodeShellFrame(int tag, int classTag, const char* name, int node1, int node2, int node3,
                                       int node4, SectionForceDeformation& section)
    : RecordedElement(tag, classTag), name(name) {
    nodeTags(0) = node1;
    nodeTags(1) = node2;
    nodeTags(2) = node3;
    nodeTags(3) = node4;
    for (int k = 0; k < NGP; ++k) {
        sections[k] = section.getCopy();
        // A failed copy leaves a null entry and only a message here; attachNodes later refuses the
        // element through hasSections, and the loops over the sections for committing and
        // reverting skip nulls.
        if (sections[k] == nullptr)
            std::cerr << statementType() << " element " << tag << ": its shell section could not be copied\n";
    }
}

// Sets no node tags and copies no section; takeFrame supplies both, and the real tag in place of
// 0, from a record.
FourNodeShellFrame::FourNodeShellFrame(int classTag, const char* name) : RecordedElement(0, classTag), name(name) {}

// The element owns its section copies, whether made by the constructor or handed over by
// takeFrame.
FourNodeShellFrame::~FourNodeShellFrame() {
    for (SectionForceDeformation* s : sections) delete s;
}

const ID& FourNodeShellFrame::getDofList() {
    // Built once, on the first call, and shared by all elements, which works because the entries
    // depend on constants alone.
    static const ID dofs = [] {
        ID d(NEN);
        for (int i = 0; i < NEN; ++i) d(i) = NDF;
        return d;
    }();
    return dofs;
}

bool FourNodeShellFrame::hasSections() const {
    for (const SectionForceDeformation* s : sections)
        if (s == nullptr) return false;
    return true;
}

void FourNodeShellFrame::setDomain(Domain* domain) {
    if (domain == nullptr) {
        for (Node*& n : nodePointers) n = nullptr;
        attached = false;
        return;
    }
    // The result is dropped, so a failed attachment shows only in attached staying false and in
    // the message.
    attachNodes(domain);
}

// Checks nodes, DOF counts and sections before it stores any pointer. Each failure clears the
// pointers, so that an element attached earlier does not keep nodes of its former attachment.
int FourNodeShellFrame::attachNodes(Domain* domain) {
    // Cleared first, so that every early return leaves the element detached.
    attached = false;
    Node* found[NEN];
    for (int i = 0; i < NEN; ++i) {
        found[i] = domain->getNode(nodeTags(i));
        if (found[i] == nullptr) {
            std::cerr << statementType() << " element " << getTag() << ": no node " << nodeTags(i) << " exists in the model\n";
            for (Node*& n : nodePointers) n = nullptr;
            return -1;
        }
    }
    for (int i = 0; i < NEN; ++i) {
        if (found[i]->getNumberDOF() != NDF) {
            std::cerr << statementType() << " element " << getTag() << ": node " << nodeTags(i) << " has "
                      << found[i]->getNumberDOF() << " DOFs; the element needs 6 at each node\n";
            for (Node*& n : nodePointers) n = nullptr;
            return -1;
        }
    }
    if (!hasSections()) {
        std::cerr << statementType() << " element " << getTag() << " lacks a section copy at a Gauss point\n";
        for (Node*& n : nodePointers) n = nullptr;
        return -1;
    }
    // The pointers must be in place before formFrame, since nodePositions reads the coordinates
    // through them; a refused geometry takes them back out.
    for (int i = 0; i < NEN; ++i) nodePointers[i] = found[i];
    if (!formFrame()) {
        for (Node*& n : nodePointers) n = nullptr;
        return -1;
    }
    attached = true;
    // A force kept from an earlier attachment may belong to other nodes or another geometry.
    updatedValid = false;
    DomainComponent::setDomain(domain);
    return 0;
}

void FourNodeShellFrame::nodePositions(double X[4][3]) const {
    for (int i = 0; i < NEN; ++i) {
        const Vector& c = nodePointers[i]->getCrds();
        for (int k = 0; k < 3; ++k) X[i][k] = c(k);
    }
}

// Positions displaced by whichever nodal vector the member pointer selects. Only its first three
// components, the translations, are added; the rotations do not move a node.
void FourNodeShellFrame::nodePositions(double X[4][3], const Vector& (Node::*get)()) const {
    for (int i = 0; i < NEN; ++i) {
        const Vector& c = nodePointers[i]->getCrds();
        const Vector& u = (nodePointers[i]->*get)();
        for (int k = 0; k < 3; ++k) X[i][k] = c(k) + u[k];
    }
}

// Builds an orthonormal basis and the in-plane coordinates from four corners. On false the axes
// and local coordinates keep their former values, because they are written only after both length
// tests.
bool FourNodeShellFrame::basisFrom(const double X[4][3]) {
    using shell::Vec3;
    Vec3 d1, d2;
    for (int k = 0; k < 3; ++k) {
        // d1 joins the midpoints of sides 3-0 and 1-2, d2 those of sides 0-1 and 2-3. Corners
        // (0,0), (2,0), (2,1), (0,1) give d1 = (2,0) and d2 = (0,1), so axis3 points along +z; the
        // reverse node order turns it over.
        d1[k] = 0.5 * (X[2][k] + X[1][k] - X[3][k] - X[0][k]);
        d2[k] = 0.5 * (X[3][k] + X[2][k] - X[1][k] - X[0][k]);
    }
    const double l1 = shell::length(d1);
    // Written as a negated comparison so that a NaN length is refused as well as a zero one.
    if (!(l1 > 0.0)) return false;
    const Vec3 a1 = shell::scaled(d1, 1.0 / l1);
    // Takes the part along a1 out of d2, so that axis2 is square to axis1 even in a skewed
    // quadrilateral; axis1 alone keeps its direction.
    const Vec3 d2n = shell::minus(d2, shell::scaled(a1, shell::dot(d2, a1)));
    const double l2 = shell::length(d2n);
    // Nodes that span no plane leave no part of dir2 across dir1.
    if (!(l2 > 1e-12 * std::max(l1, shell::length(d2)))) return false;
    const Vec3 a2 = shell::scaled(d2n, 1.0 / l2);
    const Vec3 a3 = shell::cross(a1, a2);
    for (int k = 0; k < 3; ++k) axis1[k] = a1[k], axis2[k] = a2[k], axis3[k] = a3[k];
    for (int i = 0; i < NEN; ++i) {
        const Vec3 x{X[i][0], X[i][1], X[i][2]};
        // Projected from the global origin, not from the element's centre. The shift is the same
        // for all four nodes, so coordinate differences are unaffected.
        localCoords[0][i] = shell::dot(x, a1);
        localCoords[1][i] = shell::dot(x, a2);
    }
    return true;
}

quad4::Warp FourNodeShellFrame::warp() const {
    if (!attached) return {};
    double X[4][3];
    nodePositions(X);
    return quad4::warpOf(X);
}

int FourNodeShellFrame::CheckMesh(std::ostream& checkFile) {
    const quad4::Warp w = warp();
    // The tolerance is relative to the element's size and equals that of takeOffsets. The return
    // value is 0 with or without a warning, so a warped element does not stop the check.
    if (!(w.offset > 1e-10 * w.size)) return 0;
    checkFile << "\n Warning!!! " << name << " number (" << getTag()
              << "): 4 nodes are not in the same plane: they lie " << w.offset
              << " off the element's mean plane on average, " << 100.0 * w.ratio() << " % of its size "
              << w.size << " (the square root of its area); the flat element is joined to them by rigid links\n"
              << " To fix this warning, please check the coordinates of node # ";
    for (int i = 0; i < NEN; ++i) checkFile << " " << nodeTags(i);
    checkFile << std::endl;
    return 0;
}

// Finds each corner's signed height over the plane through the centroid normal to axis3, so
// basisFrom must have run on the same corners. As that plane is parallel to both midpoint lines,
// the heights alternate in sign: corners of a square at z = 0.1, -0.1, 0.1, -0.1 give just these
// offsets.
void FourNodeShellFrame::takeOffsets(const double X[4][3]) {
    double c[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < NEN; ++i)
        for (int k = 0; k < 3; ++k) c[k] += 0.25 * X[i][k];
    const double size = quad4::warpOf(X).size;
    bool flat = true;
    for (int i = 0; i < NEN; ++i) {
        offsets[i] = (X[i][0] - c[0]) * axis3[0] + (X[i][1] - c[1]) * axis3[1] + (X[i][2] - c[2]) * axis3[2];
        flat = flat && std::fabs(offsets[i]) <= 1e-10 * size;
    }
    // All four are cleared together or none is. This keeps roundoff in the coordinates of a flat
    // element from coupling its rotations and translations: at size 2, heights up to 2e-10 count
    // as flat.
    if (flat)
        for (double& h : offsets) h = 0.0;
}

namespace {
// S (3 x 3) with S theta = n x theta.
void crossMatrix(const double n[3], double S[3][3]) {
    S[0][0] = 0.0, S[0][1] = -n[2], S[0][2] = n[1];
    S[1][0] = n[2], S[1][1] = 0.0, S[1][2] = -n[0];
    S[2][0] = -n[1], S[2][1] = n[0], S[2][2] = 0.0;
}
}  // namespace

// Turns nodal displacements into those of the mean-plane corners: the rigid link runs from the
// node by -offset along axis3, so a rotation theta adds offset (axis3 x theta). With offset 0.1,
// axis3 = z and a rotation of 0.01 about x, u_y grows by 0.001. Rotations stay as they are.
void FourNodeShellFrame::linkToMeanPlane(double u[4][6]) const {
    double S[3][3];
    crossMatrix(axis3, S);
    for (int i = 0; i < NEN; ++i)
        for (int k = 0; k < 3; ++k)
            u[i][k] += offsets[i] * (S[k][0] * u[i][3] + S[k][1] * u[i][4] + S[k][2] * u[i][5]);
}

// The transpose of linkToMeanPlane, which keeps the work equal on both sides. With offset 0.1 and
// axis3 = z, a force of 10 along y adds a moment of 1 about x: 10 times 0.001 equals 1 times 0.01.
// A sign or index changed in one of the two must change in the other.
void FourNodeShellFrame::linkToNodes(Vector& R) const {
    double S[3][3];
    crossMatrix(axis3, S);
    for (int i = 0; i < NEN; ++i)
        for (int c = 0; c < 3; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 3; ++k) sum += S[k][c] * R[NDF * i + k];
            R[NDF * i + 3 + c] += offsets[i] * sum;
        }
}

// Applies the same link to the stiffness in place, keeping it consistent with the linked forces
// and symmetric if it was symmetric.
void FourNodeShellFrame::linkToNodes(Matrix& K) const {
    double S[3][3];
    crossMatrix(axis3, S);
    // K W: each node's rotation columns gain its translation columns times
    // offset S; then W^T (K W): its rotation rows gain S^T times its
    // translation rows, times the offset.
    for (int m = 0; m < NEN; ++m)
        for (int r = 0; r < NDOF; ++r) {
            // In place is possible because this pass reads translation columns and writes rotation
            // columns only.
            double add[3];
            for (int c = 0; c < 3; ++c) {
                add[c] = 0.0;
                for (int k = 0; k < 3; ++k) add[c] += K(r, NDF * m + k) * S[k][c];
            }
            for (int c = 0; c < 3; ++c) K(r, NDF * m + 3 + c) += offsets[m] * add[c];
        }
    for (int j = 0; j < NEN; ++j)
        for (int col = 0; col < NDOF; ++col) {
            // This pass must see the columns already changed above: the rotation-rotation blocks
            // get their term with both offsets from translation rows that hold the first pass's
            // additions.
            double add[3];
            for (int c = 0; c < 3; ++c) {
                add[c] = 0.0;
                for (int k = 0; k < 3; ++k) add[c] += S[k][c] * K(NDF * j + k, col);
            }
            for (int c = 0; c < 3; ++c) K(NDF * j + 3 + c, col) += offsets[j] * add[c];
        }
}

// Takes the smallest eigenvalue of the membrane block of the first section's initial tangent, so
// the result does not follow later damage or yielding. With D11 = D22 = 16, D12 = 4 and D33 = 6
// the eigenvalues are 20, 12 and 6, and the modulus is 6. On false, modulus is left unset.
bool FourNodeShellFrame::drillingModulus(double& modulus) const {
    const Matrix& D = sections[0]->getInitialTangent();
    if (D.rowCount() < 8 || D.columnCount() < 8) {
        std::cerr << statementType() << " element " << getTag()
                  << ": its section is not a shell section (eight deformations)\n";
        return false;
    }
    double membrane[3][3], eig[3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) membrane[i][j] = D(i, j);
    if (!shell::symmetricEigenvalues3(membrane, eig)) {
        std::cerr << statementType() << " element " << getTag()
                  << ": the membrane stiffness of its section has no eigenvalues\n";
        return false;
    }
    modulus = std::min({eig[0], eig[1], eig[2]});
    return true;
}

bool FourNodeShellFrame::cornersInOrder(const double X[4][3]) const {
    const int tags[4] = {nodeTags(0), nodeTags(1), nodeTags(2), nodeTags(3)};
    std::string fault = quad4::cornerOrderFault(X, tags);
    // The reentrant test runs only if the order test found nothing, so one fault at most is
    // reported.
    if (fault.empty()) fault = quad4::reentrantCornerFault(X, tags, nullptr);
    if (fault.empty()) return true;
    refuseElement("add element type " + std::string(statementType()), getTag(), fault);
    return false;
}

// The Jacobian is taken from localCoords, so basisFrom must have filled them from the same corners
// before this runs.
bool FourNodeShellFrame::soundGeometry(const double X[4][3]) {
    double longest = 0.0, sides[4];
    for (int i = 0; i < NEN; ++i) {
        const int j = (i + 1) % NEN;
        const shell::Vec3 d{X[j][0] - X[i][0], X[j][1] - X[i][1], X[j][2] - X[i][2]};
        sides[i] = shell::length(d);
        longest = std::max(longest, sides[i]);
    }
    // Measured against the longest side, so the units of the model do not matter; with a longest
    // side of 2, a side of 2e-10 or less counts as coincident corners. If all corners coincide,
    // longest is 0 and the strict comparison still refuses them.
    for (int i = 0; i < NEN; ++i)
        if (!(sides[i] > 1e-10 * longest)) {
            std::cerr << statementType() << " element " << getTag() << ": nodes " << nodeTags(i) << " and "
                      << nodeTags((i + 1) % NEN) << " coincide; a quadrilateral needs four distinct corners\n";
            return false;
        }
    for (int k = 0; k < NGP; ++k) {
        const double detJ = quad4::jacobian(quad4::sg[k], quad4::tg[k], localCoords);
        // A determinant has the dimension of an area, hence the squared length in the tolerance.
        if (!(detJ > 1e-12 * longest * longest)) {
            std::cerr << statementType() << " element " << getTag()
                      << ": the Jacobian determinant is not positive at Gauss point " << k
                      << " (nodes " << nodeTags(0) << ", " << nodeTags(1) << ", " << nodeTags(2) << ", "
                      << nodeTags(3)
                      << "): give the nodes in order around the quadrilateral, which must be convex and not flat\n";
            return false;
        }
    }
    return true;
}

int FourNodeShellFrame::update() {
    updatedValid = false;
    if (!attached) return 0;
    // R works directly on updatedForce, so the force formed here is what updatedForm later hands
    // out, without the element load.
    Vector R(updatedForce, NDOF);
    formResidAndTangent(R, nullptr);
    for (int j = 0; j < NEN; ++j) {
        const Vector& u = nodePointers[j]->getTrialDisp();
        for (int c = 0; c < NDF; ++c) updatedDisp[NDF * j + c] = u[c];
    }
    // Set last, once both the force and its displacements are complete.
    updatedValid = true;
    return 0;
}

// Compares for exact equality on purpose: any change of a trial displacement, however small, makes
// the caller form the force anew. A NaN displacement never compares equal, so it is never answered
// from the kept force. out is written only on true.
bool FourNodeShellFrame::updatedForm(Vector& out) const {
    if (!updatedValid) return false;
    for (int j = 0; j < NEN; ++j) {
        const Vector& u = nodePointers[j]->getTrialDisp();
        for (int c = 0; c < NDF; ++c)
            if (u[c] != updatedDisp[NDF * j + c]) return false;
    }
    for (int i = 0; i < NDOF; ++i) out[i] = updatedForce[i];
    return true;
}

int FourNodeShellFrame::commitState() {
    // Committing or reverting can change the sections' state while the nodal displacements stay
    // equal, which updatedForm could not notice; the kept force is therefore dropped first.
    updatedValid = false;
    // The base class commits before the sections; its failure is reported but does not stop them,
    // and the returned sum is nonzero if a single part fails.
    int result = Element::commitState();
    if (result != 0) std::cerr << name << "::commitState () - failed in base class";
    for (SectionForceDeformation* s : sections)
        if (s != nullptr) result += s->commitState();
    return result;
}

int FourNodeShellFrame::revertToLastCommit() {
    updatedValid = false;
    int result = 0;
    for (SectionForceDeformation* s : sections)
        if (s != nullptr) result += s->revertToLastCommit();
    return result;
}

int FourNodeShellFrame::revertToStart() {
    updatedValid = false;
    int result = 0;
    for (SectionForceDeformation* s : sections)
        if (s != nullptr) result += s->revertToStart();
    return result;
}

int FourNodeShellFrame::formTangent(Matrix& out, ElementWork&) {
    if (!attached) {
        out.Zero();
        return 0;
    }
    // The residual is formed along with the tangent and discarded here.
    double residual[NDOF];
    Vector R(residual, NDOF);
    formResidAndTangent(R, &out);
    return 0;
}

int FourNodeShellFrame::formInitialTangent(Matrix& out, ElementWork&) {
    if (initialStiff) {
        out = *initialStiff;
        return 0;
    }
    // Returns before anything is kept, so the zeros of a detached element are not stored as its
    // initial stiffness.
    if (!attached) {
        out.Zero();
        return 0;
    }
    formInitialStiffness(out);
    initialStiff = std::make_unique<Matrix>(out);
    return 0;
}

int FourNodeShellFrame::formMass(Matrix& out, ElementWork&) {
    if (!attached) {
        out.Zero();
        return 0;
    }
    formInertiaTerms(&out, nullptr);
    return 0;
}

void FourNodeShellFrame::zeroLoad() {
    // Sets the values to zero but keeps the storage for the next load; without a load so far there
    // is nothing to clear.
    if (elementLoad) elementLoad->Zero();
}

const Vector& FourNodeShellFrame::getAppliedLoads() {
    return elementLoad ? *elementLoad : Element::getAppliedLoads();
}

int FourNodeShellFrame::formResistingForce(Vector& out, ElementWork&) {
    if (!attached) {
        out.Zero();
        return 0;
    }
    // Overwrites out with the internal force in either case, so the load must be subtracted after
    // it.
    if (!updatedForm(out)) formResidAndTangent(out, nullptr);
    if (elementLoad) out -= *elementLoad;
    return 0;
}

int FourNodeShellFrame::formResistingForceIncInertia(Vector& out, ElementWork&) {
    if (!attached) {
        out.Zero();
        return 0;
    }
    if (!updatedForm(out)) formResidAndTangent(out, nullptr);
    // Adds to out without clearing it, hence its place after the internal force.
    formInertiaTerms(nullptr, &out);
    if (getDamping_a0() != 0.0 || getDamping_a1() != 0.0 || getDamping_a2() != 0.0 || getDamping_a3() != 0.0)
        out += getRayleighDampingForces();
    if (elementLoad) out -= *elementLoad;
    return 0;
}

// Integrates the consistent translational mass into M, the inertia force into r, or both; either
// may be null. M is cleared first, whereas r is added to. Rotational DOFs get no inertia, so their
// rows and columns in M stay zero.
void FourNodeShellFrame::formInertiaTerms(Matrix* M, Vector* r) {
    if (M != nullptr) M->Zero();
    double shp[3][4], sx[2][2], xsj;
    for (int k = 0; k < NGP; ++k) {
        quad4::shape2d(quad4::sg[k], quad4::tg[k], localCoords, shp, xsj, sx);
        const double dvol = quad4::wg[k] * xsj;
        double momentum[3] = {0.0, 0.0, 0.0};
        for (int i = 0; i < NEN; ++i) {
            // The acceleration is interpolated to the Gauss point from the nodes' trial values, so
            // r equals M times the nodal accelerations without M being formed.
            const Vector& a = nodePointers[i]->getTrialAccel();
            for (int p = 0; p < 3; ++p) momentum[p] += shp[2][i] * a[p];
        }
        const double rhoH = sections[k]->getRho();
        for (double& m : momentum) m *= rhoH;
        for (int j = 0; j < NEN; ++j) {
            const double temp = shp[2][j] * dvol;
            if (r != nullptr)
                for (int p = 0; p < 3; ++p) (*r)[NDF * j + p] += temp * momentum[p];
            if (M != nullptr && rhoH != 0.0)
                for (int m = 0; m < NEN; ++m) {
                    // The section's density is per unit area: with rhoH = 3 over an area of 2, the
                    // entries of one direction add up to 6, the element's mass.
                    const double entry = rhoH * temp * shp[2][m];
                    for (int p = 0; p < 3; ++p) (*M)(NDF * j + p, NDF * m + p) += entry;
                }
        }
    }
}

// Subtracts M times the nodal ground accelerations from the element load. Since the resisting
// force subtracts that load in turn, the ground's inertia enters the equations with a plus sign.
// Calls accumulate until zeroLoad.
int FourNodeShellFrame::addInertiaLoadToUnbalance(const Vector& accel) {
    if (!attached) return 0;
    bool anyMass = false;
    for (SectionForceDeformation* s : sections) anyMass = anyMass || s->getRho() != 0.0;
    if (!anyMass) return 0;
    const Matrix& M = getMass();
    double r[NDOF];
    for (int i = 0; i < NEN; ++i) {
        const Vector& Raccel = nodePointers[i]->getRV(accel);
        // A node's vector may have fewer than six entries; the missing ones count as zero.
        for (int p = 0; p < NDF; ++p) r[NDF * i + p] = p < Raccel.size() ? Raccel[p] : 0.0;
    }
    // Storage for the load is made only when a ground motion first meets an element with mass.
    if (!elementLoad) elementLoad = std::make_unique<Vector>(NDOF);
    Vector& load = *elementLoad;
    for (int a = 0; a < NDOF; ++a) {
        double sum = 0.0;
        for (int b = 0; b < NDOF; ++b) sum += M(a, b) * r[b];
        load[a] -= sum;
    }
    return 0;
}

// Runs the same sequence for sending and receiving: ID, data, the four sections, the optional
// tail, the two damping strings. Changing the order on one side only would misread the record.
// Received values go into read, not into the element, so a failed read leaves the element's own
// fields as they were.
void FourNodeShellFrame::recordFrame(RecordIO& r, FrameRecord& read, Vector& data, Vector* tail) {
    const bool sending = r.sending();
    const std::string reader = std::string(name) + "::receiveSelf() - ";
    const std::string warning = "WARNING " + std::string(name) + (sending ? "::sendSelf() - " : "::receiveSelf() - ");
    // Sets the message for the steps that follow, so it has to be called before the transfer it
    // describes.
    auto failing = [&](int tag, const char* sent, const char* received) {
        r.failingWith(warning + std::to_string(tag) + (sending ? sent : received));
    };
    if (sending && !hasSections()) {
        r.refuse((warning + std::to_string(getTag()) + " has no section copies to send: failed to send its Material\n")
                     .c_str());
        return;
    }
    // The sections' class tags (0 to 3) and database tags (4 to 7), the
    // element tag, the node tags.
    ID idData(13);
    if (sending) {
        for (int k = 0; k < NGP; ++k) part_records::enterTags(r.channel(), *sections[k], idData, k, k + 4);
        idData(8) = getTag();
        for (int i = 0; i < NEN; ++i) idData(9 + i) = nodeTags(i);
    }
    failing(getTag(), " failed to send ID\n", " failed to receive ID\n");
    r.id(idData);
    // Stops here because the tags in the ID are needed to make and read the sections.
    if (!r.ok()) return;
    if (!sending) {
        if (idData.size() != 13) {
            r.refuse((warning + std::to_string(getTag()) + " failed to receive ID\n").c_str());
            return;
        }
        read.tag = idData(8);
        for (int i = 0; i < NEN; ++i) read.nodes(i) = idData(9 + i);
    }
    // When receiving, the element still has its old tag, so later messages use the one just read.
    const int tag = sending ? getTag() : read.tag;
    failing(tag, " failed to send ID\n", " failed to receive ID\n");
    r.vector(data);
    auto make = [](FEM_ObjectBroker& broker, int classTag) { return broker.getNewSection(classTag); };
    for (int k = 0; k < NGP; ++k) {
        if (sending) {
            failing(tag, " failed to send its Material\n", "");
            r.part(sections[k], idData(k), idData(k + 4), make, "");
        } else {
            r.failingWith(reader + "material " + std::to_string(k) + " failed to recv itself\n");
            const std::string notMade =
                reader + "Broker could not create NDMaterial of class type" + std::to_string(idData(k)) + "\n";
            // The class tag chooses which empty section the broker makes, and the database tag
            // four places further on finds its record.
            r.part(read.sections[k], idData(k), idData(k + 4), make, notMade.c_str());
        }
    }
    failing(tag, " failed to send its state\n", " failed to receive its state\n");
    // The caller must pass a tail on reading exactly when one was sent.
    if (tail != nullptr) r.vector(*tail);
    if (sending) {
        std::string stiffnessType = getDamping_stiffnesstype(), dampingType = getDamping_type();
        r.string(stiffnessType).string(dampingType);
    } else {
        r.string(read.stiffnessType).string(read.dampingType);
    }
}

// Moves a received record into the element: the old sections are deleted and ownership of the new
// ones passes over, leaving read without them. The nodes are only named here; attachNodes still
// has to find them.
void FourNodeShellFrame::takeFrame(FrameRecord& read) {
    updatedValid = false;
    setTag(read.tag);
    nodeTags = read.nodes;
    for (int k = 0; k < NGP; ++k) {
        delete sections[k];
        sections[k] = read.sections[k].release();
    }
}

void FourNodeShellFrame::restoreDamping(RecordIO& r, const FrameRecord& read, double a0, double a1, double a2,
                                        double a3) {
    // With four zero factors and no damping type there is nothing to set; a type with zero factors
    // is still passed on.
    if (a0 == 0.0 && a1 == 0.0 && a2 == 0.0 && a3 == 0.0 && read.dampingType.empty()) return;
    if (setDampingFactors(a0, a1, a2, a3, read.stiffnessType, read.dampingType) != 0) r.refuse("");
}

// Handles only negative flags; false tells the caller that nothing was written.
bool FourNodeShellFrame::printRows(std::ostream& s, int flag, const char* elLabel, const char* propLabel) {
    const int tag = getTag();
    if (flag == -1) {
        s << elLabel << "\t" << tag << "\t" << tag << "\t" << 1 << "\t" << nodeTags(0) << "\t" << nodeTags(1) << "\t"
          << nodeTags(2) << "\t" << nodeTags(3) << "\t0.00" << "\n";
        s << propLabel << "\t" << tag << "\t" << tag << "\t" << 1 << "\t" << -1 << "\tSHELL\t1.0" << "\n";
        return true;
    }
    if (flag < -1) {
        // Turns the flag into a positive number: -2 gives 1 and -3 gives 2.
        const int counter = -flag - 1;
        for (int k = 0; k < NGP; ++k) {
            s << "STRESS\t" << tag << "\t" << counter << "\t" << k << "\tTOP";
            if (sections[k] != nullptr) {
                const Vector& stress = sections[k]->getStressResultant();
                // Writes at most six resultants, fewer if the section has fewer; a missing section
                // leaves a row with its labels alone.
                for (int j = 0; j < 6 && j < stress.size(); ++j) s << "\t" << stress(j);
            }
            s << "\n";
        }
        return true;
    }
    return false;
}

void FourNodeShellFrame::printNodes(std::ostream& s, int flag, const char* title) {
    s << "\n" << title << " \n" << "Element Number: " << getTag() << "\n";
    for (int i = 0; i < NEN; ++i) s << "Node " << i + 1 << " : " << nodeTags(i) << "\n";
    s << "Material Information : \n ";
    // Prints the first Gauss point's section only, as the constructor copies all of them from one
    // section.
    if (sections[0] != nullptr) sections[0]->Print(s, flag);
    s << "\n";
}
