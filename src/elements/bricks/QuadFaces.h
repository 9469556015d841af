#ifndef VESK_ELEMENTS_BRICKS_QUADFACES_H
#define VESK_ELEMENTS_BRICKS_QUADFACES_H

// The quadrilateral faces of the bricks: the natural coordinates (xi, eta) of
// the face nodes, the face shape functions and their derivatives, the Gauss
// order that integrates the products of two face shape functions on a flat
// face exactly, and the sign of each node's share of a uniform pressure. A
// brick's node set names its face type; surface loads and face areas are
// integrated over it (with the brick's own Gauss order).
//
// Face node order: the four corners (+1,+1), (-1,+1), (-1,-1), (+1,-1), then
// (eight and nine nodes) the mid-side nodes (0,+1), (-1,0), (0,-1), (+1,0),
// each between the corner of its number and the next one, then (nine nodes)
// the centre.

namespace quad_face_detail {
inline constexpr double natural[9][2] = {{+1, +1}, {-1, +1}, {-1, -1}, {+1, -1}, {0, +1},
                                         {-1, 0},  {0, -1},  {+1, 0},  {0, 0}};

// One-dimensional quadratic Lagrange polynomial of the node at c (-1, 0 or
// +1) over the nodes -1, 0, +1, and its derivative.
constexpr double lagrange(double c, double x) { return c == 0 ? 1 - x * x : 0.5 * x * (x + c); }
constexpr double lagrangeDerivative(double c, double x) { return c == 0 ? -2 * x : x + 0.5 * c; }
}  // namespace quad_face_detail

// Bilinear four-node face: N_k = (1 + xi_k xi)(1 + eta_k eta) / 4.
struct QuadFace4 {
    static constexpr int nodes = 4;
    static constexpr int gaussOrder = 2;
    // The integral of N_k over a flat face has the sign areaSign(k): a node's
    // tributary area is its share of a unit pressure times this sign.
    static constexpr double areaSign(int) { return 1.0; }

    static void values(double xi, double eta, double* N) {
        using quad_face_detail::natural;
        for (int k = 0; k < nodes; ++k) N[k] = (1 + natural[k][0] * xi) * (1 + natural[k][1] * eta) / 4.0;
    }
    static void derivatives(double xi, double eta, double (*dN)[2]) {
        using quad_face_detail::natural;
        for (int k = 0; k < nodes; ++k) {
            dN[k][0] = natural[k][0] * (1 + natural[k][1] * eta) / 4.0;
            dN[k][1] = natural[k][1] * (1 + natural[k][0] * xi) / 4.0;
        }
    }
};

// Serendipity eight-node face: corners (1 + xi_k xi)(1 + eta_k eta)(xi_k xi +
// eta_k eta - 1) / 4, mid-sides (1 - xi^2)(1 + eta_k eta) / 2 and
// (1 + xi_k xi)(1 - eta^2) / 2.
struct QuadFace8 {
    static constexpr int nodes = 8;
    static constexpr int gaussOrder = 3;
    // A uniform pressure loads the corners against it (-1/12 of a flat face's
    // area each) and the mid-sides along it (1/3 each).
    static constexpr double areaSign(int k) { return k < 4 ? -1.0 : 1.0; }

    static void values(double xi, double eta, double* N) {
        using quad_face_detail::natural;
        for (int k = 0; k < nodes; ++k) {
            const double a = natural[k][0], b = natural[k][1];
            if (k < 4)
                N[k] = (1 + a * xi) * (1 + b * eta) * (a * xi + b * eta - 1) / 4.0;
            else if (a == 0)
                N[k] = (1 - xi * xi) * (1 + b * eta) / 2.0;
            else
                N[k] = (1 + a * xi) * (1 - eta * eta) / 2.0;
        }
    }
    static void derivatives(double xi, double eta, double (*dN)[2]) {
        using quad_face_detail::natural;
        for (int k = 0; k < nodes; ++k) {
            const double a = natural[k][0], b = natural[k][1];
            if (k < 4) {
                dN[k][0] = a * (1 + b * eta) * (2 * a * xi + b * eta) / 4.0;
                dN[k][1] = b * (1 + a * xi) * (a * xi + 2 * b * eta) / 4.0;
            } else if (a == 0) {
                dN[k][0] = -xi * (1 + b * eta);
                dN[k][1] = b * (1 - xi * xi) / 2.0;
            } else {
                dN[k][0] = a * (1 - eta * eta) / 2.0;
                dN[k][1] = -eta * (1 + a * xi);
            }
        }
    }
};

