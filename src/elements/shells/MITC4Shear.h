#ifndef VESK_ELEMENTS_SHELLS_MITC4SHEAR_H
#define VESK_ELEMENTS_SHELLS_MITC4SHEAR_H

// The transverse-shear fields of the MITC4 shells: policies that give, from
// the nodes' in-plane coordinates x[2][4] and the shape functions shp and
// Jacobian determinants xsj of the four Gauss points (quad4::shape2d), each
// node's 2 x 3 shear operator at each Gauss point:
//   Bs[k][i] maps node i's (w, rotation about axis1, rotation about axis2)
//   to (gamma13, gamma23) at Gauss point k.
// Both tie the shear strain along each edge at its midpoint (where the
// displacement-based field is exact for a linear w and constant rotations)
// and interpolate it linearly across the element, so they agree on
// parallelograms; they differ in how a general quadrilateral turns the
// tied covariant strains into Cartesian ones.
namespace mitc4 {

using ShearOperators = double[4][4][2][3];

// The displacement-based operator of node i: gamma13 = w,x + theta2,
// gamma23 = w,y - theta1.
void ordinaryShear(const double shp[3][4], int i, double B[2][3]);

// The edge strains tied in closed form: each edge's tangential strain times
// half its length (the covariant strain) at the midpoints of edges 1-4, 1-2,
// 2-3 and 4-3, interpolated along the other natural direction, scaled by
// the side lengths over the Jacobian and turned into the local axes by the
// angles of the element's mean directions.
struct EdgeTyingShear {
    static void form(const double x[2][4], const double shp[4][3][4], const double xsj[4], ShearOperators& Bs);
};

// The covariant strains at the four tying points (0, -1), (0, 1), (-1, 0),
// (1, 0), each the projection of the displacement-based strain on the
// tangent of the natural direction at that point (the Jacobian column
// there, the edge's own direction, so that each depends only on the edge's
// two nodes), interpolated linearly and turned into local strains with the
// inverse Jacobian of the Gauss point. A constant curvature leaves every
// edge's tangential strain zero, so the field carries no shear and the
// element passes the bending patch test on any convex quadrilateral; a
// constant shear strain it gives exactly.
struct CovariantTyingShear {
    static void form(const double x[2][4], const double shp[4][3][4], const double xsj[4], ShearOperators& Bs);
};

}  // namespace mitc4

#endif
