#ifndef VESK_ELEMENTS_SHELLS_THREENODEANDESMEMBRANE_H
#define VESK_ELEMENTS_SHELLS_THREENODEANDESMEMBRANE_H

#include "elements/shells/TriangleFrame.h"

// The in-plane half of the flat three-node shell: a membrane triangle of the
// assumed-natural-deviatoric-strain family with a drilling rotation at each
// corner. Its nine local DOFs are (u1, v1, theta1, u2, v2, theta2, u3, v3,
// theta3): the two in-plane translations and the rotation about the
// triangle's normal, at positions `map` of the shell's 18 local DOFs.
//
// The stiffness is a basic part (constant strain, the drilling rotations
// entering through the force-lumping matrix weighted by alpha) plus a
// higher-order part (deviatoric natural strains weighted by beta0 to beta9);
// the mass is the consistent mass of a displacement field with drilling
// terms. The class holds no state: the shell owns the geometry and the
// material, and calls these with them. Matrices are row-major fixed arrays.
class ThreeNodeAndesMembrane {
public:
    static constexpr int map[9] = {0, 1, 5, 6, 7, 11, 12, 13, 17};
    // The drilling weight of the force-lumping matrix.
    static constexpr double alpha = 1.5;
    // beta1 to beta9 at entries 1 to 9; entry 0 is unused (beta0 is per element).
    static constexpr double beta[10] = {0.0, 1.0, 2.0, 1.0, 0.0, 1.0, -1.0, -1.0, -1.0, -2.0};
    // The drilling terms of the mass use this constant, half of 1.5, whatever alpha is.
    static constexpr double massDrilling = 0.75;

    // beta0 of the material's plane-stress matrix, held at 0.01 from below;
    // (1 - 4 nu^2) / 2 for an isotropic material.
    static double beta0(const PlaneStress& E);

    // L (3 x 9, rows eps_xx, eps_yy, gamma_xy) = t/2 L0.
    static void forceLumpingMatrix(const TriangleFrame& g, double t, double L[3][9]);
    // T_thetau (3 x 9): the corner rotations minus the mean rotation of the in-plane field.
    static void hierarchicalProjection(const TriangleFrame& g, double T[3][9]);
    // T_e (3 x 3): natural strains of the sides 21, 32, 13 to Cartesian strains.
    static void naturalStrainProjection(const TriangleFrame& g, double T[3][3]);

    // K = L^T E L / (A t).
    static void basicStiffness(const TriangleFrame& g, double t, const PlaneStress& E, double K[9][9]);
    // K = t T_thetau^T K_theta T_thetau, exactly symmetric.
    static void highOrderStiffness(const TriangleFrame& g, double t, const PlaneStress& E, double beta0,
                                   double K[9][9]);
    // Consistent mass rho t integral N^T N dA, exactly integrated.
    static void mass(const TriangleFrame& g, double rho, double t, double M[9][9]);
};

#endif
