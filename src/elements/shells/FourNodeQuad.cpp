/*
 * Computes the forces, stiffness, lumped mass and energy outputs of a plane four-node
 * quadrilateral lying normal to x, y or z, with one material copy at each of four Gauss points.
 * attachNodes checks the geometry and stores the in-plane coordinates; update then hands strains
 * to the materials, and the form methods read stress and tangent back. These work on 8 in-plane
 * DOFs and scatter the result into the element's 12. Energy increments are summed at commitState,
 * handed out through buffers common to all elements, and the running totals travel with record.
 * While the element is detached its forces and mass come out zero.
 */
#include "elements/shells/FourNodeQuad.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <iterator>
#include <limits>

#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "domain/Domain.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/MissingTags.h"
#include "domain/Node.h"
#include "domain/RecordIO.h"
#include "elements/shells/QuadShape.h"
#include "materials/PartRecords.h"
#include "materials/nd/NDMaterial.h"
#include "output/ElementClassTable.h"

// Four nodes of three DOFs; 18 Gauss outputs for each of the 4 points.
static_assert(FourNodeQuad::numberOfGaussOutputs == 18 * 4, "the Gauss outputs of FourNodeQuad");
// The point count is derived, not typed in: the assertion above pins the Gauss outputs to 72, and
// 72 / 18 gives 4.
VESK_REGISTER_ELEMENT(FourNodeQuad, 126,
                      ElementDescription{.family = 1, .nodes = 4, .dofs_per_node = 3,
                                         .gauss_points = FourNodeQuad::numberOfGaussOutputs / 18,
                                         .outputs = FourNodeQuad::numberOfOutputs});

namespace {

// Exact, case-sensitive match against the four plane formulations. strcmp cannot take a null
// pointer, so the constructor tests for null first.
bool knownType(const char* type) {
    for (const char* t : {"PlaneStrain", "PlaneStress", "PlaneStrain2D", "PlaneStress2D"})
        if (std::strcmp(type, t) == 0) return true;
    return false;
}

}  // namespace

// Checks the type name and the order of the material's copy before copying anything. A constructor
// cannot return a failure, so each refusal prints its reason and leaves the element without
// materials; isComplete is then false and attachNodes turns the element away.
FourNodeQuad::FourNodeQuad(int tag, int node1, int node2, int node3, int node4, NDMaterial& material,
                           const char* type, double thickness, double pressure, double rho, double b1, double b2)
    : RecordedElement(tag, classTag), thickness(thickness), pressure(pressure), rho(rho) {
    nodeTags(0) = node1;
    nodeTags(1) = node2;
    nodeTags(2) = node3;
    nodeTags(3) = node4;
    bodyForces[0] = b1;
    bodyForces[1] = b2;
    if (type == nullptr || !knownType(type)) {
        std::cerr << statementType() << " element " << tag << ": improper material type "
                  << (type != nullptr ? type : "") << "\n";
        return;
    }
    // The element hands each copy three strains and reads a 3 x 3 tangent: a
    // copy of another order (a three-dimensional one) cannot serve it.
    const int order = material.getCopyOrder(type);
    if (order != 3) {
        std::cerr << statementType() << " element " << tag << ": material " << material.getTag() << " gives no " << type
                  << " point of three strains"
                  << (order > 0 ? " (its copy has " + std::to_string(order) + " strain components)" : std::string())
                  << "; a plane-stress material is needed\n";
        return;
    }
    // All four copies or none: if the third copy fails, deleteMaterials frees the first two and
    // sets every pointer back to null, so no half-filled element remains.
    for (NDMaterial*& m : materials) {
        m = material.getCopy(type);
        if (m == nullptr) {
            std::cerr << statementType() << " element " << tag << ": its material could not be copied\n";
            deleteMaterials();
            return;
        }
    }
}

// An empty element, to be filled by a receiving record; until then it has tag 0 and no materials.
FourNodeQuad::FourNodeQuad() : RecordedElement(0, classTag) {}

FourNodeQuad::~FourNodeQuad() { deleteMaterials(); }

// The element owns its material copies. Nulling each pointer after the delete lets this run again,
// as it does when the constructor fails after some copies and the destructor follows.
void FourNodeQuad::deleteMaterials() {
    for (NDMaterial*& m : materials) {
        delete m;
        m = nullptr;
    }
}

// The precondition for dereferencing materials[g]. attachNodes requires it, so methods that have
// tested attached do not test the pointers again.
bool FourNodeQuad::isComplete() const {
    for (const NDMaterial* m : materials)
        if (m == nullptr) return false;
    return true;
}

// One list of four 3s, built on the first call and shared by all elements of the class. Three DOFs
// are reported per node although only two of them carry stiffness.
const ID& FourNodeQuad::getDofList() {
    static const ID dofs = [] {
        ID d(4);
        for (int i = 0; i < 4; ++i) d(i) = 3;
        return d;
    }();
    return dofs;
}

// A null domain detaches: node pointers are cleared, while materials, plane axes and stored
// coordinates stay. The result of attachNodes is dropped here, so a refusal shows only in its
// message and in attached staying false.
void FourNodeQuad::setDomain(Domain* domain) {
    if (domain == nullptr) {
        for (Node*& n : theNodes) n = nullptr;
        attached = false;
        return;
    }
    attachNodes(domain);
}

