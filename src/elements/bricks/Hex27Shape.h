#ifndef VESK_ELEMENTS_BRICKS_HEX27SHAPE_H
#define VESK_ELEMENTS_BRICKS_HEX27SHAPE_H

#include "elements/bricks/QuadFaces.h"

// The 27 node positions of the quadratic bricks: natural coordinates, the
// nine-node faces and the faces each position lies on. The twenty-seven-node
// Lagrange brick holds a node at every position; the variable-node brick at a
// subset of them (Hex8to27Shape.h).
//
// Positions 0 to 19 are those of the twenty-node brick (the corners, then the
// mid-sides of the top, bottom and vertical edges), 20 is the centre and 21
// to 26 are the face centres of s = +1, r = -1, s = -1, r = +1, t = +1 and
// t = -1.
struct Hex27Positions {
    using Face = QuadFace9;
    static constexpr int nodes = 27;
    static constexpr int corners = 8;
    static constexpr int faces = 6;
    static constexpr int faceNodes = Face::nodes;
    // The most faces a position lies on.
    static constexpr int maxFacesPerNode = 3;

    static constexpr double natural[nodes][3] = {
        {+1, +1, +1}, {-1, +1, +1}, {-1, -1, +1}, {+1, -1, +1}, {+1, +1, -1}, {-1, +1, -1}, {-1, -1, -1},
        {+1, -1, -1}, {0, +1, +1},  {-1, 0, +1},  {0, -1, +1},  {+1, 0, +1},  {0, +1, -1},  {-1, 0, -1},
        {0, -1, -1},  {+1, 0, -1},  {+1, +1, 0},  {-1, +1, 0},  {-1, -1, 0},  {+1, -1, 0},  {0, 0, 0},
        {0, +1, 0},   {-1, 0, 0},   {0, -1, 0},   {+1, 0, 0},   {0, 0, +1},   {0, 0, -1}};

    // Face f: the four corners, the four mid-sides (the mid-side k + 4
    // between corners k and k + 1, the last between corners 3 and 0), then
    // the face centre. With a positive Jacobian the corners run
    // counter-clockwise seen from outside (faces r = +1, r = -1, s = +1,
    // s = -1, t = +1, t = -1).
    static constexpr int faceNode[faces][faceNodes] = {
        {0, 3, 7, 4, 11, 19, 15, 16, 24}, {1, 5, 6, 2, 17, 13, 18, 9, 22},  {5, 1, 0, 4, 17, 8, 16, 12, 21},
        {2, 6, 7, 3, 18, 14, 19, 10, 23}, {1, 2, 3, 0, 9, 10, 11, 8, 25},   {5, 4, 7, 6, 12, 15, 14, 13, 26}};
    // For each position: the number of faces holding it, then those faces.
    static constexpr int nodeFaces[nodes][maxFacesPerNode + 1] = {
        {3, 0, 2, 4}, {3, 1, 2, 4}, {3, 1, 3, 4}, {3, 0, 3, 4}, {3, 0, 2, 5}, {3, 1, 2, 5}, {3, 1, 3, 5},
        {3, 0, 3, 5}, {2, 2, 4, 0}, {2, 1, 4, 0}, {2, 3, 4, 0}, {2, 0, 4, 0}, {2, 2, 5, 0}, {2, 1, 5, 0},
        {2, 3, 5, 0}, {2, 0, 5, 0}, {2, 0, 2, 0}, {2, 1, 2, 0}, {2, 1, 3, 0}, {2, 0, 3, 0}, {0, 0, 0, 0},
        {1, 2, 0, 0}, {1, 1, 0, 0}, {1, 3, 0, 0}, {1, 0, 0, 0}, {1, 4, 0, 0}, {1, 5, 0, 0}};

    // How a user lists the nodes, for messages.
    static constexpr const char* nodeOrder =
        "the twenty nodes as for the twenty-node brick, then the centre, then the centres of the faces s = +1, "
        "r = -1, s = -1, r = +1, t = +1 and t = -1";

    // The full triquadratic Lagrange function of each position, L_a(r)
    // L_b(s) L_c(t), with L the quadratic polynomials through -1, 0, +1.
    static void lagrangeValues(double r, double s, double t, double* N) {
        using quad_face_detail::lagrange;
        for (int a = 0; a < nodes; ++a)
            N[a] = lagrange(natural[a][0], r) * lagrange(natural[a][1], s) * lagrange(natural[a][2], t);
    }
    static void lagrangeDerivatives(double r, double s, double t, double (*dN)[3]) {
        using quad_face_detail::lagrange;
        using quad_face_detail::lagrangeDerivative;
        for (int a = 0; a < nodes; ++a) {
            const double* c = natural[a];
            const double L[3] = {lagrange(c[0], r), lagrange(c[1], s), lagrange(c[2], t)};
            dN[a][0] = lagrangeDerivative(c[0], r) * L[1] * L[2];
            dN[a][1] = L[0] * lagrangeDerivative(c[1], s) * L[2];
            dN[a][2] = L[0] * L[1] * lagrangeDerivative(c[2], t);
        }
    }
};

// Node set of the twenty-seven-node Lagrange brick: every position holds a
// node, and the shape functions are the triquadratic Lagrange functions.
struct Hex27Shape : Hex27Positions {
    static void values(double r, double s, double t, double* N) { lagrangeValues(r, s, t, N); }
    static void derivatives(double r, double s, double t, double (*dN)[3]) { lagrangeDerivatives(r, s, t, dN); }
};

#endif
