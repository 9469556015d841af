/*
 * Implements an eight-node brick whose nodes carry three displacements and three rotations, from
 * its construction out of an input statement to its restart record. Attaching the brick to a
 * domain works out shape values, global derivatives and the weighted Jacobian determinant at each
 * Gauss point and keeps them in the points; the stiffness, mass and force routines read that
 * cache, so attachment has to come first. An update turns nodal increments into 18 strain
 * components per point (nine force strains, then nine twist strains) and hands them to the point's
 * material, whose stresses and tangents the forming routines then integrate. Applied loads gather
 * in one vector that the resisting force subtracts. A brick without nodes or with a bad Jacobian
 * refuses updates and adds no stiffness or internal force.
 */
#include "elements/bricks/CosseratBrick.h"

#include <cmath>
#include <iostream>

#include "domain/BrickSurfaceLoad.h"
#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "domain/Domain.h"
#include "domain/ElementSelfWeight.h"
#include "domain/ElementWork.h"
#include "domain/ElementalLoad.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/Node.h"
#include "elements/bricks/BrickGeometry.h"
#include "elements/bricks/BrickMaker.h"
#include "elements/bricks/BrickNodes.h"
#include "output/ElementClassTable.h"

const ID Cosserat_8node_brick::DofList(NEN, NEN, NDF);
// Sizes follow the two output layouts: 18 is three tensors of six components per Gauss point, 54
// is six tensors of nine. Both buffers are static, so all bricks write into the same storage and a
// caller must use or copy the values before asking another brick.
std::vector<float> Cosserat_8node_brick::Gauss_Output_Vector(18 * NGP);
std::vector<float> Cosserat_8node_brick::Cosserat_Gauss_Output_Vector(54 * NGP);

// The result file sees a brick of family 4: eight nodes of six DOFs, eight
// Gauss points, no element outputs.
VESK_REGISTER_ELEMENT(Cosserat_8node_brick, 96,
                      ElementDescription{.family = 4, .nodes = Cosserat_8node_brick::NEN,
                                         .dofs_per_node = Cosserat_8node_brick::NDF,
                                         .gauss_points = Cosserat_8node_brick::NGP, .outputs = 0});

namespace {
// The statement's material must be a Cosserat one; a material of another
// kind counts as missing.
int makeCosseratBrick(Domain& domain, const brick_maker::Statement& s) {
    Cosserat3DMaterial* found = domain.getCosserat3DMaterial(s.material);
    if (found == nullptr) {
        std::cerr << "Error: (" << s.label << ") Element " << s.number << ": material " << s.material
                  << " is not defined or is not a Cosserat material (Cosserat_linear_elastic_isotropic_3d, "
                     "Cosserat_von_Mises)"
                  << std::endl;
        return -1;
    }
    return brick_maker::place<Cosserat_8node_brick>(domain, s, found);
}
// The variable exists for its initialiser, which enters the maker under the element's name while
// the program's static objects are set up; nothing reads the value afterwards.
[[maybe_unused]] const bool entered =
    brick_maker::enter("Cosserat_8node_brick", {Cosserat_8node_brick::NEN, true, 0}, &makeCosseratBrick);

using Shapes = brick_detail::ShapeAtGaussPoints<Hex8Shape, GaussRule<2>>;

constexpr int NEN = Cosserat_8node_brick::NEN, NDOF = Cosserat_8node_brick::NDOF;

// The answers of the geometry queries and the work of an update, kept per
// thread.
struct CosseratAnswers {
    // Each query has a field of its own because the queries feed one another: Jacobian_3Dinv reads
    // J while writing Jinv, and Jacobian_3D reads a caller's dh, often this very field, together
    // with X. Sharing one buffer would overwrite an operand in use.
    DTensor1 h = DTensor1(NEN, 0.0);
    // H_3D writes just the 24 entries of its pattern, so the zeros set here have to stay untouched
    // elsewhere.
    DTensor2 H = DTensor2(3 * NEN, 3, 0.0);
    DTensor2 dh = DTensor2(NEN, 3, 0.0);
    DTensor2 X = DTensor2(NEN, 3, 0.0);
    DTensor2 J = DTensor2(3, 3, 0.0);
    DTensor2 Jinv = DTensor2(3, 3, 0.0);
    DTensor2 global = DTensor2(NEN, 3, 0.0);
    // The three blocks nodeOperator fills for one node: force rows against displacements, force
    // rows against rotations, twist rows against rotations. The fourth combination, twist rows
    // against displacements, is zero and has no query.
    DTensor2 B1 = DTensor2(9, 3, 0.0);
    DTensor2 B2 = DTensor2(9, 3, 0.0);
    DTensor2 B3 = DTensor2(9, 3, 0.0);
    DTensor2 B = DTensor2(18, NDOF, 0.0);
    DTensor1 incr = DTensor1(NDOF, 0.0);
    DTensor1 total = DTensor1(NDOF, 0.0);
    DTensor1 strain = DTensor1(18, 0.0);
    Matrix gaussPoints = Matrix(Cosserat_8node_brick::NGP, 3);
};
// References handed out from here stay the same from call to call on a thread, so the next call of
// the same query, even on another brick, replaces the values. Copy a result that must outlive it.
CosseratAnswers& answers() { return ElementWork::ofThisThread().scratch<CosseratAnswers>(); }
}  // namespace

// Every Gauss point gets and owns its own copy of the material, since each follows its own strain
// history; the density is read once from the original. A null material leaves the points empty,
// which is how the default constructor makes a blank brick for record to fill.
Cosserat_8node_brick::Cosserat_8node_brick(int tag, const std::array<int, NEN>& nodeTags,
                                           Cosserat3DMaterial* material)
    : RecordedElement(tag, classTag), connectedExternalNodes(NEN), Q(NDOF) {
    setElementclassTag(classTag);
    if (material != nullptr) {
        setMaterialTag(material->getTag());
        rho = material->getRho();
        for (Point& p : points) p.material.reset(material->getCopy());
    }
    for (int a = 0; a < NEN; ++a) connectedExternalNodes(a) = nodeTags[a];
    setNumberOfBoundaryNodes(4);
}

