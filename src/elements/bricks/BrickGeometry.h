#ifndef VESK_ELEMENTS_BRICKS_BRICKGEOMETRY_H
#define VESK_ELEMENTS_BRICKS_BRICKGEOMETRY_H

// Geometry that every brick element shares, whatever its unknowns: shape
// functions at the Gauss points of a rule, the Jacobian, its determinant and
// inverse, the face through a set of nodes and a face's area vector. Light
// enough for elements outside the solid brick template to include.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "elements/bricks/GaussRules.h"

namespace brick_detail {

// Shape functions and their natural derivatives at the Gauss points of a
// rule, evaluated once per node set and rule.
template <class Shape, class Rule>
struct ShapeAtGaussPoints {
    double N[Rule::points][Shape::nodes];
    double dN[Rule::points][Shape::nodes][3];

    ShapeAtGaussPoints() {
        for (int g = 0; g < Rule::points; ++g) {
            const double r = Rule::coordinate(g, 0), s = Rule::coordinate(g, 1), t = Rule::coordinate(g, 2);
            Shape::values(r, s, t, N[g]);
            Shape::derivatives(r, s, t, dN[g]);
        }
    }
    static const ShapeAtGaussPoints& get() {
        static const ShapeAtGaussPoints tables;
        return tables;
    }
};

inline double det3(const double (&J)[3][3]) {
    return J[0][0] * (J[1][1] * J[2][2] - J[1][2] * J[2][1]) - J[0][1] * (J[1][0] * J[2][2] - J[1][2] * J[2][0]) +
           J[0][2] * (J[1][0] * J[2][1] - J[1][1] * J[2][0]);
}

// Inverse of J by cofactors. False when J is singular relative to its own
// scale: |det J| not above 1e-12 times the product of its row lengths (the
// largest the determinant of a matrix with those rows can be).
inline bool inverse3(const double (&J)[3][3], double det, double (&Jinv)[3][3]) {
    double scale = 1.0;
    for (int i = 0; i < 3; ++i) scale *= std::sqrt(J[i][0] * J[i][0] + J[i][1] * J[i][1] + J[i][2] * J[i][2]);
    if (!(std::fabs(det) > 1e-12 * scale)) return false;
    const double f = 1.0 / det;
    Jinv[0][0] = (J[1][1] * J[2][2] - J[1][2] * J[2][1]) * f;
    Jinv[0][1] = (J[0][2] * J[2][1] - J[0][1] * J[2][2]) * f;
    Jinv[0][2] = (J[0][1] * J[1][2] - J[0][2] * J[1][1]) * f;
    Jinv[1][0] = (J[1][2] * J[2][0] - J[1][0] * J[2][2]) * f;
    Jinv[1][1] = (J[0][0] * J[2][2] - J[0][2] * J[2][0]) * f;
    Jinv[1][2] = (J[0][2] * J[1][0] - J[0][0] * J[1][2]) * f;
    Jinv[2][0] = (J[1][0] * J[2][1] - J[1][1] * J[2][0]) * f;
    Jinv[2][1] = (J[0][1] * J[2][0] - J[0][0] * J[2][1]) * f;
    Jinv[2][2] = (J[0][0] * J[1][1] - J[0][1] * J[1][0]) * f;
    return true;
}

// J(i, j) = sum over a of dN(a, i) X(a, j): row i is the derivative of the
// position by natural direction i.
template <int NEN>
void jacobian(const double (*dN)[3], const double (&X)[NEN][3], double (&J)[3][3]) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double sum = 0.0;
            for (int a = 0; a < NEN; ++a) sum += dN[a][i] * X[a][j];
            J[i][j] = sum;
        }
}

// A point's Jacobian from its natural derivatives and the nodes'
// coordinates: its determinant, and its inverse when the point can take part
// in an analysis (J regular and det J positive: the answer; else Jinv is
// left as it was).
template <int NEN>
bool pointJacobian(const double (*dN)[3], const double (&X)[NEN][3], double& detJ, double (&Jinv)[3][3]) {
    double J[3][3];
    jacobian<NEN>(dN, X, J);
    detJ = det3(J);
    return inverse3(J, detJ, Jinv) && detJ > 0.0;
}

// The Jacobian at a corner of a brick: its determinant and the lengths of
// its rows (the derivatives of the position by r, s and t there, each along
// an edge that meets at the corner).
struct CornerJacobian {
    double det = 0.0;
    double rows[3] = {0.0, 0.0, 0.0};
};