// Biquadratic Lagrange nine-node face: products of the one-dimensional
// quadratic polynomials of the node's xi and eta.
struct QuadFace9 {
    static constexpr int nodes = 9;
    static constexpr int gaussOrder = 3;
    static constexpr double areaSign(int) { return 1.0; }

    static void values(double xi, double eta, double* N) {
        using namespace quad_face_detail;
        for (int k = 0; k < nodes; ++k) N[k] = lagrange(natural[k][0], xi) * lagrange(natural[k][1], eta);
    }
    static void derivatives(double xi, double eta, double (*dN)[2]) {
        using namespace quad_face_detail;
        for (int k = 0; k < nodes; ++k) {
            dN[k][0] = lagrangeDerivative(natural[k][0], xi) * lagrange(natural[k][1], eta);
            dN[k][1] = lagrange(natural[k][0], xi) * lagrangeDerivative(natural[k][1], eta);
        }
    }
};

// The face of the variable-node brick: the nine positions of QuadFace9, each
// holding a node or not (bit k of `present` for position k). A present
// position's function is its base function less fixed shares of the
// functions of the present positions next to it: the centre (1 - xi^2)(1 -
// eta^2); a mid-side the serendipity mid-side function less half the
// centre's; a corner the bilinear function less half the functions of its two
// mid-sides and a quarter of the centre's. An absent position's function is
// zero. With all nine present these are the functions of QuadFace9, without
// the centre those of QuadFace8, with the corners alone those of QuadFace4.
struct QuadFace4to9 {
    static constexpr int nodes = 9;
    static constexpr int gaussOrder = 3;
    static constexpr unsigned allPositions = (1u << nodes) - 1;
    // The two mid-sides next to each corner.
    static constexpr int cornerSides[4][2] = {{4, 7}, {4, 5}, {5, 6}, {6, 7}};

    unsigned present = allPositions;

    bool has(int k) const { return (present >> k) & 1u; }

    // The functions at (xi, eta): v[k][0] the value, v[k][1] and v[k][2] its
    // derivatives by xi and eta.
    void evaluate(double xi, double eta, double (*v)[3]) const {
        using quad_face_detail::natural;
        const double x[2] = {xi, eta};
        for (int k = 0; k < nodes; ++k) {
            double f[2], df[2];
            for (int q = 0; q < 2; ++q) {
                const double c = natural[k][q];
                f[q] = c == 0 ? 1 - x[q] * x[q] : 1 + c * x[q];
                df[q] = c == 0 ? -2 * x[q] : c;
            }
            const double scale = !has(k) ? 0.0 : k < 4 ? 0.25 : k < 8 ? 0.5 : 1.0;
            v[k][0] = scale * f[0] * f[1];
            v[k][1] = scale * df[0] * f[1];
            v[k][2] = scale * f[0] * df[1];
        }
        for (int k = 4; k < 8; ++k)
            if (has(k))
                for (int c = 0; c < 3; ++c) v[k][c] -= 0.5 * v[8][c];
        for (int k = 0; k < 4; ++k)
            if (has(k))
                for (int c = 0; c < 3; ++c)
                    v[k][c] -= 0.5 * (v[cornerSides[k][0]][c] + v[cornerSides[k][1]][c]) + 0.25 * v[8][c];
    }
    void values(double xi, double eta, double* N) const {
        double v[nodes][3];
        evaluate(xi, eta, v);
        for (int k = 0; k < nodes; ++k) N[k] = v[k][0];
    }
    void derivatives(double xi, double eta, double (*dN)[2]) const {
        double v[nodes][3];
        evaluate(xi, eta, v);
        for (int k = 0; k < nodes; ++k) {
            dN[k][0] = v[k][1];
            dN[k][1] = v[k][2];
        }
    }
};

#endif