Cosserat_8node_brick::Cosserat_8node_brick() : Cosserat_8node_brick(0, {}, nullptr) {}

Cosserat_8node_brick::~Cosserat_8node_brick() = default;

int Cosserat_8node_brick::getObjectSize() {
    // Beyond the object itself this counts 4 bytes for each node tag and 8 for each entry of the
    // load vector, then the matrices that exist at the moment.
    int size = static_cast<int>(sizeof(*this)) + 4 * NEN + 8 * NDOF;
    if (stored_K) size += 8 * NDOF * NDOF;
    if (M) size += 8 * NDOF * NDOF;
    for (Point& p : points)
        if (p.material) size += p.material->getObjectSize();
    return size;
}

// ------------------------------------------------------------ nodes and geometry
int Cosserat_8node_brick::attachNodes(Domain* domain) {
    attached = false;
    theNodes.fill(nullptr);
    if (domain == nullptr) return 0;
    // The lookup goes to a local array so that theNodes holds either the full set or, after a
    // failure, nothing but nulls.
    std::array<Node*, NEN> found{};
    if (!findBrickNodes(
            *domain, NEN, [&](int a) { return connectedExternalNodes(a); }, NDF, false, statementType().c_str(), getTag(),
            found.data()))
        return -1;
    theNodes = found;
    // Has to be set before the Gauss loop: geometryAt takes coordinates through gatherCoordinates,
    // which returns false while the brick is not attached, and every point would then count as
    // faulty.
    attached = true;
    DomainComponent::setDomain(domain);
    double X[NEN][3];
    gatherCoordinates(X);
    faultPoint = -1;
    for (int g = 0; g < NGP; ++g) {
        Point& p = points[g];
        double detJ = 0.0;
        const bool sound = geometryAt(GaussPoints::coordinate(g, 0), GaussPoints::coordinate(g, 1),
                                      GaussPoints::coordinate(g, 2), p.N, p.dNdx, detJ);
        // N, dNdx and wdetJ are written here alone, so a change of nodal coordinates reaches the
        // stiffness, mass and forces only through another attachment.
        p.wdetJ = GaussPoints::weight(g) * detJ;
        // Both tests are needed: an inverted brick has a negative determinant yet an invertible
        // Jacobian. The first bad point is kept, so with points 3 and 5 at fault faultPoint is 3;
        // -1 means none.
        if ((!sound || detJ <= 0.0) && faultPoint < 0) faultPoint = g;
    }
    return 0;
}

void Cosserat_8node_brick::setDomain(Domain* domain) {
    if (attachNodes(domain) != 0) return;
    if (domain != nullptr && faultPoint >= 0)
        std::cerr << statementType() << " element " << getTag() << ": the Jacobian determinant is not positive at "
                  << "Gauss point " << faultPoint << ": the element takes no part in the analysis" << std::endl;
}

// Leaves X untouched when it returns false, so callers either check the result or start from
// zeros.
bool Cosserat_8node_brick::gatherCoordinates(double (&X)[NEN][3]) const {
    if (!attached) return false;
    for (int a = 0; a < NEN; ++a) {
        const Vector& c = theNodes[a]->getCrds();
        for (int k = 0; k < 3; ++k) X[a][k] = c(k);
    }
    return true;
}

// Gives shape values, global derivatives and the determinant at a natural point (r, s, t). On
// failure N is still valid and dNdx is all zero, which lets callers that ignore the result hand
// out zeros instead of uninitialised numbers; detJ is 0 without nodes and the computed determinant
// if the inversion fails.
bool Cosserat_8node_brick::geometryAt(double r, double s, double t, double (&N)[NEN], double (&dNdx)[NEN][3],
                                      double& detJ) const {
    double X[NEN][3], dN[NEN][3], J[3][3], Jinv[3][3];
    for (auto& row : dNdx) row[0] = row[1] = row[2] = 0.0;
    detJ = 0.0;
    Hex8Shape::values(r, s, t, N);
    if (!gatherCoordinates(X)) return false;
    Hex8Shape::derivatives(r, s, t, dN);
    brick_detail::jacobian<NEN>(dN, X, J);
    detJ = brick_detail::det3(J);
    if (!brick_detail::inverse3(J, detJ, Jinv)) return false;
    for (int a = 0; a < NEN; ++a)
        for (int i = 0; i < 3; ++i) dNdx[a][i] = Jinv[i][0] * dN[a][0] + Jinv[i][1] * dN[a][1] + Jinv[i][2] * dN[a][2];
    return true;
}

// True, with a message naming the operation, when the brick cannot take part. The forming routines
// make the same test silently and leave out their integrals.
bool Cosserat_8node_brick::refused(const char* operation) const {
    if (attached && faultPoint < 0) return false;
    std::cerr << statementType() << " element " << getTag() << " (" << operation << "): "
              << (attached ? "the element's Jacobian is singular or inverted" : "the element has no nodes")
              << std::endl;
    return true;
}