// Returns 0 once attached and -1 on a refusal. All checks work on local copies, and the geometry
// members are written only after the last check has passed; attached is cleared first, so a
// refused element does not go on computing with its earlier geometry.
int FourNodeQuad::attachNodes(Domain* domain) {
    attached = false;
    Node* found[4];
    for (int i = 0; i < 4; ++i) {
        found[i] = domain->getNode(nodeTags(i));
        if (found[i] == nullptr) {
            std::cerr << statementType() << " element " << getTag() << ": no node " << nodeTags(i) << " exists in the model\n";
            return -1;
        }
        // The scatter to global DOFs uses 3 * node + axis, which holds only with exactly three
        // DOFs at each node.
        if (found[i]->getNumberDOF() != 3) {
            std::cerr << statementType() << " element " << getTag() << ": node " << nodeTags(i) << " has " << found[i]->getNumberDOF()
                      << " DOFs: element " << getTag() << " needs 3 at each node\n";
            return -1;
        }
    }
    if (!isComplete()) {
        std::cerr << statementType() << " element " << getTag() << " lacks a material copy\n";
        return -1;
    }
    double X[4][3];
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k) X[i][k] = found[i]->getCrds()(k);
    // Finds the axis normal to the element in three passes: a coordinate exactly equal at all four
    // nodes, then the axis of an earlier attachment, then a coordinate equal within 1e-8 from node
    // to node. The exact test goes first so that a very small element, whose in-plane sides are
    // themselves below 1e-8, is not given the wrong plane.
    int axis = -1;
    for (int c = 0; c < 3 && axis < 0; ++c)
        if (X[0][c] == X[1][c] && X[1][c] == X[2][c] && X[2][c] == X[3][c]) axis = c;
    if (axis < 0) axis = constantAxis;
    for (int c = 0; c < 3 && axis < 0; ++c)
        if (std::fabs(X[0][c] - X[1][c]) < 1e-8 && std::fabs(X[1][c] - X[2][c]) < 1e-8 &&
            std::fabs(X[2][c] - X[3][c]) < 1e-8)
            axis = c;
    if (axis < 0) {
        std::cerr << statementType() << " element " << getTag()
                  << ": its nodes share no coordinate, so it lies in no plane normal to x, y or z\n";
        return -1;
    }
    // The two remaining axes in ascending order: normal x gives (y, z), normal y gives (x, z),
    // normal z gives (x, y). The required node order and the strain slots in getGaussOutput both
    // follow from this choice.
    const int a1 = axis == 0 ? 1 : 0, a2 = axis == 2 ? 1 : 2;
    double xy[2][4];
    for (int i = 0; i < 4; ++i) xy[0][i] = X[i][a1], xy[1][i] = X[i][a2];
    {
        const int tags[4] = {nodeTags(0), nodeTags(1), nodeTags(2), nodeTags(3)};
        // Both corner checks take the full 3D coordinates. The re-entrant test runs only when the
        // order test found nothing, so one fault is reported at a time.
        std::string fault = quad4::cornerOrderFault(X, tags);
        if (fault.empty()) fault = quad4::reentrantCornerFault(X, tags, nullptr);
        if (!fault.empty()) {
            refuseElement("add element type " + std::string(statementType()), getTag(), fault);
            return -1;
        }
    }
    // Side lengths are measured in the element's plane, and the longest one scales the tolerances
    // below, so the checks do not depend on the length unit. For sides of 2, 1, 2 and 1 a side
    // must exceed 2e-10.
    double longest = 0.0, sides[4];
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        sides[i] = std::hypot(xy[0][j] - xy[0][i], xy[1][j] - xy[1][i]);
        longest = std::max(longest, sides[i]);
    }
    // Written as a negated comparison so that NaN coordinates are refused too, as is the case of
    // four coinciding nodes, where 0 > 0 is false.
    for (int i = 0; i < 4; ++i)
        if (!(sides[i] > 1e-10 * longest)) {
            std::cerr << statementType() << " element " << getTag() << ": nodes " << nodeTags(i) << " and "
                      << nodeTags((i + 1) % 4) << " coincide in its plane; a quadrilateral needs four distinct corners\n";
            return -1;
        }
    static const char* const axisName[3] = {"x", "y", "z"};
    // The determinant must be positive at every Gauss point, since it enters each volume factor;
    // clockwise nodes would make it negative and with it the stiffness and mass. The bound scales
    // with length squared, as the determinant does.
    for (int g = 0; g < 4; ++g)
        if (!(quad4::jacobian(quad4::sg[g], quad4::tg[g], xy) > 1e-12 * longest * longest)) {
            std::cerr << statementType() << " element " << getTag()
                      << ": the Jacobian determinant is not positive at Gauss point " << g << ": give the nodes "
                      << "counter-clockwise in the element's plane (seen with " << axisName[a1] << " to the right and "
                      << axisName[a2] << " up); the quadrilateral must be convex and not flat\n";
            return -1;
        }
    // From here on nothing can fail. The coordinates have to be in x before
    // setPressureLoadAtNodes, which reads them.
    constantAxis = axis;
    planeAxis1 = a1;
    planeAxis2 = a2;
    std::memcpy(x, xy, sizeof x);
    for (int i = 0; i < 4; ++i) theNodes[i] = found[i];
    attached = true;
    // Called on the base class by name: an unqualified setDomain would be this class's own, which
    // calls attachNodes again without end.
    DomainComponent::setDomain(domain);
    setPressureLoadAtNodes();
    return 0;
}

// Fills shp with the derivatives along the two plane axes (rows 0 and 1) and the shape values (row
// 2), and returns the Jacobian determinant. Callers use the return value and shp together, both
// belonging to the point of the latest call.
double FourNodeQuad::shapeFunction(double xi, double eta, double shp[3][4]) const {
    double xsj, sx[2][2];
    quad4::shape2d(xi, eta, x, shp, xsj, sx);
    return xsj;
}