// The Jacobian at each of the eight corners of a brick: positions 0 to 7 of
// every node set, at the natural corners (+-1, +-1, +-1) in the eight-node
// order. X holds the nodes' coordinates by position (zeros at an empty one),
// derivativesAt(r, s, t, dN) the node set's natural derivatives by position.
// The Gauss points do not see a brick folded at a corner (a node pushed
// through the face across from it): det J stays positive at them while it
// is negative at the corner. Run once for a brick when it is made.
template <class Shape, class Derivatives>
void cornerJacobians(const double (&X)[Shape::nodes][3], Derivatives derivativesAt, CornerJacobian (&corners)[8]) {
    static_assert(Shape::nodes >= 8, "a brick's first eight positions are its corners");
    for (int c = 0; c < 8; ++c) {
        double dN[Shape::nodes][3];
        derivativesAt(Shape::natural[c][0], Shape::natural[c][1], Shape::natural[c][2], dN);
        double J[3][3];
        jacobian<Shape::nodes>(dN, X, J);
        corners[c].det = det3(J);
        for (int i = 0; i < 3; ++i)
            corners[c].rows[i] = std::sqrt(J[i][0] * J[i][0] + J[i][1] * J[i][1] + J[i][2] * J[i][2]);
    }
}

// What a brick folded or flat at a corner is told, in words that follow
// "element 7 " (empty where every corner is sound), from the Jacobians at its
// corners and the nodes there (tags, by corner position). A node pushed
// through the face across from it, or past the plane of its neighbours,
// turns the brick inside out near that corner (det J negative there), and
// three edges of a corner in one plane make it flat (det J zero, relative to
// the corner's own edges as inverse3 judges it); the Gauss points may still
// see a positive determinant, so that nothing in the analysis fails while
// the stiffness, strains and stresses near the corner are wrong. A corner
// one of whose edges has no length is left out: two nodes at one place
// (told of on their own) or a mid-side node at the quarter point, as a crack
// tip takes it. A typed quarter point carries the round-off of its digits
// (0.0833332 for a quarter of 0.333333: the edge's derivative there 3e-7 of
// its length, not 0), so an edge counts as of no length below 1e-6 of the
// brick's longest.
inline std::string foldedCorners(const CornerJacobian (&corners)[8], const int (&tags)[8]) {
    double longest = 0.0;
    for (const auto& c : corners) longest = std::max({longest, c.rows[0], c.rows[1], c.rows[2]});
    const auto zero = [](const CornerJacobian& J) {
        return !(std::fabs(J.det) > 1e-12 * J.rows[0] * J.rows[1] * J.rows[2]);
    };
    std::vector<int> folded;
    bool negative = false, flat = false;
    for (int c = 0; c < 8; ++c) {
        const auto& J = corners[c];
        if (!(std::min({J.rows[0], J.rows[1], J.rows[2]}) > 1e-6 * longest)) continue;
        if (!zero(J) && J.det > 0.0) continue;
        folded.push_back(c);
        (zero(J) ? flat : negative) = true;
    }
    if (folded.empty()) return "";
    std::ostringstream said;
    const bool several = folded.size() > 1;
    said << "is " << (negative && flat ? "folded or flat" : negative ? "folded" : "flat") << " at its corner"
         << (several ? "s" : "") << " at node" << (several ? "s " : " ");
    for (std::size_t i = 0; i < folded.size(); ++i)
        said << (i == 0 ? "" : i + 1 == folded.size() ? " and " : ", ") << tags[folded[i]];
    said << ": its Jacobian determinant is ";
    for (std::size_t i = 0; i < folded.size(); ++i) {
        const auto& J = corners[folded[i]];
        said << (i == 0 ? "" : i + 1 == folded.size() ? " and " : ", ") << (zero(J) ? 0.0 : J.det) << " at node "
             << tags[folded[i]];
    }
    const char* those = several ? "those corners" : "that corner";
    said << ", though positive at its Gauss points; ";
    if (negative && flat)
        said << "the brick is turned inside out near the corners of negative determinant and the three edges of "
                "those of zero determinant lie in one plane";
    else if (negative)
        said << "the brick is turned inside out near " << those;
    else
        said << "the three edges at " << those << " lie in one plane";
    said << ", and its stiffness, strains and stresses there are wrong (the analysis runs all the same). Move "
         << (several ? "these nodes or their neighbours" : "this node or its neighbours")
         << " so that the three edges at every corner point into the brick, as at a cube's "
            "corners (no node pushed through the face across from it, every face convex).";
    return said.str();
}

// The mesh check's line of a brick folded or flat at a corner, in the words
// of foldedCorners; nothing where every corner is sound.
inline void checkCorners(std::ostream& out, int element, const CornerJacobian (&corners)[8], const int (&tags)[8]) {
    const std::string told = foldedCorners(corners, tags);
    if (!told.empty()) out << "\n Warning!!! Element number (" << element << ") " << told << "\n";
}