// Column 6a + j (displacement j of node a): rows 3i + j, value dN_a/dx_i.
// Column 6a + 3 + k (rotation k): force rows 3i + j with -e_ijk N_a, twist
// rows 9 + 3k + j with -dN_a/dx_j.
void Cosserat_8node_brick::operatorColumns(const double (&N)[NEN], const double (&dNdx)[NEN][3],
                                           Column (&columns)[NDOF]) {
    // For rotation k, the two force components (i, j) with e_ijk != 0, and
    // -e_ijk.
    static constexpr int permutedRow[3][2] = {{5, 7}, {6, 2}, {1, 3}};
    static constexpr double permutedSign[3][2] = {{-1.0, 1.0}, {-1.0, 1.0}, {-1.0, 1.0}};
    for (int a = 0; a < NEN; ++a) {
        for (int j = 0; j < 3; ++j) {
            Column& c = columns[NDF * a + j];
            c.count = 3;
            for (int i = 0; i < 3; ++i) {
                c.row[i] = 3 * i + j;
                c.value[i] = dNdx[a][i];
            }
        }
        for (int k = 0; k < 3; ++k) {
            // For node 2 and rotation 1 this is column 6*2 + 3 + 1 = 16, with -N in row 6, +N in
            // row 2 and the negative derivatives in twist rows 12, 13 and 14.
            Column& c = columns[NDF * a + 3 + k];
            c.count = 5;
            for (int q = 0; q < 2; ++q) {
                c.row[q] = permutedRow[k][q];
                c.value[q] = permutedSign[k][q] * N[a];
            }
            for (int j = 0; j < 3; ++j) {
                c.row[2 + j] = 9 + 3 * k + j;
                c.value[2 + j] = -dNdx[a][j];
            }
        }
    }
}

// Computes e = B d straight from the point's cached shape values without building B. Entries 0 to
// 8 are force strains, the displacement gradient less the rotation, and 9 to 17 are twist strains,
// the negative gradient of the rotations; both are stored by rows as 3i + j.
void Cosserat_8node_brick::generalStrain(const Point& p, const double* d, double* e) {
    double phi[3] = {0, 0, 0};
    for (int n = 0; n < 18; ++n) e[n] = 0.0;
    for (int a = 0; a < NEN; ++a) {
        const double* u = d + NDF * a;
        const double* r = u + 3;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                e[3 * i + j] += p.dNdx[a][i] * u[j];
                e[9 + 3 * i + j] -= r[i] * p.dNdx[a][j];
            }
        // The rotation at the Gauss point is interpolated first and enters the force strains once,
        // after the node loop.
        for (int k = 0; k < 3; ++k) phi[k] += p.N[a] * r[k];
    }
    // -e_ijk phi_k
    e[1] -= phi[2];
    e[3] += phi[2];
    e[2] += phi[1];
    e[6] -= phi[1];
    e[5] -= phi[0];
    e[7] += phi[0];
}

// Expands the sparse columns into a full matrix at a freely chosen natural point, not just a Gauss
// point. Without usable geometry the matrix is returned before a column is written.
Matrix Cosserat_8node_brick::strainOperator(double r, double s, double t) const {
    Matrix B(18, NDOF);
    double N[NEN], dNdx[NEN][3], detJ;
    if (!geometryAt(r, s, t, N, dNdx, detJ)) return B;
    Column columns[NDOF];
    operatorColumns(N, dNdx, columns);
    for (int c = 0; c < NDOF; ++c)
        for (int q = 0; q < columns[c].count; ++q) B(columns[c].row[q], c) = columns[c].value[q];
    return B;
}

// ------------------------------------------------------------ geometry in index notation
const DTensor1& Cosserat_8node_brick::interp_poli_at(double r, double s, double t) {
    DTensor1& h = answers().h;
    Hex8Shape::values(r, s, t, h.data());
    return h;
}

// Arranges the shape values as 3 x 3 diagonal blocks, one per node: for node 2 and direction 1,
// row 7 and column 1 hold N[2].
const DTensor2& Cosserat_8node_brick::H_3D(double r, double s, double t) {
    DTensor2& H = answers().H;
    double N[NEN];
    Hex8Shape::values(r, s, t, N);
    for (int a = 0; a < NEN; ++a)
        for (int k = 0; k < 3; ++k) H(3 * a + k, k) = N[a];
    return H;
}

const DTensor2& Cosserat_8node_brick::dh_drst_at(double r, double s, double t) {
    DTensor2& dh = answers().dh;
    double dN[NEN][3];
    Hex8Shape::derivatives(r, s, t, dN);
    for (int a = 0; a < NEN; ++a)
        for (int q = 0; q < 3; ++q) dh(a, q) = dN[a][q];
    return dh;
}

const DTensor2& Cosserat_8node_brick::Nodal_Coordinates() const {
    DTensor2& X = answers().X;
    // Starts from zeros because gatherCoordinates writes nothing for an unattached brick, and the
    // shared field may still hold another brick's coordinates.
    double c[NEN][3] = {};
    gatherCoordinates(c);
    for (int a = 0; a < NEN; ++a)
        for (int k = 0; k < 3; ++k) X(a, k) = c[a][k];
    return X;
}

const DTensor2& Cosserat_8node_brick::Jacobian_3D(const DTensor2& dh) const {
    DTensor2& J = answers().J;
    brick_detail::jacobianTensor(dh, Nodal_Coordinates(), NEN, J);
    return J;
}

// Needs natural derivatives such as dh_drst_at returns. A singular Jacobian is reported on the
// error stream and not through the return value.
const DTensor2& Cosserat_8node_brick::Jacobian_3Dinv(const DTensor2& dh) const {
    DTensor2& Jinv = answers().Jinv;
    if (!brick_detail::inverseTensor(Jacobian_3D(dh), Jinv))
        std::cerr << statementType() << " element " << getTag() << ": singular Jacobian\n";
    return Jinv;
}

const DTensor2& Cosserat_8node_brick::global_dh_drst_at(double r, double s, double t) const {
    DTensor2& g = answers().global;
    double N[NEN], dNdx[NEN][3], detJ;
    // The result can be ignored here: geometryAt clears dNdx before anything can fail, so the
    // answer is then all zeros.
    geometryAt(r, s, t, N, dNdx, detJ);
    for (int a = 0; a < NEN; ++a)
        for (int j = 0; j < 3; ++j) g(a, j) = dNdx[a][j];
    return g;
}