// Turns the edge pressure into nodal forces, half of each edge's force to each of its ends. With
// counter-clockwise nodes (dx2, -dx1) points outward, so a positive pressure pulls the edges
// outward. For an edge from (0, 0) to (2, 0) and pressure 10, h is 5 and each end gets (0, -10),
// together 10 times the length 2. The thickness does not enter, so the pressure is a force per
// unit of edge length.
void FourNodeQuad::setPressureLoadAtNodes() {
    for (double& p : pressureLoad) p = 0.0;
    if (pressure == 0.0) return;
    const double h = 0.5 * pressure;
    for (int m = 0; m < 4; ++m) {
        const int n = (m + 1) % 4;
        const double dx1 = x[0][n] - x[0][m], dx2 = x[1][n] - x[1][m];
        for (int k : {m, n}) {
            pressureLoad[2 * k] += h * dx2;
            pressureLoad[2 * k + 1] += -h * dx1;
        }
    }
}

// Scatters the 8 x 8 in-plane matrix into the 12 x 12 one. Index r stands for node r / 2 and plane
// direction r % 2: with plane axes x and z, r = 5 is node 2 along z, global DOF 3 * 2 + 2 = 8.
// Rows and columns of the normal direction stay zero, so the element gives no stiffness out of its
// plane.
void FourNodeQuad::expandK(const Matrix& K, Matrix& out) const {
    out.Zero();
    const int axes[2] = {planeAxis1, planeAxis2};
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) out(3 * (r / 2) + axes[r % 2], 3 * (c / 2) + axes[c % 2]) = K(r, c);
}

// The vector counterpart of expandK. It clears out first, so whatever is to be added to out must
// be added after this call.
void FourNodeQuad::expandP(const double P[8], Vector& out) const {
    out.Zero();
    const int axes[2] = {planeAxis1, planeAxis2};
    for (int r = 0; r < 8; ++r) out[3 * (r / 2) + axes[r % 2]] = P[r];
}

// Interpolates the in-plane coordinates at each point; the third coordinate is taken from the
// first node, since the nodes share it. A detached element gives zeros.
void FourNodeQuad::computeGaussPoint() {
    Matrix& out = gaussCoordinates;
    out.Zero();
    if (!attached) return;
    const double along = theNodes[0]->getCrds()(constantAxis);
    double shp[3][4];
    for (int g = 0; g < 4; ++g) {
        shapeFunction(quad4::sg[g], quad4::tg[g], shp);
        double c1 = 0.0, c2 = 0.0;
        for (int i = 0; i < 4; ++i) {
            c1 += shp[2][i] * x[0][i];
            c2 += shp[2][i] * x[1][i];
        }
        out(g, planeAxis1) = c1;
        out(g, planeAxis2) = c2;
        out(g, constantAxis) = along;
    }
}

const Matrix& FourNodeQuad::getGaussCoordinates() {
    computeGaussPoint();
    return gaussCoordinates;
}

// The base class commits first, then the materials, and only then are the energy increments read.
// Failure codes are summed, so one failing part does not keep the others from committing.
int FourNodeQuad::commitState() {
    int result = Element::commitState();
    if (result != 0) std::cerr << "FourNodeQuad::commitState () - failed in base class";
    for (NDMaterial* m : materials)
        if (m != nullptr) result += m->commitState();
    // The step's energy increments, read once the materials took the step.
    if (isComplete())
        for (int g = 0; g < 4; ++g) addStepDensities(g);
    dampingWorkSum += dampingWorkStep;
    dampingWorkSinceOutput += dampingWorkStep;
    // Zeroed after being added, so that a second commit without an update in between does not
    // count the same work twice.
    dampingWorkStep = 0.0;
    return result;
}

// Any non-zero factor counts, negative ones included; update skips the damping work when there is
// none.
bool FourNodeQuad::damped() {
    return getDamping_a0() != 0.0 || getDamping_a1() != 0.0 || getDamping_a2() != 0.0 || getDamping_a3() != 0.0;
}

// Adds one committed step to two sums: the one since the last output, cleared by energiesWritten,
// and the running total, cleared only by revertToStart or replaced by a received record. The order
// is strain, plastic free, plastic dissipation, and the output methods rely on it.
void FourNodeQuad::addStepDensities(int g) {
    NDMaterial& m = *materials[g];
    const double step[3] = {m.getEnergyDensity_SE_Incr(), m.getEnergyDensity_PF_Incr(), m.getEnergyDensity_PD_Incr()};
    for (int k = 0; k < 3; ++k) {
        densitiesSinceOutput[g][k] += step[k];
        pointTotals[g][k] += step[k];
    }
}

// Starts a new output interval. It must follow the reading of the energy outputs, whose increments
// would otherwise be zero; the running totals are left alone.
void FourNodeQuad::energiesWritten() {
    for (auto& point : densitiesSinceOutput)
        for (double& d : point) d = 0.0;
    dampingWorkSinceOutput = 0.0;
}

// Only the pending damping work has to be dropped here: the energy sums grow at commit alone, so a
// rejected step never reached them.
int FourNodeQuad::revertToLastCommit() {
    int result = 0;
    for (NDMaterial* m : materials)
        if (m != nullptr) result += m->revertToLastCommit();
    dampingWorkStep = 0.0;
    return result;
}

int FourNodeQuad::revertToStart() {
    // Back at the start the running energies are 0 (an elastic load case
    // counts from the unloaded element).
    for (int g = 0; g < 4; ++g)
        for (int k = 0; k < 3; ++k) densitiesSinceOutput[g][k] = pointTotals[g][k] = 0.0;
    totalsKnown = true;
    dampingWorkStep = dampingWorkSinceOutput = dampingWorkSum = 0.0;
    dampingKnown = true;
    lastKinetic = 0.0;
    std::fill(std::begin(lastDensities), std::end(lastDensities), 0.0f);
    int result = 0;
    for (NDMaterial* m : materials)
        if (m != nullptr) result += m->revertToStart();
    return result;
}

