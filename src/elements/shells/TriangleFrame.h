#ifndef VESK_ELEMENTS_SHELLS_TRIANGLEFRAME_H
#define VESK_ELEMENTS_SHELLS_TRIANGLEFRAME_H

// What the two halves of a flat three-node shell read of their triangle: the
// corners' coordinates in the triangle's local axes (x, y in its plane), the
// side projections and the area; and the plane-stress matrix of the material.

struct TriangleFrame {
    double x[3] = {0.0, 0.0, 0.0};
    double y[3] = {0.0, 0.0, 0.0};
    // x12 = x1 - x2, x23 = x2 - x3, x31 = x3 - x1 and likewise for y.
    double x12 = 0.0, x23 = 0.0, x31 = 0.0, y12 = 0.0, y23 = 0.0, y31 = 0.0;
    double area = 0.0;

    // Sets the corners (counter-clockwise about the local z axis) and the
    // side projections; the area stays as it is.
    void setCorners(const double xs[3], const double ys[3]) {
        for (int i = 0; i < 3; ++i) x[i] = xs[i], y[i] = ys[i];
        x12 = x[0] - x[1], x23 = x[1] - x[2], x31 = x[2] - x[0];
        y12 = y[0] - y[1], y23 = y[1] - y[2], y31 = y[2] - y[0];
    }
};

// Plane-stress stiffness (rows and columns eps_xx, eps_yy, gamma_xy), the
// 3-D tangent condensed for zero sigma_zz and zero transverse shear stresses.
struct PlaneStress {
    double e[3][3] = {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}};
};

#endif