// Cuts one 9 x 3 block for node n out of the operator. The argument rows is 0 for force strains
// and 1 for twist strains, columns is 0 for displacements and 1 for rotations. The block is
// cleared first because the sparse columns carry just the nonzero entries, and a node index
// outside 0 to 7 leaves it zero.
void Cosserat_8node_brick::nodeOperator(int n, int rows, int columns, double r, double s, double t,
                                        DTensor2& B) const {
    for (int i = 0; i < 9; ++i)
        for (int k = 0; k < 3; ++k) B(i, k) = 0.0;
    if (n < 0 || n >= NEN) return;
    double N[NEN], dNdx[NEN][3], detJ;
    geometryAt(r, s, t, N, dNdx, detJ);
    Column columnsAt[NDOF];
    operatorColumns(N, dNdx, columnsAt);
    for (int k = 0; k < 3; ++k) {
        const Column& c = columnsAt[NDF * n + 3 * columns + k];
        for (int q = 0; q < c.count; ++q)
            if (c.row[q] / 9 == rows) B(c.row[q] - 9 * rows, k) = c.value[q];
    }
}

const DTensor2& Cosserat_8node_brick::strain_displ_N1(int n, double r, double s, double t) const {
    DTensor2& B = answers().B1;
    nodeOperator(n, 0, 0, r, s, t, B);
    return B;
}

const DTensor2& Cosserat_8node_brick::strain_displ_N2(int n, double r, double s, double t) const {
    DTensor2& B = answers().B2;
    nodeOperator(n, 0, 1, r, s, t, B);
    return B;
}

const DTensor2& Cosserat_8node_brick::strain_displ_N3(int n, double r, double s, double t) const {
    DTensor2& B = answers().B3;
    nodeOperator(n, 1, 1, r, s, t, B);
    return B;
}

const DTensor2& Cosserat_8node_brick::strain_displ_full(double r, double s, double t) const {
    DTensor2& B = answers().B;
    const Matrix full = strainOperator(r, s, t);
    for (int i = 0; i < 18; ++i)
        for (int c = 0; c < NDOF; ++c) B(i, c) = full(i, c);
    return B;
}

// The member pointer chooses which nodal vector is read, so increments and totals share one loop.
// The output is ordered node by node, six values each, and is zero while the brick is not
// attached.
void Cosserat_8node_brick::nodalValues(const Vector& (Node::*get)(), DTensor1& out) const {
    for (int a = 0; a < NEN; ++a)
        for (int k = 0; k < NDF; ++k) out(NDF * a + k) = attached ? (theNodes[a]->*get)()(k) : 0.0;
}

const DTensor1& Cosserat_8node_brick::incr_disp() const {
    DTensor1& d = answers().incr;
    nodalValues(&Node::getIncrDisp, d);
    return d;
}

const DTensor1& Cosserat_8node_brick::total_disp() const {
    DTensor1& d = answers().total;
    nodalValues(&Node::getTrialDisp, d);
    return d;
}

// Interpolates the nodal coordinates with the tabulated shape values, so it works for a brick
// whose Jacobian is bad as well; without nodes the sums are skipped and the coordinates come out
// zero.
const Matrix& Cosserat_8node_brick::getGaussCoordinates() {
    double X[NEN][3];
    const bool have = gatherCoordinates(X);
    Matrix& gauss_points = answers().gaussPoints;
    for (int g = 0; g < NGP; ++g)
        for (int k = 0; k < 3; ++k) {
            double x = 0.0;
            for (int a = 0; a < NEN && have; ++a) x += Shapes::get().N[g][a] * X[a][k];
            gauss_points(g, k) = x;
        }
    return gauss_points;
}

// ------------------------------------------------------------ state
int Cosserat_8node_brick::commitState() {
    int result = Element::commitState();
    // A failure in the base class is reported and kept in the result, but the materials are still
    // committed.
    if (result != 0) std::cerr << statementType() << "::commitState () - failed in base class";
    for (Point& p : points)
        if (p.material) result += p.material->commitState();
    return result;
}

int Cosserat_8node_brick::revertToLastCommit() {
    int result = 0;
    for (Point& p : points)
        if (p.material) result += p.material->revertToLastCommit();
    return result;
}

int Cosserat_8node_brick::revertToStart() {
    int result = 0;
    for (Point& p : points)
        if (p.material) result += p.material->revertToStart();
    return result;
}

void Cosserat_8node_brick::zeroStrain() {
    for (Point& p : points)
        if (p.material) p.material->zeroStrain();
}

// Passes the nodes' displacement increments, not their totals, to the materials. Each Gauss point
// must have a material by now, as the loop does not test for one.
int Cosserat_8node_brick::update() {
    if (refused("update")) return -1;
    double d[NDOF];
    for (int a = 0; a < NEN; ++a) {
        const Vector& incr = theNodes[a]->getIncrDisp();
        for (int c = 0; c < NDF; ++c) d[NDF * a + c] = incr(c);
    }
    DTensor1& strain = answers().strain;
    for (int g = 0; g < NGP; ++g) {
        generalStrain(points[g], d, strain.data());
        if (points[g].material->setTrialStrainIncr(strain) != 0) {
            // The coordinates are worked out on failure alone, for the message. The loop stops at
            // the first failing point, so the points after it do not receive this increment.
            const Matrix& x = getGaussCoordinates();
            std::cerr << statementType() << " element " << getTag() << ": the update failed at Gauss Point # " << g
                      << " located @ ( " << x(g, 0) << "," << x(g, 1) << "," << x(g, 2) << ")" << std::endl;
            return -1;
        }
    }
    return 0;
}