// Computes the trial strain at each Gauss point from the nodes' trial displacements and passes it
// to that point's material. Stress, tangent and resisting force reflect the new displacements only
// after this has run.
int FourNodeQuad::update() {
    if (!attached) return 0;
    // The in-plane displacements since the quadrilateral joined the model.
    double u[2][4];
    for (int i = 0; i < 4; ++i) {
        const Vector& d = theNodes[i]->getTrialDisp();
        u[0][i] = d[planeAxis1] - activationDisplacement(i, planeAxis1);
        u[1][i] = d[planeAxis2] - activationDisplacement(i, planeAxis2);
    }
    double strain[3], shp[3][4];
    Vector eps(strain, 3);
    int result = 0;
    for (int g = 0; g < 4; ++g) {
        shapeFunction(quad4::sg[g], quad4::tg[g], shp);
        eps.Zero();
        for (int i = 0; i < 4; ++i) {
            eps[0] += shp[0][i] * u[0][i];
            eps[1] += shp[1][i] * u[1][i];
            // Engineering shear strain, the full sum without a factor of one half: u1 = 0.001 * x2
            // with u2 = 0 gives 0.001. The B matrix of addStiffness uses the same convention, and
            // the two must agree.
            eps[2] += shp[0][i] * u[1][i] + shp[1][i] * u[0][i];
        }
        result += materials[g]->setTrialStrain(eps);
    }
    // Work of the damping forces over the step's displacement increment so
    // far; it joins the sums when the step is committed.
    dampingWorkStep = damped() ? stepDampingWork() : 0.0;
    return result;
}

namespace {
// K += B_i^T D B_j dV for every node pair (D as the material gives it).
void addStiffness(const Matrix& D, double dV, const double shp[3][4], Matrix& K) {
    for (int i = 0; i < 4; ++i) {
        const double bi0 = shp[0][i], bi1 = shp[1][i];
        for (int j = 0; j < 4; ++j) {
            const double bj0 = shp[0][j], bj1 = shp[1][j];
            // D B_j: columns for the two DOFs of node j.
            double DB[3][2];
            // B_j has the rows (bj0, 0), (0, bj1) and (bj1, bj0), so column 0 of the product takes
            // D's columns 0 and 2, and column 1 takes columns 1 and 2. The zeros are skipped.
            // Symmetry of D is not assumed: all 64 entries of K are formed.
            for (int r = 0; r < 3; ++r) {
                DB[r][0] = D(r, 0) * bj0 + D(r, 2) * bj1;
                DB[r][1] = D(r, 1) * bj1 + D(r, 2) * bj0;
            }
            for (int b = 0; b < 2; ++b) {
                K(2 * i, 2 * j + b) += (bi0 * DB[0][b] + bi1 * DB[2][b]) * dV;
                K(2 * i + 1, 2 * j + b) += (bi1 * DB[1][b] + bi0 * DB[2][b]) * dV;
            }
        }
    }
}
}  // namespace

// Sums the contributions of the four points, using either the initial or the current tangent of
// the materials. A detached element leaves K at zero.
void FourNodeQuad::formPlaneStiffness(bool initial, Matrix& K) {
    K.Zero();
    if (!attached) return;
    double shp[3][4];
    for (int g = 0; g < 4; ++g) {
        // This call also fills shp, so it has to come before addStiffness reads it.
        const double dV = thickness * quad4::wg[g] * shapeFunction(quad4::sg[g], quad4::tg[g], shp);
        addStiffness(initial ? materials[g]->getInitialTangent() : materials[g]->getTangent(), dV, shp, K);
    }
}

int FourNodeQuad::formTangent(Matrix& out, ElementWork&) {
    double values[64];
    Matrix K(values, 8, 8);
    formPlaneStiffness(false, K);
    expandK(K, out);
    return 0;
}

// Computed once and then returned from the stored copy, since it depends on the geometry and the
// materials' initial tangent but not on the state.
int FourNodeQuad::formInitialTangent(Matrix& out, ElementWork&) {
    if (initialStiff) {
        out = *initialStiff;
        return 0;
    }
    double values[64];
    Matrix K(values, 8, 8);
    formPlaneStiffness(true, K);
    expandK(K, out);
    // Stored only when attached; otherwise the zeros of a detached element would be returned for
    // good, even after it joined a model.
    if (attached) initialStiff = std::make_unique<Matrix>(out);
    return 0;
}

// A non-zero density of the element overrides the material's; zero means that the material's own
// is used.
double FourNodeQuad::rhoOfPoint(int g) const { return rho != 0.0 ? rho : materials[g]->getRho(); }

// Serves as the test for whether the element has mass at all. Points without a material are
// skipped, so it may be called on an incomplete element.
double FourNodeQuad::materialDensitySum() const {
    double sum = 0.0;
    for (int g = 0; g < 4; ++g)
        if (materials[g] != nullptr) sum += rhoOfPoint(g);
    return sum;
}

