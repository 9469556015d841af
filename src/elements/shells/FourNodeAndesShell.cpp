/*
 * Builds a four-node flat shell from four triangles: the two on each side of one diagonal, and the
 * two on each side of the other. attachTriangles checks the quadrilateral, chooses the element's
 * axes and gives each triangle a frame in its own plane; this has to happen before any matrix is
 * formed. Stiffness and mass then go through assemble, which adds half of each triangle's global
 * matrix, so that neither diagonal is favoured. Moments are recovered from the same triangles,
 * using the rigidity they kept when the stiffness was formed.
 */
#include "elements/shells/FourNodeAndesShell.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iostream>

#include "domain/ClassRegistry.h"
#include "domain/MissingTags.h"
#include "domain/Node.h"
#include "elements/shells/QuadShape.h"
#include "materials/nd/NDMaterialLT.h"
#include "output/ElementClassTable.h"

static_assert(FourNodeAndesShell::NDOF == 4 * 6, "four nodes of six DOFs");
VESK_REGISTER_ELEMENT(FourNodeAndesShell, 92,
                      ElementDescription{.family = 1, .nodes = 4, .dofs_per_node = 6, .gauss_points = 0, .outputs = 0});

// One-based element DOFs of each triangle's 18 DOFs. Rows 0 and 1 are triangles 1-2-3 and 1-3-4,
// rows 2 and 3 are 1-2-4 and 2-3-4. The node order must agree with corners[t]. For example,
// pl[1][6] = 13 is entry 12 from zero, the x translation of node 3.
const int FourNodeAndesShell::pl[4][18] = {
    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18},
    {1, 2, 3, 4, 5, 6, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24},
    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 19, 20, 21, 22, 23, 24},
    {7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}};

namespace {
// Coordinates a node does not have count as zero, so a two-dimensional node lies in the plane z =
// 0.
shell::Vec3 coordinatesOf(Node* node) {
    const Vector& c = node->getCrds();
    return {c.size() > 0 ? c(0) : 0.0, c.size() > 1 ? c(1) : 0.0, c.size() > 2 ? c(2) : 0.0};
}
}  // namespace

FourNodeAndesShell::FourNodeAndesShell(int tag, int node1, int node2, int node3, int node4, double thickness,
                                       NDMaterialLT* material)
    : AndesShellElement<4>(tag, classTag, {node1, node2, node3, node4}, thickness, material) {
    // Called here because a virtual call from the base constructor would not reach this class.
    makeTriangles();
}

FourNodeAndesShell::FourNodeAndesShell() : AndesShellElement<4>(classTag) {}

void FourNodeAndesShell::makeTriangles() {
    // Replaces the whole triangle, geometry included, so attachTriangles must run again before the
    // triangles are used.
    for (AndesTriangle& t : triangles) t = AndesTriangle(thickness, material);
}