// Integrates B^T D B over the Gauss points. The elastic status steers reuse: at 1 a stored matrix
// is copied out, at 0 the matrix is formed, stored and the status raised to 1, and with other
// values it is formed on every call.
int Cosserat_8node_brick::formTangent(Matrix& K, ElementWork&) {
    if (getElasticMaterialStatus() == 1 && stored_K) {
        K = *stored_K;
        return 0;
    }
    K.Zero();
    if (attached && faultPoint < 0) {
        // K must already be 48 x 48, since entries are written through the raw pointer: row c1 of
        // column c2 is k[48 * c2 + c1].
        double* k = K.getData();  // column-major
        double Ds[NGP][81], Dc[NGP][81];
        // Where every point's tangent has major symmetry (the elastic
        // tangent of both Cosserat materials) so has K: the upper triangle
        // is formed and mirrored.
        bool symmetric = true;
        // All tangents are fetched before the integration because one unsymmetric point rules out
        // the shortcut for the whole sum. Once symmetry is lost the comparisons stop, but
        // tangentBlocks still runs for the remaining points. The comparison is exact, so even a
        // rounding difference selects the full computation.
        for (int g = 0; g < NGP; ++g) {
            points[g].material->tangentBlocks(Ds[g], Dc[g]);
            for (int r = 0; r < 9 && symmetric; ++r)
                for (int c = r + 1; c < 9 && symmetric; ++c)
                    symmetric = Ds[g][9 * r + c] == Ds[g][9 * c + r] && Dc[g][9 * r + c] == Dc[g][9 * c + r];
        }
        // Per point, DB = D B column by column, then K += w B^T (D B), each
        // written out from the operator's structure: displacement j of node
        // a has dN_a/dx_i in force row 3i + j; rotation k has -e_ijk N_a in
        // force row 3i + j and -dN_a/dx_j in twist row 9 + 3k + j.
        double DB[NDOF][18];
        // DB[c] holds column c of D B in one run of 18 values. D consists of two separate 9 x 9
        // blocks, Ds for force and Dc for twist, with no coupling between them; that is why a
        // displacement column has zeros in its twist half.
        for (int g = 0; g < NGP; ++g) {
            const Point& p = points[g];
            const double* ds = Ds[g];
            const double* dc = Dc[g];
            for (int b = 0; b < NEN; ++b) {
                const double* gb = p.dNdx[b];
                const double Nb = p.N[b];
                for (int j = 0; j < 3; ++j) {
                    double* col = DB[NDF * b + j];
                    for (int r = 0; r < 9; ++r)
                        col[r] = ds[9 * r + j] * gb[0] + ds[9 * r + 3 + j] * gb[1] + ds[9 * r + 6 + j] * gb[2];
                    for (int r = 9; r < 18; ++r) col[r] = 0.0;
                }
                // Rotation k: force rows (5, 7), (6, 2), (1, 3) with -N, +N.
                static constexpr int minusRow[3] = {5, 6, 1}, plusRow[3] = {7, 2, 3};
                for (int k = 0; k < 3; ++k) {
                    double* col = DB[NDF * b + 3 + k];
                    for (int r = 0; r < 9; ++r) col[r] = Nb * (ds[9 * r + plusRow[k]] - ds[9 * r + minusRow[k]]);
                    for (int r = 0; r < 9; ++r)
                        col[9 + r] = -(dc[9 * r + 3 * k] * gb[0] + dc[9 * r + 3 * k + 1] * gb[1] +
                                       dc[9 * r + 3 * k + 2] * gb[2]);
                }
            }
            const double w = p.wdetJ;
            for (int c2 = 0; c2 < NDOF; ++c2) {
                const double* d = DB[c2];
                double* out = k + NDOF * c2;
                // In the symmetric case the rows run up to and including the column's own node, so
                // whole 6 x 6 diagonal blocks are formed. Column 13 belongs to node 2, giving
                // lastNode = 3 and rows 0 to 17.
                const int lastNode = symmetric ? c2 / NDF + 1 : NEN;
                for (int a = 0; a < lastNode; ++a) {
                    const double* ga = p.dNdx[a];
                    const double Na = p.N[a];
                    double* o = out + NDF * a;
                    for (int j = 0; j < 3; ++j) o[j] += w * (ga[0] * d[j] + ga[1] * d[3 + j] + ga[2] * d[6 + j]);
                    // The three rotation rows apply B^T with the same row pairs as above: the
                    // force part is N times the (plus row - minus row) difference, the twist part
                    // the negative derivatives against three consecutive twist rows.
                    o[3] += w * (Na * (d[7] - d[5]) - (ga[0] * d[9] + ga[1] * d[10] + ga[2] * d[11]));
                    o[4] += w * (Na * (d[2] - d[6]) - (ga[0] * d[12] + ga[1] * d[13] + ga[2] * d[14]));
                    o[5] += w * (Na * (d[3] - d[1]) - (ga[0] * d[15] + ga[1] * d[16] + ga[2] * d[17]));
                }
            }
        }
        // Fills the rows below the diagonal blocks. For column 13 the copy starts at row 6 * (2 +
        // 1) = 18 and takes row 13 of column 18, which the loop above has formed.
        if (symmetric)
            for (int c2 = 0; c2 < NDOF; ++c2)
                for (int c1 = NDF * (c2 / NDF + 1); c1 < NDOF; ++c1) k[NDOF * c2 + c1] = k[NDOF * c1 + c2];
    }
    if (getElasticMaterialStatus() == 0) {
        stored_K = std::make_unique<Matrix>(K);
        setElasticMaterialStatus(1);
    }
    return 0;
}

int Cosserat_8node_brick::formInitialTangent(Matrix& out, ElementWork& work) {
    if (!Ki) {
        // Sized before the call because formTangent writes into the matrix it is given and does
        // not resize it. Later calls copy the kept matrix.
        Ki = std::make_unique<Matrix>(NDOF, NDOF);
        formTangent(*Ki, work);
    }
    out = *Ki;
    return 0;
}

int Cosserat_8node_brick::formMass(Matrix& out, ElementWork&) {
    out = ownMass();
    return 0;
}