// Lumped mass: each node gets the integral of density times its shape function, the same in both
// plane directions. As the shape functions add up to 1, the nodal masses add up to the element's
// mass; a 2 x 1 rectangle of thickness 0.5 and density 3 has mass 3, or 0.75 per node.
void FourNodeQuad::formPlaneMass(double m[8]) {
    for (int k = 0; k < 8; ++k) m[k] = 0.0;
    if (!attached) return;
    double rhoi[4], sum = 0.0;
    // The inner assignment stores the point's density, and the stored value is then added to the
    // sum.
    for (int g = 0; g < 4; ++g) sum += rhoi[g] = rhoOfPoint(g);
    if (sum == 0.0) return;
    double shp[3][4];
    for (int g = 0; g < 4; ++g) {
        const double detJ = shapeFunction(quad4::sg[g], quad4::tg[g], shp);
        for (int i = 0; i < 4; ++i) {
            const double mi = rhoi[g] * thickness * quad4::wg[g] * detJ * shp[2][i];
            m[2 * i] += mi;
            m[2 * i + 1] += mi;
        }
    }
}

// Writes the diagonal only. The DOF normal to the plane gets no mass, just as it gets no
// stiffness.
int FourNodeQuad::formMass(Matrix& out, ElementWork&) {
    double m[8];
    formPlaneMass(m);
    out.Zero();
    const int axes[2] = {planeAxis1, planeAxis2};
    for (int k = 0; k < 8; ++k) {
        const int dof = 3 * (k / 2) + axes[k % 2];
        out(dof, dof) = m[k];
    }
    return 0;
}

// Clears the ground-motion loads gathered by addInertiaLoadToUnbalance. Body forces and pressure
// are not held there and go on acting.
void FourNodeQuad::zeroLoad() {
    for (double& a : appliedLoads) a = 0.0;
}

// Every elemental load is refused with -1; the distributed loads of this element are the body
// forces and pressure given at construction.
int FourNodeQuad::addLoad(ElementalLoad*, double) {
    std::cerr << "FourNodeQuad::addLoad - load type unknown for ele with tag: " << getTag() << "\n";
    return -1;
}

// Gathers the external nodal loads: body forces integrated over the volume, edge pressure, and, if
// withGround is set, the ground-motion loads. formPlaneForce subtracts the result and
// getAppliedLoads reports it.
void FourNodeQuad::formPlaneLoads(double q[8], bool withGround) {
    for (int r = 0; r < 8; ++r) q[r] = 0.0;
    if (!attached) return;
    if (bodyForces[0] != 0.0 || bodyForces[1] != 0.0) {
        double shp[3][4];
        for (int g = 0; g < 4; ++g) {
            const double dV = thickness * quad4::wg[g] * shapeFunction(quad4::sg[g], quad4::tg[g], shp);
            for (int i = 0; i < 4; ++i) {
                q[2 * i] += shp[2][i] * bodyForces[0] * dV;
                q[2 * i + 1] += shp[2][i] * bodyForces[1] * dV;
            }
        }
    }
    if (pressure != 0.0)
        for (int r = 0; r < 8; ++r) q[r] += pressureLoad[r];
    if (withGround)
        for (int r = 0; r < 8; ++r) q[r] += appliedLoads[r];
}

// Internal force minus external load: the integral of B^T times stress, less the loads of
// formPlaneLoads. Stress component 2 is the shear, which is why it enters both directions with the
// derivatives crossed.
void FourNodeQuad::formPlaneForce(double P[8], bool withGround) {
    for (int r = 0; r < 8; ++r) P[r] = 0.0;
    if (!attached) return;
    double shp[3][4];
    for (int g = 0; g < 4; ++g) {
        const double dV = thickness * quad4::wg[g] * shapeFunction(quad4::sg[g], quad4::tg[g], shp);
        const Vector& s = materials[g]->getStress();
        for (int i = 0; i < 4; ++i) {
            P[2 * i] += (shp[0][i] * s(0) + shp[1][i] * s(2)) * dV;
            P[2 * i + 1] += (shp[1][i] * s(1) + shp[0][i] * s(2)) * dV;
        }
    }
    double q[8];
    formPlaneLoads(q, withGround);
    for (int r = 0; r < 8; ++r) P[r] -= q[r];
}

// The returned vector is one per thread, shared by all elements of the class, and is overwritten
// by the next call on that thread.
const Vector& FourNodeQuad::getAppliedLoads() {
    thread_local Vector loads(12);
    double q[8];
    formPlaneLoads(q, true);
    expandP(q, loads);
    return loads;
}

int FourNodeQuad::formResistingForce(Vector& out, ElementWork&) {
    double P[8];
    formPlaneForce(P);
    expandP(P, out);
    return 0;
}

// Adds inertia and Rayleigh damping to the resisting force. The factor a0 is looked at only when
// the element has mass, whereas a1 to a3 count in either case.
int FourNodeQuad::formResistingForceIncInertia(Vector& out, ElementWork& work) {
    if (!attached) return formResistingForce(out, work);
    const bool anyDamping = getDamping_a1() != 0.0 || getDamping_a2() != 0.0 || getDamping_a3() != 0.0;
    double P[8];
    formPlaneForce(P);
    if (materialDensitySum() != 0.0) {
        double a[8], m[8];
        for (int i = 0; i < 4; ++i) {
            const Vector& accel = theNodes[i]->getTrialAccel();
            a[2 * i] = accel[planeAxis1];
            a[2 * i + 1] = accel[planeAxis2];
        }
        formPlaneMass(m);
        for (int k = 0; k < 8; ++k) P[k] += m[k] * a[k];
        expandP(P, out);
        // The damping forces have all 12 DOFs, so they are added to the expanded vector; before
        // expandP they would be wiped by its Zero.
        if (anyDamping || getDamping_a0() != 0.0) out += getRayleighDampingForces();
        return 0;
    }
    expandP(P, out);
    if (anyDamping) out += getRayleighDampingForces();
    return 0;
}

