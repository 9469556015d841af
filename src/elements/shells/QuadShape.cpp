#include "elements/shells/QuadShape.h"

#include <cmath>

namespace quad4 {

namespace {
constexpr double s[4] = {-0.5, 0.5, 0.5, -0.5};
constexpr double t[4] = {-0.5, -0.5, 0.5, 0.5};

// Natural derivatives and the Jacobian J[a][b] = d(in-plane a)/d(natural b).
void natural(double xi, double eta, const double x[2][4], double dxi[4], double deta[4], double J[2][2]) {
    for (int i = 0; i < 4; ++i) {
        dxi[i] = s[i] * (0.5 + t[i] * eta);
        deta[i] = t[i] * (0.5 + s[i] * xi);
    }
    for (int a = 0; a < 2; ++a) {
        J[a][0] = J[a][1] = 0.0;
        for (int k = 0; k < 4; ++k) {
            J[a][0] += x[a][k] * dxi[k];
            J[a][1] += x[a][k] * deta[k];
        }
    }
}
}  // namespace

void shape2d(double xi, double eta, const double x[2][4], double shp[3][4], double& xsj, double sx[2][2]) {
    double dxi[4], deta[4], J[2][2];
    natural(xi, eta, x, dxi, deta, J);
    xsj = J[0][0] * J[1][1] - J[0][1] * J[1][0];
    sx[0][0] = J[1][1] / xsj;
    sx[1][1] = J[0][0] / xsj;
    sx[0][1] = -J[0][1] / xsj;
    sx[1][0] = -J[1][0] / xsj;
    for (int i = 0; i < 4; ++i) {
        shp[0][i] = sx[0][0] * dxi[i] + sx[1][0] * deta[i];
        shp[1][i] = sx[0][1] * dxi[i] + sx[1][1] * deta[i];
        shp[2][i] = (0.5 + s[i] * xi) * (0.5 + t[i] * eta);
    }
}

double jacobian(double xi, double eta, const double x[2][4]) {
    double dxi[4], deta[4], J[2][2];
    natural(xi, eta, x, dxi, deta, J);
    return J[0][0] * J[1][1] - J[0][1] * J[1][0];
}

Warp warpOf(const double X[4][3]) {
    Warp w;
    double d1[3], d2[3], c[3];
    for (int k = 0; k < 3; ++k) {
        d1[k] = 0.5 * (X[2][k] + X[1][k] - X[3][k] - X[0][k]);
        d2[k] = 0.5 * (X[3][k] + X[2][k] - X[1][k] - X[0][k]);
        c[k] = 0.25 * (X[0][k] + X[1][k] + X[2][k] + X[3][k]);
    }
    const double n[3] = {d1[1] * d2[2] - d1[2] * d2[1], d1[2] * d2[0] - d1[0] * d2[2], d1[0] * d2[1] - d1[1] * d2[0]};
    // |d1 x d2| is the area of the projected quadrilateral.
    const double area = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(area > 0.0)) return w;
    for (int k = 0; k < 3; ++k) w.normal[k] = n[k] / area;
    w.size = std::sqrt(area);
    for (int i = 0; i < 4; ++i) {
        w.offsets[i] = 0.0;
        for (int k = 0; k < 3; ++k) w.offsets[i] += (X[i][k] - c[k]) * w.normal[k];
    }
    w.offset = 0.25 * (std::fabs(w.offsets[0]) + std::fabs(w.offsets[1]) + std::fabs(w.offsets[2]) +
                       std::fabs(w.offsets[3]));
    return w;
}

}  // namespace quad4