// Consistent mass, formed at the first call with nodes present and then reused. Without nodes the
// flag stays unset, so the real integral is still made after attachment.
const Matrix& Cosserat_8node_brick::ownMass() {
    if (!M) M = std::make_unique<Matrix>(NDOF, NDOF);
    if (is_mass_computed || !attached) return *M;
    M->Zero();
    for (const Point& p : points)
        for (int a = 0; a < NEN; ++a)
            for (int b = 0; b < NEN; ++b) {
                const double m = rho * p.wdetJ * p.N[a] * p.N[b];
                // The same m goes to all six DOFs of a node pair, rotations included, and
                // different DOFs are not coupled: nodes 1 and 2 with c = 4 meet at entry (10, 16).
                for (int c = 0; c < NDF; ++c) (*M)(NDF * a + c, NDF * b + c) += m;
            }
    is_mass_computed = true;
    return *M;
}

// Forms the integral of B^T times stress less the applied loads in Q. The sparse columns reduce
// each sum to three or five products. A brick without usable geometry returns the load part alone.
int Cosserat_8node_brick::formResistingForce(Vector& P, ElementWork&) {
    P.Zero();
    if (attached && faultPoint < 0) {
        Column columns[NDOF];
        for (const Point& p : points) {
            double stress[18];
            const double* sigma = p.material->getForceStress().data();
            const double* m = p.material->getTwistStress().data();
            // Joins the two stress tensors in the order of the strain vector, force components
            // first, so that a column's row number indexes them directly.
            for (int n = 0; n < 9; ++n) {
                stress[n] = sigma[n];
                stress[9 + n] = m[n];
            }
            operatorColumns(p.N, p.dNdx, columns);
            for (int c = 0; c < NDOF; ++c) {
                double sum = 0.0;
                for (int q = 0; q < columns[c].count; ++q) sum += columns[c].value[q] * stress[columns[c].row[q]];
                P(c) += p.wdetJ * sum;
            }
        }
    }
    P.addVector(1.0, Q, -1.0);
    return 0;
}

// Adds mass times trial acceleration to the static residual, skipped for zero density, and the
// Rayleigh forces when at least one of the four damping factors is nonzero.
int Cosserat_8node_brick::formResistingForceIncInertia(Vector& P, ElementWork& work) {
    formResistingForce(P, work);
    if (rho != 0.0 && attached) {
        double accData[NDOF];
        Vector acc(accData, NDOF);
        for (int a = 0; a < NEN; ++a) {
            const Vector& accel = theNodes[a]->getTrialAccel();
            for (int c = 0; c < NDF; ++c) acc(NDF * a + c) = accel(c);
        }
        P.addMatrixVector(1.0, ownMass(), acc, 1.0);
    }
    if (getDamping_a0() != 0.0 || getDamping_a1() != 0.0 || getDamping_a2() != 0.0 || getDamping_a3() != 0.0)
        P.addVector(1.0, getRayleighDampingForces(), 1.0);
    return 0;
}

// ------------------------------------------------------------ loads
int Cosserat_8node_brick::localIndex(int nodeTag) const {
    for (int a = NEN - 1; a >= 0; --a)
        if (connectedExternalNodes(a) == nodeTag) return a;
    return -1;
}

// Turns a face load, four node tags followed by four pressures, into nodal forces. The tags may
// come in an order other than the element's own face order. The checks on the data come before the
// check for nodes, and forces is zeroed at the start, so a refused load leaves zeros.
int Cosserat_8node_brick::surfaceForce(double loadFactor, const Vector& data, Vector& forces) const {
    constexpr int FN = Hex8Shape::Face::nodes;
    forces.Zero();
    if (data.size() != 2 * FN) {
        std::cerr << "\n" << statementType() << "::getSurfaceForce  the BrickSurfaceLoad gives " << data.size()
                  << " values; a face of this element takes 8 (4 node tags and 4 pressures)" << std::endl;
        return -1;
    }
    int L[FN], position[NEN] = {};
    for (int k = 0; k < FN; ++k) {
        L[k] = localIndex(static_cast<int>(data(k)));
        if (L[k] < 0) {
            std::cerr << "\n" << statementType() << "::getSurfaceForce  Node " << data(k)
                      << " defined for the BrickSurfaceLoad does not belong to element " << std::endl;
            return -1;
        }
        // Inverse of L: from the element's node index back to the place in the load data. If the
        // second tag given is node 5, position[5] is 1 and its pressure is later read from data(4
        // + 1).
        position[L[k]] = k;
    }
    const int face = brick_detail::faceThrough<Hex8Shape>(L);
    if (face < 0) {
        std::cerr << "\n" << statementType()
                  << "::getSurfaceForce  Nodes  defined for the BrickSurfaceLoad does not belong to elements surface  "
                  << std::endl;
        return -1;
    }
    if (!attached) return -1;
    double x[FN][3], p[FN], F[FN][3];
    for (int j = 0; j < FN; ++j) {
        // From here on nodes are taken in the order of the face table, which the integration works
        // in; position brings each pressure along to its node.
        const int n = Hex8Shape::faceNode[face][j];
        const Vector& c = theNodes[n]->getCrds();
        for (int k = 0; k < 3; ++k) x[j][k] = c(k);
        p[j] = loadFactor * data(FN + position[n]);
    }
    brick_detail::facePressureForces<Hex8Shape::Face, 2>(x, p, F);
    // Pressure acts on displacements alone: offsets 0 to 2 of each node are filled and the
    // rotational entries stay zero.
    for (int j = 0; j < FN; ++j)
        for (int c = 0; c < 3; ++c) forces(NDF * Hex8Shape::faceNode[face][j] + c) += F[j][c];
    return 0;
}