bool FourNodeAndesShell::attachTriangles() {
    shell::Vec3 x[4];
    for (int i = 0; i < 4; ++i) x[i] = coordinatesOf(nodes[i]);
    using shell::cross, shell::length, shell::minus;
    const shell::Vec3 D = minus(x[1], x[0]), E = minus(x[3], x[0]), F = minus(x[2], x[3]), G = minus(x[2], x[1]);
    const shell::Vec3 A = shell::scaled({D[0] + F[0], D[1] + F[1], D[2] + F[2]}, 0.5);
    const shell::Vec3 B = shell::scaled({E[0] + G[0], E[1] + G[1], E[2] + G[2]}, 0.5);
    // The mean area of the two triangulations. Each cross product is twice one triangle's area and
    // the four triangles cover the shell twice, hence 0.25: a unit square gives 0.25 * (1 + 1 + 1
    // + 1) = 1.
    shellArea = 0.25 * (length(cross(D, E)) + length(cross(F, G)) + length(cross(F, E)) + length(cross(D, G)));
    const double longest = std::max({length(D), length(E), length(F), length(G)});
    if (!(shellArea > AndesTriangle::flatness * longest * longest)) {
        std::cerr << statementType() << " element " << getTag() << " has no area (area = " << shellArea
                  << "): check the coordinates of its nodes";
        for (int i = 0; i < 4; ++i) std::cerr << (i == 0 ? " " : ", ") << nodeTags(i);
        std::cerr << std::endl;
        return false;
    }
    // Corners with an area in a crossed order (a bow-tie) would give
    // triangles that overlap, and so would a corner that points inward: the
    // triangles of the diagonal beside it cover more than the quadrilateral.
    {
        double X[4][3];
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 3; ++k) X[i][k] = x[i][k];
        const int tags[4] = {nodeTags(0), nodeTags(1), nodeTags(2), nodeTags(3)};
        std::string fault = quad4::cornerOrderFault(X, tags);
        if (fault.empty()) fault = quad4::reentrantCornerFault(X, tags, "3NodeShell_ANDES");
        if (!fault.empty()) {
            refuseElement("add element type " + std::string(statementType()), getTag(), fault);
            return false;
        }
    }
    for (int t = 0; t < 4; ++t) {
        const int* c = corners[t];
        // A quadrilateral with area can still have three nodes in line: (0,0), (1,0), (2,0), (0,2)
        // has area 2, but its triangle 1-2-3 has none. Success also sets the centroid that
        // useThisCoordinateSystem needs below.
        if (!triangles[t].setGeometry(nodes[c[0]]->getCrds(), nodes[c[1]]->getCrds(), nodes[c[2]]->getCrds())) {
            refuseElement("add element type " + std::string(statementType()), getTag(),
                          "nodes " + std::to_string(nodeTags(c[0])) + ", " + std::to_string(nodeTags(c[1])) +
                              " and " + std::to_string(nodeTags(c[2])) +
                              " lie on one line: a triangle of the element has no area");
            return false;
        }
    }
    shell::Vec3 e3 = shell::normalised(cross(A, B)), e1, e2;
    // A normal within about 0.001 radians of the global z axis, up or down, takes the global axes.
    // When it pointed down, the corners run clockwise about the new e3 and the triangles turn
    // their own frames over.
    if (e3[0] * e3[0] + e3[1] * e3[1] <= 1e-6) {
        e1 = {1.0, 0.0, 0.0}, e2 = {0.0, 1.0, 0.0}, e3 = {0.0, 0.0, 1.0};
    } else {
        // e1 is the horizontal direction normal to e3. Dividing by the larger component avoids a
        // zero divisor, since the test above ensures that one is not tiny. For a wall with e3 =
        // (1,0,0), e1 = (0,1,0) and e2 = (0,0,1).
        if (std::fabs(e3[0]) > std::fabs(e3[1]))
            e1 = {-e3[1] / e3[0], 1.0, 0.0};
        else
            e1 = {1.0, -e3[0] / e3[1], 0.0};
        e1 = shell::normalised(e1);
        e2 = shell::normalised(cross(e3, e1));
    }
    for (int r = 0; r < 3; ++r) localAxes(r, 0) = e1[r], localAxes(r, 1) = e2[r], localAxes(r, 2) = e3[r];
    // Each triangle on the frame turned into its own plane: its normal on
    // the side of e3, e1 projected into it. On a flat quadrilateral this is
    // the shared frame; on a warped one each triangle keeps its corners in
    // its plane, so that the element moves rigidly with its nodes.
    for (int t = 0; t < 4; ++t) {
        const int* c = corners[t];
        shell::Vec3 n = shell::normalised(cross(minus(x[c[1]], x[c[0]]), minus(x[c[2]], x[c[0]])));
        if (shell::dot(n, e3) < 0.0) n = shell::scaled(n, -1.0);
        shell::Vec3 f1 = minus(e1, shell::scaled(n, shell::dot(e1, n)));
        // The projection of e1 has length 0.5 or less when e1 stands 60 degrees or more out of the
        // triangle's plane. Then e2, perpendicular to e1, has a projection of at least 0.866 and
        // gives a well-defined direction.
        if (!(length(f1) > 0.5)) f1 = minus(e2, shell::scaled(n, shell::dot(e2, n)));
        f1 = shell::normalised(f1);
        triangles[t].useThisCoordinateSystem(f1, cross(n, f1), n);
    }
    return true;
}

// One half of each triangle's matrix, turned from its frame to global axes,
// added into the element's DOFs.
template <class Form>
bool FourNodeAndesShell::assemble(Matrix& out, Form form) {
    AndesTriangle::Matrix18 k, global;
    out.Zero();
    for (int t = 0; t < 4; ++t) {
        // A failure leaves out partly filled, so the caller must not use it.
        if (!form(triangles[t], k)) return false;
        AndesTriangle::toGlobal<18>(triangles[t].getGivenToLocal(), k, &global[0][0]);
        // The weight is 0.5 because each pair of triangles already covers the whole shell once;
        // full weights would double the stiffness and the mass.
        for (int j = 0; j < 18; ++j)
            for (int i = 0; i < 18; ++i) out(pl[t][i] - 1, pl[t][j] - 1) += 0.5 * global[i][j];
    }
    return true;
}

bool FourNodeAndesShell::buildStiffness(Matrix& K) {
    PlaneStress E;
    // Condensed once for the four triangles, since they share one material, which must be present
    // here.
    if (!planeStressOf(*material, E)) return false;
    return assemble(K, [&](AndesTriangle& t, AndesTriangle::Matrix18& k) {
        t.formLocalStiffness(E, k);
        return true;
    });
}

bool FourNodeAndesShell::buildMass(Matrix& M) {
    return assemble(M, [](AndesTriangle& t, AndesTriangle::Matrix18& m) { return t.formLocalMass(m); });
}

const Vector& FourNodeAndesShell::compute_internal_forces() {
    // Entries 3 to 5 receive the mean moments of the four triangles, and entries 0 to 2 stay zero.
    // The moments are also zero until the stiffness has been formed, because the triangles have no
    // rigidity before that. The next call overwrites the returned vector.
    internalForces.Zero();
    if (!isAttached()) return internalForces;
    double u[24], ut[18], m[3];
    gather(&Node::getTrialDisp, u);
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 18; ++i) ut[i] = u[pl[t][i] - 1];
        triangles[t].momentField(ut, m);
        for (int k = 0; k < 3; ++k) internalForces(3 + k) += 0.25 * m[k];
    }
    return internalForces;
}