// Subtracts mass times ground acceleration from the applied loads. Repeated calls accumulate until
// zeroLoad. The accelerations of all four nodes are gathered first, so a failure at one node
// returns -1 with the loads unchanged.
int FourNodeQuad::addInertiaLoadToUnbalance(const Vector& accel) {
    if (!attached || materialDensitySum() == 0.0) return 0;
    double ra[8];
    for (int i = 0; i < 4; ++i) {
        double R[3];
        if (!groundAccelerationAtNode(i, accel, 3, R)) return -1;
        ra[2 * i] = R[planeAxis1];
        ra[2 * i + 1] = R[planeAxis2];
    }
    double m[8];
    formPlaneMass(m);
    for (int k = 0; k < 8; ++k) appliedLoads[k] -= m[k] * ra[k];
    return 0;
}

// In-plane area by the shoelace formula, times the thickness. For corners (0, 0), (2, 0), (2, 1),
// (0, 1) the terms are 0, 2, 2 and 0, so the area is 2; a thickness of 0.1 and a material
// thickness of 1 give 0.2.
double FourNodeQuad::getElementVolume() {
    const double(&a)[4] = x[0];
    const double(&b)[4] = x[1];
    const double area = std::fabs(0.5 * (a[0] * b[1] - b[0] * a[1] + a[1] * b[2] - b[1] * a[2] + a[2] * b[3] -
                                         b[2] * a[3] + a[3] * b[0] - b[3] * a[0]));
    // The element's thickness, times the material's own where its stresses
    // are forces per unit length (a layered material, on an element of
    // thickness 1).
    return area * thickness * (materials[0] != nullptr ? materials[0]->getMaterialThickness() : 1.0);
}

namespace {
// One set of output buffers serves all elements, so a returned reference holds an element's values
// only until the same output is asked of another one. Callers must copy what they want to keep.
std::vector<float>& buffer(int which) {
    static std::vector<float> buffers[6] = {std::vector<float>(FourNodeQuad::numberOfOutputs),
                                            std::vector<float>(FourNodeQuad::numberOfGaussOutputs),
                                            std::vector<float>(4 * FourNodeQuad::energyValuesPerPoint),
                                            std::vector<float>(FourNodeQuad::energyValuesPerPoint),
                                            std::vector<float>(FourNodeQuad::energyValuesPerPoint),
                                            std::vector<float>(5)};
    return buffers[which];
}
// The enumerators index the vectors in buffer, so their order must match the order of the sizes
// there.
enum Buffer { elementOut, gaussOut, energyGP, energyDensityElement, energyElement, energyTotal };
}  // namespace

// The nodal forces are written without the ground-motion loads, which is why false is passed; body
// forces and pressure are still deducted.
const std::vector<float>& FourNodeQuad::getElementOutput() {
    std::vector<float>& out = buffer(elementOut);
    double P[8], values[12];
    formPlaneForce(P, false);
    Vector force(values, 12);
    expandP(P, force);
    for (int k = 0; k < numberOfOutputs; ++k) out[k] = static_cast<float>(force(k));
    return out;
}

// Each point's row of 18 holds six strains, six damage indices and six stresses. Slots that the
// material does not supply stay zero, among them those of the direction normal to the plane.
const std::vector<float>& FourNodeQuad::getGaussOutput() {
    std::vector<float>& out = buffer(gaussOut);
    std::fill(out.begin(), out.end(), 0.0f);
    if (!isComplete() || constantAxis < 0) return out;
    // The slots (xx, yy, zz, xy, xz, yz) of the in-plane components 11, 22, 12.
    static constexpr int slots[3][3] = {{1, 2, 5}, {0, 2, 4}, {0, 1, 3}};
    // With normal y the components go to slots 0, 2 and 4 (xx, zz, xz). The shear stress of point
    // 1 is then at 18 * 1 + 12 + 4 = 34.
    const int* slot = slots[constantAxis];
    // A material with its own thickness gives forces per unit length; dividing by that thickness
    // turns them into stresses. The first point's value is used for all four.
    const double tm = materials[0]->getMaterialThickness();
    for (int g = 0; g < 4; ++g) {
        float* row = out.data() + 18 * g;
        const Vector& strain = materials[g]->getStrain();
        const Vector& damage = materials[g]->getDamageIndices();
        for (int c = 0; c < 3 && c < strain.size(); ++c) row[slot[c]] = static_cast<float>(strain[c]);
        for (int d = 0; d < 6; ++d) row[6 + d] = d < damage.size() ? static_cast<float>(damage[d]) : 0.0f;
        const Vector& stress = materials[g]->getStress();
        for (int c = 0; c < 3 && c < stress.size(); ++c) row[12 + slot[c]] = static_cast<float>(stress[c] / tm);
    }
    return out;
}

// Each point's row: the kinetic density (not kept per point: 0), then the
// increment since the previous output and the running total of the
// strain, plastic free and plastic dissipation energy densities, then zeros;
// the totals NaN where the element does not know them.
const std::vector<float>& FourNodeQuad::getEnergyDensityGPOutput() {
    std::vector<float>& out = buffer(energyGP);
    std::fill(out.begin(), out.end(), 0.0f);
    if (!isComplete()) return out;
    const float unknown = std::numeric_limits<float>::quiet_NaN();
    for (int g = 0; g < 4; ++g) {
        float* row = out.data() + energyValuesPerPoint * g;
        for (int k = 0; k < 3; ++k) {
            row[2 + 2 * k] = static_cast<float>(densitiesSinceOutput[g][k]);
            row[3 + 2 * k] = totalsKnown ? static_cast<float>(pointTotals[g][k]) : unknown;
        }
    }
    return out;
}