// Adds to Q, so several loads accumulate. Self weight goes through the mass matrix as an
// acceleration on the displacement DOFs and is accepted without effect when the brick has no
// density or no nodes. A surface load reaches Q only after surfaceForce has accepted it.
int Cosserat_8node_brick::addLoad(ElementalLoad* load, double loadFactor) {
    int type = 0;
    const Vector& data = load->getData(type, loadFactor);
    if (type == ElementSelfWeight::classTag) {
        if (rho == 0.0 || !attached) return 0;
        Vector a(NDOF);
        for (int n = 0; n < NEN; ++n)
            for (int c = 0; c < 3; ++c) a(NDF * n + c) = data(c) * loadFactor;
        Q.addMatrixVector(1.0, ownMass(), a, 1.0);
        return 0;
    }
    if (type == BrickSurfaceLoad::classTag) {
        Vector forces(NDOF);
        if (surfaceForce(loadFactor, data, forces) != 0) return -1;
        Q.addVector(1.0, forces, 1.0);
        return 0;
    }
    std::cerr << statementType() << "::addLoad() - " << statementType() << getTag() << ",load type " << type << "unknown" << std::endl;
    return -1;
}

// Subtracts mass times ground acceleration from Q. As the resisting force subtracts Q in turn, the
// term appears there with a plus sign, like the inertia of the nodes' own accelerations. All nodes
// are evaluated before Q is touched, so a failure leaves the loads as they were.
int Cosserat_8node_brick::addInertiaLoadToUnbalance(const Vector& accel) {
    if (rho == 0.0 || !attached) return 0;
    Vector ra(NDOF);
    for (int a = 0; a < NEN; ++a) {
        double r[NDF];
        if (!groundAccelerationAtNode(a, accel, NDF, r)) return -1;
        for (int c = 0; c < NDF; ++c) ra(NDF * a + c) = r[c];
    }
    Q.addMatrixVector(1.0, ownMass(), ra, -1.0);
    return 0;
}

// ------------------------------------------------------------ outputs
int Cosserat_8node_brick::CheckMesh(std::ostream& checkFile) {
    if (!attached) return 0;
    for (int g = 0; g < NGP; ++g) {
        double N[NEN], dNdx[NEN][3], detJ = 0.0;
        geometryAt(GaussPoints::coordinate(g, 0), GaussPoints::coordinate(g, 1), GaussPoints::coordinate(g, 2), N,
                   dNdx, detJ);
        // The value returned by geometryAt is not needed: detJ is set before the inversion can
        // fail, so a zero determinant is caught here too. A brick is listed once for each bad
        // point.
        if (detJ <= 0.0)
            checkFile << "ERROR!!! Element number (" << getTag() << "): has negative Jacobian determinant!\n";
    }
    return 0;
}

void Cosserat_8node_brick::checkShape(std::ostream& checkFile) {
    // A brick its Gauss points refuse is told of by CheckMesh.
    double X[NEN][3];
    if (geometryFault() >= 0 || !gatherCoordinates(X)) return;
    brick_detail::CornerJacobian corners[8];
    brick_detail::cornerJacobians<Hex8Shape>(
        X, [](double r, double s, double t, double (*dN)[3]) { Hex8Shape::derivatives(r, s, t, dN); }, corners);
    int tags[8];
    for (int c = 0; c < 8; ++c) tags[c] = theNodes[c]->getTag();
    brick_detail::checkCorners(checkFile, getTag(), corners, tags);
}

// Sums weight times determinant over the Gauss points, taken afresh from the nodal coordinates.
// The result is 0 without nodes, and a negative determinant lowers the sum.
void Cosserat_8node_brick::ComputeVolume() {
    volume = 0.0;
    for (int g = 0; g < NGP; ++g) {
        double N[NEN], dNdx[NEN][3], detJ = 0.0;
        geometryAt(GaussPoints::coordinate(g, 0), GaussPoints::coordinate(g, 1), GaussPoints::coordinate(g, 2), N,
                   dNdx, detJ);
        volume += GaussPoints::weight(g) * detJ;
    }
}

// Writes force strain, plastic force strain and force stress as six components in the order 00,
// 11, 22, 01, 02, 12. Of each off-diagonal pair just the upper entry is given;
// getCosseratGaussOutput has all nine.
const std::vector<float>& Cosserat_8node_brick::getGaussOutput() {
    static constexpr int oi[6] = {0, 1, 2, 0, 0, 1};
    static constexpr int oj[6] = {0, 1, 2, 1, 2, 2};
    for (int g = 0; g < NGP; ++g) {
        const Cosserat3DMaterial* m = points[g].material.get();
        if (m == nullptr) continue;
        const DTensor2* tensors[3] = {&m->getForceStrain(), &m->getPlasticForceStrain(), &m->getForceStress()};
        // Stress component 01 at Gauss point 2 has t = 2 and c = 3 and lands at 18*2 + 6*2 + 3 =
        // 51.
        for (int t = 0; t < 3; ++t)
            for (int c = 0; c < 6; ++c)
                Gauss_Output_Vector[18 * g + 6 * t + c] = static_cast<float>((*tensors[t])(oi[c], oj[c]));
    }
    return Gauss_Output_Vector;
}

const std::vector<float>& Cosserat_8node_brick::getCosseratGaussOutput() {
    for (int g = 0; g < NGP; ++g) {
        const Cosserat3DMaterial* m = points[g].material.get();
        if (m == nullptr) continue;
        const DTensor2* tensors[6] = {&m->getForceStrain(), &m->getPlasticForceStrain(), &m->getForceStress(),
                                      &m->getTwistStrain(), &m->getPlasticTwistStrain(), &m->getTwistStress()};
        // All nine components are copied in storage order, force tensors first and twist tensors
        // after. Twist stress, t = 5, component n = 4 at Gauss point 1 lands at 54 + 45 + 4 = 103.
        for (int t = 0; t < 6; ++t)
            for (int n = 0; n < 9; ++n)
                Cosserat_Gauss_Output_Vector[54 * g + 9 * t + n] = static_cast<float>(tensors[t]->data()[n]);
    }
    return Cosserat_Gauss_Output_Vector;
}

