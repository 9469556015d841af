#ifndef VESK_ELEMENTS_SHELLS_QUADSHAPE_H
#define VESK_ELEMENTS_SHELLS_QUADSHAPE_H

// What the four-node elements of this folder share about their parent
// square: nodes 1 to 4 at the natural corners (-1, -1), (1, -1), (1, 1),
// (-1, 1), the 2 x 2 Gauss rule and the bilinear shape functions.
#include <string>

namespace quad4 {

// Gauss points at plus or minus 1/sqrt(3), weight 1, numbered
// counter-clockwise from (-a, -a); Gauss point k uses material or section
// copy k.
constexpr double gaussAbscissa = 0.5773502691896258;
constexpr double sg[4] = {-gaussAbscissa, gaussAbscissa, gaussAbscissa, -gaussAbscissa};
constexpr double tg[4] = {-gaussAbscissa, -gaussAbscissa, gaussAbscissa, gaussAbscissa};
constexpr double wg[4] = {1.0, 1.0, 1.0, 1.0};

// The shape functions at (xi, eta) on the nodes' in-plane coordinates
// x[0][i], x[1][i]: shp[0][i] = dN_i/dx, shp[1][i] = dN_i/dy, shp[2][i] = N_i;
// xsj the Jacobian determinant; sx[a][b] the derivative of natural
// coordinate a by in-plane coordinate b (the inverse Jacobian). No check is
// made on xsj: the elements check their geometry once, when they are placed.
void shape2d(double xi, double eta, const double x[2][4], double shp[3][4], double& xsj, double sx[2][2]);

// The Jacobian determinant alone.
double jacobian(double xi, double eta, const double x[2][4]);

// How far a quadrilateral of corners X (in order around it) is warped. Its
// mean plane passes through the corners' centroid, normal to the cross
// product of its mid-lines (from edge 4-1 to edge 2-3 and from edge 1-2 to
// edge 3-4); every corner lies the same distance off it, corners 1 and 3 on
// one side and 2 and 4 on the other. `offsets` are the corners' signed
// distances along `normal`, `offset` their size, `size` the square root of
// the area of the corners' projection on the plane (zero, with the rest
// zero, when the mid-lines are parallel).
struct Warp {
    double normal[3] = {0.0, 0.0, 0.0};
    double offsets[4] = {0.0, 0.0, 0.0, 0.0};
    double offset = 0.0;
    double size = 0.0;
    // offset / size: 0 on a flat quadrilateral.
    double ratio() const { return size > 0.0 ? offset / size : 0.0; }
};
Warp warpOf(const double X[4][3]);

// What keeps four corners X, given in the order of `tags` (the nodes'
// numbers), from going around a quadrilateral, in words that follow
// "element 5: " and name what to give instead: two corners that coincide,
// four on one line, or an order whose sides cross (a bow-tie: nodes 1, 2, 4,
// 3 of a square), for which the order that goes around it is named, the
// first two nodes kept. Empty when they go around one (convex or not,
// warped or flat; the elements check their Jacobian and warp themselves).
// The corners are taken on the plane the first corner and the two farthest
// from its line span.
std::string cornerOrderFault(const double X[4][3], const int tags[4]);

// Of four corners that go around a quadrilateral (cornerOrderFault empty):
// the corner that points inward (an angle above 180 degrees, on the plane of
// the quadrilateral's mid-lines), where the bilinear map's Jacobian
// determinant is negative (a quarter of the cross product of the corner's two
// sides), or that is a straight angle (its node on the line of its two
// neighbours to within 1e-6 of the sides, the determinant 0 there: the
// quadrilateral is a triangle, and its map is singular at that corner), in
// words that follow "element 5: " and name the ways on: move the
// node out, or (where `triangle` names a three-node element type) give two
// triangles split along the diagonal through it, or else mesh the region
// with convex quadrilaterals. Empty when the quadrilateral is convex. The
// Gauss points of a mildly re-entrant quadrilateral still see a positive
// determinant, so that nothing else tells of it; an element made of the
// triangles of both diagonals takes it for a region that is not the
// quadrilateral's.
std::string reentrantCornerFault(const double X[4][3], const int tags[4], const char* triangle);

}  // namespace quad4

#endif
