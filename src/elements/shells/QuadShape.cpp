#include "elements/shells/QuadShape.h"

#include <algorithm>
#include <cmath>
#include <sstream>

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

std::string cornerOrderFault(const double X[4][3], const int tags[4]) {
    const auto distance = [&](int a, int b) {
        return std::sqrt((X[a][0] - X[b][0]) * (X[a][0] - X[b][0]) + (X[a][1] - X[b][1]) * (X[a][1] - X[b][1]) +
                         (X[a][2] - X[b][2]) * (X[a][2] - X[b][2]));
    };
    double longest = 0.0;
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b) longest = std::max(longest, distance(a, b));
    std::ostringstream text;
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            if (!(distance(a, b) > 1e-10 * longest)) {
                text << "nodes " << tags[a] << " and " << tags[b]
                     << " coincide; a quadrilateral needs four distinct corners";
                return text.str();
            }
    // The plane: the largest of the cross products of the edges from the
    // first corner.
    double normal[3] = {0.0, 0.0, 0.0}, size = 0.0;
    for (int a = 1; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b) {
            double u[3], v[3], n[3];
            for (int k = 0; k < 3; ++k) u[k] = X[a][k] - X[0][k], v[k] = X[b][k] - X[0][k];
            n[0] = u[1] * v[2] - u[2] * v[1];
            n[1] = u[2] * v[0] - u[0] * v[2];
            n[2] = u[0] * v[1] - u[1] * v[0];
            const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            if (l > size) {
                size = l;
                std::copy(n, n + 3, normal);
            }
        }
    if (!(size > 1e-12 * longest * longest)) {
        text << "nodes " << tags[0] << ", " << tags[1] << ", " << tags[2] << ", " << tags[3]
             << " lie on one line; a quadrilateral needs corners that span a plane";
        return text.str();
    }
    // In-plane coordinates: e1 along the longest edge from the first corner.
    int far = 1;
    for (int a = 2; a < 4; ++a)
        if (distance(0, a) > distance(0, far)) far = a;
    double e1[3], e2[3];
    for (int k = 0; k < 3; ++k) e1[k] = (X[far][k] - X[0][k]) / distance(0, far);
    for (int k = 0; k < 3; ++k) normal[k] /= size;
    e2[0] = normal[1] * e1[2] - normal[2] * e1[1];
    e2[1] = normal[2] * e1[0] - normal[0] * e1[2];
    e2[2] = normal[0] * e1[1] - normal[1] * e1[0];
    double p[4][2];
    for (int a = 0; a < 4; ++a)
        for (int c = 0; c < 2; ++c) {
            const double* e = c == 0 ? e1 : e2;
            p[a][c] = (X[a][0] - X[0][0]) * e[0] + (X[a][1] - X[0][1]) * e[1] + (X[a][2] - X[0][2]) * e[2];
        }
    // Whether the sides from corner a to b and from c to d cross inside both.
    const double tolerance = 1e-10 * longest * longest;
    const auto side = [&](int a, int b, int c) {
        return (p[b][0] - p[a][0]) * (p[c][1] - p[a][1]) - (p[b][1] - p[a][1]) * (p[c][0] - p[a][0]);
    };
    const auto cross = [&](int a, int b, int c, int d) {
        const double s1 = side(a, b, c), s2 = side(a, b, d), s3 = side(c, d, a), s4 = side(c, d, b);
        return ((s1 > tolerance && s2 < -tolerance) || (s1 < -tolerance && s2 > tolerance)) &&
               ((s3 > tolerance && s4 < -tolerance) || (s3 < -tolerance && s4 > tolerance));
    };
    int order[4] = {0, 1, 2, 3}, from = -1, to = -1, other = -1, last = -1;
    if (cross(1, 2, 3, 0)) {
        // Sides 2-3 and 4-1 cross: the third and fourth corners change places.
        std::swap(order[2], order[3]);
        from = 1, to = 2, other = 3, last = 0;
    } else if (cross(0, 1, 2, 3)) {
        // Sides 1-2 and 3-4 cross: the second and third corners change places.
        std::swap(order[1], order[2]);
        from = 0, to = 1, other = 2, last = 3;
    } else {
        return "";
    }
    text << "nodes " << tags[0] << ", " << tags[1] << ", " << tags[2] << ", " << tags[3]
         << " do not go around a quadrilateral: its side from node " << tags[from] << " to node " << tags[to]
         << " crosses the side from node " << tags[other] << " to node " << tags[last]
         << " (a crossed, bow-tie order); give the nodes in order around it, as (" << tags[order[0]] << ", "
         << tags[order[1]] << ", " << tags[order[2]] << ", " << tags[order[3]] << ")";
    return text.str();
}

std::string reentrantCornerFault(const double X[4][3], const int tags[4], const char* triangle) {
    const Warp warp = warpOf(X);
    if (!(warp.size > 0.0)) return "";
    for (int a = 0; a < 4; ++a) {
        const int before = (a + 3) % 4, after = (a + 1) % 4;
        double u[3], v[3];
        for (int k = 0; k < 3; ++k) u[k] = X[a][k] - X[before][k], v[k] = X[after][k] - X[a][k];
        const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        // The turn at the corner along the quadrilateral's normal: negative
        // where it points inward, 0 at a straight angle. Against the sides'
        // lengths it is the sine of the turn; a node typed on the line of its
        // neighbours carries the round-off of its digits (some 1e-6 of the
        // sides), so a turn within 1e-6 of them is a straight angle.
        const double turn = n[0] * warp.normal[0] + n[1] * warp.normal[1] + n[2] * warp.normal[2];
        const double uu = u[0] * u[0] + u[1] * u[1] + u[2] * u[2], vv = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
        const double sides = std::sqrt(uu * vv);
        // Sides that turn back (a spike, the node's neighbours on one side
        // of it) are no straight angle: another corner tells of them.
        const double ahead = u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
        if (turn > 1e-6 * sides || (!(turn < -1e-6 * sides) && !(ahead > 0.0))) continue;
        const bool inward = turn < -1e-6 * sides;
        std::ostringstream text;
        text << "nodes " << tags[0] << ", " << tags[1] << ", " << tags[2] << ", " << tags[3]
             << " make a quadrilateral that is not convex: its corner at node " << tags[a];
        if (inward)
            text << " points inward (an angle above 180 degrees, the Jacobian determinant " << 0.25 * turn
                 << " there)";
        else
            text << " is a straight angle (180 degrees: the node lies on the line from node " << tags[before]
                 << " to node " << tags[after] << ", the Jacobian determinant 0 there)";
        text << "; move node " << tags[a] << " out until the quadrilateral is convex, or ";
        if (triangle != nullptr)
            text << "give it as two " << triangle << " elements split along its diagonal from node " << tags[a]
                 << " to node " << tags[(a + 2) % 4];
        else
            text << "mesh the region with quadrilaterals that are all convex";
        return text.str();
    }
    return "";
}

}  // namespace quad4