void Cosserat_8node_brick::Print(std::ostream& s, int) {
    s << name << ":: LTensor-based 8 node brick.\n\n";
    s << "Element tag: " << getTag() << "\n";
    s << "Connected Nodes: \n";
    for (int n = 0; n < NEN; ++n) s << "   #" << n + 1 << ": Domain node #" << connectedExternalNodes(n) << "\n";
    s << "Gauss point information:\n";
    for (int g = 0; g < NGP; ++g) {
        s << "   GP # " << g << ": (" << GaussPoints::coordinate(g, 0) << "," << GaussPoints::coordinate(g, 1) << ","
          << GaussPoints::coordinate(g, 2) << ")\n";
        if (points[g].material) s << "        State of stress " << points[g].material->getForceStress() << "\n";
    }
}

// ------------------------------------------------------------ restart
// An ID (the tag, the materials' class tag, the elastic status and whether
// the mass is formed), the stiffness when the status is 1 and the mass when
// formed, a Vector of rho and the damping factors, the damping's stiffness
// and rule names, the node tags, the points' materials' records and the load
// vector. A record is read into values of its own and new materials, which
// the brick takes once it was read whole.
void Cosserat_8node_brick::record(RecordIO& r) {
    const bool sending = r.sending();
    int tag = getTag();
    // Captures tag by reference, so once a receiver has read the recorded tag its later messages
    // carry that number and not the blank brick's.
    auto fault = [&](const char* send, const char* receive) {
        return std::string("WARNING ") + name + (sending ? "::sendSelf() - " : "::receiveSelf() - ") +
               std::to_string(tag) + (sending ? send : receive) + "\n";
    };
    auto warning = [](const std::string& what) { return std::string("WARNING ") + name + "::receiveSelf() - " + what + "\n"; };
    ID idData(4);
    std::unique_ptr<Matrix> K, mass;
    DampingRecord damping;
    if (sending) {
        idData(0) = tag;
        // A single class tag stands for all points, which fits because the constructor copies one
        // material to each of them; 0 means there is none.
        idData(1) = points[0].material ? points[0].material->getClassTag() : 0;
        idData(2) = getElasticMaterialStatus();
        idData(3) = is_mass_computed ? 1 : 0;
        // Status 1 announces a stiffness in the record, so one has to be supplied even when none
        // is stored; the tangent is then formed for it.
        if (idData(2) == 1) K = std::make_unique<Matrix>(stored_K ? *stored_K : getTangentStiff());
        if (is_mass_computed) mass = std::make_unique<Matrix>(*M);
        damping = DampingRecord(*this);
    }
    const std::string idFault = sending ? fault(" failed to send ID idData", "") : warning("failed to receive ID");
    r.failingWith(idFault).id(idData);
    if (!r.ok()) return;
    if (!sending) {
        // The size is checked before the entries are used, as they decide which matrices are read
        // next.
        if (idData.size() != 4) {
            r.refuse(idFault.c_str());
            return;
        }
        tag = idData(0);
        // The receiver makes its matrices from the same two flags the sender used, so the optional
        // records are expected exactly when they were written.
        if (idData(2) == 1) K = std::make_unique<Matrix>(NDOF, NDOF);
        if (idData(3) != 0) mass = std::make_unique<Matrix>(NDOF, NDOF);
    }
    if (K) r.failingWith(fault(" failed to send its K", " failed to recieve its K")).matrix(*K);
    if (mass) r.failingWith(fault(" failed to send its M", " failed to recieve its M")).matrix(*mass);
    double density = rho;
    r.failingWith(fault(" failed to send Vector floatData", " failed to recieve Vector floatData"))
        .doubles(Wrap::no, density, damping.a);
    r.failingWith(fault(" failed to send String stiffness_type", " failed to recieve String stiffness_type"))
        .string(damping.stiffnessType);
    r.failingWith(fault(" failed to send String damping_type", " failed to recieve String damping_type"))
        .string(damping.dampingType);
    ID nodes;
    const std::string nodesFault =
        fault(" failed to send ID connectedExternalNodes", " failed to recieve ID connectedExternalNodes");
    r.failingWith(nodesFault).id(sending ? connectedExternalNodes : nodes);
    // A node list of another length is refused here, before it could replace the tags that the
    // loops over eight nodes index.
    if (!sending && r.ok() && nodes.size() != NEN) r.refuse(nodesFault.c_str());
    std::array<std::unique_ptr<Cosserat3DMaterial>, NGP> read;
    for (int g = 0; g < NGP && r.ok(); ++g) {
        if (sending) {
            r.failingWith(fault(" failed to send material models", ""));
            // A point without a material cannot be sent: the receiver expects a record for each
            // Gauss point.
            if (!points[g].material) r.refuse(fault(" failed to send material models", "").c_str());
            else r.object(*points[g].material);
        } else {
            const std::string notMade =
                warning("Broker could not create Cosserat3DMaterial of class type " + std::to_string(idData(1)));
            r.failingWith(warning("the record of the material at Gauss point # " + std::to_string(g) + " is refused"));
            r.part(read[g], idData(1), 0,
                   [](FEM_ObjectBroker& broker, int classTag) { return broker.getNewCosserat3DMaterial(classTag); },
                   notMade.c_str());
        }
    }
    Vector q(Q.size());
    r.failingWith(sending ? fault(" failed to send its Q", "") : warning("failed to recv Q!")).vector(sending ? Q : q);
    // Up to this line a receiving brick has changed none of its own members, so a record that
    // fails midway leaves it as it was. New members of the record should likewise be read into
    // locals above and assigned below.
    if (sending || !r.ok()) return;
    setTag(tag);
    setElasticMaterialStatus(idData(2));
    stored_K = std::move(K);
    is_mass_computed = idData(3) != 0;
    M = std::move(mass);
    rho = density;
    connectedExternalNodes = nodes;
    for (int g = 0; g < NGP; ++g) points[g].material = std::move(read[g]);
    Q = q;
    // An empty rule name means no damping was recorded. This step comes last because it acts on
    // the brick itself, after the tag and the other members are in place.
    if (!damping.dampingType.empty() && damping.give(*this) != 0)
        r.refuse(fault("", " failed to restore its damping").c_str());
}