// Means of the four points with equal weights of 0.25, whatever the shape, plus the kinetic energy
// from the nodal velocities. This call also updates lastKinetic and lastDensities, from which
// getEnergyElementOutput and getEnergyTotalOutput take their values, so it has to come before
// them.
const std::vector<float>& FourNodeQuad::getEnergyDensityElementOutput() {
    std::vector<float>& out = buffer(energyDensityElement);
    std::fill(out.begin(), out.end(), 0.0f);
    if (!attached) return out;
    double increments[3] = {}, totals[3] = {};
    for (int g = 0; g < 4; ++g)
        for (int k = 0; k < 3; ++k) {
            increments[k] += 0.25 * densitiesSinceOutput[g][k];
            totals[k] += 0.25 * pointTotals[g][k];
        }
    const float unknown = std::numeric_limits<float>::quiet_NaN();
    for (int k = 0; k < 3; ++k) {
        out[2 + 2 * k] = static_cast<float>(increments[k]);
        out[3 + 2 * k] = totalsKnown ? static_cast<float>(totals[k]) : unknown;
    }
    const Matrix& M = getMass();
    double v[12];
    for (int i = 0; i < 4; ++i) {
        const Vector& vel = theNodes[i]->getTrialVel();
        for (int c = 0; c < 3; ++c) v[3 * i + c] = vel[c];
    }
    double kinetic = 0.0;
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j) kinetic += 0.5 * v[i] * M(i, j) * v[j];
    const double V = getElementVolume();
    // The change since the previous call of this method: if the density was 3 and is now 5, out[0]
    // is 2 and out[1] is 5. A second call with the same velocities therefore gives an increment of
    // zero.
    out[0] = static_cast<float>(kinetic / V - lastKinetic);
    out[1] = static_cast<float>(kinetic / V);
    lastKinetic = kinetic / V;
    for (int k = 0; k < 8; ++k) lastDensities[k] = out[k];
    return out;
}

// Multiplies the densities stored by the latest getEnergyDensityElementOutput by the volume, and
// so is only as current as that call. An unknown total, held as NaN, stays NaN in the product. The
// damping work is already an energy and is not scaled.
const std::vector<float>& FourNodeQuad::getEnergyElementOutput() {
    std::vector<float>& out = buffer(energyElement);
    std::fill(out.begin(), out.end(), 0.0f);
    if (!attached) return out;
    const double V = getElementVolume();
    for (int k = 0; k < 8; ++k) out[k] = static_cast<float>(lastDensities[k] * V);
    out[8] = static_cast<float>(dampingWorkSinceOutput);
    out[9] = dampingKnown ? static_cast<float>(dampingWorkSum) : std::numeric_limits<float>::quiet_NaN();
    return out;
}

// The element's totals of the kinetic, strain, plastic free, plastic
// dissipation energies and the damping work (J).
const std::vector<float>& FourNodeQuad::getEnergyTotalOutput() {
    std::vector<float>& out = buffer(energyTotal);
    std::fill(out.begin(), out.end(), 0.0f);
    if (!attached) return out;
    const double V = getElementVolume();
    out[0] = static_cast<float>(lastKinetic * V);
    const float unknown = std::numeric_limits<float>::quiet_NaN();
    for (int k = 0; k < 3; ++k) {
        double total = 0.0;
        for (int g = 0; g < 4; ++g) total += 0.25 * pointTotals[g][k];
        out[1 + k] = totalsKnown ? static_cast<float>(total * V) : unknown;
    }
    out[4] = dampingKnown ? static_cast<float>(dampingWorkSum) : unknown;
    return out;
}

// Flag 2 writes tagged lines with the node coordinates and the averages over the four points; any
// other flag gives the readable description. In both, the parts that need stresses are left out
// when materials are missing.
void FourNodeQuad::Print(std::ostream& s, int flag) {
    if (flag == 2) {
        s << "#FourNodeQuad\n";
        for (Node* n : theNodes) {
            if (n == nullptr) continue;
            const Vector& c = n->getCrds();
            s << "#NODE " << c(0) << " " << c(1) << " " << "\n";
        }
        if (!isComplete()) return;
        double avgStress[3] = {}, avgStrain[3] = {};
        for (NDMaterial* m : materials) {
            const Vector& stress = m->getStress();
            const Vector& strain = m->getStrain();
            for (int c = 0; c < 3; ++c) {
                avgStress[c] += 0.25 * stress(c);
                avgStrain[c] += 0.25 * strain(c);
            }
        }
        s << "#AVERAGE_STRESS ";
        for (double v : avgStress) s << v << " ";
        s << "\n" << "#AVERAGE_STRAIN ";
        for (double v : avgStrain) s << v << " ";
        s << "\n";
        return;
    }
    s << "\nFourNodeQuad, element id:  " << getTag() << "\n";
    s << "\tConnected external nodes:  " << nodeTags;
    s << "\tthickness:  " << thickness << "\n";
    s << "\tsurface pressure:  " << pressure << "\n";
    s << "\tbody forces:  " << bodyForces[0] << " " << bodyForces[1] << "\n";
    if (!isComplete()) return;
    materials[0]->Print(s, flag);
    s << "\tStress (xx yy xy)" << "\n";
    // Points are numbered from 1 here, while the Jacobian message of attachNodes counts them from
    // 0.
    for (int g = 0; g < 4; ++g) s << "\t\tGauss point " << g + 1 << ": " << materials[g]->getStress();
    s << "\tResisting Force: " << getResistingForce();
}