// The index-notation forms of the brick geometry: J(i, j) = sum over the
// first `nodes` rows a of dh(a, i) X(a, j), and the inverse of the 3x3
// tensor J (false, and zeros, when J is singular).
template <class Tensor2>
void jacobianTensor(const Tensor2& dh, const Tensor2& X, int nodes, Tensor2& J) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double sum = 0.0;
            for (int a = 0; a < nodes; ++a) sum += dh(a, i) * X(a, j);
            J(i, j) = sum;
        }
}
template <class Tensor2>
bool inverseTensor(const Tensor2& J, Tensor2& Jinv) {
    double m[3][3], inv[3][3] = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = J(i, j);
    const bool regular = inverse3(m, det3(m), inv);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) Jinv(i, j) = regular ? inv[i][j] : 0.0;
    return regular;
}

// Global shape-function derivatives dNdx(a, i) = sum over k of Jinv(i, k)
// dN(a, k), rounded to the element's arithmetic type Real.
template <int NEN, class Real>
void globalDerivatives(const double (&Jinv)[3][3], const double (*dN)[3], Real (&dNdx)[NEN][3]) {
    for (int a = 0; a < NEN; ++a)
        for (int i = 0; i < 3; ++i)
            dNdx[a][i] = static_cast<Real>(Jinv[i][0] * dN[a][0] + Jinv[i][1] * dN[a][1] + Jinv[i][2] * dN[a][2]);
}

// The face of a node set whose nodes are all among the local nodes L[0] to
// L[FN - 1] (FN the face's node count), searched among the faces holding
// L[0] in the node set's order; -1 when there is none.
template <class Shape>
int faceThrough(const int* L) {
    constexpr int FN = Shape::Face::nodes;
    for (int q = 1; q <= Shape::nodeFaces[L[0]][0]; ++q) {
        const int f = Shape::nodeFaces[L[0]][q];
        bool all = true;
        for (int j = 0; j < FN && all; ++j) all = std::find(L, L + FN, Shape::faceNode[f][j]) != L + FN;
        if (all) return f;
    }
    return -1;
}

// The face of a node set whose first m positions (face order) hold exactly
// the positions a load lists (listed(position) says whether it lists one),
// searched among the faces holding the listed position `first` in the node
// set's order; -1 when there is none. A position listed twice leaves fewer
// than m to match.
template <class Shape, class Listed>
int faceOfLeadingPositions(int first, int m, Listed listed) {
    for (int q = 1; q <= Shape::nodeFaces[first][0]; ++q) {
        const int f = Shape::nodeFaces[first][q];
        int run = 0;
        while (run < Shape::Face::nodes && listed(Shape::faceNode[f][run])) ++run;
        if (run == m) return f;
    }
    return -1;
}

// Area vector of a face at (xi, eta): the cross product of the tangents by
// xi and eta of the face through its nodes' coordinates x (face order). Its
// length is the area scale there; with the face orders of the node sets it
// points out of a brick of positive Jacobian. `face` is the face type's
// object (a face whose positions may be empty says which hold nodes).
template <class Face>
void faceAreaVector(double xi, double eta, const double (*x)[3], double (&n)[3], const Face& face = Face{}) {
    double dN[Face::nodes][2];
    face.derivatives(xi, eta, dN);
    double a[3] = {0, 0, 0}, b[3] = {0, 0, 0};
    for (int j = 0; j < Face::nodes; ++j)
        for (int k = 0; k < 3; ++k) {
            a[k] += dN[j][0] * x[j][k];
            b[k] += dN[j][1] * x[j][k];
        }
    n[0] = a[1] * b[2] - a[2] * b[1];
    n[1] = a[2] * b[0] - a[0] * b[2];
    n[2] = a[0] * b[1] - a[1] * b[0];
}

// Nodal forces F[j] of a pressure interpolated from the face nodes' values p
// over a face with node coordinates x (face order), by the Gauss rule of
// Order points per direction: the pressure times the face's area vector
// (outward for a brick of positive Jacobian) times each node's shape function.
template <class Face, int Order>
void facePressureForces(const double (*x)[3], const double* p, double (*F)[3], const Face& face = Face{}) {
    constexpr int FN = Face::nodes;
    using FaceRule = FaceGaussRule<Order>;
    for (int j = 0; j < FN; ++j) F[j][0] = F[j][1] = F[j][2] = 0.0;
    for (int g = 0; g < FaceRule::points; ++g) {
        const double xi = FaceRule::coordinate(g, 0), eta = FaceRule::coordinate(g, 1);
        const double w = FaceRule::weight(g);
        double N[FN];
        face.values(xi, eta, N);
        double pressure = 0.0;
        for (int j = 0; j < FN; ++j) pressure += N[j] * p[j];
        double J[3];
        faceAreaVector<Face>(xi, eta, x, J, face);
        for (int j = 0; j < FN; ++j)
            for (int c = 0; c < 3; ++c) F[j][c] += pressure * J[c] * N[j] * w;
    }
}

}  // namespace brick_detail

#endif