int FourNodeAndesShell::getObjectSize() { return 10306 + (material ? material->getObjectSize() : 0); }

void FourNodeAndesShell::Print(std::ostream& s, int) {
    std::ostream& out = std::cout;
    const std::streamsize precision = out.precision();
    const std::ios::fmtflags flags = out.flags();
    out << "Element # " << getTag() << " Four Node ANDES Shell " << std::endl << std::endl;
    out << "Nodes: " << std::endl;
    for (int i = 0; i < 4; ++i) {
        out << "  " << i + 1 << " (domain node # " << nodeTags(i) << ") : (";
        if (nodes[i] != nullptr) {
            const shell::Vec3 c = coordinatesOf(nodes[i]);
            out << c[0] << ", " << c[1] << ", " << c[2];
        }
        out << ") " << std::endl;
    }
    out << "Area: " << shellArea << std::endl;
    out << "Thickness: " << thickness << std::endl;
    out << "Local axes (e1, e2, e3):" << std::endl;
    out.precision(4);
    for (int r = 0; r < 3; ++r) {
        out << "    |";
        for (int c = 0; c < 3; ++c) out << (c ? ", " : "") << std::setw(6) << localAxes(r, c);
        out << "|" << std::endl;
    }
    // Restores the format of std::cout, which other output shares.
    out.precision(precision);
    out.flags(flags);
    out << std::endl << std::endl << "Material info:" << std::endl;
    if (material) material->Print(s, 0);
    out << std::endl << std::endl;
}

quad4::Warp FourNodeAndesShell::warp() const {
    // The first node stands for all four, so the pointers must be set or cleared together.
    if (nodes[0] == nullptr) return {};
    double X[4][3];
    for (int i = 0; i < 4; ++i) {
        const shell::Vec3 x = coordinatesOf(nodes[i]);
        for (int k = 0; k < 3; ++k) X[i][k] = x[k];
    }
    return quad4::warpOf(X);
}

int FourNodeAndesShell::CheckMesh(std::ostream& checkFile) {
    if (nodes[0] == nullptr) return 0;
    shell::Vec3 x[4];
    for (int i = 0; i < 4; ++i) x[i] = coordinatesOf(nodes[i]);
    using shell::length, shell::minus;
    // Four sides, then the two diagonals, so that coinciding opposite nodes are found as well.
    const double lengths[6] = {length(minus(x[1], x[0])), length(minus(x[2], x[1])), length(minus(x[3], x[2])),
                               length(minus(x[3], x[0])), length(minus(x[2], x[0])), length(minus(x[3], x[1]))};
    auto nodeList = [&] {
        checkFile << " To fix this warning, please check the coordinates of node # ";
        for (int i = 0; i < 4; ++i) checkFile << " " << nodeTags(i);
    };
    if (std::any_of(std::begin(lengths), std::end(lengths), [](double l) { return l <= 0.0; })) {
        checkFile << "\n Warning!!! FourNodeAndesShell number (" << getTag()
                  << "): has zero/negative side length! \n Side Lengths = ";
        for (int k = 0; k < 6; ++k) checkFile << (k ? " " : "") << lengths[k];
        checkFile << "\n ";
        nodeList();
    }
    // Six times the volume of the tetrahedron on the four nodes, zero when they are coplanar. A
    // unit square with one corner lifted by 0.001 gives 0.001 and is reported. The value grows
    // with the cube of the size: the same shape with sides of 0.001 gives 1e-12 and is not.
    // Findings are only written out; the return value is 0 either way.
    const double t = shell::dot(shell::cross(minus(x[1], x[0]), minus(x[2], x[0])), minus(x[3], x[0]));
    if (std::fabs(t) > 1e-8) {
        checkFile << "\n Warning!!! FourNodeAndesShell number (" << getTag()
                  << "): 4 nodes are not in the same plane! \n";
        nodeList();
        std::cout << std::endl;
    }
    return 0;
}

void FourNodeAndesShell::printMatrix(Matrix M, std::string name) {
    std::ostream& out = std::cout;
    const std::streamsize precision = out.precision();
    const std::ios::fmtflags flags = out.flags();
    out << std::endl << std::endl << name << " = " << std::endl;
    out << std::fixed << std::setprecision(6);
    for (int i = 0; i < M.rowCount(); ++i) {
        // Prints the lower triangle alone, which is enough for a symmetric matrix. Zeros become 11
        // blanks, the width of a ten-character number and its space, so columns stay aligned
        // unless a number is wider.
        for (int j = 0; j <= i && j < M.columnCount(); ++j) {
            if (M(i, j) != 0.0)
                out << std::setw(10) << M(i, j) << " ";
            else
                out << "           ";
        }
        out << std::endl;
    }
    out.precision(precision);
    out.flags(flags);
}