// A record is read into values of its own, which the element takes only
// once it was read whole.
void FourNodeQuad::record(RecordIO& r) {
    const bool sending = r.sending();
    const std::string warning =
        sending ? "WARNING FourNodeQuad::sendSelf() - " : "WARNING FourNodeQuad::receiveSelf() - ";
    if (sending && !isComplete()) {
        r.refuse((warning + std::to_string(getTag()) + " failed to send its Material\n").c_str());
        return;
    }
    int tag = getTag();
    double t = thickness, density = rho, b[2] = {bodyForces[0], bodyForces[1]}, p = pressure;
    double damping[4] = {getDamping_a0(), getDamping_a1(), getDamping_a2(), getDamping_a3()};
    r.failingWith(sending ? warning + std::to_string(tag) + " failed to send Vector\n"
                          : warning + "failed to receive Vector\n");
    double totals[12];
    for (int g = 0; g < 4; ++g)
        for (int k = 0; k < 3; ++k) totals[3 * g + k] = pointTotals[g][k];
    double dampingTotal = dampingWorkSum;
    bool known = totalsKnown, knownDamping = dampingKnown;
    // The layouts before this one: without the totals, and with four totals
    // a point (the fourth the material's input work, not kept now) and no
    // damping work.
    constexpr int withoutTotals = 10, withoutDampingWork = 27;
    // When receiving, the length of the next vector tells the layout. The first 10 values are tag,
    // thickness, density, two body forces, pressure and four damping factors; 16 totals and a flag
    // make 27, and the current layout has 10 + 12 + 1 + 2 = 25. A further layout needs a length of
    // its own. When sending, size is 0 and the current layout is written.
    const int size = r.receiving() && r.ok() ? r.channel().nextVectorSize() : 0;
    if (size == withoutTotals) {
        r.doubles(Wrap::no, tag, t, density, b, p, damping);
        known = knownDamping = false;
    } else if (size == withoutDampingWork) {
        double four[16];
        r.doubles(Wrap::no, tag, t, density, b, p, damping, four, known);
        for (int g = 0; g < 4; ++g)
            for (int k = 0; k < 3; ++k) totals[3 * g + k] = four[4 * g + k];
        knownDamping = false;
    } else {
        r.doubles(Wrap::no, tag, t, density, b, p, damping, totals, dampingTotal, knownDamping, known);
    }
    // The materials' class tags (0 to 3) and database tags (4 to 7), the
    // node tags.
    ID idData(12);
    if (sending) {
        for (int g = 0; g < 4; ++g) part_records::enterTags(r.channel(), *materials[g], idData, g, g + 4);
        for (int i = 0; i < 4; ++i) idData(8 + i) = nodeTags(i);
    }
    const std::string idFault =
        warning + std::to_string(tag) + (sending ? " failed to send ID\n" : " failed to receive ID\n");
    r.failingWith(idFault).id(idData);
    if (!r.ok()) return;
    // A received list of another length is refused before its entries are used as class tags and
    // node tags.
    if (!sending && idData.size() != 12) {
        r.refuse(idFault.c_str());
        return;
    }
    // Received materials are held here until everything has been read; if a later step fails they
    // are freed on return and the element keeps its own.
    std::unique_ptr<NDMaterial> read[4];
    auto make = [](FEM_ObjectBroker& broker, int classTag) { return broker.getNewNDMaterial(classTag); };
    for (int g = 0; g < 4; ++g) {
        if (sending) {
            r.failingWith(warning + std::to_string(tag) + " failed to send its Material\n");
            r.part(materials[g], idData(g), idData(g + 4), make, "");
        } else {
            r.failingWith("FourNodeQuad::receiveSelf() - material " + std::to_string(g) +
                          " failed to receive itself\n");
            const std::string notMade =
                "FourNodeQuad::receiveSelf() - Broker could not create NDMaterial of class type " +
                std::to_string(idData(g)) + "\n";
            r.part(read[g], idData(g), idData(g + 4), make, notMade.c_str());
        }
    }
    std::string stiffnessType, dampingType;
    if (sending) {
        stiffnessType = getDamping_stiffnesstype();
        dampingType = getDamping_type();
    }
    r.failingWith(warning + std::to_string(tag) +
                  (sending ? " failed to send its damping\n" : " failed to receive its damping\n"));
    r.string(stiffnessType).string(dampingType);
    // The sender is done here, and a failed reception returns before any member is changed.
    if (sending || !r.ok()) return;
    setTag(tag);
    thickness = t;
    rho = density;
    bodyForces[0] = b[0];
    bodyForces[1] = b[1];
    pressure = p;
    // Only the node tags are taken over. Node pointers and in-plane coordinates are set by
    // attachNodes when the element is given its domain.
    for (int i = 0; i < 4; ++i) nodeTags(i) = idData(8 + i);
    for (int g = 0; g < 4; ++g) {
        delete materials[g];
        // release hands the ownership to the element, whose previous material was deleted just
        // before.
        materials[g] = read[g].release();
    }
    // The totals go on from those of the record (an older record holds
    // none); the increments of the steps before it are not kept.
    for (int g = 0; g < 4; ++g)
        for (int k = 0; k < 3; ++k) {
            densitiesSinceOutput[g][k] = 0.0;
            pointTotals[g][k] = known ? totals[3 * g + k] : 0.0;
        }
    // Where the record had no totals, the sums restart from zero and these flags make the outputs
    // write NaN for them, so a partial sum is not taken for a full one.
    totalsKnown = known;
    dampingKnown = knownDamping;
    dampingWorkStep = dampingWorkSinceOutput = 0.0;
    dampingWorkSum = knownDamping ? dampingTotal : 0.0;
    lastKinetic = 0.0;
    if (damping[0] != 0.0 || damping[1] != 0.0 || damping[2] != 0.0 || damping[3] != 0.0 || !dampingType.empty())
        if (setDampingFactors(damping[0], damping[1], damping[2], damping[3], stiffnessType, dampingType) != 0)
            r.refuse("");
}
