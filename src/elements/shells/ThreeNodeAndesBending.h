#ifndef VESK_ELEMENTS_SHELLS_THREENODEANDESBENDING_H
#define VESK_ELEMENTS_SHELLS_THREENODEANDESBENDING_H

#include "elements/shells/TriangleFrame.h"

// The plate-bending half of the flat three-node shell: a Kirchhoff plate
// triangle of the assumed-natural-deviatoric-strain family. Its nine local
// DOFs are (w1, thx1, thy1, w2, thx2, thy2, w3, thx3, thy3): at each corner
// the translation along the normal and the rotations about the local x and y
// axes, at positions `map` of the shell's 18 local DOFs. For a smooth
// deflection w(x, y), thx = dw/dy and thy = -dw/dx; the curvature vector is
// kappa = (w,xx, w,yy, 2 w,xy) and the bending rigidity D_b = t^3/12 E.
//
// The stiffness is a basic part (constant curvature, exact for every
// constant-curvature field) plus a higher-order part built from the
// deviation of each side from a constant-curvature motion; the mass is the
// consistent mass of a nine-term cubic deflection. Like the membrane, the
// class holds no state. Matrices are row-major fixed arrays.
class ThreeNodeAndesBending {
public:
    static constexpr int map[9] = {2, 3, 4, 8, 9, 10, 14, 15, 16};

    // D_b = t^3 / 12 E (moments per unit length against kappa).
    static void rigidity(const PlaneStress& E, double t, double D[3][3]);
    // L (3 x 9): L v = A kappa for the nodal values of every quadratic
    // deflection, L v = 0 for every rigid motion.
    static void curvatureLumpingMatrix(const TriangleFrame& g, double L[3][9]);
    // K = L^T (D_b / A) L.
    static void basicStiffness(const TriangleFrame& g, const double D[3][3], double K[9][9]);
    // K = A sum_rs D_nat(r, s) W(r, s) d_r d_s^T over the sides; exactly symmetric.
    static void highOrderStiffness(const TriangleFrame& g, const double D[3][3], double K[9][9]);
    // Consistent mass rho A t (H^-1)^T Mq H^-1; false when H is singular.
    static bool mass(const TriangleFrame& g, double rho, double t, double M[9][9]);
    // (m_xx, m_yy, m_xy) = (D_b / A) L v, the moments per unit length of the local DOFs v.
    static void momentField(const TriangleFrame& g, const double D[3][3], const double v[9], double m[3]);

    // (1/A) integral phi_k phi_l dA of the nine-term basis, the same for every triangle.
    static const double (&Mq())[9][9];
};

#endif
